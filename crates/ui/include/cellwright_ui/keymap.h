#pragma once
// The grid's key table: a key with its modifiers to a command, a dialog or one of the grid's
// own actions, on macOS and on other systems.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "cellwright_ui/tk.h"

namespace cellwright_ui {
class SheetApp;
}

namespace cellwright_ui::keymap {

// The five modifier flags; `command` is the macOS Command key on macOS and Ctrl elsewhere.
struct Mods {
  bool alt = false;
  bool ctrl = false;
  bool shift = false;
  bool mac_cmd = false;
  bool command = false;
  static Mods from(tk::Modifiers m, bool is_mac);
  friend bool operator==(const Mods&, const Mods&) = default;
};

struct KeyAction {
  enum class Kind : std::uint8_t {
    Command,
    Dialog,
    InsertDate,
    InsertTime,
    CopyFormulaAbove,
    CopyValueAbove,
    ExtendToStart,
    ExtendToEnd,
    ExtendToRowStart,
    ScreenRight,
    ScreenLeft,
    EditCell,
    ContextMenu,
    OpenDropDown,
    Zoom
  };
  Kind kind = Kind::Command;
  std::string id;             // Command, Dialog
  std::string params = "{}";  // JSON text
  int step = 0;               // Zoom
  friend bool operator==(const KeyAction&, const KeyAction&) = default;
};

std::optional<KeyAction> lookup(tk::Key key, Mods mods, bool is_mac);
KeyAction number_format(const std::string& code);
KeyAction borders(const std::string& preset);

// Starts in-cell editing with `text` as the whole content, the caret after it.
void edit_with(SheetApp& app, const std::string& text);
// Today's date ("m/d/yyyy") or the time ("h:mm AM/PM") as a cell entry.
std::string now_text(const SheetApp& app, bool time);

}  // namespace cellwright_ui::keymap
