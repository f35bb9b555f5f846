/*
 * Turns the segments of bar, area, pie and waterfall charts into data labels, then finds room for
 * them among totals and line labels. Preparation records each segment as an obstacle and, where a
 * label is shown, appends a layout label and a scene element at the same index of two parallel
 * lists. Placement then runs in a fixed order: waiting totals, labels of line-like charts, data
 * labels, combination line labels. The obstacle list grows between these steps and only at its
 * end, because labels refer to their own segment by index. Layout works in pixels, and kPt scales
 * the results when element bounds are written.
 */
#include "plv_pptx_engine/details/data_labels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "details/label_text_parts.h"
#include "plv_pptx_engine/bar/colors_waterfall.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/bar/series_geometry.h"
#include "plv_pptx_engine/details/label_text.h"
#include "plv_pptx_engine/details/leaders.h"
#include "plv_pptx_engine/details/line_labels.h"
#include "plv_pptx_engine/details/measure.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/label_cap/label_cap.h"
#include "plv_pptx_engine/label_placement/manual.h"
#include "plv_pptx_engine/paint/colour.h"
#include "plv_pptx_engine/paint/scene_paint.h"
#include "units.h"

namespace plv_pptx_engine::details {

namespace doc = plv_pptx_engine::document;
using label_placement::Label;
using label_placement::ManualOffset;
using label_placement::Obstacle;
using label_placement::Preset;
using label_placement::State;
using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;

namespace {

// These tags are the last member of each Obstacle built here: segments get 5, placed totals 1 and
// placed data labels 0.
constexpr std::uint8_t kRoleLabel = 0;
constexpr std::uint8_t kRoleTotal = 1;
constexpr std::uint8_t kRoleSegment = 5;

// Reads the chart type and not chart.stacking, since the two are independent: an area chart may
// still be marked Clustered, and data_label_preset tests for that pair.
bool stacked_area(const model::Chart& chart) {
  const std::string_view type = doc::text(doc::at(chart.document, "chartType")).value_or("");
  return type == "stackedArea" || type == "stackedArea100";
}

// The chart-wide switch D -> "visible": true, or an array whose entry at the
// series is true.
bool chart_wide_visible(const plv_json::Value& labels, std::size_t series) {
  // An array shorter than the series index hides the label: with two entries, series 2 and above
  // read as not visible. A value that is not an array applies to each series alike.
  const plv_json::Value& v = doc::at(labels, "visible");
  if (v.is_array()) return series < v.size() && doc::is_true(v[series]);
  return doc::is_true(v);
}

// Settings of the data labels shared by every cell.
struct LabelLook {
  // Borrowed and not owned, so a look must not outlive the chart document it was read from.
  const plv_json::Value* labels = nullptr;  // "annotations" -> "dataLabels"
  double size = 0;                          // px
  std::string family;
  double min_w = 0;
  double line_h = 0;
  double min_h = 0;
};

LabelLook look_of(const model::Chart& chart) {
  LabelLook look;
  look.labels = &doc::at(chart.document, {"annotations", "dataLabels"});
  const std::optional<double> pt = doc::number(doc::at(*look.labels, "fontSize"));
  // Only a missing or unreadable size falls back to 10; a size of 0 is taken as given. With the
  // default, size is 13.33 px, min_w is ceil(13.9965) = 14, line_h rounds 14.663 to 15 and min_h
  // is ceil(14.663) = 15.
  look.size = 1.333 * (pt ? *pt : 10.0);
  look.family = std::string(doc::text(doc::at(*look.labels, "fontFamily")).value_or("Arial"));
  look.min_w = std::ceil(1.05 * look.size);
  look.line_h = std::floor(1.1 * look.size + 0.5);
  look.min_h = std::ceil(1.1 * look.size);
  return look;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += lines[i];
  }
  return out;
}

// The label style: the data-label settings with the cell's own text-valued
// weight, slant and decoration. The settings themselves where the cell sets
// none of those (most cells), else a copy made in `slot`.
const plv_json::Value& cell_style(const plv_json::Value& labels, const plv_json::Value& cell,
                                  plv_json::Value& slot) {
  constexpr std::string_view kKeys[] = {"fontWeight", "fontStyle", "textDecoration"};
  if (std::none_of(std::begin(kKeys), std::end(kKeys),
                   [&](std::string_view key) { return doc::at(cell, key).is_string(); })) {
    // The result refers either to `labels` or to `slot`, so both must stay alive while it is used.
    // add_label keeps its slot in a local until the text has been built.
    return labels;
  }
  slot = labels;
  for (std::string_view key : kKeys) {
    const plv_json::Value& v = doc::at(cell, key);
    if (!v.is_string()) continue;
    // Settings that are not an object, such as absent ones, cannot take keys, so they are replaced
    // by an empty object before the first cell value is written.
    if (!slot.is_object()) slot = plv_json::Value::object();
    slot[std::string(key)] = v;
  }
  return slot;
}

// Clamps to the largest 32-bit value where a plain cast would wrap round to a small index
// belonging to another cell.
std::uint32_t index32(std::size_t i) {
  return static_cast<std::uint32_t>(std::min<std::size_t>(i, UINT32_MAX));
}

// Appends the label and element of one segment with the given lines.
void add_label(PreparedLabels& out, const bar::Inputs& inputs, const LabelLook& look,
               const plv_pptx_scene::Rect& seg, std::size_t own, std::size_t category,
               std::optional<std::size_t> series, const std::vector<std::string>& lines,
               const plv_json::Value& cell, const std::string& colour, bool fill) {
  // The box is as wide as the widest line plus 1 px, but at least min_w, plus 3 px more. Its
  // height is n lines with 2 px between them. At the default size, two lines whose widest is 20 px
  // give w = max(21, 14) + 3 = 24 and h = 2 * 15 + 2 = 32. Text measuring zero still gets a box 17
  // px wide.
  double widest = 0;
  for (const std::string& line : lines) {
    widest = std::max(widest, text_width(inputs, line, look.family, look.size));
  }
  const double n = static_cast<double>(lines.size());
  const double w = (widest > 0 ? std::max(widest + 1, look.min_w) : look.min_w) + 3;
  const double h = std::max(n * look.line_h + 2 * (n - 1), look.min_h);

  Label label;
  label.mark = plv_pptx_scene::Edges{seg.x, seg.y, seg.x + seg.w, seg.y + seg.h};
  // An index into the obstacle list, which is why later code may append obstacles but must not
  // insert before or remove earlier ones.
  label.own_obstacle = own;
  label.slot = category;
  label.anchor = {seg.x + seg.w / 2, seg.y + seg.h / 2};
  label.w = w;
  label.h = h;
  out.labels.push_back(label);

  Element e;
  e.kind = ElementKind::DataLabel;
  if (series) {
    e.id = "dataLabel-" + doc::index_key(category) + "-" + doc::index_key(*series);
    e.series = index32(*series);
    e.category = index32(category);
  } else {
    // A waterfall total has no series, so its element leaves both series and category unset and is
    // identified by an id ending in "-total" and by its key.
    e.id = "dataLabel-" + doc::index_key(category) + "-total";
    e.key = "label:" + e.id;
  }
  // Only the size is known here. place_labels overwrites the bounds once a position is found,
  // while an element left out by the cap keeps this origin and is invisible.
  e.bounds = {0, 0, w * kPt, h * kPt};
  plv_json::Value styled;
  e.text = paint::text(joined(lines), cell_style(*look.labels, cell, styled), "center");
  // The text colour is derived from the segment's colour, including for areas, where the label
  // itself gets no fill.
  e.text->color = contrasting(colour);
  if (fill) e.fill = paint::paint(colour);
  // Must stay paired with the push to out.labels above: capping, layout and the final loops match
  // label and element by index.
  out.elements.push_back(std::move(e));
}

// Rejects a zero, infinite or NaN width or height. The position is not tested.
bool has_size(const plv_pptx_scene::Rect& b) {
  return b.w != 0 && b.h != 0 && std::isfinite(b.w) && std::isfinite(b.h);
}

// Handles everything but waterfalls. A segment is recorded as an obstacle before any visibility
// test, so one whose label is hidden still takes part in the layout of the others.
void prepare_bars(const seed::Laid& laid, const bar::Inputs& inputs, const bar::SegmentMap& segs,
                  PreparedLabels& out) {
  const model::Chart& chart = laid.chart;
  const LabelLook look = look_of(chart);
  const LabelFormat format = label_format(chart.document);
  const bool area = stacked_area(chart);
  const plv_json::Value& legend_colours = doc::at(chart.document, {"legend", "colors"});
  const CellLabels cells(chart);
  // The chart-wide switch of each series, read once a series: a long chart
  // has one segment a category and series.
  std::vector<std::int8_t> wide;
  const auto wide_visible = [&](std::size_t series) {
    // Entries are -1 while unread, then 0 or 1. The cache grows on demand, so a series first met
    // at index 4 adds unread entries for those below it.
    if (series >= wide.size()) wide.resize(series + 1, -1);
    if (wide[series] < 0) wide[series] = chart_wide_visible(*look.labels, series) ? 1 : 0;
    return wide[series] == 1;
  };
  // One obstacle a segment: a long chart's tens of thousands, taken at once.
  out.obstacles.reserve(out.obstacles.size() + segs.size());
  for (const auto& entry : segs) {
    const std::size_t category = entry.first.first;
    const std::size_t series = entry.first.second;
    const plv_pptx_scene::Rect& seg = entry.second;
    // Taken before the push, so it is the index the segment's obstacle is about to get.
    const std::size_t own = out.obstacles.size();
    out.obstacles.push_back({category, {seg.x, seg.y, seg.x + seg.w, seg.y + seg.h}, kRoleSegment});
    // Segments of the total series count as obstacles but get no data label here.
    if (series == bar::kTotalSeries) continue;
    const plv_json::Value& cell = cells.at(category, series);
    const plv_json::Value& visible = doc::at(cell, "visible");
    if (!has_size(seg) || doc::is_false(visible)) continue;
    // A boolean on the cell beats the chart-wide switch: false has already skipped the cell, and
    // true shows it even on a pie. Without a boolean a pie shows no label, and other charts ask
    // the switch of the series.
    if (!visible.is_boolean()) {
      if (chart.pie || !wide_visible(series)) continue;
    }
    std::string colour;
    // Areas leave the colour empty on purpose, which sends them to the legend colour of the
    // series. Bars get there only when they have no segment colour, and #333333 is the last
    // resort.
    if (!area) colour = laid.segment_colours.at(chart, category, series);
    if (colour.empty()) {
      const plv_json::Value& listed = legend_colours.is_array() && series < legend_colours.size()
                                          ? legend_colours[series]
                                          : doc::null_value();
      colour = std::string(doc::text(listed).value_or("#333333"));
    }
    // Value rows may be shorter than the segment map suggests, so a missing cell counts as 0
    // instead of being read out of range.
    const double v = series < chart.values.size() && category < chart.values[series].size()
                         ? chart.values[series][category]
                         : 0.0;
    const std::vector<std::string> lines =
        label_lines_in(format, cell_text_label(cell), v, category_share(chart, category, v));
    if (lines.empty()) continue;
    add_label(out, inputs, look, seg, own, category, series, lines, cell, colour, !area);
  }
}

// Follows the same pattern as prepare_bars, but total segments get labels as well, the label
// switch is looked up by column, and value and share come from the computed waterfall columns.
void prepare_waterfall(const seed::Laid& laid, const bar::Inputs& inputs,
                       const bar::SegmentMap& segs, PreparedLabels& out) {
  const model::Chart& chart = laid.chart;
  const LabelLook look = look_of(chart);
  const LabelFormat format = label_format(chart.document);
  const std::vector<bar::WfColumn> columns = bar::waterfall_columns(chart);
  out.obstacles.reserve(out.obstacles.size() + segs.size());
  for (const auto& entry : segs) {
    const std::size_t column = entry.first.first;
    const std::size_t series = entry.first.second;
    const plv_pptx_scene::Rect& seg = entry.second;
    const std::size_t own = out.obstacles.size();
    out.obstacles.push_back({column, {seg.x, seg.y, seg.x + seg.w, seg.y + seg.h}, kRoleSegment});
    // A segment beyond the computed columns has no value to show, so it stays an obstacle without
    // a label.
    if (column >= columns.size()) continue;
    const bar::WfColumn& col = columns[column];
    const bool total = series == bar::kTotalSeries;
    const std::optional<std::size_t> cell_series =
        total ? std::nullopt : std::optional<std::size_t>(series);

    // Totals are looked up under the key "total", other segments under their series index. An
    // empty result means the column has no switch of its own and the chart-wide one decides.
    const std::optional<bool> own_switch =
        waterfall_label(chart, column, total ? std::string("total") : doc::index_key(series));
    bool shown;
    if (own_switch) {
      shown = *own_switch;
    } else if (total) {
      // A total belongs to no series, so with an array-valued switch it follows the first entry.
      shown = chart_wide_visible(*look.labels, 0);
    } else {
      shown = !chart.pie && chart_wide_visible(*look.labels, series);
    }
    if (!shown) continue;

    std::string colour;
    double value = 0;
    double share = 0;
    if (total) {
      colour = bar::waterfall_total_colour(chart, column);
      // A fresh column shows its delta, any other its base. The share of a total is fixed at 100.
      value = col.fresh ? col.delta : col.base;
      share = 100;
    } else {
      colour = bar::waterfall_series_colour(chart, column, series);
      if (colour.empty()) colour = "#333333";
      if (col.show_segments) {
        // The share is taken of the summed absolute pieces, so rises and falls do not cancel.
        // Pieces of 30 and -10 sum to 40, which gives -10 a share of 25. A sum of 0 gives share 0
        // instead of a division by zero, and a series without a piece keeps the value 0.
        double sum = 0;
        for (const auto& piece : col.segments) {
          sum += std::abs(piece.second);
          if (piece.first == series) value = piece.second;
        }
        share = sum == 0 ? 0.0 : 100 * std::abs(value) / sum;
      } else {
        // A column that does not show its segments takes value and share from the chart data, as
        // the bars do.
        value = series < chart.values.size() && column < chart.values[series].size()
                    ? chart.values[series][column]
                    : 0.0;
        share = category_share(chart, column, value);
      }
    }
    const plv_json::Value& cell = cell_label(chart, column, cell_series);
    const std::vector<std::string> lines =
        label_lines_in(format, cell_text_label(cell), value, share);
    if (lines.empty()) continue;
    add_label(out, inputs, look, seg, own, column, cell_series, lines, cell, colour, true);
  }
}

// The "manualPlacement" offset kept in an override object.
ManualOffset offset_in(const plv_json::Value& holder, const plv_pptx_scene::Rect& plot) {
  return label_placement::manual_offset(doc::at(holder, "manualPlacement"), plot.w, plot.h);
}

// `overrides` is the totals' "overrides" member.
ManualOffset total_offset(const plv_json::Value& overrides, const WaitingTotals::Made& total,
                          const plv_pptx_scene::Rect& plot) {
  // A total of one series reads one level deeper, category then series; a total of the whole
  // category reads its offset directly from the category's entry.
  const plv_json::Value* holder = &doc::at(overrides, doc::index_key(total.category));
  if (total.series) holder = &doc::at(*holder, doc::index_key(*total.series));
  return offset_in(*holder, plot);
}

ManualOffset data_offset(const model::Chart& chart, const Element& e,
                         const plv_pptx_scene::Rect& plot) {
  if (!e.category) return std::nullopt;
  // Without a series the element is a waterfall total, whose key carries it.
  const std::optional<std::size_t> series =
      e.series ? std::optional<std::size_t>(*e.series) : std::nullopt;
  return offset_in(cell_label(chart, *e.category, series), plot);
}

ManualOffset line_offset(const model::Chart& chart, const Element& e,
                         const plv_pptx_scene::Rect& plot) {
  if (!e.category || !e.series) return std::nullopt;
  // point_label takes the series first and then the category, the reverse of cell_label in
  // data_offset; swapping them would read the settings of another point.
  return offset_in(point_label(chart, *e.series, *e.category), plot);
}

plv_pptx_scene::Edges plot_bounds(const plv_pptx_scene::Rect& plot) {
  return {plot.x, plot.y, plot.x + plot.w, plot.y + plot.h};
}

// Converts left, top, right and bottom edges in pixels to position and size in scene units.
plv_pptx_scene::Rect placed_bounds(const plv_pptx_scene::Edges& r) {
  return {r.left * kPt, r.top * kPt, (r.right - r.left) * kPt, (r.bottom - r.top) * kPt};
}

// Splits the labels by the label cap: the left-out elements are appended
// invisible at once, the kept ones stay in both lists (in their order) for
// placement. Where the cap keeps every label (the common case) nothing moves.
void cap_labels(std::vector<Label>& labels, std::vector<Element>& elements,
                std::vector<Element>& out) {
  // Both lists are cut to the shorter length first, so each index below is valid in both.
  const std::size_t n = std::min(labels.size(), elements.size());
  labels.resize(n);
  elements.resize(n);
  // The views point into the element ids, so the decision has to be complete before any element is
  // moved below.
  std::vector<std::string_view> ids;
  ids.reserve(n);
  for (const Element& e : elements) ids.emplace_back(e.id);
  const std::optional<std::vector<bool>> kept = label_cap::kept_ids(ids);
  if (!kept) return;
  // Compacts in place, with `at` as the next free index. If only item 1 of four is left out, item
  // 2 moves to 1 and item 3 to 2, and both lists shrink to three. The obstacles are untouched, so
  // the own_obstacle indices of kept labels remain right.
  std::size_t at = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!(*kept)[i]) {
      elements[i].visible = false;
      out.push_back(std::move(elements[i]));
      continue;
    }
    // Skips moving an item onto itself while nothing before it has been left out.
    if (at != i) {
      labels[at] = std::move(labels[i]);
      elements[at] = std::move(elements[i]);
    }
    ++at;
  }
  labels.resize(at);
  elements.resize(at);
}

// `offset_of(item)` for each item, in order.
template <class Items, class OffsetOf>
std::vector<ManualOffset> offsets_of(const Items& items, OffsetOf offset_of) {
  // The layout reads offsets by label index, so the result has one entry for each item, including
  // those without a manual offset.
  std::vector<ManualOffset> out;
  out.reserve(items.size());
  for (const auto& item : items) out.push_back(offset_of(item));
  return out;
}

}  // namespace

// The area test comes first in both branches, so the chart type outranks the bar presets.
// Clustered horizontal bars use the stacked bar preset, except when combination lines are drawn
// over a chart that is not line-like; those, and clustered vertical bars, use the clustered one.
Preset data_label_preset(const seed::Laid& laid) {
  const model::Chart& chart = laid.chart;
  const bool area = stacked_area(chart);
  if (chart.stacking == model::Stacking::Clustered) {
    if (area) return Preset::area(chart.horizontal);
    if (chart.horizontal && (!has_combo_lines(chart) || chart.line_like)) {
      return Preset::stacked_bar(true);
    }
    return Preset::clustered_bar();
  }
  if (area) return Preset::area(chart.horizontal);
  return Preset::stacked_bar(chart.horizontal);
}

PreparedLabels prepare_data_labels(const seed::Laid& laid, const bar::Inputs& inputs) {
  PreparedLabels out;
  const model::Chart& chart = laid.chart;
  const plv_pptx_scene::Rect& p = laid.solved.plot;
  // Declared outside the condition because `segs` may refer to it until the function returns.
  // Segments already held by the layout are reused instead of being computed again.
  bar::SegmentMap made;
  if (!laid.segments) made = bar::segments(chart, laid.values, {p.x, p.y, p.w, p.h});
  const bar::SegmentMap& segs = laid.segments ? *laid.segments : made;
  if (chart.stacking == model::Stacking::Waterfall) {
    prepare_waterfall(laid, inputs, segs, out);
  } else {
    prepare_bars(laid, inputs, segs, out);
  }
  out.preset = data_label_preset(laid);
  // Line-like charts are left out here because place_labels builds their line labels itself in its
  // second step.
  if (has_combo_lines(chart) && !chart.line_like) {
    LineLabelSpecs specs = line_label_specs(laid, inputs);
    // The line labels index into their own obstacle list, which is appended behind the segments,
    // so each index moves by the segment count. With 12 segments, own obstacle 3 becomes 15. The
    // shift must be read before the insert.
    const std::size_t shift = out.obstacles.size();
    for (Label& l : specs.labels) {
      if (l.own_obstacle) *l.own_obstacle += shift;
    }
    out.obstacles.insert(out.obstacles.end(), specs.obstacles.begin(), specs.obstacles.end());
    out.line_labels = std::move(specs.labels);
    out.line_elements = std::move(specs.elements);
  }
  return out;
}

// `prepared` and `totals` are taken by value because their elements are moved into `out` and the
// obstacle list is extended along the way.
void place_labels(const seed::Laid& laid, const bar::Inputs& inputs, PreparedLabels prepared,
                  Totals totals, std::vector<Element>& out) {
  const model::Chart& chart = laid.chart;
  const plv_pptx_scene::Rect& plot = laid.solved.plot;
  const double cw = chart.canvas_width;
  const double ch = chart.canvas_height;
  const plv_pptx_scene::Edges in_plot = plot_bounds(plot);
  std::vector<Obstacle>& obstacles = prepared.obstacles;

  // 1. Totals that wait for the engine. They see the segments and the
  // combination line obstacles only; every total joins the obstacles after.
  std::vector<Obstacle> total_obstacles = std::move(totals.obstacles);
  // Each total's element is made once its place is known, where it stays in
  // the scene: on a long chart every move of an element costs.
  WaitingTotals& waiting = totals.waiting;
  if (!waiting.empty()) {
    const std::vector<Label>& labels = waiting.labels;
    const plv_json::Value& overrides = doc::at(chart.totals(), "overrides");
    // Most charts override no total: every total then reads the same
    // offset, and no key is made for a label.
    const std::vector<ManualOffset> offsets =
        overrides.is_object() && !overrides.empty()
            ? offsets_of(
                  waiting.made,
                  [&](const WaitingTotals::Made& m) { return total_offset(overrides, m, plot); })
            : std::vector<ManualOffset>(waiting.size(), offset_in(doc::null_value(), plot));
    // Totals may leave the plot along the value direction but not across it: horizontal bars that
    // are not clustered get the full canvas width within the plot's height, other charts the full
    // canvas height within the plot's width.
    const plv_pptx_scene::Edges bounds =
        chart.horizontal && chart.stacking != model::Stacking::Clustered
            ? plv_pptx_scene::Edges{0, plot.y, cw, plot.y + plot.h}
            : plv_pptx_scene::Edges{plot.x, 0, plot.x + plot.w, ch};
    const std::vector<State> placed = label_placement::layout_labels_with_manual(
        labels, offsets, obstacles, bounds, prepared.preset, cw, ch);
    bar_leaders(laid, true, LeaderDefaults::totals(chart), labels, placed,
                std::span<const WaitingTotals::Made>(waiting.made), out);
    total_obstacles.reserve(total_obstacles.size() + placed.size());
    for (std::size_t k = 0; k < placed.size() && k < waiting.size(); ++k) {
      const plv_pptx_scene::Edges& r = placed[k].box;
      // The full placed box becomes the obstacle, while the element is inset by 2 px on each side.
      // A box from 100 to 144 blocks 44 px but yields an element 40 px wide starting at 102,
      // before scaling.
      total_obstacles.push_back({labels[k].slot, r, kRoleTotal});
      Element& e = out.emplace_back();
      waiting.take(k, e);
      // The placed box is 4 px wider than the label it carries.
      e.bounds = {(r.left + 2) * kPt, r.top * kPt, (r.right - r.left - 4) * kPt,
                  (r.bottom - r.top) * kPt};
    }
  }
  // Appended at the end, so the segment indices stored in the labels stay valid.
  obstacles.insert(obstacles.end(), total_obstacles.begin(), total_obstacles.end());

  // 2. Labels of line and stacked-area charts, against their own lines and
  // markers.
  if (chart.line_like) {
    // These labels are laid out against the obstacles of their own specs, so their own_obstacle
    // indices need no shift. The shared list is neither read nor extended in this step.
    LineLabelSpecs specs = line_label_specs(laid, inputs, LineObstacles::for_labels);
    cap_labels(specs.labels, specs.elements, out);
    const std::vector<ManualOffset> offsets =
        offsets_of(specs.elements, [&](const Element& e) { return line_offset(chart, e, plot); });
    const std::vector<State> placed = label_placement::layout_labels_with_manual(
        specs.labels, offsets, specs.obstacles, in_plot, Preset::line(), cw, ch);
    for (std::size_t k = 0; k < placed.size() && k < specs.elements.size(); ++k) {
      Element& e = specs.elements[k];
      e.bounds = placed_bounds(placed[k].box);
      out.push_back(std::move(e));
    }
  }

  // 3. Data labels of bars and areas.
  if (!prepared.labels.empty()) {
    // Capping has to precede the offsets and the layout, since both are matched to the remaining
    // labels by index.
    cap_labels(prepared.labels, prepared.elements, out);
    const std::vector<ManualOffset> offsets = offsets_of(
        prepared.elements, [&](const Element& e) { return data_offset(chart, e, plot); });
    const std::vector<State> placed = label_placement::layout_labels_with_manual(
        prepared.labels, offsets, obstacles, in_plot, prepared.preset, cw, ch);
    // Has to run before the loop below, which moves the elements away.
    bar_leaders(laid, false, LeaderDefaults::data_labels(chart), prepared.labels, placed,
                prepared.elements, out);
    for (std::size_t k = 0; k < placed.size() && k < prepared.elements.size(); ++k) {
      const plv_pptx_scene::Edges& r = placed[k].box;
      // Placed data labels become obstacles so that the combination line labels of the next step
      // can take them into account.
      obstacles.push_back({prepared.labels[k].slot, r, kRoleLabel});
      Element& e = prepared.elements[k];
      e.bounds = placed_bounds(r);
      out.push_back(std::move(e));
    }
  }

  // 4. Labels of combination line series, around everything placed so far.
  if (!prepared.line_labels.empty()) {
    const std::vector<ManualOffset> offsets = offsets_of(
        prepared.line_elements, [&](const Element& e) { return line_offset(chart, e, plot); });
    // The indices shifted in prepare_data_labels still hold here, because totals and data labels
    // were added behind the line obstacles.
    const std::vector<State> placed = label_placement::layout_labels_with_manual(
        prepared.line_labels, offsets, obstacles, in_plot, Preset::line(), cw, ch);
    for (std::size_t k = 0; k < placed.size() && k < prepared.line_elements.size(); ++k) {
      Element& e = prepared.line_elements[k];
      e.bounds = placed_bounds(placed[k].box);
      out.push_back(std::move(e));
    }
  }
}

// Runs both stages in one go; a caller that already holds prepared labels can call place_labels
// directly.
void data_labels(const seed::Laid& laid, const bar::Inputs& inputs, Totals totals,
                 std::vector<Element>& out) {
  place_labels(laid, inputs, prepare_data_labels(laid, inputs), std::move(totals), out);
}

}  // namespace plv_pptx_engine::details
