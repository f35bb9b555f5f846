#include <array>

#include "menus/reading.h"
#include "plv_pptx_ui_model/menus/toolbar_actions.h"
#include "plv_pptx_ui_model/path.h"

namespace plv_pptx_ui_model::menus {

const plv_json::Value& ToolbarInputsView::doc() const {
  static const plv_json::Value kNone;
  return document ? *document : kNone;
}

}  // namespace plv_pptx_ui_model::menus

namespace plv_pptx_ui_model::menus::toolbar_actions {

using plv_json::Value;

namespace {

const Value* member_of(const Value* v, std::string_view key) {
  return v && v->is_object() ? plv_json::find(*v, key) : nullptr;
}

std::string text_or_empty(const Value* v) {
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

}  // namespace

Button button(std::string id, std::string_view label, Act act) {
  Button b;
  b.id = std::move(id);
  b.label = std::string(label);
  b.act = std::move(act);
  return b;
}

Value merged(const Value& base, std::string_view key, Value value) {
  Value out = base.is_object() ? base : Value::object();
  out[key] = std::move(value);
  return out;
}

std::optional<std::pair<std::size_t, std::size_t>> slider(const Button& button) {
  if (button.id != "shadedRegion.opacity" && button.id != "fillAndStroke.size" &&
      button.id != "line.fillOpacity")
    return std::nullopt;
  const Act::Choose* choose = button.act.get<Act::Choose>();
  if (!choose || choose->options.empty()) return std::nullopt;
  return std::pair<std::size_t, std::size_t>{choose->current.value_or(0),
                                             choose->options.size() - 1};
}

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

std::optional<std::string> line_limit_target(const Value& description, const Value& document) {
  const Value* modules = member_of(&description, "modules");
  if (!modules || !modules->is_array()) return std::nullopt;
  for (const Value& module : *modules) {
    const Value* identity = member_of(member_of(&module, "config"), "identity");
    if (!identity || !identity->is_string()) continue;
    const std::string& text = identity->get_ref<const std::string&>();
    if (!reading::starts_with(text, "lineLimit-")) continue;
    // Only the first such module counts, whatever its lookup finds.
    const Value id(text.substr(std::string_view("lineLimit-").size()));
    static constexpr std::array<const char*, 7> kCandidates = {"title",
                                                               "subtitle",
                                                               "footnote",
                                                               "axes.left.axisTitle",
                                                               "axes.right.axisTitle",
                                                               "axes.top.axisTitle",
                                                               "axes.bottom.axisTitle"};
    for (const char* candidate : kCandidates) {
      const Value* v = path::get(document, std::string(candidate) + ".id");
      if (v && plv_json::equal(*v, id)) return std::string(candidate);
    }
    const Value* lines = member_of(&document, "multilines");
    if (lines && lines->is_array()) {
      for (std::size_t n = 0; n < lines->size(); ++n) {
        const Value* line_id = member_of(&(*lines)[n], "id");
        if (line_id && plv_json::equal(*line_id, id)) return "multilines." + std::to_string(n);
      }
    }
    return std::nullopt;
  }
  return std::nullopt;
}

std::vector<Row> rows(const Value& description, const ToolbarInputsView& inputs) {
  (void)inputs;  // the row builders read it
  std::vector<Row> out;
  const Value* modules = member_of(&description, "modules");
  if (!modules || !modules->is_array()) return out;
  out.reserve(modules->size());
  // Every module type shows its controls disabled until its row builder
  // joins this table.
  for (const Value& module : *modules) out.push_back(generic_row(module));
  return out;
}

}  // namespace plv_pptx_ui_model::menus::toolbar_actions
