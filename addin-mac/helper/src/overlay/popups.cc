// The open popup: its slot, hit tests, keys, picks and painting.
#include "plv_pptx_mac_helper/overlay/popups.h"

#include <algorithm>
#include <cmath>

#include "plv_pptx_mac_helper/chart_menus.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/chart_text.h"
#include "plv_pptx_mac_helper/overlay/lines.h"
#include "plv_pptx_ui/kit/context.h"
#include "plv_pptx_ui/kit/tokens.h"
#include "plv_pptx_ui/popup_model.h"

namespace plv_pptx_mac_helper::overlay {
namespace {

namespace pm = plv_pptx_ui::popup_model;
namespace kit = plv_pptx_ui::kit;

// Holds the open popup, one slot per thread, and serves its hit tests, keys, picks and painting. A
// popup opened from a control panel owns that panel through `previous`, and pick_in_panel keeps
// such a chain to two levels. A hit test yields an index into the popup's items; hover and keys
// store one, and pop_pick turns one into a result together with the popup that should remain.
// Since pop_pick consumes the popup it is given, the popup has to be taken from the slot first,
// and the returned one stored again if it is to stay open.
thread_local std::unique_ptr<Popup> g_pop;

// The rows and placed menu of the three menu-like kinds; null for the
// swatch and control panels.
const std::vector<kmenu::Item>* rows_of(const Popup& p) {
  if (const auto* c = std::get_if<ContextPop>(&p.content)) return &c->rows;
  if (const auto* m = std::get_if<MatchPop>(&p.content)) return &m->rows;
  if (const auto* l = std::get_if<ListPop>(&p.content)) return &l->rows;
  return nullptr;
}
// Must cover the same kinds as rows_of: pop_item dereferences this result once rows_of has given
// rows.
const kmenu::Placed* placed_of(const Popup& p) {
  if (const auto* c = std::get_if<ContextPop>(&p.content)) return &c->placed;
  if (const auto* m = std::get_if<MatchPop>(&p.content)) return &m->placed;
  if (const auto* l = std::get_if<ListPop>(&p.content)) return &l->placed;
  return nullptr;
}

// The last case assumes a control panel, and std::get throws for any other kind, so a new kind of
// popup needs its own branch above. A control panel's layout starts at its own origin, hence the
// added corner.
kmenu::Rect frame_of(const Popup& p) {
  if (const auto* placed = placed_of(p)) return placed->rect;
  if (const auto* s = std::get_if<SwatchPop>(&p.content)) return s->panel.rect;
  const auto& c = std::get<ControlPop>(p.content);
  return {c.x, c.y, c.x + c.content.layout.width, c.y + c.content.layout.height};
}

// A target name: the text, cleaned, with no blanks or TABs in it.
std::string target_name(std::string_view prefix, std::string_view label) {
  std::string name(prefix);
  // A label "Line color" under the prefix "list-" becomes "list-Line_color".
  for (char ch : chart::clean_utf8(label)) name += (ch == ' ' || ch == '\t') ? '_' : ch;
  return name;
}

void target_line(std::string& out, std::string_view name, double x0, double y0, double x1,
                 double y1) {
  // TABs separate the fields and a line break ends the record, so the name goes through field_text
  // before it is written.
  out += "p\t" + field_text(name) + "\t" + one(static_cast<float>(x0)) + "\t" +
         one(static_cast<float>(y0)) + "\t" + one(static_cast<float>(x1)) + "\t" +
         one(static_cast<float>(y1)) + "\n";
}

// One target per visible row of a menu that is not a separator.
void row_targets(const std::vector<kmenu::Item>& rows, const kmenu::Placed& placed, double scale,
                 std::string_view prefix, std::string& out) {
  // `first` and `visible` describe the scrolled window; rows outside it get no target.
  const std::size_t end = std::min(rows.size(), placed.first + placed.visible);
  for (std::size_t i = placed.first; i < end; ++i) {
    // Disabled rows and headers still get a target here; whether a row can be picked is settled by
    // `pickable`.
    if (rows[i].kind == kmenu::ItemKind::Separator) continue;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Rows with their own offset and height are placed relative to the first visible one. With the
    // menu's top at 100, an inset of 4, offsets 0, 24 and 48 and `first` at 1, row 2 starts at 100
    // + 4 + (48 - 24) = 128.
    if (i < placed.rows.size() && placed.first < placed.rows.size()) {
      x0 = placed.rect.x0 + placed.inset;
      x1 = placed.rect.x1 - placed.inset;
      y0 = placed.rect.y0 + placed.inset + (placed.rows[i].first - placed.rows[placed.first].first);
      y1 = y0 + placed.rows[i].second;
    } else {
      // Without row boxes the rows share one pitch, inside an edge of at least one pixel. At scale
      // 1.5 the edge is 2, so with the top at 100 and a pitch of 20, the third visible row runs
      // from 142 to 160 and the next starts at 162.
      const double px = std::max(std::round(scale), 1.0);
      x0 = placed.rect.x0 + px;
      x1 = placed.rect.x1 - px;
      y0 = placed.rect.y0 + px + static_cast<double>(i - placed.first) * placed.pitch;
      y1 = y0 + placed.pitch - px;
    }
    target_line(out, target_name(prefix, rows[i].label), x0, y0, x1, y1);
  }
}

// Appends one popup's drawing and then its targets, and widens `bounds` instead of setting it, so
// that two levels painted in turn end up with their common frame.
void paint_level(const Popup& p, std::string& out, kmenu::Rect& bounds) {
  // Fetched at each paint, so a repaint uses the palette current at that moment.
  const auto palette = kit::tokens::Palette::current();
  std::vector<plv_pptx_ui::paint::Op> ops;
  if (const auto* c = std::get_if<ContextPop>(&p.content)) {
    ops = kit::context::ops(c->rows, c->placed, p.hover, palette, p.scale);
  } else if (const auto* m = std::get_if<MatchPop>(&p.content)) {
    ops = kit::context::ops(m->rows, m->placed, p.hover, palette, p.scale);
  } else if (const auto* l = std::get_if<ListPop>(&p.content)) {
    ops = kmenu::ops(l->rows, l->placed, l->checked, p.hover, palette, p.scale);
  } else if (const auto* s = std::get_if<SwatchPop>(&p.content)) {
    ops = kswatch::ops(s->sections, s->panel, s->current, p.hover, std::nullopt, palette, p.scale);
  } else {
    const auto& c = std::get<ControlPop>(p.content);
    ops = kcontrols::ops(c.content.groups, c.content.layout, palette, p.hover, c.focus, p.scale,
                         c.x, c.y);
  }
  for (const auto& op : ops) op_line(out, op);
  const kmenu::Rect frame = frame_of(p);
  bounds.x0 = std::min(bounds.x0, frame.x0);
  bounds.y0 = std::min(bounds.y0, frame.y0);
  bounds.x1 = std::max(bounds.x1, frame.x1);
  bounds.y1 = std::max(bounds.y1, frame.y1);
  // The match-size menu has no named rows for the bridge to find.
  if (const auto* c = std::get_if<ContextPop>(&p.content)) {
    row_targets(c->rows, c->placed, p.scale, "menu-", out);
  } else if (const auto* l = std::get_if<ListPop>(&p.content)) {
    row_targets(l->rows, l->placed, p.scale, "list-", out);
  } else if (const auto* s = std::get_if<SwatchPop>(&p.content)) {
    for (const auto& box : s->panel.boxes) {
      const bool custom = box.target.kind == kswatch::Target::Kind::Custom;
      const auto& section = s->sections[box.target.section];
      // A colour's target is named by its normalized text, such as "#FF0000".
      const std::string name = custom || box.target.index >= section.colours.size()
                                   ? std::string("custom")
                                   : section.colours[box.target.index];
      target_line(out, target_name("", name), box.rect.x0, box.rect.y0, box.rect.x1, box.rect.y1);
    }
  } else if (const auto* cp = std::get_if<ControlPop>(&p.content)) {
    const auto& boxes = cp->content.layout.boxes;
    // Ids and boxes come from separate lists, so the loop stops at the shorter one.
    const std::size_t n = std::min(cp->content.ids.size(), boxes.size());
    for (std::size_t i = 0; i < n; ++i)
      target_line(out, target_name("", cp->content.ids[i]), boxes[i].x0 + cp->x,
                  boxes[i].y0 + cp->y, boxes[i].x1 + cp->x, boxes[i].y1 + cp->y);
  }
}

// Hit tests, arrow keys and picks share this rule, which keeps them agreed on the rows that count.
// Separators are refused by kind, headers through their `enabled` flag.
bool pickable(const kmenu::Item& row) {
  return row.enabled && row.kind != kmenu::ItemKind::Separator;
}

// One model row per menu row in the same order, so the index pm::step returns fits the menu
// directly. Labels and icons are left unset.
std::vector<pm::Row> model_rows(const std::vector<kmenu::Item>& rows) {
  std::vector<pm::Row> model;
  model.reserve(rows.size());
  for (const auto& r : rows) {
    pm::Row m;
    m.enabled = pickable(r);
    m.kind = r.kind == kmenu::ItemKind::Separator ? pm::Row::Kind::Separator
             : r.kind == kmenu::ItemKind::Header  ? pm::Row::Kind::Header
                                                  : pm::Row::Kind::Item;
    model.push_back(std::move(m));
  }
  return model;
}

// Tab and the arrows in a panel of controls. Left, right, Tab and Shift-Tab
// walk the enabled controls in order and wrap; up and down go by the boxes
// from the current control, and act as Tab and Shift-Tab without one.
bool panel_key(Popup& popup, ControlPop& panel, std::string_view key) {
  const bool forward = key == "tab" || key == "right";
  const bool back = key == "backtab" || key == "left";
  const bool down = key == "down", up = key == "up";
  if (!forward && !back && !down && !up) return false;
  // Keyboard focus wins over the pointer; without focus, the walk starts from the control under
  // the pointer.
  const auto current = panel.focus ? panel.focus : popup.hover;
  const auto& enabled = panel.content.enabled;
  std::optional<std::size_t> found;
  if ((down || up) && current) {
    std::vector<plv_pptx_ui::paint::Box> boxes;
    for (const auto& b : panel.content.layout.boxes)
      boxes.push_back({static_cast<float>(b.x0), static_cast<float>(b.y0), static_cast<float>(b.x1),
                       static_cast<float>(b.y1)});
    // Brings the boxes to the length of `enabled`, so that both lists cover the same indexes.
    boxes.resize(enabled.size());
    found = pm::vertical(boxes, enabled, *current, down);
  } else {
    found = pm::next(enabled, current, forward || down ? 1 : -1);
  }
  // When no control is found the current one stays, and if it came from the pointer it now becomes
  // the focus. The key counts as handled either way.
  panel.focus = found ? found : current;
  return true;
}

// A control's box on the overlay.
kmenu::Rect control_box(const ControlPop& panel, std::size_t i) {
  // Does no range check: the caller has to make sure that the layout has a box at `i`.
  const auto& b = panel.content.layout.boxes[i];
  return {b.x0 + panel.x, b.y0 + panel.y, b.x1 + panel.x, b.y1 + panel.y};
}

std::pair<PopPick, std::unique_ptr<Popup>> pick_in_panel(std::unique_ptr<Popup> popup,
                                                         std::size_t index,
                                                         const chart::Chart& chart) {
  // The control's button is looked up afresh by id in the chart's present toolbar rows, as these
  // may have changed since the panel was opened.
  auto& panel = std::get<ControlPop>(popup->content);
  const ta::Button* button =
      index < panel.content.ids.size() && chart.toolbar_state
          ? chart::find_button(chart.toolbar_state->rows, panel.content.ids[index])
          : nullptr;
  // A control whose button is gone picks nothing; the panel stays.
  if (!button) return {PickNothing{}, std::move(popup)};
  // A Set press and a Text request leave the panel open by handing it back with the result.
  if (button->act.is<ta::Act::Set>())
    return {PickPress{button->id, std::nullopt}, std::move(popup)};
  if (const auto* text = button->act.get<ta::Act::Text>())
    return {PickInput{button->id, button->label, text->current}, std::move(popup)};
  // The index test also protects control_box below, which reads the box at that index.
  if (!button->act.is<ta::Act::Choose>() || index >= panel.content.layout.boxes.size())
    return {PickNothing{}, std::move(popup)};
  // The new popup is anchored to the control's own box and takes the panel's colours, scale and
  // work area.
  auto content = pop_for(*button, panel.key, panel.extra_ids, chart.document, popup->colours,
                         popup->scale, control_box(panel, index), popup->work);
  if (!content) return {PickNothing{}, std::move(popup)};
  auto top = std::make_unique<Popup>();
  top->content = std::move(*content);
  top->colours = popup->colours;
  top->scale = popup->scale;
  top->work = popup->work;
  // Drops whatever lay under the panel, so the chain stays at two levels. pop_paint and
  // pop_refresh look no further than one `previous`.
  popup->previous.reset();
  top->previous = std::move(popup);
  return {PickNothing{}, std::move(top)};
}

}  // namespace

// A borrowed pointer: it must not be used once the slot's popup has been replaced or destroyed.
Popup* open_popup() { return g_pop.get(); }
// Moving from the unique_ptr leaves the slot empty, so no popup is open until one is stored again.
std::unique_ptr<Popup> take_popup() { return std::move(g_pop); }
// Destroys the popup held before, along with the panel beneath it; storing null closes everything.
void store_popup(std::unique_ptr<Popup> popup) { g_pop = std::move(popup); }

std::optional<std::size_t> pop_item(const Popup& popup, double x, double y) {
  if (const auto* rows = rows_of(popup)) {
    const auto at = placed_of(popup)->at(x, y, popup.scale);
    if (!at || *at >= rows->size() || !pickable((*rows)[*at])) return std::nullopt;
    return at;
  }
  if (const auto* s = std::get_if<SwatchPop>(&popup.content)) return s->panel.at(x, y);
  const auto& c = std::get<ControlPop>(popup.content);
  const auto& boxes = c.content.layout.boxes;
  const std::size_t n = std::min(boxes.size(), c.content.enabled.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto& b = boxes[i];
    // Left and top edges count, right and bottom do not: a control from 10 to 30 takes 10 but not
    // 30, so two that share an edge cannot both match.
    if (x >= b.x0 + c.x && x < b.x1 + c.x && y >= b.y0 + c.y && y < b.y1 + c.y) {
      // A disabled control ends the search instead of letting a later box claim the point.
      if (!c.content.enabled[i]) return std::nullopt;
      return i;
    }
  }
  return std::nullopt;
}

// Tests the top popup alone; a point over the panel it was opened from counts as outside.
bool pop_inside(const Popup& popup, double x, double y) {
  const auto r = frame_of(popup);
  return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
}

void pop_hover(std::string& out, double x, double y) {
  if (!g_pop) return;
  // A point over nothing pickable clears the hover. The repaint follows even when the item is
  // unchanged.
  g_pop->hover = pop_item(*g_pop, x, y);
  pop_paint(*g_pop, out);
}

// Moves the hover or focus without painting, which is left to the caller. False means the key was
// not one of those handled here, for instance "enter".
bool pop_key(Popup& popup, std::string_view key) {
  if (auto* panel = std::get_if<ControlPop>(&popup.content)) return panel_key(popup, *panel, key);
  std::int32_t dx = 0, dy = 0;
  if (key == "left") dx = -1;
  if (key == "right") dx = 1;
  if (key == "up") dy = -1;
  if (key == "down") dy = 1;
  if (dx == 0 && dy == 0) return false;
  if (const auto* s = std::get_if<SwatchPop>(&popup.content)) {
    popup.hover = s->panel.step(popup.hover, dx, dy);
    return true;
  }
  // Menus and lists: one enabled row back or forth, not wrapping.
  popup.hover = pm::step(model_rows(*rows_of(popup)), popup.hover, dx + dy < 0 ? -1 : 1, 1);
  return true;
}

// Takes ownership and returns the pick with the popup to keep open, null when all should close.
// Without an index, a control panel stays as it is, while a list or swatch panel gives way to its
// `previous` and a menu closes.
std::pair<PopPick, std::unique_ptr<Popup>> pop_pick(std::unique_ptr<Popup> popup,
                                                    std::optional<std::size_t> index,
                                                    const chart::Chart& chart) {
  if (!popup) return {PickNothing{}, nullptr};
  if (std::holds_alternative<ControlPop>(popup->content)) {
    if (!index) return {PickNothing{}, std::move(popup)};
    return pick_in_panel(std::move(popup), *index, chart);
  }
  // Lists and swatch panels hand back to the panel they were opened from;
  // menus close with everything under them.
  auto previous = std::move(popup->previous);
  // `previous` has already been moved out, so the panel survives when `popup` is destroyed on
  // return.
  if (const auto* l = std::get_if<ListPop>(&popup->content)) {
    if (!index || *index >= l->rows.size()) return {PickNothing{}, std::move(previous)};
    // Has to come before the option test below: the typed row's option is empty and would pick
    // nothing there.
    if (l->input && *index == 0)
      return {PickInput{l->button, l->input->title, l->input->text}, std::move(previous)};
    if (!pickable(l->rows[*index]) || *index >= l->options.size() || !l->options[*index])
      return {PickNothing{}, std::move(previous)};
    return {PickPress{l->button, l->options[*index]}, std::move(previous)};
  }
  if (const auto* s = std::get_if<SwatchPop>(&popup->content)) {
    if (!index || *index >= s->panel.boxes.size()) return {PickNothing{}, std::move(previous)};
    const auto& target = s->panel.boxes[*index].target;
    // Handled ahead of the range checks, as a custom target needs no colour from its section.
    if (target.kind == kswatch::Target::Kind::Custom)
      return {PickCustom{s->button, s->current}, std::move(previous)};
    if (target.section >= s->sections.size() ||
        target.index >= s->sections[target.section].colours.size())
      return {PickNothing{}, std::move(previous)};
    return {PickColour{s->button, s->sections[target.section].colours[target.index]},
            std::move(previous)};
  }
  // Context and match-size menus are the kinds left here, so rows_of is not null. `previous` is
  // not handed back and goes with the popup.
  const auto* rows = rows_of(*popup);
  if (!index || *index >= rows->size() || !pickable((*rows)[*index]))
    return {PickNothing{}, nullptr};
  if (const auto* c = std::get_if<ContextPop>(&popup->content)) {
    if (*index >= c->menu_rows.size()) return {PickNothing{}, nullptr};
    return {PickAction{c->menu_rows[*index]}, nullptr};
  }
  if (*index > 2) return {PickNothing{}, nullptr};
  return {PickMatch{static_cast<std::uint32_t>(*index)}, nullptr};
}

// Rebuilds an open control panel from the chart's present toolbar and tells whether a popup is
// still open. Popups without a control panel are left as they are and give true.
bool pop_refresh(chart::Chart& chart) {
  if (!g_pop) return false;
  Popup* level = std::holds_alternative<ControlPop>(g_pop->content) ? g_pop.get()
                 : g_pop->previous && std::holds_alternative<ControlPop>(g_pop->previous->content)
                     ? g_pop->previous.get()
                     : nullptr;
  if (!level) return true;
  // The chart is asked for the toolbar before the button is looked up, so the lookup reads the
  // state that call leaves behind.
  auto& panel = std::get<ControlPop>(level->content);
  (void)chart.toolbar(panel.key, panel.extra_ids);
  const ta::Button* button =
      chart.toolbar_state ? chart::find_button(chart.toolbar_state->rows, panel.button) : nullptr;
  auto content = button ? panel_content(*button, level->scale) : std::nullopt;
  // When the panel's button is gone or no longer has a table, the whole popup closes, including a
  // list open above the panel.
  if (!content) {
    g_pop.reset();
    return false;
  }
  const std::size_t n = content->ids.size();
  // Focus and hover are positions, so they may point past a shorter panel. Going from five
  // controls to three, index 4 is dropped and index 2 kept.
  if (panel.focus && *panel.focus >= n) panel.focus.reset();
  if (level->hover && *level->hover >= n) level->hover.reset();
  // The content is replaced but the corner is not recomputed, so the panel stays where it was
  // opened.
  panel.content = std::move(*content);
  return true;
}

void pop_paint(const Popup& popup, std::string& out) {
  // Starts inside out so that the first frame sets all four edges. A panel spanning 10 to 110 and
  // a list spanning 90 to 200 give 10 to 200.
  kmenu::Rect bounds{1e300, 1e300, -1e300, -1e300};
  // The lower level is written first, which puts the top popup's drawing after it; the common
  // frame can only be written once both are done.
  if (popup.previous) paint_level(*popup.previous, out, bounds);
  paint_level(popup, out, bounds);
  out += "P\t" + one(static_cast<float>(bounds.x0)) + "\t" + one(static_cast<float>(bounds.y0)) +
         "\t" + one(static_cast<float>(bounds.x1)) + "\t" + one(static_cast<float>(bounds.y1)) +
         "\n";
}

}  // namespace plv_pptx_mac_helper::overlay
