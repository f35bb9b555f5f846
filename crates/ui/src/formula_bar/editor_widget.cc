// The cell entry's text editor: our own widget on the window's input queue, so that the
// references of a formula can be coloured. The same entry shows over the cell and in the
// formula bar; only the host of the two takes the keys.

#include <algorithm>
#include <cmath>

#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/editor.h"
#include "cellwright_ui/formula_bar.h"
#include "cellwright_ui/formula_locale.h"
#include "cellwright_ui/grid.h"
#include "cellwright_ui/keymap.h"
#include "cellwright_ui/theme.h"
#include "plv_base/utf8.h"

namespace cellwright_ui::formula_bar {

namespace {

struct Decision {
  bool commit = false, cancel = false, array = false, fill = false;
  int dr = 0, dc = 0;
};

#ifdef __APPLE__
constexpr bool kIsMac = true;
bool command_key(tk::Modifiers m) { return m.super; }
#else
constexpr bool kIsMac = false;
bool command_key(tk::Modifiers m) { return m.ctrl; }
#endif

// Whether a key types the time (true) or today's date (false) into the entry: the keys that
// start an entry with them from the grid, its key table first and then the command shortcut,
// so that a user's Ctrl+; means the same before and while typing. None for any other key.
std::optional<bool> now_key(tk::Key key, tk::Modifiers m) {
  using Kind = keymap::KeyAction::Kind;
  const keymap::Mods mods = keymap::Mods::from(m, kIsMac);
  if (const auto action = keymap::lookup(key, mods, kIsMac)) {
    if (action->kind == Kind::InsertDate) return false;
    if (action->kind == Kind::InsertTime) return true;
    return std::nullopt;
  }
  if (key == tk::Key::Semicolon && mods.command && !m.alt) return false;
  return std::nullopt;
}

// Whether the grid, holding the keyboard, moves its selection on this arrow: an arrow its key
// table binds (Alt+Down opens the cell's list there) moves nothing.
bool grid_moves(tk::Key key, tk::Modifiers m) {
  return !keymap::lookup(key, keymap::Mods::from(m, kIsMac), kIsMac);
}

// Puts the text where the caret is, over the selected text when there is one.
void insert_text(editor::EditState& st, std::string_view t) {
  st.erase_selection();
  const std::size_t b = st.byte_caret();
  st.text.insert(b, t);
  st.set_byte_caret(b + t.size());
}

std::size_t prev_char(std::string_view s, std::size_t b) {
  if (b == 0) return 0;
  --b;
  while (b > 0 && plv_base::utf8::is_continuation(s[b])) --b;
  return b;
}

std::size_t next_char(std::string_view s, std::size_t b) {
  if (b >= s.size()) return s.size();
  ++b;
  while (b < s.size() && plv_base::utf8::is_continuation(s[b])) ++b;
  return b;
}

// Moves the caret to a byte offset; with Shift held the selection stretches to it, without it
// the selection ends.
void move_caret(editor::EditState& st, std::size_t byte, bool extend) {
  if (!extend) st.anchor.reset();
  else if (!st.anchor) st.anchor = st.caret;
  st.set_byte_caret(byte);
}

bool printable(std::string_view t) {
  for (unsigned char c : t)
    if (c < 0x20 || c == 0x7F) return false;
  return !t.empty();
}

// The coloured stretches of one line [from, to) of the text.
struct Run {
  std::size_t a, b;
  tk::Color color;
};

std::vector<Run> runs(std::string_view text, std::size_t from, std::size_t to, tk::Color ink) {
  auto spans = editor::formula_refs(text);
  spans.erase(std::remove_if(spans.begin(), spans.end(),
                             [&](const auto& s) { return s.end > text.size(); }),
              spans.end());
  std::sort(spans.begin(), spans.end(), [](const auto& x, const auto& y) {
    return std::tie(x.start, x.end, x.slot) < std::tie(y.start, y.end, y.slot);
  });
  std::vector<Run> out;
  std::size_t at = from, drawn_end = 0;
  for (const auto& s : spans) {
    if (s.start < drawn_end) continue;
    drawn_end = s.end;
    const std::size_t a = std::max(s.start, from), b = std::min(s.end, to);
    if (a >= b) continue;
    if (a > at) out.push_back({at, a, ink});
    out.push_back({a, b, editor::kRefColors[s.slot % 8]});
    at = b;
  }
  if (at < to) out.push_back({at, to, ink});
  return out;
}

}  // namespace

void editor_widget(SheetApp& app, tk::Ui& ui, std::string_view id, const tk::Font& font,
                   bool expanded, float width) {
  if (!app.edit) return;
  tk::Context& ctx = ui.ctx();
  editor::EditState st = std::move(*app.edit);
  app.edit.reset();
  const bool bar = id == kBarEditorId;
  const bool host = bar == st.in_formula_bar;
  const std::string focus_key = "cellwright.editor_focus";
  const std::string* focused = ctx.get<std::string>(focus_key);
  const bool has_focus = focused && *focused == id;
  // An open dialog (Insert Function over a formula being typed) takes the keys; the edit
  // waits under it.
  const bool keys =
      host && !app.dialog && (has_focus || !ctx.text_field_focused() || st.want_focus);
  Decision d;
  bool changed = false;
  const std::string before = st.text;
  const auto* doc = app.active_doc();
  const bool rtl = app.active_sheet() && app.active_sheet()->right_to_left;

  if (keys) {
    auto& events = ctx.frame_events();
    std::size_t i = 0;
    while (i < events.size() && !d.commit && !d.cancel) {
      const tk::Event e = events[i];
      bool taken = true;
      // What the entry was before this event, kept as a step to take back when it changes.
      const std::string was = st.text;
      const std::size_t was_caret = st.caret, steps = st.undo.size();
      bool typing = false, undone = false, pointed = false;
      if (e.kind == tk::Event::Kind::Text) {
        if (printable(e.text)) {
          insert_text(st, e.text);
          typing = true;
        }
      } else if (e.kind == tk::Event::Kind::Key && e.down) {
        const tk::Modifiers m = e.mods;
        const bool list = !st.candidates.empty();
        const bool hint = st.column_hint && editor::completion_rest(*st.column_hint, st.text);
        using K = tk::Key;
        switch (e.key) {
          case K::Enter:
            if (m.alt) {
              insert_text(st, "\n");
              st.caret_dirty = true;
            } else if (m.ctrl && m.shift) {
              d.commit = d.array = true;
            } else if (command_key(m)) {
              d.commit = d.fill = true;
            } else {
              d.commit = true;
              d.dr = m.shift ? -1 : 1;
            }
            break;
          case K::Tab:
            if (list) {
              st.accept_autocomplete();
            } else {
              d.commit = true;
              d.dc = m.shift ? -1 : 1;
            }
            break;
          case K::Escape:
            if (list) {
              st.candidates.clear();
            } else if (hint) {
              st.column_hint.reset();
            } else {
              d.cancel = true;
            }
            break;
          case K::F2:
            // F2 switches between Enter mode, where the arrows store the entry and leave the
            // cell (or point at cells), and Edit mode, where they move the caret in the text.
            if (m.ctrl || m.shift || m.alt || m.super) {
              taken = false;
              break;
            }
            st.typed = !st.typed;
            app.session().mode = !st.typed        ? cellwright_engine::Mode::Edit
                                 : st.can_point() ? cellwright_engine::Mode::Point
                                                  : cellwright_engine::Mode::Enter;
            break;
          case K::F4:
            if (auto r = editor::cycle_reference(st.text, st.byte_caret())) {
              st.anchor.reset();
              st.text = r->first;
              st.set_byte_caret(r->second);
              st.want_focus = st.caret_dirty = true;
            }
            break;
          case K::Up:
          case K::Down:
          case K::Left:
          case K::Right: {
            const bool vertical = e.key == K::Up || e.key == K::Down;
            if (list && vertical) {
              const std::size_t n = st.candidates.size();
              st.selected = e.key == K::Down ? (st.selected + 1) % n : (st.selected + n - 1) % n;
              break;
            }
            if (st.typed && !st.in_formula_bar && grid_moves(e.key, m)) {
              int dr = e.key == K::Up ? -1 : e.key == K::Down ? 1 : 0;
              int dc = e.key == K::Left ? -1 : e.key == K::Right ? 1 : 0;
              if (rtl) dc = -dc;
              if (st.can_point()) {
                app.edit = std::move(st);
                grid::point_move(app, dr, dc, m.shift);
                st = std::move(*app.edit);
                app.edit.reset();
                pointed = true;
              } else {
                d.commit = true;
                d.dr = dr;
                d.dc = dc;
              }
              break;
            }
            // Without Shift, Left and Right first close a selection at its own end.
            const std::size_t b = st.byte_caret();
            const auto sel = m.shift ? std::nullopt : st.selection();
            if (e.key == K::Left)
              move_caret(st, sel ? sel->first : prev_char(st.text, b), m.shift);
            else if (e.key == K::Right)
              move_caret(st, sel ? sel->second : next_char(st.text, b), m.shift);
            else
              move_caret(st, e.key == K::Up ? 0 : st.text.size(), m.shift);
            break;
          }
          case K::Home:
          case K::End:
            move_caret(st, e.key == K::Home ? 0 : st.text.size(), m.shift);
            break;
          case K::Backspace:
            if (hint) {
              st.column_hint.reset();
            } else if (!st.erase_selection()) {
              const std::size_t b = st.byte_caret(), a = prev_char(st.text, b);
              st.text.erase(a, b - a);
              st.set_byte_caret(a);
            }
            break;
          case K::Delete:
            if (!st.erase_selection()) {
              const std::size_t b = st.byte_caret(), c = next_char(st.text, b);
              st.text.erase(b, c - b);
            }
            break;
          case K::A:
            // The whole entry, as in any text field; the grid's Select All waits for the entry
            // to end.
            if (command_key(m) && !m.alt && !m.shift) {
              st.anchor = 0;
              st.set_byte_caret(st.text.size());
            } else {
              taken = false;
            }
            break;
          case K::Z:
          case K::Y:
            // The entry's own last change taken back (Ctrl+Z) or brought again (Ctrl+Y, or
            // Shift with Z as on the Mac); the workbook's undo and redo wait for the entry to
            // end.
            if (command_key(m) && !m.alt && !(m.shift && e.key == K::Y)) {
              if (e.key == K::Z && !m.shift)
                st.step_back();
              else
                st.step_forward();
              undone = true;
            } else {
              taken = false;
            }
            break;
          case K::Semicolon:
            if (const auto time = now_key(e.key, m)) {
              insert_text(st, keymap::now_text(app, *time));
              st.caret_dirty = true;
            } else {
              taken = false;
            }
            break;
          case K::C:
          case K::X:
            // The selected text of the entry, as in any text field; the grid's copy of cells
            // waits for the entry to end. With nothing selected the clipboard stays.
            if (command_key(m) && !m.alt && !m.shift) {
              if (const auto sel = st.selection()) {
                app.copy_entry_text(ctx, st.text.substr(sel->first, sel->second - sel->first));
                if (e.key == K::X) st.erase_selection();
              }
            } else {
              taken = false;
            }
            break;
          case K::V:
            if (command_key(m)) {
              if (auto t = app.entry_paste_text()) insert_text(st, *t);
            } else {
              taken = false;
            }
            break;
          default:
            taken = false;
            break;
        }
      } else {
        taken = false;
      }
      if (taken) {
        // A change is one step back, typed characters in a row together; pointing and
        // autocomplete keep their own steps (a reference moved on by arrows stays one).
        if (!undone && !pointed && st.text != was && st.undo.size() == steps &&
            !(typing && st.typing))
          st.undo.emplace_back(was, was_caret);
        // A change of the person's own ends what Ctrl+Y could bring back.
        if (!undone && st.text != was) st.redo.clear();
        st.typing = typing && st.text != was;
        // The person's own change ends the pointing; the next arrow moves the reference just
        // pointed instead of storing the entry.
        if (st.text != was && !pointed) st.point_span.reset();
        events.erase(events.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
    changed = st.text != before;
  }

  // Layout and painting.
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  const tk::Color ink = bar ? tokens.text : tk::Color::rgb(0, 0, 0);
  const bool multi = expanded || st.text.find('\n') != std::string::npos;
  const tk::Rect area = ui.max_rect();
  const float line_h = font.size * 1.3f;
  std::vector<std::pair<std::size_t, std::size_t>> lines;  // byte ranges
  {
    std::size_t p = 0;
    while (true) {
      const std::size_t nl = st.text.find('\n', p);
      lines.push_back({p, nl == std::string::npos ? st.text.size() : nl});
      if (nl == std::string::npos) break;
      p = nl + 1;
    }
  }
  const float height = multi ? std::max(4.0f, static_cast<float>(lines.size())) * line_h
                             : std::max(line_h, area.height());
  const tk::Rect box{area.left, area.top, area.left + std::max(width, 4.0f),
                     area.top + std::min(height, std::max(area.height(), line_h))};
  const tk::Response resp = ui.interact(box, std::string(id), tk::Sense::Click);
  // The click the grid handed on counts as the editor's own.
  const bool handed = !resp.clicked && host && !bar && st.click;
  const bool clicked = resp.clicked || handed;
  const bool click_known = handed || resp.pointer;
  const tk::Vec2 click_at = handed ? *st.click : resp.pointer.value_or(tk::Vec2{});
  st.click.reset();
  tk::Painter p = ui.painter().with_clip(area);
  float text_end_x = box.left, text_top = box.top;
  tk::Vec2 caret_at{box.left, box.top};
  const std::size_t bc = st.byte_caret();
  // The selected text lies on a light accent, in the host alone like the caret: the cell's
  // text is black in either theme, the formula bar's follows the theme.
  const auto sel = host ? st.selection() : std::nullopt;
  const tk::Color sel_fill =
      bar ? tokens.header_selected_strong : theme::Tokens::light().header_selected_strong;
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const auto [a, b] = lines[li];
    const float y = box.top + static_cast<float>(li) * line_h + (line_h - font.size) / 2;
    float x = box.left;
    if (sel && sel->first <= b && sel->second >= a) {
      const std::string_view line = std::string_view(st.text).substr(a, b - a);
      const std::size_t from = std::max(sel->first, a) - a, to = std::min(sel->second, b) - a;
      const float x0 = box.left + ctx.text_size(line.substr(0, from), font).x;
      // A selected line break shows as a little room after its line.
      const float x1 = box.left + ctx.text_size(line.substr(0, to), font).x +
                       (sel->second > b ? font.size * 0.3f : 0.0f);
      if (x1 > x0) p.fill_rect({x0, y, x1, y + font.size * 1.15f}, 0, sel_fill);
    }
    for (const Run& r : runs(st.text, a, b, ink)) {
      const std::string_view part = std::string_view(st.text).substr(r.a, r.b - r.a);
      p.text({x, y}, tk::Align::LeftTop, part, font, r.color);
      if (bc >= r.a && bc <= r.b)
        caret_at = {x + ctx.text_size(std::string_view(st.text).substr(r.a, bc - r.a), font).x, y};
      x += ctx.text_size(part, font).x;
    }
    if (a == b && bc == a) caret_at = {box.left, y};
    if (li + 1 == lines.size()) {
      text_end_x = x;
      text_top = y;
    }
  }
  if (host) p.line({caret_at.x, caret_at.y}, {caret_at.x, caret_at.y + font.size}, 1, ink);
  // The column suggestion after the text.
  if (st.column_hint) {
    if (auto rest = editor::completion_rest(*st.column_hint, st.text)) {
      const tk::Vec2 sz = ctx.text_size(*rest, font);
      p.fill_rect(tk::Rect::from_size({text_end_x, text_top}, sz), 2, editor::kRefColors[0]);
      p.text({text_end_x, text_top}, tk::Align::LeftTop, *rest, font,
             tk::Color::rgb(255, 255, 255));
    }
  }

  // Focus and clicks.
  if (host && (st.want_focus || st.caret_dirty)) {
    if (st.want_focus) ctx.set_memory(focus_key, std::string(id));
    st.want_focus = st.caret_dirty = false;
    st.anchor.reset();
  } else if (clicked) {
    ctx.set_memory(focus_key, std::string(id));
    st.in_formula_bar = bar;
    st.typed = false;
    app.session().mode = cellwright_engine::Mode::Edit;
    // With Shift held the click stretches the selection from where the caret was to where
    // the click lands, as in any text field; without it the click only places the caret.
    if (!ctx.modifiers().shift)
      st.anchor.reset();
    else if (!st.anchor)
      st.anchor = st.caret;
    st.typing = false;
    if (click_known) {
      const std::size_t li = std::min<std::size_t>(
          lines.size() - 1,
          static_cast<std::size_t>(std::max(0.0f, (click_at.y - box.top) / line_h)));
      const auto [a, b] = lines[li];
      std::size_t best = a;
      for (std::size_t q = a; q <= b; q = next_char(st.text, q)) {
        const float w = ctx.text_size(std::string_view(st.text).substr(a, q - a), font).x;
        if (box.left + w <= click_at.x + 0.5f) best = q;
        if (q == b) break;
      }
      st.set_byte_caret(best);
    }
  }

  // After a change by the user.
  if (changed) {
    st.column_hint.reset();
    const auto* sheet = app.active_sheet();
    if (app.ui_state.autocomplete && !st.is_formula() && st.byte_caret() == st.text.size() &&
        sheet && doc && st.sheet < doc->workbook->sheets.size())
      st.column_hint =
          editor::column_completion(*doc->workbook->sheets[st.sheet], st.row, st.col, st.text);
    std::vector<std::string> names;
    for (const auto& n : function_names())
      names.push_back(doc ? formula_locale::completion_name(n, st.spanish, *doc->workbook, st.sheet)
                          : n);
    st.update_autocomplete(names);
    app.session().mode = st.can_point() ? cellwright_engine::Mode::Point
                         : st.typed     ? cellwright_engine::Mode::Enter
                                        : cellwright_engine::Mode::Edit;
  }

  // The function list or the argument hint.
  if (host && (!st.candidates.empty() || st.current_function())) {
    const tk::Vec2 at{box.left, box.bottom + 4};
    const std::string pid = std::string(id) + "/ac";
    std::optional<std::size_t> clicked;
    // The function list is clicked, so it takes the pointer before the cells beneath it; the
    // argument hint alone is only read and lets the pointer through.
    const char* layer = st.candidates.empty() ? "tooltip" : "foreground";
    ctx.area(pid, at, layer, 360, true, [&](tk::Ui& pop) {
      if (!st.candidates.empty()) {
        for (std::size_t k = 0; k < st.candidates.size(); ++k) {
          const std::string label = "\xC6\x92  " + st.candidates[k];
          if (pop.selectable(k == st.selected, label).clicked) clicked = k;
        }
        if (auto desc = formula_locale::description(st.candidates[st.selected], st.spanish)) {
          pop.separator();
          pop.label(*desc, std::nullopt, tk::Font{"ui", 11.5f}, true);
        }
      } else if (auto fn = st.current_function()) {
        if (auto sig = formula_locale::signature(fn->first, st.spanish)) {
          pop.horizontal(
              [&](tk::Ui& row) {
                const std::size_t open = sig->find('(');
                std::string name = sig->substr(0, open);
                std::string args = open == std::string::npos ? "" : sig->substr(open + 1);
                if (!args.empty() && args.back() == ')') args.pop_back();
                row.label(name + "(", std::nullopt, tk::Font{"ui", 12});
                const std::string sep = st.spanish ? "; " : ", ";
                std::size_t k = 0, idx = 0;
                while (true) {
                  const std::size_t next = args.find(sep, k);
                  const std::string piece =
                      args.substr(k, next == std::string::npos ? std::string::npos : next - k);
                  const bool last = next == std::string::npos;
                  const bool bold = idx == fn->second || (last && fn->second > idx) ||
                                    (piece.find("...") != std::string::npos && fn->second >= idx);
                  row.label(piece, std::nullopt, tk::Font{bold ? "ui-bold" : "ui", 12});
                  if (last) break;
                  row.label(sep, std::nullopt, tk::Font{"ui", 12});
                  k = next + sep.size();
                  ++idx;
                }
                row.label(")", std::nullopt, tk::Font{"ui", 12});
              },
              true, 0);
          if (auto desc = formula_locale::description(fn->first, st.spanish)) {
            pop.separator();
            pop.label(*desc, std::nullopt, tk::Font{"ui", 11.5f}, true);
          }
        }
      }
    });
    if (clicked) {
      st.selected = *clicked;
      st.accept_autocomplete();
      st.want_focus = true;
    }
  }

  app.edit = std::move(st);
  if (d.cancel) {
    app.edit.reset();
    app.session().mode = cellwright_engine::Mode::Ready;
  } else if (d.commit) {
    if (d.array || d.fill) {
      app.commit_edit(0, 0, d.array, d.fill);
    } else {
      app.commit_edit(d.dr, d.dc, false, false);
    }
  }
}

}  // namespace cellwright_ui::formula_bar
