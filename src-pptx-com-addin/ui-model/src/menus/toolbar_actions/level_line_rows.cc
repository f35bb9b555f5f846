// The rows of level lines, text line limits and axis breaks, and the option
// buttons of an "axisToggle" control that the line row shares.
#include <array>

#include "menus/toolbar_actions/module_reading.h"

namespace plv_pptx_ui_model::menus::toolbar_actions {

using plv_json::Value;
namespace mr = module_reading;

namespace level_line_impl {

// Each pair is the label shown and the dash pattern written to the document.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kDashStyles = {
    {{"Solid", ""},
     {"Dashed", "5,5"},
     {"Long dash", "10,5"},
     {"Dotted", "2,2"},
     {"Dash dot", "10,5,2,5"}}};

// A stepper's move to `to`: a write when it stays in [low, high].
Act step_to(const std::string& path, double to, double low, double high) {
  if (to < low || to > high) return Act::Disabled{};
  return Act::Set{path, Value(to)};
}

}  // namespace level_line_impl

// The span refers to a constant with static storage, so callers may keep it.
std::span<const std::pair<std::string_view, std::string_view>> dash_styles() {
  return level_line_impl::kDashStyles;
}

// Finds the style by exact text: "5, 5" with a space does not match "5,5". With no match nothing
// is selected, and the caller supplies its own label.
std::pair<Options, std::optional<std::size_t>> dash_choice(std::string_view current) {
  Options options;
  std::optional<std::size_t> at;
  for (const auto& [label, dashes] : dash_styles()) {
    if (!at && dashes == current) at = options.size();
    options.push_back(Option{std::string(label), Value(dashes)});
  }
  return {std::move(options), at};
}

// Makes one radio group from the control's options. A null or non-array list gives no buttons, so
// callers can pass a lookup's result directly.
std::vector<Button> axis_toggle_buttons(const Value* options, const Value* control,
                                        std::string_view path, std::string_view prefix,
                                        const How& how) {
  std::vector<Button> out;
  if (!options || !options->is_array()) return out;
  // A control without a current value is compared as null, which checks an option whose value is
  // null or missing.
  const Value* current = mr::member(control, "currentValue");
  const Value none;
  for (const Value& o : *options) {
    const Value* v = mr::member(&o, "value");
    const Value value = v ? *v : Value();
    const bool checked = plv_json::equal(value, current ? *current : none);
    // The id ends in the option's value when that is text, while the act writes the value in
    // whatever JSON type it has.
    Button b = button(std::string(prefix) + "." + mr::text_or(v, ""),
                      mr::text_or(mr::member(&o, "tooltip"), "Axis"),
                      checked ? Act(Act::Disabled{}) : Act(Act::Set{std::string(path), value}));
    b.group = std::string(prefix);
    b.checked = checked;
    b.how = how;
    out.push_back(std::move(b));
  }
  return out;
}

// Fixes the id prefix, so the buttons come out as "break.coverageMode.local" and the like.
std::vector<Button> segments(const std::vector<OptionItem>& options,
                             std::optional<std::size_t> current, std::string_view path,
                             const How& how) {
  return option_buttons(options, 0, current, path, "break.coverageMode", how);
}

// Builds the row for one level line, named by the id at the end of the module's identity. Every
// write goes below that line's own base path.
Row level_line_row(const Value& module, const ToolbarInputsView& inputs) {
  using level_line_impl::step_to;
  Row row;
  row.label = mr::caption(module, "Level Line");
  const Value* config = mr::config_of(module);
  const auto found = mr::identity_after(config, "level-line-");
  // The id becomes a path segment in base, so one that fails the check gets a row with a label and
  // no buttons.
  if (!found || !mr::plain_id(*found)) return row;
  const std::string& id = *found;
  const std::string base = "annotations.levelLines." + id;
  const Value* controls = mr::member(config, "controls");
  if (const Value* toggle = mr::member(controls, "axisToggle"); toggle && toggle->is_object())
    for (auto& b : axis_toggle_buttons(mr::member(toggle, "options"), toggle, base + ".rangeAxis",
                                       "levelLine.axisToggle", How::RangeAxis{id}))
      row.buttons.push_back(std::move(b));

  const Value* colour = mr::member(config, "lineColor");
  // The index has to come from the same call as the list, as a colour outside the palette may have
  // been appended.
  auto [colours, colour_at] = palette_choice(inputs.palette, colour ? *colour : Value());
  row.buttons.push_back(button("levelLine.lineColor", "Colour \xE2\x96\xBE",
                               Act::Choose{colour_at, base + ".color", std::move(colours)}));

  // The width moves by 0.5 within 0.5 to 5, and a step that would leave the range is disabled
  // instead of cut short. From 0.5 the minus is off, as 0 is too low, and from 4.8 the plus is
  // off, as 5.3 is too high.
  const double w = mr::number_or(mr::member(config, "lineWidth"), 1.5);
  row.buttons.push_back(
      button("levelLine.lineWidth.down", mr::kMinus, step_to(base + ".width", w - 0.5, 0.5, 5)));
  row.buttons.push_back(
      button("levelLine.lineWidth.value", mr::shortest(w) + " px", Act::Disabled{}));
  row.buttons.push_back(
      button("levelLine.lineWidth.up", "+", step_to(base + ".width", w + 0.5, 0.5, 5)));

  auto [dashes, dash_at] = dash_choice(mr::text_or(mr::member(config, "lineStyle"), ""));
  // Copied now, because dashes is moved into the act in the next statement.
  const std::string shown = dash_at ? dashes[*dash_at].label : std::string("Style");
  row.buttons.push_back(button("levelLine.lineStyle", shown + std::string(mr::kDrop),
                               Act::Choose{dash_at, base + ".dashArray", std::move(dashes)}));

  // The value stepper appears only for a line with a numeric value. It has no limits, so both
  // directions are always enabled.
  if (const auto value = mr::number(mr::member(config, "value"))) {
    const double step_read = mr::number_or(mr::member(mr::member(controls, "value"), "step"), 1);
    // A step of zero would make the buttons do nothing and a negative one would swap them, so
    // either is replaced by 1.
    const double step = step_read > 0 ? step_read : 1;
    row.buttons.push_back(button("levelLine.value.down", mr::kMinus,
                                 Act::Set{base + ".value", Value(*value - step)}));
    row.buttons.push_back(
        button("levelLine.value.value", settings::js_number(*value), Act::Disabled{}));
    row.buttons.push_back(
        button("levelLine.value.up", "+", Act::Set{base + ".value", Value(*value + step)}));
  }
  return row;
}

// Offers no limit or one to five lines, where the option's index equals the number written and 0
// means no limit.
Row line_limit_row(const Value& module, const std::optional<std::string>& text_path) {
  const Value* config = mr::config_of(module);
  // A missing or unusable value counts as no limit.
  const std::uint64_t current =
      mr::unsigned_integer(mr::member(config, "currentValue")).value_or(0);
  // Capped so that it always indexes one of the six options: a stored 8 shows as "5 lines". The
  // minimum is taken in 64 bits, before the cast, so a huge value cannot be cut to a small one.
  const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(current, 5));
  Options options;
  for (std::uint64_t n = 0; n <= 5; ++n)
    options.push_back(Option{n == 0   ? "No limit"
                             : n == 1 ? "1 line"
                                      : std::to_string(n) + " lines",
                             Value(n)});
  // Made before options is moved into the act below.
  const std::string label = options[k].label + std::string(mr::kDrop);
  Row row;
  row.label = mr::caption(module, "Max lines");
  // Without a text path there is nowhere to write, so the limit is shown but cannot be changed.
  row.buttons.push_back(
      button("lineLimit.maxLines", label,
             text_path ? Act(Act::Choose{k, *text_path + ".maxLines", std::move(options)})
                       : Act(Act::Disabled{})));
  return row;
}

// Finds the break by id on the primary range axis and then offers its style and coverage. If any
// part of that search fails, the row comes back with its label only.
Row break_row(const Value& module, const ToolbarInputsView& inputs) {
  Row row;
  row.label = mr::caption(module, "Break");
  const Value* config = mr::config_of(module);
  const auto found = mr::identity_after(config, "break-");
  if (!found) return row;
  const std::string& id = *found;
  const Value* axes = mr::member(&inputs.doc(), "axes");
  if (!axes || !axes->is_object()) return row;
  std::optional<std::string> side;
  // The axis is recognised by its id, not its side, as it may be on any of the four. The first
  // match in this order is used, and breaks on other axes are not searched.
  for (const char* s : {"left", "right", "bottom", "top"}) {
    const Value* axis_id = mr::member(mr::member(axes, s), "id");
    if (axis_id && axis_id->is_string() &&
        axis_id->get_ref<const std::string&>() == "primaryRange") {
      side = s;
      break;
    }
  }
  if (!side) return row;
  const Value* breaks = mr::member(mr::member(axes, *side), "breaks");
  if (!breaks || !breaks->is_array()) return row;
  std::optional<std::size_t> at;
  // The position in the array is wanted, not just the break, because it becomes a path segment.
  // The loop stops at the first match.
  for (std::size_t i = 0; i < breaks->size() && !at; ++i) {
    const Value* bid = mr::member(&(*breaks)[i], "id");
    if (bid && bid->is_string() && bid->get_ref<const std::string&>() == id) at = i;
  }
  if (!at) return row;
  // For the second break of the left axis this is "axes.left.breaks.1". It holds only while the
  // array keeps its order, so it must be worked out again after breaks are added or removed.
  const std::string base = "axes." + *side + ".breaks." + std::to_string(*at);

  if (const Value* style = mr::control(module, "breakStyle"); style && style->is_object()) {
    // Style and gap are joined in the same form as the option values below, so one comparison
    // checks both. With neither set this is "slashPair|4".
    const std::string current =
        mr::text_or(mr::member(config, "style"), "slashPair") + "|" +
        std::to_string(mr::signed_integer(mr::member(config, "gapPixels")).value_or(4));
    Options options;
    std::optional<std::size_t> current_at;
    for (const auto& [key, label] : {std::pair{"wave", "Wave"}, std::pair{"slashPair", "Slashed"}})
      for (int gap : {3, 4, 6, 8, 10, 12}) {
        // Two styles by six gaps make twelve options; "wave|6" is at index 2. A gap outside the
        // list, such as 5, matches none, and the button then reads "Break style".
        const std::string value = std::string(key) + "|" + std::to_string(gap);
        if (!current_at && value == current) current_at = options.size();
        options.push_back(
            Option{std::string(label) + " " + std::to_string(gap) + "px", Value(value)});
      }
    const std::string shown = current_at ? options[*current_at].label : std::string("Break style");
    Button b = button("break.breakStyle", shown + std::string(mr::kDrop),
                      Act::Choose{current_at, base + ".style", std::move(options)});
    // The chosen value holds two settings in one text, so the button carries the break's base path
    // along with it.
    b.how = How::StyleAndGap{base};
    row.buttons.push_back(std::move(b));
  }
  if (const Value* coverage = mr::control(module, "coverageMode");
      coverage && coverage->is_object()) {
    // When local coverage is disabled the break counts as full width, whatever mode is stored.
    const bool disabled = mr::is_true(mr::member(config, "disableLocalCoverage"));
    const bool full =
        disabled || mr::text_or(mr::member(config, "coverageMode"), "") == "fullWidth";
    // The order matters: index 1 has to be full width for the current index, and index 0 has to be
    // local for the line below.
    auto buttons = segments({{"local", "Only where data exists", Value("local")},
                             {"fullWidth", "Full width (includes axis)", Value("fullWidth")}},
                            full ? 1 : 0, base + ".coverageMode", How::Plain{});
    // The local button is unchecked here, so option_buttons gave it a write, which has to be taken
    // away again.
    if (disabled) buttons[0].act = Act::Disabled{};
    for (auto& b : buttons) row.buttons.push_back(std::move(b));
  }
  return row;
}

}  // namespace plv_pptx_ui_model::menus::toolbar_actions
