// The data sheet's link over real named pipes to a real child process: a python peer in
// the data sheet's place (tests/data/datasheet_peer.py) that the chart documents script.
// The requests "gsopen", "gspoll", "gsfail" and the agents' operations drive it.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "plv_json/json.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/auth.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/gridsheet.h"
#include "plv_pptx_mac_helper/protocol.h"

namespace gridsheet_test {

namespace h = plv_pptx_mac_helper;
namespace gs = h::gridsheet;
namespace fs = std::filesystem;
using h::protocol::Error;
using h::protocol::Helper;

std::atomic<int> wakes{0};

// Waits for a condition the peer brings about; the bound only keeps a broken run finite.
template <class Pred>
bool eventually(Pred pred) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return pred();
}

struct PeerFixture : ::testing::Test {
  fs::path tmp;
  int next = 0;
  std::unique_ptr<Helper> helper;

  void SetUp() override {
    gs::wake_with([] { ++wakes; });
    tmp = fs::temp_directory_path() /
          ("gridsheet-test-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(tmp);
    fs::create_directories(tmp);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    ::setenv("PLV_DATASHEET_EXE", (fs::path(plv_test_data_dir) / "datasheet_peer.py").c_str(), 1);
    // This process is the PowerPoint the helper serves, as the bridge names it. Unnamed, the
    // helper takes any process under PowerPoint's path for it, and the stand-in PowerPoint of
    // a test running beside this one ends within seconds: the data sheet is then told to
    // quit and the poll answers "X" in the middle of a test.
    ::setenv("PLV_EXIT_WITH", std::to_string(::getpid()).c_str(), 1);
    h::auth::set_phase(plv_pptx_ui::auth::SignedIn{});
    helper = std::make_unique<Helper>(
        h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr},
        [this] { return "id-" + std::to_string(next++); });
  }
  void TearDown() override {
    helper.reset();  // releases the link: "quit"
    ::unsetenv("PLV_DATASHEET_EXE");
    ::unsetenv("PLV_EXIT_WITH");
    ::unsetenv("TMPDIR");
    h::auth::set_phase(plv_pptx_ui::auth::SignedOut{});
    fs::remove_all(tmp);
  }
  std::string load(const std::string& id, std::string_view extra = "") {
    const std::string doc =
        R"({"chartType":"clusteredBar","seriesData":[["","A","B"],["S1",1,2]])" +
        std::string(extra) + "}";
    auto r = helper->handle("load\t" + id + "\t0\t0\t" + doc);
    EXPECT_TRUE(std::holds_alternative<std::string>(r));
    return helper->held(id)->committed_hash;
  }
  std::string ok(const std::string& line) {
    auto r = helper->handle(line);
    if (auto* e = std::get_if<Error>(&r)) {
      ADD_FAILURE() << line.substr(0, 80) << ": " << e->code << " " << e->message;
      return {};
    }
    return std::get<std::string>(r);
  }
  std::string gsopen(const std::string& id, const std::string& version) {
    return ok("gsopen\t" + id + "\t" + version + "\t10\t20\t900\t600");
  }
  fs::path peer_log() const {
    return tmp / ("plv-datasheet-" + std::to_string(::getpid())) / "sheet-peer.log";
  }
  std::string received() const {
    std::ifstream in(peer_log());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  plv_json::Value op(const std::string& name, const std::string& args = "{}") {
    const std::string a = ok("op\t" + name + "\t" + args);
    const auto at = a.rfind("J\t");
    return at == std::string::npos
               ? plv_json::Value()
               : plv_json::parse_or(a.substr(at + 2, a.find('\n', at) - at - 2));
  }
};

TEST_F(PeerFixture, AnEditComesBackAsAChartWrite) {
  const std::string v =
      load("c", R"(,"peerEdits":[[["","A","B"],["S1",5,6]],[["","A","B"],["S1",7,8]]])");
  const int before = wakes.load();
  EXPECT_EQ(gsopen("c", v), "G\n");
  // The peer sends both edits before it reads the state query, so once the state is back
  // both have arrived (each waking the add-in); only the later one is written.
  EXPECT_TRUE(plv_json::find(op("GetDataSheetState"), "sheet")->is_object());
  EXPECT_GE(wakes.load(), before + 2);
  const std::string write = ok("gspoll");
  EXPECT_NE(write.find("M\t"), std::string::npos) << write.substr(0, 120);
  EXPECT_EQ(plv_json::dump(*plv_json::find(helper->held("c")->document, "seriesData")),
            R"([["","A","B"],["S1",7,8]])");
  EXPECT_EQ(ok("gspoll"), "N\n");
  // The "open" the peer received carried the window title and the add-in's box.
  EXPECT_NE(received().find(R"("place":[10,20,900,600],"title":"Chart - Data","type":"open")"),
            std::string::npos)
      << received();
}

// A large chart's edit in the data sheet's window: the main loop's poll
// takes it at once and has it tried on the worker; the request's answer
// then lays out and plans nothing itself (everything the trial made is
// taken, the tally counts what was made here), and the edit is the chart's.
TEST_F(PeerFixture, ALargeChartsEditIsTriedOnTheWorkerBeforeThePollIsAnswered) {
  h::chart::Tally tally;
  helper = std::make_unique<Helper>(
      h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr, &tally},
      [this] { return "id-" + std::to_string(next++); });
  auto rows = [](int add) {
    plv_json::Value head = plv_json::Value::array();
    plv_json::Value values = plv_json::Value::array();
    head.push_back("");
    values.push_back("S1");
    for (int i = 0; i < 1000; ++i) {
      head.push_back("C" + std::to_string(i));
      values.push_back(1 + (i + add) % 9);
    }
    return plv_json::Value(plv_json::Array{head, values});
  };
  const std::string edited = plv_json::dump(rows(3));
  const std::string v = load("c", ",\"peerEdits\":[" + edited + "]");
  ASSERT_EQ(ok("set\tc\t" + v + "\tseriesData\t" + plv_json::dump(rows(0))).rfind("D\t", 0), 0u);
  EXPECT_EQ(gsopen("c", helper->held("c")->committed_hash), "G\n");
  // The state answer comes after the edit the peer sends on opening.
  EXPECT_TRUE(plv_json::find(op("GetDataSheetState"), "sheet")->is_object());
  auto work = helper->sheet_poll_work(0);
  ASSERT_TRUE(work.has_value());
  EXPECT_EQ(work->id, "c");
  const h::chart::Cx worker_cx{plv_pptx_engine::document::default_measurements(), nullptr};
  auto ahead = Helper::try_ahead(std::move(*work), worker_cx);
  EXPECT_FALSE(ahead->laid.empty());
  EXPECT_FALSE(ahead->wrote.empty());
  const h::chart::Tally before = tally;
  std::string write;
  {
    h::chart::AheadScope scope(ahead.get());
    write = ok("gspoll");
  }
  EXPECT_EQ(write.rfind("D\t", 0), 0u) << write.substr(0, 120);
  EXPECT_EQ(tally.layouts, before.layouts);
  EXPECT_EQ(tally.plans, before.plans);
  EXPECT_TRUE(ahead->laid.empty() && ahead->planned.empty() && ahead->wrote.empty());
  EXPECT_EQ(plv_json::dump(*plv_json::find(helper->held("c")->document, "seriesData")), edited);
  // Taken once: a poll that takes nothing is answered as it is.
  EXPECT_FALSE(helper->sheet_poll_work(0).has_value());
  EXPECT_EQ(ok("gspoll"), "N\n");
  EXPECT_EQ(ok("gspoll"), "N\n");
}

TEST_F(PeerFixture, RefusedEditsAreReportedOnceAndClosingAnswersX) {
  const std::string v = load("c", R"(,"peerEdits":[[["","A","B"],["S1",5,6]]])");
  EXPECT_EQ(gsopen("c", v), "G\n");
  const gs::Link* link = nullptr;
  ASSERT_TRUE(eventually([&] {
    const std::string a = ok("gspoll");
    return a.find("M\t") != std::string::npos;
  }));
  (void)link;
  ok("gsfail\tthe\tVBA\tfailed");
  ok("gsfail\tagain");
  ASSERT_TRUE(
      eventually([&] { return received().find("\"type\":\"failed\"") != std::string::npos; }));
  EXPECT_NE(received().find(
                R"({"chartRef":"c","message":"the VBA failed","seq":1,"type":"failed","v":4})"),
            std::string::npos)
      << received();
  EXPECT_EQ(received().find("again"), std::string::npos);

  EXPECT_EQ(plv_json::dump(op("CloseDataSheet")), R"({"closed":true,"ok":true})");
  ASSERT_TRUE(eventually([&] { return ok("gspoll") == "X\n"; }));
}

TEST_F(PeerFixture, StateQueryLinkedChartsAndOpenSource) {
  EXPECT_EQ(plv_json::dump(op("GetDataSheetState")), R"({"exists":false,"ok":true})");
  const std::string v = load("c", R"(,"peerOpenSource":true)");
  const plv_json::Value opened = op("OpenDataSheet", R"({"chart_ref":"pptcom:c"})");
  EXPECT_EQ(plv_json::dump(*plv_json::find(opened, "cells")), R"([[null,"S1"],["A",1],["B",2]])");
  EXPECT_EQ(plv_json::dump(*plv_json::find(opened, "chart_ref")), R"("pptcom:c")");
  ASSERT_TRUE(eventually([&] { return ok("gspoll") == "L\n"; }));
  const plv_json::Value state = op("GetDataSheetState");
  EXPECT_EQ(plv_json::dump(*plv_json::find(state, "sheet")),
            R"({"cells":[["","A","B"],["S1",1,2]],"chart_ref":"c","notice":null,"visible":true})");
  EXPECT_EQ(
      plv_json::dump(op("OpenDataSheet", R"({"chart_ref":"pptcom:nope"})")),
      R"({"error":{"code":"not_found","message":"no such chart open in PowerPoint; select it once, or call ListCharts"},"ok":false})");

  // A chart linked to Excel opens its source instead, and no data sheet is needed.
  const std::string lv = load("x", R"(,"origin":{"type":"excel"})");
  EXPECT_EQ(ok("gsopen\tx\t" + lv), "L\n");
}

// A data sheet that ended is replaced at the next open, whether its process is gone or
// still on its way out after its pipe closed: a link whose pipe ended brings no edit back,
// so the chart is not sent to it.
TEST_F(PeerFixture, ADeadDataSheetIsReplacedAtTheNextOpen) {
  for (const char* script : {R"(,"peerExit":true)", R"(,"peerCloseOutput":true)"}) {
    const std::string c = "c" + std::to_string(next++);
    const std::string v = load(c, script);
    EXPECT_EQ(gsopen(c, v), "G\n") << script;
    // Its pipe ends: the poll says the window is gone, and the link is dead.
    ASSERT_TRUE(eventually([&] { return ok("gspoll") == "X\n"; })) << script;
    ASSERT_TRUE(eventually([&] {
      return plv_json::dump(op("GetDataSheetState")) ==
             R"({"alive":false,"exists":true,"ok":true,"sheet":null})";
    })) << script;
    const std::string d = "d" + std::to_string(next++);
    const std::string w = load(d, R"(,"peerEdits":[[["","A","B"],["S1",5,6]]])");
    EXPECT_EQ(gsopen(d, w), "G\n") << script;
    EXPECT_TRUE(eventually([&] {
      return received().find("\"chartRef\":\"" + d + "\"") != std::string::npos;
    })) << script;
    // The new data sheet's edit comes back.
    EXPECT_TRUE(eventually([&] {
      (void)ok("gspoll");
      return plv_json::dump(*plv_json::find(helper->held(d)->document, "seriesData")) ==
             R"([["","A","B"],["S1",5,6]])";
    })) << script;
  }
}

TEST(GridsheetStart, RefusesProgramsThatAreNotOurs) {
  const fs::path dir = fs::temp_directory_path() / ("gridsheet-exe-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path prog = dir / "prog";
  std::ofstream(prog) << "#!/bin/sh\n";
  ::chmod(prog.c_str(), 0775);
  struct ExeCase {
    std::string value;
    std::string error;
  };
  const ExeCase cases[] = {
      {"relative/plotvane-data",
       "PLV_DATASHEET_EXE relative/plotvane-data is not an absolute path"},
      {dir.string(), "PLV_DATASHEET_EXE " + dir.string() + " is not an executable file"},
      {prog.string(), "PLV_DATASHEET_EXE " + prog.string() + " may be changed by others"},
      {"", "PLV_DATASHEET_EXE  is not an absolute path"},
  };
  for (const ExeCase& c : cases) {
    ::setenv("PLV_DATASHEET_EXE", c.value.c_str(), 1);
    EXPECT_EQ(plv_base::error_of(gs::exe_path()), c.error);
  }
  ::chmod(prog.c_str(), 0755);
  ::setenv("PLV_DATASHEET_EXE", prog.c_str(), 1);
  EXPECT_EQ(plv_base::error_of(gs::exe_path()), std::nullopt);
  ::unsetenv("PLV_DATASHEET_EXE");
  fs::remove_all(dir);
}

TEST(GridsheetPlace, HarnessAndRememberedPlaces) {
  EXPECT_EQ(gs::harness_place_on({{0, 0, 1920, 1080}}), (gs::Place{320, 130, 1280, 820}));
  EXPECT_EQ(gs::harness_place_on({{0, 0, 1280, 800}}), (gs::Place{38, 24, 1203, 752}));

  const fs::path dir =
      fs::temp_directory_path() / ("gridsheet-place-" + std::to_string(::getpid()));
  ::setenv("PLV_STATE_DIR", dir.c_str(), 1);
  ::setenv("PLV_DISPLAYS", "0,0,1920,1080;1920,0,1280,1024", 1);
  const gs::Place fallback{1, 2, 3, 4};
  EXPECT_EQ(gs::open_place(fallback), fallback);  // no file yet
  gs::remember_place(dir / "data-sheet-window.json", {2000, 100, 800, 600});
  EXPECT_EQ(gs::open_place(fallback), (gs::Place{2000, 100, 800, 600}));
  gs::remember_place(dir / "data-sheet-window.json", {4000, 100, 800, 600});  // off every display
  EXPECT_EQ(gs::open_place(fallback), fallback);
  gs::remember_place(dir / "data-sheet-window.json", {10, 10, 300, 600});  // too narrow
  EXPECT_EQ(gs::open_place(fallback), fallback);
  std::ofstream(dir / "data-sheet-window.json") << R"({"place":[1,2,3.5,4]})";
  EXPECT_EQ(gs::open_place(fallback), fallback);
  ::unsetenv("PLV_DISPLAYS");
  ::unsetenv("PLV_STATE_DIR");
  fs::remove_all(dir);
}

TEST(GridsheetApply, EditOrientationAndSheetRecord) {
  gs::Change change{"c", plv_json::must_parse(R"([["","A"]])"),
                    plv_json::must_parse(R"({"A1":"=1"})"), 1, false};
  const plv_json::Value doc =
      plv_json::must_parse(R"({"isDataTransposed":true,"sheetCells":[],"title":{}})");
  EXPECT_EQ(
      plv_json::dump(gs::apply(doc, change)),
      R"({"isDataTransposed":false,"seriesData":[["","A"]],"sheetCells":{"A1":"=1"},"title":{}})");
  change.transposed.reset();
  change.sheet = plv_json::Value(nullptr);
  EXPECT_EQ(plv_json::dump(gs::apply(doc, change)),
            R"({"isDataTransposed":true,"seriesData":[["","A"]],"title":{}})");
}

}  // namespace gridsheet_test

namespace gridsheet_test {

// The data sheet's own program in data-sheet mode under a virtual display (the ctest
// "plv_pptx_mac_helper_real_datasheet" runs these with PLV_REAL_DATASHEET naming it).
struct RealDataSheet : PeerFixture {
  void SetUp() override {
    const char* exe = std::getenv("PLV_REAL_DATASHEET");
    if (!exe || !std::getenv("DISPLAY")) GTEST_SKIP() << "needs PLV_REAL_DATASHEET and a display";
    PeerFixture::SetUp();
    ::setenv("PLV_DATASHEET_EXE", exe, 1);
  }
  // A member of the state as JSON text; "(none)" without it.
  static std::string member_text(const plv_json::Value& v, std::string_view key) {
    const plv_json::Value* m = plv_json::find(v, key);
    return m ? plv_json::dump(*m) : std::string("(none)");
  }
  // The data sheet's process, found by its pipes' base path.
  int sheet_pid() const {
    const std::string base =
        (tmp / ("plv-datasheet-" + std::to_string(::getpid())) / "sheet").string();
    // Plain reads: a process that ends while its command line is read fails the read
    // (ESRCH), which a stream turns into an exception.
    std::error_code ec;
    for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
      const int fd = ::open((it->path() / "cmdline").c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      std::string cmd;
      char buf[4096];
      for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
        cmd.append(buf, static_cast<std::size_t>(n));
      ::close(fd);
      if (cmd.find("--pptx-host") != std::string::npos && cmd.find(base) != std::string::npos)
        return std::atoi(it->path().filename().c_str());
    }
    return 0;
  }
};

// The window's own "closed" is what shows it was open: the state query is answered by
// the data sheet's pipe thread only after it has shown the window, which on a loaded
// machine can take longer than the query's two seconds.
TEST_F(RealDataSheet, OpensClosesAndComesBackAfterItWasKilled) {
  const std::string v = load("c", R"(,"title":{"text":"<b>Sales</b>&nbsp;&amp;&nbsp;Costs"})");
  EXPECT_EQ(gsopen("c", v), "G\n");
  EXPECT_EQ(ok("gspoll"), "N\n");
  EXPECT_EQ(plv_json::dump(op("CloseDataSheet")), R"({"closed":true,"ok":true})");
  EXPECT_TRUE(eventually([&] { return ok("gspoll") == "X\n"; }));

  // Opened again, the same data sheet shows the window again, and closes it again.
  const int first = sheet_pid();
  ASSERT_GT(first, 0);
  EXPECT_EQ(gsopen("c", v), "G\n");
  EXPECT_EQ(ok("gspoll"), "N\n");
  EXPECT_EQ(plv_json::dump(op("CloseDataSheet")), R"({"closed":true,"ok":true})");
  EXPECT_TRUE(eventually([&] { return ok("gspoll") == "X\n"; }));
  EXPECT_EQ(sheet_pid(), first);

  // Killed, it is gone at the next poll, and the next open starts a new one.
  EXPECT_EQ(gsopen("c", v), "G\n");
  ::kill(first, SIGKILL);
  EXPECT_TRUE(eventually([&] { return ok("gspoll") == "X\n"; }));
  EXPECT_TRUE(eventually([&] {
    const plv_json::Value s = op("GetDataSheetState");
    return member_text(s, "alive") == "false";
  }));
  EXPECT_EQ(gsopen("c", v), "G\n");
  int second = 0;
  EXPECT_TRUE(eventually([&] { return (second = sheet_pid()) > 0; }));
  EXPECT_NE(second, first);
  EXPECT_EQ(plv_json::dump(op("CloseDataSheet")), R"({"closed":true,"ok":true})");
  EXPECT_TRUE(eventually([&] { return ok("gspoll") == "X\n"; }));
}

}  // namespace gridsheet_test

namespace gridsheet_test {

// A data sheet that floods the pipe: a line of 100 MiB is skipped (the reader keeps no
// more of it than its bound) and the edit after it still arrives; 10,000 "changed" in a
// row leave one pending edit, the last, and nothing queues up behind it.
TEST_F(PeerFixture, AHugeLineAndAFloodOfEditsEndInTheLastEdit) {
  struct Case {
    const char* script;
    const char* last;
  } cases[] = {
      {R"(,"peerHugeLine":100,"peerEdits":[[["","A","B"],["S1",3,4]]])",
       R"([["","A","B"],["S1",3,4]])"},
      {R"(,"peerFlood":10000)", R"([["","A","B"],["S1",9999,10000]])"},
  };
  for (const Case& c : cases) {
    const std::string id = "c" + std::to_string(next++);
    const std::string v = load(id, c.script);
    EXPECT_EQ(gsopen(id, v), "G\n");
    int writes = 0;
    const bool done = eventually([&] {
      const std::string a = ok("gspoll");
      if (a.find("M\t") != std::string::npos) ++writes;
      return plv_json::dump(*plv_json::find(helper->held(id)->document, "seriesData")) == c.last;
    });
    EXPECT_TRUE(done) << c.script;
    // Edits that arrived between two polls were never written one by one.
    EXPECT_LT(writes, 10000) << c.script;
    EXPECT_EQ(ok("gspoll"), "N\n") << c.script;
    EXPECT_TRUE(helper->held(id) != nullptr);
  }
}

}  // namespace gridsheet_test
