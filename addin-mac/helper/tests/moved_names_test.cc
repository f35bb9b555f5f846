// Moving a chart on the slide never renames its shapes: merged segment
// freeforms keep the digest of their path relative to the frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "plv_json/json.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_engine/text/measure.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/ribbon.h"

namespace moved_names_test {

namespace h = plv_pptx_mac_helper;
using plv_json::Value;

std::vector<std::string> names_at(const Value& document, double left, double top) {
  const h::chart::Cx cx{plv_pptx_engine::document::default_measurements(), nullptr};
  auto laid = h::chart::lay_out(document, cx);
  if (auto* e = std::get_if<std::string>(&laid)) {
    ADD_FAILURE() << *e;
    return {};
  }
  std::vector<std::string> out;
  for (const auto& s : h::chart::specs_for(std::get<plv_pptx_scene::Scene>(laid), cx, left, top))
    out.push_back(s.name);
  return out;
}

// Stacked horizontal bars with negative values: the case whose merged
// freeforms were renamed by a move.
Value negative_stacked() {
  Value d = *plv_pptx_engine::document::document_for("stackedBar");
  d["orientation"] = "horizontal";
  Value rows = Value::array();
  rows.push_back(plv_json::parse_or(R"(["","Q1","Q2","Q3","Q4"])"));
  rows.push_back(plv_json::parse_or(R"(["North",-12.3,20.7,-15.1,8.9])"));
  rows.push_back(plv_json::parse_or(R"(["South",15.5,-10.25,25.3,-3.7])"));
  rows.push_back(plv_json::parse_or(R"(["East",7.1,9.9,-4.4,12.6])"));
  d["seriesData"] = rows;
  return d;
}

TEST(MovedCharts, KeepTheirShapeNames) {
  std::vector<std::pair<std::string, Value>> docs;
  for (const auto& t : h::ribbon::chart_types()) {
    if (auto d = plv_pptx_engine::document::document_for(t.key))
      docs.emplace_back(std::string(t.key), *d);
  }
  docs.emplace_back("negative stacked horizontal", negative_stacked());
  Value vertical = negative_stacked();
  vertical["orientation"] = "vertical";
  docs.emplace_back("negative stacked vertical", vertical);
  int merged = 0;
  for (const auto& [kind, doc] : docs) {
    const auto base = names_at(doc, 0, 0);
    for (const auto& n : base)
      merged += n.rfind("segments-", 0) == 0 && n.find('#') != std::string::npos;
    for (const auto& [dx, dy] :
         {std::pair{100.0, 50.0}, {0.1, 0.2}, {333.33, 77.7}, {-20.05, 400.45}}) {
      EXPECT_EQ(names_at(doc, dx, dy), base) << kind << " at " << dx << ", " << dy;
    }
  }
  EXPECT_GT(merged, 0);  // the case is exercised
}

// Counts the texts the plan asks about, answering like a narrow font.
class Counting final : public plv_pptx_engine::text::MeasureText {
 public:
  plv_pptx_engine::text::MeasureResult measure(std::string_view t,
                                               const plv_pptx_engine::text::Font&) override {
    ++calls;
    return plv_pptx_engine::text::TextBox{5.0 * static_cast<double>(t.size()), 12, 1};
  }
  plv_pptx_engine::text::WrapResult wrap(std::string_view t, const plv_pptx_engine::text::Font&,
                                         double) override {
    ++calls;
    return plv_pptx_engine::text::Wrapped{
        {std::string(t)}, 5.0 * static_cast<double>(t.size()), 12, 1};
  }
  bool has_face(const plv_pptx_engine::text::Font&) override { return true; }
  int calls = 0;
};

TEST(MovedCharts, ArePlannedOnce) {
  // The merged names of a moved chart come from its own coordinates, not
  // from a second plan at the origin (its text fitting above all), so a
  // moved chart asks about its texts as often as one at the origin.
  const Value doc = negative_stacked();
  const h::chart::Cx plain{plv_pptx_engine::document::default_measurements(), nullptr};
  auto laid = h::chart::lay_out(doc, plain);
  ASSERT_TRUE(std::holds_alternative<plv_pptx_scene::Scene>(laid));
  const auto& scene = std::get<plv_pptx_scene::Scene>(laid);
  auto calls_at = [&](double left, double top) {
    Counting counting;
    const h::chart::Cx cx{plv_pptx_engine::document::default_measurements(), &counting};
    const auto specs = h::chart::specs_for(scene, cx, left, top);
    EXPECT_TRUE(std::any_of(specs.begin(), specs.end(),
                            [](const auto& s) { return s.name.rfind("segments-", 0) == 0; }));
    return counting.calls;
  };
  const int at_origin = calls_at(0, 0);
  EXPECT_GT(at_origin, 0);
  EXPECT_EQ(calls_at(100, 50), at_origin);
}

}  // namespace moved_names_test
