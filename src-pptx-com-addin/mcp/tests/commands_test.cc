/*
 * Pins the command catalogue, the one-line argument summaries, the schemas built from kind
 * strings, and the way tool calls become bridge operations. Catalogue tests call the commands
 * functions directly; the others go through tools::call_tool with a RecordingAddin, whose calls
 * list shows what left the tool layer and whose answers queue supplies the reply. Results are
 * mostly compared as text, so wording and member order are part of the contract. Where a call
 * should be refused or answered locally, the test also checks that nothing reached the add-in.
 */
#include <gtest/gtest.h>

#include "fakes.h"
#include "plv_pptx_mac_mcp/commands.h"
#include "plv_pptx_mac_mcp/tools.h"

namespace commands_test {
namespace commands = plv_pptx_mac_mcp::commands;
namespace tools = plv_pptx_mac_mcp::tools;
using plv_test::J;
using plv_test::RecordingAddin;

std::string w(const plv_json::Value& v) { return plv_pptx_mac_mcp::wire::write(v); }

// Keeps the ids in the order of the answer, so callers can check order as well as membership.
std::vector<std::string> listed_ids(const tools::ToolResult& r) {
  std::vector<std::string> ids;
  auto doc = J(r.text());
  for (const auto& c : doc["commands"]) ids.push_back(c["id"].get<std::string>());
  return ids;
}

TEST(Commands, FiftyOneInIdOrderWithGroups) {
  const auto& all = commands::all();
  // ASSERT, not EXPECT: front() and back() below are undefined on an empty list, so a wrong count
  // has to end the test here.
  ASSERT_EQ(all.size(), 51u);
  EXPECT_EQ(all.front().id, "animation.add");
  EXPECT_EQ(all.back().id, "transition.timing");
  EXPECT_EQ(commands::groups(),
            (std::vector<std::string>{"animation", "arrange", "design", "format", "shape", "table",
                                      "transition"}));
}

TEST(Commands, Summaries) {
  auto summary_of = [](std::string_view id) {
    for (const auto& c : commands::all())
      if (c.id == id) return c.summary;
    // Both returns must have the same type for the lambda's return type to be deduced, hence the
    // explicit std::string.
    return std::string("<missing>");
  };
  // A question mark follows the name of an argument that may be left out, and names come in
  // alphabetical order.
  EXPECT_EQ(summary_of("format.size"), "{ids?: shape ids, size: 1..4000}");
  EXPECT_EQ(summary_of("table.merge"), "{from: cell, id: shape id, to: cell}");
  EXPECT_EQ(summary_of("shape.setBounds"),
            "{h: 0.1..6000, ids?: shape ids, w: 0.1..6000, x: -6000..6000, y: -6000..6000}");
  EXPECT_EQ(summary_of("animation.clear"), "{}");
  EXPECT_EQ(summary_of("arrange.align"),
            "{edge: left|center|right|top|middle|bottom, ids?: shape ids, to?: slide|selection}");
  EXPECT_EQ(summary_of("table.rowHeight"), "{height: 1..1584, id: shape id, row: from 0}");
  // Odd kinds still give a summary. One leading ! means required and is taken off, so "!!text:9"
  // leaves "!text"; "num:1" and "int:3" carry a single bound and show no range; the number 7 is no
  // kind string, so nothing follows the colon.
  EXPECT_EQ(commands::summary(J(R"({"a":"num:1","b":"!!text:9","c":7,"d":"int:3"})")),
            "{a?: num, b: !text, c?: , d?: int}");
}

// A parameter that can't be read falls back to the default instead of failing: "num:x" gets
// -1000000 to 1000000, and the twenty-digit text length, too big for 64 bits, gets 1000 like plain
// "text". An unknown or empty kind gives {}, which as a JSON Schema accepts anything. The cells
// limit of 5625 is 75 times 75, the number of [row, column] pairs with indexes 0 to 74.
TEST(Commands, KindSchemas) {
  struct Case {
    const char* kind;
    const char* schema;
  } cases[] = {
      {"bool", R"({"type":"boolean"})"},
      {"num:0.5:10", R"({"maximum":10.0,"minimum":0.5,"type":"number"})"},
      {"num:x", R"({"maximum":1000000.0,"minimum":-1000000.0,"type":"number"})"},
      {"int", R"({"maximum":2147483647,"minimum":1,"type":"integer"})"},
      {"int0", R"({"maximum":74,"minimum":0,"type":"integer"})"},
      {"text:+64", R"({"maxLength":64,"minLength":1,"type":"string"})"},
      {"text:99999999999999999999", R"({"maxLength":1000,"minLength":1,"type":"string"})"},
      {"text", R"({"maxLength":1000,"minLength":1,"type":"string"})"},
      {"color", R"({"description":"#RRGGBB","maxLength":7,"minLength":7,"type":"string"})"},
      {"enum:a|b", R"({"enum":["a","b"],"type":"string"})"},
      {"enum", R"({"enum":[""],"type":"string"})"},
      {"cells",
       R"({"items":{"description":"[row, column] from 0","items":{"maximum":74,"minimum":0,"type":"integer"},"maxItems":2,"minItems":2,"type":"array"},"maxItems":5625,"minItems":1,"type":"array"})"},
      {"what", "{}"},
      {"", "{}"},
  };
  // w returns a std::string, so this compares characters and not pointers; the kind is printed
  // because all rows fail on the same line.
  for (const auto& c : cases) EXPECT_EQ(w(commands::kind_schema(c.kind)), c.schema) << c.kind;
}

TEST(Commands, ListingFiltersByGroupAndQuery) {
  RecordingAddin addin;
  auto all = tools::call_tool(addin, "list_commands", J("{}"));
  EXPECT_EQ(listed_ids(all).size(), 51u);
  auto doc = J(all.text());
  EXPECT_EQ(doc["note"],
            "ids default to the shapes selected on the slide; table commands take the table's id; "
            "cells and rows count from 0.");
  EXPECT_EQ(
      w(doc["commands"][0]),
      R"({"args":"{delay?: 0..59000, duration?: 10..59000, effect: appear|fly|fade|wipe|zoom, ids?: shape ids, start?: onClick|withPrevious|afterPrevious}","id":"animation.add","label":"Add Animation","menu":"Animations > Advanced Animation"})");
  EXPECT_EQ(listed_ids(tools::call_tool(addin, "list_commands", J(R"({"group":"table"})"))).size(),
            7u);
  // The search ignores letter case and looks beyond the id: format.anchor has no "align" in its id
  // and is still expected.
  EXPECT_EQ(listed_ids(tools::call_tool(addin, "list_commands", J(R"({"query":"ALIGN"})"))),
            (std::vector<std::string>{"arrange.align", "format.align", "format.alignCenter",
                                      "format.alignLeft", "format.alignRight", "format.anchor"}));
  // Listing is answered from the catalogue in this process, so it works without the add-in taking
  // part.
  EXPECT_TRUE(addin.calls.empty());
}

// In the first row commands[0] is valid and commands[1] is not; the whole batch must be refused,
// so that no valid item is sent ahead of a bad one. A null args counts as no arguments, which is
// why that row complains of a missing size and not of a wrong type.
TEST(Commands, BatchChecksEveryItemBeforeSending) {
  RecordingAddin addin;
  struct Case {
    const char* args;
    const char* text;
  } cases[] = {
      {R"({"index":1,"commands":[{"command":"format.bold"},{"command":"format.size","args":{"size":0}},{"command":"format.bold"}]})",
       "invalid_args: commands[1] format.size: size must be a number from 1 to 4000"},
      {R"({"index":1,"commands":[{"command":"format.size","args":null}]})",
       "invalid_args: commands[0] format.size: size is required"},
      {R"({"index":1,"commands":[{"command":"format.bold","args":{"on":true,"x":1}}]})",
       "invalid_args: commands[0] format.bold: format.bold takes no argument \"x\" (it takes: ids, "
       "on)"},
      {R"({"index":1,"commands":[{"command":"nope"}]})",
       "invalid_args: commands[0].command must be one of: animation.add, animation.clear"},
      {R"({"commands":[{"command":"format.bold"}]})",
       "invalid_args: give slide_id (from inspect_document) or index"},
  };
  for (const auto& c : cases) {
    auto r = tools::call_tool(addin, "batch", J(c.args));
    EXPECT_TRUE(r.is_error());
    // rfind with position 0 can match only at the start, so this is a prefix test. The row for the
    // unknown command needs it, as its message goes on through further ids.
    EXPECT_EQ(r.text().rfind(c.text, 0), 0u) << r.text();
  }
  EXPECT_TRUE(addin.calls.empty());
  // Calling send directly shows its own refusal, where the tool answers an unknown command with a
  // list of ids. The item is reported although no slide is given either, and the quote inside the
  // id comes back escaped.
  auto direct = commands::send(addin, J("{}"), {J(R"({"command":"no\"pe"})")});
  EXPECT_EQ(direct.text(),
            "invalid_args: commands[0]: no command \"no\\\"pe\"; list_commands has the ids this "
            "server runs");
  // An array is refused as arguments, unlike null.
  auto not_obj = commands::send(addin, J("{}"), {J(R"({"command":"format.bold","args":[1]})")});
  EXPECT_EQ(not_obj.text(),
            "invalid_args: commands[0] format.bold: arguments must be a JSON object");
}

TEST(Commands, RunCommandSendsOneItemAndKeepsThreeAnswerMembers) {
  RecordingAddin addin;
  addin.answers.push_back(
      J(R"({"ok":true,"slide_id":260,"results":[1],"op":"RunCommands","extra":2})"));
  auto r = tools::call_tool(addin, "run_command",
                            J(R"({"index":2,"command":"shape.fill","args":{"color":"#112233"}})"));
  ASSERT_FALSE(r.is_error()) << r.text();
  // ok, op and extra are dropped from the add-in's reply, and ran, which the reply lacks, is
  // written as null, so callers find the same three members.
  EXPECT_EQ(r.text(), R"({"ran":null,"results":[1],"slide_id":260})");
  ASSERT_EQ(addin.calls.size(), 1u);
  EXPECT_EQ(addin.calls[0].op, "RunCommands");
  // The single command is wrapped as a one-item commands array with index beside it, the same
  // shape that batch takes.
  EXPECT_EQ(w(addin.calls[0].args),
            R"({"commands":[{"args":{"color":"#112233"},"command":"shape.fill"}],"index":2})");
}

TEST(Commands, ObjectModelIsABridgeOperationWithBoundedArgs) {
  RecordingAddin addin;
  auto nine =
      tools::call_tool(addin, "ppt_object_model", J(R"({"path":"A","args":[1,2,3,4,5,6,7,8,9]})"));
  EXPECT_EQ(nine.text(), "invalid_args: args takes 0 to 8 items");
  auto ok = tools::call_tool(addin, "ppt_object_model",
                             J(R"({"path":"ActivePresentation.Slides.Count"})"));
  EXPECT_FALSE(ok.is_error());
  // One recorded call also proves that the refused call with nine items never got through, since
  // both calls share this add-in.
  ASSERT_EQ(addin.calls.size(), 1u);
  EXPECT_EQ(addin.calls[0].op, "ObjectModel");
}

}  // namespace commands_test
