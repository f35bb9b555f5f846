// `fill::series`: the Series dialog's writer. Each line starts from the number in its first
// cell and steps by adding, multiplying or moving dates, up to an optional stop value.
#include <cmath>

#include "cellwright_core/date.h"
#include "fill/fill.h"
#include "plv_base/result.h"

namespace cellwright_engine::fill {

namespace {

using cellwright_model::cell::Cell;

struct SeriesWrite {
  CellRef pos;
  Cell cell;
};

constexpr std::string_view kWeekdayRange = "The weekday series runs past the supported date range.";

// The next value after `prev`, or the weekday error.
plv_base::Result<double, EngineError> step_value(DateSystem sys, std::string_view type,
                                                 std::string_view unit, double start, double prev,
                                                 double step, std::int64_t j) {
  if (type == "growth") return prev * step;
  if (type != "date") return prev + step;
  if (!cellwright_core::date::datetime_from_serial(sys, prev)) return prev + step;
  if (unit == "month" || unit == "year") {
    const double whole = std::trunc(step);
    if (!std::isfinite(whole) || std::fabs(whole) > 9.2e18) return prev;
    std::int64_t months = static_cast<std::int64_t>(whole);
    if (__builtin_mul_overflow(months, j, &months)) return prev;
    if (unit == "year" && __builtin_mul_overflow(months, std::int64_t{12}, &months)) return prev;
    return add_months_clamped(sys, start, months).value_or(prev);
  }
  if (unit == "weekday") {
    if (std::isnan(step)) return EngineError::failed(std::string(kWeekdayRange));
    double left = std::trunc(std::fabs(step));
    if (left < 1) return prev;
    const double by = step < 0 ? -1.0 : 1.0;
    double t = prev;
    // Any seven days in a row hold five weekdays, so whole weeks are taken at once and only the
    // last few days are walked: a huge step costs no more than a small one. The days run one
    // way, so every day passed lies in the date range when the last one does.
    if (left > 5) {
      const double weeks = std::floor((left - 1) / 5);
      t += by * 7 * weeks;
      left -= 5 * weeks;
      if (!cellwright_core::date::datetime_from_serial(sys, t))
        return EngineError::failed(std::string(kWeekdayRange));
    }
    while (left > 0) {
      t += by;
      const auto parts = cellwright_core::date::datetime_from_serial(sys, t);
      if (!parts) return EngineError::failed(std::string(kWeekdayRange));
      if (parts->weekday != 0 && parts->weekday != 6) left -= 1;
    }
    return t;
  }
  return prev + step;
}

}  // namespace

Done series(cmd::Ctx& ctx, std::size_t si, const RangeRef& range,
                                  bool by_rows, std::string_view type, double step,
                                  std::optional<double> stop, std::string_view date_unit) {
  const cmd::Sheet* sheet = ctx.workbook.sheet(si);
  if (sheet == nullptr) return {};
  const DateSystem sys = ctx.workbook.date_system;
  const std::uint32_t first_line = by_rows ? range.start.row : range.start.col;
  const std::uint32_t last_line = by_rows ? range.end.row : range.end.col;
  const std::uint32_t along0 = by_rows ? range.start.col : range.start.row;
  const std::uint32_t along1 = by_rows ? range.end.col : range.end.row;
  std::vector<SeriesWrite> writes;
  for (std::uint32_t line = first_line; line <= last_line; ++line) {
    const CellRef start = by_rows ? CellRef(line, along0) : CellRef(along0, line);
    const Value v = sheet->value(start.row, start.col);
    if (!v.is_number()) {
      if (line == last_line) break;
      continue;
    }
    const double n = v.as_number();
    const auto style = sheet->style_id(start.row, start.col);
    double prev = n;
    for (std::uint32_t a = along0 + 1; a <= along1 && a > along0; ++a) {
      const std::int64_t j = std::int64_t{a} - along0;
      auto t_or = step_value(sys, type, date_unit, n, prev, step, j);
      if (auto* e = std::get_if<EngineError>(&t_or)) return *e;
      const double t = std::get<double>(t_or);
      if (stop && ((t >= prev && t > *stop) || (t < prev && t < *stop))) break;
      double stored = round15(t);
      if (stored == 0) stored = 0;
      const CellRef pos = by_rows ? CellRef(line, a) : CellRef(a, line);
      Value val = std::isfinite(t) ? Value::number(stored)
                                   : Value::error(cellwright_core::value::CellError::Num);
      writes.push_back(SeriesWrite{pos, Cell(std::move(val), {}, style)});
      prev = t;
    }
    if (line == last_line) break;
  }
  if (writes.empty()) return {};
  auto s = ctx.sheet_mut(si);
  if (auto* e = std::get_if<EngineError>(&s)) return *e;
  cmd::Sheet& out = *std::get<cmd::Sheet*>(s);
  for (auto& w : writes) {
    out.set_cell(w.pos.row, w.pos.col, std::move(w.cell));
    ctx.changed.push_back(cmd::Changed{si, w.pos.row, w.pos.col});
  }
  return {};
}

}  // namespace cellwright_engine::fill
