// The Excel link in PowerPoint: the VBA's requests relayed to the helper, the
// background watch of the selected chart's linked values, and the marker
// pill the helper draws on a linked chart whose source changed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plvmac/host.h"
#include "plvmac/platform.h"

namespace plvmac {

// The marker in an "xlmark" answer: its "o" paint lines and the click box
// of its "T", "marker" line (overlay pixels from the top-left; empty without
// one, or with a number that is not finite). An answer that does not begin
// with an "o" line has no marker.
struct XlMarkerAnswer {
  std::vector<std::string> ops;
  platform::Rect box;
};
XlMarkerAnswer xl_marker_of(const std::string& answer);
// Asks the helper for the selected chart's marker; called as the overlay is
// placed. Keeps the marker's paint lines and click box, none when there is
// no marker.
void xl_layout();
// Whether the geometry or the selection changed since the marker was last
// laid out, so that placing the overlay must lay it out again.
bool xl_layout_due();
// The marker's paint lines, drawn over the chart overlay.
const std::vector<std::string>& xl_ops();
// A left press that began on the marker and is not released yet.
bool xl_pressed();
// The marker's click box in window points (origin bottom-left); none while
// no marker is shown.
std::optional<platform::Rect> xl_window_box();
// Whether a window point lies on the marker's click box.
bool xl_on(double wx, double wy);
// The marker's share of a pointer event: a press on it is taken and its
// release there asks the VBA to act on the marker (operation 14); true when
// the marker took the event.
bool xl_pointer(const plvmac_event& e);
// Stops the watch and drops the marker (detach).
void xl_stop();

}  // namespace plvmac
