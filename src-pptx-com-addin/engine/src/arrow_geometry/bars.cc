/*
 * Finds the bar that an arrow end attaches to, and computes the rectangle a total's text takes up
 * beside its bar.
 */
#include <algorithm>
#include <cmath>

#include "plv_pptx_engine/arrow_geometry/geometry.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine::arrow_geometry {

namespace doc = plv_pptx_engine::document;

// In a clustered chart the wanted series wins, or the column bar when no series is given; failing
// that, the first bar of the category stands in. Null means the category has only obstacles or no
// bars. The pointer refers into bars and is valid only while that container is unchanged.
const Bar* Ctx::bar(std::size_t category, std::optional<std::size_t> series) const {
  const auto cat = static_cast<std::int64_t>(category);
  const Bar* any = nullptr;
  for (const Bar& b : bars) {
    if (b.obstacle || b.category != cat) continue;
    if (!clustered) return &b;
    if (any == nullptr) any = &b;
    if (series) {
      if (b.kind == Bar::Kind::Series && b.series == *series) return &b;
    } else if (b.kind == Bar::Kind::Column) {
      return &b;
    }
  }
  return any;
}

plv_pptx_scene::Rect total_box(const bar::Inputs& inputs, std::string_view text, bool positive,
                               bool horizontal, double mid, double anchor) {
  const plv_json::Value& totals = inputs.chart.totals();
  const auto fs = doc::number(doc::member(&totals, "fontSize"));
  const double size = fs ? *fs * 1.3333333333333333 : 13.333333333333332;
  const auto family = doc::string(doc::member(&totals, "fontFamily"));
  const double w = inputs.text_w(text, family ? *family : "Arial", size) + 3;
  // Size 12 scales to 16, and the height becomes 18 plus 3, so 21.
  const double h = std::max(std::floor(size * 1.1 + 0.5), size) + 3;
  if (horizontal) {
    // The box starts 3.5 beyond the anchor on the side of the sign; on the negative side its full
    // width is subtracted too.
    return plv_pptx_scene::Rect{positive ? anchor + 3.5 : anchor - 3.5 - w, mid - h / 2, w, h};
  }
  return plv_pptx_scene::Rect{mid - w / 2, positive ? anchor - 3.5 - h : anchor + 3.5, w, h};
}

}  // namespace plv_pptx_engine::arrow_geometry
