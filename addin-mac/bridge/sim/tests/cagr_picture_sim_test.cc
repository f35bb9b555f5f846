// A CAGR arrow over waterfall bridges as a user sees it: the real helper
// plans the chart as the main job does, the simulated PowerPoint draws the
// planned shapes, and the picture is read back. The floating bars between
// the arrow's ends must show whole, in their own colour, with neither the
// arrow nor its label drawn across them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "planned_picture.h"

namespace cagr_picture_sim_test {

using namespace planned_picture;

using CagrPicture = PlannedPicture;

TEST_F(CagrPicture, TheArrowOverABridgeLeavesTheBarsBetweenWhole) {
  struct Case {
    const char* name;
    const char* patch;
    int first, last;  // the columns strictly between the arrow's ends
  };
  const Case cases[] = {
      // 120, +18, +9, -14 to 133: the arrow once ran from about 130 to 137
      // across Price and Costs, its "+3%" on Volume.
      {"bridge", R"({"seriesData": [["", "FY24", "Price", "Volume", "Costs", "FY25"],
                                    ["Value", 120, 18, 9, -14, 0]],
                     "waterfall": {"columns": {"2": null, "4": {"isTotal": true}}},
                     "annotations": {"cagrs": {"c": {"start": 0, "end": 4}}}})",
       1, 3},
      {"bridge-sideways", R"({"orientation": "horizontal",
                     "seriesData": [["", "FY24", "Price", "Volume", "Costs", "FY25"],
                                    ["Value", 120, 18, 9, -14, 0]],
                     "waterfall": {"columns": {"2": null, "4": {"isTotal": true}}},
                     "annotations": {"cagrs": {"c": {"start": 0, "end": 4}}}})",
       1, 3},
      // A rise to 110 and a fall to 100 before the end at 125: the sloping
      // arrow once cut the first rise.
      {"slope", R"({"seriesData": [["", "A", "B", "C", "D"], ["Value", 80, 30, -10, 25]],
                    "waterfall": {"columns": {"2": null}},
                    "annotations": {"cagrs": {"c": {"start": 0, "end": 3}}}})",
       1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plv_json::Value scene;
    plvmac_sim::Page page;
    const plvmac_sim::Image img = planned(c.name, c.patch, scene, page);
    ASSERT_GT(img.width, 0);
    // The arrow is drawn: its line leaves dark pixels in the picture.
    const plv_json::Value* line = element(scene, "annotation-c-line");
    ASSERT_NE(line, nullptr);
    EXPECT_GT(dark_near(img, box_of(*line, page, 0)), 50);
    for (int col = c.first; col <= c.last; ++col) {
      EXPECT_EQ(bar_strays(img, scene, page, col), 0) << "bar " << col;
    }
  }
}

}  // namespace cagr_picture_sim_test
