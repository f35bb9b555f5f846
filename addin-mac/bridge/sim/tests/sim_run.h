// Runs the simulator program on a script, as the simulator's tests do.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace sim_run {

// A user's home for one run, named with the test process's id (short: the
// socket path must fit a Unix address): PowerPoint's container with the
// add-in folder, tracing on, and the real helper as the program the library
// starts (it starts only a program named by its full path).
struct Home {
  explicit Home(const std::string& prefix)
      : root(prefix + std::to_string(::getpid())),
        folder(root / "Library/Containers/com.microsoft.Powerpoint/Data/Plotvane") {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "trace") << "";
    std::ofstream(folder / "start-helper")
        << std::filesystem::absolute(PLV_HELPER_EXE).string() << "\n";
  }
  ~Home() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  Home(const Home&) = delete;
  Home& operator=(const Home&) = delete;
  std::filesystem::path root, folder;
};

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The program's standard output for a script, with `home` as the user's home.
inline std::string run_sim(const std::filesystem::path& home, const std::filesystem::path& script) {
  const std::string cmd =
      std::string(PLV_SIM_EXE) + " run --home " + home.string() + " " + script.string();
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  ::pclose(p);
  return out;
}

}  // namespace sim_run
