// The sheet list commands: insert, delete, rename, move or copy, hide, unhide and stepping.
#include <gtest/gtest.h>

#include <memory>

#include "cellwright_chart/resolve.h"
#include "cellwright_model/workbook.h"
#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/write.h"
#include "engine_fixture.h"

namespace sheet_list_test {

using cellwright_core::addr::RangeRef;
using cellwright_model::sheet::Visibility;
using cellwright_model::workbook::Workbook;
using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;

struct Sheets : engine_fixture::Book {
  // Looks the workbook up on each call, because a command may put a new one in its place. Call it
  // again after a command instead of keeping the reference.
  const Workbook& book() { return *doc().workbook; }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& sh : book().sheets) out.push_back(sh->name);
    return out;
  }
  // Gives the text as typed, such as "=Data!A1+1", and not the computed value. The cell must
  // parse, as the result is dereferenced unchecked.
  std::string input(std::size_t si, std::string_view cell) {
    auto r = RangeRef::parse(cell);
    return sheet(si).input_text(r->start.row, r->start.col);
  }
  // Appends the sheets as given, with no name check. Going through edit_book leaves the undo list
  // empty, which later tests rely on when they check that a refused command added no step.
  void add_sheets(std::initializer_list<const char*> list) {
    edit_book([&](Workbook& wb) {
      for (const char* n : list)
        wb.sheets.push_back(std::make_shared<cellwright_model::sheet::Sheet>(n));
    });
  }
};

TEST_F(Sheets, InsertNamesAndPlacesTheNewSheet) {
  add_sheets({"sheet2"});
  // The lowercase "sheet2" already takes that name, since names are compared without regard to
  // case, so the next free one is Sheet3. It goes right after the active Sheet1, ahead of sheet2.
  EXPECT_EQ(ok(s, "home.insertSheet"), Json::parse(R"({"index":1,"name":"Sheet3"})"));
  EXPECT_EQ(book().active_sheet, 1u);
  EXPECT_EQ(fails(s, "home.insertSheet", R"({"name":"SHEET1"})"),
            "That name is already taken. Try a different one.");
  EXPECT_EQ(ok(s, "home.insertSheet", R"({"name":"First","before":0})")["index"], 0);
  // A position past the end is held to the end: four sheets exist by now, so 99 becomes index 4.
  EXPECT_EQ(ok(s, "home.insertSheet", R"({"name":"Last","before":99})")["index"], 4);
  EXPECT_EQ(names(), (std::vector<std::string>{"First", "Sheet1", "Sheet3", "sheet2", "Last"}));
  EXPECT_EQ(doc().undo.back().label, "Insert Sheet");
  // A sheet-scoped name keeps pointing at its sheet.
  edit_book([](Workbook& wb) { wb.names.push_back({"n", std::size_t{3}, "=A1", "", false}); });
  // The name is scoped to index 3, which is sheet2. Inserting at 2 pushes that sheet to 4, and the
  // scope has to move with it or the name would end up on Sheet3.
  ok(s, "home.insertSheet", R"({"name":"Mid","before":2})");
  EXPECT_EQ(book().names[0].scope, std::optional<std::size_t>(4));
  EXPECT_EQ(book().sheet(4)->name, "sheet2");
}

TEST_F(Sheets, RenameRulesAndWhatFollows) {
  add_sheets({"Other"});
  // One name for each rule. The long one has 32 characters, one over the limit, and "history" and
  // "OTHER" show that case does not matter.
  const std::pair<const char*, const char*> refusals[] = {
      {"history", "\"History\" is a reserved name."},
      {"'quoted", "A sheet name can't begin or end with an apostrophe."},
      {"a/b", "A sheet name can't contain any of these characters: : \\ / ? * [ ]"},
      {"abcdefghijklmnopqrstuvwxyzabcdef", "A sheet name can't be longer than 31 characters."},
      {"  ", "A sheet name can't be blank."},
      {"OTHER", "That name is already taken. Try a different one."},
  };
  for (const auto& [name, msg] : refusals) {
    Json p = {{"sheet", 0}, {"name", name}};
    EXPECT_EQ(fails(s, "sheet.rename", p.dump()), msg) << name;
  }
  EXPECT_EQ(fails(s, "sheet.rename", R"({"sheet":0})"),
            "invalid parameters for `sheet.rename`: missing `name`");
  // A sheet may take its own name in another case, so the check for duplicates has to leave out
  // the sheet being renamed.
  ok(s, "sheet.rename", R"({"sheet":0,"name":"sheet1"})");
  EXPECT_EQ(book().sheet(0)->name, "sheet1");
  // 31 accented letters are more than 31 bytes but 31 characters.
  std::string accented;
  for (int i = 0; i < 31; ++i) accented += "\xC3\xA9";
  ok(s, "sheet.rename", Json({{"sheet", 0}, {"name", accented}}).dump());
  EXPECT_EQ(book().sheet(0)->name, accented);
  // Puts the first name back, because the references set up next are written against Sheet1.
  ok(s, "sheet.rename", R"({"sheet":0,"name":"Sheet1"})");

  ok(s, "cell.set", R"({"cell":"Other!A1","input":"=Sheet1!A1+1"})");
  // References outside cell formulas: a chart series, the chart's pivot link and a validation
  // list, all stored without a leading equals sign. The name "plain" mentions no sheet and has to
  // come through unchanged.
  edit_book([](Workbook& wb) {
    using namespace cellwright_model::features;
    Chart c;
    c.id = 5;
    Series ser;
    ser.values = "Sheet1!$B$2:$B$5";
    c.series = {ser};
    c.pivot = "Sheet1!PivotTable1";
    wb.sheet_mut(1)->charts = {c};
    Validation v;
    v.ranges = {*RangeRef::parse("A1")};
    v.kind = ValidationKind::List;
    v.f1 = "Sheet1!$A$1:$A$3";
    wb.sheet_mut(1)->validations = {v};
    wb.names.push_back({"plain", std::nullopt, "1+1", "", false});
  });
  // Blanks around the new name are trimmed first, so the references are rewritten to Data and need
  // no quotes.
  ok(s, "sheet.rename", R"({"sheet":0,"name":" Data "})");
  EXPECT_EQ(book().sheet(0)->name, "Data");
  EXPECT_EQ(input(1, "A1"), "=Data!A1+1");
  EXPECT_EQ(book().sheet(1)->charts[0].series[0].values, "Data!$B$2:$B$5");
  EXPECT_EQ(book().sheet(1)->charts[0].pivot, std::optional<std::string>("Data!PivotTable1"));
  EXPECT_EQ(book().sheet(1)->validations[0].f1, "Data!$A$1:$A$3");
  EXPECT_EQ(book().names[0].formula, "1+1");
  EXPECT_EQ(doc().undo.back().label, "Rename Sheet");
}

TEST_F(Sheets, DeleteTurnsReferencesIntoErrors) {
  add_sheets({"Sheet2"});
  ok(s, "cell.set", R"({"cell":"Sheet1!A1","input":"=Sheet2!A1"})");
  // "local" is scoped to the sheet about to go, while "global" belongs to the workbook and only
  // refers to it. Sheet2 is made active so that deleting it also has to choose another sheet.
  edit_book([](Workbook& wb) {
    wb.names.push_back({"local", std::size_t{1}, "=Sheet2!A1", "", false});
    wb.names.push_back({"global", std::nullopt, "=Sheet2!B1", "", false});
    wb.active_sheet = 1;
  });
  ok(s, "home.deleteSheet", R"({"sheet":"Sheet2"})");
  EXPECT_EQ(names(), std::vector<std::string>{"Sheet1"});
  // The whole reference, sheet prefix included, becomes the error.
  EXPECT_EQ(input(0, "A1"), "=#REF!");
  // The name scoped to the deleted sheet goes with it; the workbook-wide one stays, with its
  // reference turned into an error.
  ASSERT_EQ(book().names.size(), 1u);
  EXPECT_EQ(book().names[0].name, "global");
  EXPECT_EQ(book().names[0].formula, "=#REF!");
  // Deleting the active last sheet activated the new last one.
  EXPECT_EQ(book().active_sheet, 0u);
  // The cell's value follows the rewritten formula, so the delete also brings the results up to
  // date.
  EXPECT_EQ(ok(s, "cell.get", R"({"cell":"A1"})")["value"], Json::parse(R"({"error":"#REF!"})"));
}

// A chart on Report draws Data's cells: by reference (values, categories, name) and through a
// name of Data's own. Deleting Data leaves the chart drawing what it drew, its series holding
// their last values, and a save writes them so that other programs draw them too (a reference
// to the gone sheet has no cells to cache, and LibreOffice drops such a series). Undo brings
// the references back; a rename of the data sheet before it keeps them on their cells.
TEST_F(Sheets, DeletingAChartsDataSheetKeepsWhatTheChartDraws) {
  add_sheets({"Data"});
  edit_book([](Workbook& wb) {
    using namespace cellwright_model::features;
    using cellwright_core::value::Value;
    wb.sheet_mut(0)->name = "Report";
    auto* data = wb.sheet_mut(1);
    // The quote inside the text has to survive both being held by the series and the trip through
    // a file.
    data->set_value(0, 1, Value::text("Re\"venue"));
    const char* months[] = {"Jan", "Feb", "Mar"};
    // Fills A2:C4 with the months, then 10.25, 20.5 and 30.75, then 100, 101 and 102.
    for (std::uint32_t r = 0; r < 3; ++r) {
      data->set_value(r + 1, 0, Value::text(months[r]));
      data->set_value(r + 1, 1, Value::number(10.25 * (r + 1)));
      data->set_value(r + 1, 2, Value::number(100.0 + r));
    }
    // Blanks C3, so Costs reads 100, nothing, 102. The gap has to stay a gap once the series holds
    // its own values.
    data->set_value(2, 2, Value());
    // Hidden, so drawn by neither series.
    data->set_value(4, 0, Value::text("Apr"));
    data->set_value(4, 1, Value::number(99));
    data->rows[4].hidden = true;
    // Scoped to Data, so the name itself disappears with the sheet and its values cannot be looked
    // up afterwards.
    wb.names.push_back({"Costs", std::size_t{1}, "Data!$C$2:$C$4", "", false});
    Chart c;
    c.id = 7;
    c.kind = ChartKind::LineMarkers;
    Series a;
    a.values = "Data!$B$2:$B$5";
    a.categories = "Data!$A$2:$A$5";
    a.name = "Data!$B$1";
    // As a file gives categories it caches as numbers (openpyxl writes text cells so).
    a.category_format = std::string("General");
    Series b;
    b.values = "Data!Costs";
    b.categories = "Data!$A$2:$A$4";
    c.series = {a, b};
    wb.sheet_mut(0)->charts = {c};
  });
  // Resolves the chart against the workbook as it is at the time of the call, so the same call
  // serves before the delete, after it and after each undo.
  const auto drawn = [&] {
    return cellwright_chart::resolve::resolve(book(), 0, book().sheet(0)->charts[0]);
  };
  // The new name contains a space, so the rewritten references gain quotes, including the one that
  // qualifies the name Costs.
  ok(s, "sheet.rename", R"({"sheet":1,"name":"My Data"})");
  EXPECT_EQ(book().sheet(0)->charts[0].series[0].values, "'My Data'!$B$2:$B$5");
  EXPECT_EQ(book().sheet(0)->charts[0].series[1].values, "'My Data'!Costs");
  // The baseline is taken after the rename and before the delete; everything later is compared
  // with it.
  const auto before = drawn();
  ASSERT_EQ(before.series.size(), 2u);
  EXPECT_EQ(before.series[0].name, "Re\"venue");
  EXPECT_EQ(before.series[1].values[0], std::optional<double>(100.0));
  // B2:B5 spans four rows, but the hidden row 5 is left out.
  EXPECT_EQ(before.series[0].values.size(), 3u);

  ok(s, "home.deleteSheet", R"({"sheet":"My Data"})");
  const auto after = drawn();
  ASSERT_EQ(after.series.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(after.series[i].name, before.series[i].name) << i;
    EXPECT_EQ(after.series[i].values, before.series[i].values) << i;
  }
  EXPECT_EQ(after.categories, before.categories);
  // Compared with fixed text as well, since two equally empty lists would pass the check above.
  EXPECT_EQ(after.categories, (std::vector<std::string>{"Jan", "Feb", "Mar"}));

  // The workbook written here no longer has the data sheet, so what is drawn after reading it back
  // can only come from the chart's own content in the file.
  const auto bytes = cellwright_xlsx::write::write_xlsx(book(), cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(bytes);
  const auto back = cellwright_xlsx::read::read_xlsx(*bytes);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->workbook.sheet(0)->charts.size(), 1u);
  const auto reread =
      cellwright_chart::resolve::resolve(back->workbook, 0, back->workbook.sheet(0)->charts[0]);
  ASSERT_EQ(reread.series.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(reread.series[i].name, before.series[i].name) << i;
    EXPECT_EQ(reread.series[i].values, before.series[i].values) << i;
  }
  EXPECT_EQ(reread.categories, before.categories);

  // The first undo takes back the delete and returns the references under the sheet's new name;
  // the second takes back the rename. The setup added no undo step, so these two are the whole
  // list.
  ok(s, "edit.undo");
  EXPECT_EQ(book().sheet(0)->charts[0].series[0].values, "'My Data'!$B$2:$B$5");
  EXPECT_EQ(book().sheet(0)->charts[0].series[1].values, "'My Data'!Costs");
  EXPECT_EQ(drawn().series[1].values, before.series[1].values);
  ok(s, "edit.undo");
  EXPECT_EQ(book().sheet(0)->charts[0].series[0].values, "Data!$B$2:$B$5");
  EXPECT_EQ(drawn().series[0].values, before.series[0].values);
}

// A chart on Data over the workbook's Sales ("[0]!Sales", as a file names it) beside Data's
// own Sales, and over Data's Sales bare: each draws its own name's cells. Renaming either
// name takes the series over it along, and undo brings the old name back.
TEST_F(Sheets, ChartSeriesOverNamesDrawTheirNamesCellsAndFollowARename) {
  edit_book([](Workbook& wb) {
    using namespace cellwright_model::features;
    using cellwright_core::value::Value;
    wb.sheet_mut(0)->name = "My Data";
    auto* data = wb.sheet_mut(0);
    // Column A holds 1, 2, 3 and column B holds 10, 11, 12, so the numbers drawn show which Sales
    // was used.
    for (std::uint32_t r = 0; r < 3; ++r) {
      data->set_value(r, 0, Value::number(1.0 + r));
      data->set_value(r, 1, Value::number(10.0 + r));
    }
    wb.names.push_back({"Sales", std::nullopt, "'My Data'!$A$1:$A$3", "", false});
    wb.names.push_back({"Sales", std::size_t{0}, "'My Data'!$B$1:$B$3", "", false});
    Chart c;
    c.id = 3;
    Series book_wide, own, qualified;
    // Three spellings of Sales: "[0]!" asks for the workbook's name, while the bare name and the
    // sheet-qualified one both reach the sheet's own, which comes before the workbook's.
    book_wide.values = "[0]!Sales";
    own.values = "Sales";
    qualified.values = "'My Data'!Sales";
    c.series = {book_wide, own, qualified};
    wb.sheet_mut(0)->charts = {c};
  });
  const auto values = [&] {
    std::vector<std::vector<std::optional<double>>> out;
    for (const auto& ser :
         cellwright_chart::resolve::resolve(book(), 0, book().sheet(0)->charts[0]).series)
      out.push_back(ser.values);
    return out;
  };
  const std::vector<std::optional<double>> ones{1.0, 2.0, 3.0}, tens{10.0, 11.0, 12.0};
  using Drawn = std::vector<std::vector<std::optional<double>>>;
  EXPECT_EQ(values(), (Drawn{ones, tens, tens}));
  // The stored text is checked apart from the drawn values, because a series could keep its old
  // text or end up on the other name's cells.
  const auto texts = [&] {
    std::vector<std::string> out;
    for (const auto& ser : book().sheet(0)->charts[0].series) out.push_back(ser.values);
    return out;
  };
  // Renames the workbook's Sales only. The other two series keep their text, since their Sales is
  // the sheet's own; replacing by name alone would change them too.
  ok(s, "formulas.defineName",
     R"({"name":"Revenue","refersTo":"='My Data'!$A$1:$A$3","oldName":"Sales","oldScope":"Workbook"})");
  EXPECT_EQ(texts(), (std::vector<std::string>{"[0]!Revenue", "Sales", "'My Data'!Sales"}));
  EXPECT_EQ(values(), (Drawn{ones, tens, tens}));
  // Now the sheet's own name changes, and the bare and the qualified series follow it, each in its
  // own spelling.
  ok(s, "formulas.defineName",
     R"({"name":"Own","refersTo":"='My Data'!$B$1:$B$3","scope":"My Data","oldName":"Sales","oldScope":"My Data"})");
  EXPECT_EQ(texts(), (std::vector<std::string>{"[0]!Revenue", "Own", "'My Data'!Own"}));
  EXPECT_EQ(values(), (Drawn{ones, tens, tens}));
  // One undo for each rename.
  ok(s, "edit.undo");
  ok(s, "edit.undo");
  EXPECT_EQ(texts(), (std::vector<std::string>{"[0]!Sales", "Sales", "'My Data'!Sales"}));
  EXPECT_EQ(values(), (Drawn{ones, tens, tens}));
}

TEST_F(Sheets, AtLeastOneVisibleSheetStays) {
  add_sheets({"Hidden"});
  edit_book([](Workbook& wb) { wb.sheet_mut(1)->visibility = Visibility::Hidden; });
  const auto before = doc().workbook;
  const std::string msg = "A workbook must contain at least one visible worksheet.";
  EXPECT_EQ(fails(s, "home.deleteSheet", R"({"sheet":0})"), msg);
  // With a single visible sheet left, deleting is refused for the hidden sheet too, not only for
  // the visible one.
  EXPECT_EQ(fails(s, "home.deleteSheet", R"({"sheet":1})"), msg);
  EXPECT_EQ(fails(s, "sheet.hide", R"({"sheet":0})"), msg);
  // The same pointer means the refused commands did not even replace the workbook with an equal
  // copy.
  EXPECT_EQ(doc().workbook, before);
  EXPECT_TRUE(doc().undo.empty());
}

TEST_F(Sheets, CopyAndMove) {
  edit_book([](Workbook& wb) {
    wb.sheet_mut(0)->name = "Report";
    // A table and a name scoped to the sheet, which a copy treats differently: the table is left
    // behind and the name is duplicated.
    cellwright_model::features::Table t;
    t.id = 1;
    t.name = "T";
    t.range = *RangeRef::parse("A1:B3");
    t.columns = {"a", "b"};
    wb.sheet_mut(0)->tables = {t};
    wb.names.push_back({"here", std::size_t{0}, "=Report!$A$1", "", false});
  });
  // The copy goes in at index 0 and becomes active, pushing the original to index 1.
  ok(s, "sheet.move", R"({"sheet":0,"to":0,"copy":true})");
  EXPECT_EQ(names(), (std::vector<std::string>{"Report (2)", "Report"}));
  EXPECT_TRUE(book().sheet(0)->tables.empty());
  EXPECT_EQ(book().sheet(1)->tables.size(), 1u);
  EXPECT_EQ(book().active_sheet, 0u);
  ASSERT_EQ(book().names.size(), 2u);
  // The original's name follows its sheet from scope 0 to 1. The copy gets its own at scope 0,
  // pointing at the copy's cells, with quotes because "Report (2)" has a space and brackets.
  EXPECT_EQ(book().names[0].scope, std::optional<std::size_t>(1));
  EXPECT_EQ(book().names[1].scope, std::optional<std::size_t>(0));
  EXPECT_EQ(book().names[1].formula, "'Report (2)'!$A$1");

  // The suffix " (2)" takes four characters, so a 31-character name is cut to 27 to keep the copy
  // within the limit.
  const std::string long_name(31, 'x');
  ok(s, "sheet.rename", Json({{"sheet", 1}, {"name", long_name}}).dump());
  ok(s, "sheet.move", R"({"sheet":1,"to":5,"copy":true})");
  EXPECT_EQ(book().sheet(2)->name, std::string(27, 'x') + " (2)");

  // A move past the end is held to the last place, here index 2, and the moved sheet is the active
  // one there.
  ok(s, "sheet.move", R"({"sheet":0,"to":9})");
  EXPECT_EQ(book().sheet(2)->name, "Report (2)");
  EXPECT_EQ(book().active_sheet, 2u);
  // A fraction is refused, not rounded.
  EXPECT_EQ(fails(s, "sheet.move", R"({"sheet":0,"to":1.5})"),
            "invalid parameters for `sheet.move`: `to` must be a whole number from 0, not 1.5");
  EXPECT_EQ(fails(s, "sheet.move", R"({"sheet":0})"),
            "invalid parameters for `sheet.move`: missing `to`");
  EXPECT_EQ(doc().undo.back().label, "Move or Copy Sheet");
}

TEST_F(Sheets, HideUnhideAndStep) {
  add_sheets({"B", "C"});
  edit_book([](Workbook& wb) { wb.sheet_mut(1)->visibility = Visibility::Hidden; });
  // Stepping passes over the hidden B, from index 0 straight to 2.
  ok(s, "sheet.next");
  EXPECT_EQ(book().active_sheet, 2u);
  // At the last visible sheet the command still succeeds but stays put; it does not wrap round to
  // the first.
  ok(s, "sheet.next");
  EXPECT_EQ(book().active_sheet, 2u);
  ok(s, "sheet.previous");
  EXPECT_EQ(book().active_sheet, 0u);
  EXPECT_TRUE(doc().undo.empty());  // stepping is not undoable
  // Stepping is still written to the journal although it cannot be undone.
  EXPECT_EQ(s.journal.back().id, "sheet.previous");

  // Hiding the active sheet moves on to the next visible one, which is C because B is still
  // hidden.
  ok(s, "sheet.hide", R"({"sheet":0})");
  EXPECT_EQ(book().active_sheet, 2u);
  // Without a sheet the command changes nothing itself: it asks the interface to show a choice,
  // passing the hidden sheets' names in sheet order.
  ok(s, "sheet.unhide");
  ASSERT_EQ(s.ui_requests.size(), 1u);
  EXPECT_EQ(s.ui_requests[0].text, "unhideSheet");
  EXPECT_EQ(Json::parse(*s.ui_requests[0].payload), Json::parse(R"({"sheets":["Sheet1","B"]})"));
  // Naming the sheet shows it and makes it active; the later call does the same by index.
  ok(s, "sheet.unhide", R"({"sheet":"B"})");
  EXPECT_EQ(book().sheet(1)->visibility, Visibility::Visible);
  EXPECT_EQ(book().active_sheet, 1u);
  ok(s, "sheet.unhide", R"({"sheet":0})");
  // With nothing left to choose from, the command fails instead of asking the interface.
  EXPECT_EQ(fails(s, "sheet.unhide"), "No sheets are hidden.");

  // Looking a sheet up by name ignores case as well, and the answer carries its real spelling.
  EXPECT_EQ(ok(s, "sheet.activate", R"({"sheet":"c"})"), Json::parse(R"({"sheet":2,"name":"C"})"));
}

TEST_F(Sheets, StructureProtectionRefusesEveryListChange) {
  add_sheets({"B"});
  edit_book([](Workbook& wb) { wb.protected_structure = true; });
  const auto before = doc().workbook;
  const std::string msg = "The workbook is protected and cannot be changed.";
  // The delete and hide entries would leave another sheet visible, so protection is what refuses
  // them. Sheet B is not hidden, yet unhiding it gives the same message.
  const std::pair<const char*, const char*> cmds[] = {
      {"home.insertSheet", "{}"},
      {"home.deleteSheet", R"({"sheet":1})"},
      {"sheet.rename", R"({"sheet":1,"name":"X"})"},
      {"sheet.move", R"({"sheet":1,"to":0})"},
      {"sheet.move", R"({"sheet":1,"to":0,"copy":true})"},
      {"sheet.hide", R"({"sheet":1})"},
      {"sheet.unhide", R"({"sheet":1})"},
  };
  for (const auto& [id, params] : cmds) EXPECT_EQ(fails(s, id, params), msg) << id;
  // No command may replace the workbook or leave an undo step behind.
  EXPECT_EQ(doc().workbook, before);
  EXPECT_TRUE(doc().undo.empty());
}

TEST_F(Sheets, TabColour) {
  // No sheet is given, so the command acts on the active one.
  ok(s, "sheet.tabColor", R"({"color":"#00B050"})");
  ASSERT_TRUE(sheet().tab_color.has_value());
  EXPECT_EQ(sheet().tab_color->rgb_value(), 0x00B050u);
  ok(s, "sheet.tabColor", R"({"color":"none"})");
  EXPECT_FALSE(sheet().tab_color.has_value());
  // Sets a colour again first; otherwise the tab would already be bare and the next check would
  // prove nothing.
  ok(s, "sheet.tabColor", R"({"color":"#123456"})");
  // A value that is not text clears the colour, as "none" does, and is not an error.
  ok(s, "sheet.tabColor", R"({"color":5})");
  EXPECT_FALSE(sheet().tab_color.has_value());
  EXPECT_EQ(doc().undo.back().label, "Tab Color");
}

}  // namespace sheet_list_test
