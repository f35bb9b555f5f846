/*
 * Translates function names and boolean words between Spanish and canonical spelling through one
 * small table, searched without regard to ASCII case. A known name comes back in the table's
 * spelling, so suma gives SUM, while an unknown one is returned as written.
 */
#include "cellwright_formula/input.h"

#include <cctype>
#include "plv_base/ascii.h"

namespace cellwright_formula::input {
namespace {

struct Row {
  std::string_view canonical;
  std::string_view spanish;
};

constexpr Row kSpanish[] = {
    {"SUM", "SUMA"},          {"AVERAGE", "PROMEDIO"},  {"IF", "SI"},
    {"COUNT", "CONTAR"},      {"SUMIF", "SUMAR.SI"},    {"COUNTIF", "CONTAR.SI"},
    {"VLOOKUP", "BUSCARV"},   {"TODAY", "HOY"},         {"TRUE", "VERDADERO"},
    {"FALSE", "FALSO"},
};

}  // namespace

std::string function_name(FormulaLocale locale, std::string_view name) {
  if (locale == FormulaLocale::Spanish) {
    for (const auto& r : kSpanish) {
      if (plv_base::ascii::iequal(r.canonical, name)) return std::string(r.spanish);
    }
  }
  return std::string(name);
}

std::string canonical_name(FormulaLocale locale, std::string_view name) {
  if (locale == FormulaLocale::Spanish) {
    for (const auto& r : kSpanish) {
      if (plv_base::ascii::iequal(r.spanish, name)) return std::string(r.canonical);
    }
  }
  return std::string(name);
}

// An empty result means the word is no boolean, which the caller must keep apart from false. The
// two spellings here must agree with the table.
std::optional<bool> boolean_alias(std::string_view word) {
  if (plv_base::ascii::iequal(word, "VERDADERO")) return true;
  if (plv_base::ascii::iequal(word, "FALSO")) return false;
  return std::nullopt;
}

}  // namespace cellwright_formula::input
