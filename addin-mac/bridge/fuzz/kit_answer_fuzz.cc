// Hostile answers to a kit panel's round trips: the head, node and action
// lines read, the panel resized and drawn (on the fuzz host, whose panel
// lives in memory), no helper to ask; and any input event of its view.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "plvmac/bridge.h"
#include "plvmac/kit.h"
#include "plvmac/plvmac.h"

extern long fuzz_kit_pixels;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool built = [] {
    // A "ca-run" line's completion asks the helper again: nothing starts one.
    std::ofstream(plvmac::path_of("no-start")) << "";
    (void)plvmac::kit::open("st", "Settings");
    return true;
  }();
  (void)built;
  const std::string s(reinterpret_cast<const char*>(data), size);
  if (const auto a = plvmac::kit::answer_of(s)) {
    if (a->nodes.size() > plvmac::kit::kMaxNodes || a->ops.size() > plvmac::kit::kMaxOps)
      __builtin_trap();
    if (a->head.width > plvmac::kit::kMaxSide || a->head.height > plvmac::kit::kMaxSide)
      __builtin_trap();
    std::size_t taken = 0;
    for (const auto& t : a->inserts) taken += t.size();
    for (const auto& c : a->ca_runs) taken += c.size();
    if (taken > s.size()) __builtin_trap();
  }
  (void)plvmac::kit::take("st", s);
  // The picture is never larger than its bound, whatever the answer said.
  if (fuzz_kit_pixels > static_cast<long>(plvmac::kit::kMaxSide * plvmac::kit::kMaxSide))
    __builtin_trap();
  (void)plvmac::kit::ca_reply(s, {s, s}, static_cast<int>(size));
  // The first bytes as an input event of the panel's view.
  if (size >= sizeof(plvmac_event)) {
    plvmac_event e{};
    std::memcpy(&e, data, sizeof e);
    (void)plvmac::kit::input(1, &e);
  }
  (void)plvmac_run_main_queue();
  return 0;
}
