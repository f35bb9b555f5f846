#include "cellwright_formula/input.h"

#include <cctype>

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

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x < 0x80) x = std::toupper(x);
    if (y < 0x80) y = std::toupper(y);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::string function_name(FormulaLocale locale, std::string_view name) {
  if (locale == FormulaLocale::Spanish) {
    for (const auto& r : kSpanish) {
      if (iequals(r.canonical, name)) return std::string(r.spanish);
    }
  }
  return std::string(name);
}

std::string canonical_name(FormulaLocale locale, std::string_view name) {
  if (locale == FormulaLocale::Spanish) {
    for (const auto& r : kSpanish) {
      if (iequals(r.spanish, name)) return std::string(r.canonical);
    }
  }
  return std::string(name);
}

std::optional<bool> boolean_alias(std::string_view word) {
  if (iequals(word, "VERDADERO")) return true;
  if (iequals(word, "FALSO")) return false;
  return std::nullopt;
}

}  // namespace cellwright_formula::input
