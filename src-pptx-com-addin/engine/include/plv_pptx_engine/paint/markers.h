// Point markers of line and area series (styled per chart, series and point,
// switched on or off per point) and the backdrops behind point labels.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <plv_json/json.h>
#include <plv_pptx_scene/scene.h>

namespace plv_pptx_engine::paint {

// A resolved marker style; lengths in pixels.
struct Marker {
  std::string fill;
  std::string stroke;
  std::string shape;
  double radius = 3;
  double stroke_width = 1;

  friend bool operator==(const Marker&, const Marker&) = default;
};

// How much larger or smaller a shape is drawn than its marker radius.
double shape_size_factor(std::string_view shape);

// The marker of point `category` of series `series` under document[kind]
// ("line" or "area"): point, series and chart-level styles in that order.
// None when the marker is hidden, unless `skip_visibility`.
std::optional<Marker> marker_style(const plv_json::Value& document, std::string_view kind,
                                   std::size_t series, std::size_t category,
                                   std::string_view series_colour, bool skip_visibility);

// The marker of series `series` as a whole (no point's own style or
// visibility counts): series and chart-level styles. None when the series
// does not draw point markers.
std::optional<Marker> series_marker_style(const plv_json::Value& document, std::string_view kind,
                                          std::size_t series, std::string_view series_colour);

// Gives `e` the outline of a marker shape centred on (cx, cy) (pixels in,
// points out) and answers true; a shape without an outline is a circle,
// drawn as a rounded box of that radius, and answers false.
bool marker_outline(plv_pptx_scene::Element& e, std::string_view shape, double cx, double cy,
                    double radius);

// The visible point element "point-{category}-{series}" of `marker` centred at
// (x, y) pixels.
plv_pptx_scene::Element marker_element(const Marker& marker, std::size_t series,
                                       std::size_t category, double x, double y);

// The marker element of one data point: visible when its marker shows, an
// invisible one where the series makes some point markers visible (so the
// overlay can still find the point), none otherwise.
std::optional<plv_pptx_scene::Element> point_element(const plv_json::Value& document,
                                                     std::string_view kind, std::size_t series,
                                                     std::size_t category,
                                                     std::string_view series_colour, double x,
                                                     double y);

// Whether the series makes point markers visible, as a whole or through an
// override of some point: what `point_element` asks of the series at every
// point, asked once where a caller walks a series' points (a long series
// with thousands of overrides would otherwise be searched through all of
// them at each point).
bool series_shows_points(const plv_json::Value& document, std::string_view kind,
                         std::size_t series);
// `point_element` with `series_shows_points` of its series already known.
std::optional<plv_pptx_scene::Element> point_element(const plv_json::Value& document,
                                                     std::string_view kind, std::size_t series,
                                                     std::size_t category,
                                                     std::string_view series_colour, double x,
                                                     double y, bool series_shows);

// The point elements of one series, each the one `point_element` makes,
// made where they stay at the end of a list. A series without point
// overrides styles every point alike: its markers are worked out once.
class SeriesPoints {
 public:
  SeriesPoints(const plv_json::Value& document, std::string_view kind, std::size_t series,
               std::string_view series_colour, bool series_shows);
  // Appends point `category`'s element at (x, y) pixels to `out`, where it
  // has one.
  void append(std::size_t category, double x, double y, std::vector<plv_pptx_scene::Element>& out);

 private:
  const plv_json::Value& document_;
  std::string_view kind_;
  std::size_t series_;
  std::string_view colour_;
  bool shows_;
  // Without point overrides: the marker where the series draws its points,
  // and the one its invisible points take where some point shows.
  bool uniform_ = false;
  std::optional<Marker> drawn_;
  std::optional<Marker> hidden_;
};

// A label background: its paint and an opacity above 0 up to 1; none for an
// empty, "transparent", "none", fully transparent or unparseable colour.
std::optional<std::pair<plv_pptx_scene::Paint, double>> label_backdrop(std::string_view text);

// Gives `element` the backdrop of `text` (fill, 2.25 pt corners, the opacity
// when below 1); leaves it unchanged when there is none.
void point_label_backdrop(plv_pptx_scene::Element& element, std::optional<std::string_view> text);

}  // namespace plv_pptx_engine::paint
