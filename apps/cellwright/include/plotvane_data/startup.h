#pragma once
// Reading the command line and the environment at start-up.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cellwright_ui/version.h"

namespace plotvane_data {

inline constexpr std::string_view kVersionLine = cellwright_ui::kVersionLine;

// One or more decimal digits, optionally after one "+", at most 65535; nothing else.
std::optional<std::uint16_t> parse_port(std::string_view text);

// "--version" or "-V" anywhere on the line.
bool wants_version(const std::vector<std::string>& args);

struct CommandLine {
  std::optional<std::uint16_t> control_port;
  std::optional<std::string> sample;
  std::vector<std::string> paths;
  friend bool operator==(const CommandLine&, const CommandLine&) = default;
};

// The arguments without the program name; `env_port` is CELLWRIGHT_CONTROL_PORT's value
// when it is set. "--control" on the line overrides the variable either way.
CommandLine parse_command_line(const std::vector<std::string>& args, const char* env_port);

}  // namespace plotvane_data
