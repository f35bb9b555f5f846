// Stand-ins for the overlay's three interfaces: a platform with the Mac's
// values and settable modifiers, resolution and clock; a slide that records
// every call and answers from a list of chart frames in z-order; a host whose
// pill measure is a fixed width per character.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "plv_pptx_ui/overlay/model/state.h"
#include "plv_pptx_ui/platform.h"

namespace overlay_stand_ins {

namespace om = plv_pptx_ui::overlay_model;
namespace pf = plv_pptx_ui::platform;

// The text of an example chart of the repository.
// The fuzz targets that share these stand-ins are told the samples' folder
// themselves; the tests know the checkout's.
inline std::string example_text(const std::string& name) {
#ifdef PLV_EXAMPLES_DIR
  std::ifstream in(std::filesystem::path(PLV_EXAMPLES_DIR) / name);
#else
  std::ifstream in(std::filesystem::path(PLV_SOURCE_DIR) / "examples" / name);
#endif
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class TestPlatform : public pf::Platform {
 public:
  pf::Mods mods = 0;
  double clock = 1000;
  std::vector<std::string> warnings;
  std::optional<pf::Contrast> high_contrast() const override { return std::nullopt; }
  std::optional<plv_pptx_engine::seed::Laid> solved(const plv_json::Value& d) override {
    return pf::solved(nullptr, d);
  }
  int layouts = 0;  // layouts asked for, so a test sees what laid out again
  pf::Laidout layout(const plv_json::Value& d) override {
    ++layouts;
    return pf::layout(nullptr, d);
  }
  pf::Threshold drag_threshold() const override { return {3, 3}; }
  void with_measure(const pf::Measuring& m) override {
    const auto defaults = plv_pptx_engine::document::default_measurements();
    m(defaults, nullptr);
  }
  pf::UiFont ui_font() const override { return {"Helvetica Neue", {}}; }
  pf::Mods modifiers() const override { return mods; }
  pf::DragKeys drag_keys() const override { return pf::DragKeys{0, 0, 1, 1, 1, 0, 1, 0, 0}; }
  double now_ms() const override { return clock; }
  void warn(std::string_view m) const override {
    const_cast<TestPlatform*>(this)->warnings.emplace_back(m);
  }
};

// One chart on the test slide: its key, id and frame (slide points).
struct SlideChart {
  std::string key;
  om::ChartId id;
  om::Frame frame;
};

class TestSlide : public om::Slide {
 public:
  // Charts from the bottom of the z-order to the top.
  std::vector<SlideChart> charts_on;
  std::vector<om::ChartId> selection;
  // Holes: slide rectangles inside charts where they draw nothing.
  std::vector<om::Frame> holes;
  // Pixel mapping: pixel = origin + point × scale; the pane is the slide.
  double origin_x = 0, origin_y = 0, scale = 1, slide_w = 960, slide_h = 540;
  std::optional<double> grid;
  std::vector<std::string> calls;
  bool fail = false;

  std::optional<om::SlidePoint> slide_point(std::int32_t x, std::int32_t y) override {
    return om::SlidePoint{(x - origin_x) / scale, (y - origin_y) / scale};
  }
  bool in_slide_pane(std::int32_t x, std::int32_t y) override {
    const auto p = *slide_point(x, y);
    return p.x >= 0 && p.y >= 0 && p.x < slide_w && p.y < slide_h;
  }
  bool in_hole(const om::SlidePoint& p) const {
    for (const auto& h : holes) {
      if (p.x >= h.x && p.x <= h.x + h.w && p.y >= h.y && p.y <= h.y + h.h) return true;
    }
    return false;
  }
  const SlideChart* top_at(std::int32_t x, std::int32_t y) const {
    const om::SlidePoint p{(x - origin_x) / scale, (y - origin_y) / scale};
    for (auto it = charts_on.rbegin(); it != charts_on.rend(); ++it) {
      const auto& f = it->frame;
      if (p.x >= f.x && p.x <= f.x + f.w && p.y >= f.y && p.y <= f.y + f.h) return &*it;
    }
    return nullptr;
  }
  std::optional<om::ChartHit> chart_at(std::int32_t x, std::int32_t y) override {
    if (!in_slide_pane(x, y)) return std::nullopt;
    const auto* c = top_at(x, y);
    if (!c || in_hole(*slide_point(x, y))) return std::nullopt;
    return om::ChartHit{c->key, c->id, c->frame};
  }
  bool covered(std::int32_t x, std::int32_t y, const om::ChartId& id) override {
    const auto* c = top_at(x, y);
    return c && c->id != id;
  }
  bool gap(std::int32_t x, std::int32_t y) override {
    return in_slide_pane(x, y) && top_at(x, y) && in_hole(*slide_point(x, y));
  }
  std::vector<om::ChartId> charts() override { return selection; }
  void select(const om::ChartId& id) override {
    calls.push_back("select " + std::to_string(id.a));
    selection = {id};
  }
  void select_many(const std::vector<om::ChartId>& ids) override {
    std::string c = "select_many";
    for (const auto& id : ids) c += " " + std::to_string(id.a);
    calls.push_back(c);
    selection = ids;
  }
  void clear() override {
    calls.push_back("clear");
    selection.clear();
  }
  void note_press(double x, double y) override {
    calls.push_back("note_press " + std::to_string(int(x)) + " " + std::to_string(int(y)));
  }
  plv_pptx_ui::overlay_snapctx::Scene scene(const std::vector<std::string>& keys) override {
    plv_pptx_ui::overlay_snapctx::Scene s;
    s.grid = grid;
    s.slide_w = slide_w;
    s.slide_h = slide_h;
    for (const auto& c : charts_on) {
      if (std::find(keys.begin(), keys.end(), c.key) == keys.end()) s.rects.push_back(c.frame);
    }
    std::string call = "scene";
    for (const auto& k : keys) call += " " + k;
    calls.push_back(call);
    return s;
  }
  static std::string num(double v) {
    std::string t = std::to_string(v);
    t.erase(t.find_last_not_of('0') + 1);
    if (t.back() == '.') t.pop_back();
    return t;
  }
  om::DocResult resize_many(const std::vector<om::NewFrame>& frames) override {
    std::string c = "resize_many";
    for (const auto& f : frames)
      c += " " + f.key + "=" + num(f.x) + "," + num(f.y) + "," + num(f.w) + "," + num(f.h);
    calls.push_back(c);
    if (fail) return om::DocError{"locked", "busy"};
    return plv_json::Value::object();
  }
  om::DocResult move_by(const std::vector<std::string>& keys, double dx, double dy) override {
    std::string c = "move_by";
    for (const auto& k : keys) c += " " + k;
    calls.push_back(c + " " + num(dx) + " " + num(dy));
    if (fail) return om::DocError{"locked", "busy"};
    return plv_json::Value::object();
  }
  om::CopyResult copy_by(const std::vector<std::string>& keys, double dx, double dy) override {
    std::string c = "copy_by";
    for (const auto& k : keys) c += " " + k;
    calls.push_back(c + " " + num(dx) + " " + num(dy));
    if (fail) return om::DocError{"locked", "busy"};
    plv_json::Value copies = plv_json::Value::array();
    std::vector<om::ChartId> ids;
    for (const auto& k : keys) {
      copies.push_back(plv_json::Value::object({{"chart_ref", plv_json::Value(k + "-copy")}}));
      ids.push_back(om::ChartId{900 + ids.size(), 0});
    }
    return std::pair{ids, plv_json::Value::object({{"copies", copies}})};
  }
};

// The view of one chart "c1" (id 1) built at (100, 50) points on a 960 × 540
// pixel overlay and entered in the slide's list of frames; an opened chart is
// also the slide's selection.
inline om::View one_chart_view(const std::string& text, pf::Platform* platform, TestSlide& slide,
                               bool opened) {
  om::View v;
  v.chart = std::get<om::Chart>(om::build_chart("c1", text, 100, 50, platform));
  v.pixel_rect = {0, 0, 960, 540};
  v.chart_id = {1, 0};
  v.opened = opened;
  slide.charts_on.push_back({"c1", v.chart_id, *v.chart.frame()});
  if (opened) slide.selection = {v.chart_id};
  return v;
}

class TestHost : public om::OverlayHost {
 public:
  // Every character is 6 pixels wide at weight 600, size 11·k, times k.
  std::optional<std::pair<float, float>> pill_size(std::string_view text, float k) override {
    return std::pair{14 * k + 6 * k * static_cast<float>(text.size()), 20.85f * k};
  }
  std::optional<float> text_width(std::string_view text, std::int32_t, float size) override {
    return static_cast<float>(text.size()) * size * 0.5f;
  }
  double now_ms() override { return 0; }
  std::optional<std::string> conversion_notice(std::string_view) override { return notice; }
  void hint_seen() override { ++hints; }
  std::optional<om::EditedText> edited_text() override { return edited; }
  void set_text_bar(const std::vector<om::TextBarBox>& boxes) override { text_bar = boxes; }
  std::optional<std::string> notice;
  std::vector<om::TextBarBox> text_bar;
  std::optional<om::EditedText> edited;
  int hints = 0;
};

}  // namespace overlay_stand_ins
