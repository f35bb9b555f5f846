#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "plv_base/number_text.h"
#include "plv_base/utf8.h"
#include "plv_pptx_ui_model/settings.h"

namespace plv_pptx_ui_model::settings {

std::string js_number(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x < 0 ? "-Infinity" : "Infinity";
  if (x == 0) return "0";
  // Below 1e21 the shortest fixed form is the exact integer for whole
  // numbers and the shortest round-trip digits otherwise; from 1e21 up the
  // shortest digits are placed with zeros, never with an exponent.
  if (std::fabs(x) < 1e21) return plv_base::number_text::fixed(x);
  return plv_base::number_text::positional(x);
}

std::string js_string(const plv_json::Value& v) {
  switch (v.type()) {
    case plv_json::Type::null:
      return "null";
    case plv_json::Type::boolean:
      return v.get<bool>() ? "true" : "false";
    case plv_json::Type::number_integer:
    case plv_json::Type::number_unsigned:
    case plv_json::Type::number_float:
      return js_number(v.get<double>());
    case plv_json::Type::string:
      return v.get<std::string>();
    case plv_json::Type::array: {
      std::vector<std::string> parts;
      parts.reserve(v.size());
      std::size_t total = 0;
      for (const auto& item : v) {
        parts.push_back(item.is_null() ? std::string() : js_string(item));
        total += parts.back().size() + 1;
      }
      std::string out;
      out.reserve(total);
      for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += ',';
        out += parts[i];
      }
      return out;
    }
    default:
      return "[object Object]";
  }
}

// JavaScript's trim: White_Space and the byte-order mark.
std::string_view js_trim(std::string_view s) { return plv_base::utf8::trim_white_space_or_bom(s); }

std::string utf16_prefix(std::string_view s, std::uint64_t n) {
  std::uint64_t units = 0;
  for (std::size_t i = 0; i < s.size();) {
    const plv_base::utf8::Decoded d = plv_base::utf8::decode_at(s, i);
    std::uint64_t w = d.code > 0xFFFF ? 2 : 1;
    if (units + w > n) {
      std::string out(s.substr(0, i));
      // Half of a surrogate pair fits: the high surrogate alone decodes as
      // the replacement character.
      if (units < n) out += "\xEF\xBF\xBD";
      return out;
    }
    units += w;
    i += d.size;
  }
  return std::string(s);
}

}  // namespace plv_pptx_ui_model::settings
