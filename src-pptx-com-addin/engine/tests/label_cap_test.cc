/*
 * Checks the cap of 200 data labels: which labels stay when a chart has more. key_of turns an id
 * into a series and point, kept chooses among such keys, kept_ids does the same for raw ids, and
 * split divides whole records by that choice. The choice comes back as one flag per input, in
 * input order, or as no value when nothing has to go. Whole series are kept or dropped, spread
 * over the chart, and a series is cut only when it alone exceeds the cap.
 */
#include "plv_pptx_engine/label_cap/label_cap.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace plv_pptx_engine::label_cap {
namespace label_cap_test {

// Keys come out series by series with points ascending, series * points in all.
std::vector<Key> grid(std::uint64_t series, std::uint64_t points) {
  std::vector<Key> keys;
  for (std::uint64_t s = 0; s < series; ++s) {
    for (std::uint64_t p = 0; p < points; ++p) keys.push_back({s, p});
  }
  return keys;
}

// Flags are matched to keys by index, so both must have the same length and order.
std::set<std::uint64_t> kept_series(const std::vector<Key>& keys, const std::vector<bool>& flags) {
  std::set<std::uint64_t> out;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (flags[i]) out.insert(keys[i].series);
  }
  return out;
}

std::size_t count_kept(const std::vector<bool>& flags) {
  std::size_t n = 0;
  for (bool f : flags) n += f ? 1 : 0;
  return n;
}

TEST(LabelCapIds, ReadsOnlyWellFormedDataLabelIds) {
  struct Case {
    std::string_view id;
    std::optional<Key> key;
  };
  // A leading plus is accepted, but not without digits after it. The largest 64-bit value still
  // parses, and one more overflows to no key rather than wrapping.
  const Case cases[] = {
      {"dataLabel-3-7", Key{3, 7}},
      {"dataLabel-0-12", Key{0, 12}},
      {"dataLabel-+3-+7", Key{3, 7}},
      {"dataLabel-18446744073709551615-0", Key{18446744073709551615ull, 0}},
      {"dataLabel-18446744073709551616-0", std::nullopt},
      {"dataLabel-3", std::nullopt},
      {"dataLabel-a-7", std::nullopt},
      {"dataLabel--7", std::nullopt},
      {"dataLabel-1-2-3", std::nullopt},
      {"dataLabel-+-7", std::nullopt},
      {"dataLabel-3-", std::nullopt},
      {"dataLabel-", std::nullopt},
      {"totalLabel-3-7", std::nullopt},
      {"dataLabel-3- 7", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(key_of(c.id), c.key) << c.id;
}

TEST(LabelCapKept, NoCapUpTo200) {
  // Exactly 200 labels are still within the cap, and so is an empty list.
  EXPECT_FALSE(kept(grid(2, 100)).has_value());
  EXPECT_FALSE(kept({}).has_value());
}

TEST(LabelCapKept, SpreadsWholeSeries) {
  struct Case {
    std::uint64_t series, points;
    std::set<std::uint64_t> expected;
  };
  // The longest series decides how many fit: 200 / 100 = 2 of 3, and 200 / 10 = 20 of 25. The
  // picks match i * 25 / 20 rounded down, so i = 4 gives 5 and every fifth series (4, 9, 14, 19,
  // 24) drops out.
  const Case cases[] = {
      {3, 100, {0, 1}},
      {25, 10, {0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13, 15, 16, 17, 18, 20, 21, 22, 23}},
  };
  for (const Case& c : cases) {
    const auto keys = grid(c.series, c.points);
    const auto flags = kept(keys);
    ASSERT_TRUE(flags.has_value());
    EXPECT_EQ(kept_series(keys, *flags), c.expected);
    EXPECT_EQ(count_kept(*flags), 200u);
  }
}

TEST(LabelCapKept, OneLongSeriesKeepsItsLowestPoints) {
  // 201 points given in descending order: the choice follows point order,
  // so point 200 (the first key) is the one left out.
  std::vector<Key> keys;
  // p is unsigned, so it is compared before being decremented; a test of p >= 0 would never end.
  for (std::uint64_t p = 201; p-- > 0;) keys.push_back({0, p});
  const auto flags = kept(keys);
  ASSERT_TRUE(flags.has_value());
  EXPECT_FALSE((*flags)[0]);
  EXPECT_EQ(count_kept(*flags), 200u);
}

TEST(LabelCapKept, SeriesLongerThanCapKeepsOnlyTheFirstSeries) {
  std::vector<Key> keys;
  for (std::uint64_t p = 0; p < 5; ++p) keys.push_back({7, p});
  // 200 / 300 rounds down to 0, yet one series is still kept. The places that series 7 leaves free
  // aren't handed to series 9.
  for (std::uint64_t p = 0; p < 300; ++p) keys.push_back({9, p});
  const auto flags = kept(keys);
  ASSERT_TRUE(flags.has_value());
  // Series 7 comes first in ascending order even though series 9 is longer.
  EXPECT_EQ(kept_series(keys, *flags), (std::set<std::uint64_t>{7}));
  EXPECT_EQ(count_kept(*flags), 5u);
}

TEST(LabelCapKept, DuplicateKeysStayInInputOrder) {
  std::vector<Key> keys(201, Key{0, 5});
  const auto flags = kept(keys);
  ASSERT_TRUE(flags.has_value());
  // Equal keys can't be ordered by series or point, so input order decides and the 201st goes.
  EXPECT_TRUE((*flags)[199]);
  EXPECT_FALSE((*flags)[200]);
}

TEST(LabelCapIds, OtherIdsAreKeptAndDoNotCount) {
  std::vector<std::string> owned;
  for (int i = 0; i < 150; ++i) owned.push_back("dataLabel-0-" + std::to_string(i));
  for (int i = 0; i < 150; ++i) owned.push_back("totalLabel-" + std::to_string(i));
  std::vector<std::string_view> ids(owned.begin(), owned.end());
  // There are 300 ids, but only the 150 data labels count towards the cap.
  EXPECT_FALSE(kept_ids(ids).has_value());

  for (int i = 150; i < 260; ++i) owned.push_back("dataLabel-1-" + std::to_string(i));
  // The views must be taken afresh: growing `owned` can move its strings, and short ones keep
  // their characters inside the string object.
  ids.assign(owned.begin(), owned.end());
  const auto flags = kept_ids(ids);
  ASSERT_TRUE(flags.has_value());
  ASSERT_EQ(flags->size(), ids.size());
  // M = 150 gives k = 1: series 0 alone stays, the totals stay, series 1 goes.
  for (std::size_t i = 0; i < 300; ++i) EXPECT_TRUE((*flags)[i]) << i;
  for (std::size_t i = 300; i < ids.size(); ++i) EXPECT_FALSE((*flags)[i]) << i;
}

TEST(LabelCapSplit, KeepsRecordsInInputOrder) {
  struct Record {
    std::string id;
    int payload;
  };
  std::vector<Record> records;
  for (int p = 300; p-- > 0;) records.push_back({"dataLabel-0-" + std::to_string(p), p});
  records.push_back({"legend", -1});
  // The return type is spelled out so that the lambda returns a reference; otherwise it would
  // return a copy, and a view of that copy would dangle.
  auto parts = split(records, [](const Record& r) -> const std::string& { return r.id; });
  ASSERT_EQ(parts.kept.size(), 201u);
  ASSERT_EQ(parts.left_out.size(), 100u);
  // Kept points 199..0 in the order given, then the non-label record.
  EXPECT_EQ(parts.kept.front().payload, 199);
  EXPECT_EQ(parts.kept[199].payload, 0);
  EXPECT_EQ(parts.kept.back().payload, -1);
  // Points 299..200 are left out, also in the order given.
  EXPECT_EQ(parts.left_out.front().payload, 299);

  // Below the cap every record moves to `kept`, duplicates included.
  std::vector<Record> few(3, Record{"dataLabel-0-0", 1});
  auto all = split(few, [](const Record& r) -> const std::string& { return r.id; });
  EXPECT_EQ(all.kept.size(), 3u);
  EXPECT_TRUE(all.left_out.empty());
}

}  // namespace label_cap_test
}  // namespace plv_pptx_engine::label_cap
