// A "ui.json" of any bytes reads as interface preferences or is refused, the saved language
// is looked up on the same bytes, and an accepted file writes back to one that reads the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cellwright_ui/app.h"
#include "cellwright_ui/i18n.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 65536) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)cellwright_ui::i18n::saved_language(text);
  const auto read = cellwright_ui::read_ui_state(text);
  if (const auto* st = std::get_if<cellwright_ui::UiState>(&read)) {
    if (st->interface_scale < 75 || st->interface_scale > 200) __builtin_trap();
    const auto again = cellwright_ui::read_ui_state(st->to_json());
    const auto* back = std::get_if<cellwright_ui::UiState>(&again);
    if (!back || back->to_json() != st->to_json()) __builtin_trap();
  }
  return 0;
}
