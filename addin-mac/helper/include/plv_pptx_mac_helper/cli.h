// The program's entry: the mode from the command line, the one-shot modes,
// and the server's start-up.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace plv_pptx_mac_helper {

// Runs the program with its arguments (without its own name); output goes
// to `out` and `err`. Returns the exit status (server mode returns only when
// its request loop ends).
int run_main(std::vector<std::string> args, std::ostream& out, std::ostream& err);

// The socket path when none is given: helper.sock in the add-in's folder of
// the presentation program's container under `home`.
std::string default_socket_path(const std::string& home);

// The engine warm-up of server start-up: one layout of the default chart,
// the ".warm" marker written and removed in `state` (when not empty), and
// the "warm-up {} ms" line on `err`.
void warm_up(const std::filesystem::path& state, std::ostream& err);

}  // namespace plv_pptx_mac_helper
