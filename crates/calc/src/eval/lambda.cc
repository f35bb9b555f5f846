// LET, LAMBDA and the functions that apply lambdas over arrays.
#include <cmath>

#include "eval/internal.h"
#include "plv_base/ascii.h"

namespace cellwright_calc::eval {

namespace {

// Restores the caller's bindings when a lambda body or a LET ends.
class LocalsGuard {
 public:
  // Takes the caller's bindings by move, which empties `locals`, so `replacement` must be complete
  // before the guard is built. The bindings moved into `saved_` stay alive while the body runs.
  LocalsGuard(Bindings& locals, Bindings replacement) : locals_(locals), saved_(std::move(locals)) {
    locals_ = std::move(replacement);
  }
  // Runs on each way out of the scope. Nested guards unwind innermost first, so each level gets
  // back exactly the bindings it set aside.
  ~LocalsGuard() { locals_ = std::move(saved_); }
  LocalsGuard(const LocalsGuard&) = delete;
  LocalsGuard& operator=(const LocalsGuard&) = delete;

 private:
  Bindings& locals_;
  Bindings saved_;
};

// Searches from the newest binding back, so an inner name hides an outer one of the same name,
// ignoring ASCII case. The pointer leads into `locals` and holds only until that vector changes;
// null means not bound.
const Binding* find_local(const Bindings& locals, std::string_view name) {
  for (auto it = locals.rbegin(); it != locals.rend(); ++it) {
    if (plv_base::ascii::iequal(it->first, name)) return &*it;
  }
  return nullptr;
}

// Accepts just the shape of "[name]": one column with no table, no specifiers and no end column.
// The result points into `x`, and null means the expression is something else.
const std::string* optional_param(const Expr& x) {
  if (x.kind != ast::Kind::StructRef || !x.sref) return nullptr;
  const ast::StructRef& s = *x.sref;
  if (!s.table.empty() || !s.specifiers.empty() || !s.first_column || s.last_column) return nullptr;
  return &*s.first_column;
}

// Gives a single value array form, so that callers can use as_array() without testing for it.
Value as_grid(const Value& v) { return v.is_array() ? v : Value(Array::scalar(v)); }

}  // namespace

// Arguments are name and value pairs followed by the calculation, hence an odd count of at least
// 3. Names are pushed straight onto the evaluator's bindings and cut off again at `before`.
// LET(a,2,b,a*3,a+b) binds a=2, then b=6, and gives 8.
CW_NOINLINE Ev EvalAccess::form_let(Evaluator& e, Evaluator::Args a) {
  if (a.size() < 3 || a.size() % 2 == 0) return Ev(CellError::Value);
  Bindings& locals = EvalAccess::locals(e);
  const std::size_t before = locals.size();
  for (std::size_t i = 0; i + 1 < a.size(); i += 2) {
    if (a[i].kind != ast::Kind::Name) {
      locals.resize(before);
      return Ev(CellError::Value);
    }
    // The value is evaluated before its name is pushed, so it sees earlier names but not itself:
    // in LET(x,1,x,x+1,x) the second value reads the first x and the result is 2.
    Ev v = e.eval(a[i + 1]);
    locals.emplace_back(std::string(a[i].text_view()), std::move(v));
  }
  Ev out = e.eval(a.back());
  locals.resize(before);
  return out;
}

// Builds the closure without evaluating the body: the last argument is the body and those before
// it are parameters.
CW_NOINLINE Ev EvalAccess::form_lambda(Evaluator& e, Evaluator::Args a) {
  if (a.empty()) return Ev(CellError::Value);
  auto lambda = std::make_shared<Lambda>();
  for (std::size_t i = 0; i + 1 < a.size(); ++i) {
    std::string_view p;
    bool optional = false;
    if (a[i].kind == ast::Kind::Name) {
      p = a[i].text_view();
    } else if (const std::string* bracketed = optional_param(a[i])) {
      // The parser reads an optional parameter written "[name]" as a
      // structured reference naming one column of no table.
      p = *bracketed;
      optional = true;
    } else {
      return Ev(CellError::Value);
    }
    while (!p.empty() && p.front() == '[') p.remove_prefix(1);
    while (!p.empty() && p.back() == ']') p.remove_suffix(1);
    // A file writes an optional parameter with the prefix "_xlop.": the body
    // names it without.
    if (p.size() > 6 && plv_base::ascii::iequal(p.substr(0, 6), "_xlop.")) {
      // The size test above leaves at least one character of the name after the six of the prefix.
      p.remove_prefix(6);
      optional = true;
    }
    lambda->params.emplace_back(p);
    // Counts the unbroken run of optional parameters at the end, since only those may be left out
    // of a call. For [a], b, [c] the count goes 1, 0, 1.
    lambda->optional = optional ? lambda->optional + 1 : 0;
  }
  // A copy of the bindings in force here, so the lambda still finds them after the LET or call
  // that made them has ended.
  lambda->captured = locals(e);
  lambda->body = std::make_shared<const Expr>(a.back());
  return Ev::lambda(std::move(lambda));
}

// Looks the name up instead of evaluating it. Anything that is not a plain name, and a name
// without a local binding, gives FALSE.
CW_NOINLINE Ev EvalAccess::form_isomitted(Evaluator& e, Evaluator::Args a) {
  if (a.empty() || a[0].kind != ast::Kind::Name) return Ev(Value::boolean(false));
  const Binding* b = find_local(locals(e), a[0].text_view());
  return Ev(Value::boolean(b && b->second.is_value() && b->second.value().is_empty()));
}

Ev Evaluator::apply_lambda(const Lambda& lambda, Args args) {
  // A call may leave out the optional parameters at the end, which the body
  // then finds omitted.
  const std::size_t p = lambda.params.size(), n = args.size();
  // With three parameters of which the last is optional, two or three arguments pass and one does
  // not (1 + 1 < 3). An empty call to a lambda of one parameter passes too, and its parameter is
  // bound as omitted.
  if (!((n <= p && n + lambda.optional >= p) || (n == 0 && p == 1))) return Ev(CellError::Value);
  Bindings bindings;
  bindings.reserve(p);
  for (std::size_t i = 0; i < p; ++i) {
    if (i < n && !is_missing(args[i])) {
      // Arguments are evaluated while the caller's bindings are still in place; the lambda's own
      // scope is installed later, in call_lambda_values.
      bindings.emplace_back(lambda.params[i], eval(args[i]));
    } else {
      bindings.emplace_back(lambda.params[i], Ev());
    }
  }
  return call_lambda_values(lambda, std::move(bindings));
}

namespace {
// Parameters go after the captured bindings, so find_local, searching from the back, meets them
// first. Reserving for both leaves room to append without growing the vector.
CW_NOINLINE Bindings lambda_scope(const Lambda& lambda, Bindings bindings) {
  Bindings scope;
  scope.reserve(lambda.captured.size() + bindings.size());
  scope = lambda.captured;
  for (auto& b : bindings) scope.push_back(std::move(b));
  return scope;
}
}  // namespace

// Kept small: recursive lambdas pass through this frame at every level.
Ev Evaluator::call_lambda_values(const Lambda& lambda, Bindings bindings) {
  // The body sees captured names and its parameters, not whatever the caller has bound. The scope
  // is built in full before the guard moves the caller's bindings away.
  LocalsGuard guard(locals_, lambda_scope(lambda, std::move(bindings)));
  return eval(*lambda.body);
}

// Decides whether a bare name stands for a built-in function. Local bindings and workbook names
// take precedence over the registry, so a LET name spelled like a function keeps its own meaning.
// Returns the name in upper case, as it was looked up.
std::optional<std::string> Evaluator::function_by_name(const Expr& expr) {
  if (expr.kind != ast::Kind::Name) return std::nullopt;
  const std::string_view name = expr.text_view();
  if (find_local(locals_, name)) return std::nullopt;
  if (workbook().name(name, sheet_)) return std::nullopt;
  std::string up = plv_base::ascii::upper(name);
  if (!cellwright_functions::lookup(up)) return std::nullopt;
  return up;
}

// Turns a lambda argument into something callable, or null. A function name is wrapped in a lambda
// of `n` parameters: MAX with n = 2 becomes a call of MAX on _xleta.0 and _xleta.1. An actual
// lambda is returned whatever its parameter count, so callers check that themselves.
LambdaRef Evaluator::lambda_arg(const Expr& expr, std::size_t n) {
  if (auto fn = function_by_name(expr)) {
    auto lambda = std::make_shared<Lambda>();
    std::vector<Expr> call_args;
    for (std::size_t i = 0; i < n; ++i) {
      lambda->params.push_back("_xleta." + std::to_string(i));
      call_args.push_back(Expr::make_name(lambda->params.back()));
    }
    lambda->body = std::make_shared<const Expr>(Expr::make_call(*fn, std::move(call_args)));
    return lambda;
  }
  Ev v = eval(expr);
  if (v.is_lambda()) return v.lambda();
  return nullptr;
}

CW_NOINLINE Ev EvalAccess::form_map(Evaluator& e, Evaluator::Args a) {
  if (a.size() < 2) return Ev(CellError::Value);
  LambdaRef fn = e.lambda_arg(a.back(), a.size() - 1);
  if (!fn) return Ev(CellError::Value);
  std::vector<Value> arrays;
  std::size_t rows = 0, cols = 0;
  for (std::size_t i = 0; i + 1 < a.size(); ++i) {
    arrays.push_back(as_grid(e.value(a[i])));
    rows = std::max(rows, arrays.back().as_array().rows);
    cols = std::max(cols, arrays.back().as_array().cols);
  }
  if (rows == 0 || cols == 0) return Ev(CellError::Value);
  // Dividing instead of multiplying keeps the test free of overflow; the zero check before it
  // keeps the division valid.
  if (rows > kMaxCells / cols) return Ev(CellError::Num);
  // Parameters pair with arrays by position, up to the shorter list. An array beyond the lambda's
  // parameters is not passed on, yet it has already counted towards the result's size.
  const std::size_t pairs = std::min(fn->params.size(), arrays.size());
  std::vector<Value> out;
  out.reserve(rows * cols);
  for (std::size_t i = 0; i < rows; ++i) {
    for (std::size_t j = 0; j < cols; ++j) {
      Bindings b;
      b.reserve(pairs);
      for (std::size_t k = 0; k < pairs; ++k) b.emplace_back(fn->params[k], Ev(arrays[k].as_array().get_broadcast(i, j)));
      // Each call contributes one value, so a result cell never holds a nested array.
      out.push_back(e.deref(e.call_lambda_values(*fn, std::move(b))).scalar());
    }
  }
  return Ev(Value(Array(std::move(out), rows, cols)));
}

// Serves both REDUCE and SCAN. Adding over {1,2,3} from 0 takes the accumulator through 1, 3 and
// 6: REDUCE returns 6, SCAN all three in the shape of the input.
CW_NOINLINE Ev EvalAccess::form_reduce(Evaluator& e, Evaluator::Args a, bool scan) {
  if (a.size() != 3) return Ev(CellError::Value);
  Value acc = e.value(a[0]);
  const Value grid = as_grid(e.value(a[1]));
  LambdaRef fn = e.lambda_arg(a[2], 2);
  if (!fn || fn->params.size() != 2) return Ev(CellError::Value);
  const Array& arr = grid.as_array();
  std::vector<Value> out;
  if (scan) out.reserve(arr.data.size());
  for (const Value& el : arr.data) {
    Bindings b;
    b.emplace_back(fn->params[0], Ev(acc));
    b.emplace_back(fn->params[1], Ev(el));
    // The accumulator keeps its whole value, arrays included, and passes it to the next call; only
    // SCAN's stored copy is reduced to a scalar.
    acc = e.deref(e.call_lambda_values(*fn, std::move(b)));
    if (scan) out.push_back(acc.scalar());
  }
  if (!scan) return Ev(std::move(acc));
  return Ev(make_array(std::move(out), arr.rows, arr.cols));
}

CW_NOINLINE Ev EvalAccess::form_by(Evaluator& e, Evaluator::Args a, bool by_row) {
  if (a.size() != 2) return Ev(CellError::Value);
  const Value grid = as_grid(e.value(a[0]));
  LambdaRef fn = e.lambda_arg(a[1], 1);
  if (!fn || fn->params.empty()) return Ev(CellError::Value);
  const Array& arr = grid.as_array();
  // For a 2 x 3 grid, by row means 2 calls with slices of 3 and a 2 x 1 result; by column means 3
  // calls with slices of 2 and a 1 x 3 result.
  const std::size_t lines = by_row ? arr.rows : arr.cols;
  const std::size_t len = by_row ? arr.cols : arr.rows;
  std::vector<Value> out;
  out.reserve(lines);
  for (std::size_t i = 0; i < lines; ++i) {
    std::vector<Value> line;
    line.reserve(len);
    for (std::size_t k = 0; k < len; ++k) line.push_back(by_row ? arr.get_broadcast(i, k) : arr.get_broadcast(k, i));
    Value slice = by_row ? Value(Array::row(std::move(line))) : Value(Array::column(std::move(line)));
    Bindings b;
    b.emplace_back(fn->params[0], Ev(std::move(slice)));
    out.push_back(e.deref(e.call_lambda_values(*fn, std::move(b))).scalar());
  }
  return Ev(Value(by_row ? Array::column(std::move(out)) : Array::row(std::move(out))));
}

CW_NOINLINE Ev EvalAccess::form_makearray(Evaluator& e, Evaluator::Args a) {
  if (a.size() != 3) return Ev(CellError::Value);
  // A count is one number: several values (a range or an array) do not lift
  // into an array of arrays but are #VALUE!, as in Excel.
  auto count = [&e, a](std::size_t i) -> plv_base::Result<double, CellError> {
    // A blank count reads as 0, which the size check further down turns into #VALUE!.
    if (is_missing(a[i])) return 0.0;
    const Value v = e.value(a[i]);
    if (v.is_array() && v.as_array().rows * v.as_array().cols != 1) return CellError::Value;
    auto x = v.scalar().to_number_in(cellwright_core::date::DateSystem::D1900);
    if (!x) return x.error();
    return *x;
  };
  auto r = count(0);
  if (r.index() == 1) return Ev(std::get<1>(r));
  auto c = count(1);
  if (c.index() == 1) return Ev(std::get<1>(c));
  const double rows = std::trunc(std::get<0>(r)), cols = std::trunc(std::get<0>(c));
  // Fractions are cut off first, so 2.9 counts as 2 and 0.5 fails as 0. The negated form also
  // rejects NaN.
  if (!(rows >= 1) || !(cols >= 1)) return Ev(CellError::Value);
  // Compared as doubles, before the casts, so that a huge count cannot overflow an integer.
  if (rows * cols > static_cast<double>(kMaxCells)) return Ev(CellError::Value);
  LambdaRef fn = e.lambda_arg(a[2], 2);
  if (!fn || fn->params.size() != 2) return Ev(CellError::Value);
  const auto nr = static_cast<std::size_t>(rows), nc = static_cast<std::size_t>(cols);
  std::vector<Value> out;
  out.reserve(nr * nc);
  // The lambda receives positions counted from 1: MAKEARRAY(2,3,LAMBDA(r,c,r*c)) gives 1, 2, 3 and
  // then 2, 4, 6.
  for (std::size_t i = 1; i <= nr; ++i) {
    for (std::size_t j = 1; j <= nc; ++j) {
      Bindings b;
      b.emplace_back(fn->params[0], Ev(Value::number(static_cast<double>(i))));
      b.emplace_back(fn->params[1], Ev(Value::number(static_cast<double>(j))));
      out.push_back(e.deref(e.call_lambda_values(*fn, std::move(b))).scalar());
    }
  }
  return Ev(Value(Array(std::move(out), nr, nc)));
}

}  // namespace cellwright_calc::eval
