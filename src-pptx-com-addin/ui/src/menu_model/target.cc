/*
 * Turns one element of a drawn chart into a Target: a tag, class names, attributes, its text and
 * details of its ancestors, which toolbar_for_all hands on to the menu model. target_for is the
 * way in. It finds the element by id, described picks a builder by element kind, and several
 * builders choose further by id prefix or chart type. An id that leads to no element, or to an
 * element without a description, ends at the chart background, so callers are given a target in
 * every case. No state is kept here between calls; what comes back is built from the document and
 * scene passed in.
 */
#include "plv_pptx_ui/menu_model/target.h"

#include <cctype>
#include <charconv>

#include "plv_pptx_engine/model/scatter.h"
#include "plv_pptx_engine/shaded_regions/shaded_regions.h"
#include "plv_pptx_ui/menu_model/labels.h"
#include "plv_pptx_ui/menu_model/laid.h"
#include "plv_pptx_ui_model/menus/bar_toolbars.h"

namespace plv_pptx_ui::menu_model {

using plv_json::Value;
using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;
using plv_pptx_ui_model::menus::AttrMap;
using plv_pptx_ui_model::menus::ParentText;

namespace {

// Reads the type from the document on each call. A document that is not an object, or whose
// "chartType" is missing or not a string, gives an empty string, which equals none of the type
// names compared below and so leads to the plain bar branches.
std::string target_chart_type(const Value& document) {
  const Value* t = document.is_object() ? plv_json::find(document, "chartType") : nullptr;
  return t && t->is_string() ? t->get<std::string>() : std::string();
}

// Removes the prefix as often as it repeats, so "slice-slice-2" becomes "2" just as "slice-2"
// does. The prefix must not be empty: every string starts with an empty one, and the loop would
// never end.
std::string_view strip_leading(std::string_view s, std::string_view prefix) {
  while (s.starts_with(prefix)) s.remove_prefix(prefix.size());
  return s;
}

// Accepts decimal digits with at most one leading "+": "+7" gives 7, while "", "++7", "-7" and
// "7a" give nothing. A number too large for T also gives nothing rather than a wrapped value, so
// callers choose their own fallback.
template <class T>
std::optional<T> read_unsigned(std::string_view s) {
  if (s.starts_with('+')) s.remove_prefix(1);
  // from_chars alone would stop quietly at the first non-digit, so the whole text is checked
  // first.
  if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  T v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Fills in just the tag and classes; whatever a builder does not set afterwards keeps the default
// of Target.
Target make(std::string tag, std::vector<std::string> classes) {
  Target t;
  t.tag = std::move(tag);
  t.classes = std::move(classes);
  return t;
}

// Shared by chart titles, axis titles, footnotes and text boxes. The id m is both the target's own
// id and its multi-line ancestor's id, so it is copied into the first and moved into the second;
// swapping those two lines would leave the first one without its value.
Target multiline_target(std::string m, const Element& e) {
  Target t = make("foreignobject",
                  {"contextMenu", "contextMenu-multiline", "multiline-text", "text-editable",
                   "text-editable-multiLine", "doubleClickable", "selectable-multiline-child"});
  t.id = m;
  t.ancestors.multiline_id = std::move(m);
  t.text = text_of(e);
  return t;
}

// Target for the colour mark of legend entry n, reached through legend_item_target, which works
// out n.
Target legend_colour_target(const Value& document, const Element& e, std::uint32_t n) {
  Target t = make("rect", {"selectable-legend-child", "selectable-text-sibling", "contextMenu",
                           "contextMenu-legend-series-color", "movable"});
  const std::string type = target_chart_type(document);
  // Only the icon of a stacked area chart gets the area fill and series classes; a "legendLine-"
  // mark in the same chart keeps the plain set.
  if (e.id.starts_with("legendIcon-") && (type == "stackedArea" || type == "stackedArea100")) {
    t.classes.push_back("area-legend-fill");
    t.classes.push_back("series" + std::to_string(n));
  }
  t.attrs = {{"data-series-index", std::to_string(n)}};
  t.in_legend = true;
  t.ancestors.legend_index = std::to_string(n);
  return t;
}

// Used for "axisBreak-" elements of both the Line and the Other kind. When no break matches the
// element, the attribute is still present, with an empty value.
Target break_target(const Value& document, const Element& e) {
  Target t = make("path", {"break-handle", "hoverLine", "contextMenu", "contextMenu-break"});
  t.attrs = {{"data-break-id", break_id(document, e.id).value_or("")}};
  return t;
}

// Axis lines and tick marks carry no text themselves, so the first label found for the same side
// lends its attributes and text. If that side has no label, both stay unset and only the side
// identifies the axis.
Target axis_target(const Value& document, const std::vector<Element>& elements, const Element& e) {
  const std::string side = e.side ? std::string(plv_pptx_scene::side_name(*e.side)) : std::string();
  Target t = make("path", {"axis-hover-target", "hoverLine", "selectable-axis-" + side,
                           "contextMenu", "contextMenu-axes", "contextMenu-axes-" + side});
  t.attrs = {{"shape-rendering", "crispEdges"}, {"data-axis-position", side}};
  t.ancestors.group_id = side;
  if (const Element* label = first_label(elements, side)) {
    AttrMap l = label_attrs(document, *label);
    // The map is copied here before the next line moves it away, so the order of the two matters.
    t.ancestors.attrs = l;
    t.parent_text = ParentText{text_of(*label), std::move(l)};
  }
  return t;
}

// Start and end angle of pie slice n as number texts.
std::pair<std::string, std::string> slice_angles(const Value& document, std::string_view n_text) {
  // The slice number counts data rows after the first one, from 0. It may fail to parse, which is
  // treated further down like a number out of range.
  const auto n = read_unsigned<std::uint64_t>(n_text);
  const Value* data = document.is_object() ? plv_json::find(document, "seriesData") : nullptr;
  std::vector<double> values;
  if (data && data->is_array()) {
    bool first = true;
    for (const Value& row : *data) {
      // Entries that are not arrays are passed over without using up a slice number. The first
      // array found is taken as the heading row and is not a slice either.
      if (!row.is_array()) continue;
      if (first) {
        first = false;
        continue;
      }
      // A row with a missing or non-numeric value still adds a 0, and a negative value counts as
      // 0. Leaving such rows out would shift the number of each slice after them.
      double v = 0;
      if (row.size() >= 2 && row[1].is_number()) v = std::max(0.0, row[1].get<double>());
      values.push_back(v);
    }
  }
  // Covers an unreadable number, a number past the last slice and a document without rows. The
  // loop below has no end condition of its own and relies on this check to stay inside values.
  if (!n || *n >= values.size()) return {"0", "0"};
  double total = 0;
  for (double v : values) total += v;
  constexpr double kTwoPi = 6.283185307179586;
  double angle = 0;
  for (std::size_t i = 0;; ++i) {
    // Angles are in radians and start at 0. With values 1, 1 and 2 the total is 4, so slice 1 runs
    // from a quarter turn (about 1.571) to a half turn (about 3.142).
    const double end = angle + (kTwoPi / total) * values[i];
    if (i == *n) return {number_text(angle), number_text(end)};
    angle = end;
  }
}

// Every path gives a target, though the return type is optional. A missing series or category is
// written as "0"; for a waterfall chart, a missing series has a meaning of its own.
std::optional<Target> segment_target(const Value& document, const Element& e) {
  const std::string type = target_chart_type(document);
  const std::string s = std::to_string(e.series.value_or(0)),
                    c = std::to_string(e.category.value_or(0));
  if (type == "waterfall") {
    // In a waterfall chart, a segment with a series is an ordinary step. One without a series is a
    // start or total column, and the column's type in the document decides which of the two.
    if (e.series) {
      Target t = make("rect", {"bar", "selectable", "selectable-bar", "waterfall-segment",
                               "series" + s, "column" + c, "contextMenu", "contextMenu-bar"});
      t.attrs = {{"data-series-index", s}, {"data-column-index", c}};
      return t;
    }
    if (plv_pptx_ui_model::menus::bar_toolbars::waterfall_column_type(
            document, e.category.value_or(0)) == "start") {
      Target t =
          make("rect", {"bar", "selectable", "selectable-bar", "waterfall-start-bar",
                        "waterfall-total-bar", "column" + c, "contextMenu", "contextMenu-bar"});
      // Both the start bar and the total bars use "total" as their series index; the start bar is
      // told apart by its extra attribute and by its classes.
      t.attrs = {{"data-series-index", "total"},
                 {"data-column-index", c},
                 {"data-is-start-column", "true"}};
      return t;
    }
    Target t = make("rect", {"bar", "selectable", "selectable-bar", "waterfall-total-bar",
                             "waterfall-total-solid", "series-total", "column" + c, "contextMenu",
                             "contextMenu-bar"});
    t.attrs = {{"data-series-index", "total"}, {"data-column-index", c}};
    return t;
  }
  // Same classes and attribute as the "area-" elements in other_target, so an area answers alike
  // whichever kind it was drawn as. There is no column index, because the target stands for the
  // series as a whole.
  if (type == "stackedArea" || type == "stackedArea100") {
    Target t = make("path", {"area", "series" + s, "contextMenu", "contextMenu-area"});
    t.attrs = {{"data-series-index", s}};
    return t;
  }
  Target t = make("rect", {"bar", "selectable", "selectable-bar", "series" + s, "column" + c,
                           "contextMenu", "contextMenu-bar"});
  // The two Mekko types keep the full bar description and add one class to it.
  if (type == "barMekko") t.classes.push_back("variable-width-bar");
  if (type == "mekko") t.classes.push_back("mekko-segment");
  t.attrs = {{"data-series-index", s}, {"data-column-index", c}};
  return t;
}

Target total_target(const Value& document, const Element& e) {
  const std::string type = target_chart_type(document);
  const std::string text = text_of(e);
  std::string v = text;
  // For these two types the original value comes from the document's column total, which can
  // differ from the text shown; the label text stands in when no total is found.
  if (type == "mekko" || type == "barMekko")
    v = column_total(document, e.category.value_or(0)).value_or(text);
  AttrMap m = {{"data-value-original", v},
               {"data-column-index", std::to_string(e.category.value_or(0))}};
  // A total without a series leaves this attribute out altogether instead of writing "0".
  if (e.series) m["data-series-index"] = std::to_string(*e.series);
  Target t = make("text", {"bar-total-text", "selectable-text-sibling", "contextMenu",
                           "contextMenu-totalLabel"});
  t.attrs = m;
  // Set on the element's own attributes only. The ancestors and the parent text take the map
  // without it, and the ancestors must get their copy before the last use moves the map.
  t.attrs["text-decoration"] = "none";
  t.ancestors.attrs = m;
  t.text = text;
  t.parent_text = ParentText{text, std::move(m)};
  return t;
}

// The number a bar's data label stands for, apart from the parts it shows
// (its value and its share, one a line, read as one text would run them
// together): the data cell of its series and column, else the first number
// of the label's first line ("Size 45" is 45; separators of thousands left
// out), else that line.
std::string label_number(const Value& document, const Element& e, bool total) {
  const Value* data = document.is_object() ? plv_json::find(document, "seriesData") : nullptr;
  // A label for a total skips the data cell and goes straight to the label text.
  if (!total && e.series && e.category && data && data->is_array()) {
    // Row 0 and column 0 hold no values, hence the added 1; in a "barMekko" chart the series start
    // one row lower. Series 0 and category 2 read row 1, column 3, or row 2, column 3 for
    // "barMekko".
    const std::size_t row = *e.series + (target_chart_type(document) == "barMekko" ? 2 : 1);
    const std::size_t column = std::size_t{*e.category} + 1;
    // Each test guards the one after it. A row or cell out of range, or a cell that is not a
    // number, falls through to reading the label's text.
    if (row < data->size() && (*data)[row].is_array() && column < (*data)[row].size() &&
        (*data)[row][column].is_number())
      return number_text((*data)[row][column].get<double>());
  }
  const std::string& content = e.text ? e.text->content : std::string();
  const std::string line = content.substr(0, content.find('\n'));
  const auto digit = line.find_first_of("0123456789");
  if (digit == std::string::npos) return line;
  std::size_t from = digit;
  // Steps back over a decimal point without a leading zero, and then over a minus sign. "Size
  // -1,234.5 m" gives "-1234.5" and "-.5" stays "-.5".
  if (from > 0 && line[from - 1] == '.') --from;
  std::string number = from > 0 && line[from - 1] == '-' ? "-" : "";
  for (std::size_t i = from;
       i < line.size() &&
       (std::isdigit(static_cast<unsigned char>(line[i])) || line[i] == '.' || line[i] == ',');
       ++i)
    if (line[i] != ',') number += line[i];
  return number;
}

// Three kinds of label meet here: pie series labels, recognised by id; labels of XY charts; and
// bar or line labels for the rest. The id test comes first, so a "seriesLabel-" element never
// reaches the other two.
Target data_label_target(const Value& document, const Element& e) {
  const std::string text = text_of(e);
  const std::string s = std::to_string(e.series.value_or(0)),
                    c = std::to_string(e.category.value_or(0));
  if (e.id.size() >= 12 && e.id.starts_with("seriesLabel-")) {
    // The index is the text after the prefix, so "seriesLabel-2" gives "2". It goes into the
    // attribute as written, even when slice_angles cannot read it and answers with zero angles.
    const std::string n(strip_leading(e.id, "seriesLabel-"));
    const auto [a0, a1] = slice_angles(document, n);
    Target t = make("text", {"pie-series-label", "movable", "selectable-pie-series-label",
                             "selectable-text-sibling", "contextMenu", "contextMenu-series-label"});
    t.attrs = {{"data-series-index", n}, {"data-start-angle", a0}, {"data-end-angle", a1}};
    t.text = text;
    t.parent_text = ParentText{text, t.attrs};
    return t;
  }
  if (is_xy(document)) {
    Target t = make("text", {"label", "label-series" + s, "contextMenu", "contextMenu-dataLabel",
                             "selectable-text-sibling"});
    AttrMap m = {{"data-value-original", text},
                 {"data-column-index", c},
                 {"data-series-index", s},
                 {"data-label-source", "scatter"}};
    t.attrs = m;
    t.ancestors.group_kind = "scatter";
    t.ancestors.attrs = m;
    t.text = text;
    t.parent_text = ParentText{text, std::move(m)};
    return t;
  }
  const bool total = e.id.size() > 5 && e.id.ends_with("-total");
  AttrMap m = {{"data-value-original", label_number(document, e, total)},
               {"data-column-index", c},
               {"data-series-index", total ? std::string("total") : s},
               {"data-label-source", "bar"}};
  // The ancestors and the parent text also name the label part, while the background rectangle
  // carries the map without it. That is why the map is copied before the original is moved.
  AttrMap m2 = m;
  m2["data-datalabel-part-id"] = "absolute";
  Target t = make("rect", {"selectable-text-background", "contextMenu", "contextMenu-dataLabel"});
  t.attrs = std::move(m);
  // A label of a combination series drawn as a line says so: the toolbar
  // offers that series' line label module.
  const bool line = target_chart_type(document) == "combo" && e.series && !total &&
                    combo_line(document, *e.series);
  t.ancestors.group_kind = line ? "line" : "bar";
  t.ancestors.attrs = m2;
  t.parent_text = ParentText{text, std::move(m2)};
  return t;
}

// The label's own attributes serve three places: the element, its ancestors and the parent text.
// Unlike axis_target, which borrows from the side's first label, this describes the very label
// that was hit.
Target tick_label_target(const Value& document, const Element& e) {
  const std::string side = e.side ? std::string(plv_pptx_scene::side_name(*e.side)) : std::string();
  Target t = make("text", {side + "Label-text", "contextMenu", "contextMenu-axisLabel",
                           "contextMenu-axisLabel-" + side, "selectable-text", "doubleClickable"});
  AttrMap l = label_attrs(document, e);
  t.attrs = l;
  t.ancestors.group_id = side;
  t.ancestors.attrs = l;
  t.text = text_of(e);
  t.parent_text = ParentText{t.text, std::move(l)};
  return t;
}

Target legend_item_target(const Value& document, const Element& e) {
  std::uint32_t n = 0;
  if (e.series) {
    n = *e.series;
  } else {
    // Without a series, the number after the last dash of the id is used: "legendIcon-3" gives 3.
    // An id without a dash is tried whole, and anything that is not a number becomes 0.
    const auto dash = e.id.rfind('-');
    const std::string_view tail = dash == std::string::npos
                                      ? std::string_view(e.id)
                                      : std::string_view(e.id).substr(dash + 1);
    n = read_unsigned<std::uint32_t>(tail).value_or(0);
  }
  // Icons and line samples open the colour menu; every other legend element is treated as the
  // entry's text.
  if (e.id.size() > 10 && (e.id.starts_with("legendIcon-") || e.id.starts_with("legendLine-")))
    return legend_colour_target(document, e, n);
  Target t = make("text", {"selectable-legend-child", "selectable-text-sibling", "contextMenu",
                           "contextMenu-legend-text", "movable"});
  t.in_legend = true;
  t.ancestors.legend_index = std::to_string(n);
  t.ancestors.attrs = AttrMap{};
  t.text = text_of(e);
  t.parent_text = ParentText{t.text, {}};
  return t;
}

// The tests run from the most specific to the fallback: level lines by key, then shaded regions,
// waterfall connectors and arrow label parts by id. Whatever is left is described as an arrow
// line, so a new annotation type needs its test above that last step.
Target annotation_target(const Element& e) {
  if (e.key && e.key->starts_with("hll-")) {
    const std::string& k = *e.key;
    std::string cls = "contextMenu-levelLineLabel", id;
    // "hll-line-a" gives the id "a" with the line class, and "hll-label-a" gives "a" with the
    // label class. Any other "hll-" key keeps the label class and an empty id.
    if (k.size() >= 9 && k.starts_with("hll-line-")) {
      cls = "contextMenu-levelLine";
      id = k.substr(9);
    } else if (k.size() > 9 && k.starts_with("hll-label-")) {
      id = k.substr(10);
    }
    Target t = make("path", {"contextMenu", cls});
    t.attrs = {{"data-level-line-id", id}};
    return t;
  }
  if (const auto region = plv_pptx_engine::shaded_regions::region_id_of(e.id)) {
    Target t = make("path", {"selectable", "selectable-shadedRegion", "contextMenu",
                             "contextMenu-shadedRegion"});
    t.attrs = {{"data-shaded-region-id", std::string(*region)}};
    return t;
  }
  if (e.id.size() > 18 && e.id.starts_with("waterfallConnector-")) {
    // The index appears twice: "waterfallConnector-2" gives "2" as the connector index and
    // "waterfall-connector-2" as the line id.
    const std::string k(strip_leading(e.id, "waterfallConnector-"));
    Target t = make(
        "line", {"waterfall-connector-hover", "hoverLine", "selectable",
                 "selectable-waterfallConnector", "contextMenu", "contextMenu-waterfallConnector"});
    t.attrs = {{"data-connector-index", k}, {"arrow-line-id", "waterfall-connector-" + k}};
    return t;
  }
  // Must come before the arrow fallback, or a press on an arrow's label would be answered with the
  // menu of the arrow itself.
  if (const auto part = arrow_label_part(e)) {
    Target t = make("g", {"selectable-text-group", "arrow-label-part-group", "contextMenu",
                          "contextMenu-arrowLabelPart"});
    t.attrs = {
        {"data-arrow-label-part-key", "arrowLabelPart::" + part->first + "::" + part->second},
        {"data-arrow-id", part->first},
        {"data-arrow-label-part-id", part->second}};
    return t;
  }
  Target t =
      make("path", {"selectable", "selectable-arrowLine", "contextMenu", "contextMenu-arrow"});
  t.attrs = {{"arrow-line-id", e.key.value_or("")}};
  return t;
}

Target point_target(const Value& document, const Element& e) {
  if (is_xy(document)) {
    Target t = make("circle", {"scatter-point", "contextMenu", "contextMenu-scatter", "selectable",
                               "selectable-scatter"});
    // In an XY chart the element's key is the position of the point in the loaded scatter data. A
    // missing or unreadable key counts as point 0.
    const std::uint64_t i = e.key ? read_unsigned<std::uint64_t>(*e.key).value_or(0) : 0;
    const auto scatter = plv_pptx_engine::model::Scatter::load(document);
    // A position past the last point still gives a scatter target with its index, but with an
    // empty name and size and series "0".
    if (i < scatter.points.size()) {
      const auto& p = scatter.points[static_cast<std::size_t>(i)];
      t.attrs = {{"data-category", p.name},
                 {"data-series-index", std::to_string(p.series_index)},
                 {"data-index", std::to_string(i)},
                 {"data-size", number_text(p.size)}};
    } else {
      t.attrs = {{"data-category", ""},
                 {"data-series-index", "0"},
                 {"data-index", std::to_string(i)},
                 {"data-size", ""}};
    }
    return t;
  }
  Target t = make("circle", {"line-point-hitarea", "contextMenu", "contextMenu-linePoint",
                             "selectable", "selectable-linePoint"});
  t.attrs = {{"data-series-index", std::to_string(e.series.value_or(0))},
             {"data-column-index", std::to_string(e.category.value_or(0))}};
  return t;
}

// Chooses by id prefix, since series lines, area edges, legend samples and axis breaks can all be
// drawn as lines. The length tests only turn away ids too short for the prefixes that follow, so
// they do not change the outcome. An id that matches no prefix gives nothing, and the caller falls
// back to the background.
std::optional<Target> line_target(const Value& document, const Element& e) {
  const std::string& id = e.id;
  if (id.size() <= 4) return std::nullopt;
  if (id.starts_with("line-")) {
    const std::string s = std::to_string(e.series.value_or(0));
    Target t = make("path", {"line-hover", "series-hover" + s, "hoverLine", "selectable-line",
                             "selectable-line-series" + s, "contextMenu", "contextMenu-line"});
    t.attrs = {{"data-series-index", s}};
    return t;
  }
  if (id.size() > 8 && id.starts_with("areaLine-")) {
    const std::string a = std::to_string(area_series(e));
    Target t = make("path", {"area-hover", "series-hover" + a, "hoverLine", "selectable-area",
                             "selectable-area-series" + a, "contextMenu", "contextMenu-area"});
    t.attrs = {{"data-series-index", a}};
    return t;
  }
  if (id.size() > 10 && (id.starts_with("legendIcon-") || id.starts_with("legendLine-")))
    return legend_item_target(document, e);
  if (id.size() == 9) return std::nullopt;
  if (id.starts_with("axisBreak-")) return break_target(document, e);
  return std::nullopt;
}

// Works by id prefix like line_target, with length tests that again only skip impossible matches.
// It needs the whole scene because size key marks and axis parts borrow text from other elements.
std::optional<Target> other_target(const Value& document, const plv_pptx_scene::Scene& scene,
                                   const Element& e) {
  const std::string& id = e.id;
  if (id.size() < 5) return std::nullopt;
  if (id.starts_with("area-")) {
    const std::string a = std::to_string(area_series(e));
    Target t = make("path", {"area", "series" + a, "contextMenu", "contextMenu-area"});
    t.attrs = {{"data-series-index", a}};
    return t;
  }
  if (id.size() == 5) return std::nullopt;
  if (id.starts_with("slice-")) {
    Target t = make("path", {"selectable", "selectable-pie", "contextMenu", "contextMenu-pie"});
    t.attrs = {{"data-series-index", std::string(strip_leading(id, "slice-"))}};
    return t;
  }
  if (id.size() < 7) return std::nullopt;
  if (id.starts_with("sizeKey")) {
    const AttrMap title = {{"data-part", "title"}};
    // The title and the value labels each have a menu of their own, told apart by "data-part".
    // Every other id starting with "sizeKey" goes on to the main size key target below.
    if (id == "sizeKeyTitle" || (id.size() >= 13 && id.starts_with("sizeKeyLabel-"))) {
      const bool is_title = id == "sizeKeyTitle";
      Target t = make("text", {is_title ? "size-key-title" : "size-key-labels", "selectable",
                               "selectable-sizekey-part", "contextMenu", "contextMenu-sizekey-part",
                               "movable"});
      const AttrMap p = {{"data-part", is_title ? "title" : "labels"}};
      t.attrs = p;
      t.ancestors.attrs = p;
      t.text = text_of(e);
      t.parent_text = ParentText{t.text, p};
      return t;
    }
    Target t = make("rect", {"selectable", "selectable-sizekey-main", "contextMenu",
                             "contextMenu-sizekey-main", "movable"});
    // The main target has no text, so it takes the title's, if the scene has one. An element of
    // this kind with the id "sizeKeyCircle-0", which toolbar_for_all substitutes when the size key
    // is selected without the legend, is described here.
    for (const auto& other : scene.elements) {
      if (other.id == "sizeKeyTitle") {
        t.ancestors.attrs = title;
        t.parent_text = ParentText{text_of(other), title};
        break;
      }
    }
    return t;
  }
  if (id.size() > 9 && id.starts_with("axisBreak-")) return break_target(document, e);
  if (id.size() < 9) return std::nullopt;
  if (id.starts_with("axisLine-") || id.starts_with("tickMark-"))
    return axis_target(document, scene.elements, e);
  return std::nullopt;
}

std::optional<Target> described(const Value& document, const plv_pptx_scene::Scene& scene,
                                const Element& e) {
  switch (e.kind) {
    // These kinds have no menu of their own, so target_for answers with the background for them.
    case ElementKind::PlotArea:
    case ElementKind::Axis:
    case ElementKind::Connector:
      return std::nullopt;
    case ElementKind::Segment:
      return segment_target(document, e);
    case ElementKind::Total:
      return total_target(document, e);
    case ElementKind::DataLabel:
      return data_label_target(document, e);
    case ElementKind::TickLabel:
      return tick_label_target(document, e);
    case ElementKind::Gridline: {
      const std::string side =
          e.side ? std::string(plv_pptx_scene::side_name(*e.side)) : std::string();
      Target t = make("line", {"hoverLine", "contextMenu", "contextMenu-gridLine",
                               "contextMenu-gridLine-" + side});
      t.attrs = {{"data-tick-value", e.key.value_or("")}};
      t.ancestors.group_id = side;
      return t;
    }
    case ElementKind::AxisTitle: {
      // "axisTitle-left" gives "left", which is then looked up under "axes" in the document. If no
      // string id is stored there, the id becomes "multiline-left-title".
      const std::string d =
          e.id.size() > 9 && e.id.starts_with("axisTitle-") ? e.id.substr(10) : std::string();
      const Value* id = plv_json::find_path(document, {"axes", d, "axisTitle", "id"});
      return multiline_target(
          id && id->is_string() ? id->get<std::string>() : "multiline-" + d + "-title", e);
    }
    case ElementKind::Title:
    case ElementKind::Subtitle:
    case ElementKind::Footnote:
    case ElementKind::TextBox: {
      // The layout names free text boxes "textBox-{id}", the delete rules
      // "textbox:{id}": both name the box's own multi-line id.
      for (std::string_view prefix : {"textbox:", "textBox-"}) {
        if (e.id.starts_with(prefix)) return multiline_target(e.id.substr(prefix.size()), e);
      }
      // Elements without either text box prefix get an id built from their own: an element "title"
      // becomes "multiline-title".
      return multiline_target("multiline-" + e.id, e);
    }
    case ElementKind::Legend:
      return make("rect", {"selectable", "selectable-legend-main", "contextMenu",
                           "contextMenu-legend-main", "movable"});
    case ElementKind::LegendItem:
      return legend_item_target(document, e);
    case ElementKind::Annotation:
      return annotation_target(e);
    case ElementKind::Point:
      return point_target(document, e);
    case ElementKind::Line:
      return line_target(document, e);
    case ElementKind::Other:
      return other_target(document, scene, e);
  }
  return std::nullopt;
}

}  // namespace

Target background_target(const Value& document, const std::vector<Element>& elements) {
  Target t = make(
      "rect", {"chart-background", "contextMenu", "contextMenu-generalMenu", "doubleClickable"});
  // The background's parent text comes from the first label on the left side. A chart without one
  // leaves it unset.
  if (const Element* label = first_label(elements, "left"))
    t.parent_text = ParentText{text_of(*label), label_attrs(document, *label)};
  return t;
}

// Splits an arrow label's id into the arrow's key and the part. With key "a1", the id
// "annotation-a1-text-percentage" gives "a1" and "percentage". Because the expected prefix is
// built from the key, dashes inside a key cause no confusion.
std::optional<std::pair<std::string, std::string>> arrow_label_part(const Element& e) {
  if (!e.key) return std::nullopt;
  const std::string prefix = "annotation-" + *e.key + "-text-";
  if (!e.id.starts_with(prefix)) return std::nullopt;
  const std::string rest = e.id.substr(prefix.size());
  // Only these three parts count; any other ending gives nothing, and annotation_target then
  // treats the element as the arrow line.
  if (rest != "label" && rest != "percentage" && rest != "absolute") return std::nullopt;
  return std::make_pair(*e.key, rest);
}

Target target_for(const Value& document, const plv_pptx_scene::Scene& scene,
                  const std::optional<std::string>& id) {
  // No id, an id that is not in the scene, and an element without a description all end at the
  // same background target, so the caller cannot tell these cases apart from the result.
  if (id) {
    if (const Element* e = find_element(scene, *id)) {
      if (auto t = described(document, scene, *e)) return std::move(*t);
    }
  }
  return background_target(document, scene.elements);
}

}  // namespace plv_pptx_ui::menu_model
