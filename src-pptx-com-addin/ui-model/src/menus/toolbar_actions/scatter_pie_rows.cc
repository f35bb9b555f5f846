// The rows of scatter data labels and pie series labels, and the writer of
// a scatter label style over the selected labels.
#include <algorithm>
#include <array>
#include <map>

#include "menus/toolbar_actions/module_reading.h"
#include "plv_pptx_ui_model/path.h"

namespace plv_pptx_ui_model::menus::toolbar_actions {

using commands::Command;
using plv_json::Value;
namespace mr = module_reading;

// Builds the row for the point in the config's pointIndex, taking 0 when that is missing or not an
// unsigned integer. The font buttons write below that point's entry in the overrides and carry
// How::ScatterLabelStyle, while the content buttons write scatter.labelContent, which has no point
// in its path.
Row scatter_data_label_row(const Value& module, const ToolbarInputsView& inputs) {
  const Value* config = mr::config_of(module);
  const std::uint64_t point = mr::unsigned_integer(mr::member(config, "pointIndex")).value_or(0);
  const std::string at = "scatter.dataLabels.overrides." + std::to_string(point) + ".";
  // The order here fixes both the order of the buttons and the order of the parts in each new
  // array, whatever order the document stored them in.
  std::vector<std::pair<std::string, std::string>> contents = {
      {"name", "Name"}, {"x", "X"}, {"y", "Y"}};
  if (mr::is_true(mr::member(config, "hasSize"))) contents.emplace_back("size", "Size");

  // A missing or non-array labelContent counts as the name alone. A stored empty array stays
  // empty, so no content button is then checked. Entries that are not strings are skipped.
  std::vector<std::string> shown;
  const Value* stored = mr::member(config, "labelContent");
  if (stored && stored->is_array()) {
    for (const Value& v : *stored)
      if (v.is_string()) shown.push_back(v.get<std::string>());
  } else {
    shown = {"name"};
  }
  const auto has = [&](const std::string& k) {
    return std::find(shown.begin(), shown.end(), k) != shown.end();
  };

  Row row;
  row.label = mr::caption(module, "Data Label");
  for (const auto& [key, label] : contents) {
    const bool on = has(key);
    // Each button carries the complete list that its press would store: this part flipped, the
    // others as they are. With name and x shown, pressing Y stores name, x, y, and pressing Name
    // stores x alone.
    Value next = Value::array();
    for (const auto& [other, unused] : contents) {
      (void)unused;
      if (other == key ? !on : has(other)) next.push_back(Value(other));
    }
    // The only part shown cannot be switched off, so its button stays checked but is disabled.
    Button b =
        button("scatterDataLabel.labelContent." + key, label,
               on && shown.size() == 1 ? Act(Act::Disabled{})
                                       : Act(Act::Set{"scatter.labelContent", std::move(next)}));
    b.checked = on;
    row.buttons.push_back(std::move(b));
  }

  const std::string family = mr::text_or(mr::member(config, "fontFamily"), "Arial");
  Options families;
  std::optional<std::size_t> family_at;
  // The index is taken before the push, so it equals the position the matching option gets. A
  // family missing from the list leaves no option marked, but the button still shows its name.
  const Value* listed = mr::member(mr::control(module, "fontFamily"), "options");
  if (listed && listed->is_array())
    for (const Value& v : *listed)
      if (v.is_string()) {
        if (!family_at && v.get_ref<const std::string&>() == family) family_at = families.size();
        families.push_back(Option{v.get<std::string>(), v});
      }
  Button f = button("scatterDataLabel.fontFamily", family + std::string(mr::kDrop),
                    families.empty()
                        ? Act(Act::Disabled{})
                        : Act(Act::Choose{family_at, at + "fontFamily", std::move(families)}));
  f.how = How::ScatterLabelStyle{};
  row.buttons.push_back(std::move(f));

  const double size = mr::number_or(mr::member(config, "fontSize"), 11);
  Options sizes;
  std::optional<std::size_t> size_at;
  // The option for s sits at index s - 4, so a size of 11 marks index 7. A size of 11.5 equals no
  // whole step and marks nothing, while the label still shows the stored size.
  for (int s = 4; s <= 48; ++s) {
    if (!size_at && size == s) size_at = sizes.size();
    sizes.push_back(Option{std::to_string(s) + " pt", Value(s)});
  }
  Button z =
      button("scatterDataLabel.fontSize", mr::shortest(size) + " pt" + std::string(mr::kDrop),
             Act::Choose{size_at, at + "fontSize", std::move(sizes)});
  z.how = How::ScatterLabelStyle{};
  row.buttons.push_back(std::move(z));

  const std::string colour = mr::text_or(mr::member(config, "fontColor"), "");
  // Only space characters are dropped, so "rgb(1, 2, 3)" becomes "rgb(1,2,3)". Both spellings go
  // to label_colour_choice.
  std::string squeezed;
  for (char c : colour)
    if (c != ' ') squeezed += c;
  auto [colours, colour_at] = label_colour_choice(colour, squeezed);
  Button c = button("scatterDataLabel.fontColor", "Colour \xE2\x96\xBE",
                    Act::Choose{colour_at, at + "fontColor", std::move(colours)});
  c.how = How::ScatterLabelStyle{};
  row.buttons.push_back(std::move(c));

  // The reset edits a copy of the overrides, and its act stores that whole copy; the document
  // itself stays as it is until the press.
  const Value* found = path::get(inputs.doc(), "scatter.dataLabels.overrides");
  Value overrides = found ? *found : Value();
  bool removed = false;
  // In an array the entry is set to null rather than erased, because erasing would shift the later
  // points down: [a, b, c] with point 1 reset becomes [a, null, c]. In an object the key is simply
  // erased. An absent or already null entry leaves removed false, which disables the button.
  if (overrides.is_array() && point < overrides.size() && !overrides[point].is_null()) {
    overrides[point] = Value();
    removed = true;
  } else if (overrides.is_object()) {
    removed = overrides.erase(std::to_string(point)) > 0;
  }
  row.buttons.push_back(
      button("scatterDataLabel.resetAll", "Reset All",
             removed ? Act(Act::Set{"scatter.dataLabels.overrides", std::move(overrides)})
                     : Act(Act::Disabled{})));
  return row;
}

// Turns one style press into a change for each selected label. The last segment of the path is the
// property and the one before it is the point used when no id names one. With a path ending in
// "3.fontSize" and the ids dataLabel-5 and dataLabel-7, points 5 and 7 change and 3 does not. A
// path without a dot gives an empty property and becomes the fallback as a whole.
Command scatter_label_style(std::span<const std::string> ids, std::string_view path,
                            const Value& value) {
  const std::size_t dot = path.rfind('.');
  const std::string property(dot == std::string_view::npos ? std::string_view()
                                                           : path.substr(dot + 1));
  std::string fallback(path);
  if (dot != std::string_view::npos) {
    const std::string_view before = path.substr(0, dot);
    const std::size_t prev = before.rfind('.');
    fallback = std::string(prev == std::string_view::npos ? before : before.substr(prev + 1));
  }
  std::vector<std::string> targets;
  constexpr std::string_view kPrefix = "dataLabel-";
  for (const std::string& id : ids) {
    if (!id.starts_with(kPrefix)) continue;
    // Only the run of digits right after the prefix counts: "dataLabel-12-0" gives 12, and
    // "dataLabel-x" gives nothing. Several ids of one point yield one target, in the order of
    // first appearance.
    std::size_t end = kPrefix.size();
    while (end < id.size() && id[end] >= '0' && id[end] <= '9') ++end;
    std::string run = id.substr(kPrefix.size(), end - kPrefix.size());
    if (run.empty() || std::find(targets.begin(), targets.end(), run) != targets.end()) continue;
    targets.push_back(std::move(run));
  }
  if (targets.empty()) targets.push_back(fallback);
  std::vector<Command> list;
  for (const auto& t : targets)
    list.push_back(
        Command::change_property("scatter.dataLabels.overrides." + t + "." + property, value));
  // targets holds at least the fallback, so the list is never empty here. A single change is
  // returned bare, without a composite around it.
  if (list.size() == 1) return std::move(list.front());
  return Command::composite(std::move(list));
}

// Builds three toggles, each carrying the full seriesLabels object its press would store. That
// object is a copy of the stored one with labelParts and displayType replaced, so its other keys
// survive. If seriesLabels is missing or not an object, the copy starts empty.
Row pie_series_label_row(const Value& module, const Value& document) {
  const Value* config = mr::config_of(module);
  // (flag, part) in the order the parts are listed.
  constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kParts = {
      {{"showLabels", "text"}, {"showValues", "absolute"}, {"showPercentages", "percentage"}}};
  // The buttons follow this order, but labelParts follows kParts, so a change to the button order
  // does not alter what is stored.
  constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kToggles = {
      {{"showValues", "Show Values"},
       {"showPercentages", "Show Percentages"},
       {"showLabels", "Show Labels"}}};
  const Value* found = mr::member(&document, "seriesLabels");
  const Value base = found && found->is_object() ? *found : Value::object();
  Row row;
  row.label = mr::caption(module, "Display");
  for (const auto& [flag, label] : kToggles) {
    // The flags are read afresh from the config for every button, so the flip worked out for one
    // does not leak into the next.
    std::map<std::string_view, bool> on;
    for (const auto& [f, part] : kParts) on[f] = mr::flag_or(mr::member(config, f), false) == true;
    const bool was = on[flag];
    if (was) {
      on[flag] = false;
    } else {
      // Values and percentages exclude each other when one is switched on. With labels and values
      // on, pressing Show Percentages gives the parts text and percentage and the display type
      // label_percentage.
      on[flag] = true;
      if (flag == "showValues") on["showPercentages"] = false;
      if (flag == "showPercentages") on["showValues"] = false;
    }
    Value parts = Value::array();
    bool text = false, absolute = false, percentage = false;
    for (const auto& [f, part] : kParts)
      if (on[f]) {
        parts.push_back(Value(part));
        text = text || part == "text";
        absolute = absolute || part == "absolute";
        percentage = percentage || part == "percentage";
      }
    // The stored list is never empty: switching off the last part falls back to text, with the
    // display type "label".
    if (parts.empty()) {
      parts.push_back(Value("text"));
      text = true;
    }
    // The order of the tests decides mixed cases. If the config has values and percentages both
    // on, pressing Show Labels lists all three parts, and the first test then picks
    // label_absolute.
    const char* display = text && absolute                   ? "label_absolute"
                          : text && percentage               ? "label_percentage"
                          : absolute && !text                ? "absolute"
                          : percentage && !text && !absolute ? "percentage"
                                                             : "label";
    Value next = base;
    next["labelParts"] = std::move(parts);
    next["displayType"] = Value(display);
    Button b = button("pieSeriesLabel." + std::string(flag), label,
                      Act::Set{"seriesLabels", std::move(next)});
    // The check mark shows the state before the press, not the state the act would store.
    b.checked = was;
    row.buttons.push_back(std::move(b));
  }
  return row;
}

}  // namespace plv_pptx_ui_model::menus::toolbar_actions
