// The object-model check reads arguments an AI agent wrote: any text must
// give back a checked line or a refusal, never crash or hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plv_pptx_mac_helper/ops.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace ops = plv_pptx_mac_helper::ops;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (const std::string& line : {std::string(input), "op\tObjectModel\t" + std::string(input)}) {
    auto prepared = ops::prepare(line);
    if (auto* refusal = std::get_if<ops::Refusal>(&prepared)) {
      if (refusal->answer.rfind("J\t{\"error\":", 0) != 0 || refusal->answer.back() != '\n') std::abort();
    } else if (line.rfind("op\tObjectModel\t", 0) == 0 &&
               std::get<std::string>(prepared).rfind("op\tObjectModel\t{\"action\":", 0) != 0) {
      std::abort();
    }
  }
  (void)ops::parse_arg(input);
  return 0;
}
