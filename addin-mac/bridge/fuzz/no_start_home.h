// A fuzz entry's own home folder in which the library may start no helper:
// every request it makes fails at once instead of starting a program.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "plvmac/bridge.h"

inline void no_start_home(const std::string& prefix) {
  const std::string home =
      prefix + std::to_string(::getpid()) + "/Library/Containers/com.microsoft.Powerpoint/Data";
  std::filesystem::create_directories(home);
  ::setenv("HOME", home.c_str(), 1);
  std::ofstream(plvmac::path_of("no-start")) << "";
}
