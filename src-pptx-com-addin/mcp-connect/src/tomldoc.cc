/*
 * Edits a TOML file as text, so that comments and layout outside the edit stay as they were.
 * Document holds the text and the tree toml++ parsed from it, and the two must always agree. An
 * edit first makes the tree it wants in a copy, then cuts the text into statements, drops or
 * inserts whole lines, and hands both to replace. There the new text is parsed again and taken
 * only if it gives exactly the wanted tree; otherwise the edit fails and the document stays
 * unchanged.
 */
#include "plv_mcp_connect/tomldoc.h"

#include <toml++/toml.h>
#include <sstream>
#include <utility>

#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace plv_mcp_connect::tomldoc {
namespace {

namespace ascii = plv_base::ascii;

// A statement of the file: the bytes [begin, end) (its whole lines, the
// line feed included), what it is, and the keys it names: a header's
// table, or a pair's own dotted key (under the header above it).
struct Statement {
  // What::other covers blank lines and comments, which name no keys.
  enum class What { other, header, array_header, pair } what = What::other;
  std::size_t begin = 0, end = 0;
  Keys keys;
};

// Only ASCII letters, digits, "_" and "-" may stand in a bare key; key_text quotes the rest by the
// same test.
bool bare_key_char(char c) { return ascii::is_alnum(c) || c == '_' || c == '-'; }

// Cuts a text the TOML library accepted into statements. The cut is only as
// careful as it needs to be for valid TOML; on anything odd it stops, and
// the edit that needs it is refused.
class Cutter {
 public:
  explicit Cutter(std::string_view t) : t_(t) {}

  // Each statement begins where the one before it ended, so joining them all gives the text back
  // byte for byte. The edits rely on this when they copy the statements they keep.
  bool run(std::vector<Statement>& out) {
    while (p_ < t_.size()) {
      Statement s;
      s.begin = p_;
      skip_blanks();
      if (p_ >= t_.size() || t_[p_] == '\n' || t_[p_] == '\r' || t_[p_] == '#') {
        to_line_end();
      } else if (t_[p_] == '[') {
        // Two brackets at the start of a line open an array of tables; an array value can't be
        // mistaken for one, because value() runs past it whole.
        const bool array = p_ + 1 < t_.size() && t_[p_ + 1] == '[';
        p_ += array ? 2 : 1;
        if (!keys(s.keys)) return false;
        skip_blanks();
        const std::string_view close = array ? "]]" : "]";
        // compare takes p_ up to the text's size, so a header cut off at the end fails here
        // without reading past it.
        if (t_.compare(p_, close.size(), close) != 0) return false;
        p_ += close.size();
        s.what = array ? Statement::What::array_header : Statement::What::header;
        to_line_end();
      } else {
        if (!keys(s.keys)) return false;
        skip_blanks();
        if (p_ >= t_.size() || t_[p_] != '=') return false;
        ++p_;
        if (!value()) return false;
        s.what = Statement::What::pair;
        to_line_end();
      }
      s.end = p_;
      out.push_back(std::move(s));
    }
    return true;
  }

 private:
  void skip_blanks() {
    while (p_ < t_.size() && (t_[p_] == ' ' || t_[p_] == '\t')) ++p_;
  }
  // Past the rest of the line (a comment included) and its line feed.
  void to_line_end() {
    while (p_ < t_.size() && t_[p_] != '\n') ++p_;
    if (p_ < t_.size()) ++p_;
  }

  // Reads a dotted key into its parts, with blanks allowed around the dots: a . "b.c" gives the
  // two keys a and b.c.
  bool keys(Keys& out) {
    while (true) {
      skip_blanks();
      std::string k;
      if (p_ >= t_.size()) return false;
      if (t_[p_] == '"') {
        if (!basic(k)) return false;
      } else if (t_[p_] == '\'') {
        // A literal key has no escapes, so the next single quote ends it.
        const std::size_t end = t_.find('\'', p_ + 1);
        if (end == std::string_view::npos) return false;
        k = std::string(t_.substr(p_ + 1, end - p_ - 1));
        p_ = end + 1;
      } else {
        const std::size_t start = p_;
        while (p_ < t_.size() && bare_key_char(t_[p_])) ++p_;
        if (p_ == start) return false;
        k = std::string(t_.substr(start, p_ - start));
      }
      out.push_back(std::move(k));
      skip_blanks();
      if (p_ < t_.size() && t_[p_] == '.') {
        ++p_;
        continue;
      }
      return true;
    }
  }

  // A one-line basic string, unescaped into `out`.
  bool basic(std::string& out) {
    // Called with p_ on the opening quote; on success p_ is past the closing one.
    ++p_;
    while (p_ < t_.size() && t_[p_] != '"') {
      if (t_[p_] == '\n') return false;
      if (t_[p_] != '\\') {
        out += t_[p_++];
        continue;
      }
      if (++p_ >= t_.size()) return false;
      const char e = t_[p_++];
      switch (e) {
        case 'b':
          out += '\b';
          break;
        case 't':
          out += '\t';
          break;
        case 'n':
          out += '\n';
          break;
        case 'f':
          out += '\f';
          break;
        case 'r':
          out += '\r';
          break;
        case 'e':
          out += '\x1b';
          break;
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case 'u':
        case 'U': {
          const std::size_t n = e == 'u' ? 4 : 8;
          if (p_ + n > t_.size()) return false;
          char32_t cp = 0;
          for (std::size_t i = 0; i < n; ++i) {
            const char c = ascii::lower(t_[p_ + i]);
            if (!ascii::is_hex_digit(c)) return false;
            cp = cp * 16 + static_cast<char32_t>(ascii::is_digit(c) ? c - '0' : c - 'a' + 10);
          }
          p_ += n;
          plv_base::utf8::append(out, cp);
          break;
        }
        default:
          return false;
      }
    }
    if (p_ >= t_.size()) return false;
    ++p_;
    return true;
  }

  // Past one value, however many lines its strings and brackets span.
  bool value() {
    // Counts open brackets of both kinds together; a line feed ends the value only when none is
    // open.
    int depth = 0;
    while (p_ < t_.size()) {
      const char c = t_[p_];
      if (c == '"' || c == '\'') {
        const std::string triple(3, c);
        // Tested before the one-quote case, or the first two quotes of a multi-line string would
        // read as an empty string.
        if (t_.compare(p_, 3, triple) == 0) {
          std::size_t q = p_ + 3;
          while (true) {
            const std::size_t end = t_.find(triple, q);
            if (end == std::string_view::npos) return false;
            if (c == '"') {
              // An odd run of backslashes escapes the first quote found, so the search goes on one
              // byte later. In """a\"""" the first match starts at the escaped quote and the next
              // one is the real end. Literal strings have no escapes and skip this.
              std::size_t slashes = 0;
              while (end > slashes && t_[end - 1 - slashes] == '\\') ++slashes;
              if (slashes % 2) {
                q = end + 1;
                continue;
              }
            }
            // Up to two more quotes may close the string's own content.
            p_ = end + 3;
            while (p_ < t_.size() && t_[p_] == c && p_ < end + 5) ++p_;
            break;
          }
        } else {
          ++p_;
          while (p_ < t_.size() && t_[p_] != c) {
            if (t_[p_] == '\n') return false;
            // Steps over the escaped character too, so \" does not end the string.
            if (c == '"' && t_[p_] == '\\') ++p_;
            ++p_;
          }
          if (p_ >= t_.size()) return false;
          ++p_;
        }
        continue;
      }
      // A comment inside a multi-line array may hold quotes or brackets, which must not be
      // counted.
      if (c == '#') {
        while (p_ < t_.size() && t_[p_] != '\n') ++p_;
        continue;
      }
      if (c == '[' || c == '{') ++depth;
      if (c == ']' || c == '}') {
        if (--depth < 0) return false;
      }
      // The line feed is left in place for to_line_end, which makes it part of the statement.
      if (c == '\n' && depth == 0) return true;
      ++p_;
    }
    // A file may end without a line feed, but not inside an open bracket.
    return depth == 0;
  }

  std::string_view t_;
  std::size_t p_ = 0;
};

// Compares whole keys, so a.bc does not start with a.b. Equal paths count, and an empty prefix
// matches everything.
bool starts_with(const Keys& keys, const Keys& prefix) {
  if (keys.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (keys[i] != prefix[i]) return false;
  return true;
}

std::string keys_text(const Keys& keys) {
  std::string out;
  for (const auto& k : keys) {
    if (!out.empty()) out += '.';
    out += key_text(k);
  }
  return out;
}

// What a path names in a parsed tree.
const toml::node* at(const toml::table& root, const Keys& keys) {
  // An empty path names the root table itself.
  const toml::node* n = &root;
  for (const auto& k : keys) {
    const toml::table* t = n->as_table();
    if (t == nullptr) return nullptr;
    n = t->get(k);
    if (n == nullptr) return nullptr;
  }
  return n;
}

// Null when a key on the way is missing and `make` is off, or when something other than a table
// stands there. Made tables stay in `root` even if a later key fails, so callers pass a copy.
toml::table* table_at(toml::table& root, const Keys& keys, bool make) {
  toml::table* t = &root;
  for (const auto& k : keys) {
    toml::node* n = t->get(k);
    if (n == nullptr) {
      if (!make) return nullptr;
      t->insert(k, toml::table{});
      n = t->get(k);
    }
    t = n->as_table();
    if (t == nullptr) return nullptr;
  }
  return t;
}

std::string array_text(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ", ";
    out += string_text(items[i]);
  }
  return out + "]";
}

}  // namespace

// Defined here, with the special members after it, because unique_ptr needs the complete type to
// destroy the tree.
struct Document::Tree {
  toml::table root;
};

Document::Document() : tree_(std::make_unique<Tree>()) {}
Document::~Document() = default;
// A moved-from document has a null tree_ and may only be assigned to or destroyed.
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
// unique_ptr can't be copied, so each copy gets a tree of its own.
Document::Document(const Document& other)
    : text_(other.text_), tree_(std::make_unique<Tree>(*other.tree_)) {}
Document& Document::operator=(const Document& other) {
  if (this != &other) {
    text_ = other.text_;
    tree_ = std::make_unique<Tree>(*other.tree_);
  }
  return *this;
}

plv_base::Result<Document, std::string> Document::parse(std::string_view text) {
  Document d;
  try {
    // toml::parse reports bad input by throwing; this is where it turns into a Result.
    d.tree_->root = toml::parse(text);
  } catch (const toml::parse_error& e) {
    std::ostringstream msg;
    msg << e.description() << " at line " << e.source().begin.line << " column "
        << e.source().begin.column;
    return plv_base::fail(msg.str());
  }
  d.text_ = std::string(text);
  return d;
}

// An inline table is told apart from one with a header or dotted keys, though lookups go through
// both alike.
Kind Document::kind(const Keys& keys) const {
  const toml::node* n = at(tree_->root, keys);
  if (n == nullptr) return Kind::missing;
  if (const toml::table* t = n->as_table())
    return t->is_inline() ? Kind::inline_table : Kind::table;
  if (n->is_string()) return Kind::string;
  if (n->is_array()) return Kind::array;
  return Kind::other;
}

std::optional<std::string> Document::string(const Keys& keys) const {
  const toml::node* n = at(tree_->root, keys);
  if (n == nullptr || !n->is_string()) return std::nullopt;
  return n->as_string()->get();
}

std::optional<std::vector<std::string>> Document::strings(const Keys& keys) const {
  const toml::node* n = at(tree_->root, keys);
  if (n == nullptr || !n->is_array()) return std::nullopt;
  std::vector<std::string> out;
  for (const toml::node& e : *n->as_array()) {
    // One element that is no string makes the whole answer nullopt, which is not the same as the
    // empty list an empty array gives.
    if (!e.is_string()) return std::nullopt;
    out.push_back(e.as_string()->get());
  }
  return out;
}

bool Document::has(const Keys& keys, std::string_view key) const {
  const toml::node* n = at(tree_->root, keys);
  const toml::table* t = n ? n->as_table() : nullptr;
  return t != nullptr && t->contains(key);
}

// Both checks come before the assignment, so a failed edit leaves text and tree as they were.
plv_base::Status Document::replace(std::string text, const Tree& expected) {
  auto again = parse(text);
  if (!again) return plv_base::fail("the edit would not read back: " + again.error());
  if (!(again.value().tree_->root == expected.root))
    return plv_base::fail(std::string("the edit would change other tables"));
  *this = std::move(again).value();
  return {};
}

namespace {

// The statements of a text, each with the full path its keys reach.
struct Cut {
  // The three vectors run in step: index i speaks of the same statement in each.
  std::vector<Statement> statements;
  std::vector<Keys> full;   // header: its table; pair: header's keys + its own
  std::vector<Keys> under;  // the header a statement stands under
};

bool cut(std::string_view text, Cut& out) {
  if (!Cutter(text).run(out.statements)) return false;
  Keys header;
  for (const auto& s : out.statements) {
    // Under [a.b], the pair c.d = 1 gets the full path a.b.c.d and stands under a.b. Pairs before
    // any header have an empty one.
    if (s.what == Statement::What::header || s.what == Statement::What::array_header)
      header = s.keys;
    Keys full = s.what == Statement::What::pair ? header : s.keys;
    if (s.what == Statement::What::pair) full.insert(full.end(), s.keys.begin(), s.keys.end());
    out.under.push_back(s.what == Statement::What::pair ? header : Keys{});
    out.full.push_back(std::move(full));
  }
  return true;
}

// The text without the statements under any of `paths` (a header's whole
// block goes with it, but for the comments and blank lines that end it,
// which more often speak of what follows). `first` is where the first
// statement taken out stood.
std::string without(std::string_view text, const Cut& c, const std::vector<Keys>& paths,
                    std::size_t* first = nullptr) {
  // `held` collects the comments and blank lines of a block being dropped until it is known what
  // follows them.
  std::string out, held;
  bool dropping_block = false, dropped = false;
  for (std::size_t i = 0; i < c.statements.size(); ++i) {
    const Statement& s = c.statements[i];
    const std::string_view bytes = text.substr(s.begin, s.end - s.begin);
    const bool header =
        s.what == Statement::What::header || s.what == Statement::What::array_header;
    bool hit = false;
    for (const auto& p : paths)
      hit = hit || (s.what != Statement::What::other && starts_with(c.full[i], p));
    // Removing a from "[a]", "x = 1", "# note", "[b]" leaves "# note" and "[b]": the note is held
    // until [b] turns out to stay. Had that header gone too, the note would go with it.
    if (header) {
      if (!hit) out += held;
      held.clear();
      dropping_block = hit;
    }
    if (hit && !dropped) {
      dropped = true;
      // An offset in the text being built, not in the old one, so it can be used to insert into
      // the result.
      if (first) *first = out.size();
    }
    if (hit) {
      // Comments between two dropped statements lie inside the block, so they go.
      held.clear();
      continue;
    }
    if (dropping_block) {
      held += bytes;
      continue;
    }
    out += bytes;
  }
  return out + held;
}

void end_with_newline(std::string& text) {
  // Without this, a line added after a last line that has no line feed would run on from it.
  if (!text.empty() && text.back() != '\n') text += '\n';
}

}  // namespace

// Removing what is not there succeeds and changes nothing. keys must not be empty, since the
// parent's path is all of them but the last.
plv_base::Status Document::remove(const Keys& keys) {
  if (keys.empty()) return plv_base::fail(std::string("nothing to remove"));
  Tree expected = *tree_;
  toml::table* parent = table_at(expected.root, Keys(keys.begin(), keys.end() - 1), false);
  if (parent == nullptr || !parent->contains(keys.back())) return {};
  parent->erase(keys.back());
  Cut c;
  if (!cut(text_, c)) return plv_base::fail(std::string("the file's layout is not understood"));
  std::size_t first = 0;
  std::string text = without(text_, c, {keys}, &first);
  // A table that stood only through the one taken out (a header naming the
  // entry made its parents too) keeps a header of its own, empty.
  bool header_kept = false;
  // The root always exists, so only a deeper parent can vanish. Taking a.b out of a file that
  // holds just [a.b] would lose a as well; [a] is put where the block stood, and the result equals
  // the expected tree.
  if (keys.size() > 1) {
    const Keys parent(keys.begin(), keys.end() - 1);
    auto left = parse(text);
    if (left && left.value().kind(parent) == Kind::missing) {
      text.insert(first, "[" + keys_text(parent) + "]\n");
      header_kept = true;
    }
  }
  // A table that ended the file stood after the blank line set_command puts
  // before a new table: it goes too, so a set_command and a remove give the
  // text back.
  if (!header_kept && first == text.size() && text.size() >= 2 &&
      text.compare(text.size() - 2, 2, "\n\n") == 0)
    text.pop_back();
  return replace(std::move(text), expected);
}

plv_base::Status Document::set_command(const Keys& keys, const std::string& command,
                                       const std::vector<std::string>& args) {
  // Worked on as a copy, so each early return leaves the document unchanged.
  Tree expected = *tree_;
  toml::table* entry = table_at(expected.root, keys, true);
  if (entry == nullptr) return plv_base::fail(std::string("not a table"));
  toml::array arr;
  for (const auto& a : args) arr.push_back(a);
  // Only these two keys are set; whatever else the entry holds must come through the edit, or
  // replace refuses it.
  entry->insert_or_assign("command", command);
  entry->insert_or_assign("args", std::move(arr));

  Cut c;
  if (!cut(text_, c)) return plv_base::fail(std::string("the file's layout is not understood"));
  Keys cmd = keys, arg = keys;
  cmd.push_back("command");
  arg.push_back("args");
  // The old pairs go first, wherever they stand, since TOML refuses a key given twice. The
  // statements have moved by then, so the result is cut again.
  std::string base = without(text_, c, {cmd, arg});
  Cut b;
  if (!cut(base, b)) return plv_base::fail(std::string("the file's layout is not understood"));

  // Where the two pairs go: under the table's own header when it has one;
  // else after the last pair that reaches into the table by dotted keys,
  // with the same prefix; else in a new table at the end.
  std::optional<std::size_t> header, last_pair;
  for (std::size_t i = 0; i < b.statements.size(); ++i) {
    const Statement& s = b.statements[i];
    if (s.what == Statement::What::header && b.full[i] == keys && !header) header = i;
    // The size test matters for the prefix below: a header deeper than the table, such as [a.b.c]
    // for a.b, can't take the table's own pairs.
    if (s.what == Statement::What::pair && starts_with(b.full[i], keys) &&
        b.under[i].size() <= keys.size())
      last_pair = i;
  }
  std::string text;
  if (header) {
    const Statement& h = b.statements[*header];
    // Straight after the header is the one place sure to come before any later header, which would
    // take the pairs into its own table.
    text = base.substr(0, h.end);
    end_with_newline(text);
    text += "command = " + string_text(command) + "\nargs = " + array_text(args) + "\n";
    text += base.substr(h.end);
  } else if (last_pair) {
    const Statement& s = b.statements[*last_pair];
    const Keys& under = b.under[*last_pair];
    // What the header does not already say: for a.b with the pair b.x = 1 under [a], the prefix is
    // b and the new lines start with "b.command" and "b.args".
    const Keys prefix(keys.begin() + static_cast<std::ptrdiff_t>(under.size()), keys.end());
    const std::string lead = prefix.empty() ? std::string() : keys_text(prefix) + ".";
    text = base.substr(0, s.end);
    end_with_newline(text);
    text += lead + "command = " + string_text(command) + "\n" + lead +
            "args = " + array_text(args) + "\n";
    text += base.substr(s.end);
  } else {
    text = base;
    end_with_newline(text);
    // The blank line that remove takes away again. A new table goes last because a header placed
    // earlier would claim the pairs after it.
    if (!text.empty()) text += '\n';
    text += "[" + keys_text(keys) + "]\ncommand = " + string_text(command) +
            "\nargs = " + array_text(args) + "\n";
  }
  return replace(std::move(text), expected);
}

std::string key_text(std::string_view key) {
  // An empty key is valid only in quotes, so it starts as not bare. A dot forces quotes too, or
  // "a.b" would read as two keys.
  bool bare = !key.empty();
  for (char c : key) bare = bare && bare_key_char(c);
  return bare ? std::string(key) : string_text(key);
}

std::string string_text(std::string_view text) {
  std::string out = "\"";
  // unsigned char keeps the bytes of non-ASCII UTF-8 above 0x7F, so they pass through unchanged.
  // As plain char they could be negative and be taken for control characters.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04X", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

}  // namespace plv_mcp_connect::tomldoc
