// The grid keeps the conditional formats' looks from one frame to the next while the workbook
// it draws is the same. Each edit that can change a rule's outcome is made in a window that has
// drawn the sheet before (its looks kept) and in a fresh one that never drew the old state:
// both must then paint the same cells, and the edit must have changed what is painted.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "headless.h"
#include "shape_record.h"

namespace cellwright_ui {
namespace cf_looks {

using nlohmann::json;
using testing::Headless;

std::string record(const tk::Context& ctx) {
  return testing::shape_record(ctx, [](const tk::Shape& s) { return s.layer == "central"; });
}

void run_ok(Headless& h, std::string_view name, const json& params) {
  auto r = h.app.session_run(name, params.dump());
  ASSERT_TRUE(std::holds_alternative<JsonText>(r)) << name << ": " << std::get<std::string>(r);
}

// Numbers under rules that read their own cell, a cell of another sheet, a defined name, their
// whole range (a colour scale, duplicates) and a formula's result.
void build(Headless& h) {
  run_ok(h, "home.insertSheet", {{"name", "Limits"}});
  run_ok(h, "cell.set", {{"cell", "A1"}, {"input", "4"}, {"sheet", 1}});
  run_ok(h, "formulas.defineName", {{"name", "Cap"}, {"refersTo", "=Limits!$A$1"}});
  // The insert made the new sheet the active one: back to the first.
  run_ok(h, "sheet.activate", {{"sheet", 0}});
  for (int r = 1; r <= 6; ++r) {
    const std::string n = std::to_string(r);
    run_ok(h, "cell.set", {{"cell", "A" + n}, {"input", n}});
    run_ok(h, "cell.set", {{"cell", "B" + n}, {"input", "=A" + n + "*2"}});
    run_ok(h, "cell.set", {{"cell", "C" + n}, {"input", std::to_string(r * 10)}});
    run_ok(h, "cell.set", {{"cell", "D" + n}, {"input", r % 3 == 0 ? "x" : "y" + n}});
  }
  run_ok(h, "home.conditionalFormat",
         {{"range", "A1:A6"}, {"rule", {{"type", "expression"}, {"formula", "=A1>Limits!$A$1"}}}});
  run_ok(h, "home.conditionalFormat",
         {{"range", "B1:B6"},
          {"rule", {{"type", "cellIs"}, {"operator", "greaterThan"}, {"value", "=Cap*2"}}}});
  run_ok(h, "home.conditionalFormat",
         {{"range", "C1:C6"}, {"rule", {{"type", "colorScale"}, {"colors", {"#FF0000", "#00FF00"}}}}});
  run_ok(h, "home.conditionalFormat", {{"range", "D1:D6"}, {"rule", {{"type", "duplicate"}}}});
}

struct Edit {
  const char* name;
  std::function<void(Headless&)> apply;
};

const Edit kEdits[] = {
    {"a value under an own-cell rule", [](Headless& h) { run_ok(h, "cell.set", {{"cell", "A2"}, {"input", "9"}}); }},
    {"the other sheet's cell a rule reads",
     [](Headless& h) { run_ok(h, "cell.set", {{"cell", "A1"}, {"input", "1"}, {"sheet", 1}}); }},
    {"the name a rule reads",
     [](Headless& h) { run_ok(h, "formulas.defineName", {{"name", "Cap"}, {"refersTo", "=5"}}); }},
    {"a value that moves the colour scale's ends",
     [](Headless& h) { run_ok(h, "cell.set", {{"cell", "C1"}, {"input", "1000"}}); }},
    {"a formula's inputs, through the recalculation",
     [](Headless& h) { run_ok(h, "cell.set", {{"cell", "A6"}, {"input", "0"}}); }},
    {"a duplicate made unique", [](Headless& h) { run_ok(h, "cell.set", {{"cell", "D3"}, {"input", "z"}}); }},
    {"a new rule", [](Headless& h) {
       run_ok(h, "home.conditionalFormat",
              {{"range", "E1:E6"}, {"rule", {{"type", "blanks"}, {"preset", "redBorder"}}}});
       run_ok(h, "home.conditionalFormat",
              {{"range", "C1:C6"},
               {"rule", {{"type", "cellIs"}, {"operator", "lessThan"}, {"value", 35}}}});
     }},
    {"rules cleared", [](Headless& h) { run_ok(h, "home.clearRules", {{"range", "A1:D6"}}); }},
    {"a row inserted above the rules", [](Headless& h) { run_ok(h, "home.insertRows", {{"rows", "1:1"}}); }},
    {"an edit undone", [](Headless& h) {
       run_ok(h, "cell.set", {{"cell", "A1"}, {"input", "100"}});
       h.settle();
       run_ok(h, "edit.undo", json::object());
       run_ok(h, "cell.set", {{"cell", "A3"}, {"input", "-5"}});
     }},
};

TEST(CfLooks, KeptLooksFollowEveryEditAsAFreshWindowDrawsIt) {
  for (const Edit& e : kEdits) {
    SCOPED_TRACE(e.name);
    Headless kept;
    build(kept);
    kept.settle();
    kept.settle();
    const std::string before = record(kept.ctx);
    e.apply(kept);
    kept.settle();
    kept.settle();

    Headless fresh;
    build(fresh);
    e.apply(fresh);
    fresh.settle();
    fresh.settle();

    const std::string after = record(kept.ctx);
    EXPECT_NE(after, before) << "the edit changed nothing painted";
    EXPECT_EQ(after, record(fresh.ctx));
  }
}

}  // namespace cf_looks
}  // namespace cellwright_ui
