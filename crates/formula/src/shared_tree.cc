#include "cellwright_formula/shared_tree.h"

#include <algorithm>
#include <bit>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "cellwright_formula/lexer.h"
#include "cellwright_formula/parser.h"
#include "cellwright_formula/printer.h"
#include "plv_base/ascii.h"

namespace cellwright_formula::shared_tree {
namespace {

using ast::Expr;
using ast::Kind;
using ast::RefArea;

// Every node of the tree, parents before children, without recursion: long
// operator chains nest deeper than a thread's stack allows.
template <typename E, typename F>
void each_node(E& root, F&& f) {
  std::vector<E*> todo{&root};
  while (!todo.empty()) {
    E* node = todo.back();
    todo.pop_back();
    f(*node);
    if (node->kind == Kind::Array && node->rows) {
      for (auto& row : *node->rows) {
        for (auto& item : row) todo.push_back(&item);
      }
    }
    for (auto& c : node->children) todo.push_back(&c);
  }
}

// The first relative row and the first relative column the references name,
// in the order they are written.
Origin origin_of(const Expr& tree) {
  std::optional<std::uint32_t> row, col;
  // Pre-order, left to right: children are visited in the order written.
  std::vector<const Expr*> todo{&tree};
  while (!todo.empty() && !(row && col)) {
    const Expr* node = todo.back();
    todo.pop_back();
    if (node->kind == Kind::Ref && node->ref) {
      const RefArea& a = node->ref->area;
      switch (a.kind) {
        case RefArea::Kind::Cell:
        case RefArea::Kind::Area:
          if (!row && !a.a.row_abs) row = a.a.row;
          if (!col && !a.a.col_abs) col = a.a.col;
          if (a.kind == RefArea::Kind::Area) {
            if (!row && !a.b.row_abs) row = a.b.row;
            if (!col && !a.b.col_abs) col = a.b.col;
          }
          break;
        case RefArea::Kind::Rows:
          if (!row && !a.first_abs) row = a.first;
          if (!row && !a.last_abs) row = a.last;
          break;
        case RefArea::Kind::Cols:
          if (!col && !a.first_abs) col = a.first;
          if (!col && !a.last_abs) col = a.last;
          break;
      }
    }
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) todo.push_back(&*it);
  }
  return Origin{row.value_or(0), col.value_or(0)};
}

struct Mix {
  std::uint64_t h = 0x9E3779B97F4A7C15ULL;
  void add(std::uint64_t w) { h = (std::rotl(h, 5) ^ w) * 0x517cc1b727220a95ULL; }
  void add(std::string_view s) {
    add(s.size());
    std::uint64_t w = 0;
    std::size_t n = 0;
    for (char c : s) {
      w = (w << 8) | static_cast<unsigned char>(c);
      if (++n == 8) {
        add(w);
        w = 0;
        n = 0;
      }
    }
    add(w);
  }
};

void add_area(Mix& m, const RefArea& a) {
  m.add(static_cast<std::uint64_t>(a.kind));
  auto anchor = [&](const ast::Anchor& x) {
    m.add((std::uint64_t{x.row} << 32) | x.col);
    m.add((x.row_abs ? 1u : 0u) | (x.col_abs ? 2u : 0u));
  };
  switch (a.kind) {
    case RefArea::Kind::Cell:
      anchor(a.a);
      break;
    case RefArea::Kind::Area:
      anchor(a.a);
      anchor(a.b);
      break;
    case RefArea::Kind::Rows:
    case RefArea::Kind::Cols:
      m.add((std::uint64_t{a.first} << 32) | a.last);
      m.add((a.first_abs ? 1u : 0u) | (a.last_abs ? 2u : 0u));
      break;
  }
}

// Shared trees kept weakly: a tree stays while any formula holds it; dead
// entries are swept when the table has doubled since the last sweep.
template <typename Map>
struct WeakTable {
  std::mutex mutex;
  Map trees;
  std::size_t sweep_at = 1024;

  void sweep() {
    for (auto it = trees.begin(); it != trees.end();) {
      it = it->second.expired() ? trees.erase(it) : std::next(it);
    }
    sweep_at = std::max<std::size_t>(1024, trees.size() * 2);
  }
};

// The kept shared trees by hash.
using Table = WeakTable<std::unordered_multimap<std::size_t, std::weak_ptr<const Expr>>>;

Table& table() {
  static Table* t = new Table();  // never destroyed: formulas may outlive static destruction
  return *t;
}

struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// Shared trees by the token key of a text they were parsed from: the tokens
// with every cell reference written as its offset from the text's origin.
using TextTable = WeakTable<std::unordered_map<std::string, std::weak_ptr<const Expr>, KeyHash, std::equal_to<>>>;

TextTable& text_table() {
  static TextTable* t = new TextTable();  // never destroyed, as above
  return *t;
}

void put_word(std::string& key, std::uint32_t w) { key.append(reinterpret_cast<const char*>(&w), sizeof w); }
void put_text(std::string& key, std::string_view s) {
  put_word(key, static_cast<std::uint32_t>(s.size()));
  key += s;
}

// The cell references of a token list (words that name one cell), in the
// order written, and the origin they give: the first relative row and the
// first relative column.
struct TokenCells {
  std::vector<ast::Anchor> cells;
  std::vector<std::size_t> at;  // the token index of each cell
  Origin origin;
};

void token_cells(const std::vector<lexer::Token>& tokens, TokenCells& out) {
  out.cells.clear();
  out.at.clear();
  std::optional<std::uint32_t> row, col;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const auto& t = tokens[i];
    if (t.tok.kind != lexer::TokKind::Word) continue;
    auto a = parser::word_is_cell(t.tok.text);
    if (!a) continue;
    if (!row && !a->row_abs) row = a->row;
    if (!col && !a->col_abs) col = a->col;
    out.cells.push_back(*a);
    out.at.push_back(i);
  }
  out.origin = Origin{row.value_or(0), col.value_or(0)};
}

// The key of a token list: kinds and payloads, cell references as offsets
// from the origin (absolute parts as written).
void token_key(const std::vector<lexer::Token>& tokens, const TokenCells& cells, std::string& key) {
  key.clear();
  std::size_t next_cell = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const lexer::Tok& t = tokens[i].tok;
    key += static_cast<char>(t.kind);
    switch (t.kind) {
      case lexer::TokKind::Word:
        if (next_cell < cells.cells.size() && cells.at[next_cell] == i) {
          const ast::Anchor& a = cells.cells[next_cell++];
          key += static_cast<char>('c' + (a.row_abs ? 1 : 0) + (a.col_abs ? 2 : 0));
          put_word(key, a.row_abs ? a.row : a.row - cells.origin.row);
          put_word(key, a.col_abs ? a.col : a.col - cells.origin.col);
        } else {
          key += 'w';
          put_text(key, t.text);
        }
        break;
      case lexer::TokKind::Number: {
        const auto bits = std::bit_cast<std::uint64_t>(t.number);
        key.append(reinterpret_cast<const char*>(&bits), sizeof bits);
        break;
      }
      case lexer::TokKind::Text:
      case lexer::TokKind::Func:
      case lexer::TokKind::Struct:
      case lexer::TokKind::Op:
        put_text(key, t.text);
        break;
      case lexer::TokKind::Sheet:
        put_text(key, t.text);
        key += t.last_sheet ? '1' : '0';
        if (t.last_sheet) put_text(key, *t.last_sheet);
        break;
      case lexer::TokKind::Bool:
        key += t.flag ? '1' : '0';
        break;
      case lexer::TokKind::Error:
        key += static_cast<char>(t.error.code());
        break;
      case lexer::TokKind::Trim:
        key += static_cast<char>(t.trim);
        break;
      default:
        break;
    }
  }
}

// Whether the anchors of a shared tree, in the order the origin is found,
// are exactly the token cells moved to the origin, with no whole rows or
// columns. Then every text with the same key parses to this same tree: the
// parse never looks at a cell reference's numbers, only at its being one.
bool keyed_by_cells(const Expr& shared, const TokenCells& cells) {
  std::size_t k = 0;
  bool ok = true;
  auto take = [&](const ast::Anchor& a) {
    if (k >= cells.cells.size()) {
      ok = false;
      return;
    }
    ast::Anchor want = cells.cells[k++];
    if (!want.row_abs) want.row -= cells.origin.row;
    if (!want.col_abs) want.col -= cells.origin.col;
    if (!(want == a)) ok = false;
  };
  std::vector<const Expr*> todo{&shared};
  while (!todo.empty() && ok) {
    const Expr* node = todo.back();
    todo.pop_back();
    if (node->kind == Kind::Ref && node->ref) {
      const RefArea& a = node->ref->area;
      if (a.kind == RefArea::Kind::Rows || a.kind == RefArea::Kind::Cols) return false;
      take(a.a);
      if (a.kind == RefArea::Kind::Area) take(a.b);
    }
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) todo.push_back(&*it);
  }
  return ok && k == cells.cells.size();
}

// Bytes that would join a cell reference written right after them into
// another token.
bool joins_word(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || plv_base::ascii::is_alnum(c) || c == '$' || c == '.' || c == '?' ||
         c == '\\' || c == '_';
}

// The bytes a cell reference is written with.
bool cell_char(char c) { return plv_base::ascii::is_alnum(c) || c == '$'; }

}  // namespace

Shared share(Expr tree) {
  const Origin origin = origin_of(tree);
  const std::uint32_t dr = 0u - origin.row;
  const std::uint32_t dc = 0u - origin.col;
  each_node(tree, [&](Expr& node) {
    if (node.kind != Kind::Ref || !node.ref) return;
    node.ref->area = moved(node.ref->area, dr, dc);
    node.ref->from_origin = true;
  });
  const std::size_t h = hash(tree);
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto [first, last] = t.trees.equal_range(h);
  for (auto it = first; it != last; ++it) {
    if (auto kept = it->second.lock(); kept && *kept == tree) return Shared{std::move(kept), origin};
  }
  auto made = std::make_shared<const Expr>(std::move(tree));
  if (t.trees.size() >= t.sweep_at) t.sweep();
  t.trees.emplace(h, made);
  return Shared{std::move(made), origin};
}

// Fills a pattern from a text just parsed.
struct PatternAccess {
  static void learn(Pattern& p, std::string_view text, const std::vector<lexer::Token>& tokens,
                    const std::vector<ast::Anchor>& cells, const std::vector<std::size_t>& at,
                    Origin origin, std::shared_ptr<const Expr> tree) {
    p.tree_.reset();
    p.spans_.clear();
    p.offsets_.clear();
    for (std::size_t k = 0; k < cells.size(); ++k) {
      const lexer::Token& t = tokens[at[k]];
      // A reference glued to what comes before it (a number, say) could lex
      // as part of it once its letters change.
      if (t.start > 0 && joins_word(text[t.start - 1])) return;
      ast::Anchor a = cells[k];
      // A reference absolute in both parts is the same in every translation: it stays in
      // the bytes matched as written, where it is compared instead of read again, when those
      // bytes are its word alone and what follows them cannot lengthen it.
      const std::string_view word = text.substr(t.start, t.end - t.start);
      if (a.row_abs && a.col_abs && word == t.tok.text &&
          std::all_of(word.begin(), word.end(), cell_char) &&
          (t.end == text.size() || !cell_char(text[t.end])))
        continue;
      p.spans_.push_back({t.start, t.end});
      if (!a.row_abs) a.row -= origin.row;
      if (!a.col_abs) a.col -= origin.col;
      p.offsets_.push_back(a);
    }
    p.text_.assign(text);
    p.tree_ = std::move(tree);
  }
};

namespace {

// parse_shared of a text without its leading "="; a pattern given learns the
// text when its tree is the one its token key finds.
std::optional<Shared> parse_stripped(std::string_view text, Pattern* pattern) {
  if (!parser::too_long(text).ok()) return std::nullopt;
  lexer::ScratchTokens scratch;
  std::vector<lexer::Token>& tokens = scratch.get();
  if (!lexer::tokenize_into(text, false, tokens).ok()) return std::nullopt;
  // The cells and the key are built in buffers kept per thread; the key is
  // copied only when kept.
  thread_local TokenCells cells;
  thread_local std::string key;
  token_cells(tokens, cells);
  token_key(tokens, cells, key);
  TextTable& t = text_table();
  {
    std::unique_lock<std::mutex> lock(t.mutex);
    if (auto it = t.trees.find(std::string_view(key)); it != t.trees.end()) {
      if (auto kept = it->second.lock()) {
        lock.unlock();
        if (pattern)
          PatternAccess::learn(*pattern, text, tokens, cells.cells, cells.at, cells.origin, kept);
        return Shared{std::move(kept), cells.origin};
      }
    }
  }
  auto parsed = parser::parse_tokens(tokens, false);
  auto* tree = std::get_if<Expr>(&parsed);
  if (!tree) return std::nullopt;
  Shared out = share(std::move(*tree));
  if (out.origin == cells.origin && keyed_by_cells(*out.tree, cells)) {
    {
      std::lock_guard<std::mutex> lock(t.mutex);
      if (t.trees.size() >= t.sweep_at) t.sweep();
      t.trees.insert_or_assign(key, out.tree);
    }
    if (pattern)
      PatternAccess::learn(*pattern, text, tokens, cells.cells, cells.at, cells.origin, out.tree);
  }
  return out;
}

}  // namespace

std::optional<Shared> parse_shared(std::string_view text) {
  if (!text.empty() && text[0] == '=') text.remove_prefix(1);
  return parse_stripped(text, nullptr);
}

std::optional<Origin> Pattern::translation(std::string_view text) {
  scratch_.clear();
  const std::string_view last = text_;
  std::size_t p0 = 0, p1 = 0;
  for (const Span& s : spans_) {
    const std::string_view between = last.substr(p0, s.start - p0);
    if (text.substr(p1, between.size()) != between) return std::nullopt;
    p1 += between.size();
    std::size_t end = p1;
    while (end < text.size() && cell_char(text[end])) ++end;
    const auto cell = parser::word_is_cell(text.substr(p1, end - p1));
    if (!cell) return std::nullopt;
    scratch_.push_back(*cell);
    p1 = end;
    p0 = s.end;
  }
  if (text.substr(p1) != last.substr(p0)) return std::nullopt;
  std::optional<std::uint32_t> row, col;
  for (const ast::Anchor& a : scratch_) {
    if (!row && !a.row_abs) row = a.row;
    if (!col && !a.col_abs) col = a.col;
  }
  const Origin origin{row.value_or(0), col.value_or(0)};
  for (std::size_t k = 0; k < scratch_.size(); ++k) {
    ast::Anchor a = scratch_[k];
    if (!a.row_abs) a.row -= origin.row;
    if (!a.col_abs) a.col -= origin.col;
    if (!(a == offsets_[k])) return std::nullopt;
  }
  return origin;
}

std::optional<Shared> Pattern::parse(std::string_view text) {
  if (!text.empty() && text[0] == '=') text.remove_prefix(1);
  if (tree_ && parser::too_long(text).ok()) {
    if (auto origin = translation(text)) return Shared{tree_, *origin};
  }
  return parse_stripped(text, this);
}

std::optional<SharedText> parse_text(std::string_view text) {
  auto shared = parse_shared(text);
  if (!shared) return std::nullopt;
  SharedText out{std::move(*shared), {}};
  out.text = printer::print_at(*out.shared.tree, out.shared.origin, text.size());
  return out;
}

Expr expand(const Expr& shared, Origin origin) {
  Expr out = shared;
  each_node(out, [&](Expr& node) {
    if (node.kind != Kind::Ref || !node.ref || !node.ref->from_origin) return;
    node.ref->area = moved(node.ref->area, origin.row, origin.col);
    node.ref->from_origin = false;
  });
  return out;
}

std::size_t hash(const Expr& tree) {
  Mix m;
  each_node(tree, [&](const Expr& node) {
    m.add(static_cast<std::uint64_t>(node.kind));
    switch (node.kind) {
      case Kind::Number: {
        // 0 and -0 compare equal.
        const double x = node.number == 0 ? 0.0 : node.number;
        m.add(std::bit_cast<std::uint64_t>(x));
        break;
      }
      case Kind::Text:
      case Kind::Name:
      case Kind::Call:
        m.add(node.text_view());
        break;
      case Kind::Bool:
        m.add(node.flag ? 1 : 0);
        break;
      case Kind::Error:
        m.add(static_cast<std::uint64_t>(node.error.code()));
        break;
      case Kind::Array:
        if (node.rows) {
          m.add(node.rows->size());
          for (const auto& row : *node.rows) m.add(row.size());
        }
        break;
      case Kind::Ref:
        if (node.ref) {
          m.add(static_cast<std::uint64_t>(node.ref->sheet.kind));
          m.add(node.ref->sheet.first);
          m.add(node.ref->sheet.last);
          add_area(m, node.ref->area);
          m.add(node.ref->from_origin ? 1 : 0);
        }
        break;
      case Kind::StructRef:
        if (node.sref) m.add(node.sref->table);
        break;
      case Kind::Unary:
        m.add(static_cast<std::uint64_t>(node.unop.kind));
        break;
      case Kind::Binary:
        m.add(static_cast<std::uint64_t>(node.binop));
        break;
      default:
        break;
    }
    m.add(node.children.size());
  });
  return static_cast<std::size_t>(m.h);
}

std::size_t kept_count() {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.trees.size();
}

}  // namespace cellwright_formula::shared_tree
