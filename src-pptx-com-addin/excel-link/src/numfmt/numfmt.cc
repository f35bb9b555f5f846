/*
 * Translates an Excel number format code into a JSON object with prefix, postfix, separators,
 * decimal places and a power-of-ten scale. custom_format walks the code's first section one
 * character at a time and gathers what it finds in a Walk; number_format wraps the result with its
 * mode. Codes that don't describe a plain decimal number, such as dates, fractions and scientific
 * notation, give nullopt, which number_format passes on.
 */
#include "plv_pptx_excel_link/numfmt.h"

#include <cstdint>
#include <string>

#include "plv_base/ascii.h"
#include "plv_base/utf8.h"
#include "plv_json/json.h"

namespace plv_pptx_excel_link::numfmt {

namespace {

bool is_placeholder(char c) { return c == '#' || c == '0' || c == '?'; }

// The format of positive numbers: up to the first ";" outside double quotes.
std::string_view first_section(std::string_view code) {
  bool quoted = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (code[i] == '"') quoted = !quoted;
    if (code[i] == ';' && !quoted) return code.substr(0, i);
  }
  return code;
}

struct Walk {
  std::string prefix;
  std::string suffix;
  // Set by the first placeholder or counted decimal point and not cleared again, so literals
  // before it go to the prefix and later ones to the suffix.
  bool in_number = false;
  bool closed = false;
  bool decimal = false;
  int decimals = 0;
  int scaling = 0;
  bool grouping = false;
  bool percent = false;

  void append(std::string_view text) { (in_number ? suffix : prefix) += text; }
  void close() {
    if (in_number) closed = true;
  }
};

bool elapsed_time(std::string_view inside) {
  std::string lower(inside);
  plv_base::ascii::lower_in_place(lower);
  return lower == "h" || lower == "hh" || lower == "m" || lower == "mm" || lower == "s" ||
         lower == "ss";
}

}  // namespace

std::optional<plv_json::Value> custom_format(std::string_view code) {
  const std::string_view s = first_section(code);
  {
    std::string lower(plv_base::utf8::trim_white_space(s));
    plv_base::ascii::lower_in_place(lower);
    if (lower.empty() || lower == "general" || lower == "@") return std::nullopt;
  }
  Walk w;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    const bool next_placeholder = i + 1 < s.size() && is_placeholder(s[i + 1]);
    if (static_cast<unsigned char>(c) >= 0x80) {
      const auto d = plv_base::utf8::decode_at(s, i);
      w.append(s.substr(i, d.size));
      w.close();
      i += d.size;
      continue;
    }
    ++i;
    if (is_placeholder(c)) {
      if (w.decimal) ++w.decimals;
      // A comma counted as scaling turns out to sit inside the number when another placeholder
      // follows: in "0.0,0" the comma first adds 1 to scaling, then the last 0 resets it and sets
      // grouping.
      if (w.closed) {
        if (w.scaling > 0) w.grouping = true;
        w.scaling = 0;
      }
      w.in_number = true;
    } else if (c == '.') {
      if (w.in_number || next_placeholder) {
        w.decimal = true;
        w.decimals = 0;
        w.in_number = true;
      }
    } else if (c == ',') {
      if (!w.in_number) continue;
      // In "#,##0" the comma has a placeholder next and sets grouping; in "0,," both commas trail,
      // so scaling ends at 2.
      if (i == s.size() || !next_placeholder || w.decimal) {
        ++w.scaling;
        w.closed = true;
      } else {
        w.grouping = true;
      }
    } else if (c == '%') {
      w.append("%");
      w.percent = true;
      w.close();
    } else if (c == ' ' || std::string_view("!$&'+-:<=>^{}~").find(c) != std::string_view::npos) {
      w.append(std::string_view(&c, 1));
      w.close();
    } else if (c == '"') {
      const std::size_t end = s.find('"', i);
      w.append(s.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
      i = end == std::string_view::npos ? s.size() : end + 1;
      w.close();
    } else if (c == '\\') {
      if (i < s.size()) {
        const auto d = plv_base::utf8::decode_at(s, i);
        w.append(s.substr(i, d.size));
        i += d.size;
      }
      w.close();
    } else if (c == '*' || c == '_') {
      // These two take the next character as a fill or a width, not as text, so "_)" adds nothing
      // to the suffix.
      if (i < s.size()) i += plv_base::utf8::decode_at(s, i).size;
      w.close();
    } else if (c == '(' || c == ')') {
      w.close();
    } else if (c == '[') {
      const std::size_t end = s.find(']', i);
      const std::string_view inside =
          s.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
      // "[$€-407]" adds "€", the part between "$" and "-". Elapsed times such as "[h]" have no
      // decimal form; other brackets, such as "[Red]", are dropped.
      if (!inside.empty() && inside.front() == '$') {
        const std::string_view after = inside.substr(1);
        w.append(after.substr(0, after.find('-')));
      } else if (elapsed_time(inside)) {
        return std::nullopt;
      }
      i = end == std::string_view::npos ? s.size() : end + 1;
      w.close();
    } else if (c == 'E' || c == 'e' || c == '/') {
      return std::nullopt;
    } else if (std::string_view("DHMSYdhmsy").find(c) != std::string_view::npos) {
      // A date letter is accepted only straight after the number, where it is dropped; before it,
      // as in "mm:ss", or after a literal, the whole code is refused.
      if (!w.in_number || w.closed) return std::nullopt;
      w.close();
    } else {
      w.close();
    }
  }
  if (!w.in_number) return std::nullopt;
  plv_json::Value out = plv_json::Value::object();
  out["decimalPlaces"] = static_cast<std::int64_t>(w.decimal ? w.decimals : 0);
  out["forceDecimals"] = true;
  out["thousandSeparator"] = w.grouping ? "," : "";
  out["decimalSeparator"] = ".";
  out["prefix"] = std::string(plv_base::utf8::trim_white_space_start(w.prefix));
  out["postfix"] = std::string(plv_base::utf8::trim_white_space_end(w.suffix));
  // Powers of ten to divide by: "0.0,," gives 6, and "0%" gives -2, which multiplies by 100.
  out["scaleDown"] = static_cast<std::int64_t>(3 * w.scaling - (w.percent ? 2 : 0));
  return out;
}

std::optional<plv_json::Value> number_format(std::string_view code) {
  auto custom = custom_format(code);
  if (!custom) return std::nullopt;
  plv_json::Value out = plv_json::Value::object();
  out["mode"] = "custom";
  out["customFormat"] = std::move(*custom);
  return out;
}

}  // namespace plv_pptx_excel_link::numfmt
