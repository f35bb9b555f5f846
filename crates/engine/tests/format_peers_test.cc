// Cell formats against real peers: a workbook python3-openpyxl writes holds numbers and texts
// under number formats (sections, conditions, colours, locale tags, fractions, scientific and
// elapsed time, text sections) and under conditional formats (font colours, fills, colour
// scales, stop-if-true and priorities, a rule's own number format). It is printed to PDF and
// read back the way a reader meets the page: poppler gives each cell's words and place, the
// page's pixels their colour and the fill behind them. LibreOffice prints the same workbook,
// and the workbook as Cellwright saves it, where it shows a case as Excel does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine_fixture.h"

namespace format_peers_test {

using engine_fixture::Json;
using engine_fixture::ok;
using engine_fixture::run;

// Beside LibreOffice and openpyxl, poppler reads the pages and PIL their pixels.
bool have_readers() {
  return std::filesystem::exists("/usr/bin/pdftotext") &&
         std::filesystem::exists("/usr/bin/pdftoppm") &&
         run("/usr/bin/python3 -c 'import PIL' 2>&1").empty();
}

// One cell of the workbook: its value and number format as openpyxl writes them (Python
// literals), the conditional-format rule laid on it (a Python expression adding rules to the
// cell `c`, empty for none), and what a reader sees: the words, their colour and the fill
// behind them (RRGGBB). `peer` is false where LibreOffice shows the case otherwise than Excel
// does (it truncates a time's seconds, has no colour 3 of the palette, ignores a locale's
// system date, draws the bright green of its own palette, and lets one rule win a cell).
struct Case {
  const char* value;
  const char* format;
  const char* rule;
  const char* text;
  const char* colour;
  const char* fill;
  bool peer;
};

// Rules: `add(rule, dxf)` adds a cellIs or expression rule to the cell with a font colour,
// boldness and fill; `scale` is a three-stop colour scale over the block of cells it names.
const Case kCases[] = {
    {"-3.5", "0.00;[Red]-0.00", "", "-3.50", "FF0000", "FFFFFF", true},
    {"-1234.5", "#,##0.00_);[Red](#,##0.00)", "", "(1,234.50)", "FF0000", "FFFFFF", true},
    {"50", "[<100][Blue]0;[>=1000][Red]#,##0;0.0", "", "50", "0000FF", "FFFFFF", true},
    {"1500", "[<100][Blue]0;[>=1000][Red]#,##0;0.0", "", "1,500", "FF0000", "FFFFFF", true},
    {"500", "[<100][Blue]0;[>=1000][Red]#,##0;0.0", "", "500.0", "000000", "FFFFFF", true},
    {"3.14159", "# ?\?/??", "", "3 14/99", "000000", "FFFFFF", true},
    {"0.3", "# ?/8", "", "2/8", "000000", "FFFFFF", true},
    {"12345", "##0.0E+0", "", "12.3E+3", "000000", "FFFFFF", true},
    {"0.000123", "0.0E+00", "", "1.2E-04", "000000", "FFFFFF", true},
    {"1.5", "[h]:mm:ss", "", "36:00:00", "000000", "FFFFFF", true},
    {"0.0625", "[mm]:ss", "", "90:00", "000000", "FFFFFF", true},
    {"45000.5678", "h:mm:ss", "", "13:37:38", "000000", "FFFFFF", false},
    {"'hi'", "0;-0;\"zero\";@\"!\"", "", "hi!", "000000", "FFFFFF", true},
    {"0", "0;-0;\"zero\";@\"!\"", "", "zero", "000000", "FFFFFF", true},
    {"45000", "[$-409]mmmm d, yyyy", "", "March 15, 2023", "000000", "FFFFFF", true},
    {"45000", "[$-x-sysdate]dddd, mmmm dd, yyyy", "", "Wednesday, March 15, 2023", "000000",
     "FFFFFF", false},
    {"1234.5", "[$\u20ac-407] #,##0.00", "", "\u20ac 1,234.50", "000000", "FFFFFF", true},
    {"1234", "[$\u00a5-411]#,##0", "", "\u00a51,234", "000000", "FFFFFF", true},
    {"1234567", "#,##0.0,,\"M\"", "", "1.2M", "000000", "FFFFFF", true},
    {"-12.5", "_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"??_);_(@_)", "", "$ (12.50)", "000000",
     "FFFFFF", true},
    {"0.75", "h:mm AM/PM", "", "6:00 PM", "000000", "FFFFFF", true},
    {"2", "[=1]\"one\";[=2]\"two\";0", "", "two", "000000", "FFFFFF", true},
    {"-0.5", "[<0]\"neg\";\"pos\"", "", "neg", "000000", "FFFFFF", true},
    {"1.23456", "?.???", "", "1.235", "000000", "FFFFFF", true},
    {"'abc'", "0;-0;0;[Blue]@", "", "abc", "0000FF", "FFFFFF", true},
    {"5", "[Magenta]@", "", "5", "000000", "FFFFFF", true},
    {"-5", "[Color10]0;[Color3]-0", "", "-5", "FF0000", "FFFFFF", false},
    {"5", "[Green]General", "", "5", "008000", "FFFFFF", false},
    // Conditional formats over the cell's own look.
    {"15", "General", "add(cell('greaterThan', '10'), font('FFFF0000', True))", "15", "FF0000",
     "FFFFFF", true},
    {"5", "General", "add(cell('between', '3', '7'), fill('FFFFFF00'))", "5", "000000", "FFFF00",
     true},
    {"'ABc'", "General", "add(expr('NOT(ISERROR(SEARCH(\"ab\",{c})))'), font('FFFF0000', False))",
     "ABc", "FF0000", "FFFFFF", true},
    // A rule that matches and stops leaves the later rule's red text out.
    {"7", "General",
     "add(cell('greaterThan', '5'), fill('FFFFFF00'), stop=True); add(cell('greaterThan', '0'), "
     "font('FFFF0000', False))",
     "7", "000000", "FFFF00", true},
    {"3", "General",
     "add(cell('greaterThan', '5'), fill('FFFFFF00'), stop=True); add(cell('greaterThan', '0'), "
     "font('FFFF0000', False))",
     "3", "FF0000", "FFFFFF", true},
    // The first rule's font colour wins; the second still gives its fill.
    {"8", "General",
     "add(cell('greaterThan', '0'), font('FF0000FF', False)); add(cell('greaterThan', '1'), "
     "font('FFFF0000', False), fill('FF00B050'))",
     "8", "0000FF", "00B050", false},
    // The rule's own number format replaces the cell's.
    {"1234567", "0.00", "add(cell('greaterThan', '1000'), numfmt('#,##0.0,,\"M\"'))", "1.2M",
     "000000", "FFFFFF", true},
    // A colour scale from red through yellow to green over the next three cells.
    {"0", "General", "scale(3)", "0", "000000", "F8696B", true},
    {"50", "General", "", "50", "000000", "FFEB84", true},
    {"100", "General", "", "100", "000000", "63BE7B", true},
};

constexpr std::size_t kCount = sizeof(kCases) / sizeof(kCases[0]);

// The workbook: row n holds the label r<n> in column A and case n in column B.
std::string book_script() {
  std::ostringstream py;
  py << R"py(import sys
from openpyxl import Workbook
from openpyxl.styles import Font, PatternFill
from openpyxl.formatting.rule import Rule, ColorScaleRule
from openpyxl.styles.differential import DifferentialStyle
from openpyxl.styles.numbers import NumberFormat
wb = Workbook(); ws = wb.active
ws.column_dimensions['B'].width = 34
ids = [300]
def cell(op, *f): return dict(type='cellIs', operator=op, formula=list(f))
def expr(f): return dict(type='expression', formula=[f])
def font(rgb, bold): return dict(font=Font(color=rgb, bold=bold))
def fill(rgb): return dict(fill=PatternFill(bgColor=rgb, fill_type='solid'))
def numfmt(code):
    ids[0] += 1
    return dict(numFmt=NumberFormat(numFmtId=ids[0], formatCode=code))
def add(kind, *looks, stop=False):
    d = {}
    for l in looks: d.update(l)
    k = dict(kind); k['formula'] = [f.replace('{c}', at) for f in k['formula']]
    r = Rule(dxf=DifferentialStyle(**d), stopIfTrue=stop or None, **k)
    ws.conditional_formatting.add(at, r)
def scale(n):
    ws.conditional_formatting.add('%s:B%d' % (at, row + n - 1), ColorScaleRule(
        start_type='min', start_color='FFF8696B', mid_type='percentile', mid_value=50,
        mid_color='FFFFEB84', end_type='max', end_color='FF63BE7B'))
cases = [
)py";
  for (const Case& c : kCases) {
    py << "  (" << c.value << ", " << Json(c.format).dump() << ", " << Json(c.rule).dump()
       << "),\n";
  }
  py << R"py(]
for row, (value, code, rule) in enumerate(cases, 1):
    at = 'B%d' % row
    ws.cell(row=row, column=1, value='r%d' % row)
    ws[at] = value
    ws[at].number_format = code
    if rule: exec(rule)
wb.save(sys.argv[1])
)py";
  return py.str();
}

// What a reader sees of each labelled row of the PDF's first page: a JSON object from the
// label to [words, colour, fill]. The words are those right of the label, with runs of
// spaces closed up; the colour is that of the pixel of the words' box farthest from the fill;
// the fill is the pixel just above the middle of the words, inside the cell.
constexpr const char* kReader = R"py(import sys, re, json, html, subprocess
from PIL import Image
pdf, png = sys.argv[1], sys.argv[2]
subprocess.run(['/usr/bin/pdftoppm', '-r', '288', '-f', '1', '-l', '1', '-png', '-singlefile',
                pdf, png], check=True)
im = Image.open(png + '.png').convert('RGB'); px = im.load()
box = subprocess.run(['/usr/bin/pdftotext', '-f', '1', '-l', '1', '-bbox', pdf, '-'],
                     capture_output=True, text=True).stdout
lines = {}
for m in re.finditer(r'xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<', box):
    x0, y0, x1, y1 = (float(m.group(i)) * 4 for i in range(1, 5))
    lines.setdefault(round((y0 + y1) / 16), []).append((x0, y0, x1, y1, html.unescape(m.group(5))))
out = {}
for words in lines.values():
    words.sort()
    if not re.fullmatch(r'r\d+', words[0][4]) or len(words) < 2: continue
    rest = words[1:]
    x0, y0 = min(w[0] for w in rest), min(w[1] for w in rest)
    x1, y1 = max(w[2] for w in rest), max(w[3] for w in rest)
    f = px[int((x0 + x1) / 2), int(y0) - 3]
    far = max(((abs(p[0] - f[0]) + abs(p[1] - f[1]) + abs(p[2] - f[2]), p)
               for p in (px[x, y] for x in range(int(x0), int(x1)) for y in range(int(y0), int(y1)))))
    hexed = lambda p: '%02X%02X%02X' % p
    out[words[0][4]] = [' '.join(w[4] for w in rest), hexed(far[1]), hexed(f)]
print(json.dumps(out))
)py";

bool near(const std::string& got, const std::string& want) {
  if (got.size() != 6 || want.size() != 6) return false;
  for (int i = 0; i < 6; i += 2) {
    const int a = std::stoi(got.substr(i, 2), nullptr, 16);
    const int b = std::stoi(want.substr(i, 2), nullptr, 16);
    if (std::abs(a - b) > 48) return false;
  }
  return true;
}

struct FormatPeers : engine_fixture::PeerBook {
  void SetUp() override {
    PeerBook::SetUp();
    if (!IsSkipped() && !have_readers()) GTEST_SKIP() << "poppler or PIL is missing";
  }
  // LibreOffice's PDF of the workbook BOOK, in the folder OUT.
  std::string their_pdf(const std::string& book, const std::string& out) {
    run("/usr/bin/soffice -env:UserInstallation=file://" + at("profile") +
        " --headless --convert-to pdf " + book + " --outdir " + at(out) + " 2>&1");
    return at(out) + "/" + std::filesystem::path(book).stem().string() + ".pdf";
  }
  Json seen(const std::string& pdf, const std::string& name) {
    const std::string got = run("/usr/bin/python3 " + at("reader.py") + " " + pdf + " " + at(name));
    const Json j = Json::parse(got, nullptr, false);
    EXPECT_TRUE(j.is_object()) << pdf << ": " << got;
    return j.is_object() ? j : Json::object();
  }
};

// Each case as the printed page shows it, as LibreOffice prints it where it follows Excel, and
// as LibreOffice prints the workbook Cellwright saved: the saved file keeps every number
// format and rule.
TEST_F(FormatPeers, NumberFormatsAndRulesPrintAsTheirRulesGive) {
  const std::string book = at("formats.xlsx");
  std::ofstream(at("formats.py")) << book_script();
  std::ofstream(at("reader.py")) << kReader;
  ASSERT_EQ(run("/usr/bin/python3 " + at("formats.py") + " " + book), "");
  ok(s, "file.open", Json{{"path", book}}.dump());
  const std::string ours = at("ours.pdf");
  ok(s, "file.exportPdf", Json{{"path", ours}}.dump());
  const std::string saved = at("saved.xlsx");
  ok(s, "file.saveAs", Json{{"path", saved}}.dump());

  const Json mine = seen(ours, "ours");
  const Json theirs = seen(their_pdf(book, "lo"), "theirs");
  const Json kept = seen(their_pdf(saved, "kept"), "kept");
  for (std::size_t i = 0; i < kCount; ++i) {
    const Case& c = kCases[i];
    const std::string label = "r" + std::to_string(i + 1);
    SCOPED_TRACE(label + " " + c.value + " as " + c.format + (*c.rule ? " with " : "") + c.rule);
    const auto check = [&](const Json& page, const char* whose) {
      ASSERT_TRUE(page.contains(label)) << whose << " shows nothing of it";
      const auto& got = page[label];
      EXPECT_EQ(got[0].get<std::string>(), c.text) << whose;
      EXPECT_TRUE(near(got[1].get<std::string>(), c.colour))
          << whose << ": text in " << got[1].get<std::string>() << ", not " << c.colour;
      EXPECT_TRUE(near(got[2].get<std::string>(), c.fill))
          << whose << ": filled " << got[2].get<std::string>() << ", not " << c.fill;
    };
    check(mine, "Cellwright's page");
    if (!c.peer) continue;
    check(theirs, "LibreOffice's page");
    check(kept, "LibreOffice's page of the saved workbook");
  }
}

}  // namespace format_peers_test
