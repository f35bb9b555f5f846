// The data sheet's process and screen on Linux: the newest plotvane-data of
// this user from /proc, and the host's optional activation and screen calls.
#include <dlfcn.h>

#include <string>

#include "plv_base/processes.h"
#include "plvmac/platform.h"
#include "plvmac/sheet.h"

namespace plvmac::platform {

int newest_sheet_process() {
  // Only the user's own data sheet gets the keyboard.
  return plv_base::processes::newest_own([](const std::string& pid) {
    std::string name = plv_base::processes::read_text("/proc/" + pid + "/comm", 64);
    while (!name.empty() && name.back() == '\n') name.pop_back();
    return name == "plotvane-data";
  });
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
