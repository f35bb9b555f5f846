/*
 * Reads a sample of a formatted number, such as "$1,234.50", into an object with prefix, postfix,
 * decimal places and separators. The sample alone is ambiguous, so the number x it shows decides
 * which non-digit is the decimal separator, and a base format fills in what the text leaves open.
 * typed_format checks the text first and returns a FormatError at the first failure;
 * parse_format_string does the reading and makes no such checks. Both work on code points with
 * byte offsets, so positions count characters.
 */
#include <unicode/uchar.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "menus/numfmt/reading.h"
#include "plv_base/utf8.h"
#include "plv_pptx_ui_model/menus/numfmt.h"
#include "plv_pptx_ui_model/settings.h"

namespace plv_pptx_ui_model::menus::numfmt {

using plv_json::Value;

namespace {

namespace nr = number_reading;

// One character of a text: its code point and where its bytes lie. A byte
// that starts no well-formed character is a character of its own, so the
// pieces cut from a text keep its bytes as they were.
struct Char {
  std::uint32_t code = 0;
  std::size_t at = 0;
  std::size_t length = 0;
};

std::vector<Char> chars_of(std::string_view text) {
  std::vector<Char> out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const plv_base::utf8::Decoded d = plv_base::utf8::decode_at(text, i);
    out.push_back({static_cast<std::uint32_t>(d.code), i, d.size});
    i += d.size;
  }
  return out;
}

bool is_ascii_digit(std::uint32_t c) { return c >= '0' && c <= '9'; }

// The bytes of chars [first, last).
std::string cut(std::string_view text, const std::vector<Char>& chars, std::size_t first,
                std::size_t last) {
  // An empty range returns before chars is indexed; the prefix of a text that starts with a digit
  // asks for [0, 0).
  if (first >= last) return {};
  const std::size_t from = chars[first].at;
  const std::size_t to = chars[last - 1].at + chars[last - 1].length;
  return std::string(text.substr(from, to - from));
}

// The character written as a quoted character literal: '\'' '\\' '\0', and
// control, format, private-use, unassigned, surrogate and line or paragraph
// separator characters as \u{hex}.
std::string literal(std::string_view text, const Char& c) {
  std::string out = "'";
  if (c.code == '\'') {
    out += "\\'";
  } else if (c.code == '\\') {
    out += "\\\\";
  } else if (c.code == 0) {
    // Zero is a control character too, so it is tested before the category lookup.
    out += "\\0";
  } else {
    const auto category = static_cast<UCharCategory>(u_charType(static_cast<UChar32>(c.code)));
    const bool hidden = category == U_CONTROL_CHAR || category == U_FORMAT_CHAR ||
                        category == U_PRIVATE_USE_CHAR || category == U_SURROGATE ||
                        category == U_UNASSIGNED || category == U_LINE_SEPARATOR ||
                        category == U_PARAGRAPH_SEPARATOR;
    if (hidden) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c.code));
      out += buf;
    } else {
      out += text.substr(c.at, c.length);
    }
  }
  out += "'";
  return out;
}

bool allowed(std::uint32_t c) {
  // The bound keeps the cast exact: without it U+0141 could be cut down to 'A' and pass.
  if (c < 0x80) {
    const char a = static_cast<char>(c);
    if ((a >= 'a' && a <= 'z') || (a >= 'A' && a <= 'Z') || (a >= '0' && a <= '9')) return true;
    if (std::string_view("$%.,-()#@+/:").find(a) != std::string_view::npos) return true;
  }
  if (c == 0x20AC || c == 0xA3 || c == 0xA5) return true;  // € £ ¥
  return plv_base::utf8::is_white_space(c);
}

}  // namespace

Value parse_format_string(std::string_view text, const Value& base, double x) {
  const double scale = std::pow(10.0, nr::scale_down(nr::member(base, "scaleDown")));
  const std::vector<Char> chars = chars_of(text);
  std::size_t first = chars.size();
  std::size_t last = 0;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (!is_ascii_digit(chars[i].code)) continue;
    if (first == chars.size()) first = i;
    last = i;
  }
  // Without a digit there is nothing to read, so the base comes back whole; typed_format refuses
  // such a text beforehand.
  if (first == chars.size()) return base;

  const std::vector<Char> core(chars.begin() + static_cast<std::ptrdiff_t>(first),
                               chars.begin() + static_cast<std::ptrdiff_t>(last) + 1);
  const std::size_t n_core = core.size();
  std::size_t n_other = 0;
  for (const Char& c : core) n_other += is_ascii_digit(c.code) ? 0 : 1;

  const std::string shown = settings::js_number(x / scale);
  // With a scale of 1, x = 1234.5 is shown as "1234.5" and width is 4. Without a '.', find gives
  // npos and min picks the whole length.
  const std::size_t width = std::min(shown.find('.'), shown.size());

  std::string prefix = cut(text, chars, 0, first);
  // A hyphen or U+2212 directly before the first digit is taken as the number's sign and left out
  // of the prefix: "$-5" gives "$", while "-$5" keeps "-$".
  if (first > 0 && (chars[first - 1].code == '-' || chars[first - 1].code == 0x2212))
    prefix = cut(text, chars, 0, first - 1);
  const std::string postfix = cut(text, chars, last + 1, chars.size());
  auto core_char = [&](std::size_t i) { return cut(text, chars, first + i, first + i + 1); };

  // The characters after the first occurrence of core[i]'s character up to
  // its next occurrence or the end.
  auto count_after = [&](std::size_t i) {
    std::size_t n = 0;
    for (std::size_t k = i + 1; k < n_core && core[k].code != core[i].code; ++k) ++n;
    return n;
  };
  // The loop has no bound, so the code must occur in core; the caller passes one taken from there.
  auto first_of = [&](std::uint32_t code) {
    std::size_t k = 0;
    while (core[k].code != code) ++k;
    return k;
  };

  std::optional<Value> decimal;
  std::uint64_t places = 0;
  // Index of the last non-digit if it follows all integer digits. For "$1,234.50" with x = 1234.5
  // the core is "1,234.50", width 4 and n_other 2, so at is 5, the '.', with 2 places after it.
  // For "1,234" with x = 1234 it is 4, a digit, so the comma is not read as a decimal separator.
  const std::size_t at = width + n_other - 1;
  if (at < n_core && !is_ascii_digit(core[at].code)) {
    decimal = core_char(at);
    places = count_after(first_of(core[at].code));
  } else if (width <= 3 && n_other > 0) {
    // Up to three integer digits need no grouping, so the first non-digit is the decimal separator
    // even when the text shows another number than x: "12.5" with x = 1 gives '.' and 1 place.
    std::size_t k = 0;
    while (is_ascii_digit(core[k].code)) ++k;
    decimal = core_char(k);
    places = count_after(k);
  } else if (const Value* d = nr::member(base, "decimalSeparator")) {
    decimal = *d;
  }

  std::optional<Value> thousand;
  if (width <= 3) {
    const Value* t = nr::member(base, "thousandSeparator");
    // One character cannot serve as both separators: "2,5" with x = 2.5 makes the comma decimal,
    // so a base that groups by comma gets an empty thousand separator. If only the decimal one is
    // known, thousand stays unset and its key is left out.
    const bool same = (!t && !decimal) || (t && decimal && plv_json::equal(*t, *decimal));
    if (same) {
      thousand = Value("");
    } else if (t) {
      thousand = *t;
    }
  } else if (width - 3 < n_core && !is_ascii_digit(core[width - 3].code)) {
    // Fits a number with one group: "1,234" has width 4 and its comma at index 1. In "1,234,567"
    // index 4 is a digit, so the search below finds the comma.
    thousand = core_char(width - 3);
  } else {
    // The non-digit before the decimal separator's text, if any.
    const std::string core_text = cut(text, chars, first, last + 1);
    std::size_t end = core_text.size();
    if (decimal) {
      const std::string sep = settings::js_string(*decimal);
      const std::size_t found = core_text.find(sep);
      if (found != std::string::npos) end = found;
    }
    thousand = Value("");
    // Both sides of the comparison are byte offsets into core_text, so characters of several bytes
    // do not shift the limit.
    for (std::size_t k = 0; k < n_core && core[k].at - chars[first].at < end; ++k) {
      if (is_ascii_digit(core[k].code)) continue;
      thousand = core_char(k);
      break;
    }
  }

  Value out = Value::object();
  out["prefix"] = prefix;
  out["postfix"] = postfix;
  out["decimalPlaces"] = places;
  if (thousand) out["thousandSeparator"] = std::move(*thousand);
  if (decimal) out["decimalSeparator"] = std::move(*decimal);
  if (const Value* sd = nr::member(base, "scaleDown")) out["scaleDown"] = *sd;
  return out;
}

std::variant<Value, FormatError> typed_format(std::string_view text, const Value& base,
                                              const Value& scale_down, double x) {
  // Loose decoding would let two different byte strings pass as one format.
  if (!plv_base::utf8::valid(text)) return FormatError{"a format must be UTF-8 text"};
  const std::uint64_t max = settings::Registry::embedded().number_format_pattern_max_length();
  const std::vector<Char> chars = chars_of(text);
  // The limit counts characters, not bytes, so '€' counts as one.
  if (chars.empty() || chars.size() > max)
    return FormatError{"a format is 1 to " + std::to_string(max) + " characters"};
  bool digit = false;
  for (const Char& c : chars) {
    if (!allowed(c.code)) return FormatError{literal(text, c) + " is not allowed in a format"};
    digit = digit || is_ascii_digit(c.code);
  }
  if (!digit) return FormatError{"a format needs a digit"};

  Value result = parse_format_string(text, base, x);
  const std::vector<settings::Violation> violations =
      settings::check_number_format(nr::member(result, "prefix"), nr::member(result, "postfix"),
                                    nr::member(result, "decimalPlaces"), settings::Surface::Ui);
  if (!violations.empty()) return FormatError{violations.front().message};
  const Value* sd = nr::member(result, "scaleDown");
  // The scaleDown copied from base wins; the argument only fills in a missing or null one.
  if (!sd || sd->is_null()) result["scaleDown"] = scale_down;
  return result;
}

}  // namespace plv_pptx_ui_model::menus::numfmt
