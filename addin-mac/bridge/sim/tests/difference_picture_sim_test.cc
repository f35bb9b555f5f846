// A difference arrow over waterfall bridges as a user sees it: the real
// helper plans the chart as the main job does, the simulated PowerPoint
// draws the planned shapes, and the picture is read back. The floating bars
// between the arrow's ends must show whole, in their own colour, with neither
// the connector nor its label drawn across them, and the connector must be
// drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "planned_picture.h"

namespace difference_picture_sim_test {

using namespace planned_picture;

using DifferencePicture = PlannedPicture;

TEST_F(DifferencePicture, TheConnectorOverABridgeLeavesTheBarsBetweenWhole) {
  struct Case {
    const char* name;
    const char* patch;
    int first, last;  // the columns strictly between the arrow's ends
    bool horizontal;
  };
  const Case cases[] = {
      // 100, +50, -40 to 110: the connector once ran 18 px above the 110
      // column, through the middle of both floating bars, its "+10%" on
      // the gap between them.
      {"bridge", R"({"seriesData": [["", "Start", "Up", "Down", "End"],
                                    ["Value", 100, 50, -40, 0]],
                     "waterfall": {"columns": {"2": null, "3": {"isTotal": true}}},
                     "annotations": {"differenceArrows": {"d": {"start": 0, "end": 3}}}})",
       1, 2, false},
      {"bridge-sideways", R"({"orientation": "horizontal",
                     "seriesData": [["", "Start", "Up", "Down", "End"],
                                    ["Value", 100, 50, -40, 0]],
                     "waterfall": {"columns": {"2": null, "3": {"isTotal": true}}},
                     "annotations": {"differenceArrows": {"d": {"start": 0, "end": 3}}}})",
       1, 2, true},
      // Three rises and a fall between 50 and the total of 90.
      {"climb", R"({"seriesData": [["", "A", "B", "C", "D", "E"],
                                   ["Value", 50, 20, 30, -10, 0]],
                    "waterfall": {"columns": {"2": null, "4": {"isTotal": true}}},
                    "annotations": {"differenceArrows": {"d": {"start": 0, "end": 4}}}})",
       1, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plv_json::Value scene;
    plvmac_sim::Page page;
    const plvmac_sim::Image img = planned(c.name, c.patch, scene, page);
    ASSERT_GT(img.width, 0);
    // The connector is drawn: the line's outer edge (its top, or its right
    // side on a horizontal chart) is dark along most of its length.
    const plv_json::Value* line = element(scene, "annotation-d-line");
    ASSERT_NE(line, nullptr);
    const Box lb = box_of(*line, page, 0);
    const Box connector = c.horizontal ? Box{lb.x1 - 1, lb.y0, lb.x1, lb.y1}
                                       : Box{lb.x0, lb.y0, lb.x1, lb.y0 + 1};
    const int length = c.horizontal ? lb.y1 - lb.y0 : lb.x1 - lb.x0;
    EXPECT_GT(length, 100);
    EXPECT_GT(dark_near(img, connector), length);
    for (int col = c.first; col <= c.last; ++col) {
      EXPECT_EQ(bar_strays(img, scene, page, col), 0) << "bar " << col;
    }
  }
}

}  // namespace difference_picture_sim_test
