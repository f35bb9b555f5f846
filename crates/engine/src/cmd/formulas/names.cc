// Defined names: the name rules, Define Name (and editing a name, renamed in every formula),
// Delete Name, the Name Manager list and Create from Selection.
#include <unicode/uchar.h>

#include "cellwright_calc/recalc.h"
#include "cellwright_formula/adjust.h"
#include "cellwright_formula/parser.h"
#include "cellwright_formula/printer.h"
#include "cellwright_formula/table_refs.h"
#include "cmd/formulas/formulas.h"
#include "cmd/inspect/inspect.h"
#include "cmd/params.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::cmd::formulas {

namespace {

using cellwright_core::addr::col_to_letters;
using cellwright_model::workbook::DefinedName;
namespace ast = cellwright_formula::ast;

// Takes letters of any script, not just ASCII, so that names can be written in the user's
// language.
bool is_letter(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}
bool is_digit(char32_t c) { return u_isdigit(static_cast<UChar32>(c)) != 0; }

// Empty text is not a number here, which is why column letters alone, such as "AB", don't pass for
// a cell.
bool ascii_digits(std::string_view s) {
  return !s.empty() &&
         std::all_of(s.begin(), s.end(), [](char c) { return plv_base::ascii::is_digit(c); });
}

// Tells whether the text reads as one A1 cell, with or without dollar signs. "$AB$12" loses its
// first sign, gives the letters AB, loses the second sign and leaves row 12.
bool is_a1_cell(std::string_view s) {
  if (s.starts_with('$')) s.remove_prefix(1);
  // Up to four letters are counted, one more than a column may have, so that a longer word is
  // recognised: "RATE1" counts four and is no cell.
  std::size_t i = 0;
  while (i < s.size() && i < 4 && plv_base::ascii::is_alpha(s[i])) ++i;
  if (i == 0 || i > 3) return false;
  if (!cellwright_core::addr::letters_to_col(s.substr(0, i))) return false;
  s.remove_prefix(i);
  if (s.starts_with('$')) s.remove_prefix(1);
  // The limit of seven digits also keeps stoul in range; a long run of digits would make it throw.
  if (!ascii_digits(s) || s.size() > 7) return false;
  const auto row = std::stoul(std::string(s));
  return row >= 1 && row <= cellwright_core::addr::kRowCount;
}

// Each part is optional, so "R", "c", "RC" and "r2c3" all match, and so do bare digits. "Rate"
// does not: the scan stops at the "a", before the end.
bool is_r1c1_shape(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == 'R' || s[i] == 'r')) ++i;
  while (i < s.size() && plv_base::ascii::is_digit(s[i])) ++i;
  if (i < s.size() && (s[i] == 'C' || s[i] == 'c')) ++i;
  while (i < s.size() && plv_base::ascii::is_digit(s[i])) ++i;
  return i == s.size();
}

// A single cell is written "$B$2", or "$B$2:$B$2" when both corners are asked for.
std::string absolute(const RangeRef& r, bool both_corners) {
  auto cell = [](CellRef c) {
    return "$" + col_to_letters(c.col) + "$" + std::to_string(c.row + 1);
  };
  if (!both_corners && r.start == r.end) return cell(r.start);
  return cell(r.start) + ":" + cell(r.end);
}

// Absent or "Workbook": the workbook; else a sheet index, or nothing for an unknown sheet.
std::optional<std::optional<std::size_t>> read_scope(const Workbook& wb,
                                                     std::optional<std::string_view> s) {
  // The outer optional tells whether the scope could be read, the inner one whether it is a sheet.
  // A plain nullopt here would mean an unknown sheet instead of the workbook.
  if (!s || *s == "Workbook") return std::optional<std::size_t>();
  auto i = wb.sheet_index(*s);
  if (!i) return std::nullopt;
  return std::optional<std::size_t>(*i);
}

bool parses(std::string_view text) {
  return std::holds_alternative<ast::Expr>(cellwright_formula::parser::parse_syntax(text, false));
}

// The expression with every name node equal to `from` renamed; nothing when none was.
std::optional<ast::Expr> renamed(const ast::Expr& expr, std::string_view from,
                                 std::string_view to) {
  bool hit = false;
  ast::Expr out = ast::Expr::map(expr, [&](ast::Expr e) {
    // Names are matched without regard to ASCII case, as everywhere in this code, so "sales" in a
    // formula follows a rename of "Sales".
    if (e.kind == ast::Kind::Name && plv_base::ascii::iequal(e.text_view(), from)) {
      hit = true;
      return ast::Expr::make_name(std::string(to));
    }
    return e;
  });
  if (!hit) return std::nullopt;
  return out;
}

}  // namespace

// Checks the characters one by one, then refuses what could be read as a cell. "Q1" fails as a
// cell address, while "Q1_total" passes.
bool valid_name(std::string_view text) {
  if (text.empty()) return false;
  std::size_t pos = 0, count = 0;
  bool first = true;
  while (pos < text.size()) {
    const char32_t c = plv_base::utf8::decode(text, pos);
    // The limit counts characters, not bytes, so accented or non-Latin names aren't cut short.
    if (++count > 255) return false;
    const bool mark = c == U'_' || c == U'\\';
    // Digits, periods and question marks are allowed later in a name but can't open it.
    if (first && !(is_letter(c) || mark)) return false;
    if (!(is_letter(c) || is_digit(c) || mark || c == U'.' || c == U'?')) return false;
    first = false;
  }
  return !is_a1_cell(text) && !is_r1c1_shape(text);
}

void rename_name_in_formulas(Workbook& wb, std::string_view old_name,
                             std::optional<std::size_t> old_scope, std::string_view new_name) {
  // A sheet's own name hides the workbook's name of the same spelling on that sheet.
  auto sheet_has_own = [&](std::size_t si) {
    for (const auto& n : wb.names)
      if (n.scope == si && plv_base::ascii::iequal(n.name, old_name)) return true;
    return false;
  };
  auto rewrites_sheet = [&](std::size_t si) {
    // A sheet's name is rewritten on its own sheet, a workbook name on the sheets that don't hide
    // it. If Sales exists both for the workbook and for Data, renaming the workbook's leaves the
    // formulas on Data alone.
    return old_scope ? *old_scope == si : !sheet_has_own(si);
  };
  for (std::size_t si = 0; si < wb.sheets.size(); ++si) {
    if (!rewrites_sheet(si)) continue;
    // Changes are collected during the walk and written after it, so the cells aren't altered
    // while they are iterated. It also means sheet_mut is called only for sheets that have
    // something to change.
    std::vector<std::pair<CellRef, cellwright_model::cell::Cell>> changes;
    const Sheet& sheet = *wb.sheet(si);
    for (auto pc :
         sheet.cells.iter_range(RangeRef(CellRef(0, 0), CellRef(cellwright_core::addr::kMaxRow,
                                                                cellwright_core::addr::kMaxCol)))) {
      if (!pc.cell.formula) continue;
      auto e = pc.cell.formula->expr_arc();
      // A formula with no parsed expression can't be searched for names and is left as it stands.
      if (!e) continue;
      auto x = renamed(*e, old_name, new_name);
      if (!x) continue;
      // The copy keeps all else the cell holds; only its formula is replaced.
      cellwright_model::cell::Cell nc = pc.cell;
      nc.formula = cellwright_model::cell::FormulaRef::make(
          pc.cell.formula->rewritten(std::make_shared<const ast::Expr>(std::move(*x))));
      changes.emplace_back(pc.pos, std::move(nc));
    }
    if (changes.empty()) continue;
    Sheet* out = wb.sheet_mut(si);
    for (auto& [pos, cell] : changes) out->cells.set(pos.row, pos.col, std::move(cell));
  }
  // A chart's series over the name follow it as formulas do, or the chart would draw nothing
  // where it drew the name's cells: "[0]!Sales" for the workbook's, "Data!Sales" for a sheet's
  // (the sheet's own, else the workbook's), and the bare name where the chart stands.
  const auto series_renamed = [&](std::string& text, std::size_t at) {
    namespace refs = cellwright_formula::table_refs;
    // This form names the workbook's name outright, so a sheet's own name of the same spelling
    // plays no part. It changes only when the renamed name belongs to the workbook.
    if (const auto bare = refs::workbook_name_text(text)) {
      if (!old_scope && plv_base::ascii::iequal(*bare, old_name))
        text = std::string(refs::kWorkbookNamePrefix) + std::string(new_name);
      return;
    }
    const auto parsed = cellwright_formula::parser::parse_syntax(text, false);
    const auto* e = std::get_if<ast::Expr>(&parsed);
    // Only a text that is a single name is rewritten; a plain range or any other expression is
    // left alone.
    if (!e || e->kind != ast::Kind::Name) return;
    const std::string_view whole = e->text_view();
    const std::size_t bang = whole.rfind('!');
    const std::string_view name = bang == whole.npos ? whole : whole.substr(bang + 1);
    if (!plv_base::ascii::iequal(name, old_name)) return;
    // A bare name is looked up from the sheet the chart stands on, a qualified one from the sheet
    // before the last "!". If that sheet doesn't exist the text is kept.
    std::size_t scope = at;
    if (bang != whole.npos) {
      const auto found = wb.sheet_index(whole.substr(0, bang));
      if (!found) return;
      scope = *found;
    }
    if (!rewrites_sheet(scope)) return;
    // The parser keeps the sheet unquoted: "'My Data'!Sales" reads as My Data!Sales.
    text = bang == whole.npos ? std::string(new_name)
                              : cellwright_formula::printer::quote_sheet(whole.substr(0, bang)) +
                                    "!" + std::string(new_name);
  };
  for (std::size_t si = 0; si < wb.sheets.size(); ++si) {
    if (wb.sheet(si)->charts.empty()) continue;
    for (auto& c : wb.sheet_mut(si)->charts)
      for (auto& ser : c.series) {
        series_renamed(ser.values, si);
        if (ser.categories) series_renamed(*ser.categories, si);
        if (ser.name) series_renamed(*ser.name, si);
        if (ser.bubble_sizes) series_renamed(*ser.bubble_sizes, si);
      }
  }
  for (auto& n : wb.names) {
    if (n.scope && !rewrites_sheet(*n.scope)) continue;
    std::string_view f = n.formula;
    // A name's formula may be stored with or without "=". The parser is given it without, and a
    // rewritten one is stored without.
    if (f.starts_with('=')) f.remove_prefix(1);
    auto r = cellwright_formula::parser::parse_syntax(f, false);
    if (!std::holds_alternative<ast::Expr>(r)) continue;
    if (auto x = renamed(std::get<ast::Expr>(r), old_name, new_name))
      n.formula = cellwright_formula::printer::print(*x);
  }
}

// Defines a name, replaces one, or edits the one given by "oldName". All checks come before the
// transaction, so a refused request changes nothing. Without a name it only asks for the dialog.
Result define_name(Session& session, const Json& params) {
  const auto name_p = str_param(params, "name");
  if (!name_p) {
    session.ui_requests.push_back(
        UiRequest{UiRequest::Kind::Dialog, "defineName", std::string("{}")});
    return Json();
  }
  const std::string name(*name_p);
  if (!valid_name(name)) return EngineError::failed("The name that you entered is not valid.");
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Workbook& wb = *doc->workbook;
  const auto scope = read_scope(wb, str_param(params, "scope"));
  if (!scope) return bad("formulas.defineName", std::string_view("no such sheet"));

  std::string formula;
  if (auto refers = str_param(params, "refersTo")) {
    std::string_view rest = *refers;
    while (rest.starts_with('=')) rest.remove_prefix(1);
    formula = std::string(rest);
    auto r = cellwright_formula::parser::parse_syntax(rest, false);
    if (auto* e = std::get_if<ast::Expr>(&r);
        e != nullptr && cellwright_formula::adjust::has_relative_refs(*e)) {
      const CellRef a = doc->selection.active;
      formula =
          cellwright_formula::printer::print(cellwright_formula::adjust::shift_relative_wrapping(
              std::move(*e), -std::int64_t{a.row}, -std::int64_t{a.col}));
    }
  } else {
    const Sheet* sheet = wb.sheet(wb.active_sheet);
    if (sheet == nullptr) return EngineError::no_workbook();
    // Without "refersTo" the name stands for the current selection, written with its sheet so that
    // it means the same cells from any other sheet.
    formula = cellwright_formula::printer::quote_sheet(sheet->name) + "!" +
              absolute(doc->selection.current(), false);
  }
  // Text that failed to parse above was carried along unchanged and is refused here.
  if (!parses(formula)) return EngineError::failed("There's a problem with this formula.");
  const std::string comment(str_param(params, "comment").value_or(""));

  std::optional<std::pair<std::string, std::optional<std::size_t>>> old;
  if (auto old_name = str_param(params, "oldName")) {
    const auto old_scope = read_scope(wb, str_param(params, "oldScope"));
    if (!old_scope) return bad("formulas.defineName", std::string_view("no such sheet"));
    bool found = false;
    for (const auto& n : wb.names)
      found = found || (n.scope == *old_scope && plv_base::ascii::iequal(n.name, *old_name));
    if (!found) return bad("formulas.defineName", std::string_view("no such name to edit"));
    // When neither the spelling nor the scope changes, the entry found would be the edited one
    // itself, so the clash test is skipped. A change of case alone counts as no change.
    if (!plv_base::ascii::iequal(name, *old_name) || *scope != *old_scope) {
      for (const auto& n : wb.names) {
        if (n.scope == *scope && plv_base::ascii::iequal(n.name, name))
          return EngineError::failed("The name entered already exists. Enter a unique name.");
      }
    }
    old.emplace(std::string(*old_name), *old_scope);
  }
  Result r = cmd::transact(session, [&](Ctx& ctx) -> Result {
    // Any formula may use the name, so all are recalculated rather than those of certain cells.
    ctx.full_recalc = true;
    auto& names = ctx.workbook.names;
    if (old) {
      std::erase_if(names, [&](const DefinedName& n) {
        return n.scope == old->second && plv_base::ascii::iequal(n.name, old->first);
      });
      // A rename that changes only the case respells the formulas too: they show a name as
      // it is defined.
      if (name != old->first) rename_name_in_formulas(ctx.workbook, old->first, old->second, name);
    }
    // Keeps one entry for each name and scope. This is also how defining an existing name without
    // "oldName" replaces it.
    std::erase_if(names, [&](const DefinedName& n) {
      return n.scope == *scope && plv_base::ascii::iequal(n.name, name);
    });
    names.push_back(DefinedName{name, *scope, formula, comment, false});
    return Json();
  });
  if (auto* e = std::get_if<EngineError>(&r)) return *e;
  Json out = Json::object();
  out["name"] = name;
  out["refersTo"] = "=" + formula;
  return out;
}

// Without a scope the name is removed wherever it is defined, for the workbook and for each sheet.
// Formulas that use it keep their text and are recalculated without it.
Result delete_name(Session& session, const Json& params) {
  const auto name = str_param(params, "name");
  if (!name) return bad("formulas.deleteName", std::string_view("missing `name`"));
  bool every_scope = true;
  std::optional<std::size_t> scope;
  if (auto s = str_param(params, "scope")) {
    // The workbook is needed here only to turn the sheet's name into an index.
    const DocState* doc = session.active_doc();
    if (doc == nullptr) return EngineError::no_workbook();
    auto read = read_scope(*doc->workbook, s);
    if (!read) return bad("formulas.deleteName", std::string_view("no such sheet"));
    every_scope = false;
    scope = *read;
  }
  const std::string n(*name);
  return cmd::transact(session, [&](Ctx& ctx) -> Result {
    ctx.full_recalc = true;
    const auto removed = std::erase_if(ctx.workbook.names, [&](const DefinedName& d) {
      return plv_base::ascii::iequal(d.name, n) && (every_scope || d.scope == scope);
    });
    if (removed == 0) return bad("formulas.deleteName", std::string_view("no such name"));
    return Json();
  });
}

Result name_manager(Session& session, const Json&) {
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Workbook& wb = *doc->workbook;
  Json out = Json::array();
  for (const auto& n : wb.names) {
    if (n.hidden) continue;
    std::string_view f = n.formula;
    if (f.starts_with('=')) f.remove_prefix(1);
    // A workbook name has no sheet of its own, so its value is worked out on the active sheet; a
    // sheet's name uses its own. Both are evaluated at A1, the cell relative references are stored
    // against.
    const std::size_t si = n.scope.value_or(wb.active_sheet);
    Json one = Json::object();
    one["name"] = n.name;
    one["refersTo"] = "=" + std::string(f);
    const Sheet* scope_sheet = n.scope ? wb.sheet(*n.scope) : nullptr;
    one["scope"] = scope_sheet != nullptr ? scope_sheet->name : std::string("Workbook");
    one["value"] = inspect::value_json(
        cellwright_calc::recalc::evaluate(wb, si, 0, 0, f, doc->calc.fixed_now));
    one["comment"] = n.comment;
    out.push_back(std::move(one));
  }
  return out;
}

// Turns the labels on the chosen edges of a range into workbook names for the cells beside them.
// It first collects name and range pairs, then sorts out those that already exist, and writes the
// rest in one transaction.
Result create_from_selection(Session& session, const Json& params) {
  auto range_r = target_range(session, params);
  if (auto* e = std::get_if<EngineError>(&range_r)) return *e;
  const RangeRef range = std::get<RangeRef>(range_r);
  const bool top = bool_param(params, "top").value_or(true);
  const bool left = bool_param(params, "left").value_or(false);
  const bool bottom = bool_param(params, "bottom").value_or(false);
  const bool right = bool_param(params, "right").value_or(false);
  const bool replace = bool_param(params, "replace").value_or(false);
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Workbook& wb = *doc->workbook;
  const Sheet* sheet = wb.sheet(wb.active_sheet);
  if (sheet == nullptr) return EngineError::no_workbook();

  // These bound the body left after the label edges are taken off: A1:C4 with top labels leaves
  // rows 2 to 4. They are signed, so an end at row 0 less one gives -1 instead of wrapping to a
  // huge number. If nothing is left, no names are made.
  const std::int64_t r0 = std::int64_t{range.start.row} + (top ? 1 : 0);
  const std::int64_t r1 = std::int64_t{range.end.row} - (bottom ? 1 : 0);
  const std::int64_t c0 = std::int64_t{range.start.col} + (left ? 1 : 0);
  const std::int64_t c1 = std::int64_t{range.end.col} - (right ? 1 : 0);
  std::vector<std::pair<std::string, RangeRef>> made;
  auto label = [&](std::uint32_t row, std::uint32_t col, RangeRef part) {
    std::string text(plv_base::utf8::trim_white_space(sheet->value(row, col).display()));
    std::string name;
    std::size_t pos = 0;
    while (pos < text.size()) {
      const std::size_t at = pos;
      const char32_t c = plv_base::utf8::decode(text, pos);
      // Any other character becomes an underscore, a whole character at a time however many bytes
      // it takes. "Net sales (2024)" becomes "Net_sales__2024_".
      if (is_letter(c) || is_digit(c) || c == U'.') {
        name.append(text, at, pos - at);
      } else {
        name.push_back('_');
      }
    }
    // One underscore in front rescues labels that start with a digit or look like a cell: "2024"
    // becomes "_2024" and "Q1" becomes "_Q1". What is still invalid, such as a name that is too
    // long, is skipped.
    if (!name.empty() && !valid_name(name)) name.insert(0, "_");
    if (name.empty() || !valid_name(name)) return;
    made.emplace_back(std::move(name), part);
  };
  // Whole rows or columns of labels ask for millions of cells; the labels are stored cells or
  // blanks, and a blank makes no name, so the walk is bounded by the area.
  constexpr std::uint64_t kMaxLabels = 2000000;
  // Each chosen edge adds its length: a body of 100 columns and 20 rows with top and left labels
  // asks for 120. The sum is done in 64 bits and tested before any cell is read.
  if (r0 <= r1 && c0 <= c1 &&
      static_cast<std::uint64_t>(c1 - c0 + 1) * (top + bottom) +
              static_cast<std::uint64_t>(r1 - r0 + 1) * (left + right) <=
          kMaxLabels) {
    const auto R0 = static_cast<std::uint32_t>(r0), R1 = static_cast<std::uint32_t>(r1);
    const auto C0 = static_cast<std::uint32_t>(c0), C1 = static_cast<std::uint32_t>(c1);
    // The loops cover only the body's rows and columns, so a corner cell shared by two label edges
    // names nothing.
    if (top)
      for (std::uint32_t c = C0; c <= C1; ++c)
        label(range.start.row, c, RangeRef(CellRef(R0, c), CellRef(R1, c)));
    if (bottom)
      for (std::uint32_t c = C0; c <= C1; ++c)
        label(range.end.row, c, RangeRef(CellRef(R0, c), CellRef(R1, c)));
    if (left)
      for (std::uint32_t r = R0; r <= R1; ++r)
        label(r, range.start.col, RangeRef(CellRef(r, C0), CellRef(r, C1)));
    if (right)
      for (std::uint32_t r = R0; r <= R1; ++r)
        label(r, range.end.col, RangeRef(CellRef(r, C0), CellRef(r, C1)));
  } else if (r0 <= r1 && c0 <= c1) {
    return bad("formulas.createFromSelection", std::string_view("range too large"));
  }

  Json skipped = Json::array();
  std::vector<DefinedName> write;
  const std::string prefix = cellwright_formula::printer::quote_sheet(sheet->name) + "!";
  for (auto& [name, part] : made) {
    bool exists = false;
    for (const auto& n : wb.names)
      exists = exists || (!n.scope && plv_base::ascii::iequal(n.name, name));
    if (exists && !replace) {
      skipped.push_back(name);
      continue;
    }
    // Both corners are written even for one cell, as in "Data!$B$2:$B$2".
    write.push_back(DefinedName{name, std::nullopt, prefix + absolute(part, true), "", false});
  }
  Result r = cmd::transact(session, [&](Ctx& ctx) -> Result {
    ctx.full_recalc = true;
    for (auto& d : write) {
      // Clears the name being replaced, and also an earlier one from this same list: if two labels
      // give the same name, the later one stands.
      std::erase_if(ctx.workbook.names, [&](const DefinedName& n) {
        return !n.scope && plv_base::ascii::iequal(n.name, d.name);
      });
      ctx.workbook.names.push_back(d);
    }
    return Json();
  });
  if (auto* e = std::get_if<EngineError>(&r)) return *e;
  Json out = Json::object();
  out["created"] = write.size();
  out["skipped"] = std::move(skipped);
  return out;
}

}  // namespace cellwright_engine::cmd::formulas
