// INDEX, OFFSET and CELL: the built-ins that answer with, or look behind,
// references.
#include <algorithm>
#include <cmath>
#include <limits>

#include "eval/internal.h"
#include "plv_base/ascii.h"

namespace cellwright_calc::eval {

namespace {

// Truncation toward zero into a signed 64-bit integer, saturating.
std::int64_t to_i64(double x) {
  // The fraction is dropped first, so 2.9 gives 2 and -2.9 gives -2.
  const double t = std::trunc(x);
  // Only NaN differs from itself; it becomes 0 here because both range tests below would be false
  // for it.
  if (!(t == t)) return 0;
  // Casting a double that does not fit into 64 bits is undefined. The bounds of 9.2e18 lie just
  // inside the limits of the type (about 9.22e18), so whatever reaches the cast fits.
  if (t >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (t <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(t);
}

}  // namespace

// Evaluates the target once and leaves the picking to index_one. Plain row and column numbers
// return its answer untouched, so a reference stays a reference; if either number is an array, the
// result is an array of values, one per pair of positions.
Ev Evaluator::index(Args args) {
  const std::size_t n = args.size();
  if (n < 1 || n > 4) return Ev(CellError::Value);
  Ev target = eval(args[0]);
  // An omitted or blank position reads as 0, which index_one takes as the whole row or column.
  auto read = [&](std::size_t i) -> Value {
    if (i >= n || is_missing(args[i])) return Value::number(0);
    return value(args[i]);
  };
  const Value row_v = read(1);
  const Value col_v = read(2);
  auto area = arg_num(args, 3, 1);
  if (area.index() == 1) return Ev(std::get<1>(area));
  const std::int64_t area_n = to_i64(std::get<0>(area));
  // This counts the arguments written, blank ones included: a call with an empty third argument
  // has n == 3, so its row number stays a row number even on a single-row target.
  const bool two = n == 2;
  if (!row_v.is_array() && !col_v.is_array()) {
    auto r = row_v.to_number_in(cellwright_core::date::DateSystem::D1900);
    auto c = col_v.to_number_in(cellwright_core::date::DateSystem::D1900);
    if (!r) return Ev(r.error());
    if (!c) return Ev(c.error());
    return index_one(target, to_i64(*r), to_i64(*c), area_n, two);
  }
  auto [rr, rc] = dims(row_v);
  auto [cr, cc] = dims(col_v);
  // The result takes the larger size on each axis: row numbers in a 2x1 array and column numbers
  // in a 1x3 array give a 2x3 result.
  const std::size_t rows = std::max(rr, cr), cols = std::max(rc, cc);
  if (rows == 0 || cols == 0) return Ev(CellError::Value);
  // Dividing keeps rows * cols from wrapping around, and relies on the test above having ruled out
  // cols == 0.
  if (rows > kMaxCells / cols) return Ev(CellError::Num);
  auto as_arr = [](const Value& v) { return v.is_array() ? v : Value(Array::scalar(v)); };
  const Value ra = as_arr(row_v), ca = as_arr(col_v);
  std::vector<Value> out;
  out.reserve(rows * cols);
  for (std::size_t i = 0; i < rows; ++i) {
    for (std::size_t k = 0; k < cols; ++k) {
      auto r = ra.as_array().get_broadcast(i, k).to_number_in(cellwright_core::date::DateSystem::D1900);
      auto c = ca.as_array().get_broadcast(i, k).to_number_in(cellwright_core::date::DateSystem::D1900);
      // A bad position spoils its own member and the loop goes on. The row's error is taken before
      // the column's.
      if (!r) {
        out.push_back(Value(r.error()));
        continue;
      }
      if (!c) {
        out.push_back(Value(c.error()));
        continue;
      }
      // A position that picks a whole row or column gives its first value
      // in this member, as Excel's: INDEX({2,3;4,5},{1,2}) starts with 2.
      out.push_back(deref(index_one(target, to_i64(*r), to_i64(*c), area_n, two)).scalar());
    }
  }
  return Ev(Value(Array(std::move(out), rows, cols)));
}

// Picks one position from an already evaluated target. Rows, columns and areas count from 1, and a
// row or column of 0 keeps that whole axis. A reference yields a narrower reference; a value or
// array yields a value or array.
Ev Evaluator::index_one(const Ev& target, std::int64_t row, std::int64_t col, std::int64_t area, bool two_args) {
  if (row < 0 || col < 0) return Ev(CellError::Value);
  if (target.is_lambda()) return Ev(CellError::Value);
  if (target.is_ref()) {
    const auto areas = target.areas();
    // The negative test has to come first, since the cast would turn a negative area into a huge
    // number.
    if (area < 0 || static_cast<std::uint64_t>(area) > areas.size()) return Ev(CellError::Ref);
    const SheetArea& a = areas[area == 0 ? 0 : static_cast<std::size_t>(area - 1)];
    const RangeRef& r = a.range;
    const std::int64_t height = std::int64_t{r.end.row} - r.start.row + 1;
    const std::int64_t width = std::int64_t{r.end.col} - r.start.col + 1;
    // With one position on a single row, that position counts along the columns: INDEX(B2:F2,3)
    // becomes row 1, column 3 and gives D2.
    if (two_args && height == 1) {
      col = row;
      row = 1;
    }
    if (row > height || col > width) return Ev(CellError::Ref);
    // Starts as the whole area, and each non-zero position narrows its own axis: INDEX(B2:D5,0,2)
    // leaves the rows at 2 to 5 and sets both columns to C, giving C2:C5.
    RangeRef out = r;
    if (row > 0) out.start.row = out.end.row = r.start.row + static_cast<std::uint32_t>(row - 1);
    if (col > 0) out.start.col = out.end.col = r.start.col + static_cast<std::uint32_t>(col - 1);
    return Ev::ref(SheetArea{a.sheet, out});
  }
  const Value& v = target.value();
  // An error target is passed on before the area and bounds tests, which would otherwise replace
  // it with #REF!.
  if (v.is_error()) return target;
  // An array is one area: any area past it is no reference.
  if (area < 0 || area > 1) return Ev(CellError::Ref);
  // A lone value acts as a 1x1 array, so positions 0 and 1 both return it.
  if (!v.is_array()) {
    if (row > 1 || col > 1) return Ev(CellError::Ref);
    return target;
  }
  const Array& arr = v.as_array();
  const std::int64_t height = static_cast<std::int64_t>(arr.rows);
  const std::int64_t width = static_cast<std::int64_t>(arr.cols);
  // The same turn as for references: INDEX({7,8,9},2) gives 8.
  if (two_args && height == 1) {
    col = row;
    row = 1;
  }
  if (row > height || col > width) return Ev(CellError::Ref);
  if (row == 0 && col == 0) return target;
  // Here col is at least 1, because both being 0 has just returned, so col - 1 cannot go below
  // zero.
  if (row == 0) {
    std::vector<Value> column;
    column.reserve(arr.rows);
    for (std::size_t i = 0; i < arr.rows; ++i) column.push_back(arr.get_broadcast(i, static_cast<std::size_t>(col - 1)));
    return Ev(Value(Array::column(std::move(column))));
  }
  if (col == 0) {
    std::vector<Value> line;
    line.reserve(arr.cols);
    for (std::size_t k = 0; k < arr.cols; ++k) line.push_back(arr.get_broadcast(static_cast<std::size_t>(row - 1), k));
    return Ev(Value(Array::row(std::move(line))));
  }
  return Ev(arr.get_broadcast(static_cast<std::size_t>(row - 1), static_cast<std::size_t>(col - 1)));
}

// Narrows an area to the cell in line with the formula. A single cell stands for itself wherever
// the formula is; a one-row area gives the cell in the formula's column, a one-column area the
// cell in its row. From C7, A1:F1 gives C1, while from H7 it gives nothing. A wider block answers
// only when the formula lies inside its rows and columns.
std::optional<CellRef> Evaluator::implicit_cell(const SheetArea& area) const {
  const RangeRef& r = area.range;
  const bool in_rows = row_ >= r.start.row && row_ <= r.end.row;
  const bool in_cols = col_ >= r.start.col && col_ <= r.end.col;
  if (r.start.row == r.end.row) {
    if (r.start.col == r.end.col) return r.start;
    if (in_cols) return CellRef(r.start.row, col_);
    return std::nullopt;
  }
  if (r.start.col == r.end.col) {
    if (in_rows) return CellRef(row_, r.start.col);
    return std::nullopt;
  }
  if (in_rows && in_cols) return CellRef(row_, col_);
  return std::nullopt;
}

// Moves the base area by rows and columns, optionally resizes it, and returns the new reference
// without reading the cells it covers.
Ev Evaluator::offset(Args args) {
  // Noted before any argument is checked, so a call that ends in an error is noted as well.
  host_.note_volatile();
  const std::size_t n = args.size();
  if (n < 3 || n > 5) return Ev(CellError::Value);
  Ev base = eval(args[0]);
  if (base.is_error()) return base;
  if (!base.is_ref() || base.areas().size() != 1) return Ev(CellError::Value);
  const SheetArea a = base.areas().front();
  const double height0 = a.range.end.row - a.range.start.row + 1.0;
  const double width0 = a.range.end.col - a.range.start.col + 1.0;
  // The slots hold rows, columns, height and width, and slot i is filled from args[i + 1].
  double nums[4] = {0, 0, height0, width0};
  // Omitted arguments mean no move and the base's own size.
  const double fallback[4] = {0, 0, height0, width0};
  for (std::size_t i = 0; i < 4; ++i) {
    // A range given for an offset or a size stands for the one cell of it in
    // the formula's row or column (Excel's implicit intersection).
    if (i + 1 < n && !is_missing(args[i + 1])) {
      const Ev given = eval(args[i + 1]);
      // References to one cell or to several areas skip this branch and go through deref below.
      if (given.is_ref() && given.areas().size() == 1 && given.areas().front().range.cell_count() > 1) {
        auto cell = implicit_cell(given.areas().front());
        if (!cell) return Ev(CellError::Value);
        auto x = host_.cell_value(given.areas().front().sheet, cell->row, cell->col)
                     .to_number_in(cellwright_core::date::DateSystem::D1900);
        if (!x) return Ev(x.error());
        nums[i] = *x;
        continue;
      }
      const Value v = deref(given);
      if (v.is_array() && v.as_array().data.empty()) return Ev(CellError::Value);
      auto x = v.scalar().to_number_in(cellwright_core::date::DateSystem::D1900);
      if (!x) return Ev(x.error());
      nums[i] = *x;
      continue;
    }
    nums[i] = fallback[i];
  }
  const std::int64_t rows = to_i64(nums[0]), cols = to_i64(nums[1]);
  // A size is truncated, but a fraction between 0 and 1 still spans one row
  // or column in Excel: OFFSET(A1,0,0,3,0.9) is three cells, not #REF!.
  auto size = [](double x) { return x > 0 && x < 1 ? std::int64_t{1} : to_i64(x); };
  // The rounding up covers positive fractions only: 0.4 becomes 1, but -0.5 truncates to 0 and
  // ends as #REF!.
  const std::int64_t height = size(nums[2]), width = size(nums[3]);
  if (height == 0 || width == 0) return Ev(CellError::Ref);
  // Everything below stays far from overflow: offsets and sizes beyond the
  // sheet are clamped well outside it and refused by the range check.
  auto clamp = [](std::int64_t v) { return std::clamp<std::int64_t>(v, -(std::int64_t{1} << 40), std::int64_t{1} << 40); };
  // to_i64 may return the 64-bit limits, so the offset is clamped before the start is added;
  // clamping only the sum would be too late to prevent overflow.
  const std::int64_t top = clamp(std::int64_t{a.range.start.row} + clamp(rows));
  const std::int64_t left = clamp(std::int64_t{a.range.start.col} + clamp(cols));
  const std::int64_t h = clamp(height), w = clamp(width);
  // A negative size runs up or left from the anchor, which stays part of the area: top 5 with
  // height -3 gives 3 as the other end, so rows 3 to 5.
  const std::int64_t r_other = h > 0 ? top + h - 1 : top + h + 1;
  const std::int64_t c_other = w > 0 ? left + w - 1 : left + w + 1;
  const std::int64_t r_lo = std::min(top, r_other), r_hi = std::max(top, r_other);
  const std::int64_t c_lo = std::min(left, c_other), c_hi = std::max(left, c_other);
  // Both ends are tested before the casts below, which would wrap a negative or oversized number
  // into a wrong cell.
  if (r_hi >= cellwright_core::addr::kRowCount || c_hi >= cellwright_core::addr::kColCount || r_lo < 0 || c_lo < 0) {
    return Ev(CellError::Ref);
  }
  return Ev::ref(SheetArea{a.sheet, RangeRef(CellRef(static_cast<std::uint32_t>(r_lo), static_cast<std::uint32_t>(c_lo)),
                                             CellRef(static_cast<std::uint32_t>(r_hi), static_cast<std::uint32_t>(c_hi)))});
}

// Counts the zeros directly after the first dot and stops at any other character: "0.00" gives 2,
// "0.0#" gives 1 and "0.##" gives 0.
std::size_t decimals(std::string_view code) {
  const auto dot = code.find('.');
  if (dot == std::string_view::npos || dot + 1 >= code.size()) return 0;
  std::size_t k = 0;
  while (dot + 1 + k < code.size() && code[dot + 1 + k] == '0') ++k;
  return k;
}

// Turns a number format into CELL's short code. The first matching test wins, so their order
// matters: "$#,##0.00" is C2 although it has a comma, and "yyyy-mm-dd hh:mm" is D1 although it has
// hours.
std::string cell_format_code(std::string_view code) {
  std::string low(code);
  for (char& c : low) c = plv_base::ascii::lower(c);
  const std::string d = std::to_string(decimals(code));
  auto has = [&](std::string_view s) { return low.find(s) != std::string::npos; };
  if (low == "general") return "G";
  if (has("%")) return "P" + d;
  // An "e" without any "0" is not read as an exponent and goes on to the later tests.
  if (has("e") && has("0")) return "S" + d;
  if (has("$")) return "C" + d;
  if (has("y") || has("d")) return "D1";
  if (has("h")) return "D9";
  if (has(",")) return "," + d;
  return "F" + d;
}

namespace {

// Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
double round_half_away(double x) { return x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5); }

}  // namespace

// Answers one question about one cell: the formula's own when no reference is given, otherwise the
// top left cell of the reference's first area. The question is matched in lower case, and an
// unknown one falls through to #VALUE!.
Ev Evaluator::cell_info(Args args) {
  if (args.empty()) return Ev(CellError::Value);
  auto info = value(args[0]).scalar().to_text();
  if (!info) return Ev(info.error());
  std::string kind = *info;
  for (char& c : kind) c = plv_base::ascii::lower(c);
  std::size_t sheet = sheet_;
  std::uint32_t row = row_, col = col_;
  if (args.size() >= 2) {
    Ev target = eval(args[1]);
    if (!target.is_ref()) return Ev(CellError::Value);
    const SheetArea& a = target.areas().front();
    sheet = a.sheet;
    row = a.range.start.row;
    col = a.range.start.col;
  }
  const Workbook& wb = workbook();
  const auto* sh = wb.sheet(sheet);
  // This dereferences sh, which may be null, so callers test sh first, as the format and protect
  // branches do.
  auto style = [&]() -> const cellwright_model::style::Style& { return wb.styles.get(sh->style_id(row, col)); };
  if (kind == "address") {
    // Rows and columns are held from 0 and shown from 1: row 4, column 2 is $C$5.
    return Ev(Value::text("$" + cellwright_core::addr::col_to_letters(col) + "$" + std::to_string(row + 1ULL)));
  }
  if (kind == "col") return Ev(Value::number(col + 1.0));
  if (kind == "row") return Ev(Value::number(row + 1.0));
  if (kind == "color" || kind == "parentheses") return Ev(Value::number(0));
  if (kind == "contents") return Ev(host_.cell_value(sheet, row, col));
  if (kind == "filename" || kind == "prefix") return Ev(Value::text(""));
  if (kind == "format") return Ev(Value::text(cell_format_code(sh ? style().num_fmt.text() : std::string_view())));
  if (kind == "protect") return Ev(Value::number(sh && style().protection.locked ? 1 : 0));
  if (kind == "sheetname") return Ev(Value::text(sh ? sh->name : std::string()));
  if (kind == "type") {
    const Value v = host_.cell_value(sheet, row, col);
    // Whatever is neither empty nor text, errors included, answers "v".
    return Ev(Value::text(v.is_empty() ? "b" : v.is_text() ? "l" : "v"));
  }
  if (kind == "width") {
    double chars = 8.43;
    if (sh) {
      const double w = sh->col_width(col);
      // The two formulas meet at 12, where both give 1. Below it the width scales straight down to
      // 0; above it, 64 gives 59 / 7, kept as 8.43.
      if (w <= 12) {
        chars = round_half_away(w / 12 * 100) / 100;
      } else {
        chars = std::trunc((w - 5) / 7 * 100 + 0.5) / 100;
      }
    }
    // The two decimals kept so far are rounded to a whole number here, so 8.43 is answered as 8.
    return Ev(number_result(round_half_away(chars)));
  }
  return Ev(CellError::Value);
}

}  // namespace cellwright_calc::eval
