/*
 * Carries window commands from other threads to the frame loop through a locked queue, and carries
 * the loop's last reported geometry and focus back to them. Control keeps the wanted visibility
 * itself, apart from the queue, and sends through whichever link is attached. A show also wakes a
 * retry thread that repeats the focus request until the reported facts say the window has the
 * keyboard or the tries run out. The remaining functions launch PowerPoint on the Mac, trace key
 * presses and end the process.
 */
#include "plotvane_data/pptx_mac.h"

#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#ifdef __APPLE__
#include <spawn.h>
#include <sys/wait.h>
extern char** environ;
#endif

#include "plv_json/json.h"

namespace plotvane_data::pptx_mac {

namespace tk = cellwright_ui::tk;

void WindowLink::push(Command c) {
  std::lock_guard g(lock_);
  queue_.push_back(std::move(c));
}

// The exchange leaves an empty queue behind, so each command is handed out once, in the order it
// was pushed.
std::vector<Command> WindowLink::take() {
  std::lock_guard g(lock_);
  return std::exchange(queue_, {});
}

void WindowLink::set_facts(Facts f) {
  std::lock_guard g(lock_);
  facts_ = f;
}

Facts WindowLink::facts() const {
  std::lock_guard g(lock_);
  return facts_;
}

Control::Control(std::function<void(std::chrono::milliseconds)> sleep) : sleep_(std::move(sleep)) {
  if (!sleep_) sleep_ = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
}

Control::~Control() {
  {
    std::lock_guard g(retry_lock_);
    stopping_ = true;
  }
  // The lock is released by now because the retry thread needs it to see the flag and finish;
  // joining while holding it would hang. A thread in the middle of its 100 ms sleep is waited for.
  retry_cv_.notify_all();
  if (retry_.joinable()) retry_.join();
}

Control& global() {
  // Never destroyed: the process ends through `end_process` while other threads still run.
  static Control* control = new Control();
  return *control;
}

std::shared_ptr<WindowLink> Control::link() const {
  std::lock_guard g(ctx_lock_);
  return ctx_;
}

// With no link attached yet the command is dropped, not stored.
void Control::send(Command c) {
  if (auto l = link()) {
    l->push(std::move(c));
    l->repaint();
  }
}

void Control::attach(std::shared_ptr<WindowLink> l) {
  {
    std::lock_guard g(ctx_lock_);
    // The first link stays for good. The send below comes after the lock is released, since it
    // calls link(), which takes the same lock.
    if (!ctx_) ctx_ = std::move(l);
  }
  send(Command::of(Command::Kind::AlwaysOnTop));
}

void Control::show() {
  {
    std::lock_guard g(state_lock_);
    visible_ = true;
    hidden_ = false;
  }
  send(Command::visible(true));
  send(Command::of(Command::Kind::Focus));
  if (auto l = link()) l->drop_widget_focus();
  // PowerPoint may keep the keyboard for a moment: ask again every 100 ms, 20 times at most.
  std::lock_guard g(retry_lock_);
  // A show during a running retry refills the count instead of adding to it, and the one thread
  // serves all later shows.
  retries_left_ = 20;
  if (!retry_.joinable()) retry_ = std::thread([this] { retry_loop(); });
  retry_cv_.notify_all();
}

void Control::retry_loop() {
  std::unique_lock g(retry_lock_);
  while (true) {
    retry_busy_ = false;
    retry_cv_.notify_all();
    retry_cv_.wait(g, [&] { return stopping_ || retries_left_ > 0; });
    if (stopping_) return;
    retry_busy_ = true;
    while (retries_left_ > 0 && !stopping_) {
      // The lock is let go for the sleep and the send, so that show() can refill the count and the
      // destructor can ask for the end meanwhile.
      g.unlock();
      sleep_(std::chrono::milliseconds(100));
      auto l = link();
      // Unknown focus counts as not focused; without a link there is nobody to ask, so the retries
      // end.
      const bool done = !l || l->facts().focused.value_or(false);
      if (!done) send(Command::of(Command::Kind::Focus));
      g.lock();
      retries_left_ = done ? 0 : retries_left_ - 1;
    }
  }
}

void Control::wait_retry_idle() {
  std::unique_lock g(retry_lock_);
  retry_cv_.wait(g, [&] { return retries_left_ == 0 && !retry_busy_; });
}

void Control::hide() {
  {
    std::lock_guard g(state_lock_);
    visible_ = false;
    hidden_ = false;
  }
  send(Command::visible(false));
}

bool Control::is_visible() const {
  std::lock_guard g(state_lock_);
  return visible_;
}

void Control::follow(bool shown, std::optional<Place> p) {
  {
    std::lock_guard g(state_lock_);
    // Neither shown nor moved before the first show or after a hide.
    if (!visible_) return;
    // Equal values mean a change: shown with hidden_ set brings the window back, not shown with
    // hidden_ clear takes it away. Repeats send nothing. visible_ stays true throughout, so a
    // later follow can show the window again.
    if (shown == hidden_) {
      hidden_ = !shown;
      send(Command::visible(shown));
    }
  }
  if (p) place(*p);
}

bool Control::place(const Place& p) {
  float title_bar = kTitleBar;
  if (auto l = link()) {
    const Facts f = l->facts();
    if (f.outer && f.inner) {
      const float d = f.outer->height() - f.inner->height();
      // The given height includes the title bar, the size command's does not: outer 628 and inner
      // 600 give 28, so a place 400 high asks for 372. A difference outside 0 to 100 is ignored
      // and kTitleBar stands.
      if (d >= 0 && d < 100) title_bar = d;
    }
  }
  send(Command::at(static_cast<float>(p[0]), static_cast<float>(p[1])));
  send(Command::inner_size(static_cast<float>(p[2]),
                           std::max(static_cast<float>(p[3]) - title_bar, 100.0f)));
  return true;
}

void Control::keep_hidden(bool opened) {
  // At most two calls hide the window; an open sets the count to two at once, so no later call
  // hides it.
  if (frames_.load() >= 2) return;
  if (opened) {
    frames_.store(2);
    return;
  }
  frames_.fetch_add(1);
  // Straight to the window, attached or not yet: these are its first frames.
  if (auto l = link()) {
    l->push(Command::visible(false));
    l->repaint();
  }
}

bool Control::bring_to_front() {
  front_calls_.fetch_add(1);
#ifdef __APPLE__
  const char* argv[] = {"/usr/bin/open", "-b", "com.microsoft.Powerpoint", nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    return false;
  // Blocks the caller until the command has exited, which also reaps the child.
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
#else
  // PowerPoint runs only on the Mac.
  return false;
#endif
}

bool Control::trace_keys(const std::vector<tk::Event>& events, std::optional<bool> focused,
                         std::string* out) {
  std::size_t presses = 0;
  std::string text;
  for (const tk::Event& e : events) {
    if (e.kind == tk::Event::Kind::Key && e.down) ++presses;
    if (e.kind == tk::Event::Kind::Text) text += e.text;
  }
  const char* state = !focused ? "unknown" : *focused ? "yes" : "no";
  std::string lines;
  {
    std::lock_guard g(last_lock_);
    // Three states, so that a change to or from unknown is logged too.
    const int now = !focused ? -1 : *focused ? 1 : 0;
    if (now != last_focus_) {
      lines += std::string("sheet: focused ") + state + "\n";
      last_focus_ = now;
    }
  }
  if (presses != 0)
    lines += "sheet: " + std::to_string(presses) + " key press(es), text " +
             plv_json::dump(plv_json::Value(text)) + ", focused " + state + "\n";
  if (!lines.empty()) {
    if (out) {
      *out += lines;
    } else {
      std::fputs(lines.c_str(), stderr);
    }
  }
  return presses != 0;
}

void end_process(int code) {
  std::fprintf(stderr, "sheet: end_process(%d)\n", code);
  // The pipes ending (the helper quit or went away) is the mode's normal end, and a backtrace
  // there reads like a crash in every log; only an abnormal end says where it came from.
  if (code != 0) {
    void* frames[64];
    const int n = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, n, 2);
    std::fputs("\n", stderr);
  }
  // _Exit runs no destructors or exit handlers, which other threads could still be depending on,
  // so the flush is done by hand.
  std::fflush(stderr);
  std::_Exit(code);
}

}  // namespace plotvane_data::pptx_mac
