/*
 * Turns quit signals and open-file requests into events that poll() carries out on the
 * application. SIGTERM and SIGINT are blocked and read through a signalfd, and paths come in
 * through deliver_open_files(); both end in the shared Inbox. Each poll() drains the descriptor
 * first, then handles the queue in order.
 */
#include "plotvane_data/apple_events.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <atomic>

#include "plv_base/utf8.h"

namespace plotvane_data::apple_events {
namespace {

// Lets poll() reach the descriptor with only an Inbox in hand; -1 means there is none.
std::atomic<int> g_fd{-1};

}  // namespace

void Inbox::push(Event e) {
  events_.push_back(std::move(e));
  if (wake_) wake_();
}

std::vector<Event> Inbox::take() {
  std::vector<Event> out(std::make_move_iterator(events_.begin()),
                         std::make_move_iterator(events_.end()));
  events_.clear();
  return out;
}

AppleEvents AppleEvents::register_handlers() {
  AppleEvents a;
  a.inbox_ = std::make_shared<Inbox>();
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  // A signalfd receives only blocked signals; left unblocked, their default action would end the
  // process.
  if (pthread_sigmask(SIG_BLOCK, &set, nullptr) == 0) {
    a.fd_ = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    g_fd.store(a.fd_);
  }
  return a;
}

AppleEvents::~AppleEvents() {
  if (fd_ >= 0) {
    // Withdrawn before the close, so quit_fd() stops handing out a number about to be invalid.
    g_fd.store(-1);
    ::close(fd_);
  }
}

std::shared_ptr<Inbox> AppleEvents::connect(cellwright_ui::tk::Repainter repainter) {
  inbox_->set_wake([repainter] { repainter.request(); });
  return inbox_;
}

int quit_fd() { return g_fd.load(); }

void deliver_open_files(Inbox& inbox, std::vector<std::string> paths) {
  if (paths.empty()) return;
  inbox.push({Event::Kind::OpenFiles, std::move(paths)});
}

void poll(Inbox& inbox, cellwright_ui::SheetApp& app, cellwright_ui::tk::Context& ctx) {
  if (const int fd = quit_fd(); fd >= 0) {
    signalfd_siginfo info;
    // The descriptor does not block, so the loop ends once no signal is waiting.
    while (::read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
      inbox.push({Event::Kind::Quit, {}});
  }
  for (auto& e : inbox.take()) {
    if (e.kind == Event::Kind::Quit) {
      // A quit signal ends the program now: nobody is there to answer a question.
      app.quit_without_asking = true;
      ctx.send_window_command({cellwright_ui::tk::WindowCommand::Kind::Close, {}});
      continue;
    }
    for (const auto& p : e.paths)
      if (plv_base::utf8::valid(p)) app.open_path(p);
  }
}

}  // namespace plotvane_data::apple_events
