// What the add-in's start script and VBA do outside PowerPoint's sandbox
// with the helper program: its connect-ai mode for the Connect AI agents
// window, its per-user update mode beside a started helper, and its
// open-update mode for the Settings window's "Update now". Programs run
// without a shell, their words passed as they are.
#pragma once

#include <string>
#include <vector>

namespace plvmac_sim::helper_modes {

// The user's own home folder (not PowerPoint's container) and the add-in
// folder, whose "start-helper" names the helper program.
void set_places(std::string real_home, std::string addin_folder);
std::string helper_program();

struct Ran {
  int status = -1;
  std::string out;
};
// The helper with `args` outside the sandbox (the user's HOME, no
// container variable), waited for at most 60 s.
Ran run(const std::vector<std::string>& args);

// The start script's "connectAi" handler: the words of `command` given to
// the connect-ai mode; the printed line, or "ERR …" when it failed.
std::string connect_ai(const std::string& command);
// The start script's "start" handler for "update": the program in the
// background with standard error into `log`; its process id, 0 on failure.
long start_update(const std::string& program, const std::string& log, const std::string& exit_with,
                  const std::string& home);

}  // namespace plvmac_sim::helper_modes
