/*
 * Applies a style value to data labels or total labels and keeps the stored overrides small. Label
 * ids become targets with a scope, apply edits a copy of the document, and command compares copy
 * and original to emit only the parts that changed. Where a data label's override lives depends on
 * the chart type; data_label_keys holds that rule for both reading and creating. A value shared by
 * all labels ends up on the group, and overrides hold only what differs.
 */
#include "plv_pptx_ui_model/menus/label_style.h"

#include <limits>
#include <string_view>

#include "menus/reading.h"
#include "plv_pptx_ui_model/path.h"

namespace plv_pptx_ui_model::menus::label_style {

using plv_json::Value;
using reading::truthy;

// Mekko and waterfall types nest by category and then series, the others by series and then
// category. Category 2 of series 1 is mekko.overrides.2.1.dataLabel in the one case and
// bar.series.1.overrides.2.dataLabel in the other.
std::vector<std::string> data_label_keys(const Value& doc, std::uint64_t category,
                                         std::uint64_t series) {
  const std::string type = reading::chart_type(doc);
  const std::string s = series == kTotal ? std::string("total") : std::to_string(series);
  const std::string c = std::to_string(category);
  if (type == "mekko" || type == "barMekko" || type == "waterfall")
    return {type, "overrides", c, s, "dataLabel"};
  return {"bar", "series", s, "overrides", c, "dataLabel"};
}

const Value* child(const Value& value, std::uint64_t i) {
  if (value.is_array()) return i < value.size() ? &value[static_cast<std::size_t>(i)] : nullptr;
  if (value.is_object()) return plv_json::find(value, std::to_string(i));
  return nullptr;
}

Value* child_mut(Value& value, std::uint64_t i) {
  if (value.is_array()) return i < value.size() ? &value[static_cast<std::size_t>(i)] : nullptr;
  if (value.is_object()) {
    auto it = value.find(std::to_string(i));
    return it == value.end() ? nullptr : &*it;
  }
  return nullptr;
}

namespace {

// One ensure step: the node's element or member named `key` exists and is
// no falsy value afterwards; nothing when an index lies past the bound.
Value* ensure(Value& node, std::string_view key, std::uint64_t bound, bool series_list) {
  auto index = path::parse_index(key);
  if (index && node.is_array()) {
    // Without this limit a huge index in an id would make the loop below fill the list with that
    // many nulls.
    if (*index >= bound) return nullptr;
    while (node.size() <= *index) node.push_back(nullptr);
    Value& element = node[static_cast<std::size_t>(*index)];
    if (!truthy(element)) {
      element = Value::object();
      // A new entry of the series list gets its "overrides" object at once, so the next key finds
      // an object to go into.
      if (series_list) element["overrides"] = Value::object();
    }
    return &element;
  }
  // A list met by a name stays a list: replacing it would drop its entries.
  if (node.is_array()) return nullptr;
  if (!node.is_object()) node = Value::object();
  Value& member = node[key];
  if (!truthy(member)) member = Value::object();
  return &member;
}

}  // namespace

// Creates the containers on the way to one label's override so that a write can follow. A step
// that ensure refuses ends the walk, which leaves the override missing, so callers must still
// check for it. Total labels are skipped entirely if the document has no totals group.
void initialize(Family family, Value& doc, const Target& target) {
  const std::uint64_t bound = path::index_bound(doc);
  if (family == Family::TotalLabels) {
    Value* totals = path::get_mut(doc, "annotations.totals");
    if (!totals) return;
    if (!totals->is_object()) *totals = Value::object();
    Value* cur = ensure(*totals, "overrides", bound, false);
    if (cur) cur = ensure(*cur, std::to_string(target.first), bound, false);
    if (cur && target.has_second) ensure(*cur, std::to_string(target.second), bound, false);
    return;
  }
  const std::vector<std::string> keys = data_label_keys(doc, target.first, target.second);
  const bool bar = keys.front() == "bar";
  Value* cur = &doc;
  for (std::size_t i = 0; i < keys.size() && cur; ++i) {
    if (bar && i == 1) {
      // "series" starts as a list whose falsy elements become {"overrides": {}}.
      if (!cur->is_object()) *cur = Value::object();
      Value& series = (*cur)["series"];
      if (!truthy(series)) series = Value::array();
      cur = &series;
      continue;
    }
    cur = ensure(*cur, keys[i], bound, bar && i == 2);
  }
}

namespace {

// "total", or an unsigned decimal with an optional "+"; anything else 0.
std::uint64_t label_index(std::string_view part) {
  if (part == "total") return kTotal;
  return path::parse_index(part).value_or(0);
}

// Passes null through, so lookups can be chained without a check at each step.
const Value* member_at(const Value* v, std::string_view key) {
  return v && v->is_object() ? plv_json::find(*v, key) : nullptr;
}

bool has_member(const Value* v, std::string_view key) { return member_at(v, key) != nullptr; }

void erase_member(Value* v, std::string_view key) {
  if (v && v->is_object()) v->erase(std::string(key));
}

const char* group_path(Family family) {
  return family == Family::DataLabels ? "annotations.dataLabels" : "annotations.totals";
}

}  // namespace

// Reads "dataLabel-2-1" as category 2 of series 1 and ignores ids of the other family. No matching
// id gives no scope.
std::optional<Targets> scope_of(Family family, std::span<const std::string> ids,
                                std::uint64_t category_count, std::uint64_t series_count) {
  const std::string_view prefix = family == Family::DataLabels ? "dataLabel-" : "totalLabel-";
  Targets out;
  for (const std::string& id : ids) {
    if (!reading::starts_with(id, prefix)) continue;
    const std::vector<std::string_view> parts =
        reading::split_all(std::string_view(id).substr(prefix.size()), "-");
    Target t;
    t.first = label_index(parts[0]);
    if (family == Family::DataLabels) {
      // A data label id without a series part means series 0; for totals the missing part is
      // remembered in has_second instead, because it selects a different override.
      t.second = parts.size() > 1 ? label_index(parts[1]) : 0;
    } else {
      t.has_second = parts.size() > 1;
      t.second = t.has_second ? label_index(parts[1]) : 0;
    }
    out.targets.push_back(t);
  }
  if (out.targets.empty()) return std::nullopt;
  // One label is One even in a chart that has only that label, so its value first goes to an
  // override and apply may then move it to the group.
  if (out.targets.size() == 1) {
    out.scope = Scope::One;
  } else {
    std::uint64_t labels = category_count;
    // A product that overflows becomes the largest count, which no real selection reaches, so the
    // scope stays Several.
    if (family == Family::DataLabels &&
        __builtin_mul_overflow(category_count, series_count, &labels))
      labels = std::numeric_limits<std::uint64_t>::max();
    out.scope = out.targets.size() == labels ? Scope::All : Scope::Several;
  }
  return out;
}

std::vector<Target> all_labels(Family family, std::uint64_t category_count,
                               std::uint64_t series_count) {
  std::vector<Target> out;
  if (family == Family::TotalLabels) {
    out.reserve(static_cast<std::size_t>(category_count));
    for (std::uint64_t i = 0; i < category_count; ++i) out.push_back({i, 0, false});
    return out;
  }
  out.reserve(static_cast<std::size_t>(category_count * series_count));
  // Data labels run through all categories of one series before the next series.
  for (std::uint64_t s = 0; s < series_count; ++s)
    for (std::uint64_t p = 0; p < category_count; ++p) out.push_back({p, s, true});
  return out;
}

std::optional<std::string> normalize(std::string_view key, const Value* value) {
  return reading::canonical_style(key, value, "black");
}

// Finds a label's override without creating anything; a missing step, an index past the end or a
// plain value on the way gives null.
const Value* override_of(Family family, const Value& doc, const Target& target) {
  if (family == Family::TotalLabels) {
    const Value* overrides = path::get(doc, "annotations.totals.overrides");
    const Value* label = overrides ? child(*overrides, target.first) : nullptr;
    if (!reading::truthy(label)) return nullptr;
    return target.has_second ? child(*label, target.second) : label;
  }
  const Value* cur = &doc;
  for (const std::string& key : data_label_keys(doc, target.first, target.second)) {
    if (cur->is_object()) {
      cur = plv_json::find(*cur, key);
    } else if (cur->is_array()) {
      const auto index = path::parse_index(key);
      cur = index && *index < cur->size() ? &(*cur)[static_cast<std::size_t>(*index)] : nullptr;
    } else {
      cur = nullptr;
    }
    if (!cur) return nullptr;
  }
  return cur;
}

Value* override_mut(Family family, Value& doc, const Target& target) {
  // Casting const away is allowed here because doc comes in as a non-const reference.
  return const_cast<Value*>(override_of(family, doc, target));
}

std::optional<Value> apply(const Value& doc, Family family, std::string_view key,
                           const Value& value, Scope scope, const std::vector<Target>& targets,
                           const std::vector<Target>& all) {
  // Refuses keys that have no canonical form; the dereferences of normalize below count on this
  // check.
  if (!normalize(key, nullptr)) return std::nullopt;
  const Value* group = path::get(doc, group_path(family));
  if (!group || !group->is_object()) return std::nullopt;
  Value out = doc;
  if (scope == Scope::All) {
    (*path::get_mut(out, group_path(family)))[key] = value;
    // The group's new value would stay hidden behind an override, so the key is removed from each
    // label.
    for (const Target& t : all) erase_member(override_mut(family, out, t), key);
  } else {
    for (const Target& t : targets) {
      initialize(family, out, t);
      Value* o = override_mut(family, out, t);
      // initialize may have stopped early, so the override can still be missing here.
      if (o && o->is_object()) (*o)[key] = value;
    }
  }
  Value* g = path::get_mut(out, group_path(family));
  if (!all.empty() && g) {
    const std::string base = *normalize(key, member_at(g, key));
    // Overrides equal to the group's value go; then a value every label
    // shows moves to the group.
    std::vector<Value*> overrides;
    overrides.reserve(all.size());
    for (const Target& t : all) {
      Value* o = override_mut(family, out, t);
      overrides.push_back(reading::truthy(o) && has_member(o, key) ? o : nullptr);
      if (overrides.back() && *normalize(key, member_at(o, key)) == base) {
        erase_member(o, key);
        overrides.back() = nullptr;
      }
    }
    std::optional<std::string> shared;
    bool uniform = true;
    for (Value* o : overrides) {
      // With a black group and three labels each overridden to red, all effective values are red,
      // so red moves to the group and the overrides lose the key. If one label has no override, it
      // counts as black and nothing moves.
      const std::string effective = o ? *normalize(key, member_at(o, key)) : base;
      if (!shared) {
        shared = effective;
      } else if (*shared != effective) {
        uniform = false;
        break;
      }
    }
    if (uniform && shared) {
      for (Value* o : overrides) erase_member(o, key);
      // The canonical text is stored, which can differ in spelling from the value passed in.
      if (g->is_object()) (*g)[key] = *shared;
    }
  }
  return out;
}

std::optional<commands::Command> command(const Value& doc, Family family, std::string_view key,
                                         const Value& value, std::span<const std::string> ids,
                                         std::uint64_t category_count, std::uint64_t series_count) {
  const std::optional<Targets> scope = scope_of(family, ids, category_count, series_count);
  if (!scope) return std::nullopt;
  const std::vector<Target> all = all_labels(family, category_count, series_count);
  const std::optional<Value> changed =
      apply(doc, family, key, value, scope->scope, scope->targets, all);
  if (!changed) return std::nullopt;
  static const std::vector<const char*> kTotals = {"annotations.totals"};
  // These are the places where apply can store data label styles, whatever the chart type, so the
  // comparison below finds each change it makes.
  static const std::vector<const char*> kData = {"annotations.dataLabels", "bar.series",
                                                 "waterfall.overrides", "mekko.overrides",
                                                 "barMekko.overrides"};
  std::vector<commands::Edit> edits;
  for (const char* p : family == Family::TotalLabels ? kTotals : kData) {
    const Value* before = path::get(doc, p);
    const Value* after = path::get(*changed, p);
    if (!after) continue;
    if (before && plv_json::equal(*before, *after)) continue;
    // The edit replaces the whole value at the path, not just the changed label.
    edits.push_back(commands::Edit::set(p, *after));
  }
  commands::Command c;
  c.body = commands::Edits{std::move(edits), {}};
  c.kind = family == Family::TotalLabels ? commands::Command::Kind::TotalLabelStyle
                                         : commands::Command::Kind::DataLabelStyle;
  return c;
}

}  // namespace plv_pptx_ui_model::menus::label_style
