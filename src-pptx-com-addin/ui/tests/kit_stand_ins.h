// Stand-ins the kit's tests share: a platform whose contrast colours and
// interface font a test sets, and a text measurer with a fixed advance per
// character so widths can be worked out by hand.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "overlay_stand_ins.h"
#include "plv_pptx_ui/platform.h"

namespace kit_stand_ins {

namespace pf = plv_pptx_ui::platform;

class ContrastPlatform : public overlay_stand_ins::TestPlatform {
 public:
  std::optional<pf::Contrast> contrast;
  pf::UiFont font{"DejaVu Sans", {}};
  std::optional<pf::Contrast> high_contrast() const override { return contrast; }
  pf::UiFont ui_font() const override { return font; }
};

// Every UTF-8 character is `per_char` × size / 10 pixels wide, whatever the
// weight, so a 10-pixel text of n characters is n × per_char wide.
struct FixedMeasure {
  double per_char = 6;
  double operator()(std::string_view text, std::uint32_t, double size) const {
    double n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n * per_char * size / 10;
  }
};

}  // namespace kit_stand_ins
