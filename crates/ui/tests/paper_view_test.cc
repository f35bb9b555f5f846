// The page layout view: the page grid kept per window and when it grows, margins from a
// dragged marker, the rulers' units, and headers and footers edited in place and through the
// Header & Footer tab, with the commands they store through.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/paper_view.h"
#include "headless.h"
#include "paper_view/internal.h"

namespace cellwright_ui::paper_view {
namespace {

using json = nlohmann::json;
using cellwright_model::sheet::SheetViewMode;
using testing::Headless;

void page_layout(Headless& h) {
  h.app.run_command("cell.set", R"({"cell":"A1","input":"Quarter"})");
  testing::edit_active_sheet(h.app, [](Sheet& s) { s.view = SheetViewMode::PageLayout; });
}

const Workbook& wb(Headless& h) { return *h.app.active_doc()->workbook; }
const Sheet& sheet(Headless& h) { return *h.app.active_sheet(); }

std::uint32_t last_row(const GridPtr& g) { return g->row_bands.back().second; }

TEST(PageGridCache, GrowsInLargeStepsAndRebuildsForANewSheetState) {
  Headless h;
  page_layout(h);
  const GridPtr first = grid_for(h.app, wb(h), 0, sheet(h), 800, 600, 0, 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(last_row(first), 512u) << "the rows a viewport needs, rounded up to 512";
  // Scrolling within what is laid out keeps the grid.
  EXPECT_EQ(grid_for(h.app, wb(h), 0, sheet(h), 800, 600, 0, 2000).get(), first.get());
  // Scrolling down to row 700 (20 units a row) rebuilds it for 1024 rows.
  const GridPtr grown = grid_for(h.app, wb(h), 0, sheet(h), 800, 600, 0, 700 * 20);
  ASSERT_TRUE(grown);
  EXPECT_NE(grown.get(), first.get());
  EXPECT_EQ(last_row(grown), 1024u);
  EXPECT_TRUE(grown->covers(1000, 0));
  // A new revision of the document is a new sheet state.
  testing::edit_active_sheet(h.app, [](Sheet& s) { s.print.margins.left = 1; });
  const GridPtr rebuilt = grid_for(h.app, wb(h), 0, sheet(h), 800, 600, 0, 0);
  ASSERT_TRUE(rebuilt);
  EXPECT_NE(rebuilt.get(), grown.get());
  EXPECT_EQ(last_row(rebuilt), 512u);
  // A sheet the engine cannot lay out has no grid and leaves the cache alone.
  EXPECT_FALSE(grid_for(h.app, wb(h), 7, sheet(h), 800, 600, 0, 0));
  EXPECT_EQ(h.app.paper.cache.grid.get(), rebuilt.get());
}

TEST(PageGridCache, CoveringACellGrowsPastWhatIsLaidOut) {
  Headless h;
  page_layout(h);
  ASSERT_TRUE(grid_for(h.app, wb(h), 0, sheet(h), 800, 600, 0, 0));
  const auto* before = h.app.paper.cache.grid.get();
  ensure_covers(h.app, wb(h), 0, 100, 0);
  EXPECT_EQ(h.app.paper.cache.grid.get(), before) << "row 100 is covered already";
  ensure_covers(h.app, wb(h), 0, 600, 3);
  ASSERT_NE(h.app.paper.cache.grid.get(), before);
  // 64 rows past the target, so that the next cells down are reached without a rebuild.
  EXPECT_EQ(last_row(h.app.paper.cache.grid), 600u + 64u);
  // A target above what is laid out is raised to the last row covered first.
  const auto* grown = h.app.paper.cache.grid.get();
  ensure_covers(h.app, wb(h), 0, 5, 4000);
  ASSERT_NE(h.app.paper.cache.grid.get(), grown);
  EXPECT_EQ(last_row(h.app.paper.cache.grid), 664u + 64u);
  EXPECT_EQ(internal::plus(0xFFFFFFF0u, 64), 0xFFFFFFFFu);
  EXPECT_EQ(internal::round_up(0xFFFFFFF0u, 512), 0xFFFFFFFFu);
}

TEST(PageGridCache, ScaleAndScreenMapping) {
  Headless h;
  page_layout(h);
  // Print scales (per cent) below 10 % or above 400 % count as those limits.
  for (const auto& [print, expected] :
       {std::pair<int, double>{0, 0.1 * 0.8}, {10, 0.1 * 0.8}, {100, 0.8}, {1000, 4 * 0.8}}) {
    Sheet s = sheet(h);
    s.print.scale = static_cast<std::uint16_t>(print);
    EXPECT_DOUBLE_EQ(effective_scale(s), expected) << print;
  }
  Geo g;
  g.viewport = {100, 50, 900, 650};
  g.origin_x = 10;
  g.origin_y = 20;
  g.zoom = 2;
  const tk::Rect r = screen_rect(g, {10, 20, 5, 7});
  EXPECT_EQ(r, (tk::Rect{100, 50, 110, 64}));
}

TEST(RulerDragging, MarginFromADragPosition) {
  const Margins def = {0.7f, 0.7f, 0.75f, 0.75f, 0.3f, 0.3f};
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    Edge edge;
    double position;
    std::optional<float> expected;
  };
  const Case cases[] = {
      {Edge::Left, 90, 1.25f},
      {Edge::Left, 89, 1.24f},
      // Letter with a right margin of 0.7 in: (612 − 50.4 − 36) / 72.
      {Edge::Left, 600, 7.3f},
      {Edge::Left, -20, 0.0f},
      {Edge::Right, 612 - 72, 1.0f},
      // The top margin stops at the header, the header at the top margin.
      {Edge::Top, 5, 0.3f},
      {Edge::Header, 300, 0.75f},
      {Edge::Bottom, 792 - 1, 0.3f},
      {Edge::Footer, 792 - 300, 0.75f},
      {Edge::Left, inf, std::nullopt},
      {Edge::Top, std::nan(""), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(margin_from_drag(c.edge, def, c.position, 612, 792), c.expected)
        << key(c.edge) << " at " << c.position;
  }
  EXPECT_EQ(margin_from_drag(Edge::Left, def, 90, 0, 792), std::nullopt);
  Margins broken = def;
  broken[1] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(margin_from_drag(Edge::Left, broken, 90, 612, 792), std::nullopt);
  // A header margin that is not a number lets the top margin go to the page's edge.
  broken = def;
  broken[4] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(margin_from_drag(Edge::Top, broken, 0, 612, 792), 0.0f);
}

TEST(RulerDragging, UnitsAndTooltipFollowTheLanguage) {
  const i18n::Language en, de(i18n::Language::Code::De);
  const RulerUnit inches = ruler_unit(en, 0.8, 1);
  EXPECT_FALSE(inches.cm);
  EXPECT_EQ(inches.subdivisions, 4);
  EXPECT_DOUBLE_EQ(inches.points_per_unit, 76.8);
  const RulerUnit cm = ruler_unit(de, 0.8, 1);
  EXPECT_TRUE(cm.cm);
  EXPECT_EQ(cm.subdivisions, 2);
  EXPECT_DOUBLE_EQ(cm.points_per_unit, 76.8 / 2.54);
  EXPECT_EQ(margin_tip(en, Edge::Left, 1), "Left Margin: 1.00 in");
  EXPECT_EQ(margin_tip(de, Edge::Left, 1).substr(margin_tip(de, Edge::Left, 1).find(':')),
            ": 2.54 cm");
  EXPECT_NE(margin_tip(de, Edge::Left, 1).substr(0, 11), "Left Margin");
}

// The screen position of a layout point of page (0, 0) in the last frame.
tk::Vec2 on_screen(Headless& h, double x, double y) {
  const auto& f = *h.app.paper.ruler_frame;
  const double zoom = effective_scale(sheet(h));
  const auto [ox, oy] = h.app.view();
  return {static_cast<float>(f.left + kRuler + (x - ox) * zoom),
          static_cast<float>(f.top + kRuler + (y - oy) * zoom)};
}

TEST(RulerDragging, ReleaseStoresTheMarginAndEscapeDropsTheDrag) {
  Headless h;
  page_layout(h);
  h.settle();
  ASSERT_TRUE(h.app.paper.ruler_frame) << "the page layout view drew its rulers";
  const GridPtr grid = h.app.paper.cache.grid;  // kept: the cache moves on as the sheet changes
  const auto& g = *grid;
  const float ruler_y = h.app.paper.ruler_frame->top + kRuler / 2;
  const float left_marker = on_screen(h, g.gap + g.margins[0], 0).x;
  // Dragging the left marker 90 points of paper from the page's edge (plus a small offset
  // within the grab distance) stores 1.25 inches.
  const double per_point = g.page_width / g.page_width_pt;
  const float target = on_screen(h, g.gap + 90 * per_point, 0).x;
  h.sent.clear();
  h.frame({tk::Event::moved({left_marker + 1, ruler_y})});
  h.frame({tk::Event::press({left_marker + 1, ruler_y})});
  h.frame({tk::Event::moved({left_marker + 20, ruler_y})});
  h.frame({tk::Event::moved({target, ruler_y})});
  ASSERT_TRUE(h.app.paper.drag);
  EXPECT_EQ(h.app.paper.drag->edge, Edge::Left);
  EXPECT_FLOAT_EQ(h.app.paper.drag->value, 1.25f);
  ASSERT_TRUE(h.app.paper.drag->preview) << "the pages follow the drag";
  h.frame({tk::Event::release({target, ruler_y})});
  h.frame();
  EXPECT_FALSE(h.app.paper.drag);
  EXPECT_FLOAT_EQ(sheet(h).print.margins.left, 1.25f);
  int setups = 0;
  for (const auto& s : h.sent)
    if (s.name == "pageLayout.pageSetup") {
      ++setups;
      EXPECT_EQ(s.params, (json{{"sheet", 0}, {"margins", {{"left", 1.25}}}}));
    }
  EXPECT_EQ(setups, 1);

  // A press and release without movement, and a drag ended by Escape, run nothing.
  h.sent.clear();
  const float moved_marker = on_screen(h, g.gap + 1.25 * 72 * per_point, 0).x;
  h.frame({tk::Event::moved({moved_marker, ruler_y})});
  h.frame({tk::Event::press({moved_marker, ruler_y})});
  h.frame({tk::Event::release({moved_marker, ruler_y})});
  h.frame({tk::Event::press({moved_marker, ruler_y})});
  h.frame({tk::Event::moved({moved_marker + 30, ruler_y})});
  h.frame({tk::Event::moved({moved_marker + 60, ruler_y})});
  h.frame({tk::Event::key_down(tk::Key::Escape)});
  h.frame({tk::Event::release({moved_marker + 60, ruler_y})});
  for (const auto& s : h.sent) EXPECT_NE(s.name, "pageLayout.pageSetup");
  EXPECT_FLOAT_EQ(sheet(h).print.margins.left, 1.25f);
}

TEST(HeaderFooterEdit, VariantsOfPagesAndTheirKeys) {
  Headless h;
  Sheet s = sheet(h);
  struct Case {
    bool first, odd_even;
    std::size_t page;
    Variant v;
  };
  const Case cases[] = {{false, false, 1, Variant::Normal}, {true, false, 1, Variant::First},
                        {true, false, 2, Variant::Normal},  {false, true, 2, Variant::Even},
                        {true, true, 1, Variant::First},    {true, true, 3, Variant::Normal},
                        {true, true, 4, Variant::Even}};
  for (const Case& c : cases) {
    s.print.different_first = c.first;
    s.print.different_odd_even = c.odd_even;
    EXPECT_EQ(variant_for(s, c.page), c.v) << c.first << c.odd_even << c.page;
  }
  EXPECT_EQ(variant_key(Variant::Normal, false), "header");
  EXPECT_EQ(variant_key(Variant::Even, true), "evenFooter");
  EXPECT_EQ(variant_key(Variant::First, false), "firstHeader");
}

// A sheet with three pages down (rows past what one page holds) and the options set.
void three_pages(Headless& h, bool first, bool odd_even) {
  for (int r : {1, 60, 120})
    h.app.run_command("cell.set", json{{"cell", "A" + std::to_string(r)}, {"input", "x"}}.dump());
  testing::edit_active_sheet(h.app, [&](Sheet& s) {
    s.view = SheetViewMode::PageLayout;
    s.print.different_first = first;
    s.print.different_odd_even = odd_even;
  });
  h.settle();
}

void type(Headless& h, const std::string& text) { h.frame({tk::Event::typed(text)}); }

TEST(HeaderFooterEdit, TypingStoresOnCommitAndEscapeLeavesTheSheet) {
  Headless h;
  three_pages(h, true, false);
  ASSERT_TRUE(h.app.paper.cache.grid);
  // Escape after typing: nothing stored, the ribbon tab back.
  ASSERT_TRUE(begin(h.app, 0, sheet(h), 0, 0, 1, false));
  EXPECT_EQ(h.app.ui_state.ribbon_tab, "Header & Footer");
  EXPECT_EQ(h.app.paper.edit->variant, Variant::First);
  type(h, "Draft");
  EXPECT_EQ(h.app.paper.edit->sections[1], "Draft");
  h.frame({tk::Event::key_down(tk::Key::Escape)});
  EXPECT_FALSE(h.app.paper.edit);
  EXPECT_EQ(h.app.ui_state.ribbon_tab, "Home");
  EXPECT_EQ(sheet(h).print.first_header, "");
  // Opening and closing without typing runs no command.
  h.sent.clear();
  ASSERT_TRUE(begin(h.app, 0, sheet(h), 0, 0, 1, false));
  commit(h.app);
  for (const auto& s : h.sent) EXPECT_NE(s.name, "pageLayout.headerFooter");
  // Page 1 stores the first-page header, page 2 the normal one; fields become codes.
  ASSERT_TRUE(begin(h.app, 0, sheet(h), 0, 0, 0, false));
  type(h, "Q3 ");
  insert_field(h.app, "&[Page]");
  commit(h.app);
  EXPECT_EQ(sheet(h).print.first_header, "&LQ3 &P");
  EXPECT_EQ(sheet(h).print.header, "");
  ASSERT_TRUE(begin(h.app, 0, sheet(h), 1, 0, 2, false));
  EXPECT_EQ(h.app.paper.edit->variant, Variant::Normal);
  type(h, "Sales");
  commit(h.app);
  EXPECT_EQ(sheet(h).print.header, "&RSales");
}

TEST(HeaderFooterEdit, InsertedFieldKeepsTheCursorAfterIt) {
  Headless h;
  three_pages(h, false, false);
  ASSERT_TRUE(begin(h.app, 0, sheet(h), 0, 0, 1, true));
  type(h, "Page of");
  for (int i = 0; i < 2; ++i) h.frame({tk::Event::key_down(tk::Key::Left)});
  insert_field(h.app, "&[Page] ");
  EXPECT_EQ(h.app.paper.edit->sections[1], "Page &[Page] of");
  EXPECT_EQ(h.app.paper.edit->cursor, 13u);
  EXPECT_EQ(h.app.paper.edit->pending_cursor, 13u);
  EXPECT_TRUE(h.app.paper.edit->focus_request);
  type(h, "é");
  EXPECT_EQ(h.app.paper.edit->sections[1], "Page &[Page] éof");
  h.frame({tk::Event::key_down(tk::Key::End)});
  type(h, " &[Pages]");
  commit(h.app);
  EXPECT_EQ(sheet(h).print.footer, "&CPage &P éof &N");
}

TEST(HeaderFooterEdit, PresetsGoUnderTheEditedVariantsKey) {
  Headless h;
  three_pages(h, false, true);
  // The even page's header is edited; "Page 1 of ?" from the Footer menu goes to its footer.
  ASSERT_TRUE(begin(h.app, 0, sheet(h), 1, 0, 1, false));
  EXPECT_EQ(h.app.paper.edit->variant, Variant::Even);
  type(h, "typed and dropped");
  h.sent.clear();
  apply_preset(h.app, true, 2);
  EXPECT_FALSE(h.app.paper.edit) << "a preset ends the edit";
  EXPECT_EQ(h.app.ui_state.ribbon_tab, "Home");
  ASSERT_EQ(h.sent.size(), 1u);
  EXPECT_EQ(h.sent[0].params, (json{{"sheet", 0}, {"evenFooter", "&CPage &P of &N"}}));
  EXPECT_EQ(sheet(h).print.even_footer, "&CPage &P of &N");
  EXPECT_EQ(sheet(h).print.even_header, "");
  // "(none)" removes the header.
  testing::edit_active_sheet(h.app, [](Sheet& s) { s.print.header = "&CTitle"; });
  ASSERT_TRUE(begin(h.app, 0, sheet(h), 0, 0, 1, false));
  apply_preset(h.app, false, 0);
  EXPECT_EQ(sheet(h).print.header, "");
}

TEST(HeaderFooterEdit, OptionsAndGoToReopenTheEditor) {
  Headless h;
  three_pages(h, false, false);
  ASSERT_TRUE(begin(h.app, 0, sheet(h), 0, 0, 2, false));
  EXPECT_EQ(h.app.paper.edit->variant, Variant::Normal);
  set_option(h.app, "differentFirst", true);
  EXPECT_TRUE(sheet(h).print.different_first);
  ASSERT_TRUE(h.app.paper.edit);
  EXPECT_EQ(h.app.paper.edit->variant, Variant::First);
  EXPECT_EQ(h.app.paper.edit->section, 2);
  type(h, "Cover");
  go_to(h.app, false);
  EXPECT_FALSE(h.app.paper.edit->footer) << "already on the header: nothing happens";
  go_to(h.app, true);
  ASSERT_TRUE(h.app.paper.edit);
  EXPECT_TRUE(h.app.paper.edit->footer);
  EXPECT_EQ(h.app.paper.edit->section, 2);
  EXPECT_EQ(sheet(h).print.first_header, "&RCover");
  EXPECT_EQ(h.app.ui_state.ribbon_tab, "Header & Footer");
  cancel(h.app);
}

TEST(HeaderFooterEdit, ClicksOnABandOpenTheEditorAndOnCellsCommitIt) {
  Headless h;
  three_pages(h, false, false);
  const GridPtr grid = h.app.paper.cache.grid;  // kept: the cache moves on as the sheet changes
  const auto& g = *grid;
  const tk::Vec2 header = on_screen(h, g.gap + g.page_width / 2, g.gap + g.margins[2] / 2);
  h.frame({tk::Event::moved(header)});
  EXPECT_TRUE(h.text_rect("Add header")) << "a hovered empty header offers itself";
  h.frame({tk::Event::press(header)});
  h.frame({tk::Event::release(header)});
  ASSERT_TRUE(h.app.paper.edit);
  EXPECT_EQ(h.app.paper.edit->section, 1);
  EXPECT_FALSE(h.app.paper.edit->footer);
  type(h, "Budget");
  const tk::Vec2 cell = on_screen(h, g.gap + g.margins[0] + 30, g.gap + g.margins[2] + 50);
  h.frame({tk::Event::moved(cell)});
  h.frame({tk::Event::press(cell)});
  h.frame({tk::Event::release(cell)});
  h.settle();
  EXPECT_FALSE(h.app.paper.edit);
  EXPECT_EQ(sheet(h).print.header, "&CBudget");
  // The stored header is shown on every printed page, with its fields filled in.
  testing::edit_active_sheet(h.app, [](Sheet& s) { s.print.footer = "&CPage &P of &N"; });
  h.settle();
  EXPECT_TRUE(h.text_rect("Budget"));
  EXPECT_TRUE(h.text_rect("Page 1 of 3"));
  *h.app.view_mut() = {0, static_cast<float>(g.gap + g.page_height + g.gap)};
  h.settle();
  EXPECT_TRUE(h.text_rect("Page 2 of 3"));
  EXPECT_FALSE(h.text_rect("Page 1 of 3"));
}

// Rows that are all hidden between two page breaks print no page, so the view shows none for
// them either: the pages shown, their numbers and the cells on each are those that print.
TEST(PagesShown, AreThePagesThatPrint) {
  struct Case {
    const char* name;
    const char* area;                   // the print area, or none
    std::vector<std::uint32_t> hidden;  // rows, 0-based
    std::vector<const char*> pages;     // the first cell text shown on each page, down
  };
  const Case cases[] = {
      {"a hidden band between breaks", nullptr, {2, 3}, {"Row1", "Row5"}},
      {"hidden rows inside bands", nullptr, {1, 3}, {"Row1", "Row3", "Row5"}},
      {"nothing hidden", nullptr, {}, {"Row1", "Row3", "Row5"}},
      {"a print area of hidden rows", "A2:A3", {1, 2}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Headless h;
    for (int r = 1; r <= 6; ++r)
      h.app.run_command("cell.set", json{{"cell", "A" + std::to_string(r)},
                                         {"input", "Row" + std::to_string(r)}}
                                        .dump());
    testing::edit_active_sheet(h.app, [&](Sheet& s) {
      s.view = SheetViewMode::PageLayout;
      s.print.row_breaks = {2, 4};
      s.print.footer = "&CPage &P of &N";
      for (const auto row : c.hidden) s.rows[row].hidden = true;
      if (c.area) s.print.print_area = cellwright_core::addr::RangeRef::parse(c.area);
    });
    h.settle();
    const auto preview = h.app.run_command("file.printPreview");
    ASSERT_TRUE(std::holds_alternative<JsonText>(preview));
    const std::size_t printed = json::parse(std::get<JsonText>(preview).text)["pages"];
    ASSERT_EQ(printed, c.pages.size()) << "the print's own page count";
    const GridPtr grid = h.app.paper.cache.grid;
    ASSERT_TRUE(grid);
    const std::string count = " of " + std::to_string(printed);
    for (std::size_t p = 0; p < printed; ++p) {
      SCOPED_TRACE("page " + std::to_string(p + 1));
      *h.app.view_mut() = {0, static_cast<float>(static_cast<double>(p) *
                                                 (grid->page_height + grid->gap))};
      h.settle();
      EXPECT_TRUE(h.text_rect("Page " + std::to_string(p + 1) + count));
      EXPECT_TRUE(h.text_rect(c.pages[p]));
    }
    // Below the last printed page come only pages with nothing to print (all of them when
    // nothing prints).
    *h.app.view_mut() = {0, static_cast<float>(static_cast<double>(printed) *
                                               (grid->page_height + grid->gap))};
    h.settle();
    for (std::size_t n = 1; n <= 4; ++n)
      EXPECT_FALSE(h.text_rect("Page " + std::to_string(printed + 1) + " of " + std::to_string(n)));
  }
}

// The rows and columns before a print area get pages of their own that do not print. Holding
// cells, such a page shows them, dimmed, with the active cell: the view opens there on the
// sheet's data, not on a blank grey page asking for data. A page with nothing on it still does.
TEST(PagesShown, APageThatDoesNotPrintShowsTheCellsOnItDimmed) {
  Headless h;
  for (int r = 1; r <= 6; ++r)
    h.app.run_command("cell.set", json{{"cell", "A" + std::to_string(r)},
                                       {"input", "Row" + std::to_string(r)}}
                                      .dump());
  h.app.run_command("cell.set", R"({"cell":"C40","input":"Far"})");
  testing::edit_active_sheet(h.app, [](Sheet& s) {
    s.view = SheetViewMode::PageLayout;
    s.print.print_area = cellwright_core::addr::RangeRef::parse("A5:A6");
  });
  h.settle();
  const GridPtr grid = h.app.paper.cache.grid;
  ASSERT_TRUE(grid);
  const auto& g = *grid;
  ASSERT_FALSE(g.first_page_row == 0 && g.first_page_col == 0) << "the first page prints";
  const auto within = [](const tk::Rect& r, tk::Vec2 p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
  };
  const auto& shapes = h.ctx.shapes();
  // The last Row1 painted is the cell's (the formula bar shows it first).
  const auto last = std::find_if(shapes.rbegin(), shapes.rend(), [](const tk::Shape& s) {
    return s.kind == tk::Shape::Kind::Text && s.text == "Row1";
  });
  ASSERT_NE(last, shapes.rend()) << "the cell on the first page is painted";
  const auto at = std::prev(last.base());
  ASSERT_GT(at->points[0].y, on_screen(h, 0, g.gap).y) << "Row1 on the page";
  const tk::Vec2 p = at->points[0];
  bool dimmed = false;
  for (auto it = at + 1; it != shapes.end(); ++it) {
    if (it->kind != tk::Shape::Kind::FillRect) continue;
    const tk::Rect r{it->points[0].x, it->points[0].y, it->points[1].x, it->points[1].y};
    if (!within(r, p) || !within(it->clip, p)) continue;
    EXPECT_LT(it->fill.a, 255) << "a fill painted over the cell hides it";
    dimmed = dimmed || it->fill.a < 255;
  }
  EXPECT_TRUE(dimmed) << "the page that does not print is shown dimmed";
  const tk::Vec2 first_page_end = on_screen(h, g.gap + g.page_width, g.gap + g.page_height);
  for (const auto& s : shapes) {
    if (s.kind == tk::Shape::Kind::Text && s.text == "Click to add data") {
      EXPECT_FALSE(s.points[0].x < first_page_end.x && s.points[0].y < first_page_end.y)
          << "the page holding Row1 asks for data";
    }
  }
  EXPECT_TRUE(h.text_rect("Click to add data")) << "the empty pages beside it still do";
}

// A right-to-left sheet is laid out as a left-to-right one and shown mirrored about the middle
// of the grid area: every click must land where the mirrored view shows a cell, a header
// section or a margin marker, and the control channel must find cells there too.
TEST(RightToLeft, ClicksLandWhereTheMirroredViewShowsThings) {
  Headless h;
  three_pages(h, false, false);
  testing::edit_active_sheet(h.app, [](Sheet& s) { s.right_to_left = true; });
  h.settle();
  const GridPtr grid = h.app.paper.cache.grid;
  ASSERT_TRUE(grid);
  const auto& g = *grid;
  const auto& f = *h.app.paper.ruler_frame;
  const auto shown = [&](double x, double y) {
    const tk::Vec2 p = on_screen(h, x, y);
    return tk::Vec2{f.left + f.right - p.x, p.y};
  };
  const auto click = [&](tk::Vec2 at) {
    h.frame({tk::Event::moved(at)});
    h.frame({tk::Event::press(at)});
    h.frame({tk::Event::release(at)});
    h.settle();
  };
  struct Cell {
    std::uint32_t row, col;
  };
  for (const Cell c : {Cell{0, 0}, Cell{2, 1}, Cell{9, 3}, Cell{20, 6}}) {
    SCOPED_TRACE("row " + std::to_string(c.row) + " column " + std::to_string(c.col));
    const tk::Vec2 at = shown(g.col_x(c.col) + 32, g.row_y(c.row) + 10);
    const auto rect = cell_screen_rect(h.app, c.row, c.col);
    ASSERT_TRUE(rect);
    EXPECT_TRUE(rect->contains(at)) << "the control channel finds the cell where it is shown";
    click(at);
    EXPECT_EQ(h.app.active_doc()->selection.active.row, c.row);
    EXPECT_EQ(h.app.active_doc()->selection.active.col, c.col);
  }
  // Column A is at the right of its page, column B left of it.
  EXPECT_GT(cell_screen_rect(h.app, 0, 0)->left, cell_screen_rect(h.app, 0, 1)->left);
  // Typing opens the in-cell editor over the cell where it is shown: its frame (the 2-point
  // outline around it, as wide as the cell for a short text) is centred on the cell.
  h.settle({tk::Event::typed("7")});
  ASSERT_TRUE(h.app.edit);
  const tk::Vec2 edited = shown(g.col_x(6) + 32, g.row_y(20) + 10);
  bool framed = false;
  for (const auto& s : h.ctx.shapes()) {
    if (s.kind != tk::Shape::Kind::StrokeRect || s.width != 2 || s.points.size() != 2) continue;
    const tk::Rect r{s.points[0].x, s.points[0].y, s.points[1].x, s.points[1].y};
    framed = framed || (r.contains(edited) && std::abs(r.center().x - edited.x) < 1);
  }
  EXPECT_TRUE(framed);
  h.settle({tk::Event::key_down(tk::Key::Escape), tk::Event::key_up(tk::Key::Escape)});
  EXPECT_FALSE(h.app.edit);
  // The header's sections keep their sides on the mirrored page, as they print: the left
  // one at the page's left, the right one at its right.
  const float page_left = shown(g.gap + g.page_width, 0).x, page_right = shown(g.gap, 0).x;
  for (const int section : {0, 2}) {
    const float x = section == 0 ? page_left + 20 : page_right - 20;
    click({x, shown(0, g.gap + g.margins[2] / 2).y});
    ASSERT_TRUE(h.app.paper.edit);
    EXPECT_EQ(h.app.paper.edit->section, section);
    EXPECT_FALSE(h.app.paper.edit->footer);
    cancel(h.app);
    h.settle();
  }
  // A stored header shows its left section at the page's left.
  testing::edit_active_sheet(h.app, [](Sheet& s) { s.print.header = "&LLeftHead&RRightHead"; });
  h.settle();
  const auto left_head = h.text_rect("LeftHead"), right_head = h.text_rect("RightHead");
  ASSERT_TRUE(left_head && right_head);
  const float middle = (page_left + page_right) / 2;
  EXPECT_LT(left_head->right, middle);
  EXPECT_GT(right_head->left, middle);
  // The vertical ruler stands on the right, and the left margin's marker is dragged there:
  // 90 points of paper from the page's (right) edge store 1.25 inches.
  const RulerRects rr = ruler_rects(f, *h.app.paper.last_geo);
  EXPECT_FLOAT_EQ(rr.vertical.left, f.left);
  const float ruler_y = f.top + kRuler / 2;
  const double per_point = g.page_width / g.page_width_pt;
  const float marker = shown(g.gap + g.margins[0], 0).x;
  const float target = shown(g.gap + 90 * per_point, 0).x;
  EXPECT_GT(marker, target + 20) << "the page's left margin is measured from its right edge";
  h.frame({tk::Event::moved({marker - 1, ruler_y})});
  h.frame({tk::Event::press({marker - 1, ruler_y})});
  h.frame({tk::Event::moved({marker - 20, ruler_y})});
  h.frame({tk::Event::moved({target, ruler_y})});
  ASSERT_TRUE(h.app.paper.drag);
  EXPECT_EQ(h.app.paper.drag->edge, Edge::Left);
  EXPECT_FLOAT_EQ(h.app.paper.drag->value, 1.25f);
  h.frame({tk::Event::release({target, ruler_y})});
  h.settle();
  EXPECT_FLOAT_EQ(sheet(h).print.margins.left, 1.25f);
}

}  // namespace
}  // namespace cellwright_ui::paper_view
