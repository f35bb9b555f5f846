// The data sheet: `plotvane-data --pptx-host` started as a child process, two named pipes
// to it, and the link through which the main thread opens a chart in its window, collects
// the user's edits and reports edits the chart refused. Three worker threads serve the
// link (pipe writer, pipe reader, PowerPoint watch); they share the link's inbox under
// one mutex, and only the main thread calls the link's operations.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plv_base/result.h"
#include "plv_json/value.h"
#include "plv_pptx_sheet_link/protocol.h"

namespace plv_pptx_mac_helper::gridsheet {

using Place = plv_pptx_sheet_link::protocol::Place;
using ToHelper = plv_pptx_sheet_link::protocol::ToHelper;

// What the data sheet may send in one line, as its own reader bounds what it takes.
inline constexpr std::size_t kMaxLine = std::size_t{64} << 20;
// Messages waiting for the writer: the data sheet reads its pipe on its own thread, so
// a queue this deep means it has stopped reading, and further messages are dropped.
inline constexpr std::size_t kMaxQueuedBytes = std::size_t{256} << 20;
inline constexpr std::size_t kMaxQueued = 4096;

// One edit the window reported ("changed").
struct Change {
  std::string chart_ref;
  plv_json::Value series_data;
  plv_json::Value sheet;
  std::int64_t seq = 0;
  std::optional<bool> transposed;
};

// What the worker threads and the main thread share, under `mu`.
struct Inbox {
  std::mutex mu;
  std::optional<Change> pending;
  std::optional<std::string> shown;
  std::optional<std::pair<std::string, std::int64_t>> handed;
  std::optional<std::string> open_source;
  std::optional<std::chrono::steady_clock::time_point> arrival;
  // State answers by query id; only queries still waiting take one, so a late answer
  // is dropped rather than kept.
  std::map<std::uint64_t, plv_json::Value> answers;
  std::set<std::uint64_t> waiting;
  std::uint64_t last_query = 0;
  std::uint64_t opens = 0;
  bool hidden = false;
  bool gone = false;
  bool opened = false;
};

// The messages for the pipe writer, first in, first out, bounded (see kMaxQueued).
class Channel {
 public:
  // False when the queue is full or its receiver has ended.
  bool send(const ToHelper& message);
  // The next encoded line and whether it is "quit"; none once every sender left and the
  // queue is empty, or the receiver closed it.
  std::optional<std::pair<std::string, bool>> receive();
  void add_sender();
  void drop_sender();
  // The receiver ended: later sends fail.
  void close();

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::pair<std::string, bool>> queue_;
  std::size_t bytes_ = 0;
  int senders_ = 0;
  bool closed_ = false;
};

// A sending end of the channel; the writer ends once every one is gone.
class Sender {
 public:
  explicit Sender(std::shared_ptr<Channel> channel);
  Sender(const Sender& other);
  Sender& operator=(const Sender&) = delete;
  ~Sender();
  bool send(const ToHelper& message) const { return channel_->send(message); }

 private:
  std::shared_ptr<Channel> channel_;
};

// The child process, reaped once it ends (checks never block).
class Child {
 public:
  explicit Child(int pid) : pid_(pid) {}
  int pid() const { return pid_; }
  bool running();

 private:
  std::mutex mu_;
  int pid_;
  bool ended_ = false;
};

class Link {
 public:
  Link(Sender sender, std::shared_ptr<Child> child, std::shared_ptr<Inbox> inbox);
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;
  // Releasing a link sends "quit"; the child ends on it (or when its pipes close) and is
  // reaped in the background.
  ~Link();

  void open(const std::string& chart_ref, const plv_json::Value& document, Place place);
  void follow(const std::string& chart_ref, const plv_json::Value& document);
  void refresh(const std::string& chart_ref, const plv_json::Value& document);
  void send(const ToHelper& message);
  struct Taken {
    std::optional<Change> change;
    bool closed = false;
  };
  Taken take();
  std::optional<std::string> take_open_source();
  void fail(const std::string& message);
  bool alive();
  std::optional<plv_json::Value> query(std::chrono::milliseconds limit);

  const std::shared_ptr<Inbox>& inbox() const { return inbox_; }
  int pid() const { return child_ ? child_->pid() : 0; }

 private:
  Sender sender_;
  std::shared_ptr<Child> child_;
  std::shared_ptr<Inbox> inbox_;
};

// The data sheet's program: PLV_DATASHEET_EXE when set (an absolute path to a regular
// executable file that only its owner, this user or the system, may change), else
// "plotvane-data" beside the helper.
plv_base::Result<std::filesystem::path, std::string> exe_path();
// Starts the data sheet with its pipes and threads.
plv_base::Result<std::unique_ptr<Link>, std::string> start(const std::filesystem::path& exe);
// Starts a hidden data sheet once per process, at the first chart selection.
void prewarm(std::unique_ptr<Link>& link);
// The callback the pipe reader calls when news arrived; the first one stored stays.
void wake_with(std::function<void()> waker);
// A copy of the document with the edit's "seriesData", orientation and sheet record.
plv_json::Value apply(const plv_json::Value& document, const Change& change);

// The process id of the running PowerPoint the data sheet serves: the one the bridge
// named in PLV_EXIT_WITH while it runs, else a process whose executable is PowerPoint's.
std::optional<int> powerpoint_pid();

// Where the window opens: where the user left it ("data-sheet-window.json" in the state
// folder) when that is a sensible place on a display, else the default.
Place open_place(const Place& fallback);
// A place centred on the main display (1280 × 820 at most).
Place harness_place();
Place harness_place_on(const std::vector<std::array<double, 4>>& displays);
// The active displays (x, y, width, height), at most 16 (`follow::displays`).
std::vector<std::array<double, 4>> displays();
void remember_place(const std::filesystem::path& file, const Place& place);

}  // namespace plv_pptx_mac_helper::gridsheet
