// The text-style row of one kind of chart text: font family, size stepper,
// colour, bold, italic and underline, the label text and the label parts.
// The row decides where each control writes and how its press becomes a
// command; it never changes the document.
#include "menus/toolbar_actions/module_reading.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"
#include "plv_pptx_ui_model/menus/axis_label_style.h"
#include "plv_pptx_ui_model/menus/label_style.h"

namespace plv_pptx_ui_model::menus::toolbar_actions {

using plv_json::Value;
namespace mr = module_reading;

namespace text_row_impl {

// Maps the identity to the path its style properties hang from; "axisLabel-x" gives
// "axes.x.labels". The named kinds win over the arrow base, which is returned for everything else
// and may itself be empty, in which case the text has no base.
std::optional<std::string> base_path(const std::string& identity,
                                     const std::optional<std::string>& arrow) {
  if (identity == "legend") return "legend.text";
  if (identity == "sizeKey") return "sizeKey.text";
  if (identity == "sizeKey-title") return "sizeKey.titleText";
  if (identity == "sizeKey-labels") return "sizeKey.labelText";
  if (identity == "pieLabel") return "seriesLabels";
  if (identity == "dataLabel") return "annotations.dataLabels";
  if (identity == "totalLabel") return "annotations.totals";
  constexpr std::string_view kAxis = "axisLabel-";
  if (identity.starts_with(kAxis)) return "axes." + identity.substr(kAxis.size()) + ".labels";
  return arrow;
}

bool any_starts(std::span<const std::string> ids, std::string_view prefix) {
  for (const auto& id : ids)
    if (id.starts_with(prefix)) return true;
  return false;
}

// "total" or an unsigned decimal with an optional "+".
std::optional<std::uint64_t> label_part(std::string_view s) {
  if (s == "total") return label_style::kTotal;
  return mr::decimal_unsigned(s);
}

}  // namespace text_row_impl

// Walks the config's controls.keyOrder and appends buttons in that order. Most keys make one
// button and fontSize makes three. Without a keyOrder array the row has only its label. The paths
// and the how are settled first, because the lambdas in the loop depend on them.
Row text_row(const Value& module, const ToolbarInputsView& inputs) {
  namespace impl = text_row_impl;
  const Value& document = inputs.doc();
  const Value* config = mr::config_of(module);
  const std::string identity = mr::text_or(mr::member(config, "identity"), "");
  const std::optional<std::string> arrow = arrow_part_base(document, identity);

  std::string suffix;
  constexpr std::string_view kArrowPart = "arrowLabelPart::";
  // The first arrow part among the keys decides, and later ones are ignored.
  // "arrowLabelPart::a::percentage" leaves "percentage" after the last "::", so font colour and
  // size go to fontColorPercentage and fontSizePercentage. Any piece other than percentage or
  // absolute gives no suffix.
  for (const auto& id : inputs.keys) {
    if (id.size() < 16 || !id.starts_with(kArrowPart)) continue;
    const std::string_view rest = std::string_view(id).substr(kArrowPart.size());
    const std::size_t last = rest.rfind("::");
    const std::string_view piece = last == std::string_view::npos ? rest : rest.substr(last + 2);
    suffix = piece == "percentage" ? "Percentage" : piece == "absolute" ? "Absolute" : "";
    break;
  }

  // Stays empty when the identity is a data, total or axis label but the keys select none of that
  // kind. The styled buttons below are then disabled, since their press would have no label to act
  // on.
  std::optional<How> style_how;
  if (identity == "dataLabel") {
    if (impl::any_starts(inputs.keys, "dataLabel-")) style_how = How::LabelStyle{1};
  } else if (identity == "totalLabel") {
    if (impl::any_starts(inputs.keys, "totalLabel-")) style_how = How::LabelStyle{0};
  } else if (identity.starts_with("axisLabel-")) {
    if (axis_label_style::scope_of(inputs.keys, {})) style_how = How::AxisLabelStyle{};
  } else {
    style_how = How::Plain{};
  }

  // Set only for data labels whose module has a resetFontColor control. It moves the style paths
  // from annotations.dataLabels to area.dataLabels or line.dataLabels, enables the reset button
  // and replaces the how of the enabled buttons at the end.
  std::optional<std::string> line_mode;
  const Value* reset = mr::control(module, "resetFontColor");
  if (identity == "dataLabel" && reset && reset->is_object()) {
    const std::string type = mr::text_or(mr::member(&document, "chartType"), "");
    line_mode = type == "stackedArea" || type == "stackedArea100" ? "area" : "line";
  }
  const std::optional<std::string> base = impl::base_path(identity, arrow);
  constexpr std::string_view kLevel = "level-line-label-";
  const bool level = identity.starts_with(kLevel) && mr::plain_id(identity.substr(kLevel.size()));
  // Gives the path one property is written to, trying the most specific rule first. For a level
  // line the property is joined in camel case: "level-line-label-a1" with fontSize gives
  // "annotations.levelLines.a1.labelFontSize". A level line whose id is not plain gets no path at
  // all and does not fall through to the later rules.
  const auto key_path = [&](const std::string& k) -> std::optional<std::string> {
    if (identity.starts_with(kLevel)) {
      if (!level || k.empty()) return std::nullopt;
      return "annotations.levelLines." + identity.substr(kLevel.size()) + ".label" +
             static_cast<char>(plv_base::ascii::upper(k[0])) + k.substr(1);
    }
    if (line_mode) return *line_mode + ".dataLabels." + k;
    // Only colour and size have a variant for each arrow part; the other properties go on to the
    // base path without a suffix.
    if (arrow && (k == "fontColor" || k == "fontSize")) return *arrow + "." + k + suffix;
    if (base) return *base + "." + k;
    return std::nullopt;
  };

  Row row;
  row.label = mr::caption(module, "Text");
  const Value* order = mr::member(mr::member(config, "controls"), "keyOrder");
  if (order && order->is_array()) {
    for (const Value& entry : *order) {
      if (!entry.is_string()) continue;
      const std::string& k = entry.get_ref<const std::string&>();
      const std::string id = "text." + k;
      // Finishes a button whose act was built with an empty path. The path is filled in here from
      // key, the document's property, which can differ from the control's name: "bold" writes
      // fontWeight. Without a path or a style_how the button is still added, but disabled.
      const auto styled = [&](Button b, const char* key, Act act) {
        const auto p = key_path(key);
        if (!p || !style_how) {
          b.act = Act::Disabled{};
          b.how = How::Plain{};
        } else {
          if (auto* set = act.get<Act::Set>()) set->path = *p;
          if (auto* choose = act.get<Act::Choose>()) choose->path = *p;
          b.act = std::move(act);
          b.how = *style_how;
        }
        row.buttons.push_back(std::move(b));
      };
      // Makes an on/off button that shows the current state and stores the other one: with isBold
      // true, a press writes "normal" to fontWeight.
      const auto toggle = [&](const char* label, const char* flag_key, const char* key,
                              const char* on, const char* off) {
        const bool now = mr::is_true(mr::member(config, flag_key));
        Button b = button(id, label, Act::Disabled{});
        b.checked = now;
        styled(std::move(b), key, Act::Set{"", Value(now ? off : on)});
      };
      if (k == "bold") {
        toggle("B", "isBold", "fontWeight", "bold", "normal");
      } else if (k == "italic") {
        toggle("I", "isItalic", "fontStyle", "italic", "normal");
      } else if (k == "underline") {
        toggle("U", "isUnderline", "textDecoration", "underline", "none");
      } else if (k == "fontColor") {
        const std::string colour = mr::text_or(mr::member(config, "fontColor"), "");
        auto [options, current] = label_colour_choice(colour, colour);
        styled(button(id, "Colour \xE2\x96\xBE", Act::Disabled{}), "fontColor",
               Act::Choose{current, "", std::move(options)});
      } else if (k == "fontSize") {
        const double size = mr::number_or(mr::member(config, "fontSize"), 11);
        const Value* limits = mr::control(module, "fontSize");
        const double low = mr::number_or(mr::member(limits, "min"), 4);
        const double high = mr::number_or(mr::member(limits, "max"), 72);
        const double step = mr::number_or(mr::member(limits, "step"), 1);
        const auto p = key_path("fontSize");
        // A step outside the limits is disabled, not clamped. With size 72 and the default limits
        // 4 to 72, A+ would reach 73 and is off, while A- stores 71. The test against size also
        // disables both buttons when the step is 0.
        const auto step_to = [&](double x) -> Act {
          if (!p || x < low || x > high || x == size) return Act::Disabled{};
          return Act::Set{*p, Value(x)};
        };
        // The size and family buttons check only the path and do not go through styled, so an
        // empty style_how does not disable them.
        row.buttons.push_back(button("text.fontSize.down", "A-", step_to(size - step)));
        // The value between the steps opens the list of sizes.
        auto [sizes, at] = font_size_choice(size, low, high);
        row.buttons.push_back(button("text.fontSize.value", mr::shortest(size) + " pt",
                                     !p || sizes.empty()
                                         ? Act(Act::Disabled{})
                                         : Act(Act::Choose{at, *p, std::move(sizes)})));
        row.buttons.push_back(button("text.fontSize.up", "A+", step_to(size + step)));
      } else if (k == "fontFamily") {
        const std::string family = mr::text_or(mr::member(config, "fontFamily"), "Arial");
        Options options;
        std::optional<std::size_t> at;
        const Value* listed = mr::member(mr::control(module, "fontFamily"), "options");
        // An option may be a plain string or an object with a value; one that yields no text is
        // skipped. The index is taken before the push, so skipped entries do not shift it.
        if (listed && listed->is_array())
          for (const Value& o : *listed) {
            const auto name = o.is_string() ? std::optional<std::string>(o.get<std::string>())
                                            : mr::text(mr::member(&o, "value"));
            if (!name) continue;
            if (!at && *name == family) at = options.size();
            options.push_back(Option{*name, Value(*name)});
          }
        const auto p = key_path("fontFamily");
        row.buttons.push_back(button(id, family + std::string(mr::kDrop),
                                     !p || options.empty()
                                         ? Act(Act::Disabled{})
                                         : Act(Act::Choose{at, *p, std::move(options)})));
      } else if (k == "displayType") {
        const std::string now = mr::text_or(mr::member(config, "displayType"), "");
        Options options;
        std::optional<std::size_t> at;
        std::string trigger = "Show";
        const Value* listed = mr::member(mr::control(module, "displayType"), "options");
        // Each option stores the parts that split_parts makes of its value, not the value itself.
        // The first option equal to the current display type is marked and lends the button its
        // caption, which stays "Show" when none matches or the match has no triggerLabel.
        if (listed && listed->is_array())
          for (const Value& o : *listed) {
            const auto value = mr::text(mr::member(&o, "value"));
            if (!value) continue;
            Value parts = mr::split_parts(*value);
            const auto label = mr::text(mr::member(&o, "triggerLabel"));
            if (!at && *value == now) {
              at = options.size();
              trigger = label.value_or("Show");
            }
            options.push_back(Option{label.value_or(*value), std::move(parts)});
          }
        // This path does not come from key_path, so neither line_mode nor the arrow suffix changes
        // it.
        const std::string p =
            arrow ? *arrow + ".labelParts" : std::string("annotations.dataLabels.labelParts");
        row.buttons.push_back(button(
            id, trigger + std::string(mr::kDrop),
            options.empty() ? Act(Act::Disabled{}) : Act(Act::Choose{at, p, std::move(options)})));
      } else if (k == "labelText") {
        const std::string now = mr::text_or(mr::member(config, "labelText"), "");
        const std::string label =
            now.empty() ? std::string("Label\xE2\x80\xA6") : "\xE2\x80\x9C" + now + "\xE2\x80\x9D";
        // Starts out disabled and gets a text field only when an arrow base exists or a selected
        // data label can be resolved. The typographic quotes belong to the caption; the act
        // receives the bare text.
        Button b = button(id, label, Act::Disabled{});
        if (arrow) {
          b.act = Act::Text{*arrow + ".label", now};
        } else {
          // Only the first key with the prefix is tried, because the break runs whether or not it
          // could be read. "dataLabel-2-5" gives the parts 2 and 5, and anything after a further
          // dash is ignored. A missing second part or one that does not parse leaves the button
          // disabled.
          for (const auto& sel : inputs.keys) {
            constexpr std::string_view kData = "dataLabel-";
            if (!sel.starts_with(kData)) continue;
            const std::string_view rest = std::string_view(sel).substr(kData.size());
            const std::size_t dash = rest.find('-');
            if (dash != std::string_view::npos) {
              const std::string_view second_text = rest.substr(dash + 1);
              const auto first = impl::label_part(rest.substr(0, dash));
              const auto second = impl::label_part(second_text.substr(0, second_text.find('-')));
              // A first part "total" names no point of the chart: the
              // scene never makes such an id, so it gets no text field.
              if (first && second && *first != label_style::kTotal) {
                // The keys are joined with dots, so a and b give "a.b.textLabel".
                std::string joined;
                for (const auto& part : label_style::data_label_keys(document, *first, *second))
                  joined += (joined.empty() ? "" : ".") + part;
                b.act = Act::Text{joined + ".textLabel", now};
                b.how = How::LabelText{*first, *second};
              }
            }
            break;
          }
        }
        row.buttons.push_back(std::move(b));
      } else if (k == "resetFontColor" && line_mode) {
        // Resetting stores an empty Value at the colour's path. Without line_mode the key falls
        // through to the disabled button below.
        const auto p = key_path("fontColor");
        row.buttons.push_back(
            button(id, "Reset colour", p ? Act(Act::Set{*p, Value()}) : Act(Act::Disabled{})));
      } else {
        // A key with no branch of its own still shows as a disabled button, so the row keeps the
        // length and order of the list.
        row.buttons.push_back(button(id, label_of(k), Act::Disabled{}));
      }
    }
  }
  // Has to run after the loop, since it replaces the how that each enabled button was given there.
  // Disabled buttons keep theirs.
  if (line_mode)
    for (Button& b : row.buttons)
      if (b.enabled()) b.how = How::LineLabelStyle{*line_mode};
  return row;
}

}  // namespace plv_pptx_ui_model::menus::toolbar_actions
