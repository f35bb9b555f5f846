// The kit panels' share of the host table: the panel, its view's picture,
// its accessibility elements and its frames. A host without panels leaves
// the helper's native windows unshown.
#include "plvmac/platform.h"

namespace plvmac::platform {
namespace {

// Only a return of exactly 1 makes the four doubles count, read as x, y, w, h. The getter may be
// null, so callers can hand over a table entry unchecked, and a panel number of 0 or less never
// reaches the host.
std::optional<Rect> frame_from(int (*get)(int, double[4]), int panel) {
  double f[4] = {0, 0, 0, 0};
  if (!get || panel <= 0 || get(panel, f) != 1) return std::nullopt;
  return Rect{f[0], f[1], f[2], f[3]};
}

}  // namespace

int kit_create(double width, double height, const std::string& title,
               int (*input)(int panel, const plvmac_event* event)) {
  auto* h = host();
  // These six entries are required before a panel is made, so one that could not be placed, shown,
  // hidden or painted is never created. The other wrappers' entries stay optional and are checked
  // where they are used.
  if (!h || !h->kit_create || !h->kit_frame || !h->kit_set_frame || !h->kit_show || !h->kit_hide ||
      !h->kit_display)
    return 0;
  const int panel = h->kit_create(width, height, title.c_str(), input);
  // A negative answer is folded into 0, the single value for no panel, which the other wrappers
  // refuse.
  return panel > 0 ? panel : 0;
}

std::optional<Rect> kit_frame(int panel) {
  auto* h = host();
  return h ? frame_from(h->kit_frame, panel) : std::nullopt;
}

void kit_set_frame(int panel, const Rect& frame) {
  const double f[4] = {frame.x, frame.y, frame.w, frame.h};
  if (auto* h = host(); h && h->kit_set_frame && panel > 0) h->kit_set_frame(panel, f);
}

std::optional<Rect> kit_screen_frame(int panel) {
  auto* h = host();
  // A missing entry, a bad panel number or a refusal all fall through to visible_frame(), which
  // may itself be empty.
  if (auto own = h ? frame_from(h->kit_screen_frame, panel) : std::nullopt) return own;
  return visible_frame();
}

void kit_show(int panel) {
  if (auto* h = host(); h && h->kit_show && panel > 0) h->kit_show(panel);
}

void kit_hide(int panel) {
  if (auto* h = host(); h && h->kit_hide && panel > 0) h->kit_hide(panel);
}

bool kit_visible(int panel) {
  auto* h = host();
  return h && h->kit_visible && panel > 0 && h->kit_visible(panel) == 1;
}

void kit_display(int panel, const std::uint32_t* pixels, int width, int height) {
  if (auto* h = host(); h && h->kit_display && panel > 0)
    h->kit_display(panel, pixels, width, height);
}

void kit_drag(int panel) {
  if (auto* h = host(); h && h->kit_drag && panel > 0) h->kit_drag(panel);
}

void kit_nodes(int panel, const std::string& lines, long focus, bool focus_changed) {
  if (auto* h = host(); h && h->kit_nodes && panel > 0)
    h->kit_nodes(panel, lines.c_str(), static_cast<int>(focus), focus_changed ? 1 : 0);
}

bool reduced_motion() {
  auto* h = host();
  return h && h->reduced_motion && h->reduced_motion() == 1;
}

}  // namespace plvmac::platform
