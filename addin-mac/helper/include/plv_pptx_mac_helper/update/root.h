// The version store: complete releases side by side in "versions", one of
// them current through the link "current" (replaced by one rename, so a
// reader sees the old release or the new one, never a mix), and the marks
// that let a release that does not start be rolled back.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plv_base/result.h"

namespace plv_pptx_mac_helper::update {

// The files every release holds, in the order every check names them.
inline constexpr std::array<std::string_view, 7> kReleaseFiles = {
    "plvmac.dylib",       "plv-pptx-mac-helper", "plv-pptx-mac-mcp", "plotvane-data",
    "PlotvaneExcel.scpt", "PlotvaneStart.scpt",  "Plotvane.ppam"};

struct Root {
  std::filesystem::path path;

  using Status = plv_base::Status;
  template <class T>
  using Result = plv_base::Result<T, std::string>;

  static std::optional<std::string> current(const Root& store);
  // Writes a release's files into versions/{version}; the folder.
  static Result<std::filesystem::path> stage(
      const Root& store, std::string_view version,
      const std::vector<std::pair<std::string, std::string>>& files);
  static Status switch_to(const Root& store, std::string_view version);
  // A PowerPoint run ended before the current release was marked good: the
  // version rolled back to at the second such run, or none.
  static Result<std::optional<std::string>> started(const Root& store);
  static Status mark_good(const Root& store);
  static Result<std::optional<std::string>> roll_back(const Root& store);
  // Keeps only the current and the previous release.
  static Status prune(const Root& store);
};

}  // namespace plv_pptx_mac_helper::update
