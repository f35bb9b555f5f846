// What the helper's natively drawn windows share: the state folder the
// helper keeps its settings and caches in, and the writer of a window answer.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "plv_pptx_ui/paint.h"

namespace plv_pptx_mac_helper::connect_ai {

// PLV_STATE_DIR when set and not empty (taken as it is), else
// "Library/Application Support/Plotvane/PowerPoint add-in" under HOME; none
// without either. Never creates the folder.
std::optional<std::filesystem::path> state_dir();

// One accessibility node of a window, in points.
struct Node {
  std::string role;
  double left = 0, top = 0, right = 0, bottom = 0;
  std::string label;
};

// Appends the "A" header, one "a" line per node and one "o" line per paint
// operation of a window `width` x `height` points at `scale` pixels a point.
void frame(std::string& out, bool animate, bool close, std::optional<std::size_t> focus,
           const std::vector<Node>& nodes, const std::vector<plv_pptx_ui::paint::Op>& ops,
           double width, double height, double scale);

}  // namespace plv_pptx_mac_helper::connect_ai
