// The fill commands: Fill Down, Right, Up and Left, the fill-handle drag, the Series dialog,
// Fill Range With Input and Flash Fill. Each checks its limits and runs the fill engine as the
// body of one edit transaction.
#include <algorithm>
#include <map>

#include "cellwright_formula/adjust.h"
#include "cmd/edit/edit.h"
#include "cmd/params.h"
#include "cmd/sheet/sheet.h"
#include "fill/fill.h"

namespace cellwright_engine::cmd::edit {

namespace {

using cellwright_core::addr::kMaxCol;
using cellwright_core::addr::kMaxRow;
using cellwright_model::cell::Cell;
using cellwright_model::cell::Formula;
using cellwright_model::cell::FormulaRef;

constexpr std::uint64_t kFillLimit = 5000000;
constexpr std::uint64_t kRangeFillLimit = 2000000;

Result done(Done d) {
  if (!d) return std::move(d).error();
  return Json();
}

// Whole rows or columns cut to the sheet's used range; nothing when they do not meet it.
std::optional<RangeRef> cut_to_used(const Session& session, std::size_t si, const RangeRef& r) {
  if (!r.is_whole_cols() && !r.is_whole_rows()) return r;
  const DocState* doc = session.active_doc();
  const Sheet* sheet = doc != nullptr ? doc->workbook->sheet(si) : nullptr;
  if (sheet == nullptr) return std::nullopt;
  const auto used = sheet->used_range();
  if (!used) return std::nullopt;
  return r.intersection(*used);
}

// The cells of `all` a fill from `source` writes: past the source's edge when the source is a
// strip along one side of it, else all of them.
RangeRef filled_part(const RangeRef& all, const RangeRef& source) {
  if (source.start.col == all.start.col && source.end.col == all.end.col) {
    if (all.end.row > source.end.row) return RangeRef({source.end.row + 1, all.start.col}, all.end);
    if (all.start.row < source.start.row)
      return RangeRef(all.start, {source.start.row - 1, all.end.col});
  }
  if (source.start.row == all.start.row && source.end.row == all.end.row) {
    if (all.end.col > source.end.col) return RangeRef({all.start.row, source.end.col + 1}, all.end);
    if (all.start.col < source.start.col)
      return RangeRef(all.start, {all.end.row, source.start.col - 1});
  }
  return all;
}

// A fill over part of a PivotTable's report would write over the figures its PivotTable lays
// out, as a paste would: refused the same way.
Done no_report_under(const Session& session, std::size_t si, const RangeRef& all,
                     const RangeRef& source) {
  const DocState* doc = session.active_doc();
  const Sheet* sheet = doc != nullptr ? doc->workbook->sheet(si) : nullptr;
  if (sheet == nullptr) return {};
  if (source == all) return {};
  if (auto refused = sheet::report_in_the_way(*sheet, filled_part(all, source), std::nullopt))
    return EngineError::failed(std::move(*refused));
  return {};
}

}  // namespace

Result fill_dir(Session& session, const Json& params, int dr, int dc) {
  auto sheet_r = target_sheet(session, params);
  if (failed(sheet_r)) return std::get<EngineError>(sheet_r);
  const std::size_t si = std::get<std::size_t>(sheet_r);
  auto range_r = target_range(session, params);
  if (failed(range_r)) return std::get<EngineError>(range_r);
  auto cut = cut_to_used(session, si, std::get<RangeRef>(range_r));
  if (!cut) return Json();
  RangeRef range = *cut;
  if (range.cell_count() > kFillLimit) return bad("edit.fill", std::string_view("range too large"));
  RangeRef source = range;
  if (dr == 1) {
    if (range.start.row == range.end.row && range.start.row > 0) range.start.row -= 1;
    source = RangeRef(range.start, CellRef(range.start.row, range.end.col));
  } else if (dc == 1) {
    if (range.start.col == range.end.col && range.start.col > 0) range.start.col -= 1;
    source = RangeRef(range.start, CellRef(range.end.row, range.start.col));
  } else if (dr == -1) {
    source = RangeRef(CellRef(range.end.row, range.start.col), range.end);
  } else {
    source = RangeRef(CellRef(range.start.row, range.end.col), range.end);
  }
  PLV_TRY(no_report_under(session, si, range, source));
  return cmd::transact(session, [&](Ctx& ctx) -> Result {
    return done(fill::fill(ctx, si, source, range, fill::Mode::Copy, true));
  });
}

Result auto_fill(Session& session, const Json& params) {
  auto sheet_r = target_sheet(session, params);
  if (failed(sheet_r)) return std::get<EngineError>(sheet_r);
  const std::size_t si = std::get<std::size_t>(sheet_r);
  std::optional<RangeRef> source;
  if (auto s = str_param(params, "source")) source = RangeRef::parse(*s);
  if (!source) {
    auto range_r = target_range(session, params);
    if (failed(range_r)) return std::get<EngineError>(range_r);
    source = std::get<RangeRef>(range_r);
  }
  std::optional<RangeRef> target;
  if (auto t = str_param(params, "target")) target = RangeRef::parse(*t);
  if (!target) return bad("edit.autoFill", std::string_view("missing `target`"));
  fill::Mode mode = fill::Mode::Series;
  if (auto m = str_param(params, "mode")) {
    if (*m == "copy") mode = fill::Mode::Copy;
    if (*m == "values") mode = fill::Mode::Values;
    if (*m == "formats") mode = fill::Mode::Formats;
    if (*m == "alternate") mode = fill::Mode::Alternate;
  }
  if (target->cell_count() > kFillLimit || source->cell_count() > kFillLimit)
    return bad("edit.autoFill", std::string_view("range too large"));
  const RangeRef src = *source, tgt = *target;
  // Formats may go over a report, as a paste of formats may.
  if (mode != fill::Mode::Formats) PLV_TRY(no_report_under(session, si, tgt, src));
  return cmd::transact(session, [&](Ctx& ctx) -> Result {
    PLV_TRY(fill::fill(ctx, si, src, tgt, mode));
    const RangeRef bounds(
        CellRef(std::min(src.start.row, tgt.start.row), std::min(src.start.col, tgt.start.col)),
        CellRef(std::max(src.end.row, tgt.end.row), std::max(src.end.col, tgt.end.col)));
    ctx.selection = Selection::range(bounds);
    ctx.selection.active = src.start;
    ctx.selection.anchor = src.start;
    return Json();
  });
}

Result fill_series(Session& session, const Json& params) {
  auto sheet_r = target_sheet(session, params);
  if (failed(sheet_r)) return std::get<EngineError>(sheet_r);
  const std::size_t si = std::get<std::size_t>(sheet_r);
  auto range_r = target_range(session, params);
  if (failed(range_r)) return std::get<EngineError>(range_r);
  // Whole lines ask for billions of cells: they are cut to the used range, and what is left
  // is still bounded like the other fills.
  auto cut = cut_to_used(session, si, std::get<RangeRef>(range_r));
  if (!cut) return Json();
  const RangeRef range = *cut;
  if (range.cell_count() > kFillLimit)
    return bad("edit.fillSeries", std::string_view("range too large"));
  bool by_rows;
  if (auto d = str_param(params, "direction")) {
    by_rows = *d == "rows";
  } else {
    by_rows = (range.end.col - range.start.col) > (range.end.row - range.start.row);
  }
  const std::string type(str_param(params, "type").value_or("linear"));
  const double step = f64_param(params, "step").value_or(1.0);
  const std::optional<double> stop = f64_param(params, "stop");
  const std::string unit(str_param(params, "dateUnit").value_or("day"));
  return cmd::transact(session, [&](Ctx& ctx) -> Result {
    return done(fill::series(ctx, si, range, by_rows, type, step, stop, unit));
  });
}

Result range_fill(Session& session, const Json& params) {
  auto sheet_r = target_sheet(session, params);
  if (failed(sheet_r)) return std::get<EngineError>(sheet_r);
  const std::size_t si = std::get<std::size_t>(sheet_r);
  auto ranges_r = target_ranges(session, params);
  if (failed(ranges_r)) return std::get<EngineError>(ranges_r);
  const auto& ranges = std::get<std::vector<RangeRef>>(ranges_r);
  const std::string input(str_param(params, "input").value_or(""));
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const CellRef anchor = doc->selection.active;
  // A comma list multiplies the per-range bound, so the bound holds for the sum as well.
  std::uint64_t total = 0;
  for (const auto& r : ranges) {
    if (r.cell_count() > kRangeFillLimit)
      return bad("range.fill", std::string_view("range too large"));
    total += r.cell_count();
  }
  if (total > kRangeFillLimit) return bad("range.fill", std::string_view("range too large"));
  const std::int32_t year = typed_year(session);
  const auto shown = unfiltered(doc->workbook->sheet(si), ranges);
  return cmd::transact(session, [&](Ctx& ctx) -> Result {
    std::map<cellwright_model::style::StyleId, std::optional<Cell>> by_style;
    auto s = ctx.sheet_mut(si);
    if (auto* e = std::get_if<EngineError>(&s)) return *e;
    // Entering input changes only the style table, so the sheet stays put.
    Sheet* sheet = std::get<Sheet*>(s);
    // A merged area takes the entry once, in its first cell; the cells it covers stay empty,
    // as a value there would be hidden yet still counted by formulas and saved. The areas are
    // swept row by row, so each cell asks only the ones its row crosses, in column order.
    for (const auto& r : shown) {
      std::vector<RangeRef> meeting;
      for (const RangeRef& m : sheet->merges)
        if (r.intersection(m)) meeting.push_back(m);
      std::sort(meeting.begin(), meeting.end(),
                [](const RangeRef& a, const RangeRef& b) { return a.start.row < b.start.row; });
      std::size_t next = 0;
      std::vector<RangeRef> across;  // the areas this row crosses, left to right
      for (std::uint32_t row = r.start.row; row <= r.end.row; ++row) {
        bool changed =
            std::erase_if(across, [&](const RangeRef& m) { return m.end.row < row; }) > 0;
        for (; next < meeting.size() && meeting[next].start.row <= row; ++next, changed = true)
          across.push_back(meeting[next]);
        if (changed)
          std::sort(across.begin(), across.end(),
                    [](const RangeRef& a, const RangeRef& b) { return a.start.col < b.start.col; });
        std::size_t k = 0;
        for (std::uint32_t col = r.start.col; col <= r.end.col; ++col) {
          while (k < across.size() && across[k].end.col < col) ++k;
          if (k < across.size() && across[k].start.col <= col &&
              CellRef(row, col) != across[k].start) {
            if (col == kMaxCol) break;
            continue;
          }
          const auto style = sheet->style_id(row, col);
          auto it = by_style.find(style);
          if (it == by_style.end()) {
            auto content = input_to_cell(input, si, row, col, ctx.workbook, year);
            if (auto* e = std::get_if<EngineError>(&content)) return *e;
            typed_percent(input, std::get<std::optional<Cell>>(content), ctx.workbook);
            it = by_style.emplace(style, std::get<std::optional<Cell>>(std::move(content))).first;
          }
          Cell cell = it->second.value_or(Cell());
          if (cell.formula) {
            if (auto e = cell.formula->expr_arc()) {
              auto x = cellwright_formula::adjust::shift_relative(
                  *e, std::int64_t{row} - anchor.row, std::int64_t{col} - anchor.col);
              cell.formula = FormulaRef::make(Formula::from_expr(
                  std::make_shared<const cellwright_formula::ast::Expr>(std::move(x))));
            }
          }
          sheet->set_cell(row, col, std::move(cell));
          ctx.changed.push_back(Changed{si, row, col});
          if (col == kMaxCol) break;
        }
        if (row == kMaxRow) break;
      }
    }
    return Json();
  });
}

Result flash_fill(Session& session, const Json& params) {
  auto sheet_r = target_sheet(session, params);
  if (failed(sheet_r)) return std::get<EngineError>(sheet_r);
  const std::size_t si = std::get<std::size_t>(sheet_r);
  auto range_r = target_range(session, params);
  if (failed(range_r)) return std::get<EngineError>(range_r);
  const CellRef at = std::get<RangeRef>(range_r).start;
  std::size_t filled = 0;
  Result r = cmd::transact(session, [&](Ctx& ctx) -> Result {
    auto n = fill::flash_fill(ctx, si, at.row, at.col);
    if (auto* e = std::get_if<EngineError>(&n)) return *e;
    filled = std::get<std::size_t>(n);
    if (filled == 0)
      return EngineError::failed(
          "We looked at all the data next to your selection and didn't see a pattern for "
          "filling in values for you.");
    return Json();
  });
  if (auto* e = std::get_if<EngineError>(&r)) return *e;
  Json out = Json::object();
  out["filled"] = filled;
  return out;
}

}  // namespace cellwright_engine::cmd::edit
