/*
 * Bundles the chart, measured sizes, spacing and value range that layout works from, and answers
 * questions about text sizes and gaps. Recorded measurements come first where there are any;
 * otherwise sizes are worked out from fonts and defaults in the document. Category and value label
 * widths are kept in caches held by shared pointer, so a plain copy shares them while with_chart
 * starts new ones. When a measurer is set, widths are asked of it each time and the cached ones
 * are not used.
 */
#include "plv_pptx_engine/bar/inputs.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "plv_pptx_engine/bar/measured.h"
#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/bar/spacing.h"
#include "plv_pptx_engine/bar/stack.h"
#include "plv_pptx_engine/bar/text_width.h"
#include "plv_pptx_engine/bar/values_secondary.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/text/richtext.h"

namespace plv_pptx_engine::bar {

namespace doc = plv_pptx_engine::document;

namespace {

using plv_json::Value;

// Box and height are references into the Measured passed to block_fields, so this must not outlive
// it.
struct BlockFields {
  std::string_view key;  // document key and sample subject
  const std::optional<plv_pptx_scene::Rect>& box;
  const std::optional<double>& height;
};

// Any key other than "title" and "subtitle" is taken as the footnote.
BlockFields block_fields(const Measured& m, std::string_view key) {
  if (key == "title") return {"title", m.title, m.title_height};
  if (key == "subtitle") return {"subtitle", m.subtitle, m.subtitle_height};
  return {"footnote", m.footnote, m.footnote_height};
}

const Value* axis_title(const model::Chart& chart, std::string_view side) {
  return doc::path(&chart.document.get(), {"axes", side, "axisTitle"});
}

// The axis title object when it is shown: "visible" true and a non-empty text.
const Value* shown_axis_title(const model::Chart& chart, std::string_view side) {
  const Value* t = axis_title(chart, side);
  if (!doc::is_true(doc::member(t, "visible"))) return nullptr;
  const auto text = doc::string(doc::member(t, "text"));
  if (!text || text->empty()) return nullptr;
  return t;
}

}  // namespace

Inputs::Inputs(const model::Chart& chart, const Measured& measured, const Spacing& spacing,
               double value_max, double value_min, const text::TextMetrics* metrics,
               text::MeasureText* measurer)
    : chart(chart),
      measured(measured),
      spacing(spacing),
      value_max(value_max),
      value_min(value_min),
      metrics(metrics),
      measurer(measurer),
      legend_position(chart.legend_pos()),
      canvas_edge(chart.canvas_edge()),
      category_widths_(std::make_shared<CategoryWidths>()),
      value_labels_(std::make_shared<ValueLabels>()) {}

// The category label widths at each (family, size) asked for: a chart asks
// for one or two.
struct Inputs::CategoryWidths {
  struct At {
    std::string family;
    double size = 0;
    std::vector<double> widths;  // NaN: not yet worked out
  };
  std::vector<At> at;

  // `count` matters only when an entry is first made, so all asks must concern the same chart. The
  // returned reference holds only until a new family or size is added, since the list may then
  // move its entries.
  std::vector<double>& of(std::string_view family, double size, std::size_t count) {
    for (At& a : at) {
      if (a.family == family && a.size == size) return a.widths;
    }
    at.push_back({std::string(family), size,
                  std::vector<double>(count, std::numeric_limits<double>::quiet_NaN())});
    return at.back().widths;
  }
};

// The family, size and texts of a value axis's end labels.
struct ValueAxisEndLabels {
  std::string family;
  double px = 0;
  // The label of the range's maximum, then that of its minimum.
  std::string first, second;
};

namespace {

ValueAxisEndLabels end_labels(const Inputs& in, const Value& axis) {
  const model::Chart& chart = in.chart;
  const Value* labels = doc::member(&axis, "labels");
  const auto fs = doc::number(doc::member(labels, "fontSize"));
  // A missing size counts as 1 and smaller sizes are raised to 1 before scaling; 12 gives 15.996.
  const double px = fs ? std::max(*fs, 1.0) * 1.333 : 1.333;
  const std::string family = doc::string(doc::member(labels, "fontFamily")).value_or("Arial");

  // `format` is kept as an address and may point at this value, and `changed` is lent to
  // tick_format, so both are declared outside the branches to live until the labels are made.
  Value secondary_format_of_axis;
  Value changed;
  const Value* format = nullptr;
  double first = in.value_max;
  double second = in.value_min;
  std::optional<Values> secondary;
  // The secondary axis has its own range and interval. If no secondary values come back, it is
  // labelled from the primary range like any other axis.
  if (doc::string(doc::member(&axis, "id")) == "secondaryRange") {
    secondary = secondary_values(chart);
  }
  if (secondary) {
    secondary_format_of_axis = tick_format(secondary_format(axis), secondary->interval);
    format = &secondary_format_of_axis;
    first = secondary->max;
    second = secondary->min;
  } else {
    const auto custom =
        doc::number(doc::path(&chart.primary_axis(), {"labels", "customTickInterval"}));
    // A missing, zero or negative custom interval is passed on as 0.
    const double interval = custom && *custom > 0 ? *custom : 0;
    const Value* number_format = doc::member(labels, "numberFormat");
    format = &tick_format(number_format != nullptr ? *number_format : doc::null_value(), interval,
                          changed);
  }
  const NumberFormat number(*format);
  ValueAxisEndLabels out;
  out.family = family;
  out.px = px;
  out.first = number(first);
  out.second = number(second);
  return out;
}

}  // namespace

// The end labels of each value axis asked about, by the axis object (a
// member of the chart's document, which a layout run does not change) and
// the value range of the copy that asked: the primary axis's labels read it.
struct Inputs::ValueLabels {
  struct Of {
    const Value* axis = nullptr;
    std::uint64_t max_bits = 0, min_bits = 0;
    ValueAxisEndLabels labels;
    double width = std::numeric_limits<double>::quiet_NaN();  // not yet worked out
  };
  std::vector<Of> of;
};

// Builds new caches on purpose of correctness: category widths are stored by index and value
// labels by axis address, and both belong to one chart. The value range is carried over, not
// worked out again from `other`.
Inputs Inputs::with_chart(const model::Chart& other) const {
  Inputs copy(other, measured, spacing, value_max, value_min, metrics, measurer);
  // The constructor does not take these fields, so each has to be copied by hand.
  copy.plot_rect = plot_rect;
  copy.level_arrow_edges = level_arrow_edges;
  copy.level_line_edges = level_line_edges;
  return copy;
}

double Inputs::text_w(std::string_view text, std::string_view family, double size) const {
  return text_width_by_source(metrics, measurer, text, family, size);
}

double Inputs::category_w(std::size_t index, std::string_view family, double size) const {
  const std::string& text = chart.categories[index];
  // `index` is not checked and must be below the category count. With a measurer, each ask goes
  // through to it.
  if (measurer != nullptr) return text_w(text, family, size);
  std::vector<double>& widths = category_widths_->of(family, size, chart.categories.size());
  double& w = widths[index];
  // A width is never NaN once worked out: the sources give finite widths,
  // and a NaN one would only be worked out again.
  if (std::isnan(w)) w = text_w(text, family, size);
  return w;
}

// Tries, in order, a sample recorded at the present width, an estimate from the nearest sample,
// the recorded height, the box's height less the title gap, and finally 0. Samples are of use only
// once plot_rect is set.
double Inputs::text_h(std::string_view key) const {
  const BlockFields f = block_fields(measured, key);
  auto samples_it = measured.samples.find(f.key);
  if (samples_it != measured.samples.end() && plot_rect) {
    const std::vector<std::pair<double, double>>& samples = samples_it->second;
    // The width open to the text, from the canvas edge to the plot's right side.
    const double g = plot_rect->right - canvas_edge;
    for (const auto& [width, height] : samples) {
      if (std::abs(width - g) < 0.01) return height;
    }
    const Value* block = doc::member(&chart.document.get(), f.key);
    const auto text = doc::string(doc::member(block, "text"));
    if (text && !samples.empty()) {
      const auto font_pt = doc::number(doc::member(block, "fontSize"));
      // Points become pixels at 4/3; a missing size counts as 11 pt, about 14.67 px.
      const double px = font_pt ? *font_pt * 4 / 3 : 44.0 / 3;
      const std::string family = seed::face_attribute(*text).value_or("Arial");
      const std::string plain = seed::plain_text(*text);
      const WidthOf width_of = [&](std::string_view s) { return text_w(s, family, px); };
      const double plain_w = width_of(plain);
      // Never below 1, which keeps the division in the estimate sound.
      auto lines = [&](double w) -> double {
        if (plain_w <= w) return 1;
        const std::size_t n = wrap_lines(plain, kNoLineLimit, width_of, w).size();
        return static_cast<double>(std::max<std::size_t>(n, 1));
      };
      // The nearest recorded width; the earlier sample wins a tie.
      const std::pair<double, double>* nearest = &samples.front();
      for (const auto& s : samples) {
        if (std::abs(s.first - g) < std::abs(nearest->first - g)) nearest = &s;
      }
      // The sample's height per line times the lines needed now: a sample 40 high with 2 lines
      // gives 60 when the text wraps to 3.
      return nearest->second / lines(nearest->first) * lines(g);
    }
  }
  if (f.height) return *f.height;
  if (f.box) return std::max(f.box->h - spacing.title_gap, 0.0);
  return 0;
}

// No value means the title is hidden or empty, and push_axis_title then adds nothing, gaps
// included.
std::optional<double> Inputs::axis_title_h(std::string_view side) const {
  const Value* t = shown_axis_title(chart, side);
  if (t == nullptr) return std::nullopt;
  auto recorded = measured.axis_title_sizes.find(side);
  if (recorded != measured.axis_title_sizes.end()) return recorded->second;
  // Points times the line factor, with no conversion to pixels: the reference
  // sizes axis titles this way.
  return doc::number(doc::member(t, "fontSize")).value_or(11.0) * spacing.line_height;
}

// Adds three items or none, in the order outer gap, title, inner gap; `names` must follow that
// order.
void Inputs::push_axis_title(std::vector<StackItem>& items, std::string_view side,
                             const std::array<std::string_view, 3>& names) const {
  const std::optional<double> thickness = axis_title_h(side);
  if (!thickness) return;
  const Value* t = axis_title(chart, side);
  const std::optional<double> fs = doc::number(doc::member(t, "fontSize"));
  // Returning a reference avoids a copy; the shared null value stands in for a missing object and
  // outlives the call.
  const Value& spacing_obj = [&]() -> const Value& {
    const Value* s = doc::member(t, "spacing");
    return s != nullptr ? *s : doc::null_value();
  }();
  const double outer =
      spacing_override(spacing_obj, "edge", fs).value_or(gap("axisTitleOuter", fs));
  // The default is 0.3 of the font size in pixels. At 12 pt that is 4.8, the same as when no size
  // is given.
  const double inner =
      spacing_override(spacing_obj, "inner", fs).value_or(fs ? *fs * 0.3 * 4 / 3 : 4.8);
  items.push_back(StackItem{std::string(names[0]), outer, true});
  items.push_back(StackItem{std::string(names[1]), *thickness, true});
  items.push_back(StackItem{std::string(names[2]), inner, true});
}

double Inputs::value_label_width(const Value& axis) const {
  // Comparing bits lets a NaN range match itself, which == would not, so it cannot add a new entry
  // on each call.
  const auto max_bits = std::bit_cast<std::uint64_t>(value_max);
  const auto min_bits = std::bit_cast<std::uint64_t>(value_min);
  ValueLabels::Of* known = nullptr;
  for (ValueLabels::Of& o : value_labels_->of) {
    // The axis is matched by address, not content, so callers must pass the object inside the
    // chart's document and not a copy.
    if (o.axis == &axis && o.max_bits == max_bits && o.min_bits == min_bits) known = &o;
  }
  if (known == nullptr) {
    // Adding an entry may move the others, so `known` must not be kept beyond this call.
    known = &value_labels_->of.emplace_back();
    known->axis = &axis;
    known->max_bits = max_bits;
    known->min_bits = min_bits;
    known->labels = end_labels(*this, axis);
  }
  auto width = [&] {
    const ValueAxisEndLabels& e = known->labels;
    const double w1 = text_w(e.first, e.family, e.px);
    const double w2 = text_w(e.second, e.family, e.px);
    return std::max(std::max(w1, 0.0), w2);
  };
  // The label texts stay cached even here; only their widths are measured again.
  if (measurer != nullptr) return width();
  // A width is never NaN once worked out, as with the category widths.
  if (std::isnan(known->width)) known->width = width();
  return known->width;
}

double Inputs::legend_gap(std::string_view key) const {
  const Value* legend = doc::member(&chart.document.get(), "legend");
  const auto fs = doc::number(doc::path(legend, {"text", "fontSize"}));
  // An explicit spacing is a multiple of the font size: 0.5 at the default 12 pt gives 8 pixels.
  if (const auto v = doc::number(doc::path(legend, {"spacing", key}))) {
    return fs.value_or(12.0) * *v * 4 / 3;
  }
  if (key == "inner") return gap("legendToPlot", fs);
  const std::optional<std::string>& pos = legend_position;
  // For keys other than "inner", only a legend at the top has a default gap.
  if (pos && pos->starts_with("top")) return gap("legendTopAbove", fs);
  return 0;
}

}  // namespace plv_pptx_engine::bar
