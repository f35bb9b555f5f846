// Any bytes: UTF-8 walking agrees with the whole-text check and re-encodes
// well-formed text to itself; the trims return part of their input; Base64
// decodes and re-encodes what it accepts; eight bytes read as a double have
// the same scene text on the short road as from the shortest round trip.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plv_base/ascii.h"
#include "plv_base/base64.h"
#include "plv_base/number_text.h"
#include "plv_base/utf8.h"

namespace {

// The scene's number form placed from std::to_chars alone.
std::string scene_by_the_library(double x) {
  if (!std::isfinite(x)) return "null";
  char buf[400];
  const double a = std::fabs(x);
  if (a == 0 || (a >= 1e-5 && a < 1e16)) {
    std::string t(buf, std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed).ptr);
    if (t.find('.') == std::string::npos) t += ".0";
    return t;
  }
  std::string t(buf, std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific).ptr);
  const std::size_t e = t.find('e');
  std::string exp = t.substr(e + 2);
  while (exp.size() > 1 && exp.front() == '0') exp.erase(0, 1);
  return t.substr(0, e + 2) + exp;
}

}  // namespace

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
    // The scene's short road writes what the shortest round trip places.
    char buf[plv_base::number_text::kSceneRoom];
    const std::string_view scene(buf, plv_base::number_text::write_scene(buf, x));
    if (scene != scene_by_the_library(x)) std::abort();
  }
  return 0;
}
