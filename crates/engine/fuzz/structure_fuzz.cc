// Runs the sheet-structure, sheet-list, protection, filter, outline, subtotal, clipboard
// insertion and review commands with fuzzed JSON parameters on a small workbook that holds
// formulas, names, merges, rules, a table, an AutoFilter, an outline, comments and a second
// sheet. The first byte picks the command, the rest is the parameter text. Nothing may crash
// or hang, and a refused command must leave the document, selection, clipboard and history
// exactly as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "cellwright_engine/session.h"
#include "cellwright_model/workbook.h"

namespace {

using cellwright_engine::Session;

// The index is the first input byte modulo this table's 42 entries, so byte 44 runs entry 2,
// home.deleteRows. Adding or moving an entry changes which command a stored input runs.
constexpr std::string_view kCommands[] = {
    "home.insertRows",   "home.insertColumns", "home.deleteRows",     "home.deleteColumns",
    "home.insertCells",  "home.deleteCells",   "sheet.moveColumns",   "home.insertSheet",
    "home.deleteSheet",  "sheet.rename",       "sheet.move",          "sheet.hide",
    "sheet.unhide",      "sheet.activate",     "sheet.next",          "sheet.previous",
    "review.protectSheet", "review.unprotectSheet", "review.protectWorkbook",
    "review.allowEditRanges", "edit.undo", "edit.redo",
    "data.filter",       "data.filterBy",      "data.clearFilter",    "data.reapply",
    "data.group",        "data.ungroup",       "data.hideDetail",     "data.showDetail",
    "data.showLevels",   "data.subtotal",      "data.sort",           "data.removeDuplicates",
    "edit.copy",         "edit.cut",           "home.insertCopiedCells", "review.nextComment",
    "review.previousComment", "review.convertToComments", "review.workbookStatistics",
    "review.checkAccessibility",
};

void seed_structures(Session& s) {
  s.new_workbook();
  s.run("range.setValues",
        R"~({"range":"A1","values":[[1,2,"x",true],[3,"=A1+B1",null,"=SUM(A1:B2)"],["=1/0",4.5,"a","=A2*2"],["=Sheet2!A1","=$A$1:$B$2",7,"=C3&D1"]]})~");
  s.run("home.insertSheet", R"({"name":"Sheet2"})");
  // Ties the two sheets together: Sheet1!B2 is 1+2=3, so this formula gives 6, and Sheet1!A4 reads
  // Sheet2!A1 in turn.
  s.run("cell.set", R"({"cell":"A1","input":"=Sheet1!B2*2"})");
  s.run("sheet.activate", R"({"sheet":0})");
  auto* doc = s.active_doc();
  // The features below are written straight into a copy, which becomes the document's workbook
  // only once it is complete and recalculated.
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc->workbook);
  auto* sh = wb->sheet_mut(0);
  using cellwright_core::addr::RangeRef;
  using namespace cellwright_model::features;
  sh->merges = {*RangeRef::parse("F2:G3")};
  CondFormat cf;
  cf.ranges = {*RangeRef::parse("A1:D4")};
  cf.rule.kind = CfRule::Expression{"A1>2", {}};
  sh->cond_formats = {cf};
  Validation v;
  v.ranges = {*RangeRef::parse("C1:C9")};
  v.kind = ValidationKind::Custom;
  // A mixed reference: seen from C4 the rule reads C4<>D$2, so structural edits have both a moving
  // and a fixed part to rewrite.
  v.f1 = "C1<>D$2";
  sh->validations = {v};
  Table t;
  t.id = 1;
  t.name = "T1";
  t.range = *RangeRef::parse("H5:J9");
  t.header_row = true;
  t.columns = {"a", "b", "c"};
  sh->tables = {t};
  sh->comments[cellwright_core::addr::CellRef(2, 2)] = Comment{};
  Comment threaded;
  threaded.threaded = true;
  sh->comments[cellwright_core::addr::CellRef(5, 1)] = threaded;
  sh->autofilter = AutoFilter{*RangeRef::parse("A1:D4"), {}};
  sh->rows[1].outline = 1;
  sh->rows[2].outline = 2;
  sh->rows[3].size = 33.0f;
  EditRange er;
  er.title = "open";
  er.ranges = {*RangeRef::parse("B2:C3")};
  sh->edit_ranges = {er};
  wb->names.push_back({"n", std::nullopt, "=Sheet1!$A$1:$B$3", "", false});
  // Scoped to the second sheet by index while its formula points at the first, so changes to
  // either sheet concern it.
  wb->names.push_back({"local", std::size_t{1}, "=Sheet1!C3", "", false});
  // The names and features went in without a command, so the calculation state is rebuilt from the
  // copy before everything is recalculated.
  doc->calc.rebuild(*wb);
  doc->calc.recalc_all(*wb);
  doc->workbook = wb;
  s.run("selection.set", R"({"range":"B2:C3"})");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 2048) return 0;
  static Session* session = nullptr;
  static int runs = 0;
  // The session outlives a call, so a failure can depend on earlier inputs. It is made on the
  // first accepted input and renewed when the count reaches a multiple of 128, first on the 129th;
  // rejected inputs do not count.
  if (session == nullptr || ++runs % 128 == 0) {
    delete session;
    session = new Session();
    seed_structures(*session);
  }
  const std::string_view id = kCommands[data[0] % std::size(kCommands)];
  std::string params(reinterpret_cast<const char*>(data) + 1, size - 1);
  // Password hashing costs 100,000 rounds; the fuzzer spends its time on the structure.
  auto j = nlohmann::json::parse(params, nullptr, false);
  // Text that is not a JSON object goes to the command unchanged, so its own parameter handling is
  // exercised too.
  if (!j.is_discarded() && j.is_object() && j.contains("password")) {
    j.erase("password");
    params = j.dump();
  }
  auto* doc = session->active_doc();
  // Holding the pointer keeps the old workbook alive, so its address cannot be reused and the
  // later comparison is one of identity: even an equal copy put in its place counts as a change.
  const auto workbook = doc->workbook;
  const auto selection = doc->selection;
  const auto undo = doc->undo.size();
  const bool clip = session->clipboard.has_value();
  auto out = session->run(id, params);
  // A string result is a refusal; after any other result the document may rightly differ.
  if (std::holds_alternative<std::string>(out)) {
    doc = session->active_doc();
    if (doc->workbook != workbook || !(doc->selection == selection) || doc->undo.size() != undo ||
        session->clipboard.has_value() != clip)
      std::abort();
  }
  return 0;
}
