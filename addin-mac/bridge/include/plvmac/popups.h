// The helper's overlay popups on the bridge's side: their op lines drawn over
// the chart overlay, the pointer and keys sent to the helper while one is
// open, and the result of a pick carried out (a chart write, or nothing).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plvmac/platform.h"
#include "plvmac/plvmac.h"

namespace plvmac {

struct PopTarget {
  std::string name;
  platform::Rect rect;  // window coordinates
};

struct PopupView {
  std::vector<std::string> ops;  // non-empty: a popup is open
  platform::Rect rect;           // window coordinates
  std::vector<PopTarget> targets;
  std::optional<std::string> button;  // the card button that opened it
};
const PopupView& popup_view();
bool popup_open();

// Replaces the popup from an answer: its "o", "P" and "p" lines; an error, an
// "X" or a missing answer closes it.
void pop_answer(const std::optional<std::string>& answer);
// The chart's context menu for `element`, opened at a window location; false
// when the helper cannot draw overlay popups (the caller falls back to the
// native menu).
bool pop_context(const std::string& element, double wx, double wy);
// The popup of a card button whose action is a choice or a panel, under the
// button; the add-in's theme colours go with it.
void pop_list(const std::string& id, const std::string& px);
// The system colour panel for a button, starting at "#RRGGBB" (anything
// else: the panel's own colour); the colour chosen there is written.
void pop_colour_panel(const std::string& button, const std::string& start);
// Pointer events while a popup is open: true when taken.
bool pop_pointer(const plvmac_event& e);
// "up", "down", "left", "right", "tab", "backtab".
void pop_key(const std::string& name);
// Return, Enter or Space while a popup is open.
void pop_return();
void pop_close();
// A window pixel rectangle of the helper ("P" and "p" lines) in window
// coordinates.
platform::Rect pop_window_rect(double x0, double y0, double x1, double y1);

}  // namespace plvmac
