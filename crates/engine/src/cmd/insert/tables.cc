// Sheet tables: inserting one over a block, its style options, style, name, total row and
// turning it back into a plain range. Every refusal is found before the transaction, which
// then only writes, so a refused command leaves the workbook and the history alone.

#include <unicode/uchar.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cellwright_core/compare.h"
#include "cellwright_engine/display.h"
#include "cellwright_engine/tables.h"
#include "cellwright_formula/ast.h"
#include "cellwright_formula/printer.h"
#include "cellwright_formula/table_refs.h"
#include "cellwright_xlsx/sheet_write.h"
#include "cmd/formula_cells.h"
#include "cmd/frame.h"
#include "cmd/insert/chart.h"
#include "cmd/insert/insert.h"
#include "cmd/sheet/sheet.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::cmd::insert {

using cellwright_core::addr::CellRef;
using cellwright_core::value::Value;
using cellwright_model::features::Table;
using cellwright_model::features::TableColumn;
using cellwright_model::features::TotalsFn;
using cellwright_model::sheet::Sheet;

namespace {

// Rows count from 0, so this is the row shown as 1048576. Anything that grows a table downwards
// compares with it first.
constexpr std::uint32_t kSheetLastRow = 1048575;
// Limits rows times columns of a new table. Whole columns of 1048576 rows pass up to 47 of them
// (49283072 cells); 48 make 50331648 and are refused.
constexpr std::uint64_t kMaxTableCells = 50000000;

constexpr std::string_view kNameInvalid = "The name that you entered is not valid.";
constexpr std::string_view kNameTaken = "The name entered already exists. Enter a unique name.";

// Both ends of a range belong to it, so A1:B2 and B2:C3 overlap in B2 while A1:B2 and C1:D2 only
// touch. Expects each range to have its start above and left of its end.
bool overlaps(const RangeRef& a, const RangeRef& b) {
  return a.start.row <= b.end.row && b.start.row <= a.end.row && a.start.col <= b.end.col &&
         b.start.col <= a.end.col;
}

bool table_name_taken(const Workbook& wb, std::string_view name) {
  return wb.table(name).has_value();
}

// Compares with every defined name, whatever sheet it may belong to, and folds ASCII letters only:
// "sales" meets "Sales", but "É" and "é" stay different.
bool defined_name_taken(const Workbook& wb, std::string_view name) {
  return std::any_of(wb.names.begin(), wb.names.end(),
                     [&](const auto& n) { return plv_base::ascii::iequal(n.name, name); });
}

// "Table1", "Table2", ...: the first number no table of the workbook has, and no defined name
// either, so that a workbook with a defined name Table2 gets Table3 instead of a refusal.
std::string default_table_name(const Workbook& wb) {
  for (std::uint64_t n = 1;; ++n) {
    std::string name = "Table" + std::to_string(n);
    if (!table_name_taken(wb, name) && !defined_name_taken(wb, name)) return name;
  }
}

// Takes the first row as a header when each of its cells holds text and there is a row below it.
// "Item", "Qty" over numbers is a header; "Item", 2024 is not, and insert_table then puts in a
// header row of its own. A single row is taken as data.
bool header_guess(const Sheet* sheet, const RangeRef& r) {
  if (sheet == nullptr || r.end.row == r.start.row) return false;
  for (std::uint32_t c = r.start.col; c <= r.end.col; ++c) {
    if (!sheet->value(r.start.row, c).is_text()) return false;
    // Leaving before the increment keeps the loop finite even if the end column were the largest
    // 32-bit value, where ++c would wrap to 0 and `c <= end` would never fail. The other range
    // loops of this file do the same.
    if (c == r.end.col) break;
  }
  return true;
}

// Looks at every cell of the sheet, not just those in `r`, because the cell that carries an array
// formula can lie outside the range while its block reaches in. An array formula over a single
// cell does not count.
bool meets_array_formula(const Sheet& sheet, const RangeRef& r) {
  bool hit = false;
  sheet.cells.for_each([&](CellRef, const cellwright_model::cell::Cell& c) {
    if (hit || !c.formula) return;
    const auto& block = c.formula->array();
    if (block && block->start != block->end && overlaps(*block, r)) hit = true;
  });
  return hit;
}

// Names made unique within one table, ASCII case folded, as new tables and resized ones name
// their columns: the second Sales becomes Sales2, the third Sales3.
class UniqueNames {
 public:
  // The name keeps its own case and only the comparison is folded. Given Sales, Sales2, Sales, the
  // third finds Sales2 taken as well and becomes Sales3, so a made-up name never repeats one
  // already handed out.
  std::string take(std::string base) {
    const std::string key = plv_base::ascii::lower(base);
    // The next number is kept for each base name, so a long run of equal headers does not try
    // again from 2 each time.
    auto& counter = counters_.try_emplace(key, 2).first->second;
    std::string name = base;
    while (taken_.count(plv_base::ascii::lower(name)) != 0) name = base + std::to_string(counter++);
    taken_.insert(plv_base::ascii::lower(name));
    return name;
  }

 private:
  // Holds lower-cased names as handed out, suffix included; counters_ is keyed by the lower-cased
  // name before any suffix.
  std::set<std::string> taken_;
  std::map<std::string, std::uint64_t> counters_;
};

// Turns a position from find_table into a writable table inside a transaction, and hands out its
// sheet for cell writes. Nothing is checked, so the position must still hold. The reference points
// into the sheet's table vector and dies when a table is added or removed.
Table& table_at(Ctx& ctx, const TablePos& pos, Sheet*& sheet_out) {
  sheet_out = ctx.workbook.sheet_mut(pos.first);
  return sheet_out->tables[pos.second];
}

// Function numbers of SUBTOTAL. Those above 100 also leave out rows hidden by hand. No number
// means the column has no function, and write_totals then falls back to its label.
std::optional<std::uint32_t> subtotal_number(TotalsFn fn) {
  switch (fn) {
    case TotalsFn::Average:
      return 101;
    case TotalsFn::Count:
      // Count is 103, which counts every cell that is not empty, as COUNTA does; CountNums is 102,
      // which counts numbers only, as COUNT does.
      return 103;
    case TotalsFn::CountNums:
      return 102;
    case TotalsFn::Max:
      return 104;
    case TotalsFn::Min:
      return 105;
    case TotalsFn::Sum:
      return 109;
    case TotalsFn::StdDev:
      return 107;
    case TotalsFn::Var:
      return 110;
    default:
      return std::nullopt;
  }
}

}  // namespace

// The encoding is checked before decoding, and the limit of 255 counts characters, not bytes.
// Sales_2024 passes; 2024Sales fails on its first character, "Sales 2024" on the space, and AB12
// because it reads as a cell.
bool valid_table_name(std::string_view name) {
  if (name.empty() || !plv_base::utf8::valid(name)) return false;
  const std::u32string chars = plv_base::utf8::decode_all(name);
  if (chars.size() > 255) return false;
  const auto alpha = [](char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) != 0;
  };
  // Wider than the digits 0 to 9: any character with a Unicode numeric type counts, such as a
  // superscript two. Such characters are allowed after the first place only.
  const auto numeric = [](char32_t c) {
    return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
  };
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    if (i == 0) {
      // The backslash is accepted in first place only; the dot is the reverse, accepted everywhere
      // but there.
      if (!(alpha(c) || c == U'_' || c == U'\\')) return false;
    } else if (!(alpha(c) || numeric(c) || c == U'.' || c == U'_')) {
      return false;
    }
  }
  return !CellRef::parse(name).has_value();
}

// Gives a sheet index and a table index, not a pointer, so the table can be fetched again as
// writable once a transaction is open. A `table` parameter is looked up in the whole workbook and
// may lead to a sheet that is not active; an unknown name is an error and does not fall back to
// the selection. Without the parameter, the active cell has to lie in a table of the active sheet.
Or<TablePos> find_table(const Session& session, const Json& params) {
  auto doc_r = active(session);
  if (auto* e = error_of(doc_r)) return *e;
  const DocState* doc = std::get<const DocState*>(doc_r);
  const Workbook& wb = *doc->workbook;
  if (auto name = str_param(params, "table")) {
    if (auto at = wb.table(*name)) return *at;
    return bad("table", "no table named `" + std::string(*name) + "`");
  }
  if (const Sheet* sheet = wb.sheet(wb.active_sheet)) {
    for (std::size_t i = 0; i < sheet->tables.size(); ++i) {
      if (sheet->tables[i].range.contains(doc->selection.active))
        return TablePos{wb.active_sheet, i};
    }
  }
  return EngineError::not_available("table", "select a cell in a table");
}

// Settles range, header and name first, then does the writing in one transaction: put in a header
// row if there is none, unmerge, make the header texts unique, add the table. The answer carries
// the final range, which is one row longer than the one asked for when a header row went in above
// data that does not reach the last row.
Result insert_table(Session& session, const Json& params) {
  auto range_r = block(session, params);
  if (auto* e = error_of(range_r)) return *e;
  const RangeRef range = std::get<RangeRef>(range_r);
  auto si_r = target_sheet(session, params);
  if (auto* e = error_of(si_r)) return *e;
  const std::size_t si = std::get<std::size_t>(si_r);
  const Workbook& wb = *session.active_doc()->workbook;
  const Sheet* sheet = wb.sheet(si);

  if (sheet != nullptr) {
    for (const auto& t : sheet->tables)
      if (overlaps(t.range, range))
        return EngineError::failed("A table can't overlap another table.");
    if (meets_array_formula(*sheet, range))
      return EngineError::failed("Multi-cell array formulas aren't allowed in tables.");
  }
  // Widened to 64 bits before multiplying: a whole sheet of 1048576 by 16384 cells is 17179869184,
  // which would wrap in 32 bits and slip under the limit.
  const std::uint64_t rows = std::uint64_t{range.end.row} - range.start.row + 1;
  const std::uint64_t cols = std::uint64_t{range.end.col} - range.start.col + 1;
  if (rows * cols > kMaxTableCells) return bad("insert.table", std::string_view("range too large"));
  const bool header = bool_param(params, "header").value_or(header_guess(sheet, range));
  std::string name;
  if (auto n = str_param(params, "name")) {
    name = std::string(*n);
  } else {
    name = default_table_name(wb);
  }
  if (!valid_table_name(name)) return EngineError::failed(std::string(kNameInvalid));
  // Tables and defined names share one set of names, since a bare name in a formula can mean
  // either.
  if (table_name_taken(wb, name) || defined_name_taken(wb, name))
    return EngineError::failed(std::string(kNameTaken));
  // Without a header the cells from the block downwards move by one row. Overlap is already ruled
  // out, so a table sharing a column and not ending above the block lies below it and would be
  // moved, perhaps in part. For B2:C5, a table at C10:D12 refuses the command; one at E10:F12 does
  // not matter.
  if (!header && sheet != nullptr) {
    for (const auto& t : sheet->tables) {
      const bool shares_col =
          t.range.start.col <= range.end.col && range.start.col <= t.range.end.col;
      if (t.range.end.row >= range.start.row && shares_col)
        return EngineError::failed(
            "This operation isn't allowed: it would shift cells in a table on your worksheet.");
    }
  }
  const std::string style(str_param(params, "style").value_or("TableStyleMedium2"));
  const std::uint32_t id = wb.next_object_id();

  return transact(session, [&](Ctx& ctx) -> Result {
    auto sh = ctx.sheet_mut(si);
    if (auto* e = error_of(sh)) return *e;
    Sheet& s = *std::get<Sheet*>(sh);
    RangeRef r = range;
    if (!header) {
      for (std::uint32_t c = r.start.col; c <= r.end.col; ++c) {
        // Every column is checked before anything moves, so a refusal here comes with no cell
        // shifted. A last cell that has neither value nor formula does not count as data.
        const auto* last = s.cells.get(kSheetLastRow, c);
        if (last != nullptr && (!last->value.is_empty() || last->formula))
          return EngineError::failed(
              "To prevent possible loss of data, cells can't be pushed off the end of the "
              "worksheet.");
        if (c == r.end.col) break;
      }
      // The header row goes in as Insert Cells with shift-down would put it: every formula,
      // name, rule and chart that pointed at a moved cell still points at it.
      cmd::sheet::shift_block(ctx.workbook, s, RangeRef(r.start, CellRef(r.start.row, r.end.col)),
                              true, false);
      // These names are only a start: the loop further down reads them back from the cells, so a
      // table with a new header row and one with its own go the same way from there.
      for (std::uint32_t c = r.start.col; c <= r.end.col; ++c) {
        s.set_value(r.start.row, c, Value::text("Column" + std::to_string(c - r.start.col + 1)));
        if (c == r.end.col) break;
      }
      // The data now sits one row lower: B2:C5 becomes B2:C6 with its header in row 2. A block
      // that already ends in the last row keeps its end, as there is no row to grow into.
      if (r.end.row < kSheetLastRow) r.end.row += 1;
      ctx.full_recalc = true;
    }
    // A table holds no merged cells: those it meets are unmerged, as Excel does, and their
    // cells become cells of the table.
    std::erase_if(s.merges, [&](const RangeRef& m) { return m.intersection(r).has_value(); });
    Table t;
    t.id = id;
    t.name = name;
    t.range = r;
    // True in both cases, because a header row that was lacking has been put in by now.
    t.header_row = true;
    t.banded_rows = true;
    t.filter_button = true;
    t.style = style;
    UniqueNames names;
    for (std::uint32_t c = r.start.col; c <= r.end.col; ++c) {
      // Header cells become text, so a formula can name the column by what the cell shows. Headers
      // Sales, blank, Sales, 2024 end as Sales, Column2, Sales2 and the text 2024. A blank takes
      // its number from its place in the table, not from how many blanks came before.
      std::string text = s.value(r.start.row, c).display();
      if (text.empty()) text = "Column" + std::to_string(c - r.start.col + 1);
      std::string final_name = names.take(std::move(text));
      // The cell gets the unique name too, so cell and column entry agree. This has to come before
      // the move on the next line, which leaves final_name unusable.
      s.set_value(r.start.row, c, Value::text(final_name));
      t.columns.emplace_back(std::move(final_name));
      if (c == r.end.col) break;
    }
    s.tables.push_back(std::move(t));
    ctx.full_recalc = true;
    return Json{{"table", name}, {"range", r.a1()}};
  });
}

// `on` sets the option and its absence flips it. The total row is handled apart from the rest,
// since it changes the range and the cells and can be refused.
Result table_flag(Session& session, const Json& params, std::string_view flag) {
  auto pos_r = find_table(session, params);
  if (auto* e = error_of(pos_r)) return *e;
  const TablePos pos = std::get<TablePos>(pos_r);
  const auto on = bool_param(params, "on");
  const Table& current = session.active_doc()->workbook->sheet(pos.first)->tables[pos.second];
  if (flag == "totals") {
    const bool want = on.value_or(!current.totals_row);
    // Asking for the state the table is in returns before any transaction opens. The transaction
    // below relies on this: it flips the total row without looking at `on` again.
    if (want == current.totals_row) return Json();
    if (want && current.range.end.row >= kSheetLastRow)
      return EngineError::failed("There's no room below the table for the total row.");
  }
  return transact(session, [&](Ctx& ctx) -> Result {
    Sheet* s = nullptr;
    Table& t = table_at(ctx, pos, s);
    if (flag == "totals") {
      if (!t.totals_row) {
        t.totals_row = true;
        // The total row lies inside the table's range, as its last row. The room for it was
        // checked before the transaction.
        t.range.end.row += 1;
        // The label is set each time the row is turned on. A one-column table gets the label
        // alone; with two or more, the last column sums unless it has a function already.
        // Functions chosen earlier stay stored while the row is off.
        if (!t.columns.empty()) t.columns.front().totals_label = std::string("Total");
        if (t.columns.size() >= 2 && t.columns.back().totals == TotalsFn::None)
          t.columns.back().totals = TotalsFn::Sum;
      } else {
        t.totals_row = false;
        // The cells go while range.end.row still points at the total row; shrinking the range
        // first would clear the last data row.
        for (std::uint32_t c = t.range.start.col; c <= t.range.end.col; ++c) {
          s->remove_cell(t.range.end.row, c);
          if (c == t.range.end.col) break;
        }
        if (t.range.end.row > 0) t.range.end.row -= 1;
      }
      // Fills the row just added. After turning it off this returns at once, because totals_row is
      // false.
      write_totals(*s, pos.second);
      ctx.full_recalc = true;
      return Json();
    }
    // The last choice has no comparison, so any word not matched above it switches the filter
    // button.
    bool* field = flag == "bandedRows"   ? &t.banded_rows
                  : flag == "bandedCols" ? &t.banded_cols
                  : flag == "firstCol"   ? &t.first_col
                  : flag == "lastCol"    ? &t.last_col
                                         : &t.filter_button;
    *field = on.value_or(!*field);
    // Turning the filter buttons off also drops the filter they had set.
    if (field == &t.filter_button && !*field) t.filter.clear();
    return Json();
  });
}

Result table_style(Session& session, const Json& params) {
  auto pos_r = find_table(session, params);
  if (auto* e = error_of(pos_r)) return *e;
  const TablePos pos = std::get<TablePos>(pos_r);
  const std::string style(str_param(params, "style").value_or("TableStyleMedium2"));
  return transact(session, [&](Ctx& ctx) -> Result {
    Sheet* s = nullptr;
    // Only the look changes, so no recalculation is asked for, unlike the commands that touch
    // names or ranges.
    table_at(ctx, pos, s).style = style;
    return Json();
  });
}

Result table_rename(Session& session, const Json& params) {
  auto pos_r = find_table(session, params);
  if (auto* e = error_of(pos_r)) return *e;
  const TablePos pos = std::get<TablePos>(pos_r);
  const auto name_p = str_param(params, "name");
  if (!name_p) return bad("table.rename", std::string_view("missing `name`"));
  const std::string name(*name_p);
  if (!valid_table_name(name)) return EngineError::failed(std::string(kNameInvalid));
  const Workbook& wb = *session.active_doc()->workbook;
  // Finding the table itself under the new name is no clash, so giving a table the name it has is
  // accepted.
  if (auto other = wb.table(name); other && *other != pos)
    return EngineError::failed(std::string(kNameTaken));
  // Copied before the transaction overwrites it, since the references are found by the old name.
  const std::string old = wb.sheet(pos.first)->tables[pos.second].name;

  return transact(session, [&](Ctx& ctx) -> Result {
    Sheet* s = nullptr;
    table_at(ctx, pos, s).name = name;
    refer_renamed_table(ctx.workbook, old, name);
    ctx.full_recalc = true;
    return Json();
  });
}

// Rewrites formula trees in two passes, cells first and then the places beside them. With Sales
// renamed to Orders, SUM(Sales[Amount]) becomes SUM(Orders[Amount]) and ROWS(Sales) becomes
// ROWS(Orders). Formulas without a tree are not reached here; name_read_tables_as_saved deals with
// those as text.
void refer_renamed_table(Workbook& workbook, const std::string& old, const std::string& name) {
  using cellwright_formula::ast::Expr;
  using cellwright_formula::ast::Kind;
  const Workbook& names = workbook;
  // The table's references in `expr`, and its bare name unless a defined name of that name
  // seen from sheet `si` (past the last sheet: the workbook's own) stands in its way.
  const auto renamed = [&](const Expr& expr, std::size_t si, bool& changed) {
    const bool name_shadowed = names.name(old, si) != nullptr;
    return Expr::map(expr, [&](Expr e) {
      // A reference that leaves the table name out, as formulas inside the table may, does not
      // match and needs no change.
      if (e.kind == Kind::StructRef && e.sref && plv_base::ascii::iequal(e.sref->table, old)) {
        e.sref->table = name;
        changed = true;
      } else if (e.kind == Kind::Name && !name_shadowed &&
                 plv_base::ascii::iequal(e.text_view(), old)) {
        e = Expr::make_name(name);
        changed = true;
      }
      return e;
    });
  };
  rewrite_formulas(workbook, [&](std::size_t si, CellRef, const Expr& expr) {
    bool changed = false;
    Expr out = renamed(expr, si, changed);
    // A new tree is made only when something was renamed; otherwise an empty handle goes back.
    return changed ? std::make_shared<const Expr>(std::move(out))
                   : cellwright_model::cell::ExprHandle();
  });
  // A PivotTable drawing from the table, a chart or sparkline drawing its columns, a rule, a
  // name or a link naming it follow it too: left naming the old name they would name no cells,
  // and a save would write the PivotTable as plain cells.
  sheet::rewrite_places_beside_cells(workbook, [&](Expr e) {
    bool changed = false;
    return renamed(e, names.sheets.size(), changed);
  });
}

namespace {

// `text` with every reference to table `old` ("old[") outside texts and quoted sheet names
// naming `name`; none when there is none. A formula naming a table by a name that reads as a
// cell (FY2023[Amount]) does not parse, so its tree cannot be rewritten.
std::optional<std::string> renamed_in_text(std::string_view text, std::string_view old,
                                           std::string_view name) {
  // Tells whether a byte can belong to a name. Bytes from 0x80 up are parts of UTF-8 characters
  // and count as such, so the end of a longer accented name is not taken for `old`. The cast
  // matters: isalnum is undefined for negative values.
  const auto word = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '\\' ||
           static_cast<unsigned char>(c) >= 0x80;
  };
  std::string out;
  bool changed = false;
  char quote = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (quote) {
      quote = c == quote ? 0 : quote;  // a doubled quote closes and opens again
    } else if (c == '"' || c == '\'') {
      // The length test comes before the look at the byte after the name, which must exist and be
      // "[". With FY2023 as `old`, FY2023[Amount] matches, but MyFY2023[Amount] does not, because
      // a name character stands before it.
      quote = c;
    } else if ((i == 0 || !word(text[i - 1])) && text.size() - i > old.size() &&
               text[i + old.size()] == '[' &&
               plv_base::ascii::iequal(text.substr(i, old.size()), old)) {
      out += name;
      i += old.size();
      changed = true;
      continue;
    }
    out += c;
    ++i;
  }
  if (!changed) return std::nullopt;
  return out;
}

}  // namespace

// Gives the tables the names a save would write, then makes formulas follow. All tables are
// renamed before any formula is touched, so the second step can tell whether an old name is still
// in use by another table.
void name_read_tables_as_saved(Workbook& workbook) {
  using cellwright_xlsx::sheet_write::table_name;
  std::set<std::string> taken;  // ASCII lower case, as the saved names are told apart
  std::vector<std::pair<std::string, std::string>> renamed;
  std::uint32_t id = 0;
  for (std::size_t si = 0; si < workbook.sheets.size(); ++si) {
    for (Table& t : workbook.sheet_mut(si)->tables) {
      // The id counts tables across all sheets, renamed or not, so skipping one would shift the
      // number passed for every later table.
      const std::string base = table_name(t.name, ++id);
      std::string name = base;
      // A number added to tell it apart can make it read as a cell (Dup2), which the save
      // would rename again: then it stands after a "_".
      for (std::uint64_t k = 2; taken.count(plv_base::ascii::lower(name)); ++k) {
        // With two tables named Dup, the first keeps the name and the second tries Dup2;
        // table_name would change that, so it becomes Dup_2.
        name = base + std::to_string(k);
        if (table_name(name, id) != name) name = base + "_" + std::to_string(k);
      }
      taken.insert(plv_base::ascii::lower(name));
      // The exchange stores the new name in the table and yields the old one, so the pair reads
      // old, new.
      if (name != t.name) renamed.emplace_back(std::exchange(t.name, name), name);
    }
  }
  for (const auto& rename : renamed) {
    const std::string& old = rename.first;
    const std::string& name = rename.second;
    // A name another table still has (a second table of one name) is left to that table.
    if (workbook.table(old)) continue;
    for (auto& sheet : workbook.sheets) {
      // New formulas are gathered first and written after the walk, so no cell is replaced while
      // for_each is going over them.
      std::vector<std::pair<CellRef, cellwright_model::cell::Formula>> texts;
      sheet->cells.for_each([&](CellRef pos, const cellwright_model::cell::Cell& c) {
        // Only formulas without a tree are edited as text; the others are left to
        // refer_renamed_table below. The array block and file form are carried over, as a formula
        // made from text alone would lack them.
        if (!c.formula || c.formula->expr_arc()) return;
        if (auto text = renamed_in_text(c.formula->text(), old, name))
          texts.emplace_back(pos, cellwright_model::cell::Formula::create(*text)
                                      .with_array(c.formula->array())
                                      .with_file_form(c.formula->file_form()));
      });
      for (auto& [pos, formula] : texts)
        sheet->cells.get_mut(pos.row, pos.col)->formula =
            cellwright_model::cell::FormulaRef::make(std::move(formula));
    }
    refer_renamed_table(workbook, old, name);
  }
}

namespace {

// The absolute reference to `range` of sheet `sheet`, as a formula names it.
cellwright_formula::ast::Expr absolute_ref(const Workbook& wb, std::size_t sheet,
                                           const RangeRef& range,
                                           cellwright_formula::ast::Expr or_else) {
  // Rows are stored from 0 and written from 1, so the cell at row 1, column 1 gives $B$2.
  const auto corner = [](CellRef c) {
    return "$" + cellwright_core::addr::col_to_letters(c.col) + "$" + std::to_string(c.row + 1);
  };
  // On a sheet named My Data, B2:C5 gives 'My Data'!$B$2:$C$5; a single cell has no colon part. If
  // the text does not parse, the caller's own expression comes back instead.
  std::string text =
      cellwright_formula::printer::quote_sheet(wb.sheet(sheet)->name) + "!" + corner(range.start);
  if (range.end != range.start) text += ":" + corner(range.end);
  auto e = sheet::parse_formula(text);
  return e ? std::move(*e) : std::move(or_else);
}

// Every reference to table `table` of sheet `sheet` names the cells it names now, as a plain
// reference, as Excel's conversion to a range writes them: the table is going away, and a
// formula, a PivotTable source, a chart series or a rule naming it would name nothing.
void refer_converted_table(Workbook& workbook, std::size_t sheet, const Table& table) {
  using cellwright_formula::ast::Expr;
  using cellwright_formula::ast::Kind;
  const Workbook& wb = workbook;
  // Makes the rewriting function for one place. `at_sheet` and `at` are copied into it because
  // they end with this call, while `changed` still refers to the caller's variable. `at` is the
  // cell of the formula, or nothing for places beside the cells.
  const auto convert = [&](std::size_t at_sheet, std::optional<CellRef> at, bool& changed) {
    return [&, at_sheet, at](Expr e) -> Expr {
      std::optional<cellwright_formula::ast::StructRef> ref;
      if (e.kind == Kind::StructRef && e.sref) {
        // A reference without a table name means the table its formula stands in, so it is ours
        // only for a formula inside this table's range on this sheet.
        const bool ours = e.sref->table.empty()
                              ? at && at_sheet == sheet && table.range.contains(*at)
                              : plv_base::ascii::iequal(e.sref->table, table.name);
        if (ours) ref = *e.sref;
      } else if (e.kind == Kind::Name && plv_base::ascii::iequal(e.text_view(), table.name) &&
                 wb.name(table.name, at_sheet) == nullptr) {
        ref.emplace().table = table.name;  // the bare name is the table's data
      }
      if (!ref) return e;
      // The area is looked up in the workbook, so the table must still be listed there:
      // table_convert erases it only after this. A reference that yields no area is left as it
      // was.
      const auto area = cellwright_formula::table_refs::area(wb, *ref, at_sheet, at);
      const auto* found = std::get_if<cellwright_formula::table_refs::Area>(&area);
      if (!found) return e;
      changed = true;
      return absolute_ref(wb, found->sheet, found->range, std::move(e));
    };
  };
  rewrite_formulas(workbook, [&](std::size_t si, CellRef pos, const Expr& expr) {
    bool changed = false;
    Expr out = Expr::map(expr, convert(si, pos, changed));
    return changed ? std::make_shared<const Expr>(std::move(out))
                   : cellwright_model::cell::ExprHandle();
  });
  // A PivotTable drawing from the table reads its header row for its fields' names, where a
  // formula naming the table reads its data alone.
  RangeRef whole = table.range;
  // Keeps the header and drops the total row, so totals are not read as data. For B2:C8 with a
  // total row this is B2:C7.
  if (table.totals_row && whole.end.row > whole.start.row) --whole.end.row;
  for (std::size_t si = 0; si < wb.sheets.size(); ++si) {
    // Looks through the const workbook first, so a sheet without PivotTables is never asked for as
    // writable.
    if (wb.sheet(si)->pivots.empty()) continue;
    for (auto& pt : workbook.sheet_mut(si)->pivots) {
      // Only a source that is just the table's name, with or without a leading "=", is handled
      // here.
      std::string_view named = plv_base::ascii::trim_c_space(pt.source);
      if (!named.empty() && named.front() == '=') named.remove_prefix(1);
      if (plv_base::ascii::iequal(named, table.name))
        pt.source = cellwright_formula::printer::print(
            absolute_ref(wb, sheet, whole, cellwright_formula::ast::Expr::make_name(table.name)));
    }
  }
  bool changed = false;
  // Comes after the PivotTable sources: `convert` turns a bare table name into its data rows
  // alone, which would lose them their header row. There is no formula cell here, so only
  // references that spell out the table's name are converted.
  sheet::rewrite_places_beside_cells(workbook, convert(wb.sheets.size(), std::nullopt, changed));
}

}  // namespace

Result table_convert(Session& session, const Json& params) {
  auto pos_r = find_table(session, params);
  if (auto* e = error_of(pos_r)) return *e;
  const TablePos pos = std::get<TablePos>(pos_r);
  return transact(session, [&](Ctx& ctx) -> Result {
    // A copy, because it is used while references are rewritten and the listed table is later
    // erased.
    const Table table = ctx.workbook.sheet(pos.first)->tables[pos.second];
    std::vector<std::tuple<std::uint32_t, std::uint32_t, cellwright_model::style::Style>> looks;
    for (std::uint32_t r = table.range.start.row; r <= table.range.end.row; ++r) {
      for (std::uint32_t c = table.range.start.col; c <= table.range.end.col; ++c) {
        // The look is worked out while the table still exists and written to the cells afterwards,
        // so the range keeps its appearance once no table supplies it.
        looks.emplace_back(r, c, tables::table_cell_style(ctx.workbook, pos.first, table, r, c));
        if (c == table.range.end.col) break;
      }
      if (r == table.range.end.row) break;
    }
    refer_converted_table(ctx.workbook, pos.first, table);
    Sheet* s = ctx.workbook.sheet_mut(pos.first);
    for (const auto& [r, c, style] : looks) s->set_style(r, c, ctx.workbook.styles.intern(style));
    // Tables after this one on the sheet move down by one index, so positions found earlier no
    // longer hold.
    s->tables.erase(s->tables.begin() + static_cast<std::ptrdiff_t>(pos.second));
    ctx.full_recalc = true;
    return Json();
  });
}

// Rewrites the whole total row from the column settings: a function wins over a label, and a
// column with neither loses its cell. Does nothing when the position is out of range or the total
// row is off.
void write_totals(Sheet& sheet, std::size_t pos) {
  if (pos >= sheet.tables.size()) return;
  const Table t = sheet.tables[pos];
  if (!t.totals_row) return;
  const std::uint32_t row = t.range.end.row;
  for (std::size_t i = 0; i < t.columns.size(); ++i) {
    // Added in 64 bits so the sum cannot wrap. Columns listed beyond the range's right edge are
    // not written.
    const std::uint64_t col64 = std::uint64_t{t.range.start.col} + i;
    if (col64 > t.range.end.col) break;
    const auto col = static_cast<std::uint32_t>(col64);
    const TableColumn& column = t.columns[i];
    if (auto number = subtotal_number(column.totals)) {
      // For table Sales and column Amount with Sum this is =SUBTOTAL(109,Sales[Amount]). The cell
      // starts with an empty value and keeps its style; its result comes from the recalculation,
      // which both callers request.
      const std::string text =
          "=SUBTOTAL(" + std::to_string(*number) + "," + t.name + "[" + column.name + "])";
      sheet.set_cell(
          row, col,
          cellwright_model::cell::Cell(Value::empty(),
                                       cellwright_model::cell::FormulaRef::make(
                                           cellwright_model::cell::Formula::create(text)),
                                       sheet.style_id(row, col)));
    } else if (column.totals_label) {
      sheet.set_value(row, col, Value::text(*column.totals_label));
    } else {
      sheet.remove_cell(row, col);
    }
  }
}

// Stores the function for one column and writes the total row again. With the row off, only the
// setting changes, and it is used when the row is turned on.
Result table_total_fn(Session& session, const Json& params) {
  auto pos_r = find_table(session, params);
  if (auto* e = error_of(pos_r)) return *e;
  const TablePos pos = std::get<TablePos>(pos_r);
  const auto column = str_param(params, "column");
  if (!column) return bad("table.totalFunction", std::string_view("missing `column`"));
  const std::string_view word = str_param(params, "function").value_or("sum");
  static constexpr std::pair<std::string_view, TotalsFn> kWords[] = {
      {"sum", TotalsFn::Sum},       {"average", TotalsFn::Average},
      {"count", TotalsFn::Count},   {"countNums", TotalsFn::CountNums},
      {"max", TotalsFn::Max},       {"min", TotalsFn::Min},
      {"stdDev", TotalsFn::StdDev}, {"var", TotalsFn::Var},
      {"none", TotalsFn::None}};
  // Stays Sum for a word not in the list, the same as when `function` is left out.
  TotalsFn fn = TotalsFn::Sum;
  for (const auto& [w, f] : kWords)
    if (w == word) fn = f;
  const std::string name(*column);
  return transact(session, [&](Ctx& ctx) -> Result {
    Sheet* s = nullptr;
    Table& t = table_at(ctx, pos, s);
    if (auto i = t.column_index(name)) t.columns[*i].totals = fn;
    write_totals(*s, pos.second);
    ctx.full_recalc = true;
    return Json();
  });
}

}  // namespace cellwright_engine::cmd::insert
