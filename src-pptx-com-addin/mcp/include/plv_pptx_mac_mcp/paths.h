// The file path policy: every path an AI client names must be absolute,
// plainly written, inside the user's home or temporary folder, and of a kind
// that suits the tool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plv_pptx_mac_mcp/bridge.h"

namespace plv_pptx_mac_mcp::paths {

// Path kinds of the tool specs.
enum : std::uint8_t {
  kPresentationToOpen = 0,
  kPresentationToWrite = 1,
  kPictureToRead = 2,
  kPdfToWrite = 3,
  kFolder = 4,
  kPngToWrite = 5,
  kJsonToRead = 6,
};

// HOME as written, the temporary folder in canonical form, and as reported.
std::vector<std::string> roots();

// The text without trailing "/", lower-cased where the file system folds case.
std::string normal(const std::string& path);

bridge::Result<std::string> check(const std::string& path, std::uint8_t kind);
bridge::Result<std::string> check_in(const std::string& path, std::uint8_t kind,
                                     const std::vector<std::string>& roots);

}  // namespace plv_pptx_mac_mcp::paths
