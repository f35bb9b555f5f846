/*
 * Picks the colours of chart segments and turns waterfall values into columns, spans and connector
 * lines. For a segment, colour_of weighs the point's own override, the series' fill and the data
 * sheet's cell, reading through pointers that SegmentReads looks up once; segment_colour does this
 * for one segment and SegmentColours for the whole chart. Waterfall geometry starts in
 * waterfall_columns, which walks the categories in order with a running sum and per-series carried
 * amounts. The connectors are then drawn at each column's base, so they depend on that walk.
 */
#include "plv_pptx_engine/bar/colors_waterfall.h"
#include "bar/chart_reads.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "plv_pptx_engine/document/read.h"

namespace plv_pptx_engine::bar {

namespace doc = plv_pptx_engine::document;

namespace {

using plv_json::Value;

// Entry `i` of a per-index collection: an object keyed by the decimal text
// of the index, or (tolerated) an array.
const Value* at_index(const Value* v, std::size_t i) {
  // A null collection gives null, so nested lookups such as at_index(at_index(overrides, column),
  // series) need no check in between.
  if (v == nullptr) return nullptr;
  if (v->is_object()) return doc::member(v, std::to_string(i));
  if (v->is_array() && i < v->size()) return &(*v)[i];
  return nullptr;
}

// A colour candidate counts only when it is a non-empty string.
std::optional<std::string> counting(const Value* v) {
  auto s = doc::string(v);
  if (s && !s->empty()) return s;
  return std::nullopt;
}

const Value* doc_at(const model::Chart& chart, std::initializer_list<std::string_view> keys) {
  return doc::path(&chart.document.get(), keys);
}

// The palette repeats after eight series: series 9 takes entry 1 again.
std::string palette(std::size_t series) { return std::string(kSeriesPalette[series % 8]); }

std::optional<std::string> legend_colour(const model::Chart& chart, std::size_t series) {
  return counting(at_index(doc_at(chart, {"legend", "colors"}), series));
}

// Adds `v` to the carried amount of `series`; an amount that reaches exactly
// 0 leaves the list.
void carry(std::vector<std::pair<std::size_t, double>>& carried, std::size_t series, double v) {
  // Entries keep the order in which their series first got an amount. One that cancels out, say 5
  // and then -5, is erased, and if the series returns later it is appended at the end.
  auto it = std::find_if(carried.begin(), carried.end(),
                         [&](const auto& e) { return e.first == series; });
  if (it == carried.end()) {
    carried.emplace_back(series, v);
    return;
  }
  it->second += v;
  if (it->second == 0) carried.erase(it);
}

// Rises and falls are summed apart, so a column with 5 and -3 keeps positive 5 and negative -3
// rather than a net 2.
void add_piece(WfColumn& col, double v) {
  if (v > 0) {
    col.positive += v;
  } else {
    col.negative += v;
  }
}

}  // namespace

// The result may be the word "spreadsheet" when the legend holds it; colour_of takes that as a
// request for the data sheet's cell colour.
std::string series_colour(const model::Chart& chart, std::size_t series) {
  if (auto c = legend_colour(chart, series)) return *c;
  // Without a legend colour these chart kinds share one dark grey; the rest take the palette by
  // series index.
  if (chart.mekko || chart.mekko_widths || chart.stacking == model::Stacking::Clustered ||
      chart.stacking == model::Stacking::Waterfall) {
    return "#333333";
  }
  return palette(series);
}

namespace {

// The document reads that a segment's colour needs, made once for a whole chart.
struct SegmentReads {
  const Value* mekko_overrides = nullptr;  // per point, then per series
  const Value* bar_series = nullptr;       // per series, each with "overrides" per point
  const Value* sheet_colours = nullptr;    // the data sheet's cell colours, headers included

  // Just one of the two override sources is looked up, and colour_of tells the cases apart by
  // whether mekko_overrides is null. A mekko chart without overrides leaves both null, so no
  // segment has an entry. The pointers lead into the chart's document, which must outlive this
  // object and stay unchanged.
  explicit SegmentReads(const model::Chart& chart) {
    if (chart.mekko) {
      mekko_overrides = doc_at(chart, {"mekko", "overrides"});
    } else if (chart.mekko_widths) {
      mekko_overrides = doc_at(chart, {"barMekko", "overrides"});
    } else {
      bar_series = doc_at(chart, {"bar", "series"});
    }
    sheet_colours = doc_at(chart, {"seriesDataColors"});
  }

  // A bar series' overrides per point (nothing for a mekko chart).
  const Value* series_overrides(std::size_t series) const {
    return doc::member(at_index(bar_series, series), "overrides");
  }
};

// The colour of one segment, given the chart's reads, the series' overrides
// and the series' own colour.
std::string colour_of(const SegmentReads& reads, const Value* series_overrides,
                      const std::string& series_fill, std::size_t point, std::size_t series) {
  // The nesting differs: mekko overrides go by point and then series, while a bar series'
  // overrides are already narrowed to the series and go by point.
  const Value* entry = reads.mekko_overrides != nullptr
                           ? at_index(at_index(reads.mekko_overrides, point), series)
                           : at_index(series_overrides, point);
  // A real colour on the point wins, then a real series fill. The word "spreadsheet" on the point
  // leads to the cell colour even when the series has a fill of its own; on the series it does so
  // only for points without a colour.
  auto own = counting(doc::member(entry, "color"));
  if (!own) {
    if (series_fill != "spreadsheet") return series_fill;
  } else if (*own != "spreadsheet") {
    return std::move(*own);
  }
  // The data sheet's cell colour; row 0 and column 0 hold headers.
  const Value* cell = at_index(at_index(reads.sheet_colours, series + 1), point + 1);
  // Series 0 at point 2 reads row 1, column 3. A cell without a string falls to the fixed blue
  // below.
  if (auto s = doc::string(cell)) return *s;
  return "#4a90e2";
}

}  // namespace

// Repeats the document lookups on each call; SegmentColours suits a caller that needs many
// segments.
std::string segment_colour(const model::Chart& chart, std::size_t point, std::size_t series) {
  const SegmentReads reads(chart);
  return colour_of(reads, reads.series_overrides(series), series_colour(chart, series), point,
                   series);
}

// Overrides and fill are resolved once per series. The table holds the colours as they were at
// construction, so later changes to the chart do not reach it.
SegmentColours::SegmentColours(const model::Chart& chart)
    : series_(chart.values.size()), points_(chart.categories.size()) {
  const SegmentReads reads(chart);
  colours_.reserve(series_ * points_);
  for (std::size_t s = 0; s < series_; ++s) {
    const Value* overrides = reads.series_overrides(s);
    const std::string fill = series_colour(chart, s);
    for (std::size_t p = 0; p < points_; ++p)
      colours_.push_back(colour_of(reads, overrides, fill, p, s));
  }
}

std::string SegmentColours::at(const model::Chart& chart, std::size_t point,
                               std::size_t series) const {
  // Colours lie series by series: with 4 points, series 2 at point 1 is entry 9. An index outside
  // the table is resolved afresh from the chart passed in.
  if (series < series_ && point < points_) return colours_[series * points_ + point];
  return segment_colour(chart, point, series);
}

std::string waterfall_total_colour(const model::Chart& chart, std::size_t column) {
  const Value* overrides = doc_at(chart, {"waterfall", "overrides"});
  auto colour = doc::string(doc::path(at_index(overrides, column), {"total", "color"}));
  // totalBarColor is read only when the column's override holds no string at all. An override that
  // is empty or "spreadsheet" goes straight to the grey.
  if (!colour) colour = doc::string(doc_at(chart, {"waterfall", "totalBarColor"}));
  if (!colour || colour->empty() || *colour == "spreadsheet") return "#808080";
  return *colour;
}

// The order is the column's own colour, the legend's, then the palette. Unlike series_colour, this
// does not give all uncoloured waterfall series the same grey.
std::string waterfall_series_colour(const model::Chart& chart, std::size_t column,
                                    std::size_t series) {
  const Value* overrides = doc_at(chart, {"waterfall", "overrides"});
  auto own = counting(doc::member(at_index(at_index(overrides, column), series), "color"));
  if (own && *own != "spreadsheet") return *own;
  if (auto c = legend_colour(chart, series)) return *c;
  return palette(series);
}

// Values 10, 5 and -3 followed by a total give bases 0, 10, 15 and 12 and ends 10, 15, 12 and 12:
// a total adds nothing to the running sum.
std::vector<WfColumn> waterfall_columns(const model::Chart& chart) {
  const Value* columns = doc_at(chart, {"waterfall", "columns"});
  std::vector<WfColumn> out;
  out.reserve(chart.categories.size());
  double running = 0;
  std::vector<std::pair<std::size_t, double>> carried;
  for (std::size_t c = 0; c < chart.categories.size(); ++c) {
    const Value* spec = at_index(columns, c);
    WfColumn col;
    // The first column counts as a total whatever the document says, yet being fresh it is still
    // built from its own values.
    col.is_total = c == 0 || doc::is_true(doc::member(spec, "isTotal"));
    col.start_bar = doc::is_true(doc::member(spec, "startBar"));
    col.show_segments = doc::is_true(doc::member(spec, "showSegments"));
    col.fresh = c == 0 || col.start_bar;
    // A start bar begins a new run from zero, so amounts carried from earlier columns must not
    // reach later totals.
    if (c > 0 && col.start_bar) {
      running = 0;
      carried.clear();
    }
    if (col.fresh || !col.is_total) {
      for (std::size_t s = 0; s < chart.values.size(); ++s) {
        const double v = value_at(chart, s, c);
        // A NaN let through here would spoil the running sum for all columns up to the next start
        // bar.
        if (v == 0 || std::isnan(v)) continue;
        col.segments.emplace_back(s, v);
        carry(carried, s, v);
        add_piece(col, v);
        col.delta += v;
      }
    } else {
      // A later total ignores its own category's values and shows what each series has carried so
      // far.
      for (const auto& [s, amount] : carried) {
        if (amount == 0) continue;
        col.segments.emplace_back(s, amount);
        add_piece(col, amount);
      }
      // Without segments the bar shows the net level instead of the two stacked sides: carried
      // amounts 10 and -4 give positive 6 and negative 0, not 10 and -4.
      if (!col.show_segments) {
        col.positive = std::max(running, 0.0);
        col.negative = running < 0 ? running : 0.0;
      }
    }
    col.base = running;
    col.end = col.base + col.delta;
    col.carried = carried;
    running = col.end;
    out.push_back(std::move(col));
  }
  return out;
}

// Totals after the first column stand on zero, while other columns float from their base: base 10
// with positive 5 and negative -3 spans 7 to 15.
std::pair<double, double> waterfall_span(const WfColumn& column, std::size_t index) {
  if (column.is_total && index > 0) {
    return {std::min(column.negative, 0.0), std::max(column.positive, 0.0)};
  }
  return {std::min(column.base, column.base + column.negative),
          std::max(column.base, column.base + column.positive)};
}

std::vector<Connector> waterfall_connectors(const model::Chart& chart, const Values& values,
                                            const plv_pptx_scene::Rect& rect) {
  const std::vector<WfColumn> columns = waterfall_columns(chart);
  const double origin = chart.horizontal ? rect.y : rect.x;
  const double length = chart.horizontal ? rect.h : rect.w;
  const double n = static_cast<double>(columns.size());
  const double pad = chart.bar_padding;
  const double extent = (origin + length) - origin;
  // The padding terms add back up to n, so each column gets an equal share, and the lower bound of
  // 1 avoids dividing by zero when there are no columns. With extent 400, 4 columns and padding
  // 0.2, step is 100, the first bar starts 10 in and each bar is 80 long.
  const double step = extent / std::max((n - pad) + (pad * 0.5 + pad * 0.5), 1.0);
  const double first = origin + (extent - (n - pad) * step) * 0.5;
  const double bar = (1 - pad) * step;
  auto slot = [&](std::size_t i) { return first + static_cast<double>(i) * step; };

  std::vector<Connector> out;
  for (std::size_t i = 1; i < columns.size(); ++i) {
    // A start bar does not continue the level before it, so no line joins them.
    if (columns[i].start_bar) continue;
    // The line crosses just the space between two bars, from the end of the previous one to the
    // start of this one. In the example above that is 90 to 110.
    const double far = slot(i - 1) + bar;
    const double near = slot(i);
    Connector k;
    k.column = i;
    if (chart.horizontal) {
      // This column's base equals the previous column's end, so the line is level with both.
      // Horizontal charts measure values from the left edge, vertical ones up from the bottom.
      const double level = rect.x + values.offset(columns[i].base, rect.w);
      k.x0 = level;
      k.y0 = far;
      k.x1 = level;
      k.y1 = near;
    } else {
      const double level = rect.y + rect.h - values.offset(columns[i].base, rect.h);
      k.x0 = far;
      k.y0 = level;
      k.x1 = near;
      k.y1 = level;
    }
    out.push_back(k);
  }
  return out;
}

}  // namespace plv_pptx_engine::bar
