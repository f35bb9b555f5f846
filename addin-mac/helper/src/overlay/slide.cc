// The session's slide record, its slide adapter and its host.
#include <algorithm>
#include <cmath>

#include "plv_pptx_mac_helper/coretext.h"
#include "plv_pptx_mac_helper/fields.h"
#include "plv_pptx_mac_helper/overlay/hit.h"
#include "plv_pptx_mac_helper/overlay/shown.h"
#include "plv_pptx_mac_helper/protocol.h"
#include "plv_pptx_ui/platform.h"

namespace plv_pptx_mac_helper::overlay {
namespace {

using plv_json::Value;

bool hit_frame(const Listed& l, double x, double y) {
  return hit(ShapeFrame{l.frame.x, l.frame.y, l.frame.w, l.frame.h, l.rotation, l.ellipse}, x, y);
}

bool hit_boxes(const Listed& l, double x, double y) {
  return std::any_of(l.boxes.begin(), l.boxes.end(),
                     [&](const Box& b) { return in_box(b.x, b.y, b.w, b.h, x, y); });
}

// A shape counts where it draws: inside one of its boxes when it has any.
bool hit_drawn(const Listed& l, double x, double y) {
  return l.boxes.empty() ? hit_frame(l, x, y) : hit_boxes(l, x, y);
}

std::optional<std::pair<double, double>> point_of(const Known& k, std::int32_t x, std::int32_t y) {
  if (!k.map) return std::nullopt;
  const Map& m = *k.map;
  if (x < m.pane_x0 || x >= m.pane_x1 || y < m.pane_y0 || y >= m.pane_y1) return std::nullopt;
  return slide_point(SlideMap{m.origin_x, m.origin_y, m.scale, m.scale}, x, y);
}

Value by_pt(double dx, double dy) { return Value::array({Value(dx), Value(dy)}); }

}  // namespace

const protocol::Frame* frame_of(const Known& k, const std::string& id) {
  if (!k.slot) return nullptr;
  for (const auto& f : k.slot->known.frames) {
    if (f.id == id) return &f;
  }
  return nullptr;
}

om::ChartId Known::pick(const std::string& id) {
  auto& ids = slot->known.known_ids;
  auto it = std::find(ids.begin(), ids.end(), id);
  if (it == ids.end()) {
    ids.push_back(id);
    return om::ChartId{0, ids.size()};
  }
  return om::ChartId{0, static_cast<std::uint64_t>(it - ids.begin()) + 1};
}

std::optional<std::string> Known::id_of(const om::ChartId& key) const {
  if (!slot || key.a != 0 || key.b == 0 || key.b > slot->known.known_ids.size())
    return std::nullopt;
  return slot->known.known_ids[key.b - 1];
}

std::vector<Listed> Known::items() const {
  std::vector<Listed> out;
  if (!slot) return out;
  for (const auto& l : slot->known.listed) {
    Listed item;
    item.frame = Box{l.left, l.top, l.width, l.height};
    item.chart = l.id;
    item.rotation = l.number.value_or(0);
    if (!std::isfinite(item.rotation)) item.rotation = 0;
    item.ellipse = l.overlay;
    item.boxes = parts_of(part_boxes(l.parts));
    out.push_back(std::move(item));
  }
  // Charts the slide's list lacks (made since it arrived, or known before any
  // list) go on top, at the frames the helper holds.
  for (const auto& f : slot->known.frames) {
    const bool listed = std::any_of(slot->known.listed.begin(), slot->known.listed.end(),
                                    [&](const protocol::Listed& l) { return l.id == f.id; });
    if (listed) continue;
    Listed item;
    item.frame = Box{f.left, f.top, f.width, f.height};
    item.chart = f.id;
    out.push_back(std::move(item));
  }
  return out;
}

std::vector<om::ChartId> Known::selection() const {
  std::vector<om::ChartId> out;
  if (!slot) return out;
  for (auto n : slot->selected) out.push_back(om::ChartId{0, n});
  return out;
}

void Known::set_selection(const std::vector<om::ChartId>& keys) {
  if (!slot) return;
  slot->selected.clear();
  for (const auto& k : keys) {
    if (id_of(k)) slot->selected.push_back(static_cast<std::size_t>(k.b));
  }
  if (slot->selected.size() == 1) slot->current = slot->known.known_ids[slot->selected.front() - 1];
}

std::vector<Box> parts_of(std::vector<Box> boxes) {
  constexpr double kNear = 24;
  auto near = [](const Box& a, const Box& b) {
    const double gx = std::max(a.x, b.x) - std::min(a.x + a.w, b.x + b.w);
    const double gy = std::max(a.y, b.y) - std::min(a.y + a.h, b.y + b.h);
    return gx < kNear && gy < kNear;
  };
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < boxes.size() && !merged; ++i) {
      for (std::size_t j = i + 1; j < boxes.size(); ++j) {
        if (!near(boxes[i], boxes[j])) continue;
        const Box& a = boxes[i];
        const Box& b = boxes[j];
        const double x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
        const double x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
        boxes[i] = Box{x0, y0, x1 - x0, y1 - y0};
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
        merged = true;
        break;
      }
    }
  }
  if (boxes.size() < 2) boxes.clear();
  return boxes;
}

std::vector<Box> part_boxes(const std::vector<std::string>& parts) {
  std::vector<Box> out;
  // A slide lists at most a few hundred parts a chart; more is not a chart.
  constexpr std::size_t kMaxParts = 4096;
  for (const auto& part : parts) {
    if (out.size() >= kMaxParts) break;
    double v[4];
    std::size_t at = 0, i = 0;
    for (; i < 4; ++i) {
      const auto colon = part.find(':', at);
      const std::string_view item = std::string_view(part).substr(
          at, colon == std::string::npos ? std::string::npos : colon - at);
      auto n =
          fields::number(item, fields::NumberRules{400, /*words=*/false, /*decimal_comma=*/false});
      if (!n || !std::isfinite(*n)) break;
      v[i] = *n;
      if (colon == std::string::npos) {
        ++i;
        break;
      }
      at = colon + 1;
    }
    if (i == 4 && v[2] >= 0 && v[3] >= 0) out.push_back(Box{v[0], v[1], v[2], v[3]});
  }
  return out;
}

std::optional<om::ChartHit> MacSlide::chart_at(std::int32_t x, std::int32_t y) {
  const auto p = point_of(*known_, x, y);
  if (!p) return std::nullopt;
  const auto items = known_->items();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!hit_drawn(*it, p->first, p->second)) continue;
    if (!it->chart) return std::nullopt;
    return om::ChartHit{*it->chart, known_->pick(*it->chart),
                        om::Frame{it->frame.x, it->frame.y, it->frame.w, it->frame.h}};
  }
  return std::nullopt;
}

bool MacSlide::covered(std::int32_t x, std::int32_t y, const om::ChartId& key) {
  const auto id = known_->id_of(key);
  if (!known_->map || !id) return false;
  const auto m = *known_->map;
  const auto p = overlay::slide_point(SlideMap{m.origin_x, m.origin_y, m.scale, m.scale}, x, y);
  if (!p) return false;
  const auto items = known_->items();
  auto at =
      std::find_if(items.begin(), items.end(), [&](const Listed& l) { return l.chart == id; });
  if (at == items.end()) return false;
  return std::any_of(std::next(at), items.end(),
                     [&](const Listed& l) { return hit_frame(l, p->first, p->second); });
}

bool MacSlide::gap(std::int32_t x, std::int32_t y) {
  const auto p = point_of(*known_, x, y);
  if (!p) return false;
  const auto items = known_->items();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!hit_frame(*it, p->first, p->second)) continue;
    if (!it->chart) return false;
    if (it->boxes.empty()) return it->frame.w <= 0 || it->frame.h <= 0;
    return !hit_boxes(*it, p->first, p->second);
  }
  return false;
}

bool MacSlide::in_slide_pane(std::int32_t x, std::int32_t y) {
  if (!known_->map) return false;
  const Map& m = *known_->map;
  return x >= m.pane_x0 && x < m.pane_x1 && y >= m.pane_y0 && y < m.pane_y1;
}

std::optional<om::SlidePoint> MacSlide::slide_point(std::int32_t x, std::int32_t y) {
  if (!known_->map) return std::nullopt;
  const Map& m = *known_->map;
  const auto p = overlay::slide_point(SlideMap{m.origin_x, m.origin_y, m.scale, m.scale}, x, y);
  if (!p) return std::nullopt;
  return om::SlidePoint{p->first, p->second};
}

std::vector<om::ChartId> MacSlide::charts() { return known_->selection(); }

void MacSlide::select(const om::ChartId& id) { known_->set_selection({id}); }

void MacSlide::select_many(const std::vector<om::ChartId>& ids) { known_->set_selection(ids); }

void MacSlide::clear() { known_->set_selection({}); }

std::optional<plv_pptx_ui::blueprint::Blueprint> MacSlide::blueprint(std::string_view key) {
  for (const auto& [id, document] : known_->documents) {
    if (id != key) continue;
    auto made = plv_pptx_ui::blueprint::Blueprint::create(document);
    if (auto* b = std::get_if<plv_pptx_ui::blueprint::Blueprint>(&made)) return std::move(*b);
    return std::nullopt;
  }
  return std::nullopt;
}

plv_pptx_ui::overlay_snapctx::Scene MacSlide::scene(const std::vector<std::string>& keys) {
  plv_pptx_ui::overlay_snapctx::Scene s;
  s.slide_w = kSlideWidth;
  s.slide_h = kSlideHeight;
  for (const auto& l : known_->items()) {
    if (l.chart && std::find(keys.begin(), keys.end(), *l.chart) != keys.end()) continue;
    s.rects.push_back(
        plv_pptx_ui::overlay_snapctx::Rect{l.frame.x, l.frame.y, l.frame.w, l.frame.h});
  }
  return s;
}

om::DocResult MacSlide::resize_many(const std::vector<om::NewFrame>& frames) {
  Resizes r;
  Value charts = Value::array();
  for (const auto& f : frames) {
    r.frames.push_back(Resize{f.key, f.x, f.y, f.w, f.h});
    charts.push_back(Value::object(
        {{"chart_ref", Value(f.key)},
         {"corner_resize", Value::object({{"to_pt", Value::array({Value(f.x), Value(f.y),
                                                                  Value(f.w), Value(f.h)})}})}}));
  }
  known_->pending = std::move(r);
  return Value::object({{"charts", std::move(charts)}});
}

om::DocResult MacSlide::move_by(const std::vector<std::string>& keys, double dx, double dy) {
  Value charts = Value::array();
  for (const auto& id : keys) {
    const auto* f = frame_of(*known_, id);
    charts.push_back(Value::object({{"chart_ref", Value(id)},
                                    {"left", Value((f ? f->left : 0) + dx)},
                                    {"top", Value((f ? f->top : 0) + dy)}}));
  }
  known_->pending = Moves{dx, dy, keys};
  return Value::object({{"by_pt", by_pt(dx, dy)}, {"charts", std::move(charts)}});
}

om::CopyResult MacSlide::copy_by(const std::vector<std::string>& keys, double dx, double dy) {
  Copies c{dx, dy, {}};
  Value copies = Value::array();
  std::vector<om::ChartId> made;
  for (const auto& id : keys) {
    std::string fresh = known_->ids ? known_->ids() : id + "-copy";
    made.push_back(known_->pick(fresh));
    copies.push_back(Value::object({{"chart_ref", Value(fresh)}, {"from", Value(id)}}));
    c.pairs.emplace_back(id, std::move(fresh));
  }
  known_->set_selection(made);
  known_->pending = std::move(c);
  return std::pair{made, Value::object({{"by_pt", by_pt(dx, dy)}, {"copies", std::move(copies)}})};
}

std::optional<std::pair<float, float>> MacHost::pill_size(std::string_view text, float k) {
  const double w = coretext::ui_text_width(text, 600, 11.0 * k);
  return std::pair{static_cast<float>(14.0 * k + w), static_cast<float>(20.85 * k)};
}

std::optional<float> MacHost::text_width(std::string_view text, std::int32_t weight, float size) {
  const auto w = static_cast<std::uint16_t>(std::clamp(weight, 1, 1000));
  return static_cast<float>(coretext::ui_text_width(text, w, size));
}

double MacHost::now_ms() { return plv_pptx_ui::platform::now_ms(); }

std::optional<om::EditedText> MacHost::edited_text() {
  if (!slot_ || !slot_->text_edit) return std::nullopt;
  const auto& edit = *slot_->text_edit;
  om::EditedText out;
  out.chart_key = slot_->current;
  out.element_key = edit.element;
  out.text = edit.text;
  out.font_size = edit.font_size;
  out.style = edit.style;
  return out;
}

void MacHost::set_text_bar(const std::vector<om::TextBarBox>& boxes) {
  if (!slot_ || !slot_->text_edit) return;
  auto& kept = slot_->text_edit->buttons;
  kept.clear();
  for (const auto& b : boxes) kept.push_back({b.name, b.x0, b.y0, b.x1, b.y1});
}

}  // namespace plv_pptx_mac_helper::overlay
