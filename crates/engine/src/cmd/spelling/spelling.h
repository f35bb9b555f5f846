#pragma once
// Spelling against the system word list and the user dictionary, changing a word, and a
// thesaurus of dictionary words that share a stem.

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "cmd/frame.h"

namespace cellwright_engine::cmd::spelling {

// Lower-cased words of one plain word list.
struct WordList {
  std::unordered_set<std::string> words;
  bool contains(std::string_view w) const { return words.count(std::string(w)) > 0; }
};

// Reading bounds: lines past these are ignored.
inline constexpr std::size_t kMaxLines = 2000000;
inline constexpr std::size_t kMaxBytes = std::size_t{64} << 20;

// The first of the files that reads as UTF-8 text, one word a line; empty when none does.
WordList read_word_list(const std::vector<std::string>& paths);
// The process-wide list, built on first use from the system's word-list files.
const WordList& system_words();
// Replaces the system's files by others (tests ship a small list). It counts only when called
// before the process-wide list is first used, and tells whether it did.
bool set_word_list_paths(std::vector<std::string> paths);

// Words of a text: runs of letters and apostrophes, apostrophes at the ends trimmed.
std::vector<std::string> words_of(std::string_view text);
bool spelled_right(const WordList& list, const std::vector<std::string>& user,
                   std::string_view word);
std::vector<std::string> suggestions(const WordList& list, std::string_view word);
// The issues of the text cells of a range of a sheet, or the no-dictionary failure.
Result check(const WordList& list, const std::vector<std::string>& user, const Sheet& sheet,
             const RangeRef& range);

Result spelling(Session& session, const Json& params);
Result add_word(Session& session, const Json& params);
Result change(Session& session, const Json& params);
Result thesaurus(Session& session, const Json& params);

}  // namespace cellwright_engine::cmd::spelling
