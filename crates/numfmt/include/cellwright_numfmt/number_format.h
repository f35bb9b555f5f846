#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cellwright_numfmt/formatted.h"
#include "cellwright_numfmt/section.h"

namespace cellwright_numfmt {

// The broad class of a format, as the ribbon's number-format box names it.
enum class FormatKind : unsigned char {
  General,
  Number,
  Currency,
  Accounting,
  Date,
  Time,
  Percentage,
  Fraction,
  Scientific,
  Text,
  Special,
  Custom,
};

// "General", "Number", ... "Custom".
std::string_view format_kind_name(FormatKind kind);

// True when `code` is the General format as `NumberFormat::parse` reads it: "General" in any
// letter case with white space around it, an empty code, "checkbox", or a code of 256
// characters or more.
bool is_general_code(std::string_view code);

// True when a cell of this code shows a number in the General form fitted to the cell's width:
// the General format however its code is written ("general", " General "), but not the
// checkbox, which shows a number through its own format.
bool shows_general_fit(std::string_view code);

// A parsed format code.
struct Inner {
  bool has_text_section = false;
  std::size_t text_section = 0;          // meaningful only with has_text_section
  std::string code;                      // exactly as passed in, untrimmed
  std::vector<parse::Section> sections;  // at most four
  std::size_t numeric_sections = 0;      // leading sections that serve numbers (0..3)
  bool is_general = false;               // then sections is empty
};

// A parsed, immutable number-format code. Copies share the parsed form, so
// handles are cheap to pass around and safe to share between threads.
//
//   auto f = NumberFormat::parse("#,##0.00;[Red]-#,##0.00");
//   f.format_number(false, -5).formatted.text  // "-5.00", colour Red
class NumberFormat {
 public:
  // The General format.
  NumberFormat();

  // Parses a code; never fails.
  static NumberFormat parse(std::string_view code);

  FormatKind kind() const;

  // Renders a finite number (callers filter infinities and NaN).
  NumberResult format_number(bool date_system_1904, double x) const;
  // Renders a text value through the text section, or unchanged without one.
  Formatted format_text(std::string_view s) const;

  const Inner& inner() const { return *inner_; }
  const std::string& code() const { return inner_->code; }
  bool is_general() const { return inner_->is_general; }
  const std::vector<parse::Section>& sections() const { return inner_->sections; }

  // True when both handles share one parsed code.
  bool same_as(const NumberFormat& other) const { return inner_ == other.inner_; }

 private:
  explicit NumberFormat(std::shared_ptr<const Inner> inner) : inner_(std::move(inner)) {}
  std::shared_ptr<const Inner> inner_;
};

}  // namespace cellwright_numfmt
