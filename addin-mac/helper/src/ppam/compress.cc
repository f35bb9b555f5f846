/*
 * Compresses bytes into the container VBA projects use: a signature byte, then chunks of up to
 * 4096 input bytes, each behind a 16-bit header. A chunk is coded without looking at the ones
 * before it, and one whose tokens would overflow the header's size field is stored raw. Empty
 * input gives the signature alone.
 */
#include <algorithm>

#include "plv_pptx_mac_helper/ppam.h"

namespace plv_pptx_mac_helper::ppam {
namespace {

constexpr std::size_t kChunk = 4096;

void append16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

// One chunk's flag bytes and tokens. Every offset is tried at every
// position: a module is a few kilobytes, and the search stays plain.
std::string tokens(std::string_view chunk) {
  std::string out;
  std::size_t p = 0;
  while (p < chunk.size()) {
    const std::size_t flag_at = out.size();
    out += '\0';
    unsigned flags = 0;
    for (int i = 0; i < 8 && p < chunk.size(); ++i) {
      std::size_t best_len = 0, best_off = 0;
      // The split of a token's 16 bits depends on p: 4 offset bits up to p = 16, 5 from 17, 12
      // past 2048. A decoder derives the same split from its own position.
      unsigned bits = 4;
      if (p > 0) {
        while ((std::size_t{1} << bits) < p) ++bits;
        const std::size_t max_off = std::min(std::size_t{1} << bits, p);
        const std::size_t max_len = std::min<std::size_t>((0xFFFFu >> bits) + 3, chunk.size() - p);
        for (std::size_t off = 1; off <= max_off; ++off) {
          std::size_t len = 0;
          while (len < max_len && chunk[p + len] == chunk[p + len - off]) ++len;
          if (len > best_len) {
            best_len = len;
            best_off = off;
          }
        }
      }
      if (best_len >= 3) {
        flags |= 1u << i;
        // "abcabcabc" gives three literals, then offset 3 and length 6 at p = 3, a copy that
        // overlaps itself: (2 << 12) | 3 = 0x2003.
        append16(out, static_cast<unsigned>(((best_off - 1) << (16 - bits)) | (best_len - 3)));
        p += best_len;
      } else {
        out += chunk[p++];
      }
    }
    out[flag_at] = static_cast<char>(flags);
  }
  return out;
}

}  // namespace

std::string compress(std::string_view data) {
  std::string out = "\x01";
  for (std::size_t at = 0; at < data.size(); at += kChunk) {
    const std::string_view chunk = data.substr(at, kChunk);
    const std::string body = tokens(chunk);
    if (body.size() + 2 > 4098) {
      // Stored raw: a raw chunk is always a whole 4 KiB.
      append16(out, 0x3FFF);
      out += chunk;
      out.append(kChunk - chunk.size(), '\0');
    } else {
      append16(out, 0xB000u | static_cast<unsigned>(body.size() + 2 - 3));
      out += body;
    }
  }
  return out;
}

}  // namespace plv_pptx_mac_helper::ppam
