/*
 * Builds the context menu entries for axes, gridlines, axis breaks, level lines, shaded regions
 * and arrows. The builders that take a Context first look for a side or an id on the clicked
 * target and return no items when they find none. They then consult the document and the scene
 * facts, and word each toggle as the opposite of the current state. Nothing is changed here: an
 * entry only carries the name of an action.
 */
#include <cmath>

#include "menus/builders/terms.h"
#include "plv_pptx_ui_model/menus/builders.h"
#include "plv_pptx_ui_model/menus/parse_float.h"

namespace plv_pptx_ui_model::menus::builders {

using plv_json::Value;
using namespace terms;

namespace {

// The order decides which side wins when more than one matches, so reordering the list changes
// results.
constexpr std::string_view kSideOrder[] = {"left", "right", "bottom", "top"};

// Names the direction of the gridlines, not of the axis: lines belonging to a left or right axis
// run horizontally. The word becomes part of action names such as "showHorizontalGridlines", so
// its spelling and capital matter.
std::string_view direction_word(std::string_view side) {
  return side == "left" || side == "right" ? "Horizontal" : "Vertical";
}

// A gridline's state: its override when present and not null, else the
// axis's "visible".
bool point_state(const Value& g, std::string_view key) {
  const Value* v = plv_json::find_path(g, {"overrides", key, "visible"});
  // Only null or absence falls back to the axis. An override of false is kept, so with the axis
  // switch on and key "20" set to false, that one line is off and the others are on.
  if (!v || v->is_null()) v = plv_json::find(g, "visible");
  return truthy(v);
}

}  // namespace

// Finds the side whose axis has the given role as its id; the first match in kSideOrder wins.
std::optional<std::string> position_by_role(const Value& document, std::string_view role) {
  for (std::string_view side : kSideOrder) {
    if (is_text(plv_json::find_path(document, {"axes", side, "id"}), role)) return std::string(side);
  }
  return std::nullopt;
}

std::optional<std::string> position_from_classes(const Context& c, std::string_view stem) {
  // Axis classes are tried from the right side first, the other stems from the left. This matters
  // only for a target that carries the classes of several sides.
  static constexpr std::string_view kAxesOrder[] = {"right", "left", "bottom", "top"};
  const bool axes_stem = stem == "contextMenu-axes";
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string_view side = axes_stem ? kAxesOrder[i] : kSideOrder[i];
    if (c.target.classed(std::string(stem) + "-" + std::string(side))) return std::string(side);
  }
  return std::nullopt;
}

// Tells whether the axis on this side has data to show. The domain axis always does, the secondary
// one when any series is bound to it, and the primary one when at least one series is left
// unbound.
bool has_axis_series(const Value& document, const SceneFacts& facts, std::string_view side) {
  const Value* id = plv_json::find_path(document, {"axes", side, "id"});
  if (is_text(id, "domain")) return true;
  if (is_text(id, "secondaryRange")) return !facts.secondary_bound_series.empty();
  if (!is_text(id, "primaryRange")) return false;
  const Value* rows = plv_json::find(document, "seriesData");
  if (!rows || !rows->is_array() || rows->size() < 2) return false;
  if (facts.secondary_bound_series.empty()) return true;
  // The first row is not a series, so `i` runs over one number fewer than there are rows. With
  // four rows it takes 0, 1 and 2: bound series 0 and 2 leave 1 for the primary axis, giving true,
  // while binding all three gives false.
  for (std::size_t i = 0; i + 2 <= rows->size(); ++i) {
    bool bound = false;
    for (const Value& b : facts.secondary_bound_series)
      bound = bound || (b.is_number() && b.get<double>() == static_cast<double>(i));
    if (!bound) return true;
  }
  return false;
}

Items axes(const Context& c) {
  std::optional<std::string> side;
  // The target's own attribute comes before the group id, and class names are the last resort. An
  // attribute that is present but empty ends the search and leads to an empty menu.
  if (auto a = c.target.attr("data-axis-position")) side = std::string(*a);
  else if (c.target.ancestors.group_id) side = *c.target.ancestors.group_id;
  else side = position_from_classes(c, "contextMenu-axes");
  if (!side || side->empty()) return {};
  const std::string base = "axes." + *side;
  const Value* axis = c.at(base);
  if (!truthy(axis)) return {};
  const std::string_view type = c.chart_type();
  const Value* id = plv_json::find(*axis, "id");
  Items out;
  out.push_back(MenuItem::heading("Axis"));
  // Only the two range axes get a visibility toggle here; an axis with another id, such as the
  // domain axis, starts with its title entry.
  if (is_text(id, "secondaryRange"))
    out.push_back(truthy(c.at(base + ".visible")) ? item("Hide secondary axis", "hideRightYAxis")
                                                  : item("Show secondary axis", "showRightYAxis"));
  else if (is_text(id, "primaryRange"))
    out.push_back(truthy(c.at(base + ".visible")) ? item("Hide range axis", "hideYAxis")
                                                  : item("Show range axis", "showYAxis"));
  out.push_back(truthy(c.at(base + ".axisTitle.visible")) ? item("Hide axis title", "hideAxisTitle")
                                                          : item("Show axis title", "showAxisTitle"));
  out.push_back(truthy(c.at(base + ".tickMarks.visible")) ? item("Hide tickmarks", "hideTickMarks")
                                                          : item("Show tickmarks", "showTickMarks"));
  out.push_back(MenuItem::separator());
  out.push_back(MenuItem::heading("Labels"));
  out.push_back(c.facts.axis_label_stats(*side).mostly_hidden ? item("Show all axis labels", "showAxisLabel")
                                                              : item("Hide all axis labels", "hideAxisLabel"));
  const auto it = c.facts.axis_tallies.find(*side);
  // The end() test and the test for a gridline tally must come before the count is read. The
  // section is left out when the side has no gridlines drawn, and always for mekko charts.
  if (type != "mekko" && it != c.facts.axis_tallies.end() && it->second.gridlines &&
      it->second.gridlines->count > 0) {
    const std::string word(direction_word(*side));
    std::string lower = word;
    // Plain ASCII arithmetic is enough because the word is either "Horizontal" or "Vertical". The
    // lower-case copy is for the labels; the action names keep the capital.
    lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
    out.push_back(MenuItem::separator());
    out.push_back(MenuItem::heading("Gridlines"));
    out.push_back(it->second.gridlines->mostly_hidden ? item("Show all " + lower + " gridlines", "show" + word + "Gridlines")
                                                      : item("Hide all " + lower + " gridlines", "hide" + word + "Gridlines"));
  }
  if (is_text(id, "primaryRange") && one_of(type, {"line", "combo", "barMekko", "waterfall", "stackedBar", "clusteredBar"})) {
    out.push_back(MenuItem::separator());
    out.push_back(MenuItem::heading("Break"));
    out.push_back(item("Add break", "addAxisBreak"));
  }
  return out;
}

// Offers a toggle for the clicked line, or for the selected lines when there are several, followed
// by one for all lines of the axis.
Items gridline(const Context& c) {
  const auto side = position_from_classes(c, "contextMenu-gridLine");
  if (!side) return {};
  const auto tick_text = c.target.attr("data-tick-value");
  if (!tick_text) return {};
  const double tick = parse_float(*tick_text);
  if (std::isnan(tick)) return {};
  // Going through a number gives the key one spelling: "20.0" and "20" both look up "20". The
  // label further down still shows the attribute's own text.
  const std::string key = settings::js_number(tick);
  const Value* g = c.at("axes." + *side + ".gridlines");
  if (!truthy(g)) return {};
  // This is the axis switch alone. It decides the wording of the "All" entry, which therefore
  // ignores overrides on single lines.
  const bool axis_state = truthy(plv_json::find(*g, "visible"));
  const std::string word(direction_word(*side));
  const auto lines = selected(c, {"axisLabel", "gridLine"}, {});
  std::size_t judged = 0, on = 0;
  for (const Value* e : lines) {
    if (is_text(plv_json::find(*e, "position"), *side)) {
      ++judged;
      const Value* tv = plv_json::find(*e, "tickValue");
      const Value* ti = plv_json::find(*e, "tickIndex");
      // The tick value names the override; the index stands in when the value is null or absent.
      // With neither, the key is "undefined", which normally finds no override and so takes the
      // axis switch.
      const std::string k = tv && !tv->is_null() ? settings::js_string(*tv)
                            : ti                 ? settings::js_string(*ti)
                                                 : std::string("undefined");
      on += point_state(*g, k) ? 1 : 0;
    }
  }
  Items out;
  // Selected elements on other sides are not judged. With fewer than two on this side the menu
  // speaks of the clicked line by its value; from two on it follows the majority of the selection.
  if (judged < 2) {
    const std::string shown(*tick_text);
    out.push_back(point_state(*g, key) ? item("Hide " + word + " Gridline (" + shown + ")", "hide" + word + "Gridlines")
                                       : item("Show " + word + " Gridline (" + shown + ")", "show" + word + "Gridlines"));
  } else {
    out.push_back(majority_shown(on, judged) ? item("Hide " + word + " gridlines", "hide" + word + "Gridlines")
                                             : item("Show " + word + " gridlines", "show" + word + "Gridlines"));
  }
  out.push_back(axis_state ? item("Hide All " + word + " Gridlines", "hide" + word + "Gridlines")
                           : item("Show All " + word + " Gridlines", "show" + word + "Gridlines"));
  return out;
}

Items break_menu(const Context& c) {
  const auto id = c.target.attr("data-break-id");
  if (!id || id->empty()) return {};
  const auto side = position_by_role(c.document, "primaryRange");
  if (!side) return {};
  const Value* breaks = c.at("axes." + *side + ".breaks");
  if (!breaks || !breaks->is_array()) return {};
  // The id must still be found among the breaks of the primary range axis; an id that no longer
  // exists there gives no menu.
  for (const Value& b : *breaks) {
    if (is_text(plv_json::find(b, "id"), *id)) return {item("Remove break", "removeAxisBreak")};
  }
  return {};
}

Items level_line(const Context& c) {
  const auto id = c.target.attr("data-level-line-id");
  if (!id || id->empty()) return {};
  const Value* lines = c.at("annotations.levelLines");
  if (!lines || !truthy(plv_json::find(*lines, *id))) return {};
  return {item("Remove", "hideLevelLine")};
}

Items shaded_region(const Context& c) {
  const auto id = c.target.attr("data-shaded-region-id");
  if (!id || id->empty()) return {};
  const Value* regions = c.at("annotations.shadedRegions");
  if (!regions || !truthy(plv_json::find(*regions, *id))) return {};
  return {MenuItem::heading("Shaded region"), item("Delete shaded region", "hideLevelLine")};
}

Items arrow(const Context& c) {
  std::optional<std::string_view> id;
  // The first attribute with a non-empty value wins, in this order; empty ones are passed over.
  for (const char* name : {"arrow-line-id", "CAGR-Text-id", "CAGR-Rect-id", "difference-Text-id", "difference-Rect-id",
                           "level-Text-id", "level-Rect-id"}) {
    const auto v = c.target.attr(name);
    if (v && !v->empty()) {
      id = v;
      break;
    }
  }
  if (!id) return {};
  // A family maps ids to entries, and a null entry counts as gone.
  const auto holds = [&](const char* family) {
    const Value* f = c.at(std::string("annotations.") + family);
    const Value* v = f ? plv_json::find(*f, *id) : nullptr;
    return v && !v->is_null();
  };
  // The family that holds the id decides the action. If several held it, the first one tested here
  // would win.
  if (holds("cagrs")) return {item("Remove", "hideCAGRArrow")};
  if (holds("differenceArrows")) return {item("Remove", "hideDifferenceArrow")};
  if (holds("levelArrows")) return {item("Remove", "hideLevelArrow")};
  // The id is on the target but in none of the three families. The menu still gets an entry, with
  // an empty action name and its icon cleared.
  MenuItem remove = item("Remove", "");
  std::get<MenuItem::Item>(remove.value).icon_name.reset();
  return {std::move(remove)};
}

// Scatter charts have no category choice and get a free area instead. Types in neither group get
// no items.
Items shaded_region_items(std::string_view type) {
  if (one_of(type, {"line", "combo", "waterfall", "stackedBar", "stackedArea", "clusteredBar", "stackedBar100",
                    "stackedArea100"}))
    return {item("Shade categories", "showShadedCategories"), item("Shade value range", "showShadedValueRange")};
  if (type == "scatter") return {item("Shade value range", "showShadedValueRange"), item("Shade area", "showShadedArea")};
  return {};
}

}  // namespace plv_pptx_ui_model::menus::builders
