// The toolbar modules of a bubble chart's size key: the key's own settings,
// the font of the part the user clicked and the format of its value labels.
#include <cmath>
#include <string>

#include "menus/bar_toolbars/common.h"
#include "plv_pptx_ui_model/menus/bar_toolbars.h"
#include "plv_pptx_ui_model/menus/numfmt.h"
#include "plv_pptx_ui_model/menus/toolbar.h"
#include "plv_pptx_ui_model/settings.h"

namespace plv_pptx_ui_model::menus::bar_toolbars {

using plv_json::Value;

namespace {

// Null-safe member lookup: a null pointer or a value that is not an object gives null. That lets
// callers chain lookups, such as "fill" inside "circles" inside the settings, without a test at
// each step.
const Value* key_member(const Value* v, std::string_view key) {
  return v && v->is_object() ? plv_json::find(*v, key) : nullptr;
}

bool key_text_is(const Value* v, std::string_view s) {
  return v && v->is_string() && v->get_ref<const std::string&>() == s;
}

// A copy of `base` with every member of `over` (when it is an object)
// replacing the member of the same name.
Value overlaid(Value base, const Value* over) {
  // Members are replaced whole, not merged in depth, and a null in `over` replaces too. A stored
  // null font size therefore removes the default 11 here, and key_text_module has to supply its
  // own fallback.
  if (over && over->is_object())
    for (const auto& [k, v] : over->items()) base[k] = v;
  return base;
}

// A stored colour or fill unless absent, null or the empty text.
Value stored_paint(const Value* v, std::string_view fallback) {
  if (!v || v->is_null() || key_text_is(v, "")) return Value(fallback);
  return *v;
}

// Returns the number as a double. Absent, non-numeric and infinite or NaN values all give the
// fallback.
Value finite_or(const Value* v, Value fallback) {
  if (v && v->is_number() && std::isfinite(v->get<double>())) return Value(v->get<double>());
  return fallback;
}

// Text for the values field, empty when nothing usable is stored. Numbers go through js_number, so
// [100, 500] reads "100, 500"; an entry of another kind appears as its JSON dump.
std::string joined_values(const Value* values) {
  if (!values || !values->is_array()) return {};
  std::string out;
  for (const Value& e : *values) {
    if (!out.empty()) out += ", ";
    out += e.is_number() ? settings::js_number(e.get<double>()) : plv_json::dump(e);
  }
  return out;
}

// The bubble size header sits in the fourth cell of the first data row. A row such as ["", "X",
// "Y", "Revenue"] gives "Revenue"; a row of three cells, or an empty table, gives "Size".
std::string title_placeholder(const Value& doc) {
  const Value* rows = key_member(&doc, "seriesData");
  if (!rows || !rows->is_array() || rows->empty()) return "Size";
  const Value& first = (*rows)[0];
  // The size test has to stay ahead of first[3], because the short circuit is what keeps a short
  // row from being indexed past its end.
  if (!first.is_array() || first.size() <= 3 || !truthy(&first[3])) return "Size";
  return first[3].is_string() ? first[3].get<std::string>() : plv_json::dump(first[3]);
}

// Builds the full settings record whichever part was clicked; `part` is only passed along in it.
// `settings` may be null, in which case the record consists of defaults plus the placeholders
// taken from the document and the scene facts.
Value key_config(const Context& context, const Value* settings, std::string_view part) {
  const Value& doc = context.document;
  const bool compact = key_text_is(key_member(settings, "mode"), "compact");
  const bool vertical = key_text_is(key_member(settings, "orientation"), "vertical");
  const Value* circles = key_member(settings, "circles");
  const Value* stored_title = key_member(settings, "titlePosition");
  // Only a wide, horizontal key puts the title beside it by default. A stored "beside" or "above"
  // wins in any mode, and any other stored text is ignored.
  std::string title_position = !compact && !vertical ? "beside" : "above";
  if (key_text_is(stored_title, "beside") || key_text_is(stored_title, "above"))
    title_position = stored_title->get<std::string>();
  // Compact mode always uses "leader", so a stored labelPosition has no effect until the mode
  // changes back. In wide mode anything except "below" means "beside".
  const std::string label_position = compact ? "leader"
                                     : key_text_is(key_member(settings, "labelPosition"), "below")
                                         ? "below"
                                         : "beside";
  const Value* width = key_member(circles, "strokeWidth");
  // The outline is 1 wide unless a finite number is stored, and negative widths are raised to
  // zero: -2 becomes 0, while a stored 0 stays 0.
  Value stroke_width = Value(1);
  if (width && width->is_number() && std::isfinite(width->get<double>()))
    stroke_width = Value(std::max(0.0, width->get<double>()));
  // Lists the values the scene chose itself, for the placeholder: 100 and 500 give "Auto (100,
  // 500)", and an empty list gives plain "Auto".
  std::string automatic;
  for (double v : context.facts.size_key_values)
    automatic += (automatic.empty() ? "" : ", ") + settings::js_number(v);
  const Value* title = key_member(settings, "title");
  // The title counts as visible unless exactly the boolean false is stored; a missing, null or
  // text value leaves it shown. The size key's context menu judges it in the same way.
  const Value* visible = key_member(settings, "titleVisible");
  return Value::object(
      {{"circleFill", stored_paint(key_member(circles, "fill"), "none")},
       {"circleStroke", stored_paint(key_member(circles, "stroke"), "#7f7f7f")},
       {"circleStrokeWidth", std::move(stroke_width)},
       {"gap", finite_or(key_member(settings, "gap"), Value(0.9))},
       {"labelPosition", label_position},
       {"mode", compact ? "compact" : "wide"},
       {"orientation", vertical ? "vertical" : "horizontal"},
       {"part", std::string(part)},
       {"title", title && title->is_string() ? *title : Value("")},
       {"titlePlaceholder", title_placeholder(doc)},
       {"titlePosition", title_position},
       {"titleVisible", !(visible && visible->is_boolean() && !visible->get<bool>())},
       {"values", joined_values(key_member(settings, "values"))},
       {"valuesPlaceholder",
        automatic.empty() ? std::string("Auto") : "Auto (" + automatic + ")"}});
}

// Expects a style that is already merged from defaults and overrides. The fallbacks below still
// matter, since an override can put a null or empty value over a default. `identity` tells apart
// the text modules of the title, the labels and the whole key.
Value key_text_module(const Context& context, const Value& style, std::string_view identity) {
  const Value* weight = key_member(&style, "fontWeight");
  const Value* slant = key_member(&style, "fontStyle");
  const Value* colour = key_member(&style, "fontColor");
  const Value* family = key_member(&style, "fontFamily");
  const Value* size = key_member(&style, "fontSize");
  return detail::module(
      "text", "Text",
      Value::object({{"controls", toolbar::controls(text_style_controls(
                                      {"fontFamily", "fontSize", "fontColor", "bold", "italic"},
                                      context.facts))},
                     {"fontColor", truthy(colour) ? *colour : Value("rgba(0,0,0,1)")},
                     {"fontFamily", truthy(family) ? *family : Value("Arial")},
                     {"fontSize", truthy(size) ? *size : Value(11)},
                     {"identity", std::string(identity)},
                     {"isBold", key_text_is(weight, "bold")},
                     {"isItalic", key_text_is(slant, "italic")}}));
}

// Combines the stored "sizeKey" format spec with what the resolver makes of it. The custom format
// is shown as the current one when there is one, while the effective format is always the resolved
// one.
Value key_number_module(const Context& context) {
  const Value& doc = context.document;
  const numfmt::Resolver resolver(doc);
  const Value spec = resolver.spec("sizeKey");
  const numfmt::Resolved r = resolver.resolve(&spec, "sizeKey");
  // The sample number is the last value of the key, or 1000 when the key has none. The emptiness
  // test must come first because back() on an empty vector is undefined.
  const double preview =
      context.facts.size_key_values.empty() ? 1000.0 : context.facts.size_key_values.back();
  const Value* custom = key_member(&spec, "customFormat");
  const Value* scale = key_member(&r.format, "scaleDown");
  // The linked flag has to drive mode, source id, format string and display label together. A
  // source labelled "Y axis" shows "Linked: Y axis" with its source id; a custom format shows the
  // formatted sample, with null for both the source id and the linked label.
  return detail::module(
      "numberFormat", "Number Format",
      Value::object(
          {{"controls", toolbar::controls({{"formatInput", Value::object()}})},
           {"currentFormat", truthy(custom) ? *custom : r.format},
           {"currentMode", r.linked ? "linked" : "custom"},
           {"currentScaleDown", truthy(scale) ? *scale : Value(0)},
           {"currentSourceId", r.linked ? Value(r.source) : Value(nullptr)},
           {"effectiveFormat", r.format},
           {"formatString",
            r.linked ? "Linked: " + r.label : numfmt::format_data_label(r.format, preview)},
           {"identity", "sizeKey-numberFormat"},
           {"linkedDisplayLabel", r.linked ? Value("Linked: " + r.label) : Value(nullptr)},
           {"linkedSources", linked_source_options(doc, "sizeKey", preview)},
           {"originalDataValue", detail::preview_number(preview)},
           {"scaleDownOptions", detail::scale_down_options()}}));
}

}  // namespace

// Picks the toolbar modules for the clicked part. The settings module comes first, followed by a
// text module and a number format module where they apply, so the order of the pushes is the order
// of the returned list.
std::vector<Value> size_key_modules(const Context& context, const Target& target) {
  const Value& doc = context.document;
  std::optional<std::string_view> part;
  // The attribute is read only from targets that carry the part class. Otherwise `part` stays
  // empty, matches none of the names below and ends in the whole-key branch, as does an unknown
  // part name.
  if (target.classed("contextMenu-sizekey-part")) part = target.attr("data-part");
  const Value* stored = key_member(&doc, "sizeKey");
  // A stored size key that is not an object is treated like a missing one; the helpers accept the
  // null pointer.
  const Value* settings = stored && stored->is_object() ? stored : nullptr;
  const Value* legend_family = value_at(doc, "legend.text.fontFamily");
  Value base =
      Value::object({{"fontSize", 11},
                     {"fontColor", "black"},
                     {"fontFamily", legend_family && legend_family->is_string() &&
                                            !legend_family->get_ref<const std::string&>().empty()
                                        ? *legend_family
                                        : Value("Arial")}});
  // Styles are layered: defaults, then the key's shared "text", then "titleText" or "labelText"
  // further down. With a shared size of 14 and a title size of 18, the title shows 18 and the
  // labels 14 instead of the default 11.
  base = overlaid(std::move(base), key_member(settings, "text"));
  std::vector<Value> out;
  if (part == "title") {
    out.push_back(detail::module("sizeKey", "Title", key_config(context, settings, "title")));
    out.push_back(key_text_module(context, overlaid(base, key_member(settings, "titleText")),
                                  "sizeKey-title"));
  } else if (part == "circles") {
    // Circles carry no text, so this part gets neither a font nor a number format module.
    out.push_back(detail::module("sizeKey", "Circles", key_config(context, settings, "circles")));
  } else if (part == "labels") {
    out.push_back(detail::module("sizeKey", "Values", key_config(context, settings, "labels")));
    out.push_back(key_text_module(context, overlaid(base, key_member(settings, "labelText")),
                                  "sizeKey-labels"));
    out.push_back(key_number_module(context));
  } else {
    out.push_back(detail::module("sizeKey", "Size key", key_config(context, settings, "key")));
    // The whole key shows the shared style without the overrides of the title or labels, so it can
    // differ from what those parts show when clicked.
    out.push_back(key_text_module(context, base, "sizeKey"));
    out.push_back(key_number_module(context));
  }
  return out;
}

}  // namespace plv_pptx_ui_model::menus::bar_toolbars
