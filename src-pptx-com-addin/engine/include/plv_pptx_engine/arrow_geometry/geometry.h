// Geometry of difference and CAGR arrows against the bars of a chart.
//
// Everything here works in a value-up frame: x runs along the category axis,
// y along the value axis, and larger values lie towards smaller y. Column
// charts use the canvas as it is; a horizontal bar chart stores a canvas
// point (x, y) as (y, -x), so a canvas rectangle (x, y, w, h) becomes
// (y, -(x + w), h, w). Callers turn results back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/flags/flags.h"

namespace plv_pptx_engine::bar {
struct Inputs;
struct Stack;
struct Values;
}  // namespace plv_pptx_engine::bar
namespace plv_pptx_engine::arrow_geometry {

// One bar of the chart, or an obstacle rectangle that fits no bar.
struct Bar {
  enum class Kind : std::uint8_t { Column = 0, Series = 1 };
  Kind kind = Kind::Column;
  std::size_t series = 0;           // series bars only
  std::optional<plv_pptx_scene::Rect> total_box;  // the total label, grown by attached obstacles
  std::optional<double> end;        // waterfall columns: y of the running total after it
  std::int64_t category = -1;       // -1 for an obstacle entry
  double x0 = 0;
  double x1 = 0;
  double mid = 0;
  double value = 0;  // sign-bearing value (stack total, series value, running total)
  double top = 0;    // extent along the value axis, top <= bottom
  double bottom = 0;
  bool obstacle = false;
  bool falls = false;  // a waterfall column whose running total ends at its lower edge

  friend bool operator==(const Bar&, const Bar&) = default;
};

struct Ctx {
  bool lanes = false;
  double lane_margin = 0;  // 0.25 of the value extent
  double pair_margin = 0;  // 0.4 of the value extent
  std::vector<Bar> bars;
  double top = 0;      // value-axis limit on the side of large values
  double bottom = 0;   // the opposite limit
  double ceiling = 0;  // outermost value coordinate an arrow end may reach
  bool horizontal = false;
  bool clustered = false;

  // The bar an arrow end names (never an obstacle entry); nullptr when the
  // category has none.
  const Bar* bar(std::size_t category, std::optional<std::size_t> series) const;
};

// The plot facts a context is built from. Stacks and the scale are borrowed.
struct ArrowFrame {
  std::vector<double> positions;  // start of each category band on the category axis
  std::vector<double> widths;     // per-category band widths; missing entries take band_width
  std::function<double(double)> scale;  // value -> canvas pixel on the value axis
  const bar::Stack* top = nullptr;
  const bar::Stack* bottom = nullptr;
  const bar::Stack* left = nullptr;
  const bar::Stack* right = nullptr;
  std::vector<plv_pptx_scene::Rect> obstacles;  // canvas rectangles of labels already laid out
  double band_width = 0;
};

// Builds the context of one layout run. `stack_totals` supplies the
// per-category positive and negative stack sums. The lanes flag comes from
// `switches` (the process switches unless a caller passes its own).
Ctx context(const bar::Inputs& inputs, const bar::Values& stack_totals, const ArrowFrame& frame,
            flags::Switches switches = flags::Switches::process());

// The canvas box of a total label `text` beside the value coordinate `anchor`
// of a bar whose middle is `mid`.
plv_pptx_scene::Rect total_box(const bar::Inputs& inputs, std::string_view text, bool positive,
                               bool horizontal, double mid, double anchor);

// Start shift, end shift (added to the bar middles) and lift (added to the
// spine; negative moves it towards larger values) of a difference arrow.
struct Offsets {
  double start_shift = 0;
  double end_shift = 0;
  double lift = 0;

  friend bool operator==(const Offsets&, const Offsets&) = default;
};

struct DiffInput {
  std::optional<std::size_t> start_series;
  std::optional<std::size_t> end_series;
  std::optional<double> bar_offset;
  std::size_t start_column = 0;
  std::size_t end_column = 0;
  double label_at = 0.5;
  double line_width = 1.5;
  double label_along = 0;
  double label_across = 0;

  friend bool operator==(const DiffInput&, const DiffInput&) = default;
};

struct CagrInput {
  std::optional<std::size_t> start_series;
  std::optional<std::size_t> end_series;
  std::optional<double> start_offset;
  std::optional<double> end_offset;
  std::size_t start_column = 0;
  std::size_t end_column = 0;
  double lift = 0;
  double label_at = 0.5;
  double line_width = 1.5;
  double label_along = 0;
  double label_across = 0;

  friend bool operator==(const CagrInput&, const CagrInput&) = default;
};

// One arrow to place: a difference arrow (offsets and input) or a CAGR arrow.
struct ArrowInput {
  struct Difference {
    Offsets offsets;
    DiffInput input;
  };
  std::optional<Difference> difference;
  std::optional<CagrInput> cagr;
};

enum class Side : std::uint8_t { Above = 0, Below = 1, Across = 2 };

struct DiffGeometry {
  double from_x = 0;
  double to_x = 0;
  double from_y = 0;
  double to_y = 0;
  double spine = 0;
  double label_cx = 0;
  plv_pptx_scene::Rect label;
  plv_pptx_scene::Rect bounds;
  Side side = Side::Above;  // Above or Below
};

struct CagrGeometry {
  double from_x = 0;
  double to_x = 0;
  double from_anchor = 0;
  double to_anchor = 0;
  double start_y = 0;
  double end_y = 0;
  plv_pptx_scene::Rect label;
  double label_at = 0.5;
  plv_pptx_scene::Rect bounds;
  Side side = Side::Above;  // the kind: Above, Below or Across
};

struct Segment {
  double x1 = 0;
  double y1 = 0;
  double x2 = 0;
  double y2 = 0;

  friend bool operator==(const Segment&, const Segment&) = default;
};

// A placed arrow as the lanes move it around.
struct At {
  enum class Kind : std::uint8_t { DifferenceAbove, DifferenceBelow, Cagr };
  std::vector<Segment> segments;
  plv_pptx_scene::Rect label;
  double line_width = 1.5;
  Side side = Side::Above;
  double lift = 0;
  Offsets offsets;                      // difference arrows
  std::optional<DiffGeometry> diff;     // difference arrows
  std::optional<CagrGeometry> cagr_geo; // CAGR arrows
  Kind kind = Kind::DifferenceAbove;
  plv_pptx_scene::Rect bounds;
};

// A keyed difference arrow as the lanes take it.
struct DiffEntry {
  std::string key;
  DiffInput input;
  double start_shift = 0;
  double end_shift = 0;
};

struct CagrEntry {
  std::string key;
  CagrInput input;
};

std::optional<DiffGeometry> difference(const Ctx& ctx, const DiffInput& input,
                                       const Offsets& offsets);
std::optional<CagrGeometry> cagr(const Ctx& ctx, const CagrInput& input);
std::optional<At> diff_at(const Ctx& ctx, const DiffEntry& entry, bool above, double lift);
std::optional<At> cagr_at(const Ctx& ctx, const CagrInput& input, double lift, double label_at);

}  // namespace plv_pptx_engine::arrow_geometry
