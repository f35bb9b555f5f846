// What the overlay model needs from the host that is not about one slide:
// laying a chart out with real text measuring, the held modifier keys, the
// drag thresholds, the clock, the interface font and warnings. One platform
// object is installed per process; every caller goes through the free
// functions below, which fall back to fixed defaults and the engine's recorded
// measurements when no platform is installed, so the model runs without a host.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/document/measurements.h"
#include "plv_pptx_scene/scene.h"

namespace plv_pptx_engine::text {
class MeasureText;
}  // namespace plv_pptx_engine::text
namespace plv_pptx_engine::scatter {
struct KeyBox;
}  // namespace plv_pptx_engine::scatter
namespace plv_pptx_ui::overlay_pie {
struct PiePlace;
}  // namespace plv_pptx_ui::overlay_pie
namespace plv_pptx_ui::overlay_handles {
struct AnnotationSetup;
}  // namespace plv_pptx_ui::overlay_handles

namespace plv_pptx_ui::platform {

// One flag per byte: byte 0 the primary modifier (Command on the Mac), byte 1
// Shift, byte 2 the alternate modifier (Option). Byte 3 is always 0.
using Mods = std::uint32_t;
inline constexpr Mods kPrimary = 0x1;
inline constexpr Mods kShift = 0x100;
inline constexpr Mods kAlternate = 0x10000;

// Which modifiers carry which meaning while a chart is moved.
struct DragKeys {
  std::uint8_t copy_with_primary = 0;
  std::uint8_t copy_with_shift = 0;
  std::uint8_t copy_with_alt = 0;
  std::uint8_t copy_toggles_live = 0;
  std::uint8_t primary_frees = 0;
  std::uint8_t shift_frees = 0;
  std::uint8_t alt_frees = 0;
  std::uint8_t unused = 0;  // kept for the layout of the record; never read
  std::uint8_t copy_at_release = 0;
  friend bool operator==(const DragKeys&, const DragKeys&) = default;
};
// Without a host the primary modifier copies and the alternate one turns
// snapping off.
inline constexpr DragKeys kDefaultDragKeys{1, 0, 0, 1, 0, 0, 1, 0, 1};
// Without a host a press becomes a drag after 4 pixels in either direction.
inline constexpr std::int32_t kDefaultDragThreshold = 4;

// Five 0xRRGGBB colours, in the order the interface palette consumes them.
using Contrast = std::array<std::uint32_t, 5>;

struct UiFont {
  std::string family;
  std::vector<std::string> files;
  friend bool operator==(const UiFont&, const UiFont&) = default;
};

struct Threshold {
  std::int32_t dx = 0, dy = 0;
  friend bool operator==(const Threshold&, const Threshold&) = default;
};

// Runs with the platform's measurements and its live measurer (may be null).
using Measuring = std::function<void(const plv_pptx_engine::document::Measurements&,
                                     plv_pptx_engine::text::MeasureText*)>;

// A scene, or the engine's error text.
using Laidout = std::variant<plv_pptx_scene::Scene, std::string>;

class Platform {
 public:
  virtual ~Platform();
  virtual std::optional<Contrast> high_contrast() const = 0;
  virtual std::optional<plv_pptx_engine::seed::Laid> solved(const plv_json::Value& document) = 0;
  // The scene with docked texts already widened, or the engine's error text.
  virtual Laidout layout(const plv_json::Value& document) = 0;
  virtual Threshold drag_threshold() const = 0;
  // Must run `measuring` exactly once.
  virtual void with_measure(const Measuring& measuring) = 0;
  virtual UiFont ui_font() const = 0;
  virtual double double_click_ms() const { return 500.0; }
  virtual Mods modifiers() const = 0;
  virtual DragKeys drag_keys() const = 0;
  virtual double now_ms() const;
  virtual void warn(std::string_view message) const;
};

// A set-once cell holding one platform. The process has one (`install`);
// tests make their own.
class Cell {
 public:
  Cell() = default;
  ~Cell();
  Cell(const Cell&) = delete;
  Cell& operator=(const Cell&) = delete;
  // Stores `platform` when the cell is empty and reports whether it did; a
  // second object is released at once and the first one stays.
  bool install(std::unique_ptr<Platform> platform);
  Platform* get() const { return installed_.load(std::memory_order_acquire); }

 private:
  std::atomic<Platform*> installed_{nullptr};
};

// The process's cell.
Cell& process_cell();
void install(std::unique_ptr<Platform> platform);

// Milliseconds since the process clock was first read.
double default_now_ms();

// The operations as the overlay calls them. Each has a form over a given
// platform (null: none installed), which the process-wide form forwards to.
Laidout layout(const plv_json::Value& document);
Laidout layout(Platform* platform, const plv_json::Value& document);
std::optional<plv_pptx_engine::seed::Laid> solved(const plv_json::Value& document);
std::optional<plv_pptx_engine::seed::Laid> solved(Platform* platform,
                                                  const plv_json::Value& document);
double now_ms();
double now_ms(const Platform* platform);
Mods modifiers();
Mods modifiers(const Platform* platform);

// The message that ends a request whose platform did not run its closure.
inline constexpr std::string_view kClosureNotRun = "with_measure runs its closure";

// The width of one line of text as the engine measures it in the solved
// layout's context, or kClosureNotRun.
std::variant<double, std::string> text_w(const plv_pptx_engine::seed::Laid& laid,
                                         std::string_view text, std::string_view family,
                                         double size);
std::variant<double, std::string> text_w(Platform* platform,
                                         const plv_pptx_engine::seed::Laid& laid,
                                         std::string_view text, std::string_view family,
                                         double size);

// Where a bubble chart's size key stands (chart pixels), measured through
// `with_measure`; none for charts without a size key or when the platform
// did not run the closure.
std::optional<plv_pptx_engine::scatter::KeyBox> size_key_origin(
    Platform* platform, const plv_pptx_engine::seed::Laid& laid);

// The pie's placement; none at once for a chart without a pie, and none when
// the platform did not run the closure.
std::optional<overlay_pie::PiePlace> pie_place(Platform* platform,
                                               const plv_pptx_engine::seed::Laid& laid);

// The grips of the chart's drawn arrow annotations with the anchors their
// ends snap to, measured through `with_measure`; none for a chart without
// grips and when the platform did not run the closure.
std::optional<overlay_handles::AnnotationSetup> annotation_setup(
    Platform* platform, const plv_pptx_engine::seed::Laid& laid);

}  // namespace plv_pptx_ui::platform
