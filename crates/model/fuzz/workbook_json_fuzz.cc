// Reads a JSON workbook from arbitrary text. A workbook that reads must save, and the saved
// text must read back and save to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "cellwright_model/workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using cellwright_model::workbook::Workbook;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto first = Workbook::deserialize(text);
  if (std::holds_alternative<cellwright_core::json::Error>(first)) {
    if (std::get<cellwright_core::json::Error>(first).message.empty()) std::abort();
    return 0;
  }
  const std::string saved = std::get<Workbook>(first).serialize();
  auto second = Workbook::deserialize(saved);
  if (!std::holds_alternative<Workbook>(second)) std::abort();
  if (std::get<Workbook>(second).serialize() != saved) std::abort();
  return 0;
}
