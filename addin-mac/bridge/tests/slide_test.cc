// Slide refresh against a scripted helper: which charts are loaded, how the
// slide and PowerPoint's selection are reported, and what a selection
// correction from the helper does.
#include <gtest/gtest.h>

#include <algorithm>

#include "bridge_env.h"
#include "plvmac/bridge.h"
#include "plvmac/plvmac.h"
#include "scripted_peer.h"

namespace slide_test {

using scripted_peer::framed;
using scripted_peer::ScriptedPeer;

std::vector<std::pair<long long, long long>>& calls() {
  static std::vector<std::pair<long long, long long>> c;
  return c;
}
long long record(long long op, long long arg) {
  calls().emplace_back(op, arg);
  return 1;
}

// The requests of one kind ("load", "osc", "osel") in order.
std::vector<std::string> of(const std::vector<std::string>& lines, const std::string& word) {
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (l.rfind(word + "\t", 0) == 0) out.push_back(l);
  return out;
}

const std::string kSlide = "1\t256\n 1\t10.000,20.000,100.000,50.000,c1 \t\n";

class Slide : public ::testing::Test {
 protected:
  void SetUp() override {
    bridge_env::home();
    plvmac::forget_loaded();
    plvmac::state().enabled = 1;
    plvmac::state().restore_sel.clear();
    bridge_env::remove("desync.log");
    calls().clear();
    plvmac_set_cb(record);
  }
  void TearDown() override {
    plvmac_set_cb(nullptr);
    bridge_env::remove("shapes.txt");
  }
};

TEST_F(Slide, LoadsChangedChartsOnlyAndReportsSlideAndSelection) {
  ScriptedPeer peer(
      [](const std::string& l) { return framed(l.rfind("load", 0) == 0 ? "V\th1\n" : "N\n"); });
  bridge_env::put("shapes.txt",
                  kSlide + "P\t1\ta\tb\nC\tc1\t100.000\t50.000\t{\"a\":\t1}\nC\tc2\t5\t5\nZ\tx\n" +
                      "L\tc1\t10.000\t20.000\nL\tc2\t1\t1\n");
  plvmac::refresh_slide();
  auto lines = peer.lines();
  // The chart with only four fields is not loaded; the others go to the
  // helper at their slide position, and the document keeps its TAB.
  EXPECT_EQ(of(lines, "load"), (std::vector<std::string>{"load\tc1\t10.000\t20.000\t{\"a\":\t1}"}));
  EXPECT_EQ(of(lines, "osc"),
            (std::vector<std::string>{"osc\t1\t256\t1\t10.000,20.000,100.000,50.000,c1"}));
  EXPECT_EQ(of(lines, "osel"), (std::vector<std::string>{"osel\t1\ta\tb"}));
  EXPECT_EQ(plvmac::state().pp_ids, "a b");
  EXPECT_EQ(plvmac::state().pp_kind, 1);
  EXPECT_FALSE(plvmac::state().stale);
  EXPECT_EQ(plvmac::loaded_count(), 1u);

  // The same description again: no load, only the slide and the selection.
  plvmac::refresh_slide();
  lines = peer.lines();
  EXPECT_EQ(of(lines, "load").size(), 1u);
  EXPECT_EQ(of(lines, "osc").size(), 2u);
  EXPECT_EQ(of(lines, "osel").size(), 2u);

  // A resized chart is loaded again; without a "P" line nothing is selected.
  bridge_env::put("shapes.txt",
                  kSlide + "C\tc1\t120.000\t50.000\t{\"a\":\t1}\nL\tc1\t10.000\t20.000\n");
  plvmac::refresh_slide();
  lines = peer.lines();
  EXPECT_EQ(of(lines, "load").size(), 2u);
  EXPECT_EQ(of(lines, "load").back(), "load\tc1\t10.000\t20.000\t{\"a\":\t1}");
  EXPECT_EQ(of(lines, "osel").back(), "osel\t0\t");
  EXPECT_EQ(plvmac::state().pp_ids, "");
  // So is a moved one, at its new place.
  bridge_env::put("shapes.txt",
                  kSlide + "C\tc1\t120.000\t50.000\t{\"a\":\t1}\nL\tc1\t30.500\t20.000\n");
  plvmac::refresh_slide();
  lines = peer.lines();
  EXPECT_EQ(of(lines, "load").size(), 3u);
  EXPECT_EQ(of(lines, "load").back(), "load\tc1\t30.500\t20.000\t{\"a\":\t1}");
  // A chart whose place the description does not give is not loaded: it
  // would be drawn and written somewhere else than PowerPoint shows it.
  bridge_env::put("shapes.txt", kSlide + "C\tc3\t120.000\t50.000\t{}\n");
  plvmac::refresh_slide();
  EXPECT_EQ(of(peer.lines(), "load").size(), 3u);
  EXPECT_NE(bridge_env::slurp("events.jsonl").find("\"ev\":\"load_failed\",\"chart\":\"c3\""),
            std::string::npos);
}

TEST_F(Slide, ForgottenChartsAreLoadedAgainAndFailedLoadsRetried) {
  int loads = 0;
  ScriptedPeer peer([&](const std::string& l) {
    if (l.rfind("load", 0) == 0) return framed(++loads == 1 ? "E\tdocument\tbad\n" : "V\th\n");
    if (l.rfind("osc", 0) == 0) return framed(loads == 2 ? "N\nF\tc1 c9\n" : "N\n");
    return framed("N\n");
  });
  bridge_env::put("shapes.txt", kSlide + "C\tc1\t1\t2\t{}\nL\tc1\t0\t0\n");
  plvmac::refresh_slide();  // the load fails: not kept
  EXPECT_EQ(plvmac::loaded_count(), 0u);
  plvmac::refresh_slide();  // loaded, then the helper says it forgot it
  EXPECT_EQ(plvmac::loaded_count(), 0u);
  plvmac::refresh_slide();
  EXPECT_EQ(loads, 3);
  EXPECT_EQ(plvmac::loaded_count(), 1u);
  const std::string log = bridge_env::slurp("events.jsonl");
  EXPECT_NE(log.find("\"ev\":\"load_failed\",\"chart\":\"c1\""), std::string::npos);
  // Two ids named, none of them left in the table afterwards.
  EXPECT_NE(log.find("\"ev\":\"charts_forgot\",\"n\":2,\"loaded\":0}"), std::string::npos);
}

TEST_F(Slide, ASelectionCorrectionIsLoggedAndHandedToTheVba) {
  ScriptedPeer peer([](const std::string& l) {
    return framed(l.rfind("osel", 0) == 0 ? "N\nx\tc\t2\nx\tshort\n" : "N\n");
  });
  bridge_env::put("shapes.txt", kSlide + "P\t1\tc1\n");
  plvmac::refresh_slide();
  EXPECT_EQ(plvmac::state().pp_kind, 2);
  EXPECT_EQ(plvmac::state().pp_ids, "");
  const std::string desync = bridge_env::slurp("desync.log");
  EXPECT_NE(desync.find("\tdesync_fixed\tc\tc1\t0\n"), std::string::npos) << desync;
  EXPECT_EQ(std::count(desync.begin(), desync.end(), '\n'), 1);
  // Queued, not called from inside the refresh.
  EXPECT_TRUE(calls().empty());
  plvmac_run_main_queue();
  EXPECT_EQ(calls(), (std::vector<std::pair<long long, long long>>{{17, 2}}));
}

TEST_F(Slide, ARememberedSelectionIsOfferedOnceTheHelperAnswers) {
  ScriptedPeer peer([](const std::string&) { return framed("N\n"); });
  plvmac::state().restore_sel = "c1 c2";
  bridge_env::put("shapes.txt", kSlide + "P\t0\n");
  plvmac::refresh_slide();
  EXPECT_EQ(of(peer.lines(), "osel"), (std::vector<std::string>{"osel\t1\tc1\tc2"}));
  EXPECT_EQ(plvmac::state().restore_sel, "");
  // The restored charts with PowerPoint's own kind, then the slide with its
  // chart count and that kind.
  const std::string log = bridge_env::slurp("events.jsonl");
  const auto restored = log.rfind("\"ev\":\"restore_sel\",\"charts\":\"c1 c2\",\"powerpoint\":0}");
  ASSERT_NE(restored, std::string::npos) << log;
  EXPECT_NE(log.find("\"ev\":\"slide\",\"charts\":0,\"powerpoint\":0,\"helper\":", restored),
            std::string::npos)
      << log;
}

TEST_F(Slide, NothingIsSentForShortDescriptionsOrWhenSwitchedOff) {
  ScriptedPeer peer([](const std::string&) { return framed("N\n"); });
  plvmac::state().stale = true;
  bridge_env::put("shapes.txt", "1\t256\n1\t\n");
  plvmac::refresh_slide();
  EXPECT_TRUE(plvmac::state().stale);
  plvmac::state().enabled = 0;
  bridge_env::put("shapes.txt", kSlide + "C\tc1\t1\t2\t{}\nL\tc1\t0\t0\n");
  plvmac::refresh_slide();
  EXPECT_TRUE(peer.lines().empty());
  plvmac::state().enabled = 1;
  plvmac::refresh_slide();
  EXPECT_EQ(of(peer.lines(), "load").size(), 1u);
  EXPECT_FALSE(plvmac::state().stale);
}

}  // namespace slide_test
