/*
 * Tests the Mac helper bridge: parsing of replies, the exchange over the socket, and the staging
 * of files that go in or come out. The socket tests put a FakeHelper at helper.sock in a scratch
 * home and run a real mac::Helper against it; its handler receives the request line and gives the
 * raw bytes to answer with. Two layers of failure are kept apart throughout: a transport fault is
 * an error Result from call(), while a refusal by the helper is an ok Result whose value says
 * ok:false, which result_of() turns into an error.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "fakes.h"
#include "plv_pptx_mac_mcp/mac.h"

namespace bridge_test {
namespace fs = std::filesystem;
namespace mac = plv_pptx_mac_mcp::mac;
using plv_pptx_mac_mcp::bridge::result_of;
using plv_test::FakeHelper;
using plv_test::J;
using plv_test::ScratchDir;

std::string write(const plv_json::Value& v) { return plv_pptx_mac_mcp::wire::write(v); }

// Creates missing parent folders first, so the handlers can write to paths whose folders do not
// exist yet.
void put_file(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Pins the line format: J carries JSON, E a code and a message, and the T, X and N lines add
// nothing to the value. Only the first tab after the code separates, so a later one stays in the
// message as in a\tb, and a line may end in \r\n.
TEST(HelperReply, BodiesAndWhatTheyGive) {
  struct Case {
    const char* body;
    const char* value;  // compact JSON of the value, or "code: message"
  } cases[] = {
      {"J\t{}\n", "{}"},
      {"J\t{\"ok\":true,\"n\":1}\nT\t3\n", R"({"n":1,"ok":true})"},
      {"X\tsomething\r\nE\tnot_found\tno slide 4\n",
       R"({"error":{"code":"not_found","message":"no slide 4"},"ok":false})"},
      {"E\tbusy\n", R"({"error":{"code":"busy","message":""},"ok":false})"},
      {"E\tx\ta\tb\n", R"({"error":{"code":"x","message":"a\tb"},"ok":false})"},
      {"T\t1\nN\n", "addin_error: the helper answered nothing usable"},
      {"", "addin_error: the helper answered nothing usable"},
  };
  for (const auto& c : cases) {
    auto r = mac::parse_reply(c.body);
    // An E line still gives an ok Result, hence the error object in the expected values. Only a
    // body with neither J nor E takes the "code: message" form here.
    std::string got = r.ok() ? write(r.value()) : r.error().code + ": " + r.error().message;
    EXPECT_EQ(got, c.value) << c.body;
  }
  // Broken JSON is kept out of the table because only its code is pinned, not the wording.
  auto bad = mac::parse_reply("J\t{oops\n");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().code, "addin_error");
}

TEST(HelperReply, LengthLines) {
  std::size_t n = 0;
  EXPECT_TRUE(mac::parse_length("5", &n));
  EXPECT_EQ(n, 5u);
  EXPECT_TRUE(mac::parse_length(" +12 \r", &n));
  EXPECT_EQ(n, 12u);
  // The last entry is above the largest 64-bit number, 18446744073709551615, so it must fail and
  // not wrap round to some small length.
  for (const char* bad : {"", "-5", "5a", "abc", "+", "99999999999999999999"})
    EXPECT_FALSE(mac::parse_length(bad, &n)) << bad;
}

// An object without ok is an error even though it parsed, while a bare ok:true is enough for
// success.
TEST(HelperReply, EmptyAnswerIsNotAResult) {
  auto r = result_of(J("{}"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, "addin_error");
  EXPECT_EQ(r.error().message, "the add-in answered without a result");
  auto refused = result_of(J(R"({"ok":false,"error":{"code":"busy","message":"wait"}})"));
  EXPECT_EQ(refused.error().code + "/" + refused.error().message, "busy/wait");
  EXPECT_TRUE(result_of(J(R"({"ok":true})")).ok());
}

// home must stay declared before folder, since folder is built from its path and members are
// initialised in order of declaration.
struct Rig {
  ScratchDir home;
  std::string folder = mac::addin_folder(home.path());
  mac::Limits limits;
  // Short enough for the trickle case to run into the limit without holding up the suite.
  Rig() { limits.reply_time = std::chrono::milliseconds(400); }
  mac::Helper helper() { return mac::Helper(folder, limits); }
};

TEST(HelperSocket, OneOpLinePerCallAndTheFramedAnswer) {
  Rig rig;
  FakeHelper fake(rig.folder + "/helper.sock", [](const std::string&) {
    return FakeHelper::Reply{FakeHelper::frame("J\t{\"ok\":true,\"slide_id\":257}\nT\t2\n")};
  });
  ASSERT_TRUE(fake.ok());
  auto r = rig.helper().call("AddSlide", J(R"({"title":"Hi","index":2})"));
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(write(r.value()), R"({"ok":true,"slide_id":257})");
  ASSERT_EQ(fake.requests().size(), 1u);
  // The fake sees one line of three tab-separated parts. The arguments are written with sorted
  // keys, so index comes before title although the call gave them the other way round.
  EXPECT_EQ(fake.requests()[0], "op\tAddSlide\t{\"index\":2,\"title\":\"Hi\"}");
}

TEST(HelperSocket, FiveBytesOfEmptyJsonIsAnAnswerWithoutResult) {
  Rig rig;
  // The body is J, a tab, two braces and a newline, which makes the 5 bytes announced. call()
  // accepts it, and only result_of() finds that no result is there.
  FakeHelper fake(rig.folder + "/helper.sock",
                  [](const std::string&) { return FakeHelper::Reply{"5\nJ\t{}\n"}; });
  auto r = rig.helper().call("Ping", J("{}"));
  ASSERT_TRUE(r.ok());
  auto e = result_of(r.value());
  EXPECT_EQ(e.error().code + ": " + e.error().message,
            "addin_error: the add-in answered without a result");
}

// A length that is unreadable or above 8388608 gives addin_error, while a body that stops early or
// comes too slowly gives powerpoint_unavailable. In the short body case 4 bytes follow the length
// line although 100 were announced. The garbage case has a correct length of 7, so it gets as far
// as the parser.
TEST(HelperSocket, HostileRepliesEndInAClearErrorWithinTheBounds) {
  struct Case {
    const char* name;
    FakeHelper::Reply reply;
    const char* code;
    const char* message_part;
  } cases[] = {
      {"huge length", {"99999999999\nJ\t{}\n"}, "addin_error", "the limit is 8388608"},
      {"no length", {"hello\n"}, "addin_error", "the helper answered without a length"},
      {"minus", {"-3\nabc"}, "addin_error", "the helper answered without a length"},
      {"closed at once", {""}, "addin_error", "the helper answered without a length"},
      {"short body", {"100\nJ\t{}"}, "powerpoint_unavailable", "after 4 of 100 bytes"},
      {"trickle",
       {FakeHelper::frame("J\t{\"ok\":true}\n"), 1, std::chrono::milliseconds(60)},
       "powerpoint_unavailable",
       "timed out"},
      {"garbage", {"7\n\x01\x02garb\n"}, "addin_error", "nothing usable"},
  };
  for (const auto& c : cases) {
    // A new Rig per case gives each fake its own folder and socket.
    Rig rig;
    FakeHelper fake(rig.folder + "/helper.sock", [&](const std::string&) { return c.reply; });
    auto r = rig.helper().call("Ping", J("{}"));
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error().code, c.code) << c.name;
    EXPECT_NE(r.error().message.find(c.message_part), std::string::npos)
        << c.name << ": " << r.error().message;
  }
}

TEST(HelperSocket, NobodyListeningAndOverlongSocketPaths) {
  Rig rig;
  auto r = rig.helper().call("Ping", J("{}"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, "powerpoint_unavailable");
  // Only the end of the message is compared, as the part before it is not pinned here.
  const std::string tail = "); open PowerPoint with the add-in";
  EXPECT_EQ(r.error().message.substr(r.error().message.size() - tail.size()), tail);

  // The home takes 5 + 60 = 65 bytes and the rest of the path, from /Library to helper.sock,
  // another 70, which gives the 135 in the message. A Unix socket address has a small fixed field
  // for the path, so the length has to be refused before connecting.
  mac::Helper deep(mac::addin_folder("/tmp/" + std::string(60, 'h')));
  auto d = deep.call("Ping", J("{}"));
  ASSERT_FALSE(d.ok());
  EXPECT_EQ(d.error().code, "powerpoint_unavailable");
  EXPECT_NE(d.error().message.find("socket path is 135 bytes, longer than the 107"),
            std::string::npos)
      << d.error().message;
}

TEST(HelperSocket, SocketPathFollowsHome) {
  {
    // The inner block ends this setting before HOME is set again below. Without a home the path
    // starts at the root.
    plv_test::EnvVar home("HOME", nullptr);
    EXPECT_EQ(mac::Helper::make().socket_path(),
              "/Library/Containers/com.microsoft.Powerpoint/Data/Plotvane/helper.sock");
  }
  plv_test::EnvVar home("HOME", "/Users/me");
  EXPECT_EQ(mac::Helper::make().socket_path(),
            "/Users/me/Library/Containers/com.microsoft.Powerpoint/Data/Plotvane/helper.sock");
}

TEST(Staging, PictureIsCopiedInAndTheCopyRemovedAfterwards) {
  Rig rig;
  std::string pic = rig.home.path() + "/pic.PNG";
  put_file(pic, "png-bytes");
  std::string seen_path;
  FakeHelper fake(rig.folder + "/helper.sock", [&](const std::string& line) {
    // The line starts with "op" and a tab at index 2, so a search from 3 finds the tab after the
    // operation's name, and the JSON follows it.
    auto args = J(line.substr(line.find('\t', 3) + 1));
    seen_path = args["path"].get<std::string>();
    // Read inside the handler, because the staged copy exists only while the call is running.
    EXPECT_EQ(read_file(seen_path), "png-bytes");
    return FakeHelper::Reply{FakeHelper::frame("J\t{\"ok\":true}\n")};
  });
  auto r = rig.helper().call("InsertPicture", J(R"({"path":")" + pic + R"("})"));
  ASSERT_TRUE(r.ok());
  // rfind with position 0 tests for a prefix: the helper is given a path under stage and not the
  // user's own.
  EXPECT_EQ(seen_path.rfind(rig.folder + "/stage/", 0), 0u);
  // The extension keeps its capitals, as the copy takes it over unchanged.
  EXPECT_EQ(fs::path(seen_path).extension(), ".PNG");
  EXPECT_FALSE(fs::exists(seen_path));
}

TEST(Staging, MissingPictureFailsBeforeAnyConnection) {
  Rig rig;
  // No fake is listening, so a connection attempt would give powerpoint_unavailable. The io code
  // shows that the picture is read first.
  auto r = rig.helper().call("InsertPicture", J(R"({"path":"/nope/x.png"})"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, "io");
  EXPECT_EQ(r.error().message.rfind("could not read /nope/x.png: ", 0), 0u);
}

TEST(Staging, PngExportGoesIntoANewFolderWithTheFilePaths) {
  Rig rig;
  std::string target = rig.home.path() + "/out/slides";
  FakeHelper fake(rig.folder + "/helper.sock", [&](const std::string& line) {
    auto args = J(line.substr(line.find('\t', 3) + 1));
    std::string dir = args["path"].get<std::string>();
    put_file(dir + "/Slide1.png", "one");
    put_file(dir + "/Slide2.png", "two");
    // The 7 is not a path; the answer must leave it out and rewrite the two staged paths to the
    // target folder.
    return FakeHelper::Reply{FakeHelper::frame("J\t{\"ok\":true,\"files\":[\"" + dir +
                                               "/Slide1.png\",\"" + dir + "/Slide2.png\",7]}\n")};
  });
  auto r = rig.helper().call("Export", J(R"({"format":"png","path":")" + target + R"("})"));
  ASSERT_TRUE(r.ok()) << r.error().message;
  // The folder out did not exist beforehand, so the export has to create the target with its
  // parents.
  EXPECT_EQ(write(r.value()["files"]),
            "[\"" + target + "/Slide1.png\",\"" + target + "/Slide2.png\"]");
  EXPECT_EQ(r.value()["path"], target);
  EXPECT_EQ(read_file(target + "/Slide2.png"), "two");
  EXPECT_TRUE(fs::is_empty(rig.folder + "/stage"));
}

TEST(Staging, FileExportIsMovedToTheUsersPathAndRefusalsLeaveNothing) {
  Rig rig;
  std::string target = rig.home.path() + "/deck.pdf";
  // Captured by reference, so setting it to true later changes what the running fake answers.
  bool refuse = false;
  FakeHelper fake(rig.folder + "/helper.sock", [&](const std::string& line) {
    auto args = J(line.substr(line.find('\t', 3) + 1));
    // The file is written even when the call is refused, which leaves something in stage that the
    // helper class must remove.
    put_file(args["path"].get<std::string>(), "%PDF");
    return FakeHelper::Reply{FakeHelper::frame(refuse ? "E\tbusy\twait\n" : "J\t{\"ok\":true}\n")};
  });
  auto r = rig.helper().call("Export", J(R"({"format":"pdf","path":")" + target + R"("})"));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value()["path"], target);
  EXPECT_EQ(read_file(target), "%PDF");
  refuse = true;
  auto again =
      rig.helper().call("Export", J(R"({"format":"pdf","path":")" + target + R"(x.pdf"})"));
  // The refusal arrives as a value with ok:false, so call() itself still succeeds.
  ASSERT_TRUE(again.ok());
  EXPECT_FALSE(again.value()["ok"].get<bool>());
  EXPECT_TRUE(fs::is_empty(rig.folder + "/stage"));
}

TEST(Staging, RenderedSlideMovesIntoAPrivateRenderFolder) {
  Rig rig;
  // The render folder is made under TMPDIR; pointing that at the scratch home keeps the test out
  // of the real temporary folder.
  plv_test::EnvVar tmp("TMPDIR", rig.home.path().c_str());
  std::string made = rig.folder + "/render/slide-3.png";
  FakeHelper fake(rig.folder + "/helper.sock", [&](const std::string&) {
    put_file(made, "PNG");
    return FakeHelper::Reply{FakeHelper::frame("J\t{\"ok\":true,\"path\":\"" + made + "\"}\n")};
  });
  auto r = rig.helper().call("RenderSlide", J(R"({"width":1280})"));
  ASSERT_TRUE(r.ok());
  std::string moved = rig.home.path() + "/plv-pptx-mcp/slide-3.png";
  EXPECT_EQ(r.value()["path"], moved);
  EXPECT_EQ(read_file(moved), "PNG");
  struct stat st {};
  ASSERT_EQ(::stat((rig.home.path() + "/plv-pptx-mcp").c_str(), &st), 0);
  // The mask drops the file type bits, leaving 0700: access for the owner and nobody else.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A path in a render answer is acted on only when it lies in the add-in's folder. This one lies
// elsewhere in the home, so the answer passes through unchanged and the file stays where it was.
TEST(Staging, RenderAnswerNamingAFileOutsideTheAddinFolderMovesNothing) {
  Rig rig;
  plv_test::EnvVar tmp("TMPDIR", rig.home.path().c_str());
  std::string outside = rig.home.path() + "/Documents/secret.png";
  put_file(outside, "mine");
  FakeHelper fake(rig.folder + "/helper.sock", [&](const std::string&) {
    return FakeHelper::Reply{FakeHelper::frame("J\t{\"ok\":true,\"path\":\"" + outside + "\"}\n")};
  });
  auto r = rig.helper().call("RenderSlide", J("{}"));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value()["path"], outside);
  EXPECT_EQ(read_file(outside), "mine");
}

TEST(Staging, RenderFolderThatIsALinkIsRefused) {
  ScratchDir d;
  fs::create_directories(d.path() + "/elsewhere");
  // The link leads to a real folder, so a check that follows links would accept it. The refusal
  // has to come from looking at the link itself.
  fs::create_symlink(d.path() + "/elsewhere", d.path() + "/plv-pptx-mcp");
  auto s = mac::ensure_private_folder(d.path() + "/plv-pptx-mcp");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().code, "io");
}

TEST(Staging, MoveAcrossFileSystemsLeavesNoPartialTarget) {
  // /dev/shm is another file system than /tmp on most machines; rename fails
  // there and the copy path runs.
  ScratchDir d;
  if (!fs::exists("/dev/shm")) GTEST_SKIP();
  // The process id keeps test runs at the same time from using the same source file.
  std::string from = "/dev/shm/plv-move-test-" + std::to_string(::getpid());
  put_file(from, "data");
  auto s = mac::move_file(from, d.path() + "/to.bin");
  ASSERT_TRUE(s.ok()) << s.error().message;
  EXPECT_EQ(read_file(d.path() + "/to.bin"), "data");
  EXPECT_FALSE(fs::exists(from));
  // Any temporary file left beside the target by the copy would show up here under another name.
  for (auto& e : fs::directory_iterator(d.path())) EXPECT_EQ(e.path().filename(), "to.bin");
}

}  // namespace bridge_test
