/*
 * Supplies the defaults behind the Slide interface: contains() searches whatever charts() returns,
 * scene, blueprint and frame queries answer empty, and the three edit calls refuse. An
 * implementation therefore overrides just what it supports, and callers must be ready for the
 * empty or refusing answer.
 */
#include <algorithm>

#include "plv_pptx_ui/overlay/model/host.h"

namespace plv_pptx_ui::overlay_model {

Slide::~Slide() = default;

bool Slide::contains(const ChartId& id) {
  const auto ids = charts();
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}
void Slide::note_press(double, double) {}
std::optional<blueprint::Blueprint> Slide::blueprint(std::string_view) { return std::nullopt; }
overlay_snapctx::Scene Slide::scene(const std::vector<std::string>&) { return {}; }
std::optional<Frame> Slide::edited_frame(std::int32_t, std::int32_t) { return std::nullopt; }
// The refusal is a returned value, so a caller has to look into the result to learn that nothing
// was written.
DocResult Slide::resize_many(const std::vector<NewFrame>&) { return DocError::unsupported(); }
DocResult Slide::move_by(const std::vector<std::string>&, double, double) { return DocError::unsupported(); }
CopyResult Slide::copy_by(const std::vector<std::string>&, double, double) { return DocError::unsupported(); }

OverlayHost::~OverlayHost() = default;

}  // namespace plv_pptx_ui::overlay_model
