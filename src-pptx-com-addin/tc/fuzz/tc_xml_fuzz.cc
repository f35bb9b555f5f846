// Any bytes as XML: a tree or one of the two errors, and every lookup walks
// the tree without recursing, however deep it nests.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "plv_pptx_tc/xml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto r = plv_pptx_tc::xml::parse(text);
  if (!r.ok()) {
    if (r.error() != "no root element" && r.error() != "an unterminated tag") __builtin_trap();
    return 0;
  }
  if (r->name.empty()) __builtin_trap();
  std::vector<const plv_pptx_tc::xml::Element*> all;
  r->find_all(r->name, all);
  if (all.empty() || all[0] != &r.value() || r->find(r->name) != &r.value()) __builtin_trap();
  (void)plv_pptx_tc::xml::unescape(text);
  return 0;
}
