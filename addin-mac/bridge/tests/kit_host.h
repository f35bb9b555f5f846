// The test host's kit panels: what the library asked of each panel, and the
// panel's input callback through which a test plays the user.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plvmac/host.h"

namespace kit_host {

// Stands in for real windows with in-memory records that tests read back. install() fills the host
// table with lambdas that capture nothing, so they all reach their state through the single Host
// that host() returns. kit_create appends a Panel and hands out its handle; the later calls look
// it up through panel() and record what they were given. Assigning a fresh Host{} drops the
// panels, the callback and the switch together.
struct Panel {
  std::string title;
  std::vector<double> frame{0, 0, 0, 0};
  bool visible = false;
  int shows = 0, hides = 0, drags = 0;
  std::vector<std::vector<double>> frames_set;
  std::vector<std::uint32_t> px;
  int width = 0, height = 0;
  long displays = 0;
  std::string nodes;
  int focus = -1, focus_posts = 0;
};

struct Host {
  bool has_panels = false;  // switched on by the kit tests only
  bool reduced_motion = false;
  std::vector<Panel> panels;  // handle i + 1
  // One callback serves all panels: each successful kit_create overwrites it, and it is null
  // before the first.
  int (*input)(int, const plvmac_event*) = nullptr;
  std::vector<double> screen{0, 0, 1440, 877};
};

inline Host& host() {
  static Host h;
  return h;
}

inline Panel* panel(int handle) {
  auto& p = host().panels;
  // With two panels, handle 2 gives p[1], while 0 and 3 give null. A later kit_create may
  // reallocate the vector and leave the returned pointer dangling.
  return handle >= 1 && handle <= static_cast<int>(p.size()) ? &p[handle - 1] : nullptr;
}

// Fills the kit entries of a host table.
inline void install(plvmac_host& h) {
  h.kit_create = [](double w, double hgt, const char* title,
                    int (*input)(int, const plvmac_event*)) {
    // Refuses before anything is stored, and 0 can never be a valid handle.
    if (!host().has_panels) return 0;
    host().input = input;
    Panel p;
    p.title = title ? title : "";
    p.frame = {0, 0, w, hgt};
    host().panels.push_back(p);
    return static_cast<int>(host().panels.size());
  };
  h.kit_frame = [](int handle, double f[4]) {
    Panel* p = panel(handle);
    if (!p) return 0;
    for (int i = 0; i < 4; ++i) f[i] = p->frame[static_cast<std::size_t>(i)];
    return 1;
  };
  h.kit_set_frame = [](int handle, const double f[4]) {
    if (Panel* p = panel(handle)) {
      p->frame = {f[0], f[1], f[2], f[3]};
      // Repeats of the same frame are recorded too, but the frame from kit_create is not.
      p->frames_set.push_back(p->frame);
    }
  };
  h.kit_screen_frame = [](int, double f[4]) {
    const auto& s = host().screen;
    for (std::size_t i = 0; i < 4; ++i) f[i] = s[i];
    return 1;
  };
  h.kit_show = [](int handle) {
    if (Panel* p = panel(handle)) {
      p->visible = true;
      ++p->shows;
    }
  };
  h.kit_hide = [](int handle) {
    if (Panel* p = panel(handle)) {
      p->visible = false;
      ++p->hides;
    }
  };
  h.kit_visible = [](int handle) {
    const Panel* p = panel(handle);
    return p && p->visible ? 1 : 0;
  };
  h.kit_display = [](int handle, const std::uint32_t* px, int w, int hgt) {
    if (Panel* p = panel(handle)) {
      // Copies the pixels row by row, so (x, y) is px[y * width + x]. Widening before the
      // multiplication avoids int overflow.
      p->px.assign(px, px + static_cast<std::size_t>(w) * static_cast<std::size_t>(hgt));
      p->width = w;
      p->height = hgt;
      ++p->displays;
    }
  };
  h.kit_drag = [](int handle) {
    if (Panel* p = panel(handle)) ++p->drags;
  };
  h.kit_nodes = [](int handle, const char* lines, int focus, int changed) {
    if (Panel* p = panel(handle)) {
      p->nodes = lines ? lines : "";
      p->focus = focus;
      // focus follows every call, but only those flagged as changed count as posts.
      p->focus_posts += changed ? 1 : 0;
    }
  };
  h.reduced_motion = [] { return host().reduced_motion ? 1 : 0; };
}

}  // namespace kit_host
