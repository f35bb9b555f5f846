// The tick-label tests use the detail pass's hand-made laid-out chart: plot
// (100, 50, 600, 400), value scale 0 to 10 in steps of 2.5.
#pragma once

#include "det_fixture.h"

namespace plv_pptx_engine::testing {

using TicksFixture = DetFixture;

}  // namespace plv_pptx_engine::testing
