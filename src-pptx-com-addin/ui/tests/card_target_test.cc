// The floating toolbar card's element for each kind of part selection, the
// family it is kept under, and the same-scale tip over selected charts.
#include <gtest/gtest.h>

#include "overlay_stand_ins.h"
#include "plv_pptx_ui/overlay/model/state.h"
#include "plv_pptx_ui/same_scale.h"

namespace card_target_test {

using namespace overlay_stand_ins;
namespace og = plv_pptx_ui::overlay_geom;
namespace ss = plv_pptx_ui::same_scale;
using og::Selection;
using Target = std::pair<std::optional<std::string>, std::vector<std::string>>;

// A state with the open chart of a sample, opened for parts.
struct Card {
  // The state keeps a plain pointer to this member. It is declared first so that it outlives the
  // state, and a moved Card would still point at the old one.
  TestPlatform platform;
  om::OverlayState state;
  explicit Card(const std::string& name = "clustered-bar-headcount.json") {
    state.platform = &platform;
    state.slide = std::make_unique<TestSlide>();
    auto built = om::build_chart("c1", example_text(name), 0, 0, &platform);
    om::View v;
    // If the sample can't be built, std::get throws here, so a test never goes on with half a
    // chart.
    v.chart = std::get<om::Chart>(std::move(built));
    v.pixel_rect = {0, 0, 960, 540};
    // Without this flag card_target answers kNotSelected whatever is selected.
    v.opened = true;
    state.view = std::move(v);
  }
  void select(Selection s, std::optional<std::string> clicked = std::nullopt) {
    // The id has to be the one given to build_chart, or the selection would belong to another
    // chart.
    state.part_selection = std::pair{std::string("c1"), std::move(s)};
    // Each call replaces the clicked key too, so leaving it out clears the click of an earlier
    // select. The cases without a click rely on that.
    state.clicked_key = std::move(clicked);
  }
  // Takes the first match in placed order, which lets the tests avoid fixed indexes. No match
  // gives an empty string, not a failure.
  std::string first(std::string_view prefix) const {
    for (const auto& p : state.view->chart.placed) {
      if (p.id.rfind(prefix, 0) == 0) return p.id;
    }
    return {};
  }
};

Selection el(std::string key) { return Selection{Selection::Element{std::move(key)}}; }

TEST(CardTarget, ReasonsAndTargetsForEachSelection) {
  Card c;
  // The chart itself: no element, no keys; the plot area is the same.
  EXPECT_EQ(c.state.card_target(), om::CardTarget(Target{}));
  c.select(el("plotArea"));
  EXPECT_EQ(c.state.card_target(), om::CardTarget(Target{}));
  // A series needs the bar that was clicked.
  c.select(Selection{Selection::Series{0}});
  // One series stands for many bars, so without a click there is no single element to attach the
  // card to, and a reason is returned in place of a target.
  EXPECT_EQ(c.state.card_target(), om::CardTarget(om::kNoClickedBar));
  const std::string bar = c.first("segment-0-");
  c.select(Selection{Selection::Series{0}}, bar);
  const auto series = std::get<Target>(c.state.card_target());
  EXPECT_EQ(series.first, bar);
  // The second half of a target lists the keys the card applies to. For a series it must hold
  // something, unlike for the chart itself.
  EXPECT_FALSE(series.second.empty());
  // An axis: its line for a click on a tick mark, else its first label.
  c.select(Selection{Selection::Axis{"left"}}, "tickMark-left-2");
  // The clicked tick mark is not the target itself: it leads to the axis line, and the key list is
  // empty.
  EXPECT_EQ(std::get<Target>(c.state.card_target()), (Target{"axisLine-left", {}}));
  c.select(Selection{Selection::Axis{"left"}});
  const auto axis = std::get<Target>(c.state.card_target());
  // The click was cleared by this select, so the choice falls to the first label placed on that
  // axis, and the keys are labels only.
  EXPECT_EQ(axis.first, c.first("axisLabel-left-"));
  for (const auto& k : axis.second) EXPECT_EQ(k.rfind("axisLabel-", 0), 0u) << k;
  c.select(Selection{Selection::Axis{"nowhere"}});
  // An axis with no placed labels gives a reason of its own, so a missing label never turns into
  // an empty target.
  EXPECT_EQ(c.state.card_target(), om::CardTarget(om::kAxisWithoutLabels));
  // An element of a family without a card.
  c.select(el("frame"));
  EXPECT_EQ(c.state.card_target(), om::CardTarget(om::kNoModule));
  c.select(el("legendText-1"));
  // A single element of a family with a card is both the target and its only key.
  EXPECT_EQ(std::get<Target>(c.state.card_target()), (Target{"legendText-1", {"legendText-1"}}));
  // The chart's own texts have the text card.
  for (const char* text : {"title", "subtitle", "footnote", "textBox-note"}) {
    c.select(el(text));
    EXPECT_EQ(std::get<Target>(c.state.card_target()).first, text);
  }
  // Several parts: the clicked one, else the first.
  const std::string a = c.first("axisLabel-bottom-"), t = c.first("legendText-");
  // The clicked part is second in the list on purpose: if the order decided, the answer would be
  // the axis label.
  c.select(Selection{Selection::Parts{{el(a), el(t)}}}, t);
  EXPECT_EQ(std::get<Target>(c.state.card_target()).first, t);
  c.select(Selection{Selection::Parts{{el(a), el(t)}}});
  EXPECT_EQ(std::get<Target>(c.state.card_target()).first, a);
  // Not opened for parts, or nothing open.
  c.state.view->opened = false;
  // The selection is still set, so this shows that the opened flag is checked ahead of it.
  EXPECT_EQ(c.state.card_target(), om::CardTarget(om::kNotSelected));
  c.state.view.reset();
  // With no view there is nothing to read the flag from, so this reason has to come first of all.
  EXPECT_EQ(c.state.card_target(), om::CardTarget(om::kNoChart));
}

TEST(CardTarget, ArrowPartsHaveACard) {
  Card c("clustered-bar-annotated.json");
  const auto& doc = c.state.view->chart.document;
  std::string cagr;
  // Only the first id is wanted, and the sample names it, so the test does not depend on a fixed
  // one.
  for (const auto& [id, v] : plv_json::find_path(doc, {"annotations", "cagrs"})->items()) {
    (void)v;
    cagr = id;
    break;
  }
  ASSERT_FALSE(cagr.empty());
  // Two things are needed: a part suffix such as "-pill", and an id between it and "annotation-"
  // that the document really holds. The next three lines break one at a time: no suffix, an
  // unknown id, and a document without annotations.
  EXPECT_TRUE(om::is_arrow_part(doc, "annotation-" + cagr + "-pill"));
  EXPECT_FALSE(om::is_arrow_part(doc, "annotation-" + cagr));
  EXPECT_FALSE(om::is_arrow_part(doc, "annotation-nope-pill"));
  EXPECT_FALSE(om::is_arrow_part(plv_json::Value::object(), "annotation-" + cagr + "-pill"));
  c.select(el("annotation-" + cagr + "-pill"));
  EXPECT_EQ(std::get<Target>(c.state.card_target()).first, "annotation-" + cagr + "-pill");
}

TEST(CardFamily, IndexedKeysShareOneName) {
  // Which number becomes the star depends on the family. An axis label gives up its last index and
  // keeps its side, whereas a data label gives up the first number and keeps the second:
  // "dataLabel-2-5" becomes "dataLabel-*-5". A key without an index is its own family.
  EXPECT_EQ(om::card_family("axisLabel-left-3"), "axisLabel-left-*");
  EXPECT_EQ(om::card_family("dataLabel-2-5"), "dataLabel-*-5");
  EXPECT_EQ(om::card_family("legend"), "legend");
}

TEST(SameScaleTip, BlockersDirectionsAndLinks) {
  using plv_json::Value;
  const Value bar = plv_json::must_parse(example_text("clustered-bar-headcount.json"));
  const Value share = plv_json::must_parse(example_text("stacked-bar-share.json"));
  const Value pie = plv_json::must_parse(example_text("pie-costs.json"));
  const Value across = plv_json::must_parse(example_text("horizontal-bar-ranking.json"));
  Value linked = bar;
  linked["scaleLink"] = plv_json::must_parse(R"({"id":"L1"})");
  Value linked_share = share;
  // The same link id as on the bar chart, so only the percentage axis can be what stops the pair
  // from sharing.
  linked_share["scaleLink"] = plv_json::must_parse(R"({"id":"L1"})");
  auto of = [](const Value& d) { return ss::Linkable::of("k", d); };
  struct Case {
    std::vector<ss::Linkable> charts;
    std::string tip;
  };
  const std::string percent = "100% charts keep their 0 to 100% axis, so they can't share a scale";
  // The shared tip needs every selected chart to be linked: one linked chart or two give it, but a
  // linked and an unlinked one still offer to share. Obstacles are reported ahead of links.
  const Case cases[] = {
      {{of(bar)}, std::string(ss::kGive)},
      {{of(linked)}, std::string(ss::kShared)},
      {{of(linked), of(linked)}, std::string(ss::kShared)},
      {{of(linked), of(bar)}, std::string(ss::kGive)},
      {{of(linked), of(linked_share)}, percent},  // the blocker wins over the shared link
      {{of(pie), of(bar)}, "Pie, scatter and Mekko charts have no value axis to share"},
      {{of(bar), of(across)}, std::string(ss::kOtherDirections)},
  };
  for (const auto& c : cases) EXPECT_EQ(ss::same_scale_tip(c.charts), c.tip);
  ss::Linkable none{"k", std::nullopt, std::nullopt, 2};
  // Even a lone chart can get the directions tip: a record with neither optional value set is
  // enough, with no second chart to differ from.
  EXPECT_EQ(ss::same_scale_tip({none}), ss::kOtherDirections);
}

}  // namespace card_target_test
