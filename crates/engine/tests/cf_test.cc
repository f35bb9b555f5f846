#include <gtest/gtest.h>

#include <map>

#include "cellwright_calc/recalc.h"
#include "cellwright_engine/cf.h"

namespace cf_test {

using namespace cellwright_engine::cf;
using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_core::value::CellError;
using cellwright_core::value::Value;
using cellwright_model::cell::Cell;
using cellwright_model::features::CfOperator;
using cellwright_model::features::CfRule;
using cellwright_model::features::CondFormat;
using cellwright_model::style::Color;
using cellwright_model::style::PatternType;
namespace rule = cellwright_model::features::cf_rule;

// A Saturday: 10 October 2026, noon.
constexpr double kSaturday = 46305.5;

Style filled(std::uint32_t rgb) {
  Style s;
  s.fill.pattern = PatternType::Solid;
  s.fill.fg = Color::rgb(rgb);
  return s;
}

struct Rules : ::testing::Test {
  Workbook wb;
  CfCache cache{kSaturday};

  cellwright_model::sheet::Sheet& sh() { return *wb.sheet_mut(0); }
  void put(const char* a1, Value v) {
    const auto c = *CellRef::parse(a1);
    sh().cells.set(c.row, c.col, Cell(std::move(v)));
  }
  void column(const char* first, std::initializer_list<double> values) {
    auto c = *CellRef::parse(first);
    for (double v : values) sh().cells.set(c.row++, c.col, Cell(Value::number(v)));
  }
  void add(const char* range, CfRule::Kind kind, std::uint32_t priority = 1, bool stop = false) {
    CondFormat f;
    f.ranges = {*RangeRef::parse(range)};
    f.rule.kind = std::move(kind);
    f.priority = priority;
    f.stop_if_true = stop;
    sh().cond_formats.push_back(std::move(f));
  }
  std::optional<CfLook> at(const char* a1) {
    const auto c = *CellRef::parse(a1);
    return cache.look(wb, 0, c.row, c.col);
  }
  bool hit(const char* a1) { return at(a1).has_value(); }
};

rule::CellIs cell_is(CfOperator op, std::string a, std::optional<std::string> b, Style s) {
  rule::CellIs r;
  r.op = op;
  r.a = std::move(a);
  r.b = std::move(b);
  r.style = std::move(s);
  return r;
}

TEST_F(Rules, PrioritiesOrderTheRulesStably) {
  put("A1", Value::number(5));
  add("A1", cell_is(CfOperator::Greater, "1", {}, filled(0xFF0000)));
  add("A1", cell_is(CfOperator::Greater, "1", {}, filled(0x00FF00)));
  EXPECT_EQ(at("A1")->style->fill.fg, Color::rgb(0xFF0000));
  sh().cond_formats[1].priority = 0;
  CfCache fresh(kSaturday);
  EXPECT_EQ(fresh.look(wb, 0, 0, 0)->style->fill.fg, Color::rgb(0x00FF00));
  EXPECT_FALSE(hit("B1"));
  EXPECT_FALSE(cache.look(wb, 3, 0, 0));
}

TEST_F(Rules, StopIfTrueHidesLaterScalesAndBars) {
  column("A1", {1, 5, 10});
  add("A1:A3", cell_is(CfOperator::Equal, "5", {}, filled(0xFF0000)), 1, true);
  add("A1:A3",
      rule::ColorScale{
          {{CfValueKind::min(), Color::rgb(0)}, {CfValueKind::max(), Color::rgb(0xFFFFFF)}}},
      2);
  add("A1:A3", rule::DataBar{}, 3);
  const auto five = at("A2");
  EXPECT_TRUE(five->style);
  EXPECT_FALSE(five->fill);
  EXPECT_FALSE(five->data_bar);
  const auto ten = at("A3");
  EXPECT_FALSE(ten->style);
  EXPECT_TRUE(ten->fill);
  EXPECT_TRUE(ten->data_bar);
  // The flag on a colour scale changes nothing.
  sh().cond_formats[1].stop_if_true = true;
  CfCache fresh(kSaturday);
  EXPECT_TRUE(fresh.look(wb, 0, 2, 0)->data_bar);
}

TEST_F(Rules, LaterRulesFillInWhatEarlierOnesLeft) {
  put("A1", Value::number(5));
  Style first;
  first.font.bold = true;
  first.font.color = Color::rgb(0xFF0000);
  Style second = filled(0x0000FF);
  second.font.italic = true;
  second.font.color = Color::rgb(0x00FF00);
  add("A1", cell_is(CfOperator::Greater, "1", {}, first));
  add("A1", cell_is(CfOperator::Greater, "1", {}, second));
  const Style s = *at("A1")->style;
  EXPECT_TRUE(s.font.bold);
  EXPECT_TRUE(s.font.italic);
  EXPECT_EQ(s.font.color, Color::rgb(0xFF0000));
  EXPECT_EQ(s.fill.fg, Color::rgb(0x0000FF));
}

// A rule's solid fill that names no colour paints nothing, as Excel and LibreOffice draw it:
// the cell keeps its own fill, and a later rule's fill or colour scale is the one drawn.
TEST_F(Rules, ASolidFillOfNoColourLeavesTheCellsFill) {
  column("A1", {1, 5, 10});
  Style uncoloured;
  uncoloured.fill.pattern = PatternType::Solid;
  uncoloured.font.bold = true;
  add("A1:A3", cell_is(CfOperator::Greater, "0", {}, uncoloured), 1);
  Style own = filled(0xFFFF00);
  lay_over(own, *at("A1")->style);
  EXPECT_EQ(own.fill, filled(0xFFFF00).fill);
  EXPECT_TRUE(own.font.bold);
  add("A1:A3", cell_is(CfOperator::Greater, "4", {}, filled(0x0000FF)), 2);
  add("A1:A3",
      rule::ColorScale{
          {{CfValueKind::min(), Color::rgb(0)}, {CfValueKind::max(), Color::rgb(0xFFFFFF)}}},
      3);
  CfCache fresh(kSaturday);
  const auto five = fresh.look(wb, 0, 1, 0);
  ASSERT_TRUE(five && five->style);
  EXPECT_EQ(five->style->fill.fg, Color::rgb(0x0000FF));
  EXPECT_FALSE(five->fill);
  const auto one = fresh.look(wb, 0, 0, 0);
  ASSERT_TRUE(one && one->fill);
  EXPECT_EQ(*one->fill, (Rgb8{0, 0, 0}));
}

// A fill is decided by the first rule that gives one, a colour scale among them: a rule above
// the scale keeps its own fill, one that sets only the font colour leaves the scale's fill.
TEST_F(Rules, AFillOfAnEarlierRuleWinsOverALaterColourScale) {
  column("A1", {1, 5, 10});
  add("A1:A3", cell_is(CfOperator::Greater, "4", {}, filled(0xFF0000)), 1);
  add("A1:A3",
      rule::ColorScale{
          {{CfValueKind::min(), Color::rgb(0)}, {CfValueKind::max(), Color::rgb(0xFFFFFF)}}},
      2);
  Style red_text;
  red_text.font.color = Color::rgb(0x0000FF);
  add("A1:A3", cell_is(CfOperator::Less, "6", {}, red_text), 0);
  const auto five = at("A2");
  ASSERT_TRUE(five && five->style);
  EXPECT_EQ(five->style->fill.fg, Color::rgb(0xFF0000));
  EXPECT_EQ(five->style->font.color, Color::rgb(0x0000FF));
  EXPECT_FALSE(five->fill);
  // Below the fill rule's bound the scale fills the cell under the earlier rule's font colour.
  const auto one = at("A1");
  ASSERT_TRUE(one && one->fill);
  EXPECT_EQ(*one->fill, (Rgb8{0, 0, 0}));
  EXPECT_EQ(one->style->font.color, Color::rgb(0x0000FF));
  // With the scale first, its fill is the one drawn and the later rule's is not used.
  sh().cond_formats[1].priority = 0;
  sh().cond_formats[2].priority = 5;
  CfCache fresh(kSaturday);
  const auto scaled = fresh.look(wb, 0, 2, 0);
  ASSERT_TRUE(scaled && scaled->fill);
  EXPECT_EQ(*scaled->fill, (Rgb8{255, 255, 255}));
}

TEST_F(Rules, CellValueComparisons) {
  column("A1", {3, 7, 12});
  put("A4", Value::error(CellError::Div0));
  add("A1:A4", cell_is(CfOperator::Between, "10", "5", filled(1)));
  EXPECT_FALSE(hit("A1"));
  EXPECT_TRUE(hit("A2"));
  EXPECT_FALSE(hit("A3"));
  EXPECT_FALSE(hit("A4"));
  add("B1", cell_is(CfOperator::NotEqual, "1", {}, filled(1)));
  put("B1", Value::error(CellError::NA));
  EXPECT_FALSE(hit("B1"));
}

TEST_F(Rules, ExpressionsAreRelativeToTheAnchor) {
  column("A1", {9, 1, 7});
  rule::Expression e;
  e.formula = "=A1>5";
  e.style = filled(1);
  add("B1:B3", e);
  EXPECT_TRUE(hit("B1"));
  EXPECT_FALSE(hit("B2"));
  EXPECT_TRUE(hit("B3"));
  EXPECT_EQ(relative("A1>5", 0, 1, 1, 1), "A2>5");
  EXPECT_EQ(relative("$A$1+A1", 0, 0, 2, 3), "$A$1+D3");
}

// A formula moved to a cell where one of its references would leave the sheet reads #REF!
// there, and at every other cell still reads the cells its own offset names, whichever cells
// were looked at before.
TEST_F(Rules, MovedFormulasReachOnlyTheirOwnCells) {
  column("A1", {9, 1, 7});
  column("B1", {2, 8, 3});
  rule::Expression e;
  e.formula = "B1+A1>10";
  e.style = filled(1);
  CondFormat f;
  // Anchored at B1; at A1, one column before it, B1 moves to A1 but A1 leaves the sheet.
  f.ranges = {*RangeRef::parse("B1:B3"), *RangeRef::parse("A1")};
  f.rule.kind = e;
  f.priority = 1;
  sh().cond_formats.push_back(std::move(f));
  // B1: 2+9 > 10; B2: 8+1; B3: 3+7; A1: #REF!.
  const auto want = [](std::string_view cell) { return cell == "B1"; };
  for (const char* cell : {"B3", "A1", "B2", "B1", "A1", "B3", "B1", "B2"})
    EXPECT_EQ(hit(cell), want(cell)) << cell;
  CfCache other(kSaturday);
  other.prefetch(wb, 0, 0, 0, 2, 1);
  for (const char* cell : {"A1", "B1", "B2", "B3"}) {
    const auto c = *CellRef::parse(cell);
    EXPECT_EQ(other.look(wb, 0, c.row, c.col).has_value(), want(cell)) << cell;
  }
  EXPECT_EQ(other.parses(), 1u);
}

TEST_F(Rules, RuleFormulasCannotReachOutside) {
  put("A1", Value::number(1));
  rule::Expression e;
  e.formula = "ISERROR(WEBSERVICE(\"http://127.0.0.1:9/\"))";
  e.style = filled(1);
  add("A1", e);
  EXPECT_TRUE(hit("A1"));
  rule::Expression x;
  x.formula = "FILTERXML(\"<a>1</a>\",\"//a\")=1";
  x.style = filled(2);
  add("A2", x);
  put("A2", Value::number(1));
  EXPECT_FALSE(hit("A2"));
}

TEST_F(Rules, TextAndBlankRules) {
  put("A1", Value::text("Apple"));
  put("A2", Value::text("apple"));
  put("A3", Value::number(1));
  put("A4", Value::text("1"));
  put("A5", Value::text("   "));
  put("A6", Value::text("pear"));
  add("A1:A6", rule::Duplicate{filled(1)});
  EXPECT_TRUE(hit("A1"));
  EXPECT_TRUE(hit("A2"));
  EXPECT_TRUE(hit("A3"));
  EXPECT_TRUE(hit("A4"));
  EXPECT_FALSE(hit("A6"));
  EXPECT_FALSE(hit("A7"));
  add("B1:B6", rule::Unique{filled(1)});
  put("B1", Value::text("x"));
  EXPECT_TRUE(hit("B1"));
  add("A5", rule::Blanks{filled(1)});
  EXPECT_TRUE(hit("A5"));
  add("C1", rule::ContainsText{"PL", filled(1)});
  put("C1", Value::text("Apple"));
  EXPECT_TRUE(hit("C1"));
  add("C2", rule::BeginsWith{"ÄP", filled(1)});
  put("C2", Value::text("äpfel"));
  EXPECT_TRUE(hit("C2"));
}

TEST_F(Rules, TopAndAverage) {
  column("A1", {1, 2, 3, 4, 5});
  add("A1:A5", rule::Top10{false, true, 10, filled(1)});
  EXPECT_TRUE(hit("A5"));
  EXPECT_FALSE(hit("A4"));
  add("B1:B5", rule::Top10{true, false, 0, filled(1)});
  column("B1", {4, 2, 9, 2, 5});
  EXPECT_TRUE(hit("B2"));
  EXPECT_TRUE(hit("B4"));
  EXPECT_FALSE(hit("B5"));
  column("C1", {1, 2, 3});
  add("C1:C3", rule::AboveAverage{false, false, 1, filled(1)});
  EXPECT_FALSE(hit("C2"));
  EXPECT_TRUE(hit("C3"));
  add("D1:D3", rule::AboveAverage{true, true, 0, filled(1)});
  column("D1", {1, 2, 3});
  EXPECT_TRUE(hit("D1"));
  EXPECT_TRUE(hit("D2"));
  EXPECT_FALSE(hit("D3"));
}

// A rule over several ranges decides over all of them together, and a cell two of its ranges
// cover counts once.
TEST_F(Rules, RangesOfOneRuleAreDecidedTogether) {
  column("A1", {1, 2, 3, 4});
  column("C1", {4, 9});
  const auto over = [&](CfRule::Kind kind, std::vector<const char*> ranges) {
    CondFormat f;
    for (const char* r : ranges) f.ranges.push_back(*RangeRef::parse(r));
    f.rule.kind = std::move(kind);
    sh().cond_formats = {std::move(f)};
    cache = CfCache(kSaturday);
  };
  over(rule::Unique{filled(1)}, {"A1:A3", "A2:A4"});
  EXPECT_TRUE(hit("A2"));
  EXPECT_TRUE(hit("A4"));
  over(rule::Duplicate{filled(1)}, {"A1:A3", "A2:A4", "C1:C2"});
  EXPECT_FALSE(hit("A2"));
  EXPECT_TRUE(hit("A4"));
  EXPECT_TRUE(hit("C1"));
  EXPECT_FALSE(hit("C2"));
  // The mean of 0, 10 and 4 is 4.67, above 4 (the 0 counted twice would make it 3.5).
  column("E1", {0, 10, 4});
  over(rule::AboveAverage{false, false, 0, filled(1)}, {"E1:E3", "E1"});
  EXPECT_TRUE(hit("E2"));
  EXPECT_FALSE(hit("E3"));
  // Top two over both columns: 9 and 4 (the 4 of each column ties at the cut).
  over(rule::Top10{false, false, 2, filled(1)}, {"A1:A4", "C1:C2"});
  EXPECT_TRUE(hit("C2"));
  EXPECT_TRUE(hit("A4"));
  EXPECT_TRUE(hit("C1"));
  EXPECT_FALSE(hit("A3"));
  // The bottom two of the union of A1:A3 and A2:A4 are 1 and 2, whatever the overlap.
  over(rule::Top10{true, false, 2, filled(1)}, {"A1:A3", "A2:A4"});
  EXPECT_TRUE(hit("A2"));
  EXPECT_FALSE(hit("A3"));
  over(rule::ColorScale{{{CfValueKind::min(), Color::rgb(0)},
                         {CfValueKind::max(), Color::rgb(0xFFFFFF)}}},
       {"A1:A2", "C1:C2"});
  EXPECT_EQ(*at("C2")->fill, (Rgb8{255, 255, 255}));
  EXPECT_EQ(*at("A1")->fill, (Rgb8{0, 0, 0}));
}

TEST_F(Rules, ColourScales) {
  column("A1", {0, 50, 100});
  add("A1:A3",
      rule::ColorScale{{{CfValueKind::min(), Color::rgb(0xFF0000)},
                        {CfValueKind::of(CfValueKind::Kind::Percentile, 50), Color::rgb(0x00FF00)},
                        {CfValueKind::max(), Color::rgb(0x0000FF)}}});
  EXPECT_EQ(*at("A2")->fill, (Rgb8{0, 255, 0}));
  EXPECT_EQ(*at("A1")->fill, (Rgb8{255, 0, 0}));
  column("B1", {0, 10});
  add("B1:B2", rule::ColorScale{{{CfValueKind::min(), Color::rgb(0)}}});
  EXPECT_EQ(*at("B1")->fill, (Rgb8{255, 255, 255}));
  EXPECT_EQ(lerp(0x000000, 0xFFFFFF, 0.5), 0x808080u);
  EXPECT_EQ(lerp(0x0000FF, 0x000000, 2.0), 0u);
}

TEST_F(Rules, DataBarsMeasureFromZero) {
  column("A1", {10, 50, 100});
  rule::DataBar bar;
  bar.show_value = false;
  add("A1:A3", bar);
  const auto ten = at("A1");
  EXPECT_FLOAT_EQ(ten->data_bar->length, 0.19f);
  EXPECT_EQ(ten->data_bar->color, (Rgb8{99, 142, 198}));
  EXPECT_TRUE(ten->hide_text);
  EXPECT_FLOAT_EQ(at("A3")->data_bar->length, 1.0f);
  put("A2", Value::text("x"));
  CfCache fresh(kSaturday);
  EXPECT_FALSE(fresh.look(wb, 0, 1, 0));
}

// A minimum the rule names is where the bars start, above zero too: over 50 to 100 the
// middle value gets half the room past the shortest bar, and values at or below the minimum
// keep the shortest bar, as Excel and LibreOffice draw them.
TEST_F(Rules, DataBarsStartAtTheMinimumTheRuleNames) {
  column("A1", {50, 75, 100, 10, 20, 30});
  const auto kind = [](CfValueKind::Kind k, double n) { return CfValueKind::of(k, n); };
  struct Case {
    CfValueKind min, max;
    float lengths[6];
  };
  const Case cases[] = {
      {kind(CfValueKind::Kind::Number, 50), kind(CfValueKind::Kind::Number, 100),
       {0.1f, 0.55f, 1, 0.1f, 0.1f, 0.1f}},
      // 25% of 10..100 is 32.5; the 20th percentile of the six numbers is 20.
      {kind(CfValueKind::Kind::Percent, 25), CfValueKind::max(), {1.0f / 3, 2.0f / 3, 1, 0.1f, 0.1f, 0.1f}},
      {kind(CfValueKind::Kind::Percentile, 20), CfValueKind::max(),
       {0.4375f, 0.71875f, 1, 0.1f, 0.1f, 0.2125f}},
      {CfValueKind::of_formula("50"), CfValueKind::max(), {0.1f, 0.55f, 1, 0.1f, 0.1f, 0.1f}},
      // The lowest value measures from zero, as before.
      {CfValueKind::min(), CfValueKind::max(), {0.55f, 0.775f, 1, 0.19f, 0.28f, 0.37f}},
      // Excel's automatic ends measure positive data from zero as well.
      {CfValueKind::auto_min(), CfValueKind::auto_max(), {0.55f, 0.775f, 1, 0.19f, 0.28f, 0.37f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.min.kind)));
    sh().cond_formats.clear();
    rule::DataBar bar;
    bar.min = c.min;
    bar.max = c.max;
    add("A1:A6", bar);
    CfCache fresh(kSaturday);
    for (std::uint32_t r = 0; r < 6; ++r) {
      const auto l = fresh.look(wb, 0, r, 0);
      if (c.lengths[r] < 0) {
        EXPECT_FALSE(l && l->data_bar) << "row " << r;
      } else {
        ASSERT_TRUE(l && l->data_bar) << "row " << r;
        EXPECT_NEAR(l->data_bar->length, c.lengths[r], 1e-5) << "row " << r;
      }
    }
  }
}

TEST_F(Rules, IconSets) {
  column("A1", {0, 40, 100});
  add("A1:A3", rule::IconSet{"3Arrows", {}, false, true, {}});
  EXPECT_EQ(at("A1")->icon->second, 0u);
  EXPECT_EQ(at("A2")->icon->second, 1u);
  EXPECT_EQ(at("A3")->icon->second, 2u);
  sh().cond_formats[0].rule.kind = rule::IconSet{"3Arrows", {}, true, true, {}};
  CfCache fresh(kSaturday);
  EXPECT_EQ(fresh.look(wb, 0, 2, 0)->icon->second, 0u);
  EXPECT_EQ(fresh.look(wb, 0, 2, 0)->icon->first, "3Arrows");
}

// A point the value must pass (">") gives a value equal to it the icon below; the positions
// count in the rule's own list, whether it names the set's first point or leaves it out.
TEST_F(Rules, IconSetPointsAValueMustPass) {
  column("A1", {50, 51, 80, 81});
  const auto num = [](double n) { return CfValueKind::of(CfValueKind::Kind::Number, n); };
  struct Case {
    std::vector<CfValueKind> thresholds;
    std::vector<std::uint32_t> greater;
    std::vector<std::uint32_t> want;  // the icons of 50, 51, 80 and 81
  };
  const Case cases[] = {
      {{num(0), num(50), num(80)}, {}, {1, 1, 2, 2}},
      {{num(0), num(50), num(80)}, {1, 2}, {0, 1, 1, 2}},
      {{num(0), num(50), num(80)}, {2}, {1, 1, 1, 2}},
      {{num(50), num(80)}, {0}, {0, 1, 2, 2}},
      // The set's defaults (33% and 67% of 50..81) know no such points.
      {{}, {0, 1}, {0, 0, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.greater) + " of " +
                 std::to_string(c.thresholds.size()));
    sh().cond_formats.clear();
    add("A1:A4", rule::IconSet{"3TrafficLights1", c.thresholds, false, true, c.greater});
    CfCache fresh(kSaturday);
    std::vector<std::uint32_t> got;
    for (std::uint32_t r = 0; r < 4; ++r) got.push_back(fresh.look(wb, 0, r, 0)->icon->second);
    EXPECT_EQ(got, c.want);
  }
}

// Each set's icons as Excel's sets show them: arrows that slant between the lowest (down)
// and the highest (up), the straight right arrow in the middle of three and five; the grey
// sets in grey, the circles from black to red, the quarters filling as values rise.
TEST(IconDrawings, ShapesAndColoursOfTheSets) {
  using Shape = IconDrawing::Shape;
  const Rgb8 grey{0x80, 0x80, 0x80};
  struct Case {
    const char* set;
    std::vector<Shape> shapes;
  };
  const Case cases[] = {
      {"3Arrows", {Shape::ArrowDown, Shape::ArrowRight, Shape::ArrowUp}},
      {"4Arrows", {Shape::ArrowDown, Shape::ArrowDownRight, Shape::ArrowUpRight, Shape::ArrowUp}},
      {"5ArrowsGray",
       {Shape::ArrowDown, Shape::ArrowDownRight, Shape::ArrowRight, Shape::ArrowUpRight,
        Shape::ArrowUp}},
      {"5Quarters", {Shape::Quarter, Shape::Quarter, Shape::Quarter, Shape::Quarter, Shape::Quarter}},
      {"4RedToBlack", {Shape::Dot, Shape::Dot, Shape::Dot, Shape::Dot}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    for (std::uint32_t i = 0; i < c.shapes.size(); ++i)
      EXPECT_EQ(icon_drawing(c.set, i).shape, c.shapes[i]) << i;
  }
  for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(icon_drawing("5ArrowsGray", i).color, grey);
  EXPECT_EQ(icon_drawing("3ArrowsGray", 2).color, grey);
  EXPECT_NE(icon_drawing("3Arrows", 2).color, grey);
  const auto dark = [](Rgb8 c) { return std::max({c.r, c.g, c.b}) < 0x40; };
  EXPECT_TRUE(dark(icon_drawing("4RedToBlack", 0).color));
  const Rgb8 red = icon_drawing("4RedToBlack", 3).color;
  EXPECT_TRUE(red.r > 0xC0 && red.g < 0x60 && red.b < 0x60);
  // The coloured arrows and the four lights in Excel's colours: no muddy steps between.
  const Rgb8 lowest = icon_drawing("3Arrows", 0).color, middle = icon_drawing("3Arrows", 1).color,
             highest = icon_drawing("3Arrows", 2).color;
  EXPECT_EQ(icon_drawing("4Arrows", 0).color, lowest);
  EXPECT_EQ(icon_drawing("4Arrows", 1).color, middle);
  EXPECT_EQ(icon_drawing("4Arrows", 2).color, middle);
  EXPECT_EQ(icon_drawing("5Arrows", 3).color, middle);
  EXPECT_EQ(icon_drawing("5Arrows", 4).color, highest);
  EXPECT_TRUE(dark(icon_drawing("4TrafficLights", 0).color));
  EXPECT_EQ(icon_drawing("4TrafficLights", 1).color, lowest);
  EXPECT_EQ(icon_drawing("4TrafficLights", 3).color, highest);
  EXPECT_FLOAT_EQ(icon_drawing("5Quarters", 0).fraction, 0);
  EXPECT_FLOAT_EQ(icon_drawing("5Quarters", 2).fraction, 0.5f);
  EXPECT_FLOAT_EQ(icon_drawing("5Quarters", 4).fraction, 1);
}

TEST_F(Rules, TimePeriodsUnderAFixedClock) {
  struct Case {
    const char* period;
    double serial;
    bool match;
  };
  const Case cases[] = {
      {"today", 46305.9, true},   {"today", 46304, false},    {"yesterday", 46304, true},
      {"tomorrow", 46306, true},  {"last7Days", 46299, true}, {"last7Days", 46298, false},
      {"thisWeek", 46299, true},  {"thisWeek", 46306, false}, {"lastWeek", 46292, true},
      {"nextWeek", 46306, true},  {"thisMonth", 46296, true}, {"lastMonth", 46295, true},
      {"nextMonth", 46327, true}, {"Today", 46305, false},    {"thisMonth", -5, false},
  };
  for (const auto& c : cases) {
    Workbook w;
    w.sheet_mut(0)->cells.set(0, 0, Cell(Value::number(c.serial)));
    CondFormat f;
    f.ranges = {*RangeRef::parse("A1")};
    f.rule.kind = rule::TimePeriod{c.period, filled(1)};
    w.sheet_mut(0)->cond_formats.push_back(f);
    CfCache pass(kSaturday);
    EXPECT_EQ(pass.look(w, 0, 0, 0).has_value(), c.match) << c.period << " " << c.serial;
  }
}

TEST_F(Rules, HostileFilesGoOnOverPassesWithinTheirBudget) {
  put("A1", Value::number(1));
  put("A2", Value::number(1));
  rule::Expression e;
  // Distinct rules the evaluator runs (N is not one of the functions the pass runs itself);
  // only the last one matches, so a pass cut short that answered "no format" would be seen.
  for (int i = 0; i < 3000; ++i) {
    e.formula = "N(A1)=" + std::string(i == 2999 ? "1" : "2") + "+" + std::to_string(i) + "*0";
    e.style = filled(i == 2999 ? 0x00FF00 : 0xFF0000);
    add("A:XFD", e, static_cast<std::uint32_t>(i));
  }
  CfCache small(kSaturday, 100);
  std::optional<CfLook> first, second;
  std::uint64_t spent = 0;
  int passes = 0;
  for (; passes < 100; ++passes) {
    if (passes > 0) small.begin_pass();
    // Both cells every pass, as a painted pane: the looks worked out are kept, and the cell
    // left pending takes up its values again.
    small.prefetch(wb, 0, 0, 0, 1, 0);
    first = small.look(wb, 0, 0, 0);
    second = small.look(wb, 0, 1, 0);
    EXPECT_LE(small.evaluations(), 100u);
    spent += small.evaluations();
    ASSERT_TRUE(first && second);
    // A look not worked out is pending, never an empty look given as the cell's.
    if (first->pending || second->pending) {
      EXPECT_FALSE(first->pending ? first->style.has_value() : second->style.has_value());
      EXPECT_GE(small.pending(), 1u);
      continue;
    }
    break;
  }
  // Every formula was evaluated once at each cell: no pass started a cell over.
  EXPECT_EQ(spent, 2u * 3000u);
  EXPECT_EQ(passes, 59);
  for (const auto& l : {first, second}) {
    ASSERT_TRUE(l && l->style) << passes;
    EXPECT_EQ(l->style->fill, filled(0x00FF00).fill);
  }
  // Statistics of many rules over whole columns read only the stored cells.
  sh().cond_formats.clear();
  for (int i = 0; i < 2000; ++i)
    add(("A1:A" + std::to_string(1048576 - i)).c_str(), rule::AboveAverage{}, 1);
  column("A2", {5, 9});
  CfCache pass(kSaturday);
  EXPECT_TRUE(pass.look(wb, 0, 2, 0));
  EXPECT_EQ(pass.rules_cached(), 2000u);
}

// Thousands of whole-sheet rules, as hostile and copied-about workbooks carry them: each
// distinct formula is parsed once a pass, copies of a rule cost nothing more, and a formula
// is evaluated once per cell for all the rules that share it.
TEST_F(Rules, EachFormulaIsParsedOncePerPass) {
  column("A1", {1, 5, 9});
  rule::Expression big{"A1>4", filled(1)};
  rule::Expression odd{"=MOD(A1,2)=1", filled(2)};
  rule::CellIs between;
  between.op = CfOperator::Between;
  between.a = "$A$1";
  between.b = "A1*0+6";
  between.style = filled(3);
  for (int i = 0; i < 5000; ++i) {
    const auto p = static_cast<std::uint32_t>(i);
    if (i % 3 == 0) add("A:XFD", big, p);
    if (i % 3 == 1) add("A:XFD", odd, p);
    if (i % 3 == 2) add("A:XFD", between, p);
  }
  // The same rules anchored elsewhere are other forms.
  add("B1:XFD1048576", big, 9000);
  CfCache pass(kSaturday);
  std::vector<std::optional<CfLook>> looks;
  for (std::uint32_t r = 0; r < 4; ++r)
    for (std::uint32_t c = 0; c < 3; ++c) looks.push_back(pass.look(wb, 0, r, c));
  EXPECT_EQ(pass.parses(), 5u);
  EXPECT_LE(pass.evaluations(), 12u * 5);
  // The looks are those of the three distinct rules alone, each cell evaluated afresh.
  sh().cond_formats.clear();
  add("A:XFD", big, 0);
  add("A:XFD", odd, 1);
  add("A:XFD", between, 2);
  add("B1:XFD1048576", big, 9000);
  std::size_t i = 0;
  for (std::uint32_t r = 0; r < 4; ++r) {
    for (std::uint32_t c = 0; c < 3; ++c, ++i) {
      CfCache fresh(kSaturday);
      const auto one = fresh.look(wb, 0, r, c);
      ASSERT_EQ(one.has_value(), looks[i].has_value()) << r << " " << c;
      if (one) {
        EXPECT_EQ(one->style, looks[i]->style) << r << " " << c;
      }
    }
  }
  // A1 (1): odd and between 1 and 6, the odd rule first; A2 (5): over 4 first.
  EXPECT_EQ(looks[0]->style->fill, filled(2).fill);
  EXPECT_EQ(looks[3]->style->fill, filled(1).fill);
}

// A pane looked at in one block gives each cell the look it gets alone, formula rules, scales,
// bars, statistics and stop-if-true alike; cells outside the block are still looked at, and a
// block past the bound is left to the looks one by one.
TEST_F(Rules, ABlockLookedAtOnceGivesEachCellItsOwnLook) {
  column("A1", {1, 5, 9, 12, 5});
  column("B1", {2, 4, 6, 8, 10});
  add("A1:C6", rule::Expression{"A1>B1", filled(1)}, 1, true);
  add("A:B", rule::Expression{"=MOD(A1,2)=1", filled(2)}, 2);
  add("A1:B5", cell_is(CfOperator::Between, "$B$1", "A1+3", filled(3)), 3);
  add("A1:B5",
      rule::ColorScale{
          {{CfValueKind::min(), Color::rgb(0)}, {CfValueKind::max(), Color::rgb(0xFFFFFF)}}},
      4);
  add("B1:B5", rule::DataBar{}, 5);
  add("A1:A5", rule::Duplicate{filled(4)}, 6);
  auto same = [](const std::optional<CfLook>& a, const std::optional<CfLook>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (a->style == b->style && a->icon == b->icon && a->data_bar == b->data_bar &&
                  a->fill == b->fill && a->hide_text == b->hide_text);
  };
  CfCache block(kSaturday);
  block.prefetch(wb, 0, 0, 0, 4, 1);
  std::size_t looked = 0;
  for (std::uint32_t r = 0; r < 7; ++r)
    for (std::uint32_t c = 0; c < 3; ++c) {
      CfCache alone(kSaturday);
      const auto one = alone.look(wb, 0, r, c);
      looked += one.has_value();
      EXPECT_TRUE(same(block.look(wb, 0, r, c), one)) << r << " " << c;
    }
  // Most of the cells have a look, so the comparison is not one of nothing with nothing.
  EXPECT_GE(looked, 8u);
  // Past the bound nothing is looked at ahead, and the looks still come.
  CfCache wide(kSaturday);
  wide.prefetch(wb, 0, 0, 0, 1048575, 1);
  EXPECT_EQ(wide.evaluations(), 0u);
  CfCache alone(kSaturday);
  EXPECT_TRUE(same(wide.look(wb, 0, 1, 0), alone.look(wb, 0, 1, 0)));
}

// Hundreds of expression rules over a sheet, each of its own number: every cell of a pane
// looked at in one block gets the look of the first rule that holds there, within one pass of
// the default work. The expected look is worked out here: from the rule's arithmetic for the
// 500 rules of the first family, and by the evaluator on the rule's text moved to the cell for
// the smaller families, whose formulas read numbers, texts, truth values, errors, empty cells
// and cells past the sheet's edge.
TEST_F(Rules, HundredsOfExpressionRulesGiveEveryCellOfAPaneItsLook) {
  for (std::uint32_t r = 0; r < 60; ++r)
    for (std::uint32_t c = 0; c < 27; ++c) {
      const std::uint32_t k = (r * 7 + c * 3) % 11;
      if (k == 0) continue;
      Value v = k == 1   ? Value::text(std::to_string(r % 9))
                : k == 2 ? Value::boolean(r % 2 == 0)
                : k == 3 ? Value(CellError::Div0)
                         : Value::number(static_cast<double>((r * 13 + c * 29) % 60) - 20);
      sh().cells.set(r, c, Cell(std::move(v)));
    }
  struct Pane {
    std::uint32_t r0, r1;
  };
  struct Family {
    const char* name;
    int rules;
    std::string (*formula)(int k);
    std::vector<Pane> panes;
  };
  const std::string n = "0123456789";
  const Family families[] = {
      {"mod", 500, [](int k) { return "=MOD(ROW()*31+COLUMN()*7,500)=" + std::to_string(k); },
       {{0, 39}, {2000, 2039}, {4980, 5019}}},
      {"references", 40,
       [](int k) {
         return "AND(A1>" + std::to_string(k - 20) + ",NOT(ISBLANK($B1)),B1<>" +
                std::to_string(k % 7) + ")";
       },
       {{0, 39}}},
      {"texts and signs", 40,
       [](int k) {
         return "OR(ISTEXT(A1)*(ROW()>" + std::to_string(k) + "),A1&\"x\"=\"" +
                std::to_string(k % 9) + "x\",ISLOGICAL(A1)*(-COLUMN()%*100<" +
                std::to_string(k - 30) + "))";
       },
       {{10, 49}}},
      {"divisions", 40,
       [](int k) {
         return "ROUND(A1/(" + std::to_string(k) + "-20),1)>=ABS(MOD($C1,7))/" +
                std::to_string(k + 1) + "-2";
       },
       {{0, 39}}},
      {"past the edge", 10,
       [](int k) { return "ISBLANK(XFD1)=(" + std::to_string(k) + ">=0)"; }, {{0, 3}}},
  };
  for (const Family& fam : families) {
    sh().cond_formats.clear();
    for (int k = 0; k < fam.rules; ++k)
      add("A1:Z5000", rule::Expression{fam.formula(k), filled(static_cast<std::uint32_t>(k + 1))},
          static_cast<std::uint32_t>(k));
    const bool mod = std::string(fam.name) == "mod";
    for (const Pane p : fam.panes) {
      CfCache pass;
      pass.prefetch(wb, 0, p.r0, 0, p.r1, 26);
      // The first rule that holds at each cell, or none.
      std::map<std::pair<std::uint32_t, std::uint32_t>, int> first;
      cellwright_calc::recalc::OneOff evaluator;
      evaluator.batch([&] {
        for (std::uint32_t r = p.r0; r <= std::min(p.r1, 4999u); ++r)
          for (std::uint32_t c = 0; c < 26; ++c)
            for (int k = 0; k < fam.rules; ++k) {
              bool holds = false;
              if (mod) {
                holds = ((r + 1) * 31 + (c + 1) * 7) % 500 == static_cast<std::uint32_t>(k);
              } else {
                const Value v =
                    evaluator.evaluate(wb, 0, r, c, relative(fam.formula(k), 0, 0, r, c));
                const auto b = v.is_error() ? decltype(v.to_bool())(false) : v.to_bool();
                holds = b && *b;
              }
              if (holds) {
                first.emplace(std::pair{r, c}, k);
                break;
              }
            }
      });
      std::size_t formatted = 0, plain = 0;
      for (std::uint32_t r = p.r0; r <= p.r1; ++r)
        for (std::uint32_t c = 0; c <= 26; ++c) {
          std::optional<int> want;
          if (auto found = first.find({r, c}); found != first.end()) want = found->second;
          const auto got = pass.look(wb, 0, r, c);
          const std::string where = std::string(fam.name) + " at " + std::to_string(r) + "," +
                                    std::to_string(c);
          if (!want) {
            ++plain;
            EXPECT_FALSE(got.has_value()) << where;
            continue;
          }
          ++formatted;
          ASSERT_TRUE(got && got->style) << where;
          EXPECT_EQ(got->style->fill, filled(static_cast<std::uint32_t>(*want + 1)).fill)
              << where;
        }
      // Both kinds of cell are there, so the comparison is not one of nothing with nothing.
      EXPECT_GE(formatted, 4u) << fam.name;
      if (!mod) {
        EXPECT_GE(plain, 1u) << fam.name;
      }
    }
  }
}

// The first pass after an edit follows the pass of the state before: the same rules are
// taken over, and where no rule looked at reads a value the earlier looks stand; a rule that
// reads values, or a changed list of rules, is worked out afresh. Each case edits A1 from 1 to
// 9 and looks at A1:C3 again; the looks must be those a fresh pass gives the edited state.
TEST_F(Rules, APassAfterAnEditTakesOverWhatTheEditCannotChange) {
  struct Case {
    const char* name;
    std::vector<std::string> formulas;
    bool add_rule;       // the edit also adds a rule
    bool carries_looks;  // the edited state's pass needs no step
  };
  const Case cases[] = {
      {"row and column only", {"MOD(ROW()*31+COLUMN()*7,5)=0", "MOD(ROW()+COLUMN(),2)=0"}, false, true},
      {"a value read", {"MOD(ROW(),2)=0", "$A$1>5"}, false, false},
      {"a rule added", {"MOD(ROW()*31+COLUMN()*7,5)=0"}, true, false},
  };
  for (const Case& k : cases) {
    Workbook before;
    before.sheet_mut(0)->cells.set(0, 0, Cell(Value::number(1)));
    std::uint32_t p = 0;
    for (const auto& f : k.formulas) {
      CondFormat cf;
      cf.ranges = {*RangeRef::parse("A1:C3")};
      cf.rule.kind = rule::Expression{f, filled(0x100 * (p + 1))};
      cf.priority = p++;
      before.sheet_mut(0)->cond_formats.push_back(std::move(cf));
    }
    auto earlier_wb = std::make_shared<const Workbook>(before);
    auto earlier = std::make_shared<CfCache>(kSaturday);
    earlier->prefetch(*earlier_wb, 0, 0, 0, 2, 2);
    Workbook after = before;
    after.sheet_mut(0)->cells.set(0, 0, Cell(Value::number(9)));
    if (k.add_rule) {
      CondFormat cf;
      cf.ranges = {*RangeRef::parse("A1:C3")};
      cf.rule.kind = rule::Expression{"TRUE", filled(0xABCDEF)};
      cf.priority = 0;
      after.sheet_mut(0)->cond_formats.insert(after.sheet_mut(0)->cond_formats.begin(), cf);
    }
    CfCache next(kSaturday);
    next.follow(earlier, earlier_wb);
    next.prefetch(after, 0, 0, 0, 2, 2);
    EXPECT_EQ(next.steps() == 0 && next.evaluations() == 0, k.carries_looks) << k.name;
    for (std::uint32_t r = 0; r < 3; ++r)
      for (std::uint32_t c = 0; c < 3; ++c) {
        CfCache fresh(kSaturday);
        const auto want = fresh.look(after, 0, r, c);
        const auto got = next.look(after, 0, r, c);
        ASSERT_EQ(got.has_value(), want.has_value()) << k.name << " " << r << "," << c;
        if (want) {
          EXPECT_FALSE(got->pending) << k.name;
          EXPECT_EQ(got->style, want->style) << k.name << " " << r << "," << c;
        }
      }
  }
}

TEST(Threshold, KindsOverTheRuleStatistics) {
  RuleStats st;
  st.numbers = {10, 20, 30, 40};
  Workbook wb;
  using K = CfValueKind::Kind;
  EXPECT_EQ(threshold(wb, 0, 0, 0, st, CfValueKind::min()), 10);
  EXPECT_EQ(threshold(wb, 0, 0, 0, st, CfValueKind::max()), 40);
  EXPECT_EQ(threshold(wb, 0, 0, 0, st, CfValueKind::of(K::Percent, 50)), 25);
  EXPECT_EQ(threshold(wb, 0, 0, 0, st, CfValueKind::of(K::Percentile, 50)), 25);
  EXPECT_EQ(threshold(wb, 0, 0, 0, st, CfValueKind::of(K::Percentile, 200)), 40);
  EXPECT_EQ(threshold(wb, 0, 0, 0, st, CfValueKind::of_formula("2*3")), 6);
  EXPECT_EQ(threshold(wb, 0, 0, 0, st, CfValueKind::of_formula("1/0")), 0);
  EXPECT_EQ(threshold(wb, 0, 0, 0, RuleStats{}, CfValueKind::of(K::Percentile, 50)), 0);
  // The automatic ends take in zero: the lowest value when it is below zero, the highest when
  // it is above.
  RuleStats negative;
  negative.numbers = {-30, -5};
  const std::pair<const RuleStats*, std::pair<double, double>> autos[] = {
      {&st, {0, 40}}, {&negative, {-30, 0}}, {nullptr, {0, 0}}};
  for (const auto& [stats, ends] : autos) {
    const RuleStats& of = stats ? *stats : RuleStats{};
    EXPECT_EQ(threshold(wb, 0, 0, 0, of, CfValueKind::auto_min()), ends.first);
    EXPECT_EQ(threshold(wb, 0, 0, 0, of, CfValueKind::auto_max()), ends.second);
  }
}

}  // namespace cf_test
