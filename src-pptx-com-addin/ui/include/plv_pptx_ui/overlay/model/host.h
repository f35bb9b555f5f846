// What the overlay reaches of the slide and of the painter's caller: the
// `Slide` interface (charts under a point, the chart selection, frame changes)
// and the `OverlayHost` interface (text measuring for pills, the clock, the
// edited text). The overlay never talks to PowerPoint itself.
#pragma once

#include "plv_pptx_ui/text_toolbar.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui/blueprint.h"
#include "plv_pptx_ui/overlay/snapctx.h"

namespace plv_pptx_ui::overlay_model {

// Two numbers the slide gives a chart; the overlay only compares them.
struct ChartId {
  std::uint64_t a = 0, b = 0;
  friend bool operator==(const ChartId&, const ChartId&) = default;
};

// A rectangle in slide points: left, top, width, height.
using Frame = overlay_snapctx::Rect;

// A chart under a point: its key, its id and its frame in slide points.
struct ChartHit {
  std::string key;
  ChartId id;
  Frame frame;
  friend bool operator==(const ChartHit&, const ChartHit&) = default;
};

// Why a slide operation that changes the document did not happen.
struct DocError {
  std::string message;
  std::string_view code;
  static DocError unsupported() { return DocError{"not on this platform", "unsupported"}; }
  friend bool operator==(const DocError&, const DocError&) = default;
};

// A result record ({"charts": [...]} and the like) or the error.
using DocResult = std::variant<plv_json::Value, DocError>;
// The ids of the copies with the result record, or the error.
using CopyResult = std::variant<std::pair<std::vector<ChartId>, plv_json::Value>, DocError>;

struct NewFrame {
  std::string key;
  double x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const NewFrame&, const NewFrame&) = default;
};

struct SlidePoint {
  double x = 0, y = 0;
  friend bool operator==(const SlidePoint&, const SlidePoint&) = default;
};

// The slide as the overlay sees it. Positions are overlay pixels unless the
// operation says slide points.
class Slide {
 public:
  virtual ~Slide();
  // The chart under the point, from the top of the z-order down; a chart with
  // known drawn areas is hit only inside them. None when the first shape hit
  // is no chart, outside the slide pane or without a pixel mapping.
  virtual std::optional<ChartHit> chart_at(std::int32_t x, std::int32_t y) = 0;
  // Whether another shape above that chart covers the point.
  virtual bool covered(std::int32_t x, std::int32_t y, const ChartId& id) = 0;
  // Whether the point lies in a hole of the topmost chart under it.
  virtual bool gap(std::int32_t x, std::int32_t y) = 0;
  // Left and top inclusive, right and bottom exclusive.
  virtual bool in_slide_pane(std::int32_t x, std::int32_t y) = 0;
  virtual std::optional<SlidePoint> slide_point(std::int32_t x, std::int32_t y) = 0;
  // The selected charts in selection order.
  virtual std::vector<ChartId> charts() = 0;
  virtual bool contains(const ChartId& id);
  virtual void select(const ChartId& id) = 0;
  virtual void select_many(const std::vector<ChartId>& ids) = 0;
  virtual void clear() = 0;
  // Told the slide point of every press.
  virtual void note_press(double x, double y);
  virtual std::optional<blueprint::Blueprint> blueprint(std::string_view key);
  // The snapping scene without the listed charts.
  virtual overlay_snapctx::Scene scene(const std::vector<std::string>& keys);
  virtual std::optional<Frame> edited_frame(std::int32_t x, std::int32_t y);
  // {"charts": [keys]}
  virtual DocResult resize_many(const std::vector<NewFrame>& frames);
  // {"charts": [keys], "by_pt": [dx, dy]}
  virtual DocResult move_by(const std::vector<std::string>& keys, double dx, double dy);
  // {"copies": [keys], "by_pt": [dx, dy]}; the copies become the selection.
  virtual CopyResult copy_by(const std::vector<std::string>& keys, double dx, double dy);
};

// A slide with nothing on it: no chart anywhere, never in the pane, no
// mapping and no selection; selection changes do nothing.
class NoSlide final : public Slide {
 public:
  std::optional<ChartHit> chart_at(std::int32_t, std::int32_t) override { return std::nullopt; }
  bool covered(std::int32_t, std::int32_t, const ChartId&) override { return false; }
  bool gap(std::int32_t, std::int32_t) override { return false; }
  bool in_slide_pane(std::int32_t, std::int32_t) override { return false; }
  std::optional<SlidePoint> slide_point(std::int32_t, std::int32_t) override {
    return std::nullopt;
  }
  std::vector<ChartId> charts() override { return {}; }
  void select(const ChartId&) override {}
  void select_many(const std::vector<ChartId>&) override {}
  void clear() override {}
};

// The text being edited in place, as the chart session keeps it.
struct EditedText {
  std::string chart_key;
  std::string element_key;
  std::string text;
  Frame frame;                    // slide points
  double font_size = 11;          // points
  text_toolbar::EditStyle style;  // what the text toolbar shows lit
};

// One button box of the text toolbar, overlay pixels.
struct TextBarBox {
  std::string name;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// What the painter asks of its caller on each repaint.
class OverlayHost {
 public:
  virtual ~OverlayHost();
  // width = 14·k + the text's width at weight 600, size 11·k; height 20.85·k.
  virtual std::optional<std::pair<float, float>> pill_size(std::string_view text, float k) = 0;
  virtual std::optional<float> text_width(std::string_view text, std::int32_t weight,
                                          float size) = 0;
  virtual double now_ms() = 0;
  virtual std::optional<std::string> conversion_notice(std::string_view chart_key) = 0;
  virtual void hint_seen() = 0;
  virtual std::optional<EditedText> edited_text() = 0;
  virtual void set_text_bar(const std::vector<TextBarBox>& boxes) = 0;
};

}  // namespace plv_pptx_ui::overlay_model
