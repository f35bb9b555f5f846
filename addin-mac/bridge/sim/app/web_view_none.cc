// The picker's web view where the program is built without a web engine:
// the engine never starts, so the program's stand-in view is used.
#include "web_view.h"

namespace plvmac_sim::web {

bool start(std::string& why) {
  why = "built without a web engine";
  return false;
}
bool active() { return false; }
int create(double, double, const char*, void (*)(long, const char*),
           void (*)(const char*, const char*)) {
  return 0;
}
void load(const char*) {}
void eval(const char*, void (*done)(const char*, const char*)) {
  if (done) done(nullptr, "no web engine");
}
void answer(long, int, const char*, const char*, unsigned long) {}
void show(const double*) {}
void hide() {}
int visible() { return 0; }
void pump() {}
bool eval_wait(const std::string&, double, std::string& out) {
  out = "no web engine";
  return false;
}
bool click(double, double) { return false; }
bool snapshot(const std::string&, double, std::string& why) {
  why = "no web engine";
  return false;
}
std::size_t message_count() { return 0; }
std::string message_at(std::size_t) { return {}; }

}  // namespace plvmac_sim::web
