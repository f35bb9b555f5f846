// The simulated presentation applies chart writes as the VBA does and answers
// the callback operations through files of the add-in folder.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "plvmac_sim/deck.h"
#include "plvmac_sim/vba.h"

namespace deck_test {

using plvmac_sim::Deck;

std::string shape(const std::string& name, int x, long long fill = 255) {
  return "S\t" + name + "\trect\t" + std::to_string(x) + "\t10\t5\t5\t" + std::to_string(fill) +
         "\t-1\t0.000\t1\t0.0000\n";
}

std::vector<std::string> names(const Deck& d) {
  std::vector<std::string> out;
  for (const auto& s : d.shapes()) out.push_back(s.name);
  return out;
}

const std::string kFull = "D\t{\"v\":1}\nI\tc1\nV\th1\nM\tfull\n" + shape("a", 10) +
                          shape("b", 20) + shape("c", 30) +
                          "G\tframe\tother\t-1\t-1\t5.000\t6.000\t100.000\t50.000\n";

TEST(Deck, AppliesFullAndDifferenceWrites) {
  Deck d;
  ASSERT_EQ(plv_base::error_of(d.apply(kFull)), std::nullopt);
  EXPECT_EQ(names(d), (std::vector<std::string>{"a", "b", "c"}));
  const auto& c = d.slide().charts.at(0);
  EXPECT_EQ(c.document, "{\"v\":1}");
  EXPECT_DOUBLE_EQ(c.left, 5);
  EXPECT_DOUBLE_EQ(c.width, 100);

  // Remove b, add d before a, change c's box, recolour a, send c to the back.
  const std::string diff = "D\t{\"v\":2}\nI\tc1\nV\th2\nB\t{\"v\":1}\nM\tdiff\t3\nR\tb\nA" +
                           shape("d", 40).substr(1) +
                           "U\t3\tc\trect\t33\t10\t5\t5\t255\t-1\t0.000\t1\t0.0000\nH\td\ta\n"
                           "O\ta\trect\t65280\t-1\t0.000\t0.0000\nZO\tc\t1\n&\nI\tc1\n";
  ASSERT_EQ(plv_base::error_of(d.apply(diff)), std::nullopt);
  EXPECT_EQ(names(d), (std::vector<std::string>{"c", "d", "a"}));
  auto shapes = d.shapes();
  EXPECT_DOUBLE_EQ(shapes[0].x, 33);
  EXPECT_EQ(shapes[2].fill, 65280);
  EXPECT_EQ(d.slide().charts.at(0).document, "{\"v\":2}");
  // The frame stays where the last geometry put it.
  EXPECT_DOUBLE_EQ(d.slide().charts.at(0).top, 6);

  // A second chart is added after the first.
  ASSERT_EQ(plv_base::error_of(d.apply("D\t{}\nI\tc2\nV\tx\nM\tfull\n" + shape("z", 1))),
            std::nullopt);
  EXPECT_EQ(names(d).back(), "z");
  EXPECT_DOUBLE_EQ(d.slide().charts.at(1).left, 1);  // frame from its shapes
}

TEST(Deck, ChangesJoinTheOpenUndoStepUntilItIsClosed) {
  Deck d;
  EXPECT_FALSE(d.undo());
  ASSERT_EQ(plv_base::error_of(d.apply(kFull)), std::nullopt);
  d.close_step();
  const std::string second = "D\t{\"v\":2}\nI\tc1\nV\th2\nM\tfull\n" + shape("a", 11);
  const std::string third = "D\t{\"v\":3}\nI\tc1\nV\th3\nM\tfull\n" + shape("a", 12);
  // Two writes nobody closed a step between are taken back together.
  ASSERT_EQ(plv_base::error_of(d.apply(second)), std::nullopt);
  ASSERT_EQ(plv_base::error_of(d.apply(third)), std::nullopt);
  // A refused write changes nothing, so it opens no step either.
  ASSERT_NE(plv_base::error_of(d.apply("D\tx\n")), std::nullopt);
  EXPECT_EQ(d.undo_depth(), 2u);
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(d.slide().charts.at(0).document, "{\"v\":1}");
  EXPECT_EQ(names(d), (std::vector<std::string>{"a", "b", "c"}));
  ASSERT_TRUE(d.redo());
  EXPECT_EQ(d.slide().charts.at(0).document, "{\"v\":3}");
  EXPECT_FALSE(d.redo());
  // Undo, then a new change: the redo is gone.
  ASSERT_TRUE(d.undo());
  ASSERT_TRUE(d.undo());
  EXPECT_TRUE(d.slide().charts.empty());
  EXPECT_EQ(d.redo_depth(), 2u);
  ASSERT_EQ(plv_base::error_of(d.apply(second)), std::nullopt);
  EXPECT_EQ(d.redo_depth(), 0u);
  // Choosing Redo ends the open step as any undo or redo does.
  EXPECT_FALSE(d.redo());
  EXPECT_EQ(d.steps_closed(), 3);
  EXPECT_EQ(d.undo_depth(), 1u);
}

// PowerPoint moves a chart's group, pastes copies of it and deletes them:
// boxes, freeform paths, the frame and the part boxes go along, a copy on
// its source's slide gets an id of its own, a chart cut and pasted keeps
// its id, and each change is one undo step.
TEST(Deck, MovesPastesAndDeletesAChartAsOneGroup) {
  Deck d;
  const std::string path =
      "S\tf\tfreeform\t10\t10\t20\t20\t255\t-1\t0.000\t1\t0.0000\tM 10 10|L 30 10|Q 30 30 10 "
      "30|Z\n";
  ASSERT_EQ(plv_base::error_of(d.apply(kFull + path)), std::nullopt);
  d.close_step();
  ASSERT_TRUE(d.move_chart("c1", 5, -2));
  EXPECT_FALSE(d.move_chart("nope", 5, -2));
  d.close_step();
  const auto& c = d.slide().charts.at(0);
  EXPECT_DOUBLE_EQ(c.left, 10);
  EXPECT_DOUBLE_EQ(c.top, 4);
  EXPECT_DOUBLE_EQ(c.geometry.at("frame").x, 10);
  auto shapes = d.shapes();
  ASSERT_EQ(shapes.size(), 4u);
  EXPECT_DOUBLE_EQ(shapes[0].x, 15);
  EXPECT_DOUBLE_EQ(shapes[0].y, 8);
  ASSERT_EQ(shapes[3].path.size(), 4u);
  const double want[3][4] = {{15, 8, 0, 0}, {35, 8, 0, 0}, {35, 28, 15, 28}};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(shapes[3].path[i].v[k], want[i][k]) << i << k;
  EXPECT_EQ(shapes[3].path[3].op, 'Z');

  const std::string copy = d.paste_chart(d.slide().charts.at(0), 12, 12);
  d.close_step();
  EXPECT_EQ(copy, "c1-2");
  ASSERT_NE(d.chart("c1-2"), nullptr);
  EXPECT_EQ(d.chart("c1-2")->order, d.chart("c1")->order);
  EXPECT_DOUBLE_EQ(d.chart("c1-2")->shapes().at(0).x, 27);
  EXPECT_NE(d.chart("c1-2")->shape_id, d.chart("c1")->shape_id);

  // Cut: the chart leaves the slide; pasted again it keeps its id.
  const plvmac_sim::DeckChart cut = *d.chart("c1");
  ASSERT_TRUE(d.remove_chart("c1"));
  EXPECT_FALSE(d.remove_chart("c1"));
  EXPECT_EQ(d.paste_chart(cut, 0, 0), "c1");
  d.close_step();
  EXPECT_EQ(d.slide().charts.size(), 2u);

  // Undo takes back the cut and paste, the copy and the move in turn.
  ASSERT_TRUE(d.undo());
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(d.slide().charts.size(), 1u);
  ASSERT_TRUE(d.undo());
  EXPECT_DOUBLE_EQ(d.shapes().at(0).x, 10);
  EXPECT_DOUBLE_EQ(d.slide().charts.at(0).left, 5);
}

TEST(Deck, RefusesBrokenWritesAndStaysAsItWas) {
  Deck d;
  ASSERT_EQ(plv_base::error_of(d.apply(kFull)), std::nullopt);
  struct Case {
    std::string write, why;
  } cases[] = {
      {"", "a write begins with a D line"},
      {"D\t{}\nM\tfull\n", "a write names its chart in an I line"},
      {"D\t{}\nI\tc1\n" + shape("q", 1), "shape line before the M line"},
      {"D\t{}\nI\tc1\nV\tx\n", "a write has an M line"},
      {"D\t{}\nI\tc1\nM\tsome\n", "unknown write mode some"},
      {"D\t{}\nI\tc1\nM\tfull\nS\tq\trect\t1\n", "bad shape line q"},
      {"D\t{}\nI\tc1\nM\tdiff\t3\nO\tnone\trect\t1\t1\t1\t1\n", "no shape named none"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(plv_base::error_of(d.apply(c.write)), std::optional<std::string>(c.why)) << c.write;
  EXPECT_EQ(names(d), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(d.slide().charts.at(0).document, "{\"v\":1}");
}

TEST(Deck, DescribesTheSlideAsTheBridgeReadsIt) {
  Deck d;
  ASSERT_EQ(plv_base::error_of(d.apply(kFull)), std::nullopt);
  EXPECT_EQ(d.description(),
            "1\t256\n1\t5.000,6.000,100.000,50.000,c1\nP\t0\nC\tc1\t100.000\t50.000\t{\"v\":1}\n"
            // The chart's place is its shapes' top-left corner, not its frame's.
            "L\tc1\t10.000\t10.000\n");
  d.selection = {"c1", "c9"};
  EXPECT_NE(d.description().find("\nP\t1\tc1\tc9\n"), std::string::npos);
}

// The "P" line tells the helper what PowerPoint has selected, in the kinds
// its selection rule reads: other shapes alone (kind 2) make the overlay let
// go of its chart, charts with other shapes (kind 3) are a mixed selection.
// A selected shape that is no longer on the slide is not selected.
TEST(Deck, ThePLineTellsChartsFromOtherShapes) {
  Deck d;
  ASSERT_EQ(plv_base::error_of(d.apply(kFull)), std::nullopt);
  plvmac_sim::Item box;
  box.id = 7;
  box.type = plvmac_sim::kTextBox;
  d.slide().items.push_back(box);
  struct Case {
    std::vector<std::string> charts;
    std::vector<long long> shapes;
    std::string line;
  } cases[] = {
      {{}, {}, "P\t0"},
      {{"c1"}, {}, "P\t1\tc1"},
      {{}, {7}, "P\t2"},
      {{"c1"}, {7}, "P\t3\tc1"},
      {{}, {8}, "P\t0"},
      {{"c1"}, {8}, "P\t1\tc1"},
  };
  for (const Case& c : cases) {
    d.selection = c.charts;
    d.selected_shapes = c.shapes;
    const std::string text = d.description();
    EXPECT_NE(text.find("\n" + c.line + "\n"), std::string::npos) << c.line << "\n" << text;
  }
}

// A press lands on the front-most shape that covers the point: a shape in
// front of a chart takes it there, a hidden one takes nothing, and a line
// (here drawn leftwards) takes presses within two points of it.
TEST(Deck, APressLandsOnTheFrontMostShapeThere) {
  Deck d;
  ASSERT_EQ(plv_base::error_of(d.apply(kFull)), std::nullopt);  // shapes over 10..35 × 10..15
  auto add = [&](long long id, int type, double x, double y, double w, double h, bool visible) {
    plvmac_sim::Item i;
    i.id = id;
    i.type = type;
    i.preset = "rect";
    i.fill = "#FF0000";
    i.x = x, i.y = y, i.w = w, i.h = h;
    i.x1 = x, i.y1 = y, i.x2 = x + w, i.y2 = y + h;
    i.visible = visible;
    i.z = d.slide().next_z++;
    d.slide().items.push_back(i);
  };
  add(50, plvmac_sim::kAutoShape, 25, 5, 20, 20, true);
  add(51, plvmac_sim::kAutoShape, 0, 0, 100, 100, false);
  add(52, plvmac_sim::kLine, 90, 60, -40, 0, true);
  // A line slanting over the chart, from (8, 8) to (38, 18), and an oval
  // over 110..150 × 10..30.
  add(53, plvmac_sim::kLine, 8, 8, 30, 10, true);
  add(54, plvmac_sim::kAutoShape, 110, 10, 40, 20, true);
  d.slide().items.back().preset = "ellipse";
  struct Press {
    double x, y;
    const char* chart;
    long long item;  // 0: none
  } presses[] = {
      {12, 12, "c1", 0},  {30, 12, "", 50},  {40, 20, "", 50}, {70, 61.5, "", 52},
      {70, 63, "", 0},    {5, 50, "", 0},    {36, 12, "", 50},
      // On the slanting line, within two points of it, and in its frame
      // away from it, where the chart is.
      {20, 12, "", 53},   {20, 13.5, "", 53}, {20, 14.5, "c1", 0}, {11, 14, "c1", 0},
      // The oval's middle, just inside its end, and its frame's corner.
      {130, 20, "", 54},  {149, 20, "", 54}, {112, 12, "", 0},
  };
  for (const Press& p : presses) {
    const auto hit = d.shape_at(p.x, p.y);
    const bool some = *p.chart || p.item;
    ASSERT_EQ(hit.has_value(), some) << p.x << ", " << p.y;
    if (!some) continue;
    EXPECT_EQ(hit->chart, p.chart) << p.x << ", " << p.y;
    EXPECT_EQ(hit->item, p.item) << p.x << ", " << p.y;
  }
}

struct Reports {
  static inline std::vector<long long> wrote;
  static inline int done = 0;
};

class VbaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() / ("plvsim-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    Reports::wrote.clear();
    Reports::done = 0;
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  void put(const std::string& name, const std::string& text) {
    std::ofstream(folder / name) << text;
  }
  std::string get(const std::string& name) {
    std::ifstream in(folder / name);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  plvmac_sim::Exports exports() {
    plvmac_sim::Exports e;
    e.wrote = [](long long ok) {
      Reports::wrote.push_back(ok);
      return 1LL;
    };
    e.op_done = [] {
      ++Reports::done;
      return 1LL;
    };
    return e;
  }
  std::filesystem::path folder;
};

TEST_F(VbaTest, AppliesWritesReportsThemAndDescribesTheSlide) {
  Deck d;
  plvmac_sim::Vba vba(d, folder.string(), exports());
  put("write.txt", kFull);
  EXPECT_EQ(vba.call(1, 0), 1);
  put("write.txt", "D\tbroken\n");
  EXPECT_EQ(vba.call(1, 0), 0);
  EXPECT_EQ(Reports::wrote, (std::vector<long long>{1, 0}));
  EXPECT_EQ(vba.last_refusal, "a write names its chart in an I line");
  d.selection = {"c1"};
  EXPECT_EQ(vba.call(2, 0), 1);
  EXPECT_EQ(get("shapes.txt"), d.description());
  EXPECT_EQ(vba.call(6, 0), 1);
  EXPECT_TRUE(d.selection.empty());
  EXPECT_EQ(vba.call(17, 2), 1);
  EXPECT_EQ(vba.calls.back(), (std::pair<long long, long long>{17, 2}));
}

// The overlay's gap line names shapes by their place in the slide
// description: PowerPoint selects the other shapes it names there (its
// selection event then tells the library), or nothing for "-". A chart, a
// place past the list or a frame that no longer fits the shape there selects
// nothing.
TEST_F(VbaTest, AGapLineSelectsTheShapesItNamesInPowerPoint) {
  Deck d;
  ASSERT_EQ(plv_base::error_of(d.apply(kFull)), std::nullopt);
  for (long long id : {7, 8}) {
    plvmac_sim::Item box;
    box.id = id;
    box.type = plvmac_sim::kTextBox;
    box.x = 100.0 * double(id), box.y = 20, box.w = 50, box.h = 25;
    box.z = d.slide().next_z++;
    d.slide().items.push_back(box);
  }
  d.slide().number_charts();
  static long long reported;
  plvmac_sim::Exports e = exports();
  e.selected = [](long long) { return ++reported; };
  plvmac_sim::Vba vba(d, folder.string(), e);
  // Each shape's place in the list the description gives.
  const std::vector<plvmac_sim::Hit> listed = d.listed();
  ASSERT_EQ(listed.size(), 3u);
  std::string chart_at;
  auto place_of = [&](long long id) {
    for (std::size_t k = 0; k < listed.size(); ++k)
      if (listed[k].item == id) return std::to_string(k);
    return std::string("none");
  };
  for (std::size_t k = 0; k < listed.size(); ++k)
    if (listed[k].chart == "c1") chart_at = std::to_string(k);
  ASSERT_FALSE(chart_at.empty());
  struct Case {
    std::string line;
    long long result;
    std::vector<long long> shapes;
  } cases[] = {
      {"L\tgap\t" + place_of(8) + "\t800.000,20.000,50.000,25.000", 1, {8}},
      {"L\tgap\t" + place_of(7) + " " + place_of(8) +
           "\t700.000,20.000,50.000,25.000 800.000,20.000,50.000,25.000",
       1, {7, 8}},
      {"L\tgap\t-\t-", 1, {}},
      // The shape there now has another frame: the slide changed.
      {"L\tgap\t" + place_of(7) + "\t10.000,20.000,50.000,25.000", 0, {}},
      {"L\tgap\t" + chart_at + "\t5.000,6.000,100.000,50.000", 0, {}},
      {"L\tgap\t9\t700.000,20.000,50.000,25.000", 0, {}},
      {"L\tgap\tx\t700.000,20.000,50.000,25.000", 0, {}},
      {"L\tgap", 0, {}},
      {"", 0, {}},
  };
  for (const Case& c : cases) {
    d.selection = {"c1"};
    d.selected_shapes.clear();
    reported = 0;
    put("gap.txt", c.line + "\n");
    EXPECT_EQ(vba.call(15, 0), c.result) << c.line;
    EXPECT_EQ(d.selected_shapes, c.shapes) << c.line;
    EXPECT_EQ(d.selection.empty(), c.result == 1) << c.line;
    EXPECT_EQ(reported, c.result) << c.line;
    if (c.result == 1) {
      EXPECT_NE(get("shapes.txt").find(c.shapes.empty() ? "\nP\t0\n" : "\nP\t2\n"),
                std::string::npos)
          << c.line;
    }
  }
}

TEST_F(VbaTest, RunsRelayedOperationsAndAnswersThem) {
  Deck d;
  ASSERT_EQ(plv_base::error_of(d.apply(kFull)), std::nullopt);
  d.selection = {"c1"};
  plvmac_sim::Vba vba(d, folder.string(), exports());
  put("op.txt", "Q\tGetSelection\n");
  EXPECT_EQ(vba.call(7, 0), 1);
  EXPECT_EQ(Reports::done, 1);
  EXPECT_EQ(get("opreply.txt"),
            "{\"chart_refs\":[\"pptcom:c1\"],\"ok\":true,\"slide_id\":256,\"slide_index\":1}");

  put("copies.txt", "D\t{}\nI\tc7\nV\t1\nM\tfull\n" + shape("k", 3) +
                        "&\nD\t{}\nI\tc8\nV\t1\nM\tfull\n" + shape("m", 4));
  put("op.txt", "Q\tApplyCopies\nslides.0\t256\n");
  EXPECT_EQ(vba.call(7, 0), 1);
  // The new charts' shape groups get the slide's next shape ids.
  EXPECT_EQ(get("opreply.txt"), "{\"applied\":2,\"ok\":true,\"shape_ids\":[3,4]}");
  EXPECT_EQ(d.slide().charts.size(), 3u);

  put("op.txt", "Q\tAddSlide\nlayout\tBlank\n");
  EXPECT_EQ(vba.call(7, 0), 1);
  EXPECT_EQ(get("opreply.txt"), "{\"index\":2,\"ok\":true,\"slide_id\":257}");
  put("op.txt", "Q\tShowTheTruth\n");
  EXPECT_EQ(vba.call(7, 0), 1);
  EXPECT_EQ(
      get("opreply.txt"),
      "{\"error\":{\"code\":\"not_supported\",\"message\":\"the simulated PowerPoint does not run "
      "ShowTheTruth\"},\"ok\":false}");
  put("op.txt", "nonsense");
  EXPECT_EQ(vba.call(7, 0), 1);
  EXPECT_NE(get("opreply.txt").find("\"bad_operation\""), std::string::npos);
  EXPECT_EQ(Reports::done, 5);
}

}  // namespace deck_test
