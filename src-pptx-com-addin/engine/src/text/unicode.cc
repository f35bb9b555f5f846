/*
 * Splits UTF-8 text into words at runs of white space, decoding whole characters so that white
 * space outside ASCII can separate too.
 */
#include "plv_pptx_engine/text/unicode.h"

#include "plv_base/utf8.h"

namespace plv_pptx_engine::text {

std::vector<std::string_view> split_white_space(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t pos = 0, start = 0;
  bool in_word = false;
  while (pos < s.size()) {
    std::size_t len = 0;
    const bool white = plv_base::utf8::is_white_space(plv_base::utf8::decode_at(s, pos, len));
    if (white && in_word) {
      out.push_back(s.substr(start, pos - start));
      in_word = false;
    } else if (!white && !in_word) {
      start = pos;
      in_word = true;
    }
    pos += len;
  }
  // A word that reaches the end has no white space after it to close it.
  if (in_word) out.push_back(s.substr(start));
  return out;
}

}  // namespace plv_pptx_engine::text
