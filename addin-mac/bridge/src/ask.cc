// The text prompt panel: one line of text asked over PowerPoint's document
// window. Only one prompt exists at a time; while it is open
// `popup-open.txt` tells the VBA that a prompt of the library has the keys.
#include <filesystem>
#include <memory>

#include "plvmac/bridge.h"
#include "plvmac/text_edit.h"

namespace plvmac {
namespace {

using platform::Rect;

struct Prompt {
  long id = 0;
  std::function<void(std::string)> done;  // none once it ran or was dropped
};
std::unique_ptr<Prompt>& open_prompt() {
  static std::unique_ptr<Prompt> a;
  return a;
}
long g_next_prompt = 1;

// Closes the prompt `id` (when it is the open one): the panel goes, the file
// with it, and an accepted text reaches the completion last, so that a new
// prompt it opens is not closed by this one's cleanup.
void prompt_finish(long id, bool accepted, const char* text) {
  auto& open = open_prompt();
  if (!open || open->id != id) return;
  std::function<void(std::string)> done;
  if (accepted) done = std::move(open->done);
  const std::string typed = text ? text : "";
  open.reset();
  platform::prompt_close(id);
  std::error_code ec;
  std::filesystem::remove(path_of("popup-open.txt"), ec);
  if (done) done(typed);
}

void prompt_answered(long id, int accepted, const char* text) {
  prompt_finish(id, accepted == 1, text);
}

}  // namespace

PromptLayout prompt_layout(const Rect& reference, double field_width, bool with_prompt) {
  PromptLayout out;
  const double h = with_prompt ? 104 : 84, w = field_width + 32;
  out.frame = Rect{reference.x + reference.w / 2 - w / 2, reference.y + reference.h / 2, w, h};
  double y = h - 40;
  if (with_prompt) {
    out.label = Rect{16, y + 4, field_width, 18};
    y -= 22;
  }
  out.field = Rect{16, y, field_width, 24};
  out.ok = Rect{field_width + 16 - 80, 10, 80, 28};
  out.cancel = Rect{field_width + 16 - 168, 10, 84, 28};
  return out;
}

void ask_text(const std::string& title, const std::string& prompt,
              const std::optional<std::string>& initial, std::function<void(std::string)> done,
              double width) {
  if (auto& open = open_prompt()) prompt_finish(open->id, false, nullptr);
  const Rect reference =
      platform::window_frame().value_or(platform::visible_frame().value_or(Rect{0, 0, 1440, 900}));
  const PromptLayout l = prompt_layout(reference, width, !prompt.empty());
  auto ask = std::make_unique<Prompt>();
  ask->id = g_next_prompt++;
  ask->done = std::move(done);
  const long id = ask->id;
  open_prompt() = std::move(ask);
  (void)write_atomic("popup-open.txt", title);
  if (!platform::prompt_show(id, title, prompt, initial.value_or(""), l.frame, l.label, l.field,
                             l.ok, l.cancel, prompt_answered)) {
    // A host without prompts: nothing can be typed, so nothing is asked.
    prompt_finish(id, false, nullptr);
    return;
  }
  log_event("\"ev\":\"prompt\",\"title\":\"" + json_safe(title) + "\"");
}

bool prompt_open() { return open_prompt() != nullptr; }

void reset_prompts() { open_prompt().reset(); }

}  // namespace plvmac
