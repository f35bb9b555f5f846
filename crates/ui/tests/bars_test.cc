// The sheet tab strip, the status bar and the task panes, driven through headless frames.

#include <gtest/gtest.h>

#include "cellwright_model/sheet.h"
#include "cellwright_ui/tabs.h"
#include "headless.h"

namespace cellwright_ui {
namespace {

using nlohmann::json;
using testing::Headless;

// Replaces the active workbook with an edited copy.
void edit_workbook(Headless& h,
                   const std::function<void(cellwright_model::workbook::Workbook&)>& fn) {
  auto* doc = h.app.active_doc();
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc->workbook);
  fn(*wb);
  doc->workbook = wb;
  doc->saved = wb;
}

std::shared_ptr<cellwright_model::sheet::Sheet> copy_sheet(
    const cellwright_model::workbook::Workbook& wb, std::size_t i) {
  return std::make_shared<cellwright_model::sheet::Sheet>(*wb.sheets[i]);
}

// Sheets S2 to S30 after the first: more tabs than the strip shows at once.
void add_sheets_to_thirty(Headless& h) {
  edit_workbook(h, [](auto& wb) {
    for (int i = 2; i <= 30; ++i)
      wb.sheets.push_back(std::make_shared<cellwright_model::sheet::Sheet>("S" + std::to_string(i)));
  });
  h.settle();
}

TEST(Zoom, ButtonsStepByTens) {
  const std::tuple<int, int, int> cases[] = {
      {100, 110, 90}, {95, 100, 90}, {400, 400, 390}, {10, 20, 10}, {15, 20, 10}};
  for (auto [z, in, out] : cases) {
    EXPECT_EQ(tabs::zoom_in_from(z), in) << z;
    EXPECT_EQ(tabs::zoom_out_from(z), out) << z;
  }
}

TEST(SheetTabs, HiddenSheetsHaveNoTabAndADragMovesByWorkbookIndex) {
  Headless h;
  edit_workbook(h, [](auto& wb) {
    wb.sheets[0]->name = "A";
    auto b = std::make_shared<cellwright_model::sheet::Sheet>("B");
    b->visibility = cellwright_model::sheet::Visibility::Hidden;
    wb.sheets.push_back(b);
    wb.sheets.push_back(std::make_shared<cellwright_model::sheet::Sheet>("C"));
  });
  h.settle();
  EXPECT_TRUE(h.text_rect("A", "sheet_tabs"));
  EXPECT_FALSE(h.text_rect("B", "sheet_tabs"));
  auto c = h.text_rect("C", "sheet_tabs");
  ASSERT_TRUE(c);
  // A short name gives a 72-point tab; one tab width to the left moves C before A's neighbour.
  const tk::Vec2 from = c->center();
  h.settle({tk::Event::moved(from), tk::Event::press(from), tk::Event::moved({from.x - 20, from.y}),
            tk::Event::moved({from.x - 72, from.y}), tk::Event::release({from.x - 72, from.y})});
  auto moves = h.sent_named("sheet.move");
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].params, json({{"sheet", 2}, {"to", 1}}));
  // Less than half a tab away sends nothing.
  h.sent.clear();
  h.settle({tk::Event::moved(from), tk::Event::press(from), tk::Event::moved({from.x - 20, from.y}),
            tk::Event::moved({from.x - 30, from.y}), tk::Event::release({from.x - 30, from.y})});
  EXPECT_TRUE(h.sent_named("sheet.move").empty());
}

TEST(SheetTabs, ClickActivatesAndDoubleClickRenames) {
  Headless h;
  edit_workbook(h, [](auto& wb) {
    wb.sheets.push_back(std::make_shared<cellwright_model::sheet::Sheet>("Data"));
  });
  h.settle();
  h.click_text("Data", "sheet_tabs");
  auto act = h.sent_named("sheet.activate");
  ASSERT_EQ(act.size(), 1u);
  EXPECT_EQ(act[0].params, json({{"sheet", 1}}));
  h.app.grid.rename = std::make_pair(std::size_t{1}, std::string("Data"));
  h.settle();
  // The field opens with the old name selected, so typing replaces it.
  h.settle({tk::Event::typed("Sales")});
  h.settle(tk::key_tap(tk::Key::Enter));
  auto ren = h.sent_named("sheet.rename");
  ASSERT_EQ(ren.size(), 1u);
  EXPECT_EQ(ren[0].params, json({{"name", "Sales"}, {"sheet", 1}}));
  EXPECT_FALSE(h.app.grid.rename);
  // The Enter that ended the rename was the field's: the active cell stays where it was.
  EXPECT_TRUE(h.sent_named("selection.move").empty());
  EXPECT_EQ(h.app.active_doc()->selection.active.a1(), "A1");
  // Escape ends a rename without renaming, and leaves the cell as well.
  h.app.grid.rename = std::make_pair(std::size_t{1}, std::string("Sales"));
  h.settle();
  h.settle({tk::Event::typed("Other")});
  h.settle(tk::key_tap(tk::Key::Escape));
  EXPECT_EQ(h.sent_named("sheet.rename").size(), 1u);
  EXPECT_FALSE(h.app.grid.rename);
  EXPECT_EQ(h.app.active_doc()->selection.active.a1(), "A1");
}

// Adds a second sheet, "Data", and answers the middle of its tab.
tk::Vec2 second_sheet_tab(Headless& h) {
  edit_workbook(h, [](auto& wb) {
    wb.sheets.push_back(std::make_shared<cellwright_model::sheet::Sheet>("Data"));
  });
  h.settle();
  const auto tab = h.text_rect("Data", "sheet_tabs");
  EXPECT_TRUE(tab);
  return tab ? tab->center() : tk::Vec2{};
}

// Two presses are a double-click by when the window system reported them, however slow the
// frames that take them in: a loaded machine's frames take the press, the release and the
// second press a quarter of a second apart each, and the tab is renamed all the same; presses
// that came too far apart are two clicks on a fast window as well.
TEST(SheetTabs, ADoubleClickIsTimedByItsPressesNotByTheFrames) {
  struct Case {
    double frame_ms;  // the time each frame takes
    double gap_ms;    // between the two presses, as reported
    bool renames;
  };
  for (const Case c : {Case{16, 100, true}, Case{250, 100, true}, Case{600, 40, true},
                       Case{16, 400, false}, Case{250, 400, false}}) {
    Headless h;
    const tk::Vec2 at = second_sheet_tab(h);
    std::vector<tk::Event> events{tk::Event::moved(at)};
    for (const double t : {0.0, c.gap_ms}) {
      tk::Event press = tk::Event::press(at), release = tk::Event::release(at);
      press.at_ms = h.clock + t;
      release.at_ms = h.clock + t + 20;
      events.push_back(press);
      events.push_back(release);
    }
    // The window's frames as slow as the case's, until every event is taken in.
    h.frame(std::move(events));
    for (int i = 0; i < 12; ++i) {
      h.clock += c.frame_ms - 16;
      h.frame();
    }
    const std::string what = "frames of " + std::to_string(c.frame_ms) + " ms, presses " +
                             std::to_string(c.gap_ms) + " ms apart";
    EXPECT_FALSE(h.sent_named("sheet.activate").empty()) << what;
    EXPECT_EQ(h.app.grid.rename.has_value(), c.renames) << what;
  }
}

// Keys typed at once after a double-click on a tab reach the rename field it opens, though the
// field takes the keyboard focus only a frame or two after the double-click's release: the keys
// may come in the very batch of that release or in the frame after it.
TEST(SheetTabs, KeysTypedRightAfterTheDoubleClickRenameTheTab) {
  for (const bool same_batch : {true, false}) {
    Headless h;
    const tk::Vec2 at = second_sheet_tab(h);
    std::vector<tk::Event> clicks{tk::Event::moved(at), tk::Event::press(at),
                                  tk::Event::release(at), tk::Event::press(at),
                                  tk::Event::release(at)};
    std::vector<tk::Event> keys;
    for (const auto& [key, text] : {std::pair{tk::Key::R, "R"}, std::pair{tk::Key::E, "e"},
                                    std::pair{tk::Key::N, "n"}}) {
      keys.push_back(tk::Event::key_down(key));
      keys.push_back(tk::Event::typed(text));
      keys.push_back(tk::Event::key_up(key));
    }
    for (const tk::Event& e : tk::key_tap(tk::Key::Enter)) keys.push_back(e);
    const std::string what = same_batch ? "keys in the release's batch" : "keys a frame later";
    if (same_batch) {
      clicks.insert(clicks.end(), keys.begin(), keys.end());
      h.frame(std::move(clicks));
    } else {
      // The frames take the presses and releases one a frame; the keys come in the frame
      // after the one that took the last release.
      h.frame(std::move(clicks));
      while (h.ctx.pending_events() > 0) h.frame();
      h.frame(std::move(keys));
    }
    for (int i = 0; i < 16; ++i) h.frame();
    const auto ren = h.sent_named("sheet.rename");
    ASSERT_EQ(ren.size(), 1u) << what;
    EXPECT_EQ(ren[0].params, json({{"name", "Ren"}, {"sheet", 1}})) << what;
    EXPECT_FALSE(h.app.grid.rename) << what;
    // No key went to the grid: nothing was typed into a cell and the active cell stayed.
    EXPECT_FALSE(h.app.edit) << what;
    EXPECT_EQ(h.app.active_doc()->selection.active.a1(), "A1") << what;
  }
}

TEST(SheetTabs, SwitchingSheetsWhilePointingKeepsTheFormulaOpen) {
  Headless h;
  edit_workbook(h, [](auto& wb) {
    wb.sheets.push_back(std::make_shared<cellwright_model::sheet::Sheet>("Data"));
  });
  h.app.begin_edit(std::string("=1+"), true);
  tabs::activate_sheet(h.app, 1);
  EXPECT_TRUE(h.app.edit);
  h.app.edit->text = "plain";
  h.app.edit->set_byte_caret(5);
  tabs::activate_sheet(h.app, 0);
  EXPECT_FALSE(h.app.edit);
  EXPECT_EQ(h.sent_named("cell.set").size(), 1u);
}

// A tab's menu lies partly over the strip: the wheel turned over that part leaves the tabs
// where they are, while the same wheel over the strip itself scrolls them.
TEST(SheetTabs, TheWheelOverATabsMenuLeavesTheStripBeneath) {
  Headless h;
  add_sheets_to_thirty(h);
  const auto tab = h.text_rect("S3", "sheet_tabs");
  ASSERT_TRUE(tab);
  const tk::Vec2 at = tab->center();
  h.settle({tk::Event::moved(at), tk::Event::press(at, tk::Button::Secondary),
            tk::Event::release(at, tk::Button::Secondary)});
  // The point of the menu at the height of the strip.
  std::optional<tk::Vec2> over;
  for (const char* item : {"Hide", "Unhide\xE2\x80\xA6", "Protect Sheet\xE2\x80\xA6", "Select All Sheets"}) {
    const auto r = h.text_rect(item);
    if (r && r->top - 6 <= at.y && at.y <= r->bottom + 6) over = tk::Vec2{r->left + 4, at.y};
  }
  ASSERT_TRUE(over) << "the menu does not reach over the strip";
  const auto scrolled = [&](tk::Vec2 p) {
    h.settle({tk::Event::moved(p), tk::Event::scroll({0, -3})});
    const auto now = h.text_rect("S3", "sheet_tabs");
    return !now || now->left != tab->left;
  };
  EXPECT_FALSE(scrolled(*over));
  h.settle(tk::key_tap(tk::Key::Escape));
  ASSERT_FALSE(h.text_rect("Select All Sheets"));
  EXPECT_TRUE(scrolled(*over));
}

// Whatever makes another sheet active, on a strip too long for the window, brings its tab into
// the part of the strip shown.
TEST(SheetTabs, TheActiveTabIsScrolledIntoView) {
  Headless h;
  add_sheets_to_thirty(h);
  const auto shown = [&](const std::string& name) {
    for (const auto& s : h.ctx.shapes()) {
      if (s.kind != tk::Shape::Kind::Text || s.text != name || s.layer != "sheet_tabs") continue;
      const tk::Vec2 sz = h.ctx.text_size(s.text, s.font);
      return s.points[0].x >= s.clip.left && s.points[0].x + sz.x <= s.clip.right;
    }
    return false;
  };
  ASSERT_FALSE(shown("S30")) << "the strip must be longer than the window";
  const std::pair<const char*, const char*> steps[] = {
      {"sheet.activate", R"({"sheet":29})"}, {"sheet.activate", R"({"sheet":0})"},
      {"sheet.activate", R"({"sheet":29})"}, {"home.insertSheet", "{}"}};
  for (const auto& [command, params] : steps) {
    h.app.run_or_alert(command, params);
    h.settle();
    const auto* wb = h.app.active_doc()->workbook.get();
    EXPECT_TRUE(shown(wb->sheets[wb->active_sheet]->name)) << command << " " << params;
  }
}

TEST(StatusBar, ShowsStatisticsOfTheSelection) {
  Headless h;
  for (auto [cell, v] : {std::pair{"A1", "1"}, {"A2", "2"}, {"A3", "3"}}) {
    ASSERT_TRUE(std::holds_alternative<JsonText>(
        h.app.session_run("cell.set", json({{"cell", cell}, {"input", v}}).dump())));
  }
  h.settle();
  EXPECT_FALSE(h.text_rect("Sum: 6"));  // a single cell shows none
  ASSERT_TRUE(std::holds_alternative<JsonText>(
      h.app.session_run("selection.set", R"({"range": "A1:A3"})")));
  h.settle();
  EXPECT_TRUE(h.text_rect("Average: 2"));
  EXPECT_TRUE(h.text_rect("Count: 3"));
  EXPECT_TRUE(h.text_rect("Sum: 6"));
  EXPECT_TRUE(h.text_rect("Ready"));
  EXPECT_TRUE(h.text_rect("100%"));
}

TEST(StatusBar, ZoomButtonsAndManualCalculation) {
  Headless h;
  edit_workbook(h, [](auto& wb) {
    auto s = copy_sheet(wb, 0);
    s->zoom = 95;
    wb.sheets[0] = s;
    wb.calc.mode = cellwright_model::workbook::CalcMode::Manual;
  });
  h.settle();
  EXPECT_TRUE(h.text_rect("95%"));
  EXPECT_TRUE(h.text_rect("Calculate"));
  // The Zoom In button sits just left of the percentage.
  auto label = h.text_rect("95%");
  ASSERT_TRUE(label);
  h.click({label->left - 4 - 9, label->center().y});
  auto z = h.sent_named("view.zoom");
  ASSERT_EQ(z.size(), 1u);
  EXPECT_EQ(z[0].params, json({{"percent", 100}}));
}

TEST(TaskPanes, WatchOverCommentsTurnsCommentsOffOnce) {
  Headless h;
  h.app.run_or_alert("review.showComments", R"({"on": true})");
  h.settle();
  EXPECT_TRUE(h.text_rect("Comments"));
  EXPECT_TRUE(h.has_text_starting("No comments on this sheet yet."));
  h.sent.clear();
  h.app.task_pane = "watch";
  h.settle();
  auto off = h.sent_named("review.showComments");
  ASSERT_EQ(off.size(), 1u);
  EXPECT_EQ(off[0].params, json({{"on", false}}));
  EXPECT_TRUE(h.text_rect("Watch Window"));
  EXPECT_TRUE(h.text_rect("Add Watch (active cell)"));
  // Closing the Watch Window while the flag is off sends nothing.
  h.sent.clear();
  auto title = h.text_rect("Watch Window");
  h.click({h.ctx.screen_rect().right - 10 - 11, title->center().y});
  EXPECT_FALSE(h.app.task_pane);
  EXPECT_TRUE(h.sent_named("review.showComments").empty());
}

TEST(TaskPanes, CommentsPaneSetsItsPaneAndRepliesPerSheet) {
  Headless h;
  edit_workbook(h, [](auto& wb) {
    auto s = copy_sheet(wb, 0);
    cellwright_model::features::Comment c;
    c.author = "Ann";
    c.text = "Check this";
    c.resolved = true;
    s->comments[{1, 1}] = c;
    wb.sheets[0] = s;
  });
  h.app.task_pane = "comments";
  h.settle();
  EXPECT_FALSE(h.app.task_pane);
  EXPECT_TRUE(h.app.session().show_comments);
  EXPECT_TRUE(h.text_rect("Resolved"));
  h.click_text("Reopen");
  auto r = h.sent_named("review.resolveComment");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].params, json({{"cell", "B2"}, {"resolved", false}}));
  // Enter in an empty reply field sends nothing; after typing it sends and clears.
  h.click_text("Reply…");
  h.settle(tk::key_tap(tk::Key::Enter));
  EXPECT_TRUE(h.sent_named("review.replyComment").empty());
  h.click_text("Reply…");
  h.settle({tk::Event::typed("ok")});
  h.settle(tk::key_tap(tk::Key::Enter));
  auto rep = h.sent_named("review.replyComment");
  ASSERT_EQ(rep.size(), 1u);
  EXPECT_EQ(rep[0].params, json({{"cell", "B2"}, {"text", "ok"}}));
}

TEST(TaskPanes, SelectionPaneListsTopmostFirstAndTakesMissingIdsAsZero) {
  Headless h;
  h.answer = [](std::string_view name, const std::string&) -> std::optional<RunResult> {
    if (name == "arrange.selectionPane") {
      return RunResult(JsonText{
          R"([{"kind":"chart","id":4,"name":"Chart 1"},{"kind":"image","id":7,"name":"Picture 2"},
                                     {"kind":"shape","name":"Shape 3"},{"kind":5}])"});
    }
    return std::nullopt;
  };
  h.app.task_pane = "selection";
  h.settle();
  auto chart = h.text_rect("Chart 1"), picture = h.text_rect("Picture 2"),
       shape = h.text_rect("Shape 3");
  ASSERT_TRUE(chart && picture && shape);
  EXPECT_LT(shape->top, picture->top);
  EXPECT_LT(picture->top, chart->top);
  h.click_text("Picture 2");
  EXPECT_EQ(h.app.selected_object, 7u);
  h.sent.clear();
  // The delete button of the shape row (missing id: 0).
  auto cross = std::optional<tk::Rect>();
  for (const auto& s : h.ctx.shapes()) {
    if (s.kind == tk::Shape::Kind::Text && s.text == "✕" &&
        std::abs(s.points[0].y - shape->top) < 8) {
      cross = tk::Rect::from_size(s.points[0], {8, 8});
    }
  }
  ASSERT_TRUE(cross);
  h.click(cross->center());
  auto del = h.sent_named("object.delete");
  ASSERT_EQ(del.size(), 1u);
  EXPECT_EQ(del[0].params, json({{"id", 0}, {"kind", "shape"}}));
}

TEST(TaskPanes, FormatChartSeriesShowTheirResolvedNamesInPaletteColours) {
  Headless h;
  h.app.task_pane = "formatChart";
  h.app.selected_object = 4;
  edit_workbook(h, [](auto& wb) {
    auto s = copy_sheet(wb, 0);
    const char* names[] = {"North", "South", "West"};
    for (std::uint32_t c = 0; c < 3; ++c) {
      s->set_value(0, c + 1, cellwright_core::value::Value::text(names[c]));
      s->set_value(1, c + 1, cellwright_core::value::Value::number(c + 1.0));
    }
    cellwright_model::features::Chart chart;
    chart.id = 4;
    chart.anchor.width = 300;
    chart.anchor.height = 200;
    for (const char* col : {"B", "C", "D"}) {
      cellwright_model::features::Series ser;
      ser.name = std::string("=") + col + "1";
      ser.values = std::string(col) + "2";
      chart.series.push_back(ser);
    }
    chart.series[2].color = cellwright_model::style::Color::rgb(0x112233);
    s->charts.push_back(chart);
    wb.sheets[0] = s;
  });
  h.settle();
  h.click_text("Series");
  for (const char* name : {"North", "South", "West"}) EXPECT_TRUE(h.text_rect(name)) << name;
  EXPECT_FALSE(h.text_rect("Series 1"));
  // Swatches: the first two palette colours and the series' own colour, in row order.
  std::vector<tk::Color> swatches;
  for (const auto& shape : h.ctx.shapes()) {
    if (shape.kind != tk::Shape::Kind::FillRect) continue;
    const tk::Vec2 size{shape.points[1].x - shape.points[0].x, shape.points[1].y - shape.points[0].y};
    if (std::abs(size.x - 14) < 0.5f && std::abs(size.y - 14) < 0.5f && shape.radius == 2)
      swatches.push_back(shape.fill);
  }
  EXPECT_EQ(swatches, (std::vector<tk::Color>{tk::Color::rgb(0x15, 0x60, 0x82),
                                              tk::Color::rgb(0xE9, 0x71, 0x32),
                                              tk::Color::rgb(0x11, 0x22, 0x33)}));
}

TEST(TaskPanes, FormatChartPromptsAndSendsOneSizeChangeWhenTheDragEnds) {
  Headless h;
  // The session here has no chart commands; the pane only has to send them.
  h.answer = [](std::string_view name, const std::string&) -> std::optional<RunResult> {
    if (name == "chart.set") return RunResult(JsonText{"null"});
    return std::nullopt;
  };
  h.app.task_pane = "formatChart";
  h.settle();
  EXPECT_TRUE(h.text_rect("Select a chart to format it."));
  h.app.selected_object = 9;
  h.settle();
  EXPECT_TRUE(h.text_rect("The chart no longer exists."));
  edit_workbook(h, [](auto& wb) {
    auto s = copy_sheet(wb, 0);
    cellwright_model::features::Chart c;
    c.id = 9;
    c.anchor.width = 300;
    c.anchor.height = 200;
    c.legend = cellwright_model::features::LegendPos::Right;
    s->charts.push_back(c);
    wb.sheets[0] = s;
  });
  h.settle();
  EXPECT_TRUE(h.text_rect("Format Chart Area"));
  h.click_text("Legend");
  h.click_text("Right");
  auto legend = h.sent_named("chart.set");
  ASSERT_EQ(legend.size(), 1u);
  EXPECT_EQ(legend[0].params, json({{"chart", 9}, {"legend", "right"}}));
  h.sent.clear();
  h.click_text("Size");
  auto width = h.text_rect("Width 300");
  ASSERT_TRUE(width);
  const tk::Vec2 p = width->center();
  h.settle({tk::Event::moved(p), tk::Event::press(p)});
  for (int dx = 10; dx <= 50; dx += 10) h.settle({tk::Event::moved({p.x + dx, p.y})});
  EXPECT_TRUE(h.sent_named("chart.set").empty());  // nothing while the drag lasts
  EXPECT_TRUE(h.text_rect("Width 350"));
  h.settle({tk::Event::release({p.x + 50, p.y})});
  auto set = h.sent_named("chart.set");
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(set[0].params, json({{"chart", 9}, {"height", 200.0}, {"width", 350.0}}));
}

// Each axis title row is named by where its title stands: on a column chart
// the category axis's title runs along the foot, on a horizontal bar chart
// down the left beside the categories, and the value axis's the other way.
TEST(TaskPanes, FormatChartNamesEachAxisTitleByWhereItStands) {
  using K = cellwright_model::features::ChartKind;
  struct Case {
    K kind;
    const char* horizontal;  // the text in the "Horizontal axis title:" row
    const char* vertical;
  } cases[] = {
      {K::ColumnClustered, "Regions", "Sales"},
      {K::BarClustered, "Sales", "Regions"},
      {K::BarStacked100, "Sales", "Regions"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    Headless h;
    h.app.task_pane = "formatChart";
    h.app.selected_object = 5;
    edit_workbook(h, [&](auto& wb) {
      auto s = copy_sheet(wb, 0);
      cellwright_model::features::Chart chart;
      chart.id = 5;
      chart.kind = c.kind;
      chart.anchor.width = 300;
      chart.anchor.height = 200;
      chart.x_title = "Regions";  // the category axis's title
      chart.y_title = "Sales";    // the value axis's
      s->charts.push_back(chart);
      wb.sheets[0] = s;
    });
    h.settle();
    h.click_text("Elements");
    const auto row_of = [&](const char* label, const char* text) {
      const auto l = h.text_rect(label), t = h.text_rect(text);
      // A field's text sits a little above its label's middle; rows are
      // a field's height apart.
      return l && t && std::abs(l->center().y - t->center().y) < 10;
    };
    EXPECT_TRUE(row_of("Horizontal axis title:", c.horizontal));
    EXPECT_TRUE(row_of("Vertical axis title:", c.vertical));
    // The rows stand in the same order on every chart.
    const auto hr = h.text_rect("Horizontal axis title:"), vr = h.text_rect("Vertical axis title:");
    ASSERT_TRUE(hr && vr);
    EXPECT_LT(hr->center().y, vr->center().y);
  }
}

}  // namespace
}  // namespace cellwright_ui
