// Converting formulas between the stored canonical language and the Spanish one.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "cellwright_formula/input.h"
#include "cellwright_formula/lexer.h"
#include "cellwright_formula/parser.h"
#include "cellwright_formula/printer.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/formula_bar.h"
#include "cellwright_ui/formula_locale.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_ui::formula_locale {

namespace {

using cellwright_formula::input::FormulaLocale;

// The views point at string literals, so copying a row or keeping a pointer to one is fine for the
// whole run.
struct SpanishRow {
  std::string_view canonical, signature, description;
};

// Rows are matched on the canonical name alone. A function without a row still works: signature()
// and description() then fall back to the formula bar's texts. Signatures here already use
// semicolons, as they are returned unchanged.
constexpr SpanishRow kSpanish[] = {
    {"SUM", "SUMA(número1; [número2]; ...)", "Suma los números."},
    {"AVERAGE", "PROMEDIO(número1; [número2]; ...)", "Devuelve el promedio de los números."},
    {"IF", "SI(prueba_lógica; valor_si_verdadero; [valor_si_falso])",
     "Devuelve un valor según una condición."},
    {"COUNT", "CONTAR(valor1; [valor2]; ...)", "Cuenta las celdas que contienen números."},
    {"SUMIF", "SUMAR.SI(rango; criterio; [rango_suma])",
     "Suma las celdas que cumplen un criterio."},
    {"COUNTIF", "CONTAR.SI(rango; criterio)", "Cuenta las celdas que cumplen un criterio."},
    {"VLOOKUP", "BUSCARV(valor_buscado; matriz; indicador_columnas; [ordenado])",
     "Busca un valor en la primera columna de una tabla."},
    {"TODAY", "HOY()", "Devuelve la fecha actual."},
    {"TRUE", "VERDADERO()", "Devuelve el valor lógico VERDADERO."},
    {"FALSE", "FALSO()", "Devuelve el valor lógico FALSO."},
};

// The most closing parentheses canonical() adds to an unfinished formula. The text is tried as
// typed first, so there are up to nine parses.
constexpr std::size_t kMaxParens = 8;

FormulaLocale locale_of(bool spanish) {
  return spanish ? FormulaLocale::Spanish : FormulaLocale::Canonical;
}

// Ignores ASCII case and returns null when the function has no row, so callers must test the
// result.
const SpanishRow* spanish_row(std::string_view canonical) {
  for (const auto& r : kSpanish)
    if (plv_base::ascii::iequal(r.canonical, canonical)) return &r;
  return nullptr;
}

// Tells whether the whole text is one finite decimal number, with at most one trailing percent
// sign. The caller has already turned commas into points.
bool is_number_text(std::string_view s) {
  if (!s.empty() && s.back() == '%') s.remove_suffix(1);
  if (s.empty()) return false;
  // strtod needs a terminated string, which a view does not promise.
  const std::string t(s);
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  // Stopping early means stray characters: "1.234.5" ends at the second point. An overflow such as
  // "1e999" gives infinity and is refused too.
  if (end != t.c_str() + t.size() || !std::isfinite(v)) return false;
  // strtod also reads hexadecimal, infinities and NaN; a decimal entry is digits, one point, an
  // exponent and a sign.
  return std::all_of(t.begin(), t.end(), [](char c) {
    return plv_base::ascii::is_digit(c) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
  });
}

}  // namespace

// A cheap first test that also matches inside a string literal; hide_udf_prefix() relies on the
// tokens to decide what to remove.
bool has_udf_prefix(std::string_view text) {
  return plv_base::ascii::lower(text).find("_xludf.") != std::string::npos;
}

// Copies the stretches between prefixes and skips the seven characters of each one:
// "=_xludf.FOO(1)" becomes "=FOO(1)". The flag must match the language the text is written in,
// because the lexer depends on it.
std::string hide_udf_prefix(std::string_view text, bool spanish) {
  if (text.empty() || text[0] != '=' || !has_udf_prefix(text)) return std::string(text);
  const std::string_view body = text.substr(1);
  auto lexed = cellwright_formula::lexer::tokenize_locale(body, spanish);
  if (!lexed) return std::string(text);
  std::string out = "=";
  std::size_t at = 0;
  for (const auto& t : *lexed) {
    // Looking only at function tokens leaves the same characters alone inside a quoted string.
    if (t.tok.kind != cellwright_formula::lexer::TokKind::Func) continue;
    const std::string_view tt = body.substr(t.start, t.end - t.start);
    if (tt.size() >= 7 && plv_base::ascii::istarts_with(tt, "_xludf.")) {
      out += body.substr(at, t.start - at);
      at = t.start + 7;
    }
  }
  // Adds what follows the last prefix, or the whole body when none was removed.
  out += body.substr(at);
  return out;
}

std::string display(std::string_view text, bool spanish, const Workbook& wb, std::size_t sheet) {
  if (!spanish) return hide_udf_prefix(text, false);
  if (text.empty() || text[0] != '=') return std::string(text);
  std::string shown(text);
  auto parsed = cellwright_formula::parser::parse_syntax(text.substr(1), false);
  // A formula that cannot be parsed or printed keeps its stored spelling instead of vanishing from
  // view.
  if (parsed) {
    auto printed =
        cellwright_formula::input::print_input(*parsed, FormulaLocale::Spanish, wb, sheet);
    if (printed) shown = "=" + *printed;
  }
  return hide_udf_prefix(shown, true);
}

// Turns typed text into what is stored, or into an Error when a Spanish formula does not parse.
// Text that is neither a formula nor a number comes back as typed.
Canonical canonical(std::string_view typed, bool spanish, const Workbook& wb, std::size_t sheet,
                    std::uint32_t row, std::uint32_t col) {
  if (sheet < wb.sheets.size()) {
    const auto* cell = wb.sheets[sheet]->cells.get(row, col);
    if (cell && cell->formula) {
      const std::string stored = cell->input_text();
      // The hidden prefix cannot be recovered from the typed text, so an entry equal to what the
      // cell displays returns the stored formula, prefix included.
      if (has_udf_prefix(stored) && display(stored, spanish, wb, sheet) == typed) return stored;
    }
  }
  if (!spanish) return std::string(typed);
  // A cell with the text format keeps the entry literally, even one starting with "=".
  if (sheet < wb.sheets.size() &&
      wb.styles.get(wb.sheets[sheet]->style_id(row, col)).num_fmt.text() == "@")
    return std::string(typed);
  // A leading sign starts a formula only before a parenthesis or an ASCII letter: "-A1" is a
  // formula, while "-5" goes on to the number test.
  const bool formula =
      !typed.empty() &&
      (typed[0] == '=' || ((typed[0] == '+' || typed[0] == '-') && typed.size() > 1 &&
                           (typed[1] == '(' || plv_base::ascii::is_alpha(typed[1]))));
  if (formula) {
    std::string attempt(typed);
    std::string last_error;
    // "=SUMA(1;2" fails on the first pass and parses on the second, once ")" has been added.
    for (std::size_t i = 0; i <= kMaxParens; ++i) {
      // Taken anew on each pass, since appending to the string may move its buffer. Only "=" is
      // dropped; a leading sign belongs to the expression.
      const std::string_view body =
          attempt[0] == '=' ? std::string_view(attempt).substr(1) : attempt;
      auto parsed = cellwright_formula::input::parse_input(body, FormulaLocale::Spanish, wb, sheet);
      if (parsed) return "=" + cellwright_formula::printer::print(*parsed);
      last_error = parsed.error().message;
      attempt += ")";
    }
    return Error{last_error};
  }
  const std::string trimmed(plv_base::utf8::trim_white_space(typed));
  std::string dotted = trimmed;
  std::replace(dotted.begin(), dotted.end(), ',', '.');
  // "3,5" is stored as "3.5" and "12,5%" as "12.5%". Otherwise the untouched entry is returned,
  // with its commas and outer spaces.
  if (is_number_text(dotted)) return dotted;
  return std::string(typed);
}

// Handles an unfinished "=NAME(" by translating just the name, since display() translates only
// what parses.
std::string display_template(std::string_view text, bool spanish, const Workbook& wb,
                             std::size_t sheet) {
  if (text.size() > 2 && text.front() == '=' && text.back() == '(') {
    const std::string_view name = text.substr(1, text.size() - 2);
    bool plain = true;
    for (std::size_t i = 0; i < name.size();) {
      std::size_t n = 0;
      const char32_t c = plv_base::utf8::decode_at(name, i, n);
      // Beyond ASCII, characters from U+00C0 up are accepted, which covers accented letters. An
      // operator, as in "=A1+SUM(", sends the text to display() instead.
      const bool ok = c == U'_' || c == U'.' || plv_base::ascii::is_digit(c) ||
                      (c < 0x80 ? plv_base::ascii::is_alpha(static_cast<char>(c)) : c > 0xBF);
      if (!ok) plain = false;
      // Moves at least one byte even if the decoder reports zero, so the loop always ends.
      i += std::max<std::size_t>(n, 1);
    }
    if (plain) return "=" + completion_name(name, spanish, wb, sheet) + "(";
  }
  return display(text, spanish, wb, sheet);
}

std::string completion_name(std::string_view name, bool spanish, const Workbook& wb,
                            std::size_t sheet) {
  const std::string localized = cellwright_formula::input::function_name(locale_of(spanish), name);
  // If the workbook has a defined name or table spelled like the translated function, the name is
  // kept as given to avoid the clash.
  if (localized != name && (wb.name(localized, sheet) || wb.table(localized)))
    return std::string(name);
  return localized;
}

// Accepts the name in the language shown and reduces it to the canonical one, the key for both
// lookups.
std::optional<std::string> signature(std::string_view name, bool spanish) {
  const std::string canon = cellwright_formula::input::canonical_name(locale_of(spanish), name);
  if (spanish) {
    if (const auto* r = spanish_row(canon)) return std::string(r->signature);
  }
  auto sig = formula_bar::function_signature(canon);
  // Spanish separates arguments with semicolons, so a fallback signature is adapted to match the
  // table's rows.
  if (sig && spanish) std::replace(sig->begin(), sig->end(), ',', ';');
  return sig;
}

std::optional<std::string> description(std::string_view name, bool spanish) {
  const std::string canon = cellwright_formula::input::canonical_name(locale_of(spanish), name);
  if (spanish) {
    if (const auto* r = spanish_row(canon)) return std::string(r->description);
  }
  // Reached in Spanish only for functions without a row; the text is passed on untranslated.
  return formula_bar::function_description(canon);
}

}  // namespace cellwright_ui::formula_locale
