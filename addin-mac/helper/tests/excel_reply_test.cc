// Excel's reply text as the add-in relays it: workbooks, their areas and cells.
#include <gtest/gtest.h>

#include "plv_pptx_mac_helper/excel.h"

namespace excel_reply_test {

namespace ex = plv_pptx_mac_helper::excel;
using plv_pptx_excel_link::range::XValue;

// Builds reply texts record by record, parses them and checks the workbooks that come out. A unit
// separator parts the fields and a record separator ends each record. The parser goes through them
// in order: "book" starts a workbook, and the "orient", "area", "v" and "gone" records after it
// add to that one, so moving a record changes its meaning. An "err" or unknown record turns the
// whole reply into an error.
constexpr char RS = '\x1e';
constexpr char US = '\x1f';

// Empty fields are kept except in first place: out would still be empty at the second field, and
// the separator would be left out.
std::string rec(std::initializer_list<std::string_view> fields) {
  std::string out;
  for (auto f : fields) {
    if (!out.empty()) out += US;
    out += f;
  }
  return out + RS;
}

// A parse error is recorded as a failure and gives an empty list, so a case must assert the size
// before it indexes a book.
std::vector<ex::Book> books_of(const std::string& reply) {
  auto r = ex::parse(reply);
  if (!r.ok()) {
    ADD_FAILURE() << r.error();
    return {};
  }
  return std::get<std::vector<ex::Book>>(std::move(r));
}

// The area must be set and hold a range: the other alternative is the message for a deleted one,
// and std::get throws on it. The reference points into the book, which has to outlive it.
const plv_pptx_excel_link::range::RangeData& data_of(const ex::Book& b) {
  return std::get<0>(*b.area).second;
}

TEST(ExcelReply, WorkbooksAreasAndCells) {
  // A "v" record holds row, column, type and text, then an optional number format and colour.
  // Positions count from 1 within the area, so "+2", "1" lands in values[1][0]. Cells at row 0 or
  // column -1 and the record cut after its row are dropped without an error.
  const std::string reply =
      rec({"ok", "anything"}) + rec({"v", "1", "1", "n", "9"}) +  // before any book: dropped
      rec({" book ", "Macintosh HD:Users:me:Q3.xlsx", "=\"wb-1\"", "1"}) +
      rec({"orient", "=\"columns\""}) + rec({"v", "1", "2", "s", "North", "General", "#FFAA00"}) +
      rec({"area", "Q1 data", "$A$1:$C$3"}) + rec({"v", "+2", "1", "n", "1,5"}) +
      rec({"v", "2", "2", "n", "1000~0.25", "0.0%"}) + rec({"v", "2", "3", "n", "1,5~"}) +
      rec({"v", "3", "1", "n", "-2146826281"}) + rec({"v", "3", "2", "b", "TRUE"}) +
      rec({"v", "3", "3", "b", "yes"}) + rec({"v", "0", "1", "n", "7"}) +
      rec({"v", "1", "-1", "n", "7"}) + rec({"v", "1"}) + rec({"v", "1", "3", "s", ""}) +
      rec({"book", "/tmp/Other.xlsx", "plain-id"}) + rec({"gone"});
  const auto books = books_of(reply);
  ASSERT_EQ(books.size(), 2u);
  const ex::Book& b = books[0];
  EXPECT_EQ(b.path, "/Users/me/Q3.xlsx");
  EXPECT_EQ(b.workbook_id, "wb-1");
  EXPECT_TRUE(b.holds_link);
  EXPECT_EQ(b.orientation, plv_pptx_excel_link::link::Orientation::Columns);
  const auto& area = std::get<0>(*b.area).first;
  EXPECT_EQ(area.sheet, "Q1 data");
  EXPECT_EQ(area.a1(), "$A$1:$C$3");
  const auto& d = data_of(b);
  ASSERT_EQ(d.values.size(), 3u);
  ASSERT_EQ(d.values[0].size(), 3u);
  // The cell that came before the area joins it when it closes.
  EXPECT_EQ(d.values[0][1], XValue::of_text("North"));
  EXPECT_EQ(d.colours[0][1], "#ffaa00");
  EXPECT_EQ(d.values[1][0], XValue::of_number(1.5));
  // A tilde joins two parts that are added, 1000 + 0.25. In "1,5~" the second part is missing, so
  // the cell stays text, although "1,5" alone is read as 1.5.
  EXPECT_EQ(d.values[1][1], XValue::of_number(1000.25));
  EXPECT_EQ(d.formats[1][1], "0.0%");
  EXPECT_EQ(d.formats[1][0], "General");
  EXPECT_EQ(d.values[1][2], XValue::of_text("1,5~"));
  EXPECT_EQ(d.values[2][0], XValue::error());
  EXPECT_EQ(d.values[2][1], XValue::of_bool(true));
  EXPECT_EQ(d.values[2][2], XValue::of_bool(false));
  EXPECT_EQ(d.values[0][2], XValue::empty());

  EXPECT_EQ(books[1].workbook_id, "plain-id");
  EXPECT_FALSE(books[1].holds_link);
  EXPECT_EQ(std::get<1>(*books[1].area), "The linked range was deleted in Excel.");
}

TEST(ExcelReply, ErrorsEndTheReply) {
  struct ErrCase {
    std::string reply;
    std::string error;
  };
  // The text after "err" is the whole error; the book before it is lost and "nonsense" after it is
  // never reached. Unknown records are quoted as JSON, with the trailing line break removed and
  // quotes and control characters escaped.
  const ErrCase cases[] = {
      {rec({"book", "/a.xlsx"}) + rec({"err", "Excel is busy"}) + rec({"nonsense"}),
       "Excel is busy"},
      {rec({"err"}), ""},
      {rec({"book", "/a.xlsx"}) + rec({"area", "S", "A1,B2"}), "A1,B2 is not one range"},
      {rec({"area", "S", "A1"}), "Excel answered a range without its workbook"},
      {rec({"bo\"ok\n"}), "Excel answered \"bo\\\"ok\""},
      {rec({"x\x01"}), "Excel answered \"x\\u0001\""},
  };
  for (const ErrCase& c : cases)
    EXPECT_EQ(plv_base::error_of(ex::parse(c.reply)), c.error) << c.reply;
  EXPECT_TRUE(books_of("").empty());
  EXPECT_TRUE(books_of(std::string(3, RS) + " \n" + RS).empty());
  EXPECT_TRUE(books_of(rec({"ok"})).empty());
}

TEST(ExcelReply, ASecondAreaTakesOnlyTheCellsAfterIt) {
  // The new area replaces the first and its cells, so the 4 is gone. Cell 1, 1 is now C3, the only
  // one in the grid.
  const auto books = books_of(rec({"book", "/a.xlsx"}) + rec({"area", "S", "A1:B2"}) +
                              rec({"v", "2", "2", "n", "4"}) + rec({"area", "T", "C3"}) +
                              rec({"v", "1", "1", "n", "5\n"}));
  ASSERT_EQ(books.size(), 1u);
  const auto& [area, data] = std::get<0>(*books[0].area);
  EXPECT_EQ(area.sheet, "T");
  // The trailing line break is part of the value, which is then no number.
  EXPECT_EQ(data.values, (std::vector<std::vector<XValue>>{{XValue::of_text("5\n")}}));
}

TEST(ExcelReply, PosixPaths) {
  // The first part is the volume name, which is dropped, and the other colons become slashes.
  // Paths that already have slashes, web addresses and bare names stay as they are.
  EXPECT_EQ(ex::posix("Data:Reports:Q1.xlsx"), "/Reports/Q1.xlsx");
  EXPECT_EQ(ex::posix("/Users/me/a.xlsx"), "/Users/me/a.xlsx");
  EXPECT_EQ(ex::posix("https://x.example/a:b.xlsx"), "https://x.example/a:b.xlsx");
  EXPECT_EQ(ex::posix("Book1"), "Book1");
  EXPECT_EQ(ex::posix(""), "");
}

}  // namespace excel_reply_test
