// Any bytes: UTF-8 walking agrees with the whole-text check and re-encodes
// well-formed text to itself; the trims return part of their input; Base64
// decodes and re-encodes what it accepts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plv_base/ascii.h"
#include "plv_base/base64.h"
#include "plv_base/number_text.h"
#include "plv_base/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view s(reinterpret_cast<const char*>(data), size);
  namespace utf8 = plv_base::utf8;
  bool all_valid = true;
  std::string again;
  for (std::size_t pos = 0; pos < s.size();) {
    const utf8::Decoded d = utf8::decode_at(s, pos);
    if (d.size < 1 || pos + d.size > s.size()) std::abort();
    all_valid = all_valid && d.valid;
    utf8::append(again, d.code);
    pos += d.size;
  }
  if (all_valid != utf8::valid(s)) std::abort();
  if (all_valid && again != s) std::abort();
  for (std::string_view t : {utf8::trim_white_space(s), plv_base::ascii::trim_c_space(s)}) {
    if (t.size() > s.size() ||
        (!t.empty() && (t.data() < s.data() || t.data() + t.size() > s.data() + s.size())))
      std::abort();
  }
  if (const auto bytes = plv_base::base64::decode(s)) {
    const std::string back = plv_base::base64::encode(std::span<const std::uint8_t>(*bytes));
    if (plv_base::base64::decode(back) != bytes) std::abort();
  }
  if (size == sizeof(double)) {
    double x;
    __builtin_memcpy(&x, data, sizeof x);
    std::string text = plv_base::number_text::js(x);
    if (text.empty()) std::abort();
  }
  return 0;
}
