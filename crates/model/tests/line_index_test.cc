/*
 * Checks that the geometry of sheet lines comes out the same by two routes: free functions that
 * take the sparse map of line records, and a LineIndex built from that map. Each test builds a
 * small map, compares line starts with hand-computed offsets, then passes offset and line pairs to
 * expect_hits, which runs both lookups. Lines count from zero, and those without a record take the
 * default size.
 */
#include "cellwright_model/line_index.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cellwright_model::sheet {
namespace line_index_test {

constexpr std::uint32_t kRows = 1048576;

features::LineInfo hidden() {
  features::LineInfo i;
  i.hidden = true;
  return i;
}
features::LineInfo sized(float s) {
  features::LineInfo i;
  i.size = s;
  return i;
}
features::LineInfo styled() {
  features::LineInfo i;
  i.style = 3;
  return i;
}

struct Probe {
  double offset;
  std::uint32_t line;
};

// Both hit tests must agree on every probe.
void expect_hits(const LineMap& lines, std::uint32_t count, float def, std::initializer_list<Probe> probes) {
  const LineIndex index(lines, count, def);
  for (const auto& p : probes) {
    EXPECT_EQ(line_at(lines, count, p.offset, def), p.line) << "line_at " << p.offset;
    EXPECT_EQ(index.at(p.offset), p.line) << "index " << p.offset;
  }
}

TEST(Geometry, NoRecords) {
  const LineMap none;
  EXPECT_EQ(line_start(none, 3, 20), 60.0);
  EXPECT_EQ(LineIndex(none, kRows, 20).start(3), 60.0);
  expect_hits(none, kRows, 20, {{59.9, 2}, {60, 3}, {0, 0}, {-5, 0}, {1e12, 1048575}, {1e300, 1048575}});
}

TEST(Geometry, HiddenRow) {
  const LineMap lines{{1, hidden()}};
  EXPECT_EQ(effective_size(lines.at(1), 20), 0.0);
  // Row 2 begins where the hidden row 1 began; row 3 at 40.
  EXPECT_EQ(line_start(lines, 2, 20), 20.0);
  EXPECT_EQ(line_start(lines, 3, 20), 40.0);
  EXPECT_EQ(LineIndex(lines, kRows, 20).start(2), 20.0);
  expect_hits(lines, kRows, 20, {{20, 2}, {30, 2}, {19.9, 0}, {40, 3}});
}

TEST(Geometry, SizedRow) {
  const LineMap lines{{3, sized(50)}};
  EXPECT_EQ(line_start(lines, 4, 20), 110.0);
  EXPECT_EQ(line_start(lines, 3, 20), 60.0);
  const LineIndex index(lines, kRows, 20);
  EXPECT_EQ(index.start(4), 110.0);
  EXPECT_EQ(index.start(3), 60.0);
  // 110 + 6 default rows of 20 = 230.
  EXPECT_EQ(index.start(10), 230.0);
  EXPECT_EQ(index.start(2), 40.0);
  expect_hits(lines, kRows, 20, {{100, 3}, {60, 3}, {109.99, 3}, {110, 4}, {129.9, 4}, {130, 5}});
}

TEST(Geometry, StyleOnlyRecordKeepsDefaultSize) {
  // 7.5 is exact in a float, so the sums can be compared with EXPECT_EQ.
  const LineMap lines{{2, styled()}, {5, sized(7.5f)}, {6, hidden()}};
  const LineIndex index(lines, kRows, 20);
  ASSERT_EQ(index.entries().size(), 3u);
  EXPECT_EQ(index.entries()[0].size, 20.0);
  EXPECT_EQ(index.entries()[0].start, 40.0);
  // Covers lines before, on, between and after the records.
  for (std::uint32_t line : {0u, 2u, 3u, 5u, 6u, 7u, 100u}) {
    EXPECT_EQ(index.start(line), line_start(lines, line, 20)) << line;
  }
  // 0..100 rows 0-4, 100..107.5 row 5, row 6 hidden, row 7 from 107.5.
  expect_hits(lines, kRows, 20, {{99.9, 4}, {100, 5}, {107.4, 5}, {107.5, 7}, {127.5, 8}});
}

TEST(Geometry, ZeroDefaultAndTinyCounts) {
  const LineMap none;
  expect_hits(none, 16384, 0, {{1, 0}, {1e9, 0}});
  const LineMap lines{{0, sized(10)}};
  expect_hits(lines, 16384, 0, {{5, 0}, {10, 1}, {1e9, 1}});
  // Records past the line count are limited to the last line.
  const LineMap far{{50, sized(10)}};
  expect_hits(far, 10, 20, {{1005, 9}, {50, 2}});
  // An empty sheet gives 0; an unsigned count - 1 would wrap.
  expect_hits(none, 0, 20, {{100, 0}});
  expect_hits(none, kRows, 20, {{std::nan(""), 0}});
}

}  // namespace
}  // namespace cellwright_model::sheet
