// The native picker's requests: opening at a scale, events, the answer's
// header, nodes and paint lines, inserts and the defaults they leave.
#include <gtest/gtest.h>

#include <sstream>

#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/auth.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/picker.h"
#include "plv_pptx_mac_helper/protocol.h"

namespace picker_request_test {

namespace h = plv_pptx_mac_helper;
using h::protocol::Error;

struct Fixture {
  Fixture() {
    h::auth::set_phase(plv_pptx_ui::auth::SignedOut{});
    h::picker::remember(std::nullopt);
    (void)h::picker::take_defaults();
  }
  h::protocol::Helper helper{
      h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr},
      [] { return std::string("c1"); }};
  std::string ok(std::string_view line) {
    auto r = helper.handle(line);
    if (auto* e = std::get_if<Error>(&r)) {
      ADD_FAILURE() << line << ": " << e->message;
      return {};
    }
    return std::get<std::string>(r);
  }
  std::string err(std::string_view line) {
    auto r = helper.handle(line);
    if (auto* e = std::get_if<Error>(&r)) {
      EXPECT_EQ(e->code, "bad_request");
      return e->message;
    }
    ADD_FAILURE() << line << " answered";
    return {};
  }
};

std::vector<std::string> lines(const std::string& text, char first) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l[0] == first && l.size() > 1 && l[1] == '\t') out.push_back(l);
  }
  return out;
}

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string f; std::getline(in, f, '\t');) out.push_back(f);
  return out;
}

TEST(PickerRequest, OpenScaleAndErrors) {
  Fixture f;
  // Whatever an earlier case left open, a fresh process starts closed: here
  // only the refusal texts are checked.
  EXPECT_EQ(f.err("ip\topen\tabc"), "ip open needs a number at 1");
  EXPECT_EQ(f.err("ip\topen"), "ip open needs a number at 1");
  const std::string half = f.ok("ip\topen\t0.5\t1");
  EXPECT_EQ(lines(half, 'A').at(0), "A\t640\t550\t0\t0\t-1\t52");
  const std::string two = f.ok("ip\topen\t2.00\t0");
  EXPECT_EQ(lines(two, 'A').at(0), "A\t1280\t1100\t0\t0\t-1\t104");
  const auto nodes = lines(two, 'a');
  EXPECT_EQ(nodes.front(), "a\ttab1\t40\t192\t480\t248\tChart defaults: Plain chart");
  EXPECT_EQ(nodes.back(), "a\tbutton\t1068\t1014\t1240\t1074\tClose");
  EXPECT_FALSE(lines(two, 'o').empty());
  EXPECT_EQ(f.err("ip\tzoom"), "ip zoom?");
  EXPECT_EQ(f.err("ip"), "ip ?");
  EXPECT_EQ(f.err("ip\tkey\tleft"), "ip key left?");
  EXPECT_EQ(f.err("ip\tmove\t1"), "ip move needs a number at 2");
  EXPECT_EQ(f.err("ip\tpress\tx"), "ip press needs a number at 1");
}

TEST(PickerRequest, HoverFocusAndInsert) {
  Fixture f;
  f.ok("ip\topen\t1\t0");
  // Over the first chart type tile, then off the window.
  const std::string over = f.ok("ip\tmove\t270\t140");
  const std::string off = f.ok("ip\tmove\t-1\t-1");
  EXPECT_NE(over, off);
  EXPECT_EQ(off, f.ok("ip\tpaint"));
  const std::string last = f.ok("ip\tkey\ttab\t1");
  const auto header = fields(lines(last, 'A').at(0));
  EXPECT_EQ(std::stoul(header[5]), lines(last, 'a').size() - 1);
  // Plain chart chosen (the only set), then a pie: the insert is plain and
  // nothing is remembered.
  const std::string pie = f.ok("ip\tclick\t270\t" + std::to_string(410 + 5));
  EXPECT_EQ(fields(lines(pie, 'A').at(0))[4], "1");
  EXPECT_EQ(lines(pie, 'I').at(0), "I\tpie");
  EXPECT_EQ(h::picker::remembered(), std::nullopt);
  EXPECT_TRUE(std::holds_alternative<h::picker::Plain>(h::picker::take_defaults()));
  // Later inserts without a picker follow what is remembered.
  EXPECT_TRUE(std::holds_alternative<h::picker::Default>(h::picker::take_defaults()));
  h::picker::remember("none");
  EXPECT_TRUE(std::holds_alternative<h::picker::Plain>(h::picker::take_defaults()));
  h::picker::remember("s9");
  auto set = h::picker::take_defaults();
  ASSERT_TRUE(std::holds_alternative<h::picker::Set>(set));
  EXPECT_EQ(std::get<h::picker::Set>(set).id, "s9");
  // Escape closes without an insert; the pending defaults stay untouched.
  h::picker::remember(std::nullopt);
  f.ok("ip\topen\t1\t0");
  const std::string esc = f.ok("ip\tkey\tescape\t0");
  EXPECT_EQ(fields(lines(esc, 'A').at(0))[4], "1");
  EXPECT_TRUE(lines(esc, 'I').empty());
  // A press beyond the last control changes nothing.
  EXPECT_EQ(fields(lines(f.ok("ip\tpress\t999"), 'A').at(0))[4], "0");
}

TEST(PickerRequest, TemplateInsertLeavesTheDocument) {
  Fixture f;
  f.ok("ip\topen\t1\t0");
  f.ok("ip\tclick\t440\t85");  // the Templates tab
  const std::string page = f.ok("ip\tpaint");
  std::size_t first_template = 0;
  const auto nodes = lines(page, 'a');
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].find("\tInsert template ") != std::string::npos) {
      first_template = i;
      break;
    }
  }
  ASSERT_GT(first_template, 0u) << "the starter templates are listed";
  const std::string inserted = f.ok("ip\tpress\t" + std::to_string(first_template));
  EXPECT_NE(inserted.find("\nI\t\n"), std::string::npos);
  auto taken = h::picker::take_defaults();
  ASSERT_TRUE(std::holds_alternative<h::picker::Document>(taken));
  // The insert that follows makes that document into the new chart.
  h::picker::choose(taken);
  f.ok("new\t960\t540\t");
  ASSERT_TRUE(f.helper.held("c1"));
  EXPECT_TRUE(plv_json::equal(f.helper.held("c1")->document["chartType"],
                              std::get<h::picker::Document>(taken).document["chartType"]));
}

}  // namespace picker_request_test
