/*
 * Works out the edits that change font family, text size or colours across a chart document, and
 * reads back which values it uses. collect finds scalars by member name and gives each its dotted
 * path; the font and size functions turn those entries into Writes, while set_colour_writes
 * compares the document with a restyled copy and keeps the colour paths. The document itself is
 * not altered here. command turns a list of Writes into one composite command, leaving out those
 * that the settings rules refuse.
 */
#include "plv_pptx_ui_model/menus/quick_style.h"

#include <algorithm>
#include <cmath>

#include "menus/reading.h"
#include "plv_base/ascii.h"
#include "plv_pptx_ui_model/menus/parse_float.h"

namespace plv_pptx_ui_model::menus::quick_style {

using plv_json::Value;

namespace {

using Entries = std::vector<std::pair<std::string, Value>>;

std::string joined(const std::vector<std::string>& stack) {
  std::string out;
  for (std::size_t i = 0; i < stack.size(); ++i) {
    if (i) out += '.';
    out += stack[i];
  }
  return out;
}

// A skipped key cuts off its whole subtree, so nothing below "seriesData" or a key like "_x" is
// found, even if its name matches.
bool skipped(std::string_view key) {
  return key == "canvas" || key == "rowData" || key == "seriesData" ||
         (!key.empty() && key[0] == '_');
}

// One step of the walk: the member `key` holding `value`.
void walk(const Value& value, std::string_view key, std::vector<std::string>& stack,
          std::string_view name, Entries& out);

void walk_children(const Value& node, std::vector<std::string>& stack, std::string_view name,
                   Entries& out) {
  if (node.is_object()) {
    for (auto item : node.items()) walk(item.value(), item.key(), stack, name, out);
  } else if (node.is_array()) {
    // The index becomes a path step, as in "multilines.0.fontSize". The temporary string lives
    // until walk returns, and walk copies the key onto the stack.
    for (std::size_t i = 0; i < node.size(); ++i)
      walk(node[i], std::to_string(i), stack, name, out);
  }
}

void walk(const Value& value, std::string_view key, std::vector<std::string>& stack,
          std::string_view name, Entries& out) {
  if (skipped(key)) return;
  // Only a scalar ends the walk here. An object or array under the wanted name is searched
  // further, and a null is passed over, which set_font_family relies on.
  if (key == name && (value.is_boolean() || value.is_number() || value.is_string())) {
    stack.emplace_back(key);
    out.emplace_back(joined(stack), value);
    stack.pop_back();
    return;
  }
  if (!value.is_structured()) return;
  // Each push is matched by a pop, so the stack holds the path of the current node when siblings
  // are visited.
  stack.emplace_back(key);
  walk_children(value, stack, name, out);
  stack.pop_back();
}

// The string elements of an array, each with "#" in front unless it has one.
std::vector<std::string> hashed_colours(const Value* list) {
  // Non-strings are dropped, so the result can be shorter than the list, and it is empty for a
  // null pointer.
  std::vector<std::string> out;
  if (!list || !list->is_array()) return out;
  for (const Value& v : *list) {
    if (!v.is_string()) continue;
    const std::string& s = v.get_ref<const std::string&>();
    out.push_back(!s.empty() && s[0] == '#' ? s : "#" + s);
  }
  return out;
}

const Value* member_of(const Value& v, std::string_view key) {
  return v.is_object() ? plv_json::find(v, key) : nullptr;
}

bool is_word(char c) { return plv_base::ascii::is_alnum(c) || c == '_'; }

// The text with the face of every font tag set to `escaped`.
std::string with_font_face(const std::string& text, std::string_view escaped) {
  // ASCII lowering keeps the length, so offsets found in lower also hold in text.
  const std::string lower = plv_base::ascii::lower(text);
  std::string out;
  std::size_t pos = 0;  // copied up to here
  for (std::size_t at = lower.find("<font"); at != std::string::npos;
       at = lower.find("<font", at + 5)) {
    // A tag opening inside a face value already replaced lies before pos; taking it would make the
    // copy length below wrap around.
    if (at < pos) continue;
    if (at + 5 < lower.size() && is_word(lower[at + 5])) continue;  // "<fonts" is no font tag
    const std::size_t close = lower.find('>', at + 5);
    const std::size_t end = close == std::string::npos ? lower.size() : close;
    std::size_t face = std::string::npos;
    for (std::size_t f = lower.find("face=\"", at + 5); f != std::string::npos && f < end;
         f = lower.find("face=\"", f + 1)) {
      if (is_word(lower[f - 1])) continue;  // the "face" of "typeface"
      // A value without a closing quote is left alone, as its end is unknown.
      if (lower.find('"', f + 6) == std::string::npos) continue;
      // Later matches overwrite earlier ones, so the last face in the tag is the one replaced.
      face = f;
    }
    if (face == std::string::npos) continue;
    out.append(text, pos, face + 6 - pos);
    out += escaped;
    // pos is left on the closing quote, so the next copy starts with it and the old value is
    // dropped.
    pos = lower.find('"', face + 6);
  }
  out.append(text, pos, std::string::npos);
  return out;
}

}  // namespace

Entries collect(const Value& document, std::string_view name) {
  Entries out;
  std::vector<std::string> stack;
  walk_children(document, stack, name, out);
  return out;
}

// Counts string values exactly as written, in walk order. The strict comparison below lets the
// first one seen win a tie: "a", "b", "b", "a" gives "a".
std::optional<std::string> dominant_value(const Value& document, std::string_view name) {
  std::vector<std::pair<std::string, std::size_t>> counts;
  for (const auto& [p, v] : collect(document, name)) {
    if (!v.is_string()) continue;
    const std::string& s = v.get_ref<const std::string&>();
    auto it =
        std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == s; });
    if (it == counts.end()) {
      counts.emplace_back(s, 1);
    } else {
      ++it->second;
    }
  }
  const std::pair<std::string, std::size_t>* best = nullptr;
  for (const auto& c : counts)
    if (!best || c.second > best->second) best = &c;
  if (!best) return std::nullopt;
  return best->first;
}

// Returns the first set whose palette, repeated as needed, yields the legend colours. With three
// palette colours the fourth legend colour is compared with the first again. The index means
// something only with true: it is 0 when there was nothing to compare and sets.size() when no set
// matched.
std::pair<bool, std::size_t> matching_set(const Value& document, std::span<const ColourSet> sets) {
  std::vector<std::string> legend;
  const Value* legend_node = member_of(document, "legend");
  const Value* colours = legend_node ? member_of(*legend_node, "colors") : nullptr;
  if (colours && colours->is_array())
    for (const Value& v : *colours)
      if (v.is_string()) legend.push_back(v.get<std::string>());
  if (legend.empty() || sets.empty()) return {false, 0};
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const std::vector<std::string> palette = hashed_colours(member_of(sets[i].style, "palette"));
    if (palette.empty()) continue;
    bool all = true;
    for (std::size_t k = 0; k < legend.size() && all; ++k)
      all = plv_base::ascii::iequal(legend[k], palette[k % palette.size()]);
    if (all) return {true, i};
  }
  return {false, sets.size()};
}

std::vector<settings::Write> step_text_size(const Value& document, std::int32_t d) {
  std::vector<settings::Write> out;
  for (auto& [p, v] : collect(document, "fontSize")) {
    double g = 0;
    if (v.is_string()) {
      // This is the prefix-reading parse_float, so "12px" counts as 12; its new size is written as
      // a plain number.
      g = parse_float(v.get_ref<const std::string&>());
    } else if (v.is_number()) {
      g = v.get<double>();
    } else {
      continue;
    }
    // Sizes outside 6 to 96 are not touched, rather than pulled into the range.
    if (!std::isfinite(g) || !(g > 0) || g < 6 || g > 96) continue;
    // Rounds to the nearest half: 10.3 with d = 1 gives floor(22.6 + 0.5) * 0.5 = 11.5.
    double h = std::floor((g + d) * 2 + 0.5) * 0.5;
    if (h < 6) h = 6;
    if (h > 96) h = 96;
    // A size already at its limit clamps back to itself and yields no write, which is how
    // can_step_text_size comes to report false.
    if (h == g) continue;
    Value size =
        h == std::trunc(h) && std::fabs(h) < 9e15 ? Value(static_cast<std::int64_t>(h)) : Value(h);
    out.push_back({std::move(p), std::move(size)});
  }
  return out;
}

bool can_step_text_size(const Value& document, std::int32_t d) {
  return !step_text_size(document, d).empty();
}

std::vector<settings::Write> set_font_family(const Value& document, std::string_view family) {
  std::vector<settings::Write> out;
  for (auto& [p, v] : collect(document, "fontFamily")) {
    if (v.is_string() && v.get_ref<const std::string&>() == family) continue;
    out.push_back({std::move(p), Value(family)});
  }
  for (const char* key : {"title", "subtitle", "footnote"}) {
    const Value* element = member_of(document, key);
    if (!element || !element->is_object()) continue;
    const Value* f = plv_json::find(*element, "fontFamily");
    // collect does not list a missing or null family, so this adds no second write for a path
    // handled above.
    if (!f || f->is_null()) out.push_back({std::string(key) + ".fontFamily", Value(family)});
  }
  std::string escaped;
  // The family goes between double quotes in the tag, so a quote of its own would end the value
  // early.
  for (char c : family) {
    if (c == '"') {
      escaped += "&quot;";
    } else {
      escaped += c;
    }
  }
  for (auto& [p, v] : collect(document, "text")) {
    if (!v.is_string()) continue;
    const std::string& text = v.get_ref<const std::string&>();
    std::string rewritten = with_font_face(text, escaped);
    if (rewritten != text) out.push_back({std::move(p), Value(std::move(rewritten))});
  }
  return out;
}

std::vector<settings::Write> set_colour_writes(const Value& document, const Value& style,
                                               std::uint64_t needed, Applier applier) {
  if (!applier) return {};
  Value s = style;
  const std::vector<std::string> palette = hashed_colours(member_of(s, "palette"));
  if (!palette.empty()) {
    // The palette is repeated to cover the needed count and the existing legend: three colours
    // with needed 5 become a, b, c, a, b.
    std::uint64_t m = std::max<std::uint64_t>(palette.size(), needed);
    const Value* legend = member_of(document, "legend");
    const Value* colours = legend ? member_of(*legend, "colors") : nullptr;
    if (colours && colours->is_array()) m = std::max<std::uint64_t>(m, colours->size());
    Value repeated = Value::array();
    for (std::uint64_t k = 0; k < m; ++k) repeated.push_back(palette[k % palette.size()]);
    s["palette"] = std::move(repeated);
  }
  const std::optional<Value> changed = applier(document, s);
  if (!changed) return {};
  std::vector<settings::Write> all;
  std::vector<std::string> stack;
  diff(document, *changed, stack, all);
  std::vector<settings::Write> out;
  for (settings::Write& w : all)
    if (is_colour_path(w.path)) out.push_back(std::move(w));
  return out;
}

// Walks the members of the new value only, so a member that was removed yields no write. Arrays
// are compared and written whole, and so is an object that had no object before it. The stack must
// hold the path of the two values and is restored on return.
void diff(const Value& old_value, const Value& new_value, std::vector<std::string>& stack,
          std::vector<settings::Write>& out) {
  if (old_value.is_object() && new_value.is_object()) {
    // A member absent before compares as null, so adding a null member is no change.
    static const Value kNull;
    for (auto item : new_value.items()) {
      const Value* before = plv_json::find(old_value, item.key());
      stack.push_back(item.key());
      diff(before ? *before : kNull, item.value(), stack, out);
      stack.pop_back();
    }
    return;
  }
  if (plv_json::equal(old_value, new_value)) return;
  out.push_back({joined(stack), new_value});
}

bool is_colour_path(std::string_view path) {
  // The suffix includes the dot, so a "fontColor" at the root does not match.
  return path == "legend.colors" || path == "title.text" || path == "subtitle.text" ||
         path == "footnote.text" || path.ends_with(".fontColor");
}

std::optional<commands::Command> command(const Value& document,
                                         const std::vector<settings::Write>& writes) {
  const Value* type = member_of(document, "chartType");
  const std::optional<std::string> chart_type =
      type && type->is_string() ? std::optional<std::string>(type->get<std::string>())
                                : std::nullopt;
  std::vector<commands::Command> allowed;
  for (const settings::Write& w : writes) {
    // A refused write is dropped without a message and the others still go through.
    if (!settings::check_write(w, chart_type, settings::Surface::Ui).empty()) continue;
    allowed.push_back(commands::Command::set_property(w.path, w.value));
  }
  if (allowed.empty()) return std::nullopt;
  return commands::Command::composite(std::move(allowed));
}

// Keeps the colour members of a style and drops the rest. Dotted names such as "title.color" are
// single keys in the result, not nested objects; with none set there is no style.
std::optional<Value> colour_style(const Value& source) {
  Value out = Value::object();
  for (const char* key : {"palette", "title.color", "subtitle.color", "axisLabels.color",
                          "legend.color", "dataLabels.color", "totals.color"}) {
    const Value* v = member_of(source, key);
    if (v && !v->is_null()) out[key] = *v;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace plv_pptx_ui_model::menus::quick_style
