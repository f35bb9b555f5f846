// UTF-8 helpers shared by the text code: characters, Unicode White_Space,
// trimming and splitting. Invalid bytes read as U+FFFD, one byte each.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plv_pptx_engine::text {

// Decodes the character starting at byte `pos` (pos < s.size()) and sets `len`
// to its length in bytes (at least 1).
char32_t decode_utf8(std::string_view s, std::size_t pos, std::size_t& len);

// Unicode White_Space: tab to carriage return, space, U+0085, U+00A0, U+1680,
// U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool is_white_space(char32_t c);

std::string_view trim_start(std::string_view s);
std::string_view trim_end(std::string_view s);
std::string_view trim(std::string_view s);

// The pieces between runs of white space; leading and trailing white space
// give no empty pieces.
std::vector<std::string_view> split_white_space(std::string_view s);

// ASCII lower case (A to Z only); same length and character boundaries.
std::string ascii_lower(std::string_view s);
bool ascii_iequal(std::string_view a, std::string_view b);

}  // namespace plv_pptx_engine::text
