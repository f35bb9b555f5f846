// Unicode helpers of the property-path suggestions: UTF-8 decoding into
// scalar values and lower-casing.
#pragma once

#include <string_view>
#include <vector>

namespace plv_pptx_engine::schema::unicode {

// Decodes UTF-8; each byte of an ill-formed sequence becomes U+FFFD.
std::vector<char32_t> decode(std::string_view text);

// Lower-cases scalar values: ASCII, Latin-1, Latin Extended-A and Additional,
// Greek, Cyrillic, Armenian, Georgian, fullwidth Latin and the letter-like
// symbols that fold to letters. U+0130 becomes two scalars ("i" and a
// combining dot above), as full lower-casing has it.
std::vector<char32_t> lower(const std::vector<char32_t>& text);

// True when `needle` occurs in `haystack` as a run of scalar values.
bool contains(const std::vector<char32_t>& haystack, const std::vector<char32_t>& needle);

}  // namespace plv_pptx_engine::schema::unicode
