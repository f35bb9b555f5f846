#include "cellwright_engine/selection.h"

#include <algorithm>
#include <vector>

#include "cellwright_model/sheet.h"

namespace cellwright_engine::selection {

using cellwright_core::addr::kMaxCol;
using cellwright_core::addr::kMaxRow;
using cellwright_model::sheet::Sheet;

Selection Selection::at(std::uint32_t row, std::uint32_t col) {
  return range(RangeRef::single(CellRef(row, col)));
}

Selection Selection::range(const RangeRef& r) {
  Selection s;
  s.ranges = {r};
  s.active = r.start;
  s.anchor = r.start;
  return s;
}

RangeRef Selection::current() const {
  return ranges.empty() ? RangeRef::single(active) : ranges.back();
}

RangeRef Selection::bounds() const {
  if (ranges.empty()) return RangeRef::single(active);
  RangeRef b = ranges.front();
  for (const auto& r : ranges) {
    b.start.row = std::min(b.start.row, r.start.row);
    b.start.col = std::min(b.start.col, r.start.col);
    b.end.row = std::max(b.end.row, r.end.row);
    b.end.col = std::max(b.end.col, r.end.col);
  }
  return b;
}

CellRef Selection::moving_end() const {
  if (ranges.empty()) return active;
  const RangeRef r = ranges.back();
  return CellRef(r.start.row == anchor.row ? r.end.row : r.start.row,
                 r.start.col == anchor.col ? r.end.col : r.start.col);
}

void Selection::extend_to(std::uint32_t row, std::uint32_t col) {
  RangeRef r(CellRef(std::min(anchor.row, row), std::min(anchor.col, col)),
             CellRef(std::max(anchor.row, row), std::max(anchor.col, col)));
  if (ranges.empty()) {
    ranges.push_back(r);
  } else {
    ranges.back() = r;
  }
}

void Selection::cycle(bool forward, bool by_row) {
  const RangeRef R = current();
  if (R.start == R.end && ranges.size() == 1) return;
  if (R.start == R.end && ranges.size() != 1)
    return;  // a one-cell current range leaves nothing to step to
  const std::int64_t step = forward ? 1 : -1;
  std::int64_t r = active.row, c = active.col;
  const std::int64_t r1 = R.start.row, c1 = R.start.col, r2 = R.end.row, c2 = R.end.col;
  if (by_row) {
    const std::int64_t nc = c + step;
    if (nc < c1) {
      c = c2;
      r -= 1;
    } else if (nc > c2) {
      c = c1;
      r += 1;
    } else {
      c = nc;
    }
    if (r < r1) r = r2;
    if (r > r2) r = r1;
  } else {
    const std::int64_t nr = r + step;
    if (nr < r1) {
      r = r2;
      c -= 1;
    } else if (nr > r2) {
      r = r1;
      c += 1;
    } else {
      r = nr;
    }
    if (c < c1) c = c2;
    if (c > c2) c = c1;
  }
  active = CellRef(static_cast<std::uint32_t>(std::clamp<std::int64_t>(r, 0, kMaxRow)),
                   static_cast<std::uint32_t>(std::clamp<std::int64_t>(c, 0, kMaxCol)));
}

void Selection::expand_merges(const Sheet& sheet) {
  for (auto& r : ranges) {
    for (bool changed = true; changed;) {
      changed = false;
      for (const auto& m : sheet.merges) {
        if (m.start.row <= r.end.row && m.end.row >= r.start.row && m.start.col <= r.end.col &&
            m.end.col >= r.start.col) {
          RangeRef u(
              CellRef(std::min(r.start.row, m.start.row), std::min(r.start.col, m.start.col)),
              CellRef(std::max(r.end.row, m.end.row), std::max(r.end.col, m.end.col)));
          if (u != r) {
            r = u;
            changed = true;
          }
        }
      }
    }
  }
}

std::string Selection::a1() const {
  std::string out;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (i > 0) out += ",";
    out += ranges[i].a1();
  }
  return out;
}

namespace {

bool any_in_row(const Sheet& sheet, std::uint32_t row, std::uint32_t c1, std::uint32_t c2) {
  for (auto cc : sheet.cells.row(row, c1, c2)) {
    if (!cc.cell.value.is_empty() || cc.cell.formula) return true;
  }
  for (auto it = sheet.spill_values.lower_bound(CellRef(row, c1));
       it != sheet.spill_values.end() && it->first.row == row && it->first.col <= c2; ++it) {
    return true;
  }
  return false;
}

bool any_in_col(const Sheet& sheet, std::uint32_t col, std::uint32_t r1, std::uint32_t r2) {
  for (auto pc : sheet.cells.iter_range(RangeRef(CellRef(r1, col), CellRef(r2, col)))) {
    if (!pc.cell.value.is_empty() || pc.cell.formula) return true;
  }
  for (const auto& [pos, v] : sheet.spill_values) {
    if (pos.col == col && pos.row >= r1 && pos.row <= r2) return true;
  }
  return false;
}

bool has_value(const Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  const auto* v = sheet.value_ref(row, col);
  return v != nullptr && !v->is_empty();
}

bool filled(const Sheet& sheet, CellRef at) {
  if (const auto* c = sheet.cells.get(at.row, at.col); c && (!c->value.is_empty() || c->formula))
    return true;
  return sheet.spill_values.count(at) != 0;
}

bool overlaps(const RangeRef& a, const RangeRef& b) {
  return a.start.row <= b.end.row && a.end.row >= b.start.row && a.start.col <= b.end.col &&
         a.end.col >= b.start.col;
}

}  // namespace

RangeRef current_region(const Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  std::uint32_t top = row, left = col, bottom = row, right = col;
  for (bool changed = true; changed;) {
    changed = false;
    // A merged cell is one cell: the region takes in every merged area it overlaps, and one
    // whose content shows beside it, so that a sort or a chart of the region never cuts one
    // and a merged title over a wider list brings the whole list in.
    const RangeRef band(CellRef(top > 0 ? top - 1 : 0, left > 0 ? left - 1 : 0),
                        CellRef(std::min(bottom + 1, kMaxRow), std::min(right + 1, kMaxCol)));
    const RangeRef block(CellRef(top, left), CellRef(bottom, right));
    for (const RangeRef& m : sheet.merges) {
      if (!overlaps(m, block) && !(overlaps(m, band) && filled(sheet, m.start))) continue;
      if (m.start.row < top || m.start.col < left || m.end.row > bottom || m.end.col > right) {
        top = std::min(top, m.start.row);
        left = std::min(left, m.start.col);
        bottom = std::max(bottom, m.end.row);
        right = std::max(right, m.end.col);
        changed = true;
      }
    }
    const std::uint32_t pc1 = left > 0 ? left - 1 : 0;
    const std::uint32_t pc2 = std::min(right + 1, kMaxCol);
    while (top > 0 && any_in_row(sheet, top - 1, pc1, pc2)) {
      --top;
      changed = true;
    }
    while (bottom < kMaxRow && any_in_row(sheet, bottom + 1, pc1, pc2)) {
      ++bottom;
      changed = true;
    }
    const std::uint32_t pr1 = top > 0 ? top - 1 : 0;
    const std::uint32_t pr2 = std::min(bottom + 1, kMaxRow);
    while (left > 0 && any_in_col(sheet, left - 1, pr1, pr2)) {
      --left;
      changed = true;
    }
    while (right < kMaxCol && any_in_col(sheet, right + 1, pr1, pr2)) {
      ++right;
      changed = true;
    }
  }
  return RangeRef(CellRef(top, left), CellRef(bottom, right));
}

CellRef jump(const Sheet& sheet, std::uint32_t row, std::uint32_t col, std::int64_t dr,
             std::int64_t dc) {
  const auto inside = [](std::int64_t r, std::int64_t c) {
    return r >= 0 && r <= kMaxRow && c >= 0 && c <= kMaxCol;
  };
  const auto at = [](std::int64_t rr, std::int64_t cc) {
    return CellRef(static_cast<std::uint32_t>(rr), static_cast<std::uint32_t>(cc));
  };
  const auto line_hidden = [](const cellwright_model::sheet::LineMap& lines, std::int64_t i) {
    auto it = lines.find(static_cast<std::uint32_t>(i));
    return it != lines.end() && it->second.hidden;
  };
  // The walk sees only the rows and columns on screen, as Excel's does: a hidden cell neither
  // ends a block nor starts one, and the jump never lands where the user cannot see it. Only
  // the lines it crosses count: a walk along a hidden row still moves.
  const auto shown = [&](std::int64_t rr, std::int64_t cc) {
    return !(dr != 0 && line_hidden(sheet.rows, rr)) && !(dc != 0 && line_hidden(sheet.cols, cc));
  };
  // Moves (rr, cc) to the next shown cell in the direction; false, leaving it, at the edge.
  const auto advance = [&](std::int64_t& rr, std::int64_t& cc) {
    std::int64_t nr = rr, nc = cc;
    do {
      nr += dr;
      nc += dc;
      if (!inside(nr, nc)) return false;
    } while (!shown(nr, nc));
    rr = nr;
    cc = nc;
    return true;
  };
  // A merged area is one cell holding its top-left cell's content: the cells it covers share
  // that content, so a block runs on through a merged cell, and a walk starts from the merged
  // cell's far side instead of stepping into itself. Only the merged areas on the line of
  // travel are looked at.
  std::vector<RangeRef> on_line;
  for (const RangeRef& m : sheet.merges) {
    if ((dr != 0 && m.start.col <= col && m.end.col >= col) ||
        (dc != 0 && m.start.row <= row && m.end.row >= row))
      on_line.push_back(m);
  }
  const auto merge_on_line = [&](std::int64_t rr, std::int64_t cc) -> const RangeRef* {
    for (const RangeRef& m : on_line) {
      if (m.start.row <= rr && m.end.row >= rr && m.start.col <= cc && m.end.col >= cc) return &m;
    }
    return nullptr;
  };
  const auto value_at = [&](std::int64_t rr, std::int64_t cc) {
    if (const RangeRef* m = merge_on_line(rr, cc))
      return has_value(sheet, m->start.row, m->start.col);
    return has_value(sheet, static_cast<std::uint32_t>(rr), static_cast<std::uint32_t>(cc));
  };
  if (dr == 0 && dc == 0) return CellRef(row, col);
  std::int64_t r = row, c = col;
  if (const RangeRef* m = merge_on_line(r, c)) {
    if (dr != 0) r = dr > 0 ? m->end.row : m->start.row;
    if (dc != 0) c = dc > 0 ? m->end.col : m->start.col;
  }
  std::int64_t nr = r, nc = c;
  if (!advance(nr, nc)) return CellRef(row, col);
  if (value_at(r, c) && value_at(nr, nc)) {
    r = nr;
    c = nc;
    while (advance(nr, nc) && value_at(nr, nc)) {
      r = nr;
      c = nc;
    }
    return at(r, c);
  }
  const auto used = sheet.used_range();
  // The sheet's last shown line in the direction, the other coordinate kept.
  const auto edge = [&](std::int64_t rr, std::int64_t cc) {
    std::int64_t er = dr > 0 ? kMaxRow : dr < 0 ? 0 : rr;
    std::int64_t ec = dc > 0 ? kMaxCol : dc < 0 ? 0 : cc;
    while (!shown(er, ec) && (er != rr || ec != cc)) {
      er -= dr;
      ec -= dc;
    }
    return at(er, ec);
  };
  r = nr;
  c = nc;
  while (true) {
    if (value_at(r, c)) return at(r, c);
    if (!used) return edge(r, c);
    if ((dr > 0 && r > used->end.row) || (dc > 0 && c > used->end.col) ||
        (dr < 0 && r < used->start.row) || (dc < 0 && c < used->start.col)) {
      return edge(r, c);
    }
    if (!advance(r, c)) return at(r, c);
  }
}

}  // namespace cellwright_engine::selection
