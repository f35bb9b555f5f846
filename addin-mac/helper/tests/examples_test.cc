// The sample charts of examples/ are the first charts a new user sees: plan
// every one of them as the main job does and check what a user would look at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/coretext.h"
#include "plv_pptx_mac_helper/parity.h"
#include "plv_base/number_text.h"

namespace examples_test {

namespace h = plv_pptx_mac_helper;
namespace fs = std::filesystem;
using plv_json::Value;

const fs::path kExamples = fs::absolute(PLV_TEST_DATA_DIR).parent_path().parent_path().parent_path().parent_path() / "examples";

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

Value parse_file(const fs::path& p) {
  auto parsed = plv_json::parse(read(p));
  if (auto* v = std::get_if<Value>(&parsed)) return std::move(*v);
  ADD_FAILURE() << p << " is not JSON";
  return Value();
}

double num(const Value& object, std::string_view a, std::string_view b) {
  const Value* v = plv_json::find_path(object, {a, b});
  return v != nullptr && v->is_number() ? plv_json::as_double(*v) : NAN;
}

std::string str(const Value* v) { return v != nullptr && v->is_string() ? v->get<std::string>() : std::string(); }

struct Planned {
  Value document;
  std::map<std::string, const Value*> by_id;
  Value scene;
};

// Plans every example once, with the installed fonts, as the main job does.
class Examples : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    out_ = fs::temp_directory_path() / ("plv-examples-" + std::to_string(::getpid()));
    fs::remove_all(out_);
    ::setenv("PLV_CACHE_DIR", (out_ / "cache").c_str(), 1);
    std::vector<std::string> args{(out_ / "plan").string()};
    for (const auto& e : fs::directory_iterator(kExamples)) {
      if (e.path().extension() == ".json") {
        args.push_back(e.path().string());
        ++files_;
      }
    }
    std::ostringstream err;
    planned_ = h::parity::run(args, std::make_unique<h::coretext::CoreText>(), err);
    errors_ = err.str();
    for (std::size_t i = 1; i < args.size(); ++i) {
      const std::string name = h::parity::chart_name(args[i]);
      Planned& p = charts_[name];
      p.document = parse_file(args[i]);
      p.scene = parse_file(out_ / "plan" / (name + ".scene.json"));
      if (const Value* els = plv_json::find(p.scene, "elements"); els != nullptr && els->is_array()) {
        for (const Value& e : *els) p.by_id[str(plv_json::find(e, "id"))] = &e;
      }
    }
  }
  static void TearDownTestSuite() { fs::remove_all(out_); }

  static const Planned& chart(const std::string& name) {
    auto it = charts_.find(name);
    EXPECT_NE(it, charts_.end()) << name;
    static const Planned kNone;
    return it == charts_.end() ? kNone : it->second;
  }

  static inline fs::path out_;
  static inline std::size_t files_ = 0;
  static inline std::variant<std::size_t, std::string> planned_;
  static inline std::string errors_;
  static inline std::map<std::string, Planned> charts_;
};

TEST_F(Examples, EveryExamplePlansWithItsTitleDrawn) {
  ASSERT_TRUE(std::holds_alternative<std::size_t>(planned_));
  EXPECT_EQ(std::get<std::size_t>(planned_), files_) << errors_;
  EXPECT_GE(files_, 20u);
  for (const auto& [name, p] : charts_) {
    auto it = p.by_id.find("title");
    ASSERT_NE(it, p.by_id.end()) << name << " draws no title";
    EXPECT_FALSE(str(plv_json::find_path(*it->second, {"text", "content"})).empty()) << name;
  }
}

TEST_F(Examples, NoDrawnBarFallsBackToTheDefaultGrey) {
  for (const auto& [name, p] : charts_) {
    for (const auto& [id, e] : p.by_id) {
      if (str(plv_json::find(*e, "kind")) != "segment") continue;
      const Value* visible = plv_json::find(*e, "visible");
      if (visible != nullptr && visible->is_boolean() && !visible->get<bool>()) continue;
      EXPECT_NE(str(plv_json::find_path(*e, {"fill", "rgb"})), "#333333") << name << " " << id;
    }
  }
}

TEST_F(Examples, TheDonutHasAHoleOfHalfItsRadius) {
  const Planned& p = chart("donut-tickets");
  EXPECT_EQ(num(p.document, "pie", "innerRadiusRatio"), plv_pptx_engine::document::kDonutInnerRadiusRatio);
  std::size_t slices = 0;
  for (const auto& [id, e] : p.by_id) {
    if (!id.starts_with("slice-")) continue;
    ++slices;
    const double cx = num(*e, "bounds", "x") + num(*e, "bounds", "w") / 2;
    const double cy = num(*e, "bounds", "y") + num(*e, "bounds", "h") / 2;
    const double outer = num(*e, "bounds", "w") / 2;
    // The points of the slice's outline closest to the centre lie on the hole.
    double nearest = INFINITY;
    const Value* path = plv_json::find(*e, "path");
    ASSERT_NE(path, nullptr) << id;
    for (const Value& step : *path) {
      if (!step.is_object()) continue;
      for (const auto& [verb, pt] : step.items()) {
        if (!pt.is_array() || pt.size() < 2 || !pt[0].is_number()) continue;
        nearest = std::fmin(nearest, std::hypot(plv_json::as_double(pt[0]) - cx, plv_json::as_double(pt[1]) - cy));
      }
    }
    EXPECT_NEAR(nearest / outer, 0.5, 0.01) << id;
  }
  EXPECT_EQ(slices, 4u);
}

TEST_F(Examples, TheLargestBubbleIsABubble) {
  const Planned& p = chart("bubble-products");
  double largest = 0;
  for (const auto& [id, e] : p.by_id) {
    if (id.starts_with("point-")) largest = std::fmax(largest, num(*e, "bounds", "w"));
  }
  // Scene sizes are points, the document's diameter pixels.
  EXPECT_GE(largest, plv_pptx_engine::document::kBubbleDiameter * 0.75);
}

TEST_F(Examples, TheWaterfallClosesOnTheSumOfItsSteps) {
  const Planned& p = chart("waterfall-bridge");
  const Value* data = plv_json::find(p.document, "seriesData");
  ASSERT_TRUE(data != nullptr && data->size() == 2);
  const Value& row = (*data)[1];
  const std::size_t last = row.size() - 2;  // category index of the last column
  double sum = 0;
  for (std::size_t c = 0; c < last; ++c) sum += plv_json::as_double(row[c + 1]);
  EXPECT_TRUE(p.by_id.count("segment-" + std::to_string(last) + "-total")) << "the last column is no total";
  auto label = p.by_id.find("totalLabel-" + std::to_string(last));
  ASSERT_NE(label, p.by_id.end());
  EXPECT_EQ(str(plv_json::find_path(*label->second, {"text", "content"})), plv_base::number_text::js(sum));
}

TEST_F(Examples, TheMekkoColumnsDifferInWidth) {
  const Planned& p = chart("mekko-market");
  std::set<double> widths;
  for (int c = 0; c < 3; ++c) {
    auto it = p.by_id.find("segment-" + std::to_string(c) + "-0");
    ASSERT_NE(it, p.by_id.end());
    widths.insert(std::round(num(*it->second, "bounds", "w") * 100) / 100);
  }
  EXPECT_EQ(widths.size(), 3u);
}

TEST_F(Examples, TheFeatureSamplesDrawWhatTheyShow) {
  // Each sample shows one thing no other sample shows: an element family
  // that must be in its scene.
  const std::vector<std::pair<std::string, std::string>> shows = {
      {"stacked-bar-growth", "annotation-cagr-1-line"},
      {"stacked-bar-growth", "annotation-diff-1-line"},
      {"stacked-bar-growth", "totalLabel-4"},
      {"clustered-bar-target", "annotation-hll-line-target-line"},
      {"clustered-bar-target", "annotation-gap-1-line"},
      {"line-campaign", "shaded-region-campaign-body"},
      {"clustered-bar-outlier", "axisBreak-0-axis-mask"},
      {"combo-labels", "dataLabel-0-1"},
      {"combo-labels", "line-0"},
  };
  for (const auto& [name, id] : shows) EXPECT_TRUE(chart(name).by_id.count(id)) << name << " lacks " << id;
  EXPECT_EQ(str(plv_json::find(chart("horizontal-bar-ranking").document, "orientation")), "horizontal");
  // The bars of the horizontal chart run along x: wider than tall.
  auto bar = chart("horizontal-bar-ranking").by_id.find("segment-0-0");
  ASSERT_NE(bar, chart("horizontal-bar-ranking").by_id.end());
  EXPECT_GT(num(*bar->second, "bounds", "w"), num(*bar->second, "bounds", "h"));
}

}  // namespace examples_test
