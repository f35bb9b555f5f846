// The open chart of the overlay: its scene placed on the slide, outlines and
// arrow groups, the handle setups of its parts (computed once here), facts
// about its plot and labels, and the mapping from slide points to overlay
// pixels. Slide points are f64; chart pixels are 0.75 pt from the corner.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_scene/scene.h"
#include "plv_pptx_ui/overlay/geom/geom.h"
#include "plv_pptx_ui/overlay/handles/handles.h"
#include "plv_pptx_ui/overlay/model/host.h"
#include "plv_pptx_ui/overlay/outline.h"
#include "plv_pptx_ui/overlay/spacing.h"

namespace plv_pptx_engine::shaded_regions {
struct RegionAxes;
}  // namespace plv_pptx_engine::shaded_regions

// Setups of the drag families; a view holds them shared and read-only.
namespace plv_pptx_ui::overlay_pie {
struct PiePlace;
}  // namespace plv_pptx_ui::overlay_pie
namespace plv_pptx_ui::overlay_level {
struct LevelSetup;
}  // namespace plv_pptx_ui::overlay_level
namespace plv_pptx_ui::overlay_break {
struct BreakSetup;
}  // namespace plv_pptx_ui::overlay_break
namespace plv_pptx_ui::overlay_handles {
struct AnnotationSetup;
}  // namespace plv_pptx_ui::overlay_handles

namespace plv_pptx_ui::overlay_model {

// The plot rectangle (left, top, width, height) and the chart's full width
// and height, chart pixels; text-box handles work in it.
struct TextBoxFrame {
  double left = 0, top = 0, width = 0, height = 0, chart_width = 0, chart_height = 0;
  friend bool operator==(const TextBoxFrame&, const TextBoxFrame&) = default;
};

// An axis break opened for editing: the chart laid out without it.
struct Opened {
  plv_pptx_scene::Scene scene;
  std::vector<overlay_geom::Placed> placed;
  std::shared_ptr<const overlay_break::BreakSetup> setup;
  std::uint64_t index = 0;
};

// Left, top, right, bottom.
// A pixel coordinate, saturated to the 32-bit range (NaN gives 0).
std::int32_t to_pixel(double v);

struct PixelRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
  bool contains(std::int32_t x, std::int32_t y) const {
    return x >= left && y >= top && x < right && y < bottom;
  }
};

struct Chart {
  std::optional<TextBoxFrame> text_box_frame;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> label_cap;  // shown, total
  std::optional<std::array<double, 4>> paddings;  // left, top, right, bottom (points)
  std::optional<overlay_handles::ValueAxis> value_axis;
  std::optional<overlay_handles::ValueAxis> second_axis;
  std::optional<overlay_handles::LegendSetup> legend;
  std::optional<overlay_handles::LegendSetup> size_key;
  std::string key;
  std::string text;
  std::vector<overlay_geom::Placed> placed;
  std::vector<std::uint8_t> series_on_secondary;
  std::vector<overlay_spacing::SpacingSetup> spacing;
  std::optional<overlay_handles::LabelSetup> labels;
  std::shared_ptr<const overlay_handles::AnnotationSetup> annotations;
  std::shared_ptr<const overlay_pie::PiePlace> pie;
  std::shared_ptr<const overlay_level::LevelSetup> level;
  std::shared_ptr<const overlay_break::BreakSetup> breaks;
  plv_json::Value document;
  std::map<std::string, overlay_outline::Shape, std::less<>> outlines;
  std::map<std::string, std::string, std::less<>> arrow_groups;
  double x = 0, y = 0;
  double bar_padding = 0;
  std::shared_ptr<const plv_pptx_engine::shaded_regions::RegionAxes> region_axes;
  // The scene as laid out, for trial layouts that answer the unchanged
  // document without laying it out again.
  std::shared_ptr<const plv_pptx_scene::Scene> scene;
  // How long laying `scene` out took (ms), which a preview reusing it
  // counts as its own layout's time.
  double laid_ms = 0;
  // The platform the chart was built with; opened breaks are laid out with it.
  platform::Platform* opened_platform = nullptr;

  Chart() = default;
  Chart(const Chart& other);
  Chart& operator=(const Chart& other);
  Chart(Chart&&) noexcept;
  Chart& operator=(Chart&&) noexcept;
  ~Chart();

  std::optional<Frame> frame() const;
  std::vector<std::string> value_sides() const;
  const overlay_handles::ValueAxis* axis_for(
      const std::optional<overlay_geom::Selection>& selection) const;
  // The break named by an element key laid out without it; cached, one break.
  std::shared_ptr<const Opened> opened(std::string_view key) const;
  std::optional<SlidePoint> link_mark_at() const;

  // The last opened break. Filled through a read-only chart.
  mutable std::mutex opened_lock;
  mutable std::shared_ptr<const Opened> opened_cache;
};

// Why a chart was not built.
inline constexpr std::string_view kDamagedDocument = "damaged_document";
inline constexpr std::string_view kUnsupportedChart = "unsupported_chart";

// Builds a chart from its document text at corner (x, y) in slide points;
// the error is kDamagedDocument or kUnsupportedChart.
std::variant<Chart, std::string_view> build_chart(
    std::string key, std::string text, double x, double y,
    platform::Platform* platform = platform::process_cell().get());

struct View {
  Chart chart;
  PixelRect pixel_rect;
  double origin_x = 0, origin_y = 0;
  double scale_x = 1, scale_y = 1;
  ChartId chart_id;
  std::uint32_t dpi = 96;
  bool opened = false;

  // The display scale max(dpi, 96) / 96.
  double display_scale() const;
  // A slide rectangle in overlay pixels.
  paint::Box rect(const Frame& r) const;
  std::pair<float, float> guide(double x, double y) const;
  // The slide point of an overlay pixel.
  SlidePoint point(std::int32_t x, std::int32_t y) const;
};

std::optional<std::pair<float, float>> link_mark(const View& view);
std::optional<Frame> chart_box(const View& view);

}  // namespace plv_pptx_ui::overlay_model
