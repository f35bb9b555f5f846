/*
 * Turns a marker name into a drawable outline of path segments around a centre point. Each outline
 * is sized from one radius by a factor of its own, and y grows downwards, so the triangle's tip
 * lies at a smaller y than its base.
 */
#include "plv_pptx_engine/paint/shapes.h"

namespace plv_pptx_engine::scatter {

using plv_pptx_scene::PathSeg;

std::optional<std::vector<PathSeg>> shape_path(std::string_view shape, double cx, double cy,
                                               double r) {
  if (shape == "cross") {
    const double a = 1.2 * r;
    // Two separate open strokes: there is no close segment, so this marker shows through its
    // stroke and has no area to fill.
    return std::vector<PathSeg>{PathSeg::move(cx - a, cy), PathSeg::line(cx + a, cy),
                                PathSeg::move(cx, cy - a), PathSeg::line(cx, cy + a)};
  }
  if (shape == "square") {
    const double h = 0.7 * r;
    return std::vector<PathSeg>{PathSeg::move(cx - h, cy - h), PathSeg::line(cx + h, cy - h),
                                PathSeg::line(cx + h, cy + h), PathSeg::line(cx - h, cy + h),
                                PathSeg::close()};
  }
  if (shape == "diamond") {
    const double a = 1.2 * r;
    return std::vector<PathSeg>{PathSeg::move(cx, cy - a), PathSeg::line(cx + a, cy),
                                PathSeg::line(cx, cy + a), PathSeg::line(cx - a, cy),
                                PathSeg::close()};
  }
  if (shape == "triangle") {
    return std::vector<PathSeg>{PathSeg::move(cx, cy - 0.75 * r),
                                PathSeg::line(cx - 0.65 * r, cy + 0.75 * r),
                                PathSeg::line(cx + 0.65 * r, cy + 0.75 * r), PathSeg::close()};
  }
  // An unknown name, the empty one included, gives nullopt instead of an empty path, so the caller
  // can tell the two apart.
  return std::nullopt;
}

}  // namespace plv_pptx_engine::scatter
