// How the overlay follows the selection PowerPoint reports for the slide.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plv_pptx_ui::selection_rule {

// A chart as the overlay numbers it: 1 for the first chart it came to know.
using ChartId = std::size_t;

// What PowerPoint reports as selected.
struct Native {
  enum class Kind : std::uint8_t { Unknown, Charts, Mixed, NoCharts };
  Kind kind = Kind::Unknown;
  std::vector<ChartId> charts;  // charts only for Charts and Mixed
  friend bool operator==(const Native&, const Native&) = default;
};

// The kind of PowerPoint's report: 1 charts, 3 charts with other shapes,
// 2 no charts, anything else unknown.
Native from_report(std::uint8_t kind, std::vector<ChartId> charts);

// Outcomes of classify.
inline constexpr std::uint8_t kMixed = 0;
inline constexpr std::uint8_t kSelectAll = 1;
inline constexpr std::uint8_t kNothing = 3;

// `recent`: a select-all of the helper marked the session less than 1000 ms ago.
std::pair<Native, std::uint8_t> classify(Native native, bool recent);
// The chart selection the overlay takes over; none keeps the current one.
std::optional<std::vector<ChartId>> followed(const Native& native);
// Whether PowerPoint reports a chart that the overlay did not take over.
bool missed(const Native& native, const std::vector<ChartId>& current);

}  // namespace plv_pptx_ui::selection_rule
