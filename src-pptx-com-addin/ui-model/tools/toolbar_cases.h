// Toolbar requests built by hand from a chart document: one target per
// element kind the toolbar knows, with the attributes the drawn chart would
// give it (series 0 and 1, the document's own annotation, break and text
// ids), and the scene facts a laid-out chart would report. The golden tool,
// the fuzz target and the benchmark share them until requests come from a
// laid-out scene.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui_model/menus/context.h"

namespace toolbar_cases {

using plv_json::Value;
using plv_pptx_ui_model::menus::MultilineFacts;
using plv_pptx_ui_model::menus::SceneFacts;
using plv_pptx_ui_model::menus::Target;

// Turns a chart document into toolbar requests and the scene facts that go with them, without
// laying anything out. cases_of reads the chart type, axes, annotations and breaks and builds each
// request through make_case, while facts_of derives scales, text styles and table values from the
// same document. Both look members up through member_of, so absent or oddly typed parts drop out
// instead of failing. cases_of also calls facts_of itself, to get one request per styled text.
// Nothing is shared between calls, and requests come out in a fixed order of element kinds.
struct Case {
  std::string name;
  Target target;
  std::vector<Value> selection;
};

// Null in gives null out, and so does a value that is no object. Lookups can therefore be nested,
// as in axes, then side, then axisTitle, with a single null check at the end.
inline const Value* member_of(const Value* v, std::string_view key) {
  return v && v->is_object() ? plv_json::find(*v, key) : nullptr;
}

// The member names of the object at `path` (dotted, objects only).
inline std::vector<std::string> keys_at(const Value& doc,
                                        std::initializer_list<std::string_view> path) {
  const Value* v = &doc;
  // A missing step leaves v null and the remaining steps keep it null. For {"annotations",
  // "levelLines"} in a document without annotations, the result is an empty list.
  for (auto step : path) v = member_of(v, step);
  std::vector<std::string> out;
  if (v && v->is_object())
    for (const auto& [key, value] : v->items()) {
      (void)value;
      out.push_back(key);
    }
  return out;
}

// Builds a request whose selection holds exactly one item, with the given type and the case's name
// as its key. Callers may rely on selection[0] being there.
inline Case make_case(std::string name, std::vector<std::string> classes,
                      std::vector<std::pair<std::string, std::string>> attrs, std::string type) {
  Case c;
  c.name = std::move(name);
  c.target.classes = std::move(classes);
  // Assignment by key means that a repeated attribute name keeps its last value.
  for (auto& [k, v] : attrs) c.target.attrs[k] = std::move(v);
  Value item = Value::object();
  item["type"] = Value(std::move(type));
  // Reads c.name because the parameter was moved from above.
  item["key"] = Value(c.name);
  c.selection.push_back(std::move(item));
  return c;
}

// The facts a laid-out chart of this document would report, as far as the
// document tells them.
inline SceneFacts facts_of(const Value& doc) {
  SceneFacts f;
  f.font_families = {"Arial",  "Calibri",         "Courier New",  "Helvetica",
                     "Tahoma", "Times New Roman", "Trebuchet MS", "Verdana"};
  const Value* type = member_of(&doc, "chartType");
  const std::string chart = type && type->is_string() ? type->get<std::string>() : "";
  // Scatter and bubble charts match neither branch and leave category_scale at its default. A
  // missing or non-string chartType ends up with "band", like any other type not named here.
  if (chart == "line" || chart == "combo" || chart == "stackedArea" || chart == "stackedArea100")
    f.category_scale = "point";
  else if (chart != "scatter" && chart != "bubble")
    f.category_scale = "band";
  // Fixed, whatever the table holds. The tick and axis label value 50 used in cases_of lies in the
  // middle of this range.
  f.value_range = std::vector<Value>{Value(0), Value(100)};
  for (const char* side : {"left", "right", "bottom", "top"}) {
    const Value* axis = member_of(member_of(&doc, "axes"), side);
    const Value* id = member_of(axis, "id");
    const Value* bound = member_of(axis, "boundSeries");
    // The string check must come before get_ref, which needs a string. With id "secondaryRange"
    // and boundSeries ["A", "B"] on the right axis, both entries are appended; a second side that
    // matches adds its own after them, duplicates included.
    if (id && id->is_string() && id->get_ref<const std::string&>() == "secondaryRange" && bound &&
        bound->is_array())
      for (const Value& s : *bound) f.secondary_bound_series.push_back(s);
  }
  // Files a text's style under its id. A text without a string id is left out, as there is no key
  // to store it by, and a style member the text lacks keeps its default. When two texts share an
  // id, the later call replaces the earlier entry, so entries of multilines win over titles.
  auto add_text = [&](const Value* text) {
    const Value* id = member_of(text, "id");
    if (!id || !id->is_string()) return;
    MultilineFacts m;
    if (const Value* v = member_of(text, "fontFamily")) m.font_family = *v;
    if (const Value* v = member_of(text, "fontColor")) m.font_color = *v;
    if (const Value* v = member_of(text, "fontSize")) m.font_size = *v;
    if (const Value* v = member_of(text, "maxLines")) m.max_lines = *v;
    f.text_styles[id->get<std::string>()] = std::move(m);
  };
  for (const char* key : {"title", "subtitle", "footnote"}) add_text(member_of(&doc, key));
  for (const char* side : {"left", "right", "bottom", "top"})
    add_text(member_of(member_of(member_of(&doc, "axes"), side), "axisTitle"));
  if (const Value* lines = member_of(&doc, "multilines"); lines && lines->is_array())
    for (const Value& line : *lines) add_text(&line);
  if (chart == "scatter" || chart == "bubble") f.size_key_values = {10, 50, 100};
  // The table's values: a row per series after the header row, its cells
  // after the name cell.
  if (const Value* rows = member_of(&doc, "seriesData");
      rows && rows->is_array() && !rows->empty()) {
    // For the rows ["", "Q1", "Q2"] and ["A", 5, 7] the table becomes {{5, 7}} and category_count
    // becomes 2. Rows may differ in length; they are not padded.
    std::vector<std::vector<Value>> table;
    for (std::size_t r = 1; r < rows->size(); ++r) {
      std::vector<Value> cells;
      if ((*rows)[r].is_array())
        for (std::size_t c = 1; c < (*rows)[r].size(); ++c) cells.push_back((*rows)[r][c]);
      // Pushed even when the row is no array, so that index r - 1 in the table still belongs to
      // row r of the document.
      table.push_back(std::move(cells));
    }
    f.series_values = std::move(table);
    // The emptiness check keeps the unsigned subtraction from wrapping around.
    if ((*rows)[0].is_array() && !(*rows)[0].empty()) f.category_count = (*rows)[0].size() - 1;
  }
  return f;
}

// One request per element the document's chart draws, as far as the
// document tells which it draws.
inline std::vector<Case> cases_of(const Value& doc) {
  std::vector<Case> out;
  for (const char* side : {"left", "right", "bottom", "top"}) {
    if (!member_of(member_of(&doc, "axes"), side)) continue;
    out.push_back(make_case(std::string("axisLine-") + side,
                            {"contextMenu", std::string("contextMenu-axes-") + side},
                            {{"data-axis-position", side}}, "axis"));
    out.push_back(make_case(std::string("gridLine-") + side + "-50",
                            {"contextMenu", std::string("contextMenu-gridLine-") + side},
                            {{"data-tick-value", "50"}}, "gridLine"));
    // Must directly follow the push of the grid line, since back() would otherwise be another
    // case. The side goes on the selected item here, as the grid line's attributes carry just the
    // tick value.
    out.back().selection[0]["position"] = Value(side);
    out.push_back(make_case(
        std::string("axisLabel-") + side + "-0-50",
        {"contextMenu", std::string("contextMenu-axisLabel-") + side},
        {{"data-axis-position", side}, {"data-label-index", "0"}, {"data-value-original", "50"}},
        "axisLabel"));
  }
  const Value* type = member_of(&doc, "chartType");
  const std::string chart = type && type->is_string() ? type->get<std::string>() : "";
  const bool lines = chart == "line" || chart == "combo";
  const bool areas = chart == "stackedArea" || chart == "stackedArea100";
  const bool points = chart == "scatter" || chart == "bubble";
  const bool pies = chart == "pie" || chart == "donut";
  // Two passes regardless of how many series the table has, so a request may name a series that
  // the document lacks.
  for (int s = 0; s < 2; ++s) {
    const std::string i = std::to_string(s);
    if (lines)
      out.push_back(make_case("line-" + i, {"contextMenu", "contextMenu-line"},
                              {{"data-series-index", i}}, "line"));
    if (areas)
      out.push_back(make_case("area-" + i, {"contextMenu", "contextMenu-area"},
                              {{"data-series-index", i}}, "area"));
    if (lines || areas)
      out.push_back(make_case("point-" + i + "-1", {"contextMenu", "contextMenu-linePoint"},
                              {{"data-series-index", i}, {"data-column-index", "1"}}, "linePoint"));
    if (points)
      out.push_back(make_case("scatter-" + i + "-1", {"contextMenu", "contextMenu-scatter"},
                              {{"data-series-index", i}, {"data-point-index", "1"}}, "scatter"));
    if (pies)
      out.push_back(make_case("slice-" + i, {"contextMenu", "contextMenu-pie"},
                              {{"data-series-index", i}}, "pie"));
    if (chart == "waterfall")
      out.push_back(make_case("waterfallConnector-" + i,
                              {"contextMenu", "contextMenu-waterfallConnector"},
                              {{"data-connector-index", i}}, "waterfallConnector"));
    // Waterfall segments lie on a diagonal: series 0 at column 1, series 1 at column 2. The else
    // belongs to this test alone, which is why the connector above has its own; merging them would
    // change which charts get plain bars.
    if (chart == "waterfall")
      out.push_back(make_case(
          "bar-" + i, {"contextMenu", "contextMenu-bar", "waterfall-segment"},
          {{"data-series-index", i}, {"data-column-index", std::to_string(s + 1)}}, "bar"));
    else if (!lines && !areas && !points && !pies)
      out.push_back(make_case("bar-" + i, {"contextMenu", "contextMenu-bar"},
                              {{"data-series-index", i}, {"data-column-index", "0"}}, "bar"));
  }
  if (chart == "waterfall")
    out.push_back(make_case("bar-total-0",
                            {"contextMenu", "contextMenu-bar", "waterfall-total-bar"},
                            {{"data-series-index", "total"}, {"data-column-index", "0"}}, "bar"));
  if (pies) {
    out.push_back(
        make_case("seriesLabel-0", {"contextMenu", "contextMenu-series-label"}, {}, "seriesLabel"));
    out.push_back(make_case("pieCenterLabel", {"contextMenu", "contextMenu-pie-center-label"}, {},
                            "pieCenterLabel"));
  }
  out.push_back(make_case("legend", {"contextMenu", "contextMenu-legend-main"}, {}, "legend"));
  out.push_back(
      make_case("legendText-0", {"contextMenu", "contextMenu-legend-text"}, {}, "legendText"));
  out.push_back(make_case("legendIcon-0", {"contextMenu", "contextMenu-legend-series-color"}, {},
                          "legendPart"));
  out.push_back(
      make_case("dataLabel-0-0", {"contextMenu", "contextMenu-dataLabel"}, {}, "dataLabel"));
  // Unlike the plain bar branch, this condition lets waterfall through, so it gets a total label
  // as well.
  if (!lines && !areas && !points && !pies)
    out.push_back(make_case("totalLabel-0", {"contextMenu", "contextMenu-totalLabel"},
                            {{"data-column-index", "0"}, {"data-value-original", "91"}},
                            "totalLabel"));
  // Each level line gives two requests, the line and its label, tied together by the same
  // data-level-line-id.
  for (const auto& id : keys_at(doc, {"annotations", "levelLines"})) {
    out.push_back(make_case("levelLine-" + id, {"contextMenu", "contextMenu-levelLine"},
                            {{"data-level-line-id", id}}, "levelLine"));
    out.push_back(make_case("levelLineLabel-" + id, {"contextMenu", "contextMenu-levelLineLabel"},
                            {{"data-level-line-id", id}}, "levelLineLabel"));
  }
  // Each id yields four requests: for "a1", arrow-a1 and then arrowLabelPart-a1-label, -absolute
  // and -percentage. The names do not include the collection, so an id found in two collections
  // gives equal names.
  for (const char* collection : {"cagrs", "differenceArrows", "levelArrows"})
    for (const auto& id : keys_at(doc, {"annotations", collection})) {
      out.push_back(make_case("arrow-" + id, {"contextMenu", "contextMenu-arrow"},
                              {{"data-arrow-id", id}}, "arrow"));
      for (const char* part : {"label", "absolute", "percentage"})
        out.push_back(make_case(
            "arrowLabelPart-" + id + "-" + part, {"contextMenu", "contextMenu-arrowLabelPart"},
            {{"data-arrow-id", id}, {"data-arrow-label-part-id", part}}, "arrowLabelPart"));
    }
  if (points) {
    out.push_back(make_case("sizeKey", {"contextMenu", "contextMenu-sizekey-main"}, {}, "sizeKey"));
    for (const char* part : {"title", "circles", "labels"})
      out.push_back(make_case(std::string("sizeKey-") + part,
                              {"contextMenu", "contextMenu-sizekey-part"}, {{"data-part", part}},
                              "sizeKey"));
  }
  for (const auto& id : keys_at(doc, {"annotations", "shadedRegions"}))
    out.push_back(make_case("shaded-region-" + id, {"contextMenu", "contextMenu-shadedRegion"},
                            {{"data-shaded-region-id", id}}, "shadedRegion"));
  // A separate pass over the sides puts breaks after the annotations. The order matters to callers
  // that print one line per case and compare the text with a golden file.
  for (const char* side : {"left", "right", "bottom", "top"}) {
    const Value* breaks = member_of(member_of(member_of(&doc, "axes"), side), "breaks");
    if (!breaks || !breaks->is_array()) continue;
    for (const Value& b : *breaks) {
      const Value* id = member_of(&b, "id");
      // The id is part of both the name and the attribute, so a break without a string id yields
      // no request.
      if (!id || !id->is_string()) continue;
      out.push_back(make_case("axisBreak-" + id->get<std::string>(), {"break-handle"},
                              {{"data-break-id", id->get<std::string>()}}, "break"));
    }
  }
  // Iterating over a member of the returned temporary is sound here: binding the range to that
  // data member keeps the whole SceneFacts alive until the loop ends. Going through a function
  // that returns a reference would lose this.
  for (const auto& [key, facts] : facts_of(doc).text_styles) {
    (void)facts;
    Case c = make_case("multiline-" + key, {"multiline"}, {}, "multiline");
    // The text is identified by the target's own id, with no attributes, and it matches the key
    // under which facts_of stored the style.
    c.target.id = key;
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace toolbar_cases
