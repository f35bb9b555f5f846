// The stored switches through the helper's "en" and "tcsuggest" requests
// and the settings functions, over a scratch state folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "helper_run.h"
#include "plv_pptx_mac_helper/settings.h"

namespace {

namespace fs = std::filesystem;
namespace settings = plv_pptx_mac_helper::settings;

class SettingsStore : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/plv-settings-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
    const char* old = std::getenv("PLV_STATE_DIR");
    saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("PLV_STATE_DIR", dir.c_str(), 1);
    path = dir / "pptx-mac-addin.json";
  }
  void TearDown() override {
    if (saved) {
      ::setenv("PLV_STATE_DIR", saved->c_str(), 1);
    } else {
      ::unsetenv("PLV_STATE_DIR");
    }
    fs::remove_all(dir);
  }
  std::string text() const {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void put(const std::string& t) const { std::ofstream(path) << t; }

  fs::path dir, path;
  std::optional<std::string> saved;
};

TEST(SettingsRead, OnlyABooleanSwitchesOff) {
  const struct {
    std::optional<std::string> text;
    bool value;
  } cases[] = {{std::nullopt, true},
               {"", true},
               {"not json", true},
               {"[false]", true},
               {R"({"enabled": "no"})", true},
               {R"({"enabled": 0})", true},
               {R"({"enabled": false})", false},
               {R"({"other": false})", true},
               {R"({"enabled": true})", true}};
  for (const auto& c : cases)
    EXPECT_EQ(settings::read_bool(c.text, "enabled"), c.value) << c.text.value_or("(none)");
}

TEST_F(SettingsStore, ASwitchIsAddedKeepingTheOtherMembers) {
  put(R"({"backend": "https://x.example"})");
  ASSERT_TRUE(settings::save_bool(path, "enabled", false));
  EXPECT_EQ(text(), "{\n  \"backend\": \"https://x.example\",\n  \"enabled\": false\n}");
  ASSERT_TRUE(settings::save_bool(path, "suggest_tc_convert", true));
  EXPECT_EQ(text(),
            "{\n  \"backend\": \"https://x.example\",\n  \"enabled\": false,\n"
            "  \"suggest_tc_convert\": true\n}");
}

TEST_F(SettingsStore, AFileThatIsNoObjectIsKeptNotReplaced) {
  for (const char* bad : {"{\"backend\": ", "[1, 2]", "\"text\""}) {
    put(bad);
    auto r = settings::save_bool(path, "enabled", false);
    ASSERT_FALSE(r) << bad;
    EXPECT_NE(r.error().find("left as it is"), std::string::npos);
    EXPECT_EQ(text(), bad);
    // And reads as the default.
    EXPECT_TRUE(settings::read_bool(settings::read_text(), "enabled"));
  }
  fs::remove(path);
  ASSERT_TRUE(settings::save_bool(path, "enabled", true));
  EXPECT_EQ(text(), "{\n  \"enabled\": true\n}");
}

TEST_F(SettingsStore, TheConvertSwitchIsReadAfreshEveryTime) {
  EXPECT_TRUE(settings::suggest());
  settings::set_suggest(false);
  EXPECT_FALSE(settings::suggest());
  put(R"({"suggest_tc_convert": true})");
  EXPECT_TRUE(settings::suggest());
  const auto rows = settings::rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].title, "Convert charts from other add-ins");
  rows[0].set(false);
  EXPECT_FALSE(rows[0].get());
}

// The ribbon's switch through the real helper: "en" with "0" on a file
// holding only the account choice, then a later helper still off.
TEST_F(SettingsStore, TheSwitchedOffAddInStaysOffInTheNextHelper) {
  put(R"({"backend":"https://x.example"})");
  const std::vector<std::string> env{"PLV_STATE_DIR=" + dir.string(), "HOME=" + dir.string(),
                                     "ASAN_OPTIONS=detect_leaks=0"};
  const std::string err = (dir / "err.txt").string();
  auto r = plv_helper_test::run_helper({"--no-fonts", "--once", "en\t0"}, env, err);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("N\t0\n"), std::string::npos) << r.out;
  EXPECT_EQ(text(), "{\n  \"backend\": \"https://x.example\",\n  \"enabled\": false\n}");
  std::ifstream in(err);
  std::stringstream logged;
  logged << in.rdbuf();
  EXPECT_NE(logged.str().find("ribbon switch: Plotvane off\n"), std::string::npos) << logged.str();
  r = plv_helper_test::run_helper({"--no-fonts", "--once", "en"}, env);
  EXPECT_NE(r.out.find("N\t0\n"), std::string::npos) << r.out;
  // Any field but "1" switches off; "1" on again.
  r = plv_helper_test::run_helper({"--no-fonts", "--once", "en\t1", "en\tyes"}, env);
  EXPECT_NE(r.out.find("N\t1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("N\t0\n"), std::string::npos) << r.out;
}

}  // namespace
