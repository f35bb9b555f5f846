// Part selections: building, the keys they cover, their family and the bar
// series they name; axis sides and break numbers of keys.
#include <gtest/gtest.h>

#include "plv_pptx_ui/overlay/geom/geom.h"

namespace part_selection_test {

namespace geom = plv_pptx_ui::overlay_geom;
using geom::Selection;
using Kind = plv_pptx_scene::ElementKind;

// Wraps a key as it is, without checking it, so keys that match nothing can be tested too.
Selection element(std::string key) { return Selection{Selection::Element{std::move(key)}}; }
Selection series(std::uint32_t s) { return Selection{Selection::Series{s}}; }

// Leaving out the series means that the element belongs to none, as with the total segment and the
// legend below.
geom::Placed placed(std::string id, Kind kind = Kind::Other, std::optional<std::uint32_t> s = std::nullopt) {
  geom::Placed p;
  p.id = std::move(id);
  p.kind = kind;
  p.series = s;
  return p;
}

TEST(PartSelection, FromParts) {
  // No parts give no selection, a single part is returned bare, and only two or more are wrapped
  // in Parts. One part therefore compares equal to the plain selection.
  EXPECT_EQ(Selection::from_parts({}), std::nullopt);
  EXPECT_EQ(Selection::from_parts({series(1)}), series(1));
  EXPECT_EQ(Selection::from_parts({series(1), element("legend")}),
            (Selection{Selection::Parts{{series(1), element("legend")}}}));
}

TEST(PartSelection, KeysInPlacedOrder) {
  // Categories are out of step with the series on purpose: results must follow the order of this
  // list and not a sorted one.
  const std::vector<geom::Placed> list = {
      placed("segment-0-1", Kind::Segment, 1), placed("segment-0-total", Kind::Segment),
      placed("segment-1-1", Kind::Segment, 1), placed("segment-1-0", Kind::Segment, 0),
      placed("legend", Kind::Legend),          placed("legendText-0", Kind::LegendItem),
      placed("legendIcon-0", Kind::LegendItem), placed("axisBreak-1-top"),
      placed("axisBreak-12-top"),              placed("axisBreak-x"),
      placed("axisLine-left"),                 placed("tickMark-left-0"),
      placed("axisLabel-left-0"),              placed("axisLabel-bottom-0"),
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(Selection::keys(series(1), list), (V{"segment-0-1", "segment-1-1"}));
  // The total segment has no series, so no series selection finds it; Totals does.
  EXPECT_EQ(Selection::keys(Selection{Selection::Totals{}}, list), (V{"segment-0-total"}));
  // The whole legend covers its box, texts and icons, whereas the two narrower keys below take
  // only the texts or only the icons.
  EXPECT_EQ(Selection::keys(element("legend"), list), (V{"legend", "legendText-0", "legendIcon-0"}));
  EXPECT_EQ(Selection::keys(element("legend-labels"), list), (V{"legendText-0"}));
  EXPECT_EQ(Selection::keys(element("legend-markers"), list), (V{"legendIcon-0"}));
  // Breaks are matched by their whole number: "axisBreak-12-top" also starts with "axisBreak-1"
  // but must not be included.
  EXPECT_EQ(Selection::keys(element("axisBreak-1"), list), (V{"axisBreak-1-top"}));
  EXPECT_EQ(Selection::keys(element("axisBreak-x"), list), (V{"axisBreak-x"}));
  EXPECT_EQ(Selection::keys(element("plotArea"), list), V{});
  EXPECT_EQ(Selection::keys(Selection{Selection::Axis{"left"}}, list),
            (V{"axisLine-left", "tickMark-left-0", "axisLabel-left-0"}));
  // Parts are joined in the order they were selected, and repeats stay: "legendText-0" appears
  // once for each part that covers it.
  EXPECT_EQ(Selection::keys(Selection{Selection::Parts{{element("legend-labels"), element("legend")}}}, list),
            (V{"legendText-0", "legend", "legendText-0", "legendIcon-0"}));
}

TEST(PartSelection, Families) {
  const std::pair<Selection, std::string> cases[] = {
      {element("gridline-left-2"), "element:gridLine-left"},
      {element("gridLine-left-5"), "element:gridLine-left"},
      {element("legend"), "element:legend"},
      {element("segment-0-1-total"), "series"},
      {element("dataLabel-3-x"), "element:dataLabel"},
      {element("axisLabel-bottom-4"), "element:axisLabel-bottom"},
      {Selection{Selection::Parts{}}, ""},
      {Selection{Selection::Parts{{Selection{Selection::Axis{"left"}}, series(0)}}}, "axis"},
      {series(2), "series"},
      {Selection{Selection::Totals{}}, "series"},
  };
  for (const auto& [s, want] : cases) EXPECT_EQ(Selection::family(s), want) << want;
}

TEST(PartSelection, BarSeriesAxisSidesAndBreaks) {
  const Selection parts{Selection::Parts{
      {element("segment-3-2"), series(0), element("segment-1-2"), element("segment-4-total"), element("segment-1-+7")}}};
  // The parts name series 2, 0, 2 and 7 in that order; the result is sorted and without repeats.
  // The total segment names no series and is passed over.
  EXPECT_EQ(Selection::bar_series(parts), (std::vector<std::uint32_t>{0, 2, 7}));
  // A number beyond 32 bits is ignored rather than cut down to some other series.
  EXPECT_EQ(Selection::bar_series(element("segment-1-99999999999")), std::vector<std::uint32_t>{});
  EXPECT_EQ(Selection::bar_series(element("segment-1-x")), std::vector<std::uint32_t>{});

  EXPECT_EQ(geom::axis_side("axisLine-left"), "left");
  EXPECT_EQ(geom::axis_side("tickMark-bottom-3"), "bottom");
  EXPECT_EQ(geom::axis_side("axisLabel-right-0"), "right");
  EXPECT_EQ(geom::axis_side("axisLabel"), std::nullopt);
  // A dash with nothing after it gives an empty side, whereas a key without the dash gives none,
  // so callers must tell these two apart.
  EXPECT_EQ(geom::axis_side("axisLabel-"), "");
  // Grid lines name a side in their key but are not parts of an axis here.
  EXPECT_EQ(geom::axis_side("gridline-left-1"), std::nullopt);
  EXPECT_EQ(geom::break_of("axisBreak-12-top"), "12");
  // A break needs digits after the dash; "x" or nothing gives no number.
  EXPECT_EQ(geom::break_of("axisBreak-x"), std::nullopt);
  EXPECT_EQ(geom::break_of("axisBreak-"), std::nullopt);
}

}  // namespace part_selection_test
