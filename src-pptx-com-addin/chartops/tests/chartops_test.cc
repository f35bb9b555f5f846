// The chart-making operations on the embedded script through the process-wide
// runner.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <plv_pptx_engine/chart/chart.h>
#include <plv_pptx_engine/document/document.h>
#include <plv_pptx_ui_model/menus/chart_writes.h>

#include "plv_pptx_chartops/chartops.h"
#include "plv_pptx_chartops/worker.h"

namespace chartops_test {

using plv_pptx_chartops::Error;
using plv_pptx_chartops::Outcome;

// Throws on text that is not JSON, which ends the test as failed, so it suits only text the test
// expects to be valid.
plv_json::Value parse(std::string_view text) {
  return std::get<plv_json::Value>(plv_json::parse(text));
}

// Records a failure and returns an empty T instead of throwing, so the calling test goes on and
// its later checks run on a default value.
template <class T>
T ok(const std::variant<T, Error>& r) {
  if (auto* e = std::get_if<Error>(&r)) ADD_FAILURE() << e->message;
  return std::holds_alternative<T>(r) ? std::get<T>(r) : T{};
}

// A success turns into an Error with the code "none", so comparing it with the expected error
// fails with readable text instead of throwing.
Error err(const auto& r) {
  return std::holds_alternative<Error>(r) ? std::get<Error>(r) : Error{"(succeeded)", "none"};
}

// A clustered bar document with exactly `rows` equal rows of ["r", 1]. For a bar, new_chart counts
// the rows without looking inside them, so their content does not matter.
plv_json::Value bar_with_rows(std::size_t rows) {
  plv_json::Value doc = *plv_pptx_engine::document::document_for("clusteredBar");
  plv_json::Value data = plv_json::Value::array();
  for (std::size_t i = 0; i < rows; ++i) {
    plv_json::Value row = plv_json::Value::array();
    row.push_back(plv_json::Value("r"));
    row.push_back(plv_json::Value(1));
    data.push_back(row);
  }
  doc["seriesData"] = data;
  return doc;
}

// Five rows need four colours, as the first is not counted, so the two given are written twice
// over.
TEST(NewChart, ColoursCycleOverTheSeriesRows) {
  auto doc =
      ok(plv_pptx_chartops::new_chart(bar_with_rows(5), std::nullopt, {"#AA0000", "#00BB00"}));
  EXPECT_EQ(plv_json::dump(doc["legend"]["colors"]),
            R"(["#AA0000","#00BB00","#AA0000","#00BB00"])");
}

// Counting rows alone, two rows would need one colour and the two given would be written once. The
// first row has six cells, which raises the need to five, and the cycle ends on the first colour.
TEST(NewChart, PieCountsTheFirstRowToo) {
  plv_json::Value pie = *plv_pptx_engine::document::document_for("pie");
  pie["seriesData"] = parse(R"([["", "a", "b", "c", "d", "e"], ["x", 1, 2, 3, 4, 5]])");
  auto doc = ok(plv_pptx_chartops::new_chart(pie, std::nullopt, {"#111111", "#222222"}));
  EXPECT_EQ(plv_json::dump(doc["legend"]["colors"]),
            R"(["#111111","#222222","#111111","#222222","#111111"])");
}

// The empty string and the number are dropped from the palette. The one colour left takes the
// place of both the caller's colours and repeats for the two rows after the first.
TEST(NewChart, StylePaletteReplacesTheColours) {
  plv_json::Value style = parse(R"({"palette": ["", 5, "#112233"]})");
  auto doc = ok(plv_pptx_chartops::new_chart(bar_with_rows(3), style, {"#AA0000", "#00BB00"}));
  EXPECT_EQ(plv_json::dump(doc["legend"]["colors"]), R"(["#112233","#112233"])");
}

// A string cannot hold colours, so it gives way to a new object whose only key is colors. Two rows
// need one colour.
TEST(NewChart, NonObjectLegendBecomesAnObject) {
  plv_json::Value base = bar_with_rows(2);
  base["legend"] = plv_json::Value("none");
  auto doc = ok(plv_pptx_chartops::new_chart(base, std::nullopt, {"#AA0000"}));
  EXPECT_EQ(plv_json::dump(doc["legend"]), R"({"colors":["#AA0000"]})");
}

// Covers the early return: no legend is added and nothing is sent to the engine.
TEST(NewChart, NoStyleAndNoColoursGiveAnUnchangedCopy) {
  plv_json::Value base = bar_with_rows(3);
  auto doc = ok(plv_pptx_chartops::new_chart(base, std::nullopt, {}));
  EXPECT_TRUE(plv_json::equal(doc, base));
}

// One style has to reach several places: the title's font fields, the markup inside the title's
// text, the axis labels and the legend colours.
TEST(ChartDefaults, StyleAppliesToACopy) {
  plv_json::Value base = *plv_pptx_engine::document::document_for("line");
  plv_json::Value style = parse(
      R"({"fontFamily": "Georgia", "title": {"fontColor": "#336699"}, "palette": ["#010203"]})");
  auto doc = ok(plv_pptx_chartops::apply_chart_defaults(base, style));
  EXPECT_EQ(plv_json::dump(doc["title"]["fontFamily"]), "\"Georgia\"");
  EXPECT_EQ(plv_json::dump(doc["title"]["fontColor"]), "\"#336699\"");
  EXPECT_NE(doc["title"]["text"].get<std::string>().find("face=\"Georgia\""), std::string::npos);
  EXPECT_EQ(plv_json::dump(doc["axes"]["left"]["labels"]["fontFamily"]), "\"Georgia\"");
  // The palette has a single colour, and the script repeats it in the legend.
  EXPECT_EQ(plv_json::dump(doc["legend"]["colors"]), R"(["#010203","#010203"])");
  // The base went to the engine as text and must still have its own font.
  EXPECT_EQ(plv_json::dump(base["title"]["fontFamily"]), "\"Arial\"");
  EXPECT_TRUE(plv_pptx_engine::chart::drawable(doc));
}

// The refusal comes from the script, so the error has the code kChartOpRefused and the script's
// own sentence, with the suffix that refused() adds.
TEST(Templates, InstantiateNeedsATemplate) {
  auto r = plv_pptx_chartops::instantiate_template(plv_json::Value(), {}, std::nullopt,
                                                   std::nullopt, false);
  EXPECT_EQ(err(r), (Error{"instantiate_template requires template. (nothing changed)",
                           plv_pptx_chartops::kChartOpRefused}));
}

// The colours apply in both modes, but the font only when series_only is false: with it set, the
// title keeps the template's Arial although Verdana was passed.
TEST(Templates, SeriesOnlyKeepsTheTemplatesLook) {
  plv_json::Value tpl = *plv_pptx_engine::document::document_for("stackedBar");
  for (bool series_only : {false, true}) {
    // Names the mode in the message if a check in this round fails.
    SCOPED_TRACE(series_only);
    auto doc = ok(plv_pptx_chartops::instantiate_template(tpl, {"#ABCDEF"}, std::string("Verdana"),
                                                          std::nullopt, series_only));
    EXPECT_EQ(plv_json::dump(doc["legend"]["colors"]), R"(["#ABCDEF","#ABCDEF"])");
    EXPECT_EQ(plv_json::dump(doc["title"]["fontFamily"]),
              series_only ? "\"Arial\"" : "\"Verdana\"");
    EXPECT_TRUE(plv_pptx_engine::chart::drawable(doc));
  }
}

// The comparison runs inside the engine. On a mismatch the script throws the list it really has,
// which comes back as the failure's message. The names are joined into one string, so their order
// counts too.
TEST(Script, ListsTheGeneralOperations) {
  auto r = plv_base::error_of(plv_pptx_chartops::worker::process_runner().evaluate(
      "if (plvChartOps.ops.join(',') !== "
      "'create,edit,format_numbers,set_chart_furniture,configure_axes,"
      "apply_house_style,style_series,setup_chart_type,manage_annotations,manage_axis_breaks,"
      "manage_text_boxes,"
      "set_layout,set_chart_data') throw new Error(plvChartOps.ops.join(','));",
      std::chrono::seconds(10)));
  EXPECT_FALSE(r.has_value()) << r->message;
}

// Both refusals come from the script: one for an operation it does not know, the other for a known
// operation with an unknown recipe name.
TEST(Script, RefusesUnknownOperationsAndRecipes) {
  auto empty = plv_json::Value::object();
  EXPECT_EQ(err(plv_pptx_chartops::run("foo", empty, empty)).message,
            "Unknown chart op: foo (nothing changed)");
  plv_json::Value args = plv_json::Value::object();
  args["recipe"] = plv_json::Value("x");
  const Error e = err(plv_pptx_chartops::run("recipe", empty, args));
  // The code is a C string, so it is compared by its text, not by its address.
  EXPECT_STREQ(e.code, plv_pptx_chartops::kChartOpRefused);
  // Only the two ends of the recipe list are checked, so a recipe added in the middle does not
  // break this test.
  EXPECT_TRUE(e.message.starts_with("Unknown recipe \"x\". Recipes: pl-bridge, revenue-bridge, "))
      << e.message;
  EXPECT_TRUE(e.message.ends_with(", delivery-performance, time-to-hire. (nothing changed)"))
      << e.message;
}

TEST(Script, StarterTemplatesAreEveryRecipeAtSlideSize) {
  auto list = ok(plv_pptx_chartops::starter_templates());
  // Stops the test on a wrong count, before list[0] is read. The number has to follow the script
  // when a starter template is added or removed.
  ASSERT_EQ(list.size(), 44u);
  EXPECT_EQ(plv_json::dump(list[0]["id"]), "\"recipe:pl-bridge\"");
  EXPECT_EQ(plv_json::dump(list[0]["name"]), "\"P&L bridge\"");
  for (const auto& entry : list) {
    SCOPED_TRACE(plv_json::dump(entry["id"]));
    EXPECT_TRUE(entry["id"].get<std::string>().starts_with("recipe:"));
    EXPECT_EQ(plv_json::dump(entry["template_data"]["canvas"]["width"]), "1280");
    EXPECT_EQ(plv_json::dump(entry["template_data"]["canvas"]["height"]), "720");
    EXPECT_TRUE(entry["chart_type"].is_string());
    // Each template must be a chart that the drawing engine accepts, not merely JSON with the
    // right fields.
    EXPECT_TRUE(plv_pptx_engine::chart::drawable(entry["template_data"]));
  }
}

// Adds the same annotation to the same chart on each call, so the seed is the one thing that can
// change the id.
TEST(Script, SeedFixesTheIdentifiers) {
  plv_json::Value doc = *plv_pptx_engine::document::document_for("line");
  plv_json::Value args =
      parse(R"({"action": "add", "kind": "cagr", "startCategory": 0, "endCategory": 3})");
  auto id_of = [&](std::optional<std::string> seed) {
    auto r = plv_pptx_chartops::run_seeded(seed, "manage_annotations", doc, args);
    return plv_json::dump(ok(r).result["id"]);
  };
  // Both calls run on the same long-lived engine, so the second must not be affected by anything
  // the first left behind.
  EXPECT_EQ(id_of("a"), id_of("a"));
  EXPECT_EQ(id_of(std::nullopt), id_of(std::nullopt));
  // Without this check a script that ignored the seed and gave one constant id would pass.
  EXPECT_NE(id_of("a"), id_of("b"));
}

// The sample stacked bar chart: three series over four quarters, with totals.
plv_json::Value revenue_chart() {
  std::ifstream in(std::string(PLV_SOURCE_DIR) + "/examples/stacked-bar-revenue.json");
  // ASSERT_TRUE cannot be used in a function that returns a value. If the file is missing, this
  // records it and parse() then throws on the empty text.
  EXPECT_TRUE(in);
  return parse(std::string(std::istreambuf_iterator<char>(in), {}));
}

// The elements the engine lays the chart out in (none when it cannot).
std::vector<plv_pptx_scene::Element> drawn_elements(const plv_json::Value& doc) {
  const auto laid = plv_pptx_engine::chart::layout(doc, plv_pptx_engine::document::Measurements{});
  const auto* scene = std::get_if<plv_pptx_scene::Scene>(&laid);
  // The failure is recorded here, so callers can loop over the empty list without a check of their
  // own.
  EXPECT_NE(scene, nullptr);
  return scene ? scene->elements : std::vector<plv_pptx_scene::Element>{};
}

// A series style_series hides is gone from the drawn chart, and showing it
// again brings its bars back.
TEST(Script, StyleSeriesVisibilityIsWhatTheChartDraws) {
  const plv_json::Value doc = revenue_chart();
  // The ids of the second series' bars the chart draws with a height.
  auto drawn_of_second = [](const plv_json::Value& d) {
    std::vector<std::string> ids;
    // The last part of the id is the series index counted from zero, so "-1" is the second series.
    // An element that is invisible or has no height counts as not drawn, so either way of hiding a
    // bar passes.
    for (const auto& e : drawn_elements(d))
      if (e.id.starts_with("segment-") && e.id.ends_with("-1") && e.visible && e.bounds.h > 0)
        ids.push_back(e.id);
    return ids;
  };
  const auto shown = drawn_of_second(doc);
  // If the sample never drew this series, the check for the hidden state would pass without
  // proving anything.
  ASSERT_FALSE(shown.empty());
  auto styled = [](const plv_json::Value& d, bool visible) {
    plv_json::Value args = parse(R"({"series":[{"index":1}]})");
    args["series"][0]["visible"] = visible;
    // An answer without chart data gives the input back unchanged, and the comparisons below then
    // fail because nothing was hidden or shown.
    return ok(plv_pptx_chartops::run("style_series", d, args)).chart_data.value_or(d);
  };
  const plv_json::Value hidden = styled(doc, false);
  EXPECT_EQ(drawn_of_second(hidden), std::vector<std::string>{});
  // Compares the ids and their order, not just how many there are, so the very same bars have to
  // return.
  EXPECT_EQ(drawn_of_second(styled(hidden, true)), shown);
}

// A number-format pattern is the whole format: the labels it gives show the
// values as the pattern writes them, whatever scaling or separator the format
// had before.
TEST(Script, AFormatPatternReplacesTheWholeFormat) {
  const plv_json::Value doc = revenue_chart();
  auto first_total = [](const plv_json::Value& d) {
    // Finds the total above the first quarter by its id. The fallback text makes a missing label
    // show up as such in the failed comparison.
    for (const auto& e : drawn_elements(d))
      if (e.id == "totalLabel-0" && e.text) return e.text->content;
    return std::string("(no total label)");
  };
  auto formatted = [](const plv_json::Value& d, std::string_view args) {
    return ok(plv_pptx_chartops::run("format_numbers", d, parse(args))).chart_data.value_or(d);
  };
  // Q1's total is 91.
  for (const char* before : {R"({"target":"totals","scale":"K","decimals":3})",
                             R"({"target":"totals","decimalSeparator":","})"}) {
    SCOPED_TRACE(before);
    // Under "$#,##0.0" the value 91 reads "$91.0". If the comma from the second case survived, the
    // label would read "$91,0" instead.
    EXPECT_EQ(first_total(formatted(formatted(doc, before), R"({"target":"totals","format":"$#,##0.0"})")),
              "$91.0");
  }
}

// A donut is a pie with a hole: asked to become a pie, it loses the hole,
// and a pie asked to become a donut gets one; neither is taken for the
// type it already is.
TEST(Script, DonutAndPieTurnIntoEachOther) {
  plv_json::Value pie = *plv_pptx_engine::document::document_for("pie");
  // The two start charts differ in this ratio alone: 0 is a pie and 0.5 a donut, so the script has
  // to tell them apart by the hole.
  pie["pie"]["innerRadiusRatio"] = 0;
  plv_json::Value donut = pie;
  donut["pie"]["innerRadiusRatio"] = 0.5;
  struct Case {
    // Refers to the charts above without copying them, so they must live as long as the cases.
    const plv_json::Value& from;
    const char* type;
    bool hole;
  } cases[] = {{donut, "pie", false}, {pie, "donut", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    plv_json::Value args = plv_json::Value::object();
    args["type"] = c.type;
    const Outcome out = ok(plv_pptx_chartops::run("edit", c.from, args));
    ASSERT_TRUE(out.chart_data.has_value());
    // The reported type and the hole are checked separately, so an edit that only names the new
    // type and leaves the chart as it was fails.
    EXPECT_EQ(plv_json::dump(out.result["type"]), std::string("\"") + c.type + "\"");
    EXPECT_EQ((*out.chart_data)["pie"]["innerRadiusRatio"].get<double>() > 0, c.hole);
  }
}

// A bar chart turned through set_layout keeps its categories and its value
// scale readable: its axes move to the sides the new orientation draws them
// on, as the chart's own orientation switch moves them, so the slide shows
// the category names and the value labels on their new sides.
TEST(Script, TurnedChartsKeepTheirAxisLabels) {
  namespace writes = plv_pptx_ui_model::menus::chart_writes;
  const plv_json::Value upright = *plv_pptx_engine::document::document_for("clusteredBar");
  plv_json::Value lying = upright;
  // The expected chart is built with the menu's own axis function and not with the script, so the
  // test compares two independent ways of turning the same chart.
  lying["axes"] = writes::remap_axes(upright["axes"], "horizontal");
  lying["orientation"] = "horizontal";
  // The sides that draw tick labels, each with how many it draws.
  auto ticks = [](const plv_json::Value& doc) {
    // Counts labels for each side and leaves out their positions and texts, so two charts match if
    // the same sides carry the same number of labels.
    std::map<std::string, std::size_t> out;
    const auto laid =
        plv_pptx_engine::chart::layout(doc, plv_pptx_engine::document::Measurements{});
    const auto* scene = std::get_if<plv_pptx_scene::Scene>(&laid);
    if (!scene) ADD_FAILURE() << "the turned chart does not lay out";
    for (const auto& e : scene ? scene->elements : std::vector<plv_pptx_scene::Element>{})
      if (e.kind == plv_pptx_scene::ElementKind::TickLabel && e.visible && e.side && e.text)
        ++out[std::string(plv_pptx_scene::side_name(*e.side))];
    return out;
  };
  const struct {
    const plv_json::Value& from;
    const char* orientation;
    const plv_json::Value& drawn_as;
  } cases[] = {{upright, "horizontal", lying}, {lying, "vertical", upright}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orientation);
    plv_json::Value args = plv_json::Value::object();
    args["orientation"] = c.orientation;
    const Outcome out = ok(plv_pptx_chartops::run("set_layout", c.from, args));
    ASSERT_TRUE(out.chart_data.has_value());
    // First the document: its axes must equal what the menu's function makes of the same input.
    // The next check then covers what is really drawn.
    EXPECT_EQ(plv_json::dump((*out.chart_data)["axes"]),
              plv_json::dump(writes::remap_axes(c.from["axes"], c.orientation)));
    EXPECT_EQ(ticks(*out.chart_data), ticks(c.drawn_as));
    // Two charts that drew no tick labels would also compare equal, so labels are required on
    // exactly two sides.
    EXPECT_EQ(ticks(*out.chart_data).size(), 2u);
  }
  // A recipe drawn with horizontal bars shows its stages on the left and its
  // value scale along the bottom.
  plv_json::Value recipe = plv_json::Value::object();
  recipe["recipe"] = "funnel-conversion";
  // The recipe brings its own chart, so the chart passed in is an empty object.
  const Outcome funnel = ok(plv_pptx_chartops::run("recipe", plv_json::Value::object(), recipe));
  ASSERT_TRUE(funnel.chart_data.has_value());
  const auto drawn = ticks(*funnel.chart_data);
  // There is no second chart to compare with here, so only the sides are checked; a failure prints
  // how many sides had labels.
  EXPECT_TRUE(drawn.contains("left") && drawn.contains("bottom")) << drawn.size();
}

}  // namespace chartops_test
