// The chart session's commands and path writes, and the "labeltext" request
// through the real program and over a real socket; the checked path writes
// of drags through the program and the socket too.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "plv_pptx_chartops/chartops.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/guard.h"
#include "plv_pptx_mac_helper/main_loop.h"
#include "plv_pptx_mac_helper/protocol.h"
#include "plv_pptx_mac_helper/socket_server.h"
#include "plv_pptx_ui/legend_anchor.h"
#include "plv_pptx_ui_model/menus/chart_writes.h"
#include "plv_pptx_ui_model/path.h"
#include "plv_pptx_ui_model/settings.h"

namespace chart_commands_test {

namespace fs = std::filesystem;
namespace h = plv_pptx_mac_helper;
namespace cw = plv_pptx_ui_model::menus::chart_writes;
using h::chart::Chart;
using plv_json::Value;
using plv_pptx_ui_model::commands::Command;

// The context is built once, at the first call, and shared by the in-process tests. Being static,
// it outlives each Chart made with it and the loop thread of the socket tests.
const h::chart::Cx& cx() {
  static const h::chart::Cx context{plv_pptx_engine::document::default_measurements(), nullptr};
  return context;
}

// Chart::at gives either a chart or an error text. ADD_FAILURE only records that text and does not
// stop the function, so on an error the std::get below throws and ends the test at this point. The
// document is taken by value, so a caller can make several charts from one document.
Chart chart_of(Value document) {
  auto made = Chart::at(std::move(document), cx(), 10, 20);
  if (auto* e = std::get_if<std::string>(&made)) ADD_FAILURE() << *e;
  return std::get<Chart>(std::move(made));
}

Chart default_chart() { return chart_of(plv_pptx_engine::document::default_document()); }

// Gives a pointer into the chart's own document, or null when the path leads nowhere. It is good
// only until the document is next changed, so look the path up again after each write. Tests that
// dereference it at once rely on the path being there.
const Value* at(const Chart& c, std::string_view path) { return plv_pptx_ui_model::path::get(c.document, path); }

// The same kind of refusal is taken through the three entry points, which report it in different
// forms: execute gives the list of violations, apply_command one debug text, run_command a "path:
// message" line. The chart is compared only at the end, so that check covers all three calls.
TEST(ChartCommands, RefusedCompositeRunsNothingAndListsEveryViolation) {
  Chart chart = default_chart();
  const Value before = chart.document;
  const std::string committed = chart.committed;
  std::vector<Command> parts;
  // Each of the three parts breaks a rule by itself. Three violations in the order of the parts
  // show that checking goes on after the first bad one.
  parts.push_back(Command::set_property("title.fontSize", 60));
  parts.push_back(Command::set_property("legend.colors.2", "red"));
  parts.push_back(Command::set_property("subtitle.fontSize", 70));
  auto result = chart.execute(Command::composite(std::move(parts)));
  const auto* violations = std::get_if<std::vector<plv_pptx_ui_model::settings::Violation>>(&result);
  ASSERT_TRUE(violations);
  ASSERT_EQ(violations->size(), 3u);
  EXPECT_EQ((*violations)[0].path, "title.fontSize");
  EXPECT_EQ((*violations)[1].message, "Color palette: \"red\" is not a six-digit hex color.");
  EXPECT_EQ((*violations)[2].path, "subtitle.fontSize");

  // The first list was moved into its command, so a second one has to be built here.
  std::vector<Command> again;
  again.push_back(Command::set_property("title.fontSize", 60));
  again.push_back(Command::set_property("legend.colors.2", "red"));
  auto text = chart.apply_command(Command::composite(std::move(again)), cx());
  ASSERT_TRUE(std::holds_alternative<std::string>(text));
  // rfind with position 0 can match only at the very start, so this means "begins with". The other
  // rfind checks in these tests work the same way.
  EXPECT_EQ(std::get<std::string>(text).rfind("[Violation { setting_id: \"", 0), 0u) << std::get<std::string>(text);
  EXPECT_NE(std::get<std::string>(text).find("code: OutOfRange"), std::string::npos);
  auto run = chart.run_command(Command::set_property("legend.colors.2", "red"), cx());
  ASSERT_FALSE(run.ok());
  EXPECT_EQ(run.error(), "legend.colors.2: Color palette: \"red\" is not a six-digit hex color.");
  // Both the live document and the committed text must be untouched: a refused command that
  // changed only one of them would leave the two out of step.
  EXPECT_TRUE(plv_json::equal(chart.document, before));
  EXPECT_EQ(chart.committed, committed);
}

// The bool tells whether the document was changed, not whether the command was allowed: the
// second, identical write is accepted and still answers false.
TEST(ChartCommands, CommandRuleReportsChangedAndUnchanged) {
  Chart chart = default_chart();
  auto changed = chart.apply_command(Command::set_property("title.text", "Sales"), cx());
  ASSERT_TRUE(std::holds_alternative<bool>(changed));
  EXPECT_TRUE(std::get<bool>(changed));
  EXPECT_EQ(plv_json::dump(*at(chart, "title.text")), "\"Sales\"");
  // The committed text is searched as plain text, which shows that apply_command carries the
  // change into it as well as into the document.
  EXPECT_NE(chart.committed.find("Sales"), std::string::npos);
  auto same = chart.apply_command(Command::set_property("title.text", "Sales"), cx());
  ASSERT_TRUE(std::holds_alternative<bool>(same));
  EXPECT_FALSE(std::get<bool>(same));
}

TEST(ChartCommands, LabelTextStoresTextAndLeadsTheLabelParts) {
  auto made = plv_pptx_engine::document::new_document("clusteredBar");
  ASSERT_TRUE(made);
  Chart chart = chart_of(*made);
  auto changed = chart.label_text(0, 0, "Revenue", cx());
  // What is streamed after an assertion is evaluated only when the assertion fails. On the passing
  // path the variant holds a bool and this std::get for the string is never reached, so it cannot
  // throw.
  ASSERT_TRUE(std::holds_alternative<bool>(changed)) << std::get<std::string>(changed);
  EXPECT_TRUE(std::get<bool>(changed));
  EXPECT_EQ(plv_json::dump(*at(chart, "bar.series.0.overrides.0.dataLabel.textLabel")), "\"Revenue\"");
  const Value* parts = at(chart, "annotations.dataLabels.labelParts");
  ASSERT_TRUE(parts && parts->is_array() && !parts->empty());
  // The "text" part has to come first in the list; its being somewhere in the list would not pass.
  EXPECT_EQ(plv_json::dump((*parts)[0]), "\"text\"");
  // An index past the chart's own data changes nothing.
  const Value before = chart.document;
  // 4294967295 is the largest 32-bit unsigned number. Adding one to it in 32 bits gives 0, and
  // filling a list up to it would take billions of entries, so it catches both a wrapped bound and
  // a list grown to fit the index. The answer is a plain false, not an error.
  auto far = chart.label_text(4294967295u, 4294967295u, "x", cx());
  ASSERT_TRUE(std::holds_alternative<bool>(far));
  EXPECT_FALSE(std::get<bool>(far));
  EXPECT_TRUE(plv_json::equal(chart.document, before));
}

TEST(ChartCommands, SetValuesPlacesLegendsOutsideTheChart) {
  Value doc = plv_pptx_engine::document::default_document();
  // The legend starts docked, so the "free" checked below can only come from the follow-up to the
  // slideLeft write.
  doc["legend"]["position"] = "top";
  Chart chart = chart_of(doc);
  ASSERT_TRUE(chart.set_value("legend.slideLeft", 400.0, cx()).ok());
  EXPECT_EQ(plv_json::dump(*at(chart, "legend.position")), "\"free\"");
  EXPECT_EQ(plv_json::dump(*at(chart, "legend.outsideChart")), "true");
  // Only slideLeft was written. A number here means the chart worked out the other side of the
  // place itself.
  const Value* top = at(chart, "legend.slideTop");
  ASSERT_TRUE(top && top->is_number());

  // Writing "outsideChart" itself switches the follow-up off for the call.
  Chart other = chart_of(doc);
  ASSERT_TRUE(
      other.set_values({{"legend.slideLeft", 400.0}, {"legend.outsideChart", false}}, cx()).ok());
  EXPECT_EQ(plv_json::dump(*at(other, "legend.position")), "\"top\"");

  // A free legend moved past the canvas keeps its slide place.
  Value free_doc = plv_pptx_engine::document::default_document();
  free_doc["legend"]["position"] = "free";
  Chart moved = chart_of(free_doc);
  // legend.x is a fraction, not a distance in points, so -100 lies far to the left of the canvas
  // while the 0.5 written further down stays within it.
  ASSERT_TRUE(moved.set_value("legend.x", -100.0, cx()).ok());
  ASSERT_TRUE(at(moved, "legend.outsideChart"));
  EXPECT_EQ(plv_json::dump(*at(moved, "legend.outsideChart")), "true");
  ASSERT_TRUE(at(moved, "legend.slideLeft") && at(moved, "legend.slideLeft")->is_number());
  Chart inside = chart_of(free_doc);
  ASSERT_TRUE(inside.set_value("legend.x", 0.5, cx()).ok());
  // Passes when the member is missing, is not a boolean, or is false. Only a stored true fails,
  // because a legend inside the chart need not carry the member at all.
  EXPECT_FALSE(at(inside, "legend.outsideChart") && at(inside, "legend.outsideChart")->is_boolean() &&
               at(inside, "legend.outsideChart")->get<bool>());
}

// "outsideChart" means a place on the slide, which only a free legend has:
// written true on a docked legend it was stored and the legend stayed
// docked while the write was answered as done. With a place it goes there;
// docked in the same call, or with nowhere to stand, the write is refused
// and the chart stays as it was. A docked legend still marked from an
// earlier place outside is put on the slide by a place written alone.
TEST(ChartCommands, OutsideChartWrittenOnADockedLegendPlacesItOrIsRefused) {
  struct Case {
    const char* what;
    bool marked;  // the docked legend still carries outsideChart true and a slide place
    std::vector<std::pair<std::string, Value>> writes;
    const char* refused;  // the start of the error, or nullptr when applied
    double left, top;     // the slide place when applied
  };
  // In the applied cases, a side that is not written comes from the document when it has one: with
  // 610 and 15 stored, writing slideLeft 420 alone gives 420 and 15. The last case writes a full
  // place and is still refused, because the docked position in the same call contradicts it.
  const std::vector<Case> cases = {
      {"outside with its place",
       false,
       {{"legend.outsideChart", true}, {"legend.slideLeft", 500.0}, {"legend.slideTop", 20.0}},
       nullptr,
       500,
       20},
      {"outside with one side of its place",
       false,
       {{"legend.outsideChart", true}, {"legend.slideTop", 30.0}},
       nullptr,
       -1,
       30},
      {"outside at the place it kept", true, {{"legend.outsideChart", true}}, nullptr, 610, 15},
      {"a place alone on a legend still marked outside",
       true,
       {{"legend.slideLeft", 420.0}},
       nullptr,
       420,
       15},
      {"outside with nowhere to stand",
       false,
       {{"legend.outsideChart", true}},
       "legend.outsideChart true places the legend on the slide: give legend.slideLeft and "
       "legend.slideTop",
       0,
       0},
      {"outside and docked at once",
       false,
       {{"legend.position", "bottom"},
        {"legend.outsideChart", true},
        {"legend.slideLeft", 5.0},
        {"legend.slideTop", 5.0}},
       "legend.outsideChart true places the legend on the slide, which only a free legend is",
       0,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Value doc = plv_pptx_engine::document::default_document();
    doc["legend"]["position"] = "top";
    // Sets up the mixed state of a legend docked at the top that still holds a slide place. Cases
    // without the mark start with the default document's legend, docked at the top.
    if (c.marked) {
      doc["legend"]["outsideChart"] = true;
      doc["legend"]["slideLeft"] = 610.0;
      doc["legend"]["slideTop"] = 15.0;
    }
    Chart chart = chart_of(doc);
    const Value before = chart.document;
    auto done = chart.set_values(c.writes, cx());
    // Only the start of the error is compared, so the wording after it may change. The document is
    // compared too, since a write refused part of the way through must not leave its earlier
    // members behind.
    if (c.refused) {
      ASSERT_FALSE(done.ok());
      EXPECT_EQ(done.error().rfind(c.refused, 0), 0u) << done.error();
      EXPECT_TRUE(plv_json::equal(chart.document, before));
      continue;
    }
    ASSERT_TRUE(done.ok()) << done.error();
    EXPECT_EQ(plv_json::dump(*at(chart, "legend.position")), "\"free\"");
    EXPECT_EQ(plv_json::dump(*at(chart, "legend.outsideChart")), "true");
    const auto place = plv_pptx_ui::legend_anchor::slide_place(chart.document, "legend");
    ASSERT_TRUE(place);
    // A left of -1 means "not checked". It is used where only slideTop 30 is written: the chart
    // finds the left side itself, and this test does not fix its value.
    if (c.left >= 0) {
      EXPECT_DOUBLE_EQ(place->first, c.left);
    }
    EXPECT_DOUBLE_EQ(place->second, c.top);
  }
}

// Writes from outside the overlay draw what they say: a chart turned by its
// orientation alone has its axes moved to the sides it now draws them on
// (a write of the orientation it already has leaves an axis the user moved
// where it is), and a legend given a slide place alone gets the fractions
// that put it there, and keeps that place when the chart is turned, while
// fractions written with the place are kept.
TEST(ChartCommands, SetValuesTurnTheAxesAndPlaceTheLegendWhereTheyAreWritten) {
  auto made = plv_pptx_engine::document::new_document("stackedBar");
  ASSERT_TRUE(made);
  // Gives "-" for an axis with no text id, so a missing axis shows up as a failed comparison and
  // not as a null dereference.
  const auto id = [](const Chart& c, const char* side) {
    const Value* v = at(c, std::string("axes.") + side + ".id");
    return v && v->is_string() ? v->get<std::string>() : std::string("-");
  };
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, Value>> writes;
    std::string left, bottom, right;
  };
  // Swapping the left and right axes stands for a user who moved them. The chart made from this
  // document must keep the swap when the orientation it already has is written again.
  Value moved = *made;
  std::swap(moved["axes"]["left"], moved["axes"]["right"]);
  // The new chart is vertical, with primaryRange on the left and domain at the bottom. Turned
  // once, these two change places and the right side becomes "unused"; turned back, the right side
  // must be secondaryRange again, so the first turn may not lose it.
  for (const auto& c : std::vector<Case>{
           {"turned", {{"orientation", "horizontal"}}, "domain", "primaryRange", "unused"},
           {"turned back",
            {{"orientation", "horizontal"}, {"orientation", "vertical"}},
            "primaryRange",
            "domain",
            "secondaryRange"},
       }) {
    SCOPED_TRACE(c.what);
    Chart chart = chart_of(*made);
    // Each write is a call of its own, so "turned back" really goes through two turns, the second
    // starting from the axes the first one left.
    for (const auto& w : c.writes) ASSERT_TRUE(chart.set_values({w}, cx()).ok());
    EXPECT_EQ(id(chart, "left"), c.left);
    EXPECT_EQ(id(chart, "bottom"), c.bottom);
    EXPECT_EQ(id(chart, "right"), c.right);
  }
  Chart kept = chart_of(moved);
  ASSERT_TRUE(kept.set_value("orientation", "vertical", cx()).ok());
  EXPECT_TRUE(plv_json::equal(kept.document["axes"], moved["axes"]));

  Chart placed = chart_of(*made);
  // No fractions are written here, so legend.x and legend.y must be worked out from the slide
  // place. The loop below checks them by going the other way.
  ASSERT_TRUE(
      placed.set_values({{"legend.slideLeft", 700.0}, {"legend.slideTop", 50.0}}, cx()).ok());
  // Turned, the plot moves inside the chart; the legend keeps its place.
  for (const char* orientation : {"vertical", "horizontal"}) {
    SCOPED_TRACE(orientation);
    ASSERT_TRUE(placed.set_value("orientation", orientation, cx()).ok());
    // The frame is solved again in each round because turning the chart moves the plot, and the
    // same fractions would then mean another point. Fractions, frame and anchor together must lead
    // back to 700 and 50; the small tolerance allows for rounding on the way there and back.
    const auto frame = h::chart::solved_frame(placed.document, cx());
    ASSERT_TRUE(frame);
    const auto point = plv_pptx_ui::legend_anchor::slide_point(
        *frame, plv_json::as_double(*at(placed, "legend.x")),
        plv_json::as_double(*at(placed, "legend.y")), placed.anchor_left, placed.anchor_top);
    EXPECT_NEAR(point.first, 700.0, 1e-6);
    EXPECT_NEAR(point.second, 50.0, 1e-6);
  }
  // A drag writes the fractions with the place: they stand as written.
  Chart dragged = chart_of(*made);
  // 1.25 and 0.5 are not derived from 700 and 50, so they would be replaced if the fractions were
  // worked out again. Both have an exact binary form, which is why their printed text can be
  // compared.
  ASSERT_TRUE(dragged
                  .set_values({{"legend.x", 1.25},
                               {"legend.y", 0.5},
                               {"legend.position", "free"},
                               {"legend.outsideChart", true},
                               {"legend.slideLeft", 700.0},
                               {"legend.slideTop", 50.0}},
                              cx())
                  .ok());
  EXPECT_EQ(plv_json::dump(*at(dragged, "legend.x")), "1.25");
  EXPECT_EQ(plv_json::dump(*at(dragged, "legend.y")), "0.5");
}

TEST(ChartCommands, FailingWriteAppliesNothing) {
  Chart chart = default_chart();
  const Value before = chart.document;
  // The good write stands before the bad one on purpose: if writes were stored one by one, the
  // title would already be "A" when the second one fails.
  auto err = chart.set_values({{"title.text", "A"}, {"no such member", 1}}, cx());
  ASSERT_FALSE(err.ok());
  EXPECT_FALSE(err.error().empty());
  EXPECT_TRUE(plv_json::equal(chart.document, before));
}

// The sample charts, by file, as parsed (null for a file that does not parse).
std::vector<std::pair<fs::path, Value>> samples() {
  // The directory is read in no fixed order, so tests that use this list must not depend on which
  // sample comes first.
  std::vector<std::pair<fs::path, Value>> out;
  for (const auto& entry : fs::directory_iterator(fs::path(PLV_SOURCE_DIR) / "examples")) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = plv_json::parse(text.str());
    auto* value = std::get_if<Value>(&parsed);
    // A file that does not parse stays in the list as null, so the callers' is_object check fails
    // and names its path. Leaving it out would make a broken sample vanish unnoticed.
    out.emplace_back(entry.path(), value ? std::move(*value) : Value(nullptr));
  }
  return out;
}

// Every kind but "combo", on every sample chart: the change runs and the
// chart lays out, or the engine's text comes back and the chart stays.
TEST(ChartCommands, ChartTypeChangesOnEveryExample) {
  const char* const kinds[] = {"barMekko", "bubble", "clusteredBar", "donut", "line", "mekko", "pie",
                               "scatter", "stackedArea", "stackedArea100", "stackedBar", "stackedBar100",
                               "waterfall"};
  int files = 0;
  for (const auto& [path, document] : samples()) {
    ASSERT_TRUE(document.is_object()) << path;
    ++files;
    for (const char* kind : kinds) {
      // Each kind starts from a fresh chart of the sample, so one change cannot affect the next.
      Chart chart = chart_of(document);
      auto command = cw::chart_type(chart.document, kind);
      // No command means there is nothing to change. That is right only when the sample already
      // has this kind, which is what the check here makes sure of.
      if (!command) {
        EXPECT_EQ(plv_json::dump(*at(chart, "chartType")), std::string("\"") + kind + "\"");
        continue;
      }
      const Value before = chart.document;
      // The house-style settings allow every chart-type change of a sample.
      auto executed = chart.execute(std::move(*command));
      ASSERT_TRUE(std::holds_alternative<Value>(executed))
          << path << " " << kind << " "
          << plv_pptx_ui_model::settings::debug_text(
                 std::get<std::vector<plv_pptx_ui_model::settings::Violation>>(executed));
      // execute only returns the new document; the chart takes it over here, where it is also laid
      // out. An engine error at this step must leave the old document in place, so the copy taken
      // before execute is what the chart is compared with.
      auto err = chart.replace_document(std::get<Value>(std::move(executed)), cx());
      if (!err.ok()) {
        EXPECT_FALSE(err.error().empty()) << path << " " << kind;
        EXPECT_TRUE(plv_json::equal(chart.document, before)) << path << " " << kind;
      } else {
        EXPECT_EQ(plv_json::dump(*at(chart, "chartType")), std::string("\"") + kind + "\"")
            << path << " " << kind;
        EXPECT_FALSE(chart.scene.elements.empty()) << path << " " << kind;
      }
    }
  }
  // Without this, an empty examples folder would let the loops run zero times and the test would
  // pass having checked nothing.
  EXPECT_GT(files, 10);
}

// A type change the agent asks of the chart-operations script gives the chart
// the menu's command gives it: the same combination settings, secondary
// axis, gridlines and arrows, on every sample whose axes both kinds keep
// (a pie or scatter chart takes its new kind's axes).
TEST(ChartCommands, ChartTypeChangeOfTheMenuAndOfTheAgentAgree) {
  const char* const kinds[] = {"barMekko", "clusteredBar", "line", "mekko", "stackedArea", "stackedArea100",
                               "stackedBar", "stackedBar100", "waterfall"};
  // What a type change decides: each side's axis but its labels and title.
  const auto decided = [](const Value& doc, std::string_view kind) {
    // Flattens the compared settings into one object keyed by path. A missing member is written as
    // null, so "absent" and "explicitly null" count as equal.
    Value out = Value::object();
    for (const char* key : {"combo", "annotations.cagrs", "annotations.differenceArrows"}) {
      const Value* v = plv_pptx_ui_model::path::get(doc, key);
      out[key] = v ? *v : Value(nullptr);
    }
    for (const char* side : {"left", "right", "top", "bottom"}) {
      for (const char* key : {"id", "enabled", "visible", "gridlines", "boundSeries"}) {
        const std::string p = std::string("axes.") + side + "." + key;
        const Value* v = plv_pptx_ui_model::path::get(doc, p);
        // The bar Mekko's width row is a series the script lays out anew.
        if (std::string_view(key) == "boundSeries" && kind == "barMekko") continue;
        out[p] = v ? *v : Value(nullptr);
      }
    }
    return out;
  };
  int compared = 0;
  for (const auto& [path, sample] : samples()) {
    ASSERT_TRUE(sample.is_object()) << path;
    // The dumped text keeps its JSON quotes, which is why the kinds are compared with quotes
    // included.
    const std::string from = plv_json::dump(*plv_pptx_ui_model::path::get(sample, "chartType"));
    if (from == "\"pie\"" || from == "\"scatter\"") continue;
    // The sample as it ships, and with red gridlines shown on every axis.
    Value gridded = sample;
    // Sides that hold no axis object are skipped, since writing gridlines there would invent an
    // axis the sample does not have.
    for (auto side : gridded["axes"].items())
      if (side.value().is_object()) side.value()["gridlines"] = Value::object({{"visible", true}, {"color", "#ff0000"}});
    for (const Value* document : std::initializer_list<const Value*>{&sample, &gridded})
    for (const char* kind : kinds) {
      Chart chart = chart_of(*document);
      auto command = cw::chart_type(chart.document, kind);
      if (!command) continue;
      auto executed = chart.execute(std::move(*command));
      ASSERT_TRUE(std::holds_alternative<Value>(executed)) << path << " " << kind;
      // The script gets the same starting document as the menu's chart. The results of the two are
      // compared as returned, without replace_document, so a kind the engine could not lay out
      // does not disturb the comparison.
      auto asked = plv_pptx_chartops::run("edit", *document, Value::object({{"type", kind}}));
      auto* outcome = std::get_if<plv_pptx_chartops::Outcome>(&asked);
      ASSERT_TRUE(outcome && outcome->chart_data) << path << " " << kind;
      EXPECT_EQ(plv_json::dump(decided(*outcome->chart_data, kind)), plv_json::dump(decided(std::get<Value>(executed), kind)))
          << path.filename() << " made " << kind;
      ++compared;
    }
  }
  // Samples and kinds are skipped in several places above, so the number of real comparisons is
  // checked as well.
  EXPECT_GT(compared, 100);
}

// The "J" answer of a get request among the lines of an answer.
std::string j_line(const std::string& text) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("J\t", 0) == 0) return line.substr(2);
  return "<none>";
}

std::string field_line(const std::string& text, char tag) {
  // Returns the first line with this tag that has something after the tab. An empty result
  // therefore covers both a missing field and an empty one, and callers check for it before
  // sending the value on.
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.size() > 2 && line[0] == tag && line[1] == '\t') return line.substr(2);
  return {};
}

TEST(LabelTextRequest, ThroughTheProgram) {
  // The requests need real tabs, which bash makes from $'...\t...'. popen runs sh, which may not
  // know that form, so bash is started explicitly. {I} and {V} are sent as written: the program
  // puts the chart's id and version there, since the test cannot read an answer between two
  // requests.
  const std::string cmd = std::string(PLV_HELPER_EXE) +
                          " --no-fonts --once $'new\\t960\\t540\\tclusteredBar'"
                          " $'labeltext\\t{I}\\t{V}\\t0\\t0\\tRevenue'"
                          " $'get\\t{I}\\t{V}\\tbar.series.0.overrides.0.dataLabel.textLabel'"
                          " $'get\\t{I}\\t{V}\\tannotations.dataLabels.labelParts.0'"
                          " $'labeltext\\t{I}\\t{V}\\t4294967295\\t4294967295\\tx' 2>/dev/null";
  FILE* p = ::popen(("bash -c \"" + cmd + "\"").c_str(), "r");
  ASSERT_TRUE(p);
  std::string out;
  char buf[4096];
  // Reads to the end of the output before pclose, so the program is not cut off while it is still
  // writing and its exit status can be trusted to be its own.
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  ASSERT_EQ(::pclose(p), 0);
  // The first label text is a chart write (a difference after "new").
  EXPECT_NE(out.find("M\tdiff"), std::string::npos) << out.substr(0, 400);
  std::istringstream in(out);
  std::vector<std::string> js;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("J\t", 0) == 0) js.push_back(line.substr(2));
  // Two get requests give exactly two J lines, in the order they were sent.
  EXPECT_EQ(js, (std::vector<std::string>{"\"Revenue\"", "\"text\""}));
  // The far label changes nothing: "N" and geometry lines.
  EXPECT_NE(out.find("\nN\n"), std::string::npos);
}

// Runs the helper inside the test process. A request goes from the test's socket to the accepting
// side, onto the queue, and is answered by main_loop on the loop thread. The queue is shared by
// both sides, and so is the push object.
class SocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test programs running at the same time apart.
    dir = fs::temp_directory_path() / ("plv-labeltext-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    path = (dir / "helper.sock").string();
    auto bound = h::server::listen_at(path);
    ASSERT_TRUE(std::holds_alternative<int>(bound)) << std::get<std::string>(bound);
    listener = std::get<int>(bound);
    queue = std::make_shared<h::server::RequestQueue>();
    push = std::make_shared<h::Push>();
    h::server::start_accepting(listener, queue, 1 << 20, push);
    // The Helper and the Guard are created on this thread and stay there, so the test thread never
    // touches chart state directly and needs no lock. The id function gives the same id each time,
    // which is enough for one new chart per test.
    loop = std::thread([this] {
      h::protocol::Helper helper(cx(), [] { return std::string("chart-1"); });
      h::guard::Guard guard;
      h::LoopConfig config;
      config.push = push;
      h::main_loop(guard, helper, *queue, config);
    });
  }
  void TearDown() override {
    // Closing the queue is what lets main_loop return. It has to come before join, which would
    // otherwise wait forever.
    queue->close();
    loop.join();
    ::shutdown(listener, SHUT_RDWR);
    ::close(listener);
    fs::remove_all(dir);
  }
  // A request is one line; an answer is its length in decimal, a newline, then that many bytes.
  // Answers hold several lines themselves, so only the length tells where one ends.
  std::string ask(int fd, const std::string& line) {
    std::string s = line + "\n";
    for (std::size_t off = 0; off < s.size();) {
      // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a connection
      // closed by the other side into an error return; without it the signal would end the whole
      // test program.
      ssize_t n = ::send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
      if (n <= 0) return "<send failed>";
      off += static_cast<std::size_t>(n);
    }
    std::string len;
    // The length is read one byte at a time so that no byte of the body is taken with it.
    for (char c; ::recv(fd, &c, 1, 0) == 1 && c != '\n';) len += c;
    if (len.empty()) return "<closed>";
    std::string body(std::stoul(len), '\0');
    for (std::size_t got = 0; got < body.size();) {
      // A large answer can arrive in pieces, so reading goes on until the promised length is
      // there.
      ssize_t n = ::recv(fd, body.data() + got, body.size() - got, 0);
      if (n <= 0) return "<closed>";
      got += static_cast<std::size_t>(n);
    }
    return body;
  }

  fs::path dir;
  std::string path;
  int listener = -1;
  std::shared_ptr<h::server::RequestQueue> queue;
  std::shared_ptr<h::Push> push;
  std::thread loop;
};

TEST_F(SocketTest, LabelTextOverTheSocket) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, path.c_str());
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const std::string made = ask(fd, "new\t960\t540\tclusteredBar");
  const std::string id = field_line(made, 'I');
  // Not const, because a write answers with a new version and the requests after it have to use
  // that one.
  std::string version = field_line(made, 'V');
  ASSERT_FALSE(id.empty()) << made.substr(0, 200);
  // The text itself contains a tab, which also separates fields. "Q1" and "2024" must come back as
  // one label with a space between them, not be cut off at the tab.
  const std::string wrote = ask(fd, "labeltext\t" + id + "\t" + version + "\t0\t0\tQ1\t2024");
  EXPECT_NE(wrote.find("M\tdiff"), std::string::npos) << wrote.substr(0, 300);
  version = field_line(wrote, 'V');
  EXPECT_EQ(j_line(ask(fd, "get\t" + id + "\t" + version + "\tbar.series.0.overrides.0.dataLabel.textLabel")),
            "\"Q1 2024\"");
  // Far indices: answered at once with "N"; the document keeps its size.
  const std::string before = j_line(ask(fd, "get\t" + id + "\t" + version + "\tbar"));
  // The same version is used again after this request: an "N" answer changed nothing, so the
  // version still holds.
  const std::string far = ask(fd, "labeltext\t" + id + "\t" + version + "\t4294967295\t4294967295\tx");
  EXPECT_EQ(far.rfind("N\n", 0), 0u) << far.substr(0, 200);
  EXPECT_EQ(j_line(ask(fd, "get\t" + id + "\t" + version + "\tbar")), before);
  // Arguments are counted after the request name: the id is 1, the version 2, so the bad "x" is
  // argument 3.
  EXPECT_EQ(ask(fd, "labeltext\t" + id + "\t" + version + "\tx\t0\tt"),
            "E\tbad_request\targument 3 of labeltext is not a number\n");
  // An id the helper does not know is answered as stale, before the indices or the text matter.
  EXPECT_EQ(ask(fd, "labeltext\tnope\tv\t0\t0\tt").rfind("E\tstale\t", 0), 0u);
  ::close(fd);
}

TEST(ServerStartUp, PrintsTheSettingsLine) {
  const fs::path dir = fs::temp_directory_path() / ("plv-settings-line-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  // The child opens err.txt in this folder before the program starts, so the folder must exist
  // before the fork.
  fs::create_directories(dir);
  const std::string err = (dir / "err.txt").string();
  const pid_t helper = ::fork();
  if (helper == 0) {
    std::freopen(err.c_str(), "w", stderr);
    const std::string sock = (dir / "helper.sock").string();
    ::execl(PLV_HELPER_EXE, PLV_HELPER_EXE, "--no-fonts", sock.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const std::string expected = plv_pptx_ui_model::settings::startup_line() + "\n";
  const std::string_view text = plv_pptx_ui_model::settings::SETTINGS_JSON;
  // Size and hash are worked out here from the settings text, so the line is checked against the
  // data and not only against the function that builds it.
  EXPECT_EQ(expected, "settings: plv_pptx_ui_model::settings::SETTINGS_JSON " + std::to_string(text.size()) +
                          " bytes fnv1a64 " + h::chart::fnv1a64_hex(text) + "\n");
  std::string log;
  // Waits at most 800 times 25 ms, about 20 seconds, and stops as soon as the whole line is there.
  // The file is read from the start each time, because an earlier read may have caught the line
  // half written.
  for (int i = 0; i < 800 && log.find(expected) == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    std::ifstream in(err);
    std::stringstream s;
    s << in.rdbuf();
    log = s.str();
  }
  ::kill(helper, SIGKILL);
  // The helper is a server and does not end by itself. After the kill, waitpid collects it so that
  // no dead child process is left behind; its status says nothing of interest.
  int status = 0;
  ::waitpid(helper, &status, 0);
  fs::remove_all(dir);
  EXPECT_NE(log.find(expected), std::string::npos) << log;
  // If "listening on" is missing, find gives npos, the largest possible value, and the comparison
  // fails, so this checks for its presence as well as the order.
  EXPECT_LT(log.find("listening on"), log.find(expected)) << log;
}

// A sample as one line, as the add-in sends it.
std::string sample_line(const char* name) {
  const fs::path examples =
      fs::path(PLV_SOURCE_DIR) / "examples";
  std::ifstream in(examples / name);
  std::stringstream text;
  text << in.rdbuf();
  // A request ends at the first newline and its fields at tabs, so the file's own line breaks and
  // indentation have to go before the document can be one field.
  return plv_json::dump(plv_json::must_parse(text.str()));
}

// Runs the program with these arguments (no shell between) and gives its
// standard output.
std::string run_program(const std::vector<std::string>& args) {
  int out[2];
  if (::pipe(out) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    ::close(out[0]);
    // execv wants the program's name first and a null pointer last. It takes non-const pointers
    // but does not change the strings, hence the casts.
    std::vector<char*> argv{const_cast<char*>(PLV_HELPER_EXE)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(PLV_HELPER_EXE, argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buf[4096];
  // read returns 0 only when no process holds the writing end any more. That is why the parent
  // closes its own copy above; otherwise this loop would never end.
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A bad exit is recorded as a failure, but the text is still returned so the caller's checks can
  // show what was printed.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return text;
}

std::vector<std::string> lines_of(const std::string& text, char tag) {
  std::vector<std::string> out;
  std::istringstream in(text);
  // A line with nothing after the tab counts here and gives an empty entry, unlike in field_line,
  // so the number of entries is the number of tagged lines.
  for (std::string line; std::getline(in, line);)
    if (line.size() >= 2 && line[0] == tag && line[1] == '\t') out.push_back(line.substr(2));
  return out;
}

TEST(PathWritesRequest, ThroughTheProgram) {
  const std::string out = run_program({
      "--no-fonts", "--once",
      "load\tp1\t0\t0\t" + sample_line("pie-costs.json"),
      "set\tp1\t{V}\tpie.explode.3\t0.5",
      "get\tp1\t{V}\tpie.explode",
      "set\tp1\t{V}\tpie.explode.4294967295\t1",
      "load\tt1\t0\t0\t" + sample_line("clustered-bar-annotated.json"),
      "set\tt1\t{V}\ttitle.spacing.edge\t7",
      "get\tt1\t{V}\ttitle.spacing.edge",
      "load\ts1\t0\t0\t" + sample_line("scatter-stores.json"),
      "set\ts1\t{V}\tscatter.diameter\t4.9",
      "shift\t10\t-5\t" + std::string(R"({"legend":{"position":"free","outsideChart":true,"slideLeft":100,"slideTop":50}})"),
  });
  // Writing factor 3 of the pie fills the places before it with 0, giving four entries. The edge
  // gap was written as 7 and is stored as 6, without an error.
  EXPECT_EQ(lines_of(out, 'J'), (std::vector<std::string>{"[0,0,0,0.5]", "6"}));
  // Two requests are refused, yet the ones after them are still answered, and run_program has
  // checked that the exit status is 0.
  EXPECT_EQ(lines_of(out, 'E'), (std::vector<std::string>{"engine\tnot an explode factor: 'pie.explode.4294967295'",
                                                          "engine\tscatter.diameter takes a number from 5 to 100"}));
  const auto shifted = lines_of(out, 'X');
  ASSERT_EQ(shifted.size(), 1u);
  const Value moved = plv_json::must_parse(shifted[0]);
  // Shifting by 10 and -5 moves the place from 100 and 50 to 110 and 45. The request carries its
  // own document and needs no loaded chart.
  EXPECT_EQ(moved["legend"]["slideLeft"], Value(110));
  EXPECT_EQ(moved["legend"]["slideTop"], Value(45));
}

TEST_F(SocketTest, PathWritesOverTheSocket) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, path.c_str());
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // The id "p1" is chosen by the sender when loading, so only the version has to be read from the
  // answer.
  const std::string loaded = ask(fd, "load\tp1\t0\t0\t" + sample_line("pie-costs.json"));
  std::string version = field_line(loaded, 'V');
  ASSERT_FALSE(version.empty()) << loaded.substr(0, 200);
  const std::string wrote = ask(fd, "set\tp1\t" + version + "\tpie.explode.3\t0.5");
  version = field_line(wrote, 'V');
  ASSERT_FALSE(version.empty()) << wrote.substr(0, 200);
  EXPECT_EQ(j_line(ask(fd, "get\tp1\t" + version + "\tpie.explode")), "[0,0,0,0.5]");
  // The whole answer is compared, so a refused write sends this one line and nothing else.
  EXPECT_EQ(ask(fd, "set\tp1\t" + version + "\tpie.explode.4294967295\t1"),
            "E\tengine\tnot an explode factor: 'pie.explode.4294967295'\n");
  // A titled chart: an edge gap past the most is stored as the most.
  const std::string titled = ask(fd, "load\tt1\t0\t0\t" + sample_line("clustered-bar-annotated.json"));
  std::string title_version = field_line(titled, 'V');
  ASSERT_FALSE(title_version.empty()) << titled.substr(0, 200);
  // The set answer is read only for its new version, which the following get needs to see the
  // stored gap.
  title_version = field_line(ask(fd, "set\tt1\t" + title_version + "\ttitle.spacing.edge\t7"), 'V');
  ASSERT_FALSE(title_version.empty());
  EXPECT_EQ(j_line(ask(fd, "get\tt1\t" + title_version + "\ttitle.spacing.edge")), "6");
  // The scatter refuses a diameter below 5 and keeps its document.
  const std::string scatter = ask(fd, "load\ts1\t0\t0\t" + sample_line("scatter-stores.json"));
  const std::string scatter_version = field_line(scatter, 'V');
  ASSERT_FALSE(scatter_version.empty()) << scatter.substr(0, 200);
  // The scatter part is kept as text before the refused write and compared afterwards under the
  // same version, which must still be accepted.
  const std::string diameter = j_line(ask(fd, "get\ts1\t" + scatter_version + "\tscatter"));
  EXPECT_EQ(ask(fd, "set\ts1\t" + scatter_version + "\tscatter.diameter\t4.9"),
            "E\tengine\tscatter.diameter takes a number from 5 to 100\n");
  EXPECT_EQ(j_line(ask(fd, "get\ts1\t" + scatter_version + "\tscatter")), diameter);
  const std::string shifted =
      ask(fd, R"(shift	10	-5	{"legend":{"position":"free","outsideChart":true,"slideLeft":100,"slideTop":50}})");
  // The answer is searched as text, which works because the JSON is written without spaces after
  // the colons.
  EXPECT_NE(shifted.find(R"("slideLeft":110)"), std::string::npos) << shifted;
  EXPECT_NE(shifted.find(R"("slideTop":45)"), std::string::npos) << shifted;
  ::close(fd);
}

}  // namespace chart_commands_test
