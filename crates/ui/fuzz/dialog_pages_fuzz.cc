// Draws the pages of their own over any data and any values. Input: a byte choosing the
// dialog, a byte for the highlighted entry, a line of JSON for the dialog's data, then lines
// "name=value JSON". Two frames run headless, the second with a click at a place the input
// chooses; nothing may crash or hang, whatever the types, sizes and depths.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "cellwright_ui/app.h"
#include "cellwright_ui/dialogs.h"

namespace pages_fuzz {

constexpr std::string_view kPages[] = {"about",           "start",
                                       "macros",          "journal",
                                       "evaluateFormula", "saveChanges",
                                       "nameManager",     "manageRules",
                                       "insertFunction",  "agents",
                                       "pickList",        "saveCopy",
                                       "statistics",      "accessibility",
                                       "errorChecking",   "spelling",
                                       "selectData",      "solver",
                                       "solverResults",   "goalSeek",
                                       "analysisToolPak", "recommendedCharts",
                                       "confirmScript"};

struct Window {
  cellwright_ui::tk::Context ctx;
  cellwright_ui::SheetApp app{std::make_unique<cellwright_engine::Session>(), {}};
  Window() {
    app.session().new_workbook();
    app.clock = [] { return 1e12; };
    ctx.set_clock([] { return 1e12; });
    ctx.set_recording(false);
    // The pages' reads reach the engine; every other command answers from here, so no
    // input writes files or grows the shared workbook from run to run.
    app.on_session_command = [](std::string_view name,
                                const std::string&) -> std::optional<cellwright_ui::RunResult> {
      if (name == "formulas.nameManager" || name == "selection.set") return std::nullopt;
      return cellwright_ui::JsonText{"{}"};
    };
    frame({});
    frame({});
  }
  void frame(std::vector<cellwright_ui::tk::Event> events) {
    app.raw_input_hook(events);
    ctx.begin_frame({1280, 800}, std::move(events));
    app.logic(ctx);
    app.ui(ctx);
    ctx.end_frame();
  }
};

Window& window() {
  static auto* w = new Window();
  return *w;
}

std::string_view take_line(std::string_view& rest) {
  const std::size_t nl = rest.find('\n');
  const std::string_view line = rest.substr(0, nl);
  rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
  return line;
}

}  // namespace pages_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pages_fuzz;
  if (size < 4 || size > 1 << 16) return 0;
  auto& w = window();
  const std::string_view id = kPages[data[0] % std::size(kPages)];
  const std::size_t selected = data[1];
  const float x = 300 + static_cast<float>(data[2]) * 3, y = 200 + static_cast<float>(data[3]) * 2;
  std::string_view rest(reinterpret_cast<const char*>(data + 4), size - 4);
  auto d = cellwright_ui::dialogs::Dialog::custom(std::string(id), "Fuzzed", "{}");
  d.data = cellwright_ui::dialogs::JsonValue::parse(take_line(rest));
  d.selected = selected;
  for (int i = 0; i < 32 && !rest.empty(); ++i) {
    const std::string_view line = take_line(rest);
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    d.set_value(line.substr(0, eq), line.substr(eq + 1));
  }
  w.app.dialog = std::move(d);
  w.frame({});
  w.frame(cellwright_ui::tk::click_at({x, y}));
  w.app.dialog.reset();
  w.app.message.reset();
  w.app.toast.reset();
  w.app.edit.reset();
  w.app.task_pane.reset();
  w.app.backstage.reset();
  return 0;
}
