// Any entry text, then any run of key presses and typed text through the cell editor widget in
// a window without a screen: the caret stays on a character boundary inside the text, the text
// stays UTF-8, and a commit or a cancel ends the edit cleanly.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cellwright_engine/session.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/editor.h"
#include "cellwright_ui/formula_bar.h"
#include "plv_base/utf8.h"

namespace editor_keys_fuzz {

void check(const cellwright_ui::editor::EditState& e) {
  const std::size_t b = e.byte_caret();
  if (b > e.text.size()) __builtin_trap();
  if (b < e.text.size() && (static_cast<unsigned char>(e.text[b]) & 0xC0) == 0x80) __builtin_trap();
  if (!plv_base::utf8::valid(e.text)) __builtin_trap();
}

}  // namespace editor_keys_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace ui = cellwright_ui;
  using ui::tk::Event;
  using ui::tk::Key;
  if (size < 3 || size > 4096) return 0;
  // The first byte says how many bytes of entry text follow; the rest are key events.
  const std::size_t text_len = std::min<std::size_t>(data[0], size - 1);
  const std::string text(reinterpret_cast<const char*>(data + 1), text_len);
  // Entries and typed text are UTF-8: the toolkit and the readers only ever hand over UTF-8.
  if (!plv_base::utf8::valid(text)) return 0;
  std::vector<Event> events;
  for (std::size_t i = 1 + text_len; i + 1 < size && events.size() < 64; i += 2) {
    const std::uint8_t k = data[i], m = data[i + 1];
    if (k < 8) {
      // Typed text: a short run of printable or other characters.
      static const char* kTyped[] = {"a", "=", "(", "1", ",", "\xC3\xA9", "\xE2\x82\xAC", "B2"};
      events.push_back(Event::typed(kTyped[m % 8]));
      continue;
    }
    ui::tk::Modifiers mods;
    mods.shift = m & 1;
    mods.ctrl = m & 2;
    mods.alt = m & 4;
    mods.super = m & 8;
    const auto key = static_cast<Key>(1 + k % (static_cast<int>(Key::Count) - 1));
    events.push_back(Event::key_down(key, mods));
  }

  // One context for the whole run, never destroyed: the fonts it holds are lent from buffers
  // whose bookkeeping is itself a static, and the order statics end in is not ours to choose.
  static ui::tk::Context& ctx = *new ui::tk::Context;
  static bool fonts = false;
  ui::SheetApp app(std::make_unique<cellwright_engine::Session>(), {});
  app.session().new_workbook();
  auto frame = [&](std::vector<Event> evs) {
    ctx.begin_frame({800, 600}, std::move(evs));
    app.logic(ctx);
    app.ui(ctx);
    ctx.end_frame();
  };
  // The window's fonts are set up by its first frame.
  if (!fonts) {
    frame({});
    fonts = true;
  }
  app.begin_edit(text, true);
  if (!app.edit) return 0;
  app.edit->want_focus = true;
  editor_keys_fuzz::check(*app.edit);
  frame({});
  frame(std::move(events));
  while (ctx.pending_events() > 0) {
    frame({});
    if (app.edit) editor_keys_fuzz::check(*app.edit);
  }
  if (app.edit) editor_keys_fuzz::check(*app.edit);
  return 0;
}
