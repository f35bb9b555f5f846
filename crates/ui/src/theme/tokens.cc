// The two token sets and the toolkit look derived from them.

#include "cellwright_ui/theme.h"

namespace cellwright_ui::theme {

namespace {

// Defines the dark and light colour sets and turns them into toolkit styles. Each set starts as a
// base palette with grey accents, which blue_accents then recolours, so Tokens::dark and
// Tokens::light always return the finished form. Tokens::get picks one by the context's current
// theme, while apply writes the styles of both themes into the context and then selects the
// preferred one. Nothing is cached: the sets are built anew on each call.
constexpr Color hex(std::uint32_t v) {
  return Color::rgb(static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                    static_cast<std::uint8_t>(v));
}
// Stores the four bytes as they are, so the colour parts must already be multiplied by the alpha.
constexpr Color pm(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  return {r, g, b, a};
}

// The base palettes: neutral greys in the accent group, which `blue_accents` replaces.
Tokens dark_base() {
  Tokens t;
  t.bg = hex(0x292929), t.surface = hex(0x333333), t.border = hex(0x404040), t.text = hex(0xEEEEEE);
  t.text_muted = hex(0xB0B0B0), t.text_faint = hex(0x707070);
  // The greys of this group only hold the place until blue_accents sets them.
  t.accent = t.accent_strong = t.accent_soft = hex(0x808080);
  t.hover = hex(0x424242), t.pressed = hex(0x4D4D4D), t.separator = hex(0x484848),
  t.sheet = hex(0xFFFFFF);
  t.canvas = hex(0x3A3A3A), t.gridline = hex(0xE1E1E1), t.header_bg = hex(0x303030);
  // Unlike in the light palette, header_selected is final here; blue_accents leaves it alone for
  // dark.
  t.header_text = hex(0xCCCCCC), t.header_line = hex(0x454545), t.header_selected = hex(0x454545);
  t.header_selected_text = t.header_selected_strong = t.selection_fill = t.selection_border =
      hex(0x808080);
  t.field_bg = hex(0x1F1F1F), t.field_border = hex(0x505050), t.strip = hex(0x292929);
  t.tab_active = hex(0x3A3A3A), t.status_bg = hex(0x292929), t.ink = hex(0x000000);
  t.popup_bg = hex(0x303030), t.shadow = pm(0, 0, 0, 0x5A), t.error = hex(0xF1705F);
  t.warning_bg = hex(0x4A3F1E), t.warning_line = hex(0x7A6730), t.info_bg = hex(0x243344);
  // Decides which branch blue_accents takes, so it has to agree with the palette.
  t.info_line = hex(0x3B5572), t.is_dark = true;
  return t;
}

Tokens light_base() {
  Tokens t;
  t.bg = hex(0xF3F3F3), t.surface = hex(0xFFFFFF), t.border = hex(0xE3E3E3), t.text = hex(0x242424);
  t.text_muted = hex(0x616161), t.text_faint = hex(0xB0B0B0);
  t.accent = t.accent_strong = t.accent_soft = hex(0x808080);
  t.hover = hex(0xEBEBEB), t.pressed = hex(0xDDDDDD), t.separator = hex(0xE0E0E0),
  t.sheet = hex(0xFFFFFF);
  t.canvas = hex(0xDEDEDE), t.gridline = hex(0xE1E1E1), t.header_bg = hex(0xF8F8F8);
  // The grey of header_selected is replaced by blue_accents in its light branch.
  t.header_text = hex(0x424242), t.header_line = hex(0xD6D6D6), t.header_selected = hex(0x808080);
  t.header_selected_text = t.header_selected_strong = t.selection_fill = t.selection_border =
      hex(0x808080);
  t.field_bg = hex(0xFFFFFF), t.field_border = hex(0xD1D1D1), t.strip = hex(0xF3F3F3);
  t.tab_active = hex(0xFFFFFF), t.status_bg = hex(0xF3F3F3), t.ink = hex(0x000000);
  t.popup_bg = hex(0xFFFFFF), t.shadow = pm(0, 0, 0, 0x28), t.error = hex(0xC42B1C);
  t.warning_bg = hex(0xFFF4CE), t.warning_line = hex(0xF0C36E), t.info_bg = hex(0xEAF2FB);
  t.info_line = hex(0xB9D2EC), t.is_dark = false;
  return t;
}

}  // namespace

Tokens blue_accents(const Tokens& base) {
  Tokens t = base;
  if (base.is_dark) {
    t.accent = hex(0x8AB4F8), t.accent_strong = hex(0x669DF6), t.accent_soft = hex(0x1F3555);
    t.header_selected_text = hex(0x8AB4F8), t.header_selected_strong = hex(0x2A456E);
    // The fill is the border colour multiplied by its alpha of 0x2C, or 44: the green part 0x73 is
    // 115, and 115 * 44 / 255 is 19.8, stored as 0x14. A new alpha therefore needs new colour
    // parts too.
    t.selection_fill = pm(0x04, 0x14, 0x28, 0x2C), t.selection_border = hex(0x1A73E8);
  } else {
    t.accent = hex(0x1A73E8), t.accent_strong = hex(0x155CBA), t.accent_soft = hex(0xE8F0FE);
    t.header_selected = hex(0xE8F0FE), t.header_selected_text = hex(0x1A73E8);
    // The same blue with alpha 0x1C, or 28: 115 * 28 / 255 is 12.6, stored as 0x0D.
    t.header_selected_strong = hex(0xC6DAFC), t.selection_fill = pm(0x03, 0x0D, 0x19, 0x1C);
    t.selection_border = hex(0x1A73E8);
  }
  return t;
}

Tokens Tokens::dark() { return blue_accents(dark_base()); }
Tokens Tokens::light() { return blue_accents(light_base()); }

Tokens Tokens::get(const tk::Context& ctx) {
  return ctx.theme() == tk::Theme::Dark ? dark() : light();
}

void apply(tk::Context& ctx, bool dark) {
  // Both themes are styled whatever the value of dark, which only decides the preference set at
  // the end.
  for (tk::Theme th : {tk::Theme::Light, tk::Theme::Dark}) {
    const Tokens t = th == tk::Theme::Dark ? Tokens::dark() : Tokens::light();
    // Starts from the toolkit's defaults, so whatever is not assigned below keeps its default
    // value.
    tk::Style s = tk::Style::default_for(th);
    s.panel_fill = t.bg;
    s.window_fill = t.popup_bg;
    s.field_fill = t.field_bg;
    s.hyperlink = t.accent;
    s.selection_bg = t.accent_soft;
    s.selection_stroke = t.accent;
    s.selection_stroke_width = 1;
    s.noninteractive.fg = t.text;
    s.noninteractive.fg_width = 1;
    s.inactive.fg = t.text;
    s.inactive.fg_width = 1;
    s.inactive.bg_stroke = t.field_border;
    s.inactive.bg_stroke_width = 1;
    // Widgets at rest show only their border; a fill appears when they are hovered or pressed.
    s.inactive.bg_fill = Color::transparent();
    s.hovered.bg_fill = t.hover;
    s.active.bg_fill = t.pressed;
    s.window_rounding = 10;
    s.menu_rounding = 8;
    s.shadow = t.shadow;
    s.shadow_offset = {0, 4};
    s.shadow_blur = 16;
    s.shadow_spread = 0;
    s.item_spacing = {6, 4};
    s.button_padding = {6, 3};
    s.interact_height = 22;
    // The families "ui", "ui-bold" and "mono" are created by font_definitions_with, so the context
    // needs those definitions before text is laid out in these styles.
    s.text_styles = {{"Small", {"ui", 11}},
                     {"Body", {"ui", 13}},
                     {"Button", {"ui", 13}},
                     {"Heading", {"ui-bold", 18}},
                     {"Monospace", {"mono", 12}}};
    ctx.set_style(th, std::move(s));
  }
  ctx.set_fallback_theme(tk::Theme::Light);
  ctx.set_theme_preference(dark ? tk::ThemePreference::Dark : tk::ThemePreference::Light);
}

}  // namespace cellwright_ui::theme
