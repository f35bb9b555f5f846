#include "cellwright_model/cell.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace cellwright_model::cell {
namespace {

std::atomic<const FormulaSyntax*> g_syntax{nullptr};

constexpr char kNoSyntax[] = "no formula syntax is installed";

// Without a syntax a formula silently stays unparsed text, so every entry point that builds
// workbooks installs one first; in builds with assertions a formula made before that stops
// the process instead of going on with a workbook nothing can calculate.
void require_syntax([[maybe_unused]] const FormulaSyntax* syntax) {
#ifndef NDEBUG
  if (syntax == nullptr) {
    std::fputs("Formula::create: no formula syntax is installed (install_formula_syntax)\n",
               stderr);
    std::abort();
  }
#endif
}

}  // namespace

void install_formula_syntax(const FormulaSyntax* syntax) {
  const FormulaSyntax* expected = nullptr;
  g_syntax.compare_exchange_strong(expected, syntax, std::memory_order_acq_rel);
}

const FormulaSyntax* formula_syntax() { return g_syntax.load(std::memory_order_acquire); }

bool expr_equal(const ExprHandle& a, const ExprHandle& b) {
  if (a == b) return true;
  if (!a || !b) return false;
  const FormulaSyntax* s = formula_syntax();
  return s != nullptr && s->equal(*a, *b);
}

Formula Formula::create(std::string_view input) {
  if (!input.empty() && input.front() == '=') input.remove_prefix(1);
  Formula f;
  const FormulaSyntax* s = formula_syntax();
  require_syntax(s);
  if (s != nullptr) {
    if (auto shared = s->parse_shared(input); shared && shared->tree) {
      f.shared_ = std::move(shared->tree);
      f.origin_row_ = shared->row;
      f.origin_col_ = shared->col;
      return f;
    }
    ParseResult r = s->parse(input);
    if (auto* tree = std::get_if<ExprHandle>(&r); tree && *tree) {
      f.text_ = s->print(**tree);
      f.expr_ = std::move(*tree);
      return f;
    }
  }
  f.text_ = std::string(input);
  return f;
}

Formula::Formula(const Formula& o)
    : text_(o.text_),
      expr_(o.expr_),
      array_(o.array_),
      shared_(o.shared_),
      origin_row_(o.origin_row_),
      origin_col_(o.origin_col_),
      file_form_(o.file_form_) {
  if (const std::string* p = o.printed_.load(std::memory_order_acquire)) {
    printed_.store(new std::string(*p), std::memory_order_relaxed);
  }
}

Formula::Formula(Formula&& o) noexcept
    : text_(std::move(o.text_)),
      expr_(std::move(o.expr_)),
      array_(o.array_),
      shared_(std::move(o.shared_)),
      origin_row_(o.origin_row_),
      origin_col_(o.origin_col_),
      file_form_(o.file_form_) {
  // A move has both formulas to itself, so the printed text changes hands by plain loads
  // and stores: a locked exchange here cost a locked instruction on each of the moves every
  // formula a read makes goes through on its way into the store.
  printed_.store(o.printed_.load(std::memory_order_acquire), std::memory_order_relaxed);
  o.printed_.store(nullptr, std::memory_order_relaxed);
}

Formula& Formula::operator=(const Formula& o) {
  if (this != &o) *this = Formula(o);
  return *this;
}

Formula& Formula::operator=(Formula&& o) noexcept {
  if (this != &o) {
    text_ = std::move(o.text_);
    expr_ = std::move(o.expr_);
    array_ = o.array_;
    shared_ = std::move(o.shared_);
    origin_row_ = o.origin_row_;
    origin_col_ = o.origin_col_;
    file_form_ = o.file_form_;
    // Both formulas are this thread's alone, as in the move constructor.
    const std::string* taken = o.printed_.load(std::memory_order_acquire);
    o.printed_.store(nullptr, std::memory_order_relaxed);
    delete printed_.load(std::memory_order_acquire);
    printed_.store(taken, std::memory_order_relaxed);
  }
  return *this;
}

Formula::~Formula() { delete printed_.load(std::memory_order_acquire); }

const std::string& Formula::printed() const {
  if (const std::string* p = printed_.load(std::memory_order_acquire)) return *p;
  const FormulaSyntax* s = formula_syntax();
  auto* made =
      new std::string(s ? s->print_shared(*shared_, origin_row_, origin_col_) : std::string());
  const std::string* expected = nullptr;
  // Two threads may print at once: the first text stored is the one kept.
  if (printed_.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) return *made;
  delete made;
  return *expected;
}

Formula Formula::from_expr(ExprHandle expr) {
  Formula f;
  if (const FormulaSyntax* s = formula_syntax(); s && expr) f.text_ = s->print(*expr);
  f.expr_ = std::move(expr);
  return f;
}

Formula Formula::from_shared(SharedParse shared) {
  Formula f;
  f.shared_ = std::move(shared.tree);
  f.origin_row_ = shared.row;
  f.origin_col_ = shared.col;
  return f;
}

Formula Formula::stored(std::string text, std::optional<RangeRef> array) {
  Formula f;
  f.text_ = std::move(text);
  f.array_ = array;
  return f;
}

Formula Formula::with_array(std::optional<RangeRef> block) const {
  Formula f = *this;
  f.array_ = block;
  return f;
}

Formula Formula::with_file_form(FileForm form) const& {
  return Formula(*this).with_file_form(form);
}

Formula Formula::with_file_form(FileForm form) && {
  file_form_ = form;
  return std::move(*this);
}

Formula Formula::rewritten(ExprHandle expr) const {
  Formula f = from_expr(std::move(expr));
  f.array_ = array_;
  f.file_form_ = file_form_;
  return f;
}

ParseResult Formula::expr() const {
  if (expr_) return expr_;
  const FormulaSyntax* s = formula_syntax();
  if (!s) return ParseFailure{kNoSyntax};
  if (shared_) {
    if (ExprHandle placed = s->expand_shared(*shared_, origin_row_, origin_col_)) return placed;
  }
  ParseResult r = s->parse(text_);
  if (auto* tree = std::get_if<ExprHandle>(&r); tree && !*tree) return ParseFailure{kNoSyntax};
  return r;
}

ExprHandle Formula::expr_arc() const {
  if (expr_) return expr_;
  ParseResult r = expr();
  if (auto* tree = std::get_if<ExprHandle>(&r)) return std::move(*tree);
  return nullptr;
}

bool operator==(const Formula& a, const Formula& b) {
  if (a.array_ != b.array_ || a.file_form_ != b.file_form_) return false;
  if (a.shared_ && b.shared_) {
    // The same tree at the same origin prints the same text.
    return a.origin_row_ == b.origin_row_ && a.origin_col_ == b.origin_col_ &&
           expr_equal(a.shared_, b.shared_);
  }
  if (a.text() != b.text()) return false;
  if (!a.shared_ && !b.shared_) return expr_equal(a.expr_, b.expr_);
  // One keeps a shared tree, the other its own (or none): compare the trees at their places.
  const bool ta = a.expr_ || a.shared_, tb = b.expr_ || b.shared_;
  if (ta != tb) return false;
  return expr_equal(a.expr_arc(), b.expr_arc());
}

Cell Cell::with_formula(Formula formula) {
  Cell c;
  c.formula = FormulaRef::make(std::move(formula));
  return c;
}

std::string Cell::input_text() const {
  if (formula) return "=" + formula->text();
  if (value.is_text()) return std::string(value.as_text());
  return value.display();
}

bool operator==(const Cell& a, const Cell& b) {
  if (a.style != b.style || !(a.value == b.value)) return false;
  if (a.formula.same(b.formula)) return true;
  if (!a.formula || !b.formula) return false;
  return *a.formula == *b.formula;
}

}  // namespace cellwright_model::cell
