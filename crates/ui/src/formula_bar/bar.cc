// The formula bar: the name box, Cancel, Enter and Insert Function, the content box with the
// active cell's content or the entry's editor, and the expand button; and the function
// catalogue the editor and the hints read.

#include <algorithm>
#include <mutex>

#include "app/json_util.h"
#include "cellwright_core/cell_ref.h"
#include "cellwright_engine/display.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/formula_bar.h"
#include "cellwright_ui/formula_locale.h"
#include "cellwright_ui/icons.h"
#include "cellwright_ui/theme.h"
#include "cellwright_ui/widgets.h"
#include "cmd/formulas/formulas.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_ui::formula_bar {

using json_util::Json;

// Loads the function catalogue once and answers lookups by name, works out the text that stands
// for the active cell, and draws the formula bar. Drawing and input happen in the same pass: each
// control is laid out, and its click or key is acted on at once, so later controls see the new
// state. The name box keeps its unfinished text in the app between frames and, on Enter, turns it
// into a jump or a new name. The content box hosts the entry's editor while an entry is open and
// otherwise shows the cell's content.
const std::vector<FunctionInfo>& function_list() {
  // Built on the first call and kept until the program ends, so references and pointers into the
  // list stay valid.
  static const std::vector<FunctionInfo> list = [] {
    std::vector<FunctionInfo> out;
    const auto& j = cellwright_engine::cmd::formulas::function_list();
    if (!j.is_array()) return out;
    for (const auto& e : j) {
      if (!e.is_object()) continue;
      FunctionInfo f;
      auto text = [&](const char* k) {
        // A missing or non-string field becomes an empty text, so one incomplete record does not
        // spoil the list.
        return e.contains(k) && e[k].is_string() ? e[k].get<std::string>() : std::string();
      };
      f.name = text("name");
      f.signature = text("signature");
      f.description = text("description");
      out.push_back(std::move(f));
    }
    return out;
  }();
  return list;
}

const std::vector<std::string>& function_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const auto& f : function_list()) out.push_back(f.name);
    return out;
  }();
  return names;
}

// Compares names without regard to ASCII case. The pointer leads into the static list, so callers
// must not free it; an unknown name gives null.
const FunctionInfo* function_info(std::string_view name) {
  for (const auto& f : function_list())
    if (plv_base::ascii::iequal(f.name, name)) return &f;
  return nullptr;
}

std::optional<std::string> function_signature(std::string_view name) {
  const auto* f = function_info(name);
  // An unknown function and one without a signature look the same to the caller.
  if (!f || f->signature.empty()) return std::nullopt;
  return f->signature;
}

std::optional<std::string> function_description(std::string_view name) {
  const auto* f = function_info(name);
  if (!f || f->description.empty()) return std::nullopt;
  return f->description;
}

std::string content_text(const SheetApp& app, std::size_t max_chars) {
  const auto* doc = app.active_doc();
  const auto* sheet = app.active_sheet();
  if (!doc || !sheet) return {};
  const auto& wb = *doc->workbook;
  std::uint32_t row = doc->selection.active.row, col = doc->selection.active.col;
  // Every cell of a merged area shows the content of the area's first cell.
  if (const auto* m = sheet->merge_at(row, col)) row = m->start.row, col = m->start.col;
  const bool spanish = app.ui_state.language.is_spanish();
  // A picture is looked up before the cell itself, so its description wins over a stored value.
  auto pic = sheet->cell_pictures.find({row, col});
  if (pic != sheet->cell_pictures.end()) {
    const auto& alt = pic->second->alt;
    return !alt.empty() ? "Picture: " + alt : std::string("Picture in cell");
  }
  if (const auto* cell = sheet->cells.get(row, col)) {
    // A text is its own input: its start is taken without copying a text of megabytes whole.
    if (!cell->formula && cell->value.is_text() && cell->value.as_text().size() > max_chars)
      return std::string(plv_base::utf8::prefix(cell->value.as_text(), max_chars));
    if (cell->formula) {
      // A hidden formula leaves the bar empty rather than showing its result.
      if (cellwright_engine::display::formula_hidden(wb, *sheet, row, col)) return {};
      std::string f = formula_locale::display(cell->input_text(), spanish, wb, wb.active_sheet);
      // The braces mark an array formula for display; they are added here, outside the formula's
      // own text. The `max_chars` limit applies to plain texts, not to formulas.
      if (cell->formula->array()) return "{" + f + "}";
      return f;
    }
    return cellwright_engine::display::edit_text(wb, *sheet, row, col);
  }
  // Reached when no cell is stored at this position. A cell filled by a spilling formula then
  // shows the formula of the anchor, and whether that is hidden is asked of the anchor too.
  for (const auto& [anchor, range] : sheet->spill_ranges) {
    if (!range.contains({row, col})) continue;
    if (cellwright_engine::display::formula_hidden(wb, *sheet, anchor.row, anchor.col)) return {};
    if (const auto* a = sheet->cells.get(anchor.row, anchor.col); a && a->formula)
      return formula_locale::display(a->input_text(), spanish, wb, wb.active_sheet);
  }
  return {};
}

std::optional<std::string> name_box_command(const SheetApp& app, std::string_view typed) {
  const std::string text(plv_base::utf8::trim_white_space(typed));
  // Leaving the box unchanged must not define a name or jump.
  if (text.empty() || text == app.name_box_text()) return std::nullopt;
  const auto* doc = app.active_doc();
  bool jump = false;
  if (doc) {
    const auto& wb = *doc->workbook;
    // A known name or table is a place to go to, so typing it again does not define it anew.
    jump = wb.name(text, wb.active_sheet) || wb.table(text);
  }
  // Just the part after the last "!" must parse as an address: "Sheet2!B5" is tested as "B5".
  // Whether the sheet exists is not tested here.
  const std::size_t bang = text.rfind('!');
  const std::string_view addr =
      bang == std::string::npos ? std::string_view(text) : std::string_view(text).substr(bang + 1);
  jump = jump || cellwright_core::addr::RangeRef::parse(addr).has_value();
  // Text that is neither a known name nor an address becomes a new name for the command to define.
  return jump ? std::string("edit.goTo") : std::string("formulas.defineName");
}

void show(SheetApp& app, tk::Ui& ui) {
  tk::Context& ctx = ui.ctx();
  const theme::Tokens t = theme::Tokens::get(ctx);
  const tk::Rect area = ui.max_rect();
  const float left = area.left + 8, top = area.top + 3;
  const float row_h = std::max(area.height() - 6, 24.0f);
  tk::Painter p = ui.painter();
  p.fill_rect(area, 0, t.bg);
  // The name box.
  const tk::Rect nb{left, top, left + 118, top + 24};
  p.fill_rect(nb, 4, t.field_bg);
  p.stroke_rect(nb, 4, 1, t.field_border);
  // The field edits this local copy; comparing it with `before` afterwards tells whether the user
  // typed.
  std::string shown = app.name_box_edit ? *app.name_box_edit : app.name_box_text();
  const std::string before = shown;
  bool was_focused = ctx.get<bool>("cellwright.name_box/focus") != nullptr;
  bool enter = ctx.key_pressed(tk::Key::Enter);
  tk::Response field;
  ui.child_at({nb.left + 6, nb.top + 3, nb.left + 102, nb.top + 21}, [&](tk::Ui& c) {
    // A click into the name box selects the address, so a typed name or reference replaces it.
    field = c.text_field(std::string(kNameBoxId), &shown, 96, {}, tk::Font{"ui", 13}, false, true);
  });
  if (field.has_focus) {
    // Filled as soon as the box has focus, so the text being typed survives to the next frame
    // instead of being replaced by the address.
    if (!app.name_box_edit) app.name_box_edit = before;
    if (shown != before) app.name_box_edit = shown;
    ctx.set_memory("cellwright.name_box/focus", true);
  }
  // The remembered flag also catches focus that went away without the field reporting it.
  if ((field.lost_focus || (was_focused && !field.has_focus))) {
    ctx.forget("cellwright.name_box/focus");
    // The typed text must be taken before the reset clears it. Without Enter it is dropped, so
    // clicking elsewhere cancels the input.
    const std::string typed = app.name_box_edit.value_or(shown);
    app.name_box_edit.reset();
    if (enter) {
      ctx.swallow_key(tk::Key::Enter);
      if (auto cmd = name_box_command(app, typed)) {
        // Trimmed the same way as in the choice of command, so the command gets the very text that
        // was judged.
        const std::string text(plv_base::utf8::trim_white_space(typed));
        RunResult r = *cmd == "edit.goTo" ? app.run(*cmd, Json{{"reference", text}}.dump())
                                          : app.run_command(*cmd, Json{{"name", text}}.dump());
        // A string in the result is an error message; it is shown to the user and the selected
        // object stays as it was.
        if (auto* e = std::get_if<std::string>(&r)) {
          app.message = std::make_pair(std::string(kAppTitle), clean_error(*e));
        } else if (*cmd == "edit.goTo") {
          // The jump moves the work to the cells: a chart selected before is no longer what
          // the keys act on.
          app.selected_object.reset();
        }
      }
      app.scroll_to_active = true;
    }
    // The keys go back to the grid: without this the window that holds the name box keeps
    // the keyboard, and the Tab that commits the next typed cell moves into the name box.
    ctx.drop_widget_focus();
  }
  // The names drop-down.
  const tk::Rect drop{nb.right - 16, nb.top + 4, nb.right - 2, nb.top + 20};
  icons::paint(p, drop, 47, t.text_muted);
  const tk::Response dr = ui.interact(drop, std::string(kNameBoxId) + "/drop", tk::Sense::Click);
  const std::string drop_id = std::string(kNameBoxId) + "/drop";
  if (dr.clicked) ui.open_popup(drop_id);
  ui.popup_below(drop_id, dr, 160, [&](tk::Ui& list) {
    bool any = false;
    if (const auto* doc = app.active_doc()) {
      for (const auto& n : doc->workbook->names) {
        // Hidden names do not count, so a workbook with nothing but hidden names shows the "No
        // names defined" label.
        if (n.hidden) continue;
        any = true;
        if (list.button(n.name).clicked) {
          // The object selection is dropped when the jump succeeds; a failed jump leaves it alone.
          if (std::holds_alternative<JsonText>(app.run("edit.goTo", Json{{"reference", n.name}}.dump())))
            app.selected_object.reset();
          app.scroll_to_active = true;
          list.close_popup();
        }
      }
    }
    if (!any) list.label("No names defined");
  });
  // Cancel, Enter, Insert Function.
  float x = nb.right + 4;
  // Taken before the buttons run, so both Cancel and Enter are coloured by the state at the start
  // of the frame.
  const bool entry = app.edit.has_value();
  const tk::Color btn = entry ? t.text : t.text_faint;
  // Each call draws one button and moves `x` past it, so the order of the calls is the order on
  // screen.
  auto button = [&](int icon, tk::Color c, std::string_view tip, float w) {
    tk::Response r;
    ui.child_at({x, top + 1, x + w, top + 23},
                [&](tk::Ui& b) { r = widgets::icon_button(b, icon, c, tip, w, 22); });
    x += w;
    return r;
  };
  // The button call stands first in the condition because it also draws. With `entry` first, the
  // button would vanish and the later ones shift left whenever no entry is open.
  if (button(49, btn, "Cancel", 22).clicked && entry) {
    app.edit.reset();
    app.session().mode = cellwright_engine::Mode::Ready;
  }
  // Asks `app.edit` itself rather than `entry`, since Cancel may just have ended the entry.
  if (button(50, btn, "Enter", 22).clicked && app.edit) app.commit_edit(0, 0, false, false);
  if (button(51, t.text, "Insert Function", 26).clicked) app.open_dialog("insertFunction", "{}");
  x += 4;
  // The content box.
  const float box_w = std::max(area.right - 8 - x - 24, 10.0f);
  const tk::Rect box{x, top, x + box_w, top + row_h};
  p.fill_rect(box, 4, t.field_bg);
  p.stroke_rect(box, 4, 1, t.field_border);
  const tk::Rect inner{box.left + 6, box.top + 3, box.right - 6, box.bottom - 3};
  // Read after the buttons, so an entry cancelled in this frame already shows as plain content.
  if (app.edit) {
    ui.child_at(inner, [&](tk::Ui& c) {
      // The 12 is the padding of 6 on each side, which makes the width match `inner`.
      editor_widget(app, c, kBarEditorId, tk::Font{"ui", 13}, app.ui_state.formula_bar_expanded,
                    box_w - 12);
    });
  } else {
    tk::Painter clip = p.with_clip(inner);
    // Only the start of a long content can be seen in the box; the whole of a text of
    // megabytes laid out each frame would take seconds. Editing shows all of it.
    clip.text({inner.left, inner.top + 1}, tk::Align::LeftTop, content_text(app),
              tk::Font{"ui", 13}, t.text);
    // The whole box takes the click, padding included, not just the text.
    const tk::Response r = ui.interact(box, std::string(kBarEditorId) + "/click", tk::Sense::Click);
    if (r.clicked) app.begin_edit(std::nullopt, true);
  }
  // The expand button.
  const float ex = box.right + 4;
  ui.child_at({ex, top + 1, ex + 20, top + 23}, [&](tk::Ui& b) {
    // The flag flips after the editor has been laid out, so the new state reaches it on the next
    // frame.
    if (widgets::icon_button(b, app.ui_state.formula_bar_expanded ? 48 : 47, t.text_muted,
                             "Expand formula bar", 20, 22)
            .clicked)
      app.ui_state.formula_bar_expanded = !app.ui_state.formula_bar_expanded;
  });
}

}  // namespace cellwright_ui::formula_bar
