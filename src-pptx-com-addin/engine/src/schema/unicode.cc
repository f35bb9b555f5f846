/*
 * Provides the text handling for case-blind key matching: decode turns UTF-8 into code points,
 * lower maps them to lower case, and contains searches one sequence in another. Callers decode
 * first and lower second, so lengths and edit distances count characters and not bytes. Case
 * mapping uses the two fixed tables here, so it does not depend on the locale.
 */
#include "schema/unicode.h"

namespace plv_pptx_engine::schema::unicode {
namespace {

// Takes the place of each byte that cannot be decoded, so bad input still gives a sequence that
// can be compared.
constexpr char32_t kReplacement = 0xFFFD;

// A run [first, last] whose upper-case letters map by a fixed offset; with
// `alternating` only every other code point (from `first`) is upper case.
struct Run {
  char32_t first;
  char32_t last;
  int offset;
  bool alternating;
};

// Both ends of a run are inclusive. In the plain run from 0x0041, 0x0041 + 32 gives 0x0061; in the
// alternating run from 0x0100, 0x0100 becomes 0x0101, while 0x0101 lies at an odd distance and
// stays. An alternating run therefore has to start on an upper-case letter. Offsets can be
// negative: 0x1F08 - 8 is 0x1F00.
constexpr Run kRuns[] = {
    {0x0041, 0x005A, 32, false},  {0x00C0, 0x00D6, 32, false},  {0x00D8, 0x00DE, 32, false},
    {0x0100, 0x012E, 1, true},    {0x0132, 0x0136, 1, true},    {0x0139, 0x0147, 1, true},
    {0x014A, 0x0176, 1, true},    {0x0179, 0x017D, 1, true},    {0x01CD, 0x01DB, 1, true},
    {0x01DE, 0x01EE, 1, true},    {0x01F8, 0x021E, 1, true},    {0x0222, 0x0232, 1, true},
    {0x0246, 0x024E, 1, true},    {0x0370, 0x0372, 1, true},    {0x0388, 0x038A, 37, false},
    {0x038E, 0x038F, 63, false},  {0x0391, 0x03A1, 32, false},  {0x03A3, 0x03AB, 32, false},
    {0x03D8, 0x03EE, 1, true},    {0x03FD, 0x03FF, -130, false}, {0x0400, 0x040F, 80, false},
    {0x0410, 0x042F, 32, false},  {0x0460, 0x0480, 1, true},    {0x048A, 0x04BE, 1, true},
    {0x04C1, 0x04CD, 1, true},    {0x04D0, 0x052E, 1, true},    {0x0531, 0x0556, 48, false},
    {0x10A0, 0x10C5, 7264, false}, {0x13A0, 0x13EF, 38864, false}, {0x1E00, 0x1E94, 1, true},
    {0x1EA0, 0x1EFE, 1, true},    {0x1F08, 0x1F0F, -8, false},  {0x1F18, 0x1F1D, -8, false},
    {0x1F28, 0x1F2F, -8, false},  {0x1F38, 0x1F3F, -8, false},  {0x1F48, 0x1F4D, -8, false},
    {0x1F68, 0x1F6F, -8, false},  {0x2160, 0x216F, 16, false},  {0x24B6, 0x24CF, 26, false},
    {0x2C00, 0x2C2F, 48, false},  {0x2C80, 0x2CE2, 1, true},    {0xA640, 0xA66C, 1, true},
    {0xA680, 0xA69A, 1, true},    {0xA722, 0xA72E, 1, true},    {0xA732, 0xA76E, 1, true},
    {0xA779, 0xA77B, 1, true},    {0xA77E, 0xA786, 1, true},    {0xA790, 0xA792, 1, true},
    {0xA796, 0xA7A8, 1, true},    {0xFF21, 0xFF3A, 32, false},  {0x10400, 0x10427, 40, false},
};

struct Single {
  char32_t from;
  char32_t to;
};

// Pairs that fit no run. None of them lies inside a run above, so the order of the two lookups
// matters only if a table changes. Several sources may share a target: 0x01C4 and 0x01C5 both
// become 0x01C6.
constexpr Single kSingles[] = {
    {0x0178, 0x00FF}, {0x0181, 0x0253}, {0x0186, 0x0254}, {0x0189, 0x0256}, {0x018A, 0x0257},
    {0x018E, 0x01DD}, {0x018F, 0x0259}, {0x0190, 0x025B}, {0x0193, 0x0260}, {0x0194, 0x0263},
    {0x0196, 0x0269}, {0x0197, 0x0268}, {0x019C, 0x026F}, {0x019D, 0x0272}, {0x019F, 0x0275},
    {0x01A9, 0x0283}, {0x01AE, 0x0288}, {0x01B1, 0x028A}, {0x01B2, 0x028B}, {0x01B7, 0x0292},
    {0x01C4, 0x01C6}, {0x01C5, 0x01C6}, {0x01C7, 0x01C9}, {0x01C8, 0x01C9}, {0x01CA, 0x01CC},
    {0x01CB, 0x01CC}, {0x01F1, 0x01F3}, {0x01F2, 0x01F3}, {0x0386, 0x03AC}, {0x038C, 0x03CC},
    {0x037F, 0x03F3}, {0x03CF, 0x03D7}, {0x03F4, 0x03B8}, {0x03F7, 0x03F8}, {0x03F9, 0x03F2},
    {0x03FA, 0x03FB}, {0x04C0, 0x04CF}, {0x10C7, 0x2D27}, {0x10CD, 0x2D2D}, {0x1E9E, 0x00DF},
    {0x1F59, 0x1F51}, {0x1F5B, 0x1F53}, {0x1F5D, 0x1F55}, {0x1F5F, 0x1F57}, {0x1FB8, 0x1FB0},
    {0x1FB9, 0x1FB1}, {0x1FBA, 0x1F70}, {0x1FBB, 0x1F71}, {0x1FC8, 0x1F72}, {0x1FC9, 0x1F73},
    {0x1FCA, 0x1F74}, {0x1FCB, 0x1F75}, {0x1FD8, 0x1FD0}, {0x1FD9, 0x1FD1}, {0x1FDA, 0x1F76},
    {0x1FDB, 0x1F77}, {0x1FE8, 0x1FE0}, {0x1FE9, 0x1FE1}, {0x1FEA, 0x1F7A}, {0x1FEB, 0x1F7B},
    {0x1FEC, 0x1FE5}, {0x1FF8, 0x1F78}, {0x1FF9, 0x1F79}, {0x1FFA, 0x1F7C}, {0x1FFB, 0x1F7D},
    {0x2126, 0x03C9}, {0x212A, 0x006B}, {0x212B, 0x00E5}, {0x2132, 0x214E}, {0x2183, 0x2184},
    {0x2C60, 0x2C61}, {0x2C62, 0x026B}, {0x2C63, 0x1D7D}, {0x2C64, 0x027D}, {0x2C67, 0x2C68},
    {0x2C69, 0x2C6A}, {0x2C6B, 0x2C6C}, {0x2C6D, 0x0251}, {0x2C6E, 0x0271}, {0x2C6F, 0x0250},
    {0x2C70, 0x0252}, {0x2C72, 0x2C73}, {0x2C75, 0x2C76}, {0xA77D, 0x1D79}, {0xA78B, 0xA78C},
    {0xA78D, 0x0265},
};

char32_t lower_one(char32_t c) {
  // ASCII is settled here without scanning the tables.
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  for (const Single& s : kSingles) {
    if (s.from == c) return s.to;
  }
  for (const Run& r : kRuns) {
    if (c < r.first || c > r.last) continue;
    if (r.alternating && ((c - r.first) % 2) != 0) continue;
    // The sum is done in signed arithmetic because char32_t is unsigned and some offsets are
    // negative.
    return static_cast<char32_t>(static_cast<long>(c) + r.offset);
  }
  return c;
}

}  // namespace

// Accepts any bytes and does not fail. Each step consumes at least one byte per code point, so the
// reserved size is enough. For C3 A9 the result is (0x03 << 6) | 0x29 = 0xE9.
std::vector<char32_t> decode(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    int len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    // Bytes 0x80 to 0xC1 and those above 0xF4 cannot begin a sequence; for them len stays 0 and
    // the byte counts as bad.
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2, cp = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3, cp = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4, cp = b & 0x07, min = 0x10000;
    }
    // The length is compared with the remaining text before any continuation byte is read, so a
    // sequence cut off at the end does not read past it.
    bool ok = len > 0 && i + len <= text.size();
    for (int k = 1; ok && k < len; ++k) {
      unsigned char t = static_cast<unsigned char>(text[i + k]);
      if ((t & 0xC0) != 0x80) {
        ok = false;
      } else {
        cp = (cp << 6) | (t & 0x3F);
      }
    }
    // Refuses overlong forms, values above 0x10FFFF and surrogates. E0 80 AF, for instance, yields
    // 0x2F, which is below the minimum of 0x800 for three bytes.
    if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
      out.push_back(kReplacement);
      // Skips only the first byte, so a good character after a broken sequence survives: E2 82 41
      // gives two replacements and then "A".
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

std::vector<char32_t> lower(const std::vector<char32_t>& text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  for (char32_t c : text) {
    // The one letter here that becomes two code points, so the result can be longer than the
    // input. Lengths to be compared must be taken after lowering.
    if (c == 0x0130) {
      out.push_back(U'i');
      out.push_back(0x0307);
      continue;
    }
    out.push_back(lower_one(c));
  }
  return out;
}

bool contains(const std::vector<char32_t>& haystack, const std::vector<char32_t>& needle) {
  // Knuth-Morris-Pratt: linear in both lengths whatever the input, since keys
  // and paths come from outside.
  if (needle.empty()) return true;
  if (needle.size() > haystack.size()) return false;
  // border[i] is the length of the longest proper prefix of needle[0..i] that also ends there;
  // "abac" gives 0, 0, 1, 0.
  std::vector<std::size_t> border(needle.size(), 0);
  for (std::size_t i = 1, k = 0; i < needle.size(); ++i) {
    while (k > 0 && needle[i] != needle[k]) k = border[k - 1];
    if (needle[i] == needle[k]) ++k;
    border[i] = k;
  }
  // k counts the needle characters matched so far. A mismatch shortens k through border and never
  // moves i back: searching "abac" in "ababac", k drops from 3 to 1 at the second "b", and the
  // match completes at the end.
  for (std::size_t i = 0, k = 0; i < haystack.size(); ++i) {
    while (k > 0 && haystack[i] != needle[k]) k = border[k - 1];
    if (haystack[i] == needle[k]) ++k;
    if (k == needle.size()) return true;
  }
  return false;
}

}  // namespace plv_pptx_engine::schema::unicode
