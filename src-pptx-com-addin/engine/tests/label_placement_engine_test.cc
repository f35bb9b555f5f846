#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "label_placement/engine_detail.h"
#include "plv_pptx_engine/js_math/total_order.h"
#include "plv_pptx_engine/label_placement/placement.h"
#include "plv_pptx_engine/label_placement/run_sort.h"

namespace lp = plv_pptx_engine::label_placement;

namespace label_placement_engine_test {

lp::Label text_label(double x, double y, double w, double h, std::uint8_t kind = 0) {
  lp::Label l;
  l.anchor = {x, y};
  l.w = w;
  l.h = h;
  l.kind = kind;
  return l;
}

double overlap(const plv_pptx_scene::Edges& a, const plv_pptx_scene::Edges& b) {
  return std::max(std::min(a.right, b.right) - std::max(a.left, b.left), 0.0) *
         std::max(std::min(a.bottom, b.bottom) - std::max(a.top, b.top), 0.0);
}

double total_pair_overlap(const std::vector<lp::State>& states) {
  double sum = 0;
  for (std::size_t i = 0; i < states.size(); ++i) {
    for (std::size_t j = i + 1; j < states.size(); ++j)
      sum += overlap(states[i].box, states[j].box);
  }
  return sum;
}

const plv_pptx_scene::Edges kBounds{0, 0, 800, 600};

TEST(LabelPlacementSort, AgreesWithStableSortOnTotalOrders) {
  std::mt19937 rng(7);
  for (std::size_t n : {0u, 1u, 2u, 5u, 63u, 64u, 65u, 130u, 257u, 1000u}) {
    for (int round = 0; round < 3; ++round) {
      std::vector<std::pair<int, std::size_t>> items(n);
      // Few distinct keys so stability is exercised; some runs pre-sorted.
      for (std::size_t i = 0; i < n; ++i) items[i] = {static_cast<int>(rng() % 7), i};
      if (round == 1) std::sort(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(n / 2));
      if (round == 2) std::reverse(items.begin(), items.end());
      auto expected = items;
      auto less = [](const auto& a, const auto& b) { return a.first < b.first; };
      std::stable_sort(expected.begin(), expected.end(), less);
      lp::run_sort(items, less);
      EXPECT_EQ(items, expected) << "n=" << n << " round=" << round;
    }
  }
}

TEST(LabelPlacementSort, TotalOrderPutsNegativeZeroFirstAndNanLast) {
  EXPECT_TRUE(plv_pptx_engine::js_math::total_less(-0.0, 0.0));
  EXPECT_FALSE(plv_pptx_engine::js_math::total_less(0.0, -0.0));
  EXPECT_TRUE(plv_pptx_engine::js_math::total_less(std::numeric_limits<double>::infinity(),
                                                   std::numeric_limits<double>::quiet_NaN()));
  EXPECT_TRUE(plv_pptx_engine::js_math::total_less(-1.0, 2.0));
  EXPECT_TRUE(plv_pptx_engine::js_math::total_less(-2.0, -1.0));
}

TEST(LabelPlacementHelpers, UniqueNonNegative) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<double> in = {3, -1, 0, -0.0, 3, nan, inf, 2, 0};
  // -0 == 0, so only the first zero stays.
  EXPECT_EQ(lp::unique_non_negative(in), (std::vector<double>{3, 0, 2}));
  EXPECT_TRUE(lp::unique_non_negative(std::vector<double>{}).empty());
}

TEST(LabelPlacementHelpers, ClassifyMark) {
  struct Case {
    plv_pptx_scene::Edges box;
    plv_pptx_scene::Edges mark;
    bool circle;
    double radius;
    double tolerance;
    int expected;
  };
  const plv_pptx_scene::Edges bar{0, 0, 100, 100};
  const Case cases[] = {
      {{10, 10, 20, 20}, bar, false, 0, 0.5, 0},    // inside
      {{90, 10, 110, 20}, bar, false, 0, 0.5, 1},   // half out: u = 0.5 >= 0.5
      {{95, 10, 105, 20}, bar, false, 0, 0.6, 0},   // mostly covered under a high tolerance
      {{99, 10, 119, 20}, bar, false, 0, 0.5, 1},   // barely touching
      {{120, 10, 130, 20}, bar, false, 0, 0.5, 2},  // apart
      {{100, 10, 110, 20}, bar, false, 0, 0.5, 2},  // edge contact has no area
      {{48, 48, 52, 52}, bar, true, 10, 0.5, 0},    // small box near the circle centre
      {{55, 45, 70, 55}, bar, true, 10, 0.5, 1},    // crosses the circle
      {{61, 45, 70, 55}, bar, true, 10, 0.5, 1},    // nearest point 11 away, within r + 1.5
      {{62, 45, 70, 55}, bar, true, 10, 0.5, 2},    // nearest point 12 away
      {{48, 48, 52, 52}, bar, true, 0, 0.5, 0},     // radius 0: a rectangle
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lp::classify_mark(c.box, c.mark, c.circle, c.radius, c.tolerance), c.expected)
        << c.box.left << "," << c.box.top << " circle " << c.circle;
  }
}

TEST(LabelPlacementEngine, NoLabelsGiveNoStates) {
  EXPECT_TRUE(lp::layout_labels({}, {}, kBounds, lp::Preset::stacked_bar(false)).empty());
}

TEST(LabelPlacementEngine, LoneLabelStaysAtItsAnchorUnmoved) {
  const std::vector<lp::Label> labels = {text_label(100, 100, 30, 12)};
  for (const lp::Preset& preset : {lp::Preset::stacked_bar(false), lp::Preset::line()}) {
    const auto states = lp::layout_labels(labels, {}, kBounds, preset);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].pos, (lp::Point{100, 100}));
    EXPECT_FALSE(states[0].moved);
    EXPECT_EQ(states[0].box, (plv_pptx_scene::Edges{85, 94, 115, 106}));
  }
}

TEST(LabelPlacementEngine, BoxFollowsTheBoxOffset) {
  lp::Label l = text_label(100, 100, 30, 12);
  l.box_offset = {0, -10};
  const auto states = lp::layout_labels(std::vector{l}, {}, kBounds, lp::Preset::line());
  ASSERT_EQ(states.size(), 1u);
  const lp::State& s = states[0];
  EXPECT_DOUBLE_EQ((s.box.top + s.box.bottom) * 0.5, s.pos.y - 10);
  EXPECT_DOUBLE_EQ(s.box.right - s.box.left, 30);
}

TEST(LabelPlacementEngine, LabelLeavesAnObstacleOnItsAnchor) {
  // A marker under the label's home (not its own): the label moves off it.
  const std::vector<lp::Label> labels = {text_label(200, 200, 40, 14)};
  const std::vector<lp::Obstacle> obstacles = {{std::nullopt, {170, 190, 230, 210}, 2}};
  const auto states = lp::layout_labels(labels, obstacles, kBounds, lp::Preset::scatter());
  ASSERT_EQ(states.size(), 1u);
  EXPECT_TRUE(states[0].moved);
  EXPECT_EQ(overlap(states[0].box, obstacles[0].rect), 0.0);
}

TEST(LabelPlacementEngine, OwnObstacleIsIgnored) {
  lp::Label l = text_label(200, 200, 40, 14);
  l.own_obstacle = 0;
  const std::vector<lp::Obstacle> obstacles = {{std::nullopt, {170, 190, 230, 210}, 2}};
  const auto with_own =
      lp::layout_labels(std::vector{l}, obstacles, kBounds, lp::Preset::stacked_bar(false));
  const auto without =
      lp::layout_labels(std::vector{l}, {}, kBounds, lp::Preset::stacked_bar(false));
  ASSERT_EQ(with_own.size(), 1u);
  EXPECT_EQ(with_own[0], without[0]);
}

TEST(LabelPlacementEngine, CrowdedLabelsDoNotOverlapWhenThereIsRoom) {
  // Labels whose anchors sit 6 px apart on one line: their homes overlap
  // heavily, the plot around them is empty. Each preset searches its own
  // reach (bar labels stay close to their bars, point labels roam further).
  struct Case {
    const char* name;
    lp::Preset preset;
    int count;
  };
  const Case cases[] = {{"scatter", lp::Preset::scatter(), 10},
                        {"line", lp::Preset::line(), 4},
                        {"stacked", lp::Preset::stacked_bar(false), 3}};
  for (const Case& c : cases) {
    std::vector<lp::Label> labels;
    for (int i = 0; i < c.count; ++i) labels.push_back(text_label(300 + 6.0 * i, 300, 36, 12));
    const auto states = lp::layout_labels(labels, {}, kBounds, c.preset);
    ASSERT_EQ(states.size(), labels.size());
    EXPECT_EQ(total_pair_overlap(states), 0.0) << c.name;
    for (const auto& s : states) {
      EXPECT_GE(s.box.left, kBounds.left) << c.name;
      EXPECT_LE(s.box.right, kBounds.right) << c.name;
    }
  }
}

TEST(LabelPlacementEngine, CrowdedLargeChartIsDeterministicAndSpreadsLabels) {
  // 120 labels (the parallel path): a grid of anchors closer than the labels.
  std::vector<lp::Label> labels;
  for (int i = 0; i < 120; ++i) {
    labels.push_back(text_label(100 + 22.0 * (i % 20), 150 + 40.0 * (i / 20), 34, 12));
  }
  const lp::Preset preset = lp::Preset::scatter();
  const auto first = lp::layout_labels(labels, {}, kBounds, preset);
  const auto second = lp::layout_labels(labels, {}, kBounds, preset);
  ASSERT_EQ(first.size(), labels.size());
  EXPECT_EQ(first, second);
  std::vector<lp::State> homes;
  for (const auto& l : labels) {
    homes.push_back(
        {l.anchor, {l.anchor.x - 17, l.anchor.y - 6, l.anchor.x + 17, l.anchor.y + 6}, false});
  }
  EXPECT_GT(total_pair_overlap(homes), 0.0);
  EXPECT_EQ(total_pair_overlap(first), 0.0);
}

TEST(LabelPlacementEngine, WorkerThreadsGiveTheSequentialResult) {
  // From 48 labels on the attempts run on worker threads; the outcome must be
  // exactly that of running them one after another.
  for (std::size_t n : {47u, 48u, 90u}) {
    std::vector<lp::Label> labels;
    for (std::size_t i = 0; i < n; ++i) {
      labels.push_back(text_label(40 + 15.0 * static_cast<double>(i % 40),
                                  100 + 30.0 * static_cast<double>(i / 40), 30, 12, i % 9 == 0));
    }
    const std::vector<lp::Obstacle> obstacles = {{std::nullopt, {100, 90, 300, 110}, 5},
                                                 {std::nullopt, {400, 120, 410, 130}, 2}};
    for (const lp::Preset& preset : {lp::Preset::line(), lp::Preset::scatter()}) {
      const auto threaded =
          lp::detail::layout_labels_with(labels, obstacles, kBounds, preset, true);
      const auto sequential =
          lp::detail::layout_labels_with(labels, obstacles, kBounds, preset, false);
      EXPECT_EQ(threaded, sequential) << n;
      EXPECT_EQ(lp::layout_labels(labels, obstacles, kBounds, preset), sequential) << n;
    }
  }
}

TEST(LabelPlacementEngine, CrewsGiveTheOneThreadResult) {
  // A crowded chart of more labels than one block of prepared picks, so the
  // measuring, the prepared candidate lists, the refinement records and the
  // totals are shared among helpers across block bounds (six threads: both
  // attempts on their own, each with two helpers) and must give exactly what
  // one thread gives, and so must the grid search for every candidate. Bars
  // a pixel apart with their values and totals, markers and a band of line
  // samples, so both roles, their modes and their interactions take part.
  std::vector<lp::Label> labels;
  std::vector<lp::Obstacle> obstacles;
  for (std::size_t i = 0; i < 530; ++i) {
    const double at = 30 + 1.4 * static_cast<double>(i);
    const double value = 60 + static_cast<double>((i * 37) % 150);
    const plv_pptx_scene::Edges bar{at, 560 - value, at + 0.4, 560};
    const std::size_t own = obstacles.size();
    obstacles.push_back({i, bar, 5});
    if (i % 8 == 0) obstacles.push_back({i, {at - 2, 558 - value, at + 2.4, 562 - value}, 2});
    lp::Label l = text_label(at + 0.2, 552 - value, 24, 12, i % 4 == 0 ? 1 : 0);
    l.mark = bar;
    l.own_obstacle = own;
    l.slot = i;
    labels.push_back(l);
  }
  for (std::size_t k = 0; k < 90; ++k) {
    const double x = 30 + 6.7 * static_cast<double>(k);
    obstacles.push_back({k * 7, {x - 1, 300, x + 1, 302}, 3});
  }
  // Clustered bars: data labels inside their bars (mode 2, with the radial
  // candidates after them) and totals stacked upwards (mode 3).
  for (const lp::Preset& preset : {lp::Preset::clustered_bar()}) {
    const auto one = lp::detail::layout_labels_with(labels, obstacles, kBounds, preset,
                                                    lp::detail::Routes{false, true, 0});
    ASSERT_EQ(one.size(), labels.size());
    EXPECT_TRUE(std::any_of(one.begin(), one.end(), [](const lp::State& s) { return s.moved; }));
    // Every attempt must agree, not only the one that wins.
    const auto attempts = lp::detail::every_attempt(labels, obstacles, kBounds, preset,
                                                    lp::detail::Routes{false, true, 0});
    lp::detail::Routes crews{true, true, 6};
    EXPECT_EQ(lp::detail::every_attempt(labels, obstacles, kBounds, preset, crews), attempts);
    // With the near labels from the layout's strips, however few.
    crews.strip_labels = 1;
    EXPECT_EQ(lp::detail::every_attempt(labels, obstacles, kBounds, preset, crews), attempts);
    // Each candidate's label overlaps asked of the grid, instead of the
    // labels near a pick gathered once for all its candidates.
    EXPECT_EQ(lp::detail::every_attempt(labels, obstacles, kBounds, preset,
                                        lp::detail::Routes{false, true, 0, false}),
              attempts);
  }
}

// Bars far narrower than their labels, each with a value label or a total
// (kind 1), so that every candidate meets hundreds of bars and dozens of
// placed labels, many picks tie on their collisions, and refinement moves
// labels.
struct NarrowBars {
  std::vector<lp::Label> labels;
  std::vector<lp::Obstacle> obstacles;
};
NarrowBars narrow_bars(std::size_t n) {
  NarrowBars out;
  for (std::size_t i = 0; i < n; ++i) {
    const double at = 40 + 0.9 * static_cast<double>(i);
    const double value = 40 + static_cast<double>((i * 37) % 160);
    const plv_pptx_scene::Edges bar{at, 560 - value, at + 0.7, 560};
    out.obstacles.push_back({i, bar, 5});
    lp::Label l = text_label(at + 0.35, 553 - value, 22, 14, i % 3 == 0 ? 0 : 1);
    l.mark = bar;
    l.own_obstacle = i;
    l.slot = i;
    out.labels.push_back(l);
  }
  return out;
}

// Bars of two series side by side some thirty to a pixel, each with its
// total (kind 1) on top, as a clustered bar chart of 10,000 categories
// crowds them into some 650 px: every total's vertical stack meets hundreds
// of totals placed before it, and its candidates tie on their collisions
// often. The values repeat every seven categories, as the scale bench widens
// its sample.
NarrowBars crowded_totals(std::size_t n) {
  NarrowBars out;
  for (std::size_t i = 0; i < n; ++i) {
    const double at = 40 + 0.032 * static_cast<double>(i);
    const double value = 120 + 9 * static_cast<double>(i % 2) + static_cast<double>(i / 2 % 7);
    const plv_pptx_scene::Edges bar{at, 560 - value, at + 0.03, 560};
    out.obstacles.push_back({i, bar, 5});
    lp::Label l = text_label(at + 0.015, 553 - value, 18 + 4 * static_cast<double>(i % 3), 14, 1);
    l.mark = bar;
    l.own_obstacle = i;
    l.slot = i / 2;
    out.labels.push_back(l);
  }
  return out;
}

// Crowded totals with every fifth from the fourth a value label, which a
// total meets soft.
NarrowBars totals_among_value_labels() {
  NarrowBars soft = crowded_totals(640);
  for (std::size_t i = 3; i < soft.labels.size(); i += 5) soft.labels[i].kind = 0;
  return soft;
}

// Totals crowded in three rows of bars of like heights, as a clustered bar
// chart of three series stacks them in bands: each pair of totals shares
// one anchor, the bars of a row repeat two heights, and boxes 22 px wide
// every quarter pixel meet exactly edge to edge 88 steps apart. Everything
// `shift` px to the right, where a quarter pixel is a few units in the last
// place of a coordinate.
NarrowBars crowded_rows(std::size_t n, double shift) {
  NarrowBars out;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t pair = i / 2;
    const double at = shift + 40 + 0.25 * static_cast<double>(pair);
    const double value =
        60 + 110 * static_cast<double>(pair % 3) + 4 * static_cast<double>(pair / 3 % 2);
    const plv_pptx_scene::Edges bar{at, 560 - value, at + 0.125, 560};
    out.obstacles.push_back({i, bar, 5});
    lp::Label l = text_label(at + 0.0625, 553 - value, 22, 14, 1);
    l.mark = bar;
    l.own_obstacle = i;
    l.slot = pair;
    out.labels.push_back(l);
  }
  return out;
}

// Narrow stacks of three segments of unequal heights, each with its total
// (kind 1) on top and a value label in its middle segment: a total's
// neighbours have segments wholly above its candidates, wholly below them
// and across them. With `shift`, each total's box stands that far right of
// and above its position, the bars' widths differ, and a short segment
// floats above each stack, so that the totals' candidates meet segments
// beyond the measuring's reach, which no sum may take.
NarrowBars narrow_stacks(std::size_t n, double shift = 0) {
  NarrowBars out;
  for (std::size_t i = 0; i < n; ++i) {
    const double at = 40 + 0.9 * static_cast<double>(i);
    double base = 560;
    // One width a column, so that the segments' centres run in order.
    const double width = shift == 0 ? 0.7 : 0.4 + 0.1 * static_cast<double>(i % 4);
    for (std::size_t k = 0; k < 3; ++k) {
      const double value = 20 + static_cast<double>((i * 37 + k * 53) % 90);
      const plv_pptx_scene::Edges seg{at, base - value, at + width, base};
      if (k == 1) {
        lp::Label l = text_label(at + 0.35, base - value * 0.5, 20, 12, 0);
        l.mark = seg;
        l.own_obstacle = out.obstacles.size();
        l.slot = i;
        out.labels.push_back(l);
      }
      out.obstacles.push_back({i, seg, 5});
      base -= value;
    }
    if (shift != 0) {
      const double floating = base - 62 - 4 * static_cast<double>(i % 5);
      out.obstacles.push_back({i, {at, floating - 10, at + width, floating}, 5});
    }
    lp::Label total = text_label(at + 0.35, base - 8, 22, 14, 1);
    total.box_offset = {shift, -shift};
    total.slot = i;
    out.labels.push_back(total);
  }
  return out;
}

// Narrow stacks, one of whose segments reaches endlessly up (its top is
// -infinity): the totals whose reach takes it in must sum their segments
// one by one, as the plain search does.
NarrowBars endless_segment() {
  NarrowBars out = narrow_stacks(180);
  for (std::size_t k = 0, fives = 0; k < out.obstacles.size(); ++k) {
    if (out.obstacles[k].kind == 5 && ++fives == 240) {
      out.obstacles[k].rect.top = -std::numeric_limits<double>::infinity();
    }
  }
  return out;
}

TEST(LabelPlacementEngine, PickShortcutsGiveThePlainResult) {
  // The shortcuts of a pick must each give exactly what the plain search
  // gives, on every attempt: the collisions counted for all gathered
  // candidates before any cost (against a grid search per candidate), the
  // segment overlaps of a pick's candidates summed side by side (against one
  // by one), densities summed without pushes where no angle reads them
  // (label by label, or each pair's term once for both, on one thread or in
  // a crew's slices; the densities test holds each width of lanes to the
  // pair loop's sums), and segment ids found by each pick in its columns (against listed once
  // for all of a label's picks). Bars standing on one base, stacks whose
  // segments also float above and below a total's candidates, and stacks
  // whose totals' boxes reach past the bars the measuring keeps.
  // The stacks only change what the segment sums meet, so they take only
  // the shortcuts of those sums. And a crowd of totals as dense as a chart
  // of 10,000 categories, whose stacks count their collisions together.
  // Each shortcut is taken alone, and a vertical stack's candidates scored
  // once for all its picks are taken alone and with the others.
  struct Fixture {
    const char* name;
    NarrowBars bars;
    bool segments_only;
    // Only the clustered preset, whose totals move up their stacks.
    bool clustered_only = false;
    plv_pptx_scene::Edges bounds = kBounds;
    // Whether some total's box still lies on a hundred others.
    bool as_crowded = true;
  };
  constexpr double kFar = 0x1p33;
  for (const Fixture& f :
       {Fixture{"bars", narrow_bars(360), false}, Fixture{"stacks", narrow_stacks(180), true},
        Fixture{"stacks, shifted boxes", narrow_stacks(180, 40), true},
        Fixture{"stacks, one segment endless", endless_segment(), true},
        Fixture{"crowded totals", crowded_totals(640), false, true},
        Fixture{"crowded rows", crowded_rows(720, 0), false, true, kBounds, false},
        Fixture{"crowded rows, far out",
                crowded_rows(720, kFar),
                false,
                true,
                {kFar, 0, kFar + 800, 600},
                false}}) {
    const NarrowBars& bars = f.bars;
    const std::vector<lp::Label>& labels = bars.labels;
    const std::vector<lp::Obstacle>& obstacles = bars.obstacles;
    // Segment ids listed once by the measuring, unless a route asks for
    // them to be found by each pick.
    auto listed = [](lp::detail::Routes r) {
      r.lazy = false;
      return r;
    };
    lp::detail::Routes plain = listed({false, true, 0, false, true, false, false, false});
    plain.stacked = false;
    auto one_by_one = [](lp::detail::Routes r) {
      r.together = false;
      return r;
    };
    auto narrow = [](lp::detail::Routes r) {
      r.wide = false;
      return r;
    };
    auto label_by_label = [](lp::detail::Routes r) {
      r.paired = false;
      return r;
    };
    struct Shortcut {
      const char* name;
      lp::detail::Routes routes;
      bool segments;
    };
    // The near labels gathered from the grid's cells, not its strips.
    auto from_cells = [](lp::detail::Routes r) {
      r.strips = false;
      return r;
    };
    Shortcut shortcuts[] = {
        {"gathered", listed({false, true, 0, true, true, false, false, false}), false},
        {"gathered from the cells",
         listed(from_cells({false, true, 0, true, true, false, false, false})), false},
        {"gathered from the cells, counted in scalars",
         listed(from_cells({false, true, 0, true, true, false, false, false, false})), false},
        {"gathered, counted one by one",
         listed(one_by_one({false, true, 0, true, true, false, false, false})), false},
        {"gathered, counted in scalars",
         listed({false, true, 0, true, true, false, false, false, false}), false},
        {"gathered, counted four at a time",
         listed(narrow({false, true, 0, true, true, false, false, false})), false},
        {"batched", listed({false, true, 0, false, true, true, false, false}), true},
        {"batched in scalars", listed({false, true, 0, false, true, true, false, false, false}),
         true},
        {"lean", listed({false, true, 0, false, true, false, true, false}), false},
        {"lean in lanes, label by label",
         listed(label_by_label({false, true, 0, false, true, false, true, true})), false},
        {"lean in lanes, pair by pair", listed({false, true, 0, false, true, false, true, true}),
         false},
        {"lean in lanes, pair by pair on a crew",
         listed({true, true, 3, false, true, false, true, true}), false},
        {"unlisted segments", {false, true, 0, false, true, false, false, false}, true},
        {"batched, unlisted segments", {false, true, 0, false, true, true, false, false}, true},
    };
    // Each of those alone scores a vertical stack's candidates at every
    // pick, as the plain search does.
    for (Shortcut& cut : shortcuts) cut.routes.stacked = false;
    const Shortcut stacked[] = {
        {"stacked", listed({false, true, 0, false, true, false, false, false}), true},
        {"stacked, batched", listed({false, true, 0, false, true, true, false, false}), true},
        {"stacked, batched in scalars",
         listed({false, true, 0, false, true, true, false, false, false}), true},
        {"stacked, batched, unlisted segments", {false, true, 0, false, true, true, false, false},
         true},
        {"stacked with every shortcut", {false, true, 0}, true},
        {"stacked with every shortcut on a crew", {true, true, 3}, true},
    };
    struct Case {
      const char* name;
      lp::Preset preset;
    };
    // Totals stacked upwards (mode 3) beside labels inside their bars (mode 2),
    // rings with far rings (mode 1), the area preset whose value labels weigh
    // segments too, and the radial candidates of lines (mode 0).
    for (const Case& c :
         {Case{"clustered", lp::Preset::clustered_bar()},
          Case{"stacked", lp::Preset::stacked_bar(false)}, Case{"area", lp::Preset::area(false)},
          Case{"line", lp::Preset::line()}}) {
      if (f.clustered_only && std::string(c.name) != "clustered") continue;
      const auto expected = lp::detail::every_attempt(labels, obstacles, f.bounds, c.preset, plain);
      // As many attempts as the labels' roles ask for at most (the crowd's
      // totals alone ask for their role's).
      const bool any_role0 = std::any_of(labels.begin(), labels.end(),
                                         [](const lp::Label& l) { return l.kind != 1; });
      ASSERT_EQ(expected.size(), std::max(any_role0 ? c.preset.role0.candidates.attempts : 1,
                                          c.preset.role1.candidates.attempts))
          << c.name;
      // Only the clustered preset stacks its totals.
      const bool stacks = std::string(c.name) == "clustered";
      for (std::span<const Shortcut> cuts : {std::span<const Shortcut>(shortcuts),
                                             std::span<const Shortcut>(stacked)}) {
        if (cuts.data() == stacked && !stacks) continue;
        for (const Shortcut& cut : cuts) {
          if (f.segments_only && !cut.segments) continue;
          // The strips kept however few the labels, where the route keeps any.
          lp::detail::Routes routes = cut.routes;
          routes.strip_labels = 1;
          EXPECT_EQ(lp::detail::every_attempt(labels, obstacles, f.bounds, c.preset, routes),
                    expected)
              << c.name << ", " << cut.name << ", " << f.name;
        }
      }
      const auto states =
          lp::detail::layout_labels_with(labels, obstacles, f.bounds, c.preset, false);
      EXPECT_TRUE(std::any_of(states.begin(), states.end(), [](const lp::State& s) {
        return s.moved;
      })) << c.name;
      if (f.clustered_only && f.as_crowded) {
        // As crowded as the long chart: some total's box still lies on a
        // hundred others.
        std::size_t most = 0;
        for (const lp::State& s : states) {
          std::size_t on = 0;
          for (const lp::State& o : states) on += &o != &s && overlap(s.box, o.box) > 0;
          most = std::max(most, on);
        }
        EXPECT_GE(most, 100u) << c.name;
      }
    }
  }
}

// The search with no shortcut a pick may take.
lp::detail::Routes plain_picks() {
  lp::detail::Routes plain{false, true, 0, false, true, false, false, false};
  plain.stacked = false;
  plain.lazy = false;
  return plain;
}

// Every shortcut on one thread, with the lanes in scalars.
lp::detail::Routes in_scalars() {
  lp::detail::Routes r{false, true, 0};
  r.vectors = false;
  return r;
}

// Every shortcut on one thread, with the lanes four at a time.
lp::detail::Routes four_at_a_time() {
  lp::detail::Routes r{false, true, 0};
  r.wide = false;
  return r;
}

// Each attempt's total and states exactly as expected, bit for bit.
void expect_attempts(const std::vector<lp::detail::Attempt>& got,
                     const std::vector<lp::detail::Attempt>& expected, const std::string& what) {
  ASSERT_EQ(got.size(), expected.size()) << what;
  for (std::size_t a = 0; a < got.size(); ++a) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got[a].total),
              std::bit_cast<std::uint64_t>(expected[a].total))
        << what << ", attempt " << a;
    EXPECT_EQ(got[a].states, expected[a].states) << what << ", attempt " << a;
  }
}

TEST(LabelPlacementEngine, PicksListingTheirHardNeighboursAsTheyGatherGiveThePlainResult) {
  // A crowded pick gathers its near labels from the strips and lists the
  // hard ones across its columns in the same pass, putting its near labels
  // in label order only where its choice sums their overlaps
  // (Routes::spanned). On every attempt that must give what the plain
  // search gives and what the gathering gives without it: counted together
  // and one by one, in each lane width, on one thread and on a crew (whose
  // frozen picks list every near label). Totals as crowded as a chart of
  // 10,000 categories; the same with value labels among the totals, which
  // a total meets soft where the preset says so, so that one listed as hard
  // shows; rows of bars of like heights whose pairs of totals share an
  // anchor and whose boxes meet edge to edge, near the origin and far out;
  // and value labels beside totals.
  struct Fixture {
    const char* name;
    NarrowBars bars;
    plv_pptx_scene::Edges bounds = kBounds;
    bool soft = false;
  };
  // The clustered preset with totals and value labels meeting soft.
  lp::Preset soft_preset = lp::Preset::clustered_bar();
  soft_preset.label_total.hard = false;
  constexpr double kFar = 0x1p33;
  const Fixture fixtures[] = {
      {"crowded totals", crowded_totals(640)},
      {"crowded totals, soft neighbours", totals_among_value_labels(), kBounds, true},
      {"crowded rows", crowded_rows(720, 0)},
      {"crowded rows, far out", crowded_rows(720, kFar), {kFar, 0, kFar + 800, 600}},
      {"bars", narrow_bars(360)},
  };
  const lp::detail::Routes plain = plain_picks();
  struct Way {
    const char* name;
    lp::detail::Routes routes;
  };
  auto with = [](lp::detail::Routes r, bool spanned) {
    r.spanned = spanned;
    r.strip_labels = 1;
    return r;
  };
  // On one thread, unless a crew is asked for.
  lp::detail::Routes one_by_one{false, true, 0};
  one_by_one.together = false;
  const lp::detail::Routes scalars = in_scalars();
  const lp::detail::Routes four = four_at_a_time();
  lp::detail::Routes gathered_alone{false, true, 0, true, true, false, false, false};
  gathered_alone.stacked = false;
  const Way ways[] = {
      {"listed as gathered", with({false, true, 0}, true)},
      {"listed after the gathering", with({false, true, 0}, false)},
      {"listed as gathered, counted one by one", with(one_by_one, true)},
      {"listed as gathered, in scalars", with(scalars, true)},
      {"listed as gathered, four at a time", with(four, true)},
      {"listed as gathered, no other shortcut", with(gathered_alone, true)},
      {"listed as gathered, on a crew", with({true, true, 3}, true)},
      {"listed after the gathering, on a crew", with({true, true, 3}, false)},
  };
  for (const Fixture& f : fixtures) {
    const std::vector<lp::Preset> presets =
        f.soft
            ? std::vector<lp::Preset>{soft_preset}
            : std::vector<lp::Preset>{lp::Preset::clustered_bar(), lp::Preset::stacked_bar(false)};
    for (const lp::Preset& preset : presets) {
      const auto expected =
          lp::detail::every_attempt(f.bars.labels, f.bars.obstacles, f.bounds, preset, plain);
      for (const Way& w : ways) {
        expect_attempts(
            lp::detail::every_attempt(f.bars.labels, f.bars.obstacles, f.bounds, preset, w.routes),
            expected, std::string(f.name) + ", " + w.name);
      }
    }
  }
}

TEST(LabelPlacementEngine, CollisionsCountedFromEdgesGiveThePlainResultWhereAreasRoundToZero) {
  // Where every box lies at least 2^-485 from 0 or on it, a pick's
  // candidates that share their columns count their collisions from the
  // edges alone. Totals crowded in a strip a few units of the last place of
  // a subnormal wide, 0.3 px apart, with no margin: two boxes that cross
  // with a positive width and height may still overlap by an area that
  // rounds to 0, which the plain search does not count, and the counts must
  // be the plain search's on every attempt. The same with every other box
  // 2^-479 wide, whose edges lie far enough from 0 while the boxes they meet
  // are still as narrow. And the same crowd on ordinary coordinates, where
  // the counts come from the edges.
  constexpr double kUnit = std::numeric_limits<double>::denorm_min();
  auto crowd = [](double unit, double step, double wider = 0) {
    std::vector<lp::Label> labels;
    for (std::size_t i = 0; i < 400; ++i) {
      const double w = wider != 0 && i % 2 == 1 ? wider : unit * 6;
      lp::Label l = text_label(unit * static_cast<double>(i % 5 * 2),
                               300 - step * static_cast<double>(i % 41), w, 14, 1);
      l.slot = i;
      labels.push_back(l);
    }
    return labels;
  };
  lp::Preset preset = lp::Preset::clustered_bar();
  preset.role1.margin = 0;
  preset.role1.vertical_inset = 0;
  const lp::detail::Routes plain = plain_picks();
  auto with = [](lp::detail::Routes r) {
    r.strip_labels = 1;
    return r;
  };
  struct Way {
    const char* name;
    lp::detail::Routes routes;
  };
  const Way ways[] = {{"every shortcut", with({false, true, 0})},
                      {"in scalars", with(in_scalars())},
                      {"four at a time", with(four_at_a_time())}};
  struct Fixture {
    const char* name;
    std::vector<lp::Label> labels;
    bool subnormal;
  };
  const Fixture fixtures[] = {{"subnormal strip", crowd(kUnit, 0.3), true},
                              {"subnormal strip among wider boxes",
                               crowd(kUnit, 0.37, 0x1p-479), true},
                              {"ordinary strip", crowd(0.25, 0.3), false}};
  for (const Fixture& f : fixtures) {
    const auto expected = lp::detail::every_attempt(f.labels, {}, kBounds, preset, plain);
    ASSERT_FALSE(expected.empty()) << f.name;
    if (f.subnormal) {
      // The plain search's own layout shows both: boxes that cross with an
      // area rounded to 0, and boxes that overlap with a positive one.
      std::size_t rounded = 0;
      std::size_t counted = 0;
      const auto& states = expected[0].states;
      for (std::size_t i = 0; i < states.size(); ++i) {
        for (std::size_t j = i + 1; j < states.size(); ++j) {
          if (!states[i] || !states[j]) continue;
          const auto& a = states[i]->box;
          const auto& b = states[j]->box;
          const double w = std::min(a.right, b.right) - std::max(a.left, b.left);
          const double h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
          rounded += w > 0 && h > 0 && !(w * h > 0);
          counted += w * h > 0;
        }
      }
      EXPECT_GT(rounded, 0u) << f.name;
      EXPECT_GT(counted, 0u) << f.name;
    }
    for (const Way& w : ways) {
      expect_attempts(lp::detail::every_attempt(f.labels, {}, kBounds, preset, w.routes), expected,
                      std::string(f.name) + ", " + w.name);
    }
  }
}

// The densities as the pair loop over the buckets' neighbours gives them:
// every pair once, each adding its term to both labels, so each label takes
// its terms by ascending partner (far pairs add nothing and are skipped).
std::vector<double> pairwise_densities(const std::vector<lp::Label>& labels) {
  std::vector<double> density(labels.size(), 0.0);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    for (std::size_t j = i + 1; j < labels.size(); ++j) {
      const double dx = labels[i].anchor.x - labels[j].anchor.x;
      const double dy = labels[i].anchor.y - labels[j].anchor.y;
      const double d2 = dx * dx + dy * dy;
      if (d2 > 0 && std::sqrt(d2) < 120) {
        const double g = std::sqrt(d2) / -120.0 + 1.0;
        density[i] += g;
        density[j] += g;
      }
    }
  }
  return density;
}

std::vector<std::uint64_t> bits_of(const std::vector<double>& values) {
  std::vector<std::uint64_t> out;
  for (double v : values) {
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    out.push_back(b);
  }
  return out;
}

// Where the second label of pair p goes: 500 px on from the pair before,
// a distance below 120 px from the first, whose root the product with the
// reciprocal of -120 rounds to another double than the quotient by -120
// does. A density term worked out that way is off in its last bit.
double awkward_partner(std::size_t p) {
  const double base = 500.0 * static_cast<double>(p);
  for (double r = 1.0 + 0.37 * static_cast<double>(p);; r += 0.01373) {
    const double dx = base - (base + r);
    const double root = std::sqrt(dx * dx);
    if (root * (1.0 / -120.0) != root / -120.0) return base + r;
  }
}

TEST(LabelPlacementEngine, DensitiesSummedSideBySideAreThoseOfEveryPair) {
  // Anchors in order along one axis, so the densities of totals (which read
  // no angles) are summed a few labels side by side, label by label or each
  // pair's term once for both; value labels among them (which do) are
  // summed with their pushes. Each must be the pair loop's sum bit for bit:
  // crowds whose sums take a thousand terms, pairs exactly 120 px apart,
  // coincident anchors, bands of labels too far apart across to add
  // anything, huge coordinates, pairs whose quotient the reciprocal rounds
  // apart, counts that do not fill the last group, both axes and
  // directions, and anchors whose other coordinate is not finite.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::size_t n;
    double (*x)(std::size_t);
    double (*y)(std::size_t);
    bool across_is_x;  // the anchors run in order down, not across
  };
  const Case cases[] = {
      // A crowd as dense as a chart of 10,000 categories: every label is
      // within 120 px of every other along the axis, some 150 groups of
      // neighbours, at heights that cycle through four levels.
      {"crowd", 1203, [](std::size_t i) { return 40 + 0.05 * static_cast<double>(i); },
       [](std::size_t i) {
         return 300 - 60 * static_cast<double>(i % 4) - static_cast<double>(i / 2 % 7);
       },
       false},
      // Runs of three labels on one anchor, in a crowd.
      {"crowd on shared anchors", 917,
       [](std::size_t i) { return 10 + 0.125 * static_cast<double>(i / 3); },
       [](std::size_t i) { return 200 + 3 * static_cast<double>(i / 3 % 5); }, false},
      // Bands of labels a group or two long, whose heights lie 120 px or
      // more apart (exactly 120 between some bands) or just under, so that
      // whole tiles of pairs add nothing across and their neighbours do.
      {"bands across", 1000, [](std::size_t i) { return 5 + 0.1 * static_cast<double>(i); },
       [](std::size_t i) {
         const double band[] = {100, 220, 100, 400, 280.5, 400, 160.5};
         return band[i / 12 % 7] + static_cast<double>(i % 3) * 0.25;
       },
       false},
      // Along the axis every 0.5 px, so that labels 240 apart are exactly
      // 120 px apart, at one height.
      {"crowd exactly 120 px apart", 1500,
       [](std::size_t i) { return 0.5 * static_cast<double>(i); }, [](std::size_t) { return 50.0; },
       false},
      // Huge coordinates: along the axis at 1e15 (where doubles lie 0.125
      // apart) and then past 1e300, across at heights whose squares overflow.
      {"huge coordinates", 700,
       [](std::size_t i) {
         return i < 600 ? 1e15 + 0.125 * static_cast<double>(i)
                        : 1e300 + 1e285 * static_cast<double>(i - 600);
       },
       [](std::size_t i) {
         const double across[] = {200, 1e200, -1e200, 260, 1e200, 201};
         return across[i % 6];
       },
       false},
      {"columns", 301, [](std::size_t i) { return 20 + 0.37 * static_cast<double>(i); },
       [](std::size_t i) { return 300 - static_cast<double>((i * 37) % 90); }, false},
      {"exactly 120 px apart", 67, [](std::size_t i) { return 7.5 * static_cast<double>(i); },
       [](std::size_t) { return 200.0; }, false},
      // Groups of eight on one spot along the axis, 500 px from the next:
      // four a few 2^-44 px below 0 across and four at 120 px less 0 to 5
      // steps of 2^-46 (the doubles' spacing there) from them, exactly, so
      // that pairs lie at 120 px, just past it and just within it, where
      // the term is a few 2^-53 and 1 - distance / 120 barely above -1.
      {"just within 120 px across", 96,
       [](std::size_t i) { return 500.0 * static_cast<double>(i / 8); },
       [](std::size_t i) {
         const double below = -std::ldexp(static_cast<double>(i % 4), -44);
         const double step = std::ldexp(static_cast<double>(i / 8 % 6), -46);
         return i % 8 < 4 ? below : below + 120 - step;
       },
       false},
      {"coincident anchors", 90, [](std::size_t i) { return 2.0 * static_cast<double>(i / 3); },
       [](std::size_t i) { return 100 + 9.0 * static_cast<double>(i % 2); }, false},
      {"rows upwards", 203, [](std::size_t i) { return 50 + static_cast<double>((i * 53) % 70); },
       [](std::size_t i) { return 590 - 0.8 * static_cast<double>(i); }, true},
      {"right to left", 5, [](std::size_t i) { return 400 - 30.0 * static_cast<double>(i); },
       [](std::size_t i) { return 250 + static_cast<double>(i); }, false},
      {"lone label", 1, [](std::size_t) { return 10.0; }, [](std::size_t) { return 10.0; }, false},
      // Pairs 500 px from each other, each pair's two labels an awkward
      // distance apart: every density is that one pair's term.
      {"quotients the reciprocal rounds apart", 128,
       [](std::size_t i) {
         return i % 2 == 0 ? 500.0 * static_cast<double>(i / 2) : awkward_partner(i / 2);
       },
       [](std::size_t) { return 100.0; }, false},
  };
  for (const Case& c : cases) {
    for (const bool odd_across : {false, true}) {
      std::vector<lp::Label> labels;
      for (std::size_t i = 0; i < c.n; ++i) {
        double x = c.x(i);
        double y = c.y(i);
        if (odd_across && i % 11 == 4) (c.across_is_x ? x : y) = i % 2 == 0 ? nan : inf;
        labels.push_back(text_label(x, y, 24, 12, i % 5 == 0 ? 0 : 1));
      }
      const std::vector<std::uint64_t> expected = bits_of(pairwise_densities(labels));
      const lp::Preset preset = lp::Preset::clustered_bar();
      // Estimated densities (the placement order's own) are summed
      // exactly for this list, label by label.
      struct Route {
        const char* name;
        bool sweeps, lanes, vectors, wide, paired, estimated = false;
      };
      for (const Route& r : {Route{"lanes in vectors", true, true, true, true, false},
                             Route{"four lanes in vectors", true, true, true, false, false},
                             Route{"lanes in scalars", true, true, false, false, false},
                             Route{"pair by pair in vectors", true, true, true, true, true},
                             Route{"estimated pair by pair", true, true, true, true, true, true},
                             Route{"pair by pair in four lanes", true, true, true, false, true},
                             Route{"pair by pair in scalars", true, true, false, false, true},
                             Route{"one by one", true, false, false, false, false},
                             Route{"buckets", false, true, true, true, false}}) {
        // One thread, and crews whose slices of the groups begin within
        // reach of the groups before them.
        for (const std::size_t workers : {1, 3, 7}) {
          if (!r.paired && workers != 3) continue;
          lp::detail::Routes routes{true, r.sweeps, workers};
          routes.lanes = r.lanes;
          routes.vectors = r.vectors;
          routes.wide = r.wide;
          routes.paired = r.paired;
          routes.estimated = r.estimated;
          EXPECT_EQ(bits_of(lp::detail::densities(labels, {}, kBounds, preset, routes)), expected)
              << c.name << (odd_across ? ", not finite across, " : ", ") << r.name << ", "
              << workers << " threads";
        }
      }
    }
  }
}

// The first attempt's placement order as the plain sort gives it from the
// labels' densities: higher role priority first, then the denser by more
// than 0.01, else the larger box.
std::vector<std::size_t> plain_placement_order(const std::vector<lp::Label>& labels,
                                               const std::vector<double>& density,
                                               const lp::Preset& preset) {
  auto priority = [&](std::size_t i) {
    return (labels[i].kind == 1 ? preset.role1 : preset.role0).priority;
  };
  std::vector<std::size_t> sorted(labels.size());
  std::iota(sorted.begin(), sorted.end(), std::size_t{0});
  lp::run_sort(sorted, [&](std::size_t a, std::size_t b) {
    double cmp = priority(b) - priority(a);
    if (cmp == 0) {
      const double d = density[b] - density[a];
      cmp = std::fabs(d) > 0.01 ? d : labels[b].w * labels[b].h - labels[a].w * labels[a].h;
    }
    return cmp < 0;
  });
  return sorted;
}

TEST(LabelPlacementEngine, PlacementOrderIsTheSortByPriorityDensityAndSize) {
  // Labels with the higher role priority come first, then the denser by
  // more than 0.01, else the larger box. That comparison is not transitive,
  // so the sort's own sequence of comparisons decides; each attempt after
  // the first reverses (odd) or rotates (even) every run of equal priority.
  // A row of labels spaced a little wider along it has densities falling by
  // less than 0.01 from one to the next (a chain the threshold breaks), and
  // the rest of the crowd densities farther apart; the boxes have equal
  // areas of other shapes (20 x 12 and 24 x 10), and the widest the least.
  std::vector<lp::Label> labels;
  const double widths[] = {20, 24, 30};
  const double heights[] = {12, 10, 6};
  for (std::size_t i = 0; i < 150; ++i) {
    const double k = static_cast<double>(i);
    const bool row = i < 120;
    const double x = row ? 40 + 3 * k + 0.00025 * k * k : 60 + 3 * k;
    const double y = row ? 200 : 300 - static_cast<double>((i * 7) % 40);
    labels.push_back(text_label(x, y, widths[i % 3], heights[(i / 3) % 3], i % 9 == 4 ? 1 : 0));
  }
  const lp::Preset preset = lp::Preset::clustered_bar();
  lp::detail::Routes routes;
  routes.workers = 3;
  const std::vector<double> density = lp::detail::densities(labels, {}, kBounds, preset, routes);
  // Both sides of the threshold among neighbouring labels.
  std::size_t near = 0, far = 0;
  for (std::size_t i = 1; i < labels.size(); ++i) {
    (std::fabs(density[i] - density[i - 1]) > 0.01 ? far : near) += 1;
  }
  ASSERT_GT(near, 10u);
  ASSERT_GT(far, 10u);
  auto priority = [&](std::size_t i) {
    return (labels[i].kind == 1 ? preset.role1 : preset.role0).priority;
  };
  const std::vector<std::size_t> sorted = plain_placement_order(labels, density, preset);
  for (std::size_t attempt = 0; attempt < 6; ++attempt) {
    std::vector<std::size_t> expected = sorted;
    for (std::size_t start = 0; start < expected.size() && attempt > 0;) {
      std::size_t end = start + 1;
      while (end < expected.size() && priority(expected[end]) == priority(expected[start])) ++end;
      const auto b = expected.begin() + static_cast<std::ptrdiff_t>(start);
      const auto e = expected.begin() + static_cast<std::ptrdiff_t>(end);
      if (attempt % 2 == 1) {
        std::reverse(b, e);
      } else {
        std::rotate(b, b + static_cast<std::ptrdiff_t>(attempt % (end - start)), e);
      }
      start = end;
    }
    EXPECT_EQ(lp::detail::placement_order(labels, {}, kBounds, preset, routes, attempt), expected)
        << "attempt " << attempt;
  }
}

TEST(LabelPlacementEngine, PlacementOrdersFromEstimatedDensitiesGiveThePlainResult) {
  // Where the densities are estimated within a bound and summed exactly
  // only for the comparisons the bound leaves open, the placement order
  // must be the plain sort's over the pair loop's exact sums. Crowds as
  // dense as a chart of 10,000 categories, with value labels (whose exact
  // sums come with their pushes) among the totals and anchors whose other
  // coordinate is not finite; and rows of three labels 500 px apart whose
  // first two differ in density by 0.01 and a little more or less, from
  // 1e-15 to 1e-6 either way (the first pair 1.2 px apart and more by 120
  // times that, the third 30 px on), the first label the larger, so that
  // which of the two comes first turns on the last digits of the exact
  // sums.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<lp::Label> labels;
  };
  std::vector<Case> cases;
  {
    Case c{"crowd", {}};
    for (std::size_t i = 0; i < 2411; ++i) {
      const double k = static_cast<double>(i);
      c.labels.push_back(text_label(40 + 0.05 * k,
                                    300 - 60 * static_cast<double>(i % 4) - k / 2 * 0.01, 24, 12,
                                    i % 7 == 3 ? 0 : 1));
    }
    cases.push_back(c);
    Case odd{"crowd, not finite across", c.labels};
    for (std::size_t i = 4; i < odd.labels.size(); i += 11) odd.labels[i].anchor.y = nan;
    cases.push_back(odd);
  }
  {
    Case c{"rows near the threshold", {}};
    for (std::size_t row = 0; row < 240; ++row) {
      const double r = static_cast<double>(row);
      const double delta = (row % 2 == 0 ? 1 : -1) * std::pow(10.0, -15 + 9 * (r / 239));
      const double x = 500 * r + 0.37 * r;
      const double gap = 1.2 + 120 * delta;
      c.labels.push_back(text_label(x, 200, 30, 12, 1));
      c.labels.push_back(text_label(x + gap, 200, 24, 12, 1));
      c.labels.push_back(text_label(x + gap + 30, 200, 20, 12, 1));
    }
    cases.push_back(c);
  }
  const lp::Preset preset = lp::Preset::clustered_bar();
  for (const Case& c : cases) {
    const std::vector<lp::Label>& labels = c.labels;
    const std::vector<std::size_t> expected =
        plain_placement_order(labels, pairwise_densities(labels), preset);
    for (const bool estimated : {true, false}) {
      for (const std::size_t workers : {1, 3}) {
        lp::detail::Routes routes{true, true, workers};
        routes.estimated = estimated;
        EXPECT_EQ(lp::detail::placement_order(labels, {}, kBounds, preset, routes, 0), expected)
            << c.name << (estimated ? ", estimated, " : ", exact, ") << workers << " threads";
      }
    }
  }
}

TEST(LabelPlacementEngine, BlockChoicesGiveThePlainResult) {
  // With helpers, a block's picks have their collisions with the labels
  // placed before the block worked out side by side, and each pick corrects
  // them for the labels the block placed before it. Every attempt must be
  // what the plain search gives, one label at a time, whatever the block's
  // length: one row (nothing to correct), a few, and blocks that hold a
  // whole pass, where nearly every pick meets labels placed within its
  // block. Eight threads, so that even four attempts side by side each have
  // a helper; two and three for totals alone, whose one attempt has a crew
  // of two or three seats. The crew prepares and freezes the next block
  // while a block is chosen, against the layout as it stood before the
  // block, so a pick corrects for that block's labels and its own block's
  // earlier ones: in blocks of one row the next block is frozen only when
  // the caller waits for it, after it chose and staged its own. A label
  // with an infinite box turns the rest back to the layout's own search.
  // Labels of kind 3 among line labels collide soft with the others (their
  // interaction is the line's, not hard), so that a soft neighbour counted
  // as a hard one shows.
  const lp::detail::Routes plain{false, true, 0, false, true, false, false, false};
  struct Case {
    const char* name;
    lp::Preset preset;
    bool unbounded;
    bool soft;
    plv_pptx_scene::Edges bounds = kBounds;
    bool totals = false;
  };
  // Bounds of more than 65,536 cells of 32 px: the grid keeps its cells in
  // a map and takes each label in at once instead of at the block's end.
  const plv_pptx_scene::Edges wide{0, 0, 9000, 9000};
  for (const Case& c :
       {Case{"clustered", lp::Preset::clustered_bar(), false, false},
        Case{"stacked", lp::Preset::stacked_bar(false), false, false},
        Case{"area", lp::Preset::area(false), false, false},
        Case{"line", lp::Preset::line(), false, false},
        Case{"line, soft neighbours", lp::Preset::line(), false, true},
        Case{"clustered, unbounded", lp::Preset::clustered_bar(), true, false},
        Case{"clustered, wide bounds", lp::Preset::clustered_bar(), false, false, wide},
        Case{"stacked, wide bounds", lp::Preset::stacked_bar(false), false, false, wide},
        Case{"clustered, totals alone", lp::Preset::clustered_bar(), false, false, kBounds, true},
        Case{"clustered, totals alone, unbounded", lp::Preset::clustered_bar(), true, false,
             kBounds, true}}) {
    NarrowBars bars = narrow_bars(360);
    if (c.unbounded) bars.labels[200].w = std::numeric_limits<double>::infinity();
    if (c.soft) {
      for (std::size_t i = 0; i < bars.labels.size(); i += 5) bars.labels[i].kind = 3;
    }
    if (c.totals) {
      for (lp::Label& l : bars.labels) l.kind = 1;
    }
    const auto expected =
        lp::detail::every_attempt(bars.labels, bars.obstacles, c.bounds, c.preset, plain);
    struct Way {
      std::size_t workers, block;
      bool vectors, ahead;
      // The near labels of a pick from the layout's strips, or its cells.
      bool strips = true;
    };
    std::vector<Way> ways;
    // In vector registers where the processor has them, and without.
    for (const bool vectors : {true, false}) {
      for (const std::size_t block : {1u, 7u, 64u, 0u}) ways.push_back({8, block, vectors, true});
    }
    for (const Way w : {Way{2, 1, true, true}, Way{2, 7, true, true}, Way{3, 1, true, true},
                        Way{3, 64, true, true}, Way{8, 1, true, false}, Way{8, 7, true, false},
                        Way{8, 7, true, true, false}, Way{2, 1, true, true, false}}) {
      ways.push_back(w);
    }
    for (const Way& w : ways) {
      lp::detail::Routes routes;
      routes.workers = w.workers;
      routes.block_rows = w.block;
      routes.vectors = w.vectors;
      routes.ahead = w.ahead;
      routes.strips = w.strips;
      routes.strip_labels = 1;
      const auto got =
          lp::detail::every_attempt(bars.labels, bars.obstacles, c.bounds, c.preset, routes);
      ASSERT_EQ(got.size(), expected.size()) << c.name;
      for (std::size_t a = 0; a < got.size(); ++a) {
        const std::string way = std::string(c.name) + ", " + std::to_string(w.workers) +
                                " threads, blocks of " + std::to_string(w.block) +
                                (w.vectors ? "" : ", no vectors") + (w.ahead ? "" : ", in turn") +
                                (w.strips ? "" : ", from the cells") + ", attempt " +
                                std::to_string(a);
        // An infinite box makes a total infinite or NaN: the same bits.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(got[a].total),
                  std::bit_cast<std::uint64_t>(expected[a].total))
            << way;
        EXPECT_EQ(got[a].states, expected[a].states) << way;
      }
    }
  }
}

TEST(LabelPlacementEngine, ALongPassInItsOwnBlocksGivesThePlainResult) {
  // A pass of thousands of labels prepares its picks in shorter blocks than
  // a short pass does, on the default route alone: the case above never
  // reaches that length. Its attempts must still be the plain search's.
  const lp::detail::Routes plain{false, true, 0, false, true, false, false, false};
  NarrowBars bars = narrow_bars(3200);
  for (std::size_t i = 0; i < bars.labels.size(); i += 2) bars.labels[i].kind = 1;
  const plv_pptx_scene::Edges bounds{0, 0, 3000, 600};
  const auto expected = lp::detail::every_attempt(bars.labels, bars.obstacles, bounds,
                                                  lp::Preset::clustered_bar(), plain);
  lp::detail::Routes routes;
  routes.workers = 4;
  const auto got = lp::detail::every_attempt(bars.labels, bars.obstacles, bounds,
                                             lp::Preset::clustered_bar(), routes);
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t a = 0; a < got.size(); ++a) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got[a].total),
              std::bit_cast<std::uint64_t>(expected[a].total))
        << "attempt " << a;
    EXPECT_EQ(got[a].states, expected[a].states) << "attempt " << a;
  }
}

TEST(LabelPlacementEngine, RefinementTakesTheWorstPlacedFirstFieldByField) {
  // Each field decides only where all before it are equal, whatever the
  // later ones say; equal records keep their order (neither comes first),
  // and a NaN difference decides for neither.
  using R = lp::detail::RefineRecord;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    R first, second;  // `first` is taken up before `second`
  };
  const Case cases[] = {
      {"hard collisions", {0, 0, 2, 0, 0}, {9, 99, 1, 99, 99}},
      {"then hard area", {0, 0, 1, 5, 0}, {9, 99, 1, 3, 99}},
      {"then collisions", {3, 1, 1, 5, 0}, {2, 50, 1, 5, 99}},
      {"then area", {3, 5, 1, 5, 0}, {3, 4, 1, 5, 99}},
      {"then cost", {3, 5, 1, 5, 7}, {3, 5, 1, 5, 6}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(lp::detail::refines_before(c.first, c.second)) << c.name;
    EXPECT_FALSE(lp::detail::refines_before(c.second, c.first)) << c.name;
  }
  const R same{3, 5, 1, 5, 7};
  EXPECT_FALSE(lp::detail::refines_before(same, same));
  const R unknown{0, 0, nan, 100, 0};
  const R known{0, 0, 1, 0, 0};
  EXPECT_FALSE(lp::detail::refines_before(unknown, known));
  EXPECT_FALSE(lp::detail::refines_before(known, unknown));
}

TEST(LabelPlacementEngine, BlockChoicesBreakCostTiesByTheHardAreaWithObstacles) {
  // Totals stacked upwards with every cost weight zero, so that every
  // candidate of a pick costs the same and the hard area decides among
  // those with the fewest collisions. Each total sits on a box (kind 4,
  // hard) whose top edge cuts its candidates: all of them meet it, the
  // highest least. The block route keeps a candidate's cost and area from
  // before the block; the area must count the obstacles' hard area as the
  // plain search does, or the first candidate would win every tie.
  lp::Preset preset = lp::Preset::clustered_bar();
  lp::RoleConfig& r = preset.role1;
  for (double* w : {&r.home_cost, &r.near_reward, &r.inside_base, &r.outside_base, &r.inside_dist,
                    &r.inside_align_x, &r.inside_align_y, &r.outside_dist, &r.outside_align_x,
                    &r.outside_align_y, &r.overlap_weight, &r.vertical_inset, &r.inside_segment,
                    &r.outside_segment, &r.bounds_linear, &r.bounds_square, &r.dist_square}) {
    *w = 0;
  }
  std::vector<lp::Label> labels;
  std::vector<lp::Obstacle> obstacles;
  for (std::size_t i = 0; i < 60; ++i) {
    const double x = 30 + 12.0 * static_cast<double>(i);
    const double y = 300 + 20.0 * static_cast<double>(i % 3);
    labels.push_back(text_label(x, y, 24, 12, 1));
    obstacles.push_back({i, {x - 40, y - 23, x + 40, y + 100}, 4});
  }
  const lp::detail::Routes plain{false, true, 0, false, true, false, false, false};
  const auto expected = lp::detail::every_attempt(labels, obstacles, kBounds, preset, plain);
  ASSERT_FALSE(expected.empty());
  // The highest candidate meets its box least: the area, not the list's
  // order, chose it.
  ASSERT_TRUE(expected[0].states[0].has_value());
  EXPECT_LT(expected[0].states[0]->pos.y, labels[0].anchor.y - 16);
  for (const bool vectors : {true, false}) {
    for (const std::size_t block : {1u, 7u, 0u}) {
      lp::detail::Routes routes;
      routes.workers = 8;
      routes.block_rows = block;
      routes.vectors = vectors;
      EXPECT_EQ(lp::detail::every_attempt(labels, obstacles, kBounds, preset, routes), expected)
          << "blocks of " << block << ", vectors " << vectors;
    }
  }
}

// Narrow bars with markers and line samples, each with its label (every
// fifth a total, every third with a round mark): crowded enough that
// refinement moves labels and the current-state candidates take part.
struct Crowd {
  std::vector<lp::Label> labels;
  std::vector<lp::Obstacle> obstacles;
};

Crowd crowded_bars() {
  Crowd crowd;
  for (std::size_t i = 0; i < 24; ++i) {
    const double at = 80 + 9.0 * static_cast<double>(i);
    const double value = 80 + static_cast<double>((i * 53) % 120);
    const plv_pptx_scene::Edges bar{at, 500 - value, at + 7, 500};
    const std::size_t own = crowd.obstacles.size();
    crowd.obstacles.push_back({i, bar, 5});
    crowd.obstacles.push_back({i, {at + 1.5, 496 - value, at + 5.5, 504 - value}, 2});
    crowd.obstacles.push_back({i, {at - 4, 300, at + 4, 304}, 3});
    lp::Label l = text_label(at + 3.5, 490 - value, 30, 12, i % 5 == 0 ? 1 : 0);
    l.mark = bar;
    l.shape = i % 3 == 0 ? lp::MarkShape::round(3) : lp::MarkShape::rectangle();
    l.own_obstacle = own;
    l.slot = i;
    crowd.labels.push_back(l);
  }
  return crowd;
}

// Outside labels of a pie, alternately right and left of it.
std::vector<lp::Label> pie_slices() {
  std::vector<lp::Label> slices;
  for (std::size_t i = 0; i < 9; ++i) {
    const double side = i % 2 == 0 ? 1 : -1;
    lp::Label l = text_label(400 + side * 130, 260 + 9.0 * static_cast<double>(i), 70, 14);
    l.pie = lp::PieShelf{400, 300, 110, side};
    l.start = lp::StartOffset{side * 4, -3, true};
    slices.push_back(l);
  }
  return slices;
}

TEST(LabelPlacementEngine, CallsInARowGiveWhatEachGivesAlone) {
  // A thread keeps the measuring's lists and records from call to call.
  // Charts of other sizes and kinds placed in turn on one thread must each
  // give what the chart gives first on a thread of its own: every attempt's
  // states and total, and every density. Narrow bars (unlisted segment ids,
  // and more labels than a crew needs); the same with a marker on every
  // tenth bar (segment ids listed as bits along the ordered run); a crowd
  // with markers and line samples (near obstacles, ids listed as runs from
  // the buckets), once in order and once with two labels swapped (no
  // ordered axis: each label measured alone); and pie slices.
  const NarrowBars bars = narrow_bars(300);
  NarrowBars marked;
  for (std::size_t i = 0; i < 200; ++i) {
    const lp::Label& l = bars.labels[i];
    lp::Label copy = l;
    copy.own_obstacle = marked.obstacles.size();
    marked.obstacles.push_back(bars.obstacles[i]);
    if (i % 10 == 0) {
      const double x = l.anchor.x;
      marked.obstacles.push_back({i, {x - 2, l.anchor.y + 3, x + 2, l.anchor.y + 7}, 2});
    }
    marked.labels.push_back(copy);
  }
  const Crowd crowd = crowded_bars();
  Crowd swapped = crowd;
  std::swap(swapped.labels[3], swapped.labels[17]);
  const std::vector<lp::Label> slices = pie_slices();
  struct Chart {
    const std::vector<lp::Label>& labels;
    const std::vector<lp::Obstacle>& obstacles;
    lp::Preset preset;
  };
  const std::vector<lp::Obstacle> none;
  const Chart charts[] = {{bars.labels, bars.obstacles, lp::Preset::clustered_bar()},
                          {marked.labels, marked.obstacles, lp::Preset::clustered_bar()},
                          {crowd.labels, crowd.obstacles, lp::Preset::stacked_bar(false)},
                          {swapped.labels, swapped.obstacles, lp::Preset::stacked_bar(false)},
                          {slices, none, lp::Preset::pie()}};
  struct Outcome {
    std::vector<lp::detail::Attempt> attempts;
    std::vector<std::uint64_t> densities;
  };
  auto place = [&](const Chart& c) {
    return Outcome{lp::detail::every_attempt(c.labels, c.obstacles, kBounds, c.preset, {}),
                   bits_of(lp::detail::densities(c.labels, c.obstacles, kBounds, c.preset, {}))};
  };
  std::vector<Outcome> alone;
  for (const Chart& c : charts) std::thread([&] { alone.push_back(place(c)); }).join();
  std::thread([&] {
    for (const std::size_t k : {0u, 2u, 1u, 4u, 3u, 0u, 4u, 2u, 3u, 1u, 0u, 1u}) {
      const Outcome got = place(charts[k]);
      EXPECT_EQ(got.attempts, alone[k].attempts) << "chart " << k;
      EXPECT_EQ(got.densities, alone[k].densities) << "chart " << k;
    }
  }).join();
}

TEST(LabelPlacementEngine, SharedCandidateScoresGiveTheFreshResult) {
  // Small charts score the candidates that do not depend on a label's
  // current state once per attempt variant and reuse them in later picks:
  // the states must be exactly those of scoring every pick afresh, for
  // every candidate family.
  const Crowd crowd = crowded_bars();
  const std::vector<lp::Label>& bars = crowd.labels;
  const std::vector<lp::Obstacle>& obstacles = crowd.obstacles;
  const std::vector<lp::Label> slices = pie_slices();
  struct Case {
    const char* name;
    lp::Preset preset;
    const std::vector<lp::Label>* labels;
  };
  for (const Case& c :
       {Case{"pie", lp::Preset::pie(), &slices}, Case{"scatter", lp::Preset::scatter(), &bars},
        Case{"line", lp::Preset::line(), &bars},
        Case{"stacked", lp::Preset::stacked_bar(false), &bars},
        Case{"clustered", lp::Preset::clustered_bar(), &bars},
        Case{"area", lp::Preset::area(false), &bars},
        Case{"area horizontal", lp::Preset::area(true), &bars}}) {
    const std::vector<lp::Obstacle> around =
        c.labels == &slices ? std::vector<lp::Obstacle>{} : obstacles;
    // Every attempt must agree, not only the one that wins.
    const auto shared = lp::detail::every_attempt(*c.labels, around, kBounds, c.preset,
                                                  lp::detail::Routes{false, true, 0, true, true});
    const auto fresh = lp::detail::every_attempt(*c.labels, around, kBounds, c.preset,
                                                 lp::detail::Routes{false, true, 0, true, false});
    ASSERT_EQ(shared.size(), c.preset.role0.candidates.attempts) << c.name;
    EXPECT_EQ(shared, fresh) << c.name;
    const std::vector<lp::State> states =
        lp::detail::layout_labels_with(*c.labels, around, kBounds, c.preset, false);
    EXPECT_TRUE(std::any_of(states.begin(), states.end(), [](const lp::State& s) {
      return s.moved;
    })) << c.name;
  }
}

// Attempts equal number for number, a NaN equal to a NaN: the hostile
// cases below place labels whose boxes and costs are not numbers.
bool same_number(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool same_attempts(const std::vector<lp::detail::Attempt>& a,
                   const std::vector<lp::detail::Attempt>& b) {
  auto same_state = [](const std::optional<lp::State>& x, const std::optional<lp::State>& y) {
    if (!x || !y) return !x && !y;
    return x->moved == y->moved && same_number(x->pos.x, y->pos.x) &&
           same_number(x->pos.y, y->pos.y) && same_number(x->box.left, y->box.left) &&
           same_number(x->box.top, y->box.top) && same_number(x->box.right, y->box.right) &&
           same_number(x->box.bottom, y->box.bottom);
  };
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (!same_number(a[k].total, b[k].total) || a[k].states.size() != b[k].states.size())
      return false;
    for (std::size_t i = 0; i < a[k].states.size(); ++i) {
      if (!same_state(a[k].states[i], b[k].states[i])) return false;
    }
  }
  return true;
}

// Totals (kind 1) on bars half a pixel wide standing edge to edge, two
// totals on each bar's anchor, in runs of equal heights, some as wide as
// their bar so that their boxes meet edge to edge, some so short that a
// step up their stack clears the total beside them, and data labels (kind
// 0) among them: what a vertical stack's shared part must keep as a whole
// list has it. Some totals start away from their anchor: below it (a moved
// state the stack drops), just on the edge of below, beside it (a current
// state whose own candidates leave the stack's columns), moved on it, or
// level with it further aside.
// With `far`, the chart stands some 10^15 px out, where a pixel is a few
// steps of a double and candidates a pixel apart share a key.
NarrowBars stack_corners(std::size_t n, double far = 0) {
  NarrowBars out;
  for (std::size_t i = 0; i < n; ++i) {
    const double at = far + 40 + 0.5 * static_cast<double>(i / 2);
    const double value = 100 + 10 * static_cast<double>(i / 6 % 3);
    const plv_pptx_scene::Edges bar{at, 560 - value, at + 0.5, 560};
    out.obstacles.push_back({i / 2, bar, 5});
    const bool data = i % 11 == 5;
    lp::Label l = text_label(at + 0.25, (data ? 580 : 553) - value, i % 4 == 0 ? 0.5 : 18,
                             i % 5 == 1 ? 8 : 14, data ? 0 : 1);
    l.mark = bar;
    l.own_obstacle = out.obstacles.size() - 1;
    l.slot = i;
    switch (i % 9) {
      case 1: l.start = lp::StartOffset{0, 6, true}; break;
      case 2: l.start = lp::StartOffset{0, 0.5, true}; break;
      case 4: l.start = lp::StartOffset{3, -2, true}; break;
      case 7: l.start = lp::StartOffset{0, 0, true}; break;
      case 8: l.start = lp::StartOffset{5, 0, true}; break;
      default: break;
    }
    out.labels.push_back(l);
  }
  return out;
}

TEST(LabelPlacementEngine, StackPartsGiveTheFreshResult) {
  // A vertical stack's home and ring candidates are scored once before the
  // attempts and read by every pick, which scores only its own candidates
  // around its current state: every attempt must equal the one that scores
  // each pick's whole list afresh, on one thread and with attempts side by
  // side on a crew, for small charts (which share other modes' parts too)
  // and crowded ones. The presets bend the stack where its list's filters
  // read the whole list: a negative reach down moves every candidate below
  // its anchor, so the list keeps only the unmoved states and its anchor
  // candidate is dropped too; a reach of a fifth of a pixel leaves every
  // ring at the anchor; a quota shorter than the candidates at the anchor;
  // a negative reach across, which leaves the anchor candidate 3 px aside
  // and the part's own copy of it behind a start 3 px on the other side;
  // rings and local radii with repeats and negative ones; more attempts and
  // passes; totals that refinement leaves in place; and data labels
  // stacked too. Labels at infinite or NaN anchors, whose anchor candidate
  // shares the key of one of the part's or has none, finish as well.
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Bend {
    const char* name;
    void (*apply)(lp::Preset&);
  };
  const Bend bends[] = {
      {"clustered", [](lp::Preset&) {}},
      {"reaching up", [](lp::Preset& p) { p.role1.candidates.max_dy = -2; }},
      {"a fifth of a pixel", [](lp::Preset& p) { p.role1.candidates.max_dx = 0.2; }},
      {"reaching the other way",
       [](lp::Preset& p) {
         p.role1.candidates.max_dx = -3;
         p.role1.candidates.max_dy = 1;
       }},
      {"short quota", [](lp::Preset& p) { p.role1.candidates.keep = 2; }},
      {"repeated radii",
       [](lp::Preset& p) {
         p.role1.candidates.ring_radii = {4, -3, 4, 0, 0.25, 12, 12, 0.5};
         p.role1.candidates.local_radii = {2, 2, -1, 0.25, 0};
       }},
      {"more attempts and passes",
       [](lp::Preset& p) {
         p.role1.candidates.attempts = 3;
         p.role1.candidates.passes = 2;
       }},
      {"totals left in place", [](lp::Preset& p) { p.role1.fixed = true; }},
      {"data labels stacked",
       [](lp::Preset& p) {
         p.role0.candidates.mode = 3;
         p.role0.candidates.ring_radii = {0, 6, 12, 18};
         p.role0.candidates.local_radii = {0, 3, 6};
       }},
  };
  std::vector<lp::Label> hostile = stack_corners(40).labels;
  hostile[3].anchor = {inf, 300};
  // One that starts beside its anchor: its start, away from the anchor,
  // comes before the anchor candidate in the part but after it in the list.
  hostile[4].anchor = {inf, 300};
  hostile[8].anchor = {300, -inf};
  hostile[13].anchor = {nan, 300};
  hostile[17].anchor = {1e300, 1e300};
  struct Fixture {
    const char* name;
    NarrowBars bars;
  };
  const Fixture fixtures[] = {
      {"small", stack_corners(40)},
      {"crowded", stack_corners(700)},
      {"far out", stack_corners(120, 1e15)},
      {"hostile", {hostile, stack_corners(40).obstacles}},
  };
  lp::detail::Routes fresh{false, true, 0};
  fresh.stacked = false;
  lp::detail::Routes stacked{false, true, 0};
  lp::detail::Routes side_by_side{true, true, 3};
  for (const Fixture& f : fixtures) {
    for (const Bend& bend : bends) {
      lp::Preset preset = lp::Preset::clustered_bar();
      bend.apply(preset);
      const std::vector<lp::Label>& labels = f.bars.labels;
      const std::vector<lp::Obstacle>& obstacles = f.bars.obstacles;
      const auto expected = lp::detail::every_attempt(labels, obstacles, kBounds, preset, fresh);
      ASSERT_FALSE(expected.empty());
      for (const lp::detail::Routes& routes : {stacked, side_by_side}) {
        EXPECT_TRUE(same_attempts(
            lp::detail::every_attempt(labels, obstacles, kBounds, preset, routes), expected))
            << f.name << ", " << bend.name << (routes.threads ? ", side by side" : "");
      }
      // Refinement moves some totals from where the attempts first put them,
      // so their own candidates are scored beside the shared ones.
      if (std::string(f.name) == "crowded" && std::string(bend.name) == "clustered") {
        const auto states = lp::detail::layout_labels_with(labels, obstacles, kBounds, preset,
                                                           stacked);
        std::size_t up = 0;
        for (std::size_t i = 0; i < labels.size(); ++i) {
          up += states[i].moved && states[i].pos.y < labels[i].anchor.y - 0.5;
        }
        EXPECT_GE(up, labels.size() / 4);
      }
    }
  }
}

TEST(LabelPlacementEngine, BoundedPicksGiveTheFullResult) {
  // Small charts score a pick's candidates cheapest bound first and stop
  // once no candidate left unscored can be chosen: every attempt must equal
  // the one that scores every candidate. Each candidate family; labels
  // piled on one spot, whose first candidates all collide, so that the
  // search goes deep; a quota far shorter than the list; weights that give
  // no bound (a negative one), or no bounded route at all (overlaps that
  // lower a cost); and labels and obstacles that are not finite or are
  // huge, whose scores no bound settles.
  const Crowd crowd = crowded_bars();
  std::vector<lp::Label> piled;
  std::vector<lp::Obstacle> piled_marks;
  for (std::size_t i = 0; i < 20; ++i) {
    const double dx = static_cast<double>(i % 5) * 0.7;
    const double dy = static_cast<double>(i / 5) * 0.9;
    lp::Label l = text_label(400 + dx, 300 + dy, 40, 14, i % 7 == 3 ? 1 : 0);
    l.mark = plv_pptx_scene::Edges{396 + dx, 290 + dy, 404 + dx, 420};
    l.shape = i % 2 == 0 ? lp::MarkShape::round(4) : lp::MarkShape::rectangle();
    l.own_obstacle = piled_marks.size();
    piled_marks.push_back({i, *l.mark, 5});
    piled.push_back(l);
  }
  // Unmarked labels closer than their sizes, some of them totals, around a
  // segment and a marker: point labels that must move off each other.
  Crowd grid;
  for (std::size_t i = 0; i < 40; ++i) {
    grid.labels.push_back(text_label(40 + 15.0 * static_cast<double>(i % 20),
                                     100 + 30.0 * static_cast<double>(i / 20), 30, 12, i % 9 == 0));
  }
  grid.obstacles = {{std::nullopt, {100, 90, 300, 110}, 5},
                    {std::nullopt, {400, 120, 410, 130}, 2}};
  Crowd row;
  for (std::size_t i = 0; i < 10; ++i) {
    row.labels.push_back(text_label(300 + 6.0 * static_cast<double>(i), 300, 36, 12));
  }
  // Labels with rings of their own: one radius a hundredth of a pixel past
  // another (whose candidates all repeat the first's keys), radius 0, and
  // one so small that its candidates sit on the anchor.
  Crowd own_rings = grid;
  for (std::size_t i = 0; i < own_rings.labels.size(); ++i) {
    own_rings.labels[i].ring_radii = i % 3 == 0   ? std::vector<double>{20, 20.01, 0, 35}
                                     : i % 3 == 1 ? std::vector<double>{0.3, 16, 24}
                                                  : std::vector<double>{12, 0, 12.004, 44};
  }
  Crowd hostile = crowd;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  hostile.labels[2].anchor = {nan, 300};
  hostile.labels[4].anchor = {1e300, 1e300};
  hostile.labels[7].w = inf;
  hostile.obstacles.push_back({std::nullopt, {150, -inf, 160, inf}, 2});
  hostile.obstacles.push_back({std::nullopt, {nan, 350, 200, 360}, 4});
  lp::Preset short_quota = lp::Preset::clustered_bar();
  short_quota.role0.candidates.keep = 3;
  lp::Preset line_short = lp::Preset::line();
  line_short.role0.candidates.keep = 2;
  lp::Preset no_bound = lp::Preset::line();
  no_bound.role0.inside_dist = -5;
  lp::Preset lowering = lp::Preset::stacked_bar(false);
  lowering.label_label.weight = -1;
  // Offsets clamped well inside the outer rings, so that those rings share
  // their reach and a candidate near them lies in the band of several: the
  // keys of every ring it could repeat must be known, not only the first's.
  lp::Preset clamped_line = lp::Preset::line();
  clamped_line.role0.candidates.max_dx = 18;
  lp::Preset clamped_scatter = lp::Preset::scatter();
  clamped_scatter.role0.candidates.max_dx = 30;
  struct Case {
    const char* name;
    lp::Preset preset;
    const Crowd* crowd;
  };
  const Crowd slices{pie_slices(), {}};
  const Crowd pile{piled, piled_marks};
  const Case cases[] = {
      {"pie", lp::Preset::pie(), &slices},
      {"scatter", lp::Preset::scatter(), &crowd},
      {"line", lp::Preset::line(), &crowd},
      {"stacked", lp::Preset::stacked_bar(false), &crowd},
      {"clustered", lp::Preset::clustered_bar(), &crowd},
      {"area", lp::Preset::area(false), &crowd},
      {"area horizontal", lp::Preset::area(true), &crowd},
      {"grid, line", lp::Preset::line(), &grid},
      {"grid, scatter", lp::Preset::scatter(), &grid},
      {"grid, stacked", lp::Preset::stacked_bar(false), &grid},
      {"grid, area", lp::Preset::area(true), &grid},
      {"row, scatter", lp::Preset::scatter(), &row},
      {"row, line", lp::Preset::line(), &row},
      {"rings of their own, line", lp::Preset::line(), &own_rings},
      {"rings of their own, scatter", lp::Preset::scatter(), &own_rings},
      {"piled, line", lp::Preset::line(), &pile},
      {"piled, clustered", lp::Preset::clustered_bar(), &pile},
      {"piled, scatter", lp::Preset::scatter(), &pile},
      {"clamped rings, line", clamped_line, &grid},
      {"clamped rings, scatter", clamped_scatter, &grid},
      {"clamped rings, piled", clamped_line, &pile},
      {"short quota", short_quota, &crowd},
      {"short quota, piled", line_short, &pile},
      {"negative weight", no_bound, &crowd},
      {"overlaps lower costs", lowering, &crowd},
      {"not finite, line", lp::Preset::line(), &hostile},
      {"not finite, clustered", lp::Preset::clustered_bar(), &hostile},
      {"not finite, scatter", lp::Preset::scatter(), &hostile},
  };
  lp::detail::Routes bounded;
  bounded.threads = false;
  lp::detail::Routes full = bounded;
  full.bounded = false;
  for (const Case& c : cases) {
    const auto expected =
        lp::detail::every_attempt(c.crowd->labels, c.crowd->obstacles, kBounds, c.preset, full);
    ASSERT_EQ(expected.size(), c.preset.role0.candidates.attempts) << c.name;
    EXPECT_TRUE(same_attempts(
        lp::detail::every_attempt(c.crowd->labels, c.crowd->obstacles, kBounds, c.preset, bounded),
        expected))
        << c.name;
    EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [](const lp::detail::Attempt& a) {
      return std::any_of(a.states.begin(), a.states.end(),
                         [](const std::optional<lp::State>& s) { return s && s->moved; });
    })) << c.name;
  }
}

// A thread keeps the shared parts of the last small chart it placed, emptied,
// for the next: charts placed one after another on one thread, of other
// sizes and presets, by either route, must each give what a thread of its
// own gives.
TEST(LabelPlacementEngine, PlacementsInTurnOnOneThreadGiveWhatAFreshThreadGives) {
  const Crowd crowd = crowded_bars();
  const std::vector<lp::Label> slices = pie_slices();
  std::vector<lp::Label> few(crowd.labels.begin(), crowd.labels.begin() + 5);
  struct Case {
    const char* name;
    lp::Preset preset;
    const std::vector<lp::Label>* labels;
    bool obstacles;
    bool bounded;
  };
  const Case cases[] = {
      {"clustered", lp::Preset::clustered_bar(), &crowd.labels, true, true},
      {"pie", lp::Preset::pie(), &slices, false, true},
      {"line, few", lp::Preset::line(), &few, true, true},
      {"scatter", lp::Preset::scatter(), &crowd.labels, true, true},
      {"stacked, scored whole", lp::Preset::stacked_bar(false), &crowd.labels, true, false},
      {"line", lp::Preset::line(), &crowd.labels, true, true},
      {"pie, scored whole", lp::Preset::pie(), &slices, false, false},
  };
  auto place = [&](const Case& c) {
    lp::detail::Routes routes;
    routes.threads = false;
    routes.bounded = c.bounded;
    const std::vector<lp::Obstacle> none;
    return lp::detail::every_attempt(*c.labels, c.obstacles ? crowd.obstacles : none, kBounds,
                                     c.preset, routes);
  };
  std::vector<std::vector<lp::detail::Attempt>> fresh;
  for (const Case& c : cases) {
    std::vector<lp::detail::Attempt> alone;
    std::thread own([&] { alone = place(c); });
    own.join();
    ASSERT_FALSE(alone.empty()) << c.name;
    fresh.push_back(std::move(alone));
  }
  for (int round = 0; round < 2; ++round) {
    for (std::size_t k = 0; k < std::size(cases); ++k) {
      EXPECT_EQ(place(cases[k]), fresh[k]) << cases[k].name << ", round " << round;
    }
  }
}

TEST(LabelPlacementEngine, WalksAlongOrderedChartsGiveTheBucketResult) {
  // Crowded bars with their value labels, in category order, as the chart
  // builders hand them over: the neighbour walks along the ordered anchors
  // and bar centres must give exactly what the bucket searches give. The
  // cases run left to right, top to bottom (horizontal bars, descending y
  // too), with ties on the axis, and with one obstacle out of order, which
  // leaves only the anchors ordered.
  struct Case {
    const char* name;
    bool vertical;
    bool descending;
    bool disorder;
    bool samples;  // a line's samples among the bars, in the same order
  };
  for (const Case& c :
       {Case{"columns", false, false, false, false},
        Case{"columns right to left", false, true, false, false},
        Case{"columns with line samples", false, false, false, true},
        Case{"bars", true, false, false, false}, Case{"bars upwards", true, true, false, false},
        Case{"one obstacle out of order", false, false, true, false}}) {
    std::vector<lp::Label> labels;
    std::vector<lp::Obstacle> obstacles;
    for (std::size_t i = 0; i < 160; ++i) {
      // Two bars a category, a pixel to a few pixels apart. Every edge is a
      // multiple of 1/8, so the centres of a bar, its marker and its sample
      // are exactly equal and the obstacles run in order along the axis.
      const double at = 20 + 3.75 * static_cast<double>(i / 2) + 1.25 * static_cast<double>(i % 2);
      const double pos = c.descending ? 620 - at : at;
      // Short bars between tall ones, whose labels cannot stay clear of them.
      const double value = i % 2 == 0 ? 40 + static_cast<double>(i % 7) : 190;
      plv_pptx_scene::Edges bar = c.vertical
                                      ? plv_pptx_scene::Edges{0, pos, value, pos + 1.25}
                                      : plv_pptx_scene::Edges{pos, 580 - value, pos + 1.25, 580};
      obstacles.push_back({i / 2, bar, 5});
      // A marker at the bar's end, centred on the bar as the list goes.
      const plv_pptx_scene::Edges end =
          c.vertical ? plv_pptx_scene::Edges{value - 2, pos - 1.375, value + 2, pos + 2.625}
                     : plv_pptx_scene::Edges{pos - 1.375, 578 - value, pos + 2.625, 582 - value};
      obstacles.push_back({i / 2, end, 2});
      if (c.samples) {
        // Samples at the short bars' labels, some of them from categories
        // too far from a label's to count for it.
        const double y = 520 + static_cast<double>(i % 5);
        obstacles.push_back({i / 2 + (i % 4) * 2, {pos - 0.5, y - 1, pos + 1.75, y + 1}, 3});
      }
      // Value labels and totals alternate, so both roles and both kinds of
      // interaction with the bars take part.
      const std::uint8_t kind = i % 3 == 0 ? 1 : 0;
      lp::Label l = c.vertical ? text_label(value + 12, pos + 0.625, 26, 12, kind)
                               : text_label(pos + 0.625, 580 - value - 8, 26, 12, kind);
      l.mark = bar;
      l.own_obstacle = (c.samples ? 3 : 2) * i;
      l.slot = i / 2;
      labels.push_back(l);
    }
    if (c.disorder) obstacles.push_back({std::nullopt, {300, 100, 340, 120}, 2});
    // The horizontal area preset lets labels move farther down than across,
    // so obstacles the measuring passes over by their height would be met.
    for (const lp::Preset& preset : {lp::Preset::clustered_bar(), lp::Preset::stacked_bar(false),
                                     lp::Preset::stacked_bar(true), lp::Preset::area(true)}) {
      // Every attempt with its total (which sums the segment overlaps of
      // every placed label), not only the winner's states.
      const auto walked = lp::detail::every_attempt(labels, obstacles, kBounds, preset,
                                                    lp::detail::Routes{false, true, 0});
      const auto bucketed = lp::detail::every_attempt(labels, obstacles, kBounds, preset,
                                                      lp::detail::Routes{false, false, 0});
      lp::detail::Routes scalars{false, true, 0};
      scalars.vectors = false;
      ASSERT_FALSE(walked.empty()) << c.name;
      EXPECT_EQ(walked, bucketed) << c.name;
      EXPECT_EQ(lp::detail::every_attempt(labels, obstacles, kBounds, preset, scalars), bucketed)
          << c.name << ", in scalar registers";
      // The crowding is real: some labels had to leave their homes.
      const auto& states = walked.front().states;
      EXPECT_TRUE(std::any_of(states.begin(), states.end(), [](const auto& s) {
        return s && s->moved;
      })) << c.name;
    }
  }
}

TEST(LabelPlacementEngine, WalksAmongWideOrderedObstaclesGiveTheBucketResult) {
  // Obstacles of very different widths with their centres in order: one far
  // wider than the rest sets how far from an anchor a kept obstacle's centre
  // may lie, so a walk that reached less far would lose the wide ones.
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<lp::Obstacle> obstacles;
  double x = 10;
  for (int k = 0; k < 90; ++k) {
    x += 8 * unit(rng);
    const double half = k % 17 == 0 ? 320 : 1 + 20 * unit(rng);
    const double y = 60 + 480 * unit(rng);
    const double h = 4 + 30 * unit(rng);
    const std::uint8_t kinds[] = {2, 4, 5};
    obstacles.push_back({std::nullopt, {x - half, y, x + half, y + h}, kinds[k % 3]});
  }
  std::vector<lp::Label> labels;
  double ax = 5;
  for (int i = 0; i < 70; ++i) {
    ax += 10 * unit(rng);
    labels.push_back(text_label(ax, 60 + 480 * unit(rng), 20 + 30 * unit(rng), 12, i % 4 == 0));
  }
  for (const lp::Preset& preset :
       {lp::Preset::scatter(), lp::Preset::line(), lp::Preset::stacked_bar(false)}) {
    const auto walked =
        lp::detail::layout_labels_with(labels, obstacles, kBounds, preset, false, true);
    const auto bucketed =
        lp::detail::layout_labels_with(labels, obstacles, kBounds, preset, false, false);
    EXPECT_EQ(walked, bucketed);
    // The obstacles shape the result: without them it is another one.
    EXPECT_NE(walked, lp::detail::layout_labels_with(labels, {}, kBounds, preset, false, true));
  }
}

TEST(LabelPlacementEngine, FixedTotalLabelStaysHomeWithoutHardCollision) {
  // Kind 1 under the stacked preset is fixed and strongly prefers home.
  std::vector<lp::Label> labels = {text_label(100, 100, 30, 12, 1),
                                   text_label(300, 300, 30, 12, 0)};
  const auto states = lp::layout_labels(labels, {}, kBounds, lp::Preset::stacked_bar(false));
  ASSERT_EQ(states.size(), 2u);
  EXPECT_FALSE(states[0].moved);
  EXPECT_EQ(states[0].pos, (lp::Point{100, 100}));
}

TEST(LabelPlacementEngine, StackedTotalsOnlyMoveUpward) {
  // Clustered bars stack totals vertically: with a label box on its home, a
  // total moves up, never below its anchor.
  lp::Label total = text_label(200, 300, 30, 12, 1);
  const std::vector<lp::Obstacle> obstacles = {{std::nullopt, {180, 292, 220, 320}, 0}};
  const auto states =
      lp::layout_labels(std::vector{total}, obstacles, kBounds, lp::Preset::clustered_bar());
  ASSERT_EQ(states.size(), 1u);
  EXPECT_TRUE(states[0].moved);
  EXPECT_LT(states[0].pos.y, 300.0);
  EXPECT_EQ(states[0].pos.x, 200.0);
  EXPECT_EQ(overlap(states[0].box, obstacles[0].rect), 0.0);
}

TEST(LabelPlacementEngine, PieLabelsWithOneStartMoveApartOnTheirShelves) {
  // Two right-hand labels seeded at the same spot: the start state is free
  // for the first, the second takes a shelf on the pie's right.
  std::vector<lp::Label> labels;
  for (int i = 0; i < 2; ++i) {
    lp::Label l = text_label(540, 300 + i, 60, 14);
    l.pie = lp::PieShelf{400, 300, 100, 1};
    l.start = lp::StartOffset{0, 0, true};
    labels.push_back(l);
  }
  const auto states = lp::layout_labels(labels, {}, kBounds, lp::Preset::pie());
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(overlap(states[0].box, states[1].box), 0.0);
  for (const auto& s : states) {
    EXPECT_TRUE(s.moved);
    EXPECT_GE(s.box.left, 400.0 + 100.0);
  }
}

// Whether two attempts' refinement records and totals are the same bit for
// bit, with what differs first.
::testing::AssertionResult same_refinements(const std::vector<lp::detail::Refinement>& got,
                                            const std::vector<lp::detail::Refinement>& want) {
  if (got.size() != want.size()) return ::testing::AssertionFailure() << "attempts differ";
  auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  for (std::size_t a = 0; a < got.size(); ++a) {
    if (bits(got[a].total) != bits(want[a].total)) {
      return ::testing::AssertionFailure()
             << "attempt " << a << " total " << got[a].total << " against " << want[a].total;
    }
    if (got[a].passes.size() != want[a].passes.size()) {
      return ::testing::AssertionFailure() << "attempt " << a << " passes differ";
    }
    for (std::size_t p = 0; p < got[a].passes.size(); ++p) {
      const auto& g = got[a].passes[p];
      const auto& w = want[a].passes[p];
      if (g.size() != w.size()) return ::testing::AssertionFailure() << "records differ";
      for (std::size_t row = 0; row < g.size(); ++row) {
        const double gf[] = {g[row].count, g[row].area, g[row].hard_count, g[row].hard_area,
                             g[row].cost};
        const double wf[] = {w[row].count, w[row].area, w[row].hard_count, w[row].hard_area,
                             w[row].cost};
        for (std::size_t f = 0; f < 5; ++f) {
          if (bits(gf[f]) != bits(wf[f])) {
            return ::testing::AssertionFailure()
                   << "attempt " << a << ", pass " << p << ", label " << row << ", field " << f
                   << ": " << gf[f] << " against " << wf[f];
          }
        }
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Bars and their labels with the bounds they are laid out in.
struct BoundedBars {
  const char* name;
  NarrowBars bars;
  plv_pptx_scene::Edges bounds = kBounds;
};

// A crowd of totals, one of them endlessly wide.
NarrowBars endless_box() {
  NarrowBars out = crowded_totals(320);
  out.labels[100].w = std::numeric_limits<double>::infinity();
  return out;
}

TEST(LabelPlacementEngine, MutualOverlapsGiveThePlainRecordsAndTotals) {
  // The refinement records and the attempts' totals summed in one sweep
  // over the placed labels, each pair's area worked out once for both,
  // must be those of a grid search for each label's own box, bit for bit:
  // every sum by ascending index of the other label, each label's terms
  // with its own kind's interaction and its own role's overlap weight. On
  // crowds of totals as dense as a chart of 10,000 categories, totals
  // sharing anchors over bars of equal heights whose boxes meet edge to
  // edge, the same far out where a pixel is a few units in the last place,
  // totals among data labels and labels of a kind of their own (whose
  // interactions differ by direction, as do the roles' overlap weights),
  // and a crowd with a box that is not finite (where the grid's search is
  // kept).
  constexpr double kFar = 0x1p33;
  using Fixture = BoundedBars;
  auto mixed = [] {
    NarrowBars out = crowded_totals(480);
    for (std::size_t i = 0; i < 480; i += 3) {
      const lp::Label& t = out.labels[i];
      lp::Label l = text_label(t.anchor.x + 0.5 * static_cast<double>(i % 5), t.anchor.y + 4, 20,
                               12, i % 2 == 0 ? 0 : 2);
      out.labels.push_back(l);
    }
    return out;
  };
  const Fixture fixtures[] = {
      {"crowded totals", crowded_totals(640)},
      {"crowded rows", crowded_rows(720, 0)},
      {"crowded rows, far out", crowded_rows(720, kFar), {kFar, 0, kFar + 800, 600}},
      {"bars and totals", narrow_bars(360)},
      {"totals among data labels", mixed()},
      {"a box not finite", endless_box()},
  };
  lp::detail::Routes plain{false, true, 0};
  plain.mutual = false;
  lp::detail::Routes mutual{false, true, 0};
  // The sweep's searches one lane at a time, four and eight (where the
  // processor has them).
  lp::detail::Routes scalar = mutual;
  scalar.vectors = false;
  lp::detail::Routes four = mutual;
  four.wide = false;
  struct Case {
    const char* name;
    lp::Preset preset;
  };
  for (const Fixture& f : fixtures) {
    for (const Case& c :
         {Case{"clustered", lp::Preset::clustered_bar()},
          Case{"stacked", lp::Preset::stacked_bar(false)}, Case{"line", lp::Preset::line()}}) {
      const auto expected =
          lp::detail::every_refinement(f.bars.labels, f.bars.obstacles, f.bounds, c.preset, plain);
      ASSERT_FALSE(expected.empty());
      // Some pass keeps records, and some record meets another label.
      bool met = false;
      for (const auto& attempt : expected) {
        for (const auto& pass : attempt.passes) {
          for (const auto& r : pass) met = met || r.count > 0;
        }
      }
      EXPECT_TRUE(met) << f.name << ", " << c.name;
      for (const lp::detail::Routes& routes : {mutual, scalar, four}) {
        EXPECT_TRUE(same_refinements(lp::detail::every_refinement(f.bars.labels, f.bars.obstacles,
                                                                  f.bounds, c.preset, routes),
                                     expected))
            << f.name << ", " << c.name << ", lanes " << routes.vectors << routes.wide;
      }
    }
  }
}

TEST(LabelPlacementEngine, HostileInputFinishes) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<lp::Label> labels = {text_label(nan, 10, 20, 10), text_label(10, 10, inf, 10),
                                   text_label(1e300, -1e300, 20, 10), text_label(50, 50, -5, -5)};
  lp::Label circle = text_label(100, 100, 20, 10);
  circle.mark = plv_pptx_scene::Edges{90, 90, 110, 110};
  circle.shape = lp::MarkShape::round(-3);
  labels.push_back(circle);
  const std::vector<lp::Obstacle> obstacles = {{std::nullopt, {nan, nan, nan, nan}, 0},
                                               {std::nullopt, {-inf, -inf, inf, inf}, 3},
                                               {1, {0, 0, 1e15, 1e15}, 5},
                                               {2, {30, 30, 10, 10}, 2}};
  for (const plv_pptx_scene::Edges& bounds :
       {plv_pptx_scene::Edges{0, 0, 0, 0}, plv_pptx_scene::Edges{0, 0, 200000, 200000},
        plv_pptx_scene::Edges{nan, nan, nan, nan}, plv_pptx_scene::Edges{0, 0, inf, inf}}) {
    const auto states = lp::layout_labels(labels, obstacles, bounds, lp::Preset::clustered_bar());
    EXPECT_EQ(states.size(), labels.size());
  }
}

TEST(LabelPlacementEngine, NanCostsFallBackToStartStates) {
  // A NaN anchor makes every attempt's total NaN: no attempt is taken and the
  // label keeps its start state (its anchor, not moved).
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto states =
      lp::layout_labels(std::vector{text_label(nan, 5, 10, 10)}, {}, kBounds, lp::Preset::line());
  ASSERT_EQ(states.size(), 1u);
  EXPECT_FALSE(states[0].moved);
  EXPECT_TRUE(std::isnan(states[0].pos.x));
  EXPECT_EQ(states[0].pos.y, 5.0);
}

// A preset under its name, for a table of cases.
struct PresetCase {
  const char* name;
  lp::Preset preset;
};

// The clustered bar's preset with an endless reward (or penalty) for staying
// near the anchor: a state within 12 px of it scores -infinity (+infinity),
// one farther NaN (0 x infinity).
lp::Preset endless_near_reward(double sign) {
  lp::Preset p = lp::Preset::clustered_bar();
  p.role1.near_reward = sign * std::numeric_limits<double>::infinity();
  return p;
}

// Calls `each` with every fixture under every preset.
template <class Each>
void each_case(std::span<const BoundedBars> fixtures, std::span<const PresetCase> cases,
               Each each) {
  for (const BoundedBars& f : fixtures) {
    for (const PresetCase& c : cases) each(f, c);
  }
}

// Routes that defer stacks' picks and gather from strips on any chart.
lp::detail::Routes deferring(lp::detail::Routes r) {
  r.deferred_labels = 1;
  r.strip_labels = 1;
  return r;
}

// A way of laying out, under its name, for a table of cases.
struct Way {
  const char* name;
  lp::detail::Routes routes;
};

// Expects every attempt's states and total and every refinement record
// under each way to be those of the plain search, for every fixture under
// every preset.
void expect_plain_search(std::span<const BoundedBars> fixtures, std::span<const PresetCase> cases,
                         const lp::detail::Routes& plain, std::span<const Way> ways) {
  each_case(fixtures, cases, [&](const BoundedBars& f, const PresetCase& c) {
    const auto expected =
        lp::detail::every_refinement(f.bars.labels, f.bars.obstacles, f.bounds, c.preset, plain);
    const auto states =
        lp::detail::every_attempt(f.bars.labels, f.bars.obstacles, f.bounds, c.preset, plain);
    for (const Way& w : ways) {
      const std::string what = std::string(f.name) + ", " + c.name + ", " + w.name;
      EXPECT_TRUE(same_refinements(lp::detail::every_refinement(f.bars.labels, f.bars.obstacles,
                                                                f.bounds, c.preset, w.routes),
                                   expected))
          << what;
      expect_attempts(
          lp::detail::every_attempt(f.bars.labels, f.bars.obstacles, f.bounds, c.preset, w.routes),
          states, what);
    }
  });
}

TEST(LabelPlacementEngine, StackPicksCountingCollisionsBeforeScoresGiveThePlainResult) {
  // On a crew of one, a vertical stack's pick may count every candidate's
  // collisions before it scores any, and score only those with the fewest
  // (keeping the scores of its home and rings for the label's later picks);
  // one alone with the fewest is taken unscored, its score made only where
  // the refinement's sort reaches the costs of records tied on every other
  // field, or for the attempt's total; the tied ones sum their overlaps
  // with only the gathered labels that the union of their boxes meets.
  // Every attempt's states, total and refinement records must be those of
  // the plain search, bit for bit: crowds of totals as dense as a chart of
  // 10,000 categories (where most picks leave several candidates tied on
  // the fewest collisions, which the order of their scores decides), the
  // same with value labels among them that a total meets soft, rows of
  // totals sharing anchors far out and near the origin, stacks whose
  // segments float above and across the totals' candidates (so the sums
  // differ from candidate to candidate), totals with boxes shifted off
  // their anchors, a quota that leaves some candidates out (the pick then
  // scores all of them first), a crowd with a box that is not finite, and
  // scores that are not numbers, whose order among the tied the choice
  // keeps.
  // Each counted together and one by one, in each lane width, with and
  // without the other shortcuts, and with two attempts side by side, each
  // on a crew of one, sharing the kept scores.
  constexpr double kFar = 0x1p33;
  const BoundedBars fixtures[] = {
      {"crowded totals", crowded_totals(640)},
      {"crowded totals among value labels", totals_among_value_labels()},
      {"crowded rows", crowded_rows(720, 0)},
      {"crowded rows, far out", crowded_rows(720, kFar), {kFar, 0, kFar + 800, 600}},
      {"stacks", narrow_stacks(180)},
      {"stacks, shifted boxes", narrow_stacks(180, 40)},
      {"bars", narrow_bars(360)},
      {"a box not finite", endless_box()},
  };
  lp::Preset soft_preset = lp::Preset::clustered_bar();
  soft_preset.label_total.hard = false;
  // A quota of three: a stack's pick lists more candidates than that.
  lp::Preset few_kept = lp::Preset::clustered_bar();
  few_kept.role1.candidates.keep = 3;
  // With an endless reward near the anchor the candidates tied on their
  // collisions come in another order by score (NaN first) than in their
  // list, and the first offered wins.
  const PresetCase cases[] = {{"clustered", lp::Preset::clustered_bar()},
                              {"totals meeting value labels soft", soft_preset},
                              {"three kept", few_kept},
                              {"an endless reward near the anchor", endless_near_reward(1)}};
  lp::detail::Routes plain = plain_picks();
  plain.deferred = false;
  lp::detail::Routes one_by_one{false, true, 0};
  one_by_one.together = false;
  lp::detail::Routes gathered_alone{false, true, 0, true, true, false, false, false};
  gathered_alone.stacked = false;
  // Two attempts side by side on two cores, each on a crew of one.
  lp::detail::Routes side_by_side{true, true, 2};
  const Way ways[] = {
      {"every shortcut", deferring({false, true, 0})},
      {"counted one by one", deferring(one_by_one)},
      {"in scalars", deferring(in_scalars())},
      {"four at a time", deferring(four_at_a_time())},
      {"no other shortcut", deferring(gathered_alone)},
      {"attempts side by side", deferring(side_by_side)},
  };
  expect_plain_search(fixtures, cases, plain, ways);
}

TEST(LabelPlacementEngine, LoneAttemptsLeftUnsummedGiveThePlainResult) {
  // A chart of one attempt takes it unless its total is +inf or NaN (then
  // every label keeps its start state), so that total is summed only where
  // its terms are not proven to keep it finite. The layouts must be those
  // of the plain search, bit for bit: crowds whose picks leave lone winners
  // unscored, and presets under which one kind of term alone makes the
  // total endless (a segment weight or a pair weight at the largest number,
  // so that one overlap of two or more square pixels overflows), or a score
  // that is not a number, or -infinity, which the choice takes.
  constexpr double kMax = std::numeric_limits<double>::max();
  // Totals alone over stacks with segments floating across their
  // candidates: their picks' lone winners meet segments.
  NarrowBars totals_alone = narrow_stacks(180, 40);
  std::erase_if(totals_alone.labels, [](const lp::Label& l) { return l.kind == 0; });
  const BoundedBars fixtures[] = {
      {"totals alone over stacks, shifted boxes", totals_alone},
      {"crowded totals", crowded_totals(640)},
      {"crowded rows", crowded_rows(720, 0)},
      {"stacks", narrow_stacks(180)},
      {"stacks, shifted boxes", narrow_stacks(180, 40)},
      {"bars", narrow_bars(360)},
      {"a box not finite", endless_box()},
  };
  lp::Preset endless_segments = lp::Preset::clustered_bar();
  for (lp::RoleConfig* r : {&endless_segments.role0, &endless_segments.role1}) {
    r->inside_segment = kMax;
    r->outside_segment = kMax;
  }
  lp::Preset endless_pairs = lp::Preset::clustered_bar();
  endless_pairs.total_total.weight = kMax;
  endless_pairs.label_total.weight = kMax;
  const PresetCase cases[] = {{"clustered", lp::Preset::clustered_bar()},
                              {"endless segment weights", endless_segments},
                              {"endless pair weights", endless_pairs},
                              {"an endless reward near the anchor", endless_near_reward(1)},
                              {"an endless penalty near the anchor", endless_near_reward(-1)}};
  lp::detail::Routes plain = plain_picks();
  plain.deferred = false;
  plain.decided = false;
  lp::detail::Routes summed = deferring({false, true, 0});
  summed.decided = false;
  struct Way {
    const char* name;
    lp::detail::Routes routes;
  };
  const Way ways[] = {{"every shortcut", deferring({false, true, 0})},
                      {"in scalars", deferring(in_scalars())},
                      {"every shortcut but this", summed}};
  std::size_t lone = 0;
  std::size_t start_states = 0;
  each_case(fixtures, cases, [&](const BoundedBars& f, const PresetCase& c) {
    const auto attempts =
        lp::detail::every_attempt(f.bars.labels, f.bars.obstacles, f.bounds, c.preset, plain);
    const auto expected =
        lp::detail::layout_labels_with(f.bars.labels, f.bars.obstacles, f.bounds, c.preset, plain);
    if (attempts.size() == 1) {
      ++lone;
      start_states += attempts[0].total < std::numeric_limits<double>::infinity() ? 0 : 1;
    }
    for (const Way& w : ways) {
      EXPECT_EQ(lp::detail::layout_labels_with(f.bars.labels, f.bars.obstacles, f.bounds, c.preset,
                                               w.routes),
                expected)
          << f.name << ", " << c.name << ", " << w.name;
    }
  });
  // The fixtures of one attempt (the stacks' value labels take two) reach
  // both outcomes of the choice.
  EXPECT_GT(start_states, 0u);
  EXPECT_LT(start_states, lone);
}

TEST(LabelPlacementEngine, TiedStackPicksPassingOverDearerOnesGiveThePlainResult) {
  // Of a vertical stack's candidates tied on the fewest collisions, those
  // whose cost with no segment overlap at all is already above the cost
  // of one known without a sum (a score kept from an earlier pick, a state
  // at home, or one clear of every segment) are passed over unsummed. The
  // choice, every attempt's states and total and every refinement record
  // must be those of the plain search, bit for bit: crowds whose sums
  // decide between candidates of close costs (stacks with segments
  // floating across the candidates, shifted boxes), under weights of
  // segments that make a sum count for little or for everything (the
  // largest number, where a sum of a few square pixels makes a cost
  // +infinity), one weight of +0 beside the other (then nothing is passed
  // over), and scores that are not numbers or -infinity near the anchor,
  // or not numbers where a box crosses its bar's edge, whose order among
  // the tied the choice keeps.
  constexpr double kMax = std::numeric_limits<double>::max();
  const BoundedBars fixtures[] = {
      {"crowded totals", crowded_totals(640)},
      {"crowded totals among value labels", totals_among_value_labels()},
      {"crowded rows", crowded_rows(720, 0)},
      {"stacks", narrow_stacks(180)},
      {"stacks, shifted boxes", narrow_stacks(180, 40)},
      {"bars", narrow_bars(360)},
  };
  auto segments_weighed = [](double inside, double outside) {
    lp::Preset p = lp::Preset::clustered_bar();
    for (lp::RoleConfig* r : {&p.role0, &p.role1}) {
      r->inside_segment = inside;
      r->outside_segment = outside;
    }
    return p;
  };
  // A NaN score for the states whose box crosses the edge of the bar, and
  // for no other.
  lp::Preset crossing_nan = lp::Preset::clustered_bar();
  crossing_nan.role1.crossing_penalty = std::numeric_limits<double>::quiet_NaN();
  // A NaN score for a label left at home.
  lp::Preset home_nan = lp::Preset::clustered_bar();
  home_nan.role1.home_cost = std::numeric_limits<double>::quiet_NaN();
  const PresetCase cases[] = {{"clustered", lp::Preset::clustered_bar()},
                              {"segments weighing little", segments_weighed(0.001, 0.002)},
                              {"endless segment weights", segments_weighed(kMax, kMax)},
                              {"no weight inside a bar", segments_weighed(0, 720)},
                              {"an endless reward near the anchor", endless_near_reward(1)},
                              {"an endless penalty near the anchor", endless_near_reward(-1)},
                              {"a crossing penalty not a number", crossing_nan},
                              {"a home cost not a number", home_nan}};
  lp::detail::Routes plain = plain_picks();
  plain.deferred = false;
  lp::detail::Routes summed = deferring({false, true, 0});
  summed.passed = false;
  const Way ways[] = {{"every shortcut", deferring({false, true, 0})},
                      {"in scalars", deferring(in_scalars())},
                      {"every shortcut but this", summed}};
  expect_plain_search(fixtures, cases, plain, ways);
}

// Expects every attempt's states and total and every refinement record of
// the plain search (expect_plain_search) from a vertical stack's pick with
// every shortcut, in each lane width, and with every shortcut but the one
// `shortcut` names.
void expect_stack_shortcut(std::span<const BoundedBars> fixtures,
                           std::span<const PresetCase> cases,
                           bool lp::detail::Routes::*shortcut) {
  lp::detail::Routes plain = plain_picks();
  plain.deferred = false;
  lp::detail::Routes without = deferring({false, true, 0});
  without.*shortcut = false;
  const Way ways[] = {{"every shortcut", deferring({false, true, 0})},
                      {"in scalars", deferring(in_scalars())},
                      {"four at a time", deferring(four_at_a_time())},
                      {"every shortcut but this", without}};
  expect_plain_search(fixtures, cases, plain, ways);
}

TEST(LabelPlacementEngine, StackPicksCountingEachRowOfBoxesOnceGiveThePlainResult) {
  // A vertical stack's candidates whose padded boxes share their rows as
  // well as their columns are counted once, in one group of eight lanes
  // where eight boxes are left. Every attempt's states and total and every
  // refinement record must be those of the plain search, bit for bit:
  // crowds of totals (eight boxes a first pick, more in the refinement's),
  // rows of totals meeting edge to edge, value labels among the totals,
  // stacks with shifted boxes (their start states stand apart) and a
  // quota that leaves some candidates out; in each lane width.
  const BoundedBars fixtures[] = {
      {"crowded totals", crowded_totals(640)},
      {"crowded rows", crowded_rows(720, 0)},
      {"crowded totals among value labels", totals_among_value_labels()},
      {"stacks", narrow_stacks(180)},
      {"stacks, shifted boxes", narrow_stacks(180, 40)},
  };
  lp::Preset few_kept = lp::Preset::clustered_bar();
  few_kept.role1.candidates.keep = 3;
  const PresetCase cases[] = {{"clustered", lp::Preset::clustered_bar()},
                              {"three kept", few_kept}};
  expect_stack_shortcut(fixtures, cases, &lp::detail::Routes::distinct);
}

// The crowded totals numbered against their order along x: the labels a
// pick's box meets come out of the strips in the reverse of label order.
NarrowBars crowded_totals_reversed(std::size_t n) {
  NarrowBars out = crowded_totals(n);
  std::reverse(out.labels.begin(), out.labels.end());
  return out;
}

TEST(LabelPlacementEngine, TiedStackPicksSummingFromTheirSpanGiveThePlainResult) {
  // A vertical stack's candidates tied on the fewest collisions sum their
  // label overlaps from the hard labels the gathering listed across their
  // columns, only the overlapping ones put in label order, where the span
  // lists every gathered label and every tied box has the union's columns.
  // Every attempt's states and total and every refinement record must be
  // those of the plain search, bit for bit: crowds of totals (where most
  // tied boxes meet dozens of labels), the same numbered against their
  // order along x (the strips then give the overlaps out of label order),
  // rows of totals meeting edge to edge, value labels among the totals
  // that a total meets soft (the span then leaves some gathered labels
  // out, and the labels within the tied boxes are listed as before),
  // boxes shifted off their anchors (a start state's columns are not the
  // union's) and stacks whose segments float across the candidates, under
  // soft pair weights and weights that make one overlap count for
  // everything; in each lane width.
  constexpr double kMax = std::numeric_limits<double>::max();
  const BoundedBars fixtures[] = {
      {"crowded totals", crowded_totals(640)},
      {"crowded totals numbered backwards", crowded_totals_reversed(640)},
      {"crowded rows", crowded_rows(720, 0)},
      {"crowded totals among value labels", totals_among_value_labels()},
      {"stacks", narrow_stacks(180)},
      {"stacks, shifted boxes", narrow_stacks(180, 40)},
  };
  lp::Preset soft_totals = lp::Preset::clustered_bar();
  soft_totals.total_total.hard = false;
  lp::Preset soft_values = lp::Preset::clustered_bar();
  soft_values.label_total.hard = false;
  lp::Preset heavy_pairs = lp::Preset::clustered_bar();
  heavy_pairs.total_total.weight = kMax;
  const PresetCase cases[] = {{"clustered", lp::Preset::clustered_bar()},
                              {"totals meeting totals soft", soft_totals},
                              {"totals meeting value labels soft", soft_values},
                              {"totals weighing endlessly on totals", heavy_pairs}};
  expect_stack_shortcut(fixtures, cases, &lp::detail::Routes::tallied);
}

TEST(LabelPlacementEngine, CellsLeftBehindUntilReadGiveThePlainResult) {
  // Alone, a layout leaves its grid's cells as they are until a search
  // first reads them and then fills them in one pass from each label's
  // latest box. Every attempt's states and total and every refinement
  // record must be those of a grid that moves its cells at every placing,
  // bit for bit, wherever that first search comes: at a crowded chart's
  // first pick (picks that gather from the cells), after the first
  // placement (refinement records that ask the cells for each box, or a
  // box that is not finite, which the records' one sweep does not take),
  // or never (picks that gather from the strips).
  const BoundedBars fixtures[] = {
      {"crowded totals", crowded_totals(640)},
      {"crowded totals among value labels", totals_among_value_labels()},
      {"crowded rows", crowded_rows(720, 0)},
      {"stacks", narrow_stacks(180)},
      {"stacks, shifted boxes", narrow_stacks(180, 40)},
      {"bars", narrow_bars(360)},
      {"a box not finite", endless_box()},
  };
  const PresetCase cases[] = {{"clustered", lp::Preset::clustered_bar()}};
  lp::detail::Routes plain = deferring({false, true, 0});
  plain.behind = false;
  lp::detail::Routes unswept = deferring({false, true, 0});
  unswept.mutual = false;
  lp::detail::Routes from_cells = deferring({false, true, 0});
  from_cells.strips = false;
  const Way ways[] = {{"every shortcut", deferring({false, true, 0})},
                      {"in scalars", deferring(in_scalars())},
                      {"records from the cells", unswept},
                      {"picks from the cells", from_cells}};
  expect_plain_search(fixtures, cases, plain, ways);
  // The plain grid under the plain picks and records too.
  lp::detail::Routes plainest = plain_picks();
  plainest.behind = false;
  plainest.mutual = false;
  lp::detail::Routes plain_behind = plain_picks();
  plain_behind.mutual = false;
  const Way plain_ways[] = {{"plain picks, records from the cells", plain_behind}};
  expect_plain_search(fixtures, cases, plainest, plain_ways);
}

TEST(LabelPlacementEngine, PicksAskingForTheirRowsAheadGiveThePlainResult) {
  // Picks on a crew of one in a crowd too large for the core's caches ask
  // for the records of the rows a block ahead of the one they place; asked
  // for here in crowds of every size, in the first attempt's order and in
  // the refinement passes' own, where each pick starts from its current
  // state. Every attempt's states and total and every refinement record
  // must be those of the plain search, bit for bit: with every shortcut
  // (stacks' picks counting collisions first, bounded parts), in scalars,
  // and with the plain picks themselves reading ahead.
  const BoundedBars fixtures[] = {
      {"crowded totals", crowded_totals(640)},
      {"crowded totals among value labels", totals_among_value_labels()},
      {"crowded rows", crowded_rows(720, 0)},
      {"stacks, shifted boxes", narrow_stacks(180, 40)},
      {"bars", narrow_bars(360)},
      {"a box not finite", endless_box()},
  };
  const PresetCase cases[] = {{"clustered", lp::Preset::clustered_bar()},
                              {"an endless reward near the anchor", endless_near_reward(1)}};
  lp::detail::Routes plain = plain_picks();
  plain.deferred = false;
  auto reading_ahead = [](lp::detail::Routes r) {
    r.ahead_labels = 1;
    return r;
  };
  const Way ways[] = {{"every shortcut", reading_ahead(deferring({false, true, 0}))},
                      {"in scalars", reading_ahead(deferring(in_scalars()))},
                      {"plain picks", reading_ahead(plain)}};
  expect_plain_search(fixtures, cases, plain, ways);
}

// Totals over bars on one baseline, as crowded as crowded_totals, whose
// edges are whole multiples of a power of two: every right edge is its left
// edge plus one width and every bottom the baseline, bit for bit.
NarrowBars totals_on_one_baseline(std::size_t n) {
  NarrowBars out = crowded_totals(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double at = 40 + 0x1p-5 * static_cast<double>(i);
    plv_pptx_scene::Edges& bar = out.obstacles[i].rect;
    bar = {at, bar.top, at + 0x1p-6, 560};
    out.labels[i].anchor.x = at + 0x1p-7;
    out.labels[i].mark = bar;
  }
  return out;
}

TEST(LabelPlacementEngine, ColumnSumsOfBarsOnOneBaselineGiveThePlainResult) {
  // A block of bars that share their bottom edge and whose right edges are
  // each the left edge plus one width lists a pick's columns from the left
  // and top edges alone. Every attempt's states and total and every
  // refinement record must be those of the listing that reads all four
  // edges, bit for bit: where every block shares its base, where rounding
  // leaves some blocks with widths that differ in the last place, and where
  // one bar of a block otherwise on the baseline floats high above it (its
  // bottom above its neighbours' candidates) or stands wider than the
  // others by more than a rounding: a block read as shared there would sum
  // overlaps the bars do not have.
  auto changed = [](std::size_t bar, auto change) {
    NarrowBars out = totals_on_one_baseline(640);
    change(out.obstacles[bar].rect);
    out.labels[bar].mark = out.obstacles[bar].rect;
    return out;
  };
  const BoundedBars fixtures[] = {
      {"totals on one baseline", totals_on_one_baseline(640)},
      {"crowded totals", crowded_totals(640)},
      {"a bar floating above the baseline",
       changed(333, [](plv_pptx_scene::Edges& e) { e = {e.left, 300, e.right, 320}; })},
      {"a wider bar", changed(333, [](plv_pptx_scene::Edges& e) { e.right += 3; })},
      {"stacks", narrow_stacks(180)},
  };
  const PresetCase cases[] = {{"clustered", lp::Preset::clustered_bar()}};
  auto full_edges = [](lp::detail::Routes r) {
    r.shared_bases = false;
    return r;
  };
  lp::detail::Routes four = four_at_a_time();
  const Way ways[] = {{"every shortcut", deferring({false, true, 0})},
                      {"four at a time", deferring(four)},
                      {"plain picks", plain_picks()}};
  for (const Way& w : ways) {
    const Way way[] = {w};
    expect_plain_search(fixtures, cases, full_edges(w.routes), way);
  }
}

}  // namespace label_placement_engine_test
