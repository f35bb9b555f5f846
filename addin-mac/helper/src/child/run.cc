#include "plv_pptx_mac_helper/child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace plv_pptx_mac_helper::child {
namespace {

struct Pipe {
  int fd[2] = {-1, -1};
  ~Pipe() {
    for (int f : fd) {
      if (f >= 0) ::close(f);
    }
  }
  void close_end(int i) {
    if (fd[i] >= 0) ::close(fd[i]);
    fd[i] = -1;
  }
};

std::string error_text(int e) { return std::strerror(e); }

std::int64_t left_ms(std::chrono::steady_clock::time_point end) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(end -
                                                               std::chrono::steady_clock::now())
      .count();
}

}  // namespace

// A write to a pipe whose reader left must fail with EPIPE, not end the
// process: the signal is held back for this thread and any pending one taken.
long write_quietly(int fd, const char* data, std::size_t size) {
  sigset_t pipe_only, old;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_only, &old);
  const ssize_t w = ::write(fd, data, size);
  const int saved = errno;
  if (w < 0 && saved == EPIPE) {
    const timespec zero{0, 0};
    while (sigtimedwait(&pipe_only, nullptr, &zero) > 0) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = saved;
  return w;
}

plv_base::Result<Ended, std::string> run(const std::string& program,
                                         const std::vector<std::string>& args,
                                         const std::string& input, const Limits& limits) {
  Pipe in, out, err;
  if (::pipe2(in.fd, O_CLOEXEC) != 0 || ::pipe2(out.fd, O_CLOEXEC) != 0 ||
      ::pipe2(err.fd, O_CLOEXEC) != 0) {
    return plv_base::fail(error_text(errno));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.fd[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err.fd[1], 2);
  // Descriptors opened elsewhere without O_CLOEXEC (the server's accepted
  // connections among them) stay with the helper: a tool holding one would
  // keep a client waiting for the end of its answer.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (!limits.working_directory.empty())
    posix_spawn_file_actions_addchdir_np(&actions, limits.working_directory.c_str());
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return plv_base::fail(error_text(rc));
  in.close_end(0);
  out.close_end(1);
  err.close_end(1);
  // The input goes in without blocking, interleaved with reading, so a tool
  // that answers before reading all of it cannot dead-lock us.
  ::fcntl(in.fd[1], F_SETFL, O_NONBLOCK);
  std::size_t written = 0;
  if (input.empty()) in.close_end(1);
  Ended ended;
  std::string write_error;
  const auto end = std::chrono::steady_clock::now() + limits.deadline;
  char buf[65536];
  while (out.fd[0] >= 0 || err.fd[0] >= 0) {
    pollfd fds[3];
    nfds_t n = 0;
    int* owners[3];
    for (Pipe* p : {&out, &err}) {
      if (p->fd[0] >= 0) {
        fds[n] = {p->fd[0], POLLIN, 0};
        owners[n++] = &p->fd[0];
      }
    }
    if (in.fd[1] >= 0) {
      fds[n] = {in.fd[1], POLLOUT, 0};
      owners[n++] = &in.fd[1];
    }
    const auto left = left_ms(end);
    if (left <= 0) {
      ended.timed_out = true;
      break;
    }
    const int ready = ::poll(fds, n, static_cast<int>(std::min<std::int64_t>(left, 1000)));
    if (ready < 0 && errno != EINTR) break;
    for (nfds_t i = 0; i < n && ready > 0; ++i) {
      if (!fds[i].revents) continue;
      if (owners[i] == &in.fd[1]) {
        const ssize_t w = write_quietly(in.fd[1], input.data() + written, input.size() - written);
        if (w > 0) written += static_cast<std::size_t>(w);
        if (w < 0 && errno != EAGAIN && errno != EINTR) write_error = error_text(errno);
        if (written == input.size() || (w < 0 && errno != EAGAIN && errno != EINTR))
          in.close_end(1);
        continue;
      }
      std::string& sink = owners[i] == &out.fd[0] ? ended.out : ended.err;
      const ssize_t r = ::read(*owners[i], buf, sizeof buf);
      if (r > 0) {
        const std::size_t room =
            limits.max_output > sink.size() ? limits.max_output - sink.size() : 0;
        const std::size_t take = std::min(room, static_cast<std::size_t>(r));
        sink.append(buf, take);
        if (take < static_cast<std::size_t>(r)) ended.truncated = true;
        if (ended.truncated && limits.stop_on_overflow) break;
      } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
        ::close(*owners[i]);
        *owners[i] = -1;
      }
    }
    if (ended.truncated && limits.stop_on_overflow) break;
  }
  // The tool may close its output and end before the poll above ever saw the
  // input pipe's reader gone: input it never took is the same broken pipe.
  if (!ended.timed_out && write_error.empty() && written < input.size())
    write_error = error_text(EPIPE);
  in.close_end(1);
  if (ended.timed_out || (ended.truncated && limits.stop_on_overflow)) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return plv_base::fail(error_text(errno));
  }
  ended.status =
      WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  if (!write_error.empty() && ended.status == 0) return plv_base::fail(write_error);
  return ended;
}

}  // namespace plv_pptx_mac_helper::child
