// The data-sheet window following PowerPoint: passes of the follow thread over a scripted
// screen (window list, displays, front process), the "follow" messages they send, the
// window file they write; and the Linux screen as the simulated PowerPoint publishes it.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "plv_pptx_mac_helper/follow.h"

namespace follow_test {

namespace h = plv_pptx_mac_helper;
namespace fo = h::follow;
namespace fs = std::filesystem;
namespace th = plv_pptx_sheet_link::protocol::to_helper;

constexpr std::int32_t kSelf = 100, kPpt = 200, kSheet = 300, kOther = 400;

struct ScriptedScreen : fo::Screen {
  std::vector<fo::Window> list;
  std::vector<fo::Display> displays_ = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  std::optional<std::int32_t> front = kPpt;
  int powerpoint_asks = 0;
  std::vector<fo::Window> windows() override { return list; }
  std::vector<fo::Display> displays() override { return displays_; }
  std::optional<std::int32_t> front_process() override { return front; }
  bool is_powerpoint(std::int32_t pid) override {
    ++powerpoint_asks;
    return pid == kPpt;
  }
};

fo::Window window(std::int32_t number, std::int32_t owner, double x, double y, double w, double h,
                  std::int32_t layer = 0) {
  fo::Window out;
  out.number = number;
  out.owner = owner;
  out.layer = layer;
  out.x = x;
  out.y = y;
  out.w = w;
  out.h = h;
  return out;
}

struct Follow : ::testing::Test {
  ScriptedScreen screen;
  std::shared_ptr<h::gridsheet::Inbox> inbox = std::make_shared<h::gridsheet::Inbox>();
  std::vector<th::Follow> sent;
  bool send_ok = true;
  fs::path file = fs::temp_directory_path() /
                  ("follow-test-" + std::to_string(::getpid()) + "/data-sheet-window.json");
  fo::Follower follower{screen,
                        [this](const h::gridsheet::ToHelper& m) {
                          if (auto* f = std::get_if<th::Follow>(&m.body)) sent.push_back(*f);
                          return send_ok;
                        },
                        inbox,
                        kSheet,
                        kSelf,
                        file};

  void SetUp() override {
    fs::remove_all(file.parent_path());
    // PowerPoint's presentation window on the main display, the data sheet (a floating
    // window, layer 3) in front of it.
    screen.list = {window(7, kSheet, 300, 100, 1280, 820, 3), window(5, kPpt, 100, 100, 1600, 900)};
  }
  void TearDown() override { fs::remove_all(file.parent_path()); }
  void open() {
    std::lock_guard lock(inbox->mu);
    inbox->opened = true;
    ++inbox->opens;
  }
  void set(bool h::gridsheet::Inbox::*flag, bool v) {
    std::lock_guard lock(inbox->mu);
    (*inbox).*flag = v;
  }
};

TEST_F(Follow, OpeningSendsOnceThenOnlyOnChangesOfShown) {
  EXPECT_TRUE(follower.pass());  // not opened yet: nothing
  EXPECT_TRUE(sent.empty());
  open();
  EXPECT_TRUE(follower.pass());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].shown);
  EXPECT_FALSE(sent[0].place);
  EXPECT_TRUE(follower.pass());
  EXPECT_EQ(sent.size(), 1u);

  // Who is in front decides: another application hides the sheet; PowerPoint, the sheet
  // itself and the helper show it; unknown, the front-most ordinary window tells.
  const struct {
    std::optional<std::int32_t> front;
    bool shown;
  } table[] = {{kOther, false}, {kPpt, true},  {kOther, false}, {kSheet, true},
               {kOther, false}, {kSelf, true}, {0, true},       {std::nullopt, true}};
  for (const auto& row : table) {
    screen.front = row.front;
    EXPECT_TRUE(follower.pass());
    EXPECT_EQ(sent.back().shown, row.shown) << (row.front ? *row.front : -1);
  }
  // Unknown front process with another application's window in front of PowerPoint's.
  screen.front = std::nullopt;
  screen.list.insert(screen.list.begin(), window(9, kOther, 0, 0, 400, 300));
  EXPECT_TRUE(follower.pass());
  EXPECT_FALSE(sent.back().shown);
  // PowerPoint's executable was asked about once per process, however many passes.
  EXPECT_LE(screen.powerpoint_asks, 3);
}

TEST_F(Follow, NoPresentationWindowOnScreenHidesTheSheet) {
  open();
  const fo::Window sheet = window(7, kSheet, 300, 100, 1280, 820, 3);
  screen.list = {sheet, window(5, kPpt, 100, 100, 40, 900),  // too narrow for a document
                 window(6, kPpt, 100, 100, 900, 600, 8)};    // a panel, not a document
  EXPECT_TRUE(follower.pass());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_FALSE(sent[0].shown);
  screen.list.push_back(window(11, kPpt, 100, 100, 1600, 900));
  EXPECT_TRUE(follower.pass());
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_TRUE(sent[1].shown);
  // The deck window is kept by number: while it is off screen the sheet hides, even with
  // another presentation window of PowerPoint in front, until the next open.
  screen.list = {sheet, window(12, kPpt, 100, 100, 1600, 900)};
  EXPECT_TRUE(follower.pass());
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_FALSE(sent[2].shown);
  open();
  EXPECT_TRUE(follower.pass());
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_TRUE(sent[3].shown);
}

TEST_F(Follow, ThePresentationWindowOnAnotherDisplayTakesTheSheetAlong) {
  open();
  EXPECT_TRUE(follower.pass());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_FALSE(sent[0].place);  // the first pass only learns the display
  // Dragged to the second display (1920, 0, 1280 × 1024): the sheet goes there, centred
  // over the presentation window and held inside the display.
  screen.list[1] = window(5, kPpt, 2000, 100, 1000, 700);
  EXPECT_TRUE(follower.pass());
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_TRUE(sent[1].shown);
  ASSERT_TRUE(sent[1].place);
  EXPECT_EQ(*sent[1].place, (fo::Place{1920, 40, 1203, 820}));
  EXPECT_TRUE(follower.pass());
  EXPECT_EQ(sent.size(), 2u);
  // Back on the main display, where the user already put the sheet: it stays.
  screen.list[1] = window(5, kPpt, 100, 100, 1600, 900);
  EXPECT_TRUE(follower.pass());
  EXPECT_EQ(sent.size(), 2u);
  // Centred over the deck on the main display otherwise.
  screen.list[0] = window(7, kSheet, 2000, 100, 1000, 700, 3);
  screen.list[1] = window(5, kPpt, 2000, 100, 1000, 700);
  EXPECT_TRUE(follower.pass());
  screen.list[1] = window(5, kPpt, 500, 300, 800, 500);
  EXPECT_TRUE(follower.pass());
  ASSERT_EQ(sent.size(), 3u);
  ASSERT_TRUE(sent[2].place);
  EXPECT_EQ(*sent[2].place, (fo::Place{260, 140, 1280, 820}));
  // With no display list, no place is computed.
  screen.displays_.clear();
  screen.list[1] = window(5, kPpt, 2000, 100, 1000, 700);
  EXPECT_TRUE(follower.pass());
  EXPECT_EQ(sent.size(), 3u);
}

TEST_F(Follow, ClosingRemembersTheSheetsFrameAndTheEndOfTheLinkEndsThePasses) {
  open();
  screen.list[0] = window(7, kSheet, 300.5, 99.5, 1280.4, 820, 3);
  EXPECT_TRUE(follower.pass());
  set(&h::gridsheet::Inbox::opened, false);  // the user closed the window
  EXPECT_TRUE(follower.pass());
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), R"({"place":[301,100,1280,820]})");
  // While closed nothing is sent; the next open sends again at once.
  EXPECT_TRUE(follower.pass());
  EXPECT_EQ(sent.size(), 1u);
  open();
  EXPECT_TRUE(follower.pass());
  EXPECT_EQ(sent.size(), 2u);
  // A failed send ends the thread without touching the window file.
  fs::remove(file);
  send_ok = false;
  screen.front = kOther;
  EXPECT_FALSE(follower.pass());
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(Follow, TheLinkEndingWritesTheLastFrame) {
  open();
  EXPECT_TRUE(follower.pass());
  set(&h::gridsheet::Inbox::gone, true);
  EXPECT_FALSE(follower.pass());
  EXPECT_TRUE(fs::exists(file));
}

// The simulated PowerPoint's published screen, read as the Linux system screen.
TEST(FollowLinuxScreen, ReadsWhatTheSimulatorPublishes) {
  const fs::path f =
      fs::temp_directory_path() / ("follow-screen-" + std::to_string(::getpid()) + ".txt");
  std::ofstream(f) << "display 0 0 1440 900\n"
                      "display 1440 0 1920 1080\n"
                      "display 0 0 nan 10\n"
                      "window 1 4242 0 1 10 20 800 600\n"
                      "window 2 4343 3 0.5 100 100 640 480\n"
                      "window broken\n"
                      "front 4242\n";
  ::chmod(f.c_str(), 0600);
  ::setenv("PLV_SCREEN", f.c_str(), 1);
  fo::Screen* s = fo::system_screen();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->displays(), (std::vector<fo::Display>{{0, 0, 1440, 900}, {1440, 0, 1920, 1080}}));
  const auto w = s->windows();
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[1].number, 2);
  EXPECT_EQ(w[1].owner, 4343);
  EXPECT_EQ(w[1].layer, 3);
  EXPECT_DOUBLE_EQ(w[1].alpha, 0.5);
  EXPECT_DOUBLE_EQ(w[1].h, 480);
  EXPECT_EQ(s->front_process(), 4242);
  EXPECT_EQ(fo::displays().size(), 2u);
  // The process the bridge named as PowerPoint is PowerPoint.
  ::setenv("PLV_EXIT_WITH", "4242", 1);
  EXPECT_TRUE(s->is_powerpoint(4242));
  EXPECT_FALSE(s->is_powerpoint(::getpid()));
  ::unsetenv("PLV_EXIT_WITH");
  // A list others may change is not believed.
  ::chmod(f.c_str(), 0666);
  EXPECT_TRUE(s->windows().empty());
  EXPECT_TRUE(s->displays().empty());
  fs::remove(f);
  EXPECT_TRUE(s->windows().empty());
  EXPECT_EQ(s->front_process(), std::nullopt);
  ::unsetenv("PLV_SCREEN");
  EXPECT_EQ(fo::system_screen(), nullptr);
}

}  // namespace follow_test
