// Menus and toolbars of a chart session: the lines the bridge shows as
// native menus and toolbar rows, and the commands behind a chosen row or a
// pressed button, run through the session's command rule.
#include "plv_pptx_mac_helper/chart_menus.h"

#include <iostream>

#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/chart_text.h"
#include "plv_pptx_ui/menu_model/menu.h"
#include "plv_pptx_ui/toolbar_model/kit_readings.h"
#include "plv_pptx_ui/toolbar_model/lists.h"

namespace plv_pptx_mac_helper::chart {

using plv_json::Value;
namespace ta = toolbar_actions;

namespace {

// The model in place: context menus and toolbars from the chart's scene,
// presses through the toolbar rows' dispatcher, colours read by the kit.
class SceneMenus : public MenuModel {
 public:
  // An error answer comes back as its text alone, and entries are built only when there is none.
  // Each entry keeps a row together with its own command, so that one index later names both.
  std::variant<std::vector<MenuEntry>, std::string> menu_for_all_at(
      const Value& document, const plv_pptx_scene::Scene& scene,
      const std::optional<std::string>& key, const std::vector<std::string>& element_ids,
      const Value& extra) override {
    // The pointer, when the request brings one: {"x": ..., "y": ...}.
    std::optional<std::pair<double, double>> pointer;
    // A pointer needs both coordinates as numbers: {"x": 10} alone, {"x": "10", "y": 5} or an
    // `extra` that is no object all leave it unset, and the menu is then built without a position.
    const Value* x = extra.is_object() ? plv_json::find(extra, "x") : nullptr;
    const Value* y = extra.is_object() ? plv_json::find(extra, "y") : nullptr;
    if (x && y && x->is_number() && y->is_number())
      pointer = std::make_pair(x->get<double>(), y->get<double>());
    auto answer =
        plv_pptx_ui::menu_model::menu_for_all_at(document, scene, key, element_ids, 0, pointer);
    if (answer.error) return *answer.error;
    std::vector<MenuEntry> entries;
    for (auto& e : answer.entries)
      entries.push_back(MenuEntry{std::move(e.item), std::move(e.command)});
    return entries;
  }
  ToolbarBuilt toolbar_for_all(const Value& document, const plv_pptx_scene::Scene& scene,
                               const std::optional<std::string>& key,
                               const std::vector<std::string>& selected) override {
    auto answer = plv_pptx_ui::menu_model::toolbar_for_all(document, scene, key, selected);
    return {std::move(answer.rows), std::move(answer.inputs)};
  }
  std::optional<plv_pptx_ui_model::commands::Command> command(
      const ta::Button& button, std::optional<std::size_t> choice,
      const std::optional<std::string>& text,
      const plv_pptx_ui::menu_model::ToolbarView& view) override {
    return plv_pptx_ui::menu_model::press_command(button, choice, text, view);
  }
  std::optional<std::string> normalize_colour(std::string_view text) override {
    return plv_pptx_ui::toolbar_model::normalize(text);
  }
  Value in_form_of(const std::vector<ta::Option>& options, const std::string& colour) override {
    return plv_pptx_ui::toolbar_model::in_form_of(options, colour);
  }
};

// Borrowed, never deleted here: a model set through use_menu_model must outlive its use, and null
// means the scene's own menus.
MenuModel* g_model = nullptr;

// Strict reading: a missing member, the number 1 or the string "true" all count as false.
bool is_true(const Value& row, const char* key) {
  const Value* v = plv_json::find(row, key);
  return v && v->is_boolean() && v->get<bool>();
}

// The key as the log lines show it: None without quotes when there is no key, else quoted with
// quotes and backslashes escaped, so a"b is logged as "a\"b".
std::string debug_key(const std::optional<std::string>& key) {
  if (!key) return "None";
  std::string out = "\"";
  for (char c : *key) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// An empty key means no selection. Both the building and the comparing of toolbars go through
// here, so "" and none are the same selection everywhere in the session.
std::optional<std::string> key_or_none(const std::optional<std::string>& key) {
  return key && !key->empty() ? key : std::nullopt;
}

}  // namespace

MenuModel& menu_model() {
  static SceneMenus scene_menus;
  return g_model ? *g_model : scene_menus;
}

void use_menu_model(MenuModel* model) { g_model = model; }

// The braces fill value, kind and options in that order, while emit_toolbar writes the kind first.
// A new kind of act needs its own overload here, or std::visit does not compile.
ActFields act_fields(const ta::Act& act) {
  struct Visit {
    ActFields operator()(const ta::Act::Set&) const { return {"", "write", ""}; }
    ActFields operator()(const ta::Act::Choose& c) const {
      std::string options;
      // Labels are joined by the unit separator 0x1f, since tabs and newlines already divide the
      // fields and lines of the answer. Options A, B and C with current 1 give the value "1" and
      // the options A, 0x1f, B, 0x1f, C; with no current option the value is "-1".
      for (std::size_t i = 0; i < c.options.size(); ++i)
        options += (i ? "\x1f" : "") + clean_utf8(c.options[i].label);
      return {c.current ? std::to_string(*c.current) : std::string("-1"), "choose", options};
    }
    ActFields operator()(const ta::Act::Text& t) const {
      return {clean_utf8(t.current), "input", ""};
    }
    ActFields operator()(const ta::Act::Table&) const { return {"", "panel", ""}; }
    ActFields operator()(const ta::Act::Disabled&) const { return {"", "none", ""}; }
  };
  return std::visit(Visit{}, act.kind);
}

// Fields are index, kind, enabled, checked and label. Index 2 with {"label": "Bold", "enabled":
// true} gives Q, 2, item, 1, 0, Bold, divided by tabs. A missing or non-string label leaves the
// last field empty, so the field count stays the same.
std::string menu_line(std::size_t index, const Value& row) {
  const Value* kind = plv_json::find(row, "kind");
  // A separator wins over a header flag on the same row, and any other kind is shown as an item.
  const char* shown =
      kind && kind->is_string() && kind->get_ref<const std::string&>() == "separator" ? "separator"
      : is_true(row, "header")                                                        ? "header"
                                                                                      : "item";
  const Value* label = plv_json::find(row, "label");
  const std::string text =
      label && label->is_string() ? clean_utf8(label->get_ref<const std::string&>()) : "";
  return "Q\t" + std::to_string(index) + "\t" + shown + "\t" +
         (is_true(row, "enabled") ? "1" : "0") + "\t" + (is_true(row, "checked") ? "1" : "0") +
         "\t" + text + "\n";
}

// Writes each row line followed by its button lines. Nesting shows only as "> " per level before a
// row's label: a row inside a panel inside a panel starts with "> > ". Button lines carry no depth
// and belong to the row line above them.
void emit_toolbar(std::string& out, const std::vector<ta::Row>& rows, int depth) {
  std::string indent;
  for (int i = 0; i < depth; ++i) indent += "> ";
  for (const auto& row : rows) {
    out += "R\t" + indent + clean_utf8(row.label) + "\n";
    for (const auto& b : row.buttons) {
      const ActFields f = act_fields(b.act);
      out += "B\t" + clean_utf8(b.id) + "\t" + clean_utf8(b.label) + "\t" +
             (b.checked ? "1" : "0") + "\t" + f.kind + "\t" + f.value + "\t" + f.options + "\n";
      // A panel's rows follow its button at once, so the buttons after it in the same outer row
      // come after the whole panel.
      if (const auto* panel = b.act.get<ta::Act::Table>())
        emit_toolbar(out, panel->rows, depth + 1);
    }
  }
}

// Ids in the order emit_toolbar writes the buttons, with a panel's inner ids directly after the
// panel's own.
std::vector<std::string> toolbar_ids(const std::vector<ta::Row>& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows)
    for (const auto& b : row.buttons) {
      out.push_back(b.id);
      if (const auto* panel = b.act.get<ta::Act::Table>())
        for (auto& id : toolbar_ids(panel->rows)) out.push_back(std::move(id));
    }
  return out;
}

// Depth first, in the same order as the lines are written, so the first of two equal ids wins. The
// pointer leads into `rows` and is valid only while those rows are neither changed nor destroyed.
const ta::Button* find_button(const std::vector<ta::Row>& rows, std::string_view id) {
  for (const auto& row : rows) {
    for (const auto& b : row.buttons) {
      if (b.id == id) return &b;
      if (const auto* panel = b.act.get<ta::Act::Table>())
        if (const auto* inner = find_button(panel->rows, id)) return inner;
    }
  }
  return nullptr;
}

// Replaces the pending menu. The rows and their commands are kept side by side under the index
// written in each line, which is the index menu_item expects back.
std::string Chart::menu(const std::optional<std::string>& key,
                        const std::vector<std::string>& element_ids, const Value& extra) {
  const auto selection = key_or_none(key);
  auto built = menu_model().menu_for_all_at(document, scene, selection, element_ids, extra);
  if (auto* error = std::get_if<std::string>(&built)) {
    std::cerr << "shown: plv_pptx_ui::menu_model::menu_for_all_at " << debug_key(selection)
              << " 0 entries\n";
    // A failed build also drops the menu before it, so an old index cannot run a command. The
    // message travels as an ordinary line with index -1 and kind "none", not as an error of this
    // call.
    menu_items.clear();
    menu_commands.reset();
    return "Q\t-1\tnone\t0\t0\t" + clean_utf8(*error) + "\n";
  }
  auto& entries = std::get<std::vector<MenuEntry>>(built);
  std::cerr << "shown: plv_pptx_ui::menu_model::menu_for_all_at " << debug_key(selection) << " "
            << entries.size() << " entries\n";
  std::string out;
  menu_items.clear();
  menu_commands.emplace();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The line has to be written before the row is moved out of the entry.
    out += menu_line(i, entries[i].row);
    menu_items.push_back(std::move(entries[i].row));
    menu_commands->push_back(std::move(entries[i].command));
  }
  return out;
}

// Numbering goes on from the rows already kept: after a menu of three, the first added row gets
// index 3. Added rows hold an empty command, so menu_item refuses them.
std::string Chart::menu_extend(const std::vector<Value>& items) {
  if (!menu_commands) menu_commands.emplace();
  std::string out;
  for (const auto& row : items) {
    out += menu_line(menu_items.size(), row);
    menu_items.push_back(row);
    menu_commands->push_back(std::nullopt);
  }
  return out;
}

// Refuses when no menu is pending, when the index is past the end, and when the row has no
// command, all with the same message.
std::variant<bool, std::string> Chart::menu_item(std::size_t index, const Cx& cx) {
  if (!menu_commands || index >= menu_commands->size() || !(*menu_commands)[index])
    return std::string("that item has no command");
  auto result = apply_command(*(*menu_commands)[index], cx);
  // A refused command keeps the menu pending; one that ran ends it.
  if (std::holds_alternative<bool>(result)) menu_commands.reset();
  return result;
}

// Builds and writes the toolbar, then keeps its rows and inputs, because later presses name only a
// button id and are looked up in what was kept here.
std::string Chart::toolbar(const std::optional<std::string>& key,
                           const std::vector<std::string>& extra_ids) {
  const auto selection = key_or_none(key);
  ToolbarBuilt built = menu_model().toolbar_for_all(document, scene, selection, extra_ids);
  std::string ids;
  for (const auto& id : toolbar_ids(built.rows)) ids += (ids.empty() ? "" : ",") + id;
  std::cerr << "shown: plv_pptx_ui::menu_model::toolbar_for_all " << debug_key(selection) << " "
            << ids << "\n";
  std::string out;
  // Written before the rows move into toolbar_state.
  emit_toolbar(out, built.rows);
  toolbar_state =
      ToolbarState{selection, extra_ids, std::move(built.rows), std::move(built.inputs)};
  return out;
}

// The extra ids are compared in order, so the same ids in another order count as a different
// toolbar.
bool Chart::toolbar_is(const std::optional<std::string>& key,
                       const std::vector<std::string>& extra_ids) const {
  return toolbar_state && toolbar_state->key == key_or_none(key) &&
         toolbar_state->extra_ids == extra_ids;
}

// Keeps rows built elsewhere, with no extra ids and default inputs: toolbar_is then matches this
// key only with an empty id list.
void Chart::toolbar_set(const std::optional<std::string>& key, std::vector<ta::Row> rows) {
  toolbar_state = ToolbarState{key_or_none(key), {}, std::move(rows), ToolbarInputs{}};
}

// The pointer leads into toolbar_state and dangles once the toolbar is replaced or reset, so copy
// the button before running anything.
const ta::Button* Chart::toolbar_button(std::string_view id) const {
  return toolbar_state ? find_button(toolbar_state->rows, id) : nullptr;
}

std::variant<bool, std::string> Chart::press(std::string_view id, std::optional<std::size_t> choice,
                                             const std::optional<std::string>& text, const Cx& cx) {
  const ta::Button* found = toolbar_button(id);
  if (!found) return "no button " + std::string(id);
  const ta::Button button = *found;  // the press may drop the toolbar it came from
  return run_button(button, choice, text, cx);
}

// Turns a free colour into an ordinary list press: the copied button's options shrink to the one
// colour, which is then chosen as option 0. The kept toolbar's own list is not touched.
std::variant<bool, std::string> Chart::press_colour(std::string_view id, std::string_view colour,
                                                    const Cx& cx) {
  const ta::Button* found = toolbar_button(id);
  if (!found) return "no button " + std::string(id);
  ta::Button button = *found;
  auto* list = button.act.get<ta::Act::Choose>();
  if (!list) return std::string(id) + " is not a colour list";
  auto normal = menu_model().normalize_colour(colour);
  if (!normal) return std::string(colour) + " is not a colour";
  // Reads the list's original options, so it must come before they are replaced.
  Value value = menu_model().in_form_of(list->options, *normal);
  list->options = {ta::Option{*normal, std::move(value)}};
  return run_button(button, 0, std::nullopt, cx);
}

std::variant<bool, std::string> Chart::run_button(const ta::Button& button,
                                                  std::optional<std::size_t> choice,
                                                  const std::optional<std::string>& text,
                                                  const Cx& cx) {
  // The command needs the inputs kept with the toolbar, so a button alone is not enough.
  if (!toolbar_state) return std::string("no toolbar");
  const bool default_kind = button.how.is<ta::How::Plain>();
  const bool list = button.act.is<ta::Act::Choose>();
  const bool input = button.act.is<ta::Act::Text>();
  // Text given to a button whose `how` is not Plain takes the place of a choice. With choice 2 and
  // text "14", such a list gets only the text, while a Plain list gets only the choice; a Plain
  // text input gets the text.
  const bool typed_other = text && !default_kind;
  const std::optional<std::size_t> passed_choice = list && !typed_other ? choice : std::nullopt;
  const std::optional<std::string> passed_text = input || typed_other ? text : std::nullopt;
  auto command = menu_model().command(button, passed_choice, passed_text,
                                      toolbar_state->inputs.view(document));
  if (!command) return button.id + " has no command";
  auto result = apply_command(std::move(*command), cx);
  // Only a result of true drops the toolbar. After false or an error it stays and can be pressed
  // again, unlike the menu, which menu_item ends on false too.
  if (const bool* changed = std::get_if<bool>(&result); changed && *changed) toolbar_state.reset();
  return result;
}

}  // namespace plv_pptx_mac_helper::chart
