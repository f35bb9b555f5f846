/*
 * Checks the path from a recorded JSON document to a lookup table of text sizes. num reads single
 * numbers, samples_from_record turns measurements and their font references into samples, and
 * TextMetrics::from_samples keeps the best sample for each text, family and size. Lookups go
 * through size, which also counts hits and misses. The tests take these steps one at a time, then
 * run them together on one record, and finish with the rounding behind the size key.
 */
#include "plv_pptx_engine/text/metrics.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "plv_pptx_engine/text/sample.h"

namespace plv_pptx_engine::text {
namespace text_metrics_test {

// For literals known to be valid. EXPECT_TRUE records a failure but doesn't stop, so on invalid
// JSON std::get still runs and throws.
plv_json::Value parse(std::string_view s) {
  auto r = plv_json::parse(s);
  EXPECT_TRUE(std::holds_alternative<plv_json::Value>(r)) << s;
  return std::get<plv_json::Value>(r);
}

TEST(NumTest, NumbersAndNonFiniteNames) {
  EXPECT_EQ(num(parse("3")), 3.0);
  EXPECT_EQ(num(parse("-7")), -7.0);
  // The largest unsigned 64-bit integer has no exact double; the expected literal rounds to the
  // same neighbour, so the two are equal.
  EXPECT_EQ(num(parse("18446744073709551615")), 18446744073709551615.0);
  EXPECT_EQ(num(parse("2.5")), 2.5);
  // NaN is not equal to itself, so it needs isnan in place of EXPECT_EQ.
  EXPECT_TRUE(std::isnan(*num(parse(R"("NaN")"))));
  EXPECT_EQ(num(parse(R"("Infinity")")), std::numeric_limits<double>::infinity());
  EXPECT_EQ(num(parse(R"("-Infinity")")), -std::numeric_limits<double>::infinity());
  // The three names must match exactly, including case, and a string of digits is not converted.
  for (const char* other : {R"("nan")", R"("12")", "null", "true", "[1]", "{}"}) {
    EXPECT_FALSE(num(parse(other)).has_value()) << other;
  }
}

// The family is the first name of the list without quotes and outer spaces. The size is a number
// or a string ending in px, so " 14 px " gives 14 while "14" gives none. An object without a
// family yields an empty string, which differs from the missing value that a failed reference
// leaves.
TEST(SamplesFromRecordTest, FontReferenceFamilyAndSize) {
  struct Case {
    const char* font_ref;   // the measurement's "font"
    const char* font_json;  // fonts[0]
    std::optional<std::string> family;
    std::optional<double> size;
  };
  const Case cases[] = {
      {"0", R"({"font-family":"Arial","font-size":12})", "Arial", 12.0},
      {"0", R"({"font-family":"\"Segoe UI\", Arial","font-size":"13.333px"})", "Segoe UI", 13.333},
      {"0", R"({"font-family":"'Segoe UI', sans-serif","font-size":" 14 px "})", "Segoe UI", 14.0},
      {"0", R"({"font-family":"  Inter  ","font-size":"14"})", "Inter", std::nullopt},
      {"0", R"({"font-family":"Inter","font-size":"px"})", "Inter", std::nullopt},
      {"0", R"({"font-family":"Inter","font-size":"abcpx"})", "Inter", std::nullopt},
      {"0", R"({"font-size":10})", "", 10.0},
      {"0", R"("Arial")", std::nullopt, std::nullopt},  // entry not an object
      {"1.0", R"({"font-family":"Arial","font-size":12})", std::nullopt, std::nullopt},
      {"-1", R"({"font-family":"Arial","font-size":12})", std::nullopt, std::nullopt},
      {"1", R"({"font-family":"Arial","font-size":12})", std::nullopt, std::nullopt},
      {"\"0\"", R"({"font-family":"Arial","font-size":12})", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // The record has a single font, so a reference of 0 is the one that can find it. With 1, 1.0,
    // -1 or the string "0" the sample is still made, but without family and size.
    const std::string record = std::string(R"({"fonts":[)") + c.font_json +
                               R"(],"measurements":[{"api":"measureText","font":)" + c.font_ref +
                               R"(,"text":"Q1","result":{"width":10,"height":4}}]})";
    const auto samples = samples_from_record(parse(record));
    ASSERT_EQ(samples.size(), 1u) << record;
    EXPECT_EQ(samples[0].family, c.family) << record;
    EXPECT_EQ(samples[0].font_size, c.size) << record;
  }
}

TEST(SamplesFromRecordTest, ResultByApiAndOtherFields) {
  const auto samples = samples_from_record(parse(R"({
    "fonts": [{"font-family": "Arial", "font-size": "12px"}],
    "measurements": [
      {"api": 7},
      {"text": "no api"},
      {"api": "legend.getDimensions", "subject": "legend",
       "result": {"legendWidth": 72.5, "legendHeight": "NaN", "width": 1}},
      {"api": "pretext.layoutWithLines", "font": 0, "text": "a b", "maxWidth": "Infinity",
       "result": {"lines": [{"width": 3}, {"width": "x"}, {"width": 9.5}, {}], "height": 30}},
      {"api": "pretext.layoutWithLines", "maxWidth": 120, "result": {"lines": []}},
      {"api": "multiline.measure", "subject": "title", "fit": true, "maxWidth": 300,
       "result": {"width": 200, "height": 40}},
      {"api": "getBBox", "text": "12%", "measuredBy": "dataLabels.measureRenderedLabelBox",
       "result": {"width": 20, "height": 11, "y": -8.5}},
      {"api": "getBBox", "measuredBy": ".measureRenderedLabelBox", "result": {"y": 2}},
      {"api": "getBBox", "measuredBy": "x.measureRenderedLabelBox", "result": {"height": 2}},
      {"api": "measureText", "measuredBy": "x.measureRenderedLabelBox", "result": {"y": 2}},
      {"api": "getBBox", "measuredBy": "measureRenderedLabelBox", "result": {"y": 2}}
    ]})"));
  // Eleven measurements give nine samples: the entry whose api is a number and the one without an
  // api are dropped. Each index below is therefore two less than the position in the record.
  ASSERT_EQ(samples.size(), 9u);

  const Sample& legend = samples[0];
  EXPECT_EQ(legend.api, "legend.getDimensions");
  // Legends are read from legendWidth and legendHeight; the plain width of 1 in the same result is
  // ignored.
  EXPECT_EQ(legend.width, 72.5);
  // The text "NaN" counts as a value, so height is present and holds NaN.
  ASSERT_TRUE(legend.height.has_value());
  EXPECT_TRUE(std::isnan(*legend.height));
  EXPECT_EQ(legend.subject, "legend");
  EXPECT_EQ(legend.text, "");
  EXPECT_EQ(legend.lines, 0u);
  EXPECT_FALSE(legend.family.has_value());

  const Sample& wrapped = samples[1];
  // All four entries count as lines although just two have a readable width; the larger of these,
  // 9.5, is the width of the sample.
  EXPECT_EQ(wrapped.lines, 4u);
  EXPECT_EQ(wrapped.width, 9.5);
  EXPECT_EQ(wrapped.height, 30.0);
  EXPECT_FALSE(wrapped.max_width.has_value());  // infinite limit reads as none
  EXPECT_EQ(wrapped.family, "Arial");
  EXPECT_EQ(wrapped.font_size, 12.0);

  // With no lines there is no width either. It stays empty and doesn't become 0, which would look
  // like a real measurement.
  const Sample& empty_lines = samples[2];
  EXPECT_EQ(empty_lines.lines, 0u);
  EXPECT_FALSE(empty_lines.width.has_value());
  EXPECT_EQ(empty_lines.max_width, 120.0);

  const Sample& multiline = samples[3];
  EXPECT_TRUE(multiline.fit);
  EXPECT_EQ(multiline.max_width, 300.0);
  EXPECT_EQ(multiline.width, 200.0);

  // The label is what precedes ".measureRenderedLabelBox" in measuredBy. It is set only for
  // getBBox results that have a y; the samples after this one each break or stretch one of these
  // conditions.
  const Sample& label = samples[4];
  EXPECT_EQ(label.label, "dataLabels");
  EXPECT_EQ(label.y, -8.5);
  EXPECT_EQ(label.height, 11.0);
  EXPECT_EQ(samples[5].label, "");             // the suffix alone names an empty owner
  EXPECT_FALSE(samples[6].label.has_value());  // no "y" in the result
  EXPECT_FALSE(samples[7].label.has_value());  // not a getBBox measurement
  EXPECT_FALSE(samples[8].label.has_value());  // shorter than the suffix
}

TEST(SamplesFromRecordTest, NonArraysGiveNoSamples) {
  // The first two have no measurements member at all; in the others it is an object or a string
  // and not an array.
  for (const char* record : {"null", "[]", R"({"measurements":{}})", R"({"measurements":"x"})"}) {
    EXPECT_TRUE(samples_from_record(parse(record)).empty()) << record;
  }
  // Measurements without a fonts array still read, without fonts.
  const auto s =
      samples_from_record(parse(R"({"fonts":5,"measurements":[{"api":"measureText","font":0}]})"));
  ASSERT_EQ(s.size(), 1u);
  EXPECT_FALSE(s[0].family.has_value());
}

// Leaves max_width, lines and the remaining fields at the defaults of Sample, so a test that needs
// a layout sample sets them afterwards.
Sample make_sample(std::string api, std::string text, std::optional<std::string> family,
                   std::optional<double> size, std::optional<double> width,
                   std::optional<double> height = std::nullopt) {
  Sample s;
  s.api = std::move(api);
  s.text = std::move(text);
  s.family = std::move(family);
  s.font_size = size;
  s.width = width;
  s.height = height;
  return s;
}

// The order is a layout of one line without a width limit, then measureText, then getBBox. A
// higher rank replaces a lower one wherever it stands in the list, and between equal ranks the
// earlier sample stays.
TEST(TextMetricsTest, RankDecidesBetweenSamplesOfOneKey) {
  Sample one_line = make_sample("pretext.layoutWithLines", "Q1", "Arial", 12, 30, 14);
  one_line.lines = 1;
  // Copied after lines was set to 1, so the width limit is the one thing that disqualifies it. The
  // widths 99 and 98 occur nowhere else and would show which sample had wrongly won.
  Sample bounded = one_line;
  bounded.max_width = 120;
  bounded.width = 99;
  Sample two_lines = one_line;
  two_lines.lines = 2;
  two_lines.width = 98;

  struct Case {
    const char* name;
    std::vector<Sample> samples;
    // Empty when no sample qualifies. A missing height doesn't disqualify a sample but reads as 0,
    // as the getBBox case after measureText shows.
    std::optional<std::pair<double, double>> want;
  };
  const Case cases[] = {
      {"measureText beats an earlier getBBox",
       {make_sample("getBBox", "Q1", "Arial", 12, 10, 5),
        make_sample("measureText", "Q1", "Arial", 12, 20, 6)},
       std::pair{20.0, 6.0}},
      {"the first of two measureText stays",
       {make_sample("measureText", "Q1", "Arial", 12, 20, 6),
        make_sample("measureText", "Q1", "Arial", 12, 21, 7)},
       std::pair{20.0, 6.0}},
      {"one unbounded line beats measureText",
       {make_sample("measureText", "Q1", "Arial", 12, 20, 6), one_line},
       std::pair{30.0, 14.0}},
      {"bounded or multi-line layouts do not qualify", {bounded, two_lines}, std::nullopt},
      {"getBBox does not replace measureText",
       {make_sample("measureText", "Q1", "Arial", 12, 20),
        make_sample("getBBox", "Q1", "Arial", 12, 10, 5)},
       std::pair{20.0, 0.0}},
      {"other apis do not qualify",
       {make_sample("multiline.measure", "Q1", "Arial", 12, 20, 6),
        make_sample("legend.getDimensions", "Q1", "Arial", 12, 20, 6)},
       std::nullopt},
      {"samples without family, width or size are skipped",
       {make_sample("measureText", "Q1", std::nullopt, 12, 20),
        make_sample("measureText", "Q1", "Arial", std::nullopt, 20),
        make_sample("measureText", "Q1", "Arial", 12, std::nullopt, 6)},
       std::nullopt},
  };
  for (const Case& c : cases) {
    const TextMetrics m = TextMetrics::from_samples(c.samples);
    EXPECT_EQ(m.size("Q1", "Arial", 12), c.want) << c.name;
  }
}

// The size key is the size times 100, rounded: 13.333 and 13.334 both give 1333 and share an
// entry. Family names ignore case but keep their spaces, so "Arial " misses; the text has to match
// exactly.
TEST(TextMetricsTest, KeysFoldFamilyAndRoundSizeHalfAwayFromZero) {
  const TextMetrics m = TextMetrics::from_samples({
      make_sample("measureText", "Q1", "Arial", 13.333, 21, 15),
      make_sample("measureText", "q1", "Arial", 13.333, 19, 15),
      make_sample("measureText", "Ä", "ARIAL", 10, 7, 11),
      make_sample("measureText", "neg", "Arial", -0.125, 1, 1),
  });
  // An empty width means the lookup is expected to miss.
  struct Case {
    const char* text;
    const char* family;
    double size;
    std::optional<double> width;
  };
  const Case cases[] = {
      {"Q1", "ARIAL", 13.3333, 21.0},  // both size keys are 1333
      {"Q1", "arial", 13.334, 21.0},
      {"Q1", "Arial", 13.335, std::nullopt},  // exactly 1333.5 gives 1334
      {"q1", "Arial", 13.333, 19.0},          // the text is not folded
      {"Q1", "Arial ", 13.333, std::nullopt},
      {"Ä", "arial", 10, 7.0},
      {"ä", "arial", 10, std::nullopt},  // only A to Z fold
      {"neg", "Arial", -0.1251, 1.0},    // -12.5 and -12.51 both give -13
      {"neg", "Arial", -0.12, std::nullopt},
  };
  // Counted here from the returned values and compared with the table's own counters at the end.
  // size updates those counters even though m is const.
  std::uint64_t hits = 0, misses = 0;
  for (const Case& c : cases) {
    const auto got = m.size(c.text, c.family, c.size);
    EXPECT_EQ(got.has_value(), c.width.has_value()) << c.text << " " << c.size;
    // Both must hold a value before they are dereferenced; a mismatch has already been reported by
    // the line above.
    if (got && c.width) {
      EXPECT_EQ(got->first, *c.width) << c.text;
    }
    (got ? hits : misses) += 1;
  }
  EXPECT_EQ(m.hits(), hits);
  EXPECT_EQ(m.misses(), misses);
}

TEST(TextMetricsTest, EmptyTableMissesAndCounts) {
  const TextMetrics m;
  // Empty text and size 0 are ordinary keys and count as a miss like any other.
  EXPECT_FALSE(m.size("", "", 0));
  EXPECT_FALSE(m.size("a", "Arial", 12));
  EXPECT_EQ(m.hits(), 0u);
  EXPECT_EQ(m.misses(), 2u);
}

TEST(TextMetricsTest, RecordToTableEndToEnd) {
  const auto samples = samples_from_record(parse(R"({
    "fonts": [{"font-family": "'Segoe UI', Arial", "font-size": "13.333px"}],
    "measurements": [
      {"api": "pretext.layoutWithLines", "font": 0, "text": "Revenue", "maxWidth": "Infinity",
       "result": {"lines": [{"width": 51.2}], "height": 18}},
      {"api": "pretext.layoutWithLines", "font": 0, "text": "Cost", "maxWidth": 120,
       "result": {"lines": [{"width": 30}], "height": 18}},
      {"api": "getBBox", "font": 0, "text": "Cost", "result": {"width": 28, "height": 16}}
    ]})"));
  const TextMetrics m = TextMetrics::from_samples(samples);
  // The limit "Infinity" reads as no limit, so this single line qualifies. The lookup differs from
  // the record in case and in the fourth decimal, and still lands on the same key.
  EXPECT_EQ(m.size("Revenue", "segoe ui", 13.3333), (std::pair{51.2, 18.0}));
  // The layout of "Cost" has a limit of 120 and is passed over, although its text would fit on one
  // line; the getBBox result of 28 x 16 is used.
  EXPECT_EQ(m.size("Cost", "Segoe UI", 13.333), (std::pair{28.0, 16.0}));
}

TEST(RoundKeyTest, HalfAwayFromZeroAndSaturating) {
  // 112.5 is exact in binary and so a true tie, which moves away from zero on either side: 113 and
  // -113.
  EXPECT_EQ(round_key(112.5), 113);
  EXPECT_EQ(round_key(-112.5), -113);
  EXPECT_EQ(round_key(112.49), 112);
  EXPECT_EQ(round_key(std::nan("")), 0);
  // Converting a double beyond the 64-bit range to an integer is undefined in C++, so such values
  // have to be clamped to the nearest limit and NaN needs a fixed result, here 0.
  EXPECT_EQ(round_key(1e300), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(round_key(-1e300), std::numeric_limits<std::int64_t>::min());
}

}  // namespace text_metrics_test
}  // namespace plv_pptx_engine::text
