// Decoding of formula text into (byte offset, code point) pairs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cellwright_formula::detail {

struct Char {
  std::size_t offset;
  char32_t c;
};

// Invalid bytes decode as U+FFFD one byte at a time, so offsets stay exact.
std::vector<Char> decode(std::string_view text);
// The same into `out`, reusing its storage.
void decode_into(std::string_view text, std::vector<Char>& out);
bool is_unicode_alnum(char32_t c);

}  // namespace cellwright_formula::detail
