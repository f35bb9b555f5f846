// PowerPoint's in-place text editing as the simulated VBA stands in for it
// (callback operation 9): when the library starts an edit, an editable copy
// of the chart's text shape takes its place; the script's typing writes the
// editing state file the library polls, and the library's fits and text-bar
// styles change that copy.
#pragma once

#include <string>
#include <vector>

#include "plvmac_sim/deck.h"
#include "plvmac_sim/shape.h"

namespace plvmac_sim {

class TextEditing {
 public:
  TextEditing(Deck& deck, std::string folder);

  // One step of operation 9: 0 may editing start, 1 editing started (reads
  // `tedit.txt`), 2 poll, 3 apply `tstyle.txt`, 4 the text for a
  // checkpoint, 5 put the checkpoint (`tckpt.txt`) into the chart, 6 apply
  // `tfit.txt`; what the VBA answers (0 for a step it does not know).
  long long step(long long step);

  // The user's typing and the end of the edit, as the state file tells
  // them: `text` in the escaped one-line form (backslash-n a line break).
  // False when no edit runs or the file cannot be written.
  bool type(const std::string& text);
  bool end(const std::string& text);
  // The edited shape disappeared (the user deleted it, or the slide went).
  bool gone();

  // The fifteen numbers of the edited shape, TAB between.
  std::string numbers() const;
  // One line: the edit's key and whether it runs, the shape's box, its
  // style and text, then how many fits and styles were applied.
  std::string report() const;

  bool on = false;
  bool refuse = false;  // step 0 answers 0
  std::string chart, key;
  Shape shape;
  std::vector<long long> steps;
  std::vector<std::string> fits, styles;
  int checkpoints = 0;

 private:
  bool write_state(const std::string& text) const;
  Deck& deck_;
  std::string folder_;
};

// The escaped one-line text form and back: "\\" a backslash, "\n" a line
// break; a backslash before any other character stays.
std::string escaped(const std::string& text);
std::string unescaped(const std::string& text);

}  // namespace plvmac_sim
