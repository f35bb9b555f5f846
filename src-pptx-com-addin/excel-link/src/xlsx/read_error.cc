/*
 * Words each kind of read failure as a sentence about the workbook called name; reason is used
 * only for Unreadable, and NotARange leaves the switch for the closing return.
 */
#include "plv_pptx_excel_link/xlsx.h"

namespace plv_pptx_excel_link::xlsx {

std::string ReadError::message(std::string_view name) const {
  const std::string n(name);
  switch (kind) {
    case Kind::NotFound:
      return "Can't find " + n + ".";
    case Kind::Unreadable:
      return "Can't read " + n + ": " + reason;
    case Kind::NoLink:
      return n +
             " no longer holds this chart's link (it was removed in Excel, or this is another "
             "file).";
    case Kind::RangeDeleted:
      return "The linked range in " + n + " was deleted.";
    case Kind::NotARange:
      break;
  }
  return "The link in " + n + " no longer points at a range.";
}

}  // namespace plv_pptx_excel_link::xlsx
