/*
 * Cuts the empty outer rows and columns off a reference or an array. trim_mode turns one numeric
 * argument into a pair of flags, and trim_ev takes one flag for each of the four sides. References
 * and arrays both go through scan, which gives the box around the cells holding data as offsets
 * from the top left. A reference then becomes a smaller reference, an array a copied block.
 */
#include "cellwright_calc/trimrange.h"

#include <algorithm>
#include <cmath>

#include "eval/internal.h"
#include "plv_base/result.h"
#include "saturate.h"

namespace cellwright_calc::trimrange {

using eval::Areas;
using eval::CellError;
using eval::CellRef;
using eval::RangeRef;
using eval::SheetArea;
using eval::Value;

// A missing argument acts as 3, both flags set. Fractions are cut toward zero before the
// comparison, so 2.9 gives (false, true) and -0.5 gives (false, false), while -1 and 4 end in
// #VALUE!.
plv_base::Result<std::pair<bool, bool>, CellError> trim_mode(Evaluator& ev, Evaluator::Args args,
                                                             std::size_t index) {
  if (index >= args.size() || eval::is_missing(args[index])) return std::make_pair(true, true);
  const Value v = ev.value(args[index]).scalar();
  if (v.is_error()) return v.as_error();
  auto x = v.to_number_in(cellwright_core::date::DateSystem::D1900);
  if (!x) return x.error();
  const double t = std::trunc(*x);
  if (t == 0) return std::make_pair(false, false);
  if (t == 1) return std::make_pair(true, false);
  if (t == 2) return std::make_pair(false, true);
  if (t == 3) return std::make_pair(true, true);
  return CellError::Value;
}

namespace {

// Smallest and largest row and column offsets of the cells holding data.
struct Bounds {
  std::size_t r_lo = 0, r_hi = 0, c_lo = 0, c_hi = 0;
  bool any = false;
  void add(std::size_t r, std::size_t c) {
    // The first cell sets all four bounds; against the zero defaults, the minimums could never
    // rise above 0.
    if (!any) {
      r_lo = r_hi = r;
      c_lo = c_hi = c;
      any = true;
      return;
    }
    r_lo = std::min(r_lo, r);
    r_hi = std::max(r_hi, r);
    c_lo = std::min(c_lo, c);
    c_hi = std::max(c_hi, c);
  }
};

// Needs cols above 0 and data stored row by row: with 3 columns, index 7 is row 2, column 1.
Bounds scan(const std::vector<Value>& data, std::size_t cols) {
  Bounds b;
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (!data[i].is_empty()) b.add(i / cols, i % cols);
  }
  return b;
}

}  // namespace

plv_base::Result<Ev, CellError> trim_ev(Evaluator& ev, const Ev& input, bool top, bool bottom,
                                        bool left, bool right) {
  const bool none = !top && !bottom && !left && !right;
  if (input.is_lambda()) return CellError::Value;
  if (input.is_ref()) {
    if (input.areas().size() != 1) return CellError::Value;
    const SheetArea area = input.areas().front();
    // With no side to trim, a single area comes back without any of its cells being read.
    if (none) return input;
    // The offsets found in the clipped range are added to area.range's start below, so both must
    // begin at the same corner.
    const RangeRef clipped = ev.trim(area);
    if (clipped.cell_count() > eval::kMaxCells) return CellError::Num;
    auto values = ev.host().range_values(area.sheet, clipped);
    const std::size_t cols = clipped.end.col - clipped.start.col + 1;
    const std::size_t rows = clipped.end.row - clipped.start.row + 1;
    if (!values || values->size() != rows * cols) return CellError::Value;
    const Bounds b = scan(*values, cols);
    if (!b.any) return CellError::Calc;
    const RangeRef& g = area.range;
    // A side not trimmed keeps the bound of the full range, not of the clipped one. For A1:A10
    // with data in A3:A5 the offsets are 2 and 4: top alone gives A3:A10, top and bottom A3:A5.
    const std::uint32_t r1 = top ? sat_add(g.start.row, b.r_lo) : g.start.row;
    const std::uint32_t r2 = bottom ? sat_add(g.start.row, b.r_hi) : g.end.row;
    const std::uint32_t c1 = left ? sat_add(g.start.col, b.c_lo) : g.start.col;
    const std::uint32_t c2 = right ? sat_add(g.start.col, b.c_hi) : g.end.col;
    return Ev::ref(SheetArea{area.sheet, RangeRef(CellRef(std::min(r1, r2), std::min(c1, c2)),
                                                  CellRef(std::max(r1, r2), std::max(c1, c2)))});
  }
  const Value& v = input.value();
  if (v.is_empty()) {
    if (none) return input;
    return CellError::Calc;
  }
  if (v.is_error()) return v.as_error();
  if (!v.is_array() || none) return input;
  const auto& arr = v.as_array();
  // Must come before scan, which divides by cols, and before rows - 1 and cols - 1, which would
  // wrap at zero.
  if (arr.cols == 0 || arr.rows == 0) return CellError::Calc;
  if (arr.data.size() != arr.rows * arr.cols) return CellError::Value;
  const Bounds b = scan(arr.data, arr.cols);
  if (!b.any) return CellError::Calc;
  const std::size_t r1 = top ? b.r_lo : 0, r2 = bottom ? b.r_hi : arr.rows - 1;
  const std::size_t c1 = left ? b.c_lo : 0, c2 = right ? b.c_hi : arr.cols - 1;
  std::vector<Value> out;
  out.reserve((r2 - r1 + 1) * (c2 - c1 + 1));
  for (std::size_t r = r1; r <= r2; ++r) {
    for (std::size_t c = c1; c <= c2; ++c) out.push_back(arr.data[r * arr.cols + c]);
  }
  return Ev(Value(eval::Array(std::move(out), r2 - r1 + 1, c2 - c1 + 1)));
}

}  // namespace cellwright_calc::trimrange
