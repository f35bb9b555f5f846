// Text fitting and focus cycling of the natively drawn kit windows.
#include <gtest/gtest.h>

#include "plv_pptx_mac_helper/connect_ai.h"

namespace {

using plv_pptx_mac_helper::connect_ai::next_focus;
using plv_pptx_mac_helper::connect_ai::wrap;
using Lines = std::vector<std::string>;

// Any run of whitespace, line breaks and the no-break space included, separates words, and blank
// text gives no lines. Width counts characters, not bytes: "été" fits in 3 although it takes five
// bytes in UTF-8.
TEST(KitWrap, FitsWordsByCharacterCount) {
  const struct {
    const char* text;
    // A width of 0 acts as 1. Text left over after max_lines ends the last line in an ellipsis
    // that must itself fit: at width 3 "def" becomes "de…", while "d" has room for it.
    std::size_t width, max_lines;
    Lines lines;
  } cases[] = {
      {"", 10, 3, {}},
      {" \t\n ", 10, 3, {}},
      {"a  b\n\nc", 10, 3, {"a b c"}},
      {"abcdefghij", 4, 5, {"abcd", "efgh", "ij"}},
      {"abc", 0, 5, {"a", "b", "c"}},
      {"abc def ghi", 3, 2, {"abc", "de\u2026"}},
      {"abc d ghi", 3, 2, {"abc", "d\u2026"}},
      {"Connect Claude\u00a0Desktop", 14, 3, {"Connect Claude", "Desktop"}},
      {"\u00e9t\u00e9 \u00e9t\u00e9", 3, 3, {"\u00e9t\u00e9", "\u00e9t\u00e9"}},
      {"one two", 0, 1, {"\u2026"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(wrap(c.text, c.width, c.max_lines), c.lines) << c.text << " @" << c.width;
}

// With no current stop, or one outside the order such as 9, focus enters at the first stop, or at
// the last when going backwards.
TEST(KitFocus, CyclesThroughTheTabOrder) {
  const std::vector<int> order{3, 5, 7};
  const struct {
    std::optional<int> current;
    bool backwards;
    std::optional<int> next;
  } cases[] = {{std::nullopt, false, 3},
               {std::nullopt, true, 7},
               {3, false, 5},
               {7, false, 3},
               {3, true, 7},
               {5, true, 3},
               {9, false, 3},
               {9, true, 7}};
  for (const auto& c : cases)
    EXPECT_EQ(next_focus(order, c.current, c.backwards), c.next)
        << c.current.value_or(-1) << c.backwards;
  // A lone stop wraps onto itself in both directions.
  EXPECT_EQ(next_focus(std::vector<int>{4}, std::optional<int>(4), false), 4);
  EXPECT_EQ(next_focus(std::vector<int>{4}, std::optional<int>(4), true), 4);
  // With no stops there is nothing to focus.
  EXPECT_EQ(next_focus(std::vector<int>{}, std::optional<int>(), false), std::nullopt);
}

}  // namespace
