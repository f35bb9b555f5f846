// The Excel link's relay: the VBA's request in xl-req.txt sent to the helper, the answer
// left in xl.txt (ASCII, with \u escapes) and a chart write in write.txt.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "bridge_env.h"
#include "plvmac/plvmac.h"
#include "scripted_peer.h"

namespace excel_test {

using scripted_peer::framed;
using scripted_peer::ScriptedPeer;

TEST(ExcelRelay, TheAnswerGoesToXlTxtAndAChartWriteToWriteTxt) {
  struct Case {
    const char* what;
    std::string request;  // xl-req.txt
    std::string answer;   // the helper's
    long long code;
    // No value means that the file must not exist after the call, which differs from an empty
    // file.
    std::optional<std::string> xl, write;
  };
  const Case cases[] = {
      {"only a line break", "\n", "J\t{}\n", -1, std::nullopt, std::nullopt},
      {"two J lines, one not ASCII", "xl\tExcelPreview\t{}\r\n",
       "J\t{\"ok\":true,\"rows\":\"Sü\xf0\x9f\x93\x88\"}\nJ\t{}\n", 1,
       "{\"ok\":true,\"rows\":\"S\\u00fc\\ud83d\\udcc8\"}{}", std::nullopt},
      {"a refusal", "xl\tListCharts\t{}",
       "E\tbad_request\txl ListCharts is not an Excel link step\n", -3,
       "E\tbad_request\txl ListCharts is not an Excel link step", std::nullopt},
      {"a chart write, not applied", "xl\tExcelLinkApply\t{}",
       "M\t1\tc1\nS\tbox\t1\t2\nJ\t{\"ok\":true}\n", 2, "{\"ok\":true}",
       "M\t1\tc1\nS\tbox\t1\t2\n"},
  };
  for (const Case& c : cases) {
    // A new peer for each case, so its recorded lines hold this case's requests only.
    ScriptedPeer peer([&c](const std::string&) { return framed(c.answer); });
    // Files left by the case before would make the existence checks below pass or fail wrongly.
    bridge_env::remove("xl.txt");
    bridge_env::remove("write.txt");
    bridge_env::put("xl-req.txt", c.request);
    EXPECT_EQ(plvmac_excel(0), c.code) << c.what;
    const auto sent = bridge_env::starting(peer.lines(), "xl\t");
    // A request that is blank once trimmed must never reach the helper.
    if (c.code == -1) {
      EXPECT_TRUE(sent.empty()) << c.what;
    } else {
      // Line breaks around the request are trimmed.
      ASSERT_EQ(sent.size(), 1u) << c.what;
      EXPECT_EQ(sent[0] + "\n", c.request.substr(0, c.request.find_last_not_of("\r\n") + 1) + "\n");
    }
    EXPECT_EQ(std::filesystem::exists(plvmac::path_of("xl.txt")), c.xl.has_value()) << c.what;
    if (c.xl) {
      EXPECT_EQ(bridge_env::slurp("xl.txt"), *c.xl) << c.what;
    }
    EXPECT_EQ(std::filesystem::exists(plvmac::path_of("write.txt")), c.write.has_value()) << c.what;
    if (c.write) {
      EXPECT_EQ(bridge_env::slurp("write.txt"), *c.write) << c.what;
    }
  }
  bridge_env::remove("xl-req.txt");
}

}  // namespace excel_test
