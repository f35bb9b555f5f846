// The toolbar of a selected part of an arrow's label: its font and shown
// parts, and the number format of each value the arrow shows.
#include <cmath>

#include "menus/toolbar/common.h"
#include "plv_pptx_ui_model/menus/bar_toolbars.h"
#include "plv_pptx_ui_model/menus/numfmt.h"
#include "plv_pptx_ui_model/menus/toolbar.h"
#include "plv_pptx_ui_model/settings.h"

namespace plv_pptx_ui_model::menus::toolbar {

using plv_json::Value;

Value arrow_number_format_module(const Value& document, const Value& arrow, std::string_view id,
                                 std::string_view part, double preview) {
  using namespace detail;
  // Any part other than "absolute" is handled as the percentage, so the caller has to pass just
  // these two names. This one flag picks the member that is read, the resolver's kind and both
  // titles.
  const bool absolute = part == "absolute";
  const std::string_view number_kind = absolute ? "arrowAbsolute" : "arrowPercentage";
  const Value* own = member(arrow, absolute ? "numberFormatAbsolute" : "numberFormatPercentage");
  // The format to resolve when the arrow stores none: an absolute value links to the data labels'
  // format, a percentage gets the default percentage format as a custom one. preview_texts falls
  // back to the same two settings, so change both together or the cards and this module will show
  // different formats.
  const Value stored = truthy(own) ? *own
                       : absolute
                           ? Value::object({{"mode", "linked"}, {"source", "dataLabels"}})
                           : Value::object({{"mode", "custom"},
                                            {"customFormat", numfmt::default_percentage_format()}});
  const numfmt::Resolver resolver(document);
  const Value effective = resolver.resolve(&stored, number_kind).format;
  // An arrow without a format of its own shows what it inherits as its own.
  const Value current =
      truthy(own) ? *own : Value::object({{"mode", "custom"}, {"customFormat", effective}});
  // The second pass decides only the mode, source and label, while the format itself comes from
  // the first pass. An absolute part without its own setting was resolved through the "dataLabels"
  // link above, but here it is resolved as a custom format holding that result, so the control
  // receives a concrete format to edit.
  const numfmt::Resolved second = resolver.resolve(&current, number_kind);
  const Value* scale = member(effective, "scaleDown");
  const std::string linked_label = "Linked: " + second.label;
  // A linked format is displayed by its "Linked: ..." label and a custom one by the formatted
  // preview number. The source id and linked label are null unless the format is linked, and a
  // preview that is not finite is passed on as null.
  return module(
      "numberFormat", absolute ? "Absolute Format" : "Percentage Format",
      Value::object(
          {{"originalDataValue", std::isfinite(preview) ? Value(preview) : Value(nullptr)},
           {"formatString",
            second.linked ? linked_label : numfmt::format_data_label(effective, preview)},
           {"currentFormat", effective},
           {"effectiveFormat", effective},
           {"currentScaleDown", truthy(scale) ? *scale : Value(0)},
           {"currentMode", second.linked ? "linked" : "custom"},
           {"currentSourceId", second.linked ? Value(second.source) : Value(nullptr)},
           {"linkedDisplayLabel", second.linked ? Value(linked_label) : Value(nullptr)},
           {"linkedSources", bar_toolbars::linked_source_options(document, number_kind, preview)},
           {"scaleDownOptions", Value::array({-3, -2, -1, 0, 1, 2, 3, 4, 5, 6})},
           {"sectionLabel", absolute ? "Absolute format" : "Percentage format"},
           {"identity", "arrowLabelPart-" + std::string(id) + "-" + std::string(part) + "-format"},
           {"controls", controls({{"formatInput", Value::object()}})}}));
}

// Returns the "text" module first, then one "numberFormat" module for each number the label shows,
// in the order shown. The selected part only decides which font members are read and whether the
// text can be edited, so selecting "label" still yields the number format modules. The list is
// empty when the target has no annotation id, names an unknown part, or its id is in none of the
// three collections.
std::vector<Value> arrow_label_part_modules(const Context& context, const Target& target) {
  using namespace detail;
  const Value& doc = context.document;
  const auto id = annotation_id(target);
  const auto part = nonempty_attr(target, "data-arrow-label-part-id");
  if (!id || !part || (*part != "label" && *part != "absolute" && *part != "percentage")) return {};
  static constexpr std::pair<const char*, std::string_view> kCollections[] = {
      {"annotations.differenceArrows", "difference"},
      {"annotations.levelArrows", "level"},
      {"annotations.cagrs", "cagr"}};
  const Value* arrow = nullptr;
  std::string_view kind;
  // The collections are searched in this order and the first hit wins, which also fixes the kind.
  // The kind matters later: it limits the parts that may be shown and selects how the raw values
  // are computed.
  for (const auto& [path, name] : kCollections) {
    const Value* found = member(value_at(doc, path), *id);
    if (truthy(found)) {
      arrow = found;
      kind = name;
      break;
    }
  }
  if (!arrow) return {};
  const std::string colour_key = *part == "label"      ? "fontColor"
                                 : *part == "absolute" ? "fontColorAbsolute"
                                                       : "fontColorPercentage";
  const std::string size_key = *part == "label"      ? "fontSize"
                               : *part == "absolute" ? "fontSizeAbsolute"
                                                     : "fontSizePercentage";
  const Value* family = member(arrow, "fontFamily");
  const Value* shared_family = value_at(doc, "annotations.dataLabels.fontFamily");
  const Value* base_size = member(arrow, "fontSize");
  // The size is settled in two steps: the arrow's general "fontSize", or 8 if that is missing,
  // zero or not a number, and then the part's own member on top. With fontSize 10 and
  // fontSizeAbsolute 12, the absolute part gets 12 and a percentage part without a size of its own
  // gets 10.
  Value size = base_size && base_size->is_number() && base_size->get<double>() != 0
                   ? Value(base_size->get<double>())
                   : Value(8);
  if (const Value* own = member(arrow, size_key); present(own)) {
    const double v = parse_float(settings::js_string(*own));
    // A stored size that does not parse to a finite number becomes null; it does not fall back to
    // the general size.
    size = std::isfinite(v) ? Value(v) : Value(nullptr);
  }
  const Value* colour = member(arrow, colour_key);
  const std::vector<std::string> shown = arrow_label_parts(*arrow, kind);
  std::string display;
  // Joined as in "label|percentage", the same form arrow_preview_options gives each option's
  // "value", so the current choice can be matched to its card.
  for (const std::string& p : shown) display += (display.empty() ? "" : "|") + p;
  Value config = Value::object({{"fontFamily", is_nonempty_text(family)          ? *family
                                               : is_nonempty_text(shared_family) ? *shared_family
                                                                                 : Value("Arial")},
                                {"fontSize", std::move(size)},
                                {"fontColor", is_nonempty_text(colour) ? *colour : Value("#444")},
                                {"displayType", display},
                                {"identity", "arrowLabelPart-" + *id}});
  Value families = Value::array();
  for (const std::string& f : context.facts.font_families) families.push_back(f);
  ControlPairs pairs;
  pairs.emplace_back("fontFamily", Value::object({{"options", std::move(families)}}));
  pairs.emplace_back("displayType",
                     Value::object({{"options", arrow_preview_options(context, *arrow, kind)}}));
  // The text can be edited only while the label part itself is selected. Its control has to be
  // added before the colour and size pairs to keep its place in the list.
  if (*part == "label") {
    config["labelText"] = Value(arrow_label_text(*arrow));
    pairs.emplace_back("labelText", Value::object({{"placeholder", "<text>"}}));
  }
  pairs.emplace_back("fontColor", Value::object());
  pairs.emplace_back("fontSize",
                     Value::object({{"type", "stepper"}, {"min", 4}, {"max", 72}, {"step", 1}}));
  config["controls"] = controls(std::move(pairs));
  std::vector<Value> out;
  out.push_back(module("text", "Text", std::move(config)));
  // The previews below drop the sign of these values. For a difference arrow from 50 to 40 the raw
  // values are -10 and -20, and the modules preview 10 and 20.
  const ArrowRawValues raw = arrow_raw_values(context, *arrow, kind);
  const bool cagr = kind == "cagr";
  bool absolute_done = false;
  bool percentage_done = false;
  for (const std::string& p : shown) {
    if (p == "absolute" && !absolute_done) {
      absolute_done = true;
      const double preview = cagr ? 1234.56 : raw.absolute ? std::fabs(*raw.absolute) : 0;
      out.push_back(arrow_number_format_module(doc, *arrow, *id, p, preview));
    } else if (p == "percentage" && !percentage_done) {
      percentage_done = true;
      // A CAGR has no percentage when its rate cannot be computed; 12.3 then stands in, so that
      // the format can still be shown on a number. Other kinds fall back to 0.
      const double preview = raw.percentage ? std::fabs(*raw.percentage) : cagr ? 12.3 : 0;
      out.push_back(arrow_number_format_module(doc, *arrow, *id, p, preview));
    }
  }
  return out;
}

}  // namespace plv_pptx_ui_model::menus::toolbar
