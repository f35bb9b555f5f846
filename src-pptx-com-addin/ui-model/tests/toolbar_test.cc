/*
 * Pins the JSON that the chart toolbar builders return for a document, a selection and a clicked
 * element. A test fills a Request with document text, target classes and attributes, a selection
 * and extra facts, then calls an entry point such as element_toolbar or goes straight to one
 * builder. Results are compared as dumped text or member by member, so defaults, fallbacks and
 * control order are all part of the contract. Many tests loop over a local Case table of raw JSON
 * rows and print the row's input on failure.
 */
#include <gtest/gtest.h>

#include "plv_pptx_ui_model/menus/bar_toolbars.h"
#include "plv_pptx_ui_model/menus/toolbar.h"
#include "toolbar_fixture.h"

namespace toolbar_test {

using plv_json::Value;
using namespace plv_pptx_ui_model::menus;
using toolbar_fixture::json;
using toolbar_fixture::list;
using toolbar_fixture::Request;

// Strings keep their quotes in the dump, which is why tables that compare dumped values write a
// colour with quotes inside a raw string. Object members are expected in alphabetical order, so
// the literals below list config before label before type.
std::string show(const Value& v) { return plv_json::dump(v); }
// Folds both alternatives of a Description into one string, a refusal as its code and a value as
// its dump. One string comparison can then tell a refusal from a closed toolbar.
std::string show(const toolbar::Description& d) {
  if (const auto* r = std::get_if<toolbar::Refusal>(&d))
    return "refused " + std::to_string(r->code);
  return show(std::get<Value>(d));
}

// The first module of an element toolbar, or null.
Value first_module(const toolbar::Description& d) {
  // get_if yields a null pointer when the description holds a refusal. That case and a closed
  // envelope, which has no modules member, both end as a null Value, so tests that care which of
  // the two happened compare show() instead.
  const Value* v = std::get_if<Value>(&d);
  if (!v || !v->contains("modules")) return Value();
  return (*v)["modules"][0];
}

// Reads the keyOrder array and not the control objects, because the dumped members are sorted and
// would hide the order the builder chose. The comparison fails on a moved key as well as on a
// missing one.
std::string key_order(const Value& module) {
  return show(module["config"]["controls"]["keyOrder"]);
}

// ---- Description envelope and entry ------------------------------------------

TEST(ToolbarEntry, EnvelopeAndControls) {
  EXPECT_EQ(show(toolbar::closed()), R"({"closed":true})");
  // An empty module list collapses to the closed envelope instead of an open toolbar with nothing
  // in it. With a module present, the first argument comes back as the general member, as the last
  // check of this test shows.
  EXPECT_EQ(show(toolbar::present(false, {})), R"({"closed":true})");
  EXPECT_EQ(show(toolbar::controls({})), R"({"keyOrder":[]})");
  EXPECT_EQ(show(toolbar::controls(
                {{"lineColor", Value::object()}, {"strokeStyle", json(R"({"a":1})")}})),
            R"({"keyOrder":["lineColor","strokeStyle"],"lineColor":{},"strokeStyle":{"a":1}})");
  // A repeated key keeps the later control and appears twice in the order.
  EXPECT_EQ(show(toolbar::controls({{"a", 1}, {"a", 2}})), R"({"a":2,"keyOrder":["a","a"]})");
  Value module = json(R"({"type":"t","label":"L","config":{"identity":"x"}})");
  EXPECT_EQ(show(toolbar::present(false, {module})),
            R"({"general":false,"modules":[{"config":{"identity":"x"},"label":"L","type":"t"}]})");
}

TEST(ToolbarEntry, SelectionProjection) {
  struct Case {
    const char* selection;
    const char* expected;  // "general", "closed", or the first module's type
  };
  // The rows fix how a selection is reduced before the dispatch. A legendIcon entry does not
  // count: alone it acts like an empty selection, and next to an axis it leaves the axis toolbar
  // open. Two different kinds close the toolbar, and so does an entry whose type is missing, not a
  // string or unknown.
  const Case cases[] = {
      {"[]", "general"},
      {R"([{"type":"legendIcon","key":"i"}])", "general"},
      {R"([{"type":"axis","key":"a"},{"type":"legend","key":"l"}])", "closed"},
      {R"([{"key":"a"}])", "closed"},
      {R"([{"type":5}])", "closed"},
      {R"([{"type":"sparkle"}])", "closed"},
      {R"([{"type":"axis","key":"a"},{"type":"legendIcon"}])", "axisLine"},
  };
  for (const Case& c : cases) {
    Request r(R"({"chartType":"clusteredBar"})");
    r.selection = list(c.selection);
    // The clicked element is the left axis in every row, so the outcomes differ through the
    // selection alone. The sparkle row closes although the element itself would have an axis
    // toolbar.
    r.target.classes = {"contextMenu-axes-left"};
    const auto d = toolbar::toolbar(r.context(), false);
    const Value& v = std::get<Value>(d);
    // Closed has to be tested first, because the closed envelope carries neither general nor
    // modules. Only an open, non-general toolbar is asked for its first module's type.
    std::string got = v.contains("closed")       ? "closed"
                      : v["general"].get<bool>() ? "general"
                                                 : v["modules"][0]["type"].get<std::string>();
    EXPECT_EQ(got, c.expected) << c.selection;
  }
  Request r(R"({"chartType":"clusteredBar"})");
  // With true as the second argument the toolbar closes even for clusteredBar, a chart type that
  // does have a chart-wide module.
  EXPECT_EQ(show(toolbar::toolbar(r.context(), true)), R"({"closed":true})");
  // An unknown chart type has no chart-wide module: the toolbar closes.
  Request odd(R"({"chartType":"bar"})");
  EXPECT_EQ(show(toolbar::toolbar(odd.context(), false)), R"({"closed":true})");
}

TEST(ToolbarEntry, DispatchByElementKind) {
  Request r(R"({"chartType":"pie","seriesData":[["",1],["a",1],["b",2]]})");
  r.selection = list(R"([{"type":"pie","key":"p"}])");
  // No class of an element kind: closed.
  r.target.classes = {"something"};
  EXPECT_EQ(show(toolbar::element_toolbar(r.context(), r.target)), R"({"closed":true})");
  // The pie's center label has no list: a refusal, not a closed toolbar.
  r.target.classes = {"contextMenu-pie-center-label"};
  EXPECT_EQ(show(toolbar::element_toolbar(r.context(), r.target)), "refused 3");
  r.target.classes = {"contextMenu-pie"};
  // The target has no index attribute, so the slice index falls back to 0 and the identity becomes
  // pie-0.
  EXPECT_EQ(first_module(toolbar::element_toolbar(r.context(), r.target))["config"]["identity"],
            "pie-0");
  r.target.classes = {"contextMenu-series-label"};
  const Value labels = std::get<Value>(toolbar::element_toolbar(r.context(), r.target));
  EXPECT_EQ(labels["modules"].size(), 2u);
  EXPECT_EQ(labels["modules"][1]["type"], "pieSeriesLabel");
  // Bars and waterfall bars head their toolbar with fill and stroke, data
  // and total labels with their text; a waterfall connector is never taken
  // for a waterfall bar.
  for (const char* cls : {"contextMenu-bar", "waterfall-segment"}) {
    // The document is still a pie here, so these checks also show that the element's class picks
    // the toolbar and the chart type does not veto it.
    r.target.classes = {cls};
    EXPECT_EQ(first_module(toolbar::element_toolbar(r.context(), r.target))["type"],
              "fillAndStroke")
        << cls;
  }
  for (const char* cls : {"contextMenu-dataLabel", "contextMenu-totalLabel"}) {
    r.target.classes = {cls};
    EXPECT_EQ(first_module(toolbar::element_toolbar(r.context(), r.target))["type"], "text") << cls;
  }
  // A level line's label without a level line to read closes the toolbar.
  for (const char* cls : {"contextMenu-levelLineLabel"}) {
    r.target.classes = {cls};
    EXPECT_EQ(show(toolbar::element_toolbar(r.context(), r.target)), R"({"closed":true})") << cls;
  }
  Request w(R"({"chartType":"waterfall","waterfall":{"on":true}})");
  w.target.classes = {"contextMenu-waterfallConnector", "waterfall-connector"};
  w.target.attrs["data-connector-index"] = "3";
  EXPECT_EQ(first_module(toolbar::element_toolbar(w.context(), w.target))["type"],
            "waterfallConnector");
}

// ---- General module --------------------------------------------------------------

TEST(ToolbarGeneral, ControlsPerChartType) {
  struct Case {
    const char* doc;
    const char* order;  // keyOrder, or "" for no module
  };
  // A waterfall offers columnProperties where clusteredBar offers chartType, and pie and bubble
  // have neither a type switch nor an orientation. A chart type that is empty, unknown, a number
  // or missing gives no module at all, which is what makes the toolbar close for such a document.
  const Case cases[] = {
      {R"({"chartType":"waterfall"})",
       R"(["seriesVisibility","columnProperties","orientation","quickStyle"])"},
      {R"({"chartType":"clusteredBar"})",
       R"(["chartType","orientation","seriesVisibility","quickStyle"])"},
      {R"({"chartType":"pie"})", R"(["seriesVisibility","quickStyle"])"},
      {R"({"chartType":"bubble"})", R"(["seriesVisibility","quickStyle"])"},
      {R"({"chartType":""})", ""},
      {R"({"chartType":"bar"})", ""},
      {R"({"chartType":7})", ""},
      {"{}", ""},
  };
  for (const Case& c : cases) {
    Request r(c.doc);
    const auto modules = toolbar::general_modules(r.context());
    // An empty expectation stands for no module. The loop moves on here because the checks below
    // index modules[0].
    if (!*c.order) {
      EXPECT_TRUE(modules.empty()) << c.doc;
      continue;
    }
    ASSERT_EQ(modules.size(), 1u) << c.doc;
    EXPECT_EQ(modules[0]["type"], "generalChart");
    EXPECT_EQ(modules[0]["label"], "Chart Settings");
    EXPECT_EQ(key_order(modules[0]), c.order) << c.doc;
  }
  // The orientation text is handed through as it stands, even if it is none of the offered
  // options. A value that is not a string is treated differently: the number 3 in the last check
  // of this test falls back to vertical.
  Request combo(R"({"chartType":"combo","orientation":"sideways"})");
  const Value m = toolbar::general_modules(combo.context())[0];
  EXPECT_EQ(
      show(m["config"]["controls"]["chartType"]["options"]),
      R"(["stackedBar","stackedBar100","clusteredBar","line","stackedArea","stackedArea100","barMekko","mekko","combo"])");
  EXPECT_EQ(m["config"]["controls"]["orientation"]["currentValue"], "sideways");
  // The list of target types depends on the current one: combo is offered nine options, the last
  // being combo itself, while line gets eight.
  EXPECT_EQ(toolbar::chart_type_transitions("line").size(), 8u);
  EXPECT_EQ(
      show(toolbar::orientation_control(list(R"({"orientation":3})"), "V", "H")),
      R"({"currentValue":"vertical","options":[{"icon":"svg","tooltip":"V","value":"vertical"},)"
      R"({"icon":"svg","tooltip":"H","value":"horizontal"}],"type":"segmentedToggle"})");
}

// ---- Stroke styles -----------------------------------------------------------------

TEST(ToolbarStroke, OptionList) {
  // The local name hides the fixture's list() helper for the rest of the test, so JSON arrays
  // cannot be parsed through that helper here. The 29 entries are 5 headings plus 24 selectable
  // styles.
  const Value list = toolbar::stroke_style_options();
  ASSERT_EQ(list.size(), 29u);
  std::vector<std::string> headings, values;
  for (const Value& e : list) {
    if (e.contains("isHeader")) {
      headings.push_back(e["text"].get<std::string>());
      // A heading repeats its text as its value. Such a value has no bar in it, so it cannot equal
      // an encoded style such as 1.5|5,5, which is width, bar, dash lengths.
      EXPECT_EQ(e["value"], e["text"]);
    } else {
      EXPECT_EQ(e["text"], "svg");
      values.push_back(e["value"].get<std::string>());
    }
  }
  EXPECT_EQ(headings, (std::vector<std::string>{"None", "Solid", "Dashed", "Dotted", "Dash-dot"}));
  EXPECT_EQ(values.size(), 24u);
  EXPECT_EQ(values[0], "0|");
  EXPECT_EQ(values[9], "1.5|5,5");
  EXPECT_EQ(values.back(), "4|10,5,2,5");
}

TEST(ToolbarStroke, Encoding) {
  struct Case {
    const char* width;
    const char* dash;  // nullptr: absent
    const char* encoded;
    bool listed;
  };
  // The width is printed as a plain number, so 2.0 and 2 give the same code and the string "3"
  // gives 3|. A dash array is joined with commas. An absent, null, false, zero or empty dash
  // leaves nothing after the bar, while true and an object turn into the text JavaScript would
  // give them. The listed flag says whether the code is one of the selectable options: 1|4,4 is
  // well formed but not offered.
  const Case cases[] = {
      {"2", "[5,5]", "2|5,5", true},     {"2", R"("5,5")", "2|5,5", true},
      {"2.0", "[5,5]", "2|5,5", true},   {"0", nullptr, "0|", true},
      {"0", "[5,5]", "0|5,5", false},    {"1", "[10,5,2,5]", "1|10,5,2,5", false},
      {"1", "false", "1|", true},        {"1", "0", "1|", true},
      {"1", "null", "1|", true},         {"1", R"("")", "1|", true},
      {"1", "[]", "1|", true},           {R"("3")", nullptr, "3|", true},
      {"0.75", nullptr, "0.75|", false}, {"1", R"("4,4")", "1|4,4", false},
      {"1", "true", "1|true", false},    {"1", "{}", "1|[object Object]", false},
  };
  const Value list = toolbar::stroke_style_options();
  for (const Case& c : cases) {
    // Two kinds of absence are kept apart: a null C string passes a null pointer to the encoder,
    // while the text null is parsed and passed as a pointer to a JSON null. Both are expected to
    // encode as no dash.
    const Value dash = c.dash ? json(c.dash) : Value();
    const std::string got = toolbar::encode_stroke_style(json(c.width), c.dash ? &dash : nullptr);
    EXPECT_EQ(got, c.encoded) << c.width << " " << (c.dash ? c.dash : "-");
    bool listed = false;
    // Headings are left out of the search, since they are entries of the list but not styles a
    // user can pick.
    for (const Value& e : list) listed = listed || (!e.contains("isHeader") && e["value"] == got);
    EXPECT_EQ(listed, c.listed) << got;
  }
}

// ---- Axis helpers ---------------------------------------------------------------------

TEST(ToolbarAxes, TogglesAndSwapKinds) {
  // Flattens the options to value=tooltip pairs in list order, so one string checks the sides, the
  // roles and their sequence.
  auto tooltips = [](const char* doc) {
    std::string out;
    for (const Value& o : toolbar::axis_toggle_options(json(doc)))
      out += o["value"].get<std::string>() + "=" + o["tooltip"].get<std::string>() + ";";
    return out;
  };
  EXPECT_EQ(tooltips("{}"), "primaryRange=Left axis;secondaryRange=Right axis;");
  // Swapping the ids swaps the sequence too: the entry for the left axis comes first, whichever
  // role sits there. In the next check the secondary role has no axis in the document and is still
  // described as the right one.
  EXPECT_EQ(tooltips(R"({"axes":{"right":{"id":"primaryRange"},"left":{"id":"secondaryRange"}}})"),
            "secondaryRange=Left axis;primaryRange=Right axis;");
  EXPECT_EQ(tooltips(R"({"axes":{"bottom":{"id":"primaryRange"}}})"),
            "primaryRange=Bottom axis;secondaryRange=Right axis;");
  // The same id sits on two sides and right is expected to win over top, although top is written
  // first in the document.
  EXPECT_EQ(
      toolbar::position_for_role(json(R"({"axes":{"top":{"id":"x"},"right":{"id":"x"}}})"), "x"),
      "right");

  using O = std::optional<std::string>;
  // The value axes swap between left and right in a vertical chart and between bottom and top in a
  // horizontal one. An empty orientation counts as not vertical here. The domain axis can swap in
  // a scatter chart but not in a line chart, and a missing or unknown role has no swap.
  EXPECT_EQ(toolbar::axis_position_swap_kind("line", "vertical", "primaryRange"), O("left-right"));
  EXPECT_EQ(toolbar::axis_position_swap_kind("line", "horizontal", "secondaryRange"),
            O("bottom-top"));
  EXPECT_EQ(toolbar::axis_position_swap_kind("line", "", "primaryRange"), O("bottom-top"));
  EXPECT_EQ(toolbar::axis_position_swap_kind("line", "vertical", "domain"), O());
  EXPECT_EQ(toolbar::axis_position_swap_kind("scatter", "vertical", "domain"), O("bottom-top"));
  EXPECT_EQ(toolbar::axis_position_swap_kind("line", "vertical", O()), O());
  EXPECT_EQ(toolbar::axis_position_swap_kind("line", "vertical", "unused"), O());

  // Three sources are tried in order: the position attribute, the side class, then the enclosing
  // group's id. The target is changed step by step to reach each one. An empty attribute counts as
  // absent and lets the class decide, and with both axis-top and axis-bottom present the answer is
  // bottom.
  Target t;
  t.attrs["data-axis-position"] = "right";
  t.classes = {"axis-left"};
  EXPECT_EQ(toolbar::detect_axis_position(t), O("right"));
  t.attrs["data-axis-position"] = "";
  EXPECT_EQ(toolbar::detect_axis_position(t), O("left"));
  t.classes = {"axis-top", "axis-bottom"};
  EXPECT_EQ(toolbar::detect_axis_position(t), O("bottom"));
  t.classes = {};
  t.ancestors.group_id = "top";
  EXPECT_EQ(toolbar::detect_axis_position(t), O("top"));
  t.ancestors.group_id = "";
  EXPECT_EQ(toolbar::detect_axis_position(t), O());

  // Null means unset at both levels here. The override's null colour falls through to the base
  // colour, and the base's null width falls through to the default of 1. Gridline overrides follow
  // another rule, where a null dash holds.
  const Value over = json(R"({"connectorColor":null})");
  const Value base = json(R"({"connectorColor":"#123456","connectorWidth":null})");
  EXPECT_EQ(toolbar::connector_setting(&over, &base, "connectorColor", "#777777"), "#123456");
  EXPECT_EQ(toolbar::connector_setting(&over, &base, "connectorWidth", 1), 1);
}

// ---- Axis line, gridline, connector ---------------------------------------------------

TEST(ToolbarLines, AxisLine) {
  // The left axis has a width of 0 and no colour, and both read as the defaults, 1 and #666666. A
  // stored zero is therefore not shown as zero for this setting.
  Request r(R"({"chartType":"clusteredBar","axes":{"left":{"id":"primaryRange","axisWidth":0},
                "bottom":{"id":"domain","axisColor":"#111111"}}})");
  r.target.classes = {"contextMenu-axes-left"};
  Value m = first_module(toolbar::element_toolbar(r.context(), r.target));
  EXPECT_EQ(m["config"]["lineColor"], "#666666");
  EXPECT_EQ(m["config"]["lineWidth"], 1);
  EXPECT_EQ(m["config"]["identity"], "axisLine-left");
  // The left axis carries the primary range, so it gets the axisPosition control with a left and
  // right pair. The bottom axis is the domain of a clustered bar, which has no swap kind, and its
  // key order ends after lineWidth.
  EXPECT_EQ(key_order(m), R"(["lineColor","lineWidth","axisPosition"])");
  EXPECT_EQ(m["config"]["controls"]["axisPosition"]["options"][1]["value"], "right");
  r.target.classes = {"contextMenu-axes-bottom"};
  m = first_module(toolbar::element_toolbar(r.context(), r.target));
  EXPECT_EQ(m["config"]["lineColor"], "#111111");
  EXPECT_EQ(key_order(m), R"(["lineColor","lineWidth"])");
  // Neither an attribute, a side class nor an enclosing axis: no module.
  r.target.classes = {"contextMenu-axes"};
  EXPECT_EQ(show(toolbar::element_toolbar(r.context(), r.target)), R"({"closed":true})");
}

TEST(ToolbarLines, Gridline) {
  Request r(R"({"axes":{"left":{"gridlines":{"color":"#aaaaaa","dashArray":"4,4",
                "overrides":{"2.5":{"width":2,"dashArray":null},"10":{"color":"#bbbbbb"}}}}}})");
  r.target.classes = {"contextMenu-gridLine-left"};
  // Without a tick value there is no single line to describe. The module still appears, with a
  // null config, so the toolbar stays open.
  EXPECT_EQ(show(first_module(toolbar::element_toolbar(r.context(), r.target))),
            R"({"config":null,"label":"Gridline","type":"gridline"})");
  r.target.attrs["data-tick-value"] = "2.5";
  Value m = first_module(toolbar::element_toolbar(r.context(), r.target));
  // The override is found by the tick attribute's text. For 2.5 the colour is inherited from the
  // side's gridlines while width and dash come from the override. For 10 the colour is overridden,
  // the dash 4,4 is inherited, and the width, set nowhere, is 0.5.
  EXPECT_EQ(m["config"]["tickKey"], "2.5");
  EXPECT_EQ(m["config"]["lineColor"], "#aaaaaa");
  EXPECT_EQ(m["config"]["strokeStyleValue"], "2|");  // the override's null dash holds
  EXPECT_EQ(m["config"]["controls"]["strokeStyle"]["currentValue"], "2|");
  r.target.attrs["data-tick-value"] = "10";
  m = first_module(toolbar::element_toolbar(r.context(), r.target));
  EXPECT_EQ(m["config"]["lineColor"], "#bbbbbb");
  EXPECT_EQ(m["config"]["strokeStyleValue"], "0.5|4,4");
  // Two sides selected: the element's own side decides.
  r.target.classes = {"contextMenu-gridLine-right"};
  r.selection = list(R"([{"type":"gridLine","key":"gridLine-left-1","position":"left"},
                         {"type":"gridLine","key":"gridLine-right-1","position":"right"}])");
  EXPECT_EQ(first_module(toolbar::element_toolbar(r.context(), r.target))["config"]["identity"],
            "gridline-right");
  r.selection.pop_back();
  // One entry is left after the pop, its key still naming the left side while the element sits on
  // the right. The expected side is bottom, so a single selected entry outranks the element, and
  // its position member is what gets read, not its key.
  r.selection[0]["position"] = "bottom";
  EXPECT_EQ(first_module(toolbar::element_toolbar(r.context(), r.target))["config"]["identity"],
            "gridline-bottom");
}

TEST(ToolbarLines, Connector) {
  Request r(
      R"({"chartType":"waterfall","waterfall":{"connectorOverrides":{"4":{"connectorColor":"#010101"}}}})");
  r.target.classes = {"contextMenu-waterfallConnector"};
  r.target.attrs["data-connector-index"] = "3";
  Value m = first_module(toolbar::element_toolbar(r.context(), r.target));
  // Override "4" does not touch connector 3, which shows the plain defaults: #777777, width 1 and
  // dash 2,2. Moving the attribute to 4 picks up the override's colour.
  EXPECT_EQ(m["config"]["lineColor"], "#777777");
  EXPECT_EQ(m["config"]["strokeStyleValue"], "1|2,2");
  EXPECT_EQ(m["config"]["identity"], "waterfall-connector-3");
  EXPECT_EQ(key_order(m), R"(["lineColor","strokeStyle"])");
  r.target.attrs["data-connector-index"] = "4";
  EXPECT_EQ(first_module(toolbar::element_toolbar(r.context(), r.target))["config"]["lineColor"],
            "#010101");
  r.target.attrs["data-connector-index"] = "-2";
  // A negative connector index is kept in the identity, hence the double hyphen. Series and slice
  // indexes behave otherwise and fall back to 0.
  EXPECT_EQ(first_module(toolbar::element_toolbar(r.context(), r.target))["config"]["identity"],
            "waterfall-connector--2");
  // The target is copied from the working case, so it still names a connector. A false, zero,
  // empty or absent waterfall member in the document is enough to close the toolbar.
  for (const char* off :
       {R"({"waterfall":false})", R"({"waterfall":0})", R"({"waterfall":""})", "{}"}) {
    Request o(off);
    o.target = r.target;
    EXPECT_EQ(show(toolbar::element_toolbar(o.context(), o.target)), R"({"closed":true})") << off;
  }
}

// ---- Level lines, shaded regions, breaks, multilines -----------------------------------

TEST(ToolbarAnnotations, LevelLine) {
  Request r(
      R"({"annotations":{"levelLines":{"L1":{"color":"","width":0,"value":42,"rangeAxis":"secondaryRange"}}},
                "axes":{"right":{"id":"secondaryRange","enabled":true}}})");
  r.target.classes = {"contextMenu-levelLine"};
  // An empty id attribute must not end the search, so arrow-line-id supplies L1. The empty colour
  // and the zero width of that line likewise give way to the defaults #000000 and 1.5.
  r.target.attrs["data-level-line-id"] = "";
  r.target.attrs["arrow-line-id"] = "L1";
  Value m = first_module(toolbar::element_toolbar(r.context(), r.target));
  EXPECT_EQ(m["config"]["lineColor"], "#000000");
  EXPECT_EQ(m["config"]["lineWidth"], 1.5);
  EXPECT_EQ(m["config"]["value"], 42);
  EXPECT_EQ(m["config"]["identity"], "level-line-L1");
  EXPECT_EQ(key_order(m), R"(["axisToggle","lineColor","lineWidth","lineStyle","value"])");
  EXPECT_EQ(m["config"]["controls"]["axisToggle"]["currentValue"], "secondaryRange");
  // Without an enabled secondary axis the toggle is null but keeps its place.
  Request plain(R"({"annotations":{"levelLines":{"L1":{}}}})");
  plain.target = r.target;
  m = first_module(toolbar::element_toolbar(plain.context(), plain.target));
  EXPECT_TRUE(m["config"]["controls"]["axisToggle"].is_null());
  // A level line without a value has no value member in its config, in contrast to axisToggle,
  // which stays in the controls as null.
  EXPECT_FALSE(m["config"].contains("value"));
  // With no id attribute left there is no line to look up, and the toolbar closes.
  plain.target.attrs.clear();
  EXPECT_EQ(show(toolbar::element_toolbar(plain.context(), plain.target)), R"({"closed":true})");
}

TEST(ToolbarAnnotations, LevelLineValueStep) {
  struct Case {
    const char* range;  // nullptr: no value range
    double step;
  };
  // The expected steps fit one hundredth of the range's length, brought to 1, 2 or 5 times a power
  // of ten. For [0,37] that is 0.37 and then 0.5, for [0,250] it is 2.5 and then 2. A reversed
  // range counts by its length: [100,-600] spans 700, giving 7 and then 5. A zero span, a single
  // number or no range at all gives 1.
  const Case cases[] = {{"[0,37]", 0.5}, {"[0,100]", 1}, {"[0,1000]", 10}, {"[0,0]", 1},
                        {"[5]", 1},      {nullptr, 1},   {"[0,250]", 2},   {"[100,-600]", 5}};
  for (const Case& c : cases) {
    Request r(R"({"annotations":{"levelLines":{"a":{"value":1}}}})");
    if (c.range) r.facts.value_range = list(c.range);
    r.target.classes = {"contextMenu-levelLine"};
    r.target.attrs["data-level-line-id"] = "a";
    const Value m = first_module(toolbar::element_toolbar(r.context(), r.target));
    EXPECT_DOUBLE_EQ(m["config"]["controls"]["value"]["step"].get<double>(), c.step)
        << (c.range ? c.range : "-");
  }
}

TEST(ToolbarAnnotations, ShadedRegionAndBreak) {
  Request r(
      R"({"chartType":"line","annotations":{"shadedRegions":{"r":{"fill":{"opacity":"0.5"},"border":{"width":2}}}},
                "axes":{"left":{"id":"primaryRange","breaks":[{"id":"b1","gapPixels":0}]},
                        "right":{"breaks":[{"id":"b2"}]}}})");
  r.target.classes = {"contextMenu-shadedRegion"};
  r.target.attrs["data-shaded-region-id"] = "r";
  // The opacity is stored as the string "0.5", which is not taken as a number, so the default 0.15
  // appears. The border width is a real number and is kept, and the members left unset show their
  // defaults.
  EXPECT_EQ(
      show(first_module(toolbar::element_toolbar(r.context(), r.target))),
      R"({"config":{"borderColor":"#7F7F7F","borderDash":"","borderWidth":2,"color":"#7F7F7F",)"
      R"("identity":"shaded-region-r","labelText":"","labelVisible":false,"opacity":0.15},)"
      R"("label":"Shaded region","type":"shadedRegion"})");
  r.target.classes = {"break-handle"};
  // The attributes are replaced as a whole, so the shaded region's id from the previous step
  // cannot leak into the lookup of the break.
  r.target.attrs = {{"data-break-id", "b1"}};
  Value m = first_module(toolbar::element_toolbar(r.context(), r.target));
  // A gap of 0 is a real setting and is kept, unlike the zero widths of axis and level lines,
  // which fall back to a default.
  EXPECT_EQ(m["config"]["gapPixels"], 0);
  EXPECT_EQ(m["config"]["coverageMode"], "fullWidth");
  EXPECT_EQ(m["config"]["disableLocalCoverage"], true);
  EXPECT_EQ(m["config"]["style"], "slashPair");
  r.target.attrs = {{"data-break-id", "b2"}};  // not on the primary value axis
  EXPECT_EQ(show(toolbar::element_toolbar(r.context(), r.target)), R"({"closed":true})");
}

TEST(ToolbarAnnotations, Multiline) {
  Request r(
      R"({"title":{"id":"t1"},"axes":{"left":{"axisTitle":{"id":"at"}}},"multilines":[{"id":"x"},{"id":"m"}]})");
  // These facts are keyed by text id. The first member comes back as fontFamily and the last as
  // the line limit's current value. The size is unset in this entry and shows as 14.
  r.facts.text_styles["t1"] = MultilineFacts{Value("Arial"), std::nullopt, std::nullopt, Value(2)};
  r.facts.text_styles["at"] = MultilineFacts{};
  r.facts.text_styles["m"] = MultilineFacts{Value(), Value("#ff0000"), Value(9), Value(0)};
  r.facts.text_styles["free"] = MultilineFacts{};
  r.target.classes = {"multiline"};
  struct Case {
    const char* key;
    const char* description;
  };
  // The target's id is looked up twice. Facts under that id give the wysiwyg module, and the id's
  // place in the document names the line limit: the title, an axis title, or index 1 of the
  // multilines for m. The id free has facts but no place, so it gets no line limit, and unknown
  // has no facts, so the toolbar closes.
  const Case cases[] = {
      {"t1",
       R"({"general":false,"modules":[{"config":{"fontFamily":"Arial","fontSize":14},"type":"wysiwyg"},)"
       R"({"config":{"controls":{"keyOrder":["maxLines"],"maxLines":{}},"currentValue":2,)"
       R"("identity":"lineLimit-title"},"label":"Max lines","type":"lineLimit"}]})"},
      {"at", R"(lineLimit-axes.left.axisTitle)"},
      {"m", R"(lineLimit-multilines.1)"},
      {"free", R"({"general":false,"modules":[{"config":{"fontSize":14},"type":"wysiwyg"}]})"},
      {"unknown", R"({"closed":true})"},
  };
  for (const Case& c : cases) {
    r.target.id = c.key;
    const std::string got = show(toolbar::element_toolbar(r.context(), r.target));
    // An expectation that begins with a brace is the complete dump. Anything else is just the
    // identity to be found somewhere in the dump.
    if (c.description[0] == '{') {
      EXPECT_EQ(got, c.description) << c.key;
    } else {
      EXPECT_NE(got.find(c.description), std::string::npos) << got;
    }
  }
}

// ---- Legend ----------------------------------------------------------------------------

TEST(ToolbarLegend, Defaults) {
  Request r(R"({"chartType":"line"})");
  r.facts.font_families = {"Arial", "Calibri"};
  const auto modules = toolbar::legend_modules(r.context(), {});
  ASSERT_EQ(modules.size(), 2u);
  EXPECT_EQ(
      show(modules[0]),
      R"({"config":{"colorBySeries":false,"entryGap":0.65,"frameFill":null,"frameStroke":null,)"
      R"("frameStrokeWidth":1,"markerGap":0.31,"orientation":"vertical","part":"legend","reverseOrder":false},)"
      R"("label":"Legend","type":"legend"})");
  // The expected text contains a closing parenthesis followed by a quote, after the rgba colour,
  // which would end a plain raw string early. The ~ delimiter on that piece prevents this and has
  // to stay if the literal is edited.
  EXPECT_EQ(
      show(modules[1]["config"]),
      R"({"controls":{"bold":{},"fontColor":{"label":"Font color"},"fontFamily":{"options":["Arial","Calibri"]},)"
      R"("fontSize":{"max":72,"min":4,"step":1,"type":"stepper"},"italic":{},)"
      R"~("keyOrder":["fontFamily","fontSize","fontColor","bold","italic"]},"fontColor":"rgba(0,0,0,1)",)~"
      R"("fontFamily":"Arial","fontSize":12,"identity":"legend","isBold":false,"isItalic":false})");
}

TEST(ToolbarLegend, ReadValues) {
  struct Case {
    const char* legend;
    const char* key;
    const char* value;
  };
  // Both gaps depend on the text size when they are not set, and a numeric string with blanks
  // around it still counts as a size. The frame and gap members are stricter: the strings "2" and
  // "0.5" are ignored, a negative stroke width is raised to 0, and a gap of 0.333 is rounded to
  // 0.33. A fill of transparent reads as null. reverseOrder passes through unconverted as 1,
  // whereas colorBySeries becomes a boolean.
  const Case cases[] = {
      {R"({"text":{"fontSize":22}})", "entryGap", "0.65"},
      {R"({"text":{"fontSize":22}})", "markerGap", "0.31"},
      {R"({"text":{"fontSize":" 14 "}})", "entryGap", "0.64"},
      // A negative size takes the default size's gaps instead of negative ones.
      {R"({"text":{"fontSize":-5}})", "entryGap", "0.65"},
      {R"({"text":{"fontSize":-5}})", "markerGap", "0.31"},
      {R"({"frame":{"fill":"transparent","stroke":"none"}})", "frameFill", "null"},
      {R"({"frame":{"fill":"#ffffff"}})", "frameFill", R"("#ffffff")"},
      {R"({"frame":{"strokeWidth":-2}})", "frameStrokeWidth", "0"},
      {R"({"frame":{"strokeWidth":"2"}})", "frameStrokeWidth", "1"},
      {R"({"entryGap":0.333})", "entryGap", "0.33"},
      {R"({"entryGap":"0.5"})", "entryGap", "0.65"},
      {R"({"orientation":"horizontal","reverseOrder":1})", "reverseOrder", "1"},
      {R"({"text":{"colorBySeries":"yes"}})", "colorBySeries", "true"},
  };
  for (const Case& c : cases) {
    Request r(std::string(R"({"chartType":"line","legend":)") + c.legend + "}");
    const auto modules = toolbar::legend_modules(r.context(), {});
    EXPECT_EQ(show(modules[0]["config"][c.key]), c.value) << c.legend;
  }
  Request sized(R"({"legend":{"text":{"fontSize":" 14 "}}})");
  // The text module reports the size as stored, blanks included, although the gap for the same
  // setting was worked out from the number 14.
  EXPECT_EQ(toolbar::legend_modules(sized.context(), {})[1]["config"]["fontSize"], " 14 ");
}

TEST(ToolbarLegend, PartsByClass) {
  Request pie(R"({"chartType":"pie"})");
  // With both classes present the series colour class wins: there is one module, for the markers,
  // and no text module. The text class by itself gives two, labels and then text.
  auto modules = toolbar::legend_modules(
      pie.context(), {"contextMenu-legend-text", "contextMenu-legend-series-color"});
  ASSERT_EQ(modules.size(), 1u);
  EXPECT_EQ(modules[0]["label"], "Markers");
  EXPECT_EQ(modules[0]["config"]["part"], "markers");
  EXPECT_TRUE(modules[0]["config"].contains("onLabelSeriesDirectly"));
  modules = toolbar::legend_modules(pie.context(), {"contextMenu-legend-text"});
  EXPECT_EQ(modules[0]["label"], "Labels");
  EXPECT_EQ(modules[1]["label"], "Text");
  Request line(R"({"chartType":"line"})");
  // The option to label series directly depends on the chart type. Its presence is what is
  // checked, since a line chart must not carry the member at all.
  EXPECT_FALSE(
      toolbar::legend_modules(line.context(), {})[0]["config"].contains("onLabelSeriesDirectly"));
}

// ---- Pie -------------------------------------------------------------------------------

TEST(ToolbarPie, SliceStroke) {
  // The first row of seriesData is not a slice, so five rows make four slices. The three stroke
  // sources differ on purpose: slice 0 overrides just the width, slice 1 has its own stroke, and
  // slice 2 has a null stroke.
  const char* doc = R"({"chartType":"pie","seriesData":[["",1],["a",1],["b",1],["c",1],["d",1]],
      "pie":{"overrides":{"1":{"stroke":"#FF4500"},"2":{"stroke":null},"0":{"strokeWidth":3}},
             "seriesStrokes":["#FFD700","#1E90FF","#000000"],"line":{"color":"#222222","width":1}}})";
  struct Case {
    const char* attrs;
    const char* selection;
    const char* stroke;
    const char* width;
    const char* identity;
  };
  // A stroke comes from the slice's override, then from seriesStrokes, then from the pie-wide
  // line. A null override skips seriesStrokes: slice 2 shows #222222 and not #000000.
  // data-series-index is preferred to data-index, and text that is no index, or a negative one,
  // means slice 0. Selecting all four slices drops the per-slice values, so slice 0 shows width 1
  // where it shows 3 with three selected.
  const Case cases[] = {
      {R"({"data-series-index":"1"})", "[]", R"("#FF4500")", "1", "pie-1"},
      {R"({"data-series-index":"0"})", "[]", R"("#FFD700")", "3", "pie-0"},
      {R"({"data-series-index":"2"})", "[]", R"("#222222")", "1", "pie-2"},
      {R"({"data-series-index":"5"})", "[]", R"("#222222")", "1", "pie-5"},
      {R"({"data-series-index":"2","data-index":"5"})", "[]", R"("#222222")", "1", "pie-2"},
      {R"({"data-index":"3"})", "[]", R"("#222222")", "1", "pie-3"},
      {R"({"data-series-index":"abc"})", "[]", R"("#FFD700")", "3", "pie-0"},
      {R"({"data-series-index":"-1"})", "[]", R"("#FFD700")", "3", "pie-0"},
      // All four slices selected: the pie-wide line alone.
      {R"({"data-series-index":"0"})",
       R"([{"type":"pie"},{"type":"pie"},{"type":"pie"},{"type":"pie"}])", R"("#222222")", "1",
       "pie-0"},
      {R"({"data-series-index":"0"})", R"([{"type":"pie"},{"type":"pie"},{"type":"pie"}])",
       R"("#FFD700")", "3", "pie-0"},
  };
  for (const Case& c : cases) {
    Request r(doc);
    r.selection = list(c.selection);
    toolbar_fixture::set_attrs(r.target, c.attrs);
    const auto modules = toolbar::pie_modules(r.context(), r.target, toolbar::PieKind::Slice);
    // The result is an optional list, so it is tested before its size is read. The kind Other
    // yields an empty optional, as the end of this test checks, which is not the same as a list
    // without modules.
    ASSERT_TRUE(modules && modules->size() == 1);
    const Value& config = (*modules)[0]["config"];
    EXPECT_EQ(show(config["strokeColor"]), c.stroke) << c.attrs << c.selection;
    EXPECT_EQ(show(config["strokeWidth"]), c.width) << c.attrs << c.selection;
    EXPECT_EQ(config["identity"], c.identity) << c.attrs;
  }
  Request bare(R"({"chartType":"pie"})");
  const auto modules = toolbar::pie_modules(bare.context(), bare.target, toolbar::PieKind::Slice);
  EXPECT_EQ((*modules)[0]["config"]["controls"]["strokeStyle"]["currentValue"], "0|");
  EXPECT_EQ((*modules)[0]["config"]["fillColor"], "#8B0000");
  EXPECT_EQ(key_order((*modules)[0]), R"(["fillColor","strokeColor","resetStroke","strokeStyle"])");
  EXPECT_FALSE(toolbar::pie_modules(bare.context(), bare.target, toolbar::PieKind::Other));
}

TEST(ToolbarPie, SeriesLabels) {
  struct Case {
    const char* labels;
    const char* shown;  // values, percentages, labels as 0/1
  };
  // The three digits stand for values, percentages and labels. A labelParts list with known names
  // decides alone and ignores displayType, and a repeated name changes nothing. An empty list
  // hands over to displayType, so label_absolute gives 101. Unknown entries, or no setting at all,
  // leave just the labels on.
  const Case cases[] = {
      {R"({"labelParts":["text","percentage","text"],"displayType":"absolute"})", "011"},
      {R"({"labelParts":[],"displayType":"label_absolute"})", "101"},
      {R"({"displayType":"percentage"})", "010"},
      {R"({"labelParts":[5,"other"]})", "001"},
      {"{}", "001"},
  };
  for (const Case& c : cases) {
    Request r(std::string(R"({"chartType":"pie","seriesLabels":)") + c.labels + "}");
    const auto modules = toolbar::pie_modules(r.context(), r.target, toolbar::PieKind::SeriesLabel);
    ASSERT_TRUE(modules && modules->size() == 2);
    const Value& config = (*modules)[1]["config"];
    const std::string got = std::string(config["showValues"].get<bool>() ? "1" : "0") +
                            (config["showPercentages"].get<bool>() ? "1" : "0") +
                            (config["showLabels"].get<bool>() ? "1" : "0");
    EXPECT_EQ(got, c.shown) << c.labels;
    EXPECT_EQ(config["controls"]["showValues"]["currentValue"], config["showValues"]);
  }
  Request r(
      R"({"chartType":"donut","seriesLabels":{"fontSize":0,"fontFamily":null,"fontColor":false}})");
  const auto modules = toolbar::pie_modules(r.context(), r.target, toolbar::PieKind::SeriesLabel);
  // A donut gets the text module without the label parts module that follows it for a pie. Size 0
  // and a null family take their defaults, but a false colour is passed on as it is.
  ASSERT_EQ(modules->size(), 1u);
  EXPECT_EQ((*modules)[0]["config"]["fontSize"], 12);
  EXPECT_EQ((*modules)[0]["config"]["fontFamily"], "Arial");
  EXPECT_EQ((*modules)[0]["config"]["fontColor"], false);
  Request empty_text(R"({"chartType":"pie","seriesLabels":{"fontSize":""}})");
  EXPECT_EQ((*toolbar::pie_modules(empty_text.context(), empty_text.target,
                                   toolbar::PieKind::SeriesLabel))[0]["config"]["fontSize"],
            12);
}

// ---- Series lines -----------------------------------------------------------------------

TEST(ToolbarSeries, LineDefaults) {
  Request r(R"({"chartType":"line"})");
  // Series 1 is bound to the secondary axis. The untouched target means series 0, so the toggle
  // first reads primaryRange, and it changes once data-line-index names series 1.
  r.facts.secondary_bound_series = {Value(1)};
  const auto modules = toolbar::series_line_modules(r.context(), r.target, "line");
  ASSERT_EQ(modules.size(), 1u);
  const Value& config = modules[0]["config"];
  EXPECT_EQ(modules[0]["label"], "Line");
  EXPECT_EQ(config["strokeStyleValue"], "2|");
  EXPECT_EQ(config["curveParameter"], 0.85);
  // An unset shadow is left out of the config, but its control still reports 0. The two views of a
  // setting can differ, which is why both are checked.
  EXPECT_FALSE(config.contains("shadowIntensity"));
  EXPECT_EQ(config["identity"], "line-0");
  EXPECT_EQ(key_order(modules[0]),
            R"(["axisToggle","drawPoints","seriesColor","strokeStyle","smoothness","shadow"])");
  const Value& c = config["controls"];
  EXPECT_EQ(c["smoothness"]["currentValue"], true);
  EXPECT_EQ(c["shadow"]["currentValue"], 0);
  EXPECT_EQ(c["drawPoints"]["currentValue"], "off");
  EXPECT_EQ(c["axisToggle"]["currentValue"], "primaryRange");
  r.target.attrs["data-line-index"] = "1";
  EXPECT_EQ(
      toolbar::series_line_modules(r.context(), r.target,
                                   "line")[0]["config"]["controls"]["axisToggle"]["currentValue"],
      "secondaryRange");
  // 1.0 is no whole series index.
  r.facts.secondary_bound_series = {Value(1.0)};
  EXPECT_EQ(
      toolbar::series_line_modules(r.context(), r.target,
                                   "line")[0]["config"]["controls"]["axisToggle"]["currentValue"],
      "primaryRange");
}

TEST(ToolbarSeries, ReadValues) {
  struct Case {
    const char* doc;
    const char* attrs;
    const char* kind;
    const char* path;  // member of the config, or "controls.<key>.currentValue"
    const char* value;
  };
  // Shadow and fill opacity controls count in steps that fit twenty to the unit: 0.37 gives 7.4
  // and shows 7, 0.025 gives 0.5 and shows 1, 0.3 shows 6. A null override holds for shadow, curve
  // and dash instead of exposing the chart-wide value, while an override width of 0 gives the
  // default 2, not the chart's 3. Series 9 lies past the three legend colours and takes a palette
  // colour instead of starting over at #1.
  const Case cases[] = {
      {R"({"chartType":"line","line":{"shadowIntensity":0.37}})", "{}", "line", "shadow", "7"},
      {R"({"chartType":"line","line":{"shadowIntensity":0.025}})", "{}", "line", "shadow", "1"},
      {R"({"chartType":"line","line":{"shadowIntensity":"0.5"}})", "{}", "line", "shadow", "0"},
      {R"({"chartType":"line","line":{"shadowIntensity":"0.5"}})", "{}", "line", "shadowIntensity",
       R"("0.5")"},
      {R"({"chartType":"line","line":{"overrides":{"0":{"shadowIntensity":null}},"shadowIntensity":1}})",
       "{}", "line", "shadowIntensity", "null"},
      {R"({"chartType":"line","legend":{"colors":["#1","#2","#3"]}})",
       R"({"data-series-index":"9"})", "line", "seriesColor", R"("#FF4500")"},
      {R"({"chartType":"line","legend":{"colors":[{"c":1}]}})", "{}", "line", "seriesColor",
       R"({"c":1})"},
      {R"({"chartType":"line","legend":{"colors":[""]}})", "{}", "line", "seriesColor",
       R"("#8B0000")"},
      {R"({"chartType":"line","line":{"curveType":"linear"}})", "{}", "line", "curveParameter",
       "1"},
      {R"({"chartType":"line","line":{"curveType":"linear"}})", "{}", "line", "smoothness",
       "false"},
      {R"({"chartType":"line","line":{"curveType":5}})", "{}", "line", "curveParameter", "0.85"},
      {R"({"chartType":"line","line":{"width":3,"overrides":{"0":{"width":0}}}})", "{}", "line",
       "strokeStyleValue", R"("2|")"},
      {R"({"chartType":"line","line":{"curveParameter":0.5,"overrides":{"0":{"curveParameter":null}}}})",
       "{}", "line", "curveParameter", "0.85"},
      {R"({"chartType":"line","line":{"strokeDashArray":"5,5","overrides":{"0":{"strokeDashArray":null}}}})",
       "{}", "line", "strokeStyleValue", R"("2|")"},
      {R"({"chartType":"line","line":{"drawPoints":1}})", "{}", "line", "drawPoints", R"("on")"},
      {R"({"chartType":"line"})", R"({"data-series-index":"-2"})", "line", "identity",
       R"("line-0")"},
      {R"({"chartType":"line"})", R"({"data-line-index":"3"})", "line", "identity", R"("line-3")"},
      {R"({"chartType":"stackedArea","area":{"curveType":"cardinal","overrides":{"0":{"curveType":"linear"}}}})",
       "{}", "area", "curveParameter", "1"},
      {R"({"chartType":"stackedArea","area":{"curveType":"cardinal"}})", "{}", "area", "smoothness",
       "false"},
      {R"({"chartType":"stackedArea"})", "{}", "area", "fillOpacity", "12"},
      {R"({"chartType":"stackedArea","area":{"fillOpacity":0.3}})", "{}", "area", "fillOpacity",
       "6"},
  };
  for (const Case& c : cases) {
    Request r(c.doc);
    toolbar_fixture::set_attrs(r.target, c.attrs);
    const Value m = toolbar::series_line_modules(r.context(), r.target, c.kind)[0];
    const Value& config = m["config"];
    const Value& controls = config["controls"];
    // A path is looked up in the config first and among the controls second. fillOpacity is forced
    // to the control, whose stepped value the table expects, and a later check makes sure the area
    // config has no such member. The pointer refers into m, which lives until the end of the
    // iteration.
    const Value* got =
        config.contains(c.path) && std::string_view(c.path) != "fillOpacity"
            ? &config[c.path]
            : (controls.contains(c.path) ? &controls[c.path]["currentValue"] : nullptr);
    ASSERT_NE(got, nullptr) << c.doc << " " << c.path;
    EXPECT_EQ(show(*got), c.value) << c.doc << " " << c.path;
  }
  Request area(R"({"chartType":"stackedArea"})");
  EXPECT_FALSE(
      toolbar::series_line_modules(area.context(), area.target, "area")[0]["config"].contains(
          "fillOpacity"));
}

TEST(ToolbarSeries, FollowingModules) {
  Request bar(R"({"chartType":"clusteredBar"})");
  auto modules = toolbar::series_line_modules(bar.context(), bar.target, "line");
  // A chart without the axis choice keeps the control as null in first place, so the key order is
  // the same for the charts that do offer it.
  EXPECT_TRUE(modules[0]["config"]["controls"]["axisToggle"].is_null());
  EXPECT_EQ(modules[0]["config"]["controls"]["keyOrder"][0], "axisToggle");

  // The stack order module follows the area module for the two stacked area types, but not for
  // combo. Its flag is read from the bar section of the document even though the chart is an area
  // chart, and it must be a real true: the number 1 counts as false.
  Request stacked(R"({"chartType":"stackedArea100","bar":{"reverseStackOrder":true}})");
  modules = toolbar::series_line_modules(stacked.context(), stacked.target, "area");
  ASSERT_EQ(modules.size(), 2u);
  EXPECT_EQ(show(modules[1]),
            R"({"config":{"reverseStackOrder":true},"label":"Segment Order","type":"stackOrder"})");
  Request unsorted(R"({"chartType":"stackedArea","bar":{"reverseStackOrder":1}})");
  EXPECT_EQ(toolbar::series_line_modules(unsorted.context(), unsorted.target,
                                         "area")[1]["config"]["reverseStackOrder"],
            false);
  Request combo(R"({"chartType":"combo"})");
  EXPECT_EQ(toolbar::series_line_modules(combo.context(), combo.target, "area").size(), 1u);

  Request line(
      R"({"chartType":"line","axes":{"bottom":{"id":"domain","categoryAlignment":"center"}}})");
  // The alignment module depends on a fact outside the document, the kind of category scale in
  // use. It is set before the call, and the module then comes second, after the line module.
  line.facts.category_scale = "point";
  modules = toolbar::series_line_modules(line.context(), line.target, "line");
  ASSERT_EQ(modules.size(), 2u);
  EXPECT_EQ(modules[1]["type"], "categoryAlignment");
}

// ---- Category alignment ---------------------------------------------------------------------

TEST(ToolbarCategoryAlignment, Module) {
  struct Case {
    const char* doc;
    const char* scale;     // nullptr: none
    const char* expected;  // the module, its identity and value, or "none"
  };
  // The module needs both a line chart and a point scale; a band scale, no scale or a stacked area
  // gives none. The domain axis is looked for on the left before the bottom, so a left domain
  // without a setting reads edge even if the bottom one says center. With no domain axis the
  // identity names the bottom. The value is case-sensitive: Center reads as edge.
  const Case cases[] = {
      {R"({"chartType":"line","axes":{"bottom":{"id":"domain","categoryAlignment":"center"}}})",
       "point",
       R"({"config":{"controls":{"categoryAlignment":{},"keyOrder":["categoryAlignment"]},"currentValue":"center",)"
       R"("identity":"categoryAlignment-bottom"},"label":"Category Position","type":"categoryAlignment"})"},
      {R"({"chartType":"line","axes":{"bottom":{"id":"domain"}}})", "point",
       "categoryAlignment-bottom edge"},
      {R"({"chartType":"line","axes":{"bottom":{"id":"domain","categoryAlignment":"Center"}}})",
       "point", "categoryAlignment-bottom edge"},
      {R"({"chartType":"line","axes":{"left":{"id":"domain","categoryAlignment":"center"}}})",
       "point", "categoryAlignment-left center"},
      {R"({"chartType":"line","axes":{"left":{"id":"domain"},"bottom":{"id":"domain","categoryAlignment":"center"}}})",
       "point", "categoryAlignment-left edge"},
      {R"({"chartType":"line"})", "point", "categoryAlignment-bottom edge"},
      {R"({"chartType":"line"})", "band", "none"},
      {R"({"chartType":"line"})", nullptr, "none"},
      {R"({"chartType":"stackedArea"})", "point", "none"},
  };
  for (const Case& c : cases) {
    Request r(c.doc);
    if (c.scale) r.facts.category_scale = c.scale;
    const auto m = bar_toolbars::category_alignment_module(r.context());
    std::string got = "none";
    // As in the multiline table, a leading brace asks for the whole dump. The other rows give the
    // identity and the current value, or none.
    if (m && std::string_view(c.expected).front() == '{') {
      got = show(*m);
    } else if (m) {
      got = (*m)["config"]["identity"].get<std::string>() + " " +
            (*m)["config"]["currentValue"].get<std::string>();
    }
    EXPECT_EQ(got, c.expected) << c.doc;
  }
}

// ---- Points ------------------------------------------------------------------------------------

TEST(ToolbarPoints, Darker) {
  using O = std::optional<std::string>;
  // The results fit one factor of about 0.779 for all three channels, with rounding: 255 becomes
  // 199 and 74 becomes 58. The #aabbcc row pins it closely, since 170 must give 132, where 0.78
  // would round to 133. Three-digit colours are widened first, in either case. A missing hash,
  // another length, a bad digit, a colour name or an rgb() text gives no result.
  const std::pair<const char*, O> cases[] = {
      {"#4a90e2", "rgb(58, 112, 176)"},
      {"#fff", "rgb(199, 199, 199)"},
      {"#FFF", "rgb(199, 199, 199)"},
      {"#ffffff", "rgb(199, 199, 199)"},
      {"#000", "rgb(0, 0, 0)"},
      {"#8B0000", "rgb(108, 0, 0)"},
      {"#aabbcc", "rgb(132, 146, 159)"},
      {"", O()},
      {"red", O()},
      {"4a90e2", O()},
      {"#12345", O()},
      {"#1234567", O()},
      {"#ggg", O()},
      {"rgb(1, 2, 3)", O()},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(toolbar::darker(in), out) << in;
}

TEST(ToolbarPoints, LinePoint) {
  struct Case {
    const char* doc;
    const char* attrs;
    const char* expected;  // fill|stroke|width|size|shape|shapeDisplay|identity|strokeStyle
  };
  // Overrides are keyed by series and then by column. A null stroke there falls back to the series
  // stroke, but an empty fill skips the series fill and takes the palette colour. An unset stroke
  // is the darkened fill. Numeric strings are read as numbers, so "4.5" is size 4.5 and "big"
  // gives 3. Square with a capital is kept as the shape but displayed as Circle. A clustered bar
  // does not read the line section's markers.
  const Case cases[] = {
      {R"({"chartType":"line"})", "{}",
       R"~("#8B0000"|"rgb(108, 0, 0)"|1|3|"circle"|"Circle"|"linePoint-0-0"|"1|")~"},
      {R"({"chartType":"line","line":{"pointMarker":{"overrides":{"2":{"7":{"fill":"#aabbcc"}}}}}})",
       R"({"data-series-index":"2","data-column-index":"7"})",
       R"~("#aabbcc"|"rgb(132, 146, 159)"|1|3|"circle"|"Circle"|"linePoint-2-7"|"1|")~"},
      {R"({"chartType":"combo","line":{"pointMarker":{"series":{"0":{"fill":"red","stroke":"#000000"},"1":{"fill":"#00ff00"}},
          "overrides":{"0":{"0":{"stroke":null}},"1":{"0":{"fill":""}}}}}})",
       "{}", R"("red"|"#000000"|1|3|"circle"|"Circle"|"linePoint-0-0"|"1|")"},
      {R"({"chartType":"line","line":{"pointMarker":{"series":{"1":{"fill":"#00ff00"}},"overrides":{"1":{"0":{"fill":""}}}}}})",
       R"({"data-series-index":"1"})",
       R"~("#FF4500"|"rgb(199, 54, 0)"|1|3|"circle"|"Circle"|"linePoint-1-0"|"1|")~"},
      {R"({"chartType":"stackedArea","area":{"pointMarker":{"shape":"Square","radius":"4.5","strokeWidth":"2",
          "strokeDashArray":[5,5]}}})",
       "{}", R"~("#8B0000"|"rgb(108, 0, 0)"|2|4.5|"Square"|"Circle"|"linePoint-0-0"|"2|5,5")~"},
      {R"({"chartType":"line","line":{"pointMarker":{"shape":"triangle","radius":"big"}}})", "{}",
       R"~("#8B0000"|"rgb(108, 0, 0)"|1|3|"triangle"|"Triangle"|"linePoint-0-0"|"1|")~"},
      {R"({"chartType":"clusteredBar","line":{"pointMarker":{"fill":"#ffffff"}}})", "{}",
       R"~("#8B0000"|"rgb(108, 0, 0)"|1|3|"circle"|"Circle"|"linePoint-0-0"|"1|")~"},
  };
  for (const Case& c : cases) {
    Request r(c.doc);
    toolbar_fixture::set_attrs(r.target, c.attrs);
    const auto modules = toolbar::line_point_modules(r.document, r.target);
    ASSERT_EQ(modules.size(), 1u);
    const Value& cf = modules[0]["config"];
    // The fields are dumped, so strings carry quotes and numbers do not, and the table checks the
    // type along with the value. The last field contains a bar of its own, as in 1| for width 1
    // without a dash.
    const std::string got =
        show(cf["fillColor"]) + "|" + show(cf["strokeColor"]) + "|" + show(cf["strokeWidth"]) +
        "|" + show(cf["size"]) + "|" + show(cf["shape"]) + "|" + show(cf["shapeDisplay"]) + "|" +
        show(cf["identity"]) + "|" + show(cf["controls"]["strokeStyle"]["currentValue"]);
    EXPECT_EQ(got, c.expected) << c.doc;
    EXPECT_EQ(
        key_order(modules[0]),
        R"(["fillColor","resetColor","strokeColor","resetStroke","strokeStyle","shape","size"])");
  }
}

TEST(ToolbarPoints, Scatter) {
  struct Case {
    const char* doc;
    const char* attrs;
    const char* expected;  // fill|stroke|width|shape|shapeDisplay|identity|strokeStyle
  };
  // Overrides are keyed by point, as the data-index 4 row shows. An override object takes over the
  // colour and shape completely: without a colour the fill is null and the stroke #333333, not the
  // legend colour, and an unusable shape gives circle, not the chart's diamond. A false override
  // is ignored. The shapes list is indexed by series, and a series stroke width of 0 is kept.
  const Case cases[] = {
      {R"({"chartType":"scatter"})", "{}",
       R"~("#4a90e2"|"rgb(58, 112, 176)"|1|"circle"|"Circle"|"point-0-0"|"1|")~"},
      {R"({"legend":{"colors":["#ff0000"]}})", "{}",
       R"~("#ff0000"|"rgb(199, 0, 0)"|1|"circle"|"Circle"|"point-0-0"|"1|")~"},
      {R"({"legend":{"colors":[""]}})", "{}",
       R"~("#4a90e2"|"rgb(58, 112, 176)"|1|"circle"|"Circle"|"point-0-0"|"1|")~"},
      {R"({"legend":{"colors":["#ff0000"]},"scatter":{"overrides":{"0":{"color":"#00ff00"}}}})",
       "{}", R"~("#00ff00"|"rgb(0, 199, 0)"|1|"circle"|"Circle"|"point-0-0"|"1|")~"},
      {R"({"scatter":{"overrides":{"0":{"shape":"square"}}}})", "{}",
       R"(null|"#333333"|1|"square"|"Square"|"point-0-0"|"1|")"},
      {R"({"scatter":{"overrides":{"0":false}}})", "{}",
       R"~("#4a90e2"|"rgb(58, 112, 176)"|1|"circle"|"Circle"|"point-0-0"|"1|")~"},
      {R"({"scatter":{"overrides":{"0":{"color":"red"}}}})", "{}",
       R"("red"|"#333333"|1|"circle"|"Circle"|"point-0-0"|"1|")"},
      {R"({"scatter":{"shapes":["square","cross"]}})", R"({"data-series-index":"1"})",
       R"~("#4a90e2"|"rgb(58, 112, 176)"|1|"cross"|"Cross"|"point-1-0"|"1|")~"},
      {R"({"scatter":{"shape":"diamond"}})", "{}",
       R"~("#4a90e2"|"rgb(58, 112, 176)"|1|"diamond"|"Diamond"|"point-0-0"|"1|")~"},
      {R"({"scatter":{"overrides":{"0":{"shape":5}},"shape":"diamond"}})", "{}",
       R"(null|"#333333"|1|"circle"|"Circle"|"point-0-0"|"1|")"},
      {R"({"scatter":{"overrides":{"4":{"strokeWidth":2}}}})", R"({"data-index":"4"})",
       R"(null|"#333333"|2|"circle"|"Circle"|"point-0-4"|"2|")"},
      {R"({"scatter":{"seriesStrokeWidths":[0]}})", "{}",
       R"~("#4a90e2"|"rgb(58, 112, 176)"|0|"circle"|"Circle"|"point-0-0"|"0|")~"},
  };
  for (const Case& c : cases) {
    Request r(c.doc);
    toolbar_fixture::set_attrs(r.target, c.attrs);
    const auto modules = toolbar::scatter_modules(r.document, r.target);
    ASSERT_EQ(modules.size(), 1u);
    const Value& cf = modules[0]["config"];
    const std::string got = show(cf["fillColor"]) + "|" + show(cf["strokeColor"]) + "|" +
                            show(cf["strokeWidth"]) + "|" + show(cf["shape"]) + "|" +
                            show(cf["shapeDisplay"]) + "|" + show(cf["identity"]) + "|" +
                            show(cf["controls"]["strokeStyle"]["currentValue"]);
    EXPECT_EQ(got, c.expected) << c.doc;
    EXPECT_EQ(key_order(modules[0]),
              R"(["fillColor","strokeColor","resetStroke","strokeStyle","shape","resetColor"])");
  }
}

// ---- Annotation ids and label part choices ---------------------------------------------------

TEST(ToolbarArrows, AnnotationIdAndPartChoices) {
  Target t;
  // A target without attributes has no id. Empty attributes are passed over, so a7 is found behind
  // an empty arrow-line-id and is preferred to z, and a target with nothing but empty ones has no
  // id either.
  EXPECT_EQ(toolbar::annotation_id(t), std::nullopt);
  t.attrs = {{"arrow-line-id", ""}, {"data-arrow-id", "a7"}, {"level-Text-id", "z"}};
  EXPECT_EQ(toolbar::annotation_id(t), "a7");
  t.attrs = {{"arrow-line-id", ""}, {"CAGR-Rect-id", ""}};
  EXPECT_EQ(toolbar::annotation_id(t), std::nullopt);

  std::vector<std::vector<std::string>> out;
  // Starting from an empty prefix, the result holds the ordered choices of one or more parts: 3
  // singles, 6 pairs and 6 triples make 15. A prefix comes directly before its extensions, so the
  // list opens with label, then label and absolute, then all three.
  toolbar::arrow_label_part_options::build({}, {"label", "absolute", "percentage"}, out);
  ASSERT_EQ(out.size(), 15u);
  EXPECT_EQ(out[0], (std::vector<std::string>{"label"}));
  EXPECT_EQ(out[1], (std::vector<std::string>{"label", "absolute"}));
  EXPECT_EQ(out[2], (std::vector<std::string>{"label", "absolute", "percentage"}));
  // Emptied so that the count below covers the second call alone. Two parts give 2 singles and 2
  // ordered pairs, which makes 4.
  out.clear();
  toolbar::arrow_label_part_options::build({}, {"label", "percentage"}, out);
  EXPECT_EQ(out.size(), 4u);
}

}  // namespace toolbar_test
