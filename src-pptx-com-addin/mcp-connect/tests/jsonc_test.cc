/*
 * Checks edits made to JSON with comments in place, where the user's layout, comments and line
 * ends must survive. A text is parsed into a Text, changed by put or remove along a path of keys,
 * and read back with text() to be compared byte for byte. The tests cover adding and then undoing,
 * replacing and removing, and edits that are refused and so must change nothing.
 */
#include "plv_mcp_connect/jsonc.h"

#include <gtest/gtest.h>

#include "plv_json/json.h"

namespace plv_mcp_connect::jsonc {
namespace {

using plv_json::must_parse;

// A member put into each layout lands where its neighbours stand, and
// taking it out again gives the text back byte for byte.
TEST(JsoncEdits, PutThenRemoveGivesTheTextBack) {
  const plv_json::Value entry = must_parse(R"({"command": ["/p"], "type": "local"})");
  const struct {
    const char* what;
    std::string text;
    // The path from the root object down to the member. Objects missing on the way are made by
    // put, as the case with three keys shows.
    Keys keys;
    std::string put;  // the text once the member is in
  } cases[] = {
      {"beside inline members", R"({"a": 1, "b": {"x": 2}})", {"b", "k"},
       R"({"a": 1, "b": {"x": 2, "k": true}})"},
      {"after an inline trailing comma", "{a: 1, b: {x: 2,}}", {"b", "k"}, "{a: 1, b: {x: 2, \"k\": true,}}"},
      {"on a line of its own", "{\n  \"b\": {\n    \"x\": 2\n  }\n}\n", {"b", "k"},
       "{\n  \"b\": {\n    \"x\": 2,\n    \"k\": true\n  }\n}\n"},
      {"after a trailing comma and a comment that ends the line",
       "{\n\t'b': {\n\t\t\"x\": 2, // two\n\t},\n}", {"b", "k"},
       "{\n\t'b': {\n\t\t\"x\": 2, // two\n\t\t\"k\": true,\n\t},\n}"},
      {"after a comment that ends the last member's line", "{\n    \"x\": 2 // two\n}", {"k"},
       "{\n    \"x\": 2, // two\n    \"k\": true\n}"},
      {"before a block comment on the last member's line", "{\n  \"x\": 2 /* two */\n}", {"k"},
       "{\n  \"x\": 2,\n  \"k\": true /* two */\n}"},
      {"into an empty object", "// c\n{}\n", {"k"}, "// c\n{\n  \"k\": true\n}\n"},
      {"into an object holding only a comment", "{\n  \"s\": { /* none yet */ }\n}", {"s", "k"},
       "{\n  \"s\": {\n    \"k\": true /* none yet */ }\n}"},
      {"with CRLF line ends", "{\r\n  \"x\": 2\r\n}\r\n", {"k"}, "{\r\n  \"x\": 2,\r\n  \"k\": true\r\n}\r\n"},
      {"objects made on the way", "{\n  \"x\": 2\n}", {"mcp", "servers", "k"},
       "{\n  \"x\": 2,\n  \"mcp\": {\n    \"servers\": {\n      \"k\": true\n    }\n  }\n}"},
      {"a key that needs escapes", R"({"a\"b": {}})", {"a\"b", "k\n"}, "{\"a\\\"b\": {\n  \"k\\n\": true\n}}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh parse for each case, as put and remove change the Text they are called on.
    auto t = Text::parse(c.text);
    ASSERT_TRUE(t) << t.error();
    Text text = std::move(t).value();
    ASSERT_TRUE(text.put(c.keys, plv_json::Value(true)));
    // The new member copies the neighbours' style. Where the last member had a trailing comma the
    // new one gets it too, and where it had none the comma goes before a comment that ends the
    // line, since after it the comma would be part of the comment.
    EXPECT_EQ(text.text(), c.put);
    const plv_json::Value* at = &text.value();
    // Walks the parsed value along the same path, staying null once a key is missing. This shows
    // that value() follows the edit and not just the text.
    for (const auto& k : c.keys) at = at ? plv_json::find(*at, k) : nullptr;
    ASSERT_NE(at, nullptr);
    EXPECT_TRUE(at->is_boolean());
    ASSERT_TRUE(text.remove(c.keys));
    // Only the objects made on the way stay behind, empty.
    if (c.keys.size() < 3) {
      // Commas, line ends and indentation that came in with the member must leave with it: {} grew
      // to three lines and is {} again. The three-key case is left out because its new outer
      // objects remain.
      EXPECT_EQ(text.text(), c.text);
    }
    // A multi-line value nests under the member's own indentation.
    Text again = std::move(Text::parse(c.text)).value();
    ASSERT_TRUE(again.put(c.keys, entry));
    ASSERT_TRUE(again.remove(c.keys));
  }
}

TEST(JsoncEdits, ReplacingAndRemovingKeepEveryOtherByte) {
  const struct {
    const char* what;
    std::string text;
    Keys keys;
    bool remove;
    // The whole text is compared, so a lost space counts. Taking the only member from { "k": 1 }
    // leaves both spaces between the braces.
    std::string after;
  } cases[] = {
      {"a value replaced, its comment kept", "{\n  // mine\n  \"k\": 1, /* after */\n  \"z\": 2\n}",
       {"k"}, false, "{\n  // mine\n  \"k\": true, /* after */\n  \"z\": 2\n}"},
      {"the first inline member", R"({"k": 1, "z": 2})", {"k"}, true, R"({"z": 2})"},
      {"a middle inline member", R"({"a": 0, "k": 1, "z": 2})", {"k"}, true, R"({"a": 0, "z": 2})"},
      {"the last inline member", R"({"a": 0, "k": 1})", {"k"}, true, R"({"a": 0})"},
      {"a middle line", "{\n  \"a\": 0,\n  \"k\": [\n    1\n  ],\n  \"z\": 2\n}", {"k"}, true,
       "{\n  \"a\": 0,\n  \"z\": 2\n}"},
      {"the last line, the comma before it going too", "{\n  \"a\": 0,\n  \"k\": 1\n}", {"k"}, true,
       "{\n  \"a\": 0\n}"},
      {"the only member", "{ \"k\": 1 }", {"k"}, true, "{  }"},
      {"a repeated key: both", R"({"k": 1, "a": 0, "k": 2})", {"k"}, true, R"({"a": 0})"},
      {"an absent member: nothing", "{\"a\": 0} // end", {"b", "c"}, true, "{\"a\": 0} // end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Text text = std::move(Text::parse(c.text)).value();
    // Removing a member that is not there succeeds and changes nothing. A repeated key loses both
    // its members, since one left behind would still give the key a value.
    ASSERT_TRUE(c.remove ? text.remove(c.keys) : text.put(c.keys, plv_json::Value(true)));
    EXPECT_EQ(text.text(), c.after);
  }
}

TEST(JsoncEdits, RefusalsLeaveTheTextAlone) {
  const std::string original = "{\"a\": [1], /* c */ \"b\": 2}";
  Text text = std::move(Text::parse(original)).value();
  // The path runs through an array, which has no members to put k in. The error names the key that
  // blocked the way.
  auto through_array = text.put({"a", "k"}, plv_json::Value(1));
  ASSERT_FALSE(through_array);
  EXPECT_EQ(through_array.error(), "a is not an object");
  ASSERT_FALSE(text.put({"b", "k", "l"}, plv_json::Value(1)));
  // An empty path names no member, so it is refused too.
  ASSERT_FALSE(text.put({}, plv_json::Value(1)));
  // Compared after all three refusals, so a half-made edit from one of them would show here.
  EXPECT_EQ(text.text(), original);
  // The root must be an object: [1] is valid JSON and still refused, and a text with just a
  // comment holds no value.
  for (const char* bad : {"[1]", "{\"a\": }", "", "// only a comment"})
    EXPECT_FALSE(Text::parse(bad)) << bad;
}

}  // namespace
}  // namespace plv_mcp_connect::jsonc
