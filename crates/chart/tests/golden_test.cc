// Every fixture chart rendered with the fixed measurer and compared with its golden primitives
// (tests/data/golden, written again with CW_UPDATE_GOLDENS=1 after someone looked at them).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fixture_book.h"
#include "prims_json.h"

namespace cellwright_chart::tools {
namespace {

// Binary mode keeps line endings as stored, so the comparison is byte for byte. A file that cannot
// be opened reads as empty text.
std::string read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ChartGolden, EveryFixtureChartDrawsItsGoldenPrimitivesInsideItsBox) {
  const std::filesystem::path data = plv_test_data_dir;
  // Any value of the variable, even 0, turns updating on. The temporary stream closes at the end
  // of its statement, so the book is on disk before it is read back below. Without the variable,
  // changes to fixture_book do not reach this test.
  if (std::getenv("CW_UPDATE_GOLDENS")) {
    std::filesystem::create_directories(data / "golden");
    std::ofstream(data / "charts.json", std::ios::binary) << testing::fixture_book().serialize();
  }
  auto parsed = cellwright_model::workbook::Workbook::deserialize(read(data / "charts.json"));
  ASSERT_TRUE(std::holds_alternative<cellwright_model::workbook::Workbook>(parsed));
  const auto& book = std::get<cellwright_model::workbook::Workbook>(parsed);
  const FixedMeasure measure;
  const auto rendered = render_book(book, measure);
  // Keeps the loop from passing on an empty or short list.
  ASSERT_GE(rendered.size(), 25u);
  for (const auto& r : rendered) {
    EXPECT_EQ(outside_box(r.prims, r.width, r.height), "") << r.name;
    const std::string got = prims_json(r.prims);
    const auto golden = data / "golden" / (r.name + ".json");
    // Written before the comparison, which therefore passes in update mode; the box check above
    // still counts.
    if (std::getenv("CW_UPDATE_GOLDENS")) std::ofstream(golden, std::ios::binary) << got;
    EXPECT_EQ(got, read(golden)) << r.name << " differs from " << golden;
  }
}

}  // namespace
}  // namespace cellwright_chart::tools
