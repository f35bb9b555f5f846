// The data panel's window on Linux: the host's own panel functions, found in
// the host process by name as the Mac library finds AppKit's table view, and
// the locale's decimal separator.
#include <dlfcn.h>

#include <clocale>
#include <string>

#include "plvmac/sheet_panel.h"

namespace plvmac::platform {

bool sheet_panel_show(const double frame[4], const std::string& title, const std::string& menu,
                      const std::string& lines, void (*event)(const char* line)) {
  using Show = int (*)(const double*, const char*, const char*, const char*, void (*)(const char*));
  auto fn = reinterpret_cast<Show>(::dlsym(RTLD_DEFAULT, "plvmac_host_sheet_panel"));
  return fn && fn(frame, title.c_str(), menu.c_str(), lines.c_str(), event) == 1;
}

void sheet_panel_lines(const std::string& lines) {
  using Lines = void (*)(const char*);
  if (auto fn = reinterpret_cast<Lines>(::dlsym(RTLD_DEFAULT, "plvmac_host_sheet_panel_lines")))
    fn(lines.c_str());
}

std::optional<std::array<double, 2>> sheet_panel_cell_centre(long row, long col) {
  using Centre = int (*)(long, long, double*);
  auto fn = reinterpret_cast<Centre>(::dlsym(RTLD_DEFAULT, "plvmac_host_sheet_panel_cell"));
  double xy[2] = {0, 0};
  if (!fn || fn(row, col, xy) != 1) return std::nullopt;
  return std::array<double, 2>{xy[0], xy[1]};
}

std::string decimal_separator() {
  const std::lconv* l = std::localeconv();
  if (!l || !l->decimal_point || !*l->decimal_point) return ".";
  return l->decimal_point;
}

}  // namespace plvmac::platform
