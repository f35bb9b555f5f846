// The legend's row (the whole legend, its texts or its markers) and the
// overflow strategy row of an axis's labels.
#include <cmath>

#include "menus/toolbar_actions/module_reading.h"

namespace plv_pptx_ui_model::menus::toolbar_actions {

using plv_json::Value;
namespace mr = module_reading;

namespace legend_impl {

// Rounded to one decimal, halves away from zero.
double tenth(double x) { return std::round(x * 10) / 10; }

// Appends minus, value and plus buttons for a gap in em, moving by 0.1 between 0 and 6. The path
// serves both as the write target and as the start of the button ids.
void gap_stepper(Row& row, const std::string& path, double v) {
  // Rounding removes binary noise before it reaches the document: 0.8 - 0.1 comes out slightly
  // above 0.7. It also lets the limits below be compared with clean tenths, so 0 and 6 can be
  // reached.
  const double down = tenth(v - 0.1);
  const double up = tenth(v + 0.1);
  row.buttons.push_back(
      button(path + ".down", mr::kMinus,
             down >= 0 ? Act(Act::Set{path, Value(down)}) : Act(Act::Disabled{})));
  // Display only. A stored 0.84 reads "0.8 em", and the plus button then writes 0.9.
  row.buttons.push_back(
      button(path + ".value", settings::js_number(tenth(v)) + " em", Act::Disabled{}));
  row.buttons.push_back(
      button(path + ".up", "+", up <= 6 ? Act(Act::Set{path, Value(up)}) : Act(Act::Disabled{})));
}

}  // namespace legend_impl

// The config's "part" chooses the buttons. "labels" and "markers" return early with the marker
// gap, and labels get the colour switch as well; any other value gives the row for the whole
// legend.
Row legend_row(const Value& module, const ToolbarInputsView& /*inputs*/) {
  namespace impl = legend_impl;
  const Value* config = mr::config_of(module);
  Row row;
  row.label = mr::caption(module, "Legend");
  const std::string part = mr::text_or(mr::member(config, "part"), "legend");
  // Read before the branch, since both kinds of row end with this stepper and must share the
  // default.
  const double marker_gap = mr::number_or(mr::member(config, "markerGap"), 0.4);
  if (part == "labels" || part == "markers") {
    if (part == "labels") {
      const bool by_series = mr::is_true(mr::member(config, "colorBySeries"));
      // The button's id leaves out the "text" segment that the written path has.
      Button b = button("legend.colorBySeries", "Like series",
                        Act::Set{"legend.text.colorBySeries", Value(!by_series)});
      b.checked = by_series;
      row.buttons.push_back(std::move(b));
    }
    impl::gap_stepper(row, "legend.markerGap", marker_gap);
    return row;
  }
  const Value* direct = mr::member(config, "onLabelSeriesDirectly");
  // Only an explicit null removes this button; a config without the member still gets it.
  if (!(direct && direct->is_null())) {
    Button b = button("legend.labelSeriesDirectly", "Label series directly",
                      Act::Set{"directLabels.visible", Value(true)});
    b.how = How::DirectLabelsVisible{};
    row.buttons.push_back(std::move(b));
  }
  const std::string orientation = mr::text_or(mr::member(config, "orientation"), "vertical");
  for (const auto& [value, label] :
       {std::pair{"vertical", "Vertical"}, std::pair{"horizontal", "Horizontal"}}) {
    // The orientation in use is checked but stays enabled, so pressing it writes the same value
    // again.
    Button b = button(std::string("legend.orientation.") + value, label,
                      Act::Set{"legend.orientation", Value(value)});
    b.checked = orientation == value;
    row.buttons.push_back(std::move(b));
  }
  const bool reversed = mr::is_true(mr::member(config, "reverseOrder"));
  // Writes the opposite of the present state; anything but true counts as not reversed.
  Button r = button("legend.reverseOrder", "Reversed order",
                    Act::Set{"legend.reverseOrder", Value(!reversed)});
  r.checked = reversed;
  row.buttons.push_back(std::move(r));
  impl::gap_stepper(row, "legend.entryGap", mr::number_or(mr::member(config, "entryGap"), 0.8));
  impl::gap_stepper(row, "legend.markerGap", marker_gap);
  // No fill or outline: the chart draws no box behind its legend, so a
  // "legend.frame" written here would change nothing on the slide.
  return row;
}

// Offers the strategies that suit the chart's orientation and the axis. Each listed name is mapped
// to the word the document stores, and names without a mapping here are left out.
Row overflow_row(const Value& module, const Value& document) {
  const Value* config = mr::config_of(module);
  // An identity without the prefix is taken to mean the bottom axis.
  const std::string axis = mr::identity_after(config, "axisLabelOverflow-").value_or("bottom");
  const bool horizontal = mr::text_or(mr::member(&document, "orientation"), "") == "horizontal";
  // Wrapping is offered on every axis of a horizontal chart, but otherwise only on the bottom one.
  const bool wrap = horizontal || axis == "bottom";
  const auto current = mr::text(mr::member(config, "currentValue"));
  std::vector<OptionItem> kept;
  std::optional<std::size_t> at;
  const Value* options = mr::member(mr::control(module, "overflowStrategy"), "options");
  if (options && options->is_array())
    for (const Value& o : *options) {
      const auto value = mr::text(mr::member(&o, "value"));
      if (!value) continue;
      // Stays null for a strategy that does not apply. A horizontal chart can get "none" and
      // "wrap", a left axis of any other chart only "alternating" and "rotation".
      const char* written = nullptr;
      if (*value == "Alternating Stacked" && !horizontal) written = "alternating";
      if (*value == "Rotation" && !horizontal) written = "rotation";
      if (*value == "None" && horizontal) written = "none";
      if (*value == "Wrap" && wrap) written = "wrap";
      if (!written) continue;
      // The index counts kept options, not listed ones, so it is taken just before the push. The
      // current value is compared with the listed name, not with the written word.
      if (!at && current && *current == *value) at = kept.size();
      kept.push_back(
          OptionItem{written, mr::text_or(mr::member(&o, "tooltip"), ""), Value(written)});
    }
  Row row;
  row.label = mr::caption(module, "Overflow Strategy");
  // The kept options are numbered from 0, in line with how at was counted.
  row.buttons = option_buttons(kept, 0, at, "axes." + axis + ".labels.fitMechanism",
                               "overflowStrategy.overflowStrategy", How::Plain{});
  return row;
}

}  // namespace plv_pptx_ui_model::menus::toolbar_actions
