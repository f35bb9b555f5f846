// Widgets, tabs and panes whose drawing lands next; each draws nothing yet.

#include "cellwright_ui/app.h"
#include "cellwright_ui/fonts.h"
#include "cellwright_ui/panes.h"
#include "cellwright_ui/pivot_pane.h"
#include "cellwright_ui/tabs.h"
#include "cellwright_ui/theme.h"
#include "cellwright_ui/widgets.h"

namespace cellwright_ui {

namespace widgets {
void notice_bar(SheetApp&, tk::Context&) {}
void message_box(SheetApp&, tk::Context&) {}
void toast(SheetApp&, tk::Context&) {}
void link_prompt(SheetApp&, tk::Context&) {}
}  // namespace widgets

namespace tabs {
void sheet_tabs(SheetApp&, tk::Context&) {}
void status_bar(SheetApp&, tk::Context&) {}
}  // namespace tabs

namespace panes {
void show(SheetApp&, tk::Context&) {}
}  // namespace panes

namespace pivot_pane {
void show(SheetApp&, tk::Context&) {}
}  // namespace pivot_pane

}  // namespace cellwright_ui
