/*
 * Reads facts about running processes from /proc and finds the latest-started process of the
 * calling user that a caller's test accepts. newest_own walks the numeric entries and ranks them
 * by start_ticks, which parses text from read_text. Failures come back as empty text or 0, not as
 * errors.
 */
#include "plv_base/processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace plv_base::processes {

std::string read_text(const std::string& path, std::size_t limit) {
  std::string out;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return out;
  char buf[4096];
  while (out.size() < limit) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (out.size() > limit) out.resize(limit);
  return out;
}

unsigned long long start_ticks(const std::string& pid) {
  const std::string all = read_text("/proc/" + pid + "/stat", 4096);
  // The command name in parentheses may itself hold spaces or ')', so fields are counted from the
  // last ')'.
  const auto close = all.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(all.substr(close + 1));
  std::string field;
  // The first word after the name is field 3, which makes field 22 the start time.
  for (int i = 3; i <= 22 && rest >> field; ++i)
    if (i == 22) return std::strtoull(field.c_str(), nullptr, 10);
  return 0;
}

int newest_own(const std::function<bool(const std::string& pid)>& wanted) {
  DIR* d = ::opendir("/proc");
  if (!d) return 0;
  int best = 0;
  unsigned long long best_start = 0;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    struct stat st {};
    if (::stat(("/proc/" + name).c_str(), &st) != 0 || st.st_uid != ::getuid()) continue;
    if (!wanted(name)) continue;
    const unsigned long long t = start_ticks(name);
    // Equal start times go to the entry read later.
    if (best == 0 || t >= best_start) {
      best = std::atoi(name.c_str());
      best_start = t;
    }
  }
  ::closedir(d);
  return best;
}

}  // namespace plv_base::processes
