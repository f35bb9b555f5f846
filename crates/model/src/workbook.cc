/*
 * Looks up sheets, tables and defined names by index or by name, checks and proposes sheet names,
 * and respells the names inside formulas to match their definitions. The name lookups scan in list
 * order and ignore ASCII letter case, so the first match wins. Sheets sit behind shared handles:
 * reading goes through the const accessor, while an edit goes through sheet_mut, which first
 * copies a sheet that something else still holds. The two respelling methods build on these
 * lookups and do nothing unless a formula syntax is installed.
 */
#include "cellwright_model/workbook.h"

#include <algorithm>
#include <unordered_set>
#include "plv_base/ascii.h"
#include "plv_base/result.h"
#include "plv_base/utf8.h"

namespace cellwright_model::workbook {
namespace {

using cell::ExprHandle;
using cellwright_core::addr::CellRef;
using cell::FormulaSyntax;

}  // namespace

std::string_view calc_mode_name(CalcMode mode) {
  switch (mode) {
    case CalcMode::Automatic:
      return "Automatic";
    case CalcMode::AutomaticExceptTables:
      return "AutomaticExceptTables";
    case CalcMode::Manual:
      return "Manual";
  }
  // Reached when mode holds a number outside the enum, for example after a cast; it then reads as
  // Automatic.
  return "Automatic";
}

// Compares with calc_mode_name, so the two directions share one spelling. The match is exact:
// "manual" gives nullopt. A new mode has to join the list in the loop too.
std::optional<CalcMode> parse_calc_mode(std::string_view name) {
  for (CalcMode m : {CalcMode::Automatic, CalcMode::AutomaticExceptTables, CalcMode::Manual}) {
    if (calc_mode_name(m) == name) return m;
  }
  return std::nullopt;
}

// Every leading '=' goes first, then white space, so "= Lambda(x, x)" counts. "LAMBDA (x, x)" does
// not, because the bracket must follow the word at once.
bool is_lambda_name(const DefinedName& n) {
  std::string_view f = n.formula;
  while (!f.empty() && f.front() == '=') f.remove_prefix(1);
  return plv_base::ascii::istarts_with(plv_base::utf8::trim_white_space_start(f), "lambda(");
}

Workbook::Workbook() { sheets.push_back(std::make_shared<sheet::Sheet>("Sheet1")); }

const sheet::Sheet* Workbook::sheet(std::size_t index) const {
  return index < sheets.size() ? sheets[index].get() : nullptr;
}

// Copy on write: a sheet with another holder is cloned into this workbook's slot, and the other
// holder keeps the old contents. A pointer taken from sheet() before the call may then refer to
// the old copy.
sheet::Sheet* Workbook::sheet_mut(std::size_t index) {
  if (index >= sheets.size()) return nullptr;
  auto& handle = sheets[index];
  if (handle.use_count() != 1) handle = std::make_shared<sheet::Sheet>(*handle);
  return handle.get();
}

std::optional<std::size_t> Workbook::sheet_index(std::string_view name) const {
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    if (plv_base::ascii::iequal(sheets[i]->name, name)) return i;
  }
  return std::nullopt;
}

// Reports the first rule broken. except is the index of the sheet being renamed, so giving it its
// own name in other letter case is no clash.
plv_base::Status Workbook::check_sheet_name(std::string_view name,
                                            std::optional<std::size_t> except) const {
  if (name.empty()) return "A sheet name can't be blank.";
  // Counts characters, not bytes: 31 letters of two bytes each take 62 bytes and still pass.
  if (plv_base::utf8::char_count(name) > 31)
    return "A sheet name can't be longer than 31 characters.";
  if (name.find_first_of("*/:?[\\]") != std::string_view::npos) {
    return "A sheet name can't contain any of these characters: : \\ / ? * [ ]";
  }
  // front and back need a name with at least one character, which the blank check above ensures.
  if (name.front() == '\'' || name.back() == '\'') {
    return "A sheet name can't begin or end with an apostrophe.";
  }
  if (plv_base::ascii::iequal(name, "History")) return "\"History\" is a reserved name.";
  if (const auto found = sheet_index(name); found && (!except || *except != *found)) {
    return "That name is already taken. Try a different one.";
  }
  return {};
}

// Fills gaps and ignores case: with "sheet1" and "Sheet3" present the result is "Sheet2".
std::string Workbook::next_sheet_name() const {
  // At most sheets.size() + 1 candidates can be tried before one is free.
  for (std::size_t n = 1;; ++n) {
    std::string candidate = "Sheet" + std::to_string(n);
    if (!sheet_index(candidate)) return candidate;
  }
}

// Excel keeps table style names unique ignoring letter case, and a table naming one in other
// case still shows it.
const CustomTableStyle* Workbook::custom_table_style(std::string_view name) const {
  for (const CustomTableStyle& s : table_styles)
    if (plv_base::ascii::iequal(s.name, name)) return &s;
  return nullptr;
}

// Two passes, so a name scoped to the given sheet hides a workbook-wide one of the same spelling
// wherever they stand in the list.
const DefinedName* Workbook::name(std::string_view name, std::size_t sheet) const {
  for (const DefinedName& d : names) {
    if (d.scope && *d.scope == sheet && plv_base::ascii::iequal(d.name, name)) return &d;
  }
  for (const DefinedName& d : names) {
    if (!d.scope && plv_base::ascii::iequal(d.name, name)) return &d;
  }
  return nullptr;
}

// The pair is the sheet's index, then the table's index within that sheet.
std::optional<std::pair<std::size_t, std::size_t>> Workbook::table(std::string_view name) const {
  for (std::size_t s = 0; s < sheets.size(); ++s) {
    const auto& tables = sheets[s]->tables;
    for (std::size_t t = 0; t < tables.size(); ++t) {
      if (plv_base::ascii::iequal(tables[t].name, name)) return std::make_pair(s, t);
    }
  }
  return std::nullopt;
}

// The five kinds of object share one range of ids across the sheets: a chart 3 on one and a table
// 7 on another give 8.
std::uint32_t Workbook::next_object_id() const {
  std::uint32_t top = 0;
  bool any = false;
  auto see = [&](std::uint32_t id) {
    top = std::max(top, id);
    any = true;
  };
  for (const auto& s : sheets) {
    for (const auto& o : s->charts) see(o.id);
    for (const auto& o : s->images) see(o.id);
    for (const auto& o : s->shapes) see(o.id);
    for (const auto& o : s->tables) see(o.id);
    for (const auto& o : s->slicers) see(o.id);
  }
  // An id of 4294967295 leaves no larger one; wrapping to 0 would reuse "no object".
  if (!any) return 1;
  return top == UINT32_MAX ? top : top + 1;
}

// Null means that no name holds a lambda, which callers test to skip the work. The callback owns
// copies of the names, so it doesn't depend on the list staying unchanged.
cell::CallRenamer Workbook::lambda_renamer() const {
  std::vector<std::string> lambdas;
  for (const DefinedName& d : names) {
    if (is_lambda_name(d)) lambdas.push_back(d.name);
  }
  if (lambdas.empty()) return nullptr;
  return [lambdas = std::move(lambdas)](std::string_view fn) -> std::optional<std::string> {
    for (const std::string& l : lambdas) {
      if (plv_base::ascii::iequal(l, fn)) return l;
    }
    return std::nullopt;
  };
}

ExprHandle Workbook::name_call_case(const ExprHandle& expr) const {
  const FormulaSyntax* syntax = cell::formula_syntax();
  if (!expr || !syntax) return expr;
  cell::NameSpelling spelling;
  spelling.calls = lambda_renamer();
  bool any_table = false;
  for (const auto& s : sheets) any_table = any_table || !s->tables.empty();
  const auto table_spelling = [this](std::string_view name) -> std::optional<std::string> {
    const auto at = table(name);
    if (!at) return std::nullopt;
    return sheets[at->first]->tables[at->second].name;
  };
  if (any_table) spelling.tables = table_spelling;
  if (!names.empty() || any_table) {
    spelling.names = [this, table_spelling](std::string_view text) -> std::optional<std::string> {
      // "sheet1!sales": the sheet takes its own spelling too.
      const auto bang = text.rfind('!');
      // For "sheet1!sales" bang is 6, the prefix "sheet1!" and local "sales". A sheet that isn't
      // found leaves the prefix as typed.
      std::string prefix(bang == std::string_view::npos ? std::string_view()
                                                        : text.substr(0, bang + 1));
      const std::string_view local = text.substr(prefix.size());
      if (!prefix.empty()) {
        if (auto at = sheet_index(std::string_view(prefix).substr(0, bang)))
          prefix = sheets[*at]->name + "!";
      }
      const DefinedName* found = nullptr;
      // Here a workbook-wide name beats the scoped ones; without it the first scoped match stays.
      for (const DefinedName& d : names) {
        if (!plv_base::ascii::iequal(d.name, local)) continue;
        if (found == nullptr || !d.scope) found = &d;
        if (!d.scope) break;
      }
      if (found != nullptr) return prefix + found->name;
      if (!prefix.empty()) return std::nullopt;
      return table_spelling(local);
    };
  }
  if (!spelling.calls && !spelling.names && !spelling.tables) return expr;
  ExprHandle out = syntax->respell(*expr, spelling);
  return out ? out : expr;
}

void Workbook::apply_name_call_case() {
  const FormulaSyntax* syntax = cell::formula_syntax();
  const cell::CallRenamer rename = lambda_renamer();
  if (!syntax || !rename) return;

  for (std::size_t i = 0; i < sheets.size(); ++i) {
    // Changes are gathered first and stored after the walk, since sheet_mut may swap the sheet for
    // a copy. A sheet without changes is never copied.
    std::vector<std::pair<CellRef, cell::Formula>> changed;
    sheets[i]->cells.for_each([&](CellRef pos, const cell::Cell& c) {
      if (!c.formula) return;
      const ExprHandle tree = c.formula->expr_arc();
      if (!tree) return;  // does not parse: left as it is
      ExprHandle renamed = syntax->rename_calls(*tree, rename);
      if (!renamed || cell::expr_equal(renamed, tree)) return;
      changed.emplace_back(pos, c.formula->rewritten(std::move(renamed)));
    });
    if (changed.empty()) continue;
    sheet::Sheet* s = sheet_mut(i);
    for (auto& [pos, f] : changed) {
      if (cell::Cell* c = s->cells.get_mut(pos.row, pos.col)) c->formula = cell::FormulaRef::make(std::move(f));
    }
  }

  // Text that doesn't parse stays, and text without a renamed call isn't reprinted, so it keeps
  // its layout.
  for (DefinedName& d : names) {
    cell::ParseResult parsed = syntax->parse(d.formula);
    const auto* tree = std::get_if<ExprHandle>(&parsed);
    if (!tree || !*tree) continue;
    const ExprHandle renamed = syntax->rename_calls(**tree, rename);
    if (renamed && !cell::expr_equal(renamed, *tree)) d.formula = syntax->print(*renamed);
  }
}

}  // namespace cellwright_model::workbook
