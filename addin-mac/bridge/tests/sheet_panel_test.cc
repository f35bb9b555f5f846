// The native data panel from the library's side: the table it loads from the helper's
// lines, the requests the user's actions in the host's panel become, and each answer
// loaded back and committed as a data-sheet write.
#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "bridge_env.h"
#include "plvmac/bridge.h"
#include "plvmac/overlay.h"
#include "plvmac/plvmac.h"
#include "plvmac/sheet.h"
#include "plvmac/sheet_panel.h"
#include "scripted_peer.h"

namespace overlay_test {
void show_view(bool on);
}

namespace {

// The host's panel: what the library showed in it, and its event callback.
struct HostPanel {
  int shows = 0;
  std::vector<double> frame;
  std::string title, menu, lines;
  void (*event)(const char*) = nullptr;
};
HostPanel& host_panel() {
  static HostPanel p;
  return p;
}

}  // namespace

extern "C" int plvmac_host_sheet_panel(const double* frame, const char* title, const char* menu,
                                       const char* lines, void (*event)(const char*)) {
  HostPanel& p = host_panel();
  ++p.shows;
  p.frame.assign(frame, frame + 4);
  p.title = title;
  p.menu = menu;
  p.lines = lines;
  p.event = event;
  return 1;
}
extern "C" void plvmac_host_sheet_panel_lines(const char* lines) { host_panel().lines = lines; }
// The host's table lays its cells out 90 points apart across and 20 down, from
// (100.4, 600.6) at the top left, in screen points from the bottom left.
extern "C" int plvmac_host_sheet_panel_cell(long row, long col, double* xy) {
  if (row < 0 || col < 0) return 0;
  xy[0] = 100.4 + 90.0 * static_cast<double>(col);
  xy[1] = 600.6 - 20.0 * static_cast<double>(row);
  return 1;
}

namespace sheet_panel_test {

using scripted_peer::framed;
using scripted_peer::ScriptedPeer;

const std::string kTable =
    "Z\t3\t3\nC\t0\t0\t0\t\nC\t0\t1\t1\tNorth\nC\t1\t0\t1\tQ1\nC\t1\t1\t1\t42\n"
    "C\t2\t0\t1\tQ\\n2\nC\t2\t1\t1\t45\n";
const std::string kWrite = "D\tx\nI\tc1\nV\t4\nM\tm\n";

long long vba(long long, long long) { return 1; }

class Panel : public ::testing::Test {
 protected:
  void SetUp() override {
    bridge_env::home();
    bridge_env::put("shapes.txt", "s\nt\nC\tc1\t400\t300\t{}\n");
    host_panel() = HostPanel{};
    plvmac_set_cb(vba);
    overlay_test::show_view(true);
    plvmac::ov().sel = true;
    plvmac::state().id = "c1";
    plvmac::state().version = "3";
  }
  void TearDown() override {
    plvmac::panel::closed();
    plvmac::session_end("test over");
    plvmac_set_cb(nullptr);
  }
  // The helper: "sheet" answers the table; an edit answers a write and the grown table.
  std::string answer(const std::string& line) {
    std::lock_guard<std::mutex> g(mu);
    if (line.rfind("sheet\t", 0) == 0) return framed(sheet_answer);
    if (line.rfind("sheet", 0) == 0) return framed(kWrite + "&\n" + kTable + "C\t1\t1\t1\t7\n");
    return framed("ok\n");
  }
  std::mutex mu;
  std::string sheet_answer = kTable;
};

TEST(PanelTable, LoadsTheHelpersLines) {
  plvmac::panel::Table t;
  // A cell outside the size, a short line and another answer's lines change nothing.
  t.load(kTable + "C\t5\t0\t1\tfar\nC\t1\t1\nG\tframe\t-\nZ\t\t2\n");
  ASSERT_EQ(t.rows, 3);
  ASSERT_EQ(t.cols, 3);
  EXPECT_EQ(t.cells[2][0].text, "Q\n2");
  EXPECT_TRUE(t.cells[1][1].editable);
  EXPECT_FALSE(t.cells[0][0].editable);
  EXPECT_EQ(t.cells[2][2].text, "");
  EXPECT_FALSE(t.cells[2][2].editable);
  // Its own lines read back to the same table.
  plvmac::panel::Table again;
  again.load(t.lines());
  EXPECT_EQ(again.lines(), t.lines());
  // A size past any chart's grid is not taken.
  plvmac::panel::Table huge;
  huge.load("Z\t100000\t100000\nC\t0\t0\t1\tx\n");
  EXPECT_EQ(huge.rows, 0);
  EXPECT_TRUE(huge.cells.empty());
}

TEST_F(Panel, OpensOverTheWindowAndSendsTheUsersActions) {
  ScriptedPeer peer([this](const std::string& l) { return answer(l); });
  ASSERT_EQ(plvmac::panel::open(), 3);
  const HostPanel& p = host_panel();
  EXPECT_EQ(p.title, "Data");
  EXPECT_EQ(p.menu,
            "Insert row\tinsrow\nInsert column\tinscol\nDelete row\tdelrow\n"
            "Delete column\tdelcol\nClear\tclear\n");
  ASSERT_EQ(p.frame.size(), 4u);
  EXPECT_DOUBLE_EQ(p.frame[2], 520);
  EXPECT_DOUBLE_EQ(p.frame[3], 280);
  ASSERT_NE(p.event, nullptr);
  // Typing a TAB into a cell sends a blank; a read-only cell sends nothing.
  p.event("edit\t1\t1\t1\t2");
  p.event("edit\t0\t0\tcorner");
  // Pasting a, TAB, b, CR LF, c at the current cell.
  p.event("paste\ta\tb\r\nc");
  // A context-menu pick takes the clicked cell first; a click outside the rows keeps it.
  p.event("click\t9\t1");
  p.event("menu\t2\t1\tdelrow");
  const auto sent = peer.lines();
  EXPECT_EQ(bridge_env::starting(sent, "sheetedit"),
            std::vector<std::string>{"sheetedit\tc1\t3\t1\t1\t1 2"});
  EXPECT_EQ(bridge_env::starting(sent, "sheetpaste"),
            std::vector<std::string>{"sheetpaste\tc1\t3\t1\t1\ta\x1f"
                                     "b\x1e"
                                     "c"});
  EXPECT_EQ(bridge_env::starting(sent, "sheetop"),
            std::vector<std::string>{"sheetop\tc1\t3\t2\t1\tdelrow"});
  // Each answer was loaded back into the table the host draws, and committed.
  EXPECT_EQ(plvmac::panel::table().cells[1][1].text, "7");
  EXPECT_NE(p.lines.find("C\t1\t1\t1\t7\n"), std::string::npos);
  EXPECT_TRUE(plvmac::session_open());
  const std::string log = bridge_env::slurp("events.jsonl");
  EXPECT_NE(log.find(R"("ev":"sheet","ms":)"), std::string::npos) << log;
  EXPECT_NE(log.find(R"("what":"sheetop 2 1","answer":"D")"), std::string::npos) << log;
}

TEST_F(Panel, TheTestMacroEditsACellThroughThePanel) {
  ScriptedPeer peer([this](const std::string& l) { return answer(l); });
  EXPECT_EQ(plvmac_test_sheet(2, 1, "99"), 1);
  EXPECT_EQ(bridge_env::starting(peer.lines(), "sheetedit"),
            std::vector<std::string>{"sheetedit\tc1\t3\t2\t1\t99"});
  // Without a text only the panel opens: the number of rows.
  EXPECT_EQ(plvmac_test_sheet(0, 0, nullptr), 3);
  // Closed by the user, the panel takes no more events.
  host_panel().event("close");
  EXPECT_FALSE(plvmac::panel::is_open());
  host_panel().event("edit\t1\t1\t5");
  EXPECT_EQ(bridge_env::starting(peer.lines(), "sheetedit").size(), 1u);
  // A refusal of "sheet" opens nothing; without a selected chart nothing is asked.
  sheet_answer = "E\tstale\tchart c1 is not loaded\n";
  EXPECT_EQ(plvmac_test_sheet(0, 0, "1"), -2);
  plvmac::ov().sel = false;
  EXPECT_EQ(plvmac_test_sheet(0, 0, "1"), -1);
  EXPECT_EQ(host_panel().shows, 2);
}

TEST_F(Panel, WithTracingOnWritesWhereTheFirstCellsStandOnScreen) {
  // Eight rows and five columns: only the first six rows and four columns are listed.
  std::string table = "Z\t8\t5\n";
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 5; ++c)
      table += "C\t" + std::to_string(r) + "\t" + std::to_string(c) + "\t1\tx\n";
  sheet_answer = table;
  ScriptedPeer peer([this](const std::string& l) { return answer(l); });
  ASSERT_EQ(plvmac::panel::open(), 8);
  const double screen_h = plvmac::platform::first_screen_height();
  std::string want;
  for (long r = 0; r < 6; ++r) {
    for (long c = 0; c < 4; ++c) {
      char line[96];
      std::snprintf(line, sizeof line, "cell %ld %ld %.0f %.0f\n", r, c, 100.4 + 90.0 * c,
                    screen_h - (600.6 - 20.0 * r));
      want += line;
    }
  }
  EXPECT_EQ(bridge_env::slurp("sheet.txt"), want);
}

}  // namespace sheet_panel_test
