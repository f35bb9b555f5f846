// Formulas across the file boundary, checked by the programs a user opens our saves in:
// openpyxl reads the formula texts a save holds (the spelling Excel reads), and LibreOffice,
// recalculating the save on loading, computes the values Cellwright computed.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "cellwright_core/cell_ref.h"
#include "cellwright_xlsx/package.h"
#include "engine_fixture.h"

namespace formula_files_peers_test {

using cellwright_core::addr::CellRef;
using engine_fixture::Json;
using engine_fixture::ok;
using engine_fixture::run;

// "Sheet!A1" -> "text" lines as a script prints them.
std::map<std::string, std::string> lines(const std::string& out) {
  std::map<std::string, std::string> m;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    const auto tab = line.find('\t');
    if (tab != std::string::npos) m[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return m;
}

struct FormulaPeers : engine_fixture::PeerBook {
  void SetUp() override {
    PeerBook::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // A profile whose LibreOffice recalculates an xlsx file on loading instead of showing
    // the values the file saved.
    std::filesystem::create_directories(dir / "profile" / "user");
    std::ofstream(dir / "profile" / "user" / "registrymodifications.xcu")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oor:items "
           "xmlns:oor=\"http://openoffice.org/2001/registry\" "
           "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
           "<item oor:path=\"/org.openoffice.Office.Calc/Formula/Load\"><prop "
           "oor:name=\"OOXMLRecalcMode\" oor:op=\"fuse\"><value>0</value></prop></item>"
           "</oor:items>\n";
  }
  // Every cell of the file as openpyxl reads it: the formula text of a formula cell (with
  // its "="), the value of any other, one "Sheet!A1<TAB>repr" line each.
  std::map<std::string, std::string> read_back(const std::string& xlsx, bool values = false) {
    return lines(python(std::string("import openpyxl,sys\n"
                                    "wb=openpyxl.load_workbook(sys.argv[1],data_only=") +
                            (values ? "True" : "False") +
                            ")\n"
                            "for ws in wb.worksheets:\n"
                            "  for row in ws.iter_rows():\n"
                            "    for c in row:\n"
                            "      if c.value is None: continue\n"
                            "      v=c.value if isinstance(c.value,str) else repr(c.value)\n"
                            "      print(ws.title+'!'+c.coordinate+'\\t'+v.replace('\\n',' '))\n",
                        at(xlsx)));
  }
  // The values LibreOffice computes for every cell of a file, recalculating it as it loads.
  std::map<std::string, std::string> libreoffice_values(const std::string& xlsx) {
    std::filesystem::create_directories(dir / "lo");
    run("timeout 240 /usr/bin/soffice -env:UserInstallation=file://" + at("profile") +
        " --headless --convert-to xlsx --outdir " + at("lo") + " " + at(xlsx) + " >/dev/null 2>&1");
    return read_back("lo/" + xlsx, true);
  }
  // Our value of a cell in openpyxl's spelling of it, for the comparison with LibreOffice.
  std::string ours(std::size_t sheet_index, const std::string& a1) {
    const auto pos = CellRef::parse(a1);
    if (!pos) return "<bad cell " + a1 + ">";
    const auto v = doc().workbook->sheet(sheet_index)->value(pos->row, pos->col);
    if (v.is_number()) {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.17g", v.as_number());
      return buf;
    }
    if (v.is_bool()) return v.as_bool() ? "True" : "False";
    if (v.is_text()) return std::string(v.as_text());
    if (v.is_error()) return std::string(v.as_error().as_str());
    return "<empty>";
  }
  // Whether LibreOffice's value (a Python repr for a number) is ours: numbers equal to the
  // last bits but for rounding in the 15th digit, texts and errors as they are.
  static bool same(const std::string& theirs, const std::string& mine) {
    char* end = nullptr;
    const double a = std::strtod(theirs.c_str(), &end);
    if (end && *end == '\0' && !theirs.empty()) {
      const double b = std::strtod(mine.c_str(), nullptr);
      return a == b || std::fabs(a - b) <= 1e-14 * std::max(std::fabs(a), std::fabs(b));
    }
    return theirs == mine;
  }
};

// What a user types is saved in the spelling Excel reads: the newer functions with their
// prefixes (and the two day functions Excel stores bare without one), LET's names with
// theirs, a spilling formula as a dynamic array over its spill, and a number with all the
// digits it computes with. LibreOffice computes the same values from the save.
TEST_F(FormulaPeers, TypedFormulasAreSavedAsExcelSpellsThem) {
  const char* data[][2] = {{"A1", "3"}, {"A2", "1"}, {"A3", "5"}, {"A4", "2"}, {"A5", "4"},
                           {"B1", "a"}, {"B2", "b"}, {"B3", "c"}, {"B4", "b"}, {"B5", "d"}};
  for (const auto& [cell, input] : data) set(cell, input);
  struct Case {
    const char* cell;
    const char* typed;
    const char* saved;
    bool libreoffice;  // LibreOffice 7.4 computes it
  } cases[] = {
      {"C1", "=XLOOKUP(5,A1:A5,B1:B5)", "=_xlfn.XLOOKUP(5,A1:A5,B1:B5)", false},
      {"C2", "=IFS(A1>2,\"big\",TRUE,\"small\")", "=_xlfn.IFS(A1>2,\"big\",TRUE,\"small\")", true},
      {"C3", "=CONCAT(B1:B3)", "=_xlfn.CONCAT(B1:B3)", true},
      {"C4", "=TEXTJOIN(\"-\",TRUE,B1:B5)", "=_xlfn.TEXTJOIN(\"-\",TRUE,B1:B5)", true},
      {"C5", "=STDEV.S(A1:A5)", "=_xlfn.STDEV.S(A1:A5)", true},
      {"C6", "=FORECAST.LINEAR(6,A1:A5,{1;2;3;4;5})", "=_xlfn.FORECAST.LINEAR(6,A1:A5,{1;2;3;4;5})",
       true},
      {"C7", "=LET(x,2,x*A1)", "=_xlfn.LET(_xlpm.x,2,_xlpm.x*A1)", false},
      {"C8", "=NETWORKDAYS.INTL(1,30,1)", "=NETWORKDAYS.INTL(1,30,1)", true},
      {"C9", "=MAXIFS(A1:A5,B1:B5,\"b\")", "=_xlfn.MAXIFS(A1:A5,B1:B5,\"b\")", true},
      {"C10", "=SUM(A1:A5)+0.1+0.2", "=SUM(A1:A5)+0.1+0.2", true},
      {"C11", "=1234567890123456-1234567890123450", "=1234567890123456-1.23456789012345E+15", true},
      {"C12", "=SUMPRODUCT(A1:A5*2)", "=SUMPRODUCT(A1:A5*2)", true},
      {"D1", "=SORT(A1:A5)", "=_xlfn._xlws.SORT(A1:A5)", false},
  };
  for (const Case& c : cases) set(c.cell, c.typed);
  // The constant of more than fifteen digits computes with all of them here.
  EXPECT_EQ(ours(0, "C11"), "6");
  ok(s, "file.save", Json{{"path", at("typed.xlsx")}}.dump());
  const auto saved = read_back("typed.xlsx");
  const auto theirs = libreoffice_values("typed.xlsx");
  ASSERT_FALSE(theirs.empty()) << "LibreOffice wrote nothing";
  for (const Case& c : cases) {
    const std::string key = std::string("Sheet1!") + c.cell;
    EXPECT_EQ(saved.count(key) ? saved.at(key) : "<none>", c.saved) << c.typed;
    if (!c.libreoffice) continue;
    ASSERT_TRUE(theirs.count(key)) << c.typed;
    EXPECT_TRUE(same(theirs.at(key), ours(0, c.cell)))
        << c.typed << ": LibreOffice " << theirs.at(key) << ", ours " << ours(0, c.cell);
  }
  // The sorted values fill the spill below the formula, as Excel saves them.
  for (const auto& [cell, value] :
       std::map<std::string, std::string>{{"D2", "2"}, {"D3", "3"}, {"D4", "4"}, {"D5", "5"}})
    EXPECT_EQ(saved.count("Sheet1!" + cell) ? saved.at("Sheet1!" + cell) : "<none>", value) << cell;
}

// A workbook as Excel writes it: a dynamic array with its cell metadata, a legacy array
// formula, an implicit intersection, a shared formula over a block, a function newer than
// Cellwright and references into another workbook (one a dynamic array's). Opened, edited inside
// the shared block, a row inserted through it and saved, every formula is saved as Excel wrote it
// (moved with the row), the one edited cell excepted; LibreOffice computes the same values from the
// save.
TEST_F(FormulaPeers, AWorkbookExcelWroteIsSavedAsExcelWroteIt) {
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const auto rels = [&](const std::string& inner) {
    return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
           "relationships\">" +
           inner + "</Relationships>";
  };
  std::string rows;
  for (int r = 1; r <= 5; ++r) {
    const std::string n = std::to_string(r);
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + std::to_string((r * 7) % 5 + 1) +
            "</v></c><c r=\"B" + n + "\"><v>" + std::to_string(r * 10) + "</v></c>";
    // C1:D5 share the formula of C1; E1 sorts A1:A5 into E1:E5.
    rows += r == 1 ? "<c r=\"C1\"><f t=\"shared\" ref=\"C1:D5\" si=\"0\">A1*2+$B$1</f><v>0</v></c>"
                     "<c r=\"D1\"><f t=\"shared\" si=\"0\"/><v>0</v></c>"
                     "<c r=\"E1\" cm=\"1\"><f t=\"array\" ref=\"E1:E5\">_xlfn._xlws.SORT(A1:A5)"
                     "</f><v>1</v></c>"
                   : "<c r=\"C" + n + "\"><f t=\"shared\" si=\"0\"/><v>0</v></c><c r=\"D" + n +
                         "\"><f t=\"shared\" si=\"0\"/><v>0</v></c><c r=\"E" + n + "\"><v>" + n +
                         "</v></c>";
    if (r == 1)
      rows +=
          "<c r=\"F1\"><f t=\"array\" ref=\"F1:F3\">A1:A3*B1:B3</f><v>0</v></c>"
          "<c r=\"G1\" cm=\"1\"><f t=\"array\" ref=\"G1\">SUM(_xlfn.SINGLE(A1:A5))</f><v>0</v></c>"
          "<c r=\"H1\" t=\"e\"><f>_xlfn.STOCKHISTORY(\"XYZ\",1)</f><v>#NAME?</v></c>"
          "<c r=\"I1\"><f>'[1]Other prices'!$A$1*2</f><v>84</v></c>"
          "<c r=\"J1\"><f>[1]Rates!$A$1+B1</f><v>52</v></c>"
          "<c r=\"K1\"><f>_xlfn.LET(_xlpm.x,B1,_xlpm.x*3)</f><v>30</v></c>"
          "<c r=\"L1\" cm=\"1\"><f t=\"array\" ref=\"L1:L2\">[1]Rates!$A$1:$A$2*2</f>"
          "<v>84</v></c>";
    else if (r <= 3)
      rows += "<c r=\"F" + n + "\"><v>0</v></c>" + (r == 2 ? "<c r=\"L2\"><v>80</v></c>" : "");
    rows += "</row>";
  }
  const std::vector<std::pair<std::string, std::string>> parts = {
      {"[Content_Types].xml",
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"rels\" "
       "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
       "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
       "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
       "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
       "<Override PartName=\"/xl/metadata.xml\" ContentType=\"application/"
       "vnd.openxmlformats-officedocument.spreadsheetml.sheetMetadata+xml\"/>"
       "<Override PartName=\"/xl/externalLinks/externalLink1.xml\" ContentType=\"application/"
       "vnd.openxmlformats-officedocument.spreadsheetml.externalLink+xml\"/></Types>"},
      {"_rels/.rels", rels("<Relationship Id=\"rId1\" Type=\"" + rel +
                           "/officeDocument\" Target=\"xl/workbook.xml\"/>")},
      {"xl/workbook.xml",
       "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
           "\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
           "<externalReferences><externalReference r:id=\"rId3\"/></externalReferences>"
           "</workbook>"},
      {"xl/_rels/workbook.xml.rels",
       rels("<Relationship Id=\"rId1\" Type=\"" + rel +
            "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
            rel + "/sheetMetadata\" Target=\"metadata.xml\"/><Relationship Id=\"rId3\" Type=\"" +
            rel + "/externalLink\" Target=\"externalLinks/externalLink1.xml\"/>")},
      {"xl/metadata.xml",
       "<metadata xmlns=\"" + main +
           "\" xmlns:xda=\"http://schemas.microsoft.com/office/spreadsheetml/2017/"
           "dynamicarray\"><metadataTypes count=\"1\"><metadataType name=\"XLDAPR\" "
           "minSupportedVersion=\"120000\" copy=\"1\" pasteAll=\"1\" pasteValues=\"1\" "
           "merge=\"1\" splitFirst=\"1\" rowColShift=\"1\" clearFormats=\"1\" "
           "clearComments=\"1\" assign=\"1\" coerce=\"1\" cellMeta=\"1\"/></metadataTypes>"
           "<futureMetadata name=\"XLDAPR\" count=\"1\"><bk><extLst><ext "
           "uri=\"{bdbb8cdc-fa1e-496e-a857-3c3f30c029c3}\"><xda:dynamicArrayProperties "
           "fDynamic=\"1\" fCollapsed=\"0\"/></ext></extLst></bk></futureMetadata>"
           "<cellMetadata count=\"1\"><bk><rc t=\"1\" v=\"0\"/></bk></cellMetadata></metadata>"},
      {"xl/externalLinks/externalLink1.xml",
       "<externalLink xmlns=\"" + main + "\" xmlns:r=\"" + rel +
           "\"><externalBook r:id=\"rId1\"><sheetNames><sheetName val=\"Other prices\"/>"
           "<sheetName val=\"Rates\"/></sheetNames></externalBook></externalLink>"},
      {"xl/externalLinks/_rels/externalLink1.xml.rels",
       rels("<Relationship Id=\"rId1\" Type=\"" + rel +
            "/externalLinkPath\" Target=\"prices.xlsx\" TargetMode=\"External\"/>")},
      {"xl/worksheets/sheet1.xml",
       "<worksheet xmlns=\"" + main + "\"><sheetData>" + rows + "</sheetData></worksheet>"},
  };
  cellwright_xlsx::package::ZipOut z;
  for (const auto& [name, text] : parts) ASSERT_TRUE(z.add(name, text).ok()) << name;
  const auto bytes = std::move(z).finish().value();
  std::ofstream(at("excel.xlsx"), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));

  ok(s, "file.open", Json{{"path", at("excel.xlsx")}}.dump());
  set("D3", "=A3+1");
  ok(s, "home.insertRows", R"({"rows":"3:3"})");
  ok(s, "file.save", Json{{"path", at("saved.xlsx")}}.dump());
  const auto saved = read_back("saved.xlsx");
  const std::map<std::string, std::string> formulas = {
      {"C1", "=A1*2+$B$1"},
      {"D1", "=B1*2+$B$1"},
      {"C2", "=A2*2+$B$1"},
      {"C4", "=A4*2+$B$1"},
      {"D4", "=A4+1"},
      {"C6", "=A6*2+$B$1"},
      {"D6", "=B6*2+$B$1"},
      {"E1", "=_xlfn._xlws.SORT(A1:A6)"},
      {"F1", "=A1:A4*B1:B4"},
      {"G1", "=SUM(_xlfn.SINGLE(A1:A6))"},
      {"H1", "=_xlfn.STOCKHISTORY(\"XYZ\",1)"},
      {"I1", "='[1]Other prices'!$A$1*2"},
      {"J1", "=[1]Rates!$A$1+B1"},
      {"K1", "=_xlfn.LET(_xlpm.x,B1,_xlpm.x*3)"},
      // What the other workbooks gave stays as it was saved.
      {"I1 value", "84"},
      {"J1 value", "52"},
      {"L1", "=[1]Rates!$A$1:$A$2*2"},
      {"L1 value", "84"},
      {"L2 value", "80"},
  };
  const auto values = read_back("saved.xlsx", true);
  for (const auto& [cell, want] : formulas) {
    const bool value = cell.size() > 3 && cell.substr(cell.size() - 5) == "value";
    const std::string key = "Data!" + cell.substr(0, cell.find(' '));
    const auto& from = value ? values : saved;
    EXPECT_EQ(from.count(key) ? from.at(key) : "<none>", want) << cell;
  }
  // The dynamic array and the legacy one are saved as such, the sort spilling over the row
  // inserted in its range too.
  const std::string sheet = run("unzip -p " + at("saved.xlsx") + " xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet.find("<c r=\"E1\" cm=\"1\"><f t=\"array\" ref=\"E1:E6\">"), std::string::npos)
      << sheet;
  EXPECT_NE(sheet.find("<f t=\"array\" ref=\"F1:F4\">A1:A4*B1:B4</f>"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("<c r=\"L1\" cm=\"1\"><f t=\"array\" ref=\"L1:L2\">"), std::string::npos)
      << sheet;
  const auto theirs = libreoffice_values("saved.xlsx");
  ASSERT_FALSE(theirs.empty()) << "LibreOffice wrote nothing";
  // (LibreOffice 7.4 knows neither SORT nor the implicit intersection's function.)
  for (const char* cell :
       {"C1", "D1", "C2", "D2", "C4", "D4", "C6", "D6", "F1", "F2", "F3", "F4"}) {
    const std::string key = std::string("Data!") + cell;
    ASSERT_TRUE(theirs.count(key)) << cell;
    EXPECT_TRUE(same(theirs.at(key), ours(0, cell)))
        << cell << ": LibreOffice " << theirs.at(key) << ", ours " << ours(0, cell);
  }
}

}  // namespace formula_files_peers_test
