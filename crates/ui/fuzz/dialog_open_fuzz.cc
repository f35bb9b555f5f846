// Opens a dialog from any id and any parameter text, sets any values on it and shapes its OK
// parameters. Input: the id, a newline, the parameters, then lines "name=value JSON". Nothing
// may crash, and the shaped parameters must be one JSON object.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "cellwright_ui/app.h"
#include "cellwright_ui/dialogs.h"

namespace {

cellwright_ui::SheetApp& app() {
  static auto* a = [] {
    auto* s = new cellwright_ui::SheetApp(std::make_unique<cellwright_engine::Session>(), {});
    s->session().new_workbook();
    return s;
  }();
  return *a;
}

std::string_view next_line(std::string_view& rest) {
  const std::size_t nl = rest.find('\n');
  const std::string_view line = rest.substr(0, nl);
  rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string_view id = next_line(rest);
  const std::string_view params = next_line(rest);
  auto& a = app();
  auto d = cellwright_ui::dialogs::Dialog::open(a, id, params);
  a.message.reset();
  a.task_pane.reset();
  // Any id of the table gets a try with the same parameters, so every arm meets odd input.
  if (!d) {
    const auto& ids = cellwright_ui::dialogs::registry_ids();
    d = cellwright_ui::dialogs::Dialog::open(a, ids[id.size() % ids.size()], params);
    a.message.reset();
    a.task_pane.reset();
  }
  if (!d) return 0;
  for (int i = 0; i < 32 && !rest.empty(); ++i) {
    const std::string_view line = next_line(rest);
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    d->set_value(line.substr(0, eq), line.substr(eq + 1));
  }
  const auto shaped = nlohmann::json::parse(cellwright_ui::dialogs::ok_params(*d), nullptr, false);
  if (!shaped.is_object()) std::abort();
  return 0;
}
