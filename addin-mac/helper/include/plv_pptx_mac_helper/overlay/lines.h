// The overlay's line form: each paint operation as one "o" line of TAB-separated
// fields for the bridge library, which only draws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plv_pptx_ui/paint.h"

namespace plv_pptx_mac_helper::overlay {

// Appends the line of one paint operation, line feed included.
void op_line(std::string& out, const plv_pptx_ui::paint::Op& op);

// State lines: the pixel box of everything drawn ("b"), and a timer to
// schedule after `delay_ms` or, without a delay, to cancel ("q").
std::string bounds_line(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);
std::string timer_line(std::uint64_t id, std::optional<std::uint64_t> delay_ms);

// The number forms of overlay lines: exactly one or three decimals (ties to
// the even digit), and the fewest digits that read back to the same float,
// never with an exponent ("NaN", "inf", "-inf" for the rest).
std::string one(float v);
std::string three(float v);
std::string shortest(float v);
// A text field: TAB and line feed become blanks.
std::string field_text(std::string_view text);

}  // namespace plv_pptx_mac_helper::overlay
