// The decks tests/data/make_decks.py writes (real presentations: LibreOffice
// opens them, olefile reads their data objects back), read and converted, and
// the chart documents checked against what each deck holds, as the script
// says beside it: the values the data object holds, in the order and with
// the colours and markers its chart part gives. The chart parts list their
// series in an order of their own, with colours other than the data object's
// fills and a cache older than its values, so a mapper that reads the wrong
// source fails here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_engine/chart/chart.h"
#include "plv_pptx_engine/document/measurements.h"
#include "plv_pptx_tc/convert.h"

namespace decks_test {

namespace fs = std::filesystem;
namespace tc = plv_pptx_tc;
using plv_json::Value;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

const Value& at(const Value& v, std::initializer_list<std::string_view> keys) {
  static const Value null;
  const Value* p = plv_json::find_path(v, keys);
  return p != nullptr ? *p : null;
}

class Decks : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new fs::path(fs::temp_directory_path() / ("plv-tc-decks-" + std::to_string(::getpid())));
    const std::string cmd = "/usr/bin/python3 '" + std::string(PLV_TEST_DATA_DIR) +
                            "/make_decks.py' '" + folder->string() + "' >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(*folder, ec);
    delete folder;
  }
  static fs::path* folder;
};
fs::path* Decks::folder = nullptr;

// A record series of the sources by name.
const Value* record_series(const Value& sources, const std::string& name) {
  for (const Value& s : at(sources, {"record"}))
    if (s["name"] == Value(name)) return &s;
  return nullptr;
}

TEST_F(Decks, ConvertedChartsHoldTheDataObjectsValuesInTheChartPartsOrderColoursAndMarkers) {
  const struct Case {
    const char* kind;
    const char* type;
    // The output series, by the data object's names: in the chart part's
    // order where it has one (matched by name, or for a combination chart
    // by bar or line), reversed without one.
    std::vector<std::string> order;
    const char* orientation;
  } cases[] = {
      {"stacked", "stackedBar", {"North", "South", "West"}, "vertical"},
      {"stacked-bare", "stackedBar", {"West", "South", "North"}, "vertical"},
      {"clustered", "clusteredBar", {"South", "West", "North"}, "horizontal"},
      {"percent", "stackedBar100", {"North", "South", "West"}, "vertical"},
      {"line", "line", {"West", "North", "South"}, "vertical"},
      {"area", "stackedArea", {"North", "South", "West"}, "vertical"},
      // Stacked bars take the highest free data series, the line its own.
      {"combo", "combo", {"South", "North", "West"}, "vertical"},
  };
  for (const Case& c : cases) {
    const std::string kind = c.kind;
    const Value sources = plv_json::must_parse(slurp(*folder / ("tc-" + kind + ".sources.json")));
    auto found = tc::find(slurp(*folder / ("tc-" + kind + ".pptx")), 1, "TC-chart");
    ASSERT_TRUE(found.ok()) << kind << ": " << found.error().message;
    auto converted = tc::convert(found.value(), 560, 380);
    ASSERT_TRUE(converted.ok()) << kind << ": " << converted.error().message;
    const Value& doc = converted->document;
    EXPECT_EQ(converted->chart_type, c.type) << kind;
    EXPECT_EQ(at(doc, {"orientation"}), Value(c.orientation)) << kind;

    // The data table: the categories, then each output series with the
    // data object's values (the chart part's cache is older).
    const Value& rows = at(doc, {"seriesData"});
    ASSERT_TRUE(rows.is_array()) << kind;
    ASSERT_EQ(rows.size(), c.order.size() + 1) << kind;
    Value header = Value::array({Value("")});
    for (const Value& cat : at(sources, {"categories"}))
      header.push_back(cat);
    EXPECT_EQ(rows[0], header) << kind;
    const Value& part = at(sources, {"part"});
    for (std::size_t s = 0; s < c.order.size(); ++s) {
      const Value* read = record_series(sources, c.order[s]);
      ASSERT_NE(read, nullptr) << kind << ": " << c.order[s];
      Value row = Value::array({Value(c.order[s])});
      for (const Value& v : (*read)["values"]) row.push_back(v);
      EXPECT_EQ(rows[s + 1], row) << kind << ": output series " << s;
      // The legend's colour: the chart part's series at that position, the
      // data object's fill without a chart part.
      const Value& colour = part.is_array() ? part[s]["colour"] : (*read)["fill"];
      EXPECT_EQ(at(doc, {"legend", "colors"})[s], colour) << kind << ": output series " << s;
    }
    if (kind != "line") continue;
    // Markers: the data object's when its points carry one, else the chart
    // part's; both drawn at 4.5 px.
    const std::size_t n = c.order.size();
    for (std::size_t s = 0; s < n; ++s) {
      const Value& own = (*record_series(sources, c.order[s]))["marker"];
      const Value& shape = own.is_string() ? own : part[s]["marker"];
      const std::string key = std::to_string(s);
      EXPECT_EQ(at(doc, {"line", "overrides", key, "drawPoints"}), Value(true)) << key;
      EXPECT_EQ(at(doc, {"line", "pointMarker", "series", key, "shape"}), shape) << key;
      EXPECT_EQ(at(doc, {"line", "pointMarker", "series", key, "radius"}), Value(4.5)) << key;
    }
    // And the engine draws them so: West's squares (a square's half side is
    // 0.7 of its radius), the others' circles of radius 4.5 px.
    auto laid = plv_pptx_engine::chart::layout(doc, plv_pptx_engine::document::default_measurements());
    ASSERT_TRUE(std::holds_alternative<plv_pptx_scene::Scene>(laid)) << std::get<1>(laid).message;
    std::vector<std::size_t> points(n, 0);
    for (const auto& e : std::get<plv_pptx_scene::Scene>(laid).elements) {
      if (e.kind != plv_pptx_scene::ElementKind::Point || !e.visible || !e.series) continue;
      ASSERT_LT(*e.series, n);
      ++points[*e.series];
      const bool square = *e.series == 0;
      const double expected = (square ? 2 * 4.5 * 0.7 : 2 * 4.5) * 0.75;
      EXPECT_NEAR(e.bounds.w, expected, 1e-9) << e.id;
      EXPECT_NEAR(e.bounds.h, expected, 1e-9) << e.id;
    }
    for (std::size_t s = 0; s < n; ++s) EXPECT_EQ(points[s], 4u) << "series " << s;
  }
}

}  // namespace decks_test
