// Pixel geometry of a chart's series inside the plot rectangle: the band of
// each category along the category axis, the rectangle of every bar piece and
// the points of the line series. Drawing, label placement, annotations and the
// space requests all read the same geometry, so every bar and point stands in
// one place only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/bar/measured.h"

namespace plv_pptx_engine::model {
struct Chart;
}  // namespace plv_pptx_engine::model

namespace plv_pptx_engine::bar {

struct Values;

// A category's band along the category axis, in pixels.
struct Slot {
  double start = 0;
  double width = 0;

  friend bool operator==(const Slot&, const Slot&) = default;
};

// (category index, series index).
using SegmentKey = std::pair<std::size_t, std::size_t>;

// The series index under which a waterfall total bar is stored.
inline constexpr std::size_t kTotalSeries = SIZE_MAX;

// Bar pieces by (category, series), ordered by category then series. The
// rectangles are `Box`es (x, y, width, height) in canvas pixels.
// A sorted list with a map's look-ups: a long chart has tens of thousands of
// pieces, made in key order, which a tree would allocate, chase and free one
// node at a time.
class SegmentMap {
 public:
  using value_type = std::pair<SegmentKey, plv_pptx_scene::Rect>;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;

  // The piece at `key`, made empty when there is none, as a map's [] does.
  plv_pptx_scene::Rect& operator[](const SegmentKey& key);
  // The piece at `key`; throws std::out_of_range when there is none.
  const plv_pptx_scene::Rect& at(const SegmentKey& key) const;
  const_iterator find(const SegmentKey& key) const;
  std::size_t count(const SegmentKey& key) const { return find(key) != end() ? 1 : 0; }
  bool contains(const SegmentKey& key) const { return find(key) != end(); }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void reserve(std::size_t n) { entries_.reserve(n); }
  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

  friend bool operator==(const SegmentMap&, const SegmentMap&) = default;

 private:
  std::vector<value_type> entries_;
};

struct LinePoint {
  std::size_t category = 0;
  double x = 0;
  double y = 0;
  double value = 0;
};

// (series index, its points) for every drawn line series.
using SeriesPoints = std::vector<std::pair<std::size_t, std::vector<LinePoint>>>;

// One slot per category for the category axis running from `start` to `end`.
std::vector<Slot> slots(const model::Chart& chart, double start, double end);

// One column per category of a stacked area chart.
std::vector<Slot> area_columns(const model::Chart& chart, double start, double end);

// Every bar piece of the chart against the primary value scale, inside the
// plot rectangle `plot`.
SegmentMap segments(const model::Chart& chart, const Values& values,
                    const plv_pptx_scene::Rect& plot);

// The points of the visible line series of line and combination charts;
// empty for charts without a line/bar split.
SeriesPoints line_points(const model::Chart& chart, const Values& values,
                         const plv_pptx_scene::Rect& plot);

}  // namespace plv_pptx_engine::bar
