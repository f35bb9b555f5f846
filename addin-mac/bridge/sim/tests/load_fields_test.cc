// Where a chart sits on the slide travels from the VBA's slide description
// through the bridge's "load" request into the helper's chart session. The
// three readers are separate code, so one test holds them together: a chart
// written at a place, described by the simulated VBA and loaded into a fresh
// helper comes back with the same anchor and the same shapes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "plv_json/json.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/protocol.h"
#include "plvmac/bridge.h"
#include "plvmac_sim/deck.h"

namespace load_fields_test {

namespace h = plv_pptx_mac_helper;

h::chart::Cx cx() {
  return h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr};
}

std::string handled(h::protocol::Helper& helper, const std::string& line) {
  auto r = helper.handle(line);
  if (auto* e = std::get_if<h::protocol::Error>(&r)) {
    ADD_FAILURE() << line.substr(0, 40) << ": " << e->code << " " << e->message;
    return {};
  }
  return std::get<std::string>(r);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::string example(const std::string& name) {
  std::ifstream in(std::string(PLV_SOURCE_DIR) + "/examples/" + name + ".json");
  std::stringstream ss;
  ss << in.rdbuf();
  return plv_json::dump(plv_json::parse_or(ss.str()));
}

TEST(LoadFields, AChartIsLoadedWherePowerPointShowsIt) {
  struct Case {
    std::string example;
    double left, top;  // where its top-left shape is put
  } cases[] = {
      {"stacked-bar-revenue", 0, 0},         {"stacked-bar-revenue", 100, 80},
      {"pie-costs", 12.5, 300.25},           {"line-users", -40, -15.5},  // partly off the slide
      {"clustered-bar-annotated", 700, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.example + " at " + std::to_string(c.left) + ", " + std::to_string(c.top));
    const std::string doc = example(c.example);
    ASSERT_GT(doc.size(), 20u);
    // The add-in writes the chart at the place.
    h::protocol::Helper first(cx(), [] { return std::string("x"); });
    char place[64];
    std::snprintf(place, sizeof place, "%.3f\t%.3f", c.left, c.top);
    const std::string v = handled(first, "load\tc1\t" + std::string(place) + "\t" + doc);
    ASSERT_EQ(v.rfind("V\t", 0), 0u) << v.substr(0, 80);
    const std::string version = v.substr(2, v.find('\n') - 2);
    plvmac_sim::Deck deck;
    ASSERT_EQ(plv_base::error_of(deck.apply(handled(first, "redraw\tc1\t" + version))),
              std::nullopt);

    // The VBA describes the slide; the bridge reads its charts and asks.
    const auto charts = plvmac::slide_charts(lines_of(deck.description()));
    ASSERT_EQ(charts.size(), 1u);
    EXPECT_TRUE(charts[0].placed);
    EXPECT_NEAR(std::stod(charts[0].left), c.left, 0.001);
    EXPECT_NEAR(std::stod(charts[0].top), c.top, 0.001);
    const std::string request = plvmac::load_request(charts[0]);

    // A helper that never saw the chart reads the request.
    h::protocol::Helper next(cx(), [] { return std::string("y"); });
    (void)handled(next, request);
    const h::chart::Chart* was = first.held("c1");
    const h::chart::Chart* now = next.held("c1");
    ASSERT_TRUE(was && now);
    EXPECT_NEAR(now->anchor_left, was->anchor_left, 0.001);
    EXPECT_NEAR(now->anchor_top, was->anchor_top, 0.001);
    EXPECT_EQ(now->shape_order, was->shape_order);
    EXPECT_EQ(now->shape_lines, was->shape_lines);

    // Moved or resized, the chart is asked for again; described the same, not.
    auto moved = charts[0];
    moved.left = "1" + moved.left;
    auto resized = charts[0];
    resized.width += "1";
    EXPECT_NE(plvmac::load_key(moved), plvmac::load_key(charts[0]));
    EXPECT_NE(plvmac::load_key(resized), plvmac::load_key(charts[0]));
    EXPECT_EQ(plvmac::load_key(plvmac::slide_charts(lines_of(deck.description()))[0]),
              plvmac::load_key(charts[0]));
  }
}

}  // namespace load_fields_test
