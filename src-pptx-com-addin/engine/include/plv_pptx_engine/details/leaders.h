// Leader lines of the placed bar, area and total labels: each from the edge
// of a label the placement engine moved away from its mark, on to the mark.
#pragma once

#include <span>
#include <string>
#include <vector>

#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/details/totals.h"
#include "plv_pptx_engine/label_placement/placement.h"

namespace plv_pptx_engine::model {
struct Chart;
}  // namespace plv_pptx_engine::model

namespace plv_pptx_engine::seed {
struct Laid;
}  // namespace plv_pptx_engine::seed

namespace plv_pptx_engine::details {

// What a caller of bar_leaders uses unless the "leadline" settings say
// otherwise.
struct LeaderDefaults {
  double min_length = 18;
  bool attach = false;  // end at the anchor point rather than the outline
  std::string route = "auto";

  // Totals: 18 px, "auto", attached to the anchor except in waterfalls,
  // charts with combination line series and (bar-)Mekko charts.
  static LeaderDefaults totals(const model::Chart& chart);
  // Data labels: 18 px and "auto"; stacked areas 8 px and "horizontal-first".
  static LeaderDefaults data_labels(const model::Chart& chart);
};

// Whether some series of a combination chart is drawn as a line.
bool has_combo_lines(const model::Chart& chart);

// Leaders "leadline-{element id}" of placed bar, area or total labels
// (`totals` picks the settings under "annotations" -> "totals" instead of
// "dataLabels"), appended to `out`. Entry k of the three lists belongs to one
// label; the shortest list decides how many are looked at. Each leader takes
// its element's series and category.
void bar_leaders(const seed::Laid& laid, bool totals, const LeaderDefaults& defaults,
                 std::span<const label_placement::Label> labels,
                 std::span<const label_placement::State> placed,
                 std::span<const plv_pptx_scene::Element> elements,
                 std::vector<plv_pptx_scene::Element>& out);
// The same for waiting totals, whose elements are made after their leaders.
void bar_leaders(const seed::Laid& laid, bool totals, const LeaderDefaults& defaults,
                 std::span<const label_placement::Label> labels,
                 std::span<const label_placement::State> placed,
                 std::span<const WaitingTotals::Made> elements,
                 std::vector<plv_pptx_scene::Element>& out);

}  // namespace plv_pptx_engine::details
