// The rows of axis lines, gridlines, waterfall connectors, category
// alignment and axis label position, and the swap of two axes.
#include "menus/toolbar_actions/module_reading.h"
#include "plv_base/ascii.h"

namespace plv_pptx_ui_model::menus::toolbar_actions {

using commands::Command;
using plv_json::Value;
namespace mr = module_reading;

namespace axis_rows_impl {

// The option objects whose "value" and "tooltip" are both texts.
std::vector<OptionItem> tooltip_options(const Value* options) {
  // An index into this list can differ from the index in the source array, since incomplete
  // options are dropped. Anything but an array gives an empty list.
  std::vector<OptionItem> out;
  if (!options || !options->is_array()) return out;
  for (const Value& o : *options) {
    const auto value = mr::text(mr::member(&o, "value"));
    const auto tooltip = mr::text(mr::member(&o, "tooltip"));
    if (value && tooltip) out.push_back(OptionItem{*value, *tooltip, Value(*value)});
  }
  return out;
}

// The first item with the key wins; no match means that no button is marked as current.
std::optional<std::size_t> index_of(const std::vector<OptionItem>& items, std::string_view key) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].key == key) return i;
  return std::nullopt;
}

}  // namespace axis_rows_impl

// The side decides which axis the paths address. A config without a position text falls back to
// "left", so the colour then goes to "axes.left.axisColor".
Row axis_line_row(const Value& module) {
  const Value* config = mr::config_of(module);
  const std::string side = mr::text_or(mr::member(config, "position"), "left");
  Options colours = options_from_pairs({{"Grey", "#666666"},
                                        {"Black", "#000000"},
                                        {"Dark grey", "#333333"},
                                        {"Light grey", "#bfbfbf"},
                                        {"White", "#ffffff"}});
  // The listed colours are lower case and the comparison is exact, so a stored "#BFBFBF" has to be
  // lowered before it can match "Light grey" at index 3.
  const std::string colour =
      plv_base::ascii::lower(mr::text_or(mr::member(config, "lineColor"), ""));
  bool found = false;
  // The index starts one past the last listed colour and stays there when none matches; the flag
  // tells the two cases apart for the call below.
  std::size_t at = colours.size();
  for (std::size_t i = 0; i < colours.size(); ++i)
    if (colours[i].value.get_ref<const std::string&>() == colour) {
      found = true;
      at = i;
      break;
    }
  const auto [kept, index] = keep_current(colours, found, at, colour);
  Row row;
  row.label = mr::caption(module, "Axis Line");
  // The index must be settled before the list is moved into the act, so the call above has to come
  // first.
  row.buttons.push_back(button("axisLine.lineColor", "Colour \xE2\x96\xBE",
                               Act::Choose{kept ? std::optional<std::size_t>(index) : std::nullopt,
                                           "axes." + side + ".axisColor", std::move(colours)}));
  // A missing width counts as 1. A width such as 2.5 equals none of the four entries, so none is
  // marked, though the caption is still built from the 2.5.
  const double width = mr::number_or(mr::member(config, "lineWidth"), 1);
  Options widths;
  std::optional<std::size_t> width_at;
  for (int w = 1; w <= 4; ++w) {
    if (!width_at && width == w) width_at = widths.size();
    widths.push_back(Option{std::to_string(w) + " px", Value(w)});
  }
  row.buttons.push_back(
      button("axisLine.lineWidth", mr::shortest(width) + " px" + std::string(mr::kDrop),
             Act::Choose{width_at, "axes." + side + ".axisWidth", std::move(widths)}));
  const Value* sides = mr::member(mr::control(module, "axisPosition"), "options");
  if (sides && sides->is_array()) {
    const auto items = axis_rows_impl::tooltip_options(sides);
    // The current side travels in the how, and the pressed button supplies the other side;
    // together they become the two arguments of the axis swap. The index is looked up in the
    // filtered items, the same list the buttons are made from.
    for (auto& b : option_buttons(items, 0, axis_rows_impl::index_of(items, side), "axes." + side,
                                  "axisLine.axisPosition", How::AxisSwap{side}))
      row.buttons.push_back(std::move(b));
  }
  return row;
}

Row gridline_row(const Value& module, const ToolbarInputsView& inputs) {
  Row row;
  row.label = mr::caption(module, "Gridline");
  const Value* config = mr::config_of(module);
  // The stroke button below dereferences the config, so this check has to come before it. Without
  // a config object the row is only a label.
  if (!config || !config->is_object()) return row;
  const Value* colour = mr::member(config, "lineColor");
  auto [options, current] = palette_choice(inputs.palette, colour ? *colour : Value());
  // The path "color" is a plain keyword, not a place in the document. The gridline press compares
  // it and builds the real writes itself.
  Button c = button("gridline.lineColor", "Colour \xE2\x96\xBE",
                    Act::Choose{current, "color", std::move(options)});
  c.how = How::GridlineStyle{};
  row.buttons.push_back(std::move(c));
  row.buttons.push_back(stroke_button("gridline.strokeStyle", *config,
                                      mr::text_or(mr::member(config, "strokeStyleValue"), ""),
                                      How::GridlineStyle{}));
  return row;
}

Row connector_row(const Value& module, const ToolbarInputsView& inputs) {
  const Value* config = mr::config_of(module);
  Row row;
  row.label = mr::caption(module, "Connector");
  // The connector's number is the tail of its identity: "waterfall-connector-3" leaves "3" and so
  // index 3. Without a readable number there is no override to address, and the row stays without
  // buttons.
  const auto rest = mr::identity_after(config, "waterfall-connector-");
  if (!rest) return row;
  const auto index = mr::decimal_integer(*rest);
  if (!index) return row;
  const Value* colour = mr::member(config, "lineColor");
  auto [options, current] = palette_choice(inputs.palette, colour ? *colour : Value());
  Button c = button("waterfallConnector.lineColor", "Line colour \xE2\x96\xBE",
                    Act::Choose{current, "connectorColor", std::move(options)});
  c.how = How::Connector{*index};
  row.buttons.push_back(std::move(c));
  row.buttons.push_back(stroke_button("waterfallConnector.strokeStyle", *config,
                                      mr::text_or(mr::member(config, "strokeStyleValue"), ""),
                                      How::Connector{*index}));
  return row;
}

Row category_alignment_row(const Value& module) {
  const Value* config = mr::config_of(module);
  // The axis comes from the identity, so "categoryAlignment-top" writes to
  // "axes.top.categoryAlignment"; an identity without that prefix means the bottom axis.
  const std::string axis = mr::identity_after(config, "categoryAlignment-").value_or("bottom");
  // Any value other than "center", including a missing one, counts as "edge", so one of the two
  // buttons is marked in either case.
  const bool center = mr::text_or(mr::member(config, "currentValue"), "") == "center";
  Row row;
  row.label = mr::caption(module, "Category Position");
  row.buttons = option_buttons(
      {{"edge", "First and last category on the plot edges", Value("edge")},
       {"center", "Each category centred in its slot, like bars", Value("center")}},
      0, center ? 1 : 0, "axes." + axis + ".categoryAlignment", "categoryAlignment", How::Plain{});
  return row;
}

// The options carry display texts while the document takes short codes. The current choice is
// therefore matched on the text, and the button writes the code.
Row axis_label_position_row(const Value& module) {
  const Value* config = mr::config_of(module);
  const std::string axis = mr::identity_after(config, "axisLabelPosition-").value_or("bottom");
  const std::string current = mr::text_or(mr::member(config, "currentValue"), "Below Axis Line");
  std::vector<OptionItem> items;
  std::optional<std::size_t> at;
  const Value* options = mr::member(mr::control(module, "labelPosition"), "options");
  if (options && options->is_array())
    for (const Value& o : *options) {
      const auto value = mr::text(mr::member(&o, "value"));
      if (!value) continue;
      // Any other text, "Below Axis Line" among them, becomes "auto".
      const char* code = *value == "Above Chart"       ? "chart-top"
                         : *value == "Chart Bottom"    ? "bottom"
                         : *value == "Above Axis Line" ? "top"
                                                       : "auto";
      // The index counts kept items only, because options without a text value were skipped above.
      if (!at && *value == current) at = items.size();
      items.push_back(
          OptionItem{code, mr::text_or(mr::member(&o, "tooltip"), *value), Value(code)});
    }
  Row row;
  row.label = mr::caption(module, "Label Position");
  row.buttons = option_buttons(items, 0, at, "axes." + axis + ".labels.position",
                               "axisLabelPosition.labelPosition", How::Plain{});
  return row;
}

// The two axis objects trade places: the one under "to" is written under "from" and the reverse,
// both adjusted to their new side. Equal sides, or a side without an axis object, give no command,
// as a swap needs two objects.
std::optional<Command> axis_swap(const Value& document, std::string_view from,
                                 std::string_view to) {
  if (from == to) return std::nullopt;
  const Value* axes = mr::member(&document, "axes");
  const Value* a = mr::member(axes, from);
  const Value* b = mr::member(axes, to);
  if (!a || !a->is_object() || !b || !b->is_object()) return std::nullopt;
  // Moving an axis also means renaming it. Its position must name the new side, and the title id
  // has the side inside it, so both are corrected on a copy.
  const auto moved = [](const Value& axis, std::string_view side) {
    Value copy = axis;
    copy["position"] = Value(side);
    const Value* title = mr::member(&copy, "axisTitle");
    const auto id = mr::text(mr::member(title, "id"));
    if (id) {
      std::vector<std::string> parts;
      std::size_t start = 0;
      while (true) {
        const std::size_t dash = id->find('-', start);
        parts.push_back(
            id->substr(start, dash == std::string::npos ? std::string::npos : dash - start));
        if (dash == std::string::npos) break;
        start = dash + 1;
      }
      // The side is taken to be the part before the last. Moved to "bottom", "axis-left-title"
      // splits into three parts, the middle one is replaced, and the join gives
      // "axis-bottom-title". An id without a dash is a single part and stays as it is.
      if (parts.size() >= 2) {
        parts[parts.size() - 2] = std::string(side);
        std::string joined;
        for (std::size_t i = 0; i < parts.size(); ++i) joined += (i ? "-" : "") + parts[i];
        copy["axisTitle"]["id"] = Value(joined);
      }
    }
    return copy;
  };
  // Both copies are made from the unchanged document, so the second write holds the original first
  // axis and not the result of the first write.
  std::vector<Command> both;
  both.push_back(Command::change_property("axes." + std::string(from), moved(*b, from)));
  both.push_back(Command::change_property("axes." + std::string(to), moved(*a, to)));
  return Command::composite(std::move(both));
}

}  // namespace plv_pptx_ui_model::menus::toolbar_actions
