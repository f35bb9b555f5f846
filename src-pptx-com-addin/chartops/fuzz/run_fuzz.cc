// Arbitrary operation names, chart documents and arguments through the
// runner and the embedded script: every input gives an answer or an Error,
// never a crash or a hang. Input: operation, NUL, chart text, NUL, arguments.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "plv_pptx_chartops/chartops.h"
#include "plv_pptx_chartops/worker.h"

namespace {

plv_pptx_chartops::worker::Runner& runner() {
  static auto* r = [] {
    plv_pptx_chartops::engine::Limits limits;
    limits.call_time = std::chrono::seconds(2);
    return new plv_pptx_chartops::worker::Runner(std::string(plv_pptx_chartops::script_text()),
                                                 limits);
  }();
  return *r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 65536) return 0;
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::size_t a = in.find('\0');
  std::size_t b = a == std::string_view::npos ? std::string_view::npos : in.find('\0', a + 1);
  std::string op(in.substr(0, a));
  std::string chart =
      a == std::string_view::npos
          ? "{}"
          : std::string(
                in.substr(a + 1, b == std::string_view::npos ? std::string_view::npos : b - a - 1));
  std::string args = b == std::string_view::npos ? "{}" : std::string(in.substr(b + 1));
  auto answer = runner().call(op, chart, args);
  if (auto* text = std::get_if<std::string>(&answer)) {
    auto r = plv_pptx_chartops::interpret(*text);
    if (auto* e = std::get_if<plv_pptx_chartops::Error>(&r)) {
      if (e->message.empty()) __builtin_trap();
    }
  }
  return 0;
}
