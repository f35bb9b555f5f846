/*
 * Reads the command line options that ask for hosting a chart's data sheet, and answers a request
 * to run it with a logged error that names the pipes.
 */
#include "plotvane_data/pptx_host.h"

#include "cellwright_core/text_util.h"
#include "cellwright_engine/log.h"

namespace plotvane_data::pptx_host {
namespace {

// The value after the first occurrence of an option, if the option has one.
const std::string* value_of(const std::vector<std::string>& args, const char* option) {
  // The result points into args and lives no longer than it does. An option that comes last has no
  // value and gives null.
  for (std::size_t i = 0; i < args.size(); ++i)
    if (args[i] == option) return i + 1 < args.size() ? &args[i + 1] : nullptr;
  return nullptr;
}

}  // namespace

std::optional<HostArgs> parse(const std::vector<std::string>& args) {
  const std::string* base = value_of(args, "--pptx-host");
  if (!base) return std::nullopt;
  HostArgs h;
  h.base = *base;
  if (const std::string* owner = value_of(args, "--owner")) {
    // An owner that is not a number counts as 0.
    h.owner = cellwright_core::text::read_i64(*owner).value_or(0);
  }
  if (const std::string* r = value_of(args, "--renderer")) h.gpu_renderer = *r == kGpuRenderer;
  return h;
}

int run(const HostArgs& args) {
  cellwright_engine::log::error(
      "plotvane_data::pptx_host",
      "pptx host: the chart data sheet is not available in this build (pipes " + args.base + ")");
  return 0;
}

}  // namespace plotvane_data::pptx_host
