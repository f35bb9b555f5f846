#pragma once
// Formulas in the user's formula language. The grid and editor work fills in the Spanish
// names; until then formulas are shown and stored as written.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace cellwright_model::workbook {
class Workbook;
}

namespace cellwright_ui::formula_locale {

std::string display(std::string_view formula, bool spanish);
std::optional<std::string> display_template(std::string_view templ, bool spanish);

struct Unchanged {};
struct Error {
  std::string text;
};
using Canonical = std::variant<std::string, Unchanged, Error>;
Canonical canonical(std::string_view entry, bool spanish,
                    const cellwright_model::workbook::Workbook& wb, std::size_t sheet,
                    std::uint32_t row, std::uint32_t col);

}  // namespace cellwright_ui::formula_locale
