// Get & Transform through the command table: delimited text and JSON arrays imported onto a
// new sheet as a table, a range copied the same way, the list of tables, and the budgets that
// refuse oversized input before it is parsed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine_fixture.h"

namespace import_data_test {

using cellwright_core::addr::RangeRef;
using engine_fixture::Book;
using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;

struct Import : Book {
  const cellwright_model::sheet::Sheet& last() { return sheet(doc().workbook->sheets.size() - 1); }
  Json at(const cellwright_model::sheet::Sheet& sh, std::uint32_t r, std::uint32_t c) {
    const auto v = sh.value(r, c);
    if (v.is_empty()) return nullptr;
    if (v.is_number()) return v.as_number();
    if (v.is_bool()) return v.as_bool();
    return v.display();
  }
};

TEST_F(Import, DelimitedTextBecomesATableOnANewSheet) {
  const auto undo = doc().undo.size();
  const auto journal = s.journal.size();
  EXPECT_EQ(ok(s, "data.fromTextCsv", R"({"text":"a,b\n1,2"})"),
            (Json{{"sheet", "Sheet2"}, {"rows", 2}, {"cols", 2}}));
  const auto& sh = last();
  ASSERT_EQ(sh.tables.size(), 1u);
  EXPECT_EQ(sh.tables[0].range, *RangeRef::parse("A1:B2"));
  EXPECT_TRUE(sh.tables[0].header_row);
  EXPECT_EQ(at(sh, 1, 1), 2);
  // One journal line and one undo step for the whole import.
  EXPECT_EQ(s.journal.size(), journal + 1);
  EXPECT_EQ(s.journal.back().id, "data.fromTextCsv");
  EXPECT_EQ(s.journal.back().params, R"({"text":"a,b\n1,2"})");
  EXPECT_EQ(doc().undo.size(), undo + 1);
  ok(s, "edit.undo");
  EXPECT_EQ(doc().workbook->sheets.size(), 1u);

  struct Case {
    const char* params;
    std::vector<std::vector<Json>> cells;
  } cases[] = {
      {R"({"text":"x\ty\n1,5\t2"})", {{"x", "y"}, {"1,5", 2}}},
      {R"({"text":"p;q\n3;4","delimiter":";"})", {{"p", "q"}, {3, 4}}},
      {R"({"text":"h,i\nTRUE,\n\"a,b\",7"})", {{"h", "i"}, {true, nullptr}, {"a,b", 7}}},
      {R"({"text":"[{\"b\":1,\"a\":2},{\"c\":\"z\"},5]"})",
       {{"a", "b", "c"}, {2, 1, nullptr}, {nullptr, nullptr, "z"}, {nullptr, nullptr, nullptr}}},
      {R"({"text":"  []"})", {{"Column1"}}},
      // Blank leading rows and columns: the block still starts at A1.
      {R"({"text":"\n\n,,k,l\n,,5,x"})", {{"k", "l"}, {5, "x"}}},
      // A field that types in as nothing leaves its cell empty; one that types in as a
      // formula is one; repeated texts each land where they stand.
      {R"({"text":"a,b,c,d\n1,',=1+2,x\nx,x,'',4\n2024-01-05,50%,x,x"})",
       {{"a", "b", "c", "d"}, {1, nullptr, 3, "x"}, {"x", "x", "", 4}, {45296, 0.5, "x", "x"}}},
      // Repeated texts that type in as something else do so each time.
      {R"({"text":"h\n=1+2\n''\ny\n=1+2\n''\ny"})",
       {{"h"}, {3}, {""}, {"y"}, {3}, {""}, {"y"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params);
    ok(s, "data.getData", c.params);
    const auto& t = last();
    for (std::size_t r = 0; r < c.cells.size(); ++r)
      for (std::size_t k = 0; k < c.cells[r].size(); ++k)
        EXPECT_EQ(at(t, r, k), c.cells[r][k]) << r << "," << k;
  }
}

TEST_F(Import, RefusalsChangeNothing) {
  const auto before = doc().workbook;
  struct Case {
    const char* params;
    const char* error;
  } cases[] = {
      {R"({"text":"a\"b","delimiter":"\""})", "the delimiter and quote character must differ"},
      {R"({"text":"\n\n"})", "The file is empty."},
      {R"({"text":"[1,"})", ""},
      {R"({"path":"/nonexistent/q.csv"})", "/nonexistent/q.csv: No such file or directory"},
  };
  for (const auto& c : cases) {
    const std::string got = fails(s, "data.fromTextCsv", c.params);
    if (*c.error) {
      EXPECT_EQ(got, c.error) << c.params;
    } else {
      EXPECT_EQ(got.rfind("invalid parameters for `data.getData`: ", 0), 0u) << got;
    }
    EXPECT_EQ(doc().workbook, before);
  }
  // One record past the last row of a sheet.
  std::string rows;
  rows.reserve(3 * 1048577);
  for (int i = 0; i < 1048577; ++i) rows += "1\n";
  EXPECT_EQ(fails(s, "data.fromTextCsv", Json{{"text", rows}}.dump()), "Nothing to import.");
  EXPECT_EQ(doc().workbook, before);
  // Neither text nor path: the user chooses a file.
  EXPECT_TRUE(ok(s, "data.fromTextCsv").is_null());
  EXPECT_EQ(s.ui_requests.back().text, "open");
  EXPECT_EQ(doc().workbook, before);
}

TEST_F(Import, FilesNameTheirSheet) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("cw_import_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "Q3 sales.csv";
  std::ofstream(file) << "region,amount\nN,10\nS,20\n";
  EXPECT_EQ(ok(s, "data.fromTextCsv", Json{{"path", file.string()}}.dump())["sheet"], "Q3 sales");
  // The name is taken now: the sheet gets the default name instead.
  EXPECT_EQ(ok(s, "data.fromTextCsv", Json{{"path", file.string()}}.dump())["sheet"], "Sheet2");
  const auto big = dir / "big.csv";
  { std::ofstream(big).put('x'); }
  std::filesystem::resize_file(big, std::uint64_t{600} << 20);
  EXPECT_EQ(fails(s, "data.fromTextCsv", Json{{"path", big.string()}}.dump()),
            "The data is too large to import (more than 512 MB).");
  std::filesystem::remove_all(dir);
}

TEST_F(Import, FromTableRangeCopiesTheDisplayedBlock) {
  ok(s, "range.setValues", R"({"range":"A1","values":[["k","v"],["a",0.5],["b",0.25]]})");
  ok(s, "home.numberFormat", R"({"range":"B2:B3","format":"0%"})");
  ok(s, "selection.set", R"({"range":"B2"})");
  EXPECT_EQ(ok(s, "data.fromTableRange"),
            (Json{{"sheet", "Sheet1 (2)"}, {"rows", 3}, {"cols", 2}}));
  EXPECT_EQ(at(last(), 1, 1), 0.5);
  EXPECT_EQ(last().name, "Sheet1 (2)");

  const Json q = ok(s, "data.queriesConnections");
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0],
            (Json{{"name", "Table1"}, {"sheet", "Sheet1 (2)"}, {"range", "A1:B3"}, {"rows", 2}}));
}

}  // namespace import_data_test
