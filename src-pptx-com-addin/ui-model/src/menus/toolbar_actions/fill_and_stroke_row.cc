// The fill and outline of the selected element: a line or area point
// marker, a pie slice, a scatter point, a segment of a bar-like chart or a
// whole series, each written where that kind of element is styled; and the
// split of those buttons into "Fill", "Stroke" and "Marker" rows.
#include <cmath>
#include <cstdio>

#include "menus/toolbar_actions/module_reading.h"
#include "plv_base/ascii.h"
#include "plv_pptx_ui_model/menus/segment_style.h"
#include "plv_pptx_ui_model/menus/state.h"
#include "plv_pptx_ui_model/path.h"

namespace plv_pptx_ui_model::menus::toolbar_actions {

using plv_json::Value;
namespace mr = module_reading;

namespace fill_stroke_impl {

// Turns the selected element's config into a row of style buttons. fill_and_stroke_row gathers
// fill, stroke and style into Parts, picks one row builder from the identity, then the point index
// and the document, and the builder gives its buttons paths or a How saying where a press is
// written. split_fill_and_stroke later sorts such a row by button id, so the ids tie the two steps
// together. Parts does not own config, which may be null; a missing fill or stroke is held as a
// null value.
struct Parts {
  const Value* config = nullptr;
  Value fill;
  Value stroke;
  std::string stroke_style;
};

// The id stays the same whatever the caption ("Slice" for a pie), because split_fill_and_stroke
// sorts by id.
Button fill_chooser(const ToolbarInputsView& in, const Parts& p, std::string path,
                    std::string label) {
  auto [options, current] = palette_choice(in.palette, p.fill);
  return button("fillAndStroke.fillColor", label,
                Act::Choose{current, std::move(path), std::move(options)});
}
Button stroke_chooser(const ToolbarInputsView& in, const Parts& p, std::string path) {
  auto [options, current] = palette_choice(in.palette, p.stroke);
  return button("fillAndStroke.strokeColor", "Stroke \xE2\x96\xBE",
                Act::Choose{current, std::move(path), std::move(options)});
}
// Takes no path: the caller's how alone says where the style goes.
Button style_button(const Parts& p, How how) {
  return stroke_button("fillAndStroke.strokeStyle", p.config ? *p.config : Value(), p.stroke_style,
                       std::move(how));
}

// The label keeps the listed spelling while the stored value is lower case, so "Circle" is written
// as "circle". The current shape is matched by exact spelling, and with no match nothing is
// marked.
Button shape_button(const Parts& p, std::string path) {
  const std::string shown = mr::text_or(mr::member(p.config, "shapeDisplay"), "Circle");
  Options options;
  std::optional<std::size_t> at;
  const Value* listed =
      mr::member(mr::member(mr::member(p.config, "controls"), "shape"), "options");
  if (listed && listed->is_array())
    for (const Value& o : *listed) {
      // Entries without a text value are skipped, so the marked index has to count options, not
      // listed entries.
      const auto v = mr::text(mr::member(&o, "value"));
      if (!v) continue;
      if (!at && *v == shown) at = options.size();
      options.push_back(Option{*v, Value(plv_base::ascii::lower(*v))});
    }
  return button("fillAndStroke.shape", shown + std::string(mr::kDrop),
                Act::Choose{at, std::move(path), std::move(options)});
}

// (series, point) of "linePoint-{series}-{point}"; both "0" without a "-".
std::pair<std::string, std::string> line_point(std::string_view rest) {
  // Splits at the first dash: "2-5" gives series "2" and point "5", and a later dash would stay in
  // the point.
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos) return {"0", "0"};
  return {std::string(rest.substr(0, dash)), std::string(rest.substr(dash + 1))};
}

// The identity must start with "linePoint-", as the caller has checked; substr would throw on a
// shorter text. The choosers' paths name the point of the identity, while how carries the line
// points found among the selected keys.
Row line_point_row(const Value* identity_value, const ToolbarInputsView& in, const Parts& p) {
  constexpr std::string_view kPrefix = "linePoint-";
  const std::string identity = mr::text_or(identity_value, "");
  const auto [series, point] = line_point(std::string_view(identity).substr(kPrefix.size()));
  const std::string key = state::point_marker_config_key(in.doc()).value_or("line");
  std::vector<std::pair<std::string, std::string>> targets;
  for (const auto& id : in.keys) {
    if (id.size() < 10 || !id.starts_with(kPrefix)) continue;
    const std::string_view rest = std::string_view(id).substr(kPrefix.size());
    // Without this test line_point would return "0" and "0", and an unrelated first point would
    // become a target.
    if (rest.find('-') == std::string_view::npos) continue;
    targets.push_back(line_point(rest));
  }
  if (targets.empty()) targets.emplace_back(series, point);
  const std::string base = key + ".pointMarker.overrides." + series + "." + point;
  const How how = How::StrokeTargets{key, targets};

  const double size = mr::number_or(mr::member(p.config, "size"), 3);
  Options sizes;
  std::optional<std::size_t> size_at;
  for (int i = 1; i <= 30; ++i) {
    // Rounding to one decimal removes binary noise: 3 * 0.2 is slightly above 0.6, but 0.6 is
    // stored. The sizes run from 0.2 to 6.0.
    const double v = std::round(i * 0.2 * 10) / 10;
    char label[16];
    std::snprintf(label, sizeof label, "%.1f", v);
    // The steps are 0.2 apart, so a size between them marks a near one: 2.95 marks 3.0. A size of
    // 8 marks none, though the caption still shows it.
    if (!size_at && std::fabs(v - size) < 0.1) size_at = sizes.size();
    sizes.push_back(Option{label, Value(v)});
  }
  Row row;
  row.buttons.push_back(fill_chooser(in, p, base + ".fill", "Fill \xE2\x96\xBE"));
  row.buttons.push_back(stroke_chooser(in, p, base + ".stroke"));
  row.buttons.push_back(style_button(p, how));
  row.buttons.push_back(shape_button(p, base + ".shape"));
  row.buttons.push_back(button("fillAndStroke.size",
                               "Size " + mr::shortest(size) + std::string(mr::kDrop),
                               Act::Choose{size_at, base + ".radius", std::move(sizes)}));
  for (Button& b : row.buttons) b.how = how;
  return row;
}

// The identity must start with "pie-": "pie-3" gives slice "3" and the base path
// "pie.overrides.3".
Row pie_slice_row(const std::string& identity, const ToolbarInputsView& in, const Parts& p) {
  const std::string slice = identity.substr(4);
  const std::uint64_t index = mr::decimal_unsigned(slice).value_or(0);
  const std::string base = "pie.overrides." + slice;
  const Value* found = mr::member(mr::member(mr::member(&in.doc(), "pie"), "overrides"), slice);
  // Reset writes the slice's whole override back without its stroke keys, so other settings
  // survive: a stroke and a fill leave just the fill. A slice with no override gets an empty
  // object.
  Value reset = found && found->is_object() ? *found : Value::object();
  for (const char* k : {"stroke", "strokeWidth", "strokeDashArray"}) reset.erase(k);
  Row row;
  Button fill = fill_chooser(in, p, "fillColor", "Slice \xE2\x96\xBE");
  // The colour is addressed by the slice's index in how; "fillColor" is no path under the slice's
  // override, unlike the stroke's.
  fill.how = How::SeriesColour{index};
  row.buttons.push_back(std::move(fill));
  row.buttons.push_back(stroke_chooser(in, p, base + ".stroke"));
  row.buttons.push_back(
      button("fillAndStroke.resetStroke", "Reset", Act::Set{base, std::move(reset)}));
  row.buttons.push_back(
      style_button(p, How::NumberAndText{base + ".strokeWidth", base + ".strokeDashArray"}));
  return row;
}

Row scatter_point_row(std::uint64_t point_index, const ToolbarInputsView& in, const Parts& p) {
  const std::string point = std::to_string(point_index);
  const std::string base = "scatter.overrides." + point;
  const Value* found = mr::member(mr::member(mr::member(&in.doc(), "scatter"), "overrides"), point);
  const Value* own = found && found->is_object() ? found : nullptr;
  // Offers a reset only if the point's override holds at least one of the keys; the copy written
  // back keeps the rest.
  const auto reset = [&](std::initializer_list<const char*> keys) -> Act {
    if (!own) return Act::Disabled{};
    Value copy = *own;
    bool any = false;
    // The erase stands before "|| any" on purpose: the other way round, the first key removed
    // would short-circuit the later erases, and strokeWidth would stay behind once stroke was
    // gone.
    for (const char* k : keys) any = copy.erase(k) > 0 || any;
    if (!any) return Act::Disabled{};
    return Act::Set{base, std::move(copy)};
  };
  const How outline = How::ScatterOutline{
      base, mr::unsigned_integer(mr::member(p.config, "seriesIndex")).value_or(0), point_index};
  Row row;
  row.buttons.push_back(fill_chooser(in, p, base + ".color", "Fill \xE2\x96\xBE"));
  Button stroke = stroke_chooser(in, p, base + ".stroke");
  stroke.how = outline;
  row.buttons.push_back(std::move(stroke));
  row.buttons.push_back(button("fillAndStroke.resetStroke", "Reset",
                               reset({"stroke", "strokeWidth", "strokeDashArray"})));
  row.buttons.push_back(style_button(p, outline));
  row.buttons.push_back(shape_button(p, base + ".shape"));
  row.buttons.push_back(button("fillAndStroke.resetColor", "Reset", reset({"color"})));
  return row;
}

// The paths here are plain words such as "color", not places in the document. The SegmentStyle
// text set by with tells what a press changes, and it also tells the two resets apart, as both
// carry the same "reset" action.
Row segment_row(const ToolbarInputsView& in, const Parts& p) {
  const std::vector<std::string> ids(in.keys.begin(), in.keys.end());
  const auto with = [](Button b, const char* text) {
    b.how = How::SegmentStyle{text};
    return b;
  };
  const auto reset = [&](const char* id, bool stroke) {
    return button(id, "Reset",
                  segment_style::has_override(in.doc(), ids, stroke)
                      ? Act(Act::Set{"reset", Value()})
                      : Act(Act::Disabled{}));
  };
  Row row;
  row.buttons.push_back(with(fill_chooser(in, p, "color", "Fill \xE2\x96\xBE"), "color"));
  row.buttons.push_back(with(reset("fillAndStroke.resetColor", false), "resetColor"));
  row.buttons.push_back(with(stroke_chooser(in, p, "stroke"), "stroke"));
  row.buttons.push_back(with(reset("fillAndStroke.resetStroke", true), "resetStroke"));
  row.buttons.push_back(style_button(p, How::SegmentStyle{"strokeStyle"}));
  return row;
}

// The fallback row. Just the fill can be pressed, and that needs a series index and a chart that
// is not a waterfall; otherwise it is shown disabled.
Row series_row(const ToolbarInputsView& in, const Parts& p) {
  Row row;
  const auto series = mr::unsigned_integer(mr::member(p.config, "seriesIndex"));
  if (series && !mr::is_true(mr::member(p.config, "isWaterfall"))) {
    Button fill = fill_chooser(in, p, "fillColor", "Fill \xE2\x96\xBE");
    fill.how = How::SeriesColour{*series};
    row.buttons.push_back(std::move(fill));
  } else {
    row.buttons.push_back(button("fillAndStroke.fillColor", "Fill", Act::Disabled{}));
  }
  const Value* order = mr::member(mr::member(p.config, "controls"), "keyOrder");
  // The remaining controls appear as disabled buttons in the config's order. fillColor is skipped
  // because its button was added above.
  if (order && order->is_array())
    for (const Value& k : *order)
      if (k.is_string() && k.get_ref<const std::string&>() != "fillColor")
        row.buttons.push_back(button("fillAndStroke." + k.get<std::string>(),
                                     label_of(k.get_ref<const std::string&>()), Act::Disabled{}));
  return row;
}

}  // namespace fill_stroke_impl

Row fill_and_stroke_row(const Value& module, const ToolbarInputsView& inputs) {
  namespace impl = fill_stroke_impl;
  impl::Parts p;
  p.config = mr::config_of(module);
  const Value* fill = mr::member(p.config, "fillColor");
  const Value* stroke = mr::member(p.config, "strokeColor");
  p.fill = fill ? *fill : Value();
  p.stroke = stroke ? *stroke : Value();
  p.stroke_style = mr::text_or(
      mr::member(mr::member(mr::member(p.config, "controls"), "strokeStyle"), "currentValue"), "");
  const Value* identity = mr::member(p.config, "identity");
  const std::string id = mr::text_or(identity, "");
  // Identity prefixes are tried before the chart's family, so a marker, slice or scatter point is
  // not taken for a segment. The length checks also guarantee the substr calls in the builders.
  if (id.size() >= 10 && id.starts_with("linePoint-"))
    return impl::line_point_row(identity, inputs, p);
  if (id.size() >= 4 && id.starts_with("pie-")) return impl::pie_slice_row(id, inputs, p);
  // A "point-" identity without a usable pointIndex falls through to the segment or series row.
  const auto point = mr::unsigned_integer(mr::member(p.config, "pointIndex"));
  if (point && id.size() >= 6 && id.starts_with("point-"))
    return impl::scatter_point_row(*point, inputs, p);
  if (segment_style::family(inputs.doc())) return impl::segment_row(inputs, p);
  return impl::series_row(inputs, p);
}

// Order within a group is kept, and ids not named here go to "Marker". A scatter point's six
// buttons split into two, three and one; a pie slice yields no marker row. The incoming row's own
// label is dropped.
std::vector<Row> split_fill_and_stroke(Row row) {
  Row fill, stroke, marker;
  fill.label = "Fill";
  stroke.label = "Stroke";
  marker.label = "Marker";
  for (Button& b : row.buttons) {
    if (b.id == "fillAndStroke.fillColor" || b.id == "fillAndStroke.resetColor")
      fill.buttons.push_back(std::move(b));
    else if (b.id == "fillAndStroke.strokeColor" || b.id == "fillAndStroke.resetStroke" ||
             b.id == "fillAndStroke.strokeStyle")
      stroke.buttons.push_back(std::move(b));
    else
      marker.buttons.push_back(std::move(b));
  }
  std::vector<Row> out;
  // Pointers let the rows be moved out; a list of the rows themselves would copy them.
  for (Row* r : {&fill, &stroke, &marker})
    if (!r->buttons.empty()) out.push_back(std::move(*r));
  return out;
}

}  // namespace plv_pptx_ui_model::menus::toolbar_actions
