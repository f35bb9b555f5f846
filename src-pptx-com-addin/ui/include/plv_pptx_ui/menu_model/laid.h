// The chart as the engine lays it out with its built-in text measurements,
// kept for the last document per thread, and two small tests of the kind of
// chart, shared by the menu targets, the scene facts and the toolbar.
#pragma once

#include <cstdint>
#include <memory>

#include "plv_json/json.h"
#include "plv_pptx_engine/bar/laid.h"

namespace plv_pptx_ui::menu_model {

// The default layout of the document; null when it does not lay out. An
// equal document asked again is answered from the thread's one slot.
std::shared_ptr<const plv_pptx_engine::seed::Laid> laid(const plv_json::Value& document);
// How many layouts `laid` has run on this thread (for tests of the cache).
std::uint64_t laid_runs();

// "chartType" is "scatter" or "bubble".
bool is_xy(const plv_json::Value& document);
// "/combo/seriesTypes/{i}" is the text "line".
bool combo_line(const plv_json::Value& document, std::uint64_t series);

}  // namespace plv_pptx_ui::menu_model
