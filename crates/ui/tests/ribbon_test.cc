// The ribbon in a headless window: the tab row and its collapse, the title bar's undo history,
// the Home tab's commands as sent byte for byte, the combo boxes, and the badges as drawn.

#include <gtest/gtest.h>

#include "cellwright_ui/control.h"
#include "cellwright_ui/keytips.h"
#include "cellwright_ui/paper_view.h"
#include "cellwright_ui/ribbon.h"
#include "cellwright_ui/theme.h"
#include "headless.h"

namespace cellwright_ui {
namespace {

using nlohmann::json;
using testing::Headless;
using tk::Event;
using tk::Key;

using testing::show_keytips;
using testing::texts_on;
using testing::type_keys;

TEST(RibbonFrame, ClickingTheCurrentTabCollapsesAndAnyTabExpands) {
  Headless h;
  EXPECT_EQ(ribbon::panel_height(h.app), 126);
  h.click_text("Home");
  h.settle();
  EXPECT_TRUE(h.app.ui_state.ribbon_collapsed);
  EXPECT_EQ(ribbon::panel_height(h.app), 34);
  // Nothing of the body is drawn while collapsed.
  EXPECT_FALSE(h.text_rect("Paste"));
  h.click_text("Insert");
  EXPECT_FALSE(h.app.ui_state.ribbon_collapsed);
  EXPECT_EQ(h.app.ui_state.ribbon_tab, "Insert");
}

TEST(RibbonFrame, DoubleClicksToggleFromTheStateAtTheFrameStart) {
  struct Case {
    std::string_view tab;
    bool collapsed_after;
  };
  // On another tab the first click selects, the second collapses, and the double click
  // toggles from the expanded state its frame began with; on the current tab the two clicks
  // collapse and expand, and the double click turns the ribbon from collapsed to... expanded.
  for (const Case c : {Case{"Data", true}, Case{"Home", false}}) {
    Headless h;
    const auto r = h.text_rect(c.tab);
    ASSERT_TRUE(r);
    auto events = tk::click_at(r->center());
    const auto again = tk::click_at(r->center());
    events.insert(events.end(), again.begin(), again.end());
    h.settle(events);
    EXPECT_EQ(h.app.ui_state.ribbon_tab, c.tab == "Data" ? "Data" : "Home") << c.tab;
    EXPECT_EQ(h.app.ui_state.ribbon_collapsed, c.collapsed_after) << c.tab;
  }
}

TEST(RibbonFrame, TabRowBadgesAtTheTopLevelOnly) {
  Headless h;
  show_keytips(h);
  EXPECT_EQ(texts_on(h, "ribbon_keytips"),
            (std::vector<std::string>{"H", "N", "M", "A", "R", "W"}));
  type_keys(h, "H");
  const auto home = texts_on(h, "ribbon_keytips");
  // The Home level: one badge per control, with the level badges of the drop-downs.
  for (const char* b : {"V",  "X", "C", "FP", "FF", "FS", "1", "2", "3", "B", "H", "FC",
                        "AR", "N", "L", "T",  "J",  "I",  "D", "O", "U", "S", "F"})
    EXPECT_NE(std::find(home.begin(), home.end(), b), home.end()) << b;
  EXPECT_EQ(std::find(home.begin(), home.end(), "W"), home.end());  // the tab row's badges go
}

// The undo list's chevron: the title bar's only three-point line bending downwards.
std::optional<tk::Vec2> undo_chevron(const Headless& h) {
  for (const auto& s : h.ctx.shapes()) {
    if (s.layer == "title_bar" && s.kind == tk::Shape::Kind::Polyline && s.points.size() == 3 &&
        s.points[1].y > s.points[0].y && s.points[0].y == s.points[2].y)
      return s.points[1];
  }
  return std::nullopt;
}

TEST(RibbonFrame, UndoHistoryPopup) {
  {
    Headless h;
    ASSERT_TRUE(undo_chevron(h));
    h.click(*undo_chevron(h));
    EXPECT_TRUE(h.text_rect("Can't Undo"));
  }
  Headless h;
  for (const char* v : {"1", "2", "3"})
    h.app.run_or_alert("cell.set", json{{"cell", "A1"}, {"input", v}}.dump());
  h.settle();
  h.sent.clear();
  ASSERT_TRUE(undo_chevron(h));
  h.click(*undo_chevron(h));
  ASSERT_FALSE(h.text_rect("Can't Undo"));
  std::vector<tk::Rect> entries;
  for (const auto& s : h.ctx.shapes())
    if (s.kind == tk::Shape::Kind::Text && std::string_view(s.text).starts_with("Undo "))
      entries.push_back(tk::Rect::from_size(s.points[0], {10, 10}));
  ASSERT_EQ(entries.size(), 3u);
  h.click(entries[1].center());
  ASSERT_EQ(h.sent_named("edit.undo").size(), 1u);
  EXPECT_EQ(h.sent_named("edit.undo")[0].params, json({{"steps", 2}}));
}

TEST(RibbonHome, KeyTipsOpenTheDropDownsTheyName) {
  struct Case {
    std::string_view keys;
    std::string_view shown;  // a text of the menu that must be open
  };
  for (const Case c : {Case{"HV", "Paste Values"}, Case{"HO", "Row Height…"}, Case{"HH", "No Fill"},
                       Case{"HFC", "Automatic"}, Case{"HFQ", "Vertical Text"}}) {
    Headless h;
    show_keytips(h);
    type_keys(h, c.keys);
    EXPECT_TRUE(h.text_rect(c.shown)) << c.keys;
    EXPECT_FALSE(h.app.ui_state.pending_dropdown) << c.keys;
  }
  // Leaving the level closes the menu it opened.
  Headless h;
  show_keytips(h);
  type_keys(h, "HV");
  ASSERT_TRUE(h.text_rect("Paste Values"));
  h.settle({Event::key_down(Key::Escape), Event::key_up(Key::Escape)});
  EXPECT_EQ(h.app.key_tips.keytip_prefix, "H");
  EXPECT_FALSE(h.text_rect("Paste Values"));
}

TEST(RibbonHome, NoFillSendsNoneAndKeepsTheSwatch) {
  Headless h;
  show_keytips(h);
  type_keys(h, "HH");
  h.click_text("No Fill");
  ASSERT_EQ(h.sent_named("home.fillColor").size(), 1u);
  EXPECT_EQ(h.sent_named("home.fillColor")[0].params, json({{"color", "none"}}));
  EXPECT_EQ(h.app.fill_color, "#FFFF00");
  show_keytips(h);
  type_keys(h, "HFC");
  h.click_text("Automatic");
  EXPECT_EQ(h.sent_named("home.fontColor").at(0).params, json({{"color", "auto"}}));
  EXPECT_EQ(h.app.font_color, "#C00000");
}

// Where a control's key tip badge sits: the centre of the control's bottom edge.
tk::Vec2 control_under_badge(Headless& h, std::string_view keys, std::string_view badge) {
  show_keytips(h);
  type_keys(h, keys);
  const auto r = h.text_rect(badge, "ribbon_keytips");
  EXPECT_TRUE(r) << badge;
  h.settle({Event::key_down(Key::Escape), Event::key_up(Key::Escape), Event::key_down(Key::Escape),
            Event::key_up(Key::Escape)});
  return r ? tk::Vec2{r->center().x, r->center().y - 8} : tk::Vec2{};
}

// The pressed fill of a toggle drawn under a point of the ribbon.
bool pressed_at(const Headless& h, tk::Vec2 at) {
  const theme::Tokens t = theme::Tokens::light();
  for (const auto& s : h.ctx.shapes()) {
    if (s.layer == "ribbon" && s.kind == tk::Shape::Kind::FillRect && s.fill == t.pressed &&
        tk::Rect{s.points[0].x, s.points[0].y, s.points[1].x, s.points[1].y}.contains(at))
      return true;
  }
  return false;
}

TEST(RibbonHome, FormatPainterShowsItsArmedStateSingleAndKept) {
  Headless h;
  const tk::Vec2 fp = control_under_badge(h, "H", "FP");
  EXPECT_FALSE(pressed_at(h, fp));
  // A click picks the format up: the button shows the armed painter, from the next frame on,
  // until it is used.
  h.click(fp);
  h.frame();
  ASSERT_EQ(h.sent_named("edit.formatPainter").size(), 1u);
  EXPECT_EQ(h.sent_named("edit.formatPainter")[0].params, json::object());
  ASSERT_TRUE(h.app.session().format_pick);
  EXPECT_FALSE(h.app.session().format_pick->sticky);
  EXPECT_TRUE(pressed_at(h, fp));
  // Painting once disarms a single painter, and the button follows.
  h.app.run_or_alert("edit.formatPainter", json{{"apply", "C3"}}.dump());
  h.settle();
  EXPECT_FALSE(h.app.session().format_pick);
  EXPECT_FALSE(pressed_at(h, fp));
  // A double click keeps it for several ranges; a single click then drops it, sending nothing.
  h.clock += 1000;
  h.settle();
  auto twice = tk::click_at(fp);
  const auto again = tk::click_at(fp);
  twice.insert(twice.end(), again.begin(), again.end());
  h.settle(twice);
  h.frame();
  ASSERT_TRUE(h.app.session().format_pick);
  EXPECT_TRUE(h.app.session().format_pick->sticky);
  EXPECT_EQ(h.sent_named("edit.formatPainter").back().params, json({{"sticky", true}}));
  h.app.run_or_alert("edit.formatPainter", json{{"apply", "D4"}}.dump());
  h.settle();
  EXPECT_TRUE(pressed_at(h, fp)) << "a kept painter stays armed after painting";
  const std::size_t sent = h.sent_named("edit.formatPainter").size();
  h.clock += 1000;
  h.click(fp);
  h.frame();
  EXPECT_FALSE(h.app.session().format_pick);
  EXPECT_EQ(h.sent_named("edit.formatPainter").size(), sent);
  EXPECT_FALSE(pressed_at(h, fp));
}

TEST(RibbonHome, BordersMenuDrawsPreviewsAndRemembersThePick) {
  Headless h;
  const tk::AccessNode* arrow = nullptr;
  for (const auto& n : h.ctx.access_nodes())
    if (n.label == "Border presets") arrow = &n;
  ASSERT_TRUE(arrow);
  const tk::Vec2 at = arrow->rect.center();
  h.click(at);
  // Fourteen entries, each a miniature cell beside its label: the three lines of a
  // "Thick Bottom Border" preview (none of the others has a 2-point bottom line alone).
  const auto label = h.text_rect("Thick Bottom Border", "popup");
  ASSERT_TRUE(label);
  int solid = 0, dotted = 0;
  for (const auto& s : h.ctx.shapes()) {
    if (s.layer != "popup" || s.points.empty()) continue;
    const float y = s.points[0].y;
    if (y < label->top - 6 || y > label->bottom + 6 || s.points[0].x > label->left) continue;
    if (s.kind == tk::Shape::Kind::FillCircle) ++dotted;
    if (s.kind != tk::Shape::Kind::FillCircle && s.kind != tk::Shape::Kind::Text) ++solid;
  }
  EXPECT_GE(solid, 1) << "the thick bottom line";
  EXPECT_GT(dotted, 10) << "the dotted edges the preset leaves alone";
  h.click(label->center());
  EXPECT_EQ(h.sent_named("home.borders").at(0).params, json({{"preset", "thickBottom"}}));
  EXPECT_EQ(h.app.border_preset, "thickBottom");
  EXPECT_FALSE(h.text_rect("Thick Bottom Border", "popup")) << "a pick closes the menu";
  // The main part repeats the last pick.
  h.clock += 1000;
  h.settle();
  h.click({arrow->rect.left - 10, at.y});
  EXPECT_EQ(h.sent_named("home.borders").back().params, json({{"preset", "thickBottom"}}));
}

TEST(RibbonHome, AccountingMenuSendsTheFourCodes) {
  const std::pair<const char*, const char*> kCodes[] = {
      {"$ English (United States)",
       R"(_("$"* #,##0.00_);_("$"* \(#,##0.00\);_("$"* "-"??_);_(@_))"},
      {"£ English (United Kingdom)",
       R"(_-[$£-809]* #,##0.00_-;-[$£-809]* #,##0.00_-;_-[$£-809]* "-"??_-;_-@_-)"},
      {"€ Euro",
       R"(_-[$€-x-euro2] * #,##0.00_-;-[$€-x-euro2] * #,##0.00_-;_-[$€-x-euro2] * "-"??_-;_-@_-)"},
      {"¥ Japanese", R"(_-[$¥-411]* #,##0_-;-[$¥-411]* #,##0_-;_-[$¥-411]* "-"_-;_-@_-)"}};
  for (const auto& [label, code] : kCodes) {
    Headless h;
    // The accounting split button draws its "$"; its arrow part is the right third.
    const auto dollar = h.text_rect("$", "ribbon");
    ASSERT_TRUE(dollar);
    h.click({dollar->center().x + 19, dollar->center().y});
    h.click_text(label);
    ASSERT_EQ(h.sent_named("home.numberFormat").size(), 1u) << label;
    EXPECT_EQ(h.sent_named("home.numberFormat")[0].params, json({{"code", code}})) << label;
  }
}

TEST(RibbonCombo, FontFilterWalksAndPicks) {
  Headless h;
  h.app.ui_state.pending_dropdown = "home.fontName";
  h.settle();
  h.settle();  // the filter field takes the focus on the frame after it opens
  h.settle({Event::typed("new")});
  EXPECT_TRUE(h.text_rect("Courier New"));
  EXPECT_TRUE(h.text_rect("Times New Roman"));
  EXPECT_FALSE(h.text_rect("Georgia"));
  h.settle({Event::key_down(Key::Down), Event::key_up(Key::Down)});
  h.settle({Event::key_down(Key::Enter), Event::key_up(Key::Enter)});
  ASSERT_EQ(h.sent_named("home.fontName").size(), 1u);
  EXPECT_EQ(h.sent_named("home.fontName")[0].params, json({{"name", "Times New Roman"}}));
  EXPECT_FALSE(h.text_rect("Courier New"));  // the pick closed the list
}

TEST(RibbonCombo, TypedSizesAreNumbersOrNothing) {
  EXPECT_EQ(ribbon::size_params("13"), R"({"size":13})");
  EXPECT_EQ(ribbon::size_params("10.5"), R"({"size":10.5})");
  EXPECT_EQ(ribbon::size_params("+1e1"), R"({"size":10})");
  EXPECT_EQ(ribbon::size_params("inf"), R"({"size":null})");
  EXPECT_EQ(ribbon::size_params("big"), std::nullopt);
  EXPECT_EQ(ribbon::size_params("12pt"), std::nullopt);
  EXPECT_EQ(ribbon::size_params(""), std::nullopt);
  EXPECT_EQ(ribbon::size_text(10.5f), "10.5");
  EXPECT_EQ(ribbon::size_text(11.f), "11");
  // Through the box: no list entry matches "13", so Enter sends what was typed.
  Headless h;
  h.app.ui_state.pending_dropdown = "home.fontSize";
  h.settle();
  h.settle();
  h.settle({Event::typed("13")});
  h.settle({Event::key_down(Key::Enter), Event::key_up(Key::Enter)});
  ASSERT_EQ(h.sent_named("home.fontSize").size(), 1u);
  EXPECT_EQ(h.sent_named("home.fontSize")[0].params, json::parse(R"({"size":13})"));
}

TEST(RibbonDataSheet, CompactRibbonShowsTheHomeLevelBadges) {
  Headless h;
  h.app.datasheet = true;
  h.app.datasheet_series_in_rows = true;
  h.settle();
  EXPECT_TRUE(texts_on(h, "ribbon_keytips").empty());
  show_keytips(h);
  type_keys(h, "H");
  const auto badges = texts_on(h, "ribbon_keytips");
  for (const char* b : {"VP", "X",  "C",  "FF", "FS", "1", "2", "3", "B", "H", "FC",
                        "AL", "AC", "AR", "N",  "L",  "I", "D", "O", "U", "F", "S"})
    EXPECT_NE(std::find(badges.begin(), badges.end(), b), badges.end()) << b;
  // Typing on: "1" makes the cell bold through the same table.
  type_keys(h, "1");
  EXPECT_EQ(h.sent_named("home.bold").size(), 1u);
}

TEST(RibbonDataSheet, PanelIs98HighWithoutATabRowAndStaysOnHome) {
  Headless h;
  h.app.datasheet = true;
  h.app.datasheet_series_in_rows = true;
  h.app.ui_state.ribbon_tab = "Data";
  h.app.ui_state.ribbon_collapsed = true;
  h.settle();
  EXPECT_EQ(ribbon::panel_height(h.app), 98);
  EXPECT_EQ(h.app.ui_state.ribbon_tab, "Home");
  EXPECT_FALSE(h.app.ui_state.ribbon_collapsed);
  EXPECT_FALSE(h.text_rect("Formulas", "ribbon")) << "no tab row";
  // The panel itself and the card inside its margins: 88 high, 10 in from either side.
  const theme::Tokens t = theme::Tokens::light();
  std::optional<tk::Rect> panel, card;
  for (const auto& s : h.ctx.shapes()) {
    if (s.layer != "ribbon" || s.kind != tk::Shape::Kind::FillRect) continue;
    const tk::Rect r{s.points[0].x, s.points[0].y, s.points[1].x, s.points[1].y};
    if (!panel && s.fill == t.bg) panel = r;
    if (!card && s.fill == t.surface) card = r;
  }
  ASSERT_TRUE(panel && card);
  EXPECT_FLOAT_EQ(panel->height(), 98);
  EXPECT_FLOAT_EQ(card->height(), 88);
  EXPECT_FLOAT_EQ(card->top, panel->top);
  EXPECT_FLOAT_EQ(card->left, panel->left + 10);
  EXPECT_FLOAT_EQ(card->right, panel->right - 10);
  // Every frame the rule holds again.
  h.app.ui_state.ribbon_tab = "Review";
  h.settle();
  EXPECT_EQ(h.app.ui_state.ribbon_tab, "Home");
}

TEST(RibbonData, ValidationMenuAndBadges) {
  Headless h;
  h.app.ui_state.ribbon_tab = "Data";
  h.settle();
  EXPECT_TRUE(texts_on(h, "ribbon_keytips").empty());
  EXPECT_FALSE(h.text_rect("Sort A to Z"));  // icon alone; the name is its tooltip
  h.click_text("Validation");                // the big button's second line
  h.click_text("Clear Validation");
  ASSERT_EQ(h.sent_named("data.validation").size(), 1u);
  EXPECT_EQ(h.sent_named("data.validation")[0].params, json({{"clear", true}}));
  show_keytips(h);
  type_keys(h, "A");
  const auto badges = texts_on(h, "ribbon_keytips");
  for (const char* b : {"PNG", "SA", "SD", "SS", "T", "C", "Y", "E", "FF", "M", "V", "GG", "UU"})
    EXPECT_NE(std::find(badges.begin(), badges.end(), b), badges.end()) << b;
  // Show and Hide Detail, Data Analysis and Solver carry none.
  EXPECT_EQ(std::find(badges.begin(), badges.end(), "J"), badges.end());
}

TEST(RibbonReview, ProtectionLabelAndTheCommentsPaneToggle) {
  Headless h;
  h.app.ui_state.ribbon_tab = "Review";
  h.app.task_pane = "formatChart";
  h.settle();
  EXPECT_TRUE(h.text_rect("Protect"));
  h.click_text("Comments");  // "Show\nComments": the second line of the big button
  ASSERT_EQ(h.sent_named("review.showComments").size(), 1u);
  EXPECT_EQ(h.sent_named("review.showComments")[0].params, json({{"on", true}}));
  EXPECT_TRUE(h.app.session().show_comments);
  EXPECT_FALSE(h.app.task_pane);
  h.click_text("Notes");
  h.click_text("New Note");
  // The dialog registry builds an unthreaded comment as its note dialog.
  ASSERT_TRUE(h.app.dialog);
  EXPECT_EQ(h.app.dialog->id, "note");
}

TEST(RibbonView, ChecksZoomAndKeyTipRequests) {
  Headless h;
  h.app.ui_state.ribbon_tab = "View";
  h.settle();
  // With the grid's rectangle unknown when the click lands, a usual grid's size goes out.
  const auto fit = h.text_rect("Selection");
  ASSERT_TRUE(fit);
  h.settle({Event::moved(fit->center()), Event::press(fit->center())});
  h.app.grid.last_rect.reset();
  h.settle({Event::release(fit->center())});
  ASSERT_EQ(h.sent_named("view.zoomToSelection").size(), 1u);
  EXPECT_EQ(h.sent_named("view.zoomToSelection")[0].params,
            json({{"viewWidth", 1200}, {"viewHeight", 700}}));
  // Otherwise the grid's own size.
  h.app.message.reset();
  h.clock += 1000;  // no double click
  h.settle();
  h.click(fit->center());
  ASSERT_EQ(h.sent_named("view.zoomToSelection").size(), 2u);
  ASSERT_TRUE(h.app.grid.last_rect);
  EXPECT_EQ(h.sent_named("view.zoomToSelection")[1].params,
            json({{"viewWidth", h.app.grid.last_rect->width()},
                  {"viewHeight", h.app.grid.last_rect->height()}}));
  h.app.message.reset();
  h.settle();
  h.click_text("Gridlines");
  EXPECT_EQ(h.sent_named("view.gridlines").at(0).params, json({{"on", false}}));
  // The view commands have no handler in the engine yet and answer with an alert.
  h.app.message.reset();
  h.settle();
  show_keytips(h);
  type_keys(h, "WJ");
  EXPECT_EQ(h.sent_named("view.zoom").at(0).params, json({{"percent", 100}}));
  h.app.message.reset();
  h.settle();
  show_keytips(h);
  type_keys(h, "WVF");
  EXPECT_EQ(h.sent_named("view.formulaBar").at(0).params, json({{"on", false}}));
  EXPECT_TRUE(h.text_rect("Auto"));  // the interface size at 100 %
}

// The Ruler box's ink: its caption's colour shows whether it can be clicked.
std::optional<tk::Color> caption_colour(const Headless& h, std::string_view text) {
  for (const auto& s : h.ctx.shapes())
    if (s.kind == tk::Shape::Kind::Text && s.text == text && s.layer == "ribbon") return s.stroke;
  return std::nullopt;
}

TEST(RibbonView, RulerIsDisabledOutsideThePageLayoutView) {
  Headless h;
  h.app.ui_state.ribbon_tab = "View";
  h.settle();
  const auto gridlines = caption_colour(h, "Gridlines");
  const auto ruler = caption_colour(h, "Ruler");
  ASSERT_TRUE(gridlines && ruler);
  EXPECT_LT(ruler->a, gridlines->a) << "a disabled box is drawn faded";
  h.click_text("Ruler");
  EXPECT_TRUE(h.sent_named("view.ruler").empty());
  // In page layout view it is a box like the others and a click sends the new value.
  testing::edit_active_sheet(h.app, [](cellwright_model::sheet::Sheet& sh) {
    sh.view = cellwright_model::sheet::SheetViewMode::PageLayout;
  });
  h.clock += 1000;
  h.settle();
  EXPECT_EQ(caption_colour(h, "Ruler"), gridlines);
  const bool shown = h.app.session().show_ruler;
  h.click_text("Ruler");
  ASSERT_EQ(h.sent_named("view.ruler").size(), 1u);
  EXPECT_EQ(h.sent_named("view.ruler")[0].params, json({{"on", !shown}}));
}

TEST(RibbonView, TheLanguageBoxTurnsTheTabsGerman) {
  Headless h;
  h.app.ui_state.ribbon_tab = "View";
  h.settle();
  h.click_text("English", "ribbon");
  ASSERT_TRUE(h.text_rect("Deutsch"));
  // The window handles the language itself: no session command goes out.
  // Beside its text, as a hand often clicks: the entry spans the list.
  const tk::Rect de = *h.text_rect("Deutsch");
  const tk::Vec2 at{de.left + 100, de.center().y};
  h.settle({Event::moved(at)});
  h.click(at);
  EXPECT_EQ(h.app.ui_state.language.tag(), "de");
  h.settle();
  for (const char* tab : {"Start", "Einfügen", "Formeln", "Daten", "Überprüfen", "Ansicht"})
    EXPECT_TRUE(h.text_rect(tab, "ribbon")) << tab;
}

TEST(RibbonInsert, ChartFamiliesByKeyTipAndClick) {
  struct Case {
    std::string_view keys, label;
    json sent;
  };
  for (const Case& c :
       {Case{"NC1", "Clustered Column", {{"type", "column"}, {"subtype", ""}}},
        Case{"NC1", "100% Stacked Column", {{"type", "column"}, {"subtype", "stacked100"}}},
        Case{"NN1", "Line with Markers", {{"type", "line"}, {"subtype", "markers"}}},
        Case{"NHI", "Combo", {{"type", "combo"}, {"subtype", ""}}}}) {
    Headless h;
    show_keytips(h);
    type_keys(h, c.keys);
    EXPECT_EQ(h.app.ui_state.ribbon_tab, "Insert");
    EXPECT_FALSE(h.app.ui_state.pending_dropdown);
    h.click_text(c.label);
    ASSERT_EQ(h.sent_named("insert.chart").size(), 1u) << c.label;
    EXPECT_EQ(h.sent_named("insert.chart")[0].params, c.sent) << c.label;
  }
}

// A command's refusal is a failure like any other: the message box says so (only "... is
// not available right now" is worded as a passing toast).
TEST(RibbonInsert, ACommandsRefusalAnswersInTheMessageBox) {
  Headless h;
  h.app.ui_state.ribbon_tab = "Insert";
  h.settle();
  h.click_text("Slicer");  // with the active cell in no table
  ASSERT_EQ(h.sent_named("insert.slicer").size(), 1u);
  ASSERT_TRUE(h.app.message);
  EXPECT_EQ(h.app.message->first, "Cellwright");
  EXPECT_NE(h.app.message->second.find("Select a cell inside a table first"), std::string::npos)
      << h.app.message->second;
  EXPECT_FALSE(h.app.toast);
}

// The button and its key tips (Alt, N, R) are one path: both select the chart inserted.
TEST(RibbonInsert, RecommendedChartsSelectsOnlyAValidChartId) {
  struct Case {
    std::optional<std::string> answer;  // none: the command fails
    std::optional<std::uint32_t> selected;
  };
  for (const bool by_keys : {false, true})
    for (const Case& c :
         {Case{R"({"chart":7})", 7u}, Case{R"({"chart":-1})", std::nullopt},
          Case{R"({"chart":1.5})", std::nullopt}, Case{R"({"chart":4294967296})", std::nullopt},
          Case{R"({"other":1})", std::nullopt}, Case{std::nullopt, 3u}}) {
      SCOPED_TRACE(by_keys ? "key tips" : "button");
      Headless h;
      h.app.ui_state.ribbon_tab = "Insert";
      h.app.selected_object = 3;
      h.answer = [&](std::string_view name, const std::string&) -> std::optional<RunResult> {
        if (name != "insert.recommendedCharts") return std::nullopt;
        if (!c.answer)
          return RunResult(std::string("`insert.recommendedCharts`: no data to chart"));
        return RunResult(JsonText{*c.answer});
      };
      h.settle();
      if (by_keys) {
        show_keytips(h);
        type_keys(h, "NR");
        h.settle();
      } else {
        h.click_text("Charts");  // "Recommended\nCharts"
      }
      EXPECT_EQ(h.app.selected_object, c.selected) << c.answer.value_or("error");
      if (!c.answer) {
        ASSERT_TRUE(h.app.message);
        EXPECT_EQ(h.app.message->first, "Cellwright");
        EXPECT_EQ(h.app.message->second, "no data to chart");
      }
    }
}

TEST(RibbonInsert, PicturePlacement) {
  Headless h;
  h.app.ui_state.ribbon_tab = "Insert";
  h.settle();
  h.click_text("Pictures");
  h.click_text("Place over Cells");
  EXPECT_FALSE(h.text_rect("Place in Cell"));
  ASSERT_TRUE(h.app.dialog);
  EXPECT_EQ(h.app.dialog->id, "insertPicture");
}

void add_name(Headless& h, std::string name) {
  auto* doc = h.app.active_doc();
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc->workbook);
  wb->names.push_back({std::move(name), std::nullopt, "=0.05", "", false});
  doc->workbook = wb;
  doc->saved = wb;
}

TEST(RibbonFormulas, UseInFormulaContinuesTheEntry) {
  for (const auto& [editing, expected] :
       {std::pair<std::optional<std::string>, std::string>{"=A1+", "=A1+Rate"},
        {std::nullopt, "=Rate"}}) {
    Headless h;
    add_name(h, "Rate");
    h.app.ui_state.ribbon_tab = "Formulas";
    h.settle();
    if (editing) {
      h.app.begin_edit(*editing, false);
      h.settle();
    }
    h.click_text("Use in Formula");
    h.click_text("Rate");
    ASSERT_TRUE(h.app.edit) << expected;
    EXPECT_EQ(h.app.edit->text, expected);
    EXPECT_TRUE(h.sent_named("cell.set").empty());
  }
}

TEST(RibbonFormulas, TracesAddUpAndAFailedOneKeepsThem) {
  Headless h;
  h.app.ui_state.ribbon_tab = "Formulas";
  bool fail = false;
  h.answer = [&](std::string_view name, const std::string&) -> std::optional<RunResult> {
    if (fail) return RunResult(std::string("`trace`: nothing to trace"));
    if (name == "formulas.tracePrecedents") return RunResult(JsonText{R"({"arrows":"p"})"});
    if (name == "formulas.traceDependents") return RunResult(JsonText{R"({"arrows":"d"})"});
    return std::nullopt;
  };
  h.settle();
  const auto arrows = [&] {
    std::vector<std::string> out;
    for (const auto& t : h.app.traces) out.push_back(t.arrows);
    return out;
  };
  using Arrows = std::vector<std::string>;
  h.click_text("Trace Precedents");
  EXPECT_EQ(arrows(), Arrows({R"({"arrows":"p"})"}));
  // The dependents' arrows join the precedents' instead of replacing them.
  h.click_text("Trace Dependents");
  EXPECT_EQ(arrows(), Arrows({R"({"arrows":"p"})", R"({"arrows":"d"})"}));
  fail = true;
  h.click_text("Trace Precedents");
  EXPECT_EQ(arrows(), Arrows({R"({"arrows":"p"})", R"({"arrows":"d"})"}));
  EXPECT_FALSE(h.app.message);
  h.click_text("Remove Arrows");
  EXPECT_TRUE(h.app.traces.empty());
  h.click_text("Window");  // "Watch\nWindow"
  EXPECT_EQ(h.app.task_pane, "watch");
}

TEST(RibbonFormulas, CategoryMenusListTheirFunctions) {
  Headless h;
  show_keytips(h);
  type_keys(h, "M");
  const auto badges = texts_on(h, "ribbon_keytips");
  // More Functions has none: its drop-down "MQ" and its command "MUF" share only "M".
  for (const char* b : {"F", "I1", "L", "T", "E", "O", "G", "N", "M", "C", "H", "X", "B", "J"})
    EXPECT_NE(std::find(badges.begin(), badges.end(), b), badges.end()) << b;
  type_keys(h, "Q");  // More Functions: the statistical ones
  EXPECT_TRUE(h.text_rect("AVERAGE"));
  EXPECT_TRUE(h.text_rect("AVEDEV"));
  EXPECT_FALSE(h.text_rect("VLOOKUP"));
  h.click_text("AVERAGE");
  EXPECT_EQ(h.sent_named("formulas.insertFunction").at(0).params, json({{"name", "AVERAGE"}}));
}

TEST(RibbonDesign, TableDesignOptionsAndName) {
  Headless h;
  auto* doc = h.app.active_doc();
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc->workbook);
  auto sheet = std::make_shared<cellwright_model::sheet::Sheet>(*wb->sheets[0]);
  cellwright_model::features::Table t;
  t.id = 1;
  t.name = "Sales";
  t.range = cellwright_core::addr::RangeRef({0, 0}, {4, 2});
  t.header_row = true;
  t.filter_button = false;
  t.banded_rows = true;
  sheet->tables.push_back(t);
  wb->sheets[0] = sheet;
  doc->workbook = wb;
  doc->saved = wb;
  h.settle();
  EXPECT_EQ(ribbon::contextual_tabs(h.app), std::vector<std::string>{"Table Design"});
  h.click_text("Table Design");
  EXPECT_EQ(h.app.ui_state.ribbon_tab, "Table Design");
  // Without filter buttons the header row shows unticked, so a click ticks it.
  // The table commands have no handler in the engine yet: each answers with an alert.
  const auto dismiss = [&] {
    h.app.message.reset();
    h.settle();
  };
  h.click_text("Header Row");
  dismiss();
  EXPECT_EQ(h.sent_named("table.headerRow").at(0).params, json({{"on", true}, {"table", "Sales"}}));
  h.click_text("Banded Rows");
  dismiss();
  EXPECT_EQ(h.sent_named("table.bandedRows").at(0).params,
            json({{"on", false}, {"table", "Sales"}}));
  h.click_text("to Range");  // the second line of "Convert\nto Range"
  EXPECT_EQ(h.sent_named("table.convertToRange").at(0).params, json({{"table", "Sales"}}));
}

TEST(RibbonDesign, ChartDesignSendsTheSelectedChart) {
  Headless h;
  h.app.selected_object = 5;
  h.app.ui_state.ribbon_tab = "Chart Design";
  h.settle();
  h.click_text("Chart Type");  // "Change\nChart Type"
  h.click_text("Line");
  EXPECT_EQ(h.sent_named("chart.set").at(0).params,
            json({{"chart", 5}, {"type", "line"}, {"subtype", "markers"}}));
  h.app.message.reset();
  h.settle();
  h.click_text("Title");  // "Chart\nTitle": the title dialog, not the pane
  EXPECT_FALSE(h.app.task_pane);
  h.app.dialog.reset();
  h.app.message.reset();
  h.settle();
  h.click_text("Pane");
  EXPECT_EQ(h.app.task_pane, "formatChart");
  h.click_text("Delete");
  EXPECT_EQ(h.sent_named("chart.delete").at(0).params, json({{"chart", 5}}));
  EXPECT_FALSE(h.app.selected_object);
}

TEST(RibbonControls, MenuItemRouting) {
  Headless h;
  ribbon::run_item(h.app, {"x", "dialog:zoom", "{}"});
  ASSERT_TRUE(h.app.dialog);
  EXPECT_EQ(h.app.dialog->id, "zoom");
  h.app.dialog.reset();
  ribbon::run_item(h.app, {"x", "home.borders", R"({"preset":"top"})"});
  EXPECT_EQ(h.sent_named("home.borders").at(0).params, json({{"preset", "top"}}));
  ribbon::run_item(h.app, {"x", "edit.paste", R"({"ignored":true})"});
  // Paste goes through the clipboard path, which sends its own parameters.
  ASSERT_EQ(h.sent_named("edit.paste").size(), 1u);
  EXPECT_FALSE(h.sent_named("edit.paste")[0].params.contains("ignored"));
}

// Every ribbon control is named for assistive technology where it is drawn, the way a person
// reads it (a label on one line, else its tooltip), and a click at that place acts; a menu
// opened by a click closes by Escape.
TEST(RibbonAccess, ButtonsAreNamedWhereTheyAreAndTheirMenusCloseByEscape) {
  struct Case {
    std::string_view tab, name;
    std::string_view sent;   // the command a click sends, or
    std::string_view shown;  // a text of the menu a click opens
  };
  for (const Case c : {Case{"Home", "Bold (⌘B)", "home.bold", ""},
                       Case{"Home", "Wrap Text", "home.wrapText", ""},
                       Case{"Home", "Borders options", "", "Thick Bottom Border"},
                       Case{"Home", "Conditional Formatting", "", "Highlight Cells Rules"},
                       Case{"Formulas", "Financial", "", "ACCRINT"},
                       Case{"Formulas", "Calculate Now", "formulas.calculateNow", ""},
                       Case{"Data", "Sort A to Z", "data.sortAscending", ""},
                       Case{"View", "Page Break Preview", "view.pageBreakPreview", ""}}) {
    SCOPED_TRACE(std::string(c.tab) + " " + std::string(c.name));
    Headless h;
    h.app.ui_state.ribbon_tab = std::string(c.tab);
    h.settle();
    auto named = [&](std::string_view name) -> std::optional<tk::Rect> {
      for (const auto& n : h.ctx.access_nodes())
        if (n.role == tk::AccessNode::Role::Button && n.label == name) return n.rect;
      return std::nullopt;
    };
    ASSERT_TRUE(named(c.tab)) << "the tab row's tab";
    const auto r = named(c.name);
    ASSERT_TRUE(r);
    h.click(r->center());
    if (!c.sent.empty()) {
      EXPECT_EQ(h.sent_named(c.sent).size(), 1u);
      continue;
    }
    ASSERT_TRUE(h.text_rect(c.shown, "popup"));
    h.settle(tk::key_tap(Key::Escape));
    EXPECT_FALSE(h.text_rect(c.shown, "popup"));
  }
}

}  // namespace
}  // namespace cellwright_ui

// ---- texts a person reads and the buttons they look for, one row per text that was wrong

namespace cellwright_ui::texts {
namespace {

using nlohmann::json;
using testing::Headless;

// Opens a dialog as a client does and draws it.
void open_dialog(Headless& h, std::string_view id) {
  (void)control::handle(h.app, h.ctx, "ui.dialog", json{{"name", id}}.dump());
  h.settle();
}

TEST(WindowTexts, EachTextAndButtonAsAPersonMeetsIt) {
  struct Case {
    std::string_view what;
    std::function<void(Headless&)> act;
    std::vector<std::string_view> shown;  // texts that must be painted afterwards
    std::string_view layer;
    std::string_view dialog;  // the dialog the act leaves open, if any
    std::string_view command;  // the command the act sends, if any
  };
  const Case cases[] = {
      {"the Sort page in Portuguese",
       [](Headless& h) {
         h.app.ui_state.language = i18n::Language(i18n::Language::Code::Pt);
         h.settle();
         open_dialog(h, "sort");
       },
       {"Classificar por", "Valores da Célula", "A a Z", "Z a A", "Minha lista tem cabeçalhos",
        "+ Adicionar Nível"},
       "dialog",
       "sort",
       ""},
      {"the Sort page's list in Portuguese",
       [](Headless& h) {
         h.app.ui_state.language = i18n::Language(i18n::Language::Code::Pt);
         h.settle();
         open_dialog(h, "sort");
         h.click_text("Valores da Célula", "dialog");
       },
       {"Cor da Célula", "Cor da Fonte"},
       "popup",
       "sort",
       ""},
      {"Sparklines on the Insert tab",
       [](Headless& h) {
         h.app.ui_state.ribbon_tab = "Insert";
         h.settle();
         h.click_text("Sparklines", "ribbon");
       },
       {},
       "",
       "sparkline",
       ""},
      {"Text Box on the Insert tab",
       [](Headless& h) {
         h.app.ui_state.ribbon_tab = "Insert";
         h.settle();
         h.click_text("Box", "ribbon");
       },
       {},
       "",
       "",
       "insert.textBox"},
      {"Goal Seek on the Data tab",
       [](Headless& h) {
         h.app.ui_state.ribbon_tab = "Data";
         h.settle();
         h.click_text("Seek", "ribbon");
       },
       {},
       "",
       "goalSeek",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Headless h;
    c.act(h);
    for (std::string_view text : c.shown) EXPECT_TRUE(h.text_rect(text, c.layer)) << text;
    if (!c.dialog.empty()) {
      ASSERT_TRUE(h.app.dialog);
      EXPECT_EQ(h.app.dialog->id, c.dialog);
    }
    if (!c.command.empty()) {
      EXPECT_EQ(h.sent_named(c.command).size(), 1u);
    }
  }
}

// A dragged margin is sent to two decimals, as its tip showed it, and saved so.
TEST(WindowTexts, ADraggedMarginIsSentToTwoDecimals) {
  using paper_view::Edge;
  struct Case {
    Edge edge;
    float inches;
    std::string_view sent;
  };
  for (const Case& c : {Case{Edge::Left, 1.33f, R"({"margins":{"left":1.33},"sheet":0})"},
                        Case{Edge::Top, 0.7f, R"({"margins":{"top":0.7},"sheet":0})"},
                        Case{Edge::Footer, 0.3f, R"({"margins":{"footer":0.3},"sheet":0})"},
                        Case{Edge::Right, 2.0f, R"({"margins":{"right":2.0},"sheet":0})"}}) {
    EXPECT_EQ(paper_view::margin_drag_params(0, c.edge, c.inches), c.sent);
  }
}

}  // namespace
}  // namespace cellwright_ui::texts
