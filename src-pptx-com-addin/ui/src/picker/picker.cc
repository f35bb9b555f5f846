/*
 * Lays out, paints and operates the "New chart" card, where the user picks chart defaults and then
 * a chart type or template. The layout helpers compute positions from the lists, and controls
 * turns them into labelled areas that hit, key and ops share, so painting and input agree. click
 * and key change the chosen set, tab, page and focus, and return an Action that tells the caller
 * to redraw, insert or close; the insertion itself isn't done here. Positions are in card units
 * until ops applies the origin and scale.
 */
#include <algorithm>
#include <cmath>

#include "plv_base/utf8.h"
#include "plv_pptx_engine/chart/chart.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_ui/picker.h"

namespace plv_pptx_ui::picker {
namespace {

using paint::Rgba;

// One row of the set list; y is the top of the row itself, below the heading space if it has one.
struct Row {
  std::string heading;  // may be empty: a gap without a visible heading
  bool has_heading = false;
  double y = 0;
};

// Where the set rows go: headings between groups, a gap before "Plain chart".
std::vector<Row> set_rows(const std::vector<SetEntry>& sets) {
  std::vector<Row> rows;
  double y = 72;
  std::optional<Group> previous;
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const SetEntry& e = sets[i];
    Row row;
    // The first row gets heading space even without a group, so the list starts at 96: 72 plus 24.
    // A second row of the same group follows at 124, the first of a new group at 148.
    if (i == 0) {
      row.has_heading = true;
      row.heading = e.group ? e.group->title() : std::string();
    } else if (!e.group) {
      // An entry without a group opens a gap only after a grouped one. `previous` is then empty,
      // so further entries of this kind follow without a gap.
      row.has_heading = previous.has_value();
    } else if (!previous || !(*previous == *e.group)) {
      row.has_heading = true;
      row.heading = e.group->title();
    }
    if (row.has_heading) {
      y += 24;
      previous = e.group;
    }
    row.y = y;
    rows.push_back(std::move(row));
    y += 28;
  }
  return rows;
}

struct Tile {
  std::size_t index;  // into chart types, or into all templates
  double left, top, right, bottom;
  std::string caption;
};
struct Heading {
  std::string text;
  double y;
};
struct Tiles {
  std::vector<Heading> headings;
  std::vector<Tile> tiles;
  double bottom = 0;  // the largest tile bottom, 0 without tiles
};

// Two columns of tiles, every group starting on a row of its own.
Tiles lay_tiles(const std::vector<std::pair<std::string, std::string>>& entries,
                std::size_t first_index) {
  Tiles out;
  double y = 110;
  int column = 0;
  std::optional<std::string> previous;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& [group, caption] = entries[i];
    // Only the previous entry's group is compared, so entries of a group have to be adjacent to
    // share one heading.
    if (!previous || *previous != group) {
      // A left tile doesn't advance y, so a half-filled row must be closed before the next
      // heading, or the heading would overlap it.
      if (column == 1) y += 38;
      out.headings.push_back({group, y});
      y += 24;
      column = 0;
      previous = group;
    }
    // The columns start at 260 and 444. Tiles are 176 wide and 30 high with gaps of 8, hence the
    // row step of 38.
    const double left = 260 + 184 * column;
    out.tiles.push_back({first_index + i, left, y, left + 176, y + 30, caption});
    out.bottom = std::max(out.bottom, y + 30);
    if (column == 1) y += 38;
    column ^= 1;
  }
  return out;
}

Tiles type_tiles(const std::vector<ChartType>& types) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const auto& t : types) entries.emplace_back(t.group, t.label);
  return lay_tiles(entries, 0);
}

// The tile indexes count through the whole list, not the page, so click can use them directly. A
// page past the end gives no tiles.
Tiles template_tiles(const std::vector<templates::Template>& list, std::size_t page) {
  std::vector<std::pair<std::string, std::string>> entries;
  const std::size_t first = page * kPerPage;
  for (std::size_t i = first; i < std::min(first + kPerPage, list.size()); ++i) {
    entries.emplace_back(list[i].group, list[i].name);
  }
  return lay_tiles(entries, first);
}

// Counts characters, not bytes, so a multi-byte character isn't split. 28 characters stay whole;
// 29 become 27 and an ellipsis, which makes 28 again.
std::string cut_caption(const std::string& text) {
  if (plv_base::utf8::char_count(text) <= 28) return text;
  return std::string(plv_base::utf8::prefix(text, 27)) + "\xE2\x80\xA6";
}

}  // namespace

std::vector<ChartType> chart_types() {
  std::vector<ChartType> out;
  for (const auto& k : plv_pptx_engine::document::kChartKinds) {
    const ChartType t{std::string(k.category), std::string(k.type), std::string(k.label)};
    auto doc = plv_pptx_engine::document::document_for(t.id);
    // Lists only kinds for which a document can be made and drawn. The null check must come first,
    // as the document is dereferenced after it.
    if (doc && plv_pptx_engine::chart::drawable(*doc)) out.push_back(t);
  }
  return out;
}

Picker Picker::make(std::vector<SetEntry> sets, std::vector<ChartType> types,
                    std::vector<templates::Template> list,
                    const std::optional<std::string>& remembered) {
  Picker p;
  p.sets = std::move(sets);
  p.types = std::move(types);
  p.templates = std::move(list);
  if (remembered) {
    for (std::size_t i = 0; i < p.sets.size(); ++i) {
      // A remembered id that is no longer among the sets leaves `chosen` at its initial value.
      if (p.sets[i].id == remembered) {
        p.chosen = i;
        break;
      }
    }
  }
  return p;
}

// Rounds up, so a partly filled last page counts. An empty list gives 0 pages, which is why
// callers guard their use of pages() - 1.
std::size_t Picker::pages() const { return (templates.size() + kPerPage - 1) / kPerPage; }

// Takes the tallest of the set list, the type tiles and every template page, so the card keeps its
// size when the tab or page changes. The 72 units added at the end hold the bottom row of buttons.
// With all lists empty the height is 134 + 72 = 206.
double Picker::height() const {
  const auto rows = set_rows(sets);
  const double set_bottom = rows.empty() ? 60 : rows.back().y + 28;
  const double type_bottom = std::max(60.0, type_tiles(types).bottom);
  double template_bottom = 134;
  for (std::size_t page_i = 0; page_i < std::max<std::size_t>(pages(), 1); ++page_i) {
    const double b = template_tiles(templates, page_i).bottom;
    template_bottom = std::max(template_bottom, b == 0 ? 60 : b);
  }
  return std::max({set_bottom, type_bottom, template_bottom}) + 16 + 56;
}

// The order of this list is also the keyboard order and the order in which hit searches: sets,
// tabs, tiles, page buttons, Close. ops relies on the tiles keeping their layout order.
std::vector<Control> Picker::controls() const {
  std::vector<Control> out;
  const auto rows = set_rows(sets);
  // Each area is 28 high although the row is painted 26 high, so there is no dead strip between
  // two rows.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    out.push_back({{Item::Kind::Set, i},
                   20,
                   rows[i].y,
                   240,
                   rows[i].y + 28,
                   "Chart defaults: " + sets[i].label});
  }
  out.push_back({{Item::Kind::Tab, 0}, 260, 72, 380, 102, "Chart types"});
  out.push_back({{Item::Kind::Tab, 1}, 388, 72, 508, 102, "Templates"});
  const bool on_types = tab == 0;
  const Tiles tiles = on_types ? type_tiles(types) : template_tiles(templates, page);
  for (const Tile& t : tiles.tiles) {
    out.push_back({{on_types ? Item::Kind::ChartType : Item::Kind::Template, t.index},
                   t.left,
                   t.top,
                   t.right,
                   t.bottom,
                   (on_types ? "Insert " : "Insert template ") + t.caption});
  }
  const double h = height();
  // A page button exists only while there is a page to go to, so the focused button can disappear
  // after a click.
  if (!on_types && pages() >= 2) {
    if (page > 0)
      out.push_back({{Item::Kind::PreviousPage, 0}, 260, h - 43, 356, h - 13, "Previous page"});
    if (page + 1 < pages())
      out.push_back({{Item::Kind::NextPage, 0}, 364, h - 43, 460, h - 13, "Next page"});
  }
  // Close is added in every state, so the list is never empty; key depends on that for its modulo
  // and for front and back.
  out.push_back({{Item::Kind::Close, 0}, 534, h - 43, 620, h - 13, "Close"});
  return out;
}

std::optional<Item> Picker::hit(double x, double y) const {
  for (const Control& c : controls()) {
    // Right and bottom edges are exclusive, so a point on the border of two rows belongs to the
    // lower one.
    if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) return c.item;
  }
  return std::nullopt;
}

// Gives nothing when there are no sets; an insert action then carries no set id.
std::optional<std::string> Picker::chosen_id() const {
  if (chosen >= sets.size()) return std::nullopt;
  return sets[chosen].id;
}

// An index beyond its list, for example from an outdated item, changes nothing and returns a
// default Action.
Action Picker::click(const Item& item) {
  switch (item.kind) {
    case Item::Kind::Set:
      if (item.index >= sets.size()) return {};
      chosen = item.index;
      focus = item;
      return {Action::Kind::Redraw, std::nullopt, {}};
    case Item::Kind::Tab:
      tab = static_cast<std::uint8_t>(item.index);
      focus = item;
      return {Action::Kind::Redraw, std::nullopt, {}};
    case Item::Kind::ChartType:
      if (item.index >= types.size()) return {};
      return {Action::Kind::InsertType, chosen_id(), types[item.index].id};
    case Item::Kind::Template:
      if (item.index >= templates.size()) return {};
      return {Action::Kind::InsertTemplate, chosen_id(), templates[item.index].key};
    case Item::Kind::PreviousPage:
    case Item::Kind::NextPage: {
      if (item.kind == Item::Kind::PreviousPage) {
        page = page > 0 ? page - 1 : 0;
      } else {
        page = std::min(page + 1, pages() > 0 ? pages() - 1 : 0);
      }
      // The controls are built again after the page has changed. If the button just used is gone,
      // as on the last page, the focus moves to the Templates tab and doesn't point at nothing.
      const auto now = controls();
      const bool still = std::any_of(now.begin(), now.end(),
                                     [&](const Control& c) { return c.item.kind == item.kind; });
      focus = still ? item : Item{Item::Kind::Tab, 1};
      return {Action::Kind::Redraw, std::nullopt, {}};
    }
    case Item::Kind::Close:
      break;
  }
  return {Action::Kind::Close, std::nullopt, {}};
}

// Looks up the focused item among the current controls first; `at` stays empty without a focus or
// when that item isn't on show.
Action Picker::key(int k) {
  const auto list = controls();
  std::optional<std::size_t> at;
  if (focus) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i].item == *focus) {
        at = i;
        break;
      }
    }
  }
  const Action redraw{Action::Kind::Redraw, std::nullopt, {}};
  if (k == kUp || k == kDown) {
    const long d = k == kUp ? -1 : 1;
    // The remainder of a negative number is negative in C++, so n is added before the second
    // modulo: -1 with 5 entries gives 4.
    auto wrap = [](long v, long n) { return static_cast<std::size_t>(((v % n) + n) % n); };
    // Without a focus the arrows start in the set list. There they move the choice itself, not
    // just the focus.
    if (!focus || focus->kind == Item::Kind::Set) {
      chosen = wrap(static_cast<long>(chosen) + d, static_cast<long>(sets.size()));
      focus = Item{Item::Kind::Set, chosen};
    } else if (focus->kind == Item::Kind::ChartType && !types.empty()) {
      // A step of 2 goes one row down in the two-column grid, counted through the list without
      // regard to group breaks. With 7 types, down from index 6 gives 8 and wraps to 1.
      focus = Item{Item::Kind::ChartType,
                   wrap(static_cast<long>(focus->index) + 2 * d, static_cast<long>(types.size()))};
    } else if (focus->kind == Item::Kind::Template) {
      const std::size_t f = page * kPerPage;
      // The number of templates on the current page; wrapping stays inside it. The page's first
      // index is subtracted before the wrap and added back after: with 4 tiles, up from the second
      // gives 1 - 2 = -1 and lands on the fourth.
      const std::size_t c = templates.size() > f ? std::min(kPerPage, templates.size() - f) : 0;
      if (c > 0) {
        focus = Item{Item::Kind::Template,
                     f + wrap(static_cast<long>(focus->index) + 2 * d - static_cast<long>(f),
                              static_cast<long>(c))};
      }
    }
    // Reached for a focused tab or button too, where the arrows change nothing.
    return redraw;
  }
  if (k == kTab || k == kShiftTab) {
    const std::size_t n = list.size();
    if (at) {
      // Adding n - 1 steps back without letting the unsigned index drop below zero.
      focus = list[k == kTab ? (*at + 1) % n : (*at + n - 1) % n].item;
    } else {
      focus = k == kTab ? list.front().item : list.back().item;
    }
    return redraw;
  }
  if (k == kActivate) {
    // Activation runs the same code as a mouse click, so both ways give the same Action.
    if (!focus) return {};
    return click(*focus);
  }
  if (k == kEscape) return {Action::Kind::Close, std::nullopt, {}};
  return {};
}

// ox and oy place the card's corner and s scales it. Operations are appended from back to front:
// card, texts, set rows, then the buttons.
std::vector<paint::Op> Picker::ops(const kit::tokens::Palette& pal, float ox, float oy,
                                   float s) const {
  std::vector<paint::Op> out;
  // Lines get a whole width of at least 1, so borders don't disappear at small scales; focus
  // borders are twice as wide.
  const float lw = std::max(std::round(s), 1.0f);
  auto X = [&](double x) { return ox + static_cast<float>(x) * s; };
  auto Y = [&](double y) { return oy + static_cast<float>(y) * s; };
  auto rect = [&](double l, double t, double r, double b, double radius, std::optional<Rgba> fill,
                  std::optional<std::pair<Rgba, float>> border) {
    out.push_back(
        paint::RoundRect{{X(l), Y(t), X(r), Y(b)}, static_cast<float>(radius) * s, fill, border});
  };
  auto text = [&](const std::string& t, double x, double y, double size, int weight, Rgba colour,
                  bool centred) {
    paint::Text op;
    op.x = X(x);
    op.y = Y(y);
    op.box_height = 18 * s;
    op.size = static_cast<float>(size) * s;
    op.weight = weight;
    op.colour = colour;
    op.centred = centred;
    op.text = t;
    out.push_back(std::move(op));
  };
  // The primary look wins over hover, while focus shows in the border and can combine with either.
  auto button = [&](const Control& c, const std::string& caption, bool primary) {
    const bool hovered = hover && *hover == c.item;
    const bool focused = focus && *focus == c.item;
    rect(c.left, c.top, c.right, c.bottom, 6,
         primary   ? pal.selected
         : hovered ? pal.hover
                   : pal.control,
         focused ? std::make_pair(pal.focus, 2 * lw) : std::make_pair(pal.control_border, lw));
    text(cut_caption(caption), (c.left + c.right) / 2, c.top + 6, 12.5, 500,
         primary ? pal.selected_text : pal.text, true);
  };
  const double h = height();
  rect(0, 0, kWidth, h, 12, pal.card, std::make_pair(pal.border, lw));
  text("New chart", 20, 16, 16, 600, pal.text, false);
  text("Pick chart defaults, then a chart type or a template.", 20, 38, 12, 400, pal.label, false);
  rect(0, 60, kWidth, 61, 0, pal.module_separator, std::nullopt);
  const auto rows = set_rows(sets);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double y = rows[i].y;
    // The heading sits 21 above its row, inside the 24 units that set_rows left free. Rows with an
    // empty heading keep the space but get no text.
    if (!rows[i].heading.empty()) text(rows[i].heading, 28, y - 21, 11, 600, pal.label, false);
    const Item item{Item::Kind::Set, i};
    const bool is_chosen = i == chosen;
    // A row that is neither chosen nor hovered keeps an empty fill.
    std::optional<Rgba> fill;
    if (is_chosen) {
      fill = pal.selected;
    } else if (hover && *hover == item) {
      fill = pal.hover;
    }
    std::optional<std::pair<Rgba, float>> border;
    if (focus && *focus == item) border = std::make_pair(pal.focus, 2 * lw);
    rect(20, y, 240, y + 26, 6, fill, border);
    text(sets[i].label, 30, y + 4, 13, is_chosen ? 600 : 400,
         is_chosen ? pal.selected_text : pal.text, false);
  }
  const auto list = controls();
  for (const Control& c : list) {
    if (c.item.kind == Item::Kind::Tab) button(c, c.label, c.item.index == tab);
  }
  const bool on_types = tab == 0;
  const Tiles tiles = on_types ? type_tiles(types) : template_tiles(templates, page);
  for (const Heading& hd : tiles.headings) text(hd.text, 260, hd.y + 3, 11, 600, pal.label, false);
  if (!on_types && templates.empty())
    text("No templates yet.", 260, 114, 12.5, 400, pal.label, false);
  // Pairs each tile control with its caption by counting, which works because controls was built
  // from the same tiles in the same order. The caption is used since the control's label carries
  // an "Insert" prefix.
  std::size_t tile = 0;
  for (const Control& c : list) {
    if (c.item.kind == Item::Kind::ChartType || c.item.kind == Item::Kind::Template) {
      button(c, tiles.tiles[tile++].caption, false);
    }
  }
  for (const Control& c : list) {
    if (c.item.kind == Item::Kind::PreviousPage) button(c, "\xE2\x80\xB9 Previous", false);
    if (c.item.kind == Item::Kind::NextPage) button(c, "Next \xE2\x80\xBA", false);
    if (c.item.kind == Item::Kind::Close) button(c, "Close", false);
  }
  if (!on_types && pages() >= 2) {
    // `page` counts from 0, so the first page is shown as 1.
    text("Page " + std::to_string(page + 1) + " of " + std::to_string(pages()), 472, h - 37, 11.5,
         400, pal.label, false);
  }
  return out;
}

}  // namespace plv_pptx_ui::picker
