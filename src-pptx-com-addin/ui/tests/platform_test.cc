// The overlay model's platform: the defaults without a host, the set-once
// cell and the measuring functions that run through the platform.
#include "plv_pptx_ui/platform.h"

#include <gtest/gtest.h>

#include <string>

#include "plv_pptx_engine/chart/chart.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_engine/text/measure.h"
#include "plv_pptx_ui/text_fit.h"

namespace platform_test {

namespace pf = plv_pptx_ui::platform;
namespace text = plv_pptx_engine::text;
using plv_pptx_engine::document::Measurements;

// Every byte `per_byte` points wide.
class WideMeasurer final : public text::MeasureText {
 public:
  explicit WideMeasurer(double per_byte) : per_byte_(per_byte) {}
  text::MeasureResult measure(std::string_view t, const text::Font& font) override {
    // The width ignores the font and only the height follows it. The 22-byte text measured below
    // comes out 44 points wide at 2 per byte and 440 at 20.
    return text::TextBox{per_byte_ * static_cast<double>(t.size()), font.size * 1.2, 1};
  }
  text::WrapResult wrap(std::string_view, const text::Font&, double) override {
    return text::Unmeasurable::failed("not used");
  }
  bool has_face(const text::Font&) override { return true; }

 private:
  double per_byte_;
};

// A host that answers with fixed values and counts what it was asked.
class Fake final : public pf::Platform {
 public:
  // The measurer is borrowed, so it must outlive the Fake. With runs false the host accepts a
  // measuring request but never calls the closure.
  explicit Fake(int tag, text::MeasureText* measurer = nullptr, bool runs = true)
      : tag(tag), measurer_(measurer), runs_(runs) {}
  ~Fake() override {
    // The flag is set only on destruction, so a test that has given its unique_ptr away can still
    // tell whether the object exists.
    if (released) *released = true;
  }
  int tag;
  bool* released = nullptr;
  int measured = 0;
  std::optional<pf::Contrast> high_contrast() const override { return std::nullopt; }
  std::optional<plv_pptx_engine::seed::Laid> solved(const plv_json::Value&) override { return std::nullopt; }
  // The string alternative otherwise carries a refusal. Here it carries the tag, so a test can
  // tell which Fake answered without building a scene.
  pf::Laidout layout(const plv_json::Value&) override { return std::string("fake ") + std::to_string(tag); }
  pf::Threshold drag_threshold() const override { return {7, 9}; }
  void with_measure(const pf::Measuring& measuring) override {
    // Counted before runs_ is looked at, so a request whose closure is skipped still shows up in
    // the count.
    ++measured;
    if (runs_) measuring(plv_pptx_engine::document::default_measurements(), measurer_);
  }
  pf::UiFont ui_font() const override { return {"Fake Sans", {}}; }
  // The top byte is set so that the masking in pf::modifiers becomes visible: 0xff010101 must
  // arrive as 0x00010101.
  pf::Mods modifiers() const override { return 0xff010101u; }
  pf::DragKeys drag_keys() const override { return pf::kDefaultDragKeys; }
  double now_ms() const override { return 42.5; }

 private:
  text::MeasureText* measurer_;
  bool runs_;
};

plv_json::Value document() { return plv_pptx_engine::document::default_document(); }

TEST(Platform, WithoutAHostTheDefaultsAndTheRecordedMeasurementsServe) {
  EXPECT_EQ(pf::modifiers(nullptr), 0u);
  const double first = pf::now_ms(nullptr);
  EXPECT_GE(first, 0.0);
  // Equality is allowed because two calls in a row may read the same clock value.
  EXPECT_GE(pf::now_ms(nullptr), first);

  auto laid = pf::layout(nullptr, document());
  // A failure has to stop the test here, since the std::get for the scene further down would
  // throw. The streamed text is evaluated only on failure, when the string alternative is the one
  // held.
  ASSERT_TRUE(std::holds_alternative<plv_pptx_scene::Scene>(laid)) << std::get<std::string>(laid);
  // The same scene as the engine's own layout with the docked texts widened.
  auto engine = plv_pptx_engine::chart::layout(document(), plv_pptx_engine::document::default_measurements());
  auto expected = std::get<plv_pptx_scene::Scene>(std::move(engine));
  plv_pptx_ui::text_fit::dock_full_width(expected);
  EXPECT_EQ(plv_pptx_scene::to_json(std::get<plv_pptx_scene::Scene>(laid)), plv_pptx_scene::to_json(expected));

  EXPECT_TRUE(pf::solved(nullptr, document()).has_value());
  plv_json::Value undrawn = document();
  // For a chart type the engine does not know, solved gives only an empty optional, while layout
  // gives a text that names the type.
  undrawn["chartType"] = plv_json::Value("no-such-type");
  EXPECT_FALSE(pf::solved(nullptr, undrawn).has_value());
  auto refused = pf::layout(nullptr, undrawn);
  ASSERT_TRUE(std::holds_alternative<std::string>(refused));
  EXPECT_NE(std::get<std::string>(refused).find("no-such-type"), std::string::npos);
}

TEST(Platform, TheHostsAnswersAreForwardedAndModifiersKeepThreeBytes) {
  Fake fake(1);
  EXPECT_EQ(pf::modifiers(&fake), 0x00010101u);
  EXPECT_EQ(pf::now_ms(&fake), 42.5);
  EXPECT_EQ(std::get<std::string>(pf::layout(&fake, document())), "fake 1");
  EXPECT_FALSE(pf::solved(&fake, document()).has_value());
  // Fake does not override this one, so the 500 comes from the base class.
  EXPECT_EQ(fake.double_click_ms(), 500.0);
}

TEST(Platform, ACellKeepsTheFirstPlatformAndReleasesASecond) {
  // The flags outlive the cell, whose end releases the first platform.
  bool first_released = false, second_released = false;
  {
    pf::Cell cell;
    EXPECT_EQ(cell.get(), nullptr);
    auto first = std::make_unique<Fake>(1);
    // The flag pointer is set before the move into install, because the unique_ptr is empty
    // afterwards.
    first->released = &first_released;
    auto second = std::make_unique<Fake>(2);
    second->released = &second_released;
    EXPECT_TRUE(cell.install(std::move(first)));
    EXPECT_FALSE(cell.install(std::move(second)));
    // The refused platform was handed over all the same, and it must be gone once the install
    // statement has ended.
    EXPECT_TRUE(second_released);
    EXPECT_FALSE(first_released);
    ASSERT_NE(cell.get(), nullptr);
    EXPECT_EQ(std::get<std::string>(pf::layout(cell.get(), document())), "fake 1");
    // A null platform is refused as well and leaves the installed one in place.
    EXPECT_FALSE(cell.install(nullptr));
  }
  EXPECT_TRUE(first_released);
}

TEST(Platform, TextWidthIsMeasuredThroughThePlatformsMeasurer) {
  auto laid = pf::solved(nullptr, document());
  ASSERT_TRUE(laid);
  const std::string unrecorded = "a text no sample holds";
  auto bare = pf::text_w(nullptr, *laid, unrecorded, "Arial", 12);
  ASSERT_TRUE(std::holds_alternative<double>(bare));
  EXPECT_GT(std::get<double>(bare), 0.0);

  // A host without a live measurer measures as no host does.
  Fake plain(1);
  EXPECT_EQ(pf::text_w(&plain, *laid, unrecorded, "Arial", 12), bare);
  // The host is asked exactly once even though it has no measurer to offer, and the equal widths
  // show that the fallback happens inside that request.
  EXPECT_EQ(plain.measured, 1);

  WideMeasurer narrow(2), wide(20);
  Fake with_narrow(2, &narrow), with_wide(3, &wide);
  auto n = pf::text_w(&with_narrow, *laid, unrecorded, "Arial", 12);
  auto w = pf::text_w(&with_wide, *laid, unrecorded, "Arial", 12);
  ASSERT_TRUE(std::holds_alternative<double>(n) && std::holds_alternative<double>(w));
  // The two measurers differ by a factor of 10 per byte. Asking for more than 5 proves which
  // measurer was used without fixing the exact width.
  EXPECT_GT(std::get<double>(w), std::get<double>(n) * 5);
}

TEST(Platform, AHostThatDoesNotRunTheClosureEndsTheRequest) {
  auto laid = pf::solved(nullptr, document());
  ASSERT_TRUE(laid);
  Fake idle(1, nullptr, false);
  // If the closure never runs there is no width to return, so the caller must get the string
  // alternative and not a number such as zero.
  auto r = pf::text_w(&idle, *laid, "x", "Arial", 12);
  ASSERT_TRUE(std::holds_alternative<std::string>(r));
  EXPECT_EQ(std::get<std::string>(r), pf::kClosureNotRun);
  // One request and no second try.
  EXPECT_EQ(idle.measured, 1);
}

}  // namespace platform_test
