/*
 * Keeps a set of marked clients on disk as a JSON array of provider ids and, for two of the
 * clients, tells whether the Claude app is open. The set is read afresh for each change and
 * written back whole. A marks file that can't be read or has the wrong shape counts as no marks.
 */
#include "plv_mcp_connect/keep.h"

#include <fcntl.h>
#include <unistd.h>

#include "plv_json/json.h"
#include "plv_mcp_connect/config_file.h"

namespace plv_mcp_connect::keep {
namespace {

// The marks file holds six short names at most; more is not ours.
constexpr std::size_t kMaxMarksBytes = 64 * 1024;

std::optional<std::string> read_small(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) {
    text.append(buf, static_cast<std::size_t>(n));
    if (text.size() > kMaxMarksBytes) break;
  }
  ::close(fd);
  // The loop ends on a read error as well as at the end of the file, so the last n is checked
  // here. A partial or oversized text is never returned.
  if (n < 0 || text.size() > kMaxMarksBytes) return std::nullopt;
  return text;
}

}  // namespace

std::set<ProviderId::Value> Marks::load(const Marks& marks) {
  std::set<ProviderId::Value> out;
  auto text = read_small(marks.path);
  if (!text) return out;
  auto parsed = plv_json::parse(*text);
  const auto* v = std::get_if<plv_json::Value>(&parsed);
  if (v == nullptr || !v->is_array()) return out;
  // One element that is not a string voids the whole list, while a string that names no known
  // provider is just skipped below.
  for (const auto& e : *v)
    if (!e.is_string()) return {};
  for (const auto& e : *v)
    if (auto p = ProviderId::parse(e.get<std::string>())) out.insert(p.value());
  return out;
}

plv_base::Status Marks::set(const Marks& marks, ProviderId client, bool marked) {
  auto set = load(marks);
  // insert and erase tell whether the set changed. When it did not, no folder or file is made.
  const bool changed = marked ? set.insert(client).second : set.erase(client) > 0;
  if (!changed) return {};
  PLV_TRY(make_parent(marks.path));
  plv_json::Value ids = plv_json::Value::array();
  for (ProviderId::Value c : set) ids.push_back(std::string(ProviderId(c).id()));
  return write_text(marks.path, plv_json::dump(ids));
}

// Claude Code answers for the Claude app here, though restart_offer has no app for it.
std::optional<std::string> change_restarts(const restart::Apps& apps, ProviderId client) {
  if (client != ProviderId::ClaudeDesktop && client != ProviderId::ClaudeCode) return std::nullopt;
  if (restart::app_is_running(apps, "Claude")) return std::string("Claude");
  return std::nullopt;
}

}  // namespace plv_mcp_connect::keep
