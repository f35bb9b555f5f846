// Starting the data sheet: its program, the private pipe folder, the two named pipes,
// the child process and the pipe and PowerPoint threads.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "plv_base/utf8.h"
#include "plv_pptx_mac_helper/child.h"
#include "plv_pptx_mac_helper/exit_watch.h"
#include "plv_pptx_mac_helper/follow.h"
#include "plv_pptx_mac_helper/gridsheet.h"

extern char** environ;

namespace plv_pptx_mac_helper::gridsheet {

namespace proto = plv_pptx_sheet_link::protocol;
namespace fs = std::filesystem;

namespace {

std::mutex wake_mu;
std::function<void()>& wake_slot() {
  static std::function<void()> slot;
  return slot;
}

void wake() {
  std::function<void()> w;
  {
    std::lock_guard lock(wake_mu);
    w = wake_slot();
  }
  if (w) w();
}

std::string error_text(int e) { return std::strerror(e); }

// How often a pipe thread looks again while its other end has not come yet.
constexpr auto kOpenPoll = std::chrono::milliseconds(10);

// Opens the writing end of a pipe whose reader is the child: a blocking open would wait
// forever for a child that died before opening its end, so the open is tried without
// blocking and again while the child runs.
int open_for_writing(const std::string& path, Child& child) {
  while (true) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    if (errno != ENXIO && errno != EINTR) return -1;
    if (!child.running()) return -1;
    std::this_thread::sleep_for(kOpenPoll);
  }
}

void set_gone(Inbox& inbox) {
  std::lock_guard lock(inbox.mu);
  inbox.gone = true;
}

// Acts on one line from the data sheet; true when the waker is due.
bool take_line(std::string_view line, Inbox& inbox) {
  namespace ta = proto::to_addin;
  std::lock_guard lock(inbox.mu);
  auto decoded = proto::ToAddin::decode(line);
  if (auto* e = std::get_if<std::string>(&decoded)) {
    std::fprintf(stderr, "data sheet: %s\n", e->c_str());
    return false;
  }
  auto& m = std::get<proto::ToAddin>(decoded);
  if (auto* c = std::get_if<ta::Changed>(&m.body)) {
    inbox.pending = Change{c->chart_ref, c->series_data, c->sheet,
                           static_cast<std::int64_t>(c->seq), c->transposed};
    inbox.arrival = std::chrono::steady_clock::now();
    return true;
  }
  if (std::get_if<ta::Closed>(&m.body)) {
    inbox.hidden = true;
    inbox.opened = false;
    return true;
  }
  if (auto* e = std::get_if<ta::Error>(&m.body)) {
    std::fprintf(stderr, "data sheet: %s\n", e->message.c_str());
    return false;
  }
  if (auto* s = std::get_if<ta::State>(&m.body)) {
    if (inbox.waiting.count(s->id)) {
      plv_json::Value answer = plv_json::Value::object();
      answer["chart_ref"] =
          s->chart_ref ? plv_json::Value(*s->chart_ref) : plv_json::Value(nullptr);
      answer["visible"] = s->visible;
      answer["cells"] = s->cells;
      answer["notice"] = s->notice ? plv_json::Value(*s->notice) : plv_json::Value(nullptr);
      inbox.answers[s->id] = std::move(answer);
    }
    return false;
  }
  if (auto* o = std::get_if<ta::OpenSource>(&m.body)) {
    inbox.open_source = o->chart_ref;
    return true;
  }
  return false;  // "ready", "opened"
}

// Reads the data sheet's lines until its end. The open does not block (so a child that
// never opens its end cannot hold the thread); until the first byte arrives an empty
// read means the writer has not come yet, and the child's end settles it.
void read_pipe(std::string path, std::shared_ptr<Inbox> inbox, std::shared_ptr<Child> child) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    set_gone(*inbox);
    return;
  }
  std::string line;
  bool too_long = false;
  bool connected = false;
  char buffer[8192];
  while (true) {
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, 100);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    if (ready == 0) {
      if (!connected && !child->running()) break;
      continue;
    }
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) break;
    if (n == 0) {
      if (connected || !child->running()) break;
      std::this_thread::sleep_for(kOpenPoll);
      continue;
    }
    connected = true;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buffer[i];
      if (c != '\n') {
        if (too_long) continue;
        if (line.size() >= kMaxLine) {
          too_long = true;
          std::string().swap(line);
          continue;
        }
        line += c;
        continue;
      }
      if (too_long) {
        std::fprintf(stderr, "data sheet: a line longer than %zu bytes is skipped\n", kMaxLine);
        too_long = false;
        continue;
      }
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!plv_base::utf8::trim_white_space(line).empty() && take_line(line, *inbox)) wake();
      line.clear();
    }
  }
  ::close(fd);
  set_gone(*inbox);
  wake();
}

void write_pipe(std::shared_ptr<Channel> channel, std::string to_helper, std::string to_addin,
                std::shared_ptr<Inbox> inbox, std::shared_ptr<Child> child) {
  const int fd = open_for_writing(to_helper, *child);
  if (fd < 0) {
    channel->close();
    set_gone(*inbox);
    return;
  }
  std::thread(read_pipe, std::move(to_addin), inbox, child).detach();
  while (auto next = channel->receive()) {
    const std::string& line = next->first;
    std::size_t done = 0;
    bool failed = false;
    while (done < line.size()) {
      const long w = child::write_quietly(fd, line.data() + done, line.size() - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        failed = true;
        break;
      }
      done += static_cast<std::size_t>(w);
    }
    if (failed || next->second) break;
  }
  channel->close();
  ::close(fd);
}

void watch_powerpoint(Sender sender, std::shared_ptr<Inbox> inbox, int pid) {
  while (exit_watch::alive(pid)) {
    {
      std::lock_guard lock(inbox->mu);
      if (inbox->gone) return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  (void)sender.send({proto::to_helper::Quit{}});
}

// The pipe folder must be this user's alone: the shared temporary folder is writable by
// everyone, and someone else's folder (or a link planted under the name) would let
// another user read the chart's data or feed the helper edits.
plv_base::Status private_folder(const fs::path& folder) {
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder.parent_path(), ec);
  if (::mkdir(folder.c_str(), 0700) != 0)
    return "cannot create " + folder.string() + ": " + error_text(errno);
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0)
    return "cannot create " + folder.string() + ": " + error_text(errno);
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
    return "cannot create " + folder.string() + ": it is not a private folder of this user";
  return {};
}

}  // namespace

void wake_with(std::function<void()> waker) {
  std::lock_guard lock(wake_mu);
  if (!wake_slot()) wake_slot() = std::move(waker);
}

plv_base::Result<fs::path, std::string> exe_path() {
  if (const char* env = std::getenv("PLV_DATASHEET_EXE")) {
    // The helper runs whatever this names, so only a program of ours qualifies: an
    // absolute path to a regular executable file that nobody but its owner (this user or
    // the system) can change.
    const fs::path p(env);
    struct stat st {};
    if (!p.is_absolute()) return "PLV_DATASHEET_EXE " + p.string() + " is not an absolute path";
    if (::stat(p.c_str(), &st) != 0)
      return "PLV_DATASHEET_EXE " + p.string() + ": " + error_text(errno);
    if (!S_ISREG(st.st_mode) || ::access(p.c_str(), X_OK) != 0)
      return "PLV_DATASHEET_EXE " + p.string() + " is not an executable file";
    if ((st.st_mode & 022) != 0 || (st.st_uid != ::geteuid() && st.st_uid != 0))
      return "PLV_DATASHEET_EXE " + p.string() + " may be changed by others";
    return p;
  }
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return ec.message();
  if (!self.has_parent_path()) return std::string("the helper's folder is unknown");
  const fs::path p = self.parent_path() / "plotvane-data";
  if (!fs::is_regular_file(p, ec)) return p.string() + " is missing";
  return p;
}

plv_base::Result<std::unique_ptr<Link>, std::string> start(const fs::path& exe) {
  std::error_code ec;
  fs::path tmp = fs::temp_directory_path(ec);
  if (ec) tmp = "/tmp";
  const fs::path folder = tmp / ("plv-datasheet-" + std::to_string(::getpid()));
  if (auto s = private_folder(folder); !s.ok()) return s.error();
  const std::string base = plv_base::utf8::lossy((folder / "sheet").string());
  const std::string to_helper = proto::to_helper_pipe(base);
  const std::string to_addin = proto::to_addin_pipe(base);
  for (const std::string& pipe : {to_helper, to_addin}) {
    if (::mkfifo(pipe.c_str(), 0600) != 0) return "cannot create the pipe " + pipe;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const std::string exe_text = exe.string();
  std::vector<std::string> args = {exe_text, "--pptx-host", base};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int err = ::posix_spawn(&pid, exe_text.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return "cannot start " + exe_text + ": " + error_text(err);

  auto child = std::make_shared<Child>(pid);
  auto channel = std::make_shared<Channel>();
  auto inbox = std::make_shared<Inbox>();
  Sender sender(channel);
  if (follow::system_screen()) std::thread(follow::run, Sender(sender), inbox, pid).detach();
  if (auto ppt = powerpoint_pid())
    std::thread(watch_powerpoint, Sender(sender), inbox, *ppt).detach();
  std::thread(write_pipe, channel, to_helper, to_addin, inbox, child).detach();
  return std::make_unique<Link>(std::move(sender), std::move(child), std::move(inbox));
}

void prewarm(std::unique_ptr<Link>& link) {
  static std::atomic<bool> tried{false};
  if (link || tried.exchange(true)) return;
  auto exe = exe_path();
  if (auto* e = std::get_if<std::string>(&exe)) {
    std::fprintf(stderr, "data sheet not started ahead: %s\n", e->c_str());
    return;
  }
  auto started = start(std::get<fs::path>(exe));
  if (auto* e = std::get_if<std::string>(&started)) {
    std::fprintf(stderr, "data sheet not started ahead: %s\n", e->c_str());
    return;
  }
  link = std::get<std::unique_ptr<Link>>(std::move(started));
  std::fprintf(stderr, "data sheet: started hidden at the first chart selection\n");
}

std::optional<int> powerpoint_pid() {
  if (const char* env = std::getenv("PLV_EXIT_WITH")) {
    if (auto pid = exit_watch::parse_pid(env); pid && exit_watch::alive(*pid)) return *pid;
  }
  constexpr std::string_view kTail =
      "/Microsoft PowerPoint.app/Contents/MacOS/Microsoft PowerPoint";
  std::error_code ec;
  std::size_t seen = 0;
  for (fs::directory_iterator it("/proc", ec), end; !ec && it != end && seen < 8192;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    ++seen;
    std::error_code lec;
    const std::string exe = fs::read_symlink(it->path() / "exe", lec).string();
    if (!lec && exe.size() >= kTail.size() &&
        exe.compare(exe.size() - kTail.size(), kTail.size(), kTail) == 0)
      return std::atoi(name.c_str());
  }
  return std::nullopt;
}

}  // namespace plv_pptx_mac_helper::gridsheet
