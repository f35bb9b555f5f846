/*
 * Checks the text measuring used for bar charts: a built-in width estimate with kerning, font
 * heights, greedy word wrapping, and widths from a live measurer. The estimate's tables are read
 * back through the public function and compared with checksums. The wrapping cases supply their
 * own width function, so they do not depend on those tables. The last case fixes the order of
 * sources: a recorded width first, then the live measurer, then the estimate.
 */
#include "plv_pptx_engine/bar/text_width.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "plv_pptx_engine/text/metrics.h"
#include "text_fake_measurer.h"

namespace plv_pptx_engine::bar {
namespace text_width_test {

// Width of one character in thousandths, read back through the estimate.
long advance_units(char32_t c) {
  std::string s;
  // One byte covers the ASCII range. The other branch writes the three-byte UTF-8 form, which is
  // right just for U+0800 to U+FFFF: 0x2212 becomes E2 88 92.
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  // Helvetica is neither kerned nor scaled here, and at size 1000 the width equals the table
  // entry. Rounding removes floating-point noise.
  return std::lround(text_width(s, "Helvetica", 1000));
}

TEST(TextWidthTablesTest, AdvanceTableChecksums) {
  long sum = 0, weighted = 0, digits = 0, upper = 0, lower = 0;
  for (char32_t c = 32; c <= 126; ++c) {
    const long w = advance_units(c);
    sum += w;
    // The weight runs from 1 for the space to 95 for "~", so two swapped entries change this sum
    // although the plain sum stays the same.
    weighted += static_cast<long>(c - 31) * w;
    if (c >= '0' && c <= '9') digits += w;
    if (c >= 'A' && c <= 'Z') upper += w;
    if (c >= 'a' && c <= 'z') lower += w;
  }
  EXPECT_EQ(sum, 50058);
  EXPECT_EQ(weighted, 2394471);
  EXPECT_EQ(digits, 5560);
  EXPECT_EQ(upper, 17613);
  EXPECT_EQ(lower, 12726);
  EXPECT_EQ(advance_units(U'@'), 1015);
  EXPECT_EQ(advance_units(U'~'), 584);
  EXPECT_EQ(advance_units(0x2212), 584);
  EXPECT_EQ(advance_units(0x20AC), 556);  // the euro sign is "any other character"
  // 0x7F and 0x1F lie just outside the table's range of 32 to 126 and take the fallback width.
  EXPECT_EQ(advance_units(0x7F), 556);
  EXPECT_EQ(advance_units(0x1F), 556);
}

TEST(TextWidthTablesTest, KerningTableChecksums) {
  // Every printable ASCII pair: Arial minus the unkerned width is the pair's
  // adjustment.
  long count = 0, sum = 0, weighted = 0;
  // Stopping at 126 lets the counter reach 127, which a signed char can still hold, so the loop
  // ends.
  for (char a = 32; a <= 126; ++a) {
    for (char b = 32; b <= 126; ++b) {
      const std::string pair{a, b};
      // The family "x" uses the same widths without kerning, so the difference is the adjustment
      // alone: for "AV" it is 1260 - 1334 = -74.
      const long adj = std::lround(text_width(pair, "Arial", 1000) - text_width(pair, "x", 1000));
      if (adj == 0) continue;
      ++count;
      sum += adj;
      // Since b is below 128, a * 128 + b is different for each pair, so an adjustment moved to
      // another pair changes the sum.
      weighted += (static_cast<long>(a) * 128 + b) * adj;
    }
  }
  EXPECT_EQ(count, 82);
  EXPECT_EQ(sum, -5200);
  EXPECT_EQ(weighted, -57387808);
}

TEST(TextWidthTest, WorkedExamples) {
  struct Case {
    const char* text;
    const char* family;
    double size;
    double want;
  };
  // "AV" in Arial is (667 + 667 - 74) x 10 / 1000 = 12.6. Inter multiplies the unkerned 13.34 by
  // 1.07. The family name is matched without regard to case.
  const Case cases[] = {
      {"AV", "Arial", 10, 12.6},
      {"AV", "arial", 10, 12.6},
      {"AV", "Helvetica", 10, 13.34},
      {"AV", "INTER", 10, 14.273800000000001},
      {"\u22125", "Arial", 10, 11.399999999999999},
      {"\u00e9", "Arial", 1000, 556},
      {"", "Arial", 10, 0},
      {"", "Inter", 37, 0},
      {"", "", 0, 0},
      {"Ty.", "Arial", 1000, 611 + 500 + 278 - 55 - 74},  // every adjacent pair is kerned
      {"AVA", "Arial", 1000, 667 * 3 - 74 - 74},
      {"A V", "Arial", 1000, 667 * 2 + 278},  // the space breaks the pair
      {"Ty", "Segoe UI", 1000, 611 + 500},    // only Arial kerns
      {"Ty", "Arial Black", 1000, 611 + 500},
  };
  for (const Case& c : cases) {
    // Exact comparison: values such as 11.399999999999999 hold for one order of operations.
    EXPECT_EQ(text_width(c.text, c.family, c.size), c.want) << c.text << " " << c.family;
  }
}

TEST(FontExtentsTest, ByFamily) {
  struct Case {
    const char* family;
    FontExtents want;
  };
  // An empty family counts as Segoe UI. Names are compared whole, so "Segoe" alone gets the
  // general values.
  const Case cases[] = {
      {"Inter", {0.96875, 0.24145, 0}},
      {"INTER", {0.96875, 0.24145, 0}},
      {"Segoe UI", {1.0791, 0.251, 0}},
      {"system-ui", {1.0791, 0.251, 0}},
      {"", {1.0791, 0.251, 0}},
      {"Arial", {0.9053, 0.2119, 0.0327}},
      {"Calibri", {0.9053, 0.2119, 0.0327}},
      {"Segoe", {0.9053, 0.2119, 0.0327}},
  };
  for (const Case& c : cases) {
    const FontExtents e = font_extents(c.family);
    EXPECT_EQ(e.ascent, c.want.ascent) << c.family;
    EXPECT_EQ(e.descent, c.want.descent) << c.family;
    EXPECT_EQ(e.line_gap, c.want.line_gap) << c.family;
  }
}

TEST(TextBboxHTest, RoundsEachExtentHalfUp) {
  EXPECT_EQ(text_bbox_h("Arial", 16), 17);  // 14 + 3
  EXPECT_EQ(text_bbox_h("", 16), 21);       // 17 + 4
  EXPECT_EQ(text_bbox_h("Inter", 16), 20);  // 15.5 -> 16, 3.8632 -> 4
  EXPECT_EQ(text_bbox_h("Arial", 0), 0);
}

WidthOf per_char(double w) {
  // Counts bytes, which equals characters for the ASCII text that these cases measure.
  return [w](std::string_view s) { return static_cast<double>(s.size()) * w; };
}

TEST(WrapLinesTest, GreedyWordWrapping) {
  struct Case {
    const char* name;
    const char* text;
    std::size_t max_lines;
    double max_width;
    std::vector<std::string> want;
  };
  // A width equal to the limit still fits: "ab cd" is 5 wide with a limit of 5. Here a no-break
  // space is ordinary white space and becomes a plain space. Once the line limit is reached, the
  // remaining words join the last line however wide it gets.
  const Case cases[] = {
      {"white space only", "  ", 5, 100, {""}},
      {"empty", "", kNoLineLimit, 100, {""}},
      {"fits on one line", "ab cd", kNoLineLimit, 5, {"ab cd"}},
      {"breaks at the limit", "ab cd ef", kNoLineLimit, 5, {"ab cd", "ef"}},
      {"white space runs become one space",
       " ab\t\n cd\u00a0ef  ",
       kNoLineLimit,
       100,
       {"ab cd ef"}},
      {"a long word is not split", "abcdefgh ij", kNoLineLimit, 4, {"abcdefgh", "ij"}},
      {"one line takes every word", "aaaa bbbb cccc", 1, 1, {"aaaa bbbb cccc"}},
      {"the last allowed line takes the rest", "aa bb cc dd", 2, 2, {"aa", "bb cc dd"}},
      {"zero lines behaves as the limit reached", "aa bb", 0, 100, {"aa bb"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wrap_lines(c.text, c.max_lines, per_char(1), c.max_width), c.want) << c.name;
  }
}

TEST(WrapLinesTest, NanWidthStartsNewLine) {
  // Comparisons with NaN are false, so a candidate must be accepted by "fits" and not rejected by
  // "too wide"; otherwise all the words would stay on one line.
  const WidthOf nan = [](std::string_view) { return std::nan(""); };
  EXPECT_EQ(wrap_lines("a b c", kNoLineLimit, nan, 100), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(WrapLinesTest, MeasuresCandidateWithOneSpace) {
  std::vector<std::string> asked;
  const WidthOf record = [&](std::string_view s) {
    asked.emplace_back(s);
    return 0.0;
  };
  wrap_lines("a \t b", kNoLineLimit, record, 10);
  // The first word is taken without being measured, so the log holds just the two-word candidate.
  EXPECT_EQ(asked, (std::vector<std::string>{"a b"}));
}

TEST(MeasuredWidthTest, ConvertsPointsBackToPixels) {
  testing::FakeMeasurer m;
  m.faces = {"Arial", "Segoe UI"};
  // 16 px is 12 pt; four characters of half an em are 24 pt, i.e. 32 px.
  const auto w = measured_width(m, "abcd", "Segoe UI", 16);
  ASSERT_TRUE(w.has_value());
  EXPECT_DOUBLE_EQ(*w, 32);
  // Stops the test before the index below reads an empty list.
  ASSERT_EQ(m.measured_fonts.size(), 1u);
  EXPECT_EQ(m.measured_fonts[0].family, "Segoe UI");
  EXPECT_EQ(m.measured_fonts[0].size, 12);
  EXPECT_FALSE(m.measured_fonts[0].bold);
  EXPECT_FALSE(m.measured_fonts[0].italic);
}

TEST(MeasuredWidthTest, FallsBackToArialAndFailsToNothing) {
  struct Case {
    const char* family;
    bool fail;
    std::optional<std::string> measured_in;  // nullopt: nothing returned
  };
  const Case cases[] = {
      {"+mn-lt", false, "Arial"},
      {"", false, "Arial"},
      {"Futura", false, "Arial"},
      {"Arial", true, std::nullopt},
  };
  for (const Case& c : cases) {
    testing::FakeMeasurer m;
    m.fail = c.fail;
    const auto w = measured_width(m, "ab", c.family, 8);
    EXPECT_EQ(w.has_value(), c.measured_in.has_value()) << c.family;
    // Exactly one request is made even when it fails, so there is no second attempt with another
    // font.
    ASSERT_EQ(m.measured_fonts.size(), 1u);
    if (c.measured_in) {
      EXPECT_EQ(m.measured_fonts[0].family, *c.measured_in);
    }
  }
  // A measurer that refuses the size (0 pt) gives nothing too.
  testing::FakeMeasurer m;
  EXPECT_FALSE(measured_width(m, "ab", "Arial", 0).has_value());
}

TEST(TextWidthBySourceTest, RecordedThenLiveThenEstimate) {
  text::Sample s;
  s.api = "measureText";
  s.text = "Q1";
  s.family = "Arial";
  s.font_size = 12;
  // Differs from the live result of 12, so the value returned shows which source answered.
  s.width = 99;
  const text::TextMetrics metrics = text::TextMetrics::from_samples({s});
  testing::FakeMeasurer live;  // "Q1" at 12 px: 2 x 0.5 x 9 pt = 9 pt = 12 px
  testing::FakeMeasurer failing;
  failing.fail = true;
  const double estimate = text_width("Q1", "Arial", 12);

  struct Case {
    const char* name;
    const text::TextMetrics* metrics;
    text::MeasureText* measurer;
    const char* text;
    double want;
  };
  // "Q2" has no recorded sample and so passes on to the live measurer, or to the estimate when
  // that one fails. Either source may be null.
  const Case cases[] = {
      {"recorded wins", &metrics, &live, "Q1", 99},
      {"live when not recorded", &metrics, &live, "Q2", 12},
      {"live without metrics", nullptr, &live, "Q1", 12},
      {"estimate when live fails", &metrics, &failing, "Q2", text_width("Q2", "Arial", 12)},
      {"estimate without sources", nullptr, nullptr, "Q1", estimate},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(text_width_by_source(c.metrics, c.measurer, c.text, "Arial", 12), c.want)
        << c.name;
  }
}

}  // namespace text_width_test
}  // namespace plv_pptx_engine::bar
