// The selection commands: moving, extending and jumping, the next cell inside a selection,
// Select All, the current region, whole rows and columns, Go To and Go To Special. None of
// them changes the workbook.
#include <algorithm>
#include <cmath>
#include <limits>

#include "cmd/edit/edit.h"
#include "cmd/params.h"

namespace cellwright_engine::cmd::edit {

namespace {

using cellwright_core::addr::kMaxCol;
using cellwright_core::addr::kMaxRow;

// A whole JSON number, saturated to 64 bits; anything else counts as 0.
std::int64_t int_param(const Json& params, std::string_view key) {
  if (!params.is_object()) return 0;
  auto it = params.find(key);
  if (it == params.end()) return 0;
  if (it->is_number_integer()) {
    if (it->is_number_unsigned()) {
      const auto u = it->get<std::uint64_t>();
      return u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                 ? std::numeric_limits<std::int64_t>::max()
                 : static_cast<std::int64_t>(u);
    }
    return it->get<std::int64_t>();
  }
  if (it->is_number_float()) {
    const double d = it->get<double>();
    if (!std::isfinite(d) || d != std::trunc(d)) return 0;
    if (d >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (d <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
  }
  return 0;
}

std::uint32_t clamp_line(std::int64_t base, std::int64_t delta, std::uint32_t last) {
  std::int64_t v = 0;
  if (__builtin_add_overflow(base, delta, &v)) v = delta < 0 ? 0 : std::int64_t{last};
  if (v < 0) return 0;
  if (v > std::int64_t{last}) return last;
  return static_cast<std::uint32_t>(v);
}

int sign(std::int64_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

bool hidden(const cellwright_model::sheet::LineMap& lines, std::uint32_t at) {
  auto it = lines.find(at);
  return it != lines.end() && it->second.hidden;
}

Json sel_result(const Selection& sel, bool with_active) {
  Json out = Json::object();
  out["selection"] = sel.a1();
  if (with_active) out["active"] = sel.active.a1();
  return out;
}

Or<std::pair<DocState*, const Sheet*>> active_sheet(Session& session) {
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Sheet* sheet = doc->workbook->sheet(doc->workbook->active_sheet);
  if (sheet == nullptr) return EngineError::no_workbook();
  return std::pair<DocState*, const Sheet*>{doc, sheet};
}

}  // namespace

Result selection_move(Session& session, const Json& params) {
  auto ds = active_sheet(session);
  if (failed(ds)) return std::get<EngineError>(ds);
  auto [doc, sheet] = std::get<std::pair<DocState*, const Sheet*>>(ds);
  const std::int64_t dr = int_param(params, "dr"), dc = int_param(params, "dc");
  const bool extend = bool_param(params, "extend").value_or(false);
  const bool jump = bool_param(params, "jump").value_or(false);
  Selection& sel = doc->selection;
  CellRef start = extend ? sel.moving_end() : sel.active;
  // A moving end inside the anchor's merged cell is that cell's far corner: a Shift move up or
  // left steps from the cell's near edge, or it would land back inside the cell and the
  // selection would not change.
  if (extend) {
    if (const RangeRef* m = sheet->merge_at(sel.anchor.row, sel.anchor.col);
        m && m->contains(start)) {
      if (dr < 0) start.row = m->start.row;
      if (dc < 0) start.col = m->start.col;
    }
  }
  CellRef target;
  if (!jump) {
    target = CellRef(clamp_line(start.row, dr, kMaxRow), clamp_line(start.col, dc, kMaxCol));
    for (int i = 0;
         i < 100000 && (hidden(sheet->rows, target.row) || hidden(sheet->cols, target.col)); ++i) {
      const CellRef next(clamp_line(target.row, sign(dr), kMaxRow),
                         clamp_line(target.col, sign(dc), kMaxCol));
      if (next == target) break;
      target = next;
    }
    if (!extend) {
      if (const RangeRef* m = sheet->merge_at(start.row, start.col)) {
        if (dr >= 1) {
          target = CellRef(clamp_line(m->end.row, dr, kMaxRow), start.col);
        } else if (dc >= 1) {
          target = CellRef(start.row, clamp_line(m->end.col, dc, kMaxCol));
        }
      }
    }
  } else {
    target = selection::jump(*sheet, start.row, start.col, sign(dr), sign(dc));
  }
  if (extend) {
    sel.extend_to(target.row, target.col);
    sel.expand_merges(*sheet);
    return sel_result(sel, true);
  }
  if (const RangeRef* m = sheet->merge_at(target.row, target.col)) target = m->start;
  sel = Selection::at(target.row, target.col);
  if (const RangeRef* m = sheet->merge_at(target.row, target.col)) {
    if (m->start == target) sel.ranges = {*m};
  }
  return sel_result(sel, true);
}

Result selection_next(Session& session, const Json& params) {
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const bool forward = bool_param(params, "forward").value_or(true);
  const bool by_row = bool_param(params, "byRow").value_or(false);
  Selection& sel = doc->selection;
  sel.cycle(forward, by_row);
  // A merged area inside the range is one cell: the steps pass over the cells it covers, or the
  // next entry typed there would go into the merged cell and replace what was just entered.
  if (const Sheet* sheet = doc->workbook->sheet(doc->workbook->active_sheet)) {
    const RangeRef r = sel.current();
    const std::uint64_t cells = (std::uint64_t{r.end.row} - r.start.row + 1) *
                                (std::uint64_t{r.end.col} - r.start.col + 1);
    for (std::uint64_t i = 0; i < std::min<std::uint64_t>(cells, 1u << 20); ++i) {
      const RangeRef* m = sheet->merge_at(sel.active.row, sel.active.col);
      if (m == nullptr || m->start == sel.active) break;
      sel.cycle(forward, by_row);
    }
  }
  Json out = Json::object();
  out["active"] = doc->selection.active.a1();
  return out;
}

Result select_all(Session& session, const Json&) {
  auto ds = active_sheet(session);
  if (failed(ds)) return std::get<EngineError>(ds);
  auto [doc, sheet] = std::get<std::pair<DocState*, const Sheet*>>(ds);
  Selection& sel = doc->selection;
  RangeRef region = selection::current_region(*sheet, sel.active.row, sel.active.col);
  if (region.start == region.end || region == sel.current())
    region = RangeRef(CellRef(0, 0), CellRef(kMaxRow, kMaxCol));
  sel.ranges = {region};
  sel.anchor = region.start;
  return sel_result(sel, false);
}

Result select_region(Session& session, const Json&) {
  auto ds = active_sheet(session);
  if (failed(ds)) return std::get<EngineError>(ds);
  auto [doc, sheet] = std::get<std::pair<DocState*, const Sheet*>>(ds);
  Selection& sel = doc->selection;
  const RangeRef region = selection::current_region(*sheet, sel.active.row, sel.active.col);
  sel.ranges = {region};
  sel.anchor = region.start;
  return sel_result(sel, false);
}

Result select_line(Session& session, bool rows) {
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  Selection& sel = doc->selection;
  const RangeRef cur = sel.current();
  if (rows) {
    sel.ranges = {RangeRef(CellRef(cur.start.row, 0), CellRef(cur.end.row, kMaxCol))};
    sel.anchor = CellRef(cur.start.row, 0);
  } else {
    sel.ranges = {RangeRef(CellRef(0, cur.start.col), CellRef(kMaxRow, cur.end.col))};
    sel.anchor = CellRef(0, cur.start.col);
  }
  return sel_result(sel, false);
}

Result select_row(Session& session, const Json&) { return select_line(session, true); }
Result select_col(Session& session, const Json&) { return select_line(session, false); }

}  // namespace cellwright_engine::cmd::edit
