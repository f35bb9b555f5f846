#pragma once
// The chart data-sheet mode that the add-in's helper starts: "--pptx-host" and a pipe base
// path. Only recognising the mode lives here so far; running it is refused with a log record.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plotvane_data::pptx_host {

struct HostArgs {
  std::string base;
  std::int64_t owner = 0;
  bool gpu_renderer = false;
  friend bool operator==(const HostArgs&, const HostArgs&) = default;
};

// The name of the alternative GPU renderer that "--renderer" may choose.
inline constexpr const char* kGpuRenderer = "wgpu";

std::optional<HostArgs> parse(const std::vector<std::string>& args);
// The process result.
int run(const HostArgs& args);

}  // namespace plotvane_data::pptx_host
