#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "plv_mcp_connect/keep.h"

// Any marks file loads to a set of known clients, and setting a mark on it
// writes a file that loads back to that set with the mark.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/plv-fuzz-marks-" + std::to_string(::getpid()) + ".json";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const plv_mcp_connect::keep::Marks marks{path};
  auto set = plv_mcp_connect::keep::Marks::load(marks);
  if (set.size() > 6) std::abort();
  if (!plv_mcp_connect::keep::Marks::set(marks, plv_mcp_connect::ProviderId::Cursor, true))
    std::abort();
  set.insert(plv_mcp_connect::ProviderId::Cursor);
  if (plv_mcp_connect::keep::Marks::load(marks) != set) std::abort();
  return 0;
}
