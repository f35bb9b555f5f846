// The overlay's own popups: the chart's context menu and the match-size
// menu, laid out and painted by the panels kit and sent as "o" lines with
// one target line per row and one bounding line. At most one popup is open
// per thread; the popup requests open, steer, pick from and close it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "plv_pptx_ui/kit/menu.h"
#include "plv_pptx_ui/paint.h"

namespace plv_pptx_mac_helper::chart {
struct Chart;
}

namespace plv_pptx_mac_helper::overlay {

namespace kmenu = plv_pptx_ui::kit::menu;

struct ContextPop {
  std::vector<kmenu::Item> rows;
  std::vector<std::uint32_t> menu_rows;  // per row, the chart's menu row it shows
  kmenu::Placed placed;
};
struct MatchPop {
  std::vector<kmenu::Item> rows;
  kmenu::Placed placed;
};
using Pop = std::variant<ContextPop, MatchPop>;

struct Popup {
  std::optional<std::size_t> hover;
  Pop content;
  double scale = 1;
  kmenu::Rect work;
  std::unique_ptr<Popup> previous;
};

// What a pick yields.
struct PickNothing {};
struct PickAction {
  std::uint32_t menu_row = 0;
};
struct PickMatch {
  std::uint32_t which = 0;  // 0 width, 1 height, 2 size
};
using PopPick = std::variant<PickNothing, PickAction, PickMatch>;

// The open popup of this thread (null when none is open).
Popup* open_popup();
// Takes the open popup out of its slot, leaving none open.
std::unique_ptr<Popup> take_popup();
// Stores a popup (null closes), dropping the one held before.
void store_popup(std::unique_ptr<Popup> popup);

// Opens the chart's context menu at (x, y) inside the work area, clear of
// the chart's toolbar card. False when the chart has no menu rows; nothing
// opens then and an open popup stays.
bool pop_context(const chart::Chart& chart, const kmenu::Rect& work, std::string& out, double x,
                 double y, double scale);
// Opens "Same width", "Same height", "Same size" at (x, y).
void pop_match(const kmenu::Rect& work, std::string& out, double x, double y, double scale);

// The entry under a point of the top popup, when it can be picked.
std::optional<std::size_t> pop_item(const Popup& popup, double x, double y);
// Whether the point lies inside the top popup's frame.
bool pop_inside(const Popup& popup, double x, double y);
// With a popup open: the hover follows the point and the popup is repainted.
void pop_hover(std::string& out, double x, double y);
// Arrow keys in a menu: one enabled row back or forth, not wrapping. False
// for a key the popup does not use.
bool pop_key(Popup& popup, std::string_view key);
// Picks entry `index`; the returned popup (the previous one, for menus
// none) is what the caller stores next.
std::pair<PopPick, std::unique_ptr<Popup>> pop_pick(std::unique_ptr<Popup> popup,
                                                    std::optional<std::size_t> index);
// The popup's "o" lines, its target lines and the "P" line of its bounds.
void pop_paint(const Popup& popup, std::string& out);

}  // namespace plv_pptx_mac_helper::overlay
