// The overlay through the simulated PowerPoint: a scripted helper on the
// real socket answers the overlay requests the way the overlay session
// does, and the simulator plays the user's drag, keys, zoom and screen
// changes against the real library.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "event_formats.h"
#include "plv_json/json.h"
#include "plvmac_sim/render.h"
#include "sim_peer.h"
#include "sim_run.h"

namespace overlay_sim_test {

namespace fs = std::filesystem;

using sim_run::slurp;

using sim_peer::Helper;

bool starts(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

std::vector<std::string> with_prefix(const std::vector<std::string>& lines, const std::string& p) {
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (starts(l, p)) out.push_back(l);
  return out;
}

class OverlaySimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = "/tmp/plvo-" + std::to_string(::getpid());
    folder = root / "Library/Containers/com.microsoft.Powerpoint/Data/Plotvane";
    fs::create_directories(folder);
    std::ofstream(folder / "trace") << "";
    std::ofstream(folder / "no-start") << "";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  std::string run(const std::string& script) {
    std::ofstream(root / "script.txt") << script;
    return sim_run::run_sim(root, root / "script.txt");
  }
  fs::path root, folder;
};

constexpr const char* kState = "s\t1\tc1\t1\t1\t100.000\t50.000\t400.000\t300.000\tframe\n";
constexpr const char* kRect = "o\trect\t10.0\t10.0\t20.0\t30.0\t0.000,0.000,0.000,1.000\t2\t-\n";

TEST_F(OverlaySimTest,
       AScriptedDragSendsPixelsAndBitsDrawsSetsCursorsAndMovesTheFrameThroughTheVba) {
  const std::string doc =
      plv_json::dump(plv_json::parse_or(slurp(std::string(PLV_SOURCE_DIR) + "/examples/stacked-bar-revenue.json")));
  ASSERT_GT(doc.size(), 20u);
  const std::string shapes =
      slurp(std::string(PLV_TEST_DATA_DIR) + "/stacked-bar-revenue.shapes.tsv");
  const std::string chart_write = "D\t" + doc + "\nI\tc1\nV\t2\nM\tfull\n" + shapes;
  std::ofstream(root / "write.txt") << "D\t" << doc << "\nI\tc1\nV\t0\nM\tfull\n" << shapes;
  Helper helper((folder / "helper.sock").string(), [&](const std::string& l) -> std::string {
    if (starts(l, "load\t")) return "I\tc1\nV\t1\nG\tframe\t-\t0\t0\t100\t50\t400\t300\n";
    if (starts(l, "ov\t")) return std::string("b\t10\t10\t20\t30\n") + kRect + kState;
    if (starts(l, "od\t"))
      return std::string("e\t1\nc\t1\nz\tmove\nq\t40\t5000\n") + kRect + kState;
    if (starts(l, "om\t")) return std::string("z\tmove\nq\t7\t0.5\n") + kRect + kState;
    if (starts(l, "ou\t"))
      return std::string(
                 "c\t0\nz\tarrow\nq\t40\t-\nF\tmove\tc1\t120.000\t60.000\t400.000\t300.000\n") +
             kRect + kState;
    if (l == "ot\t7") return std::string(kRect) + kState;
    if (starts(l, "ok\tdel\t")) return "k\t1\n" + chart_write;
    return "X\n";
  });
  const std::string out =
      run("cb on\n"
          "write " +
          (root / "write.txt").string() +
          "\n"
          "view 0 0 1200 800\n"
          "backing 2\n"
          "attach 960\n"
          "select c1\n"
          "down 300 200\n"
          "drag 320 210 shift\n"
          "up 320 210\n"
          "cursor\n"
          "wait 150\n"
          "overlay-png " +
          (root / "overlay.png").string() +
          "\n"
          "key 51\n"
          "wait 150\n"
          "calls\n"
          "detach\n");
  const auto lines = helper.lines();
  const std::string log = slurp(folder / "events.jsonl");
  {
    std::vector<std::string> problems;
    const auto seen = event_formats::check_log(log, problems);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    EXPECT_GT(seen.count("sel"), 0u) << log;
  }
  // PowerPoint had the chart's shape selected: the chart stays selected in
  // the overlay only, and the VBA is asked to drop PowerPoint's selection.
  EXPECT_NE(out.find("selected 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" 6:0"), std::string::npos) << out;
  // The slide sits centred in a 1200 x 800 view at zoom 1 on a backing of 2:
  // slide (120, 130) to (1080, 670) in window points.
  auto ov = with_prefix(lines, "ov\t");
  ASSERT_FALSE(ov.empty()) << out;
  EXPECT_EQ(ov.front(), "ov\t-\t-\t240.000\t260.000\t2.000\t2400\t1600\t2.000");
  // Slide point (300, 200) is window (420, 470), overlay pixel (840, 660).
  EXPECT_EQ(with_prefix(lines, "od\t"), std::vector<std::string>{"od\t840\t660\t0"});
  EXPECT_EQ(with_prefix(lines, "om\t"),
            std::vector<std::string>{"om\t880\t680\t10"});  // shift + drag
  EXPECT_EQ(with_prefix(lines, "ou\t"), std::vector<std::string>{"ou\t880\t680\t0"});
  EXPECT_NE(out.find("down swallow\ndrag swallow\nup swallow\n"), std::string::npos) << out;
  // "move" wanted at the press, given back at the release.
  EXPECT_NE(out.find("cursor arrow "), std::string::npos) << out;
  EXPECT_NE(log.find("\"ev\":\"cursor\",\"name\":\"move\""), std::string::npos);
  // The 0.5 ms timer came back as "ot"; the cancelled one never did.
  EXPECT_EQ(with_prefix(lines, "ot\t"), std::vector<std::string>{"ot\t7"});
  // The frame move went to the VBA as frame.txt and operation 5.
  EXPECT_EQ(slurp(folder / "frame.txt"), "F\tmove\tc1\t120.000\t60.000\t400.000\t300.000\n");
  EXPECT_NE(out.find(" 5:0"), std::string::npos) << out;
  EXPECT_EQ(slurp(folder / "chart.txt"), "c1");
  // The Delete key's answer carried a whole chart write: write.txt,
  // operation 1, and the VBA's "wrote\t1".
  EXPECT_EQ(with_prefix(lines, "ok\t"), std::vector<std::string>{"ok\tdel\t0"});
  EXPECT_NE(out.find("key swallow\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" 1:0"), std::string::npos) << out;
  EXPECT_EQ(with_prefix(lines, "wrote\t"), std::vector<std::string>{"wrote\t1"});
  EXPECT_NE(slurp(folder / "write.txt").find("\nV\t2\n"), std::string::npos);

  // The overlay's picture: the stroked rectangle at overlay pixels (10, 10)
  // to (20, 30), and nothing else.
  auto png = plvmac_sim::read_png((root / "overlay.png").string());
  ASSERT_TRUE(png) << out;
  ASSERT_EQ(png->width, 2400);
  ASSERT_EQ(png->height, 1600);
  EXPECT_GT(png->at(10, 20) >> 24, 0x80u);  // the left edge is stroked
  EXPECT_EQ(png->at(15, 20) >> 24, 0u);     // the inside is not filled
  EXPECT_EQ(png->at(50, 50), 0u);
  EXPECT_EQ(png->at(1000, 1000), 0u);
}

TEST_F(OverlaySimTest, CardPressesAndTheNativeContextMenuRunThroughTheHelperAndCommit) {
  const std::string doc =
      plv_json::dump(plv_json::parse_or(slurp(std::string(PLV_SOURCE_DIR) + "/examples/stacked-bar-revenue.json")));
  const std::string shapes =
      slurp(std::string(PLV_TEST_DATA_DIR) + "/stacked-bar-revenue.shapes.tsv");
  auto write = [&](int v) {
    return "D\t" + doc + "\nI\tc1\nV\t" + std::to_string(v) + "\nM\tfull\n" + shapes;
  };
  std::ofstream(root / "write.txt") << write(0);
  // The card: a plain button at overlay pixels (200, 200) to (260, 230) and
  // a list button beside it.
  const std::string card =
      "C\tlegend.show\tShow\twrite\t\t\t200\t200\t260\t230\tShow the legend\n"
      "C\tlegend.pos\tPlace\tchoose\t0\tTop\x1f"
      "Bottom\t270\t200\t330\t230\tWhere\n";
  Helper helper((folder / "helper.sock").string(), [&](const std::string& l) -> std::string {
    if (starts(l, "load\t")) return "I\tc1\nV\t1\nG\tframe\t-\t0\t0\t100\t50\t400\t300\n";
    if (starts(l, "ov\t") || starts(l, "om\t")) return std::string(kRect) + kState + card;
    if (starts(l, "or\t")) return std::string("e\t1\nm\tlegend\n") + kRect + kState + card;
    if (starts(l, "press\t")) return write(2);
    if (starts(l, "menu\t"))
      return "Q\t0\tseparator\t0\t0\t\nQ\t1\theader\t1\t0\tLegend\nQ\t2\titem\t1\t1\tShow legend\n"
             "Q\t-1\tnone\t0\t0\tnot a row\nQ\t3\titem\t0\t0\tOff\n";
    if (starts(l, "menuitem\t")) return write(3);
    // A helper that draws no overlay popups: the library falls back to the
    // native menu.
    if (starts(l, "pc\t"))
      return "E\tbad_request\tpc needs the overlay popups, which this helper does not have yet\n";
    return "X\n";
  });
  // Slide point (sx, sy) is overlay pixel (120 + sx, 130 + sy) here.
  const std::string out =
      run("cb on\n"
          "write " +
          (root / "write.txt").string() +
          "\n"
          "view 0 0 1200 800\n"
          "attach 960\n"
          "select c1\n"
          "down 110 85\n"  // the plain button
          "up 110 85\n"
          "wait 150\n"
          "down 180 85\n"  // the list button: it asks for its popup
          "up 180 85\n"
          "wait 150\n"
          "menu-choice 2\n"
          "right-down 300 200\n"
          "right-up 300 200\n"
          "wait 150\n"
          "menus\n"
          "detach\n");
  const auto lines = helper.lines();
  const std::string log = slurp(folder / "events.jsonl");
  {
    std::vector<std::string> problems;
    const auto seen = event_formats::check_log(log, problems);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    EXPECT_GT(seen.count("sel"), 0u) << log;
  }
  // The plain button: a press with the chart's id and version, committed as
  // a chart write (write.txt, operation 1, "wrote").
  EXPECT_EQ(with_prefix(lines, "press\t"), std::vector<std::string>{"press\tc1\t1\tlegend.show"})
      << out;
  EXPECT_NE(log.find("\"ev\":\"press\",\"button\":\"legend.show\",\"option\":-1"),
            std::string::npos);
  // The list button asks for its popup under the button, with the work
  // area and the theme text; this helper answers "X", so none opens.
  const auto asked = with_prefix(lines, "pl\t");
  ASSERT_EQ(asked.size(), 1u) << out;
  EXPECT_EQ(asked[0].rfind("pl\tc1\t1\tlegend.pos\t", 0), 0u) << asked[0];
  EXPECT_NE(log.find("\"ev\":\"pop_open\",\"button\":\"legend.pos\""), std::string::npos);
  EXPECT_NE(log.find("\"ev\":\"popup\",\"ops\":0"), std::string::npos);
  // With a helper that draws no popups the right press's menu key opens the
  // native menu: the separator before
  // any item and the error row are left out; the header is disabled.
  EXPECT_EQ(with_prefix(lines, "menu\t"), std::vector<std::string>{"menu\tc1\t1\tlegend"});
  EXPECT_NE(out.find("menu header\t0\t0\t1\tLegend\nmenu item\t1\t1\t2\tShow legend\nmenu "
                     "item\t0\t0\t3\tOff\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(with_prefix(lines, "menuitem\t"), std::vector<std::string>{"menuitem\tc1\t1\t2"});
  EXPECT_EQ(with_prefix(lines, "wrote\t").size(), 2u) << out;
  EXPECT_NE(slurp(folder / "write.txt").find("\nV\t3\n"), std::string::npos);
}

TEST_F(OverlaySimTest, GeometryIsSentAgainOnlyWhenTheSlideOrTheBackingChanges) {
  Helper helper((folder / "helper.sock").string(), [&](const std::string& l) -> std::string {
    if (starts(l, "load\t")) return "I\tc1\nV\t1\n";
    if (starts(l, "ov\t")) return std::string(kRect) + kState;
    return "X\n";
  });
  std::ofstream(folder / "shapes.txt") << "256\n1\nP\t1\tc1\nC\tc1\t400\t300\t{}\n";
  const std::string out =
      run("view 0 0 1200 800\n"
          "attach 960\n"
          "select c1\n"
          "wait 50\n"
          "view 0 0 1200 800\n"  // a notification, nothing moved
          "wait 50\n"
          "backing 2\n"
          "wait 50\n"
          "pan 10 -4\n"
          "wait 50\n"
          "zoom 0.5\n"
          "wait 50\n"
          "detach\n");
  const auto ov = with_prefix(helper.lines(), "ov\t");
  const std::vector<std::string> want = {
      "ov\t-\t-\t120.000\t130.000\t1.000\t1200\t800\t1.000",   // select
      "ov\t-\t-\t240.000\t260.000\t2.000\t2400\t1600\t2.000",  // another screen
      "ov\t-\t-\t260.000\t268.000\t2.000\t2400\t1600\t2.000",  // scrolled
      "ov\t-\t-\t740.000\t538.000\t1.000\t2400\t1600\t2.000",  // zoomed out
  };
  EXPECT_EQ(ov, want) << out;
}

}  // namespace overlay_sim_test
