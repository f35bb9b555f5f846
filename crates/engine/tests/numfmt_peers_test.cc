// Number formats of a workbook written by python3-openpyxl: each cell shows the text its code
// gives, LibreOffice shows the same text for the book saved here, and openpyxl reads every
// code of the saved book back byte for byte.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace numfmt_peers_test {

using engine_fixture::Json;
using engine_fixture::ok;
using engine_fixture::PeerBook;
using engine_fixture::run;

struct Shown {
  double value;
  std::string code;
  std::string text;
  // The code openpyxl reads from the saved book, when it is not `code`.
  std::string saved_as = {};
};

// Texts on which Excel and LibreOffice agree.
const std::vector<Shown>& cases() {
  static const std::vector<Shown> c = {
      // openpyxl writes this code as the built-in format 47, which reads and saves with the
      // colon Excel shows.
      {5.5 / 1440, "mmss.0", "05:30.0", "mm:ss.0"},
      {5.5 / 1440, "mm:ss.0", "05:30.0"},
      {0, "##0.0E+0", "0.0E+0"},
      {0, "#0.0E+0", "0.0E+0"},
      {12345, "##0.0E+0", "12.3E+3"},
      {-5, "[<=100][Red]0;0", "-5"},
      {-50, "[<100]0.0;[Red][>=1000]#,##0;0", "-50.0"},
      {-5, "[<0]\"neg\"0;0", "neg5"},
      {-5, "[>=0]0;0", "5"},
      {1.3, "# ?\?/16", "1  5/16"},
      {12345678, "0.0,,\"M\"", "12.3M"},
      {1.5, "[h]:mm:ss", "36:00:00"},
      {45292, "[$-409]mmmm d, yyyy", "January 1, 2024"},
  };
  return c;
}

struct NumFmtPeers : PeerBook {};

TEST_F(NumFmtPeers, CellsShowTheirCodesTextsAndSaveTheCodesAsWritten) {
  Json rows = Json::array();
  for (const auto& c : cases()) rows.push_back(Json::array({c.value, c.code}));
  const std::string book = at("codes.xlsx");
  ASSERT_EQ(python("import sys, json, openpyxl\n"
                   "wb = openpyxl.Workbook(); ws = wb.active\n"
                   "for i, (v, code) in enumerate(json.loads(sys.argv[2]), 1):\n"
                   "  ws.cell(row=i, column=1, value=v).number_format = code\n"
                   "wb.save(sys.argv[1])\n",
                   book + " '" + rows.dump() + "'"),
            "");
  ok(s, "file.open", Json{{"path", book}}.dump());
  for (std::size_t i = 0; i < cases().size(); ++i)
    EXPECT_EQ(shown("A" + std::to_string(i + 1)), cases()[i].text) << cases()[i].code;

  const std::string saved = at("saved.xlsx");
  ok(s, "file.saveAs", Json{{"path", saved}}.dump());
  const std::string codes = python(
      "import sys, json, openpyxl\n"
      "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
      "print(json.dumps([ws.cell(row=i, column=1).number_format for i in range(1, ws.max_row + "
      "1)]))\n",
      saved);
  std::vector<std::string> written;
  for (const auto& c : cases()) written.push_back(c.saved_as.empty() ? c.code : c.saved_as);
  EXPECT_EQ(Json::parse(codes, nullptr, false), Json(written)) << codes;

  // LibreOffice's export of the shown texts, one line a row.
  run("cd " + dir.string() + " && timeout 180 soffice --headless -env:UserInstallation=file://" +
      at("lo") +
      " --convert-to 'csv:Text - txt - csv (StarCalc):9,34,76,1,,1033,false,true,true' saved.xlsx"
      " >/dev/null 2>&1");
  std::istringstream csv(run("cat " + at("saved.csv")));
  std::string line;
  for (const auto& c : cases()) {
    ASSERT_TRUE(std::getline(csv, line)) << "LibreOffice wrote no line for " << c.code;
    if (line.size() >= 2 && line.front() == '"' && line.back() == '"')
      line = line.substr(1, line.size() - 2);
    EXPECT_EQ(line, c.text) << c.code;
  }
}

}  // namespace numfmt_peers_test
