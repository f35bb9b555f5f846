// Reads "ui.json" and "interfaceScale" values from arbitrary text. A state that reads must
// write, and the written text must read back to the same state and the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "cellwright_ui/app.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using cellwright_ui::UiState;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::uint16_t scale = cellwright_ui::lenient_interface_scale(text);
  if (scale < 75 || scale > 200) std::abort();
  auto first = cellwright_ui::read_ui_state(text);
  if (std::holds_alternative<std::string>(first)) {
    if (std::get<std::string>(first).empty()) std::abort();
    return 0;
  }
  const UiState& state = std::get<UiState>(first);
  const std::string saved = state.to_json();
  auto second = cellwright_ui::read_ui_state(saved);
  if (!std::holds_alternative<UiState>(second)) std::abort();
  if (!(std::get<UiState>(second) == state) || std::get<UiState>(second).to_json() != saved)
    std::abort();
  return 0;
}
