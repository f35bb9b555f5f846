/*
 * Keeps the bridge's files in one folder under the home directory and reads, writes and logs them
 * there. Each name goes through path_of() and so through dir(), whose first call creates the
 * folder; no set-up call is needed. Failures come back as an empty optional, false or null.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "plv_base/atomic_file.h"
#include "plv_base/utf8.h"
#include "plvmac/bridge.h"
#include "plvmac/platform.h"

namespace plvmac {

const std::string& dir() {
  static const std::string d = [] {
    std::string p = platform::home_dir() + "/Plotvane";
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
    // Also a folder an earlier version made open to everyone.
    std::filesystem::permissions(p, std::filesystem::perms::owner_all, ec);
    return p;
  }();
  return d;
}

// Keeps empty fields, so the result has at least one: "" gives one empty field, "a,,b" at ','
// gives three.
std::vector<std::string> split_at(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    auto at = s.find(sep, start);
    out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

std::string path_of(std::string_view name) { return dir() + "/" + std::string(name); }

// In a sandbox, "/Users/a/Library/Containers/x/Data" gives "/Users/a".
std::string user_home() {
  std::string h = platform::home_dir();
  auto at = h.find("/Library/Containers/");
  return at == std::string::npos ? h : h.substr(0, at);
}

std::optional<std::string> read_file(const std::string& name) {
  std::ifstream in(path_of(name), std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream ss;
  ss << in.rdbuf();
  std::string s = ss.str();
  // A file that is not valid UTF-8 reads as missing.
  if (!plv_base::utf8::valid(s)) return std::nullopt;
  return s;
}

bool exists(const std::string& name) { return ::access(path_of(name).c_str(), F_OK) == 0; }

bool write_atomic(const std::string& name, std::string_view text) {
  return plv_base::atomic_file::write(path_of(name), text, {.mode = 0600}).ok();
}

std::FILE* open_log(std::string_view name) {
  const int fd = ::open(path_of(name).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "a");
  if (f == nullptr) ::close(fd);
  return f;
}

}  // namespace plvmac
