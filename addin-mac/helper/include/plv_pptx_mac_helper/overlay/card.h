// The floating toolbar card of the open chart: its rows laid out as
// controls near the selection, written as "o" lines (its drawing) and one
// "C" line per control, cached in the chart session while nothing that
// shapes it changes, and its keyboard focus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plv_pptx_ui/kit/controls.h"
#include "plv_pptx_ui/kit/tokens.h"
#include "plv_pptx_ui/paint.h"
#include "plv_pptx_ui_model/menus/toolbar_actions.h"

namespace plv_pptx_ui::overlay_model {
class OverlayState;
}  // namespace plv_pptx_ui::overlay_model

namespace plv_pptx_mac_helper::chart {
struct Chart;
}  // namespace plv_pptx_mac_helper::chart

namespace plv_pptx_mac_helper::overlay {

namespace toolbar_actions = plv_pptx_ui_model::menus::toolbar_actions;
using PixelBox = plv_pptx_ui::paint::Box;

// The add-in's settings file, whose "toolbar_layout" chooses the card's
// layout; start-up sets it on the main thread (none: the card layout).
extern std::optional<std::filesystem::path> SETTINGS;

// "card": groups side by side; "list": one vertical list.
enum class Layout : std::uint8_t { Card, List };

// Text widths in the interface font, in device pixels: what every surface
// the overlay draws with the kit measures with.
plv_pptx_ui::kit::controls::Measure ui_measure();

// The layout the settings file chooses. The file is read again only when
// its modification time or size changes; one that is missing, larger than
// 64 KiB or no JSON gives the card layout.
Layout layout_setting();

// ---- What the card draws with ----------------------------------------------------

// One group of the card: a row's label and its buttons.
struct CardGroup {
  std::string label;
  std::vector<const toolbar_actions::Button*> buttons;
};

// The native control a button becomes: its kit control kind number (1, 2, 3, 12, 13
// and 14 combo boxes, 5 a colour swatch, 9 and 10 toggle buttons, 15 a
// check box, 20 a slider, 0 a plain button) and its flags.
struct ControlSpec {
  std::uint8_t kind = 0;
  bool enabled = true;
  bool checked = false;
};

// One laid-out control: its group, its place in the group and its box
// relative to the card's top-left corner.
struct LaidControl {
  std::size_t group = 0, index = 0;
  PixelBox box;
};

struct Laid {
  std::vector<LaidControl> controls;  // in card order
  float width = 0, height = 0;
  // What the kit laid out, kept for painting the same controls.
  std::vector<plv_pptx_ui::kit::controls::Group> kit_groups;
  plv_pptx_ui::kit::controls::Layout kit_layout;
};

// The colour tokens of the natively drawn interface; `name` tells palettes
// apart in the card's signature.
struct Palette {
  std::string name;
  plv_pptx_ui::kit::tokens::Palette tokens;
};

// The panels kit's card controls and the toolbar model's groups and native
// specs, behind one seam so that tests can count layouts. The one in place
// lays the card out and paints it with the kit, measuring its texts in the
// interface font.
class CardKit {
 public:
  virtual ~CardKit() = default;
  virtual std::vector<CardGroup> groups_of(const std::vector<toolbar_actions::Row>& rows) = 0;
  virtual ControlSpec spec_of(const toolbar_actions::Button& button) = 0;
  // Label and value as the accessibility layer reads them; `group` is the
  // button's row.
  virtual std::string spoken(const CardGroup& group, const toolbar_actions::Button& button) = 0;
  virtual Palette palette() = 0;
  virtual Laid lay_out(const std::vector<CardGroup>& groups, Layout layout, double scale) = 0;
  // The paint operations of the laid-out card placed at (x, y).
  virtual std::vector<plv_pptx_ui::paint::Op> ops(const std::vector<CardGroup>& groups,
                                                  const Laid& laid, const Palette& palette,
                                                  std::optional<std::size_t> focus, double scale,
                                                  float x, float y) = 0;
};
CardKit& card_kit();
// Replaces the kit (null: the one in place), for tests.
void use_card_kit(CardKit* kit);

// From `focus` (none: before the first, or after the last when stepping
// back), the next enabled control `step` (1 or -1) away, wrapping around;
// none when no control is enabled.
std::optional<std::size_t> next_enabled(const std::vector<ControlSpec>& specs,
                                        std::optional<std::size_t> focus, int step);

// ---- The card record of a chart session -------------------------------------------

// A control of the last card in card order, as the keyboard needs it.
struct CardStop {
  std::string id;
  ControlSpec spec;
  bool opens_popup = false;  // its action is a choice or a panel
};

struct CardRecord {
  std::optional<std::size_t> focus;  // position in `stops`
  std::vector<CardStop> stops;
  std::string signature;
  std::string text;
  std::optional<std::string> family;
  float x = 0, y = 0;
  std::optional<PixelBox> anchor;
  double scale = 0;
  std::optional<double> placed_ms;
  PixelBox rect;
};

// Moves the focus to the next (or previous) enabled control, wrapping;
// whether a control has the focus now. Without controls: false, unchanged.
bool card_tab(CardRecord& record, bool backwards);
// The focus moved to the first or last enabled control.
bool card_home(CardRecord& record);
bool card_end(CardRecord& record);
std::optional<std::string> card_focused(const CardRecord& record);
bool card_focused_list(const CardRecord& record);

// The card's top-left corner: above the anchor for the card layout, beside
// the chart or the selected elements for the list layout, kept in the pane.
std::pair<float, float> place(const PixelBox& anchor, const PixelBox& element_box,
                              bool around_chart, Layout layout, float card_width, float card_height,
                              double scale, float pane_width, float pane_height);

// Writes the card of the open chart, or nothing, and updates the chart
// session's card record. `now_ms` stamps a fresh placement.
void card(const plv_pptx_ui::overlay_model::OverlayState& state, chart::Chart& chart,
          std::int32_t pane_width, std::int32_t pane_height, std::string& out, double scale,
          double now_ms);

}  // namespace plv_pptx_mac_helper::overlay
