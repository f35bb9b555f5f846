// Node evaluation, references, structured references, names, operators and
// the reading of areas.
#include <algorithm>
#include <cmath>

#include "cellwright_calc/trimrange.h"
#include "cellwright_formula/adjust.h"
#include "cellwright_formula/parser.h"
#include "cellwright_formula/table_refs.h"
#include "eval/internal.h"
#include "plv_base/ascii.h"
#include "plv_base/result.h"

namespace cellwright_calc::eval {

using ast::Kind;

Ev Ev::ref(SheetArea area) {
  Ev out;
  out.v_ = area;
  return out;
}

Ev Ev::ref(Areas areas) {
  if (areas.size() == 1) return ref(areas.front());
  Ev out;
  out.v_ = std::make_shared<const Areas>(std::move(areas));
  return out;
}

Ev Ev::lambda(LambdaRef lambda) {
  Ev out;
  out.v_ = std::move(lambda);
  return out;
}

Evaluator::Evaluator(Host& host, std::size_t sheet, std::uint32_t row, std::uint32_t col)
    : host_(host), sheet_(sheet), row_(row), col_(col) {}

cellwright_core::date::DateSystem Evaluator::date_system() const { return host_.workbook().date_system; }

Ev Evaluator::eval(const Expr& expr) {
  if (depth_ >= kMaxDepth) {
    depth_refused_ = true;
    return Ev(CellError::Calc);
  }
  ++depth_;
  Ev out = EvalAccess::node(*this, expr);
  --depth_;
  return out;
}

Value Evaluator::value(const Expr& expr) {
  // One cell of the formula's own sheet is read straight from the host: the
  // same value as through its reference, without building the area list.
  if (expr.kind == Kind::Ref && expr.ref && expr.ref->sheet.kind == ast::SheetSel::Kind::Current &&
      expr.ref->area.kind == ast::RefArea::Kind::Cell && depth_ < kMaxDepth) {
    if (!expr.ref->from_origin) {
      const ast::Anchor& a = expr.ref->area.a;
      return host_.cell_value(sheet_, a.row, a.col);
    }
    const ast::Anchor a = cellwright_formula::shared_tree::place(*expr.ref, origin_).a;
    return host_.cell_value(sheet_, a.row, a.col);
  }
  if (expr.kind == Kind::Number && depth_ < kMaxDepth) return number_result(expr.number);
  return deref(eval(expr));
}

Value Evaluator::deref(const Ev& ev) {
  switch (ev.kind()) {
    case Ev::Kind::Value:
      return ev.value();
    case Ev::Kind::Ref:
      if (ev.areas().size() != 1) return Value(CellError::Value);
      return area_value(ev.areas().front());
    case Ev::Kind::Lambda:
      return Value(CellError::Calc);
  }
  return Value(CellError::Value);
}

Value Evaluator::area_value(const SheetArea& area) {
  const RangeRef& r = area.range;
  if (r.start == r.end) return host_.cell_value(area.sheet, r.start.row, r.start.col);
  const RangeRef read = value_extent(area);
  if (read.cell_count() > kMaxCells) return Value(CellError::Num);
  return host_.range_value(area.sheet, read);
}

Value Host::range_value(std::size_t sheet, const RangeRef& range) {
  auto values = range_values(sheet, range);
  if (!values) return Value(CellError::Value);
  const std::size_t rows = range.end.row - range.start.row + 1;
  const std::size_t cols = range.end.col - range.start.col + 1;
  if (values->size() != rows * cols) return Value(CellError::Value);
  return Value(Array(std::move(*values), rows, cols));
}

RangeRef Evaluator::trim(const SheetArea& area) {
  if (area.sheet >= workbook().sheets.size()) return area.range;
  const RangeRef& r = area.range;
  auto used = host_.used_range(area.sheet);
  if (!used) return RangeRef(r.start, r.start);
  const std::uint32_t end_row = std::min(std::max(r.start.row, used->end.row), r.end.row);
  const std::uint32_t end_col = std::min(std::max(r.start.col, used->end.col), r.end.col);
  return RangeRef(r.start, CellRef(end_row, end_col));
}

RangeRef Evaluator::value_extent(const SheetArea& area) {
  const RangeRef& r = area.range;
  if (r.cell_count() <= kTrimAbove || area.sheet >= workbook().sheets.size()) return r;
  auto used = host_.used_range(area.sheet);
  if (!used) return RangeRef(r.start, r.start);
  // A large area keeps as many rows and columns as the sheet's used cells
  // span from the sheet's corner, counted from its own start: so it covers
  // every used cell in it, and two areas of one size on a sheet are read at
  // one size whatever their start, the cells they pair up (A1:A20000 with
  // B2:B20001) staying paired.
  const auto end_row = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(std::uint64_t{r.start.row} + used->end.row, r.end.row));
  const auto end_col = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(std::uint64_t{r.start.col} + used->end.col, r.end.col));
  return at_floor(r, RangeRef(r.start, CellRef(end_row, end_col)));
}

RangeRef Evaluator::at_floor(const RangeRef& whole, const RangeRef& cut) {
  auto reach = [](std::uint32_t start, std::uint32_t end, std::uint32_t whole_end, std::size_t floor) {
    if (floor == 0) return end;
    const std::uint64_t want = std::uint64_t{start} + floor - 1;
    return std::max(end, static_cast<std::uint32_t>(std::min<std::uint64_t>(want, whole_end)));
  };
  const RangeRef read(cut.start, CellRef(reach(cut.start.row, cut.end.row, whole.end.row, floor_rows_),
                                         reach(cut.start.col, cut.end.col, whole.end.col, floor_cols_)));
  cut_rows_ = cut_rows_ || read.end.row < whole.end.row;
  cut_cols_ = cut_cols_ || read.end.col < whole.end.col;
  return read;
}

RangeRef Evaluator::trim_lines(const SheetArea& area) {
  if (area.range.is_whole_cols() || area.range.is_whole_rows()) return at_floor(area.range, trim(area));
  return area.range;
}

Ev Evaluator::reference(const ast::Reference& reference) {
  // A reference to one sheet, nearly every reference there is, is made
  // without a list of areas.
  const RangeRef range = cellwright_formula::shared_tree::range_at(reference, origin_);
  switch (reference.sheet.kind) {
    case ast::SheetSel::Kind::Current:
      return Ev::ref(SheetArea{sheet_, range});
    case ast::SheetSel::Kind::One: {
      auto s = workbook().sheet_index(reference.sheet.first);
      if (!s) return Ev(CellError::Ref);
      return Ev::ref(SheetArea{*s, range});
    }
    case ast::SheetSel::Kind::Span: {
      auto a = workbook().sheet_index(reference.sheet.first);
      auto b = workbook().sheet_index(reference.sheet.last);
      if (!a || !b) return Ev(CellError::Ref);
      Areas out;
      for (std::size_t s = std::min(*a, *b); s <= std::max(*a, *b); ++s) out.push_back(SheetArea{s, range});
      return Ev::ref(std::move(out));
    }
  }
  return Ev(CellError::Ref);
}

CW_NOINLINE Ev EvalAccess::struct_ref(Evaluator& e, const ast::StructRef& s) {
  auto found = cellwright_formula::table_refs::area(e.workbook(), s, e.sheet(), CellRef(e.row(), e.col()));
  if (const auto* err = std::get_if<CellError>(&found)) return Ev(*err);
  const auto& area = std::get<cellwright_formula::table_refs::Area>(found);
  return Ev::ref(SheetArea{area.sheet, area.range});
}

CW_NOINLINE Ev EvalAccess::defined_name(Evaluator& e, const cellwright_model::workbook::DefinedName& dn) {
  std::string_view text = dn.formula;
  if (!text.empty() && text.front() == '=') text.remove_prefix(1);
  auto parsed = cellwright_formula::parser::parse_syntax(text, false);
  if (parsed.index() != 0) return Ev(CellError::Name);
  Expr expr = std::move(std::get<0>(parsed));
  if (cellwright_formula::adjust::has_relative_refs(expr)) {
    expr = cellwright_formula::adjust::shift_relative_wrapping(std::move(expr), e.row(), e.col());
  }
  const std::size_t saved = e.sheet();
  if (dn.scope) sheet(e) = *dn.scope;
  Ev out = e.eval(expr);
  sheet(e) = saved;
  return out;
}

Ev Evaluator::name(std::string_view text) {
  for (auto it = locals_.rbegin(); it != locals_.rend(); ++it) {
    if (plv_base::ascii::iequal(it->first, text)) return it->second;
  }
  return EvalAccess::workbook_name(*this, text);
}

CW_NOINLINE Ev EvalAccess::workbook_name(Evaluator& e, std::string_view text) {
  const Workbook& wb = e.workbook();
  std::size_t scope = e.sheet();
  std::string_view bare = text;
  if (auto bang = text.find('!'); bang != std::string_view::npos) {
    std::string_view sheet_part = text.substr(0, bang);
    while (!sheet_part.empty() && sheet_part.front() == '\'') sheet_part.remove_prefix(1);
    while (!sheet_part.empty() && sheet_part.back() == '\'') sheet_part.remove_suffix(1);
    auto s = wb.sheet_index(sheet_part);
    if (!s) return Ev(CellError::Name);
    scope = *s;
    bare = text.substr(bang + 1);
  }
  if (const auto* dn = wb.name(bare, scope)) return defined_name(e, *dn);
  if (auto t = wb.table(bare)) {
    const auto* sh = wb.sheet(t->first);
    if (sh && t->second < sh->tables.size()) {
      const auto& table = sh->tables[t->second];
      if (auto rows = cellwright_formula::table_refs::data_rows(table)) {
        return Ev::ref(SheetArea{t->first, RangeRef(CellRef(rows->first, table.range.start.col),
                                                    CellRef(rows->second, table.range.end.col))});
      }
    }
  }
  return Ev(CellError::Name);
}

CW_NOINLINE Ev EvalAccess::spilled_range(Evaluator& e, const Ev& v) {
  if (!v.is_ref() || v.areas().size() != 1) return Ev(CellError::Ref);
  const SheetArea& a = v.areas().front();
  if (a.range.start != a.range.end) return Ev(CellError::Ref);
  auto spill = e.host().spill_range(a.sheet, a.range.start.row, a.range.start.col);
  if (!spill) return Ev(CellError::Ref);
  return Ev::ref(SheetArea{a.sheet, *spill});
}

CW_NOINLINE Ev EvalAccess::array_node(Evaluator& e, const Expr& x) {
  if (!x.rows || x.rows->empty() || x.rows->front().empty()) return Ev(CellError::Value);
  const auto& rows = *x.rows;
  const std::size_t cols = rows.front().size();
  std::size_t total = 0;
  for (const auto& r : rows) total += r.size();
  if (total != rows.size() * cols) return Ev(CellError::Value);
  std::vector<Value> data;
  data.reserve(total);
  for (const auto& r : rows) {
    for (const auto& item : r) data.push_back(e.value(item));
  }
  return Ev(Value(Array(std::move(data), rows.size(), cols)));
}

CW_NOINLINE Ev EvalAccess::invoke(Evaluator& e, const Expr& x) {
  Ev callee = e.eval(x.callee());
  if (callee.is_error()) return callee;
  if (!callee.is_lambda()) return Ev(CellError::Value);
  return e.apply_lambda(*callee.lambda(), Evaluator::Args(x.children).subspan(1));
}

CW_NOINLINE Ev EvalAccess::unary(Evaluator& e, const Expr& x) {
  const Expr& operand = x.children.front();
  switch (x.unop.kind) {
    case ast::UnOpKind::Neg:
    case ast::UnOpKind::Pos:
    case ast::UnOpKind::Percent:
      return Ev(map_unary(e.value(operand), x.unop.kind, x.unop.kind == ast::UnOpKind::Pos, e.date_system()));
    case ast::UnOpKind::At: {
      // The intersection of a reference is itself a reference, as in Excel: ISREF,
      // ROW and SUM see the one cell it picks, not a copy of its value.
      Ev v = e.eval(operand);
      if (v.is_value()) return Ev(v.value().scalar());
      if (v.is_lambda()) return v;
      if (v.areas().size() != 1) return Ev(CellError::Value);
      const SheetArea& a = v.areas().front();
      const RangeRef& r = a.range;
      auto cell = [&](uint32_t row, uint32_t col) {
        SheetArea one = a;
        one.range.start = one.range.end = CellRef{row, col};
        return Ev::ref(one);
      };
      if (r.start == r.end) return v;
      if (r.start.col == r.end.col) {
        if (e.row() >= r.start.row && e.row() <= r.end.row) return cell(e.row(), r.start.col);
      } else if (r.start.row == r.end.row) {
        if (e.col() >= r.start.col && e.col() <= r.end.col) return cell(r.start.row, e.col());
      }
      return Ev(CellError::Value);
    }
    case ast::UnOpKind::Spill: {
      Ev v = e.eval(operand);
      if (v.is_error()) return v;
      return EvalAccess::spilled_range(e, v);
    }
    case ast::UnOpKind::Trim: {
      Ev v = e.eval(operand);
      const bool lead = x.unop.trim != ast::TrimKind::Trailing;
      const bool trail = x.unop.trim != ast::TrimKind::Leading;
      auto r = trimrange::trim_ev(e, v, lead, trail, lead, trail);
      if (r.index() == 1) return Ev(std::get<1>(r));
      return std::get<0>(std::move(r));
    }
  }
  return Ev(CellError::Value);
}

namespace {

bool is_value_op(ast::BinOp op) { return op <= ast::BinOp::Ge; }

// Whether x - y loses all but the last few bits of x: two numbers of one sign
// within 2^-48 of each other, relative to x.
bool cancelled(double x, double y) {
  if (x == y || !((x > 0 && y > 0) || (x < 0 && y < 0))) return false;
  return std::fabs(x - y) < std::fabs(x) * 0x1p-48;
}

}  // namespace

namespace {

std::size_t area_rows(const SheetArea& area) { return std::size_t{area.range.end.row} - area.range.start.row + 1; }
std::size_t area_cols(const SheetArea& area) { return std::size_t{area.range.end.col} - area.range.start.col + 1; }

// The result of an operator between a large area of `rows` by `cols` cells,
// read at its sheet's used size, and another array operand of `other_rows`
// by `other_cols`, grown to the size the whole area gives it: the rows
// (columns) past a shorter other operand are #N/A, as they are for any two
// arrays of other sizes.
Value padded_to_area(Value result, std::size_t rows, std::size_t cols, std::size_t other_rows,
                     std::size_t other_cols) {
  if (!result.is_array()) return result;
  const auto [have_rows, have_cols] = dims(result);
  const std::size_t want_rows = other_rows > 1 && rows > other_rows ? std::max(have_rows, rows) : have_rows;
  const std::size_t want_cols = other_cols > 1 && cols > other_cols ? std::max(have_cols, cols) : have_cols;
  if ((want_rows == have_rows && want_cols == have_cols) || want_rows > kMaxCells / want_cols) return result;
  const Array& have = result.as_array();
  std::vector<Value> out(want_rows * want_cols, Value(CellError::NA));
  for (std::size_t i = 0; i < have_rows; ++i) {
    for (std::size_t j = 0; j < have_cols; ++j) out[i * want_cols + j] = have.data[i * have_cols + j];
  }
  return Value(Array(std::move(out), want_rows, want_cols));
}

// A large area read as a value, at least `rows` by `cols` of it when it holds
// that many.
Value read_at_least(Evaluator& e, const SheetArea& area, std::size_t rows, std::size_t cols) {
  if (rows == 0 || cols == 0) return e.area_value(area);
  const RangeRef own = e.value_extent(area);
  const CellRef s = own.start;
  const RangeRef read(s, CellRef(static_cast<std::uint32_t>(std::max<std::size_t>(own.end.row, s.row + rows - 1)),
                                 static_cast<std::uint32_t>(std::max<std::size_t>(own.end.col, s.col + cols - 1))));
  if (read == own) return e.area_value(area);
  if (read.cell_count() > kMaxCells) return Value(CellError::Num);
  return e.host().range_value(area.sheet, read);
}

// An operand of an operator chain. A large area is read at its sheet's used
// size; beside an array of `other`'s size it is read at least that large (as
// far as it reaches), so that areas of one size on sheets of different used
// sizes stay paired (Sheet1!A:A*Sheet2!A:A) and the cells past the used ones
// pair as the empty cells they are. `large` is given the area when it is
// such a one.
Value operand_value(Evaluator& e, const Expr& x, const Value* other, std::optional<SheetArea>* large) {
  if (x.kind != Kind::Ref || !x.ref || x.ref->area.kind == ast::RefArea::Kind::Cell) return e.value(x);
  Ev v = e.eval(x);
  if (!v.is_ref() || v.areas().size() != 1 || v.areas().front().range.cell_count() <= kTrimAbove)
    return e.deref(v);
  const SheetArea& area = v.areas().front();
  if (large) *large = area;
  if (other && other->is_array()) {
    const auto [r, c] = dims(*other);
    return read_at_least(e, area, std::min(r, area_rows(area)), std::min(c, area_cols(area)));
  }
  return e.area_value(area);
}

}  // namespace

CW_NOINLINE Ev EvalAccess::binary(Evaluator& e, const Expr& x) {
  if (!is_value_op(x.binop)) return ref_op(e, x);
  // Left-leaning chains are walked with an explicit stack so that a long sum
  // costs one nesting level.
  // Most formulas chain a few operators: those stay off the heap.
  constexpr std::size_t kInline = 8;
  const Expr* inline_spine[kInline];
  std::vector<const Expr*> long_spine;
  std::size_t n = 0;
  const Expr* node = &x;
  while (node->kind == Kind::Binary && is_value_op(node->binop)) {
    if (n < kInline) {
      inline_spine[n] = node;
    } else {
      if (long_spine.empty()) long_spine.assign(inline_spine, inline_spine + kInline);
      long_spine.push_back(node);
    }
    ++n;
    node = &node->children[0];
  }
  const Expr* const* spine = n <= kInline ? inline_spine : long_spine.data();
  const auto sys = e.date_system();
  const auto run = [&](Shape& shape) {
    // Whether an operand computed from large areas read short of their rows
    // (columns), whose own size is then not known.
    std::pair<bool, bool> acc_cut, right_cut;
    const auto measured = [&](std::pair<bool, bool>& cut, auto&& read) {
      const auto before = take_cuts(e);
      Value v = read();
      cut = {cut.first || e.cut_rows_, cut.second || e.cut_cols_};
      add_cuts(e, before);
      return v;
    };
    std::optional<SheetArea> first_area;
    Value acc = measured(acc_cut, [&] { return operand_value(e, *node, nullptr, &first_area); });
    shape.add(acc);
    for (std::size_t i = n; i-- > 0;) {
      std::optional<SheetArea> right_area;
      right_cut = {false, false};
      Value right =
          measured(right_cut, [&] { return operand_value(e, spine[i]->children[1], &acc, &right_area); });
      shape.add(right);
      // The sizes the two operands stand for: a large area's own, else the value's.
      const auto stands_for = [](const std::optional<SheetArea>& area, const Value& v) {
        return area ? std::pair{area_rows(*area), area_cols(*area)} : dims(v);
      };
      const std::optional<SheetArea> left_area = first_area;
      const bool left_array = left_area || acc.is_array(), right_array = right_area || right.is_array();
      const auto [left_rows, left_cols] = stands_for(left_area, acc);
      const auto [right_rows, right_cols] = stands_for(right_area, right);
      if (first_area) {
        // The first operand was a large area read at its own sheet's size: a
        // right operand read larger has it read again at that size.
        if (auto [rr, rc] = dims(right); right.is_array()) {
          rr = std::min(rr, area_rows(*first_area));
          rc = std::min(rc, area_cols(*first_area));
          if (auto [ar, ac] = dims(acc); rr > ar || rc > ac) acc = read_at_least(e, *first_area, rr, rc);
        }
        first_area.reset();
      }
      const ast::BinOp op = spine[i]->binop;
      // Two numbers under + - * /: what binary_scalar gives them, without the
      // broadcasting and coercion around it.
      if (acc.is_number() && right.is_number() && op <= ast::BinOp::Div) {
        const double x = acc.as_number(), y = right.as_number();
        switch (op) {
          case ast::BinOp::Add:
            acc = i == 0 && spine[0] == e.root() ? number_result(cancelled(x, -y) ? 0 : x + y)
                                                 : number_result(x + y);
            continue;
          case ast::BinOp::Sub:
            acc = i == 0 && spine[0] == e.root() ? number_result(cancelled(x, y) ? 0 : x - y)
                                                 : number_result(x - y);
            continue;
          case ast::BinOp::Mul:
            acc = number_result(x * y);
            continue;
          case ast::BinOp::Div:
            acc = y == 0 ? Value(CellError::Div0) : number_result(x / y);
            continue;
          default:
            break;
        }
      }
      acc = zip2(acc, right, op, sys);
      // Against an operand computed from areas read short, whose size is not
      // known, nothing is padded in that direction.
      const auto known = [](bool area, std::pair<bool, bool> cut, std::size_t rows, std::size_t cols) {
        return std::pair<std::size_t, std::size_t>{area || !cut.first ? rows : 1, area || !cut.second ? cols : 1};
      };
      if (left_area && right_array) {
        const auto [r, c] = known(bool(right_area), right_cut, right_rows, right_cols);
        acc = padded_to_area(std::move(acc), left_rows, left_cols, r, c);
      }
      if (right_area && left_array) {
        const auto [r, c] = known(bool(left_area), acc_cut, left_rows, left_cols);
        acc = padded_to_area(std::move(acc), right_rows, right_cols, r, c);
      }
      acc_cut = {acc_cut.first || right_cut.first, acc_cut.second || right_cut.second};
    }
    return acc;
  };
  const auto cuts = take_cuts(e);
  Shape shape;
  Value acc = run(shape);
  // An operand computed from a large area read short (B2:B1048576>0 beside
  // ROW(A2:A1048576)) is computed again with that area read as far as the
  // larger operands reach.
  if (read_again(e, shape)) {
    RaisedFloor floor(e);
    floor.raise(shape);
    Shape again;
    acc = run(again);
  }
  add_cuts(e, cuts);
  return Ev(std::move(acc));
}

CW_NOINLINE Ev EvalAccess::ref_op(Evaluator& e, const Expr& x) {
  Ev left = e.eval(x.children[0]);
  Ev right = e.eval(x.children[1]);
  if (!left.is_ref() || !right.is_ref()) {
    if (left.is_error()) return left;
    if (right.is_error()) return right;
    return Ev(CellError::Value);
  }
  const std::span<const SheetArea> la = left.areas();
  const std::span<const SheetArea> ra = right.areas();
  switch (x.binop) {
    case ast::BinOp::Range: {
      const std::size_t s = la.front().sheet;
      RangeRef box = la.front().range;
      for (const auto list : {la, ra}) {
        for (const SheetArea& a : list) {
          if (a.sheet != s) return Ev(CellError::Value);
          box.start.row = std::min(box.start.row, a.range.start.row);
          box.start.col = std::min(box.start.col, a.range.start.col);
          box.end.row = std::max(box.end.row, a.range.end.row);
          box.end.col = std::max(box.end.col, a.range.end.col);
        }
      }
      return Ev::ref(SheetArea{s, box});
    }
    case ast::BinOp::Union: {
      Areas all(la.begin(), la.end());
      all.insert(all.end(), ra.begin(), ra.end());
      return Ev::ref(std::move(all));
    }
    case ast::BinOp::Intersect: {
      Areas out;
      for (const SheetArea& a : la) {
        for (const SheetArea& b : ra) {
          if (a.sheet != b.sheet) continue;
          if (auto o = a.range.intersection(b.range)) out.push_back(SheetArea{a.sheet, *o});
        }
      }
      if (out.empty()) return Ev(CellError::Null);
      return Ev::ref(std::move(out));
    }
    default:
      return Ev(CellError::Value);
  }
}

CW_NOINLINE Ev EvalAccess::ref_node(Evaluator& e, const Expr& x) {
  if (!x.ref) return Ev(CellError::Ref);
  return e.reference(*x.ref);
}

CW_NOINLINE Ev EvalAccess::text_node(const Expr& x) { return Ev(Value::text(x.text)); }

CW_NOINLINE Ev EvalAccess::number_node(const Expr& x) { return Ev(number_result(x.number)); }

// Kept small: every nesting level passes through this frame.
CW_NOINLINE Ev EvalAccess::node(Evaluator& e, const Expr& x) {
  switch (x.kind) {
    case Kind::Number:
      return number_node(x);
    case Kind::Text:
      return text_node(x);
    case Kind::Bool:
      return Ev(Value::boolean(x.flag));
    case Kind::Error:
      return Ev(x.error);
    case Kind::Array:
      return array_node(e, x);
    case Kind::Ref:
      return ref_node(e, x);
    case Kind::Name:
      return e.name(x.text_view());
    case Kind::StructRef:
      if (!x.sref) return Ev(CellError::Ref);
      return struct_ref(e, *x.sref);
    case Kind::Unary:
      if (x.children.empty()) return Ev(CellError::Value);
      return unary(e, x);
    case Kind::Binary:
      if (x.children.size() != 2) return Ev(CellError::Value);
      return binary(e, x);
    case Kind::Call:
      return e.call(x.text_view(), x.children);
    case Kind::Invoke:
      if (x.children.empty()) return Ev(CellError::Value);
      return invoke(e, x);
    case Kind::Missing:
      return Ev();
    case Kind::Paren:
      if (x.children.empty()) return Ev(CellError::Value);
      return e.eval(x.children.front());
  }
  return Ev(CellError::Value);
}

}  // namespace cellwright_calc::eval
