// A workbook's own table styles, made by openpyxl: read here, saved again and read back by
// openpyxl element by element, and the save opened by LibreOffice.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/write.h"
#include "peer_tools.h"

namespace table_styles_peers_test {

namespace fs = std::filesystem;

using namespace peer_tools;

// A table over A1:C7 named Sales in the custom style Ledger, whose elements cover the kinds
// Excel writes: borders on the whole table, a filled bold header, stripes two rows and one row
// deep, column stripes, a totals row and single corner cells, and lines between the cells.
constexpr const char* kMake = R"PY(
import sys, openpyxl
from openpyxl.styles import Font, PatternFill, Border, Side, Color
from openpyxl.styles.differential import DifferentialStyle
from openpyxl.styles.table import TableStyle, TableStyleElement
from openpyxl.worksheet.table import Table, TableStyleInfo
wb = openpyxl.Workbook()
ws = wb.active
rows = [["Region", "Units", "Price"], ["North", 3, 1.5], ["South", 5, 2.5], ["East", 7, 3.5],
        ["West", 9, 4.5], ["Central", 11, 5.5], ["Total", 35, 17.5]]
for r in rows: ws.append(r)
def dxf(**kw): return wb._differential_styles.add(DifferentialStyle(**kw))
thin = Side(style="thin", color="FF203864")
els = [
  ("wholeTable", None, dxf(border=Border(left=thin, right=thin, top=thin, bottom=thin,
                                         vertical=Side(style="dotted", color="FF8EA9DB"),
                                         horizontal=Side(style="hair", color="FFB4C6E7")))),
  ("headerRow", None, dxf(font=Font(b=True, color="FFFFFFFF"), fill=PatternFill(bgColor="FF203864"))),
  ("totalRow", None, dxf(font=Font(b=True), border=Border(top=Side(style="double", color="FF203864")))),
  ("firstColumn", None, dxf(font=Font(i=True))),
  ("lastColumn", None, dxf(font=Font(color="FFC00000"))),
  ("firstRowStripe", 2, dxf(fill=PatternFill(bgColor="FFDDEBF7"))),
  ("secondRowStripe", None, dxf(fill=PatternFill(bgColor="FFFFF2CC"))),
  ("firstColumnStripe", None, dxf(fill=PatternFill(bgColor="FFE2EFDA"))),
  ("secondColumnStripe", 3, dxf(fill=PatternFill(bgColor="FFFCE4D6"))),
  ("firstHeaderCell", None, dxf(font=Font(u="single"))),
  ("lastHeaderCell", None, dxf(fill=PatternFill(bgColor="FF7030A0"))),
  ("firstTotalCell", None, dxf(font=Font(strike=True))),
  ("lastTotalCell", None, dxf(fill=PatternFill(bgColor="FF00B050"))),
]
ts = TableStyle(name="Ledger", pivot=False, count=len(els),
                tableStyleElement=[TableStyleElement(type=t, size=s, dxfId=d) for t, s, d in els])
wb._table_styles.tableStyle.append(ts)
wb._table_styles.defaultTableStyle = "Ledger"
wb._table_styles.defaultPivotStyle = "PivotStyleMedium9"
t = Table(displayName="Sales", ref="A1:C7", totalsRowCount=1)
t.tableStyleInfo = TableStyleInfo(name="Ledger", showRowStripes=True, showColumnStripes=True,
                                  showFirstColumn=True, showLastColumn=True)
ws.add_table(t)
wb.save(sys.argv[1])
)PY";

// Every table style of the file with each element's type, stripe size and the format it names,
// resolved through the file's own differential formats, as Excel would show it.
constexpr const char* kDump = R"PY(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ts = wb._table_styles
print("default", ts.defaultTableStyle, ts.defaultPivotStyle)
dxfs = wb._differential_styles
def col(c): return None if c is None else (c.type, c.value, c.tint)
for s in ts.tableStyle:
  print("style", s.name, "pivot", s.pivot in (None, True), "table", s.table in (None, True))
  for e in s.tableStyleElement:
    out = [e.type, e.size or 1]
    d = dxfs[e.dxfId] if e.dxfId is not None else None
    if d is not None:
      f = d.font
      if f is not None: out += ["font", f.b, f.i, f.u, f.strike, col(f.color)]
      if d.fill is not None:
        # A solid differential fill shows its background colour, else its foreground one.
        fg, bg = d.fill.fgColor, d.fill.bgColor
        unset = lambda c: c is None or (c.type == "rgb" and c.value == "00000000")
        out += ["fill", d.fill.patternType or "solid", col(fg if unset(bg) else bg)]
      b = d.border
      if b is not None:
        for side in ("left", "right", "top", "bottom", "vertical", "horizontal"):
          sd = getattr(b, side)
          if sd is not None and sd.style: out += [side, sd.style, col(sd.color)]
    print(*out)
for t in wb.active.tables.values(): print("table", t.displayName, t.tableStyleInfo.name)
)PY";

// Writes the script into dir under the given name and runs it with file as its one argument,
// returning what run gives back. The stream is a temporary, so the script is flushed and closed
// before Python starts. Warnings are switched off because callers compare the output exactly.
std::string python(const char* script, const fs::path& dir, const std::string& name,
                   const fs::path& file) {
  std::ofstream(dir / name) << script;
  return run("/usr/bin/python3 -W ignore " + (dir / name).string() + " " + file.string());
}

// Compares two dumps made by the same script, one of the openpyxl file and one of our save of it,
// so the expected text never has to be spelled out here. The checks in between look at the model,
// to tell a reading error from a writing error.
TEST(CustomTableStyles, ASaveKeepsEveryElementOpenpyxlWrote) {
  // The skip leaves the test at once, so nothing below runs without the library.
  if (!have_openpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
  TempDir dir;
  const fs::path theirs = dir.path / "theirs.xlsx";
  // The script prints nothing when it succeeds, so an empty result is expected.
  ASSERT_EQ(python(kMake, dir.path, "make.py", theirs), "");
  const std::string before = python(kDump, dir.path, "dump.py", theirs);
  // The fixture is what it claims: a style with its thirteen elements, the stripe sizes given.
  ASSERT_NE(before.find("style Ledger pivot False table True\n"), std::string::npos) << before;
  // The number is the stripe size. An element without one is dumped as 1, so finding 2 here and 3
  // on the next check proves that the sizes were really stored.
  ASSERT_NE(before.find("firstRowStripe 2 fill"), std::string::npos) << before;
  ASSERT_NE(before.find("secondColumnStripe 3 fill"), std::string::npos) << before;
  ASSERT_NE(before.find("horizontal hair"), std::string::npos) << before;

  auto read = cellwright_xlsx::read::read_xlsx(slurp(theirs));
  ASSERT_TRUE(read.ok()) << read.error().display();
  // Refers into read, which has to stay alive until the save below is done.
  const auto& wb = read->workbook;
  ASSERT_EQ(wb.table_styles.size(), 1u);
  // The lookup ignores case, and comparing addresses shows that it returns the stored style
  // itself, not a copy.
  EXPECT_EQ(wb.custom_table_style("ledger"), &wb.table_styles[0]);
  // One for each entry of els in the script.
  EXPECT_EQ(wb.table_styles[0].elements.size(), 13u);
  EXPECT_EQ(wb.default_table_style, "Ledger");

  auto written = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(written.ok());
  const fs::path ours = spit(dir.path / "ours.xlsx", *written);
  // The dump resolves each dxfId to the format behind it and never prints the id, so the save may
  // number its differential formats differently. A missing stripe size equals 1 and a missing
  // pattern type equals solid. Colours, on the other hand, are compared by type, value and tint,
  // so a theme colour turned into rgb would fail, and so would a change in the order of elements.
  EXPECT_EQ(python(kDump, dir.path, "dump.py", ours), before);
}

// A second reader for the same save: a file that openpyxl accepts may still be refused by an
// office program. The conversion to CSV drops the formatting, so this test covers opening the file
// and its cell values, and leaves the table style to the test above.
TEST(CustomTableStyles, LibreOfficeOpensTheSave) {
  if (!have("command -v soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  if (!have_openpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
  TempDir dir;
  const fs::path theirs = dir.path / "theirs.xlsx";
  // The same script as in the other test, run again in this test's own directory so that neither
  // depends on the other having run.
  ASSERT_EQ(python(kMake, dir.path, "make.py", theirs), "");
  auto read = cellwright_xlsx::read::read_xlsx(slurp(theirs));
  ASSERT_TRUE(read.ok()) << read.error().display();
  auto written =
      cellwright_xlsx::write::write_xlsx(read->workbook, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(written.ok());
  const fs::path ours = spit(dir.path / "ours.xlsx", *written);
  // A profile inside the temporary directory keeps the run apart from the user's settings and from
  // an office instance that is already open.
  const std::string profile = "-env:UserInstallation=file://" + (dir.path / "profile").string();
  // The time limit of 180 seconds stops a hanging conversion from blocking the suite. The
  // program's output is thrown away, so a failed conversion is noticed through the CSV below.
  run("timeout 180 soffice " + profile + " --headless --convert-to csv --outdir " +
      (dir.path / "out").string() + " " + ours.string() + " >/dev/null 2>&1");
  // The converter names its result after the input, so ours.xlsx becomes ours.csv. If it wrote
  // nothing, the stream doesn't open, the text stays empty and the comparison fails.
  std::ifstream in(dir.path / "out" / "ours.csv");
  // The parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  const std::string csv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The rows are the constants from the script, including the totals 35 and 17.5, which are stored
  // as numbers and not as formulas, so no recalculation is involved.
  EXPECT_EQ(csv,
            "Region,Units,Price\nNorth,3,1.5\nSouth,5,2.5\nEast,7,3.5\nWest,9,4.5\n"
            "Central,11,5.5\nTotal,35,17.5\n");
}

}  // namespace table_styles_peers_test
