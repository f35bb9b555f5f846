// The toolbar modules of selected axis labels: text style, number format,
// and for category labels their date format, overflow, position, category
// alignment and waterfall column.
#include <string>

#include "menus/bar_toolbars/common.h"
#include "plv_pptx_ui_model/menus/bar_toolbars.h"
#include "plv_pptx_ui_model/menus/state.h"
#include "plv_pptx_ui_model/menus/toolbar.h"

namespace plv_pptx_ui_model::menus::bar_toolbars {

using plv_json::Value;

namespace {

// Builds the toolbar modules for a clicked axis label. axis_label_modules finds the label's side,
// copies that axis's settings out of the document and appends modules in a fixed order, text
// first. Side and orientation decide whether the axis carries values or categories; a value axis
// stops after the number format, while a category axis goes on to its layout modules.
// selected_axis_labels parses the selection keys, and the text module uses the result to find the
// labels' own overrides. Lookups pass null along, so an absent setting ends in a default.
const Value* member_at(const Value* v, std::string_view key) {
  return v && v->is_object() ? plv_json::find(*v, key) : nullptr;
}

// A setting that truthy rejects is treated like a missing one. The result is a value of its own,
// not a pointer into the document.
Value truthy_else(const Value* v, Value fallback) { return truthy(v) ? *v : std::move(fallback); }

// Index and value are both kept because label overrides are stored under one or the other, and
// selection_value below picks which. The index stays empty when the key has no third piece.
struct AxisLabelKey {
  std::string side;
  std::optional<std::int64_t> index;
  std::string value;
};

// "axisLabel-{side}-{index}-{value}", the value keeping its own dashes.
std::vector<AxisLabelKey> selected_axis_labels(const Context& context) {
  std::vector<AxisLabelKey> out;
  for (const Value& e : context.selection) {
    const Value* key = member_at(&e, "key");
    if (!key || !key->is_string()) continue;
    const std::string& k = key->get_ref<const std::string&>();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that does not scan the rest of the key.
    if (k.rfind("axisLabel-", 0) != 0) continue;
    const std::vector<std::string_view> pieces = detail::dash_pieces(k);
    if (pieces.size() < 2) continue;
    const std::string_view side = pieces[1];
    // Keys with another side are dropped here, so the code that groups labels by side can rely on
    // these four names.
    if (side != "left" && side != "right" && side != "bottom" && side != "top") continue;
    AxisLabelKey label{std::string(side), std::nullopt, ""};
    if (pieces.size() >= 3) label.index = state::parse_int(pieces[2]);
    // Cutting at dashes also splits the value, so its pieces are glued together again.
    // "axisLabel-left-0--5" gives the pieces "axisLabel", "left", "0", "" and "5", and the last
    // two join to "-5".
    for (std::size_t i = 3; i < pieces.size(); ++i)
      label.value += (i > 3 ? "-" : "") + std::string(pieces[i]);
    out.push_back(std::move(label));
  }
  return out;
}

Value option(const char* value, const char* tooltip) {
  return Value::object({{"value", value}, {"icon", "svg"}, {"tooltip", tooltip}});
}

}  // namespace

std::vector<Value> axis_label_modules(const Context& context, const Target& target) {
  const Value& doc = context.document;
  std::optional<std::string> side = toolbar::detect_axis_position(target);
  // The target's classes are the second source for the side, used when detection finds none. The
  // first matching class in this order wins.
  if (!side)
    for (const char* s : {"left", "right", "bottom", "top"})
      if (target.classed(std::string("contextMenu-axisLabel-") + s)) {
        side = s;
        break;
      }
  // Without a side there is no axis to read settings from, so the label gets no modules at all.
  if (!side) return {};
  const Value* axis_at = member_at(value_at(doc, "axes"), *side);
  // axis and labels are local copies, and later pointers such as scale_type, fit and position
  // point into them. Both must stay alive and unchanged until the function returns.
  const Value axis = truthy(axis_at) ? *axis_at : Value::object();
  const Value* labels_at = member_at(&axis, "labels");
  const Value labels = truthy(labels_at) ? *labels_at : Value::object();
  const Value* orientation_at = value_at(doc, "orientation");
  const std::string orientation = orientation_at && orientation_at->is_string() &&
                                          !orientation_at->get_ref<const std::string&>().empty()
                                      ? orientation_at->get_ref<const std::string&>()
                                      : "vertical";
  // In a vertical chart the values run along left and right, in a horizontal one along top and
  // bottom. A missing or empty orientation counts as vertical; any other text makes no side a
  // value axis.
  const bool value_axis = (orientation == "horizontal" && (*side == "top" || *side == "bottom")) ||
                          (orientation == "vertical" && (*side == "left" || *side == "right"));
  const Value* type_at = value_at(doc, "chartType");
  const std::string type =
      type_at && type_at->is_string() ? type_at->get_ref<const std::string&>() : "";
  const std::optional<std::string>& scale = context.facts.category_scale;

  // What the selected labels show of one text property: their common own
  // value on one side, else the axis's.
  const auto keys = selected_axis_labels(context);
  // The distinct sides among the selected labels, each listed once however many labels it has.
  std::vector<std::string> sides;
  for (const char* s : {"left", "right", "bottom", "top"})
    for (const auto& k : keys)
      if (k.side == s) {
        sides.emplace_back(s);
        break;
      }
  auto selection_value = [&](const char* prop, Value axis_value) -> Value {
    // Overrides are looked up under a single side, so a selection across two sides falls back to
    // the axis. Exactly one side also means at least one key, which keeps values[0] below valid.
    if (sides.size() != 1 || keys.empty()) return axis_value;
    const std::string& s = sides[0];
    const Value* overrides =
        member_at(member_at(member_at(value_at(doc, "axes"), s), "labels"), "overrides");
    const std::string scale_text = scale && !scale->empty() ? *scale : "band";
    // Labels on left and right are found by value. Those on bottom and top are found by index,
    // unless the scale is linear and the chart is no mekko kind. A missing scale counts as "band",
    // so by index.
    const bool by_index = s != "left" && s != "right" &&
                          (scale_text != "linear" || type == "barMekko" || type == "mekko");
    std::vector<Value> values;
    for (const auto& k : keys) {
      const Value* entry = by_index ? index(member_at(overrides, "byIndex"),
                                            k.index ? std::to_string(*k.index) : "NaN")
                                    : member_at(member_at(overrides, "byValue"), k.value);
      const Value* own = member_at(entry, prop);
      values.push_back(own && own->is_string() ? *own : axis_value);
    }
    // With two labels set to red and a third without a colour on a black axis, the values are red,
    // red, black: they differ, so black is returned. Three red labels return red.
    for (const Value& v : values)
      if (!plv_json::equal(v, values[0])) return axis_value;
    return values[0];
  };
  auto is_text = [](const Value& v, std::string_view s) {
    return v.is_string() && v.get_ref<const std::string&>() == s;
  };
  const std::string identity = "axisLabel-" + *side;
  // Family and size come from the axis alone, while colour, weight, style and decoration go
  // through the selection. The flags compare exact text, so a weight of "700" shows as not bold.
  Value text = Value::object(
      {{"fontFamily", truthy_else(member_at(&labels, "fontFamily"), "Arial")},
       {"fontSize", truthy_else(member_at(&labels, "fontSize"), 12)},
       {"fontColor", selection_value("fontColor", truthy_else(member_at(&labels, "fontColor"),
                                                              "rgba(0,0,0,1)"))},
       {"isBold", is_text(selection_value("fontWeight",
                                          truthy_else(member_at(&labels, "fontWeight"), "normal")),
                          "bold")},
       {"isItalic", is_text(selection_value("fontStyle",
                                            truthy_else(member_at(&labels, "fontStyle"), "normal")),
                            "italic")},
       {"isUnderline",
        is_text(selection_value("textDecoration",
                                truthy_else(member_at(&labels, "textDecoration"), "none")),
                "underline")},
       {"identity", identity},
       {"controls", toolbar::controls(text_style_controls(
                        {"fontFamily", "fontSize", "bold", "italic", "underline", "fontColor"},
                        context.facts))}});
  std::vector<Value> out;
  out.push_back(detail::module("text", "Text", std::move(text)));

  // A mekko's categories (a bar mekko's too) lie on a linear scale of their
  // widths, but their labels are the categories' names: no number to format.
  if (value_axis ||
      (scale == std::optional<std::string>("linear") && type != "mekko" && type != "barMekko")) {
    const numfmt::Resolver resolver(doc);
    const auto primary_axis = resolver.primary_range_axis();
    NumberModule number;
    // Only the value axis on the primary range axis's side takes its format from the resolver,
    // where it may be linked to another source. Any other axis uses the custom format stored with
    // its own labels and is never linked.
    if (value_axis && primary_axis && primary_axis->side == *side) {
      const Value spec = resolver.spec("primaryRangeAxis");
      const Value* custom = member_at(&spec, "customFormat");
      number = NumberModule{resolver.resolve(&spec, "primaryRangeAxis"), identity,
                            custom ? *custom : Value::object(), std::string("primaryRangeAxis")};
    } else {
      const Value custom = truthy_else(
          member_at(member_at(&labels, "numberFormat"), "customFormat"), Value::object());
      number = NumberModule{numfmt::Resolved{"custom", "Custom", custom, false}, identity, custom,
                            std::nullopt};
    }
    // This must run before number is moved into number_module. It is handed the resolved format
    // only, not the custom format carried beside it.
    numfmt::with_interval_decimals(number.resolved.format, labels);
    out.push_back(detail::module("numberFormat", "Number Format",
                                 number_module(doc, target, std::move(number))));
  }
  if (value_axis) return out;

  // This tests the scale type stored in the document's axis, not the category scale among the
  // scene facts used above.
  const Value* scale_type = member_at(&axis, "scaleType");
  if (scale_type && scale_type->is_string() &&
      (scale_type->get_ref<const std::string&>() == "point" ||
       scale_type->get_ref<const std::string&>() == "band")) {
    out.push_back(date_format_module(labels, *side, target.text, context.facts));
    const Value* fit = member_at(&labels, "fitMechanism");
    auto fit_is = [&](std::string_view s) {
      return fit && fit->is_string() && fit->get_ref<const std::string&>() == s;
    };
    Value options = Value::array();
    std::string current;
    // The two orientations offer different choices, and current must name one of those offered. A
    // stored "rotation" therefore shows as "Wrap" in a horizontal chart, and a missing mechanism
    // shows as "Wrap" there but as "Alternating Stacked" otherwise.
    if (orientation == "horizontal") {
      options.push_back(
          option("None", "Single-line labels; truncate with \u2026 past 50% of chart width"));
      options.push_back(option("Wrap", "Wrap labels within each band"));
      current = fit_is("none") ? "None" : "Wrap";
    } else {
      options.push_back(option("Wrap", "Wrap labels within each band"));
      options.push_back(option("Rotation", "Auto-rotate labels"));
      options.push_back(option("Alternating Stacked", "Alternate label positions"));
      current = fit_is("wrap") ? "Wrap" : fit_is("rotation") ? "Rotation" : "Alternating Stacked";
    }
    out.push_back(detail::module(
        "overflowStrategy", "Overflow Strategy",
        Value::object({{"currentValue", current},
                       {"identity", "axisLabelOverflow-" + *side},
                       {"controls", toolbar::controls(
                                        {{"overflowStrategy",
                                          Value::object({{"type", "segmentedToggle"},
                                                         {"options", std::move(options)}})}})}})));
  }
  if (*side == "bottom") {
    const Value* position = member_at(&labels, "position");
    const std::string p =
        position && position->is_string() && !position->get_ref<const std::string&>().empty()
            ? position->get_ref<const std::string&>()
            : "auto";
    // Pairs the label shown in the toggle with the position stored in the document. The option's
    // value is the label, so a stored "chart-top" is reported as "Above Chart".
    struct Row {
      const char* label;
      const char* position;
      const char* tooltip;
    } rows[] = {{"Chart Bottom", "bottom", "Labels at the chart bottom"},
                {"Below Axis Line", "auto", "Labels below the axis line"},
                {"Above Axis Line", "top", "Labels above the axis line"},
                {"Above Chart", "chart-top", "Labels above the chart"}};
    Value options = Value::array();
    // An unknown stored position matches no row and keeps this default, the same one that "auto"
    // gives.
    std::string current = "Below Axis Line";
    for (const Row& r : rows) {
      options.push_back(Value::object(
          {{"value", r.label}, {"text", r.label}, {"icon", "svg"}, {"tooltip", r.tooltip}}));
      if (p == r.position) current = r.label;
    }
    out.push_back(detail::module(
        "axisLabelPosition", "Label Position",
        Value::object({{"currentValue", current},
                       {"identity", "axisLabelPosition-" + *side},
                       {"controls", toolbar::controls(
                                        {{"labelPosition",
                                          Value::object({{"type", "segmentedToggle"},
                                                         {"options", std::move(options)}})}})}})));
  }
  // This decides for itself whether it applies and returns nothing otherwise, so no chart type is
  // tested here.
  if (auto alignment = category_alignment_module(context)) out.push_back(std::move(*alignment));
  // A label carries its column in "data-label-index", whereas a bar uses "data-column-index" for
  // the same config.
  if (*side == "bottom" && type == "waterfall")
    if (auto config = waterfall_column_config(doc, target.attrs, "data-label-index"))
      out.push_back(detail::module("waterfallColumn", "Column Type", std::move(*config)));
  return out;
}

}  // namespace plv_pptx_ui_model::menus::bar_toolbars
