// Starting an entry from a key: a given text, or today's date or the time.

#include <cmath>

#include "cellwright_core/date.h"
#include "cellwright_engine/display.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/keymap.h"

namespace cellwright_ui::keymap {

// begin_edit may leave app.edit empty, so the caret moves only when an edit exists; it lands after
// the last byte.
void edit_with(SheetApp& app, const std::string& text) {
  app.begin_edit(text, false);
  if (app.edit) {
    app.edit->set_byte_caret(app.edit->text.size());
    app.edit->caret_dirty = true;
  }
}

std::string now_text(const SheetApp& app, bool time) {
  const auto ms = cellwright_core::date::unix_now_ms();
  // Day 25569 is 1 January 1970 in the 1900 date system, so 43200000 ms gives 25569.5, noon that
  // day.
  double serial = ms ? *ms / 86400000.0 + 25569 : 46302.5;
  const auto* doc = app.active_doc();
  // The 1904 system starts 1462 days later, so its serials are that much smaller.
  if (doc && doc->workbook->date_system == cellwright_core::date::DateSystem::D1904) serial -= 1462;
  const double v = time ? serial - std::trunc(serial) : std::floor(serial);
  if (!doc) return "";
  return cellwright_engine::display::format(cellwright_core::value::Value::number(v),
                                            time ? "h:mm AM/PM" : "m/d/yyyy", *doc->workbook)
      .text;
}

}  // namespace cellwright_ui::keymap
