// What the natively drawn windows share: the state folder and the writer of
// a window's answer; and the update feed whose origin the account service
// falls back to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "plv_pptx_mac_helper/connect_ai.h"
#include "scoped_env.h"
#include "plv_pptx_mac_helper/update.h"

namespace connect_ai_test {

namespace ca = plv_pptx_mac_helper::connect_ai;
namespace paint = plv_pptx_ui::paint;

// Sets or unsets a variable for one scope.
using scoped_env::Env;

TEST(ConnectAi, TheStateFolderComesFromTheEnvironmentUntrimmed) {
  {
    Env state("PLV_STATE_DIR", " /tmp/state dir "), home("HOME", "/home/ann");
    EXPECT_EQ(ca::state_dir(), std::filesystem::path(" /tmp/state dir "));
  }
  {
    Env state("PLV_STATE_DIR", ""), home("HOME", "/home/ann");
    EXPECT_EQ(
        ca::state_dir(),
        std::filesystem::path("/home/ann/Library/Application Support/Plotvane/PowerPoint add-in"));
  }
  {
    Env state("PLV_STATE_DIR", nullptr), home("HOME", nullptr);
    EXPECT_EQ(ca::state_dir(), std::nullopt);
  }
}

TEST(ConnectAi, AWindowAnswerScalesItsHeaderAndNodes) {
  paint::RoundRect r;
  r.box = {0, 0, 1280, 1100};
  r.radius = 24;
  r.fill = paint::Rgba{1, 1, 1, 1};
  paint::Text t;
  t.x = 40;
  t.y = 32;
  t.box_height = 36;
  t.size = 32;
  t.weight = 600;
  t.colour = paint::Rgba{0.2f, 0.2f, 0.2f, 1};
  t.text = "New\tchart";
  std::string out = "before\n";
  ca::frame(
      out, false, true, std::nullopt,
      {{"button", 260, 507, 320.4, 537, "Close\nnow"}, {"tab1", 20.25, 96, 240, 124, "Plain"}},
      {r, t}, 640, 550.2, 2);
  // The text's face is the overlay's interface family, whichever the
  // platform names; tabs and line feeds of texts become blanks.
  const std::string text_head = "o\ttext\t40\t32\t36\t32\t600\t0.200,0.200,0.200,1.000\t0\t0\t";
  const std::size_t at = out.find(text_head);
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_EQ(out.substr(0, at),
            "before\n"
            "A\t1280\t1101\t0\t1\t-1\t104\n"
            "a\tbutton\t520\t1014\t641\t1074\tClose now\n"
            "a\ttab1\t40\t192\t480\t248\tPlain\n"
            "o\troundrect\t0.0\t0.0\t1280.0\t1100.0\t24\t1.000,1.000,1.000,1.000\t-\n");
  EXPECT_EQ(out.substr(out.rfind('\t')), "\tNew chart\n");
  std::string focused;
  ca::frame(focused, true, false, 3, {}, {}, 400.1, 300, 1);
  EXPECT_EQ(focused, "A\t401\t300\t1\t0\t3\t52\n");
}

TEST(ConnectAi, TheFeedIsTheProductsMacosFileOverHttps) {
  const std::string url = plv_pptx_mac_helper::update::feed_url();
  EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
  const std::string origin = url.substr(0, url.find('/', 8));
  EXPECT_EQ(url.substr(origin.size()), "/downloads/pptx-addin/latest-macos-aarch64.json");
  EXPECT_EQ(origin.find('/', 8), std::string::npos);
}

}  // namespace connect_ai_test
