// Spelling and thesaurus. The word list is the operating system's plain list of words, read
// once per process by lines within a line and a byte bound; the user dictionary lives in the
// session's preferences.
#include "cmd/spelling/spelling.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <fstream>
#include <mutex>

#include "cellwright_engine/fill.h"
#include "cmd/params.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::cmd::spelling {

namespace {

// Splits cell text into words, accepts those that the word list, the user dictionary or a stripped
// suffix explains, and offers listed words one edit away for the rest. `spelling` resolves the
// sheet and range, then `check` drives `words_of`, `spelled_right` and `suggestions` over the
// cells. `change` edits no cell itself but runs another command through `cmd::execute`.
// `system_words` and `set_word_list_paths` share a mutex, an override and a flag, and an override
// must be set before the list is first used.
constexpr std::size_t kMaxIssues = 500;
// Counted in code points. It bounds the probing in `suggestions`: at 64 there are 64 deletions, 63
// swaps, 64*26 replacements and 65*26 insertions, 3481 lookups for one word.
constexpr std::size_t kMaxSuggestWord = 64;

const char* const kNoDictionary =
    "No dictionary is available on this system (Cellwright uses the system word list).";

// Guards both `override_paths` and `list_built`; hold it for any access to either.
std::mutex& path_mutex() {
  static std::mutex m;
  return m;
}
std::optional<std::vector<std::string>>& override_paths() {
  static std::optional<std::vector<std::string>> p;
  return p;
}
bool& list_built() {
  static bool built = false;
  return built;
}

// The Unicode property keeps accented letters inside a word, so "café" is one word and not "caf"
// plus a leftover.
bool alpha(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC); }

bool is_ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Non-letters are skipped, so an apostrophe does not matter, but at least one letter is required:
// text without letters gives false.
bool all_upper(std::string_view w) {
  std::size_t pos = 0;
  bool letter = false;
  while (pos < w.size()) {
    const auto c = static_cast<UChar32>(plv_base::utf8::decode(w, pos));
    if (!alpha(static_cast<char32_t>(c))) continue;
    letter = true;
    if (!u_isUUppercase(c)) return false;
  }
  return letter;
}

std::size_t char_count(std::string_view s) {
  std::size_t pos = 0, n = 0;
  while (pos < s.size()) {
    plv_base::utf8::decode(s, pos);
    ++n;
  }
  return n;
}

Json issue_json(CellRef cell, const std::string& word, const std::vector<std::string>& sugg) {
  Json one = Json::object();
  one["cell"] = cell.a1();
  one["word"] = word;
  one["suggestions"] = sugg;
  return one;
}

}  // namespace

// A path that cannot be opened, fails while reading or holds invalid UTF-8 gives way to the next
// one. A readable file without words still ends the search, with an empty list.
WordList read_word_list(const std::vector<std::string>& paths) {
  for (const auto& path : paths) {
    std::ifstream in(path, std::ios::binary);
    if (!in) continue;
    // At most the byte bound is read, so a huge file costs no more than that; a line cut off
    // by the bound is dropped rather than read as a broken word.
    std::string text;
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    // The loop may run one chunk past `kMaxBytes`; that excess is how the code below tells a
    // longer file from one that ends exactly at the bound.
    while (in && text.size() <= kMaxBytes) {
      const std::size_t had = text.size();
      text.resize(had + kChunk);
      in.read(text.data() + had, static_cast<std::streamsize>(kChunk));
      text.resize(had + static_cast<std::size_t>(in.gcount()));
    }
    // A short last read sets eofbit and failbit as a matter of course, so only badbit counts as a
    // read error.
    if (in.bad()) continue;
    if (text.size() > kMaxBytes) {
      // Searching back from the last byte inside the bound keeps whole lines only; with no newline
      // there, nothing is kept.
      const std::size_t nl = text.rfind('\n', kMaxBytes - 1);
      text.resize(nl == std::string::npos ? 0 : nl + 1);
    }
    WordList list;
    bool ok = true;
    std::size_t lines = 0, at = 0;
    while (at < text.size() && lines < kMaxLines) {
      std::size_t nl = text.find('\n', at);
      if (nl == std::string::npos) nl = text.size();
      std::string_view line(text.data() + at, nl - at);
      at = nl + 1;
      ++lines;
      if (line.ends_with('\r')) line.remove_suffix(1);
      if (!plv_base::utf8::valid(line)) {
        ok = false;
        break;
      }
      const std::string_view t = plv_base::utf8::trim_white_space(line);
      // Entries are folded with the same mode 2 that the lookups apply to their words; a different
      // folding on either side would make matches fail.
      if (!t.empty()) list.words.insert(fill::apply_case(t, 2));
    }
    if (!ok) continue;
    return list;
  }
  return WordList{};
}

bool set_word_list_paths(std::vector<std::string> paths) {
  std::lock_guard<std::mutex> lock(path_mutex());
  if (list_built()) return false;
  override_paths() = std::move(paths);
  return true;
}

const WordList& system_words() {
  static const WordList list = [] {
    std::optional<std::vector<std::string>> over;
    {
      // Copying the override and raising the flag under one lock means a concurrent
      // `set_word_list_paths` is either seen here or told false. The lock is released before the
      // files are read.
      std::lock_guard<std::mutex> lock(path_mutex());
      over = override_paths();
      list_built() = true;
    }
    // An override that is set but has no paths yields an empty list; it does not fall back to the
    // system files.
    if (over) return read_word_list(*over);
    return read_word_list({"/usr/share/dict/words", "/usr/share/dict/american-english",
                           "/usr/share/dict/british-english"});
  }();
  return list;
}

// Offsets are in bytes, taken before each decode. "'tis don't" gives "tis" and "don't", a digit or
// space ends a word, and a run of apostrophes alone gives nothing.
std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  std::size_t start = std::string_view::npos;
  auto flush = [&](std::size_t end) {
    std::string_view w = text.substr(start, end - start);
    while (!w.empty() && w.front() == '\'') w.remove_prefix(1);
    while (!w.empty() && w.back() == '\'') w.remove_suffix(1);
    if (!w.empty()) out.emplace_back(w);
    start = std::string_view::npos;
  };
  while (pos < text.size()) {
    const std::size_t here = pos;
    const char32_t c = plv_base::utf8::decode(text, pos);
    if (c == U'\'' || alpha(c)) {
      if (start == std::string_view::npos) start = here;
    } else if (start != std::string_view::npos) {
      flush(here);
    }
  }
  if (start != std::string_view::npos) flush(text.size());
  return out;
}

bool spelled_right(const WordList& list, const std::vector<std::string>& user,
                   std::string_view word) {
  const std::string w = fill::apply_case(word, 2);
  if (list.contains(w)) return true;
  for (const auto& u : user)
    if (plv_base::ascii::iequal(u, word)) return true;
  // The bare stem and the stem plus "e" are both tried: "making" loses "ing" to become "mak", and
  // "make" is then found. Stems under three bytes are not tried, so "used" must be listed itself.
  for (std::string_view suffix : {"s", "es", "ed", "ing", "ly", "er", "ers", "'s"}) {
    if (!std::string_view(w).ends_with(suffix) || w.size() - suffix.size() < 3) continue;
    const std::string stem = w.substr(0, w.size() - suffix.size());
    if (list.contains(stem) || list.contains(stem + "e")) return true;
  }
  // Covers the plural that changes "y": "cities" becomes "cit" plus "y", "city".
  if (w.size() >= 3 && std::string_view(w).ends_with("ies") &&
      list.contains(w.substr(0, w.size() - 3) + "y"))
    return true;
  return false;
}

std::vector<std::string> suggestions(const WordList& list, std::string_view word) {
  const std::string lower = fill::apply_case(word, 2);
  // Edits work on code points, so none can split a multi-byte character.
  std::u32string w;
  std::size_t pos = 0;
  while (pos < lower.size()) w.push_back(plv_base::utf8::decode(lower, pos));
  const std::size_t n = w.size();
  if (n > kMaxSuggestWord) return {};
  std::vector<std::string> found;
  auto probe = [&](const std::u32string& cand) {
    std::string s;
    for (char32_t c : cand) plv_base::utf8::append(s, c);
    if (list.contains(s)) found.push_back(std::move(s));
  };
  // The extra round at k == n only inserts, which is what allows a letter to be added after the
  // last one.
  for (std::size_t k = 0; k <= n; ++k) {
    if (k < n) {
      std::u32string del = w;
      del.erase(k, 1);
      probe(del);
      if (k + 1 < n) {
        std::u32string sw = w;
        std::swap(sw[k], sw[k + 1]);
        probe(sw);
      }
      for (char32_t c = U'a'; c <= U'z'; ++c) {
        std::u32string rep = w;
        rep[k] = c;
        probe(rep);
      }
    }
    for (char32_t c = U'a'; c <= U'z'; ++c) {
      std::u32string ins = w;
      ins.insert(ins.begin() + static_cast<std::ptrdiff_t>(k), c);
      probe(ins);
    }
  }
  // Different edits can reach the same word: deleting any "l" of "helllo" gives "hello" three
  // times. Duplicates must be adjacent for `unique`, and the six kept are the first in byte order,
  // not the closest.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  if (found.size() > 6) found.resize(6);
  std::size_t p0 = 0;
  const auto first = word.empty() ? 0 : static_cast<UChar32>(plv_base::utf8::decode(word, p0));
  // Candidates are lower case, so a capital is carried over: "Teh" finds "the" and returns "The".
  if (!word.empty() && u_isUUppercase(first)) {
    for (auto& s : found) s = fill::apply_case(s.substr(0, 1), 1) + s.substr(1);
  }
  return found;
}

Result check(const WordList& list, const std::vector<std::string>& user, const Sheet& sheet,
             const RangeRef& range) {
  if (list.words.empty()) return EngineError::failed(kNoDictionary);
  Json issues = Json::array();
  for (auto pc : sheet.cells.iter_range(range)) {
    if (pc.cell.formula || !pc.cell.value.is_text()) continue;
    for (const auto& word : words_of(pc.cell.value.as_text())) {
      // Single characters, all-capital words such as acronyms, and words with a non-ASCII letter
      // pass without an issue.
      if (char_count(word) < 2 || all_upper(word) || !is_ascii(word)) continue;
      if (spelled_right(list, user, word)) continue;
      issues.push_back(issue_json(pc.pos, word, suggestions(list, word)));
    }
    // Tested after a whole cell, so the count can end above the limit: three issues in a cell
    // reached at 499 give 502.
    if (issues.size() >= kMaxIssues) break;
  }
  Json out = Json::object();
  out["done"] = issues.empty();
  out["issues"] = std::move(issues);
  return out;
}

Result spelling(Session& session, const Json& params) {
  const WordList& list = system_words();
  if (list.words.empty()) return EngineError::failed(kNoDictionary);
  auto sheet_r = target_sheet(session, params);
  if (auto* e = std::get_if<EngineError>(&sheet_r)) return *e;
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Sheet* sheet = doc->workbook->sheet(std::get<std::size_t>(sheet_r));
  if (sheet == nullptr) return EngineError::no_workbook();
  RangeRef range;
  // An explicit range wins, then the used range, and on an empty sheet the active cell.
  if (params.is_object() && params.contains("range")) {
    auto r = target_range(session, params);
    if (auto* e = std::get_if<EngineError>(&r)) return *e;
    range = std::get<RangeRef>(r);
  } else if (auto used = sheet->used_range()) {
    range = *used;
  } else {
    range = RangeRef::single(doc->selection.active);
  }
  return check(list, session.prefs.user_dictionary, *sheet, range);
}

Result add_word(Session& session, const Json& params) {
  const auto word = str_param(params, "word");
  if (!word) return bad("review.addToDictionary", std::string_view("missing `word`"));
  auto& dict = session.prefs.user_dictionary;
  // Uses the same ASCII case-insensitive comparison as `spelled_right`; a word already present
  // succeeds without a second entry.
  for (const auto& u : dict)
    if (plv_base::ascii::iequal(u, *word)) return Json();
  dict.emplace_back(*word);
  return Json();
}

Result change(Session& session, const Json& params) {
  const auto word = str_param(params, "word");
  if (!word) return bad("review.changeSpelling", std::string_view("missing `word`"));
  const auto to = str_param(params, "to");
  if (!to) return bad("review.changeSpelling", std::string_view("missing `to`"));
  if (bool_param(params, "all").value_or(false)) {
    Json p = Json::object();
    p["what"] = *word;
    p["with"] = *to;
    p["matchCase"] = true;
    p["all"] = true;
    // Run from this command's handler, the call is nested, so `framed` leaves the journal line and
    // undo entry to the outer command. No `cell` is needed on this path.
    return cmd::execute(session, "edit.replace", std::move(p));
  }
  auto c = cell_param(session, params, "cell");
  if (auto* e = std::get_if<EngineError>(&c)) return *e;
  const auto cell = std::get<std::optional<CellRef>>(c);
  if (!cell) return bad("review.changeSpelling", std::string_view("missing `cell`"));
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Sheet* sheet = doc->workbook->sheet(doc->workbook->active_sheet);
  const auto* stored = sheet != nullptr ? sheet->cells.get(cell->row, cell->col) : nullptr;
  std::string text = stored != nullptr ? stored->input_text() : std::string();
  // Replaces the first match only. The empty check matters because `find` locates an empty string
  // at 0, which would put `to` in front of the text. Without a match the text is written back as
  // it was.
  if (const auto at = text.find(*word); at != std::string::npos && !word->empty())
    text.replace(at, word->size(), *to);
  Json p = Json::object();
  p["cell"] = cell->a1();
  p["input"] = text;
  return cmd::execute(session, "cell.set", std::move(p));
}

Result thesaurus(Session&, const Json& params) {
  const std::string w = fill::apply_case(str_param(params, "word").value_or(""), 2);
  Json out = Json::array();
  if (w.size() <= 2) return out;
  const std::size_t n = char_count(w);
  // Drops the last two characters but keeps at least three: "painter" has 7, so the stem is
  // "paint". Entries may be up to 4 bytes longer than the word, which admits "painting" (8) and
  // leaves out "paintbrushes" (12).
  const std::size_t keep = std::max<std::size_t>(3, n >= 2 ? n - 2 : 0);
  std::size_t pos = 0;
  for (std::size_t i = 0; i < keep && pos < w.size(); ++i) plv_base::utf8::decode(w, pos);
  const std::string_view stem = std::string_view(w).substr(0, pos);
  std::vector<std::string> found;
  for (const auto& entry : system_words().words) {
    if (entry.starts_with(stem) && entry != w && entry.size() <= w.size() + 4)
      found.push_back(entry);
  }
  // The set has no defined order, so sorting before the cut to 20 keeps the answer the same
  // between runs.
  std::sort(found.begin(), found.end());
  if (found.size() > 20) found.resize(20);
  for (auto& f : found) out.push_back(std::move(f));
  return out;
}

}  // namespace cellwright_engine::cmd::spelling
