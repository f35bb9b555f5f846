// Runs the simulator program on a script, as the simulator's tests do.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace sim_run {

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The program's standard output for a script, with `home` as the user's home.
inline std::string run_sim(const std::filesystem::path& home, const std::filesystem::path& script) {
  const std::string cmd = std::string(PLV_SIM_EXE) + " run --home " + home.string() + " " + script.string();
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  ::pclose(p);
  return out;
}

}  // namespace sim_run
