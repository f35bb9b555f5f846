// Ribbon buttons and the committed text field.

#include <algorithm>

#include "cellwright_ui/i18n.h"
#include "cellwright_ui/icons.h"
#include "cellwright_ui/theme.h"
#include "cellwright_ui/widgets.h"

namespace cellwright_ui::widgets {

using tk::Rect;
using tk::Vec2;

// Draws the ribbon's clickable controls and a text field that reports its value only once editing
// ends. Each button reserves its rectangle first, since the response supplies both the position
// and the hover state, then paints background, icon and text in that order so nothing is covered.
// Labels and tooltips arrive as translation keys: the raw key goes into the widget id and the
// translated text onto the screen, so changing the language leaves ids alone. Buttons keep no
// state of their own; the text field parks its unfinished draft in the context's memory between
// frames.
std::string tr(tk::Context& ctx, std::string_view key) {
  const auto* code = ctx.get<std::uint8_t>("cellwright.language");
  // Until a language index has been stored in the context, the default-constructed language is
  // used.
  const i18n::Language lang = code ? i18n::Language::from_index(*code) : i18n::Language();
  return std::string(lang.tr(key));
}

namespace {

constexpr int kArrow = 47;

// The shared look: pressed while held, hovered while hovered, else nothing.
void background(tk::Painter& p, const tk::Response& r, const theme::Tokens& t, float radius) {
  // Held is tested first because a held button is normally hovered too, and the pressed colour has
  // to win.
  if (r.held) {
    p.fill_rect(r.rect, radius, t.pressed);
  } else if (r.hovered) {
    p.fill_rect(r.rect, radius, t.hover);
  }
}

Rect square(Vec2 centre, float side) { return {centre.x - side / 2, centre.y - side / 2, centre.x + side / 2, centre.y + side / 2}; }

// Always yields at least one element: "" gives one empty line, "A\nB" gives two, and "A\n" gives
// "A" followed by an empty line. big_button relies on that last element to place its arrow.
std::vector<std::string> split_lines(const std::string& s) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t nl = s.find('\n', start);
    out.push_back(s.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

// Every ribbon button is named for assistive technology (and so for a script that finds a
// control by what a person reads): its shown label on one line, or its tooltip when it shows
// only an icon. The title bar's and the formula bar's icons are left out: they stay drawn under
// the File view and the dialogs, whose own Home and Cancel they would be read out beside.
void name_it(tk::Ui& ui, const tk::Response& r, std::string_view label, std::string_view tooltip) {
  std::string name = tr(ui.ctx(), label.empty() ? tooltip : label);
  // Labels break over lines only for the drawing; "A\nB" is read out as "A B".
  std::replace(name.begin(), name.end(), '\n', ' ');
  ui.describe(r, tk::AccessNode::Role::Button, name);
}

}  // namespace

tk::Response big_button(tk::Ui& ui, int icon, std::string_view label, std::string_view tooltip, bool drop_down) {
  tk::Context& ctx = ui.ctx();
  const theme::Tokens t = theme::Tokens::get(ctx);
  const tk::Font font{"ui", 11.5f};
  const auto lines = split_lines(tr(ctx, label));
  std::vector<float> widths;
  float widest = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    float w = ctx.text_size(lines[i], font).x;
    // Room for the arrow is counted into the last line, so text and arrow are centred together.
    // With 40 of text the line is 54 wide: the arrow's 10-wide square covers 44 to 54, leaving a
    // gap of 4.
    if (drop_down && i + 1 == lines.size()) w += 14;
    widths.push_back(w);
    widest = std::max(widest, w);
  }
  // Short labels still get a usable target: a widest line of 20 would give 32 and is raised to 44,
  // while 60 gives 72.
  const float width = std::max(widest + 12, 44.f);
  tk::Response r = ui.allocate({width, 72}, tk::Sense::Click, std::string(label) + "#big");
  tk::Painter p = ui.painter();
  background(p, r, t, 5);
  const float cx = r.rect.center().x;
  icons::paint(p, square({cx, r.rect.top + 21}, 30), icon, t.text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Line centres fall at 46 and 59 within the height of 72; a third would sit on the bottom
    // edge, so labels should have at most two lines.
    const float cy = r.rect.top + 46 + 13 * static_cast<float>(i);
    const float left = cx - widths[i] / 2;
    if (!lines[i].empty()) p.text({left, cy}, tk::Align::LeftCenter, lines[i], font, t.text);
    if (drop_down && i + 1 == lines.size()) {
      icons::paint(p, square({left + widths[i] - 5, cy + 1}, 10), kArrow, t.text_muted);
    }
  }
  ui.tooltip(r, tr(ctx, tooltip));
  name_it(ui, r, label, tooltip);
  return r;
}

tk::Response small_button(tk::Ui& ui, int icon, std::string_view label, std::string_view tooltip, bool drop_down) {
  tk::Context& ctx = ui.ctx();
  const theme::Tokens t = theme::Tokens::get(ctx);
  const tk::Font font{"ui", 12.5f};
  const std::string text = tr(ctx, label);
  // The icon takes the first 24 and the text starts right after it. Text 40 wide gives 70, or 82
  // with an arrow, whose square then spans 70 to 80.
  float width = text.empty() ? 24 : ctx.text_size(text, font).x + 6 + 24;
  if (drop_down) width += 12;
  // The tooltip is part of the id because icon-only buttons have an empty label and would
  // otherwise all share "#small".
  tk::Response r = ui.allocate({width, 23}, tk::Sense::Click, std::string(label) + std::string(tooltip) + "#small");
  tk::Painter p = ui.painter();
  background(p, r, t, 4);
  const float cy = r.rect.center().y;
  icons::paint(p, square({r.rect.left + 12, cy}, 16), icon, t.text);
  if (!text.empty()) p.text({r.rect.left + 24, cy}, tk::Align::LeftCenter, text, font, t.text);
  if (drop_down) icons::paint(p, square({r.rect.right - 7, cy + 1}, 10), kArrow, t.text_muted);
  ui.tooltip(r, tr(ctx, tooltip));
  name_it(ui, r, label, tooltip);
  return r;
}

// The caller picks the icon's colour here, unlike the other buttons, which take it from the theme.
tk::Response icon_button(tk::Ui& ui, int icon, tk::Color color, std::string_view tooltip, float width, float height) {
  tk::Context& ctx = ui.ctx();
  const theme::Tokens t = theme::Tokens::get(ctx);
  tk::Response r = ui.allocate({width, height}, tk::Sense::Click, std::string(tooltip) + "#icon");
  tk::Painter p = ui.painter();
  background(p, r, t, 4);
  icons::paint(p, square(r.rect.center(), 16), icon, color);
  ui.tooltip(r, tr(ctx, tooltip));
  return r;
}

std::pair<bool, tk::Response> split_button(tk::Ui& ui, int icon, std::optional<tk::Color> bar,
                                           std::string_view tooltip) {
  tk::Context& ctx = ui.ctx();
  const theme::Tokens t = theme::Tokens::get(ctx);
  // The outer area senses only hovering; clicks belong to the two parts laid over it, 25 wide for
  // the main action and 13 for the arrow.
  tk::Response outer = ui.allocate({38, 24}, tk::Sense::Hover, std::string(tooltip) + "#split");
  const Rect main{outer.rect.left, outer.rect.top, outer.rect.left + 25, outer.rect.bottom};
  const Rect arrow{outer.rect.left + 25, outer.rect.top, outer.rect.right, outer.rect.bottom};
  tk::Response m = ui.interact(main, std::string(tooltip) + "#main", tk::Sense::Click);
  tk::Response a = ui.interact(arrow, std::string(tooltip) + "#arrow", tk::Sense::Click);
  tk::Painter p = ui.painter();
  // Hovering either part lights the whole button, and the dividing line shows only then.
  if (m.hovered || a.hovered) {
    p.fill_rect(outer.rect, 4, t.hover);
    p.fill_rect({outer.rect.left + 25, outer.rect.top + 3, outer.rect.left + 26, outer.rect.bottom - 3}, 0, t.separator);
  }
  // Raised by 2 to clear the colour bar: in a height of 24 the icon covers 2 to 18 and the bar 19
  // to 22.
  icons::paint(p, square({main.center().x, main.center().y - 2}, 16), icon, t.text);
  if (bar) p.fill_rect({outer.rect.left + 4, outer.rect.bottom - 5, outer.rect.left + 21, outer.rect.bottom - 2}, 0, *bar);
  icons::paint(p, square(arrow.center(), 10), kArrow, t.text_muted);
  ui.tooltip(m, tr(ctx, tooltip));
  name_it(ui, m, {}, tooltip);
  ui.describe(a, tk::AccessNode::Role::Button, tr(ctx, tooltip) + " options");
  // The main part is reduced to its click, while the arrow's whole response is returned, so the
  // caller also has its rectangle.
  return {m.clicked, a};
}

tk::Response toggle_button(tk::Ui& ui, int icon, bool on, std::string_view tooltip) {
  tk::Context& ctx = ui.ctx();
  const theme::Tokens t = theme::Tokens::get(ctx);
  tk::Response r = ui.allocate({26, 24}, tk::Sense::Click, std::string(tooltip) + "#toggle");
  tk::Painter p = ui.painter();
  // The on state hides the hover colour. A click does not flip it here: the caller changes its own
  // value and passes it in on the next frame.
  if (on) {
    p.fill_rect(r.rect, 4, t.pressed);
    p.stroke_rect(r.rect, 4, 1, t.separator);
  } else if (r.hovered) {
    p.fill_rect(r.rect, 4, t.hover);
  }
  icons::paint(p, square(r.rect.center(), 16), icon, t.text);
  ui.tooltip(r, tr(ctx, tooltip));
  name_it(ui, r, {}, tooltip);
  return r;
}

// Returns a value only in the frame where the field loses focus without Escape. With current "12"
// and "15" typed, the frames in between return nothing and keep "15" as the draft; leaving the
// field returns "15", Escape returns nothing and the next frame shows "12" again.
std::optional<std::string> committed_text(tk::Ui& ui, const std::string& id, const std::string& current,
                                          std::optional<float> width) {
  tk::Context& ctx = ui.ctx();
  const std::string key = ui.id_key(id) + "#draft";
  std::string text = current;
  // The draft takes precedence over current, otherwise each frame would overwrite what has been
  // typed so far.
  if (auto* draft = ctx.get<std::string>(key)) text = *draft;
  tk::Response r = ui.text_field(id, &text, width.value_or(ctx.style().text_field_width));
  if (r.lost_focus) {
    // Dropped before Escape is checked, so that neither outcome leaves an old draft to reappear
    // over current.
    ctx.forget(key);
    if (ctx.key_pressed(tk::Key::Escape)) return std::nullopt;
    // Returned even if it equals current; a caller that wants to act only on changes must compare.
    return text;
  }
  // A draft survives to the next frame only while both the window and the field have focus;
  // otherwise the field starts from current again.
  if (ctx.window_focused() && r.has_focus) {
    ctx.set_memory(key, text);
  } else {
    ctx.forget(key);
  }
  return std::nullopt;
}

}  // namespace cellwright_ui::widgets
