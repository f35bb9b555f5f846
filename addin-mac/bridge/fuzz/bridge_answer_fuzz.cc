// Hostile answer frames: the length line and the state lines of an answer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "plvmac/bridge.h"
#include "plvmac/plvmac.h"
#include "plv_base/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string s(reinterpret_cast<const char*>(data), size);
  auto nl = s.find('\n');
  (void)plvmac::frame_length(s.substr(0, nl == std::string::npos ? s.size() : nl));
  (void)plv_base::utf8::valid(s);
  (void)plvmac::one_line(s);
  (void)plvmac::json_safe(s);
  // The state lines of an answer; an error answer queues a reload, which
  // runs (without a callback) when the queue drains.
  (void)plvmac::parse(s);
  (void)plvmac_run_main_queue();
  return 0;
}
