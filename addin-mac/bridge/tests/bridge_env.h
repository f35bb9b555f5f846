// One short home folder ending in PowerPoint's container folder for the whole
// test process: the bridge fixes its add-in folder at first use.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "plvmac/bridge.h"

namespace bridge_env {

inline const std::string& home() {
  static const std::string h = [] {
    std::string root = "/tmp/plvb-" + std::to_string(::getpid());
    std::string data = root + "/Library/Containers/com.microsoft.Powerpoint/Data";
    std::filesystem::create_directories(data);
    ::setenv("HOME", data.c_str(), 1);
    static std::string remove_at_exit = root;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(remove_at_exit, ec);
    });
    (void)plvmac::dir();
    // The trace switch is decided at the first log call of the process.
    std::ofstream(plvmac::path_of("trace")) << "";
    return data;
  }();
  return h;
}

inline std::string slurp(const std::string& name) {
  std::ifstream in(plvmac::path_of(name), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void put(const std::string& name, const std::string& text) {
  std::ofstream(plvmac::path_of(name), std::ios::binary) << text;
}

inline void remove(const std::string& name) { std::filesystem::remove(plvmac::path_of(name)); }

}  // namespace bridge_env
