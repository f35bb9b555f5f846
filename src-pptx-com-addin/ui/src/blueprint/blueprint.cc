/*
 * Lays out a JSON document through the platform and keeps it beside the resulting scene, so the
 * same document can be laid out again for another frame size. The factory that takes a raw
 * document runs the layout first, then passes the scene to the one that takes a finished scene.
 * Resizing scales the starting canvas by the ratio of the wanted frame to that first scene.
 */
#include "plv_pptx_ui/blueprint.h"

#include <algorithm>
#include <cmath>

namespace plv_pptx_ui::blueprint {

namespace {
double number_or(const plv_json::Value& document, std::string_view key, double fallback) {
  const plv_json::Value* v = plv_json::find_path(document, {"canvas", key});
  return v && v->is_number() ? plv_json::as_double(*v) : fallback;
}
}  // namespace

// Rounds to hundredths and never goes below 40. A frame of 300 with canvas 800 and scene 600 gives
// 400; a frame of 10 with canvas and scene both 800 gives 40.
double canvas_length(double frame, double canvas, double scene) {
  const double hundredths = std::round(frame * canvas / scene * 100);
  // An empty first scene or absurd sizes give no usable scale: the smallest
  // canvas is laid out instead of a canvas of NaN or infinity.
  if (!std::isfinite(hundredths)) return 40;
  return std::max(hundredths, 4000.0) / 100;
}

std::variant<Blueprint, std::string> Blueprint::create(plv_json::Value document,
                                                       platform::Platform* platform) {
  auto laid = platform::layout(platform, document);
  if (auto* error = std::get_if<std::string>(&laid)) return std::move(*error);
  return of_laid(std::move(document),
                 std::make_shared<const plv_pptx_scene::Scene>(
                     std::get<plv_pptx_scene::Scene>(std::move(laid))),
                 platform);
}

Blueprint Blueprint::of_laid(plv_json::Value document,
                             std::shared_ptr<const plv_pptx_scene::Scene> scene,
                             platform::Platform* platform) {
  Blueprint b;
  // The sizes are read before the scene pointer is moved from; the document's canvas is likewise
  // read before the document moves.
  b.scene_w_ = scene->width;
  b.scene_h_ = scene->height;
  b.scene_ = std::move(scene);
  b.canvas_w_ = number_or(document, "width", 800);
  b.canvas_h_ = number_or(document, "height", 450);
  b.document_ = std::move(document);
  b.platform_ = platform;
  return b;
}

// Replaces the whole canvas object in the kept document, but leaves the starting canvas and scene
// sizes alone, so repeated calls do not compound.
std::variant<plv_pptx_scene::Scene, std::string> Blueprint::at_size(double w, double h) {
  document_["canvas"] =
      plv_json::Value::object({{"width", canvas_length(w, canvas_w_, scene_w_)},
                               {"height", canvas_length(h, canvas_h_, scene_h_)}});
  return platform::layout(platform_, document_);
}

}  // namespace plv_pptx_ui::blueprint
