// The toolbar model's controls and list rows as the panels kit's: every
// icon name the card model gives has a picture, segments keep their
// segmented-control key, and list rows keep headings, previews and faces.
#include <gtest/gtest.h>

#include "plv_pptx_ui/toolbar_model/kit_controls.h"

namespace toolbar_kit_controls_test {

namespace tm = plv_pptx_ui::toolbar_model;
namespace ta = plv_pptx_ui_model::menus::toolbar_actions;
namespace kc = plv_pptx_ui::kit::controls;
namespace ki = plv_pptx_ui::kit::icons;
using plv_json::Value;

// Group and checked state are left at their defaults here; a test that needs them sets them on the
// returned button.
ta::Button button(std::string id, ta::Act act, std::string label = "Label") {
  ta::Button b;
  b.id = std::move(id);
  b.label = std::move(label);
  b.act = std::move(act);
  return b;
}

// kit_icon looks a card model name up among the kit's pictures. A name that the card model gives
// but kit_icon does not know would leave a control without a picture.
TEST(ToolbarKitControls, IconNamesOfTheCardModelHavePictures) {
  const struct {
    const char* name;
    ki::IconKind kind;
  } cases[] = {
      {"bold", ki::IconKind::Bold},
      {"swap", ki::IconKind::SwapEnds},
      {"side.left", ki::IconKind::AxisAtLeft},
      {"side.top", ki::IconKind::AxisAtTop},
      {"labelPosition.chart-top", ki::IconKind::LabelAboveChart},
      {"columnType.contribution", ki::IconKind::ColumnStep},
      {"overflow.other", ki::IconKind::OverflowWrap},
      {"markers.off", ki::IconKind::LinePlain},
      {"underline", ki::IconKind::Underline},
      {"alignment.center", ki::IconKind::AlignCenter},
  };
  for (const auto& c : cases) {
    const auto icon = tm::kit_icon(c.name);
    // The assertion has to stop the test here, because the next lines read through the optional
    // icon.
    ASSERT_TRUE(icon) << c.name;
    EXPECT_EQ(icon->kind, c.kind) << c.name;
    // A matching kind is not enough; the icon must also produce drawable SVG.
    EXPECT_FALSE(icon->svg().empty()) << c.name;
  }
  // Names match as a whole and by case: a capital letter, a bare prefix or an unknown ending gives
  // no icon.
  for (const char* none : {"", "Bold", "side", "side.middle", "zzz"})
    EXPECT_FALSE(tm::kit_icon(none)) << none;
}

TEST(ToolbarKitControls, SpecsKeepKindFlagsAndSegmentKeys) {
  // A position segment: its key and the "none" marker go along.
  ta::Button seg = button("arrow.labelShape.none", ta::Act::Set{"a.shape", Value("none")});
  seg.group = "arrow.labelShape";
  seg.checked = true;
  // kit_spec takes the spec together with the button it was made from. The group and checked state
  // set on the button come out as s.group and s.on, and the "none" ending of the id as is_none.
  const kc::Spec s = tm::kit_spec(tm::spec_of(seg), seg);
  const auto* segment = std::get_if<kc::Segment>(&s.kind);
  ASSERT_NE(segment, nullptr);
  EXPECT_EQ(segment->icon.kind, ki::IconKind::ShapeNone);
  EXPECT_EQ(s.group, std::optional<std::string>("arrow.labelShape"));
  EXPECT_TRUE(s.is_none);
  EXPECT_TRUE(s.on);
  // A check box, a text field and a disabled button.
  ta::Button check = button("s.seriesVisibility.visible.1", ta::Act::Set{"v", Value(true)});
  // Setting a series' visibility to true reads as a check box, while the Set of a label shape
  // above became a segment.
  EXPECT_TRUE(std::holds_alternative<kc::Checkbox>(tm::kit_spec(tm::spec_of(check), check).kind));
  ta::Button text = button("t.name", ta::Act::Text{"t", "abc"}, "Name");
  const kc::Spec field = tm::kit_spec(tm::spec_of(text), text);
  ASSERT_TRUE(std::holds_alternative<kc::TextField>(field.kind));
  // The field's text is the button's label, not the "abc" held by its act.
  EXPECT_EQ(std::get<kc::TextField>(field.kind).text, "Name");
  // A button whose group was not set yields no key at all, not an empty one.
  EXPECT_EQ(field.group, std::nullopt);
  ta::Button off = button("x.y", ta::Act::Disabled{}, "Off");
  EXPECT_FALSE(tm::kit_spec(tm::spec_of(off), off).enabled);
  // The quick style's size steps.
  ta::Button smaller =
      button("generalChart.quickStyle.sizeDown", ta::Act::Set{"q", Value(-1)}, "Smaller");
  const kc::Spec step = tm::kit_spec(tm::spec_of(smaller), smaller);
  ASSERT_TRUE(std::holds_alternative<kc::SizeStep>(step.kind));
  // The direction comes over as a flag, and the label is the model's long text in place of the
  // button's own "Smaller".
  EXPECT_TRUE(std::get<kc::SizeStep>(step.kind).smaller);
  EXPECT_EQ(step.label, "All text 1 pt smaller");
}

// list_items makes the model's rows from the options, and kit_row turns one row at a time into
// what the kit's menu draws.
TEST(ToolbarKitControls, ListRowsKeepHeadingsPreviewsAndFaces) {
  const ta::Options strokes{{"None", Value("0|")}, {"Thin", Value("1.5|5,5")}};
  auto [rows, options] = tm::list_items(strokes, false, 0, false);
  // Positions 0, 1 and the last are read below; with fewer than three rows two of them would be
  // the same row.
  ASSERT_GE(rows.size(), 3u);
  const auto heading = tm::kit_row(rows[0]);
  EXPECT_EQ(heading.kind, plv_pptx_ui::kit::menu::ItemKind::Header);
  EXPECT_FALSE(heading.enabled) << "a heading is never picked";
  const auto none = tm::kit_row(rows[1]);
  // The caption is made from the value, not the label: "0|" reads "No stroke", and "1.5|5,5",
  // labelled "Thin", reads "1.5px" from the part before the bar.
  EXPECT_EQ(none.caption, std::optional<std::string>("No stroke"));
  EXPECT_EQ(none.preview.kind, ki::IconKind::NoStroke);
  const auto dashed = tm::kit_row(rows.back());
  EXPECT_EQ(dashed.caption, std::optional<std::string>("1.5px"));
  EXPECT_EQ(dashed.preview.kind, ki::IconKind::Stroke);
  // Font rows are flagged by the caller and drawn in their own face.
  const ta::Options fonts{{"Georgia", Value("Georgia")}};
  // The third argument is the caller's flag; with 1, kit_row marks the row as drawn in its own
  // font. A font list gets no heading, so one option gives one row.
  auto [font_rows, font_options] = tm::list_items(fonts, false, 1, false);
  ASSERT_EQ(font_rows.size(), 1u);
  EXPECT_TRUE(tm::kit_row(font_rows[0]).own_font);
  EXPECT_FALSE(tm::kit_row(font_rows[0]).caption);
  // Chart types show their picture.
  const ta::Options types{{"Line", Value("line")}};
  // The second argument says that the options are chart types, which lets the value "line" find
  // its picture.
  auto [type_rows, type_options] = tm::list_items(types, true, 0, false);
  const auto line = tm::kit_row(type_rows[0]);
  ASSERT_TRUE(line.icon);
  EXPECT_EQ(line.icon->kind, ki::IconKind::Chart);
  EXPECT_EQ(line.icon->chart, ki::ChartIcon::Line);
}

}  // namespace toolbar_kit_controls_test
