// The least of the window's neighbouring parts that the shell needs until their own work
// lands: text boxes have nothing open.

#include <algorithm>
#include <cctype>

#include "app/json_util.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/theme.h"
#include "cellwright_ui/tk.h"
#include "plv_base/utf8.h"

namespace cellwright_ui {

namespace text_box {

plv_base::Status commit(SheetApp& app) {
  app.text_box_edit.reset();
  return {};
}

void before_ui(SheetApp&, tk::Context&) {}

}  // namespace text_box

}  // namespace cellwright_ui
