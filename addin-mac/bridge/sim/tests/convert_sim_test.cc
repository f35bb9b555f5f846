// Converting the other add-in's charts in the simulated PowerPoint: decks of
// every chart kind written by tests/data/make_decks.py of the conversion's
// library (their data objects read back by olefile), the chart selected, the
// button shown and pressed by the pointer, the VBA finding and converting the
// chart through the real library and helper, and the offer switched off for
// good.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>

#include "plvmac_sim/render.h"
#include "sim_run.h"

namespace convert_sim_test {

namespace fs = std::filesystem;
using sim_run::lines_of;

class ConvertSim : public ::testing::Test, protected sim_run::Home {
 protected:
  ConvertSim() : Home("/tmp/plvc-") {
    decks = root / "Decks";
    const std::string cmd =
        "/usr/bin/python3 '" +
        fs::absolute(std::string(PLV_SOURCE_DIR) + "/src-pptx-com-addin/tc/tests/data/make_decks.py").string() + "' '" +
        decks.string() + "' >/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string chart(const std::string& kind) const {
    return "tc-chart TC-chart\t80\t60\t560\t380\t" + (decks / ("tc-" + kind + ".pptx")).string() +
           "\n";
  }
  fs::path decks;
};

TEST_F(ConvertSim, EveryKindConvertsByTheButton) {
  const char* kinds[] = {"stacked", "stacked-bare", "clustered", "percent", "line",
                         "area",    "combo",        "waterfall", "mekko",   "pie",
                         "donut",   "scatter",      "bubble"};
  std::string script = "view 0 0 1200 800\n";
  for (const char* kind : kinds) {
    script += chart(kind) + "tc-select\n";
    if (std::string(kind) == "stacked") {
      script +=
          "window-png " + (root / "button.png").string() + "\nmove @tc-convert\nclock 1000\ntips\n";
    }
    script += "click @tc-convert\nclock 200\ntc-log\npng " +
              (root / (std::string(kind) + ".png")).string() + "\n";
    if (std::string(kind) == "line") script += "shapes -\n";
  }
  const std::string out = sim_run::run_attached(root, script);
  EXPECT_EQ(lines_of(out, "tc-select").size(), std::size(kinds)) << out;
  for (const auto& l : lines_of(out, "tc-select")) EXPECT_EQ(l, "tc-select 1");
  EXPECT_EQ(lines_of(out, "tips"), (std::vector<std::string>{"tips Convert to Plotvane chart"}));
  const auto finds = lines_of(out, "tc find ");
  const auto converts = lines_of(out, "tc convert ");
  ASSERT_EQ(finds.size(), std::size(kinds)) << out;
  ASSERT_EQ(converts.size(), std::size(kinds)) << out;
  for (std::size_t i = 0; i < std::size(kinds); ++i) {
    EXPECT_NE(finds[i].find("F\tTC-chart"), std::string::npos) << kinds[i] << ": " << finds[i];
    EXPECT_EQ(converts[i].rfind("tc convert 1 y\t", 0), 0u) << kinds[i] << ": " << converts[i];
  }
  EXPECT_EQ(lines_of(out, "tc write applied").size(), std::size(kinds)) << out;
  // What the chart could not carry is told: a waterfall's drops, a chart
  // without its native chart part.
  EXPECT_NE(converts[7].find("n\tdrops shown without their minus sign"), std::string::npos)
      << converts[7];
  // The converted line chart's points are drawn as its deck asks, not as
  // the engine's small default dots: the first series' data object gives
  // squares, the chart part circles for the others, all of radius 4.5 px
  // (a square's half side 0.7 of it); 0.75 points a pixel.
  std::size_t squares = 0, circles = 0;
  for (const auto& [name, box] : sim_run::shapes_of(out, "-")) {
    if (name.rfind("point-", 0) != 0) continue;
    const bool first = name.size() > 2 && name.substr(name.size() - 2) == "-0";
    EXPECT_NEAR(box.w, first ? 2 * 4.5 * 0.7 * 0.75 : 2 * 4.5 * 0.75, 1e-6) << name;
    ++(first ? squares : circles);
  }
  EXPECT_EQ(squares, 4u) << out;
  EXPECT_EQ(circles, 8u) << out;
  // The button stands 8 points right of the chart (its box 648 to 696 points
  // across the slide, which starts at 120, 130 in the window): the red bar in
  // the middle of its face, its dark ring, the slide's white beyond it.
  const auto button = plvmac_sim::read_png((root / "button.png").string());
  ASSERT_TRUE(button.has_value());
  auto rgb = [&](int x, int y) {
    const std::uint32_t p = button->at(x, y);
    return std::array<int, 3>{static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255),
                              static_cast<int>(p & 255)};
  };
  const auto bar = rgb(792, 218), ring = rgb(792, 196), beyond = rgb(840, 214);
  EXPECT_TRUE(bar[0] > 200 && bar[1] < 140 && bar[2] < 140)
      << bar[0] << "," << bar[1] << "," << bar[2];
  EXPECT_TRUE(ring[0] < 170 && ring[2] < 180) << ring[0] << "," << ring[1] << "," << ring[2];
  EXPECT_TRUE(beyond[0] > 240 && beyond[1] > 240 && beyond[2] > 240);
  for (const char* kind : kinds)
    EXPECT_TRUE(fs::exists(root / (std::string(kind) + ".png"))) << kind;
}

TEST_F(ConvertSim, DontSuggestAgainRemovesTheButtonForGood) {
  const std::string out = sim_run::run_attached(
      root, "view 0 0 1200 800\n" + chart("pie") +
                "tc-select\nclick @tc-dismiss\nclock 200\ntc-select\ntc-log\n");
  EXPECT_EQ(lines_of(out, "tc-select"), (std::vector<std::string>{"tc-select 1", "tc-select 0"}))
      << out;
  EXPECT_EQ(lines_of(out, "tc find").size(), 0u);
  const std::string settings = sim_run::slurp(folder / "pptx-mac-addin.json");
  EXPECT_NE(settings.find("\"suggest_tc_convert\": false"), std::string::npos) << settings;
  // PowerPoint started again, with a new helper: still no button.
  const std::string again =
      sim_run::run_attached(root, "view 0 0 1200 800\n" + chart("pie") + "tc-select\n");
  EXPECT_EQ(lines_of(again, "tc-select"), (std::vector<std::string>{"tc-select 0"})) << again;
}

}  // namespace convert_sim_test
