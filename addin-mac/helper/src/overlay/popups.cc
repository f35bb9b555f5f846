#include "plv_pptx_mac_helper/overlay/popups.h"

#include <algorithm>
#include <cmath>

#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/chart_text.h"
#include "plv_pptx_mac_helper/coretext.h"
#include "plv_pptx_mac_helper/overlay/lines.h"
#include "plv_pptx_ui/kit/context.h"
#include "plv_pptx_ui/kit/icons.h"
#include "plv_pptx_ui/kit/tokens.h"
#include "plv_pptx_ui/popup_model.h"

namespace plv_pptx_mac_helper::overlay {
namespace {

namespace pm = plv_pptx_ui::popup_model;
namespace kit = plv_pptx_ui::kit;

thread_local std::unique_ptr<Popup> g_pop;

kmenu::Measure measure() {
  return [](std::string_view text, std::uint32_t weight, double size) {
    return coretext::ui_text_width(
        text, static_cast<std::uint16_t>(std::min<std::uint32_t>(weight, 1000)), size);
  };
}

kmenu::Item item_of(const pm::Row& row) {
  kmenu::Item item;
  item.label = row.label;
  item.enabled = row.enabled;
  item.kind = row.kind == pm::Row::Kind::Header      ? kmenu::ItemKind::Header
              : row.kind == pm::Row::Kind::Separator ? kmenu::ItemKind::Separator
                                                     : kmenu::ItemKind::Plain;
  item.checked = row.checked.value_or(false);
  if (row.icon) {
    const auto& table = pm::menu_icons();
    if (*row.icon < table.size()) item.icon = kit::icons::named(table[*row.icon].name);
  }
  return item;
}

const std::vector<kmenu::Item>& rows_of(const Popup& p) {
  if (const auto* c = std::get_if<ContextPop>(&p.content)) return c->rows;
  return std::get<MatchPop>(p.content).rows;
}
const kmenu::Placed& placed_of(const Popup& p) {
  if (const auto* c = std::get_if<ContextPop>(&p.content)) return c->placed;
  return std::get<MatchPop>(p.content).placed;
}

// A target name: the row's text, cleaned, with no blanks or TABs in it.
std::string target_name(std::string_view prefix, std::string_view label) {
  std::string name(prefix);
  for (char ch : chart::clean_utf8(label)) name += (ch == ' ' || ch == '\t') ? '_' : ch;
  return name;
}

void paint_level(const Popup& p, std::string& out, kmenu::Rect& bounds) {
  const auto palette = kit::tokens::Palette::current();
  const auto& rows = rows_of(p);
  const auto& placed = placed_of(p);
  for (const auto& op : kit::context::ops(rows, placed, p.hover, palette, p.scale))
    op_line(out, op);
  bounds.x0 = std::min(bounds.x0, placed.rect.x0);
  bounds.y0 = std::min(bounds.y0, placed.rect.y0);
  bounds.x1 = std::max(bounds.x1, placed.rect.x1);
  bounds.y1 = std::max(bounds.y1, placed.rect.y1);
  // The match-size menu has no named rows for the bridge to find.
  if (!std::holds_alternative<ContextPop>(p.content)) return;
  const std::size_t end = std::min(rows.size(), placed.first + placed.visible);
  for (std::size_t i = placed.first; i < end; ++i) {
    if (rows[i].kind == kmenu::ItemKind::Separator) continue;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (i < placed.rows.size() && placed.first < placed.rows.size()) {
      x0 = placed.rect.x0 + placed.inset;
      x1 = placed.rect.x1 - placed.inset;
      y0 = placed.rect.y0 + placed.inset + (placed.rows[i].first - placed.rows[placed.first].first);
      y1 = y0 + placed.rows[i].second;
    } else {
      const double px = std::max(std::round(p.scale), 1.0);
      x0 = placed.rect.x0 + px;
      x1 = placed.rect.x1 - px;
      y0 = placed.rect.y0 + px + static_cast<double>(i - placed.first) * placed.pitch;
      y1 = y0 + placed.pitch - px;
    }
    out += "p\t" + field_text(target_name("menu-", rows[i].label)) + "\t" +
           one(static_cast<float>(x0)) + "\t" + one(static_cast<float>(y0)) + "\t" +
           one(static_cast<float>(x1)) + "\t" + one(static_cast<float>(y1)) + "\n";
  }
}

bool pickable(const kmenu::Item& row) {
  return row.enabled && row.kind != kmenu::ItemKind::Separator;
}

}  // namespace

Popup* open_popup() { return g_pop.get(); }
std::unique_ptr<Popup> take_popup() { return std::move(g_pop); }
void store_popup(std::unique_ptr<Popup> popup) { g_pop = std::move(popup); }

bool pop_context(const chart::Chart& chart, const kmenu::Rect& work, std::string& out, double x,
                 double y, double scale) {
  auto [rows, menu_rows] = pm::rows(chart.menu_items);
  if (rows.empty()) return false;
  ContextPop c;
  for (const auto& r : rows) c.rows.push_back(item_of(r));
  c.menu_rows = std::move(menu_rows);
  std::optional<kmenu::Rect> avoid;
  const auto& card = chart.card.rect;
  if (card.x1 > card.x0 && card.y1 > card.y0)
    avoid = kmenu::Rect{card.x0, card.y0, card.x1, card.y1};
  c.placed = kit::context::place_avoiding(c.rows, work, avoid, measure(), x, y, scale);
  auto p = std::make_unique<Popup>();
  p->content = std::move(c);
  p->scale = scale;
  p->work = work;
  pop_paint(*p, out);
  g_pop = std::move(p);
  return true;
}

void pop_match(const kmenu::Rect& work, std::string& out, double x, double y, double scale) {
  MatchPop m;
  for (const char* label : {"Same width", "Same height", "Same size"}) {
    kmenu::Item item;
    item.label = label;
    m.rows.push_back(std::move(item));
  }
  m.placed = kit::context::place(m.rows, work, measure(), x, y, scale);
  auto p = std::make_unique<Popup>();
  p->content = std::move(m);
  p->scale = scale;
  p->work = work;
  pop_paint(*p, out);
  g_pop = std::move(p);
}

std::optional<std::size_t> pop_item(const Popup& popup, double x, double y) {
  const auto& rows = rows_of(popup);
  const auto at = placed_of(popup).at(x, y, popup.scale);
  if (!at || *at >= rows.size() || !pickable(rows[*at])) return std::nullopt;
  return at;
}

bool pop_inside(const Popup& popup, double x, double y) {
  const auto& r = placed_of(popup).rect;
  return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
}

void pop_hover(std::string& out, double x, double y) {
  if (!g_pop) return;
  g_pop->hover = pop_item(*g_pop, x, y);
  pop_paint(*g_pop, out);
}

bool pop_key(Popup& popup, std::string_view key) {
  std::int64_t direction = 0;
  if (key == "up" || key == "left") direction = -1;
  if (key == "down" || key == "right") direction = 1;
  if (direction == 0) return false;
  const auto& rows = rows_of(popup);
  std::vector<pm::Row> model;
  for (const auto& r : rows) {
    pm::Row m;
    m.enabled = r.enabled;
    m.kind = r.kind == kmenu::ItemKind::Separator ? pm::Row::Kind::Separator
             : r.kind == kmenu::ItemKind::Header  ? pm::Row::Kind::Header
                                                  : pm::Row::Kind::Item;
    model.push_back(std::move(m));
  }
  popup.hover = pm::step(model, popup.hover, direction, 1);
  return true;
}

std::pair<PopPick, std::unique_ptr<Popup>> pop_pick(std::unique_ptr<Popup> popup,
                                                    std::optional<std::size_t> index) {
  if (!popup) return {PickNothing{}, nullptr};
  // Both menus close on every pick, their previous popup with them.
  const auto& rows = rows_of(*popup);
  if (!index || *index >= rows.size() || !pickable(rows[*index])) return {PickNothing{}, nullptr};
  if (const auto* c = std::get_if<ContextPop>(&popup->content)) {
    if (*index >= c->menu_rows.size()) return {PickNothing{}, nullptr};
    return {PickAction{c->menu_rows[*index]}, nullptr};
  }
  if (*index > 2) return {PickNothing{}, nullptr};
  return {PickMatch{static_cast<std::uint32_t>(*index)}, nullptr};
}

void pop_paint(const Popup& popup, std::string& out) {
  kmenu::Rect bounds{1e300, 1e300, -1e300, -1e300};
  if (popup.previous) paint_level(*popup.previous, out, bounds);
  paint_level(popup, out, bounds);
  out += "P\t" + one(static_cast<float>(bounds.x0)) + "\t" + one(static_cast<float>(bounds.y0)) +
         "\t" + one(static_cast<float>(bounds.x1)) + "\t" + one(static_cast<float>(bounds.y1)) +
         "\n";
}

}  // namespace plv_pptx_mac_helper::overlay
