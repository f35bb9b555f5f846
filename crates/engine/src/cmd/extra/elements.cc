// Add Chart Element: one element of a chart switched on or off, or trendlines added to and
// removed from its series.

#include <algorithm>
#include <cmath>

#include "cmd/extra/extra.h"
#include "cmd/insert/chart.h"

namespace cellwright_engine::cmd::extra {

using cellwright_model::features::Chart;
using cellwright_model::features::ChartKind;
using cellwright_model::features::LegendPos;
using cellwright_model::features::Series;
using cellwright_model::features::Trendline;
using cellwright_model::features::TrendlineKind;

namespace {

constexpr std::string_view kAddElement = "chart.addElement";

// Kinds are listed one by one, so a kind added to the enum takes no trendlines until it is named
// here.
bool takes_trendlines(ChartKind kind) {
  switch (kind) {
    case ChartKind::ColumnClustered:
    case ChartKind::BarClustered:
    case ChartKind::Line:
    case ChartKind::LineMarkers:
    case ChartKind::Area:
    case ChartKind::Scatter:
    case ChartKind::ScatterLines:
    case ChartKind::Bubble:
      return true;
    default:
      return false;
  }
}

// In a combination chart each series goes by its own kind; a series without one (or with
// the combination kind itself) is drawn as the chart's main kind and qualifies.
bool series_takes_trendlines(const Chart& chart, const Series& s) {
  if (chart.kind != ChartKind::Combo) return takes_trendlines(chart.kind);
  return !s.kind || *s.kind == ChartKind::Combo || takes_trendlines(*s.kind);
}

// The view points into `params` or the fallback and must not outlive them. A value that is not a
// string counts as missing.
std::string_view text_or(const Json& params, std::string_view key, std::string_view fallback) {
  const Json* v = member(params, key);
  return v && v->is_string() ? std::string_view(v->get_ref<const std::string&>()) : fallback;
}

// Only a JSON true counts; 1 or "true" gives false.
bool is_true(const Json& params, std::string_view key) {
  const Json* v = member(params, key);
  return v && v->is_boolean() && v->get<bool>();
}

// A forecast period: a finite number from 0, else 0.
double periods(const Json& params, std::string_view key) {
  const Json* v = member(params, key);
  if (v == nullptr || !v->is_number()) return 0;
  const double d = v->get<double>();
  return std::isfinite(d) && d >= 0 ? d : 0;
}

std::uint64_t clamped(const Json& params, std::string_view key, std::uint64_t lo,
                      std::uint64_t hi) {
  // Without a whole number the result is `lo`; otherwise it is pulled into the range, so for 2 to
  // 6 an order of 9 becomes 6 and 1 becomes 2.
  return std::clamp(insert::whole_number(member(params, key)).value_or(lo), lo, hi);
}

}  // namespace

Or<Trendline> trendline_param(const Json& params) {
  Trendline t;
  t.forward = periods(params, "forward");
  t.backward = periods(params, "backward");
  t.display_equation = is_true(params, "displayEquation");
  t.display_r_squared = is_true(params, "displayRSquared");
  const std::string_view type = text_or(params, "type", "linear");
  using T = TrendlineKind::Type;
  if (type == "linear") {
    t.kind = TrendlineKind::of(T::Linear);
  } else if (type == "exponential") {
    t.kind = TrendlineKind::of(T::Exponential);
  } else if (type == "logarithmic") {
    t.kind = TrendlineKind::of(T::Logarithmic);
  } else if (type == "power") {
    t.kind = TrendlineKind::of(T::Power);
  } else if (type == "polynomial") {
    // The clamp comes before the cast, so the narrow type cannot cut the order short.
    t.kind = TrendlineKind::polynomial(static_cast<std::uint8_t>(clamped(params, "order", 2, 6)));
  } else if (type == "movingAverage") {
    t.kind = TrendlineKind::moving_average(
        static_cast<std::uint32_t>(clamped(params, "period", 2, 255)));
  } else if (type == "linearForecast") {
    t.kind = TrendlineKind::of(T::Linear);
    // This type is a linear trendline that looks ahead 2 periods by default. periods() turns a
    // missing, negative or zero "forward" into 0, so each of these becomes 2 as well, while 5
    // stays 5.
    if (t.forward == 0) t.forward = 2;
  } else {
    return bad(kAddElement, "unknown trendline type `" + std::string(type) + "`");
  }
  return t;
}

Result add_element(Session& session, const Json& params) {
  const std::string element(text_or(params, "element", "title"));
  const Json* on_v = member(params, "on");
  // Anything but a boolean means on, so a missing "on" adds the element and only an explicit false
  // removes it.
  const bool on = !(on_v && on_v->is_boolean()) || on_v->get<bool>();
  const std::string position(text_or(params, "position", ""));
  auto pos_r = find_chart(session, params);
  if (auto* e = error_of(pos_r)) return *e;
  const auto series_n = insert::whole_number(member(params, "series"));
  return insert::change_chart(session, std::get<insert::ChartPos>(pos_r), [&](Chart& c) -> Result {
    const Json answer{{"chart", c.id}};
    if (element == "title") {
      if (!on) {
        // Switching off stores an empty title instead of clearing the optional. Switching on
        // treats both forms as untitled and leaves a title with text alone.
        c.title = std::string();
      } else if (!c.title || c.title->empty()) {
        c.title = "Chart Title";
      }
    } else if (element == "legend") {
      // The position is taken afresh each time: switching on with none, or with an unknown word,
      // puts the legend at the bottom wherever it was before.
      c.legend = !on                   ? LegendPos::None
                 : position == "right" ? LegendPos::Right
                 : position == "left"  ? LegendPos::Left
                 : position == "top"   ? LegendPos::Top
                                       : LegendPos::Bottom;
    } else if (element == "dataLabels") {
      c.data_labels = on;
    } else if (element == "gridlines") {
      c.gridlines = on;
    } else if (element == "axisTitles") {
      if (on) {
        // Each axis is filled in only if it has no title, so existing wording survives; switching
        // off drops both.
        if (!c.x_title) c.x_title = "Axis Title";
        if (!c.y_title) c.y_title = "Axis Title";
      } else {
        c.x_title.reset();
        c.y_title.reset();
      }
    } else if (element == "smooth") {
      // Applies to the whole chart; "series" is not consulted here.
      for (Series& s : c.series) s.smooth = on;
    } else if (element == "trendline") {
      // The index counts from 0, so with 3 series 2 is accepted and 3 refused. The test comes
      // before the cast and the indexing below, which rely on it.
      if (series_n && *series_n >= c.series.size())
        return bad(kAddElement, std::string_view("no such series"));
      // The span is half open: series 2 gives 2 to 3, and no series gives the whole list.
      const std::size_t first = series_n ? static_cast<std::size_t>(*series_n) : 0;
      const std::size_t last = series_n ? first + 1 : c.series.size();
      if (!on) {
        // Removal clears every trendline of the chosen series whatever their kind, and returns
        // before the trendline parameters are read, so a bad "type" does not matter here.
        for (std::size_t i = first; i < last; ++i) c.series[i].trendlines.clear();
        return answer;
      }
      // Built once before any series is touched, so an unknown type adds nothing; each fitting
      // series then gets its own copy, after the trendlines it already has.
      auto t = trendline_param(params);
      if (auto* e = error_of(t)) return *e;
      bool any = false;
      for (std::size_t i = first; i < last; ++i) {
        if (!series_takes_trendlines(c, c.series[i])) continue;
        c.series[i].trendlines.push_back(std::get<Trendline>(t));
        any = true;
      }
      // Unsuitable series are skipped quietly as long as one fits. The error comes when none does,
      // which includes a chart without series.
      if (!any)
        return bad(kAddElement,
                   std::string_view("trendlines need a 2-D column, bar, line, area, scatter or "
                                    "bubble series"));
    } else {
      return bad(kAddElement, "unknown element `" + element + "`");
    }
    return answer;
  });
}

}  // namespace cellwright_engine::cmd::extra
