// The real helper program, started by the library the way PowerPoint's
// attach starts it, and ended again.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "bridge_env.h"
#include "plvmac/bridge.h"
#include "plvmac/plvmac.h"

namespace real_helper {

// Attaches, which starts the helper, and waits until it answers; its
// process id, or 0 when it never did.
inline int start() {
  bridge_env::home();
  bridge_env::remove("no-start");
  bridge_env::put("start-helper", std::filesystem::absolute(PLV_HELPER_EXE).string() + "\n");
  ::unlink(plvmac::socket_path().c_str());
  plvmac::close_request_socket();
  plvmac::state().last_start = -1e18;
  (void)plvmac_attach(960);
  const int pid = plvmac::state().started_pid;
  std::optional<std::string> hello;
  for (int i = 0; pid > 0 && i < 200 && !hello; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    hello = plvmac::req_within("hello\t1", 2000);
  }
  return hello ? pid : 0;
}

// Ends the helper the library started and forgets it.
inline void stop(int pid) {
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  plvmac::state().started_pid = 0;
  ::unlink(plvmac::socket_path().c_str());
  bridge_env::remove("start-helper");
}

}  // namespace real_helper
