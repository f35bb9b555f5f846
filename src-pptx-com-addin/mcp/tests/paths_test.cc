/*
 * Pins the rules that decide whether a path may be used, together with the exact refusal texts.
 * check_in takes a path, a kind number and the allowed root folders, and gives back either the
 * path or an error code with a message. The tests use real files, folders and links in a scratch
 * folder, because several answers depend on what is on disk. The last test covers roots(), which
 * draws on the environment.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fakes.h"
#include "plv_pptx_mac_mcp/paths.h"

namespace paths_test {
namespace fs = std::filesystem;
namespace paths = plv_pptx_mac_mcp::paths;
using plv_test::ScratchDir;

// Member order matters: home is built from dir and roots from home, and members are initialised in
// the order they are declared. Destroying dir removes the whole tree.
struct Home {
  ScratchDir dir;
  // One level below the scratch folder, so that a sibling such as "meer" lies outside the root.
  std::string home = dir.path() + "/me";
  std::vector<std::string> roots{home};
  Home() {
    fs::create_directories(home + "/Documents");
    // The temporary stream closes at the end of the statement, so the file is on disk before a
    // check looks for it.
    std::ofstream(home + "/Documents/deck.pptx") << "x";
    std::ofstream(home + "/Documents/pic.png") << "x";
    std::ofstream(home + "/doc.json") << "{}";
  }
  std::string check(const std::string& p, std::uint8_t kind) {
    auto r = paths::check_in(p, kind, roots);
    return r.ok() ? "ok " + r.value() : r.error().code + ": " + r.error().message;
  }
};

// The long path is a slash plus 1024 letters, so 1025 characters, one over the limit. The row with
// H + "er" turns ".../me" into ".../meer", which a bare prefix comparison would let in. Paths with
// .. are refused even when they would resolve to an existing file, and an accepted path comes back
// as given, double slash included.
TEST(PathPolicy, RulesInOrder) {
  Home h;
  const std::string& H = h.home;
  struct Case {
    std::string path;
    // In these rows kind 0 needs an existing file, kind 1 only an existing parent folder, and kind
    // 4 a folder that need not exist yet.
    std::uint8_t kind;
    std::string want;
  } cases[] = {
      {"", 0, "path_refused: give a path of 1 to 1024 characters"},
      {"/" + std::string(1024, 'a'), 4, "path_refused: give a path of 1 to 1024 characters"},
      {"deck.pptx", 0,
       "path_refused: \"deck.pptx\" is not an absolute path such as "
       "/Users/you/Documents/deck.pptx"},
      {H + "/a\tb.pptx", 1,
       "path_refused: \"" + H + "/a\\tb.pptx\" has characters a file path may not have"},
      {H + "/Documents/../Documents/deck.pptx", 0,
       "path_refused: paths may not contain . or .. parts"},
      {H + "/./deck.pptx", 0, "path_refused: paths may not contain . or .. parts"},
      {H + "//Documents/deck.pptx", 0, "ok " + H + "//Documents/deck.pptx"},
      {H + "er/deck.pptx", 1,
       "path_refused: \"" + H +
           "er/deck.pptx\" is outside your folders; use a path under your home folder"},
      {H + "/Documents/deck.txt", 0,
       "path_refused: \"" + H +
           "/Documents/deck.txt\" must end in .pptx, .ppt, .pptm, .potx, .pot, .ppsx, .pps, .odp"},
      {H + "/Documents/Deck.PPTX", 1, "ok " + H + "/Documents/Deck.PPTX"},
      {H + "/missing/deck.pptx", 1,
       "not_found: the folder of " + H + "/missing/deck.pptx does not exist"},
      {H + "/Documents/none.pptx", 0, "not_found: no file at " + H + "/Documents/none.pptx"},
      {H + "/Documents/deck.pptx", 0, "ok " + H + "/Documents/deck.pptx"},
      {H + "/Documents/pic.png", 2, "ok " + H + "/Documents/pic.png"},
      {H + "/Documents/deck.pptx", 4,
       "path_refused: " + H + "/Documents/deck.pptx is a file; give a folder"},
      {H + "/new/folder.d/", 4, "ok " + H + "/new/folder.d/"},
      {H + "/doc.json", 6, "ok " + H + "/doc.json"},
      {H + "/Documents/out.pdf", 3, "ok " + H + "/Documents/out.pdf"},
      {H + "/Documents/.png", 5, "path_refused: \"" + H + "/Documents/.png\" must end in .png"},
      {H, 4, "ok " + H},
  };
  for (const auto& c : cases) EXPECT_EQ(h.check(c.path, c.kind), c.want) << c.path;
}

// Every absolute path starts with "/", so such a root would open the whole disk. The .json ending
// fits kind 6, which leaves the folder rule as the reason for the refusal.
TEST(PathPolicy, ASingleSlashHomeOpensNothing) {
  auto r = paths::check_in("/etc/passwd.json", 6, {"/"});
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().message.find("is outside your folders"), std::string::npos);
}

TEST(PathPolicy, CaseIsComparedAsTheFileSystemDoes) {
  Home h;
  std::string upper = h.home;
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string r = h.check(upper + "/Documents/deck.pptx", 0);
#if defined(__APPLE__)
  EXPECT_EQ(r.rfind("ok ", 0), 0u) << r;
#else
  // Linux names are case-sensitive: /TMP/... is another folder, not the home.
  EXPECT_NE(r.find("is outside your folders"), std::string::npos) << r;
#endif
}

TEST(PathPolicy, LinksLeadingOutOfTheHomeFolderAreRefused) {
  Home h;
  ScratchDir other;
  std::ofstream(other.path() + "/loot.pptx") << "x";
  fs::create_symlink(other.path(), h.home + "/link");
  // The text of this path lies under the home folder; only resolving the link shows that it leads
  // elsewhere.
  std::string r = h.check(h.home + "/link/loot.pptx", 0);
  EXPECT_NE(r.find("is outside your folders"), std::string::npos) << r;
  // A link that stays inside is fine.
  fs::create_symlink(h.home + "/Documents", h.home + "/docs");
  // The answer is the path as given, not the target of the link.
  EXPECT_EQ(h.check(h.home + "/docs/deck.pptx", 0), "ok " + h.home + "/docs/deck.pptx");
}

TEST(PathPolicy, RootsAreHomeAndTheTemporaryFolder) {
  plv_test::EnvVar home("HOME", "/Users/me");
  plv_test::EnvVar tmp("TMPDIR", "/tmp/");
  auto r = paths::roots();
  // Only the first and last roots are fixed, which leaves room for others between them. The slash
  // at the end of TMPDIR is taken off.
  ASSERT_GE(r.size(), 2u);
  EXPECT_EQ(r.front(), "/Users/me");
  EXPECT_EQ(r.back(), "/tmp");
}

}  // namespace paths_test
