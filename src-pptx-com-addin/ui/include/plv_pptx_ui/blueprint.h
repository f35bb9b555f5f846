// A chart's wireframe preview: a private copy of its document with its first
// layout, laid out again for other frame sizes while a frame is resized.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "plv_json/json.h"
#include "plv_pptx_scene/scene.h"
#include "plv_pptx_ui/platform.h"

namespace plv_pptx_ui::blueprint {

// The canvas length for a frame length: scaled from the first layout, two
// decimals at most (halves away from zero), never below 40.
double canvas_length(double frame, double canvas, double scene);

class Blueprint {
 public:
  // Lays the document out with the platform (null: none installed).
  static std::variant<Blueprint, std::string> create(
      plv_json::Value document, platform::Platform* platform = platform::process_cell().get());

  // The blueprint of a document already laid out as `scene`: a shown chart's
  // preview needs no second layout of what it shows.
  static Blueprint of_laid(plv_json::Value document,
                           std::shared_ptr<const plv_pptx_scene::Scene> scene,
                           platform::Platform* platform);

  // Rewrites the document's "canvas" for a frame of w x h and lays it out.
  std::variant<plv_pptx_scene::Scene, std::string> at_size(double w, double h);

  const plv_json::Value& document() const { return document_; }
  const std::shared_ptr<const plv_pptx_scene::Scene>& scene() const { return scene_; }
  double scene_w() const { return scene_w_; }
  double scene_h() const { return scene_h_; }
  double canvas_w() const { return canvas_w_; }
  double canvas_h() const { return canvas_h_; }

 private:
  Blueprint() = default;
  plv_json::Value document_;
  std::shared_ptr<const plv_pptx_scene::Scene> scene_;
  double scene_w_ = 0, scene_h_ = 0, canvas_w_ = 800, canvas_h_ = 450;
  platform::Platform* platform_ = nullptr;
};

}  // namespace plv_pptx_ui::blueprint
