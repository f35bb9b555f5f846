// Formula conformance runner: reads case files of
//   id<TAB>cell setup<TAB>formula<TAB>expected
// builds a workbook per case, recalculates and compares the result.
// Setup is a ";"-separated list of A1=3, A2="x", B1==A1*2, C1=TRUE, D1=#N/A.
// Expected is a number (15 significant digits), "text", TRUE, FALSE or an
// error literal. Prints one line per failing case and "N passed, N failed".
// With --threads N, also recalculates all cases together with one thread and
// with N, which must agree bit for bit.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cellwright_calc/recalc.h"
#include "cellwright_core/cell_ref.h"
#include "cellwright_formula/model_syntax.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"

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

// Enters a case's setup and formula on `sheet`; the error when the case is malformed.
std::string fill_case(cellwright_model::sheet::Sheet& sheet, const std::string& setup,
                      const std::string& formula) {
  if (!setup.empty()) {
    for (const auto& entry : split(setup, ';')) {
      auto eq = entry.find('=');
      if (eq == std::string::npos) return "bad setup entry `" + entry + "`";
      auto ref = CellRef::parse(entry.substr(0, eq));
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
  sheet.set_cell(kResultCell.row, kResultCell.col, Cell::with_formula(Formula::create(text)));
  return {};
}

Outcome run_case(const std::string& setup, const std::string& formula,
                 const std::string& expected) {
  cellwright_model::workbook::Workbook wb;
  if (auto bad = fill_case(*wb.sheet_mut(0), setup, formula); !bad.empty()) return {false, bad};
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
// bit for bit. Prints the cases that differ; the count of them.
std::size_t compare_threads(const std::vector<Case>& cases, std::size_t threads, int copies) {
  cellwright_model::workbook::Workbook base;
  base.sheets.clear();
  std::vector<std::size_t> case_of;
  for (int k = 0; k < copies; ++k) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      base.sheets.push_back(std::make_shared<cellwright_model::sheet::Sheet>(
          "Sheet" + std::to_string(base.sheets.size() + 1)));
      if (!fill_case(*base.sheets.back(), cases[i].setup, cases[i].formula).empty()) {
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

}  // namespace

int main(int argc, char** argv) {
  std::size_t threads = 0;
  int first = 1;
  if (argc >= 3 && std::string(argv[1]) == "--threads") {
    threads = static_cast<std::size_t>(std::strtoul(argv[2], nullptr, 10));
    first = 3;
  }
  if (argc <= first || (first == 3 && threads < 2)) {
    std::cerr << "usage: formula-conformance [--threads N>1] CASES.tsv...\n";
    return 2;
  }
  cellwright_formula::install_model_syntax();
  std::size_t passed = 0, failed = 0;
  std::vector<Case> all;
  for (int i = first; i < argc; ++i) {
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
  std::cout << passed << " passed, " << failed << " failed\n";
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
