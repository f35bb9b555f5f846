// Quitting and reopening an AI client's app around a change of its
// configuration, through AppleScript and `open`.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plv_base/result.h"
#include "plv_mcp_connect/provider.h"

namespace plv_mcp_connect::restart {

struct Ran {
  int status = 0;
  std::string out;
};

// How the connector reaches the system: a program run without a shell and
// waited for (the error says why it could not be started), and a sleep.
// The helper passes its bounded child runner; tests pass stand-ins.
struct Apps {
  std::function<plv_base::Result<Ran, std::string>(const std::string& program,
                                                   const std::vector<std::string>& args)>
      run;
  std::function<void(std::chrono::milliseconds)> sleep;
};

struct RestartOffer {
  std::string app;
  bool running = false;
};

// The client's first running app, else its first app not running; nothing
// for the clients without an app (Claude Code, OpenCode).
std::optional<RestartOffer> restart_offer(const Apps& apps, ProviderId client);
// Any trouble asking counts as not running.
bool app_is_running(const Apps& apps, std::string_view app);
// Quits the client's running app, runs `step` while it is closed and opens
// it again. "{label} is not open." when no app of the client runs.
plv_base::Status restart_client_then(const Apps& apps, ProviderId client,
                                     const std::function<void()>& step);

}  // namespace plv_mcp_connect::restart
