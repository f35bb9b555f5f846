// The overlay session of the shown slide: the interaction state of the chart
// overlay, the slide adapter and host it answers through, and the lines it
// writes for the bridge. The dispatcher hands it every overlay request and
// carries out what `flush` returns.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plv_pptx_mac_helper/overlay/requests.h"
#include "plv_pptx_mac_helper/protocol.h"
#include "plv_pptx_ui/overlay/model/state.h"

namespace plv_pptx_mac_helper::overlay {

namespace om = plv_pptx_ui::overlay_model;

// A box in slide points.
struct Box {
  double x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const Box&, const Box&) = default;
};

// One shape of the slide as the slide adapter hit-tests it.
struct Listed {
  std::vector<Box> boxes;  // the parts it draws; empty: its whole frame
  std::optional<std::string> chart;
  Box frame;
  double rotation = 0;  // degrees
  bool ellipse = false;
};

// The slide map: pixel = origin + scale × slide point.
struct Map {
  double origin_x = 0, origin_y = 0, scale = 1;
  std::int32_t pane_x0 = 0, pane_y0 = 0, pane_x1 = 0, pane_y1 = 0;
};

// The session's record of the slide, shared with its slide adapter and host.
// The listed shapes, chart frames, known ids and selection live in the
// dispatcher's slide state, which `slot` names for the current request.
struct Known {
  protocol::Shown* slot = nullptr;
  std::optional<Map> map;
  std::optional<Frame> pending;
  double nudge_x = 0, nudge_y = 0;
  // The charts in play for a resize preview: (id, document).
  std::vector<std::pair<std::string, plv_json::Value>> documents;
  std::function<std::string()> ids;

  // The chart key of an id: (0, its 1-based number); a new id is appended.
  om::ChartId pick(const std::string& id);
  // The id of a key, none for a number the session never gave.
  std::optional<std::string> id_of(const om::ChartId& key) const;
  // The listed shapes of the slide, completed by the chart frames it lacks.
  std::vector<Listed> items() const;
  // The slide selection.
  std::vector<om::ChartId> selection() const;
  void set_selection(const std::vector<om::ChartId>& keys);
};

// The frame the slide state knows for a chart id.
const protocol::Frame* frame_of(const Known& k, const std::string& id);

// The snapping scene's slide: the slide description names no size and no
// grid, so moves snap to a standard 16:9 slide without a grid.
inline constexpr double kSlideWidth = 960, kSlideHeight = 540;

// Merges boxes closer than 24 points on both axes; the merged boxes when at
// least two remain, else none.
std::vector<Box> parts_of(std::vector<Box> boxes);

// The occupied boxes of an "osc" part list: each part "x:y:w:h" in points;
// malformed parts are skipped.
std::vector<Box> part_boxes(const std::vector<std::string>& parts);

// The slide adapter of the overlay model over the session's record.
class MacSlide final : public om::Slide {
 public:
  explicit MacSlide(std::shared_ptr<Known> known) : known_(std::move(known)) {}
  std::optional<om::ChartHit> chart_at(std::int32_t x, std::int32_t y) override;
  bool covered(std::int32_t x, std::int32_t y, const om::ChartId& id) override;
  bool gap(std::int32_t x, std::int32_t y) override;
  bool in_slide_pane(std::int32_t x, std::int32_t y) override;
  std::optional<om::SlidePoint> slide_point(std::int32_t x, std::int32_t y) override;
  std::vector<om::ChartId> charts() override;
  void select(const om::ChartId& id) override;
  void select_many(const std::vector<om::ChartId>& ids) override;
  void clear() override;
  std::optional<plv_pptx_ui::blueprint::Blueprint> blueprint(std::string_view key) override;
  plv_pptx_ui::overlay_snapctx::Scene scene(const std::vector<std::string>& keys) override;
  om::DocResult resize_many(const std::vector<om::NewFrame>& frames) override;
  om::DocResult move_by(const std::vector<std::string>& keys, double dx, double dy) override;
  om::CopyResult copy_by(const std::vector<std::string>& keys, double dx, double dy) override;

 private:
  std::shared_ptr<Known> known_;
};

// The overlay host: pills and texts measured in the interface font.
class MacHost final : public om::OverlayHost {
 public:
  MacHost() = default;
  // A host over the dispatcher's slide state, which holds the text edited
  // in place and keeps the text toolbar's buttons the painter laid out.
  explicit MacHost(protocol::Shown* slot) : slot_(slot) {}
  std::optional<std::pair<float, float>> pill_size(std::string_view text, float k) override;
  std::optional<float> text_width(std::string_view text, std::int32_t weight, float size) override;
  double now_ms() override;
  std::optional<std::string> conversion_notice(std::string_view) override { return std::nullopt; }
  void hint_seen() override {}
  std::optional<om::EditedText> edited_text() override;
  void set_text_bar(const std::vector<om::TextBarBox>& boxes) override;

 private:
  protocol::Shown* slot_ = nullptr;
};

// A chart's view built ahead of the request that shows it: the overlay's
// model of a large chart (its hit areas, outlines and handles) takes several
// layouts of the whole chart, which the main loop's worker makes while other
// clients are answered. The view is a function of the chart's id, its
// committed text and where it stands, so a view built from equal ones is the
// very view the main thread would build.
struct ViewAhead {
  std::string key;
  std::string text;
  double x = 0;
  double y = 0;
  // The model's view, or its reason why none can be built.
  std::shared_ptr<std::variant<om::Chart, std::string_view>> built;
};
// Builds the view of (key, text) standing at (x, y); any thread.
ViewAhead build_view_ahead(std::string key, std::string text, double x, double y);
// Keeps a view built ahead for this thread's next `view_of` of the same
// chart state; an older one of that chart goes. At most two are kept.
void offer_view(ViewAhead view);
// Whether this thread keeps a view built ahead of (key, text) at (x, y).
bool view_offered(std::string_view key, std::string_view text, double x, double y);
// The views kept for this thread, dropped.
void drop_offered_views();

// The chart view of a held chart for the overlay: the previous one when it
// shows the same committed document at the same place, else built anew; or
// the model's reason why none can be built.
std::variant<om::View, std::string> view_of(const chart::Chart& chart,
                                            std::optional<om::View> previous,
                                            const om::ChartId& key, const Map& map, bool opened);

class Shown final : public Session {
 public:
  explicit Shown(std::function<std::string()> ids);

  // Points the session at the dispatcher's slide state for this request.
  void bind(protocol::Shown& slot);
  void set_map(double origin_x, double origin_y, double scale, std::int32_t width,
               std::int32_t height);
  // The scale the floating toolbar card is drawn at.
  void set_card_scale(double scale) { card_scale_ = scale; }

  // Pointer kinds: 0 hover, 1 move with the button down, 2 press, 3 release,
  // 4 right press, 5 leave. True when the overlay takes the event.
  bool pointer(std::uint8_t kind, std::int32_t x, std::int32_t y, plv_pptx_ui::platform::Mods mods);
  // Whether the last answer drew the toolbar card over this overlay pixel.
  bool on_card(std::int32_t x, std::int32_t y) const;
  bool key(std::string_view name, plv_pptx_ui::platform::Mods mods);
  bool arrow(int code, plv_pptx_ui::platform::Mods mods);
  void timer(std::uint64_t id);
  bool slide_tab(bool backwards);
  std::string cursor_name(std::int32_t x, std::int32_t y);
  // The element under the pointer or in focus when it changed since the
  // last report ("" for none), else nothing; with `always`, whether or not
  // it changed (a right press names the element its menu is for).
  std::optional<std::string> take_element_report(bool always = false);

  // Whether the session's current view shows the chart as it stands now,
  // so that showing it builds nothing.
  bool views(const chart::Chart& chart) const;
  om::OverlayState& state() { return state_; }
  const om::OverlayState& state() const { return state_; }
  Known& known() { return *known_; }

  // Session.
  std::string current() const override;
  Requests flush(std::string& answer) override;
  void sync(const protocol::Helper& helper) override;
  void paint(std::string& answer) override;
  void card(chart::Chart& chart, std::string& answer) override;
  std::optional<Point> last_pointer() const override;
  void hover_at(double x, double y) override;
  void cursor_at(double x, double y, std::string& answer) override;
  std::optional<Click> take_click() override;
  void click(const Click& click) override;
  void right_press(double x, double y) override;
  void clear_handle_move() override {}
  Interaction interaction() const override;

 private:
  bool delete_parts();
  void write_cursor(const std::string& name, std::string& answer);
  void slide_click(const om::GapPress& press, std::string& answer);

  std::shared_ptr<Known> known_;
  om::OverlayState state_;
  std::string cursor_ = "arrow";
  std::optional<std::string> pending_cursor_;
  bool hovering_ = false;
  std::optional<Point> pointer_;
  std::optional<std::size_t> gap_request_;
  std::vector<std::string> timers_;  // "q" lines queued by the session itself
  std::string reported_;             // the element last reported
  double card_scale_ = 1;
  // Where the last answer drew the toolbar card, in overlay pixels; none
  // when it drew none.
  std::optional<plv_pptx_ui::paint::Box> card_box_;
  bool card_pressed_ = false;  // a left press on the card is held
  bool card_right_ = false;    // the last right press was on the card
};

}  // namespace plv_pptx_mac_helper::overlay
