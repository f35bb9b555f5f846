// The control channel's per-frame calls. The start-up and control-channel work fills these
// in; until then there is no channel and nothing to do.

#include "cellwright_ui/app.h"
#include "cellwright_ui/control.h"

namespace cellwright_ui::control {

void poll(SheetApp&, tk::Context&) {}
void issue_screenshots(SheetApp&, tk::Context&) {}
void collect_screenshots(SheetApp&, tk::Context&) {}

}  // namespace cellwright_ui::control
