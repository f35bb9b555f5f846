// Input: one byte choosing the base format, eight bytes of a sample double,
// then the typed format text. Runs the typed-format check, the reading of
// the text, and the label text of the sample under every format it gives.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <variant>

#include "plv_json/text.h"
#include "plv_pptx_ui_model/menus/numfmt.h"
#include "plv_base/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using plv_json::Value;
  namespace numfmt = plv_pptx_ui_model::menus::numfmt;
  if (size < 9) return 0;
  double x = 0;
  std::memcpy(&x, data + 1, sizeof x);
  const std::string_view text(reinterpret_cast<const char*>(data) + 9, size - 9);
  Value base = numfmt::default_format();
  switch (data[0] % 4) {
    case 1:
      base = plv_json::parse_or(R"({"scaleDown":"3","thousandSeparator":"."})");
      break;
    case 2:
      base = Value::object();
      break;
    case 3:
      base = plv_json::parse_or(R"({"decimalSeparator":5,"scaleDown":[]})");
      break;
    default:
      break;
  }
  const Value parsed = numfmt::parse_format_string(text, base, x);
  (void)numfmt::format_data_label(parsed, x);
  auto typed = numfmt::typed_format(text, base, Value(data[0]), x);
  if (const Value* format = std::get_if<Value>(&typed)) {
    // Only valid UTF-8 of 1 to 29 characters with a digit gets through.
    if (!plv_base::utf8::valid(text) || text.empty() || text.size() > 29 * 4) __builtin_trap();
    if (!format->is_object()) __builtin_trap();
    (void)numfmt::format_data_label(*format, x);
  } else if (std::get<numfmt::FormatError>(typed).message.empty()) {
    __builtin_trap();
  }
  return 0;
}
