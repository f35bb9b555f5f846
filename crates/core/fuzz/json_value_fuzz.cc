// Reads a cell value from arbitrary text. A value that reads must write and read back to an
// equal value with the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cellwright_core/json.h"
#include "cellwright_core/json/forms.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace cj = cellwright_core::json;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  cellwright_core::value::Value v;
  cj::Error error;
  if (!cj::from_text(text, v, &error)) {
    if (error.message.empty()) std::abort();
    return 0;
  }
  const std::string written = cj::to_text(v);
  cellwright_core::value::Value back;
  if (!cj::from_text(written, back, &error)) std::abort();
  if (cj::to_text(back) != written) std::abort();
  return 0;
}
