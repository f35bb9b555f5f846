// The linked-workbook reader on a workbook written by openpyxl (tests/data/make_linked.py).
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "plv_pptx_excel_link/xlsx.h"

namespace xlsx_test {

namespace fs = std::filesystem;
namespace x = plv_pptx_excel_link::xlsx;
using plv_pptx_excel_link::range::XValue;
using Kind = x::ReadError::Kind;

// A file that can't be opened gives an empty vector and no exception; the failure then shows when
// open_bytes refuses the bytes.
std::vector<std::uint8_t> bytes_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Runs a workbook-making script of tests/data with Debian's python (which has openpyxl
// and xlwt) on the file.
bool make_with(const char* script, const fs::path& file) {
  // The single quotes keep a path with blanks in one argument.
  const std::string cmd = "/usr/bin/python3 '" + (fs::path(plv_test_data_dir) / script).string() +
                          "' '" + file.string() + "'";
  // Zero means that the shell ran and the script ended well; a missing interpreter or a failed
  // import gives another value.
  return std::system(cmd.c_str()) == 0;
}

// Opens one generated workbook for the whole suite and shares it through a static pointer, so the
// script runs once and not per test. The tests must therefore leave the workbook as they found it,
// or their order would begin to matter.
class Workbook : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id keeps test runs at the same time from writing to one file.
    const fs::path file =
        fs::temp_directory_path() / ("excel-link-xlsx-" + std::to_string(::getpid()) + ".xlsx");
    ASSERT_TRUE(make_with("make_linked.py", file));
    auto opened = x::open_bytes(bytes_of(file));
    // The file goes before the check below, since a failed ASSERT returns at once and would leave
    // it behind. Nothing reads it later: the bytes are already in memory.
    fs::remove(file);
    ASSERT_TRUE(opened.ok()) << opened.error();
    // Reached only when opening worked; after an earlier failure the pointer stays null, which the
    // delete in the teardown accepts.
    book = new x::XlsxFile(std::move(opened).value());
  }
  static void TearDownTestSuite() {
    delete book;
    book = nullptr;
  }
  static x::XlsxFile* book;
};
x::XlsxFile* Workbook::book = nullptr;

TEST_F(Workbook, LinkIdsFollowTheNamesOrderAndIgnoreLookAlikes) {
  // "_plvLink_" alone and another letter case are no links; the sheet's own name counts.
  EXPECT_EQ(book->link_ids(), (std::vector<std::string>{"abc", "dup", "dup", "gone", "const",
                                                        "lost", "lower", "wide", "huge"}));
}

TEST_F(Workbook, ReadsValuesFormatsAndFills) {
  auto read = book->read_link("abc");
  ASSERT_TRUE(read.ok());
  // Both names refer into the result, so it has to live as long as they are used.
  const auto& [area, data] = read.value();
  EXPECT_EQ(area.sheet, "Sales");
  ASSERT_EQ(data.values.size(), 3u);
  ASSERT_EQ(data.values[0].size(), 3u);
  EXPECT_EQ(data.values[0][0], XValue::empty());
  EXPECT_EQ(data.values[0][1], XValue::of_text("North"));
  EXPECT_EQ(data.values[1][1], XValue::of_number(1234.5));
  EXPECT_EQ(data.formats[1][1], "#,##0.0");
  EXPECT_EQ(data.formats[1][2], "General");
  // A date reads as its serial number in the 1900 system, with its format code.
  EXPECT_EQ(data.values[2][0], XValue::of_number(45292));
  EXPECT_EQ(data.formats[2][0], "yyyy-mm-dd");
  EXPECT_EQ(data.values[2][1], XValue::of_bool(true));
  EXPECT_EQ(data.values[2][2], XValue::error());
  EXPECT_EQ(data.colours[0][1], std::optional<std::string>("#aa3300"));
  // White is still reported at this level. Dropping it is left to the mapping onto the chart.
  EXPECT_EQ(data.colours[0][2], std::optional<std::string>("#ffffff"));
  // A fill whose pattern is none carries colours that show nowhere.
  EXPECT_EQ(data.colours[1][0], std::nullopt);
  // A cell without a visible fill has no colour at all, which differs from the white one above.
  EXPECT_EQ(data.colours[1][1], std::nullopt);
  EXPECT_EQ(book->orientation("abc"), plv_pptx_excel_link::link::Orientation::Rows);
}

TEST_F(Workbook, TheFirstOfTwoNamesDecides) {
  auto area = book->link_area("dup");
  ASSERT_TRUE(area.ok());
  EXPECT_EQ(area->a1(), "$B$2:$C$3");
  EXPECT_EQ(book->orientation("dup"), plv_pptx_excel_link::link::Orientation::Columns);
  // The id must match in full: "abc2" finds nothing although "abc" exists.
  EXPECT_EQ(book->orientation("abc2"), std::nullopt);
}

TEST_F(Workbook, SheetNamesMatchWithoutLetterCaseAndRangesReachPastTheCells) {
  auto lower = book->read_link("lower");
  ASSERT_TRUE(lower.ok());
  // This is the value that "abc" has in its second row and second column, reached through a sheet
  // name in other letter case.
  EXPECT_EQ(lower->second.values[0][0], XValue::of_number(1234.5));
  auto wide = book->read_link("wide");
  ASSERT_TRUE(wide.ok());
  // The grids have the full size of the linked range, 100 rows by 26 columns, even where the sheet
  // holds no cells. Positions past the content get an empty value, "General" and no colour, so
  // callers can index all three alike.
  ASSERT_EQ(wide->second.values.size(), 100u);
  ASSERT_EQ(wide->second.values[99].size(), 26u);
  EXPECT_EQ(wide->second.values[99][25], XValue::empty());
  EXPECT_EQ(wide->second.formats[99][25], "General");
  EXPECT_EQ(wide->second.colours[99][25], std::nullopt);
}

TEST_F(Workbook, BrokenLinksSayWhy) {
  struct Case {
    const char* id;
    Kind kind;
    const char* message;
  };
  // Each way to fail has its own kind or text: a name whose range was deleted, a name that holds
  // no usable range, and no name at all. The last one spans 1048576 × 16384 cells, over 17
  // billion, and has to come back as an error instead of being read into memory.
  const Case cases[] = {
      {"gone", Kind::RangeDeleted, "The linked range in Sales.xlsx was deleted."},
      {"const", Kind::NotARange, "The link in Sales.xlsx no longer points at a range."},
      {"lost", Kind::NotARange, "The link in Sales.xlsx no longer points at a range."},
      {"nothere", Kind::NoLink,
       "Sales.xlsx no longer holds this chart's link (it was removed in Excel, or this is "
       "another file)."},
      {"huge", Kind::Unreadable,
       "Can't read Sales.xlsx: the linked range is 1048576 × 16384 cells, too large to read"},
  };
  for (const Case& c : cases) {
    auto r = book->read_link(c.id);
    // ASSERT leaves the test here, so the error is never asked of a result that succeeded.
    ASSERT_FALSE(r.ok()) << c.id;
    EXPECT_EQ(r.error().kind, c.kind) << c.id;
    EXPECT_EQ(r.error().message("Sales.xlsx"), c.message) << c.id;
  }
}

TEST(WorkbookBytes, WhatIsNoWorkbookIsRefusedWithTheReadersWords) {
  const std::vector<std::uint8_t> empty;
  EXPECT_FALSE(x::open_bytes(empty).ok());
  const std::string text = "Jan,1\nFeb,2\n";
  EXPECT_FALSE(
      x::open_bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}).ok());
  // A ZIP header with nothing after it.
  const std::vector<std::uint8_t> zip{0x50, 0x4B, 0x03, 0x04};
  auto r = x::open_bytes(zip);
  ASSERT_FALSE(r.ok());
  // Only the presence of a message is checked, because its wording comes from the reader.
  EXPECT_FALSE(r.error().empty());
}

}  // namespace xlsx_test

namespace xlsx_test {

// The same workbook saved by LibreOffice as Excel 97-2003: the cell records give the
// values, the NAME records the links; formats and fills are not read from such files.
TEST(XlsWorkbook, LibreOfficesBinaryCopyReadsTheSameLinks) {
  // One folder holds the source, the office profile and the converted file, so a single remove_all
  // clears everything.
  const fs::path dir = fs::temp_directory_path() / ("excel-link-xls-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path xlsx = dir / "Sales.xlsx";
  ASSERT_TRUE(make_with("make_linked.py", xlsx));
  // A profile of its own keeps the conversion from being handed to a LibreOffice that already runs
  // with the user's profile, in which case no file might be written here.
  const std::string convert = "soffice -env:UserInstallation=file://" + dir.string() +
                              "/profile --headless --convert-to xls --outdir '" + dir.string() +
                              "' '" + xlsx.string() + "' > /dev/null 2>&1";
  ASSERT_EQ(std::system(convert.c_str()), 0);
  auto opened = x::open_bytes(bytes_of(dir / "Sales.xls"));
  fs::remove_all(dir);
  ASSERT_TRUE(opened.ok()) << opened.error();
  // Collected only for the failure messages: if a link can't be read, the list shows which names
  // and formulas the conversion left.
  std::string names;
  for (const auto& [n, f] : opened->names()) names += n + " " + f + "\n";
  auto read = opened->read_link("abc");
  ASSERT_TRUE(read.ok()) << names;
  const auto& [area, data] = read.value();
  EXPECT_EQ(area.sheet, "Sales");
  EXPECT_EQ(area.a1(), "$A$1:$C$3");
  EXPECT_EQ(data.values[0][1], XValue::of_text("North"));
  EXPECT_EQ(data.values[1][1], XValue::of_number(1234.5));
  EXPECT_EQ(data.values[1][2], XValue::of_number(7));
  // The same cell has "#,##0.0" in the xlsx file, and the header below has a fill there; from the
  // binary copy both come back as the defaults.
  EXPECT_EQ(data.formats[1][1], "General");
  EXPECT_EQ(data.colours[0][1], std::nullopt);
  EXPECT_EQ(opened->orientation("abc"), plv_pptx_excel_link::link::Orientation::Rows) << names;
  // LibreOffice saves a number constant as one, which is no range.
  auto constant = opened->read_link("const");
  ASSERT_FALSE(constant.ok()) << names;
  EXPECT_EQ(constant.error().kind, Kind::NotARange) << names;
  auto lower = opened->read_link("lower");
  ASSERT_TRUE(lower.ok()) << names;
  EXPECT_EQ(lower->second.values[0][0], XValue::of_number(1234.5));
}

}  // namespace xlsx_test

namespace xlsx_test {

TEST(XlsWorkbook, AnXlwtWorkbookReadsItsValuesAndHasNoLinks) {
  const fs::path file =
      fs::temp_directory_path() / ("excel-link-xlwt-" + std::to_string(::getpid()) + ".xls");
  ASSERT_TRUE(make_with("make_xls.py", file));
  auto opened = x::open_bytes(bytes_of(file));
  fs::remove(file);
  ASSERT_TRUE(opened.ok()) << opened.error();
  EXPECT_TRUE(opened->link_ids().empty());
  // With no names in the file, a lookup must end in NoLink and not in a read error.
  EXPECT_EQ(opened->read_link("k1").error().kind, Kind::NoLink);
  // Zero-based with inclusive corners, so this is A1:C4: four rows and three columns, with v[3][2]
  // as the last cell. The range is read directly, as no link leads to it.
  plv_pptx_excel_link::a1::Area area{"data", 0, 0, 3, 2};
  auto read = opened->read(area);
  ASSERT_TRUE(read.ok());
  const auto& v = read->values;
  EXPECT_EQ(v[0][0], XValue::empty());
  // Text outside ASCII must arrive as UTF-8.
  EXPECT_EQ(v[0][2], XValue::of_text("Süd"));
  EXPECT_EQ(v[1][1], XValue::of_number(1234.5));
  EXPECT_EQ(v[1][2], XValue::of_number(7));
  // A date is its serial number.
  EXPECT_EQ(v[2][0], XValue::of_number(45292));
  EXPECT_EQ(v[2][1], XValue::of_number(-0.25));
  EXPECT_EQ(v[3][2], XValue::empty());
  EXPECT_EQ(read->formats[1][1], "General");
}

}  // namespace xlsx_test
