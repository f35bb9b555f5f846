#pragma once
// The formula bar with the name box. The grid and editor work fills it in.

namespace cellwright_ui {
class SheetApp;
}
namespace cellwright_ui::tk {
class Ui;
}

namespace cellwright_ui::formula_bar {

void show(SheetApp& app, tk::Ui& ui);

}  // namespace cellwright_ui::formula_bar
