// The point data labels of scatter and bubble charts: their texts, the label
// records handed to the placement engine, and the placed label elements with
// the leader lines that join a moved label to its marker.
#pragma once
#include <plv_json/json.h>
#include <plv_pptx_scene/scene.h>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>
#include "plv_pptx_engine/label_placement/manual.h"
#include "plv_pptx_engine/label_placement/placement.h"
#include "plv_pptx_engine/model/scatter.h"

namespace plv_pptx_engine::bar {
struct Inputs;
}  // namespace plv_pptx_engine::bar

namespace plv_pptx_engine::seed {
struct Laid;
}

namespace plv_pptx_engine::scatter {

// A filled marker, in pixels: a label whose centre lands on it takes the
// contrasting text colour.
struct Disc {
  double cx = 0;
  double cy = 0;
  double r = 0;
  std::string colour;
};

// The label text of a point under "scatter"."labelContent" (default
// ["name"]): the name first, then x, y and size in that order under the
// data-label number format; empty when there is nothing to show.
std::string label_text(const plv_json::Value& document, const model::ScatterPoint& point);

// Collects the markers and labels of one walk over the visible points, then
// places the labels and appends their elements.
class PointLabels {
 public:
  PointLabels(const seed::Laid& laid, const bar::Inputs& inputs);

  // Records the marker of a visible point (an obstacle for every label) and,
  // when the point is labelled, its label.
  void add_point(const model::ScatterPoint& point, double r, double cx, double cy,
                 const std::optional<Disc>& disc);

  // Appends the labels the cap leaves out (hidden), then each placed label
  // after its leader line.
  void place(std::vector<plv_pptx_scene::Element>& out);

 private:
  struct Pending {
    label_placement::Label label;
    plv_pptx_scene::Element element;
    label_placement::ManualOffset offset;
    bool contrast = false;
    double cx = 0;  // marker centre and the half side of its square
    double cy = 0;
    double R = 0;
    double oy = 0;  // vertical box offset
  };

  const seed::Laid& laid_;
  const bar::Inputs& inputs_;
  std::vector<label_placement::Obstacle> obstacles_;
  std::vector<Disc> discs_;
  std::vector<Pending> pending_;
};

}  // namespace plv_pptx_engine::scatter
