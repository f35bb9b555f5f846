// The round button beside a chart of the other add-in that offers its
// conversion, drawn in the overlay, with a small badge that turns the offer
// off. Stateless: each "tcbtn" recomputes it from the request.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plv_pptx_mac_helper::tc_button {

enum class Part { Convert, Dismiss };

// "convert" and "dismiss" exactly; nothing for anything else. (An enum
// holds no functions, so the parser stands beside it.)
std::optional<Part> parse(std::string_view text);

struct Box {
  double left = 0, top = 0, width = 0, height = 0;
};

struct View {
  double slide_width = 0, slide_height = 0;  // points
  double slide_left = 0, slide_top = 0;      // overlay pixels, top from the overlay's top edge
  double pixels_per_point = 0;
  double backing_scale = 1;
};

// Appends "N" when the button is not shown (the offer off, or no pixels per
// point); else its paint lines, its two round click areas with their tips and
// the side it stands on.
void answer(const Box& chart, std::optional<Part> part, bool suggest, std::string& out,
            const View& view);

}  // namespace plv_pptx_mac_helper::tc_button
