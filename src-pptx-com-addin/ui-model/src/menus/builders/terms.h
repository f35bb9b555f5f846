// The words the menu builders share: selected entries of some types, single
// and multi mode, the majority rule, entry texts and plain indexes.
#pragma once

#include <charconv>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui_model/menus/builders.h"
#include "plv_pptx_ui_model/menus/state.h"
#include "plv_pptx_ui_model/settings.h"

namespace plv_pptx_ui_model::menus::builders::terms {

using plv_json::Value;

// The entries of the selection, in order, whose "type" is one of `types`
// and which have every member of `keys` (any value, null too).
inline std::vector<const Value*> selected(const Context& c, std::initializer_list<std::string_view> types,
                                          std::initializer_list<std::string_view> keys) {
  std::vector<const Value*> out;
  for (const Value& entry : c.selection) {
    if (!entry.is_object()) continue;
    const Value* type = plv_json::find(entry, "type");
    if (!type || !type->is_string()) continue;
    bool typed = false;
    for (std::string_view t : types) typed = typed || type->get_ref<const std::string&>() == t;
    if (!typed) continue;
    bool all = true;
    for (std::string_view k : keys) all = all && plv_json::find(entry, k) != nullptr;
    if (all) out.push_back(&entry);
  }
  return out;
}

// Hiding is offered when strictly more than half are shown.
inline bool majority_shown(std::size_t shown, std::size_t judged) {
  return static_cast<double>(shown) > static_cast<double>(judged) * 0.5;
}

// String() of the entry's member, or "undefined" without it.
inline std::string entry_text(const Value& entry, std::string_view member) {
  const Value* v = plv_json::find(entry, member);
  return v ? settings::js_string(*v) : std::string("undefined");
}

// Digits with one optional leading "+", no overflow.
inline std::optional<std::uint64_t> plain_index(std::string_view s) {
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

inline bool exactly_false(const Value* v) { return v && v->is_boolean() && !v->get<bool>(); }
inline bool exactly_true(const Value* v) { return v && v->is_boolean() && v->get<bool>(); }

inline bool is_text(const Value* v, std::string_view s) {
  return v && v->is_string() && v->get_ref<const std::string&>() == s;
}

inline bool one_of(std::string_view s, std::initializer_list<std::string_view> list) {
  for (std::string_view t : list)
    if (s == t) return true;
  return false;
}

inline bool clustered(const Context& c) {
  return c.chart_type() == "clusteredBar" || (c.chart_type() == "combo" && is_text(c.at("combo.barLayout"), "clustered"));
}

inline MenuItem item(std::string label, std::string action) { return MenuItem::label(std::move(label), std::move(action)); }

// The attribute's key as parseInt reads it ("NaN" when absent).
inline std::string attr_key(const Target& t, std::string_view name) { return state::parse_int_key(t.attr(name)); }

// The multi-mode total-label row: hide them when most selected totals show.
// A clustered chart's totals are per series, so the entry's series counts.
inline MenuItem total_labels_row(const Context& c, const std::vector<const Value*>& entries, bool is_clustered) {
  std::size_t shown = 0;
  for (const Value* e : entries) {
    const Value* si = plv_json::find(*e, "seriesIndex");
    std::optional<std::string> s;
    if (is_clustered && si && !si->is_null()) s = entry_text(*e, "seriesIndex");
    shown += state::should_show_total_label(c.document, entry_text(*e, "columnIndex"),
                                            s ? std::optional<std::string_view>(*s) : std::nullopt)
                 ? 1
                 : 0;
  }
  return majority_shown(shown, entries.size()) ? item("Hide total labels", "hideTotalLabel")
                                               : item("Show total labels", "showTotalLabel");
}

}  // namespace plv_pptx_ui_model::menus::builders::terms
