// The VBA writes tedit-state.txt while PowerPoint's text is edited, and the
// helper's "get" answers give the double-click prompt its starting text: any
// bytes are read without a crash. Checks: the editing state keeps every
// line of the file after the first (carriage returns dropped), an ended
// edit's text carries no line end, and the prompt's text holds no tag left
// to remove.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plvmac/text_edit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto state = plvmac::read_text_state(text);
  if (!state) {
    if (size <= plvmac::kMaxTextState) std::abort();
    return 0;
  }
  const auto nl = text.find('\n');
  std::string first(text.substr(0, nl));
  std::erase(first, '\r');
  using Kind = plvmac::TextState::Kind;
  if ((state->kind == Kind::Editing) != (first == "1")) std::abort();
  if ((state->kind == Kind::Gone) != (first != "1" && !first.empty() && first[0] == 'G'))
    std::abort();
  if (state->kind == Kind::Editing) {
    std::string joined;
    for (std::size_t i = 0; i < state->lines.size(); ++i)
      joined += (i ? "\n" : "") + state->lines[i];
    std::string rest(nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1));
    std::erase(rest, '\r');
    if (joined != rest) std::abort();
  }
  if (!state->final_text.empty() &&
      (state->final_text.back() == '\n' || state->final_text.back() == '\r'))
    std::abort();

  const std::string start = plvmac::prompt_start_text(text);
  const auto open = start.find('<');
  if (open != std::string::npos && start.find('>', open) != std::string::npos) std::abort();
  return 0;
}
