/*
 * Turns a toolbar description into rows of buttons. `rows` walks the description's modules in
 * order and hands each to the builder for its type; a type it does not know gets a row of disabled
 * buttons. The text that a line limit refers to is looked up once, before the walk, because two
 * builders need it. The small helpers build buttons, copy objects with one member changed and tell
 * which buttons can be shown as sliders.
 */
#include <array>
#include <charconv>

#include "menus/reading.h"
#include "plv_pptx_ui_model/menus/toolbar_actions.h"
#include "plv_pptx_ui_model/path.h"

namespace plv_pptx_ui_model::menus {

const plv_json::Value& ToolbarInputsView::doc() const {
  // Without a document callers get a reference to a shared null value, which lives on after the
  // call, so they can look up members without a check of their own.
  static const plv_json::Value kNone;
  return document ? *document : kNone;
}

}  // namespace plv_pptx_ui_model::menus

namespace plv_pptx_ui_model::menus::toolbar_actions {

using plv_json::Value;

namespace {

// Accepts null and passes it on, so lookups can be nested and checked once at the end.
const Value* member_of(const Value* v, std::string_view key) {
  return v && v->is_object() ? plv_json::find(*v, key) : nullptr;
}

std::string text_or_empty(const Value* v) {
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

}  // namespace

// Fills only id, label and act; a builder that needs a special `how` sets it on the result, as
// line_row does for the series colour.
Button button(std::string id, std::string_view label, Act act) {
  Button b;
  b.id = std::move(id);
  b.label = std::string(label);
  b.act = std::move(act);
  return b;
}

// Leaves `base` untouched. A base that is no object is replaced by one holding just this member.
Value merged(const Value& base, std::string_view key, Value value) {
  Value out = base.is_object() ? base : Value::object();
  out[key] = std::move(value);
  return out;
}

// Gives the current position and the last one for the listed buttons. A fill opacity at step 7 of
// its 21 options gives (7, 20); with no current option the position is 0.
std::optional<std::pair<std::size_t, std::size_t>> slider(const Button& button) {
  if (button.id != "shadedRegion.opacity" && button.id != "fillAndStroke.size" &&
      button.id != "line.fillOpacity")
    return std::nullopt;
  const Act::Choose* choose = button.act.get<Act::Choose>();
  // An empty list must stop here, since size() - 1 would wrap around to a huge number.
  if (!choose || choose->options.empty()) return std::nullopt;
  return std::pair<std::size_t, std::size_t>{choose->current.value_or(0),
                                             choose->options.size() - 1};
}

// Lists the module's controls from "keyOrder" as disabled buttons with ids of the form type.key.
// Without that array the row has a label only; entries that are not texts are skipped.
Row generic_row(const Value& module) {
  Row row;
  row.label = text_or_empty(member_of(&module, "label"));
  const std::string type = text_or_empty(member_of(&module, "type"));
  const Value* order = member_of(member_of(member_of(&module, "config"), "controls"), "keyOrder");
  if (!order || !order->is_array()) return row;
  for (const Value& key : *order) {
    if (!key.is_string()) continue;
    const std::string& k = key.get_ref<const std::string&>();
    row.buttons.push_back(button(type + "." + k, label_of(k), Act::Disabled{}));
  }
  return row;
}

// Finds the document path of the text that the first "lineLimit-" module names, and returns it
// only if the document holds an object there. The path must be one of the known text paths or a
// position in "multilines".
std::optional<std::string> line_limit_target(const Value& description, const Value& document) {
  const Value* modules = member_of(&description, "modules");
  if (!modules || !modules->is_array()) return std::nullopt;
  for (const Value& module : *modules) {
    const Value* identity = member_of(member_of(&module, "config"), "identity");
    if (!identity || !identity->is_string()) continue;
    const std::string& text = identity->get_ref<const std::string&>();
    if (!reading::starts_with(text, "lineLimit-")) continue;
    // The module names its text by the text's document path, which the
    // module builder found from the text's id; only the first such module
    // counts, whatever the path names.
    const std::string at = text.substr(std::string_view("lineLimit-").size());
    for (std::string_view candidate : reading::kTextPaths) {
      if (at != candidate) continue;
      const Value* element = path::get(document, at);
      // A matching path settles the result either way: if the element is missing, neither the
      // remaining candidates nor later modules are tried.
      return element && element->is_object() ? std::optional<std::string>(at) : std::nullopt;
    }
    constexpr std::string_view kLines = "multilines.";
    const Value* lines = member_of(&document, "multilines");
    if (!reading::starts_with(at, kLines) || !lines || !lines->is_array()) return std::nullopt;
    // The position as the builder writes it: decimal, no leading zero.
    const std::string_view n = std::string_view(at).substr(kLines.size());
    std::size_t i = 0;
    // from_chars would accept "02" and stop quietly at the "x" of "2x", so the condition below
    // also checks the end and the leading zero. "multilines.2" passes only if the list has at
    // least three entries and the third is an object.
    const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), i);
    if (ec == std::errc() && end == n.data() + n.size() && !n.empty() &&
        (n.size() == 1 || n[0] != '0') && i < lines->size() && (*lines)[i].is_object())
      return at;
    return std::nullopt;
  }
  return std::nullopt;
}

// Returns the rows in module order. Some types yield several rows, so positions in the result need
// not match positions in "modules".
std::vector<Row> rows(const Value& description, const ToolbarInputsView& inputs) {
  std::vector<Row> out;
  const std::optional<std::string> text_path = line_limit_target(description, inputs.doc());
  const Value* modules = member_of(&description, "modules");
  if (!modules || !modules->is_array()) return out;
  // Only a first estimate, as one module may add more than one row.
  out.reserve(modules->size());
  const Value& doc = inputs.doc();
  // Rows are moved, not copied, both here and in `many`.
  const auto one = [&](Row row) { out.push_back(std::move(row)); };
  const auto many = [&](std::vector<Row> more) {
    for (Row& r : more) out.push_back(std::move(r));
  };
  for (const Value& module : *modules) {
    const Value* type_value = member_of(&module, "type");
    // A type that is missing or not a text becomes an empty string here, and the first branch
    // below sends it to generic_row. A new type needs its own branch ahead of the final else, or
    // its buttons come out disabled.
    const std::string type =
        type_value && type_value->is_string() ? type_value->get<std::string>() : std::string();
    if (!type_value || !type_value->is_string())
      one(generic_row(module));
    else if (type == "text")
      one(text_row(module, inputs));
    else if (type == "generalChart")
      many(general_row(module, inputs));
    else if (type == "fillAndStroke")
      many(split_fill_and_stroke(fill_and_stroke_row(module, inputs)));
    else if (type == "wysiwyg")
      one(wysiwyg_row(module, text_path, doc));
    else if (type == "legend")
      one(legend_row(module, inputs));
    else if (type == "overflowStrategy")
      one(overflow_row(module, doc));
    else if (type == "line")
      one(line_row(module, inputs));
    else if (type == "scatterDataLabel")
      one(scatter_data_label_row(module, inputs));
    else if (type == "pieSeriesLabel")
      one(pie_series_label_row(module, doc));
    else if (type == "axisLine")
      one(axis_line_row(module));
    else if (type == "gridline")
      one(gridline_row(module, inputs));
    else if (type == "axisLabelPosition")
      one(axis_label_position_row(module));
    else if (type == "categoryAlignment")
      one(category_alignment_row(module));
    else if (type == "waterfallConnector")
      one(connector_row(module, inputs));
    else if (type == "levelLine")
      one(level_line_row(module, inputs));
    else if (type == "lineLimit")
      one(line_limit_row(module, text_path));
    else if (type == "break")
      one(break_row(module, inputs));
    else if (type == "shadedRegion")
      one(shaded_region_row(module, inputs));
    else if (type == "waterfallColumn")
      many(waterfall_column_row(module, inputs));
    else if (type == "barMekkoOrder")
      one(bar_mekko_order_row(module));
    else if (type == "stackOrder")
      one(stack_order_row(module));
    else if (type == "arrow")
      one(arrow_row(module, inputs));
    else if (type == "numberFormat")
      one(number_row(module, inputs));
    else if (type == "dateFormat")
      one(date_format_row(module, doc));
    else
      one(generic_row(module));
  }
  return out;
}

}  // namespace plv_pptx_ui_model::menus::toolbar_actions
