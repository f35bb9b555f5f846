/*
 * Splits formula text into tokens that carry their byte range in the source, in canonical or
 * localized punctuation. The text is first decoded into characters; Lexer::step then tries the
 * token forms in a fixed order, where the earlier ones claim characters that a later one would
 * also accept. Spaces become tokens too, and a closing token with an empty range ends the list.
 * The first error stops the run. Token comparison and a readable dump of tokens complete it.
 */
#include "cellwright_formula/lexer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "plv_base/ascii.h"
#include "plv_base/number_text.h"
#include "plv_base/utf8.h"
#include "utf8.h"

namespace cellwright_formula::lexer {
namespace {

using detail::Char;

bool is_ascii_letter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }

// Scans one text once. Positions inside the class are character indices, which off turns into byte
// offsets for the tokens and errors. The text and both vectors are borrowed, so they must outlive
// the object; the constructor fills the first vector and empties the second.
class Lexer {
 public:
  Lexer(std::string_view text, bool localized, std::vector<Char>& chars, std::vector<Token>& tokens)
      : text_(text), chars_(chars), localized_(localized), tokens_(tokens) {
    detail::decode_into(text, chars_);
    tokens_.clear();
  }

  LexStatus run() {
    // A token takes two characters or more, most of the time: one growth at most.
    tokens_.reserve(chars_.size() / 2 + 2);
    std::size_t i = 0;
    while (i < chars_.size()) {
      // A successful step must move i forward, or this loop would not end.
      if (auto r = step(i); !r.ok()) return r;
    }
    tokens_.push_back({Tok{}, text_.size(), text_.size()});
    return {};
  }

 private:
  // Gives 0 past the end, so lookahead needs no bounds check: 0 is no digit, no letter and none of
  // the punctuation looked for.
  char32_t at(std::size_t i) const { return i < chars_.size() ? chars_[i].c : 0; }
  // The index one past the last character maps to the text size, which lets a slice reach the end.
  // In "é1" the second character has index 1 but offset 2.
  std::size_t off(std::size_t i) const { return i < chars_.size() ? chars_[i].offset : text_.size(); }
  std::string slice(std::size_t from, std::size_t to) const {
    return std::string(text_.substr(off(from), off(to) - off(from)));
  }
  char32_t decimal_sep() const { return localized_ ? ',' : '.'; }
  char32_t column_sep() const { return localized_ ? '\\' : ','; }
  // Localized text parts arguments with ; and array columns with \, as the comma is its decimal
  // sign. Canonical text uses a comma for both.
  char32_t current_sep() const { return braces_ > 0 ? column_sep() : (localized_ ? ';' : ','); }

  void push(Tok tok, std::size_t from, std::size_t to) {
    tokens_.push_back({std::move(tok), off(from), off(to)});
  }
  static Tok simple(TokKind k) {
    Tok t;
    t.kind = k;
    return t;
  }
  LexError error(std::string message, std::size_t at_char) const {
    return {std::move(message), off(at_char)};
  }

  // Handles the token at `i`; advances `i`, or returns the error.
  LexStatus step(std::size_t& i) {
    char32_t c = chars_[i].c;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      std::size_t j = i;
      while (j < chars_.size() && (at(j) == ' ' || at(j) == '\t' || at(j) == '\n' || at(j) == '\r')) ++j;
      // Spaces are kept because a space can be the intersect operator; a run of them makes one
      // token.
      push(simple(TokKind::Space), i, j);
      i = j;
      return {};
    }
    if (c == '"') return text_literal(i);
    if (c == '#') return hash(i);
    // Tested before numbers and words, since a dot can begin either. The form .:. needs something
    // after it that can start a reference: A1.:.B5 gives All, while A1.:B5 gives Leading.
    if (c == '.' && at(i + 1) == ':') {
      Tok t = simple(TokKind::Trim);
      char32_t after = at(i + 3);
      if (at(i + 2) == '.' && i + 3 < chars_.size() &&
          (after == '$' || is_digit(after) || is_ascii_letter(after))) {
        t.trim = ast::TrimKind::All;
        push(std::move(t), i, i + 3);
        i += 3;
      } else {
        t.trim = ast::TrimKind::Leading;
        push(std::move(t), i, i + 2);
        i += 2;
      }
      return {};
    }
    if (c == '\'') return quoted_sheet(i);
    if (c == '[') return structured(i);
    // Comes before the separator and word tests, so .5 is a number and not a word, and in
    // localized text ,5 is one as well.
    if (is_digit(c) || (c == decimal_sep() && is_digit(at(i + 1)))) return number(i);
    switch (c) {
      case '{':
        ++braces_;
        push(simple(TokKind::LBrace), i, i + 1);
        ++i;
        return {};
      case '}':
        // A stray closing brace still becomes a token, but the unsigned count must not drop below
        // zero: it would wrap and switch the separators to those of an array.
        if (braces_ > 0) --braces_;
        push(simple(TokKind::RBrace), i, i + 1);
        ++i;
        return {};
      case '(':
        push(simple(TokKind::LParen), i, i + 1);
        ++i;
        return {};
      case ')':
        push(simple(TokKind::RParen), i, i + 1);
        ++i;
        return {};
      default:
        break;
    }
    // Must precede operators and words. In localized text ; outside braces is an argument
    // separator, while inside it falls through to operator_at as the row separator. A backslash
    // inside braces parts columns, although it is also a word character.
    if (c == current_sep()) {
      push(simple(TokKind::Comma), i, i + 1);
      ++i;
      return {};
    }
    // On a match operator_at has already pushed the token and advanced i; an empty result means
    // nothing was consumed.
    if (auto op = operator_at(i)) return {};
    if (is_word_char(c)) return word(i);
    std::string ch;
    plv_base::utf8::append(ch, c);
    return error("unexpected character `" + ch + "`", i);
  }

  // A doubled quote stands for one, so "a""b" yields a"b. The token's range includes the outer
  // quotes, and an unterminated text is reported at its opening quote.
  LexStatus text_literal(std::size_t& i) {
    std::string payload;
    std::size_t j = i + 1;
    while (j < chars_.size()) {
      if (at(j) == '"') {
        if (at(j + 1) == '"' && j + 1 < chars_.size()) {
          payload += '"';
          j += 2;
          continue;
        }
        Tok t = simple(TokKind::Text);
        t.text = std::move(payload);
        push(std::move(t), i, j + 1);
        i = j + 1;
        return {};
      }
      plv_base::utf8::append(payload, at(j));
      ++j;
    }
    return error("unterminated text", i);
  }

  LexStatus hash(std::size_t& i) {
    // Directly after a word, as in A1#, the sign is an operator. After a space or another token it
    // has to begin an error literal.
    if (!tokens_.empty() && tokens_.back().tok.kind == TokKind::Word &&
        tokens_.back().end == off(i)) {
      Tok t = simple(TokKind::Op);
      t.text = "#";
      push(std::move(t), i, i + 1);
      ++i;
      return {};
    }
    std::string_view rest = text_.substr(off(i));
    // #CIRC! is a value a cell can hold, never something a formula can write.
    for (std::uint8_t b = 0; b <= static_cast<std::uint8_t>(ast::CellError::Code::Calc); ++b) {
      auto err = *ast::CellError::from_byte(b);
      std::string_view lit = err.as_str();
      if (rest.size() >= lit.size() && plv_base::ascii::iequal(rest.substr(0, lit.size()), lit)) {
        Tok t = simple(TokKind::Error);
        t.error = err;
        std::size_t j = i + lit.size();  // literals are ASCII: one char a byte
        push(std::move(t), i, j);
        i = j;
        return {};
      }
    }
    return error("unknown error literal", i);
  }

  // Reads a quoted sheet prefix together with its ! sign. A doubled apostrophe gives one, and the
  // first colon splits a sheet span: 'Jan:Mar'! has text Jan and last_sheet Mar.
  LexStatus quoted_sheet(std::size_t& i) {
    std::string name;
    std::size_t j = i + 1;
    while (true) {
      if (j >= chars_.size()) return error("unterminated sheet name", i);
      if (at(j) == '\'') {
        if (j + 1 < chars_.size() && at(j + 1) == '\'') {
          name += '\'';
          j += 2;
          continue;
        }
        break;
      }
      plv_base::utf8::append(name, at(j));
      ++j;
    }
    // j is the closing apostrophe.
    if (j + 1 >= chars_.size() || at(j + 1) != '!') return error("expected ! after sheet name", j + 1);
    Tok t = simple(TokKind::Sheet);
    auto colon = name.find(':');
    if (colon == std::string::npos) {
      t.text = std::move(name);
    } else {
      t.text = name.substr(0, colon);
      t.last_sheet = name.substr(colon + 1);
    }
    push(std::move(t), i, j + 2);
    i = j + 2;
    return {};
  }

  // Keeps the raw text between the outer brackets, nested ones included: [[#All],[x]] gives
  // [#All],[x]. Escapes stay in that text.
  LexStatus structured(std::size_t& i) {
    std::size_t depth = 1;
    std::size_t j = i + 1;
    while (j < chars_.size()) {
      char32_t c = at(j);
      if (c == '\'') {
        // An apostrophe escapes the next character, so both are skipped and an escaped bracket
        // does not change the depth. If it is the last character, j passes the end and the text
        // counts as unbalanced.
        j += 2;
        continue;
      }
      if (c == '[') {
        ++depth;
      } else if (c == ']') {
        if (--depth == 0) break;
      }
      ++j;
    }
    if (j >= chars_.size()) return error("unbalanced [", i);
    Tok t = simple(TokKind::Struct);
    t.text = slice(i + 1, j);
    push(std::move(t), i, j + 1);
    i = j + 1;
    return {};
  }

  LexStatus number(std::size_t& i) {
    std::size_t j = i;
    while (is_digit(at(j)) && j < chars_.size()) ++j;
    if (j > i) {
      // In 1:3 and 2:$5 the first row of a whole-row range is a word.
      std::size_t k = j;
      // Zero can mean "no colon", because at least one digit stands before k. For 1:3 the colon is
      // at 1 and a digit follows at 2, so the 1 becomes a word; the 3, with no colon behind it, is
      // read as a number. In 1.:3 this also keeps the dot from being taken as a decimal sign.
      std::size_t colon = at(k) == ':' ? k : (at(k) == '.' && at(k + 1) == ':') ? k + 1 : 0;
      if (colon != 0) {
        std::size_t m = colon + 1;
        if (at(m) == '.') ++m;
        if (at(m) == '$') ++m;
        if (m < chars_.size() && is_digit(at(m))) {
          Tok t = simple(TokKind::Word);
          t.text = slice(i, j);
          push(std::move(t), i, j);
          i = j;
          return {};
        }
      }
    }
    if (at(j) == decimal_sep() && j < chars_.size()) {
      ++j;
      while (is_digit(at(j)) && j < chars_.size()) ++j;
    }
    // The exponent is taken just when a digit follows it; otherwise the number ends before the
    // letter, and 2E gives the number 2 and the word E.
    if ((at(j) == 'e' || at(j) == 'E') && j < chars_.size()) {
      std::size_t k = j + 1;
      if (at(k) == '+' || at(k) == '-') ++k;
      if (k < chars_.size() && is_digit(at(k))) {
        while (k < chars_.size() && is_digit(at(k))) ++k;
        j = k;
      }
    }
    std::string written = slice(i, j);
    // strtod gets a copy with a point as decimal sign, so a localized 1,5 is read as 1.5, while
    // the error message quotes the number as it was typed.
    std::string plain = written;
    for (auto& ch : plain) {
      if (static_cast<char32_t>(static_cast<unsigned char>(ch)) == decimal_sep()) ch = '.';
    }
    char* end = nullptr;
    double value = std::strtod(plain.c_str(), &end);
    if (end != plain.c_str() + plain.size()) return error("bad number `" + written + "`", i);
    Tok t = simple(TokKind::Number);
    t.number = value;
    push(std::move(t), i, j);
    i = j;
    return {};
  }

  // Pushes an operator, semicolon, colon or trim token and advances i, or leaves both alone and
  // returns empty. Two-character forms are tried first, so <= is not split into < and =.
  std::optional<bool> operator_at(std::size_t& i) {
    char32_t c = at(i);
    auto op = [&](std::string text, std::size_t len) {
      Tok t = simple(TokKind::Op);
      t.text = std::move(text);
      push(std::move(t), i, i + len);
      i += len;
      return true;
    };
    switch (c) {
      case '%': case '&': case '*': case '+': case '-': case '/': case '=': case '@': case '^': {
        std::string s;
        s += static_cast<char>(c);
        return op(s, 1);
      }
      case ';':
        push(simple(TokKind::Semicolon), i, i + 1);
        ++i;
        return true;
      case '<':
        if (at(i + 1) == '=' && i + 1 < chars_.size()) return op("<=", 2);
        if (at(i + 1) == '>' && i + 1 < chars_.size()) return op("<>", 2);
        return op("<", 1);
      case '>':
        if (at(i + 1) == '=' && i + 1 < chars_.size()) return op(">=", 2);
        return op(">", 1);
      case ':': {
        char32_t after = at(i + 2);
        // As with the leading form, the dot belongs to the operator when a reference can start
        // after it: A1:.B5 gives Trailing. Otherwise a plain colon is pushed and the dot is left
        // for the next step.
        if (at(i + 1) == '.' && i + 2 < chars_.size() &&
            (after == '$' || is_digit(after) || is_ascii_letter(after))) {
          Tok t = simple(TokKind::Trim);
          t.trim = ast::TrimKind::Trailing;
          push(std::move(t), i, i + 2);
          i += 2;
          return true;
        }
        push(simple(TokKind::Colon), i, i + 1);
        ++i;
        return true;
      }
      default:
        return std::nullopt;
    }
  }

  std::size_t word_run(std::size_t from) const {
    std::size_t j = from;
    while (j < chars_.size() && is_word_char(at(j))) {
      // Matters for localized arrays, where the backslash is both a word character and the column
      // separator: {a\b} must give two words.
      if (braces_ > 0 && at(j) == column_sep()) break;
      ++j;
    }
    return j;
  }

  // Reads a run of word characters and lets what follows decide the kind: ! makes a sheet, ( a
  // function, and the rest is a boolean or a plain word.
  LexStatus word(std::size_t& i) {
    std::size_t j = word_run(i);
    std::string w = slice(i, j);
    if (at(j) == ':' && j < chars_.size()) {
      // Looks past the colon for a sheet span: Jan:Mar!A1 gives one sheet token, while A1:B2 has
      // no ! after the second word and goes on as the word A1.
      std::size_t m = word_run(j + 1);
      if (m > j + 1 && at(m) == '!' && m < chars_.size()) {
        Tok t = simple(TokKind::Sheet);
        t.text = std::move(w);
        t.last_sheet = slice(j + 1, m);
        push(std::move(t), i, m + 1);
        i = m + 1;
        return {};
      }
    }
    if (at(j) == '!' && j < chars_.size()) {
      Tok t = simple(TokKind::Sheet);
      t.text = std::move(w);
      push(std::move(t), i, j + 1);
      i = j + 1;
      return {};
    }
    if (at(j) == '(' && j < chars_.size()) {
      Tok t = simple(TokKind::Func);
      t.text = std::move(w);
      // The token's range takes in the parenthesis, so no LParen follows a function name. Since
      // this test precedes the boolean one, TRUE( is a function.
      push(std::move(t), i, j + 1);
      i = j + 1;
      return {};
    }
    // A bracket after the word marks it as the name before a structured reference, so TRUE[ is not
    // a boolean.
    bool next_is_bracket = j < chars_.size() && at(j) == '[';
    if (!next_is_bracket &&
        (plv_base::ascii::iequal(w, "TRUE") || plv_base::ascii::iequal(w, "FALSE"))) {
      Tok t = simple(TokKind::Bool);
      // The word is already known to be TRUE or FALSE, so the length tells them apart.
      t.flag = w.size() == 4;
      push(std::move(t), i, j);
      i = j;
      return {};
    }
    // The run has swallowed the dot of a trim operator. For A1.:B5 it read "A1."; the word A1 is
    // pushed and i goes back to the dot, where the next step finds .: and pushes it. A word that
    // cannot end a range, such as total, keeps its dot.
    if (j - i >= 2 && at(j - 1) == '.' && at(j) == ':' && j < chars_.size() &&
        is_range_end(std::string_view(w).substr(0, w.size() - 1))) {
      Tok t = simple(TokKind::Word);
      t.text = w.substr(0, w.size() - 1);
      push(std::move(t), i, j - 1);
      i = j - 1;
      return {};
    }
    Tok t = simple(TokKind::Word);
    t.text = std::move(w);
    push(std::move(t), i, j);
    i = j;
    return {};
  }

  std::string_view text_;
  std::vector<Char>& chars_;
  bool localized_;
  // Number of braces open at the current position; it chooses the separators in current_sep and
  // word_run.
  std::size_t braces_ = 0;
  std::vector<Token>& tokens_;
};



std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (const auto& ch : detail::decode(s)) {
    char32_t c = ch.c;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
          out += buf;
        } else {
          plv_base::utf8::append(out, c);
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace

// Compares just the payload that the kind uses; kinds without one are equal by kind alone. Source
// positions belong to Token and play no part here.
bool operator==(const Tok& a, const Tok& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case TokKind::Number:
      return a.number == b.number;
    case TokKind::Text:
    case TokKind::Word:
    case TokKind::Func:
    case TokKind::Struct:
    case TokKind::Op:
      return a.text == b.text;
    case TokKind::Sheet:
      return a.text == b.text && a.last_sheet == b.last_sheet;
    case TokKind::Bool:
      return a.flag == b.flag;
    case TokKind::Error:
      return a.error == b.error;
    case TokKind::Trim:
      return a.trim == b.trim;
    default:
      return true;
  }
}

LexResult tokenize_locale(std::string_view text, bool localized) {
  std::vector<Token> tokens;
  if (auto e = tokenize_into(text, localized, tokens); !e.ok()) return std::move(e).error();
  return tokens;
}

// Fills the caller's vector, whose old content is cleared first. After an error it may still hold
// the tokens read up to that point, so the status has to be checked before use.
LexStatus tokenize_into(std::string_view text, bool localized, std::vector<Token>& out) {
  Scratch<Char> chars;
  return Lexer(text, localized, chars.get(), out).run();
}

// The dollar sign counts, which keeps $A$1 in one word. Characters beyond ASCII are accepted when
// they are Unicode letters or digits.
bool is_word_char(char32_t c) {
  if (c < 0x80) {
    return is_ascii_letter(c) || is_digit(c) || c == '$' || c == '.' || c == '?' || c == '\\' ||
           c == '_';
  }
  return detail::is_unicode_alnum(c);
}

// Tests whether the text has the shape of a cell, column or row: $A$1, XFD and $12 pass, ABCD1
// fails for its four letters and A$ for its missing row. Limits of the sheet are not checked, so
// A0 passes.
bool is_range_end(std::string_view s) {
  if (!s.empty() && s[0] == '$') s.remove_prefix(1);
  if (s.empty()) return false;
  auto digits_only = [](std::string_view t) {
    for (char c : t) {
      if (c < '0' || c > '9') return false;
    }
    return true;
  };
  if (is_ascii_letter(static_cast<unsigned char>(s[0]))) {
    std::size_t n = 0;
    while (n < s.size() && is_ascii_letter(static_cast<unsigned char>(s[n]))) ++n;
    if (n > 3) return false;
    std::string_view rest = s.substr(n);
    if (!rest.empty() && rest[0] == '$') {
      rest.remove_prefix(1);
      if (rest.empty()) return false;
    }
    // An empty rest counts as digits, which is how a bare column such as A is accepted.
    return digits_only(rest);
  }
  return digits_only(s);
}

std::string_view kind_name(TokKind kind) {
  // Indexed by the enumerator's value, so a new kind needs its name at the same place here.
  static constexpr std::string_view kNames[] = {
      "Number", "Text",   "Bool",   "Error",  "Word",  "Sheet",     "Func",
      "Struct", "Op",     "LParen", "RParen", "LBrace", "RBrace",   "Comma",
      "Semicolon", "Colon", "Trim", "Space",  "Eof"};
  return kNames[static_cast<int>(kind)];
}

// Renders a token for reading, with its payload in parentheses: Sheet("Jan", Some("Mar")) for a
// span, Sheet("Jan", None) for one sheet, Trim(All), or the bare name when there is no payload.
std::string diagnostic(const Tok& tok) {
  std::string name(kind_name(tok.kind));
  switch (tok.kind) {
    case TokKind::Number:
      return name + "(" + plv_base::number_text::rust_debug(tok.number) + ")";
    case TokKind::Text:
    case TokKind::Word:
    case TokKind::Func:
    case TokKind::Struct:
    case TokKind::Op:
      return name + "(" + quoted(tok.text) + ")";
    case TokKind::Bool:
      return name + (tok.flag ? "(true)" : "(false)");
    case TokKind::Error:
      return name + "(" + std::string(tok.error.variant_name()) + ")";
    case TokKind::Sheet:
      return name + "(" + quoted(tok.text) + ", " +
             (tok.last_sheet ? "Some(" + quoted(*tok.last_sheet) + ")" : std::string("None")) + ")";
    case TokKind::Trim: {
      static constexpr const char* kTrim[] = {"Leading", "Trailing", "All"};
      return name + "(" + kTrim[static_cast<int>(tok.trim)] + ")";
    }
    default:
      return name;
  }
}

}  // namespace cellwright_formula::lexer
