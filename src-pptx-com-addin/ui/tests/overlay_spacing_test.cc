// The gap overrides of docked elements: paths, the validating writer, the
// element ids and owners, the legend's dock side, resets and re-docking.
#include "plv_pptx_ui/overlay_spacing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace overlay_spacing_test {

namespace sp = plv_pptx_ui::overlay_spacing;
using plv_json::Value;

Value doc(std::string_view text) { return plv_json::must_parse(text); }

TEST(OverlaySpacing, SpacingPaths) {
  using Split = std::optional<std::pair<std::string, std::optional<std::string>>>;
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
    EXPECT_EQ(sp::is_spacing_path(path), want.has_value()) << path;
  }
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
  for (auto& c : cases) {
    Value d = doc(c.before);
    const auto error = sp::put_spacing(d, c.path, c.value);
    EXPECT_EQ(error, c.error) << c.path << " in " << c.before;
    EXPECT_EQ(plv_json::dump(d), plv_json::dump(doc(c.after ? c.after : c.before))) << c.path << " in " << c.before;
  }
}

TEST(OverlaySpacing, ElementsOwnersAndDockSides) {
  EXPECT_EQ(sp::element_of("axisTitle-left"), "axisTitle:left");
  EXPECT_EQ(sp::element_of("title"), "title");
  EXPECT_EQ(sp::element_of("axisTitle-middle"), std::nullopt);
  EXPECT_EQ(sp::element_of("axisTitle:left"), "axisTitle:left");
  EXPECT_EQ(sp::element_of("legendText-1"), std::nullopt);

  EXPECT_EQ(sp::owner("axisTitle:top"), "axes.top.axisTitle");
  EXPECT_EQ(sp::owner("axisTitle:middle"), "axes.left.axisTitle");
  EXPECT_EQ(sp::owner("axes.right.axisTitle"), "axes.right.axisTitle");
  EXPECT_EQ(sp::owner("footnote"), "footnote");
  EXPECT_EQ(sp::owner("anything"), "legend");

  const std::pair<const char*, std::optional<std::string>> docks[] = {
      {"topRight", "top"}, {"bottomCenter", "bottom"}, {"leftTop", "left"}, {"rightBottom", "right"},
      {"right", std::nullopt}, {"free", std::nullopt}, {"topright", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& [position, side] : docks) EXPECT_EQ(sp::legend_dock(position), side) << position;

  EXPECT_EQ(sp::gap_ids("top"), std::make_pair(std::string("legendTopPadding"), std::string("legendBottomPadding")));
  EXPECT_EQ(sp::gap_ids("right"), std::make_pair(std::string("legendEdgePadding"), std::string("PaddingLeftOfRHSLegend")));
  EXPECT_EQ(sp::gap_ids("bottom"), std::make_pair(std::string("legendEdgePadding"), std::string("legendPadding")));
  EXPECT_EQ(sp::gap_ids("left"), sp::gap_ids("bottom"));
}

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
  EXPECT_EQ(paths, (std::vector<std::string>{"title.spacing", "footnote.spacing", "axes.left.axisTitle.spacing",
                                             "axes.top.axisTitle.spacing"}));
  EXPECT_TRUE(sp::reset_writes(doc(R"({"title":{"text":"x"}})")).empty());
}

TEST(OverlaySpacing, LegendSpacingAfterAMove) {
  const Value spacing = doc(R"({"edge":1,"axis":"vertical"})");
  const Value plain = doc(R"({"edge":1})");
  struct Case {
    const Value* spacing;
    const char* from;
    const char* to;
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
    EXPECT_EQ(got ? plv_json::dump(*got) : "none", *c.want) << c.from << " -> " << c.to;
  }
  EXPECT_EQ(sp::legend_spacing_after_move(Value(3), "rightTop", "topLeft"), std::nullopt);
}

}  // namespace overlay_spacing_test
