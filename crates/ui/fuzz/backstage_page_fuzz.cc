// The File view's page reader and "ui.backstage" with any parameter text: a page name read back
// from any text names one of the eight pages, and the command opens, switches, closes or
// refuses without failing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cellwright_ui/app.h"
#include "cellwright_ui/backstage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  using namespace cellwright_ui;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (const auto p = backstage::parse_page(text)) {
    if (backstage::parse_page(backstage::page_name(*p)) != p) __builtin_trap();
  }
  static SheetApp* app = [] {
    auto* a = new SheetApp(std::make_unique<cellwright_engine::Session>(), {});
    a->session().new_workbook();
    return a;
  }();
  const auto r = app->run_command("ui.backstage", text);
  if (const auto* ok = std::get_if<JsonText>(&r)) {
    const bool open = app->backstage.has_value();
    if (open != (ok->text != R"({"page":null})")) __builtin_trap();
  }
  return 0;
}
