// Formula conformance runner: reads case files of
//   id<TAB>cell setup<TAB>formula<TAB>expected
// builds a workbook per case, recalculates and compares the result.
// Setup is a ";"-separated list of A1=3, A2="x", B1==A1*2, C1=TRUE, D1=#N/A,
// and C1:C3={=A1:A3*2} for a legacy array formula over a block. An entry may
// name another sheet, Sheet3!A1=5: the case's own sheet is Sheet1 and the
// sheets up to the one named are added after it, so that a case can read
// across sheets (Sheet1:Sheet3!A1).
// Expected is a number (15 significant digits), "text", TRUE, FALSE or an
// error literal. Prints one line per failing case and "N passed, N failed".
// With --threads N, also recalculates all cases together with one thread and
// with N, which must agree bit for bit.
//
// A workbook (.xlsx, .xlsm) saved by another spreadsheet is recalculated from
// scratch instead, and every formula cell's new value is compared with the
// value the file cached: each cell that differs is printed with its family
// (the category of its outermost function), then a count per family.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cellwright_calc/recalc.h"
#include "cellwright_core/cell_ref.h"
#include "cellwright_formula/model_syntax.h"
#include "cellwright_functions/function.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_xlsx/read.h"

namespace {

using cellwright_core::addr::CellRef;
using cellwright_core::value::CellError;
using cellwright_core::value::Value;
using cellwright_model::cell::Cell;
using cellwright_model::cell::Formula;

// Where the case's formula is entered: away from the cells a setup uses.
constexpr CellRef kResultCell(999, 701);  // ZZ1000

std::vector<std::string> split(const std::string& line, char sep) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false;
  int braces = 0, parens = 0;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (!quoted) {
      if (c == '{') ++braces;
      if (c == '}') --braces;
      if (c == '(') ++parens;
      if (c == ')') --parens;
    }
    if (c == sep && !quoted && braces <= 0 && parens <= 0) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

// A literal of the case language: number, "text", TRUE, FALSE, error.
std::optional<Value> literal(const std::string& t) {
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') {
    std::string inner;
    for (std::size_t i = 1; i + 1 < t.size(); ++i) {
      if (t[i] == '"' && i + 2 < t.size() && t[i + 1] == '"') ++i;
      inner += t[i];
    }
    return Value::text(inner);
  }
  if (t == "TRUE") return Value::boolean(true);
  if (t == "FALSE") return Value::boolean(false);
  if (t.empty()) return Value();
  if (auto e = CellError::parse(t)) return Value(*e);
  char* end = nullptr;
  double x = std::strtod(t.c_str(), &end);
  if (end == t.c_str() + t.size()) return Value::number(x);
  return std::nullopt;
}

std::string show(const Value& v) {
  switch (v.kind()) {
    case cellwright_core::value::Kind::Empty:
      return "(empty)";
    case cellwright_core::value::Kind::Number: {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.17g", v.as_number());
      return buf;
    }
    case cellwright_core::value::Kind::Text:
      return "\"" + std::string(v.as_text()) + "\"";
    case cellwright_core::value::Kind::Bool:
      return v.as_bool() ? "TRUE" : "FALSE";
    case cellwright_core::value::Kind::Error:
      return std::string(v.as_error().as_str());
    case cellwright_core::value::Kind::Array:
      return "(array)";
  }
  return "?";
}

bool matches(const Value& got, const Value& want) {
  if (want.is_number() && got.is_number()) {
    double a = got.as_number(), b = want.as_number();
    if (a == b) return true;
    char x[40], y[40];
    std::snprintf(x, sizeof x, "%.14e", a);
    std::snprintf(y, sizeof y, "%.14e", b);
    return std::string(x) == y;
  }
  return got == want;
}

struct Outcome {
  bool ok = false;
  std::string message;
};

// The sheet named by a setup entry's cell, "Sheet3!A1" naming the third; 0,
// the case's own sheet, when the entry names none; none when the name is not
// of that form.
std::optional<std::size_t> entry_sheet(std::string& cell) {
  const auto bang = cell.find('!');
  if (bang == std::string::npos) return 0;
  const std::string name = cell.substr(0, bang);
  cell = cell.substr(bang + 1);
  if (name.size() < 6 || name.compare(0, 5, "Sheet") != 0) return std::nullopt;
  char* end = nullptr;
  const unsigned long n = std::strtoul(name.c_str() + 5, &end, 10);
  if (end != name.c_str() + name.size() || n < 1 || n > 16) return std::nullopt;
  return n - 1;
}

// Whether a case's setup writes to sheets besides its own.
bool reads_other_sheets(const std::string& setup) {
  for (const auto& entry : split(setup, ';')) {
    if (entry.substr(0, entry.find('=')).find('!') != std::string::npos) return true;
  }
  return false;
}

// Enters a case's setup and formula on the sheet `own` of `wb` (and on the
// sheets after it that the setup names); the error when the case is malformed.
std::string fill_case(cellwright_model::workbook::Workbook& wb, std::size_t own, const std::string& setup,
                      const std::string& formula) {
  if (!setup.empty()) {
    for (const auto& entry : split(setup, ';')) {
      auto eq = entry.find('=');
      if (eq == std::string::npos) return "bad setup entry `" + entry + "`";
      std::string cell = entry.substr(0, eq);
      const auto at = entry_sheet(cell);
      if (!at) return "bad sheet in setup `" + entry + "`";
      while (wb.sheets.size() <= own + *at) {
        wb.sheets.push_back(
            std::make_shared<cellwright_model::sheet::Sheet>("Sheet" + std::to_string(wb.sheets.size() + 1)));
      }
      auto& sheet = *wb.sheet_mut(own + *at);
      // C1:C3={=A1:A3*2}: a legacy array formula entered over the block.
      if (const std::string rhs = entry.substr(eq + 1);
          rhs.size() > 3 && rhs.compare(0, 2, "{=") == 0 && rhs.back() == '}') {
        auto block = cellwright_core::addr::RangeRef::parse(cell);
        if (!block) return "bad block in setup `" + entry + "`";
        sheet.set_cell(
            block->start.row, block->start.col,
            Cell::with_formula(Formula::create(rhs.substr(1, rhs.size() - 2)).with_array(*block)));
        continue;
      }
      auto ref = CellRef::parse(cell);
      if (!ref) return "bad cell in setup `" + entry + "`";
      std::string rhs = entry.substr(eq + 1);
      if (!rhs.empty() && rhs[0] == '=') {
        sheet.set_cell(ref->row, ref->col, Cell::with_formula(Formula::create(rhs)));
      } else if (auto v = literal(rhs)) {
        sheet.set_cell(ref->row, ref->col, Cell(*v));
      } else {
        return "bad value in setup `" + entry + "`";
      }
    }
  }
  std::string text = formula.empty() || formula[0] != '=' ? "=" + formula : formula;
  wb.sheet_mut(own)->set_cell(kResultCell.row, kResultCell.col, Cell::with_formula(Formula::create(text)));
  return {};
}

Outcome run_case(const std::string& setup, const std::string& formula,
                 const std::string& expected) {
  cellwright_model::workbook::Workbook wb;
  if (auto bad = fill_case(wb, 0, setup, formula); !bad.empty()) return {false, bad};
  auto want = literal(expected);
  if (!want) return {false, "bad expected value `" + expected + "`"};
  cellwright_calc::recalc::Calc calc;
  calc.fixed_now = 45000.5;
  calc.recalc_all(wb);
  Value got = wb.sheet(0)->value(kResultCell.row, kResultCell.col);
  if (matches(got, *want)) return {true, ""};
  return {false, "got " + show(got) + ", expected " + show(*want)};
}

struct Case {
  std::string id, setup, formula;
};

// Bit-for-bit equality: numbers by their bits, everything else by value.
bool same_bits(const Value& a, const Value& b) {
  if (a.is_number() && b.is_number()) {
    const double x = a.as_number(), y = b.as_number();
    return std::memcmp(&x, &y, sizeof x) == 0;
  }
  return a == b;
}

// A case alone is far too small for a pass to be shared out, so every case
// goes on sheets of one workbook, each case `copies` times, and the workbook
// is recalculated with one thread and with `threads`: every value must agree
// bit for bit. Prints the cases that differ; the count of them. A case that
// reads other sheets of its own is left out: its sheets would be another
// case's.
std::size_t compare_threads(const std::vector<Case>& cases, std::size_t threads, int copies) {
  cellwright_model::workbook::Workbook base;
  base.sheets.clear();
  std::vector<std::size_t> case_of;
  for (int k = 0; k < copies; ++k) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      if (reads_other_sheets(cases[i].setup)) continue;
      base.sheets.push_back(std::make_shared<cellwright_model::sheet::Sheet>(
          "Sheet" + std::to_string(base.sheets.size() + 1)));
      if (!fill_case(base, base.sheets.size() - 1, cases[i].setup, cases[i].formula).empty()) {
        base.sheets.pop_back();
        continue;
      }
      case_of.push_back(i);
    }
  }
  cellwright_model::workbook::Workbook one = base, many = base;
  cellwright_calc::recalc::Calc calc1, calc_many;
  calc1.fixed_now = calc_many.fixed_now = 45000.5;
  calc_many.threads = threads;
  calc1.recalc_all(one);
  calc_many.recalc_all(many);
  std::size_t differ = 0;
  for (std::size_t s = 0; s < one.sheets.size(); ++s) {
    const auto* a = one.sheet(s);
    const auto* b = many.sheet(s);
    bool same = a->cells.len() == b->cells.len();
    a->cells.for_each([&](CellRef pos, const Cell& cell) {
      same = same && same_bits(cell.value, b->value(pos.row, pos.col));
    });
    if (!same) {
      ++differ;
      std::cout << cases[case_of[s]].id << ": differs with " << threads << " threads\n";
    }
  }
  std::cout << one.sheets.size() << " sheets compared with 1 and " << threads << " threads, "
            << calc_many.passes_threaded << " passes shared out\n";
  return differ;
}

// The family a formula is counted in: a legacy array formula's own, the
// criteria functions', or the category of its outermost function call.
std::string family_of(const cellwright_model::cell::Formula& f) {
  if (f.array()) return "legacy array";
  auto expr = f.expr_arc();
  if (!expr) return "unparsed";
  std::string first;
  expr->walk([&](const cellwright_formula::ast::Expr& x) {
    if (first.empty() && x.kind == cellwright_formula::ast::Kind::Call) first = x.text_view();
  });
  bool changing = false;
  expr->walk([&](const cellwright_formula::ast::Expr& x) {
    if (x.kind != cellwright_formula::ast::Kind::Call) return;
    for (const char* name : {"RAND", "RANDARRAY", "RANDBETWEEN", "NOW", "TODAY"}) {
      changing = changing || x.text_view() == name;
    }
  });
  // A value that changes at every recalculation cannot match the file's.
  if (changing) return "";
  if (first.empty()) return "operators";
  static const char* const kCriteria[] = {"COUNTIF",   "COUNTIFS",   "SUMIF",  "SUMIFS",
                                          "AVERAGEIF", "AVERAGEIFS", "MAXIFS", "MINIFS"};
  for (const char* c : kCriteria) {
    if (first == c) return "criteria";
  }
  const auto* spec = cellwright_functions::lookup(first);
  if (!spec) return "reference forms";
  using C = cellwright_functions::Category;
  switch (spec->category) {
    case C::Financial:
      return "financial";
    case C::Logical:
      return "logical";
    case C::Text:
      return "text";
    case C::DateTime:
      return "date and time";
    case C::Lookup:
      return "lookup and dynamic arrays";
    case C::MathTrig:
      return "math";
    case C::Statistical:
      return "statistics";
    case C::Engineering:
      return "engineering";
    case C::Information:
      return "information";
    case C::Database:
      return "database";
    case C::Compatibility:
      return "compatibility";
    case C::Web:
      return "web";
    case C::Cube:
      return "cube";
    case C::AddIn:
      return "add-in";
  }
  return "other";
}

// Numbers that differ by less than one unit of their 15th significant digit:
// a file's cached value may be written rounded to 15 digits.
bool same_shown(const Value& got, const Value& want) {
  if (!got.is_number() || !want.is_number()) return false;
  const double a = got.as_number(), b = want.as_number();
  return std::fabs(a - b) <= 1e-14 * std::max(std::fabs(a), std::fabs(b));
}

struct FamilyCount {
  std::size_t cells = 0, differ = 0;
};

// Recalculates a workbook file from scratch and compares every formula cell,
// and every other cell of an array formula's block or spill, with the value the
// file cached. Prints the cells that differ and the counts per family (a
// block's cells count in the family of its formula); the count that differ, or
// none when the file cannot be read.
std::optional<std::size_t> compare_file(const char* path, std::size_t threads) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << path << "\n";
    return std::nullopt;
  }
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  cellwright_xlsx::read::Options options;
  options.keep_block_values = true;
  auto read = cellwright_xlsx::read::read_xlsx(bytes, options);
  if (!read) {
    std::cerr << path << ": " << read.error().display() << "\n";
    return std::nullopt;
  }
  const cellwright_model::workbook::Workbook cached = read->workbook;
  cellwright_model::workbook::Workbook wb = read->workbook;
  cellwright_calc::recalc::Calc calc;
  calc.threads = threads;
  calc.recalc_all(wb);
  std::map<std::string, FamilyCount> families;
  std::size_t differ = 0;
  for (std::size_t s = 0; s < cached.sheets.size(); ++s) {
    const auto* before = cached.sheet(s);
    const auto* after = wb.sheet(s);
    // `formula` computed `pos`, whose cached value is `want`.
    const auto compare = [&](CellRef pos, const Formula& formula, Value want) {
      const std::string family = family_of(formula);
      if (family.empty()) return;
      // A formula cell cached empty shows 0.
      if (want.is_empty()) want = Value::number(0);
      Value got = after->value(pos.row, pos.col);
      if (got.is_empty()) got = Value::number(0);
      auto& count = families[family];
      ++count.cells;
      if (matches(got, want) || same_shown(got, want)) return;
      ++count.differ;
      ++differ;
      std::cout << path << ": " << before->name << "!" << pos.a1() << ": " << family << ": ="
                << formula.text() << ": got " << show(got) << ", cached " << show(want) << "\n";
    };
    before->cells.for_each([&](CellRef pos, const Cell& cell) {
      if (cell.formula) compare(pos, *cell.formula, before->value(pos.row, pos.col));
    });
    // The other cells of each block, which the workbook holds no formula or
    // cached value for, against the formula of the block's first cell.
    if (s >= read->block_values.size()) continue;
    const auto& cached_blocks = read->block_values[s];
    std::map<CellRef, CellRef> anchor_of;
    for (const auto& [pos, value] : cached_blocks.values) anchor_of.emplace(pos, pos);
    for (const auto& block : cached_blocks.blocks) {
      for (auto it = anchor_of.lower_bound(block.start);
           it != anchor_of.end() && it->first.row <= block.end.row; ++it) {
        if (block.contains(it->first)) it->second = block.start;
      }
    }
    for (const auto& [pos, value] : cached_blocks.values) {
      const CellRef anchor = anchor_of.at(pos);
      const Cell* first = before->cells.get(anchor.row, anchor.col);
      if (anchor == pos || first == nullptr || !first->formula) continue;
      compare(pos, *first->formula, value);
    }
  }
  for (const auto& [family, count] : families) {
    std::cout << path << ": " << family << ": " << count.cells << " cells, " << count.differ
              << " differ\n";
  }
  return differ;
}

bool is_workbook(std::string_view path) {
  auto ends = [&](std::string_view tail) {
    return path.size() >= tail.size() && path.substr(path.size() - tail.size()) == tail;
  };
  return ends(".xlsx") || ends(".xlsm") || ends(".XLSX") || ends(".XLSM");
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t threads = 0;
  int first = 1;
  if (argc >= 3 && std::string(argv[1]) == "--threads") {
    threads = static_cast<std::size_t>(std::strtoul(argv[2], nullptr, 10));
    first = 3;
  }
  if (argc <= first || (first == 3 && threads < 2)) {
    std::cerr << "usage: formula-conformance [--threads N>1] CASES.tsv|BOOK.xlsx...\n";
    return 2;
  }
  cellwright_formula::install_model_syntax();
  std::size_t passed = 0, failed = 0;
  std::vector<Case> all;
  std::size_t cells_differ = 0;
  for (int i = first; i < argc; ++i) {
    if (is_workbook(argv[i])) {
      auto d = compare_file(argv[i], std::max<std::size_t>(threads, 1));
      if (!d) return 2;
      cells_differ += *d;
      continue;
    }
    std::ifstream in(argv[i]);
    if (!in) {
      std::cerr << "cannot read " << argv[i] << "\n";
      return 2;
    }
    std::string line;
    std::size_t lineno = 0;
    while (std::getline(in, line)) {
      ++lineno;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      std::vector<std::string> fields;
      std::stringstream ss(line);
      std::string f;
      while (std::getline(ss, f, '\t')) fields.push_back(f);
      if (fields.size() != 4) {
        std::cout << argv[i] << ":" << lineno << ": expected 4 tab-separated fields\n";
        ++failed;
        continue;
      }
      all.push_back(Case{fields[0], fields[1], fields[2]});
      Outcome o = run_case(fields[1], fields[2], fields[3]);
      if (o.ok) {
        ++passed;
      } else {
        ++failed;
        std::cout << fields[0] << ": " << fields[2] << ": " << o.message << "\n";
      }
    }
  }
  if (passed + failed > 0) std::cout << passed << " passed, " << failed << " failed\n";
  failed += cells_differ;
  // In groups of cases, so that a case that keeps its pass in order (a
  // random number, a spill) keeps only its own group's; each group copied
  // into steps wide enough to share out.
  constexpr std::size_t kGroup = 32;
  for (std::size_t at = 0; threads > 1 && at < all.size(); at += kGroup) {
    const std::vector<Case> group(
        all.begin() + static_cast<std::ptrdiff_t>(at),
        all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), at + kGroup)));
    failed += compare_threads(group, threads, static_cast<int>(5000 / group.size() + 1));
  }
  return failed == 0 ? 0 : 1;
}
