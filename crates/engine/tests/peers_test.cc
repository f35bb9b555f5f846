// The clipboard forms against real peers: LibreOffice imports the copied text and HTML and
// exports HTML that is pasted back; python3-openpyxl reads what LibreOffice wrote.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine_fixture.h"

namespace peers_test {

using namespace cellwright_engine;
using engine_fixture::Book;
using engine_fixture::Json;
using engine_fixture::ok;

using engine_fixture::run;

// Drives the engine's copy and paste commands against an installed LibreOffice and openpyxl,
// trading files through a temporary directory that is made for each test and removed after it. A
// test writes a file there, has soffice convert it beside the input, and then either reads the
// xlsx back through a small Python script or pastes the exported HTML into the engine. Where the
// programs are missing, the fixture skips the test before its body runs.
bool have_peers() {
  // A successful import prints nothing, while a missing module prints a traceback, which the
  // redirection brings into the output, so empty output means openpyxl is there.
  return std::filesystem::exists("/usr/bin/soffice") &&
         run("/usr/bin/python3 -c 'import openpyxl' 2>&1").empty();
}

struct Peers : Book {
  std::filesystem::path dir;
  void SetUp() override {
    Book::SetUp();
    // The skip returns from SetUp at once, leaving `dir` empty; TearDown still runs, hence its
    // test for an empty path.
    if (!have_peers()) GTEST_SKIP() << "LibreOffice or python3-openpyxl is not installed";
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/cw_peers_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  void write(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a peer is started on it.
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // LibreOffice with a profile of its own, so that parallel runs do not share one.
  std::string soffice(const std::string& args) {
    return run("/usr/bin/soffice -env:UserInstallation=file://" + (dir / "profile").string() +
               " --headless " + args + " --outdir " + dir.string() + " 2>&1");
  }
  // Every cell of the first sheet as "A1=repr" lines, then the merged ranges.
  std::string cells(const std::string& xlsx) {
    // repr keeps types apart: the number 7 prints as 7 and the text as '7'. The merged ranges are
    // sorted to give a stable order.
    const std::string script =
        "import openpyxl,sys\n"
        "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
        "for row in ws.iter_rows():\n"
        "  for c in row:\n"
        "    if c.value is not None: print(c.coordinate+'='+repr(c.value))\n"
        "for m in sorted(str(r) for r in ws.merged_cells.ranges): print('merged '+m)\n";
    write("cells.py", script);
    return run("/usr/bin/python3 " + (dir / "cells.py").string() + " " + (dir / xlsx).string());
  }
};

TEST_F(Peers, LibreOfficeImportsTheCopiedText) {
  set("A1", "a\"b");
  ok(s, "cell.set", R"({"cell":"B1","input":"tab\there"})");
  set("A2", "12.5");
  ok(s, "cell.set", R"({"cell":"B2","input":"two\nlines"})");
  const std::string text = ok(s, "edit.copy", R"({"range":"A1:B2"})")["text"];
  write("copy.tsv", text);
  soffice("--infilter=\"Text - txt - csv (StarCalc):9,34,76\" --convert-to xlsx " +
          (dir / "copy.tsv").string());
  EXPECT_EQ(cells("copy.xlsx"), "A1='a\"b'\nB1='tab\\there'\nA2=12.5\nB2='two\\nlines'\n");
}

TEST_F(Peers, LibreOfficeHtmlPastesWithItsNumbers) {
  const std::string make =
      "import openpyxl,sys\n"
      "wb=openpyxl.Workbook(); ws=wb.active\n"
      "ws['A1']=12.5; ws['A1'].number_format='0.00\" kg\"'\n"
      "ws['B1']='text'\n"
      "ws['A2']=1234.5; ws['A2'].number_format='#,##0.00'\n"
      "wb.save(sys.argv[1])\n";
  write("make.py", make);
  ASSERT_EQ(run("/usr/bin/python3 " + (dir / "make.py").string() + " " + (dir / "n.xlsx").string()),
            "");
  soffice("--convert-to html " + (dir / "n.xlsx").string());
  const std::string html = read("n.html");
  // Without the raw value in the export, the paste below would not test what it is meant to.
  ASSERT_NE(html.find("sdval=\"12.5\""), std::string::npos) << html;
  Json p = Json::object();
  p["at"] = "A1";
  p["text"] = "12.50 kg\ttext\n1,234.50\n";
  p["html"] = html;
  ok(s, "edit.paste", p.dump());
  EXPECT_EQ(value("A1"), 12.5);
  EXPECT_EQ(doc().workbook->styles.get(sheet().style_id(0, 0)).num_fmt.text(), "0.00\" kg\"");
  EXPECT_EQ(value("B1"), "text");
  EXPECT_EQ(value("A2"), 1234.5);
}

TEST_F(Peers, LibreOfficeReadsTheHtmlForm) {
  set("A1", "Region");
  set("B1", "a<b & c");
  set("A2", "7");
  set("B3", "tail");
  // The merge goes into a copy of the workbook that then replaces the document's, without running
  // a command.
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc().workbook);
  wb->sheet_mut(0)->merges.push_back(*cellwright_core::addr::RangeRef::parse("A2:A3"));
  doc().workbook = wb;
  const std::string html = ok(s, "edit.copy", R"({"range":"A1:B3","html":true})")["html"];
  write("copy.html", "<html><body>" + html + "</body></html>");
  soffice("--infilter=\"HTML (StarCalc)\" --convert-to xlsx " + (dir / "copy.html").string());
  // B2 is empty and A3 lies under the merge, so neither has a line.
  EXPECT_EQ(cells("copy.xlsx"), "A1='Region'\nB1='a<b & c'\nA2=7\nB3='tail'\nmerged A2:A3\n");
}

}  // namespace peers_test
