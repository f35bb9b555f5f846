// The overlay's own popups: the chart's context menu, the match-size menu,
// a toolbar button's choice list, its colour swatch panel and its panel of
// controls, laid out and painted by the panels kit and sent as "o" lines
// with one target line per entry and one bounding line. At most one popup is
// open per thread; a list or swatch panel opened from a control panel sits
// on top of it and hands back to it when it closes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "plv_pptx_ui/kit/controls.h"
#include "plv_pptx_ui/kit/menu.h"
#include "plv_pptx_ui/kit/swatches.h"
#include "plv_pptx_ui/paint.h"
#include "plv_pptx_ui_model/menus/toolbar_actions.h"

namespace plv_pptx_mac_helper::chart {
struct Chart;
}

namespace plv_pptx_mac_helper::overlay {

namespace kmenu = plv_pptx_ui::kit::menu;
namespace kswatch = plv_pptx_ui::kit::swatches;
namespace kcontrols = plv_pptx_ui::kit::controls;
namespace ta = plv_pptx_ui_model::menus::toolbar_actions;

// What a control panel shows: its controls' ids and enabled flags in
// control order, the kit's groups and their layout (boxes relative to the
// panel's top-left corner).
struct PanelContent {
  std::vector<std::string> ids;
  std::vector<bool> enabled;
  std::vector<kcontrols::Group> groups;
  kcontrols::Layout layout;
};

struct ControlPop {
  std::optional<std::size_t> focus;  // keyboard focus, a control index
  std::string button;                // the button that opened the panel
  std::optional<std::string> key;    // the toolbar's selection key
  std::vector<std::string> extra_ids;
  PanelContent content;
  double x = 0, y = 0;
};
struct ListPop {
  std::optional<std::size_t> checked;
  std::string button;
  std::vector<kmenu::Item> rows;
  std::vector<std::optional<std::size_t>> options;  // per row, the option it picks
  kmenu::Placed placed;
  struct Input {
    std::string title, text;
  };
  std::optional<Input> input;  // the typed-format row in front of the options
};
struct SwatchPop {
  std::string button;
  std::vector<kswatch::Section> sections;
  kswatch::Panel panel;
  std::optional<std::string> current;
};
struct ContextPop {
  std::vector<kmenu::Item> rows;
  std::vector<std::uint32_t> menu_rows;  // per row, the chart's menu row it shows
  kmenu::Placed placed;
};
struct MatchPop {
  std::vector<kmenu::Item> rows;
  kmenu::Placed placed;
};
using Pop = std::variant<ControlPop, ListPop, SwatchPop, ContextPop, MatchPop>;

struct Popup {
  std::optional<std::size_t> hover;
  Pop content;
  std::vector<std::string> colours;  // the presentation's, as the popup was opened with
  double scale = 1;
  kmenu::Rect work;
  std::unique_ptr<Popup> previous;
};

// What a pick yields.
struct PickNothing {};
struct PickInput {  // a text prompt for the button
  std::string button, title, text;
};
struct PickPress {
  std::string button;
  std::optional<std::size_t> option;
};
struct PickColour {
  std::string button, colour;
};
struct PickCustom {  // the system colour panel for the button
  std::string button;
  std::optional<std::string> current;
};
struct PickAction {
  std::uint32_t menu_row = 0;
};
struct PickMatch {
  std::uint32_t which = 0;  // 0 width, 1 height, 2 size
};
using PopPick =
    std::variant<PickNothing, PickInput, PickPress, PickColour, PickCustom, PickAction, PickMatch>;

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
// Opens the popup of the chart toolbar's button `id` against its box. False
// when the chart holds no toolbar, no button has the id or the button opens
// nothing; an open popup stays then.
bool pop_list(const chart::Chart& chart, std::string_view id, const kmenu::Rect& anchor,
              const kmenu::Rect& work, const std::vector<std::string>& colours, std::string& out,
              double scale);
// The popup a button opens: a swatch panel for a colour choice, a list for
// another choice, a control panel for a panel; none for anything else.
std::optional<Pop> pop_for(const ta::Button& button, const std::optional<std::string>& key,
                           const std::vector<std::string>& extra_ids,
                           const plv_json::Value& document, const std::vector<std::string>& colours,
                           double scale, const kmenu::Rect& anchor, const kmenu::Rect& work);
// The controls of a panel button; none when its action is no panel.
std::optional<PanelContent> panel_content(const ta::Button& button, double scale);

// The entry under a point of the top popup, when it can be picked.
std::optional<std::size_t> pop_item(const Popup& popup, double x, double y);
// Whether the point lies inside the top popup's frame.
bool pop_inside(const Popup& popup, double x, double y);
// With a popup open: the hover follows the point and the popup is repainted.
void pop_hover(std::string& out, double x, double y);
// A key in the popup ("up", "down", "left", "right", "tab", "backtab"):
// false for a key the popup does not use.
bool pop_key(Popup& popup, std::string_view key);
// Picks entry `index`; the returned popup is what the caller stores next
// (menus: none; lists and swatch panels: the panel under them; a control
// panel: itself, or a list opened over it).
std::pair<PopPick, std::unique_ptr<Popup>> pop_pick(std::unique_ptr<Popup> popup,
                                                    std::optional<std::size_t> index,
                                                    const chart::Chart& chart);
// Rebuilds the open control panel (the top popup, or the one under it) from
// the chart's toolbar; false, with every level closed, when its button is
// gone. Other popups are kept. The caller repaints.
bool pop_refresh(chart::Chart& chart);
// The popup's "o" lines, its target lines and the "P" line of its bounds.
void pop_paint(const Popup& popup, std::string& out);

}  // namespace plv_pptx_mac_helper::overlay
