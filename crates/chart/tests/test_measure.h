#pragma once
// The fixed measurer of the chart tests: 0.55 × size a character, 0.6 × size in bold.

#include <string_view>

#include "cellwright_chart/prim.h"
#include "plv_base/utf8.h"

namespace cellwright_chart::testing {

class FixedMeasure final : public Measure {
 public:
  float text_width(std::string_view text, bool bold, float size) const override {
    return static_cast<float>(plv_base::utf8::char_count(text)) * size * (bold ? 0.6f : 0.55f);
  }
};

}  // namespace cellwright_chart::testing
