// The slicer rows of the command table, in table order. A row whose handler is
// null is listed, checked and described like the others but refuses to run.
#include "cmd/table.h"

namespace cellwright_engine::cmd::slicer {

std::vector<CommandSpec> specs() {
  return {
      row(kNone, "insert.slicer", "Slicer", {"Insert", "Filters"},
          R"~({table?, column?: "Region", columns?: 1, at?: "H2", width?, height?})~", has_doc,
          nullptr, kJournal | kHistory),
      row(kNone, "table.insertSlicer", "Insert Slicer", {"Table", "Tools"},
          R"~({table?, column?: "Region", columns?: 1, at?, width?, height?})~", has_doc, nullptr,
          kJournal | kHistory),
      row(kNone, "slicer.toggle", "Toggle Slicer Value", {},
          R"~({slicer?: id, value: "East", multi?: false})~", has_doc, nullptr,
          kJournal | kHistory),
      row(kNone, "slicer.selectAll", "Clear Slicer Filter", {}, R"~({slicer?: id})~", has_doc,
          nullptr, kJournal | kHistory),
      row(kNone, "slicer.clear", "Clear Slicer Filter", {}, R"~({slicer?: id})~", has_doc, nullptr,
          kJournal | kHistory),
      row(kNone, "slicer.delete", "Delete Slicer", {}, R"~({slicer?: id})~", has_doc, nullptr,
          kJournal | kHistory),
  };
}

}  // namespace cellwright_engine::cmd::slicer
