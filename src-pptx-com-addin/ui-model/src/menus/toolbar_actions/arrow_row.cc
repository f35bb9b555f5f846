// The row of a CAGR, difference or level arrow: label shape, label content,
// line colour, stroke and a reverse of the arrow's direction.
#include "menus/toolbar_actions/module_reading.h"
#include "plv_pptx_ui_model/path.h"

namespace plv_pptx_ui_model::menus::toolbar_actions {

using plv_json::Value;
namespace mr = module_reading;

namespace arrow_impl {

// Reversing edits a copy of the whole arrow and writes it back as one value, so both ends change
// together. Without an arrow object in the document there is nothing to turn and the button is
// disabled.
Act reverse_of(const Value* arrow, bool level, const std::string& at) {
  if (!arrow || !arrow->is_object()) return Act::Disabled{};
  Value copy = *arrow;
  if (level) {
    const Value* anchors = plv_json::find(*arrow, "anchorPoints");
    // A level arrow can only be reversed when it holds exactly two anchors; any other count
    // disables the button.
    if (!anchors || !anchors->is_array() || anchors->size() != 2) return Act::Disabled{};
    copy["anchorPoints"] = Value::array({(*anchors)[1], (*anchors)[0]});
    return Act::Set{at, std::move(copy)};
  }
  // Both pointers look into the untouched arrow, not into the copy, so the first assignment cannot
  // spoil the second. An absent end is written as null: with start 2 and no end, the result is
  // start null and end 2.
  const auto swap = [&](const char* a, const char* b) {
    const Value* va = plv_json::find(*arrow, a);
    const Value* vb = plv_json::find(*arrow, b);
    copy[a] = vb ? *vb : Value();
    copy[b] = va ? *va : Value();
  };
  swap("start", "end");
  // One series key is enough to swap the two, but an arrow with neither keeps its shape and gains
  // no null keys.
  if (arrow->contains("startSeries") || arrow->contains("endSeries"))
    swap("startSeries", "endSeries");
  return Act::Set{at, std::move(copy)};
}

}  // namespace arrow_impl

Row arrow_row(const Value& module, const ToolbarInputsView& inputs) {
  Row row;
  row.label = mr::caption(module, "Arrow");
  const Value* config = mr::config_of(module);
  const auto id = mr::text(mr::member(config, "arrowID"));
  // The id becomes a segment of the dotted path below, so an id that is missing or not plain
  // leaves the row with its label and no buttons.
  if (!id || !mr::plain_id(*id)) return row;
  const bool cagr = mr::is_true(mr::member(config, "isCAGR"));
  const bool level = mr::is_true(mr::member(config, "isLevel"));
  // CAGR is tested before level. With neither flag the arrow counts as a difference arrow, so id
  // "a1" gives "annotations.differenceArrows.a1".
  const std::string kind = cagr ? "cagrs" : level ? "levelArrows" : "differenceArrows";
  const std::string at = "annotations." + kind + "." + *id;

  std::vector<OptionItem> shapes;
  std::optional<std::size_t> shape_at;
  const Value* shape_now = mr::member(config, "labelShape");
  const Value* shape_options = mr::member(mr::control(module, "labelShape"), "options");
  if (shape_options && shape_options->is_array())
    for (const Value& o : *shape_options) {
      const Value* v = mr::member(&o, "value");
      const Value value = v ? *v : Value();
      // The size is taken before the push, so it is the index of this very option. The first match
      // wins among duplicates, and a config without a label shape marks none.
      if (!shape_at && shape_now && plv_json::equal(value, *shape_now)) shape_at = shapes.size();
      shapes.push_back(
          OptionItem{mr::text_or(v, ""), mr::text_or(mr::member(&o, "tooltip"), ""), value});
    }
  row.buttons =
      option_buttons(shapes, 0, shape_at, at + ".labelShape", "arrow.labelShape", How::Plain{});

  Options contents;
  std::optional<std::size_t> content_at;
  const Value* mode = mr::member(config, "displayMode");
  const Value* content_options = mr::member(mr::control(module, "displayType"), "options");
  if (content_options && content_options->is_array())
    for (const Value& o : *content_options) {
      const Value* v = mr::member(&o, "value");
      const Value value = v ? *v : Value();
      if (!content_at && mode && plv_json::equal(value, *mode)) content_at = contents.size();
      contents.push_back(Option{mr::text_or(mr::member(&o, "triggerLabel"), ""), value});
    }
  // The caption has to be read before the list is moved into the button's act. An unmatched mode
  // shows "Display".
  const std::string shown = content_at ? contents[*content_at].label : std::string("Display");
  Button content = button("arrow.displayType", shown + std::string(mr::kDrop),
                          Act::Choose{content_at, at + ".labelParts", std::move(contents)});
  // The press then turns the chosen text into label parts and writes those under this base,
  // instead of storing the option value as it stands.
  content.how = How::LabelParts{at};
  row.buttons.push_back(std::move(content));

  const Value* colour = mr::member(config, "lineColor");
  auto [colours, colour_at] = palette_choice(inputs.palette, colour ? *colour : Value());
  row.buttons.push_back(button("arrow.lineColor", "Colour \xE2\x96\xBE",
                               Act::Choose{colour_at, at + ".lineColor", std::move(colours)}));
  row.buttons.push_back(stroke_button("arrow.strokeStyle", config ? *config : Value(),
                                      mr::text_or(mr::member(config, "strokeStyleValue"), ""),
                                      How::LineWidthAndStyle{at}));
  // The arrow is read from the document at the same path the press writes, because the module's
  // config is not the stored arrow object.
  row.buttons.push_back(button("arrow.reverseDirection", "Reverse",
                               arrow_impl::reverse_of(path::get(inputs.doc(), at), level, at)));
  return row;
}

}  // namespace plv_pptx_ui_model::menus::toolbar_actions
