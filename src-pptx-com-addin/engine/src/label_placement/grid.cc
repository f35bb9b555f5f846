#include "label_placement/grid.h"

#include <bit>
#include <cstring>
#include <limits>
#include <tuple>
#include <utility>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define PLV_GRID_LANES 1
#endif

namespace plv_pptx_engine::label_placement {

namespace grid_search {

// One cell's arrays as a search reads them (LabelGrid::Cell).
struct Columns {
  const double* left;
  const double* top;
  const double* right;
  const double* bottom;
  const std::uint32_t* ids;
  const std::uint32_t* firsts;
};

// What a search asks of each entry of one cell: that it is not the
// excluded label, that this cell is the first both ranges share (the
// entry's first column and row, raised to the query's, are this cell's;
// both packed as column | row << 16), and that its box overlaps q with a
// positive area.
struct Probe {
  plv_pptx_scene::Edges q;
  std::uint32_t here = 0;
  std::uint32_t floor = 0;
  std::uint32_t exclude = 0;
  bool excludes = false;
};

// A stretch of the strips' arrays as their search reads them. The label a
// search leaves out is known by its place, not its index, so that the
// search reads the boxes alone: a crowded pick's stretch is some 300 boxes
// from anywhere along the axis, and the indices were one byte in nine.
struct StripColumns {
  const double* left;
  const double* top;
  const double* right;
  const double* bottom;
};

// The entries of [from, to) other than place `exclude` whose box meets q
// with a positive area, one at a time, kept without branches on the data:
// each place is written at the end of the list, which grows only past
// those that pass.
std::size_t strip_hits_one(const StripColumns& s, const plv_pptx_scene::Edges& q,
                           std::uint32_t exclude, std::size_t from, std::size_t to,
                           std::uint32_t* at) {
  auto least = [](double a, double b) { return b < a ? b : a; };
  auto most = [](double a, double b) { return a < b ? b : a; };
  std::size_t m = 0;
  for (std::size_t k = from; k < to; ++k) {
    const double w = least(q.right, s.right[k]) - most(q.left, s.left[k]);
    const double h = least(q.bottom, s.bottom[k]) - most(q.top, s.top[k]);
    at[m] = static_cast<std::uint32_t>(k);
    m += static_cast<std::size_t>((w > 0) & (w * h > 0) & (k != exclude));
  }
  return m;
}

// Where a search of the strips lists, beside the places it finds, the
// labels among them that bear one of the `wanted` marks and meet q's
// columns with a positive width (LabelStrips::gather): that width, top and
// bottom, each list with room for eight more than the stretch.
struct StripSpanOut {
  const std::uint8_t* marks;
  std::uint8_t wanted;
  double* width;
  double* top;
  double* bottom;
};

// The listing of the `m` places at `at` found by a search, one at a time,
// kept without branches on the data; gives how many it listed. The width
// is formed as the plain count forms it: the lesser right edge less the
// greater left one.
std::size_t strip_span_of(const StripColumns& s, const plv_pptx_scene::Edges& q,
                          const std::uint32_t* at, std::size_t m, const StripSpanOut& o) {
  const double ql = q.left;
  const double qr = q.right;
  const std::uint8_t wanted = o.wanted;
  double* width = o.width;
  double* tops = o.top;
  double* bottoms = o.bottom;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < m; ++i) {
    const std::uint32_t k = at[i];
    const double r = s.right[k] < qr ? s.right[k] : qr;
    const double l = ql < s.left[k] ? s.left[k] : ql;
    const double w = r - l;
    width[kept] = w;
    tops[kept] = s.top[k];
    bottoms[kept] = s.bottom[k];
    kept += static_cast<std::size_t>((w > 0) & ((o.marks[k] & wanted) != 0));
  }
  return kept;
}

// A cell's number along an axis (before the grid clamps it), from the
// floor of its place in cells.
inline std::size_t cell_of(double v) {
  if (!(v > 0)) return 0;
  if (v >= 1.8e19) return std::numeric_limits<std::size_t>::max();
  return static_cast<std::size_t>(v);
}

// The entries of [from, to) that pass, one at a time: their places in
// `at` and their areas in `areas`, in order; gives how many. The lists have
// room for 16 more than the stretch, which the lanes below may write past
// what they count.
std::size_t hits_one(const Columns& cell, const Probe& p, std::size_t from, std::size_t to,
                     std::uint32_t* at, double* areas) {
  std::size_t count = 0;
  for (std::size_t k = from; k < to; ++k) {
    if (p.excludes && cell.ids[k] == p.exclude) continue;
    const std::uint32_t first = cell.firsts[k];
    const std::uint32_t c = std::max(first & 0xffffu, p.floor & 0xffffu);
    const std::uint32_t r = std::max(first >> 16, p.floor >> 16);
    if ((c | r << 16) != p.here) continue;
    const double a = overlap_area(p.q, {cell.left[k], cell.top[k], cell.right[k], cell.bottom[k]});
    if (!(a > 0)) continue;
    at[count] = static_cast<std::uint32_t>(k);
    areas[count] = a;
    ++count;
  }
  return count;
}

#ifdef PLV_GRID_LANES
// The lanes below work overlap_area out lane by lane with the same
// operations in the same order: the early zero's four comparisons negated
// (so that a NaN edge passes them, as it does there), then max_of and
// min_of as blends (a NaN argument gives the other one, and between equal
// numbers the first), the two differences, the two clamps at zero and the
// product. Only lanes with a positive area count. The first column and row
// are raised to the query's as 16-bit halves.

__attribute__((target("avx2"))) inline __m256d max_of4(__m256d a, __m256d b) {
  const __m256d r = _mm256_blendv_pd(a, b, _mm256_cmp_pd(a, b, _CMP_LT_OQ));
  return _mm256_blendv_pd(r, b, _mm256_cmp_pd(a, a, _CMP_UNORD_Q));
}
__attribute__((target("avx2"))) inline __m256d min_of4(__m256d a, __m256d b) {
  const __m256d r = _mm256_blendv_pd(a, b, _mm256_cmp_pd(b, a, _CMP_LT_OQ));
  return _mm256_blendv_pd(r, b, _mm256_cmp_pd(a, a, _CMP_UNORD_Q));
}

// With kFinite, for boxes and a query whose edges are all finite (the pairs'
// rows): the instructions' own lesser and greater, their operands turned so
// that each gives what max_of and min_of give of numbers, and the width and
// the product tested as the strips' search tests them. Without the clamps
// a width or height at or below zero may give a product that is not +0;
// but then the width or the product is not positive, and where both are,
// so is the height, each clamp leaves its number as it is and the area is
// overlap_area's.
template <bool kFinite>
__attribute__((target("avx2"), always_inline)) inline std::size_t hits_four_of(
    const Columns& cell, const Probe& p, std::size_t from, std::size_t to, std::uint32_t* at,
    double* areas) {
  const __m256d ql = _mm256_set1_pd(p.q.left);
  const __m256d qt = _mm256_set1_pd(p.q.top);
  const __m256d qr = _mm256_set1_pd(p.q.right);
  const __m256d qb = _mm256_set1_pd(p.q.bottom);
  const __m256d zero = _mm256_setzero_pd();
  const __m128i here = _mm_set1_epi32(static_cast<int>(p.here));
  const __m128i floor = _mm_set1_epi32(static_cast<int>(p.floor));
  const __m128i exclude = _mm_set1_epi32(static_cast<int>(p.exclude));
  const __m128i excludes = _mm_set1_epi32(p.excludes ? -1 : 0);
  const double* left = cell.left;
  const double* top = cell.top;
  const double* right = cell.right;
  const double* bottom = cell.bottom;
  const std::uint32_t* ids_of = cell.ids;
  const std::uint32_t* firsts_of = cell.firsts;
  std::size_t count = 0;
  for (std::size_t k = from; k < to; k += 4) {
    const __m256d el = _mm256_loadu_pd(left + k);
    const __m256d et = _mm256_loadu_pd(top + k);
    const __m256d er = _mm256_loadu_pd(right + k);
    const __m256d eb = _mm256_loadu_pd(bottom + k);
    __m256d in = _mm256_cmp_pd(qr, el, _CMP_NLE_UQ);
    in = _mm256_and_pd(in, _mm256_cmp_pd(er, ql, _CMP_NLE_UQ));
    in = _mm256_and_pd(in, _mm256_cmp_pd(qb, et, _CMP_NLE_UQ));
    in = _mm256_and_pd(in, _mm256_cmp_pd(eb, qt, _CMP_NLE_UQ));
    unsigned mask = static_cast<unsigned>(_mm256_movemask_pd(in));
    if (to - k < 4) mask &= (1u << (to - k)) - 1;
    if (mask == 0) continue;
    const __m128i firsts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(firsts_of + k));
    const __m128i first = _mm_cmpeq_epi32(_mm_max_epu16(firsts, floor), here);
    const __m128i ids = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ids_of + k));
    const __m128i mine = _mm_and_si128(_mm_cmpeq_epi32(ids, exclude), excludes);
    mask &= static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_andnot_si128(mine, first))));
    if (mask == 0) continue;
    __m256d a;
    if constexpr (kFinite) {
      const __m256d w = _mm256_sub_pd(_mm256_min_pd(er, qr), _mm256_max_pd(el, ql));
      const __m256d h = _mm256_sub_pd(_mm256_min_pd(eb, qb), _mm256_max_pd(et, qt));
      a = _mm256_mul_pd(w, h);
      mask &= static_cast<unsigned>(_mm256_movemask_pd(
          _mm256_and_pd(_mm256_cmp_pd(w, zero, _CMP_GT_OQ), _mm256_cmp_pd(a, zero, _CMP_GT_OQ))));
    } else {
      const __m256d w = _mm256_sub_pd(min_of4(qr, er), max_of4(ql, el));
      const __m256d h = _mm256_sub_pd(min_of4(qb, eb), max_of4(qt, et));
      a = _mm256_mul_pd(max_of4(w, zero), max_of4(h, zero));
      mask &= static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(a, zero, _CMP_GT_OQ)));
    }
    alignas(32) double lane[4];
    _mm256_store_pd(lane, a);
    for (; mask != 0; mask &= mask - 1) {
      const int bit = std::countr_zero(mask);
      at[count] = static_cast<std::uint32_t>(k + static_cast<std::size_t>(bit));
      areas[count] = lane[bit];
      ++count;
    }
  }
  return count;
}

__attribute__((target("avx2"))) std::size_t hits_four(const Columns& cell, const Probe& p,
                                                      std::size_t from, std::size_t to,
                                                      std::uint32_t* at, double* areas) {
  return hits_four_of<false>(cell, p, from, to, at, areas);
}
__attribute__((target("avx2"))) std::size_t finite_hits_four(const Columns& cell, const Probe& p,
                                                             std::size_t from, std::size_t to,
                                                             std::uint32_t* at, double* areas) {
  return hits_four_of<true>(cell, p, from, to, at, areas);
}

__attribute__((target("avx512f"))) inline __m512d max_of8(__m512d a, __m512d b) {
  const __m512d r = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(a, b, _CMP_LT_OQ), a, b);
  return _mm512_mask_blend_pd(_mm512_cmp_pd_mask(a, a, _CMP_UNORD_Q), r, b);
}
__attribute__((target("avx512f"))) inline __m512d min_of8(__m512d a, __m512d b) {
  const __m512d r = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(b, a, _CMP_LT_OQ), a, b);
  return _mm512_mask_blend_pd(_mm512_cmp_pd_mask(a, a, _CMP_UNORD_Q), r, b);
}

// hits_four_of in eight lanes.
template <bool kFinite>
__attribute__((target("avx512f"), always_inline)) inline std::size_t hits_eight_of(
    const Columns& cell, const Probe& p, std::size_t from, std::size_t to, std::uint32_t* at,
    double* areas) {
  const __m512d ql = _mm512_set1_pd(p.q.left);
  const __m512d qt = _mm512_set1_pd(p.q.top);
  const __m512d qr = _mm512_set1_pd(p.q.right);
  const __m512d qb = _mm512_set1_pd(p.q.bottom);
  const __m512d zero = _mm512_setzero_pd();
  const __m256i here = _mm256_set1_epi32(static_cast<int>(p.here));
  const __m256i floor = _mm256_set1_epi32(static_cast<int>(p.floor));
  const __m256i exclude = _mm256_set1_epi32(static_cast<int>(p.exclude));
  const __m256i excludes = _mm256_set1_epi32(p.excludes ? -1 : 0);
  const __m512i lanes = _mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  const double* left = cell.left;
  const double* top = cell.top;
  const double* right = cell.right;
  const double* bottom = cell.bottom;
  const std::uint32_t* ids_of = cell.ids;
  const std::uint32_t* firsts_of = cell.firsts;
  std::size_t count = 0;
  for (std::size_t k = from; k < to; k += 8) {
    const __m512d el = _mm512_loadu_pd(left + k);
    const __m512d et = _mm512_loadu_pd(top + k);
    const __m512d er = _mm512_loadu_pd(right + k);
    const __m512d eb = _mm512_loadu_pd(bottom + k);
    __mmask8 in = to - k < 8 ? static_cast<__mmask8>((1u << (to - k)) - 1) : __mmask8{0xff};
    in = _mm512_mask_cmp_pd_mask(in, qr, el, _CMP_NLE_UQ);
    in = _mm512_mask_cmp_pd_mask(in, er, ql, _CMP_NLE_UQ);
    in = _mm512_mask_cmp_pd_mask(in, qb, et, _CMP_NLE_UQ);
    in = _mm512_mask_cmp_pd_mask(in, eb, qt, _CMP_NLE_UQ);
    if (in == 0) continue;
    const __m256i firsts = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(firsts_of + k));
    const __m256i first = _mm256_cmpeq_epi32(_mm256_max_epu16(firsts, floor), here);
    const __m256i ids = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ids_of + k));
    const __m256i mine = _mm256_and_si256(_mm256_cmpeq_epi32(ids, exclude), excludes);
    in &= static_cast<__mmask8>(
        _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_andnot_si256(mine, first))));
    if (in == 0) continue;
    __m512d a;
    if constexpr (kFinite) {
      // Zero-masked to every lane: the plain forms leave gcc warning of an
      // unset operand.
      const __m512d w =
          _mm512_sub_pd(_mm512_maskz_min_pd(0xff, er, qr), _mm512_maskz_max_pd(0xff, el, ql));
      const __m512d h =
          _mm512_sub_pd(_mm512_maskz_min_pd(0xff, eb, qb), _mm512_maskz_max_pd(0xff, et, qt));
      a = _mm512_mul_pd(w, h);
      in = _mm512_mask_cmp_pd_mask(in, w, zero, _CMP_GT_OQ);
    } else {
      const __m512d w = _mm512_sub_pd(min_of8(qr, er), max_of8(ql, el));
      const __m512d h = _mm512_sub_pd(min_of8(qb, eb), max_of8(qt, et));
      a = _mm512_mul_pd(max_of8(w, zero), max_of8(h, zero));
    }
    in = _mm512_mask_cmp_pd_mask(in, a, zero, _CMP_GT_OQ);
    // Compressed in registers and stored whole: a compressing store to
    // memory is slow on some processors. The lists have room for it.
    _mm512_storeu_pd(areas + count, _mm512_maskz_compress_pd(in, a));
    _mm512_storeu_si512(at + count,
                        _mm512_maskz_compress_epi32(
                            static_cast<__mmask16>(in),
                            _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(k)), lanes)));
    count += static_cast<std::size_t>(std::popcount(static_cast<unsigned>(in)));
  }
  return count;
}

__attribute__((target("avx512f"))) std::size_t hits_eight(const Columns& cell, const Probe& p,
                                                          std::size_t from, std::size_t to,
                                                          std::uint32_t* at, double* areas) {
  return hits_eight_of<false>(cell, p, from, to, at, areas);
}
__attribute__((target("avx512f"))) std::size_t finite_hits_eight(const Columns& cell,
                                                                 const Probe& p, std::size_t from,
                                                                 std::size_t to, std::uint32_t* at,
                                                                 double* areas) {
  return hits_eight_of<true>(cell, p, from, to, at, areas);
}

// For each mask of four lanes, the byte shuffle that packs the 32-bit
// places of the lanes set to the front (the rest zero).
struct PackFour {
  alignas(16) std::uint8_t bytes[16][16];
};
constexpr PackFour pack_four() {
  PackFour t{};
  for (unsigned m = 0; m < 16; ++m) {
    unsigned o = 0;
    for (unsigned lane = 0; lane < 4; ++lane) {
      if (!(m >> lane & 1u)) continue;
      for (unsigned b = 0; b < 4; ++b)
        t.bytes[m][o * 4 + b] = static_cast<std::uint8_t>(lane * 4 + b);
      ++o;
    }
    for (; o < 4; ++o) {
      for (unsigned b = 0; b < 4; ++b) t.bytes[m][o * 4 + b] = 0x80;
    }
  }
  return t;
}
constexpr PackFour kPackFour = pack_four();

// For each mask of four lanes, the 32-bit halves that bring the doubles of
// the lanes set to the front, in their order (kPackFour's lanes, each
// twice as wide).
struct PackFourWide {
  alignas(32) std::int32_t halves[16][8];
};
constexpr PackFourWide pack_four_wide() {
  PackFourWide t{};
  for (unsigned m = 0; m < 16; ++m) {
    for (unsigned o = 0; o < static_cast<unsigned>(std::popcount(m)); ++o) {
      const int lane = kPackFour.bytes[m][o * 4] / 4;
      t.halves[m][o * 2] = 2 * lane;
      t.halves[m][o * 2 + 1] = 2 * lane + 1;
    }
  }
  return t;
}
constexpr PackFourWide kPackFourWide = pack_four_wide();

// The doubles of v moved to the front as `mask` picks them.
__attribute__((target("avx2"))) inline __m256d packed_four(__m256d v, unsigned mask) {
  const __m256i pack =
      _mm256_load_si256(reinterpret_cast<const __m256i*>(kPackFourWide.halves[mask]));
  return _mm256_castsi256_pd(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(v), pack));
}

// The strips' test (LabelStrips::overlapping_boxes) of the entries
// [from, to) against q, four or eight side by side: the same width and
// height as the plain test, each the lesser right (bottom) edge less the
// greater left (top) one, their product, and an entry passes where the
// width and the product are positive (then so is the height), and its
// place is not `exclude`. No edge of a strip nor of q is NaN, so the
// instructions' minimum and maximum are the plain test's but for the sign
// of a zero, which makes no difference to a difference that must be
// positive. Their places go to `at`, which has room for 16 more than the
// stretch; the arrays are readable eight past `to`. With kSpan it makes
// the listing of strip_span_of in the same pass, to `o`: only positive
// widths are listed, so the search's own are the plain ones. Gives the
// places found and the labels listed; the marks are readable sixteen past
// `to`.
template <bool kSpan>
__attribute__((target("avx2"), always_inline)) inline std::pair<std::size_t, std::size_t>
strip_search_four(const StripColumns& s, const plv_pptx_scene::Edges& q, std::uint32_t exclude,
                  std::size_t from, std::size_t to, std::uint32_t* at, const StripSpanOut* o) {
  const __m256d ql = _mm256_set1_pd(q.left);
  const __m256d qt = _mm256_set1_pd(q.top);
  const __m256d qr = _mm256_set1_pd(q.right);
  const __m256d qb = _mm256_set1_pd(q.bottom);
  const __m256d zero = _mm256_setzero_pd();
  const __m128i mine = _mm_set1_epi32(static_cast<int>(exclude));
  const __m128i step = _mm_setr_epi32(0, 1, 2, 3);
  // Copies of the lists' places: the stores below may alias anything, and
  // the compiler would load the caller's again after each of them.
  const StripColumns c = s;
  const StripSpanOut out = kSpan ? *o : StripSpanOut{};
  std::size_t count = 0;
  std::size_t listed = 0;
  for (std::size_t k = from; k < to; k += 4) {
    const __m256d el = _mm256_loadu_pd(c.left + k);
    const __m256d et = _mm256_loadu_pd(c.top + k);
    const __m256d er = _mm256_loadu_pd(c.right + k);
    const __m256d eb = _mm256_loadu_pd(c.bottom + k);
    const __m256d w = _mm256_sub_pd(_mm256_min_pd(qr, er), _mm256_max_pd(ql, el));
    const __m256d h = _mm256_sub_pd(_mm256_min_pd(qb, eb), _mm256_max_pd(qt, et));
    const __m256d a = _mm256_mul_pd(w, h);
    const __m256d in =
        _mm256_and_pd(_mm256_cmp_pd(w, zero, _CMP_GT_OQ), _mm256_cmp_pd(a, zero, _CMP_GT_OQ));
    const __m128i places = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(k)), step);
    unsigned mask =
        static_cast<unsigned>(_mm256_movemask_pd(in)) &
        ~static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(places, mine))));
    if (to - k < 4) mask &= (1u << (to - k)) - 1;
    const __m128i packed = _mm_shuffle_epi8(
        places, _mm_load_si128(reinterpret_cast<const __m128i*>(kPackFour.bytes[mask])));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + count), packed);
    count += static_cast<std::size_t>(std::popcount(mask));
    if constexpr (kSpan) {
      // The four lanes' marks, a byte each, tested against those wanted.
      std::int32_t four = 0;
      std::memcpy(&four, out.marks + k, sizeof four);
      const __m128i marked =
          _mm_and_si128(_mm_cvtsi32_si128(four), _mm_set1_epi8(static_cast<char>(out.wanted)));
      const unsigned hard =
          mask &
          ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(marked, _mm_setzero_si128())));
      _mm256_storeu_pd(out.width + listed, packed_four(w, hard));
      _mm256_storeu_pd(out.top + listed, packed_four(et, hard));
      _mm256_storeu_pd(out.bottom + listed, packed_four(eb, hard));
      listed += static_cast<std::size_t>(std::popcount(hard));
    }
  }
  return {count, listed};
}

__attribute__((target("avx2"))) std::size_t strip_hits_four(const StripColumns& s,
                                                            const plv_pptx_scene::Edges& q,
                                                            std::uint32_t exclude, std::size_t from,
                                                            std::size_t to, std::uint32_t* at) {
  return strip_search_four<false>(s, q, exclude, from, to, at, nullptr).first;
}

__attribute__((target("avx2"))) std::pair<std::size_t, std::size_t> strip_span_four(
    const StripColumns& s, const plv_pptx_scene::Edges& q, std::uint32_t exclude, std::size_t from,
    std::size_t to, std::uint32_t* at, const StripSpanOut& o) {
  return strip_search_four<true>(s, q, exclude, from, to, at, &o);
}

// The lesser and greater of two vectors, b < a ? b : a and a < b ? b : a,
// as the instructions take them with their operands turned (each gives
// its second operand unless its first is the less, or the greater): one
// instruction each, where a comparison and a blend took two in the
// search's busiest units. Zero-masked to every lane, as the plain forms
// leave gcc warning of an unset operand.
__attribute__((target("avx512f"))) inline __m512d least8(__m512d a, __m512d b) {
  return _mm512_maskz_min_pd(0xff, b, a);
}
__attribute__((target("avx512f"))) inline __m512d most8(__m512d a, __m512d b) {
  return _mm512_maskz_max_pd(0xff, b, a);
}

// The eight-lane form of strip_search_four: the same test, and with kSpan
// the same listing, compressed in registers and stored whole. The lists
// have room for eight more than the stretch past where a store starts.
template <bool kSpan>
__attribute__((target("avx512f"), always_inline)) inline std::pair<std::size_t, std::size_t>
strip_search_eight(const StripColumns& s, const plv_pptx_scene::Edges& q, std::uint32_t exclude,
                   std::size_t from, std::size_t to, std::uint32_t* at, const StripSpanOut* o) {
  const __m512d ql = _mm512_set1_pd(q.left);
  const __m512d qt = _mm512_set1_pd(q.top);
  const __m512d qr = _mm512_set1_pd(q.right);
  const __m512d qb = _mm512_set1_pd(q.bottom);
  const __m512d zero = _mm512_setzero_pd();
  // Sixteen places, of which the low eight count, from `from` on, eight
  // more at each step.
  __m512i places = _mm512_add_epi32(
      _mm512_set1_epi32(static_cast<int>(from)),
      _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
  const __m512i step = _mm512_set1_epi32(8);
  // Copies of the lists' places: the stores below may alias anything, and
  // the compiler would load the caller's again after each of them.
  const StripColumns c = s;
  const StripSpanOut out = kSpan ? *o : StripSpanOut{};
  std::size_t count = 0;
  std::size_t listed = 0;
  for (std::size_t k = from; k < to; k += 8, places = _mm512_add_epi32(places, step)) {
    const __m512d el = _mm512_loadu_pd(c.left + k);
    const __m512d et = _mm512_loadu_pd(c.top + k);
    const __m512d er = _mm512_loadu_pd(c.right + k);
    const __m512d eb = _mm512_loadu_pd(c.bottom + k);
    const __m512d w = _mm512_sub_pd(least8(qr, er), most8(ql, el));
    const __m512d h = _mm512_sub_pd(least8(qb, eb), most8(qt, et));
    const __m512d a = _mm512_mul_pd(w, h);
    __mmask8 in = to - k < 8 ? static_cast<__mmask8>((1u << (to - k)) - 1) : __mmask8{0xff};
    in = _mm512_mask_cmp_pd_mask(in, w, zero, _CMP_GT_OQ);
    in = _mm512_mask_cmp_pd_mask(in, a, zero, _CMP_GT_OQ);
    // The place left out, where it is one of these eight, in the integer
    // units, which the vector ones above keep busier.
    const std::size_t lane = static_cast<std::size_t>(exclude) - k;
    in &= static_cast<__mmask8>(~(lane < 8 ? 1u << lane : 0u));
    // Compressed in registers and stored whole, as the cells' search does.
    _mm512_storeu_si512(at + count, _mm512_maskz_compress_epi32(static_cast<__mmask16>(in), places));
    count += static_cast<std::size_t>(std::popcount(static_cast<unsigned>(in)));
    if constexpr (kSpan) {
      // The eight lanes' marks, a byte each, tested against those wanted.
      std::uint64_t eight = 0;
      std::memcpy(&eight, out.marks + k, sizeof eight);
      const __m128i marked = _mm_and_si128(_mm_cvtsi64_si128(static_cast<long long>(eight)),
                                           _mm_set1_epi8(static_cast<char>(out.wanted)));
      const __mmask8 hard = static_cast<__mmask8>(
          in & ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(marked, _mm_setzero_si128()))));
      _mm512_storeu_pd(out.width + listed, _mm512_maskz_compress_pd(hard, w));
      _mm512_storeu_pd(out.top + listed, _mm512_maskz_compress_pd(hard, et));
      _mm512_storeu_pd(out.bottom + listed, _mm512_maskz_compress_pd(hard, eb));
      listed += static_cast<std::size_t>(std::popcount(static_cast<unsigned>(hard)));
    }
  }
  return {count, listed};
}

__attribute__((target("avx512f"))) std::size_t strip_hits_eight(const StripColumns& s,
                                                                const plv_pptx_scene::Edges& q,
                                                                std::uint32_t exclude,
                                                                std::size_t from, std::size_t to,
                                                                std::uint32_t* at) {
  return strip_search_eight<false>(s, q, exclude, from, to, at, nullptr).first;
}

__attribute__((target("avx512f"))) std::pair<std::size_t, std::size_t> strip_span_eight(
    const StripColumns& s, const plv_pptx_scene::Edges& q, std::uint32_t exclude, std::size_t from,
    std::size_t to, std::uint32_t* at, const StripSpanOut& o) {
  return strip_search_eight<true>(s, q, exclude, from, to, at, &o);
}

bool has_avx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}
bool has_avx512() {
  static const bool avx512 = __builtin_cpu_supports("avx512f");
  return avx512;
}
#endif

}  // namespace grid_search

GridLanes grid_lanes(bool vectors, bool wide) {
#ifdef PLV_GRID_LANES
  if (vectors && wide && grid_search::has_avx512()) return GridLanes::eight;
  if (vectors && grid_search::has_avx2()) return GridLanes::four;
#endif
  (void)vectors;
  (void)wide;
  return GridLanes::one;
}

// ---- One cell's arrays ----

std::size_t LabelGrid::Cell::lower_bound(std::size_t id, std::size_t from, std::size_t to) const {
  const std::uint32_t* ids = keys_.get();
  return static_cast<std::size_t>(
      std::lower_bound(ids + from, ids + to, id,
                       [](std::uint32_t e, std::size_t x) { return e < x; }) -
      ids);
}

void LabelGrid::Cell::reserve(std::size_t n) {
  if (n <= room_) return;
  std::size_t room = std::max<std::size_t>({8, n, std::size_t{room_} * 2});
  room = (room + 7) & ~std::size_t{7};
  // Value-initialised, so that a search's last block reads numbers.
  std::unique_ptr<double[]> edges(new double[4 * room]());
  std::unique_ptr<std::uint32_t[]> keys(new std::uint32_t[2 * room]());
  for (std::size_t f = 0; f < 4 && size_ > 0; ++f) {
    std::memcpy(edges.get() + f * room, edges_.get() + f * room_, size_ * sizeof(double));
  }
  for (std::size_t f = 0; f < 2 && size_ > 0; ++f) {
    std::memcpy(keys.get() + f * room, keys_.get() + f * room_, size_ * sizeof(std::uint32_t));
  }
  edges_ = std::move(edges);
  keys_ = std::move(keys);
  room_ = static_cast<std::uint32_t>(room);
}

void LabelGrid::Cell::insert(std::size_t at, const Entry& e) {
  reserve(std::size_t{size_} + 1);
  const std::size_t tail = size_ - at;
  for (std::size_t f = 0; f < 4; ++f) {
    double* column = edges_.get() + f * room_;
    std::memmove(column + at + 1, column + at, tail * sizeof(double));
  }
  for (std::size_t f = 0; f < 2; ++f) {
    std::uint32_t* column = keys_.get() + f * room_;
    std::memmove(column + at + 1, column + at, tail * sizeof(std::uint32_t));
  }
  ++size_;
  set(at, e);
}

void LabelGrid::Cell::erase(std::size_t at) {
  const std::size_t tail = size_ - at - 1;
  for (std::size_t f = 0; f < 4; ++f) {
    double* column = edges_.get() + f * room_;
    std::memmove(column + at, column + at + 1, tail * sizeof(double));
  }
  for (std::size_t f = 0; f < 2; ++f) {
    std::uint32_t* column = keys_.get() + f * room_;
    std::memmove(column + at, column + at + 1, tail * sizeof(std::uint32_t));
  }
  --size_;
}

void LabelGrid::Cell::move(std::size_t from, std::size_t to, std::size_t count) {
  if (count == 0 || from == to) return;
  for (std::size_t f = 0; f < 4; ++f) {
    double* column = edges_.get() + f * room_;
    std::memmove(column + to, column + from, count * sizeof(double));
  }
  for (std::size_t f = 0; f < 2; ++f) {
    std::uint32_t* column = keys_.get() + f * room_;
    std::memmove(column + to, column + from, count * sizeof(std::uint32_t));
  }
}

void LabelGrid::Cell::resize(std::size_t n) {
  reserve(n);
  size_ = static_cast<std::uint32_t>(n);
}

// ---- The grid ----

LabelGrid::LabelGrid(std::size_t n, const plv_pptx_scene::Edges& bounds, GridLanes lanes)
    : ranges_(n) {
  ox_ = bounds.left;
  oy_ = bounds.top;
  columns_ = extent_cells(bounds.right - bounds.left);
  rows_ = extent_cells(bounds.bottom - bounds.top);
  const std::size_t cells = columns_ * rows_;
  flat_ = cells <= (1u << 16);
  if (flat_) grid_.resize(cells);
  // The routes nest (a processor with 512-bit registers has AVX2), so the
  // narrower of the two is one the processor runs.
  lanes_ = std::min(lanes, grid_lanes(true, true));
}

void LabelGrid::stage(std::size_t row, const plv_pptx_scene::Edges& p,
                      const std::optional<plv_pptx_scene::Edges>& before) {
  if (deferring_) catch_up();
  if (!flat_) {
    place(row, p, before.has_value());
    return;
  }
  if (pending_.empty()) pending_.resize(grid_.size());
  if (strips_) strip_pending_.emplace_back(static_cast<std::uint32_t>(row), p);
  const CellRange g = range_of(p);
  const bool had = before.has_value();
  const CellRange old = had ? range_of(*before) : CellRange{};
  const Entry entry = entry_of(row, g, p);
  auto note = [&](std::size_t cell, Change change) {
    std::vector<Pending>& list = pending_[cell];
    if (list.empty()) dirty_.push_back(static_cast<std::uint32_t>(cell));
    list.push_back({change, entry});
  };
  if (had && old.entered) {
    for (std::size_t r = old.r0; r <= old.r1; ++r) {
      for (std::size_t c = old.c0; c <= old.c1; ++c) {
        note(r * columns_ + c, within(g, r, c) ? Change::replace : Change::erase);
      }
    }
  }
  if (g.entered) {
    for (std::size_t r = g.r0; r <= g.r1; ++r) {
      for (std::size_t c = g.c0; c <= g.c1; ++c) {
        if (had && within(old, r, c)) continue;
        note(r * columns_ + c, Change::insert);
      }
    }
  }
  ranges_[row] = g;
}

// The entries past the first one taken out move down once, and those past
// the first one put in move up once, in place.
void LabelGrid::settle() {
  settle_cells(0, dirty_.size());
  settled();
}

void LabelGrid::settled() {
  dirty_.clear();
  for (const auto& [row, p] : strip_pending_) strips_->set(row, p);
  strip_pending_.clear();
}

void LabelGrid::settle_cells(std::size_t first, std::size_t last) {
  for (std::size_t d = first; d < last; ++d) {
    const std::uint32_t cell_index = dirty_[d];
    std::vector<Pending>& list = pending_[cell_index];
    Cell& cell = grid_[cell_index];
    std::sort(list.begin(), list.end(),
              [](const Pending& a, const Pending& b) { return a.entry.id < b.entry.id; });
    std::size_t inserts = 0;
    std::size_t erases = 0;
    for (const Pending& x : list) {
      inserts += x.change == Change::insert;
      erases += x.change == Change::erase;
    }
    if (erases == 0) {
      // Labels that moved within the cell keep their places in it.
      std::size_t at = 0;
      for (const Pending& x : list) {
        if (x.change != Change::replace) continue;
        at += cell.lower_bound(x.entry.id) - at;
        if (at < cell.size() && cell.ids()[at] == x.entry.id) cell.set(at, x.entry);
      }
    } else {
      // Replaced and taken out where the cell holds them; the entries
      // between two changes move down as one stretch.
      std::size_t r = 0;
      std::size_t w = 0;
      for (const Pending& x : list) {
        if (x.change == Change::insert) continue;
        const std::size_t at = cell.lower_bound(x.entry.id, r, cell.size());
        if (at == cell.size() || cell.ids()[at] != x.entry.id) continue;
        cell.move(r, w, at - r);
        w += at - r;
        if (x.change == Change::replace) cell.set(w++, x.entry);
        r = at + 1;
      }
      cell.move(r, w, cell.size() - r);
      w += cell.size() - r;
      cell.resize(w);
    }
    if (inserts > 0) {
      // Put in from the top down, each before any entry of its own, as
      // place() puts it in; the entries at or above each one move up as
      // one stretch.
      std::size_t i = cell.size();
      cell.resize(cell.size() + inserts);
      std::size_t w = cell.size();
      for (std::size_t j = list.size(); j > 0; --j) {
        const Pending& x = list[j - 1];
        if (x.change != Change::insert) continue;
        const std::size_t at = cell.lower_bound(x.entry.id, 0, i);
        w -= i - at;
        cell.move(at, w, i - at);
        i = at;
        cell.set(--w, x.entry);
      }
    }
    list.clear();
  }
}

void LabelGrid::defer_cells() {
  deferring_ = true;
  held_boxes_.assign(ranges_.size(), plv_pptx_scene::Edges{});
  held_.assign(ranges_.size(), 0);
}

void LabelGrid::catch_up() {
  deferring_ = false;
  behind_ = false;
  for (std::size_t row = 0; row < held_.size(); ++row) {
    if (held_[row] == 0) continue;
    const plv_pptx_scene::Edges& p = held_boxes_[row];
    const CellRange g = range_of(p);
    ranges_[row] = g;
    if (!g.entered) continue;
    const Entry entry = entry_of(row, g, p);
    // By ascending index, so each goes in after every entry its cells hold.
    for (std::size_t r = g.r0; r <= g.r1; ++r) {
      for (std::size_t c = g.c0; c <= g.c1; ++c) {
        Cell& cell = cell_at(r * columns_ + c);
        cell.insert(cell.size(), entry);
      }
    }
  }
  held_boxes_ = {};
  held_ = {};
}

// Cells keep their labels in ascending order, so a query reads each cell
// as an ascending run and merges the runs into the order the overlap sums
// need, instead of sorting what it gathered. A label that moves within its
// cells keeps its places in them, and only its box and first cell change:
// crowded cells then move nothing.
void LabelGrid::place(std::size_t row, const plv_pptx_scene::Edges& p, bool had) {
  if (strips_) strips_->set(row, p);
  if (deferring_) {
    held_boxes_[row] = p;
    held_[row] = 1;
    behind_ = true;
    return;
  }
  const CellRange g = range_of(p);
  const CellRange old = had ? ranges_[row] : CellRange{};
  const Entry entry = entry_of(row, g, p);
  if (had && old.entered) {
    for (std::size_t r = old.r0; r <= old.r1; ++r) {
      for (std::size_t c = old.c0; c <= old.c1; ++c) {
        Cell& cell = cell_at(r * columns_ + c);
        const std::size_t at = cell.lower_bound(row);
        if (at == cell.size() || cell.ids()[at] != row) continue;
        if (within(g, r, c)) {
          cell.set(at, entry);
        } else {
          cell.erase(at);
        }
      }
    }
  }
  if (g.entered) {
    for (std::size_t r = g.r0; r <= g.r1; ++r) {
      for (std::size_t c = g.c0; c <= g.c1; ++c) {
        if (had && within(old, r, c)) continue;
        Cell& cell = cell_at(r * columns_ + c);
        cell.insert(cell.lower_bound(row), entry);
      }
    }
  }
  ranges_[row] = g;
}

template <class T, class Make>
void LabelGrid::collect(const plv_pptx_scene::Edges& q, std::size_t exclude, std::vector<T>& out,
                        std::vector<std::size_t>& runs, Make make) const {
  cells_ready();
  out.clear();
  const CellRange g = range_of(q);
  if (!g.entered) return;
  runs.clear();
  runs.push_back(0);
  grid_search::Probe probe;
  probe.q = q;
  probe.floor = static_cast<std::uint32_t>(g.c0) | static_cast<std::uint32_t>(g.r0) << 16;
  probe.excludes = exclude <= std::numeric_limits<std::uint32_t>::max();
  probe.exclude = probe.excludes ? static_cast<std::uint32_t>(exclude) : 0;
  auto* hits = &grid_search::hits_one;
#ifdef PLV_GRID_LANES
  if (lanes_ == GridLanes::eight) hits = &grid_search::hits_eight;
  if (lanes_ == GridLanes::four) hits = &grid_search::hits_four;
#endif
  // The hits of a cell are taken a stretch at a time, into lists on the
  // stack; a stretch is a whole number of blocks of eight.
  constexpr std::size_t kStretch = 256;
  std::uint32_t at[kStretch + 16];
  double areas[kStretch + 16];
  for (std::size_t r = g.r0; r <= g.r1; ++r) {
    for (std::size_t c = g.c0; c <= g.c1; ++c) {
      const Cell* cell = find_cell(r * columns_ + c);
      if (!cell || cell->size() == 0) continue;
      probe.here = static_cast<std::uint32_t>(c) | static_cast<std::uint32_t>(r) << 16;
      const grid_search::Columns columns{cell->left(),   cell->top(), cell->right(),
                                         cell->bottom(), cell->ids(), cell->firsts()};
      const std::size_t n = cell->size();
      for (std::size_t from = 0; from < n; from += kStretch) {
        const std::size_t count =
            hits(columns, probe, from, std::min(n, from + kStretch), at, areas);
        for (std::size_t i = 0; i < count; ++i) {
          const std::size_t k = at[i];
          out.push_back(make(columns.ids[k], areas[i], columns, k));
        }
      }
      // A run that starts past where the one before it ends goes on with
      // it: labels of neighbouring indices lie side by side, so the cells
      // along a row often hold runs that follow each other.
      if (out.size() == runs.back()) continue;
      if (runs.size() > 1 && out[runs.back() - 1].first < out[runs.back()].first) {
        runs.back() = out.size();
      } else {
        runs.push_back(out.size());
      }
    }
  }
  merge_runs(out, runs, [](const T& x, const T& y) { return x.first < y.first; });
}

void LabelGrid::overlapping_into(const plv_pptx_scene::Edges& q, std::size_t exclude,
                                 std::vector<std::pair<std::size_t, double>>& out,
                                 std::vector<std::size_t>& runs) const {
  collect(q, exclude, out, runs,
          [](std::uint32_t id, double a, const grid_search::Columns&, std::size_t) {
            return std::pair<std::size_t, double>(id, a);
          });
}

void LabelGrid::overlapping_boxes(const plv_pptx_scene::Edges& q, std::size_t exclude,
                                  std::vector<std::pair<std::size_t, plv_pptx_scene::Edges>>& out,
                                  std::vector<std::size_t>& runs) const {
  if (strips_answer(q)) {
    thread_local std::vector<std::uint64_t> found;
    strips_->overlapping(q, exclude, lanes_, found, runs);
    out.resize(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
      out[i] = {static_cast<std::size_t>(found[i] >> 32),
                strips_->box(static_cast<std::uint32_t>(found[i]))};
    }
    return;
  }
  collect(q, exclude, out, runs,
          [](std::uint32_t id, double, const grid_search::Columns& cell, std::size_t k) {
            return std::pair<std::size_t, plv_pptx_scene::Edges>(
                id,
                plv_pptx_scene::Edges{cell.left[k], cell.top[k], cell.right[k], cell.bottom[k]});
          });
}

void LabelGrid::order_by(const std::vector<double>& keys, const std::vector<std::uint8_t>& classes,
                         const std::vector<std::uint8_t>& marks) {
  strips_.emplace(keys, classes, marks);
}

bool LabelGrid::strips_answer(const plv_pptx_scene::Edges& q) const {
  return strips_ && strips_->usable() && std::isfinite(q.left) && std::isfinite(q.top) &&
         std::isfinite(q.right) && std::isfinite(q.bottom);
}

// ---- The strips ----

LabelStrips::LabelStrips(const std::vector<double>& keys, const std::vector<std::uint8_t>& classes,
                         const std::vector<std::uint8_t>& marks) {
  const std::size_t n = keys.size();
  for (double k : keys) ordered_ = ordered_ && std::isfinite(k);
  if (!ordered_ || classes.size() != n || n > std::numeric_limits<std::uint32_t>::max() ||
      !(marks.empty() || marks.size() == n)) {
    ordered_ = false;
    return;
  }
  // By class, then key, then index: each class one stretch. The classes
  // are counted out in index order, and a class whose keys already rise
  // with the index (a chart's categories, left to right) is not sorted.
  std::vector<std::uint32_t> order(n);
  std::vector<std::size_t> starts(257, 0);
  for (std::uint8_t c : classes) ++starts[c + 1u];
  for (std::size_t c = 1; c < starts.size(); ++c) starts[c] += starts[c - 1];
  {
    std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
    for (std::size_t j = 0; j < n; ++j) order[next[classes[j]]++] = static_cast<std::uint32_t>(j);
  }
  auto before = [&](std::uint32_t a, std::uint32_t b) {
    if (keys[a] != keys[b]) return keys[a] < keys[b];
    return a < b;
  };
  for (std::size_t c = 0; c + 1 < starts.size(); ++c) {
    const auto first = order.begin() + static_cast<std::ptrdiff_t>(starts[c]);
    const auto last = order.begin() + static_cast<std::ptrdiff_t>(starts[c + 1]);
    if (!std::is_sorted(first, last, before)) std::sort(first, last, before);
  }
  constexpr double kInf = std::numeric_limits<double>::infinity();
  keys_.resize(n);
  // Sixteen entries past the last, which the lanes read and never count.
  ids_.assign(n + 16, ~std::uint32_t{0});
  // Meets nothing: no finite query's right edge is past its left.
  left_.assign(n + 16, kInf);
  top_.assign(n + 16, kInf);
  right_.assign(n + 16, -kInf);
  bottom_.assign(n + 16, -kInf);
  at_.resize(n);
  marks_.assign(n + 16, 0);
  class_of_.resize(n);
  unbounded_of_.assign(n, 0);
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint32_t j = order[k];
    keys_[k] = keys[j];
    ids_[k] = j;
    if (!marks.empty()) marks_[k] = marks[j];
    at_[j] = static_cast<std::uint32_t>(k);
    if (classes_.empty() || classes[order[k - 1]] != classes[j]) {
      if (!classes_.empty()) classes_.back().end = k;
      Class c;
      c.begin = k;
      c.end = n;
      classes_.push_back(std::move(c));
    }
    class_of_[j] = static_cast<std::uint8_t>(classes_.size() - 1);
  }
  for (Class& c : classes_) index(c);
}

// Buckets of about a pixel along the class's keys (fewer where its keys
// spread far), each with the first place whose key falls in it or later:
// a query's stretch then starts at its lowest key's bucket and ends past
// its highest key's, which holds every key between and only a few more, to
// be tested and turned away like any other box, without a halving search
// of the class.
void LabelStrips::index(Class& c) {
  const std::size_t count = c.end - c.begin;
  c.base = keys_[c.begin];
  const double range = keys_[c.end - 1] - c.base;
  const double most = 4.0 * static_cast<double>(count);
  c.scale = range > most ? most / range : 1.0;
  // One bucket for keys too far apart for a double's difference.
  if (!std::isfinite(range) || !std::isfinite(c.scale) || !(c.scale > 0)) c.scale = 0;
  const double span = std::floor(range * c.scale);
  c.count = (c.scale > 0 && span > 0 ? static_cast<std::size_t>(std::fmin(span, most)) : 0) + 1;
  c.buckets.assign(c.count + 1, static_cast<std::uint32_t>(c.end));
  std::size_t b = 0;
  for (std::size_t k = c.begin; k < c.end; ++k) {
    const std::size_t at = bucket(c, keys_[k]);
    for (; b <= at; ++b) c.buckets[b] = static_cast<std::uint32_t>(k);
  }
}

// The bucket of x, from the floor of its place in buckets, clamped to the
// class's: never falls as x grows.
std::size_t LabelStrips::bucket(const Class& c, double x) {
  const double v = std::floor((x - c.base) * c.scale);
  if (!(v > 0)) return 0;
  if (v >= static_cast<double>(c.count - 1)) return c.count - 1;
  return static_cast<std::size_t>(v);
}

void LabelStrips::set(std::size_t row, const plv_pptx_scene::Edges& p) {
  if (!ordered_) return;
  const std::size_t k = at_[row];
  left_[k] = p.left;
  top_[k] = p.top;
  right_[k] = p.right;
  bottom_[k] = p.bottom;
  const bool finite = std::isfinite(p.left) && std::isfinite(p.top) && std::isfinite(p.right) &&
                      std::isfinite(p.bottom);
  unbounded_ -= unbounded_of_[row];
  unbounded_of_[row] = finite ? 0 : 1;
  unbounded_ += unbounded_of_[row];
  if (!finite) return;
  Class& c = classes_[class_of_[row]];
  const double before = keys_[k] - p.left;
  const double after = p.right - keys_[k];
  c.before = std::max(c.before, before);
  c.after = std::max(c.after, after);
  c.top = std::min(c.top, p.top);
  c.bottom = std::max(c.bottom, p.bottom);
  overflowed_ = overflowed_ || !std::isfinite(before) || !std::isfinite(after);
}

bool LabelStrips::stretch(const Class& c, const plv_pptx_scene::Edges& q, std::size_t& first,
                          std::size_t& last) const {
  if (!(c.after > -std::numeric_limits<double>::infinity())) return false;
  // No box of the class reaches q's rows.
  if (!(c.bottom > q.top && q.bottom > c.top)) return false;
  // A box of the class that meets q's columns has its key within
  // (q.left - after, q.right + before); the margin covers the rounding of
  // the distances and of these bounds, with room to spare.
  const double margin =
      (std::fabs(q.left) + std::fabs(q.right) + std::fabs(c.before) + std::fabs(c.after)) * 0x1p-48;
  const double lo = (q.left - c.after) - margin;
  const double hi = (q.right + c.before) + margin;
  first = c.buckets[bucket(c, lo)];
  last = c.buckets[bucket(c, hi) + 1];
  return first < last;
}

void LabelStrips::overlapping(const plv_pptx_scene::Edges& q, std::size_t exclude, GridLanes lanes,
                              std::vector<std::uint64_t>& out,
                              std::vector<std::size_t>& runs) const {
  out.clear();
  runs.clear();
  runs.push_back(0);
  auto* hits = &grid_search::strip_hits_one;
#ifdef PLV_GRID_LANES
  if (lanes == GridLanes::eight) hits = &grid_search::strip_hits_eight;
  if (lanes == GridLanes::four) hits = &grid_search::strip_hits_four;
#else
  (void)lanes;
#endif
  // The place of the label left out; no place is all ones (there are fewer
  // labels than that).
  const std::uint32_t mine = exclude < keys_.size() ? at_[exclude] : ~std::uint32_t{0};
  const grid_search::StripColumns columns{left_.data(), top_.data(), right_.data(), bottom_.data()};
  thread_local std::vector<std::uint32_t> at;
  for (const Class& c : classes_) {
    std::size_t first = 0, last = 0;
    if (!stretch(c, q, first, last)) continue;
    if (at.size() < last - first + 16) at.resize(last - first + 16);
    const std::size_t m = hits(columns, q, mine, first, last, at.data());
    if (m == 0) continue;
    const std::size_t had = out.size();
    out.resize(had + m);
    runs_of(at.data(), m, out.data() + had, had, runs);
  }
  merge(out, runs);
}

void LabelStrips::runs_of(const std::uint32_t* places, std::size_t m, std::uint64_t* to,
                          std::size_t had, std::vector<std::size_t>& runs) const {
  const std::uint32_t* ids = ids_.data();
  std::uint64_t before = 0;
  for (std::size_t i = 0; i < m; ++i) {
    const std::uint32_t k = places[i];
    const std::uint64_t item = static_cast<std::uint64_t>(ids[k]) << 32 | k;
    // A new run wherever the labels' order along x falls back.
    if (item < before) runs.push_back(had + i);
    before = item;
    to[i] = item;
  }
  runs.push_back(had + m);
}

namespace {

// Grows a list that is never cleared to hold at least n, without writing
// what it holds on every call as a resize to each new length would.
template <class T>
void hold(std::vector<T>& v, std::size_t n) {
  if (v.size() < n) v.resize(std::max(n, v.size() + v.size() / 2));
}

}  // namespace

void LabelStrips::gather(const plv_pptx_scene::Edges& q, std::size_t exclude, GridLanes lanes,
                         StripGather& found) const {
  found.bounds.clear();
  found.bounds.push_back(0);
  found.count = 0;
  std::size_t placed = 0;
  // The place of the label left out; no place is all ones (there are fewer
  // labels than that).
  const std::uint32_t mine = exclude < keys_.size() ? at_[exclude] : ~std::uint32_t{0};
  const grid_search::StripColumns columns{left_.data(), top_.data(), right_.data(), bottom_.data()};
  for (const Class& c : classes_) {
    std::size_t first = 0, last = 0;
    if (!stretch(c, q, first, last)) continue;
    const std::size_t most = last - first;
    hold(found.places, placed + most + 16);
    hold(found.width, found.count + most + 8);
    hold(found.top, found.count + most + 8);
    hold(found.bottom, found.count + most + 8);
    const grid_search::StripSpanOut o{marks_.data(), found.marks, found.width.data() + found.count,
                                      found.top.data() + found.count,
                                      found.bottom.data() + found.count};
    std::uint32_t* at = found.places.data() + placed;
    std::size_t m = 0;
    std::size_t listed = 0;
#ifdef PLV_GRID_LANES
    if (lanes == GridLanes::eight) {
      std::tie(m, listed) = grid_search::strip_span_eight(columns, q, mine, first, last, at, o);
    } else if (lanes == GridLanes::four) {
      std::tie(m, listed) = grid_search::strip_span_four(columns, q, mine, first, last, at, o);
    } else
#else
    (void)lanes;
#endif
    {
      m = grid_search::strip_hits_one(columns, q, mine, first, last, at);
      listed = grid_search::strip_span_of(columns, q, at, m, o);
    }
    if (m == 0) continue;
    placed += m;
    found.count += listed;
    found.bounds.push_back(placed);
  }
}

void LabelStrips::in_order(const StripGather& found, std::vector<std::uint64_t>& out,
                           std::vector<std::size_t>& runs) const {
  out.resize(found.bounds.back());
  runs.clear();
  runs.push_back(0);
  for (std::size_t b = 1; b < found.bounds.size(); ++b) {
    const std::size_t from = found.bounds[b - 1];
    runs_of(found.places.data() + from, found.bounds[b] - from, out.data() + from, from, runs);
  }
  merge(out, runs);
}

CellRange LabelGrid::range_of(const plv_pptx_scene::Edges& p) const {
  CellRange g;
  const std::size_t c0 = grid_search::cell_of(std::floor((p.left - ox_) * 0.03125));
  const std::size_t c1 = grid_search::cell_of(std::floor((p.right - ox_) * 0.03125));
  const std::size_t r0 = grid_search::cell_of(std::floor((p.top - oy_) * 0.03125));
  const std::size_t r1 = grid_search::cell_of(std::floor((p.bottom - oy_) * 0.03125));
  g.c0 = std::min(columns_ - 1, c0);
  g.c1 = std::min(columns_ - 1, c1);
  g.r0 = std::min(rows_ - 1, r0);
  g.r1 = std::min(rows_ - 1, r1);
  g.entered = !(c1 < g.c0 || r1 < g.r0);
  return g;
}

LabelGrid::Cell& LabelGrid::cell_at(std::size_t idx) {
  if (flat_) return grid_[idx];
  return sparse_[idx];
}

const LabelGrid::Cell* LabelGrid::find_cell(std::size_t idx) const {
  if (flat_) return &grid_[idx];
  auto it = sparse_.find(idx);
  return it == sparse_.end() ? nullptr : &it->second;
}

// ---- The pairs' rows ----

namespace {
// The height of LabelPairs' rows: some two crowded totals' padded boxes
// (measured on a clustered bar of 10,000 categories: 4, 8 and 32 px cost
// more than 16; shorter rows hold fewer labels each, but a box spans more
// of them and each is one more run to read and merge).
constexpr double kPairRows = 16;
// The most rows, as the grid's cells along an axis.
constexpr std::size_t kMostPairRows = 4096;
// How far a row's reading walks to where it stops before it halves.
constexpr std::size_t kPairWalk = 16;
}  // namespace

std::size_t LabelPairs::row_of(double y) const {
  return std::min(rows_ - 1, grid_search::cell_of(std::floor((y - origin_) * (1.0 / kPairRows))));
}

bool LabelPairs::build(std::span<const plv_pptx_scene::Edges> boxes,
                       std::span<const std::uint8_t> placed, GridLanes lanes) {
  boxes_ = boxes;
  lanes_ = std::min(lanes, grid_lanes(true, true));
  const std::size_t n = boxes.size();
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  std::size_t count = 0;
  for (std::size_t j = 0; j < n; ++j) {
    if (!placed[j]) continue;
    low = std::min(low, boxes[j].top);
    high = std::max(high, boxes[j].bottom);
    ++count;
  }
  origin_ = count > 0 ? low : 0;
  // A difference past what a double holds takes the most rows.
  const double span = count > 0 ? std::floor((high - low) * (1.0 / kPairRows)) : 0;
  rows_ = (span > 0 ? static_cast<std::size_t>(std::fmin(span, kMostPairRows - 1)) : 0) + 1;
  first_.assign(n, 1);
  last_.assign(n, 0);
  begin_.assign(rows_ + 1, 0);
  std::size_t entries = 0;
  for (std::size_t j = 0; j < n; ++j) {
    if (!placed[j]) continue;
    // A box upside down spans no row: it meets no box with a positive area.
    const std::size_t r0 = row_of(boxes[j].top);
    const std::size_t r1 = row_of(boxes[j].bottom);
    if (r1 < r0) continue;
    first_[j] = static_cast<std::uint16_t>(r0);
    last_[j] = static_cast<std::uint16_t>(r1);
    for (std::size_t r = r0; r <= r1; ++r) ++begin_[r + 1];
    entries += r1 - r0 + 1;
    if (entries > 4 * count + 64) return false;
  }
  for (std::size_t r = 0; r < rows_; ++r) begin_[r + 1] += begin_[r] + 8;
  const std::size_t size = begin_[rows_];
  constexpr double kInf = std::numeric_limits<double>::infinity();
  left_.assign(size, kInf);
  top_.assign(size, kInf);
  right_.assign(size, -kInf);
  bottom_.assign(size, -kInf);
  ids_.assign(size, ~std::uint32_t{0});
  firsts_.assign(size, ~std::uint32_t{0});
  end_.assign(begin_.begin(), begin_.end() - 1);
  for (std::size_t j = 0; j < n; ++j) {
    if (!placed[j] || last_[j] < first_[j]) continue;
    const plv_pptx_scene::Edges& b = boxes[j];
    for (std::size_t r = first_[j]; r <= last_[j]; ++r) {
      const std::size_t at = end_[r]++;
      left_[at] = b.left;
      top_[at] = b.top;
      right_[at] = b.right;
      bottom_[at] = b.bottom;
      ids_[at] = static_cast<std::uint32_t>(j);
      firsts_[at] = static_cast<std::uint32_t>(first_[j]) << 16;
    }
  }
  from_.assign(begin_.begin(), begin_.end() - 1);
  to_ = from_;
  return true;
}

void LabelPairs::later(std::size_t after, std::size_t before,
                       std::vector<std::pair<std::size_t, double>>& out,
                       std::vector<std::size_t>& runs) {
  out.clear();
  runs.clear();
  runs.push_back(0);
  if (before <= after + 1 || last_[after] < first_[after]) return;
  grid_search::Probe probe;
  probe.q = boxes_[after];
  // Each pair is taken in the first row both boxes span (the first column
  // of every entry and of the query is 0).
  probe.floor = static_cast<std::uint32_t>(first_[after]) << 16;
  probe.excludes = false;
  auto* hits = &grid_search::hits_one;
#ifdef PLV_GRID_LANES
  // Every box here is finite (build()).
  if (lanes_ == GridLanes::eight) hits = &grid_search::finite_hits_eight;
  if (lanes_ == GridLanes::four) hits = &grid_search::finite_hits_four;
#endif
  const grid_search::Columns columns{left_.data(),   top_.data(), right_.data(),
                                     bottom_.data(), ids_.data(), firsts_.data()};
  constexpr std::size_t kStretch = 256;
  std::uint32_t at[kStretch + 16];
  double areas[kStretch + 16];
  const std::uint32_t* ids = ids_.data();
  for (std::size_t r = first_[after]; r <= last_[after]; ++r) {
    // The labels before and at `after` are passed over once for all the
    // calls; where the reading stops moves little from label to label.
    std::size_t& from = from_[r];
    std::size_t& to = to_[r];
    const std::size_t end = end_[r];
    while (from < end && ids[from] <= after) ++from;
    to = std::max(to, from);
    std::size_t walked = 0;
    while (to < end && ids[to] < before && walked++ < kPairWalk) ++to;
    if (to < end && ids[to] < before) {
      to = static_cast<std::size_t>(
          std::lower_bound(ids + to, ids + end, before,
                           [](std::uint32_t e, std::size_t x) { return e < x; }) -
          ids);
    }
    walked = 0;
    while (to > from && ids[to - 1] >= before && walked++ < kPairWalk) --to;
    if (to > from && ids[to - 1] >= before) {
      to = static_cast<std::size_t>(
          std::lower_bound(ids + from, ids + to, before,
                           [](std::uint32_t e, std::size_t x) { return e < x; }) -
          ids);
    }
    if (from == to) continue;
    probe.here = static_cast<std::uint32_t>(r) << 16;
    const std::size_t had = out.size();
    for (std::size_t k = from; k < to; k += kStretch) {
      const std::size_t count = hits(columns, probe, k, std::min(to, k + kStretch), at, areas);
      for (std::size_t i = 0; i < count; ++i) out.emplace_back(ids[at[i]], areas[i]);
    }
    if (out.size() == had) continue;
    runs.push_back(out.size());
  }
  merge_runs(out, runs,
             [](const std::pair<std::size_t, double>& x, const std::pair<std::size_t, double>& y) {
               return x.first < y.first;
             });
}

}  // namespace plv_pptx_engine::label_placement
