// The shape list of "osc" lines comes from the add-in's VBA: any text gives
// a bounded list of shapes, and the request itself never fails but for its
// field errors.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plv_pptx_mac_helper/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace protocol = plv_pptx_mac_helper::protocol;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto shapes = protocol::listed_shapes(input);
  if (shapes.size() > 4096) std::abort();
  static protocol::Helper helper(plv_pptx_mac_helper::chart::Cx{}, [] { return std::string("id"); });
  auto answer = helper.handle("osc\t1\t2\t3\t" + std::string(input));
  if (!std::holds_alternative<std::string>(answer)) std::abort();
  (void)helper.handle("osel\t" + std::string(input));
  return 0;
}
