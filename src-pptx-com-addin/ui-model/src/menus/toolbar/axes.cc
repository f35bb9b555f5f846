// Axis sides: where an axis of a role stands, the value-axis toggle, whether
// a selected axis can move, the side of a selected axis element, and the
// connector settings' lookup.
#include "menus/toolbar/common.h"

namespace plv_pptx_ui_model::menus::toolbar {

using plv_json::Value;

// Tries left, right, bottom, top in that order and returns the first side whose axis has exactly
// this role as its text id, so left wins if two sides carry the same one. A missing "axes" object
// or side is just no match, since member passes null through.
std::optional<std::string> position_for_role(const Value& document, std::string_view role) {
  for (auto side : detail::kSides) {
    const Value* id = detail::member(detail::member(detail::member(document, "axes"), side), "id");
    if (detail::is_text(id, role)) return std::string(side);
  }
  return std::nullopt;
}

namespace {

std::string_view side_label(std::string_view side) {
  if (side == "left") return "Left axis";
  if (side == "right") return "Right axis";
  if (side == "bottom") return "Bottom axis";
  return "Top axis";
}

}  // namespace

Value axis_toggle_options(const Value& document) {
  const std::string primary = position_for_role(document, "primaryRange").value_or("left");
  const std::string secondary = position_for_role(document, "secondaryRange").value_or("right");
  Value first = detail::icon_option(side_label(primary), "primaryRange");
  Value second = detail::icon_option(side_label(secondary), "secondaryRange");
  // The pair is reordered so that the options read left before right and top before bottom. With
  // primaryRange on the right and secondaryRange on the left, the labels become "Left axis",
  // "Right axis"; each option moves as a whole, so its value still names the role and not the
  // side.
  const bool swapped =
      (primary == "right" || primary == "bottom") && (secondary == "left" || secondary == "top");
  Value out = Value::array();
  if (swapped) std::swap(first, second);
  out.push_back(std::move(first));
  out.push_back(std::move(second));
  return out;
}

// Names the pair of sides an axis can move between, or nothing when it stays put. axis_line_module
// compares the two result texts literally, so they must change together. Any orientation other
// than "vertical" gives range axes "bottom-top".
std::optional<std::string> axis_position_swap_kind(std::string_view chart_type,
                                                   std::string_view orientation,
                                                   const std::optional<std::string>& axis_id) {
  if (!axis_id || axis_id->empty()) return std::nullopt;
  if (*axis_id == "primaryRange" || *axis_id == "secondaryRange")
    return orientation == "vertical" ? "left-right" : "bottom-top";
  // The domain axis can move in scatter and bubble charts only, and orientation plays no part
  // there.
  if (*axis_id == "domain" && (chart_type == "scatter" || chart_type == "bubble"))
    return "bottom-top";
  return std::nullopt;
}

// Asks three sources in turn: the attribute, the classes, then the enclosing group's id. The
// attribute and the group id are returned as they stand, without a comparison with kSides.
std::optional<std::string> detect_axis_position(const Target& target) {
  if (auto v = detail::nonempty_attr(target, "data-axis-position")) return v;
  std::string joined;
  // The space between classes keeps a match from running across two of them. The search is for
  // "-left" and the like anywhere in the text, and when several sides occur the order of kSides
  // decides, not the order of the classes.
  for (const auto& c : target.classes) {
    if (!joined.empty()) joined += ' ';
    joined += c;
  }
  for (auto side : detail::kSides)
    if (joined.find("-" + std::string(side)) != std::string::npos) return std::string(side);
  // An enclosing group without a side records the empty text: no side.
  if (target.ancestors.group_id && !target.ancestors.group_id->empty())
    return *target.ancestors.group_id;
  return std::nullopt;
}

// Takes the value before the tooltip, while icon_option takes the tooltip first, hence the crossed
// arguments below.
Value position_toggle(std::string_view first_value, std::string_view first_tooltip,
                      std::string_view second_value, std::string_view second_tooltip) {
  Value options = Value::array();
  options.push_back(detail::icon_option(first_tooltip, first_value));
  options.push_back(detail::icon_option(second_tooltip, second_value));
  return Value::object({{"options", std::move(options)}, {"type", "segmentedToggle"}});
}

// Only null or absence passes the lookup on to the next source. Unlike or_default, this keeps 0,
// false and an empty text, so an override width of 0 wins over a base width of 2.
Value connector_setting(const Value* override_object, const Value* base, std::string_view key,
                        Value fallback) {
  if (const Value* v = detail::member(override_object, key); detail::present(v)) return *v;
  if (const Value* v = detail::member(base, key); detail::present(v)) return *v;
  return fallback;
}

}  // namespace plv_pptx_ui_model::menus::toolbar
