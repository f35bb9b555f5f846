/*
 * Orders cell values for comparison and for sorting, and builds keys for numbers and texts.
 * Numbers are compared after rounding to 15 significant digits and texts by their lower-cased code
 * points; the key functions use the same rounding and lower-casing. compare sends pairs of one
 * kind to the matching rule and falls back on rank for the rest, while sort_compare settles
 * empties and errors before calling it.
 */
#include "cellwright_core/compare.h"

#include <charconv>
#include <cmath>

#include <unicode/uchar.h>
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_core::value {

namespace {

// 15 significant digits, correctly rounded, read back.
double round15(double x) {
  if (x == 0 || !std::isfinite(x)) return x;
  char buf[48];
  // One digit before the point and 14 after make 15: 0.1 + 0.2 prints as 3.00000000000000e-01 and
  // reads back as 0.3.
  const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
  double back = 0;
  const auto rd = std::from_chars(buf, res.ptr, back, std::chars_format::scientific);
  // Rounding can leave the range of a double, as it does for the largest finite one, which rounds
  // up; the number is then kept unrounded.
  if (rd.ec != std::errc() || rd.ptr != res.ptr) return x;
  return back;
}

// Cursor over the full lower-case mapping of a text, one code point at a
// time. Only U+0130 has an unconditional full lower-case mapping that differs
// from its simple mapping (to "i" followed by U+0307).
class LowerWalker {
 public:
  explicit LowerWalker(std::string_view s) : s_(s) {}

  bool next(char32_t& out) {
    // The second half of an expanded character goes out before any more text is read.
    if (pending_ != 0) {
      out = pending_;
      pending_ = 0;
      return true;
    }
    if (pos_ >= s_.size()) return false;
    const auto b = static_cast<unsigned char>(s_[pos_]);
    if (b < 0x80) {
      ++pos_;
      out = static_cast<unsigned char>(plv_base::ascii::lower(static_cast<char>(b)));
      return true;
    }
    const char32_t c = plv_base::utf8::decode(s_, pos_);
    if (c == 0x130) {
      out = U'i';
      pending_ = 0x307;
      return true;
    }
    out = static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
    return true;
  }

 private:
  std::string_view s_;
  std::size_t pos_ = 0;
  char32_t pending_ = 0;
};

std::weak_ordering by_rank(const Value& a, const Value& b) { return a.rank() <=> b.rank(); }

}  // namespace

std::weak_ordering compare_numbers(double a, double b) {
  if (a == b) return std::weak_ordering::equivalent;
  // The tolerance test comes first so that the round trip through text runs
  // only for numbers that already agree to about 13 digits.
  const double diff = std::fabs(a - b);
  const double scale = std::fmax(std::fabs(a), std::fabs(b));  // fmax ignores a NaN
  // Written as a negated "greater" so that a NaN difference also enters the branch. For 1 and 2
  // the difference 1 exceeds 2e-13 and the rounding is skipped.
  if (!(diff > scale * 1e-13)) {
    a = round15(a);
    b = round15(b);
  }
  // A NaN on either side is equivalent to any number.
  if (std::isnan(a) || std::isnan(b)) return std::weak_ordering::equivalent;
  if (a < b) return std::weak_ordering::less;
  if (a > b) return std::weak_ordering::greater;
  return std::weak_ordering::equivalent;
}

std::weak_ordering compare_text(std::string_view a, std::string_view b) {
  LowerWalker wa(a);
  LowerWalker wb(b);
  for (;;) {
    char32_t ca = 0;
    char32_t cb = 0;
    const bool ha = wa.next(ca);
    const bool hb = wb.next(cb);
    if (!ha && !hb) return std::weak_ordering::equivalent;
    // A text that is a prefix of the other comes first: "ab" before "ABC".
    if (!ha) return std::weak_ordering::less;
    if (!hb) return std::weak_ordering::greater;
    if (ca != cb) return ca < cb ? std::weak_ordering::less : std::weak_ordering::greater;
  }
}

// Numbers that round to the same 15 digits share one key: 0.1 + 0.2 and 0.3 both give 0.3.
double number_key(double x) {
  // Adding zero turns -0 into 0, which compare as equal.
  return round15(x) + 0.0;
}

std::u32string text_key(std::string_view s) {
  std::u32string out;
  // For well-formed UTF-8 the byte count is enough room: even U+0130, which becomes two code
  // points, takes two bytes.
  out.reserve(s.size());
  LowerWalker w(s);
  char32_t c = 0;
  while (w.next(c)) out.push_back(c);
  return out;
}

// Empty takes the neutral value of the other side: 0 against a number, "" against a text, FALSE
// against a boolean. So Empty equals both 0 and "", although a number and a text never equal each
// other.
std::weak_ordering compare(const Value& a, const Value& b) {
  const Kind ka = a.kind();
  const Kind kb = b.kind();
  if (ka == Kind::Empty) {
    switch (kb) {
      case Kind::Empty:
        return std::weak_ordering::equivalent;
      case Kind::Number:
        return compare_numbers(0, b.as_number());
      case Kind::Text:
        return b.as_text().empty() ? std::weak_ordering::equivalent : std::weak_ordering::less;
      case Kind::Bool:
        return b.as_bool() ? std::weak_ordering::less : std::weak_ordering::equivalent;
      default:
        return by_rank(a, b);
    }
  }
  switch (ka) {
    case Kind::Number:
      if (kb == Kind::Empty) return compare_numbers(a.as_number(), 0);
      if (kb == Kind::Number) return compare_numbers(a.as_number(), b.as_number());
      break;
    case Kind::Text:
      if (kb == Kind::Empty) {
        return a.as_text().empty() ? std::weak_ordering::equivalent : std::weak_ordering::greater;
      }
      if (kb == Kind::Text) return compare_text(a.as_text(), b.as_text());
      break;
    case Kind::Bool:
      if (kb == Kind::Empty) {
        return a.as_bool() ? std::weak_ordering::greater : std::weak_ordering::equivalent;
      }
      if (kb == Kind::Bool) return a.as_bool() <=> b.as_bool();
      break;
    case Kind::Error:
      if (kb == Kind::Error) return a.as_error().order_number() <=> b.as_error().order_number();
      break;
    default:
      break;
  }
  // Mixed kinds are ordered by rank alone, so any number precedes any text. Two arrays also end
  // here and tie, whatever they hold.
  return by_rank(a, b);
}

// Empties are settled before compare could treat them as 0 or "", and go after everything else.
// Errors tie with one another, so a stable sort keeps their order.
std::weak_ordering sort_compare(const Value& a, const Value& b) {
  if (a.is_empty()) {
    return b.is_empty() ? std::weak_ordering::equivalent : std::weak_ordering::greater;
  }
  if (b.is_empty()) return std::weak_ordering::less;
  if (a.is_error() && b.is_error()) return std::weak_ordering::equivalent;
  return compare(a, b);
}

}  // namespace cellwright_core::value
