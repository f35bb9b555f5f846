// The ribbon's exports for new charts and the account: inserting a chart of
// the chosen type, redrawing the selected chart, the thumbnail pane, and the
// sign-in state with its watch, which tells the VBA when it changes.
#include <cstdio>
#include <cstdlib>

#include "plv_base/utf8.h"
#include "plvmac/bridge.h"
#include "plvmac/overlay.h"
#include "plvmac/platform.h"
#include "plvmac/plvmac.h"

namespace plvmac {
namespace {

// Used for one chart: plvmac_insert() takes it and clears it.
std::optional<std::string> g_insert_type;
// -1 until the helper has given a state.
long long g_signed_in = -1;
std::string g_sign_in_code, g_insert_tip;
bool g_watching = false;
bool g_thumbs = false;

// The state of a "U" answer, keeping its code and tip; -1 without one.
long long ask_signed_in(const std::string& request) {
  auto answer = req_within(request, 250);
  if (!answer) return -1;
  // Read from the first line by position: in "U\t2\tx\tcode\ttip" field 1 is the state, 3 the code
  // and 4 the tip. A line too short for the code or the tip empties it; a missing or unfit answer
  // leaves both as they were.
  const auto fields = split_at(answer->substr(0, answer->find('\n')), '\t');
  if (fields.size() <= 2 || fields[0] != "U") return -1;
  const long long state = std::atoll(fields[1].c_str());
  g_sign_in_code = fields.size() >= 4 ? fields[3] : std::string();
  g_insert_tip = fields.size() >= 5 ? fields[4] : std::string();
  // A state other than 1 or 2 counts as 0.
  return state == 1 || state == 2 ? state : 0;
}

void watch_tick() {
  // Copied first, since ask_signed_in() overwrites both; the comparison below needs the old
  // values.
  const std::string code = g_sign_in_code, tip = g_insert_tip;
  const long long now = ask_signed_in("au");
  if (now != -1 && (now != g_signed_in || code != g_sign_in_code || tip != g_insert_tip)) {
    log_event("\"ev\":\"signed_in\",\"on\":" + std::to_string(now));
    g_signed_in = now;
    if (has_callback()) (void)call_vba(19, now);
  }
}

// Each timer fires once and sets the next after its tick has ended, so ticks cannot pile up behind
// a slow helper.
void schedule_watch() {
  platform::timer_after(2000, [] {
    watch_tick();
    schedule_watch();
  });
}

void start_watch() {
  if (g_watching) return;
  g_watching = true;
  schedule_watch();
}

// Writes a chart answer for the VBA; the codes of the insert and redraw exports.
long long hand_over(const std::optional<std::string>& answer, const char* event, double start_ms) {
  // The answer must hold a value, which both callers check. The file is written first: if that
  // fails, nothing has been parsed and the state stays as it was.
  if (!write_atomic("write.txt", *answer)) return -2;
  (void)parse(answer);
  ov().ops.reset();
  char buf[96];
  std::snprintf(buf, sizeof buf, "\"ev\":\"%s\",\"helper\":%.3f", event,
                platform::now_ms() - start_ms);
  log_event(buf);
  return 1;
}

}  // namespace

void reset_insert() {
  g_insert_type.reset();
  g_signed_in = -1;
  g_sign_in_code.clear();
  g_insert_tip.clear();
  g_watching = false;  // its timer goes with the rest
  g_thumbs = false;
}

// An empty name counts as no choice.
void set_insert_type(std::optional<std::string> type) {
  if (type && type->empty()) type.reset();
  g_insert_type = std::move(type);
}

bool thumbnails_active() { return g_thumbs; }
void clear_thumbnails() { g_thumbs = false; }

}  // namespace plvmac

using namespace plvmac;

extern "C" {

long long plvmac_insert(double width, double height) {
  if (width > 0) ov().slide_width = width;
  char nums[80];
  std::snprintf(nums, sizeof nums, "%.3f\t%.3f", width, height);
  const std::string type = g_insert_type.value_or("");
  // Cleared before the request, so a failed insert does not pass its type on to the next one.
  g_insert_type.reset();
  const double t0 = platform::now_ms();
  auto answer = req_within(std::string("new\t") + nums + "\t" + type, 250);
  if (!answer || answer->rfind("E\t", 0) == 0) return -1;
  return hand_over(answer, "insert", t0);
}

long long plvmac_insert_type(const char* type) {
  set_insert_type(type ? std::optional<std::string>(type) : std::nullopt);
  return 1;
}

// A missing or "E" answer still goes to parse() before -1 is returned.
long long plvmac_redraw(void) {
  const State& s = state();
  const double t0 = platform::now_ms();
  auto answer = req_within("redraw\t" + s.id + "\t" + s.version, 250);
  if (!answer || answer->rfind("E\t", 0) == 0) {
    (void)parse(answer);
    return -1;
  }
  return hand_over(answer, "redraw", t0);
}

long long plvmac_pane(long long flag) {
  const bool thumbs = flag != 0;
  if (thumbs != g_thumbs) log_event("\"ev\":\"pane\",\"thumbnails\":" + std::to_string(flag));
  g_thumbs = thumbs;
  return 0;
}

long long plvmac_signed_in(void) {
  const long long now = ask_signed_in("au");
  // Stored here, so the watch does not report to the VBA a state this call already returns.
  if (now != -1) g_signed_in = now;
  start_watch();
  return now == -1 ? 0 : now;
}

// Leaves g_signed_in alone: if the state differs after this, the next watch tick sees it and calls
// the VBA.
long long plvmac_sign_in(void) {
  const long long now = ask_signed_in("au\tbegin");
  start_watch();
  return now;
}

long long plvmac_sign_in_code(void) {
  (void)write_atomic("signin-code.txt", g_sign_in_code);
  // The text travels in the file, the result is its length in UTF-16 units: a character beyond
  // U+FFFF counts as two.
  return static_cast<long long>(plv_base::utf8::utf16_length(g_sign_in_code));
}

long long plvmac_insert_tip(void) {
  (void)write_atomic("insert-tip.txt", g_insert_tip);
  return static_cast<long long>(plv_base::utf8::utf16_length(g_insert_tip));
}

}  // extern "C"
