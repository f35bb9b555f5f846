// The keyboard while the grid has it: typed text starts an entry, keys go to the key table,
// then to the grid's fixed keys, then to the command shortcuts.

#include <algorithm>
#include <cmath>

#include "app/json_util.h"
#include "cellwright_core/cell_ref.h"
#include "cellwright_engine/display.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/grid.h"
#include "cellwright_ui/keymap.h"
#include "cellwright_ui/ribbon.h"
#include "grid/internal.h"
#include "plv_base/utf8.h"

namespace cellwright_ui::grid {

using cellwright_core::addr::CellRef;
using json_util::Json;

namespace {

#ifdef __APPLE__
constexpr bool kIsMac = true;
#else
constexpr bool kIsMac = false;
#endif

bool typeable(std::string_view text) {
  if (text.empty()) return false;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = 0;
    const char32_t c = plv_base::utf8::decode_at(text, i, n);
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
    i += std::max<std::size_t>(n, 1);
  }
  return true;
}

// Typing while a floating object of this sheet is selected is the object's, as in Excel: a
// text box takes the typed text as its new text, in its editor with the cursor after it; a
// chart, picture, slicer or other shape takes none. The cell behind the object is left alone
// either way. False when no object of this sheet is selected.
bool type_into_object(SheetApp& app, const Sheet& sheet, const std::string& text) {
  if (!app.selected_object) return false;
  const std::uint32_t id = *app.selected_object;
  for (const auto& shape : sheet.shapes) {
    if (shape.id != id) continue;
    if (shape.kind == cellwright_model::features::ShapeKind::TextBox &&
        app.begin_text_box_edit(id) && app.text_box_edit) {
      app.text_box_edit->text = text;
      app.text_box_edit->caret_to_end = true;
    }
    return true;
  }
  return app.object_selected();
}

// With a chart, picture, shape or slicer selected the cells behind it are hidden from the
// user, so a key that would move the cell cursor or change cells does nothing: only the keys
// that leave the cells alone (the workbook's and the window's own, undo and redo, the dialogs
// that search or name things) go on as usual. Escape, Delete and Backspace are the object's.
bool spares_cells(tk::Key key, keymap::Mods m) {
  using K = tk::Key;
  if (const auto action = keymap::lookup(key, m, kIsMac)) {
    using Kind = keymap::KeyAction::Kind;
    const std::string_view id = action->id;
    switch (action->kind) {
      case Kind::Command:
        return id.starts_with("file.") || id.starts_with("view.") || id.starts_with("sheet.") ||
               id == "formulas.calculateNow" || id == "formulas.calculateSheet" ||
               id == "home.insertSheet";
      case Kind::Dialog:
        return (id == "find" && action->params == "{}") || id == "goTo" || id == "macros" ||
               id == "nameManager";
      case Kind::Zoom:
        return true;
      default:
        return false;
    }
  }
  switch (key) {
    case K::Escape:
    case K::Delete:
    case K::Backspace:
    case K::F9:
      return true;
    case K::Tab:
    case K::F6:
      return m.ctrl;
    case K::F8:
      return m.alt;
    case K::PageUp:
    case K::PageDown:
      return m.command;
    default:
      break;
  }
  if (!m.command) return false;
  // The command shortcuts that open, save, print, close, undo, redo, find or go to.
  return key == K::N || key == K::O || key == K::P || key == K::S || key == K::W ||
         key == K::Z || key == K::Y || key == K::G || key == K::Backtick ||
         (key == K::F && !m.shift);
}

void extend_to(SheetApp& app, CellRef target) {
  auto* doc = app.active_doc();
  const CellRef anchor = doc ? doc->selection.anchor : CellRef{};
  const CellRef active = doc ? doc->selection.active : CellRef{};
  const RangeRef r{{std::min(anchor.row, target.row), std::min(anchor.col, target.col)},
                   {std::max(anchor.row, target.row), std::max(anchor.col, target.col)}};
  run_direct(app, "selection.set", Json{{"range", r.a1()}, {"active", active.a1()}});
  if (auto* d = app.active_doc()) d->selection.anchor = anchor;
  app.scroll_to_active = true;
  app.grid.reveal_moving_end = true;
}

bool dispatch(SheetApp& app, tk::Ui& ui, tk::Key key, keymap::Mods mods, const Geo& geo,
              const Sheet& sheet, bool frame_has_text) {
  if (!kIsMac && mods.alt && mods.ctrl && frame_has_text) return false;
  auto action = keymap::lookup(key, mods, kIsMac);
  if (!action) return false;
  using Kind = keymap::KeyAction::Kind;
  auto* doc = app.active_doc();
  const CellRef active = doc ? doc->selection.active : CellRef{};
  switch (action->kind) {
    case Kind::Command:
      app.run_or_alert(action->id, action->params);
      app.scroll_to_active = true;
      break;
    case Kind::Dialog:
      app.open_dialog(action->id, action->params);
      break;
    case Kind::InsertDate:
    case Kind::InsertTime:
      keymap::edit_with(app, doc ? keymap::now_text(app, action->kind == Kind::InsertTime) : "");
      break;
    case Kind::CopyFormulaAbove:
    case Kind::CopyValueAbove:
      if (doc && active.row > 0) {
        const auto& wb = *doc->workbook;
        const std::string text =
            action->kind == Kind::CopyFormulaAbove
                ? cellwright_engine::display::edit_text(wb, sheet, active.row - 1, active.col)
                : cellwright_engine::display::format(sheet.value(active.row - 1, active.col),
                                                     "General", wb)
                      .text;
        keymap::edit_with(app, text);
      }
      break;
    case Kind::ExtendToStart:
      extend_to(app, {0, 0});
      break;
    case Kind::ExtendToEnd: {
      const auto used = sheet.used_range();
      extend_to(app, used ? used->end : CellRef{});
      break;
    }
    case Kind::ExtendToRowStart:
      extend_to(app, {active.row, 0});
      break;
    case Kind::ScreenRight:
    case Kind::ScreenLeft: {
      const float width =
          std::max((geo.right - geo.cells_left - geo.frozen_width) / geo.scale, 1.0f);
      const int n = std::max(
          static_cast<int>(std::floor(width / std::max(sheet.default_col_width, 1.0f))), 1);
      run_direct(app, "selection.move",
                 Json{{"dr", 0},
                      {"dc", action->kind == Kind::ScreenRight ? n : -n},
                      {"extend", mods.shift}});
      app.scroll_to_active = true;
      app.grid.reveal_moving_end = mods.shift;
      break;
    }
    case Kind::EditCell:
      app.begin_edit(std::nullopt, false);
      break;
    case Kind::ContextMenu: {
      const tk::Rect r = geo.screen_cell_rect(sheet, active.row, active.col);
      app.grid.cell_menu = r.center();
      break;
    }
    case Kind::OpenDropDown: {
      for (const auto& v : sheet.validations) {
        if (!v.in_cell_dropdown) continue;
        const bool has = std::any_of(v.ranges.begin(), v.ranges.end(),
                                     [&](const RangeRef& r) { return r.contains(active); });
        if (has) {
          app.grid.validation_list = std::make_pair(active.row, active.col);
          return true;
        }
      }
      if (sheet.has_filter_button(active.row, active.col)) {
        const tk::Vec2 c = filter_button_rect(geo, sheet, active.row, active.col).center();
        app.grid.filter_menu = std::make_pair(active.row, active.col);
        app.grid.filter_menu_at = {geo.mirror_x(c.x), c.y};
      }
      break;
    }
    case Kind::Zoom:
      app.run_or_alert(
          "view.zoom",
          Json{{"percent", std::clamp(static_cast<int>(sheet.zoom) + action->step, 10, 400)}}
              .dump());
      break;
  }
  (void)ui;
  return true;
}

void fixed_key(SheetApp& app, tk::Ui& ui, tk::Key key, keymap::Mods m, const Geo& geo,
               const Sheet& sheet) {
  using K = tk::Key;
  auto* doc = app.active_doc();
  const CellRef active = doc ? doc->selection.active : CellRef{};
  auto arrow = [&](int dr, int dc) {
    run_direct(app, "selection.move",
               Json{{"dr", dr}, {"dc", dc}, {"extend", m.shift}, {"jump", m.command}});
    app.scroll_to_active = true;
    app.grid.reveal_moving_end = m.shift;
  };
  const int lr = geo.rtl ? -1 : 1;
  switch (key) {
    case K::Up:
      arrow(-1, 0);
      return;
    case K::Down:
      arrow(1, 0);
      return;
    case K::Left:
      arrow(0, -lr);
      return;
    case K::Right:
      arrow(0, lr);
      return;
    case K::Escape:
      // The first Escape leaves a selected object for the cells under it.
      if (app.selected_object) {
        app.selected_object.reset();
        return;
      }
      run_direct(app, "edit.clearClipboard", Json::object());
      return;
    case K::Tab:
      // Ctrl+Tab and Ctrl+Shift+Tab go through the open workbooks, as Ctrl+F6 does.
      if (m.ctrl) {
        app.cycle_window(m.shift ? -1 : 1);
        return;
      }
      app.move_after_enter(0, m.shift ? -1 : 1);
      return;
    case K::F6:
      if (m.ctrl) {
        app.cycle_window(m.shift ? -1 : 1);
        return;
      }
      break;
    case K::Backspace:
      // A selected picture, shape or chart is deleted instead; nothing else happens then, even
      // when the deletion is refused. A selected slicer is not deleted by the key, and the
      // cells it hides are not cleared either.
      if (delete_selected_object(app, sheet) || app.object_selected()) return;
      app.run_or_alert("edit.clearContents", "{}");
      if (app.one_cell_selected()) app.begin_edit(std::string(), false);
      return;
    case K::Enter:
      if (m.alt || m.ctrl) {
        app.begin_edit(std::nullopt, false);
      } else if (m.shift || m.command || !app.session().clipboard) {
        app.move_after_enter(m.shift ? -1 : 1, 0);
      } else {
        app.run_or_alert("edit.paste", "{}");
        app.session().clipboard.reset();
        app.scroll_to_active = true;
      }
      return;
    case K::Space:
      if (!m.command && !m.shift && doc &&
          is_checkbox(sheet, *doc->workbook, active.row, active.col)) {
        app.run_or_alert("cell.toggleCheckbox", "{}");
        return;
      }
      break;
    case K::Delete:
      if (delete_selected_object(app, sheet) || app.object_selected()) return;
      app.run_or_alert("edit.clearContents", "{}");
      return;
    case K::Home:
      if (!m.command) {
        run_direct(app, "selection.set", Json{{"cell", CellRef{active.row, 0}.a1()}});
      } else {
        run_direct(app, "selection.set",
                   Json{{"cell", CellRef{geo.frozen_rows, geo.frozen_cols}.a1()}});
      }
      app.scroll_to_active = true;
      return;
    case K::End:
      if (m.command) {
        const auto used = sheet.used_range();
        run_direct(app, "selection.set", Json{{"cell", (used ? used->end : CellRef{}).a1()}});
        app.scroll_to_active = true;
        return;
      }
      break;
    case K::PageUp:
    case K::PageDown:
      if (m.command) {
        app.run_or_alert(key == K::PageUp ? "sheet.previous" : "sheet.next", "{}");
      } else {
        const int n =
            std::max(static_cast<int>(std::floor((geo.bottom - geo.cells_top) / geo.scale /
                                                 std::max(sheet.default_row_height, 1.0f))),
                     1);
        run_direct(app, "selection.move",
                   Json{{"dr", key == K::PageUp ? -n : n},
                        {"dc", 0},
                        {"extend", m.shift},
                        {"jump", false}});
        app.grid.reveal_moving_end = m.shift;
      }
      app.scroll_to_active = true;
      return;
    case K::F2:
      app.begin_edit(std::nullopt, false);
      return;
    case K::F8:
      if (m.alt) {
        app.open_dialog("macros", "{}");
        return;
      }
      break;
    case K::F9:
      app.run_or_alert("formulas.calculateNow", "{}");
      return;
    default:
      break;
  }
  if (m.command) ribbon::shortcut(app, key, m.shift);
  (void)ui;
}

}  // namespace

void keyboard(SheetApp& app, tk::Ui& ui, const Geo& geo, const Sheet& sheet) {
  tk::Context& ctx = ui.ctx();
  std::vector<tk::Event>& events = ctx.frame_events();
  bool shortcut = false, has_text = false;
  for (const auto& e : events) {
    if (e.kind == tk::Event::Kind::Key && e.down && !e.mods.alt &&
        (e.mods.ctrl || e.mods.super || (e.mods.shift && e.key == tk::Key::Space)))
      shortcut = true;
    if (e.kind == tk::Event::Kind::Text) has_text = true;
  }
  for (std::size_t i = 0; i < events.size(); ++i) {
    const tk::Event e = events[i];
    if (e.kind == tk::Event::Kind::Text) {
      if (!shortcut && typeable(e.text)) {
        if (!type_into_object(app, sheet, e.text)) keymap::edit_with(app, e.text);
        events.erase(events.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
      continue;
    }
    if (e.kind != tk::Event::Kind::Key || !e.down) continue;
    const keymap::Mods m = keymap::Mods::from(e.mods, kIsMac);
    // Copy, cut and paste reach the window's clipboard.
    if (m.command && !m.alt && !m.shift &&
        (e.key == tk::Key::C || e.key == tk::Key::X || e.key == tk::Key::V)) {
      if (e.key == tk::Key::V) {
        app.paste_from_clipboard();
      } else {
        app.copy_to_clipboard(ctx, e.key == tk::Key::C ? "edit.copy" : "edit.cut");
      }
      continue;
    }
    if (app.object_selected() && !spares_cells(e.key, m)) continue;
    if (!dispatch(app, ui, e.key, m, geo, sheet, has_text))
      fixed_key(app, ui, e.key, m, geo, sheet);
    if (app.edit) {
      // The key that started the entry is spent: the entry's editor, which takes the frame's
      // keys next, must not run it a second time (F2 would leave Edit mode at once, Ctrl+;
      // would type the date twice).
      events.erase(events.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

}  // namespace cellwright_ui::grid
