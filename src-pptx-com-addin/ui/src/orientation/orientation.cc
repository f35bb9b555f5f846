/*
 * Brings the axes of a chart document in line with its orientation: horizontal puts the domain
 * axis on the left and the primary range at the bottom, vertical the other way round.
 * ensure_axes_match edits the document in place: it copies the axis entries out by id, sends them
 * through place for their new side and fills the sides left free. When the domain and the primary
 * range already sit correctly, the axes are not rebuilt.
 */
#include "plv_pptx_ui/orientation.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace plv_pptx_ui::orientation {

namespace {

using plv_json::Value;

constexpr std::array<std::string_view, 4> kSides = {"left", "right", "top", "bottom"};

std::optional<std::string_view> id_of(const Value& entry) {
  const Value* id = plv_json::find(entry, "id");
  if (id && id->is_string()) return std::string_view(id->get_ref<const std::string&>());
  return std::nullopt;
}

// An entry without a string id gives nullopt, which compares unequal to the wanted id, so it
// cannot match.
bool side_is(const Value& axes, std::string_view side, std::string_view id) {
  const Value* entry = plv_json::find(axes, side);
  return entry && id_of(*entry) == id;
}

Value filler(std::string_view side) {
  Value title = Value::object({{"id", Value("multiline-" + std::string(side) + "-title")},
                               {"text", Value("")},
                               {"visible", Value(false)}});
  return Value::object({{"id", Value("unused")},
                        {"enabled", Value(false)},
                        {"visible", Value(false)},
                        {"scaleType", Value("band")},
                        {"labels", Value::object({{"visible", Value(false)}})},
                        {"axisTitle", std::move(title)}});
}

// Swaps the next to last dash-separated piece for the side: multiline-left-title with bottom
// becomes multiline-bottom-title. An id without a dash comes back unchanged.
std::string with_side(const std::string& id, std::string_view side) {
  std::vector<std::string> pieces;
  std::size_t from = 0;
  for (;;) {
    const auto dash = id.find('-', from);
    pieces.push_back(id.substr(from, dash == std::string::npos ? std::string::npos : dash - from));
    if (dash == std::string::npos) break;
    from = dash + 1;
  }
  if (pieces.size() < 2) return id;
  pieces[pieces.size() - 2] = std::string(side);
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i) out += '-';
    out += pieces[i];
  }
  return out;
}

}  // namespace

// Works on its own copy of the entry, which lets ensure_axes_match put one unknown entry on
// several sides.
Value place(Value entry, std::string_view side) {
  if (!entry.is_object()) return entry;
  entry["position"] = Value(side);
  if (auto t = entry.find("axisTitle"); t != entry.end() && t->is_object()) {
    Value& title = *t;
    const Value* id = plv_json::find(title, "id");
    if (id && id->is_string() && !id->get_ref<const std::string&>().empty()) {
      title["id"] = Value(with_side(id->get_ref<const std::string&>(), side));
    }
    title["rotation"] = Value(side == "left" ? -90 : side == "right" ? 90 : 0);
  }
  // The labels of the domain axis carry a position of their own, which has to follow the axis.
  if (id_of(entry) == "domain") {
    Value* labels = nullptr;
    if (auto it = entry.find("labels"); it != entry.end() && it->is_object()) labels = &*it;
    if (labels) (*labels)["position"] = Value(side);
  }
  return entry;
}

void ensure_axes_match(Value& document) {
  if (!document.is_object()) return;
  const Value* orientation = plv_json::find(document, "orientation");
  const bool horizontal =
      orientation && orientation->is_string() && orientation->get_ref<const std::string&>() == "horizontal";
  // Anything but the string horizontal, a missing key included, is stored as vertical. This
  // happens even if the axes then need no change.
  document["orientation"] = Value(horizontal ? "horizontal" : "vertical");

  auto it = document.find("axes");
  if (it == document.end() || !it->is_object()) return;
  Value& axes = *it;
  const std::string_view category_side = horizontal ? "left" : "bottom";
  const std::string_view value_side = horizontal ? "bottom" : "left";
  if (side_is(axes, category_side, "domain") && side_is(axes, value_side, "primaryRange")) return;

  // Copies rather than pointers, since axes is replaced at the end. If two entries share an id,
  // the one on the later side in kSides wins.
  std::optional<Value> domain, primary, secondary, unknown;
  for (const auto side : kSides) {
    const Value* entry = plv_json::find(axes, side);
    // Entries that are not objects cannot carry a position: they are left out.
    if (!entry || !entry->is_object()) continue;
    const auto id = id_of(*entry);
    if (id == "domain") {
      domain = *entry;
    } else if (id == "primaryRange") {
      primary = *entry;
    } else if (id == "secondaryRange") {
      secondary = *entry;
    } else {
      unknown = *entry;
    }
  }
  Value placed = Value::object();
  const std::array<std::pair<std::optional<Value>*, std::string_view>, 3> order = {{
      {&domain, horizontal ? "left" : "bottom"},
      {&primary, horizontal ? "bottom" : "left"},
      {&secondary, horizontal ? "top" : "right"},
  }};
  for (const auto& [entry, side] : order) {
    if (*entry) placed[side] = place(std::move(**entry), side);
  }
  for (const auto side : kSides) {
    if (placed.contains(side)) continue;
    // The last unrecognised entry is repeated on every side still free; without one, a free side
    // gets a disabled filler. After this loop all four sides are present.
    placed[side] = place(unknown ? *unknown : filler(side), side);
  }
  axes = std::move(placed);
}

}  // namespace plv_pptx_ui::orientation
