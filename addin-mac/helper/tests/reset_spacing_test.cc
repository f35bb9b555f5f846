// ResetSpacing drops a chart's manual gap overrides: loaded from its slide
// entry, written as an ordinary write, and reported with the paths.
#include <gtest/gtest.h>

#include "plv_json/json.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/auth.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/protocol.h"

namespace reset_spacing_test {

namespace h = plv_pptx_mac_helper;
using plv_json::Value;

// Each test builds its own Helper and drives it in-process through handle, with no socket. The
// sign-in phase is set through a free function and not held by the Helper, so the constructor
// signs in anew; otherwise a test that signs out would affect the next one.
struct Fixture {
  h::protocol::Helper helper{h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr},
                             [] { return std::string("new"); }};
  Fixture() { h::auth::set_phase(plv_pptx_ui::auth::SignedIn{}); }
  // The answer's lines before its "J" line, and the result.
  std::pair<std::string, Value> op(const Value& args) {
    auto r = helper.handle("op\tResetSpacing\t" + plv_json::dump(args));
    // A request the protocol itself refuses fails the test here and returns an empty pair.
    // Refusals of the operation arrive instead as an "error" object in the result.
    if (!std::holds_alternative<std::string>(r)) {
      ADD_FAILURE() << std::get<h::protocol::Error>(r).message;
      return {};
    }
    const std::string a = std::get<std::string>(r);
    // When no write lines precede the result, "J" stands at offset 0 and the first half of the
    // pair is empty.
    const auto j = a.rfind("J\t");
    return {a.substr(0, j), plv_json::parse_or(std::string_view(a).substr(j + 2))};
  }
};

// The document travels as a string of JSON inside the JSON arguments. The reference "pptcom:c"
// names the chart that the helper holds as "c".
Value entry(const Value& document) {
  Value args = Value::object();
  args["chart_ref"] = "pptcom:c";
  Value e = Value::object();
  e["chart_ref"] = "pptcom:c";
  e["doc"] = plv_json::dump(document);
  e["left"] = 10;
  e["top"] = 20;
  args["charts"] = Value::array({e});
  return args;
}

TEST(ResetSpacing, RemovesOverridesAndReportsThePaths) {
  Fixture f;
  Value d = plv_pptx_engine::document::default_document();
  d["title"]["spacing"] = plv_json::must_parse(R"({"edge":2,"inner":1.5})");
  d["legend"]["spacing"] = plv_json::must_parse(R"({"edge":0.5})");
  auto [lines, result] = f.op(entry(d));
  ASSERT_EQ(result["ok"], Value(true)) << plv_json::dump(result);
  EXPECT_EQ(result["changed"], Value(true));
  // Each spacing object is reported once as a whole, although the title's had two keys.
  EXPECT_EQ(plv_json::dump(result["paths"]), R"(["title.spacing","legend.spacing"])");
  const auto* chart = f.helper.held("c");
  ASSERT_TRUE(chart);
  EXPECT_EQ(result["version"], Value(chart->committed_hash));
  EXPECT_FALSE(chart->document["title"].contains("spacing"));
  EXPECT_FALSE(chart->document["legend"].contains("spacing"));
  // An ordinary write of the held chart.
  EXPECT_EQ(lines.rfind("D\t", 0), 0u);
  EXPECT_NE(lines.find("\nI\tc\n"), std::string::npos);

  // Nothing left to reset: no write lines.
  auto [again, second] = f.op(entry(chart->document));
  EXPECT_EQ(again, "");
  // The whole answer is compared, so an unchanged chart must report neither "version" nor "paths".
  EXPECT_EQ(plv_json::dump(second), R"({"changed":false,"chart_ref":"pptcom:c","ok":true})");
}

TEST(ResetSpacing, UnknownChartsAndBrokenEntries) {
  Fixture f;
  Value args = Value::object();
  args["chart_ref"] = "pptcom:nope";
  auto [lines, result] = f.op(args);
  EXPECT_EQ(lines, "");
  EXPECT_EQ(result["error"]["code"], Value("not_found"));
  Value broken = entry(plv_pptx_engine::document::default_document());
  // Only the inner document is cut off; the arguments around it remain valid JSON.
  broken["charts"][0]["doc"] = "{\"chartType\":";
  EXPECT_EQ(f.op(broken).second["error"]["code"], Value("document"));
  h::auth::set_phase(plv_pptx_ui::auth::SignedOut{});
  // The same arguments gave "not_found" while signed in, so the sign-in check comes before the
  // chart lookup.
  EXPECT_EQ(f.op(args).second["error"]["code"], Value("signed_out"));
}

}  // namespace reset_spacing_test

namespace reset_spacing_test {

TEST(SpacingWrites, PathWritesOfGapsAreCheckedAndRounded) {
  Fixture f;
  ASSERT_EQ(f.helper.handle("load\tc\t0\t0\t" + plv_json::dump(plv_pptx_engine::document::default_document())).index(),
            0u);
  // Read afresh for each request, because the accepted write before it has changed the document.
  auto version = [&] { return f.helper.held("c")->committed_hash; };
  // A gap above the range is accepted and lowered to the limit, 9.5 to 6, while the negative one
  // further down is refused.
  ASSERT_EQ(f.helper.handle("set\tc\t" + version() + "\ttitle.spacing.edge\t9.5").index(), 0u);
  EXPECT_EQ(f.helper.held("c")->document["title"]["spacing"]["edge"], Value(6.0));
  // Gaps are kept to two decimals: 1.236 becomes 1.24.
  ASSERT_EQ(f.helper.handle("set\tc\t" + version() + "\tlegend.spacing.inner\t1.236").index(), 0u);
  EXPECT_EQ(f.helper.held("c")->document["legend"]["spacing"]["inner"], Value(1.24));
  const auto refused = f.helper.handle("set\tc\t" + version() + "\ttitle.spacing.inner\t-1");
  ASSERT_EQ(refused.index(), 1u);
  EXPECT_EQ(std::get<h::protocol::Error>(refused).message, "title.spacing.inner takes 0 to 6 em or null");
  // Both overrides go with one reset.
  Value args = Value::object();
  // No "charts" entry is passed this time; the reset works on the chart held since the load.
  args["chart_ref"] = "pptcom:c";
  EXPECT_EQ(plv_json::dump(f.op(args).second["paths"]), R"(["title.spacing","legend.spacing"])");
}

}  // namespace reset_spacing_test
