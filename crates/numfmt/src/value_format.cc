#include "cellwright_numfmt/value_format.h"

#include <cmath>

#include "cellwright_core/parse.h"
#include "cellwright_numfmt/parse_cache.h"
#include "plv_base/result.h"
#include "plv_base/utf8.h"

namespace cellwright_numfmt {

using cellwright_core::value::CellError;
using cellwright_core::value::Kind;
using cellwright_core::value::Value;

namespace {

constexpr std::size_t kMaxTextCodeChars = 256;

Formatted plain(std::string text) {
  Formatted f;
  f.text = std::move(text);
  return f;
}

Formatted format_scalar(const Value& v, const NumberFormat& format, bool date_system_1904) {
  switch (v.kind()) {
    case Kind::Empty:
      return plain("");
    case Kind::Number: {
      const double x = v.as_number();
      if (!std::isfinite(x)) return plain("#NUM!");
      return format.format_number(date_system_1904, x).formatted;
    }
    case Kind::Text:
      return format.format_text(v.as_text());
    case Kind::Bool:
      return plain(v.as_bool() ? "TRUE" : "FALSE");
    case Kind::Error:
      return plain(std::string(v.as_error().as_str()));
    case Kind::Array:
      break;
  }
  return plain("");
}

// Whether every quoted literal of a format code is closed; a backslash takes
// the character after it literally, a quote too.
bool quotes_close(std::string_view code) {
  bool quoted = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (code[i] == '"') {
      quoted = !quoted;
    } else if (code[i] == '\\' && !quoted) {
      ++i;
    }
  }
  return !quoted;
}

}  // namespace

Formatted format_value(const Value& value, const NumberFormat& format, bool date_system_1904) {
  if (!value.is_array()) return format_scalar(value, format, date_system_1904);
  const auto& arr = value.array_ptr();
  if (!arr || arr->data.empty() || arr->data.front().is_array()) return plain("");
  return format_scalar(arr->data.front(), format, date_system_1904);
}

plv_base::Result<std::string, CellError> text_function(const Value& value,
                                                       std::string_view format_code,
                                                       bool date_system_1904) {
  if (format_code.empty()) return std::string();
  if (plv_base::utf8::char_count(format_code) >= kMaxTextCodeChars) return CellError::Value;
  // TEXT refuses a code whose quoted text runs to its end, as Excel does;
  // a cell's number format reads such a code leniently.
  if (!quotes_close(format_code)) return CellError::Value;
  const NumberFormat format = parse_cache::get(format_code);
  const Value v = value.scalar();

  double x = 0;
  switch (v.kind()) {
    case Kind::Empty:
      x = 0;
      break;
    case Kind::Number:
      x = v.as_number();
      break;
    case Kind::Text: {
      // A date in the text is a date of the system it is shown in: TEXT of
      // "1/1/2024" shows that day in a 1904 workbook too.
      const auto number = cellwright_core::parse::parse_number_text_in(
          v.as_text(), date_system_1904 ? cellwright_core::date::DateSystem::D1904
                                        : cellwright_core::date::DateSystem::D1900);
      if (!number) return format.format_text(v.as_text()).text;
      x = *number;
      break;
    }
    case Kind::Bool:
      return format.format_text(v.as_bool() ? "TRUE" : "FALSE").text;
    case Kind::Error:
      return v.as_error();
    default:
      return CellError::Value;
  }
  if (!std::isfinite(x)) return CellError::Num;
  NumberResult r = format.format_number(date_system_1904, x);
  if (r.overflow) return CellError::Value;
  return std::move(r.formatted.text);
}

}  // namespace cellwright_numfmt
