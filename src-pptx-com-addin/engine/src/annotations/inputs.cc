/*
 * Turns the arrows stored in the chart document into inputs for arrow geometry, and resolves level
 * anchors to pixel positions and values. For the arrows, keyed_inputs collects and filters them,
 * computes starting offsets, then builds each input with its measured label size. If the context
 * has lanes, all arrows are placed together and the results are written back by key. arrow_inputs
 * flattens this into one list, differences before growth arrows. level_anchor is separate from
 * that path and works from the laid-out chart in Geo.
 */
#include <algorithm>
#include <cmath>

#include "plv_pptx_engine/annotations/elements.h"
#include "plv_pptx_engine/annotations/inputs.h"
#include "plv_pptx_engine/arrow_geometry/lanes.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/bar/series_geometry.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/level_arrows/level_arrows.h"
#include "plv_pptx_engine/level_arrows/level_lanes.h"
#include "plv_pptx_engine/level_lines/level_lines.h"
#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine::annotations {
namespace {

namespace doc = plv_pptx_engine::document;
using arrow_geometry::Bar;

// Empty outside clustered charts, where an arrow end belongs to the whole column. In a clustered
// chart it always holds an index, since an unusable value resolves to series 0.
std::optional<std::size_t> optional_series(const model::Chart& chart, const plv_json::Value* arrow,
                                           std::string_view key) {
  if (chart.stacking != model::Stacking::Clustered) return std::nullopt;
  return series_index(doc::member(arrow, key), chart.values.size());
}

// An absent offset stays absent, so it remains distinct from an offset of 0. On a horizontal chart
// 12 becomes -12.
std::optional<double> negated_if(std::optional<double> v, bool horizontal) {
  if (v && horizontal) return -*v;
  return v;
}

double line_width_of(const plv_json::Value* arrow) {
  const auto w = doc::number(doc::member(arrow, "lineWidth"));
  // Zero, negative and NaN widths fail the test and take the default too.
  return (w && *w > 0) ? *w : 1.5;
}

// The value of the bar an arrow end sits on, 0 without one.
double end_value(const arrow_geometry::Ctx& ctx, std::size_t column,
                 std::optional<std::size_t> series) {
  const auto cat = static_cast<std::int64_t>(column);
  for (const Bar& b : ctx.bars) {
    if (b.obstacle || b.category != cat) continue;
    // With a series given, bars of other kinds or series are passed over, and a missing series bar
    // ends in 0. Otherwise the first non-obstacle bar of the column wins, so the order of ctx.bars
    // decides.
    if (ctx.clustered && series) {
      if (b.kind == Bar::Kind::Series && b.series == *series) return b.value;
      continue;
    }
    return b.value;
  }
  return 0;
}

}  // namespace

// Drops the fraction and sends whatever is out of range to 0: with three series, 2.9 gives 2,
// while 3, -1 and NaN give 0. The range is tested on the double, because converting an
// out-of-range double to an integer is undefined. With no series the result is still 0, so callers
// must not take it as proof that a series exists.
std::size_t series_index(const plv_json::Value* value, std::size_t series_count) {
  const auto v = doc::number(value);
  if (!v || !(*v >= 0)) return 0;
  const double t = std::trunc(*v);
  if (!(t < static_cast<double>(series_count))) return 0;
  return static_cast<std::size_t>(t);
}

// The two values serve only to build the label texts, whose measured box tells the geometry how
// much room the label needs.
arrow_geometry::DiffInput diff_input(const bar::Inputs& inputs, const arrow_geometry::Ctx& ctx,
                                     const Keyed& entry, double start_value, double end_value) {
  (void)ctx;
  const model::Chart& chart = inputs.chart;
  const plv_json::Value* arrow = entry.arrow;
  arrow_geometry::DiffInput in;
  in.start_series = optional_series(chart, arrow, "startSeries");
  in.end_series = optional_series(chart, arrow, "endSeries");
  in.bar_offset =
      negated_if(doc::number(doc::member(arrow, "horizontalYOffset")), chart.horizontal);
  in.start_column = entry.start;
  in.end_column = entry.end;
  const auto index = doc::number(doc::member(arrow, "labelPositionIndex"));
  // The index picks one of seven stops from 0 to 1: 0 gives 0, 3 gives 0.5 and 6 gives 1. Negative
  // values count as 0; a missing index, NaN or 7 and above keeps the middle.
  in.label_at = 0.5;
  if (index) {
    const double t = *index < 0 ? 0.0 : std::trunc(*index);
    if (t < 7) in.label_at = t / 6;
  }
  in.line_width = line_width_of(arrow);
  const double d = end_value - start_value;
  // Dividing by the absolute start keeps the sign of the change: from -50 to -25 is +50. A start
  // of 0 reports 0 instead of dividing by zero.
  const double p = start_value == 0 ? 0.0 : d / std::abs(start_value) * 100;
  const std::string absolute = signed_text(chart, *arrow, d, false);
  const std::string percentage = signed_text(chart, *arrow, p, true);
  const auto [w, h] = label_box(inputs, *arrow, "difference", absolute, percentage);
  // Along means the direction of the category axis, so the measured width and height trade places
  // on a horizontal chart.
  in.label_along = chart.horizontal ? h : w;
  in.label_across = chart.horizontal ? w : h;
  return in;
}

arrow_geometry::CagrInput cagr_input(const bar::Inputs& inputs, const arrow_geometry::Ctx& ctx,
                                     const Keyed& entry, double start_value, double end_value) {
  (void)ctx;
  const model::Chart& chart = inputs.chart;
  const plv_json::Value* arrow = entry.arrow;
  arrow_geometry::CagrInput in;
  in.start_series = optional_series(chart, arrow, "startSeries");
  in.end_series = optional_series(chart, arrow, "endSeries");
  in.start_offset = negated_if(doc::number(doc::member(arrow, "startYOffset")), chart.horizontal);
  in.end_offset = negated_if(doc::number(doc::member(arrow, "endYOffset")), chart.horizontal);
  in.start_column = entry.start;
  in.end_column = entry.end;
  in.line_width = line_width_of(arrow);
  // Subtracts the smaller column from the larger, so an unsigned difference cannot wrap. Columns 2
  // to 5 and 5 to 2 both give 3 periods.
  const double periods = entry.end > entry.start ? static_cast<double>(entry.end - entry.start)
                                                 : static_cast<double>(entry.start - entry.end);
  const std::string text = cagr_text(chart, *arrow, start_value, end_value, periods);
  // The growth text goes in the percentage argument, and the absolute text is left empty.
  const auto [w, h] = label_box(inputs, *arrow, "cagr", "", text);
  in.label_along = chart.horizontal ? h : w;
  in.label_across = chart.horizontal ? w : h;
  return in;
}

KeyedInputs keyed_inputs(const bar::Inputs& inputs, const arrow_geometry::Ctx& ctx) {
  const model::Chart& chart = inputs.chart;
  const bool clustered = chart.stacking == model::Stacking::Clustered;
  std::vector<Keyed> diffs;
  for (Keyed& k : collect(chart, "differenceArrows")) {
    // An arrow within one column is kept only in a clustered chart and only between two different
    // series. The resolved indices are compared, so a missing startSeries and an endSeries of 0
    // count as the same series.
    if (k.start == k.end) {
      if (!clustered) continue;
      const std::size_t n = chart.values.size();
      if (series_index(doc::member(k.arrow, "startSeries"), n) ==
          series_index(doc::member(k.arrow, "endSeries"), n)) {
        continue;
      }
    }
    diffs.push_back(std::move(k));
  }
  const std::vector<Keyed> cagrs = collect(chart, "cagrs");

  // Uses the first real bar as the measure for all columns; without one the width stays 0.
  double width = 0;
  for (const Bar& b : ctx.bars) {
    if (!b.obstacle) {
      width = b.x1 - b.x0;
      break;
    }
  }
  if (clustered) {
    // Widens one bar to the whole cluster: a bar of 20 with three cluster series gives 60.
    width *= static_cast<double>(std::max<std::size_t>(chart.cluster_series().size(), 1));
  }
  // Must follow the filtering, because offsets[i] is paired with diffs[i] below.
  const std::vector<arrow_geometry::Offsets> offsets = difference_offsets(diffs, clustered, width);

  KeyedInputs out;
  for (std::size_t i = 0; i < diffs.size(); ++i) {
    const Keyed& k = diffs[i];
    const auto ss = optional_series(chart, k.arrow, "startSeries");
    const auto es = optional_series(chart, k.arrow, "endSeries");
    out.differences.push_back(KeyedDiff{
        k.key, offsets[i],
        diff_input(inputs, ctx, k, end_value(ctx, k.start, ss), end_value(ctx, k.end, es))});
  }
  for (const Keyed& k : cagrs) {
    const auto ss = optional_series(chart, k.arrow, "startSeries");
    const auto es = optional_series(chart, k.arrow, "endSeries");
    out.cagrs.push_back(KeyedCagr{
        k.key, cagr_input(inputs, ctx, k, end_value(ctx, k.start, ss), end_value(ctx, k.end, es))});
  }

  // Placement replaces the starting offsets, which are passed in as shifts. Without lanes those
  // offsets stand, and lift and label_at of the growth arrows keep their initial values.
  if (ctx.lanes) {
    std::vector<arrow_geometry::DiffEntry> d;
    for (const KeyedDiff& k : out.differences) {
      d.push_back(
          arrow_geometry::DiffEntry{k.key, k.input, k.offsets.start_shift, k.offsets.end_shift});
    }
    std::vector<arrow_geometry::CagrEntry> c;
    for (const KeyedCagr& k : out.cagrs) c.push_back(arrow_geometry::CagrEntry{k.key, k.input});
    const arrow_geometry::Placed placed = arrow_geometry::place_arrows(ctx, d, c);
    // Matches by key, so the order of the placed results does not matter. An arrow missing from
    // them keeps what it had.
    for (const auto& [key, p] : placed.differences) {
      for (KeyedDiff& k : out.differences) {
        if (k.key == key) k.offsets = p.offsets;
      }
    }
    for (const auto& [key, p] : placed.cagrs) {
      for (KeyedCagr& k : out.cagrs) {
        if (k.key == key) {
          k.input.lift = p.lift;
          k.input.label_at = p.label_at;
        }
      }
    }
  }
  return out;
}

std::vector<arrow_geometry::ArrowInput> arrow_inputs(const bar::Inputs& inputs,
                                                     const arrow_geometry::Ctx& ctx,
                                                     bool with_differences, bool with_cagrs) {
  // Both kinds are placed before either is filtered out, so leaving one kind out of the result
  // does not move the other.
  KeyedInputs keyed = keyed_inputs(inputs, ctx);
  std::vector<arrow_geometry::ArrowInput> out;
  if (with_differences) {
    for (KeyedDiff& k : keyed.differences) {
      arrow_geometry::ArrowInput a;
      a.difference = arrow_geometry::ArrowInput::Difference{k.offsets, std::move(k.input)};
      out.push_back(std::move(a));
    }
  }
  if (with_cagrs) {
    for (KeyedCagr& k : keyed.cagrs) {
      arrow_geometry::ArrowInput a;
      a.cagr = std::move(k.input);
      out.push_back(std::move(a));
    }
  }
  return out;
}

// The result holds the pixel along the category axis, the pixel along the value axis and the data
// value, in that order. It is empty when the anchor's line, column or point cannot be found.
std::optional<AnchorPoint> level_anchor(const Geo& geo, const plv_json::Value& anchor) {
  const model::Chart& chart = geo.chart();
  const bar::Values& values = geo.layout->values;
  const auto kind = doc::string(doc::member(&anchor, "kind"));
  if (kind && *kind == "levelLine") {
    const plv_json::Value* line = level_arrows::level_line(chart, anchor);
    if (line == nullptr) return std::nullopt;
    const std::vector<double> positions = geo.positions();
    if (positions.empty()) return std::nullopt;
    // The last position is the fallback for a missing or too large index. With five positions, 2.7
    // selects 2, 9 selects 4 and -1 selects 0.
    std::size_t index = positions.size() - 1;
    if (const auto i = doc::number(doc::member(&anchor, "positionIndex"))) {
      const double t = *i < 0 ? 0.0 : std::trunc(*i);
      if (t < static_cast<double>(positions.size())) index = static_cast<std::size_t>(t);
    }
    const double value = *doc::number(doc::member(line, "value"));
    // The pixel follows the effective value worked out from the axis range, while the returned
    // value remains the line's own.
    const double eff = level_lines::effective(*line, values.min, values.max).first;
    return AnchorPoint{positions[index], geo.pixel(eff), value};
  }
  const auto column = doc::number(doc::member(&anchor, "columnIndex"));
  if (!column) return std::nullopt;
  const double ct = *column < 0 ? 0.0 : std::trunc(*column);
  // Unlike a position index, a column past the end gives no anchor. The negated test also rejects
  // NaN before the cast.
  if (!(ct < static_cast<double>(chart.categories.size()))) return std::nullopt;
  const auto col = static_cast<std::size_t>(ct);
  const double centre = geo.centre_at(col, std::nullopt);
  if (const auto series = doc::number(doc::member(&anchor, "seriesIndex"))) {
    // The cap keeps a huge index within what a 64-bit size can hold, so the cast stays defined.
    const std::size_t s =
        *series < 0 ? 0 : static_cast<std::size_t>(std::min(std::trunc(*series), 1e18));
    if (level_arrows::line_series(chart, s)) {
      if (const bar::LinePoint* pt = geo.line_point(s, col)) {
        // A line point is stored as screen x and y; on a horizontal chart the category axis is
        // vertical, so the two are swapped.
        if (chart.horizontal) return AnchorPoint{pt->y, pt->x, pt->value};
        return AnchorPoint{pt->x, pt->y, pt->value};
      }
      return std::nullopt;
    }
    const auto c = level_arrows::cumulative(chart, col, s);
    if (!c) return std::nullopt;
    // Clustered bars anchor at their own centre and use the first number of the pair; otherwise
    // the column centre goes with the second.
    if (chart.stacking == model::Stacking::Clustered) {
      return AnchorPoint{geo.centre_at(col, s), geo.pixel(c->first), c->first};
    }
    return AnchorPoint{centre, geo.pixel(c->second), c->second};
  }
  // Without a series index the anchor sits at the column's total.
  const double total = level_arrows::column_total(chart, col);
  return AnchorPoint{centre, geo.pixel(total), total};
}

}  // namespace plv_pptx_engine::annotations
