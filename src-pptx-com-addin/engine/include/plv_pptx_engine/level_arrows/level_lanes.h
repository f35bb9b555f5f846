// Shared between the level-arrow drawing and their edge reservations.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <plv_json/json.h>

namespace plv_pptx_engine::model {
struct Chart;
}  // namespace plv_pptx_engine::model

namespace plv_pptx_engine::level_arrows {

// The anchors of "anchorPoints" that count.
std::vector<const plv_json::Value*> valid_anchors(const model::Chart& chart,
                                                  const plv_json::Value& arrow);
// "verticalLinePositionIndex" truncated and clamped to 0..last; last when absent.
std::size_t position_index(const plv_json::Value& arrow, std::size_t last);
// The column total an anchor without a series refers to.
double column_total(const model::Chart& chart, std::size_t column);
// (absolute text, percentage text) of a level arrow between two values.
std::pair<std::string, std::string> label_texts(const model::Chart& chart,
                                                const plv_json::Value& arrow, double first_value,
                                                double second_value);
bool line_series(const model::Chart& chart, std::size_t series);
// The visible level line a level-line anchor names, or nullptr.
const plv_json::Value* level_line(const model::Chart& chart, const plv_json::Value& anchor);

}  // namespace plv_pptx_engine::level_arrows
