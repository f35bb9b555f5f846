// The shape plan: the PowerPoint shapes a laid-out scene is drawn with, in
// slide points, with colours in PowerPoint's number form and text styling
// resolved; and the passes over the whole list (label cap, label
// backgrounds, labels widened to their bars, merged segments).
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plv_pptx_scene/scene.h"

namespace plv_pptx_ui::plan {

// red + 256 x green + 65536 x blue.
using Colour = std::uint32_t;

enum class ShapeKind { Rect, Rounded, Line, Text, Freeform, Pill };
std::string_view kind_name(ShapeKind kind);  // "rect", "rounded", ...

struct TextStyle {
  std::string text;
  std::string font;
  double size = 12;
  bool bold = false;
  bool italic = false;
  Colour colour = 0;
  std::uint32_t align = 1;  // 1 left, 2 center, 3 right
  double rotation = 0;      // degrees in [0, 360)
  bool wrap = false;
  bool underline = false;
  double insets[4] = {0, 0, 0, 0};  // left, top, right, bottom
};

struct ShapeSpec {
  std::string name;
  ShapeKind kind = ShapeKind::Rect;
  double x = 0, y = 0, w = 0, h = 0;
  std::optional<Colour> fill;
  std::optional<std::pair<Colour, double>> line;  // colour, width
  std::uint32_t dash = 1;  // 1 solid, 2 square dot, 3 round dot, 4 dash, 5 dash dot
  double opacity = 1;
  std::optional<std::vector<plv_pptx_scene::PathSeg>> path;
  std::optional<std::pair<double, double>> adjust;  // turn, corner adjustment
  std::optional<TextStyle> text;
  std::optional<std::pair<Colour, Colour>> gradient;  // top, bottom
  // The element's box corner in the chart's own coordinates, before it was
  // placed on the slide: merged segments are named from these, so the names
  // of a chart's shapes never depend on where it stands.
  double chart_x = 0, chart_y = 0;
};

// "#RRGGBB" (either case) as a colour; any other text is none.
std::optional<Colour> hex_to_bgr(std::string_view text);
// A change detector over a path and its dash style (FNV-1a 32).
std::uint32_t digest(const std::vector<plv_pptx_scene::PathSeg>& path, std::uint32_t dash);
// The digest of the path with (ox, oy) taken from every point, without a
// moved copy of the path.
std::uint32_t digest_from(const std::vector<plv_pptx_scene::PathSeg>& path, std::uint32_t dash,
                          double ox, double oy);
// The dash style of a scene dash list.
std::uint32_t dash_style(const std::optional<std::vector<double>>& dash);

// One shape per visible drawable element, placed with the chart's top-left
// corner at (left, top).
std::vector<ShapeSpec> shapes(const plv_pptx_scene::Scene& scene, double left, double top);

// What the passes after `shapes` look for, noted as each element is planned,
// while it is at hand: a long chart's tens of thousands of shapes are tens of
// megabytes, and a pass that has nothing to do need not read them again.
struct Found {
  std::size_t labels = 0;        // elements named as data labels, shown or not
  std::size_t shown_labels = 0;  // those of them shown
  std::size_t label_shapes = 0;  // text shapes named as data labels
  bool backgrounds = false;      // a shape named as a data label's background
  bool bandable = false;         // a centred plain data label (band_labels widens)

  void element(const plv_pptx_scene::Element& e);
  void shape(const ShapeSpec& s);
  void add(const Found& more);
  // scene_cap of the scene whose elements were noted.
  std::optional<std::pair<std::size_t, std::size_t>> scene_cap() const;
  // Whether cap_labels may leave shapes out: the scene has not capped its
  // labels, and the shapes hold more data labels than the cap.
  bool capping() const;
};

// `shapes`, with what its elements and shapes hold noted in `found`.
std::vector<ShapeSpec> shapes(const plv_pptx_scene::Scene& scene, double left, double top,
                              Found& found);

struct LeftOut {
  std::size_t shown = 0;
  std::size_t total = 0;
  std::set<std::string> ids;
};

// (shown, total) when the scene itself already left data labels out.
std::optional<std::pair<std::size_t, std::size_t>> scene_cap(const plv_pptx_scene::Scene& scene);
std::optional<LeftOut> left_out(const std::vector<std::string_view>& ids);
bool is_left_out(const std::set<std::string>& ids, std::string_view name);
void cap_labels(std::vector<ShapeSpec>& specs);
void fold_label_backgrounds(std::vector<ShapeSpec>& specs);
void band_labels(std::vector<ShapeSpec>& specs);
// Merges the segments of one series and fill into one freeform, named by the
// digest of its path relative to the frame in the chart's own coordinates.
// From `parted_from` merged segments on, two groups or more are worked out
// side by side on helper threads; the result is the same either way.
inline constexpr std::size_t kFreeformsPartedFrom = 16384;
void series_freeforms(std::vector<ShapeSpec>& specs,
                      std::size_t parted_from = kFreeformsPartedFrom);

// Stacking moves that turn one back-to-front order of shape names into
// another: send to back or bring to front, in the order to carry them out.
enum class Z { Front, Back };
std::vector<std::pair<std::string, Z>> z_moves_for_order(std::vector<std::string> current,
                                                         const std::vector<std::string>& target);

}  // namespace plv_pptx_ui::plan
