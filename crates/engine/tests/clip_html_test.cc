/*
 * Checks how pasted HTML becomes rows of cell texts and numbers, and how a number format is
 * recovered from displayed text. Most cases feed a small table through table_cells and compare the
 * resulting rows; attr, normalized and format_for are also called directly. The tests share no
 * state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "cellwright_engine/clip_html.h"

namespace clip_html_test {

using namespace cellwright_engine::clip_html;

// Reduces parsed cells to their texts, so a whole table compares in one step. A row without cells
// still yields an empty inner vector.
std::vector<std::vector<std::string>> texts(const Rows& rows) {
  std::vector<std::vector<std::string>> out;
  for (const auto& r : rows) {
    out.emplace_back();
    for (const auto& c : r) out.back().push_back(c.text);
  }
  return out;
}

// Reading ends with the first table that yields a row, so an empty table is passed over. Unclosed
// comments and scripts swallow the rest of the input, but text already read is kept.
TEST(ClipHtml, TablesRowsAndStops) {
  using T = std::vector<std::vector<std::string>>;
  struct Case {
    const char* html;
    T want;
  } cases[] = {
      {"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", {{"a", "b"}, {"c"}}},
      {"<table><tr><td>1</td></tr></table><table><tr><td>2</td></tr></table>", {{"1"}}},
      {"<table></table><table><tr><td>2</td></tr></table>", {{"2"}}},
      // A nested table stops everything; the outer cell read so far is kept.
      {"<table><tr><td>x<table><tr><td>in</td></tr></table></td></tr></table>", {{"x"}}},
      {"<TABLE><TR><TD>up</TD></TR></TABLE>", {{"up"}}},
      {"outside<td>no</td><table><td>first</td></table>", {{"first"}}},
      {"<table><tr><td><br>a<br/>b<br></td></tr></table>", {{"a b"}}},
      {"<table><tr><td>a<!-- <td>hidden</td> -->b</td></tr></table>", {{"ab"}}},
      {"<table><tr><td>a<!-- never closed", {{"a"}}},
      {"<table><tr><td>a<script>x</td><td>y", {{"a"}}},
      {"<table><tr><td><style>td{}</STYLE>s</td></tr></table>", {{"s"}}},
      {"<table><tr><td title='a>b'>q</td></tr></table>", {{"q"}}},
      {"<table><tr><td>open", {{"open"}}},
      {"<table><tr><td>x</td><", {{"x"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(texts(table_cells(c.html)), c.want) << c.html;
}

TEST(ClipHtml, ReferencesAndWhiteSpace) {
  // Unknown, wrongly cased or empty references stay as typed. So do surrogates such as D800 and
  // 1114112, which is one past the last Unicode code point, 1114111.
  struct Case {
    const char* cell;
    std::string want;
  } cases[] = {
      {"a&nbsp;&nbsp;b",
       "a\xC2\xA0\xC2\xA0"
       "b"},
      {"a  \t\n b", "a b"},
      {"&AMP; &copy; &amp;", "&AMP; &copy; &"},
      {"&#65;&#x41;&#X41;&#+65;", "AAAA"},
      {"&#;&#xD800;&#1114112;", "&#;&#xD800;&#1114112;"},
      {"&lt;b&gt; &quot;&apos;", "<b> \"'"},
      {"&verylongname12;", "&verylongname12;"},
      {"\xE3\x80\x80x\xE2\x80\x83", "x"},
  };
  for (const auto& c : cases) {
    auto rows = table_cells(std::string("<table><tr><td>") + c.cell + "</td></tr></table>");
    // Stops the test before rows[0][0] could index an empty result.
    ASSERT_EQ(rows.size(), 1u) << c.cell;
    EXPECT_EQ(rows[0][0].text, c.want) << c.cell;
  }
  // Cell text keeps no-break spaces, while normalized folds a run of them into one plain space.
  EXPECT_EQ(normalized("a\xC2\xA0\xC2\xA0"
                       "b"),
            "a b");
  EXPECT_EQ(normalized("  a  b "), "a b");
}

TEST(ClipHtml, NumbersAndColspans) {
  auto rows = table_cells(
      "<table><tr><td x:num=\"1e3\">k</td><td x:num=inf>i</td><td x:num='1,5'>c</td>"
      "<td x:num sdval=\"7\">s</td><td x:num=\"x\" sdval=\"7\">w</td><td sdval=\" -2.5 \">n</td>"
      "</tr></table>");
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0].size(), 6u);
  EXPECT_TRUE(rows[0][0].has_number);
  EXPECT_EQ(rows[0][0].number, 1000);
  EXPECT_FALSE(rows[0][1].has_number);
  EXPECT_FALSE(rows[0][2].has_number);
  EXPECT_TRUE(rows[0][3].has_number);  // a value-less x:num counts as absent
  EXPECT_EQ(rows[0][3].number, 7);
  EXPECT_FALSE(rows[0][4].has_number);  // a bad x:num wins over sdval
  EXPECT_EQ(rows[0][5].number, -2.5);

  // A span that is not a positive number, or has too many digits, counts as 1; 99999 is capped at
  // 16384.
  struct Span {
    const char* attr;
    std::size_t cells;
  } spans[] = {{"colspan=3", 3},
               {"colspan=\"abc\"", 1},
               {"colspan=-2", 1},
               {"colspan=+2", 2},
               {"colspan=0", 1},
               {"colspan=99999", 16384},
               {"colspan=99999999999999999999", 1}};
  for (const auto& sp : spans) {
    auto r = table_cells(std::string("<table><tr><td ") + sp.attr + ">a</td></tr></table>");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].size(), sp.cells) << sp.attr;
  }
}

TEST(ClipHtml, ColspanFloodIsBounded) {
  // Each 22-byte row asks for 16384 cells, so 1 MiB of input would expand to roughly 780 million
  // without a limit.
  std::string flood = "<table>";
  while (flood.size() < (std::size_t{1} << 20)) flood += "<tr><td colspan=16384>";
  const auto rows = table_cells(flood);
  std::size_t cells = 0;
  for (const auto& r : rows) cells += r.size();
  // The padding budget covers the whole table; each row may add its one real cell on top.
  EXPECT_LE(cells, kMaxPaddedCells + rows.size());
  // With the shape of the text being pasted, nothing beyond its fields is kept.
  const auto shaped = table_cells(flood, Shape{3, 2});
  ASSERT_EQ(shaped.size(), 3u);
  for (const auto& r : shaped) EXPECT_EQ(r.size(), 2u);
  // One byte over the limit rejects the whole input, although the table after the spaces would
  // parse by itself.
  EXPECT_TRUE(table_cells(std::string(kMaxHtmlBytes + 1, ' ') + "<table><td>x").empty());
}

// Names match without case, the first duplicate wins, and a name without a value gives nullopt.
TEST(ClipHtml, Attributes) {
  EXPECT_EQ(attr(" a=1 B='two' c", "b"), "two");
  EXPECT_EQ(attr(" a = \"x y\"", "a"), "x y");
  EXPECT_EQ(attr(" c", "c"), std::nullopt);
  EXPECT_EQ(attr(" / d=4", "d"), "4");
  EXPECT_EQ(attr(" a=1 a=2", "a"), "1");
}

// A format is returned only if it shows x as the given text: "5" for -5 gives none, because the
// sign would appear.
TEST(ClipHtml, FormatForReproducesTheText) {
  struct Case {
    const char* text;
    double x;
    std::optional<std::string> want;
  } cases[] = {
      {"1,234.50", 1234.5, "#,##0.00"},
      {"$5", 5, "\"$\"0"},
      {"-$1,234.50", -1234.5, "\"$\"#,##0.00"},
      {"12.5%", 0.125, std::nullopt},
      {"1 234,50 kr", 1234.5, std::nullopt},
      {"abc", 1, std::nullopt},
      {"5", -5, std::nullopt},
      {"7 kg", 7, "0\" kg\""},
  };
  for (const auto& c : cases) EXPECT_EQ(format_for(c.text, c.x), c.want) << c.text;
}

}  // namespace clip_html_test
