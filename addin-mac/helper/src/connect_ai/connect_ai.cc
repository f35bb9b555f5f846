#include "plv_pptx_mac_helper/connect_ai.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "plv_pptx_mac_helper/overlay/lines.h"

namespace plv_pptx_mac_helper::connect_ai {
namespace {

std::string whole(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", v);
  return buf;
}

}  // namespace

std::optional<std::filesystem::path> state_dir() {
  const char* state = std::getenv("PLV_STATE_DIR");
  if (state && *state) return std::filesystem::path(state);
  const char* home = std::getenv("HOME");
  if (!home) return std::nullopt;
  return std::filesystem::path(home) / "Library/Application Support/Plotvane/PowerPoint add-in";
}

void frame(std::string& out, bool animate, bool close, std::optional<std::size_t> focus,
           const std::vector<Node>& nodes, const std::vector<plv_pptx_ui::paint::Op>& ops,
           double width, double height, double scale) {
  out += "A\t" + whole(std::ceil(width * scale)) + "\t" + whole(std::ceil(height * scale)) + "\t" +
         (animate ? "1" : "0") + "\t" + (close ? "1" : "0") + "\t" +
         (focus ? std::to_string(*focus) : std::string("-1")) + "\t" + whole(52 * scale) + "\n";
  for (const Node& n : nodes) {
    out += "a\t" + n.role + "\t" + whole(n.left * scale) + "\t" + whole(n.top * scale) + "\t" +
           whole(n.right * scale) + "\t" + whole(n.bottom * scale) + "\t" +
           overlay::field_text(n.label) + "\n";
  }
  for (const auto& op : ops) overlay::op_line(out, op);
}

}  // namespace plv_pptx_mac_helper::connect_ai
