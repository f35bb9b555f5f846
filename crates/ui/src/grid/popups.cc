// The grid's four pop-ups, shown every frame while their request stands and closed here: the
// autofilter drop-down and the data-validation list under a cell, and the header and cell
// context menus at the pointer. A pop-up opened this frame ignores the click that opened it.

#include <algorithm>
#include <chrono>
#include <exception>
#include <future>
#include <numeric>

#include <nlohmann/json.hpp>

#include "cellwright_core/cell_ref.h"
#include "cellwright_engine/selection.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/editor.h"
#include "cellwright_ui/grid.h"
#include "cellwright_ui/i18n.h"
#include "cmd/data/filter.h"
#include "cmd/data/validation.h"
#include "grid/internal.h"
#include "plv_base/ascii.h"

namespace cellwright_ui::grid {

namespace {

using nlohmann::json;

std::string key(std::string_view what, std::uint32_t col) {
  return std::string(what) + "/" + std::to_string(col);
}

// The area's rectangle as the toolkit laid it out last frame (its frame adds 8 on each side).
tk::Rect area_rect(tk::Context& ctx, const std::string& id, tk::Vec2 pos, float width) {
  tk::Vec2 size{width, 20};
  if (auto* kept = ctx.get<tk::Vec2>("area/" + id + "/size")) size = *kept;
  return tk::Rect::from_size(pos, {size.x + 16, size.y + 16});
}

// Where an area of that width goes so that it stays on the screen: moved left or up as far as
// it would stick out, never past the screen's left or top edge.
tk::Vec2 on_screen(tk::Context& ctx, const std::string& id, tk::Vec2 pos, float width) {
  const tk::Rect scr = ctx.screen_rect();
  const tk::Rect r = area_rect(ctx, id, pos, width);
  tk::Vec2 p = pos;
  if (r.right > scr.right) p.x -= r.right - scr.right;
  if (r.bottom > scr.bottom) p.y -= r.bottom - scr.bottom;
  return {std::max(p.x, scr.left), std::max(p.y, scr.top)};
}

bool pressed_outside(const SheetApp& app, tk::Context& ctx, tk::Rect r) {
  if (!app.grid.pointer_pressed) return false;
  const auto p = ctx.pointer();
  return !p || !r.contains(*p);
}

const cellwright_model::features::Validation* rule_at(const Sheet& sheet, std::uint32_t row,
                                                      std::uint32_t col) {
  for (const auto& v : sheet.validations)
    for (const RangeRef& r : v.ranges)
      if (r.contains({row, col})) return &v;
  return nullptr;
}

using cellwright_engine::cmd::data::DropDownIndex;
using cellwright_engine::cmd::data::filter_table;
using cellwright_engine::cmd::data::kSheetFilter;

// How long an opening waits for a column's list being read before it shows the drop-down
// without it: the drop-down is drawn within a few frames of the press either way.
constexpr auto kOpeningWait = std::chrono::milliseconds(25);

bool ready(const GridState::FilterPreparation& p) {
  return p.index.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Keeps an index beside the last one listed, dropping the one used longest ago past the bound.
void keep_aside(GridState& g, std::shared_ptr<DropDownIndex> index) {
  if (!index || !index->holds(index->sheet(), index->column())) return;
  const std::pair<std::size_t, std::uint32_t> at{index->sheet(), index->column()};
  g.filter_kept[at] = {std::move(index), ++g.filter_kept_clock};
  while (g.filter_kept.size() > kKeptFilterLists) {
    auto oldest = g.filter_kept.begin();
    for (auto it = g.filter_kept.begin(); it != g.filter_kept.end(); ++it)
      if (it->second.used < oldest->second.used) oldest = it;
    g.filter_kept.erase(oldest);
  }
}

// An index read on a worker, taken in: as the last listed when that one is of the same
// column or there is none, else beside it.
void take_in(GridState& g, std::shared_ptr<DropDownIndex> index) {
  if (!index) return;
  if (!g.filter_index || g.filter_index->holds(index->sheet(), index->column()) ||
      !g.filter_index->holds(g.filter_index->sheet(), g.filter_index->column())) {
    g.filter_index = std::move(index);
  } else {
    keep_aside(g, std::move(index));
  }
}

// The column's kept index made the last listed (the one that was goes beside it); a fresh
// index when none is kept.
void bring_forward(GridState& g, std::size_t sheet, std::uint32_t col) {
  if (g.filter_index && g.filter_index->holds(sheet, col)) return;
  std::shared_ptr<DropDownIndex> next;
  if (auto found = g.filter_kept.find({sheet, col}); found != g.filter_kept.end()) {
    next = std::move(found->second.index);
    g.filter_kept.erase(found);
  }
  keep_aside(g, std::move(g.filter_index));
  g.filter_index = next ? std::move(next) : std::make_shared<DropDownIndex>();
}

// The list read ahead, taken in once done unless it was for another document (waiting for
// the rest of the read when `wait`), else left running.
void adopt_prepared(GridState& g, bool wait) {
  auto& prep = g.filter_prep;
  if (!prep) return;
  if (!(wait && !prep->stale) && !ready(*prep)) return;
  try {
    auto index = prep->index.get();
    // Read for an earlier state, the index brings it up to date from the cells edited since
    // (or reads again) at the opening, as for any list it kept.
    if (!prep->stale && index) {
      take_in(g, std::move(index));
      ++g.filter_preps_adopted;
    }
  } catch (const std::exception&) {
    // A read that failed ahead (out of memory) is made again at the opening.
  }
  prep.reset();
}

// The openings' reads that are done, taken in (or dropped, for another document).
void adopt_openings(GridState& g, std::uint64_t doc) {
  std::erase_if(g.filter_openings, [&](const std::shared_ptr<GridState::FilterPreparation>& p) {
    if (p->doc != doc) p->stale = true;
    if (!ready(*p)) return false;
    try {
      if (auto index = p->index.get(); index && !p->stale) take_in(g, std::move(index));
    } catch (const std::exception&) {
      // Read again at the next opening.
    }
    return true;
  });
}

// The column's list read (or, from `index`, brought up to date) on a worker. The worker keeps
// the snapshot alive and touches nothing of the grid's; the index it is given is its own until
// it is taken in (a list shown meanwhile is copied before any change).
std::shared_ptr<GridState::FilterPreparation> read_on_worker(
    const cellwright_engine::DocState& doc, std::size_t sheet, std::uint32_t col,
    std::shared_ptr<DropDownIndex> index = nullptr) {
  auto prep = std::make_shared<GridState::FilterPreparation>();
  prep->doc = doc.uid;
  prep->sheet = sheet;
  prep->column = col;
  if (!index) index = std::make_shared<DropDownIndex>();
  prep->index = std::async(std::launch::async,
                           [workbook = doc.workbook, sheet, col, index = std::move(index)] {
                             (void)index->list(workbook, sheet, col);
                             return index;
                           });
  return prep;
}

bool long_filter(const Sheet& sheet) {
  const auto& af = sheet.autofilter;
  return af && af->range.end.row - af->range.start.row >= kPrepareRows;
}

// The column's list for the document's state: the one last shown when the state lists the
// same, else the kept index's list brought up to date, or read afresh. A long column not
// listed before is read on a worker: none while that read goes on (the drop-down shows
// without its values meanwhile).
std::shared_ptr<const FilterList> filter_list(GridState& g, const cellwright_engine::DocState& doc,
                                              const Sheet& sheet, std::uint32_t col,
                                              std::uint32_t list_row) {
  const std::size_t at = doc.workbook->active_sheet;
  if (g.filter_prep && g.filter_prep->doc != doc.uid) g.filter_prep->stale = true;
  adopt_openings(g, doc.uid);
  if (auto& prep = g.filter_prep; prep && !prep->stale && prep->sheet == at && prep->column == col) {
    // This very column is being read ahead: joined for a moment, else left to finish.
    if (prep->index.wait_for(kOpeningWait) != std::future_status::ready) return nullptr;
  }
  adopt_prepared(g, false);
  bring_forward(g, at, col);
  std::shared_ptr<const cellwright_engine::cmd::data::DropDownList> values;
  // A long column whose list is not kept for this state (never read, or edited since: a large
  // edit reads it in full again) is listed on a worker, with the kept index when there is one.
  if (list_row == kSheetFilter && !g.filter_index->current(doc.workbook) && long_filter(sheet)) {
    const auto same = [&](const auto& p) { return p->sheet == at && p->column == col && !p->stale; };
    auto it = std::find_if(g.filter_openings.begin(), g.filter_openings.end(), same);
    if (it == g.filter_openings.end()) {
      auto own = g.filter_index->holds(at, col) ? std::move(g.filter_index) : nullptr;
      g.filter_index = std::make_shared<DropDownIndex>();
      g.filter_openings.push_back(read_on_worker(doc, at, col, std::move(own)));
      ++g.filter_worker_openings;
      it = std::prev(g.filter_openings.end());
    }
    if ((*it)->index.wait_for(kOpeningWait) != std::future_status::ready) return nullptr;
    adopt_openings(g, doc.uid);
    bring_forward(g, at, col);
    // As the worker left it (its last() says how it came by the list).
    values = g.filter_index->current(doc.workbook);
  }
  if (!values) values = g.filter_index->list(doc.workbook, at, col, list_row);
  if (!g.filter_list || g.filter_list->values != values)
    g.filter_list = std::make_shared<const FilterList>(std::move(values));
  return g.filter_list;
}

// The sort of a drop-down's column: the rows under the button's header, which stays in place.
// The quick sorts would take the block around the active cell, which may lie anywhere, and
// guess the header, which a row of text over texts does not show. A filter's block is the
// one around its button from the button row down, so rows typed under the list since the
// filter was set go with it and a title above it stays.
json drop_down_sort(const Sheet& sheet, std::uint32_t row, std::uint32_t col, bool descending) {
  cellwright_core::addr::RangeRef block =
      cellwright_engine::selection::current_region(sheet, row, col);
  if (const auto* t = sheet.table_at(row, col); t && t->header_row && row == t->range.start.row) {
    block = t->range;
    if (t->totals_row && block.end.row > block.start.row + 1) --block.end.row;
  }
  block.start.row = std::max(block.start.row, row);
  json key{{"column", cellwright_core::addr::col_to_letters(col)}};
  if (descending) key["order"] = "desc";
  return json{{"range", block.a1()}, {"header", true}, {"keys", json::array({key})}};
}

// The drop-down's sort buttons and the "Filter" heading under them; answers whether a sort
// ran (the drop-down then closes), and sets `focus` when a button has the focus.
bool sorts(SheetApp& app, tk::Ui& ui, const Sheet& sheet,
           std::pair<std::uint32_t, std::uint32_t> at, bool& focus) {
  bool sorted = false;
  auto sort = [&](std::string_view label, bool descending) {
    const tk::Response r = ui.button(label, {}, tk::Vec2{230, 20});
    focus = focus || r.has_focus;
    if (r.clicked) {
      (void)app.run_command("data.sort",
                            drop_down_sort(sheet, at.first, at.second, descending).dump());
      sorted = true;
    }
  };
  sort("\xE2\x86\x91  Sort Ascending", false);
  sort("\xE2\x86\x93  Sort Descending", true);
  ui.separator();
  ui.label("Filter");
  return sorted;
}

// The drop-down of a long column whose values are still being read: its sorts work, and the
// values are listed in the frame the read is done; the window answers meanwhile.
void waiting_drop_down(SheetApp& app, tk::Context& ctx, const Sheet& sheet,
                       const PopupsAtStart& start) {
  auto& g = app.grid;
  ++g.filter_waiting_frames;
  const tk::Vec2 pos =
      on_screen(ctx, "filter_menu", {g.filter_menu_at.x - 180, g.filter_menu_at.y + 10}, 230);
  bool close = false;
  ctx.area("filter_menu", pos, "foreground", 230, true, [&](tk::Ui& ui) {
    ui.set_min_width(230);
    bool focus = false;
    close = sorts(app, ui, sheet, *g.filter_menu, focus);
    ui.label("Reading the values\xE2\x80\xA6");
  });
  // Looked at again soon: the values are listed as soon as they are read.
  ctx.request_repaint_after(15);
  const bool same_place = start.filter_menu == g.filter_menu && start.filter_at == g.filter_menu_at;
  if (close || ctx.key_pressed(tk::Key::Escape) || !ctx.window_focused() ||
      (same_place && pressed_outside(app, ctx, area_rect(ctx, "filter_menu", pos, 230)))) {
    g.filter_menu.reset();
    g.filter_search_focused = false;
  }
}

void filter_drop_down(SheetApp& app, tk::Context& ctx, const Sheet& sheet,
                      const PopupsAtStart& start) {
  auto& g = app.grid;
  const std::uint32_t row = g.filter_menu->first, col = g.filter_menu->second;
  auto* doc = app.active_doc();
  // A table's header button lists and filters the table's own column: its criteria stay in
  // the table (a sheet filter laid over it would be lost on saving). The commands find the
  // table from the active cell, so it is put on the button when it lies in another table, or
  // in a table while the button is the sheet's.
  const std::optional<std::size_t> button_table = filter_table(sheet, row, col);
  const bool table_button = button_table.has_value();
  if (doc && filter_table(sheet, doc->selection.active.row, doc->selection.active.col) != button_table)
    run_direct(app, "selection.set", json{{"cell", cellwright_core::addr::CellRef{row, col}.a1()}});
  const Sheet* now = app.active_sheet();
  if (!doc || !now) {
    g.filter_menu.reset();
    return;
  }
  const std::string sel_key = key("filter_sel", col), buttons_key = key("filter_buttons", col);
  // The list is read once for a document state and lower-cased at the first search; the edit
  // is kept shared in the window's memory so that no frame copies it.
  auto* kept = ctx.get<std::shared_ptr<FilterEdit>>(sel_key);
  if (!kept) {
    if (auto list = filter_list(g, *doc, *now, col, table_button ? row : kSheetFilter)) {
      ctx.set_memory(sel_key, std::make_shared<FilterEdit>(std::move(list)));
      kept = ctx.get<std::shared_ptr<FilterEdit>>(sel_key);
    }
  }
  if (!kept) {
    waiting_drop_down(app, ctx, *now, start);
    return;
  }
  FilterEdit& edit = **kept;
  filter_refresh(edit);
  const bool button_focus = ctx.get<bool>(buttons_key) && *ctx.get<bool>(buttons_key);
  const bool enter = !button_focus && ctx.consume_key(tk::Key::Enter);
  const tk::Vec2 pos =
      on_screen(ctx, "filter_menu", {g.filter_menu_at.x - 180, g.filter_menu_at.y + 10}, 230);
  const std::string letters = cellwright_core::addr::col_to_letters(col);
  bool close = false, focus_now = false;
  ctx.area("filter_menu", pos, "foreground", 230, true, [&](tk::Ui& ui) {
    ui.set_min_width(230);
    close = sorts(app, ui, *now, *g.filter_menu, focus_now);
    const tk::Response field = ui.text_field("filter_search_field", &edit.search, 230, "Search", {},
                                             !g.filter_search_focused);
    if (field.has_focus) g.filter_search_focused = true;
    if (field.changed) filter_refresh(edit);
    bool all = filter_all_visible_checked(edit);
    if (ui.checkbox(&all, edit.search.empty() ? "(Select All)" : "(Select All Search Results)")
            .clicked)
      filter_set_visible(edit, all);
    ui.list_rows("filter_values", edit.visible.size(), 22, 220, [&](tk::Ui& list, std::size_t i) {
      const std::size_t at = edit.visible[i];
      bool on = edit.checked[at] != 0;
      list.checkbox(&on, edit.text(at));
      edit.checked[at] = on;
    });
    ui.separator();
    ui.horizontal([&](tk::Ui& row_ui) {
      const tk::Response clear = row_ui.button("Clear Filter");
      const tk::Response apply = row_ui.button("Apply");
      focus_now = focus_now || clear.has_focus || apply.has_focus;
      if (clear.clicked) {
        (void)app.run_command("data.filterBy", json{{"column", letters}, {"clear", true}}.dump());
        close = true;
      } else if (apply.clicked || enter) {
        if (auto p = filter_apply_params(edit, letters, !apply.clicked)) {
          (void)app.run_command("data.filterBy", *p);
          close = true;
        }
      }
    });
  });
  ctx.set_memory(buttons_key, focus_now);
  const bool same_place = start.filter_menu == g.filter_menu && start.filter_at == g.filter_menu_at;
  if (close || ctx.key_pressed(tk::Key::Escape) || !ctx.window_focused() ||
      (same_place && pressed_outside(app, ctx, area_rect(ctx, "filter_menu", pos, 230)))) {
    ctx.forget(sel_key);
    ctx.forget(buttons_key);
    g.filter_menu.reset();
    g.filter_search_focused = false;
  }
}

void validation_list(SheetApp& app, tk::Context& ctx, const Geo& geo, const Sheet& sheet,
                     const PopupsAtStart& start) {
  auto& g = app.grid;
  // Plain copies: a lambda below uses them, and clang cannot capture a structured binding.
  const std::uint32_t row = g.validation_list->first, col = g.validation_list->second;
  const auto* rule = rule_at(sheet, row, col);
  const auto* doc = app.active_doc();
  if (!rule || !doc) {
    g.validation_list.reset();
    return;
  }
  const auto items =
      cellwright_engine::cmd::data::list_items(*doc->workbook, doc->workbook->active_sheet, *rule);
  const tk::Rect cell = geo.cell_rect(sheet, row, col);
  const float width = std::max(cell.width(), 100.0f);
  tk::Vec2 pos{cell.left, cell.bottom};
  if (geo.rtl) {
    // The list's top-right corner at the mirrored bottom-left corner of the cell.
    const tk::Rect laid = area_rect(ctx, "dv_list", {0, 0}, width);
    pos.x = geo.mirror_x(cell.left) - laid.width();
  }
  pos = on_screen(ctx, "dv_list", pos, width);
  const bool fresh = start.validation_list != g.validation_list;
  const int count = static_cast<int>(items.size());
  if (fresh) {
    // As Excel opens it: on the item the cell holds, when it holds one.
    g.validation_pick = -1;
    const auto* held = sheet.cells.get(row, col);
    const std::string now = held ? held->input_text() : std::string();
    for (int i = 0; i < count && !now.empty(); ++i)
      if (plv_base::ascii::iequal(items[static_cast<std::size_t>(i)], now)) {
        g.validation_pick = i;
        break;
      }
  }
  // The keys of the open list: Down and Up move through its items, Enter takes the one they
  // reached (or closes the list when they reached none).
  bool moved = false;
  while (ctx.consume_key(tk::Key::Down))
    g.validation_pick = std::min(g.validation_pick + 1, count - 1), moved = true;
  while (ctx.consume_key(tk::Key::Up))
    g.validation_pick = std::max(g.validation_pick - 1, 0), moved = true;
  if (g.validation_pick >= count) g.validation_pick = count - 1;
  const bool enter = ctx.consume_key(tk::Key::Enter);
  std::optional<std::string> chosen;
  if (enter && g.validation_pick >= 0) chosen = items[static_cast<std::size_t>(g.validation_pick)];
  ctx.area("dv_list", pos, "foreground", width, true, [&](tk::Ui& ui) {
    // The item the keys reach is scrolled into view (the wheel scrolls the list freely).
    std::optional<tk::Rect> reveal;
    ui.scroll_area(
        "dv_items", 200, false,
        [&](tk::Ui& list) {
          for (int i = 0; i < count; ++i) {
            const std::string& item = items[static_cast<std::size_t>(i)];
            const tk::Response r = list.button(item, {}, tk::Vec2{width, 18});
            if (i == g.validation_pick) {
              list.painter().stroke_rect(r.rect, 3, 1.5f, tk::Color::rgb(0x1A, 0x73, 0xE8));
              if (moved || fresh) reveal = r.rect;
            }
            if (r.clicked) chosen = item;
          }
        },
        0, &reveal);
  });
  if (chosen)
    app.run_or_alert(
        "cell.set",
        json{{"cell", cellwright_core::addr::CellRef{row, col}.a1()}, {"input", *chosen}}.dump());
  const bool close = chosen.has_value() || enter;
  if (close || ctx.key_pressed(tk::Key::Escape) || !ctx.window_focused() ||
      (!fresh && pressed_outside(app, ctx, area_rect(ctx, "dv_list", pos, width))))
    g.validation_list.reset();
}

// One context menu: its items as buttons, separators as lines; true when an item was chosen.
bool menu_body(SheetApp& app, tk::Ui& ui, const std::vector<MenuEntry>& items, float button_w) {
  const auto lang = grid_language(ui.ctx());
  bool chosen = false;
  for (const MenuEntry& e : items) {
    if (e.separator()) {
      ui.separator();
      continue;
    }
    if (ui.button(lang.tr(e.label), {}, tk::Vec2{button_w, 20}).clicked && !chosen) {
      chosen = true;
      run_menu_entry(app, ui.ctx(), e.id);
    }
  }
  return chosen;
}

}  // namespace

bool filter_value_visible(std::string_view value, std::string_view search) {
  const std::string s = editor::unicode_lower(plv_base::ascii::trim_blanks(search));
  return s.empty() || editor::unicode_lower(value).find(s) != std::string::npos;
}

FilterList::FilterList(std::shared_ptr<const cellwright_engine::cmd::data::DropDownList> v)
    : values(std::move(v)) {}

FilterList::FilterList(const std::vector<std::pair<std::string, bool>>& v)
    : values(std::make_shared<const cellwright_engine::cmd::data::DropDownList>(v)) {}

std::size_t FilterList::size() const { return values->size(); }

const std::string& FilterList::text(std::size_t i) const { return values->text(i); }

const std::vector<std::string>& FilterList::lowered() const {
  std::call_once(lowered_once_, [this] {
    lowered_.reserve(values->size());
    values->for_each([&](const std::string& text, bool) {
      // Plain ASCII, the common case, is lowered in place; the rest over all of Unicode.
      const bool ascii = std::all_of(text.begin(), text.end(),
                                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
      lowered_.push_back(ascii ? plv_base::ascii::lower(text) : editor::unicode_lower(text));
    });
  });
  return lowered_;
}

FilterEdit::FilterEdit(std::shared_ptr<const FilterList> l) : list(std::move(l)) {
  list->values->append_checked(checked);
}

FilterEdit::FilterEdit(std::vector<std::pair<std::string, bool>> values, std::string s)
    : FilterEdit(std::make_shared<const FilterList>(values)) {
  search = std::move(s);
}

void filter_refresh(FilterEdit& edit) {
  if (edit.visible_for == edit.search) return;
  const std::string s = editor::unicode_lower(plv_base::ascii::trim_blanks(edit.search));
  edit.visible.clear();
  if (s.empty()) {
    edit.visible.resize(edit.size());
    std::iota(edit.visible.begin(), edit.visible.end(), std::size_t{0});
  } else {
    const auto& lowered = edit.list->lowered();
    for (std::size_t i = 0; i < lowered.size(); ++i)
      if (lowered[i].find(s) != std::string::npos) edit.visible.push_back(i);
  }
  edit.visible_for = edit.search;
}

namespace {
// The indexes the search shows: the kept ones when they are up to date.
std::vector<std::size_t> shown(const FilterEdit& edit) {
  if (edit.visible_for == edit.search) return edit.visible;
  FilterEdit copy = edit;
  filter_refresh(copy);
  return copy.visible;
}
}  // namespace

bool filter_all_visible_checked(const FilterEdit& edit) {
  const auto all = [&](const std::vector<std::size_t>& idx) {
    return std::all_of(idx.begin(), idx.end(), [&](std::size_t i) { return edit.checked[i] != 0; });
  };
  if (edit.visible_for == edit.search) return all(edit.visible);
  return all(shown(edit));
}

void filter_set_visible(FilterEdit& edit, bool on) {
  filter_refresh(edit);
  for (const std::size_t i : edit.visible) edit.checked[i] = on ? 1 : 0;
}

std::optional<std::string> filter_apply_params(const FilterEdit& edit, std::string_view letters,
                                               bool by_enter) {
  const auto on = [](char c) { return c != 0; };
  const bool any = std::any_of(edit.checked.begin(), edit.checked.end(), on);
  if (by_enter && !any) return std::nullopt;
  const bool every = std::all_of(edit.checked.begin(), edit.checked.end(), on);
  if (every && edit.size() != 0) return json{{"column", letters}, {"clear", true}}.dump();
  json values = json::array();
  bool blanks = false;
  for (std::size_t i = 0; i < edit.size(); ++i) {
    if (!edit.checked[i]) continue;
    const std::string& text = edit.text(i);
    if (text == "(Blanks)") {
      blanks = true;
    } else {
      values.push_back(text);
    }
  }
  return json{{"column", letters}, {"values", values}, {"blanks", blanks}}.dump();
}

void prepare_filter_list(SheetApp& app, const Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  auto& g = app.grid;
  const auto* doc = app.active_doc();
  if (g.filter_prep || g.filter_menu || !doc || !doc->workbook) return;
  const auto& af = sheet.autofilter;
  if (!af || row != af->range.start.row || col < af->range.start.col || col > af->range.end.col ||
      af->range.end.row - af->range.start.row < kPrepareRows)
    return;
  const std::size_t at = doc->workbook->active_sheet;
  if (filter_list_kept(g, at, col)) return;
  for (const auto& p : g.filter_openings)
    if (p->sheet == at && p->column == col && !p->stale) return;
  g.filter_prep = read_on_worker(*doc, at, col);
}

bool filter_list_kept(const GridState& g, std::size_t sheet, std::uint32_t col) {
  if (g.filter_index && g.filter_index->holds(sheet, col)) return true;
  const auto found = g.filter_kept.find({sheet, col});
  return found != g.filter_kept.end() && found->second.index->holds(sheet, col);
}

PopupsAtStart popups_at_start(const SheetApp& app) {
  const auto& g = app.grid;
  return {g.filter_menu, g.filter_menu_at, g.validation_list, g.header_menu, g.cell_menu};
}

void popups(SheetApp& app, tk::Ui& ui, const Geo& geo, const Sheet& sheet,
            const PopupsAtStart& start) {
  tk::Context& ctx = ui.ctx();
  auto& g = app.grid;
  g.pointer_pressed =
      (ctx.pointer_down(tk::Button::Primary) || ctx.pointer_down(tk::Button::Secondary)) &&
      !g.pointer_was_down;
  // The lists follow the document's edits; with no document they have nothing to follow.
  const auto* front = app.active_doc();
  if (!front) {
    g.filter_index.reset();
    g.filter_list.reset();
  }
  // The other columns' lists are the document's in front.
  if (!front || front->uid != g.filter_kept_doc) {
    g.filter_kept.clear();
    g.filter_kept_doc = front ? front->uid : 0;
  }
  // Another document (or none) in front: what is read ahead is not its list.
  if (auto& prep = g.filter_prep) {
    if (!front || front->uid != prep->doc) prep->stale = true;
    adopt_prepared(g, false);
  }
  adopt_openings(g, front ? front->uid : 0);
  if (g.filter_menu) filter_drop_down(app, ctx, sheet, start);
  // The drop-down's commands may have replaced the workbook, and the sheet with it.
  const Sheet* now = app.active_sheet();
  if (g.validation_list && now) validation_list(app, ctx, geo, *now, start);
  if (g.header_menu) {
    const bool rows = g.header_menu->first;
    const tk::Vec2 at = on_screen(ctx, "header_menu", g.header_menu->second, 190);
    bool chosen = false;
    ctx.area("header_menu", at, "foreground", 190, true, [&](tk::Ui& m) {
      m.set_min_width(190);
      chosen = menu_body(app, m, header_menu_items(app, rows), 180);
    });
    const bool fresh = start.header_menu != g.header_menu;
    if (chosen || ctx.key_pressed(tk::Key::Escape) || !ctx.window_focused() ||
        (!fresh && pressed_outside(app, ctx, area_rect(ctx, "header_menu", at, 190))))
      g.header_menu.reset();
  }
  if (g.cell_menu) {
    const tk::Vec2 at = on_screen(ctx, "cell_context", *g.cell_menu, 200);
    bool chosen = false;
    ctx.area("cell_context", at, "foreground", 200, true, [&](tk::Ui& m) {
      m.set_min_width(200);
      chosen = menu_body(app, m, cell_menu_items(app), 190);
    });
    const bool fresh = start.cell_menu != g.cell_menu;
    if (chosen || ctx.key_pressed(tk::Key::Escape) ||
        (!fresh && pressed_outside(app, ctx, area_rect(ctx, "cell_context", at, 200))))
      g.cell_menu.reset();
  }
  g.pointer_was_down =
      ctx.pointer_down(tk::Button::Primary) || ctx.pointer_down(tk::Button::Secondary);
  g.popup_open = g.filter_menu || g.validation_list || g.header_menu || g.cell_menu;
}

}  // namespace cellwright_ui::grid
