// Conditional-format evaluation for one cell: the rules that cover it in priority order,
// their tests, the merged style, colour scales, data bars and icons.
#include "cellwright_engine/cf.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numeric>
#include <span>

#include "cellwright_calc/eval.h"
#include "cellwright_calc/recalc.h"
#include "cellwright_core/compare.h"
#include "cellwright_core/date.h"
#include "cellwright_formula/adjust.h"
#include "cellwright_formula/parser.h"
#include "cellwright_formula/printer.h"
#include "cellwright_functions/function.h"
#include "cmd/data/validation.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::cf {

using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_core::date::DateSystem;
using cellwright_core::value::Value;
using cellwright_model::features::CfOperator;
using cellwright_model::features::CfRule;
using cellwright_model::features::CondFormat;
using cellwright_model::style::BorderStyle;
using cellwright_model::style::PatternType;
using cellwright_model::style::Underline;
namespace rule = cellwright_model::features::cf_rule;
namespace ast = cellwright_formula::ast;

namespace {

// A rule formula's text parsed: one leading "=" dropped (as the evaluator reads a text), or
// all of them (as a formula moved to another cell is read).
std::optional<ast::Expr> parse(std::string_view text, bool all_equals) {
  if (all_equals) {
    while (text.starts_with('=')) text.remove_prefix(1);
  } else if (text.starts_with('=')) {
    text.remove_prefix(1);
  }
  auto r = cellwright_formula::parser::parse_syntax(text, false);
  if (!std::holds_alternative<ast::Expr>(r)) return std::nullopt;
  return std::get<ast::Expr>(std::move(r));
}

std::string lower(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out.push_back(plv_base::ascii::lower(static_cast<char>(b)));
      ++i;
      continue;
    }
    const char32_t c = plv_base::utf8::decode(s, i);
    plv_base::utf8::append(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
  }
  return out;
}

std::uint32_t pack(const Rgb8& c) {
  return std::uint32_t{c.r} | (std::uint32_t{c.g} << 8) | (std::uint32_t{c.b} << 16);
}
Rgb8 unpack(std::uint32_t v) {
  return Rgb8{static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF),
              static_cast<std::uint8_t>((v >> 16) & 0xFF)};
}

std::uint32_t resolved(const cellwright_model::style::Color& c, const Workbook& wb,
                       std::uint32_t fallback) {
  const auto rgb = c.resolve(wb.theme);
  return rgb ? pack(*rgb) : fallback;
}

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBarBlue = 99u | (142u << 8) | (198u << 16);  // 638EC6

// The thresholds' common computation; `eval` gives a formula's value or none.
template <class Eval>
double threshold_with(const RuleStats& stats, const CfValueKind& kind, Eval&& eval) {
  const auto& n = stats.numbers;
  const double lo = n.empty() ? 0 : n.front();
  const double hi = n.empty() ? 0 : n.back();
  using K = CfValueKind::Kind;
  switch (kind.kind) {
    case K::Min:
      return lo;
    case K::Max:
      return hi;
    case K::AutoMin:
      return std::min(lo, 0.0);
    case K::AutoMax:
      return std::max(hi, 0.0);
    case K::Number:
      return kind.number;
    case K::Percent:
      return lo + (hi - lo) * kind.number / 100;
    case K::Percentile: {
      if (n.empty()) return 0;
      double f = kind.number / 100;
      if (std::isnan(f)) f = 0;
      f = std::clamp(f, 0.0, 1.0);
      const double r = f * static_cast<double>(n.size() - 1);
      const auto a = static_cast<std::size_t>(std::floor(r));
      const auto b = static_cast<std::size_t>(std::ceil(r));
      return n[a] + (n[b] - n[a]) * (r - static_cast<double>(a));
    }
    case K::Formula: {
      const std::optional<Value> v = eval(kind.formula);
      if (!v) return 0;
      const auto x = v->to_number_in(DateSystem::D1900);
      return x ? *x : 0;
    }
  }
  return 0;
}

const Style* style_of(const CfRule& r) { return r.style(); }

// Whether a rule's fill paints the cell: a solid fill that names no colour leaves the cell as
// it is, as Excel and LibreOffice draw it.
bool paints(const cellwright_model::style::Fill& f) {
  if (f.pattern == PatternType::None) return false;
  return f.pattern != PatternType::Solid || !f.fg.is_auto();
}

// Step 6: a later matching rule fills in only what the earlier ones left unset.
void combine(Style& into, const Style& s) {
  if (!paints(into.fill)) into.fill = s.fill;
  if (into.font.color.is_auto()) into.font.color = s.font.color;
  into.font.bold = into.font.bold || s.font.bold;
  into.font.italic = into.font.italic || s.font.italic;
  into.font.strike = into.font.strike || s.font.strike;
  if (into.font.underline == Underline::None) into.font.underline = s.font.underline;
  auto edge = [](auto& a, const auto& b) {
    if (a.style == BorderStyle::None) a = b;
  };
  edge(into.borders.left, s.borders.left);
  edge(into.borders.right, s.borders.right);
  edge(into.borders.top, s.borders.top);
  edge(into.borders.bottom, s.borders.bottom);
  edge(into.borders.diag_down, s.borders.diag_down);
  edge(into.borders.diag_up, s.borders.diag_up);
  if (into.num_fmt.text() == "General") into.num_fmt = s.num_fmt;
}

bool in_period(std::string_view period, double value, double today, DateSystem sys) {
  const double t_serial = sys == DateSystem::D1904 ? today - 1462 : today;
  const double t = std::floor(t_serial);
  const double d = std::floor(value);
  auto today_parts = cellwright_core::date::datetime_from_serial(sys, t_serial);
  if (!today_parts)
    today_parts = cellwright_core::date::datetime_from_serial(DateSystem::D1900, kFallbackToday);
  const double w = t - today_parts->weekday;
  if (period == "today") return d == t;
  if (period == "yesterday") return d == t - 1;
  if (period == "tomorrow") return d == t + 1;
  if (period == "last7Days") return t - 7 < d && d <= t;
  if (period == "thisWeek") return w <= d && d < w + 7;
  if (period == "lastWeek") return w - 7 <= d && d < w;
  if (period == "nextWeek") return w + 7 <= d && d < w + 14;
  int shift = 0;
  if (period == "thisMonth") {
    shift = 0;
  } else if (period == "lastMonth") {
    shift = -1;
  } else if (period == "nextMonth") {
    shift = 1;
  } else {
    return false;
  }
  const auto parts = cellwright_core::date::datetime_from_serial(sys, value);
  if (!parts) return false;
  int year = today_parts->year;
  int month = today_parts->month + shift;
  if (month == 0) {
    month = 12;
    --year;
  } else if (month == 13) {
    month = 1;
    ++year;
  }
  return parts->year == year && parts->month == month;
}

bool holds(CfOperator op, std::weak_ordering c) {
  switch (op) {
    case CfOperator::Equal:
      return c == 0;
    case CfOperator::NotEqual:
      return c != 0;
    case CfOperator::Greater:
      return c > 0;
    case CfOperator::Less:
      return c < 0;
    case CfOperator::GreaterOrEqual:
      return c >= 0;
    case CfOperator::LessOrEqual:
      return c <= 0;
    default:
      return false;
  }
}

}  // namespace

IconDrawing icon_drawing(std::string_view set, std::uint32_t index) {
  const std::uint32_t n = cellwright_model::features::icon_count(set);
  IconDrawing d;
  d.fraction = n > 1 ? static_cast<float>(index) / static_cast<float>(n - 1) : 0;
  // The set's name decides the shape and the colours, in ASCII letters whatever their case.
  std::string name(set);
  for (char& c : name) c = plv_base::ascii::lower(c);
  const auto has = [&](std::string_view part) { return name.find(part) != std::string::npos; };
  static constexpr Rgb8 kRed{0xD1, 0x3B, 0x2F}, kYellow{0xF2, 0xB8, 0x2E}, kGreen{0x2E, 0x9E, 0x4F};
  if (n == 3) {
    static constexpr Rgb8 kThree[] = {kRed, kYellow, kGreen};
    d.color = index < 3 ? kThree[index] : Rgb8{0xA0, 0xA0, 0xA0};
  } else {
    const auto ch = [&](float a, float b) {
      return static_cast<std::uint8_t>(std::min(255.0f, std::trunc(a + (b - a) * d.fraction)));
    };
    d.color = Rgb8{ch(209, 46), ch(59, 158), ch(47, 79)};
  }
  if (has("trafficlights") && n == 4) {
    // Four lights: black for the lowest values below the red, yellow and green ones.
    static constexpr Rgb8 kFour[] = {{0x26, 0x26, 0x26}, kRed, kYellow, kGreen};
    d.color = kFour[std::min<std::uint32_t>(index, 3)];
  } else if (has("arrow") && n > 3) {
    // The arrows between the lowest (red) and the highest (green) are yellow.
    d.color = index == 0 ? kRed : index + 1 >= n ? kGreen : kYellow;
  }
  if (has("gray") || has("grey")) {
    // The grey sets tell the values apart by the arrows' direction alone.
    d.color = Rgb8{0x80, 0x80, 0x80};
  } else if (has("redtoblack")) {
    // Black for the lowest values, then grey and pink, red for the highest.
    static constexpr Rgb8 kRedToBlack[] = {
        {0x26, 0x26, 0x26}, {0x9C, 0x9C, 0x9C}, {0xF4, 0x9E, 0x9E}, kRed};
    d.color = kRedToBlack[std::min<std::uint32_t>(index, 3)];
  } else if (has("quarter")) {
    d.color = Rgb8{0x40, 0x40, 0x40};
  }
  if (has("arrow")) {
    // Between the lowest (down) and the highest (up): a slant down below the middle, the
    // straight right arrow at it and a slant up above it.
    const float f = d.fraction;
    d.shape = n > 0 && index >= n - 1 ? IconDrawing::Shape::ArrowUp
              : index == 0            ? IconDrawing::Shape::ArrowDown
              : f < 0.5f - 1e-4f      ? IconDrawing::Shape::ArrowDownRight
              : f > 0.5f + 1e-4f      ? IconDrawing::Shape::ArrowUpRight
                                      : IconDrawing::Shape::ArrowRight;
  } else if (has("quarter")) {
    d.shape = IconDrawing::Shape::Quarter;
  } else if (has("rating")) {
    d.shape = IconDrawing::Shape::Rating;
  }
  return d;
}

std::string relative(std::string_view formula, std::uint32_t anchor_row, std::uint32_t anchor_col,
                     std::uint32_t row, std::uint32_t col) {
  return cmd::data::formula_at(formula, anchor_row, anchor_col, row, col);
}

std::string moved_rule_formula(std::string_view formula, std::uint32_t from_row,
                               std::uint32_t from_col, std::uint32_t to_row, std::uint32_t to_col) {
  return cmd::data::move_rule_formula(formula, from_row, from_col, to_row, to_col);
}

double threshold(const Workbook& workbook, std::size_t sheet, std::uint32_t row, std::uint32_t col,
                 const RuleStats& stats, const CfValueKind& kind) {
  return threshold_with(stats, kind, [&](const std::string& f) -> std::optional<Value> {
    return cellwright_calc::recalc::evaluate(workbook, sheet, row, col, f);
  });
}

std::uint32_t lerp(std::uint32_t a, std::uint32_t b, double x) {
  if (std::isnan(x)) x = 0;
  x = std::clamp(x, 0.0, 1.0);
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const double ca = static_cast<double>((a >> shift) & 0xFF);
    const double cb = static_cast<double>((b >> shift) & 0xFF);
    const double v = std::min(255.0, std::round(ca + (cb - ca) * x));
    out |= static_cast<std::uint32_t>(v) << shift;
  }
  return out;
}

CfCache::CfCache(std::optional<double> today, std::uint64_t evaluations, std::uint64_t steps)
    : today_(today ? *today : cellwright_calc::recalc::now_serial()),
      budget_(evaluations),
      step_budget_(steps) {}

void CfCache::begin_pass() {
  evaluations_ = 0;
  steps_ = 0;
  scanned_ = 0;
  pending_ = 0;
  short_ = false;
  // A statistic the last pass could not finish is read again with this pass's work.
  std::erase_if(stats_, [](const auto& kv) { return !kv.second.complete; });
}

void CfCache::follow(std::shared_ptr<CfCache> earlier,
                     std::shared_ptr<const Workbook> earlier_workbook) {
  if (earlier.get() == this) return;
  // One state back is enough, and a chain would keep every earlier state's looks.
  if (earlier) {
    earlier->earlier_.reset();
    earlier->earlier_workbook_.reset();
  }
  earlier_ = std::move(earlier);
  earlier_workbook_ = earlier_ ? std::move(earlier_workbook) : nullptr;
}

std::optional<std::optional<CfLook>> CfCache::known(std::size_t sheet, std::uint32_t row,
                                                    std::uint32_t col) const {
  if (prefetched_sheet_ != sheet) return std::nullopt;
  const auto found = prefetched_.find(std::uint64_t{row} << 32 | col);
  if (found == prefetched_.end()) return std::nullopt;
  return found->second;
}

namespace {

// What the functions a step calls may ask of their caller: none of them reads the clock or
// draws a random number, but the date system is the workbook's.
class StepCtx final : public cellwright_functions::Ctx {
 public:
  StepCtx(DateSystem system, double now) : system_(system), now_(now) {}
  DateSystem date_system() const override { return system_; }
  double now_serial() const override { return now_; }
  double random() override { return 0; }

 private:
  DateSystem system_;
  double now_;
};

// The functions a step may call: of plain values, neither volatile nor special forms of the
// evaluator, answering the same for a value however it came.
bool quick_function(std::string_view name) {
  static constexpr std::string_view kNames[] = {
      "ABS",    "AND",    "INT",      "ISBLANK", "ISERR",   "ISERROR",   "ISEVEN",
      "ISLOGICAL", "ISNUMBER", "ISODD", "ISTEXT", "MOD",    "NOT",       "OR",
      "ROUND",  "ROUNDDOWN", "ROUNDUP", "SIGN",  "TRUNC"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

constexpr int kMaxStepDepth = 48;
constexpr std::size_t kMaxCallArgs = 8;
// Form values kept for pending cells, all of them together.
constexpr std::uint64_t kPartialValues = 4000000;

}  // namespace

std::int32_t CfCache::compile(Rules& r, const ast::Expr& x, CellRef anchor, int depth) {
  if (depth > kMaxStepDepth) return -1;
  QuickStep s;
  std::string key;
  switch (x.kind) {
    case ast::Kind::Paren:
      // The evaluator reads through the brackets: the step is the operand's.
      return x.children.size() == 1 ? compile(r, x.children.front(), anchor, depth + 1) : -1;
    case ast::Kind::Number:
      if (!std::isfinite(x.number)) return -1;
      s.constant = Value::number(x.number);
      key = "n" + std::to_string(std::bit_cast<std::uint64_t>(x.number));
      break;
    case ast::Kind::Text:
      s.constant = Value::text(x.text_view());
      key = "t" + std::string(x.text_view());
      break;
    case ast::Kind::Bool:
      s.constant = Value::boolean(x.flag);
      key = x.flag ? "b1" : "b0";
      break;
    case ast::Kind::Error:
      s.constant = Value(x.error);
      key = "e" + std::to_string(int{x.error.byte()});
      break;
    case ast::Kind::Ref: {
      if (!x.ref || x.ref->sheet.kind != ast::SheetSel::Kind::Current ||
          x.ref->area.kind != ast::RefArea::Kind::Cell || x.ref->from_origin)
        return -1;
      const ast::Anchor& a = x.ref->area.a;
      s.op = QuickStep::Op::Cell;
      s.row_fixed = a.row_abs;
      s.col_fixed = a.col_abs;
      s.row = a.row_abs ? std::int64_t{a.row} : std::int64_t{a.row} - anchor.row;
      s.col = a.col_abs ? std::int64_t{a.col} : std::int64_t{a.col} - anchor.col;
      key = "c" + std::string(a.row_abs ? "$" : "") + std::to_string(s.row) + ":" +
            (a.col_abs ? "$" : "") + std::to_string(s.col);
      break;
    }
    case ast::Kind::Unary: {
      const auto k = x.unop.kind;
      if (x.children.size() != 1 ||
          (k != ast::UnOpKind::Neg && k != ast::UnOpKind::Pos && k != ast::UnOpKind::Percent))
        return -1;
      const std::int32_t a = compile(r, x.children.front(), anchor, depth + 1);
      if (a < 0) return -1;
      s.op = QuickStep::Op::Unary;
      s.unop = k;
      s.args = {a};
      key = "u" + std::to_string(static_cast<int>(k)) + ":" + std::to_string(a);
      break;
    }
    case ast::Kind::Binary: {
      if (x.children.size() != 2 || x.binop > ast::BinOp::Ge) return -1;
      const std::int32_t a = compile(r, x.children[0], anchor, depth + 1);
      if (a < 0) return -1;
      const std::int32_t b = compile(r, x.children[1], anchor, depth + 1);
      if (b < 0) return -1;
      s.op = QuickStep::Op::Binary;
      s.binop = x.binop;
      s.args = {a, b};
      key = "o" + std::to_string(static_cast<int>(x.binop)) + ":" + std::to_string(a) + "," +
            std::to_string(b);
      break;
    }
    case ast::Kind::Call: {
      const std::string name = plv_base::ascii::upper(x.text_view());
      if (name == "ROW" || name == "COLUMN") {
        if (!x.children.empty()) return -1;
        s.op = name == "ROW" ? QuickStep::Op::Row : QuickStep::Op::Column;
        key = name;
        break;
      }
      const cellwright_functions::FunctionSpec* spec = cellwright_functions::lookup(name);
      if (spec == nullptr || spec->is_volatile || !quick_function(spec->name) ||
          x.children.size() > kMaxCallArgs)
        return -1;
      s.op = QuickStep::Op::Call;
      s.function = spec;
      key = "f" + spec->name + "(";
      for (const ast::Expr& arg : x.children) {
        // An argument in brackets or left out is the evaluator's to read.
        if (arg.kind == ast::Kind::Paren || arg.kind == ast::Kind::Missing) return -1;
        const std::int32_t a = compile(r, arg, anchor, depth + 1);
        if (a < 0) return -1;
        const bool ref = arg.kind == ast::Kind::Ref;
        s.args.push_back(a);
        s.from_ref.push_back(ref ? 1 : 0);
        key += std::to_string(a) + (ref ? "r," : ",");
      }
      key += ")";
      break;
    }
    default:
      return -1;
  }
  s.reads_cells = s.op == QuickStep::Op::Cell;
  for (const std::int32_t a : s.args)
    s.reads_cells = s.reads_cells || r.steps[static_cast<std::size_t>(a)].reads_cells;
  const auto [found, fresh] =
      r.step_ids.emplace(std::move(key), static_cast<std::int32_t>(r.steps.size()));
  if (fresh) r.steps.push_back(std::move(s));
  return found->second;
}

std::optional<Value> CfCache::run(const Workbook& workbook,
                                  const cellwright_model::sheet::Sheet& sheet, std::uint32_t row,
                                  std::uint32_t col, std::int32_t id, bool& off) {
  const auto at = static_cast<std::size_t>(id);
  if (step_at_.size() < rules_->steps.size()) {
    step_at_.resize(rules_->steps.size(), UINT64_MAX);
    step_values_.resize(rules_->steps.size());
  }
  if (step_at_[at] == step_cell_) return step_values_[at];
  if (steps_ >= step_budget_) {
    short_ = true;
    return std::nullopt;
  }
  ++steps_;
  const QuickStep& s = rules_->steps[at];
  const DateSystem system = workbook.date_system;
  Value out;
  switch (s.op) {
    case QuickStep::Op::Constant:
      out = s.constant;
      break;
    case QuickStep::Op::Row:
      out = Value::number(row + 1.0);
      break;
    case QuickStep::Op::Column:
      out = Value::number(col + 1.0);
      break;
    case QuickStep::Op::Cell: {
      const std::int64_t r = s.row_fixed ? s.row : s.row + row;
      const std::int64_t c = s.col_fixed ? s.col : s.col + col;
      if (r < 0 || c < 0 || r > cellwright_core::addr::kMaxRow ||
          c > cellwright_core::addr::kMaxCol) {
        off = true;
        return std::nullopt;
      }
      out = sheet.value(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c));
      break;
    }
    case QuickStep::Op::Unary: {
      auto a = run(workbook, sheet, row, col, s.args[0], off);
      if (!a) return a;
      out = cellwright_calc::eval::map_unary(*a, s.unop, s.unop == ast::UnOpKind::Pos, system);
      break;
    }
    case QuickStep::Op::Binary: {
      auto a = run(workbook, sheet, row, col, s.args[0], off);
      if (!a) return a;
      auto b = run(workbook, sheet, row, col, s.args[1], off);
      if (!b) return b;
      out = cellwright_calc::eval::binary_scalar(s.binop, *a, *b, system);
      break;
    }
    case QuickStep::Op::Call: {
      std::array<cellwright_functions::Arg, kMaxCallArgs> list;
      const std::size_t n = s.args.size();
      for (std::size_t i = 0; i < n; ++i) {
        auto a = run(workbook, sheet, row, col, s.args[i], off);
        if (!a) return a;
        list[i] = {std::move(*a), s.from_ref[i] != 0};
      }
      StepCtx ctx(system, today_);
      out = cellwright_functions::call(*s.function, std::span<const cellwright_functions::Arg>(list.data(), n), ctx);
      break;
    }
  }
  step_values_[at] = out;
  step_at_[at] = step_cell_;
  return out;
}

std::optional<Value> CfCache::evaluate(const Workbook& workbook, std::size_t sheet,
                                       std::uint32_t row, std::uint32_t col,
                                       const std::optional<ast::Expr>& expr) {
  if (evaluations_ >= budget_) {
    short_ = true;
    return std::nullopt;
  }
  ++evaluations_;
  // A text that does not parse evaluates to the error the evaluator gives such a text.
  if (!expr) return Value(cellwright_core::value::CellError::Name);
  if (!evaluator_) evaluator_ = std::make_unique<cellwright_calc::recalc::OneOff>();
  return evaluator_->evaluate_expr(workbook, sheet, row, col, *expr);
}

double CfCache::threshold_at(const Workbook& workbook, std::size_t sheet, std::uint32_t row,
                             std::uint32_t col, const RuleStats& stats, const CfValueKind& kind) {
  return threshold_with(stats, kind, [&](const std::string& f) {
    auto& parsed = rules_->thresholds;
    auto found = parsed.find(f);
    if (found == parsed.end()) {
      ++parses_;
      found = parsed.emplace(f, parse(f, false)).first;
    }
    return evaluate(workbook, sheet, row, col, found->second);
  });
}

std::int32_t CfCache::form(Rules& r, const std::string& text, CellRef anchor) {
  const std::string key =
      std::to_string(anchor.row) + ":" + std::to_string(anchor.col) + ":" + text;
  const auto [found, fresh] = r.form_ids.emplace(key, static_cast<std::int32_t>(r.forms.size()));
  if (!fresh) return found->second;
  Form f;
  f.text = text;
  f.anchor = anchor;
  ++parses_;
  f.here = parse(text, false);
  if (text.starts_with("==")) {
    ++parses_;
    f.moved = parse(text, true);
  } else {
    f.moved = f.here;
  }
  // The steps stand for the moved form wherever it is evaluated, the anchor included, so only
  // where the form as it stands is the same text; and not for a sum or difference at the
  // top, which the evaluator shows as 0 where its operands cancel.
  if (f.moved && f.here && !text.starts_with("==") &&
      !(f.moved->kind == ast::Kind::Binary &&
        (f.moved->binop == ast::BinOp::Add || f.moved->binop == ast::BinOp::Sub)))
    f.quick = compile(r, *f.moved, anchor, 0);
  if (f.moved && f.here && text.find('(') == std::string::npos) {
    const std::string printed = cellwright_formula::printer::print(*f.moved);
    f.fixed = cellwright_formula::printer::print(
                  cellwright_formula::adjust::shift_relative(*f.moved, 1, 1)) == printed &&
              cellwright_formula::printer::print(*f.here) == printed;
  }
  r.forms.push_back(std::move(f));
  return static_cast<std::int32_t>(r.forms.size() - 1);
}

CfCache::Rules& CfCache::rules(const Workbook& workbook, std::size_t sheet_index) {
  const auto& list = workbook.sheet(sheet_index)->cond_formats;
  // Made again should the list have grown (a caller that adds rules between looks).
  if (rules_ && rules_->sheet == sheet_index && rules_->count == list.size() &&
      rules_->first == list.data())
    return *rules_;
  memo_.clear();
  fixed_.clear();
  rows_.clear();
  step_at_.clear();
  step_values_.clear();
  partial_.clear();
  partial_values_ = 0;
  // The earlier state's rules, when they are these: taken over as they were made, and with
  // them, when none looked at reads a value, the earlier looks (an edit changed no outcome).
  if (!rules_ && earlier_ && earlier_->rules_ && earlier_->rules_->sheet == sheet_index &&
      earlier_workbook_ && earlier_workbook_->sheet(sheet_index) != nullptr &&
      earlier_workbook_->sheet(sheet_index)->cond_formats == list) {
    rules_ = std::move(earlier_->rules_);
    earlier_->rules_.reset();
    rules_->first = list.data();
    for (auto& f : rules_->forms) f.moving.reset();
    rows_ = std::move(earlier_->rows_);
    earlier_->rows_.clear();
    if (rules_->value_free && earlier_->prefetched_sheet_ == sheet_index &&
        prefetched_.empty()) {
      // Moved, not copied: a cell the earlier cache knew is known here now.
      prefetched_ = std::move(earlier_->prefetched_);
      earlier_->prefetched_.clear();
      prefetched_sheet_ = sheet_index;
    }
    return *rules_;
  }
  rules_.emplace();
  Rules& r = *rules_;
  r.sheet = sheet_index;
  r.count = list.size();
  r.first = list.data();
  r.order.resize(list.size());
  std::iota(r.order.begin(), r.order.end(), std::size_t{0});
  const auto by_priority = [&](std::size_t a, std::size_t b) {
    return list[a].priority < list[b].priority;
  };
  // Files keep their rules in priority order, as a rule list grows: sorted once checked.
  if (!std::is_sorted(r.order.begin(), r.order.end(), by_priority))
    std::stable_sort(r.order.begin(), r.order.end(), by_priority);
  // A later copy of a rule (the same cells, test, look and stop) changes nothing: it matches
  // where the first did, whose look it would only lay again over itself, and a copy that
  // stops matches where the first, which stops too, has ended the evaluation already.
  std::unordered_map<std::uint64_t, std::size_t> seen;
  seen.reserve(r.order.size());
  std::vector<std::size_t> kept;
  kept.reserve(r.order.size());
  for (std::size_t pos : r.order) {
    const CondFormat& rec = list[pos];
    std::uint64_t h = rec.rule.kind.index() * 0x9E3779B97F4A7C15ull + rec.stop_if_true;
    for (const RangeRef& g : rec.ranges)
      h = h * 1099511628211ull ^
          ((std::uint64_t{g.start.row} << 40) ^ (std::uint64_t{g.start.col} << 20) ^
           (std::uint64_t{g.end.row} * 31) ^ g.end.col);
    if (const auto* c = std::get_if<rule::CellIs>(&rec.rule.kind)) {
      h ^= std::hash<std::string>{}(c->a) + (c->b ? std::hash<std::string>{}(*c->b) : 0);
    } else if (const auto* e = std::get_if<rule::Expression>(&rec.rule.kind)) {
      h ^= std::hash<std::string>{}(e->formula);
    }
    // A rule whose hash another has but which differs from it is simply kept.
    const auto [first, fresh] = seen.emplace(h, pos);
    if (!fresh) {
      const CondFormat& o = list[first->second];
      if (o.ranges == rec.ranges && o.rule == rec.rule && o.stop_if_true == rec.stop_if_true)
        continue;
    }
    kept.push_back(pos);
  }
  r.order = std::move(kept);
  r.rows.reserve(r.order.size());
  for (std::size_t pos : r.order) {
    std::uint32_t top = UINT32_MAX, bottom = 0;
    for (const RangeRef& g : list[pos].ranges) {
      top = std::min(top, g.start.row);
      bottom = std::max(bottom, g.end.row);
    }
    r.rows.emplace_back(top, bottom);
  }
  // Formulas are parsed when a cell their rule covers is first looked at: a sheet of
  // thousands of rules on cells out of view costs no parse for them.
  r.slots.assign(list.size(), {kUnparsed, kUnparsed});
  return r;
}

void CfCache::parse_slots(Rules& r, std::size_t pos, const CondFormat& rec) {
  r.slots[pos] = {-1, -1};
  const CellRef anchor = rec.ranges.front().start;
  if (const auto* c = std::get_if<rule::CellIs>(&rec.rule.kind)) {
    r.slots[pos].first = form(r, c->a, anchor);
    if (c->b) r.slots[pos].second = form(r, *c->b, anchor);
  } else if (const auto* e = std::get_if<rule::Expression>(&rec.rule.kind)) {
    r.slots[pos].first = form(r, e->formula, anchor);
  }
  const bool free = std::holds_alternative<rule::Expression>(rec.rule.kind) &&
                    r.slots[pos].first >= 0 &&
                    r.forms[static_cast<std::size_t>(r.slots[pos].first)].quick >= 0 &&
                    !r.steps[static_cast<std::size_t>(
                                 r.forms[static_cast<std::size_t>(r.slots[pos].first)].quick)]
                         .reads_cells;
  r.value_free = r.value_free && free;
}

namespace {
// The form's working copy with every reference moved by the offset, or none where one would
// leave the sheet (the tree moved as a whole then writes #REF! there).
const ast::Expr* moved_to(RuleForm& f, std::int64_t dr, std::int64_t dc) {
  if (!f.moving) {
    f.moving = std::make_shared<RuleForm::Moving>();
    f.moving->work = *f.moved;
    for (const ast::Reference* r : f.moving->work.references())
      // The copy is this form's own, never a constant one.
      f.moving->refs.emplace_back(const_cast<ast::Reference*>(r), *r);
  }
  for (auto& [at, own] : f.moving->refs) {
    auto moved = cellwright_formula::adjust::shift_reference(own, dr, dc);
    if (!moved) return nullptr;
    *at = std::move(*moved);
  }
  return &f.moving->work;
}
}  // namespace

std::optional<Value> CfCache::form_value(const Workbook& workbook, std::size_t sheet,
                                         std::uint32_t row, std::uint32_t col, std::int32_t id) {
  const CellRef here(row, col);
  if (memo_at_ != here) {
    memo_at_ = here;
    ++step_cell_;
    // A cell an earlier pass left pending goes on with the values it found.
    if (auto found = partial_.find(std::uint64_t{row} << 32 | col); found != partial_.end()) {
      memo_ = std::move(found->second);
      partial_values_ -= memo_.size();
      partial_.erase(found);
      if (memo_.size() < rules_->forms.size()) memo_.resize(rules_->forms.size());
    } else {
      memo_.assign(rules_->forms.size(), std::nullopt);
    }
  } else if (memo_.size() < rules_->forms.size()) {
    memo_.resize(rules_->forms.size());
  }
  auto& kept = memo_[static_cast<std::size_t>(id)];
  if (kept) return *kept;
  const Form& f = rules_->forms[static_cast<std::size_t>(id)];
  if (f.fixed) {
    if (auto found = fixed_.find(id); found != fixed_.end()) return found->second;
  }
  std::optional<Value> v;
  if (f.quick >= 0 && !f.fixed) {
    bool off = false;
    v = run(workbook, *workbook.sheet(sheet), row, col, f.quick, off);
    // Spent steps leave the value unknown; a reference past the edge is the evaluator's.
    if (v || !off) {
      if (v) memo_[static_cast<std::size_t>(id)] = v;
      return v;
    }
  }
  if (f.fixed) {
    v = evaluate(workbook, sheet, row, col, f.here);
    if (v) fixed_.emplace(id, *v);
  } else if (f.anchor == here || !f.moved) {
    // At the anchor, and for a text that does not parse, the text is evaluated as it stands.
    v = evaluate(workbook, sheet, row, col, f.here);
  } else {
    const std::int64_t dr = static_cast<std::int64_t>(row) - f.anchor.row;
    const std::int64_t dc = static_cast<std::int64_t>(col) - f.anchor.col;
    if (const ast::Expr* moved = moved_to(rules_->forms[static_cast<std::size_t>(id)], dr, dc))
      v = evaluate(workbook, sheet, row, col, *moved);
    else
      v = evaluate(workbook, sheet, row, col,
                   cellwright_formula::adjust::shift_relative(*f.moved, dr, dc));
  }
  // A value once the budget is spent is not kept: none stays none for the rest of the pass.
  if (v) kept = v;
  return v;
}

const RuleStats& CfCache::stats(const Workbook& workbook, std::size_t sheet_index,
                                std::size_t rule) {
  auto found = stats_.find(rule);
  if (found != stats_.end()) return found->second;
  RuleStats st;
  const auto* sheet = workbook.sheet(sheet_index);
  const CondFormat& rec = sheet->cond_formats[rule];
  // Only duplicate and unique rules read the display texts.
  const bool texts = std::holds_alternative<rule::Duplicate>(rec.rule.kind) ||
                     std::holds_alternative<rule::Unique>(rec.rule.kind);
  const auto used = sheet->used_range();
  std::uint64_t rule_cells = 0;
  // A number's text made once per distinct number: sheets repeat their numbers.
  std::unordered_map<std::uint64_t, std::uint32_t*> number_texts;
  const auto take = [&](const Value& v) {
    if (v.is_empty()) return;
    if (v.is_number()) st.numbers.push_back(v.as_number());
    if (!texts) return;
    if (!v.is_number()) {
      ++st.counts[lower(v.display())];
      return;
    }
    const auto [known, fresh] =
        number_texts.emplace(std::bit_cast<std::uint64_t>(v.as_number()), nullptr);
    if (fresh) known->second = &st.counts.try_emplace(lower(v.display()), 0).first->second;
    ++*known->second;
  };
  for (std::size_t k = 0; k < rec.ranges.size(); ++k) {
    const RangeRef& range = rec.ranges[k];
    if (!used || rule_cells >= kScanPerRule) break;
    const auto part = range.intersection(*used);
    if (!part) continue;
    // A cell that an earlier range of the rule covers too is one of its cells once: an
    // overlap counted twice would make a unique value a duplicate and move the average.
    std::vector<RangeRef> earlier;
    if (rec.ranges.size() <= kOverlapChecked)
      for (std::size_t j = 0; j < k; ++j)
        if (auto o = rec.ranges[j].intersection(*part)) earlier.push_back(*o);
    const auto seen_before = [&](const CellRef& c) {
      return std::any_of(earlier.begin(), earlier.end(),
                         [&](const RangeRef& o) { return o.contains(c); });
    };
    if (scanned_ >= kScanPerPass) {
      st.complete = false;
      break;
    }
    const std::uint64_t width = std::uint64_t{part->end.col} - part->start.col + 1;
    const std::uint64_t cells = width * (std::uint64_t{part->end.row} - part->start.row + 1);
    const std::uint64_t limit = std::min({cells, kScanPerRange, kScanPerRule - rule_cells});
    rule_cells += limit;
    const auto index_of = [&](const CellRef& c) {
      return (std::uint64_t{c.row} - part->start.row) * width + (c.col - part->start.col);
    };
    for (auto pc : sheet->cells.iter_range(*part)) {
      if (index_of(pc.pos) >= limit) break;
      ++scanned_;
      if (!earlier.empty() && seen_before(pc.pos)) continue;
      if (!pc.cell.value.is_empty() || pc.cell.formula) take(pc.cell.value);
    }
    for (auto it = sheet->spill_values.lower_bound(part->start); it != sheet->spill_values.end();
         ++it) {
      const CellRef& c = it->first;
      if (c.row > part->end.row) break;
      if (!part->contains(c) || index_of(c) >= limit) continue;
      ++scanned_;
      if (!earlier.empty() && seen_before(c)) continue;
      const auto* own = sheet->cells.get(c.row, c.col);
      if (own == nullptr || (own->value.is_empty() && !own->formula)) take(it->second);
    }
  }
  std::sort(st.numbers.begin(), st.numbers.end());
  if (!st.numbers.empty()) {
    const double n = st.numbers.size() < 2 ? 1.0 : static_cast<double>(st.numbers.size());
    const double sum = std::accumulate(st.numbers.begin(), st.numbers.end(), 0.0);
    st.mean = sum / n;
    double sq = 0;
    for (double x : st.numbers) sq += (x - st.mean) * (x - st.mean);
    st.deviation = std::sqrt(sq / n);
  }
  return stats_.emplace(rule, std::move(st)).first->second;
}

namespace {
std::uint64_t cell_key(std::uint32_t row, std::uint32_t col) {
  return std::uint64_t{row} << 32 | col;
}
}  // namespace

void CfCache::prefetch(const Workbook& workbook, std::size_t sheet_index, std::uint32_t r0,
                       std::uint32_t c0, std::uint32_t r1, std::uint32_t c1) {
  const auto* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr || sheet->cond_formats.empty() || r1 < r0 || c1 < c0) return;
  if (std::uint64_t{r1 - r0 + 1} * (c1 - c0 + 1) > kPrefetchCells) return;
  if (prefetched_sheet_ != sheet_index) prefetched_.clear();
  prefetched_sheet_ = sheet_index;
  const auto body = [&] {
    for (std::uint32_t r = r0; r <= r1; ++r)
      for (std::uint32_t c = c0; c <= c1; ++c) {
        const std::uint64_t key = cell_key(r, c);
        if (prefetched_.contains(key)) continue;
        // A look not worked out yet is not kept: the next pass goes on with it.
        auto l = look(workbook, sheet_index, r, c);
        if (!l || !l->pending) prefetched_.emplace(key, std::move(l));
      }
  };
  if (!evaluator_) evaluator_ = std::make_unique<cellwright_calc::recalc::OneOff>();
  evaluator_->batch(body);
}

std::optional<CfLook> CfCache::look(const Workbook& workbook, std::size_t sheet_index,
                                    std::uint32_t row, std::uint32_t col) {
  const auto* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr || sheet->cond_formats.empty()) return std::nullopt;
  if (!prefetched_.empty() && prefetched_sheet_ == sheet_index) {
    if (auto found = prefetched_.find(cell_key(row, col)); found != prefetched_.end())
      return found->second;
  }
  // The rules made first: taken over from the earlier state, they may bring its looks.
  (void)rules(workbook, sheet_index);
  if (!prefetched_.empty() && prefetched_sheet_ == sheet_index) {
    if (auto found = prefetched_.find(cell_key(row, col)); found != prefetched_.end())
      return found->second;
  }
  short_ = false;
  std::optional<CfLook> answer = work_out(workbook, sheet_index, row, col);
  if (!short_) return answer;
  short_ = false;
  ++pending_;
  // The form values found so far wait for the next pass, which starts from them.
  if (memo_at_ == CellRef(row, col) && partial_values_ + memo_.size() <= kPartialValues) {
    const auto [at, fresh] = partial_.try_emplace(cell_key(row, col), memo_);
    if (fresh) partial_values_ += memo_.size();
  }
  CfLook waiting;
  if (earlier_) {
    if (auto before = earlier_->known(sheet_index, row, col)) {
      if (*before) waiting = **before;
      waiting.earlier = true;
    }
  }
  waiting.pending = true;
  return waiting;
}

std::optional<CfLook> CfCache::work_out(const Workbook& workbook, std::size_t sheet_index,
                                        std::uint32_t row, std::uint32_t col) {
  const auto* sheet = workbook.sheet(sheet_index);
  const CellRef here(row, col);
  Rules& all = rules(workbook, sheet_index);
  // The rules that reach the cell's row, found once a row: a sheet of many small rules is
  // searched once per painted row, not once per painted cell.
  auto band = rows_.find(row);
  if (band == rows_.end()) {
    std::vector<std::size_t> reach;
    for (std::size_t k = 0; k < all.order.size(); ++k) {
      if (all.rows[k].first <= row && row <= all.rows[k].second) reach.push_back(all.order[k]);
    }
    band = rows_.emplace(row, std::move(reach)).first;
  }
  std::vector<std::size_t> kept;
  bool formulas = false;
  for (std::size_t i : band->second) {
    const auto& rec = sheet->cond_formats[i];
    if (std::any_of(rec.ranges.begin(), rec.ranges.end(),
                    [&](const RangeRef& r) { return r.contains(here); })) {
      kept.push_back(i);
      if (all.slots[i].first == kUnparsed) parse_slots(all, i, rec);
      formulas = formulas || all.slots[i].first >= 0 ||
                 std::holds_alternative<rule::ColorScale>(rec.rule.kind) ||
                 std::holds_alternative<rule::DataBar>(rec.rule.kind) ||
                 std::holds_alternative<rule::IconSet>(rec.rule.kind);
    }
  }
  if (kept.empty()) return std::nullopt;
  std::optional<CfLook> answer;
  const auto body = [&] { answer = look_at(workbook, sheet_index, row, col, kept); };
  if (formulas && evaluations_ < budget_) {
    if (!evaluator_) evaluator_ = std::make_unique<cellwright_calc::recalc::OneOff>();
    // The cell's evaluations in one hand-over to the evaluator's thread.
    evaluator_->batch(body);
  } else {
    body();
  }
  return answer;
}

std::optional<CfLook> CfCache::look_at(const Workbook& workbook, std::size_t sheet_index,
                                       std::uint32_t row, std::uint32_t col,
                                       const std::vector<std::size_t>& kept) {
  const auto* sheet = workbook.sheet(sheet_index);
  const Value value = sheet->value(row, col);
  const bool is_num = value.is_number();
  const double v = is_num ? value.as_number() : 0;
  std::optional<std::string> shown;
  const auto display = [&]() -> const std::string& {
    if (!shown) shown = lower(value.display());
    return *shown;
  };

  CfLook out;
  bool matched = false;
  for (std::size_t pos : kept) {
    const CondFormat& rec = sheet->cond_formats[pos];
    const auto eval_rel = [&](std::int32_t form) {
      return form_value(workbook, sheet_index, row, col, form);
    };
    const auto slots = rules_->slots[pos];
    const auto with_stats = [&]() -> const RuleStats* {
      const RuleStats& st = stats(workbook, sheet_index, pos);
      if (!st.complete) short_ = true;
      return st.complete ? &st : nullptr;
    };
    bool hit = false;
    const auto& kind = rec.rule.kind;
    if (const auto* r = std::get_if<rule::CellIs>(&kind)) {
      if (!value.is_error()) {
        const auto a = eval_rel(slots.first);
        if (r->op == CfOperator::Between || r->op == CfOperator::NotBetween) {
          const auto b = r->b ? eval_rel(slots.second) : std::optional<Value>(Value());
          if (a && b) {
            using cellwright_core::value::compare;
            const bool a_first = compare(*a, *b) <= 0;
            const Value& lo = a_first ? *a : *b;
            const Value& hi = a_first ? *b : *a;
            const bool inside = compare(value, lo) >= 0 && compare(value, hi) <= 0;
            hit = r->op == CfOperator::Between ? inside : !inside;
          }
        } else if (a) {
          hit = holds(r->op, cellwright_core::value::compare(value, *a));
        }
      }
    } else if (std::holds_alternative<rule::Expression>(kind)) {
      const auto result = eval_rel(slots.first);
      if (result && !result->is_error()) {
        const auto b = result->to_bool();
        hit = b && *b;
      }
    } else if (const auto* r = std::get_if<rule::ContainsText>(&kind)) {
      hit = display().find(lower(r->text)) != std::string::npos;
    } else if (const auto* r = std::get_if<rule::NotContainsText>(&kind)) {
      hit = display().find(lower(r->text)) == std::string::npos;
    } else if (const auto* r = std::get_if<rule::BeginsWith>(&kind)) {
      hit = display().starts_with(lower(r->text));
    } else if (const auto* r = std::get_if<rule::EndsWith>(&kind)) {
      hit = display().ends_with(lower(r->text));
    } else if (std::holds_alternative<rule::Blanks>(kind)) {
      hit = value.is_empty() || plv_base::utf8::trim_white_space(value.display()).empty();
    } else if (std::holds_alternative<rule::NoBlanks>(kind)) {
      hit = !value.is_empty() && !plv_base::utf8::trim_white_space(value.display()).empty();
    } else if (std::holds_alternative<rule::Errors>(kind)) {
      hit = value.is_error();
    } else if (std::holds_alternative<rule::NoErrors>(kind)) {
      hit = !value.is_error();
    } else if (std::holds_alternative<rule::Duplicate>(kind) ||
               std::holds_alternative<rule::Unique>(kind)) {
      if (!value.is_empty()) {
        if (const RuleStats* st = with_stats()) {
          auto it = st->counts.find(display());
          if (it != st->counts.end())
            hit = std::holds_alternative<rule::Duplicate>(kind) ? it->second > 1 : it->second == 1;
        }
      }
    } else if (const auto* r = std::get_if<rule::Top10>(&kind)) {
      const RuleStats* st = is_num ? with_stats() : nullptr;
      if (st != nullptr && !st->numbers.empty()) {
        const std::uint64_t n = st->numbers.size();
        std::uint64_t k = r->rank;
        if (r->percent) k = std::max<std::uint64_t>(n * r->rank / 100, 1);
        if (k == 0) k = 1;
        k = std::min(k, n);
        hit = r->bottom ? v <= st->numbers[k - 1] : v >= st->numbers[n - k];
      }
    } else if (const auto* r = std::get_if<rule::AboveAverage>(&kind)) {
      const RuleStats* st = is_num ? with_stats() : nullptr;
      if (st != nullptr) {
        const double spread = r->std_dev * st->deviation;
        const double limit = r->below ? st->mean - spread : st->mean + spread;
        hit = r->below ? v < limit : v > limit;
        if (r->equal && v == limit) hit = true;
      }
    } else if (const auto* r = std::get_if<rule::TimePeriod>(&kind)) {
      hit = is_num && in_period(r->period, v, today_, workbook.date_system);
    } else if (const auto* r = std::get_if<rule::ColorScale>(&kind)) {
      // A fill an earlier rule gave stays, as the first scale's stays over later ones.
      const bool filled = out.fill || (out.style && paints(out.style->fill));
      const RuleStats* st = is_num && !filled ? with_stats() : nullptr;
      if (st != nullptr) {
        const auto at = [&](std::size_t i) {
          return threshold_at(workbook, sheet_index, row, col, *st, r->stops[i].first);
        };
        const auto colour = [&](std::size_t i) {
          return resolved(r->stops[i].second, workbook, kWhite);
        };
        std::uint32_t fill = kWhite;
        if (r->stops.size() == 2) {
          const double p = at(0), q = at(1);
          fill = lerp(colour(0), colour(1), q > p ? (v - p) / (q - p) : 0);
        } else if (r->stops.size() == 3) {
          const double p = at(0), m = at(1), q = at(2);
          if (v <= m) {
            fill = lerp(colour(0), colour(1), m > p ? (v - p) / (m - p) : 0);
          } else {
            fill = lerp(colour(1), colour(2), q > m ? (v - m) / (q - m) : 1);
          }
        }
        out.fill = unpack(fill);
        matched = true;
      }
    } else if (const auto* r = std::get_if<rule::DataBar>(&kind)) {
      const RuleStats* st = is_num && !out.data_bar ? with_stats() : nullptr;
      if (st != nullptr) {
        // Bars of the lowest value or of the automatic minimum measure positive data from
        // zero; a minimum the rule names (a number, a percent, a percentile or a formula) is
        // where the bars start, as the user set it, and values at or below it keep the
        // shortest bar, as Excel draws them.
        const bool named_min =
            r->min.kind != CfValueKind::Kind::Min && r->min.kind != CfValueKind::Kind::AutoMin;
        double lo = threshold_at(workbook, sheet_index, row, col, *st, r->min);
        if (!named_min) lo = std::min(lo, 0.0);
        const double hi = threshold_at(workbook, sheet_index, row, col, *st, r->max);
        if (v >= lo || named_min) {
          const double f = hi > lo ? std::clamp((v - lo) / (hi - lo), 0.0, 1.0) : 1.0;
          const float ff = static_cast<float>(f);
          const float length = ff > 0 || named_min ? ff * 0.9f + 0.1f : 0.0f;
          out.data_bar =
              DataBarLook{length, unpack(resolved(r->color, workbook, kBarBlue)), r->gradient};
          if (!r->show_value) out.hide_text = true;
          matched = true;
        }
      }
    } else if (const auto* r = std::get_if<rule::IconSet>(&kind)) {
      const RuleStats* st = is_num && !out.icon ? with_stats() : nullptr;
      if (st != nullptr) {
        const std::uint32_t n = cellwright_model::features::icon_count(r->set);
        std::vector<CfValueKind> points;
        // The position in `thresholds` of the first point, or none for the set's defaults.
        std::optional<std::uint32_t> first;
        if (r->thresholds.size() == n) {
          points.assign(r->thresholds.begin() + 1, r->thresholds.end());
          first = 1;
        } else if (r->thresholds.size() + 1 == n) {
          points = r->thresholds;
          first = 0;
        } else {
          for (std::uint32_t i = 1; i < n; ++i)
            points.push_back(
                CfValueKind::of(CfValueKind::Kind::Percent, std::round(100.0 * i / n)));
        }
        std::uint32_t index = 0;
        for (std::uint32_t i = 0; i < points.size(); ++i) {
          const double at = threshold_at(workbook, sheet_index, row, col, *st, points[i]);
          const bool greater =
              first && std::find(r->greater.begin(), r->greater.end(), *first + i) !=
                           r->greater.end();
          if (greater ? v > at : v >= at) ++index;
        }
        index = std::min(index, n - 1);
        if (r->reverse) index = n - 1 - index;
        out.icon = std::make_pair(r->set, index);
        if (!r->show_value) out.hide_text = true;
        matched = true;
      }
    }
    if (!hit) continue;
    // Only style-bearing rules reach here.
    const Style* s = style_of(rec.rule);
    if (s == nullptr) continue;
    if (!out.style) {
      out.style = *s;
    } else {
      combine(*out.style, *s);
    }
    matched = true;
    if (rec.stop_if_true) break;
  }
  if (!matched) return std::nullopt;
  return out;
}

void lay_over(Style& st, const Style& rs) {
  using cellwright_model::style::BorderStyle;
  if (paints(rs.fill)) st.fill = rs.fill;
  if (!rs.font.color.is_auto()) st.font.color = rs.font.color;
  st.font.bold = st.font.bold || rs.font.bold;
  st.font.italic = st.font.italic || rs.font.italic;
  st.font.strike = st.font.strike || rs.font.strike;
  if (rs.font.underline != cellwright_model::style::Underline::None)
    st.font.underline = rs.font.underline;
  if (!rs.num_fmt.is_general()) st.num_fmt = rs.num_fmt;
  for (auto [mine, theirs] : {std::pair{&st.borders.left, &rs.borders.left},
                              {&st.borders.right, &rs.borders.right},
                              {&st.borders.top, &rs.borders.top},
                              {&st.borders.bottom, &rs.borders.bottom}})
    if (theirs->style != BorderStyle::None) *mine = *theirs;
}

}  // namespace cellwright_engine::cf
