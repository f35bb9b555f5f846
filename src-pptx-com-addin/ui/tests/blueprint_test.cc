// Blueprints: the first layout kept, later sizes scaled from it.
#include "plv_pptx_ui/blueprint.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace blueprint_test {

namespace bp = plv_pptx_ui::blueprint;
using plv_json::Value;

// A file that can't be opened raises nothing here: the text stays empty and goes to parse_or as it
// is, so the frame test asserts is_object before it uses the result.
Value example(const char* name) {
  std::ifstream in(std::filesystem::path(PLV_SOURCE_DIR) / "examples" / name);
  std::stringstream text;
  text << in.rdbuf();
  return plv_json::parse_or(text.str());
}

TEST(Blueprint, CanvasLengths) {
  // Each row is frame, canvas, scene and the wanted length, which is frame * canvas / scene
  // rounded to two decimals and never below 40. So 100 * 800 / 300 gives 266.67, and 20 * 800 /
  // 600 is about 26.67 and rises to 40. A zero scene and a product that overflows to minus
  // infinity also end at 40.
  const std::tuple<double, double, double, double> cases[] = {
      {450, 800, 600, 600}, {20, 800, 600, 40}, {100, 800, 300, 266.67},
      {100.00375, 1, 1, 100}, {100.125, 1, 1, 100.13}, {0, 800, 600, 40}, {100, 800, 0, 40}, {-1e300, 1e300, 1e-300, 40},
  };
  for (const auto& [frame, canvas, scene, want] : cases) {
    EXPECT_DOUBLE_EQ(bp::canvas_length(frame, canvas, scene), want) << frame << " " << canvas << " " << scene;
  }
}

TEST(Blueprint, LaysOutAgainForAFrame) {
  Value doc = example("area-share.json");
  ASSERT_TRUE(doc.is_object());
  // An unknown canvas member is planted so that the dump after resizing can show that the canvas
  // is written anew with just its height and width.
  doc["canvas"]["extra"] = Value(1);
  auto made = bp::Blueprint::create(doc, nullptr);
  ASSERT_TRUE(std::holds_alternative<bp::Blueprint>(made)) << std::get<std::string>(made);
  auto& b = std::get<bp::Blueprint>(made);
  EXPECT_EQ(b.canvas_w(), 800);
  EXPECT_EQ(b.canvas_h(), 450);
  ASSERT_GT(b.scene_w(), 0);
  const double sw = b.scene_w();
  // This is a copy, so the comparison after at_size is against the old layout and not the object
  // with itself.
  const auto first = b.scene();
  // Half the scene width at the same height should halve the canvas width, 800 to 400, and leave
  // 450 alone.
  auto laid = b.at_size(sw / 2, b.scene_h());
  ASSERT_TRUE(std::holds_alternative<plv_pptx_scene::Scene>(laid)) << std::get<std::string>(laid);
  EXPECT_EQ(plv_json::dump(b.document()["canvas"]), R"({"height":450,"width":400})");
  EXPECT_LT(std::get<plv_pptx_scene::Scene>(laid).width, sw);
  // The first layout and its sizes stay as created.
  EXPECT_EQ(b.scene(), first);
  EXPECT_EQ(b.scene_w(), sw);
  EXPECT_EQ(b.canvas_w(), 800);
}

TEST(Blueprint, LayoutErrorsAreTexts) {
  Value doc = example("area-share.json");
  doc["chartType"] = Value("no-such-type");
  // With no canvas member either, create must still answer with a text that names the bad type.
  doc.erase("canvas");
  auto made = bp::Blueprint::create(doc, nullptr);
  ASSERT_TRUE(std::holds_alternative<std::string>(made));
  EXPECT_NE(std::get<std::string>(made).find("no-such-type"), std::string::npos);
}

}  // namespace blueprint_test
