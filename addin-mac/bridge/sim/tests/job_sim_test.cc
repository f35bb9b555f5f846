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
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
// The window may show before it takes a click, on a slow machine long
// before: until the library's log records the sheet's change, the user
// clicks and types again (the same value over the same cell, so a second
// try changes nothing the first made), giving each try time to land.
void edit_in_the_sheet(const fs::path& log, const std::atomic<bool>& over) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  auto changed = [&] { return slurp(log).find("\"ev\":\"gridsheet\"") != std::string::npos; };
  auto wait_for = [&](const auto& done, std::chrono::milliseconds most) {
    const auto end = std::min(until, std::chrono::steady_clock::now() + most);
    while (!done() && !over && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return done();
  };
  std::string window;
  auto shown = [&] {
    window = output_of("xdotool search --onlyvisible --name ' - Data$' 2>/dev/null | head -1");
    return !window.empty();
  };
  if (!wait_for(shown, std::chrono::seconds(90))) return;
  while (!over && !changed() && std::chrono::steady_clock::now() < until) {
    std::istringstream at(
        output_of("xdotool getwindowgeometry " + window +
                  " | sed -n 's/.*Position: \\([0-9]*\\),\\([0-9]*\\).*/\\1 \\2/p'"));
    int x = 0, y = 0;
    at >> x >> y;
    (void)std::system(("xdotool mousemove --sync " + std::to_string(x + 113) + " " +
                       std::to_string(y + 173) +
                       " click 1 && xdotool type --delay 50 142 && xdotool key Return")
                          .c_str());
    if (wait_for(changed, std::chrono::seconds(8))) return;
    (void)shown();
  }
}

// The first line of the simulator's output that reports a failed command
// ("wait-log missing", "tap <name> none", "png failed"), with the three
// lines before it; empty when every command did its part.
std::string failed_step(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) {
    lines.push_back(l);
    const bool failed = l.ends_with(" missing") || l.ends_with(" none") || l.ends_with(" failed");
    if (!failed) continue;
    std::string step;
    for (std::size_t i = lines.size() > 4 ? lines.size() - 4 : 0; i < lines.size(); ++i)
      step += lines[i] + "\n";
    return step;
  }
  return "";
}

// Where two pictures differ: the share of pixels and the box around them.
struct Difference {
  double share = 1;
  int left = 0, top = 0, right = -1, bottom = -1;
};
std::ostream& operator<<(std::ostream& os, const Difference& d) {
  return os << d.share * 100 << "% of pixels differ, within x " << d.left << ".." << d.right
            << ", y " << d.top << ".." << d.bottom;
}

// Pixels whose colours differ by more than a little in a channel.
Difference differing(const plvmac_sim::Image& a, const plvmac_sim::Image& b) {
  Difference d;
  if (a.width != b.width || a.height != b.height) return d;
  d.left = a.width;
  d.top = a.height;
  long n = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const std::uint32_t p = a.at(x, y), q = b.at(x, y);
      for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > 48) {
          ++n;
          d.left = std::min(d.left, x);
          d.right = std::max(d.right, x);
          d.top = std::min(d.top, y);
          d.bottom = std::max(d.bottom, y);
          break;
        }
    }
  d.share = double(n) / (double(a.width) * a.height);
  return d;
}

TEST_F(JobSim, APersonsChartJobFromInsertToUndo) {
  const std::vector<std::string> steps = {"inserted", "gap",   "title",   "cagr",
                                          "format",   "sheet", "deleted", "undone"};
  auto png = [&](const std::string& step) {
    return "png " + (root / (step + ".png")).string() + "\n";
  };
  // The script waits for what each step needs (a record of the library's
  // log, an entry of the overlay's targets), never for a time: on a busy
  // machine every step takes longer, and only a failed one takes 20 s.
  const std::string targets = (folder / "targets.txt").string();
  auto until_target = [&](const std::string& name) {
    return "wait-in 20000 1 " + targets + " -- " + name + "\n";
  };
  const std::string script =
      // Insert from the picker: the page says hello and the user picks a
      // stacked bar chart, which comes up selected with its card.
      "insert-from\nwp-post {\"t\":\"hello\"}\nwp-post {\"t\":\"shown\"}\n"
      "wp-post {\"set\":\"none\",\"t\":\"insert\",\"type\":\"stackedBar\"}\n" +
      until_target("card-generalChart.data") + "cat targets.txt\n" + png("inserted") +
      // A bar selected, its gap dragged wider.
      "click - segment-0-1\n" + until_target("shared-bar_gap") +
      "grab bar_gap 25 0\nwait-log 20000 \"ev\":\"commit\"\n" + png("gap") +
      // The chart's own menu, from its background, shows the title, which
      // is then typed anew in place.
      "key 53\nright-click - inside-top-right\n" + until_target("pop-menu-Show_main_title") +
      "tap pop-menu-Show_main_title\nwait-log 20000 \"ev\":\"commit\",\"what\":\"popup\"\n"
      "key 53\ndouble-click - title\nwait-tick 20000\ntype Revenue by quarter\nwait-tick 20000\n"
      "end-text Revenue by quarter\nwait-log 20000 \"ev\":\"commit\",\"what\":\"text_edit\"\n" +
      "overlay-png " + (root / "after-edit-overlay.png").string() + "\n" + png("title") +
      // A bar's menu: Add CAGR.
      "key 53\nright-click - segment-0-1\n" + until_target("pop-menu-Add_CAGR") +
      "tap pop-menu-Add_CAGR\nwait-log 20000 \"ev\":\"commit\",\"what\":\"popup\"\nshapes -\n" +
      png("cagr") +
      // A total label's card: its number format, the list's fourth format.
      "key 53\nclick - totalLabel-0\n" + until_target("card-numberFormat.format") +
      "press\ttotalLabel-0\tnumberFormat.format\tchoice\t3\n"
      "wait-log 20000 \"ev\":\"commit\",\"what\":\"press\"\ncat tb-reply.txt\n" +
      png("format") +
      // The chart's card: Data opens the data sheet, where the first
      // series' Q1 is typed anew.
      "key 53\nkey 53\nclick - segment-0-1\nkey 53\n" + until_target("card-generalChart.data") +
      "tap card-generalChart.data\nwait-log 90000 \"ev\":\"commit\",\"what\":\"sheet\"\n"
      "shapes -\n" +
      png("sheet") +
      // A total label deleted; two steps taken back, the library's view of
      // the slide shown again after them.
      "click - totalLabel-1\nkey 51\nwait-log 20000 \"ev\":\"commit\"\nshapes -\n" +
      png("deleted") + "undo\nundo\nwait-log 20000 \"ev\":\"shared_ov\"\nshapes -\n" +
      png("undone");
  std::atomic<bool> over{false};
  std::thread user(edit_in_the_sheet, folder / "events.jsonl", std::cref(over));
  const std::string out = sim_run::run_attached(root, script);
  over = true;
  user.join();
  const std::string log = slurp(folder / "events.jsonl");
  // The pictures are kept for a look when asked for.
  if (const char* keep = std::getenv("PLV_SIM_KEEP")) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root, ec))
      if (entry.path().extension() == ".png")
        fs::copy_file(entry.path(), fs::path(keep) / ("job-" + entry.path().filename().string()),
                      fs::copy_options::overwrite_existing, ec);
    std::ofstream(fs::path(keep) / "job-out.txt") << out;
    std::ofstream(fs::path(keep) / "job-events.jsonl") << log;
  }
  // A step that found no target, waited in vain or wrote no picture, and
  // a simulator that stopped before the end, are named with the steps
  // before them; the whole output and the library's log follow.
  EXPECT_EQ(failed_step(out), "") << out << log;
  EXPECT_NE(out.find("\ndetach "), std::string::npos)
      << "the simulator stopped after:\n"
      << out.substr(out.size() - std::min<std::size_t>(out.size(), 600)) << "\n"
      << log;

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
  const fs::path recorded = fs::path(PLV_TEST_DATA_DIR) / "job";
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
    const Difference d = differing(*pic, *want);
    EXPECT_LT(d.share, 0.005) << "the picture after step \"" << step << "\": " << d;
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
