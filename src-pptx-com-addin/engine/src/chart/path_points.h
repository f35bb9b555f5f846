// Small geometry shared by the path painters: bounding boxes of pixel points
// and the pixel-to-point scaling of path commands.
#pragma once

#include <algorithm>
#include <vector>

#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/chart/area_paths.h"
#include "units.h"

namespace plv_pptx_engine::chart::paths_detail {

// The bounding box of `points` in pixels, written in points. An empty list
// gives the empty box at the origin.
inline plv_pptx_scene::Rect bounds_pt(const std::vector<CurvePoint>& points) {
  if (points.empty()) return {};
  double x0 = points.front().x, x1 = x0, y0 = points.front().y, y1 = y0;
  for (const CurvePoint& p : points) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0 * kPt, y0 * kPt, (x1 - x0) * kPt, (y1 - y0) * kPt};
}

// The commands scaled from pixels to points.
inline void scale_to_pt(std::vector<plv_pptx_scene::PathSeg>& path) {
  for (plv_pptx_scene::PathSeg& seg : path) {
    seg.cx *= kPt;
    seg.cy *= kPt;
    seg.x *= kPt;
    seg.y *= kPt;
  }
}

}  // namespace plv_pptx_engine::chart::paths_detail
