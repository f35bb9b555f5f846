/*
 * Writes a chart's whole menu behaviour as plain text that can be compared between runs. For each
 * scene element, dump builds a body from the target, the selection, the routed menu and its
 * entries, then prints it or refers back to an earlier element with the same body. An entry's
 * command is tried on a copy of the document, so the document passed in stays as it was for the
 * next entry. Keys that a command makes up are masked before printing. The chart-wide facts come
 * last, taken at a fixed time.
 */
#include "plv_pptx_ui/menu_model/dump.h"

#include <algorithm>
#include <chrono>
#include <set>

#include "plv_pptx_ui/menu_model/facts.h"
#include "plv_pptx_ui/menu_model/labels.h"
#include "plv_pptx_ui/menu_model/menu.h"
#include "plv_pptx_ui/menu_model/selection.h"
#include "plv_pptx_ui/menu_model/target.h"
#include "plv_pptx_ui_model/commands.h"
#include "plv_pptx_ui_model/menus/actions.h"

namespace plv_pptx_ui::menu_model {

using plv_json::Value;
namespace menus = plv_pptx_ui_model::menus;

namespace {

// Going through the JSON writer escapes quotes and line breaks, so a text from the chart cannot
// break the line layout of the account.
std::string quoted(const std::string& s) { return plv_json::dump(Value(s)); }

std::string attrs_text(const menus::AttrMap& m) {
  std::string out = "{";
  // The opening brace is already in the text, so a length above 1 means that a pair has been
  // written and a comma is due. Two pairs give {a="1", b="2"}.
  for (const auto& [k, v] : m) out += (out.size() > 1 ? ", " : "") + k + "=" + quoted(v);
  return out + "}";
}

std::string opt(const std::optional<std::string>& s) { return s ? quoted(*s) : std::string("-"); }

// A dash means that no tally was made, which differs from a tally of 0. Three labels with two
// hidden read "3 mostly hidden".
std::string tally_text(const std::optional<menus::Tally>& t) {
  if (!t) return "-";
  return number_text(t->count) + (t->mostly_hidden ? " mostly hidden" : "");
}

std::string values_text(const std::vector<Value>& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + plv_json::dump(values[i]);
  return out + "]";
}

// The keys a command makes afresh for new annotations and axis breaks: key
// segments of new annotation paths and ids of breaks the document does not
// hold yet.
std::set<std::string> fresh_keys(const Value& document, const Value& edits) {
  // The document must be the one from before the command ran. After it, the new keys would already
  // be present and none would count as fresh.
  std::set<std::string> keys;
  for (const Value& e : edits) {
    const Value* path = e.is_object() ? plv_json::find(e, "path") : nullptr;
    if (!path || !path->is_string()) continue;
    const std::string& p = path->get_ref<const std::string&>();
    for (const char* c :
         {"annotations.shadedRegions.", "annotations.levelLines.", "annotations.cagrs.",
          "annotations.differenceArrows.", "annotations.levelArrows."}) {
      // Only a path that starts with the collection name can hold a key here. At most one of the
      // prefixes fits a given path.
      if (p.rfind(c, 0) != 0) continue;
      const std::string rest = p.substr(std::string_view(c).size());
      // The key runs to the next dot, or to the end if there is none: "annotations.cagrs.k1.color"
      // and "annotations.cagrs.k1" both give "k1".
      const std::string key = rest.substr(0, rest.find('.'));
      const std::string collection(std::string_view(c).substr(0, std::string_view(c).size() - 1));
      const Value* existing = menus::value_at(document, collection);
      // An edit to an annotation that is already in the document keeps its real key in the
      // account. A missing collection makes the key fresh.
      if (!existing || !existing->is_object() || !existing->contains(key)) keys.insert(key);
    }
    const Value* value = plv_json::find(e, "value");
    // Breaks arrive as a whole list, for example at "axes.left.breaks", so their ids are in the
    // value and not in the path. The length test comes before substr because a path shorter than
    // the 7 characters of ".breaks" would make the start position wrap round.
    if (p.rfind("axes.", 0) != 0 || p.size() < 7 || p.substr(p.size() - 7) != ".breaks" || !value ||
        !value->is_array())
      continue;
    const Value* before = menus::value_at(document, p);
    for (const Value& b : *value) {
      const Value* id = b.is_object() ? plv_json::find(b, "id") : nullptr;
      if (!id || !id->is_string()) continue;
      // The list also repeats the breaks that were there before. An id found in the old list at
      // the same path is therefore left readable, and only added ones are masked.
      bool held = false;
      if (before && before->is_array())
        for (const Value& old : *before)
          held = held || (old.is_object() && plv_json::find(old, "id") &&
                          plv_json::equal(*plv_json::find(old, "id"), *id));
      if (!held) keys.insert(id->get_ref<const std::string&>());
    }
  }
  return keys;
}

// Every text that is or contains a fresh key, with the key written "{key}".
void mask(Value& v, const std::set<std::string>& keys) {
  if (v.is_string()) {
    std::string s = v.get_ref<const std::string&>();
    // The search resumes 5 characters on, the length of "{key}", so it does not look inside the
    // marker it has just written.
    for (const std::string& k : keys)
      for (std::size_t at = s.find(k); at != std::string::npos; at = s.find(k, at + 5))
        s.replace(at, k.size(), "{key}");
    v = Value(s);
  } else if (v.is_array()) {
    for (Value& e : v) mask(e, keys);
  } else if (v.is_object()) {
    // Only member values are masked; member names stay as they are.
    for (auto item : v.items()) mask(item.value(), keys);
  }
}

// A row's edits, with keys made afresh for new annotations written as
// "{key}" so that the account stays the same from run to run, and whether
// the house-style settings refuse the command.
std::string command_text(const Value& document,
                         const plv_pptx_ui_model::commands::Command& command) {
  // The edits are read from the command itself and do not depend on whether it is carried out, so
  // a refused command still shows what it would have changed.
  Value edits = plv_pptx_ui_model::menus::actions::edits_json(command);
  mask(edits, fresh_keys(document, edits));
  // Executing changes the document it is given, hence the copy. The manager and host are new for
  // each call, so nothing carries over from one menu row to the next.
  Value changed = document;
  plv_pptx_ui_model::commands::CommandManager manager;
  plv_pptx_ui_model::commands::Host host;
  const bool refused = manager.execute(command, changed, host).has_value();
  return plv_json::dump(edits) + (refused ? " refused" : "");
}

}  // namespace

std::string dump_target(const menus::Target& t) {
  std::string out = "  target " + t.tag;
  out += " classes=";
  for (std::size_t i = 0; i < t.classes.size(); ++i) out += (i ? "," : "") + t.classes[i];
  out += "\n    attrs=" + attrs_text(t.attrs);
  if (!t.text.empty()) out += " text=" + quoted(t.text);
  if (t.id) out += " id=" + quoted(*t.id);
  if (t.in_legend) out += " in_legend";
  out += "\n";
  const auto& a = t.ancestors;
  // The ancestors line appears only if at least one of its parts is set, so a target without any
  // leaves no empty heading.
  if (a.attrs || a.group_id || a.group_kind || a.multiline_id || a.legend_index) {
    out += "    ancestors";
    if (a.attrs) out += " attrs=" + attrs_text(*a.attrs);
    if (a.group_id) out += " group_id=" + quoted(*a.group_id);
    if (a.group_kind) out += " group_kind=" + quoted(*a.group_kind);
    if (a.multiline_id) out += " multiline_id=" + quoted(*a.multiline_id);
    if (a.legend_index) out += " legend_index=" + quoted(*a.legend_index);
    out += "\n";
  }
  if (t.parent_text) out += "    parent " + quoted(t.parent_text->text) + " " + attrs_text(t.parent_text->attrs) + "\n";
  return out;
}

// Optional facts that are not set mostly drop their whole line, while tallies and the category
// scale print a dash. Series values appear as a row count only, and today and font_families are
// not written, so a change in those does not show in the text.
std::string dump_facts(const menus::SceneFacts& f) {
  std::string out = "facts\n";
  out += "  columns " + std::to_string(f.column_count) + " series " + std::to_string(f.series_count) + " categories " +
         std::to_string(f.category_count) + "\n";
  for (const auto& [side, t] : f.axis_tallies)
    out += "  axis " + side + " gridlines " + tally_text(t.gridlines) + " labels " + tally_text(t.labels) + "\n";
  out += "  data labels " + tally_text(f.data_label_tally) + "; totals " + tally_text(f.total_label_tally) +
         "; series labels " + tally_text(f.series_label_tally) + "\n";
  if (f.combo_series_types) {
    out += "  combo types";
    for (const auto& [k, v] : *f.combo_series_types) out += " " + k + "=" + v;
    out += "\n";
  }
  if (f.bar_series_indexes) out += "  bar series " + values_text(*f.bar_series_indexes) + "\n";
  if (!f.secondary_bound_series.empty()) out += "  secondary bound " + values_text(f.secondary_bound_series) + "\n";
  if (f.series_indexes) out += "  series indexes " + values_text(*f.series_indexes) + "\n";
  out += "  category scale " + opt(f.category_scale) + "\n";
  if (f.value_domain)
    out += "  value domain " + number_text(f.value_domain->first) + " " + number_text(f.value_domain->second) + "\n";
  if (f.value_range) out += "  value range " + values_text(*f.value_range) + "\n";
  if (f.break_transitions) {
    out += "  break transitions";
    for (double d : *f.break_transitions) out += " " + number_text(d);
    out += "\n";
  }
  if (!f.mekko_column_order.empty()) {
    out += "  mekko order";
    for (auto i : f.mekko_column_order) out += " " + std::to_string(i);
    out += "\n";
  }
  if (!f.size_key_values.empty()) {
    out += "  size key";
    for (double d : f.size_key_values) out += " " + number_text(d);
    out += "\n";
  }
  if (f.sized_points) out += "  sized points" + std::string(f.size_key_visible ? ", size key shown" : "") + "\n";
  if (f.legend_item_hidden) out += "  a legend item is hidden\n";
  out += std::string("  data rows ") + (f.has_data_rows ? "yes" : "no") + "\n";
  if (f.series_values) out += "  series values " + std::to_string(f.series_values->size()) + " rows\n";
  for (const auto& [id, s] : f.text_styles) {
    out += "  text style " + id;
    // The four values have no names in the output, so their order matters to a reader: family,
    // colour, size, maximum lines. An unset one prints as a dash to keep the others in place.
    for (const auto* v : {&s.font_family, &s.font_color, &s.font_size, &s.max_lines})
      out += " " + (*v ? plv_json::dump(**v) : std::string("-"));
    out += "\n";
  }
  for (const auto& [text, value] : f.label_values) out += "  label value " + quoted(text) + " " + quoted(value) + "\n";
  if (!f.first_label_value.empty()) out += "  first label value " + quoted(f.first_label_value) + "\n";
  return out;
}

std::string dump(const Value& document, const plv_pptx_scene::Scene& scene) {
  std::string out;
  // Many parts share one menu (the chart background's); each distinct
  // account is written once and named by its first element afterwards.
  std::vector<std::pair<std::string, std::string>> seen;
  for (const auto& e : scene.elements) {
    out += "element " + e.id + " (" + std::string(plv_pptx_scene::kind_name(e.kind)) + ")\n";
    const std::optional<std::string> id = e.id;
    // The element's id and kind went to the output directly and stay out of the body. Otherwise
    // two parts with the same menu would seldom compare equal.
    std::string body = dump_target(target_for(document, scene, id));
    body += "  selection " + values_text(selection_for_all(document, scene, id, {})) + "\n";
    const MenuAnswer menu = menu_for_all_at(document, scene, id, {}, 0, std::nullopt);
    body += "  route " +
            (menu.route ? std::string(plv_pptx_ui_model::menus::routing::route_text(*menu.route)) : std::string("-"));
    if (menu.menu) body += " menu " + quoted(std::string(*menu.menu));
    if (menu.error) body += " error " + quoted(*menu.error);
    body += "\n";
    for (const Entry& entry : menu.entries) {
      body += "    " + plv_json::dump(entry.item) + "\n";
      if (entry.command) body += "      -> " + command_text(document, *entry.command) + "\n";
    }
    // The comparison covers the full body text, including the target, so one differing attribute
    // is enough to have the account written out again.
    const auto same = std::find_if(seen.begin(), seen.end(), [&](const auto& s) { return s.second == body; });
    if (same != seen.end()) {
      out += "  as " + same->first + "\n";
    } else {
      out += body;
      // The body is moved away here, so it has to be appended to the output first.
      seen.emplace_back(e.id, std::move(body));
    }
  }
  // The date is the clock's; a fixed one keeps the text comparable.
  out += dump_facts(facts_for(document, scene, std::chrono::system_clock::time_point{}));
  return out;
}

}  // namespace plv_pptx_ui::menu_model
