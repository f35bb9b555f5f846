// The data sheet's process and screen on Linux: the newest plotvane-data of
// this user from /proc, and the host's optional activation and screen calls.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "plvmac/platform.h"
#include "plvmac/sheet.h"

namespace plvmac::platform {
namespace {

// Field 22 of /proc/<pid>/stat: the start time in clock ticks since boot.
// The command name in field 2 may hold blanks and parentheses, so the
// fields are counted after its last ')'.
unsigned long long start_ticks(const std::string& pid) {
  // Read with plain calls: the process may end meanwhile, and a stream buffer
  // read through an iterator throws on that read error.
  std::string all;
  if (const int fd = ::open(("/proc/" + pid + "/stat").c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
    char buf[1024];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) all.assign(buf, static_cast<std::size_t>(n));
    ::close(fd);
  }
  const auto close = all.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(all.substr(close + 1));
  std::string field;
  for (int i = 3; i <= 22 && rest >> field; ++i)
    if (i == 22) return std::strtoull(field.c_str(), nullptr, 10);
  return 0;
}

}  // namespace

int newest_sheet_process() {
  DIR* d = ::opendir("/proc");
  if (!d) return 0;
  int best = 0;
  unsigned long long best_start = 0;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    struct stat st {};
    // Only the user's own data sheet gets the keyboard.
    if (::stat(("/proc/" + name).c_str(), &st) != 0 || st.st_uid != ::getuid()) continue;
    std::ifstream comm("/proc/" + name + "/comm");
    std::string c;
    std::getline(comm, c);
    if (c != "plotvane-data") continue;
    const unsigned long long t = start_ticks(name);
    if (best == 0 || t >= best_start) {
      best = std::atoi(name.c_str());
      best_start = t;
    }
  }
  ::closedir(d);
  return best;
}

bool activate_process(int pid) {
  using Activate = int (*)(int);
  auto fn = reinterpret_cast<Activate>(::dlsym(RTLD_DEFAULT, "plvmac_host_activate"));
  return fn && fn(pid) == 1;
}

double first_screen_height() {
  using Height = double (*)();
  if (auto fn = reinterpret_cast<Height>(::dlsym(RTLD_DEFAULT, "plvmac_host_screen_height")))
    return fn();
  const auto v = visible_frame();
  return v ? v->y + v->h : 900;
}

}  // namespace plvmac::platform
