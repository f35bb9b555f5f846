// Random sequences of pivot and slicer commands on a small workbook with a table: every
// command answers a result or an error, and every command that leaves an undo step is undone
// to exactly the workbook it started from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cellwright_engine/session.h"

namespace pivot_commands_fuzz {

using cellwright_engine::Session;

// The rows hold awkward cases on purpose: "East" and "east" differ only in case, one Region is
// null, and one Sales value is the text "x" among numbers.
void seed(Session& s) {
  s.new_workbook();
  s.run(
      "range.setValues",
      R"({"range":"A1","values":[["Region","Product","Sales","Date"],["East","Pen",10,45292],["West","Ink",20,45300],["east","Pad",30,45400],[null,"Pen",40,45500],["North","Ink","x",45600]]})");
}

// Picked by the first byte of a step modulo the table's length, so inserting or reordering entries
// changes what a stored input runs.
const char* const kCommands[] = {"insert.pivotTable",
                                 "pivot.addField",
                                 "pivot.removeField",
                                 "pivot.moveField",
                                 "pivot.valueSettings",
                                 "pivot.filter",
                                 "pivot.sort",
                                 "pivot.group",
                                 "pivot.collapse",
                                 "pivot.layout",
                                 "pivot.grandTotals",
                                 "pivot.subtotals",
                                 "pivot.refresh",
                                 "data.refreshAll",
                                 "pivot.changeSource",
                                 "pivot.delete",
                                 "pivot.calculatedField",
                                 "insert.pivotChart",
                                 "insert.recommendedPivotTables",
                                 "pivot.fields",
                                 "slicer.toggle",
                                 "slicer.selectAll",
                                 "slicer.delete",
                                 "insert.slicer"};
// "nope" is no header of the seeded range, so commands also meet a name the source lacks. "Bonus"
// matches the field that the calculatedField step asks for.
const char* const kFields[] = {"Region", "Product", "Sales", "Date", "Σ Values", "Bonus", "nope"};
const char* const kAreas[] = {"rows", "columns", "values", "filters"};
const char* const kWords[] = {"sum",   "average", "tabular", "outline", "top",  "bottom", "months",
                              "years", "desc",    "on",      "off",     "East", "Pen"};

}  // namespace pivot_commands_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pivot_commands_fuzz;
  if (size > 256) return 0;
  // A new session for each input keeps the workbook and undo history of one run out of the next,
  // so a failure depends on its own bytes alone.
  Session s;
  seed(s);
  // Four bytes make one step, and one to three left over are ignored: 10 bytes run two steps, and
  // the 256 allowed run at most 64.
  for (std::size_t i = 0; i + 3 < size; i += 4) {
    const std::uint8_t* b = data + i;
    const std::string id = kCommands[b[0] % std::size(kCommands)];
    std::string params = "{";
    params += "\"field\":\"" + std::string(kFields[b[1] % std::size(kFields)]) + "\"";
    // One byte gives three areas, two bits each from the bottom up. 0x24 gives area "rows" (0),
    // from "columns" (1) and to "values" (2).
    params += ",\"area\":\"" + std::string(kAreas[b[2] % 4]) + "\"";
    params += ",\"from\":\"" + std::string(kAreas[(b[2] >> 2) % 4]) + "\"";
    params += ",\"to\":\"" + std::string(kAreas[(b[2] >> 4) % 4]) + "\"";
    // The same word goes under seven keys, so one byte serves whichever option the chosen command
    // reads.
    const std::string w = kWords[b[3] % std::size(kWords)];
    params += ",\"func\":\"" + w + "\",\"layout\":\"" + w + "\",\"subtotals\":\"" + w +
              "\",\"by\":\"" + w + "\",\"order\":\"" + w + "\",\"mode\":\"" + w +
              "\",\"value\":\"" + w + "\"";
    // The top bits of b[3] and b[1] switch optional keys on, though they also count in the modulo
    // picks above.
    if (b[3] & 0x80) params += ",\"replace\":true";
    if (b[1] & 0x80) params += ",\"position\":" + std::to_string(b[2] % 4);
    // The destination lies to the right of the seeded A1:D6.
    if (id == "insert.pivotTable") params += ",\"source\":\"A1:D6\",\"destination\":\"Sheet1!H2\"";
    if (id == "pivot.calculatedField") params += ",\"name\":\"Bonus\",\"formula\":\"=Sales*2\"";
    if (id == "pivot.changeSource")
      params += (b[3] & 1) ? ",\"source\":\"A1:B6\"" : ",\"source\":\"A1:D6\"";
    if (id == "insert.slicer") params = R"({"table":"none"})";
    params += "}";
    // Both are taken before the command runs: the text is what undo must restore, and the count
    // shows whether a step was recorded.
    const std::string before = s.active_doc()->workbook->serialize();
    const std::size_t undo = s.active_doc()->undo.size();
    auto out = s.run(id, params);
    if (std::holds_alternative<cellwright_engine::JsonText>(out) &&
        s.active_doc()->undo.size() > undo) {
      // Undo is compared and then redone, so later steps build on the command's effect instead of
      // always starting from the seed.
      s.run("edit.undo", "{}");
      if (s.active_doc()->workbook->serialize() != before) std::abort();
      s.run("edit.redo", "{}");
    } else if (std::holds_alternative<std::string>(out) &&
               s.active_doc()->workbook->serialize() != before) {
      std::abort();  // a refusal changed the workbook
    }
  }
  return 0;
}
