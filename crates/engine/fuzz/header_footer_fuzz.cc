// Header and footer texts of any bytes through every code operation: nothing crashes, the
// work stays bounded by the 10,000 characters read, and a text without codes stays whole in
// the centre section.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cmd/print/print.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace print = cellwright_engine::cmd::print;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto sections = print::split_header_footer(text);
  // A text without codes is all centre, and joins to itself behind "&C".
  if (text.find('&') == std::string_view::npos) {
    if (!sections[0].empty() || !sections[2].empty()) __builtin_trap();
    if (!text.empty() && print::join_header_footer(sections) != "&C" + sections[1])
      __builtin_trap();
  }
  const std::string fields = print::codes_to_fields(text);
  const std::string codes = print::fields_to_codes(fields);
  (void)codes;
  print::HfContext ctx{"Sheet1", "Book1.xlsx", "/tmp/Book1.xlsx", "1/2/2025", "3:04 PM", -7, 12};
  const auto expanded = print::expand_header_footer(text, ctx);
  std::size_t total = 0;
  for (const auto& s : expanded) {
    total += s.text.size();
    if (s.size && (*s.size < 1 || *s.size > 409)) __builtin_trap();
  }
  // Every code prints at most the longest context text (or a page number) per two characters.
  if (total > 4 * size + 16 * 10000) __builtin_trap();
  return 0;
}
