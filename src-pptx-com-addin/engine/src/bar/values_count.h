// Internal helpers of the tick-interval choice.
#pragma once

#include <cstddef>
#include <vector>

namespace plv_pptx_engine::bar {

// A floored double as a count: 0 for negative or NaN, saturating at the
// largest count.
std::size_t tick_count(double x);
// The tick count aimed at for a maximum of n ticks.
std::size_t target_ticks(std::size_t n);
// The candidate whose tick count over `span` is nearest the target; the
// larger on ties; 10 for no candidates.
double nearest_interval(const std::vector<double>& candidates, double span, std::size_t target);

}  // namespace plv_pptx_engine::bar
