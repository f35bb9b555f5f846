/*
 * Applies a style to the selected axis labels and keeps the stored overrides as small as possible.
 * The selected ids are parsed into an axis and its ticks, which decide whether the style goes to
 * the axis or to single ticks. The change is made on a copy of the document, where redundant
 * overrides are then removed in a fixed order. The copy is finally compared with the original, and
 * a difference becomes one edit of the axis' labels object.
 */
#include "plv_pptx_ui_model/menus/axis_label_style.h"

#include <algorithm>

#include "menus/reading.h"
#include "plv_pptx_ui_model/path.h"

namespace plv_pptx_ui_model::menus::axis_label_style {

using plv_json::Value;

namespace {

const Value* member_of(const Value& v, std::string_view key) {
  return v.is_object() ? plv_json::find(v, key) : nullptr;
}

std::string tick_key(const Tick& tick, bool by_value) {
  return by_value ? tick.text : std::to_string(tick.index);
}

// Returns a member that is certain to be an object: a missing one is created and one of another
// type is replaced.
Value& object_member(Value& object, std::string_view key) {
  Value& member = object[key];
  if (!member.is_object()) member = Value::object();
  return member;
}

// Removes `key` from every object entry of a bucket.
void erase_in_bucket(Value* bucket, std::string_view key) {
  if (!bucket || !bucket->is_object()) return;
  for (auto& entry : *bucket)
    if (entry.is_object()) entry.erase(std::string(key));
}

// The bucket `name` of labels' "overrides", creating nothing.
Value* bucket_of(Value& labels, std::string_view name) {
  if (!labels.is_object()) return nullptr;
  auto overrides = labels.find("overrides");
  if (overrides == labels.end() || !overrides->is_object()) return nullptr;
  auto it = overrides->find(name);
  return it == overrides->end() ? nullptr : &*it;
}

}  // namespace

// Splits at the first two hyphens after the prefix, so the text may hold hyphens itself:
// "axisLabel-left-2--5" gives axis "left", index 2 and text "-5". Without a second hyphen the text
// is empty. An index that does not parse rejects the id.
std::optional<std::pair<std::string, Tick>> parse_key(std::string_view id) {
  constexpr std::string_view kPrefix = "axisLabel-";
  if (!reading::starts_with(id, kPrefix)) return std::nullopt;
  const std::string_view rest = id.substr(kPrefix.size());
  const std::size_t first = rest.find('-');
  if (first == std::string_view::npos) return std::nullopt;
  const std::string_view axis = rest.substr(0, first);
  const std::string_view after = rest.substr(first + 1);
  const std::size_t second = after.find('-');
  const std::string_view index_text = after.substr(0, second);
  const std::string_view value_text =
      second == std::string_view::npos ? std::string_view() : after.substr(second + 1);
  const auto index = path::parse_index(index_text);
  if (!index) return std::nullopt;
  return std::pair<std::string, Tick>{std::string(axis), Tick{std::string(value_text), *index}};
}

// Ids that are not axis labels are skipped, but labels from two different axes give nullopt, since
// one command changes one axis.
std::optional<Scope> scope_of(std::span<const std::string> ids, std::span<const Tick> ticks) {
  Scope out;
  bool any = false;
  for (const std::string& id : ids) {
    auto parsed = parse_key(id);
    if (!parsed) continue;
    if (!any) {
      out.axis = parsed->first;
      any = true;
    } else if (parsed->first != out.axis) {
      return std::nullopt;
    }
    out.ticks.push_back(std::move(parsed->second));
  }
  if (!any) return std::nullopt;
  // One label is Single even if the axis has just one tick. Beyond that, the counts alone decide
  // between Axis and Several, so the ids are expected to be distinct.
  if (out.ticks.size() == 1) {
    out.kind = Kind::Single;
  } else {
    out.kind = out.ticks.size() == ticks.size() ? Kind::Axis : Kind::Several;
  }
  return out;
}

// Tells which bucket holds the live overrides: keyed by label text for these charts and sides, by
// tick index otherwise.
bool uses_value_key_in(const Value& document, std::string_view axis) {
  const std::string type = reading::chart_type(document);
  return type == "scatter" || type == "bubble" || axis == "left" || axis == "right";
}

std::optional<std::string> normalize(std::string_view key, const Value* value) {
  return reading::canonical_style(key, value, "");
}

// The order matters: write the style, drop stale overrides, drop those equal to the axis style,
// lift a shared style to the axis, then remove empty entries. An axis without a labels object
// gives nullopt.
std::optional<Value> apply(const Value& document, std::string_view axis, std::string_view key,
                           const Value& value, Kind kind, std::span<const Tick> keys,
                           std::span<const Tick> ticks) {
  Value out = document;
  Value* labels_ptr = path::get_mut(out, "axes." + std::string(axis) + ".labels");
  if (!labels_ptr || !labels_ptr->is_object()) return std::nullopt;
  Value& labels = *labels_ptr;
  const bool by_value = uses_value_key_in(document, axis);
  const char* active = by_value ? "byValue" : "byIndex";

  if (kind == Kind::Axis) {
    labels[key] = value;
    // Both buckets are cleared, so no tick override of this key can hide the new axis style.
    erase_in_bucket(bucket_of(labels, "byIndex"), key);
    erase_in_bucket(bucket_of(labels, "byValue"), key);
  } else {
    for (const Tick& tick : keys) {
      Value& overrides = labels["overrides"];
      // Unusable overrides are replaced as a whole. Both buckets are then ensured, though only the
      // active one receives the style.
      if (!overrides.is_object())
        overrides = Value::object({{"byIndex", Value::object()}, {"byValue", Value::object()}});
      object_member(overrides, "byIndex");
      object_member(overrides, "byValue");
      Value& entry = object_member(overrides[active], tick_key(tick, by_value));
      entry[key] = value;
    }
  }

  // Keys without a canonical form skip the clean-up. The later steps dereference normalize
  // unchecked, so a key accepted here must also give a result for any stored value.
  if (!normalize(key, nullptr)) return out;
  std::vector<std::string> shown;
  shown.reserve(ticks.size());
  for (const Tick& tick : ticks) shown.push_back(tick_key(tick, by_value));

  // Overrides of ticks no longer shown go, unless they hide their label.
  if (Value* bucket = bucket_of(labels, active); bucket && bucket->is_object()) {
    // Keys are collected first, because erasing entries while walking the bucket would break the
    // iteration.
    std::vector<std::string> stale;
    for (auto item : bucket->items()) {
      const Value& entry = item.value();
      // The mere presence of "visible" protects an entry, whatever its value.
      if (!entry.is_object() || plv_json::find(entry, "visible")) continue;
      if (std::find(shown.begin(), shown.end(), item.key()) == shown.end())
        stale.push_back(item.key());
    }
    for (const std::string& k : stale) bucket->erase(k);
  }
  // Overrides equal to the axis style.
  const std::string base = *normalize(key, member_of(labels, key));
  // The comparison uses canonical forms, so two spellings of one style count as equal. The base is
  // read after the write above and so includes a style just set on the axis.
  for (const char* name : {"byIndex", "byValue"}) {
    Value* bucket = bucket_of(labels, name);
    if (!bucket || !bucket->is_object()) continue;
    for (auto& entry : *bucket) {
      const Value* member = member_of(entry, key);
      if (member && *normalize(key, member) == base) entry.erase(std::string(key));
    }
  }
  // A style every shown tick has becomes the axis style.
  if (!shown.empty()) {
    Value* bucket = bucket_of(labels, active);
    std::optional<std::string> shared;
    bool uniform = true;
    // A tick without its own value takes the axis style. With a black axis and three ticks, two
    // already red, turning the third red makes all three red, so red moves to the axis and the
    // tick values go.
    for (const std::string& k : shown) {
      const Value* entry = bucket && bucket->is_object() ? plv_json::find(*bucket, k) : nullptr;
      const Value* member = entry ? member_of(*entry, key) : nullptr;
      const std::string effective = *normalize(key, member ? member : member_of(labels, key));
      if (!shared) {
        shared = effective;
      } else if (effective != *shared) {
        uniform = false;
        break;
      }
    }
    if (uniform) {
      // The canonical form is stored, not the value as given. This happens even if no tick had an
      // override, in which case the axis style is simply rewritten in that form.
      labels[key] = *shared;
      erase_in_bucket(bucket_of(labels, active), key);
    }
  }
  // Empty overrides.
  for (const char* name : {"byIndex", "byValue"}) {
    // Must run last, since the steps above can leave entries with no members.
    Value* bucket = bucket_of(labels, name);
    if (!bucket || !bucket->is_object()) continue;
    std::vector<std::string> empty;
    for (auto item : bucket->items())
      if (item.value().is_object() && item.value().empty()) empty.push_back(item.key());
    for (const std::string& k : empty) bucket->erase(k);
  }
  return out;
}

std::optional<commands::Command> command(
    const Value& document, std::string_view key, const Value& value,
    std::span<const std::string> selected,
    std::span<const std::pair<std::string, Tick>> scene_ticks) {
  // The first pass serves to learn the axis; its kind is meaningless because no ticks were given.
  // The second pass compares the selection with the ticks of that axis.
  const std::optional<Scope> first = scope_of(selected, {});
  if (!first) return std::nullopt;
  std::vector<Tick> axis_ticks;
  for (const auto& [axis, tick] : scene_ticks)
    if (axis == first->axis) axis_ticks.push_back(tick);
  const std::optional<Scope> scope = scope_of(selected, axis_ticks);
  if (!scope) return std::nullopt;
  const std::optional<Value> changed =
      apply(document, scope->axis, key, value, scope->kind, scope->ticks, axis_ticks);
  if (!changed) return std::nullopt;
  const std::string p = "axes." + scope->axis + ".labels";
  std::vector<commands::Edit> edits;
  const Value* before = path::get(document, p);
  const Value* after = path::get(*changed, p);
  // The whole labels object is written at once. If nothing changed, the command is still returned
  // with no edits, which differs from the nullopt given when the style cannot be applied.
  if (after && (!before || !plv_json::equal(*before, *after)))
    edits.push_back(commands::Edit::set(p, *after));
  commands::Command c;
  c.body = commands::Edits{std::move(edits), {}};
  c.kind = commands::Command::Kind::AxisLabelStyle;
  return c;
}

}  // namespace plv_pptx_ui_model::menus::axis_label_style
