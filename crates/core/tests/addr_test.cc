/*
 * Checks the conversions between A1 text and zero-based cell and range references, mostly through
 * tables of input and expected result. The tests build upward from column letters through single
 * cells and the prefix reader to ranges, which depend on all of these. Rejected input is expected
 * as an empty optional. The range tests then use parsing to set up the printing, overlap and
 * containment cases, so a parsing failure can show up there too.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "cellwright_core/cell_ref.h"
#include "cellwright_core/range_ref.h"

namespace addr_test {

using cellwright_core::addr::CellRef;
using cellwright_core::addr::col_to_letters;
using cellwright_core::addr::kMaxCol;
using cellwright_core::addr::kMaxRow;
using cellwright_core::addr::letters_to_col;
using cellwright_core::addr::parse_a1_prefix;
using cellwright_core::addr::RangeRef;

TEST(ColumnLettersTest, KnownColumns) {
  // Letters count without a zero digit, so "AA" follows "Z" at 26 and "AAA" follows "ZZ" at 702.
  // For "XFD" the sum is 24 * 676 + 6 * 26 + 4 = 16384, less one for the zero base.
  const std::pair<std::uint32_t, const char*> rows[] = {
      {0, "A"},   {25, "Z"},   {26, "AA"},   {51, "AZ"},
      {52, "BA"}, {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"},
  };
  for (const auto& [col, letters] : rows) {
    EXPECT_EQ(col_to_letters(col), letters) << col;
    EXPECT_EQ(letters_to_col(letters), col) << letters;
  }
}

TEST(ColumnLettersTest, RoundTripEveryColumn) {
  for (std::uint32_t c = 0; c <= kMaxCol; ++c) {
    const std::string letters = col_to_letters(c);
    // ASSERT stops at the first bad column; EXPECT could report thousands of them.
    ASSERT_EQ(letters_to_col(letters), c) << letters;
    std::string lower = letters;
    for (char& ch : lower) ch = static_cast<char>(ch - 'A' + 'a');
    ASSERT_EQ(letters_to_col(lower), c) << lower;
  }
}

TEST(ColumnLettersTest, Rejects) {
  // "XFE" is one past the last column. "$A" shows that the dollar must be removed by the caller,
  // as RangeRef::parse does.
  for (const char* bad : {"", "XFE", "ZZZ", "AAAA", "A1", "1", "$A", "Ä", " A", "A "}) {
    EXPECT_FALSE(letters_to_col(bad).has_value()) << "[" << bad << "]";
  }
}

TEST(CellRefTest, ParseAndPrint) {
  struct Row {
    const char* text;
    std::optional<CellRef> want;
  };
  // Leading zeros are accepted in "A01", yet "A00000001" is refused although its number is 1: the
  // eight digits are too many, whatever their value. White space is not trimmed at this level,
  // unlike in RangeRef::parse.
  const Row rows[] = {
      {"b3", CellRef(2, 1)},       {"B3", CellRef(2, 1)},
      {"$B$3", CellRef(2, 1)},     {"B$3", CellRef(2, 1)},
      {"$B3", CellRef(2, 1)},      {"A1", CellRef(0, 0)},
      {"A01", CellRef(0, 0)},      {"XFD1048576", CellRef(kMaxRow, kMaxCol)},
      {"B0", std::nullopt},        {"B1048577", std::nullopt},
      {"B3 ", std::nullopt},       {" B3", std::nullopt},
      {"3B", std::nullopt},        {"B", std::nullopt},
      {"", std::nullopt},          {"$", std::nullopt},
      {"$$B3", std::nullopt},      {"B$$3", std::nullopt},
      {"XFE1", std::nullopt},      {"AAAA1", std::nullopt},
      {"A12345678", std::nullopt}, {"A00000001", std::nullopt},
      {"A1:B2", std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(CellRef::parse(r.text), r.want);
  }
  EXPECT_EQ(CellRef(0, 1).a1(), "B1");
  EXPECT_EQ(CellRef(kMaxRow, kMaxCol).a1(), "XFD1048576");
  // The constructor takes the row first, so (9, 27) is row 10 and column AB.
  EXPECT_EQ(CellRef(9, 27).a1(), "AB10");
}

TEST(CellRefTest, OrderAndHashFollowRowThenColumn) {
  // The row decides before the column, so F1 sorts ahead of A2.
  EXPECT_LT(CellRef(0, 5), CellRef(1, 0));
  EXPECT_LT(CellRef(1, 0), CellRef(1, 1));
  // The repeated (1, 2) collapses, while (1, 2) and (2, 1) must stay distinct.
  std::unordered_set<CellRef> set{CellRef(1, 2), CellRef(2, 1), CellRef(1, 2)};
  EXPECT_EQ(set.size(), 2u);
  // Construction accepts a row beyond the sheet; is_valid is what reports it.
  EXPECT_FALSE(CellRef(kMaxRow + 1, 0).is_valid());
  EXPECT_TRUE(CellRef(kMaxRow, kMaxCol).is_valid());
}

TEST(A1PrefixTest, ReadsOneReferenceAndReturnsTheRest) {
  struct Row {
    const char* text;
    bool ok;
    // Column comes before row here, the reverse of the CellRef constructor.
    std::uint32_t col, row;
    bool col_abs, row_abs;
    const char* rest;
  };
  // The reader stops after one reference and returns what follows, so "A1B" leaves "B". Too many
  // digits fail outright: "A12345678" is not cut down to a shorter row with a remainder.
  const Row rows[] = {
      {"A1B", true, 0, 0, false, false, "B"},
      {"$C$7+1", true, 2, 6, true, true, "+1"},
      {"c7:d8", true, 2, 6, false, false, ":d8"},
      {"XFD1048576", true, kMaxCol, kMaxRow, false, false, ""},
      {"A0012x", true, 0, 11, false, false, "x"},
      {"A12345678", false, 0, 0, false, false, ""},
      {"A", false, 0, 0, false, false, ""},
      {"ABCD1", false, 0, 0, false, false, ""},
      {"1A", false, 0, 0, false, false, ""},
      {"A$", false, 0, 0, false, false, ""},
      {"A1048577", false, 0, 0, false, false, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    const auto p = parse_a1_prefix(r.text);
    ASSERT_EQ(p.has_value(), r.ok);
    // Rejected rows carry filler zeros that must not be compared.
    if (!p) continue;
    EXPECT_EQ(p->col, r.col);
    EXPECT_EQ(p->row, r.row);
    EXPECT_EQ(p->col_absolute, r.col_abs);
    EXPECT_EQ(p->row_absolute, r.row_abs);
    EXPECT_EQ(p->rest, r.rest);
  }
}

TEST(RangeRefTest, Parse) {
  const RangeRef whole_a(CellRef(0, 0), CellRef(kMaxRow, 0));
  struct Row {
    const char* text;
    std::optional<RangeRef> want;
  };
  // Only the outer ends are trimmed, so "A :B" and "A1: B2" fail. Both sides must be of one form,
  // which rules out "A1:C". Unlike in a cell reference, a whole-row number may have any count of
  // digits, and the very long one must be refused without overflowing.
  const Row rows[] = {
      {"  b2:a1  ", RangeRef(CellRef(0, 0), CellRef(1, 1))},
      {"C5:A1", RangeRef(CellRef(0, 0), CellRef(4, 2))},
      {"A5:C1", RangeRef(CellRef(0, 0), CellRef(4, 2))},
      {"$A$1:$B$2", RangeRef(CellRef(0, 0), CellRef(1, 1))},
      {"B3", RangeRef::single(CellRef(2, 1))},
      {"\tB3\xE2\x80\x83", RangeRef::single(CellRef(2, 1))},
      {"A:A", whole_a},
      {"C:A", RangeRef(CellRef(0, 0), CellRef(kMaxRow, 2))},
      {"$A:$C", RangeRef(CellRef(0, 0), CellRef(kMaxRow, 2))},
      {"a:XFD", RangeRef(CellRef(0, 0), CellRef(kMaxRow, kMaxCol))},
      {"5:1", RangeRef(CellRef(0, 0), CellRef(4, kMaxCol))},
      {"$3:$3", RangeRef(CellRef(2, 0), CellRef(2, kMaxCol))},
      {"0001:2", RangeRef(CellRef(0, 0), CellRef(1, kMaxCol))},
      {"1:1048576", RangeRef(CellRef(0, 0), CellRef(kMaxRow, kMaxCol))},
      {"A1:C", std::nullopt},
      {"0:5", std::nullopt},
      {"1:1048577", std::nullopt},
      {"A :B", std::nullopt},
      {"A1: B2", std::nullopt},
      {"$$A:B", std::nullopt},
      {"A1:B2:C3", std::nullopt},
      {":", std::nullopt},
      {"", std::nullopt},
      {"A:", std::nullopt},
      {"XFE:A", std::nullopt},
      {"1:99999999999999999999999", std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(RangeRef::parse(r.text), r.want);
  }
}

TEST(RangeRefTest, PrintsAsRowsColumnsCellOrRange) {
  // Output follows the shape of the range, not its spelling: "A1:XFD1" covers all columns and
  // prints as "1:1". A range covering the full sheet prints as a pair of cells however it was
  // typed.
  const std::pair<const char*, const char*> rows[] = {
      {"1:5", "1:5"},
      {"3:3", "3:3"},
      {"B:D", "B:D"},
      {"b:b", "B:B"},
      {"B3", "B3"},
      {"$C$5:a1", "A1:C5"},
      {"A1:A1", "A1"},
      {"1:1048576", "A1:XFD1048576"},
      {"A:XFD", "A1:XFD1048576"},
      {"A1:XFD1", "1:1"},
      {"B1:B1048576", "B:B"},
  };
  for (const auto& [in, want] : rows) {
    const auto r = RangeRef::parse(in);
    ASSERT_TRUE(r.has_value()) << in;
    EXPECT_EQ(r->a1(), want) << in;
  }
}

TEST(RangeRefTest, IntersectionAndContainment) {
  // Dereferences without a check, so each text used below must parse.
  const auto R = [](const char* t) { return *RangeRef::parse(t); };
  struct Row {
    const char* a;
    const char* b;
    const char* want;  // nullptr: no overlap
  };
  // "A:A" with "3:4" takes rows max(0, 2) to min(kMaxRow, 3) in column 0, which is A3:A4. Sharing
  // a single corner cell, as in the first case, counts as overlap.
  const Row rows[] = {
      {"A1:B2", "B2:C3", "B2"}, {"A1:A2", "B1:B2", nullptr}, {"A1:C3", "B2:B2", "B2"},
      {"A:A", "3:4", "A3:A4"},  {"A1:D4", "C3:F9", "C3:D4"}, {"A1:A1", "A2:A2", nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.a << " & " << r.b);
    const auto got = R(r.a).intersection(R(r.b));
    const auto back = R(r.b).intersection(R(r.a));
    // Overlap must not depend on which range is asked.
    EXPECT_EQ(got, back);
    if (r.want) {
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(got->a1(), r.want);
    } else {
      EXPECT_FALSE(got.has_value());
    }
  }

  EXPECT_TRUE(R("A1:C3").contains_range(R("A1:C3")));
  EXPECT_TRUE(R("A1:C3").contains_range(R("B2")));
  // Starting inside is not enough: column D lies past the outer range's last column.
  EXPECT_FALSE(R("A1:C3").contains_range(R("B2:D2")));
  EXPECT_FALSE(R("B2:C3").contains_range(R("A1")));
  EXPECT_TRUE(R("A:A").contains_range(R("A1048576")));
  EXPECT_FALSE(R("1:1").contains_range(R("A1:A2")));
}

}  // namespace
