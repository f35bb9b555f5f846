/*
 * Turns an engine error into a message for the user, worded by kind; the Failed kind and a value
 * outside the switch give the stored message alone, while NoWorkbook reads neither the subject nor
 * the message.
 */
#include "cellwright_engine/error.h"

#include "plv_base/utf8.h"

namespace cellwright_engine {

std::string EngineError::text() const {
  switch (kind) {
    case Kind::UnknownCommand:
      // The name came from outside and may be of any length.
      return "unknown command `" + plv_base::utf8::shortened(subject, 64) + "`";
    case Kind::NotAvailable:
      return "command `" + subject + "` is not available right now: " + message;
    case Kind::BadParams:
      return "invalid parameters for `" + subject + "`: " + message;
    case Kind::NoWorkbook:
      return "no workbook open";
    case Kind::Failed:
      return message;
    case Kind::Internal:
      return "internal error in `" + subject + "` (the workbook was kept as it was): " + message;
  }
  return message;
}

}  // namespace cellwright_engine
