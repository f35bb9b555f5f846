#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fakes.h"
#include "plv_pptx_engine/chart/chart.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_mcp/chartops.h"
#include "plv_pptx_mac_mcp/charts.h"
#include "plv_pptx_mac_mcp/mac.h"
#include "plv_pptx_mac_mcp/tools.h"

namespace charts_test {
namespace fs = std::filesystem;
namespace charts = plv_pptx_mac_mcp::charts;
namespace chartops = plv_pptx_mac_mcp::chartops;
namespace tools = plv_pptx_mac_mcp::tools;
using plv_pptx_mac_mcp::bridge::BridgeError;
using plv_pptx_mac_mcp::bridge::Result;
using plv_test::J;
using plv_test::RecordingAddin;

std::string w(const plv_json::Value& v) { return plv_pptx_mac_mcp::wire::write(v); }

// A scripted stand-in for the chart-operations script: "create" and "recipe"
// answer the engine's template of the requested type, every styling step
// marks the document, and an operation named in `refuse` fails.
struct ScriptedRunner {
  std::vector<std::string> ops;
  std::string refuse;
  bool no_document = false;
  std::size_t series_rows = 0;  // when set, "create" gives a grid of that many series
  ScriptedRunner() {
    chartops::set_runner([this](const std::string& op, const plv_json::Value& chart,
                                const plv_json::Value& args) -> Result<chartops::ScriptAnswer> {
      ops.push_back(op);
      if (op == refuse)
        return BridgeError("chart_op_refused", "refused " + op + " (nothing changed)");
      if (op == "create" || op == "recipe") {
        if (no_document) return chartops::ScriptAnswer{std::nullopt, plv_json::Value()};
        std::string type = op == "recipe" ? "waterfall" : args["type"].get<std::string>();
        auto doc = plv_pptx_engine::document::document_for(type);
        doc->erase("canvas");
        if (series_rows > 0) {
          plv_json::Value grid = plv_json::Value::array({plv_json::Value::array({"", "a"})});
          for (std::size_t i = 0; i < series_rows; ++i)
            grid.push_back(plv_json::Value::array({"s", 1}));
          (*doc)["seriesData"] = grid;
        }
        plv_json::Value result =
            op == "recipe" ? J(R"({"recipe":"pl-bridge","type":"waterfall","used_example":true})")
                           : plv_json::Value();
        return chartops::ScriptAnswer{*doc, result};
      }
      if (op == "edit" && args.size() == 1) return chartops::ScriptAnswer{std::nullopt, J("{}")};
      plv_json::Value doc = chart;
      doc["touched_by_" + op] = true;
      return chartops::ScriptAnswer{doc, J(R"({"did":")" + op + R"("})")};
    });
  }
  ~ScriptedRunner() { chartops::set_runner(nullptr); }
};

plv_json::Value helper_answers(std::string_view op, const plv_json::Value&,
                               const plv_json::Value& document) {
  if (op == "GetChartDocument") {
    plv_json::Value a = J(R"({"ok":true,"op":"GetChartDocument"})");
    a["document"] = document;
    return a;
  }
  if (op == "CreateChart")
    return J(R"({"ok":true,"chart_ref":"pptcom:7","slide_id":256,"shapes":3,"log":[]})");
  return J(R"({"ok":true,"chart_ref":"pptcom:7","shapes":4})");
}

TEST(ChartTypes, DescribeAnswersWithoutTheHelper) {
  RecordingAddin addin;
  auto r = tools::call_tool(addin, "describe_chart_types", J("{}"));
  ASSERT_FALSE(r.is_error());
  auto v = J(r.text());
  ASSERT_EQ(v["chart_types"].size(), 14u);
  EXPECT_EQ(
      w(v["chart_types"][0]),
      R"({"category":"Bar Charts","label":"Stacked Bar","natively_drawn":true,"type":"stackedBar"})");
  EXPECT_EQ(v["chart_types"][13]["type"], "bubble");
  EXPECT_EQ(
      v["not_supported_natively"].size(), 14u - [&] {
        std::size_t n = 0;
        for (const auto& t : v["chart_types"]) n += t["natively_drawn"].get<bool>();
        return n;
      }());
  EXPECT_TRUE(addin.calls.empty());
}

TEST(ChartTools, ArgumentLimitsAreCheckedFirst) {
  RecordingAddin addin;
  std::string cats = "[";
  for (int i = 0; i < 1001; ++i) cats += std::string(i ? "," : "") + "\"c\"";
  cats += "]";
  struct Case {
    const char* tool;
    std::string args;
    const char* start;
  } cases[] = {
      {"get_chart_state", R"({"chart_ref":"pptcom"})",
       "invalid_args: chart_ref must be 8 to 200 characters"},
      {"create_chart", "{\"categories\":" + cats + "}",
       "invalid_args: categories takes 1 to 1000 items"},
      {"link_scale", R"({"chart_refs":["pptcom:1"]})",
       "invalid_args: chart_refs takes 2 to 50 items"},
      {"apply_chart_ops", R"({"chart_ref":"pptcom:1","ops":[]})",
       "invalid_args: ops takes 1 to 100 items"},
      {"apply_chart_ops", R"({"chart_ref":"pptcom:1","ops":[{"tool":"edit_chart","x":1}]})",
       "invalid_args: ops[0] takes no argument \"x\""},
      {"export_chart_png", R"({"chart_ref":"pptcom:1","scale_factor":9})",
       "invalid_args: scale_factor must be a whole number from 1 to 8"},
      {"render_chart_preview", R"({"chart_ref":"pptcom:1","max_edge":127})",
       "invalid_args: max_edge must be a whole number from 128 to 2048"},
      {"create_chart", "{}",
       "invalid_args: create_chart needs type, categories and series, or a recipe"},
      {"create_chart", R"({"type":"line","categories":["a"]})",
       "invalid_args: create_chart needs type, categories and series, or a recipe"},
      {"edit_chart", R"({"chart_ref":"x"})", "invalid_args: chart_ref must be 8 to 200 characters"},
  };
  for (const auto& c : cases) {
    auto r = tools::call_tool(addin, c.tool, J(c.args));
    EXPECT_TRUE(r.is_error()) << c.tool;
    EXPECT_EQ(r.text().rfind(c.start, 0), 0u) << r.text();
  }
  EXPECT_TRUE(addin.calls.empty());
}

TEST(ChartCreation, FromDataBuildsTheDocumentThenSendsOneCreate) {
  ScriptedRunner runner;
  RecordingAddin addin;
  addin.by_op = [](std::string_view op, const plv_json::Value& a) -> Result<plv_json::Value> {
    return helper_answers(op, a, plv_json::Value());
  };
  auto r = tools::call_tool(addin, "create_chart", J(R"({
      "type":"clusteredBar","categories":["A","B"],"series":[{"name":"S","values":[1,null]}],
      "layout":{"backgroundColor":"#ffffff"},"setup":{"x":1},"text_boxes":[{"text":"t"}],
      "annotations":[{"kind":"cagr"},{"action":"remove","id":"a1"}],"index":2,"x":10})"));
  ASSERT_FALSE(r.is_error()) << r.text();
  EXPECT_EQ(runner.ops,
            (std::vector<std::string>{"create", "setup_chart_type", "manage_annotations",
                                      "manage_annotations", "manage_text_boxes", "set_layout"}));
  ASSERT_EQ(addin.calls.size(), 1u);
  EXPECT_EQ(addin.calls[0].op, "CreateChart");
  const auto& sent = addin.calls[0].args;
  EXPECT_EQ(sent["index"], 2);
  EXPECT_EQ(sent["x"], 10);
  EXPECT_FALSE(sent.contains("slide_id")) << "absent placement stays absent";
  EXPECT_TRUE(sent["document"]["canvas"].is_object())
      << "the template's canvas fills a missing one";
  EXPECT_TRUE(sent["document"]["touched_by_set_layout"].get<bool>());
  auto v = J(r.text());
  EXPECT_EQ(
      w(v),
      R"({"box":null,"chart_ref":"pptcom:7","ready":true,"shape_id":null,"shapes":3,"slide_id":256,"slide_index":null,"steps":[{"result":{"did":"setup_chart_type"},"step":"setup"},{"result":{"did":"manage_annotations"},"step":"annotations[0]"},{"result":{"did":"manage_annotations"},"step":"annotations[1]"},{"result":{"did":"manage_text_boxes"},"step":"text_boxes[0]"},{"result":{"did":"set_layout"},"step":"layout"}]})");
}

TEST(ChartCreation, FromARecipeStartsWithTheCreateReport) {
  ScriptedRunner runner;
  RecordingAddin addin;
  addin.by_op = [](std::string_view op, const plv_json::Value& a) -> Result<plv_json::Value> {
    return helper_answers(op, a, plv_json::Value());
  };
  auto r =
      tools::call_tool(addin, "create_chart", J(R"({"recipe":"pl-bridge","title":"EBITDA fell"})"));
  ASSERT_FALSE(r.is_error()) << r.text();
  auto v = J(r.text());
  EXPECT_EQ(v["steps"][0]["step"], "create");
  EXPECT_EQ(v["steps"][0]["result"]["recipe"], "pl-bridge");
}

TEST(ChartCreation, RefusalsLeaveThePresentationAlone) {
  RecordingAddin addin;
  {
    ScriptedRunner runner;
    runner.refuse = "set_layout";
    auto r = tools::call_tool(
        addin, "create_chart",
        J(R"({"type":"line","categories":["a"],"series":[{"name":"s","values":[1]}],"layout":{}})"));
    EXPECT_EQ(r.text(), "chart_op_refused: layout: refused set_layout (nothing changed)");
  }
  {
    ScriptedRunner runner;
    runner.no_document = true;
    auto r = tools::call_tool(
        addin, "create_chart",
        J(R"({"type":"line","categories":["a"],"series":[{"name":"s","values":[1]}]})"));
    EXPECT_EQ(r.text(), "chart_op_refused: create gave no document; nothing changed");
  }
  {
    // A document past the bounds of one layout is refused for what it asks.
    ScriptedRunner runner;
    runner.series_rows = 1001;
    auto r = tools::call_tool(
        addin, "create_chart",
        J(R"({"type":"line","categories":["a"],"series":[{"name":"s","values":[1]}]})"));
    EXPECT_EQ(r.text(),
              "not_supported_natively: the chart has 1001 series; at most 1000 can be "
              "drawn; nothing changed");
  }
  EXPECT_TRUE(addin.calls.empty());
}

TEST(ChartOps, ASecondStepFailingWritesNothing) {
  ScriptedRunner runner;
  runner.refuse = "set_layout";
  RecordingAddin addin;
  auto doc = *plv_pptx_engine::document::document_for("line");
  addin.by_op = [&](std::string_view op, const plv_json::Value& a) -> Result<plv_json::Value> {
    return helper_answers(op, a, doc);
  };
  auto r = tools::call_tool(addin, "apply_chart_ops", J(R"({"chart_ref":"pptcom:7","ops":[
      {"tool":"format_numbers","args":{"decimals":1}},{"tool":"set_layout","args":{"orientation":"vertical"}}]})"));
  EXPECT_EQ(r.text(), "chart_op_refused: 1:set_layout: refused set_layout (nothing changed)");
  ASSERT_EQ(addin.calls.size(), 1u);
  EXPECT_EQ(addin.calls[0].op, "GetChartDocument");
}

// The chart-operations script's refusals, through the tools: each message
// names the tool or the batch step once, then says what is wrong.
TEST(ChartOps, RefusalsNameTheirStepOnce) {
  RecordingAddin addin;
  auto doc = *plv_pptx_engine::document::document_for("clusteredBar");
  addin.by_op = [&](std::string_view op, const plv_json::Value& a) -> Result<plv_json::Value> {
    return helper_answers(op, a, doc);
  };
  const std::string bounds = R"({"axes":[{"axis":"left","min":50,"max":10}]})";
  const std::string why =
      "the left axis minimum 50 must lie below its maximum 10. (nothing changed)";
  const std::vector<std::pair<std::string, std::string>> cases{
      {"configure_axes", R"({"chart_ref":"pptcom:7",)" + bounds.substr(1)},
      {"apply_chart_ops",
       R"({"chart_ref":"pptcom:7","ops":[{"tool":"configure_axes","args":)" + bounds + "}]}"},
      {"style_series", R"({"chart_ref":"pptcom:7","series":[{"name":"Nope","color":"#000000"}]})"},
      {"edit_chart", R"({"chart_ref":"pptcom:7","aspect_ratio":"wide-ish"})"},
  };
  const std::vector<std::string> want{
      "chart_op_refused: configure_axes: " + why,
      "chart_op_refused: 0:configure_axes: " + why,
      "chart_op_refused: style_series: series[0]: no series named \"Nope\".",
      "chart_op_refused: edit: aspect_ratio \"wide-ish\" is not a ratio such as \"16:9\". (nothing "
      "changed)",
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].first);
    auto r = tools::call_tool(addin, cases[i].first, J(cases[i].second));
    ASSERT_TRUE(r.is_error()) << r.text();
    EXPECT_EQ(r.text().substr(0, want[i].size()), want[i]);
  }
}

TEST(ChartOps, OneFetchOneWriteForABatch) {
  ScriptedRunner runner;
  RecordingAddin addin;
  auto doc = *plv_pptx_engine::document::document_for("clusteredBar");
  addin.by_op = [&](std::string_view op, const plv_json::Value& a) -> Result<plv_json::Value> {
    return helper_answers(op, a, doc);
  };
  auto r = tools::call_tool(addin, "apply_chart_ops", J(R"({"chart_ref":"pptcom:7","ops":[
      {"tool":"format_numbers"},{"tool":"style_series","args":{"series":[{"index":0,"color":"#112233"}]}}]})"));
  ASSERT_FALSE(r.is_error()) << r.text();
  auto v = J(r.text());
  EXPECT_EQ(v["status"], "applied");
  EXPECT_EQ(v["steps"][0]["step"], "0:format_numbers");
  EXPECT_EQ(v["steps"][1]["step"], "1:style_series");
  ASSERT_EQ(addin.calls.size(), 2u);
  EXPECT_EQ(addin.calls[1].op, "SetChartDocument");
  EXPECT_TRUE(addin.calls[1].args["document"]["touched_by_style_series"].get<bool>());
}

TEST(ChartOps, StepListsAndTheirLabels) {
  auto mixed =
      chartops::steps_of(J(R"([{"tool":"format_numbers"},{"tool":"set_property","args":{}}])"));
  ASSERT_FALSE(mixed.ok());
  EXPECT_EQ(mixed.error().message,
            "ops[1].tool \"set_property\" cannot be mixed with chart tool steps: set_property "
            "steps go in their own apply_chart_ops call");
  auto bad_args = chartops::steps_of(J(R"([{"tool":"format_numbers","args":3}])"));
  EXPECT_EQ(bad_args.error().message, "ops[0] (format_numbers): arguments must be a JSON object");
  auto ok = chartops::steps_of(J(R"([{"tool":"format_numbers"}])"));
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(w(ok.value()[0].arguments), R"({"chart_ref":"pptcom:pending"})");
  auto styled = chartops::styling_steps(J(
      R"({"layout":{},"setup":{},"annotations":[{"kind":"cagr"},5,{"action":"remove","id":"a1"}],"style_series":[{"index":0}],"series":[{"name":"data"}]})"));
  std::vector<std::string> labels;
  for (const auto& s : styled) labels.push_back(s.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"setup", "style_series", "annotations[0]",
                                              "annotations[1]", "layout"}));
  EXPECT_EQ(w(styled[2].arguments), R"({"action":"add","kind":"cagr"})");
  EXPECT_EQ(w(styled[3].arguments), R"({"action":"remove","id":"a1"})");
  EXPECT_EQ(w(styled[1].arguments), R"({"series":[{"index":0}]})");
}

TEST(ChartOps, UnchangedStepsWriteNothingAndPropertyBatchesGoToTheHelper) {
  ScriptedRunner runner;
  RecordingAddin addin;
  addin.by_op = [&](std::string_view op, const plv_json::Value& a) -> Result<plv_json::Value> {
    if (op == "SetChartProperties") return J(R"({"ok":true,"chart_ref":"pptcom:7","notes":["n"]})");
    return helper_answers(op, a, J("{}"));
  };
  auto same = tools::call_tool(addin, "edit_chart", J(R"({"chart_ref":"pptcom:7"})"));
  ASSERT_FALSE(same.is_error()) << same.text();
  EXPECT_EQ(
      same.text(),
      R"({"chart_ref":"pptcom:7","ready":true,"status":"unchanged","steps":[{"result":{},"step":"edit"}]})");
  ASSERT_EQ(addin.calls.size(), 1u) << "no write for an unchanged chart";
  auto props = tools::call_tool(addin, "apply_chart_ops", J(R"({"chart_ref":"pptcom:7","ops":[
      {"tool":"set_property","args":{"path":"legend.visible","value":false}},{"tool":"set_property"}]})"));
  ASSERT_FALSE(props.is_error()) << props.text();
  EXPECT_EQ(props.text(),
            R"({"chart_ref":"pptcom:7","notes":["n"],"ready":true,"status":"ok","steps":2})");
  EXPECT_EQ(
      w(addin.calls.back().args),
      R"({"chart_ref":"pptcom:7","writes":[{"path":"legend.visible","value":false},{"path":null,"value":null}]})");
}

TEST(ChartOps, ListingGivesDescriptionsAndSchemas) {
  for (const auto& s : chartops::specs()) {
    EXPECT_FALSE(s.description.empty()) << s.name;
    EXPECT_EQ(s.description.find("\u2014"), std::string::npos) << s.name;
    EXPECT_EQ(w(s.input_schema["properties"]["chart_ref"]), w(charts::chart_ref())) << s.name;
  }
  EXPECT_EQ(chartops::plain_dashes("a \u2014 b\u2014c"), "a; b-c");
  EXPECT_EQ(w(chartops::hub_schema("nope")["properties"]["chart_ref"]["minLength"]), "8");
}

TEST(ChartState, SummaryOfADocument) {
  auto doc = J(
      R"({"chartType":"line","title":{"visible":true,"text":" <b>Sales</b> &amp;lt; up &amp; away "},
      "subtitle":{"visible":false,"text":"hidden"},"footnote":{"visible":true,"text":"a > b < c"},
      "seriesData":[["", "Q1", "Q2"],["North", 1, 2],"junk",["South"],[]],
      "legend":{"colors":["#111111"],"visible":true,"position":"bottom"},"canvas":{"width":600}})");
  EXPECT_EQ(
      w(charts::state_of("pptcom:1", doc)),
      R"({"annotations":[],"axes":[],"axisBreaks":[],"canvas":{"width":600},"categories":["Q1","Q2"],"chartType":"line","chart_ref":"pptcom:1","colors":["#111111"],"dataLabels":[],"directLabels":[],"footnote":"a  b","legend":{"entries":[{"color":"#111111","series":"North","text":"North"},{"color":"#FF4500","series":null,"text":""},{"color":"#FFD700","series":"South","text":"South"},{"color":"#ADFF2F","series":null,"text":""}],"position":"bottom","visible":true},"orientation":null,"series":[{"axis":"left","color":"#111111","drawnAs":"line","name":"North","values":[1,2]},{"axis":null,"color":"#FFD700","drawnAs":null,"name":"South","values":[]},{"axis":null,"drawnAs":null,"name":null,"values":[]}],"sizeKey":null,"subtitle":null,"textBoxes":[],"title":"Sales &lt; up & away","totals":[]})");
  EXPECT_EQ(w(charts::state_of("pptcom:1", J(R"({"seriesData":[]})"))["series"]), "[]");
  // A series the user hid says so: the chart draws it nowhere.
  EXPECT_EQ(w(charts::state_of("pptcom:1", J(R"({"seriesData":[["","Q1"],["A",1],["B",2]],
      "seriesVisibility":{"overrides":{"0":false,"1":true}}})"))["series"]),
            R"([{"hidden":true,"name":"A","values":[1]},{"name":"B","values":[2]}])");
  // The lines a title is drawn in stay lines when it is read back.
  for (const auto& [text, plain] : std::vector<std::pair<std::string, std::string>>{
           {R"(<font face=\"Arial\">Line one<br>Line two</font>)", "Line one\nLine two"},
           {"a<BR/>b<br />c", "a\nb\nc"},
           {"<div>one</div><div>two</div><div></div>", "one\ntwo"},
           {"<div>one<br></div><div>two</div>", "one\ntwo"},
           {"x<bread>y", "xy"},
       }) {
    SCOPED_TRACE(text);
    const auto state =
        charts::state_of("pptcom:1", J(R"({"title":{"visible":true,"text":")" + text + "\"}}"));
    EXPECT_EQ(state["title"].get<std::string>(), plain);
  }
}

// Every kind of annotation the sample chart draws is read back as drawn,
// with the text its label shows on the slide: the arrows' percentages, the
// level line's value and the shaded region's caption.
plv_json::Value sample_chart(const std::string& name) {
  std::ifstream in(std::string(PLV_SOURCE_DIR) + "/examples/" + name + ".json");
  return J(std::string(std::istreambuf_iterator<char>(in), {}));
}

TEST(ChartState, EveryDrawnAnnotationWithItsLabel) {
  const plv_json::Value doc = sample_chart("clustered-bar-annotated");
  ASSERT_TRUE(doc.is_object());
  auto state_with = [&](const std::function<void(plv_json::Value&)>& change) {
    plv_json::Value d = doc;
    change(d);
    std::map<std::string, std::string> seen;
    const plv_json::Value state = charts::state_of("pptcom:1", d);
    for (const auto& a : state["annotations"])
      seen[a["id"].get<std::string>()] = w(a["drawn"]) + " " + w(a["label"]);
    return seen;
  };
  const std::map<std::string, std::string> as_drawn{{"a1", R"(true "-19%")"},
                                                    {"c1", R"(true "-25%")"},
                                                    {"d1", R"(true "+12%")"},
                                                    {"L1", R"(true "100")"},
                                                    {"r1", R"(true "Core teams")"}};
  EXPECT_EQ(state_with([](plv_json::Value&) {}), as_drawn);
  // A level line without its label is still drawn; one the document names
  // as a horizontal level line, which the chart does not draw, is not, even
  // under the id of a drawn one.
  auto unlabelled = as_drawn;
  unlabelled["L1"] = "true null";
  EXPECT_EQ(state_with([](plv_json::Value& d) {
              d["annotations"]["levelLines"]["L1"]["labelVisible"] = false;
            }),
            unlabelled);
  EXPECT_EQ(
      state_with([](plv_json::Value& d) {
        d["annotations"]["levelLines"]["L2"] = d["annotations"]["levelLines"]["L1"];
        d["annotations"]["levelLines"].erase("L1");
        d["annotations"]["horizontalLevelLines"]["L1"] = plv_json::Value::object({{"value", 50}});
      }).at("L1"),
      "false null");
}

// A setting the chart would not show is refused with what to ask instead,
// through the tools and through create_chart's sections alike, and nothing
// is written; the same kind of setting that the chart shows is applied.
TEST(ChartOps, SettingsTheChartWouldNotShowAreRefused) {
  struct Case {
    std::string sample;
    std::function<void(plv_json::Value&)> change;  // the chart before the call
    std::string tool;
    std::string args;     // the tool's arguments after chart_ref
    std::string refusal;  // the start of the message after the code; empty: applied
  };
  const auto as_is = [](plv_json::Value&) {};
  const auto dated = [](plv_json::Value& d) {
    const char* days[] = {"2024-01-31", "2024-02-29", "2024-03-31", "2024-04-30", "2024-05-31"};
    for (std::size_t i = 0; i < 5; ++i) d["seriesData"][0][i + 1] = days[i];
  };
  std::vector<Case> cases{
      // The values run to 124: at 5 the axis would take 25 ticks, and the
      // layout steps it by its own interval.
      {"stacked-bar-growth", as_is, "configure_axes",
       R"("axes":[{"axis":"left","tickInterval":5}])",
       "configure_axes: the primaryRange axis runs from 0 to 125, where a tickInterval of 5 would "
       "give it 25 steps, so the layout steps it by its own 25 instead; give 20 or 25, or null to "
       "let the layout choose. (nothing changed)"},
      {"stacked-bar-growth", as_is, "configure_axes",
       R"("axes":[{"axis":"left","tickInterval":25}])", ""},
      {"scatter-stores", as_is, "configure_axes",
       R"("axes":[{"axis":"bottom","tickInterval":0.5}])",
       "configure_axes: the domain axis runs from"},
      // Text categories that read as no dates keep their text.
      {"stacked-bar-revenue", as_is, "configure_axes",
       R"("axes":[{"axis":"bottom","dateFormat":"MMM YY"}])",
       "configure_axes: the categories \"Q1\", \"Q2\", \"Q3\" and \"Q4\" read as no dates"},
      {"stacked-bar-growth", dated, "configure_axes",
       R"("axes":[{"axis":"bottom","dateFormat":"MMM YY"}])", ""},
      {"stacked-bar-growth", dated, "configure_axes",
       R"("axes":[{"axis":"left","dateFormat":"MMM YY"}])",
       "configure_axes: the left axis shows values, not categories"},
      {"scatter-stores", as_is, "configure_axes",
       R"("axes":[{"axis":"bottom","dateFormat":"MMM YY"}])",
       "configure_axes: the bottom axis shows values, not categories"},
      // A size key stands only beside bubbles of different sizes.
      {"scatter-stores", as_is, "set_chart_furniture", R"("sizeKey":{"visible":true})",
       "set_chart_furniture: the points of this scatter chart are all one size"},
      {"scatter-stores", as_is, "format_numbers", R"("target":"sizeKey","decimals":1)",
       "format_numbers: the points of this scatter chart are all one size"},
      {"bubble-products", as_is, "set_chart_furniture", R"("sizeKey":{"mode":"compact"})",
       "set_chart_furniture: the size key is hidden, so its settings would not be drawn"},
      {"bubble-products", as_is, "set_chart_furniture",
       R"("sizeKey":{"visible":true,"mode":"compact"})", ""},
      // The legend draws its texts in one colour and no box around them.
      {"stacked-bar-growth", as_is, "set_chart_furniture",
       R"("legendStyle":{"frame":{"fill":"#EEEEEE"}})",
       "set_chart_furniture: the legend draws no frame"},
      {"stacked-bar-growth", as_is, "set_chart_furniture",
       R"("legendStyle":{"colorBySeries":true})",
       "set_chart_furniture: the legend draws its texts in one colour"},
      {"stacked-bar-growth", as_is, "set_chart_furniture",
       R"("legendStyle":{"bold":true,"entryGap":2})", ""},
      {"line-direct-labels", as_is, "set_chart_furniture", R"("legendStyle":{"italic":true})",
       "set_chart_furniture: the legend is hidden, so its style would not be drawn"},
      {"line-direct-labels", as_is, "set_chart_furniture",
       R"("legend":true,"legendStyle":{"italic":true})",
       "set_chart_furniture: the chart shows no legend (direct labels name its series"},
      // A legend asked for where the chart draws none.
      {"line-direct-labels", as_is, "set_chart_furniture", R"("legend":true)",
       "set_chart_furniture: the chart labels its lines at their ends, which name its series in "
       "place of a legend, so the legend would not be drawn; set directLabels.visible false"},
      {"stacked-bar-growth",
       [](plv_json::Value& d) {
         d["legend"]["visible"] = false;
         d["legend"]["itemVisibility"] = J(R"({"0":false,"1":false,"2":false})");
       },
       "set_chart_furniture", R"("legend":true)",
       "set_chart_furniture: no series of this chart has a legend entry"},
      {"pie-costs", as_is, "set_chart_furniture", R"("legend":true)", ""},
      {"line-direct-labels", as_is, "set_layout", R"("legendArea":"left")",
       "set_layout: the chart labels its lines at their ends, which name its series in place of "
       "a legend, so the legend would not be drawn"},
      {"stacked-bar-growth", as_is, "set_layout", R"("legendArea":"right")", ""},
      // Each label part where the chart kind draws it, and what to ask where it does not.
      {"line-users", as_is, "set_chart_furniture",
       R"("dataLabels":true,"dataLabelParts":["percentage"])",
       "set_chart_furniture: a line chart labels its points with their values alone, so the "
       "percentage part would not be drawn; give dataLabelParts [\"absolute\"], or make it a "
       "stackedBar chart first"},
      {"line-users", as_is, "set_chart_furniture", R"("dataLabelParts":["absolute","text"])",
       "set_chart_furniture: a line chart labels its points with their values alone, so the text "
       "part would not be drawn"},
      {"line-users", as_is, "set_chart_furniture",
       R"("dataLabels":true,"dataLabelParts":["absolute"])", ""},
      {"scatter-stores", as_is, "set_chart_furniture", R"("dataLabelParts":["text"])",
       "set_chart_furniture: a scatter chart labels its points by what labelContent names, so "
       "dataLabelParts would not be drawn; give labelContent"},
      {"bubble-products", as_is, "set_chart_furniture", R"("dataLabelParts":["percentage"])",
       "set_chart_furniture: a scatter chart labels its points by what labelContent names"},
      {"stacked-bar-growth", as_is, "set_chart_furniture", R"("dataLabelParts":["text"])",
       "set_chart_furniture: no data label of this chart has a text of its own, so the text part "
       "would not be drawn; give the texts with dataLabelTexts in the same call."},
      {"stacked-bar-growth", as_is, "set_chart_furniture",
       R"("dataLabelParts":["text","absolute"],"dataLabelTexts":[{"category":"2021","text":"Dip"}])",
       ""},
      {"stacked-bar-growth", as_is, "set_chart_furniture",
       R"("dataLabelParts":["absolute","percentage"])", ""},
      {"combo-orders", as_is, "set_chart_furniture", R"("dataLabelParts":["percentage"])", ""},
      {"pie-costs", as_is, "set_chart_furniture", R"("dataLabelParts":["text","percentage"])", ""},
      {"area-share", as_is, "set_chart_furniture", R"("dataLabelParts":["percentage"])", ""},
      {"waterfall-bridge", as_is, "set_chart_furniture", R"("dataLabelParts":["percentage"])", ""},
      {"mekko-market", as_is, "set_chart_furniture", R"("dataLabelParts":["percentage"])", ""},
      // Arrows on an area chart are left out of its drawing.
      {"area-share", as_is, "manage_annotations",
       R"("action":"add","kind":"levelArrow","id":"x1","startCategory":"2019","endCategory":"2025")",
       "manage_annotations: a stackedArea100 chart draws no levelArrow"},
      {"area-traffic", as_is, "manage_annotations",
       R"("action":"add","kind":"cagr","id":"x1","startCategory":"W1","endCategory":"W5")",
       "manage_annotations: a stackedArea chart draws no cagr"},
      {"area-share", as_is, "manage_annotations",
       R"("action":"add","kind":"horizontalLine","id":"x1","value":50)", ""},
      // A scatter chart's points are no columns for an arrow to join.
      {"scatter-stores", as_is, "manage_annotations",
       R"("action":"add","kind":"cagr","id":"x1","startCategory":0,"endCategory":2)",
       "manage_annotations: a scatter chart draws no cagr; add a horizontalLine or a shadedRegion "
       "instead."},
      {"bubble-products", as_is, "manage_annotations",
       R"("action":"add","kind":"differenceArrow","id":"x1","startCategory":0,"endCategory":2)",
       "manage_annotations: a scatter chart draws no differenceArrow"},
      {"scatter-stores", as_is, "manage_annotations",
       R"("action":"add","kind":"levelArrow","id":"x1","startCategory":0,"endCategory":2)",
       "manage_annotations: a scatter chart draws no levelArrow"},
      {"line-users", as_is, "manage_annotations",
       R"("action":"add","kind":"cagr","id":"x1","startCategory":"Jan","endCategory":"May")",
       "manage_annotations: a line chart draws no cagr; add a differenceArrow"},
      {"mekko-market", as_is, "manage_annotations",
       R"("action":"add","kind":"shadedRegion","id":"x1","startCategory":"Americas","endCategory":"APAC")",
       "manage_annotations: a mekko chart draws no shadedRegion; add a horizontalLine instead."},
      {"line-users", as_is, "manage_annotations",
       R"("action":"add","kind":"differenceArrow","id":"x1","startCategory":"Jan","endCategory":"May")",
       ""},
      {"stacked-bar-share", as_is, "manage_annotations",
       R"("action":"add","kind":"levelArrow","id":"x1","startCategory":"2023","endCategory":"2025")",
       ""},
  };
  // A chart made another type takes that type's own tick interval, and
  // keeps the lines and regions the new type leaves out: the edit was not
  // asked for them.
  const std::vector<Case> edits{
      {"pie-costs", as_is, "edit_chart", R"("type":"clusteredBar")", ""},
      {"clustered-bar-headcount", as_is, "configure_axes",
       R"("axes":[{"axis":"primaryRange","moveTo":"right"}])", ""},
      {"combo-orders", as_is, "configure_axes", R"("axes":[{"axis":"right","tickInterval":0.1}])",
       "configure_axes: the secondaryRange axis runs from 0 to 3.5, where a tickInterval of 0.1 "
       "would "
       "give it 35 steps, so the layout steps it by its own 0.5 instead; give 0.5, or null to let "
       "the layout choose. (nothing changed)"},
      {"clustered-bar-annotated", as_is, "edit_chart", R"("type":"stackedArea")", ""},
  };
  cases.insert(cases.end(), edits.begin(), edits.end());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sample + " " + c.tool + " " + c.args);
    plv_json::Value doc = sample_chart(c.sample);
    ASSERT_TRUE(doc.is_object());
    c.change(doc);
    RecordingAddin addin;
    addin.by_op = [&](std::string_view op, const plv_json::Value& a) -> Result<plv_json::Value> {
      return helper_answers(op, a, doc);
    };
    auto r = tools::call_tool(addin, c.tool, J(R"({"chart_ref":"pptcom:7",)" + c.args + "}"));
    const bool wrote = std::any_of(addin.calls.begin(), addin.calls.end(),
                                   [](const auto& call) { return call.op == "SetChartDocument"; });
    if (c.refusal.empty()) {
      EXPECT_FALSE(r.is_error()) << r.text();
      EXPECT_TRUE(wrote) << r.text();
      continue;
    }
    EXPECT_TRUE(r.is_error());
    EXPECT_EQ(r.text().substr(0, 18 + c.refusal.size()), "chart_op_refused: " + c.refusal)
        << r.text();
    EXPECT_FALSE(wrote);
  }
}

// The legend style that is applied stands in the drawing of the written chart.
TEST(ChartOps, AnAppliedLegendStyleIsDrawn) {
  plv_json::Value doc = sample_chart("stacked-bar-growth");
  RecordingAddin addin;
  addin.by_op = [&](std::string_view op, const plv_json::Value& a) -> Result<plv_json::Value> {
    if (op == "SetChartDocument") doc = a["document"];
    return helper_answers(op, a, doc);
  };
  auto r =
      tools::call_tool(addin, "set_chart_furniture",
                       J(R"({"chart_ref":"pptcom:7","legendStyle":{"bold":true,"italic":true}})"));
  ASSERT_FALSE(r.is_error()) << r.text();
  const auto laid =
      plv_pptx_engine::chart::layout(doc, plv_pptx_engine::document::default_measurements());
  const auto* scene = std::get_if<plv_pptx_scene::Scene>(&laid);
  ASSERT_NE(scene, nullptr);
  std::vector<std::string> texts;
  for (const auto& e : scene->elements) {
    if (!e.visible || !e.id.starts_with("legendText-") || !e.text) continue;
    texts.push_back(e.text->content);
    EXPECT_EQ(e.text->bold, std::optional<bool>(true)) << e.id;
    EXPECT_EQ(e.text->italic, std::optional<bool>(true)) << e.id;
  }
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"Hardware", "Services", "Software"}));
}

// The legend texts, the series of the bars, the categories of the columns
// and the point markers the written chart draws.
struct Drawn {
  std::vector<std::string> legend;
  std::vector<std::string> bars;     // the series names of the drawn segments
  std::vector<std::string> columns;  // the categories of the segments drawn with a width
  std::vector<std::string> points;   // "point-{index}-{group}" of the markers drawn
};

Drawn drawn_of(const plv_json::Value& doc) {
  const auto laid =
      plv_pptx_engine::chart::layout(doc, plv_pptx_engine::document::default_measurements());
  const auto* scene = std::get_if<plv_pptx_scene::Scene>(&laid);
  if (!scene) return {};
  Drawn d;
  const auto& grid = doc["seriesData"];
  for (const auto& e : scene->elements) {
    if (!e.visible) continue;
    if (e.id.starts_with("legendText-") && e.text) d.legend.push_back(e.text->content);
    if (e.id.starts_with("point-")) d.points.push_back(e.id);
    // "segment-{category}-{series}"; a total column has no series of its own.
    if (!e.id.starts_with("segment-")) continue;
    const plv_json::Value* head = grid.is_array() && !grid.empty() ? &grid[0] : nullptr;
    if (e.bounds.w > 0 && e.category && head && *e.category + 1 < head->size() &&
        (*head)[*e.category + 1].is_string())
      d.columns.push_back((*head)[*e.category + 1].get<std::string>());
    const std::string series = e.id.substr(e.id.rfind('-') + 1);
    if (series.empty() || series.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::size_t row = std::stoul(series) + 1;
    if (row < grid.size() && grid[row].is_array() && !grid[row].empty() && grid[row][0].is_string())
      d.bars.push_back(grid[row][0].get<std::string>());
  }
  for (auto* names : {&d.legend, &d.bars, &d.columns, &d.points}) {
    std::sort(names->begin(), names->end());
    names->erase(std::unique(names->begin(), names->end()), names->end());
  }
  return d;
}

// The chart an edit writes is the one the next call reads.
void write_back(RecordingAddin& addin, plv_json::Value& doc) {
  addin.by_op = [&doc](std::string_view op, const plv_json::Value& a) -> Result<plv_json::Value> {
    if (op == "SetChartDocument") doc = a["document"];
    return helper_answers(op, a, doc);
  };
}

// The texts of the data labels the chart drawn from `doc` shows when its
// labels show `part` alone, sorted.
std::vector<std::string> label_texts(plv_json::Value doc, const std::string& part) {
  plv_json::Value& labels = doc["annotations"]["dataLabels"];
  labels["labelParts"] = plv_json::Value::array({part});
  labels["displayType"] = part == "percentage" ? "percentage" : "absolute";
  const auto laid =
      plv_pptx_engine::chart::layout(doc, plv_pptx_engine::document::default_measurements());
  const auto* scene = std::get_if<plv_pptx_scene::Scene>(&laid);
  std::vector<std::string> texts;
  for (const auto& e : scene ? scene->elements : std::vector<plv_pptx_scene::Element>{})
    if (e.visible && e.kind == plv_pptx_scene::ElementKind::DataLabel && e.text)
      texts.push_back(e.text->content);
  std::sort(texts.begin(), texts.end());
  return texts;
}

// On every sample chart with its data labels shown, a label part is applied
// exactly where the drawing shows it: where some label then says what none
// says when the labels show the values alone.
TEST(ChartOps, ALabelPartIsAppliedWhereTheChartDrawsIt) {
  std::vector<std::string> samples;
  for (const auto& f : fs::directory_iterator(std::string(PLV_SOURCE_DIR) + "/examples"))
    if (f.path().extension() == ".json") samples.push_back(f.path().stem().string());
  std::sort(samples.begin(), samples.end());
  ASSERT_GT(samples.size(), 10u);
  std::size_t applied = 0;
  std::size_t refused = 0;
  for (const auto& name : samples) {
    plv_json::Value doc = sample_chart(name);
    RecordingAddin addin;
    write_back(addin, doc);
    auto shown = tools::call_tool(addin, "set_chart_furniture",
                                  J(R"({"chart_ref":"pptcom:7","dataLabels":true})"));
    ASSERT_FALSE(shown.is_error()) << name << ": " << shown.text();
    const std::vector<std::string> values = label_texts(doc, "absolute");
    for (const std::string part : {"percentage", "text"}) {
      SCOPED_TRACE(name + " " + part);
      const std::vector<std::string> texts = label_texts(doc, part);
      // Drawn: some label says what no label of values says.
      const bool drawn = std::any_of(texts.begin(), texts.end(), [&](const std::string& one) {
        return !std::binary_search(values.begin(), values.end(), one);
      });
      plv_json::Value copy = doc;
      RecordingAddin once;
      write_back(once, copy);
      auto r =
          tools::call_tool(once, "set_chart_furniture",
                           J(R"({"chart_ref":"pptcom:7","dataLabelParts":[")" + part + R"("]})"));
      EXPECT_EQ(r.is_error(), !drawn) << r.text();
      if (r.is_error()) {
        EXPECT_TRUE(r.text().starts_with("chart_op_refused: set_chart_furniture: "));
      }
      ++(r.is_error() ? refused : applied);
    }
  }
  // Both answers are met among the samples.
  EXPECT_GT(applied, 0u);
  EXPECT_GT(refused, 0u);
}

auto change_type(RecordingAddin& addin, const std::string& type) {
  return tools::call_tool(addin, "edit_chart",
                          J(R"({"chart_ref":"pptcom:7","type":")" + type + R"("})"));
}

// An agent's type change keeps every series the new kind holds, in the
// chart it draws and in the chart made stacked again; the series a kind has
// no room for are named in the answer.
TEST(ChartOps, ATypeChangeKeepsOrNamesEverySeries) {
  using Names = std::vector<std::string>;
  const Names all{"Hardware", "Services", "Software"};
  struct Case {
    std::string type;
    Names left_out;  // named in the answer
    Names bars;      // the series of the bars the changed chart draws (none for pie or scatter)
    Names kept;      // the series the chart draws once made stacked again
  };
  const std::vector<Case> cases{
      {"barMekko", {}, {"Services", "Software"}, all},
      {"waterfall", {}, all, all},
      {"clusteredBar", {}, all, all},
      {"mekko", {}, all, all},
      {"bubble", {}, {}, all},
      {"scatter", {"Services"}, {}, {"Hardware", "Software"}},
      {"pie", {"Software", "Services"}, {}, {"Hardware"}},
      {"donut", {"Software", "Services"}, {}, {"Hardware"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    plv_json::Value doc = sample_chart("stacked-bar-growth");
    ASSERT_TRUE(doc.is_object());
    RecordingAddin addin;
    write_back(addin, doc);
    auto changed = change_type(addin, c.type);
    ASSERT_FALSE(changed.is_error()) << changed.text();
    const auto answer = J(changed.text());
    EXPECT_EQ(answer["status"], "applied");
    const auto& result = answer["steps"][0]["result"];
    Names left_out;
    if (result.contains("left_out"))
      for (const auto& name : result["left_out"]) left_out.push_back(name.get<std::string>());
    EXPECT_EQ(left_out, c.left_out) << changed.text();
    // The answer names the series left out.
    const std::string note = result.contains("note") && result["note"].is_string()
                                 ? result["note"].get<std::string>()
                                 : "";
    for (const auto& name : c.left_out)
      EXPECT_NE(note.find("\"" + name + "\""), std::string::npos) << changed.text();
    EXPECT_EQ(drawn_of(doc).bars, c.bars);
    auto back = change_type(addin, "stackedBar");
    ASSERT_FALSE(back.is_error()) << back.text();
    const Drawn stacked = drawn_of(doc);
    EXPECT_EQ(stacked.bars, c.kept);
    EXPECT_EQ(stacked.legend, c.kept);
  }
  // A kind that draws more series than the chart has makes the others from
  // its first series, and the answer says so.
  plv_json::Value one = sample_chart("waterfall-bridge");
  one["legend"]["visible"] = true;
  RecordingAddin addin;
  addin.by_op = [&](std::string_view op, const plv_json::Value& a) -> Result<plv_json::Value> {
    if (op == "SetChartDocument") one = a["document"];
    return helper_answers(op, a, one);
  };
  auto combo =
      tools::call_tool(addin, "edit_chart", J(R"({"chart_ref":"pptcom:7","type":"combo"})"));
  ASSERT_FALSE(combo.is_error()) << combo.text();
  EXPECT_NE(combo.text().find(R"(\"Series 2\" is made from the values of \"Value\")"),
            std::string::npos)
      << combo.text();
  EXPECT_EQ(drawn_of(one).legend, (Names{"Series 2", "Value"}));
}

// An agent's type change keeps the values the chart holds where the new
// kind's document can hold them, and the answer says what the chart then
// draws of them: a bar Mekko no column whose width is below 0 or empty, a
// scatter chart no point without x or y, a kind without point groups none of
// the groups; changed back, the chart has its values again.
TEST(ChartOps, ATypeChangeSaysWhatItDrawsOfTheValuesItKeeps) {
  plv_json::Value bars = sample_chart("stacked-bar-growth");
  bars["seriesData"] = J(
      R"([["","2020","2021","2022"],["Hardware",52,-4,null],["Software",30,26,29],["Services",18,null,16]])");
  plv_json::Value points = sample_chart("scatter-stores");
  points["legend"]["visible"] = true;
  points["seriesData"] = J(
      R"([["","Floor area","Sales","Size","Group"],["Store A",12,3.1,1,"North"],["Store B",18,4.6,1,"South"],["Store C",25,5.2,1,"North"]])");
  struct Case {
    plv_json::Value chart;
    std::string type;
    std::string note;  // words of the answer (none asked for when empty)
    Drawn shown;       // what the changed chart draws
    std::string back;  // kind changed back to
    std::string grid;  // its data then
  };
  const std::vector<Case> cases{
      {bars,
       "barMekko",
       R"(draws no column for \"2021\" and \"2022\": their widths in \"Hardware\" are below 0 or empty)",
       {{}, {}, {"2020"}, {}},
       "stackedBar",
       plv_json::dump(bars["seriesData"])},
      {bars,
       "scatter",
       R"(draws no point for \"2022\": it has no value in \"Hardware\" or \"Software\")",
       {{}, {}, {}, {"point-0-0", "point-1-0"}},
       "stackedBar",
       R"([["","2020","2021","2022"],["Hardware",52,-4,null],["Software",30,26,29]])"},
      {points,
       "line",
       R"(has no point groups, so the groups \"North\" and \"South\" of the points are not kept)",
       {{"Floor area", "Sales"}, {}, {}, {}},
       "scatter",
       R"([["","Floor area","Sales","Size","Group"],["Store A",12,3.1,1,"Sales"],["Store B",18,4.6,1,"Sales"],["Store C",25,5.2,1,"Sales"]])"},
      {points,
       "bubble",
       "",
       {{"North", "South"}, {}, {}, {"point-0-0", "point-1-1", "point-2-0"}},
       "scatter",
       plv_json::dump(points["seriesData"])},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chart["chartType"].get<std::string>() + " to " + c.type);
    plv_json::Value doc = c.chart;
    RecordingAddin addin;
    write_back(addin, doc);
    auto changed = change_type(addin, c.type);
    ASSERT_FALSE(changed.is_error()) << changed.text();
    if (!c.note.empty()) {
      EXPECT_NE(changed.text().find(c.note), std::string::npos) << changed.text();
    }
    const Drawn shown = drawn_of(doc);
    EXPECT_EQ(shown.columns, c.shown.columns);
    EXPECT_EQ(shown.points, c.shown.points);
    if (!c.shown.legend.empty()) {
      EXPECT_EQ(shown.legend, c.shown.legend);
    }
    auto back = change_type(addin, c.back);
    ASSERT_FALSE(back.is_error()) << back.text();
    EXPECT_EQ(plv_json::dump(doc["seriesData"]), plv_json::dump(J(c.grid)));
  }
}

// The height of the plot the chart drawn from `doc` stands in.
double plot_height(const plv_json::Value& doc) {
  const auto laid =
      plv_pptx_engine::chart::layout(doc, plv_pptx_engine::document::default_measurements());
  const auto* scene = std::get_if<plv_pptx_scene::Scene>(&laid);
  for (const auto& e : scene ? scene->elements : std::vector<plv_pptx_scene::Element>{})
    if (e.kind == plv_pptx_scene::ElementKind::PlotArea) return e.bounds.h;
  return 0;
}

// A type change removes the CAGR, difference and level arrows, which join
// the columns of the old type, and names them in its answer; the lines stay.
// The stacked sample made clustered then stands in a plot of its size, where
// the arrows anchored on its stacks squeezed the plot into a strip.
TEST(ChartOps, ATypeChangeRemovesTheArrowsAndSaysSo) {
  for (const std::string type : {"clusteredBar", "line", "stackedBar100"}) {
    SCOPED_TRACE(type);
    plv_json::Value doc = sample_chart("stacked-bar-growth");
    doc["annotations"]["levelArrows"] = J(R"({"lv-1":{"start":0,"end":1}})");
    doc["annotations"]["horizontalLevelLines"] = J(R"({"goal":{"value":80}})");
    const double before = plot_height(doc);
    ASSERT_GT(before, 100);
    RecordingAddin addin;
    write_back(addin, doc);
    auto changed = change_type(addin, type);
    ASSERT_FALSE(changed.is_error()) << changed.text();
    EXPECT_NE(
        changed.text().find(
            R"(a type change removes the arrows; \"cagr-1\", \"diff-1\" and \"lv-1\" were removed. Add them anew with manage_annotations.)"),
        std::string::npos)
        << changed.text();
    for (const char* family : {"cagrs", "differenceArrows", "levelArrows"})
      EXPECT_EQ(plv_json::dump(doc["annotations"][family]), "{}") << family;
    EXPECT_EQ(plv_json::dump(doc["annotations"]["horizontalLevelLines"]),
              R"({"goal":{"value":80}})");
    EXPECT_GT(plot_height(doc), 0.8 * before);
    // A change without arrows to remove says nothing of them.
    auto again = change_type(addin, "stackedBar");
    ASSERT_FALSE(again.is_error()) << again.text();
    EXPECT_EQ(again.text().find("removes the arrows"), std::string::npos) << again.text();
  }
}

// A clustered chart labels every bar rather than each column: its totals
// are those labels, each with its series, as the slide shows them; with the
// labels turned off there are none.
TEST(ChartState, TotalsOfAClusteredChartAreItsBarLabels) {
  plv_json::Value doc = sample_chart("clustered-bar-headcount");
  ASSERT_TRUE(doc.is_object());
  auto totals = [](const plv_json::Value& d) {
    std::vector<std::string> out;
    const plv_json::Value state = charts::state_of("pptcom:1", d);
    for (const auto& t : state["totals"])
      out.push_back(w(t["category"]) + " " + w(t["series"]) + " " + w(t["value"]) + " " +
                    w(t["label"]));
    return out;
  };
  EXPECT_EQ(totals(doc), (std::vector<std::string>{
                             R"("Sales" "2024" 120.0 "120")", R"("Sales" "2025" 134.0 "134")",
                             R"("R&D" "2024" 85.0 "85")", R"("R&D" "2025" 97.0 "97")",
                             R"("Support" "2024" 64.0 "64")", R"("Support" "2025" 61.0 "61")",
                             R"("Finance" "2024" 22.0 "22")", R"("Finance" "2025" 24.0 "24")"}));
  doc["annotations"]["totals"]["visible"] = false;
  EXPECT_EQ(totals(doc), std::vector<std::string>{});
}

// The data labels a chart shows are read back with their series, their
// category (none for a pie's slices or a scatter chart's points, which are
// its series; no series for a waterfall's total column, which stacks them
// all) and their text as drawn, number format and label parts included; a
// chart without labels shows none.
TEST(ChartState, DataLabelsAsDrawn) {
  auto labels = [](const plv_json::Value& d) {
    std::vector<std::string> out;
    const plv_json::Value state = charts::state_of("pptcom:1", d);
    for (const auto& l : state["dataLabels"])
      out.push_back(w(l["series"]) + " " + w(l["category"]) + " " + w(l["label"]));
    return out;
  };
  const struct {
    const char* sample;
    std::vector<std::string> drawn;
  } cases[] = {
      {"pie-costs",
       {R"("Staff" null "Staff - 52%")", R"("Facilities" null "Facilities - 18%")",
        R"("IT" null "IT - 16%")", R"("Travel" null "Travel - 14%")"}},
      {"bar-mekko-segments",
       {R"("Margin %" "Enterprise" "Size 45")", R"("Margin %" "Mid-market" "Size 25")",
        R"("Margin %" "SMB" "Size 20")", R"("Margin %" "Public" "Size 10")"}},
      {"combo-labels",
       {R"("Web orders" "Jan" "340")", R"("Store orders" "Jan" "210")",
        R"("Web orders" "Feb" "360")", R"("Store orders" "Feb" "190")",
        R"("Web orders" "Mar" "410")", R"("Store orders" "Mar" "220")",
        R"("Web orders" "Apr" "395")", R"("Store orders" "Apr" "230")",
        R"("Web orders" "May" "450")", R"("Store orders" "May" "215")",
        R"("Web orders" "Jun" "480")", R"("Store orders" "Jun" "240")",
        R"("Conversion" "Jan" "2.1")", R"("Conversion" "Feb" "2.4")", R"("Conversion" "Mar" "2.2")",
        R"("Conversion" "Apr" "2.8")", R"("Conversion" "May" "3")", R"("Conversion" "Jun" "3.1")"}},
      {"stacked-bar-revenue", {}},
      // A waterfall's floating columns are labelled with their change.
      {"waterfall-bridge",
       {R"("Value" "Price" "18")", R"("Value" "Volume" "9")", R"("Value" "Costs" "-14")"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sample);
    const plv_json::Value doc = sample_chart(c.sample);
    ASSERT_TRUE(doc.is_object());
    EXPECT_EQ(labels(doc), c.drawn);
  }
  // A scatter chart's rows are its points, each read back as a series of
  // the state: a point's label names its row.
  plv_json::Value scatter = sample_chart("scatter-stores");
  ASSERT_TRUE(scatter.is_object());
  for (auto& shown : scatter["annotations"]["dataLabels"]["visible"]) shown = true;
  EXPECT_EQ(labels(scatter),
            (std::vector<std::string>{R"("Store A" null "Store A")", R"("Store B" null "Store B")",
                                      R"("Store C" null "Store C")", R"("Store D" null "Store D")",
                                      R"("Store E" null "Store E")"}));
  plv_json::Value waterfall = sample_chart("waterfall-bridge");
  ASSERT_TRUE(waterfall.is_object());
  // A floating column shows its change twice, in its bar and above it as
  // the column's label; the total columns' labels are totals.
  for (auto& shown : waterfall["annotations"]["dataLabels"]["visible"]) shown = true;
  EXPECT_EQ(labels(waterfall),
            (std::vector<std::string>{R"("Value" "Price" "18")", R"("Value" "Volume" "9")",
                                      R"("Value" "Costs" "-14")", R"(null "FY24 profit" "120")",
                                      R"("Value" "Price" "18")", R"("Value" "Volume" "9")",
                                      R"("Value" "Costs" "-14")", R"(null "FY25 profit" "133")"}));
}

// Each axis the chart draws is read back by its side with its tick labels
// as they stand (number formats and axis breaks shown), its title and
// whether its gridlines show; a pie draws no axis.
TEST(ChartState, AxesAsDrawn) {
  auto axes = [](const plv_json::Value& d) {
    std::vector<std::string> out;
    const plv_json::Value state = charts::state_of("pptcom:1", d);
    for (const auto& a : state["axes"])
      out.push_back(w(a["side"]) + " " + w(a["labels"]) + " " + w(a["title"]) + " " +
                    w(a["gridlines"]) + " " + w(a["min"]) + " " + w(a["max"]));
    return out;
  };
  auto as_is = [](plv_json::Value&) {};
  const struct {
    const char* sample;
    std::function<void(plv_json::Value&)> change;
    std::vector<std::string> drawn;
  } cases[] = {
      {"combo-labels",
       as_is,
       {R"("left" ["0","100","200","300","400","500"] null false 0.0 500.0)",
        R"("right" ["0.0","0.5","1.0","1.5","2.0","2.5","3.0","3.5"] null false 0.0 3.5)",
        R"("bottom" ["Jan","Feb","Mar","Apr","May","Jun"] null false null null)"}},
      {"clustered-bar-outlier",
       as_is,
       {R"("left" ["0","25","50","400","425"] null false 0.0 425.0)",
        R"("bottom" ["Berlin","Paris","Madrid","Rome","London"] null false null null)"}},
      {"stacked-bar-share",
       [](plv_json::Value& d) {
         d["axes"]["left"]["axisTitle"]["visible"] = true;
         d["axes"]["left"]["axisTitle"]["text"] = "<b>Share</b> of sales";
         d["axes"]["left"]["gridlines"]["visible"] = true;
       },
       {R"("left" ["0%","20%","40%","60%","80%","100%"] "Share of sales" true 0.0 100.0)",
        R"("bottom" ["2023","2024","2025"] null false null null)"}},
      // A bar Mekko stands its columns tallest first: the labels read in
      // the order they stand along the axis.
      {"bar-mekko-segments",
       [](plv_json::Value& d) { d["seriesData"][2] = J(R"(["Margin %", 18, 31, 24, 12])"); },
       {R"("bottom" ["Mid-market","SMB","Enterprise","Public"] null false null null)"}},
      {"pie-costs", as_is, {}},
      // A horizontal chart places its categories down the side, the first
      // at the top: read bottom to top, they come last first.
      {"horizontal-bar-ranking",
       as_is,
       {R"("bottom" ["0","10","20","30","40","50","60","70"] null false 0.0 70.0)",
        R"("left" ["Product E","Product D","Product C","Product B","Product A"] null false null null)"}},
      // A scatter chart's x axis runs to the round ends around its ticks,
      // past the last one where the ticks step wider than those ends.
      {"scatter-stores",
       [](plv_json::Value& d) {
         const double xs[] = {40, 45, 51, 58, 58};
         for (std::size_t r = 0; r < 5; ++r) d["seriesData"][r + 1][1] = xs[r];
         d["canvas"]["width"] = 300;
       },
       {R"("left" ["0","2","4","6","8","10"] null false 0.0 10.0)",
        R"("bottom" ["0","25","50","75"] null false 0.0 80.0)"}},
      // A bound set ends the axis there.
      {"stacked-bar-revenue",
       [](plv_json::Value& d) { d["axes"]["left"]["labels"]["customMax"] = 130; },
       {R"("left" ["0","10","20","30","40","50","60","70","80","90","100","110","120","130"] null false 0.0 130.0)",
        R"("bottom" ["Q1","Q2","Q3","Q4"] null false null null)"}},
      // An upright chart's document turned by its orientation alone keeps
      // its value axis under "left", where the categories now stand: that
      // side has no ends, and the bars stand against the bottom.
      {"stacked-bar-growth",
       [](plv_json::Value& d) { d["orientation"] = "horizontal"; },
       {R"("left" ["2024","2023","2022","2021","2020"] null false null null)",
        R"("bottom" [] null false null null)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sample);
    plv_json::Value doc = sample_chart(c.sample);
    ASSERT_TRUE(doc.is_object());
    c.change(doc);
    EXPECT_EQ(axes(doc), c.drawn);
  }
  plv_json::Value turned = sample_chart("stacked-bar-growth");
  ASSERT_TRUE(turned.is_object());
  turned["orientation"] = "horizontal";
  const plv_json::Value series = charts::state_of("pptcom:1", turned)["series"];
  EXPECT_EQ(series.size(), 3u);
  for (const auto& one : series) EXPECT_EQ(w(one["axis"]), R"("bottom")") << w(one);
}

// The legend's entries are read back as drawn, in the order they stand:
// each text, the series it stands for and the colour of its mark (a line
// chart's or an area's line, not the tint of the swatch under it). A
// hidden legend has none; a pie's entries are its slices, a scatter
// chart's the groups its rows name. The legend reads visible exactly when
// it is drawn: a legend switched on stands nowhere on a chart whose lines
// are labelled at their ends, or whose every series is hidden.
TEST(ChartState, LegendEntriesAsDrawn) {
  auto entries = [](const plv_json::Value& d) {
    std::vector<std::string> out;
    const plv_json::Value state = charts::state_of("pptcom:1", d);
    for (const auto& e : state["legend"]["entries"])
      out.push_back(w(e["text"]) + " " + w(e["series"]) + " " + w(e["color"]));
    EXPECT_EQ(w(state["legend"]["visible"]), out.empty() ? "false" : "true");
    return out;
  };
  auto as_is = [](plv_json::Value&) {};
  auto shown = [](plv_json::Value& d) { d["legend"]["visible"] = true; };
  const struct {
    const char* sample;
    std::function<void(plv_json::Value&)> change;
    std::vector<std::string> drawn;
  } cases[] = {
      {"stacked-bar-growth",
       as_is,
       {R"("Services" "Services" "#9DC3E6")", R"("Software" "Software" "#2E75B6")",
        R"("Hardware" "Hardware" "#1F4E79")"}},
      {"stacked-bar-growth",
       [](plv_json::Value& d) {
         d["legend"]["reverseOrder"] = false;
         d["legend"]["colors"][1] = "#C00000";
       },
       {R"("Hardware" "Hardware" "#1F4E79")", R"("Software" "Software" "#C00000")",
        R"("Services" "Services" "#9DC3E6")"}},
      {"stacked-bar-growth", [](plv_json::Value& d) { d["legend"]["visible"] = false; }, {}},
      {"area-share",
       as_is,
       {R"("Nuclear" "Nuclear" "#A5A5A5")", R"("Solar" "Solar" "#FFC000")",
        R"("Wind" "Wind" "#5B9BD5")", R"("Gas" "Gas" "#7F7F7F")"}},
      {"combo-orders",
       as_is,
       {R"("Conversion" "Conversion" "#C00000")", R"("Web orders" "Web orders" "#1F4E79")",
        R"("Store orders" "Store orders" "#9DC3E6")"}},
      {"line-users", as_is, {R"("iOS" "iOS" "#2E75B6")", R"("Android" "Android" "#ED7D31")"}},
      {"pie-costs", as_is, {}},
      {"pie-costs",
       shown,
       {R"("Staff" "Staff" "#1F4E79")", R"("Facilities" "Facilities" "#2E75B6")",
        R"("IT" "IT" "#9DC3E6")", R"("Travel" "Travel" "#DEEBF7")"}},
      {"bubble-products", shown, {R"("Margin %" "Margin %" "#EF8A46")"}},
      {"line-direct-labels", shown, {}},
      {"line-direct-labels",
       [](plv_json::Value& d) {
         d["legend"]["visible"] = true;
         d["directLabels"]["visible"] = false;
       },
       {R"("iOS" "iOS" "#2E75B6")", R"("Android" "Android" "#ED7D31")"}},
      {"clustered-bar-outlier",
       [](plv_json::Value& d) { d["seriesVisibility"]["overrides"]["0"] = false; },
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sample);
    plv_json::Value doc = sample_chart(c.sample);
    ASSERT_TRUE(doc.is_object());
    c.change(doc);
    EXPECT_EQ(entries(doc), c.drawn);
  }
}

// The texts that stand on a chart by themselves are read back: its text
// boxes by their ids and the labels at its lines' ends by their series.
TEST(ChartState, TextBoxesAndDirectLabelsAsDrawn) {
  const plv_json::Value annotated = sample_chart("clustered-bar-annotated");
  ASSERT_TRUE(annotated.is_object());
  const plv_json::Value boxes = charts::state_of("pptcom:1", annotated);
  EXPECT_EQ(w(boxes["textBoxes"]), R"([{"id":"note","text":"Hiring freeze from Q3"}])");
  EXPECT_EQ(w(boxes["directLabels"]), "[]");
  plv_json::Value direct = sample_chart("line-direct-labels");
  ASSERT_TRUE(direct.is_object());
  EXPECT_EQ(w(charts::state_of("pptcom:1", direct)["directLabels"]),
            R"([{"label":"iOS","series":"iOS"},{"label":"Android","series":"Android"}])");
  direct["seriesData"][2][0] = "Web";
  EXPECT_EQ(w(charts::state_of("pptcom:1", direct)["directLabels"]),
            R"([{"label":"iOS","series":"iOS"},{"label":"Web","series":"Web"}])");
  direct["directLabels"]["visible"] = false;
  EXPECT_EQ(w(charts::state_of("pptcom:1", direct)["directLabels"]), "[]");
}

// The helper answers a chart's document with the parts its session drew,
// whose texts were measured as the slide measures them and may lie on
// another tick interval than this server's own estimate would give: the
// state reads the parts, and lays the chart out itself only without them.
TEST(ChartState, ReadsThePartsTheHelperDrew) {
  const plv_json::Value doc = sample_chart("clustered-bar-headcount");
  ASSERT_TRUE(doc.is_object());
  RecordingAddin addin;
  plv_json::Value answer = plv_json::Value::object();
  answer["ok"] = true;
  answer["document"] = doc;
  answer["parts"] = J(R"([
      {"id":"axisLabel-left-0","kind":"tickLabel","side":"left","text":"0"},
      {"id":"axisLabel-left-1","kind":"tickLabel","side":"left","text":"80"},
      {"id":"axisLabel-left-2","kind":"tickLabel","side":"left","text":"160"},
      {"id":"axisLabel-bottom-0","kind":"tickLabel","side":"bottom","category":0,"text":"Sales"},
      {"id":"totalLabel-0-1","kind":"total","category":0,"series":1,"text":"134"},
      {"id":"dataLabel-0-0","kind":"dataLabel","category":0,"series":0,"text":"Own 120"},
      {"id":"legendIcon-1","kind":"legendItem","key":"icon:0","fill":"#FFC000","stroke":"#FFFFFF"},
      {"id":"legendText-1","kind":"legendItem","key":"text:2025","text":"2025"},
      {"id":"legendIcon-0","kind":"legendItem","key":"icon:1","fill":"#7F6000"},
      {"id":"legendText-0","kind":"legendItem","key":"text:2024","text":"2024"}])");
  auto read = [&](const plv_json::Value& answered) {
    addin.answers.push_back(answered);
    const auto r = charts::get_chart_state(addin, J(R"({"chart_ref":"pptcom:h"})"));
    EXPECT_FALSE(r.is_error()) << r.text();
    const plv_json::Value state = plv_json::parse_or(r.text());
    std::vector<std::string> out;
    for (const auto& a : state["axes"]) out.push_back(w(a["side"]) + " " + w(a["labels"]));
    for (const auto& t : state["totals"]) out.push_back(w(t["series"]) + " " + w(t["label"]));
    for (const auto& l : state["dataLabels"]) out.push_back(w(l["series"]) + " " + w(l["label"]));
    for (const auto& e : state["legend"]["entries"])
      out.push_back(w(e["text"]) + " " + w(e["color"]));
    return out;
  };
  EXPECT_EQ(read(answer),
            (std::vector<std::string>{R"("left" ["0","80","160"])", R"("bottom" ["Sales"])",
                                      R"("2025" "134")", R"("2024" "Own 120")",
                                      R"("2025" "#FFC000")", R"("2024" "#7F6000")"}));
  ASSERT_EQ(addin.calls.size(), 1u);
  EXPECT_EQ(addin.calls[0].op, "GetChartDocument");
  // Without parts the server's own layout stands in.
  answer.erase("parts");
  const auto own = read(answer);
  ASSERT_FALSE(own.empty());
  EXPECT_EQ(own[0], R"("left" ["0","25","50","75","100","125","150"])");
}

TEST(ChartData, DocumentsFromAFileWithinTheLimit) {
  plv_test::ScratchDir d;
  plv_test::EnvVar home("HOME", d.path().c_str());
  RecordingAddin addin;
  std::string exact = d.path() + "/exact.json", over = d.path() + "/over.json",
              wrapped = d.path() + "/w.json";
  auto padded = [](std::size_t size) {
    std::string s = R"({"chartType":"line"})";
    return s + std::string(size - s.size(), ' ');
  };
  std::ofstream(exact) << padded(1048576);
  std::ofstream(over) << padded(1048577);
  std::ofstream(wrapped) << R"({"chart_data":{"chartType":"line"}})";
  auto r = tools::call_tool(addin, "set_chart_data",
                            J(R"({"chart_ref":"pptcom:7","chart_data_path":")" + exact + "\"}"));
  EXPECT_FALSE(r.is_error()) << r.text();
  r = tools::call_tool(addin, "set_chart_data",
                       J(R"({"chart_ref":"pptcom:7","chart_data_path":")" + wrapped + "\"}"));
  EXPECT_FALSE(r.is_error()) << r.text();
  ASSERT_EQ(addin.calls.size(), 2u);
  EXPECT_EQ(w(addin.calls[0].args["document"]), w(addin.calls[1].args["document"]));
  r = tools::call_tool(addin, "set_chart_data",
                       J(R"({"chart_ref":"pptcom:7","chart_data_path":")" + over + "\"}"));
  EXPECT_EQ(r.text(), "too_large: " + over + " is 1048577 bytes; the limit is 1048576");
  r = tools::call_tool(addin, "set_chart_data", J(R"({"chart_ref":"pptcom:7"})"));
  EXPECT_EQ(r.text(), "invalid_args: give chart_data or chart_data_path");
  addin.answers.push_back(
      J(R"({"ok":true,"op":"SetChartDocument","chart_ref":"pptcom:7","shapes":4})"));
  r = tools::call_tool(
      addin, "set_chart_data",
      J(R"({"chart_ref":"pptcom:7","chart_data":{"a":1},"chart_data_path":"/nowhere.json"})"));
  EXPECT_FALSE(r.is_error()) << "inline data wins and the file is never opened";
  EXPECT_EQ(r.text(), R"({"chart_ref":"pptcom:7","ready":true,"shapes":4})");
}

TEST(ChartScale, LinkChoosesItsOperation) {
  RecordingAddin addin;
  tools::call_tool(addin, "link_scale",
                   J(R"({"chart_refs":["pptcom:1","pptcom:2"],"chart_ref":"pptcom:3"})"));
  tools::call_tool(addin, "link_scale", J(R"({"chart_ref":"pptcom:3"})"));
  auto none = tools::call_tool(addin, "link_scale", J("{}"));
  ASSERT_EQ(addin.calls.size(), 2u);
  EXPECT_EQ(addin.calls[0].op + " " + w(addin.calls[0].args),
            R"(SameScale {"chart_refs":["pptcom:1","pptcom:2"]})");
  EXPECT_EQ(addin.calls[1].op + " " + w(addin.calls[1].args),
            R"(LinkScaleOnSlide {"chart_ref":"pptcom:3"})");
  EXPECT_EQ(none.text(),
            "invalid_args: give chart_refs (two or more charts to share one scale) or chart_ref "
            "(link it with the charts on its slide)");
}

TEST(ChartImages, PreviewFactors) {
  struct Case {
    double edge, w, h, factor;
  } cases[] = {{640, 720, 405, 1}, {640, 240, 135, 2}, {2048, 96, 50, 8}, {640, 600, 337.5, 1}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(charts::preview_factor(c.edge, c.w, c.h), c.factor);
}

TEST(ChartImages, PreviewAsksForTheBoxThenTakesTheImage) {
  plv_test::ScratchDir d;
  plv_test::EnvVar tmp("TMPDIR", d.path().c_str());
  std::string folder = plv_pptx_mac_mcp::mac::render_folder();
  fs::create_directories(folder);
  RecordingAddin addin;
  addin.by_op = [&](std::string_view op, const plv_json::Value&) -> Result<plv_json::Value> {
    if (op == "ListCharts")
      return J(
          R"({"ok":true,"charts":[{"chart_ref":"pptcom:9","box":{"x":0,"y":0,"w":240,"h":135}}]})");
    std::ofstream(folder + "/c.png") << "img";
    return J(R"({"ok":true,"chart_ref":"pptcom:9","path":")" + folder +
             R"(/c.png","width":640,"height":360,"bytes":3})");
  };
  auto r = tools::call_tool(addin, "render_chart_preview", J(R"({"chart_ref":"pptcom:9"})"));
  ASSERT_FALSE(r.is_error()) << r.text();
  EXPECT_EQ(w(addin.calls[1].args), R"({"chart_ref":"pptcom:9","scale_factor":2.0})");
  EXPECT_EQ(r.content()[0]["data"], "aW1n");
  auto path_only = tools::call_tool(addin, "render_chart_preview",
                                    J(R"({"chart_ref":"pptcom:8","inline":false})"));
  EXPECT_EQ(w(addin.calls[3].args), R"({"chart_ref":"pptcom:8","scale_factor":1.0})");
  EXPECT_EQ(path_only.content().size(), 1u);
  EXPECT_EQ(J(path_only.text())["png_path"], folder + "/c.png");
}

TEST(ChartImages, ExportChecksTheFilePathFirst) {
  plv_test::ScratchDir d;
  plv_test::EnvVar home("HOME", d.path().c_str());
  RecordingAddin addin;
  auto r = tools::call_tool(addin, "export_chart_png",
                            J(R"({"chart_ref":"pptcom:9","file_path":"/etc/x.png"})"));
  EXPECT_EQ(r.text().rfind("path_refused: \"/etc/x.png\" is outside your folders", 0), 0u)
      << r.text();
  EXPECT_TRUE(addin.calls.empty());
  addin.answers.push_back(
      J(R"({"ok":true,"chart_ref":"pptcom:9","path":"/tmp/t.png","width":2,"height":1})"));
  r = tools::call_tool(addin, "export_chart_png", J(R"({"chart_ref":"pptcom:9"})"));
  EXPECT_EQ(
      r.text(),
      R"({"bytes":null,"chart_ref":"pptcom:9","height":1,"png_path":"/tmp/t.png","width":2})");
  EXPECT_EQ(w(addin.calls[0].args), R"({"chart_ref":"pptcom:9"})");
}

// The breaks cut out of the value axis, each as the tools set one and as
// the chart draws it: the span the layout keeps, its gap, style and
// coverage, and the entry's id; none for a break the layout drops.
TEST(ChartState, AxisBreaksAsDrawn) {
  auto breaks = [](const std::function<void(plv_json::Value&)>& change) {
    plv_json::Value d = sample_chart("clustered-bar-outlier");
    change(d);
    return w(charts::state_of("pptcom:1", d)["axisBreaks"]);
  };
  const struct {
    const char* what;
    std::function<void(plv_json::Value&)> change;
    const char* read;
  } cases[] = {
      {"the sample's own", [](plv_json::Value&) {},
       R"([{"coverageMode":"local","domainEnd":380.0,"domainStart":60.0,"gapPixels":4.0,"id":null,"style":"slashPair"}])"},
      {"across the plot in waves",
       [](plv_json::Value& d) {
         d["axes"]["left"]["breaks"] = J(
             R"([{"id":"cut","domainStart":50,"domainEnd":400,"gapPixels":8,"style":"wave","coverageMode":"fullWidth"}])");
       },
       R"([{"coverageMode":"fullWidth","domainEnd":400.0,"domainStart":50.0,"gapPixels":8.0,"id":"cut","style":"wave"}])"},
      {"beyond the axis",
       [](plv_json::Value& d) {
         d["axes"]["left"]["breaks"] = J(R"([{"id":"far","domainStart":600,"domainEnd":700}])");
       },
       "[]"},
      {"none", [](plv_json::Value& d) { d["axes"]["left"].erase("breaks"); }, "[]"},
  };
  for (const auto& c : cases) EXPECT_EQ(breaks(c.change), c.read) << c.what;
}

}  // namespace charts_test
