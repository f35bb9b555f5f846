/*
 * Turns formula text into an ast::Expr tree, or an error with a message and position. parse_syntax
 * drops a leading =, checks the length and has the text split into tokens; parse_tokens then
 * removes spaces that are no operator and runs Parser over the rest. Parser climbs operator
 * precedence: expr loops over operators, prefix reads operands, and the two recurse through
 * arguments and parentheses. Tokens are read strictly forward and their contents may be moved out,
 * so a token vector can be parsed only once.
 */
#include "cellwright_formula/parser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cellwright_core/cell_ref.h"
#include "cellwright_formula/file_names.h"
#include "cellwright_formula/input.h"
#include "plv_base/ascii.h"
#include "plv_base/result.h"
#include "plv_base/utf8.h"
#include "utf8.h"

namespace cellwright_formula::parser {
namespace {

using ast::BinOp;
using ast::Expr;
using ast::Kind;
using lexer::Tok;
using lexer::TokKind;
using lexer::Token;

template <typename T>
using Result = plv_base::Result<T, ParseError>;

// Matches without regard to case but exactly in spacing, so callers trim first: #this row is
// found, while two spaces inside it are not.
std::optional<ast::TableSpecifier> special_item(std::string_view trimmed) {
  static constexpr std::pair<std::string_view, ast::TableSpecifier> kItems[] = {
      {"#All", ast::TableSpecifier::All},         {"#Data", ast::TableSpecifier::Data},
      {"#Headers", ast::TableSpecifier::Headers}, {"#Totals", ast::TableSpecifier::Totals},
      {"#This Row", ast::TableSpecifier::ThisRow},
  };
  for (const auto& [text, spec] : kItems) {
    if (plv_base::ascii::iequal(trimmed, text)) return spec;
  }
  return std::nullopt;
}

std::string unexpected_in_struct(std::string_view text) {
  return "unexpected `" + std::string(text) + "` in structured reference";
}

// Both alternatives are strings, so the index carries the meaning: 0 is the unescaped name, 1 an
// error message. A quote makes the next character literal, so Qty'# gives Qty# and '' gives one
// quote. A bracket without a quote before it is refused.
std::variant<std::string, std::string> unescape_column(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c == '\'') {
      if (i + 1 < name.size()) out += name[++i];
      continue;
    }
    if (c == '[' || c == ']') return std::variant<std::string, std::string>(std::in_place_index<1>, unexpected_in_struct(name));
    out += c;
  }
  return std::variant<std::string, std::string>(std::in_place_index<0>, std::move(out));
}

// Serves a single parse: pos_ only moves forward, and depth_ is not restored after an error. The
// token vector is held by reference and must not be resized meanwhile, because methods keep
// references to tokens across further calls to next().
class Parser {
 public:
  Parser(std::vector<Token>& tokens, bool localized) : tokens_(tokens), localized_(localized) {}

  const Token& current() const { return pos_ < tokens_.size() ? tokens_[pos_] : eof_; }
  bool past_end() const { return pos_ >= tokens_.size(); }

  // The token taken; parsing may move its payload out.
  Tok& next() {
    // Running out yields an empty token, not a failure, so callers need no bounds check. It is
    // reset each time because callers get it by mutable reference.
    if (pos_ >= tokens_.size()) {
      eof_ = Token{};
      return eof_.tok;
    }
    return tokens_[pos_++].tok;
  }

  ParseError err(std::string message) const {
    // Points at the token not yet taken, or 0 when none is left; to report an earlier one, save
    // its start before next(), as the Word case does.
    return {std::move(message), past_end() ? 0 : tokens_[pos_].start};
  }

  // Reads an operand, then absorbs operators that bind at least as tightly as min_strength.
  // in_parens says whether a comma is the union operator; it is false for function arguments,
  // where a comma separates.
  Result<Expr> expr(unsigned min_strength, bool in_parens) {
    // Bounds the recursion, and so the stack, on deeply nested input. Error returns skip the
    // matching decrement, since an error ends the whole parse.
    if (++depth_ > kMaxDepth) return err("formula is nested too deeply");
    PLV_TRY(left, prefix(in_parens));
    std::size_t postfix = 0;
    while (true) {
      const Tok& t = current().tok;
      if (t.kind == TokKind::Op && t.text == "%") {
        // With 70 for percent, -A1% is -(A1%) because unary minus asks for 60, and @A1% is (@A1)%
        // because @ asks for 95.
        if (min_strength > 70) break;
        // A percent sign or call wraps left one level deeper without adding to depth_, so a run
        // such as 1%%%% has to be counted apart.
        if (depth_ + postfix + 1 > kMaxDepth) return err("formula is nested too deeply");
        next();
        left = Expr::make_unary({ast::UnOpKind::Percent, ast::TrimKind::Leading}, std::move(left));
        ++postfix;
        continue;
      }
      // A parenthesis directly after one of these calls it, as in LAMBDA(x,x+1)(2), with no
      // strength test, so the call binds first. After other operands, such as a number, the
      // parenthesis stays unread and the parse fails.
      if (t.kind == TokKind::LParen &&
          (left.kind == Kind::Name || left.kind == Kind::Call || left.kind == Kind::Invoke ||
           left.kind == Kind::Paren)) {
        if (depth_ + postfix + 1 > kMaxDepth) return err("formula is nested too deeply");
        next();
        PLV_TRY(arguments, args());
        left = Expr::make_invoke(std::move(left), std::move(arguments));
        ++postfix;
        continue;
      }
      if (t.kind == TokKind::Trim) {
        if (min_strength > 90) break;
        ast::TrimKind kind = t.trim;
        next();
        PLV_TRY(right, expr(91, in_parens));
        left = Expr::make_unary({ast::UnOpKind::Trim, kind},
                                combine(BinOp::Range, std::move(left), std::move(right)));
        continue;
      }
      std::optional<BinOp> op = binary_op(t, in_parens);
      if (!op) break;
      unsigned strength = ast::precedence(*op);
      if (min_strength > strength) break;
      next();
      // Asking for one more than strength makes equal operators group from the left: in 8-3-2 the
      // right side stops at the second minus, left becomes 8-3, and the loop then builds (8-3)-2.
      PLV_TRY(right, expr(strength + 1, in_parens));
      left = combine(*op, std::move(left), std::move(right));
    }
    --depth_;
    return left;
  }

  Result<Expr> prefix(bool in_parens) {
    Tok& t = next();
    switch (t.kind) {
      case TokKind::Number:
        return Expr::make_number(t.number);
      case TokKind::Text:
        return Expr::make_text(std::move(t.text));
      case TokKind::Bool:
        return Expr::make_bool(t.flag);
      case TokKind::Error:
        return Expr::make_error(t.error);
      case TokKind::Word: {
        // A table name followed by brackets, as in Sales[Qty]. A word that reads as a cell is no
        // table, so in A1[Qty] the brackets stay unread and the parse fails.
        if (current().tok.kind == TokKind::Struct && !word_is_cell(t.text)) {
          std::size_t at = current().start;
          Tok& s = next();
          auto r = parse_struct(t.text, s.text);
          if (auto* msg = std::get_if<std::string>(&r)) return ParseError{*msg, at};
          return Expr::make_struct(std::get<ast::StructRef>(std::move(r)));
        }
        return reference_from_word(ast::SheetSel::current(), t.text);
      }
      case TokKind::Sheet: {
        // No sheet name holds a bracket: '[1]My sheet'!A1 is a file's reference into the
        // other workbook its links list first, which does not parse, as [1]Sheet1!A1 does not.
        if (names_book_index(t.text)) return err("a reference into another workbook");
        ast::SheetSel sel = t.last_sheet ? ast::SheetSel::span(t.text, *t.last_sheet)
                                         : ast::SheetSel::one(t.text);
        Tok& w = next();
        if (w.kind == TokKind::Error && w.error == ast::CellError::Ref) {
          return Expr::make_error(ast::CellError::Ref);
        }
        if (w.kind == TokKind::Word) return reference_from_word(std::move(sel), w.text);
        return err("expected a reference after the sheet name, found " + describe(w));
      }
      case TokKind::Func: {
        std::string name = normalize_function_name(t.text);
        // Only localized text, where a point is no decimal point, spells such a name; written
        // back as a formula is stored, it would read as a number, so the saved formula would
        // not be the one entered.
        if (name.size() > 1 && name[0] == '.' && plv_base::ascii::is_digit(name[1])) {
          return err("a function name cannot begin with a point and a digit");
        }
        PLV_TRY(arguments, args());
        if (arguments.size() == 1) {
          // Function spellings of operators become the nodes the operators make, so SINGLE(A1) and
          // @A1 give equal trees. With another argument count the name stays an ordinary call.
          if (name == "SINGLE") {
            return Expr::make_unary({ast::UnOpKind::At, ast::TrimKind::Leading}, std::move(arguments[0]));
          }
          if (name == "ANCHORARRAY" && arguments[0].kind == Kind::Ref &&
              arguments[0].ref->area.kind == ast::RefArea::Kind::Cell) {
            return Expr::make_unary({ast::UnOpKind::Spill, ast::TrimKind::Leading}, std::move(arguments[0]));
          }
          static constexpr std::pair<std::string_view, ast::TrimKind> kTrims[] = {
              {"_TRO_ALL", ast::TrimKind::All},
              {"_TRO_LEADING", ast::TrimKind::Leading},
              {"_TRO_TRAILING", ast::TrimKind::Trailing},
          };
          for (const auto& [fname, kind] : kTrims) {
            if (name == fname) {
              return Expr::make_unary({ast::UnOpKind::Trim, kind}, std::move(arguments[0]));
            }
          }
        }
        return Expr::make_call(std::move(name), std::move(arguments));
      }
      case TokKind::Struct: {
        auto r = parse_struct("", t.text);
        if (auto* msg = std::get_if<std::string>(&r)) return err(*msg);
        return Expr::make_struct(std::get<ast::StructRef>(std::move(r)));
      }
      case TokKind::Op:
        if (t.text == "+" || t.text == "-" || t.text == "@") {
          ast::UnOpKind kind = t.text == "+"   ? ast::UnOpKind::Pos
                               : t.text == "-" ? ast::UnOpKind::Neg
                                               : ast::UnOpKind::At;
          PLV_TRY(operand, expr(kind == ast::UnOpKind::At ? 95 : 60, in_parens));
          return Expr::make_unary({kind, ast::TrimKind::Leading}, std::move(operand));
        }
        break;
      case TokKind::LParen: {
        // Strength 0 starts afresh inside, and commas here are unions: SUM((A1,B1)) passes one
        // argument, SUM(A1,B1) two.
        PLV_TRY(inner, expr(0, true));
        if (current().tok.kind != TokKind::RParen) {
          Tok rp;
          rp.kind = TokKind::RParen;
          return err("expected " + describe(rp) + ", found " + describe(current().tok));
        }
        next();
        return Expr::make_paren(std::move(inner));
      }
      case TokKind::LBrace:
        return array();
      default:
        break;
    }
    return err("unexpected " + describe(t));
  }

  // Reads up to and including the closing parenthesis. The opening one must already be taken; the
  // Func token stands for name and parenthesis together.
  Result<std::vector<Expr>> args() {
    std::vector<Expr> out;
    if (current().tok.kind == TokKind::RParen) {
      next();
      return out;
    }
    while (true) {
      TokKind k = current().tok.kind;
      // An empty place counts as an argument: F(,) gives two missing ones and F(1,) gives 1 and a
      // missing one, while F() was handled above and gives none.
      if (k == TokKind::RParen || k == TokKind::Comma) {
        out.push_back(Expr::make_missing());
      } else {
        PLV_TRY(arg, expr(0, false));
        out.push_back(std::move(arg));
      }
      Tok& t = next();
      if (t.kind == TokKind::Comma) continue;
      if (t.kind == TokKind::RParen) {
        if (out.size() > kMaxArgs) return err("too many arguments");
        return out;
      }
      return err("expected `,` or `)`, found " + describe(t));
    }
  }

  // Decides what a word means from the sheet and the tokens after it: a cell, an area, whole
  // columns or rows, and lastly a name. The word is already taken, so pos_ stands on the range
  // operator, if there is one, and the operand behind it is only looked at until both ends fit.
  Result<Expr> reference_from_word(ast::SheetSel sheet, const std::string& word) {
    const Tok& op = current().tok;
    bool range_op = op.kind == TokKind::Colon || op.kind == TokKind::Trim;
    std::optional<ast::TrimKind> trim;
    if (op.kind == TokKind::Trim) trim = op.trim;
    std::optional<std::string> second;
    bool second_is_word = false;
    if (range_op && pos_ + 1 < tokens_.size()) {
      const Tok& s = tokens_[pos_ + 1].tok;
      if (s.kind == TokKind::Word) {
        // Copied, because if no area results this token will be parsed again in its own right.
        second = s.text;
        second_is_word = true;
      } else if (s.kind == TokKind::Number && s.number >= 1 && std::floor(s.number) == s.number &&
                 s.number < 1e16) {
        // A row end without a dollar sign may arrive as a number, as the 3 in $1:3, so it is
        // turned back into digits. Whole values below 1e16 need at most 16 digits, which fit the
        // buffer.
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", s.number);
        second = buf;
      }
    }
    auto wrap = [&](Expr e) {
      if (trim) return Expr::make_unary({ast::UnOpKind::Trim, *trim}, std::move(e));
      return e;
    };
    if (auto a = word_is_cell(word)) {
      if (range_op && second_is_word) {
        if (auto b = word_is_cell(*second)) {
          pos_ += 2;
          return wrap(Expr::make_ref({std::move(sheet), ast::RefArea::area(*a, *b)}));
        }
      }
      // Either no range follows or its far end is no plain cell, as in A1:INDEX(B:B,3). The
      // operator then stays unread for expr, which joins the two sides.
      Expr r = Expr::make_ref({std::move(sheet), ast::RefArea::cell(*a)});
      if (current().tok.kind == TokKind::Op && current().tok.text == "#") {
        next();
        return Expr::make_unary({ast::UnOpKind::Spill, ast::TrimKind::Leading}, std::move(r));
      }
      return r;
    }
    // Both ends must be of one kind: columns are tried first, then rows, and a mix such as B:5
    // falls through to the name handling.
    if (range_op && second) {
      auto c1 = word_is_cols(word);
      auto c2 = word_is_cols(*second);
      if (c1 && c2) {
        pos_ += 2;
        return wrap(Expr::make_ref(
            {std::move(sheet), ast::RefArea::cols(c1->first, c2->first, c1->second, c2->second)}));
      }
      auto r1 = word_is_row(word);
      auto r2 = word_is_row(*second);
      if (r1 && r2) {
        pos_ += 2;
        return wrap(Expr::make_ref(
            {std::move(sheet), ast::RefArea::rows(r1->first, r2->first, r1->second, r2->second)}));
      }
    }
    // No reference fits, so the word can only be a name. A single sheet becomes part of its text,
    // as Sheet1!Total, but a span of sheets takes no names.
    switch (sheet.kind) {
      case ast::SheetSel::Kind::One:
        return Expr::make_name(sheet.first + "!" + word);
      case ast::SheetSel::Kind::Span:
        return err("invalid 3-D reference");
      case ast::SheetSel::Kind::Current:
        break;
    }
    if (!word.empty() && word[0] >= '0' && word[0] <= '9') return err("unexpected `" + word + "`");
    if (word.size() >= 7 &&
        plv_base::ascii::iequal(std::string_view(word).substr(0, 7), "_xleta.")) {
      return Expr::make_name(plv_base::ascii::upper(std::string_view(word).substr(7)));
    }
    return Expr::make_name(word);
  }

  // Reads after the opening brace, alternating one constant and one separator. {} and {1,}
  // therefore fail, since a closing brace turns up where a constant is due.
  Result<Expr> array() {
    std::vector<std::vector<Expr>> rows(1);
    while (true) {
      Tok& t = next();
      switch (t.kind) {
        case TokKind::Number:
          rows.back().push_back(Expr::make_number(t.number));
          break;
        case TokKind::Text:
          rows.back().push_back(Expr::make_text(std::move(t.text)));
          break;
        case TokKind::Bool:
          rows.back().push_back(Expr::make_bool(t.flag));
          break;
        case TokKind::Error:
          rows.back().push_back(Expr::make_error(t.error));
          break;
        default: {
          if (t.kind == TokKind::Op && (t.text == "+" || t.text == "-")) {
            // A sign belongs to the number itself here: {-1} holds the number -1, where a formula
            // outside braces would hold a negation.
            Tok& n = next();
            if (n.kind != TokKind::Number) {
              return err("expected a number in array, found " + describe(n));
            }
            rows.back().push_back(Expr::make_number(t.text == "-" ? -n.number : n.number));
            break;
          }
          if (localized_ && t.kind == TokKind::Word) {
            if (auto b = input::boolean_alias(t.text)) {
              rows.back().push_back(Expr::make_bool(*b));
              break;
            }
          }
          return err("array constants may only contain constants, found " + describe(t));
        }
      }
      Tok& sep = next();
      if (sep.kind == TokKind::Comma) continue;
      if (sep.kind == TokKind::Semicolon) {
        rows.emplace_back();
        continue;
      }
      if (sep.kind == TokKind::RBrace) break;
      return err("expected `,`, `;` or `}`, found " + describe(sep));
    }
    // Each row is measured against the first, so {1,2;3} is refused.
    for (const auto& row : rows) {
      if (row.size() != rows.front().size()) return err("array rows must have the same length");
    }
    return Expr::make_array(std::move(rows));
  }

 private:
  static std::optional<BinOp> binary_op(const Tok& t, bool in_parens) {
    switch (t.kind) {
      case TokKind::Colon:
        return BinOp::Range;
      case TokKind::Space:
        return BinOp::Intersect;
      // Outside parentheses a comma ends the expression and is left to args or to the end check in
      // parse_tokens.
      case TokKind::Comma:
        if (in_parens) return BinOp::Union;
        return std::nullopt;
      case TokKind::Op: {
        static constexpr std::pair<std::string_view, BinOp> kOps[] = {
            {"+", BinOp::Add}, {"-", BinOp::Sub}, {"*", BinOp::Mul},  {"/", BinOp::Div},
            {"^", BinOp::Pow}, {"&", BinOp::Concat}, {"=", BinOp::Eq}, {"<", BinOp::Lt},
            {">", BinOp::Gt},  {"<=", BinOp::Le}, {">=", BinOp::Ge}, {"<>", BinOp::Ne},
        };
        for (const auto& [text, op] : kOps) {
          if (t.text == text) return op;
        }
        return std::nullopt;
      }
      default:
        return std::nullopt;
    }
  }

  std::vector<Token>& tokens_;
  bool localized_;
  std::size_t pos_ = 0;
  std::size_t depth_ = 0;
  Token eof_{};
};

// A space is an intersection only between a token that can end a reference and one that can start
// one: it survives in A1:A9 A5:C5 but not in A1 + B2.
bool space_survives(TokKind before, TokKind after) {
  bool left = before == TokKind::Error || before == TokKind::Word || before == TokKind::Struct ||
              before == TokKind::RParen;
  bool right = after == TokKind::Error || after == TokKind::Word || after == TokKind::Sheet ||
               after == TokKind::Func || after == TokKind::LParen;
  return left && right;
}

}  // namespace

ParseResult parse_syntax(std::string_view text, bool localized) {
  if (!text.empty() && text[0] == '=') text.remove_prefix(1);
  PLV_TRY(too_long(text));
  lexer::ScratchTokens tokens;
  if (auto lexed = lexer::tokenize_into(text, localized, tokens.get()); !lexed.ok())
    return ParseError{lexed.error().message, lexed.error().position};
  return parse_tokens(tokens.get(), localized);
}

plv_base::Result<void, ParseError> too_long(std::string_view text) {
  // A UTF-8 character takes at least one byte, so a byte count within the limit settles it, and
  // the slower character count runs only for longer text.
  if (text.size() > kMaxFormulaChars && plv_base::utf8::char_count(text) > kMaxFormulaChars) {
    return ParseError{"formula is longer than " + std::to_string(kMaxFormulaChars) + " characters", 0};
  }
  return {};
}

ParseResult parse_tokens(std::vector<Token>& tokens, bool localized) {
  // Spaces stay only where they are the intersection operator.
  const bool spaced =
      std::any_of(tokens.begin(), tokens.end(), [](const Token& t) { return t.tok.kind == TokKind::Space; });
  if (spaced) {
    std::size_t kept = 0;
    // Compacts in place: kept is the next free slot and never passes i. A space is judged by the
    // last token kept and the one right after it, so of several in a row only the last can stay,
    // and spaces at either end go.
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      if (tokens[i].tok.kind == TokKind::Space) {
        if (kept == 0 || i + 1 >= tokens.size()) continue;
        if (!space_survives(tokens[kept - 1].tok.kind, tokens[i + 1].tok.kind)) continue;
      }
      if (kept != i) tokens[kept] = std::move(tokens[i]);
      ++kept;
    }
    tokens.resize(kept);
  }
  Parser p(tokens, localized);
  auto r = p.expr(0, false);
  if (auto* e = std::get_if<ParseError>(&r)) return *e;
  if (p.current().tok.kind != TokKind::Eof) return p.err("unexpected " + describe(p.current().tok));
  return std::get<Expr>(std::move(r));
}

bool names_book_index(std::string_view sheet) {
  std::size_t j = 1;
  while (j < sheet.size() && plv_base::ascii::is_digit(sheet[j])) ++j;
  return !sheet.empty() && sheet[0] == '[' && j > 1 && j < sheet.size() && sheet[j] == ']';
}

std::string normalize_function_name(std::string_view name) {
  std::string up = plv_base::ascii::upper(name);
  // The longest prefix is tried first; otherwise _XLFN._XLWS.SORT would match _XLFN. and leave
  // _XLWS.SORT.
  for (std::string_view prefix : {"_XLFN._XLWS.", "_XLFN.", "_XLWS."}) {
    if (up.rfind(prefix, 0) != 0) continue;
    std::string rest = up.substr(prefix.size());
    if (file_names::prefix_dropped(rest)) return rest;
    // A function this program does not spell with a prefix (one newer than it) keeps the
    // prefix as a file writes it: without it, the saved file would call an unknown function.
    return plv_base::ascii::lower(prefix) + rest;
  }
  // Here the prefix stays, in lower case, with the rest in capitals: _xludf.MyFn gives
  // _xludf.MYFN.
  if (up.rfind("_XLUDF.", 0) == 0) return "_xludf." + up.substr(7);
  return up;
}

Expr combine(BinOp op, Expr left, Expr right) {
  // Two single cells join into one area reference, which takes the sheet of the left cell. If the
  // right cell names a sheet of its own, a Range node keeps both sides.
  if (op == BinOp::Range && left.kind == Kind::Ref && right.kind == Kind::Ref &&
      left.ref->area.kind == ast::RefArea::Kind::Cell &&
      right.ref->area.kind == ast::RefArea::Kind::Cell &&
      right.ref->sheet.kind == ast::SheetSel::Kind::Current) {
    ast::Reference r{std::move(left.ref->sheet), ast::RefArea::area(left.ref->area.a, right.ref->area.a)};
    return Expr::make_ref(std::move(r));
  }
  return Expr::make_binary(op, std::move(left), std::move(right));
}

std::string describe(const Tok& tok) {
  switch (tok.kind) {
    case TokKind::RParen:
      return "`)`";
    case TokKind::Comma:
      return "`,`";
    case TokKind::Eof:
      return "end of formula";
    default:
      return lexer::diagnostic(tok);
  }
}

std::optional<ast::Anchor> word_is_cell(std::string_view word) {
  auto p = cellwright_core::addr::parse_a1_prefix(word);
  // The whole word has to be used up, or a name that merely begins like a cell would be cut short.
  if (!p || !p->rest.empty()) return std::nullopt;
  return ast::Anchor{p->row, p->col, p->row_absolute, p->col_absolute};
}

// Gives the zero-based row and whether a dollar sign came first: $5 gives 4 and true.
std::optional<std::pair<std::uint32_t, bool>> word_is_row(std::string_view word) {
  bool abs = !word.empty() && word[0] == '$';
  while (!word.empty() && word[0] == '$') word.remove_prefix(1);
  // Seven digits reach at most 9999999, so n cannot overflow before the range check.
  if (word.empty() || word.size() > 7) return std::nullopt;
  std::uint32_t n = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (n < 1 || n > cellwright_core::addr::kRowCount) return std::nullopt;
  return std::make_pair(n - 1, abs);
}

std::optional<std::pair<std::uint32_t, bool>> word_is_cols(std::string_view word) {
  bool abs = !word.empty() && word[0] == '$';
  while (!word.empty() && word[0] == '$') word.remove_prefix(1);
  auto col = cellwright_core::addr::letters_to_col(word);
  if (!col) return std::nullopt;
  return std::make_pair(*col, abs);
}

// Reads the text between the outer brackets of a reference; index 0 holds the result, 1 a message.
// It takes bracketed groups, an @ column, a lone # item or a bare column name. Empty text is
// accepted and leaves specifiers and columns unset.
std::variant<ast::StructRef, std::string> parse_struct(std::string table, std::string_view inner) {
  using R = std::variant<ast::StructRef, std::string>;
  auto fail = [](std::string m) { return R(std::in_place_index<1>, std::move(m)); };
  ast::StructRef out;
  out.table = std::move(table);
  std::vector<std::string> columns;
  auto add_column = [&](std::string_view raw) -> plv_base::Status {
    auto u = unescape_column(raw);
    if (u.index() == 1) return std::get<1>(u);
    columns.push_back(std::get<0>(std::move(u)));
    return {};
  };
  std::string_view t = plv_base::ascii::trim_c_space(inner);
  if (!t.empty() && t[0] == '[') {
    std::vector<std::string> items;
    std::string outside;
    std::string item;
    std::size_t depth = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
      char c = t[i];
      if (depth > 0 && c == '\'') {
        // The quote stays in the item for unescape_column to remove; taking its partner along here
        // keeps an escaped bracket from changing depth.
        item += c;
        if (i + 1 < t.size()) item += t[++i];
        continue;
      }
      if (c == '[') {
        if (depth == 0) {
          std::string_view sep = plv_base::ascii::trim_c_space(outside);
          if (!(sep.empty() || sep == ":" || sep == ",")) return fail(unexpected_in_struct(sep));
          outside.clear();
          item.clear();
          depth = 1;
        } else {
          ++depth;
          // Inner brackets are kept in the item, so unescape_column later refuses it.
          item += c;
        }
      } else if (c == ']') {
        if (depth == 0) return fail(unexpected_in_struct("]"));
        if (depth == 1) {
          depth = 0;
          items.push_back(std::move(item));
          item.clear();
        } else {
          --depth;
          item += c;
        }
      } else if (depth > 0) {
        item += c;
      } else {
        outside += c;
      }
    }
    if (depth > 0) return fail("unclosed `[` in structured reference");
    for (const auto& it : items) {
      // An escaped name is no special item: '#All misses here and becomes a column called #All.
      if (auto s = special_item(plv_base::ascii::trim_c_space(it))) {
        out.specifiers.push_back(*s);
      } else if (auto added = add_column(it); !added.ok()) {
        return fail(std::move(added).error());
      }
    }
    // Text after the last group is refused with one exception, a plain column after the row item,
    // as in [#This Row],Qty.
    std::string_view trailing = plv_base::ascii::trim_c_space(outside);
    if (!trailing.empty()) {
      bool ok = false;
      if (trailing[0] == ',') {
        std::string_view name = plv_base::ascii::trim_c_space(trailing.substr(1));
        bool plain = !name.empty() && name.find_first_of("#',:[]") == std::string_view::npos;
        if (plain && columns.empty() && out.specifiers.size() == 1 &&
            out.specifiers[0] == ast::TableSpecifier::ThisRow) {
          columns.emplace_back(name);
          ok = true;
        }
      }
      if (!ok) return fail(unexpected_in_struct(trailing));
    }
  } else if (!t.empty() && t[0] == '@') {
    out.specifiers.push_back(ast::TableSpecifier::ThisRow);
    std::string_view rest = plv_base::ascii::trim_c_space(t.substr(1));
    // @[Unit Price] and @Qty are both accepted, and @ alone means the row with no column.
    if (rest.size() >= 2 && rest.front() == '[' && rest.back() == ']') {
      rest = rest.substr(1, rest.size() - 2);
    }
    if (!rest.empty()) {
      if (auto added = add_column(rest); !added.ok()) return fail(std::move(added).error());
    }
  } else if (auto s = special_item(t)) {
    out.specifiers.push_back(*s);
  } else if (!t.empty()) {
    // Passes inner, not the trimmed t, so spaces around a column name stay part of it.
    if (auto added = add_column(inner); !added.ok()) return fail(std::move(added).error());
  }
  if (columns.size() > 2) return fail("a structured reference names at most two columns");
  if (!columns.empty()) out.first_column = columns[0];
  if (columns.size() > 1) out.last_column = columns[1];
  return R(std::in_place_index<0>, std::move(out));
}

}  // namespace cellwright_formula::parser
