// The generic form: one widget per field, every edit written straight into the dialog's
// values, and the OK and Cancel row under it.

#include <algorithm>
#include <cmath>

#include "cellwright_ui/theme.h"
#include "cellwright_ui/widgets.h"
#include "dialogs/json_value.h"
#include "dialogs/page_parts.h"

namespace cellwright_ui::dialogs {

namespace {

// Draws a form from the dialog's list of fields and keeps no state of its own: current values are
// read from the dialog each frame, and a changed widget stores its result under the field's name.
// form_fields picks the widget by field kind and leaves Choice fields to choice. ok_cancel stands
// apart so that pages with their own layout can share the row; it only reports through two flags.
// As it takes Enter for OK, it has to run after form_fields, where the note box consumes the Enter
// presses meant as line breaks.
constexpr float kBoxWidth = 320;
constexpr float kComboWidth = 300;

// Gives strings without their JSON quotes, null as an empty box and other values as JSON text. A
// stored number 5 shows as 5, but once edited to 56 it is kept as the string "56", since the Text
// widget writes back a string.
std::string shown_text(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return {};
  return dump(v);
}

// A value that isn't a string counts as empty text, so it matches no option unless one has an
// empty value. set_value is handed JSON text, hence the dump: the option list is passed on as
// "list" with its quotes.
void choice(tk::Ui& ui, Dialog& dialog, const Field& f) {
  const Json& v = member(json(dialog.values), f.name);
  const std::string current = v.is_string() ? v.get<std::string>() : std::string();
  ui.label(f.label);
  if (dialog.id == "dataValidation") {
    // The closed drop-down shows the label, not the value, and stays blank when no option matches.
    std::string closed;
    for (const auto& [value, label] : f.options) {
      if (value == current) closed = label;
    }
    ui.horizontal([&](tk::Ui& row) {
      row.combo(
          "dataValidation/" + f.name, closed,
          [&](tk::Ui& list) {
            for (const auto& [value, label] : f.options) {
              if (list.selectable(value == current, label).clicked) {
                dialog.set_value(f.name, dump(Json(value)));
                list.close_popup();
              }
            }
          },
          kComboWidth);
    });
    return;
  }
  for (const auto& [value, label] : f.options) {
    // The field's name scopes the radio ids, so two Choice fields may use the same labels.
    ui.push_id(f.name);
    if (ui.radio(value == current, label).clicked) dialog.set_value(f.name, dump(Json(value)));
    ui.pop_id();
  }
}

}  // namespace

void form_fields(tk::Ui& ui, Dialog& dialog) {
  // Iterates over a copy, so the loop and the references to f hold whatever a widget's change does
  // to the dialog's own list.
  const std::vector<Field> fields = dialog.fields;
  // The first box to type in takes the keys as the page comes up, so that what a person types
  // straight after New Note or Define Name lands in it.
  std::string focused;
  if (ui.window_appearing()) {
    const auto first = std::find_if(fields.begin(), fields.end(), [](const Field& f) {
      return f.kind == Field::Kind::Text || f.kind == Field::Kind::Password;
    });
    // On later frames focused stays empty and matches no named field, so the focus isn't pulled
    // back while the person works elsewhere in the form.
    if (first != fields.end()) focused = first->name;
  }
  ui.grid("form", 1, false, [&](tk::Ui& grid) {
    for (const Field& f : fields) {
      Json& map = json(dialog.values);
      switch (f.kind) {
        case Field::Kind::Text:
          grid.vertical([&](tk::Ui& g) {
            g.label(f.label);
            std::string text = shown_text(member(map, f.name));
            // A Text field named "text" is the note box and gets four rows; the Enter handling
            // below depends on this count.
            const int rows = f.name == "text" ? 4 : 1;
            const tk::Response r = g.text_edit("field/" + f.name, &text, kBoxWidth, rows, false,
                                               {}, f.name == focused);
            if (r.changed) json(dialog.values)[f.name] = text;
            // In the note box Enter types a line break; Ctrl or Command with Enter confirms.
            tk::Context& ctx = g.ctx();
            const tk::Modifiers m = ctx.modifiers();
            if (rows > 1 && r.has_focus && !m.ctrl && !m.super && ctx.key_pressed(tk::Key::Enter)) {
              // Loops until no matching press is left, since one frame can hold several. A press
              // left over would be seen by ok_cancel and confirm the dialog.
              while (ctx.consume_key(tk::Key::Enter, m)) {
              }
            }
          });
          break;
        case Field::Kind::Password:
          grid.vertical([&](tk::Ui& g) {
            g.label(f.label);
            const Json& v = member(map, f.name);
            std::string text = v.is_string() ? v.get<std::string>() : std::string();
            if (g.text_edit("field/" + f.name, &text, kBoxWidth, 1, !dialog.show_password, {},
                            f.name == focused)
                    .changed)
              json(dialog.values)[f.name] = text;
            // One show_password flag serves the whole dialog, so ticking it in one field reveals
            // the others too. The id keeps these equally labelled boxes apart.
            g.push_id(f.name);
            g.checkbox(&dialog.show_password, "Show password");
            g.pop_id();
          });
          break;
        case Field::Kind::Number:
          // A centred row needs a column of its own: in the grid it would centre in all the
          // height left.
          grid.vertical([&](tk::Ui& g) {
            g.horizontal(
                [&](tk::Ui& row) {
                  row.label(f.label);
                  const Json& v = member(map, f.name);
                  // A missing or null value starts at 0 on screen but isn't stored as 0 until the
                  // number is changed.
                  double x = v.is_number() ? v.get<double>() : 0.0;
                  if (row.drag_number("field/" + f.name, &x, 0.5).changed)
                    json(dialog.values)[f.name] = finite_or_null(x);
                },
                false, -1, true);
          });
          break;
        case Field::Kind::Choice:
          grid.vertical([&](tk::Ui& g) { choice(g, dialog, f); });
          break;
        case Field::Kind::Check: {
          const Json& v = member(map, f.name);
          // Only a JSON true ticks the box; a missing value or the string "true" leaves it clear.
          bool on = v.is_boolean() && v.get<bool>();
          grid.push_id(f.name);
          if (grid.checkbox(&on, f.label).changed) json(dialog.values)[f.name] = on;
          grid.pop_id();
          break;
        }
        case Field::Kind::Note: {
          const theme::Tokens t = theme::Tokens::get(grid.ctx());
          auto it = grid.ctx().style().text_styles.find("Small");
          grid.label(
              f.text, t.text_muted,
              it == grid.ctx().style().text_styles.end() ? tk::Font{"ui", 11.5f} : it->second,
              true);
          break;
        }
      }
      grid.end_row();
    }
  });
}

// Sets ok only to true and open only to false, and otherwise leaves both as they came in. Callers
// must start open at true and decide themselves what wins when Cancel and Enter fall in the same
// frame.
void ok_cancel(tk::Ui& ui, bool& ok, bool& open) {
  tk::Context& ctx = ui.ctx();
  const auto [confirmed, cancelled] = button_row(ui, "   " + widgets::tr(ctx, "OK") + "   ",
                                                 " " + widgets::tr(ctx, "Cancel") + " ");
  if (confirmed || ctx.key_pressed(tk::Key::Enter)) ok = true;
  if (cancelled) open = false;
}

}  // namespace cellwright_ui::dialogs
