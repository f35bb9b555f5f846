#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cellwright_numfmt::detail {

// Decodes UTF-8; each byte of a malformed sequence becomes U+FFFD.
std::u32string decode_utf8(std::string_view s);
void append_utf8(std::string& out, char32_t c);
std::string encode_utf8(std::u32string_view s);
// Number of code points (malformed bytes count one each).
std::size_t char_count(std::string_view s);

bool is_white_space(char32_t c);
std::u32string_view trim_white(std::u32string_view s);
std::string_view trim_white(std::string_view s);

}  // namespace cellwright_numfmt::detail
