#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "plvmac/bridge.h"
#include "plvmac/platform.h"
#include "plv_base/utf8.h"

namespace plvmac {

const std::string& dir() {
  static const std::string d = [] {
    std::string p = platform::home_dir() + "/Plotvane";
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
    return p;
  }();
  return d;
}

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
  if (!plv_base::utf8::valid(s)) return std::nullopt;
  return s;
}

bool exists(const std::string& name) { return ::access(path_of(name).c_str(), F_OK) == 0; }

bool write_atomic(const std::string& name, std::string_view text) {
  std::string final_path = path_of(name);
  std::string tmp = final_path + ".tmp" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t off = 0;
  while (off < text.size()) {
    ssize_t n = ::write(fd, text.data() + off, text.size() - off);
    if (n <= 0) {
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    off += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 || ::rename(tmp.c_str(), final_path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace plvmac
