// Compiling and evaluating calculated fields.
#include "pivot_calc/pivot_calc.h"

#include <unordered_map>

#include "cellwright_calc/recalc.h"
#include "cellwright_formula/parser.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::pivot_calc {

namespace ast = cellwright_formula::ast;
using plv_base::ascii::iequal;

namespace {

// Field names are swapped for this prefix and their position in refs before parsing, and eval
// swaps those names for values. With refs Price and Qty, Price*Qty is parsed as __pcf0*__pcf1.
// compile writes the names and generated_index reads them back, so the two must agree on the form.
constexpr std::string_view kPrefix = "__pcf";

std::string_view trim(std::string_view s) { return plv_base::utf8::trim_white_space(s); }

bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
// Letters of other scripts are taken as letters: a field name may be written in any script.
bool starts_name(char32_t c) {
  return (c < 0x80 && (plv_base::ascii::is_alpha(static_cast<char>(c)) || c == '_')) || c >= 0x80;
}
// Digits and dots may follow but not begin a name, so Unit.Price is one name while .5 and 2 are
// left to the number scan.
bool continues_name(char32_t c) { return starts_name(c) || is_ascii_digit(c) || c == '.'; }

// The position of a generated name among the referenced ones, or none for any other name.
std::optional<std::size_t> generated_index(std::string_view name, std::size_t count) {
  if (name.size() <= kPrefix.size() || name.substr(0, kPrefix.size()) != kPrefix)
    return std::nullopt;
  std::size_t k = 0;
  for (char c : name.substr(kPrefix.size())) {
    if (c < '0' || c > '9') return std::nullopt;
    k = k * 10 + static_cast<std::size_t>(c - '0');
    // Stopping as soon as k reaches count also keeps k small, so a long run of digits cannot
    // overflow it. With count 3, the digits 12 give 1, then 12, and end here.
    if (k >= count) return std::nullopt;
  }
  // One spelling per index: "__pcf01" is not a generated name.
  if (name.size() > kPrefix.size() + 1 && name[kPrefix.size()] == '0') return std::nullopt;
  return k;
}

}  // namespace

plv_base::Result<Compiled, std::string> compile(std::string_view formula, const Resolver& resolve) {
  std::string_view text = trim(formula);
  if (!text.empty() && text.front() == '=') text.remove_prefix(1);
  text = trim(text);
  if (text.empty()) return std::string("The formula is empty.");
  if (text.size() > kMaxFormulaBytes) return std::string("The formula is too long.");

  Compiled out;
  std::string rewritten;
  // Gives the generated name for a field, adding it to refs on first use. Repeats share one
  // position whatever their case: Sales+sales*2 becomes __pcf0+__pcf0*2 with a single entry in
  // refs.
  auto reference = [&](std::string_view name) -> std::optional<std::string> {
    auto canonical = resolve(name);
    if (!canonical) return std::nullopt;
    std::size_t k = 0;
    while (k < out.refs.size() && !iequal(out.refs[k], *canonical)) ++k;
    if (k == out.refs.size()) out.refs.push_back(*canonical);
    return std::string(kPrefix) + std::to_string(k);
  };

  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    // A quoted name may hold spaces and operators, and a doubled quote stands for one quote:
    // 'Bob''s cost' names the field Bob's cost. It must resolve here, whereas a bare word that
    // names no field is passed on.
    if (c == '\'') {
      std::string name;
      std::size_t j = i + 1;
      bool closed = false;
      while (j < text.size()) {
        if (text[j] == '\'') {
          if (j + 1 < text.size() && text[j + 1] == '\'') {
            name.push_back('\'');
            j += 2;
            continue;
          }
          closed = true;
          ++j;
          break;
        }
        name.push_back(text[j++]);
      }
      if (!closed) return std::string("The formula has an unterminated field name.");
      auto g = reference(name);
      if (!g) return "There's no field named '" + name + "'.";
      rewritten += *g;
      i = j;
      continue;
    }
    // Text values are copied with their quotes, so a field name inside one is not replaced. A
    // doubled quote does not end the text.
    if (c == '"') {
      std::size_t j = i + 1;
      bool closed = false;
      while (j < text.size()) {
        if (text[j] == '"') {
          if (j + 1 < text.size() && text[j + 1] == '"') {
            j += 2;
            continue;
          }
          closed = true;
          ++j;
          break;
        }
        ++j;
      }
      if (!closed) return std::string("The formula has an unterminated text value.");
      rewritten.append(text.substr(i, j - i));
      i = j;
      continue;
    }
    const bool digit = c >= '0' && c <= '9';
    if (digit || (c == '.' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9')) {
      std::size_t j = i;
      while (j < text.size() && ((text[j] >= '0' && text[j] <= '9') || text[j] == '.')) ++j;
      // The exponent belongs to the number only when a digit follows, after an optional sign. 1e5
      // is copied whole, so its e is never looked up as a field; in 2e the scan stops after 2 and
      // e is read as a name.
      if (j < text.size() && (text[j] == 'e' || text[j] == 'E')) {
        std::size_t k = j + 1;
        if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
        if (k < text.size() && text[k] >= '0' && text[k] <= '9') {
          while (k < text.size() && text[k] >= '0' && text[k] <= '9') ++k;
          j = k;
        }
      }
      rewritten.append(text.substr(i, j - i));
      i = j;
      continue;
    }
    std::size_t size = 1;
    const char32_t cp = plv_base::utf8::decode_at(text, i, size);
    if (starts_name(cp)) {
      std::size_t j = i;
      while (j < text.size()) {
        std::size_t n = 1;
        const char32_t d = plv_base::utf8::decode_at(text, j, n);
        if (!continues_name(d)) break;
        j += n;
      }
      // The lookup comes before parsing, so a field called Q1 is replaced before the parser could
      // take it for a cell.
      const std::string_view name = text.substr(i, j - i);
      std::size_t k = j;
      while (k < text.size() &&
             (text[k] == ' ' || text[k] == '\t' || text[k] == '\n' || text[k] == '\r'))
        ++k;
      // A word before an opening parenthesis, even with white space between, is a function name
      // and stays as written, though a field may have the same name. Quoting the name gets the
      // field instead.
      if (k < text.size() && text[k] == '(') {
        rewritten.append(name);
      } else if (auto g = reference(name)) {
        rewritten += *g;
      } else {
        // Not refused yet, since the parser may read the word as something other than a name, such
        // as TRUE. The walk over the tree reports what is still a name.
        rewritten.append(name);
      }
      i = j;
      continue;
    }
    rewritten.append(text.substr(i, size));
    i += size;
  }
  // Generated names are longer than short field names, so the limit holds for the text the
  // parser is given too.
  if (rewritten.size() > kMaxFormulaBytes) return std::string("The formula is too long.");

  auto parsed = cellwright_formula::parser::parse_syntax(rewritten, false);
  if (std::holds_alternative<cellwright_formula::parser::ParseError>(parsed))
    return std::string("The formula contains an error.");
  out.expr = std::move(std::get<ast::Expr>(parsed));

  std::optional<std::string> problem;
  const std::size_t count = out.refs.size();
  out.expr.walk([&](const ast::Expr& e) {
    // Later nodes are passed over once a problem is found, so the first one met is the one
    // reported.
    if (problem) return;
    if (e.kind == ast::Kind::Ref || e.kind == ast::Kind::StructRef) {
      problem = "A calculated field can't refer to cells or tables; use field names.";
    } else if (e.kind == ast::Kind::Name && !generated_index(e.text_view(), count)) {
      problem = "There's no field named '" + std::string(e.text_view()) + "'.";
    }
  });
  if (problem) return *problem;
  return out;
}

// Turns an argument into a tree node. An array stands for its scalar, and an empty value becomes
// 0, so a blank takes part in arithmetic as zero.
Expr literal(const Value& in) {
  const Value v = in.is_array() ? in.scalar() : in;
  switch (v.kind()) {
    case cellwright_core::value::Kind::Number:
      return Expr::make_number(v.as_number());
    case cellwright_core::value::Kind::Text:
      return Expr::make_text(std::string(v.as_text()));
    case cellwright_core::value::Kind::Bool:
      return Expr::make_bool(v.as_bool());
    case cellwright_core::value::Kind::Error:
      return Expr::make_error(v.as_error());
    default:
      return Expr::make_number(0);
  }
}

// The values are put into the tree in place of their generated names rather than bound by a
// LET of 2n + 1 arguments, which the formula language caps far below the fields a PivotTable
// may name.
Value eval(const Workbook& wb, const Compiled& compiled, const std::vector<Value>& args) {
  // map builds a new tree and leaves compiled as it was, so one compiled formula can be evaluated
  // again with other arguments. args must follow the order of refs.
  Expr bound = Expr::map(compiled.expr, [&](Expr node) -> Expr {
    if (node.kind != ast::Kind::Name) return node;
    auto k = generated_index(node.text_view(), compiled.refs.size());
    if (!k || *k >= args.size()) return node;
    return literal(args[*k]);
  });
  Value v = cellwright_calc::recalc::evaluate_expr(wb, 0, 0, 0, bound).scalar();
  if (v.is_empty()) return Value::number(0);
  return v;
}

CalcSet::CalcSet(const cellwright_model::features::PivotTable& pivot,
                 const std::vector<std::string>& source_names) {
  const std::size_t n = std::min(pivot.calculated_fields.size(), kMaxCalcFields);
  // Every name is gathered before any formula is compiled, so a formula may use a calculated field
  // that comes later in the list.
  for (std::size_t i = 0; i < n; ++i) names_.push_back(pivot.calculated_fields[i].name);
  Resolver resolve = [&](std::string_view raw) -> std::optional<std::string> {
    const std::string_view name = trim(raw);
    for (const auto& s : source_names)
      if (iequal(trim(s), name)) return s;
    for (const auto& c : names_)
      if (iequal(trim(c), name)) return c;
    return std::nullopt;
  };
  // A formula that fails to compile still takes its slot, holding the message, so names_ and
  // compiled_ share the same positions.
  for (std::size_t i = 0; i < n; ++i)
    compiled_.push_back(compile(pivot.calculated_fields[i].formula, resolve));
}

std::optional<std::size_t> CalcSet::index(std::string_view name) const {
  name = trim(name);
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (iequal(names_[i], name)) return i;
  return std::nullopt;
}

// Null means either that the formula compiled or that the position is out of range. The pointer
// leads into compiled_, so it must not outlive the set.
const std::string* CalcSet::error(std::size_t i) const {
  if (i >= compiled_.size()) return nullptr;
  return std::get_if<std::string>(&compiled_[i]);
}

// Walks depth first through calculated fields down to the source fields they rest on, each listed
// once in the order met. With Profit = Sales-Cost and Margin = Profit/Sales, Margin gives Sales,
// Cost. The visited marks end the walk on a cycle.
std::vector<std::string> CalcSet::source_refs(std::size_t start) const {
  std::vector<std::string> out;
  std::vector<bool> visited(names_.size(), false);
  std::function<void(std::size_t)> visit = [&](std::size_t i) {
    if (i >= compiled_.size() || visited[i]) return;
    visited[i] = true;
    const auto* c = std::get_if<Compiled>(&compiled_[i]);
    if (!c) return;
    for (const auto& r : c->refs) {
      if (auto k = index(r)) {
        visit(*k);
      } else {
        bool seen = false;
        for (const auto& o : out) seen = seen || iequal(o, r);
        if (!seen) out.push_back(r);
      }
    }
  };
  visit(start);
  return out;
}

// True only when the field can reach itself. If A uses B, and B and C use each other, B and C are
// cyclic but A is not.
bool CalcSet::is_cyclic(std::size_t start) const {
  if (start >= compiled_.size() || !std::get_if<Compiled>(&compiled_[start])) return false;
  std::vector<bool> visited(names_.size(), false);
  std::vector<std::size_t> stack;
  auto push_refs = [&](std::size_t i) {
    const auto* c = std::get_if<Compiled>(&compiled_[i]);
    if (!c) return;
    for (const auto& r : c->refs)
      if (auto k = index(r)) stack.push_back(*k);
  };
  push_refs(start);
  while (!stack.empty()) {
    const std::size_t i = stack.back();
    stack.pop_back();
    // Tested before the visited marks, since coming back to start is the very thing looked for.
    if (i == start) return true;
    if (visited[i]) continue;
    visited[i] = true;
    push_refs(i);
  }
  return false;
}

// State of one value call: done keeps finished results so a shared field is evaluated once, and
// busy marks the fields still being worked out.
struct CalcSet::Memo {
  std::unordered_map<std::size_t, Value> done;
  std::vector<bool> busy;
};

Value CalcSet::value(const Workbook& wb, std::size_t index, const FieldSum& sum) const {
  // The memo starts afresh on each call because its results hold only for the sums that this sum
  // function returns.
  Memo memo;
  memo.busy.assign(names_.size(), false);
  return value_in(wb, index, sum, memo, 0);
}

Value CalcSet::value_in(const Workbook& wb, std::size_t i, const FieldSum& sum, Memo& memo,
                        int depth) const {
  if (auto it = memo.done.find(i); it != memo.done.end()) return it->second;
  if (i >= compiled_.size()) return Value::error(cellwright_core::value::CellError::Name);
  // Meeting a busy field means the formulas form a cycle; it yields a Ref error instead of
  // recursing without end. The depth limit bounds long chains that have no cycle.
  if (depth >= kMaxDepth || memo.busy[i])
    return Value::error(cellwright_core::value::CellError::Ref);
  const auto* c = std::get_if<Compiled>(&compiled_[i]);
  if (!c) return Value::error(cellwright_core::value::CellError::Name);
  memo.busy[i] = true;
  std::vector<Value> args;
  args.reserve(c->refs.size());
  // One argument is pushed per reference, in order, so args[k] is the value for the name generated
  // with k.
  for (const auto& r : c->refs) {
    if (auto k = index(r)) {
      args.push_back(value_in(wb, *k, sum, memo, depth + 1));
    } else {
      args.push_back(sum(r));
    }
  }
  Value v = eval(wb, *c, args);
  memo.busy[i] = false;
  memo.done.emplace(i, v);
  return v;
}

}  // namespace cellwright_engine::pivot_calc
