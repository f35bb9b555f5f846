// What the insert commands make, read back by outside programs: openpyxl reads the table and
// its totals formula, note, hyperlink, checkbox values, picture anchor and rule of a saved
// xlsx; LibreOffice computes the same SUBTOTAL results; a CSV imported here and by
// LibreOffice gives equal values and types; the sample workbooks save and open in both.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cellwright_engine/io/files.h"
#include "engine_fixture.h"
#include "picture_files.h"

namespace insert_peers_test {

using engine_fixture::Book;
using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;
using engine_fixture::run;

bool have_peers() {
  return std::filesystem::exists("/usr/bin/soffice") &&
         run("/usr/bin/python3 -c 'import openpyxl' 2>&1").empty();
}

struct InsertPeers : Book {
  std::filesystem::path dir;
  void SetUp() override {
    Book::SetUp();
    if (!have_peers()) GTEST_SKIP() << "LibreOffice or openpyxl is missing";
    char tmpl[] = "/tmp/cw_ipeers_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  std::string at(const std::string& name) const { return (dir / name).string(); }
  std::string soffice(const std::string& args) {
    return run("/usr/bin/soffice -env:UserInstallation=file://" + (dir / "profile").string() +
               " --headless " + args + " --outdir " + dir.string() + " 2>&1");
  }
  std::string python(const std::string& script, const std::string& args) {
    std::ofstream(dir / "script.py") << script;
    return run("/usr/bin/python3 " + at("script.py") + " " + args + " 2>&1");
  }
  std::string slurp(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

TEST_F(InsertPeers, TheInsertedFeaturesReadBackInOpenpyxlAndLibreOffice) {
  ok(s, "range.setValues",
     R"({"range":"A1","values":[["Region","Units","Amount"],["N",1,10],["S",2,20],["E",3,30],["W",4,45]]})");
  ok(s, "selection.set", R"({"range":"A1:C5"})");
  ok(s, "insert.table");
  ok(s, "table.totalRow");
  ok(s, "table.totalFunction", R"({"column":"Units","function":"average"})");
  ok(s, "review.newNote", R"({"cell":"E1","text":"check the west","author":"Ann"})");
  ok(s, "insert.link", R"({"cell":"E2","target":"Sheet2!A1"})");
  ok(s, "home.insertSheet", R"({"name":"Sheet2"})");
  ok(s, "sheet.activate", R"({"sheet":0})");
  ok(s, "range.setValues", R"({"range":"G1","values":[[true],[null],[false]]})");
  ok(s, "insert.checkbox", R"({"range":"G1:G3"})");
  ok(s, "cell.toggleCheckbox", R"({"cell":"G2"})");
  ok(s, "insert.picture",
     Json{{"base64", cellwright_engine::io::base64_encode(picture_files::png(1280, 960))},
          {"at", "I3"}}
         .dump());
  ok(s, "home.conditionalFormat",
     R"({"range":"C2:C5","rule":{"type":"cellIs","operator":"greaterThan","value":25}})");
  ok(s, "file.save", Json{{"path", at("book.xlsx")}}.dump());

  const std::string got = python(
      "import openpyxl,sys\n"
      "wb=openpyxl.load_workbook(sys.argv[1]); ws=wb.worksheets[0]\n"
      "t=list(ws.tables.values())[0]\n"
      "print('table', t.name, t.ref, t.totalsRowCount)\n"
      "print('totals', ws['A6'].value, ws['B6'].value, ws['C6'].value)\n"
      "print('note', ws['E1'].comment.text, ws['E1'].comment.author)\n"
      "h=ws['E2'].hyperlink\n"
      "print('link', h.location or h.target, ws['E2'].value)\n"
      "print('checks', ws['G1'].value, ws['G2'].value, ws['G3'].value, ws['G1'].number_format)\n"
      "a=ws._images[0].anchor._from\n"
      "print('picture', a.col, a.row)\n"
      "for rng, rules in ws.conditional_formatting._cf_rules.items():\n"
      "  for r in rules: print('rule', rng.sqref, r.type, r.operator, r.formula)\n",
      at("book.xlsx"));
  EXPECT_NE(got.find("table Table1 A1:C6"), std::string::npos) << got;
  EXPECT_NE(got.find("totals Total =SUBTOTAL(101,Table1[Units]) =SUBTOTAL(109,Table1[Amount])"),
            std::string::npos)
      << got;
  EXPECT_NE(got.find("note check the west"), std::string::npos) << got;
  EXPECT_NE(got.find("link Sheet2!A1 Sheet2!A1"), std::string::npos) << got;
  EXPECT_NE(got.find("checks True True False"), std::string::npos) << got;
  EXPECT_NE(got.find("picture 8 2"), std::string::npos) << got;
  EXPECT_NE(got.find("rule C2:C5 cellIs greaterThan ['25']"), std::string::npos) << got;

  // LibreOffice computes the totals itself from the saved formulas.
  soffice("--convert-to csv " + at("book.xlsx"));
  const std::string csv = slurp("book.csv");
  EXPECT_NE(csv.find("Total,2.5,105"), std::string::npos) << csv;
}

TEST_F(InsertPeers, ACsvImportedHereAndByLibreOfficeGivesEqualValues) {
  const std::string text =
      "name,qty,price,when,ok\n"
      "apple,3,1.25,2024-03-01,TRUE\n"
      "\"pear, green\",10,0.5,2024-12-31,FALSE\n"
      "plum,,7,,\n";
  std::ofstream(dir / "in.csv") << text;
  ok(s, "data.fromTextCsv", Json{{"path", at("in.csv")}}.dump());
  ok(s, "file.save", Json{{"path", at("ours.xlsx")}}.dump());
  soffice(
      "--infilter=\"Text - txt - csv (StarCalc):44,34,76,1,,0,false,false,true\" --convert-to "
      "xlsx " +
      at("in.csv"));
  const std::string dump_cells =
      "import openpyxl,sys,datetime\n"
      "wb=openpyxl.load_workbook(sys.argv[1])\n"
      "ws=wb[sys.argv[2]]\n"
      "for row in ws.iter_rows(min_row=1,max_row=4,max_col=5):\n"
      "  for c in row:\n"
      "    v=c.value\n"
      "    if isinstance(v,datetime.datetime): v=v.date()\n"
      "    if isinstance(v,float) and v.is_integer(): v=int(v)\n"
      "    print(c.coordinate, type(v).__name__, v)\n";
  std::string mine = python(dump_cells, at("ours.xlsx") + " in");
  std::string theirs = python(dump_cells, at("in.xlsx") + " in");
  // TRUE and FALSE are logical values here, as they are in a spreadsheet typed by hand;
  // LibreOffice's text import keeps them as words. Every other cell must agree exactly.
  const auto drop_logical = [](std::string& lines, const char* a, const char* b) {
    for (const char* l : {a, b}) {
      const auto at = lines.find(l);
      ASSERT_NE(at, std::string::npos) << lines;
      lines.erase(at, std::string_view(l).size());
    }
  };
  drop_logical(mine, "E2 bool True\n", "E3 bool False\n");
  drop_logical(theirs, "E2 str TRUE\n", "E3 str FALSE\n");
  EXPECT_FALSE(mine.empty());
  EXPECT_EQ(mine, theirs);
}

TEST_F(InsertPeers, TheSampleWorkbooksSaveAndOpenInBothPeers) {
  for (const char* name : {"budget", "sales", "grades"}) {
    SCOPED_TRACE(name);
    cellwright_engine::Session fresh;
    ok(fresh, "file.new", Json{{"sample", name}}.dump());
    const std::string file = at(std::string(name) + ".xlsx");
    ok(fresh, "file.save", Json{{"path", file}}.dump());
    const std::string sheets = python(
        "import openpyxl,sys\nwb=openpyxl.load_workbook(sys.argv[1])\nprint(len(wb.worksheets))\n",
        file);
    // openpyxl warns before its answer that it drops the sales sheet's sparklines.
    const std::string answer = sheets.substr(0, sheets.find_last_not_of('\n') + 1);
    const std::string count = answer.substr(answer.rfind('\n') + 1);  // its last line
    EXPECT_EQ(count, std::to_string(fresh.active_doc()->workbook->sheets.size())) << sheets;
    soffice("--convert-to csv " + file);
    EXPECT_TRUE(std::filesystem::exists(at(std::string(name) + ".csv")));
  }
}

}  // namespace insert_peers_test
