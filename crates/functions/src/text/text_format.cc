// FIXED, DOLLAR, BAHTTEXT, VALUETOTEXT and ARRAYTOTEXT: display text by fixed
// rules of their own, independent of number formats and locale.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cellwright_core/number_text.h"
#include "text_functions.h"
#include "text_internal.h"

namespace cellwright_functions::text {

using namespace detail;

namespace {

// Indexed by the digit itself; thai_number uses entry 0 only for a number that is zero as a whole.
constexpr const char* kThaiDigit[10] = {"ศูนย์", "หนึ่ง", "สอง", "สาม", "สี่", "ห้า", "หก", "เจ็ด", "แปด", "เก้า"};
// Indexed by the power of ten within a group of six digits, from units to hundred thousands.
constexpr const char* kThaiPlace[6] = {"", "สิบ", "ร้อย", "พัน", "หมื่น", "แสน"};

// |x| in plain decimal notation with exactly `decimals` fraction digits.
// Like Excel's, the text holds at most 15 significant digits: the places past
// the 15th are zeros, not the binary value's further digits.
std::string plain_decimal(double x, int decimals) {
  constexpr int kDigits = 15;
  std::string out;
  const double a = std::fabs(x);
  if (a == 0) {
    out = "0";
  } else {
    // d.dddddddddddddde±x: the 15 digits rounded, and the exponent.
    char buf[40];
    // One digit stands before the point, so the precision is one less than the digit count. For
    // 1234.5 the buffer holds 1.23450000000000e+03.
    const int n = std::snprintf(buf, sizeof buf, "%.*e", kDigits - 1, a);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof buf) return "0";
    std::string digits;
    const char* p = buf;
    // The scan relies on finding an "e", which infinities and NaN do not print, so x must be
    // finite. rounded and bahttext refuse other values beforehand.
    for (; *p != 'e'; ++p) {
      if (*p != '.') digits.push_back(*p);
    }
    // The exponent plus one is the number of digits before the point: 4 for 1234.5, and -1 for
    // 0.05.
    const int int_digits = std::atoi(p + 1) + 1;
    // Positions outside the 15 digits read as zero on both sides. For 0.05 with two decimals the
    // fraction asks for positions -1 and 0, which gives "05"; large numbers get their trailing
    // zeros the same way.
    auto digit = [&](int i) { return i >= 0 && i < kDigits ? digits[static_cast<std::size_t>(i)] : '0'; };
    if (int_digits <= 0) {
      out = "0";
    } else {
      for (int i = 0; i < int_digits; ++i) out.push_back(digit(i));
    }
    if (decimals > 0) {
      out.push_back('.');
      for (int k = 0; k < decimals; ++k) out.push_back(digit(int_digits + k));
    }
    return out;
  }
  if (decimals > 0) out += "." + std::string(static_cast<std::size_t>(decimals), '0');
  return out;
}

}  // namespace

// Shared first step of fixed and dollar: yields the rounded number together with the decimals,
// which default to 2. Negative decimals round left of the point, so 1234 with -2 becomes 1200.
Res<std::pair<double, std::int64_t>> rounded(Args args) {
  auto x = util::num(args, 0);
  if (failed(x)) return err(x);
  auto dn = util::opt_num(args, 1, 2);
  if (failed(dn)) return err(dn);
  const double d = std::trunc(std::get<0>(dn));
  if (std::isnan(d) || d > 127) return CellError::Value;
  // The lower clamp keeps the cast in range even for minus infinity; too many decimals are an
  // error instead.
  const auto decimals = static_cast<std::int64_t>(std::max(d, -308.0));
  const double r = util::round_half_away(static_cast<int>(decimals), std::get<0>(x));
  if (!std::isfinite(r) || std::fabs(r) >= 1e300) return CellError::Num;
  return std::pair{r, decimals};
}

// Formats the magnitude only, since plain_decimal drops the sign; callers add a minus or
// parentheses themselves.
std::string format_fixed(std::int64_t decimals, bool commas, double x) {
  // Negative decimals have already done their work in the rounding, so here they just mean no
  // fraction.
  const std::string s = plain_decimal(x, static_cast<int>(std::max<std::int64_t>(decimals, 0)));
  const std::size_t dot = s.find('.');
  const std::string int_part = s.substr(0, dot);
  std::string out;
  out.reserve(s.size() + int_part.size() / 3);
  for (std::size_t i = 0; i < int_part.size(); ++i) {
    // A comma goes before a digit when the digits left, itself included, are a multiple of three.
    // "1234567" gets one at i = 1 and i = 4, giving 1,234,567; i > 0 keeps "123456" from starting
    // with one.
    if (commas && i > 0 && (int_part.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(int_part[i]);
  }
  if (dot != std::string::npos) out += s.substr(dot);
  return out;
}

Res<Value> dollar(Args args) {
  auto rd = rounded(args);
  if (failed(rd)) return err(rd);
  auto [r, d] = std::get<0>(rd);
  const std::string s = format_fixed(d, true, r);
  // The sign is taken from the rounded number, so -0.001 shows as $0.00 without parentheses, while
  // -1234.5 shows as ($1,234.50).
  return check_len(r < 0 ? "($" + s + ")" : "$" + s);
}

// Spells a run of digits in Thai words, in groups of six with the word for million after every
// group but the last. Leading zeros are dropped first; a number of nothing but zeros is the word
// for zero.
std::string thai_number(std::string_view digits) {
  std::string ds;
  for (char c : digits) {
    if (c >= '0' && c <= '9' && !(ds.empty() && c == '0')) ds.push_back(c);
  }
  if (ds.empty()) return kThaiDigit[0];
  std::string out;
  // The first group takes the remainder so that all later ones are full: "1000000" splits into "1"
  // and "000000". The zero group adds no words, leaving "one million".
  const std::size_t first = ds.size() % 6 == 0 ? 6 : ds.size() % 6;
  for (std::size_t g = 0; g < ds.size();) {
    const std::size_t len = g == 0 ? first : 6;
    const std::string_view group = std::string_view(ds).substr(g, len);
    bool above_units = false;
    for (std::size_t i = 0; i + 1 < group.size(); ++i) above_units |= group[i] != '0';
    // A final 1 has a special form when a non-zero digit precedes it in its own group. "21" uses
    // it, but the last group of "1000001" is "000001" and uses the ordinary word for one.
    const bool b = group.size() > 1 && above_units;
    for (std::size_t i = 0; i < group.size(); ++i) {
      const int e = group[i] - '0';
      const std::size_t p = group.size() - 1 - i;
      if (e == 0) continue;
      // Tens are irregular: 1 is not spoken before "ten", and 2 has its own word there.
      if (e == 1 && p == 1) {
        out += "สิบ";
      } else if (e == 2 && p == 1) {
        out += "ยี่สิบ";
      } else if (e == 1 && p == 0 && b) {
        out += "เอ็ด";
      } else {
        out += kThaiDigit[e];
        out += kThaiPlace[p];
      }
    }
    g += len;
    if (g < ds.size()) out += "ล้าน";
  }
  return out;
}

// Reads the optional second argument as the strict flag: absent or 0 is false, 1 is true, and
// other numbers give #VALUE!.
Res<bool> format_arg(Args args) {
  if (args.size() < 2) return false;
  auto n = util::integer(args, 1);
  if (failed(n)) return err(n);
  switch (std::get<0>(n)) {
    case 0: return false;
    case 1: return true;
    default: return CellError::Value;
  }
}

// Strict form differs only for text, which is quoted with inner quotes doubled: a"b becomes
// "a""b". A value without a text form yields an empty string.
std::string value_text(const Value& v, bool strict) {
  if (v.is_number()) return cellwright_core::value::number_to_text(v.as_number());
  if (v.is_error()) return std::string(v.as_error().as_str());
  if (v.is_text()) {
    if (!strict) return std::string(v.as_text());
    std::string out = "\"";
    for (char c : v.as_text()) {
      out.push_back(c);
      if (c == '"') out.push_back('"');
    }
    out.push_back('"');
    return out;
  }
  auto t = v.to_text();
  return t ? *t : std::string();
}

namespace fn {

Value fixed(Args args, Ctx&) {
  auto rd = rounded(args);
  if (failed(rd)) return done(err(rd));
  auto nc = util::opt_bool(args, 2, false);
  if (failed(nc)) return done(err(nc));
  auto [r, d] = std::get<0>(rd);
  // The third argument asks for no commas, hence the negation.
  std::string s = format_fixed(d, !std::get<0>(nc), r);
  return done(check_len(r < 0 ? "-" + s : s));
}

Value dollar(Args args, Ctx&) { return done(text::dollar(args)); }

Value bahttext(Args args, Ctx&) {
  auto x = util::num(args, 0);
  if (failed(x)) return done(err(x));
  const double r = util::round_half_away(2, std::get<0>(x));
  if (!std::isfinite(r)) return done(CellError::Num);
  const std::string s = plain_decimal(r, 2);
  const std::size_t dot = s.find('.');
  // Two decimals are requested, so the text has a point and fp is exactly two digits.
  const std::string ip = s.substr(0, dot), fp = s.substr(dot + 1);
  const bool izero = ip.find_first_not_of('0') == std::string::npos;
  const bool fzero = fp == "00";
  std::string out;
  if (r < 0) out += "ลบ";
  // An amount below one baht names only its satang, so 0.25 has no baht part. Zero itself takes
  // the other branch and is spelled as zero baht with the closing word for a whole amount.
  if (izero && !fzero) {
    out += thai_number(fp) + "สตางค์";
  } else {
    out += thai_number(ip) + "บาท";
    out += fzero ? std::string("ถ้วน") : thai_number(fp) + "สตางค์";
  }
  return done(check_len(std::move(out)));
}

Value valuetotext(Args args, Ctx&) {
  auto strict = format_arg(args);
  if (failed(strict)) return done(err(strict));
  return done(check_len(value_text(args[0].value.scalar(), std::get<0>(strict))));
}

Value arraytotext(Args args, Ctx&) {
  auto st = format_arg(args);
  if (failed(st)) return done(err(st));
  const bool strict = std::get<0>(st);
  auto a = util::as_array(args[0].value);
  std::string out = strict ? "{" : "";
  for (std::size_t r = 0; r < a->rows; ++r) {
    for (std::size_t c = 0; c < a->cols; ++c) {
      if (c > 0) {
        // Strict form separates columns with "," and rows with ";", so a two by two array reads
        // {1,2;3,4}. The concise form loses the shape and gives 1, 2, 3, 4.
        out += strict ? "," : ", ";
      } else if (r > 0) {
        out += strict ? ";" : ", ";
      }
      // A position for which the array returns no cell is written as an empty Value.
      const Value* e = a->get(r, c);
      out += value_text(e ? *e : Value(), strict);
      // Tested after each cell so that a huge array stops early; check_len still applies the
      // character limit at the end.
      if (out.size() > kMaxJoinBytes) return done(CellError::Value);
    }
  }
  if (strict) out += "}";
  return done(check_len(std::move(out)));
}

}  // namespace fn
}  // namespace cellwright_functions::text
