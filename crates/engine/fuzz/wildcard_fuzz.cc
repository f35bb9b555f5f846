// The wildcard matcher and the cell-text matcher on arbitrary bytes: the first byte picks the
// options, the rest splits at the first NUL into text and pattern. Both finish, and the
// segment matcher agrees with the plain star-backtracking walk over the same characters.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "cmd/edit/edit.h"
#include "plv_base/utf8.h"

namespace {

struct Token {
  char32_t ch;
  bool escaped;
};

// The walk that remembers the last star and lets it swallow one more character on a mismatch.
bool backtracking(std::string_view text, std::string_view pattern) {
  std::vector<char32_t> t;
  std::size_t pos = 0;
  while (pos < text.size()) t.push_back(plv_base::utf8::decode(text, pos));
  std::vector<Token> p;
  pos = 0;
  while (pos < pattern.size()) {
    const char32_t c = plv_base::utf8::decode(pattern, pos);
    if (c == U'~') {
      if (pos < pattern.size()) p.push_back({plv_base::utf8::decode(pattern, pos), true});
    } else {
      p.push_back({c, false});
    }
  }
  std::size_t ti = 0, pi = 0, star = SIZE_MAX, start = 0;
  while (ti < t.size()) {
    if (pi < p.size() && !p[pi].escaped && p[pi].ch == U'?') {
      ++ti;
      ++pi;
    } else if (pi < p.size() && !p[pi].escaped && p[pi].ch == U'*') {
      star = pi++;
      start = ti;
    } else if (pi < p.size() && p[pi].ch == t[ti]) {
      ++ti;
      ++pi;
    } else if (star != SIZE_MAX) {
      pi = star + 1;
      ti = ++start;
    } else {
      return false;
    }
  }
  while (pi < p.size() && !p[pi].escaped && p[pi].ch == U'*') ++pi;
  return pi == p.size();
}

}  // namespace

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
  // The walk is quadratic at worst, so it checks only inputs small enough for that.
  if (text.size() * (pattern.size() + 1) <= 1000000 && whole != backtracking(text, pattern))
    __builtin_trap();
  // Every text matches a lone star.
  if (!edit::wildcard(text, "*")) __builtin_trap();
  (void)edit::matches(text, pattern, (flags & 1) != 0, (flags & 2) != 0);
  (void)edit::replace_ci(text, pattern, "x");
  return 0;
}
