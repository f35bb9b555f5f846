// What a deletion of rows or columns leaves in a saved xlsx, read back by openpyxl: the
// structured references of a table that lost columns.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine_fixture.h"

namespace sheet_struct_peers_test {

using engine_fixture::Book;
using engine_fixture::Json;
using engine_fixture::ok;
using engine_fixture::run;

struct StructPeers : Book {
  std::filesystem::path dir;
  void SetUp() override {
    Book::SetUp();
    if (!run("/usr/bin/python3 -c 'import openpyxl' 2>&1").empty())
      GTEST_SKIP() << "python3-openpyxl is missing";
    char tmpl[] = "/tmp/cw_struct_peers_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  std::string at(const std::string& name) const { return (dir / name).string(); }
  std::string python(const std::string& script, const std::string& args) {
    std::ofstream(dir / "script.py") << script;
    return run("/usr/bin/python3 " + at("script.py") + " " + args + " 2>&1");
  }
  std::string shown(const std::string& cell) {
    return ok(s, "cell.get", Json{{"cell", cell}}.dump())["text"].get<std::string>();
  }
};

// After the table's first column goes, the saved formulas name what is left of their spans,
// a this-row reference to the gone column is #REF!, and the values shown agree with them.
TEST_F(StructPeers, TableFormulasFollowADeletedColumnIntoTheSavedFile) {
  ok(s, "range.setValues",
     R"({"range":"A1","values":[["a","b","c","d"],[1,2,3,null],[4,5,6,null]]})");
  ok(s, "selection.set", R"({"range":"A1:D3"})");
  ok(s, "insert.table");
  set("D2", "=[@a]*10");
  set("D3", "=SUM([[#This Row],[a]:[b]])");
  set("F1", "=SUM(Table1[[a]:[b]])");
  set("F2", "=SUM(Table1[[b]:[c]])");
  set("F3", "=SUM(Table1[[c]:[a]])");
  ok(s, "home.deleteColumns", R"({"cols":"A:A"})");
  struct Case {
    const char* cell;
    const char* shown;
    const char* saved;  // the formula as openpyxl reads it from the file
  };
  const Case cases[] = {
      {"C2", "#REF!", "=#REF!*10"},            // was [@a]*10
      {"C3", "5", "=SUM([[#This Row],[b]])"},  // was [[#This Row],[a]:[b]]
      {"E1", "7", "=SUM(Table1[b])"},          // was Table1[[a]:[b]]
      {"E2", "16", "=SUM(Table1[[b]:[c]])"},   // unchanged
      {"E3", "16", "=SUM(Table1[[c]:[b]])"},   // was Table1[[c]:[a]]
  };
  ok(s, "file.save", Json{{"path", at("book.xlsx")}}.dump());
  std::string cells;
  for (const auto& c : cases) cells += std::string(" ") + c.cell;
  const std::string got = python(
      "import openpyxl,sys\n"
      "ws=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
      "t=ws.tables['Table1']\n"
      "print('columns', t.ref, *[c.name for c in t.tableColumns])\n"
      "for a in sys.argv[2:]: print(a, ws[a].value)\n",
      at("book.xlsx") + cells);
  std::string expected = "columns A1:C3 b c d\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    EXPECT_EQ(shown(c.cell), c.shown);
    expected += std::string(c.cell) + " " + c.saved + "\n";
  }
  EXPECT_EQ(got, expected);
}

}  // namespace sheet_struct_peers_test
