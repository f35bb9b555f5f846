// The number format row (links to other sources, preset formats, typed
// formats and the scale-down power) and the date format row of axis labels.
#include <algorithm>
#include <array>
#include <cmath>

#include "menus/toolbar_actions/module_reading.h"
#include "plv_pptx_ui_model/menus/numfmt.h"
#include "plv_pptx_ui_model/path.h"

namespace plv_pptx_ui_model::menus::toolbar_actions {

using plv_json::Value;
namespace mr = module_reading;

namespace format_rows_impl {

// Builds the number and date format rows for a label. number_row maps the label's identity to a
// document path, then offers linked sources, these presets and the scale powers, with whole format
// objects as the values to write there; date_format_row does the same for an axis's date format.
// Order matters in this table, since a preset whose label repeats an earlier one is dropped. The
// size must match the entries, as missing ones would become empty presets. Literals are split
// after a hex escape because a following "0" would be read as part of it.
constexpr std::array<std::string_view, 26> kPresets = {"0",
                                                       "0.0",
                                                       "0.00",
                                                       "0,0",
                                                       "0,0.00",
                                                       "0k",
                                                       "0.0k",
                                                       "0M",
                                                       "0.0M",
                                                       "0B",
                                                       "0.0B",
                                                       "$0,0",
                                                       "$0,0.00",
                                                       "$0.0k",
                                                       "$0.0M",
                                                       "\xE2\x82\xAC"
                                                       "0,0",
                                                       "\xE2\x82\xAC"
                                                       "0,0.00",
                                                       "\xE2\x82\xAC"
                                                       "0.0k",
                                                       "\xE2\x82\xAC"
                                                       "0.0M",
                                                       "\xC2\xA3"
                                                       "0,0",
                                                       "\xC2\xA3"
                                                       "0,0.00",
                                                       "\xC2\xA3"
                                                       "0.0k",
                                                       "\xC2\xA3"
                                                       "0.0M",
                                                       "0%",
                                                       "0.0%",
                                                       "1.234,56"};

// An empty object counts as no format, the same as a null pointer or another type.
bool object_with_keys(const Value* v) { return v && v->is_object() && !v->empty(); }

// Gives the place where the label's format is stored, or nothing when the identity has none;
// number_row then shows a single disabled button.
std::optional<std::string> number_format_path(const std::string& identity, const Value& document) {
  if (identity == "dataLabel") return "annotations.dataLabels.numberFormat";
  if (identity == "totalLabel") return "annotations.totals.numberFormat";
  if (identity == "sizeKey-numberFormat") return "sizeKey.numberFormat";
  if (identity == "dataLabel-absolute-format") return "annotations.dataLabels.numberFormatAbsolute";
  if (identity == "dataLabel-percentage-format")
    return "annotations.dataLabels.numberFormatPercentage";
  constexpr std::string_view kLevel = "level-line-label-";
  if (identity.starts_with(kLevel)) {
    const std::string id = identity.substr(kLevel.size());
    // The id becomes one step of a dotted path, so an id that plain_id refuses yields no path.
    // "level-line-label-a1" gives "annotations.levelLines.a1.labelNumberFormatSpec".
    if (!mr::plain_id(id)) return std::nullopt;
    return "annotations.levelLines." + id + ".labelNumberFormatSpec";
  }
  constexpr std::string_view kAxis = "axisLabel-";
  if (identity.starts_with(kAxis)) {
    const std::string side = identity.substr(kAxis.size());
    if (!mr::plain_id(side)) return std::nullopt;
    return "axes." + side + ".labels.numberFormat";
  }
  // Tried last, after the exact names and prefixes. A part whose identity lacks the
  // "-absolute-format" ending gets the percentage path.
  if (const auto base = arrow_part_base(document, identity))
    return *base + (identity.ends_with("-absolute-format") ? ".numberFormatAbsolute"
                                                           : ".numberFormatPercentage");
  return std::nullopt;
}

}  // namespace format_rows_impl

Row number_row(const Value& module, const ToolbarInputsView& inputs) {
  using format_rows_impl::object_with_keys;
  const Value& document = inputs.doc();
  const Value* config = mr::config_of(module);
  Row row;
  row.label = mr::caption(module, "Number Format");
  const std::string identity = mr::text_or(mr::member(config, "identity"), "");
  // A label that shows its value and its share has a row for each part's
  // format: the share's buttons have ids of their own, so a press finds its
  // own list.
  const std::string ids =
      identity.ends_with("-percentage-format") ? "numberFormat.percentage" : "numberFormat";
  const auto at = format_rows_impl::number_format_path(identity, document);
  if (!at) {
    row.buttons.push_back(button(ids + ".format", "Format", Act::Disabled{}));
    return row;
  }
  const bool linked = mr::text_or(mr::member(config, "currentMode"), "") == "linked";
  const Value* current_format = mr::member(config, "currentFormat");
  const Value* effective = mr::member(config, "effectiveFormat");
  const double scale = mr::number_or(mr::member(config, "currentScaleDown"), 0);
  // Kept beside the number so that a missing scale stays distinct from 0: the maths uses 0, but
  // stored formats get null.
  const Value* scale_value = mr::member(config, "currentScaleDown");
  const auto original = mr::number(mr::member(config, "originalDataValue"));
  // The sample is shown already scaled down: 1234567 with a scale of 3 previews as 1234.567.
  // Without a data value 1234.56 itself is divided.
  const double preview = original.value_or(1234.56) / std::pow(10.0, scale);
  // The preset's stored format is read against the same sample its label
  // previews, so what is stored is what the preset showed: read against 0, a
  // "0,0" shown as 1,235 would be stored with "," as its decimal separator.
  const double stored_sample = preview;

  // The custom format that linked options carry along, so that following a source does not discard
  // it. The document's own format comes first; for "dataLabel-" parts the config's current format
  // stands in, and for other labels an empty object.
  Value stored_custom;
  if (const Value* own = path::get(document, *at + ".customFormat"); object_with_keys(own))
    stored_custom = *own;
  else if (identity.starts_with("dataLabel-"))
    stored_custom = current_format ? *current_format : Value();
  else
    stored_custom = Value::object();
  // Presets and typed formats build on what the label shows now: the source's effective format
  // while linked, otherwise the current one.
  const Value base_format = linked && effective && effective->is_object() ? *effective
                            : current_format                              ? *current_format
                                                                          : Value();

  Options options;
  std::optional<std::size_t> current;
  const Value* sources = mr::member(config, "linkedSources");
  const auto source_now = mr::text(mr::member(config, "currentSourceId"));
  if (sources && sources->is_array())
    for (const Value& s : *sources) {
      // Disabled sources are left out, which is why the marked index below is taken from options
      // rather than from the source list.
      if (mr::is_true(mr::member(&s, "disabled"))) continue;
      const std::string id = mr::text_or(mr::member(&s, "id"), "");
      std::string label;
      if (const auto own = mr::text(mr::member(&s, "optionLabel")))
        label = *own;
      else
        label =
            "Follow " + mr::text_or(mr::member(&s, "label"), mr::text_or(mr::member(&s, "id"), ""));
      // The last test keeps a source without an id, read here as "", from matching an empty
      // currentSourceId.
      if (linked && source_now && *source_now == id && mr::member(&s, "id"))
        current = options.size();
      options.push_back(Option{std::move(label), Value::object({{"customFormat", stored_custom},
                                                                {"mode", Value("linked")},
                                                                {"source", Value(id)}})});
    }
  // preview has already been divided by the power of ten, so the scale is set to 0 here; otherwise
  // the label would be scaled twice.
  const Value preview_base = merged(
      object_with_keys(current_format) ? *current_format : Value::object(), "scaleDown", Value(0));
  // Each entry is a format of its own, shown once. The presets are read as
  // examples of the label's value, and the table writes "," only to group
  // thousands: read against a value below a thousand, "0,0" would be taken
  // for a decimal comma and show "40,0" beside "0.0"'s "40.0", so such a
  // reading is made again against a sample where "," can only group. A
  // preset that shows the same text as an entry before it ("0,0.00" beside
  // "0.00" at 40) adds nothing a person could tell apart, and is left out.
  constexpr double kGroupingSample = 1234.56;
  const auto decimal_comma = [](const Value& format) {
    const Value* d = mr::member(&format, "decimalSeparator");
    return d && d->is_string() && d->get_ref<const std::string&>() == ",";
  };
  for (std::string_view preset : format_rows_impl::kPresets) {
    // Each preset is read twice: shown, over the unscaled base, only makes the label, while spec,
    // over base_format, is what gets stored.
    Value shown = numfmt::parse_format_string(preset, preview_base, preview);
    Value spec = numfmt::parse_format_string(preset, base_format, stored_sample);
    // If either reading takes "," as the decimal mark, both are made again, so that label and
    // stored format stay in step.
    if (decimal_comma(shown) || decimal_comma(spec)) {
      shown = numfmt::parse_format_string(preset, preview_base, kGroupingSample);
      spec = numfmt::parse_format_string(preset, base_format, kGroupingSample);
    }
    // The label still formats the real preview; the grouping sample serves only to read the
    // pattern.
    std::string label = numfmt::format_data_label(shown, preview);
    // The list already holds the linked sources, so a preset is also dropped when its text equals
    // a source's label.
    if (std::any_of(options.begin(), options.end(),
                    [&](const Option& o) { return o.label == label; }))
      continue;
    const Value* sd = mr::member(&spec, "scaleDown");
    // A preset that sets no scale keeps the label's present one, so choosing a format does not
    // undo the scale-down.
    if (!sd || sd->is_null()) spec["scaleDown"] = scale_value ? *scale_value : Value();
    options.push_back(
        Option{std::move(label),
               Value::object({{"customFormat", std::move(spec)}, {"mode", Value("custom")}})});
  }
  // current is set only by a linked source, so no preset is marked in custom mode; the caption
  // shows the format string instead.
  Button format =
      button(ids + ".format",
             mr::text_or(mr::member(config, "formatString"), "Format") + std::string(mr::kDrop),
             Act::Choose{current, *at, std::move(options)});
  // Hands a typed format the same base, scale and sample that the presets start from. base_format
  // and the scale are copied here, after the presets have used them.
  format.how = How::NumberFormat{base_format, scale_value ? *scale_value : Value(), stored_sample};
  row.buttons.push_back(std::move(format));

  Options scales;
  std::optional<std::size_t> scale_at;
  const Value* offered = mr::member(config, "scaleDownOptions");
  const Value scale_base = object_with_keys(current_format) ? *current_format : Value::object();
  if (offered && offered->is_array())
    for (const Value& s : *offered) {
      if (!s.is_number()) continue;
      const double power = s.get<double>();
      // Compared exactly, without a tolerance, and before truncation: an offered 3 is marked only
      // when the current scale is 3.
      if (!scale_at && power == scale) scale_at = scales.size();
      const double whole = std::trunc(power);
      // The stored power is a whole number cut towards zero. The bound lies just under the largest
      // 64-bit integer, since casting a larger double is undefined; such a value, or NaN, which
      // fails the comparison, is written as null.
      const Value written =
          std::fabs(whole) < 9.2e18 ? Value(static_cast<std::int64_t>(whole)) : Value();
      scales.push_back(
          Option{"\xC3\x97"
                 "10^" +
                     mr::shortest(power),
                 Value::object({{"customFormat", merged(scale_base, "scaleDown", written)},
                                {"mode", Value("custom")}})});
    }
  // Built from the current scale rather than the marked option, so a scale outside the offered
  // list is still shown, and a missing one reads as power 0.
  const std::string scale_label =
      "\xC3\x97"
      "10^" +
      mr::shortest(scale) + std::string(mr::kDrop);
  // Disabled while linked, or when no numeric power was offered. Otherwise a choice writes the
  // current format with the new scale and switches the mode to "custom".
  row.buttons.push_back(button(ids + ".scaleDown", scale_label,
                               linked || scales.empty()
                                   ? Act(Act::Disabled{})
                                   : Act(Act::Choose{scale_at, *at, std::move(scales)})));
  return row;
}

// Options hold the complete dateFormat object, made from a copy of the stored one with one or two
// fields changed, so its other fields survive a choice.
Row date_format_row(const Value& module, const Value& document) {
  const Value* config = mr::config_of(module);
  const std::string identity = mr::text_or(mr::member(config, "identity"), "");
  constexpr std::string_view kAxis = "axisLabel-";
  // "axisLabel-left" gives "left"; an identity without the prefix falls back to the bottom axis.
  const std::string side = identity.size() >= 10 && identity.starts_with(kAxis)
                               ? identity.substr(kAxis.size())
                               : std::string("bottom");
  const std::string at = "axes." + side + ".labels.dateFormat";
  const Value* found = path::get(document, at);
  const Value now = found && found->is_object() ? *found : Value::object();
  const std::string current = mr::text_or(mr::member(config, "currentFormat"), "");
  Options options;
  std::optional<std::size_t> current_at;
  const Value* offered = mr::member(config, "dateFormatOptions");
  if (offered && offered->is_array())
    for (const Value& o : *offered) {
      const auto v = mr::text(mr::member(&o, "value"));
      if (!v) continue;
      Value value = now;
      // This entry only turns date handling off and leaves any stored format text in place; the
      // others turn it on and replace the text.
      if (*v == "Spreadsheet format") {
        value["treatAsDate"] = Value(false);
      } else {
        value["treatAsDate"] = Value(true);
        value["format"] = Value(*v);
      }
      if (!current_at && *v == current) current_at = options.size();
      options.push_back(Option{mr::text_or(mr::member(&o, "label"), *v), std::move(value)});
    }
  // Copied out before options is moved into the button below. When the current format is not on
  // offer, its raw text becomes the caption.
  const std::string shown = current_at ? options[*current_at].label : current;
  Row row;
  row.label = mr::caption(module, "Date Format");
  row.buttons.push_back(button("dateFormat.dateFormat", shown + std::string(mr::kDrop),
                               Act::Choose{current_at, at, std::move(options)}));
  return row;
}

}  // namespace plv_pptx_ui_model::menus::toolbar_actions
