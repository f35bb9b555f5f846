/*
 * Checks sheet-qualified cell references in both directions: text is parsed into zero-based areas
 * with inclusive corners or into a typed error, and areas are written back as absolute A1 text.
 * One table drives the parser and compares whole results, so the error's kind and text are pinned
 * as well as the area. The last loop joins the quoting and writing functions and feeds their
 * output to the parser, which ties both directions together.
 */
#include "plv_pptx_excel_link/a1.h"

#include <gtest/gtest.h>

namespace plv_pptx_excel_link::a1 {
namespace {

Area area(std::string sheet, std::uint32_t r0, std::uint32_t c0, std::uint32_t r1,
          std::uint32_t c1) {
  return Area{std::move(sheet), r0, c0, r1, c1};
}

TEST(A1, ParsesSheetQualifiedRanges) {
  using Kind = RefError::Kind;
  struct RefCase {
    const char* text;
    plv_base::Result<Area, RefError> want;
  };
  // Corners come back in order, whichever is typed first: B2:A1 gives rows 0 to 1 and columns 0 to
  // 1. The last accepted cell, XFD1048576, is held as row 1048575 and column 16383. An Invalid
  // error carries the input untouched, leading blanks included; Deleted carries an empty text.
  const RefCase cases[] = {
      {"=Sheet1!$A$1:$D$5", area("Sheet1", 0, 0, 4, 3)},
      {"  ==Sheet1!A1", area("Sheet1", 0, 0, 0, 0)},
      {"'Q1 data'!B2:A1", area("Q1 data", 0, 0, 1, 1)},
      {"'It''s'!A1", area("It's", 0, 0, 0, 0)},
      {"Sheet1!a1:xfd1048576", area("Sheet1", 0, 0, 1048575, 16383)},
      {"'It's'!A1", RefError{Kind::Invalid, "'It's'!A1"}},
      {"A1:B2", RefError{Kind::Invalid, "A1:B2"}},
      {"!A1", RefError{Kind::Invalid, "!A1"}},
      {" ''!A1", RefError{Kind::Invalid, " ''!A1"}},
      {"'open!A1", RefError{Kind::Invalid, "'open!A1"}},
      {"Sheet1!#REF!", RefError{Kind::Deleted, ""}},
      {"=#REF!", RefError{Kind::Deleted, ""}},
      {"Sheet1!#ref!", RefError{Kind::Invalid, "Sheet1!#ref!"}},
      {"Sheet1!A1,C3", RefError{Kind::Invalid, "Sheet1!A1,C3"}},
      {"Sheet1!A1:B2:C3", RefError{Kind::Invalid, "Sheet1!A1:B2:C3"}},
      {"Sheet1!A:C", RefError{Kind::Invalid, "Sheet1!A:C"}},
      {"Sheet1!A1048577", RefError{Kind::Invalid, "Sheet1!A1048577"}},
      {"Sheet1!XFE1", RefError{Kind::Invalid, "Sheet1!XFE1"}},
      {"Sheet1!AAAA1", RefError{Kind::Invalid, "Sheet1!AAAA1"}},
      {"Sheet1!A99999999999", RefError{Kind::Invalid, "Sheet1!A99999999999"}},
  };
  for (const RefCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_ref(c.text), c.want);
  }
}

TEST(A1, CellsColumnsAndQuoting) {
  using Cell = std::optional<std::pair<std::uint32_t, std::uint32_t>>;
  EXPECT_EQ(parse_cell(" B$07 "), (Cell{{6, 1}}));
  EXPECT_EQ(parse_cell("A$1$"), (Cell{{0, 0}}));
  EXPECT_EQ(parse_cell("1A"), Cell{});
  EXPECT_EQ(parse_cell("A0"), Cell{});
  EXPECT_EQ(parse_cell(""), Cell{});

  EXPECT_EQ(col_name(0), "A");
  EXPECT_EQ(col_name(25), "Z");
  // Names have no zero digit: 26 of one letter and 676 of two make 702, so 701 is ZZ and 702
  // starts AAA.
  EXPECT_EQ(col_name(26), "AA");
  EXPECT_EQ(col_name(701), "ZZ");
  EXPECT_EQ(col_name(702), "AAA");
  EXPECT_EQ(col_name(16383), "XFD");
  EXPECT_EQ(area("S", 0, 27, 0, 27).a1(), "$AB$1");
  EXPECT_EQ(area("S", 0, 0, 4, 3).a1(), "$A$1:$D$5");

  EXPECT_EQ(quote_sheet("Sheet1"), "Sheet1");
  EXPECT_EQ(quote_sheet("Übersicht"), "Übersicht");
  EXPECT_EQ(quote_sheet("Q1 data"), "'Q1 data'");
  EXPECT_EQ(quote_sheet("2024"), "'2024'");
  EXPECT_EQ(quote_sheet(""), "''");
  EXPECT_EQ(quote_sheet("Bob's"), "'Bob''s'");
  // A written reference reads back as the same area.
  for (const Area& a :
       {area("Bob's", 3, 4, 9, 9), area("x.y_z", 0, 0, 0, 0), area("1 Q", 2, 2, 5, 700)}) {
    EXPECT_EQ(parse_ref(quote_sheet(a.sheet) + "!" + a.a1()),
              (plv_base::Result<Area, RefError>(a)));
  }
}

}  // namespace
}  // namespace plv_pptx_excel_link::a1
