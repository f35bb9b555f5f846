/*
 * Checks the tool layer from the outside: the registry's specs and definitions, the path from
 * call_tool through argument checks to the add-in and back, the handling of render files, and the
 * base64 and cleaning helpers under it. The add-in is a RecordingAddin that hands out scripted
 * answers and keeps the calls it got, so a test can compare both what was sent and what came back.
 * Answers in its queue must be pushed before the call that uses them. Results are mostly compared
 * as whole texts, so a change of wording or member order in the tools shows up here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fakes.h"
#include "plv_pptx_mac_mcp/mac.h"
#include "plv_pptx_mac_mcp/tools.h"
#include "plv_base/base64.h"

namespace tools_test {
namespace fs = std::filesystem;
namespace tools = plv_pptx_mac_mcp::tools;
using plv_test::J;
using plv_test::RecordingAddin;
using tools::ToolResult;

// Wire text has sorted members and keeps the fraction of a float, so one string comparison covers
// names, values and number kinds together.
std::string w(const plv_json::Value& v) { return plv_pptx_mac_mcp::wire::write(v); }

TEST(Registry, FiftySixToolsInModuleOrder) {
  const auto& specs = tools::specs();
  // An assertion that ends the test, because names[55] below would read past the end of a shorter
  // list.
  ASSERT_EQ(specs.size(), 56u);
  std::vector<std::string> names;
  for (const auto& s : specs) names.emplace_back(s.name);
  EXPECT_EQ(names[0], "ping");
  EXPECT_EQ(names[27], "select");
  EXPECT_EQ(names[28], "list_charts");
  EXPECT_EQ(names[39], "apply_chart_ops");
  EXPECT_EQ(names[40], "edit_chart");
  EXPECT_EQ(names[50], "set_layout");
  EXPECT_EQ(names[51], "list_commands");
  EXPECT_EQ(names[54], "ppt_object_model");
  EXPECT_EQ(names[55], "get_recipe");
  // std::unique drops only neighbouring duplicates, so the names are sorted first. This comes
  // after the position checks because it destroys the registry's order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end()) << "names are unique";
}

// Effect 0 gives the read-only hint, 2 the destructive hint, and 1, such as export, gives neither.
TEST(Registry, AnnotationsFollowTheEffect) {
  for (const auto& s : tools::specs()) {
    auto d = tools::definition(s);
    EXPECT_EQ(d["annotations"]["readOnlyHint"].get<bool>(), s.effect == 0) << s.name;
    EXPECT_EQ(d["annotations"]["destructiveHint"].get<bool>(), s.effect == 2) << s.name;
    EXPECT_FALSE(d["annotations"]["openWorldHint"].get<bool>());
    EXPECT_EQ(d["annotations"]["title"], std::string(s.title));
    EXPECT_EQ(d["inputSchema"]["type"], "object") << s.name;
    // Pins the number of top-level members, so adding one to a definition means changing this
    // count too.
    EXPECT_EQ(d.size(), 5u);
  }
  // An unknown name gives 99, which no expectation below asks for, so a renamed tool fails the
  // check instead of passing by chance.
  auto by_name = [](std::string_view n) {
    for (const auto& s : tools::specs())
      if (s.name == n) return s.effect;
    return std::uint8_t{99};
  };
  for (const char* destructive :
       {"close_presentation", "delete_slide", "delete_shapes", "ppt_object_model"})
    EXPECT_EQ(by_name(destructive), 2) << destructive;
  EXPECT_EQ(by_name("export"), 1) << "export may overwrite files";
  EXPECT_EQ(by_name("edit_chart"), 1);
}

// The bounds are compared as text because 6000 and 6000.0 are equal as numbers and differ only in
// how they are written.
TEST(Registry, ShapeSchemasWriteFloatBoundsWithAFraction) {
  for (const auto& s : tools::specs()) {
    if (s.name != "add_shape") continue;
    std::string text = w(s.input_schema);
    EXPECT_NE(
        text.find(
            R"("x":{"description":"Left in points","maximum":6000.0,"minimum":-6000.0,"type":"number"})"),
        std::string::npos);
    EXPECT_NE(
        text.find(
            R"("w":{"description":"Width in points","maximum":6000.0,"minimum":0.01,"type":"number"})"),
        std::string::npos);
    // The type is "number" here too, yet the bounds have no fraction: the text follows how each
    // bound is held in the schema, not the declared type.
    EXPECT_NE(
        text.find(
            R"("size":{"description":"Font size in points","maximum":4000,"minimum":1,"type":"number"})"),
        std::string::npos);
    EXPECT_EQ(w(s.input_schema["required"]), R"(["preset","x","y","w","h"])");
    EXPECT_EQ(s.input_schema["properties"]["preset"]["enum"].size(), 50u);
  }
}

// The cases also fix the order of the checks. For inspect_slide, {"bogus":1} is refused for the
// unknown name although slide_id and index are missing as well, while {"presentation":"a"} gets
// past the names and fails on the rule that one of the two must be given.
TEST(Registry, CallsAndTheirResults) {
  RecordingAddin addin;
  struct Case {
    const char* name;
    const char* args;
    const char* text;
    bool error;
  } cases[] = {
      {"nope", "{}", "unknown_tool: no tool \"nope\"; tools/list has the tools", true},
      {"list_presentations", "[1]", "invalid_args: arguments must be a JSON object", true},
      {"list_presentations", "\"x\"", "invalid_args: arguments must be a JSON object", true},
      {"inspect_slide", R"({"presentation":"a"})",
       "invalid_args: give slide_id (from inspect_document) or index", true},
      {"inspect_slide", R"({"bogus":1})",
       "invalid_args: inspect_slide takes no argument \"bogus\" (it takes: index, presentation, "
       "runs, slide_id)",
       true},
      {"render_slide", R"({"index":1,"width":15})",
       "invalid_args: width must be a whole number from 16 to 4096 (Image width in pixels (default "
       "1280); the height follows the slide's shape)",
       true},
      {"select", R"({"index":1,"shape_ids":[]})", "invalid_args: shape_ids takes 1 to 1000 items",
       true},
      {"open_presentation", R"({"path":"deck.pptx"})",
       "path_refused: \"deck.pptx\" is not an absolute path such as /Users/you/Documents/deck.pptx",
       true},
  };
  for (const auto& c : cases) {
    auto r = tools::call_tool(addin, c.name, J(c.args));
    EXPECT_EQ(r.text(), c.text) << c.name;
    EXPECT_EQ(r.is_error(), c.error) << c.name;
  }
  // One fake serves the whole table, so this single check covers every case above.
  EXPECT_TRUE(addin.calls.empty()) << "refused arguments never reach the add-in";
}

TEST(Registry, BridgeToolsSendCheckedArgumentsAndCleanAnswers) {
  RecordingAddin addin;
  addin.answers.push_back(
      J(R"({"ok":true,"op":"Ping","log":[],"entered_unix_ms":1,"version":"9","server":"x"})"));
  // A default-made Value stands for no arguments and is accepted, unlike the array and the string
  // refused in the test above.
  auto r = tools::call_tool(addin, "ping", plv_json::Value());
  EXPECT_FALSE(r.is_error());
  // The "server" member of the answer gives way to the server's own name and version. The version
  // is written out, so raising it means changing this text.
  EXPECT_EQ(r.text(), R"({"server":{"name":"plv-pptx-mac-mcp","version":"1.9.23"},"version":"9"})");
  ASSERT_EQ(addin.calls.size(), 1u);
  EXPECT_EQ(addin.calls[0].op, "Ping");

  addin.answers.push_back(J(R"({"ok":true,"op":"AddSlide","slide_id":257,"log":[]})"));
  r = tools::call_tool(addin, "add_slide", J(R"({"title":"T","index":2.0,"layout":null})"));
  EXPECT_EQ(r.text(), R"({"slide_id":257})");
  // What is sent is the validated copy: 2.0 has become the integer 2 and the null layout is gone.
  EXPECT_EQ(w(addin.calls[1].args), R"({"index":2,"title":"T"})");

  // A failure without an "error" object still has to give the caller a code and a message, so
  // addin_error is filled in.
  addin.answers.push_back(J(R"({"ok":false})"));
  r = tools::call_tool(addin, "get_selection", J("{}"));
  EXPECT_EQ(r.text(), "addin_error: the add-in answered without a result");
  EXPECT_TRUE(r.is_error());

  // For not_found a hint on where to find current ids follows the message, with a full stop put
  // between them when the message has none.
  addin.answers.push_back(J(R"({"ok":false,"error":{"code":"not_found","message":"no slide 9"}})"));
  r = tools::call_tool(addin, "go_to_slide", J(R"({"slide_id":9})"));
  EXPECT_EQ(r.text(),
            "not_found: no slide 9. Call list_presentations, inspect_document or inspect_slide for "
            "the current names and ids.");
  // A message that ends its sentence keeps its own full stop.
  addin.answers.push_back(J(R"({"ok":false,"error":{"code":"not_found","message":"no slide 9."}})"));
  r = tools::call_tool(addin, "go_to_slide", J(R"({"slide_id":9})"));
  EXPECT_EQ(r.text(),
            "not_found: no slide 9. Call list_presentations, inspect_document or inspect_slide for "
            "the current names and ids.");
  // A queued BridgeError stands for a call that brought no answer at all. Its code and message are
  // passed on, and a timeout gets no hint.
  addin.answers.push_back(
      plv_pptx_mac_mcp::bridge::BridgeError("timeout", "PowerPoint did not answer in 20 s"));
  r = tools::call_tool(addin, "go_to_slide", J(R"({"slide_id":9})"));
  EXPECT_EQ(r.text(), "timeout: PowerPoint did not answer in 20 s");
}

TEST(Registry, ExportChecksItsPathByFormat) {
  plv_test::ScratchDir d;
  plv_test::EnvVar home("HOME", d.path().c_str());
  RecordingAddin addin;
  // The temporary stream closes at the end of this statement, so the file exists before the first
  // case names it as a folder.
  std::ofstream(d.path() + "/a.pdf") << "x";
  struct Case {
    std::string args;
    std::string text_start;
  } cases[] = {
      {R"({"format":"png","path":")" + d.path() + R"(/a.pdf"})",
       "path_refused: " + d.path() + "/a.pdf is a file; give a folder"},
      {R"({"format":"pdf","path":")" + d.path() + R"(/a.pptx"})",
       "path_refused: \"" + d.path() + "/a.pptx\" must end in .pdf"},
      {R"({"format":"pptx","path":")" + d.path() + R"(/no/a.pptx"})", "not_found: the folder of"},
  };
  for (const auto& c : cases) {
    auto r = tools::call_tool(addin, "export", J(c.args));
    // rfind with position 0 can match only at the start, which makes this a prefix test; the last
    // case gives just the beginning of its message.
    EXPECT_EQ(r.text().rfind(c.text_start, 0), 0u) << r.text();
  }
  EXPECT_TRUE(addin.calls.empty());
}

TEST(Registry, RenderSlideDefaultsWidthAndAnswersTheImage) {
  plv_test::ScratchDir d;
  plv_test::EnvVar tmp("TMPDIR", d.path().c_str());
  std::string folder = plv_pptx_mac_mcp::mac::render_folder();
  fs::create_directories(folder);
  RecordingAddin addin;
  // Runs for each call and writes the file anew, which the second call needs because the first
  // one's render has been deleted by then.
  addin.by_op = [&](std::string_view,
                    const plv_json::Value&) -> plv_pptx_mac_mcp::bridge::Result<plv_json::Value> {
    std::ofstream(folder + "/s.png", std::ios::binary) << "abc";
    return J(R"({"ok":true,"op":"RenderSlide","path":")" + folder + R"(/s.png","width":1280})");
  };
  auto r = tools::call_tool(addin, "render_slide", J(R"({"index":1})"));
  ASSERT_FALSE(r.is_error()) << r.text();
  EXPECT_EQ(w(addin.calls[0].args), R"({"index":1,"width":1280})");
  // "YWJj" is base64 for "abc". The image comes first, and the text after it keeps the width but
  // not the path, which names a file that no longer exists.
  EXPECT_EQ(
      w(r.to_value()),
      R"({"content":[{"data":"YWJj","mimeType":"image/png","type":"image"},{"text":"{\"width\":1280}","type":"text"}],"isError":false})");
  EXPECT_FALSE(fs::exists(folder + "/s.png")) << "the render is deleted once read";
  tools::call_tool(addin, "render_slide", J(R"({"index":1,"width":640})"));
  EXPECT_EQ(addin.calls[1].args["width"], 640);
}

// The three refused files each break one condition: an upper-case ending, a subfolder, and a place
// outside the folder. All exist, so the refusal comes from the name and place and not from a
// failed read.
TEST(RenderFiles, OnlyPngsDirectlyInTheRenderFolder) {
  plv_test::ScratchDir d;
  std::string folder = d.path() + "/plv-pptx-mcp";
  fs::create_directories(folder + "/sub");
  for (const char* f : {"/x.PNG", "/sub/y.png", "/z.png"}) std::ofstream(folder + f) << "p";
  std::ofstream(d.path() + "/outside.png") << "p";
  for (std::string f : {folder + "/x.PNG", folder + "/sub/y.png", d.path() + "/outside.png"}) {
    auto r = tools::take_png(f, folder);
    ASSERT_FALSE(r.ok()) << f;
    EXPECT_EQ(r.error().message, "the add-in named a render file outside its render folder");
    EXPECT_TRUE(fs::exists(f)) << "a refused file stays where it is";
  }
  // The place is acceptable here, so the error is the failed read and has a different code.
  auto missing = tools::take_png(folder + "/none.png", folder);
  EXPECT_EQ(missing.error().code, "io");
  auto ok = tools::take_png(folder + "/z.png", folder);
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok.value(), "p");
  auto no_path = tools::png_result_in(J(R"({"width":3})"), folder);
  EXPECT_EQ(no_path.text(), "addin_error: the add-in answered without a path");
}

TEST(RenderFiles, OverLargeRendersAreRefusedAndDeleted) {
  plv_test::ScratchDir d;
  std::string big = d.path() + "/big.png";
  { std::ofstream create(big); }
  // The limit is 32 MiB, 32 * 1048576 = 33554432 bytes, and this is one byte more. resize_file
  // needs an existing file, hence the empty one made first, and spares writing the content.
  fs::resize_file(big, (32u << 20) + 1);
  auto r = tools::take_png(big, d.path());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code + ": " + r.error().message,
            "too_large: the rendered PNG is 33554433 bytes; ask for a smaller width");
  // Unlike a file outside the render folder, an over-large one inside it is removed even though it
  // is refused.
  EXPECT_FALSE(fs::exists(big));
}

// The bytes fb ff bf split into the six-bit values 62, 63, 62, 63, which brings out both "+" and
// "/". The zero byte is built by count, since a plain literal would end at it and give an empty
// string.
TEST(Base64, LengthsPaddingAndAlphabet) {
  namespace b64 = plv_base::base64;
  struct Case {
    std::string in, out;
  } cases[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"foobar", "Zm9vYmFy"},
               {std::string("\xfb\xff\xbf", 3), "+/+/"},
               {std::string(1, '\0'), "AA=="}};
  for (const auto& c : cases) EXPECT_EQ(b64::encode(c.in), c.out);
  // Each group of up to three bytes becomes four characters: n = 4 gives 6 / 3 * 4 = 8, and n = 0
  // gives 0.
  for (std::size_t n = 0; n < 10; ++n)
    EXPECT_EQ(b64::encode(std::string(n, 'x')).size(), (n + 2) / 3 * 4);
}

// Only the named bookkeeping members are dropped: a null under another name stays, and a value
// that is not an object comes back as it was.
TEST(Cleaning, BookkeepingMembersGo) {
  EXPECT_EQ(w(tools::cleaned(J(R"({"ok":true,"op":"AddSlide","slide_id":257,"log":[]})"))),
            R"({"slide_id":257})");
  EXPECT_EQ(
      w(tools::cleaned(J(R"({"connected_at":1,"left_unix_ms":2,"entered_unix_ms":3,"x":null})"))),
      R"({"x":null})");
  EXPECT_EQ(w(tools::cleaned(J("[1]"))), "[1]");
}

}  // namespace tools_test
