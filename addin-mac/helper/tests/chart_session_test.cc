#include "plv_pptx_mac_helper/chart_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "base/tests/one_core.h"
#include "plv_pptx_engine/chart/chart.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_engine/document/measurements.h"
#include "plv_pptx_engine/scale_link/scale_link.h"
#include "plv_pptx_mac_helper/ascii_json.h"
#include "plv_pptx_mac_helper/text_format.h"
#include "plv_pptx_scene/scene.h"

namespace chart_session_test {

namespace h = plv_pptx_mac_helper;
using h::chart::Chart;
using plv_json::Value;

const h::chart::Cx& cx() {
  static const h::chart::Cx context{plv_pptx_engine::document::default_measurements(), nullptr};
  return context;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::vector<std::string> with_prefix(const std::vector<std::string>& lines,
                                     const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

Chart default_chart(double left = 0, double top = 0) {
  auto made = Chart::at(plv_pptx_engine::document::default_document(), cx(), left, top);
  if (auto* e = std::get_if<std::string>(&made)) ADD_FAILURE() << *e;
  return std::get<Chart>(std::move(made));
}

TEST(ChartTextForms, AsciiJsonEscapesEverythingOutsideAscii) {
  EXPECT_EQ(h::chart::ascii_json(Value("\xC3\xA9")), "\"\\u00e9\"");
  EXPECT_EQ(h::chart::ascii_json(Value("\xF0\x9F\x98\x80")), "\"\\ud83d\\ude00\"");
  EXPECT_EQ(h::chart::ascii_json(Value{{"b", 1}, {"a", "x\ty\x01"}, {"\xC3\xA9", true}}),
            "{\"a\":\"x\\ty\\u0001\",\"b\":1,\"\\u00e9\":true}");
}

TEST(ChartTextForms, FormatRecordsAfterTheText) {
  namespace tf = h::text_format;
  const std::string rs = "\x1E";
  const auto split = tf::split(
      "Sales" + rs + "title\t0\tArial\t12,5\t-1\t0\t2\t255\r\n" + rs + "short\t0\tA\t1\t0\t0\t0" +
      rs + "k\t1\t\t\t\t\t\t" + rs + "\t0\tA\t1\t0\t0\t0\t0" + rs +
      "c1\t0\t\\u00e9\tx\tnope\t-1.9\t0.5\t-1" + rs + "c2\t0\t\t0\t0\t0\t0\t16777216");
  EXPECT_EQ(split.text, "Sales");
  ASSERT_EQ(split.records.size(), 4u);
  const auto& r = split.records[0];
  EXPECT_EQ(r.key, "title");
  EXPECT_EQ(r.font, "Arial");
  EXPECT_EQ(r.size, 12.5);
  EXPECT_EQ(r.bold, tf::Tri::True);
  EXPECT_EQ(r.italic, tf::Tri::False);
  EXPECT_EQ(r.underline, tf::Tri::Mixed);
  EXPECT_EQ(r.colour, 255u);
  EXPECT_TRUE(split.records[1].key_only);
  EXPECT_EQ(split.records[1].key, "k");
  const auto& odd = split.records[2];
  EXPECT_EQ(odd.font, "\xC3\xA9");
  EXPECT_EQ(odd.size, std::nullopt);
  EXPECT_EQ(odd.bold, tf::Tri::Mixed);
  EXPECT_EQ(odd.italic, tf::Tri::True);  // truncated toward zero
  EXPECT_EQ(odd.underline, tf::Tri::False);
  EXPECT_EQ(odd.colour, std::nullopt);
  EXPECT_EQ(split.records[3].colour, std::nullopt);
  EXPECT_EQ(tf::split("plain").records.size(), 0u);
}

// The add-in's stacking, back to front, after it applies a difference
// write's lines one after another: "R" removes a shape, "A" adds one in
// front, "H" puts a shape directly behind another, "ZO" sends one to the
// back (1) or brings it to the front (0).
std::vector<std::string> stacked(std::vector<std::string> order,
                                 const std::vector<std::string>& lines) {
  auto drop = [&](const std::string& name) { std::erase(order, name); };
  for (const auto& line : lines) {
    std::vector<std::string> f;
    std::istringstream in(line);
    for (std::string one; std::getline(in, one, '\t');) f.push_back(one);
    if (f.size() < 2) continue;
    if (f[0] == "R") {
      drop(f[1]);
    } else if (f[0] == "A") {
      order.push_back(f[1]);
    } else if (f[0] == "H" && f.size() >= 3) {
      drop(f[1]);
      order.insert(std::find(order.begin(), order.end(), f[2]), f[1]);
    } else if (f[0] == "ZO" && f.size() >= 3) {
      drop(f[1]);
      if (f[2] == "1")
        order.insert(order.begin(), f[1]);
      else
        order.push_back(f[1]);
    }
  }
  return order;
}

TEST(ChartSession, HashIsFnv1a64) {
  EXPECT_EQ(h::chart::fnv1a64_hex(""), "cbf29ce484222325");
  EXPECT_EQ(h::chart::fnv1a64_hex("a"), "af63dc4c8601ec8c");
  EXPECT_EQ(h::chart::fnv1a64_hex("foobar"), "85944171f73967e8");
}

TEST(ChartSession, BuildsFromADocumentAndCommitsItsAsciiForm) {
  auto doc = plv_pptx_engine::document::default_document();
  doc["id"] = "chart-\xC3\xA9";
  auto made = Chart::at(doc, cx(), 10, 20);
  ASSERT_TRUE(std::holds_alternative<Chart>(made)) << std::get<std::string>(made);
  const auto& c = std::get<Chart>(made);
  EXPECT_EQ(c.id, "chart-\xC3\xA9");
  EXPECT_EQ(c.committed, h::chart::ascii_json(doc));
  EXPECT_NE(c.committed.find("chart-\\u00e9"), std::string::npos);
  EXPECT_EQ(c.committed_hash, h::chart::fnv1a64_hex(c.committed));
  EXPECT_EQ(c.anchor_left, 10);
  EXPECT_TRUE(c.written.empty());
  EXPECT_TRUE(c.shape_lines.empty());
  auto laid = plv_pptx_engine::chart::layout(doc, cx().defaults);
  ASSERT_TRUE(std::holds_alternative<plv_pptx_scene::Scene>(laid));
  EXPECT_EQ(c.scene.elements.size(), std::get<plv_pptx_scene::Scene>(laid).elements.size());

  doc.erase("id");
  EXPECT_EQ(std::get<Chart>(Chart::at(doc, cx(), 0, 0)).id, "");
}

TEST(ChartSession, LayoutFailuresLeaveTheSessionAlone) {
  auto c = default_chart();
  const auto before_doc = c.document;
  const auto before_hash = c.committed_hash;
  Value bad = c.document;
  bad["chartType"] = "nope";
  const plv_base::Status replaced = c.replace_document(bad, cx());
  EXPECT_EQ(replaced.ok() ? "" : replaced.error(), "chart type \"nope\" is not drawn yet");
  EXPECT_EQ(c.document, before_doc);
  EXPECT_EQ(c.committed_hash, before_hash);
  EXPECT_EQ(std::get<std::string>(Chart::at(bad, cx(), 0, 0)),
            "chart type \"nope\" is not drawn yet");
  EXPECT_EQ(std::get<std::string>(Chart::load("{nope", cx(), 0, 0)).rfind("document: ", 0), 0u);
}

TEST(ChartSession, FirstWriteIsFullAndTheNextOneADifference) {
  auto c = default_chart(5, 7);
  std::string out;
  c.write_shapes(out, false, std::nullopt, cx());
  auto lines = lines_of(out);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "D\t" + c.committed);
  EXPECT_EQ(lines[1], "I\t" + c.id);
  EXPECT_EQ(lines[2], "V\t" + c.committed_hash);
  EXPECT_EQ(lines[3], "M\tfull");
  const auto shapes = with_prefix(lines, "S\t");
  const auto planned = c.lines(cx());
  ASSERT_EQ(shapes.size(), planned.size());
  for (std::size_t i = 0; i < shapes.size(); ++i) EXPECT_EQ(shapes[i], planned[i].second);
  const auto g = with_prefix(lines, "G\t");
  ASSERT_EQ(g.size(), c.scene.elements.size());
  EXPECT_EQ(lines.back(), g.back());
  EXPECT_EQ(c.written, c.committed);
  EXPECT_EQ(c.shape_order.size(), planned.size());

  // An unchanged chart: a difference with one "O" line per shape and nothing else.
  std::string again;
  c.write_shapes(again, false, std::nullopt, cx());
  lines = lines_of(again);
  EXPECT_EQ(lines[3], "B\t" + c.committed);
  EXPECT_EQ(lines[4], "M\tdiff\t" + std::to_string(c.shape_lines.size()));
  for (const char* none : {"R\t", "A\t", "U\t", "H\t", "ZO\t", "S\t"})
    EXPECT_TRUE(with_prefix(lines, none).empty()) << none;
  EXPECT_EQ(with_prefix(lines, "O\t").size(), planned.size());
}

TEST(ChartSession, GeometryLinesPlaceElementsAtTheAnchor) {
  auto c = default_chart(100.5, 20);
  std::string out;
  c.geometry(out);
  const auto lines = lines_of(out);
  ASSERT_EQ(lines.size(), c.scene.elements.size());
  const auto& frame = c.scene.elements[0];
  EXPECT_EQ(frame.id, "frame");
  char expected[256];
  std::snprintf(expected, sizeof expected, "G\tframe\tother\t-1\t-1\t100.500\t20.000\t%.3f\t%.3f",
                frame.bounds.w, frame.bounds.h);
  EXPECT_EQ(lines[0], expected);
  // A segment's line carries its series and category indices.
  bool indexed = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& e = c.scene.elements[i];
    if (!e.series || !e.category) continue;
    const std::string prefix =
        "G\t" + e.id + "\t" + std::string(plv_pptx_scene::kind_name(e.kind)) + "\t" +
        std::to_string(*e.series) + "\t" + std::to_string(*e.category) + "\t";
    EXPECT_EQ(lines[i].substr(0, prefix.size()), prefix);
    indexed = true;
  }
  EXPECT_TRUE(indexed);
}

TEST(ChartSession, DifferenceWritesReportChangesAdditionsRemovalsAndOrder) {
  auto c = default_chart();
  std::string out;
  c.write_shapes(out, true, std::nullopt, cx());
  ASSERT_GE(c.shape_order.size(), 3u);
  const std::string first = c.shape_order[0], second = c.shape_order[1],
                    last = c.shape_order.back();
  // The add-in "has" two stale shapes and lacks the first and the last planned ones.
  c.shape_lines.erase(first);
  c.shape_lines.erase(last);
  c.shape_order.erase(c.shape_order.begin());
  c.shape_order.pop_back();
  c.shape_lines["zz-stale"] = "S\tzz-stale\trect\t0\t0\t1\t1\t-1\t-1\t0.000\t1\t0.0000";
  c.shape_lines["aa-stale"] = c.shape_lines["zz-stale"];
  c.shape_order.push_back("zz-stale");
  c.rewrite(second, {3, 7, 999});
  const std::size_t previous = c.shape_lines.size();
  const std::vector<std::string> before = c.shape_order;
  std::string diff;
  c.write_shapes(diff, false, std::nullopt, cx());
  const auto lines = lines_of(diff);
  EXPECT_EQ(with_prefix(lines, "M\t").at(0), "M\tdiff\t" + std::to_string(previous));
  EXPECT_EQ(with_prefix(lines, "R\t"), (std::vector<std::string>{"R\taa-stale", "R\tzz-stale"}));
  const auto added = with_prefix(lines, "A\t");
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(added[0].rfind("A\t" + first + "\t", 0), 0u);
  const auto updated = with_prefix(lines, "U\t");
  ASSERT_EQ(updated.size(), 1u);
  EXPECT_EQ(updated[0].rfind("U\t3,7\t" + second + "\t", 0), 0u);
  // Only the new shape that does not end the plan is told where it goes.
  EXPECT_EQ(with_prefix(lines, "H\t"), (std::vector<std::string>{"H\t" + first + "\t" + second}));
  EXPECT_EQ(with_prefix(lines, "O\t").size(), c.shape_order.size() - 2);
  // Applied one after another, the lines stack the shapes as planned; the
  // "H" lines put both new shapes where they go, so no move is needed.
  EXPECT_EQ(stacked(before, lines), c.shape_order);
  EXPECT_TRUE(with_prefix(lines, "ZO\t").empty());
}

// Kept shapes that the add-in stacks in another order, with new shapes among
// them: the "ZO" moves start from where the "A" and "H" lines left the new
// ones, and the whole stack ends as planned.
TEST(ChartSession, ZOrderMovesStartFromWhereTheNewShapesWent) {
  auto c = default_chart();
  std::string out;
  c.write_shapes(out, true, std::nullopt, cx());
  ASSERT_GE(c.shape_order.size(), 6u);
  const std::vector<std::string> planned = c.shape_order;
  // The add-in lacks the second and third planned shapes and holds the
  // others back to front in reverse.
  for (const std::size_t gone : {1u, 2u}) c.shape_lines.erase(planned[gone]);
  std::vector<std::string> held;
  for (std::size_t i = planned.size(); i-- > 0;)
    if (i != 1 && i != 2) held.push_back(planned[i]);
  c.shape_order = held;
  std::string diff;
  c.write_shapes(diff, false, std::nullopt, cx());
  const auto lines = lines_of(diff);
  EXPECT_FALSE(with_prefix(lines, "ZO\t").empty());
  EXPECT_EQ(stacked(held, lines), planned);
}

// A copy of a chart (a command's trial takes one) shares its shape lines:
// whatever one of them then does to its lines, the other keeps its own.
TEST(ChartSession, CopiesShareShapeLinesUntilOneChangesThem) {
  auto c = default_chart();
  std::string out;
  c.write_shapes(out, true, std::nullopt, cx());
  ASSERT_GE(c.shape_order.size(), 2u);
  const std::string first = c.shape_order[0], second = c.shape_order[1];
  const h::chart::ShapeLines::Map before = c.shape_lines.map();
  auto copy = c;
  EXPECT_EQ(copy.shape_lines, c.shape_lines);
  // A line marked unknown, one dropped, one added, all lines written anew.
  c.rewrite(first, {3});
  EXPECT_NE(c.shape_lines.at(first), before.at(first));
  copy.shape_lines.erase(second);
  copy.shape_lines["zz-new"] = "S\tzz-new";
  EXPECT_EQ(c.shape_lines.count(second), 1u);
  EXPECT_EQ(c.shape_lines.count("zz-new"), 0u);
  EXPECT_EQ(copy.shape_lines.at(first), before.at(first));
  auto again = copy;
  std::string full;
  again.write_shapes(full, true, std::nullopt, cx());
  EXPECT_EQ(copy.shape_lines.count("zz-new"), 1u);
  EXPECT_EQ(again.shape_lines.map(), before);
  // Equal lines held apart compare equal too; clearing one leaves the other.
  EXPECT_EQ(again.shape_lines, h::chart::ShapeLines(before));
  EXPECT_NE(again.shape_lines, copy.shape_lines);
  again.shape_lines.clear();
  EXPECT_TRUE(again.shape_lines.empty());
  EXPECT_EQ(copy.shape_lines.size(), before.size());
}

TEST(ChartSession, LiveWritesCountOnlyTheBoxOfTheEditedShape) {
  auto c = default_chart();
  std::string out;
  c.write_shapes(out, true, std::nullopt, cx());
  const std::string edited = c.shape_order[0], other = c.shape_order[1];
  c.rewrite(edited, {2, 4, 7});
  c.rewrite(other, {2});
  std::string live;
  c.write_shapes(live, false, edited, cx());
  const auto lines = lines_of(live);
  EXPECT_EQ(with_prefix(lines, "M\t").at(0), "M\tlive");
  const auto updated = with_prefix(lines, "U\t");
  ASSERT_EQ(updated.size(), 2u);
  EXPECT_EQ(updated[0].rfind("U\t4\t" + edited + "\t", 0), 0u);
  EXPECT_EQ(updated[1].rfind("U\t2\t" + other + "\t", 0), 0u);
  for (const char* none : {"H\t", "O\t", "ZO\t"})
    EXPECT_TRUE(with_prefix(lines, none).empty()) << none;
}

TEST(ChartSession, ResizeRescalesTheCanvasAndForcesAFullWrite) {
  struct Case {
    Value canvas;
    double width, height;
    double expected_w, expected_h;
  };
  auto base = default_chart();
  const double sw = base.scene.width, sh = base.scene.height;
  const std::vector<Case> cases{
      {Value{{"width", 800}, {"height", 450}, {"extra", 1}}, sw * 0.5, sh * 2, 400, 900},
      {Value("bogus"), sw, sh, 800, 450},
      {Value{{"width", 800}, {"height", 450}}, 1, 1, 40, 40},
      {Value{{"width", 1000}, {"height", 450}}, sw / 3, sh, 333.33, 450},
  };
  for (const auto& k : cases) {
    auto c = base;
    c.document["canvas"] = k.canvas;
    std::string out;
    c.write_shapes(out, true, std::nullopt, cx());
    ASSERT_TRUE(c.resize_to(30, 40, k.width, k.height, cx()).ok());
    EXPECT_EQ(c.document["canvas"].size(), 2u);
    EXPECT_DOUBLE_EQ(c.document["canvas"]["width"].get<double>(), k.expected_w)
        << plv_json::dump(k.canvas);
    EXPECT_DOUBLE_EQ(c.document["canvas"]["height"].get<double>(), k.expected_h)
        << plv_json::dump(k.canvas);
    EXPECT_EQ(c.anchor_left, 30);
    EXPECT_EQ(c.anchor_top, 40);
    EXPECT_TRUE(c.shape_lines.empty());
    EXPECT_EQ(c.committed, h::chart::ascii_json(c.document));
    std::string next;
    c.write_shapes(next, false, std::nullopt, cx());
    EXPECT_NE(next.find("\nM\tfull\n"), std::string::npos);
  }
}

TEST(ChartSession, LoadKeepsTheGivenTextAndRecordsItsShapes) {
  auto doc = plv_pptx_engine::document::default_document();
  doc.erase("id");
  const std::string text = "{ \"id\" : \"loaded\",\n" + plv_json::dump(doc).substr(1);
  auto made = Chart::load(text, cx(), 200, 100);
  ASSERT_TRUE(std::holds_alternative<Chart>(made)) << std::get<std::string>(made);
  auto c = std::get<Chart>(std::move(made));
  EXPECT_EQ(c.committed, text);
  EXPECT_EQ(c.committed_hash, h::chart::fnv1a64_hex(text));
  EXPECT_EQ(c.id, "loaded");
  // The top-left planned shape lies at the given slide position.
  double min_x = INFINITY, min_y = INFINITY;
  for (const auto& s : h::chart::specs_for(c.scene, cx(), c.anchor_left, c.anchor_top)) {
    min_x = std::min(min_x, s.x);
    min_y = std::min(min_y, s.y);
  }
  EXPECT_NEAR(min_x, 200, 1e-9);
  EXPECT_NEAR(min_y, 100, 1e-9);
  EXPECT_EQ(c.shape_order.size(), c.lines(cx()).size());
  // The first write after the load is a difference against what PowerPoint shows.
  c.written = text;
  std::string out;
  c.write_shapes(out, false, std::nullopt, cx());
  EXPECT_NE(out.find("B\t" + text.substr(0, 10)), std::string::npos);
  EXPECT_NE(out.find("M\tdiff\t" + std::to_string(c.shape_order.size())), std::string::npos);
  // Committing afterwards gives the canonical form and another hash.
  c.commit();
  EXPECT_NE(c.committed, text);
  EXPECT_NE(c.committed_hash, h::chart::fnv1a64_hex(text));
}

// A load plans the chart at the origin once and reuses that plan for the
// names of merged shapes: its recorded lines must be those a fresh plan at
// the loaded place gives, at a place whose coordinates do not add exactly.
TEST(ChartSession, LoadRecordsTheLinesOfAFreshPlanAtItsPlace) {
  bool merged_seen = false;
  for (const char* kind : {"stackedBar", "clusteredBar", "waterfall", "mekko", "line", "pie"}) {
    SCOPED_TRACE(kind);
    auto doc = plv_pptx_engine::document::new_document(kind);
    ASSERT_TRUE(doc);
    auto made = Chart::load(plv_json::dump(*doc), cx(), 13.37, 27.91);
    ASSERT_TRUE(std::holds_alternative<Chart>(made)) << std::get<std::string>(made);
    const auto& c = std::get<Chart>(made);
    const auto fresh = c.lines(cx());
    ASSERT_EQ(c.shape_order.size(), fresh.size());
    for (std::size_t i = 0; i < fresh.size(); ++i) {
      EXPECT_EQ(c.shape_order[i], fresh[i].first);
      EXPECT_EQ(c.shape_lines.at(std::string(fresh[i].first)), fresh[i].second);
      merged_seen = merged_seen || (fresh[i].first.rfind("segments-", 0) == 0 &&
                                    fresh[i].first.find('#') != std::string::npos);
    }
  }
  // The names of merged freeforms are the part that reuses the origin plan.
  EXPECT_TRUE(merged_seen);
}

// A clustered bar of thousands of categories (its scene of tens of thousands
// of elements, past every size from which its text, shapes and shape lines
// are written in parts side by side) plans on one core alone, where the
// caller writes each in place, byte for byte as on every core it may use.
TEST(ChartSession, ACrowdedChartPlansOnOneCoreAsOnMany) {
  std::ifstream in(std::string(PLV_SOURCE_DIR) + "/examples/clustered-bar-headcount.json");
  std::stringstream text;
  text << in.rdbuf();
  Value doc = plv_json::parse_or(text.str());
  ASSERT_TRUE(doc.is_object());
  const Value rows = doc["seriesData"];
  plv_json::Array wide{Value(plv_json::Array{Value("")})};
  constexpr std::size_t kCategories = 3300;
  for (std::size_t i = 0; i < kCategories; ++i)
    wide[0].push_back(Value("C" + std::to_string(i)));
  for (std::size_t r = 1; r < rows.size(); ++r) {
    Value row(plv_json::Array{rows[r][0]});
    for (std::size_t i = 0; i < kCategories; ++i)
      row.push_back(Value(rows[r][1 + i % (rows[r].size() - 1)].get<double>() + 1.0 * (i % 7)));
    wide.push_back(std::move(row));
  }
  doc["seriesData"] = Value(std::move(wide));
  auto made = Chart::at(std::move(doc), cx(), 10, 20);
  ASSERT_TRUE(std::holds_alternative<Chart>(made)) << std::get<std::string>(made);
  const Chart& c = std::get<Chart>(made);
  ASSERT_GE(c.scene.elements.size(), 16384u);
  const std::string scene = plv_pptx_scene::to_json(c.scene);
  const h::chart::PlanLines lines = c.lines(cx());
  ASSERT_GE(lines.size(), 8192u);
  plv_test::on_one_core([&] {
    EXPECT_EQ(plv_test::first_difference(plv_pptx_scene::to_json(c.scene), scene), "");
    const h::chart::PlanLines alone = c.lines(cx());
    EXPECT_EQ(plv_test::first_difference(alone.text(), lines.text()), "");
    EXPECT_TRUE(alone == lines);
  });
}

TEST(ChartSession, OwnRangeIgnoresTheSameScaleLink) {
  const auto plain = default_chart();
  const auto own = plain.own_range(cx());
  ASSERT_TRUE(own.has_value());
  EXPECT_LT(own->min, own->max);
  EXPECT_GT(own->interval, 0);
  auto linked = plain;
  plv_pptx_engine::scale_link::set_link(linked.document, "link-1", {0, 1000, 250});
  EXPECT_EQ(linked.own_range(cx()), own);
  EXPECT_NE(own->max, 1000);
  auto undrawn = plain;
  undrawn.document["chartType"] = "radar";
  EXPECT_EQ(undrawn.own_range(cx()), std::nullopt);
}

TEST(ChartSession, CheckpointsAreTakenOnce) {
  EXPECT_FALSE(h::chart::take_checkpoint("c1"));
  h::chart::mark_checkpoint("c1");
  h::chart::mark_checkpoint("c1");
  EXPECT_FALSE(h::chart::take_checkpoint("c2"));
  EXPECT_TRUE(h::chart::take_checkpoint("c1"));
  EXPECT_FALSE(h::chart::take_checkpoint("c1"));
}

TEST(ChartSession, ResetAndCopy) {
  auto c = default_chart(10, 10);
  std::string out;
  c.write_shapes(out, true, std::nullopt, cx());
  c.confirmed = "old";
  c.reset_written_to_confirmed();
  EXPECT_EQ(c.written, "old");
  EXPECT_TRUE(c.shape_lines.empty() && c.shape_order.empty());
  c.confirmed.clear();
  c.written = "kept";
  c.reset_written_to_confirmed();
  EXPECT_EQ(c.written, "kept");

  auto copy = std::get<Chart>(Chart::copy_as(c, "copy-1", cx(), 5, -3));
  EXPECT_EQ(copy.id, "copy-1");
  EXPECT_EQ(copy.document["id"], "copy-1");
  EXPECT_EQ(copy.anchor_left, 15);
  EXPECT_EQ(copy.anchor_top, 7);
  EXPECT_TRUE(copy.written.empty());
}

TEST(ChartSession, OutsideLegendKeepsItsSlidePlaceWhenTheChartMoves) {
  auto doc = plv_pptx_engine::document::default_document();
  doc["legend"]["position"] = "free";
  doc["legend"]["outsideChart"] = true;
  doc["legend"]["slideLeft"] = 700.0;
  doc["legend"]["slideTop"] = 50.0;
  const auto moved = h::chart::anchored(doc, 100, 20, cx());
  ASSERT_TRUE(moved.has_value());
  const double fx = (*moved)["legend"]["x"].get<double>();
  // Placed back at the chart's anchor, the fractions give the slide place.
  EXPECT_EQ(h::chart::anchored(*moved, 100, 20, cx()), std::nullopt);
  const auto shifted = h::chart::anchored(*moved, 50, 20, cx());
  ASSERT_TRUE(shifted.has_value());
  EXPECT_GT((*shifted)["legend"]["x"].get<double>(),
            fx);  // the chart moved left, so the legend lies further right
  // Nothing outside: nothing to do.
  EXPECT_EQ(h::chart::anchored(plv_pptx_engine::document::default_document(), 100, 20, cx()),
            std::nullopt);
  // A new chart centred on the slide writes the fractions into its document.
  auto made = Chart::make(doc, cx(), 960, 540);
  ASSERT_TRUE(std::holds_alternative<Chart>(made));
  const auto& c = std::get<Chart>(made);
  EXPECT_DOUBLE_EQ(c.anchor_left, (960 - c.scene.width) / 2);
  EXPECT_TRUE(c.document["legend"]["x"].is_number());
  EXPECT_EQ(h::chart::anchored(c.document, c.anchor_left, c.anchor_top, cx()), std::nullopt);
}

std::vector<std::string> fields_of(std::string_view line) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const auto tab = line.find('\t', start);
    out.emplace_back(
        line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return out;
    start = tab + 1;
  }
}

TEST(ChartSessionShapes, DefaultChartShapeLines) {
  const auto c = default_chart();
  std::map<std::string, std::vector<std::string>> by_id;
  for (const auto& [name, line] : c.lines(cx())) {
    const auto f = fields_of(line);
    ASSERT_GE(f.size(), 12u) << line;
    EXPECT_EQ(f[0], "S");
    EXPECT_EQ(f[1], name);
    by_id[std::string(name.substr(0, name.find('#')))] = f;
  }
  // The chart frame: an unfilled, unstroked rectangle over the whole canvas.
  ASSERT_TRUE(by_id.count("frame"));
  EXPECT_EQ(by_id["frame"],
            (std::vector<std::string>{"S", "frame", "rect", "0.0000", "0.0000", "600.0000",
                                      "337.5000", "-1", "-1", "0.000", "1", "0.0000"}));
  // Each series' bars are one freeform in the series' legend colour
  // (#8B0000 and #FF4500 as PowerPoint numbers).
  const std::vector<std::pair<std::string, std::string>> series{{"segments-0-0", "139"},
                                                                {"segments-1-0", "17919"}};
  for (const auto& [id, colour] : series) {
    ASSERT_TRUE(by_id.count(id)) << id;
    const auto& f = by_id[id];
    EXPECT_EQ(f[2], "freeform");
    EXPECT_EQ(f[7], colour);
    EXPECT_EQ(f[12].rfind("M ", 0), 0u);
    EXPECT_NE(f[12].find("|L "), std::string::npos);
  }
  // Axis lines in the axis colour #666666, 0.75 points wide.
  for (const char* id : {"axisLine-left", "axisLine-bottom"}) {
    ASSERT_TRUE(by_id.count(id)) << id;
    EXPECT_EQ(by_id[id][2], "line");
    EXPECT_EQ(by_id[id][8], "6710886");
    EXPECT_EQ(by_id[id][9], "0.750");
  }
  // Texts carry their content and styling after the twelve common fields:
  // content, font, size, bold, italic, colour, alignment (1 left, 2 centre,
  // 3 right).
  const struct {
    const char* id;
    const char* content;
    const char* size;
    const char* align;
  } texts[] = {
      {"axisLabel-left-0", "0", "12.000", "3"},    {"axisLabel-left-5", "40", "12.000", "3"},
      {"axisLabel-bottom-0", "Q1", "12.000", "2"}, {"axisLabel-bottom-2", "Q3", "12.000", "2"},
      {"totalLabel-2", "40", "10.000", "2"},       {"legendText-0", "Series 1", "11.000", "1"},
      {"legendText-1", "Series 2", "11.000", "1"},
  };
  for (const auto& t : texts) {
    ASSERT_TRUE(by_id.count(t.id)) << t.id;
    const auto& f = by_id[t.id];
    ASSERT_EQ(f.size(), 22u) << t.id;
    EXPECT_EQ(f[2], "text") << t.id;
    EXPECT_EQ(f[12], t.content) << t.id;
    EXPECT_EQ(f[13], "Arial") << t.id;
    EXPECT_EQ(f[14], t.size) << t.id;
    EXPECT_EQ(f[15], "0") << t.id;  // not bold
    EXPECT_EQ(f[16], "0") << t.id;  // not italic
    EXPECT_EQ(f[17], "0") << t.id;  // black
    EXPECT_EQ(f[18], t.align) << t.id;
  }
  for (const auto& [id, f] : by_id) {
    if (f[2] != "text") continue;
    ASSERT_EQ(f.size(), 22u) << id;
    EXPECT_FALSE(f[13].empty()) << id;                                // font
    EXPECT_GT(std::stod(f[14]), 0) << id;                             // size
    EXPECT_TRUE(f[18] == "1" || f[18] == "2" || f[18] == "3") << id;  // alignment
  }
}

}  // namespace chart_session_test
