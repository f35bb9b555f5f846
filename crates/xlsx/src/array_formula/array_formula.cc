// The static scan that decides whether a formula is written as an array formula.

#include "cellwright_xlsx/array_formula.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <variant>

#include "../package/parallel.h"
#include "cellwright_formula/parser.h"
#include "cellwright_functions/function.h"
#include "plv_base/ascii.h"

namespace cellwright_xlsx::array_formula {

using cellwright_formula::ast::BinOp;
using cellwright_formula::ast::Expr;
using cellwright_formula::ast::Kind;
using cellwright_formula::ast::TableSpecifier;
using cellwright_formula::ast::UnOpKind;
using cellwright_model::workbook::DefinedName;

namespace {

using Set = std::unordered_set<std::string_view>;

// Argument positions that accept arrays; a multi-valued argument anywhere else lifts the call.
const Set kEvery = {"OR", "SUM", "MIN", "MAX", "VAR", "AND", "XOR", "RSQ", "ROW", "MINA", "MAXA",
                    "MODE", "VARP", "KURT", "SKEW", "ROWS", "COUNT", "SUMSQ", "STDEV", "VAR.S",
                    "VAR.P", "DEVSQ", "COVAR", "SLOPE", "STEYX", "AREAS", "ISREF", "MMULT",
                    "COUNTA", "MEDIAN", "STDEVP", "AVEDEV", "SKEW.P", "CORREL", "COLUMN",
                    "CONCAT", "VSTACK", "HSTACK", "AVERAGE", "PRODUCT", "STDEV.S", "STDEV.P",
                    "GEOMEAN", "HARMEAN", "SUMXMY2", "PEARSON", "COLUMNS", "MDETERM",
                    "AVERAGEA", "SUMX2MY2", "SUMX2PY2", "MINVERSE", "MODE.SNGL", "INTERCEPT",
                    "TRANSPOSE", "FREQUENCY", "COUNTBLANK", "SUMPRODUCT", "ANCHORARRAY",
                    "COVARIANCE.P", "COVARIANCE.S"};
// Positions count from 0 in these sets, so this one covers the first argument: COUNTIF takes its
// range there, and a multi-valued criterion at position 1 lifts the call.
const Set kFirst = {"IRR", "MIRR", "SORT", "TAKE", "DROP", "INDEX", "LARGE", "SMALL", "TOROW",
                    "TOCOL", "OFFSET", "UNIQUE", "EXPAND", "COUNTIF", "QUARTILE", "WRAPROWS",
                    "WRAPCOLS", "PERCENTILE", "CHOOSECOLS", "CHOOSEROWS", "QUARTILE.INC",
                    "QUARTILE.EXC", "PERCENTILE.INC", "PERCENTILE.EXC"};
const Set kSecond = {"RANK", "RANK.EQ", "RANK.AVG", "MATCH", "XMATCH", "VLOOKUP", "HLOOKUP"};
const Set kFirstTwo = {"XIRR", "TREND", "FILTER", "SORTBY", "LINEST", "LOGEST", "GROWTH",
                       "FORECAST.ETS.STAT", "FORECAST.ETS.SEASONALITY"};
const Set kSecondThird = {"XLOOKUP", "FORECAST.ETS", "FORECAST.ETS.CONFINT"};
const Set kAllButFirst = {"NPV", "XNPV", "LOOKUP", "SUBTOTAL", "FORECAST", "FORECAST.LINEAR"};
const Set kThirdOn = {"TEXTJOIN", "AGGREGATE"};
const Set kAllButSecond = {"SUMIF", "AVERAGEIF"};
const Set kFirstAndOdd = {"SUMIFS", "MINIFS", "MAXIFS", "AVERAGEIFS"};
const Set kEven = {"COUNTIFS"};

// The sets are tried in order and the first that holds the name decides, so a name belongs in one
// set only. For SUMIFS, positions 0, 1, 3 and 5 accept arrays (the sum range and the criteria
// ranges), while 2 and 4 (the criteria) do not; COUNTIFS has no leading sum range, so its ranges
// fall on 0, 2 and 4.
bool accepts(std::string_view f, std::size_t i) {
  if (kEvery.count(f)) return true;
  if (kFirst.count(f)) return i == 0;
  if (kSecond.count(f)) return i == 1;
  if (kFirstTwo.count(f)) return i <= 1;
  if (kSecondThird.count(f)) return i == 1 || i == 2;
  if (kAllButFirst.count(f)) return i != 0;
  if (kThirdOn.count(f)) return i >= 2;
  if (kAllButSecond.count(f)) return i != 1;
  if (kFirstAndOdd.count(f)) return i == 0 || i % 2 == 1;
  if (kEven.count(f)) return i % 2 == 0;
  // A function in none of the sets accepts no arrays, so a multi-valued argument lifts it wherever
  // it stands.
  return false;
}

// Arguments of these calls are scanned with the context flag set, so an operator over a range
// inside them asks for nothing: SUMPRODUCT(A1:A3*2) stays plain, but SUM(A1:A3*2) needs an array
// formula. The rewrite further down reads the same names from kArrayArgs.
const Set kArrayContext = {"MMULT",  "TREND",    "LINEST",    "LOGEST",    "GROWTH",
                           "MDETERM", "MINVERSE", "TRANSPOSE", "FREQUENCY", "SUMPRODUCT"};
// These hand on one of their arguments, so their result counts as multi-valued as soon as one
// argument is.
const Set kAnyArg = {"IF", "IFS", "IFNA", "IFERROR", "SWITCH", "CHOOSE"};
// The result counts as multi-valued here without a look at the arguments, even where it would come
// out as one cell.
const Set kAlwaysMulti = {"SORT",       "TAKE",      "DROP",     "TOROW",    "TOCOL",
                          "FILTER",     "SORTBY",    "UNIQUE",   "VSTACK",   "HSTACK",
                          "SEQUENCE",   "WRAPROWS",  "WRAPCOLS", "RANDARRAY", "CHOOSECOLS",
                          "CHOOSEROWS", "EXPAND",    "GROUPBY",  "PIVOTBY",  "TRANSPOSE",
                          "MMULT",      "MINVERSE",  "FREQUENCY", "LINEST",  "LOGEST",
                          "TREND",      "GROWTH",    "MAP",      "SCAN",     "BYROW",
                          "BYCOL",      "MAKEARRAY", "ANCHORARRAY"};

// True only for a number written in the formula itself; a reference or a computed value fails,
// since the scan never looks at cell values.
bool number_is(const Expr& e, bool (*test)(double)) {
  return e.kind == Kind::Number && test(e.number);
}

// The range is copied into the caller's buffer and the result points at that buffer, so the buffer
// must outlive the pointer. Null means the node is not a direct reference.
const cellwright_core::addr::RangeRef* ref_range(const Expr& e,
                                                 cellwright_core::addr::RangeRef& buf) {
  if (e.kind != Kind::Ref || !e.ref) return nullptr;
  buf = e.ref->range();
  return &buf;
}

}  // namespace

// The cache keeps pointers into the workbook's names and tables, so those must stay in place while
// it is used. Keys are lower-cased for ASCII letters only, and lookups fold the same way. One name
// may have several definitions with different scopes, hence the list; for sheets and tables the
// first of equal keys is kept.
NameCache::NameCache(const cellwright_model::workbook::Workbook& wb) {
  for (const DefinedName& d : wb.names) names_[plv_base::ascii::lower(d.name)].push_back(&d);
  for (std::size_t s = 0; s < wb.sheets.size(); ++s) {
    sheets_.emplace(plv_base::ascii::lower(wb.sheets[s]->name), s);
    for (const auto& t : wb.sheets[s]->tables) tables_.emplace(plv_base::ascii::lower(t.name), &t);
  }
}

const DefinedName* NameCache::name(std::string_view name, std::size_t sheet) const {
  auto it = names_.find(plv_base::ascii::lower(name));
  if (it == names_.end()) return nullptr;
  // A definition scoped to the asking sheet wins over a workbook-wide one, whichever comes first
  // in the list; one scoped to another sheet is never returned.
  for (const DefinedName* d : it->second)
    if (d->scope && *d->scope == sheet) return d;
  for (const DefinedName* d : it->second)
    if (!d->scope) return d;
  return nullptr;
}

bool NameCache::has_table(std::string_view name) const {
  return tables_.count(plv_base::ascii::lower(name)) > 0;
}

const cellwright_model::features::Table* NameCache::table(std::string_view name) const {
  auto it = tables_.find(plv_base::ascii::lower(name));
  return it == tables_.end() ? nullptr : it->second;
}

std::optional<std::size_t> NameCache::sheet(std::string_view name) const {
  auto it = sheets_.find(plv_base::ascii::lower(name));
  if (it == sheets_.end()) return std::nullopt;
  return it->second;
}

// Each definition is parsed once, on first use, and found again by its address. The lock covers
// lookup, parse and insertion because mark_legacy_intersections shares one cache among its
// threads. The returned tree is a heap object owned by the map's entry, so the pointer stays good
// after the lock is released and when the map grows.
const Expr* NameCache::parsed(const DefinedName& d) {
  std::lock_guard lock(parsing_);
  auto it = parsed_.find(&d);
  if (it != parsed_.end()) return it->second.get();
  std::string_view text = d.formula;
  while (!text.empty() && text.front() == '=') text.remove_prefix(1);
  auto r = cellwright_formula::parser::parse_syntax(text, false);
  // A formula that does not parse is stored as null, so later calls return null without trying
  // again.
  std::unique_ptr<Expr> e;
  if (auto* ok = std::get_if<Expr>(&r)) e = std::make_unique<Expr>(std::move(*ok));
  const Expr* p = e.get();
  parsed_.emplace(&d, std::move(e));
  return p;
}

// Gives two answers for a node: whether it may yield several values (multi) and whether some part
// only computes properly as an array formula (needs). The flag c says the surroundings already
// evaluate as arrays; it affects needs and never multi.
Flags Scan::expr(const Expr& n, std::size_t sheet, bool c, int depth) {
  // Past the depth or node budget the answer is the cautious one, both flags set. The depth limit
  // is also what ends a defined name that refers to itself, since name() passes depth + 1.
  if (depth > kMaxDepth || budget_ <= 0) return {true, true};
  --budget_;
  switch (n.kind) {
    case Kind::Number:
    case Kind::Text:
    case Kind::Bool:
    case Kind::Error:
    case Kind::Missing:
      return {};
    case Kind::Array: {
      if (!n.rows || n.rows->empty()) return {};
      // With one row, {5} is a single value and {1,2} is several; two or more rows always count as
      // several.
      if (n.rows->size() == 1) return {n.rows->front().size() > 1, false};
      return {true, false};
    }
    case Kind::Ref: {
      if (!n.ref) return {};
      auto r = n.ref->range();
      // A1:A1 counts as one cell. A single cell taken across a span of sheets is still several
      // values.
      if (r.start != r.end) return {true, false};
      return {n.ref->sheet.kind == cellwright_formula::ast::SheetSel::Kind::Span, false};
    }
    case Kind::Name:
      return name(n, sheet, c, depth);
    case Kind::StructRef:
      return struct_ref(n, sheet);
    case Kind::Unary: {
      if (n.children.empty()) return {};
      Flags o = expr(n.children[0], sheet, c, depth + 1);
      switch (n.unop.kind) {
        case UnOpKind::At:
          // An intersection reduces its operand to one value, but whatever inside the operand
          // needs an array formula still does.
          return {false, o.needs};
        case UnOpKind::Spill:
        case UnOpKind::Trim:
          return {true, o.needs};
        default:
          // Negating a range works value by value, so -A1:A3 needs an array formula unless the
          // surroundings already supply array evaluation.
          return {o.multi, o.needs || (o.multi && !c)};
      }
    }
    case Kind::Binary: {
      if (n.children.size() < 2) return {};
      Flags l = expr(n.children[0], sheet, c, depth + 1);
      Flags r = expr(n.children[1], sheet, c, depth + 1);
      bool needs = l.needs || r.needs;
      // These operators build a reference and do not compute on values, so they add no need of
      // their own; the result counts as multi-valued whatever its real size.
      if (n.binop == BinOp::Range || n.binop == BinOp::Union || n.binop == BinOp::Intersect)
        return {true, needs};
      bool multi = l.multi || r.multi;
      return {multi, needs || (multi && !c)};
    }
    case Kind::Paren:
      if (n.children.empty()) return {};
      return expr(n.children[0], sheet, c, depth + 1);
    case Kind::Invoke:
      return {true, false};
    case Kind::Call:
      return call(n, sheet, c, depth);
  }
  return {};
}

Flags Scan::name(const Expr& n, std::size_t sheet, bool c, int depth) {
  std::string_view text = n.text_view();
  // Searched from the back so that the innermost LET binding hides outer ones and defined names
  // alike. The flags are those found when the bound value was scanned.
  for (auto it = scope_.rbegin(); it != scope_.rend(); ++it)
    if (plv_base::ascii::iequal(it->name, text)) return it->flags;
  std::size_t bang = text.rfind('!');
  if (bang != std::string_view::npos) {
    std::string_view sh = text.substr(0, bang);
    while (!sh.empty() && sh.front() == '\'') sh.remove_prefix(1);
    while (!sh.empty() && sh.back() == '\'') sh.remove_suffix(1);
    std::string unq;
    // A doubled quote inside a quoted sheet name stands for one: 'It''s'!Rate is looked up on the
    // sheet It's.
    for (std::size_t i = 0; i < sh.size(); ++i) {
      unq.push_back(sh[i]);
      if (sh[i] == '\'' && i + 1 < sh.size() && sh[i + 1] == '\'') ++i;
    }
    // A qualifier that matches no sheet leaves the current sheet in force for the lookup.
    if (auto found = names_.sheet(unq)) sheet = *found;
    text = text.substr(bang + 1);
  }
  if (const DefinedName* d = names_.name(text, sheet)) {
    const Expr* e = names_.parsed(*d);
    // A definition that cannot be read as a formula is taken to give several values.
    if (!e) return {true, false};
    // The definition is scanned on the sheet it is scoped to, or on the sheet in use when it is
    // workbook-wide, so that names inside it resolve from there.
    return expr(*e, d->scope ? *d->scope : sheet, c, depth + 1);
  }
  if (names_.has_table(text)) return {true, false};
  return {};
}

Flags Scan::struct_ref(const Expr& n, std::size_t sheet) {
  if (!n.sref) return {true, false};
  const auto& s = *n.sref;
  const cellwright_model::features::Table* t = nullptr;
  if (!s.table.empty()) t = names_.table(s.table);
  // A reference without a known table name means the table around the formula's own cell, which is
  // why the scan carries a row and a column.
  if (!t) {
    if (const auto* sh = wb_.sheet(sheet)) t = sh->table_at(row_, col_);
  }
  bool single = false;
  if (!s.first_column) {
    // With no column named the reference covers the table's full width, so it is one column only
    // if the table is; an unresolved table counts as wider.
    single = t && t->range.end.col == t->range.start.col;
  } else if (!s.last_column) {
    single = true;
  } else {
    single = plv_base::ascii::iequal(*s.first_column, *s.last_column);
  }
  bool other = std::any_of(s.specifiers.begin(), s.specifiers.end(), [](TableSpecifier x) {
    return x != TableSpecifier::All && x != TableSpecifier::Data;
  });
  // With a specifier other than All or Data the column count alone decides: a header reference to
  // one column is one value, and to a span of columns several. Without one the data rows count as
  // several.
  if (other) return {!single, false};
  return {true, false};
}

Flags Scan::call(const Expr& n, std::size_t sheet, bool c, int depth) {
  std::string_view f = n.text_view();
  const auto& args = n.children;
  std::size_t count = args.size();
  // LET alternates names and values and ends with the body. With five arguments the loop visits
  // positions 0 and 2, and position 4 is the body. Each value is scanned before its own name is
  // pushed, so it sees the earlier names but not itself.
  if (f == "LET" && count >= 3) {
    std::size_t bound = 0;
    bool needs = false;
    for (std::size_t i = 0; i + 1 < count - 1; i += 2) {
      if (args[i].kind != Kind::Name) continue;
      Flags v = expr(args[i + 1], sheet, c, depth + 1);
      needs = needs || v.needs;
      scope_.push_back({std::string(args[i].text_view()), v});
      ++bound;
    }
    Flags body = expr(args[count - 1], sheet, c, depth + 1);
    // Drops just the names this call bound, leaving those of any enclosing LET in place.
    scope_.resize(scope_.size() - bound);
    return {body.multi, body.needs || needs};
  }
  // Excel allows at most 255 arguments in a call; beyond that the arguments are not scanned and
  // both flags are set.
  if (count > 255) return {true, true};
  bool needs = false, lifted = false, any_multi = false;
  std::vector<Flags> got;
  got.reserve(count);
  bool array_fn = kArrayContext.count(f) > 0;
  for (std::size_t i = 0; i < count; ++i) {
    bool ctx = c || array_fn || (f == "INDEX" && i == 0);
    Flags a = expr(args[i], sheet, ctx, depth + 1);
    got.push_back(a);
    needs = needs || a.needs;
    any_multi = any_multi || a.multi;
    // A multi-valued argument where one value is expected makes the function run once for each
    // value. That lifts the call, and outside an array context it needs an array formula.
    if (a.multi && !accepts(f, i)) {
      lifted = true;
      if (!ctx) needs = true;
    }
  }
  bool multi = false;
  cellwright_core::addr::RangeRef b1, b2;
  if (kAnyArg.count(f)) {
    multi = any_multi;
  } else if (f == "ROW" || f == "COLUMN") {
    // ROW and COLUMN accept a range, so the loop above does not lift them, yet they return one
    // number for each row or column. ROW(A1:A3) therefore needs an array formula on its own, but
    // not inside SUMPRODUCT.
    multi = !got.empty() && got[0].multi;
    if (multi && !c) needs = true;
  } else if (kAlwaysMulti.count(f)) {
    multi = true;
  } else if (f == "INDEX") {
    // Only literal indexes of at least 1 prove that one cell is picked: an index of 0 selects a
    // whole row or column, and one read from a cell is unknown here.
    if (count < 2 || !number_is(args[1], [](double x) { return x >= 1; })) {
      multi = true;
    } else if (count == 2) {
      // With a single index the array must be one column wide: INDEX(A1:A9,3) is one cell, while
      // INDEX(A1:C9,3) counts as several.
      const auto* r = ref_range(args[0], b1);
      multi = !(r && r->start.col == r->end.col);
    } else {
      multi = !number_is(args[2], [](double x) { return x >= 1; });
    }
  } else if (f == "OFFSET") {
    // Without a height the result has the shape of the first argument. A height must be a literal
    // 1, and a width, when present, too; with the width left out, the first argument decides
    // again. OFFSET(A1,1,0,1,1) is one cell.
    if (count < 4)
      multi = !got.empty() && got[0].multi;
    else if (!number_is(args[3], [](double x) { return x == 1; }))
      multi = true;
    else if (count == 4)
      multi = got[0].multi;
    else
      multi = !number_is(args[4], [](double x) { return x == 1; });
  } else if (f == "XLOOKUP") {
    // Both vectors must be direct references for their shapes to be known. A match in a one-column
    // lookup range returns one row of the result range, so A1:A9 with B1:B9 gives one value and
    // with B1:C9 two; a lookup along a row is judged by the result's rows instead.
    const cellwright_core::addr::RangeRef* look = count >= 3 ? ref_range(args[1], b1) : nullptr;
    const cellwright_core::addr::RangeRef* ret = count >= 3 ? ref_range(args[2], b2) : nullptr;
    if (lifted || !look || !ret)
      multi = true;
    else if (look->start.col == look->end.col)
      multi = ret->end.col > ret->start.col;
    else
      multi = ret->end.row > ret->start.row;
  } else if (f == "INDIRECT") {
    // Only a literal address in A1 style can be judged, by parsing and scanning it: "A1" is one
    // value and "A1:A3" several. Computed text, or a literal FALSE as second argument, counts as
    // several.
    if (count == 0 || args[0].kind != Kind::Text ||
        (count >= 2 && args[1].kind == Kind::Bool && !args[1].flag)) {
      multi = true;
    } else {
      auto r = cellwright_formula::parser::parse_syntax(args[0].text_view(), false);
      if (auto* e = std::get_if<Expr>(&r))
        multi = expr(*e, sheet, c, depth + 1).multi;
      else
        multi = true;
    }
  } else {
    // A call to a defined name is taken as multi-valued, since its result is not worked out here.
    multi = lifted || names_.name(f, sheet) != nullptr;
  }
  // The flags are independent: SUM(A1:A3*2) gives one value but still needs an array formula.
  return {multi, needs};
}

namespace {

// The functions whose arguments are evaluated as arrays (and INDEX's first).
const Set kArrayArgs = {"MMULT",   "TREND",    "LINEST",    "LOGEST",    "GROWTH",
                        "MDETERM", "MINVERSE", "TRANSPOSE", "FREQUENCY", "SUMPRODUCT"};

// Whether a plain formula evaluates argument `i` of `f` as an array: besides the functions
// above, INDEX's first, LOOKUP's lookup and result vectors and AGGREGATE's arrays, which
// Excel computes in full without an array formula, as in LOOKUP(2,1/(A1:A9>0),B1:B9).
bool array_argument(std::string_view f, std::size_t i) {
  return kArrayArgs.count(f) > 0 || (f == "INDEX" && i == 0) || (f == "LOOKUP" && i >= 1) ||
         (f == "AGGREGATE" && i >= 2);
}

// Whether a plain formula takes one value at argument `i` of `f` where the function table does
// not say so, the evaluator running these itself: the conditions of IF and IFS, the value
// IFERROR and IFNA test, the index of CHOOSE, the value SWITCH matches, the function numbers
// and options of SUBTOTAL and AGGREGATE, and TEXT's value and format code.
bool single_argument(std::string_view f, std::size_t i) {
  if (f == "IF" || f == "IFERROR" || f == "IFNA" || f == "CHOOSE" || f == "SWITCH" ||
      f == "SUBTOTAL")
    return i == 0;
  // IFS alternates conditions and results, so the conditions sit at positions 0, 2, 4 and so on.
  if (f == "IFS") return i % 2 == 0;
  return (f == "AGGREGATE" || f == "TEXT") && i <= 1;
}

// Adds the "@" a plain formula implies. It works from the leaves up: children are rewritten before
// their parent asks whether they may give several values, so an intersection placed low down keeps
// the nodes above it from getting another.
class Legacy {
 public:
  Legacy(const cellwright_model::workbook::Workbook& wb, NameCache& names, std::size_t sheet,
         std::uint32_t row, std::uint32_t col)
      : wb_(wb), names_(names), sheet_(sheet), row_(row), col_(col) {}

  // The node with the intersections its place calls for; `arrays`: evaluated as an array.
  Expr rewrite(const Expr& e, bool arrays, int depth) {
    if (depth > Scan::kMaxDepth) return e;
    switch (e.kind) {
      case Kind::Paren: {
        // Parentheses take no value themselves, so the intersection goes outside them, placed by
        // whoever uses the result: (A1:A3)*2 becomes @(A1:A3)*2.
        Expr out = e;
        out.children[0] = rewrite(e.children[0], arrays, depth + 1);
        return out;
      }
      case Kind::Unary: {
        // An explicit "@" and the spill and trim operators are returned untouched, operand
        // included.
        if (e.unop.kind != UnOpKind::Neg && e.unop.kind != UnOpKind::Pos &&
            e.unop.kind != UnOpKind::Percent)
          return e;
        Expr out = e;
        out.children[0] = single(rewrite(e.children[0], arrays, depth + 1), arrays);
        return out;
      }
      case Kind::Binary: {
        // These operators work on whole areas; intersecting an operand would change the reference
        // they build.
        if (e.binop == BinOp::Range || e.binop == BinOp::Union || e.binop == BinOp::Intersect)
          return e;
        Expr out = e;
        // A1:A3*2 becomes (@A1:A3)*2. The product is then one value, so the enclosing place adds
        // nothing more.
        for (Expr& c : out.children) c = single(rewrite(c, arrays, depth + 1), arrays);
        return out;
      }
      case Kind::Call: {
        const std::string_view f = e.text_view();
        // Names bound by LET and LAMBDA are not known to the scan: left as they are.
        if (f == "LET" || f == "LAMBDA") return e;
        const auto* spec = cellwright_functions::lookup(f);
        Expr out = e;
        for (std::size_t i = 0; i < out.children.size(); ++i) {
          // Array evaluation carries down to everything nested in such an argument, so
          // SUMPRODUCT(A1:A3*B1:B3) comes through unchanged.
          const bool arg_arrays = arrays || array_argument(f, i);
          Expr a = rewrite(out.children[i], arg_arrays, depth + 1);
          // For a function missing from the table only the rules of single_argument apply; its
          // other arguments keep their ranges.
          const bool one = single_argument(f, i) || (spec != nullptr && spec->lifts(i));
          if (!arg_arrays && one) a = single(std::move(a), false);
          out.children[i] = std::move(a);
        }
        return out;
      }
      default:
        return e;
    }
  }

  // The node, intersected when it may give several values where one is taken.
  Expr single(Expr e, bool arrays) {
    if (arrays || !multi(e)) return e;
    changed = true;
    return Expr::make_unary(cellwright_formula::ast::UnOp{UnOpKind::At, {}}, std::move(e));
  }

  // Set by the first intersection added and never cleared, so one object serves one formula.
  bool changed = false;

 private:
  bool multi(const Expr& e) {
    // Each question gets a fresh scan with its own budget and no LET names. The context is passed
    // as true because it bears only on needs, which is not read here.
    Scan scan(wb_, names_, row_, col_);
    return scan.expr(e, sheet_, true, 0).multi;
  }

  const cellwright_model::workbook::Workbook& wb_;
  NameCache& names_;
  std::size_t sheet_;
  std::uint32_t row_, col_;
};

}  // namespace

std::optional<Expr> legacy_intersections(const cellwright_model::workbook::Workbook& wb,
                                         NameCache& names, std::size_t sheet, std::uint32_t row,
                                         std::uint32_t col, const Expr& expr) {
  Legacy legacy(wb, names, sheet, row, col);
  // The outer call treats the cell as a place for one value: =A1:A3 becomes =@A1:A3.
  Expr out = legacy.single(legacy.rewrite(expr, false, 0), false);
  if (!legacy.changed) return std::nullopt;
  return out;
}

std::optional<Expr> without_implicit_intersections(const cellwright_model::workbook::Workbook& wb,
                                                   NameCache& names, std::size_t sheet,
                                                   std::uint32_t row, std::uint32_t col,
                                                   const Expr& expr) {
  bool any = false;
  // Removes each "@" and then checks the result by putting the implied ones back. @A1:A3*2 loses
  // its mark and regains it, so the plain form is returned; SUMPRODUCT(@A1:A3) does not regain it,
  // so nothing is returned.
  Expr bare = Expr::map(expr, [&](Expr node) -> Expr {
    if (node.kind != Kind::Unary || node.unop.kind != UnOpKind::At) return node;
    any = true;
    return std::move(node.children[0]);
  });
  if (!any) return std::nullopt;
  // Only when the plain form intersects at exactly those places: an "@" inside an array
  // argument, say, has no plain spelling and stays explicit.
  auto back = legacy_intersections(wb, names, sheet, row, col, bare);
  // All or nothing: if a single "@" would not come back in the same place, the formula keeps all
  // of them.
  if (!back || !(*back == expr)) return std::nullopt;
  return bare;
}

// Works sheet by sheet in two phases: the parts only read cells and collect rewritten formulas,
// then the calling thread joins the results and stores them.
void mark_legacy_intersections(cellwright_model::workbook::Workbook& wb, unsigned threads) {
  using cellwright_model::cell::FileForm;
  using cellwright_model::cell::Formula;
  // Stored cells a thread looks at, at least, so that a small sheet starts none.
  constexpr std::uint64_t kMinCellsPerPart = 1 << 16;
  NameCache names(wb);
  // A formula a part looked at, with its tree rewritten when it has intersections.
  struct Seen {
    cellwright_core::addr::CellRef pos;
    // Address of the tree a formula shares with its group, used purely as an identity; null when
    // it shares none.
    const Expr* group;
    std::optional<Formula> marked;
  };
  for (std::size_t si = 0; si < wb.sheets.size(); ++si) {
    const cellwright_model::store::CellStore& cells = wb.sheets[si]->cells;
    std::vector<const cellwright_model::store::Band*> bands;
    bands.reserve(cells.bands().size());
    for (const auto& [key, band] : cells.bands()) bands.push_back(band.get());
    // The least of the thread count, the full blocks of 65536 cells and the number of bands, but
    // at least 1. A sheet of 200000 cells with 8 threads and enough bands gets 3 parts.
    const std::size_t parts = std::max<std::size_t>(
        1, std::min<std::uint64_t>({threads, cells.len() / kMinCellsPerPart, bands.size()}));
    std::vector<std::vector<Seen>> seen(parts);
    // Formulas that share one tree (a filled block) mostly agree; one without intersections
    // stands for the rest of its group, which then needs no tree of its own. Each part keeps
    // its own account of such groups and records every formula it looks at.
    package::run_on_threads(parts, static_cast<unsigned>(parts), [&](std::size_t p, std::size_t) {
      std::unordered_set<const Expr*> plain_groups;
      // Splits the bands into adjoining runs with no gap or overlap: 10 bands in 3 parts give 0 to
      // 2, 3 to 5 and 6 to 9.
      for (std::size_t b = bands.size() * p / parts; b < bands.size() * (p + 1) / parts; ++b) {
        for (const cellwright_model::store::Row& r : bands[b]->rows) {
          for (std::uint32_t i = 0; i < r.size(); ++i) {
            const cellwright_model::cell::Cell& c = r.cell_at(i);
            // Array formulas and formulas of another file form are left out, because the implied
            // intersection belongs to plain ones.
            if (!c.formula || c.formula->file_form() != FileForm::Plain || c.formula->array())
              continue;
            const Expr* group = c.formula->shared_expr().get();
            if (group != nullptr && plain_groups.count(group)) continue;
            const auto tree = c.formula->expr_arc();
            if (!tree) continue;
            const cellwright_core::addr::CellRef pos(r.row(), r.col_at(i));
            auto marked = legacy_intersections(wb, names, si, pos.row, pos.col, *tree);
            if (!marked) {
              if (group != nullptr) plain_groups.insert(group);
              // The plain finding is recorded too, not just kept in this part's set, because the
              // join needs it to drop later members of the group that other parts marked.
              seen[p].push_back({pos, group, std::nullopt});
            } else {
              seen[p].push_back(
                  {pos, group,
                   c.formula->rewritten(std::make_shared<const Expr>(std::move(*marked)))});
            }
          }
        }
      }
    });
    // The parts joined in order give what one walk of the sheet gives: a formula counts only
    // if no formula of its group before it was found plain. A part skips only formulas such
    // a walk skips too, since the one that made it skip them came before them.
    std::unordered_set<const Expr*> plain_groups;
    std::vector<std::pair<cellwright_core::addr::CellRef, Formula>> changed;
    for (std::vector<Seen>& part : seen) {
      for (Seen& f : part) {
        // If part 0 found a group plain and part 1 marked a later member of it, that mark is
        // dropped here, so the outcome does not depend on the number of parts.
        if (f.group != nullptr && plain_groups.count(f.group)) continue;
        if (!f.marked) {
          if (f.group != nullptr) plain_groups.insert(f.group);
          continue;
        }
        changed.emplace_back(f.pos, std::move(*f.marked));
      }
    }
    // A sheet without changes is never asked for write access.
    if (changed.empty()) continue;
    auto* sheet = wb.sheet_mut(si);
    for (auto& [pos, f] : changed) {
      if (auto* c = sheet->cells.get_mut(pos.row, pos.col))
        c->formula = cellwright_model::cell::FormulaRef::make(std::move(f));
    }
  }
}

// Scans with no array context around the formula. =A1:A3 answers true because it spills,
// =SUM(A1:A3*2) because it needs array evaluation. The row and column only serve table references
// that name no table.
bool spills_or_needs_array(const cellwright_model::workbook::Workbook& wb, NameCache& names,
                           std::size_t sheet, std::uint32_t row, std::uint32_t col,
                           const Expr& expr) {
  Scan scan(wb, names, row, col);
  Flags r = scan.expr(expr, sheet, false, 0);
  return r.multi || r.needs;
}

bool needs_array(const cellwright_model::workbook::Workbook& wb, NameCache& names,
                 std::size_t sheet, std::uint32_t row, std::uint32_t col,
                 const cellwright_model::cell::Formula& f) {
  auto e = f.expr_arc();
  if (!e) return false;
  if (spills_or_needs_array(wb, names, sheet, row, col, *e)) return true;
  bool at = false;
  // An "@" hides several values from the scan, so =@A1:A3 reports neither flag; the walk finds the
  // mark at any depth and answers true for it.
  e->walk([&](const Expr& x) {
    if (x.kind == Kind::Unary && x.unop.kind == UnOpKind::At) at = true;
  });
  return at;
}

// Builds a name cache for this one question, which walks the workbook's names, sheets and tables;
// a caller with many formulas should share one cache through the overload above.
bool needs_array(const cellwright_model::workbook::Workbook& wb, std::size_t sheet,
                 std::uint32_t row, std::uint32_t col, const cellwright_model::cell::Formula& f) {
  NameCache names(wb);
  return needs_array(wb, names, sheet, row, col, f);
}

}  // namespace cellwright_xlsx::array_formula
