/*
 * Checks the width left for a chart title: the canvas width minus an edge on both sides, and minus
 * a visible right-hand legend with its gap. The edge follows the axis label font, and the legend's
 * width comes from a recorded measurement.
 */
#include "plv_pptx_engine/bar/title_wrap.h"

#include <gtest/gtest.h>

#include "plv_pptx_engine/bar/measured.h"
#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine::bar {
namespace text_title_wrap_test {

model::Chart chart_with(const char* legend_json, double axis_font_pt) {
  model::Chart c;
  // The legend text is pasted in unchanged, so it must be a complete JSON value.
  c.document =
      plv_json::parse_or(std::string(R"({"chartType":"bar",
      "seriesData":[["", "A", "B"], ["S1", 1, 2]],
      "axes":{"left":{"visible":true,"labels":{"fontSize":)") +
                         std::to_string(axis_font_pt) + "}}},\"legend\":" + legend_json + "}");
  c.canvas_width = 800;
  return c;
}

TEST(TitleWrapWidthTest, EdgesAndRightLegendReserve) {
  Measured recorded;
  recorded.legend = plv_pptx_scene::Rect{0, 0, 72.579, 40};
  // Holds no legend size, so nothing is reserved for the legend and the result is 800 - 3.5 - 3.5
  // = 793.
  const Measured none;
  struct Case {
    const char* name;
    const char* legend;
    double axis_font_pt;
    const Measured* measured;
    double want;
  };
  // At font 11 the right side gives up 3.5 + 72.579 + 8 = 84.079, which leaves 712.421. The gap
  // stays 8 when the legend's font size is absent or 0.
  const Case cases[] = {
      {"right legend, font 11", R"({"visible":true,"position":"right","text":{"fontSize":11}})", 11,
       &recorded, 800 - 3.5 - (3.5 + (72.579 + 8))},
      {"right legend, font 14", R"({"visible":true,"position":"right","text":{"fontSize":14}})", 11,
       &recorded, 800 - 3.5 - (3.5 + (72.579 + 10))},  // floor(20.36 + 0.5) x 0.5
      {"right legend without a font size", R"({"visible":true,"position":"rightTop"})", 12,
       &recorded, 800 - 4.0 - (4.0 + (72.579 + 8))},
      {"right legend, font size 0", R"({"visible":true,"position":"right","text":{"fontSize":0}})",
       12, &recorded, 800 - 4.0 - (4.0 + (72.579 + 8))},
      {"right legend without a recorded size",
       R"({"visible":true,"position":"right","text":{"fontSize":11}})", 11, &none, 793},
      {"bottom legend", R"({"visible":true,"position":"bottom","text":{"fontSize":11}})", 11,
       &recorded, 793},
      {"hidden legend", R"({"visible":false,"position":"right","text":{"fontSize":11}})", 11,
       &recorded, 793},
      {"large base font", R"({"visible":false})", 30, &recorded, 800 - 10.0 - 10.0},
  };
  for (const Case& c : cases) {
    // An exact comparison, so the expected sums depend on their grouping.
    EXPECT_EQ(title_wrap_w(chart_with(c.legend, c.axis_font_pt), *c.measured), c.want) << c.name;
  }
}

}  // namespace text_title_wrap_test
}  // namespace plv_pptx_engine::bar
