/*
 * Supplies the colours that the controls are painted with, as a fixed light palette or one derived
 * from five system colours. The platform is asked on each call and nothing is cached, so a palette
 * that was already fetched does not follow a later change. A new palette field has to be added by
 * hand to both builders and to the stream output.
 */
#include "plv_pptx_ui/kit/tokens.h"

#include <ostream>

#include "plv_pptx_ui/platform.h"

namespace plv_pptx_ui::kit::tokens {
namespace {

// Reads the colour as 0xRRGGBB and scales each channel to the range 0 to 1: 0x4A90E2 gives 74, 144
// and 226, each over 255.
constexpr paint::Rgba rgb(std::uint32_t c, float alpha = 1) {
  return {static_cast<float>((c >> 16) & 0xFF) / 255.0f,
          static_cast<float>((c >> 8) & 0xFF) / 255.0f, static_cast<float>(c & 0xFF) / 255.0f,
          alpha};
}

}  // namespace

Palette Palette::light() {
  Palette p;
  p.card = rgb(0xFFFFFF);
  p.border = rgb(0xD0D0D0);
  p.label = rgb(0x666666);
  p.text = rgb(0x333333);
  p.control = rgb(0xFFFFFF);
  p.control_border = rgb(0xD0D0D0);
  p.hover = rgb(0xF5F5F5);
  p.active = rgb(0xE8E8E8);
  p.active_hover = rgb(0xDDDDDD);
  p.active_text = rgb(0x333333);
  p.disabled = rgb(0xF6F6F6);
  p.disabled_border = rgb(0xE3E3E3);
  p.disabled_text = rgb(0xBCBCBC);
  p.chevron = rgb(0x999999);
  p.step_glyph = rgb(0x666666);
  p.module_separator = rgb(0xC0C0C0);
  p.group_separator = rgb(0xECECEC);
  // More than decoration: swatch painting also reads this flag as the sign of the built-in palette
  // and then uses its own fixed greys.
  p.shadow = true;
  p.focus = rgb(0x4A90E2);
  p.selected = rgb(0xD4E8F8);
  p.selected_text = rgb(0x333333);
  p.item_line = rgb(0xF0F0F0);
  p.list_header = rgb(0xFAFAFA);
  p.list_header_text = rgb(0x999999);
  p.note = rgb(0x888888);
  p.thumb = rgb(0x6B7280, 0.45f);
  p.segment = rgb(0xE8F0FE);
  p.segment_ink = rgb(0x1A73E8);
  p.icon = rgb(0x666666);
  p.ctx_text = rgb(0x1A1A1A);
  p.ctx_hover = rgb(0xF5F9FC);
  p.ctx_bar = rgb(0x0066CC);
  p.ctx_header = rgb(0xF8F8F8);
  p.ctx_header_text = rgb(0x888888);
  p.ctx_separator = rgb(0xE0E0E0);
  p.ctx_ring = rgb(0x000000, 0.08f);
  return p;
}

// The five entries are told apart by position alone: window, label, selected, alternate, disabled.
// Every colour field takes one of them at full opacity, so the thumb and the context ring lose the
// translucency they have in the light palette.
Palette Palette::high_contrast(const std::array<std::uint32_t, 5>& c) {
  const paint::Rgba window = rgb(c[0]), label = rgb(c[1]), selected = rgb(c[2]),
                    alternate = rgb(c[3]), disabled = rgb(c[4]);
  Palette p;
  p.card = p.control = p.disabled = p.list_header = p.ctx_header = window;
  p.border = p.label = p.text = p.control_border = p.chevron = p.step_glyph = p.module_separator =
      p.group_separator = p.thumb = p.icon = p.ctx_text = p.ctx_separator = p.ctx_ring = label;
  // These fills pair with the alternate colour assigned on the next line. Text or a bar drawn on a
  // selected fill must use that partner to stay readable.
  p.hover = p.active = p.active_hover = p.focus = p.selected = p.segment = p.ctx_hover = selected;
  p.active_text = p.selected_text = p.segment_ink = p.ctx_bar = alternate;
  p.disabled_border = p.disabled_text = p.item_line = p.list_header_text = p.note = disabled;
  // The header text of a context menu is grey like a list header's.
  p.ctx_header_text = disabled;
  p.shadow = false;
  return p;
}

Palette Palette::current() { return current(platform::process_cell().get()); }

// A null platform, or one that reports no high-contrast colours, gives the light palette.
Palette Palette::current(const platform::Platform* platform) {
  if (platform) {
    if (auto colours = platform->high_contrast()) return high_contrast(*colours);
  }
  return light();
}

// Channels are printed as fractions, not hex, so opaque white reads (1, 1, 1, 1).
std::ostream& operator<<(std::ostream& out, const Palette& p) {
  auto c = [&out](const char* name, const paint::Rgba& v) {
    out << name << ": (" << v.r << ", " << v.g << ", " << v.b << ", " << v.a << ") ";
  };
  out << "Palette { ";
  c("card", p.card);
  c("border", p.border);
  c("label", p.label);
  c("text", p.text);
  c("control", p.control);
  c("control_border", p.control_border);
  c("hover", p.hover);
  c("active", p.active);
  c("active_hover", p.active_hover);
  c("active_text", p.active_text);
  c("disabled", p.disabled);
  c("disabled_border", p.disabled_border);
  c("disabled_text", p.disabled_text);
  c("chevron", p.chevron);
  c("step_glyph", p.step_glyph);
  c("module_separator", p.module_separator);
  c("group_separator", p.group_separator);
  out << "shadow: " << (p.shadow ? "true" : "false") << " ";
  c("focus", p.focus);
  c("selected", p.selected);
  c("selected_text", p.selected_text);
  c("item_line", p.item_line);
  c("list_header", p.list_header);
  c("list_header_text", p.list_header_text);
  c("note", p.note);
  c("thumb", p.thumb);
  c("segment", p.segment);
  c("segment_ink", p.segment_ink);
  c("icon", p.icon);
  c("ctx_text", p.ctx_text);
  c("ctx_hover", p.ctx_hover);
  c("ctx_bar", p.ctx_bar);
  c("ctx_header", p.ctx_header);
  c("ctx_header_text", p.ctx_header_text);
  c("ctx_separator", p.ctx_separator);
  c("ctx_ring", p.ctx_ring);
  return out << "}";
}

}  // namespace plv_pptx_ui::kit::tokens
