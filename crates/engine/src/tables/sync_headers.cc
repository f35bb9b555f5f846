// Table header synchronisation: column names follow their header cells, and structured
// references follow renamed columns.
#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "cellwright_calc/recalc.h"
#include "cellwright_core/compare.h"
#include "cellwright_engine/display.h"
#include "cellwright_formula/ast.h"
#include "cmd/formula_cells.h"
#include "cmd/hooks.h"
#include "plv_base/ascii.h"

namespace cellwright_engine::tables {

namespace {

// Column names clash when they are equal after full Unicode lower-casing (Straße and
// STRASSE do not, ÄRA and ära do).
std::u32string lower(std::string_view s) { return cellwright_core::value::text_key(s); }

// The text a header cell shows. A formula just typed into it has no value yet, since the
// recalculation comes after this step: it is worked out here from the stored values, so that
// the header keeps the text the formula shows rather than counting as blank.
std::string header_text(const cellwright_model::workbook::Workbook& wb, std::size_t si,
                        const cellwright_model::sheet::Sheet& sheet, std::uint32_t row,
                        std::uint32_t col) {
  // Null for a cell that was never stored; line by line below, that case ends up in the plain
  // display path.
  const auto* stored = sheet.cells.get(row, col);
  if (stored != nullptr && stored->formula && !sheet.show_formulas) {
    if (const auto expr = stored->formula->expr_arc()) {
      // Evaluates against the values now stored in the workbook and reduces the result to one
      // value. Text is taken as is; other results go through the cell's own number format, so the
      // name matches what the user sees.
      const auto value = cellwright_calc::recalc::evaluate_expr(wb, si, row, col, *expr).scalar();
      if (value.is_text()) return std::string(value.as_text());
      return display::value_text_as(wb, value,
                                    wb.styles.get(sheet.style_id(row, col)).num_fmt.text());
    }
  }
  const auto value = sheet.value(row, col);
  return value.is_text() ? std::string(value.as_text()) : display::cell_text(wb, sheet, row, col);
}

// One column's change of name. The sheet index and range are kept beside the table name because a
// reference written inside the table may omit that name and can then be recognised by position
// alone.
struct Rename {
  std::size_t sheet;
  std::string table;
  cellwright_core::addr::RangeRef range;
  std::string from;
  std::string to;
};

// Applies the renames to the structured references of one formula; null when none changed.
cellwright_model::cell::ExprHandle renamed(const cellwright_formula::ast::Expr& expr,
                                           const std::vector<Rename>& renames, std::size_t sheet,
                                           std::uint32_t row, std::uint32_t col) {
  using cellwright_formula::ast::Expr;
  // The map builds a new tree even when nothing matches, so this flag decides whether the copy is
  // returned or dropped.
  bool changed = false;
  Expr out = Expr::map(expr, [&](Expr e) {
    if (e.kind != cellwright_formula::ast::Kind::StructRef || !e.sref) return e;
    auto& ref = *e.sref;
    // Passing through the renames in order doesn't rename a column twice: a new name is picked
    // while the old names of columns further right in its table still count as taken.
    for (const auto& r : renames) {
      // Without a table name the reference belongs to the table around the formula's cell; with
      // one, the formula may be on any sheet and the name is compared without ASCII case.
      const bool applies =
          ref.table.empty()
              ? (r.sheet == sheet && r.range.contains(cellwright_core::addr::CellRef(row, col)))
              : plv_base::ascii::iequal(ref.table, r.table);
      if (!applies) continue;
      for (auto* name : {&ref.first_column, &ref.last_column}) {
        if (*name && plv_base::ascii::iequal(**name, r.from)) {
          *name = r.to;
          changed = true;
        }
      }
    }
    return e;
  });
  if (!changed) return nullptr;
  return std::make_shared<const Expr>(std::move(out));
}

// Working state of one table during a pass: lower-cased column name to position, and for a
// lower-cased base name the next number to try as a suffix.
struct TableState {
  std::map<std::u32string, std::size_t> index;
  std::map<std::u32string, std::uint64_t> counters;
};

}  // namespace

// Collects the header cells that may have changed, settles a unique name for each, writes the name
// back to the cell where needed, then rewrites formulas once for the whole batch.
void sync_headers(cmd::Ctx& ctx) {
  auto& wb = ctx.workbook;
  bool any = false;
  for (const auto& s : wb.sheets) any = any || !s->tables.empty();
  if (!any) return;
  // The set drops cells reported twice and orders the rest by sheet, row and column, so of two
  // equal new headers the left one keeps its text. "Qty" typed over Column1 and Column2 gives Qty
  // and Qty2.
  std::set<std::tuple<std::size_t, std::uint32_t, std::uint32_t>> candidates;
  const auto in_header = [&](std::size_t si, std::uint32_t r, std::uint32_t c) {
    for (const auto& t : wb.sheets[si]->tables) {
      if (t.header_row && t.range.start.row == r && c >= t.range.start.col && c <= t.range.end.col)
        return true;
    }
    return false;
  };
  if (ctx.full_recalc) {
    for (std::size_t si = 0; si < wb.sheets.size(); ++si) {
      for (const auto& t : wb.sheets[si]->tables) {
        if (!t.header_row) continue;
        for (auto c = t.range.start.col; c <= t.range.end.col; ++c)
          candidates.emplace(si, t.range.start.row, c);
      }
    }
  } else {
    for (const auto& ch : ctx.changed) {
      // The bounds check must come first, because in_header indexes the sheets unchecked.
      if (ch.sheet < wb.sheets.size() && in_header(ch.sheet, ch.row, ch.col))
        candidates.emplace(ch.sheet, ch.row, ch.col);
    }
    for (const auto& b : ctx.blocks) {
      if (b.sheet >= wb.sheets.size()) continue;
      for (const auto& t : wb.sheets[b.sheet]->tables) {
        const auto row = t.range.start.row;
        if (!t.header_row || row < b.range.start.row || row > b.range.end.row) continue;
        const auto lo = std::max(t.range.start.col, b.range.start.col);
        const auto hi = std::min(t.range.end.col, b.range.end.col);
        // Walks the overlap of block and header row. With no overlap lo exceeds hi and nothing
        // runs; leaving at hi avoids an increment past the last column.
        for (auto c = lo; c <= hi && lo <= hi; ++c) {
          candidates.emplace(b.sheet, row, c);
          if (c == hi) break;
        }
      }
    }
  }
  std::map<std::pair<std::size_t, std::size_t>, TableState> states;
  std::vector<Rename> renames;
  for (const auto& [si, row, col] : candidates) {
    if (si >= wb.sheets.size()) continue;
    const auto& sheet = *wb.sheets[si];
    std::size_t ti = 0;
    for (; ti < sheet.tables.size(); ++ti) {
      const auto& t = sheet.tables[ti];
      if (t.header_row && t.range.start.row == row && col >= t.range.start.col &&
          col <= t.range.end.col)
        break;
    }
    if (ti == sheet.tables.size()) continue;
    const std::size_t pos = col - sheet.tables[ti].range.start.col;
    // The column list may be shorter than the range is wide; such a cell has no name to update.
    if (pos >= sheet.tables[ti].columns.size()) continue;
    const auto value = sheet.value(row, col);
    const auto* stored = sheet.cells.get(row, col);
    const std::string header = header_text(wb, si, sheet, row, col);
    // A number or formula in a header isn't plain. Even if its text equals the name, it goes on to
    // be replaced by a text cell.
    const bool plain = value.is_text() && (stored == nullptr || !stored->formula);
    const std::string old_name = sheet.tables[ti].columns[pos].name;
    if (header == old_name && plain) continue;
    auto [it, fresh] = states.try_emplace({si, ti});
    auto& st = it->second;
    if (fresh) {
      const auto& cols = sheet.tables[ti].columns;
      for (std::size_t k = 0; k < cols.size(); ++k) st.index[lower(cols[k].name)] = k;
    }
    // Frees the column's own name first, so changing "qty" to "Qty" doesn't end as "Qty2". The
    // position check leaves an entry alone that belongs to another column.
    if (auto f = st.index.find(lower(old_name)); f != st.index.end() && f->second == pos)
      st.index.erase(f);
    const std::string base = plv_base::ascii::trim_xml_space(header).empty()
                                 ? "Column" + std::to_string(pos + 1)
                                 : header;
    // The counter outlives this column, so a long run of equal headers doesn't try the suffixes
    // from 2 again. A blank header in the third column starts from "Column3".
    auto& counter = st.counters.try_emplace(lower(base), 2).first->second;
    std::string name = base;
    while (st.index.count(lower(name)) != 0) name = base + std::to_string(counter++);
    st.index[lower(name)] = pos;
    const auto style = sheet.style_id(row, col);
    auto* ms = wb.sheet_mut(si);
    ms->tables[ti].columns[pos].name = name;
    if (name != header || !plain) {
      ms->set_cell(
          row, col,
          cellwright_model::cell::Cell(cellwright_core::value::Value::text(name), {}, style));
    }
    // A change of ASCII case alone needs no rewrite, since references are matched without regard
    // to it.
    if (!plv_base::ascii::iequal(old_name, name))
      renames.push_back(Rename{si, ms->tables[ti].name, ms->tables[ti].range, old_name, name});
  }
  if (renames.empty()) return;
  cmd::rewrite_formulas(wb, [&](std::size_t si, cellwright_core::addr::CellRef pos,
                                const cellwright_formula::ast::Expr& expr) {
    return renamed(expr, renames, si, pos.row, pos.col);
  });
  // Set only after a rewrite; the earlier returns leave the caller's choice as it was.
  ctx.full_recalc = true;
}

}  // namespace cellwright_engine::tables
