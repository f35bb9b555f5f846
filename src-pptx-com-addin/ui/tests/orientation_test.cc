// Axes follow a chart's orientation to the sides that fit it.
#include "plv_pptx_ui/orientation.h"

#include <gtest/gtest.h>

namespace orientation_test {

namespace ori = plv_pptx_ui::orientation;
using plv_json::Value;

// Parses both the inputs and the expected documents. Expected text that is compared with dump()
// must list its members alphabetically and without spaces, because dump() writes them so whatever
// order the input had.
Value doc(std::string_view text) { return plv_json::must_parse(text); }

// Spells out the exact dump of the axis put on a side that has none. The title's rotation follows
// the side: -90 for left, 90 for right, 0 for top and bottom.
std::string filler(const char* side) {
  return std::string(R"({"axisTitle":{"id":"multiline-)") + side +
         R"(-title","rotation":)" + (std::string(side) == "left" ? "-90" : std::string(side) == "right" ? "90" : "0") +
         R"(,"text":"","visible":false},"enabled":false,"id":"unused","labels":{"visible":false},"position":")" +
         side + R"(","scaleType":"band","visible":false})";
}

TEST(Orientation, PlaceAnEntry) {
  // The title id changes in its second-last dash part: "a-b-c-d" on top becomes "a-b-top-d", while
  // "plain" and "" have no such part and stay. A title that is not an object gets no rotation.
  // Labels get a position only if they are an object with members, so {} and 3 pass through
  // unchanged.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {R"({"id":"domain","labels":{"x":1},"axisTitle":{"id":"multiline-left-title"}})", "bottom",
       R"({"axisTitle":{"id":"multiline-bottom-title","rotation":0},"id":"domain","labels":{"position":"bottom","x":1},"position":"bottom"})"},
      {R"({"id":"primaryRange","labels":{},"axisTitle":{"id":"plain"}})", "right",
       R"({"axisTitle":{"id":"plain","rotation":90},"id":"primaryRange","labels":{},"position":"right"})"},
      {R"({"id":"domain","labels":3,"axisTitle":{"id":""}})", "left",
       R"({"axisTitle":{"id":"","rotation":-90},"id":"domain","labels":3,"position":"left"})"},
      {R"({"id":"x","axisTitle":"t"})", "top", R"({"axisTitle":"t","id":"x","position":"top"})"},
      {R"({"axisTitle":{"id":"a-b-c-d"}})", "top", R"({"axisTitle":{"id":"a-b-top-d","rotation":0},"position":"top"})"},
  };
  for (const auto& [in, side, want] : cases) {
    EXPECT_EQ(plv_json::dump(ori::place(doc(in), side)), want) << in << " " << side;
  }
}

TEST(Orientation, ColumnsToBars) {
  // A horizontal chart needs the domain on the left, so the two axes trade sides. The null top
  // counts as absent and gets a filler, and "extra" is dropped because the axes are rebuilt.
  Value d = doc(R"({"orientation":"horizontal","axes":{
      "left":{"id":"primaryRange","axisTitle":{"id":"multiline-left-title"}},
      "bottom":{"id":"domain","labels":{"visible":true},"axisTitle":{"id":"multiline-bottom-title"}},
      "top":null,"extra":1}})");
  ori::ensure_axes_match(d);
  const Value want = doc(std::string(R"({"orientation":"horizontal","axes":{
      "left":{"id":"domain","labels":{"visible":true,"position":"left"},"position":"left",
              "axisTitle":{"id":"multiline-left-title","rotation":-90}},
      "bottom":{"id":"primaryRange","position":"bottom","axisTitle":{"id":"multiline-bottom-title","rotation":0}},
      "right":)") + filler("right") + R"(,"top":)" + filler("top") + "}}");
  EXPECT_TRUE(plv_json::equal(d, want)) << plv_json::dump(d);
}

TEST(Orientation, UnknownAxisCopiedToFreeSides) {
  // Vertical wants the domain at the bottom, primaryRange on the left and secondaryRange on the
  // right. That leaves top for "other", so no filler appears.
  Value d = doc(R"({"orientation":"vertical","axes":{
      "left":{"id":"domain"},"right":{"id":"other","axisTitle":{"id":"multiline-right-title"}},
      "top":{"id":"primaryRange"},"bottom":{"id":"secondaryRange"}}})");
  ori::ensure_axes_match(d);
  EXPECT_EQ(plv_json::dump(d["axes"]),
            R"({"bottom":{"id":"domain","position":"bottom"},"left":{"id":"primaryRange","position":"left"},)"
            R"("right":{"id":"secondaryRange","position":"right"},)"
            R"("top":{"axisTitle":{"id":"multiline-top-title","rotation":0},"id":"other","position":"top"}})");
}

TEST(Orientation, OrientationNormalisedAndFittingAxesKept) {
  // An unknown string, a number and a missing orientation all end as "vertical". Axes that already
  // fit also get no fillers for their empty sides.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"orientation":"bars"})", R"({"orientation":"vertical"})"},
      {R"({"orientation":3,"axes":5})", R"({"axes":5,"orientation":"vertical"})"},
      {R"({})", R"({"orientation":"vertical"})"},
      // Already arranged: "axes" stays exactly as it was, odd members too.
      {R"({"orientation":"vertical","axes":{"bottom":{"id":"domain"},"left":{"id":"primaryRange"},"q":7}})",
       R"({"axes":{"bottom":{"id":"domain"},"left":{"id":"primaryRange"},"q":7},"orientation":"vertical"})"},
      {R"({"orientation":"horizontal","axes":{"left":{"id":"domain"},"bottom":{"id":"primaryRange"}}})",
       R"({"axes":{"bottom":{"id":"primaryRange"},"left":{"id":"domain"}},"orientation":"horizontal"})"},
  };
  for (const auto& [in, want] : cases) {
    Value d = doc(in);
    ori::ensure_axes_match(d);
    EXPECT_EQ(plv_json::dump(d), want) << in;
  }
  // A horizontal chart without a second value axis gets a filler on top; a
  // number in a side is left out.
  Value d = doc(R"({"orientation":"horizontal","axes":{"left":4,"bottom":{"id":"domain"},"right":{"id":"primaryRange"}}})");
  ori::ensure_axes_match(d);
  EXPECT_EQ(plv_json::dump(d["axes"]["top"]), filler("top"));
  EXPECT_EQ(plv_json::dump(d["axes"]["right"]), filler("right"));
  // The domain moves from bottom to left in place of the 4, and primaryRange from right to bottom,
  // which leaves right and top for the fillers checked above.
  EXPECT_EQ(d["axes"]["left"]["id"], Value("domain"));
  EXPECT_EQ(d["axes"]["bottom"]["id"], Value("primaryRange"));
}

}  // namespace orientation_test
