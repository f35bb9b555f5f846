// Flash fill's learning on arbitrary examples, then the learned program run on arbitrary input:
// learning is bounded and a learned program gives every example back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cellwright_engine/fill.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fill = cellwright_engine::fill;
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  // Lines: input, output, input, output, ..., and a last line to apply the program to.
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at <= all.size() && lines.size() < 9) {
    const std::size_t nl = all.find('\n', at);
    lines.emplace_back(
        all.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at));
    if (nl == std::string_view::npos) break;
    at = nl + 1;
  }
  std::vector<std::pair<std::string, std::string>> examples;
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2)
    examples.emplace_back(lines[i], lines[i + 1]);
  const auto prog = fill::learn(examples);
  if (!prog) return 0;
  for (const auto& [in, out] : examples) {
    auto got = prog->apply(in);
    if (!got || *got != out) __builtin_trap();
  }
  if (prog->pieces.size() > 64) __builtin_trap();
  (void)prog->apply(lines.back());
  return 0;
}
