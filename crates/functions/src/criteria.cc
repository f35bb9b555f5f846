/*
 * Turns a criterion, such as the text ">=10" or a plain cell value, into an operator and an
 * operand, and tests values against the pair. The argument readers apply the length limit and pass
 * on to parse, which hands texts to parse_text; there split_op takes the operator off and the rest
 * is read as a number, logical, error or text. Criterion::matches then chooses its comparison by
 * the operand's kind. Wildcard patterns become tokens through tokenize and are run by match_from
 * over lower-cased code points, a path that the lookup and find helpers use too.
 */
#include "cellwright_functions/criteria.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "cellwright_core/compare.h"
#include "cellwright_core/parse.h"
#include "plv_base/ascii.h"
#include "plv_base/result.h"
#include "plv_base/utf8.h"

namespace cellwright_functions::criteria {
namespace {

using cellwright_core::date::DateSystem;
using cellwright_core::value::Kind;

// Counted in UTF-16 units over the whole criterion text, operator included. parse_arg refuses a
// longer text, while parse_arg_truncated cuts it.
constexpr std::size_t kMaxUnits = 255;

// Appends the full lower-case mapping of one character.
void push_lower(char32_t c, std::vector<char32_t>& out) {
  if (c < 0x80) {
    out.push_back(plv_base::ascii::lower(c));
  } else if (c == 0x130) {
    // The one character whose full mapping is longer than its simple one.
    out.push_back(U'i');
    out.push_back(0x307);
  } else {
    out.push_back(static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
  }
}

Ordering to_ordering(std::weak_ordering w) {
  if (w < 0) return Ordering::Less;
  if (w > 0) return Ordering::Greater;
  return Ordering::Equal;
}

template <typename T>
Ordering order(T a, T b) {
  return a < b ? Ordering::Less : b < a ? Ordering::Greater : Ordering::Equal;
}

// The byte length of the longest prefix of at most `units` UTF-16 units and
// whether that prefix ends exactly after `units` units.
std::pair<std::size_t, bool> prefix_of_units(std::string_view s, std::size_t units) {
  std::size_t pos = 0, count = 0;
  while (pos < s.size()) {
    std::size_t next = pos;
    const char32_t c = plv_base::utf8::decode(s, next);
    const std::size_t w = c > 0xFFFF ? 2 : 1;
    // A character above U+FFFF takes two units. With a limit of 255 and 254 units counted, such a
    // character would make 256, so the prefix stops before it and reports false.
    if (count + w > units) return {pos, false};
    count += w;
    pos = next;
    if (count == units) return {pos, true};
  }
  return {pos, count == units};
}

// The result refers either to `v` itself or to `holder`, so both must outlive its use.
const Value& first_of(const Value& v, Value& holder) {
  if (!v.is_array()) return v;
  holder = v.scalar();
  return holder;
}

}  // namespace

namespace {
// Clearing keeps the buffer's capacity for the next text. The byte count is room enough: a
// character takes at least one byte, and U+0130, which becomes two code points, takes two.
void lower_into(std::string_view text, std::vector<char32_t>& out) {
  out.clear();
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) push_lower(plv_base::utf8::decode(text, pos), out);
}
}  // namespace

std::vector<char32_t> lower_chars(std::string_view text) {
  std::vector<char32_t> out;
  lower_into(text, out);
  return out;
}

std::pair<CmpOp, std::string_view> split_op(std::string_view text) {
  // The two-character operators must be tried first, or ">=5" would be read as ">" with the
  // operand "=5".
  if (text.size() >= 2) {
    auto two = text.substr(0, 2);
    if (two == ">=") return {CmpOp::Ge, text.substr(2)};
    if (two == "<=") return {CmpOp::Le, text.substr(2)};
    if (two == "<>") return {CmpOp::Ne, text.substr(2)};
  }
  if (!text.empty()) {
    if (text[0] == '=') return {CmpOp::Eq, text.substr(1)};
    if (text[0] == '>') return {CmpOp::Gt, text.substr(1)};
    if (text[0] == '<') return {CmpOp::Lt, text.substr(1)};
  }
  // Without an operator the whole text is the operand of an equality. The returned view points
  // into the caller's text.
  return {CmpOp::Eq, text};
}

bool cmp_op(CmpOp op, Ordering ord) {
  switch (op) {
    case CmpOp::Eq:
      return ord == Ordering::Equal;
    case CmpOp::Ne:
      return ord != Ordering::Equal;
    case CmpOp::Lt:
      return ord == Ordering::Less;
    case CmpOp::Le:
      return ord != Ordering::Greater;
    case CmpOp::Gt:
      return ord == Ordering::Greater;
    case CmpOp::Ge:
      return ord != Ordering::Less;
  }
  return false;
}

// A tilde makes the next character a literal and is itself dropped, so "a~*" gives the two
// literals "a" and "*". Literals are lower-cased by the same push_lower as the texts, which is
// what makes matching ignore case.
std::vector<Token> tokenize(std::string_view pattern) {
  std::vector<Token> out;
  std::vector<char32_t> lowered;
  std::size_t pos = 0;
  auto literal = [&](char32_t c) {
    lowered.clear();
    push_lower(c, lowered);
    for (char32_t l : lowered) out.push_back(Token{Token::Kind::Literal, l});
  };
  while (pos < pattern.size()) {
    const char32_t c = plv_base::utf8::decode(pattern, pos);
    if (c == U'*') {
      out.push_back(Token{Token::Kind::AnyRun, 0});
    } else if (c == U'?') {
      out.push_back(Token{Token::Kind::One, 0});
    } else if (c == U'~') {
      if (pos < pattern.size()) {
        literal(plv_base::utf8::decode(pattern, pos));
      } else {
        // A tilde at the very end has nothing to escape and stands for itself.
        out.push_back(Token{Token::Kind::Literal, U'~'});
      }
    } else {
      literal(c);
    }
  }
  return out;
}

// `chars` must already be lower-cased, since literals are compared exactly. With `full` the tokens
// must use up all characters; otherwise a matching prefix is enough. The second result is the
// number of characters used, or 0 on failure.
std::pair<bool, std::size_t> match_from(std::span<const Token> tokens,
                                        std::span<const char32_t> chars, bool full) {
  const std::size_t n = tokens.size(), len = chars.size();
  if (n == 0)
    return (full && len != 0) ? std::make_pair(false, std::size_t{0})
                              : std::make_pair(true, std::size_t{0});
  std::size_t p = 0, t = 0;
  bool have_star = false;
  std::size_t star_p = 0, star_t = 0;
  // Each pass either advances p (bounded by n) or moves the latest any-run
  // one character on (bounded by len), so the loop ends.
  for (;;) {
    bool advanced = false;
    if (p < n) {
      const Token& tok = tokens[p];
      if (tok.kind == Token::Kind::AnyRun) {
        have_star = true;
        star_p = p;
        // Only the latest any-run is remembered. It starts by taking no characters and grows by
        // one on each failure: for "a*b" against "abcb" in full, the first "b" leaves two
        // characters over, so the run grows to "bc" and the last "b" then matches.
        star_t = t;
        ++p;
        advanced = true;
      } else if (t < len && (tok.kind == Token::Kind::One || chars[t] == tok.ch)) {
        ++p;
        ++t;
        advanced = true;
      }
    }
    if (!advanced) {
      // With no any-run to lengthen, or one that already reaches the end of the text, no other way
      // to match is left.
      if (!have_star || star_t >= len) return {false, 0};
      ++star_t;
      t = star_t;
      p = star_p + 1;
    }
    if (p == n && (!full || t == len)) return {true, t};
  }
}

bool wildcard_match(std::string_view pattern, std::string_view text) {
  auto tokens = tokenize(pattern);
  auto chars = lower_chars(text);
  return match_from(tokens, chars, true).first;
}

// `start` and the returned position are zero-based indexes into the lower-cased characters. An
// empty pattern is found at `start`, even at the very end, while a non-empty one is tried only at
// positions before the end. A failure returns the length.
std::pair<bool, std::size_t> wildcard_find(std::string_view pattern, std::string_view text,
                                           std::size_t start) {
  auto chars = lower_chars(text);
  const std::size_t len = chars.size();
  if (pattern.empty()) {
    if (start <= len) return {true, start};
    return {false, len};
  }
  auto tokens = tokenize(pattern);
  std::span<const char32_t> all(chars);
  for (std::size_t s = start; s < len; ++s) {
    if (match_from(tokens, all.subspan(s), false).first) return {true, s};
  }
  return {false, len};
}

bool has_wildcards(std::string_view text) {
  // A tilde counts even where no wildcard is left, as in "a~*", because the text must still be
  // tokenized for the escape to be taken out.
  if (text.find('~') != std::string_view::npos) return true;
  // Every lookup of a text asks: plain ASCII without a wildcard character
  // is told apart without tokenizing it.
  if (std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80 && c != '*' && c != '?';
      }))
    return false;
  for (const auto& t : tokenize(text)) {
    if (t.kind != Token::Kind::Literal) return true;
  }
  return false;
}

// When `wildcards` is set, `a` is the pattern and `b` the text, so the order of the arguments
// matters. Values of different kinds are unequal: the number 1 does not equal the text "1".
bool lookup_equal(const Value& a, const Value& b, bool wildcards) {
  using cellwright_core::value::compare_numbers;
  using cellwright_core::value::compare_text;
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Kind::Empty:
      return true;
    case Kind::Number:
      return compare_numbers(a.as_number(), b.as_number()) == 0;
    case Kind::Text:
      if (wildcards) return wildcard_match(a.as_text(), b.as_text());
      return compare_text(a.as_text(), b.as_text()) == 0;
    case Kind::Bool:
      return a.as_bool() == b.as_bool();
    case Kind::Error:
      return a.as_error() == b.as_error();
    case Kind::Array:
      return false;
  }
  return false;
}

// Tokenizes a text operand once so that matches need not do it for each cell. It has to run again
// if the operand's text changes, since the tokens are not refreshed by themselves.
void Criterion::prepare() {
  if (operand.kind == CriterionOperand::Kind::Text) {
    tokens_ = tokenize(operand.text);
    tokenized_ = true;
  }
}

Criterion Criterion::parse_text(std::string_view text, DateSystem sys) {
  Criterion c;
  // Kept because matches reads cell texts as numbers too, and must do so under the same date
  // system as the operand.
  c.sys_ = sys;
  if (text.empty()) {
    // An empty criterion text is a case of its own, tested in matches before the operator or
    // operand is looked at.
    c.empty_text = true;
    return c;
  }
  auto [op, rest] = split_op(text);
  c.op = op;
  // An operator alone, such as "<>", keeps the operand that a new Criterion starts with.
  if (rest.empty()) return c;
  if (auto n = cellwright_core::parse::parse_number_text_in(rest, sys)) {
    c.operand = CriterionOperand::of_number(*n);
  } else if (plv_base::ascii::iequal(rest, "TRUE") || plv_base::ascii::iequal(rest, "FALSE")) {
    // Just the two words get here, so the length tells them apart: four letters is TRUE.
    c.operand = CriterionOperand::of_bool(rest.size() == 4);
  } else if (auto e = CellError::parse(rest)) {
    c.operand = CriterionOperand::of_error(*e);
  } else {
    c.operand = CriterionOperand::of_text(std::string(rest));
    c.prepare();
  }
  return c;
}

Criterion Criterion::parse(const Value& v, DateSystem sys) {
  Value holder;
  const Value& s = first_of(v, holder);
  Criterion c;
  c.sys_ = sys;
  switch (s.kind()) {
    case Kind::Empty:
      // An empty criterion cell asks for the number 0, unlike an empty text, which sets
      // empty_text.
      c.operand = CriterionOperand::of_number(0);
      break;
    case Kind::Number:
      c.operand = CriterionOperand::of_number(s.as_number());
      break;
    case Kind::Text:
      return parse_text(s.as_text(), sys);
    case Kind::Bool:
      c.operand = CriterionOperand::of_bool(s.as_bool());
      break;
    case Kind::Error:
      c.operand = CriterionOperand::of_error(s.as_error());
      break;
    case Kind::Array:
      c.operand = CriterionOperand::of_number(0);
      break;  // nested arrays do not occur
  }
  return c;
}

plv_base::Result<Criterion, CellError> Criterion::parse_arg(const Value& v, DateSystem sys) {
  Value holder;
  const Value& s = first_of(v, holder);
  // UTF-8 never takes fewer bytes than UTF-16 takes units, so a text of at most 255 bytes is
  // within the limit and the units need no counting.
  if (s.is_text() && s.as_text().size() > kMaxUnits &&
      plv_base::utf8::utf16_length(s.as_text()) > kMaxUnits) {
    return CellError::Value;
  }
  return parse(s, sys);
}

Criterion Criterion::parse_arg_truncated(const Value& v, DateSystem sys) {
  Value holder;
  const Value& s = first_of(v, holder);
  if (!s.is_text() || s.as_text().size() < 256) return parse(s, sys);
  std::string_view text = s.as_text();
  if (plv_base::utf8::utf16_length(text) <= kMaxUnits) return parse_text(text, sys);
  auto [bytes, exact] = prefix_of_units(text, kMaxUnits);
  if (exact) return parse_text(text.substr(0, bytes), sys);
  // The 255th unit would split a character: keep the 254 whole units as a
  // cut text, which no comparison for equality can match.
  auto [op, rest] = split_op(text.substr(0, bytes));
  // For example, 254 letters followed by a character of two units keep just the letters. The rest
  // is not tried as a number, logical or error here, and it gets no tokens because matches only
  // orders a cut text.
  Criterion c;
  c.sys_ = sys;
  c.op = op;
  c.operand = CriterionOperand::of_cut_text(std::string(rest));
  return c;
}

bool Criterion::matches(const Value& v) const {
  using cellwright_core::value::compare_numbers;
  using cellwright_core::value::compare_text;
  Value holder;
  const Value& x = first_of(v, holder);
  if (empty_text) return x.is_empty() || (x.is_text() && x.as_text().empty());
  // Most branches return `ne` for a value of another kind than the operand: "<>5" matches a
  // logical or an empty cell, while "=5" and ">5" do not.
  const bool ne = op == CmpOp::Ne;
  const bool equality = op == CmpOp::Eq || op == CmpOp::Ne;
  switch (operand.kind) {
    case CriterionOperand::Kind::Number:
      if (x.is_number())
        return cmp_op(op, to_ordering(compare_numbers(x.as_number(), operand.number)));
      if (x.is_text()) {
        // A text that reads as the number is equal to it, but "<>23" still
        // counts the text "23": Excel's COUNTIF is asymmetric here.
        if (!equality || ne) return ne;
        auto n = cellwright_core::parse::parse_number_text_in(x.as_text(), sys_);
        if (!n) return ne;
        return cmp_op(op, to_ordering(compare_numbers(*n, operand.number)));
      }
      return ne;
    case CriterionOperand::Kind::Bool:
      // As integers, FALSE orders below TRUE.
      if (x.is_bool()) return cmp_op(op, order<int>(x.as_bool(), operand.boolean));
      return ne;
    case CriterionOperand::Kind::Error:
      if (x.is_error())
        return cmp_op(op, order(x.as_error().order_number(), operand.error.order_number()));
      return ne;
    case CriterionOperand::Kind::Text:
      if (equality) {
        if (!x.is_text()) return ne;
        // One buffer per thread: a criterion is tested against many cells.
        thread_local std::vector<char32_t> chars;
        lower_into(x.as_text(), chars);
        // Without prepared tokens the result is the same, but the pattern is tokenized again for
        // each value.
        bool m = tokenized_ ? match_from(tokens_, chars, true).first
                            : match_from(tokenize(operand.text), chars, true).first;
        return m != ne;
      }
      // Relational operators compare the operand's raw text, so "*", "?" and "~" are ordinary
      // characters here.
      if (!x.is_text()) return false;
      return cmp_op(op, to_ordering(compare_text(x.as_text(), operand.text)));
    case CriterionOperand::Kind::CutText:
      switch (op) {
        case CmpOp::Eq:
          return false;
        case CmpOp::Ne:
          return true;
        case CmpOp::Gt:
        case CmpOp::Ge:
          // With equality ruled out, ">" and ">=" coincide, as do "<" and "<=". A text equal to
          // the kept part counts as below the criterion.
          return x.is_text() && compare_text(x.as_text(), operand.text) > 0;
        case CmpOp::Lt:
        case CmpOp::Le:
          return x.is_text() && !(compare_text(x.as_text(), operand.text) > 0);
      }
      return false;
    case CriterionOperand::Kind::Blank:
      switch (op) {
        case CmpOp::Eq:
          // Matches truly empty values only; an empty text does not count, though it does for an
          // empty criterion text.
          return x.is_empty();
        case CmpOp::Ne:
          return !x.is_empty();
        // A bare relational operator (a criterion such as "<="&A1 with A1
        // empty) matches nothing in Excel, not even an empty text.
        case CmpOp::Gt:
        case CmpOp::Lt:
        case CmpOp::Ge:
        case CmpOp::Le:
          return false;
      }
      return false;
  }
  return false;
}

}  // namespace cellwright_functions::criteria
