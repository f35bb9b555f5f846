// The helper's platform for the overlay model: modifier bits and contrast
// colours as the dispatcher stores them, the fixed Mac answers, and the
// measurer made per thread only while the fonts are on.
#include "plv_pptx_mac_helper/mac_platform.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <cmath>
#include <limits>
#include <thread>

#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/protocol.h"

namespace mac_platform_test {

namespace h = plv_pptx_mac_helper;
namespace mp = plv_pptx_mac_helper::mac_platform;
namespace pf = plv_pptx_ui::platform;

h::protocol::Helper helper() {
  return h::protocol::Helper(h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr},
                             [] { return std::string("x"); });
}

TEST(MacPlatform, ModifierFieldsBecomeCommandShiftOption) {
  const mp::Mac mac;
  struct Case {
    double field;
    pf::Mods want;
  } cases[] = {
      {0, 0},
      {1, pf::kPrimary},
      {2, pf::kShift},
      {4, pf::kAlternate},
      {5, pf::kPrimary | pf::kAlternate},
      {8, 0},  // a left drag alone holds no modifier
      {15, pf::kPrimary | pf::kShift | pf::kAlternate},
      {300, pf::kPrimary | pf::kShift | pf::kAlternate},  // counts as 255
      {-3, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const auto& c : cases) {
    mp::store_mods(c.field);
    EXPECT_EQ(mac.modifiers(), c.want) << c.field;
  }
  mp::store_mods(300);
  EXPECT_EQ(mp::mods(), 255);

  // The dispatcher stores the field of pointer and key requests, whatever it
  // then answers them.
  auto d = helper();
  const std::pair<const char*, std::uint8_t> lines[] = {
      {"om\t10\t20\t5", 5}, {"od\t1\t2\t8", 8}, {"ok\tleft\t2", 2}, {"ox\t0\t0\t999", 255}, {"or\t0\t0\tx", 255},
      {"ou\t0\t0\t0", 0},
  };
  for (const auto& [line, want] : lines) {
    (void)d.handle(line);
    EXPECT_EQ(mp::mods(), want) << line;
  }
  // Another thread has its own value.
  std::uint8_t other = 1;
  std::thread([&] { other = mp::mods(); }).join();
  EXPECT_EQ(other, 0);
}

TEST(MacPlatform, ContrastFollowsTheLastContrastLine) {
  auto d = helper();
  const mp::Mac mac;
  ASSERT_EQ(d.handle("contrast\t1\tFFFFFF\t000000\t00FF00\t0000ff\t123456").index(), 0u);
  EXPECT_EQ(mac.high_contrast(), (pf::Contrast{0xFFFFFF, 0, 0x00FF00, 0x0000FF, 0x123456}));
  ASSERT_EQ(d.handle("contrast\t0").index(), 0u);
  EXPECT_EQ(mac.high_contrast(), std::nullopt);
  // A refused line leaves the last colours.
  ASSERT_EQ(d.handle("contrast\t1\t1\t2\t3\t4\t5").index(), 0u);
  ASSERT_EQ(d.handle("contrast\t1\tnot-a-colour").index(), 1u);
  EXPECT_EQ(mac.high_contrast(), (pf::Contrast{1, 2, 3, 4, 5}));
  mp::store_contrast(std::nullopt);
}

TEST(MacPlatform, FixedAnswers) {
  mp::Mac mac;
  EXPECT_EQ(mac.drag_threshold(), (pf::Threshold{3, 3}));
  EXPECT_EQ(mac.drag_keys(), (pf::DragKeys{0, 0, 1, 1, 1, 0, 1, 0, 0}));
#ifdef __APPLE__
  EXPECT_EQ(mac.ui_font(), (pf::UiFont{"Helvetica Neue", {"/System/Library/Fonts/HelveticaNeue.ttc"}}));
#else
  const auto font = mac.ui_font();
  EXPECT_EQ(font.family, "DejaVu Sans");
  for (const auto& file : font.files) EXPECT_TRUE(std::ifstream(file).good()) << file;
#endif
  EXPECT_EQ(mac.double_click_ms(), 500.0);
}

TEST(MacPlatform, WithoutFontsNoMeasurerIsMade) {
  mp::FONTS.store(false);
  mp::Mac mac;
  const auto document = plv_pptx_engine::document::default_document();
  auto scene = mac.layout(document);
  ASSERT_TRUE(std::holds_alternative<plv_pptx_scene::Scene>(scene)) << std::get<std::string>(scene);
  // The same scene as the overlay model's own fallback, which measures with
  // the recorded measurements alone.
  auto fallback = pf::layout(nullptr, document);
  EXPECT_EQ(plv_pptx_scene::to_json(std::get<plv_pptx_scene::Scene>(scene)),
            plv_pptx_scene::to_json(std::get<plv_pptx_scene::Scene>(fallback)));
  EXPECT_TRUE(mac.solved(document).has_value());
  bool ran = false;
  mac.with_measure([&](const plv_pptx_engine::document::Measurements& m, plv_pptx_engine::text::MeasureText* live) {
    ran = true;
    EXPECT_EQ(live, nullptr);
    EXPECT_FALSE(m.samples.empty());
  });
  EXPECT_TRUE(ran);
  EXPECT_FALSE(mp::measurer_made());
  auto undrawn = document;
  undrawn["chartType"] = plv_json::Value("nothing");
  EXPECT_EQ(std::get<std::string>(mac.layout(undrawn)), "chart type \"nothing\" is not drawn yet");
  mp::FONTS.store(true);
}

TEST(MacPlatform, WithFontsEachThreadMakesOneMeasurer) {
  mp::FONTS.store(true);
  // The measurer's face index goes to a temporary cache folder.
  const auto cache = std::filesystem::temp_directory_path() / ("plv-macp-" + std::to_string(::getpid()));
  ::setenv("PLV_CACHE_DIR", cache.c_str(), 1);
  bool made_before = true, made_after = false;
  plv_pptx_engine::text::MeasureText* first = nullptr;
  plv_pptx_engine::text::MeasureText* second = nullptr;
  std::thread([&] {
    mp::Mac mac;
    made_before = mp::measurer_made();
    mac.with_measure([&](const auto&, plv_pptx_engine::text::MeasureText* live) { first = live; });
    mac.with_measure([&](const auto&, plv_pptx_engine::text::MeasureText* live) { second = live; });
    made_after = mp::measurer_made();
  }).join();
  EXPECT_FALSE(made_before);
  EXPECT_TRUE(made_after);
  ::unsetenv("PLV_CACHE_DIR");
  std::filesystem::remove_all(cache);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(first, second);
}

}  // namespace mac_platform_test
