// The web chart picker's panel: files of the "plvpicker" scheme from the
// helper's "wp asset", the page's messages through "wp msg", the poll for
// the replies of the page's account requests, and the action lines of the
// helper's answers.
#include "plvmac/webpicker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "plvmac/bridge.h"
#include "plvmac/kit.h"
#include "plvmac/plvmac.h"

namespace plvmac::webpicker {
namespace {

// What the picker remembers between calls. `built` means the web view exists, `ready` that the
// page has said hello, and `off` sends each later open to the native panel until `reset`. A timer
// value of 0 means none is pending.
struct Picker {
  bool built = false, ready = false, off = false;
  long start_timer = 0, poll_timer = 0;
  double opened_at = 0;
};
Picker& picker() {
  static Picker p;
  return p;
}

// The natively drawn "New chart" window, a kit panel.
long long open_native() { return kit::open("ip", "New chart"); }

void stop_start_timer() {
  if (picker().start_timer) platform::timer_cancel(picker().start_timer);
  picker().start_timer = 0;
}

void stop_poll() {
  if (picker().poll_timer) platform::timer_cancel(picker().poll_timer);
  picker().poll_timer = 0;
}

// The next tick is armed before the helper is asked, so that an "N" line in the answer can still
// cancel it; armed afterwards, it would undo that stop.
void poll_tick() {
  picker().poll_timer = platform::timer_after(kPollEveryMs, poll_tick);
  apply(req_within("wp\tpoll", 250));
}

// Repeated "N" lines must not start a second chain of ticks, so a pending timer is left alone.
void start_poll() {
  if (!picker().poll_timer) picker().poll_timer = platform::timer_after(kPollEveryMs, poll_tick);
}

void reveal() {
  const auto visible = platform::visible_frame();
  const auto reference = platform::window_frame();
  if (visible)
    platform::web_show(place(reference.value_or(*visible), *visible));
  else if (reference)
    platform::web_show(place(*reference, *reference));
  else
    platform::web_show({0, 0, kWidth, kHeight});
}

// `argument` is pasted in as JavaScript source, so it must be a complete expression. A page that
// has not defined `plvReceive` yet ignores the call.
void send_to_page(const std::string& argument) {
  platform::web_eval("window.plvReceive && window.plvReceive(" + argument + ")");
}

// The id is cleared first because this timer has already fired, and `close` would otherwise cancel
// it.
void hello_missing() {
  picker().start_timer = 0;
  log_event("\"ev\":\"web_picker_failed\",\"why\":\"no hello in 8 s\"");
  picker().off = true;
  close();
  (void)open_native();
}

void script_done(const char* result, const char* error) {
  (void)write_atomic("wp-reply.txt", error ? std::string("error: ") + error
                                           : std::string(result ? result : "(null)"));
}

bool begins(const std::string& line, const char* head) { return line.rfind(head, 0) == 0; }

}  // namespace

// Splits "W", tab, content type, newline, body; any other answer yields a default File. For
// example "W\ttext/css\na{}\nT\t5\n" gives the type "text/css" and the body "a{}\n".
File file_of(const std::optional<std::string>& answer) {
  if (!answer || !begins(*answer, "W\t")) return {};
  const std::size_t lf = answer->find('\n');
  if (lf == std::string::npos) return {};
  File f;
  f.status = 200;
  f.content_type = answer->substr(2, lf - 2);
  f.body = answer->substr(lf + 1);
  // The timing line that ends every answer is the helper's, not the file's.
  const std::size_t t = f.body.rfind("\nT\t");
  if (t != std::string::npos) {
    // Only a "T" line that is the very last is cut off; one with more text after it belongs to the
    // file.
    const std::size_t next = f.body.find('\n', t + 1);
    if (next == std::string::npos || next == f.body.size() - 1) f.body.resize(t + 1);
  }
  return f;
}

std::string path_of_url(const std::string& url) {
  std::string rest = url;
  if (const std::size_t scheme = rest.find("://"); scheme != std::string::npos) {
    rest = rest.substr(scheme + 3);
    const std::size_t slash = rest.find('/');
    rest = slash == std::string::npos ? std::string() : rest.substr(slash);
  }
  rest = rest.substr(0, rest.find_first_of("?#"));
  const std::size_t first = rest.find_first_not_of('/');
  if (first == std::string::npos) return "index.html";
  rest = rest.substr(first);
  rest.erase(rest.find_last_not_of('/') + 1);
  return rest;
}

// Centres the panel on `reference`, then keeps it 24 inside `visible`. With a visible width of
// 1440 from x 0 and a panel 600 wide, x stays between 24 and 816. Capping the size at 48 less than
// the visible frame keeps the lower bound from passing the upper.
platform::Rect place(const platform::Rect& reference, const platform::Rect& visible) {
  platform::Rect r;
  r.w = std::min(kWidth, visible.w - 48);
  r.h = std::min(kHeight, visible.h - 48);
  const double cx = reference.x + reference.w / 2, cy = reference.y + reference.h / 2;
  r.x = std::max(visible.x + 24,
                 std::min(std::round(cx - r.w / 2), visible.x + visible.w - 24 - r.w));
  r.y = std::max(visible.y + 24,
                 std::min(std::round(cy - r.h / 2), visible.y + visible.h - 24 - r.h));
  return r;
}

long long open() {
  Picker& p = picker();
  if (p.off) return open_native();
  if (!p.built) {
    if (!platform::web_create(kWidth, kHeight, "New chart", serve, receive)) {
      // A host without a web view has the native picker only.
      log_event("\"ev\":\"web_picker_failed\",\"why\":\"no web view\"");
      p.off = true;
      return open_native();
    }
    p.built = true;
  }
  p.opened_at = platform::now_ms();
  // A page that said hello stays loaded while hidden, so it is only told to show; the panel
  // appears once an "S" line reaches `apply`.
  if (p.ready) {
    send_to_page("{t:'show'}");
    log_event("\"ev\":\"web_picker_reopen\"");
    return 1;
  }
  // Opening again while the hello is awaited neither reloads the page nor extends its deadline.
  if (!p.start_timer) {
    platform::web_load(kEntry);
    p.start_timer = platform::timer_after(kHelloWithinMs, hello_missing);
  }
  log_event("\"ev\":\"web_picker_open\"");
  return 1;
}

void apply(const std::optional<std::string>& answer) {
  if (!answer) return;
  for (const std::string& line : split_at(*answer, '\n')) {
    if (begins(line, "P\t")) {
      send_to_page(line.substr(2));
    } else if (begins(line, "I\t")) {
      set_insert_type(line.substr(2));
      close();
      // The VBA call waits for the main queue, so it runs outside the page's message or the poll
      // that brought this line. The callback may be gone by then, hence the check inside.
      platform::queue_main([] {
        if (has_callback()) (void)call_vba(21, 0);
      });
    } else if (line == "C") {
      close();
    } else if (line == "S") {
      // A page that started after its start timer fired has been given up
      // for the native picker: it must not show itself over it.
      if (picker().off) continue;
      char buf[80];
      std::snprintf(buf, sizeof buf, "\"ev\":\"web_picker_shown\",\"ms\":%.0f",
                    platform::now_ms() - picker().opened_at);
      log_event(buf);
      reveal();
    } else if (line == "D") {
      platform::web_drag();
    } else if (begins(line, "O\t")) {
      const std::string url = line.substr(2);
      // Any address that is not https is dropped silently.
      if (begins(url, "https://")) (void)platform::open_url(url);
    } else if (begins(line, "N\t")) {
      // Text that is not a number counts as 0 and stops the poll.
      if (std::atol(line.c_str() + 2) < 1)
        stop_poll();
      else
        start_poll();
    }
  }
}

// Hides without unloading: `built` and `ready` survive, so the next `open` reuses the page.
void close() {
  stop_poll();
  stop_start_timer();
  if (picker().built) platform::web_hide();
}

void serve(long task, const char* url) {
  try {
    const std::string path = path_of_url(url ? url : "");
    const File f = file_of(req_within("wp\tasset\t" + path, 3000));
    platform::web_answer(task, f.status, f.content_type, f.body);
  } catch (...) {
    log_event("\"ev\":\"web_picker_asset_error\"");
  }
}

void receive(const char* protocol, const char* json) {
  try {
    if (!protocol || std::string(protocol) != "plvpicker") return;
    if (!json || json[0] != '{') return;
    const std::string text = json;
    // The hello is matched as exact text, without spaces around the colon. It stops the start
    // timer before the helper is asked, and is then forwarded like any other message.
    if (!picker().ready && text.find("\"t\":\"hello\"") != std::string::npos) {
      picker().ready = true;
      stop_start_timer();
    }
    apply(req_within("wp\tmsg\t" + text, 250));
  } catch (...) {
    log_event("\"ev\":\"web_picker_message_error\"");
  }
}

// Returns -1 without a script or panel, else 1 if the panel is visible and 2 if hidden. The result
// comes later through `script_done`; the old reply is removed first so it cannot be mistaken for
// the new one.
long long test_script(const char* script) {
  if (!script || !picker().built) return -1;
  std::remove(path_of("wp-reply.txt").c_str());
  platform::web_eval(script, script_done);
  return platform::web_visible() ? 1 : 2;
}

Status status() {
  const Picker& p = picker();
  return {p.built, p.ready, p.off, p.start_timer != 0, p.poll_timer != 0};
}

void reset() {
  // Must come before the state is cleared, since it needs the timer ids and `built`.
  close();
  picker() = Picker{};
}

}  // namespace plvmac::webpicker

// Exceptions must not cross the C boundary, so a failure becomes -1.
extern "C" long long plvmac_insert_from(void) {
  try {
    return plvmac::webpicker::open();
  } catch (...) {
    return -1;
  }
}
