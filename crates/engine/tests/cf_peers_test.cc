// Conditional formats of workbooks python3-openpyxl writes, as a user meets them: the file is
// opened, every cell of a rule is looked at as the grid and the printed page look at it, the
// workbook is saved, and openpyxl reads the rules back from the saved file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cellwright_engine/cf.h"
#include "cellwright_model/workbook.h"
#include "engine_fixture.h"

namespace cf_peers_test {

using engine_fixture::Book;
using engine_fixture::Json;
using engine_fixture::ok;
using engine_fixture::run;

bool have_openpyxl() { return run("/usr/bin/python3 -c 'import openpyxl' 2>&1").empty(); }

struct CfPeers : Book {
  std::filesystem::path dir;
  void SetUp() override {
    Book::SetUp();
    if (!have_openpyxl()) GTEST_SKIP() << "python3-openpyxl is missing";
    char tmpl[] = "/tmp/cw_cf_peers_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  std::string at(const std::string& name) const { return (dir / name).string(); }
  // Runs the Python text with the paths given; answers what it printed. The text may call
  // patch_sheet(path, edit), which writes to path the package saved at path + ".plain" with
  // the text of its first worksheet passed through edit: how the tests add the parts of a
  // sheet that Excel writes and openpyxl cannot.
  std::string python(const std::string& text, const std::string& args) {
    static const std::string kPatchSheet = R"(import zipfile
def patch_sheet(path, edit):
    src = zipfile.ZipFile(path + ".plain")
    out = zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED)
    for item in src.infolist():
        data = src.read(item.filename)
        if item.filename == "xl/worksheets/sheet1.xml":
            data = edit(data.decode()).encode()
        out.writestr(item, data)
    out.close()
)";
    const std::string script = at("script.py");
    std::ofstream(script) << kPatchSheet << text;
    return run("/usr/bin/python3 " + script + " " + args);
  }
  void open(const std::string& path) { ok(s, "file.open", Json{{"path", path}}.dump()); }
  // Writes to path a workbook of five numbers in A1:A5 with a data bar as Excel writes it:
  // the main list's rule pointing to the worksheet extension's, whose "x14:dataBar" element
  // has the attributes given and automatic ends. Answers what the script printed.
  std::string excel_data_bar(const std::string& path, const std::string& bar_attrs) {
    std::ofstream(at("bar_attrs")) << bar_attrs;
    return python(R"(import sys
from openpyxl import Workbook
from openpyxl.formatting.rule import DataBarRule
wb = Workbook(); ws = wb.active
for i, v in enumerate([3, 8, 5, 12, 1], 1): ws.cell(row=i, column=1, value=v)
ws.conditional_formatting.add("A1:A5", DataBarRule(start_type="min", end_type="max", color="638EC6"))
wb.save(sys.argv[1] + ".plain")
x14 = 'xmlns:x14="http://schemas.microsoft.com/office/spreadsheetml/2009/9/main"'
bar_id = '<extLst><ext uri="{B025F937-C7B1-47D3-B67F-A62EFF666E3E}" ' + x14 + '><x14:id>{B}</x14:id></ext></extLst></cfRule>'
ext = ('<extLst><ext uri="{78C0D931-6437-407d-A8EE-F0AAD7539E65}" ' + x14 + '>'
       '<x14:conditionalFormattings><x14:conditionalFormatting '
       'xmlns:xm="http://schemas.microsoft.com/office/excel/2006/main">'
       '<x14:cfRule type="dataBar" id="{B}"><x14:dataBar' + open(sys.argv[2]).read() + '>'
       '<x14:cfvo type="autoMin"/><x14:cfvo type="autoMax"/></x14:dataBar></x14:cfRule>'
       '<xm:sqref>A1:A5</xm:sqref></x14:conditionalFormatting></x14:conditionalFormattings>'
       '</ext></extLst>')
patch_sheet(sys.argv[1], lambda text: text.replace("</cfRule>", bar_id, 1)
            .replace("</worksheet>", ext + "</worksheet>"))
)",
                  path + " " + at("bar_attrs"));
  }
  // The look of one cell of the first sheet (0-based), as a fresh pass gives it.
  std::optional<cellwright_engine::cf::CfLook> look_at(std::uint32_t row, std::uint32_t col) {
    cellwright_engine::cf::CfCache cache;
    return cache.look(*doc().workbook, 0, row, col);
  }
  // The icon index of each cell of rows first..last of a column (0-based), or -1 for none.
  std::vector<int> icons(std::uint32_t col, std::uint32_t first, std::uint32_t last) {
    return icons_of(*doc().workbook, col, first, last);
  }
  static std::vector<int> icons_of(const cellwright_model::workbook::Workbook& wb,
                                   std::uint32_t col, std::uint32_t first, std::uint32_t last) {
    cellwright_engine::cf::CfCache cache;
    std::vector<int> out;
    for (std::uint32_t r = first; r <= last; ++r) {
      const auto look = cache.look(wb, 0, r, col);
      out.push_back(look && look->icon ? static_cast<int>(look->icon->second) : -1);
    }
    return out;
  }
};

// An icon set whose points a value must pass (">" in Excel's dialog, gte="0" in the file)
// gives a value equal to a point the icon below it; ">=" gives it the icon of the point.
// The saved file keeps which points are which.
TEST_F(CfPeers, IconSetPointsAValueMustPassAreKeptApartFromThoseItMayReach) {
  const std::string book = at("icons.xlsx");
  ASSERT_EQ(python(R"(import sys
from openpyxl import Workbook
from openpyxl.formatting.rule import IconSetRule
wb = Workbook(); ws = wb.active
for i, v in enumerate([0, 49, 50, 51, 79, 80, 81]):
    ws.cell(row=1 + i, column=1, value=v); ws.cell(row=1 + i, column=2, value=v)
    ws.cell(row=1 + i, column=3, value=v)
gt = IconSetRule('3TrafficLights1', 'num', [0, 50, 80])
for c in gt.iconSet.cfvo[1:]: c.gte = False
ws.conditional_formatting.add('A1:A7', gt)
ws.conditional_formatting.add('B1:B7', IconSetRule('3TrafficLights1', 'num', [0, 50, 80]))
mixed = IconSetRule('3Arrows', 'num', [0, 50, 80], reverse=True)
mixed.iconSet.cfvo[2].gte = False
ws.conditional_formatting.add('C1:C7', mixed)
wb.save(sys.argv[1])
)",
                   book),
            "");
  open(book);
  EXPECT_EQ(icons(0, 0, 6), (std::vector<int>{0, 0, 0, 1, 1, 1, 2}));
  EXPECT_EQ(icons(1, 0, 6), (std::vector<int>{0, 0, 1, 1, 1, 2, 2}));
  // Reversed, the index counts from the set's last icon.
  EXPECT_EQ(icons(2, 0, 6), (std::vector<int>{2, 2, 1, 1, 1, 1, 0}));

  const std::string saved = at("saved.xlsx");
  ok(s, "file.saveAs", Json{{"path", saved}}.dump());
  EXPECT_EQ(python(R"(import sys
from openpyxl import load_workbook
ws = load_workbook(sys.argv[1]).active
for rng, rules in sorted(ws.conditional_formatting._cf_rules.items(), key=lambda kv: str(kv[0].sqref)):
    for r in rules:
        print(rng.sqref, [(c.type, c.val, c.gte) for c in r.iconSet.cfvo])
)",
                   saved),
            "A1:A7 [('num', 0.0, None), ('num', 50.0, False), ('num', 80.0, False)]\n"
            "B1:B7 [('num', 0.0, None), ('num', 50.0, None), ('num', 80.0, None)]\n"
            "C1:C7 [('num', 0.0, None), ('num', 50.0, None), ('num', 80.0, False)]\n");
  // Saved and opened again, the cells keep their icons, in xlsx and in the native file. Each
  // is read by a session of its own, which has not the saved document open already.
  const std::string native = at("saved.cwjson");
  ok(s, "file.saveAs", Json{{"path", native}}.dump());
  for (const std::string& path : {saved, native}) {
    SCOPED_TRACE(path);
    cellwright_engine::Session other;
    other.new_workbook();
    ok(other, "file.open", Json{{"path", path}}.dump());
    const auto& read = *other.active_doc()->workbook;
    EXPECT_EQ(icons_of(read, 0, 0, 6), (std::vector<int>{0, 0, 0, 1, 1, 1, 2}));
    EXPECT_EQ(icons_of(read, 1, 0, 6), (std::vector<int>{0, 0, 1, 1, 1, 2, 2}));
    EXPECT_EQ(icons_of(read, 2, 0, 6), (std::vector<int>{2, 2, 1, 1, 1, 1, 0}));
  }
}

// A rule whose formula names another sheet, as Excel writes it: in the worksheet's extension
// list alone, with its format inside it. The cells above the other sheet's number show the
// rule's fill, and the saved file keeps the rule where openpyxl and LibreOffice read it.
TEST_F(CfPeers, ARuleNamingAnotherSheetIsKeptAsExcelWritesIt) {
  const std::string book = at("excel.xlsx");
  ASSERT_EQ(python(R"(import sys
from openpyxl import Workbook
wb = Workbook(); ws = wb.active; ws.title = "Data"
for i, v in enumerate([3, 8, 5, 12, 1], 1): ws.cell(row=i, column=1, value=v)
wb.create_sheet("Rates")["B1"] = 4
wb.save(sys.argv[1] + ".plain")
ext = ('<extLst><ext uri="{78C0D931-6437-407d-A8EE-F0AAD7539E65}" '
       'xmlns:x14="http://schemas.microsoft.com/office/spreadsheetml/2009/9/main">'
       '<x14:conditionalFormattings><x14:conditionalFormatting '
       'xmlns:xm="http://schemas.microsoft.com/office/excel/2006/main">'
       '<x14:cfRule type="expression" priority="1" id="{00000000-0000-0000-0000-000000000001}">'
       '<xm:f>A1&gt;Rates!$B$1</xm:f><x14:dxf><font><color rgb="FF9C0006"/></font><fill>'
       '<patternFill><bgColor rgb="FFFFC7CE"/></patternFill></fill></x14:dxf></x14:cfRule>'
       '<xm:sqref>A1:A5</xm:sqref></x14:conditionalFormatting></x14:conditionalFormattings>'
       '</ext></extLst>')
patch_sheet(sys.argv[1], lambda text: text.replace("</worksheet>", ext + "</worksheet>"))
)",
                   book),
            "");
  const Json opened = ok(s, "file.open", Json{{"path", book}}.dump());
  EXPECT_EQ(opened["warnings"], Json::array());
  cellwright_engine::cf::CfCache cache;
  std::vector<std::string> fills;
  for (std::uint32_t r = 0; r < 5; ++r) {
    const auto look = cache.look(*doc().workbook, 0, r, 0);
    fills.push_back(
        look && look->style ? look->style->fill.fg.hex(doc().workbook->theme).value_or("?") : "-");
  }
  EXPECT_EQ(fills, (std::vector<std::string>{"-", "#FFC7CE", "#FFC7CE", "#FFC7CE", "-"}));
  const std::string saved = at("saved.xlsx");
  ok(s, "file.saveAs", Json{{"path", saved}}.dump());
  EXPECT_EQ(python(R"(import sys
from openpyxl import load_workbook
ws = load_workbook(sys.argv[1])["Data"]
for rng, rules in ws.conditional_formatting._cf_rules.items():
    for r in rules:
        print(rng.sqref, r.type, r.formula, r.dxf.fill.bgColor.rgb, r.dxf.font.color.rgb)
)",
                   saved),
            "A1:A5 expression ['A1>Rates!$B$1'] FFFFC7CE FF9C0006\n");
  std::filesystem::create_directory(dir / "lo");
  run("/usr/bin/soffice -env:UserInstallation=file://" + (dir / "profile").string() +
      " --headless --convert-to ods --outdir " + (dir / "lo").string() + " " + saved + " 2>&1");
  const std::string content =
      run("unzip -p " + (dir / "lo" / "saved.ods").string() + " content.xml");
  EXPECT_NE(content.find("formula-is([.A1]&gt;[$Rates.$B$1])"), std::string::npos) << content;
}

// A solid data bar of a file Excel wrote is drawn solid, and the saved file keeps it solid in
// the worksheet extension Excel reads: openpyxl, which knows Excel's extensions by their
// names, finds a conditional-format extension there and no unknown one.
TEST_F(CfPeers, ASolidDataBarIsSavedInTheExtensionExcelReads) {
  const std::string book = at("solid.xlsx");
  ASSERT_EQ(excel_data_bar(book, " gradient=\"0\""), "");
  open(book);
  const auto bar_of = [](const cellwright_model::workbook::Workbook& wb) {
    cellwright_engine::cf::CfCache cache;
    return cache.look(wb, 0, 3, 0);
  };
  const auto look = bar_of(*doc().workbook);
  ASSERT_TRUE(look && look->data_bar);
  EXPECT_FALSE(look->data_bar->gradient);
  const std::string saved = at("saved.xlsx");
  ok(s, "file.saveAs", Json{{"path", saved}}.dump());
  // openpyxl names each extension it meets; the rule's own pointer to its entry (an extension
  // of the rule element) it counts as unknown.
  const std::string met = python(R"(import sys, warnings
from openpyxl import load_workbook
with warnings.catch_warnings(record=True) as caught:
    warnings.simplefilter("always")
    load_workbook(sys.argv[1])
for m in sorted(set(str(w.message) for w in caught)): print(m)
)",
                                 saved);
  EXPECT_NE(met.find("Conditional Formatting extension is not supported"), std::string::npos)
      << met;
}

// A data bar as Excel writes every new one: its ends automatic in the worksheet extension
// (zero or the lowest value, zero or the highest), the lowest and highest value in the main
// list, which cannot name them. The saved file keeps the automatic ends where Excel reads
// them, and LibreOffice, reading the saved file, finds them there and writes them again.
TEST_F(CfPeers, ADataBarOfAutomaticEndsKeepsThemThroughASave) {
  const std::string book = at("auto.xlsx");
  ASSERT_EQ(excel_data_bar(book, ""), "");
  const Json opened = ok(s, "file.open", Json{{"path", book}}.dump());
  EXPECT_EQ(opened["warnings"], Json::array());
  const std::string saved = at("saved.xlsx");
  ok(s, "file.saveAs", Json{{"path", saved}}.dump());
  // The ends of each data bar of a package's first sheet, in the main list and in the
  // extension the rule points to, as lxml reads them.
  const std::string kEnds = R"py(import sys, zipfile
from lxml import etree
ns = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
      "x14": "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main"}
sheet = etree.fromstring(zipfile.ZipFile(sys.argv[1]).read("xl/worksheets/sheet1.xml"))
for rule in sheet.iterfind(".//m:cfRule[@type='dataBar']", ns):
    ids = rule.xpath(".//x14:id/text()", namespaces=ns)
    ext = sheet.xpath(".//x14:cfRule[@id=$i]/x14:dataBar/x14:cfvo/@type", namespaces=ns,
                      i=ids[0] if ids else "")
    print([c.get("type") for c in rule.iterfind("m:dataBar/m:cfvo", ns)], ext)
)py";
  EXPECT_EQ(python(kEnds, saved), "['min', 'max'] ['autoMin', 'autoMax']\n");
  std::filesystem::create_directory(dir / "lo");
  run("/usr/bin/soffice -env:UserInstallation=file://" + (dir / "profile").string() +
      " --headless --convert-to xlsx --outdir " + (dir / "lo").string() + " " + saved + " 2>&1");
  EXPECT_EQ(python(kEnds, (dir / "lo" / "saved.xlsx").string()),
            "['min', 'max'] ['autoMin', 'autoMax']\n");
  // Opened again, the native file keeps them too.
  const std::string native = at("saved.cwjson");
  ok(s, "file.saveAs", Json{{"path", native}}.dump());
  cellwright_engine::Session other;
  other.new_workbook();
  ok(other, "file.open", Json{{"path", native}}.dump());
  const auto& bar = std::get<cellwright_model::features::CfRule::DataBar>(
      other.active_doc()->workbook->sheets.at(0)->cond_formats.at(0).rule.kind);
  EXPECT_EQ(bar.min, cellwright_model::features::CfValueKind::auto_min());
  EXPECT_EQ(bar.max, cellwright_model::features::CfValueKind::auto_max());
}

// The colours a rule's fill names are the ones LibreOffice paints. A solid fill naming none
// paints nothing, which Cellwright's grid follows; the saved file names no colour where the
// opened one named none, as an automatic colour there would have LibreOffice paint the cells
// black, and LibreOffice draws each rule's cells of the saved file as those of the opened one.
TEST_F(CfPeers, ARulesFillKeepsTheColoursItNamesAndNoOthers) {
  const std::string book = at("uncoloured.xlsx");
  ASSERT_EQ(python(R"(import sys
from openpyxl import Workbook
from openpyxl.styles import Font, PatternFill
from openpyxl.styles.differential import DifferentialStyle
from openpyxl.formatting.rule import Rule
wb = Workbook(); ws = wb.active
fills = {"A": PatternFill(patternType="solid"), "B": PatternFill(patternType="lightGray", fgColor="FF0000"),
         "C": PatternFill(patternType="lightUp")}
for col, fill in fills.items():
    for i, v in enumerate([3, 8, 5, 12, 1], 1): ws[col + str(i)] = v
    dxf = DifferentialStyle(font=Font(bold=True), fill=fill)
    ws.conditional_formatting.add(col + "1:" + col + "5", Rule(type="expression", formula=[col + "1>4"], dxf=dxf))
wb.save(sys.argv[1])
)",
                   book),
            "");
  open(book);
  const auto look = look_at(1, 0);
  ASSERT_TRUE(look && look->style);
  cellwright_model::style::Style own;
  cellwright_engine::cf::lay_over(own, *look->style);
  EXPECT_EQ(own.fill.pattern, cellwright_model::style::PatternType::None);
  EXPECT_TRUE(own.font.bold);
  const std::string saved = at("saved.xlsx");
  ok(s, "file.saveAs", Json{{"path", saved}}.dump());
  EXPECT_EQ(python(R"py(import sys, zipfile
from lxml import etree
m = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
styles = etree.fromstring(zipfile.ZipFile(sys.argv[1]).read("xl/styles.xml"))
for fill in styles.iter(m + "dxf"):
    for p in fill.iter(m + "patternFill"):
        print(p.get("patternType"), [c.tag.replace(m, "") for c in p])
)py",
                   saved),
            "solid []\nlightGray ['fgColor']\nlightUp []\n");
  // Each rule's range with the background and weight of the cell style LibreOffice made of
  // its format.
  const auto painted = [&](const std::string& xlsx) {
    const std::filesystem::path out = dir / ("lo_" + std::filesystem::path(xlsx).stem().string());
    std::filesystem::create_directory(out);
    run("/usr/bin/soffice -env:UserInstallation=file://" + (dir / "profile").string() +
        " --headless --convert-to ods --outdir " + out.string() + " " + xlsx + " 2>&1");
    return python(R"py(import sys, zipfile
from lxml import etree
ods = zipfile.ZipFile(sys.argv[1])
ns = {"calcext": "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0",
      "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
      "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"}
content = etree.fromstring(ods.read("content.xml"))
styles = etree.fromstring(ods.read("styles.xml"))
for cf in content.iterfind(".//calcext:conditional-format", ns):
    name = cf.find("calcext:condition", ns).get("{%s}apply-style-name" % ns["calcext"])
    found = styles.xpath("//style:style[@style:display-name=$n or @style:name=$n]", namespaces=ns, n=name)
    back = found[0].xpath("style:table-cell-properties/@fo:background-color", namespaces=ns)
    bold = found[0].xpath("style:text-properties/@fo:font-weight", namespaces=ns)
    print(cf.get("{%s}target-range-address" % ns["calcext"]), back or "no background", bold)
)py",
                  (out / (std::filesystem::path(xlsx).stem().string() + ".ods")).string());
  };
  const std::string opened = painted(book);
  EXPECT_NE(opened.find("A1:Sheet.A5 no background ['bold']"), std::string::npos) << opened;
  EXPECT_EQ(painted(saved), opened);
}

// A data bar openpyxl writes with lengths of its own (the whole cell for the longest) is read,
// and the save names what the saved bar lacks; reopened by openpyxl, the rule is there with
// the lengths every bar falls back to.
TEST_F(CfPeers, ADataBarOfItsOwnLengthsIsSavedAndTheLossNamed) {
  const std::string book = at("lengths.xlsx");
  ASSERT_EQ(python(R"(import sys
from openpyxl import Workbook
from openpyxl.formatting.rule import DataBarRule
wb = Workbook(); ws = wb.active
for i, v in enumerate([3, 8, 5, 12, 1], 1): ws.cell(row=i, column=1, value=v)
ws.conditional_formatting.add("A1:A5", DataBarRule(start_type="min", end_type="max",
                                                   color="638EC6", minLength=0, maxLength=100))
wb.save(sys.argv[1])
)",
                   book),
            "");
  open(book);
  const auto look = look_at(3, 0);
  ASSERT_TRUE(look && look->data_bar);
  const Json saved = ok(s, "file.saveAs", Json{{"path", at("saved.xlsx")}}.dump());
  ASSERT_TRUE(saved.contains("warnings")) << saved.dump();
  EXPECT_NE(saved["warnings"].dump().find("1 data bar's own shortest and longest lengths"),
            std::string::npos)
      << saved.dump();
  EXPECT_EQ(python(R"(import sys
from openpyxl import load_workbook
ws = load_workbook(sys.argv[1]).active
for rng, rules in ws.conditional_formatting._cf_rules.items():
    for r in rules:
        b = r.dataBar
        print(rng.sqref, r.type, [c.type for c in b.cfvo], b.color.rgb, b.minLength, b.maxLength)
)",
                   at("saved.xlsx")),
            "A1:A5 dataBar ['min', 'max'] FF638EC6 None None\n");
}

// A filter by font colour whose colour is the theme's dark-1 text colour, as Excel writes the
// black of a cell's own default font, keeps the rows of black text when it is applied again
// and hides those of red text: the filter's colour reads as a cell's own font colour does.
TEST_F(CfPeers, AFilterByTheDarkTextColourKeepsTheRowsOfBlackText) {
  const std::string book = at("black.xlsx");
  ASSERT_EQ(python(R"(import sys
from openpyxl import Workbook
from openpyxl.styles import Color, Font
from openpyxl.styles.differential import DifferentialStyle
wb = Workbook(); ws = wb.active
ws.append(["Name"])
for i, red in enumerate([False, True, False, True], 2):
    ws.cell(row=i, column=1, value="row %d" % i)
    if red: ws.cell(row=i, column=1).font = Font(color="FFFF0000")
ws.auto_filter.ref = "A1:A5"
wb._differential_styles.append(DifferentialStyle(font=Font(color=Color(theme=1))))
wb.save(sys.argv[1] + ".plain")
patch_sheet(sys.argv[1], lambda text: text.replace('<autoFilter ref="A1:A5"/>',
            '<autoFilter ref="A1:A5"><filterColumn colId="0"><colorFilter dxfId="0" cellColor="0"/>'
            '</filterColumn></autoFilter>'))
)",
                   book),
            "");
  open(book);
  ok(s, "data.reapply", "{}");
  const auto& rows = doc().workbook->sheets[0]->rows;
  std::vector<std::uint32_t> hidden;
  for (std::uint32_t r = 1; r <= 4; ++r)
    if (auto it = rows.find(r); it != rows.end() && it->second.hidden) hidden.push_back(r + 1);
  EXPECT_EQ(hidden, (std::vector<std::uint32_t>{3, 5}));
}

}  // namespace cf_peers_test
