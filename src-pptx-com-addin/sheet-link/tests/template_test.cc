/*
 * Pins how each cell of the data sheet looks and behaves for a chart type. Type, orientation and
 * zero-based position decide its role, colours, lines, captions and lock, and look_at also weighs
 * the cell's content to mark text where a number belongs. Swapping the orientation swaps the
 * styles of the first row and the first column.
 */
#include "plv_pptx_sheet_link/template.h"

#include <gtest/gtest.h>

namespace plv_pptx_sheet_link::sheet_template {
namespace {

// Drops the second half of look_at's result, the flag for misplaced text, for tests that check
// only the style.
Look look_of(std::string_view type, bool transposed, std::uint32_t r, std::uint32_t c,
             const Cell& cell = Cell::empty()) {
  return look_at(type, transposed, r, c, cell).first;
}

TEST(TemplateLooks, BarChartUntransposed) {
  const Look corner = look_of("bar", false, 0, 0);
  EXPECT_EQ(corner.fill, 0xF8FAFCu);
  EXPECT_TRUE(corner.bold);
  // The corner carries both line colours, while A2 below has only the column one.
  EXPECT_EQ(corner.row_line, 0x0EA5E9u);
  EXPECT_EQ(corner.col_line, 0xF59E0Bu);
  EXPECT_TRUE(props("bar", false, 0, 0).locked);

  const Look b1 = look_of("bar", false, 0, 1);
  EXPECT_EQ(b1.fill, 0xE0F2FEu);
  EXPECT_EQ(b1.text, 0x0369A1u);
  EXPECT_TRUE(b1.bold);
  EXPECT_FALSE(props("bar", false, 0, 1).locked);

  const Look a2 = look_of("bar", false, 1, 0);
  EXPECT_EQ(a2.fill, 0xFEF3C7u);
  EXPECT_EQ(a2.text, 0x92400Eu);
  EXPECT_EQ(a2.col_line, 0xF59E0Bu);
  EXPECT_TRUE(a2.bold);

  // A plain data cell has no style of its own, so any() is false.
  EXPECT_FALSE(look_of("bar", false, 1, 1).any());
  EXPECT_TRUE(props("bar", false, 1, 1).numeric);
}

TEST(TemplateLooks, TransposedSwapsLabelsAndCaptions) {
  EXPECT_EQ(look_of("bar", true, 0, 1).fill, 0xFEF3C7u);
  EXPECT_EQ(look_of("bar", true, 1, 0).fill, 0xE0F2FEu);
  // The last flag stays with the text, true for X-labels and false for Series, while the middle
  // one goes with the place in the list. Both lists therefore have to be compared in order.
  EXPECT_EQ(captions("bar", false, 0, 0),
            (std::vector<Caption>{{"X-labels", false, true}, {"Series", true, false}}));
  EXPECT_EQ(captions("bar", true, 0, 0),
            (std::vector<Caption>{{"Series", false, false}, {"X-labels", true, true}}));
  EXPECT_TRUE(captions("bar", false, 1, 1).empty());
}

TEST(TemplateLooks, TextWhereANumberBelongs) {
  auto [warn, holds] = look_at("bar", false, 1, 1, Cell::of_text("n/a"));
  EXPECT_TRUE(holds);
  EXPECT_EQ(warn.fill, 0xFFFBEBu);
  EXPECT_EQ(warn.text, 0x92400Eu);
  EXPECT_TRUE(warn.italic);
  // Blank text counts as empty and raises no warning.
  EXPECT_FALSE(look_at("bar", false, 1, 1, Cell::of_text("  ")).second);
  EXPECT_FALSE(look_at("bar", false, 1, 1, Cell::of_number(2)).second);
  // Labels may hold text.
  EXPECT_FALSE(look_at("bar", false, 0, 1, Cell::of_text("A")).second);
}

TEST(TemplateProps, ScatterMekkoAndTwoByTwo) {
  // Scatter: row 1 locked but A1 free; columns above 4 locked.
  EXPECT_FALSE(props("scatter", true, 0, 0).locked);
  EXPECT_TRUE(props("scatter", true, 0, 1).locked);
  // Columns count from zero, so index 4 is still free and index 5 is the first locked one. Bubble
  // follows the same rule as scatter.
  EXPECT_TRUE(props("bubble", true, 2, 5).locked);
  EXPECT_FALSE(props("scatter", true, 2, 4).locked);
  EXPECT_FALSE(props("scatter", true, 2, 0).numeric);
  EXPECT_EQ(header_lines("scatter", 0, 4), std::make_pair(true, false));

  // Bar mekko: the width line is blue and A2 carries the width captions.
  const Look width = look_of("barMekko", false, 1, 3);
  EXPECT_EQ(width.fill, 0xE0F2FEu);
  EXPECT_EQ(width.text, 0x0369A1u);
  EXPECT_EQ(props("barMekko", false, 1, 0).role, Role::CategoryLabel);
  EXPECT_EQ(look_of("barMekko", false, 1, 0).col_line, 0x0EA5E9u);
  EXPECT_EQ(captions("barMekko", false, 1, 0),
            (std::vector<Caption>{{"Width", false, true}, {"Series", true, false}}));
  // Transposing moves the width captions from A2 to B1, the mirrored cell.
  EXPECT_EQ(captions("barMekko", true, 0, 1),
            (std::vector<Caption>{{"Series", false, false}, {"Width", true, true}}));
  // With the series caption moved to the width cell, the corner keeps X-labels alone.
  EXPECT_EQ(captions("barMekko", false, 0, 0), (std::vector<Caption>{{"X-labels", false, true}}));
  EXPECT_EQ(captions("barMekko", true, 0, 0), (std::vector<Caption>{{"X-labels", true, true}}));

  // This type has two header rows and two header columns, so the whole 2 by 2 block is a locked
  // corner and labels start at column index 2.
  for (std::uint32_t r : {0u, 1u})
    for (std::uint32_t c : {0u, 1u}) {
      EXPECT_TRUE(props("2row2col", false, r, c).locked);
      EXPECT_EQ(props("2row2col", false, r, c).role, Role::Corner);
    }
  EXPECT_EQ(props("2row2col", false, 1, 2).role, Role::CategoryLabel);
  // Donut and bubble share the rules of pie and scatter; line passes through unchanged.
  EXPECT_EQ(normalized("donut"), "pie");
  EXPECT_EQ(normalized("bubble"), "scatter");
  EXPECT_EQ(normalized("line"), "line");
}

}  // namespace
}  // namespace plv_pptx_sheet_link::sheet_template
