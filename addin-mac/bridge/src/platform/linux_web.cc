// The web picker's share of the host table: its view, its panel and the
// frames it is placed by. Every entry may be missing; a host without a web
// view leaves the picker to the natively drawn window.
#include "plvmac/platform.h"

namespace plvmac::platform {

bool web_create(double width, double height, const std::string& title,
                void (*serve)(long task, const char* url),
                void (*message)(const char* protocol, const char* json)) {
  auto* h = host();
  return h && h->web_create && h->web_load && h->web_eval && h->web_answer && h->web_show &&
         h->web_hide && h->web_create(width, height, title.c_str(), serve, message) == 1;
}

void web_load(const std::string& url) {
  if (auto* h = host(); h && h->web_load) h->web_load(url.c_str());
}

void web_eval(const std::string& script, void (*done)(const char* result, const char* error)) {
  if (auto* h = host(); h && h->web_eval) h->web_eval(script.c_str(), done);
}

void web_answer(long task, int status, const std::string& content_type, const std::string& body) {
  if (auto* h = host(); h && h->web_answer)
    h->web_answer(task, status, content_type.c_str(), body.data(), body.size());
}

void web_show(const Rect& frame) {
  const double f[4] = {frame.x, frame.y, frame.w, frame.h};
  if (auto* h = host(); h && h->web_show) h->web_show(f);
}

void web_hide() {
  if (auto* h = host(); h && h->web_hide) h->web_hide();
}

bool web_visible() {
  auto* h = host();
  return h && h->web_visible && h->web_visible() == 1;
}

void web_drag() {
  if (auto* h = host(); h && h->web_drag) h->web_drag();
}

namespace {
std::optional<Rect> host_frame_of(int (*get)(double[4])) {
  double f[4] = {0, 0, 0, 0};
  if (!get || get(f) != 1) return std::nullopt;
  return Rect{f[0], f[1], f[2], f[3]};
}
}  // namespace

std::optional<Rect> window_frame() {
  auto* h = host();
  return h ? host_frame_of(h->window_frame) : std::nullopt;
}

std::optional<Rect> visible_frame() {
  auto* h = host();
  return h ? host_frame_of(h->visible_frame) : std::nullopt;
}

bool open_url(const std::string& url) {
  auto* h = host();
  return h && h->open_url && h->open_url(url.c_str()) == 1;
}

}  // namespace plvmac::platform
