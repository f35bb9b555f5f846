/*
 * Checks the text form of tick values, the ascent ratio of a font family, and text heights, which
 * come from a recorded box or else from font metrics.
 */
#include <string>

#include <gtest/gtest.h>

#include "det_fixture.h"
#include "plv_pptx_engine/details/measure.h"

namespace plv_pptx_engine::details {
namespace det_measure_test {

// Negative zero loses its sign, and large or tiny numbers are written out without an exponent.
TEST(DetMeasure, NumberKeys) {
  struct Case {
    double value;
    std::string key;
  } cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {2, "2"},
      {2.5, "2.5"},
      {-7.25, "-7.25"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e21, "1" + std::string(21, '0')},
      {1e-7, "0.0000001"},
      {100.0 * 0.5 * (0.2 + 0.5), "35"},
  };
  for (const Case& c : cases) EXPECT_EQ(number_key(c.value), c.key) << c.value;
}

// Case is ignored, but a trailing blank or a longer name misses the match.
TEST(DetMeasure, AscentRatioIsInterOnlyForTheExactName) {
  struct Case {
    const char* family;
    double ratio;
  } cases[] = {
      {"Inter", 0.969},         {"INTER", 0.969}, {"inTer", 0.969}, {"Inter ", 0.905},
      {"Inter Display", 0.905}, {"Arial", 0.905}, {"", 0.905},
  };
  for (const Case& c : cases) EXPECT_EQ(ascent_ratio(c.family), c.ratio) << c.family;
}

TEST(DetMeasure, TextHeightPrefersTheRecordedBox) {
  testing::DetFixture f("{}");
  // The box is keyed by text and size in tenths of a pixel, so 160 answers for size 16 only.
  f.laid.measured.label_boxes[{"Q1", 160}] = 17.5;
  const bar::Inputs inputs(f.laid.chart, f.laid.measured, f.laid.spacing);
  EXPECT_EQ(text_height(inputs, "Q1", "Arial", 16), 17.5);
  // Not recorded at 20 px, nor other texts: Arial's ascent 0.9053 and
  // descent 0.2119, each rounded half up: floor(18.606) + floor(4.738) = 22.
  EXPECT_EQ(text_height(inputs, "Q1", "Arial", 20), 22);
  // floor(14.985) + floor(3.890) = 17.
  EXPECT_EQ(text_height(inputs, "Q2", "Arial", 16), 17);
  // Inter: 0.96875 and 0.24145 at 16 px: floor(16) + floor(4.363) = 20.
  EXPECT_EQ(text_height(inputs, "Q2", "Inter", 16), 20);
}

}  // namespace det_measure_test
}  // namespace plv_pptx_engine::details
