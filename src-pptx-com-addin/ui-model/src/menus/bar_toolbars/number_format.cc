// The number format module of a group of labels: a custom format or a link
// to another group's, with a preview of the selected label's own number.
#include <charconv>
#include <cmath>
#include <string>

#include "menus/bar_toolbars/common.h"
#include "plv_pptx_ui_model/menus/bar_toolbars.h"
#include "plv_pptx_ui_model/menus/parse_float.h"
#include "plv_pptx_ui_model/menus/toolbar.h"
#include "plv_pptx_ui_model/settings.h"

namespace plv_pptx_ui_model::menus::bar_toolbars {

using plv_json::Value;

namespace {

constexpr double kAbsoluteSample = 1234.56;
constexpr double kPercentageSample = 12.3;

Value scale_down_of(const Value& format) {
  const Value* s = format.is_object() ? plv_json::find(format, "scaleDown") : nullptr;
  return truthy(s) ? *s : Value(0);
}

Value format_input() { return toolbar::controls({{"formatInput", Value::object()}}); }

// The attribute of the target, or of the text it stands for when the
// target has none (or an empty one).
std::optional<std::string_view> own_or_parent(const Target& target, std::string_view name) {
  // An attribute of the target wins only if it is not empty. The parent's is returned even when
  // empty, so callers still have to test for that. The view points into the target's data and must
  // not outlive it.
  if (const auto a = target.attr(name); a && !a->empty()) return a;
  if (!target.parent_text) return std::nullopt;
  const auto it = target.parent_text->attrs.find(name);
  if (it == target.parent_text->attrs.end()) return std::nullopt;
  return std::string_view(it->second);
}

std::optional<double> finite_attr(const Target& target, std::string_view name) {
  const auto a = own_or_parent(target, name);
  if (!a || a->empty()) return std::nullopt;
  const double v = parse_float(*a);
  // Text that parses to NaN or infinity is treated like a missing attribute, so callers can
  // compute with the result without testing it.
  return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// A cell's magnitude for a category's total: numbers, booleans and texts
// of a decimal number (an empty text counts 0); none for anything else.
std::optional<double> cell_number(const Value& cell) {
  double v = 0;
  if (cell.is_number()) {
    v = cell.get<double>();
  } else if (cell.is_boolean()) {
    v = cell.get<bool>() ? 1 : 0;
  } else if (cell.is_string()) {
    std::string_view t = settings::js_trim(cell.get_ref<const std::string&>());
    if (t.empty()) return 0.0;
    // std::from_chars does not accept a leading plus sign, so "+5" would fail without this step.
    if (t.front() == '+') t.remove_prefix(1);
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole text must be used up: "12px" stops after 12 and is rejected rather than counted as
    // 12.
    if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  } else {
    return std::nullopt;
  }
  // std::from_chars also reads words such as "inf" and "nan", which would spoil the total.
  if (!std::isfinite(v)) return std::nullopt;
  return std::fabs(v);
}

// Ties the place in the document where a part's format is stored to the scope under which it is
// resolved.
struct Part {
  const char* path;
  const char* scope;
};
constexpr Part kAbsolute{"annotations.dataLabels.numberFormatAbsolute", "dataLabelAbsolute"};
constexpr Part kPercentage{"annotations.dataLabels.numberFormatPercentage", "dataLabelPercentage"};

Value stored_or_default(const Value& doc, const Part& part) {
  const Value* stored = value_at(doc, part.path);
  if (truthy(stored)) return *stored;
  // The part is recognised by its address, so callers must pass kAbsolute itself; a copy with
  // equal members would get the percentage default. Absolute numbers follow the data labels by
  // default, percentages have a custom format of their own.
  if (&part == &kAbsolute) return Value::object({{"mode", "linked"}, {"source", "dataLabels"}});
  return Value::object({{"mode", "custom"}, {"customFormat", numfmt::default_percentage_format()}});
}

Value part_format(const Value& doc, const Part& part) {
  const Value spec = stored_or_default(doc, part);
  return numfmt::Resolver(doc).resolve(&spec, part.scope).format;
}

}  // namespace

// Tries out a link to each source the scope may follow and shows the preview number in the
// resulting format. An unavailable source stays in the list but is disabled, with the status
// message in place of the number and as its tooltip.
Value linked_source_options(const Value& doc, std::string_view scope, double preview) {
  const numfmt::Resolver resolver(doc);
  Value list = Value::array();
  for (std::string_view source : numfmt::sources_for(scope)) {
    const numfmt::LinkStatus status = resolver.link_status(scope, source);
    const Value spec = Value::object({{"mode", "linked"}, {"source", std::string(source)}});
    const std::string shown =
        numfmt::format_data_label(resolver.resolve(&spec, scope).format, preview);
    const std::string label = numfmt::label_of(source);
    const bool disabled = !status.available;
    list.push_back(Value::object(
        {{"disabled", disabled},
         {"id", std::string(source)},
         {"label", label},
         {"optionLabel", "Follow " + label + " (" + (disabled ? status.message : shown) + ")"},
         {"tooltip", disabled ? status.message : "Inherit number format from " + label}}));
  }
  return list;
}

// Builds the module from the number on the target itself; unlike finite_attr, it does not turn to
// the parent text. A missing or empty attribute counts as 0, while one that cannot be parsed gives
// NaN and takes the separate path below.
Value number_module(const Value& doc, const Target& target, NumberModule module) {
  const auto attr = target.attr("data-value-original");
  const double value = attr && !attr->empty() ? parse_float(*attr) : 0;
  const numfmt::Resolved& r = module.resolved;
  std::string preview_text;
  double preview = value;
  // Without a number the label's own text is shown, the sources are previewed with the sample
  // 1234.56, and originalDataValue becomes null.
  if (std::isnan(value)) {
    preview_text = target.text;
    preview = kAbsoluteSample;
  } else {
    preview_text = r.linked ? "Linked: " + r.label : numfmt::format_data_label(r.format, value);
  }
  // Only custom_format and identity are moved out of module. The reference r and link_scope still
  // read from it in the same list, so module must not be moved as a whole.
  return Value::object(
      {{"controls", format_input()},
       {"currentFormat", std::move(module.custom_format)},
       {"currentMode", r.linked ? "linked" : "custom"},
       {"currentScaleDown", scale_down_of(r.format)},
       {"currentSourceId", r.linked ? Value(r.source) : Value(nullptr)},
       {"effectiveFormat", r.format},
       {"formatString", preview_text},
       {"identity", std::move(module.identity)},
       {"linkedDisplayLabel", r.linked ? Value("Linked: " + r.label) : Value(nullptr)},
       {"linkedSources", module.link_scope ? linked_source_options(doc, *module.link_scope, preview)
                                           : Value::array()},
       {"originalDataValue", std::isnan(value) ? Value(nullptr) : detail::preview_number(value)},
       {"scaleDownOptions", detail::scale_down_options()}});
}

Value absolute_format(const Value& doc) { return part_format(doc, kAbsolute); }
Value percentage_format(const Value& doc) { return part_format(doc, kPercentage); }

// Gives the value's share of its category's total, both by magnitude. If category 1 holds 30 in
// one series and -70 in another, the total is 100 and the value -70 gives 70.
double bar_percentage(const Value& doc, const SceneFacts& facts, const Index& category,
                      double value) {
  const Value* type = value_at(doc, "chartType");
  const std::string t = type && type->is_string() ? type->get_ref<const std::string&>() : "";
  // In these chart types the value is returned as the percentage without further calculation.
  if (t == "stackedBar100" || t == "stackedArea100") return value;
  if (t != "mekko" && t != "barMekko" && t != "waterfall" && t != "stackedBar" &&
      t != "stackedArea" && t != "clusteredBar")
    return 0;
  // The index must be a number and not negative before the cast to an unsigned type below, where a
  // negative one would have no valid result.
  if (category.kind != Index::Kind::Number || category.number < 0 || !facts.series_values) return 0;
  const auto at = static_cast<std::uint64_t>(category.number);
  double total = 0;
  for (const auto& row : *facts.series_values)
    if (at < row.size())
      if (const auto n = cell_number(row[static_cast<std::size_t>(at)])) total += *n;
  // A zero total would mean dividing by zero, and a sum can overflow to infinity even though each
  // cell is finite. Both give 0.
  if (!std::isfinite(total) || total == 0) return 0;
  const double share = std::fabs(value) / total * 100;
  return std::isfinite(share) ? share : 0;
}

// Builds the format section of one part of a data label. An id other than "absolute" is handled as
// the percentage part.
Value part_number_config(const Value& doc, const SceneFacts& facts, const Target& target,
                         const Index& category, std::string_view part_id) {
  const bool absolute = part_id == "absolute";
  const Part& part = absolute ? kAbsolute : kPercentage;
  std::optional<double> value = finite_attr(target, "data-value-original");
  const std::optional<double> percentage_attr =
      finite_attr(target, "data-value-original-percentage");
  // This must run before the next statement fills in a missing value. Afterwards value would
  // always be set, and the sample percentage 12.3 could never be chosen.
  const double percentage =
      value ? bar_percentage(doc, facts, category, *value) : kPercentageSample;
  if (!value) value = kAbsoluteSample;
  const Value format = absolute ? absolute_format(doc) : percentage_format(doc);
  // A percentage recorded on the label takes precedence over the one calculated from the series.
  const double preview = absolute ? *value : percentage_attr.value_or(percentage);
  const Value* stored = value_at(doc, part.path);
  // With nothing stored the spec is presented as custom and holds the resolved format. An absolute
  // part that gets its format through the default link to the data labels is therefore still shown
  // in custom mode.
  const Value spec =
      truthy(stored) ? *stored : Value::object({{"mode", "custom"}, {"customFormat", format}});
  // Only the link state, source and label are taken from this result; the format fields below use
  // the one resolved above.
  const numfmt::Resolved r = numfmt::Resolver(doc).resolve(&spec, part.scope);
  return Value::object(
      {{"controls", format_input()},
       {"currentFormat", format},
       {"currentMode", r.linked ? "linked" : "custom"},
       {"currentScaleDown", scale_down_of(format)},
       {"currentSourceId", r.linked ? Value(r.source) : Value(nullptr)},
       {"effectiveFormat", format},
       {"formatString",
        r.linked ? "Linked: " + r.label : numfmt::format_data_label(format, preview)},
       {"identity", "dataLabel-" + std::string(part_id) + "-format"},
       {"linkedDisplayLabel", r.linked ? Value("Linked: " + r.label) : Value(nullptr)},
       {"linkedSources", linked_source_options(doc, part.scope, preview)},
       {"originalDataValue", detail::preview_number(preview)},
       {"scaleDownOptions", detail::scale_down_options()},
       {"sectionLabel", absolute ? "Absolute format" : "Percentage format"}});
}

}  // namespace plv_pptx_ui_model::menus::bar_toolbars
