/*
 * Flattens JSON into lines of a dotted key, a tab and a value, and makes random identifiers in
 * UUID form.
 */
#include "plv_pptx_mac_helper/vba_frame.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "plv_pptx_mac_helper/chart_text.h"

namespace plv_pptx_mac_helper {

// Recurses and appends one line per leaf: key "k" with {"a":[true,null,2]} gives "k.a.0" with true
// and "k.a.2" with 2. A null leaves no line but keeps its index, and empty arrays and objects
// leave nothing.
void vba_frame::lines(std::string& out, const std::string& key, const plv_json::Value& value) {
  if (value.is_null()) return;
  if (value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i) lines(out, key + "." + std::to_string(i), value[i]);
    return;
  }
  if (value.is_object()) {
    for (const auto& [name, member] : value.items()) lines(out, key + "." + name, member);
    return;
  }
  std::string text;
  if (value.is_boolean()) {
    text = value.get<bool>() ? "true" : "false";
  } else if (value.is_string()) {
    text = chart::vba_text(value.get_ref<const std::string&>());
  } else {
    text = plv_json::dump(value);
  }
  out += key + "\t" + text + "\n";
}

std::string random_id() {
  std::array<std::uint8_t, 16> b{};
  bool ok = false;
  if (std::FILE* f = std::fopen("/dev/urandom", "rb")) {
    ok = std::fread(b.data(), 1, b.size(), f) == b.size();
    std::fclose(f);
  }
  // A short read counts as a missing device, and the clock then overwrites all 16 bytes.
  if (!ok) {
    // The clock, least significant byte first, when the device is missing.
    unsigned __int128 t = static_cast<unsigned __int128>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    for (auto& x : b) {
      x = static_cast<std::uint8_t>(t & 0xFF);
      t >>= 8;
    }
  }
  // Sets the version 4 and variant bits of a random UUID: 0xAB becomes 0x4B here, and 0xFF becomes
  // 0xBF in byte 8.
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
  static const char* kHex = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[b[i] >> 4];
    out += kHex[b[i] & 0xF];
  }
  return out;
}

}  // namespace plv_pptx_mac_helper
