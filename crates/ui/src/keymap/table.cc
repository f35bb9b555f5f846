// The key tables of the grid, one for macOS and one for the other systems. Each row lists every
// modifier combination that gives its action; any other combination gives none.

#include <initializer_list>
#include <vector>

#include "cellwright_ui/keymap.h"

namespace cellwright_ui::keymap {

namespace {

using K = tk::Key;
using Kind = KeyAction::Kind;

// Modifier combinations as bits.
constexpr int A = 1, C = 2, S = 4, M = 8;  // Alt/Option, Ctrl, Shift, Command (macOS)

// A combination of 0 means the key with no modifier held. The action is stored ready-made, so a
// lookup hands back a copy and builds nothing.
struct Row {
  K key;
  std::vector<int> combos;
  KeyAction action;
};

// The params are JSON text, with an empty object when the command needs none.
KeyAction cmd(std::string id, std::string params = "{}") {
  return {Kind::Command, std::move(id), std::move(params), 0};
}
KeyAction dlg(std::string id, std::string params = "{}") {
  return {Kind::Dialog, std::move(id), std::move(params), 0};
}
// Builds an action that carries no id. The step matters only to the Zoom rows, which pass 10 or
// -10.
KeyAction act(Kind k, int step = 0) { return {k, {}, "{}", step}; }

// "Option with Cmd or Ctrl (any Shift)".
const std::vector<int> kOptCmdOrCtrl = {A | M,     A | C,     A | C | M,
                                        A | M | S, A | C | S, A | C | M | S};

// Ctrl+Shift+1 … 6 apply the six quick number formats on every system.
void add_number_formats(std::vector<Row>& t, const std::vector<int>& combos) {
  // The order is the binding: the entry at index 0 goes to the 1 key and the one at index 5 to the
  // 6 key.
  const char* codes[] = {"#,##0.00", "h:mm AM/PM", "d-mmm-yy", "$#,##0.00_);($#,##0.00)",
                         "0%",       "0.00E+00"};
  // The cast counts on Num1 to Num6 having consecutive values in tk::Key.
  for (int i = 0; i < 6; ++i)
    t.push_back({static_cast<K>(static_cast<int>(K::Num1) + i), combos, number_format(codes[i])});
}

// Ctrl and Command are separate bits here, so a shortcut that tolerates an extra Ctrl must list
// both masks: {M, C | M} is Command with or without Ctrl. A key may have several rows. If two of
// them shared a mask, the earlier row would win, so check a key's other rows before adding a
// combination.
std::vector<Row> mac_rows() {
  // Plus and Equals are distinct keys, so zooming in needs a row for each.
  std::vector<Row> t = {
      {K::Down, {A}, act(Kind::OpenDropDown)},
      {K::Down, kOptCmdOrCtrl, borders("bottom")},
      {K::Left, kOptCmdOrCtrl, borders("left")},
      {K::Right, kOptCmdOrCtrl, borders("right")},
      {K::Up, kOptCmdOrCtrl, borders("top")},
      {K::Left, {A}, cmd("sheet.previous")},
      {K::Right, {A}, cmd("sheet.next")},
      {K::Space, {S}, cmd("selection.row")},
      {K::Space, {S | M, C | S | M}, cmd("edit.selectAll")},
      {K::Space, {C}, cmd("selection.column")},
      {K::Home, {S}, act(Kind::ExtendToRowStart)},
      {K::Home, {S | M, C | S | M}, act(Kind::ExtendToStart)},
      {K::End, {S | M, C | S | M}, act(Kind::ExtendToEnd)},
      {K::PageUp, {A, A | S}, act(Kind::ScreenLeft)},
      {K::PageDown, {A, A | S}, act(Kind::ScreenRight)},
      {K::Comma, {S | M, C | S | M}, cmd("home.decreaseFontSize")},
      {K::Period, {S | M, C | S | M}, cmd("home.increaseFontSize")},
      {K::Backtick, {C | S, C | S | M}, cmd("home.numberFormat", R"({"format":"General"})")},
      {K::Minus,
       {C | S, C | S | M, A | M, A | C, A | C | M, A | M | S, A | C | S, A | C | M | S},
       borders("none")},
      {K::Plus, kOptCmdOrCtrl, act(Kind::Zoom, 10)},
      {K::Equals, kOptCmdOrCtrl, act(Kind::Zoom, 10)},
      {K::Semicolon, {C, C | M}, act(Kind::InsertDate)},
      {K::Semicolon, {M, C | S, C | S | M}, act(Kind::InsertTime)},
      {K::Quote, {C, C | M}, act(Kind::CopyFormulaAbove)},
      {K::Quote, {C | S, C | S | M}, act(Kind::CopyValueAbove)},
      {K::Num0, kOptCmdOrCtrl, borders("outside")},
      {K::Num7, {C | S, C | S | M}, borders("outside")},
      {K::Num8, {C | S, C | S | M}, cmd("selection.currentRegion")},
      {K::E, {M, C | M}, cmd("home.alignCenter")},
      {K::E, {C}, cmd("edit.flashFill")},
      {K::H, {S | M, C | S | M}, dlg("find", R"({"replace":true})")},
      {K::J, {S | M, C | S | M}, cmd("data.ungroup")},
      {K::K, {S | M, C | S | M}, cmd("data.group")},
      {K::L, {M, C | M}, cmd("home.alignLeft")},
      {K::L, {S | M, C | S, C | S | M}, cmd("data.filter")},
      {K::L, {C}, dlg("defineName")},
      {K::P, {M, C | M}, cmd("file.print")},
      {K::R, {S | M, C | S | M}, dlg("sort")},
      {K::R, kOptCmdOrCtrl, cmd("view.collapseRibbon")},
      {K::U, {C, C | M}, act(Kind::EditCell)},
      {K::V,
       {C | M, C | S | M, A | M, A | C, A | C | M, A | M | S, A | C | S, A | C | M | S},
       dlg("pasteSpecial")},
      {K::F1, {M, C | M}, cmd("view.collapseRibbon")},
      {K::F1, {A}, cmd("insert.chart")},
      {K::F1, {A | S}, cmd("home.insertSheet")},
      {K::F2, {S}, dlg("comment", R"({"threaded":false})")},
      {K::F2, {S | M, C | S, C | S | M}, dlg("comment", R"({"threaded":true})")},
      {K::F3, {M, C | M}, dlg("defineName")},
      {K::F3, {S}, dlg("insertFunction")},
      {K::F3, {S | M, C | S | M}, cmd("formulas.createFromSelection")},
      {K::F4, {M, C | M}, cmd("file.close")},
      {K::F5, {0}, dlg("goTo")},
      {K::F5, {S}, dlg("find")},
      {K::F7, {0}, dlg("spelling")},
      {K::F9, {S}, cmd("formulas.calculateSheet")},
      {K::F9, kOptCmdOrCtrl, cmd("formulas.calculateNow")},
      {K::F10, {S}, act(Kind::ContextMenu)},
      {K::F10, {A | S}, dlg("errorChecking")},
      {K::F11, {S}, cmd("home.insertSheet")},
      {K::F12, {0}, cmd("file.saveAs")},
  };
  // These rows go in last, so a row above for the same digit and mask would take precedence over a
  // number format.
  add_number_formats(t, {C | S, C | S | M});
  return t;
}

// No row uses the Command bit, because lookup turns away such a combination before it scans this
// table. Ctrl takes the part that Command often has in the macOS table, which leaves fewer
// combinations to list for each action.
std::vector<Row> other_rows() {
  std::vector<Row> t = {
      {K::Down, {A}, act(Kind::OpenDropDown)},
      {K::Left, {A | S}, cmd("data.ungroup")},
      {K::Right, {A | S}, cmd("data.group")},
      {K::Space, {S}, cmd("selection.row")},
      {K::Space, {C}, cmd("selection.column")},
      {K::Space, {C | S}, cmd("edit.selectAll")},
      {K::Home, {S}, act(Kind::ExtendToRowStart)},
      {K::Home, {C | S}, act(Kind::ExtendToStart)},
      {K::End, {C | S}, act(Kind::ExtendToEnd)},
      {K::PageUp, {A, A | S}, act(Kind::ScreenLeft)},
      {K::PageDown, {A, A | S}, act(Kind::ScreenRight)},
      {K::Comma, {C | S}, cmd("home.decreaseFontSize")},
      {K::Period, {C | S}, cmd("home.increaseFontSize")},
      {K::Backtick, {C | S}, cmd("home.numberFormat", R"({"format":"General"})")},
      {K::Minus, {C | S}, borders("none")},
      {K::Minus, {A | C, A | C | S}, act(Kind::Zoom, -10)},
      {K::Plus, {A | C, A | C | S}, act(Kind::Zoom, 10)},
      {K::Equals, {A}, cmd("formulas.autoSum")},
      {K::Equals, {A | C, A | C | S}, act(Kind::Zoom, 10)},
      {K::Semicolon, {C | S}, act(Kind::InsertTime)},
      {K::Quote, {C}, act(Kind::CopyFormulaAbove)},
      {K::Quote, {C | S}, act(Kind::CopyValueAbove)},
      {K::Num2, {C}, cmd("home.bold")},
      {K::Num3, {C}, cmd("home.italic")},
      {K::Num4, {C}, cmd("home.underline")},
      {K::Num5, {C}, cmd("home.strikethrough")},
      {K::Num7, {C | S}, borders("outside")},
      {K::Num8, {C | S}, cmd("selection.currentRegion")},
      {K::F, {C | S}, dlg("formatCells", R"({"tab":"Font"})")},
      {K::G, {C | S}, dlg("statistics")},
      {K::L, {C}, cmd("insert.table")},
      {K::L, {C | S}, cmd("data.filter")},
      {K::P, {C}, cmd("file.print")},
      {K::V, {A | C, A | C | S}, dlg("pasteSpecial")},
      {K::F1, {C}, cmd("view.collapseRibbon")},
      {K::F1, {A}, cmd("insert.chart")},
      {K::F1, {A | S}, cmd("home.insertSheet")},
      {K::F2, {S}, dlg("comment", R"({"threaded":false})")},
      {K::F2, {C | S}, dlg("comment", R"({"threaded":true})")},
      {K::F3, {S}, dlg("insertFunction")},
      {K::F3, {C}, dlg("nameManager")},
      {K::F3, {C | S}, cmd("formulas.createFromSelection")},
      {K::F4, {C}, cmd("file.close")},
      {K::F5, {0}, dlg("goTo")},
      {K::F5, {S}, dlg("find")},
      {K::F7, {0}, dlg("spelling")},
      {K::F9, {S}, cmd("formulas.calculateSheet")},
      {K::F9, {A | C, A | C | S}, cmd("formulas.calculateNow")},
      {K::F10, {S}, act(Kind::ContextMenu)},
      {K::F10, {A | S}, dlg("errorChecking")},
      {K::F11, {S}, cmd("home.insertSheet")},
      {K::F12, {0}, cmd("file.saveAs")},
  };
  // Digits 2 to 5 already have rows with Ctrl alone. The exact mask keeps them apart: Ctrl+2 is
  // mask 2 and gives bold, while Ctrl+Shift+2 is mask 6 and gives the time format.
  add_number_formats(t, {C | S});
  return t;
}

}  // namespace

// The command field is the system's main shortcut modifier: Command on macOS, Ctrl elsewhere. Off
// macOS a held Ctrl therefore sets both ctrl and command. The lookup below reads ctrl and mac_cmd
// and ignores command, so that one key is not counted twice.
Mods Mods::from(tk::Modifiers m, bool is_mac) {
  Mods out;
  out.alt = m.alt;
  out.shift = m.shift;
  out.ctrl = m.ctrl;
  out.mac_cmd = is_mac && m.super;
  out.command = is_mac ? m.super : m.ctrl;
  return out;
}

// Wraps the format code in JSON, so 0% becomes {"code":"0%"}. The code is inserted without
// escaping, so callers must pass text that can stand unchanged inside a JSON string.
KeyAction number_format(const std::string& code) {
  return {Kind::Command, "home.numberFormat", std::string(R"({"code":)") + "\"" + code + "\"}", 0};
}

// The preset is inserted as it stands, so "top" gives {"preset":"top"}; as above, it must need no
// JSON escaping.
KeyAction borders(const std::string& preset) {
  return {Kind::Command, "home.borders", std::string(R"({"preset":")") + preset + "\"}", 0};
}

// Finds the first row whose key matches and whose list holds exactly the pressed modifiers.
// Shift+F5 gives mask 4: the F5 row for mask 0 fails, the scan goes on, and the next F5 row opens
// the find dialog. No value means that the key has no binding here.
std::optional<KeyAction> lookup(tk::Key key, Mods m, bool is_mac) {
  // Both tables are built once, on the first call, whichever system is asked for. The macOS rows
  // copy kOptCmdOrCtrl, a global with its own run-time initialisation, so lookup must not be
  // called from another global's initialiser.
  static const std::vector<Row> mac = mac_rows();
  static const std::vector<Row> other = other_rows();
  int bits = (m.alt ? A : 0) | (m.ctrl ? C : 0) | (m.shift ? S : 0);
  if (is_mac) {
    // The Command bit joins the mask only here, so the tables for the other systems never see it.
    bits |= m.mac_cmd ? M : 0;
  } else if (m.mac_cmd) {
    return std::nullopt;  // no such key elsewhere
  }
  for (const Row& r : is_mac ? mac : other) {
    // A row with the right key but the wrong modifiers doesn't end the search, since a later row
    // for that key may still match.
    if (r.key != key) continue;
    for (int c : r.combos)
      if (c == bits) return r.action;
  }
  return std::nullopt;
}

}  // namespace cellwright_ui::keymap
