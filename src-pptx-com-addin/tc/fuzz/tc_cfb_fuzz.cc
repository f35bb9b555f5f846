// Any bytes as the data object's compound file: opening and reading every
// stream by its path end in bytes or a message, looping tables included.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "plv_pptx_tc/cfb.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto cfb = plv_pptx_tc::cfb::Cfb::open({reinterpret_cast<const char*>(data), size});
  if (!cfb.ok()) return 0;
  (void)cfb->stream({"think-cellXML"});
  for (std::size_t k : plv_pptx_tc::cfb::Cfb::children(cfb->entries(), 0)) {
    auto s = cfb->stream({cfb->entries()[k].name});
    if (s.ok() && s.value() && s.value()->size() > cfb->entries()[k].size) __builtin_trap();
  }
  return 0;
}
