/*
 * Splits a line into runs of one direction, in visual order, as byte ranges of the UTF-8 text. A
 * scan for right-to-left letters settles plain lines early. Otherwise the text is rebuilt as
 * UTF-16 for ICU, and a table from unit to byte offset carries ICU's run limits back.
 */
#include "plv_base/bidi.h"

#include <unicode/ubidi.h>

#include <string>

#include "plv_base/utf8.h"

namespace plv_base::bidi {

bool right_to_left_letter(std::uint32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
         (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x10800 && c <= 0x10FFF) ||
         (c >= 0x1E800 && c <= 0x1EFFF);
}

std::vector<Run> visual_runs(std::string_view text) {
  // Most lines hold no right-to-left letter: they are one piece, found
  // without building the text ICU reads.
  bool any_rtl = false;
  for (std::size_t pos = 0; pos < text.size() && !any_rtl;) {
    const utf8::Decoded d = utf8::decode_at(text, pos);
    any_rtl = d.valid && right_to_left_letter(d.code);
    pos += d.size;
  }
  if (!any_rtl) return {Run{0, text.size(), false}};
  std::vector<std::size_t> byte_at;  // UTF-16 unit -> byte offset
  std::u16string units;
  for (std::size_t pos = 0; pos < text.size();) {
    const utf8::Decoded d = utf8::decode_at(text, pos);
    // Invalid input becomes U+FFFD, so it still takes one unit and the offsets stay in step.
    const std::uint32_t c = d.valid ? d.code : 0xFFFD;
    if (c >= 0x10000) {
      units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      // Both halves of a surrogate pair map to the character's first byte; the push after the
      // branch adds the second entry.
      byte_at.push_back(pos);
      units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(c));
    }
    byte_at.push_back(pos);
    pos += d.size;
  }
  // A run that ends the text looks up start + length == units.size(), which needs this extra
  // entry.
  byte_at.push_back(text.size());
  UErrorCode err = U_ZERO_ERROR;
  UBiDi* order = ubidi_openSized(static_cast<int32_t>(units.size()), 0, &err);
  std::vector<Run> out;
  if (U_SUCCESS(err)) {
    // ICU keeps a pointer to the text, not a copy, so units must stay unchanged until the object
    // is closed.
    ubidi_setPara(order, reinterpret_cast<const UChar*>(units.data()),
                  static_cast<int32_t>(units.size()), UBIDI_DEFAULT_LTR, nullptr, &err);
  }
  const int32_t count = U_SUCCESS(err) ? ubidi_countRuns(order, &err) : 0;
  for (int32_t i = 0; U_SUCCESS(err) && i < count; ++i) {
    int32_t start = 0, length = 0;
    const UBiDiDirection dir = ubidi_getVisualRun(order, i, &start, &length);
    out.push_back(Run{byte_at[static_cast<std::size_t>(start)],
                      byte_at[static_cast<std::size_t>(start + length)], dir == UBIDI_RTL});
  }
  if (order) ubidi_close(order);
  // On an ICU failure the whole text comes back as one left-to-right run, so the result is never
  // empty.
  if (U_FAILURE(err) || out.empty()) return {Run{0, text.size(), false}};
  return out;
}

}  // namespace plv_base::bidi
