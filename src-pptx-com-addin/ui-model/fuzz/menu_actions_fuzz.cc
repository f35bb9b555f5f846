// Menu rows on mutated charts: the first byte picks the menu route, then
// come an action id and a row label (each ended by a NUL byte) and a JSON
// object {"document", "attrs", "classes", "selection", "legendIndex",
// "facts"}. The row's command by label and by action id is looked up and
// run; no list of the changed document grows past the chart's index bound.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui_model/commands.h"
#include "plv_pptx_ui_model/menus/actions.h"
#include "plv_pptx_ui_model/menus/context.h"
#include "plv_pptx_ui_model/menus/routing.h"
#include "plv_pptx_ui_model/path.h"

namespace {

using plv_json::Value;
namespace menus = plv_pptx_ui_model::menus;

// Lists may keep the length they had; a list that grew stays within the bound.
void check_lists(const Value& after, const Value* before, std::uint64_t bound) {
  if (after.is_array()) {
    const std::size_t had = before && before->is_array() ? before->size() : 0;
    if (after.size() > had && after.size() > bound + 1) std::abort();
    for (std::size_t i = 0; i < after.size(); ++i)
      check_lists(after[i], before && before->is_array() && i < before->size() ? &(*before)[i] : nullptr, bound);
  } else if (after.is_object()) {
    for (const auto& [key, v] : after.items())
      check_lists(v, before && before->is_object() ? plv_json::find(*before, key) : nullptr, bound);
  }
}

// A finite number of the facts, clamped as a laid-out chart's values are.
std::optional<double> fact_number(const Value* v) {
  if (!v || !v->is_number()) return std::nullopt;
  const double d = v->get<double>();
  if (!std::isfinite(d) || std::fabs(d) > 1e12) return std::nullopt;
  return d;
}

std::uint64_t fact_count(const Value* v) {
  const auto d = fact_number(v);
  return d && *d >= 0 ? static_cast<std::uint64_t>(*d) % 100000 : 0;
}

void read_menu_facts(const Value& f, menus::SceneFacts& facts) {
  facts.column_count = fact_count(plv_json::find(f, "columns"));
  facts.series_count = fact_count(plv_json::find(f, "series"));
  if (const Value* c = plv_json::find(f, "categories")) facts.category_count = fact_count(c);
  const Value* domain = plv_json::find(f, "domain");
  if (domain && domain->is_array() && domain->size() == 2) {
    const auto lo = fact_number(&(*domain)[0]), hi = fact_number(&(*domain)[1]);
    if (lo && hi && *lo < *hi) facts.value_domain = std::make_pair(*lo, *hi);
  }
  auto list = [&](const char* key) -> std::optional<std::vector<Value>> {
    const Value* v = plv_json::find(f, key);
    if (!v || !v->is_array()) return std::nullopt;
    return std::vector<Value>(v->begin(), v->end());
  };
  facts.value_range = list("range");
  facts.series_indexes = list("seriesIndexes");
  facts.bar_series_indexes = list("barSeries");
  if (const auto t = list("transitions")) {
    std::vector<double> ascending;
    for (const Value& v : *t)
      if (const auto d = fact_number(&v)) ascending.push_back(*d);
    std::sort(ascending.begin(), ascending.end());
    facts.break_transitions = std::move(ascending);
  }
  if (const auto order = list("mekkoOrder"))
    for (const Value& v : *order)
      facts.mekko_column_order.push_back(static_cast<std::uint32_t>(fact_count(&v)));
  if (const Value* types = plv_json::find(f, "comboTypes"); types && types->is_object()) {
    facts.combo_series_types.emplace();
    for (const auto& [k, v] : types->items())
      if (v.is_string()) (*facts.combo_series_types)[k] = v.get_ref<const std::string&>();
  }
}

std::string_view take(std::string_view& rest) {
  const auto end = rest.find('\0');
  const std::string_view part = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 16384) return 0;
  const auto route = static_cast<menus::routing::MenuRoute>(data[0] % 24);
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string action(take(rest));
  const std::string label(take(rest));
  plv_json::Limits limits;
  limits.max_bytes = 1u << 14;
  limits.max_depth = 32;
  const Value input = plv_json::parse_or(rest, Value::object(), limits);
  const Value* doc_in = input.is_object() ? plv_json::find(input, "document") : nullptr;
  const Value document = doc_in && doc_in->is_object() ? *doc_in : Value::object();
  // A chart without data rows is refused before it is drawn, so no menu of
  // it exists; the index bound is only meaningful over real rows.
  if (const Value* rows = plv_json::find(document, "seriesData"); !rows || !rows->is_array() || rows->size() == 0)
    return 0;
  menus::Target target;
  if (const Value* attrs = input.is_object() ? plv_json::find(input, "attrs") : nullptr; attrs && attrs->is_object())
    for (const auto& [k, v] : attrs->items())
      if (v.is_string()) target.attrs[k] = v.get_ref<const std::string&>();
  if (const Value* classes = input.is_object() ? plv_json::find(input, "classes") : nullptr;
      classes && classes->is_array())
    for (const Value& c : *classes)
      if (c.is_string()) target.classes.push_back(c.get_ref<const std::string&>());
  if (const Value* li = input.is_object() ? plv_json::find(input, "legendIndex") : nullptr; li && li->is_string())
    target.ancestors.legend_index = li->get_ref<const std::string&>();
  target.ancestors.multiline_id = target.attr("data-multiline-id") ? std::optional<std::string>("title") : std::nullopt;
  std::vector<Value> selection;
  if (const Value* sel = input.is_object() ? plv_json::find(input, "selection") : nullptr; sel && sel->is_array())
    for (const Value& s : *sel) selection.push_back(s);
  menus::SceneFacts facts;
  facts.category_count = document.size() % 9;
  facts.has_data_rows = true;
  // The drawn chart's facts the annotation rows place their records by:
  // finite numbers and counts as a laid-out chart gives them.
  if (const Value* f = input.is_object() ? plv_json::find(input, "facts") : nullptr;
      f && f->is_object())
    read_menu_facts(*f, facts);
  const menus::Context context{document, target, selection, facts};
  const std::uint64_t bound = plv_pptx_ui_model::path::index_bound(document);
  for (auto command : {menus::actions::label_command(context, label), menus::actions::command_for(context, route, action)}) {
    if (!command) continue;
    (void)menus::actions::edits_json(*command);
    Value changed = document;
    plv_pptx_ui_model::commands::Host host;
    command->execute(changed, host);
    check_lists(changed, &document, bound);
  }
  return 0;
}
