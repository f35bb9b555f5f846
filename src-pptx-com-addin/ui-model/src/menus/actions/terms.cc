/*
 * Supplies what the menu actions share: fresh annotation keys, default selections, point
 * visibility overrides, small document readings and a JSON form of commands. Key creation combines
 * a clock reading with a process-wide counter, then checks the result against the document and
 * tries again if it is taken. The readings accept missing or malformed members and answer with a
 * default. Apart from the counter, the functions hold no state between calls; point_visibility
 * changes the value passed to it.
 */
#include <chrono>
#include <set>
#include <string>
#include <string_view>

#include "plv_pptx_ui_model/menus/actions.h"
#include "plv_pptx_ui_model/settings.h"

namespace plv_pptx_ui_model::menus::actions {

using plv_json::Value;

namespace keys {

// Shared by all threads. Relaxed ordering is enough, because fetch_add gives each caller a
// different number and no other data is published through it.
std::atomic<std::uint64_t> COUNTER{0};

std::uint64_t wall_clock_ns() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  // A clock set before the epoch gives 0 rather than a huge wrapped number.
  return ns < 0 ? 0 : static_cast<std::uint64_t>(ns);
}

// The same time and counter always give the same ten characters, so a fixed clock makes keys
// repeatable. Uniqueness is not promised here; unique_key checks for it.
std::string mix(std::uint64_t time_ns, std::uint64_t counter) {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::uint64_t state = (counter * 0x9e3779b97f4a7c15ULL) ^ time_ns;
  std::string key;
  key.reserve(10);
  for (int i = 0; i < 10; ++i) {
    // Unsigned overflow is intended and wraps modulo 2^64. The character is taken from the upper
    // bits, because the low bits of such a generator repeat in short cycles.
    state = state * 0x5851f42d4c957f2dULL + 0x14057b7ef767814fULL;
    key.push_back(kAlphabet[(state >> 33) % kAlphabet.size()]);
  }
  return key;
}

}  // namespace keys

namespace {

// Whether an annotation or axis break of the document already uses the key.
// Level lines, shaded regions and breaks are written with the same keys and
// a write under a used key would replace that annotation, so they count
// beside the three arrow collections.
bool key_taken(const Value& document, std::string_view key) {
  static constexpr std::string_view kCollections[] = {"cagrs", "differenceArrows", "levelArrows", "levelLines",
                                                      "shadedRegions"};
  if (!document.is_object()) return false;
  if (const Value* annotations = plv_json::find(document, "annotations"); annotations && annotations->is_object()) {
    for (std::string_view name : kCollections) {
      const Value* collection = plv_json::find(*annotations, name);
      if (collection && collection->is_object() && plv_json::find(*collection, key)) return true;
    }
  }
  const Value* axes = plv_json::find(document, "axes");
  if (!axes || !axes->is_object()) return false;
  for (const auto& [side, axis] : axes->items()) {
    const Value* breaks = axis.is_object() ? plv_json::find(axis, "breaks") : nullptr;
    // Breaks are array items that carry their key in "id", unlike the annotation collections,
    // where the key is the member name.
    if (!breaks || !breaks->is_array()) continue;
    for (const Value& b : *breaks) {
      const Value* id = b.is_object() ? plv_json::find(b, "id") : nullptr;
      if (id && id->is_string() && id->get_ref<const std::string&>() == key) return true;
    }
  }
  return false;
}

}  // namespace

std::string unique_key(const Value& document, const keys::Clock& clock) {
  // Each round takes a new counter value, so the loop moves on to another key even when the clock
  // returns the same time twice.
  for (;;) {
    const std::uint64_t t = clock();
    const std::uint64_t c = keys::COUNTER.fetch_add(1, std::memory_order_relaxed);
    std::string key = keys::mix(t, c);
    if (!key_taken(document, key)) return key;
  }
}

Value selected_series(const Context& context, const Value* value) {
  // A value that is passed in wins even if it is JSON null; the chart type matters only when the
  // pointer itself is null. The default is then JSON null for the listed types and series 0 for
  // the others.
  if (value) return *value;
  const std::string_view type = context.chart_type();
  if (type == "combo" || type == "barMekko" || type == "waterfall" || type == "stackedBar" ||
      type == "stackedBar100")
    return nullptr;
  return 0;
}

Value selected_pair(const Value& fallback, const Value* selected) {
  // Here JSON null counts as no selection, unlike in selected_series.
  return selected && !selected->is_null() ? *selected : fallback;
}

// Stores a point's visibility only where it is needed: showing a point in a series that draws its
// points removes the flag, and the other combinations write it. With
// {"1":{"2":{"visible":false}}}, showing point 2 of series 1 under a true default leaves {}.
void point_visibility(Value& overrides, std::string_view s, std::string_view p, bool visible,
                      bool series_default) {
  if (!overrides.is_object()) return;
  // Existing members that are not objects, null included, are left as they are. The test must
  // precede operator[], which creates a missing member as null; the next lines turn that new null
  // into an object.
  if (overrides.contains(s) && !overrides[s].is_object()) return;
  Value& series = overrides[s];
  if (series.is_null()) series = Value::object();
  if (series.contains(p) && !series[p].is_object()) return;
  Value& point = series[p];
  if (point.is_null()) point = Value::object();
  if (visible && series_default)
    point.erase("visible");
  else
    point["visible"] = visible;
  // The point is pruned before the series, since removing the last point is what makes the series
  // empty.
  if (point.empty()) series.erase(p);
  if (series.empty()) overrides.erase(s);
}

std::uint64_t series_count(const Value& document) {
  const Value* rows = document.is_object() ? plv_json::find(document, "seriesData") : nullptr;
  if (!rows || !rows->is_array() || rows->empty()) return 0;
  // The first row is not counted: four rows mean three series.
  return rows->size() - 1;
}

bool hidden_at(const Context& context, std::string_view path) {
  const Value* v = context.at(path);
  // Requires a stored false. A missing or non-boolean value does not count as hidden.
  return v && v->is_boolean() && !v->get<bool>();
}

std::optional<std::string_view> element_attr(const Context& context, std::string_view name) {
  // A text background takes the attribute from its ancestors and not from itself. The view
  // returned here points into the context, which must outlive it.
  if (context.target.classed("selectable-text-background")) {
    const auto& attrs = context.target.ancestors.attrs;
    if (!attrs) return std::nullopt;
    const auto it = attrs->find(name);
    if (it == attrs->end()) return std::nullopt;
    return std::string_view(it->second);
  }
  return context.target.attr(name);
}

// Counts the distinct labels in the fifth cell of each row after the first. Short rows, nulls and
// blank strings share one empty label, so "A", " A ", null and "" make two groups. The result is
// at least 1, even without data.
std::uint64_t scatter_groups(const Value& document) {
  const Value* rows = document.is_object() ? plv_json::find(document, "seriesData") : nullptr;
  if (!rows || !rows->is_array()) return 1;
  std::set<std::string, std::less<>> labels;
  for (std::size_t i = 1; i < rows->size(); ++i) {
    const Value& row = (*rows)[i];
    const Value* cell = row.is_array() && row.size() >= 5 ? &row[4] : nullptr;
    if (!cell || cell->is_null())
      labels.emplace();
    else if (cell->is_string())
      labels.emplace(settings::js_trim(cell->get_ref<const std::string&>()));
    else
      labels.insert(plv_json::dump(*cell));
  }
  return labels.empty() ? 1 : labels.size();
}

namespace {

// Appends edits in the order they would be met when running the command. Nested composites are
// expanded in place, so their grouping is lost in the output.
void flatten(const commands::Command& command, Value& out) {
  if (const auto* edits = std::get_if<commands::Edits>(&command.body)) {
    for (const commands::Edit& e : edits->edits) {
      using Kind = commands::Edit::Kind;
      switch (e.kind) {
        case Kind::Set: out.push_back(Value::object({{"path", e.path}, {"value", e.value}})); break;
        case Kind::Delete: out.push_back(Value::object({{"delete", e.path}})); break;
        case Kind::Append: out.push_back(Value::object({{"append", e.path}, {"value", e.value}})); break;
        case Kind::RemoveById:
          out.push_back(Value::object({{"removeById", e.path}, {"id", e.id}}));
          break;
        case Kind::Replace: out.push_back(Value::object({{"replace", e.value}})); break;
      }
    }
  } else if (const auto* composite = std::get_if<commands::Composite>(&command.body)) {
    for (const commands::Command& sub : composite->commands) flatten(sub, out);
  } else {
    // A body that is neither edits nor a composite leaves just a marker, without its contents.
    out.push_back(Value::object({{"frame", true}}));
  }
}

}  // namespace

Value edits_json(const commands::Command& command) {
  Value out = Value::array();
  flatten(command, out);
  return out;
}

}  // namespace plv_pptx_ui_model::menus::actions
