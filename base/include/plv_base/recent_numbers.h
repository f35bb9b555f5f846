// The texts of numbers written a moment before, for writers of long texts
// of numbers that come back again and again: the corners of a chart's boxes,
// the sizes its labels share, a bar chart's base line. Each text is written
// by the writer the first time and copied from here when the same number
// comes again soon, so a writer's text never changes, only its cost.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace plv_base {

class RecentNumbers {
 public:
  // The longest text kept; longer ones are written each time.
  static constexpr std::size_t kRoom = 24;

  // The text `write(at, v)` puts at `at` (which has room for kRoom bytes at
  // least, and for what `write` puts; kRoom bytes at `at` may be written), for a number `v` of a
  // writer's form `form` (such as its count of places): the writer's own text the first time, a
  // copy of it when the same bits of the same form came lately. Returns the end of the text.
  template <typename Write>
  char* put(char* at, double v, unsigned form, const Write& write) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    Slot& slot = slots_[((bits * 0x9E3779B97F4A7C15u) >> kShift) ^ (form & (kSlots - 1))];
    if (slot.size != 0 && slot.bits == bits && slot.form == form) {
      std::memcpy(at, slot.text, kRoom);
      return at + slot.size;
    }
    const std::size_t n = write(at, v);
    if (n > 0 && n <= kRoom) {
      slot.bits = bits;
      slot.form = form;
      slot.size = static_cast<std::uint8_t>(n);
      // The whole room at once, a copy of fixed size (the bytes past the
      // text are never read as text).
      std::memcpy(slot.text, at, kRoom);
    }
    return at + n;
  }

 private:
  static constexpr std::size_t kSlots = 64;
  static constexpr int kShift = 58;  // 64 - log2(kSlots)
  static_assert(std::size_t{1} << (64 - kShift) == kSlots);
  struct Slot {
    std::uint64_t bits = 0;
    unsigned form = 0;
    std::uint8_t size = 0;  // 0: empty
    char text[kRoom] = {};
  };
  Slot slots_[kSlots];
};

}  // namespace plv_base
