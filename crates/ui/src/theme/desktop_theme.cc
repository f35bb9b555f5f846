// The desktop theme watcher. This platform's toolkit reports no desktop theme, so the thread
// sends "unknown" once and then only sleeps, as long as the window keeps its receiving end.

#include <pthread.h>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include "cellwright_ui/desktop_theme.h"

namespace cellwright_ui::desktop_theme {

struct DesktopTheme::Channel {
  std::mutex lock;
  std::deque<Value> queue;
};

DesktopTheme DesktopTheme::start() {
  DesktopTheme d;
  auto channel = std::make_shared<Channel>();
  std::weak_ptr<Channel> sender = channel;
  try {
    std::thread t([sender] {
      pthread_setname_np(pthread_self(), "cellwright-desktop-theme");
      {
        auto c = sender.lock();
        if (!c) return;  // the receiving end is gone
        std::lock_guard g(c->lock);
        c->queue.push_back(Value::Unknown);
      }
      for (;;) std::this_thread::sleep_for(std::chrono::seconds(4));
    });
    t.detach();
  } catch (const std::system_error&) {
    return DesktopTheme();
  }
  d.channel_ = std::move(channel);
  return d;
}

Value DesktopTheme::take_change() {
  if (!channel_) return Value::Unknown;
  std::lock_guard g(channel_->lock);
  if (channel_->queue.empty()) return Value::Unknown;
  const Value last = channel_->queue.back();
  channel_->queue.clear();
  return last;
}

}  // namespace cellwright_ui::desktop_theme
