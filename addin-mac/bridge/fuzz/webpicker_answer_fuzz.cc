// Hostile answers to the web picker's requests: a file answer, a scheme URL
// and action lines, with a picker built on the fuzz host (which has no web
// view, so the lines act on a picker that falls back to the native one).
#include <cstddef>
#include <cstdint>
#include <string>

#include "plvmac/plvmac.h"
#include "plvmac/webpicker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string s(reinterpret_cast<const char*>(data), size);
  const plvmac::webpicker::File f = plvmac::webpicker::file_of(s);
  // The body is a piece of the answer, never more.
  if (f.body.size() + f.content_type.size() > s.size()) __builtin_trap();
  (void)plvmac::webpicker::path_of_url(s);
  plvmac::webpicker::apply(s);
  (void)plvmac_run_main_queue();
  plvmac::webpicker::reset();
  return 0;
}
