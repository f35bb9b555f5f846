// The web chart picker in process: the page's files and messages over a
// scripted helper, the helper's action lines, the start timer's fall-back
// and the panel's place, through the test host's web view.
#include "plvmac/webpicker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bridge_env.h"
#include "plvmac/bridge.h"
#include "plvmac/plvmac.h"
#include "real_helper.h"
#include "scripted_peer.h"
#include "web_host.h"

namespace webpicker_test {

namespace wp = plvmac::webpicker;
using bridge_env::advance_ms;
using bridge_env::starting;

using bridge_env::vba;
using bridge_env::vba_calls;

// The helper's answers to "wp" by its second field, and to everything else.
struct Script {
  // An asset answer is a "W" line with the content type, then the file's bytes, then a "T" timing
  // line. The first-opening test expects this default to arrive as the two HTML lines with their
  // line ends and without the "T" line.
  std::string asset = "W\ttext/html\n<!doctype html>\n<p>New chart</p>\nT\t0.4\n";
  std::string msg = "N\t0\nT\t0.1\n";
  std::string poll = "N\t0\nT\t0.1\n";
  std::string other = "X\n";
};

// The returned function holds a reference to the script, so a test can change a field between two
// messages and the next request gets the new answer. The script must outlive the peer; the tests
// declare it first, so it is destroyed last.
std::function<std::string(const std::string&)> playing(Script& s) {
  return [&s](const std::string& line) {
    if (line.rfind("wp\tasset\t", 0) == 0) return scripted_peer::framed(s.asset);
    if (line.rfind("wp\tmsg\t", 0) == 0) return scripted_peer::framed(s.msg);
    // The poll request has no argument and is compared whole, while the other two are matched by
    // their beginning. Requests outside "wp", such as "new", fall through to the "other" answer.
    if (line == "wp\tpoll") return scripted_peer::framed(s.poll);
    return scripted_peer::framed(s.other);
  };
}

class WebPicker : public ::testing::Test {
 protected:
  void SetUp() override {
    bridge_env::home();
    web_host::host() = web_host::Host{};
    wp::reset();
    plvmac_set_cb(vba);
    plvmac_run_main_queue();
    vba_calls().clear();
  }
  // The callback goes before the queue runs, so an operation 21 that a test left queued finds no
  // VBA to call.
  void TearDown() override {
    wp::reset();
    plvmac_set_cb(nullptr);
    plvmac_run_main_queue();
  }
  // The offset is the log's size in bytes noted earlier, so a search sees the records appended
  // since and not those of other tests. The log must not shrink in between, as substr throws when
  // the offset lies past the end.
  static std::string events_since(std::size_t from) {
    return bridge_env::slurp("events.jsonl").substr(from);
  }
  // Opens the picker and plays the page up to its hello.
  static void open_and_hello() {
    // A failed ASSERT here returns from this helper but does not end the calling test. The check
    // of the message callback keeps the call after it from going through a null pointer.
    ASSERT_EQ(plvmac_insert_from(), 1);
    ASSERT_TRUE(web_host::host().message);
    web_host::host().message("plvpicker", "{\"t\":\"hello\"}");
  }
};

TEST(WebPickerFiles, AnAssetAnswerBecomesTheFileLessTheTimingLine) {
  struct Case {
    // An empty optional stands for a helper that gave no answer. It becomes a 404, the same as an
    // error line.
    std::optional<std::string> answer;
    int status;
    std::string type, body;
  };
  // In the second case the timing line has no line end of its own and is still cut, while the
  // blank line before it stays: "let a = 1;" keeps both of its line ends. A "W" line that is not
  // ended, as in the fifth case, is no file and gives 404 with an empty type.
  const std::vector<Case> cases = {
      {"W\ttext/html\n<p>hi</p>\nT\t1.5\n", 200, "text/html", "<p>hi</p>\n"},
      {"W\ttext/javascript\nlet a = 1;\n\nT\t0.2", 200, "text/javascript", "let a = 1;\n\n"},
      // A "T" line with more after it is the file's own.
      {"W\ttext/plain\na\nT\tb\nc\n", 200, "text/plain", "a\nT\tb\nc\n"},
      {"W\ttext/plain\nno timing", 200, "text/plain", "no timing"},
      {"W\ttext/html", 404, "", ""},
      {"E\tbad_request\twp asset: no such file\n", 404, "", ""},
      {std::nullopt, 404, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.value_or("(no answer)"));
    const wp::File f = wp::file_of(c.answer);
    EXPECT_EQ(f.status, c.status);
    EXPECT_EQ(f.content_type, c.type);
    EXPECT_EQ(f.body, c.body);
  }
}

// Slashes go from both ends of the path but stay inside it, and the query and fragment are cut:
// "/img/a.svg?v=2#top" gives "img/a.svg". When nothing is left, the name is index.html.
TEST(WebPickerFiles, AUrlNamesTheFileWithoutItsSlashes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plvpicker://picker/index.html", "index.html"},
      {"plvpicker://picker/", "index.html"},
      {"plvpicker://picker", "index.html"},
      {"plvpicker://picker//picker.js/", "picker.js"},
      {"plvpicker://picker/img/a.svg?v=2#top", "img/a.svg"},
  };
  for (const auto& [url, path] : cases) EXPECT_EQ(wp::path_of_url(url), path) << url;
}

// The wanted size is 780 by 620, centred and then kept 24 points inside the visible frame. In the
// first case the window's centre is (700, 500), so the origin is (700 - 390, 500 - 310) = (310,
// 190). In the last the centre would put x at 1400 - 390 = 1010, but the right margin allows at
// most 1440 - 24 - 780 = 636.
TEST(WebPickerPlace, ThePanelFitsInsideTheVisibleFrameCentredOnItsWindow) {
  using R = plvmac::platform::Rect;
  // Centred on a large window.
  EXPECT_EQ(wp::place(R{100, 100, 1200, 800}, R{0, 0, 1440, 877}), (R{310, 190, 780, 620}));
  // A short screen: 500 points give a panel 452 points high, 24 from the edges.
  EXPECT_EQ(wp::place(R{0, 0, 1000, 500}, R{0, 0, 1000, 500}), (R{110, 24, 780, 452}));
  // A window near the left edge of a second screen keeps the margin.
  EXPECT_EQ(wp::place(R{1440, 0, 300, 300}, R{1440, 0, 1920, 1080}), (R{1464, 24, 780, 620}));
  // Near the right edge.
  EXPECT_EQ(wp::place(R{1300, 400, 200, 200}, R{0, 0, 1440, 877}), (R{636, 190, 780, 620}));
}

TEST_F(WebPicker, TheFirstOpeningLoadsThePageAndServesItsFilesFromTheHelper) {
  Script s;
  scripted_peer::ScriptedPeer peer(playing(s));
  const std::size_t from = bridge_env::slurp("events.jsonl").size();
  EXPECT_EQ(plvmac_insert_from(), 1);
  auto& w = web_host::host();
  EXPECT_EQ(w.creates, 1);
  EXPECT_EQ(w.loads, std::vector<std::string>{"plvpicker://picker/index.html"});
  EXPECT_TRUE(wp::status().loading);
  EXPECT_TRUE(w.shown.empty()) << "the panel waits for the page";
  EXPECT_NE(events_since(from).find("\"ev\":\"web_picker_open\""), std::string::npos);

  // The test plays the web view asking for a file under a task number. The answer is recorded
  // before the callback returns, without running the main queue, and carries the same number so
  // that the view can match it to its request.
  w.serve(7, "plvpicker://picker/index.html");
  s.asset = "E\tbad_request\twp asset: no such file\n";
  w.serve(8, "plvpicker://picker/missing.css");
  EXPECT_EQ(starting(peer.lines(), "wp\tasset\t"),
            (std::vector<std::string>{"wp\tasset\tindex.html", "wp\tasset\tmissing.css"}));
  ASSERT_EQ(w.answers.size(), 2u);
  EXPECT_EQ(w.answers[0].task, 7);
  EXPECT_EQ(w.answers[0].status, 200);
  EXPECT_EQ(w.answers[0].content_type, "text/html");
  EXPECT_EQ(w.answers[0].body, "<!doctype html>\n<p>New chart</p>\n");
  EXPECT_EQ(w.answers[1].task, 8);
  EXPECT_EQ(w.answers[1].status, 404);

  // Opening again while the page loads neither loads nor builds again.
  EXPECT_EQ(plvmac_insert_from(), 1);
  EXPECT_EQ(w.creates, 1);
  EXPECT_EQ(w.loads.size(), 1u);
}

TEST_F(WebPicker, HelloShowAndInsertRunThroughTheHelperToOperation21) {
  Script s;
  scripted_peer::ScriptedPeer peer(playing(s));
  // The "P" line's JSON is handed to the page unchanged as the argument of one script. The "N" and
  // "T" lines after it produce no script, hence the single entry expected below.
  s.msg = "P\t{\"base\":\"https://a.example\",\"remembered\":null,\"t\":\"init\"}\nN\t0\nT\t0.1\n";
  open_and_hello();
  auto& w = web_host::host();
  EXPECT_TRUE(wp::status().ready);
  EXPECT_FALSE(wp::status().loading) << "the hello stops the start timer";
  EXPECT_EQ(starting(peer.lines(), "wp\tmsg\t"),
            std::vector<std::string>{"wp\tmsg\t{\"t\":\"hello\"}"});
  ASSERT_EQ(w.scripts.size(), 1u);
  // The script tests for the function before calling it, so a page that has not defined plvReceive
  // yet ignores the message instead of throwing.
  EXPECT_EQ(w.scripts[0],
            "window.plvReceive && window.plvReceive({\"base\":\"https://a.example\","
            "\"remembered\":null,\"t\":\"init\"})");

  const std::size_t from = bridge_env::slurp("events.jsonl").size();
  s.msg = "S\nN\t0\n";
  w.message("plvpicker", "{\"t\":\"shown\"}");
  ASSERT_EQ(w.shown.size(), 1u);
  // This is the first case of the placement test again, since the host's default frames are the
  // same window and screen.
  EXPECT_EQ(w.shown[0], (std::vector<double>{310, 190, 780, 620}));
  EXPECT_NE(events_since(from).find("\"ev\":\"web_picker_shown\",\"ms\":"), std::string::npos);

  // The "I" line hides the panel, keeps the type in the library and queues operation 21. The
  // operation's argument is 0 and says nothing of the type, so the type has to wait in the library
  // until plvmac_insert puts it at the end of the "new" request.
  s.msg = "I\tpie\nN\t0\n";
  w.message("plvpicker", "{\"set\":\"default\",\"t\":\"insert\",\"type\":\"pie\"}");
  EXPECT_FALSE(w.visible) << "an insert closes the picker";
  EXPECT_TRUE(vba_calls().empty()) << "operation 21 waits for the main queue";
  plvmac_run_main_queue();
  EXPECT_EQ(vba_calls(), (std::vector<std::pair<long long, long long>>{{21, 0}}));
  // The VBA's insert then names the chosen type.
  (void)plvmac_insert(960, 540);
  EXPECT_EQ(starting(peer.lines(), "new\t"),
            std::vector<std::string>{"new\t960.000\t540.000\tpie"});

  // A later opening only asks the loaded page to show itself.
  const std::size_t again = bridge_env::slurp("events.jsonl").size();
  EXPECT_EQ(plvmac_insert_from(), 1);
  EXPECT_EQ(w.loads.size(), 1u);
  // Here the argument is a fixed script literal and not a line from the helper: showing a page
  // that is already loaded needs no answer first.
  EXPECT_EQ(w.scripts.back(), "window.plvReceive && window.plvReceive({t:'show'})");
  EXPECT_NE(events_since(again).find("\"ev\":\"web_picker_reopen\""), std::string::npos);
}

TEST_F(WebPicker, AnInsertWithoutATypeClearsTheChosenOneAndStillAsksTheVba) {
  Script s;
  scripted_peer::ScriptedPeer peer(playing(s));
  open_and_hello();
  // An earlier choice is set on purpose. If the empty "I" line left it alone, the "new" request
  // below would end in "line" instead of an empty last field.
  plvmac_insert_type("line");
  s.msg = "I\t\nN\t0\n";
  web_host::host().message("plvpicker", "{\"id\":\"t1\",\"t\":\"template\"}");
  plvmac_run_main_queue();
  EXPECT_EQ(vba_calls(), (std::vector<std::pair<long long, long long>>{{21, 0}}));
  (void)plvmac_insert(960, 540);
  EXPECT_EQ(starting(peer.lines(), "new\t"), std::vector<std::string>{"new\t960.000\t540.000\t"});
}

TEST_F(WebPicker, MessagesOfOtherOriginsAndBodiesThatAreNoObjectsAreDropped) {
  Script s;
  scripted_peer::ScriptedPeer peer(playing(s));
  // Opening sets the message callback, but no hello follows, so the picker is still loading and a
  // message wrongly let through would show in the status or in the helper's requests.
  ASSERT_EQ(plvmac_insert_from(), 1);
  auto& w = web_host::host();
  w.message("https", "{\"t\":\"hello\"}");
  w.message(nullptr, "{\"t\":\"hello\"}");
  w.message("plvpicker", nullptr);
  // The array holds the same words as a hello but is no object, so it must not count as one.
  w.message("plvpicker", "[\"t\",\"hello\"]");
  w.message("plvpicker", "\"hello\"");
  EXPECT_TRUE(starting(peer.lines(), "wp\tmsg").empty());
  EXPECT_FALSE(wp::status().ready);
  // Dropped messages do not stop the start timer either: the picker still waits for a real hello.
  EXPECT_TRUE(wp::status().loading);
}

TEST_F(WebPicker, CountLinesStartOnePollAndStopIt) {
  Script s;
  scripted_peer::ScriptedPeer peer(playing(s));
  open_and_hello();
  auto& w = web_host::host();
  // "N 0" without a poll changes nothing.
  EXPECT_FALSE(wp::status().polling);
  s.msg = "N\t3\n";
  w.message("plvpicker", "{\"id\":1,\"method\":\"GET\",\"path\":\"/api/user\",\"t\":\"fetch\"}");
  // The second fetch also answers "N 3" while a poll is already running, and must not start
  // another timer.
  w.message("plvpicker", "{\"id\":2,\"method\":\"GET\",\"path\":\"/api/user\",\"t\":\"fetch\"}");
  EXPECT_TRUE(wp::status().polling);
  // A poll's answer goes through the same action lines as a message's: "P" becomes a script, and a
  // count of 1 keeps the timer going. The next answer counts 0 and ends it, so the 200 ms after
  // that add nothing to the two polls.
  s.poll = "P\t{\"body\":\"{}\",\"id\":1,\"status\":200,\"t\":\"reply\"}\nN\t1\n";
  advance_ms(60);
  EXPECT_EQ(starting(peer.lines(), "wp\tpoll").size(), 1u) << "one timer, not two";
  EXPECT_EQ(w.scripts.back(),
            "window.plvReceive && window.plvReceive({\"body\":\"{}\",\"id\":1,\"status\":200,"
            "\"t\":\"reply\"})");
  s.poll = "N\t0\n";
  advance_ms(60);
  EXPECT_FALSE(wp::status().polling);
  advance_ms(200);
  EXPECT_EQ(starting(peer.lines(), "wp\tpoll").size(), 2u) << "the poll stopped";
}

TEST_F(WebPicker, OnlyHttpsLinksOpenAndDragFollowsTheHost) {
  Script s;
  scripted_peer::ScriptedPeer peer(playing(s));
  open_and_hello();
  // The lines are applied directly, without a message from the page. A refused link is skipped
  // without ending the run, so the "D" and "C" lines after it still take effect.
  plvmac::webpicker::apply(std::string(
      "O\thttps://a.example/help\nO\thttp://a.example/\nO\tfile:///etc/passwd\nD\nDrag\nC\n"));
  auto& w = web_host::host();
  EXPECT_EQ(w.opened, std::vector<std::string>{"https://a.example/help"});
  EXPECT_EQ(w.drags, 1) << "\"D\" must be the whole line";
  EXPECT_EQ(w.hides, 1);
}

TEST_F(WebPicker, APageWithoutHelloIn8SecondsSwitchesToTheNativePicker) {
  Script s;
  scripted_peer::ScriptedPeer peer(playing(s));
  const std::size_t from = bridge_env::slurp("events.jsonl").size();
  ASSERT_EQ(plvmac_insert_from(), 1);
  // The two steps lie on either side of the limit: 7900 ms is still within the 8 seconds, 8100 ms
  // is past them.
  advance_ms(7900);
  EXPECT_FALSE(wp::status().off);
  advance_ms(200);
  EXPECT_TRUE(wp::status().off);
  EXPECT_EQ(web_host::host().hides, 1) << "the failed picker is closed";
  const std::string log = events_since(from);
  EXPECT_NE(log.find("\"ev\":\"web_picker_failed\",\"why\":\"no hello in 8 s\""), std::string::npos)
      << log;
  EXPECT_NE(log.find("\"ev\":\"kit_window_none\",\"verb\":\"ip\""), std::string::npos) << log;

  // A late hello still reaches the helper, but later openings stay native.
  web_host::host().message("plvpicker", "{\"t\":\"hello\"}");
  EXPECT_EQ(starting(peer.lines(), "wp\tmsg\t").size(), 1u);
  // Once the web picker is off, an opening returns -2 and loads no page, even though the late
  // hello did arrive. This lasts until the picker is reset, which the fixture does around each
  // test.
  EXPECT_EQ(plvmac_insert_from(), -2);
  EXPECT_EQ(web_host::host().loads.size(), 1u);
}

TEST_F(WebPicker, AHostWithoutAWebViewHasOnlyTheNativePicker) {
  // Without a view the switch happens during the opening itself, with no 8 second wait, and
  // nothing counts as built.
  web_host::host().has_view = false;
  EXPECT_EQ(plvmac_insert_from(), -2);
  EXPECT_TRUE(wp::status().off);
  EXPECT_FALSE(wp::status().built);
  EXPECT_TRUE(web_host::host().loads.empty());
}

TEST_F(WebPicker, TestScriptsRunInTheBuiltPageAndWriteTheirResult) {
  bridge_env::put("wp-reply.txt", "old");
  // The return value tells the cases apart: -1 when there is no picker or no script, 2 when the
  // script ran in a hidden panel, 1 when the panel is visible. With -1 the reply file keeps its
  // old content.
  EXPECT_EQ(plvmac_test_wp("1+1"), -1) << "no picker yet";
  EXPECT_EQ(bridge_env::slurp("wp-reply.txt"), "old");
  Script s;
  scripted_peer::ScriptedPeer peer(playing(s));
  ASSERT_EQ(plvmac_insert_from(), 1);
  EXPECT_EQ(plvmac_test_wp(nullptr), -1);
  web_host::host().result = "2";
  EXPECT_EQ(plvmac_test_wp("1+1"), 2) << "the panel is hidden";
  EXPECT_EQ(bridge_env::slurp("wp-reply.txt"), "2");
  web_host::host().result.reset();
  web_host::host().visible = true;
  EXPECT_EQ(plvmac_test_wp("void 0"), 1);
  EXPECT_EQ(bridge_env::slurp("wp-reply.txt"), "(null)");
  // A script that throws still returns 1, because it was run. The failure shows in the reply file
  // alone, behind "error: ", just as a missing result shows there as "(null)".
  web_host::host().error = "ReferenceError: x is not defined";
  EXPECT_EQ(plvmac_test_wp("x"), 1);
  EXPECT_EQ(bridge_env::slurp("wp-reply.txt"), "error: ReferenceError: x is not defined");
}

}  // namespace webpicker_test

namespace webpicker_test {

// The real helper, started by the library: the page's real files, its
// hello answered with the helper's init message, and a choice that inserts
// a chart of that type.
TEST(WebPickerWithHelper, TheHelpersPageLoadsSaysHelloAndInsertsAPie) {
  // This test has no fixture, so it renews the host and clears the calls itself, and resets the
  // picker and the callback at its end.
  web_host::host() = web_host::Host{};
  const int pid = real_helper::start();
  ASSERT_GT(pid, 0) << bridge_env::slurp("helper-started.log");
  plvmac_set_cb(vba);
  vba_calls().clear();

  ASSERT_EQ(plvmac_insert_from(), 1);
  auto& w = web_host::host();
  ASSERT_TRUE(w.serve && w.message);
  w.serve(1, "plvpicker://picker/index.html");
  w.serve(2, "plvpicker://picker/picker.js");
  // The name lacks its last letter, so the real helper has no such file and its error has to come
  // back as 404.
  w.serve(3, "plvpicker://picker/index.htm");
  ASSERT_EQ(w.answers.size(), 3u);
  EXPECT_EQ(w.answers[0].status, 200);
  EXPECT_EQ(w.answers[0].content_type, "text/html; charset=utf-8");
  EXPECT_EQ(w.answers[0].body.rfind("<!doctype html>", 0), 0u) << w.answers[0].body;
  EXPECT_EQ(w.answers[0].body.find("\nT\t"), std::string::npos) << "no timing line";
  // Cutting the timing line must leave the line end that belongs to the file.
  EXPECT_EQ(w.answers[0].body.back(), '\n');
  EXPECT_EQ(w.answers[1].status, 200);
  EXPECT_EQ(w.answers[1].content_type, "text/javascript; charset=utf-8");
  EXPECT_NE(w.answers[1].body.find("plvReceive"), std::string::npos);
  EXPECT_EQ(w.answers[2].status, 404);

  w.message("plvpicker", "{\"t\":\"hello\"}");
  EXPECT_TRUE(plvmac::webpicker::status().ready);
  ASSERT_FALSE(w.scripts.empty());
  EXPECT_EQ(w.scripts[0].rfind("window.plvReceive && window.plvReceive({\"base\":\"https://", 0),
            0u)
      << w.scripts[0];
  EXPECT_NE(w.scripts[0].find("\"t\":\"init\"})"), std::string::npos) << w.scripts[0];

  w.message("plvpicker", "{\"set\":\"none\",\"t\":\"insert\",\"type\":\"pie\"}");
  plvmac_run_main_queue();
  EXPECT_EQ(vba_calls(), (std::vector<std::pair<long long, long long>>{{21, 0}}));
  // What the VBA does for operation 21: the insert, whose write makes a pie.
  ASSERT_EQ(plvmac_insert(960, 540), 1) << bridge_env::slurp("helper-started.log");
  const std::string write = bridge_env::slurp("write.txt");
  EXPECT_NE(write.find("\"chartType\":\"pie\""), std::string::npos) << write.substr(0, 400);

  plvmac::webpicker::reset();
  plvmac_set_cb(nullptr);
  // The library detaches while the helper is still running, and the process is stopped after that.
  EXPECT_EQ(plvmac_detach(), 1);
  real_helper::stop(pid);
}

}  // namespace webpicker_test
