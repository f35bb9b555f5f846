// The modules of the line elements the dispatcher builds itself: an axis
// line, a gridline and a waterfall connector.
#include "menus/toolbar/common.h"
#include "plv_pptx_ui_model/settings.h"

namespace plv_pptx_ui_model::menus::toolbar::detail {

namespace {

// The first side for which the target has the class `prefix` + side.
std::optional<std::string> side_class(const Target& target, std::string_view prefix) {
  // The prefix and side must form a complete class name here, while detect_axis_position accepts
  // the side anywhere in the class text.
  for (auto side : kSides)
    if (target.classed(std::string(prefix) + std::string(side))) return std::string(side);
  return std::nullopt;
}

// Shared by gridlines and connectors. The argument is the already encoded stroke style, the same
// text the callers store as "strokeStyleValue", so the dropdown and the config agree.
Value stroke_controls(const std::string& stroke) {
  ControlPairs pairs;
  pairs.emplace_back("lineColor", Value::object());
  pairs.emplace_back("strokeStyle", with_stroke_styles(Value::object(), stroke));
  return controls(std::move(pairs));
}

}  // namespace

// Needs a side before anything else; without one the list is empty and the toolbar closes. An axis
// the document does not describe still gets a module, filled with defaults.
std::vector<Value> axis_line_module(const Context& context, const Target& target) {
  auto side = detect_axis_position(target);
  if (!side) side = side_class(target, "contextMenu-axes-");
  if (!side) return {};
  const Value& document = doc(context);
  // An empty object stands in for a missing axis, so the lookups below find nothing and take their
  // defaults.
  const Value* axis_value = context.at("axes." + *side);
  const Value axis = truthy(axis_value) ? *axis_value : Value::object();
  const Value* orientation = member(document, "orientation");
  const Value* id = member(axis, "id");
  // In a vertical chart an axis with the id "primaryRange" gives "left-right" and so a Left/Right
  // toggle. The domain axis of a bar chart gives nothing, which equals neither text below, and the
  // position control is left out.
  const auto swap = axis_position_swap_kind(
      context.chart_type(), is_nonempty_text(orientation) ? text_of(orientation) : "vertical",
      is_text(id) ? std::optional<std::string>(text_of(id)) : std::nullopt);
  ControlPairs pairs;
  pairs.emplace_back("lineColor", Value::object());
  pairs.emplace_back("lineWidth", Value::object({{"min", 1}, {"max", 4}, {"step", 1}}));
  if (swap == "left-right")
    pairs.emplace_back("axisPosition", position_toggle("left", "Left", "right", "Right"));
  if (swap == "bottom-top")
    pairs.emplace_back("axisPosition", position_toggle("bottom", "Bottom", "top", "Top"));
  Value config = Value::object();
  // or_default also replaces an empty colour and a width of 0, so a stored 0 shows as 1.
  config["lineColor"] = or_default(member(axis, "axisColor"), "#666666");
  config["lineWidth"] = or_default(member(axis, "axisWidth"), 1);
  config["currentPosition"] = Value(*side);
  config["position"] = Value(*side);
  config["identity"] = Value("axisLine-" + *side);
  config["controls"] = controls(std::move(pairs));
  std::vector<Value> out;
  out.push_back(module("axisLine", "Axis Line", std::move(config)));
  return out;
}

// Works in three steps: find the side, read the tick value, then settle each stroke property from
// the tick's override, the side's gridline settings and a built-in default, in that order.
std::vector<Value> gridline_module(const Context& context, const Target& target) {
  // A side counts as selected when a selected gridline of that side is;
  // exactly one selected side decides.
  std::vector<std::string> selected;
  // Leaving the inner loop at the first hit enters each side at most once, so the size of the list
  // counts sides and not gridlines.
  for (auto side : kSides) {
    for (const Value& item : selection(context)) {
      const Value* key = member(item, "key");
      if (!is_text(key)) continue;
      const std::string& k = key->get_ref<const std::string&>();
      if (k.size() > 8 && k.rfind("gridLine-", 0) == 0 && is_text(member(item, "position"), side)) {
        selected.emplace_back(side);
        break;
      }
    }
  }
  // Two selected gridlines on the left make one side, and left decides even if the target lies
  // elsewhere. With left and bottom both selected the target's own side decides, and if it has
  // none, "left" stays.
  std::string side = "left";
  if (selected.size() == 1) {
    side = selected.front();
  } else if (auto detected = detect_axis_position(target)) {
    side = *detected;
  } else if (selected.empty()) {
    if (auto by_class = side_class(target, "contextMenu-gridLine-")) side = *by_class;
  }
  const double tick = parse_float(target.attr("data-tick-value").value_or(std::string_view()));
  std::vector<Value> out;
  // Without a readable tick value the module is still returned, with a null config, so the toolbar
  // opens instead of closing.
  if (std::isnan(tick)) {
    out.push_back(module("gridline", "Gridline", Value()));
    return out;
  }
  // Overrides are keyed by the tick as text. Parsing the attribute and writing the number back
  // makes "5" and "5.0" lead to the same key.
  const std::string tick_key = settings::js_number(tick);
  const Value* grid_value = context.at("axes." + side + ".gridlines");
  const Value gridlines = truthy(grid_value) ? *grid_value : Value::object();
  const Value* override_value = member(member(gridlines, "overrides"), tick_key);
  const Value over = truthy(override_value) ? *override_value : Value::object();
  // An empty override colour falls through to the side's colour and then to the default; the width
  // below treats a 0 the same way. The dash differs, as there the mere presence of the key
  // decides.
  Value colour =
      or_default(member(over, "color"), or_default(member(gridlines, "color"), "#e0e0e0"));
  const Value width =
      or_default(member(over, "width"), or_default(member(gridlines, "width"), 0.5));
  // The override's dash holds whenever it names one, even a null one.
  const Value dash = over.contains("dashArray") ? *member(over, "dashArray")
                                                : or_default(member(gridlines, "dashArray"), "");
  const std::string stroke = encode_stroke_style(width, &dash);
  Value config = Value::object();
  config["lineColor"] = std::move(colour);
  config["strokeStyleValue"] = Value(stroke);
  config["position"] = Value(side);
  config["tickKey"] = Value(tick_key);
  // The identity names the side alone, so all gridlines of one side share it; the tick is told
  // apart by "tickKey".
  config["identity"] = Value("gridline-" + side);
  config["controls"] = stroke_controls(stroke);
  out.push_back(module("gridline", "Gridline", std::move(config)));
  return out;
}

// Closes the toolbar, by way of an empty list, when the index cannot be read or the document has
// no waterfall settings.
std::vector<Value> connector_module(const Context& context, const Target& target) {
  const auto index = state::parse_int(target.attr("data-connector-index"));
  if (!index) return {};
  const Value* waterfall = context.at("waterfall");
  if (!truthy(waterfall)) return {};
  // The index is parsed and written back as the key, so "07" and "7" both find the override "7".
  const Value* over = member(member(waterfall, "connectorOverrides"), std::to_string(*index));
  if (over && over->is_null()) over = nullptr;
  // Each property is settled separately, so an override that names only a colour still takes width
  // and dash from the waterfall settings. An override width of 0 is kept here, while a gridline's
  // would fall through.
  const Value width = connector_setting(over, waterfall, "connectorWidth", 1);
  const Value dash = connector_setting(over, waterfall, "connectorDasharray", "2,2");
  const std::string stroke = encode_stroke_style(width, &dash);
  Value config = Value::object();
  config["lineColor"] = connector_setting(over, waterfall, "connectorColor", "#777777");
  config["strokeStyleValue"] = Value(stroke);
  config["identity"] = Value("waterfall-connector-" + std::to_string(*index));
  config["controls"] = stroke_controls(stroke);
  std::vector<Value> out;
  out.push_back(module("waterfallConnector", "Connector", std::move(config)));
  return out;
}

}  // namespace plv_pptx_ui_model::menus::toolbar::detail
