// The reader against other readers of the same files: the openpyxl twin of xlsx-dump, and the
// csv that LibreOffice exported from the workbooks it wrote (tools/make_fixtures.py).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "cellwright_xlsx/read.h"
#include "dump.h"
#include "dump_tool.h"
#include "peer_tools.h"

namespace peers_test {

using peer_tools::run;

// A path that cannot be opened gives an empty vector, not an error, so a missing fixture first
// shows where the bytes are read or parsed.
std::vector<std::uint8_t> slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
}

// A successful import prints nothing. A failed one leaves its traceback, folded in by 2>&1, and
// the exit status that run appends, so an empty string means the module loaded.
bool have_openpyxl() { return run("/usr/bin/python3 -c 'import openpyxl' 2>&1").empty(); }

class OpenpyxlTwin : public ::testing::TestWithParam<const char*> {};

// Compares three dumps of one fixture: our tool's, the Python twin's, and the one made in this
// process by the library.
TEST_P(OpenpyxlTwin, DumpsAgree) {
  if (!have_openpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
  std::string file = std::string(PLV_TEST_DATA_DIR) + "/" + GetParam();
  std::string ours = run(std::string(XLSX_DUMP_EXE) + " " + file);
  std::string theirs = run("/usr/bin/python3 " + std::string(XLSX_DUMP_PY) + " " + file);
  EXPECT_EQ(ours, theirs);
  // Equality alone would hold if both tools printed the same cell-less text, so at least one cell
  // line must be there.
  EXPECT_NE(ours.find("\ncell "), std::string::npos);
  // The tool prints what the library reads.
  auto r = cellwright_xlsx::read::read_xlsx(slurp(file));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(xlsx_dump::dump(r->workbook, r->warnings), ours);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, OpenpyxlTwin,
                         ::testing::Values("openpyxl_features.xlsx", "openpyxl_plain.xlsx",
                                           "lo_csv.xlsx", "lo_ods.xlsx"));

// Splits csv text into rows of unquoted fields. It starts with one open row; a comma closes a
// field, and a newline closes the field and opens the next row. Commas and line breaks inside
// quotes belong to the field.
std::vector<std::vector<std::string>> parse_csv(const std::string& text) {
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      // Inside quotes a doubled quote stands for one, and the extra step of i passes its second
      // half: "a""b" in the file becomes a"b.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
        field += '"', ++i;
      else if (c == '"')
        quoted = false;
      else
        field += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(field), field.clear();
    } else if (c == '\n') {
      rows.back().push_back(field), field.clear();
      rows.emplace_back();
    } else if (c != '\r') {
      field += c;
    }
  }
  // Text without a final newline still has its last field pending. After "a," the field is empty
  // but the row is not, so the empty second field is kept.
  if (!field.empty() || !rows.back().empty()) rows.back().push_back(field);
  // A final newline has opened a row that nothing filled; it is dropped. Empty text thus gives no
  // rows, which the caller asserts against.
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

class LibreOfficeCsv : public ::testing::TestWithParam<const char*> {};

TEST_P(LibreOfficeCsv, ValuesEqualTheExport) {
  std::string stem = std::string(PLV_TEST_DATA_DIR) + "/" + GetParam();
  auto r = cellwright_xlsx::read::read_xlsx(slurp(stem + ".xlsx"));
  ASSERT_TRUE(r.ok()) << r.error().display();
  auto bytes = slurp(stem + ".csv");
  auto rows = parse_csv(std::string(bytes.begin(), bytes.end()));
  ASSERT_FALSE(rows.empty());
  const auto& sheet = *r->workbook.sheets.at(0);
  // The walk follows the export's extent, so a cell of the sheet outside it is not compared. A
  // cell the sheet lacks leaves ours empty and must match an empty field.
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t j = 0; j < rows[i].size(); ++j) {
      const auto* cell =
          sheet.cells.get(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j));
      std::string ours;
      if (cell && cell->value.is_number()) {
        char buf[64];
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3, not
        // 0.30000000000000004.
        std::snprintf(buf, sizeof buf, "%.15g", cell->value.as_number());
        ours = buf;
      } else if (cell) {
        ours = cell->value.display();
      }
      EXPECT_EQ(ours, rows[i][j]) << "row " << i << " column " << j;
    }
  EXPECT_TRUE(r->warnings.empty());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LibreOfficeCsv, ::testing::Values("lo_csv", "lo_ods"));

// Date cells written as ISO 8601 dates (openpyxl's iso_dates) are read as the days they name:
// each date from 1899-12-30 on (the two days before 1900 being the 1900 system's day 0) is the
// serial openpyxl itself gives it, and an earlier date is no date of the workbook (an empty
// cell and the warning), never the day 1900 years later that DATE would make of a year below
// 1900.
TEST(IsoDateCells, AreTheDaysTheyName) {
  if (!have_openpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
  peer_tools::TempDir dir;
  const auto file = dir.path / "iso.xlsx";
  // The script writes one date per row and prints one line for each, in the same order: eight
  // serials, then "none" for the last three dates.
  const std::string script = R"(
import sys, datetime
import openpyxl
from openpyxl.utils.datetime import to_excel
days = [datetime.datetime(1899, 12, 31), datetime.datetime(1900, 1, 1),
        datetime.datetime(1900, 2, 28), datetime.datetime(1900, 3, 1),
        datetime.datetime(1950, 6, 15, 8, 30), datetime.datetime(2024, 3, 14, 12, 0),
        datetime.datetime(1899, 12, 30), datetime.datetime(1899, 12, 30, 12, 0),
        datetime.datetime(1899, 12, 29), datetime.datetime(1800, 1, 1),
        datetime.datetime(99, 7, 4)]
wb = openpyxl.Workbook()
wb.iso_dates = True
ws = wb.active
for i, d in enumerate(days, 1):
    ws.cell(i, 1, d)
    print(repr(to_excel(d)) if d >= datetime.datetime(1899, 12, 30) else "none")
wb.save(sys.argv[1])
)";
  const auto py = peer_tools::spit(dir.path / "iso.py", script);
  const std::string out = run("/usr/bin/python3 " + py.string() + " " + file.string());
  auto r = cellwright_xlsx::read::read_xlsx(slurp(file.string()));
  ASSERT_TRUE(r.ok()) << r.error().display();
  const auto& sheet = *r->workbook.sheets.at(0);
  std::vector<std::string> expected;
  // Splits the output into its non-empty lines: "1.0\nnone\n" gives "1.0" and "none". Line k then
  // belongs to row k, counted from 0.
  for (std::size_t a = 0, b; a < out.size(); a = b + 1) {
    b = out.find('\n', a);
    if (b == std::string::npos) b = out.size();
    if (b > a) expected.push_back(out.substr(a, b - a));
  }
  // A script that failed would print another number of lines, and the rows below would be checked
  // against the wrong dates.
  ASSERT_EQ(expected.size(), 11u) << out;
  bool undated = false;
  for (std::uint32_t row = 0; row < expected.size(); ++row) {
    SCOPED_TRACE("row " + std::to_string(row + 1) + ": " + expected[row]);
    const auto* cell = sheet.cells.get(row, 0);
    if (expected[row] == "none") {
      undated = true;
      // The message is evaluated on failure alone, and failure means the cell exists, so a null
      // cell is not dereferenced here.
      EXPECT_TRUE(cell == nullptr || cell->value.is_empty()) << cell->value.display();
      continue;
    }
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(cell->value.is_number()) << cell->value.display();
    // Serials count days, with the time as a fraction: noon on 2024-03-14 is 45365.5. The
    // tolerance of 1e-9 day is under a tenth of a millisecond.
    EXPECT_NEAR(cell->value.as_number(), std::stod(expected[row]), 1e-9);
  }
  ASSERT_TRUE(undated);
  EXPECT_NE(std::find(r->warnings.begin(), r->warnings.end(), "some date cells could not be read"),
            r->warnings.end());
}

}  // namespace peers_test
