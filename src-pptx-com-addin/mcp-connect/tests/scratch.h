// A scratch home folder per test, and the environment variables a test
// sets, put back as they were when it ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace plv_mcp_connect::testing {

// Runs a peer program (no shell) and gives its exit status and standard output.
struct PeerRun {
  // Stays -1 when no pipe could be made, which no exit status can equal.
  int status = -1;
  std::string out;
};
// The first argument must be a path to the program, as execv does not search PATH. If it cannot be
// run the status is 127. Standard error is not captured.
inline PeerRun run_peer(const std::vector<std::string>& argv) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    ::close(fds[1]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  // The parent has closed its write end, otherwise the read loop would not see the end of the
  // output. Reading comes before waitpid because a child that fills the pipe blocks until someone
  // reads.
  PeerRun r;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int st = 0;
  ::waitpid(pid, &st, 0);
  // A child ended by a signal gives 128 plus its number, so signal 9 gives 137.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return r;
}

class Scratch : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this must be a writable array.
    char tmpl[] = "/tmp/plv-connect-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = std::filesystem::path(tmpl);
    home = root / "home";
    std::filesystem::create_directories(home);
    for (const char* v :
         {"HOME", "CLAUDE_CONFIG_DIR", "CODEX_HOME", "XDG_CONFIG_HOME", "LOCALAPPDATA"}) {
      const char* old = std::getenv(v);
      // Copied before unsetenv, which may make the pointer from getenv invalid. An empty optional
      // means the variable was not set, which differs from set but empty.
      saved[v] = old ? std::optional<std::string>(old) : std::nullopt;
      ::unsetenv(v);
    }
  }
  void TearDown() override {
    for (const auto& [k, v] : saved) {
      if (v) {
        ::setenv(k.c_str(), v->c_str(), 1);
      } else {
        ::unsetenv(k.c_str());
      }
    }
    // With an error code, a failed cleanup does not throw out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  static void write(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  // A missing file reads as an empty string, the same as an empty one.
  static std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::filesystem::path root, home;
  std::map<std::string, std::optional<std::string>> saved;
};

}  // namespace plv_mcp_connect::testing
