// The saved language of a "ui.json" of any bytes and a locale tag of any bytes are looked up
// without failing; a language found this way reads back from its own tag and saved text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cellwright_ui/i18n.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 65536) return 0;
  using cellwright_ui::i18n::Language;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto saved = cellwright_ui::i18n::saved_language(text)) {
    const auto again = Language::from_tag(saved->tag());
    if (!again || again->code() != saved->code()) __builtin_trap();
  }
  if (const auto tagged = Language::from_tag(text)) {
    const auto again =
        cellwright_ui::i18n::saved_language("{\"language\":" + tagged->serialize() + "}");
    if (!again || again->code() != tagged->code()) __builtin_trap();
  }
  return 0;
}
