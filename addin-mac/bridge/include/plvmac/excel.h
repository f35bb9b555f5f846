// The Excel link in PowerPoint: the VBA's requests relayed to the helper, the
// background watch of the selected chart's linked values, and the marker
// pill the helper draws on a linked chart whose source changed.
#pragma once

#include <string>
#include <vector>

namespace plvmac {

// Asks the helper for the selected chart's marker; called as the overlay is
// placed. Keeps the marker's paint lines, none when there is no marker.
void xl_layout();
// The marker's paint lines, drawn over the chart overlay.
const std::vector<std::string>& xl_ops();
// Stops the watch and drops the marker (detach).
void xl_stop();

}  // namespace plvmac
