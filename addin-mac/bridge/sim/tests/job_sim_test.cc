// A person's whole chart job in the simulated PowerPoint, with the real
// library, the real helper and the real data sheet on a virtual display:
// a chart inserted from the picker, a bar gap dragged, the title typed anew,
// a CAGR arrow added from a bar's menu, a label's number format picked from
// its card, the data sheet opened from the card and edited there, a label
// deleted and two steps undone. Each step's slide picture is compared with
// the one recorded for it (PLV_UPDATE_GOLDENS=1 records them afresh).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "plvmac_sim/render.h"
#include "sim_run.h"

namespace job_sim_test {

namespace fs = std::filesystem;
using sim_run::slurp;

class JobSim : public ::testing::Test, protected sim_run::Home {
 protected:
  JobSim() : Home("/tmp/plvj-") {}
  void SetUp() override {
    const char* sheet = std::getenv("PLV_SIM_JOB_SHEET");
    if (!sheet || !std::getenv("DISPLAY")) GTEST_SKIP() << "needs PLV_SIM_JOB_SHEET and a display";
    ::setenv("PLV_DATASHEET_EXE", sheet, 1);
  }
  void TearDown() override { ::unsetenv("PLV_DATASHEET_EXE"); }
};

// The output of a command, trimmed.
std::string output_of(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// The user at the data sheet's window, once it shows: a click on the first
// series' Q1 value (column B, row 2) and 142 typed over it, then Return.
void edit_in_the_sheet() {
  std::string window;
  for (int i = 0; i < 300 && window.empty(); ++i) {
    window = output_of("xdotool search --onlyvisible --name ' - Data$' 2>/dev/null | head -1");
    if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (window.empty()) return;
  // The window draws its first frames before it takes a click.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  std::istringstream at(
      output_of("xdotool getwindowgeometry " + window +
                " | sed -n 's/.*Position: \\([0-9]*\\),\\([0-9]*\\).*/\\1 \\2/p'"));
  int x = 0, y = 0;
  at >> x >> y;
  (void)std::system(("xdotool mousemove " + std::to_string(x + 113) + " " +
                     std::to_string(y + 173) +
                     " click 1 && sleep 0.3 && xdotool type --delay 50 142 && xdotool key Return")
                        .c_str());
}

// Pixels whose colours differ by more than a little in a channel.
double differing_share(const plvmac_sim::Image& a, const plvmac_sim::Image& b) {
  if (a.width != b.width || a.height != b.height) return 1;
  long n = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const std::uint32_t p = a.at(x, y), q = b.at(x, y);
      for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > 48) {
          ++n;
          break;
        }
    }
  return double(n) / (double(a.width) * a.height);
}

TEST_F(JobSim, APersonsChartJobFromInsertToUndo) {
  const std::vector<std::string> steps = {"inserted", "gap",   "title",   "cagr",
                                          "format",   "sheet", "deleted", "undone"};
  auto png = [&](const std::string& step) {
    return "png " + (root / (step + ".png")).string() + "\n";
  };
  const std::string script =
      // Insert from the picker: the page says hello and the user picks a
      // stacked bar chart.
      "insert-from\nwp-post {\"t\":\"hello\"}\nwp-post {\"t\":\"shown\"}\n"
      "wp-post {\"set\":\"none\",\"t\":\"insert\",\"type\":\"stackedBar\"}\nwait 500\n"
      "cat targets.txt\n" +
      png("inserted") +
      // A bar selected, its gap dragged wider.
      "click - segment-0-1\nwait 200\ngrab bar_gap 25 0\n"
      "wait-log 10000 \"ev\":\"commit\"\nwait 200\n" +
      png("gap") +
      // The chart's own menu, from its background, shows the title, which
      // is then typed anew in place.
      "key 53\nright-click - inside-top-right\nwait-log 10000 \"ev\":\"popup\"\n"
      "tap pop-menu-Show_main_title\nwait-log 10000 \"ev\":\"commit\",\"what\":\"popup\"\n"
      "key 53\ndouble-click - title\nwait-tick 10000\ntype Revenue by quarter\nwait-tick 10000\n"
      "end-text Revenue by quarter\nwait-log 10000 \"ev\":\"text_edit_end\"\nwait 300\n" +
      "overlay-png " + (root / "after-edit-overlay.png").string() + "\n" + png("title") +
      // A bar's menu: Add CAGR.
      "key 53\nright-click - segment-0-1\nwait-log 10000 \"ev\":\"popup\"\ntap pop-menu-Add_CAGR\n"
      "wait-log 10000 \"ev\":\"commit\",\"what\":\"popup\"\nshapes -\n" +
      png("cagr") +
      // A total label's card: its number format, the list's fourth format.
      "key 53\nclick - totalLabel-0\nwait 200\n"
      "press\ttotalLabel-0\tnumberFormat.format\tchoice\t3\n"
      "wait-log 10000 \"ev\":\"commit\",\"what\":\"press\"\ncat tb-reply.txt\n" +
      png("format") +
      // The chart's card: Data opens the data sheet, where the first
      // series' Q1 is typed anew.
      "key 53\nkey 53\nclick - segment-0-1\nkey 53\nwait 200\ntap card-generalChart.data\n"
      "wait-log 30000 \"ev\":\"commit\",\"what\":\"sheet\"\nwait 300\nshapes -\n" +
      png("sheet") +
      // A total label deleted; two steps taken back.
      "click - totalLabel-1\nkey 51\nwait-log 10000 \"ev\":\"commit\"\nshapes -\n" +
      png("deleted") + "undo\nundo\nwait 300\nshapes -\n" + png("undone");
  std::thread user(edit_in_the_sheet);
  const std::string out = sim_run::run_attached(root, script);
  user.join();
  const std::string log = slurp(folder / "events.jsonl");
  // The pictures are kept for a look when asked for.
  if (const char* keep = std::getenv("PLV_SIM_KEEP")) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root, ec))
      if (entry.path().extension() == ".png")
        fs::copy_file(entry.path(), fs::path(keep) / ("job-" + entry.path().filename().string()),
                      fs::copy_options::overwrite_existing, ec);
  }
  EXPECT_EQ(out.find("wait-log missing"), std::string::npos) << out << log;
  EXPECT_EQ(out.find(" none\n"), std::string::npos) << out;

  // The inserted chart came up selected.
  const auto shown = sim_run::lines_of(out, "cat targets.txt shown ");
  ASSERT_FALSE(shown.empty()) << out;
  EXPECT_EQ(shown[0].substr(shown[0].size() - 2), " 1") << shown[0];
  // The new arrow's value stands in front of its pill.
  const auto lists = sim_run::shape_lists(out, "-");
  ASSERT_EQ(lists.size(), 4u) << out;
  std::vector<std::string> order;
  for (const auto& l : sim_run::lines_of(out, "shape - "))
    if (l.find("annotation-") != std::string::npos) order.push_back(l);
  std::size_t pill = order.size(), text = order.size();
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (pill == order.size() && order[i].find("-pill") != std::string::npos) pill = i;
    if (text == order.size() && order[i].find("-text-") != std::string::npos) text = i;
  }
  ASSERT_LT(text, order.size()) << out;
  EXPECT_LT(pill, text) << out;
  // The format's button previews the label's own number: the template's
  // first column adds up to 25 (10 and 15); after the pick the slide's
  // total reads 25.0.
  bool previewed = false;
  for (const auto& l : sim_run::lines_of(out, "cat tb-reply.txt B\tnumberFormat.format\t"))
    previewed = previewed || l.find("\t25 ") != std::string::npos;
  EXPECT_TRUE(previewed) << out;
  EXPECT_NE(log.find("\"ev\":\"commit\",\"what\":\"press\""), std::string::npos) << log;
  // The edit in the data sheet (10 typed over as 142) made the first
  // series' bars taller.
  auto height = [](const std::map<std::string, sim_run::Box>& shapes, const std::string& prefix) {
    for (const auto& [name, box] : shapes)
      if (name.rfind(prefix, 0) == 0) return box.h;
    return -1.0;
  };
  EXPECT_GT(height(lists[1], "segments-0-0"), height(lists[0], "segments-0-0") + 20) << out;
  // The deleted label is gone, and back after the undo of the delete.
  EXPECT_FALSE(lists[2].count("totalLabel-1")) << out;
  EXPECT_TRUE(lists[1].count("totalLabel-1")) << out;

  // Each step's picture against the recorded one.
  const fs::path recorded = fs::absolute("tests/data/job");
  const bool update = std::getenv("PLV_UPDATE_GOLDENS") != nullptr;
  for (const auto& step : steps) {
    const fs::path made = root / (step + ".png");
    const auto pic = plvmac_sim::read_png(made.string());
    ASSERT_TRUE(pic) << step;
    if (update) {
      fs::create_directories(recorded);
      fs::copy_file(made, recorded / (step + ".png"), fs::copy_options::overwrite_existing);
      continue;
    }
    const auto want = plvmac_sim::read_png((recorded / (step + ".png")).string());
    ASSERT_TRUE(want) << "no recorded picture for " << step;
    EXPECT_LT(differing_share(*pic, *want), 0.005) << step;
  }

  // Every answer's time in the helper, as its timing lines gave it: the
  // slowest, and each that took more than 20 ms, for a reader to see.
  double slowest = 0;
  long answers = 0;
  for (const auto& r : sim_run::lines_of(log, "")) {
    if (r.find("\"ev\":\"helper_t\"") == std::string::npos) continue;
    ++answers;
    const double ms = std::atof(r.c_str() + r.find("\"ms\":") + 5);
    slowest = std::max(slowest, ms);
    if (ms > 20) std::cout << "slow helper answer: " << r << "\n";
  }
  std::cout << "helper answers: " << answers << ", slowest " << slowest << " ms\n";
  EXPECT_GT(answers, 50);
}

}  // namespace job_sim_test
