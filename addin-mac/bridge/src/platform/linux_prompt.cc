// The text prompt panel through the host's table: the host draws and runs
// the panel the library laid out.
#include "plvmac/platform.h"

namespace plvmac::platform {

namespace {
void prompt_rect(const Rect& r, double out[4]) {
  out[0] = r.x;
  out[1] = r.y;
  out[2] = r.w;
  out[3] = r.h;
}
}  // namespace

bool prompt_show(long id, const std::string& title, const std::string& prompt,
                 const std::string& text, const Rect& frame, const std::optional<Rect>& label,
                 const Rect& field, const Rect& ok, const Rect& cancel,
                 void (*answer)(long id, int accepted, const char* text)) {
  auto* h = host();
  if (!h || !h->ask_text) return false;
  double f[4], l[4] = {0, 0, 0, 0}, fd[4], o[4], c[4];
  prompt_rect(frame, f);
  if (label) prompt_rect(*label, l);
  prompt_rect(field, fd);
  prompt_rect(ok, o);
  prompt_rect(cancel, c);
  return h->ask_text(id, title.c_str(), prompt.c_str(), text.c_str(), f, l, fd, o, c, answer) == 1;
}

void prompt_close(long id) {
  auto* h = host();
  if (h && h->ask_close) h->ask_close(id);
}

}  // namespace plvmac::platform
