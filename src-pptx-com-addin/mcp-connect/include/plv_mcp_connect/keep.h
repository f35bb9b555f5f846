// What the connector remembers: the clients connected through it (so an
// entry removed behind its back can be told), and which app a change
// restarts by itself.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "plv_base/result.h"
#include "plv_mcp_connect/provider.h"
#include "plv_mcp_connect/restart.h"

namespace plv_mcp_connect::keep {

// The marks file: a compact JSON array of client identifiers in client order.
struct Marks {
  std::filesystem::path path;

  // An unreadable or malformed file is no marks; unknown names are dropped.
  static std::set<ProviderId::Value> load(const Marks& marks);
  // Adds or removes one client; the file is written only when that changes it.
  static plv_base::Status set(const Marks& marks, ProviderId client, bool marked);
};

// "Claude" for either Claude client while the Claude app runs, else nothing.
std::optional<std::string> change_restarts(const restart::Apps& apps, ProviderId client);

}  // namespace plv_mcp_connect::keep
