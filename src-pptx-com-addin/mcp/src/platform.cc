/*
 * Reports the temporary folder, the path of the running executable and the home folder, taken from
 * the environment and /proc.
 */
#include "plv_pptx_mac_mcp/platform.h"

#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "plv_pptx_mac_mcp/wire.h"
#include "plv_base/utf8.h"

namespace plv_pptx_mac_mcp::platform {

std::string temp_dir() {
  const char* t = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  std::string dir = (t && *t) ? t : "/tmp";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

ExePath executable_path() {
  std::string buf(4096, '\0');
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
  if (n < 0) return {std::nullopt, std::strerror(errno)};
  buf.resize(static_cast<std::size_t>(n));
  return {buf, {}};
}

std::optional<std::string> home() {
  const char* h = std::getenv("HOME");
  if (!h) return std::nullopt;
  std::string_view v(h);
  // A HOME that is not valid UTF-8 is reported as if it were unset, so callers get text they can
  // put into JSON.
  if (plv_base::utf8::lossy_subparts(v) != v) return std::nullopt;
  return std::string(v);
}

}  // namespace plv_pptx_mac_mcp::platform
