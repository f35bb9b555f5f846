// The whole interaction state of the overlay of one shown slide, with the
// operations that pointer, key and timer events run on it. The chart session
// owns one, replaces its slide, opens charts as views, feeds it events and
// empties its outbox after every request.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui/blueprint.h"
#include "plv_pptx_ui/orient_arrow.h"
#include "plv_pptx_ui/overlay/geom/geom.h"
#include "plv_pptx_ui/overlay/handles/active.h"
#include "plv_pptx_ui/overlay/handles/handle_set.h"
#include "plv_pptx_ui/overlay/model/host.h"
#include "plv_pptx_ui/overlay/model/view.h"
#include "plv_pptx_ui/overlay/move.h"
#include "plv_pptx_ui/overlay/resize.h"
#include "plv_pptx_ui/overlay/snap.h"
#include "plv_pptx_ui/overlay/snapctx.h"
#include "plv_pptx_ui/paint.h"
#include "plv_pptx_ui/platform.h"
#include "plv_pptx_ui/same_scale.h"
#include "plv_pptx_ui/series_labels.h"
#include "plv_pptx_ui_model/commands.h"

namespace plv_pptx_ui::overlay_model {

// Another selected chart of the slide.
struct Other {
  std::string key;
  Frame frame;
  // How the painter shades it: 0 a light veil, 1 the bands around its plot
  // area (paddings known), 2 a full veil.
  std::uint8_t kind = 0;
  std::optional<std::array<double, 4>> paddings;
  // Whether it can share one value axis range with the open chart.
  std::optional<same_scale::Linkable> linkable;
};

// A chart previewed while its frame is moved or resized.
struct BlueprintChart {
  std::string key;
  std::shared_ptr<blueprint::Blueprint> blueprint;
  std::shared_ptr<const plv_pptx_scene::Scene> scene;  // the scene painted
  double laid_w = 0, laid_h = 0;                       // the frame size it was laid for
};

struct Blueprint {
  std::vector<BlueprintChart> charts;
  double last_layout_ms = 0;
  double laid_at_ms = 0;
  bool pending = false;
};

// A grip of a chart frame.
struct CornerAt {
  std::string key;
  Frame frame;
  double x = 0, y = 0;  // overlay pixels
  bool inner = false;
  overlay_resize::Corner corner = overlay_resize::Corner::TopLeft;
  friend bool operator==(const CornerAt&, const CornerAt&) = default;
};

struct ResizeOther {
  std::string key;
  Frame start, current;
};

struct Resize {
  overlay_snapctx::Scene scene;
  bool inner = false;
  Frame inner_start, inner_current;
  std::array<double, 4> paddings{0, 0, 0, 0};
  std::string key;
  std::vector<ResizeOther> others;
  std::vector<overlay_snap::Guide> guides;
  Frame start, current, proposed;
  SlidePoint press;
  std::int32_t last_x = 0, last_y = 0;
  overlay_resize::Corner corner = overlay_resize::Corner::TopLeft;
};

// A running handle drag: the drag family's running value and the pressed
// handle; the overlay keeps the preview, the pointer and the clip here.
struct Drag {
  std::optional<overlay_handles::Active> active;
  std::vector<overlay_geom::Placed> preview_elements;
  std::optional<overlay_handles::LinearPreview> linear_preview;
  std::optional<overlay_handles::Handle> handle;
  std::int32_t last_x = 0, last_y = 0;
  PixelRect clip;
  bool keyboard = false;
};

struct PressTarget {
  enum class Kind : std::uint8_t { None, SelectChart, ToggleChart, Orientation, Eye, Gap };
  Kind kind = Kind::None;
  ChartId chart;
  std::int32_t x = 0, y = 0;
  friend bool operator==(const PressTarget&, const PressTarget&) = default;
};

struct PendingClick {
  std::int32_t x = 0, y = 0;
  bool right = false;
  bool primary = false, shift = false, alternate = false;
  friend bool operator==(const PendingClick&, const PendingClick&) = default;
};

struct GapPress {
  std::int32_t press_x = 0, press_y = 0, release_x = 0, release_y = 0;
  friend bool operator==(const GapPress&, const GapPress&) = default;
};

// Where the last right press landed: nothing, the chart itself, or an
// element key ("match-size" over a multi-chart selection).
struct ContextTarget {
  struct Nothing {
    friend bool operator==(const Nothing&, const Nothing&) = default;
  };
  struct ChartItself {
    friend bool operator==(const ChartItself&, const ChartItself&) = default;
  };
  std::int32_t x = 0, y = 0;
  std::variant<Nothing, ChartItself, std::string> target;
  friend bool operator==(const ContextTarget&, const ContextTarget&) = default;
};

struct TimerRequest {
  std::uint64_t id = 0;
  bool on = false;
  std::uint32_t delay_ms = 0;
  friend bool operator==(const TimerRequest&, const TimerRequest&) = default;
};

using Writes = std::vector<std::pair<std::string, plv_json::Value>>;

struct DragWrites {
  Writes writes;
  std::string name;
  double initial = 0, final_value = 0;
};

struct DragResult {
  plv_json::Value record;
  std::string name;
};

// The painter's answer: operations in drawing order and the pixel box of
// everything drawn (none when nothing is).
struct Painted {
  std::vector<paint::Op> ops;
  std::optional<PixelRect> dirty;
};

class OverlayState;

// The value label an axis drag shows beside its handle.
using AxisLabel = overlay_handles::AxisLabel;

// Why the floating toolbar card has nothing to edit.
inline constexpr std::string_view kNoChart = "no_chart";
inline constexpr std::string_view kNotSelected = "not_selected";
inline constexpr std::string_view kNoClickedBar = "no_clicked_bar";
inline constexpr std::string_view kAxisWithoutLabels = "axis_without_labels";
inline constexpr std::string_view kNoModule = "no_module_for_this_element";
// The card's element and the keys it edits together (no element and no keys:
// the card of the chart itself), or why there is no card.
using CardTarget = std::variant<std::string_view, std::pair<std::optional<std::string>, std::vector<std::string>>>;

// How a press on a handle is routed: no handle under the point, a handle that
// goes through `press` first (the click then decides about its drag), or a
// handle whose drag started at once.
enum class HandlePress : std::uint8_t { None, ThroughPress, Started };

// What the handle drags and the overlay toggles add to pointer input. The
// state starts with one that offers no handle and no toggle; the drag
// families install theirs.
class Handles {
 public:
  virtual ~Handles();
  virtual HandlePress press(OverlayState& state, std::int32_t x, std::int32_t y);
  // A click on the open chart: starts the drag of a press-first handle or
  // the legend under the point; true when a drag now runs.
  virtual bool click(OverlayState& state, std::int32_t x, std::int32_t y, platform::Mods mods);
  // The pointer left the drag threshold of a press at (px, py): begins the
  // drag of a handle that starts on motion; true when a drag now runs.
  virtual bool start_from_press(OverlayState& state, std::int32_t px, std::int32_t py, std::int32_t x,
                                std::int32_t y);
  virtual void move(OverlayState& state, std::int32_t x, std::int32_t y, bool alternate);
  // Ends the running drag, leaving its writes in the outbox.
  virtual void end(OverlayState& state);
  // Drops the running drag without writes; true when there was one.
  virtual bool cancel(OverlayState& state);
  // The position of the handle under the point in the current handle list.
  virtual std::optional<std::size_t> under(const OverlayState& state, std::int32_t x, std::int32_t y);
  // Whether a drawn handle lies under the point where the chart is covered.
  virtual bool drawn_at(const OverlayState& state, std::int32_t x, std::int32_t y);
  // The toggles of the open chart: presses and the hover flags they set.
  virtual bool orientation_hit(const OverlayState& state, std::int32_t x, std::int32_t y);
  virtual bool eye_hit(const OverlayState& state, std::int32_t x, std::int32_t y);
  virtual bool chip_hit(const OverlayState& state, std::int32_t x, std::int32_t y, bool right_inclusive);
  virtual std::optional<plv_pptx_ui_model::commands::Command> chip_command(const OverlayState& state);
  // The handles of the current selection, in drawing and hit-testing order.
  virtual std::vector<overlay_handles::Handle> list(const OverlayState& state);
  // Begins a drag of the handle that arrow keys move instead of the pointer,
  // pressed at (x, y); true when it runs.
  virtual bool begin_keyboard(OverlayState& state, const overlay_handles::Handle& handle, std::int32_t x,
                              std::int32_t y);
  // Steps the running keyboard drag (a quarter em a step) and lays its
  // preview out again; true when its value changed.
  virtual bool nudge(OverlayState& state, double steps);
  // Moves the running drag to a point in chart pixels, as a pointer would.
  virtual void move_to(OverlayState& state, double x, double y);
  // What the running drag reads out beside the pointer, and the axis label
  // of an axis drag.
  virtual std::optional<std::string> readout(const OverlayState& state);
  virtual std::optional<AxisLabel> axis_label(const OverlayState& state);
};

class OverlayState {
 public:
  OverlayState();
  ~OverlayState();
  OverlayState(const OverlayState&) = delete;
  OverlayState& operator=(const OverlayState&) = delete;

  // The platform the state reads modifiers, keys and the clock from; the
  // process's by default, none in tests of the built-in defaults.
  platform::Platform* platform = platform::process_cell().get();

  // Host objects.
  std::unique_ptr<Slide> slide;
  std::function<overlay_snapctx::Scene(std::string_view key)> slide_scene;
  std::string_view mode;
  bool spacing_hint_seen = false;

  // The open chart.
  std::optional<View> view;
  std::vector<Other> others;

  // Selection.
  std::optional<std::pair<std::string, overlay_geom::Selection>> part_selection;
  std::optional<overlay_geom::Selection> range_anchor;
  std::optional<std::string> clicked_key;
  std::optional<SlidePoint> click_point;  // where the press that took `clicked_key` fell
  std::optional<ChartId> anchor_chart;
  std::optional<std::pair<std::string, std::string>> nudge_spacing;
  std::optional<std::tuple<std::string, std::string, double>> last_spacing_press;

  // Hover.
  std::optional<std::size_t> hovered_handle;
  std::optional<Frame> hover_frame;
  std::optional<ChartId> hovered_chart;
  std::optional<std::string> hover_key;
  std::optional<double> hover_ms;
  std::optional<double> hover_key_ms;
  std::optional<double> click_ms, selection_ms;
  std::uint8_t inner_grip = 8;
  bool orient_hover = false, eye_hover = false, chip_hover = false;
  bool orient_pressed = false, eye_pressed = false;
  bool empty_hover = false;
  bool margin_hover = false;
  bool background_hover = false;

  // The running gesture.
  PressTarget press_target;
  std::optional<PendingClick> pending_click;
  std::optional<GapPress> gap_press;
  ContextTarget context_target;
  overlay_move::Move move_state;
  std::optional<Resize> resize;
  std::optional<Drag> drag;
  std::tuple<bool, std::int32_t, std::int32_t> click_drag{false, 0, 0};
  bool replaying_click = false;
  std::optional<Blueprint> blueprint;
  std::vector<TimerRequest> timer_requests;

  // Outbox.
  std::optional<plv_pptx_ui_model::commands::Command> command;
  std::optional<DragWrites> writes;
  std::optional<DragResult> result;
  std::optional<std::string_view> gesture;
  std::optional<std::string> hint_key;
  // The spacing hint's pill as last painted, in pixels, and whether the user
  // pressed it: drawn over the chart, it takes that press, never the part
  // it covers, and is seen.
  std::optional<paint::Box> hint_box;
  bool hint_pressed = false;
  std::uint8_t capture = 2;      // 2 no change, 0 release, 1 capture
  std::uint8_t move_cursor = 2;  // 2 no change, 1 move cursor, 0 arrow
  bool dirty = false;
  bool hover_changed = false;
  bool drag_started = false, press_handled = false, drag_from_press = false;
  std::uint8_t outline_state = 2;

  std::unique_ptr<Handles> handles;

  // Pointer routing, in the order the chart session applies it.
  void on_motion(std::int32_t x, std::int32_t y, bool hover);
  void on_press(std::int32_t x, std::int32_t y);
  void on_right_press(std::int32_t x, std::int32_t y);
  void on_release(std::int32_t x, std::int32_t y);
  void on_leave();

  // Pointer input.
  bool press(std::int32_t x, std::int32_t y, bool right);
  bool click(std::int32_t x, std::int32_t y, platform::Mods mods);
  bool right_press(std::int32_t x, std::int32_t y);
  void hover_at(std::int32_t x, std::int32_t y);
  bool escape();
  bool select_all();
  bool toggle_chart(const ChartId& id);
  bool clear_selection();
  std::vector<std::string> selected_keys() const;
  std::optional<ChartHit> outside_hit(std::int32_t x, std::int32_t y);
  std::shared_ptr<const Opened> opened() const;
  // The part the last press took, when a press at `at` now makes a double
  // click of it (within the double-click interval, at the same spot):
  // the double click is for that part, also where the first press changed
  // what is drawn under the pointer (a part clicked on the chart shown
  // without an opened axis break closes the break). Nothing otherwise.
  std::optional<std::string> double_click_part(SlidePoint at) const;
  // The empty inner plot area at a slide point; the plot area selected.
  bool on_plot(double x, double y) const;
  bool plot_selected() const;

  // Moves and copies of chart frames.
  void arm_move(const ChartId& id, std::int32_t x, std::int32_t y);
  bool move_track(std::int32_t x, std::int32_t y);
  void move_update_with(std::int32_t x, std::int32_t y, platform::Mods mods, bool counted);
  void move_end();
  void move_cancel();

  // Corner resizes.
  std::vector<CornerAt> corners_px() const;
  std::vector<std::pair<PixelRect, std::vector<CornerAt>>> frames_px() const;
  std::optional<std::tuple<PixelRect, Frame, std::vector<overlay_resize::Corner>>> grey_frame() const;
  std::optional<CornerAt> frame_grip_at(std::int32_t x, std::int32_t y) const;
  std::optional<CornerAt> corner_at(std::int32_t x, std::int32_t y);
  bool resize_start(std::int32_t x, std::int32_t y);
  void resize_update(std::int32_t x, std::int32_t y, platform::Mods mods);
  void resize_end();
  void resize_cancel();

  // Layout previews.
  void blueprint_layout(bool forced);
  bool inner_follow_layout();

  // The overlay's paint operations and dirty bounds; none without an open
  // chart.
  std::optional<Painted> ops(OverlayHost& host);

  // The element the floating toolbar card edits.
  CardTarget card_target() const;

  // After the open chart was rebuilt: selected parts no longer drawn move to
  // their nearest drawn neighbours, or are dropped.
  void keep_selection_drawn();

  // ---- Toggles on the open chart -------------------------------------------
  // The hidden value axis the eye brings back, the eye's centre, the
  // orientation arrow at the frame's top-right corner, the chip over selected
  // series labels and the grips of the inner plot area.
  const overlay_handles::ValueAxis* shadow_axis() const;
  std::optional<std::pair<float, float>> eye_px() const;
  bool eye_at(std::int32_t x, std::int32_t y) const;
  bool eye_press(std::int32_t x, std::int32_t y);
  bool eye_release(std::int32_t x, std::int32_t y);
  void eye_hover_at(std::int32_t x, std::int32_t y);
  std::optional<orient_arrow::Geom> orient_geom() const;
  bool orient_at(std::int32_t x, std::int32_t y) const;
  bool orient_press(std::int32_t x, std::int32_t y);
  bool orient_release(std::int32_t x, std::int32_t y);
  void orient_hover_at(std::int32_t x, std::int32_t y);
  // Slide points.
  std::optional<series_labels::Rectangle> series_chip() const;
  // An overlay pixel in the chip; the right edge counts only when asked.
  bool series_chip_at(std::int32_t x, std::int32_t y, bool right_inclusive = true) const;
  struct InnerPlot {
    Frame frame;                          // the frame element, slide points
    std::array<double, 4> inner{};        // left, top, right, bottom, overlay pixels
  };
  std::optional<InnerPlot> inner_plot_px() const;
  std::vector<std::uint8_t> plot_handles(const std::array<double, 4>& inner) const;
  struct InnerHit {
    std::string key;
    Frame frame;
    std::int32_t x = 0, y = 0;
    std::uint8_t grip = 8;
  };
  std::optional<InnerHit> inner_at(std::int32_t x, std::int32_t y) const;
  void bracket_hover_at(std::int32_t x, std::int32_t y);
  // The frame grip under the pointer (chart key, corner), kept by hover.
  std::optional<std::pair<std::string, overlay_resize::Corner>> bracket_hover;

  // ---- Keyboard nudges ---------------------------------------------------------
  // Arrow keys (37 left, 38 up, 39 right, 40 down) on the parts of the open
  // chart: the spacing pressed last, shaded regions, a pie label, direct
  // series labels. False leaves the key to the chart frames.
  bool arrow(int key, bool shift);
  bool nudge_regions(int key, bool shift);
  bool nudge_pie_label(int key, bool shift);
  bool nudge_series_labels(int key, bool shift);

  // The handles of the current selection.
  std::vector<overlay_handles::Handle> handle_list() const;
  // Marks the spacing hint as seen and tells the host, once.
  void see_hint(OverlayHost& host);

  bool drag_running() const { return drag.has_value(); }
  bool move_started() const { return std::holds_alternative<overlay_move::Started>(move_state); }

  // Whether a part selection exists and belongs to the open chart.
  const overlay_geom::Selection* own_selection() const;
  // The display scale of the open view, 1 without one.
  double display_scale() const;
};

// The dashes of snap guides in overlay pixels through the view's mapping.
std::vector<overlay_snap::Dash> guide_paint(const std::vector<overlay_snap::Guide>& guides, const View& view,
                                            float width);

// The name a card is kept under across the elements of one indexed family:
// "axisLabel-left-3" is "axisLabel-left-*".
std::string card_family(std::string_view key);
// Whether the key names a part of one of the document's arrow annotations.
bool is_arrow_part(const plv_json::Value& document, std::string_view key);

// A non-fatal problem on the platform's warning channel, or standard error.
void warn(platform::Platform* platform, const std::string& message);

// The elements outlined together when `key` is hovered or selected.
std::vector<const overlay_geom::Placed*> hover_group(const View& view, const std::vector<overlay_geom::Placed>& placed,
                                                     std::string_view key);

}  // namespace plv_pptx_ui::overlay_model
