// The cell edit session, opening files, the name box and the remembered scroll positions, on a
// real spreadsheet session.

#include <gtest/gtest.h>

#include <regex>

#include "cellwright_model/sheet.h"
#include "headless.h"

namespace cellwright_ui {
namespace {

using nlohmann::json;
using testing::Headless;

const cellwright_model::sheet::Sheet& sheet0(Headless& h) {
  return *h.app.active_doc()->workbook->sheets[0];
}

std::string input_at(Headless& h, std::uint32_t row, std::uint32_t col) {
  const auto* c = sheet0(h).cells.get(row, col);
  return c ? c->input_text() : std::string();
}

void run_ok(Headless& h, std::string_view name, const json& params) {
  auto r = h.app.session_run(name, params.dump());
  ASSERT_TRUE(std::holds_alternative<JsonText>(r)) << name << ": " << std::get<std::string>(r);
}

TEST(EditSession, CompletionIsTakenOnlyWhenTheTypedTextLeadsToIt) {
  // Typed text, what the column offers, what is stored in A2.
  const std::tuple<const char*, const char*> cases[] = {
      {"su", "SUMMARY"}, {"sx", "sx"}, {"SUM", "SUMMARY"}};
  for (auto [typed, stored] : cases) {
    Headless h;
    run_ok(h, "cell.set", {{"cell", "A1"}, {"input", "SUMMARY"}});
    run_ok(h, "selection.set", {{"cell", "A2"}});
    h.app.begin_edit(std::string(typed), true);
    ASSERT_TRUE(h.app.edit);
    EXPECT_TRUE(h.app.commit_edit(1, 0, false, false));
    EXPECT_EQ(input_at(h, 1, 0), stored) << typed;
    EXPECT_FALSE(h.app.edit);
  }
}

TEST(EditSession, EnterOnAnEmptyCellWritesNothingAndStillMoves) {
  Headless h;
  h.app.begin_edit(std::string(), true);
  EXPECT_TRUE(h.app.commit_edit(1, 0, false, false));
  EXPECT_TRUE(h.sent_named("cell.set").empty());
  EXPECT_EQ(h.app.active_doc()->selection.active.a1(), "A2");
}

TEST(EditSession, MovesInsideAMultiCellSelection) {
  Headless h;
  run_ok(h, "selection.set", {{"range", "B2:C3"}, {"active", "B2"}});
  h.sent.clear();
  h.app.move_after_enter(0, 1);  // Tab
  h.app.move_after_enter(1, 0);  // Enter
  auto next = h.sent_named("selection.next");
  ASSERT_EQ(next.size(), 2u);
  EXPECT_EQ(next[0].params, json({{"byRow", true}, {"forward", true}}));
  EXPECT_EQ(next[1].params, json({{"byRow", false}, {"forward", true}}));
  EXPECT_TRUE(h.sent_named("selection.move").empty());
  run_ok(h, "selection.set", {{"cell", "B2"}});
  h.sent.clear();
  h.app.move_after_enter(-1, 0);  // Shift+Enter
  auto move = h.sent_named("selection.move");
  ASSERT_EQ(move.size(), 1u);
  EXPECT_EQ(move[0].params, json({{"dc", 0}, {"dr", -1}}));
}

// While a cell is being edited, Ctrl+; types today's date and Ctrl+Shift+; the time where the
// caret is, as Excel does, instead of the key being lost; the rest of the text stays.
TEST(EditSession, DateAndTimeKeysTypeAtTheCaret) {
  const tk::Modifiers ctrl{true, false, false, false}, ctrl_shift{true, true, false, false};
  const std::tuple<tk::Modifiers, const char*> cases[] = {
      {ctrl, R"(a\d{1,2}/\d{1,2}/\d{4}b)"}, {ctrl_shift, R"(a\d{1,2}:\d{2} (AM|PM)b)"}};
  for (const auto& [mods, pattern] : cases) {
    SCOPED_TRACE(pattern);
    Headless h;
    h.app.begin_edit(std::string("ab"), false);
    ASSERT_TRUE(h.app.edit);
    h.app.edit->set_byte_caret(1);
    h.app.edit->caret_dirty = true;
    h.settle();
    h.settle({tk::Event::key_down(tk::Key::Semicolon, mods),
              tk::Event::key_up(tk::Key::Semicolon, mods)});
    ASSERT_TRUE(h.app.edit);
    const std::string text = h.app.edit->text;
    EXPECT_TRUE(std::regex_match(text, std::regex(pattern))) << text;
    EXPECT_EQ(h.app.edit->byte_caret(), text.size() - 1) << "the caret follows what was typed";
  }
}

// F2 while typing over a cell switches to Edit mode, as in Excel: the arrows then move the
// caret inside the entry instead of storing it and leaving the cell; a second F2 switches back.
TEST(EditSession, F2SwitchesTheArrowsBetweenTheCellsAndTheCaret) {
  using K = tk::Key;
  struct Case {
    std::vector<K> keys;
    bool editing;  // the entry is still open afterwards
    cellwright_engine::Mode mode;
    tk::Modifiers f2_mods = {};  // held with each F2
  } cases[] = {
      {{K::Left}, false, cellwright_engine::Mode::Ready},
      {{K::F2, K::Left}, true, cellwright_engine::Mode::Edit},
      {{K::F2, K::F2, K::Left}, false, cellwright_engine::Mode::Ready},
      {{K::F2, K::Left}, false, cellwright_engine::Mode::Ready, {false, true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.size());
    Headless h;
    h.app.begin_edit(std::string("=B1"), false);
    h.settle();
    for (K k : c.keys) {
      const tk::Modifiers m = k == K::F2 ? c.f2_mods : tk::Modifiers{};
      h.settle({tk::Event::key_down(k, m), tk::Event::key_up(k, m)});
    }
    EXPECT_EQ(h.app.session().mode, c.mode);
    if (c.editing) {
      ASSERT_TRUE(h.app.edit);
      EXPECT_EQ(h.app.edit->text, "=B1");
      EXPECT_EQ(h.app.edit->byte_caret(), 2u);
    } else {
      EXPECT_FALSE(h.app.edit);
      EXPECT_EQ(input_at(h, 0, 0), "=B1");
    }
  }
}

// A key that starts an entry from the grid is spent there; the entry's editor, which reads the
// same frame's keys, does not run it again: F2 opens the cell in Edit mode and stays there,
// Ctrl+; and Ctrl+Shift+; start the entry with one date or one time, and Ctrl+Enter or
// Alt+Enter only open the cell, without storing its text over the selection or adding a line
// break to it.
TEST(EditSession, TheKeyThatStartsAnEntryActsOnce) {
  using cellwright_engine::Mode;
  const tk::Modifiers none, ctrl{true, false, false, false}, ctrl_shift{true, true, false, false},
      alt{false, false, true, false};
  const std::tuple<tk::Key, tk::Modifiers, const char*, Mode> cases[] = {
      {tk::Key::F2, none, "=B1", Mode::Edit},
      {tk::Key::Enter, ctrl, "=B1", Mode::Edit},
      {tk::Key::Enter, alt, "=B1", Mode::Edit},
      {tk::Key::Semicolon, ctrl, R"(\d{1,2}/\d{1,2}/\d{4})", Mode::Enter},
      {tk::Key::Semicolon, ctrl_shift, R"(\d{1,2}:\d{2} (AM|PM))", Mode::Enter},
  };
  for (const auto& [key, mods, pattern, mode] : cases) {
    SCOPED_TRACE(pattern);
    Headless h;
    run_ok(h, "cell.set", {{"cell", "A1"}, {"input", "=B1"}});
    run_ok(h, "selection.set", {{"range", "A1:A2"}, {"active", "A1"}});
    h.settle({tk::Event::key_down(key, mods), tk::Event::key_up(key, mods)});
    EXPECT_EQ(input_at(h, 1, 0), "");
    ASSERT_TRUE(h.app.edit);
    EXPECT_TRUE(std::regex_match(h.app.edit->text, std::regex(pattern))) << h.app.edit->text;
    EXPECT_EQ(h.app.session().mode, mode);
  }
}

// One step of a person at the keyboard: a key pressed and released, or text typed.
struct Stroke {
  tk::Key key = tk::Key::None;
  tk::Modifiers mods = {};
  const char* typed = nullptr;
};

// The modifier of the text-field commands: Command on the Mac, Ctrl elsewhere.
#ifdef __APPLE__
constexpr tk::Modifiers command{false, false, false, true};
#else
constexpr tk::Modifiers command{true, false, false, false};
#endif

void strike(Headless& h, const std::vector<Stroke>& strokes) {
  for (const Stroke& s : strokes)
    h.settle(s.typed ? std::vector<tk::Event>{tk::Event::typed(s.typed)}
                     : tk::key_tap(s.key, s.mods));
}

// Inside an entry the keys work on its text as in any text field, in the cell and in the
// formula bar: Shift with a caret key selects, Ctrl+A (Command+A on the Mac) selects the whole
// entry, and what is typed or deleted then replaces the selection; Ctrl+Z takes back the
// entry's own changes, a run of typing at once, and never the workbook's; Ctrl+Y (or Shift with
// Ctrl+Z) brings again what Ctrl+Z took back until the next change, and never the workbook's.
TEST(EditSession, KeysSelectAndUndoInsideTheEntry) {
  using K = tk::Key;
  const tk::Modifiers shift{false, true, false, false};
  tk::Modifiers command_shift = command;
  command_shift.shift = true;
  const Stroke left{K::Left}, right{K::Right}, home{K::Home}, del{K::Delete}, back{K::Backspace},
      shift_left{K::Left, shift}, shift_right{K::Right, shift}, shift_home{K::Home, shift},
      all{K::A, command}, undo{K::Z, command}, redo{K::Y, command}, shift_redo{K::Z, command_shift};
  const Stroke x{K::None, {}, "X"}, y{K::None, {}, "Y"};
  const std::tuple<std::vector<Stroke>, const char*> cases[] = {
      {{shift_left, shift_left, x}, "abX"},
      {{shift_left, shift_left, left, x}, "abXcd"},
      {{shift_left, shift_left, right, x}, "abcdX"},
      {{home, shift_right, del}, "bcd"},
      {{shift_home, back}, ""},
      {{all, x}, "X"},
      {{all, back}, ""},
      {{all, shift_left, x}, "Xd"},
      {{x, y, undo}, "abcd"},
      {{x, left, y, undo}, "abcdX"},
      {{x, back, undo}, "abcdX"},
      {{x, back, undo, undo}, "abcd"},
      {{all, x, undo}, "abcd"},
      {{undo}, "abcd"},
      {{x, undo, redo}, "abcdX"},
      {{x, undo, shift_redo}, "abcdX"},
      {{x, back, undo, undo, redo, redo}, "abcd"},
      {{x, back, undo, undo, redo}, "abcdX"},
      {{x, undo, redo, undo}, "abcd"},
      {{x, undo, y, redo}, "abcdY"},
      {{all, x, undo, redo, y}, "XY"},
      {{redo}, "abcd"},
  };
  for (const bool bar : {false, true}) {
    for (const auto& [strokes, want] : cases) {
      SCOPED_TRACE(::testing::Message() << want << (bar ? " in the formula bar" : " in the cell"));
      Headless h;
      run_ok(h, "cell.set", {{"cell", "A1"}, {"input", "abcd"}});
      h.app.begin_edit(std::nullopt, false);
      ASSERT_TRUE(h.app.edit);
      h.app.edit->in_formula_bar = bar;
      h.settle();
      strike(h, strokes);
      ASSERT_TRUE(h.app.edit);
      EXPECT_EQ(h.app.edit->text, want);
      EXPECT_EQ(input_at(h, 0, 0), "abcd");
      EXPECT_TRUE(h.sent_named("edit.undo").empty());
      EXPECT_TRUE(h.sent_named("edit.redo").empty());
    }
  }
}

// The system clipboard of a host, as plain text.
struct FakeClipboard {
  std::string text;
  explicit FakeClipboard(Headless& h, std::string held) : text(std::move(held)) {
    h.app.services.set_clipboard_html = [this](const std::string&, const std::string& t) {
      text = t;
      return plv_base::Status{};
    };
    h.app.services.clipboard_text = [this]() -> std::optional<std::string> { return text; };
  }
};

// Ctrl+C and Ctrl+X (Command on the Mac) put the entry's selected text on the system clipboard
// as plain text, Ctrl+X taking it out of the entry as one step of Ctrl+Z, and Ctrl+V puts the
// clipboard's text at the caret over the selection; with nothing selected the clipboard
// keeps what it held. The workbook's own clipboard of cells, copied from A1 before, is left
// alone, so the grid still shows and pastes those cells.
TEST(EditSession, CopyCutAndPasteTheEntrysText) {
  using K = tk::Key;
  const tk::Modifiers shift{false, true, false, false};
  const Stroke left{K::Left}, home{K::Home}, end{K::End}, shift_left{K::Left, shift},
      shift_right{K::Right, shift}, all{K::A, command}, copy{K::C, command}, cut{K::X, command},
      paste{K::V, command}, undo{K::Z, command};
  // Keys, the entry's text afterwards, the clipboard's text afterwards (it held "pq").
  const std::tuple<std::vector<Stroke>, const char*, const char*> cases[] = {
      {{shift_left, shift_left, copy}, "abcd", "cd"},
      {{shift_left, shift_left, cut}, "ab", "cd"},
      {{copy}, "abcd", "pq"},
      {{cut}, "abcd", "pq"},
      {{all, cut}, "", "abcd"},
      {{all, cut, undo}, "abcd", "abcd"},
      {{home, shift_right, copy, end, paste}, "abcda", "a"},
      {{shift_left, cut, home, paste}, "dabc", "d"},
      {{home, paste}, "pqabcd", "pq"},
      {{left, paste}, "abcpqd", "pq"},
      {{all, paste}, "pq", "pq"},
      {{home, shift_right, shift_right, paste}, "pqcd", "pq"},
      {{home, paste, undo}, "abcd", "pq"},
  };
  for (const bool bar : {false, true}) {
    for (const auto& [strokes, want, clip] : cases) {
      SCOPED_TRACE(::testing::Message()
                   << want << " / " << clip << (bar ? " in the formula bar" : " in the cell"));
      Headless h;
      FakeClipboard board(h, "");
      run_ok(h, "cell.set", {{"cell", "A1"}, {"input", "abcd"}});
      h.app.copy_to_clipboard(h.ctx, "edit.copy");
      ASSERT_TRUE(h.app.session().clipboard);
      board.text = "pq";
      h.app.begin_edit(std::nullopt, false);
      ASSERT_TRUE(h.app.edit);
      h.app.edit->in_formula_bar = bar;
      h.settle();
      h.sent.clear();
      strike(h, strokes);
      ASSERT_TRUE(h.app.edit);
      EXPECT_EQ(h.app.edit->text, want);
      EXPECT_EQ(board.text, clip);
      EXPECT_EQ(input_at(h, 0, 0), "abcd");
      EXPECT_TRUE(h.app.session().clipboard) << "the copied cells stay copied";
      for (const testing::Sent& s : h.sent) EXPECT_FALSE(s.name.starts_with("edit.")) << s.name;
    }
  }
}

// Cells the window copied paste into an entry as their text, without the line break that
// ends the copy's last row; the entry and the stored cell stay on one line.
TEST(EditSession, CopiedCellsPasteIntoAnEntryWithoutTheirLastLineBreak) {
  // The copied range, the entry's text after the paste at its end.
  const std::tuple<const char*, const char*> cases[] = {{"A1", "xab"}, {"A1:B1", "xab\tcd"}};
  for (const auto& [range, want] : cases) {
    SCOPED_TRACE(range);
    Headless h;
    FakeClipboard board(h, "");
    run_ok(h, "cell.set", {{"cell", "A1"}, {"input", "ab"}});
    run_ok(h, "cell.set", {{"cell", "B1"}, {"input", "cd"}});
    run_ok(h, "selection.set", {{"range", range}});
    h.app.copy_to_clipboard(h.ctx, "edit.copy");
    ASSERT_EQ(board.text.back(), '\n');
    run_ok(h, "selection.set", {{"cell", "C3"}});
    h.app.begin_edit(std::string("x"), false);
    h.settle();
    strike(h, {{tk::Key::V, command}, {tk::Key::Enter}});
    EXPECT_EQ(input_at(h, 2, 2), want);
  }
}

// Text copied out of an entry is what the grid's Ctrl+V then enters, even when it matches
// the text of cells cut and already pasted, which would otherwise count as that cut again
// and paste nothing.
TEST(EditSession, TheGridPastesTextCopiedOutOfAnEntry) {
  Headless h;
  FakeClipboard board(h, "");
  run_ok(h, "cell.set", {{"cell", "A1"}, {"input", "ab"}});
  h.app.copy_to_clipboard(h.ctx, "edit.cut");
  run_ok(h, "selection.set", {{"cell", "C1"}});
  h.app.paste_from_clipboard();
  ASSERT_EQ(input_at(h, 0, 2), "ab");
  ASSERT_EQ(input_at(h, 0, 0), "");
  run_ok(h, "selection.set", {{"cell", "E1"}});
  h.app.begin_edit(std::string("ab"), false);
  h.settle();
  strike(h, {{tk::Key::A, command}, {tk::Key::C, command}, {tk::Key::Escape}});
  ASSERT_FALSE(h.app.edit);
  EXPECT_EQ(board.text, "ab");
  run_ok(h, "selection.set", {{"cell", "E2"}});
  h.app.paste_from_clipboard();
  EXPECT_FALSE(h.app.message) << h.app.message->second;
  EXPECT_EQ(input_at(h, 1, 4), "ab");
}

// A reference pointed into a formula by the arrows is one step for Ctrl+Z however often the
// arrows moved it; typing after it begins a step of its own.
TEST(EditSession, UndoTakesBackAPointedReferenceAtOnce) {
  using K = tk::Key;
  const Stroke right{K::Right}, down{K::Down}, undo{K::Z, command}, plus{K::None, {}, "+"};
  const std::tuple<std::vector<Stroke>, const char*> cases[] = {
      {{right, right, down, undo}, "=A1+"},
      {{right, plus, undo}, "=A1+C2"},
      {{right, plus, right, undo}, "=A1+C2+"},
      {{right, plus, right, undo, undo, undo}, "=A1+"},
  };
  for (const auto& [strokes, want] : cases) {
    SCOPED_TRACE(want);
    Headless h;
    run_ok(h, "selection.set", {{"cell", "B2"}});
    h.app.begin_edit(std::string("=A1+"), false);
    h.settle();
    strike(h, strokes);
    ASSERT_TRUE(h.app.edit);
    EXPECT_EQ(h.app.edit->text, want);
  }
}

// Typing over a cell (Enter mode), an arrow that moves on the grid stores the entry and moves,
// or points a reference into a formula that awaits one, each further arrow moving it on and
// Shift stretching it; Alt+Down, which opens a cell's list on the grid instead of moving,
// keeps the entry open as it stands.
TEST(EditSession, ArrowsWhileTypingOverACell) {
  using K = tk::Key;
  const tk::Modifiers shift{false, true, false, false}, alt{false, false, true, false};
  const Stroke down{K::Down}, right{K::Right}, shift_right{K::Right, shift},
      shift_left{K::Left, shift}, shift_down{K::Down, shift}, alt_down{K::Down, alt};
  struct Case {
    const char* typed;
    std::vector<Stroke> strokes;
    const char* open;    // the entry's text when it stays open, else null
    const char* active;  // the active cell afterwards
  } cases[] = {
      {"ab", {down}, nullptr, "B3"},
      {"ab", {shift_right}, nullptr, "C2"},
      {"ab", {shift_left}, nullptr, "A2"},
      {"=A1+", {right, right}, "=A1+D2", "B2"},
      {"=A1+", {shift_right}, "=A1+B2:C2", "B2"},
      {"=A1+", {shift_right, shift_right, shift_down}, "=A1+B2:D3", "B2"},
      {"ab", {alt_down}, "ab", "B2"},
      {"=A1+", {alt_down}, "=A1+", "B2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.typed << " then " << c.strokes.size() << " keys");
    Headless h;
    run_ok(h, "selection.set", {{"cell", "B2"}});
    h.app.begin_edit(std::string(c.typed), false);
    h.settle();
    strike(h, c.strokes);
    EXPECT_EQ(h.app.active_doc()->selection.active.a1(), c.active);
    if (c.open) {
      ASSERT_TRUE(h.app.edit);
      EXPECT_EQ(h.app.edit->text, c.open);
      EXPECT_EQ(input_at(h, 1, 1), "");
    } else {
      EXPECT_FALSE(h.app.edit);
      EXPECT_EQ(input_at(h, 1, 1), c.typed);
    }
  }
}

TEST(EditSession, AFailedCommitKeepsTheTypedText) {
  Headless h;
  h.app.begin_edit(std::string("=1+"), true);
  EXPECT_FALSE(h.app.commit_edit(1, 0, false, false));
  ASSERT_TRUE(h.app.edit);
  EXPECT_EQ(h.app.edit->text, "=1+");
  ASSERT_TRUE(h.app.message);
  EXPECT_EQ(h.app.message->first, kAppTitle);
  EXPECT_EQ(h.app.active_doc()->selection.active.a1(), "A1");
}

// The Enter that commits a refused entry brings the message up; the same Enter must not also
// close it, or the person sees nothing happen. A later Enter answers it.
TEST(EditSession, TheEnterOfARefusedEntryLeavesItsMessageUp) {
  for (const char* typed : {"=1+", "=2*(3+"}) {
    SCOPED_TRACE(typed);
    Headless h;
    h.app.begin_edit(std::string(typed), true);
    h.settle();
    h.settle(tk::key_tap(tk::Key::Enter));
    ASSERT_TRUE(h.app.message);
    EXPECT_EQ(h.app.message->second,
              "There's a problem with this formula: unexpected end of formula");
    ASSERT_TRUE(h.app.edit);
    EXPECT_EQ(h.app.edit->text, typed);
    h.settle();
    EXPECT_TRUE(h.app.message);
    h.settle(tk::key_tap(tk::Key::Enter));
    EXPECT_FALSE(h.app.message);
  }
}

TEST(NameBox, DragSizeThenActiveCellOrDefinedName) {
  Headless h;
  run_ok(h, "selection.set", {{"range", "A1:B3"}, {"active", "A1"}});
  h.app.selection_dragging = true;
  EXPECT_EQ(h.app.name_box_text(), "3R x 2C");
  h.app.selection_dragging = false;
  EXPECT_EQ(h.app.name_box_text(), "A1");
  // A defined name on a sheet whose name differs in letter case and needs quotes.
  auto* doc = h.app.active_doc();
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc->workbook);
  auto sh = std::make_shared<cellwright_model::sheet::Sheet>(*wb->sheets[0]);
  sh->name = "data 1";
  wb->sheets[0] = sh;
  cellwright_model::workbook::DefinedName totals;
  totals.name = "Totals";
  totals.formula = "='Data 1'!$B$2:$C$4";
  cellwright_model::workbook::DefinedName hidden;
  hidden.name = "solver_opt";
  hidden.formula = "='Data 1'!$B$2:$C$4";
  hidden.hidden = true;
  wb->names.push_back(hidden);
  wb->names.push_back(totals);
  doc->workbook = wb;
  run_ok(h, "selection.set", {{"range", "B2:C4"}});
  EXPECT_EQ(h.app.name_box_text(), "Totals");
  run_ok(h, "selection.set", {{"range", "B2:C5"}});
  EXPECT_EQ(h.app.name_box_text(), "B2");
}

// A click into the name box selects the address it shows, so what is typed replaces it: a
// reference goes there, a new name names the selection, wherever in the box the click landed.
TEST(NameBox, AClickSelectsTheAddressSoTypingReplacesIt) {
  struct Case {
    const char* typed;
    const char* selection;  // after Enter
    const char* name;       // the name defined, if any
  } cases[] = {{"B5", "B5", nullptr}, {"Total", "G6", "Total"}, {"C2:D3", "C2:D3", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Headless h;
    run_ok(h, "selection.set", {{"cell", "G6"}});
    h.settle();
    auto box = h.text_rect("G6");
    ASSERT_TRUE(box);
    for (float at : {box->right - 1, box->left + 1}) {
      h.click({at, box->center().y});
      ASSERT_TRUE(h.app.name_box_edit);
      h.settle({tk::Event::typed(c.typed)});
      EXPECT_EQ(*h.app.name_box_edit, c.typed);
      h.settle(tk::key_tap(tk::Key::Escape));
      h.settle();
    }
    box = h.text_rect("G6");
    ASSERT_TRUE(box);
    h.click(box->center());
    h.settle({tk::Event::typed(c.typed)});
    h.settle(tk::key_tap(tk::Key::Enter));
    EXPECT_EQ(h.app.active_doc()->selection.a1(), c.selection);
    const auto& names = h.app.active_doc()->workbook->names;
    if (c.name) {
      ASSERT_EQ(names.size(), 1u);
      EXPECT_EQ(names[0].name, c.name);
    } else {
      EXPECT_TRUE(names.empty()) << names[0].name;
    }
  }
}

TEST(OpenFiles, RecentListMovesToTheFrontAndDropsTheOldest) {
  Headless h;
  for (int i = 0; i < 20; ++i) h.app.after_open("/f" + std::to_string(i) + ".xlsx", JsonText{"{}"});
  ASSERT_EQ(h.app.ui_state.recent.size(), 20u);
  EXPECT_EQ(h.app.ui_state.recent.front(), "/f19.xlsx");
  h.app.after_open("/f5.xlsx", JsonText{"{}"});
  EXPECT_EQ(h.app.ui_state.recent.size(), 20u);
  EXPECT_EQ(h.app.ui_state.recent.front(), "/f5.xlsx");
  EXPECT_EQ(std::count(h.app.ui_state.recent.begin(), h.app.ui_state.recent.end(), "/f5.xlsx"), 1);
  h.app.after_open("/new.xlsx", JsonText{"{}"});
  EXPECT_EQ(h.app.ui_state.recent.size(), 20u);
  EXPECT_EQ(h.app.ui_state.recent.back(), "/f1.xlsx");  // /f0 was the oldest
  // Opening without a path (a file handed over by the host) leaves the list alone.
  h.app.after_open(std::nullopt, JsonText{"{}"});
  EXPECT_EQ(h.app.ui_state.recent.front(), "/new.xlsx");
}

TEST(OpenFiles, WarningsBecomeOneNotice) {
  struct Case {
    const char* result;
    std::optional<std::string> text;
    bool warning;
  };
  const Case cases[] = {
      {R"({})", std::nullopt, false},
      {R"({"warnings": ["Chart styles were simplified"]})", "Chart styles were simplified", false},
      {R"({"warnings": ["a first change", "another one"]})",
       "2 items in this file were handled differently. First: a first change", false},
      {R"({"warnings": ["a first change", "macros (VBA project) were removed"]})",
       "This workbook contained VBA macros. Cellwright removed them: they never run and are not "
       "saved.",
       true},
      {R"({"warnings": ["Kept the VBA stream"]})",
       "This workbook contained VBA macros. Cellwright removed them: they never run and are not "
       "saved.",
       true},
      {R"({"warnings": ["vba is lower case", 7]})", "vba is lower case", false},
      {R"("not an object")", std::nullopt, false},
  };
  for (const Case& c : cases) {
    Headless h;
    h.app.notice = Notice{"old", std::nullopt, false};
    h.app.show_open_warnings(JsonText{c.result});
    if (!c.text) {
      EXPECT_FALSE(h.app.notice) << c.result;
      continue;
    }
    ASSERT_TRUE(h.app.notice) << c.result;
    EXPECT_EQ(h.app.notice->text, *c.text);
    EXPECT_EQ(h.app.notice->warning, c.warning);
    EXPECT_EQ(h.app.notice->action.has_value(), c.warning);
  }
}

TEST(Views, StoredTopLeftCellsSkipPageLayoutSheets) {
  Headless h;
  auto* doc = h.app.active_doc();
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc->workbook);
  auto second = std::make_shared<cellwright_model::sheet::Sheet>("Layout");
  second->view = cellwright_model::sheet::SheetViewMode::PageLayout;
  second->view_top_left = cellwright_core::addr::CellRef(9, 9);
  wb->sheets.push_back(second);
  doc->workbook = wb;
  // Scrolled three default rows (20 points each) and two default columns (64) down and right.
  *h.app.view_mut() = {2 * 64.f, 3 * 20.f};
  h.app.views[{doc->uid, 1}] = {500, 500};
  h.app.store_view_state();
  EXPECT_EQ(doc->workbook->sheets[0]->view_top_left, cellwright_core::addr::CellRef(3, 2));
  EXPECT_EQ(doc->workbook->sheets[1]->view_top_left, cellwright_core::addr::CellRef(9, 9));
  // Read back as an offset on the normal sheet; the page layout sheet has none.
  h.app.views.clear();
  EXPECT_EQ(h.app.saved_view(), std::make_pair(128.f, 60.f));
  run_ok(h, "sheet.activate", {{"sheet", 1}});
  EXPECT_EQ(h.app.saved_view(), std::make_pair(0.f, 0.f));
  EXPECT_EQ(h.app.view(), std::make_pair(0.f, 0.f));
}

}  // namespace
}  // namespace cellwright_ui
