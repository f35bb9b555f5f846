// In-place editing of a chart's texts: PowerPoint's own text shape takes
// the keys while the library polls the VBA's editing state, forwards the
// live text to the helper, hands its fits and relayouts back and commits
// the final text; and the small prompt panel that asks for one line of text
// where in-place editing cannot run. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plvmac/host.h"
#include "plvmac/platform.h"

namespace plvmac {

// What the VBA's `tedit-state.txt` says: editing goes on (first line "1"),
// the edited text is gone (a first line beginning "G"), or editing ended.
struct TextState {
  enum class Kind { Editing, Gone, Ended };
  Kind kind = Kind::Ended;
  // Editing: the file's lines after the first (carriage returns removed).
  std::vector<std::string> lines;
  // Ended: everything after the first line feed.
  std::string final_text;
};
// Reads a state file at most `kMaxTextState` bytes long; none for a longer
// one (the VBA writes a line of numbers and one text).
inline constexpr std::size_t kMaxTextState = 1 << 20;
std::optional<TextState> read_text_state(std::string_view text);

// Whether an in-place edit runs (its timer is set), and the helper's name
// for the edited text.
bool text_editing();
const std::string& text_key();

// A double click at a window location: 1 editing started, 2 the helper
// keeps the double click (a drag handle lies there), 0 not started.
int edit_in_place(double wx, double wy);
// Cues the editing tick to run now ("escape", "release", "press held").
void text_soon(const std::string& reason);
// Waits for the release of a press outside the text bar, then cues.
void text_after_release(int n);
// Saving, closing or quitting while a text is edited: the text typed so far
// goes to the helper ("tk"), and the chart document it answers to the VBA
// (`tckpt.txt`, operation 9 step 5), so that what is kept holds the text.
// `why`: "save key", "close key", "quit key".
void text_checkpoint(const std::string& why);
// A left press or release while editing runs: true when the text bar took
// it (swallowed); the rest goes on to PowerPoint's text.
bool text_pointer(const plvmac_event& e);
// The double-click prompt for a chart element that is not edited in place.
void text_prompt(const std::string& element);
// Forgets the edit (tests, detach).
void reset_text_edit();

// The one-line form "te" carries: each backslash doubled, a TAB a blank, a
// line feed the two characters backslash and "n".
std::string escape_text(std::string_view text);
// The prompt's starting text from the helper's "get" answer value (JSON
// text, a bare value allowed): a string with "<br>" as line feeds and its
// tags removed; empty for anything else.
std::string prompt_start_text(std::string_view json);

// The prompt panel as the library lays it out: its content frame in screen
// points (origin bottom-left) and, in panel points, the prompt's label
// (none without a prompt), the text field and the two buttons.
struct PromptLayout {
  platform::Rect frame;
  std::optional<platform::Rect> label;
  platform::Rect field, ok, cancel;
};
// `reference`: the bound document window's frame, else the main screen's.
PromptLayout prompt_layout(const platform::Rect& reference, double field_width, bool with_prompt);
// Opens a prompt (cancelling an open one); `done` gets the entered text on
// OK or Return and is never called on Cancel, Escape or the close box.
void ask_text(const std::string& title, const std::string& prompt,
              const std::optional<std::string>& initial, std::function<void(std::string)> done,
              double width);
bool prompt_open();

}  // namespace plvmac
