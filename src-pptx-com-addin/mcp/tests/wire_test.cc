/*
 * Pins the exact text that the wire writer gives for numbers, strings and objects, along with the
 * UTF-8 helpers for repairing, lowering, trimming and counting text. Other tests compare whole
 * wire texts, so a change here reaches their expectations too.
 */
#include <gtest/gtest.h>

#include "fakes.h"
#include "plv_pptx_mac_mcp/wire.h"
#include "plv_base/utf8.h"

namespace wire_test {
using plv_pptx_mac_mcp::wire::float_text;
using plv_test::J;
namespace wire = plv_pptx_mac_mcp::wire;

TEST(Wire, FloatsAreShortestAndKeepAFraction) {
  struct Case {
    double in;
    const char* out;
  } cases[] = {{-6000.0, "-6000.0"},
               {6000.0, "6000.0"},
               {0.01, "0.01"},
               {0.0, "0.0"},
               {1.5, "1.5"},
               {0.1 + 0.2, "0.30000000000000004"},
               {1e16, "1e16"},
               {1e15, "1000000000000000.0"},
               {0.00001, "0.00001"},
               {1e-7, "1e-7"},
               {2.5e-7, "2.5e-7"},
               {123456.789, "123456.789"},
               {1.7976931348623157e308, "1.7976931348623157e308"}};
  for (const auto& c : cases) EXPECT_EQ(float_text(c.in), c.out) << c.in;
}

TEST(Wire, ObjectsSortedIntegersPlainStringsEscaped) {
  EXPECT_EQ(wire::write(J(R"({"b":1,"a":[true,null,-6000.0,2],"c":"q\"\\\n\u0001é"})")),
            "{\"a\":[true,null,-6000.0,2],\"b\":1,\"c\":\"q\\\"\\\\\\n\\u0001é\"}");
  // The largest unsigned 64-bit value; passing through a double would round it.
  EXPECT_EQ(wire::write(J("18446744073709551615")), "18446744073709551615");
}

TEST(Wire, InvalidUtf8BecomesReplacementCharacters) {
  // The literal is split because a hex escape would take the following "b" as another digit.
  EXPECT_EQ(plv_base::utf8::lossy_subparts("a\xff"
                             "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(plv_base::utf8::lossy_subparts("\xE2\x82"), "\xEF\xBF\xBD");  // cut sequence: one replacement
  EXPECT_EQ(plv_base::utf8::lossy_subparts("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
  EXPECT_EQ(plv_base::utf8::lossy_subparts("é€😀"), "é€😀");
}

TEST(Wire, LowerTrimAndCount) {
  // The last sigma becomes the word-final form, so lowering depends on a letter's place in its
  // word.
  EXPECT_EQ(wire::lower("ALIGN Ünïcode ΣΑΣ"), "align ünïcode σας");
  EXPECT_EQ(plv_base::utf8::trim_white_space(" \t\u00a0x y\n "), "x y");
  EXPECT_EQ(plv_base::utf8::char_count("aé😀"), 3u);
}

}  // namespace wire_test
