// Criteria of the conditional functions (a comparison operator with a number,
// text pattern, boolean, error or blank operand) and the wildcard matcher
// (? one character, * any run, ~ escape) that criteria, lookups and text
// search share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "cellwright_core/date_system.h"
#include "cellwright_core/value.h"
#include "plv_base/result.h"

namespace cellwright_functions::criteria {

using cellwright_core::date::DateSystem;
using cellwright_core::value::CellError;
using cellwright_core::value::Value;

enum class CmpOp : std::uint8_t { Eq, Ne, Lt, Le, Gt, Ge };

enum class Ordering : std::int8_t { Less = -1, Equal = 0, Greater = 1 };

struct CriterionOperand {
  enum class Kind : std::uint8_t { Number, Bool, Error, Text, CutText, Blank };
  Kind kind = Kind::Blank;
  double number = 0;
  bool boolean = false;
  CellError error{};
  std::string text;  // Text and CutText, case kept

  static CriterionOperand of_number(double x) { return {Kind::Number, x, false, {}, {}}; }
  static CriterionOperand of_bool(bool b) { return {Kind::Bool, 0, b, {}, {}}; }
  static CriterionOperand of_error(CellError e) { return {Kind::Error, 0, false, e, {}}; }
  static CriterionOperand of_text(std::string t) { return {Kind::Text, 0, false, {}, std::move(t)}; }
  static CriterionOperand of_cut_text(std::string t) { return {Kind::CutText, 0, false, {}, std::move(t)}; }
  static CriterionOperand blank() { return {}; }
};

// One token of a wildcard pattern.
struct Token {
  enum class Kind : std::uint8_t { Literal, One, AnyRun };
  Kind kind = Kind::Literal;
  char32_t ch = 0;  // Literal only, lower-cased
  friend bool operator==(const Token&, const Token&) = default;
};

class Criterion {
 public:
  CriterionOperand operand;
  CmpOp op = CmpOp::Eq;
  bool empty_text = false;  // the criterion was "": matches blanks and empty texts

  // A date or time in a criterion text, and in a text cell compared with a
  // number, is read as a serial of `sys`: the workbook's date system.
  static Criterion parse(const Value& v, DateSystem sys = DateSystem::D1900);
  static Criterion parse_text(std::string_view text, DateSystem sys = DateSystem::D1900);
  // A text longer than 255 UTF-16 units gives #VALUE!.
  static plv_base::Result<Criterion, CellError> parse_arg(const Value& v,
                                                          DateSystem sys = DateSystem::D1900);
  // A longer text is cut to its first 255 UTF-16 units instead.
  static Criterion parse_arg_truncated(const Value& v, DateSystem sys = DateSystem::D1900);

  bool matches(const Value& v) const;
  DateSystem date_system() const { return sys_; }

 private:
  DateSystem sys_ = DateSystem::D1900;
  // The Text operand's pattern, tokenized once when the criterion is built.
  std::vector<Token> tokens_;
  bool tokenized_ = false;
  void prepare();
};

std::pair<CmpOp, std::string_view> split_op(std::string_view text);
bool cmp_op(CmpOp op, Ordering ord);

std::vector<Token> tokenize(std::string_view pattern);
// The characters of a text after full Unicode lower-casing.
std::vector<char32_t> lower_chars(std::string_view text);
// Matches the tokens from the first character; with `full` the whole text
// must be used. Any-run tokens are lazy. Returns (matched, end position).
std::pair<bool, std::size_t> match_from(std::span<const Token> tokens, std::span<const char32_t> chars,
                                        bool full);
bool wildcard_match(std::string_view pattern, std::string_view text);
// (found, position in characters of the lower-cased text); not found gives
// the text's length as position.
std::pair<bool, std::size_t> wildcard_find(std::string_view pattern, std::string_view text,
                                           std::size_t start);
bool has_wildcards(std::string_view text);
// Equality of the exact-match lookups.
bool lookup_equal(const Value& a, const Value& b, bool wildcards);

}  // namespace cellwright_functions::criteria
