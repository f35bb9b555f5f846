// The named colours of every natively drawn surface of the add-in (toolbar
// cards, panels, menus, the colour swatch panel, the chart picker): the
// built-in light palette, or one derived from the system's five colours when
// the user has switched on increased contrast.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>

#include "plv_pptx_ui/paint.h"

namespace plv_pptx_ui::platform {
class Platform;
}  // namespace plv_pptx_ui::platform

namespace plv_pptx_ui::kit::tokens {

struct Palette {
  paint::Rgba card, border, label, text, control, control_border, hover, active, active_hover,
      active_text, disabled, disabled_border, disabled_text, chevron, step_glyph, module_separator,
      group_separator;
  bool shadow = true;
  paint::Rgba focus, selected, selected_text, item_line, list_header, list_header_text, note, thumb,
      segment, segment_ink, icon, ctx_text, ctx_hover, ctx_bar, ctx_header, ctx_header_text,
      ctx_separator, ctx_ring;

  // The built-in light palette.
  static Palette light();
  // The palette of the system's window background, label, selected content
  // background, alternate selected control text and disabled control text
  // (0xRRGGBB each; higher bits are ignored). No shadows.
  static Palette high_contrast(const std::array<std::uint32_t, 5>& colours);
  // The palette of this moment: high contrast when the installed platform
  // reports its colours, else the light one. Never cached.
  static Palette current();
  // The same over a given platform (null: none installed).
  static Palette current(const platform::Platform* platform);
  friend bool operator==(const Palette&, const Palette&) = default;
};

// Every field by name, in order.
std::ostream& operator<<(std::ostream& out, const Palette& p);

}  // namespace plv_pptx_ui::kit::tokens
