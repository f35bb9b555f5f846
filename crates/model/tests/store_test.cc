#include "cellwright_model/store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <thread>

namespace cellwright_model::store {
namespace store_test {

using cellwright_core::value::Value;

Cell num(double x, style::StyleId style = 0) { return Cell(Value::number(x), {}, style); }
// A number that a formula computed.
Cell formula_cell(double x) {
  return Cell(Value::number(x), cell::FormulaRef::make(cell::Formula::stored("A1+1")));
}

std::uint32_t formulas_in(const Band& b) {
  std::uint32_t n = 0;
  for (const Row& r : b.rows) {
    for (std::uint32_t i = 0; i < r.size(); ++i) n += r.cell_at(i).formula ? 1 : 0;
  }
  return n;
}

double number_at(const CellStore& s, std::uint32_t r, std::uint32_t c) {
  const Cell* cell = s.get(r, c);
  return cell && cell->value.is_number() ? cell->value.as_number() : std::nan("");
}

std::vector<CellRef> refs(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> l) {
  std::vector<CellRef> v;
  for (auto [r, c] : l) v.emplace_back(r, c);
  return v;
}

// Checks the layout rules: every cell in the band of its row, no empty rows or bands, rows and
// columns ascending, and `len` equal to the cells held.
void expect_invariants(const CellStore& s) {
  std::uint64_t n = 0;
  std::uint32_t next_key = 0;
  for (const auto& [key, band] : s.bands()) {
    // Look-ups by key find exactly the map's bands.
    for (; next_key < key; ++next_key) ASSERT_EQ(s.band(next_key), nullptr) << next_key;
    ASSERT_EQ(s.band(key), band.get()) << "band " << key;
    next_key = key + 1;
    ASSERT_FALSE(band->rows.empty()) << "empty band " << key;
    // A band that says how many formulas it holds says it right.
    if (band->formulas_known()) {
      EXPECT_EQ(band->formulas, formulas_in(*band)) << "band " << key;
    }
    for (std::size_t i = 0; i < band->rows.size(); ++i) {
      const Row& r = band->rows[i];
      ASSERT_EQ(band_key(r.row()), key);
      ASSERT_FALSE(r.empty());
      if (i > 0) {
        ASSERT_LT(band->rows[i - 1].row(), r.row());
      }
      for (std::uint32_t j = 1; j < r.size(); ++j) ASSERT_LT(r.col_at(j - 1), r.col_at(j));
      for (std::uint32_t j = 0; j < r.size(); ++j)
        ASSERT_EQ(s.get(r.row(), r.col_at(j)), &r.cell_at(j));
      n += r.size();
    }
  }
  EXPECT_EQ(n, s.len());
}

TEST(CellStore, EmptyCellsAreNeverStored) {
  CellStore s;
  s.set(5, 5, Cell());
  EXPECT_TRUE(s.bands().empty());
  EXPECT_EQ(s.len(), 0u);

  s.set(5, 5, num(1));
  Cell style_only;
  style_only.style = 3;
  s.set(5, 6, style_only);  // a style alone is stored
  EXPECT_EQ(s.len(), 2u);
  s.set(5, 5, Cell());
  EXPECT_EQ(s.len(), 1u);
  EXPECT_EQ(s.get(5, 5), nullptr);
  s.set(5, 6, Cell());
  EXPECT_TRUE(s.bands().empty());
  expect_invariants(s);
}

TEST(CellStore, BandsOfSixtyFourRows) {
  CellStore s;
  s.set(63, 0, num(1));
  s.set(64, 0, num(2));
  ASSERT_EQ(s.bands().size(), 2u);
  EXPECT_NE(s.band(0), nullptr);
  EXPECT_NE(s.band(1), nullptr);
  EXPECT_EQ(s.remove(63, 0), std::optional<Cell>(num(1)));
  EXPECT_EQ(s.bands().size(), 1u);
  EXPECT_EQ(s.band(0), nullptr);
  EXPECT_EQ(s.remove(63, 0), std::nullopt);
  // Positions off the sheet are not stored.
  s.set(1048576, 0, num(3));
  s.set(0, 16384, num(3));
  EXPECT_EQ(s.len(), 1u);
}

TEST(CellStore, CopiesShareUntouchedBands) {
  CellStore a;
  for (std::uint32_t r = 0; r < 640; r += 7) a.set(r, r % 50, num(r));
  CellStore b = a;
  for (const auto& [key, band] : a.bands()) EXPECT_EQ(b.band(key), band.get());

  b.set(70, 3, num(-1));
  EXPECT_TRUE(std::isnan(number_at(a, 70, 3)));
  EXPECT_EQ(number_at(b, 70, 3), -1);
  for (const auto& [key, band] : a.bands()) {
    if (key == 1) {
      EXPECT_NE(b.band(key), band.get());
    } else {
      EXPECT_EQ(b.band(key), band.get()) << key;
    }
  }
  EXPECT_EQ(a.diff(b), refs({{70, 3}}));
  EXPECT_EQ(b.diff(a), refs({{70, 3}}));
  EXPECT_TRUE(a.diff(CellStore(a)).empty());

  // get_mut of a missing cell copies nothing; of a present one copies its band only.
  CellStore c = a;
  EXPECT_EQ(c.get_mut(1, 1), nullptr);
  EXPECT_EQ(c.band(0), a.band(0));
  Cell* cell = c.get_mut(7, 7);
  ASSERT_NE(cell, nullptr);
  cell->value = Value::number(99);
  EXPECT_NE(c.band(0), a.band(0));
  EXPECT_EQ(number_at(a, 7, 7), 7);
  EXPECT_EQ(c.diff(a), refs({{7, 7}}));
  // A cell emptied through get_mut stays stored.
  c.get_mut(7, 7)->value = Value();
  EXPECT_EQ(c.len(), a.len());
  EXPECT_NE(c.get(7, 7), nullptr);
}

TEST(CellStore, DiffOrderAndEquality) {
  CellStore a;
  a.set(1, 5, num(0.0));
  a.set(2, 1, num(std::nan("")));
  a.set(3, 3, num(1));
  CellStore b;
  b.set(0, 0, num(7));             // only in b, same band: listed after a's cells
  b.set(1, 5, num(-0.0));          // 0 and -0 are equal
  b.set(2, 1, num(std::nan("")));  // NaN never equals
  b.set(3, 3, num(1, 2));          // same value, other style
  b.set(200, 0, num(1));           // only in b, later band
  EXPECT_EQ(a.diff(b), refs({{2, 1}, {3, 3}, {0, 0}, {200, 0}}));
}

TEST(CellStore, ShiftsDropCellsPastTheEdge) {
  CellStore s;
  s.set(0, 16382, num(1));
  s.set(0, 4, num(2));
  s.set(9, 5, num(3));
  s.shift_cols(5, 3);
  EXPECT_EQ(s.len(), 2u);
  EXPECT_EQ(number_at(s, 0, 4), 2);
  EXPECT_EQ(number_at(s, 9, 8), 3);
  expect_invariants(s);

  CellStore t;
  t.set(0, 0, num(100));
  t.set(0, 1, num(101));
  t.set(10, 0, num(10));
  t.set(11, 0, num(11));
  CellStore u = t;
  t.shift_rows(10, -10);
  EXPECT_EQ(number_at(t, 0, 0), 10);   // replaced
  EXPECT_EQ(number_at(t, 0, 1), 101);  // same row, other column: kept
  EXPECT_EQ(number_at(t, 1, 0), 11);
  EXPECT_EQ(t.len(), 3u);
  u.shift_rows(10, -11);
  EXPECT_EQ(number_at(u, 0, 0), 11);  // row 10 fell off; row 11 replaced row 0's cell
  EXPECT_EQ(u.len(), 2u);
  EXPECT_EQ(u.get(10, 0), nullptr);
  expect_invariants(t);
  expect_invariants(u);

  CellStore v;
  v.set(1048575, 2, num(1));
  v.set(1048570, 2, num(2));
  v.shift_rows(1048571, 1);
  EXPECT_EQ(v.len(), 1u);
  v.shift_rows(0, 10);
  EXPECT_EQ(v.len(), 0u);
  EXPECT_TRUE(v.bands().empty());
}

TEST(CellStore, TakeRangeAndUsedRange) {
  CellStore s;
  EXPECT_EQ(s.used_range(), std::nullopt);
  s.set(6, 1, num(1));  // B7
  s.set(2, 3, num(2));  // D3
  EXPECT_EQ(s.used_range(), RangeRef::parse("B3:D7"));

  CellStore copy = s;
  EXPECT_TRUE(copy.take_range(*RangeRef::parse("E1:Z100")).empty());
  EXPECT_EQ(copy.band(0), s.band(0));  // nothing in the range: the band stays shared
  auto taken = copy.take_range(*RangeRef::parse("A1:D7"));
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].first, CellRef(2, 3));
  EXPECT_EQ(taken[1].first, CellRef(6, 1));
  EXPECT_EQ(copy.len(), 0u);
  EXPECT_TRUE(copy.bands().empty());
  EXPECT_EQ(s.len(), 2u);
}

TEST(CellStore, RangeAndRowWalks) {
  CellStore s;
  const std::pair<std::uint32_t, std::uint32_t> cells[] = {
      {0, 0}, {0, 9}, {3, 2}, {63, 5}, {64, 5}, {64, 1}, {130, 3}, {500, 4}, {64, 16383}};
  for (auto [r, c] : cells) s.set(r, c, num(r * 100000.0 + c));
  std::vector<CellRef> seen;
  for (const PosCell& pc : s.iter_range(*RangeRef::parse("B1:F131"))) {
    EXPECT_EQ(pc.cell.value.as_number(), pc.pos.row * 100000.0 + pc.pos.col);
    seen.push_back(pc.pos);
  }
  EXPECT_EQ(seen, refs({{3, 2}, {63, 5}, {64, 1}, {64, 5}, {130, 3}}));

  seen.clear();
  for (const PosCell& pc : s.iter_range(*RangeRef::parse("A1:XFD1048576"))) seen.push_back(pc.pos);
  EXPECT_EQ(seen.size(), std::size(cells));
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));

  std::vector<std::uint32_t> cols;
  for (const ColCell& cc : s.row(64, 1, 5)) cols.push_back(cc.col);
  EXPECT_EQ(cols, (std::vector<std::uint32_t>{1, 5}));
  EXPECT_TRUE(s.row(64, 2, 4).empty());
  EXPECT_TRUE(s.row(65, 0, 16383).empty());
  EXPECT_TRUE(s.iter_range(*RangeRef::parse("C200:D400")).begin() ==
              s.iter_range(*RangeRef::parse("C200:D400")).end());
}

TEST(CellStore, PermuteRowsMovesWholeRowsAcrossBands) {
  // Rows 60..70 straddle two bands; row 63 is empty and row 200 lies outside the span.
  CellStore s;
  for (std::uint32_t r = 60; r <= 70; ++r) {
    if (r == 63) continue;
    s.set(r, 0, num(r));
    s.set(r, 5, num(r * 10.0));
  }
  s.set(59, 0, num(-1));
  s.set(200, 1, num(-2));
  const CellStore before = s;
  // Reversed order: row 60 + p takes row 70 - p.
  std::vector<std::uint32_t> from(11);
  for (std::uint32_t p = 0; p < 11; ++p) from[p] = 10 - p;
  s.permute_rows(60, 70, from);
  expect_invariants(s);
  for (std::uint32_t p = 0; p < 11; ++p) {
    const std::uint32_t src = 70 - p;
    if (src == 63) {
      EXPECT_EQ(s.get(60 + p, 0), nullptr);
    } else {
      EXPECT_EQ(number_at(s, 60 + p, 0), src);
      EXPECT_EQ(number_at(s, 60 + p, 5), src * 10.0);
    }
  }
  EXPECT_EQ(number_at(s, 59, 0), -1);
  EXPECT_EQ(number_at(s, 200, 1), -2);
  EXPECT_EQ(s.len(), before.len());
  // The copy the store was taken from is untouched.
  EXPECT_EQ(number_at(before, 60, 0), 60);
  // Moving the rows back gives the original cells; a wrong-sized order changes nothing.
  s.permute_rows(60, 70, from);
  EXPECT_TRUE(s.diff(before).empty());
  s.permute_rows(60, 70, {0, 1});
  EXPECT_TRUE(s.diff(before).empty());
  // A span without cells, and one that empties a band, keep the layout rules.
  CellStore t;
  t.set(0, 0, num(1));
  t.permute_rows(64, 127, [] {
    std::vector<std::uint32_t> v(64);
    for (std::uint32_t i = 0; i < 64; ++i) v[i] = 63 - i;
    return v;
  }());
  t.permute_rows(0, 64, [] {
    std::vector<std::uint32_t> v(65);
    for (std::uint32_t i = 0; i < 65; ++i) v[i] = (i + 1) % 65;
    return v;
  }());
  expect_invariants(t);
  EXPECT_EQ(number_at(t, 64, 0), 1);
  EXPECT_EQ(t.get(0, 0), nullptr);
}

TEST(CellStore, GatherRowsKeepsTheChosenRowsAndEmptiesTheRest) {
  // Rows 60..70 straddle two bands; row 63 is empty, rows 59 and 71 lie outside the span.
  CellStore s;
  for (std::uint32_t r = 59; r <= 71; ++r) {
    if (r == 63) continue;
    s.set(r, 0, num(r));
    if (r % 2 == 0) s.set(r, 3, num(r * 10.0));
  }
  const CellStore before = s;
  // Rows 62, 63 (empty), 66 and 70 are kept, in that order, from row 60 on.
  s.gather_rows(60, 70, {2, 3, 6, 10});
  expect_invariants(s);
  EXPECT_EQ(number_at(s, 60, 0), 62);
  EXPECT_EQ(number_at(s, 60, 3), 620);
  EXPECT_EQ(s.get(61, 0), nullptr);
  EXPECT_EQ(number_at(s, 62, 0), 66);
  EXPECT_EQ(number_at(s, 63, 0), 70);
  EXPECT_EQ(number_at(s, 63, 3), 700);
  for (std::uint32_t r = 64; r <= 70; ++r) {
    EXPECT_EQ(s.get(r, 0), nullptr) << r;
    EXPECT_EQ(s.get(r, 3), nullptr) << r;
  }
  EXPECT_EQ(number_at(s, 59, 0), 59);
  EXPECT_EQ(number_at(s, 71, 0), 71);
  EXPECT_EQ(s.len(), 2u + 6u);  // rows 59 and 71 (one cell each), and the six cells kept
  EXPECT_EQ(number_at(before, 64, 0), 64);
  // Keeping nothing empties the span and drops a band left without rows; too long an order
  // changes nothing.
  CellStore t = before;
  t.gather_rows(64, 70, {});
  expect_invariants(t);
  EXPECT_EQ(t.len(), before.len() - 7 - 4);
  CellStore u = before;
  u.gather_rows(60, 61, {0, 1, 2});
  EXPECT_TRUE(u.diff(before).empty());
}

TEST(CellStore, PartialShifts) {
  // Insert cells at B2:C2 shifting down, then delete them again shifting up.
  CellStore s;
  for (std::uint32_t r = 0; r < 5; ++r) {
    for (std::uint32_t c = 0; c < 4; ++c) s.set(r, c, num(r * 10 + c));
  }
  const CellStore before = s;
  s.shift_rows_in_cols(2, 1, 1, 1);
  EXPECT_EQ(s.get(1, 1), nullptr);
  EXPECT_EQ(s.get(1, 2), nullptr);
  EXPECT_EQ(number_at(s, 2, 1), 11);
  EXPECT_EQ(number_at(s, 5, 2), 42);
  EXPECT_EQ(number_at(s, 1, 0), 10);  // column A did not move
  EXPECT_EQ(number_at(s, 1, 3), 13);
  s.shift_rows_in_cols(1, 2, 2, -1);
  EXPECT_TRUE(s.diff(before).empty());

  s.shift_cols_in_rows(3, 3, 1, 2);
  EXPECT_EQ(number_at(s, 3, 0), 30);
  EXPECT_EQ(number_at(s, 3, 3), 31);
  EXPECT_EQ(number_at(s, 3, 5), 33);
  EXPECT_EQ(s.get(3, 1), nullptr);
  // Shifting left past column A drops the cells that fall off.
  s.shift_cols_in_rows(3, 3, 3, -4);
  EXPECT_EQ(number_at(s, 3, 0), 32);  // D4 held 31 -> dropped; F4 (33) -> B4; E4 (32) -> A4
  EXPECT_EQ(number_at(s, 3, 1), 33);
  expect_invariants(s);
}

// A plain ordered map serves as the reference for a long run of random edits.
// Bands far apart are found through the map where the index would have to
// reach past a few times their count; the index takes them in once enough
// bands lie below them, and forgets them as they go.
TEST(CellStore, FarBandsAreFoundWhereTheIndexDoesNotReach) {
  CellStore s;
  const std::uint32_t far[] = {1048575, 500000, 0, 70000, 1048574};
  for (std::uint32_t r : far) s.set(r, 3, num(r));
  expect_invariants(s);
  for (std::uint32_t r : far) {
    ASSERT_NE(s.get(r, 3), nullptr) << r;
    EXPECT_EQ(s.get(r, 3)->value.as_number(), r);
    EXPECT_EQ(s.get(r >= 2 ? r - 2 : r + 2, 3), nullptr) << r;
    EXPECT_EQ(s.get(r, 2), nullptr) << r;
  }
  // Enough bands below the far ones for the index to cover them all.
  for (std::uint32_t r = 0; r < 70000; r += 16) s.set(r, 1, num(1));
  expect_invariants(s);
  CellStore copy = s;
  for (std::uint32_t r : far) {
    ASSERT_NE(copy.get(r, 3), nullptr) << r;
    EXPECT_EQ(s.remove(r, 3)->value.as_number(), r);
    EXPECT_EQ(s.get(r, 3), nullptr) << r;
  }
  for (std::uint32_t r = 0; r < 70000; r += 16) s.remove(r, 1);
  EXPECT_TRUE(s.empty());
  expect_invariants(s);
  expect_invariants(copy);
  EXPECT_EQ(copy.get(1048575, 3)->value.as_number(), 1048575);
}

// Rows handed over whole land where set() of each of their cells puts them; a row that does
// not lie past the last stored row is refused and left as it was.
TEST(CellStore, AppendedRowsStoreAsCellByCell) {
  const std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>> rows = {
      {0, {0, 1, 5}},    {1, {16383}}, {63, {2, 3}}, {64, {0}},
      {200, {7, 9, 11}}, {5000, {1}},  {5001, {}},   {1048575, {0, 16383}},
  };
  CellStore appended, by_cell;
  for (const auto& [row, cols] : rows) {
    Row built(row);
    built.reserve(static_cast<std::uint32_t>(cols.size()));
    for (std::uint32_t c : cols) {
      built.push_back(c, num(row * 100.0 + c, c % 3));
      by_cell.set(row, c, num(row * 100.0 + c, c % 3));
    }
    ASSERT_TRUE(appended.append_row(built)) << row;
  }
  expect_invariants(appended);
  EXPECT_EQ(appended.len(), by_cell.len());
  EXPECT_TRUE(appended.diff(by_cell).empty());
  EXPECT_EQ(number_at(appended, 200, 9), 20009);
  EXPECT_EQ(appended.get(200, 9)->style, 0u);
  EXPECT_EQ(appended.get(200, 11)->style, 2u);

  // The last row again, rows before it in its band and in earlier bands, and past the sheet.
  const CellStore copy = appended;
  for (std::uint32_t row : {1048575u, 1048574u, 5002u, 64u, 1048576u}) {
    Row late(row);
    late.push_back(4, num(-1));
    EXPECT_FALSE(appended.append_row(late)) << row;
    EXPECT_EQ(late.size(), 1u) << row;
  }
  EXPECT_TRUE(appended.diff(copy).empty());
  expect_invariants(appended);

  // Appending through a copy leaves the store it was copied from as it was.
  CellStore a, b;
  Row first(10);
  first.push_back(1, num(1));
  ASSERT_TRUE(a.append_row(first));
  b = a;
  Row second(11);
  second.push_back(2, num(2));
  ASSERT_TRUE(b.append_row(second));
  EXPECT_EQ(a.get(11, 2), nullptr);
  EXPECT_EQ(number_at(b, 11, 2), 2);
  EXPECT_EQ(b.diff(a), refs({{11, 2}}));
  expect_invariants(a);
  expect_invariants(b);
}

TEST(CellStore, ColumnRunsCopySharedBandsOnceAndRemoveEmptyCells) {
  CellStore a;
  for (std::uint32_t r = 0; r < 300; ++r) a.set(r, r % 2 == 0 ? 2 : 5, num(r));
  a.set(40, 3, num(-40));
  a.set(41, 3, num(-41));
  CellStore b = a;
  // Rows 30..199 of column 3: rows 40 and 41 are emptied, every other row gets a number.
  std::vector<Cell> run(170);
  for (std::uint32_t i = 0; i < run.size(); ++i) {
    if (i != 10 && i != 11) run[i] = num(1000 + i);
  }
  b.set_column(3, 30, run);
  expect_invariants(b);
  EXPECT_EQ(b.len(), a.len() - 2 + 168);
  EXPECT_EQ(b.get(40, 3), nullptr);
  EXPECT_EQ(number_at(b, 30, 3), 1000);
  EXPECT_EQ(number_at(b, 199, 3), 1169);
  EXPECT_EQ(number_at(b, 150, 2), 150);  // the row's other cells stay
  // The source store is unchanged, and the bands the run missed are still shared.
  EXPECT_EQ(number_at(a, 40, 3), -40);
  EXPECT_EQ(a.get(100, 3), nullptr);
  expect_invariants(a);
  EXPECT_EQ(b.band(4), a.band(4));
  EXPECT_NE(b.band(1), a.band(1));
  // A band the store holds alone takes a run in place; a run of empty cells over nothing
  // makes no band; rows past the sheet are left out.
  const Band* own = b.band(1);
  std::vector<Cell> three(3);
  b.set_column(3, 64, three);
  EXPECT_EQ(b.band(1), own);
  EXPECT_EQ(b.get(64, 3), nullptr);
  std::vector<Cell> blanks(64);
  b.set_column(9, 640, blanks);
  EXPECT_EQ(b.band(10), nullptr);
  std::vector<Cell> tail{num(1), num(2), num(3)};
  b.set_column(0, 1048575, tail);
  EXPECT_EQ(number_at(b, 1048575, 0), 1);
  EXPECT_EQ(b.len(), a.len() - 2 + 168 - 3 + 1);
  expect_invariants(b);
}

// A long column run written band by band on several threads, over bands
// shared with a copy, rows not stored yet and cells it empties, gives the store
// one thread gives, and leaves the copy as it was.
TEST(CellStore, ColumnRunsSharedOutMatchOneThread) {
  CellStore a;
  for (std::uint32_t r = 0; r < 5000; r += 3) {
    if (r < 640 || r >= 704) a.set(r, 1, num(r));
  }
  for (std::uint32_t r = 100; r < 4000; r += 7) a.set(r, 4, num(-1.0 * r));
  // A band the run empties whole goes from the store.
  for (std::uint32_t r = 640; r < 704; ++r) a.set(r, 4, num(1));
  const CellStore before = a;
  const auto run_of = [] {
    std::vector<Cell> run(4600);
    for (std::uint32_t i = 0; i < run.size(); ++i) {
      const std::uint32_t row = 90 + i;
      if (row % 11 != 0 && (row < 640 || row >= 704)) run[i] = num(10000 + i);
    }
    return run;
  };
  CellStore serial = a, shared = a;
  std::vector<Cell> one = run_of(), many = run_of();
  serial.set_column(4, 90, one);
  std::size_t parts = 0;
  // Three threads taking the parts from the end, to show that no part hangs on another.
  const ShareOut threads = [&parts](std::size_t count,
                                    const std::function<void(std::size_t)>& each) {
    parts = count;
    std::atomic<std::size_t> left{count};
    std::vector<std::thread> pool;
    for (int t = 0; t < 3; ++t) {
      pool.emplace_back([&] {
        for (std::size_t n = left.fetch_sub(1); n > 0 && n <= count; n = left.fetch_sub(1))
          each(n - 1);
      });
    }
    for (auto& t : pool) t.join();
  };
  shared.set_column(4, 90, many, threads);
  EXPECT_GT(parts, 1u);
  expect_invariants(shared);
  EXPECT_EQ(shared.len(), serial.len());
  EXPECT_TRUE(shared.diff(serial).empty());
  EXPECT_EQ(shared.band(10), nullptr);
  EXPECT_EQ(number_at(shared, 91, 4), 10001);
  EXPECT_EQ(number_at(shared, 93, 1), 93);
  EXPECT_EQ(shared.get(99, 4), nullptr);  // row 99 is a multiple of 11: emptied
  // The copy it came from still holds what it held.
  EXPECT_TRUE(a.diff(before).empty());
  EXPECT_EQ(number_at(a, 100, 4), -100);
  EXPECT_EQ(a.len(), before.len());
  // Sorted updates handed out the same way, over bands held alone and bands
  // still shared with a copy, change what one thread changes.
  std::vector<CellRef> at;
  for (std::uint32_t r = 0; r < 5000; ++r) at.emplace_back(r, 4);
  const auto pos = [&](std::size_t i) { return at[i]; };
  const auto odd = [](std::size_t, const Cell& c) {
    return static_cast<std::int64_t>(c.value.as_number()) % 2 != 0;
  };
  const auto negate = [](std::size_t, Cell& c) { c.value = Value::number(-c.value.as_number()); };
  CellStore kept_serial = serial, kept_shared = shared;
  serial.update_sorted(at.size(), pos, odd, negate);
  shared.update_sorted(at.size(), pos, odd, negate, threads);
  EXPECT_TRUE(shared.diff(serial).empty());
  EXPECT_EQ(number_at(shared, 91, 4), -10001);
  EXPECT_EQ(number_at(shared, 92, 4), 10002);
  EXPECT_TRUE(kept_shared.diff(kept_serial).empty());
  EXPECT_EQ(number_at(kept_shared, 91, 4), 10001);
  // Their bands are their own now: changed in place.
  const auto even = [](std::size_t, const Cell& c) {
    return static_cast<std::int64_t>(c.value.as_number()) % 2 == 0;
  };
  serial.update_sorted(at.size(), pos, even, negate);
  shared.update_sorted(at.size(), pos, even, negate, threads);
  EXPECT_TRUE(shared.diff(serial).empty());
  EXPECT_EQ(number_at(shared, 92, 4), -10002);
}

TEST(CellStore, SortedVisitsFindCellsAndWriteOnlyWhatChanges) {
  CellStore a;
  for (std::uint32_t r = 0; r < 200; r += 3) a.set(r, 1, num(r));
  const std::vector<CellRef> at = refs({{0, 1}, {1, 1}, {3, 1}, {64, 0}, {66, 1}, {198, 1}});
  const auto pos = [&](std::size_t i) { return at[i]; };
  std::vector<std::size_t> seen;
  a.visit_sorted(at.size(), pos, [&](std::size_t i, const Cell&) { seen.push_back(i); });
  EXPECT_EQ(seen, (std::vector<std::size_t>{0, 2, 4, 5}));
  EXPECT_EQ(a.find_sorted(at.size(), pos,
                          [](std::size_t, const Cell& c) { return c.value.as_number() > 50; }),
            4u);
  EXPECT_EQ(a.find_sorted(at.size(), pos, [](std::size_t, const Cell&) { return false; }),
            at.size());
  // Only the band holding a changed cell is copied.
  CellStore b = a;
  b.update_sorted(
      at.size(), pos, [](std::size_t i, const Cell&) { return i == 4; },
      [](std::size_t, Cell& c) { c.value = Value::number(-1); });
  EXPECT_EQ(number_at(b, 66, 1), -1);
  EXPECT_EQ(number_at(a, 66, 1), 66);
  EXPECT_EQ(b.band(0), a.band(0));
  EXPECT_NE(b.band(1), a.band(1));
  EXPECT_EQ(b.band(3), a.band(3));
  // The band the copy holds alone now changes in place; the one it still
  // shares is copied first.
  const auto* own_band = b.band(1);
  b.update_sorted(
      at.size(), pos, [](std::size_t i, const Cell&) { return i == 0 || i == 4; },
      [](std::size_t, Cell& c) { c.value = Value::number(-2); });
  EXPECT_EQ(b.band(1), own_band);
  EXPECT_EQ(number_at(b, 66, 1), -2);
  EXPECT_EQ(number_at(b, 0, 1), -2);
  EXPECT_EQ(number_at(b, 3, 1), 3);
  EXPECT_NE(b.band(0), a.band(0));
  EXPECT_EQ(number_at(a, 66, 1), 66);
  EXPECT_EQ(number_at(a, 0, 1), 0);
}

// Constants in column A of rows 0..191 (bands 0, 1 and 2) and formulas in B71 and B72
// (rows 70 and 71, band 1).
CellStore formula_fixture() {
  CellStore s;
  for (std::uint32_t r = 0; r < 192; ++r) s.set(r, 0, num(r));
  s.set(70, 1, formula_cell(1));
  s.set(71, 1, formula_cell(2));
  return s;
}

// What a band is to know of its formulas after a change: its exact count, or (kHolds) only
// that it may hold some, for a change the store need not follow cell by cell.
constexpr int kHolds = -1;
struct Knows {
  std::uint32_t key;
  int formulas;
};

TEST(CellStore, BandsKnowWhetherTheyHoldFormulasAfterEveryChange) {
  const auto reversed = [](std::uint32_t n) {
    std::vector<std::uint32_t> from(n);
    for (std::uint32_t i = 0; i < n; ++i) from[i] = n - 1 - i;
    return from;
  };
  const auto turn_into_formula = [](std::size_t, Cell& c) {
    c.formula = c.formula ? cell::FormulaRef() : formula_cell(0).formula;
  };
  const auto at_two = [](std::size_t i) { return i == 0 ? CellRef(5, 0) : CellRef(70, 1); };
  struct Case {
    const char* name;
    std::function<void(CellStore&)> change;
    std::vector<Knows> expect;
  };
  const std::vector<Case> cases = {
      {"set puts a formula into a band without one",
       [](CellStore& s) { s.set(5, 1, formula_cell(1)); },
       {{0, 1}, {1, 2}, {2, 0}}},
      {"set replaces the band's formulas by constants",
       [](CellStore& s) {
         s.set(70, 1, num(1));
         s.set(71, 1, num(2));
       },
       {{1, 0}}},
      {"remove takes the band's last formula",
       [](CellStore& s) {
         s.remove(70, 1);
         s.set(71, 1, Cell());
       },
       {{1, 0}}},
      {"get_mut gives a constant a formula",
       [](CellStore& s) { s.get_mut(5, 0)->formula = formula_cell(0).formula; },
       {{0, kHolds}, {1, 2}, {2, 0}}},
      {"get_mut takes a formula away",
       [](CellStore& s) { s.get_mut(70, 1)->formula.reset(); },
       {{0, 0}, {2, 0}}},
      {"a column run writes formulas and empties one",
       [](CellStore& s) {
         std::vector<Cell> run;
         run.push_back(formula_cell(1));  // over A63's constant
         run.push_back(Cell());           // A64 removed
         for (std::uint32_t r = 64; r < 71; ++r) run.push_back(formula_cell(r));
         s.set_column(0, 62, run);
         std::vector<Cell> empty(2);
         s.set_column(1, 70, empty);  // B71, B72 removed
       },
       {{0, 1}, {1, 7}, {2, 0}}},
      {"a column run into bands still shared with a copy",
       [](CellStore& s) {
         const CellStore before = s;
         std::vector<Cell> run;
         run.push_back(formula_cell(1));
         run.push_back(num(2));
         run.push_back(formula_cell(3));
         s.set_column(1, 62, run);
         expect_invariants(before);
         EXPECT_TRUE(before.band(0)->formula_free());
         EXPECT_EQ(before.band(1)->formulas, 2u);
       },
       {{0, 1}, {1, 3}}},
      {"a change through a copy copies the band with its count",
       [](CellStore& s) {
         const CellStore before = s;
         s.set(5, 1, formula_cell(1));
         s.set(70, 1, num(1));
         expect_invariants(before);
         EXPECT_TRUE(before.band(0)->formula_free());
       },
       {{0, 1}, {1, 1}}},
      {"update_sorted changes cells of bands the store holds alone",
       [&](CellStore& s) {
         s.update_sorted(
             2, at_two, [](std::size_t, const Cell&) { return true; }, turn_into_formula);
       },
       {{0, 1}, {1, 1}}},
      {"update_sorted changes cells of bands shared with a copy",
       [&](CellStore& s) {
         const CellStore before = s;
         s.update_sorted(
             2, at_two, [](std::size_t, const Cell&) { return true; }, turn_into_formula);
         expect_invariants(before);
       },
       {{0, 1}, {1, 1}}},
      {"rows with formulas shift up into a band without one",
       [](CellStore& s) { s.shift_rows(64, -64); },
       {{0, kHolds}, {1, 0}}},
      {"rows with formulas shift down into a band without one",
       [](CellStore& s) { s.shift_rows(0, 64); },
       {{1, 0}, {2, kHolds}, {3, 0}}},
      {"rows without formulas shift",
       [](CellStore& s) { s.shift_rows(130, 10); },
       {{0, 0}, {1, 2}, {2, 0}}},
      {"a band gives away rows with formulas",
       [](CellStore& s) { s.shift_rows(71, 64); },
       {{1, kHolds}, {2, kHolds}}},
      {"rows without formulas shift over formulas",
       [](CellStore& s) {
         s.set(130, 1, num(-1));
         s.shift_rows(130, -60);  // over A71 and B71, then A72
       },
       {{1, 1}, {2, 0}}},
      {"formulas shift over constants, then every cell shifts right",
       [](CellStore& s) {
         s.shift_cols(1, -1);  // B71, B72 over A71, A72
         s.shift_cols(0, 3);
       },
       {{0, 0}, {1, 2}, {2, 0}}},
      {"formulas shift off the sheet's left edge",
       [](CellStore& s) { s.shift_cols(1, -2); },
       {{0, 0}, {1, 0}, {2, 0}}},
      {"part of a column shifts its formulas into another band",
       [](CellStore& s) { s.shift_rows_in_cols(1, 1, 0, -64); },
       {{0, 2}, {1, 0}, {2, 0}}},
      {"part of a row shifts", [](CellStore& s) { s.shift_cols_in_rows(70, 70, 0, 1); }, {{1, 2}}},
      {"taking a range takes its formulas",
       [](CellStore& s) { s.take_range(RangeRef(CellRef(70, 0), CellRef(70, 5))); },
       {{1, 1}}},
      {"rows permuted across bands",
       [&](CellStore& s) { s.permute_rows(0, 127, reversed(128)); },
       {{0, 2}, {1, 0}, {2, 0}}},
      {"rows permuted out of a band that no longer knows its count",
       [&](CellStore& s) {
         s.get_mut(100, 0)->value = Value::number(-1);
         s.permute_rows(32, 191, reversed(160));
       },
       {{0, 0}, {1, 0}, {2, 2}}},
      {"rows permuted past a band's formulas",
       [&](CellStore& s) { s.permute_rows(100, 191, reversed(92)); },
       {{1, 2}, {2, 0}}},
      {"rows gathered",
       [](CellStore& s) {
         s.gather_rows(0, 191, {70, 5, 71});
       },
       {{0, 2}}},
      {"rows appended past the last",
       [](CellStore& s) {
         s = CellStore();
         Row first(3), second(70), third(71);
         first.push_back(0, num(1));
         first.push_back(1, formula_cell(2));
         second.push_back(0, num(3));
         third.push_back(1, formula_cell(4));
         third.push_back(2, formula_cell(5));
         ASSERT_TRUE(s.append_row(first));
         ASSERT_TRUE(s.append_row(second));
         ASSERT_TRUE(s.append_row(third, 2));
       },
       {{0, 1}, {1, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CellStore s = formula_fixture();
    c.change(s);
    expect_invariants(s);
    for (const Knows& k : c.expect) {
      const Band* b = s.band(k.key);
      ASSERT_NE(b, nullptr) << "band " << k.key;
      if (k.formulas == kHolds) {
        EXPECT_GT(formulas_in(*b), 0u) << "band " << k.key;
        EXPECT_FALSE(b->formula_free()) << "band " << k.key;
      } else {
        EXPECT_TRUE(b->formulas_known()) << "band " << k.key;
        EXPECT_EQ(b->formulas, static_cast<std::uint32_t>(k.formulas)) << "band " << k.key;
      }
    }
  }
}

TEST(CellStore, MatchesReferenceModelUnderRandomEdits) {
  std::mt19937 rng(12345);
  using Model = std::map<CellRef, double>;
  CellStore s;
  Model m;
  std::vector<std::pair<CellStore, Model>> snapshots;
  auto pick_row = [&] { return std::uniform_int_distribution<std::uint32_t>(0, 300)(rng); };
  auto pick_col = [&] { return std::uniform_int_distribution<std::uint32_t>(0, 40)(rng); };
  auto shift_model = [](Model& mm, bool rows, std::uint32_t at, std::int64_t d,
                        std::uint32_t lo_other, std::uint32_t hi_other) {
    Model kept, moved;
    for (auto& [p, v] : mm) {
      const std::uint32_t key = rows ? p.row : p.col;
      const std::uint32_t other = rows ? p.col : p.row;
      (key >= at && other >= lo_other && other <= hi_other ? moved : kept)[p] = v;
    }
    for (auto& [p, v] : moved) {
      const std::int64_t t = static_cast<std::int64_t>(rows ? p.row : p.col) + d;
      if (t < 0 || t > static_cast<std::int64_t>(rows ? 1048575 : 16383)) continue;
      CellRef q = p;
      (rows ? q.row : q.col) = static_cast<std::uint32_t>(t);
      kept[q] = v;
    }
    mm = std::move(kept);
  };
  for (int step = 0; step < 4000; ++step) {
    const int op = std::uniform_int_distribution<int>(0, 119)(rng);
    const std::uint32_t r = pick_row(), c = pick_col();
    const std::int64_t d = std::uniform_int_distribution<int>(-70, 70)(rng);
    if (op < 55) {
      // Some cells hold formulas, whose count each band keeps (checked with the layout).
      s.set(r, c, step % 5 == 0 ? formula_cell(step) : num(step));
      m[CellRef(r, c)] = step;
    } else if (op < 75) {
      const bool had = m.erase(CellRef(r, c)) > 0;
      EXPECT_EQ(s.remove(r, c).has_value(), had);
    } else if (op < 80) {
      const RangeRef rr(CellRef(r, c), CellRef(r + pick_row() / 10, c + pick_col() / 4));
      const auto taken = s.take_range(rr);
      std::size_t n = 0;
      for (auto it = m.begin(); it != m.end();) {
        if (rr.contains(it->first)) {
          ++n;
          it = m.erase(it);
        } else {
          ++it;
        }
      }
      EXPECT_EQ(taken.size(), n);
    } else if (op < 85) {
      s.shift_rows(r, d);
      shift_model(m, true, r, d, 0, 16383);
    } else if (op < 90) {
      s.shift_cols(c, d / 4);
      shift_model(m, false, c, d / 4, 0, 1048575);
    } else if (op < 94) {
      const std::uint32_t c2 = pick_col();
      s.shift_rows_in_cols(c, c2, r, d);
      shift_model(m, true, r, d, std::min(c, c2), std::max(c, c2));
    } else if (op < 98) {
      const std::uint32_t r2 = pick_row();
      s.shift_cols_in_rows(r, r2, c, d / 4);
      shift_model(m, false, c, d / 4, std::min(r, r2), std::max(r, r2));
    } else if (op < 99) {
      snapshots.emplace_back(s, m);
    } else if (op >= 100 && op < 105) {
      // A column run, a third of its cells empty (removing what is there).
      std::vector<Cell> run(std::uniform_int_distribution<std::uint32_t>(0, 70)(rng));
      for (std::size_t i = 0; i < run.size(); ++i) {
        const CellRef at(static_cast<std::uint32_t>(r + i), c);
        if (rng() % 3 == 0) {
          m.erase(at);
        } else {
          run[i] = i % 4 == 0 ? formula_cell(step * 1000.0 + static_cast<double>(i))
                              : num(step * 1000.0 + static_cast<double>(i));
          m[at] = step * 1000.0 + static_cast<double>(i);
        }
      }
      s.set_column(c, r, run);
    } else if (op >= 115) {
      // Rows r..r+k reversed, across bands.
      const std::uint32_t k = pick_row() / 2;
      std::vector<std::uint32_t> from(k + 1);
      for (std::uint32_t i = 0; i <= k; ++i) from[i] = k - i;
      s.permute_rows(r, r + k, from);
      Model moved;
      for (auto& [p, v] : m) {
        const bool in = p.row >= r && p.row <= r + k;
        moved[in ? CellRef(r + k - (p.row - r), p.col) : p] = v;
      }
      m = std::move(moved);
    } else if (op >= 110) {
      // A cell given a formula, or its formula taken away, through mutable access.
      if (Cell* cell = s.get_mut(r, c)) {
        cell->formula = cell->formula ? cell::FormulaRef() : formula_cell(0).formula;
      }
    } else if (op >= 105) {
      // Sorted positions, stored or not: the cells `want` picks are negated.
      std::vector<CellRef> at;
      for (int i = 0; i < 40; ++i) at.emplace_back(pick_row(), pick_col());
      std::sort(at.begin(), at.end());
      at.erase(std::unique(at.begin(), at.end()), at.end());
      const auto pick = [](double v) { return static_cast<std::int64_t>(v) % 2 == 0; };
      s.update_sorted(
          at.size(), [&](std::size_t i) { return at[i]; },
          [&](std::size_t, const Cell& cell) { return pick(cell.value.as_number()); },
          [&](std::size_t, Cell& cell) {
            cell.value = Value::number(-cell.value.as_number());
            if (step % 3 == 0)
              cell.formula = cell.formula ? cell::FormulaRef() : formula_cell(0).formula;
          });
      for (const CellRef& p : at) {
        if (auto it = m.find(p); it != m.end() && pick(it->second)) it->second = -it->second;
      }
    } else {
      // A store copied over another indexes its own bands: changing the
      // copy leaves the original as it was.
      CellStore copy;
      copy.set(0, 0, num(-1));
      copy = s;
      copy.set(r, c, num(-2));
      if (!copy.get(r + 70, c)) copy.set(r + 70, c, num(-3));
      const Cell* mine = s.get(r, c);
      if (m.count(CellRef(r, c)) != 0) {
        ASSERT_NE(mine, nullptr);
        EXPECT_EQ(mine->value.as_number(), m[CellRef(r, c)]);
      } else {
        EXPECT_EQ(mine, nullptr);
      }
      expect_invariants(copy);
    }
    if (step % 97 == 0) {
      expect_invariants(s);
      Model got;
      s.for_each([&](CellRef p, const Cell& cell) { got[p] = cell.value.as_number(); });
      ASSERT_EQ(got, m) << "step " << step;
    }
  }
  // Snapshots taken along the way never changed.
  for (const auto& [snap, model] : snapshots) {
    Model got;
    snap.for_each([&](CellRef p, const Cell& cell) { got[p] = cell.value.as_number(); });
    EXPECT_EQ(got, model);
    expect_invariants(snap);
  }
  ASSERT_FALSE(snapshots.empty());
}

}  // namespace store_test
}  // namespace cellwright_model::store
