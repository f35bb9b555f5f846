/*
 * Checks how a client name becomes a ProviderId and how that id, a home folder and the environment
 * give the paths of its config files. The scratch fixture has cleared the variables concerned, so
 * a test starts from the defaults and sets what it needs. HOME has a double role: it is compared
 * with the home folder passed in, and several overrides count just when the two agree. Tests that
 * leave HOME unset or point it elsewhere thus see the default paths.
 */
#include "plv_mcp_connect/provider.h"

#include "scratch.h"

namespace plv_mcp_connect {
namespace {

using Paths = std::vector<std::filesystem::path>;
class Providers : public testing::Scratch {};

TEST(ProviderParse, TakesExactlyTheSixIdentifiers) {
  for (ProviderId p : kAllProviders) {
    auto r = ProviderId::parse(p.id());
    ASSERT_TRUE(r) << p.id();
    // id() and parse() must undo each other, so that a stored name finds its provider again.
    EXPECT_EQ(r.value(), p);
  }
  // The match is exact: case, spaces around the name, a mere beginning and the empty string are
  // refused, and the error repeats the input untrimmed.
  for (const char* bad : {"Claude-code", " claude-code", "claude-code ", "claude", ""}) {
    auto r = ProviderId::parse(bad);
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error(), std::string("Unknown MCP provider: ") + bad);
  }
  EXPECT_EQ(ProviderId(ProviderId::Codex).label(), "ChatGPT/Codex");
}

TEST_F(Providers, DefaultPathsSitUnderTheHomeFolder) {
  ::setenv("HOME", home.c_str(), 1);
  const struct {
    ProviderId client;
    const char* rel;
  } cases[] = {
      {ProviderId::ClaudeDesktop, "Library/Application Support/Claude/claude_desktop_config.json"},
      {ProviderId::ClaudeCode, ".claude.json"},
      {ProviderId::Codex, ".codex/config.toml"},
      {ProviderId::Cursor, ".cursor/mcp.json"},
      {ProviderId::OpenCode, ".config/opencode/opencode.jsonc"},
      {ProviderId::Antigravity, ".gemini/config/mcp_config.json"}};
  for (const auto& c : cases) {
    // With no override and no file on disk there is a single candidate, and config_path gives that
    // same one.
    EXPECT_EQ(ProviderId::config_paths(c.client, home), Paths{home / c.rel}) << c.client.id();
    EXPECT_EQ(ProviderId::config_path(c.client, home), home / c.rel);
  }
}

TEST_F(Providers, ClaudeConfigDirAddsASecondFileUnlessItIsTheHomeAsWritten) {
  ::setenv("HOME", home.c_str(), 1);
  const auto other = root / "claude";
  // A second name for the home folder. It leads to the same file, yet both paths are expected
  // below, because the comparison is on the path as written and does not follow links.
  std::filesystem::create_directory_symlink(home, root / "link");
  const struct {
    std::string value;
    Paths expected;
  } cases[] = {
      {other.string(), {home / ".claude.json", other / ".claude.json"}},
      {"  " + other.string() + " ", {home / ".claude.json", other / ".claude.json"}},
      {home.string(), {home / ".claude.json"}},
      {home.string() + "/", {home / ".claude.json"}},
      {(root / "link").string(), {home / ".claude.json", root / "link" / ".claude.json"}},
      {"   ", {home / ".claude.json"}},
  };
  for (const auto& c : cases) {
    ::setenv("CLAUDE_CONFIG_DIR", c.value.c_str(), 1);
    // The home's own file comes first. Spaces around the value are cut, a trailing slash does not
    // make it a different folder, and a value of just spaces counts as unset.
    EXPECT_EQ(ProviderId::config_paths(ProviderId::ClaudeCode, home), c.expected) << c.value;
  }
}

TEST_F(Providers, OverridesCountOnlyForTheRealHomeButXdgAlways) {
  ::setenv("HOME", (root / "elsewhere").c_str(), 1);
  ::setenv("CLAUDE_CONFIG_DIR", (root / "c").c_str(), 1);
  ::setenv("CODEX_HOME", (root / "x").c_str(), 1);
  ::setenv("LOCALAPPDATA", (root / "l").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root / "xdg").c_str(), 1);
  // HOME names another folder here, so the variables describe a different profile and must not
  // lead edits for `home` out of it.
  EXPECT_EQ(ProviderId::config_paths(ProviderId::ClaudeCode, home), Paths{home / ".claude.json"});
  EXPECT_EQ(ProviderId::config_path(ProviderId::Codex, home), home / ".codex/config.toml");
  EXPECT_EQ(local_app_data(home), home / "AppData/Local");
  EXPECT_EQ(ProviderId::config_path(ProviderId::OpenCode, home),
            root / "xdg/opencode/opencode.jsonc");

  ::setenv("HOME", home.c_str(), 1);
  ::setenv("CODEX_HOME", ("  " + (root / "x").string() + "\t").c_str(), 1);
  // Now that HOME agrees, CODEX_HOME counts, with the spaces and the tab around it cut.
  EXPECT_EQ(ProviderId::config_path(ProviderId::Codex, home), root / "x/config.toml");
  EXPECT_EQ(local_app_data(home), root / "l");
  // XDG_CONFIG_HOME is taken untrimmed, and ignored when it is only spaces.
  ::setenv("XDG_CONFIG_HOME", (" " + (root / "xdg").string()).c_str(), 1);
  // Compared as strings so that the leading space shows: it stays part of the path.
  EXPECT_EQ(ProviderId::config_path(ProviderId::OpenCode, home).string(),
            " " + (root / "xdg/opencode/opencode.jsonc").string());
  ::setenv("XDG_CONFIG_HOME", "   ", 1);
  EXPECT_EQ(ProviderId::config_path(ProviderId::OpenCode, home),
            home / ".config/opencode/opencode.jsonc");
}

TEST_F(Providers, OpenCodePrefersTheJsoncFileThenTheJsonFile) {
  const auto dir = home / ".config/opencode";
  write(dir / "opencode.json", "{}");
  // The .json file is chosen just while no .jsonc stands beside it. With neither present the
  // default is .jsonc.
  EXPECT_EQ(ProviderId::config_path(ProviderId::OpenCode, home), dir / "opencode.json");
  write(dir / "opencode.jsonc", "{}");
  EXPECT_EQ(ProviderId::config_path(ProviderId::OpenCode, home), dir / "opencode.jsonc");
}

TEST_F(Providers, PathHelpers) {
  write(home / "a", "");
  std::filesystem::create_symlink(home / "a", home / "b");
  // The link and its target are one file under two names, so equality cannot rest on the text
  // alone.
  EXPECT_TRUE(same_path((home / "a").string(), (home / "b").string()));
  EXPECT_TRUE(same_path((home / "a").string(), (home / "./a").string()));
  EXPECT_FALSE(same_path((home / "a").string(), (home / "missing").string()));
  // Neither path exists, so there is no file to compare and equal text must be enough.
  EXPECT_TRUE(same_path("missing", "missing"));
  EXPECT_EQ(join_paths({"/x/a", "/y/b"}), "/x/a and /y/b");
  // The byte FF is not valid UTF-8 and is replaced by U+FFFD, whose three bytes are EF BF BD, so
  // the command can be written as JSON text.
  EXPECT_EQ(launch_command("/p/plv-\xff"), "/p/plv-\xEF\xBF\xBD");
  // The fixture has unset HOME, and without it no folder counts as the real profile.
  EXPECT_FALSE(is_real_user_profile(home));
  ::setenv("HOME", (" " + home.string() + " ").c_str(), 1);
  EXPECT_TRUE(is_real_user_profile(home));
}

}  // namespace
}  // namespace plv_mcp_connect
