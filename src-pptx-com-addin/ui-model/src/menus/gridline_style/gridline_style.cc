/*
 * Turns a selection of gridline ids and a set of style values into one edit of an axis's gridlines
 * object. scope_of first decides whether the ids stand for one line, several, or the whole axis,
 * and command then writes either the axis style or overrides per tick. In both cases it keeps the
 * overrides down to what differs from the axis style.
 */
#include "plv_pptx_ui_model/menus/gridline_style.h"

#include "menus/reading.h"
#include "plv_pptx_ui_model/menus/parse_float.h"
#include "plv_pptx_ui_model/path.h"
#include "plv_pptx_ui_model/settings.h"

namespace plv_pptx_ui_model::menus::gridline_style {

using plv_json::Value;

namespace {

// (axis, value text) of "gridLine-{axis}-{value}".
std::optional<std::pair<std::string_view, std::string_view>> gridline_parts(std::string_view id) {
  constexpr std::string_view kPrefix = "gridLine-";
  if (!reading::starts_with(id, kPrefix)) return std::nullopt;
  const std::string_view rest = id.substr(kPrefix.size());
  // Splitting at the first dash keeps a negative value whole: "gridLine-left--5" gives "left" and
  // "-5".
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  return std::pair{rest.substr(0, dash), rest.substr(dash + 1)};
}

// Numbers compare by value (1 and 1.0 alike), anything else as JSON.
bool same_style_value(const Value& a, const Value& b) {
  if (a.is_number() && b.is_number()) return a.get<double>() == b.get<double>();
  return plv_json::equal(a, b);
}

// An override holding nothing the axis style does not hold alike.
bool redundant(const Value& o, const Value& g) {
  for (const char* k : {"visible", "color", "width", "dashArray", "opacity"}) {
    const Value* mine = plv_json::find(o, k);
    if (!mine) continue;
    const Value* base = plv_json::find(g, k);
    if (!base || !same_style_value(*mine, *base)) return false;
  }
  return true;
}

}  // namespace

std::optional<Scope> scope_of(std::span<const std::string> selected,
                              std::span<const std::string> scene) {
  Scope out;
  bool any = false;
  for (const std::string& id : selected) {
    const auto parts = gridline_parts(id);
    if (!parts) continue;
    if (!any) {
      out.axis = std::string(parts->first);
      any = true;
    } else if (parts->first != out.axis) {
      // One edit covers one axis, so a selection across two axes has no scope.
      return std::nullopt;
    }
    // The key is made from the parsed number, so it does not depend on how the id spells it.
    out.tick_keys.push_back(settings::js_number(parse_float(parts->second)));
  }
  if (!any) return std::nullopt;
  std::size_t total = 0;
  for (const std::string& key : scene) {
    const auto parts = gridline_parts(key);
    if (parts && parts->first == out.axis) ++total;
  }
  // A single id is Single even if it is the only gridline of its axis.
  if (out.tick_keys.size() == 1) {
    out.kind = Kind::Single;
  } else {
    out.kind = out.tick_keys.size() == total ? Kind::Axis : Kind::Several;
  }
  return out;
}

std::optional<commands::Command> command(const Value& document,
                                         std::span<const std::string> selected,
                                         std::span<const std::string> scene, const Pairs& pairs) {
  const std::optional<Scope> scope = scope_of(selected, scene);
  if (!scope) return std::nullopt;
  const std::string p = "axes." + scope->axis + ".gridlines";
  const Value* found = path::get(document, p);
  if (!found || !found->is_object()) return std::nullopt;
  Value g = *found;
  if (scope->kind == Kind::Axis) {
    for (const auto& [k, v] : pairs) {
      g[k] = v;
      // Looked up again for each pair, because the write to g just above may add a member and
      // invalidate an earlier iterator.
      auto overrides = g.find("overrides");
      if (overrides == g.end() || !overrides->is_object()) continue;
      // Keys are collected first and erased after the loop, since erasing during iteration would
      // break it.
      std::vector<std::string> emptied;
      for (auto item : overrides->items()) {
        Value& o = item.value();
        if (!o.is_object()) continue;
        o.erase(k);
        if (o.empty()) emptied.push_back(item.key());
      }
      for (const std::string& t : emptied) overrides->erase(t);
    }
  } else {
    // Overrides of another type, or missing ones, become an empty object before the tick keys are
    // added.
    if (!g["overrides"].is_object()) g["overrides"] = Value::object();
    for (const auto& [k, v] : pairs) {
      for (const std::string& t : scope->tick_keys) {
        Value& overrides = g["overrides"];
        Value& o = overrides[t];
        if (!o.is_object()) o = Value::object();
        o[k] = v;
        // Tested after each write, so an override that repeats the axis
        // style never stays.
        if (redundant(o, g)) overrides.erase(t);
      }
    }
  }
  commands::Command c;
  c.body = commands::Edits{{commands::Edit::set(p, std::move(g))}, {}};
  c.kind = commands::Command::Kind::GridlineStyle;
  return c;
}

}  // namespace plv_pptx_ui_model::menus::gridline_style
