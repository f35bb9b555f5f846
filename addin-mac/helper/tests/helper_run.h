// Runs the real helper program as a child process with exactly the
// arguments and environment given, and collects what it prints.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace plv_helper_test {

struct Ran {
  int status = -1;
  std::string out;
};

// Runs `program` (a path) with `args` and the environment `env` (the test's
// own when none is given). Standard error goes to `err_file` when one is
// named, else it is the test's.
inline Ran run_program(const std::string& exe, const std::vector<std::string>& args,
                       const std::vector<std::string>* env, const std::string& err_file = "") {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    ::close(fds[1]);
    if (!err_file.empty()) {
      const int fd = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd >= 0) ::dup2(fd, 2);
    }
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (env == nullptr) {
      ::execv(exe.c_str(), argv.data());
      ::_exit(127);
    }
    std::vector<char*> envp;
    for (const auto& e : *env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    ::execve(exe.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  Ran r;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int st = 0;
  ::waitpid(pid, &st, 0);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

inline Ran run_helper(const std::vector<std::string>& args, const std::vector<std::string>& env,
                      const std::string& err_file = "") {
  return run_program(std::filesystem::absolute(PLV_HELPER_EXE).string(), args, &env, err_file);
}

// Another program, by its path and then its arguments, in the test's environment.
inline Ran run_helper_program(const std::vector<std::string>& argv) {
  return run_program(argv.front(), std::vector<std::string>(argv.begin() + 1, argv.end()), nullptr);
}

}  // namespace plv_helper_test
