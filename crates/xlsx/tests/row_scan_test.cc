#include <gtest/gtest.h>

#include <tuple>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

#include "cellwright_xlsx/sheet_read.h"
#include "cellwright_xlsx/xml.h"
#include "sheet_read/workers.h"
#include "test_package.h"

namespace row_scan_test {

using cellwright_xlsx::sheet_read::RowScanner;
using cellwright_xlsx::sheet_read::RowView;
using cellwright_xlsx::xml::El;
using cellwright_xlsx::xml::RawOffer;
using cellwright_xlsx::xml::RawStep;
using Kind = RawStep::Kind;

RawOffer offer(std::string_view text, bool final) {
  return RawOffer{text, final, cellwright_xlsx::xml::kMaxDepth - 1,
                  cellwright_xlsx::xml::kMaxLiveNodes};
}

// What the element parser counts for a tree: each element and each attribute.
std::size_t nodes_of(const El& e) {
  std::size_t n = 1 + e.attrs.size();
  for (const El& c : e.children) n += nodes_of(c);
  return n;
}

std::string describe(const RowView& v) {
  const auto o = [](const std::optional<std::string_view>& s) {
    return s ? "[" + std::string(*s) + "]" : std::string("-");
  };
  std::string out = "row r" + o(v.r) + " ht" + o(v.ht) + " ch" + o(v.custom_height) + " h" +
                    o(v.hidden) + " co" + o(v.collapsed) + " ol" + o(v.outline_level) + " cf" +
                    o(v.custom_format) + " s" + o(v.s);
  for (const auto& c : v.cells) {
    out += " | c r" + o(c.r) + " s" + o(c.s) + " t" + o(c.t) + " vm" + o(c.vm) +
           (c.cm ? " cm" : "") + " v" + o(c.v) + " is" + o(c.is);
    if (c.has_f) out += " f[" + std::string(c.f) + "] ft" + o(c.f_t) + o(c.f_ref) + o(c.f_si);
  }
  return out;
}

// Each stored cell: its place, value, style and formula text.
using Entry = std::tuple<std::string, cellwright_core::value::Value, std::uint32_t, std::string>;
std::vector<Entry> cells_of(const cellwright_model::sheet::Sheet& sheet) {
  std::vector<Entry> out;
  sheet.cells.for_each(
      [&out](cellwright_core::addr::CellRef at, const cellwright_model::cell::Cell& c) {
        out.emplace_back(at.a1(), c.value, c.style, c.formula ? c.formula->text() : "-");
      });
  return out;
}

// Rows in the spellings of real writers and the edge cases of the markup that the scanner
// reads itself: each reads exactly as the element parser reads it, counts the same nodes
// against the parse's bound, and is only ever taken whole.
TEST(RowScan, ReadsRowsAsTheElementParserDoes) {
  const std::string rows[] = {
      // Excel, LibreOffice and openpyxl spellings.
      "<row r=\"1\" spans=\"1:3\" x14ac:dyDescent=\"0.25\"><c r=\"A1\" s=\"2\" t=\"s\"><v>0</v>"
      "</c><c r=\"B1\"><v>1.5</v></c><c r=\"C1\" s=\"0\" t=\"e\"><f aca=\"false\">1/0</f>"
      "<v>#DIV/0!</v></c></row>",
      "<x:row r=\"2\"><x:c r=\"A2\"><x:v>3</x:v></x:c></x:row>",
      "<row r=\"3\"><c r=\"B3\"><f t=\"shared\" ref=\"B3:B5\" si=\"0\">A3+1</f><v>2</v></c>"
      "<c r=\"C3\"><f t=\"shared\" si=\"0\"/><v>3</v></c></row>",
      "<row><c r=\"A1\" cm=\"1\"><f t=\"array\" ref=\"A1:A3\">SEQUENCE(3)</f><v>1</v></c>"
      "<c vm=\"1\" r=\"B1\"><v>#VALUE!</v></c></row>",
      // Texts: references, line ends, UTF-8, the format's own escapes in inline strings.
      "<row><c t=\"str\"><v>a&amp;b&lt;&#233;&#x41;&bogus;&amp</v></c></row>",
      "<row><c t=\"str\"><v>a\r\nb\rc</v></c></row>",
      "<row><c t=\"str\"><v>\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80</v></c></row>",
      "<row><c t=\"inlineStr\"><is><t xml:space=\"preserve\"> a </t><t>_x0041_</t></is></c>"
      "<c t=\"inlineStr\"><is/></c><c t=\"inlineStr\"><is><t/></is></c></row>",
      // Shapes: empty elements, no positions, white space, quotes, order, repeats.
      "<row/>",
      "<row><c r=\"A1\" s=\"1\"/><c><v/></c><c><f/></c></row>",
      "<row>\n  <c>\n    <v>1</v>\n  </c>\n</row>",
      "<row ht='30' r='3' customHeight='1' hidden=\"0\" collapsed=\"1\" outlineLevel=\"2\" "
      "customFormat=\"1\" s=\"4\"><c t='b' r='C3'><v>1</v></c></row>",
      "<row r=\"1\" r=\"2\"><c s=\"1\" s=\"2\" t=\"n\" t=\"s\"><v>1</v><v>2</v><f>X</f><f>Y</f>"
      "</c></row>",
      "<row xmlns:x=\"urn:x\" xmlns=\"urn:y\" r=\"4\"><c r=\"A4\" x:r=\"B4\"><v>1</v></c></row>",
      "<row><c>junk<v>1</v>more &amp; \xC3\xA9</c>tail</row>",
      "<row\tr=\"5\"\n><c\r\nr=\"A5\" ><v>1</v></c></row>",
      // Attribute names near the ones read: other letters before "m", longer names, prefixes,
      // and a name that only begins like a namespace declaration.
      "<row xmlnsx=\"1\" y:xmlns=\"2\"><c rm=\"7\" tm=\"8\" vmm=\"9\" v=\"4\" x:t=\"s\" "
      "x:vm=\"1\" cmx=\"1\" rr=\"B1\" r=\"A6\"><v>1</v></c></row>",
  };
  for (const std::string& text : rows) {
    SCOPED_TRACE(text);
    RowScanner scanner;
    RawStep step = scanner.scan(offer(text, true));
    ASSERT_EQ(step.kind, Kind::Taken);
    auto tree = cellwright_xlsx::xml::parse("<w>" + text + "</w>");
    ASSERT_TRUE(tree.ok());
    ASSERT_EQ(tree->children.size(), 1u);
    RowView want;
    std::vector<std::string> texts;
    cellwright_xlsx::sheet_read::view_row(tree->children[0], want, texts);
    EXPECT_EQ(step.used, text.size());
    EXPECT_EQ(describe(scanner.row()), describe(want));
    EXPECT_EQ(scanner.nodes(), nodes_of(tree->children[0]));
    // Cut anywhere, the row waits for the rest of the text, or is left to the element
    // parser at the document's end.
    for (std::size_t n = 1; n < text.size(); ++n) {
      EXPECT_EQ(scanner.scan(offer(std::string_view(text).substr(0, n), false)).kind, Kind::More)
          << n;
      EXPECT_EQ(scanner.scan(offer(std::string_view(text).substr(0, n), true)).kind, Kind::Declined)
          << n;
    }
  }
}

// A cell's value metadata is its "vm" attribute alone, by its local name: other names of two
// letters ending in "m", longer ones and other letters leave the cell a plain value, on one
// thread and on eight.
TEST(RowScan, OnlyTheMetadataAttributeMarksACellPicture) {
  struct Case {
    const char* attrs;
    bool picture;
  };
  const Case cases[] = {
      {"tm=\"1\"", false},  {"rm=\"1\"", false},  {"sm=\"1\"", false},
      {"vmm=\"1\"", false}, {"v=\"1\"", false},   {"vm=\"0\"", false},
      {"vm=\"1\"", true},   {"x:vm=\"1\"", true}, {"tm=\"1\" vm=\"1\"", true},
  };
  for (unsigned threads : {1u, 8u}) {
    for (const Case& c : cases) {
      const auto book = test_package::one_sheet(std::string("<row r=\"1\"><c r=\"A1\" ") + c.attrs +
                                                "><v>5</v></c></row>");
      cellwright_xlsx::read::Options o;
      o.threads = threads;
      const auto read = book.read(o);
      EXPECT_EQ(test_package::has_warning(
                    read.warnings,
                    "some cells have unsupported or missing value metadata; kept their "
                    "scalar fallback (cell pictures may be missing)"),
                c.picture)
          << c.attrs << " on " << threads;
      const std::vector<Entry> cells = cells_of(*read.workbook.sheets[0]);
      ASSERT_EQ(cells.size(), 1u) << c.attrs;
      EXPECT_EQ(std::get<1>(cells[0]), cellwright_core::value::Value::number(5)) << c.attrs;
    }
  }
}

// What the scanner does not read the same way is left to the element parser: markup the
// lenient parser mends, constructs outside the common spelling, bytes that are not UTF-8,
// and rows past the parse's bounds.
TEST(RowScan, DeclinesWhatItDoesNotRead) {
  const std::string rows[] = {
      "<row><!-- note --><c><v>1</v></c></row>",
      "<row><c><v><![CDATA[1]]></v></c></row>",
      "<row><?pi x?></row>",
      "<row><c><v>1</c></row>",
      "<row><c><v>1</v></d></row>",
      "<row><c><extLst/></c></row>",
      "<row><cell/></row>",
      "<row><c t=\"inlineStr\"><is><r><t>a</t></r></is></c></row>",
      "<row r=\"&#49;\"/>",
      "<row r=\"1\nx\"/>",
      "<row r=\"1\tx\"/>",
      "<row r=\"1\rx\"/>",
      "<row r=\"1&amp;\"/>",
      "<row r\xC3\xA9=\"1\"/>",
      "<row x\xC3\xA9:r=\"1\"/>",
      "<row r=1/>",
      "<row r = \"1\"/>",
      "<row hidden/>",
      "<row r=\"1\"s=\"2\"/>",
      "<row / >",
      "<row><c><v>1</v></c></row >",
      "<row><c><v>\xFF</v></c></row>",
      "<row>\xC3</row>",
      "<row r=\"\xC3\xA9\"/>",
      "<r\xC3\xA9w/>",
      "<c r=\"A1\"/>",
      "<rows/>",
  };
  for (const std::string& text : rows) {
    RowScanner scanner;
    EXPECT_EQ(scanner.scan(offer(text, true)).kind, Kind::Declined) << text;
  }
  // A row with more nodes than the parse may still hold, or deeper than it may still open.
  const std::string row = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
  RowScanner scanner;
  ASSERT_EQ(scanner.scan(offer(row, true)).kind, Kind::Taken);
  const std::size_t nodes = scanner.nodes();
  RawOffer tight = offer(row, true);
  tight.node_room = nodes - 1;
  EXPECT_EQ(scanner.scan(tight).kind, Kind::Declined);
  tight.node_room = nodes;
  EXPECT_EQ(scanner.scan(tight).kind, Kind::Taken);
  RawOffer deep = offer(row, true);
  deep.depth_room = 3;
  EXPECT_EQ(scanner.scan(deep).kind, Kind::Declined);
  // A long row cut off is not waited for: the element parser holds it instead.
  std::string long_row = "<row>";
  while (long_row.size() < (5u << 20)) long_row += "<c><v>1</v></c>";
  EXPECT_EQ(scanner.scan(offer(long_row, false)).kind, Kind::Declined);
}

// A sheet whose rows the scanner takes and one whose same rows it declines (each with a
// comment at its end) read into the same cells, rows and warnings.
TEST(RowScan, TakenAndDeclinedRowsReadAlike) {
  const std::string rows[] = {
      "<row r=\"1\" ht=\"30\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>2.5</v></c>"
      "<c r=\"C1\"><f>A1&amp;\"x\"</f><v>0</v></c><c r=\"D1\" t=\"inlineStr\"><is><t>in</t></is>"
      "</c>",
      "<row r=\"2\" customFormat=\"1\" s=\"1\"><c r=\"A2\"><f t=\"shared\" ref=\"A2:A3\" "
      "si=\"0\">B1*2</f><v>5</v></c><c r=\"B2\" t=\"e\"><v>#N/A</v></c><c><v>x</v></c>",
      "<row r=\"3\"><c r=\"A3\"><f t=\"shared\" si=\"0\"/><v>5</v></c><c r=\"B3\"><f "
      "t=\"shared\" si=\"7\"/><v>1</v></c><c r=\"C3\" t=\"d\"><v>2024-01-02</v></c>",
      "<row r=\"0\"><c><v>1</v></c>",
      "<row><c r=\"A5\"><f t=\"array\" ref=\"A5:A6\">B1:B2</f><v>1</v></c>",
      "<row><c r=\"A6\"><v>9</v></c><c r=\"XFE6\"><v>1</v></c>",
  };
  std::string taken, declined;
  for (const std::string& r : rows) {
    taken += r + "</row>";
    declined += r + "<!-- kept apart --></row>";
  }
  auto a = test_package::one_sheet(taken).read();
  auto b = test_package::one_sheet(declined).read();
  const auto& sa = *a.workbook.sheets[0];
  const auto& sb = *b.workbook.sheets[0];
  const std::vector<Entry> cells_a = cells_of(sa);
  // A1 names a shared string the book lacks, C2 is no number, A6 lies under A5's array and
  // XFE6 outside the grid: nine cells stay.
  EXPECT_EQ(cells_a.size(), 9u);
  EXPECT_EQ(cells_a, cells_of(sb));
  EXPECT_EQ(sa.rows.size(), sb.rows.size());
  EXPECT_EQ(a.warnings, b.warnings);
}

// A sheet large enough to be scanned on several threads reads exactly as on one: rows the
// scanner declines (a comment in them), rows whose attribute values hold "</row> <row" (where a cut
// between threads may fall), formulas, shared strings and texts, across the parser's pieces.
TEST(RowScan, RowsReadTheSameOnOneAndManyThreads) {
  std::string rows;
  for (int r = 1; rows.size() < (3u << 20); ++r) {
    const std::string n = std::to_string(r);
    rows += "<row r=\"" + n + "\"";
    if (r % 13 == 0) rows += " spans=\"1:3 </row> <row a='b'>\"";
    rows += ">\n <c r=\"A" + n + "\"><v>" + n + ".25</v></c><c r=\"B" + n +
            "\" t=\"inlineStr\"><is><t>t&amp;" + n + "</t></is></c><c r=\"C" + n + "\"><f>A" + n +
            "*2</f><v>0</v></c>";
    if (r % 97 == 0) rows += "<!-- apart -->";
    if (r % 5 == 0) rows += "<c r=\"D" + n + "\" s=\"1\" t=\"e\"><v>#N/A</v></c>";
    rows += "</row>\n";
  }
  const auto book = test_package::one_sheet(rows);
  cellwright_xlsx::read::Options one, many;
  one.threads = 1;
  many.threads = 8;
  auto a = book.read(one);
  auto b = book.read(many);
  const std::vector<Entry> cells = cells_of(*a.workbook.sheets[0]);
  EXPECT_GT(cells.size(), 60000u);
  EXPECT_EQ(cells, cells_of(*b.workbook.sheets[0]));
  EXPECT_EQ(a.warnings, b.warnings);
}

// A book with three shared strings and three cell styles, for rows built ahead.
test_package::Book styled_book(const std::string& rows) {
  auto b = test_package::one_sheet(rows);
  b.wb_rels.emplace_back("sharedStrings", "sharedStrings.xml");
  b.wb_rels.emplace_back("styles", "styles.xml");
  b.extra.emplace_back("xl/sharedStrings.xml",
                       "<sst><si><t>zero</t></si><si><t>one</t></si><si><t>two</t></si></sst>");
  b.extra.emplace_back("xl/styles.xml",
                       "<styleSheet><fonts><font/><font><b/></font><font><i/></font></fonts>"
                       "<cellXfs><xf/><xf fontId=\"1\"/><xf fontId=\"2\"/></cellXfs></styleSheet>");
  return b;
}

// Rows whose cells are built ahead on the scanning threads and appended whole, and rows beside
// them that the read's state sends cell by cell (a row written twice, cells out of order, a
// cell in another row, an array range, a row style, pending formulas), read exactly as the
// element parser's rows (the same rows with a comment) read cell by cell.
TEST(RowScan, RowsBuiltAheadReadAsCellByCell) {
  const std::string rows[] = {
      // Values of every built type, styles in and past the map, empty cells with and without
      // a style, cells without a position after ones with it.
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>2</v></c><c r=\"B1\" s=\"1\"><v> 2.5 </v></c>"
      "<c t=\"b\"><v>True</v></c><c t=\"b\"><v>1</v></c><c t=\"e\"><v>#FOO!</v></c>"
      "<c t=\"e\"><v>#N/A</v></c><c s=\"2\"/><c/><c s=\"9\"><v>-0</v></c>"
      "<c t=\"s\"><v>-1</v></c><c t=\"s\"><v>+1</v></c><c t=\"n\"><v>1e3</v></c>",
      // Value metadata that leads to no picture.
      "<row r=\"4\"><c r=\"A4\" vm=\"1\"><v>3</v></c><c r=\"B4\" vm=\"0\"><v>4</v></c>",
      // Warnings: a missing shared string, a number that does not read.
      "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>3</v></c><c r=\"B2\"><v>x</v></c>",
      "<row r=\"3\"><c r=\"A3\"><v>3</v></c><c r=\"B3\"><v>33</v></c>",
      // Row 3 again: its cells replace the first ones.
      "<row r=\"3\"><c r=\"B3\"><v>34</v></c><c r=\"C3\" t=\"s\"><v>0</v></c>",
      // Columns going back, and a cell placed in another row.
      "<row r=\"5\"><c r=\"C5\"><v>1</v></c><c r=\"A5\"><v>2</v></c>",
      "<row r=\"6\"><c r=\"A6\"><v>1</v></c><c r=\"B9\"><v>2</v></c>",
      // A pending formula, then a built row after it, then a row before it.
      "<row r=\"20\"><c r=\"A20\"><f>1+1</f><v>2</v></c><c r=\"B20\"><v>7</v></c>",
      "<row r=\"21\"><c r=\"A21\"><v>21</v></c>",
      "<row r=\"15\"><c r=\"A15\"><v>15</v></c><c r=\"A20\"><v>-20</v></c>",
      // A row style makes empty cells of its style go unstored.
      "<row r=\"22\" customFormat=\"1\" s=\"1\"><c r=\"A22\" s=\"1\"/><c r=\"B22\" "
      "s=\"2\"/><c r=\"C22\" s=\"1\"><v>1</v></c>",
      // Plain formulas (one with an entity, empty ones), their text results, inline texts,
      // dates, a text too long to share.
      "<row r=\"23\"><c r=\"A23\"><f>A1&gt;2</f><v>1</v></c><c r=\"B23\" t=\"str\" "
      "s=\"2\"><f>TEXT(A1,\"0\")</f><v>_x0041_b</v></c><c t=\"inlineStr\"><is><t>in</t>"
      "</is></c><c t=\"inlineStr\"><v>v_x0042_</v></c><c t=\"d\"><v>2024-02-29T12:00:00</v>"
      "</c><c t=\"d\"/><c t=\"str\"/><c><f/><v>3</v></c><c><f>=</f><v>4</v></c><c t=\"d\">"
      "<v> </v></c><c t=\"str\"><v>" +
          std::string(70, 'x') + "</v></c><c t=\"inlineStr\"/>",
      "<row r=\"24\"><c r=\"A24\" t=\"str\"><f>TEXT(A2,\"0\")</f><v>_x0041_b</v></c>"
      "<c r=\"B24\"><f t=\"normal\">A2&gt;2</f><v>0</v></c>",
      // A date that does not read warns; a shared formula depends on its master.
      "<row r=\"25\"><c r=\"A25\" t=\"d\"><v>2024-13-01</v></c>",
      "<row r=\"26\"><c r=\"A26\"><f t=\"shared\" ref=\"A26:A27\" si=\"0\">B26+1</f>"
      "<v>1</v></c>",
      "<row r=\"27\"><c r=\"A27\"><f t=\"shared\" si=\"0\"/><v>1</v></c><c r=\"B27\"><f>"
      "A27</f><v>1</v></c>",
      // An array range: the rows after it go cell by cell, and its members are emptied.
      "<row r=\"30\"><c r=\"A30\"><f t=\"array\" ref=\"A30:A31\">B1:B2</f><v>1</v></c>",
      "<row r=\"31\"><c r=\"A31\"><v>9</v></c><c r=\"B31\"><v>8</v></c>",
  };
  std::string taken, declined;
  for (const std::string& r : rows) {
    taken += r + "</row>";
    declined += r + "<!-- apart --></row>";
  }
  const auto by_cell = styled_book(declined).read();
  const std::vector<Entry> expected = cells_of(*by_cell.workbook.sheets[0]);
  // Spot checks that the reading the built rows are compared with is the right one.
  const auto has = [&expected](const std::string& at) {
    for (const Entry& e : expected)
      if (std::get<0>(e) == at) return true;
    return false;
  };
  EXPECT_TRUE(has("G1"));   // empty with a style
  EXPECT_FALSE(has("H1"));  // empty without
  EXPECT_TRUE(has("B9"));
  EXPECT_FALSE(has("A31"));
  EXPECT_FALSE(has("A22"));
  EXPECT_TRUE(has("K23"));   // the long text
  EXPECT_FALSE(has("F23"));  // an empty date
  EXPECT_TRUE(has("A27"));
  EXPECT_TRUE(test_package::has_warning(by_cell.warnings, "some date cells could not be read"));
  for (unsigned threads : {1u, 8u}) {
    cellwright_xlsx::read::Options o;
    o.threads = threads;
    const auto built = styled_book(taken).read(o);
    EXPECT_EQ(cells_of(*built.workbook.sheets[0]), expected) << threads;
    EXPECT_EQ(built.warnings, by_cell.warnings) << threads;
    EXPECT_EQ(built.workbook.sheets[0]->rows.size(), by_cell.workbook.sheets[0]->rows.size());
  }
}

// A read's state over an empty package, with three shared strings and three styles.
std::unique_ptr<cellwright_xlsx::read::Ctx> bare_ctx(bool links_books) {
  static const cellwright_xlsx::package::Bytes empty = test_package::zip({{"a.xml", "<a/>"}});
  auto ctx = std::make_unique<cellwright_xlsx::read::Ctx>(
      std::move(cellwright_xlsx::package::Package::open(empty).value()));
  for (const char* t : {"zero", "one", "two"})
    ctx->shared_strings.push_back(std::make_shared<const std::string>(t));
  ctx->style_ids = {0, 5, 7};
  ctx->external_books = links_books;
  return ctx;
}

// Which rows the scanning threads build: rows of values of every type, plain formulas parsed
// ahead, texts and dates; not rows with a formula of another kind, one naming another
// workbook (when the workbook links others), a picture, or a cell whose reading warns. A row
// built reads into the same cells, warnings and budget counts (cells and formula nodes) as the
// same row read cell by cell.
TEST(RowScan, BuildsRowsOfFormulasTextsAndDatesAhead) {
  struct Case {
    std::string row;
    bool built;
    bool names_book = false;  // not built when the workbook links others
  };
  const Case cases[] = {
      {"<row r=\"1\"><c r=\"A1\"><f>SUM(B1:B9)*2</f><v>3</v></c><c r=\"B1\" t=\"s\"><v>1</v>"
       "</c><c r=\"C1\" t=\"str\"><f>TEXT(A1,\"0\")</f><v>3</v></c></row>",
       true},
      {"<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t><t>_x0042_</t></is></c><c "
       "t=\"str\"><v>c&amp;d</v></c><c t=\"inlineStr\"/></row>",
       true},
      {"<row r=\"1\"><c t=\"d\"><v>2024-01-02</v></c><c t=\"d\"><v>12:30</v></c><c "
       "t=\"d\"/><c t=\"d\"><v></v></c></row>",
       true},
      {"<row r=\"1\"><c><f/><v>1</v></c><c><f> = </f><v>2</v></c><c><f t=\"normal\">1+1</f>"
       "</c></row>",
       true},
      {"<row r=\"1\"><c><f>[1]Sheet1!A1</f><v>5</v></c></row>", true, true},
      {"<row r=\"1\"><c><f>'[2]My sheet'!A1+1</f><v>5</v></c></row>", true, true},
      {"<row r=\"1\"><c t=\"b\"><v>1</v></c><c t=\"e\"><v>#N/A</v></c><c t=\"n\"><v>2</v></c>"
       "<c t=\"b\"/><c t=\"e\"/><c t=\"s\"/><c t=\"n\"/></row>",
       true},
      // Types the reader does not know, some beginning like ones it does.
      {"<row r=\"1\"><c t=\"ss\"><v>1</v></c></row>", false},
      {"<row r=\"1\"><c t=\"nn\"><v>1</v></c></row>", false},
      {"<row r=\"1\"><c t=\"\"><v>1</v></c></row>", false},
      {"<row r=\"1\"><c t=\"S\"><v>1</v></c></row>", false},
      {"<row r=\"1\"><c t=\"d\"><v>yesterday</v></c></row>", false},
      {"<row r=\"1\"><c><f t=\"shared\" ref=\"A1:A2\" si=\"0\">B1</f><v>1</v></c></row>", false},
      {"<row r=\"1\"><c><f t=\"array\" ref=\"A1\">B1:B2</f><v>1</v></c></row>", false},
      {"<row r=\"1\"><c><f t=\"dataTable\" ref=\"A1\"/><v>1</v></c></row>", false},
      {"<row r=\"1\"><c vm=\"1\"><f>B1</f><v>1</v></c></row>", false},
      {"<row r=\"1\"><c t=\"s\"><v>9</v></c><c><f>B1</f></c></row>", false},
  };
  for (const bool links : {false, true}) {
    for (const Case& c : cases) {
      RowScanner scanner;
      ASSERT_EQ(scanner.scan(offer(c.row, true)).kind, Kind::Taken) << c.row;
      cellwright_xlsx::sheet_read::FormulaParser parser;
      cellwright_xlsx::sheet_read::read_ahead(scanner.rows(), &parser);
      auto built_ctx = bare_ctx(links);
      auto by_cell = bare_ctx(links);
      cellwright_xlsx::sheet_read::Interner texts(16);
      std::vector<cellwright_xlsx::sheet_read::BuiltRow> built;
      cellwright_xlsx::sheet_read::build_ahead(*built_ctx, scanner.rows(), texts, built);
      ASSERT_EQ(built.size(), 1u);
      EXPECT_EQ(built[0].built, c.built && !(links && c.names_book)) << links << " " << c.row;
      cellwright_model::sheet::Sheet a{"a"}, b{"b"};
      cellwright_xlsx::sheet_read::RowState sa, sb;
      ASSERT_TRUE(
          cellwright_xlsx::sheet_read::read_row(*built_ctx, a, sa, scanner.row(), built[0]));
      ASSERT_TRUE(cellwright_xlsx::sheet_read::read_row(*by_cell, b, sb, scanner.row()));
      ASSERT_TRUE(cellwright_xlsx::sheet_read::settle_formulas(*by_cell, b, sb));
      EXPECT_EQ(cells_of(a), cells_of(b)) << c.row;
      EXPECT_EQ(built_ctx->report.warnings(), by_cell->report.warnings()) << c.row;
      EXPECT_EQ(built_ctx->budget.cells, by_cell->budget.cells) << c.row;
      EXPECT_EQ(built_ctx->budget.formula_nodes, by_cell->budget.formula_nodes) << c.row;
    }
  }
}

// Rows built ahead count against the read's budget in the order of reading cell by cell: a
// formula's nodes, then its cell. Where the cell bound and the node bound both trip at the
// same formula cell, the nodes are named, on one thread as on eight.
TEST(RowScan, BuiltRowsCountFormulaNodesBeforeTheirCells) {
  std::string rows;
  for (int r = 1; r <= 40; ++r) {
    const std::string n = std::to_string(r);
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>1</v></c><c r=\"B" + n + "\"><f>A" + n +
            "+1</f><v>2</v></c></row>";
  }
  const auto book = test_package::one_sheet(rows);
  cellwright_xlsx::read::Options probe;
  probe.threads = 1;
  const auto whole = book.read(probe);
  ASSERT_EQ(cells_of(*whole.workbook.sheets[0]).size(), 80u);
  // "A1+1" is three nodes; row 30's formula is the 60th cell and brings the nodes to 90.
  struct Limits {
    std::uint64_t cells, nodes;
    const char* names;
  };
  const Limits limits[] = {
      {59, 89, "more than 89 formula nodes"},
      {59, 1000, "more than 59 cells"},
      {58, 89, "more than 58 cells"},
      {1000, 89, "more than 89 formula nodes"},
  };
  for (unsigned threads : {1u, 8u}) {
    for (const Limits& l : limits) {
      cellwright_xlsx::read::Options o;
      o.threads = threads;
      o.budget.cells = l.cells;
      o.budget.formula_nodes = l.nodes;
      auto bytes = book.bytes();
      auto r = cellwright_xlsx::read::read_xlsx(bytes, o);
      ASSERT_FALSE(r) << l.cells << " " << l.nodes;
      EXPECT_NE(r.error().display().find(l.names), std::string::npos)
          << threads << ": " << r.error().display();
    }
  }
}

// A sheet large enough for several threads, of rows built ahead with rows read cell by cell
// among them (formulas, declined rows, a late warning), reads as the element parser reads it,
// on one thread and on eight.
TEST(RowScan, BuiltRowsReadTheSameOnOneAndManyThreads) {
  std::string taken, declined;
  for (int r = 1; taken.size() < (3u << 20); ++r) {
    const std::string n = std::to_string(r);
    std::string row = "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + ".5</v></c><c r=\"B" +
                      n + "\" t=\"s\" s=\"" + std::to_string(r % 3) + "\"><v>" +
                      std::to_string(r % 3) + "</v></c><c r=\"C" + n + "\" t=\"b\"><v>" +
                      std::to_string(r % 2) + "</v></c>";
    if (r % 101 == 0) row += "<c r=\"D" + n + "\"><f>A" + n + "*2</f><v>0</v></c>";
    if (r == 20000) row += "<c r=\"E" + n + "\" t=\"s\"><v>7</v></c>";
    if (r % 37 == 0) row += "<!-- apart -->";
    taken += row + "</row>";
    declined += row + "<!-- apart --></row>";
  }
  const auto by_cell = styled_book(declined).read();
  const std::vector<Entry> expected = cells_of(*by_cell.workbook.sheets[0]);
  EXPECT_GT(expected.size(), 70000u);
  EXPECT_TRUE(
      test_package::has_warning(by_cell.warnings, "some cells refer to missing shared strings"));
  for (unsigned threads : {1u, 8u}) {
    cellwright_xlsx::read::Options o;
    o.threads = threads;
    const auto built = styled_book(taken).read(o);
    EXPECT_EQ(cells_of(*built.workbook.sheets[0]), expected) << threads;
    EXPECT_EQ(built.warnings, by_cell.warnings) << threads;
  }
}

// The scanning threads: every task runs once, whichever thread takes it; each batch's results
// are there in order; a task's exception comes back to the caller once the batch has stopped,
// and the threads go on to the next batch.
TEST(RowScan, WorkersRunEachTaskOnceAndCarryFailuresBack) {
  using cellwright_xlsx::sheet_read::Workers;
  using cellwright_xlsx::sheet_read::WorkersBatch;
  Workers workers(3);
  for (std::size_t count : {1u, 2u, 7u, 64u}) {
    std::vector<std::atomic<int>> runs(count);
    const std::function<void(std::size_t)> task = [&runs](std::size_t k) { runs[k] += 1; };
    WorkersBatch batch(workers, count, task);
    for (std::size_t k = 0; k < count; ++k) {
      workers.wait(k);
      EXPECT_EQ(runs[k].load(), 1) << count << " " << k;
    }
  }
  std::vector<std::atomic<int>> runs(16);
  const std::function<void(std::size_t)> failing = [&runs](std::size_t k) {
    runs[k] += 1;
    if (k == 5) throw std::runtime_error("task 5");
  };
  {
    WorkersBatch batch(workers, runs.size(), failing);
    for (std::size_t k = 0; k < 5; ++k) workers.wait(k);
    EXPECT_THROW(workers.wait(5), std::runtime_error);
    for (std::size_t k = 0; k < runs.size(); ++k) EXPECT_EQ(runs[k].load(), 1) << k;
  }
  std::atomic<int> after{0};
  const std::function<void(std::size_t)> again = [&after](std::size_t) { after += 1; };
  {
    WorkersBatch batch(workers, 4, again);
    workers.wait(3);
  }
  EXPECT_EQ(after.load(), 4);
}

// A caller waiting for a task that a helper holds runs the tasks nobody has taken yet, those
// after it included, instead of idling: here the helper's task 0 can only end once task 1 has
// run, and the one helper is busy with it, so only the waiting caller can run task 1.
TEST(RowScan, WorkersCallerRunsLaterTasksWhileItWaits) {
  using cellwright_xlsx::sheet_read::Workers;
  using cellwright_xlsx::sheet_read::WorkersBatch;
  Workers workers(1);
  std::atomic<bool> first_started{false};
  std::atomic<bool> second_ran{false};
  std::atomic<bool> first_saw_second{false};
  const auto caller = std::this_thread::get_id();
  std::atomic<bool> second_on_caller{false};
  const std::function<void(std::size_t)> task = [&](std::size_t k) {
    if (k == 0) {
      first_started = true;
      // Bounded, so that a caller that only waits fails the test instead of hanging it.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!second_ran && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      first_saw_second = second_ran.load();
    } else {
      second_on_caller = std::this_thread::get_id() == caller;
      second_ran = true;
    }
  };
  WorkersBatch batch(workers, 2, task);
  // Task 0 is the helper's before the caller waits for it.
  while (!first_started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  workers.wait(0);
  EXPECT_TRUE(first_saw_second);
  EXPECT_TRUE(second_on_caller);
  workers.wait(1);
}

}  // namespace row_scan_test
