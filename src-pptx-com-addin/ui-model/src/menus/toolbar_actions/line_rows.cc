// The rows of a line or area series and of direct series labels, and the two
// writers behind line-chart label styles and direct label colours.
#include <algorithm>
#include <array>
#include <map>

#include "menus/toolbar_actions/module_reading.h"
#include "plv_pptx_ui_model/path.h"

namespace plv_pptx_ui_model::menus::toolbar_actions {

using commands::Command;
using plv_json::Value;
namespace mr = module_reading;

namespace line_rows_impl {

// Each value is spelled without spaces, because label_colour_choice strips the spaces from the
// document's colour and then compares bytes. An entry written as "rgba(0, 0, 0, 1)" would never
// match.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kLabelPalette = {{
    {"Black", "rgba(0,0,0,1)"},
    {"Dark grey", "rgba(89,89,89,1)"},
    {"Grey", "rgba(166,166,166,1)"},
    {"White", "rgba(255,255,255,1)"},
    {"Blue", "rgba(31,119,180,1)"},
    {"Orange", "rgba(255,127,14,1)"},
    {"Green", "rgba(44,160,44,1)"},
    {"Red", "rgba(214,39,40,1)"},
}};

}  // namespace line_rows_impl

// The span points at a constant array that lives as long as the program, so callers may keep it.
std::span<const std::pair<std::string_view, std::string_view>> label_palette() {
  return line_rows_impl::kLabelPalette;
}

// The label palette as a pick list, the current colour compared with its
// spaces removed; `kept` is the colour keep_current sees.
std::pair<Options, std::optional<std::size_t>> label_colour_choice(std::string_view colour,
                                                                   std::string_view kept) {
  Options options;
  std::string squeezed;
  // Only spaces go; case and notation must still agree. "rgba(31, 119, 180, 1)" becomes
  // "rgba(31,119,180,1)" and selects Blue at index 4, while the same colour in hexadecimal matches
  // nothing.
  for (char c : colour)
    if (c != ' ') squeezed += c;
  bool found = false;
  std::size_t index = 0;
  for (const auto& [name, value] : label_palette()) {
    // The index is taken before the push, so it is the position this entry is about to get.
    if (!found && squeezed == value) {
      found = true;
      index = options.size();
    }
    options.push_back(Option{std::string(name), Value(value)});
  }
  // With no match the index is one past the last palette entry, 8 here.
  if (!found) index = options.size();
  const auto [kept_found, at] = keep_current(options, found, index, kept);
  return {std::move(options), kept_found ? std::optional<std::size_t>(at) : std::nullopt};
}

// Buttons appear in a fixed order: axis toggle, markers, colour, stroke, smoothing and, for an
// area series, fill opacity. Members that are missing or of another type fall back to defaults, so
// an incomplete module still gives a row.
Row line_row(const Value& module, const ToolbarInputsView& inputs) {
  const Value* config = mr::config_of(module);
  // A missing, negative or fractional index reads as series 0, and the paths below then address
  // that series.
  const std::uint64_t series = mr::unsigned_integer(mr::member(config, "seriesIndex")).value_or(0);
  const std::string identity = mr::text_or(mr::member(config, "identity"), "");
  const bool area = identity.size() > 4 && identity.starts_with("area-");
  const std::string key = area ? "area" : "line";
  const std::string base = key + ".overrides." + std::to_string(series);
  // Smoothing belongs to the whole area chart but to the single line: an area series 2 writes
  // "area.curveType", a line series 2 "line.overrides.2.curveType".
  const std::string curve_base = area ? std::string("area") : base;
  const Value* controls = mr::member(config, "controls");

  Row row;
  row.label = mr::caption(module, "Line");
  if (const Value* toggle = mr::member(controls, "axisToggle"); toggle && toggle->is_object()) {
    for (auto& b : axis_toggle_buttons(mr::member(toggle, "options"), toggle, "axis",
                                       "line.axisToggle", How::SeriesAxis{series}))
      row.buttons.push_back(std::move(b));
  }
  // This control holds the text "on", not a boolean; any other value, or none, counts as hidden.
  const bool markers =
      mr::text_or(mr::member(mr::member(controls, "drawPoints"), "currentValue"), "") == "on";
  for (auto& b :
       option_buttons({{"off", "Hide markers", Value(false)}, {"on", "Show markers", Value(true)}},
                      0, markers ? 1 : 0, base + ".drawPoints", "line.drawPoints", How::Plain{}))
    row.buttons.push_back(std::move(b));

  const Value* colour = mr::member(config, "seriesColor");
  auto [options, current] = palette_choice(inputs.palette, colour ? *colour : Value());
  Button c = button("line.seriesColor", "Colour \xE2\x96\xBE",
                    Act::Choose{current, "seriesColor", std::move(options)});
  // The act names only "seriesColor", without a series, so the index has to travel in `how`.
  c.how = How::SeriesColour{series};
  row.buttons.push_back(std::move(c));

  // One pick changes two members of the series, the width and the dash array, hence the two paths.
  row.buttons.push_back(
      stroke_button("line.strokeStyle", config ? *config : Value(),
                    mr::text_or(mr::member(config, "strokeStyleValue"), ""),
                    How::NumberAndText{base + ".width", base + ".strokeDashArray"}));

  // Unlike the markers' control this one holds a boolean: only JSON true counts as smoothed, and a
  // text "on" would read as off.
  const Value* smooth = mr::member(mr::member(controls, "smoothness"), "currentValue");
  for (auto& b :
       option_buttons({{"off", "Not smoothed", Value(false)}, {"on", "Smoothed", Value(true)}}, 0,
                      mr::is_true(smooth) ? 1 : 0, curve_base + ".curveType", "line.smoothness",
                      How::CurveType{}))
    row.buttons.push_back(std::move(b));

  if (area) {
    // The current value is a step number from 0 to 20, not a fraction.
    const std::int64_t n =
        mr::signed_integer(mr::member(mr::member(controls, "fillOpacity"), "currentValue"))
            .value_or(0);
    Options steps;
    // Option k sits at position k, so the step number doubles as the index of the current option.
    // Step 7 is labelled "7" and writes 7 / 20 = 0.35. An n outside 0 to 20 still shows in the
    // button's label but selects no option.
    for (int k = 0; k <= 20; ++k) steps.push_back(Option{std::to_string(k), Value(k / 20.0)});
    row.buttons.push_back(
        button("line.fillOpacity", "Fill opacity " + std::to_string(n) + std::string(mr::kDrop),
               Act::Choose{n >= 0 && n <= 20 ? std::optional<std::size_t>(n) : std::nullopt,
                           base + ".fillOpacity", std::move(steps)}));
  }
  return row;
}

// Builds one row with a colour pick and a reset button for the selected series. The colour shown
// is that of the first selected series, even when the others differ.
std::vector<Row> direct_label_rows(const Value& document,
                                   const std::vector<std::uint32_t>& series) {
  const Value* stored = nullptr;
  if (!series.empty())
    stored = path::get(
        document, "directLabels.overrides." + std::to_string(series.front()) + ".text.fontColor");
  // The chart-wide colour is used only when the series stores none. A stored value that is not a
  // text still blocks this fallback and then reads as an empty colour.
  if (!stored) stored = path::get(document, "directLabels.text.fontColor");
  const std::string colour = mr::text_or(stored, "");
  auto [options, current] = label_colour_choice(colour, colour);
  Button pick = button("directLabel.fontColor", "Colour \xE2\x96\xBE",
                       Act::Choose{current, "directLabels.text.fontColor", std::move(options)});
  // The act's path is the chart-wide one; the selected series go along in `how`, since the colour
  // is stored per series under "directLabels.overrides".
  pick.how = How::DirectLabelColour{series};
  bool own = false;
  for (std::uint32_t s : series) {
    const Value* v =
        path::get(document, "directLabels.overrides." + std::to_string(s) + ".text.colorBySeries");
    // Only an explicit false marks a series as having its own colour; a missing member or true
    // does not. One such series in the selection is enough to enable the reset.
    own = own || (v && v->is_boolean() && !v->get<bool>());
  }
  // The null value is the signal for a reset: direct_label_colour answers null by switching
  // colorBySeries back to true.
  Button reset = button(
      "directLabel.resetFontColor", "Reset colour",
      own ? Act(Act::Set{"directLabels.text.colorBySeries", Value()}) : Act(Act::Disabled{}));
  reset.how = How::DirectLabelColour{series};
  Row row;
  row.label = "Series label";
  row.buttons.push_back(std::move(pick));
  row.buttons.push_back(std::move(reset));
  // Not a braced list: that would copy the row, panels and all.
  std::vector<Row> out;
  out.push_back(std::move(row));
  return out;
}

// Bundles the writes for all given series into one composite command. Series 0 and 2 with a colour
// give four property writes, with null two; an empty list gives no command.
std::optional<Command> direct_label_colour(const std::vector<std::uint32_t>& series,
                                           const Value& value) {
  if (series.empty()) return std::nullopt;
  std::vector<Command> list;
  for (std::uint32_t s : series) {
    const std::string base = "directLabels.overrides." + std::to_string(s) + ".text";
    if (value.is_null()) {
      // A reset leaves the stored fontColor in place and changes only the flag.
      list.push_back(Command::set_property(base + ".colorBySeries", Value(true)));
    } else {
      list.push_back(Command::set_property(base + ".fontColor", value));
      // The flag must accompany the colour: direct_label_rows looks for this false to decide
      // whether a reset is offered.
      list.push_back(Command::set_property(base + ".colorBySeries", Value(false)));
    }
  }
  return Command::composite(std::move(list));
}

namespace line_label_style_detail {

// Sets or, without a value, removes `property` at object[first], or at object[first][second] when
// `second` is given. Levels left empty are removed on the way back: taking the only property from
// {"2": {"0": {...}}} leaves {}, not a chain of empty objects.
void put(Value& object, std::string_view first, const std::optional<std::string>& second,
         std::string_view property, const std::optional<Value>& value) {
  const Value* found = object.is_object() ? plv_json::find(object, first) : nullptr;
  // Works on a copy and stores it at the end, so `found`, which points into `object`, is not used
  // after `object` changes.
  Value copy = found && found->is_object() ? *found : Value::object();
  if (second) {
    // The inner call gets no `second`, so the recursion ends after one level.
    put(copy, *second, std::nullopt, property, value);
  } else if (value) {
    copy[property] = *value;
  } else {
    copy.erase(property);
  }
  if (!object.is_object()) object = Value::object();
  if (copy.empty())
    object.erase(first);
  else
    object[first] = std::move(copy);
}

}  // namespace line_label_style_detail

// Computes the complete new dataLabels object and returns it as a single change. A style is stored
// per series in "series" and per point in "overrides"; the selected label keys decide which of the
// two is written, and no value means removing the property.
Command line_label_style(const ToolbarInputsView& inputs, std::string_view chart_key,
                         std::string_view property, const std::optional<Value>& value) {
  using line_label_style_detail::put;
  const std::string at = std::string(chart_key) + ".dataLabels";
  const Value* found = path::get(inputs.doc(), at);
  // Starts from the stored object, because the command carries the whole of it and members not
  // copied here would be lost.
  Value labels = found && found->is_object() ? *found : Value::object();
  const Value* s = plv_json::find(labels, "series");
  const Value* o = plv_json::find(labels, "overrides");
  Value ser = s && s->is_object() ? *s : Value::object();
  Value ovr = o && o->is_object() ? *o : Value::object();

  // (series key, point keys in selection order), grouped by series key.
  std::map<std::string, std::vector<std::string>> groups;
  std::size_t n = 0;
  constexpr std::string_view kPrefix = "dataLabel-";
  for (const std::string& id : inputs.keys) {
    if (!id.starts_with(kPrefix)) continue;
    // Keys read point first, then series: "dataLabel-3-1" gives point "3" of series "1". Keys
    // without a second dash are skipped.
    const std::size_t dash = id.find('-', kPrefix.size());
    if (dash == std::string::npos) continue;
    groups[id.substr(dash + 1)].push_back(id.substr(kPrefix.size(), dash - kPrefix.size()));
    ++n;
  }
  const std::uint64_t points = inputs.column_count;
  const std::uint64_t all = points * inputs.series_count;
  const auto clear_points = [&](const std::string& series) {
    const Value* per = plv_json::find(ovr, series);
    if (!per || !per->is_object()) return;
    std::vector<std::string> keys;
    // The keys are collected first because `put` replaces or erases the very object being walked.
    for (const auto& [k, v] : per->items()) keys.push_back(std::string(k));
    for (const auto& k : keys) put(ovr, series, k, property, std::nullopt);
  };

  // A partial selection is handled series by series. No label selected, or all of them, means the
  // whole chart: with 4 points and 2 series, 8 keys take the other branch.
  if (n > 0 && n < all) {
    for (const auto& [series, point_keys] : groups) {
      if (points != 0 && point_keys.size() == points) {
        // A fully selected series is written once at series level, and its points then lose their
        // own value of this property so that none is left to differ from it.
        put(ser, series, std::nullopt, property, value);
        clear_points(series);
      } else {
        for (const auto& p : point_keys) put(ovr, series, p, property, value);
      }
      // Promotion: every point of the series holds the same value.
      if (points == 0) continue;
      std::optional<Value> first;
      bool same = true;
      // Looks at stored values, not just the selection. If points 0 and 1 of three already hold
      // red and point 2 now gets it, all three agree and red moves to the series. One point
      // without a value stops this, as it does right after clear_points.
      for (std::uint64_t j = 0; j < points && same; ++j) {
        const Value* v =
            path::get(ovr, series + "." + std::to_string(j) + "." + std::string(property));
        if (!v) {
          same = false;
        } else if (!first) {
          first = *v;
        } else if (!plv_json::equal(*first, *v)) {
          same = false;
        }
      }
      if (same && first) {
        put(ser, series, std::nullopt, property, first);
        clear_points(series);
      }
    }
  } else {
    // Strips the property from every stored series and point, including entries beyond the current
    // series count, before the new value is written for each existing series. Other properties
    // stay.
    std::vector<std::string> keys;
    for (const auto& [k, v] : ser.items()) keys.push_back(std::string(k));
    for (const auto& k : keys) put(ser, k, std::nullopt, property, std::nullopt);
    keys.clear();
    for (const auto& [k, v] : ovr.items()) keys.push_back(std::string(k));
    for (const auto& k : keys) clear_points(k);
    if (value)
      for (std::uint64_t j = 0; j < inputs.series_count; ++j)
        put(ser, std::to_string(j), std::nullopt, property, value);
  }
  // An empty map is dropped rather than stored as {}.
  if (ser.empty())
    labels.erase("series");
  else
    labels["series"] = std::move(ser);
  if (ovr.empty())
    labels.erase("overrides");
  else
    labels["overrides"] = std::move(ovr);
  return Command::change_property(at, std::move(labels));
}

}  // namespace plv_pptx_ui_model::menus::toolbar_actions
