// The rules of a cell entry in progress: formula test, pointing, the function at the caret,
// autocomplete, the references of a formula and the suggestion from the same column.

#include <unicode/unistr.h>

#include <algorithm>
#include <map>

#include "cellwright_core/cell_ref.h"
#include "cellwright_formula/lexer.h"
#include "cellwright_model/sheet.h"
#include "cellwright_ui/editor.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_ui::editor {

namespace {

// Holds the text-level logic of a cell entry, on UTF-8 text whose caret is counted in characters
// and turned into a byte offset wherever the text is cut or joined. The formula test comes first:
// pointing, the function at the caret and autocomplete yield nothing unless it passes. Edits that
// need their own undo step save the old text and caret before changing them. The reference scan
// tokenizes a formula into byte spans, and the "$" cycling works on the span that the caret
// touches. Column completion reads the sheet instead and changes nothing.
bool name_char(char c) { return plv_base::ascii::is_alnum(c) || c == '_' || c == '.'; }

// The characters after which a cell reference can start, so an arrow key there may point at a
// cell.
bool pointing_char(char32_t c) {
  return std::u32string_view(U"&(*+,-/:;<=>^{").find(c) != std::u32string_view::npos;
}

// True where the text can be cut without splitting a character: at either end, or before a byte
// that is not a UTF-8 continuation byte (10xxxxxx).
bool boundary(std::string_view s, std::size_t i) {
  return i == 0 || i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
}

// The byte length of the run of name characters that ends at `end`.
std::size_t word_before(std::string_view s, std::size_t end) {
  // Steps over ASCII name characters only, so a non-ASCII letter ends the run. In "=SUM(AVER" with
  // `end` 9 the result is 4.
  std::size_t i = end;
  while (i > 0 && name_char(s[i - 1])) --i;
  return end - i;
}

bool whole_cell(std::string_view text) {
  // The parser accepts a reference followed by more text, so the rest must be empty: "A1" passes
  // and "A1x" does not.
  auto p = cellwright_core::addr::parse_a1_prefix(text);
  return p && p->rest.empty();
}

std::optional<cellwright_core::addr::CellRef> cell_of(std::string_view text) {
  auto p = cellwright_core::addr::parse_a1_prefix(text);
  if (!p || !p->rest.empty()) return std::nullopt;
  return cellwright_core::addr::CellRef{p->row, p->col};
}

}  // namespace

std::string unicode_lower(std::string_view s) {
  std::string out;
  // Lower-casing goes through ICU because letters outside ASCII count too. The result can differ
  // from the input in byte length, so offsets in one do not hold in the other.
  icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<std::int32_t>(s.size())))
      .toLower()
      .toUTF8String(out);
  return out;
}

EditState EditState::make(std::size_t sheet, std::uint32_t row, std::uint32_t col, std::string text,
                          bool typed, bool in_formula_bar) {
  EditState s;
  s.sheet = sheet;
  s.row = row;
  s.col = col;
  // The characters are counted before the text is moved away on the next line; the caret starts at
  // the end.
  s.caret = plv_base::utf8::char_count(text);
  s.text = std::move(text);
  s.typed = typed;
  s.in_formula_bar = in_formula_bar;
  return s;
}

std::size_t EditState::byte_caret() const { return plv_base::utf8::byte_offset(text, caret); }

void EditState::set_byte_caret(std::size_t byte) {
  // Clamps to the text, then steps back out of the middle of a character: byte 1 of a two-byte
  // letter becomes byte 0.
  byte = std::min(byte, text.size());
  while (byte > 0 && byte < text.size() && plv_base::utf8::is_continuation(text[byte])) --byte;
  caret = plv_base::utf8::char_count(std::string_view(text).substr(0, byte));
}

bool EditState::is_formula() const {
  if (text.empty()) return false;
  if (text[0] == '=') return true;
  // A lone sign is not yet a formula. "+5" is one, while "-5" stays a number and "-A1" is a
  // formula.
  if (text[0] == '+') return text.size() > 1;
  if (text[0] == '-') return text.size() > 1 && !plv_base::ascii::is_digit(text[1]);
  return false;
}

bool EditState::can_point() const {
  if (!is_formula()) return false;
  const std::size_t b = byte_caret();
  // The caret still stands at the end of the reference just pointed, so another arrow may replace
  // that reference.
  if (point_span && point_span->second == b) return true;
  // Blanks before the caret are skipped, so "=A1+ " still ends in "+" and allows pointing, while
  // "=A1" ends in "1" and does not.
  const std::string_view before =
      plv_base::utf8::trim_white_space_end(std::string_view(text).substr(0, b));
  if (before.empty()) return false;
  std::size_t i = before.size() - 1;
  while (i > 0 && plv_base::utf8::is_continuation(before[i])) --i;
  std::size_t size = 0;
  return pointing_char(plv_base::utf8::decode_at(before, i, size));
}

void EditState::insert_ref(std::string_view reference) {
  const std::size_t b = byte_caret();
  // A pointed reference that ends at the caret is replaced; otherwise the new one goes in at the
  // caret. With "=A1", span 1 to 3 and caret 3, inserting "B2:C3" gives "=B2:C3" and span 1 to 6.
  const std::size_t start = point_span && point_span->second == b ? point_span->first : b;
  // A stale span or a position inside a character leaves the entry untouched.
  if (!boundary(text, b) || !boundary(text, start) || start > b) return;
  // A pointing drag replaces its own reference frame after frame: one step to take back.
  if (start == b) remember();
  text = text.substr(0, start) + std::string(reference) + text.substr(b);
  point_span = std::make_pair(start, start + reference.size());
  set_byte_caret(start + reference.size());
  caret_dirty = true;
}

std::optional<std::pair<std::size_t, std::size_t>> EditState::selection() const {
  // The anchor is the fixed end and the caret the moving one, in either order; when they meet,
  // nothing is selected.
  if (!anchor || *anchor == caret) return std::nullopt;
  const std::size_t a = plv_base::utf8::byte_offset(text, *anchor), b = byte_caret();
  return std::make_pair(std::min(a, b), std::max(a, b));
}

bool EditState::erase_selection() {
  const auto sel = selection();
  // The anchor goes even when nothing was selected, since after an edit it would mark a place in
  // the old text.
  anchor.reset();
  if (!sel) return false;
  text.erase(sel->first, sel->second - sel->first);
  set_byte_caret(sel->first);
  return true;
}

void EditState::remember() {
  // Must run before the text changes, because it saves the text as it stands. A new step drops the
  // redo steps, and clearing `typing` makes the next typed character start a step of its own.
  undo.emplace_back(text, caret);
  redo.clear();
  typing = false;
}

namespace {

// Moves the entry to the newest step of `from`, keeping what it was as the newest of `to`.
bool take_step(EditState& st, std::vector<std::pair<std::string, std::size_t>>& from,
               std::vector<std::pair<std::string, std::size_t>>& to) {
  if (from.empty()) return false;
  // The present state is saved before it is overwritten, which lets the same code serve undo and
  // redo with the two stacks swapped.
  to.emplace_back(std::move(st.text), st.caret);
  st.text = std::move(from.back().first);
  st.caret = from.back().second;
  from.pop_back();
  st.anchor.reset();
  st.typing = false;
  return true;
}

}  // namespace

bool EditState::step_back() { return take_step(*this, undo, redo); }

bool EditState::step_forward() { return take_step(*this, redo, undo); }

std::optional<std::pair<std::string, std::size_t>> EditState::current_function() const {
  if (!is_formula()) return std::nullopt;
  const std::size_t b = byte_caret();
  const char sep = spanish ? ';' : ',';
  int depth = 0;
  std::size_t args = 0;
  bool quoted = false;
  // Walks back from the caret to the parenthesis that is still open there. In
  // "=SUM(A1,MAX(B1,B2)," the closed MAX call raises the depth and hides its separator, so the
  // result is SUM with 2 separators passed.
  for (std::size_t i = b; i > 0; --i) {
    const char c = text[i - 1];
    if (c == '"') {
      // A doubled quote inside a string flips this twice and so leaves it as it was.
      quoted = !quoted;
      continue;
    }
    if (quoted) continue;
    if (c == '(') {
      if (depth == 0) {
        const std::size_t n = word_before(text, i - 1);
        if (n == 0) return std::nullopt;
        return std::make_pair(plv_base::ascii::upper(std::string_view(text).substr(i - 1 - n, n)),
                              args);
      }
      --depth;
    } else if (c == '[' || c == '{') {
      --depth;
    } else if (c == ')' || c == ']' || c == '}') {
      ++depth;
    } else if (depth == 0 && c == sep) {
      ++args;
    }
  }
  return std::nullopt;
}

void EditState::update_autocomplete(const std::vector<std::string>& names) {
  candidates.clear();
  if (is_formula()) {
    const std::size_t b = byte_caret();
    const std::size_t n = word_before(text, b);
    const std::string word = plv_base::ascii::upper(std::string_view(text).substr(b - n, n));
    // A word that starts with a digit is a number being typed, not a name.
    if (!word.empty() && !plv_base::ascii::is_digit(word[0])) {
      for (const auto& name : names) {
        // The typed word is upper-cased but the names are not, so they must come in upper case to
        // match.
        if (name.starts_with(word)) candidates.push_back(name);
        if (candidates.size() == kMaxCandidates) break;
      }
      // A sole candidate that is already typed in full has nothing left to offer. "SUM" keeps its
      // list as long as a longer name also matches.
      if (candidates.size() == 1 && candidates[0] == word) candidates.clear();
    }
  }
  // Keeps the chosen row while the list shrinks, yet inside the list, so it can index the
  // candidates whenever there are some.
  selected = candidates.empty() ? 0 : std::min(selected, candidates.size() - 1);
}

bool EditState::accept_autocomplete() {
  // Also covers the empty list, where `selected` is 0.
  if (selected >= candidates.size()) return false;
  const std::size_t b = byte_caret();
  const std::size_t n = word_before(text, b);
  const std::string name = candidates[selected];
  remember();
  text = text.substr(0, b - n) + name + "(" + text.substr(b);
  // The caret lands after the opening parenthesis: "=su" with SUM chosen becomes "=SUM(" with the
  // caret at byte 5.
  set_byte_caret(b - n + name.size() + 1);
  candidates.clear();
  caret_dirty = true;
  return true;
}

std::vector<RefSpan> formula_refs(std::string_view text) {
  std::vector<RefSpan> out;
  if (text.size() > kMaxScanBytes) return out;
  std::size_t shift = 0;
  // The lexer gets the text without its leading sign, so each token offset needs `shift` added to
  // fit `text`.
  if (!text.empty() && (text[0] == '=' || text[0] == '+')) shift = 1;
  auto lexed = cellwright_formula::lexer::tokenize_locale(text.substr(shift), false);
  // Text that does not tokenize, as a half-typed formula may not, gives no references.
  if (!lexed) return out;
  using cellwright_formula::lexer::TokKind;
  const auto& toks = *lexed;
  std::map<std::string, std::size_t> keys;
  std::size_t prefix_start = 0;
  bool has_prefix = false;
  std::optional<std::string> prefix_name;
  for (std::size_t i = 0; i < toks.size(); ++i) {
    const auto& t = toks[i];
    if (t.tok.kind == TokKind::Sheet) {
      prefix_start = t.start;
      has_prefix = true;
      prefix_name = t.tok.text;
      // Skips the reset at the end of the loop, so a sheet prefix lasts for exactly the next
      // token.
      continue;
    }
    const std::string_view word = text.substr(shift + t.start, t.end - t.start);
    if (t.tok.kind == TokKind::Word && whole_cell(word)) {
      auto a = *cell_of(word);
      auto b = a;
      std::size_t end = t.end;
      // Two cells joined by a range token form one span. If the second word is not a cell, the
      // first stands alone and the loop goes on from the token after it.
      if (i + 2 < toks.size() &&
          (toks[i + 1].tok.kind == TokKind::Colon || toks[i + 1].tok.kind == TokKind::Trim) &&
          toks[i + 2].tok.kind == TokKind::Word) {
        const std::string_view w2 =
            text.substr(shift + toks[i + 2].start, toks[i + 2].end - toks[i + 2].start);
        if (auto c = cell_of(w2)) {
          b = *c;
          end = toks[i + 2].end;
          i += 2;
        }
      }
      RefSpan r;
      r.start = (has_prefix ? prefix_start : t.start) + shift;
      r.end = end + shift;
      // The corners are put in order, so "B3:A1" covers the same range as "A1:B3".
      r.range = {{std::min(a.row, b.row), std::min(a.col, b.col)},
                 {std::max(a.row, b.row), std::max(a.col, b.col)}};
      r.sheet = prefix_name;
      // The key ignores case and "$", so spellings of the same reference share a colour slot:
      // "=A1+B2+$A$1" gets slots 0, 1 and 0. The ninth distinct key wraps round to slot 0.
      std::string key;
      for (char c : text.substr(r.start, r.end - r.start))
        if (c != '$') key += plv_base::ascii::upper(c);
      auto [it, fresh] = keys.emplace(key, keys.size());
      (void)fresh;
      r.slot = it->second % 8;
      out.push_back(std::move(r));
    }
    has_prefix = false;
    prefix_name.reset();
  }
  return out;
}

std::optional<std::string> completion_rest(std::string_view suggestion, std::string_view typed) {
  // Skips as many characters as were typed, not bytes, because upper and lower case may differ in
  // byte length. "Apple" after "ap" leaves "ple"; whether the two match is not tested here.
  const std::size_t n = plv_base::utf8::char_count(typed);
  if (plv_base::utf8::char_count(suggestion) < n) return std::nullopt;
  const std::string_view rest = suggestion.substr(plv_base::utf8::byte_offset(suggestion, n));
  if (rest.empty()) return std::nullopt;
  return std::string(rest);
}

std::optional<std::string> column_completion(const cellwright_model::sheet::Sheet& sheet,
                                             std::uint32_t row, std::uint32_t col,
                                             std::string_view typed) {
  if (typed.empty() || typed[0] == '=') return std::nullopt;
  // Input made of digits, hyphens and points looks like a number or date and gets no suggestion.
  if (std::all_of(typed.begin(), typed.end(),
                  [](char c) { return plv_base::ascii::is_digit(c) || c == '-' || c == '.'; }))
    return std::nullopt;
  const std::string t = unicode_lower(typed);
  std::optional<std::string> found, found_lower;
  bool ambiguous = false;
  constexpr std::uint32_t kReach = 5000;
  auto visit = [&](std::uint32_t r) {
    const auto* v = sheet.value_ref(r, col);
    // False ends the walk: an empty cell closes the block of entries next to this row. Numbers and
    // other non-text values are passed over without ending it.
    if (!v || v->is_empty()) return false;
    if (!v->is_text()) return true;
    const std::string_view s = v->as_text();
    const std::string l = unicode_lower(s);
    if (l.size() > t.size() && l.starts_with(t)) {
      if (!found) {
        found = std::string(s);
        found_lower = l;
      } else if (l != *found_lower) {
        ambiguous = true;
      }
    }
    return true;
  };
  // Walks up first, then down. `d <= row` keeps the unsigned subtraction from wrapping below row
  // 0.
  for (std::uint32_t d = 1; d <= kReach && d <= row; ++d)
    if (!visit(row - d)) break;
  for (std::uint32_t d = 1; d <= kReach && row + d <= 1048575; ++d)
    if (!visit(row + d)) break;
  if (ambiguous) return std::nullopt;
  return found;
}

std::optional<std::pair<std::string, std::size_t>> cycle_reference(std::string_view text,
                                                                   std::size_t byte_caret) {
  const auto refs = formula_refs(text);
  for (const auto& r : refs) {
    // Both ends count as touching, so a caret just after a reference still selects it.
    if (r.start > byte_caret || r.end < byte_caret) continue;
    const std::string_view span = text.substr(r.start, r.end - r.start);
    std::string out;
    std::size_t p = 0;
    // Each corner of a range is cycled by its own marks and joined again with the colon.
    while (true) {
      const std::size_t colon = span.find(':', p);
      std::string_view part =
          span.substr(p, colon == std::string_view::npos ? std::string_view::npos : colon - p);
      std::string prefix;
      // The sheet prefix is set aside, or its letters would be counted as column letters.
      if (auto bang = part.rfind('!'); bang != std::string_view::npos) {
        prefix = std::string(part.substr(0, bang + 1));
        part = part.substr(bang + 1);
      }
      const bool col_abs = !part.empty() && part[0] == '$';
      std::string bare;
      for (char c : part)
        if (c != '$') bare += c;
      std::size_t letters = 0;
      while (letters < bare.size() && plv_base::ascii::is_alpha(bare[letters])) ++letters;
      // A "$" after the letters marks the row absolute.
      std::size_t q = 0, seen = 0;
      bool row_abs = false;
      for (; q < part.size(); ++q) {
        if (part[q] == '$') {
          if (seen == letters && q > 0) row_abs = true;
          continue;
        }
        ++seen;
        if (seen > letters) break;
      }
      bool nc = false, nr = false;
      // The cycle runs A1, $A$1, A$1, $A1 and back to A1.
      if (!col_abs && !row_abs) {
        nc = nr = true;
      } else if (col_abs && row_abs) {
        nr = true;
      } else if (row_abs) {
        nc = true;
      }
      out += prefix + (nc ? "$" : "") + bare.substr(0, letters) + (nr ? "$" : "") +
             bare.substr(letters);
      if (colon == std::string_view::npos) break;
      out += ':';
      p = colon + 1;
    }
    std::string result =
        std::string(text.substr(0, r.start)) + out + std::string(text.substr(r.end));
    // The caret goes behind the rewritten reference: "=a1+2" becomes "=$a$1+2" with the caret at
    // byte 5.
    return std::make_pair(std::move(result), r.start + out.size());
  }
  return std::nullopt;
}

}  // namespace cellwright_ui::editor
