#include "cellwright_formula/printer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "cellwright_core/cell_ref.h"
#include "cellwright_core/number_text.h"
#include "cellwright_formula/lexer.h"
#include "cellwright_formula/parser.h"
#include "cellwright_formula/shared_tree.h"
#include "plv_base/ascii.h"
#include "plv_base/number_text.h"
#include "utf8.h"

namespace cellwright_formula::printer {
namespace {

using ast::Expr;
using ast::Kind;

std::string apostrophes_doubled(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out;
}

std::string escape_column(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '\'' || c == '[' || c == ']' || c == '#') out += '\'';
    out += c;
  }
  return out;
}

void append_number(std::string& out, std::uint64_t n) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, r.ptr);
}

void append_anchor_a1(std::string& out, const ast::Anchor& a) {
  if (a.col_abs) out += '$';
  out += cellwright_core::addr::col_to_letters(a.col);
  if (a.row_abs) out += '$';
  append_number(out, std::uint64_t{a.row} + 1);
}

void append_sheet_prefix(std::string& out, const ast::SheetSel& sheet) {
  switch (sheet.kind) {
    case ast::SheetSel::Kind::Current:
      return;
    case ast::SheetSel::Kind::One:
      out += quote_sheet(sheet.first);
      out += '!';
      return;
    case ast::SheetSel::Kind::Span: {
      std::string joined = sheet.first + ":" + sheet.last;
      if (needs_quotes(sheet.first) || needs_quotes(sheet.last)) {
        out += "'" + apostrophes_doubled(joined) + "'!";
        return;
      }
      out += joined;
      out += '!';
      return;
    }
  }
}

void append_range_a1(std::string& out, const ast::SheetSel& sheet, const ast::RefArea& ar,
                     std::string_view sep) {
  append_sheet_prefix(out, sheet);
  switch (ar.kind) {
    case ast::RefArea::Kind::Cell:
      append_anchor_a1(out, ar.a);
      break;
    case ast::RefArea::Kind::Area:
      append_anchor_a1(out, ar.a);
      out += sep;
      append_anchor_a1(out, ar.b);
      break;
    case ast::RefArea::Kind::Rows:
      if (ar.first_abs) out += '$';
      append_number(out, std::uint64_t{ar.first} + 1);
      out += sep;
      if (ar.last_abs) out += '$';
      append_number(out, std::uint64_t{ar.last} + 1);
      break;
    case ast::RefArea::Kind::Cols:
      if (ar.first_abs) out += '$';
      out += cellwright_core::addr::col_to_letters(ar.first);
      out += sep;
      if (ar.last_abs) out += '$';
      out += cellwright_core::addr::col_to_letters(ar.last);
      break;
  }
}

// How references are written: A1, or R1C1 from a base cell; a tree in shared
// form has its relative parts moved to the origin first.
struct Ctx {
  std::optional<Base> base;
  std::optional<shared_tree::Origin> at;
  // Set by each chain of range and trim operators once written: its last
  // operand and where that operand's text begins. A range or trim after the
  // chain looks at that operand only, so a long chain costs no more per link.
  mutable const Expr* tail = nullptr;
  mutable std::size_t tail_start = 0;
  // Numbers written so that they read back as the same double (print_exact_numbers).
  bool exact_numbers = false;
};

// Whether a node prints as a chain of range or trim operators.
bool is_range_chain(const Expr& e) {
  if (e.kind == Kind::Binary) return e.binop == ast::BinOp::Range;
  return e.kind == Kind::Unary && e.unop.kind == ast::UnOpKind::Trim &&
         e.children[0].kind == Kind::Binary && e.children[0].binop == ast::BinOp::Range;
}

void write_at(std::string& out, const Expr& start, const Ctx& ctx);

void write_ref(std::string& out, const ast::Reference& r, const Ctx& ctx,
               std::string_view separator) {
  if (ctx.base) {
    if (ctx.at && r.from_origin) {
      ast::Reference placed = r;
      placed.area = shared_tree::place(r, *ctx.at);
      placed.from_origin = false;
      out += range_r1c1(placed, ctx.base->row, ctx.base->col, separator);
      return;
    }
    out += range_r1c1(r, ctx.base->row, ctx.base->col, separator);
    return;
  }
  append_range_a1(out, r.sheet, ctx.at ? shared_tree::place(r, *ctx.at) : r.area, separator);
}

void write_list(std::string& out, const std::vector<Expr>& items, std::size_t from,
                const Ctx& ctx) {
  out += '(';
  for (std::size_t i = from; i < items.size(); ++i) {
    if (i > from) out += ',';
    write_at(out, items[i], ctx);
  }
  out += ')';
}

}  // namespace

std::string print(const Expr& expr) {
  std::string out;
  write_at(out, expr, Ctx{});
  return out;
}

std::string print_exact_numbers(const Expr& expr) {
  std::string out;
  Ctx ctx;
  ctx.exact_numbers = true;
  write_at(out, expr, ctx);
  return out;
}

bool number_prints_exactly(double x) {
  if (!std::isfinite(x) || x == 0) return true;
  // Whole numbers below 1e15 (most of a sheet's constants) print exactly as they are.
  if (std::fabs(x) < 1e15 && x == std::trunc(x)) return true;
  // The 15 digits of the General form are the shortest digits that read back as x,
  // padded, whenever those are no more than 15: a 15-digit step is far wider than the
  // double's own.
  return plv_base::number_text::shortest_digits(x).count <= 15;
}

std::string print_at(const Expr& shared, shared_tree::Origin origin, std::size_t expected) {
  std::string out;
  out.reserve(expected);
  write_at(out, shared, Ctx{std::nullopt, origin});
  return out;
}

void write_expr(std::string& out, const Expr& expr, std::optional<Base> base) {
  write_at(out, expr, Ctx{base, std::nullopt});
}

namespace {

bool printer_is_digit(char c) { return c >= '0' && c <= '9'; }

bool printer_upper_invariant(std::string_view s) {
  return std::none_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// The file prefix a function name is written with to read back as itself.
// The parser upper-cases a name and strips one file prefix from it, so a name
// that still begins with one ("_XLFN.X", left of "_xlfn._xlfn.x"), and a name
// that is empty or begins like a number, keep a prefix. Ordinary names need
// none.
std::string_view call_name_prefix(std::string_view name) {
  if (!name.empty() && name[0] != '_' && name[0] != '.' && !printer_is_digit(name[0])) return {};
  const bool reads_as_word = !name.empty() && !printer_is_digit(name[0]) &&
                             !(name[0] == '.' && name.size() > 1 && printer_is_digit(name[1]));
  if (reads_as_word && parser::normalize_function_name(name) == name) return {};
  for (std::string_view prefix : {std::string_view("_xlfn."), std::string_view("_xlws.")}) {
    if (parser::normalize_function_name(std::string(prefix) + std::string(name)) == name)
      return prefix;
  }
  return {};
}

// Whether a name without a sheet, written as it is, reads back as that name:
// one word that is no number, truth value or cell, and no "_xleta." form.
bool bare_name_reads_back(std::string_view name) {
  if (name.empty() || printer_is_digit(name[0])) return false;
  if (name[0] == '.' && name.size() > 1 && printer_is_digit(name[1])) return false;
  for (const auto& ch : detail::decode(name)) {
    if (!lexer::is_word_char(ch.c)) return false;
  }
  if (plv_base::ascii::iequal(name, "TRUE") || plv_base::ascii::iequal(name, "FALSE")) return false;
  if (parser::word_is_cell(name)) return false;
  return !(name.size() >= 7 && plv_base::ascii::iequal(name.substr(0, 7), "_xleta."));
}

// The leaf whose text ends a printed operand, and the one whose text begins
// it, as far as a word there can meet a range operator.
const Expr& last_leaf(const Expr& start) {
  const Expr* e = &start;
  while (true) {
    if (e->kind == Kind::Binary) {
      e = &e->children[1];
    } else if (e->kind == Kind::Unary &&
               (e->unop.kind == ast::UnOpKind::Neg || e->unop.kind == ast::UnOpKind::Pos ||
                e->unop.kind == ast::UnOpKind::At)) {
      e = &e->children[0];
    } else if (e->kind == Kind::Unary && e->unop.kind == ast::UnOpKind::Trim &&
               e->children[0].kind == Kind::Binary && e->children[0].binop == ast::BinOp::Range) {
      e = &e->children[0].children[1];
    } else {
      return *e;
    }
  }
}

const Expr& first_leaf(const Expr& start) {
  const Expr* e = &start;
  while (true) {
    if (e->kind == Kind::Binary) {
      e = &e->children[0];
    } else if (e->kind == Kind::Unary &&
               (e->unop.kind == ast::UnOpKind::Percent || e->unop.kind == ast::UnOpKind::Spill)) {
      e = &e->children[0];
    } else if (e->kind == Kind::Unary && e->unop.kind == ast::UnOpKind::Trim &&
               e->children[0].kind == Kind::Binary && e->children[0].binop == ast::BinOp::Range) {
      e = &e->children[0].children[0];
    } else {
      return *e;
    }
  }
}

// Whether "@" before an operand reads back as the implicit intersection of
// it: the operator binds tighter than any binary operator, so an operand that
// the SINGLE function gave it (SINGLE(1+2)) may need that function instead.
bool at_sign_holds(const Expr& operand) {
  if (operand.kind == Kind::Binary) return false;
  if (operand.kind != Kind::Unary) return true;
  if (operand.unop.kind == ast::UnOpKind::Percent) return false;
  return !(operand.unop.kind == ast::UnOpKind::Trim && operand.children[0].kind == Kind::Binary);
}

void write_single(std::string& out, const Expr& at, const Ctx& ctx) {
  out += "SINGLE(";
  write_at(out, at.children[0], ctx);
  out += ')';
}

// Writes an operand that an operator binding at 60 or tighter follows (a
// range, an intersection, a union, "%", a trim). An implicit intersection
// written with "@" over a "-" or "+" would let that sign take the operator
// into its own operand: such an intersection (from SINGLE(-x)) keeps its
// SINGLE form there.
void write_before_tight(std::string& out, const Expr& e, const Ctx& ctx) {
  if (e.kind == Kind::Unary && e.unop.kind == ast::UnOpKind::At) {
    for (const Expr* p = &e; p->kind == Kind::Unary; p = &p->children[0]) {
      if (p->unop.kind == ast::UnOpKind::Neg || p->unop.kind == ast::UnOpKind::Pos) {
        write_single(out, e, ctx);
        return;
      }
      if (p->unop.kind != ast::UnOpKind::At) break;
    }
  }
  write_at(out, e, ctx);
}

// The text of a right operand with the quoted sheet it begins with unquoted,
// when the sheet's name reads as one word on its own.
std::optional<std::string> unquoted_sheet(const Expr& leaf, std::string_view text) {
  std::string_view sheet;
  if (leaf.kind == Kind::Name && leaf.text_view().rfind('!') != std::string_view::npos) {
    sheet = leaf.text_view().substr(0, leaf.text_view().rfind('!'));
  } else if (leaf.kind == Kind::Ref && leaf.ref->sheet.kind == ast::SheetSel::Kind::One) {
    sheet = leaf.ref->sheet.first;
  } else {
    return std::nullopt;
  }
  const std::string quoted = quote_sheet(sheet) + "!";
  if (quoted.front() != '\'' || text.substr(0, quoted.size()) != quoted) return std::nullopt;
  if (sheet.empty() || printer_is_digit(sheet[0]) ||
      (sheet[0] == '.' && sheet.size() > 1 && printer_is_digit(sheet[1]))) {
    return std::nullopt;
  }
  for (const auto& ch : detail::decode(sheet)) {
    if (!lexer::is_word_char(ch.c)) return std::nullopt;
  }
  return std::string(sheet) + "!" + std::string(text.substr(quoted.size()));
}

// Joins a left operand, already written from `seg`, and a right one with a
// range or trim operator, so that the text reads back as the two operands and
// the operator. Blanks beside the operator are never the intersection, so a
// gap before it keeps the left side's last word or number from looking past it
// (a number before ":9" would be a row, a name ending in "." before ":" would
// give up its dot to a trim, "J:Data!" would be a sheet range), and a gap
// after it keeps the right side from joining the operator (":" before ".x"
// would be a trim); a name that the parser would join with the other end into
// one reference (A:B, a cell beside a name B2) takes its "_xleta." form. A
// trim operator whose text ends in "." must touch the right side: false when
// no text of the two operands around it reads back as them.
// The text of the two operands is out[seg, lend) and what follows `sep` after
// lend; false leaves it as it is.
bool settle_join(std::string& out, std::size_t seg, std::size_t lend, std::string_view sep,
                 std::optional<ast::TrimKind> trim, const Expr& left, const Expr& right,
                 const Ctx& ctx, std::size_t* right_at, bool unquote = false,
                 bool closed_after = false) {
  const std::size_t rstart = lend + sep.size();
  if (right_at) *right_at = rstart;
  // A name after a sheet whose word is a number (Sheet1!0) reads as a name
  // only before a range or trim operator and a number, as it stands in the
  // tree: the texts tried carry such a range after them (to 0, which ends no
  // row range), unless what follows them is known not to be one.
  const Expr& right_last = last_leaf(right);
  const bool needs_range_after =
      right_last.kind == Kind::Name &&
      right_last.text_view().rfind('!') != std::string_view::npos &&
      right_last.text_view().size() > right_last.text_view().rfind('!') + 1 &&
      printer_is_digit(right_last.text_view()[right_last.text_view().rfind('!') + 1]);
  if (needs_range_after && closed_after) return false;
  // The last resort for a right side whose quoted sheet cannot follow a
  // trim's dot: the sheet unquoted, where its name still reads as one word.
  std::optional<std::string> unquoted;
  if (unquote && !ctx.base)
    unquoted = unquoted_sheet(first_leaf(right), std::string_view(out).substr(rstart));
  // R1C1 text is for showing only; it never reads back.
  if (ctx.base) return true;
  const char first = unquoted ? unquoted->front() : rstart < out.size() ? out[rstart] : '\0';
  // A trim's closing dot is read as one only before "$", a digit or a letter.
  if (sep.back() == '.' && !(first == '$' || printer_is_digit(first) ||
                             (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z'))) {
    return false;
  }
  // The common joins need no look: after ")", "]", a text or an array nothing
  // looks past the operator, and a cell before a function call can end no
  // range there; a colon stays one when no "." follows it.
  if (!unquoted && !needs_range_after && (sep.back() == '.' || first != '.') && lend > seg) {
    const char last = out[lend - 1];
    const bool closed = last == ')' || last == ']' || last == '"' || last == '}';
    const bool cell_before_call = sep == ":" && left.kind == Kind::Ref &&
                                  left.ref->area.kind == ast::RefArea::Kind::Cell &&
                                  right.kind == Kind::Call;
    if (closed || cell_before_call) return true;
  }
  auto placed = [&](const Expr& e) { return ctx.at ? shared_tree::expand(e, *ctx.at) : e; };
  Expr expected = Expr::make_binary(ast::BinOp::Range, placed(left), placed(right));
  if (trim) expected = Expr::make_unary({ast::UnOpKind::Trim, *trim}, std::move(expected));
  expected = reads_back_as(std::move(expected));
  if (needs_range_after) {
    expected = Expr::make_binary(ast::BinOp::Range, std::move(expected), Expr::make_number(0));
  }

  const std::string left_text = out.substr(seg, lend - seg);
  const std::string right_text = out.substr(rstart);
  auto bare_at = [](const Expr& e, std::string_view text, bool at_end) {
    if (e.kind != Kind::Name || e.text_view().find('!') != std::string_view::npos) return false;
    const std::string_view name = e.text_view();
    if (!printer_upper_invariant(name) || text.size() < name.size()) return false;
    return at_end ? text.substr(text.size() - name.size()) == name
                  : text.substr(0, name.size()) == name;
  };
  const bool left_name = bare_at(last_leaf(left), left_text, true);
  const bool right_name = bare_at(first_leaf(right), right_text, false);
  const std::size_t left_name_size = left_name ? last_leaf(left).text_view().size() : 0;
  constexpr std::string_view kEta = "_xleta.";
  for (int prefix = 0; prefix < 3; ++prefix) {
    if ((prefix == 1 && !left_name) || (prefix == 2 && !right_name)) continue;
    std::string l = left_text, r = unquoted ? *unquoted : right_text;
    if (prefix == 1) l.insert(l.size() - left_name_size, kEta);
    if (prefix == 2) r.insert(0, kEta);
    for (int gaps = 0; gaps < 4; ++gaps) {
      const bool after = gaps == 1 || gaps == 3, before = gaps >= 2;
      if (after && sep.back() != ':') continue;
      std::string candidate = l;
      if (before) candidate += ' ';
      candidate += sep;
      if (after) candidate += ' ';
      candidate += r;
      const auto back =
          parser::parse_syntax(needs_range_after ? candidate + ":0" : candidate, false);
      const auto* tree = std::get_if<Expr>(&back);
      if (!tree || !(*tree == expected)) continue;
      out.resize(seg);
      out += candidate;
      if (right_at) *right_at = out.size() - r.size();
      return true;
    }
  }
  return false;
}

bool join_range(std::string& out, std::size_t seg, std::string_view sep,
                std::optional<ast::TrimKind> trim, const Expr& left, const Expr& right,
                const Ctx& ctx, std::size_t* right_at = nullptr, bool tight_after = false) {
  const std::size_t lend = out.size();
  out += sep;
  if (tight_after) {
    write_before_tight(out, right, ctx);
  } else {
    write_at(out, right, ctx);
  }
  return settle_join(out, seg, lend, sep, trim, left, right, ctx, right_at);
}

}  // namespace

Expr reads_back_as(Expr tree) {
  // The TRIMRANGE form first: whether a trim takes it depends on its operand
  // as it stands, before any spilled error inside has become the literal.
  auto trims_a_range = [](const Expr& operand) {
    return operand.kind == Kind::Error ||
           (operand.kind == Kind::Ref && operand.ref->area.kind != ast::RefArea::Kind::Cell) ||
           (operand.kind == Kind::Binary && operand.binop == ast::BinOp::Range);
  };
  tree = Expr::map(std::move(tree), [&](Expr e) {
    if (e.kind != Kind::Unary || e.unop.kind != ast::UnOpKind::Trim || trims_a_range(e.children[0]))
      return e;
    const double n = ast::trim_number(e.unop.trim);
    std::vector<Expr> args;
    args.push_back(std::move(e.children[0]));
    args.push_back(Expr::make_number(n));
    args.push_back(Expr::make_number(n));
    return Expr::make_call("TRIMRANGE", std::move(args));
  });
  return Expr::map(std::move(tree), [](Expr e) {
    if (e.kind == Kind::Number) {
      const std::string text = cellwright_core::value::number_to_text(e.number);
      return Expr::make_number(std::strtod(text.c_str(), nullptr));
    }
    if (e.kind == Kind::Unary &&
        (e.unop.kind == ast::UnOpKind::Trim || e.unop.kind == ast::UnOpKind::Spill) &&
        e.children[0].kind == Kind::Error) {
      return std::move(e.children[0]);
    }
    return e;
  });
}

namespace {

void write_at(std::string& out, const Expr& start, const Ctx& ctx) {
  const Expr* e = &start;
  // Runs of prefix operators are written in a loop.
  while (e->kind == Kind::Unary &&
         (e->unop.kind == ast::UnOpKind::Neg || e->unop.kind == ast::UnOpKind::Pos ||
          e->unop.kind == ast::UnOpKind::At)) {
    if (e->unop.kind == ast::UnOpKind::At && !at_sign_holds(e->children[0])) {
      write_single(out, *e, ctx);
      return;
    }
    out += e->unop.kind == ast::UnOpKind::Neg   ? '-'
           : e->unop.kind == ast::UnOpKind::Pos ? '+'
                                                : '@';
    e = &e->children[0];
  }
  switch (e->kind) {
    case Kind::Number:
      if (ctx.exact_numbers && !number_prints_exactly(e->number)) {
        // The shortest digits that read back as the number, with Excel's exponent letter.
        std::string text = plv_base::number_text::shortest(e->number);
        for (char& c : text)
          if (c == 'e') c = 'E';
        out += text;
      } else {
        out += cellwright_core::value::number_to_text(e->number);
      }
      return;
    case Kind::Text:
      out += '"';
      for (char c : e->text_view()) {
        if (c == '"') out += '"';
        out += c;
      }
      out += '"';
      return;
    case Kind::Bool:
      out += e->flag ? "TRUE" : "FALSE";
      return;
    case Kind::Error:
      out += e->error.as_str();
      return;
    case Kind::Array: {
      out += '{';
      bool first_row = true;
      for (const auto& row : *e->rows) {
        if (!first_row) out += ';';
        first_row = false;
        for (std::size_t i = 0; i < row.size(); ++i) {
          if (i) out += ',';
          write_at(out, row[i], ctx);
        }
      }
      out += '}';
      return;
    }
    case Kind::Ref:
      write_ref(out, *e->ref, ctx, ":");
      return;
    case Kind::Name: {
      std::string_view name = e->text_view();
      auto bang = name.rfind('!');
      if (bang != std::string_view::npos) {
        out += quote_sheet(name.substr(0, bang));
        out += name.substr(bang);
      } else {
        // A name the parser took from its "_xleta." form may not read back
        // as a name when written bare (a cell, a number, a truth value).
        if (!bare_name_reads_back(name) && printer_upper_invariant(name)) out += "_xleta.";
        out += name;
      }
      return;
    }
    case Kind::StructRef:
      out += write_struct_ref(*e->sref, true);
      return;
    case Kind::Unary: {
      const Expr& operand = e->children[0];
      switch (e->unop.kind) {
        case ast::UnOpKind::Percent:
          write_before_tight(out, operand, ctx);
          out += '%';
          return;
        case ast::UnOpKind::Spill:
          write_at(out, operand, ctx);
          if (operand.kind != Kind::Error) out += '#';
          return;
        case ast::UnOpKind::Trim: {
          std::string_view sep = ast::trim_text(e->unop.trim);
          if (operand.kind == Kind::Error) {
            write_at(out, operand, ctx);
          } else if (operand.kind == Kind::Ref &&
                     operand.ref->area.kind != ast::RefArea::Kind::Cell) {
            write_ref(out, *operand.ref, ctx, sep);
          } else if (operand.kind == Kind::Binary && operand.binop == ast::BinOp::Range) {
            const std::size_t from = out.size();
            write_before_tight(out, operand.children[0], ctx);
            const std::size_t lend = out.size();
            const bool chained = is_range_chain(operand.children[0]);
            const std::size_t seg = chained ? ctx.tail_start : from;
            const Expr& last = chained ? *ctx.tail : operand.children[0];
            std::size_t right_at = lend + sep.size();
            if (join_range(out, seg, sep, e->unop.trim, last, operand.children[1], ctx,
                           &right_at)) {
              ctx.tail = &operand.children[1];
              ctx.tail_start = right_at;
            } else {
              // A right side that cannot follow the trim's dot: the file form
              // of the operator reads back as the same trim. The two sides
              // are written once only, so nested trims cost no more.
              const std::string left_text = out.substr(from, lend - from);
              const std::string right_text = out.substr(lend + sep.size());
              out.resize(from);
              static constexpr std::string_view kFileForms[] = {
                  "_xlfn._TRO_LEADING(", "_xlfn._TRO_TRAILING(", "_xlfn._TRO_ALL("};
              out += kFileForms[static_cast<int>(e->unop.trim)];
              const std::size_t inner = out.size();
              out += left_text;
              const std::size_t inner_lend = out.size();
              out += ':';
              out += right_text;
              if (settle_join(out, inner + (seg - from), inner_lend, ":", std::nullopt, last,
                              operand.children[1], ctx, nullptr, false, true)) {
                out += ')';
                ctx.tail = e;
                ctx.tail_start = from;
              } else {
                // Nor does the file form read back (a name after a sheet that
                // is a number outside a range): the trim with the sheet
                // unquoted may.
                out.resize(from);
                out += left_text;
                out += sep;
                out += right_text;
                right_at = lend + sep.size();
                if (!settle_join(out, seg, lend, sep, e->unop.trim, last, operand.children[1], ctx,
                                 &right_at, true)) {
                  right_at = lend + sep.size();
                }
                ctx.tail = &operand.children[1];
                ctx.tail_start = right_at;
              }
            }
          } else {
            std::string n = std::to_string(ast::trim_number(e->unop.trim));
            out += "TRIMRANGE(";
            write_at(out, operand, ctx);
            out += "," + n + "," + n + ")";
          }
          return;
        }
        default:
          return;  // prefix operators were written above
      }
    }
    case Kind::Binary: {
      // Walk down the left spine so long chains cost no recursion.
      std::vector<const Expr*> spine;
      const Expr* left = e;
      while (left->kind == Kind::Binary) {
        spine.push_back(left);
        left = &left->children[0];
      }
      // Where the operand written last begins: a range operator looks at the
      // end of that operand only.
      std::size_t operand_start = out.size();
      auto tight = [](const Expr* node) { return ast::precedence(node->binop) >= 60; };
      if (tight(spine.back())) {
        write_before_tight(out, *left, ctx);
      } else {
        write_at(out, *left, ctx);
      }
      const Expr* before = left;
      if (is_range_chain(*left)) {
        before = ctx.tail;
        operand_start = ctx.tail_start;
      }
      for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
        const Expr& right = (*it)->children[1];
        const bool tight_after = it + 1 != spine.rend() && tight(*(it + 1));
        if ((*it)->binop == ast::BinOp::Range) {
          join_range(out, operand_start, ":", std::nullopt, *before, right, ctx, &operand_start,
                     tight_after);
        } else {
          out += ast::bin_op_text((*it)->binop);
          operand_start = out.size();
          if (tight_after) {
            write_before_tight(out, right, ctx);
          } else {
            write_at(out, right, ctx);
          }
        }
        before = &right;
      }
      ctx.tail = before;
      ctx.tail_start = operand_start;
      return;
    }
    case Kind::Call:
      out += call_name_prefix(e->text_view());
      out += e->text_view();
      write_list(out, e->children, 0, ctx);
      return;
    case Kind::Invoke:
      write_at(out, e->children[0], ctx);
      write_list(out, e->children, 1, ctx);
      return;
    case Kind::Missing:
      return;
    case Kind::Paren:
      out += '(';
      write_at(out, e->children[0], ctx);
      out += ')';
      return;
  }
}

}  // namespace

bool needs_quotes(std::string_view name) {
  if (name.empty()) return true;
  if (name[0] >= '0' && name[0] <= '9') return true;
  // A point before a digit would begin a number.
  if (name[0] == '.' && name.size() > 1 && name[1] >= '0' && name[1] <= '9') return true;
  const bool ascii = std::all_of(name.begin(), name.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    for (char c : name) {
      const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      if (!alnum && c != '.' && c != '_') return true;
    }
  }
  for (const auto& ch : ascii ? std::vector<detail::Char>{} : detail::decode(name)) {
    char32_t c = ch.c;
    if (c == '.' || c == '_') continue;
    if (c < 0x80) {
      bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      if (!alnum) return true;
    } else if (!detail::is_unicode_alnum(c)) {
      return true;
    }
  }
  auto a1 = cellwright_core::addr::parse_a1_prefix(name);
  if (a1 && a1->rest.empty()) return true;
  return plv_base::ascii::iequal(name, "TRUE") || plv_base::ascii::iequal(name, "FALSE");
}

std::string quote_sheet(std::string_view name) {
  if (!needs_quotes(name)) return std::string(name);
  return "'" + apostrophes_doubled(name) + "'";
}

std::string sheet_prefix(const ast::Reference& r) {
  std::string out;
  append_sheet_prefix(out, r.sheet);
  return out;
}

std::string anchor_a1(const ast::Anchor& a) {
  std::string out;
  append_anchor_a1(out, a);
  return out;
}

std::string range_a1(const ast::Reference& r, std::string_view sep) {
  std::string out;
  append_range_a1(out, r.sheet, r.area, sep);
  return out;
}

std::string r1c1_part(char letter, std::uint32_t index, bool absolute, std::uint32_t base) {
  std::string out(1, letter);
  if (absolute) return out + std::to_string(std::uint64_t{index} + 1);
  if (index == base) return out;
  std::int64_t d = static_cast<std::int64_t>(index) - static_cast<std::int64_t>(base);
  return out + "[" + std::to_string(d) + "]";
}

std::string anchor_r1c1(const ast::Anchor& a, std::uint32_t base_row, std::uint32_t base_col) {
  return r1c1_part('R', a.row, a.row_abs, base_row) + r1c1_part('C', a.col, a.col_abs, base_col);
}

std::string range_r1c1(const ast::Reference& r, std::uint32_t base_row, std::uint32_t base_col,
                       std::string_view sep) {
  std::string out = sheet_prefix(r);
  const auto& ar = r.area;
  auto pair = [&](const std::string& a, const std::string& b) {
    if (a == b && sep == ":") {
      out += a;
    } else {
      out += a;
      out += sep;
      out += b;
    }
  };
  switch (ar.kind) {
    case ast::RefArea::Kind::Cell:
      out += anchor_r1c1(ar.a, base_row, base_col);
      break;
    case ast::RefArea::Kind::Area:
      out += anchor_r1c1(ar.a, base_row, base_col);
      out += sep;
      out += anchor_r1c1(ar.b, base_row, base_col);
      break;
    case ast::RefArea::Kind::Rows:
      pair(r1c1_part('R', ar.first, ar.first_abs, base_row),
           r1c1_part('R', ar.last, ar.last_abs, base_row));
      break;
    case ast::RefArea::Kind::Cols:
      pair(r1c1_part('C', ar.first, ar.first_abs, base_col),
           r1c1_part('C', ar.last, ar.last_abs, base_col));
      break;
  }
  return out;
}

namespace {

std::string struct_ref_form(const ast::StructRef& s, bool shorthand, bool items_only) {
  std::string out = s.table;
  const auto& items = s.specifiers;
  auto bracketed = [](ast::TableSpecifier t) {
    return "[" + std::string(ast::specifier_text(t)) + "]";
  };
  bool only_this_row = items.size() == 1 && items[0] == ast::TableSpecifier::ThisRow;
  auto join_items = [&](std::vector<std::string> parts) {
    std::string r = "[";
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (i) r += ',';
      r += parts[i];
    }
    return r + "]";
  };
  std::vector<std::string> parts;
  for (auto t : items) parts.push_back(bracketed(t));
  if (items_only) {
    if (s.first_column) {
      std::string columns = "[" + escape_column(*s.first_column) + "]";
      if (s.last_column) columns += ":[" + escape_column(*s.last_column) + "]";
      parts.push_back(std::move(columns));
    }
    return out + join_items(parts);
  }
  if (!s.first_column) {
    if (items.empty()) return out + "[]";
    if (only_this_row && shorthand) return out + "[@]";
    if (items.size() == 1) return out + bracketed(items[0]);
    return out + join_items(parts);
  }
  const std::string& c1 = *s.first_column;
  if (!s.last_column) {
    if (items.empty()) {
      bool padded = !c1.empty() && (plv_base::ascii::is_c_space(c1.front()) ||
                                    plv_base::ascii::is_c_space(c1.back()));
      return out + (padded ? "[[" + escape_column(c1) + "]]" : "[" + escape_column(c1) + "]");
    }
    if (only_this_row && shorthand) {
      bool special = c1.find_first_of(" #',:[]") != std::string::npos;
      return out + (special ? "[@[" + escape_column(c1) + "]]" : "[@" + escape_column(c1) + "]");
    }
    parts.push_back("[" + escape_column(c1) + "]");
    return out + join_items(parts);
  }
  parts.push_back("[" + escape_column(c1) + "]:[" + escape_column(*s.last_column) + "]");
  return out + join_items(parts);
}

}  // namespace

std::string write_struct_ref(const ast::StructRef& s, bool shorthand) {
  auto reads_back = [&](const std::string& out) {
    const std::string_view written = std::string_view(out).substr(s.table.size());
    if (written.size() < 2) return false;
    auto back = parser::parse_struct(s.table, written.substr(1, written.size() - 2));
    const auto* r = std::get_if<ast::StructRef>(&back);
    return r && *r == s;
  };
  std::string out = struct_ref_form(s, shorthand, false);
  if (reads_back(out)) return out;
  // The short forms do not hold for every column name: the this-row
  // shorthand trims a bare column ("[@ x]"), and a lone column that is empty
  // or begins with "@" reads as something else. The shorthand with the
  // column in brackets, or else the form with every part in its own
  // brackets, holds.
  if (shorthand && s.specifiers.size() == 1 && s.specifiers[0] == ast::TableSpecifier::ThisRow &&
      s.first_column && !s.last_column) {
    out = s.table + "[@[" + escape_column(*s.first_column) + "]]";
    if (reads_back(out)) return out;
  }
  return struct_ref_form(s, shorthand, true);
}

}  // namespace cellwright_formula::printer
