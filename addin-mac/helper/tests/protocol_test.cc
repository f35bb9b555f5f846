/*
 * Checks the text the helper exchanges with the VBA, and the guard and command line around it, by
 * calling the functions directly without a socket. Strings and JSON values go through the escaping
 * and flattening functions, and shape specs become tab-separated lines, all compared character by
 * character. The guard tests send request lines through h::answer with one Guard and one Helper; a
 * feature switched off stays off in that Guard, so the order of the calls within a test matters.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>

#include "plv_pptx_mac_helper/answer.h"
#include "plv_pptx_mac_helper/chart_text.h"
#include "plv_pptx_mac_helper/cli.h"
#include "plv_pptx_mac_helper/vba_frame.h"

namespace protocol_test {

namespace h = plv_pptx_mac_helper;

// The VBA form is plain ASCII, with characters beyond 16 bits written as a surrogate pair: U+1F600
// less 0x10000 is 0xF600, whose upper ten bits give d83d and lower ten de00. Each table row must
// survive both directions.
TEST(ChartText, EscapesForTheVbaAndBack) {
  struct Case {
    std::string text, vba;
  };
  const std::vector<Case> cases{
      {"plain", "plain"},
      {"a\tb\nc\\d", "a\\tb\\nc\\\\d"},
      {"caf\xC3\xA9", "caf\\u00e9"},
      {"\xF0\x9F\x98\x80", "\\ud83d\\ude00"},
      {"x\x01y", "x\\u0001y"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(h::chart::vba_text(c.text), c.vba);
    EXPECT_EQ(h::chart::from_vba(c.vba), c.text);
  }
  // Kept out of the table because it cannot come back: the dropped character is lost.
  EXPECT_EQ(h::chart::vba_text("a\r\nb"), "a\\nb");  // carriage returns are dropped
  // Malformed escapes stay as written.
  EXPECT_EQ(h::chart::from_vba("a\\qb"), "a\\qb");
  EXPECT_EQ(h::chart::from_vba("\\u12"), "\\u12");
  EXPECT_EQ(h::chart::from_vba("end\\"), "end\\");
  // The literal is split because "c" is a hex digit and would otherwise be read as part of \x1F.
  // Unlike the VBA form, the clean form turns tabs and other control characters into spaces but
  // leaves a carriage return alone.
  EXPECT_EQ(h::chart::clean_utf8("a\tb\x1F"
                                 "c\nd\re"),
            "a b c\\nd\re");
}

// The appending forms write after what the text holds already; the cases
// put replaced bytes first, last, side by side and alone.
TEST(ChartText, AppendingFormsWriteAfterWhatIsThere) {
  // One input with its expected result in both forms. The last row shows how they differ: the
  // clean form keeps "é" and a single backslash, while the VBA form escapes both.
  struct Case {
    std::string text, clean, vba;
  };
  const std::vector<Case> cases{
      {"", "", ""},
      {"\t", " ", "\\t"},
      {"\n\n", "\\n\\n", "\\n\\n"},
      {"a\t\x1F\nb", "a  \\nb", "a\\t\\u001f\\nb"},
      {"\nlead", "\\nlead", "\\nlead"},
      {"trail\t", "trail ", "trail\\t"},
      {"caf\xC3\xA9\\", "caf\xC3\xA9\\", "caf\\u00e9\\\\"},
  };
  for (const auto& c : cases) {
    std::string clean = "head|";
    h::chart::append_clean_utf8(clean, c.text);
    EXPECT_EQ(clean, "head|" + c.clean) << c.text;
    std::string vba = "head|";
    h::chart::append_vba_text(vba, c.text);
    EXPECT_EQ(vba, "head|" + c.vba) << c.text;
  }
}

TEST(VbaFrame, FlattensArgumentsIntoKeyLines) {
  std::string out;
  h::vba_frame::lines(out, "chartId", plv_json::Value("A\tB"));
  h::vba_frame::lines(out, "x",
                      plv_json::parse_or(R"({"b":1,"a":[true,null,2.5],"e":[],"n":null})"));
  // A null writes no line but still counts in the array, so 2.5 stays at x.a.2. The empty array
  // writes nothing either, and "a" comes before "b" although the input has them the other way
  // round.
  EXPECT_EQ(out, "chartId\tA\\tB\nx.a.0\ttrue\nx.a.2\t2.5\nx.b\t1\n");
}

TEST(RandomId, IsAVersionFourUuid) {
  // The third group must start with the version digit 4 and the fourth with 8, 9, a or b, which
  // are the variant bits 10.
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    auto id = h::random_id();
    EXPECT_TRUE(std::regex_match(id, form)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 50u);
}

TEST(FeatureGuard, FeaturesAndTheTestHook) {
  using h::guard::Feature;
  // The whole first word decides, not a prefix: "menu" belongs to the ribbon but "menus" to the
  // overlay. An empty line counts as overlay.
  const std::vector<std::pair<std::string, Feature>> cases{
      {"hello", Feature::Lifecycle}, {"menu\tx", Feature::Ribbon},
      {"menus", Feature::Overlay},   {"op\tPing", Feature::Automation},
      {"Sheet", Feature::Overlay},   {"gspoll", Feature::DataSheet},
      {"", Feature::Overlay},
  };
  for (const auto& [line, f] : cases) EXPECT_EQ(h::guard::feature_of(line), f) << line;

  // The process id keeps test runs going on at the same time out of each other's folder.
  const auto dir =
      std::filesystem::temp_directory_path() / ("plv-guard-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto hook = dir / "test-panic";
  { std::ofstream(hook) << "hello\n"; }
  h::protocol::Helper helper(h::chart::Cx{}, [] { return std::string("id"); });
  h::guard::Guard guard;
  guard.arm_test_panic(hook.string());
  const std::string off =
      "E\tfeature_off\tPlotvane's lifecycle is off for this session after an internal error\n";
  // An ordinary bad request does not set off the armed hook, which names only "hello".
  EXPECT_EQ(h::answer(guard, helper, "bogus"), "E\tbad_request\tunknown request bogus\n");
  EXPECT_EQ(h::answer(guard, helper, "hello"), off);
  // The hook file is used up by the first fault, so the refusals that follow come from the guard's
  // own state and not from a second fault.
  EXPECT_FALSE(std::filesystem::exists(hook));
  EXPECT_EQ(h::answer(guard, helper, "hello"), off);  // stays off
  // "contrast" belongs to the same feature as "hello" and is refused with it, though it never
  // failed itself.
  EXPECT_EQ(h::answer(guard, helper, "contrast"), off);
  EXPECT_EQ(h::answer(guard, helper, "types").rfind("Y\tBar Charts\tstackedBar\tStacked Bar\n", 0),
            0u);  // ribbon still on
  std::filesystem::remove_all(dir);
}

// A step done outside the handler (the main loop's preparing of a worker's
// work) is caught like a request: its fault switches only its feature off,
// and a switched-off feature's steps no longer run.
TEST(FeatureGuard, AStepsFaultSwitchesItsFeatureOff) {
  using h::guard::Feature;
  h::protocol::Helper helper(h::chart::Cx{}, [] { return std::string("id"); });
  h::guard::Guard guard;
  int ran = 0;
  EXPECT_TRUE(guard.run_step(Feature::Overlay, "new", [&] { ++ran; }));
  EXPECT_FALSE(guard.run_step(Feature::Overlay, "new", [&] {
    ++ran;
    throw std::runtime_error("bad picker document");
  }));
  EXPECT_TRUE(guard.is_off(Feature::Overlay));
  EXPECT_FALSE(guard.is_off(Feature::Lifecycle));
  EXPECT_FALSE(guard.run_step(Feature::Overlay, "new", [&] { ++ran; }));
  // The first step and the throwing one counted; the third was refused before its body ran.
  EXPECT_EQ(ran, 2);
  // Requests share the state that run_step changed, so an overlay request is now refused while
  // "hello" still works.
  EXPECT_EQ(h::answer(guard, helper, "new\t720\t540"),
            "E\tfeature_off\tPlotvane's overlay is off for this session after an internal error\n");
  EXPECT_EQ(h::answer(guard, helper, "hello").rfind("ok\t", 0), 0u);
}

TEST(OnceMode, AnswersRequestLinesAndCarriesTheirValues) {
  std::ostringstream out, err;
  EXPECT_EQ(h::run_main({"--no-fonts", "--once"}, out, err), 0);
  EXPECT_EQ(out.str(), "");
  out.str("");
  // Arguments that are not options are request lines, answered in turn, and options may stand
  // between them. No value is at hand for {I} here, so it is replaced by nothing and "x{I}y" is
  // asked as "xy".
  EXPECT_EQ(h::run_main({"--once", "hello", "--no-fonts", "x{I}y"}, out, err), 0);
  const std::string text = out.str();
  EXPECT_EQ(text.rfind("ok\t1\t1.9.23\nT\t", 0), 0u) << text;
  EXPECT_NE(text.find("E\tbad_request\tunknown request xy\n"), std::string::npos) << text;
  EXPECT_NE(err.str().find("fonts "), std::string::npos);

  std::ostringstream out2, err2;
  // Without a machine-wide installation there is nothing to register.
  EXPECT_EQ(h::run_main({"register"}, out2, err2), 1);
  EXPECT_EQ(err2.str().rfind("register: PlotvaneExcel.scpt: ", 0), 0u) << err2.str();
  EXPECT_EQ(h::default_socket_path("/home/u"),
            "/home/u/Library/Containers/com.microsoft.Powerpoint/Data/Plotvane/helper.sock");
}

}  // namespace protocol_test

#include "plv_pptx_mac_helper/shape_line.h"

namespace protocol_test {

// One spec is changed from check to check, so fields that are not set again, such as the name and
// the box, carry over. A missing fill or line is written as -1, and opacity is written as its
// complement: 0.7 becomes 0.3000.
TEST(ShapeLine, WritesEveryFieldInItsFixedForm) {
  plv_pptx_ui::plan::ShapeSpec s;
  s.name = "segment-0-2#o700";
  s.x = 12.5, s.y = 0.00004, s.w = 30, s.h = -1.25;
  s.fill = 10053171;
  s.opacity = 0.7;
  EXPECT_EQ(h::chart::shape_line(s),
            "S\tsegment-0-2#o700\trect\t12.5000\t0.0000\t30.0000\t-1.2500\t10053171\t-1\t0."
            "000\t1\t0.3000");
  s.kind = plv_pptx_ui::plan::ShapeKind::Text;
  s.fill.reset();
  s.opacity = 1;
  s.line = std::make_pair(255u, 0.75);
  s.text = plv_pptx_ui::plan::TextStyle{"a\tb", "Arial", 9,     true,  false,       255,
                                        2,      270,     false, false, {0, 0, 0, 0}};
  EXPECT_EQ(
      h::chart::shape_line(s),
      "S\tsegment-0-2#o700\ttext\t12.5000\t0.0000\t30.0000\t-1.2500\t-1\t255\t0.750\t1\t0.0000"
      "\ta\\tb\tArial\t9.000\t1\t0\t255\t2\t270.000\t0\t0");
  s.kind = plv_pptx_ui::plan::ShapeKind::Freeform;
  s.path = std::vector<plv_pptx_scene::PathSeg>{plv_pptx_scene::PathSeg::move(0, 0),
                                                plv_pptx_scene::PathSeg::quad(1, 2, 3.0004, 0.0625),
                                                plv_pptx_scene::PathSeg::close()};
  // Path numbers get three decimals, and 0.0625, an exact tie in binary, goes to the even digit:
  // 0.062. Only the path is searched for, as the other fields are checked above.
  EXPECT_NE(h::chart::shape_line(s).find("\tM 0.000 0.000|Q 1.000 2.000 3.000 0.062|Z"),
            std::string::npos);
}

}  // namespace protocol_test

namespace protocol_test {

// The coordinates are written exactly as the C library's "%.4f" writes them,
// the form the add-in's earlier lines were recorded in: ties of the binary
// value to even, the sign of a negative zero or of a value that rounds to
// zero kept, every digit of a huge value, and the library's words for
// non-finite values.
TEST(ShapeLine, WritesCoordinatesAsPrintfDoes) {
  const double cases[] = {0.0,
                          -0.0,
                          0.00005,
                          0.00015,
                          -0.00004,
                          2.00005,
                          1234.56785,
                          1e-300,
                          -1e-300,
                          1e300,
                          -1.7e308,
                          0.1 + 0.2,
                          12345678.123456789,
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
  for (double v : cases) {
    plv_pptx_ui::plan::ShapeSpec s;
    s.name = "n";
    s.x = v;
    const std::string line = h::chart::shape_line(s);
    // Large enough for the longest case: -1.7e308 prints as a sign, 309 digits, a point and 4
    // decimals, 315 characters and the closing NUL.
    char expected[400];
    std::snprintf(expected, sizeof expected, "%.4f", v);
    // The x field follows the line's letter, the name and the kind, which is "rect" unless set, so
    // it starts at character 9 and ends at the next tab.
    const std::size_t start = std::string("S\tn\trect\t").size();
    // Stops here on a line that is too short, since substr throws when its start lies past the
    // end.
    ASSERT_GE(line.size(), start) << v;
    EXPECT_EQ(line.substr(start, line.find('\t', start) - start), expected) << v;
  }
}

}  // namespace protocol_test
