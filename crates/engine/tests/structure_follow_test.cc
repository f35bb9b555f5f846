// A sheet carrying one of every place-naming feature goes through row, column and cell
// insertions, deletions and a column move; its JSON form and the defined names must then equal
// the expected file, which was checked by hand feature by feature.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cellwright_core/json.h"
#include "cellwright_model/sheet_json.h"
#include "engine_fixture.h"

namespace structure_follow_test {

using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using engine_fixture::Json;
using engine_fixture::ok;
namespace f = cellwright_model::features;

// The parse result is dereferenced unchecked, so pass only well-formed literals.
RangeRef rr(const char* a1) { return *RangeRef::parse(a1); }
CellRef cr(const char* a1) { return *CellRef::parse(a1); }

// Holds the starting sheet and the text form that is compared. Features are written straight into
// the model, so the edits under test are the first commands to touch them.
struct Follow : engine_fixture::Book {
  void build() {
    ok(s, "range.setValues",
       R"({"range":"A1","values":[["h1","h2","h3","h4"],[1,2,3,4],[5,6,7,8],[9,10,11,12],[13,14,15,16],[17,18,19,20]]})");
    set("E10", "=SUM(A1:A6)");
    set("E11", "=B3*2");
    set("F10", "=$C$4+D2");
    set("H10", "=E11");
    set("H1", "t1");
    set("I1", "t2");
    set("H2", "1");
    set("I2", "2");
    // Works on a copy of the document's workbook, which replaces the current one only when every
    // feature is in place.
    auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc().workbook);
    auto& sh = *wb->sheet_mut(0);
    wb->names.push_back({"block", std::nullopt, "=Sheet1!$A$1:$D$6", "", false});
    sh.merges = {rr("B8:C8")};
    f::CondFormat cf;
    cf.ranges = {rr("A2:A6")};
    cf.rule.kind = f::CfRule::Expression{"A2>C2", {}};
    sh.cond_formats = {cf};
    f::Validation v;
    v.ranges = {rr("C2:C6")};
    v.kind = f::ValidationKind::Custom;
    v.f1 = "C2>D2";
    sh.validations = {v};
    f::EditRange er;
    er.title = "open";
    er.ranges = {rr("B2:C3")};
    sh.edit_ranges = {er};
    f::Table t;
    t.id = 1;
    t.name = "T1";
    t.range = rr("H1:I2");
    t.header_row = true;
    t.columns = {"t1", "t2"};
    sh.tables = {t};
    sh.autofilter = f::AutoFilter{rr("A1:D6"), {}};
    f::Comment c;
    c.author = "ann";
    c.text = "note";
    sh.comments[cr("D5")] = c;
    sh.hyperlinks[cr("A5")] = f::Hyperlink{"Sheet1!C3", std::nullopt, false};
    f::Image im;
    im.id = 1;
    im.anchor.cell = cr("D3");
    im.anchor.width = 40;
    im.anchor.height = 20;
    im.mime = "image/png";
    sh.images = {im};
    f::Chart ch;
    ch.id = 2;
    ch.anchor.cell = cr("F3");
    ch.anchor.width = 100;
    ch.anchor.height = 60;
    ch.source = "Sheet1!A1:B6";
    f::Series se;
    se.values = "Sheet1!$B$2:$B$6";
    se.categories = "Sheet1!$A$2:$A$6";
    ch.series = {se};
    sh.charts = {ch};
    f::Sparkline sp;
    sp.cell = cr("G2");
    sp.source = "Sheet1!A2:D2";
    sh.sparklines = {sp};
    sh.print.print_area = rr("A1:E6");
    // These changes bypass the commands, so the calculation state is rebuilt from the new workbook
    // by hand before it is installed.
    doc().calc.rebuild(*wb);
    doc().workbook = wb;
  }
  // Gives the names with their formulas, then the sheet. The comparison is of exact text, so key
  // order and the final newline count too.
  std::string saved() {
    std::string out;
    cellwright_core::json::Writer w(out);
    w.begin_object();
    w.key("names");
    w.begin_array();
    for (const auto& n : doc().workbook->names) w.string(n.name + " " + n.formula);
    w.end_array();
    w.key("sheet");
    cellwright_model::sheet::write(w, sheet());
    w.end_object();
    return out + "\n";
  }
};

TEST_F(Follow, EveryFeatureFollowsInsertsDeletionsAndMoves) {
  build();
  ok(s, "home.insertRows", R"({"rows":"3:4"})");     // data rows 3.. move down by 2
  // Column B feeds the formula =B3*2 and the chart's series values, so references that lose their
  // cells are covered as well. The validation on C2:C6 is at B2:B8 after this step, and at C1:C7
  // once the next two are done.
  ok(s, "home.deleteColumns", R"({"cols":"B:B"})");  // column B goes, C.. move left
  ok(s, "home.insertColumns", R"({"cols":"A:A"})");  // everything moves right again
  ok(s, "home.deleteRows", R"({"rows":"1:1"})");     // the header row goes
  // The formulas entered at E10, E11 and F10 now stand at E11, E12 and F11 and are pushed down one
  // row. The one from H10 lies outside these columns and stays, but its reference must follow from
  // E12 to E13.
  ok(s, "home.insertCells", R"({"range":"E11:F11","shift":"down"})");
  // Column A is the blank one inserted above, so this deletion has no content to pull up.
  ok(s, "home.deleteCells", R"({"range":"A20","shift":"up"})");
  ok(s, "sheet.moveColumns", R"({"cols":"I:J","before":0})");  // the table's columns to the front
  std::ifstream in(std::string(PLV_TEST_DATA_DIR) + "/structure_follow.json");
  ASSERT_TRUE(in.good()) << "expected file missing";
  std::stringstream want;
  want << in.rdbuf();
  const std::string got = saved();
  // On a mismatch the result is written to the working directory, where it can be compared with
  // the expected file.
  if (got != want.str()) {
    std::ofstream("structure_follow.actual.json") << got;
  }
  EXPECT_EQ(got, want.str()) << "the actual JSON is in structure_follow.actual.json";
}

}  // namespace structure_follow_test
