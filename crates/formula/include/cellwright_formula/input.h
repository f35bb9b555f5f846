// The entry locales and their table of translated function names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cellwright_formula::input {

enum class FormulaLocale { Canonical, Spanish };

// Canonical name to the locale's name; names without a row stay unchanged.
std::string function_name(FormulaLocale locale, std::string_view name);
// The locale's name back to the canonical name.
std::string canonical_name(FormulaLocale locale, std::string_view name);
// "VERDADERO" is true and "FALSO" false, ignoring ASCII case.
std::optional<bool> boolean_alias(std::string_view word);

}  // namespace cellwright_formula::input
