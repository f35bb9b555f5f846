// plotvane-data: opens the spreadsheet window and runs its frames until it is closed.
//
// The start-up work completes this program (command line, preferences, log, host services,
// control channel); this first main opens the window with a new workbook.

#include <cstdio>
#include <memory>
#include <variant>

#include "cellwright_engine/session.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/tk_window.h"

namespace plotvane_data {

int main() {
  auto opened = cellwright_ui::tk::Window::open("Cellwright", 1280, 800);
  if (auto* err = std::get_if<std::string>(&opened)) {
    std::fprintf(stderr, "plotvane-data: %s\n", err->c_str());
    return 1;
  }
  auto& window = *std::get<std::unique_ptr<cellwright_ui::tk::Window>>(opened);
  cellwright_ui::tk::Context& ctx = window.ctx();
  cellwright_ui::Services services;
  services.clipboard_text = [&window] { return window.clipboard_text(); };
  cellwright_ui::SheetApp app(std::make_unique<cellwright_engine::Session>(), std::move(services));
  app.watch_desktop_theme();
  app.after_engine();
  app.setup_context_for_language(ctx, app.ui_state.dark, app.ui_state.language);
  double wait = 0;
  while (!window.should_close()) {
    std::vector<cellwright_ui::tk::Event> events = window.poll(wait);
    app.raw_input_hook(events);
    ctx.begin_frame(window.size(), std::move(events));
    app.logic(ctx);
    app.ui(ctx);
    ctx.end_frame();
    window.present();
    if (auto text = ctx.take_copied_text()) window.set_clipboard_text(*text);
    if (auto title = ctx.take_title()) window.set_title(*title);
    wait = ctx.repaint_requested() || ctx.pending_events() ? 0 : ctx.repaint_after().value_or(500);
  }
  return 0;
}

}  // namespace plotvane_data

int main() { return plotvane_data::main(); }
