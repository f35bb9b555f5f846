// Context menu rows chosen in the simulated PowerPoint with the real library
// and helper: the chosen row rewrites the chart on the slide, and the slide's
// picture shows the change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui/menu_model/menu.h"
#include "plv_pptx_ui/platform.h"
#include "plvmac_sim/render.h"
#include "sim_run.h"

namespace menu_sim_test {

namespace fs = std::filesystem;
using sim_run::Box;
using sim_run::shape_lists;
using sim_run::slurp;

class MenuSim : public ::testing::Test, protected sim_run::Home {
 protected:
  MenuSim() : Home("/tmp/plvm-") {}
  std::string run(const std::string& body) { return sim_run::run_attached(root, body); }
};

bool bluish(std::uint32_t c) {
  const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
  return b > r + 40 && b > 90 && g < 230;
}
// Black ink, as a thin anti-aliased line leaves it: every channel dark (the
// series colours keep a light blue channel).
bool black(std::uint32_t c) {
  for (int shift = 0; shift < 24; shift += 8)
    if (int((c >> shift) & 0xFF) > 110) return false;
  return true;
}

// Ink of small smoothed text: grey or darker in every channel.
bool grey_or_darker(std::uint32_t c) {
  for (int shift = 0; shift < 24; shift += 8)
    if (int((c >> shift) & 0xFF) > 170) return false;
  return true;
}

// Pixels of a picture that something was drawn on.
long opaque(const plvmac_sim::Image& img) {
  long n = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) n += (img.at(x, y) >> 24) > 200;
  return n;
}

// Series-coloured pixels inside a box of slide points.
long bluish_in(const plvmac_sim::Image& img, const Box& b) {
  long n = 0;
  for (long y = long(b.y); y < long(b.y + b.h) && y < img.height; ++y)
    for (long x = long(b.x); x < long(b.x + b.w) && x < img.width; ++x)
      n += bluish(img.at(int(x), int(y)));
  return n;
}

// The longest run of black pixels on any row above `below` between two
// columns.
long longest_black_row(const plvmac_sim::Image& img, long from, long to, long below) {
  long best = 0;
  for (long y = 0; y < std::min<long>(below, img.height); ++y) {
    long run = 0;
    for (long x = std::max(0L, from); x < std::min<long>(to, img.width); ++x) {
      run = black(img.at(int(x), int(y))) ? run + 1 : 0;
      best = std::max(best, run);
    }
  }
  return best;
}

// The position of a labelled row in a chart's own (background) menu, as
// the helper numbers rows: separators and headings count.
long row_of(const fs::path& example, const std::string& label) {
  std::ifstream in(example);
  std::stringstream s;
  s << in.rdbuf();
  const plv_json::Value document = plv_json::must_parse(s.str());
  auto laid = plv_pptx_ui::platform::layout(document);
  if (!std::holds_alternative<plv_pptx_scene::Scene>(laid)) return -1;
  const auto menu = plv_pptx_ui::menu_model::menu_for_all_at(
      document, std::get<plv_pptx_scene::Scene>(laid), std::string("frame"), {}, 0, std::nullopt);
  for (std::size_t i = 0; i < menu.entries.size(); ++i) {
    const plv_json::Value* l = plv_json::find(menu.entries[i].item, "label");
    if (l && l->is_string() && l->get_ref<const std::string&>() == label) return long(i);
  }
  return -1;
}

// A user right-clicks the legend and chooses "Hide legend", then adds a level
// line from the chart's own menu: the slide loses its legend, then gains a
// black line across the plot.
TEST_F(MenuSim, HideLegendThenAddLevelLine) {
  const fs::path example = fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/stacked-bar-revenue.json");
  const std::string place = "place c1 100 80 " + example.string() + "\n" +
                            "select-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n";
  // Where the legend is drawn.
  const std::string first = run(place + "shapes c1\n");
  const auto first_lists = shape_lists(first, "c1");
  ASSERT_EQ(first_lists.size(), 1u) << first;
  const auto& before_shapes = first_lists[0];
  ASSERT_TRUE(before_shapes.count("legendText-2")) << first;
  const Box legend = before_shapes.at("legendText-2");
  const std::string at =
      std::to_string(legend.x + legend.w / 2) + " " + std::to_string(legend.y + legend.h / 2);
  const long level_row = row_of(example, "Add level line");
  ASSERT_GE(level_row, 0);

  const fs::path before = root / "before.png", hidden = root / "hidden.png",
                 lined = root / "lined.png", menu_png = root / "menu.png",
                 chosen_png = root / "chosen.png";
  const std::string out =
      run(place + "png " + before.string() + "\n" +
          "click c1 center\n"
          "right-down " +
          at + "\n" + "right-up " + at + "\n" +
          "wait-log 10000 \"ev\":\"popup\"\n"
          "wait 200\n"
          "overlay-png " +
          menu_png.string() + "\n" +
          "key 125\n"
          "wait 200\n"
          "overlay-png " +
          chosen_png.string() + "\n" +
          "key 36\n"
          "wait-log 10000 \"ev\":\"commit\",\"what\":\"popup\"\n"
          "shapes c1\n"
          "png " +
          hidden.string() + "\n" + "test-export menu\tframe\t" + std::to_string(level_row) + "\n" +
          "wait 500\n"
          "shapes c1\n"
          "png " +
          lined.string() + "\n");
  const std::string log = slurp(folder / "events.jsonl");
  ASSERT_EQ(out.find("wait-log missing"), std::string::npos) << out << log;
  // The right click opened the chart's own menu in the overlay, drawn by the
  // helper; the first row, highlighted by the down arrow and taken by
  // Return, is "Hide legend". The highlight changed the picture.
  EXPECT_EQ(out.find("\nmenu "), std::string::npos) << "no native menu: " << out;
  const auto menu_pic = plvmac_sim::read_png(menu_png.string());
  const auto chosen_pic = plvmac_sim::read_png(chosen_png.string());
  ASSERT_TRUE(menu_pic && chosen_pic) << out;
  EXPECT_GT(opaque(*menu_pic), 2000) << "the menu covers a part of the overlay";
  EXPECT_NE(menu_pic->px, chosen_pic->px);
  if (const char* keep = std::getenv("PLV_SIM_KEEP")) {
    std::error_code ec;
    for (const auto& p : {menu_png, chosen_png})
      fs::copy_file(p, fs::path(keep) / p.filename(), fs::copy_options::overwrite_existing, ec);
  }
  EXPECT_NE(out.find("test-export menu 1\n"), std::string::npos) << out;

  const auto b = plvmac_sim::read_png(before.string());
  const auto h = plvmac_sim::read_png(hidden.string());
  const auto l = plvmac_sim::read_png(lined.string());
  ASSERT_TRUE(b && h && l);
  // The legend's entries are gone from the slide and from its picture.
  Box legend_box{before_shapes.at("legendIcon-2").x, before_shapes.at("legendIcon-2").y, 12, 33};
  EXPECT_GT(bluish_in(*b, legend_box), 100);
  EXPECT_EQ(bluish_in(*h, legend_box), 0);
  const auto lists = shape_lists(out, "c1");
  ASSERT_EQ(lists.size(), 2u) << out;
  for (const auto& [name, box] : lists[0]) EXPECT_NE(name.rfind("legend", 0), 0u) << name;

  // The level line: a shape of its own and a black line across the plot
  // that the picture before it did not have.
  const auto& lined_shapes = lists[1];
  const bool has_line = std::any_of(lined_shapes.begin(), lined_shapes.end(), [](const auto& s) {
    return s.first.rfind("annotation-hll-line-", 0) == 0;
  });
  EXPECT_TRUE(has_line) << out;
  const Box axis =
      lined_shapes.count("axisLine-bottom") ? lined_shapes.at("axisLine-bottom") : Box{};
  ASSERT_GT(axis.w, 100);
  // Rows above the category axis line, which is as dark.
  const long above_axis = long(axis.y) - 3;
  EXPECT_LT(longest_black_row(*h, long(axis.x), long(axis.x + axis.w), above_axis),
            long(axis.w * 0.2));
  EXPECT_GT(longest_black_row(*l, long(axis.x), long(axis.x + axis.w), above_axis),
            long(axis.w * 0.9));
}

// A hand on a mouse moves onto a bar before it right-clicks it, and often
// clicked that bar just before: the menu opens for the bar each way, as it
// does for a right press that came without a move.
TEST_F(MenuSim, RightClickOpensTheBarsMenuAfterAMoveOrAClick) {
  const fs::path example = fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/stacked-bar-revenue.json");
  const std::string place = "place c1 100 80 " + example.string() + "\n" +
                            "select-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n" +
                            "click c1 center\n";
  // Where the bar is: the pointer's report of it.
  const std::string where = run(place + "point c1 segment-0-1\n");
  const auto said = sim_run::lines_of(where, "point segment-0-1 ");
  ASSERT_EQ(said.size(), 1u) << where;
  std::istringstream f(said[0].substr(std::string("point segment-0-1 ").size()));
  std::string x, y;
  f >> x >> y;
  const std::string press = "right-down " + x + " " + y + "\nright-up " + x + " " + y + "\n";
  struct Case {
    const char* name;
    std::string steps;
  } cases[] = {
      {"pressed without a move", press},
      {"after a move onto it", "right-click c1 segment-0-1\n"},
      {"after its own menu was closed",
       "right-click c1 segment-0-1\nwait-log 10000 \"ev\":\"popup\"\nkey 53\nwait 100\n"
       "right-click c1 segment-0-1\n"},
      {"after a left click on it", "click c1 segment-0-1\nright-click c1 segment-0-1\n"},
  };
  for (const auto& c : cases) {
    const std::string out = run(place + c.steps + "wait-log 10000 \"ev\":\"popup\"\n");
    const std::string log = slurp(folder / "events.jsonl");
    ASSERT_EQ(out.find("wait-log missing"), std::string::npos) << c.name << "\n" << out << log;
    const std::string last = sim_run::last_with(log, "\"ev\":\"shared_right\"");
    EXPECT_NE(last.find("\"menu\":1,\"key\":\"segment-0-1\""), std::string::npos)
        << c.name << ": " << last;
  }
}

// With every gridline shown, a category gridline runs down the middle of
// each column, behind its bars: a right click in the middle of a bar opens
// the bar's own menu (not the gridline's), and its "Add CAGR" adds the arrow.
TEST_F(MenuSim, ABarsMenuOpensWhereAGridlineRunsBehindIt) {
  std::ifstream in(std::string(PLV_SOURCE_DIR) + "/examples/stacked-bar-revenue.json");
  std::stringstream text;
  text << in.rdbuf();
  plv_json::Value document = plv_json::must_parse(text.str());
  for (const char* side : {"left", "bottom"}) {
    plv_json::Value& g = document["axes"][side]["gridlines"];
    g["visible"] = true;
    g.erase("overrides");
  }
  const fs::path chart = root / "gridded.json", menu_png = root / "menu.png";
  std::ofstream(chart) << plv_json::dump(document);
  const std::string out =
      run("place c1 100 80 " + chart.string() + "\n" +
          "select-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n"
          "click c1 center\nshapes c1\nright-click c1 segment-0-1\n"
          "wait-log 10000 \"ev\":\"popup\"\nwait 300\noverlay-png " +
          menu_png.string() +
          "\ntap pop-menu-Add_CAGR\n"
          "wait-log 10000 \"ev\":\"commit\",\"what\":\"popup\"\nshapes c1\n");
  const std::string log = slurp(folder / "events.jsonl");
  ASSERT_EQ(out.find("wait-log missing"), std::string::npos) << out << log;
  const auto lists = shape_lists(out, "c1");
  ASSERT_EQ(lists.size(), 2u) << out;
  // The point pressed lies on a gridline the slide draws behind the bars.
  const auto pressed = sim_run::lines_of(out, "right-click segment-0-1 ");
  ASSERT_EQ(pressed.size(), 1u) << out;
  std::istringstream f(pressed[0].substr(std::string("right-click segment-0-1 ").size()));
  double x = 0, y = 0;
  f >> x >> y;
  bool on_gridline = false;
  for (const auto& [name, box] : lists[0])
    on_gridline = on_gridline || (name.rfind("gridline-", 0) == 0 && std::abs(box.x - x) < 0.5 &&
                                  box.w < 1 && box.y <= y && y <= box.y + box.h);
  EXPECT_TRUE(on_gridline) << "no gridline runs through " << x << " " << y << "\n" << out;
  const std::string right = sim_run::last_with(log, "\"ev\":\"shared_right\"");
  EXPECT_NE(right.find("\"menu\":1,\"key\":\"segment-0-1\""), std::string::npos) << right;
  EXPECT_NE(out.find("tap pop-menu-Add_CAGR swallow"), std::string::npos)
      << "the menu has no Add CAGR row\n" << out;
  std::size_t arrows = 0;
  for (const auto& [name, box] : lists[1])
    arrows += name.rfind("annotation-", 0) == 0 && name.find("-text-") != std::string::npos;
  EXPECT_EQ(arrows, 1u) << "the CAGR's value is drawn\n" << out;
  if (const char* keep = std::getenv("PLV_SIM_KEEP")) {
    std::error_code ec;
    fs::copy_file(menu_png, fs::path(keep) / "gridline-bar-menu.png",
                  fs::copy_options::overwrite_existing, ec);
  }
}

// A user drags a selected chart by its background to a new place: PowerPoint
// moves every shape of it by the drag, a right click on a bar where it now
// is opens that bar's menu, and Undo puts the chart back.
TEST_F(MenuSim, ADraggedChartMovesOnTheSlideAndItsBarsAnswerWhereTheyNowAre) {
  const fs::path example = fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/stacked-bar-revenue.json");
  const fs::path before = root / "before.png", after = root / "after.png";
  // The chart's background, 10 points inside its top-right corner (its
  // frame is 600 points wide from x 100), dragged 40 right and 30 down.
  std::string drag = "down 690 90\n";
  for (int step = 1; step <= 4; ++step)
    drag +=
        "drag " + std::to_string(690 + 10 * step) + " " + std::to_string(90 + 7.5 * step) + "\n";
  drag += "up 730 120\n";
  const std::string out =
      run("place c1 100 80 " + example.string() + "\n" +
          "select-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n" + "click c1 center\n" +
          "shapes c1\npng " + before.string() + "\n" + drag +
          "wait-log 10000 \"ev\":\"commit\",\"what\":\"move\"\nshapes c1\npng " + after.string() +
          "\nright-click c1 segment-0-1\nwait-log 10000 \"ev\":\"popup\"\n" +
          "key 53\nundo\nwait-log 10000 \"ev\":\"shared_ov\"\nshapes c1\n");
  const std::string log = slurp(folder / "events.jsonl");
  ASSERT_EQ(out.find("wait-log missing"), std::string::npos) << out << log;
  const auto lists = shape_lists(out, "c1");
  ASSERT_EQ(lists.size(), 3u) << out;
  ASSERT_GT(lists[0].size(), 10u) << out;
  ASSERT_EQ(lists[1].size(), lists[0].size()) << out;
  for (const auto& [name, was] : lists[0]) {
    const Box now = lists[1].at(name), back = lists[2].count(name) ? lists[2].at(name) : Box{};
    EXPECT_NEAR(now.x, was.x + 40, 0.01) << name;
    EXPECT_NEAR(now.y, was.y + 30, 0.01) << name;
    EXPECT_NEAR(now.w, was.w, 0.01) << name;
    EXPECT_NEAR(back.x, was.x, 0.01) << name << " after the undo";
    EXPECT_NEAR(back.y, was.y, 0.01) << name << " after the undo";
  }
  // The last column's bars, drawn as one shape with their series, now
  // reach past where the chart's right edge was.
  const auto old_pic = plvmac_sim::read_png(before.string()),
             new_pic = plvmac_sim::read_png(after.string());
  ASSERT_TRUE(old_pic && new_pic);
  const Box strip{701, 120, 30, 250};
  EXPECT_EQ(bluish_in(*old_pic, strip), 0);
  EXPECT_GT(bluish_in(*new_pic, strip), 100);
  const std::string right = sim_run::last_with(log, "\"ev\":\"shared_right\"");
  EXPECT_NE(right.find("\"menu\":1,\"key\":\"segment-0-1\""), std::string::npos) << right;
}

// "Add CAGR" from a bar's menu: the new arrow's value is drawn in front of
// its pill, on the slide as in the slide's stacking order.
TEST_F(MenuSim, ANewArrowsValueStandsInFrontOfItsPill) {
  const fs::path example = fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/stacked-bar-revenue.json");
  const fs::path after = root / "cagr.png";
  const std::string out =
      run("place c1 100 80 " + example.string() + "\n" +
          "select-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n" +
          "click c1 center\nright-click c1 segment-0-1\n"
          "wait-log 10000 \"ev\":\"popup\"\ntap pop-menu-Add_CAGR\n"
          "wait-log 10000 \"ev\":\"commit\",\"what\":\"popup\"\nshapes c1\npng " +
          after.string() + "\n");
  const std::string log = slurp(folder / "events.jsonl");
  ASSERT_EQ(out.find("wait-log missing"), std::string::npos) << out << log;
  // The slide's shapes, back to front.
  std::vector<std::string> order;
  std::map<std::string, Box> boxes;
  for (const auto& line : sim_run::lines_of(out, "shape c1 ")) {
    const auto one = sim_run::shapes_of(line, "c1");
    if (one.empty()) continue;
    order.push_back(one.begin()->first);
    boxes.insert(*one.begin());
  }
  auto where = [&](const std::string& part) {
    for (std::size_t i = 0; i < order.size(); ++i)
      if (order[i].rfind("annotation-", 0) == 0 && order[i].find(part) != std::string::npos)
        return long(i);
    return -1L;
  };
  const long pill = where("-pill"), text = where("-text-");
  ASSERT_GE(pill, 0) << out;
  ASSERT_GE(text, 0) << out;
  EXPECT_LT(pill, text) << "the pill covers its value";
  // Its digits are dark on the pill's white.
  const auto pic = plvmac_sim::read_png(after.string());
  ASSERT_TRUE(pic);
  const Box value = boxes.at(order[std::size_t(text)]);
  long ink = 0;
  for (long y = long(value.y); y < long(value.y + value.h); ++y)
    for (long x = long(value.x); x < long(value.x + value.w); ++x)
      ink += grey_or_darker(pic->at(int(x), int(y)));
  EXPECT_GT(ink, 10) << "the value is not seen";
}

// A user selects a part of a chart and presses Delete: a tick label, an
// arrow, a shaded region and a text box each leave the slide, and the rest
// stays.
TEST_F(MenuSim, DeleteRemovesTheSelectedTickLabelArrowAndRegion) {
  const fs::path example = fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/clustered-bar-annotated.json");
  const std::string place = "place c1 100 80 " + example.string() + "\n" +
                            "select-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n";
  struct Case {
    const char* part;
    std::vector<const char*> gone;
    std::vector<const char*> stay;
  } cases[] = {
      {"axisLabel-bottom-1",
       {"axisLabel-bottom-1"},
       {"axisLabel-bottom-0", "textBox-note", "annotation-d1-line"}},
      {"annotation-d1-head",
       {"annotation-d1-line", "annotation-d1-head"},
       {"annotation-c1-line", "textBox-note"}},
      {"shaded-region-r1-body", {"shaded-region-r1-body"}, {"textBox-note", "annotation-d1-line"}},
      // The box is drawn over the region, which the first click selected.
      {"textBox-note", {"textBox-note"}, {"shaded-region-r1-body", "annotation-d1-line"}},
  };
  for (const auto& c : cases) {
    const fs::path after = root / (std::string(c.part) + ".png");
    const std::string out =
        run(place + "shapes c1\n" + "click c1 center\n" + "click c1 " + c.part + "\n" + "key 51\n" +
            "wait-log 10000 \"ev\":\"commit\"\n" + "shapes c1\n" + "png " + after.string() + "\n");
    const std::string log = slurp(folder / "events.jsonl");
    ASSERT_EQ(out.find("wait-log missing"), std::string::npos) << c.part << "\n" << out << log;
    EXPECT_NE(out.find("key swallow\n"), std::string::npos) << out;
    const auto lists = shape_lists(out, "c1");
    ASSERT_EQ(lists.size(), 2u) << out;
    for (const char* id : c.gone) {
      EXPECT_TRUE(lists[0].count(id)) << c.part << ": " << id << " was not drawn before";
      EXPECT_FALSE(lists[1].count(id)) << c.part << ": " << id << " is still on the slide";
    }
    for (const char* id : c.stay)
      EXPECT_TRUE(lists[1].count(id)) << c.part << ": " << id << " went too";
    EXPECT_TRUE(plvmac_sim::read_png(after.string())) << c.part;
    // The pictures are kept for a look when asked for.
    if (const char* keep = std::getenv("PLV_SIM_KEEP")) {
      std::error_code ec;
      fs::copy_file(after, fs::path(keep) / after.filename(), fs::copy_options::overwrite_existing,
                    ec);
    }
  }
}

}  // namespace menu_sim_test
