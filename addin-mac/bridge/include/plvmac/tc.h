// Converting the other add-in's charts in PowerPoint: finding them in the
// saved copy ("tcfind"), converting one into a chart write ("tcmap"), and the
// round button the overlay draws over such a chart, whose parts ask the VBA
// to convert (operation 12) or switch the offer off ("tcsuggest").
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plvmac/host.h"
#include "plvmac/platform.h"

namespace plvmac {

// Asks the helper for the button over the kept chart box; none without one.
void tc_layout();
// Whether the slide moved or the overlay changed size since the last layout.
bool tc_layout_due();
// The button's paint lines; drawn over everything but an open popup.
const std::vector<std::string>& tc_ops();
// A left press began outside the button and is still down: the button is
// neither drawn nor takes the pointer.
bool tc_held();
// The part under a window point: "convert", "dismiss" (which wins where the
// two overlap) or none.
std::optional<std::string> tc_part(double wx, double wy);
// The parts' hit circles as window boxes, for the target map.
std::vector<std::pair<std::string, platform::Rect>> tc_window_boxes();
// The button's share of a pointer event; true when it took the event.
bool tc_pointer(const plvmac_event& e);
// Clears the box, the lines and the pointer state (detach).
void tc_stop();

}  // namespace plvmac
