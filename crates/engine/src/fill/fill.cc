// `fill::fill`: the fill handle and the four fill directions. Each source column (or row) is
// one line; its pattern, or each cell's own pattern, continues into the target, and formula
// cells are copied with their relative references moved.
#include "fill/fill.h"

#include <algorithm>
#include <memory>
#include <span>

#include "cellwright_formula/adjust.h"
#include "cellwright_formula/shared_tree.h"
#include "cmd/data/validation.h"
#include "cmd/sheet/sheet.h"

namespace cellwright_engine::fill {

namespace {

using cellwright_model::cell::Cell;
using cellwright_model::cell::CellPicture;
using cellwright_model::cell::Formula;
using cellwright_model::cell::FormulaRef;

// Where each write goes and what it stores there, side by side, so that the cells of a run
// go to the store as they lie; an empty cell clears its position.
struct Writes {
  std::vector<CellRef> pos;
  std::vector<Cell> cells;
  void push(CellRef at, Cell cell) {
    pos.push_back(at);
    cells.push_back(std::move(cell));
  }
};

std::string_view format_code(const cmd::Workbook& wb, const Cell* cell) {
  return wb.styles.get(cell != nullptr ? cell->style : 0).num_fmt.text();
}

// The formula moved by the offset from `from` to `to`; the same formula when it has no tree.
FormulaRef moved_formula(const FormulaRef& f, CellRef from, CellRef to) {
  auto e = f->expr_arc();
  if (!e) return f;
  auto x = cellwright_formula::adjust::shift_relative(*e, std::int64_t{to.row} - from.row,
                                                      std::int64_t{to.col} - from.col);
  // Kept in shared form, as a typed formula is: the copies of a filled formula
  // then hold one tree between them and print their texts only when asked.
  auto shared = cellwright_formula::shared_tree::share(std::move(x));
  return FormulaRef::make(
      Formula::from_shared({std::move(shared.tree), shared.origin.row, shared.origin.col}));
}

// Whether moving `f` from `from` to `to` keeps its shared tree and only moves
// its origin: no relative reference then leaves the sheet.
bool moves_whole(const FormulaRef& f, CellRef from, CellRef to) {
  if (!f->shared_expr()) return false;
  const FormulaRef moved = moved_formula(f, from, to);
  return moved->shared_expr() == f->shared_expr() &&
         std::int64_t{moved->origin_row()} - f->origin_row() == std::int64_t{to.row} - from.row &&
         std::int64_t{moved->origin_col()} - f->origin_col() == std::int64_t{to.col} - from.col;
}

// Where the copies of a source band go: the fill runs along rows (or columns) `lo`..`hi` of
// the source and writes `positions` lines past them, forward or backward, over the cross
// lines `cross_lo`..`cross_hi`.
struct Band {
  bool vertical, forward;
  std::uint32_t lo, hi, cross_lo, cross_hi;
  std::uint64_t positions;
  std::uint32_t len() const { return hi - lo + 1; }
  RangeRef block(std::uint32_t a, std::uint32_t b, std::uint32_t x, std::uint32_t y) const {
    return vertical ? RangeRef(CellRef(a, x), CellRef(b, y))
                    : RangeRef(CellRef(x, a), CellRef(y, b));
  }
  // The target lines whose source is p (forward: p..q along the target, from its near end).
  RangeRef copies(std::uint64_t p, std::uint64_t q, std::uint32_t x, std::uint32_t y) const {
    if (forward)
      return block(static_cast<std::uint32_t>(hi + 1 + p), static_cast<std::uint32_t>(hi + 1 + q),
                   x, y);
    return block(static_cast<std::uint32_t>(lo - 1 - q), static_cast<std::uint32_t>(lo - 1 - p), x,
                 y);
  }
  RangeRef target() const { return copies(0, positions - 1, cross_lo, cross_hi); }
};

// `add` joined to one of the first `count` ranges of `ranges` that it continues exactly, or
// appended. The copies of one fill never touch each other, so only the rule's own ranges are
// looked at, which keeps a long fill of many separate copies linear.
void add_range(std::vector<RangeRef>& ranges, std::size_t count, const RangeRef& add) {
  for (std::size_t i = 0; i < count; ++i) {
    RangeRef& r = ranges[i];
    const bool rows_alike = r.start.col == add.start.col && r.end.col == add.end.col;
    const bool cols_alike = r.start.row == add.start.row && r.end.row == add.end.row;
    if ((rows_alike && (r.end.row + 1 == add.start.row || add.end.row + 1 == r.start.row)) ||
        (cols_alike && (r.end.col + 1 == add.start.col || add.end.col + 1 == r.start.col))) {
      r = RangeRef(
          CellRef(std::min(r.start.row, add.start.row), std::min(r.start.col, add.start.col)),
          CellRef(std::max(r.end.row, add.end.row), std::max(r.end.col, add.end.col)));
      return;
    }
  }
  ranges.push_back(add);
}

// Conditional formats and validations go with the filled cells as the cells' own formats do:
// a rule that covers a source cell covers its copies afterwards, and the copies leave the rules
// they lay under before. A rule's formulas are written for the first cell of its first range,
// so they are moved when that cell changes.
template <class Rules>
void carry_rules(Rules& rules, const Band& band) {
  const RangeRef target = band.target();
  const RangeRef source = band.block(band.lo, band.hi, band.cross_lo, band.cross_hi);
  const std::uint32_t len = band.len();
  for (auto& rule : rules) {
    if (rule.ranges.empty()) continue;
    std::vector<RangeRef> copies;
    for (const RangeRef& r : rule.ranges) {
      const auto part = r.intersection(source);
      if (!part) continue;
      const std::uint32_t a = (band.vertical ? part->start.row : part->start.col) - band.lo;
      const std::uint32_t b = (band.vertical ? part->end.row : part->end.col) - band.lo;
      const std::uint32_t x = band.vertical ? part->start.col : part->start.row;
      const std::uint32_t y = band.vertical ? part->end.col : part->end.row;
      // Backward, the source line nearest the target is the first to be copied.
      const std::uint32_t near = band.forward ? a : len - 1 - b;
      const std::uint32_t far = band.forward ? b : len - 1 - a;
      if (near == 0 && far == len - 1) {
        copies.push_back(band.copies(0, band.positions - 1, x, y));
        continue;
      }
      for (std::uint64_t start = 0; start + near < band.positions; start += len)
        copies.push_back(
            band.copies(start + near, std::min(start + far, band.positions - 1), x, y));
    }
    const bool unchanged = copies.size() == 1 && copies.front() == target &&
                           std::any_of(rule.ranges.begin(), rule.ranges.end(),
                                       [&](const RangeRef& r) { return r.contains_range(target); });
    if (unchanged) continue;
    const CellRef anchor = rule.ranges.front().start;
    std::vector<RangeRef> kept;
    for (const RangeRef& r : rule.ranges) {
      for (const RangeRef& piece : cmd::data::subtract_range(r, target)) kept.push_back(piece);
    }
    const std::size_t own = kept.size();
    for (const RangeRef& c : copies) add_range(kept, own, c);
    rule.ranges = std::move(kept);
    if (rule.ranges.empty() || rule.ranges.front().start == anchor) continue;
    cmd::data::move_rule_formulas(rule, anchor, rule.ranges.front().start);
  }
  std::erase_if(rules, [](const auto& c) { return c.ranges.empty(); });
}

// A merged area of the source is a format of its cells as well: each whole copy of it in the
// target is merged the same way, as a filled month heading over two columns gives the next
// months over two columns each, and the merged areas the copies land on give way to them. A
// source without merged areas leaves the target's as they are.
// Gives the copies made.
std::vector<RangeRef> carry_merges(std::vector<RangeRef>& merges, const Band& band) {
  const RangeRef source = band.block(band.lo, band.hi, band.cross_lo, band.cross_hi);
  const std::uint32_t len = band.len();
  std::vector<RangeRef> copies;
  for (const RangeRef& m : merges) {
    if (!source.contains_range(m)) continue;
    const std::uint32_t a = (band.vertical ? m.start.row : m.start.col) - band.lo;
    const std::uint32_t b = (band.vertical ? m.end.row : m.end.col) - band.lo;
    const std::uint32_t x = band.vertical ? m.start.col : m.start.row;
    const std::uint32_t y = band.vertical ? m.end.col : m.end.row;
    const std::uint32_t near = band.forward ? a : len - 1 - b;
    const std::uint32_t far = band.forward ? b : len - 1 - a;
    for (std::uint64_t start = 0; start + far < band.positions; start += len)
      copies.push_back(band.copies(start + near, start + far, x, y));
  }
  if (copies.empty()) return copies;
  const RangeRef target = band.target();
  std::erase_if(merges, [&](const RangeRef& m) { return m.intersection(target).has_value(); });
  merges.insert(merges.end(), copies.begin(), copies.end());
  return copies;
}

}  // namespace

Done fill(cmd::Ctx& ctx, std::size_t si, const RangeRef& source, const RangeRef& target,
          Mode mode, bool shown_rows) {
  const cmd::Workbook& wb = ctx.workbook;
  const cmd::Sheet* sheet = wb.sheet(si);
  if (sheet == nullptr) return {};
  const bool may_filter = shown_rows && (sheet->autofilter || !sheet->tables.empty());

  const std::uint32_t r0 = source.start.row, r1 = source.end.row;
  const std::uint32_t c0 = source.start.col, c1 = source.end.col;
  const std::uint32_t t0 = target.start.row, t1 = target.end.row;
  const std::uint32_t u0 = target.start.col, u1 = target.end.col;
  const std::uint64_t src_h = std::uint64_t{r1} - r0 + 1, src_w = std::uint64_t{c1} - c0 + 1;
  const std::uint64_t tgt_h = std::uint64_t{t1} - t0 + 1, tgt_w = std::uint64_t{u1} - u0 + 1;
  const bool vertical = tgt_h != src_h || tgt_w == src_w;
  const bool forward = vertical ? (t1 > r1 || t0 == r0) : (u1 > c1 || u0 == c0);
  const std::uint32_t lines_from = vertical ? c0 : r0, lines_to = vertical ? c1 : r1;
  const std::uint32_t len = static_cast<std::uint32_t>(vertical ? src_h : src_w);
  // Target positions along a line, in fill order.
  const std::uint32_t lo = vertical ? r0 : c0, hi = vertical ? r1 : c1;
  const std::uint32_t tlo = vertical ? t0 : u0, thi = vertical ? t1 : u1;
  std::uint64_t positions = 0;
  if (forward && thi > hi) positions = thi - hi;
  if (!forward && tlo < lo) positions = lo - tlo;
  const int d = forward ? 1 : -1;

  Writes writes;
  // Every position of every line is written once: one allocation for all.
  const auto room = static_cast<std::size_t>(
      std::min<std::uint64_t>(positions * (std::uint64_t{lines_to} - lines_from + 1), 1u << 24));
  writes.pos.reserve(room);
  writes.cells.reserve(room);
  std::vector<std::pair<CellRef, std::shared_ptr<const CellPicture>>> pictures;
  const bool series_like = mode == Mode::Series || mode == Mode::Alternate;

  for (std::uint32_t line = lines_from; line <= lines_to && positions > 0; ++line) {
    std::vector<SourceItem> items;
    items.reserve(len);
    for (std::uint32_t i = 0; i < len; ++i) {
      const CellRef pos = vertical ? CellRef(lo + i, line) : CellRef(line, lo + i);
      items.push_back(SourceItem{pos, sheet->cells.get(pos.row, pos.col)});
    }
    std::optional<Pattern> pattern;
    std::vector<std::optional<Pattern>> cell_patterns;
    if (series_like) {
      pattern =
          Pattern::detect(items, wb.custom_lists, wb.date_system, format_code(wb, items[0].cell));
      if (mode == Mode::Alternate) {
        const Cell* only = items.size() == 1 ? items[0].cell : nullptr;
        if (!pattern && only != nullptr && only->value.is_number() && !only->formula) {
          const double x = only->value.as_number();
          pattern = Pattern{Pattern::Linear{x, x, 1.0}};
        } else {
          pattern.reset();
        }
      } else if (!pattern && len >= 2) {
        cell_patterns.reserve(len);
        for (const auto& it : items)
          cell_patterns.push_back(
              Pattern::detect({it}, wb.custom_lists, wb.date_system, format_code(wb, it.cell)));
      }
    }

    auto target_of = [&](std::uint64_t p) {
      const std::uint32_t along =
          forward ? static_cast<std::uint32_t>(hi + 1 + p) : static_cast<std::uint32_t>(lo - 1 - p);
      return vertical ? CellRef(along, line) : CellRef(line, along);
    };
    // A copied formula's references move by its offset, and each coordinate
    // stays on the sheet for every offset between two that keep it there:
    // when the nearest and the farthest copy of a source formula keep its
    // shared tree whole, every copy between is that tree at a moved origin,
    // made without building, moving and sharing a tree for each.
    std::vector<char> whole(len, 0);
    for (std::uint32_t k = 0; k < len && mode != Mode::Formats; ++k) {
      const Cell* c = items[k].cell;
      if (c == nullptr || !c->formula || positions == 0) continue;
      const std::uint64_t first = forward ? k : len - 1 - k;
      if (first >= positions) continue;
      const std::uint64_t last = first + (positions - 1 - first) / len * len;
      whole[k] = moves_whole(c->formula, items[k].pos, target_of(first)) &&
                 moves_whole(c->formula, items[k].pos, target_of(last));
    }

    // The moved copies of a line's formulas are made a band of rows at a time.
    FormulaRef::Maker formulas(cellwright_model::store::kBandRows);
    for (std::uint64_t p = 0; p < positions; ++p) {
      const CellRef at = target_of(p);
      if (may_filter && sheet->is_row_filtered(at.row)) continue;
      const std::size_t k = forward ? p % len : len - 1 - p % len;
      const SourceItem& item = items[k];
      // A formula that moves whole takes only its source's style here: its
      // value is computed afresh and its formula made below.
      const bool moves_formula = mode != Mode::Formats && whole[k] != 0;
      Cell nc = moves_formula          ? Cell(Value(), {}, item.cell->style)
                : item.cell != nullptr ? *item.cell
                                       : Cell();
      // What the target holds matters only to the modes that keep part of it.
      const Cell* stored = mode == Mode::Formats || mode == Mode::Values
                               ? sheet->cells.get(at.row, at.col)
                               : nullptr;
      if (mode == Mode::Formats) {
        nc = stored != nullptr ? Cell(stored->value, stored->formula, nc.style)
                               : Cell(Value(), {}, nc.style);
        writes.push(at, std::move(nc));
        continue;
      }
      if (mode == Mode::Values) nc.style = stored != nullptr ? stored->style : 0;
      if (moves_formula) {
        const FormulaRef& f = item.cell->formula;
        nc.formula = formulas.make(Formula::from_shared(
            {f->shared_expr(),
             static_cast<std::uint32_t>(std::int64_t{f->origin_row()} + at.row - item.pos.row),
             static_cast<std::uint32_t>(std::int64_t{f->origin_col()} + at.col - item.pos.col)}));
      } else if (nc.formula) {
        const FormulaRef moved = moved_formula(nc.formula, item.pos, at);
        if (moved.get() != nc.formula.get()) {
          nc.formula = moved;
          nc.value = Value();
        }
      } else if (!cell_patterns.empty() && cell_patterns[k]) {
        nc.value = cell_patterns[k]->value_at(static_cast<std::int64_t>(p / len) + 1, d, nc.value,
                                              wb.date_system);
      } else if (pattern) {
        nc.value = pattern->value_at(static_cast<std::int64_t>(p) + 1, d, nc.value, wb.date_system);
      }
      writes.push(at, std::move(nc));
      if (sheet->cell_pictures.empty()) continue;
      if (auto pic = sheet->cell_pictures.find(item.pos); pic != sheet->cell_pictures.end())
        pictures.emplace_back(at, pic->second);
    }
  }
  if (writes.pos.empty()) return {};
  // A sparkline of the source is filled as Excel fills it: each copy of its cell gets one, in
  // its group, drawing from its data moved as a filled formula's references are, so that a
  // sparkline dragged down a column draws each row's figures.
  std::vector<cellwright_model::features::Sparkline> sparklines;
  if (mode != Mode::Values && mode != Mode::Formats)
    for (const auto& sp : sheet->sparklines) {
      if (!source.contains(sp.cell)) continue;
      const std::uint32_t k = (vertical ? sp.cell.row : sp.cell.col) - lo;
      for (std::uint64_t p = forward ? k : len - 1 - k; p < positions; p += len) {
        const std::uint64_t along = forward ? hi + 1 + p : lo - 1 - p;
        const std::uint64_t row = vertical ? along : sp.cell.row;
        if (may_filter && sheet->is_row_filtered(static_cast<std::uint32_t>(row))) continue;
        sparklines.push_back(cmd::sheet::moved_sparkline(
            sp, static_cast<std::int64_t>(row) - sp.cell.row,
            vertical ? 0 : static_cast<std::int64_t>(along) - sp.cell.col));
      }
    }

  // Content filled into a cell that a merged area covers would be kept but never shown: such a
  // fill is refused unless the area gives way to one carried from the source.
  const std::vector<RangeRef> landed_on = cmd::merges_meeting(*wb.sheet(si), target);
  auto s = ctx.sheet_mut(si);
  if (auto* e = std::get_if<EngineError>(&s)) return *e;
  cmd::Sheet& out = *std::get<cmd::Sheet*>(s);
  // A fill of formats leaves the values where they are.
  const std::vector<CellRef> written =
      landed_on.empty() || mode == Mode::Formats ? std::vector<CellRef>() : writes.pos;
  const std::vector<CellRef>& at = writes.pos;
  ctx.changed.reserve(ctx.changed.size() + at.size());
  for (const auto& p : at) ctx.changed.push_back(cmd::Changed{si, p.row, p.col});
  // A filled column's writes, one line after another, run up or down a column: each run goes
  // to the store in one piece, which makes each band private and grows each row once.
  for (std::size_t i = 0; i < at.size();) {
    std::size_t j = i + 1;
    if (mode != Mode::Formats && j < at.size() && at[j].col == at[i].col) {
      const std::int64_t step = std::int64_t{at[j].row} - at[i].row;
      if (step == 1 || step == -1) {
        while (j < at.size() && at[j].col == at[i].col &&
               std::int64_t{at[j].row} - at[j - 1].row == step)
          ++j;
        const auto first = writes.cells.begin() + static_cast<std::ptrdiff_t>(i);
        const auto last = writes.cells.begin() + static_cast<std::ptrdiff_t>(j);
        // Upward runs are stored top down: every position is written once.
        if (step == -1) std::reverse(first, last);
        out.set_column(at[i].col, std::min(at[i].row, at[j - 1].row),
                       std::span<Cell>(&*first, j - i), ctx.share);
        i = j;
        continue;
      }
    }
    for (; i < j; ++i) {
      Cell& c = writes.cells[i];
      if (c.is_empty()) {
        out.remove_cell(at[i].row, at[i].col);
      } else if (mode == Mode::Formats) {
        out.cells.set(at[i].row, at[i].col, std::move(c));
      } else {
        out.set_cell(at[i].row, at[i].col, std::move(c));
      }
    }
  }
  for (auto& [pos, pic] : pictures) out.cell_pictures[pos] = std::move(pic);
  for (auto& sp : sparklines) cmd::sheet::place_sparkline(out, std::move(sp));
  const Band band{vertical, forward, lo, hi, lines_from, lines_to, positions};
  if (mode != Mode::Values && !out.cond_formats.empty()) carry_rules(out.cond_formats, band);
  // Over a filtered list the copies skip the hidden rows, which a merged copy would span.
  std::vector<RangeRef> carried;
  if (mode != Mode::Values && !may_filter && !out.merges.empty())
    carried = carry_merges(out.merges, band);
  PLV_TRY(cmd::check_merged_covers(landed_on, out, written));
  if (mode == Mode::Formats) PLV_TRY(cmd::check_merged_formats(landed_on, out, at, carried));
  // A validation is no format: a fill of formats or of values alone leaves validations be.
  if (mode != Mode::Values && mode != Mode::Formats && !out.validations.empty())
    carry_rules(out.validations, band);
  return {};
}

}  // namespace cellwright_engine::fill
