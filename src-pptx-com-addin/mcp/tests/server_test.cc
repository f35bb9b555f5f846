/*
 * Pins the JSON-RPC session, from one input line to at most one reply line. Most tests hand a line
 * to handle_line through Fixture, where the recording add-in shows whether a tool ran. serve_bytes
 * runs the serve() loop over pipes instead, for cases where line framing, the size limit or raw
 * bytes matter. Replies are largely compared as whole strings, with their keys in alphabetical
 * order.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "fakes.h"
#include "plv_pptx_install/clients.h"
#include "plv_pptx_mac_mcp/server.h"

namespace server_test {
using plv_pptx_mac_mcp::server::Server;
using plv_test::RecordingAddin;

struct Fixture {
  // A plain pointer for looking at the calls; the server owns the object through the unique_ptr
  // below. It must be declared before server, whose initialiser reads it.
  RecordingAddin* addin = new RecordingAddin;
  Server server{std::unique_ptr<RecordingAddin>(addin)};
  // handle_line gives no value when no reply is due; the marker is not JSON, so it can't be
  // mistaken for one.
  std::string reply(std::string_view line) { return server.handle_line(line).value_or("<none>"); }
};

// A request without an id is a notification and gets no reply, even when it names a tool. A
// message with a result is a response and is dropped, while one with neither method nor result is
// refused, with or without an id. An id of the wrong type is answered as null. In the last row
// three messages give two replies, because the middle one is a notification.
TEST(Session, RequestLinesAndTheirReplies) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {R"({"jsonrpc":"2.0","id":7,"method":"ping"})", R"({"id":7,"jsonrpc":"2.0","result":{}})"},
      {"[]", R"({"error":{"code":-32600,"message":"empty batch"},"id":null,"jsonrpc":"2.0"})"},
      {"   ", "<none>"},
      {R"([{"jsonrpc":"2.0","method":"notifications/initialized"}])", "<none>"},
      {R"({"jsonrpc":"2.0","method":"tools/call","params":{"name":"ping"}})", "<none>"},
      {R"({"id":"a","result":{}})", "<none>"},
      {"{}", R"({"error":{"code":-32600,"message":"missing `method`"},"id":null,"jsonrpc":"2.0"})"},
      {R"({"id":4})",
       R"({"error":{"code":-32600,"message":"missing `method`"},"id":4,"jsonrpc":"2.0"})"},
      {R"({"id":true,"method":"ping"})",
       R"({"error":{"code":-32600,"message":"`id` must be a string or number"},"id":null,"jsonrpc":"2.0"})"},
      {R"({"id":1.5,"method":"ping"})", R"({"id":1.5,"jsonrpc":"2.0","result":{}})"},
      {R"({"id":"x","method":"nope"})",
       R"({"error":{"code":-32601,"message":"method not found: nope"},"id":"x","jsonrpc":"2.0"})"},
      {R"({"id":3,"method":"tools/call","params":{}})",
       R"({"error":{"code":-32602,"message":"missing tool `name`"},"id":3,"jsonrpc":"2.0"})"},
      {"5",
       R"({"error":{"code":-32600,"message":"message must be an object"},"id":null,"jsonrpc":"2.0"})"},
      {R"([{"jsonrpc":"2.0","id":1,"method":"ping"},{"jsonrpc":"2.0","method":"x"},5])",
       R"([{"id":1,"jsonrpc":"2.0","result":{}},{"error":{"code":-32600,"message":"message must be an object"},"id":null,"jsonrpc":"2.0"}])"},
  };
  // One session serves all the rows, and no row sends initialize, so ping must be answered without
  // it.
  Fixture f;
  for (const auto& c : cases) EXPECT_EQ(f.reply(c.in), c.out) << c.in;
  EXPECT_TRUE(f.addin->calls.empty()) << "a notification must not run its tool";
}

TEST(Session, ParseErrorsNameWhereAndAreAnsweredWithNullId) {
  Fixture f;
  // The line breaks off after a readable id of 1, yet the reply has a null id, since nothing is
  // taken from a line that fails to parse.
  std::string r = f.reply("{\"id\":1,");
  EXPECT_EQ(r.rfind(R"({"error":{"code":-32700,"message":"parse error: )", 0), 0u) << r;
  EXPECT_NE(r.find("line 1"), std::string::npos) << r;
  EXPECT_NE(r.find(R"("id":null)"), std::string::npos);
}

// The spellings of a number JSON has none for, in a set_property step: the
// line is no JSON, so it is answered as a parse error and no tool runs (the
// chart is not asked for, let alone written).
TEST(Session, NumbersJsonCannotHoldAreParseErrorsThatReachNoTool) {
  Fixture f;
  // 1e999 and -1e999 follow the JSON grammar but lie beyond the range of a double, about 1.8e308,
  // and must be refused as well.
  for (const char* value : {"NaN", "Infinity", "-Infinity", "1e999", "-1e999", "nan", "+1", "0x10", ".5"}) {
    // The value goes in without quotes, so the parser meets it where a number would stand and not
    // as a string.
    const std::string line =
        std::string(R"({"jsonrpc":"2.0","id":9,"method":"tools/call","params":{"name":"apply_chart_ops",)"
                    R"("arguments":{"chart_ref":"pptcom:c1","ops":[{"tool":"set_property","args":)"
                    R"({"path":"canvas.width","value":)") +
        value + "}}]}}}";
    const std::string r = f.reply(line);
    EXPECT_EQ(r.rfind(R"({"error":{"code":-32700,"message":"parse error: )", 0), 0u) << value << ": " << r;
  }
  EXPECT_TRUE(f.addin->calls.empty());
}

TEST(Session, InitializeKeepsKnownVersionsAndDefaultsOthers) {
  Fixture f;
  // A version the server knows is echoed. An unknown one, one that is not a string, and null
  // params all get the default 2025-06-18 instead of an error.
  struct Case {
    const char* params;
    const char* version;
  } cases[] = {{R"({"protocolVersion":"2025-03-26"})", "2025-03-26"},
               {R"({"protocolVersion":"2024-11-05"})", "2024-11-05"},
               {R"({"protocolVersion":"1999-01-01"})", "2025-06-18"},
               {R"({"protocolVersion":5})", "2025-06-18"},
               {"null", "2025-06-18"}};
  for (const auto& c : cases) {
    auto v = plv_test::J(
        f.reply(std::string(R"({"id":1,"method":"initialize","params":)") + c.params + "}"));
    EXPECT_EQ(v["result"]["protocolVersion"], c.version) << c.params;
    EXPECT_EQ(v["result"]["serverInfo"]["name"], "plotvane-powerpoint");
    EXPECT_EQ(v["result"]["serverInfo"]["title"], "Plotvane for PowerPoint");
    EXPECT_EQ(v["result"]["serverInfo"]["version"], "1.9.23");
    EXPECT_EQ(plv_pptx_mac_mcp::wire::write(v["result"]["capabilities"]), R"({"tools":{}})");
  }
}

TEST(Session, InstructionsAreNinePiecesWithTheirSeparators) {
  std::string text = plv_pptx_mac_mcp::server::instructions();
  EXPECT_EQ(text.rfind("Controls desktop PowerPoint on this PC through the Plotvane add-in", 0),
            0u);
  EXPECT_NE(text.find("open.\n\nPowerPoint: units"), std::string::npos);
  EXPECT_NE(text.find("rendered image.\n\nCharts: a shape"), std::string::npos);
  EXPECT_NE(text.find("Plotvane's names and arguments.\n0. Start"), std::string::npos);
  EXPECT_NE(text.find("get_recipe { query: \"what the chart shows\" }"), std::string::npos);
  // Nine pieces have eight joins: two are blank lines of two breaks each and six are single
  // breaks, which makes 10. A line break added inside a piece would upset this count.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 * 2 + 6);
  EXPECT_NE(text.back(), '\n');
}

TEST(Session, ConfigSnippetListsTheServerEntry) {
  EXPECT_EQ(plv_pptx_mac_mcp::server::client_config("/opt/p/plv-pptx-mac-mcp"),
            "{\n  \"mcpServers\": {\n    \"plotvane-powerpoint\": {\n      \"args\": [],\n"
            "      \"command\": \"/opt/p/plv-pptx-mac-mcp\"\n    }\n  }\n}");
}

// Feeds `input` through serve() over real pipes and returns what it wrote.
std::string serve_bytes(const std::string& input) {
  // in carries the input to serve() and out carries its replies back; index 0 is the read end and
  // index 1 the write end.
  int in[2], out[2];
  EXPECT_EQ(::pipe(in), 0);
  EXPECT_EQ(::pipe(out), 0);
  // Writing needs its own thread: a pipe holds far less than the 8 MB messages used below, so a
  // write before serve() starts reading would block for good. Closing in[1] afterwards is what
  // gives serve() its end of input.
  std::thread writer([&] {
    std::size_t off = 0;
    while (off < input.size()) {
      // write may take fewer bytes than offered, so the loop goes on from where it stopped.
      ssize_t n = ::write(in[1], input.data() + off, input.size() - off);
      if (n <= 0) break;
      off += static_cast<std::size_t>(n);
    }
    ::close(in[1]);
  });
  std::string got;
  // Drains the replies while serve() runs, so that a full pipe can't block it.
  std::thread reader([&] {
    char buf[65536];
    ssize_t n;
    while ((n = ::read(out[0], buf, sizeof buf)) > 0) got.append(buf, static_cast<std::size_t>(n));
  });
  Fixture f;
  // Runs on this thread and returns once the input has ended.
  EXPECT_TRUE(f.server.serve(in[0], out[1]).ok());
  ::close(out[1]);
  writer.join();
  // The reader stops only when read returns 0, which needs out[1] closed; joining it before that
  // close would hang.
  reader.join();
  ::close(in[0]);
  ::close(out[0]);
  return got;
}

// A ping request padded with spaces to exactly `size` bytes.
std::string ping_of_size(std::size_t size, int id) {
  std::string head = "{\"id\":" + std::to_string(id) + ",\"method\":\"ping\"}";
  // Leading spaces are legal JSON whitespace, so the message stays valid. For id 1 head is 24
  // bytes, so a size of 8388608 gets 8388584 spaces. size must not be below the length of head, or
  // the unsigned subtraction wraps.
  return std::string(size - head.size(), ' ') + head;
}

TEST(Session, LongestMessageIsHandledAndOneByteMoreIsRefusedThenReadingGoesOn) {
  const std::size_t limit = plv_pptx_mac_mcp::server::kMaxMessage;
  // The line break doesn't count towards the limit, since the first message fills it exactly and
  // passes. The last message has no line break, so the end of input must complete it.
  std::string input = ping_of_size(limit, 1) + "\n" + ping_of_size(limit + 1, 2) + "\n" +
                      "{\"id\":3,\"method\":\"ping\"}\n" + "{\"id\":4,\"method\":\"ping\"}";
  // The message that is too long gets a null id although it holds 2, and the rest of its line is
  // skipped so that message 3 is read from its start.
  EXPECT_EQ(serve_bytes(input),
            "{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{}}\n"
            "{\"error\":{\"code\":-32600,\"message\":\"message over 8388608 bytes\"},\"id\":null,"
            "\"jsonrpc\":\"2.0\"}\n"
            "{\"id\":3,\"jsonrpc\":\"2.0\",\"result\":{}}\n"
            "{\"id\":4,\"jsonrpc\":\"2.0\",\"result\":{}}\n");
}

TEST(Session, InvalidUtf8InsideAStringIsReplacedNotRefused) {
  // The byte 0xFF can't occur in UTF-8. It becomes U+FFFD, bytes EF BF BD, and the repaired id is
  // what the reply echoes.
  std::string out = serve_bytes("{\"id\":\"a\xff\",\"method\":\"ping\"}\n");
  EXPECT_EQ(out, "{\"id\":\"a\xEF\xBF\xBD\",\"jsonrpc\":\"2.0\",\"result\":{}}\n");
}

TEST(Session, BatchesAreBounded) {
  Fixture f;
  std::string many = "[";
  // 101 messages, one over the limit. The reply is a single error object with a null id, not an
  // array, so no message in the batch is answered.
  for (int i = 0; i < 101; ++i) many += std::string(i ? "," : "") + R"({"id":1,"method":"ping"})";
  many += "]";
  EXPECT_EQ(
      f.reply(many),
      R"({"error":{"code":-32600,"message":"batch over 100 messages"},"id":null,"jsonrpc":"2.0"})");
}

}  // namespace server_test
