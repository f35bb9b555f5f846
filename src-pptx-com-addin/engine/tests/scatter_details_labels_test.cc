/*
 * Checks what a scatter chart's point labels say, which points get one, and where, in what colour
 * and with what leader line they are drawn. The text table calls label_text directly; the other
 * tests paste JSON fragments together with doc_with, lay them out through ScatterFixture and
 * inspect the elements that run() returns. Elements are found by id, such as "dataLabel-0-0" for a
 * label and "leadline-dataLabel-0-0" for its leader. The order of the returned list counts too,
 * since some tests compare positions in it.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plv_pptx_engine/scatter/point_labels.h"
#include "scatter_details_fixture.h"

namespace plv_pptx_engine::testing {
namespace scatter_details_labels_test {

using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;

// The parts come out in a fixed order whatever the order in labelContent: ["size", "name"] gives
// "A (3.5)" and ["y", "x"] gives "1, 2". The size stands in brackets after a name, but follows a
// comma when the name is empty, as in "1, 3.5". Without labelContent the name stands alone, and
// entries that are not strings are skipped.
TEST(ScatterLabels, TextTable) {
  struct Case {
    const char* scatter;
    const char* name;
    double x, y, size;
    const char* text;
  };
  // Stands for a point without a size. That part is dropped together with its brackets, so name
  // and size give just "A", and size alone gives an empty text.
  const double nan = std::nan("");
  const Case cases[] = {
      {"{}", "A", 1, 2, 3.5, "A"},
      {R"({"labelContent": ["size", "name"]})", "A", 1, 2, 3.5, "A (3.5)"},
      {R"({"labelContent": ["y", "x"]})", "A", 1, 2, 3.5, "1, 2"},
      {R"({"labelContent": ["name", "x", "size"]})", "", 1, 2, 3.5, "1, 3.5"},
      {R"({"labelContent": ["name", "size"]})", "A", 1, 2, nan, "A"},
      {R"({"labelContent": ["size"]})", "A", 1, 2, nan, ""},
      {R"({"labelContent": ["name"]})", "", 1, 2, 3, ""},
      {R"({"labelContent": [7, "x", null]})", "A", 1.5, 2, 3, "1.5"},
  };
  for (const Case& c : cases) {
    // label_text takes the whole document and looks below "scatter" itself, so the options are
    // wrapped first.
    const plv_json::Value doc =
        plv_json::must_parse(std::string(R"({"scatter": )") + c.scatter + "}");
    model::ScatterPoint p;
    p.name = c.name;
    p.x = c.x;
    p.y = c.y;
    p.size = c.size;
    EXPECT_EQ(scatter::label_text(doc, p), c.text) << c.scatter << " name " << c.name;
  }
}

// Pastes raw JSON text: rows is one or more row arrays separated by commas, without outer
// brackets, and goes right after the header row. labels becomes annotations.dataLabels. The chart
// type is left out because ScatterFixture sets it.
std::string doc_with(const char* rows, const char* labels, const char* scatter = "{}") {
  return std::string(R"({"seriesData": [["", "x", "y", "size", "series"], )") + rows +
         R"(], "annotations": {"dataLabels": )" + labels + R"(}, "scatter": )" + scatter + "}";
}

// The third point has an empty name, so its text is empty and it gets no label even when labels
// are visible. In the two narrower cases it is b that loses its label, through the visible array
// or through the override with key "1".
TEST(ScatterLabels, WhichPointsAreLabelled) {
  const char* rows = R"(["a", 2, 2, null, "S0"], ["b", 5, 5, null, "S1"], ["", 8, 8, null, "S0"])";
  struct Case {
    const char* labels;
    const char* scatter;
    std::vector<std::string> ids;
  };
  const std::vector<Case> cases = {
      {"{}", "{}", {}},
      {R"({"visible": true})", "{}", {"dataLabel-0-0", "dataLabel-1-1"}},
      {R"({"visible": [true, false]})", "{}", {"dataLabel-0-0"}},
      {R"({"visible": true})", R"({"dataLabels": {"overrides": {"1": {"visible": false}}}})",
       {"dataLabel-0-0"}},
  };
  for (const Case& c : cases) {
    ScatterFixture f(doc_with(rows, c.labels, c.scatter));
    const std::vector<Element> out = f.run();
    EXPECT_EQ(ids_of(out, "dataLabel-"), c.ids) << c.labels << c.scatter;
    // Markers do not depend on labels: all three points are drawn in every case.
    EXPECT_EQ(ids_of(out, "point-").size(), 3u);
  }
}

TEST(ScatterLabels, LabelElementFontAndPlacementInsidePlot) {
  // A point in the top-left corner of the plot: its label cannot stand above
  // or left of it and is pulled inside the plot.
  ScatterFixture f(doc_with(R"(["Corner point", 0, 10, null, "S"])",
                            R"({"visible": true, "fontSize": 9, "fontFamily": "Helvetica"})",
                            R"({"dataLabels": {"overrides": {"0": {"fontColor": "#FF0000"}}}})"));
  const std::vector<Element> out = f.run();
  const Element* e = find_id(out, "dataLabel-0-0");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->kind, ElementKind::DataLabel);
  EXPECT_EQ(e->series, 0u);
  EXPECT_EQ(e->category, 0u);
  EXPECT_TRUE(e->visible);
  ASSERT_TRUE(e->text.has_value());
  EXPECT_EQ(e->text->content, "Corner point");
  EXPECT_EQ(e->text->size_pt, 9);
  EXPECT_EQ(e->text->font_family, "Helvetica");
  // The colour comes from the override with key "0", while size and family come from
  // annotations.dataLabels.
  EXPECT_EQ(e->text->color, "#FF0000");
  // Text is measured in pixels, at 9 * 1.333 = 11.997 px for a 9 pt font, and the box adds 4 px to
  // that. Scene bounds are in points, hence the factor 0.75 here and the division below.
  const double w = f.inputs().text_w("Corner point", "Helvetica", 9 * 1.333) + 4;
  EXPECT_DOUBLE_EQ(e->bounds.w, w * 0.75);
  // The box centre (bounds minus the vertical box offset) stays in the plot.
  const double left = e->bounds.x / 0.75;
  // The plot runs from 100 to 700 px; the tolerance absorbs rounding from converting to points and
  // back.
  EXPECT_GE(left, 100 - 1e-9);
  EXPECT_LE(left + w, 700 + 1e-9);
  // The label follows its marker in the scene.
  std::size_t point = 0, label = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i].id == "point-0-0") point = i;
    if (out[i].id == "dataLabel-0-0") label = i;
  }
  EXPECT_LT(point, label);
}

TEST(ScatterLabels, LabelWiderThanPlotKeepsItsLeftEdgeOnThePlot) {
  ScatterFixture f(doc_with(R"(["A very long label text that will not fit", 5, 5, null, "S"])",
                            R"({"visible": true, "fontSize": 40})"));
  // Narrows the plot to 100..300 px. This has to come before run(), which reads laid.
  f.laid.solved.plot = {100, 50, 200, 400};
  const std::vector<Element> out = f.run();
  const Element* e = find_id(out, "dataLabel-0-0");
  ASSERT_NE(e, nullptr);
  // Makes sure the label really is wider than the 200 px plot; otherwise the next check would not
  // be about this case. When both edges cannot fit, the left one wins, at 100 px or 75 pt.
  ASSERT_GT(e->bounds.w / 0.75, 200);
  EXPECT_DOUBLE_EQ(e->bounds.x, 100 * 0.75);
}

TEST(ScatterLabels, LeaderSettings) {
  // Two points close together with long labels: at least one label moves
  // away from its marker and gets a leader, unless leaders are off.
  const char* rows = R"(["First long label", 5, 5, null, "S"], ["Second long label", 5.05, 5.05, null, "S"],
      ["Third long label", 4.95, 5.05, null, "S"], ["Fourth long label", 5.05, 4.95, null, "S"])";
  struct Case {
    const char* leadline;
    bool any;
  };
  // Leaders can be turned off by mode, by the enabled flag, or by a minimum length that no leader
  // on this canvas reaches. The four markers lie within 6 by 4 px, from (397, 248) to (403, 252),
  // so their labels cannot all stay close.
  const Case cases[] = {
      {"{}", true},
      {R"({"mode": "never"})", false},
      {R"({"enabled": false})", false},
      {R"({"minLength": 100000})", false},
  };
  for (const Case& c : cases) {
    ScatterFixture f(doc_with(rows, (std::string(R"({"visible": true, "leadline": )") + c.leadline +
                                     "}").c_str()));
    const std::vector<Element> out = f.run();
    const std::vector<std::string> leaders = ids_of(out, "leadline-dataLabel-");
    EXPECT_EQ(!leaders.empty(), c.any) << c.leadline;
    // Each leader comes right before its label.
    for (std::size_t i = 0; i + 1 < out.size(); ++i) {
      // rfind with position 0 only matches at the start, so this is a prefix test.
      if (out[i].id.rfind("leadline-", 0) == 0) {
        EXPECT_EQ(out[i].id, "leadline-" + out[i + 1].id);
        EXPECT_EQ(out[i].kind, ElementKind::Line);
      }
    }
  }
}

TEST(ScatterLabels, ContrastColourFromTheBubbleUnderTheLabel) {
  // One big bubble (radius 22.5 px with a 30 px diameter) and a tiny one to
  // make the chart sized; the short label fits inside the big bubble.
  struct Case {
    const char* colour;
    const char* size;
    std::optional<std::string> text_colour;
  };
  const Case cases[] = {
      {"#000080", "10", "#FFFFFF"},
      {"#FFFF99", "10", "#000000"},
      {"#000080", "-10", std::nullopt},  // hollow bubbles do not count
  };
  for (const Case& c : cases) {
    // The second row has an empty name, so the only label in the scene belongs to the big bubble.
    const std::string rows = std::string(R"(["x", 5, 5, )") + c.size +
                             R"(, "S"], ["", 1, 1, 1, "S"])";
    ScatterFixture f(doc_with(rows.c_str(), R"({"visible": true, "fontSize": 8})",
                              (std::string(R"({"diameter": 30, "overrides": {"0": {"color": ")") +
                               c.colour + R"("}}})").c_str()));
    const std::vector<Element> out = f.run();
    const Element* e = find_id(out, "dataLabel-0-0");
    ASSERT_NE(e, nullptr) << c.colour;
    ASSERT_TRUE(e->text.has_value());
    if (c.text_colour) {
      EXPECT_EQ(e->text->color, c.text_colour) << c.colour << " " << c.size;
      // It starts centred on its bubble and stays there: no leader.
      EXPECT_TRUE(ids_of(out, "leadline-").empty());
    } else {
      // Only white is ruled out here: whatever colour a label over a hollow bubble has, it must
      // not be the contrast colour of the navy fill. A text without a colour passes too.
      EXPECT_NE(e->text->color, std::optional<std::string>("#FFFFFF"));
    }
  }
}

TEST(ScatterLabels, CappedLabelsAreEmittedHiddenBeforeThePlacedOnes) {
  std::string rows;
  for (int i = 0; i < 240; ++i) {
    if (i) rows += ", ";
    // Fills a 10 by 10 grid, so points 100 to 239 land on places already taken. Every point has a
    // name and so asks for a label.
    rows += "[\"p" + std::to_string(i) + "\", " + std::to_string(i % 10) + ", " +
            std::to_string((i / 10) % 10) + ", null, \"S\"]";
  }
  ScatterFixture f(doc_with(rows.c_str(), R"({"visible": true, "leadline": {"enabled": false}})"));
  const std::vector<Element> out = f.run();
  std::size_t hidden = 0, shown = 0;
  // Turns true at the first visible label; a hidden one after that breaks the order.
  bool shown_seen = false;
  for (const Element& e : out) {
    if (e.kind != ElementKind::DataLabel) continue;
    if (e.visible) {
      ++shown;
      shown_seen = true;
    } else {
      ++hidden;
      EXPECT_FALSE(shown_seen) << "hidden label after a placed one";
    }
  }
  EXPECT_EQ(hidden + shown, 240u);
  EXPECT_GT(hidden, 0u);
  // At most 200 labels are placed, so at least 40 of the 240 must be among the hidden ones.
  EXPECT_LE(shown, 200u);
}

}  // namespace scatter_details_labels_test
}  // namespace plv_pptx_engine::testing
