// Control requests of any method and parameters run on a window state without a window:
// each gets an answer that is a JSON object with `ok`, or a parked screenshot, and none
// crashes. The input is "method\nparams".
#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>

#include "cellwright_ui/app.h"
#include "cellwright_ui/control.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const auto cut = all.find('\n');
  std::string_view method = all.substr(0, cut);
  const std::string_view params = cut == std::string_view::npos ? "{}" : all.substr(cut + 1);
  // Requests that would start panels, open or write files stay out; their argument checks
  // are reached through the others.
  for (std::string_view skip : {"app.open", "app.save", "ui.screenshot", "file.", "command",
                                "engine.execute", "ui.menu.invoke", "ui.dialog"})
    if (method.starts_with(skip)) method = "ui.inspect";
  if (method.find('.') != std::string_view::npos && !method.starts_with("ui.") &&
      !method.starts_with("cell.") && !method.starts_with("sheet.") &&
      !method.starts_with("selection.") && !method.starts_with("engine."))
    method = "ui.inspect";
  static cellwright_ui::tk::Context ctx;
  cellwright_ui::SheetApp app(std::make_unique<cellwright_engine::Session>(),
                              cellwright_ui::Services{});
  app.session().new_workbook();
  const auto out = cellwright_ui::control::handle(app, ctx, method, params);
  if (const auto* a = std::get_if<cellwright_ui::control::Answer>(&out)) {
    const auto j = nlohmann::json::parse(a->json, nullptr, false);
    if (!j.is_object() || !j.contains("ok")) __builtin_trap();
  }
  (void)ctx.take_window_commands();
  return 0;
}
