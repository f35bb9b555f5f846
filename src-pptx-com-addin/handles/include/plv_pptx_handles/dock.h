// Docking the legend or the size key: the twelve slots along a chart's
// sides, the slot under the pointer, and the dock drag with its writes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <plv_pptx_scene/scene.h>

#include "plv_pptx_handles/write.h"

namespace plv_pptx_handles::dock {

// No slot: the element is free.
inline constexpr uint8_t kFree = 12;

struct Zone {
  plv_pptx_scene::Rect hover;
  plv_pptx_scene::Rect sticky;
  uint8_t index = 0;
};

// The canvas W × H and the plot margins (right and bottom from the far
// edges): the room l..W-r and t..H-b that fractions span.
struct Frame {
  double width = 0, height = 0;
  double left = 0, right = 0, top = 0, bottom = 0;
};

std::vector<Zone> zones(double W, double H, double top_row, double width, double height);

// The slot's name as stored in "position" ("free" for 12).
std::string_view name(uint8_t slot);

struct Dock {
  static uint8_t parse(std::string_view name);
};
struct Position {
  static uint8_t parse(std::string_view name) { return Dock::parse(name); }
};

uint8_t hovered(const std::vector<Zone>& zones, uint8_t current, double x, double y, double W, double H);
uint8_t hovered_zone(const std::vector<Zone>& zones, uint8_t current, double x, double y);

struct State {
  double fx = 0, fy = 0;
  uint8_t slot = kFree;
  bool horizontal = true;
  friend bool operator==(const State&, const State&) = default;
};

// What a move did: 0 within the dead zone, 1 moved, 2 the slot changed,
// 3 no room to place the element.
enum Outcome : uint8_t { kIgnored = 0, kMoved = 1, kSlotChanged = 2, kNoRoom = 3 };

// The slide placement of the running drag: takes the wished top-left corner
// of the element in chart pixels and answers where it is placed.
using OverSlide = std::function<std::pair<double, double>(double x, double y)>;

struct DockDrag {
  double grab_x = 0, grab_y = 0;
  double start_fx = 0, start_fy = 0;
  std::string path;
  State initial;
  State current;
  uint32_t moves = 0;
  bool moved = false;
  bool undocked = false;

  DockDrag(std::string path, State initial, const Frame& frame, double origin_x, double origin_y, double x, double y);

  Outcome on_move(const Frame& frame, const std::vector<Zone>& zones, double x, double y);
  Outcome on_move_over_slide(const Frame& frame, const std::vector<Zone>& zones, const OverSlide& over_slide,
                             double x, double y);
  void reproject(const Frame& frame, double x, double y);
  std::pair<double, double> free_origin(const Frame& frame) const;
  Writes on_up() const;

 private:
  // Steps shared by both moves; none when the move goes on.
  std::optional<Outcome> begin_move(const Frame& frame);
  void follow(const Frame& frame, double x, double y);
};

}  // namespace plv_pptx_handles::dock
