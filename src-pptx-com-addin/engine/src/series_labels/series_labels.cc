// Direct series labels. The labels of one edge form a column (or, on a
// horizontal bar chart, a row) solved so that no two overlap while each stays
// as close to its series end as the others allow; labels of series that end
// early stand beside that end instead.
#include "plv_pptx_engine/series_labels/series_labels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "plv_pptx_engine/axes/category_fit.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/measured.h"
#include "plv_pptx_engine/bar/series_geometry.h"
#include "plv_pptx_engine/bar/spacing.h"
#include "plv_pptx_engine/bar/stack.h"
#include "plv_pptx_engine/details/chart_leaders.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/js_math/total_order.h"
#include "plv_pptx_engine/label_placement/run_sort.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/model/series.h"
#include "plv_pptx_engine/paint/colour.h"
#include "plv_pptx_engine/paint/scene_paint.h"
#include "plv_pptx_engine/text/unicode.h"

namespace plv_pptx_engine::series_labels {

namespace doc = plv_pptx_engine::document;
using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;
using plv_pptx_scene::PathSeg;

namespace {

bool labels_on(const plv_json::Value& document) {
  return doc::is_true(doc::at(document, {"directLabels", "visible"})) && supported(document);
}

// The two flags are read differently: `visible` must be true, while `enabled` hides the axis only
// when it is the boolean false. An axis without `enabled` therefore counts as shown.
bool axis_shown(const plv_json::Value& document, std::string_view edge) {
  const plv_json::Value& axis = doc::at(doc::at(document, "axes"), edge);
  const plv_json::Value& enabled = doc::at(axis, "enabled");
  return doc::is_true(doc::at(axis, "visible")) && (doc::is_true(enabled) || !enabled.is_boolean());
}

// Overrides are looked up by the index of the series, not by its name.
const plv_json::Value& series_override(const plv_json::Value& document, std::size_t series) {
  return doc::at(doc::at(document, {"directLabels", "overrides"}), doc::index_key(series));
}

double font_size_of(const plv_json::Value& style) {
  return doc::number(doc::at(style, "fontSize")).value_or(11);
}

bool row_edge(std::string_view edge) { return edge == "top" || edge == "bottom"; }

// The spacing comes from the document-wide style, so one distance holds between all neighbours
// even when single series override their font size.
double column_spacing(const plv_json::Value& document, std::string_view edge) {
  const double f = font_size_of(style(document, false, 0));
  return bar::gap(row_edge(edge) ? "directLabelToPlot" : "directLabelGap", f);
}

plv_pptx_scene::Rect box_of(const plv_pptx_scene::Rect& r) { return {r.x, r.y, r.w, r.h}; }

// The end offset (from the canvas edge) of the label band of `edge` turned
// into a canvas coordinate; none when the band is missing and the labels do
// not hug.
std::optional<double> label_line(const model::Chart& chart, const solver::Solved& solved,
                                 std::string_view edge, bool hug) {
  // Offsets count inward from the edge they belong to. Right and bottom are therefore subtracted
  // from the canvas size: on a canvas 960 wide, an offset of 100 gives x = 860 on the right but x
  // = 100 on the left.
  const bar::Stack* stack = &solved.right;
  if (edge == "left") stack = &solved.left;
  if (edge == "top") stack = &solved.top;
  if (edge == "bottom") stack = &solved.bottom;
  double offset = 0;
  auto it = stack->spans.find(std::string_view("directLabels"));
  if (it != stack->spans.end()) {
    offset = it->second.end;
  } else if (hug) {
    // Hugging labels without a band start from the end of the whole stack; place() moves this line
    // to the series ends when there are labels in the column.
    offset = stack->total;
  } else {
    return std::nullopt;
  }
  if (edge == "right") return chart.canvas_width - offset;
  if (edge == "bottom") return chart.canvas_height - offset;
  return offset;
}

double styled_width(const bar::Inputs& inputs, std::string_view text, std::string_view family,
                    double px, double factor) {
  return inputs.text_w(text, family, px) * factor;
}

// Returns at least one line, so an empty name still yields one empty line and "A\n" yields "A" and
// an empty line.
std::vector<std::string> split_lines(const std::string& name) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = name.find('\n', start);
    out.push_back(name.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

}  // namespace

// Stays left or right on horizontal charts too, unlike edge(). There, anchors() reads "right" as
// the bottom end and "left" as the top end.
std::string side(const plv_json::Value& document) {
  return doc::text_is(doc::at(document, {"directLabels", "side"}), "left") ? "left" : "right";
}

// Labels hug the series ends when no axis is shown on their edge. Rows above or below a horizontal
// chart never hug.
bool hugging(const model::Chart& chart) {
  if (!labels_on(chart.document)) return false;
  const std::string e = edge(chart.document);
  return (e == "left" || e == "right") && !axis_shown(chart.document, e);
}

// Scales with the font and rounds to the nearest half pixel, with a minimum of 1: size 11 gives 6,
// and size 12 gives 6.545, rounded to 6.5. style() has already replaced a size of zero by 11, so
// the fallback of 6 is for negative sizes.
double label_gap(const model::Chart& chart) {
  const double f = font_size_of(style(chart.document, false, 0));
  if (f > 0) {
    const double t = f * 6 / 11;
    return std::fmax(std::floor(t + t + 0.5) * 0.5, 1.0);
  }
  return 6;
}

// Resolves a label's text style key by key: the override of the series wins over the direct label
// text, then the legend text fills in size, colour and family, and fixed defaults come last. The
// result has every key set, so callers read them without checking.
plv_json::Value style(const plv_json::Value& document, bool per_series, std::size_t series) {
  const plv_json::Value& base = doc::at(document, {"directLabels", "text"});
  plv_json::Value s = base.is_object() ? base : plv_json::Value::object();
  if (per_series) {
    const plv_json::Value& over = doc::at(series_override(document, series), "text");
    if (over.is_object()) {
      for (auto it = over.begin(); it != over.end(); ++it) s[it.key()] = it.value();
    }
  }
  const plv_json::Value& legend = doc::at(document, {"legend", "text"});
  plv_json::Value out = plv_json::Value::object();
  std::optional<double> fs = doc::number(doc::at(s, "fontSize"));
  if (!fs) fs = doc::number(doc::at(legend, "fontSize"));
  // A size of zero counts as unset and becomes 11, even when the legend has a size of its own,
  // because the legend is asked only if the number is missing.
  out["fontSize"] = (!fs || *fs == 0) ? 11.0 : *fs;
  auto text_or = [&](const char* key, const plv_json::Value* fallback, const char* dflt) {
    if (auto t = doc::text(doc::at(s, key))) return std::string(*t);
    if (fallback) {
      if (auto t = doc::text(doc::at(*fallback, key))) return std::string(*t);
    }
    return std::string(dflt);
  };
  out["fontColor"] = text_or("fontColor", &legend, "#333333");
  out["fontFamily"] = text_or("fontFamily", &legend, "Arial");
  // Weight and slant take nothing from the legend, so a bold legend does not make these labels
  // bold.
  out["fontWeight"] = text_or("fontWeight", nullptr, "normal");
  out["fontStyle"] = text_or("fontStyle", nullptr, "normal");
  const plv_json::Value& by = doc::at(s, "colorBySeries");
  out["colorBySeries"] = by.is_boolean() ? by.get<bool>() : true;
  return out;
}

// A placement whose two parts are both zero counts as none, so it neither pins the label in
// solve_column() nor forces a leader.
std::optional<std::pair<double, double>> offset(const plv_json::Value& document,
                                                std::size_t series) {
  const plv_json::Value& m = doc::at(series_override(document, series), "manualPlacement");
  if (!m.is_object()) return std::nullopt;
  const double dx = doc::number(doc::at(m, "dx")).value_or(0);
  const double dy = doc::number(doc::at(m, "dy")).value_or(0);
  if (dx == 0 && dy == 0) return std::nullopt;
  return std::pair{dx, dy};
}

// Builds one measured label for each legend series that is not hidden by its override, in legend
// order. column(), settle() and place() all measure through this function, so the room reserved
// and the text drawn follow the same wrapping.
std::vector<Item> items(const bar::Inputs& inputs) {
  const model::Chart& chart = inputs.chart;
  const plv_json::Value& doc = chart.document;
  std::vector<Item> out;
  for (const auto& [i, name] : details::legend_series(doc)) {
    if (doc::is_false(doc::at(series_override(doc, i), "visible"))) continue;
    Item item;
    item.series = i;
    item.style = style(doc, true, i);
    // Text is measured in pixels: a font size of 11 becomes 14.663.
    const double px = item.style["fontSize"].get<double>() * 1.333;
    const std::string family = item.style["fontFamily"].get<std::string>();
    const double factor = item.style["fontWeight"] == "bold" ? 1.06 : 1.0;
    item.lines = split_lines(name);
    double widest = 0;
    for (const std::string& l : item.lines) {
      widest = std::fmax(widest, styled_width(inputs, l, family, px, factor));
    }
    // A name is wrapped only when its widest line exceeds a quarter of the canvas. The limit is
    // raised to the longest word, so that a word need not be broken: a canvas of 960 allows 240,
    // but a word 260 wide raises that to 260.
    const double max_w = chart.canvas_width * 0.25;
    if (widest > max_w) {
      double word = 0;
      for (std::string_view w : text::split_white_space(name)) {
        word = std::fmax(word, styled_width(inputs, w, family, px, factor));
      }
      item.lines = axes::wrap(inputs, name, family, 4, std::fmax(max_w, word), px);
    }
    // Measured again because wrapping may have replaced the lines.
    double width = 0;
    for (const std::string& l : item.lines) {
      width = std::fmax(width, factor * inputs.text_w(l, family, px));
    }
    item.width = width;
    // Two lines at 14.663 pixels take 14.663 * 2 * 1.15 = 33.72.
    item.height = px * static_cast<double>(item.lines.size()) * 1.15;
    if (item.style["colorBySeries"] == true) {
      // Colours are matched by series index; an index past the end of the list, or an entry that
      // is not text, falls back to dark grey.
      const plv_json::Value& colors = doc::at(doc::at(doc, "legend"), "colors");
      const auto t =
          doc::text(colors.is_array() && i < colors.size() ? colors[i] : doc::null_value());
      item.colour = t ? std::string(*t) : std::string("#333333");
    } else {
      item.colour = item.style["fontColor"].get<std::string>();
    }
    out.push_back(std::move(item));
  }
  return out;
}

// Gives the extent to reserve on the edge `name` and the gap beside it, or nothing when the labels
// are off, belong to another edge or are all hidden. The extent is a height for a row and a width
// for a column.
std::optional<std::pair<double, double>> column(const bar::Inputs& inputs, std::string_view name) {
  const model::Chart& chart = inputs.chart;
  if (!labels_on(chart.document)) return std::nullopt;
  const std::string e = edge(chart.document);
  if (name != e) return std::nullopt;
  const std::vector<Item> list = items(inputs);
  if (list.empty()) return std::nullopt;
  double extent = 0;
  for (const Item& i : list) extent = std::fmax(extent, row_edge(e) ? i.height : i.width);
  const double gap = label_gap(chart);
  // A hugging column includes its gap in the extent, so that settle() can treat both as one width.
  // With a widest label of 82.3 and a gap of 6 it returns 89 and 0, where a column that does not
  // hug returns 83 and 6.
  if (hugging(chart)) {
    // A width settled by an earlier solve replaces the measured one.
    if (chart.series_label_column) return std::pair{*chart.series_label_column, 0.0};
    return std::pair{std::ceil(extent) + gap, 0.0};
  }
  return std::pair{std::ceil(extent), gap};
}

// Finds for each series the point its label belongs to, at the end of the series that faces
// `side_name`. A series with nothing drawn gets no entry, and place() then leaves its label out.
std::map<std::size_t, Anchor> anchors(const model::Chart& chart, const solver::Solved& solved,
                                      const plv_pptx_scene::Rect& plot,
                                      std::string_view side_name) {
  std::map<std::size_t, Anchor> out;
  const bool right = side_name == "right";
  const plv_json::Value& doc = chart.document;
  const auto type = doc::text(doc::at(doc, "chartType"));
  const std::string kind = type ? std::string(*type) : std::string();
  const plv_pptx_scene::Rect box = box_of(plot);
  if (kind == "line") {
    const std::size_t n = chart.categories.size();
    for (const auto& [series, points] : bar::line_points(chart, solved.values, box)) {
      if (points.empty()) continue;
      const bar::LinePoint& p = right ? points.back() : points.front();
      // A line is early when its end point is not in the chart's outermost category. With five
      // categories, a line whose last point is in category 3 is early on the right, since 3 + 1 <
      // 5.
      out[series] = {p.x, p.y, right ? p.category + 1 < n : p.category != 0};
    }
    return out;
  }
  const bar::SegmentMap segments = bar::segments(chart, solved.values, box);
  // Cells outside the blanks table count as filled.
  auto blank = [&](std::size_t category, std::size_t series) {
    return series < chart.blanks.size() && category < chart.blanks[series].size() &&
           chart.blanks[series][category];
  };
  if (kind == "stackedArea" || kind == "stackedArea100") {
    std::map<std::size_t, plv_pptx_scene::Rect> kept;
    for (const auto& [key, b] : segments) {
      const auto [category, series] = key;
      if (series == bar::kTotalSeries || blank(category, series) ||
          details::series_hidden(doc, series)) {
        continue;
      }
      const double cx = b.x + b.w * 0.5;
      auto it = kept.find(series);
      if (it == kept.end()) {
        kept[series] = b;
      } else {
        const double old = it->second.x + it->second.w * 0.5;
        // The segment whose centre lies furthest towards the side wins, and on a tie the first one
        // stays. Blank cells were skipped above, so the label sits at the last category with a
        // value.
        if (right ? cx > old : cx < old) it->second = b;
      }
    }
    for (const auto& [series, b] : kept) {
      out[series] = {b.x + b.w * 0.5, b.y + b.h * 0.5, false};
    }
    return out;
  }
  enum class Layout { Row, Clustered, Stacked };
  Layout layout = Layout::Stacked;
  if (chart.horizontal) {
    layout = Layout::Row;
  } else if (kind == "combo" && doc::text_is(doc::at(doc, {"combo", "barLayout"}), "clustered")) {
    layout = Layout::Clustered;
  }
  std::map<std::size_t, plv_pptx_scene::Rect> kept;
  for (const auto& [key, b] : segments) {
    const auto [category, series] = key;
    (void)category;
    // The negated comparisons also drop segments whose size is not a number.
    if (series == bar::kTotalSeries || !(b.w > 0) || !(b.h > 0)) continue;
    // Line series of a combo chart get no anchor here, as only bars have segments to stand beside.
    if (chart.combo && series < chart.combo->is_line.size() && chart.combo->is_line[series])
      continue;
    if (details::series_hidden(doc, series)) continue;
    auto it = kept.find(series);
    if (it == kept.end()) {
      kept[series] = b;
      continue;
    }
    const plv_pptx_scene::Rect& o = it->second;
    bool replace = false;
    // Rows compare the centres of the bars down the page, so "right" picks the lowest bar. Columns
    // compare the outer edges of the segments.
    if (layout == Layout::Row) {
      const double cy = b.y + b.h * 0.5;
      const double old = o.y + o.h * 0.5;
      replace = right ? cy > old : cy < old;
    } else {
      replace = right ? b.x + b.w > o.x + o.w : b.x < o.x;
    }
    if (replace) it->second = b;
  }
  for (const auto& [series, b] : kept) {
    Anchor a;
    // A row label points at the middle of the bar's outer long edge, a clustered one at the top
    // corner of its bar, and a stacked one at half the height of its segment.
    switch (layout) {
      case Layout::Row:
        a = {b.x + b.w * 0.5, right ? b.y + b.h : b.y, false};
        break;
      case Layout::Clustered:
        a = {right ? b.x + b.w : b.x, b.y, false};
        break;
      case Layout::Stacked:
        a = {right ? b.x + b.w : b.x, b.y + b.h * 0.5, false};
        break;
    }
    out[series] = a;
  }
  return out;
}

// Returns centres, in the order of `targets`, that keep neighbours at least `gap` apart and as
// near to their targets as that allows, by least squares. Labels that would collide are merged
// into blocks that move as one. Targets 100 and 105 with size 20 and gap 2 need 22 between
// centres, so they merge around 91.5 and end at 91.5 and 113.5.
std::vector<double> solve_column(const std::vector<Target>& targets, double lo, double hi,
                                 double gap) {
  const std::size_t n = targets.size();
  if (n == 0) return {};
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  // Equal targets keep their input order, and the total order gives the sort a consistent
  // comparison even for values that are not numbers.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return js_math::total_less(targets[a].target, targets[b].target);
  });
  // off[k] is the distance from the first centre to the k-th when all labels are packed tightly.
  // Subtracting it from a target turns the spacing rule into a simpler one: the bases must not
  // decrease.
  std::vector<double> off(n, 0.0);
  for (std::size_t k = 0; k + 1 < n; ++k) {
    off[k + 1] = (off[k] + (targets[order[k]].size + targets[order[k + 1]].size) * 0.5) + gap;
  }
  struct Block {
    double sum;
    double weight;
    std::size_t count;
  };
  std::vector<Block> blocks;
  for (std::size_t k = 0; k < n; ++k) {
    const Target& t = targets[order[k]];
    // The huge weight keeps a merged block almost exactly at the pinned label's target, so the
    // others give way to it.
    const double w = t.pinned ? 1e9 : 1;
    blocks.push_back({w * (t.target - off[k]), w, 1});
    // A merge can pull the block below the one before it, so the check repeats backwards until the
    // means are in order.
    while (blocks.size() >= 2) {
      const Block& last = blocks.back();
      const Block& prev = blocks[blocks.size() - 2];
      if (!(prev.sum / prev.weight > last.sum / last.weight)) break;
      Block merged{prev.sum + last.sum, prev.weight + last.weight, prev.count + last.count};
      blocks.pop_back();
      blocks.back() = merged;
    }
  }
  // lo2 and hi2 are the bases at which the first label touches `lo` and the last one touches `hi`.
  // Clamping every block to the same range keeps the bases in order, so it creates no overlap.
  const double lo2 = lo + targets[order.front()].size * 0.5;
  const double hi2 = hi - targets[order.back()].size * 0.5 - off[n - 1];
  std::vector<double> out(n, 0.0);
  std::size_t k = 0;
  for (const Block& b : blocks) {
    // When the labels do not fit, all blocks share the midpoint and the excess is split between
    // both ends. Two labels of 20 with gap 2 in a range from 0 to 30 get centres 4 and 26, which
    // overruns each end by 6.
    const double base =
        lo2 <= hi2 ? std::fmin(std::fmax(b.sum / b.weight, lo2), hi2) : (lo2 + hi2) * 0.5;
    for (std::size_t j = 0; j < b.count; ++j, ++k) out[order[k]] = base + off[k];
  }
  return out;
}

// Positions the labels in two groups: those in the column or row go through solve_column(), and
// the early ones stand beside their own series end. The meaning of Placed.x depends on the edge:
// in a column it is the label's side facing the plot, in a row its centre.
std::vector<Placed> place(const seed::Laid& laid, const bar::Inputs& inputs) {
  const model::Chart& chart = laid.chart;
  const plv_json::Value& doc = chart.document;
  if (!labels_on(doc)) return {};
  const std::string e = edge(doc);
  const std::string s = side(doc);
  const bool row = row_edge(e);
  const bool hug = hugging(chart);
  std::optional<double> line = label_line(chart, laid.solved, e, hug);
  if (!line) return {};
  const double gap = label_gap(chart);
  const std::map<std::size_t, Anchor> found = anchors(chart, laid.solved, laid.solved.plot, s);

  struct Entry {
    Item item;
    Anchor anchor;
    std::optional<std::pair<double, double>> manual;
  };
  std::vector<Entry> in_column;
  std::vector<Entry> early;
  const bar::Inputs ins = inputs.with_chart(chart);
  for (Item& item : items(ins)) {
    auto it = found.find(item.series);
    if (it == found.end()) continue;
    Entry entry{std::move(item), it->second, offset(doc, it->first)};
    // Rows have no early labels; there every label joins the row.
    if (!entry.anchor.early || row) {
      in_column.push_back(std::move(entry));
    } else {
      early.push_back(std::move(entry));
    }
  }
  // A hugging column starts one gap beyond the outermost series end. Early ends are left out of
  // this, as their labels do not stand in the column.
  if (hug && !in_column.empty()) {
    if (s == "right") {
      double m = -std::numeric_limits<double>::infinity();
      for (const Entry& en : in_column) m = std::fmax(m, en.anchor.x);
      line = gap + m;
    } else {
      double m = std::numeric_limits<double>::infinity();
      for (const Entry& en : in_column) m = std::fmin(m, en.anchor.x);
      line = m - gap;
    }
  }
  const plv_pptx_scene::Rect& plot = laid.solved.plot;
  // A column must stay within the height of the plot, while a row may use the full width of the
  // canvas.
  const double lo = row ? 0 : plot.y;
  const double hi = row ? chart.canvas_width : plot.y + plot.h;
  const double spacing = column_spacing(doc, e);
  std::vector<Target> targets;
  for (const Entry& en : in_column) {
    double along = row ? en.anchor.x : en.anchor.y;
    // Only the part of a manual offset that runs along the column enters the solve, where it also
    // pins the label. The part across it is added to the solved position as `a` below.
    if (en.manual) along = along + (row ? en.manual->first : en.manual->second);
    targets.push_back({along, row ? en.item.width : en.item.height, en.manual.has_value()});
  }
  const std::vector<double> centres = solve_column(targets, lo, hi, spacing);
  const bool shown = axis_shown(doc, e);
  std::vector<Placed> out;
  for (std::size_t k = 0; k < in_column.size(); ++k) {
    const Entry& en = in_column[k];
    const double c = centres[k];
    const double a = en.manual ? (row ? en.manual->second : en.manual->first) : 0;
    Placed p;
    p.item = en.item;
    p.anchor_x = en.anchor.x;
    p.anchor_y = en.anchor.y;
    if (row) {
      const double centre =
          e == "bottom" ? *line + en.item.height * 0.5 : *line - en.item.height * 0.5;
      p.x = c;
      p.y = centre + a;
      p.base_x = en.anchor.x;
      p.base_y = centre;
      // A leader is drawn once the label has moved so far that its series end is no longer within
      // its width: a label 60 wide needs one after moving more than 30.
      p.leader = en.manual.has_value() || en.item.width * 0.5 < std::fabs(c - en.anchor.x);
    } else {
      p.x = *line + a;
      p.y = c;
      p.base_x = *line;
      p.base_y = en.anchor.y;
      // With the axis shown, the labels stand beyond it and each gets a leader. Without it, only a
      // label moved by hand, or pushed away by more than half its height, gets one.
      p.leader = (!shown && !en.manual) ? en.item.height * 0.5 < std::fabs(c - en.anchor.y) : true;
    }
    p.early = false;
    out.push_back(std::move(p));
  }
  // These labels take no part in solve_column(), so their position depends only on their own end,
  // the gap and a manual offset.
  for (const Entry& en : early) {
    Placed p;
    p.item = en.item;
    p.anchor_x = en.anchor.x;
    p.anchor_y = en.anchor.y;
    p.base_x = s == "right" ? en.anchor.x + gap : en.anchor.x - gap;
    p.base_y = en.anchor.y;
    p.x = p.base_x + (en.manual ? en.manual->first : 0);
    p.y = p.base_y + (en.manual ? en.manual->second : 0);
    p.leader = en.manual.has_value();
    p.early = true;
    out.push_back(std::move(p));
  }
  return out;
}

// Computes how wide a hugging column must be, given that the labels may reach into the empty part
// of the plot beyond the outermost series end. seed::lay_out() solves again when the width it
// settles on is off by more than a pixel.
std::optional<double> settle(const bar::Inputs& inputs, const solver::Solved& solved,
                             const plv_pptx_scene::Rect& plot) {
  const model::Chart& chart = inputs.chart;
  if (!hugging(chart)) return std::nullopt;
  const std::string e = edge(chart.document);
  const std::vector<Item> list = items(inputs);
  const std::map<std::size_t, Anchor> found = anchors(chart, solved, plot, side(chart.document));
  std::vector<double> xs;
  for (const Item& i : list) {
    auto it = found.find(i.series);
    if (it != found.end() && !it->second.early) xs.push_back(it->second.x);
  }
  if (xs.empty() || !(plot.w > 0)) return std::nullopt;
  // f is the share of the plot's width left free between the outermost end and the plot's edge.
  double f = 0;
  if (e == "right") {
    f = (plot.x + plot.w - *std::max_element(xs.begin(), xs.end())) / plot.w;
  } else {
    f = (*std::min_element(xs.begin(), xs.end()) - plot.x) / plot.w;
  }
  if (f < 0) f = 0;
  // The cap keeps the divisor 1 - f at 0.1 or more.
  if (f > 0.9) f = 0.9;
  double widest = 0;
  for (const Item& i : list) widest = std::fmax(widest, i.width);
  const double w = list.empty() ? 0 : std::ceil(widest);
  const double g = label_gap(chart);
  const auto current = column(inputs, e);
  const double c = current ? current->first : 0;
  // Plot and column together keep their width T, so the new column c must satisfy c + f * (T - c)
  // = w + g. With w = 80, g = 6, f = 0.05, a plot of 800 and a column of 86, T is 886 and c is
  // 41.7 / 0.95, rounded up to 44.
  return std::fmax(std::ceil(((w + g) - f * (plot.w + c)) / (1 - f)), 0.0);
}

// Emits a text element for each placed label, followed directly by its leader if it has one.
// Positions are in pixels until the bounds are written.
std::vector<Element> elements(const seed::Laid& laid, const bar::Inputs& inputs) {
  const std::vector<Placed> placed = place(laid, inputs);
  if (placed.empty()) return {};
  const std::string e = edge(laid.chart.document);
  // Text is aligned towards the plot, so that lines of different length start at the same distance
  // from the series.
  const std::string align = e == "right" ? "left" : (e == "left" ? "right" : "center");
  const bool row = row_edge(e);
  std::vector<Element> out;
  for (const Placed& p : placed) {
    const Item& it = p.item;
    const std::string index = std::to_string(it.series);
    double left = p.x - it.width;
    double centre_x = p.x - it.width * 0.5;
    if (e == "right") {
      left = p.x;
      centre_x = p.x + it.width * 0.5;
    } else if (row) {
      left = p.x - it.width * 0.5;
      centre_x = p.x;
    }
    Element text;
    text.id = "directLabel-" + index;
    text.key = text.id;
    text.kind = ElementKind::Other;
    text.series = static_cast<std::uint32_t>(it.series);
    // Pixels become points at 0.75 each, so a label 80 wide gets bounds 60 wide.
    text.bounds = {left * 0.75, (p.y - it.height * 0.5) * 0.75, it.width * 0.75, it.height * 0.75};
    std::string content;
    for (std::size_t k = 0; k < it.lines.size(); ++k) {
      if (k) content += "\n";
      content += it.lines[k];
    }
    plv_json::Value style = it.style;
    // The colour chosen in items() has to replace the style's own, which may still be the plain
    // font colour.
    style["fontColor"] = it.colour;
    text.text = paint::text(content, style, align);
    if (p.early) text.placement = "early";
    out.push_back(std::move(text));
    if (!p.leader) continue;
    double sx = p.anchor_x;
    double sy = p.anchor_y;
    // The leader starts 3 pixels outside the series end instead of on it.
    if (e == "right") sx += 3;
    if (e == "left") sx -= 3;
    if (e == "bottom") sy += 3;
    if (e == "top") sy -= 3;
    const double bw = it.width + 4;
    const double bh = row ? it.height + 2 : it.height;
    plv_json::Value leader_style = plv_json::Value::object();
    leader_style["color"] = it.colour;
    leader_style["opacity"] = 0.7;
    auto line = chart::leader(leader_style, "directLabelLeader-" + index, centre_x, p.y, bw, bh,
                              row ? "vertical-first" : "horizontal-first", sx, sy, 4, 6);
    // If no leader results, the label's text stays on its own.
    if (!line) continue;
    line->series = static_cast<std::uint32_t>(it.series);
    out.push_back(std::move(*line));
  }
  return out;
}

// Turns a label's box, given by its top left corner, back into the point that place() stores as x
// and y. A box at (100, 40) of 60 by 20 gives (100, 50) on the right edge, (160, 50) on the left
// and (130, 50) in a row.
std::pair<double, double> reference_of(std::string_view edge_name, double x, double y, double width,
                                       double height) {
  if (edge_name == "right") return {x, y + height * 0.5};
  if (edge_name == "top" || edge_name == "bottom") return {x + width * 0.5, y + height * 0.5};
  return {x + width, y + height * 0.5};
}

}  // namespace plv_pptx_engine::series_labels
