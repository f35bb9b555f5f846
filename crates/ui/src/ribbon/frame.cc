// The ribbon's frame: the tab row with the File button and contextual tabs, collapse by a
// click on the current tab, the body card of the current tab, and the window's own title bar
// with its quick-access buttons and the document title.

#include <algorithm>

#include "app/json_util.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/datasheet.h"
#include "cellwright_ui/icons.h"
#include "cellwright_ui/keytips.h"
#include "cellwright_ui/paper_view.h"
#include "cellwright_ui/ribbon.h"
#include "cellwright_ui/ribbon/ds_ribbon.h"
#include "cellwright_ui/theme.h"
#include "cellwright_ui/widgets.h"

namespace cellwright_ui::ribbon {

using json_util::Json;

namespace {

// Icon numbers handed to widgets::icon_button. They are positions in a set, not a sequence of this
// file's own, so a wrong number shows another picture without any error.
constexpr int kIconHome = 45, kIconSave = 44, kIconUndo = 42, kIconRedo = 43, kIconDropdown = 47,
              kIconMore = 46;

// One of the two callbacks is enough. When this is true, file_menu() draws nothing and title_bar()
// leaves out AutoSave, Save, Print and the "file." entries of its menu.
bool host_handles_files(const SheetApp& app) {
  return static_cast<bool>(app.services.host_open) || static_cast<bool>(app.services.host_save_as);
}

// Outside datasheet mode the tab row is allowed; in datasheet mode the allow list decides. Both
// panel_height() and show() ask here, so the reserved height and the drawn content agree.
bool tab_row_allowed(const SheetApp& app) {
  return !app.datasheet || datasheet::allows("ui.ribbonTabs");
}

// Draws the tabs and turns clicks into changes of ribbon_tab and ribbon_collapsed.
// collapsed_at_start is the collapse state from before this row ran; it is passed in because the
// loop below overwrites the field itself.
void tab_row(SheetApp& app, tk::Ui& ui, const theme::Tokens& t, bool collapsed_at_start) {
  ui.horizontal(
      [&](tk::Ui& row) {
        row.space(8);
        if (app.backstage_allowed) file_menu(app, row);
        const std::vector<std::string> contextual = contextual_tabs(app);
        // Standard tabs come first and contextual ones are appended, so the standard tabs keep
        // their places when a table or chart tab comes or goes.
        std::vector<std::string> names(kStandardTabs.begin(), kStandardTabs.end());
        names.insert(names.end(), contextual.begin(), contextual.end());
        const tk::Font regular{"ui", 13.5f}, bold{"ui-bold", 13.5f};
        for (const std::string& name : names) {
          // Read afresh for each tab, so a click handled earlier in this loop already counts for
          // the tabs after it. The clicked tab itself is drawn as current from the next frame on.
          const bool current = app.ui_state.ribbon_tab == name;
          const bool is_contextual =
              std::find(contextual.begin(), contextual.end(), name) != contextual.end();
          // Only the label is translated. The untranslated name stays the key for the item
          // identifier, the stored tab and the key tip lookup.
          const std::string label = widgets::tr(row.ctx(), name);
          // Measured in the regular font even for the current tab, which is drawn bold, so the
          // tabs do not shift sideways when the selection changes.
          const tk::Vec2 size = row.ctx().text_size(label, regular);
          const tk::Response r =
              row.allocate({size.x + 22, 30}, tk::Sense::Click, "ribbon_tab_" + name);
          row.describe(r, tk::AccessNode::Role::Button, label);
          tk::Painter p = row.painter();
          if (r.hovered && !current)
            p.fill_rect({r.rect.left + 2, r.rect.top + 4, r.rect.right - 2, r.rect.bottom - 4}, 5,
                        t.hover);
          // Contextual tabs keep the accent colour whether current or not; the bold face and the
          // bar below mark the current one.
          const tk::Color ink = is_contextual ? t.accent : current ? t.text : t.text_muted;
          p.text(r.rect.center(), tk::Align::Center, label, current ? bold : regular, ink);
          if (current) {
            // The marker follows the label's width within limits: a label 12 wide gets a bar of
            // 20, one 30 wide a bar of 30, and one 60 wide a bar of 40.
            const float w = std::clamp(size.x, 20.f, 40.f);
            const float cy = r.rect.bottom - 3;
            p.fill_rect(
                {r.rect.center().x - w / 2, cy - 1.5f, r.rect.center().x + w / 2, cy + 1.5f}, 2,
                t.accent);
          }
          // The toolkit reports a double click at the second press; it counts with the click
          // that the release of that press makes, after it.
          const std::string double_key = row.id_key("ribbon_tab_double_" + name);
          // Kept in the context's memory because the press and its release arrive in different
          // frames, and locals do not last that long.
          if (r.double_clicked) row.ctx().set_memory(double_key, true);
          if (r.clicked) {
            // A click on the current tab of an open ribbon collapses it. Any other click selects
            // the tab and opens the ribbon, so a collapsed ribbon opens on its current tab too.
            if (current && !app.ui_state.ribbon_collapsed) {
              app.ui_state.ribbon_collapsed = true;
            } else {
              app.ui_state.ribbon_tab = name;
              app.ui_state.ribbon_collapsed = false;
            }
            // A release that ends a double click sets the opposite of the state at the start of
            // the frame, whatever the branch above chose. The mark is then forgotten, so the next
            // single click is judged on its own.
            if (const bool* pending = row.ctx().get<bool>(double_key); pending && *pending) {
              app.ui_state.ribbon_collapsed = !collapsed_at_start;
              row.ctx().forget(double_key);
            }
          }
          // Tab key tips belong to the first level only: the prefix must exist and still be empty.
          // Once a letter has been typed the prefix is no longer empty and these badges go away.
          if (app.key_tips.keytip_prefix && app.key_tips.keytip_prefix->empty()) {
            if (auto seq = keytips::keytip_table::tab_sequence(name))
              keytip(app, row, *seq, r.rect.center().x, r.rect.bottom - 1);
          }
        }
      },
      false, 2);
}

// Chooses the body by the untranslated tab name. A new tab needs a branch here, or the final
// branch shows Home's controls under its name.
void tab_body(SheetApp& app, tk::Ui& ui) {
  const std::string& tab = app.ui_state.ribbon_tab;
  if (tab == "Insert") {
    insert(app, ui);
  } else if (tab == "Formulas") {
    formulas(app, ui);
  } else if (tab == "Data") {
    data(app, ui);
  } else if (tab == "Review") {
    review(app, ui);
  } else if (tab == "View") {
    view(app, ui);
  } else if (tab == "Table Design") {
    table_design(app, ui);
  } else if (tab == "Chart Design") {
    chart_design(app, ui);
  } else if (tab == "Header & Footer") {
    paper_view::ribbon_tab(app, ui);
  } else {
    // Home, and names the row does not show (a key tip may select "Page Layout" or "Draw").
    home(app, ui);
  }
}

}  // namespace

// Collapse is tested first, so it wins over the other two heights. show() clears the collapse
// while the tab row is not allowed, which leaves kNoTabRowHeight as the lasting height in that
// case.
float panel_height(const SheetApp& app) {
  if (app.ui_state.ribbon_collapsed) return kCollapsedHeight;
  return tab_row_allowed(app) ? kExpandedHeight : kNoTabRowHeight;
}

// Worked out from the selection on each call, with nothing stored. The result is empty without a
// document or sheet, and holds both names when the active cell lies in a table while a chart is
// selected.
std::vector<std::string> contextual_tabs(const SheetApp& app) {
  std::vector<std::string> out;
  const auto* doc = app.active_doc();
  const auto* sheet = app.active_sheet();
  if (!doc || !sheet) return out;
  if (sheet->table_at(doc->selection.active.row, doc->selection.active.col))
    out.emplace_back("Table Design");
  // The selected object must match the id of a chart on the active sheet; a selected object of
  // another kind adds no tab.
  if (app.selected_object &&
      std::any_of(sheet->charts.begin(), sheet->charts.end(),
                  [&](const auto& c) { return c.id == *app.selected_object; }))
    out.emplace_back("Chart Design");
  return out;
}

void file_menu(SheetApp& app, tk::Ui& ui) {
  if (host_handles_files(app)) return;
  const theme::Tokens t = theme::Tokens::get(ui.ctx());
  const std::string label = widgets::tr(ui.ctx(), "File");
  // The button is created with an empty label, so the pushed identifier is what tells it apart.
  // The visible text is painted over it afterwards, and describe() gives the label to
  // accessibility tools.
  ui.push_id("ribbon_file");
  const tk::Response r =
      ui.button("", tk::Font{"ui", 13.5f}, tk::Vec2{46, 30}, tk::Color::transparent());
  ui.pop_id();
  ui.describe(r, tk::AccessNode::Role::Button, label);
  ui.painter().text(r.rect.center(), tk::Align::Center, label, tk::Font{"ui", 13.5f}, t.accent);
  if (r.clicked) app.open_backstage("home");
}

// Settles the state first, then draws the tab row, then the body. The corrections to ribbon_tab
// must come before tab_row() and tab_body(), because both read that field directly.
void show(SheetApp& app, tk::Ui& ui) {
  const theme::Tokens t = theme::Tokens::get(ui.ctx());
  const bool row_allowed = tab_row_allowed(app);
  // Without a tab row the user could neither leave another tab nor open a collapsed ribbon, so
  // both fields are forced back in every such frame.
  if (!row_allowed) {
    app.ui_state.ribbon_tab = "Home";
    app.ui_state.ribbon_collapsed = false;
  }
  // A contextual tab goes with what it belongs to: once the chart is deselected or the active
  // cell leaves the table, its body would be drawn empty with no tab marked, so Home shows.
  if (const std::string& tab = app.ui_state.ribbon_tab;
      tab == "Chart Design" || tab == "Table Design") {
    const std::vector<std::string> contextual = contextual_tabs(app);
    const bool gone = tab == "Chart Design"
                          ? !app.selected_object
                          : std::find(contextual.begin(), contextual.end(), tab) == contextual.end();
    if (gone) app.ui_state.ribbon_tab = "Home";
  }
  // Taken after the corrections above and before tab_row() can change the field. A click that
  // collapses the ribbon therefore still draws the body in this frame, and the body goes in the
  // next one.
  const bool collapsed_at_start = app.ui_state.ribbon_collapsed;
  if (row_allowed) {
    const tk::Rect all = ui.available();
    ui.child_at({all.left, all.top, all.right, all.top + 32},
                [&](tk::Ui& strip) { tab_row(app, strip, t, collapsed_at_start); });
    // Moves past the strip, which was placed by an explicit rectangle. available() is read again
    // below, so the card starts under the tabs and not on top of them.
    ui.space(32);
  }
  if (collapsed_at_start) return;
  const tk::Rect all = ui.available();
  // The card is 88 high and its content is inset by 6 at top and bottom, which leaves 76: the same
  // height the scroll area below is given. Change these numbers together.
  const tk::Rect card{all.left, all.top, all.right, all.top + 88};
  tk::Painter p = ui.painter();
  p.fill_rect(card, 10, t.surface);
  p.stroke_rect(card, 10, 1, t.border);
  ui.child_at({card.left + 10, card.top + 6, card.right - 10, card.bottom - 6}, [&](tk::Ui& inner) {
    // Datasheet mode has a body of its own and never reaches tab_body(), whichever tab is stored.
    if (app.datasheet) {
      ds_ribbon::show(app, inner);
      return;
    }
    inner.scroll_area("ribbon_body", 76, true, [&](tk::Ui& body) {
      body.horizontal([&](tk::Ui& row) { tab_body(app, row); }, false, 2);
    });
  });
}

void title_bar(SheetApp& app, tk::Ui& ui) {
  const theme::Tokens t = theme::Tokens::get(ui.ctx());
  const tk::Rect bar = ui.max_rect();
  const auto* doc = app.active_doc();
  const bool files = !host_handles_files(app);
  // Centres a strip 22 high in the bar: a bar of 38 puts it 8 below the top. In a bar lower than
  // 22 the offset stays at 0 instead of becoming negative.
  const float top = bar.top + std::max(0.f, (bar.height() - 22) / 2);
  ui.child_at({bar.left, top, bar.right, top + 22}, [&](tk::Ui& strip) {
    strip.horizontal([&](tk::Ui& row) {
      row.space(70);
      if (files) {
        row.label("AutoSave", t.text_muted, tk::Font{"ui", 12.5f});
        const tk::Response sw = row.allocate({30, 16}, tk::Sense::Click, "autosave_switch");
        row.tooltip(sw,
                    widgets::tr(row.ctx(),
                                "AutoSave: save after every change (workbooks saved to a file)"));
        tk::Painter p = row.painter();
        if (app.autosave) p.fill_rect(sw.rect, 8, t.accent);
        p.stroke_rect(sw.rect, 8, 1, app.autosave ? t.accent : t.text_muted);
        const float cy = sw.rect.center().y;
        if (app.autosave) {
          p.fill_circle({sw.rect.right - 8, cy}, 5, tk::Color::rgb(255, 255, 255));
        } else {
          p.fill_circle({sw.rect.left + 8, cy}, 5, t.text_muted);
        }
        // Handled after the switch is painted, so the new position shows in the next frame.
        if (sw.clicked) app.autosave = !app.autosave;
        row.space(6);
      }
      row.space(6);
      if (app.datasheet) {
        row.space(4);
      } else {
        const tk::Response home =
            widgets::icon_button(row, kIconHome, t.text_muted, "Home", 26, 22);
        control_keytip(app, row, home, "start");
        if (home.clicked) app.open_dialog("start", "{}");
      }
      if (files) {
        // The order of the tests matters. The click comes first, so that commit_edit() is not
        // called in every frame, and the save runs only if the pending cell edit was committed.
        if (widgets::icon_button(row, kIconSave, t.text_muted, "Save (⌘S)", 26, 22).clicked &&
            app.commit_edit(0, 0, false, false))
          app.run_or_alert("file.save", "{}");
      }
      // With no active document both are false, so the history buttons stay in place but do
      // nothing.
      const bool can_undo = doc && !doc->undo.empty();
      const bool can_redo = doc && !doc->redo.empty();
      // Undo and Redo look disabled, and do nothing, while their history is empty.
      const auto history = [&](int icon, bool can, std::string_view tip, std::string_view command) {
        if (widgets::icon_button(row, icon, can ? t.text_muted : t.text_faint, tip, 26, 22)
                .clicked &&
            can)
          app.run_or_alert(command, "{}");
      };
      history(kIconUndo, can_undo, "Undo (⌘Z)", "edit.undo");
      const tk::Response list =
          widgets::icon_button(row, kIconDropdown, t.text_muted, "Undo list", 14, 22);
      if (list.clicked) row.open_popup("undo_history");
      row.popup_below("undo_history", list, 180, [&](tk::Ui& pop) {
        if (!doc || doc->undo.empty()) {
          pop.label("Can't Undo");
          return;
        }
        // Newest first, at most twenty.
        const std::size_t n = std::min<std::size_t>(doc->undo.size(), 20);
        for (std::size_t i = 0; i < n; ++i) {
          const auto& entry = doc->undo[doc->undo.size() - 1 - i];
          // Entries may carry the same label, for example two edits of the same kind, so each
          // button gets its position as an identifier.
          pop.push_id(std::to_string(i));
          const bool clicked = pop.button("Undo " + entry.label).clicked;
          pop.pop_id();
          if (clicked) {
            // The list counts back from the newest entry, so row i undoes i + 1 steps: the third
            // row has i = 2 and sends 3. The loop must end here, because the undo may change the
            // list that n and entry were taken from.
            app.run_or_alert("edit.undo", Json{{"steps", i + 1}}.dump());
            pop.close_popup();
            break;
          }
        }
      });
      history(kIconRedo, can_redo, "Redo (⌘Y)", "edit.redo");
      const tk::Response more =
          widgets::icon_button(row, kIconMore, t.text_muted, "More commands", 26, 22);
      if (more.clicked) row.open_popup("more_commands");
      row.popup_below("more_commands", more, 160, [&](tk::Ui& pop) {
        static constexpr std::pair<std::string_view, std::string_view> kMore[] = {
            {"New Workbook", "file.new"},
            {"Open…", "file.open"},
            {"Save As…", "file.saveAs"},
            {"Sort A to Z", "data.sortAscending"},
            {"Calculate Now", "formulas.calculateNow"}};
        for (const auto& [label, command] : kMore) {
          // Filters by the command's prefix, so a new file command in the table above is hidden
          // from hosts that handle files themselves, provided its id starts with "file.".
          if (!files && command.starts_with("file.")) continue;
          if (app.datasheet && !datasheet::allows(command)) continue;
          if (pop.button(label).clicked) {
            app.run_or_alert(command, "{}");
            pop.close_popup();
          }
        }
        if (files && pop.button("Print…").clicked) {
          app.print_now("{}");
          pop.close_popup();
        }
      });
    });
  });
  // The drag zone comes after the buttons: the toolkit gives the pointer to the first item
  // under it, and the buttons lie on top of the zone.
  const tk::Response drag = ui.interact(bar, "drag_title", tk::Sense::ClickAndDrag);
  if (drag.drag_started) ui.ctx().send_window_command({tk::WindowCommand::Kind::StartMove, {}});
  if (drag.double_clicked) {
    tk::WindowCommand c{tk::WindowCommand::Kind::Maximize, {}};
    // An unknown window state counts as not maximized, so the first double click then asks to
    // maximize.
    c.on = !app.window_maximized.value_or(false);
    ui.ctx().send_window_command(c);
  }
  // Centred in the whole bar, not in the room left beside the buttons. Without a document the
  // title is empty.
  std::string title = doc ? doc->display_title() : std::string();
  if (doc && doc->modified()) title += " •";
  ui.painter().text(bar.center(), tk::Align::Center, title, tk::Font{"ui-bold", 13}, t.text);
}

}  // namespace cellwright_ui::ribbon
