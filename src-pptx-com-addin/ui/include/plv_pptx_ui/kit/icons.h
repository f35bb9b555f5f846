// The kit's small pictures: one value type naming every icon a button, menu
// row or swatch panel shows, the SVG text behind each, their proportions, the
// line-style and axis-break previews built from the toolbar's option texts,
// and rasterising in any colour into the overlay's image pixels (cached per
// thread, so a repaint on every pointer move renders nothing twice).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plv_pptx_ui/paint.h"

namespace plv_pptx_ui::kit::icons {

// The fourteen chart kinds, in the order of the chart-type menus.
enum class ChartIcon : std::uint8_t {
  StackedBar,
  StackedBar100,
  ClusteredBar,
  Line,
  StackedArea,
  StackedArea100,
  Waterfall,
  Mekko,
  BarMekko,
  Combo,
  Pie,
  Donut,
  Scatter,
  Bubble,
};
// The chart kind of a chart type name, compared exactly; none for others.
std::optional<ChartIcon> chart_icon_of(std::string_view chart_type);

// Line dashes of the line-style previews.
enum class Dash : std::uint8_t { Solid, Dashed, Dotted, DashDot, LongDash };
// " stroke-dasharray=\"…\"", or the empty text for a solid line.
std::string dash_attr(Dash dash);

enum class IconKind : std::uint8_t {
  Bold,
  Italic,
  Underline,
  Eyedropper,
  Reset,
  OrientVertical,
  OrientHorizontal,
  AxisLeft,
  AxisRight,
  AxisTop,
  AxisBottom,
  Chart,
  Named,
  TwoLines,
  Area,
  DataTable,
  ColumnStart,
  ColumnStep,
  ColumnTotal,
  ColumnSolid,
  ColumnSegmented,
  SeriesLine,
  SeriesStacked,
  SeriesClustered,
  AxisAtLeft,
  AxisAtRight,
  AxisAtBottom,
  AxisAtTop,
  LabelBelow,
  LabelInside,
  LabelTop,
  LabelAboveChart,
  OverflowNone,
  OverflowRotate,
  OverflowAlternate,
  OverflowWrap,
  ShapeNone,
  ShapeRounded,
  ShapePill,
  ShapeEllipse,
  SwapEnds,
  LinePlain,
  LineWithPoints,
  LineStraight,
  LineSmooth,
  AlignEdge,
  AlignCenter,
  BreakLocal,
  BreakFullWidth,
  Break,
  Stroke,
  DashLine,
  NoStroke,
};

// One icon. Only the members its kind uses carry meaning; the others stay at
// their defaults, so two icons compare and hash equal exactly when they show
// the same picture.
struct Icon {
  IconKind kind = IconKind::Bold;
  ChartIcon chart = ChartIcon::StackedBar;  // Chart
  std::uint16_t index = 0;                  // Named: entry of `named_table`
  std::uint8_t px = 0;                      // Break: the gap in pixels
  bool wave = false;                        // Break
  Dash dash = Dash::Solid;                  // Stroke, DashLine
  std::uint16_t tenths = 0;                 // Stroke: width in tenths of a point

  static Icon of(IconKind kind) { return Icon{kind}; }
  static Icon of_chart(ChartIcon c) { return Icon{IconKind::Chart, c}; }
  static Icon named(std::uint16_t index) {
    return Icon{IconKind::Named, ChartIcon::StackedBar, index};
  }
  static Icon break_gap(std::uint8_t px, bool wave) {
    return Icon{IconKind::Break, ChartIcon::StackedBar, 0, px, wave};
  }
  static Icon stroke(Dash dash, std::uint16_t tenths) {
    return Icon{IconKind::Stroke, ChartIcon::StackedBar, 0, 0, false, dash, tenths};
  }
  static Icon dash_line(Dash dash) {
    return Icon{IconKind::DashLine, ChartIcon::StackedBar, 0, 0, false, dash};
  }

  // The SVG document; empty for a named index past the table.
  std::string svg() const;
  // Width over height of the picture, 1 when its size cannot be read.
  double aspect() const;
  // max(1, round(aspect × height)).
  std::uint32_t width_at(std::uint32_t height) const;
  // The picture's own height in points, 16 when it carries none.
  double native_height() const;

  friend bool operator==(const Icon&, const Icon&) = default;
};

struct IconHash {
  std::size_t operator()(const Icon& icon) const;
};

// The named pictures: (name, SVG) sorted by name in byte order. A name is the
// context-menu action that shows it.
const std::vector<std::pair<std::string, std::string>>& named_table();
// The entry of a name, found by binary search.
std::optional<Icon> named(std::string_view name);

// Proportions read from an SVG text's opening tag (its width and height
// attributes, else its style's width and height).
double aspect_of(std::string_view svg);
// The first ` height="…"` anywhere in the text, 16 when none reads.
double native_height_of(std::string_view svg);

// The icon drawn width_at(height) × height in `colour`: premultiplied blue,
// green, red and alpha bytes, rows from the top. "currentColor" and "#666"
// take the colour. None when the picture does not parse or the size is zero.
std::shared_ptr<const std::vector<std::uint8_t>> raster(const Icon& icon, std::uint32_t height,
                                                        const paint::Rgba& colour);
// How many bytes of pixels this thread's raster cache holds; it is emptied
// before it would pass kRasterCacheBytes.
std::size_t raster_cache_bytes();
inline constexpr std::size_t kRasterCacheBytes = std::size_t{8} << 20;

// A line-style option "{width}|{dash list}" as its preview and caption:
// (NoStroke, "No stroke") for a zero width, else (Stroke, "{width}px").
std::optional<std::pair<Icon, std::string>> stroke_preview(std::string_view spec);
// An axis-break option "wave|{n}" or "slashPair|{n}" (n from 0 to 255) as its
// preview and caption "{n}px".
std::optional<std::pair<Icon, std::string>> break_preview(std::string_view spec);
// The SVG of an axis-break preview with a gap of `gap` pixels.
std::string break_svg(bool wave, double gap);

}  // namespace plv_pptx_ui::kit::icons
