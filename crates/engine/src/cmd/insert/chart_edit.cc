// Finding a sheet chart by id and the property commands of Chart Design: "chart.set" and
// "chart.delete". The chart is found before the transaction; the change happens on the copy.

#include <algorithm>
#include <cmath>
#include <limits>

#include "cmd/frame.h"
#include "cmd/insert/chart.h"
#include "cmd/insert/insert.h"

namespace cellwright_engine::cmd::insert {

using cellwright_model::features::LegendPos;

namespace {

// An optional text member set the way a title is: a text sets it, any other value removes it.
void set_title(std::optional<std::string>& field, const Json& params, std::string_view key) {
  const Json* v = member(params, key);
  // An absent member leaves the field alone, so a call that sets only the legend keeps the titles.
  if (v == nullptr) return;
  if (v->is_string()) {
    field = v->get<std::string>();
  } else {
    field.reset();
  }
}

// Matching is exact and case-sensitive; "bottom" and any unknown word both end at Bottom.
LegendPos legend_word(std::string_view word) {
  if (word == "none") return LegendPos::None;
  if (word == "top") return LegendPos::Top;
  if (word == "left") return LegendPos::Left;
  if (word == "right") return LegendPos::Right;
  return LegendPos::Bottom;
}

}  // namespace

std::optional<std::uint64_t> whole_number(const Json* v) {
  if (v == nullptr) return std::nullopt;
  // Unsigned is tested first because the JSON library also reports unsigned numbers as integers,
  // and reading one above the int64 range as signed would spoil it. As for floats, 3.0 gives 3
  // while 2.5 and -1.0 give none.
  if (v->is_number_unsigned()) return v->get<std::uint64_t>();
  if (v->is_number_integer()) {
    const auto n = v->get<std::int64_t>();
    if (n < 0) return std::nullopt;
    return static_cast<std::uint64_t>(n);
  }
  if (v->is_number_float()) {
    const double d = v->get<double>();
    if (!std::isfinite(d) || d < 0 || d != std::floor(d)) return std::nullopt;
    // The literal rounds to 2^64 as a double. Casting that or anything larger to 64 bits is
    // undefined, so it saturates before the cast.
    if (d >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(d);
  }
  return std::nullopt;
}

// Looks only at the active sheet. A whole-number id that matches nothing is an error and does not
// fall back to the last chart; the fallback serves a "chart" that is absent or not a whole number,
// such as -1 or a text.
Or<ChartPos> locate_chart(const Session& session, const Json& params, std::string_view missing) {
  auto doc_r = active(session);
  if (auto* e = error_of(doc_r)) return *e;
  const auto& wb = *std::get<const DocState*>(doc_r)->workbook;
  const std::size_t si = wb.active_sheet;
  const auto* sheet = wb.sheet(si);
  if (sheet == nullptr) return bad("chart", missing);
  const auto& charts = sheet->charts;
  if (const auto n = whole_number(member(params, "chart"))) {
    // Clamped rather than cut to 32 bits: 4294967297 would otherwise wrap to 1 and pick the chart
    // with id 1.
    const auto id = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(*n, std::numeric_limits<std::uint32_t>::max()));
    for (std::size_t i = 0; i < charts.size(); ++i)
      if (charts[i].id == id) return ChartPos{si, i};
    return bad("chart", missing);
  }
  if (charts.empty()) return bad("chart", missing);
  return ChartPos{si, charts.size() - 1};
}

Or<ChartPos> find_chart(const Session& session, const Json& params) {
  return locate_chart(session, params, "no such chart");
}

// `pos` was found before the transaction, so it is checked again against the list of the sheet the
// transaction hands out. The result of `change` becomes the result of the transaction.
Result change_chart(Session& session, ChartPos pos, const std::function<Result(Chart&)>& change) {
  return transact(session, [&](Ctx& ctx) -> Result {
    auto sh = ctx.sheet_mut(pos.first);
    if (auto* e = error_of(sh)) return *e;
    auto& charts = std::get<Sheet*>(sh)->charts;
    if (pos.second >= charts.size()) return bad("chart", std::string_view("no such chart"));
    return change(charts[pos.second]);
  });
}

// The chart and the "at" cell are settled first, so an error in either returns before a
// transaction opens. Inside, each property stands alone: a member that is absent or of the wrong
// JSON type is skipped and the others still apply, except that a title member of the wrong type
// clears the title.
Result chart_set(Session& session, const Json& params) {
  auto pos_r = find_chart(session, params);
  if (auto* e = error_of(pos_r)) return *e;
  const ChartPos pos = std::get<ChartPos>(pos_r);
  auto at_r = cell_param_on(session, params, "at", pos.first);
  if (auto* e = error_of(at_r)) return *e;
  const auto at = std::get<std::optional<CellRef>>(at_r);
  const auto number = [&](std::string_view key) -> std::optional<double> {
    const Json* v = member(params, key);
    if (v == nullptr || !v->is_number()) return std::nullopt;
    return v->get<double>();
  };
  return change_chart(session, pos, [&](Chart& chart) -> Result {
    // "subtype" is read only together with "type", so a subtype sent alone changes nothing. A type
    // without a text subtype passes an empty one to chart_kind.
    if (const Json* type = member(params, "type"); type && type->is_string()) {
      const Json* sub = member(params, "subtype");
      chart.kind =
          chart_kind(type->get_ref<const std::string&>(),
                     sub && sub->is_string() ? std::string_view(sub->get_ref<const std::string&>())
                                             : std::string_view());
    }
    set_title(chart.title, params, "title");
    if (const Json* legend = member(params, "legend"); legend && legend->is_string())
      chart.legend = legend_word(legend->get_ref<const std::string&>());
    if (const Json* v = member(params, "dataLabels"); v && v->is_boolean())
      chart.data_labels = v->get<bool>();
    if (const Json* v = member(params, "gridlines"); v && v->is_boolean())
      chart.gridlines = v->get<bool>();
    // Clamped while still 64 bits wide, so the narrowing cannot wrap: 0 becomes 1 and 40 becomes
    // 16. A negative or fractional style leaves the old one.
    if (const auto style = whole_number(member(params, "style")))
      chart.style = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(*style, 1, 16));
    set_title(chart.x_title, params, "xTitle");
    set_title(chart.y_title, params, "yTitle");
    if (at) chart.anchor.cell = *at;
    // Out-of-range sizes are pulled in, not refused: a width of 5 becomes 20 and 20000 becomes
    // 10000. Width and height are set independently.
    if (auto w = number("width"))
      chart.anchor.width = static_cast<float>(std::clamp(*w, kMinChartSide, kMaxChartSide));
    if (auto h = number("height"))
      chart.anchor.height = static_cast<float>(std::clamp(*h, kMinChartSide, kMaxChartSide));
    // Offsets are held to what every other object command allows: a larger one would put
    // the chart where nothing can draw, print or save it.
    if (auto dx = number("dx"))
      chart.anchor.dx = static_cast<float>(std::clamp(*dx, -kMaxObjectOffset, kMaxObjectOffset));
    if (auto dy = number("dy"))
      chart.anchor.dy = static_cast<float>(std::clamp(*dy, -kMaxObjectOffset, kMaxObjectOffset));
    return Json();
  });
}

Result chart_delete(Session& session, const Json& params) {
  auto pos_r = find_chart(session, params);
  if (auto* e = error_of(pos_r)) return *e;
  const ChartPos pos = std::get<ChartPos>(pos_r);
  return transact(session, [&](Ctx& ctx) -> Result {
    auto sh = ctx.sheet_mut(pos.first);
    if (auto* e = error_of(sh)) return *e;
    auto& charts = std::get<Sheet*>(sh)->charts;
    // A position past the end erases nothing and still succeeds. After an erase the later charts
    // move down by one, so a ChartPos found earlier must not be reused.
    if (pos.second < charts.size())
      charts.erase(charts.begin() + static_cast<std::ptrdiff_t>(pos.second));
    return Json();
  });
}

}  // namespace cellwright_engine::cmd::insert
