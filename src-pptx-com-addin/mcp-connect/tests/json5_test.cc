/*
 * Holds the JSON5 reader against two established ones, a Python and a Node module run as child
 * processes. A text reaches the peer through a file in the scratch folder, and the peer's answer
 * comes back as plain JSON, which plv_json reads so that its value can be compared with ours.
 * Faulty texts must be refused with a message that names the fault or its place. The last test
 * runs no peer and checks that size and nesting are bounded.
 */
#include "plv_mcp_connect/json5.h"

#include "scratch.h"

namespace plv_mcp_connect {
namespace {

class Json5 : public testing::Scratch {
 protected:
  // The value the peer reader makes of `text`, as plain JSON, or nothing
  // when it refuses the text (exit 3); a peer that cannot run fails the test.
  std::optional<plv_json::Value> peer(const std::string& reader, const std::string& text) {
    // One file name serves both readers, since the text is written afresh before the peer starts.
    const auto file = root / "in.json5";
    write(file, text);
    testing::PeerRun r;
    if (reader == "python") {
      r = testing::run_peer({PLV_CONNECT_PYTHON, "-c",
                             "import json, json5, sys\n"
                             "try:\n"
                             "  v = json5.loads(open(sys.argv[1], encoding='utf-8').read())\n"
                             "except ValueError:\n"
                             "  sys.exit(3)\n"
                             "print(json.dumps(v))",
                             file.string()});
    } else {
      // With -e there is no script path, so process.argv[1] is the file. An error that is not a
      // SyntaxError is thrown again and ends node with a status other than 3, so it does not pass
      // for a refusal.
      r = testing::run_peer(
          {PLV_CONNECT_NODE, "-e",
           "const J = require('/usr/share/nodejs/json5'); const fs = require('fs');"
           "let v; try { v = J.parse(fs.readFileSync(process.argv[1], 'utf8')); }"
           "catch (e) { if (e instanceof SyntaxError) process.exit(3); throw e; }"
           "console.log(JSON.stringify(v))",
           file.string()});
    }
    if (r.status == 3) return std::nullopt;
    if (r.status != 0) {
      // The ASSERT macros return void and cannot be used in a function with a result, so the
      // failure is recorded and nothing is returned.
      ADD_FAILURE() << reader << " could not run (status " << r.status << ")";
      return std::nullopt;
    }
    auto v = plv_json::parse(r.out);
    if (auto* value = std::get_if<plv_json::Value>(&v)) return *value;
    ADD_FAILURE() << reader << " wrote no JSON: " << r.out;
    return std::nullopt;
  }
};

// Each text is read by ours and by both peers; the values must agree.
TEST_F(Json5, AgreesWithPythonAndNodeReaders) {
  // The readers see these after C++ has undone one level of escapes: \\x41 arrives as a backslash
  // and x41, and a backslash before a real line end continues the string.
  const char* texts[] = {
      "{\"a\": 1, \"b\": [true, false, null]}",
      "// a comment line\n{\n  /* block */ \"mcpServers\": {},  // after\n}\n",
      "{a: 1, $b_2: 'two', 'q\"x': \"y\\'z\",}",
      "[1, 2, 3,]",
      "{\"n\": [0x1F, +4, 0X10, .5, 1e3, -2.5E-1]}",
      "{\"s\": 'line \\\ncontinued', \"e\": '\\x41\\u00e9\\v\\0'}",
      "\xEF\xBB\xBF{\"bom\": true}",
      "{\"url\": \"http://x//not-a-comment\", \"c\": '/* nor this */'}",
      "{\"deep\": {\"er\": {\"still\": [{}, [], {\"k\": \"v\"}]}}}",
      "{\"tab\": '\ta', \"null\": null, true: 1}",
  };
  for (const char* text : texts) {
    auto ours = json5::parse(text);
    ASSERT_TRUE(std::holds_alternative<plv_json::Value>(ours))
        << text << ": " << std::get<plv_json::ParseError>(ours).message;
    for (const char* reader : {"python", "node"}) {
      auto theirs = peer(reader, text);
      ASSERT_TRUE(theirs) << reader << " refused " << text;
      EXPECT_EQ(std::get<plv_json::Value>(ours), *theirs) << reader << ": " << text;
    }
  }
}

// Faults both peers refuse too are refused with a message naming the place;
// Infinity and NaN, which the peers read, have no plain JSON form and are
// refused here on purpose.
TEST_F(Json5, RefusesFaultsWithTheirPlace) {
  // Columns count from 1 and point at where the faulty token opens. In {"a": 'abc} the single
  // quote is the seventh character, hence column 7 and not the end of the text.
  const struct {
    const char* text;
    // Searched for within the message, so the empty string of the last case matches whatever is
    // said and just the refusal counts.
    const char* message;
    bool peers_refuse;
  } cases[] = {
      {"{\"a\": 1", "line 1", true},
      {"{\n  \"a\": /* open", "unterminated comment at line 2 column 8", true},
      {"{\"a\": 'abc}", "unterminated string at line 1 column 7", true},
      {"{\"a\" 1}", "line 1", true},
      {"{a b: 1}", "unexpected word 'a' at line 1 column 2", true},
      {"[1,,2]", "line 1", true},
      {"{\"a\": undefined}", "unexpected word 'undefined'", true},
      {"{\"a\": '\\01'}", "octal escape in a string", true},
      {"{\"a\": Infinity}", "Infinity and NaN have no JSON form at line 1 column 7", false},
      {"[-NaN]", "Infinity and NaN have no JSON form", false},
      {"", "", true},
  };
  for (const auto& c : cases) {
    auto r = json5::parse(c.text);
    ASSERT_TRUE(std::holds_alternative<plv_json::ParseError>(r)) << c.text;
    EXPECT_NE(std::get<plv_json::ParseError>(r).message.find(c.message), std::string::npos)
        << c.text << " gave " << std::get<plv_json::ParseError>(r).message;
    if (c.peers_refuse) {
      // peer also gives nothing when it could not run, but it has then already failed the test.
      EXPECT_FALSE(peer("python", c.text)) << c.text;
      EXPECT_FALSE(peer("node", c.text)) << c.text;
    }
  }
}

TEST(Json5Bounds, DepthAndSizeLimitsHold) {
  plv_json::Limits small;
  // The text below is 24 bytes of valid JSON, so it is the limit of 16 that refuses it.
  small.max_bytes = 16;
  EXPECT_TRUE(std::holds_alternative<plv_json::ParseError>(
      json5::parse("[1, 2, 3, 4, 5, 6, 7, 8]", small)));
  // The brackets balance, so the text is well formed and the refusal must come from the default
  // limits.
  const std::string deep = std::string(5000, '[') + std::string(5000, ']');
  EXPECT_TRUE(std::holds_alternative<plv_json::ParseError>(json5::parse(deep)));
}

}  // namespace
}  // namespace plv_mcp_connect
