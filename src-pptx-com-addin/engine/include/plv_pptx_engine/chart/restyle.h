// The final form of the seed scene's plain elements: bar segments get their
// identifiers, fills, strokes and rounded corners, labels their backdrops
// and leaders, axis labels their category, legend markers their visibility
// and titles their rich text.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <plv_json/json.h>
#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/bar/laid.h"

namespace plv_pptx_engine::chart {

// The styling inputs read once per layout.
struct RestyleInputs {
  const plv_json::Value* series_strokes = nullptr;        // "bar"."seriesStrokes"
  const plv_json::Value* series_stroke_widths = nullptr;  // "bar"."seriesStrokeWidths"
  const plv_json::Value* series_dashes = nullptr;         // "bar"."seriesStrokeDashArrays"
  const plv_json::Value* legend_colours = nullptr;        // "legend"."colors"
  const plv_json::Value* bar_series = nullptr;            // "bar"."series"
  double corner_pt = 0;                                   // "bar"."cornerRadius" × 0.75
  // The backdrop (paint, opacity) every total label shares, from the totals'
  // "backgroundColor"; none when it is not drawn.
  std::optional<std::pair<plv_pptx_scene::Paint, double>> total_backdrop;

  static RestyleInputs read(const plv_json::Value& document);

  // `paint::paint(colour)`, kept per colour text: the thousands of segments
  // of a large chart share a few colours, and each paint parses its text.
  const std::optional<plv_pptx_scene::Paint>& paint(std::string_view colour);

  // The outline a bar segment of series `s` takes from the series' own
  // settings: none when those leave the segment's outline as it is. Kept
  // per series, as a long chart's segments rarely override their own.
  struct SeriesStroke {
    std::optional<plv_pptx_scene::Paint> stroke;
    double width_pt = 0;
    std::optional<std::vector<double>> dash;
  };
  std::vector<std::optional<std::optional<SeriesStroke>>> series_outlines;

 private:
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::optional<plv_pptx_scene::Paint>, TextHash, std::equal_to<>>
      paints_;
};

// The bounds of the seed scene's segments by (series, category) and of its
// total bars by id, so that every data label finds its bar without a scan of
// the scene. It keeps the rectangles themselves, so the seed elements can be
// moved on once it is built. The cells are a sorted list: a large chart has
// thousands, and labels ask for every one of them.
class SeedSegments {
 public:
  explicit SeedSegments(const std::vector<plv_pptx_scene::Element>& seed);
  // The same index of a seed scene whose segments were made from `made`
  // (their bounds its boxes in points), built from the map the first time a
  // label asks: most charts show no data labels, and a long one's scene is
  // tens of megabytes to read through for its segments. `made` outlives
  // the index.
  explicit SeedSegments(const bar::SegmentMap& made);
  // The bounds of the first segment with that series and category index.
  const plv_pptx_scene::Rect* cell(std::uint32_t series, std::uint32_t category) const;
  // The bounds of the first segment without a series and category index (a
  // total bar) whose id is `id`.
  const plv_pptx_scene::Rect* by_id(const std::string& id) const;

 private:
  static std::uint64_t cell_key(std::uint32_t series, std::uint32_t category) {
    return (std::uint64_t{series} << 32) | category;
  }
  void add(const plv_pptx_scene::Element& e);
  void sort_cells() const;
  // Builds the index from `made_` if it is not built yet.
  void build() const;

  mutable const bar::SegmentMap* made_ = nullptr;  // what the index is yet to be built from
  mutable std::vector<std::pair<std::uint64_t, plv_pptx_scene::Rect>> cells_;  // by key
  mutable std::unordered_map<std::string, plv_pptx_scene::Rect> totals_;
};

// Restyles one seed element (not an annotation, not a text box) where it
// stands; a data label's backdrop and leader, which go before it, are
// appended to `before`. `seed` indexes the seed scene's segments (a label's
// bar).
void restyle(plv_pptx_scene::Element& element, const seed::Laid& laid, RestyleInputs& styling,
             const SeedSegments& seed, std::vector<plv_pptx_scene::Element>& before);

}  // namespace plv_pptx_engine::chart
