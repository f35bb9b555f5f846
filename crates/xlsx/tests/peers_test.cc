// The reader against other readers of the same files: the openpyxl twin of xlsx-dump, and the
// csv that LibreOffice exported from the workbooks it wrote (tools/make_fixtures.py).

#include <gtest/gtest.h>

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

std::vector<std::uint8_t> slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
}

bool have_openpyxl() { return run("/usr/bin/python3 -c 'import openpyxl' 2>&1").empty(); }

class OpenpyxlTwin : public ::testing::TestWithParam<const char*> {};

TEST_P(OpenpyxlTwin, DumpsAgree) {
  if (!have_openpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
  std::string file = std::string(PLV_TEST_DATA_DIR) + "/" + GetParam();
  std::string ours = run(std::string(XLSX_DUMP_EXE) + " " + file);
  std::string theirs = run("/usr/bin/python3 " + std::string(XLSX_DUMP_PY) + " " + file);
  EXPECT_EQ(ours, theirs);
  EXPECT_NE(ours.find("\ncell "), std::string::npos);
  // The tool prints what the library reads.
  auto r = cellwright_xlsx::read::read_xlsx(slurp(file));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(xlsx_dump::dump(r->workbook, r->warnings), ours);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, OpenpyxlTwin,
                         ::testing::Values("openpyxl_features.xlsx", "openpyxl_plain.xlsx",
                                           "lo_csv.xlsx", "lo_ods.xlsx"));

std::vector<std::vector<std::string>> parse_csv(const std::string& text) {
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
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
  if (!field.empty() || !rows.back().empty()) rows.back().push_back(field);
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
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t j = 0; j < rows[i].size(); ++j) {
      const auto* cell =
          sheet.cells.get(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j));
      std::string ours;
      if (cell && cell->value.is_number()) {
        char buf[64];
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

}  // namespace peers_test
