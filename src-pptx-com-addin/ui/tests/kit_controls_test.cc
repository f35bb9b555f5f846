// Kit controls: widths, spacing, the card and list rows, the side and table
// panels, and what painting draws for states, palettes, focus and hover.
#include "plv_pptx_ui/kit/controls.h"

#include <gtest/gtest.h>

#include <set>

#include "kit_stand_ins.h"

namespace kit_controls_test {

namespace kc = plv_pptx_ui::kit::controls;
namespace ic = plv_pptx_ui::kit::icons;
namespace tk = plv_pptx_ui::kit::tokens;
namespace pt = plv_pptx_ui::paint;
using kc::Rect;
using kc::Spec;

const kc::Measure kMeasure = kit_stand_ins::FixedMeasure{6};

Spec spec(kc::Kind kind, bool enabled = true, bool on = false) {
  return Spec{"", std::nullopt, std::move(kind), enabled, on};
}
Spec segment(std::optional<std::string> key, ic::IconKind icon = ic::IconKind::AxisLeft) {
  return Spec{"", std::move(key), kc::Segment{ic::Icon::of(icon)}, true, false};
}
kc::Group group(std::string label, std::vector<std::vector<Spec>> modules,
                std::optional<std::string> note = {}) {
  kc::Group g{std::move(label), {}, std::move(note)};
  for (auto& m : modules) g.modules.push_back({"M", std::move(m)});
  return g;
}

TEST(KitControls, Widths) {
  struct Case {
    kc::Kind kind;
    double s, want;
  } cases[] = {
      {kc::Button{"OK"}, 1, 32},  // C(18 + 13.2)
      {kc::Button{"OK"}, 2, std::ceil(36 + 2 * 13.2)},
      {kc::Dropdown{"abc"}, 1, 90},  // never below R(90)
      {kc::Dropdown{std::string(10, 'x')}, 1, std::ceil(36 + 72)},
      {kc::ColourDropdown{{}, std::string(10, 'x')}, 1, std::ceil(36 + 72)},  // like a dropdown
      {kc::ColourDropdown{{{1, 0, 0, 1}, {0, 1, 0, 1}}, std::string(10, 'x')}, 1, 36 + 32 + 72},
      {kc::TextField{""}, 2, 180},
      {kc::ColourButton{}, 1.5, 38},  // R(37.5)
      {kc::StepDown{}, 1, 26},
      {kc::StepValue{"3"}, 2, 80},
      {kc::IconToggle{}, 1, 28},
      {kc::Segment{}, 1, 35},
      {kc::ChartTypeDropdown{}, 1.5, 75},
      {kc::LineStyleDropdown{}, 1, 100},
      // The preview (56 wide), its label and the chevron all fit: "Solid"
      // is not cut short.
      {kc::LineStyleDropdown{ic::Icon::stroke(ic::Dash::Solid, 10), "Solid", ""}, 1,
       9 + 56 + 6 + 30 + 14},
      {kc::LineStyleDropdown{ic::Icon::stroke(ic::Dash::Solid, 10), "Solid", ""}, 2,
       18 + 112 + 12 + 60 + 28},
      {kc::LineStyleDropdown{ic::Icon::stroke(ic::Dash::Solid, 10), "", ""}, 1, 100},
      {kc::Exponent{"3"}, 1, 52 + std::ceil(4 * 6.6)},  // "× 10" is four characters
      {kc::Checkbox{}, 2, 32},
      {kc::IconsDropdown{}, 1.5, 27},  // C(18·s) alone
      {kc::IconsDropdown{
           true,
           {ic::Icon::of(ic::IconKind::OrientVertical), ic::Icon::of(ic::IconKind::Bold)},
           "ab"},
       1, std::ceil(18 + 22 + 16 + 2 + 6 + 14.4 + 14)},
      {kc::SwatchSlot{}, 1, 30},
      {kc::SizeStep{}, 2, 0},
      {kc::Slider{5, 0, 10}, 1, 133},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(kc::width(spec(c.kind), kMeasure, c.s), c.want)
        << c.kind.index() << " at " << c.s;
  }
}

TEST(KitControls, Gaps) {
  struct Case {
    Spec a, b;
    double want;
  } cases[] = {
      {spec(kc::StepDown{}), spec(kc::StepValue{}), 0},
      {spec(kc::StepValue{}), spec(kc::StepUp{}), 0},
      {spec(kc::ColourButton{}), spec(kc::ResetButton{}), 0},
      {segment("a"), segment("a"), 0},
      {segment("a"), segment("b"), 8},
      {segment(std::nullopt), segment(std::nullopt), 8},
      {segment("a"), segment(std::nullopt), 8},
      {spec(kc::Button{}), spec(kc::Exponent{}), 16},
      {spec(kc::Button{}), spec(kc::Button{}), 8},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(kc::gap(c.a, c.b, 2), c.want);
}

TEST(KitControls, CardOfEmptyGroups) {
  for (double s : {1.0, 2.0}) {
    const auto layout = kc::card({group("A", {{}}), group("B", {})}, kMeasure, s);
    EXPECT_DOUBLE_EQ(layout.width, 200 * s);
    EXPECT_DOUBLE_EQ(layout.height, 59 * s);
    EXPECT_TRUE(layout.boxes.empty() && layout.labels.empty() && layout.rules.empty());
  }
}

TEST(KitControls, CardPlacesModulesGroupsAndLabels) {
  // Group 1: a stepper and, in a second module, a colour well with its reset
  // button; an empty group between takes no room; group 2: a button under a
  // label wider than it.
  auto g1 = group("G1", {{spec(kc::StepDown{}), spec(kc::StepValue{"1"}), spec(kc::StepUp{})},
                         {spec(kc::ColourButton{}), spec(kc::ResetButton{})}});
  kc::Group g2{"G2", {{"A very long label", {spec(kc::Button{"x"})}}}, std::nullopt};
  const auto layout = kc::card({g1, group("empty", {{}}), g2}, kMeasure, 1);
  ASSERT_EQ(layout.boxes.size(), 6u);
  const std::vector<Rect> want = {
      {13, 24, 39, 50},   {39, 24, 79, 50},   {79, 24, 105, 50},  // one stepper block 26 + 40 + 26
      {122, 24, 147, 50}, {147, 24, 173, 50},                     // after a module rule: 8 + 1 + 8
      {198, 24, 223, 50},                                         // after a group rule: 12 + 1 + 12
  };
  EXPECT_EQ(layout.boxes, want);
  ASSERT_EQ(layout.rules.size(), 2u);
  EXPECT_EQ(layout.rules[0], (std::pair{Rect{113, 24, 114, 50}, std::uint8_t{0}}));
  EXPECT_EQ(layout.rules[1], (std::pair{Rect{185, 18, 186, 42}, std::uint8_t{1}}));
  ASSERT_EQ(layout.labels.size(), 3u);
  // The label (17 characters of 6 px) outruns its button and widens the module.
  EXPECT_EQ(layout.labels[2].second, (Rect{198, 9, 198 + 102, 21}));
  EXPECT_DOUBLE_EQ(layout.width, 198 + 102 + 13);
}

TEST(KitControls, ListRows) {
  auto layout = kc::list(
      {group("Fill", {{spec(kc::ColourButton{})}, {spec(kc::Button{"ab"})}}), group("Empty", {{}})},
      kMeasure, 1);
  ASSERT_EQ(layout.labels.size(), 2u);
  EXPECT_EQ(layout.labels[1], (std::pair{std::string("Empty"), Rect{13, 39, 117, 65}}));
  ASSERT_EQ(layout.boxes.size(), 2u);
  EXPECT_EQ(layout.boxes[0], (Rect{117, 9, 142, 35}));
  EXPECT_EQ(layout.boxes[1], (Rect{150, 9, 150 + 32, 35}));  // R(8) before the second module
  EXPECT_DOUBLE_EQ(layout.width, 200);
  EXPECT_DOUBLE_EQ(layout.height, 74);
  EXPECT_DOUBLE_EQ(kc::list({}, kMeasure, 2).height, 88);
}

TEST(KitPanel, SidePanelSections) {
  const auto empty = kc::panel(std::nullopt, {}, {}, kMeasure, 1);
  EXPECT_DOUBLE_EQ(empty.width, 264);
  EXPECT_DOUBLE_EQ(empty.height, 2);

  std::vector<kc::Group> sections = {
      group("Font", {{spec(kc::Dropdown{"x"})}}),
      group("Size", {{spec(kc::SizeStep{true, "Smaller"}), spec(kc::SizeStep{false, "Larger"})}}),
      group("Colours", {{spec(kc::Swatch{}), spec(kc::SwatchSlot{}), spec(kc::Swatch{})}},
            "3 of 8"),
  };
  const auto layout = kc::panel(std::string("Text"), {}, sections, kMeasure, 1);
  // Title 1..38, band to 39; first section heading at 51..65, its box at 73.
  ASSERT_EQ(layout.boxes.size(), 6u);
  EXPECT_EQ(layout.boxes[0], (Rect{17, 73, 247, 99}));
  // The size pair splits 230 pixels in two cells of 115.
  EXPECT_EQ(layout.boxes[1], (Rect{17, 146, 132, 180}));
  EXPECT_EQ(layout.boxes[2], (Rect{132, 146, 247, 180}));
  // A row with a slot is 30 high; the 26-pixel swatches are centred in it.
  const double row = layout.boxes[4].y0;
  EXPECT_EQ(layout.boxes[3], (Rect{17, row + 2, 43, row + 28}));
  EXPECT_EQ(layout.boxes[4], (Rect{51, row, 81, row + 30}));
  EXPECT_EQ(layout.texts[0].text, "TEXT");
  EXPECT_EQ(layout.bands.front(), (std::pair{Rect{1, 38, 263, 39}, std::uint8_t{0}}));
  // The note ends at the right edge of the content.
  const auto note = std::find_if(layout.texts.begin(), layout.texts.end(),
                                 [](const auto& t) { return t.text == "3 of 8"; });
  ASSERT_NE(note, layout.texts.end());
  EXPECT_DOUBLE_EQ(note->rect.x1, 247);
  EXPECT_DOUBLE_EQ(note->rect.x0, 247 - std::ceil(6 * 6.6));
  EXPECT_DOUBLE_EQ(layout.height, row + 30 + 12 + 1);

  // With an odd content width the second cell takes the odd pixel.
  // (At scale 1.3 the content runs from 22 to 321.)
  const auto odd = kc::panel(std::nullopt, {}, {sections[1]}, kMeasure, 1.3);
  EXPECT_DOUBLE_EQ(odd.boxes[0].x1 - odd.boxes[0].x0, 149);
  EXPECT_DOUBLE_EQ(odd.boxes[1].x1 - odd.boxes[1].x0, 150);
  EXPECT_DOUBLE_EQ(odd.boxes[1].x1, 321);
  // Smaller step: "A", "−", a gap, "Smaller", centred on the first cell.
  std::vector<std::string> pieces;
  for (const auto& t : layout.texts) {
    if (t.rect.y0 == 146) pieces.push_back(t.text);
  }
  EXPECT_EQ(pieces, (std::vector<std::string>{"A", "−", "Smaller", "Larger", "A", "+"}));
}

TEST(KitPanel, TableWidthsAndRows) {
  EXPECT_TRUE(kc::table_widths("Series", 4));
  EXPECT_FALSE(kc::table_widths("Series", 3));
  EXPECT_FALSE(kc::table_widths("series", 4));
  const std::vector<kc::Column> series = {{"Series", 1}, {"Show", 1}, {"Colour", 1}, {"Label", 1}};
  const std::vector<kc::Column> col3 = {{"Column", 1}, {"Width", 1}, {"Fill", 1}};
  const std::vector<kc::Column> other = {{"Item", 1}, {"X", 1}};
  const auto row = group("Revenue", {{spec(kc::Checkbox{}, true, true), spec(kc::ColourButton{})}});
  for (double s : {1.0, 2.0}) {
    EXPECT_GE(kc::panel(std::nullopt, series, {row}, kMeasure, s).width, 2 * s + 400 * s);
    EXPECT_GE(kc::panel(std::nullopt, col3, {row}, kMeasure, s).width, 2 * s + 380 * s);
    EXPECT_GE(kc::panel(std::nullopt, other, {}, kMeasure, s).width, 200 * s);
  }
  // Natural widths 83, 57, 71 and 64 grow towards the preferred 208 and
  // 88s until they fill 400: 162, 77, 82, 79.
  const auto short_name = group("Revenue", {{spec(kc::Checkbox{})}});
  const auto grown = kc::panel(std::nullopt, series, {short_name}, kMeasure, 1);
  EXPECT_DOUBLE_EQ(grown.width, 402);
  ASSERT_EQ(grown.boxes.size(), 1u);
  EXPECT_DOUBLE_EQ(grown.boxes[0].x0, 163 + 31);  // centred in the 77-wide "Show" column
  std::vector<double> heading_lefts;
  for (const auto& x : grown.texts) {
    if (x.centred && x.size == 11) heading_lefts.push_back(x.rect.x0);
  }
  EXPECT_EQ(heading_lefts, (std::vector<double>{163, 240, 322}));
  // A long name is capped at R(180) + 2P: the naturals already fill 400.
  const auto long_name = group(std::string(60, 'n'), {{spec(kc::Checkbox{})}});
  const auto t = kc::panel(std::nullopt, series, {long_name}, kMeasure, 1);
  EXPECT_DOUBLE_EQ(t.width, 402);
  // Without a leading text field the controls fill the first columns.
  ASSERT_EQ(t.boxes.size(), 1u);
  EXPECT_DOUBLE_EQ(t.boxes[0].x0, 1 + 208 + 21);  // centred in the 57-wide "Show" column
  EXPECT_EQ(t.texts.back().tone, 2);              // an unticked row's name is dimmed

  // A text field row: the remaining control fills the last column, the
  // empty first data column shows "—".
  auto field = group("", {{spec(kc::TextField{"Name"}), spec(kc::ColourButton{})}});
  const auto f = kc::panel(std::nullopt, col3, {field}, kMeasure, 1);
  ASSERT_EQ(f.boxes.size(), 2u);
  const auto dash =
      std::find_if(f.texts.begin(), f.texts.end(), [](const auto& x) { return x.text == "—"; });
  ASSERT_NE(dash, f.texts.end());
  EXPECT_LT(dash->rect.x1, f.boxes[1].x0);
  // The row is one band thinner and closes with a band of 2.
  EXPECT_EQ(f.bands.back().second, 1);
  EXPECT_DOUBLE_EQ(f.bands.back().first.y1 - f.bands.back().first.y0, 2);
  EXPECT_DOUBLE_EQ(f.rows[0].y1 - f.rows[0].y0, 39 - 1);
}

// The colours an op list uses.
std::set<std::tuple<float, float, float, float>> colours(const std::vector<pt::Op>& ops) {
  std::set<std::tuple<float, float, float, float>> out;
  const auto add = [&](const pt::Rgba& c) { out.insert({c.r, c.g, c.b, c.a}); };
  for (const auto& op : ops) {
    if (const auto* r = std::get_if<pt::RoundRect>(&op)) {
      if (r->fill) add(*r->fill);
      if (r->stroke) add(r->stroke->first);
    } else if (const auto* t = std::get_if<pt::Text>(&op)) {
      add(t->colour);
    } else if (const auto* st = std::get_if<pt::SpacedText>(&op)) {
      add(st->text.colour);
    } else if (const auto* ft = std::get_if<pt::FontText>(&op)) {
      add(ft->text.colour);
    }
  }
  return out;
}

std::vector<kc::Group> every_kind() {
  std::vector<Spec> a = {
      spec(kc::Button{"Go"}),          spec(kc::Dropdown{"v"}),
      spec(kc::FontDropdown{"Serif"}), spec(kc::ColourDropdown{{{1, 0, 0, 1}}, "Red"}),
      spec(kc::TextField{"t"}),        spec(kc::ColourButton{{0, 0, 1, 1}}, true, true),
      spec(kc::ResetButton{}, false),  spec(kc::StepDown{}),
      spec(kc::StepValue{"4"}),        spec(kc::StepUp{}, false)};
  std::vector<Spec> b = {
      spec(kc::IconToggle{ic::Icon::of(ic::IconKind::Bold)}, true, true),
      segment("k"),
      segment("k"),
      segment("k"),
      spec(kc::ChartTypeDropdown{ic::Icon::of_chart(ic::ChartIcon::Pie), ""}),
      spec(kc::LineStyleDropdown{ic::Icon::stroke(ic::Dash::Dashed, 15), "1.5px", ""}),
      spec(kc::Exponent{"3"}),
      spec(kc::Checkbox{}, true, true),
      spec(kc::Checkbox{}),
      spec(kc::IconsDropdown{true, {ic::Icon::of(ic::IconKind::Area)}, "Area"}),
      spec(kc::Swatch{{0, 1, 0, 1}}, true, true),
      spec(kc::SwatchSlot{}),
      spec(kc::Slider{150, 0, 100})};
  b[1].is_none = true;
  b[2].on = true;
  return {group("one", {a}), group("two", {b})};
}

TEST(KitPaint, HighContrastUsesOnlyThePalette) {
  const tk::Palette hc =
      tk::Palette::high_contrast({0x000000, 0xFFFFFF, 0x0000FF, 0xFFFF00, 0x808080});
  const auto groups = every_kind();
  auto layout = kc::list(groups, kMeasure, 1);
  layout.texts.push_back(
      {"note", {0, 0, 50, 10}, 10, 0, pt::Rgba{0.3f, 0.2f, 0.1f, 1}, 400, false, 1});
  for (std::size_t hover = 0; hover < layout.boxes.size(); ++hover) {
    const auto ops = kc::ops(groups, layout, hc, hover, hover, 1, 0, 0);
    std::set<std::tuple<float, float, float, float>> allowed = {
        {0, 0, 0, 1},
        {1, 1, 1, 1},
        {0, 0, 1, 1},
        {1, 1, 0, 1},
        {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}};
    // The colours the controls themselves show.
    allowed.insert({1, 0, 0, 1});
    allowed.insert({0, 1, 0, 1});
    for (const auto& c : colours(ops)) {
      EXPECT_TRUE(allowed.count(c))
          << "hover " << hover << ": " << std::get<0>(c) << "," << std::get<1>(c) << ","
          << std::get<2>(c) << "," << std::get<3>(c);
    }
    // No shadow: the first operation is the surface itself.
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(std::get<pt::RoundRect>(ops[0]).fill, hc.card);
  }
  const auto light =
      kc::ops(groups, layout, tk::Palette::light(), std::nullopt, std::nullopt, 1, 0, 0);
  EXPECT_EQ(std::get<pt::RoundRect>(light[0]).fill->a, 0.01125f);  // shadow rings first
  EXPECT_TRUE(colours(light).count({0.3f, 0.2f, 0.1f, 1}));        // the item's own colour
}

TEST(KitPaint, FocusRingComesLastAndIndicesPastTheEndAreIgnored) {
  const auto groups = every_kind();
  const auto layout = kc::card(groups, kMeasure, 2);
  const auto ops = kc::ops(groups, layout, tk::Palette::light(), 3, 3, 2, 10, 20);
  const auto& ring = std::get<pt::RoundRect>(ops.back());
  EXPECT_FALSE(ring.fill);
  EXPECT_EQ(ring.stroke->first, tk::Palette::light().focus);
  EXPECT_FLOAT_EQ(ring.stroke->second, 4);
  EXPECT_FLOAT_EQ(ring.box.x0, static_cast<float>(layout.boxes[3].x0 + 10 + 2));
  const auto plain =
      kc::ops(groups, layout, tk::Palette::light(), std::nullopt, std::nullopt, 2, 10, 20);
  EXPECT_EQ(kc::ops(groups, layout, tk::Palette::light(), 999, 999, 2, 10, 20).size(),
            plain.size());
}

// The round rectangles of the ops that lie within a box.
std::vector<pt::RoundRect> rects_within(const std::vector<pt::Op>& ops, const Rect& b) {
  std::vector<pt::RoundRect> out;
  for (const auto& op : ops) {
    if (const auto* r = std::get_if<pt::RoundRect>(&op)) {
      if (r->box.x0 >= b.x0 - 0.01 && r->box.x1 <= b.x1 + 0.01 && r->box.y0 >= b.y0 - 0.01 &&
          r->box.y1 <= b.y1 + 0.01) {
        out.push_back(*r);
      }
    }
  }
  return out;
}

TEST(KitPaint, SteppersAndSegmentRuns) {
  // A stepper cut short at the end of the list gets no outline.
  const auto cut =
      std::vector<kc::Group>{group("", {{spec(kc::StepDown{}), spec(kc::StepValue{"1"})}})};
  const auto cut_layout = kc::card(cut, kMeasure, 1);
  const auto cut_ops =
      kc::ops(cut, cut_layout, tk::Palette::light(), std::nullopt, std::nullopt, 1, 0, 0);
  for (const auto& r :
       rects_within(cut_ops, {cut_layout.boxes[0].x0, 0, cut_layout.boxes[1].x1, 100})) {
    EXPECT_FALSE(r.box.x0 == cut_layout.boxes[0].x0 && r.box.x1 == cut_layout.boxes[1].x1);
  }
  // Three segments of one key, all on: the first rounded on the left, the
  // middle square, the last rounded on the right; dividers between them.
  auto run = std::vector<kc::Group>{group("", {{segment("k"), segment("k"), segment("k")}})};
  for (auto& s : run[0].modules[0].specs) s.on = true;
  const auto layout = kc::card(run, kMeasure, 1);
  const auto ops = kc::ops(run, layout, tk::Palette::light(), std::nullopt, std::nullopt, 1, 0, 0);
  const auto fills_of = [&](std::size_t i) {
    std::vector<pt::RoundRect> out;
    for (const auto& r : rects_within(ops, layout.boxes[i])) {
      if (r.fill == tk::Palette::light().segment) out.push_back(r);
    }
    return out;
  };
  const auto first = fills_of(0), middle = fills_of(1), last = fills_of(2);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_FLOAT_EQ(first[0].radius, 3);
  EXPECT_FLOAT_EQ(first[0].box.x0, static_cast<float>(layout.boxes[0].x0 + 1));
  EXPECT_FLOAT_EQ(first[1].radius, 0);  // squares off the inner half
  ASSERT_EQ(middle.size(), 1u);
  EXPECT_FLOAT_EQ(middle[0].radius, 0);
  ASSERT_EQ(last.size(), 2u);
  EXPECT_FLOAT_EQ(last[0].box.x1, static_cast<float>(layout.boxes[2].x1 - 1));
  std::size_t dividers = 0;
  for (const auto& op : ops) {
    if (const auto* r = std::get_if<pt::RoundRect>(&op)) {
      dividers += r->fill == tk::Palette::light().control_border && r->box.x1 - r->box.x0 == 1;
    }
  }
  EXPECT_EQ(dividers, 2u);
}

TEST(KitPaint, SliderThumbAndColourDropdownValue) {
  const auto thumb_x = [](kc::Slider slider) {
    const auto g = std::vector<kc::Group>{group("", {{spec(slider)}})};
    const auto layout = kc::card(g, kMeasure, 1);
    const auto ops = kc::ops(g, layout, tk::Palette::light(), std::nullopt, std::nullopt, 1, 0, 0);
    // The thumb is the last round rectangle: a disc of 16.
    for (auto it = ops.rbegin(); it != ops.rend(); ++it) {
      if (const auto* r = std::get_if<pt::RoundRect>(&*it))
        return (r->box.x0 + r->box.x1) / 2 - layout.boxes[0].x0;
    }
    return -1.0;
  };
  EXPECT_DOUBLE_EQ(thumb_x({5, 5, 5}), 8);
  EXPECT_DOUBLE_EQ(thumb_x({-3, 0, 10}), 8);
  EXPECT_DOUBLE_EQ(thumb_x({30, 0, 10}), 92);
  EXPECT_DOUBLE_EQ(thumb_x({5, 0, 10}), 50);

  const auto g = std::vector<kc::Group>{
      group("", {{spec(kc::ColourDropdown{std::vector<pt::Rgba>{}, "None"})}})};
  const auto layout = kc::card(g, kMeasure, 1);
  const auto ops = kc::ops(g, layout, tk::Palette::light(), std::nullopt, std::nullopt, 1, 0, 0);
  const auto value = std::find_if(ops.begin(), ops.end(), [](const auto& op) {
    const auto* t = std::get_if<pt::Text>(&op);
    return t && t->text == "None";
  });
  ASSERT_NE(value, ops.end());
  const auto& b = layout.boxes[0];
  EXPECT_FLOAT_EQ(std::get<pt::Text>(*value).x, static_cast<float>((b.x0 + 9 + b.x1 - 18) / 2));
}

}  // namespace kit_controls_test
