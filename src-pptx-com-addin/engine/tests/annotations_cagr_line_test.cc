// CAGR arrows on vertical line charts: the chart draws none (a line has no
// columns to hang one on; its change reads through a difference arrow), and
// an arrow kept in the document takes no room from the plot either.
#include <string>

#include <gtest/gtest.h>

#include "entry_fixture.h"

namespace plv_pptx_engine::chart {
namespace annotations_cagr_line_test {

using plv_pptx_scene::Element;
using plv_pptx_scene::Scene;
using testing::find_element;
using testing::scene_of;
using testing::template_with;

TEST(CagrLine, DrawsNothingAndKeepsThePlot) {
  // The last point stands at the top of the value axis, where a CAGR
  // label's room would press the plot down.
  const std::string title =
      R"("title":{"visible":true,"text":"Monthly users"},)"
      R"("seriesData":[["","Q1","Q2","Q3"],["Series 1",10,20,40],["Series 2",15,10,25]])";
  const Scene plain = scene_of(template_with("line", "{" + title + "}"));
  const Element* axis = find_element(plain, "axisLine-left");
  ASSERT_NE(axis, nullptr);
  for (const char* cagr :
       {R"({"start":0,"end":2})", R"({"start":0,"end":2,"label":{"text":"Growth"}})",
        R"({"start":2,"end":0,"startSeries":1,"endSeries":1})"}) {
    SCOPED_TRACE(cagr);
    const Scene scene = scene_of(
        template_with("line", "{" + title + R"(,"annotations":{"cagrs":{"c":)" + cagr + "}}}"));
    for (const Element& e : scene.elements) EXPECT_FALSE(e.id.starts_with("annotation-c")) << e.id;
    const Element* with = find_element(scene, "axisLine-left");
    ASSERT_NE(with, nullptr);
    EXPECT_DOUBLE_EQ(with->bounds.y, axis->bounds.y);
    EXPECT_DOUBLE_EQ(with->bounds.h, axis->bounds.h);
  }
}

}  // namespace annotations_cagr_line_test
}  // namespace plv_pptx_engine::chart
