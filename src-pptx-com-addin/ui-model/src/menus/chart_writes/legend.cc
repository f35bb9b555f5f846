// Label text, legend entries, series colours and series visibility.
#include <cstdio>

#include "menus/reading.h"
#include "plv_pptx_ui_model/menus/bar_toolbars.h"
#include "plv_pptx_ui_model/menus/chart_writes.h"
#include "plv_pptx_ui_model/menus/label_style.h"
#include "plv_pptx_ui_model/settings.h"

namespace plv_pptx_ui_model::menus::chart_writes {

using commands::Command;
using commands::Edit;
using plv_json::Value;

namespace {

// Only a literal false counts. Missing, null and 0 do not, which makes visibility the default
// wherever this is used.
bool counts_as_false(const Value* v) { return v && v->is_boolean() && !v->get<bool>(); }

// The first pair for the index wins; an empty result tells the caller to read the document
// instead.
std::optional<bool> pending_for(const std::vector<std::pair<std::uint64_t, bool>>& pending, std::uint64_t i) {
  for (const auto& [index, visible] : pending)
    if (index == i) return visible;
  return std::nullopt;
}

// Other values are read through their JSON text, so the number 12 gives "12"; null gives an empty
// text.
std::string text_of(const Value& v) {
  if (v.is_null()) return {};
  if (v.is_string()) return std::string(settings::js_trim(v.get_ref<const std::string&>()));
  return std::string(settings::js_trim(plv_json::dump(v)));
}

}  // namespace

Command label_text(const Value& doc, std::uint64_t category, std::uint64_t series, std::string_view text) {
  // A label past the chart's own rows and cells does not exist: nothing is
  // written, so one request cannot pad the document with nulls.
  const std::uint64_t bound = path::index_bound(doc);
  if (category >= bound || (series != label_style::kTotal && series >= bound))
    return Command::composite({});

  Value copy = doc;
  // Initializing a copy leaves doc as the state to compare with, so the container is written only
  // if this step changed it.
  label_style::initialize(label_style::Family::DataLabels, copy, {category, series, true});
  const std::vector<std::string> keys = label_style::data_label_keys(doc, category, series);
  // The first key picks the subtree to compare: "bar" maps to bar.series, another key k to
  // k.overrides. The key list must not be empty.
  const std::string container = keys.front() == "bar" ? std::string("bar.series") : keys.front() + ".overrides";

  std::vector<Command> list;
  const Value* before = path::get(doc, container);
  const Value* after = path::get(copy, container);
  // This must precede the textLabel change: the container comes from the copy, which lacks the new
  // text, and setting it afterwards would overwrite the label.
  if ((before == nullptr) != (after == nullptr) || (before && after && !plv_json::equal(*before, *after)))
    list.push_back(Command::set_property(container, after ? *after : Value::array()));

  std::string joined;
  for (const auto& k : keys) {
    if (!joined.empty()) joined += '.';
    joined += k;
  }
  list.push_back(Command::change_property(joined + ".textLabel", Value(text)));

  // Text that is not blank must also be among the shown label parts, so "text" is put before the
  // existing ids: ["value"] becomes ["text", "value"]. Blank text and pie charts leave the parts
  // alone.
  if (!settings::js_trim(text).empty() && reading::chart_type(doc) != "pie") {
    std::vector<std::string> ids = bar_toolbars::label_part_ids(doc);
    bool has_text = false;
    for (const auto& id : ids) has_text = has_text || id == "text";
    if (!has_text) {
      Value parts = Value::array({"text"});
      for (const auto& id : ids) parts.push_back(id);
      list.push_back(Command::change_property("annotations.dataLabels.labelParts", std::move(parts)));
    }
  }
  return Command::composite(std::move(list));
}

// Tells whether at least one series or group would still show in the legend once the pending
// changes are applied. Pending values take precedence over the document, which has not been
// changed yet.
bool any_series_legend_visible(const Value& doc, const std::vector<std::pair<std::uint64_t, bool>>& pending,
                               std::uint64_t series_count) {
  const std::string type = reading::chart_type(doc);
  const Value* rows = doc.is_object() ? plv_json::find(doc, "seriesData") : nullptr;
  auto entry_visible = [&](std::uint64_t i) {
    if (auto p = pending_for(pending, i)) return *p;
    return !counts_as_false(path::get(doc, "legend.itemVisibility." + std::to_string(i)));
  };

  // A scatter legend lists groups, the distinct texts of the fifth cell in order of first
  // appearance. Cells "A", "B", "A" give A index 0 and B index 1; a row without that cell belongs
  // to the group with the empty name.
  if (type == "scatter") {
    std::vector<std::string> groups;
    if (rows && rows->is_array() && rows->size() > 1) {
      for (std::size_t r = 1; r < rows->size(); ++r) {
        const Value& row = (*rows)[r];
        std::string g = row.is_array() && row.size() > 4 ? text_of(row[4]) : std::string();
        bool seen = false;
        for (const auto& k : groups) seen = seen || k == g;
        if (!seen) groups.push_back(std::move(g));
      }
    }
    // Without data rows there are no groups to read, so the entries are counted by series_count.
    if (groups.empty()) {
      for (std::uint64_t i = 0; i < series_count; ++i)
        if (entry_visible(i)) return true;
      return false;
    }
    // A group needs both its entry, looked up by index, and its category, looked up by name, not
    // to be false.
    const Value* hidden = plv_json::find_path(doc, {"scatter", "categoryVisibility"});
    for (std::size_t i = 0; i < groups.size(); ++i) {
      if (!entry_visible(i)) continue;
      const Value* h = hidden && hidden->is_object() ? plv_json::find(*hidden, groups[i]) : nullptr;
      if (!counts_as_false(h)) return true;
    }
    return false;
  }

  // Series 0 of a bar mekko holds the widths and has no legend entry of its own, so counting
  // starts at 1.
  for (std::uint64_t i = type == "barMekko" ? 1 : 0; i < series_count; ++i) {
    if (counts_as_false(path::get(doc, "seriesVisibility.overrides." + std::to_string(i)))) continue;
    // Series i is row i + 1 because of the header. A series whose name is blank does not count;
    // one beyond the rows is judged by its visibility alone.
    if (rows && rows->is_array() && rows->size() > i + 1) {
      const Value& row = (*rows)[static_cast<std::size_t>(i + 1)];
      if (!row.is_array() || row.empty() || row[0].is_null() || text_of(row[0]).empty()) continue;
    }
    if (entry_visible(i)) return true;
  }
  return false;
}

Command legend_items(const Value& doc, const std::vector<std::uint64_t>& series, bool visible,
                     std::uint64_t series_count) {
  std::vector<Command> list;
  std::vector<std::pair<std::uint64_t, bool>> pending;
  for (std::uint64_t i : series) {
    list.push_back(Command::change_property("legend.itemVisibility." + std::to_string(i), visible));
    pending.emplace_back(i, visible);
  }
  // Asked with the new values as pending, so hiding the last visible entry also hides the legend,
  // and showing one brings back a legend that was set to false.
  if (any_series_legend_visible(doc, pending, series_count)) {
    if (visible && counts_as_false(path::get(doc, "legend.visible")))
      list.push_back(Command::change_property("legend.visible", true));
  } else {
    list.push_back(Command::change_property("legend.visible", false));
  }
  // A lone change is returned bare instead of wrapped in a composite.
  if (list.size() == 1) return std::move(list.front());
  return Command::composite(std::move(list));
}

// Showing the total turns a hidden legend on; hiding it turns the legend off when no series entry
// is left to show.
Command legend_total(const Value& doc, bool visible, std::uint64_t series_count) {
  Command first = Command::change_property("legend.itemVisibility.total", visible);
  std::vector<Command> list;
  if (visible) {
    if (!counts_as_false(path::get(doc, "legend.visible"))) return first;
    list.push_back(std::move(first));
    list.push_back(Command::change_property("legend.visible", true));
  } else {
    // Nothing is pending here, since the total is not one of the series entries being checked.
    if (any_series_legend_visible(doc, {}, series_count)) return first;
    list.push_back(std::move(first));
    list.push_back(Command::change_property("legend.visible", false));
  }
  return Command::composite(std::move(list));
}

// Turns rgb() and rgba() into hex and drops the alpha: "rgba(255, 0, 16, 0.5)" gives "#FF0010".
// Input that does not fit is returned exactly as it came, with its case and spaces.
std::string palette_colour(std::string_view colour) {
  std::string_view start = colour;
  std::string_view trimmed = settings::js_trim(colour);
  // The trimmed view points into colour, so the difference of the pointers is the number of
  // leading characters to skip.
  if (!trimmed.empty()) start = colour.substr(static_cast<std::size_t>(trimmed.data() - colour.data()));
  else start = {};
  std::string lower(start);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  std::string_view rest;
  if (reading::starts_with(lower, "rgba(")) {
    rest = std::string_view(lower).substr(5);
  } else if (reading::starts_with(lower, "rgb(")) {
    rest = std::string_view(lower).substr(4);
  } else {
    return std::string(colour);
  }
  std::vector<std::string_view> pieces;
  // Stops after three pieces, so an alpha is never read. In the rgb() form the third piece keeps
  // its closing bracket, which is removed below. Fewer than two commas leave too few pieces, and
  // the input is returned.
  for (int i = 0; i < 3; ++i) {
    std::size_t comma = rest.find(',');
    pieces.push_back(rest.substr(0, comma));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (pieces.size() != 3) return std::string(colour);
  unsigned components[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    std::string_view p = settings::js_trim(pieces[i]);
    while (!p.empty() && p.back() == ')') p.remove_suffix(1);
    auto n = path::parse_index(p);
    // 32-bit whole numbers parse; a component past 255 has no two-digit form.
    if (!n || *n > 0xFFFFFFFFull || *n > 255) return std::string(colour);
    components[i] = static_cast<unsigned>(*n);
  }
  // Room for "#", six digits and the terminator; the limit of 255 above keeps each component to
  // two digits.
  char out[8];
  std::snprintf(out, sizeof out, "#%02X%02X%02X", components[0], components[1], components[2]);
  return out;
}

// Sets the legend colour and removes the colours of single cells in that series' bar overrides,
// which would otherwise keep their old values.
Command series_colour(const Value& doc, std::uint64_t series, std::string_view colour) {
  const std::string index = std::to_string(series);
  std::vector<Command> list;
  list.push_back(Command::change_property("legend.colors." + index, Value(palette_colour(colour))));
  const Value* bars = path::get(doc, "bar.series");
  if (!bars || bars->is_null() || (bars->is_boolean() && !bars->get<bool>())) return Command::composite(std::move(list));
  Value copy = *bars;
  Value* entry = nullptr;
  // bar.series may be an array or an object keyed by index; a series without an entry leaves the
  // copy unchanged.
  if (copy.is_array()) {
    if (series < copy.size()) entry = &copy[static_cast<std::size_t>(series)];
  } else if (copy.is_object()) {
    auto it = copy.find(index);
    if (it != copy.end()) entry = &*it;
  }
  if (entry && entry->is_object()) {
    auto overrides = entry->find("overrides");
    if (overrides != entry->end() && overrides->is_object()) {
      // Keys are collected first because erasing from overrides during the loop would invalidate
      // its iterator. A cell goes only if colour was its last member: {"0": {"color": c}, "2":
      // {"color": c, "x": 1}} becomes {"2": {"x": 1}}.
      std::vector<std::string> emptied;
      for (auto item : overrides->items()) {
        Value& cell = item.value();
        if (!cell.is_object()) continue;
        if (cell.erase("color") && cell.empty()) emptied.push_back(item.key());
      }
      for (const auto& k : emptied) overrides->erase(k);
      if (overrides->empty()) entry->erase("overrides");
    }
  }
  list.push_back(Command::change_property("bar.series", std::move(copy)));
  return Command::composite(std::move(list));
}

// Only hidden series are recorded: hiding series 2 stores "2": false, and showing it again erases
// that key.
Command series_visibility(const Value& doc, std::uint64_t series, bool visible) {
  Value overrides = reading::object_at(doc, "seriesVisibility.overrides");
  if (visible) {
    overrides.erase(std::to_string(series));
  } else {
    overrides[std::to_string(series)] = false;
  }
  Command c;
  // With no hidden series left, the member is removed rather than kept with an empty object.
  if (overrides.empty()) {
    c.body = commands::Edits{{Edit::remove("seriesVisibility")}, {}};
  } else {
    c.body = commands::Edits{{Edit::set("seriesVisibility", Value::object({{"overrides", std::move(overrides)}}))}, {}};
  }
  return c;
}

}  // namespace plv_pptx_ui_model::menus::chart_writes
