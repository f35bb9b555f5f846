// Every formula of a workbook following one reference change.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cellwright_formula/parser.h"
#include "cellwright_formula/printer.h"
#include "cmd/edit/edit.h"
#include "cmd/sheet/map_range.h"
#include "plv_base/ascii.h"

namespace cellwright_engine::cmd::edit {

// A formula that names another workbook ("[1]Prices!B2", "'[1]My prices'!B2:B4",
// "[1]!Rate") does not parse; its own references must follow edits all the same. Each
// reference into the other workbook is set aside behind a name of its own, the rest parsed
// and rewritten, and the references put back unchanged: the other workbook's cells do not
// move and its sheets are not renamed.
std::optional<std::string> rewrite_around_books(
    std::string_view text,
    const std::function<cellwright_formula::ast::Expr(cellwright_formula::ast::Expr)>& fn) {
  const auto ref_char = [](char c) {
    return plv_base::ascii::is_alnum(c) || c == '$' || c == '_' || c == '.' || c == ':';
  };
  std::vector<std::string> books;
  std::string rest;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') {
      const std::size_t start = i++;
      while (i < text.size() && !(text[i] == '"' && (i + 1 >= text.size() || text[i + 1] != '"')))
        i += text[i] == '"' ? 2 : 1;
      i = std::min(i + 1, text.size());
      rest.append(text.substr(start, i - start));
      continue;
    }
    const bool quoted = c == '\'' && i + 1 < text.size() && text[i + 1] == '[';
    if (c != '[' && !quoted) {
      if (c == '\'') {
        // A quoted sheet name of this workbook, copied whole.
        const std::size_t start = i++;
        while (i < text.size() &&
               !(text[i] == '\'' && (i + 1 >= text.size() || text[i + 1] != '\'')))
          i += text[i] == '\'' ? 2 : 1;
        i = std::min(i + 1, text.size());
        rest.append(text.substr(start, i - start));
        continue;
      }
      rest += c;
      ++i;
      continue;
    }
    // "[n]" or "'[n]": a book index, then its sheet (or nothing), "!", and the reference.
    const std::size_t start = i;
    std::size_t j = i + (quoted ? 2 : 1);
    const std::size_t digits = j;
    while (j < text.size() && plv_base::ascii::is_digit(text[j])) ++j;
    if (j == digits || j >= text.size() || text[j] != ']') {
      rest += c;
      ++i;
      continue;
    }
    if (quoted) {
      ++j;
      while (j < text.size() && !(text[j] == '\'' && (j + 1 >= text.size() || text[j + 1] != '\'')))
        j += text[j] == '\'' ? 2 : 1;
      if (j < text.size()) ++j;
    } else {
      ++j;
      while (j < text.size() && ref_char(text[j]) && text[j] != ':') ++j;
    }
    if (j >= text.size() || text[j] != '!') return std::nullopt;
    ++j;
    while (j < text.size() && ref_char(text[j])) ++j;
    rest += "_cw_book_ref_" + std::to_string(books.size()) + "_";
    books.emplace_back(text.substr(start, j - start));
    i = j;
  }
  if (books.empty()) return std::nullopt;
  auto parsed = cellwright_formula::parser::parse_syntax(rest, false);
  auto* expr = std::get_if<cellwright_formula::ast::Expr>(&parsed);
  if (expr == nullptr) return std::nullopt;
  const std::string before = cellwright_formula::printer::print(*expr);
  std::string moved = cellwright_formula::printer::print(fn(std::move(*expr)));
  if (moved == before) return std::nullopt;
  for (std::size_t k = books.size(); k-- > 0;) {
    const std::string mark = "_cw_book_ref_" + std::to_string(k) + "_";
    const auto at = moved.find(mark);
    if (at == std::string::npos) return std::nullopt;
    moved.replace(at, mark.size(), books[k]);
  }
  return moved;
}

void rewrite_all_formulas(Workbook& workbook, std::string_view sheet_name,
                          const cellwright_formula::adjust::Change& change) {
  using Kind = cellwright_formula::adjust::Change::Kind;
  const bool shifts = change.kind != Kind::Move && change.kind != Kind::MoveToSheet;
  for (std::size_t si = 0; si < workbook.sheets.size(); ++si) {
    std::vector<std::pair<cellwright_core::addr::CellRef, cellwright_model::cell::FormulaRef>>
        found;
    workbook.sheets[si]->cells.for_each(
        [&](cellwright_core::addr::CellRef pos, const cellwright_model::cell::Cell& c) {
          if (c.formula) found.emplace_back(pos, c.formula);
        });
    if (found.empty()) continue;
    const bool changed_sheet = plv_base::ascii::iequal(workbook.sheets[si]->name, sheet_name);
    Sheet* target = workbook.sheet_mut(si);
    const std::string own = target->name;
    for (const auto& [pos, formula] : found) {
      auto expr = formula->expr_arc();
      if (!expr) {
        auto moved = [&](cellwright_formula::ast::Expr e) {
          return cellwright_formula::adjust::adjust(std::move(e), own, sheet_name, change);
        };
        if (auto text = rewrite_around_books(formula->text(), moved))
          if (auto* cell = target->cells.get_mut(pos.row, pos.col))
            cell->formula = cellwright_model::cell::FormulaRef::make(
                cellwright_model::cell::Formula::stored(*text, formula->array())
                    .with_file_form(formula->file_form()));
        continue;
      }
      auto mapped = cellwright_formula::adjust::adjust(*expr, own, sheet_name, change);
      std::string text = cellwright_formula::printer::print(mapped);
      std::optional<cellwright_core::addr::RangeRef> array = formula->array();
      if (array && changed_sheet && shifts) array = sheet::map_range(*array, change);
      if (text == formula->text() && array == formula->array()) continue;
      auto rebuilt =
          formula
              ->rewritten(std::make_shared<const cellwright_formula::ast::Expr>(std::move(mapped)))
              .with_array(array);
      if (auto* cell = target->cells.get_mut(pos.row, pos.col))
        cell->formula = cellwright_model::cell::FormulaRef::make(std::move(rebuilt));
    }
  }
  // Names have no sheet of their own: only references that name a sheet follow the change.
  const std::string no_sheet(1, '\0');
  for (auto& name : workbook.names) {
    std::string_view text = name.formula;
    const bool eq = !text.empty() && text.front() == '=';
    if (eq) text.remove_prefix(1);
    auto parsed = cellwright_formula::parser::parse_syntax(text, false);
    auto* expr = std::get_if<cellwright_formula::ast::Expr>(&parsed);
    if (expr == nullptr) continue;
    name.formula =
        (eq ? "=" : "") + cellwright_formula::printer::print(cellwright_formula::adjust::adjust(
                              std::move(*expr), no_sheet, sheet_name, change));
  }
}

}  // namespace cellwright_engine::cmd::edit
