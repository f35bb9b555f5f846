// The request link to the helper: connecting (with a peer check), the framed
// exchange under a time limit, and starting the helper when nobody listens.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "plv_base/ascii.h"
#include "plv_base/utf8.h"
#include "plvmac/bridge.h"
#include "plvmac/platform.h"

// Sends one-line text requests over a kept Unix stream socket and reads back answers framed by a
// length line. A request first makes sure of a connection; when nobody listens, that step starts
// the helper and the request fails at once, leaving a later one to connect. A new connection gets
// the contrast colours before the request that opened it. Starts go directly or through a script,
// share one throttle on the last start time, and hand the process id to a poller that clears it at
// exit. Any break in an exchange closes the socket, so the next request begins on a clean stream.
extern char** environ;

namespace plvmac {

namespace {
// Stays open between requests; -1 means not connected.
int g_sock = -1;
// Set by each new connection and cleared just before the colours are sent.
bool g_contrast_due = false;
bool g_script_start = false;  // a start through the script handler is under way
constexpr long kMaxAnswer = 8 * 1024 * 1024;

// Returns 0 only when the wanted event is there; a passed deadline, a timeout and a poll error all
// give -1. Rounding up keeps 0.3 ms left from becoming a zero timeout, which would not wait at
// all.
int poll_for(int fd, short events, double deadline) {
  double left = deadline - platform::now_ms();
  if (left <= 0) return -1;
  pollfd p{fd, events, 0};
  int r = ::poll(&p, 1, static_cast<int>(std::ceil(left)));
  if (r != 1 || !(p.revents & events)) return -1;
  return 0;
}

// Asks the loader which image holds start_helper, which gives this library's own path rather than
// the host program's. Empty when that fails or the path has no slash.
std::string lib_folder() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&start_helper), &info) == 0 || !info.dli_fname) return "";
  std::string p = info.dli_fname;
  auto at = p.rfind('/');
  return at == std::string::npos ? "" : p.substr(0, at);
}

// Only the user's own program, not open to changes by others, is started:
// the path comes from a file any process of the user could have written.
bool safe_program(const std::string& path) {
  // A relative path would depend on the host's working directory. Root is accepted as owner
  // besides the user, so a system-wide installation passes too.
  if (path.empty() || path[0] != '/') return false;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (st.st_uid != ::getuid() && st.st_uid != 0) return false;
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return false;
  return ::access(path.c_str(), X_OK) == 0;
}

// Names the host's variables that spawn_helper must not pass on: those it sets itself, which would
// otherwise appear twice, and those that steer the dynamic loader. The "=" in each name keeps the
// match exact, so PLV_CACHE_DIRX=1 stays.
bool dropped_env(std::string_view entry) {
  for (std::string_view n : {"HOME=", "PLV_CACHE_DIR=", "PLV_STATE_DIR=", "PLV_EXIT_WITH=",
                             "LD_PRELOAD=", "LD_LIBRARY_PATH=", "LD_AUDIT="})
    if (entry.substr(0, n.size()) == n) return true;
  return entry.substr(0, 5) == "DYLD_";
}

void reap_started() {
  State& s = state();
  if (s.started_pid <= 0) return;
  int status = 0;
  // WNOHANG keeps this from blocking while the helper runs; 0 then comes back and nothing changes.
  pid_t r = ::waitpid(s.started_pid, &status, WNOHANG);
  if (r == s.started_pid) {
    // The raw wait status is logged, so an exit code of 1 shows as 256.
    log_event("\"ev\":\"helper_exit\",\"pid\":" + std::to_string(r) +
              ",\"status\":" + std::to_string(status));
    s.started_pid = 0;
  } else if (r < 0 && ::kill(s.started_pid, 0) != 0 && errno == ESRCH) {
    s.started_pid = 0;
  }
}

// The per-user installation's update mode, started once per PowerPoint
// process beside the helper through the start script (outside the sandbox).
void run_update(const std::string& helper) {
  static bool ran = false;
  if (ran) return;
  // Set before the script runs, so a failed attempt is not repeated in this process.
  ran = true;
  const std::string arg = helper + "\tupdate\t" + user_home() +
                          "/Library/Application Support/Microsoft/Plotvane/update.log\t" +
                          std::to_string(::getpid()) + "\t" + user_home();
  run_script_in("PlotvaneStart.scpt", "start", arg, [](std::vector<std::string> fields, int code) {
    const long pid = std::atol(fields.empty() ? "0" : fields[0].c_str());
    log_event("\"ev\":\"update_start\",\"pid\":" + std::to_string(pid) +
              ",\"code\":" + std::to_string(code));
  });
}

void spawn_helper(const std::string& why, const std::string& path) {
  State& s = state();
  // Taken before the spawn, so a failed start also counts for the pause in start_helper.
  s.last_start = platform::now_ms();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  std::string log = path_of("helper-started.log");
  posix_spawn_file_actions_addopen(&fa, 2, log.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
  // No other descriptor of the host is inherited.
  posix_spawn_file_actions_addclosefrom_np(&fa, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  std::string sock = socket_path();
  std::vector<std::string> env = {"HOME=" + user_home(), "PLV_CACHE_DIR=" + dir(),
                                  "PLV_STATE_DIR=" + dir(),
                                  "PLV_EXIT_WITH=" + std::to_string(::getpid())};
  for (char** e = environ; e && *e; ++e)
    if (!dropped_env(*e)) env.emplace_back(*e);
  // The pointers refer into env's strings, so they are collected only once env is complete; a
  // later growth of env would leave them dangling.
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string prog = path;
  char* argv[] = {prog.data(), sock.data(), nullptr};
  pid_t pid = 0;
  int err = ::posix_spawn(&pid, prog.c_str(), &fa, &attr, argv, envp.data());
  int err_setsid = err;
  // EPERM can come from the request for a new session, so a second try goes without it. The log
  // keeps both results: errno for the last try, errno_setsid for the first.
  if (err == EPERM) {
    posix_spawnattr_setflags(&attr, 0);
    err = ::posix_spawn(&pid, prog.c_str(), &fa, &attr, argv, envp.data());
  }
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&fa);
  // After a failed spawn the pid has no defined value; zero keeps it from being watched.
  if (err != 0) pid = 0;
  log_event("\"ev\":\"helper_start\",\"why\":\"" + json_safe(why) +
            "\",\"pid\":" + std::to_string(pid) + ",\"errno\":" + std::to_string(err) +
            ",\"errno_setsid\":" + std::to_string(err_setsid) + ",\"path\":\"" + json_safe(path) +
            "\",\"home\":\"" + json_safe(user_home()) + "\"");
  if (pid > 0) {
    s.started_pid = pid;
    watch_exit(pid, true);
    run_update(path);
  }
}
}  // namespace

// With reaped true the process is a child and waitpid collects it; otherwise only its existence
// can be probed. The flag is shared, so every copy of the callback sees that the end was noted and
// does nothing more.
void watch_exit(int pid, bool reaped) {
  // The Mac watches the process with a dispatch source; here the main
  // queue's poller looks each time the host drains it, until the end is seen.
  auto done = std::make_shared<bool>(false);
  platform::add_poller([pid, reaped, done] {
    if (*done) return;
    State& s = state();
    if (reaped) {
      int status = 0;
      const pid_t r = ::waitpid(pid, &status, WNOHANG);
      // Zero means still running. A negative result, as when reap_started collected the child
      // first, falls through: the watch ends without a second log entry.
      if (r == 0) return;
      if (r == pid)
        log_event("\"ev\":\"helper_exit\",\"pid\":" + std::to_string(pid) +
                  ",\"status\":" + std::to_string(status));
    } else {
      if (::kill(pid, 0) == 0 || errno != ESRCH) return;
      log_event("\"ev\":\"helper_exit\",\"pid\":" + std::to_string(pid) + ",\"via\":\"script\"");
    }
    // By now another helper may have been started; its id must stay.
    if (s.started_pid == pid) s.started_pid = 0;
    *done = true;
  });
}

std::string socket_path() { return path_of("helper.sock"); }

// The strict comparison leaves room for the closing NUL, so 103 bytes is the longest path. The
// assertion ensures that such a path also fits this platform's address structure, which sock_ready
// relies on when copying.
bool socket_path_fits(const std::string& path) {
  constexpr std::size_t kMacAddressPath = 104;
  static_assert(kMacAddressPath <= sizeof(sockaddr_un{}.sun_path));
  return path.size() < kMacAddressPath;
}

// Reads the leading number of the length line: "120" gives 120. Text without digits counts as 0
// and is refused like negative numbers and anything above 8388608, so an answer is never empty and
// the buffer in req_within stays bounded.
std::optional<long> frame_length(std::string_view line) {
  std::string kept(line.substr(0, 23));
  long n = std::atol(kept.c_str());
  if (n < 1 || n > kMaxAnswer) return std::nullopt;
  return n;
}

// Builds the request line: "contrast", 1 or 0, then five RRGGBB colours when contrast is on. Each
// colour comes as four doubles, red, green, blue and alpha, and the first of the five is the
// background the others are blended onto.
std::string contrast_line() {
  const auto c = platform::contrast_colours();
  if (!c) {
    log_event("\"ev\":\"contrast\",\"on\":0");
    return "contrast\t0";
  }
  const double* back = c->data();
  // Clamping keeps each channel within 0 to 255, so two hex digits suffice and hex holds the
  // result. Values that are not finite become 0.
  auto unit = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
  std::string line = "contrast\t1";
  for (int i = 0; i < 5; ++i) {
    // A colour without an sRGB form is shown as the window background.
    const double* k = (*c)[i * 4] < 0 ? back : c->data() + i * 4;
    const double a = unit(k[3]);
    char hex[8];
    long rgb[3];
    // Blends out the alpha, as the line carries none. A channel of 0 at alpha 0.5 over a
    // background of 1 gives 127.5, rounded to 128 and written as 80.
    for (int j = 0; j < 3; ++j)
      rgb[j] = std::lround(255 * (unit(k[j]) * a + (1 - a) * unit(back[j])));
    std::snprintf(hex, sizeof hex, "%02lX%02lX%02lX", rgb[0], rgb[1], rgb[2]);
    line += '\t';
    line += hex;
  }
  // A raw tab is not allowed within a JSON string, so the logged copy has spaces.
  std::string shown = line;
  std::replace(shown.begin(), shown.end(), '\t', ' ');
  log_event("\"ev\":\"contrast\",\"on\":1,\"line\":\"" + shown + "\"");
  return line;
}

// A line break ends a request, so one inside the text would split it in two. Each becomes a space
// and the length stays the same: "a\r\nb" gets two spaces.
std::string one_line(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == '\n' || c == '\r') c = ' ';
  return out;
}

// Does nothing when already closed, so failure paths may call it freely.
void close_request_socket() {
  if (g_sock >= 0) ::close(g_sock);
  g_sock = -1;
}

void reset_link() {
  close_request_socket();
  g_contrast_due = false;
  g_script_start = false;
}

namespace {
// The helper started by the user's start script outside the sandbox; its
// program must be the user's own, as for a direct start.
void start_by_script(const std::string& why) {
  State& s = state();
  std::string program =
      std::string(plv_base::ascii::trim_xml_space(read_file("start-script").value_or("")));
  if (!program.empty() && !safe_program(program)) {
    log_event("\"ev\":\"helper_start\",\"via\":\"script\",\"why\":\"" + json_safe(why) +
              "\",\"refused\":\"" + json_safe(program) + "\"");
    // A refusal counts as a start, so it is logged at most once per pause and not for every
    // request.
    s.last_start = platform::now_ms();
    return;
  }
  // Without a named program the script gets three candidates, one per line. The first line stays,
  // though empty, when the library's folder is unknown.
  if (program.empty()) {
    const std::string folder = lib_folder();
    program = (folder.empty() ? std::string() : folder + "/plv-pptx-mac-helper") + "\n" +
              user_home() + "/Library/Application Support/Plotvane/plv-pptx-mac-helper\n" +
              "/Library/Application Support/Plotvane/PowerPoint/plv-pptx-mac-helper";
  }
  s.last_start = platform::now_ms();
  const std::string arg = program + "\t" + socket_path() + "\t" + path_of("helper-started.log") +
                          "\t" + std::to_string(::getpid()) + "\t" + user_home();
  // Held until the callback runs, since the process id is not known before; start_helper meanwhile
  // holds back further starts. The callback copies why because it may outlive this call.
  g_script_start = true;
  run_script_in(
      "PlotvaneStart.scpt", "start", arg, [why](std::vector<std::string> fields, int code) {
        g_script_start = false;
        const long pid = std::atol(fields.empty() ? "0" : fields[0].c_str());
        const std::string path = fields.size() > 1 ? fields[1] : "";
        log_event("\"ev\":\"helper_start\",\"via\":\"script\",\"why\":\"" + json_safe(why) +
                  "\",\"pid\":" + std::to_string(pid) + ",\"code\":" + std::to_string(code) +
                  ",\"helper\":\"" + json_safe(path) + "\"");
        if (pid > 0) {
          state().started_pid = static_cast<int>(pid);
          watch_exit(static_cast<int>(pid), false);
        }
      });
}
}  // namespace

void start_helper(const std::string& why) {
  State& s = state();
  // Comes first, so that a helper that has ended does not block the new start below.
  reap_started();
  if (s.started_pid > 0) return;
  // A script start may take up to 30 seconds to report; after that a new start is allowed even if
  // no callback came. Other starts are kept 5 seconds apart.
  if (g_script_start && platform::now_ms() - s.last_start < 30000) return;
  if (platform::now_ms() - s.last_start < 5000) return;
  if (exists("no-start")) return;
  std::string path =
      std::string(plv_base::ascii::trim_xml_space(read_file("start-helper").value_or("")));
  // A path in start-helper wins over the script; the script wins over the program beside the
  // library.
  if (path.empty() && exists("start-script")) {
    start_by_script(why);
    return;
  }
  if (!path.empty()) {
    if (!safe_program(path)) {
      log_event("\"ev\":\"helper_start\",\"why\":\"" + json_safe(why) + "\",\"refused\":\"" +
                json_safe(path) + "\"");
      s.last_start = platform::now_ms();
      return;
    }
  } else {
    std::string folder = lib_folder();
    if (folder.empty()) return;
    path = folder + "/plv-pptx-mac-helper";
  }
  spawn_helper(why, path);
}

// Returns true with g_sock connected, reusing the open socket where it can. A lost connection is
// replaced within the same call; when nobody listens it asks for a start and returns false without
// waiting.
bool sock_ready() {
  State& s = state();
  if (g_sock >= 0) {
    char c;
    // Peeks without taking the byte or blocking. Zero means the helper closed its end, while
    // EAGAIN is the normal state of an idle connection.
    ssize_t n = ::recv(g_sock, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
      log_event("\"ev\":\"reconnect\"");
      close_request_socket();
      remember_selection();
    } else {
      return true;
    }
  }
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Non-blocking mode is set before connect, so neither connecting nor a later send or recv can
  // hold up the host; req_within waits through poll_for instead.
  int fl = ::fcntl(fd, F_GETFL);
  if (fl < 0 || ::fcntl(fd, F_SETFL, fl | O_NONBLOCK) < 0) {
    ::close(fd);
    return false;
  }
  std::string path = socket_path();
  sockaddr_un addr{};
  if (!socket_path_fits(path)) {
    ::close(fd);
    return false;
  }
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    // Saved first because close may change errno. Only a missing socket file or one without a
    // listener leads to a start; with other errors a helper may well be running.
    int e = errno;
    ::close(fd);
    if (e == ECONNREFUSED || e == ENOENT) start_helper("no helper");
    return false;
  }
  // Whoever listens on the socket gets every chart and operation: only a
  // process of this user is talked to.
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid()) {
    ::close(fd);
    return false;
  }
  g_sock = fd;
  g_contrast_due = true;
  // The same process still has its charts, so they need not be loaded again. A pid of 0 identifies
  // nobody and counts as another helper.
  if (cred.pid != 0 && cred.pid == s.peer) return true;
  // Another helper holds none of the charts loaded into the last one.
  forget_loaded();
  s.peer = cred.pid;
  return true;
}

// A sanitized build runs the library and the helper several times slower
// than a shipped one; its request limits stretch alike, so the same scripts
// run against it.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kSlowBuild = 8;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr double kSlowBuild = 8;
#else
constexpr double kSlowBuild = 1;
#endif
#else
constexpr double kSlowBuild = 1;
#endif

// Sends one line and returns the answer's body, or nothing on failure. The limit runs from entry,
// so connecting and the contrast exchange use it up too: with 1000 ms and 200 ms spent there, 800
// ms remain.
std::optional<std::string> req_within(const std::string& line, double limit_ms) {
  double t0 = platform::now_ms();
  if (!sock_ready()) return std::nullopt;
  if (g_contrast_due) {
    // Cleared before the nested call, which would otherwise recurse without end. A request that is
    // itself a contrast line already carries the colours.
    g_contrast_due = false;
    if (line.rfind("contrast\t", 0) != 0) (void)req_within(contrast_line(), 250);
    // The nested exchange closes the socket when it fails, so there is nothing left to send on.
    if (g_sock < 0) return std::nullopt;
  }
  double deadline = t0 + limit_ms * kSlowBuild;
  // The socket must go with the request: an answer arriving late would otherwise be read as the
  // reply to the next one.
  auto fail = [] {
    close_request_socket();
    return std::optional<std::string>();
  };
  std::string out = one_line(line) + "\n";
  std::size_t off = 0;
  while (off < out.size()) {
    if (poll_for(g_sock, POLLOUT, deadline) != 0) return fail();
    ssize_t n = ::send(g_sock, out.data() + off, out.size() - off, MSG_NOSIGNAL);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) return fail();
    // A send may take only part of the line; the loop continues from there.
    off += static_cast<std::size_t>(n);
  }
  std::string len_line;
  // Read byte by byte so that nothing of the body is taken along with the length.
  while (len_line.size() < 23) {
    if (poll_for(g_sock, POLLIN, deadline) != 0) return fail();
    char c;
    ssize_t n = ::recv(g_sock, &c, 1, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) return fail();
    if (c == '\n') break;
    len_line += c;
  }
  auto len = frame_length(len_line);
  if (!len) return fail();
  std::string body(static_cast<std::size_t>(*len), '\0');
  std::size_t got = 0;
  while (got < body.size()) {
    if (poll_for(g_sock, POLLIN, deadline) != 0) return fail();
    ssize_t n = ::recv(g_sock, body.data() + got, body.size() - got, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) return fail();
    got += static_cast<std::size_t>(n);
  }
  state().req_ms = platform::now_ms() - t0;
  // The socket stays open here: the whole frame has been read, so the stream is in step for the
  // next request.
  if (!plv_base::utf8::valid(body)) return std::nullopt;
  // With tracing on, the helper's own time for the answer (its "T" line,
  // the last one), beside the request's word: what a slow answer cost there.
  if (tracing()) {
    const auto at = body.rfind("T\t");
    // Accepts the mark only at the start of a line. In "ok\nT\t12.5" it is found at 3 and the
    // number is read from 5, giving 12.5.
    if (at != std::string::npos && (at == 0 || body[at - 1] == '\n')) {
      const std::string word = line.substr(0, std::min(line.find('\t'), std::size_t{16}));
      const double ms = std::strtod(body.c_str() + at + 2, nullptr);
      char rec[96];
      std::snprintf(rec, sizeof rec, ",\"ms\":%.3f", ms);
      log_event("\"ev\":\"helper_t\",\"req\":\"" + json_safe(word) + "\"" + rec);
    }
  }
  return body;
}

}  // namespace plvmac
