// The slicer rows of the command table, in table order.
#include "cmd/slicer/slicer.h"
#include "cmd/table.h"

namespace cellwright_engine::cmd::slicer {

// Lists the slicer entries for the command table, pairing ids with labels, menu paths, a parameter
// sketch, a handler and flags; it keeps no state and builds a fresh list on each call.
std::vector<CommandSpec> specs() {
  // Handlers are shared: two ids run insert_slicer and two run slicer_select_all, so a change to
  // either handler alters both of its commands.
  return {
      row(kNone, "insert.slicer", "Slicer", {"Insert", "Filters"},
          R"~({table?, column?: "Region", columns?: 1, at?: "H2", width?, height?})~", has_doc,
          insert_slicer, kJournal | kHistory),
      row(kNone, "table.insertSlicer", "Insert Slicer", {"Table", "Tools"},
          R"~({table?, column?: "Region", columns?: 1, at?, width?, height?})~", has_doc,
          insert_slicer, kJournal | kHistory),
      row(kNone, "slicer.toggle", "Toggle Slicer Value", {},
          R"~({slicer?: id, value: "East", multi?: false})~", has_doc, slicer_toggle,
          kJournal | kHistory),
      row(kNone, "slicer.selectAll", "Clear Slicer Filter", {}, R"~({slicer?: id})~", has_doc,
          slicer_select_all, kJournal | kHistory),
      row(kNone, "slicer.clear", "Clear Slicer Filter", {}, R"~({slicer?: id})~", has_doc,
          slicer_select_all, kJournal | kHistory),
      row(kNone, "slicer.delete", "Delete Slicer", {}, R"~({slicer?: id})~", has_doc, slicer_delete,
          kJournal | kHistory),
  };
}

}  // namespace cellwright_engine::cmd::slicer
