/*
 * Builds the tokens of a section, gives their literal spelling and tests a section's condition.
 * Each factory sets the kind and the fields that go with it and leaves the others at their
 * defaults, so readers must look at kind first. The renderers fall back on literal_text for tokens
 * they give no special treatment.
 */
#include "cellwright_numfmt/section.h"
#include "plv_base/utf8.h"

namespace cellwright_numfmt::parse {

Tok Tok::lit(std::string text) {
  Tok t;
  t.kind = Kind::Lit;
  t.text = std::move(text);
  return t;
}

Tok Tok::digit(char c) {
  Tok t;
  t.kind = Kind::Digit;
  // Passing through unsigned char keeps a byte above 127 from being sign-extended into a huge code
  // point.
  t.ch = static_cast<unsigned char>(c);
  return t;
}

Tok Tok::point() {
  Tok t;
  t.kind = Kind::Point;
  return t;
}

Tok Tok::comma() {
  Tok t;
  t.kind = Kind::Comma;
  return t;
}

Tok Tok::percent() {
  Tok t;
  t.kind = Kind::Percent;
  return t;
}

Tok Tok::exp(bool upper, bool plus) {
  Tok t;
  t.kind = Kind::Exp;
  t.upper = upper;
  t.plus = plus;
  return t;
}

Tok Tok::slash() {
  Tok t;
  t.kind = Kind::Slash;
  return t;
}

Tok Tok::denom(std::string digits) {
  Tok t;
  t.kind = Kind::Denom;
  t.text = std::move(digits);
  return t;
}

Tok Tok::fill(char32_t c) {
  Tok t;
  t.kind = Kind::Fill;
  t.ch = c;
  return t;
}

Tok Tok::at() {
  Tok t;
  t.kind = Kind::At;
  return t;
}

Tok Tok::general() {
  Tok t;
  t.kind = Kind::General;
  return t;
}

Tok Tok::date(DatePart part, std::uint32_t count) {
  Tok t;
  t.kind = Kind::Date;
  t.part = part;
  t.count = count;
  return t;
}

Tok Tok::ap(char32_t first, char32_t second) {
  // This is a Date token, so renderers find it under Kind::Date and tell it apart by its part.
  Tok t = date(DatePart::AP, 3);
  t.ap_first = first;
  t.ap_second = second;
  return t;
}

std::string Tok::literal_text() const {
  switch (kind) {
    case Kind::Lit:
    case Kind::Denom:
      return text;
    case Kind::Digit: {
      std::string s;
      plv_base::utf8::append(s, ch);
      return s;
    }
    case Kind::Point:
      return ".";
    case Kind::Comma:
      return ",";
    case Kind::Percent:
      return "%";
    case Kind::Exp:
      // A token without plus is spelled with "-" here, whereas render_number leaves a positive
      // exponent unsigned for it.
      return std::string(upper ? "E" : "e") + (plus ? "+" : "-");
    case Kind::Slash:
      return "/";
    // These kinds have no spelling, so one that a renderer does not handle itself vanishes from
    // its output.
    case Kind::Fill:
    case Kind::At:
    case Kind::General:
    case Kind::Date:
      return "";
  }
  return "";
}

// Comparisons are exact, without tolerance. NaN fails all of them but Ne, and None accepts any
// value.
bool Cond::test(double x) const {
  switch (op) {
    case CondOp::Eq:
      return x == value;
    case CondOp::Ne:
      return x != value;
    case CondOp::Lt:
      return x < value;
    case CondOp::Le:
      return x <= value;
    case CondOp::Gt:
      return x > value;
    case CondOp::Ge:
      return x >= value;
    case CondOp::None:
      return true;
  }
  return true;
}

}  // namespace cellwright_numfmt::parse
