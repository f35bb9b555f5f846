#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cellwright_numfmt::parse {

// The part of a date or time that a date-time token shows.
enum class DatePart : std::uint8_t {
  Year,
  Month,
  Minute,
  Day,
  Hour,
  Second,
  SubSecond,  // fractional seconds
  ElapsedHours,
  ElapsedMinutes,
  ElapsedSeconds,
  AmPm,
  AP,  // "a/p": the two letters are kept as written in Tok::ap_first/ap_second
};

// One token of a format section. A flat record: only the fields that belong
// to `kind` are meaningful; the others keep their defaults, so two tokens are
// equal exactly when they mean the same thing.
struct Tok {
  enum class Kind : std::uint8_t {
    Lit,      // literal text (`text`)
    Digit,    // a digit placeholder, `ch` is '0', '#' or '?'
    Point,    // "."
    Comma,    // ","; gone after analysis (grouping, scaling or literal)
    Percent,  // "%"
    Exp,      // "E+", "E-", "e+", "e-" (`upper`, `plus`)
    Slash,    // "/"
    Denom,    // a fixed denominator, its digits in `text`
    Fill,     // "*c", `ch` is the repeated character
    At,       // "@"
    General,  // the word General inside a section
    Date,     // a date-time part (`part`, `count`)
  };

  Kind kind = Kind::Lit;
  std::string text;
  char32_t ch = 0;
  bool upper = false;
  bool plus = false;
  DatePart part = DatePart::Year;
  std::uint32_t count = 0;
  char32_t ap_first = 0;
  char32_t ap_second = 0;

  static Tok lit(std::string text);
  static Tok digit(char c);
  static Tok point();
  static Tok comma();
  static Tok percent();
  static Tok exp(bool upper, bool plus);
  static Tok slash();
  static Tok denom(std::string digits);
  static Tok fill(char32_t c);
  static Tok at();
  static Tok general();
  static Tok date(DatePart part, std::uint32_t count);
  static Tok ap(char32_t first, char32_t second);

  bool is(Kind k) const { return kind == k; }
  bool is_date(DatePart p) const { return kind == Kind::Date && part == p; }

  // What the token stands for when treated as literal text: Lit and Denom
  // their text, a digit placeholder its character, "." "," "%" "/", an
  // exponent its letter and sign, and nothing for Fill, At, General and Date.
  std::string literal_text() const;

  friend bool operator==(const Tok&, const Tok&) = default;
};

enum class CondOp : std::uint8_t { Eq, Ne, Lt, Le, Gt, Ge, None };

// A section condition such as "[>100]".
struct Cond {
  double value = 0;
  CondOp op = CondOp::None;

  // Plain floating-point comparison of x with `value`; true when there is no
  // condition.
  bool test(double x) const;

  friend bool operator==(const Cond&, const Cond&) = default;
};

// A section colour: one of the eight named colours or an indexed colour 1..56.
// Turning it into a screen colour is the painter's business.
struct SectionColour {
  enum class Kind : std::uint8_t { Black, Blue, Cyan, Green, Magenta, Red, White, Yellow, Indexed };
  Kind kind = Kind::Black;
  std::uint8_t index = 0;  // 1..56 for Indexed, 0 otherwise

  static SectionColour named(Kind k) { return SectionColour{k, 0}; }
  static SectionColour indexed(std::uint8_t n) { return SectionColour{Kind::Indexed, n}; }

  friend bool operator==(const SectionColour&, const SectionColour&) = default;
};

enum class SectionKind : std::uint8_t { Number, Date, Text, General };

// One section of a format code, after tokenizing and analysis.
struct Section {
  std::vector<Tok> tokens;
  Cond cond;
  std::int32_t scale = 0;    // scaling commas: divide by 1000 per comma
  std::int32_t percent = 0;  // "%" tokens: multiply by 100 per "%"
  std::optional<SectionColour> colour;
  bool grouping = false;    // thousands separators in the integer part
  bool has_at = false;      // contains "@" (for every kind)
  bool has_digits = false;  // a digit placeholder (number sections only)
  bool scientific = false;  // an exponent was accepted
  bool fraction = false;    // a fraction bar was accepted
  bool currency = false;    // a currency character in literal text or a currency tag
  bool has_fill = false;    // contains a fill "*c"
  SectionKind kind = SectionKind::Number;

  friend bool operator==(const Section&, const Section&) = default;
};

}  // namespace cellwright_numfmt::parse
