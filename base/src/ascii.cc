/*
 * Changes case and compares text one byte at a time, the copying forms running the in-place ones
 * on their own copy.
 */
#include "plv_base/ascii.h"

namespace plv_base::ascii {

void lower_in_place(std::string& s) {
  for (char& c : s) c = lower(c);
}

void upper_in_place(std::string& s) {
  for (char& c : s) c = upper(c);
}

std::string lower(std::string_view s) {
  std::string out(s);
  lower_in_place(out);
  return out;
}

std::string upper(std::string_view s) {
  std::string out(s);
  upper_in_place(out);
  return out;
}

int icompare(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Unsigned, since where char is signed a byte from 0x80 up would sort before the letters.
    const auto x = static_cast<unsigned char>(lower(a[i]));
    const auto y = static_cast<unsigned char>(lower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  // One text starts the other: "ab" against "ABC" gives -1.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace plv_base::ascii
