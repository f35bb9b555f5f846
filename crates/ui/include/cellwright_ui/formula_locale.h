#pragma once
// Formulas in the user's formula language: the canonical one (stored) or Spanish (shown and
// typed when the interface is Spanish). Converts at the edges of the interface and hides the
// "_xludf." prefix of user-defined functions while keeping the stored text.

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

using cellwright_model::workbook::Workbook;

std::string display(std::string_view text, bool spanish, const Workbook& wb, std::size_t sheet);

struct Error {
  std::string text;
};
// The text to store, or the parser's message for a Spanish formula that does not parse.
using Canonical = std::variant<std::string, Error>;
Canonical canonical(std::string_view typed, bool spanish, const Workbook& wb, std::size_t sheet,
                    std::uint32_t row, std::uint32_t col);

std::string display_template(std::string_view text, bool spanish, const Workbook& wb,
                             std::size_t sheet);
std::string completion_name(std::string_view name, bool spanish, const Workbook& wb,
                            std::size_t sheet);
std::optional<std::string> signature(std::string_view name, bool spanish);
std::optional<std::string> description(std::string_view name, bool spanish);
bool has_udf_prefix(std::string_view text);
std::string hide_udf_prefix(std::string_view text, bool spanish);

}  // namespace cellwright_ui::formula_locale
