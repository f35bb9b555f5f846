/*
 * Builds document commands from small edits, applies them and records how to take them back. A
 * command carries the edits to make and, for some kinds, the setting writes to check first.
 * CommandManager::execute checks those writes against the current document, then runs the command,
 * which passes each edit to apply. Apply returns the inverse of the edit it makes, and the command
 * stores these inverses before it joins the undo history. Inverses depend on the document as it
 * was just before each edit, so they must be computed before the change.
 */
#include <charconv>
#include <string>

#include "plv_pptx_ui_model/commands.h"
#include "plv_pptx_ui_model/menus/bar_toolbars.h"
#include "plv_pptx_ui_model/path.h"

namespace plv_pptx_ui_model::commands {

using plv_json::Value;

// The factories fill kind, path, value and id in that order and leave the fields a kind doesn't
// use empty, so equality can compare all four.
Edit Edit::set(std::string path, Value value) {
  return {Kind::Set, std::move(path), std::move(value), {}};
}
Edit Edit::remove(std::string path) { return {Kind::Delete, std::move(path), {}, {}}; }
Edit Edit::append(std::string path, Value value) {
  return {Kind::Append, std::move(path), std::move(value), {}};
}
Edit Edit::remove_by_id(std::string path, std::string id) {
  return {Kind::RemoveById, std::move(path), {}, std::move(id)};
}
Edit Edit::replace(Value value) { return {Kind::Replace, {}, std::move(value), {}}; }

bool operator==(const Edit& a, const Edit& b) {
  return a.kind == b.kind && a.path == b.path && plv_json::equal(a.value, b.value) && a.id == b.id;
}

namespace {

// The undo list starts empty; Command::execute fills it when the edits are applied.
Command edits_command(std::vector<settings::Write> writes, std::vector<Edit> edits) {
  Command c;
  c.writes = std::move(writes);
  c.body = Edits{std::move(edits), {}};
  return c;
}

// The undo of a write at `path`: the value there when present; otherwise the
// first level that the write creates or overwrites, so undoing also removes
// the levels `set` adds and restores a scalar it replaced.
Edit undo_for(const Value& doc, const std::string& p) {
  // With {"a":{}} and path "a.b.c", the walk below finds "a" but not "b", so the undo removes
  // "a.b" and not just the leaf. With {"a":5} and "a.b", it puts 5 back at "a".
  if (const Value* old = path::get(doc, p)) return Edit::set(p, *old);
  std::vector<std::string_view> parts = path::split(p);
  const Value* cur = &doc;
  std::size_t end = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // The extra 1 counts the full stop before every part but the first, so the prefix is cut from
    // `p` at a whole part.
    std::size_t next_end = end + parts[i].size() + (i ? 1 : 0);
    std::string prefix = p.substr(0, next_end);
    if (cur->is_array()) {
      // An array that `set` may lengthen: keep all of it.
      if (i == 0) return Edit::replace(doc);
      // `end` still marks the array's own path here: for "legend.colors.5" on a three-element
      // list, the undo sets "legend.colors" to the old list.
      return Edit::set(p.substr(0, end), *cur);
    }
    // Reached only when the document root itself is neither an object nor an array, since scalars
    // further down return below.
    if (!cur->is_object()) break;
    auto it = cur->find(parts[i]);
    if (it == cur->end()) return Edit::remove(prefix);
    if (i + 1 < parts.size() && !it->is_structured()) return Edit::set(prefix, *it);
    cur = &*it;
    end = next_end;
  }
  return Edit::remove(p);
}

}  // namespace

Command Command::set_property(std::string_view path, Value value) {
  std::vector<settings::Write> writes;
  // The value is copied into the write before the edit takes it by move; the other order would
  // check an emptied value.
  writes.push_back({std::string(path), value});
  std::vector<Edit> edits;
  edits.push_back(Edit::set(std::string(path), std::move(value)));
  Command c = edits_command(std::move(writes), std::move(edits));
  c.kind = Kind::SetProperty;
  return c;
}

Command Command::change_property(std::string_view path, Value value) {
  Command c = set_property(path, std::move(value));
  c.kind = Kind::ChangeProperty;
  return c;
}

// Carries no writes, so CommandManager::execute applies it without the settings check.
Command Command::create_object_property(std::string_view path, Value value) {
  std::vector<Edit> edits;
  edits.push_back(Edit::set(std::string(path), std::move(value)));
  Command c = edits_command({}, std::move(edits));
  c.kind = Kind::CreateObjectProperty;
  return c;
}

Command Command::change_stack_order(std::string_view path, Value value) {
  Command c = create_object_property(path, std::move(value));
  c.kind = Kind::ChangeStackOrder;
  c.second_flag = true;
  return c;
}

// Keys that give no edit are skipped, and none is returned if nothing is left. The edits are
// worked out against the unchanged document but applied one after another.
std::optional<Command> Command::remove(const Value& doc, const std::vector<std::string>& keys) {
  std::vector<Edit> edits;
  for (const std::string& key : keys)
    if (auto e = delete_edit(doc, key)) edits.push_back(std::move(*e));
  if (edits.empty()) return std::nullopt;
  return edits_command({}, std::move(edits));
}

Command Command::composite(std::vector<Command> commands) {
  Command c;
  // Gathers the writes of all parts before the parts are moved away, so one violation refuses the
  // whole composite before any part has run.
  for (const Command& sub : commands)
    c.writes.insert(c.writes.end(), sub.writes.begin(), sub.writes.end());
  c.body = Composite{std::move(commands)};
  c.kind = Kind::Composite;
  return c;
}

void Command::execute(Value& doc, Host& host) {
  if (auto* e = std::get_if<Edits>(&body)) {
    std::vector<Edit> undo;
    undo.reserve(e->edits.size());
    for (const Edit& edit : e->edits) undo.push_back(apply(doc, edit));
    // Inverses are stored last first. If two edits take a value from 1 to 2 to 3, the undo sets 2
    // and then 1; in the other order it would end at 2.
    e->undo.assign(std::make_move_iterator(undo.rbegin()), std::make_move_iterator(undo.rend()));
  } else if (auto* c = std::get_if<Composite>(&body)) {
    for (Command& sub : c->commands) sub.execute(doc, host);
  } else if (auto* f = std::get_if<Frame>(&body)) {
    host.apply_frame(f->second);
  }
}

Edit apply(Value& doc, const Edit& edit) {
  // A replace has no path, so it is handled apart, with a copy of the whole document as its
  // inverse.
  if (edit.kind == Edit::Kind::Replace) {
    Edit undo = Edit::replace(doc);
    doc = edit.value;
    return undo;
  }
  // Kinds other than Set can't create levels, so the old value at the path is enough; for Append
  // and RemoveById that is the whole array.
  Edit undo = edit.kind == Edit::Kind::Set
                  ? undo_for(doc, edit.path)
                  : (path::get(doc, edit.path) ? Edit::set(edit.path, *path::get(doc, edit.path))
                                               : Edit::remove(edit.path));
  switch (edit.kind) {
    case Edit::Kind::Set:
      path::set(doc, edit.path, edit.value);
      break;
    case Edit::Kind::Delete:
      path::remove(doc, edit.path);
      break;
    case Edit::Kind::Append:
      if (Value* target = path::get_mut(doc, edit.path); target && target->is_array())
        target->push_back(edit.value);
      break;
    case Edit::Kind::RemoveById:
      if (Value* target = path::get_mut(doc, edit.path); target && target->is_array()) {
        Value kept = Value::array();
        for (Value& item : *target) {
          const Value* id = item.is_object() ? plv_json::find(item, "id") : nullptr;
          // Items without a string id are kept, and every item with the id goes.
          if (id && id->is_string() && id->get_ref<const std::string&>() == edit.id) continue;
          kept.push_back(std::move(item));
        }
        *target = std::move(kept);
      }
      break;
    case Edit::Kind::Replace:
      break;
  }
  return undo;
}

namespace {

bool is_string_equal(const Value* v, std::string_view s) {
  return v && v->is_string() && v->get_ref<const std::string&>() == s;
}

// Follows JavaScript for scalars, with NaN false (`d == d` fails), but arrays and objects count as
// false.
bool truthy(const Value* v) {
  if (!v) return false;
  if (v->is_boolean()) return v->get<bool>();
  if (v->is_number()) {
    double d = v->get<double>();
    return d != 0 && d == d;
  }
  if (v->is_string()) return !v->get_ref<const std::string&>().empty();
  return false;
}

std::optional<std::int64_t> parse_signed(std::string_view s) {
  // std::from_chars accepts a minus sign but no plus sign. The whole text must be a number that
  // fits, so "3x" gives none.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::int64_t n = 0;
  auto res = std::from_chars(s.data(), s.data() + s.size(), n);
  if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
  return n;
}

}  // namespace

// Maps a scene element's key to the edit that deletes it. Texts and the legend are only hidden;
// annotations and multilines are removed.
std::optional<Edit> delete_edit(const Value& doc, std::string_view key) {
  static const char* const kTexts[] = {"title",
                                       "subtitle",
                                       "footnote",
                                       "axes.bottom.axisTitle",
                                       "axes.left.axisTitle",
                                       "axes.right.axisTitle",
                                       "axes.top.axisTitle"};
  for (const char* t : kTexts)
    if (is_string_equal(path::get(doc, std::string(t) + ".id"), key))
      return Edit::set(std::string(t) + ".visible", false);

  constexpr std::string_view kConnector = "waterfallConnector-";
  if (key.substr(0, kConnector.size()) == kConnector) {
    if (auto column = parse_signed(key.substr(kConnector.size()))) {
      auto m = menus::bar_toolbars::waterfall_metadata(doc, *column);
      Value entry = Value::object();
      // The set replaces the whole column entry, so both flags are carried over from the current
      // metadata.
      entry["isTotal"] = m.is_total;
      entry["showSegments"] = m.show_segments;
      entry["startBar"] = true;
      return Edit::set("waterfall.columns." + std::to_string(*column), std::move(entry));
    }
  }

  if (key == "legend") return Edit::set("legend.visible", false);

  for (const char* collection : {"cagrs", "differenceArrows", "levelArrows"}) {
    const Value* c = path::get(doc, std::string("annotations.") + collection);
    if (c && c->is_object() && c->contains(key))
      return Edit::remove(std::string("annotations.") + collection + "." + std::string(key));
  }

  if (const Value* lines = path::get(doc, "annotations.levelLines")) {
    // The longer prefix is tried first: "level-line-label-7" must give "7", not "label-7". If
    // neither matches, `id` stays equal to `key` and the lookup is skipped.
    std::string_view id = key;
    for (std::string_view prefix :
         {std::string_view("level-line-label-"), std::string_view("level-line-")})
      if (key.substr(0, prefix.size()) == prefix) {
        id = key.substr(prefix.size());
        break;
      }
    if (id != key && lines->is_object() && lines->contains(id))
      return Edit::remove("annotations.levelLines." + std::string(id));
  }

  constexpr std::string_view kRegion = "shaded-region-";
  if (key.substr(0, kRegion.size()) == kRegion) {
    std::string_view rest = key.substr(kRegion.size());
    const Value* regions = path::get(doc, "annotations.shadedRegions");
    if (regions && regions->is_object() && regions->contains(rest))
      return Edit::remove("annotations.shadedRegions." + std::string(rest));
  }

  if (const Value* lines = plv_json::find(doc, "multilines"); lines && lines->is_array()) {
    for (const Value& line : *lines) {
      if (!line.is_object() || !is_string_equal(plv_json::find(line, "id"), key)) continue;
      if (truthy(plv_json::find(line, "deletable")))
        return Edit::remove_by_id("multilines", std::string(key));
      // The first line with this id decides; one that isn't deletable yields no edit.
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Returns the violations, with document and history untouched, or none once the command has been
// applied.
std::optional<std::vector<settings::Violation>> CommandManager::execute(Command command, Value& doc,
                                                                        Host& host) {
  if (!command.writes.empty()) {
    std::optional<std::string> chart_type;
    if (const Value* t = plv_json::find(doc, "chartType"); t && t->is_string())
      chart_type = t->get<std::string>();
    auto violations = settings::check_writes_on(command.writes, chart_type, settings::Surface::Ui, doc);
    if (!violations.empty()) return violations;
  }
  // Must run before the move into the history, because execution stores the inverses inside the
  // command.
  command.execute(doc, host);
  undo_.push_back(std::move(command));
  redo_.clear();
  return std::nullopt;
}

}  // namespace plv_pptx_ui_model::commands
