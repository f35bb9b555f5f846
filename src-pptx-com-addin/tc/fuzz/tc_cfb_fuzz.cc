// Any bytes as the data object's compound file: opening and reading every
// stream by its path end in bytes or a message, looping tables included.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plv_pptx_tc/cfb.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto cfb = plv_pptx_tc::cfb::Cfb::open({reinterpret_cast<const char*>(data), size});
  if (!cfb.ok()) return 0;
  (void)cfb->stream({"think-cellXML"});
  for (std::size_t k : plv_pptx_tc::cfb::Cfb::children(cfb->entries(), 0)) {
    // A name is looked up without regard to case, and two entries may share one: the stream
    // read is that of the entry the name resolves to, which is held to that entry's size.
    const std::vector<std::string> path{cfb->entries()[k].name};
    const auto found = cfb->resolve(path);
    auto s = cfb->stream(path);
    if (s.ok() && s.value() && (!found || s.value()->size() > cfb->entries()[*found].size))
      __builtin_trap();
  }
  return 0;
}
