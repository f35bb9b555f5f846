// Any bytes: UTF-8 walking agrees with the whole-text check and re-encodes
// well-formed text to itself; the trims return part of their input; Base64
// decodes and re-encodes what it accepts; eight bytes read as a double have
// the same scene and part texts on the exact road as from the shortest round
// trip.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "../tests/scene_number_reference.h"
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
    // The scene's exact road writes what the shortest round trip places,
    // for the double of these bits and for the same bits made a number of a
    // chart's magnitudes (53 bits of fraction, below 2^16).
    std::uint64_t bits;
    __builtin_memcpy(&bits, data, sizeof bits);
    const double near =
        std::ldexp(static_cast<double>(bits >> 11), static_cast<int>(bits & 63) - 100);
    for (const double v : {x, near, -near}) {
      char buf[plv_base::number_text::kSceneRoom];
      const std::string_view scene(buf, plv_base::number_text::write_scene(buf, v));
      if (scene != plv_base_test::scene_by_the_library(v)) std::abort();
      const std::string_view part(buf, plv_base::number_text::write_ooxml(buf, v));
      if (part != plv_base_test::ooxml_by_the_library(v)) std::abort();
    }
  }
  return 0;
}
