/*
 * Checks how a measured layout in JSON becomes a Measured value, and how its label widths are
 * looked up afterwards. measured matches regions by id and fills one optional rectangle for each
 * known id, plus the plot area; input of the wrong shape leaves the fields unset instead of
 * failing. The label boxes are not filled from that JSON, so the lookup test enters them by hand.
 */
#include "plv_pptx_engine/bar/measured.h"

#include <gtest/gtest.h>

namespace plv_pptx_engine::bar {
namespace measured_test {

// A failed parse is recorded with its text first, and std::get then throws, so no test goes on
// with a made-up value.
plv_json::Value parse(std::string_view s) {
  auto r = plv_json::parse(s);
  EXPECT_TRUE(std::holds_alternative<plv_json::Value>(r)) << s;
  return std::get<plv_json::Value>(r);
}

TEST(MeasuredTest, ReadsRegionBoxesByIdAndThePlotArea) {
  const Measured m = measured(parse(R"({
    "regions": [
      {"id": "title", "box": {"x": 1, "y": 2, "w": 300, "h": 30}},
      {"id": "title", "box": {"x": 5, "y": 6, "w": 310.5, "h": 31}},
      {"id": "subtitle", "box": {"x": -4, "y": 18446744073709551615, "h": 12}},
      {"id": "footnote", "box": {"x": "1", "y": null, "w": true, "h": 9}},
      {"id": "legend", "box": {"x": 600, "y": 40, "w": 80.579, "h": 50}},
      {"id": "axis:left", "box": {"x": 0, "y": 0, "w": 40, "h": 400}},
      {"id": "axis:bottom", "box": {"x": 40, "y": 400, "w": 600, "h": 20}},
      {"id": "axis:right", "box": {"w": 1}},
      {"id": "axis:top"},
      {"id": "axis:middle", "box": {"w": 9}},
      {"id": 3, "box": {"w": 9}},
      {"box": {"w": 9}},
      "not an object"
    ],
    "plotArea": {"x": 40, "y": 60, "width": 600, "height": "tall"}
  })"));
  // An empty optional never equals a Rect, so these comparisons also prove that the field was set.
  EXPECT_EQ(m.title,
            (plv_pptx_scene::Rect{5, 6, 310.5, 31}));  // a later region replaces an earlier one
  // The integer 2^64 - 1 does not fit a signed 64-bit type. It must arrive as a large positive
  // double and not wrap to -1.
  EXPECT_EQ(m.subtitle,
            (plv_pptx_scene::Rect{-4, 18446744073709551615.0, 0, 12}));  // "w" missing counts 0
  EXPECT_EQ(m.footnote, (plv_pptx_scene::Rect{0, 0, 0, 9}));             // non-numbers count 0
  EXPECT_EQ(m.legend, (plv_pptx_scene::Rect{600, 40, 80.579, 50}));
  EXPECT_EQ(m.axis_left, (plv_pptx_scene::Rect{0, 0, 40, 400}));
  EXPECT_EQ(m.axis_bottom, (plv_pptx_scene::Rect{40, 400, 600, 20}));
  EXPECT_EQ(m.axis_right, (plv_pptx_scene::Rect{0, 0, 1, 0}));
  // A known region without a box still counts as present, with a rectangle of zeros.
  EXPECT_EQ(m.axis_top, (plv_pptx_scene::Rect{0, 0, 0, 0}));
  // The plot area spells its size "width" and "height", unlike the "w" and "h" of a region box.
  // The text "tall" counts as 0.
  EXPECT_EQ(m.plot_area, (plv_pptx_scene::Rect{40, 60, 600, 0}));
  EXPECT_FALSE(m.title_height || m.subtitle_height || m.footnote_height || m.legend_size);
  EXPECT_TRUE(m.samples.empty() && m.label_boxes.empty() && m.label_offsets.empty() &&
              m.axis_title_sizes.empty() && m.text_box_heights.empty());
}

TEST(MeasuredTest, NonObjectsGiveNothing) {
  // The last layout is an object whose two members have the wrong container types, so each must be
  // rejected by itself.
  for (const char* layout : {"null", "[]", "7", R"({"regions": {}, "plotArea": []})"}) {
    const Measured m = measured(parse(layout));
    EXPECT_FALSE(m.title || m.subtitle || m.footnote || m.legend || m.axis_left || m.axis_bottom ||
                 m.axis_right || m.axis_top || m.plot_area)
        << layout;
  }
}

TEST(MeasuredBboxTest, SizeKeyThenUnsizedEntry) {
  Measured m;
  // The key is the text with ten times the font size, rounded to a whole number, so 12 is stored
  // as 120. A size of -1 marks an entry that answers when the exact size has none.
  m.label_boxes[{"12%", 120}] = 14;
  m.label_boxes[{"12%", -1}] = 10;
  m.label_boxes[{"8%", -1}] = 9;
  m.label_boxes[{"x", 113}] = 13;
  m.label_boxes[{"x", 112}] = 12;
  struct Case {
    const char* text;
    double size;
    std::optional<double> want;
  };
  // The text must match in full: "12" does not find "12%". "x" at 11.4 looks for 114 and, having
  // no unsized entry, gives nothing.
  const Case cases[] = {
      {"12%", 12, 14.0},        {"12%", 13, 10.0},  // no entry at 13, the unsized one answers
      {"8%", 12, 9.0},          {"8%", 99.9, 9.0},
      {"x", 11.25, 13.0},  // 112.5 rounds up to 113
      {"x", 11.24, 12.0},       {"x", 11.4, std::nullopt},
      {"12", 12, std::nullopt}, {"", 12, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(m.bbox(c.text, c.size), c.want) << c.text << " " << c.size;
}

}  // namespace measured_test
}  // namespace plv_pptx_engine::bar
