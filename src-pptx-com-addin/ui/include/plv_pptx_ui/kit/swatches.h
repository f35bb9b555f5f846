// The colour swatch panel that drops from a colour button: sections of
// swatches (the organisation's colours, the presentation's) and a "Custom
// Color..." button, placed, stepped through with the arrow keys and painted.
// Also the colour texts: every colour is compared and written as "#RRGGBB".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plv_pptx_ui/kit/controls.h"
#include "plv_pptx_ui/kit/tokens.h"
#include "plv_pptx_ui/paint.h"

namespace plv_pptx_ui::kit::swatches {

using controls::Rect;

// The panel does not scroll, so a section shows at most this many colours
// (two rows); the rest are left out.
inline constexpr std::size_t kMaxColours = 16;

struct Section {
  std::string title;
  std::vector<std::string> colours;  // colour texts, normally "#RRGGBB"
  bool spaced = false;               // the second and third rows start R(6) lower
  bool note_when_empty = false;      // an empty section still shows "No … available"
};

struct Target {
  enum class Kind : std::uint8_t { Swatch, Custom } kind = Kind::Swatch;
  std::size_t section = 0;
  std::size_t index = 0;
  friend bool operator==(const Target&, const Target&) = default;
};

struct SwatchBox {
  Target target;
  Rect rect;
};

struct SectionLabel {
  std::size_t section = 0;
  Rect rect;
  std::optional<Rect> note;
};

struct Panel {
  std::vector<SwatchBox> boxes;  // section by section, row by row; the custom button last
  std::vector<SectionLabel> labels;
  Rect rect;
  Rect separator;
  bool above = false;

  // The box under a point (left and top edges inclusive).
  std::optional<std::size_t> at(double x, double y) const;
  // The box an arrow key moves to: along the list for dx, to the nearest
  // box of the row below or above for dy.
  std::optional<std::size_t> step(std::optional<std::size_t> from, std::int32_t dx,
                                  std::int32_t dy) const;
};

Panel place(const std::vector<Section>& sections, const Rect& anchor, const Rect& screen, double s);

std::vector<paint::Op> ops(const std::vector<Section>& sections, const Panel& panel,
                           const std::optional<std::string>& current,
                           std::optional<std::size_t> hover, std::optional<std::size_t> focus,
                           const tokens::Palette& palette, double s);

// "#abc", "#AABBCC", "rgb(…)" and "rgba(…)" as "#RRGGBB"; none for anything else.
std::optional<std::string> normalize(std::string_view text);
// "#RRGGBB" (any number of leading "#", either case) as an opaque colour.
std::optional<paint::Rgba> rgba(std::string_view text);

}  // namespace plv_pptx_ui::kit::swatches
