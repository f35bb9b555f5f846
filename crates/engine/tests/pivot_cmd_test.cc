// The PivotTable commands through the session: creation, lookup, the field-area commands,
// value settings, calculated fields, item commands, layout, charts, recommended layouts,
// undo and the journal, and a save and reopen of the JSON workbook.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <functional>
#include <string>

#include "cellwright_engine/display.h"
#include "cellwright_engine/pivot.h"
#include "cellwright_model/workbook.h"
#include "engine_fixture.h"

namespace pivot_cmd_test {

using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;

// Runs the PivotTable commands by name with JSON parameters and checks their answers, the text
// shown in the report's cells and the records stored on the sheet. The fixture types in a table of
// six sales, makes a report from it at H3, and offers helpers that read the active sheet or alter
// the workbook behind the session's back. Tests call data() before report(), because the report is
// computed from those cells when it is inserted. Tests that loop over cases and change the layout
// start each round from a new workbook, so that no round sees what another left.
struct Pivot : engine_fixture::Book {
  // Region, Product, Sales, Units over A1:D7 of Sheet1.
  void data() {
    // The sums expected throughout come from here: East is 10 + 30 + 60 = 100, North 40, West 20 +
    // 50 = 70, and the grand total 210. Changing a row changes the expected texts, ranges and
    // series of many tests.
    const char* rows[][4] = {{"Region", "Product", "Sales", "Units"},
                             {"East", "Pen", "10", "1"},
                             {"West", "Pen", "20", "2"},
                             {"East", "Ink", "30", "3"},
                             {"North", "Ink", "40", "4"},
                             {"West", "Pad", "50", "5"},
                             {"East", "Pad", "60", "6"}};
    // The address is built from the indexes: r = 3 and c = 2 give "C4", which receives "30".
    for (int r = 0; r < 7; ++r)
      for (int c = 0; c < 4; ++c)
        set(std::string(1, static_cast<char>('A' + c)) + std::to_string(r + 1), rows[r][c]);
  }
  // A report of Sum of Sales by Region at Sheet1!H3.
  Json report(std::string extra = "") {
    // `extra` goes in just before the closing brace, so it must begin with a comma. Some tests
    // repeat a key such as "values" or "rows" in it and count on the later one winning.
    return ok(
        s, "insert.pivotTable",
        R"({"source":"A1:D7","destination":"Sheet1!H3","rows":["Region"],"values":["Sales"])" +
            extra + "}");
  }
  // Reads the displayed text, with number formats applied, from the active sheet; a test that
  // looks at another sheet must activate it first. The address must be a valid cell, since the
  // parse result is dereferenced unchecked.
  std::string text(std::string_view cell) {
    const auto at = *cellwright_core::addr::CellRef::parse(cell);
    const auto& wb = *doc().workbook;
    return cellwright_engine::display::cell_text(wb, *wb.sheet(wb.active_sheet), at.row, at.col);
  }
  // Gives write access to the workbook the document holds now. A change made through it is no
  // command, so it adds no undo step or journal entry, and later commands start from the altered
  // workbook.
  cellwright_model::workbook::Workbook& book() {
    return const_cast<cellwright_model::workbook::Workbook&>(*doc().workbook);
  }
  // Cuts `from` on the active sheet and pastes it at `to` ("K10", or "Other!B2" on another
  // sheet, which becomes the active one).
  void cut_and_paste(const std::string& from, std::string to) {
    // The order matters: the cut takes the selection, and the sheet has to be switched before the
    // second selection, because a range without a sheet name is set on the active sheet.
    // "Other!D4" thus activates Other and then selects D4 there.
    ok(s, "selection.set", Json{{"range", from}}.dump());
    ok(s, "edit.cut");
    if (const auto bang = to.find('!'); bang != std::string::npos) {
      ok(s, "sheet.activate", Json{{"sheet", to.substr(0, bang)}}.dump());
      to = to.substr(bang + 1);
    }
    ok(s, "selection.set", Json{{"range", to}}.dump());
    ok(s, "edit.paste");
  }
  // `this->` is needed because the parameter hides the fixture's own sheet(). The reference points
  // into the current workbook, so tests call pt() again after a command instead of keeping the
  // result.
  const cellwright_model::features::PivotTable& pt(std::size_t sheet = 0, std::size_t i = 0) {
    return this->sheet(sheet).pivots.at(i);
  }
};

TEST_F(Pivot, InsertWritesTheReportAndUndoRestoresExactly) {
  data();
  // Comparing the whole serialized workbook makes undo answer for the PivotTable record and the
  // formats too, not just for the visible cells.
  const std::string before = doc().workbook->serialize();
  const Json r = report();
  EXPECT_EQ(r["name"], "PivotTable1");
  EXPECT_EQ(r["anchor"], "H3");
  EXPECT_EQ(r["range"], "H3:I7");
  EXPECT_EQ(r["source"], "Sheet1!$A$1:$D$7");
  EXPECT_EQ(r["fields"], Json::parse(R"(["Region","Product","Sales","Units"])"));
  EXPECT_EQ(text("H3"), "Row Labels");
  EXPECT_EQ(text("I3"), "Sum of Sales");
  EXPECT_EQ(text("H4"), "East");
  EXPECT_EQ(text("I4"), "100");
  EXPECT_EQ(text("H7"), "Grand Total");
  EXPECT_EQ(text("I7"), "210");
  ok(s, "edit.undo");
  EXPECT_EQ(doc().workbook->serialize(), before);
  ok(s, "edit.redo");
  EXPECT_EQ(text("I7"), "210");
}

TEST_F(Pivot, SourceDestinationNameAndIdRules) {
  data();
  // The space in the new name forces quotes in the stored source, and the rename frees the name
  // Sheet1, which the sheet made below then takes.
  ok(s, "sheet.rename", R"({"name":"My Data"})");
  // The document stores a selection per sheet, so adding a sheet must add one entry to keep the
  // two lists in step.
  const auto stored = doc().sheet_selections.size();
  // A leading "=" is accepted in the source, and "NEW" puts the report on a sheet of its own, at
  // A3.
  Json r = ok(s, "insert.pivotTable", R"({"source":"=A1:C7","destination":"NEW"})");
  EXPECT_EQ(r["source"], "'My Data'!$A$1:$C$7");
  EXPECT_EQ(r["sheet"], "Sheet1");
  EXPECT_EQ(r["anchor"], "A3");
  EXPECT_EQ(doc().workbook->active_sheet, 0u) << "the new sheet stands before the old one";
  EXPECT_EQ(sheet(0).name, "Sheet1");
  EXPECT_EQ(sheet(1).name, "My Data");
  EXPECT_EQ(doc().sheet_selections.size(), stored + 1);
  EXPECT_EQ(r["name"], "PivotTable1");
  // The new sheet is active now, so the source has to name its sheet. The numbering of the names
  // carries on across sheets: PivotTable1 is on another sheet than the table the source names, and
  // the next one still becomes PivotTable2.
  EXPECT_EQ(ok(s, "insert.pivotTable", R"({"source":"'My Data'!A1:C7"})")["name"], "PivotTable2");
  // Names are compared without regard to case, so "pivottable1" collides with PivotTable1.
  EXPECT_EQ(fails(s, "insert.pivotTable", R"({"source":"'My Data'!A1:C7","name":"pivottable1"})"),
            "A PivotTable with that name already exists.");
  EXPECT_EQ(
      fails(s, "insert.pivotTable", R"({"source":"'My Data'!A1:C7","destination":"Sheet9!H3"})"),
      "invalid parameters for `insert.pivotTable`: no sheet named `Sheet9`");
  // The sheet part is resolved first: here the sheet exists, even unquoted, and it is the cell
  // part that is refused.
  EXPECT_EQ(
      fails(s, "insert.pivotTable", R"({"source":"'My Data'!A1:C7","destination":"My Data!zz"})"),
      "invalid parameters for `insert.pivotTable`: not a cell: `My Data!zz`");
  EXPECT_EQ(fails(s, "insert.pivotTable",
                  R"({"source":"'My Data'!A1:C7","values":[{"field":"Sales","func":"stdev"}]})"),
            "invalid parameters for `insert.pivotTable`: unknown function `stdev`");
  EXPECT_EQ(
      fails(s, "insert.pivotTable", R"({"source":"'My Data'!A1:C7","values":[5]})"),
      "invalid parameters for `insert.pivotTable`: fields are names or {field, func?, name?}");
}

TEST_F(Pivot, IdsFollowDrawingObjectsAndProtectionBlocksNewSheets) {
  data();
  ok(s, "insert.chart", R"({"range":"A1:C7"})");
  // The chart's id is raised to 7 by hand to show that charts and PivotTables draw their ids from
  // one sequence: the report must get 8, one above the highest in use.
  book().sheet_mut(0)->charts[0].id = 7;
  EXPECT_EQ(report()["id"], 8);
  book().protected_structure = true;
  // With no destination the report needs a new sheet, which a protected structure forbids. The
  // same command with a place on an existing sheet succeeds below.
  EXPECT_EQ(fails(s, "insert.pivotTable", R"({"source":"A1:D7"})"),
            "The workbook is protected and cannot be changed.");
  // A PivotTable without fields takes up just its anchor cell.
  EXPECT_EQ(ok(s, "insert.pivotTable", R"({"source":"A1:D7","destination":"Sheet1!M3"})")["range"],
            "M3");
}

TEST_F(Pivot, SourceFromTheSelection) {
  data();
  // A single selected cell is widened to the block of data around it, here from B2 to A1:D7.
  ok(s, "selection.set", R"({"range":"B2"})");
  EXPECT_EQ(ok(s, "insert.pivotTable", R"({"destination":"Sheet1!H3"})")["source"],
            "Sheet1!$A$1:$D$7");
  // Z50 has no data around it, so no source can be found and the message asks for one.
  ok(s, "selection.set", R"({"range":"Z50"})");
  EXPECT_EQ(fails(s, "insert.pivotTable"),
            "The reference isn't valid. Select a cell in a range with labeled columns, or pass "
            "`source`.");
  // A larger selection is cut back to the rows that hold data, so the empty rows 8 to 100 do not
  // become blank records.
  ok(s, "selection.set", R"({"range":"A1:D100"})");
  EXPECT_EQ(ok(s, "insert.pivotTable")["source"], "Sheet1!$A$1:$D$7");
}

TEST_F(Pivot, FindingThePivotTable) {
  data();
  report();
  // A second report on the same sheet makes the lookup choose; with one table a wrong choice would
  // go unseen.
  ok(s, "insert.pivotTable", R"({"source":"A1:D7","destination":"Sheet1!M3","rows":["Product"]})");
  struct Case {
    const char* params;
    const char* name;  // or the error
  } cases[] = {
      {R"({"pivot":"pivottable1"})", "PivotTable1"},
      {R"({"pivot":1})", "PivotTable1"},
      {R"({"pivot":2})", "PivotTable2"},
      {R"({"pivot":3.0})", "invalid parameters for `pivot`: no PivotTable `3.0`"},
      {R"({"pivot":-1})", "invalid parameters for `pivot`: no PivotTable `-1`"},
      {R"({"pivot":true})", "invalid parameters for `pivot`: no PivotTable `true`"},
      {R"({"pivot":"none"})", "invalid parameters for `pivot`: no PivotTable `none`"},
  };
  // run() returns either the JSON answer or the error text, so one table of cases can hold both: a
  // name is compared with the answer's "name", a message with the error itself.
  for (const auto& c : cases) {
    auto r = s.run("pivot.fields", c.params);
    if (auto* j = std::get_if<cellwright_engine::JsonText>(&r)) {
      EXPECT_EQ(Json::parse(j->text)["name"], c.name) << c.params;
    } else {
      EXPECT_EQ(std::get<std::string>(r), c.name) << c.params;
    }
  }
  // With no `pivot` given, the selection decides. H4 lies in the first report; A20 lies in
  // neither, and the command falls back to PivotTable2, the one added last.
  ok(s, "selection.set", R"({"range":"H4"})");
  EXPECT_EQ(ok(s, "pivot.fields")["name"], "PivotTable1");
  ok(s, "selection.set", R"({"range":"A20"})");
  EXPECT_EQ(ok(s, "pivot.fields")["name"], "PivotTable2");
  // The inserted sheet becomes active and holds no PivotTable. The fallback does not reach over to
  // other sheets, so the command is unavailable there.
  ok(s, "home.insertSheet");
  EXPECT_EQ(fails(s, "pivot.refresh"),
            "command `pivot` is not available right now: select a cell in a PivotTable (or pass "
            "`pivot`)");
}

TEST_F(Pivot, ReadOnlyRowsLeaveNoJournalOrUndo) {
  data();
  report();
  // Both counts are taken after the report is made, since making it is itself recorded.
  const auto journal = s.journal.size();
  const auto undo = doc().undo.size();
  const Json fields = ok(s, "pivot.fields");
  ok(s, "pivot.fieldList");
  ok(s, "pivot.list");
  EXPECT_EQ(s.journal.size(), journal);
  EXPECT_EQ(doc().undo.size(), undo);
  EXPECT_EQ(fields["records"], 6);
  // The samples are the distinct values in sorted order, not in the order of the rows, where West
  // comes before North.
  EXPECT_EQ(
      fields["fields"][0],
      Json::parse(
          R"({"name":"Region","numeric":false,"date":false,"samples":["East","North","West"],"areas":["rows"]})"));
  EXPECT_EQ(fields["fields"][2]["areas"], Json::parse(R"(["values"])"));
  EXPECT_EQ(fields["range"], "H3:I7");
  EXPECT_EQ(fields["subtotals"], "top");
  EXPECT_EQ(fields["valuesPosition"], nullptr);
  EXPECT_EQ(ok(s, "pivot.list").size(), 1u);
}

// The field list reads its source once per workbook snapshot: every edit and undo makes a new
// snapshot and so a new reading, while a redraw of the same document reads nothing again.
TEST_F(Pivot, FieldListFollowsEditsAndUndoButReadsASnapshotOnce) {
  data();
  report();
  // The command is run afresh on each call, so each comparison sees the field list of the workbook
  // as it then is.
  auto samples = [&](std::size_t field) {
    return ok(s, "pivot.fields")["fields"][field]["samples"];
  };
  EXPECT_EQ(samples(0), Json::parse(R"(["East","North","West"])"));
  set("A3", "Central");
  // A3 held one of two Wests. The other, in A6, remains, so Central is added and nothing
  // disappears.
  EXPECT_EQ(samples(0), Json::parse(R"(["Central","East","North","West"])"));
  ok(s, "edit.undo");
  EXPECT_EQ(samples(0), Json::parse(R"(["East","North","West"])"));
  EXPECT_EQ(ok(s, "pivot.fields")["records"], 6);

  // The cache is tested directly from here on, because the commands' answers cannot show whether
  // the source was read again.
  cellwright_engine::pivot::SummaryCache cache;
  auto snap = std::make_shared<const cellwright_model::workbook::Workbook>(*doc().workbook);
  const std::string source = sheet().pivots[0].source;
  EXPECT_EQ(cache.get(snap, source, 0).samples[0].size(), 3u);
  // Changed behind the snapshot's back (which nothing but this test does), the same snapshot
  // gives the reading it had; another snapshot reads again.
  const_cast<cellwright_model::workbook::Workbook&>(*snap).sheet_mut(0)->set_value(
      2, 0, cellwright_core::value::Value::text("Central"));
  // The cell has changed but the snapshot is the same object, so the three samples of the first
  // reading come back. This is why a snapshot must not be altered once it has been read.
  EXPECT_EQ(cache.get(snap, source, 0).samples[0].size(), 3u);
  // The copy has the same contents as the altered snapshot but is another object, so the source is
  // read anew and Central shows up as a fourth sample.
  auto other = std::make_shared<const cellwright_model::workbook::Workbook>(*snap);
  EXPECT_EQ(cache.get(other, source, 0).samples[0].size(), 4u);
  // The source is part of what a reading is kept under: asking the same snapshot for two columns
  // must not return the reading of four.
  EXPECT_EQ(cache.get(other, "A1:B7", 0).names.size(), 2u);
}

TEST_F(Pivot, DescriptionAndFieldListEdgeCases) {
  data();
  report(R"(,"filters":["Units"])");
  // Region is on the rows, so its selection is stored as a filter entry that is not a report
  // filter. It comes after Units, which the report was made with, and so is found at index 1.
  ok(s, "pivot.filter", R"({"field":"REGION","selected":["East"]})");
  ok(s, "pivot.layout", R"({"subtotals":"bottom"})");
  Json d = ok(s, "pivot.fields");
  EXPECT_EQ(d["subtotals"], "bottom");
  EXPECT_EQ(d["filters"][0]["report"], true);
  EXPECT_EQ(d["filters"][1],
            Json::parse(R"({"field":"Region","selected":["East"],"report":false})"));
  EXPECT_EQ(d["values"][0]["numberFormat"], nullptr);
  ok(s, "pivot.layout", R"({"subtotals":false})");
  EXPECT_EQ(ok(s, "pivot.fields")["subtotals"], "none");

  // Calculated fields are found trimmed but never through quotes.
  ok(s, "pivot.calculatedField", R"({"name":"Bonus","formula":"Sales*2","values":false})");
  // "values":false defined the field without placing it, which leaves the placing to this command.
  // The answer gives the stored spelling, Bonus, and not the one passed in.
  EXPECT_EQ(ok(s, "pivot.addField", R"({"field":" bonus","area":"values"})")["field"], "Bonus");
  EXPECT_EQ(fails(s, "pivot.addField", R"({"field":"'Bonus'","area":"values"})"),
            "invalid parameters for `pivot.addField`: no field `'Bonus'` in the source data");

  // A source that lost its header still answers, with the reader's message and only the
  // calculated fields.
  set("A1", "");
  // The description still succeeds, with the problem in "error", so that a field list can be shown
  // for a broken source. Just the first 38 characters of the message are compared, exactly this
  // phrase, and "records" is left out since nothing was counted.
  d = ok(s, "pivot.fields");
  EXPECT_EQ(d["error"].get<std::string>().substr(0, 38), "The PivotTable field name is not valid");
  ASSERT_EQ(d["fields"].size(), 1u);
  EXPECT_EQ(d["fields"][0]["calculated"], true);
  EXPECT_FALSE(d.contains("records"));
}

TEST_F(Pivot, AreaCommands) {
  data();
  report();
  // Field and area names match in either case and are answered in their stored form. The second
  // value field widens the report by a column, from H3:I7 to H3:J7.
  EXPECT_EQ(ok(s, "pivot.addField", R"({"field":"sales","area":"Values"})"),
            Json::parse(R"({"field":"Sales","area":"values","range":"H3:J7"})"));
  // Captions must be unique, so a second sum of the same field gets a number appended.
  EXPECT_EQ(pt().values[1].name, "Sum of Sales2");
  // A text field is counted by default where a numeric one is summed. Putting it in the values
  // does not take it off the rows.
  ok(s, "pivot.addField", R"({"field":"Region","area":"values"})");
  EXPECT_EQ(pt().values[2].name, "Count of Region");
  EXPECT_EQ(fails(s, "pivot.addField", R"({"field":"Nope","area":"rows"})"),
            "invalid parameters for `pivot.addField`: no field `Nope` in the source data");
  EXPECT_EQ(fails(s, "pivot.addField", R"({"field":"Sales","area":"Pages"})"),
            "invalid parameters for `pivot.addField`: unknown area `pages` "
            "(rows|columns|values|filters)");
  // A caption may not equal a source field's name either, and the comparison ignores case.
  EXPECT_EQ(fails(s, "pivot.addField", R"({"field":"Sales","area":"values","name":"units"})"),
            "PivotTable field name already exists.");

  // Region is a row field and is summarised twice... once here (Count of Region).
  ok(s, "pivot.removeField", R"({"field":"Region"})");
  EXPECT_TRUE(pt().rows.empty());
  EXPECT_EQ(pt().values.size(), 2u);
  EXPECT_EQ(fails(s, "pivot.removeField", R"({"field":"Region"})"),
            "invalid parameters for `pivot.removeField`: `Region` isn't in the PivotTable");

  ok(s, "pivot.addField", R"({"field":"Product","area":"columns"})");
  // A field can be on one axis at a time, so adding Product to the rows takes it off the columns.
  // A position past the end is accepted and means the end.
  ok(s, "pivot.addField", R"({"field":"Product","area":"rows","position":99})");
  EXPECT_TRUE(pt().columns.empty());
  ok(s, "pivot.addField", R"({"field":"Region","area":"rows","position":0})");
  EXPECT_EQ(pt().rows[0].source_col, "Region");
  ok(s, "pivot.filter", R"({"field":"Region","selected":"East"})");
  // The selection belongs to the field and not to the axis, so the filter on East must survive the
  // move. A single string was accepted above in place of a list.
  ok(s, "pivot.moveField", R"({"field":"Region","from":"rows","to":"columns"})");
  ASSERT_EQ(pt().columns.size(), 1u);
  ASSERT_EQ(pt().filters.size(), 1u);
  EXPECT_EQ(pt().filters[0].selected, std::optional<std::vector<std::string>>({"East"}));
  ok(s, "pivot.moveField", R"({"field":"Region","from":"columns","to":"filters"})");
  EXPECT_TRUE(pt().columns.empty());

  // Σ Values is not a source field but stands for the place where the several value captions are
  // laid out. Moving it sets a flag and a position on the record instead of changing the lists of
  // fields.
  ok(s, "pivot.moveField", R"({"field":"Σ Values","from":"columns","to":"rows","position":0})");
  EXPECT_TRUE(pt().values_on_rows);
  EXPECT_EQ(pt().values_position, std::optional<std::uint64_t>(0));
  // "values" is accepted as another name for Σ Values, as the message shows. It is on the rows
  // since the move above, so taking it from the columns must fail.
  EXPECT_EQ(fails(s, "pivot.moveField", R"({"field":"values","from":"columns","to":"rows"})"),
            "invalid parameters for `pivot.moveField`: `Σ Values` isn't in the columns area");
  EXPECT_EQ(fails(s, "pivot.moveField", R"({"field":"Σ Values","from":"rows","to":"filters"})"),
            "The field you are moving cannot be placed in that PivotTable area.");
  // On its way back to the columns the stored position is dropped, since it counted places among
  // the row fields.
  ok(s, "pivot.moveField", R"({"field":"Σ Values","from":"rows","to":"columns"})");
  EXPECT_FALSE(pt().values_position.has_value());
  // A move from values to values reorders them. The field is named by its caption, because both
  // value fields come from Sales and the source name would not tell them apart.
  ok(s, "pivot.moveField",
     R"({"field":"Sum of Sales2","from":"values","to":"values","position":0})");
  EXPECT_EQ(pt().values[0].name, "Sum of Sales2");
}

TEST_F(Pivot, ValuesPositionFollowsInsertionsAndRemovals) {
  data();
  report(R"(,"values":["Sales","Units"])");
  ok(s, "pivot.addField", R"({"field":"Product","area":"rows"})");
  ok(s, "pivot.addField", R"({"field":"Units","area":"rows"})");
  // The row area now reads Region, Σ Values, Product, Units.
  ok(s, "pivot.moveField", R"({"field":"Σ Values","from":"columns","to":"rows","position":1})");
  ok(s, "pivot.addField", R"({"field":"Sales","area":"rows","position":1})");
  // Sales went in at position 1, where Σ Values stood, and pushes it to 2: Region, Sales, Σ
  // Values, Product, Units.
  EXPECT_EQ(pt().values_position, std::optional<std::uint64_t>(2));
  ok(s, "pivot.removeField", R"({"field":"Region","area":"rows"})");
  // Removing a field before Σ Values pulls it back by one: Sales, Σ Values, Product, Units.
  EXPECT_EQ(pt().values_position, std::optional<std::uint64_t>(1));
  ok(s, "pivot.removeField", R"({"field":"Product","area":"rows"})");
  ok(s, "pivot.removeField", R"({"field":"Units","area":"rows"})");
  // With Product and Units gone, Σ Values comes after the one remaining row field, which is its
  // default place, so no position is stored.
  EXPECT_FALSE(pt().values_position.has_value());
}

TEST_F(Pivot, ValueSettingsRenamesAutomaticCaptions) {
  data();
  // The second value field summarises Units but bears the caption that an average of Sales would
  // get. This sets up both the numbering of captions and the rule that a caption chosen by the
  // user is kept.
  report(R"(,"values":["Sales",{"field":"Units","name":"Average of Sales"}])");
  // The cases run in order on one report, and each starts from what the earlier ones left. The
  // first must become "Average of Sales2", as the plain caption is taken; the fourth changes the
  // function of the Units field and keeps its caption, because that was not an automatic one.
  struct Case {
    const char* params;
    const char* result;  // the caption after, or the error
  } cases[] = {
      {R"({"field":"Sum of Sales","func":"average"})", "Average of Sales2"},
      {R"({"field":"average of sales2","func":"countNums"})", "Count Numbers of Sales"},
      {R"({"index":0,"func":"COUNT NUMBERS"})", "Count Numbers of Sales"},
      {R"({"index":1,"func":"sum"})", "Average of Sales"},
      {R"({"index":0,"name":"  Total  "})", "Total"},
      {R"({"index":0,"name":"units"})", "PivotTable field name already exists."},
      {R"({"index":0,"name":"average of sales"})", "PivotTable field name already exists."},
      {R"({"index":0,"name":"  "})", "The name isn't valid."},
      {R"({"index":5})",
       "invalid parameters for `pivot.valueSettings`: no value field at that index"},
      {R"({"func":"sum"})",
       "invalid parameters for `pivot.valueSettings`: pass `field` or `index`"},
      {R"({"index":0,"func":"stdev"})",
       "invalid parameters for `pivot.valueSettings`: unknown function `stdev`"},
      {R"({"index":0,"showAs":""})",
       "invalid parameters for `pivot.valueSettings`: unknown showAs ``"},
      {R"({"index":0,"numberFormat":5})",
       "invalid parameters for `pivot.valueSettings`: `numberFormat` is a format code or null"},
      {R"({"field":"Nope"})",
       "invalid parameters for `pivot.valueSettings`: `Nope` isn't in the values area"},
  };
  for (const auto& c : cases) {
    auto r = s.run("pivot.valueSettings", c.params);
    if (auto* j = std::get_if<cellwright_engine::JsonText>(&r)) {
      EXPECT_EQ(Json::parse(j->text)["name"], c.result) << c.params;
    } else {
      EXPECT_EQ(std::get<std::string>(r), c.result) << c.params;
    }
  }
  ok(s, "pivot.valueSettings", R"({"index":0,"showAs":"PercentOfRowTotal","numberFormat":"0.0%"})");
  // A format given with other settings is stored on the value field itself.
  EXPECT_EQ(pt().values[0].number_format, std::optional<std::string>("0.0%"));
  ok(s, "pivot.valueSettings", R"({"index":0,"numberFormat":""})");
  EXPECT_FALSE(pt().values[0].number_format.has_value());
}

TEST_F(Pivot, CalculatedFields) {
  data();
  report();
  // Cleared so that the count below covers this command's request alone.
  s.ui_requests.clear();
  // Without parameters the command changes nothing and asks the user interface to open its dialog,
  // proposing the name Field1 and an empty formula of "= 0".
  EXPECT_TRUE(ok(s, "pivot.calculatedField").is_null());
  ASSERT_EQ(s.ui_requests.size(), 1u);
  EXPECT_EQ(s.ui_requests[0].text, "pivotCalculatedField");
  EXPECT_EQ(Json::parse(*s.ui_requests[0].payload),
            Json::parse(R"({"pivot":"PivotTable1","name":"Field1","formula":"= 0"})"));

  Json r = ok(s, "pivot.calculatedField", R"({"name":"Bonus","formula":"Sales*0.1"})");
  // The formula was passed without its equals sign and is stored with one.
  EXPECT_EQ(r["formula"], "=Sales*0.1");
  EXPECT_EQ(pt().values.back().name, "Sum of Bonus");
  EXPECT_EQ(text("J4"), "10");  // East: 100 * 0.1
  // The formula is applied to the sums, so the grand total is 210 * 0.1 = 21.
  EXPECT_EQ(text("J7"), "21");
  // A known name, in whatever case, redefines the field: the spelling Bonus stays, no further
  // value field is added, and the total becomes 210 * 0.2 = 42.
  ok(s, "pivot.calculatedField", R"({"name":"bonus","formula":"=Sales*0.2"})");
  EXPECT_EQ(pt().values.size(), 2u);
  EXPECT_EQ(pt().calculated_fields[0].name, "Bonus");
  EXPECT_EQ(text("J7"), "42");

  EXPECT_EQ(fails(s, "pivot.calculatedField", R"({"name":"A","formula":"=B+1"})"),
            "invalid parameters for `pivot.calculatedField`: There's no field named 'B'.");
  EXPECT_EQ(fails(s, "pivot.calculatedField", R"({"name":"Loop","formula":"=Loop+1"})"),
            "invalid parameters for `pivot.calculatedField`: `Loop` refers to itself through its "
            "formula");
  EXPECT_EQ(fails(s, "pivot.calculatedField", R"({"name":"sales","formula":"=1"})"),
            "PivotTable field name already exists.");
  EXPECT_EQ(fails(s, "pivot.calculatedField", R"({"name":"X","formula":"=A1"})"),
            "invalid parameters for `pivot.calculatedField`: A calculated field can't refer to "
            "cells or tables; use field names.");
  // "delete":false counts as defining the field, so a formula is still required.
  EXPECT_EQ(fails(s, "pivot.calculatedField", R"({"name":"X","delete":false})"),
            "invalid parameters for `pivot.calculatedField`: missing `formula`");
  EXPECT_EQ(fails(s, "pivot.calculatedField", R"({"name":"   ","formula":"1"})"),
            "invalid parameters for `pivot.calculatedField`: `name` must be 1 to 255 characters");
  EXPECT_EQ(fails(s, "pivot.calculatedField", R"({"name":"Bonus","formula":"1","pivot":"x"})"),
            "invalid parameters for `pivot`: no PivotTable `x`");
  EXPECT_EQ(fails(s, "pivot.calculatedField", R"({"name":"Gone","delete":true})"),
            "invalid parameters for `pivot.calculatedField`: no calculated field `Gone`");
  EXPECT_EQ(fails(s, "pivot.addField", R"({"field":"Bonus","area":"rows"})"),
            "A calculated field can only be placed in the Values area.");
  // Deleting the calculated field takes its value field along, which leaves Sum of Sales alone.
  Json d = ok(s, "pivot.calculatedField", R"({"name":"BONUS","delete":true})");
  EXPECT_EQ(d["name"], "Bonus");
  EXPECT_EQ(pt().values.size(), 1u);
  EXPECT_TRUE(ok(s, "pivot.calculatedField").is_null());
  EXPECT_EQ(Json::parse(*s.ui_requests.back().payload)["name"], "Field1");
}

TEST_F(Pivot, FilterSortGroupCollapse) {
  data();
  report(R"(,"columns":["Product"])");
  EXPECT_EQ(ok(s, "pivot.filter", R"({"field":"region","selected":["East","WEST"]})")["field"],
            "Region");
  // With a column field there is one more heading row, so the items start at row 5: East, then
  // West, with North filtered out.
  EXPECT_EQ(text("H6"), "West");
  EXPECT_EQ(text("H7"), "Grand Total");
  // An empty list would hide the whole field and is refused; null is the way to show all items
  // again.
  EXPECT_EQ(fails(s, "pivot.filter", R"({"field":"Region","selected":[]})"),
            "You must select at least one item.");
  EXPECT_EQ(fails(s, "pivot.filter", R"({"field":"Region","selected":5})"),
            "invalid parameters for `pivot.filter`: `selected` is a list of item labels or null");
  ok(s, "pivot.filter", R"({"field":"Region","selected":null})");
  EXPECT_TRUE(pt().filters.empty()) << "an axis field's selection goes away";
  // Units is in no area yet, and filtering it makes it a report filter. Labels are stored as text:
  // null becomes "(blank)" and 2024 becomes "2024", although the column holds neither.
  ok(s, "pivot.filter", R"({"field":"Units","selected":[null, 2024]})");
  EXPECT_EQ(pt().filters[0].selected, std::optional<std::vector<std::string>>({"(blank)", "2024"}));
  ok(s, "pivot.filter", R"({"field":"Units","selected":null})");
  ASSERT_EQ(pt().filters.size(), 1u) << "a report filter stays with all items";
  EXPECT_FALSE(pt().filters[0].selected.has_value());

  ok(s, "pivot.sort", R"({"field":"Region","order":"Z-A"})");
  // "Z-A" is accepted for descending order, which gives West, North, East in rows 5 to 7.
  EXPECT_EQ(text("H5"), "West");
  EXPECT_EQ(text("H7"), "East");
  EXPECT_EQ(fails(s, "pivot.sort", R"({"field":"Region","order":"random"})"),
            "invalid parameters for `pivot.sort`: unknown order `random` (asc|desc|none)");
  // Sales is in the report, but as a value, which has no items to sort.
  EXPECT_EQ(fails(s, "pivot.sort", R"({"field":"Sales"})"),
            "invalid parameters for `pivot.sort`: `Sales` isn't in the rows or columns area");
  EXPECT_EQ(fails(s, "pivot.group", R"({"field":"Region"})"), "Cannot group that selection.");
  EXPECT_EQ(fails(s, "pivot.group", R"({"field":"Region","by":"week"})"),
            "invalid parameters for `pivot.group`: unknown grouping `week` "
            "(years|quarters|months|days|none)");
  // Ungrouping a field that has no grouping succeeds and changes nothing.
  ok(s, "pivot.group", R"({"field":"Region","by":"none"})");

  // No list of items means the whole field, here and when expanding again below.
  EXPECT_EQ(ok(s, "pivot.collapse", R"({"field":"Region"})")["collapsed"],
            Json::parse(R"(["East","North","West"])"));
  // East is collapsed already and 7 is no item of Region, so the list stays at three: nothing is
  // entered twice or unknown.
  EXPECT_EQ(ok(s, "pivot.collapse", R"({"field":"Region","items":["east",7]})")["collapsed"].size(),
            3u);
  EXPECT_EQ(ok(s, "pivot.collapse",
               R"({"field":"Region","items":["EAST"],"collapse":false})")["collapsed"],
            Json::parse(R"(["North","West"])"));
  EXPECT_EQ(ok(s, "pivot.collapse", R"({"field":"Region","collapse":false})")["collapsed"],
            Json::array());
}

// A date grouping between fixed ends (as a file gives them) collapses its items before and
// after the groups with the rest; ungrouped, the field lets the ends go.
TEST_F(Pivot, CollapseAndUngroupADateGroupingBetweenFixedEnds) {
  data();
  report(R"(,"columns":["Units"])");
  ok(s, "pivot.group", R"({"field":"Units","by":"days"})");
  // Units 1 to 6 are the dates 1 to 6 January 1900; the groups run from the 3rd to the 4th.
  auto& units = book().sheet_mut(0)->pivots.at(0).columns.at(0);
  units.group_start = 3;
  units.group_end = 4;
  // Units 1 and 2 fall before the start and share one item, 3 and 4 have groups of their own, and
  // 5 and 6 share the item after the end.
  EXPECT_EQ(ok(s, "pivot.collapse", R"({"field":"Units"})")["collapsed"],
            Json::parse(R"(["<1/3/1900","3-Jan","4-Jan",">1/4/1900"])"));
  ok(s, "pivot.group", R"({"field":"Units","by":"none"})");
  EXPECT_EQ(pt().columns.at(0).group_start, std::nullopt);
  EXPECT_EQ(pt().columns.at(0).group_end, std::nullopt);
}

TEST_F(Pivot, LayoutTotalsAndStyle) {
  data();
  report(R"(,"columns":["Product"])");
  EXPECT_EQ(ok(s, "pivot.layout", R"({"layout":"Tabular"})")["layout"], "tabular");
  // Choosing the tabular layout alone moves the subtotals to the bottom; a `subtotals` value in
  // the same call, as in the next one, takes precedence.
  EXPECT_FALSE(pt().subtotals_top);
  ok(s, "pivot.layout", R"({"layout":"tabular","subtotals":"top"})");
  EXPECT_TRUE(pt().subtotals_top);
  ok(s, "pivot.layout", R"({"subtotals":"off"})");
  EXPECT_FALSE(pt().subtotals);
  // Switching subtotals off keeps their last place, which is stored apart from whether they are
  // shown.
  EXPECT_TRUE(pt().subtotals_top);
  ok(s, "pivot.subtotals", R"({"mode":"bottom"})");
  EXPECT_TRUE(pt().subtotals);
  EXPECT_FALSE(pt().subtotals_top);
  // Without a mode the command turns subtotals on at the top.
  ok(s, "pivot.subtotals");
  EXPECT_TRUE(pt().subtotals_top);
  EXPECT_EQ(
      fails(s, "pivot.layout", R"({"layout":"grid"})"),
      "invalid parameters for `pivot.layout`: unknown layout `grid` (compact|outline|tabular)");
  EXPECT_EQ(fails(s, "pivot.layout", R"({"subtotals":""})"),
            "invalid parameters for `pivot.layout`: unknown subtotals `` (top|bottom|none)");
  // The limit is 64 characters: 65 are refused here and 64 accepted below. The message names
  // `pivot.layout`, although the command run was `pivot.style`.
  EXPECT_EQ(fails(s, "pivot.style", std::string(R"({"style":")") + std::string(65, 'x') + "\"}"),
            "invalid parameters for `pivot.layout`: style name too long");
  ok(s, "pivot.style", std::string(R"({"style":")") + std::string(64, 'x') + "\"}");
  // Other layout settings, here the style, may come along with the mode.
  ok(s, "pivot.grandTotals", R"({"mode":"rows","style":"PivotStyleMedium9"})");
  EXPECT_TRUE(pt().grand_totals_rows);
  EXPECT_FALSE(pt().grand_totals_cols);
  EXPECT_EQ(pt().style, "PivotStyleMedium9");
  // A mode outweighs the single switches, so "rows":false has no effect beside "on". Without a
  // mode, as in the next call, a switch changes its own side and leaves the other as it was.
  ok(s, "pivot.grandTotals", R"({"mode":"on","rows":false})");
  EXPECT_TRUE(pt().grand_totals_rows && pt().grand_totals_cols);
  ok(s, "pivot.grandTotals", R"({"rows":false})");
  EXPECT_FALSE(pt().grand_totals_rows);
  EXPECT_TRUE(pt().grand_totals_cols);
  EXPECT_EQ(
      fails(s, "pivot.grandTotals", R"({"mode":"Both"})"),
      "invalid parameters for `pivot.grandTotals`: unknown mode `both` (off|on|rows|columns)");
  // Two heading rows, three regions and the total row make rows 3 to 8. The label column and three
  // products make H to K; there is no total column at L, since the row totals were switched off
  // above.
  EXPECT_EQ(ok(s, "pivot.reportLayout", R"({"layout":"outline"})")["range"], "H3:K8");
}

TEST_F(Pivot, RefreshChangeSourceDeleteAndRefreshAll) {
  data();
  report(R"(,"filters":["Product"])");
  set("C2", "1000");
  EXPECT_EQ(text("I4"), "100") << "a report keeps its values until refreshed";
  // The range now starts above the anchor: the report filter stands in row 1, with row 2 left
  // blank between it and the headings at H3.
  EXPECT_EQ(ok(s, "pivot.refresh"), Json::parse(R"({"records":6,"range":"H1:I7"})"));
  // East is now 1000 + 30 + 60.
  EXPECT_EQ(text("I4"), "1090");
  Json c = ok(s, "pivot.changeSource", R"({"source":"C1:D7"})");
  // The narrower source has lost the columns of the row field and of the filter. Both are taken
  // out of the report and named in the answer, and the command does not fail.
  EXPECT_EQ(c["dropped"], Json::parse(R"(["Region","Product"])"));
  EXPECT_EQ(fails(s, "pivot.changeSource", "{}"),
            "invalid parameters for `pivot.changeSource`: missing `source`");
  ok(s, "pivot.changeSource", R"({"source":"A1:D7"})");
  ok(s, "insert.pivotTable", R"({"source":"A1:D7","destination":"Sheet1!M3","rows":["Region"]})");
  set("M8", "in the way");
  set("A2", "South");  // PivotTable2 would grow into M8
  // Four regions now need rows 4 to 7 and push the total to row 8, onto the text in M8. That table
  // is reported as an error and left alone while the other is still refreshed.
  auto all = ok(s, "data.refreshAll");
  EXPECT_EQ(all["refreshed"], 1);
  ASSERT_EQ(all["errors"].size(), 1u);
  EXPECT_EQ(all["errors"][0]["pivot"], "PivotTable2");
  EXPECT_EQ(text("M8"), "in the way");
  // `replace` is the caller's consent to overwrite the cell that blocked the refresh.
  EXPECT_EQ(ok(s, "pivot.refresh", R"({"pivot":"PivotTable2","replace":true})")["range"], "M3:M8");
  EXPECT_EQ(ok(s, "pivot.delete", R"({"pivot":"PivotTable1"})"), Json::object());
  EXPECT_EQ(text("H3"), "");
  EXPECT_EQ(sheet().pivots.size(), 1u);
  EXPECT_EQ(ok(s, "data.refreshAll")["refreshed"], 1);
  // One table is left, so it is found without being named.
  ok(s, "pivot.delete");
  // A workbook without PivotTables is a success with nothing refreshed, not an error.
  EXPECT_EQ(ok(s, "data.refreshAll"), Json::parse(R"({"refreshed":0,"errors":[]})"));
}

// The report's cells move with the lines and cells inserted or deleted around them, and the
// PivotTable must move with them: a refresh clears its old place, which may now hold other
// cells, and a saved file puts the report where the record says it is. "keep" is a cell beside
// the report (J12 before the edit), which a refresh must leave alone wherever it went.
TEST_F(Pivot, TheReportFollowsTheLinesAndCellsMovedUnderIt) {
  struct Case {
    const char* command;
    const char* params;
    const char* anchor;
    const char* range;
    const char* keep;
  };
  // Before each edit the report fills H10:I14. Two rows inserted above move it and the J12 cell
  // down by two; cells inserted in H1:I1 push down these two columns alone, so J12 stays; and
  // deleting F10:G14 to the left moves both by two columns, to F10 and H12.
  const Case cases[] = {
      {"home.insertRows", R"({"rows":"1:2"})", "H12", "H12:I16", "J14"},
      {"home.deleteRows", R"({"rows":"9:9"})", "H9", "H9:I13", "J11"},
      {"home.insertColumns", R"({"cols":"A:A"})", "I10", "I10:J14", "K12"},
      {"home.deleteColumns", R"({"cols":"F:F"})", "G10", "G10:H14", "I12"},
      {"home.insertCells", R"({"range":"H1:I1","shift":"down"})", "H11", "H11:I15", "J12"},
      {"home.deleteCells", R"({"range":"F10:G14","shift":"left"})", "F10", "F10:G14", "H12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.params);
    s.new_workbook();
    data();
    set("J12", "keep");
    ok(s, "insert.pivotTable",
       R"({"source":"A1:D7","destination":"Sheet1!H10","rows":["Region"],"values":["Sales"]})");
    // This edit comes between the insertion and the refresh, so that the refresh has to work from
    // the moved record.
    ok(s, c.command, c.params);
    const Json listed = ok(s, "pivot.list").at(0);
    EXPECT_EQ(listed["anchor"], Json(c.anchor));
    EXPECT_EQ(listed["range"], Json(c.range));
    EXPECT_EQ(text(c.anchor), "Row Labels") << "the cells moved with the record";
    ok(s, "pivot.refresh");
    // The range is read again after the refresh, because the checks below must follow the place
    // the refresh wrote to and not the one expected of the edit.
    const auto area = *cellwright_core::addr::RangeRef::parse(
        ok(s, "pivot.list").at(0)["range"].get<std::string>());
    EXPECT_EQ(area.start.a1(), c.anchor);
    EXPECT_EQ(text(area.start.a1()), "Row Labels");
    EXPECT_EQ(text(cellwright_core::addr::CellRef(area.end.row, area.start.col).a1()),
              "Grand Total");
    EXPECT_EQ(text(cellwright_core::addr::CellRef(area.end.row + 1, area.start.col).a1()), "")
        << "nothing of the report stays below it";
    EXPECT_EQ(text(c.keep), "keep");
  }
}

// A PivotChart on another sheet than its PivotTable stays bound to the table wherever the
// report's cells are cut and pasted, so that a refresh there still redraws it; once the
// table's sheet is deleted it is a plain chart of the figures it showed, not a chart bound to
// a table the workbook no longer has (a saved file would name that table as its source).
TEST_F(Pivot, APivotChartFollowsItsTableOntoAnotherSheetAndLetsItGoWithItsSheet) {
  // Sets up a fresh workbook with the data on Sheet1, the table on Calc and its chart moved to
  // Sheet1. The source names its sheet, since the sheet inserted last is the active one. The chart
  // holds its table as "sheet!name", so the binding has to be rewritten when the table changes
  // sheets.
  const auto bound_chart = [&] {
    s.new_workbook();
    data();
    ok(s, "home.insertSheet", R"({"name":"Calc"})");
    ok(s, "home.insertSheet", R"({"name":"Other"})");
    ok(s, "insert.pivotTable",
       R"({"source":"Sheet1!A1:D7","destination":"Calc!B3","rows":["Region"],"values":["Sales"]})");
    ok(s, "insert.pivotChart", R"({"at":"F2"})");
    ok(s, "chart.move", R"({"sheet":"Sheet1"})");
    const auto& charts = sheet(0).charts;
    EXPECT_EQ(charts.size(), 1u);
    EXPECT_EQ(charts.at(0).pivot, "Calc!PivotTable1");
  };

  bound_chart();
  ok(s, "sheet.activate", R"({"sheet":"Calc"})");
  // B3:C7 is the whole report: a heading row, three regions and the total.
  cut_and_paste("B3:C7", "Other!D4");
  EXPECT_EQ(sheet(0).charts.at(0).pivot, "Other!PivotTable1");
  // set() writes to the active sheet, and the source is on Sheet1.
  ok(s, "sheet.activate", R"({"sheet":"Sheet1"})");
  set("A2", "South");  // a fourth region, which the redrawn chart must show
  ok(s, "pivot.refresh", R"({"pivot":"PivotTable1"})");
  // The headings moved to D4, so the values start at E5; four regions reach E8, and the total in
  // E9 is not charted.
  EXPECT_EQ(sheet(0).charts.at(0).series.at(0).values, "Other!$E$5:$E$8");

  bound_chart();
  ok(s, "home.deleteSheet", R"({"sheet":"Calc"})");
  const auto& chart = sheet(0).charts.at(0);
  EXPECT_FALSE(chart.pivot.has_value());
  // The cells are gone with their sheet, so the series holds the figures themselves: East 100,
  // North 40 and West 70, without the total. The workbook was made anew, so South from the first
  // half is not in it.
  EXPECT_EQ(chart.series.at(0).values, "{100,40,70}");
}

// Rows or columns deleted with every cell of a report, its filter included, take the
// PivotTable with them, as in Excel: no table is left that no one sees, its PivotChart becomes
// a chart of the cells it showed, and undo brings both back. Lines that take part of the
// report leave the table in place.
TEST_F(Pivot, LinesDeletedWithTheWholeReportTakeThePivotTable) {
  struct Case {
    const char* command;
    const char* params;
    bool gone;
  };
  const Case cases[] = {
      {"home.deleteRows", R"({"rows":"8:14"})", true},
      {"home.deleteColumns", R"({"cols":"G:I"})", true},
      {"home.deleteRows", R"({"rows":"9:20"})", false},  // the filter row, 8, stays
      {"home.deleteColumns", R"({"cols":"I:I"})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.params);
    s.new_workbook();
    data();
    ok(s, "insert.pivotTable",
       R"({"source":"A1:D7","destination":"Sheet1!H10","rows":["Region"],"values":["Sales"],)"
       R"("filters":["Product"]})");
    ASSERT_EQ(ok(s, "pivot.list").at(0)["range"], "H8:I14");
    ok(s, "insert.pivotChart");
    ASSERT_TRUE(sheet().charts.at(0).pivot.has_value());
    ok(s, c.command, c.params);
    EXPECT_EQ(sheet().pivots.empty(), c.gone);
    // The chart itself outlives the deletion in each case; it stays bound exactly when the table
    // is still there.
    EXPECT_EQ(sheet().charts.at(0).pivot.has_value(), !c.gone);
    // One undo has to bring back the table, its range and the chart's binding together, as they
    // were lost in one command.
    ok(s, "edit.undo");
    ASSERT_EQ(sheet().pivots.size(), 1u);
    EXPECT_EQ(ok(s, "pivot.list").at(0)["range"], "H8:I14");
    EXPECT_TRUE(sheet().charts.at(0).pivot.has_value());
  }
}

// Source cells cut and pasted elsewhere take the PivotTable's source with them, as they take
// the formulas that name them: a refresh then shows the same report, where it read empty
// cells before, and a save writes the cache from the cells where they went.
TEST_F(Pivot, ACutAndPastedSourceTakesTheSourceWithIt) {
  // The block is seven rows by four columns, so a paste at A20 ends at D26 and one at B2 ends at
  // E8.
  const struct {
    const char* destination;
    const char* source;
  } cases[] = {
      {"Sheet1!A20", "Sheet1!$A$20:$D$26"},
      {"Other!B2", "Other!$B$2:$E$8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.destination);
    s.new_workbook();
    ok(s, "home.insertSheet", R"({"name":"Other"})");
    // Inserting Other made it active, while data() and report() are to work on Sheet1.
    ok(s, "sheet.activate", R"({"sheet":"Sheet1"})");
    data();
    report();
    cut_and_paste("A1:D7", c.destination);
    // Only the source moved; the report is still on Sheet1, and text() reads the active sheet.
    ok(s, "sheet.activate", R"({"sheet":"Sheet1"})");
    EXPECT_EQ(ok(s, "pivot.list").at(0)["source"], Json(c.source));
    EXPECT_EQ(ok(s, "pivot.refresh")["records"], 6);
    EXPECT_EQ(text("H4"), "East");
    EXPECT_EQ(text("I7"), "210");
  }
}

// A whole report cut and pasted elsewhere on its sheet takes its PivotTable with it, as moved
// rows do; a report cut in part stays where the rest of it is.
TEST_F(Pivot, AReportCutAndPastedWholeMovesItsPivotTable) {
  // In the second and third cases the cut block has a margin of one cell around the report, so the
  // report lands one row and one column in from the paste: K10 gives L11. In the third the paste
  // also overlaps the cells being cut.
  const struct {
    const char* cut;
    const char* paste;
    const char* anchor;
    const char* range;
  } cases[] = {
      {"H3:I7", "K10", "K10", "K10:L14"},
      {"G2:J8", "K10", "L11", "L11:M15"},
      {"G2:J8", "H4", "I5", "I5:J9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cut);
    s.new_workbook();
    data();
    report();
    cut_and_paste(c.cut, c.paste);
    const Json listed = ok(s, "pivot.list").at(0);
    EXPECT_EQ(listed["anchor"], Json(c.anchor));
    EXPECT_EQ(listed["range"], Json(c.range));
    ok(s, "pivot.refresh", R"({"replace":true})");
    EXPECT_EQ(text(c.anchor), "Row Labels");
  }
}

// A report's cells are laid out by its PivotTable: a paste or a fill that would write into
// them, or a cut that would carry off part of them, is refused as in Excel, and the report
// shows what it showed. Formats may be pasted over it, and cells beside it are free.
TEST_F(Pivot, PastesFillsAndCutsMayNotChangePartOfAReport) {
  const std::string msg = "Cannot change this part of a PivotTable report.";
  struct Case {
    const char* what;
    // Run just before the command, in the same round, so that the clipboard holds cells of the
    // workbook under test.
    std::function<void()> copy;  // takes what is pasted
    const char* command;
    const char* params;
    bool refused;
  };
  // The inner lambda copies both pointers, which point to string literals, and so may be run after
  // taking() has returned.
  const auto taking = [&](const char* command, const char* range) {
    return [this, command, range] { ok(s, command, Json{{"range", range}}.dump()); };
  };
  const auto nothing = [] {};
  // What decides is the cells written, not those read: filling H7:I9 down reads the report's last
  // row but writes rows 8 and 9, and is allowed. A paste that just touches the report is refused,
  // as A1:B2 at G6 covers G6:H7 and reaches column H.
  const Case cases[] = {
      {"part of the report cut", taking("edit.cut", "H4:I5"), "edit.paste", R"({"at":"K10"})",
       true},
      {"cells copied onto it", taking("edit.copy", "A1:B2"), "edit.paste", R"({"at":"I5"})", true},
      {"cells cut onto it", taking("edit.cut", "A1:B2"), "edit.paste", R"({"at":"G6"})", true},
      {"cells cut on a sheet deleted since, pasted onto it",
       [this] {
         ok(s, "home.insertSheet", R"({"name":"Gone"})");
         ok(s, "sheet.activate", R"({"sheet":1})");
         ok(s, "edit.cut", R"({"range":"A1:B2"})");
         ok(s, "home.deleteSheet", R"({"sheet":"Gone"})");
         ok(s, "sheet.activate", R"({"sheet":0})");
       },
       "edit.pasteSpecial", R"({"what":"all","at":"I5"})", true},
      {"values pasted onto it", taking("edit.copy", "C2:C3"), "edit.pasteSpecial",
       R"({"what":"values","at":"I4"})", true},
      {"text pasted onto it", nothing, "edit.paste", R"({"text":"1\t2","at":"H7"})", true},
      {"formats pasted onto it", taking("edit.copy", "C2:C3"), "edit.pasteSpecial",
       R"({"what":"formats","at":"I4"})", false},
      {"cells pasted beside it", taking("edit.copy", "A1:A2"), "edit.paste", R"({"at":"G3"})",
       false},
      {"blank cells filled down onto it", nothing, "edit.fillDown", R"({"range":"H2:I4"})", true},
      {"cells filled right onto it", nothing, "edit.fillRight", R"({"range":"G4:H5"})", true},
      {"the fill handle dragged onto it", nothing, "edit.autoFill",
       R"({"source":"C2:C3","target":"C2:H3","mode":"copy"})", true},
      {"its last row filled down below it", nothing, "edit.fillDown", R"({"range":"H7:I9"})",
       false},
      {"formats dragged onto it", nothing, "edit.autoFill",
       R"({"source":"C2:C3","target":"C2:H3","mode":"formats"})", false},
  };
  // Joins the ten cells of the report into one string, so that a single comparison shows a change
  // in one of them.
  const auto shown = [&] {
    std::string out;
    for (const char* cell : {"H3", "I3", "H4", "I4", "H5", "I5", "H6", "I6", "H7", "I7"})
      out += text(cell) + "|";
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s.new_workbook();
    data();
    report();
    const std::string before = shown();
    // Checked against fixed text first; otherwise the later comparison could pass on an empty
    // report.
    ASSERT_EQ(before, "Row Labels|Sum of Sales|East|100|North|40|West|70|Grand Total|210|");
    c.copy();
    if (c.refused) {
      EXPECT_EQ(fails(s, c.command, c.params), msg);
      // A refused paste must not have carried out the first half of a cut, so the source cells
      // still have to be there.
      EXPECT_EQ(text("A1"), "Region");
    } else {
      ok(s, c.command, c.params);
    }
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(ok(s, "pivot.list").at(0)["range"], "H3:I7");
  }
}

TEST_F(Pivot, PivotChartsFollowTheReport) {
  data();
  report(R"(,"rows":["Region","Product"])");
  EXPECT_EQ(text("H4"), "East");
  // `pivot` may also be the address of a cell in the report. The width of 5 is below the least a
  // chart gets, and 10 is stored.
  Json r = ok(s, "insert.pivotChart", R"({"pivot":"Sheet1!$H$5","width":5})");
  EXPECT_EQ(r["series"], 1);
  const auto& chart = sheet().charts.at(0);
  EXPECT_EQ(chart.pivot, std::optional<std::string>("Sheet1!PivotTable1"));
  EXPECT_EQ(chart.title, std::optional<std::string>("Total"));
  // The report ends in column I, so the chart stands at its top with column J left free.
  EXPECT_EQ(chart.anchor.cell.a1(), "K3");
  EXPECT_EQ(chart.anchor.width, 10);
  // Data rows: East's products on rows 5-7, North's Ink on 9, West's on 11-12.
  EXPECT_EQ(chart.series[0].values, "(Sheet1!$I$5:$I$7,Sheet1!$I$9,Sheet1!$I$11:$I$12)");
  ok(s, "pivot.filter", R"({"field":"Region","selected":"West"})");
  // With West alone, its two products fill rows 5 and 6. One unbroken run is written as a plain
  // range, without the parentheses of the list above.
  EXPECT_EQ(sheet().charts[0].series[0].values, "Sheet1!$I$5:$I$6");
  EXPECT_EQ(fails(s, "insert.pivotChart", R"({"pivot":"Sheet1!Z99"})"),
            "invalid parameters for `insert.pivotChart`: Sheet1!Z99 is not in a PivotTable");
  ok(s, "pivot.delete");
  // Deleting the table releases the chart, which stays and keeps its last cell references.
  EXPECT_FALSE(sheet().charts[0].pivot.has_value());
  EXPECT_EQ(sheet().charts[0].series[0].values, "Sheet1!$I$5:$I$6");

  ok(s, "insert.pivotTable", R"({"source":"A1:D7","destination":"Sheet1!H3","rows":["Region"]})");
  // Region is on the rows but there is no value field, so there would be nothing to plot.
  EXPECT_EQ(
      fails(s, "insert.pivotChart"),
      "Add a field to the Values area and one to Rows or Columns before creating a PivotChart.");
  ok(s, "pivot.addField", R"({"field":"Sales","area":"values"})");
  ok(s, "pivot.addField", R"({"field":"Units","area":"values"})");
  Json two = ok(s, "insert.pivotChart", R"({"type":"pie","title":null})");
  EXPECT_EQ(two["series"], 2);
  // Index 1, because the chart released above is still the first on the sheet.
  const auto& pie = sheet().charts.at(1);
  // A title of null means no title, while leaving `title` out gave the automatic "Total" above.
  EXPECT_FALSE(pie.title.has_value());
  EXPECT_EQ(pie.legend, cellwright_model::features::LegendPos::Right);
  EXPECT_FALSE(pie.gridlines);
}

TEST_F(Pivot, RecommendedLayouts) {
  data();
  Json r = ok(s, "insert.recommendedPivotTables", R"({"source":"A1:D7"})");
  std::vector<std::string> titles;
  for (const auto& sug : r["suggestions"]) titles.push_back(sug["title"]);
  // The order matters as much as the wording, since `apply` picks a suggestion by its index in
  // this list.
  EXPECT_EQ(titles, (std::vector<std::string>{
                        "Sum of Sales by Region", "Sum of Sales by Region and Product",
                        "Sum of Sales and Units by Region", "Count of Region by Region",
                        "Average of Sales by Product"}));
  EXPECT_EQ(r["suggestions"][1]["columns"], Json::parse(R"(["Product"])"));
  EXPECT_EQ(
      fails(s, "insert.recommendedPivotTables", R"({"source":"A1:D7","apply":7})"),
      "invalid parameters for `insert.recommendedPivotTables`: no suggestion with that index");
  // `apply` must be a number: the string "1" is not taken as an index, and the command just
  // answers with the list.
  EXPECT_TRUE(ok(s, "insert.recommendedPivotTables", R"({"source":"A1:D7","apply":"1"})")
                  .contains("suggestions"));
  Json made = ok(s, "insert.recommendedPivotTables",
                 R"({"source":"A1:D7","apply":0,"destination":"Sheet1!H3"})");
  // When a suggestion is applied, the answer tells which one, along with the usual description of
  // the new table.
  EXPECT_EQ(made["suggestion"]["index"], 0);
  EXPECT_EQ(made["anchor"], "H3");
  EXPECT_EQ(text("I4"), "100");
}

TEST_F(Pivot, AnXlsxSaveAndReopenKeepsTheReportAndItRefreshes) {
  data();
  report(R"(,"columns":["Product"],"filters":["Units"])");
  // A copy and not a reference, because opening the file replaces the workbook these records live
  // in.
  const auto before = sheet().pivots;
  // The process id keeps test runs going on at the same time from writing to the same file.
  const auto path =
      std::filesystem::temp_directory_path() / ("cw_pivot_" + std::to_string(::getpid()) + ".xlsx");
  const Json r = ok(s, "file.saveAs", Json{{"path", path.string()}}.dump());
  EXPECT_EQ(r.dump().find("lacks"), std::string::npos) << r.dump();
  const std::string shown = text("I5");
  ok(s, "file.open", Json{{"path", path.string()}}.dump());
  // The file can go at once: the checks and the refresh below work on the workbook in memory.
  std::filesystem::remove(path);
  ASSERT_EQ(sheet().pivots.size(), 1u);
  auto got = sheet().pivots[0];
  EXPECT_EQ(got.source, before[0].source);
  EXPECT_EQ(got.rows, before[0].rows);
  EXPECT_EQ(got.columns, before[0].columns);
  EXPECT_EQ(got.filters, before[0].filters);
  ASSERT_EQ(got.values.size(), 1u);
  EXPECT_EQ(got.values[0].source_col, "Sales");
  EXPECT_EQ(got.anchor, before[0].anchor);
  // The report's cells came back with the sheet, and the record refreshes from its source.
  EXPECT_EQ(text("I5"), shown);
  // East's total, 10 + 30 + 60, becomes 1090 once East's Pen sells 1000.
  auto shows = [&](std::string_view want) {
    for (char c = 'H'; c <= 'N'; ++c)
      for (int r = 1; r <= 12; ++r)
        if (text(std::string(1, c) + std::to_string(r)) == want) return true;
    return false;
  };
  EXPECT_TRUE(shows("100"));
  set("C2", "1000");
  ok(s, "pivot.refresh", R"({"pivot":"PivotTable1"})");
  EXPECT_TRUE(shows("1090"));
}

TEST_F(Pivot, ASourceInAnotherWorkbookIsNeverOpenedByARefresh) {
  data();
  report();
  const std::string shown = text("I4");
  // Set on the record directly, in the form of a reference to a sheet of another workbook, without
  // passing through a command.
  book().sheet_mut(0)->pivots[0].source = "'[Book2.xlsx]Sheet1'!$A$1:$D$7";
  EXPECT_EQ(fails(s, "pivot.refresh", R"({"pivot":"PivotTable1"})"),
            "The PivotTable's source is in another workbook; it keeps the values it showed.");
  // The refresh must fail before it clears anything, so the old figures are still on the sheet.
  EXPECT_EQ(text("I4"), shown);
}

TEST_F(Pivot, JsonSaveAndReopenKeepsRecordsAndCells) {
  data();
  report(R"(,"columns":["Product"],"filters":["Units"])");
  ok(s, "pivot.calculatedField", R"({"name":"Bonus","formula":"=Sales*0.1"})");
  const std::string text = doc().workbook->serialize();
  // The result is either a workbook or an error, so the alternative is asserted before it is taken
  // out.
  auto back = cellwright_model::workbook::Workbook::deserialize(text);
  ASSERT_TRUE(std::holds_alternative<cellwright_model::workbook::Workbook>(back));
  const auto& wb = std::get<cellwright_model::workbook::Workbook>(back);
  EXPECT_EQ(wb.sheet(0)->pivots, sheet().pivots);
  // Writing the reopened workbook again must give the same text, which also covers what the
  // comparison of the records leaves out.
  EXPECT_EQ(wb.serialize(), text);
}


// A report whose row items are more than a sheet has rows is refused by counting them first:
// the document keeps its sheets and gets no undo step. A field's items are its distinct
// values, so a source of a million rows with two items is no refusal, and neither is one whose
// million dates are grouped by months, which the count sees grouped before the fields' kinds
// are read; the same grouping asked of a column that also holds a text is not made, so its
// million values are a million items.
TEST_F(Pivot, TooManyRowItemsAreRefusedBeforeTheReportIsBuilt) {
  // The sheet is filled on a copy that then replaces the document's workbook, which avoids running
  // a command for each of some four million cells.
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc().workbook);
  auto* sh = wb->sheet_mut(0);
  using cellwright_core::value::Value;
  using cellwright_model::cell::Cell;
  sh->set_cell(0, 0, Cell(Value::text("K")));
  sh->set_cell(0, 1, Cell(Value::text("V")));
  sh->set_cell(0, 2, Cell(Value::text("Few")));
  sh->set_cell(0, 3, Cell(Value::text("Mixed")));
  // Counting from zero, 1048575 is the last row of the sheet. That makes 1,048,575 distinct items
  // in K, which with a heading and a total line would need 1,048,577 rows, one more than a sheet
  // has.
  for (std::uint32_t r = 1; r <= 1048575; ++r) {
    sh->set_cell(r, 0, Cell(Value::number(r)));
    sh->set_cell(r, 1, Cell(Value::number(r % 7)));
    sh->set_cell(r, 2, Cell(Value::text(r % 2 ? "odd" : "even")));
    // A single text among the numbers is enough to keep the column from being grouped as dates.
    sh->set_cell(r, 3, Cell(r == 5 ? Value::text("five") : Value::number(r)));
  }
  doc().workbook = wb;
  const std::size_t sheets = wb->sheets.size(), steps = doc().undo.size();
  for (const char* rows : {R"(["K"])", R"([{"field":"Mixed","group":"months"}])"}) {
    SCOPED_TRACE(rows);
    EXPECT_EQ(fails(s, "insert.pivotTable",
                    std::string(R"({"source":"Sheet1!A1:D1048576","values":["V"],"rows":)") +
                        rows + "}"),
              "The PivotTable report is too large.");
    // With no destination the report would have gone to a new sheet, so an unchanged count shows
    // that it was refused before one was added.
    EXPECT_EQ(doc().workbook->sheets.size(), sheets);
    EXPECT_EQ(doc().undo.size(), steps);
  }
  // Two items over a million rows.
  ok(s, "insert.pivotTable",
     R"({"source":"Sheet1!A1:D1048576","rows":["Few"],"values":["V"]})");
  // Twelve months.
  const Json made =
      ok(s, "insert.pivotTable",
         R"({"source":"Sheet1!A1:D1048576","rows":[{"field":"K","group":"months"}],"values":["V"]})");
  // The headings are in row 3, the twelve months in rows 4 to 15 and the total in row 16.
  EXPECT_EQ(made["range"], "A3:B16");
  // A field put before the months on that report's rows makes its lines a million, which is
  // refused alike: the report keeps its fields and the document its undo steps.
  const std::size_t before = doc().undo.size();
  EXPECT_EQ(fails(s, "pivot.addField", R"({"field":"Mixed","area":"rows","position":0})"),
            "The PivotTable report is too large.");
  EXPECT_EQ(doc().undo.size(), before);
  // The refresh proves that the refused field was not kept: had Mixed stayed on the rows, this
  // would be refused as well.
  EXPECT_EQ(ok(s, "pivot.refresh"), Json::parse(R"({"records":1048575,"range":"A3:B16"})"));
}

}  // namespace pivot_cmd_test
