// Cuts formula text into tokens with their byte spans, in the canonical mode
// in which formulas are stored or in the localized mode of the entry locale.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cellwright_formula/ast.h"
#include "plv_base/result.h"

namespace cellwright_formula::lexer {

enum class TokKind : std::uint8_t {
  Number, Text, Bool, Error, Word, Sheet, Func, Struct, Op,
  LParen, RParen, LBrace, RBrace, Comma, Semicolon, Colon, Trim, Space, Eof,
};

struct Tok {
  TokKind kind = TokKind::Eof;
  double number = 0;                     // Number
  std::string text;                      // Text, Word, Func, Struct, Op; Sheet: first sheet
  std::optional<std::string> last_sheet; // Sheet
  bool flag = false;                     // Bool
  ast::CellError error;                  // Error
  ast::TrimKind trim = ast::TrimKind::Leading;  // Trim

  friend bool operator==(const Tok& a, const Tok& b);
};

struct Token {
  Tok tok;
  std::size_t start = 0;  // byte offset of the first byte
  std::size_t end = 0;    // byte offset after the last byte
};

struct LexError {
  std::string message;
  std::size_t position = 0;
};

using LexResult = plv_base::Result<std::vector<Token>, LexError>;
using LexStatus = plv_base::Result<void, LexError>;

// The whole text (without a leading "="), or the first error.
LexResult tokenize_locale(std::string_view text, bool localized);
// The same into `out` (emptied first), reusing its storage; done, or the error.
LexStatus tokenize_into(std::string_view text, bool localized, std::vector<Token>& out);

// Lists kept per thread for reuse, handed out one user at a time; a nested
// user gets a list of its own. Lists grown past `kKeep` are let go after use,
// so one huge formula does not pin its storage for the thread's lifetime.
template <typename T>
class Scratch {
 public:
  static constexpr std::size_t kKeep = 512;
  Scratch() {
    if (!busy()) {
      busy() = true;
      list_ = &kept();
    } else {
      own_ = std::make_unique<std::vector<T>>();
      list_ = own_.get();
    }
  }
  ~Scratch() {
    if (own_) return;
    if (list_->capacity() > kKeep) std::vector<T>().swap(*list_);
    busy() = false;
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::vector<T>& get() { return *list_; }

 private:
  static bool& busy() {
    thread_local bool b = false;
    return b;
  }
  static std::vector<T>& kept() {
    thread_local std::vector<T> v;
    return v;
  }
  std::vector<T>* list_ = nullptr;
  std::unique_ptr<std::vector<T>> own_;
};

// The token list of one parse, kept per thread.
using ScratchTokens = Scratch<Token>;

// ASCII letters and digits, Unicode alphabetic or numeric characters from
// U+0080 up, and "$", ".", "?", "\" and "_".
bool is_word_char(char32_t c);

// Whether `s` can stand at the end of a range before a trim operator:
// A, $AB, XFD12, $B$7 and 15 can; ABCD1, A1B and A$ cannot.
bool is_range_end(std::string_view s);

// The diagnostic form of a token: Word("A1"), Number(2.0), LParen, ...
std::string diagnostic(const Tok& tok);
std::string_view kind_name(TokKind kind);

}  // namespace cellwright_formula::lexer
