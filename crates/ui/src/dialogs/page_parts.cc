// Pieces several dialog pages draw alike.

#include "dialogs/page_parts.h"

#include "cellwright_ui/theme.h"
#include "plv_base/ascii.h"

namespace cellwright_ui::dialogs {

// Returns a copy of the font, so a caller such as `bold_font` can alter it without touching the
// context's style.
tk::Font text_style(tk::Context& ctx, std::string_view name, tk::Font fallback) {
  const auto& styles = ctx.style().text_styles;
  auto it = styles.find(std::string(name));
  return it == styles.end() ? fallback : it->second;
}

tk::Font bold_font(tk::Context& ctx) {
  tk::Font f = text_style(ctx, "Body", {"ui", 13});
  // Without the bold family the body font is returned unchanged, so the text still has a font to
  // draw with.
  if (ctx.has_family("ui-bold")) f.family = "ui-bold";
  return f;
}

void describe_button(tk::Ui& ui, const tk::Response& r, std::string_view caption) {
  ui.describe(r, tk::AccessNode::Role::Button, plv_base::ascii::trim_c_space(caption));
}

tk::Response gated_button(tk::Ui& ui, std::string_view text, bool enabled) {
  // The real button is placed first in both cases, so the row keeps its layout when `enabled`
  // changes and `r.rect` tells where to paint the faded face.
  tk::Response r = ui.button(text);
  if (enabled) {
    describe_button(ui, r, text);
    return r;
  }
  // The toolkit's button has no unavailable state: its face is painted over faded, and its
  // click is dropped.
  const theme::Tokens t = theme::Tokens::get(ui.ctx());
  tk::Painter p = ui.painter();
  p.fill_rect(r.rect, 3, t.surface);
  p.stroke_rect(r.rect, 3, 1, t.separator);
  p.text(r.rect.center(), tk::Align::Center, text, text_style(ui.ctx(), "Button", {"ui", 13}),
         t.text_faint);
  // Callers act on `clicked` alone, some dereferencing a pointer behind it, so the click has to be
  // cleared here.
  r.clicked = false;
  r.double_clicked = false;
  return r;
}

std::string value_text(const Json& map, std::string_view key) {
  const Json& v = member(map, key);
  if (v.is_string()) return v.get<std::string>();
  // `member` returns null both for a missing key and for a stored null; `contains` separates them,
  // so a stored null reads "null" and a missing one "".
  if (map.is_object() && map.contains(key)) return dump(v);
  return {};
}

tk::Response value_box(tk::Ui& ui, Json& map, std::string_view key, float width) {
  std::string text = value_text(map, key);
  const tk::Response r = ui.text_edit("box/" + std::string(key), &text, width, 1, false);
  // Writing on a change only keeps untouched values in their type: the number 12 stays a number
  // until it is edited, and then becomes a string such as "123".
  if (r.changed) map[std::string(key)] = text;
  return r;
}

tk::Response row_button(tk::Ui& ui, const std::string& text, bool selected) {
  const theme::Tokens t = theme::Tokens::get(ui.ctx());
  const tk::Font f{"ui", 13};
  const tk::Vec2 ts = ui.ctx().text_size(text, f);
  // Text 100 points wide gets the minimum of 480; text 500 wide gets 512, 6 points of padding at
  // either side.
  const tk::Response r =
      ui.allocate({std::max(480.f, ts.x + 12), std::max(20.f, ts.y + 6)}, tk::Sense::Click, text);
  tk::Painter p = ui.painter();
  // The fill goes down before the text, which it would otherwise cover, and selection wins over
  // hover.
  if (selected) {
    p.fill_rect(r.rect, 3, t.accent_soft);
  } else if (r.hovered) {
    p.fill_rect(r.rect, 3, t.hover);
  }
  p.text({r.rect.left + 6, r.rect.center().y}, tk::Align::LeftCenter, text, f, t.text);
  return r;
}

std::pair<bool, bool> button_row(tk::Ui& ui, std::string_view accent, std::string_view plain) {
  ui.space(8);
  tk::Context& ctx = ui.ctx();
  const theme::Tokens t = theme::Tokens::get(ctx);
  std::pair<bool, bool> out{false, false};
  // Right to left, the first button added is the rightmost, so the accent button sits at the right
  // edge with the plain one to its left.
  ui.right_to_left([&](tk::Ui& row) {
    if (!accent.empty()) {
      const tk::Response r = row.button(accent, {}, {}, t.accent);
      // The accent button carries white text; the toolkit's filled button draws dark text, so
      // the caption is painted over it.
      row.painter().fill_rect(r.rect, 3, r.hovered ? t.accent_strong : t.accent);
      row.painter().text(r.rect.center(), tk::Align::Center, accent, text_style(ctx, "Button", {}),
                         tk::Color::rgb(255, 255, 255));
      out.first = r.clicked;
      describe_button(row, r, accent);
    }
    const tk::Response r = row.button(plain);
    describe_button(row, r, plain);
    out.second = r.clicked;
  });
  return out;
}

}  // namespace cellwright_ui::dialogs
