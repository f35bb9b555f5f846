// The chart templates and the default chart document carried by the engine.
// Every call parses the embedded text afresh and hands the caller its own
// value; nothing is cached.
#pragma once

#include <optional>
#include <string_view>

#include "plv_json/json.h"

namespace plv_pptx_engine::document {

// The fourteen template names, in table order.
inline constexpr std::string_view kTemplateNames[] = {
    "stackedBar", "clusteredBar",   "stackedBar100", "waterfall", "mekko",
    "barMekko",   "line",           "stackedArea",   "stackedArea100",
    "combo",      "pie",            "donut",         "scatter",   "bubble",
};

// A fresh chart document for a template name (exact, case-sensitive), without
// its "id"; absent for any other name.
std::optional<plv_json::Value> document_for(std::string_view name);

// The run record ("oracle") of the default fixture; null when it has none.
plv_json::Value default_record();

// The default chart document of the fixture, without its "id".
plv_json::Value default_document();

// `document` with "canvas"."width" and "canvas"."height" set to those of the
// default document; the other members of "canvas" stay.
plv_json::Value at_default_size(plv_json::Value document);

}  // namespace plv_pptx_engine::document
