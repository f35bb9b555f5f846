/*
 * Remembers which cells lie in array formula blocks, so that the cell reader can empty the saved
 * values there. add leaves out the block's top-left cell and hands the rest to fill, which flags
 * whole coarse blocks and marks the remainder in bitmaps. covers asks the bounds, the flag and the
 * bitmap in turn. Positions are zero-based and must lie within the 1,048,576 rows and 16,384
 * columns that the 64 by 64 coarse flags span.
 */
#include <algorithm>

#include "cellwright_xlsx/sheet_read.h"

namespace cellwright_xlsx::sheet_read {
namespace {
constexpr std::uint32_t kCoarseRowShift = 14;  // 64 blocks of 16384 rows
constexpr std::uint32_t kCoarseColShift = 8;   // 64 blocks of 256 columns
constexpr std::uint32_t kFineShift = 6;        // 64 x 64 cells a bitmap

std::uint64_t fine_key(std::uint32_t row, std::uint32_t col) {
  return (std::uint64_t{row >> kFineShift} << 32) | (col >> kFineShift);
}
std::uint64_t span_mask(std::uint32_t lo, std::uint32_t hi) {  // bits lo..hi of 0..63
  // Shifting by 64 is undefined, so hi = 63 takes all ones instead. For lo = 2 and hi = 4 this
  // gives 31 less its two low bits, 28.
  std::uint64_t upper = hi >= 63 ? ~0ull : ((1ull << (hi + 1)) - 1);
  return upper & ~((1ull << lo) - 1);
}
}  // namespace

Status ArrayCover::fill(std::uint32_t r1, std::uint32_t c1, std::uint32_t r2, std::uint32_t c2) {
  if (r1 > r2 || c1 > c2) return ok_status();
  if (coarse_full_.empty()) coarse_full_.assign(64 * 64, false);
  empty_ = false;
  min_row_ = std::min(min_row_, r1), max_row_ = std::max(max_row_, r2);
  min_col_ = std::min(min_col_, c1), max_col_ = std::max(max_col_, c2);
  for (std::uint32_t cr = r1 >> kCoarseRowShift; cr <= r2 >> kCoarseRowShift; ++cr) {
    for (std::uint32_t cc = c1 >> kCoarseColShift; cc <= c2 >> kCoarseColShift; ++cc) {
      std::size_t ci = cr * 64 + cc;
      if (coarse_full_[ci]) continue;
      std::uint32_t br1 = cr << kCoarseRowShift, br2 = br1 + (1u << kCoarseRowShift) - 1;
      std::uint32_t bc1 = cc << kCoarseColShift, bc2 = bc1 + (1u << kCoarseColShift) - 1;
      std::uint32_t a1 = std::max(r1, br1), a2 = std::min(r2, br2);
      std::uint32_t b1 = std::max(c1, bc1), b2 = std::min(c2, bc2);
      if (a1 == br1 && a2 == br2 && b1 == bc1 && b2 == bc2) {
        coarse_full_[ci] = true;
        continue;
      }
      for (std::uint32_t fr = a1 >> kFineShift; fr <= a2 >> kFineShift; ++fr) {
        for (std::uint32_t fc = b1 >> kFineShift; fc <= b2 >> kFineShift; ++fc) {
          std::uint64_t key = (std::uint64_t{fr} << 32) | fc;
          auto it = fine_.find(key);
          if (it == fine_.end()) {
            // Thin ranges fill no coarse block: one row across all columns needs 256 bitmaps. The
            // cap bounds their memory.
            if (fine_.size() >= kMaxBitmaps)
              return IoError::too_large("array formulas cover too much of a sheet");
            it = fine_.emplace(key, std::array<std::uint64_t, 64>{}).first;
          }
          // Clips the range to this bitmap. Rows 10 to 70 become 10 to 63 in the first one and 0
          // to 6 in the next.
          std::uint32_t rr1 = std::max(a1, fr << kFineShift) & 63;
          std::uint32_t rr2 = std::min(a2, (fr << kFineShift) + 63) & 63;
          std::uint32_t cc1 = std::max(b1, fc << kFineShift) & 63;
          std::uint32_t cc2 = std::min(b2, (fc << kFineShift) + 63) & 63;
          std::uint64_t mask = span_mask(cc1, cc2);
          for (std::uint32_t r = rr1; r <= rr2; ++r) it->second[r] |= mask;
        }
      }
    }
  }
  return ok_status();
}

Status ArrayCover::add(std::uint32_t r1, std::uint32_t c1, std::uint32_t r2, std::uint32_t c2) {
  // Every cell of the range but its top-left one: the rest of the first row, then the rows
  // below in full.
  if (c2 > c1) {
    if (Status s = fill(r1, c1 + 1, r1, c2); !s) return s;
  }
  if (r2 > r1) return fill(r1 + 1, c1, r2, c2);
  return ok_status();
}

bool ArrayCover::covers(std::uint32_t row, std::uint32_t col) const {
  // Before the first fill coarse_full_ has no elements, so this test must come ahead of the
  // lookup.
  if (empty_ || row < min_row_ || row > max_row_ || col < min_col_ || col > max_col_) return false;
  if (coarse_full_[(row >> kCoarseRowShift) * 64 + (col >> kCoarseColShift)]) return true;
  auto it = fine_.find(fine_key(row, col));
  return it != fine_.end() && ((it->second[row & 63] >> (col & 63)) & 1);
}

}  // namespace cellwright_xlsx::sheet_read
