// The OpenDocument data import against small content documents written in the test.
#include <gtest/gtest.h>

#include "cellwright_core/date.h"
#include "cellwright_xlsx/ods.h"
#include "test_package.h"

namespace ods_test {

using cellwright_xlsx::ods::read_ods;

// Content of the package's mimetype part. The reader refuses a package without that part ("missing
// or invalid ODS mimetype"), so even the case that leaves out content.xml supplies it to reach the
// later check.
constexpr const char* kMime = "application/vnd.oasis.opendocument.spreadsheet";

// Adds no office:spreadsheet element itself, so a test can pass none or two of them and still get
// a well-formed document. The XML declaration is exactly 38 characters long, and the document type
// case cuts it off with substr(38); a change to the declaration must change that number too.
std::string content(const std::string& spreadsheet) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<office:document-content "
         "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
         "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
         "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\">"
         "<office:body>" +
         spreadsheet + "</office:body></office:document-content>";
}

std::string sheets(const std::string& tables) {
  return "<office:spreadsheet>" + tables + "</office:spreadsheet>";
}

// Name and rows go in unescaped, so callers write their own entities and must keep double quotes
// out of the name.
std::string table(const std::string& name, const std::string& rows) {
  return "<table:table table:name=\"" + name + "\">" + rows + "</table:table>";
}

// Builds the package in memory. The manifest part is added only when text is given for it, so most
// tests also show that a package without one still reads.
cellwright_xlsx::package::Bytes ods(const std::string& content_xml,
                                    const std::string& manifest = "") {
  test_package::Parts parts = {{"mimetype", kMime}, {"content.xml", content_xml}};
  if (!manifest.empty()) parts.emplace_back("META-INF/manifest.xml", manifest);
  return test_package::zip(parts);
}

cellwright_xlsx::package::Bytes one(const std::string& rows) {
  return ods(content(sheets(table("S", rows))));
}

// Success comes back as "(read)", so a broken document that is unexpectedly accepted shows up as a
// plain text mismatch in the test output.
std::string err(const cellwright_xlsx::package::Bytes& b) {
  auto r = read_ods(b);
  return r ? "(read)" : r.error().display();
}

// Owns the workbook, so references taken through s() stay valid only as long as this object does.
// format() follows a cell's style id into the workbook's shared style table and looks only at the
// first sheet.
struct Read {
  cellwright_model::workbook::Workbook wb;
  std::vector<std::string> warnings;
  const cellwright_model::sheet::Sheet& s(std::size_t i = 0) const { return *wb.sheets[i]; }
  std::string format(std::uint32_t r, std::uint32_t c) const {
    return wb.styles.get(s().style_id(r, c)).num_fmt.text();
  }
};

Read ok(const cellwright_xlsx::package::Bytes& b) {
  auto r = read_ods(b);
  if (!r) {
    // ADD_FAILURE records the error and lets the function go on to return a value; a fatal ASSERT_
    // macro would not compile here, because it needs a function returning void.
    ADD_FAILURE() << r.error().display();
    return {};
  }
  return {std::move(r->workbook), std::move(r->warnings)};
}

// One row with one cell for each form of value, so the column numbers in the checks follow the
// order of the cells in the XML. Inserting a cell shifts every check after it.
TEST(OdsImport, ValuesOfEveryTypeWithTheirFormats) {
  const auto r = ok(one(
      "<table:table-row>"
      "<table:table-cell office:value-type=\"float\" office:value=\"-2.5e1\"/>"
      "<table:table-cell office:value-type=\"percentage\" office:value=\"0.25\"/>"
      "<table:table-cell office:value-type=\"date\" office:date-value=\"2024-02-29\"/>"
      "<table:table-cell office:value-type=\"date\" office:date-value=\"2024-03-01T13:45:30.25\"/>"
      "<table:table-cell office:value-type=\"time\" office:time-value=\"PT36H\"/>"
      "<table:table-cell office:value-type=\"time\" office:time-value=\"-PT36H\"/>"
      "<table:table-cell office:value-type=\"time\" office:time-value=\"P1D\"/>"
      "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\"/>"
      "<table:table-cell office:value-type=\"string\" "
      "office:string-value=\"attr\"><text:p>shown</text:p></table:table-cell>"
      "<table:table-cell office:value-type=\"currency\" office:value=\"3\" "
      "table:formula=\"of:=1+2\"/>"
      "</table:table-row>"));
  const auto& s = r.s();
  EXPECT_EQ(s.value(0, 0).as_number(), -25);
  EXPECT_EQ(s.value(0, 1).as_number(), 0.25);
  EXPECT_EQ(r.format(0, 1), "0.00%");
  const double leap = *cellwright_core::date::serial_from_ymd(
      cellwright_core::date::DateSystem::D1900, 2024, 2, 29);
  EXPECT_EQ(s.value(0, 2).as_number(), leap);
  EXPECT_EQ(r.format(0, 2), "yyyy-mm-dd");
  // 1 March is the day after the leap day, hence leap + 1. The time is 46800 + 2700 + 30.25 =
  // 49530.25 seconds, divided by 86400 to give a fraction of a day. The comparison allows a few
  // units of rounding because the importer may add the parts in another order.
  EXPECT_DOUBLE_EQ(s.value(0, 3).as_number(), leap + 1 + (13 * 3600 + 45 * 60 + 30.25) / 86400);
  EXPECT_EQ(r.format(0, 3), "yyyy-mm-dd hh:mm:ss.000");
  // Durations are stored in days: 36 hours / 24 = 1.5. The bracketed [h] in the format keeps
  // counting past 24, so the cell shows 36 hours and not 12.
  EXPECT_EQ(s.value(0, 4).as_number(), 1.5);
  EXPECT_EQ(r.format(0, 4), "[h]:mm:ss.000");
  EXPECT_EQ(s.value(0, 5).as_number(), -1.5);
  EXPECT_EQ(s.value(0, 6).as_number(), 1);
  EXPECT_EQ(s.value(0, 7).as_bool(), true);
  // The office:string-value attribute wins over the paragraph, whose text is "shown".
  EXPECT_EQ(s.value(0, 8).as_text(), "attr");
  EXPECT_EQ(s.value(0, 9).as_number(), 3);
  // The formula cell keeps its cached result, 3, as a plain value, and the formula itself is
  // dropped.
  EXPECT_FALSE(s.cells.get(0, 9)->formula);
  // Formats are derived once and shared.
  EXPECT_EQ(s.style_id(0, 4), s.style_id(0, 5));
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_TRUE(r.warnings[0].starts_with("ODS data-only import:"));
}

// The text for a value that can't be converted is chosen in steps: the cell's paragraph if it has
// one, else the raw attribute, else a bracketed placeholder that differs for formula cells and
// other cells.
TEST(OdsImport, UnsupportedValuesKeepTheirText) {
  const auto r = ok(one(
      "<table:table-row>"
      "<table:table-cell table:formula=\"of:=1/0\" office:value-type=\"float\" "
      "calcext:value-type=\"error\"><text:p>#DIV/0!</text:p></table:table-cell>"
      "<table:table-cell table:formula=\"of:=X()\"/>"
      "<table:table-cell office:value-type=\"mystery\"/>"
      "<table:table-cell office:value-type=\"date\" "
      "office:date-value=\"2023-02-30\"><text:p>30.2.</text:p></table:table-cell>"
      "<table:table-cell office:value-type=\"date\" office:date-value=\"2023-01-01T10:00:00Z\"/>"
      "<table:table-cell office:value-type=\"time\" office:time-value=\"PT\"/>"
      "<table:table-cell office:value-type=\"time\" office:time-value=\"P\"/>"
      "</table:table-row>"));
  const auto& s = r.s();
  // calcext:value-type="error" marks the cell as an error although office:value-type says float,
  // and the shown text is kept.
  EXPECT_EQ(s.value(0, 0).as_text(), "#DIV/0!");
  EXPECT_EQ(s.value(0, 1).as_text(), "[Unavailable ODS formula result]");
  EXPECT_EQ(s.value(0, 2).as_text(), "[Unsupported ODS value]");
  // 30 February has the right shape but is no real date, so the paragraph is used and not a serial
  // rolled over into March.
  EXPECT_EQ(s.value(0, 3).as_text(), "30.2.");
  // The trailing Z keeps this from being taken as a date. With no paragraph to show, the
  // attribute's text is kept unchanged.
  EXPECT_EQ(s.value(0, 4).as_text(), "2023-01-01T10:00:00Z");
  // "PT", like "P" below, is a duration with no amounts in it, and is kept as text, not read as
  // zero.
  EXPECT_EQ(s.value(0, 5).as_text(), "PT");
  EXPECT_EQ(s.value(0, 6).as_text(), "P");
  // Seven cells fall back to text but add a single warning between them, after the general
  // data-only one.
  ASSERT_EQ(r.warnings.size(), 2u);
  EXPECT_TRUE(r.warnings[1].starts_with("Some ODS values or formula caches were unsupported"));
}

TEST(OdsImport, ParagraphTextIsCollapsedAndJoined) {
  const auto r = ok(one(
      "<table:table-row>"
      "<table:table-cell><text:p/><text:p>  a \n  b  </text:p></table:table-cell>"
      "<table:table-cell><text:p>x<text:s text:c=\"3\"/>y</text:p></table:table-cell>"
      "<table:table-cell><text:p>x <text:s text:c=\"3\"/>y</text:p></table:table-cell>"
      "<table:table-cell><text:p><text:span>in</text:span> <text:a>link</text:a>"
      "<office:annotation><text:p>note</text:p></office:annotation>"
      "<text:tab/>t<text:line-break/>l</text:p>"
      "<table:table><table:table-row><table:table-cell><text:p>nested</text:p></table:table-cell>"
      "</table:table-row></table:table></table:table-cell>"
      "<table:table-cell><text:p>&lt;&amp;&#x41;<![CDATA[<c>]]></text:p></table:table-cell>"
      "</table:table-row>"));
  const auto& s = r.s();
  // The empty first paragraph still counts as a line, hence the leading newline. In the second,
  // runs of white space, the line break included, shrink to one space and both ends are trimmed.
  EXPECT_EQ(s.value(0, 0).as_text(), "\na b");
  EXPECT_EQ(s.value(0, 1).as_text(), "x   y");
  // The literal space is kept and the three from text:s are added to it, giving four; collapsing
  // must not swallow spaces written as text:s.
  EXPECT_EQ(s.value(0, 2).as_text(), "x    y");
  // Text inside spans and links belongs to the cell, while the annotation and the nested table add
  // nothing to it.
  EXPECT_EQ(s.value(0, 3).as_text(), "in link\tt\nl");
  EXPECT_EQ(s.value(0, 4).as_text(), "<&A<c>");
}

TEST(OdsImport, RepeatsSpansAndSheetNames) {
  const auto r = ok(ods(content(sheets(
      table(
          "'Q1'",
          "<table:table-row table:number-rows-repeated=\"2\">"
          "<table:table-cell table:number-columns-repeated=\"2\" office:value-type=\"float\" "
          "office:value=\"1\"/>"
          "<table:table-cell "
          "table:number-columns-spanned=\"2\"><text:p>m</text:p></table:table-cell>"
          "<table:covered-table-cell/>"
          "<table:table-cell table:number-columns-repeated=\"16000\"/>"
          "</table:table-row>"
          "<table:table-row-group><table:table-row>"
          "<table:table-cell table:number-rows-spanned=\"2\"><text:p>v</text:p></table:table-cell>"
          "</table:table-row></table:table-row-group>"
          "<table:table-row "
          "table:number-rows-repeated=\"1048553\"><table:table-cell/></table:table-row>") +
      table("Q1", "")))));
  const auto& s = r.s();
  // The quotes around 'Q1' are removed first, which makes the second sheet's name a duplicate, so
  // that one gets the suffix (2).
  EXPECT_EQ(s.name, "Q1");
  EXPECT_EQ(r.s(1).name, "Q1 (2)");
  // Two repeated rows of three filled cells make six, and "v" is the seventh. The covered cell,
  // the 16000 blank columns and the 1048553 blank rows store nothing.
  EXPECT_EQ(s.cells.len(), 7u);
  EXPECT_EQ(s.value(1, 1).as_number(), 1);
  EXPECT_EQ(s.value(1, 2).as_text(), "m");
  ASSERT_EQ(s.merges.size(), 3u);  // one per repeated row, and the row span
  EXPECT_EQ(s.merges[0].a1(), "C1:D1");
  EXPECT_EQ(s.merges[1].a1(), "C2:D2");
  EXPECT_EQ(s.merges[2].a1(), "A3:A4");
  EXPECT_EQ(r.warnings.back(),
            "Some ODS sheet names were shortened or renamed to valid, unique XLSX sheet names.");
}

// 1000 rows of 1000 cells reach the limit of 1,000,000 exactly, which is still allowed. The extra
// text cell is number 1,000,001 and fails the whole import.
TEST(OdsImport, AMillionCellsPassAndOneMoreFails) {
  const std::string block =
      "<table:table-row table:number-rows-repeated=\"1000\">"
      "<table:table-cell table:number-columns-repeated=\"1000\" office:value-type=\"float\" "
      "office:value=\"1\"/></table:table-row>";
  const auto r = ok(one(block));
  EXPECT_EQ(r.s().cells.len(), 1000000u);
  EXPECT_EQ(err(one(block + "<table:table-row><table:table-cell><text:p>x</text:p>"
                            "</table:table-cell></table:table-row>")),
            "the file is too large: ODS expands beyond the import limit (1 million cells, "
            "100000 merges or 64 MiB of text)");
}

TEST(OdsImport, BrokenDocumentsGiveTheirMessages) {
  const std::string big = "the file is too large: ";
  const std::string xml = "the file contains invalid XML: ODS: ";
  const std::string invalid = "the file is not a valid spreadsheet: ";
  const std::string cell_v = "office:value-type=\"float\" office:value=\"1\"";
  // Several counts sit just past a sheet of 1048576 rows by 16384 columns. In the last column case
  // each repeat is within bounds alone, but 400 + 16000 = 16400 is not. The repeated merged cell
  // would cover A1:B1 and then B1:C1, sharing B1.
  struct Case {
    const char* what;
    cellwright_xlsx::package::Bytes file;
    std::string message;
  } cases[] = {
      {"column span past the sheet",
       one("<table:table-row><table:table-cell "
           "table:number-columns-spanned=\"16385\"/></table:table-row>"),
       big + "ODS repeat or span exceeds worksheet bounds"},
      {"row repeat of 0", one("<table:table-row table:number-rows-repeated=\"0\"/>"),
       big + "ODS repeat or span exceeds worksheet bounds"},
      {"repeat that is not a number", one("<table:table-row table:number-rows-repeated=\"x1\"/>"),
       invalid + "invalid ODS repeat or span count"},
      {"repeated merged cell",
       one("<table:table-row><table:table-cell table:number-columns-spanned=\"2\" "
           "table:number-columns-repeated=\"2\"><text:p>a</text:p></table:table-cell></"
           "table:table-row>"),
       invalid + "repeated ODS cells have overlapping merges"},
      {"value past the last row",
       one("<table:table-row table:number-rows-repeated=\"1048577\"><table:table-cell " + cell_v +
           "/></table:table-row>"),
       big + "ODS exceeds worksheet height"},
      {"value past the last column",
       one("<table:table-row><table:table-cell table:number-columns-repeated=\"400\"/>"
           "<table:table-cell table:number-columns-repeated=\"16000\" " +
           cell_v + "/></table:table-row>"),
       big + "ODS row exceeds worksheet width"},
      {"no spreadsheet", ods(content("")), xml + "incomplete ODS document"},
      {"two spreadsheets", ods(content(sheets(table("a", "")) + sheets(table("b", "")))),
       xml + "multiple spreadsheets in one document"},
      {"document type",
       ods("<!DOCTYPE x [<!ENTITY a \"aaaa\">]>" + content(sheets(table("a", ""))).substr(38)),
       xml + "DOCTYPE is not supported"},
      {"undeclared entity",
       one("<table:table-row><table:table-cell><text:p>&bogus;</text:p>"
           "</table:table-cell></table:table-row>"),
       xml + "unsupported XML entity"},
      {"wrong root", ods("<x/>"), xml + "expected one office:document-content root"},
      {"no sheets", ods(content(sheets(""))), invalid + "ODS contains no worksheets"},
      {"text space count",
       one("<table:table-row><table:table-cell><text:p>a<text:s text:c=\"-1\"/>"
           "</text:p></table:table-cell></table:table-row>"),
       xml + "invalid digit found in string"},
      {"encrypted",
       ods(content(sheets(table("a", ""))),
           "<manifest:manifest "
           "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
           "<manifest:file-entry><manifest:encryption-data/></manifest:file-entry></"
           "manifest:manifest>"),
       invalid + "encrypted ODS files are not supported"},
      {"no mimetype", test_package::zip({{"content.xml", content(sheets(table("a", "")))}}),
       invalid + "missing or invalid ODS mimetype"},
      {"no content", test_package::zip({{"mimetype", kMime}}),
       invalid + "ODS content.xml is missing"},
  };
  // EXPECT_EQ does not stop the loop, so one run reports every failing case, each labelled by its
  // what text.
  for (const auto& c : cases) EXPECT_EQ(err(c.file), c.message) << c.what;
}

TEST(OdsImport, DeepNestingIsRefused) {
  std::string deep;
  // The tags are balanced, so the depth alone causes the error, and x is no ODS element, so the
  // depth limit also covers elements the importer has no use for.
  for (int i = 0; i < 300; ++i) deep += "<x>";
  for (int i = 0; i < 300; ++i) deep += "</x>";
  EXPECT_EQ(err(ods(content(sheets(deep)))),
            "the file contains invalid XML: ODS: XML nested too deeply");
}

}  // namespace ods_test
