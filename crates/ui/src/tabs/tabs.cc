// The sheet tab strip and the status bar.

#include <cmath>
#include <functional>

#include "app/json_util.h"
#include "cellwright_core/number_text.h"
#include "cellwright_engine/display.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/datasheet.h"
#include "cellwright_ui/icons.h"
#include "cellwright_ui/ribbon.h"
#include "cellwright_ui/tabs.h"
#include "cellwright_ui/theme.h"
#include "cellwright_ui/widgets.h"

namespace cellwright_ui::tabs {

using json_util::Json;
using tk::Color;
using tk::Rect;

namespace {

// Draws the two bottom panels of the window and turns clicks in them into named commands. The tab
// strip works from a list of visible sheets copied out of the workbook for the frame, and each
// entry keeps its workbook index because commands address sheets by that index. Rename text lives
// in the app's grid state between frames, while the scroll-to-active signature lives in the UI
// context's memory. The status bar reads the document while it draws and holds back its one
// command until the panel is closed.
struct TabEntry {
  std::size_t index = 0;
  std::string name;
  std::optional<Color> color;
  bool active = false;
};

// Hidden sheets are skipped but still counted: with sheets A, hidden B and C, the result holds
// indexes 0 and 2. A position in this list is therefore not a sheet index. Without a document the
// list is empty.
std::vector<TabEntry> entries_of(const SheetApp& app) {
  std::vector<TabEntry> out;
  const auto* doc = app.active_doc();
  if (!doc) return out;
  const auto& wb = *doc->workbook;
  for (std::size_t i = 0; i < wb.sheets.size(); ++i) {
    const auto& sh = *wb.sheets[i];
    if (sh.visibility != cellwright_model::sheet::Visibility::Visible) continue;
    TabEntry e{i, sh.name, std::nullopt, i == wb.active_sheet};
    if (sh.tab_color) {
      if (auto rgb = sh.tab_color->resolve(wb.theme)) e.color = Color::rgb(rgb->r, rgb->g, rgb->b);
    }
    out.push_back(std::move(e));
  }
  return out;
}

// A non-negative whole number in decimal with an optional leading "+".
std::optional<std::size_t> parse_index(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  // Nine digits at most keep the sum below 1,000,000,000, so it cannot overflow even a 32-bit
  // size. "+12" gives 12, while a lone "+" is empty by now and gives no value.
  if (s.empty() || s.size() > 9) return std::nullopt;
  std::size_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::size_t>(c - '0');
  }
  return v;
}

// Folds everything that can shift the active tab's place into one number, so that sheet_tabs can
// compare a single stored value with the last frame's. A rename, a new color, a reorder, another
// active sheet or a resized strip changes the inputs.
std::uint64_t reveal_signature(const std::vector<TabEntry>& tabs, std::uint64_t doc,
                               std::size_t active, float width) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  for (const auto& t : tabs) {
    mix(t.index);
    mix(std::hash<std::string>()(t.name));
    // A tab without a color mixes in 1 << 30 rather than 0, which keeps it apart from a black tab,
    // whose packed color is 0.
    mix(t.color ? (t.color->r << 16 | t.color->g << 8 | t.color->b) : 1u << 30);
    mix(t.active);
  }
  mix(doc);
  mix(active);
  // The width counts in steps of a sixteenth: 500.0 and 500.03 both give 8000, so tiny layout
  // jitter does not force a new scroll, while 500.1 gives 8001.
  mix(static_cast<std::uint64_t>(width * 16));
  return h;
}

// Falls back to the colors of a default-built theme when no document is open, so callers always
// get twelve entries.
std::array<std::uint32_t, 12> theme_colors(const SheetApp& app) {
  const auto* doc = app.active_doc();
  return doc ? doc->workbook->theme.colors : cellwright_model::style::Theme{}.colors;
}

// Attaches the right-click menu to one tab. The menu id contains the workbook index, which keeps
// the menus of neighboring tabs apart. Items that need more input open a dialog or start the
// inline rename; the others run their command at once.
void tab_menu(SheetApp& app, tk::Ui& ui, const tk::Response& r, const TabEntry& tab) {
  const std::size_t i = tab.index;
  ui.context_menu(r, "tab_menu" + std::to_string(i), 180, [&](tk::Ui& m) {
    if (m.menu_item("Insert Sheet").clicked)
      app.run_or_alert("home.insertSheet", Json{{"before", i}}.dump());
    if (m.menu_item("Delete").clicked)
      app.run_or_alert("home.deleteSheet", Json{{"sheet", i}}.dump());
    if (m.menu_item("Rename").clicked) app.grid.rename = std::make_pair(i, tab.name);
    if (m.menu_item("Move or Copy…").clicked)
      app.open_dialog("moveSheet", Json{{"sheet", i}}.dump());
    if (m.menu_item("Duplicate").clicked) {
      // The copy goes directly after its source: duplicating sheet 2 sends "to" as 3.
      app.run_or_alert("sheet.move", Json{{"copy", true}, {"sheet", i}, {"to", i + 1}}.dump());
    }
    m.submenu("Tab Color", [&](tk::Ui& sub) {
      if (auto c = widgets::color_palette(sub, theme_colors(app), "No Color")) {
        app.run_or_alert("sheet.tabColor", Json{{"color", *c}, {"sheet", i}}.dump());
        sub.close_popup();
      }
    });
    m.separator();
    if (m.menu_item("Hide").clicked) app.run_or_alert("sheet.hide", Json{{"sheet", i}}.dump());
    if (m.menu_item("Unhide…").clicked) app.run_or_alert("sheet.unhide", "{}");
    m.separator();
    const auto* active = app.active_sheet();
    const bool is_protected = active && active->protection.has_value();
    if (m.menu_item(is_protected ? "Unprotect Sheet…" : "Protect Sheet…").clicked) {
      app.open_dialog(is_protected ? "unprotectSheet" : "protectSheet", "{}");
    }
    m.menu_item("Select All Sheets");
  });
}

}  // namespace

// Integer division drops to the ten below before one step is added, so 95 becomes 100 and 100
// becomes 110. The result is capped at 400.
int zoom_in_from(int z) { return std::min(z / 10 * 10 + 10, 400); }
// Adding 9 first rounds up to a ten, so a step down from between two tens lands on the nearer one:
// 101 becomes 100, 100 becomes 90 and 95 becomes 90. From 10 the sum gives 0, which the floor
// lifts back to 10.
int zoom_out_from(int z) { return std::max((z + 9) / 10 * 10 - 10, 10); }

// Switches sheets without losing a cell edit in progress. An edit that can point stays open across
// the switch, and the outcome of the command is ignored in that case. Another kind of edit is
// committed first, and if the commit is refused the sheet stays where it is.
void activate_sheet(SheetApp& app, std::size_t index) {
  const std::string params = Json{{"sheet", index}}.dump();
  if (app.edit && app.edit->can_point()) {
    (void)app.session_run("sheet.activate", params);
    return;
  }
  if (app.edit && !app.commit_edit(0, 0, false, false)) return;
  app.run_or_alert("sheet.activate", params);
}

// Lays the strip out from left to right: the arrows and sheet list, the scrolling tabs, the
// new-sheet button, then the grid's horizontal scrollbar in what is left. Without a document the
// row ends after the sheet list.
void sheet_tabs(SheetApp& app, tk::Context& ctx) {
  const theme::Tokens t = theme::Tokens::get(ctx);
  tk::PanelOptions o{tk::PanelSide::Bottom,        "sheet_tabs", false, false, 0, 0, 1e9f, 32,
                     tk::PanelFrame::none(t.strip)};
  ctx.panel(o, [&](tk::Ui& ui) {
    const Rect panel = ui.max_rect();
    ui.painter().fill_rect({panel.left, panel.top, panel.right, panel.top + 1}, 0, t.border);
    const auto tabs = entries_of(app);
    const auto* doc = app.active_doc();
    ui.horizontal(
        [&](tk::Ui& row) {
          row.space(8);
          if (widgets::icon_button(row, 53, t.text_muted, "Previous sheet", 24, 24).clicked) {
            app.run_or_alert("sheet.previous", "{}");
          }
          if (widgets::icon_button(row, 54, t.text_muted, "Next sheet", 24, 24).clicked) {
            app.run_or_alert("sheet.next", "{}");
          }
          tk::Response all = widgets::icon_button(row, 106, t.text_muted, "All sheets", 24, 24);
          std::vector<std::pair<std::string, std::string>> list;
          // The combo's values are sheet indexes written as text and the names are just labels, so
          // a picked entry goes back through parse_index to reach activate_sheet.
          for (const auto& e : tabs) list.emplace_back(std::to_string(e.index), e.name);
          const std::string current = doc ? std::to_string(doc->workbook->active_sheet) : "0";
          const auto chosen = ribbon::editable_combo(row, all, "sheet_navigator", current, list);
          if (chosen.kind == ribbon::ComboResult::Kind::Picked) {
            if (auto idx = parse_index(chosen.text)) activate_sheet(app, *idx);
          }
          row.space(8);
          if (!doc) return;
          // The tabs get 60 percent of the remaining width but no less than 100: 1000 left gives
          // 600, and 120 left gives 100.
          const float width = std::max(row.available_width() * 0.6f, 100.f);
          const std::uint64_t sig =
              reveal_signature(tabs, doc->uid, doc->workbook->active_sheet, width);
          const std::string sig_key = row.id_key("worksheet_tabs_reveal");
          auto* last_sig = ctx.get<std::uint64_t>(sig_key);
          // The stored value must be compared before set_memory below replaces it. Revealing on a
          // change, or on the first frame, leaves the user's own scrolling alone; doing it on
          // every frame would pull the strip back to the active tab.
          const bool reveal = !last_sig || *last_sig != sig;
          ctx.set_memory(sig_key, sig);
          tk::Response area = row.allocate({width, 30}, tk::Sense::Hover, "#tab-area");
          float scroll = 0;
          // The wheel scrolls the tabs only where nothing drawn over the strip (a tab's menu)
          // lies under the pointer.
          if (ctx.pointer() && area.rect.contains(*ctx.pointer()) && row.window_hovered()) {
            const tk::Vec2 d = ctx.scroll_delta();
            // The axis with the larger movement wins, so a sideways swipe and a plain wheel both
            // work, and a tie goes to y. A y delta of -3 gives a scroll of 60.
            scroll = (std::abs(d.x) > std::abs(d.y) ? d.x : d.y) * -20;
          }
          // The place of the active tab as this frame lays it out: a newly active or inserted
          // tab is scrolled to where it is now, not to where the tab active before it stood.
          std::optional<Rect> reveal_rect;
          // A finished drag is noted here and run after the strip is drawn, so the reorder does
          // not happen while the remaining tabs still use the indexes read before it.
          std::optional<std::pair<std::size_t, std::size_t>> move;
          row.child_at(area.rect, [&](tk::Ui& strip) {
            strip.scroll_area(
                "worksheet_tabs_horizontal", 30, true,
                [&](tk::Ui& inner) {
                  for (const auto& tab : tabs) {
                    // Every tab allocates the same "tab" and "rename" ids, so the pushed index is
                    // what tells them apart. It must be matched by the pop_id at the end of the
                    // loop body.
                    inner.push_id(std::to_string(tab.index));
                    const tk::Font font{tab.active ? "ui-bold" : "ui", 13};
                    // The name gets 32 of padding and the tab is at least 72 wide: a name of 50
                    // gives 82, one of 20 gives 72.
                    const float w = std::max(ctx.text_size(tab.name, font).x + 32, 72.f);
                    const float name_w = ctx.text_size(tab.name, font).x;
                    tk::Response r = inner.allocate({w, 30}, tk::Sense::ClickAndDrag, "tab");
                    tk::Painter p = inner.painter();
                    const Rect b = r.rect;
                    const bool renaming = app.grid.rename && app.grid.rename->first == tab.index;
                    if (tab.active) {
                      if (reveal) reveal_rect = b;
                      const Rect fill{b.left, b.top - 1, b.right, b.bottom - 1};
                      p.fill_rect(fill, 4, t.tab_active);
                      p.stroke_rect(fill, 4, 1, t.border);
                      if (tab.color) {
                        p.fill_rect({b.left + 6, b.bottom - 5, b.right - 6, b.bottom - 2}, 1,
                                    *tab.color);
                      } else {
                        // An active tab without its own color gets an accent underline as wide as
                        // its name, up to 48, centered on the tab.
                        const float bw = std::min(name_w, 48.f);
                        const float cx = b.center().x, cy = b.bottom - 4;
                        p.fill_rect({cx - bw / 2, cy - 1.25f, cx + bw / 2, cy + 1.25f}, 1,
                                    t.accent);
                      }
                    } else {
                      if (r.hovered)
                        p.fill_rect({b.left, b.top + 1, b.right, b.bottom - 1}, 4, t.hover);
                      if (tab.color)
                        p.fill_rect({b.left + 6, b.bottom - 5, b.right - 6, b.bottom - 2}, 1,
                                    *tab.color);
                    }
                    if (!renaming) {
                      p.text({b.center().x, (b.top + 1 + b.bottom - 1) / 2}, tk::Align::Center,
                             tab.name, font, tab.active ? t.accent : t.text);
                    } else {
                      inner.child_at(
                          {b.left + 6, b.top + 6, b.right - 6, b.bottom - 6}, [&](tk::Ui& field) {
                            // The field edits a local copy that is written back on every frame,
                            // because the rename state is what carries the typed text to the next
                            // frame.
                            std::string text = app.grid.rename->second;
                            tk::Response f = field.text_field("rename", &text, w - 12, {},
                                                              tk::Font{"ui", 13}, true);
                            app.grid.rename->second = text;
                            if (f.lost_focus) {
                              // Escape or an unchanged name ends the rename without a command. The
                              // state is cleared below in either case, and also when the rename
                              // command fails, so the field closes whenever it loses focus.
                              if (!ctx.key_pressed(tk::Key::Escape) && text != tab.name) {
                                app.run_or_alert("sheet.rename",
                                                 Json{{"name", text}, {"sheet", tab.index}}.dump());
                              }
                              app.grid.rename.reset();
                              // The Enter or Escape that ended the rename is the field's: the
                              // grid, drawn after the tabs, must not move the active cell too.
                              ctx.swallow_key(tk::Key::Enter);
                              ctx.swallow_key(tk::Key::Escape);
                            }
                          });
                    }
                    if (r.clicked) activate_sheet(app, tab.index);
                    // The renaming flag was read before this point, so the text field takes the
                    // place of the name from the next frame on.
                    if (r.double_clicked) app.grid.rename = std::make_pair(tab.index, tab.name);
                    if (r.drag_stopped && r.pointer) {
                      // The distance from the tab's center is counted in widths of the dragged
                      // tab. With w = 80, a drop 130 to the right gives 1.625, rounded to 2, so
                      // index 1 goes to 3. A drop 30 away rounds to 0 and moves nothing.
                      const double k = std::round((r.pointer->x - b.center().x) / w);
                      if (k != 0) {
                        const long target =
                            std::max<long>(static_cast<long>(tab.index) + static_cast<long>(k), 0);
                        move = std::make_pair(tab.index, static_cast<std::size_t>(target));
                      }
                    }
                    tab_menu(app, inner, r, tab);
                    inner.pop_id();
                  }
                },
                scroll, &reveal_rect);
          });
          if (move)
            app.run_or_alert("sheet.move",
                             Json{{"sheet", move->first}, {"to", move->second}}.dump());
          row.space(6);
          tk::Response plus =
              widgets::icon_button(row, 52, t.text_muted, "New sheet (⇧F11)", 26, 26);
          if (plus.clicked) app.run_or_alert("home.insertSheet", "{}");
          float right = panel.right;
          // The scrollbar ends at the grid's right edge where that lies inside the panel. It is
          // left out when no room remains after the new-sheet button.
          if (app.grid.last_rect) right = std::min(right, app.grid.last_rect->right);
          const float left = plus.rect.right + 8;
          if (right > left) {
            const float cy = panel.center().y;
            grid::horizontal_scrollbar(app, row, {left, cy - 7, right, cy + 7});
          }
        },
        false, 0, true);
  });
}

// Writes a statistic in the number format of the active cell, so a sum over currency cells reads
// as currency. With no document or sheet it falls back to plain number text.
std::string stat_text(const SheetApp& app, double value) {
  const auto* doc = app.active_doc();
  const auto* sh = app.active_sheet();
  if (!doc || !sh) return cellwright_core::value::number_to_text(value);
  const auto& style =
      doc->workbook->styles.get(sh->style_id(doc->selection.active.row, doc->selection.active.col));
  std::string code = style.num_fmt.text();
  // General is replaced by a grouped format with up to ten decimals. Its decimal point stays even
  // for whole numbers, so 1234 comes out as "1,234." and the loop below cuts it to "1,234"; 1234.5
  // keeps its "1,234.5".
  if (code == "General") code = "#,##0.##########";
  std::string text = cellwright_engine::display::format(
                         cellwright_core::value::Value::number(value), code, *doc->workbook)
                         .text;
  while (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

void status_bar(SheetApp& app, tk::Context& ctx) {
  const theme::Tokens t = theme::Tokens::get(ctx);
  tk::PanelOptions o{tk::PanelSide::Bottom,
                     "status_bar",
                     false,
                     false,
                     0,
                     0,
                     1e9f,
                     26,
                     tk::PanelFrame{t.status_bg, 12, 12, 0, 0, {}, 0}};
  const tk::Font font{"ui", 12.5f};
  // A command may replace the sheet (and the workbook) the bar read its statistics from, so the
  // buttons' commands run once the bar is drawn, never between reading the sheet and using it.
  struct Pending {
    std::string command, params;
    // Chooses how the command runs at the end: true reports a failure to the user, false ignores
    // the result.
    bool alert = true;
  };
  // Holds one command per frame; a later control that fires in the same frame replaces an earlier
  // one.
  std::optional<Pending> pending;
  ctx.panel(o, [&](tk::Ui& ui) {
    const auto* doc = app.active_doc();
    const auto* sh = app.active_sheet();
    const int z = sh ? sh->zoom : 100;
    ui.horizontal(
        [&](tk::Ui& row) {
          row.label(widgets::tr(ctx, std::string(cellwright_engine::mode_name(app.session().mode))),
                    t.text_muted, font);
          if (doc) {
            const auto& wb = *doc->workbook;
            if (wb.vba_project) {
              row.space(12);
              // A kept macro project goes back into .xlsm and JSON workbooks; .xlsx files cannot
              // hold it.
              row.label("Macros kept in .xlsm and JSON workbooks (never run)", t.error, font);
            }
            if (wb.calc.mode == cellwright_model::workbook::CalcMode::Manual) {
              row.space(12);
              row.label(widgets::tr(ctx, "Calculate"), t.text_muted, font);
            }
            if (!doc->calc.circular.empty()) {
              // Just the first circular cell is named. Its sheet index is checked against the
              // workbook before use, and an index out of range leaves the name blank.
              const std::size_t sheet_index = doc->calc.circular.front().sheet;
              const auto cell = doc->calc.circular.front().cell;
              const std::string name =
                  sheet_index < wb.sheets.size() ? wb.sheets[sheet_index]->name : std::string();
              row.space(12);
              row.label("Circular References: " + name + "!" + cell.a1(), t.error, font);
            }
            if (app.session().clipboard && !app.edit) {
              row.space(12);
              row.label(widgets::tr(ctx, "Select destination and press Enter or choose Paste"),
                        t.text_muted, font);
            }
          }
          // Items are placed from the right edge inward, so the code order is the reverse of the
          // reading order: the percentage is rightmost, followed leftward by zoom in, the slider,
          // zoom out, the view buttons and the statistics.
          row.right_to_left([&](tk::Ui& rtl) {
            tk::Response zl = rtl.allocate(ctx.text_size(std::to_string(z) + "%", font),
                                           tk::Sense::Click, "#zoom-label");
            rtl.painter().text(zl.rect.min(), tk::Align::LeftTop, std::to_string(z) + "%", font,
                               t.text_muted);
            // An empty command is the mark for opening the zoom dialog, tested before anything is
            // run at the end.
            if (zl.clicked) pending = Pending{"", ""};
            rtl.space(4);
            if (widgets::icon_button(rtl, 52, t.text_muted, "Zoom In", 18, 18).clicked) {
              pending = Pending{"view.zoom", Json{{"percent", zoom_in_from(z)}}.dump()};
            }
            float value = static_cast<float>(z);
            if (rtl.slider_log("zoom_slider", &value, 10, 400, 100).changed) {
              // Dragging the slider can send a command on frame after frame, so these run without
              // an alert. The value is rounded to a whole percent: 99.6 is sent as 100.
              pending = Pending{"view.zoom",
                                Json{{"percent", static_cast<int>(std::lround(value))}}.dump(),
                                false};
            }
            if (widgets::icon_button(rtl, 58, t.text_muted, "Zoom Out", 18, 18).clicked) {
              pending = Pending{"view.zoom", Json{{"percent", zoom_out_from(z)}}.dump()};
            }
            rtl.space(10);
            const std::string mode =
                sh ? std::string(cellwright_model::sheet::view_mode_name(sh->view)) : "normal";
            const std::tuple<const char*, int, const char*, const char*> views[] = {
                {"view.pageBreakPreview", 57, "Page Break Preview", "pageBreakPreview"},
                {"view.pageLayout", 56, "Page Layout", "pageLayout"},
                {"view.normal", 55, "Normal", "normal"}};
            for (auto [cmd, icon, tip, name] : views) {
              // While a datasheet is open, view buttons whose command it does not allow are left
              // out entirely, not drawn as disabled.
              if (app.datasheet && !datasheet::allows(cmd)) continue;
              tk::Response b = rtl.allocate({26, 20}, tk::Sense::Click, cmd);
              tk::Painter p = rtl.painter();
              if (mode == name) {
                p.fill_rect(b.rect, 3, t.pressed);
              } else if (b.hovered) {
                p.fill_rect(b.rect, 3, t.hover);
              }
              const tk::Vec2 c = b.rect.center();
              icons::paint(p, {c.x - 7, c.y - 7, c.x + 7, c.y + 7}, icon, t.text_muted);
              rtl.tooltip(b, tip);
              if (b.clicked) pending = Pending{cmd, "{}"};
            }
            rtl.space(16);
            if (!doc || !sh) return;
            const auto& ranges = doc->selection.ranges;
            // One selected cell needs no statistics, so the bar shows them from two cells or two
            // ranges upward.
            const bool single = ranges.size() == 1 && ranges[0].start == ranges[0].end;
            if (ranges.empty() || single) return;
            const auto st = cellwright_engine::display::stats(*sh, ranges);
            auto item = [&](const std::string& text) {
              rtl.label(text, t.text_muted, font);
              rtl.space(10);
            };
            // Each figure has its own condition: a selection that has a count but no numeric cells
            // shows Count without Sum.
            if (st.numeric > 0) item("Sum: " + stat_text(app, st.sum));
            if (st.count > 0) item("Count: " + std::to_string(st.count));
            if (st.average) item("Average: " + stat_text(app, *st.average));
          });
        },
        false, -1, true);
  });
  if (!pending) return;
  if (pending->command.empty()) {
    app.open_dialog("zoom", "{}");
  } else if (pending->alert) {
    app.run_or_alert(pending->command, pending->params);
  } else {
    (void)app.session_run(pending->command, pending->params);
  }
}

}  // namespace cellwright_ui::tabs
