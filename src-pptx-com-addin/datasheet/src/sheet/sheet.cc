/*
 * Turns an edit into a changed grid and, when the chart's data differ, into a new "seriesData"
 * value for the caller to store. Sheet::apply edits a copy of the grid, stops if the rows come out
 * equal, and otherwise installs the copy and pulls the selection back inside it. commit_between
 * then compares both states as chart data. Writing the result into a document is a separate step,
 * apply_to_document.
 */
#include "plv_pptx_datasheet/sheet.h"

#include <algorithm>

#include "plv_base/utf8.h"
#include "plv_json/json.h"
#include "plv_pptx_datasheet/tsv.h"

namespace plv_pptx_datasheet::sheet {

namespace {

using grid::Cell;
using grid::Grid;

void clear_selection(Grid& g, Pos a, Pos b) {
  const std::size_t r0 = std::min(a.row, b.row);
  const std::size_t r1 = std::max(a.row, b.row);
  const std::size_t c0 = std::min(a.col, b.col);
  const std::size_t c1 = std::max(a.col, b.col);
  // Without this return, size() - 1 below would wrap around for an empty grid.
  if (g.rows.empty()) return;
  const std::size_t last_row = g.rows.size() - 1;
  const std::size_t width = g.cols();
  // Both bounds keep the writes inside the grid: in a 3 by 3 grid, a selection from (2,2) to (9,9)
  // clears just (2,2).
  for (std::size_t r = r0; r <= std::min(r1, last_row); ++r)
    for (std::size_t c = c0; c < width && c <= c1; ++c) (void)g.put(r, c, Cell::empty());
}

void paste(Sheet& s, Grid& g, std::string_view text) {
  const auto fields = tsv::parse_tsv(text);
  const auto cultures = number::detect_column_cultures(fields, s.culture);
  const std::size_t top = std::min(s.cursor.row, s.anchor.row);
  const std::size_t left = std::min(s.cursor.col, s.anchor.col);
  std::size_t width = 1;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    width = std::max(width, fields[i].size());
    for (std::size_t j = 0; j < fields[i].size(); ++j) {
      const std::string& f = fields[i][j];
      const std::size_t r = top + i;
      const std::size_t c = left + j;
      Cell cell;
      if (plv_base::utf8::trim_white_space(f).empty()) {
        cell = Cell::empty();
      } else if (g.is_input_header(r, c)) {
        cell = Cell::of_text(f);
      } else if (auto v = number::parse_number_text(f, cultures[j])) {
        cell = Cell::of_number(*v);
      } else {
        cell = Cell::of_text(f);
      }
      (void)g.put(r, c, std::move(cell));
    }
  }
  s.cursor = {top, left};
  // parse_tsv returns at least one row even for empty text, so the subtraction cannot wrap.
  s.anchor = {top + fields.size() - 1, left + width - 1};
}

// Needs at least one row and one column, as the unsigned subtractions would wrap otherwise.
Pos clamp(Pos p, const Grid& g) {
  return {std::min(p.row, g.rows.size() - 1), std::min(p.col, g.cols() - 1)};
}

}  // namespace

Sheet Sheet::make(const plv_json::Value& document, number::Culture culture) {
  Sheet s;
  s.grid = Grid::from_document(document);
  s.culture = culture;
  return s;
}

std::optional<plv_json::Value> Sheet::apply(const Edit& e) {
  const Grid before = grid;
  Grid g = grid;
  if (const auto* in = std::get_if<edit::Input>(&e)) {
    (void)g.put(in->row, in->col, g.read_input(in->row, in->col, in->text, culture));
  } else if (std::holds_alternative<edit::Clear>(e)) {
    clear_selection(g, cursor, anchor);
  } else if (const auto* p = std::get_if<edit::Paste>(&e)) {
    paste(*this, g, p->text);
  } else if (const auto* ir = std::get_if<edit::InsertRow>(&e)) {
    g.insert_row(ir->at);
  } else if (const auto* ic = std::get_if<edit::InsertCol>(&e)) {
    g.insert_col(ic->at);
  } else if (const auto* dr = std::get_if<edit::DeleteRow>(&e)) {
    // Row 0 holds the headers and is kept; an index past the end is ignored.
    if (dr->at > 0 && dr->at < g.rows.size())
      g.rows.erase(g.rows.begin() + static_cast<std::ptrdiff_t>(dr->at));
  } else if (const auto* dc = std::get_if<edit::DeleteCol>(&e)) {
    if (dc->at > 0 && dc->at < g.cols())
      for (auto& r : g.rows) r.erase(r.begin() + static_cast<std::ptrdiff_t>(dc->at));
  }
  // A paste has already moved the selection by now, so it keeps the new one even when no cell
  // changed.
  if (g.rows == before.rows) return std::nullopt;
  grid = std::move(g);
  cursor = clamp(cursor, grid);
  anchor = clamp(anchor, grid);
  return commit_between(before, grid);
}

std::optional<plv_json::Value> commit_between(const grid::Grid& before, const grid::Grid& after) {
  plv_json::Value b = before.series_data();
  plv_json::Value a = after.series_data();
  // Rows can differ while the chart data agree, as after inserting an empty row between
  // categories.
  if (plv_json::equal(a, b)) return std::nullopt;
  return a;
}

void apply_to_document(plv_json::Value& document, plv_json::Value series_data) {
  // A document that is not an object is replaced whole; an object keeps its other members.
  if (!document.is_object()) document = plv_json::Value::object();
  document["seriesData"] = std::move(series_data);
}

}  // namespace plv_pptx_datasheet::sheet
