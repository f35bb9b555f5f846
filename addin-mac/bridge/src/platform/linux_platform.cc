/*
 * Provides the clock, deferred work and window queries on Linux, mostly by forwarding to functions
 * exported by the host process. host() looks the table up once, and the wrappers that use it check
 * both the table and the entry, so a missing one gives a neutral default. Work passed to
 * timer_after, queue_main and add_poller waits in function-local statics until run_main_queue is
 * called; nothing here runs it earlier. These containers have no lock, so they must be used from
 * one thread.
 */
#include <dlfcn.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <vector>

#include "plvmac/platform.h"

namespace plvmac::platform {

namespace {
// Being a local static, the queue is built on first use, so it works even when called during
// another file's static initialisation.
std::deque<std::function<void()>>& queue() {
  static std::deque<std::function<void()>> q;
  return q;
}
}  // namespace

double now_ms() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC_RAW, &ts);
  double offset = 0;
  // Tests move the clock forward to pass the start spacing without waiting.
  if (const char* o = std::getenv("PLVMAC_CLOCK_OFFSET_MS")) offset = std::atof(o);
  // Seconds and nanoseconds join into fractional milliseconds: 2 s and 500000000 ns give 2500.0.
  // The raw monotonic clock ignores changes to the wall clock, so deadlines compare correctly, but
  // the value is no time of day.
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6 + offset;
}

std::string home_dir() {
  const char* h = std::getenv("HOME");
  return h ? h : "/tmp";
}

std::string app_scripts_dir() {
  // Inside a sandbox container HOME points below the real home, so the path is cut there:
  // /Users/a/Library/Containers/x/Data becomes /Users/a. The result is empty unless the directory
  // exists.
  std::string home = home_dir();
  auto at = home.find("/Library/Containers/");
  if (at != std::string::npos) home = home.substr(0, at);
  const std::string d = home + "/Library/Application Scripts/com.microsoft.Powerpoint";
  struct stat st {};
  return ::stat(d.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? d : std::string();
}

ScriptResult run_script(const std::string& path, const std::string& handler,
                        const std::string& argument) {
  using HostRun = int (*)(const char*, const char*, const char*, char*, unsigned long);
  auto run = reinterpret_cast<HostRun>(::dlsym(RTLD_DEFAULT, "plvmac_host_run_script"));
  if (!run) return {"", -1};
  std::vector<char> out(65536, '\0');
  const int code = run(path.c_str(), handler.c_str(), argument.c_str(), out.data(), out.size());
  // The last byte is forced to zero so that building the string stops inside the buffer even if
  // the host filled it all. Text that comes with a nonzero code is dropped.
  out.back() = '\0';
  return {code == 0 ? std::string(out.data()) : std::string(), code};
}

std::vector<std::function<void()>>& pollers() {
  static std::vector<std::function<void()>> p;
  return p;
}

void add_poller(std::function<void()> poll) { pollers().push_back(std::move(poll)); }

void queue_main(std::function<void()> block) { queue().push_back(std::move(block)); }

namespace {
// The deadline is an absolute now_ms() value, not a remaining delay.
struct Timer {
  long id;
  double due;
  std::function<void()> block;
};
std::vector<Timer>& timers() {
  static std::vector<Timer> t;
  return t;
}
long g_next_timer = 1;

// Timers that are due, in order of their deadlines (the earlier scheduled
// first on a tie), each taken out before it runs so it may schedule again.
long run_due_timers() {
  long n = 0;
  // The time is read once for the whole pass. A block that runs at 1000 and schedules itself 5 ms
  // ahead is due after that reading, so it waits for a later pass instead of keeping this loop
  // alive.
  const double now = now_ms();
  while (true) {
    // The search starts afresh after each block, because a block may add or cancel timers and so
    // invalidate iterators.
    auto& t = timers();
    auto best = t.end();
    // New timers are appended and the comparison is strict, so the first one found keeps its place
    // on equal deadlines.
    for (auto it = t.begin(); it != t.end(); ++it)
      if (it->due <= now && (best == t.end() || it->due < best->due)) best = it;
    if (best == t.end()) return n;
    auto block = std::move(best->block);
    t.erase(best);
    block();
    ++n;
  }
}
}  // namespace

long timer_after(double ms, std::function<void()> block) {
  const long id = g_next_timer++;
  // A negative delay counts as zero: the timer is due at once but still waits for run_main_queue.
  timers().push_back({id, now_ms() + (ms > 0 ? ms : 0), std::move(block)});
  return id;
}

// An unknown id is ignored. A running timer has already left the list, so cancelling it from its
// own block does nothing.
void timer_cancel(long id) {
  auto& t = timers();
  for (auto it = t.begin(); it != t.end(); ++it)
    if (it->id == id) {
      t.erase(it);
      return;
    }
}

long timers_pending() { return static_cast<long>(timers().size()); }

// Pollers stay registered and timer ids keep counting, so an old id cannot match a timer made
// afterwards.
void drop_pending() {
  timers().clear();
  queue().clear();
}

const plvmac_host* host() {
  // The lookup runs once and its result is kept, null included, so a host that exports the table
  // after the first call is not noticed.
  static const plvmac_host* table = [] {
    auto fn = reinterpret_cast<plvmac_host_table_fn>(::dlsym(RTLD_DEFAULT, "plvmac_host_table"));
    return fn ? fn() : nullptr;
  }();
  return table;
}

int document_window() {
  auto* h = host();
  return h && h->document_window ? h->document_window() : 0;
}

int key_window() {
  auto* h = host();
  return h && h->key_window ? h->key_window() : 0;
}

std::optional<Rect> slide_view_frame() {
  auto* h = host();
  double f[4] = {0, 0, 0, 0};
  if (!h || !h->slide_view || !h->slide_view(f)) return std::nullopt;
  return Rect{f[0], f[1], f[2], f[3]};
}

std::vector<Layer> slide_layers() {
  constexpr int kMax = 256;
  auto* h = host();
  if (!h || !h->slide_layers) return {};
  std::vector<double> rects(4 * kMax, 0.0);
  std::vector<int> hidden(kMax, 0);
  // The host's count is clamped to what the arrays hold: -1 gives no layers and 300 gives 256.
  const int n = std::min(kMax, std::max(0, h->slide_layers(rects.data(), hidden.data(), kMax)));
  std::vector<Layer> out;
  for (int i = 0; i < n; ++i) {
    // Each layer takes four doubles, so layer 2 starts at rects[8].
    const double* r = &rects[static_cast<std::size_t>(i) * 4];
    out.push_back({Rect{r[0], r[1], r[2], r[3]}, hidden[static_cast<std::size_t>(i)] != 0});
  }
  return out;
}

double backing() {
  auto* h = host();
  const double b = h && h->backing_scale ? h->backing_scale() : 1;
  // Zero, negative, NaN and values from 16 up become 1, so callers can divide by the result.
  return b > 0 && b < 16 ? b : 1;
}

bool left_button_down() {
  auto* h = host();
  return h && h->left_button_down && h->left_button_down();
}

std::optional<std::string> frontmost_app() {
  // A bundle identifier is short; a longer answer is a host's mistake.
  using Front = long (*)(char*, unsigned long);
  auto fn = reinterpret_cast<Front>(::dlsym(RTLD_DEFAULT, "plvmac_host_front_app"));
  if (!fn) return std::nullopt;
  char buf[256] = {};
  const long n = fn(buf, sizeof buf);
  // At most 255 bytes are accepted. The string is built from the returned length and does not rely
  // on a terminator.
  if (n <= 0 || n >= static_cast<long>(sizeof buf)) return std::nullopt;
  return std::string(buf, static_cast<std::size_t>(n));
}

std::pair<double, double> pointer() {
  auto* h = host();
  double xy[2] = {0, 0};
  if (h && h->pointer) h->pointer(xy);
  return {xy[0], xy[1]};
}

void overlay_display(const std::uint32_t* pixels, int width, int height) {
  auto* h = host();
  if (h && h->overlay_display) h->overlay_display(pixels, width, height);
}

void set_cursor(const char* name) {
  auto* h = host();
  if (h && h->set_cursor) h->set_cursor(name);
}

void show_tip(const std::string* text, double x, double y) {
  auto* h = host();
  if (h && h->show_tip) h->show_tip(text ? text->c_str() : nullptr, x, y);
}

std::optional<long> popup_menu(const std::string& items, double x, double y) {
  auto* h = host();
  if (!h || !h->popup_menu) return std::nullopt;
  const long tag = h->popup_menu(items.c_str(), x, y);
  // Tag 0 is a valid choice; only negative tags mean that nothing was picked.
  if (tag < 0) return std::nullopt;
  return tag;
}

bool colour_panel(const std::optional<std::array<double, 3>>& start,
                  void (*closed)(int changed, const double rgb[3])) {
  auto* h = host();
  if (!h || !h->colour_panel) return false;
  return h->colour_panel(start ? start->data() : nullptr, closed) == 1;
}

std::optional<std::array<double, 20>> contrast_colours() {
  auto* h = host();
  std::array<double, 20> c{};
  if (!h || !h->contrast_colours || h->contrast_colours(c.data()) != 1) return std::nullopt;
  return c;
}

void install_monitor(int (*handler)(const plvmac_event*)) {
  auto* h = host();
  if (h && h->install_monitor) h->install_monitor(handler);
}

void observe(void (*changed)(const char*)) {
  auto* h = host();
  if (h && h->observe) h->observe(changed);
}

double double_click_ms() { return 500; }

long run_macro(const std::string& name, bool wait, double timeout_ms) {
  auto* h = host();
  if (!h || !h->run_macro) return -1;
  return h->run_macro(name.c_str(), wait ? 1 : 0, timeout_ms);
}

namespace {
// The lines a host function writes into a buffer of `cap` bytes.
template <typename Fill>
std::vector<std::string> host_lines(unsigned long cap, Fill fill) {
  std::vector<char> buf(cap, '\0');
  // The returned length is not trusted beyond the buffer: 5000 for a cap of 4096 is read as 4095.
  // The cap must be at least 1, or the subtraction wraps.
  const unsigned long n = std::min<unsigned long>(fill(buf.data(), cap), cap - 1);
  std::vector<std::string> lines;
  std::size_t start = 0;
  const std::string text(buf.data(), n);
  while (start < text.size()) {
    auto nl = text.find('\n', start);
    // A last line without a newline still counts, while a final newline adds no empty line:
    // "a\n\nb\n" gives "a", "" and "b".
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}
}  // namespace

std::vector<MenuItem> main_menu() {
  // A menu bar is a few hundred items; the bound keeps a host's mistake
  // from growing without end.
  auto* h = host();
  if (!h || !h->main_menu) return {};
  std::vector<MenuItem> items;
  auto fill = [h](char* out, unsigned long cap) { return h->main_menu(out, cap); };
  for (const std::string& line : host_lines(256 * 1024, fill)) {
    const auto t1 = line.find('\t');
    // A line holds title, key and modifiers split by tabs, the last two optional. "Copy\tc\t8"
    // gives title Copy, key c and mods 8; a line without tabs is all title.
    const auto t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
    MenuItem item;
    item.title = line.substr(0, t1);
    if (t1 != std::string::npos)
      item.key = line.substr(t1 + 1, t2 == std::string::npos ? t2 : t2 - t1 - 1);
    if (t2 != std::string::npos) item.mods = std::strtoul(line.c_str() + t2 + 1, nullptr, 10);
    items.push_back(std::move(item));
  }
  return items;
}

std::vector<std::string> accessibility_labels(double x, double y) {
  auto* h = host();
  if (!h || !h->accessibility_labels) return {};
  auto lines = host_lines(4096, [h, x, y](char* out, unsigned long cap) {
    return h->accessibility_labels(x, y, out, cap);
  });
  if (lines.size() > 3) lines.resize(3);
  return lines;
}

bool perform_menu_item(std::size_t index) {
  auto* h = host();
  // The bound is tested before the cast, so a huge index cannot wrap into a valid int.
  return h && h->perform_menu_item && index <= 1000000 &&
         h->perform_menu_item(static_cast<int>(index)) == 1;
}

long run_main_queue() {
  long n = run_due_timers();
  // Pollers run between timers and queue, so whatever they queue runs in this same call. A poller
  // must not call add_poller, as growing the vector would break this loop.
  for (auto& p : pollers()) p();
  while (!queue().empty()) {
    // The block is moved out and popped before it runs, so it may queue more work or call
    // drop_pending. Blocks added meanwhile run in this pass too, so one that always queues itself
    // again would keep the loop from ending.
    auto b = std::move(queue().front());
    queue().pop_front();
    b();
    ++n;
  }
  return n;
}

}  // namespace plvmac::platform
