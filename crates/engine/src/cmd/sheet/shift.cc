// Range and feature shifting: one set of rules for everything that names a place on a sheet
// when rows, columns or blocks of cells are inserted, deleted or moved.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "cellwright_engine/pivot.h"
#include "cellwright_formula/parser.h"
#include "cellwright_formula/printer.h"
#include "cellwright_model/line_index.h"
#include "cellwright_model/preserved.h"
#include "cellwright_xlsx/passthrough/kept.h"
#include "cmd/data/validation.h"
#include "cmd/edit/edit.h"
#include "cmd/formula_cells.h"
#include "cmd/sheet/sheet.h"
#include "plv_base/ascii.h"

namespace cellwright_engine::cmd::sheet {

namespace ast = cellwright_formula::ast;
namespace adj = cellwright_formula::adjust;
using cellwright_core::addr::kColCount;
using cellwright_core::addr::kRowCount;
using cellwright_model::features::Anchor;
using cellwright_model::features::AnchorMode;
using cellwright_model::features::Table;
using cellwright_model::features::TableColumn;

namespace {

Edit line_edit(bool columns, std::uint32_t at, std::uint32_t count, bool insert) {
  const Axis axis = columns ? Axis::Cols : Axis::Rows;
  return insert ? Edit::insert(at, count, axis) : Edit::remove(at, count, axis);
}

// A single line number through a line edit; none when it vanishes or passes the last line.
std::optional<std::uint32_t> map_line(std::uint32_t v, bool columns, std::uint32_t at,
                                      std::uint32_t count, bool insert) {
  if (v < at) return v;
  if (insert) {
    const std::uint64_t moved = std::uint64_t{v} + count;
    if (moved >= (columns ? kColCount : kRowCount)) return std::nullopt;
    return static_cast<std::uint32_t>(moved);
  }
  const std::uint64_t end = std::uint64_t{at} + count;
  if (v < end) return std::nullopt;
  return v - count;
}

template <class Map>
void map_keys_by_line(Map& map, bool columns, std::uint32_t at, std::uint32_t count, bool insert) {
  Map out;
  for (auto& [cell, value] : map) {
    auto line = map_line(columns ? cell.col : cell.row, columns, at, count, insert);
    if (!line) continue;
    CellRef moved = cell;
    (columns ? moved.col : moved.row) = *line;
    out.emplace(moved, std::move(value));
  }
  map = std::move(out);
}

template <class Map>
void map_keys_by_edit(Map& map, const Edit& edit) {
  Map out;
  for (auto& [cell, value] : map) {
    auto r = map_range(RangeRef::single(cell), edit);
    if (!r) continue;
    out.insert_or_assign(r->start, std::move(value));
  }
  map = std::move(out);
}

}  // namespace

// The top-left cell follows as the span from it to the report's far corner does, so that when
// the edit takes it away the report starts at the first cell past what was deleted, as its
// area does. A report whose every cell was deleted keeps its place with no cells, for a refresh
// to draw it again.
void reports_follow(Sheet& sheet, const Edit& edit) {
  for (auto& pt : sheet.pivots) {
    const CellRef far = pt.last_range ? CellRef(std::max(pt.anchor.row, pt.last_range->end.row),
                                                std::max(pt.anchor.col, pt.last_range->end.col))
                                      : pt.anchor;
    if (auto m = map_range(RangeRef(pt.anchor, far), edit)) {
      pt.anchor = m->start;
    } else if (edit.kind == Edit::Kind::Delete) {
      (edit.axis == Axis::Cols ? pt.anchor.col : pt.anchor.row) = edit.at;
    }
    if (pt.last_range) pt.last_range = map_range(*pt.last_range, edit);
  }
}

namespace {

void map_list(std::vector<RangeRef>& ranges, const Edit& edit) {
  std::vector<RangeRef> out;
  out.reserve(ranges.size());
  for (const auto& r : ranges) {
    if (auto m = map_range(r, edit)) out.push_back(*m);
  }
  ranges = std::move(out);
}

// The cell of `from` that the edit carries to `to`: the range's first cell, or, when the edit
// took that away, the first cell past the deleted band. None when neither lands there.
std::optional<CellRef> carried_to(const RangeRef& from, CellRef to, const Edit& edit) {
  std::vector<CellRef> candidates{from.start};
  const auto past = [&](std::uint64_t row, std::uint64_t col) {
    if (row <= from.end.row && col <= from.end.col)
      candidates.push_back({static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col)});
  };
  if (edit.kind == Edit::Kind::Delete) {
    const std::uint64_t end = std::uint64_t{edit.at} + edit.count;
    if (edit.axis == Axis::Cols)
      past(from.start.row, end);
    else
      past(end, from.start.col);
  } else if (edit.kind == Edit::Kind::DeleteCells) {
    past(std::uint64_t{edit.band.end.row} + 1, from.start.col);
    past(from.start.row, std::uint64_t{edit.band.end.col} + 1);
  }
  for (const CellRef c : candidates) {
    if (auto m = map_range(RangeRef::single(c), edit); m && m->start == to) return c;
  }
  return std::nullopt;
}

// A rule's formulas are written as they apply at the first cell of its first range, and the
// rewrite that follows the shift reads them as formulas standing at that cell's old place.
// When the edit takes that cell away (or drops the first range), the first cell is another
// one afterwards, so the formulas are first moved to where that cell stood before; otherwise
// a rule "=$A2>5" over B2:D9 turns into "#REF!>5" when row 2 is deleted and stops matching
// on every row it still covers.
// Under a shift of cells a rule stays with the cells it covers. A range that reaches into the
// shifted rows (columns, for a shift down or up) only in part would keep its place whole, over
// the inserted blanks and away from its own cells, which moved: it is cut along the band's edges
// first, so that the part beside the band goes with the cells and the rest stays.
std::vector<RangeRef> cut_at_band(const std::vector<RangeRef>& ranges, const Edit& edit) {
  if (edit.kind != Edit::Kind::InsertCells && edit.kind != Edit::Kind::DeleteCells) return ranges;
  const bool across = edit.axis == Axis::Cols;  // cells move right or left: cut by rows
  const std::uint32_t blo = across ? edit.band.start.row : edit.band.start.col;
  const std::uint32_t bhi = across ? edit.band.end.row : edit.band.end.col;
  std::vector<RangeRef> out;
  for (const RangeRef& r : ranges) {
    const std::uint32_t lo = across ? r.start.row : r.start.col;
    const std::uint32_t hi = across ? r.end.row : r.end.col;
    const bool reaches =
        across ? r.end.col >= edit.band.start.col : r.end.row >= edit.band.start.row;
    if (!reaches || hi < blo || lo > bhi || (lo >= blo && hi <= bhi)) {
      out.push_back(r);
      continue;
    }
    const auto piece = [&](std::uint32_t a, std::uint32_t b) {
      RangeRef p = r;
      (across ? p.start.row : p.start.col) = a;
      (across ? p.end.row : p.end.col) = b;
      out.push_back(p);
    };
    // In this order the first piece starts where the range did, so the rule's formulas, which
    // are written at that cell, still stand there.
    if (lo < blo) piece(lo, blo - 1);
    piece(std::max(lo, blo), std::min(hi, bhi));
    if (hi > bhi) piece(bhi + 1, hi);
  }
  return out;
}

template <class Rule>
void shift_rule_ranges(Rule& rule, const Edit& edit) {
  rule.ranges = cut_at_band(rule.ranges, edit);
  const std::vector<RangeRef> before = rule.ranges;
  map_list(rule.ranges, edit);
  if (rule.ranges.empty()) return;
  const CellRef anchor = before.front().start;
  const auto first = std::find_if(before.begin(), before.end(), [&](const RangeRef& r) {
    return map_range(r, edit).has_value();
  });
  const auto from = carried_to(*first, rule.ranges.front().start, edit);
  if (!from || *from == anchor) return;
  data::move_rule_formulas(rule, anchor, *from);
}

// Merges, rules, validations, allow-edit ranges, the AutoFilter and the print area: what
// both kinds of shift treat alike.
void shift_ranges(Sheet& sheet, const Edit& edit) {
  std::vector<RangeRef> merges;
  merges.reserve(sheet.merges.size());
  for (const auto& m : sheet.merges) {
    auto r = map_range(m, edit);
    if (r && r->start != r->end) merges.push_back(*r);
  }
  sheet.merges = std::move(merges);
  for (auto& cf : sheet.cond_formats) shift_rule_ranges(cf, edit);
  for (auto& er : sheet.edit_ranges) map_list(er.ranges, edit);
  std::erase_if(sheet.edit_ranges, [](const auto& e) { return e.ranges.empty(); });
  std::erase_if(sheet.cond_formats, [](const auto& c) { return c.ranges.empty(); });
  for (auto& v : sheet.validations) shift_rule_ranges(v, edit);
  std::erase_if(sheet.validations, [](const auto& v) { return v.ranges.empty(); });
}

// Every range of the print area follows the edit; a range that vanishes leaves the others,
// the first of them becoming the print area.
void shift_print_areas(cellwright_model::features::PrintSettings& p, const Edit& edit) {
  if (!p.print_area) return;
  std::vector<RangeRef> kept;
  for (const RangeRef& r : p.more_print_areas)
    if (auto m = map_range(r, edit)) kept.push_back(*m);
  p.print_area = map_range(*p.print_area, edit);
  if (!p.print_area && !kept.empty()) {
    p.print_area = kept.front();
    kept.erase(kept.begin());
  }
  p.more_print_areas = std::move(kept);
}

// Manual page breaks and the rows or columns printed on every page belong to their lines, as in
// Excel: they move with the lines around them, a break goes with its deleted line, and the
// titles grow by lines inserted among them and shrink by those deleted.
void shift_page_lines(cellwright_model::features::PrintSettings& p, bool columns,
                      std::uint32_t at, std::uint32_t count, bool insert) {
  auto& breaks = columns ? p.col_breaks : p.row_breaks;
  std::vector<std::uint32_t> kept;
  kept.reserve(breaks.size());
  for (const std::uint32_t b : breaks) {
    // A break stands before its line: a break before the first line would split nothing.
    if (auto m = map_line(b, columns, at, count, insert); m && *m > 0) kept.push_back(*m);
  }
  std::sort(kept.begin(), kept.end());
  kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
  breaks = std::move(kept);
  auto& titles = columns ? p.title_cols : p.title_rows;
  if (!titles) return;
  const std::uint64_t end = std::uint64_t{at} + count;  // one past the edited lines
  const std::uint64_t limit = columns ? kColCount : kRowCount;
  std::uint64_t first = titles->first, last = titles->second;
  if (insert) {
    if (first >= at) first += count;
    if (last >= at) last += count;
    if (first >= limit) {
      titles.reset();
      return;
    }
    last = std::min(last, limit - 1);
  } else {
    // The lines left of the span, its first line moved to the first line past the deletion.
    const auto gone_before = [&](std::uint64_t v) {
      return v < at ? 0 : std::min<std::uint64_t>(v + 1, end) - at;
    };
    if (first >= at && last < end) {
      titles.reset();
      return;
    }
    const std::uint64_t new_first = first < at ? first : (first < end ? at : first - count);
    last -= gone_before(last);
    first = new_first;
  }
  titles = std::make_pair(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last));
}

void shift_filter_and_print(Sheet& sheet, const Edit& edit) {
  if (sheet.autofilter) {
    if (auto r = map_range(sheet.autofilter->range, edit)) {
      sheet.autofilter->range = *r;
    } else {
      sheet.autofilter.reset();
    }
  }
  shift_print_areas(sheet.print, edit);
}

}  // namespace

void shift_table_columns(Table& table, std::uint32_t at, std::uint32_t count, bool insert) {
  const std::uint32_t c0 = table.range.start.col;
  const std::uint32_t c1 = table.range.end.col;
  if (insert) {
    if (!(c0 < at && at <= c1)) return;
    std::uint64_t candidate = table.columns.size() + 1;
    auto taken = [&](const std::string& name) {
      return std::any_of(table.columns.begin(), table.columns.end(), [&](const TableColumn& c) {
        return plv_base::ascii::iequal(c.name, name);
      });
    };
    for (std::uint32_t i = 0; i < count; ++i) {
      std::string name = "Column" + std::to_string(candidate);
      while (taken(name)) name = "Column" + std::to_string(++candidate);
      ++candidate;
      TableColumn col;
      col.name = std::move(name);
      const std::size_t pos = std::size_t{at - c0} + i;
      if (pos >= table.columns.size()) {
        table.columns.push_back(std::move(col));
      } else {
        table.columns.insert(table.columns.begin() + static_cast<std::ptrdiff_t>(pos),
                             std::move(col));
      }
    }
    return;
  }
  const std::uint64_t end = std::uint64_t{at} + count;
  if (end <= c0 || at > c1) return;
  const std::size_t from = std::max(at, c0) - c0;
  const std::size_t to =
      static_cast<std::size_t>(std::min<std::uint64_t>(end, std::uint64_t{c1} + 1) - c0);
  if (table.columns.size() < to) return;
  table.columns.erase(table.columns.begin() + static_cast<std::ptrdiff_t>(from),
                      table.columns.begin() + static_cast<std::ptrdiff_t>(to));
}

Corner anchor_corner(const Sheet& sheet, const Anchor& anchor) {
  const double x = sheet.col_left(anchor.cell.col) + anchor.dx + std::max(0.0f, anchor.width);
  const double y = sheet.row_top(anchor.cell.row) + anchor.dy + std::max(0.0f, anchor.height);
  Corner c;
  c.col = cellwright_model::sheet::line_at(sheet.cols, kColCount, x, sheet.default_col_width);
  c.row = cellwright_model::sheet::line_at(sheet.rows, kRowCount, y, sheet.default_row_height);
  c.x = static_cast<float>(x - sheet.col_left(c.col));
  c.y = static_cast<float>(y - sheet.row_top(c.row));
  if (anchor.mode != AnchorMode::MoveAndSize) return c;
  // An object that moves and sizes with its cells is laid out as if every line showed: over
  // hidden lines its far corner is the cell it covers so.
  using cellwright_model::sheet::cell_bound_span;
  const auto across = cell_bound_span(sheet.cols, sheet.default_col_width, kColCount,
                                      anchor.cell.col, anchor.dx, std::max(0.0f, anchor.width));
  if (across.touches_hidden) {
    c.col = across.to_line;
    c.x = static_cast<float>(across.to_full_offset);
  }
  const auto down = cell_bound_span(sheet.rows, sheet.default_row_height, kRowCount,
                                    anchor.cell.row, anchor.dy, std::max(0.0f, anchor.height));
  if (down.touches_hidden) {
    c.row = down.to_line;
    c.y = static_cast<float>(down.to_full_offset);
  }
  return c;
}

Anchor shift_anchor(const Sheet& sheet, const Anchor& anchor, const Corner& corner, bool columns,
                    std::uint32_t at, std::uint32_t count, bool insert) {
  if (anchor.mode == AnchorMode::Absolute) return anchor;
  const std::uint64_t end = std::uint64_t{at} + count;
  const std::uint32_t limit = (columns ? kColCount : kRowCount) - 1;
  auto move = [&](std::uint32_t v, std::uint32_t inside) -> std::uint32_t {
    if (v < at) return v;
    if (insert)
      return static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{v} + count, limit));
    if (v < end) return inside;
    return v - count;
  };
  Anchor out = anchor;
  std::uint32_t& line = columns ? out.cell.col : out.cell.row;
  line = move(line, at);
  if (anchor.mode == AnchorMode::MoveOnly) return out;
  std::uint32_t ccol = corner.col, crow = corner.row;
  std::uint32_t& v = columns ? ccol : crow;
  v = move(v, line);
  // Measured with every line shown, as the corner was: hidden lines between its corners stay
  // part of the object.
  using cellwright_model::sheet::full_line_start;
  const auto left = [&](std::uint32_t c) {
    return full_line_start(sheet.cols, c, sheet.default_col_width);
  };
  const auto top = [&](std::uint32_t r) {
    return full_line_start(sheet.rows, r, sheet.default_row_height);
  };
  const double w = left(ccol) + corner.x - (left(out.cell.col) + out.dx);
  const double h = top(crow) + corner.y - (top(out.cell.row) + out.dy);
  out.width = static_cast<float>(std::max(0.0, w));
  out.height = static_cast<float>(std::max(0.0, h));
  return out;
}

namespace {

// Embedded documents and form controls kept from a file sit over cells whose moves they cannot
// follow: once cells up to their anchors move, they are marked so that a save leaves them out
// and says so, rather than writing them over other cells.
void unhold_kept_anchors(Sheet& sheet, std::uint32_t first_row, std::uint32_t first_col) {
  const auto& kept = sheet.kept;
  if (!kept || kept->anchors_moved || (kept->embedded_count == 0 && kept->control_count == 0))
    return;
  if (first_row > kept->anchor_last_row || first_col > kept->anchor_last_col) return;
  auto moved = std::make_shared<cellwright_model::preserved::Preserved>(*kept);
  moved->anchors_moved = true;
  sheet.kept = std::move(moved);
}

// A table's totals row is always its last row. Once the rows holding it are deleted, the
// table goes on without one: left on, the data row above would be drawn as totals and left out
// of the table's column references.
void drop_deleted_totals(Table& table, std::uint32_t first_row, std::uint32_t last_row) {
  if (table.totals_row && table.range.end.row >= first_row && table.range.end.row <= last_row)
    table.totals_row = false;
}

}  // namespace

std::vector<GoneColumns> gone_table_columns(
    const Sheet& sheet, std::uint32_t first, std::uint32_t last,
    std::optional<std::pair<std::uint32_t, std::uint32_t>> rows) {
  std::vector<GoneColumns> gone;
  for (const auto& t : sheet.tables) {
    if (rows && (t.range.start.row < rows->first || t.range.end.row > rows->second)) continue;
    const std::uint32_t c0 = t.range.start.col;
    const std::uint32_t lo = std::max(first, c0);
    const std::uint32_t hi = std::min(last, t.range.end.col);
    if (lo > hi) continue;
    GoneColumns g;
    g.table = t.name;
    g.sheet = sheet.name;
    g.whole_table = first <= c0 && t.range.end.col <= last;
    for (const auto& c : t.columns) g.columns.push_back(c.name);
    g.first = std::min<std::size_t>(lo - c0, g.columns.size());
    g.count = std::min<std::size_t>(std::size_t{hi} - c0 + 1, g.columns.size()) - g.first;
    gone.push_back(std::move(g));
  }
  return gone;
}

namespace {

// A structured reference of table `g.table` after its gone columns; none for #REF!. A span
// whose end column is gone ends at the next column left on that side, as A1:C1 ends at B1
// once column C goes.
std::optional<ast::StructRef> follow_gone(const ast::StructRef& ref, const GoneColumns& g) {
  if (g.whole_table) return std::nullopt;
  if (!ref.first_column) return ref;
  const auto position = [&](const std::string& name) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < g.columns.size(); ++i)
      if (plv_base::ascii::iequal(g.columns[i], name)) return i;
    return std::nullopt;
  };
  const auto p1 = position(*ref.first_column);
  const auto p2 = ref.last_column ? position(*ref.last_column) : p1;
  // A name the table did not have stays as written: it gave #REF! already.
  if (!p1 || !p2) return ref;
  const std::size_t end = g.first + g.count;
  const auto is_gone = [&](std::size_t p) { return p >= g.first && p < end; };
  const std::size_t lo = std::min(*p1, *p2), hi = std::max(*p1, *p2);
  if (is_gone(lo) && is_gone(hi)) return std::nullopt;
  if (!is_gone(lo) && !is_gone(hi)) return ref;
  // One end is gone and the other lies beyond the band, so the neighbours named here exist.
  ast::StructRef out = ref;
  const auto follow = [&](std::optional<std::string>& name, std::size_t p) {
    if (!is_gone(p)) return;
    name = p == lo ? g.columns[end] : g.columns[g.first - 1];
  };
  follow(out.first_column, *p1);
  if (out.last_column) follow(out.last_column, *p2);
  if (out.last_column && plv_base::ascii::iequal(*out.first_column, *out.last_column))
    out.last_column.reset();
  return out;
}

// `expr` after the gone columns, reading a reference without a table name in the table
// `holder` (empty when its formula stands in none); null when nothing changed.
cellwright_model::cell::ExprHandle follow_gone_columns(const ast::Expr& expr,
                                                       const std::vector<GoneColumns>& gone,
                                                       std::string_view holder) {
  bool changed = false;
  ast::Expr out = ast::Expr::map(expr, [&](ast::Expr e) {
    if (e.kind != ast::Kind::StructRef || !e.sref) return e;
    const std::string_view table = e.sref->table.empty() ? holder : e.sref->table;
    if (table.empty()) return e;
    for (const auto& g : gone) {
      if (!plv_base::ascii::iequal(table, g.table)) continue;
      auto kept = follow_gone(*e.sref, g);
      changed = changed || kept != *e.sref;
      if (!kept) return ast::Expr::make_error(cellwright_core::value::CellError::Ref);
      *e.sref = std::move(*kept);
    }
    return e;
  });
  return changed ? std::make_shared<const ast::Expr>(std::move(out))
                 : cellwright_model::cell::ExprHandle();
}

// The first table of `sheet` holding `pos`, as a formula's own table is found when it runs.
std::string_view table_holding(const Sheet& sheet, CellRef pos) {
  const auto* t = sheet.table_at(pos.row, pos.col);
  return t ? std::string_view(t->name) : std::string_view();
}

// The formula texts of a sheet's conditional formats and validations, each with the ranges
// of its rule. A colour-scale, data-bar or icon point given by a formula names cells as much
// as a rule formula does.
template <class F>
void for_each_cf_formula(cellwright_model::features::CondFormat& cf, F&& apply) {
  using cellwright_model::features::CfRule;
  const auto point = [&](cellwright_model::features::CfValueKind& v) {
    if (v.kind == cellwright_model::features::CfValueKind::Kind::Formula) apply(v.formula);
  };
  if (auto* c = std::get_if<CfRule::CellIs>(&cf.rule.kind)) {
    apply(c->a);
    if (c->b) apply(*c->b);
  } else if (auto* e = std::get_if<CfRule::Expression>(&cf.rule.kind)) {
    apply(e->formula);
  } else if (auto* scale = std::get_if<CfRule::ColorScale>(&cf.rule.kind)) {
    for (auto& stop : scale->stops) point(stop.first);
  } else if (auto* bar = std::get_if<CfRule::DataBar>(&cf.rule.kind)) {
    point(bar->min);
    point(bar->max);
  } else if (auto* icons = std::get_if<CfRule::IconSet>(&cf.rule.kind)) {
    for (auto& t : icons->thresholds) point(t);
  }
}

template <class F>
void for_each_rule_formula(Sheet& sheet, F&& fn) {
  for (auto& cf : sheet.cond_formats)
    for_each_cf_formula(cf, [&](std::string& text) { fn(text, cf.ranges); });
  for (auto& v : sheet.validations) {
    fn(v.f1, v.ranges);
    if (v.f2) fn(*v.f2, v.ranges);
  }
}

// An in-workbook link target through `fn`, which gets it without a leading "#". A place
// that is gone keeps a sheet, as "Sheet1!#REF!": a bare "#REF!" would be saved as the place
// "REF!" once the leading "#" of the location is dropped. `home` is that sheet for a target
// that names none (a table's columns).
template <class F>
void follow_link(cellwright_model::features::Hyperlink& link, std::string_view home, F&& fn) {
  if (link.external) return;
  const bool hash = !link.target.empty() && link.target.front() == '#';
  const std::string bare = hash ? link.target.substr(1) : link.target;
  std::optional<std::string> t = fn(bare);
  if (!t) return;
  if (*t == "#REF!") {
    const auto bang = bare.rfind('!');
    t = (bang == std::string::npos ? cellwright_formula::printer::quote_sheet(home) + "!"
                                   : bare.substr(0, bang + 1)) +
        *t;
  }
  link.target = hash ? "#" + *t : *t;
}

// Whether the sheet holds formula texts beside its cells' that may name other places.
bool has_places_beside_cells(const Sheet& sheet) {
  return !sheet.tables.empty() || !sheet.cond_formats.empty() || !sheet.validations.empty() ||
         !sheet.charts.empty() || !sheet.sparklines.empty() || !sheet.pivots.empty() ||
         !sheet.hyperlinks.empty();
}

}  // namespace

void refer_gone_columns(Workbook& workbook, const std::vector<GoneColumns>& gone) {
  if (gone.empty()) return;
  rewrite_formulas(workbook, [&](std::size_t si, CellRef pos, const ast::Expr& expr) {
    return follow_gone_columns(expr, gone, table_holding(*workbook.sheets[si], pos));
  });
  const auto in_table = [&](std::string_view holder) {
    return [&gone, holder](ast::Expr e) {
      auto kept = follow_gone_columns(e, gone, holder);
      return kept ? *kept : e;
    };
  };
  const auto follow = [&](std::string& text, std::string_view holder) {
    if (auto moved = adjust_text(text, in_table(holder))) text = std::move(*moved);
  };
  // The sheet of the table a link target names, where a place of it that is gone is put.
  const auto home_of = [&](std::string_view target, std::string_view own) -> std::string_view {
    if (!target.empty() && target.front() == '#') target.remove_prefix(1);
    const auto e = parse_formula(target);
    if (e && e->kind == ast::Kind::StructRef && e->sref)
      for (const auto& g : gone)
        if (plv_base::ascii::iequal(g.table, e->sref->table)) return g.sheet;
    return own;
  };
  // A name stands in no table: only the references that name theirs follow.
  for (auto& name : workbook.names) follow(name.formula, {});
  for (std::size_t si = 0; si < workbook.sheets.size(); ++si) {
    if (!has_places_beside_cells(*workbook.sheet(si))) continue;
    Sheet& sheet = *workbook.sheet_mut(si);
    // A column formula is written in its own table and is saved with it.
    for (auto& t : sheet.tables)
      for (auto& c : t.columns)
        if (c.formula) follow(*c.formula, t.name);
    // A rule's formulas are written as they apply at the first cell of its first range, and
    // read, as a cell's are, in the table holding the cell they are worked out for.
    for_each_rule_formula(sheet, [&](std::string& text, const std::vector<RangeRef>& ranges) {
      follow(text,
             ranges.empty() ? std::string_view() : table_holding(sheet, ranges.front().start));
    });
    // Series, sparkline ranges, report sources and link places stand in no table either.
    for (auto& c : sheet.charts) {
      rewrite_series_texts(c, in_table({}));
      if (c.source) follow(*c.source, {});
    }
    if (!sheet.sparklines.empty()) rewrite_sparkline_texts(sheet, in_table({}));
    for (auto& p : sheet.pivots) {
      // A source naming a table that is gone whole names no cells any more; left as it was,
      // the report would be saved as read, drawing from a table the file no longer has.
      std::string_view named = plv_base::ascii::trim_c_space(p.source);
      if (!named.empty() && named.front() == '=') named.remove_prefix(1);
      if (std::any_of(gone.begin(), gone.end(), [&](const GoneColumns& g) {
            return g.whole_table && plv_base::ascii::iequal(g.table, named);
          }))
        p.source = "#REF!";
      else
        follow(p.source, {});
    }
    for (auto& [cell, link] : sheet.hyperlinks)
      follow_link(link, home_of(link.target, sheet.name),
                  [&](const std::string& bare) { return adjust_text(bare, in_table({})); });
  }
  // Kept chart sheets draw from table columns as a sheet's charts do.
  if (workbook.kept)
    if (auto kept =
            cellwright_xlsx::passthrough::rewrite_chart_formulas(*workbook.kept, {}, in_table({})))
      workbook.kept = kept;
}

void rewrite_places_beside_cells(Workbook& workbook,
                                 const std::function<ast::Expr(ast::Expr)>& fn) {
  const auto follow = [&](std::string& text) {
    if (auto t = adjust_text(text, fn)) text = std::move(*t);
  };
  for (auto& name : workbook.names) follow(name.formula);
  for (std::size_t si = 0; si < workbook.sheets.size(); ++si) {
    if (!has_places_beside_cells(*workbook.sheet(si))) continue;
    Sheet& sheet = *workbook.sheet_mut(si);
    for (auto& t : sheet.tables)
      for (auto& c : t.columns)
        if (c.formula) follow(*c.formula);
    for_each_rule_formula(sheet, [&](std::string& text, const auto&) { follow(text); });
    for (auto& c : sheet.charts) {
      rewrite_series_texts(c, fn);
      if (c.source) follow(*c.source);
    }
    if (!sheet.sparklines.empty()) rewrite_sparkline_texts(sheet, fn);
    for (auto& p : sheet.pivots) follow(p.source);
    for (auto& [cell, link] : sheet.hyperlinks)
      follow_link(link, sheet.name,
                  [&](const std::string& bare) { return adjust_text(bare, fn); });
  }
  if (workbook.kept)
    if (auto kept = cellwright_xlsx::passthrough::rewrite_chart_formulas(*workbook.kept, {}, fn))
      workbook.kept = kept;
}

void shift_sheet_features(Sheet& sheet, bool columns, std::uint32_t at, std::uint32_t count,
                          bool insert) {
  const Edit edit = line_edit(columns, at, count, insert);
  unhold_kept_anchors(sheet, columns ? 0 : at, columns ? at : 0);
  // Far corners are measured while the line sizes are still the old ones.
  std::vector<Corner> corners;
  corners.reserve(sheet.charts.size() + sheet.images.size() + sheet.shapes.size());
  for (const auto& c : sheet.charts) corners.push_back(anchor_corner(sheet, c.anchor));
  for (const auto& i : sheet.images) corners.push_back(anchor_corner(sheet, i.anchor));
  for (const auto& s : sheet.shapes) corners.push_back(anchor_corner(sheet, s.anchor));

  auto& lines = columns ? sheet.cols : sheet.rows;
  cellwright_model::sheet::LineMap moved;
  for (auto& [line, info] : lines) {
    if (auto m = map_line(line, columns, at, count, insert))
      moved.emplace_hint(moved.end(), *m, info);
  }
  lines = std::move(moved);

  shift_ranges(sheet, edit);
  std::vector<Table> tables;
  tables.reserve(sheet.tables.size());
  for (auto& t : sheet.tables) {
    auto r = map_range(t.range, edit);
    if (!r) continue;
    if (columns) shift_table_columns(t, at, count, insert);
    if (!columns && !insert) drop_deleted_totals(t, at, at + count - 1);
    t.range = *r;
    if (!t.columns.empty()) tables.push_back(std::move(t));
  }
  sheet.tables = std::move(tables);
  if (sheet.autofilter) {
    if (auto r = map_range(sheet.autofilter->range, edit)) {
      sheet.autofilter->range = *r;
    } else {
      sheet.autofilter.reset();
    }
  }
  map_keys_by_line(sheet.cell_pictures, columns, at, count, insert);
  map_keys_by_line(sheet.comments, columns, at, count, insert);
  map_keys_by_line(sheet.hyperlinks, columns, at, count, insert);
  reports_follow(sheet, edit);

  std::size_t k = 0;
  for (auto& c : sheet.charts)
    c.anchor = shift_anchor(sheet, c.anchor, corners[k++], columns, at, count, insert);
  for (auto& i : sheet.images)
    i.anchor = shift_anchor(sheet, i.anchor, corners[k++], columns, at, count, insert);
  for (auto& s : sheet.shapes)
    s.anchor = shift_anchor(sheet, s.anchor, corners[k++], columns, at, count, insert);

  // A sparkline goes with its cell, as a comment does, whether its line is deleted or pushed
  // past the last one: left at a deleted row, it would share its cell with the sparkline that
  // moves up into it, and a saved file would hold two sparklines in one cell.
  std::erase_if(sheet.sparklines, [&](auto& sp) {
    std::uint32_t& v = columns ? sp.cell.col : sp.cell.row;
    if (auto m = map_line(v, columns, at, count, insert)) {
      v = *m;
      return false;
    }
    return true;
  });
  shift_print_areas(sheet.print, edit);
  shift_page_lines(sheet.print, columns, at, count, insert);
}

// A rule over whole columns keeps its place when rows are inserted above its first row, so
// its first cell is a new one; the rewrite read its formulas as standing at the old first cell,
// which the inserted rows carried down, and a rule "=B1>5" over B:B would compare each cell
// with the one below it. They are moved back up to the first cell (across, for rows).
void anchor_whole_line_rules(Sheet& sheet, bool columns, std::uint32_t count) {
  const auto back = [&](auto& rule) {
    if (rule.ranges.empty()) return;
    const RangeRef& first = rule.ranges.front();
    if (!(columns ? first.is_whole_rows() : first.is_whole_cols())) return;
    const CellRef to = first.start;
    const CellRef from =
        columns ? CellRef(to.row, to.col + count) : CellRef(to.row + count, to.col);
    if (!from.is_valid()) return;
    data::move_rule_formulas(rule, from, to);
  };
  for (auto& cf : sheet.cond_formats) back(cf);
  for (auto& v : sheet.validations) back(v);
}

void shift_cell_features(Sheet& sheet, const Edit& edit) {
  if (edit.kind == Edit::Kind::InsertCells || edit.kind == Edit::Kind::DeleteCells)
    unhold_kept_anchors(sheet, edit.band.start.row, edit.band.start.col);
  shift_ranges(sheet, edit);
  const bool cells = edit.kind == Edit::Kind::InsertCells || edit.kind == Edit::Kind::DeleteCells;
  std::vector<Table> tables;
  tables.reserve(sheet.tables.size());
  for (auto& t : sheet.tables) {
    if (cells && edit.axis == Axis::Cols && t.range.start.row >= edit.band.start.row &&
        t.range.end.row <= edit.band.end.row) {
      shift_table_columns(t, edit.band.start.col, edit.band.end.col - edit.band.start.col + 1,
                          edit.kind == Edit::Kind::InsertCells);
    }
    auto r = map_range(t.range, edit);
    if (!r) continue;
    if (edit.kind == Edit::Kind::DeleteCells && edit.axis == Axis::Rows &&
        edit.band.start.col <= t.range.start.col && t.range.end.col <= edit.band.end.col)
      drop_deleted_totals(t, edit.band.start.row, edit.band.end.row);
    t.range = *r;
    if (!t.columns.empty()) tables.push_back(std::move(t));
  }
  sheet.tables = std::move(tables);
  shift_filter_and_print(sheet, edit);
  map_keys_by_edit(sheet.cell_pictures, edit);
  map_keys_by_edit(sheet.comments, edit);
  map_keys_by_edit(sheet.hyperlinks, edit);
  reports_follow(sheet, edit);
  std::erase_if(sheet.sparklines, [&](auto& sp) {
    auto r = map_range(RangeRef::single(sp.cell), edit);
    if (r) sp.cell = r->start;
    return !r;
  });
}

std::optional<std::string> adjust_text(std::string_view text,
                                       const std::function<ast::Expr(ast::Expr)>& fn) {
  auto expr = parse_formula(text);
  if (!expr) return std::nullopt;
  const std::string before = cellwright_formula::printer::print(*expr);
  const std::string after = cellwright_formula::printer::print(fn(std::move(*expr)));
  if (after == before) return std::nullopt;
  return (!text.empty() && text.front() == '=') ? "=" + after : after;
}

void rewrite_rule_texts(Workbook& workbook, const TextFn& fn) {
  auto apply = [&](std::string& text, const std::string& sheet) {
    if (auto t = fn(text, sheet)) text = std::move(*t);
  };
  for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
    const Sheet& view = *workbook.sheet(i);
    bool any = !view.cond_formats.empty() || !view.validations.empty() || !view.tables.empty() ||
               !view.charts.empty() || !view.pivots.empty() || !view.hyperlinks.empty();
    if (!any) continue;
    Sheet& s = *workbook.sheet_mut(i);
    const std::string name = s.name;
    for_each_rule_formula(s, [&](std::string& text, const auto&) { apply(text, name); });
    for (auto& t : s.tables) {
      for (auto& c : t.columns) {
        if (c.formula) apply(*c.formula, name);
      }
    }
    for (auto& c : s.charts) {
      if (c.source) apply(*c.source, name);
    }
    for (auto& p : s.pivots) apply(p.source, name);
    for (auto& [cell, link] : s.hyperlinks) {
      // A target without a sheet names a defined name, which follows by itself.
      follow_link(link, name, [&](const std::string& bare) -> std::optional<std::string> {
        if (bare.find('!') == std::string::npos) return std::nullopt;
        return fn(bare, name);
      });
    }
  }
}

void series_follow(Workbook& workbook, std::string_view edited, const Edit& edit) {
  for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
    const Sheet& view = *workbook.sheet(i);
    if (view.charts.empty() && view.sparklines.empty()) continue;
    Sheet& s = *workbook.sheet_mut(i);
    const std::string own = s.name;
    const auto moved = [&](ast::Expr e) { return adj::adjust(std::move(e), own, edited, edit); };
    for (auto& c : s.charts) rewrite_series_texts(c, moved);
    rewrite_sparkline_texts(s, moved);
  }
  // Kept chart sheets draw from these cells too.
  if (workbook.kept)
    if (auto kept = cellwright_xlsx::passthrough::rewrite_chart_formulas(
            *workbook.kept, edited,
            [&](ast::Expr e) { return adj::adjust(std::move(e), "", edited, edit); }))
      workbook.kept = kept;
}

void rewrite(Workbook& workbook, std::string_view edited, const Edit& edit) {
  edit::rewrite_all_formulas(workbook, edited, edit);
  series_follow(workbook, edited, edit);
  // Rule formulas, chart sources, pivot sources and link targets must not keep pointing at
  // the old places either.
  rewrite_rule_texts(workbook, [&](const std::string& text, const std::string& own) {
    return adjust_text(text,
                       [&](ast::Expr e) { return adj::adjust(std::move(e), own, edited, edit); });
  });
}

ast::Expr name_sheet(ast::Expr expr, const std::string& name) {
  return ast::Expr::map(std::move(expr), [&](ast::Expr e) {
    if (e.kind == ast::Kind::Ref && e.ref && e.ref->sheet.kind == ast::SheetSel::Kind::Current)
      e.ref->sheet = ast::SheetSel::one(name);
    return e;
  });
}

void name_sheet_in(std::string& text, const std::string& name) {
  if (auto t = adjust_text(text, [&](ast::Expr e) { return name_sheet(std::move(e), name); }))
    text = std::move(*t);
}

RangeRef report_area(const cellwright_model::features::PivotTable& pt) {
  if (!pt.last_range) return RangeRef::single(pt.anchor);
  const RangeRef& r = *pt.last_range;
  return RangeRef(CellRef(std::min(pt.anchor.row, r.start.row), std::min(pt.anchor.col, r.start.col)),
                  CellRef(std::max(pt.anchor.row, r.end.row), std::max(pt.anchor.col, r.end.col)));
}

namespace {

bool meets(const RangeRef& a, const RangeRef& b) { return a.intersection(b).has_value(); }

}  // namespace

std::optional<std::string> report_in_the_way(const Sheet& sheet, const RangeRef& block,
                                             const std::optional<RangeRef>& moving) {
  for (const auto& pt : sheet.pivots) {
    const RangeRef area = report_area(pt);
    if (meets(area, block) && !(moving && moving->contains_range(area)))
      return "Cannot change this part of a PivotTable report.";
  }
  return std::nullopt;
}

std::vector<std::string> take_deleted_reports(Sheet& sheet, bool columns, std::uint32_t at,
                                              std::uint32_t last) {
  std::vector<std::string> gone;
  std::erase_if(sheet.pivots, [&](const cellwright_model::features::PivotTable& pt) {
    const RangeRef area = report_area(pt);
    const bool inside = columns ? at <= area.start.col && area.end.col <= last
                                : at <= area.start.row && area.end.row <= last;
    if (inside) gone.push_back(pt.name);
    return inside;
  });
  return gone;
}

std::optional<std::string> cut_features_follow(Workbook& workbook, std::size_t from,
                                               std::size_t to, const Edit& edit) {
  using cellwright_model::features::CondFormat;
  using cellwright_model::features::PivotTable;
  const RangeRef& cut = edit.src;
  const bool across = from != to;
  // Where the cut cells landed; those pushed past the sheet's edge were dropped.
  const RangeRef landed(
      edit.dest,
      CellRef(static_cast<std::uint32_t>(std::min<std::uint64_t>(
                  std::uint64_t{edit.dest.row} + (cut.end.row - cut.start.row), kRowCount - 1)),
              static_cast<std::uint32_t>(std::min<std::uint64_t>(
                  std::uint64_t{edit.dest.col} + (cut.end.col - cut.start.col), kColCount - 1))));

  // Tables and reports held whole by the cut go along; one that would land on another table
  // or report refuses the paste, as two of them cannot share cells.
  const Sheet& view = *workbook.sheet(from);
  const Sheet& target = *workbook.sheet(to);
  std::vector<std::pair<std::size_t, RangeRef>> tables;  // index on `from`, new range
  for (std::size_t i = 0; i < view.tables.size(); ++i)
    if (cut.contains_range(view.tables[i].range))
      if (auto r = map_range(view.tables[i].range, edit)) tables.emplace_back(i, *r);
  std::vector<std::pair<std::size_t, RangeRef>> reports;  // index on `from`, new area
  for (std::size_t i = 0; i < view.pivots.size(); ++i) {
    const RangeRef area = report_area(view.pivots[i]);
    if (cut.contains_range(area))
      if (auto r = map_range(area, edit)) reports.emplace_back(i, *r);
  }
  const auto moving = [&](const auto& list, std::size_t i) {
    return !across && std::any_of(list.begin(), list.end(), [&](const auto& m) { return m.first == i; });
  };
  for (const auto& [i, r] : tables) {
    for (std::size_t j = 0; j < target.tables.size(); ++j)
      if (!moving(tables, j) && meets(r, target.tables[j].range))
        return "A table can't overlap another table.";
    for (std::size_t j = 0; j < target.pivots.size(); ++j)
      if (!moving(reports, j) && meets(r, report_area(target.pivots[j])))
        return "A PivotTable report cannot overlap a table.";
  }
  for (const auto& [i, r] : reports) {
    for (std::size_t j = 0; j < target.pivots.size(); ++j)
      if (!moving(reports, j) && meets(r, report_area(target.pivots[j])))
        return "A PivotTable report cannot overlap another PivotTable report.";
    for (std::size_t j = 0; j < target.tables.size(); ++j)
      if (!moving(tables, j) && meets(r, target.tables[j].range))
        return "A PivotTable report cannot overlap a table.";
  }

  Sheet& src = *workbook.sheet_mut(from);
  const std::string src_name = src.name;
  std::vector<Table> gone_tables;
  std::vector<PivotTable> gone_reports;
  for (const auto& [i, r] : tables) {
    Table& t = src.tables[i];
    t.range = r;
    if (!across) continue;
    // A column formula names the cells of the sheet it was written on.
    for (auto& c : t.columns)
      if (c.formula) name_sheet_in(*c.formula, src_name);
    gone_tables.push_back(std::move(t));
  }
  if (!across) {
    reports_follow(src, edit);
  } else {
    for (const auto& [i, r] : reports) {
      PivotTable& pt = src.pivots[i];
      if (auto a = map_range(RangeRef::single(pt.anchor), edit)) pt.anchor = a->start;
      if (pt.last_range) pt.last_range = map_range(*pt.last_range, edit);
      name_sheet_in(pt.source, src_name);
      gone_reports.push_back(std::move(pt));
    }
  }
  const auto erase_at = [](auto& list, const auto& taken) {
    for (auto it = taken.rbegin(); it != taken.rend(); ++it)
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(it->first));
  };
  if (across) {
    erase_at(src.tables, tables);
    erase_at(src.pivots, reports);
  }

  // A rule goes along with the part of its cells that is cut; the rest of it stays. The part
  // that goes is a rule of its own, its formulas written at its own first cell as they read
  // there before the move: `rewrite` then makes them name what they named, as the moved cells'
  // formulas do.
  std::vector<CondFormat> moved_rules;
  for (CondFormat& cf : src.cond_formats) {
    if (cf.ranges.empty()) continue;
    std::vector<RangeRef> inside;
    for (const RangeRef& r : cf.ranges)
      if (auto part = r.intersection(cut)) inside.push_back(*part);
    if (inside.empty()) continue;
    CondFormat part = cf;
    part.ranges = inside;
    data::move_rule_formulas(part, cf.ranges.front().start, inside.front().start);
    map_list(part.ranges, edit);
    if (across) for_each_cf_formula(part, [&](std::string& text) { name_sheet_in(text, src_name); });
    if (!part.ranges.empty()) moved_rules.push_back(std::move(part));
    data::remove_rule_cells(cf, cut);
  }
  std::erase_if(src.cond_formats, [](const CondFormat& c) { return c.ranges.empty(); });

  // The pasted cells replace what stood there, with the rules over it.
  Sheet& dst = *workbook.sheet_mut(to);
  for (CondFormat& cf : dst.cond_formats) data::remove_rule_cells(cf, landed);
  std::erase_if(dst.cond_formats, [](const CondFormat& c) { return c.ranges.empty(); });
  for (auto& cf : moved_rules) dst.cond_formats.push_back(std::move(cf));
  for (auto& t : gone_tables) dst.tables.push_back(std::move(t));
  // The PivotCharts of a report that went to another sheet stay bound to it there, so that a
  // refresh still redraws them.
  for (auto& p : gone_reports) {
    cellwright_engine::pivot::relink_charts(
        workbook, src_name, p.name, cellwright_engine::pivot::chart_link(dst.name, p.name));
    dst.pivots.push_back(std::move(p));
  }

  // The AutoFilter of a list cut whole goes along: left behind, it would filter the empty cells
  // the list left. Onto another sheet that has an AutoFilter of its own it stays, as a sheet
  // holds one. The rows its criteria hide go along too: shown again where the list was, hidden
  // where its cells are now.
  if (src.autofilter && cut.contains_range(src.autofilter->range) && (!across || !dst.autofilter)) {
    if (auto r = map_range(src.autofilter->range, edit)) {
      const RangeRef was = src.autofilter->range;
      std::vector<std::uint32_t> hidden;  // offsets of the hidden data rows
      if (!src.autofilter->criteria.empty()) {
        for (auto it = src.rows.upper_bound(was.start.row);
             it != src.rows.end() && it->first <= was.end.row; ++it) {
          if (!it->second.hidden) continue;
          hidden.push_back(it->first - was.start.row);
          it->second.hidden = false;
        }
      }
      auto moved = std::move(*src.autofilter);
      src.autofilter.reset();
      moved.range = *r;
      for (const std::uint32_t off : hidden)
        if (std::uint64_t{r->start.row} + off <= r->end.row)
          dst.rows[r->start.row + off].hidden = true;
      dst.autofilter = std::move(moved);
    }
  }
  return std::nullopt;
}

void cancel_copy_mode(Session& session) {
  const DocState* doc = session.active_doc();
  if (doc != nullptr && session.clipboard && session.clipboard->source_uid == doc->uid)
    session.clipboard.reset();
}

}  // namespace cellwright_engine::cmd::sheet
