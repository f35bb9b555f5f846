// The gap overrides of docked elements: paths, the validating writer, the
// element ids and owners, the legend's dock side, resets and re-docking.
#include "plv_pptx_ui/overlay/spacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_ui/platform.h"

namespace overlay_spacing_test {

namespace sp = plv_pptx_ui::overlay_spacing;
using plv_json::Value;

// Returns an independent document on each call, which matters because put_spacing changes the one
// it is given.
Value doc(std::string_view text) { return plv_json::must_parse(text); }

// Checks the path grammar twice: hand-picked edge cases with their split parts, then a count over
// the accepted owners and tails.
TEST(OverlaySpacing, SpacingPaths) {
  using Split = std::optional<std::pair<std::string, std::optional<std::string>>>;
  // The refused rows include an unknown side, an unknown tail, a step too many, a bare tail
  // without an owner, and xtitle, which would slip through if owners were matched by their ending.
  const std::pair<const char*, Split> cases[] = {
      {"title.spacing", Split{{"title", std::nullopt}}},
      {"title.spacing.edge", Split{{"title", "edge"}}},
      {"legend.spacing.inner", Split{{"legend", "inner"}}},
      {"axes.bottom.axisTitle.spacing.inner", Split{{"axes.bottom.axisTitle", "inner"}}},
      {"axes.middle.axisTitle.spacing", std::nullopt},
      {"title.spacing.axis", std::nullopt},
      {"title.spacing.edge.inner", std::nullopt},
      {"sizeKey.spacing", std::nullopt},
      {"spacing", std::nullopt},
      {"xtitle.spacing", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [path, want] : cases) {
    EXPECT_EQ(sp::split_path(path), want) << path;
    // The yes-or-no recogniser has to agree with the splitter on each row, so a change to one
    // grammar must reach the other.
    EXPECT_EQ(sp::is_spacing_path(path), want.has_value()) << path;
  }
  // Eight owners with three tails each give 24 paths, and each accepted one adds 1 to the count.
  int accepted = 0;
  for (auto o : {"title", "subtitle", "footnote", "legend", "axes.top.axisTitle", "axes.left.axisTitle",
                 "axes.right.axisTitle", "axes.bottom.axisTitle"}) {
    for (auto tail : {".spacing", ".spacing.edge", ".spacing.inner"}) accepted += sp::is_spacing_path(std::string(o) + tail);
  }
  EXPECT_EQ(accepted, 24);
}

TEST(OverlaySpacing, PutSpacingValidatesAndRounds) {
  struct Case {
    const char* path;
    Value value;
    const char* before;
    std::optional<std::string> error;
    const char* after;  // the document after the write (unchanged on an error)
  } cases[] = {
      {"title.spacing.edge", Value(1.234), R"({"title":{}})", std::nullopt, R"({"title":{"spacing":{"edge":1.23}}})"},
      {"title.spacing.edge", Value(1.005), R"({"title":{}})", std::nullopt, R"({"title":{"spacing":{"edge":1}}})"},
      {"title.spacing.edge", Value(0.125), R"({"title":{}})", std::nullopt, R"({"title":{"spacing":{"edge":0.13}}})"},
      {"title.spacing.edge", Value(2.125), R"({"title":{}})", std::nullopt, R"({"title":{"spacing":{"edge":2.13}}})"},
      {"title.spacing.edge", Value(7), R"({"title":{}})", std::nullopt, R"({"title":{"spacing":{"edge":6}}})"},
      {"title.spacing.inner", Value(9), R"({"title":{"spacing":5}})", std::nullopt, R"({"title":{"spacing":{"inner":6}}})"},
      {"title.spacing.inner", Value(-0.0), R"({"title":{}})", std::nullopt, R"({"title":{"spacing":{"inner":0}}})"},
      {"title.spacing.inner", Value(-1), R"({"title":{}})", "title.spacing.inner takes 0 to 6 em or null", nullptr},
      {"title.spacing.inner", Value(std::numeric_limits<double>::infinity()), R"({"title":{}})",
       "title.spacing.inner takes 0 to 6 em or null", nullptr},
      {"title.spacing.inner", Value("2"), R"({"title":{}})", "title.spacing.inner takes 0 to 6 em or null", nullptr},
      {"title.spacing.edge", Value(), R"({"title":{"spacing":{"edge":1,"inner":2}}})", std::nullopt,
       R"({"title":{"spacing":{"inner":2}}})"},
      {"title.spacing.edge", Value(), R"({"title":{"spacing":{"edge":1}}})", std::nullopt, R"({"title":{}})"},
      {"title.spacing.edge", Value(), R"({"title":{"spacing":3}})", std::nullopt, R"({"title":{"spacing":3}})"},
      {"legend.spacing", doc(R"({"axis":"vertical"})"), R"({"legend":{"spacing":{"edge":1}}})", std::nullopt,
       R"({"legend":{"spacing":{"axis":"vertical"}}})"},
      {"legend.spacing", Value(), R"({"legend":{"spacing":{"edge":1}}})", std::nullopt, R"({"legend":{}})"},
      {"legend.spacing", Value(1), R"({"legend":{}})", "legend.spacing takes an object or null", nullptr},
      {"axes.left.axisTitle.spacing.edge", Value(1), R"({"axes":{"left":3}})",
       "the chart document has no axes.left.axisTitle", nullptr},
      {"axes.left.axisTitle.spacing.edge", Value(1), R"({"axes":{"left":{"axisTitle":"x"}}})",
       "axes.left.axisTitle is not an object", nullptr},
      {"title.text", Value(1), R"({"title":{}})", "not a spacing path: 'title.text'", nullptr},
  };
  // Clearing one gap keeps its sibling, and clearing the last one removes the spacing object too.
  // A plain number such as 5 is replaced by an object when a gap is set, but stays as it is when a
  // gap is cleared. Writing the whole legend.spacing replaces the object, so the old edge is not
  // merged in.
  for (auto& c : cases) {
    Value d = doc(c.before);
    const auto error = plv_base::error_of(sp::put_spacing(d, c.path, c.value));
    EXPECT_EQ(error, c.error) << c.path << " in " << c.before;
    // A row without an after text is compared with its before text, so a refused write that had
    // already changed something fails here.
    EXPECT_EQ(plv_json::dump(d), plv_json::dump(doc(c.after ? c.after : c.before))) << c.path << " in " << c.before;
  }
}

// Covers the small lookups between ids: shape id to element, element to its place in the document,
// legend position to side, and side to the layout's gap names.
TEST(OverlaySpacing, ElementsOwnersAndDockSides) {
  EXPECT_EQ(sp::element_of("axisTitle-left"), "axisTitle:left");
  EXPECT_EQ(sp::element_of("title"), "title");
  EXPECT_EQ(sp::element_of("axisTitle-middle"), std::nullopt);
  // An id already in element form comes back unchanged, so converting twice does no harm.
  EXPECT_EQ(sp::element_of("axisTitle:left"), "axisTitle:left");
  EXPECT_EQ(sp::element_of("legendText-1"), std::nullopt);

  EXPECT_EQ(sp::owner("axisTitle:top"), "axes.top.axisTitle");
  // The owner lookup has fallbacks instead of a failure result: an unknown axis side gives the
  // left axis title, and an unknown id gives the legend. Check an id with element_of first, which
  // does report unknown ones.
  EXPECT_EQ(sp::owner("axisTitle:middle"), "axes.left.axisTitle");
  EXPECT_EQ(sp::owner("axes.right.axisTitle"), "axes.right.axisTitle");
  EXPECT_EQ(sp::owner("footnote"), "footnote");
  EXPECT_EQ(sp::owner("anything"), "legend");

  // A docked position is a side followed by a capitalised alignment, as in topRight. A bare side,
  // a lower-case alignment and free have no dock side.
  const std::pair<const char*, std::optional<std::string>> docks[] = {
      {"topRight", "top"}, {"bottomCenter", "bottom"}, {"leftTop", "left"}, {"rightBottom", "right"},
      {"right", std::nullopt}, {"free", std::nullopt}, {"topright", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& [position, side] : docks) EXPECT_EQ(sp::legend_dock(position), side) << position;

  // The pair is the edge gap first, then the inner gap, the order in which the legend setup
  // further down reports its two requests.
  EXPECT_EQ(sp::gap_ids("top"), std::make_pair(std::string("legendTopPadding"), std::string("legendBottomPadding")));
  EXPECT_EQ(sp::gap_ids("right"), std::make_pair(std::string("legendEdgePadding"), std::string("PaddingLeftOfRHSLegend")));
  EXPECT_EQ(sp::gap_ids("bottom"), std::make_pair(std::string("legendEdgePadding"), std::string("legendPadding")));
  EXPECT_EQ(sp::gap_ids("left"), sp::gap_ids("bottom"));
}

// A reset writes null to the whole spacing path of an element that has at least one usable gap.
// Zero counts, so the footnote is listed. The subtitle's negative number and string do not, nor
// does a legend that has just an axis.
TEST(OverlaySpacing, ResetWritesOnlyUsableOverrides) {
  const Value d = doc(R"({
    "title": {"spacing": {"edge": 1}},
    "subtitle": {"spacing": {"edge": -1, "inner": "x"}},
    "footnote": {"spacing": {"inner": 0}},
    "legend": {"spacing": {"axis": "vertical"}},
    "axes": {"top": {"axisTitle": {"spacing": {"inner": 2}}}, "left": {"axisTitle": {"spacing": {"edge": 0.5}}}}
  })");
  const auto writes = sp::reset_writes(d);
  std::vector<std::string> paths;
  for (const auto& w : writes) {
    paths.push_back(w.first);
    EXPECT_TRUE(w.second.is_null());
  }
  // The order is fixed and not the document's: the left axis title comes before the top one
  // although the document names top first.
  EXPECT_EQ(paths, (std::vector<std::string>{"title.spacing", "footnote.spacing", "axes.left.axisTitle.spacing",
                                             "axes.top.axisTitle.spacing"}));
  EXPECT_TRUE(sp::reset_writes(doc(R"({"title":{"text":"x"}})")).empty());
}

// Gap overrides depend on whether the legend sits beside the plot (vertical) or above or below it
// (horizontal). A free legend has no side to tell this from, so the axis is stored with the gaps
// when it is set free. On docking again, the gaps are kept without the axis if the direction
// matches, and cleared if it differs.
TEST(OverlaySpacing, LegendSpacingAfterAMove) {
  const Value spacing = doc(R"({"edge":1,"axis":"vertical"})");
  const Value plain = doc(R"({"edge":1})");
  struct Case {
    const Value* spacing;
    const char* from;
    const char* to;
    // The word none means no write is needed, while null means the override is to be cleared. Axis
    // comes before edge in the expected text because the dump sorts the keys.
    std::optional<std::string> want;  // the dumped result, "none" for none
  } cases[] = {
      {&plain, "rightTop", "free", R"({"axis":"vertical","edge":1})"},
      {&spacing, "rightTop", "free", "none"},
      {&spacing, "topRight", "free", R"({"axis":"horizontal","edge":1})"},
      {&spacing, "rightTop", "leftBottom", R"({"edge":1})"},
      {&plain, "rightTop", "leftBottom", "none"},
      {&spacing, "rightTop", "topLeft", "null"},
      {&spacing, "free", "leftTop", R"({"edge":1})"},
      {&spacing, "free", "topLeft", "null"},
      {&plain, "free", "topLeft", "none"},
      {&spacing, "free", "nowhere", "none"},
      {&spacing, "rightTop", "rightTop", "none"},
  };
  for (const auto& c : cases) {
    const auto got = sp::legend_spacing_after_move(*c.spacing, c.from, c.to);
    // The expected text is dereferenced without a check, so a new row must always give one.
    EXPECT_EQ(got ? plv_json::dump(*got) : "none", *c.want) << c.from << " -> " << c.to;
  }
  // Spacing that is not an object yields no write, even for a move that changes direction.
  EXPECT_EQ(sp::legend_spacing_after_move(Value(3), "rightTop", "topLeft"), std::nullopt);
}

}  // namespace overlay_spacing_test

namespace overlay_spacing_test {

// Builds a default document with a visible title. Without a size, fontSize is erased rather than
// left alone, so that the fallback is tested and not whatever the default document holds.
Value titled(std::optional<double> title_size) {
  Value d = plv_pptx_engine::document::default_document();
  d["title"]["visible"] = Value(true);
  d["title"]["text"] = Value("Sales");
  if (title_size) {
    d["title"]["fontSize"] = Value(*title_size);
  } else {
    d["title"].erase("fontSize");
  }
  return d;
}

// Size 22 gives twice the gaps of size 11: 6 and 4 against 3 and 2. Size 5 gives 1.5 and 1 rather
// than the exact shares of about 1.36 and 0.91, so the scaling is not strictly proportional. A
// missing size behaves like 11.
TEST(SpacingSetups, DefaultsScaleWithTheFontSize) {
  const std::tuple<std::optional<double>, double, double> cases[] = {
      {22.0, 6, 4}, {5.0, 1.5, 1}, {11.0, 3, 2}, {std::nullopt, 3, 2}};
  for (const auto& [size, edge, inner] : cases) {
    const Value d = titled(size);
    auto laid = plv_pptx_ui::platform::solved(nullptr, d);
    // Has to stop the test on failure, since the layout is dereferenced on the next line.
    ASSERT_TRUE(laid);
    const auto s = sp::setup_for(d, *laid, "title");
    ASSERT_TRUE(s) << size.value_or(-1);
    EXPECT_EQ(s->edge_default, edge);
    EXPECT_EQ(s->inner_default, inner);
    EXPECT_EQ(s->side, "top");
    // The bands are the layout's own.
    const auto& spans = laid->solved.top.spans;
    EXPECT_EQ(s->edge_offset, spans.at("titleTopPadding").start);
    EXPECT_EQ(s->edge_thickness, spans.at("titleTopPadding").size);
    EXPECT_EQ(s->inner_offset, spans.at("titleBottomPadding").start);
    // For an element docked at the top, the room is the plot's height.
    EXPECT_EQ(s->room, laid->solved.plot.h);
    EXPECT_EQ(s->plot_right, laid->solved.plot.x + laid->solved.plot.w);
  }
}

// An element without a place in the docked layout gets no setup. Erasing visible is enough to hide
// the title, and the position top lacks an alignment, so the legend is not docked.
TEST(SpacingSetups, HiddenTextsAndUndockedLegendsHaveNone) {
  Value d = titled(11.0);
  d["title"].erase("visible");
  d["legend"]["position"] = Value("top");
  auto laid = plv_pptx_ui::platform::solved(nullptr, d);
  ASSERT_TRUE(laid);
  EXPECT_FALSE(sp::setup_for(d, *laid, "title"));
  EXPECT_FALSE(sp::setup_for(d, *laid, "legend"));
  d["legend"]["position"] = Value("topRight");
  d["legend"]["visible"] = Value(true);
  // The layout has to be solved again after the document changes, because the setup is built from
  // both and they must describe the same chart.
  laid = plv_pptx_ui::platform::solved(nullptr, d);
  ASSERT_TRUE(laid);
  const auto legend = sp::setup_for(d, *laid, "legend");
  ASSERT_TRUE(legend);
  EXPECT_EQ(legend->side, "top");
  EXPECT_EQ(legend->edge_request, "legendTopPadding");
  EXPECT_EQ(legend->inner_request, "legendBottomPadding");
}

// When two titles are stacked, the title's inner gap and the subtitle's edge gap touch and act as
// one. The setups built one at a time serve as the reference for the linked pair.
TEST(SpacingSetups, StackedTitlesShareOneGap) {
  Value d = titled(11.0);
  d["subtitle"]["visible"] = Value(true);
  d["subtitle"]["text"] = Value("by region");
  // Each half of the shared gap gets its own override, so the reset at the end has two paths to
  // clear.
  d["title"]["spacing"] = plv_json::must_parse(R"({"inner":1})");
  d["subtitle"]["spacing"] = plv_json::must_parse(R"({"edge":0.5})");
  auto laid = plv_pptx_ui::platform::solved(nullptr, d);
  ASSERT_TRUE(laid);
  const auto alone_title = sp::setup_for(d, *laid, "title");
  const auto alone_sub = sp::setup_for(d, *laid, "subtitle");
  ASSERT_TRUE(alone_title && alone_sub);
  // Linking happens here, where the elements are seen together; setup_for looks at a single
  // element.
  const auto setups = sp::spacing_setups(d, *laid);
  const auto title = std::find_if(setups.begin(), setups.end(), [](const auto& s) { return s.id == "title"; });
  const auto sub = std::find_if(setups.begin(), setups.end(), [](const auto& s) { return s.id == "subtitle"; });
  ASSERT_NE(title, setups.end());
  ASSERT_NE(sub, setups.end());
  ASSERT_TRUE(title->inner_link);
  // Both sides carry an equal link, so the gap can be handled from either element. The outer id is
  // the title, whose inner gap faces the subtitle.
  EXPECT_EQ(title->inner_link, sub->edge_link);
  EXPECT_EQ(title->inner_link->outer_id, "title");
  EXPECT_EQ(title->inner_link->inner_id, "subtitle");
  // The link keeps the outer element's own default, because inner_default on a linked setup holds
  // the sum of both halves.
  EXPECT_EQ(title->inner_link->outer_inner_default, alone_title->inner_default);
  EXPECT_FALSE(title->edge_link);
  // The shared band starts at whichever half comes first and is as thick as both together.
  EXPECT_EQ(title->inner_offset, std::min(alone_title->inner_offset, alone_sub->edge_offset));
  EXPECT_EQ(sub->edge_offset, title->inner_offset);
  EXPECT_EQ(title->inner_thickness, alone_title->inner_thickness + alone_sub->edge_thickness);
  EXPECT_EQ(title->inner_default, alone_title->inner_default + alone_sub->edge_default);

  // Resetting the shared gap clears both halves; an unlinked gap only its own.
  std::vector<std::string> paths;
  for (const auto& w : sp::reset_side(*title, "inner", d)) paths.push_back(w.first);
  EXPECT_EQ(paths, (std::vector<std::string>{"subtitle.spacing.edge", "title.spacing.inner"}));
  // The title's edge gap has no link and no override of its own, so there is nothing to write.
  EXPECT_TRUE(sp::reset_side(*title, "edge", d).empty());
}

}  // namespace overlay_spacing_test
