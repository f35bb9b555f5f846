#pragma once
// The PivotTable Fields pane, shown while the active cell lies in a PivotTable.

#include <optional>
#include <string>

namespace cellwright_engine {
class Session;
}
namespace cellwright_ui {
class SheetApp;
}
namespace cellwright_ui::tk {
class Context;
}

namespace cellwright_ui::pivot_pane {

std::optional<std::string> active_pivot(const cellwright_engine::Session& session);
void show(SheetApp& app, tk::Context& ctx);

}  // namespace cellwright_ui::pivot_pane
