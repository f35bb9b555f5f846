// The single entry of a layout run: loads the chart model, gathers every text
// size known before solving, solves the frame and settles the direct series
// label column.
#pragma once

#include <optional>
#include <vector>

#include <plv_json/json.h>

#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/flags/flags.h"
#include "plv_pptx_engine/text/sample.h"

namespace plv_pptx_engine::text {
class MeasureText;
class TextMetrics;
}  // namespace plv_pptx_engine::text

namespace plv_pptx_engine::seed {

// Absent exactly when the chart model cannot be built (an undrawn chart type).
// `samples` and `measurer` may be nullptr (none).
std::optional<Laid> lay_out(const plv_json::Value& document, const plv_json::Value& recorded_layout,
                            bool font_scaled, const std::vector<text::Sample>* samples,
                            const text::TextMetrics& metrics, text::MeasureText* measurer,
                            const solver::Options& options);
std::optional<Laid> lay_out(const plv_json::Value& document, const plv_json::Value& recorded_layout,
                            bool font_scaled, const std::vector<text::Sample>* samples,
                            const text::TextMetrics& metrics, text::MeasureText* measurer,
                            const solver::Options& options, const flags::Switches& switches);

// The same run with the model borrowing `document`, for a caller that keeps
// the document alive for as long as it keeps the result: the document is not
// copied.
std::optional<Laid> lay_out_borrowing(const plv_json::Value& document,
                                      const plv_json::Value& recorded_layout, bool font_scaled,
                                      const std::vector<text::Sample>* samples,
                                      const text::TextMetrics& metrics, text::MeasureText* measurer,
                                      const solver::Options& options);

// The options every caller in the system passes.
solver::Options default_options();

}  // namespace plv_pptx_engine::seed
