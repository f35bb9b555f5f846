// The Chart Design and Format commands that act on a chart found by id (else the last chart
// of the active sheet): moving it, quick layouts, colour palettes, one series' colour and the
// chart type.

#include <algorithm>
#include <charconv>

#include "cmd/extra/extra.h"
#include "cmd/frame.h"
#include "cmd/insert/chart.h"

namespace cellwright_engine::cmd::extra {

using cellwright_model::features::Chart;
using cellwright_model::features::LegendPos;
using cellwright_model::style::Color;
using insert::ChartPos;

namespace {

constexpr std::string_view kAxisTitle = "Axis Title";

Json chart_answer(std::uint32_t id) { return Json{{"chart", id}}; }

std::int16_t tint(std::int64_t step, std::uint64_t i, std::int64_t offset) {
  // The index is held below any count a chart can have before the multiplication.
  const auto k = static_cast<std::int64_t>(std::min<std::uint64_t>(i, 1u << 20));
  return static_cast<std::int16_t>(std::clamp<std::int64_t>(step * k - offset, -800, 800));
}

// The accent number after "accent": an unsigned 8-bit decimal with one optional "+"; what
// does not read, or 0, is the first accent, and past the sixth is the sixth.
std::uint8_t accent_number(std::string_view rest) {
  if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
  unsigned n = 0;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
  if (rest.empty() || ec != std::errc() || end != rest.data() + rest.size() || n > 255 || n == 0)
    return 1;
  return static_cast<std::uint8_t>(std::min(n, 6u));
}

std::optional<Color> palette_color(std::string_view palette, std::size_t i) {
  if (palette == "monochrome") return Color::theme(4, tint(200, i, 400));
  if (palette.starts_with("accent")) {
    const std::uint8_t n = accent_number(palette.substr(6));
    return Color::theme(static_cast<std::uint8_t>(3 + n), tint(250, i, 500));
  }
  return std::nullopt;
}

}  // namespace

Or<ChartPos> find_chart(const Session& session, const Json& params) {
  return insert::locate_chart(session, params, "no chart on this sheet");
}

Result move_chart(Session& session, const Json& params) {
  auto pos_r = find_chart(session, params);
  if (auto* e = error_of(pos_r)) return *e;
  const ChartPos pos = std::get<ChartPos>(pos_r);
  std::size_t dest = pos.first;
  if (const Json* name = member(params, "sheet"); name && name->is_string()) {
    const auto i = session.active_doc()->workbook->sheet_index(name->get_ref<const std::string&>());
    if (!i) return bad("chart.move", std::string_view("no such sheet"));
    dest = *i;
  }
  auto at_r = cell_param_on(session, params, "at", dest);
  if (auto* e = error_of(at_r)) return *e;
  const auto at = std::get<std::optional<CellRef>>(at_r);
  return transact(session, [&](Ctx& ctx) -> Result {
    auto from = ctx.sheet_mut(pos.first);
    if (auto* e = error_of(from)) return *e;
    auto& list = std::get<Sheet*>(from)->charts;
    if (pos.second >= list.size()) return bad("chart", std::string_view("no chart on this sheet"));
    Chart chart = std::move(list[pos.second]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(pos.second));
    if (at) chart.anchor.cell = *at;
    auto to = ctx.sheet_mut(dest);
    if (auto* e = error_of(to)) return *e;
    std::get<Sheet*>(to)->charts.push_back(std::move(chart));
    return Json();
  });
}

Result quick_layout(Session& session, const Json& params) {
  auto pos_r = find_chart(session, params);
  if (auto* e = error_of(pos_r)) return *e;
  const std::uint64_t layout = insert::whole_number(member(params, "layout")).value_or(1);
  return insert::change_chart(session, std::get<ChartPos>(pos_r), [&](Chart& c) -> Result {
    struct Row {
      LegendPos legend;
      bool labels, gridlines, axis_titles;
    };
    static constexpr Row kLayouts[] = {
        {LegendPos::Right, false, true, false},  {LegendPos::Top, true, false, false},
        {LegendPos::Bottom, false, true, false}, {LegendPos::Bottom, true, false, false},
        {LegendPos::None, false, true, true},    {LegendPos::Right, false, true, true}};
    const Row& row = kLayouts[layout >= 2 && layout <= 6 ? layout - 1 : 0];
    c.legend = row.legend;
    c.data_labels = row.labels;
    c.gridlines = row.gridlines;
    if (row.axis_titles) {
      if (!c.x_title) c.x_title = std::string(kAxisTitle);
      if (!c.y_title) c.y_title = std::string(kAxisTitle);
    } else {
      c.x_title.reset();
      c.y_title.reset();
    }
    return chart_answer(c.id);
  });
}

Result change_colors(Session& session, const Json& params) {
  auto pos_r = find_chart(session, params);
  if (auto* e = error_of(pos_r)) return *e;
  std::vector<Color> list;
  if (const Json* colors = member(params, "colors"); colors && colors->is_array()) {
    for (const Json& c : *colors) {
      if (!c.is_string()) continue;
      if (auto color = Color::from_hex(c.get_ref<const std::string&>())) list.push_back(*color);
    }
  }
  const Json* p = member(params, "palette");
  const std::string palette = p && p->is_string() ? p->get<std::string>() : "colorful";
  return insert::change_chart(session, std::get<ChartPos>(pos_r), [&](Chart& c) -> Result {
    for (std::size_t i = 0; i < c.series.size(); ++i) {
      c.series[i].color =
          list.empty() ? palette_color(palette, i) : std::optional<Color>(list[i % list.size()]);
    }
    return chart_answer(c.id);
  });
}

Result format_series(Session& session, const Json& params) {
  auto pos_r = find_chart(session, params);
  if (auto* e = error_of(pos_r)) return *e;
  const std::uint64_t index = insert::whole_number(member(params, "series")).value_or(0);
  std::optional<Color> color;
  if (const Json* c = member(params, "color"); c && c->is_string())
    color = Color::from_hex(c->get_ref<const std::string&>());
  return insert::change_chart(session, std::get<ChartPos>(pos_r), [&](Chart& c) -> Result {
    if (index < c.series.size()) c.series[index].color = color;
    return chart_answer(c.id);
  });
}

// The type change is "chart.set" with the same parameters, journaled and undone as that.
Result change_type(Session& session, const Json& params) {
  return execute(session, "chart.set", params);
}

}  // namespace cellwright_engine::cmd::extra
