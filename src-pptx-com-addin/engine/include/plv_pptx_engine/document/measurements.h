// Text measurements of the default fixture's reference run, used by layout
// runs that have no other measurements at hand.
#pragma once

#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_engine/text/metrics.h"
#include "plv_pptx_engine/text/sample.h"

namespace plv_pptx_engine::document {

struct Measurements {
  std::vector<text::Sample> samples;  // the recorded samples, in record order
  plv_json::Value layout;             // the recorded final layout (null when absent)
  text::TextMetrics metrics;          // the recorded text sizes built from `samples`
};

Measurements default_measurements();

}  // namespace plv_pptx_engine::document
