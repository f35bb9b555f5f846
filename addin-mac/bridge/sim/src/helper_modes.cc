/*
 * Starts the helper program as a separate process with an environment rebuilt for use outside the
 * sandbox. set_places() has to come first, since run() finds the program through the stored folder
 * and passes on the stored home. run() waits and collects standard output, and connect_ai() turns
 * that into a reply line; start_update() instead launches a given program and returns at once with
 * its pid.
 */
#include "plvmac_sim/helper_modes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace plvmac_sim::helper_modes {
namespace {

std::string g_home, g_folder;

// The environment of a program outside the sandbox: the user's home, and
// nothing that would mark it as PowerPoint's.
std::vector<std::string> outside_env(const std::string& home) {
  // HOME goes in first and the inherited one is skipped below, so the list holds a single HOME.
  // PLV_EXIT_WITH is dropped likewise, leaving start_update() to add its own.
  std::vector<std::string> env{"HOME=" + home};
  for (char** e = environ; e && *e; ++e) {
    const std::string_view v(*e);
    if (v.rfind("HOME=", 0) == 0 || v.rfind("APP_SANDBOX_CONTAINER_ID=", 0) == 0 ||
        v.rfind("PLV_STATE_DIR=", 0) == 0 || v.rfind("PLV_EXIT_WITH=", 0) == 0)
      continue;
    env.emplace_back(v);
  }
  return env;
}

// The result points into the strings of v, so v must outlive it unchanged. The closing null is
// what execve needs to find the end.
std::vector<char*> pointers(std::vector<std::string>& v) {
  std::vector<char*> out;
  for (auto& s : v) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

void set_places(std::string real_home, std::string addin_folder) {
  g_home = std::move(real_home);
  g_folder = std::move(addin_folder);
}

// The file is read anew on each call. If it cannot be opened the result is empty, which run()
// rejects along with relative paths.
std::string helper_program() {
  std::ifstream in(std::filesystem::path(g_folder) / "start-helper");
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  return line;
}

Ran run(const std::vector<std::string>& args) {
  Ran r;
  const std::string program = helper_program();
  if (program.empty() || program.front() != '/') return r;
  int fds[2];
  // Close-on-exec keeps both pipe ends out of the new program; the copy dup2 makes on descriptor 1
  // does not inherit the flag.
  if (::pipe2(fds, O_CLOEXEC) != 0) return r;
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> env = outside_env(g_home);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 2);
    auto a = pointers(argv), e = pointers(env);
    ::execve(program.c_str(), a.data(), e.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    return r;
  }
  // One deadline covers the whole run, not each read: output arriving after 50 seconds leaves 10
  // for the rest.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  char buf[4096];
  while (true) {
    pollfd p{fds[0], POLLIN, 0};
    const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          until - std::chrono::steady_clock::now())
                                          .count());
    if (left <= 0 || ::poll(&p, 1, left) <= 0) {
      ::kill(pid, SIGKILL);
      break;
    }
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    // Beyond the 1 MiB limit output is still read but dropped, so the child never blocks on a full
    // pipe.
    if (r.out.size() < (1u << 20)) r.out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int st = 0;
  ::waitpid(pid, &st, 0);
  // A child ended by a signal, such as the SIGKILL above, gives -1; one whose execve failed gives
  // 127.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

std::string connect_ai(const std::string& command) {
  std::vector<std::string> args{"connect-ai"};
  // Words split at whitespace only and no shell is involved, so quotes have no effect: "a b" in
  // quotes becomes two arguments.
  std::istringstream words(command);
  for (std::string w; words >> w;) args.push_back(w);
  const Ran r = run(args);
  std::string out = r.out;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  // The helper's own ERR text passes through whatever its exit status.
  if (r.status == 0 || out.rfind("ERR ", 0) == 0) return out;
  return "ERR connect-ai ended with " + std::to_string(r.status);
}

long start_update(const std::string& program, const std::string& log, const std::string& exit_with,
                  const std::string& home) {
  if (program.empty() || program.front() != '/') return 0;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(log).parent_path(), ec);
  std::vector<std::string> argv{program, "update"};
  std::vector<std::string> env = outside_env(home);
  env.push_back("PLV_EXIT_WITH=" + exit_with);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    const int err = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW, 0644);
    // If the log cannot be opened, standard error stays the inherited one and the update still
    // runs.
    if (err >= 0) ::dup2(err, 2);
    auto a = pointers(argv), e = pointers(env);
    ::execve(program.c_str(), a.data(), e.data());
    ::_exit(127);
  }
  // Zero means nothing was started. A positive pid is not waited for here, and does not show that
  // execve succeeded.
  return pid > 0 ? pid : 0;
}

}  // namespace plvmac_sim::helper_modes
