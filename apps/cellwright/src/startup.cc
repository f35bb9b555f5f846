/*
 * Turns the arguments and the text of a port setting into a CommandLine, keeping whatever is not a
 * known option as a path, in the order given.
 */
#include "plotvane_data/startup.h"

namespace plotvane_data {

std::optional<std::uint16_t> parse_port(std::string_view t) {
  if (t.starts_with('+')) t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  std::uint32_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint32_t>(c - '0');
    // Tested after each digit, so v never exceeds 655359 and cannot wrap; 65536 is refused at its
    // last digit.
    if (v > 65535) return std::nullopt;
  }
  return static_cast<std::uint16_t>(v);
}

bool wants_version(const std::vector<std::string>& args) {
  for (const auto& a : args)
    if (a == "--version" || a == "-V") return true;
  return false;
}

CommandLine parse_command_line(const std::vector<std::string>& args, const char* env_port) {
  CommandLine c;
  if (env_port) c.control_port = parse_port(env_port);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--sample") {
      // The next argument is used up as the value even if it looks like an option.
      c.sample = i + 1 < args.size() ? args[++i] : std::string("sales");
    } else if (a == "--control") {
      // A missing or invalid value clears the port that env_port gave.
      c.control_port = i + 1 < args.size() ? parse_port(args[++i]) : std::nullopt;
    } else if (a.size() >= 5 && a.starts_with("-psn_")) {
      continue;  // the process serial number a launcher may pass
    } else {
      c.paths.push_back(a);
    }
  }
  return c;
}

}  // namespace plotvane_data
