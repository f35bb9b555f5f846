#pragma once
// The task pane host at the right of the window and its panes: Watch Window, Comments,
// Selection and Format Chart.

namespace cellwright_ui {
class SheetApp;
}
namespace cellwright_ui::tk {
class Context;
class Ui;
}  // namespace cellwright_ui::tk

namespace cellwright_ui::panes {

void show(SheetApp& app, tk::Context& ctx);
void watch(SheetApp& app, tk::Ui& ui);
void comments(SheetApp& app, tk::Ui& ui);
void selection(SheetApp& app, tk::Ui& ui);
void format_chart(SheetApp& app, tk::Ui& ui);

}  // namespace cellwright_ui::panes
