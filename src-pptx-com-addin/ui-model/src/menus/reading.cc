/*
 * Holds the strict readers and small builders behind the menus' document edits. The number readers
 * accept a text only as a whole and return nothing otherwise, and stroke_style builds on
 * parse_float for its width. canonical_style maps differing spellings of a style to one text so
 * that they can be compared, and combine reduces a list of commands to the smallest form.
 */
#include "menus/reading.h"

#include <charconv>
#include <limits>

#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace plv_pptx_ui_model::menus::reading {

std::optional<std::int64_t> parse_signed(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  for (char c : s)
    if (c < '0' || c > '9') return std::nullopt;
  // The magnitude is read unsigned because the smallest 64-bit value has one more than the
  // largest: "-9223372036854775808" fits, while the same digits without the minus are refused.
  std::uint64_t magnitude = 0;
  auto res = std::from_chars(s.data(), s.data() + s.size(), magnitude);
  if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
  constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (negative) {
    if (magnitude > kMax + 1) return std::nullopt;
    // This magnitude does not fit in int64_t, so it cannot be cast and then negated like the
    // others.
    if (magnitude == kMax + 1) return std::numeric_limits<std::int64_t>::min();
    return -static_cast<std::int64_t>(magnitude);
  }
  if (magnitude > kMax) return std::nullopt;
  return static_cast<std::int64_t>(magnitude);
}

std::optional<double> parse_float(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::string_view body = s;
  // from_chars takes no leading plus, so it is removed here; a second sign is refused, or "+-1"
  // would read as -1.
  if (body.front() == '+') {
    body.remove_prefix(1);
    if (body.empty() || body.front() == '+' || body.front() == '-') return std::nullopt;
  }
  if (body.front() == ' ') return std::nullopt;
  double x = 0;
  auto res = std::from_chars(body.data(), body.data() + body.size(), x);
  if (res.ptr != body.data() + body.size()) return std::nullopt;
  // On a range error from_chars leaves x unchanged, so the value is picked from the text: "1e400"
  // gives infinity, "-1e400" minus infinity and "1e-400" zero.
  if (res.ec == std::errc::result_out_of_range) {
    // Too large reads as infinity, too small as zero, as a float parser does.
    std::size_t e = body.find_first_of("eE");
    bool small = e != std::string_view::npos && e + 1 < body.size() && body[e + 1] == '-';
    bool negative = body.front() == '-';
    x = small ? 0.0 : (negative ? -std::numeric_limits<double>::infinity()
                                : std::numeric_limits<double>::infinity());
  } else if (res.ec != std::errc()) {
    return std::nullopt;
  }
  return x;
}

std::optional<StrokeStyle> stroke_style(const Value& v) {
  if (!v.is_string()) return std::nullopt;
  const std::string& s = v.get_ref<const std::string&>();
  // The first bar splits the text: "1.5|4 2" gives width 1.5 and pattern "4 2", and further bars
  // stay in the pattern. An empty width fails, an empty pattern does not.
  std::size_t bar = s.find('|');
  if (bar == std::string::npos) return std::nullopt;
  auto width = parse_float(std::string_view(s).substr(0, bar));
  if (!width) return std::nullopt;
  StrokeStyle out;
  out.width = std::isfinite(*width) ? Value(*width) : Value(nullptr);
  out.pattern = s.substr(bar + 1);
  return out;
}

std::optional<commands::Command> combine(std::vector<commands::Command> list) {
  if (list.empty()) return std::nullopt;
  if (list.size() == 1) return std::move(list.front());
  return commands::Command::composite(std::move(list));
}

commands::Command delete_command(std::string p) {
  commands::Command c;
  c.body = commands::Edits{{commands::Edit::remove(std::move(p))}, {}};
  return c;
}

// An absent value reads as the plain style, so a missing "fontWeight" equals "normal". Weights
// other than the ones listed, such as "600", also read as "normal".
std::optional<std::string> canonical_style(std::string_view key, const Value* value,
                                           std::string_view no_colour) {
  const std::string* text =
      value && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
  if (key == "fontWeight") {
    const bool bold = (text && (*text == "bold" || *text == "bolder" || *text == "700")) ||
                      (value && value->is_number() && value->get<double>() == 700);
    return bold ? "bold" : "normal";
  }
  if (key == "fontStyle")
    return text && (*text == "italic" || *text == "oblique") ? "italic" : "normal";
  if (key == "textDecoration")
    return text && text->find("underline") != std::string::npos ? "underline" : "none";
  if (key == "fontColor") {
    const std::string colour =
        text ? plv_base::ascii::lower(plv_base::utf8::trim_white_space(*text)) : std::string();
    return colour.empty() ? std::string(no_colour) : colour;
  }
  return std::nullopt;
}

// Keeps empty parts, so "a,,b" gives three and an empty text gives one. The parts are views into
// s, which must outlive them. sep must not be empty, as start would then stop advancing.
std::vector<std::string_view> split_all(std::string_view s, std::string_view sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = s.find(sep, start);
    if (at == std::string_view::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, at - start));
    start = at + sep.size();
  }
}

}  // namespace plv_pptx_ui_model::menus::reading
