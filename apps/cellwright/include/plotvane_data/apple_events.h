#pragma once
// Requests from the desktop to open documents or to quit, queued in an inbox on the main
// thread and drained once a frame. Here the quit request is SIGTERM or SIGINT, read through a
// signalfd; documents to open come through `deliver_open_files`, the entry the platform's
// open-documents handler calls.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cellwright_ui/app.h"

namespace plotvane_data::apple_events {

struct Event {
  enum class Kind { OpenFiles, Quit };
  Kind kind = Kind::Quit;
  std::vector<std::string> paths;
};

class Inbox {
 public:
  void push(Event e);
  std::vector<Event> take();
  void set_wake(std::function<void()> wake) { wake_ = std::move(wake); }

 private:
  std::deque<Event> events_;
  std::function<void()> wake_;
};

class AppleEvents {
 public:
  // Registers the handlers: SIGTERM and SIGINT are blocked for every thread started later and
  // read through a signalfd instead. Must run on the main thread before any other thread.
  static AppleEvents register_handlers();
  AppleEvents(AppleEvents&&) = default;
  ~AppleEvents();

  // Sets the inbox's wake-up to a repaint request of the window; the inbox's handle.
  std::shared_ptr<Inbox> connect(cellwright_ui::tk::Repainter repainter);
  std::shared_ptr<Inbox> inbox() const { return inbox_; }

 private:
  AppleEvents() = default;
  std::shared_ptr<Inbox> inbox_;
  int fd_ = -1;
};

// The descriptor that becomes readable when a quit signal is waiting; -1 without handlers.
int quit_fd();
// The platform's open-documents entry: queues the file paths (an empty list queues nothing).
void deliver_open_files(Inbox& inbox, std::vector<std::string> paths);
// Moves waiting quit signals into the inbox, then handles every queued event: a quit closes
// the window, open files open each path that is valid text.
void poll(Inbox& inbox, cellwright_ui::SheetApp& app, cellwright_ui::tk::Context& ctx);

}  // namespace plotvane_data::apple_events
