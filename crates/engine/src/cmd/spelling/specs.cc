// The spelling rows of the command table, in table order.
#include "cmd/spelling/spelling.h"
#include "cmd/table.h"

namespace cellwright_engine::cmd::spelling {

// Binds four review commands to their handlers, with flags that follow what each one touches: the
// two lookups record nothing, adding a word is journaled but has no undo entry because it alters
// session preferences rather than the workbook, and changing a word gets both.
std::vector<CommandSpec> specs() {
  return {
      row("F7", "review.spelling", "Spelling", {"Review", "Proofing"},
          R"~({range?, sheet?} → misspelled words with cells and suggestions)~", has_doc, &spelling,
          0),
      row(kNone, "review.addToDictionary", "Add to Dictionary", {}, R"~({word})~", has_doc, &add_word,
          kJournal),
      row(kNone, "review.changeSpelling", "Change", {}, R"~({cell, word, to, all?: bool})~",
          has_doc, &change, kJournal | kHistory),
      row(kNone, "review.thesaurus", "Thesaurus", {"Review", "Proofing"},
          R"~({word} → related words (words sharing the stem in the dictionary))~", has_doc,
          &thesaurus, 0),
  };
}

}  // namespace cellwright_engine::cmd::spelling
