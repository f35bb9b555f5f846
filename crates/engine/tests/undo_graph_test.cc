// Undo and redo put back whole workbooks and bring the dependency graph along
// from the formulas that differ. After every step the values must equal a
// fresh load's recalculation, and so must the values after a later edit,
// which the session recalculates through that graph: a graph left with a
// formula the step removed, or without one it brought back, shows there as a
// stale or a spurious value.
#include <gtest/gtest.h>

#include <string>

#include "engine_fixture.h"

namespace undo_graph_test {

using engine_fixture::ok;

struct UndoGraph : engine_fixture::Book {
  void expect_fresh_values(const std::string& when) {
    engine_fixture::expect_fresh_values(*doc().workbook, when);
  }
  // After the step, and after a later edit of every input the formulas read.
  void check(const std::string& when, int later) {
    expect_fresh_values(when);
    for (const char* input : {"A1", "A3", "A20"}) set(input, std::to_string(later));
    expect_fresh_values(when + ", then edited");
  }
};

TEST_F(UndoGraph, StepsLeaveTheGraphOfAFreshLoad) {
  for (int r = 1; r <= 20; ++r) set("A" + std::to_string(r), std::to_string(r));
  set("B1", "=A1*2");
  ok(s, "edit.fillDown", R"({"range":"B1:B20"})");  // one shared tree for the column
  set("C1", "=SUM(B1:B20)");
  set("D1", "=Sheet1!A3+C1");
  set("E1", "=IF(A1>5,VLOOKUP(A3,A1:B20,2,FALSE),-1)");

  struct Step {
    const char* what;
    const char* command;
    const char* params;
  };
  const Step edits[] = {
      // A formula turned into a constant: its edges must go with it on redo
      // and come back on undo.
      {"a filled member overwritten", "cell.set", R"({"cell":"B3","input":"7"})"},
      // A constant turned into a formula that others read.
      {"a constant made a formula", "cell.set", R"({"cell":"A20","input":"=A1+100"})"},
      {"a block cleared", "edit.clearContents", R"({"range":"B5:B9"})"},
      {"a formula reading a new range", "cell.set", R"~({"cell":"C1","input":"=SUM(A1:A3)"})~"},
      // A changed sheet name: references by name must resolve again.
      {"the sheet renamed", "sheet.rename", R"({"name":"Data"})"},
  };
  int later = 50;
  for (const auto& e : edits) {
    const std::string what = e.what;
    ok(s, e.command, e.params);
    ok(s, "edit.undo");
    expect_fresh_values(what + ", undone");
    ok(s, "edit.redo");
    check(what + ", redone", ++later);
    ok(s, "edit.undo", R"({"steps":4})");  // the later edits and the step itself
    check(what + ", undone with later edits", ++later);
  }
  // Many steps at once, back to before the first edit and forward again.
  ok(s, "edit.undo", R"({"steps":60})");
  expect_fresh_values("all undone");
  ok(s, "edit.redo", R"({"steps":60})");
  check("all redone", ++later);
}

}  // namespace undo_graph_test
