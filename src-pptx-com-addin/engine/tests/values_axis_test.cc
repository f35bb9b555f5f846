#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine::bar {
namespace values_axis_test {

plv_json::Value doc(const std::string& text) {
  auto parsed = plv_json::parse(text);
  EXPECT_TRUE(std::holds_alternative<plv_json::Value>(parsed)) << text;
  return std::holds_alternative<plv_json::Value>(parsed) ? std::get<plv_json::Value>(parsed)
                                                         : plv_json::Value();
}

model::Chart load(const std::string& text) {
  auto chart = model::load_chart(doc(text));
  EXPECT_TRUE(chart.has_value()) << text;
  return chart ? *chart : model::Chart{};
}

// A chart of `kind` with `rows` below a header of `categories` names.
std::string chart_text(const std::string& kind, int categories, const std::string& rows,
                       const std::string& extra = "") {
  std::string header = "[\"\"";
  for (int c = 0; c < categories; ++c) header += ", \"c" + std::to_string(c) + "\"";
  header += "]";
  return "{\"chartType\": \"" + kind + "\", \"canvas\": {\"width\": 400, \"height\": 400}" + extra +
         ", \"seriesData\": [" + header + ", " + rows + "]}";
}

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ValuesSnap, OutwardToTheInterval) {
  struct Case {
    double x, interval, down, up;
  } cases[] = {
      {0.5, 1, 0, 1},
      {1.0000000001, 1, 1.0000000001, 1.0000000001},  // within 1e-6 intervals of 1
      {-10, 25, -25, 0},
      {150, 25, 150, 150},
      {-0.3, 0.2, -0.4, -0.2},
      {7, 0, 7, 7},  // no interval: unchanged
      {7, -2, 7, 7},
      {0.0000001, 10, 0.0000001, 0.0000001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + " by " + std::to_string(c.interval));
    EXPECT_EQ(snap_down(c.x, c.interval), c.down);
    EXPECT_EQ(snap_up(c.x, c.interval), c.up);
  }
  EXPECT_EQ(snap_down(kInf, 5), kInf);
}

TEST(ValuesRaw, RangeByKind) {
  struct Case {
    std::string text;
    double min, max;
    std::vector<double> pos, neg;
  } cases[] = {
      // Stacked: 3 and -2 at one category, 5 at another.
      {chart_text("stackedBar", 2, R"(["s0", 3, 5], ["s1", -2, null])"), -2, 5, {3, 5}, {-2, 0}},
      {chart_text("clusteredBar", 2, R"(["s0", 3, 5], ["s1", -2, 4])"), -2, 5, {3, 9}, {-2, 0}},
      {chart_text("clusteredBar", 1, R"(["s0", 3], ["s1", 4])"), 0, 4, {7}, {0}},
      {chart_text("stackedBar100", 1, R"(["s0", 300], ["s1", -4])"), 0, 100, {300}, {-4}},
      {chart_text("stackedBar", 2, R"(["s0", -3, -5])"), -5, 0, {0, 0}, {-3, -5}},
      // Waterfall 10, 5, -3 and a total: the running total peaks at 15.
      {chart_text("waterfall", 4, R"(["s", 10, 5, -3, null])",
                  R"(, "waterfall": {"columns": {"3": {"isTotal": true}}})"),
       0,
       15,
       {10, 5, 0, 0},
       {0, 0, -3, 0}},
      // A start bar restarts from 0 and a shown total reaches its parts.
      {chart_text("waterfall", 3, R"(["s", 10, -25, 0])",
                  R"(, "waterfall": {"columns": {"2": {"isTotal": true, "showSegments": true}}})"),
       -15,
       10,
       {10, 0, 0},
       {0, -25, 0}},
      // A bar Mekko's columns of width 0 and -2 are not drawn: the range
      // is the drawn column's, the sums stay every column's.
      {chart_text("barMekko", 3, R"(["w", 3, 0, -2], ["a", 4, 50, 60], ["b", 5, -40, 1])"),
       0,
       9,
       {9, 50, 61},
       {0, -40, 0}},
      // Widths all 0 read as equal widths: every column is drawn.
      {chart_text("barMekko", 2, R"(["w", 0, 0], ["a", 4, 7])"), 0, 7, {4, 7}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RawRange r = raw(load(c.text));
    EXPECT_EQ(r.min, c.min);
    EXPECT_EQ(r.max, c.max);
    EXPECT_EQ(r.positive_sums, c.pos);
    EXPECT_EQ(r.negative_sums, c.neg);
  }
}

TEST(ValuesRaw, CombinationAndLineCharts) {
  // A line chart starts its maximum from minus infinity, so all-negative
  // lines end below 0; an empty line chart reads 0.
  EXPECT_EQ(raw_bounds(load(chart_text("line", 2, R"(["s0", -3, -8])"))),
            std::make_pair(-8.0, -3.0));
  EXPECT_EQ(raw_bounds(load(chart_text("line", 2, R"(["s0", null, "x"])"))),
            std::make_pair(0.0, 0.0));
  EXPECT_EQ(raw_bounds(load(chart_text("combo", 2, R"(["s0", -3, -8], ["s1", -1, -2])"))),
            std::make_pair(-8.0, 0.0));
}

TEST(ValuesComboValues, SplitBySecondaryMark) {
  const std::string bound = R"(, "axes": {"right": {"id": "secondaryRange", "boundSeries": [1]}})";
  model::Chart stacked =
      load(chart_text("combo", 3, R"(["bar", 5, -3, 2], ["line", 7, null, 9])",
                      R"(, "combo": {"seriesTypes": {"0": "bar", "1": "line"}})" + bound));
  EXPECT_EQ(combo_values(stacked, true), (std::vector<double>{7, 9}));
  EXPECT_EQ(combo_values(stacked, false), (std::vector<double>{5, 0, 2, 0, -3, 0}));

  // Nothing marked secondary: the primary axis covers every series.
  model::Chart unbound =
      load(chart_text("combo", 2, R"(["line", 1, 8], ["bar", 2, 3], ["bar2", -4, 1])"));
  EXPECT_EQ(combo_values(unbound, false), (std::vector<double>{1, 8, 2, 4, -4, 0}));
  EXPECT_TRUE(combo_values(unbound, true).empty());

  model::Chart clustered = load(chart_text("combo", 2, R"(["line", 1, null], ["bar", 2, -3])",
                                           R"(, "combo": {"barLayout": "clustered"})"));
  EXPECT_EQ(combo_values(clustered, false), (std::vector<double>{1, 2, -3}));
  EXPECT_TRUE(combo_values(load(chart_text("stackedBar", 1, R"(["s", 1])")), false).empty());
}

TEST(ValuesCustom, Validation) {
  struct Case {
    const char* labels;
    double dmin, dmax;
    std::optional<double> min, max;
  } cases[] = {
      {R"({"customMin": 0, "customMax": 50})", 5, 40, 0, 50},
      {R"({"customMin": 6, "customMax": 30})", 5, 40, std::nullopt, std::nullopt},
      {R"({"customMin": 5, "customMax": 5})", 5, 5, std::nullopt, std::nullopt},
      {R"({"customMin": 5})", 5, 5, std::nullopt, std::nullopt},
      {R"({"customMin": 5})", 5, 6, 5, std::nullopt},
      {R"({"customMax": 5})", 5, 5, std::nullopt, std::nullopt},
      {R"({"customMax": 8})", 5, 6, std::nullopt, 8},
      {R"({"customMin": "0", "customMax": null})", 5, 6, std::nullopt, std::nullopt},
      {R"(null)", 5, 6, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.labels);
    CustomBounds b = validated_custom(doc(c.labels), c.dmin, c.dmax);
    EXPECT_EQ(b.min, c.min);
    EXPECT_EQ(b.max, c.max);
  }
}

TEST(ValuesCustom, DataRangeByKind) {
  const std::string labels =
      R"(, "axes": {"left": {"id": "primaryRange", "labels": {"customMin": 1, "customMax": 9}}})";
  // Clustered bars compare with their own values (2 to 8), not with 0.
  CustomBounds clustered =
      custom_bounds(load(chart_text("clusteredBar", 2, R"(["s", 2, 8])", labels)));
  EXPECT_EQ(clustered.min, 1);
  EXPECT_EQ(clustered.max, 9);
  // Stacked bars compare with the range that includes 0.
  CustomBounds stacked = custom_bounds(load(chart_text("stackedBar", 2, R"(["s", 2, 8])", labels)));
  EXPECT_EQ(stacked.min, std::nullopt);
  EXPECT_EQ(stacked.max, 9);
  CustomBounds percent =
      custom_bounds(load(chart_text("stackedBar100", 2, R"(["s", 2, 8])", labels)));
  EXPECT_FALSE(percent.min || percent.max);
  // Only blank values: the clustered range falls back to the raw one.
  CustomBounds empty = custom_bounds(load(
      chart_text("clusteredBar", 0, R"(["s"])",
                 R"(, "axes": {"left": {"id": "primaryRange", "labels": {"customMin": -1}}})")));
  EXPECT_EQ(empty.min, -1);
}

// Bounds worked out from a raw range the caller holds are those worked out
// from the chart alone, for every kind and for bounds the data range keeps or
// drops.
TEST(ValuesCustom, GivenRawRangeGivesTheChartsOwnBounds) {
  const char* kinds[] = {"clusteredBar", "stackedBar", "stackedBar100", "line", "waterfall"};
  const char* axes[] = {
      "",
      R"(, "axes": {"left": {"id": "primaryRange", "labels": {"customMin": 1, "customMax": 9}}})",
      R"(, "axes": {"left": {"id": "primaryRange", "labels": {"customMin": -20}}})",
      R"(, "axes": {"left": {"id": "primaryRange", "labels": {"customMax": 3}}})",
  };
  const char* rows[] = {R"(["s", 2, 8])", R"(["s", -4, 12])", R"(["s", 30, -50])"};
  for (const char* kind : kinds) {
    for (const char* axis : axes) {
      for (const char* row : rows) {
        SCOPED_TRACE(std::string(kind) + axis + row);
        const auto chart = load(chart_text(kind, 2, row, axis));
        const CustomBounds alone = custom_bounds(chart);
        const CustomBounds given = custom_bounds(chart, raw(chart));
        EXPECT_EQ(given.min, alone.min);
        EXPECT_EQ(given.max, alone.max);
      }
    }
  }
}

TEST(ValuesIntervals, AllowedLists) {
  struct Case {
    std::size_t n;
    double lo, hi;
    std::vector<double> intervals;
  } cases[] = {
      {16, 0, 100, {8, 10, 20, 25, 40, 50, 80, 100}},
      {5, 0, 100, {20, 25, 40, 50, 80, 100}},
      {5, -15, 100, {25, 40, 50, 80, 100}},
      {5, -10, -2, {2, 2.5, 4, 5, 8, 10}},
      {5, 0, 0, {}},
      {5, 3, -4, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + ": " + std::to_string(c.lo) + " to " + std::to_string(c.hi));
    EXPECT_EQ(allowed_intervals(c.n, c.lo, c.hi), c.intervals);
  }
}

TEST(ValuesIntervals, ContinuousAndFixedPercentRules) {
  // A continuous axis away from 0 counts only its width.
  EXPECT_EQ(allowed_for(5, true, false, 50, 150), allowed_intervals(5, 0, 100));
  EXPECT_EQ(allowed_for(5, false, false, 50, 150), allowed_intervals(5, 50, 150));
  // 100% axes keep the intervals that divide 100: 25 stays, 40 and 80 go.
  EXPECT_EQ(allowed_for(5, false, true, 0, 100), (std::vector<double>{20, 25, 50, 100}));
  EXPECT_EQ(allowed_for(5, false, true, -10, -2), (std::vector<double>{2, 2.5, 4, 5, 10}));
  EXPECT_EQ(interval_options(false, false, 0, 100, 320, 20), allowed_intervals(16, 0, 100));
  EXPECT_EQ(interval_options(false, false, 0, 100, 10, 0.5), allowed_intervals(10, 0, 100));
  EXPECT_EQ(interval_options(false, false, 0, 100, -5, 20), allowed_intervals(1, 0, 100));
}

TEST(ValuesTickRules, ByChartType) {
  struct Case {
    const char* kind;
    bool continuous, percent;
  } cases[] = {{"scatter", true, false},        {"bubble", true, false},
               {"mekko", false, true},          {"stackedBar100", false, true},
               {"stackedArea100", false, true}, {"stackedBar", false, false},
               {"barMekko", false, false}};
  for (const Case& c : cases) {
    TickRules r = TickRules::of(plv_json::Value::object({{"chartType", c.kind}}));
    EXPECT_EQ(r.continuous_x, c.continuous) << c.kind;
    EXPECT_EQ(r.fixed_percent, c.percent) << c.kind;
  }
  TickRules none = TickRules::of(doc("{}"));
  EXPECT_FALSE(none.continuous_x || none.fixed_percent);
}

TEST(ValuesRetick, ChoosesByPreferenceCurrentAndTarget) {
  using O = std::optional<double>;
  struct Case {
    O preferred, current;
    double min, max, length, extent;
    double interval;
  } cases[] = {
      // n = 5, target 2: 40 and 50 both give 2 ticks; the larger wins.
      {{}, {}, 0, 100, 100, 20, 50},
      {25.0, {}, 0, 100, 100, 20, 25},
      {30.0, {}, 0, 100, 100, 20, 50},  // not allowed
      {0.0, 40.0, 0, 100, 100, 20, 40},
      {{}, 40.0, 0, 100, 100, 20, 40},
      {{}, 20.0, 0, 100, 100, 20, 50},    // 5 ticks: too far from the target
      {{}, 100.0, 0, 100, 100, 20, 100},  // 1 tick: within one of the target
      {{}, -25.0, 0, 100, 100, 20, 50},
      {25.0, 100.0, 0, 100, 100, 20, 25},
      // n = 16, target 4.
      {{}, {}, 0, 100, 320, 20, 25},
      // No candidates at all.
      {{}, {}, 0, 0, 100, 20, 10},
      // The label extent counts as at least 1 pixel.
      {{}, {}, 0, 100, 5, 0.25, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "preferred " << c.preferred.value_or(-1) << " current "
                                      << c.current.value_or(-1) << " length " << c.length);
    EXPECT_EQ(retick(c.preferred, c.current, false, false, c.min, c.max, c.length, c.extent),
              c.interval);
  }
  EXPECT_EQ(retick({}, {}, false, true, 0, 100, 100, 20), 50);
  EXPECT_EQ(retick(40.0, {}, false, true, 0, 100, 100, 20), 50);  // 40 does not divide 100
}

TEST(ValuesRetick, RepeatedAsksGiveTheSearchedAnswer) {
  // A thread keeps its last few answers. Asks that differ from a neighbour
  // in one argument each (and more of them than are kept) must get, asked
  // again in any order, what a thread asking each once for the first time
  // gets.
  using O = std::optional<double>;
  struct Ask {
    O preferred, current;
    bool continuous_x, fixed_percent;
    double min, max, length, extent;
    double answer(void) const {
      return retick(preferred, current, continuous_x, fixed_percent, min, max, length, extent);
    }
  };
  const std::vector<Ask> asks = {
      {{}, {}, false, false, 0, 100, 100, 20},   {25.0, {}, false, false, 0, 100, 100, 20},
      {{}, 40.0, false, false, 0, 100, 100, 20}, {{}, 20.0, false, false, 0, 100, 100, 20},
      {40.0, {}, false, true, 0, 100, 100, 20},  {40.0, {}, false, false, 0, 100, 100, 20},
      {{}, {}, true, false, 0, 100, 100, 20},    {{}, {}, false, false, 0, 100, 320, 20},
      {{}, {}, false, false, 0, 100, 320, 80},   {{}, {}, false, false, 0, 7, 320, 20},
      {{}, {}, false, false, -50, 7, 320, 20},   {{}, {}, false, false, 0, 100, 5, 0.25},
  };
  std::vector<double> fresh;
  for (const Ask& a : asks) {
    double got = 0;
    std::thread([&] { got = a.answer(); }).join();
    fresh.push_back(got);
  }
  for (int round = 0; round < 3; ++round) {
    for (std::size_t k = 0; k < asks.size(); ++k) {
      const std::size_t i = round == 1 ? asks.size() - 1 - k : k;
      EXPECT_EQ(asks[i].answer(), fresh[i]) << "ask " << i << ", round " << round;
    }
  }
}

TEST(ValuesRetick, WithCustomBounds) {
  using O = std::optional<double>;
  struct Case {
    bool has_min, has_max;
    O preferred, current;
    double min, max;
    double interval;
  } cases[] = {
      // Candidates 20, 25, 40, 50, 80, 100; those dividing 100 fit.
      {false, true, 25.0, {}, 0, 100, 25},
      {false, true, 40.0, {}, 0, 100, 50},  // the fitting one nearest to 40
      {false, true, 37.5, {}, 0, 100, 25},  // equally near: the first
      {false, true, {}, 20.0, 0, 100, 50},
      {false, true, {}, 100.0, 0, 100, 100},
      {false, true, {}, 40.0, 0, 100, 50},  // 40 does not fit 100
      // Nothing divides 90: the least outward move, then nearest the reference.
      {false, true, {}, {}, 0, 90, 20},
      {false, true, 60.0, {}, 0, 90, 50},
      {false, true, {}, 30.0, 0, 90, 25},
      // A custom minimum of -15: 25 moves it least (to -25).
      {true, false, {}, {}, -15, 100, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.min << " to " << c.max << " preferred " << c.preferred.value_or(-1)
                 << " current " << c.current.value_or(-1));
    EXPECT_EQ(retick_bounds(c.has_min, c.has_max, c.preferred, c.current, false, false, c.min,
                            c.max, 100, 20),
              c.interval);
  }
  EXPECT_EQ(retick_bounds(true, true, 5.0, {}, false, false, 0, 0, 100, 20), 10);
}

TEST(ValuesAxis, InitialIntervalFromCanvas) {
  // Height 400 at 12 pt: n = floor(320 / 19.19952) = 16, target 4 → 25.
  model::Chart tall = load(chart_text("stackedBar", 2, R"(["s", 60, 100])"));
  Values v = values(tall);
  EXPECT_EQ(v.interval, 25);
  EXPECT_EQ(v.min, 0);
  EXPECT_EQ(v.max, 100);
  EXPECT_EQ(v.positive_sums, (std::vector<double>{60, 100}));

  // A horizontal chart measures its width; 100 px gives n = 4, target 2.
  model::Chart wide =
      load(chart_text("stackedBar", 2, R"(["s", 60, 100])",
                      R"(, "orientation": "horizontal", "canvas": {"width": 100, "height": 400})"));
  EXPECT_EQ(values(wide).interval, 50);

  // Larger labels mean fewer ticks: 24 pt on 400 px gives n = 8, target 3,
  // which 25, 40 and 50 miss by one each: the largest wins.
  model::Chart big = load(chart_text("stackedBar", 2, R"(["s", 60, 100])",
                                     R"(, "axes": {"left": {"labels": {"fontSize": 24}}})"));
  EXPECT_EQ(values(big).interval, 50);

  // A zero font size saturates the count (target 5); a fixed interval wins
  // outright.
  model::Chart zero = load(chart_text("stackedBar", 2, R"(["s", 60, 100])",
                                      R"(, "axes": {"left": {"labels": {"fontSize": 0}}})"));
  EXPECT_EQ(values(zero).interval, 20);
  model::Chart fixed =
      load(chart_text("stackedBar", 2, R"(["s", 60, 100])",
                      R"(, "axes": {"left": {"labels": {"customTickInterval": 7}}})"));
  Values f = values(fixed);
  EXPECT_EQ(f.interval, 7);
  EXPECT_EQ(f.max, 105);
}

TEST(ValuesAxis, BoundsAtAnInterval) {
  struct Case {
    std::string text;
    double interval;
    double min, max;
  } cases[] = {
      {chart_text("stackedBar", 2, R"(["s0", 3, 5], ["s1", -2, null])"), 2, -2, 6},
      {chart_text("stackedBar", 2, R"(["s0", null, null])"), 1, 0, 10},
      {chart_text("stackedBar", 2, R"(["s0", 0, 0])"), 1, 0, 0},
      {chart_text("stackedBar100", 2, R"(["s0", 3, 5])"), 30, 0, 100},
      // Line charts end where the data end, even below 0.
      {chart_text("line", 2, R"(["s0", -3, -8])"), 2, -8, -2},
      {chart_text("clusteredBar", 2, R"(["s0", -3, -8])"), 2, -8, 0},
      // Custom bounds snap outward; one above the data minimum is ignored.
      {chart_text("clusteredBar", 2, R"(["s0", 2, 8])",
                  R"(, "axes": {"left": {"labels": {"customMin": 0.5, "customMax": 8.5}}})"),
       1, 0, 9},
      {chart_text("clusteredBar", 2, R"(["s0", 2, 8])",
                  R"(, "axes": {"left": {"labels": {"customMin": 1.0000000001}}})"),
       1, 1.0000000001, 8},
      {chart_text("clusteredBar", 2, R"(["s0", 2, 8])",
                  R"(, "axes": {"left": {"labels": {"customMin": 3}}})"),
       1, 0, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Values v = values_at(load(c.text), true, c.interval);
    EXPECT_EQ(v.min, c.min);
    EXPECT_EQ(v.max, c.max);
    EXPECT_EQ(v.interval, c.interval);
  }
}

TEST(ValuesAxis, IntervalWhenNotGiven) {
  model::Chart preferred =
      load(chart_text("stackedBar", 1, R"(["s", 9])",
                      R"(, "axes": {"left": {"labels": {"preferredTickInterval": 4}}})"));
  EXPECT_EQ(values_at(preferred, false, 99).interval, 4);
  EXPECT_EQ(values_at(preferred, false, 99).max, 12);
  EXPECT_EQ(values_at(preferred, true, 5).interval, 5);
  model::Chart plain = load(chart_text("stackedBar", 1, R"(["s", 9])"));
  EXPECT_EQ(values_at(plain, false, 99).interval, 1);
  EXPECT_EQ(values_at(plain, false, 99).max, 9);
}

TEST(ValuesAxis, LinkedChartsTakeTheStoredRange) {
  const std::string link =
      R"(, "scaleLink": {"id": "g", "range": {"min": -20, "max": 200, "interval": 40}})";
  model::Chart linked = load(chart_text("stackedBar", 2, R"(["s", 60, 100])", link));
  for (const Values& v :
       {values(linked), values_at(linked, true, 7), values_at(linked, false, 0)}) {
    EXPECT_EQ(v.min, -20);
    EXPECT_EQ(v.max, 200);
    EXPECT_EQ(v.interval, 40);
  }
  // Data beyond the stored range: laid out as if unlinked.
  model::Chart outgrown = load(chart_text("stackedBar", 2, R"(["s", 60, 300])", link));
  EXPECT_EQ(values_at(outgrown, true, 50).max, 300);
}

std::string breaks_extra(const std::string& breaks, const std::string& more = "") {
  return R"(, "axes": {"left": {"id": "primaryRange", "breaks": )" + breaks + more + "}}";
}

TEST(ValuesBreaks, KeptCutDroppedAndMerged) {
  struct Case {
    std::string kind;
    std::string rows;
    std::string breaks;
    std::string labels;
    std::vector<AxisBreak> kept;
  } cases[] = {
      {"clusteredBar",
       R"(["a", 10, 100])",
       R"([{"domainStart": 40, "domainEnd": 90}])",
       "",
       {{40, 90, 4}}},
      {"clusteredBar",
       R"(["a", 10, 50, 100])",
       R"([{"domainStart": 40, "domainEnd": 90, "gapPixels": 6}])",
       "",
       {{52.5, 90, 6}}},
      // The midpoint 100 is itself a transition: no room above it.
      {"clusteredBar",
       R"(["a", 10, 100])",
       R"([{"domainStart": 90, "domainEnd": 110}])",
       R"(, "labels": {"customMax": 120})",
       {}},
      {"clusteredBar",
       R"(["a", 100])",
       R"([{"domainStart": 20, "domainEnd": 50, "gapPixels": 8}, {"domainStart": 10, "domainEnd": 30}])",
       "",
       {{10, 50, 8}}},
      // Outside the axis, reversed, incomplete or mistyped breaks are ignored.
      {"clusteredBar",
       R"(["a", 100])",
       R"([{"domainStart": 50, "domainEnd": 150}, {"domainStart": 60, "domainEnd": 40},
           {"domainStart": 20}, {"domainStart": "20", "domainEnd": 30}, 7,
           {"domainStart": 20, "domainEnd": 30, "gapPixels": "9"}])",
       "",
       {{20, 30, 4}}},
      // Stacked segments end at their running sums (40 and 100 here).
      {"stackedBar",
       R"(["a", 40], ["b", 60])",
       R"([{"domainStart": 30, "domainEnd": 55}])",
       "",
       {{43, 55, 4}}},
      {"clusteredBar",
       R"(["a", 40], ["b", 60])",
       R"([{"domainStart": 30, "domainEnd": 55}])",
       "",
       {{41, 55, 4}}},
      {"stackedBar100",
       R"(["a", 40], ["b", 60])",
       R"([{"domainStart": 20, "domainEnd": 30}])",
       "",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.breaks + " over " + c.rows);
    int categories = 0;
    for (char ch : c.rows.substr(0, c.rows.find(']'))) categories += ch == ',';
    model::Chart chart =
        load(chart_text(c.kind, categories, c.rows, breaks_extra(c.breaks, c.labels)));
    Values v = values_at(chart, true, 10);
    ASSERT_EQ(v.breaks.size(), c.kept.size());
    for (std::size_t i = 0; i < c.kept.size(); ++i) {
      EXPECT_EQ(v.breaks[i].start, c.kept[i].start);
      EXPECT_EQ(v.breaks[i].end, c.kept[i].end);
      EXPECT_EQ(v.breaks[i].gap, c.kept[i].gap);
    }
  }
}

TEST(ValuesBreaks, Transitions) {
  struct Case {
    std::string text;
    std::optional<std::vector<double>> transitions;
  } cases[] = {
      {chart_text("stackedBar", 2, R"(["s0", 3, 5], ["s1", -2, null])"),
       std::vector<double>{-2, 0, 3, 5}},
      {chart_text("clusteredBar", 2, R"(["s0", 3, 5], ["s1", -2, 3])"),
       std::vector<double>{-2, 0, 3, 5}},
      {chart_text("waterfall", 4, R"(["s", 10, 5, -3, null])",
                  R"(, "waterfall": {"columns": {"3": {"isTotal": true}}})"),
       std::vector<double>{0, 10, 12, 15}},
      // A line contributes its own value, not a running sum on the bars.
      {chart_text("combo", 2, R"(["line", 7, null], ["bar", 4, 2], ["bar2", 3, -1])"),
       std::vector<double>{-1, 0, 2, 4, 7}},
      {chart_text("stackedArea", 1, R"(["a", 4], ["b", 5])"), std::vector<double>{0, 4, 5}},
      {chart_text("barMekko", 1, R"(["w", 3], ["a", 4], ["b", 5])"), std::vector<double>{0, 4, 9}},
      {chart_text("stackedBar100", 1, R"(["a", 4])"), std::nullopt},
      {chart_text("mekko", 1, R"(["a", 4])"), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(break_transitions(load(c.text)), c.transitions);
  }
}

TEST(ValuesOffset, SegmentsAroundBreaks) {
  Values plain;
  plain.min = -50;
  plain.max = 150;
  EXPECT_EQ(plain.offset(50, 400), 200);
  EXPECT_EQ(plain.offset(200, 400), 500);  // extrapolates
  Values empty;
  empty.min = 5;
  empty.max = 5;
  EXPECT_EQ(empty.offset(5, 400), 0);

  // Two 100-pixel segments (0-40 and 60-100) with a 10-pixel gap between.
  Values broken;
  broken.min = 0;
  broken.max = 100;
  broken.breaks = {{40, 60, 10}};
  struct Case {
    double v, offset;
  } cases[] = {
      {20, 50},   {40, 100},   {60, 110},
      {80, 160},  {45, 112.5},  // inside the break, nearer the lower segment: no clamping
      {55, 97.5},               // nearer the upper one
      {50, 125},                // equally near: the first segment
      {-20, -50}, {120, 260},
  };
  for (const Case& c : cases) EXPECT_EQ(broken.offset(c.v, 210), c.offset) << c.v;
  // Gaps larger than the axis leave no room for the segments.
  EXPECT_EQ(broken.offset(80, 5), 10);
}

TEST(ValuesTicksAtLabels, OnlyValueAxesWithVisibleTicks) {
  plv_json::Value primary =
      doc(R"({"id": "primaryRange", "tickMarks": {"visible": true, "length": 5}})");
  ASSERT_NE(ticks_at_labels(primary), nullptr);
  EXPECT_EQ((*ticks_at_labels(primary))["length"], 5);
  EXPECT_NE(ticks_at_labels(doc(R"({"id": "secondaryRange", "tickMarks": {"visible": true}})")),
            nullptr);
  EXPECT_EQ(ticks_at_labels(doc(R"({"id": "domain", "tickMarks": {"visible": true}})")), nullptr);
  EXPECT_EQ(ticks_at_labels(doc(R"({"id": "primaryRange", "tickMarks": {"visible": "true"}})")),
            nullptr);
  EXPECT_EQ(ticks_at_labels(doc(R"({"id": "primaryRange"})")), nullptr);
  EXPECT_EQ(ticks_at_labels(doc("null")), nullptr);
}

TEST(ValuesAxis, ScatterUsesTheFittedVerticalRange) {
  model::Chart chart = load(R"({"chartType": "scatter", "canvas": {"width": 500, "height": 500},
      "seriesData": [["", "X", "Y"], ["a", 0, 10], ["b", 1, 106]]})");
  // y 10 to 106 widened by 8 px at 96 / 384 units a pixel: 8 to 108.
  EXPECT_EQ(raw_bounds(chart), std::make_pair(0.0, 108.0));
  Values v = values_at(chart, true, 20);
  EXPECT_EQ(v.min, 0);
  EXPECT_EQ(v.max, 120);
  EXPECT_TRUE(v.positive_sums.empty());
}

}  // namespace values_axis_test
}  // namespace plv_pptx_engine::bar
