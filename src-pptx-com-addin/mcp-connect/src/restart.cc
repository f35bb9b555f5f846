/*
 * Finds out through osascript whether a client's desktop app is open, and can quit it, run a step
 * and open it again. Commands and waits go through the Apps passed in. A client may have several
 * app names, tried in order, or none, in which case there is nothing to restart.
 */
#include "plv_mcp_connect/restart.h"

#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace plv_mcp_connect::restart {
namespace {

std::vector<std::string_view> apps_of(ProviderId client) {
  switch (client) {
    case ProviderId::ClaudeDesktop:
      return {"Claude"};
    case ProviderId::Codex:
      return {"ChatGPT", "ChatGPT Classic"};
    case ProviderId::Cursor:
      return {"Cursor"};
    case ProviderId::Antigravity:
      return {"Antigravity"};
    case ProviderId::ClaudeCode:
    case ProviderId::OpenCode:
      break;
  }
  return {};
}

// App names come from the table above; the quoting still keeps a name from
// ever closing the script's string.
std::string script_string(std::string_view app) {
  std::string out = "\"";
  for (char c : app) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

// A script that can't be run or exits with an error counts as not running. Asking "is running"
// does not itself launch the app.
bool app_is_running(const Apps& apps, std::string_view app) {
  auto ran = apps.run("osascript", std::vector<std::string>{
                                       "-e", "application " + script_string(app) + " is running"});
  if (!ran || ran.value().status != 0) return false;
  const std::string out = plv_base::utf8::lossy(ran.value().out);
  // osascript ends its answer with a line feed, so the text is trimmed before it is compared.
  return plv_base::ascii::trim_c_space(out) == "true";
}

std::optional<RestartOffer> restart_offer(const Apps& apps, ProviderId client) {
  const auto names = apps_of(client);
  if (names.empty()) return std::nullopt;
  for (auto name : names)
    if (app_is_running(apps, name)) return RestartOffer{std::string(name), true};
  // With none open, the first name stands for the client. For Codex, an open "ChatGPT Classic" is
  // offered as running, and with neither open the offer is "ChatGPT", not running.
  return RestartOffer{std::string(names.front()), false};
}

// The step runs only after the quit has gone through; a failure before that returns without
// calling it. A failure to reopen comes after it, so the step's work stays done.
plv_base::Status restart_client_then(const Apps& apps, ProviderId client,
                                     const std::function<void()>& step) {
  std::optional<std::string> app;
  for (auto name : apps_of(client)) {
    if (app_is_running(apps, name)) {
      app = std::string(name);
      break;
    }
  }
  if (!app) return plv_base::fail(std::string(client.label()) + " is not open.");
  auto quit = apps.run(
      "osascript",
      std::vector<std::string>{"-e", "tell application " + script_string(*app) + " to quit"});
  if (!quit) return plv_base::fail("could not quit " + *app + ": " + quit.error());
  // Up to 25 waits of 200 ms, about 5 seconds besides the checks themselves, ending early once the
  // app is gone.
  for (int i = 0; i < 25 && app_is_running(apps, *app); ++i)
    apps.sleep(std::chrono::milliseconds(200));
  const bool still = app_is_running(apps, *app);
  // A quit that reported an error is let through when the app went away all the same.
  if (quit.value().status != 0 && still)
    return plv_base::fail(*app + " did not quit. Save any open work, then try again.");
  apps.sleep(std::chrono::milliseconds(400));
  // The step must come before the reopening, so that the app starts with its changes in place.
  step();
  auto reopen = apps.run("open", std::vector<std::string>{"-a", *app});
  if (!reopen) return plv_base::fail("could not reopen " + *app + ": " + reopen.error());
  if (reopen.value().status != 0) return plv_base::fail("could not reopen " + *app);
  return {};
}

}  // namespace plv_mcp_connect::restart
