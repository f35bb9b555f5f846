// An in-memory host over a workbook for evaluator tests: formula cells are
// computed on first read (cycles read as #CIRC!), everything else comes from
// the store.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include <gtest/gtest.h>

#include "cellwright_calc/eval.h"
#include "cellwright_formula/model_syntax.h"
#include "cellwright_formula/parser.h"
#include "cellwright_model/workbook.h"

namespace cellwright_calc::testing {

using eval::Ev;
using eval::Evaluator;
using eval::Host;
using eval::RangeVisitor;
using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_core::value::Array;
using cellwright_core::value::CellError;
using cellwright_core::value::Value;
using cellwright_model::workbook::Workbook;

// Serves an evaluator's reads from a workbook and computes formula cells on demand. The evaluator
// asks for a cell or a range; a formula cell met on the way gets its own Evaluator over this same
// host, so reads recurse down the chain of precedents. Results stay in computed_ for the life of
// the host, while active_ holds the cells still being computed. Nothing is written back to the
// workbook, so a test that edits it after a formula has been read needs a new host to see the new
// result. The public counters let tests check which way a range was read.
class TestHost : public Host {
 public:
  explicit TestHost(Workbook& wb) : wb_(wb) {}

  const Workbook& workbook() const override { return wb_; }

  Value cell_value(std::size_t sheet, std::uint32_t row, std::uint32_t col) override {
    ++reads;
    const auto* sh = wb_.sheet(sheet);
    if (!sh) return Value();
    const auto* cell = sh->cells.get(row, col);
    // Taken also when no cell is stored at the position, so the sheet decides what such a position
    // holds.
    if (!cell || !cell->formula) return sh->value(row, col);
    const Key key{sheet, row, col};
    if (auto it = computed_.find(key); it != computed_.end()) return it->second;
    // A failed insert means this cell is already being computed further up the call chain. With A1
    // reading B1 and B1 reading A1, the second request for A1 ends here instead of recursing
    // without end.
    if (!active_.insert(key).second) return Value(CellError::Circ);
    // Stays the result when the formula text does not parse.
    Value out(CellError::Name);
    auto parsed = cellwright_formula::parser::parse_syntax(cell->formula->text(), false);
    if (parsed.index() == 0) {
      Evaluator inner(*this, sheet, row, col);
      out = inner.value(std::get<0>(parsed));
    }
    // The mark comes off before the result is kept, so later reads find the value in computed_ and
    // are not taken for a cycle.
    active_.erase(key);
    computed_[key] = out;
    return out;
  }

  // The clock and the random number are fixed so that expected results can be written down
  // exactly.
  double now_serial() const override { return 45000.5; }
  double random() override { return 0.25; }
  void note_volatile() override { ++volatile_notes; }

  // Answers only for the cell that is the key of a stored spill, not for other cells inside it,
  // and does not know of arrays this host computes itself.
  std::optional<RangeRef> spill_range(std::size_t sheet, std::uint32_t row, std::uint32_t col) override {
    const auto* sh = wb_.sheet(sheet);
    if (!sh) return std::nullopt;
    auto it = sh->spill_ranges.find(CellRef(row, col));
    if (it == sh->spill_ranges.end()) return std::nullopt;
    return it->second;
  }

  std::optional<std::vector<Value>> range_values(std::size_t sheet, const RangeRef& range) override {
    ++range_reads;
    last_range_read = range;
    std::vector<Value> out;
    // Both loops test for the end after the body, so a range ending at the largest index stops
    // without the counter wrapping. The start must not lie past the end. Values come row by row,
    // blanks included: B2:C3 gives B2, C2, B3, C3.
    for (std::uint32_t r = range.start.row;; ++r) {
      for (std::uint32_t c = range.start.col;; ++c) {
        out.push_back(cell_value(sheet, r, c));
        if (c == range.end.col) break;
      }
      if (r == range.end.row) break;
    }
    return out;
  }

  std::optional<RangeRef> used_range(std::size_t sheet) override {
    const auto* sh = wb_.sheet(sheet);
    if (!sh) return std::nullopt;
    return sh->used_range();
  }

  bool visit_range(std::size_t sheet, const RangeRef& range, RangeVisitor& visitor) override {
    // Refusing comes before the count, so visits holds only accepted requests.
    if (!allow_visit) return false;
    ++visits;
    const auto* sh = wb_.sheet(sheet);
    if (!sh) return true;
    // Positions are gathered first, so the walk over the store is over before any formula is
    // computed. A visitor that stops early leaves the later cells uncomputed, and the answer is
    // still true.
    std::vector<CellRef> cells;
    for (const auto& pc : sh->cells.iter_range(range)) cells.push_back(pc.pos);
    for (CellRef c : cells) {
      if (!visitor.visit(cell_value(sheet, c.row, c.col))) break;
    }
    return true;
  }

  bool allow_visit = true;
  int volatile_notes = 0;
  int visits = 0;
  int range_reads = 0;
  // Counts every call of cell_value, including repeats and those made while computing other
  // formulas; reading a 2 by 2 range adds at least 4.
  long reads = 0;
  std::optional<RangeRef> last_range_read;

 private:
  using Key = std::tuple<std::size_t, std::uint32_t, std::uint32_t>;
  Workbook& wb_;
  std::map<Key, Value> computed_;
  std::set<Key> active_;
};

// A workbook with sheets "Sheet1" .. "SheetN". Every evaluator test builds its
// workbook here, so the formula syntax is installed here, before any formula is made.
inline Workbook make_book(std::size_t sheets = 1) {
  cellwright_formula::install_model_syntax();
  Workbook wb;
  // Adds only the sheets a new workbook lacks, numbering each from the current count: with one
  // present, the next is "Sheet2".
  while (wb.sheets.size() < sheets) {
    wb.sheets.push_back(std::make_shared<cellwright_model::sheet::Sheet>("Sheet" + std::to_string(wb.sheets.size() + 1)));
  }
  return wb;
}

// Puts typed content into a cell: "=..." becomes a formula, a number text a
// number, anything else text.
inline void put(Workbook& wb, std::string_view a1, const Value& v, std::size_t sheet = 0) {
  auto c = CellRef::parse(a1);
  // A failed assertion leaves this helper only; the calling test runs on without the cell.
  ASSERT_TRUE(c.has_value()) << a1;
  wb.sheet_mut(sheet)->set_value(c->row, c->col, v);
}

// Only stores the formula; it is computed when a host first reads the cell.
inline void put_formula(Workbook& wb, std::string_view a1, std::string_view formula, std::size_t sheet = 0) {
  auto c = CellRef::parse(a1);
  ASSERT_TRUE(c.has_value()) << a1;
  wb.sheet_mut(sheet)->set_cell(c->row, c->col,
                                cellwright_model::cell::Cell::with_formula(cellwright_model::cell::Formula::create(formula)));
}

inline Value num(double x) { return Value::number(x); }
inline Value txt(std::string_view s) { return Value::text(s); }
inline Value boolean(bool b) { return Value::boolean(b); }
inline Value err(CellError e) { return Value(e); }
inline Value arr(std::size_t rows, std::size_t cols, std::vector<Value> v) {
  return Value(Array(std::move(v), rows, cols));
}

// Evaluates formula text (without "=") in the cell `at` of `sheet`.
inline Ev eval_at(Workbook& wb, std::string_view formula, std::string_view at = "A1", std::size_t sheet = 0,
                  TestHost* host = nullptr) {
  auto parsed = cellwright_formula::parser::parse_syntax(formula, false);
  if (parsed.index() != 0) {
    ADD_FAILURE() << "does not parse: " << formula << ": " << std::get<1>(parsed).message;
    return Ev(CellError::Name);
  }
  auto c = CellRef::parse(at);
  // A new host for each call means no results carry over; pass `host` to keep them or to look at
  // its counters. `at` only places the formula and must be a valid address: the formula is not
  // stored there, so reading that cell gives what the workbook holds.
  TestHost local(wb);
  Evaluator e(host ? *host : local, sheet, c->row, c->col);
  Ev out = e.eval(std::get<0>(parsed));
  EXPECT_EQ(e.depth(), 0u) << formula;
  return out;
}

// Differs from eval_at in asking for a plain value, where eval_at can also return a reference or a
// lambda.
inline Value value_at(Workbook& wb, std::string_view formula, std::string_view at = "A1", std::size_t sheet = 0,
                      TestHost* host = nullptr) {
  auto parsed = cellwright_formula::parser::parse_syntax(formula, false);
  if (parsed.index() != 0) {
    ADD_FAILURE() << "does not parse: " << formula << ": " << std::get<1>(parsed).message;
    return Value(CellError::Name);
  }
  auto c = CellRef::parse(at);
  TestHost local(wb);
  Evaluator e(host ? *host : local, sheet, c->row, c->col);
  Value out = e.value(std::get<0>(parsed));
  EXPECT_EQ(e.depth(), 0u) << formula;
  return out;
}

// Readable form of a value for failure messages and comparisons.
inline std::string show(const Value& v) {
  switch (v.kind()) {
    case cellwright_core::value::Kind::Empty:
      return "<empty>";
    case cellwright_core::value::Kind::Number: {
      char buf[64];
      // Fifteen digits hide noise in the last bits: 0.1+0.2 shows as 0.3.
      std::snprintf(buf, sizeof buf, "%.15g", v.as_number());
      return buf;
    }
    case cellwright_core::value::Kind::Text:
      // The quotes tell the text "1" from the number 1.
      return "\"" + std::string(v.as_text()) + "\"";
    case cellwright_core::value::Kind::Bool:
      return v.as_bool() ? "TRUE" : "FALSE";
    case cellwright_core::value::Kind::Error:
      return std::string(v.as_error().as_str());
    case cellwright_core::value::Kind::Array: {
      const Array& a = v.as_array();
      std::string s = "{";
      for (std::size_t r = 0; r < a.rows; ++r) {
        if (r) s += ";";
        // Commas part columns and semicolons part rows, as in {1,2;3,4}.
        for (std::size_t c = 0; c < a.cols; ++c) {
          if (c) s += ",";
          const Value* el = a.get(r, c);
          s += el ? show(*el) : "?";
        }
      }
      return s + "}";
    }
  }
  return "?";
}

inline std::string show(const Ev& ev) {
  if (ev.is_lambda()) return "<lambda>";
  if (ev.is_value()) return show(ev.value());
  std::string s = "ref(";
  for (std::size_t i = 0; i < ev.areas().size(); ++i) {
    const auto& a = ev.areas()[i];
    if (i) s += ",";
    // Sheets appear by index from 0, and a single cell as both corners: ref(0!A1:A1).
    s += std::to_string(a.sheet) + "!" + a.range.start.a1() + ":" + a.range.end.a1();
  }
  return s + ")";
}

// One formula evaluated at a cell and the text of its result.
struct Case {
  const char* formula;
  const char* expected;
  const char* at = "A1";
};

inline void run(Workbook& wb, const std::vector<Case>& cases, std::size_t sheet = 0) {
  for (const Case& c : cases) {
    // Compares through eval_at, so a formula yielding a reference must be expected as ref(...),
    // not as the cell's value. A mismatch does not stop the remaining cases.
    EXPECT_EQ(show(eval_at(wb, c.formula, c.at, sheet)), c.expected) << c.formula << " in " << c.at;
  }
}

}  // namespace cellwright_calc::testing
