#include "cellwright_formula/printer.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "cellwright_core/cell_ref.h"
#include "cellwright_core/number_text.h"
#include "cellwright_formula/shared_tree.h"
#include "utf8.h"

namespace cellwright_formula::printer {
namespace {

using ast::Expr;
using ast::Kind;

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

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

bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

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

void append_range_a1(std::string& out, const ast::SheetSel& sheet, const ast::RefArea& ar, std::string_view sep) {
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
};

void write_at(std::string& out, const Expr& start, const Ctx& ctx);

void write_ref(std::string& out, const ast::Reference& r, const Ctx& ctx, std::string_view separator) {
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

void write_list(std::string& out, const std::vector<Expr>& items, std::size_t from, const Ctx& ctx) {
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

std::string print_at(const Expr& shared, shared_tree::Origin origin, std::size_t expected) {
  std::string out;
  out.reserve(expected);
  write_at(out, shared, Ctx{std::nullopt, origin});
  return out;
}

void write_expr(std::string& out, const Expr& expr, std::optional<Base> base) { write_at(out, expr, Ctx{base, std::nullopt}); }

namespace {

bool word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '$' || c == '.' ||
         c == '_' || c == '?' || c == '\\' || static_cast<unsigned char>(c) >= 0x80;
}

// Whether the text ends in a number literal: digits that no name or cell
// address runs into.
bool ends_in_number(const std::string& out) {
  std::size_t i = out.size();
  while (i > 0 && out[i - 1] >= '0' && out[i - 1] <= '9') --i;
  return i < out.size() && (i == 0 || !word_char(out[i - 1]));
}

// A range between two number literals ("9" : "9") is not the row range 9:9:
// written without a gap it would read back as one. The space after the colon
// is not an operator, so the text still reads back as the same two numbers.
void keep_apart(std::string& out, std::size_t right) {
  if (right < out.size() && ((out[right] >= '0' && out[right] <= '9') || out[right] == '$' || out[right] == '.')) {
    out.insert(right, 1, ' ');
  }
}

void write_at(std::string& out, const Expr& start, const Ctx& ctx) {
  const Expr* e = &start;
  // Runs of prefix operators are written in a loop.
  while (e->kind == Kind::Unary &&
         (e->unop.kind == ast::UnOpKind::Neg || e->unop.kind == ast::UnOpKind::Pos ||
          e->unop.kind == ast::UnOpKind::At)) {
    out += e->unop.kind == ast::UnOpKind::Neg ? '-' : e->unop.kind == ast::UnOpKind::Pos ? '+' : '@';
    e = &e->children[0];
  }
  switch (e->kind) {
    case Kind::Number:
      out += cellwright_core::value::number_to_text(e->number);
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
          write_at(out, operand, ctx);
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
          } else if (operand.kind == Kind::Ref && operand.ref->area.kind != ast::RefArea::Kind::Cell) {
            write_ref(out, *operand.ref, ctx, sep);
          } else if (operand.kind == Kind::Binary && operand.binop == ast::BinOp::Range) {
            const std::size_t from = out.size();
            write_at(out, operand.children[0], ctx);
            // A left side ending in "." would swallow the trim's own dot into
            // one longer name when read back, and one ending in digits would
            // take the dot as its decimal point or join the right side into
            // a row range; a space before the operator keeps them apart (a
            // space after it would leave the dot to the number).
            // A name before a leading "." would take the dot as its own.
            const bool has_left = out.size() > from;
            const bool name_before =
                has_left && sep.front() == '.' && operand.children[0].kind != Kind::Ref && word_char(out.back());
            if (has_left && (out.back() == '.' || ends_in_number(out) || name_before)) out += ' ';
            out += sep;
            const std::size_t right = out.size();
            write_at(out, operand.children[1], ctx);
            // A right side beginning with "." would join a colon before it.
            if (right < out.size() && out[right] == '.' && sep.back() == ':') out.insert(right, 1, ' ');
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
      write_at(out, *left, ctx);
      for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
        const bool range = (*it)->binop == ast::BinOp::Range;
        const bool digits = range && ends_in_number(out);
        // A name ending in "." before the colon, or one beginning with "."
        // after it, would read back as a trim operator.
        if (range && !out.empty() && out.back() == '.') out += ' ';
        out += ast::bin_op_text((*it)->binop);
        const std::size_t right = out.size();
        write_at(out, (*it)->children[1], ctx);
        if (digits) {
          keep_apart(out, right);
        } else if (range && right < out.size() &&
                   (out[right] == '.' || (out[right] != '\'' && (*it)->children[1].kind == Kind::Ref &&
                                          out.find('!', right) != std::string::npos))) {
          // An unquoted sheet name after the colon would read back as the
          // end of a sheet range ("J5:Data!A1" as the sheets J5 to Data).
          out.insert(right, 1, ' ');
        }
      }
      return;
    }
    case Kind::Call:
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
  const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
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
  return iequals(name, "TRUE") || iequals(name, "FALSE");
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
      pair(r1c1_part('R', ar.first, ar.first_abs, base_row), r1c1_part('R', ar.last, ar.last_abs, base_row));
      break;
    case ast::RefArea::Kind::Cols:
      pair(r1c1_part('C', ar.first, ar.first_abs, base_col), r1c1_part('C', ar.last, ar.last_abs, base_col));
      break;
  }
  return out;
}

std::string write_struct_ref(const ast::StructRef& s, bool shorthand) {
  std::string out = s.table;
  const auto& items = s.specifiers;
  auto bracketed = [](ast::TableSpecifier t) { return "[" + std::string(ast::specifier_text(t)) + "]"; };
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
  if (!s.first_column) {
    if (items.empty()) return out + "[]";
    if (only_this_row && shorthand) return out + "[@]";
    if (items.size() == 1) return out + bracketed(items[0]);
    return out + join_items(parts);
  }
  const std::string& c1 = *s.first_column;
  if (!s.last_column) {
    if (items.empty()) {
      bool padded = !c1.empty() && (is_ws(c1.front()) || is_ws(c1.back()));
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

}  // namespace cellwright_formula::printer
