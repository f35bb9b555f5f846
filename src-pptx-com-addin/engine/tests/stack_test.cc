/*
 * Checks how named, sized items become spans of start, end and size laid end to end, together with
 * their total. stacked works the spans out from the sizes, while hack stores spans and total as
 * given; both are read back by name through get.
 */
#include "plv_pptx_engine/bar/stack.h"

#include <gtest/gtest.h>

namespace plv_pptx_engine::bar {
namespace stack_test {

TEST(Stack, SpansFollowEachOtherInPushOrderAndAbsentItemsTakeNoRoom) {
  const Stack s = stacked({{"a", 10, true}, {"gone", 99, false}, {"b", 2.5, true}, {"c", 0, true}});
  ASSERT_EQ(s.items.size(), 4u);
  EXPECT_EQ(s.items[1].name, "gone");
  EXPECT_EQ(s.items[1].size, 0);  // absent: kept in the list, sized 0
  EXPECT_FALSE(s.items[1].present);
  EXPECT_EQ(s.items[2].size, 2.5);
  EXPECT_EQ(s.get("a"), (Span{0, 10, 10}));
  // An absent item still gets an empty span at the point reached so far, which is also where "b"
  // starts.
  EXPECT_EQ(s.get("gone"), (Span{10, 10, 0}));
  EXPECT_EQ(s.get("b"), (Span{10, 12.5, 2.5}));
  EXPECT_EQ(s.get("c"), (Span{12.5, 12.5, 0}));
  EXPECT_EQ(s.total, 12.5);
}

TEST(Stack, RepeatedNameKeepsLaterSpanButBothCountInTotal) {
  const Stack s = stacked({{"pad", 4, true}, {"title", 20, true}, {"pad", 6, true}});
  EXPECT_EQ(s.items.size(), 3u);
  EXPECT_EQ(s.spans.size(), 2u);
  // 4 + 20 = 24, so the second pad runs from 24 to 30. The first one, 0 to 4, can no longer be
  // reached by name and remains only in items.
  EXPECT_EQ(s.get("pad"), (Span{24, 30, 6}));
  EXPECT_EQ(s.total, 30);
}

TEST(Stack, MissingNameAndEmptyStack) {
  const Stack empty = stacked({});
  EXPECT_EQ(empty.total, 0);
  EXPECT_TRUE(empty.items.empty());
  EXPECT_EQ(empty.get("anything"), (Span{0, 0, 0}));
  const Stack s = stacked({{"a", 3, true}});
  // A missing name reads as an empty span at 0, so get alone can't tell it from a present item of
  // size 0 at the start.
  EXPECT_EQ(s.get("b"), (Span{0, 0, 0}));
}

TEST(Stack, SpansAreOrderedByteWise) {
  const Stack s = stacked({{"b", 1, true}, {"B", 1, true}, {"a", 1, true}});
  std::vector<std::string> names;
  for (const auto& [name, span] : s.spans) names.push_back(name);
  // Upper case sorts before lower case, because "B" has a smaller byte value than "a".
  EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "b"}));
}

TEST(Stack, HackKeepsGivenSpansAndTotalUnchanged) {
  // The top seed stack: its second span is deliberately not end - start.
  const Stack s = hack({{"titleTopPadding", 0, 6, 6}, {"topChartPadding", 6, 30, 10}}, 30);
  EXPECT_EQ(s.total, 30);
  ASSERT_EQ(s.items.size(), 2u);
  EXPECT_EQ(s.items[1].name, "topChartPadding");
  EXPECT_EQ(s.items[1].size, 10);
  EXPECT_TRUE(s.items[1].present);
  EXPECT_EQ(s.get("topChartPadding"), (Span{6, 30, 10}));
  const Stack bottom = hack({{"bottomChartPadding", 6, 30, 0}}, 30);
  EXPECT_EQ(bottom.get("bottomChartPadding"), (Span{6, 30, 0}));
  EXPECT_EQ(bottom.total, 30);
}

}  // namespace stack_test
}  // namespace plv_pptx_engine::bar
