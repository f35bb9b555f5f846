// The grid's pop-ups: the context menus' lists with the clipboard's insert item and the
// data-sheet filter, the autofilter drop-down's choices, and the menus, drop-down and
// validation list driven with the pointer and keys over a real session.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cellwright_core/cell_ref.h"
#include "cellwright_model/sheet.h"
#include "cellwright_ui/datasheet.h"
#include "cellwright_ui/grid.h"
#include "cmd/data/drop_down.h"
#include "headless.h"

namespace cellwright_ui {
namespace {

using cellwright_core::addr::CellRef;
using grid::FilterEdit;
using grid::MenuEntry;
using nlohmann::json;
using testing::Headless;

struct PopupFixture : ::testing::Test {
  PopupFixture() { h.settle(); }
  Headless h;
  void run_ok(std::string_view name, const json& params) {
    auto r = h.app.session_run(name, params.dump());
    ASSERT_TRUE(std::holds_alternative<JsonText>(r)) << name << ": " << std::get<std::string>(r);
  }
  tk::Rect cell(std::string_view a1) {
    const auto c = CellRef::parse(a1);
    return h.app.grid.last_geo->screen_cell_rect(*h.app.active_sheet(), c->row, c->col);
  }
  void right_click(tk::Vec2 p) {
    h.settle({tk::Event::moved(p), tk::Event::press(p, tk::Button::Secondary),
              tk::Event::release(p, tk::Button::Secondary)});
  }
  // Opens the drop-down of the filter button on the cell of row 0 and `col`, unchecks `value`
  // and applies.
  void uncheck_and_apply(std::uint32_t col, std::string_view value) {
    const tk::Rect button =
        grid::filter_button_rect(*h.app.grid.last_geo, *h.app.active_sheet(), 0, col);
    h.click(button.center());
    h.settle();
    h.click_text(value, "foreground");
    h.click_text("Apply", "foreground");
    h.settle();
  }
};

TEST_F(PopupFixture, TheClipboardDecidesTheInsertItem) {
  struct Case {
    const char* what;
    const char* command;
    const char* range;
    std::optional<MenuEntry> item;
  };
  const Case cases[] = {
      {"copied cells", "edit.copy", "A1:B2",
       MenuEntry{"Insert Copied Cells\xE2\x80\xA6", "ui:insertPaste"}},
      {"copied rows", "edit.copy", "3:4",
       MenuEntry{"Insert Copied Cells", "home.insertCopiedCells"}},
      {"the whole sheet", "edit.copy", "A1:XFD1048576",
       MenuEntry{"Insert Copied Cells\xE2\x80\xA6", "ui:insertPaste"}},
      {"cut cells", "edit.cut", "B2:C3", std::nullopt},
      {"cut columns", "edit.cut", "B:C", MenuEntry{"Insert Cut Cells", "home.insertCopiedCells"}},
  };
  EXPECT_FALSE(grid::insert_copied_item(h.app));
  EXPECT_EQ(grid::header_menu_items(h.app, false)[12],
            (MenuEntry{"Sort A to Z", "data.sortAscending"}));
  EXPECT_EQ(grid::cell_menu_items(h.app).size(), 20u);
  for (const Case& c : cases) {
    run_ok(c.command, {{"range", c.range}});
    EXPECT_EQ(grid::insert_copied_item(h.app), c.item) << c.what;
    const auto cells = grid::cell_menu_items(h.app);
    const auto rows = grid::header_menu_items(h.app, true);
    if (c.item) {
      // Right after "Insert…" (item 7) and after a header menu's "Insert" (item 6).
      ASSERT_EQ(cells.size(), 21u) << c.what;
      EXPECT_EQ(cells[6], *c.item) << c.what;
      EXPECT_EQ(cells[5].id, "ui:insertCells");
      EXPECT_EQ(rows[5], *c.item) << c.what;
      EXPECT_EQ(rows[4].id, "home.insertRows");
    } else {
      EXPECT_EQ(cells.size(), 20u) << c.what;
      EXPECT_EQ(rows.size(), 13u) << c.what;
    }
  }
}

TEST_F(PopupFixture, DataSheetModeKeepsOnlyAdmittedItemsAndEverySeparator) {
  h.app.datasheet = true;
  for (bool rows : {true, false}) {
    const auto items = grid::header_menu_items(h.app, rows);
    EXPECT_EQ(
        std::count_if(items.begin(), items.end(), [](const auto& e) { return e.separator(); }), 2);
  }
  const auto cells = grid::cell_menu_items(h.app);
  EXPECT_EQ(std::count_if(cells.begin(), cells.end(), [](const auto& e) { return e.separator(); }),
            4);
  for (const auto& e : cells) {
    if (!e.separator()) {
      EXPECT_TRUE(datasheet::allows(e.id)) << e.id;
    }
  }
  h.app.datasheet = false;
  EXPECT_GT(grid::cell_menu_items(h.app).size(), cells.size());
}

TEST(FilterChoices, ApplyAndSearchFollowTheCheckedValues) {
  const FilterEdit base{{{"Crab", true}, {"ABC", true}, {"apple", true}, {"(Blanks)", true}}, ""};
  // Every value checked: the column's filter is cleared rather than listing all.
  EXPECT_EQ(grid::filter_apply_params(base, "B", false),
            json({{"column", "B"}, {"clear", true}}).dump());
  // "ab" in any letter case, with blanks around it; toggling its results off leaves apple alone.
  FilterEdit e = base;
  e.search = " aB ";
  EXPECT_TRUE(grid::filter_all_visible_checked(e));
  grid::filter_set_visible(e, false);
  EXPECT_FALSE(e.checked[0]);
  EXPECT_FALSE(e.checked[1]);
  EXPECT_TRUE(e.checked[2]);
  EXPECT_TRUE(e.checked[3]);
  EXPECT_FALSE(grid::filter_all_visible_checked(e));
  EXPECT_EQ(grid::filter_apply_params(e, "B", false),
            json({{"column", "B"}, {"values", {"apple"}}, {"blanks", true}}).dump());
  // Nothing visible counts as all checked.
  e.search = "zzz";
  EXPECT_TRUE(grid::filter_all_visible_checked(e));
  // Only blanks; and nothing at all, where Enter does nothing but Apply still applies.
  FilterEdit blanks{{{"x", false}, {"(Blanks)", true}}, ""};
  EXPECT_EQ(grid::filter_apply_params(blanks, "A", true),
            json({{"column", "A"}, {"values", json::array()}, {"blanks", true}}).dump());
  FilterEdit none{{{"x", false}, {"(Blanks)", false}}, ""};
  EXPECT_FALSE(grid::filter_apply_params(none, "A", true));
  EXPECT_EQ(grid::filter_apply_params(none, "A", false),
            json({{"column", "A"}, {"values", json::array()}, {"blanks", false}}).dump());
}

TEST_F(PopupFixture, CellAndHeaderMenusOpenAtThePointerRunTheirItemsAndClose) {
  run_ok("cell.set", {{"cell", "B2"}, {"input", "7"}});
  h.settle();
  // A right-click on C4 selects it and opens the cell menu; its click does not close it.
  right_click(cell("C4").center());
  ASSERT_TRUE(h.app.grid.cell_menu);
  EXPECT_EQ(h.app.active_doc()->selection.active, (CellRef{3, 2}));
  ASSERT_TRUE(h.text_rect("Filter by Selected Cell's Value"));
  h.settle({tk::key_tap(tk::Key::Escape)});
  EXPECT_FALSE(h.app.grid.cell_menu);
  EXPECT_FALSE(h.text_rect("Filter by Selected Cell's Value"));
  // "Format Cells…" opens its dialog.
  right_click(cell("B2").center());
  h.click_text("Format Cells\xE2\x80\xA6");
  EXPECT_FALSE(h.app.grid.cell_menu);
  ASSERT_TRUE(h.app.dialog);
  h.settle({tk::key_tap(tk::Key::Escape)});
  h.app.dialog.reset();
  h.settle();
  // The column header's menu: "Insert" inserts a column before B.
  const tk::Rect b2 = cell("B2");
  const tk::Vec2 header{b2.center().x, h.app.grid.last_geo->cells_top - 5};
  right_click(header);
  ASSERT_TRUE(h.app.grid.header_menu);
  EXPECT_FALSE(h.app.grid.header_menu->first);
  EXPECT_EQ(h.app.active_doc()->selection.a1(), "B:B");
  h.sent.clear();
  // The menu's "Insert", drawn after the ribbon's tab of that name.
  std::optional<tk::Vec2> insert;
  for (const auto& s : h.ctx.shapes())
    if (s.kind == tk::Shape::Kind::Text && s.text == "Insert") insert = s.points[0];
  ASSERT_TRUE(insert);
  h.click({insert->x + 8, insert->y + 6});
  EXPECT_FALSE(h.app.grid.header_menu);
  EXPECT_EQ(h.sent_named("home.insertColumns").size(), 1u);
  const auto* moved = h.app.active_sheet()->cells.get(1, 2);
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->input_text(), "7");
  // A press outside an open menu closes it.
  right_click(cell("D6").center());
  ASSERT_TRUE(h.app.grid.cell_menu);
  h.click(cell("A1").center());
  EXPECT_FALSE(h.app.grid.cell_menu);
}

TEST_F(PopupFixture, FilterByTheSelectedValueTurnsTheFilterOnFirst) {
  for (auto [a1, v] : {std::pair{"A1", "Fruit"}, {"A2", "pear"}, {"A3", "fig"}, {"A4", "pear"}})
    run_ok("cell.set", {{"cell", a1}, {"input", v}});
  run_ok("selection.set", {{"cell", "A2"}});
  h.settle();
  h.sent.clear();
  grid::run_menu_entry(h.app, h.ctx, "ui:filterValue");
  ASSERT_EQ(h.sent.size(), 2u);
  EXPECT_EQ(h.sent[0].name, "data.filter");
  EXPECT_EQ(h.sent[1].name, "data.filterBy");
  EXPECT_EQ(h.sent[1].params, json({{"column", "A"}, {"values", {"pear"}}}));
  EXPECT_TRUE(h.app.active_sheet()->rows.at(2).hidden);
}

TEST_F(PopupFixture, TheFilterDropDownSearchesAppliesAndReopensOnTheSheetsFilter) {
  const char* values[] = {"Name", "Crab", "ABC", "apple", "Lab"};
  for (int i = 0; i < 5; ++i)
    run_ok("cell.set", {{"cell", "A" + std::to_string(i + 1)}, {"input", values[i]}});
  run_ok("data.filter", {{"range", "A1:A5"}});
  h.settle();
  const tk::Rect button =
      grid::filter_button_rect(*h.app.grid.last_geo, *h.app.active_sheet(), 0, 0);
  h.click(button.center());
  ASSERT_TRUE(h.app.grid.filter_menu);
  ASSERT_TRUE(h.text_rect("(Select All)"));
  ASSERT_TRUE(h.text_rect("Crab"));
  // The search box has the focus: typing narrows the list to the values holding "ab".
  h.settle({tk::Event::typed("ab")});
  EXPECT_FALSE(h.text_rect("apple", "foreground"));
  EXPECT_TRUE(h.text_rect("Crab", "foreground"));
  h.click_text("(Select All Search Results)", "foreground");
  h.sent.clear();
  h.click_text("Apply", "foreground");

  EXPECT_FALSE(h.app.grid.filter_menu);
  const auto sent = h.sent_named("data.filterBy");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params, json({{"column", "A"}, {"values", {"apple"}}, {"blanks", false}}));
  const auto& rows = h.app.active_sheet()->rows;
  EXPECT_TRUE(rows.at(1).hidden);
  EXPECT_FALSE(rows.contains(3) && rows.at(3).hidden);
  // Reopened, it shows the sheet's filter, not the edits of before; Escape closes it unapplied.
  h.click(button.center());
  ASSERT_TRUE(h.app.grid.filter_menu);
  EXPECT_TRUE(h.text_rect("(Select All)", "foreground"));
  EXPECT_TRUE(h.text_rect("apple", "foreground"));
  // Kept on the screen although its anchor lies less than 180 points from the left edge.
  EXPECT_GE(h.text_rect("Apply", "foreground")->left, 0);
  h.sent.clear();
  h.settle({tk::key_tap(tk::Key::Escape)});
  EXPECT_FALSE(h.app.grid.filter_menu);
  EXPECT_TRUE(h.sent_named("data.filterBy").empty());
  // Enter applies: with every value checked after Select All, the column's filter goes.
  h.click(button.center());
  h.click_text("(Select All)", "foreground");
  h.settle({tk::key_tap(tk::Key::Enter)});
  EXPECT_FALSE(h.app.grid.filter_menu);
  const auto cleared = h.sent_named("data.filterBy");
  ASSERT_EQ(cleared.size(), 1u);
  EXPECT_EQ(cleared[0].params, json({{"column", "A"}, {"clear", true}}));
  EXPECT_FALSE(h.app.active_sheet()->rows.contains(1) && h.app.active_sheet()->rows.at(1).hidden);
}

// A table's header button lists its column's values while the active cell is in the table,
// and opening it leaves the undo list as it is from then on.
TEST_F(PopupFixture, ATablesFilterDropDownListsItsColumnFromInsideTheTable) {
  for (auto [a1, v] : {std::pair{"A1", "Fruit"}, {"A2", "pear"}, {"A3", "fig"}, {"A4", "pear"}})
    run_ok("cell.set", {{"cell", a1}, {"input", v}});
  run_ok("insert.table", {{"range", "A1:A4"}});
  run_ok("selection.set", {{"cell", "A3"}});
  h.settle();
  ASSERT_TRUE(h.app.active_sheet()->has_filter_button(0, 0));
  const tk::Rect button =
      grid::filter_button_rect(*h.app.grid.last_geo, *h.app.active_sheet(), 0, 0);
  h.click(button.center());
  ASSERT_TRUE(h.app.grid.filter_menu);
  h.settle();
  EXPECT_TRUE(h.text_rect("pear", "foreground"));
  EXPECT_TRUE(h.text_rect("fig", "foreground"));
  const std::size_t steps = h.app.active_doc()->undo.size();
  for (int i = 0; i < 4; ++i) h.frame();
  EXPECT_EQ(h.app.active_doc()->undo.size(), steps);
  EXPECT_TRUE(h.app.active_sheet()->has_filter_button(0, 0));
}

// A value unchecked in a table's drop-down filters the table itself, also when the active cell
// was away from the table: no sheet filter is laid over it, and the next opening shows the
// table's criterion.
TEST_F(PopupFixture, ATablesDropDownFiltersTheTableItself) {
  for (auto [a1, v] : {std::pair{"A1", "Fruit"}, {"A2", "pear"}, {"A3", "fig"}, {"A4", "pear"}})
    run_ok("cell.set", {{"cell", a1}, {"input", v}});
  run_ok("insert.table", {{"range", "A1:A4"}});
  run_ok("selection.set", {{"cell", "E9"}});
  h.settle();
  uncheck_and_apply(0, "fig");
  EXPECT_FALSE(h.app.grid.filter_menu);
  const auto& sheet = *h.app.active_sheet();
  EXPECT_FALSE(sheet.autofilter.has_value());
  ASSERT_EQ(sheet.tables.size(), 1u);
  ASSERT_EQ(sheet.tables[0].filter.size(), 1u);
  EXPECT_TRUE(sheet.is_row_filtered(2));
  EXPECT_FALSE(sheet.is_row_filtered(1));
  h.click(grid::filter_button_rect(*h.app.grid.last_geo, sheet, 0, 0).center());
  h.settle();
  using Entries = std::vector<std::pair<std::string, bool>>;
  ASSERT_TRUE(h.app.grid.filter_list);
  EXPECT_EQ(h.app.grid.filter_list->values->entries(), (Entries{{"fig", false}, {"pear", true}}));
}

// The sheet's own filter button filters the sheet's filter while the active cell is in a table.
TEST_F(PopupFixture, TheSheetsButtonFiltersTheSheetWhileTheActiveCellIsInATable) {
  for (auto [a1, v] : {std::pair{"D1", "Fruit"}, {"D2", "pear"}, {"D3", "fig"}, {"A1", "Name"},
                       {"A2", "x"}, {"A3", "y"}})
    run_ok("cell.set", {{"cell", a1}, {"input", v}});
  run_ok("insert.table", {{"range", "D1:D3"}});
  run_ok("selection.set", {{"cell", "A1"}});
  run_ok("data.filter", json::object());
  run_ok("selection.set", {{"cell", "D2"}});
  h.settle();
  uncheck_and_apply(0, "y");
  const auto& sheet = *h.app.active_sheet();
  ASSERT_TRUE(sheet.autofilter.has_value());
  EXPECT_EQ(sheet.autofilter->criteria.size(), 1u);
  EXPECT_TRUE(sheet.tables.at(0).filter.empty());
  EXPECT_TRUE(sheet.is_row_filtered(2));
}

// "Filter by Selected Cell's Value" in a table filters the table and keeps its buttons.
TEST_F(PopupFixture, FilterBySelectedValueInATableFiltersTheTable) {
  for (auto [a1, v] : {std::pair{"A1", "Fruit"}, {"A2", "pear"}, {"A3", "fig"}, {"A4", "pear"}})
    run_ok("cell.set", {{"cell", a1}, {"input", v}});
  run_ok("insert.table", {{"range", "A1:A4"}});
  h.settle();
  right_click(cell("A3").center());
  const std::size_t steps = h.app.active_doc()->undo.size();
  h.click_text("Filter by Selected Cell's Value");
  h.settle();
  // One step, the filter's: the table's buttons were not switched off and on again on the way.
  ASSERT_EQ(h.app.active_doc()->undo.size(), steps + 1);
  EXPECT_EQ(h.app.active_doc()->undo.back().label, "Filter Column");
  const auto& sheet = *h.app.active_sheet();
  EXPECT_TRUE(sheet.tables.at(0).filter_button);
  EXPECT_EQ(sheet.tables.at(0).filter.size(), 1u);
  EXPECT_FALSE(sheet.autofilter.has_value());
  EXPECT_TRUE(sheet.is_row_filtered(1));
  EXPECT_TRUE(sheet.is_row_filtered(3));
  EXPECT_FALSE(sheet.is_row_filtered(2));
}

// The list read at an opening serves the next opening of the same column while the document
// stays as it was; after an edit the opening shows the edit, while the list shown before
// stays as it was.
TEST_F(PopupFixture, TheFilterDropDownListsTheColumnAsItNowStands) {
  for (const char* c : {"A1", "A2", "A3"})
    run_ok("cell.set", {{"cell", c}, {"input", std::string(c) == "A1" ? "Name" : "pear"}});
  run_ok("data.filter", {{"range", "A1:A4"}});
  h.settle();
  const tk::Rect button =
      grid::filter_button_rect(*h.app.grid.last_geo, *h.app.active_sheet(), 0, 0);
  const auto open_and_close = [&] {
    h.click(button.center());
    EXPECT_TRUE(h.app.grid.filter_menu);
    const bool plum = h.text_rect("plum", "foreground").has_value();
    EXPECT_TRUE(h.text_rect("pear", "foreground"));
    h.settle({tk::key_tap(tk::Key::Escape)});
    EXPECT_FALSE(h.app.grid.filter_menu);
    return plum;
  };
  using How = cellwright_engine::cmd::data::DropDownIndex::How;
  using Entries = std::vector<std::pair<std::string, bool>>;
  EXPECT_FALSE(open_and_close());
  ASSERT_TRUE(h.app.grid.filter_list);
  const auto first = h.app.grid.filter_list;
  EXPECT_FALSE(open_and_close());
  EXPECT_EQ(h.app.grid.filter_list, first) << "read again for an unchanged document";
  EXPECT_EQ(h.app.grid.filter_index->last(), How::Kept);
  run_ok("cell.set", {{"cell", "A4"}, {"input", "plum"}});
  h.settle();
  EXPECT_TRUE(open_and_close());
  EXPECT_EQ(h.app.grid.filter_index->last(), How::Updated);
  EXPECT_EQ(h.app.grid.filter_list->values->entries(), (Entries{{"pear", true}, {"plum", true}}));
  EXPECT_EQ(first->values->entries(), (Entries{{"pear", true}, {"(Blanks)", true}}))
      << "the list shown before the edit changed with it";
  // Undoing brings back the earlier state; it is listed as it was.
  run_ok("edit.undo", json::object());
  h.settle();
  EXPECT_FALSE(open_and_close());
  EXPECT_EQ(h.app.grid.filter_list->values->entries(), first->values->entries());
}

// A column of `rows` data cells under an autofilter, a few values repeated, put straight into
// the document as one snapshot.
void long_column(Headless& h, std::uint32_t rows) {
  auto* doc = h.app.active_doc();
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc->workbook);
  auto sheet = std::make_shared<cellwright_model::sheet::Sheet>(*wb->sheets[0]);
  sheet->set_value(0, 0, cellwright_core::value::Value::text("Code"));
  for (std::uint32_t r = 1; r <= rows; ++r)
    sheet->set_value(r, 0, cellwright_core::value::Value::text("Item " + std::to_string(r % 5000)));
  cellwright_model::features::AutoFilter af;
  af.range = {{0, 0}, {rows, 0}};
  sheet->autofilter = af;
  wb->sheets[0] = std::move(sheet);
  doc->workbook = wb;
  doc->saved = wb;
  h.settle();
}

// The frames that start a read ahead may also take it in: on a busy machine the worker can
// finish while the window's thread waits for the processor. So a read ahead is either still
// going on or one more taken in than ADOPTED; this waits for it, lets a frame take it in and
// answers whether it was.
bool read_ahead_taken_in(Headless& h, std::uint64_t adopted) {
  auto& g = h.app.grid;
  if (g.filter_prep) {
    g.filter_prep->index.wait();
    h.settle();
  }
  return !g.filter_prep && g.filter_preps_adopted == adopted + 1;
}

// A read ahead caught going on, for what happens to one in flight: the pointer comes to rest
// on the button at `button` (coming from `away`) until a rest's read is still going on when
// the frames are done, the column made unread again each time the frames took it in first.
bool read_caught_in_flight(Headless& h, tk::Vec2 button, tk::Vec2 away) {
  auto& g = h.app.grid;
  for (int tries = 0; tries < 50 && !g.filter_prep; ++tries) {
    g.filter_index.reset();
    g.filter_list.reset();
    g.filter_kept.clear();
    h.settle({tk::Event::moved(away)});
    h.settle({tk::Event::moved(button)});
  }
  return static_cast<bool>(g.filter_prep);
}

// The pointer resting on a long column's drop-down button has its list read on a worker; the
// click then opens on it without reading the column again, for the document as it is by then.
TEST_F(PopupFixture, ALongColumnsListIsReadWhileThePointerRestsOnItsButton) {
  using How = cellwright_engine::cmd::data::DropDownIndex::How;
  long_column(h, grid::kPrepareRows);
  auto& g = h.app.grid;
  const tk::Rect button = grid::filter_button_rect(*g.last_geo, *h.app.active_sheet(), 0, 0);
  // Drawn with the sheet, the button's column was read ahead at once (the next test); here
  // it is the pointer's rest that reads, so that read is taken in and forgotten first.
  ASSERT_TRUE(read_ahead_taken_in(h, 0)) << "the drawn button's column was read ahead";
  g.filter_index.reset();
  g.filter_list.reset();
  const std::uint64_t adopted = g.filter_preps_adopted;
  // Passing over the cells, or over the button without stopping, reads nothing.
  h.settle({tk::Event::moved(cell("A5").center())});
  h.frame({tk::Event::moved(button.center())});
  h.frame({tk::Event::moved({button.center().x + 1, button.center().y})});
  h.frame({tk::Event::moved(cell("A5").center())});
  EXPECT_FALSE(g.filter_prep);
  h.settle({tk::Event::moved(button.center())});
  ASSERT_TRUE(read_ahead_taken_in(h, adopted)) << "the rest on the button read its column";
  ASSERT_TRUE(g.filter_index);
  EXPECT_TRUE(g.filter_index->holds(0, 0));
  h.click(button.center());
  ASSERT_TRUE(g.filter_menu);
  EXPECT_FALSE(g.filter_prep) << "the list kept was read a second time ahead";
  EXPECT_EQ(g.filter_index->last(), How::Kept);
  const auto& wb = *h.app.active_doc()->workbook;
  EXPECT_EQ(g.filter_list->values->entries(), cellwright_engine::cmd::data::filter_values(wb, 0, 0));
  EXPECT_TRUE(h.text_rect("Item 0", "foreground"));
  h.settle({tk::key_tap(tk::Key::Escape)});

  // An edit between the pointer's rest and the click: the list shows it.
  h.settle({tk::Event::moved(cell("A5").center())});
  run_ok("cell.set", {{"cell", "C1"}, {"input", "elsewhere"}});
  h.settle();
  g.filter_index.reset();
  g.filter_list.reset();
  h.settle({tk::Event::moved(button.center())});
  ASSERT_TRUE(g.filter_prep || g.filter_preps_adopted == adopted + 2)
      << "the rest on the button read its column";
  // The read finishes before the edit, however busy the machine: the click then takes in a
  // list read for the state before the edit and brings it up to date.
  if (g.filter_prep) g.filter_prep->index.wait();
  run_ok("cell.set", {{"cell", "A3"}, {"input", "aardvark"}});
  h.click(button.center());
  ASSERT_TRUE(g.filter_menu);
  EXPECT_EQ(g.filter_preps_adopted, adopted + 2);
  EXPECT_EQ(g.filter_index->last(), How::Updated);
  const auto& edited = *h.app.active_doc()->workbook;
  const auto values = cellwright_engine::cmd::data::filter_values(edited, 0, 0);
  EXPECT_EQ(values.front(), (std::pair<std::string, bool>{"aardvark", true}));
  EXPECT_EQ(g.filter_list->values->entries(), values);
  EXPECT_TRUE(h.text_rect("aardvark", "foreground"));
}

// Nothing is read ahead for a short column, nor for a column whose list is kept.
// The sheet drawn with a long column's drop-down button has the column read ahead at once, so
// that a click without any rest on the button opens on the list read, not reading it again;
// an edit after it brings the kept list up to date rather than reading ahead anew.
TEST_F(PopupFixture, ALongColumnsListIsReadAsItsButtonIsDrawn) {
  using How = cellwright_engine::cmd::data::DropDownIndex::How;
  long_column(h, grid::kPrepareRows);
  auto& g = h.app.grid;
  ASSERT_TRUE(g.filter_prep || g.filter_preps_adopted == 1)
      << "nothing read ahead as the button showed";
  if (g.filter_prep) {
    EXPECT_EQ(g.filter_prep->column, 0u);
    g.filter_prep->index.wait();
  } else {
    EXPECT_TRUE(g.filter_index && g.filter_index->holds(0, 0));
  }
  const std::uint64_t openings = g.filter_worker_openings;
  const tk::Rect button = grid::filter_button_rect(*g.last_geo, *h.app.active_sheet(), 0, 0);
  std::vector<tk::Event> reach{tk::Event::moved(button.center())};
  for (auto& e : tk::click_at(button.center())) reach.push_back(e);
  h.settle(std::move(reach));
  ASSERT_TRUE(g.filter_menu);
  EXPECT_EQ(g.filter_index->last(), How::Kept);
  EXPECT_EQ(g.filter_worker_openings, openings) << "the click read the column again";
  const auto& wb = *h.app.active_doc()->workbook;
  EXPECT_EQ(g.filter_list->values->entries(), cellwright_engine::cmd::data::filter_values(wb, 0, 0));
  h.settle({tk::key_tap(tk::Key::Escape)});
  run_ok("cell.set", {{"cell", "A3"}, {"input", "aardvark"}});
  h.settle();
  EXPECT_FALSE(g.filter_prep) << "a kept list was read ahead again after an edit";
}

TEST_F(PopupFixture, NothingIsReadAheadForAShortColumnOrAKeptList) {
  long_column(h, grid::kPrepareRows - 1);
  auto& g = h.app.grid;
  const tk::Rect button = grid::filter_button_rect(*g.last_geo, *h.app.active_sheet(), 0, 0);
  h.settle({tk::Event::moved(button.center())});
  EXPECT_FALSE(g.filter_prep);
  h.click(button.center());
  EXPECT_EQ(g.filter_preps_adopted, 0u);
  h.settle({tk::key_tap(tk::Key::Escape)});

  long_column(h, grid::kPrepareRows);
  h.click(button.center());  // read at the click, joined there
  h.settle({tk::key_tap(tk::Key::Escape)});
  const std::uint64_t adopted = g.filter_preps_adopted;
  h.settle({tk::Event::moved(cell("A5").center())});
  h.settle({tk::Event::moved(button.center())});
  EXPECT_FALSE(g.filter_prep) << "read ahead again for a kept list";
  EXPECT_EQ(g.filter_preps_adopted, adopted);
}

// Long columns side by side, each opened in turn and then again: every column keeps its own
// list, so going back to one brings its list up to date (or finds it unchanged) instead of
// reading the column again, and the lists shown are each column's own.
TEST_F(PopupFixture, EachLongColumnKeepsItsListWhenAnotherIsOpened) {
  using How = cellwright_engine::cmd::data::DropDownIndex::How;
  auto* doc = h.app.active_doc();
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc->workbook);
  auto sheet = std::make_shared<cellwright_model::sheet::Sheet>(*wb->sheets[0]);
  const std::uint32_t rows = grid::kPrepareRows;
  for (std::uint32_t c = 0; c < 3; ++c) {
    sheet->set_value(0, c, cellwright_core::value::Value::text("Head " + std::to_string(c)));
    for (std::uint32_t r = 1; r <= rows; ++r)
      sheet->set_value(r, c, cellwright_core::value::Value::text(
                                 std::string(1, static_cast<char>('a' + c)) + std::to_string(r % 3000)));
  }
  cellwright_model::features::AutoFilter af;
  af.range = {{0, 0}, {rows, 2}};
  sheet->autofilter = af;
  wb->sheets[0] = std::move(sheet);
  doc->workbook = wb;
  doc->saved = wb;
  auto& g = h.app.grid;
  const auto open = [&](std::uint32_t col) {
    const tk::Rect button = grid::filter_button_rect(*g.last_geo, *h.app.active_sheet(), 0, col);
    h.click(button.center());
    // A read still going on is waited for here, as a person waits for the values.
    for (int i = 0; i < 200 && !h.text_rect("(Select All)", "foreground"); ++i) {
      for (auto& p : g.filter_openings) p->index.wait();
      if (g.filter_prep) g.filter_prep->index.wait();
      h.settle();
    }
  };
  struct Step {
    std::uint32_t col;
    bool again;  // opened before: its list is kept, not read
  };
  for (const Step step : {Step{0, false}, Step{1, false}, Step{0, true}, Step{2, false},
                          Step{1, true}, Step{0, true}}) {
    open(step.col);
    const std::string where = "column " + std::to_string(step.col);
    ASSERT_TRUE(g.filter_menu) << where;
    ASSERT_TRUE(g.filter_index && g.filter_list) << where;
    EXPECT_TRUE(g.filter_index->holds(0, step.col)) << where;
    if (step.again) {
      EXPECT_NE(g.filter_index->last(), How::Read) << where << " read again";
    }
    const auto& now = *h.app.active_doc()->workbook;
    EXPECT_EQ(g.filter_list->values->entries(),
              cellwright_engine::cmd::data::filter_values(now, 0, step.col))
        << where;
    h.settle({tk::key_tap(tk::Key::Escape)});
    ASSERT_FALSE(g.filter_menu) << where;
    // An edit between the openings: the lists kept follow it.
    run_ok("cell.set", {{"cell", "B3"}, {"input", "b-edited"}});
    h.settle();
  }
  EXPECT_TRUE(h.app.active_doc()->workbook->sheet(0)->value(2, 1).display() == "b-edited");
}

// Closing the workbook while a list is read ahead: the read runs on its own snapshot, is
// dropped when done, and the window closing meanwhile waits for it.
TEST_F(PopupFixture, ClosingTheWorkbookWhileAListIsReadAheadDropsIt) {
  long_column(h, grid::kPrepareRows * 3);
  auto& g = h.app.grid;
  const tk::Rect button = grid::filter_button_rect(*g.last_geo, *h.app.active_sheet(), 0, 0);
  ASSERT_TRUE(read_caught_in_flight(h, button.center(), cell("A5").center()));
  const std::uint64_t adopted = g.filter_preps_adopted;
  auto prep = g.filter_prep;
  run_ok("file.close", {{"force", true}});
  h.settle();
  prep->index.wait();
  prep.reset();
  h.settle();
  EXPECT_FALSE(g.filter_prep);
  EXPECT_FALSE(g.filter_index);
  EXPECT_EQ(g.filter_preps_adopted, adopted);
  // A window closed in the middle of a read waits for it.
  {
    Headless other;
    long_column(other, grid::kPrepareRows * 3);
    const tk::Rect b =
        grid::filter_button_rect(*other.app.grid.last_geo, *other.app.active_sheet(), 0, 0);
    const auto a5 = CellRef::parse("A5");
    const tk::Rect away = other.app.grid.last_geo->screen_cell_rect(*other.app.active_sheet(),
                                                                    a5->row, a5->col);
    EXPECT_TRUE(read_caught_in_flight(other, b.center(), away.center()));
  }
}

TEST_F(PopupFixture, TheValidationListEntersTheChosenItem) {
  run_ok("data.validation", {{"range", "B2"}, {"type", "list"}, {"formula1", "\"Yes,No\""}});
  run_ok("selection.set", {{"cell", "B2"}});
  h.settle();
  const auto arrow = grid::validation_arrow(*h.app.active_sheet(), *h.app.grid.last_geo, 1, 1);
  ASSERT_TRUE(arrow);
  h.click(arrow->center());
  ASSERT_TRUE(h.app.grid.validation_list);
  const auto no = h.text_rect("No");
  ASSERT_TRUE(no);
  // The list hangs from the cell's bottom-left corner.
  EXPECT_GE(no->top, cell("B2").bottom);
  h.click(no->center());
  EXPECT_FALSE(h.app.grid.validation_list);
  const auto* c = h.app.active_sheet()->cells.get(1, 1);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->input_text(), "No");
}

// Alt+Down opens the list on the item the cell holds; Down and Up move through the items and
// Enter takes the one they reached, so the list is used without a mouse.
TEST_F(PopupFixture, TheValidationListIsPickedFromWithTheKeys) {
  run_ok("data.validation", {{"range", "B2"}, {"type", "list"}, {"formula1", "\"Yes,No,Maybe\""}});
  run_ok("selection.set", {{"cell", "B2"}});
  h.settle();
  const tk::Modifiers alt{false, false, true, false};
  const auto held = [&] {
    const auto* c = h.app.active_sheet()->cells.get(1, 1);
    return c ? c->input_text() : std::string();
  };
  struct Case {
    std::vector<tk::Key> keys;  // after Alt+Down
    const char* held;           // what B2 holds afterwards
  };
  const Case cases[] = {
      {{tk::Key::Down, tk::Key::Down, tk::Key::Enter}, "No"},
      // Opened again on No: down past the last item stays on it.
      {{tk::Key::Down, tk::Key::Down, tk::Key::Down, tk::Key::Enter}, "Maybe"},
      {{tk::Key::Up, tk::Key::Up, tk::Key::Up, tk::Key::Enter}, "Yes"},
      {{tk::Key::Enter}, "Yes"},
  };
  for (const Case& c : cases) {
    h.settle(tk::key_tap(tk::Key::Down, alt));
    ASSERT_TRUE(h.app.grid.validation_list);
    for (tk::Key k : c.keys) h.settle(tk::key_tap(k));
    EXPECT_FALSE(h.app.grid.validation_list);
    EXPECT_EQ(held(), c.held);
    EXPECT_EQ(h.app.active_doc()->selection.active.a1(), "B2");
  }
  // On a cell that holds none of the items, Enter alone closes the list and leaves the cell.
  run_ok("cell.set", {{"cell", "B2"}, {"input", "Other"}});
  h.settle(tk::key_tap(tk::Key::Down, alt));
  ASSERT_TRUE(h.app.grid.validation_list);
  h.settle(tk::key_tap(tk::Key::Enter));
  EXPECT_FALSE(h.app.grid.validation_list);
  EXPECT_EQ(held(), "Other");
}

// A list longer than its box scrolls the item the keys reach into view, down and back up.
TEST_F(PopupFixture, TheKeysScrollALongValidationListToTheirItem) {
  std::string items;
  for (int i = 1; i <= 40; ++i) items += (i > 1 ? "," : "") + std::string("v") + std::to_string(i);
  run_ok("data.validation", {{"range", "B2"}, {"type", "list"}, {"formula1", "\"" + items + "\""}});
  run_ok("selection.set", {{"cell", "B2"}});
  h.settle();
  const tk::Modifiers alt{false, false, true, false};
  h.settle(tk::key_tap(tk::Key::Down, alt));
  const auto first = h.text_rect("v1");
  ASSERT_TRUE(first);
  // The box shows the list's first items, 200 units of it, below the cell.
  const float top = first->top, bottom = first->top + 200;
  const auto shown = [&](const char* item) {
    const auto r = h.text_rect(item);
    return r && r->top >= top - 4 && r->bottom <= bottom + 4;
  };
  EXPECT_FALSE(shown("v30"));
  for (int i = 0; i < 30; ++i) h.settle(tk::key_tap(tk::Key::Down));
  h.settle();
  EXPECT_TRUE(shown("v30"));
  EXPECT_FALSE(shown("v1"));
  for (int i = 0; i < 29; ++i) h.settle(tk::key_tap(tk::Key::Up));
  h.settle();
  EXPECT_TRUE(shown("v1"));
  h.settle(tk::key_tap(tk::Key::Enter));
  const auto* c = h.app.active_sheet()->cells.get(1, 1);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->input_text(), "v1");
}

// A menu or list open over the cells: Delete, a typed letter and an arrow leave the cell
// beneath and the selection the menu's items act on alone, Escape closes it, and then the
// same keys reach the cells again.
TEST_F(PopupFixture, AnOpenMenuOrListKeepsTheKeysFromTheCellsBeneath) {
  run_ok("data.validation", {{"range", "B2"}, {"type", "list"}, {"formula1", "\"Yes,No\""}});
  struct Case {
    const char* what;
    std::function<void()> open;
    std::function<bool()> shown;
  };
  const Case cases[] = {
      {"the cell menu", [&] { right_click(cell("B2").center()); },
       [&] { return h.app.grid.cell_menu.has_value(); }},
      {"the validation list",
       [&] {
         const auto arrow =
             grid::validation_arrow(*h.app.active_sheet(), *h.app.grid.last_geo, 1, 1);
         ASSERT_TRUE(arrow);
         h.click(arrow->center());
       },
       [&] { return h.app.grid.validation_list.has_value(); }},
      {"a ribbon button's menu",
       [&] {
         std::optional<tk::Rect> format;
         for (const auto& n : h.ctx.access_nodes())
           if (n.role == tk::AccessNode::Role::Button && n.label == "Format") format = n.rect;
         ASSERT_TRUE(format);
         h.click(format->center());
       },
       [&] { return h.ctx.any_popup_open(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    run_ok("cell.set", {{"cell", "B2"}, {"input", "Yes"}});
    run_ok("selection.set", {{"cell", "B2"}});
    h.settle();
    c.open();
    ASSERT_TRUE(c.shown());
    h.settle(tk::key_tap(tk::Key::Delete));
    h.settle({tk::Event::key_down(tk::Key::Z), tk::Event::typed("z"), tk::Event::key_up(tk::Key::Z)});
    h.settle(tk::key_tap(tk::Key::Down));
    EXPECT_TRUE(c.shown());
    EXPECT_FALSE(h.app.edit);
    EXPECT_EQ(h.app.active_doc()->selection.active.a1(), "B2");
    ASSERT_TRUE(h.app.active_sheet()->cells.get(1, 1));
    EXPECT_EQ(h.app.active_sheet()->cells.get(1, 1)->input_text(), "Yes");
    h.settle(tk::key_tap(tk::Key::Escape));
    EXPECT_FALSE(c.shown());
    h.settle(tk::key_tap(tk::Key::Down));
    EXPECT_EQ(h.app.active_doc()->selection.active.a1(), "B3");
  }
}

// The prompt before a followed link is opened lies over the cells: Delete, a typed letter, an
// arrow and the Alt key tips leave the link's cell and the selection alone until it is
// answered.
TEST_F(PopupFixture, TheLinkPromptKeepsTheKeysFromTheCellBeneath) {
  std::vector<std::string> opened;
  h.app.services.open_link = [&](const std::string& url) { opened.push_back(url); };
  run_ok("selection.set", {{"cell", "B2"}});
  run_ok("insert.link", {{"text", "site"}, {"target", "https://example.com"}});
  h.settle();
  const tk::Rect b2 = cell("B2");
  h.click({b2.left + 4, b2.center().y});
  ASSERT_TRUE(h.app.pending_link);
  ASSERT_TRUE(h.text_rect("Open this link?"));
  h.settle(tk::key_tap(tk::Key::Delete));
  h.settle({tk::Event::key_down(tk::Key::Z), tk::Event::typed("z"), tk::Event::key_up(tk::Key::Z)});
  h.settle(tk::key_tap(tk::Key::Down));
  h.settle({tk::Event::key_down(tk::Key::LeftAlt, {false, false, true, false}),
            tk::Event::key_up(tk::Key::LeftAlt)});
  EXPECT_FALSE(h.app.key_tips.shown());
  EXPECT_FALSE(h.app.edit);
  EXPECT_EQ(h.app.active_doc()->selection.active.a1(), "B2");
  ASSERT_TRUE(h.app.active_sheet()->cells.get(1, 1));
  EXPECT_EQ(h.app.active_sheet()->cells.get(1, 1)->input_text(), "site");
  EXPECT_TRUE(h.app.pending_link);
  h.settle(tk::key_tap(tk::Key::Escape));
  EXPECT_FALSE(h.app.pending_link);
  EXPECT_TRUE(opened.empty());
}

// The function list under a formula being typed lies over cells: a click on a name takes that
// name, and a click beside the names stays in the list; the cells beneath take neither.
TEST_F(PopupFixture, TheFunctionListTakesClicksBeforeTheCellsBeneath) {
  struct Case {
    const char* what;
    float across;  // where in the name's row, from its text's left edge, in points
    const char* text;
  };
  const Case cases[] = {{"on the name", 4, "=SUM("}, {"beside the names", 260, "=SUM"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    run_ok("selection.set", {{"cell", "B2"}});
    h.settle();
    h.app.begin_edit(std::string("=SU"), false);
    // The list follows what is typed.
    h.settle({tk::Event::typed("M")});
    const auto sum = h.text_rect("\xC6\x92  SUM");
    ASSERT_TRUE(sum);
    EXPECT_GE(sum->top, cell("B2").bottom);
    h.click({sum->left + c.across, sum->center().y});
    ASSERT_TRUE(h.app.edit);
    EXPECT_EQ(h.app.edit->text, c.text);
    EXPECT_EQ(h.app.active_doc()->selection.active.a1(), "B2");
    h.app.edit.reset();
  }
}

// The drop-down's sorts order the rows under the pressed button's own header, whatever cell
// is active and however alike the header and its column look: a header of text over texts
// stays on top, and a block away from the active cell is the one sorted.
TEST_F(PopupFixture, TheFilterDropDownSortsTheRowsUnderItsHeader) {
  struct Case {
    const char* what;
    bool table;
    bool title;
    const char* active;
    const char* label;
    std::vector<std::string> column;
  };
  const std::vector<std::string> up = {"Fruit", "apple", "fig", "pear"};
  const std::vector<std::string> down = {"Fruit", "pear", "fig", "apple"};
  const Case cases[] = {
      {"filter, header active", false, false, "A1", "Sort Ascending", up},
      {"filter, far cell active", false, false, "E9", "Sort Ascending", up},
      {"filter, far cell active", false, false, "E9", "Sort Descending", down},
      {"filter under a title", false, true, "E9", "Sort Ascending", up},
      {"table, far cell active", true, false, "E9", "Sort Ascending", up},
      {"table, far cell active", true, false, "E9", "Sort Descending", down},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", " + c.label);
    run_ok("edit.clearAll", {{"range", "A1:F12"}});
    if (h.app.active_sheet()->autofilter) run_ok("data.filter", {{"range", "A1:B4"}});
    const std::uint32_t top = c.title ? 1 : 0;
    const auto a1 = [&](int col, std::uint32_t row) {
      return std::string(1, static_cast<char>('A' + col)) + std::to_string(top + row + 1);
    };
    if (c.title) run_ok("cell.set", {{"cell", "A1"}, {"input", "Stock"}});
    const char* rows[][2] = {
        {"Fruit", "Shop"}, {"pear", "north"}, {"apple", "south"}, {"fig", "west"}};
    for (std::uint32_t r = 0; r < 4; ++r)
      for (int k = 0; k < 2; ++k) run_ok("cell.set", {{"cell", a1(k, r)}, {"input", rows[r][k]}});
    run_ok("cell.set", {{"cell", "E8"}, {"input", "note"}});
    if (c.table) {
      run_ok("insert.table", {{"range", "A1:B4"}, {"name", std::string("Fruits") + c.label[5]}});
    } else {
      // The filter leaves out the last row, as when it is typed under the list after the
      // filter was set: it goes with the list.
      run_ok("data.filter", {{"range", a1(0, 0) + ":" + a1(1, 2)}});
    }
    run_ok("selection.set", {{"cell", c.active}});
    h.settle();
    const tk::Rect button =
        grid::filter_button_rect(*h.app.grid.last_geo, *h.app.active_sheet(), top, 0);
    h.click(button.center());
    ASSERT_TRUE(h.app.grid.filter_menu);
    h.settle();
    h.click_text(std::string("\xE2\x86") + (c.label[5] == 'A' ? "\x91" : "\x93") + "  " + c.label,
                 "foreground");
    EXPECT_FALSE(h.app.grid.filter_menu);
    const auto& sheet = *h.app.active_sheet();
    std::vector<std::string> got;
    for (std::uint32_t r = 0; r < 4; ++r) got.push_back(sheet.value(top + r, 0).display());
    EXPECT_EQ(got, c.column);
    // The rows move whole, and the cells beside the block and the title above it stay.
    EXPECT_EQ(sheet.value(top + (c.column[1] == "apple" ? 1 : 3), 1).display(), "south");
    EXPECT_EQ(sheet.value(7, 4).display(), "note");
    if (c.title) {
      EXPECT_EQ(sheet.value(0, 0).display(), "Stock");
    }
    // Back to a sheet without the table for the next case.
    while (!h.app.active_sheet()->tables.empty()) run_ok("edit.undo", json::object());
  }
}

}  // namespace
}  // namespace cellwright_ui
