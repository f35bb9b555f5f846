// The toolbar modules of a selected data label: its text and style, the
// parts it shows with their previews, and one number format per number
// part; pies, lines and scatter points have their own variants.
#include <algorithm>
#include <cmath>
#include <string>

#include "menus/bar_toolbars/common.h"
#include "plv_pptx_ui_model/menus/bar_toolbars.h"
#include "plv_pptx_ui_model/menus/parse_float.h"
#include "plv_pptx_ui_model/menus/state.h"
#include "plv_pptx_ui_model/menus/toolbar.h"
#include "plv_pptx_ui_model/path.h"
#include "plv_pptx_ui_model/settings.h"

namespace plv_pptx_ui_model::menus::bar_toolbars {

using plv_json::Value;

namespace {

// Builds the toolbar modules of a data label. data_label_modules picks one of three paths by chart
// type: lines, scatter points, or the standard path that bars and pies share. Each path reads the
// clicked label's attributes, looks up its settings from the most specific place to the shared one
// and ends in a fixed default. The standard path also previews the part combinations, which needs
// a number: the label's own if it has one, else this sample. The line path uses the sample too,
// for its linked source options.
constexpr double kSample = 1234.56;

const Value* member_of(const Value* v, std::string_view key) {
  return v && v->is_object() ? plv_json::find(*v, key) : nullptr;
}

// Returns a view into the map's string, so the map must outlive it. An absent attribute gives
// nothing, which differs from a present but empty one.
std::optional<std::string_view> attr_of(const AttrMap& attrs, std::string_view name) {
  const auto it = attrs.find(name);
  if (it == attrs.end()) return std::nullopt;
  return std::string_view(it->second);
}

// A label index: a missing or empty text reads as 0.
Index label_index(std::optional<std::string_view> text, bool total) {
  // Other text goes to Index::read, with the flag telling whether the total is accepted.
  if (!text || text->empty()) return Index::of(0);
  return Index::read(text, total);
}

// The label's number: its own attribute, else its text's.
std::optional<double> data_value(const Target& target) {
  auto read = [](std::optional<std::string_view> a) -> std::optional<double> {
    if (!a || a->empty()) return std::nullopt;
    return parse_float(*a);
  };
  // The parent text is asked only when the label's own attribute yields no value. A result that is
  // infinite or not a number is not retried there; it ends as no value.
  std::optional<double> v = read(target.attr("data-value-original"));
  if (!v && target.parent_text) v = read(attr_of(target.parent_text->attrs, "data-value-original"));
  if (v && std::isfinite(*v)) return v;
  return std::nullopt;
}

std::string joined(const std::vector<std::string>& parts, std::string_view glue) {
  std::string out;
  // Glue goes in only once something has been written, so a single part stays bare and two give
  // "text|absolute" with "|" as glue.
  for (const std::string& p : parts) out += (out.empty() ? "" : std::string(glue)) + p;
  return out;
}

Value truthy_or(const Value* v, Value fallback) { return truthy(v) ? *v : std::move(fallback); }

// The nine part combinations a user can pick, by the number of parts and
// then by name.
std::vector<std::vector<std::string>> display_lists() {
  std::vector<std::vector<std::string>> lists = {{"text"},
                                                 {"absolute"},
                                                 {"absolute", "percentage"},
                                                 {"percentage"},
                                                 {"percentage", "absolute"}};
  // Each list but the first also gets a copy with "text" in front: five plus four makes nine. The
  // bound is fixed at 5 because the vector grows in the loop, and a bound by size would put "text"
  // in front again and again.
  for (std::size_t i = 1; i < 5; ++i) {
    // This has to be a copy: lists[i] must stay as it is, and push_back may move the elements
    // elsewhere.
    std::vector<std::string> with_text = lists[i];
    with_text.insert(with_text.begin(), "text");
    lists.push_back(std::move(with_text));
  }
  auto name = [](const std::vector<std::string>& l) {
    std::vector<std::string> names;
    for (const std::string& p : l) names.emplace_back(part_display_name(p));
    return joined(names, " / ");
  };
  // Sorting by length puts the three single parts first, then four pairs, then two triples. Names
  // are compared as displayed, not by their ids, so renaming a part can change the order.
  std::stable_sort(lists.begin(), lists.end(), [&](const auto& a, const auto& b) {
    if (a.size() != b.size()) return a.size() < b.size();
    return name(a) < name(b);
  });
  return lists;
}

Value display_options(std::string_view cell, std::string_view absolute,
                      std::string_view percentage) {
  Value options = Value::array();
  for (const auto& list : display_lists()) {
    std::vector<std::string> names;
    for (const std::string& p : list) names.emplace_back(part_display_name(p));
    std::string html =
        "\n          <div "
        "style=\"display:flex;align-items:center;justify-content:center;padding:1px;\">";
    html +=
        "\n            <div "
        "style=\"display:flex;flex-direction:column;align-items:center;justify-content:center;"
        "gap:1px;min-width:54px;min-height:38px;padding:2px 3px;border:1px solid "
        "#e5e7eb;border-radius:8px;"
        "background:#fff;\">";
    html += "\n              " + label_parts_preview(list, cell, absolute, percentage);
    html += "\n            </div>\n          </div>\n        ";
    // The value joins the part ids with "|", exactly as standard writes "displayType", so the
    // current choice can be matched to its option. The display names serve only as the trigger's
    // label.
    options.push_back(Value::object({{"value", joined(list, "|")},
                                     {"triggerLabel", joined(names, " / ")},
                                     {"gridColumns", 3},
                                     {"label", std::move(html)}}));
  }
  return options;
}

Value label_text_control() {
  return Value::object({{"type", "textInput"}, {"label", "Label"}, {"placeholder", "<text>"}});
}

std::vector<Value> number_modules(const Context& context, const Target& target, const Index& column,
                                  const std::vector<std::string>& parts) {
  std::vector<Value> out;
  for (const std::string& p : parts) {
    // Text has no number to format, so it gets no module. A label showing text, absolute and
    // percentage thus ends up with two number format modules, in the order of the parts.
    if (p == "text") continue;
    const bool absolute = p == "absolute";
    out.push_back(
        detail::module("numberFormat", absolute ? "Absolute Format" : "Percentage Format",
                       part_number_config(context.document, context.facts, target, column, p)));
  }
  return out;
}

// The selected data labels' columns and series, from their keys
// ("dataLabel-3-1").
std::vector<std::pair<Index, Index>> selected_labels(const Context& context) {
  std::vector<std::pair<Index, Index>> out;
  for (const Value& e : context.selection) {
    const Value* key = member_of(&e, "key");
    if (!key || !key->is_string()) continue;
    const std::string& k = key->get_ref<const std::string&>();
    if (k.rfind("dataLabel-", 0) != 0) continue;
    // Piece 0 is the prefix itself, so "dataLabel-3-1" gives column 3 and series 1.
    const std::vector<std::string_view> pieces = detail::dash_pieces(k);
    auto piece = [&](std::size_t i, bool total) {
      // A key cut short still yields an entry, with not-a-number for the missing index:
      // "dataLabel-3" keeps column 3 but has no usable series. Only the series may be the total.
      return i < pieces.size() ? Index::read(pieces[i], total) : Index::nan();
    };
    out.emplace_back(piece(1, false), piece(2, true));
  }
  return out;
}

std::vector<Value> standard(const Context& context, const Target& target, const Index& column,
                            const Index& series, bool pie) {
  const Value& doc = context.document;
  const Value* shared = value_at(doc, "annotations.dataLabels");
  // A pie is treated as having no cell text when its parts are chosen, whatever the document
  // holds.
  const std::vector<std::string> parts =
      data_label_part_ids(doc, pie ? false : has_any_cell_text(doc));
  const Value* cell = cell_text_label(doc, column, series);
  // The three style flags start as false. The standard labels overwrite them further down, while a
  // pie keeps them, as it offers no such controls.
  Value config = Value::object({{"fontFamily", truthy_or(member_of(shared, "fontFamily"), "Arial")},
                                {"fontSize", truthy_or(member_of(shared, "fontSize"), 11)},
                                {"labelText", cell ? *cell : Value("")},
                                {"isBold", false},
                                {"isItalic", false},
                                {"isUnderline", false},
                                {"identity", "dataLabel"}});
  toolbar::ControlPairs controls = {{"labelText", label_text_control()}};
  if (pie) {
    for (auto& c : text_style_controls({"fontFamily", "fontSize"}, context.facts))
      controls.push_back(std::move(c));
  } else {
    // The cell may hold a number or another type, so it is first converted to text and trimmed by
    // JavaScript's rules for the preview. The "labelText" value above keeps the cell as stored.
    const std::string cell_text =
        cell ? std::string(settings::js_trim(settings::js_string(*cell))) : std::string();
    const std::optional<double> v = data_value(target);
    // The absolute and the percentage preview are both worked out from this one number, so they
    // agree with each other even when the sample is used.
    const double number = v.value_or(kSample);
    const std::string absolute = numfmt::format_data_label(absolute_format(doc), number);
    const std::string percentage = numfmt::format_data_label(
        percentage_format(doc), bar_percentage(doc, context.facts, column, number));
    // Each selected label's own settings, looked up once for the three
    // properties.
    std::vector<const Value*> entries;
    for (const auto& [c, s] : selected_labels(context)) {
      const Value* entry = cell_data_label_override(doc, c, s);
      // A label without settings of its own keeps its place as null. Dropping it would make a
      // mixed selection look uniform, since its shared style would no longer be compared.
      entries.push_back(truthy(entry) ? entry : nullptr);
    }
    // Resolves the property for each selected label, with the shared setting as fallback, and lets
    // style_for_targets reduce the list to the one style the toolbar shows.
    auto selection_style = [&](StyleProp prop) {
      const Value* fallback = member_of(shared, style_key(prop));
      std::vector<std::string> values;
      values.reserve(entries.size());
      for (const Value* entry : entries)
        values.push_back(resolve(prop, member_of(entry, style_key(prop)), fallback));
      return style_for_targets(fallback, prop, values);
    };
    config["displayType"] = joined(parts, "|");
    config["isBold"] = selection_style(StyleProp::FontWeight) == "bold";
    config["isItalic"] = selection_style(StyleProp::FontStyle) == "italic";
    config["isUnderline"] = selection_style(StyleProp::TextDecoration) == "underline";
    for (auto& c : text_style_controls({"fontFamily", "fontSize", "bold", "italic", "underline"},
                                       context.facts))
      controls.push_back(std::move(c));
    controls.emplace_back(
        "displayType",
        Value::object({{"options", display_options(cell_text, absolute, percentage)}}));
  }
  config["controls"] = toolbar::controls(std::move(controls));
  std::vector<Value> out;
  out.push_back(detail::module("text", "Text", std::move(config)));
  // The number modules follow the text module, using the same part list that set the display type.
  for (Value& m : number_modules(context, target, column, parts)) out.push_back(std::move(m));
  return out;
}

// A signed decimal attribute, 0 for anything else.
std::int64_t signed_or_zero(std::optional<std::string_view> text) {
  if (!text || text->empty()) return 0;
  std::string_view t = *text;
  // The sign is taken off first because the digits are parsed as an unsigned index. The text
  // cannot be empty here, so front() is valid.
  const bool negative = t.front() == '-';
  if (negative || t.front() == '+') t.remove_prefix(1);
  const auto n = path::parse_index(t);
  // A lone sign leaves an empty text, and "-+5" leaves a second sign; both read as 0.
  if (!n || t.empty() || t.front() == '+') return 0;
  // The negative side reaches one further than the positive, so the limits differ:
  // "-9223372036854775808" is accepted, the same digits without the sign give 0. Subtracting from
  // 0 and converting turns "-5" into 5 and then into -5.
  if (negative) return *n <= 9223372036854775808ULL ? static_cast<std::int64_t>(0 - *n) : 0;
  return *n <= 9223372036854775807ULL ? static_cast<std::int64_t>(*n) : 0;
}

std::vector<Value> line_variant(const Context& context, const Target& target) {
  const Value& doc = context.document;
  const std::string s = std::to_string(signed_or_zero(target.attr("data-series-index")));
  const std::string c = std::to_string(signed_or_zero(target.attr("data-column-index")));
  // The series comes before the column in this path: series 1, column 3 is read at
  // "line.dataLabels.overrides.1.3".
  const Value* overrides = value_at(doc, "line.dataLabels.overrides." + s + "." + c);
  const Value* series = value_at(doc, "line.dataLabels.series." + s);
  // The label's own setting wins over its series. The search goes by presence: a null stored for
  // the label ends it, and the default is used without asking the series.
  auto setting = [&](const char* name, Value fallback) {
    const Value* found = member_of(overrides, name);
    if (!found) found = member_of(series, name);
    return found && !found->is_null() ? *found : fallback;
  };
  toolbar::ControlPairs controls =
      text_style_controls({"fontFamily", "fontSize", "fontColor"}, context.facts);
  controls.emplace_back("resetFontColor", Value::object());
  Value text = Value::object({{"fontFamily", setting("fontFamily", "Arial")},
                              {"fontSize", setting("fontSize", 11)},
                              {"fontColor", setting("fontColor", "rgba(0,0,0,1)")},
                              {"identity", "dataLabel"},
                              {"controls", toolbar::controls(std::move(controls))}});

  const numfmt::Resolver resolver(doc);
  const Value spec = resolver.spec("dataLabels");
  const numfmt::Resolved r = resolver.resolve(&spec, "dataLabels");
  const std::optional<double> v = data_value(target);
  // A linked format shows its source instead of a number. Otherwise the value is formatted, and if
  // none is known the text already drawn is shown, taken from the label or else from its parent.
  std::string shown;
  if (r.linked)
    shown = "Linked: " + r.label;
  else if (v)
    shown = numfmt::format_data_label(r.format, *v);
  else
    shown = !target.text.empty() ? target.text
            : target.parent_text ? target.parent_text->text
                                 : std::string();
  const Value* custom = member_of(&spec, "customFormat");
  const Value* scale = member_of(&r.format, "scaleDown");
  // currentFormat prefers the custom format from the spec, while effectiveFormat is the resolved
  // one, so the two can differ. Without a data value the original is null, yet the linked sources
  // still get previews from the sample.
  Value number = Value::object(
      {{"originalDataValue", v ? detail::preview_number(*v) : Value(nullptr)},
       {"formatString", shown},
       {"currentFormat", truthy(custom) ? *custom : r.format},
       {"effectiveFormat", r.format},
       {"currentScaleDown", truthy(scale) ? *scale : Value(0)},
       {"currentMode", r.linked ? "linked" : "custom"},
       {"currentSourceId", r.linked ? Value(r.source) : Value(nullptr)},
       {"linkedDisplayLabel", r.linked ? Value("Linked: " + r.label) : Value(nullptr)},
       {"linkedSources", linked_source_options(doc, "dataLabels", v.value_or(kSample))},
       {"scaleDownOptions", detail::scale_down_options()},
       {"identity", "dataLabel"},
       {"controls", toolbar::controls({{"formatInput", Value::object()}})}});
  std::vector<Value> out;
  out.push_back(detail::module("text", "Text", std::move(text)));
  out.push_back(detail::module("numberFormat", "Number Format", std::move(number)));
  return out;
}

std::vector<Value> scatter_variant(const Context& context, const Target& target) {
  const Value& doc = context.document;
  // Missing, unreadable and negative indices all become 0, so the path built from the point index
  // below never contains a minus sign.
  auto non_negative = [](std::optional<std::int64_t> n) { return n && *n >= 0 ? *n : 0; };
  const std::int64_t p = non_negative(state::parse_int(target.attr("data-column-index")));
  const std::int64_t series = non_negative(state::parse_int(target.attr("data-series-index")));
  // Scatter overrides are stored by point alone; the series index is passed on in the config but
  // takes no part in the lookup.
  const Value* o = value_at(doc, "scatter.dataLabels.overrides." + std::to_string(p));
  // An override that is not an object is treated as absent, which also lets the emptiness test for
  // the reset button work on an object or on nothing.
  if (o && !o->is_object()) o = nullptr;
  // Falls back from the point to the labels' shared settings. As with lines, a null stored on the
  // point leads straight to the default.
  auto setting = [&](const char* name, Value fallback) {
    const Value* found = member_of(o, name);
    if (!found) found = value_at(doc, std::string("annotations.dataLabels.") + name);
    return found && !found->is_null() ? *found : fallback;
  };
  const Value* content = value_at(doc, "scatter.labelContent");
  Value families = Value::array();
  for (const std::string& f : context.facts.font_families) families.push_back(f);
  // The reset button is disabled when the point has no override or an empty one, since there is
  // nothing to clear.
  const bool untouched = !o || o->empty();
  Value config = Value::object(
      {{"fontFamily", setting("fontFamily", "Arial")},
       {"fontSize", setting("fontSize", 11)},
       {"fontColor", setting("fontColor", "rgba(0,0,0,1)")},
       {"pointIndex", p},
       {"seriesIndex", series},
       {"labelContent", content && content->is_array() ? *content : Value::array({"name"})},
       {"hasSize", context.facts.sized_points},
       {"identity", "scatterDataLabel-" + std::to_string(p)},
       {"controls",
        toolbar::controls(
            {{"labelContent", Value::object()},
             {"fontFamily", Value::object({{"options", std::move(families)}})},
             {"fontSize",
              Value::object({{"type", "number"}, {"label", "Size"}, {"min", 4}, {"max", 48}})},
             {"fontColor", Value::object({{"type", "color"}, {"label", "Text color"}})},
             {"resetAll",
              Value::object({{"type", "button"},
                             {"label", "Reset All"},
                             {"tooltip", "Clear style and position overrides for this data label"},
                             {"disabled", untouched}})}})}});
  std::vector<Value> out;
  out.push_back(detail::module("scatterDataLabel", "Data Label", std::move(config)));
  return out;
}

}  // namespace

// The controls come out in the order of the given keys. A key that is none of the named ones
// yields an underline control, so a new key needs its own branch here.
toolbar::ControlPairs text_style_controls(const std::vector<std::string>& keys,
                                          const SceneFacts& facts) {
  toolbar::ControlPairs out;
  for (const std::string& k : keys) {
    if (k == "fontFamily") {
      Value families = Value::array();
      for (const std::string& f : facts.font_families) families.push_back(f);
      out.emplace_back("fontFamily", Value::object({{"options", std::move(families)}}));
    } else if (k == "fontSize") {
      out.emplace_back("fontSize",
                       Value::object({{"type", "stepper"}, {"min", 4}, {"max", 72}, {"step", 1}}));
    } else if (k == "bold" || k == "italic" || k == "fontColor") {
      out.emplace_back(k, Value::object());
    } else {
      out.emplace_back("underline", Value::object());
    }
  }
  return out;
}

std::vector<Value> data_label_modules(const Context& context, const Target& target) {
  const Value* type = value_at(context.document, "chartType");
  const std::string t = type && type->is_string() ? type->get_ref<const std::string&>() : "";
  // A combo chart holds both bars and lines, so the chart type is not enough there: the group
  // around the clicked label decides. Its other labels take the standard path, as does a document
  // without a chart type.
  if (t == "line" ||
      (t == "combo" && target.ancestors.group_kind == std::optional<std::string>("line")))
    return line_variant(context, target);
  if (t == "scatter") return scatter_variant(context, target);
  // Only the standard path reads its indices this way, since it needs to keep the total apart from
  // numbers. The other two parse the attributes as plain integers.
  const Index column = label_index(target.attr("data-column-index"), false);
  const Index series = label_index(target.attr("data-series-index"), true);
  return standard(context, target, column, series, t == "pie");
}

}  // namespace plv_pptx_ui_model::menus::bar_toolbars
