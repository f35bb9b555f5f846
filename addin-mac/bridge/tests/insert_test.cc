// The ribbon's new-chart and account exports over a scripted helper: the
// "new" request and its answer, the chosen type, the pane flag, and the
// sign-in state with its watch, which tells the VBA through operation 19.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bridge_env.h"
#include "plvmac/bridge.h"
#include "plvmac/overlay.h"
#include "plvmac/plvmac.h"
#include "scripted_peer.h"

namespace insert_test {

using bridge_env::advance_ms;
using bridge_env::starting;

using bridge_env::vba;
using bridge_env::vba_calls;

// The helper's answers by the request's first field; `au` is what "au"
// answers now.
struct Answers {
  std::string news = "W\tc9\t0\nT\t1.0\n";
  std::string au = "U\t0\t1\t\t\nT\t0.1\n";
};

std::function<std::string(const std::string&)> answering(Answers& a) {
  return [&a](const std::string& line) {
    const std::string word = line.substr(0, line.find('\t'));
    if (word == "new") return scripted_peer::framed(a.news);
    if (word == "au") return scripted_peer::framed(a.au);
    return scripted_peer::framed("X\n");
  };
}

class RibbonExports : public ::testing::Test {
 protected:
  void SetUp() override {
    bridge_env::home();
    plvmac_set_cb(vba);
    plvmac_run_main_queue();
    vba_calls().clear();
  }
  void TearDown() override { plvmac_set_cb(nullptr); }
};

TEST_F(RibbonExports, InsertSendsTheSizeAndTheChosenTypeOnce) {
  Answers a;
  scripted_peer::ScriptedPeer peer(answering(a));
  plvmac::ov().slide_width = 720;
  EXPECT_EQ(plvmac_insert(960, 540), 1);
  EXPECT_EQ(bridge_env::slurp("write.txt"), a.news);
  EXPECT_EQ(plvmac::ov().slide_width, 960);
  EXPECT_EQ(plvmac_insert_type("waterfall"), 1);
  EXPECT_EQ(plvmac_insert(0, 405.5), 1);
  EXPECT_EQ(plvmac::ov().slide_width, 960) << "a width of 0 keeps the slide's";
  // The type goes with one insert only; an empty or missing type clears it.
  EXPECT_EQ(plvmac_insert(960, 540), 1);
  plvmac_insert_type("pie");
  plvmac_insert_type("");
  EXPECT_EQ(plvmac_insert(960, 540), 1);
  plvmac_insert_type("pie");
  plvmac_insert_type(nullptr);
  EXPECT_EQ(plvmac_insert(960, 540), 1);
  EXPECT_EQ(starting(peer.lines(), "new\t"),
            (std::vector<std::string>{"new\t960.000\t540.000\t", "new\t0.000\t405.500\twaterfall",
                                      "new\t960.000\t540.000\t", "new\t960.000\t540.000\t",
                                      "new\t960.000\t540.000\t"}));
}

TEST_F(RibbonExports, AnErrorAnswerLeavesTheWriteFileAndStillClearsTheType) {
  Answers a;
  scripted_peer::ScriptedPeer peer(answering(a));
  bridge_env::put("write.txt", "earlier");
  a.news = "E\tbad_request\tno chart type sunburst\n";
  plvmac_insert_type("sunburst");
  EXPECT_EQ(plvmac_insert(960, 540), -1);
  EXPECT_EQ(bridge_env::slurp("write.txt"), "earlier");
  a.news = "W\tc1\t0\n";
  EXPECT_EQ(plvmac_insert(960, 540), 1);
  EXPECT_EQ(starting(peer.lines(), "new\t").back(), "new\t960.000\t540.000\t");
}

TEST_F(RibbonExports, TheAuAnswerGivesTheStateCodeAndTip) {
  Answers a;
  scripted_peer::ScriptedPeer peer(answering(a));
  struct Case {
    std::string answer;
    long long state;
    std::string code, tip;
  };
  const std::vector<Case> cases = {
      {"U\t1\t4\t\tInsert a Plotvane chart\n", 1, "", "Insert a Plotvane chart"},
      {"U\t2\t5\tQRST-2345\t\n", 2, "QRST-2345", ""},
      {"U\t3\t6\t\t\n", 0, "", ""},  // no state of the helper's
      {"U\t0\t7\n", 0, "", ""},
      {"U\t1\n", 0, "", ""},  // two fields are not read
      {"E\tinternal\tboom\n", 0, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    a.au = c.answer;
    EXPECT_EQ(plvmac_signed_in(), c.state);
    if (c.answer.rfind("U\t1\n", 0) == 0 || c.answer[0] == 'E') continue;
    EXPECT_EQ(plvmac_sign_in_code(), static_cast<long long>(c.code.size()));
    EXPECT_EQ(bridge_env::slurp("signin-code.txt"), c.code);
    EXPECT_EQ(plvmac_insert_tip(), static_cast<long long>(c.tip.size()));
    EXPECT_EQ(bridge_env::slurp("insert-tip.txt"), c.tip);
  }
  // The tip's length counts UTF-16 units: "é" is one, "😀" two.
  a.au = "U\t1\t8\t\tInsert \xC3\xA9 \xF0\x9F\x98\x80\n";
  EXPECT_EQ(plvmac_signed_in(), 1);
  EXPECT_EQ(plvmac_insert_tip(), 11);
  // Signing in asks with "begin" and answers what the helper says.
  a.au = "U\t2\t9\tAB-12\t\n";
  EXPECT_EQ(plvmac_sign_in(), 2);
  EXPECT_EQ(starting(peer.lines(), "au\tbegin").size(), 1u);
}

TEST_F(RibbonExports, TheWatchTellsTheVbaOfEachChangeOnce) {
  Answers a;
  scripted_peer::ScriptedPeer peer(answering(a));
  a.au = "U\t0\t1\t\t\n";
  EXPECT_EQ(plvmac_signed_in(), 0);
  advance_ms(2100);
  EXPECT_TRUE(vba_calls().empty()) << "nothing changed";
  a.au = "U\t2\t2\tQRST-2345\t\n";
  advance_ms(2100);
  a.au = "U\t2\t3\tQRST-9999\t\n";  // the code alone changes
  advance_ms(2100);
  advance_ms(2100);
  a.au = "U\t1\t4\t\tInsert a chart\n";
  advance_ms(2100);
  EXPECT_EQ(vba_calls(), (std::vector<std::pair<long long, long long>>{{19, 2}, {19, 2}, {19, 1}}));
  // No answer skips a tick and changes nothing.
  const std::size_t told = vba_calls().size();
  a.au = "garbage\n";
  advance_ms(2100);
  EXPECT_EQ(vba_calls().size(), told);
}

TEST_F(RibbonExports, ThePaneFlagIsLoggedWhenItsTruthChanges) {
  const std::size_t from = bridge_env::slurp("events.jsonl").size();
  EXPECT_EQ(plvmac_pane(5), 0);
  EXPECT_EQ(plvmac_pane(1), 0);
  EXPECT_TRUE(plvmac::thumbnails_active());
  EXPECT_EQ(plvmac_pane(0), 0);
  EXPECT_FALSE(plvmac::thumbnails_active());
  const std::string log = bridge_env::slurp("events.jsonl").substr(from);
  EXPECT_NE(log.find("\"ev\":\"pane\",\"thumbnails\":5"), std::string::npos) << log;
  EXPECT_EQ(log.find("\"thumbnails\":1"), std::string::npos) << log;
  EXPECT_NE(log.find("\"ev\":\"pane\",\"thumbnails\":0"), std::string::npos) << log;
}

}  // namespace insert_test
