// The spelling rows of the command table, in table order. A row whose handler is
// null is listed, checked and described like the others but refuses to run.
#include "cmd/table.h"

namespace cellwright_engine::cmd::spelling {

std::vector<CommandSpec> specs() {
  return {
      row("F7", "review.spelling", "Spelling", {"Review", "Proofing"},
          R"~({range?, sheet?} → misspelled words with cells and suggestions)~", has_doc, nullptr,
          0),
      row(kNone, "review.addToDictionary", "Add to Dictionary", {}, R"~({word})~", has_doc, nullptr,
          kJournal),
      row(kNone, "review.changeSpelling", "Change", {}, R"~({cell, word, to, all?: bool})~",
          has_doc, nullptr, kJournal | kHistory),
      row(kNone, "review.thesaurus", "Thesaurus", {"Review", "Proofing"},
          R"~({word} → related words (words sharing the stem in the dictionary))~", has_doc,
          nullptr, 0),
  };
}

}  // namespace cellwright_engine::cmd::spelling
