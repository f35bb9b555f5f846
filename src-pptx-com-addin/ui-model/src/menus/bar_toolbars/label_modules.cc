// The toolbar modules of a selected total label and of a level line's
// label: text style and number format.
#include <string>

#include "menus/bar_toolbars/common.h"
#include "plv_pptx_ui_model/menus/bar_toolbars.h"
#include "plv_pptx_ui_model/menus/state.h"
#include "plv_pptx_ui_model/menus/toolbar.h"

namespace plv_pptx_ui_model::menus::bar_toolbars {

using plv_json::Value;

namespace {

// Accepts a null pointer and a value that is not an object, so lookups can be chained without a
// test at each step.
const Value* member_in(const Value* v, std::string_view key) {
  return v && v->is_object() ? plv_json::find(*v, key) : nullptr;
}

// The selected total labels' indices, from keys "totalLabel-2" and
// "totalLabel-2-1".
std::vector<std::pair<Index, std::optional<Index>>> selected_totals(const Context& context) {
  // Each pair holds the first index and, if the key has one, the second: "totalLabel-2" gives (2,
  // none) and "totalLabel-2-1" gives (2, 1). Selection order and duplicates are kept.
  std::vector<std::pair<Index, std::optional<Index>>> out;
  for (const Value& e : context.selection) {
    const Value* key = member_in(&e, "key");
    if (!key || !key->is_string()) continue;
    const std::string& k = key->get_ref<const std::string&>();
    if (k.rfind("totalLabel-", 0) != 0) continue;
    // 11 is the length of "totalLabel-", which the test above has just confirmed as the prefix.
    const std::string_view rest = std::string_view(k).substr(11);
    const auto dash = rest.find('-');
    // A piece that is no integer becomes a NaN index rather than dropping the entry, so the label
    // still takes part in the style of the selection.
    auto read = [](std::string_view piece) {
      const auto n = state::parse_int(piece);
      return n ? Index::of(*n) : Index::nan();
    };
    std::optional<Index> second;
    if (dash != std::string_view::npos) {
      const std::string_view tail = rest.substr(dash + 1);
      // Text after a further dash is ignored: "2-1-7" leaves the tail "1-7", of which "1" is read.
      // Without a further dash, find returns npos and substr takes the whole tail.
      second = read(tail.substr(0, tail.find('-')));
    }
    out.emplace_back(read(rest.substr(0, dash)), second);
  }
  return out;
}

}  // namespace

// Builds the text and number format modules for the selected totals. Colour, weight, slant and
// underline are worked out over the whole selection, while family and size come from the shared
// totals settings alone.
std::vector<Value> total_label_modules(const Context& context, const Target& target) {
  const Value& doc = context.document;
  const Value* shared = value_at(doc, "annotations.totals");
  const Value* overrides = value_at(doc, "annotations.totals.overrides");
  const auto labels = selected_totals(context);
  // Collects one resolved value per selected label, from its own override where it has one and
  // otherwise from the shared setting, then lets style_for_targets reduce the list to the single
  // value shown.
  auto selection_style = [&](StyleProp prop) {
    const Value* fallback = member_in(shared, style_key(prop));
    std::vector<std::string> values;
    for (const auto& [first, second] : labels) {
      const Value* entry = index(overrides, first.key());
      // A falsy first-level entry is treated as absent, so the second lookup starts from null and
      // the label ends with the shared style.
      if (!truthy(entry)) entry = nullptr;
      // A key with two indices has its override one level deeper: "totalLabel-2-1" reads entry 2
      // and then 1 inside it, while "totalLabel-2" uses entry 2 itself.
      if (second) entry = index(entry, second->key());
      values.push_back(
          resolve(prop, truthy(entry) ? member_in(entry, style_key(prop)) : nullptr, fallback));
    }
    return style_for_targets(fallback, prop, values);
  };
  const Value* family = member_in(shared, "fontFamily");
  const Value* size = member_in(shared, "fontSize");
  // The three flags are on only when the reduced value equals the exact word compared here; any
  // other result leaves the button off.
  Value text = Value::object(
      {{"fontFamily", truthy(family) ? *family : Value("Arial")},
       {"fontSize", truthy(size) ? *size : Value(11)},
       {"fontColor", selection_style(StyleProp::FontColor)},
       {"isBold", selection_style(StyleProp::FontWeight) == "bold"},
       {"isItalic", selection_style(StyleProp::FontStyle) == "italic"},
       {"isUnderline", selection_style(StyleProp::TextDecoration) == "underline"},
       {"identity", "totalLabel"},
       {"controls", toolbar::controls(text_style_controls(
                        {"fontFamily", "fontSize", "fontColor", "bold", "italic", "underline"},
                        context.facts))}});
  const numfmt::Resolver resolver(doc);
  const Value spec = resolver.spec("totalLabels");
  // This pointer leads into spec, so spec has to stay alive until the format is copied into the
  // NumberModule below.
  const Value* custom = member_in(&spec, "customFormat");
  // The last member is the link scope. Setting it makes number_module offer the groups that totals
  // can follow; without it the list of sources would be empty.
  NumberModule number{resolver.resolve(&spec, "totalLabels"), "totalLabel",
                      custom ? *custom : Value::object(), std::string("totalLabels")};
  std::vector<Value> out;
  out.push_back(detail::module("text", "Text", std::move(text)));
  out.push_back(detail::module("numberFormat", "Number Format",
                               number_module(doc, target, std::move(number))));
  return out;
}

// Builds the same two modules for one level line, found by its id. A missing or falsy entry yields
// no modules at all, so callers must accept an empty list.
std::vector<Value> level_line_label_modules(const Context& context, std::string_view id) {
  const Value& doc = context.document;
  const Value* entry = member_in(value_at(doc, "annotations.levelLines"), id);
  if (!truthy(entry)) return {};
  const std::string identity = "level-line-label-" + std::string(id);
  const Value* family = member_in(entry, "labelFontFamily");
  const Value* shared_family = value_at(doc, "annotations.levelLines.fontFamily");
  const Value* size = member_in(entry, "labelFontSize");
  const Value* colour = member_in(entry, "labelFontColor");
  Value families = Value::array();
  for (const std::string& f : context.facts.font_families) families.push_back(f);
  // The family is looked for on the line, then on all level lines, then set to Arial. The size
  // falls back to 10 only when it is missing or null, a narrower test than the truthy one used for
  // family and colour.
  Value text = Value::object(
      {{"fontFamily", truthy(family)          ? *family
                      : truthy(shared_family) ? *shared_family
                                              : Value("Arial")},
       {"fontSize", size && !size->is_null() ? *size : Value(10)},
       {"fontColor", truthy(colour) ? *colour : Value("#000000")},
       {"identity", identity},
       {"controls",
        toolbar::controls(
            {{"fontFamily", Value::object({{"options", std::move(families)}})},
             {"fontSize",
              Value::object({{"type", "stepper"}, {"min", 4}, {"max", 72}, {"step", 1}})},
             {"fontColor", Value::object()}})}});

  const numfmt::Resolver resolver(doc);
  // Resolving a link made up on the spot gives the format the label would have by following the
  // primary range axis. It serves twice below: inside the default spec and as the current format
  // when no custom one is stored.
  const Value axis_link = Value::object({{"mode", "linked"}, {"source", "primaryRangeAxis"}});
  const Value axis_format = resolver.resolve(&axis_link, "levelLineLabel").format;
  const Value* stored = member_in(entry, "labelNumberFormatSpec");
  // A line without a stored spec counts as linked to the primary range axis, so the module opens
  // in linked mode.
  const Value spec = truthy(stored) ? *stored
                                    : Value::object({{"mode", "linked"},
                                                     {"source", "primaryRangeAxis"},
                                                     {"customFormat", axis_format}});
  const numfmt::Resolved r = resolver.resolve(&spec, "levelLineLabel");
  const Value* custom = member_in(&spec, "customFormat");
  const Value* v = member_in(entry, "value");
  // A missing value or one that is not a number is previewed as 0.
  const double value = v && v->is_number() ? v->get<double>() : 0;
  // The scale is taken from the resolved format, not from the stored custom one, so a linked label
  // reports the scale of the group it follows.
  const Value* scale = member_in(&r.format, "scaleDown");
  // Mode, source id, display label and format string all depend on r.linked and must agree: a
  // linked label names its source, while a custom one shows the line's value in its format and has
  // null for source and display label.
  Value number = Value::object(
      {{"originalDataValue", detail::preview_number(value)},
       {"formatString",
        r.linked ? "Linked: " + r.label : numfmt::format_data_label(r.format, value)},
       {"currentFormat", truthy(custom) ? *custom : axis_format},
       {"effectiveFormat", r.format},
       {"currentScaleDown", truthy(scale) ? *scale : Value(0)},
       {"currentMode", r.linked ? "linked" : "custom"},
       {"currentSourceId", r.linked ? Value(r.source) : Value(nullptr)},
       {"linkedDisplayLabel", r.linked ? Value("Linked: " + r.label) : Value(nullptr)},
       {"linkedSources", linked_source_options(doc, "levelLineLabel", value)},
       {"scaleDownOptions", detail::scale_down_options()},
       {"identity", identity},
       {"controls", toolbar::controls({{"formatInput", Value::object()}})}});
  std::vector<Value> out;
  out.push_back(detail::module("text", "Label", std::move(text)));
  out.push_back(detail::module("numberFormat", "Number Format", std::move(number)));
  return out;
}

}  // namespace plv_pptx_ui_model::menus::bar_toolbars
