// The Russian catalogue holds no entries yet: its texts show in English.
#include "i18n/catalogue.h"

namespace cellwright_ui::i18n::ru {

std::optional<std::string_view> translate(std::string_view) { return std::nullopt; }

}  // namespace cellwright_ui::i18n::ru
