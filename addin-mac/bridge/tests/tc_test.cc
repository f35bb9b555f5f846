// The conversion's exports against a scripted helper: what each sends, the
// files the VBA reads afterwards and the result codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "bridge_env.h"
#include "plvmac/plvmac.h"
#include "scripted_peer.h"

namespace tc_test {

using scripted_peer::framed;
using scripted_peer::ScriptedPeer;

// Each row scripts one helper answer and states the result code and what must be left in the two
// files. A find's answer goes whole into tc.txt. A conversion's is split: in the "converted" row
// the y and n lines go to tc.txt, while D, I, M, S and T go to write.txt in their old order. A
// refusal gives -3 and keeps just its first line, without the newline, so "more" is dropped.
TEST(TcExports, FindAndConvertLeaveTheirAnswersForTheVba) {
  struct Case {
    std::string what, answer;
    bool convert;
    long long code;
    std::optional<std::string> tc, write;
  } cases[] = {
      {"found", "O\tTC-a\nO\tTC-b\nF\tTC-a\nK\tCSequenceChartSE\t3\nT\t1.0\n", false, 2,
       "O\tTC-a\nO\tTC-b\nF\tTC-a\nK\tCSequenceChartSE\t3\nT\t1.0\n", std::nullopt},
      {"refused", "E\tno_slide_data\tthis slide has no data object\nmore\n", false, -3,
       "E\tno_slide_data\tthis slide has no data object", std::nullopt},
      {"converted", "D\t{}\nI\tc9\nM\tfull\nS\tbox\t1\ny\tc9\nn\tdrops shown\nT\t2.0\n", true, 1,
       "y\tc9\nn\tdrops shown\n", "D\t{}\nI\tc9\nM\tfull\nS\tbox\t1\nT\t2.0\n"},
      {"convert refused", "E\tbad_request\ttcmap needs a tcfind first\n", true, -3,
       "E\tbad_request\ttcmap needs a tcfind first", std::nullopt},
  };
  for (const auto& c : cases) {
    // Requests other than the two under test get a plain "N", so they can't pick up the row's
    // answer.
    ScriptedPeer peer([&c](const std::string& line) {
      return line.rfind("tcfind\t", 0) == 0 || line.rfind("tcmap\t", 0) == 0 ? framed(c.answer)
                                                                             : framed("N\n");
    });
    // Both files outlive a row, so a leftover would hide a call that wrote nothing, or look like a
    // write after a refusal.
    bridge_env::remove("tc.txt");
    bridge_env::remove("write.txt");
    const long long code =
        c.convert ? plvmac_tc_convert(1, 2.5, 300, 200.25) : plvmac_tc_find(3, "7 8");
    EXPECT_EQ(code, c.code) << c.what;
    const auto sent = bridge_env::starting(peer.lines(), c.convert ? "tcmap\t" : "tcfind\t");
    ASSERT_EQ(sent.size(), 1u) << c.what;
    // Numbers travel with three decimals, so 2.5 is sent as 2.500; the find passes its ids
    // unchanged and adds the path of the copy.
    EXPECT_EQ(sent[0], c.convert ? "tcmap\t1.000\t2.500\t300.000\t200.250"
                                 : "tcfind\t3\t7 8\t" + plvmac::path_of("tc-copy.pptx"))
        << c.what;
    EXPECT_EQ(bridge_env::slurp("tc.txt"), c.tc.value_or("")) << c.what;
    // A refused conversion must leave no write.txt at all, not merely an empty one.
    EXPECT_EQ(std::filesystem::exists(plvmac::path_of("write.txt")), c.write.has_value()) << c.what;
    if (c.write) {
      EXPECT_EQ(bridge_env::slurp("write.txt"), *c.write) << c.what;
    }
  }
}

TEST(TcExports, ButtonSuggestAndPress) {
  ScriptedPeer peer(
      [](const std::string& line) { return framed(line == "tcsuggest\t1" ? "N\n" : "E\tx\ty\n"); });
  // An empty box clears the button without asking the helper.
  EXPECT_EQ(plvmac_tc_button(10, 10, 0, 50, 540), 0);
  EXPECT_TRUE(bridge_env::starting(peer.lines(), "tcbtn").empty());
  EXPECT_EQ(plvmac_tc_suggest(1), 1);
  // The request is still sent; -1 comes from the helper's E answer.
  EXPECT_EQ(plvmac_tc_suggest(0), -1);
  EXPECT_EQ(bridge_env::starting(peer.lines(), "tcsuggest"),
            (std::vector<std::string>{"tcsuggest\t1", "tcsuggest\t0"}));
  // The press record is read without a place to store it too.
  EXPECT_GE(plvmac_tc_press(nullptr, nullptr), 0);
  EXPECT_EQ(plvmac_tc_slide(1), 1);
}

TEST(TcExports, WatchAsksTheVbaThreeTimesEachCall) {
  // The call list is shared between tests, so earlier entries must go first.
  bridge_env::vba_calls().clear();
  plvmac_set_cb(&bridge_env::vba);
  EXPECT_EQ(plvmac_tc_watch(), 1);
  EXPECT_EQ(plvmac_tc_watch(), 1);
  // Four simulated seconds run past the longest delay, 3000 ms.
  for (int i = 0; i < 4; ++i) bridge_env::advance_ms(1000);
  std::vector<long long> args;
  for (const auto& [op, arg] : bridge_env::vba_calls())
    if (op == 11) args.push_back(arg);
  // Sorting keeps the check independent of how the two calls' timers interleave; each delay must
  // appear twice, so the second call neither replaces nor merges with the first.
  std::sort(args.begin(), args.end());
  EXPECT_EQ(args, (std::vector<long long>{600, 600, 1500, 1500, 3000, 3000}));
  plvmac_set_cb(nullptr);
}

}  // namespace tc_test
