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
  // Runs the Python text with the paths given; answers what it printed.
  std::string python(const std::string& text, const std::string& args) {
    const std::string script = at("script.py");
    std::ofstream(script) << text;
    return run("/usr/bin/python3 " + script + " " + args);
  }
  void open(const std::string& path) { ok(s, "file.open", Json{{"path", path}}.dump()); }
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

}  // namespace cf_peers_test
