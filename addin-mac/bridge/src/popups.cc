#include "plvmac/popups.h"

#include <cmath>
#include <cstdlib>

#include "plvmac/bridge.h"
#include "plvmac/overlay.h"

namespace plvmac {
namespace {

PopupView& pop_state() {
  static PopupView v;
  return v;
}

bool pop_starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::optional<double> pop_number(const std::string& f) {
  if (f.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(f.c_str(), &end);
  if (*end || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string pop_point_text(double wx, double wy) {
  const auto [x, y] = overlay_pixels(wx, wy);
  return std::to_string(x) + "\t" + std::to_string(y);
}

// The overlay's own size in pixels with its backing scale: the area a popup
// stays inside.
std::string pop_work_text() {
  const auto f = platform::slide_view_frame();
  const double b = platform::backing();
  const long w = f ? static_cast<long>(f->w * b) : 0, h = f ? static_cast<long>(f->h * b) : 0;
  char scale[32];
  std::snprintf(scale, sizeof scale, "%.3f", b);
  return "0\t0\t" + std::to_string(w) + "\t" + std::to_string(h) + "\t" + scale;
}

void pop_refresh() { pop_answer(req_within("pr\t" + id_version(), 250)); }

// A pick's result: a chart write is committed; then the helper says whether
// the popup stays.
void pop_after(const std::optional<std::string>& answer, double t0) {
  if (answer && !pop_starts(*answer, "X\n") && !pop_starts(*answer, "Q\t"))
    commit(answer, "popup", t0);
  pop_refresh();
}

}  // namespace

const PopupView& popup_view() { return pop_state(); }
bool popup_open() { return !pop_state().ops.empty(); }

platform::Rect pop_window_rect(double x0, double y0, double x1, double y1) {
  const auto f = platform::slide_view_frame();
  const double b = platform::backing() > 0 ? platform::backing() : 1;
  if (!f) return {};
  return platform::Rect{f->x + x0 / b, f->y + f->h - y1 / b, (x1 - x0) / b, (y1 - y0) / b};
}

void pop_answer(const std::optional<std::string>& answer) {
  PopupView& v = pop_state();
  const double t0 = platform::now_ms();
  std::vector<std::string> ops;
  std::vector<PopTarget> targets;
  platform::Rect rect = v.rect;
  if (answer && !pop_starts(*answer, "E\t") && !pop_starts(*answer, "X\n")) {
    for (const auto& l : split_at(*answer, '\n')) {
      if (pop_starts(l, "o\t")) {
        ops.push_back(l);
        continue;
      }
      const bool bounds = pop_starts(l, "P\t"), target = pop_starts(l, "p\t");
      if (!bounds && !target) continue;
      const auto f = split_at(l, '\t');
      const std::size_t at = target ? 2 : 1;
      if (f.size() < at + 4) continue;
      const auto x0 = pop_number(f[at]), y0 = pop_number(f[at + 1]), x1 = pop_number(f[at + 2]),
                 y1 = pop_number(f[at + 3]);
      if (!x0 || !y0 || !x1 || !y1) continue;
      const platform::Rect r = pop_window_rect(*x0, *y0, *x1, *y1);
      if (bounds)
        rect = r;
      else
        targets.push_back(PopTarget{f[1], r});
    }
  }
  v.ops = std::move(ops);
  v.targets = v.ops.empty() ? std::vector<PopTarget>{} : std::move(targets);
  v.rect = v.ops.empty() ? platform::Rect{} : rect;
  log_event("\"ev\":\"popup\",\"ops\":" + std::to_string(v.ops.size()) +
            ",\"helper_ms\":" + std::to_string(static_cast<long>(platform::now_ms() - t0)));
  // The popup is part of the overlay's picture: paint it again.
  ov().needs_display = true;
  redraw();
  write_targets();
}

bool pop_context(const std::string& element, double wx, double wy) {
  const auto answer = req_within("pc\t" + id_version() + "\t" + element + "\t" +
                                     pop_point_text(wx, wy) + "\t" + pop_work_text(),
                                 250);
  // A helper without overlay popups refuses the word itself.
  if (answer && pop_starts(*answer, "E\t") &&
      answer->find("does not have yet") != std::string::npos)
    return false;
  pop_answer(answer);
  return true;
}

bool pop_pointer(const plvmac_event& e) {
  if (!popup_open()) return false;
  PopupView& v = pop_state();
  if (e.type == PLVMAC_MOUSE_MOVED) {
    if (!v.rect.contains(e.x, e.y)) return false;
    pop_answer(req_within("ph\t" + pop_point_text(e.x, e.y), 250));
    return true;
  }
  if (e.type != PLVMAC_LEFT_DOWN && e.type != PLVMAC_RIGHT_DOWN) return false;
  const bool inside = v.rect.contains(e.x, e.y);
  const double t0 = platform::now_ms();
  const auto answer = req_within("pp\t" + id_version() + "\t" + pop_point_text(e.x, e.y), 250);
  log_event(std::string("\"ev\":\"popup_press\",\"inside\":") + (inside ? "1" : "0") +
            ",\"ran\":" + (answer && !pop_starts(*answer, "X\n") ? "1" : "0") +
            ",\"helper_ms\":" + std::to_string(static_cast<long>(platform::now_ms() - t0)));
  ov().eat_up = e.type == PLVMAC_RIGHT_DOWN ? 2 : 1;
  pop_after(answer, t0);
  return true;
}

void pop_key(const std::string& name) { pop_answer(req_within("pk\t" + name, 250)); }

void pop_return() {
  const double t0 = platform::now_ms();
  const auto answer = req_within("pe\t" + id_version(), 250);
  log_event(std::string("\"ev\":\"popup_return\",\"ran\":") +
            (answer && !pop_starts(*answer, "X\n") ? "1" : "0"));
  pop_after(answer, t0);
}

void pop_close() {
  if (popup_open()) pop_answer(req_within("px", 250));
}

}  // namespace plvmac
