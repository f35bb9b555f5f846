// The Excel link marker's answer comes from the helper's socket: any text
// gives paint lines that are all "o" lines, taken from the answer, and a
// click box of finite numbers.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "plvmac/excel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string answer(reinterpret_cast<const char*>(data), size);
  const plvmac::XlMarkerAnswer m = plvmac::xl_marker_of(answer);
  std::size_t bytes = 0;
  for (const auto& op : m.ops) {
    if (op.rfind("o\t", 0) != 0) std::abort();
    bytes += op.size() + 1;
  }
  if (bytes > size + 1) std::abort();
  if (!std::isfinite(m.box.x) || !std::isfinite(m.box.y) || !std::isfinite(m.box.w) ||
      !std::isfinite(m.box.h))
    std::abort();
  return 0;
}
