#pragma once
// Rendering a resolved sheet chart into primitives: the one entry `render`, the context every
// step pushes into, the shared skeleton (frame, legend, swatches) and each family of kinds.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cellwright_chart/axis.h"
#include "cellwright_chart/data.h"
#include "cellwright_chart/prim.h"
#include "cellwright_model/features.h"

namespace cellwright_chart::render {

using cellwright_model::features::Chart;

// The render context: the growing list, in drawing order, and the consumer's measurer.
class Ctx {
 public:
  explicit Ctx(const Measure& measure) : measure_(&measure) {}

  std::vector<Prim> prims;

  // Built in place in the list: no moved-from primitive in between.
  template <class T>
  void push(T p) {
    prims.emplace_back(std::move(p));
  }
  void rect(Rgba fill, std::optional<Stroke> stroke, float x, float y, float w, float h);
  void line(std::vector<Point> points, Rgba colour, float width);
  void hline(Rgba colour, float x1, float x2, float y, float width);
  void vline(Rgba colour, float x, float y1, float y2, float width);
  void text(std::string text, Rgba colour, std::uint8_t h_align, std::uint8_t v_align, float x,
            float y, float size);
  // The longest form of the text, shortened with "…", that fits max_width; never a bare "…".
  std::string fit(std::string_view text, float size, float max_width) const;
  // The measurer's width, with non-finite and negative answers taken as 0.
  float width(std::string_view text, bool bold, float size) const;

 private:
  const Measure* measure_;
};

struct RunPoint {
  bool present = false;
  float x = 0, y = 0;
};

// One marker per 2 × 2 cell of the run's present points, at most 5000.
void draw_markers(Ctx& ctx, const std::vector<RunPoint>& run, Rgba colour);
// The same cells, each marker in the given shape, size and colours; none for MarkerShape::None.
void draw_markers(Ctx& ctx, const std::vector<RunPoint>& run, const MarkerData& marker);
// A series' markers: its own where it has one, else the kind's in its colour.
void draw_series_markers(Ctx& ctx, const std::vector<RunPoint>& run, const SeriesData& series);

// A point's data label at (x, y), standing `gap` away from it at a place of points (amid it
// at the centre).
void point_label(Ctx& ctx, std::string text, cellwright_model::features::LabelPlace place, float x,
                 float y, float gap);

// The last step of every render: drops what cannot be drawn and keeps the rest in [0, W] × [0, H].
std::vector<Prim> finalize(std::vector<Prim> prims, float W, float H);

// The chart box W × H in the units of the chart's size; the empty list for a degenerate box.
std::vector<Prim> render(const Chart& chart, const ChartData& data, const Measure& measure, float W,
                         float H);

struct Box {
  float x = 0, y = 0, w = 0, h = 0;
  float right() const { return x + w; }
  float bottom() const { return y + h; }
  // Too small (or not finite) for marks.
  bool degenerate() const;
};

struct ValAxis {
  const axis::Fmt* fmt = nullptr;
  axis::Scale scale;
  // (tick, text) for each tick of the scale.
  std::vector<std::pair<double, std::string>> labels() const;
};

// The category axis of a frame: slot labels, or a value axis (the x of scatter charts).
struct CatAxis {
  std::vector<std::string> labels;
  std::optional<ValAxis> values;
  // Where the slot labels stand: at the foot unless a chart's category axis says otherwise.
  cellwright_model::features::TickLabels position = cellwright_model::features::TickLabels::Low;
  // When set, the slot labels go here for the caller to draw over the plot's marks, which they
  // stand among beside an axis line that crosses inside the plot.
  std::vector<Prim>* on_top = nullptr;
  // A date axis's label steps (see DateSlots); empty: labels thinned evenly from the first.
  const std::vector<std::vector<std::size_t>>* steps = nullptr;
  // The slot labels stand on tick marks, the first and the last at the axis's ends, rather than
  // amid slots of their own.
  bool on_ticks = false;
};

// Axis lines, gridlines and labels; the inner plot rectangle back.
Box frame(Ctx& ctx, Box box, const CatAxis& categories, const ValAxis& primary,
          const ValAxis* secondary, bool horizontal, bool gridlines);

enum class Swatch : std::uint8_t { Box, Line, LineMarker, Marker };

struct LegendEntry {
  std::string label;
  Rgba color;
  Swatch swatch = Swatch::Box;
};

std::vector<LegendEntry> legend_entries(const Chart& chart, const ChartData& data);
void draw_swatch(Ctx& ctx, Swatch swatch, Rgba colour, float x, float y);
// The horizontal room a swatch takes before its label.
float swatch_room(Swatch swatch);
Rgba point_color(const ChartData& data, std::size_t i);
// Category i's text, or i + 1 past the categories.
std::string cat_label(const ChartData& data, std::size_t i);

// The share of v on the scale, clamped into [−0.5, 1.5]; 0 for a degenerate scale.
double share(double v, double lo, double hi);
// Dark text on light fills, white on dark ones.
Rgba text_on(Rgba fill);

// A margin for labels up to `widest` wide with `gap` beside them, at most `cap`, and the room
// each label has in it: the widest label's own width when the margin holds it, since the margin
// less its gap can round below that width and cut the widest label short.
struct LabelMargin {
  float margin = 0, room = 0;
};
LabelMargin label_margin(float widest, float gap, float cap);

// Categories laid out by date: each category's slot, counted in days, months or years from
// the earliest (none for a category without a date), the number of slots from the earliest to
// the latest, and each slot's label.
struct DateSlots {
  std::vector<std::optional<std::size_t>> slot;
  std::size_t count = 0;
  std::vector<std::string> labels;
  // The slots the labels stand at for each step the axis may take, finest first, each stepping
  // whole days, months or years from the first date: the frame takes the finest whose labels
  // have room, the coarsest when none has. Only the chart's own step when it names one.
  std::vector<std::vector<std::size_t>> steps;
};
// None unless the chart lays its first `n` categories out by date: they are dates and its
// category axis is not one of text.
std::optional<DateSlots> date_slots(const Chart& chart, const ChartData& data, std::size_t n);

// Families with axes.
void cartesian(Ctx& ctx, const Chart& chart, const ChartData& data, Box box, bool horizontal);
void scatter(Ctx& ctx, const Chart& chart, const ChartData& data, Box box);
void histogram(Ctx& ctx, const Chart& chart, const ChartData& data, Box box);
void waterfall(Ctx& ctx, const Chart& chart, const ChartData& data, Box box);
void box_whisker(Ctx& ctx, const Chart& chart, const ChartData& data, Box box);
void stock(Ctx& ctx, const Chart& chart, const ChartData& data, Box box);
// Kinds drawn into the plot box without axes.
void pie(Ctx& ctx, const Chart& chart, const ChartData& data, Box box);
void radar(Ctx& ctx, const Chart& chart, const ChartData& data, Box box);
void funnel(Ctx& ctx, const Chart& chart, const ChartData& data, Box box);
void treemap(Ctx& ctx, const Chart& chart, const ChartData& data, Box box);

// Stock series in their roles by their count: close alone; high and low; high, low and
// close; open, high, low and close (series past the fourth take none).
struct StockRoles {
  const SeriesData* open = nullptr;
  const SeriesData* high = nullptr;
  const SeriesData* low = nullptr;
  const SeriesData* close = nullptr;
};
StockRoles stock_roles(const std::vector<const SeriesData*>& series);
// The marks of category i at x, in a slot `slot` wide, values placed by `y`: the high-low
// line, then a candle from open to close (white where the price rose), or a close tick beside
// the line, or a close dot without one.
void stock_marks(Ctx& ctx, const StockRoles& roles, std::size_t i, float x, float slot,
                 const std::function<float(double)>& y);

// Inclusive quartile method over ascending values; 0 for none.
double quantile(const std::vector<double>& sorted, double p);

// Treemap layout pieces: the worst aspect ratio of a row, and placing a row into `rect`.
struct Tile {
  std::size_t index = 0;
  float x = 0, y = 0, w = 0, h = 0;
};
double worst(const std::vector<double>& areas, double side);
void squarify(const std::vector<std::pair<std::size_t, double>>& row, Box& rect,
              std::vector<Tile>& out);
std::vector<Tile> treemap_tiles(const std::vector<std::pair<std::size_t, double>>& items, Box rect);

// A polyline thinned to a bounded count, keeping its envelope per one-point column.
std::vector<Point> decimate(const std::vector<Point>& points, std::size_t max);

struct RunOptions {
  bool smooth = false;
  Box clip;
};
// One polyline per run of present points; smoothed ones through a clipped Catmull-Rom curve.
void draw_runs(Ctx& ctx, const std::vector<RunPoint>& points, Rgba colour,
               const RunOptions& options, float width);

// Data (x, y) to the unit square of the plot, and the unit square to plot coordinates.
struct UnitMap {
  double x0 = 0, xs = 1, y0 = 0, ys = 1;  // u = (x − x0) / xs, v = (y − y0) / ys
  Point unit(double x, double y) const;
};
struct PlotMap {
  Box plot;
  bool swap = false;  // bars: the unit x runs up the plot
  Point operator()(double u, double v) const;
};
void draw_trendlines(Ctx& ctx, const SeriesData& series,
                     const std::vector<std::pair<double, double>>& points, const UnitMap& to_unit,
                     const PlotMap& to_plot, std::vector<std::string>& labels);
void draw_trend_labels(Ctx& ctx, Box plot, const std::vector<std::string>& labels);

// Chart-wide colours.
inline constexpr Rgba kWhite = Rgba::rgb(0xFFFFFF);
inline constexpr Rgba kBorder = Rgba::rgb(0xD9D9D9);  // also gridlines, radar rings
inline constexpr Rgba kAxis = Rgba::rgb(0xBFBFBF);
inline constexpr Rgba kText = Rgba::rgb(0x595959);
inline constexpr Rgba kDarkText = Rgba::rgb(0x262626);
inline constexpr Rgba kIncrease = Rgba::rgb(0x3E9B5F);
inline constexpr Rgba kDecrease = Rgba::rgb(0xD64F45);

}  // namespace cellwright_chart::render
