// Our packages opened by other programs: openpyxl reads the values, styles, merges, names,
// validations, conditional formats, comments and tables our dump states; LibreOffice converts
// them to csv with the same values; xmllint accepts every part; zipinfo shows the entries.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "cellwright_formula/model_syntax.h"
#include "cellwright_model/preserved.h"
#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/write.h"
#include "dump.h"
#include "dump_tool.h"
#include "peer_tools.h"
#include "sample.h"
#include "write_check.h"

namespace write_peers_test {

namespace fs = std::filesystem;

using peer_tools::have;
using peer_tools::run;
using peer_tools::slurp;
using peer_tools::TempDir;

using peer_tools::have_openpyxl;
bool have_soffice() { return have("command -v soffice"); }

fs::path save(const fs::path& dir, const std::string& name,
              const cellwright_xlsx::package::Bytes& b) {
  return peer_tools::spit(dir / name, b);
}

// Splits at newlines and leaves them out. A last line without a newline still counts, an empty
// line inside the text stays as an empty string, and an empty text gives no lines.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Reads the text one character at a time, with quoted telling whether commas and line ends are
// data or separators. The line a,"b ""c"", d" gives two fields: a and b "c", d.
std::vector<std::vector<std::string>> parse_csv(const std::string& text) {
  // Starts with one empty row, so rows.back() is valid from the first character on.
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      // Inside quotes a doubled quote stands for one quote character, and the extra ++i skips its
      // second half. This test must come before the one for a closing quote, or the field would
      // end at the first of the two.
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
      // A line end closes the field and opens the next row at once. Text that ends in a newline
      // therefore leaves one empty row behind, which is removed after the loop.
      rows.back().push_back(field), field.clear();
      rows.emplace_back();
    } else if (c != '\r') {
      // Outside quotes a carriage return is dropped, so rows ending in CRLF and in LF parse alike;
      // inside quotes it stays in the field.
      field += c;
    }
  }
  // Takes in a last row without a final newline: for "a,b" the row holds a and the field still
  // holds b. After a final newline both are empty and nothing is added.
  if (!field.empty() || !rows.back().empty()) rows.back().push_back(field);
  // Drops the row opened by the final newline. For empty text this removes the starting row too,
  // so the result has no rows, which callers use to detect that no csv was written.
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

// The package saved as STEM.xlsx in the folder, converted by LibreOffice to csv and parsed;
// no rows when it wrote none.
std::vector<std::vector<std::string>> libreoffice_csv(const TempDir& dir, const std::string& stem,
                                                      const cellwright_xlsx::package::Bytes& b) {
  // The stem decides where the result is found: LibreOffice keeps it and changes the ending, so
  // sample.xlsx becomes sample.csv in the same folder.
  fs::path file = save(dir.path, stem + ".xlsx", b);
  // A profile inside the temporary folder keeps the conversion apart from the user's settings and
  // from a LibreOffice already running, which would otherwise take over the request.
  std::string profile = "-env:UserInstallation=file://" + (dir.path / "profile").string();
  // The timeout ends a hanging conversion after 180 seconds. Its output is thrown away, since
  // success is judged by the csv file alone.
  run("timeout 180 soffice " + profile + " --headless --convert-to csv --outdir " +
      dir.path.string() + " " + file.string() + " >/dev/null 2>&1");
  auto csv = slurp(dir.path / (stem + ".csv"));
  return parse_csv(std::string(csv.begin(), csv.end()));
}

// A failed write gives empty bytes, so the tests that call this assert that the result is not
// empty before they use it.
cellwright_xlsx::package::Bytes sample_bytes() {
  auto r = cellwright_xlsx::write::write_xlsx(xlsx_sample::sample_workbook(),
                                              cellwright_xlsx::XlsxKind::Xlsx);
  return r.ok() ? *r : cellwright_xlsx::package::Bytes();
}

TEST(WritePeers, OpenpyxlReadsTheSample) {
  if (!have_openpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
  TempDir dir;
  fs::path file = dir.path / "sample.xlsx";
  // The tool prints nothing on success. A failure shows up in the compared text, because run adds
  // the exit status to the output when a command fails.
  ASSERT_EQ(run(std::string(XLSX_DUMP_EXE) + " --sample " + file.string()), "");
  auto wb = xlsx_sample::sample_workbook();
  // Our side is dumped straight from the model, without reading the file, so a mistake made alike
  // by our writer and our reader cannot hide here.
  std::string ours = xlsx_dump::dump(wb, {});
  std::string theirs =
      run("/usr/bin/python3 " + std::string(XLSX_DUMP_PY) + " " + file.string() + " 2>/dev/null");
  // openpyxl sees the cells a dynamic array spills into as plain cells (the model keeps them
  // apart from the stored cells), and the threaded comment as its legacy note.
  std::vector<std::string> kept;
  std::string thread_line;
  for (const auto& l : lines(theirs)) {
    // The space after the address is part of the prefix; without it "cell Data!A11" would also
    // match A110 and the like.
    if (l.rfind("cell Data!A11 ", 0) == 0 || l.rfind("cell Data!A12 ", 0) == 0) continue;
    if (l.rfind("comment Data!A5 ", 0) == 0) {
      // The note is set aside instead of compared, since our dump states the thread in its own
      // way. It is left out of our lines below as well and checked against a fixed text.
      thread_line = l;
      continue;
    }
    kept.push_back(l);
  }
  std::vector<std::string> expected;
  for (const auto& l : lines(ours))
    if (l.rfind("comment Data!A5 ", 0) != 0) expected.push_back(l);
  EXPECT_EQ(kept, expected);
  // The legacy note of a thread has the thread's id as its author after "tc=" and the replies
  // joined to the first comment. The dump spells the line break as \n, which keeps the note on one
  // line.
  EXPECT_EQ(thread_line,
            "comment Data!A5 tc={00000000-0000-4000-8001-000000000001}|Check the figs\\nBob: Done");
  EXPECT_NE(std::find(lines(theirs).begin(), lines(theirs).end(), "cell Data!A11 n:2"),
            lines(theirs).end());
}

// The parameter is the name of a fixture file in the test data folder.
class RewrittenFixture : public ::testing::TestWithParam<const char*> {};

// Read a fixture, write it again, and openpyxl reads what our reader reads.
TEST_P(RewrittenFixture, OpenpyxlAgreesWithOurReader) {
  if (!have_openpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
  TempDir dir;
  fs::path out = dir.path / "again.xlsx";
  std::string src = std::string(PLV_TEST_DATA_DIR) + "/" + GetParam();
  // With --write the tool reads the source and saves it to the path given first; empty output
  // means that both steps worked.
  ASSERT_EQ(run(std::string(XLSX_DUMP_EXE) + " --write " + out.string() + " " + src), "");
  std::string ours = run(std::string(XLSX_DUMP_EXE) + " " + out.string());
  std::string theirs =
      run("/usr/bin/python3 " + std::string(XLSX_DUMP_PY) + " " + out.string() + " 2>/dev/null");
  EXPECT_EQ(ours, theirs);
  // Guards against two dumps that agree because neither holds a cell. The leading newline makes
  // the word stand at the start of a line.
  EXPECT_NE(ours.find("\ncell "), std::string::npos);
  // And the rewritten package reads as the original did.
  std::string first = run(std::string(XLSX_DUMP_EXE) + " " + src);
  std::vector<std::string> a, b;
  // Warnings are about reading a file and not part of its contents, so they are taken out on both
  // sides before the source and its rewritten copy are compared.
  for (const auto& l : lines(first))
    if (l.rfind("warning ", 0) != 0) a.push_back(l);
  for (const auto& l : lines(ours))
    if (l.rfind("warning ", 0) != 0) b.push_back(l);
  EXPECT_EQ(b, a);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RewrittenFixture,
                         ::testing::Values("openpyxl_features.xlsx", "openpyxl_plain.xlsx",
                                           "lo_csv.xlsx", "lo_ods.xlsx"));

TEST(WritePeers, LibreOfficeConvertsToTheSameValues) {
  if (!have_soffice()) GTEST_SKIP() << "LibreOffice is not installed";
  TempDir dir;
  auto bytes = sample_bytes();
  ASSERT_FALSE(bytes.empty());
  auto rows = libreoffice_csv(dir, "sample", bytes);
  ASSERT_FALSE(rows.empty()) << "LibreOffice wrote no csv";
  auto wb = xlsx_sample::sample_workbook();
  // The csv holds a single sheet, the first, so the comparison is made against that one.
  const auto& sh = *wb.sheets[0];
  // Counts the cells whose value was really compared. Skipped and empty cells do not add to it, so
  // the check after the loops fails if too little was covered.
  std::size_t compared = 0;
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t j = 0; j < rows[i].size(); ++j) {
      // Csv rows and columns count from 0 like the model's cells, so the indexes carry over as
      // they are: row 9, column 0 is A10.
      auto r = static_cast<std::uint32_t>(i), c = static_cast<std::uint32_t>(j);
      // This LibreOffice has no SEQUENCE: it recalculates the dynamic array to #NAME?.
      if (c == 0 && r >= 9 && r <= 11) continue;
      // The second cell of the legacy array formula in C10:C11 is LibreOffice's own result.
      if (c == 2 && r == 10) {
        EXPECT_EQ(rows[i][j], "40");
        continue;
      }
      const auto* cell = sh.cells.get(r, c);
      // A position without a stored cell must be empty in the csv too, which catches values that
      // end up in the wrong place.
      if (!cell) {
        EXPECT_EQ(rows[i][j], "") << "row " << i << " column " << j;
        continue;
      }
      if (cell->value.is_number()) {
        // Compared as numbers: a percent cell comes out as its percent text.
        std::string f = rows[i][j];
        // A text of 25% is read as 25 and divided by 100, giving the 0.25 the model stores.
        // Without the scale a percent cell would be off by that factor.
        double scale = 1;
        if (!f.empty() && f.back() == '%') {
          f.pop_back();
          scale = 100;
        }
        char* end = nullptr;
        double got = std::strtod(f.c_str(), &end);
        // The whole text must be used up by strtod. A number shown in another format, such as
        // 01/08/2024, stops at the slash and fails here instead of being compared as 1.
        EXPECT_TRUE(!f.empty() && end && *end == 0)
            << "row " << i << " column " << j << ": " << rows[i][j];
        EXPECT_NEAR(got / scale, cell->value.as_number(), 1e-9) << "row " << i << " column " << j;
        ++compared;
        continue;
      }
      // Values that are not numbers are compared by the text the model displays for them.
      std::string v = cell->value.display();
      EXPECT_EQ(rows[i][j], v) << "row " << i << " column " << j;
      ++compared;
    }
  EXPECT_GT(compared, 25u);
}

// A sheet part of many deflate blocks, deflated on several threads and joined into one
// stream, opens in LibreOffice with every value and formula result in place.
TEST(WritePeers, LibreOfficeReadsASheetDeflatedInBlocks) {
  if (!have_soffice()) GTEST_SKIP() << "LibreOffice is not installed";
  cellwright_formula::install_model_syntax();
  cellwright_model::workbook::Workbook wb;
  auto& sh = *wb.sheet_mut(0);
  constexpr std::uint32_t kRows = 20000;
  for (std::uint32_t r = 0; r < kRows; ++r) {
    using cellwright_core::value::Value;
    namespace cell = cellwright_model::cell;
    sh.set_cell(r, 0, cell::Cell(Value::number(r * 3 + 1)));
    // The texts repeat after 977 rows, so row index 977 holds "item 0" again and the same strings
    // are used from many cells.
    sh.set_cell(r, 1, cell::Cell(Value::text("item " + std::to_string(r % 977))));
    // The formula is stored together with its result, which must agree with column A. For r = 5 it
    // is A6*2, A6 holds 16 and the stored value is 32.
    sh.set_cell(
        r, 2,
        cell::Cell(Value::number((r * 3 + 1) * 2.0), cell::FormulaRef::make(cell::Formula::create(
                                                         "A" + std::to_string(r + 1) + "*2"))));
  }
  cellwright_xlsx::write::Options options;
  options.threads = 8;
  auto bytes = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx, options);
  ASSERT_TRUE(bytes.ok()) << bytes.error().display();
  const auto parts = write_check::unzip(*bytes);
  // Makes sure the test covers what it is meant to: the sheet's XML must be longer than four
  // deflate blocks, or there would be little to join.
  ASSERT_GT(parts["xl/worksheets/sheet1.xml"].size(), 4 * cellwright_xlsx::package::kDeflateBlock);

  TempDir dir;
  auto rows = libreoffice_csv(dir, "blocks", *bytes);
  // An assertion, because the loop below indexes rows up to kRows.
  ASSERT_EQ(rows.size(), kRows);
  for (std::uint32_t r = 0; r < kRows; ++r) {
    // Whole rows are compared, so an extra or a lost column fails as well as a wrong value. For r
    // = 5 the row is 16, item 5, 32.
    const std::vector<std::string> want = {std::to_string(r * 3 + 1),
                                           "item " + std::to_string(r % 977),
                                           std::to_string((r * 3 + 1) * 2)};
    // Stops at the first wrong row; a shift in the stream would otherwise report thousands of
    // them.
    ASSERT_EQ(rows[r], want) << "row " << r + 1;
  }
}

TEST(WritePeers, XmllintAndZipinfoAcceptThePackage) {
  if (!have("command -v xmllint") || !have("command -v zipinfo"))
    GTEST_SKIP() << "xmllint or zipinfo missing";
  TempDir dir;
  auto bytes = sample_bytes();
  ASSERT_FALSE(bytes.empty());
  fs::path file = save(dir.path, "sample.xlsx", bytes);
  auto parts = write_check::unzip(bytes);
  ASSERT_GT(parts.order.size(), 10u);
  std::size_t n = 0;
  for (const auto& name : parts.order) {
    // Part names hold slashes and brackets, so the files get plain numbered names, and the part's
    // real name goes into the failure message.
    fs::path p = dir.path / ("part" + std::to_string(n++) + ".xml");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before xmllint opens it.
    std::ofstream(p, std::ios::binary) << parts[name];
    // Error output is joined to the result, so an empty text means the part was accepted without a
    // word.
    EXPECT_EQ(run("xmllint --noout " + p.string() + " 2>&1"), "") << name;
  }
  std::string info = run("zipinfo " + file.string());
  std::vector<std::string> entries;
  for (const auto& l : lines(info)) {
    // In this listing the lines of entries begin with "-"; the header and the totals do not. The
    // length test comes first, so l[0] exists.
    if (l.size() < 10 || l[0] != '-') continue;
    // Entries must be deflated and carry the earliest date the zip format can hold, so the time of
    // saving leaves no mark in the package.
    EXPECT_NE(l.find(" defN 80-Jan-01 00:00 "), std::string::npos) << l;
    // The name is what follows the last space, which works because these part names contain none.
    entries.push_back(l.substr(l.rfind(' ') + 1));
  }
  // The entries must be the same as in our own reading, and in the same order.
  EXPECT_EQ(entries, parts.order);
  ASSERT_GE(entries.size(), 6u);
  EXPECT_EQ(entries[0], "[Content_Types].xml");
  EXPECT_EQ(entries[1], "_rels/.rels");
  std::string verbose = run("zipinfo -v " + file.string());
  std::size_t attrs = 0;
  for (const auto& l : lines(verbose)) {
    if (l.find("non-MSDOS external file attributes:") == std::string::npos) continue;
    // No file permissions may be stored: the attributes outside the MS-DOS ones must be zero.
    EXPECT_NE(l.find("000000 hex"), std::string::npos) << l;
    ++attrs;
  }
  // One such line per entry; without this count a change in zipinfo's wording would let the loop
  // above pass with nothing checked.
  EXPECT_EQ(attrs, entries.size());
}

// A workbook as Excel writes one: plain formulas whose ranges Excel intersects implicitly, a
// legacy and a dynamic array formula, texts with a carriage return and a C1 control character,
// a newer function Excel stores without prefix, and a formula that names another workbook.
cellwright_xlsx::package::Bytes excel_written() {
  const std::string ns = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string rel =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  // Builds a number cell: at "C1" and 5 it gives <c r="C1"><v>5</v></c>.
  const auto num = [](const char* at, int v) {
    return std::string("<c r=\"") + at + "\"><v>" + std::to_string(v) + "</v></c>";
  };
  std::string data;
  // The formula stands in column A, while G7:J7 covers columns G to J of one row. Intersecting the
  // two finds no cell, hence the saved #VALUE!.
  data += "<row r=\"1\"><c r=\"A1\" t=\"e\"><f>C7+G7:J7</f><v>#VALUE!</v></c>" + num("C1", 5) +
          "</row>";
  data += "<row r=\"2\"><c r=\"A2\" t=\"e\"><f>SQRT(B2:F3)</f><v>#VALUE!</v></c>" + num("B2", 4) +
          num("C2", 9) + num("D2", 16) + num("E2", 25) + num("F2", 36) + "</row>";
  // Global4 is the array constant {1,2,3;4,5,6} defined in the workbook part, and a plain formula
  // shows its first value, 1.
  data += "<row r=\"3\"><c r=\"A3\"><f>Global4</f><v>1</v></c>" + num("B3", 1) + num("C3", 2) +
          num("D3", 3) + num("E3", 4) + num("F3", 5) + "</row>";
  // The sum has the saved value 105: row 2 gives 4+9+16+25+36 = 90 and row 3 gives 1+2+3+4+5 = 15.
  // C4 spells its intersection out with _xlfn.SINGLE, unlike A1 and A2.
  data +=
      "<row r=\"4\"><c r=\"A4\"><f>SUM(B2:F3)</f><v>105</v></c>"
      "<c r=\"B4\" t=\"b\"><f>AND(INDIRECT(\"C1:C3\"))</f><v>1</v></c>"
      "<c r=\"C4\" t=\"e\"><f>SUMPRODUCT(_xlfn.SINGLE(B2:F2))</f><v>#VALUE!</v></c></row>";
  // An array formula without a cm attribute is the legacy kind. Its saved value is twice the sum
  // of row 2: 2 * 90 = 180.
  data += "<row r=\"5\"><c r=\"A5\"><f t=\"array\" ref=\"A5\">SUM(B2:F2*2)</f><v>180</v></c></row>";
  // The same t="array" with cm="1" marks a dynamic array formula. This attribute is what tells A6
  // from A5 when the file is read.
  data +=
      "<row r=\"6\"><c r=\"A6\" cm=\"1\"><f t=\"array\" "
      "ref=\"A6\">SUM(B2:B3)</f><v>5</v></c></row>";
  // A cell of type s holds an index into the shared strings: A7 is string 0, the one with the
  // carriage return, and A8 is string 1.
  data += "<row r=\"7\"><c r=\"A7\" t=\"s\"><v>0</v></c>" + num("C7", 1) + num("G7", 1) +
          num("H7", 2) + num("I7", 3) + num("J7", 4) + "</row>";
  data += "<row r=\"8\"><c r=\"A8\" t=\"s\"><v>1</v></c></row>";
  // A9 stores its function bare and B9 with the _xlfn. prefix, so both spellings are read. The
  // saved 45299 is 8 January 2024, five working days after the 1st.
  data +=
      "<row r=\"9\"><c "
      "r=\"A9\"><f>NETWORKDAYS.INTL(DATE(2024,1,1),DATE(2024,1,31),1)</f><v>23</v></c>"
      "<c r=\"B9\"><f>_xlfn.WORKDAY.INTL(DATE(2024,1,1),5,1)</f><v>45299</v></c></row>";
  // A10 refers to a cell of another workbook through [1]. In B10 the same characters stand inside
  // a quoted text, so that formula must not be taken for an external one.
  data +=
      "<row r=\"10\"><c r=\"A10\"><f>[1]Prices!A1*2</f><v>84</v></c>"
      "<c r=\"B10\"><f>\"[1]\"&amp;C1</f><v>0</v></c></row>";
  cellwright_xlsx::package::ZipOut z;
  // In the shared strings _x000D_ is the file format's escape for a carriage return, since an XML
  // parser turns a bare one into a newline. The bytes C2 85 are the control character U+0085 in
  // UTF-8, and 7F stands in the text as it is.
  const std::vector<std::pair<std::string, std::string>> parts = {
      {"[Content_Types].xml",
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Default Extension=\"rels\" "
       "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Override PartName=\"/xl/workbook.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/"
       ">"
       "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
       "<Override PartName=\"/xl/sharedStrings.xml\" "
       "ContentType=\"application/"
       "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
       "</Types>"},
      {"_rels/.rels", rel + "<Relationship Id=\"rId1\" Type=\"" + ns +
                          "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml",
       "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + ns +
           "\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
           "<externalReferences><externalReference r:id=\"rId3\"/></externalReferences>"
           "<definedNames><definedName name=\"Global4\">{1,2,3;4,5,6}</definedName>"
           "</definedNames></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       rel + "<Relationship Id=\"rId1\" Type=\"" + ns +
           "/worksheet\" Target=\"worksheets/sheet1.xml\"/>" + "<Relationship Id=\"rId2\" Type=\"" +
           ns + "/sharedStrings\" Target=\"sharedStrings.xml\"/>" +
           "<Relationship Id=\"rId3\" Type=\"" + ns +
           "/externalLink\" Target=\"externalLinks/externalLink1.xml\"/>" + "</Relationships>"},
      {"xl/sharedStrings.xml", "<sst xmlns=\"" + main +
                                   "\" count=\"2\" uniqueCount=\"2\">"
                                   "<si><t xml:space=\"preserve\">line_x000D_\nnext</t></si>"
                                   "<si><t>x\xC2\x85y\x7Fz</t></si></sst>"},
      {"xl/worksheets/sheet1.xml",
       "<worksheet xmlns=\"" + main + "\"><sheetData>" + data + "</sheetData></worksheet>"},
  };
  for (const auto& [name, text] : parts) (void)z.add(name, text);
  // finish is called on an rvalue and uses up the archive, hence the move.
  return std::move(z).finish().value();
}

// The form of a read formula, as a word.
std::string form_of(const cellwright_model::cell::Cell* c) {
  // A cell that does not exist counts as a value too, so callers may pass what get returned
  // without a check.
  if (!c || !c->formula) return "value";
  // Tested before the file form, so a legacy array formula gives "array" whatever form it carries.
  if (c->formula->array()) return "array";
  switch (c->formula->file_form()) {
    case cellwright_model::cell::FileForm::Plain:
      return "plain";
    case cellwright_model::cell::FileForm::DynamicArray:
      return "dynamic";
    default:
      return "none";
  }
}

// Read, saved and read again, every cell keeps its formula's form and text and its value;
// the saved XML spells texts and functions as Excel does.
// The dump tool writes whole files or nothing: through a link it replaces the linked file and
// keeps the link, and a file without write permission is refused and kept.
TEST(DumpToolWrite, FollowsLinksAndRefusesReadOnlyFiles) {
  TempDir dir;
  const std::string src = std::string(PLV_TEST_DATA_DIR) + "/openpyxl_plain.xlsx";
  fs::create_directory(dir.path / "real");
  { std::ofstream(dir.path / "real" / "out.xlsx") << "old"; }
  // A relative target is resolved from the folder of the link, so it leads to real/out.xlsx
  // wherever the temporary folder lies.
  fs::create_symlink("real/out.xlsx", dir.path / "link.xlsx");
  const std::string link = (dir.path / "link.xlsx").string();
  ASSERT_EQ(run(std::string(XLSX_DUMP_EXE) + " --write " + link + " " + src), "");
  // Writing a new file and renaming it onto the given path would have replaced the link itself.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(run(std::string(XLSX_DUMP_EXE) + " " + link),
            run(std::string(XLSX_DUMP_EXE) + " " + src));
  // Just out.xlsx may be left in the folder: a temporary file of the write must not stay behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path / "real"), fs::directory_iterator()), 1);
  // Takes the write permission from the target, while its folder stays writable. A rename into the
  // folder would still succeed, so the refusal has to come from the file's own permission.
  fs::permissions(dir.path / "real" / "out.xlsx", fs::perms::owner_read);
  const auto before = fs::file_size(dir.path / "real" / "out.xlsx");
  // The message names the path as given, not the link's target. 256 is the raw wait status of a
  // process that exited with code 1.
  EXPECT_EQ(run(std::string(XLSX_DUMP_EXE) + " --write " + link + " " + src + " 2>&1"),
            "cannot write " + link + ": Permission denied\n\nexit status 256");
  EXPECT_EQ(fs::file_size(dir.path / "real" / "out.xlsx"), before);
}

// LibreOffice saves a filtered database range as a table part with no style; read and saved
// again, the table keeps its place, its columns and its filter buttons but gains no style, so
// openpyxl (like Excel) finds it plain.
TEST(SaveKeepsResults, ATableLibreOfficeWroteWithoutAStyleIsSavedWithoutOne) {
  if (!have_soffice()) GTEST_SKIP() << "LibreOffice is not installed";
  if (!have_openpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
  TempDir dir;
  const auto cell = [](const std::string& text) {
    return "<table:table-cell office:value-type=\"string\"><text:p>" + text +
           "</text:p></table:table-cell>";
  };
  // The value stands twice: the attribute is the number itself, and the paragraph is the text
  // shown for it.
  const auto number = [](int v) {
    return "<table:table-cell office:value-type=\"float\" office:value=\"" + std::to_string(v) +
           "\"><text:p>" + std::to_string(v) + "</text:p></table:table-cell>";
  };
  // A flat OpenDocument file is one XML text, so the source can be written here without a zip. The
  // database range Sales covers A1:B3, the header and two rows, and displays its filter buttons.
  std::ofstream(dir.path / "ranges.fods")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
         "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\" "
         "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">"
         "<office:body><office:spreadsheet><table:table table:name=\"Sheet1\">"
      << "<table:table-row>" << cell("Region") << cell("Units") << "</table:table-row>"
      << "<table:table-row>" << cell("North") << number(3) << "</table:table-row>"
      << "<table:table-row>" << cell("South") << number(5) << "</table:table-row>"
      << "</table:table><table:database-ranges><table:database-range table:name=\"Sales\" "
         "table:target-range-address=\"Sheet1.A1:Sheet1.B3\" "
         "table:display-filter-buttons=\"true\"/></table:database-ranges>"
         "</office:spreadsheet></office:body></office:document>\n";
  std::string profile = "-env:UserInstallation=file://" + (dir.path / "profile").string();
  run("timeout 180 soffice " + profile + " --headless --convert-to xlsx --outdir " +
      dir.path.string() + " " + (dir.path / "ranges.fods").string() + " >/dev/null 2>&1");
  const auto theirs = slurp(dir.path / "ranges.xlsx");
  ASSERT_FALSE(theirs.empty()) << "LibreOffice wrote no ranges.xlsx";
  auto read = cellwright_xlsx::read::read_xlsx(theirs);
  ASSERT_TRUE(read.ok()) << read.error().display();
  // Checks first that the range did arrive as a table; without one the later comparison would say
  // nothing about styles.
  ASSERT_EQ(read->workbook.sheets.at(0)->tables.size(), 1u);
  auto written =
      cellwright_xlsx::write::write_xlsx(read->workbook, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(written.ok());
  fs::path ours = save(dir.path, "ours.xlsx", *written);
  // The script is passed to the shell in single quotes, so it uses double quotes for its own
  // strings. It prints name, range, column names, whether there is a filter, and the style's name
  // or "no style".
  EXPECT_EQ(run("/usr/bin/python3 -W ignore -c '"
                "import openpyxl,sys\n"
                "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                "for t in ws.tables.values():\n"
                "  s=t.tableStyleInfo\n"
                "  print(t.displayName, t.ref, [c.name for c in t.tableColumns],"
                " t.autoFilter is not None, s.name if s else \"no style\")\n"
                "' " + ours.string()),
            "Sales A1:B3 ['Region', 'Units'] True no style\n");
}

TEST(SaveKeepsResults, FormulaFormsTextsAndLinksSurviveARoundTrip) {
  const auto original = excel_written();
  auto first = cellwright_xlsx::read::read_xlsx(original);
  ASSERT_TRUE(first.ok()) << first.error().display();
  auto written =
      cellwright_xlsx::write::write_xlsx(first->workbook, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(written.ok());
  auto second = cellwright_xlsx::read::read_xlsx(*written);
  ASSERT_TRUE(second.ok()) << second.error().display();
  const auto& a = *first->workbook.sheets[0];
  const auto& b = *second->workbook.sheets[0];
  struct Expect {
    const char* cell;
    const char* form;
  };
  // A10 is "value" because its formula refers to another workbook: reading drops the formula and
  // keeps the saved 84. B10 stays plain, as its [1] is text.
  const Expect forms[] = {{"A1", "plain"}, {"A2", "plain"}, {"A3", "plain"},  {"A4", "plain"},
                          {"B4", "plain"}, {"C4", "plain"}, {"A5", "array"},  {"A6", "dynamic"},
                          {"A9", "plain"}, {"B9", "plain"}, {"A10", "value"}, {"B10", "plain"}};
  for (const Expect& e : forms) {
    const auto at = *cellwright_core::addr::CellRef::parse(e.cell);
    const auto* ca = a.cells.get(at.row, at.col);
    const auto* cb = b.cells.get(at.row, at.col);
    // Both readings are held against the same table, so a form lost in the first reading is not
    // hidden by the second one agreeing with it.
    EXPECT_EQ(form_of(ca), e.form) << e.cell;
    EXPECT_EQ(form_of(cb), e.form) << e.cell;
    ASSERT_TRUE(ca && cb) << e.cell;
    EXPECT_EQ(ca->input_text(), cb->input_text()) << e.cell;
  }
  EXPECT_EQ(b.value(9, 0), cellwright_core::value::Value::number(84));  // the saved value
  // Where a plain formula intersects implicitly it shows "@", and the save writes it plain
  // again; an "@" the plain form cannot spell stays the file's explicit function.
  struct Spelled {
    const char* cell;
    const char* shown;
    const char* in_file;
  };
  // The "@" appears where a single value is expected, as in SQRT, but not in SUM, which takes the
  // whole range. SUMPRODUCT takes ranges as well, so without an explicit SINGLE in the file C4
  // would read back as a formula over all of B2:F2.
  const Spelled spelled[] = {
      {"A1", "=C7+@G7:J7", "<f>C7+G7:J7</f>"},
      {"A2", "=SQRT(@B2:F3)", "<f>SQRT(B2:F3)</f>"},
      {"A3", "=@Global4", "<f>Global4</f>"},
      {"A4", "=SUM(B2:F3)", "<f>SUM(B2:F3)</f>"},
      {"C4", "=SUMPRODUCT(@B2:F2)", "<f>SUMPRODUCT(_xlfn.SINGLE(B2:F2))</f>"},
  };
  const auto saved = write_check::unzip(*written);
  const std::string& sheet = saved["xl/worksheets/sheet1.xml"];
  for (const Spelled& e : spelled) {
    const auto at = *cellwright_core::addr::CellRef::parse(e.cell);
    const auto* c = a.cells.get(at.row, at.col);
    ASSERT_TRUE(c) << e.cell;
    EXPECT_EQ(c->input_text(), e.shown) << e.cell;
    EXPECT_NE(sheet.find(std::string("<c r=\"") + e.cell + "\""), std::string::npos) << e.cell;
    // Searches the whole sheet, with the tags included, so the formula must match from start to
    // end and without added attributes on f.
    EXPECT_NE(sheet.find(e.in_file), std::string::npos) << e.cell << "\n" << sheet;
  }
  // Row 6, column 0 is A7: the escape has become a real carriage return in the model, and it
  // survived the save.
  EXPECT_EQ(b.value(6, 0).as_text(), "line\r\nnext");
  EXPECT_EQ(b.value(7, 0).as_text(), "x\xC2\x85y\x7Fz");
  EXPECT_NE(sheet.find("<f>NETWORKDAYS.INTL("), std::string::npos) << sheet;
  // B9 came in with the _xlfn. prefix and must go out bare; the <f> in the searched text rules out
  // a prefix in front of the name.
  EXPECT_NE(sheet.find("<f>WORKDAY.INTL("), std::string::npos) << sheet;
  const std::string& sst = saved["xl/sharedStrings.xml"];
  EXPECT_NE(sst.find("line_x000D_\nnext"), std::string::npos) << sst;
  EXPECT_NE(sst.find("x\xC2\x85y\x7Fz"), std::string::npos) << sst;
  // The lost formula of A10 must be reported on reading, or the user would not learn that 84 no
  // longer recalculates.
  bool warned = false;
  for (const auto& w : first->warnings)
    warned = warned || w.find("other workbooks") != std::string::npos;
  EXPECT_TRUE(warned);
}

// LibreOffice, recalculating every formula on loading, computes the same values from the
// original and from our save of it.
TEST(SaveKeepsResults, LibreOfficeComputesTheSameFromTheOriginalAndTheSave) {
  if (!have_soffice()) GTEST_SKIP() << "LibreOffice is not installed";
  TempDir dir;
  auto first = cellwright_xlsx::read::read_xlsx(excel_written());
  ASSERT_TRUE(first.ok());
  auto written =
      cellwright_xlsx::write::write_xlsx(first->workbook, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(written.ok());
  save(dir.path, "original.xlsx", excel_written());
  save(dir.path, "saved.xlsx", *written);
  // A profile that recalculates xlsx files on loading instead of showing their saved values.
  const fs::path profile = dir.path / "profile";
  // LibreOffice looks for this settings file in the user folder of its profile, so it must be in
  // place before the first start.
  fs::create_directories(profile / "user");
  std::ofstream(profile / "user" / "registrymodifications.xcu")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oor:items "
         "xmlns:oor=\"http://openoffice.org/2001/registry\" "
         "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
         "<item oor:path=\"/org.openoffice.Office.Calc/Formula/Load\"><prop "
         "oor:name=\"OOXMLRecalcMode\" "
         "oor:op=\"fuse\"><value>0</value></prop></item></oor:items>\n";
  const std::string env = "-env:UserInstallation=file://" + profile.string();
  // One run converts both, which saves a start of LibreOffice.
  run("timeout 240 soffice " + env + " --headless --convert-to csv --outdir " + dir.path.string() +
      " " + (dir.path / "original.xlsx").string() + " " + (dir.path / "saved.xlsx").string() +
      " >/dev/null 2>&1");
  const auto a = slurp(dir.path / "original.csv");
  const auto b = slurp(dir.path / "saved.csv");
  // Checked before the comparison, since two missing files would otherwise parse to equal, empty
  // tables.
  ASSERT_FALSE(a.empty()) << "LibreOffice wrote no csv";
  auto ra = parse_csv(std::string(a.begin(), a.end()));
  auto rb = parse_csv(std::string(b.begin(), b.end()));
  ASSERT_EQ(ra.size(), rb.size());
  // The index counts from 0, so i == 9 is row 10 and i == 8 is row 9.
  for (std::size_t i = 0; i < ra.size(); ++i) {
    // Row 10 names another workbook, which only the original links: its formula computes
    // nothing in LibreOffice, where the save keeps the value Excel computed.
    if (i == 9) continue;
    // B9 is stored with the "_xlfn." prefix, which LibreOffice does not know (#NAME?); the
    // save writes it bare, as Excel does, and LibreOffice computes it.
    if (i == 8) {
      // Equal lengths are required first, because the fields are then picked by index.
      ASSERT_EQ(rb[i].size(), ra[i].size());
      EXPECT_EQ(ra[i][0], rb[i][0]);
      EXPECT_EQ(ra[i][1], "#NAME?");
      // The date form of 45299, the value saved for this cell in the original.
      EXPECT_EQ(rb[i][1], "01/08/2024");
      continue;
    }
    EXPECT_EQ(ra[i], rb[i]) << "row " << i + 1;
  }
  // Proves that rows 9 and 10, which have their own rules, were really there. Both tables have the
  // same length, so rb[9] below is valid too.
  ASSERT_GT(ra.size(), 9u);
  EXPECT_EQ(rb[9].at(0), "84");
}

// Kept content through a read and a save: the parts come back byte for byte, every XML part
// passes xmllint, openpyxl opens the file with the chart sheet in its place, and LibreOffice
// still finds the custom document properties in what we wrote.
struct KeptFixture {
  std::string file;
  std::vector<std::string> sheet_names;  // as openpyxl lists them
  std::string property;                  // a custom property name LibreOffice must keep
};

class KeptThroughSave : public ::testing::TestWithParam<KeptFixture> {};

// Collects the kept parts' contents, the workbook's first and then those of the sheets in order.
// Names are left out, so a save may rename a part, but a change in its bytes or its order shows.
std::vector<std::string> kept_bytes(const cellwright_model::workbook::Workbook& wb) {
  std::vector<std::string> out;
  auto add = [&](const cellwright_model::preserved::Preserved& k) {
    for (const auto& p : k.parts) out.emplace_back(p.data->begin(), p.data->end());
  };
  // A null pointer means that nothing was kept at this level.
  if (wb.kept) add(*wb.kept);
  for (const auto& sh : wb.sheets)
    if (sh->kept) add(*sh->kept);
  return out;
}

TEST_P(KeptThroughSave, PeersOpenWhatWeWrite) {
  const KeptFixture& f = GetParam();
  TempDir dir;
  auto src = slurp(std::string(PLV_TEST_DATA_DIR) + "/" + f.file);
  ASSERT_FALSE(src.empty());
  auto first = cellwright_xlsx::read::read_xlsx(src);
  ASSERT_TRUE(first) << first.error().display();
  // Warnings as such are allowed, but not one saying that content was dropped or what is kept on
  // save.
  for (const auto& w : first->warnings)
    EXPECT_TRUE(w.find("dropped") == std::string::npos &&
                w.find("kept on save") == std::string::npos)
        << w;
  // Without kept content the comparison of bytes below could pass on two empty lists.
  ASSERT_TRUE(first->workbook.kept);
  auto written =
      cellwright_xlsx::write::write_xlsx(first->workbook, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(written) << written.error().display();
  auto again = cellwright_xlsx::read::read_xlsx(*written);
  ASSERT_TRUE(again);
  EXPECT_EQ(kept_bytes(again->workbook), kept_bytes(first->workbook));
  // Kept binary parts (printer settings) are no XML; every other part must be.
  for (const auto& [name, text] : write_check::unzip(*written).text)
    if (name.ends_with(".xml") || name.ends_with(".rels")) {
      EXPECT_EQ(write_check::expat_error(text), "") << name;
    }

  fs::path out = save(dir.path, "kept.xlsx", *written);
  fs::path parts = dir.path / "parts";
  // Unpacked with unzip and not with our own reader, so the archive is also opened by a foreign
  // program before xmllint sees the parts.
  run("unzip -q -o " + out.string() + " -d " + parts.string());
  std::string lint =
      run("cd " + parts.string() +
          " && find . -name '*.xml' -o -name '*.rels' | sort | xargs xmllint --noout 2>&1");
  EXPECT_EQ(lint, "");

  // openpyxl and LibreOffice are optional here: a missing one leaves out its own block, and the
  // checks above still count.
  if (have_openpyxl()) {
    std::string names =
        run("/usr/bin/python3 -c \"import openpyxl,sys; "
            "print('|'.join(openpyxl.load_workbook(sys.argv[1]).sheetnames))\" " +
            out.string() + " 2>&1");
    // Joined in the way the script prints them, for example "Data|Sales chart|Notes", so a chart
    // sheet in the wrong place changes the text.
    std::string want;
    for (const auto& n : f.sheet_names) want += (want.empty() ? "" : "|") + n;
    EXPECT_EQ(names, want + "\n");
  }
  if (have_soffice()) {
    // A folder of its own, because the converted file is again called kept.xlsx and would
    // otherwise collide with our file.
    fs::path lo = dir.path / "lo";
    std::string profile = "-env:UserInstallation=file://" + (dir.path / "profile").string();
    run("timeout 180 soffice " + profile + " --headless --convert-to xlsx --outdir " + lo.string() +
        " " + out.string() + " >/dev/null 2>&1");
    auto converted = slurp(lo / "kept.xlsx");
    ASSERT_FALSE(converted.empty()) << "LibreOffice could not convert our file";
    auto p = write_check::unzip(converted);
    // Looks into the file LibreOffice wrote, not into ours: the property is there only if
    // LibreOffice read it from our package.
    EXPECT_NE(p["docProps/custom.xml"].find("name=\"" + f.property + "\""), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, KeptThroughSave,
                         ::testing::Values(KeptFixture{"kept_openpyxl.xlsx",
                                                       {"Data", "Sales chart", "Notes"},
                                                       "Project"},
                                           KeptFixture{"kept_lo.xlsx", {"Figures"}, "Reviewer"}),
                         [](const auto& info) {
                           // Names each test after its file without the ending, as in
                           // kept_openpyxl; GoogleTest allows letters, digits and underscores in
                           // such names, so the dot has to go.
                           return info.param.file.substr(0, info.param.file.find('.'));
                         });

}  // namespace write_peers_test
