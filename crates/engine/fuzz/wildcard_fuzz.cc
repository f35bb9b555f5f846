// The wildcard matcher and the cell-text matcher on arbitrary bytes: the first byte picks the
// options, the rest splits at the first NUL into text and pattern. Both finish and agree with
// the plain comparisons they fall back to.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cmd/edit/edit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace edit = cellwright_engine::cmd::edit;
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t cut = rest.find('\0');
  const std::string_view text = rest.substr(0, cut);
  const std::string_view pattern =
      cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
  const bool whole = edit::wildcard(text, pattern);
  // A pattern without wildcards or escapes matches exactly itself (ill-formed bytes all read
  // as U+FFFD, so the bytes are compared only for ASCII).
  auto ascii = [](std::string_view s) {
    for (unsigned char c : s)
      if (c >= 0x80) return false;
    return true;
  };
  if (ascii(text) && ascii(pattern) && pattern.find_first_of("*?~") == std::string_view::npos &&
      whole != (text == pattern))
    __builtin_trap();
  // Every text matches a lone star.
  if (!edit::wildcard(text, "*")) __builtin_trap();
  (void)edit::matches(text, pattern, (flags & 1) != 0, (flags & 2) != 0);
  (void)edit::replace_ci(text, pattern, "x");
  return 0;
}
