// Handle drags on the overlay: the handles the part selection shows, which
// one lies under the pointer, how a press starts a drag (at once, or first
// through the selection), what every move does while it runs, and how it
// ends (one pending commit of writes, a replayed click, a region command) or
// is cancelled.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "plv_pptx_ui/overlay/handles/active.h"
#include "plv_pptx_ui/overlay/handles/handle_set.h"
#include "plv_pptx_ui/overlay/model/state.h"

namespace plv_pptx_ui::overlay_model {

// Keyboard drags end on this chart-session timer, 600 ms after the last key.
inline constexpr std::uint64_t kKeyboardDragTimer = 4;
inline constexpr std::uint32_t kKeyboardDragDelayMs = 600;

// The handles of the current selection in drawing and hit-testing order.
std::vector<overlay_handles::Handle> handles(const OverlayState& state);
std::optional<overlay_handles::Handle> handle_at(const OverlayState& state, std::int32_t x, std::int32_t y);
// Handles a press starts at once, not through the selection first.
bool immediate(const overlay_handles::Handle& handle);
std::optional<overlay_handles::Handle> legend_press_at(const OverlayState& state, std::int32_t x, std::int32_t y);
// The handle a press would take before in-place text editing starts: none
// over a text box's own body or a data label's placement handle, whose
// double click is the text's.
std::optional<overlay_handles::Handle> handle_before_text(const OverlayState& state, std::int32_t x,
                                                          std::int32_t y);

// Turns a pressed handle into the running drag; nothing changes when it
// cannot start.
void begin(OverlayState& state, const overlay_handles::Handle& handle, std::int32_t x, std::int32_t y,
           bool keyboard);
void drag_start_with(OverlayState& state, const overlay_handles::Handle& handle, std::int32_t x, std::int32_t y);
// The drag's value after the move; none when the move was not taken.
std::optional<double> drag_to(OverlayState& state, std::int32_t x, std::int32_t y, bool alternate);
void drag_end(OverlayState& state);
bool drag_cancel(OverlayState& state);
// Lays the running drag's preview out again after it changed by a key.
void refresh_preview(OverlayState& state);

// The pointer routing of handle drags that the overlay state calls.
class HandleDrags : public Handles {
 public:
  HandlePress press(OverlayState& state, std::int32_t x, std::int32_t y) override;
  bool click(OverlayState& state, std::int32_t x, std::int32_t y, platform::Mods mods) override;
  bool start_from_press(OverlayState& state, std::int32_t px, std::int32_t py, std::int32_t x,
                        std::int32_t y) override;
  void move(OverlayState& state, std::int32_t x, std::int32_t y, bool alternate) override;
  void end(OverlayState& state) override;
  bool cancel(OverlayState& state) override;
  std::optional<std::size_t> under(const OverlayState& state, std::int32_t x, std::int32_t y) override;
  bool drawn_at(const OverlayState& state, std::int32_t x, std::int32_t y) override;
  std::vector<overlay_handles::Handle> list(const OverlayState& state) override;
  bool begin_keyboard(OverlayState& state, const overlay_handles::Handle& handle, std::int32_t x,
                      std::int32_t y) override;
  bool nudge(OverlayState& state, double steps) override;
  void move_to(OverlayState& state, double x, double y) override;
  std::optional<std::string> readout(const OverlayState& state) override;
  std::optional<AxisLabel> axis_label(const OverlayState& state) override;
};

}  // namespace plv_pptx_ui::overlay_model
