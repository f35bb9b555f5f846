// Ribbon buttons, the committed text field and the colour palette.

#include <gtest/gtest.h>

#include "cellwright_ui/icons.h"
#include "cellwright_ui/theme.h"
#include "cellwright_ui/widgets.h"
#include "headless.h"

namespace cellwright_ui {
namespace {

// Runs `body` inside a panel for a few frames with the window's look installed.
class WidgetFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    // The context asks this lambda for the time, so time passes only when `frame` adds to `clock`
    // and a run does not depend on the machine's speed.
    ctx.set_clock([this] { return clock; });
    theme::apply(ctx, false);
  }
  // Runs exactly one frame. The shapes stay readable in `ctx` afterwards, and a test that needs a
  // later reaction has to call this again.
  void frame(const std::function<void(tk::Ui&)>& body, std::vector<tk::Event> events = {}) {
    ctx.begin_frame({800, 600}, std::move(events));
    ctx.central_panel(tk::PanelFrame::none(tk::Color::rgb(255, 255, 255)), body);
    ctx.end_frame();
    clock += 16;
  }
  tk::Context ctx;
  double clock = 0;
};

// The responses are copied out of the closure so that the rectangles can be checked once the frame
// has ended. The last argument of `small_button` makes the button wider: 24 without it, 36 with
// it.
TEST_F(WidgetFrames, ButtonSizes) {
  tk::Response plain, arrow, icon, big_one, big_two, split, toggle;
  frame([&](tk::Ui& ui) {
    plain = widgets::small_button(ui, 4, "", "Bold", false);
    arrow = widgets::small_button(ui, 4, "", "Borders", true);
    icon = widgets::icon_button(ui, 49, tk::Color::rgb(0, 0, 0), "Dismiss", 20, 20);
    big_one = widgets::big_button(ui, 61, "Go", "Go", false);
    big_two = widgets::big_button(ui, 102, "Find &\nSelect", "Find & Select", true);
    split = widgets::split_button(ui, 14, tk::Color::rgb(255, 0, 0), "Font Color").second;
    toggle = widgets::toggle_button(ui, 4, true, "Bold");
  });
  EXPECT_EQ(plain.rect.width(), 24);
  EXPECT_EQ(plain.rect.height(), 23);
  EXPECT_EQ(arrow.rect.width(), 36);
  EXPECT_EQ(icon.rect.width(), 20);
  EXPECT_EQ(big_one.rect.width(), 44);
  EXPECT_EQ(big_one.rect.height(), 72);
  const tk::Font f{"ui", 11.5f};
  // The label breaks at its newline and the wider line decides. The second line has 14 added
  // before the comparison, then 12 is added to the winner, and 44 is the least width, which is
  // what the short "Go" gets.
  const float want =
      std::max({ctx.text_size("Find &", f).x, ctx.text_size("Select", f).x + 14}) + 12;
  EXPECT_FLOAT_EQ(big_two.rect.width(), std::max(want, 44.f));
  EXPECT_EQ(split.rect.width(), 13);  // the arrow part of 38 × 24
  EXPECT_EQ(toggle.rect.width(), 26);
  EXPECT_EQ(toggle.rect.height(), 24);
}

// Counts exact matches against the light tokens, which must be the theme that `SetUp` applied. A
// second shape in either colour would fail the test as surely as a missing one.
TEST_F(WidgetFrames, ToggleThatIsOnKeepsItsPressedFillAndOutline) {
  frame([&](tk::Ui& ui) { widgets::toggle_button(ui, 4, true, "Bold"); });
  const theme::Tokens t = theme::Tokens::light();
  int fills = 0, outlines = 0;
  for (const auto& s : ctx.shapes()) {
    if (s.kind == tk::Shape::Kind::FillRect && s.fill == t.pressed) ++fills;
    if (s.kind == tk::Shape::Kind::StrokeRect && s.stroke == t.separator) ++outlines;
  }
  EXPECT_EQ(fills, 1);
  EXPECT_EQ(outlines, 1);
}

TEST_F(WidgetFrames, CommittedTextGivesItsTextOnlyWhenEditingEnds) {
  std::optional<std::string> got;
  tk::Rect field;
  // `got` is overwritten on every frame, so a committed text is visible only until the next one.
  // The widget is also handed "start" each time, whatever was committed before.
  auto body = [&](tk::Ui& ui) {
    got = widgets::committed_text(ui, "f", "start", 120.f);
    field = ui.max_rect();
  };
  frame(body);
  const tk::Vec2 at{field.left + 20, field.top + 10};
  // Feeds the events in one frame, runs up to six more while the context still holds pending ones,
  // then one last frame for a result that comes late. `seen` keeps the last text reported on the
  // way, which `got` alone would lose.
  auto drive = [&](std::vector<tk::Event> events) {
    std::optional<std::string> seen;
    frame(body, std::move(events));
    if (got) seen = got;
    for (int i = 0; i < 6 && ctx.pending_events(); ++i) {
      frame(body);
      if (got) seen = got;
    }
    frame(body);
    if (got) seen = got;
    return seen;
  };
  // Clicking in and out without typing gives the unchanged text.
  EXPECT_FALSE(drive(tk::click_at(at)));
  EXPECT_EQ(drive(tk::click_at({700, 500})), "start");
  // Typing and pressing Escape gives nothing.
  drive(tk::click_at(at));
  // Typing alone must not commit. If the discarded "xy" survived Escape, it would turn up in the
  // "start!" expected further down.
  EXPECT_FALSE(drive({tk::Event::typed("xy")}));
  EXPECT_FALSE(drive(tk::key_tap(tk::Key::Escape)));
  // Typing and Enter gives the typed text once.
  drive(tk::click_at(at));
  // End puts the caret behind the existing text, so the "!" is appended and not inserted where the
  // click landed.
  drive(tk::key_tap(tk::Key::End));
  drive({tk::Event::typed("!")});
  EXPECT_EQ(drive(tk::key_tap(tk::Key::Enter)), "start!");
  // Further frames without input must not report the same commit again.
  EXPECT_FALSE(drive({}));
}

TEST_F(WidgetFrames, PaletteKeyboardAndClicks) {
  std::optional<std::string> got;
  // Copied into an array of its own, since the temporary `Theme` is gone after this statement.
  const std::array<std::uint32_t, 12> colors = cellwright_model::style::Theme{}.colors;
  auto body = [&](tk::Ui& ui) { got = widgets::color_palette(ui, colors, "No Color"); };
  // The answer is saved from the frame that carries the key, because the empty frame after it
  // overwrites `got`.
  auto key = [&](tk::Key k) {
    frame(body, tk::key_tap(k));
    auto first = got;
    frame(body);
    return first;
  };
  frame(body);
  EXPECT_FALSE(key(tk::Key::Enter));  // no keyboard position yet
  key(tk::Key::Right);                // (0, 1)
  // Enter on a theme row gives the theme colour: the second, dk1, black.
  EXPECT_EQ(key(tk::Key::Enter), "#000000");
  key(tk::Key::Left);                              // a fresh palette: (0, 9)
  // The column stays 9 on the way down, and the surplus presses do not wrap to the top. That is
  // why one Right afterwards lands in column 0.
  for (int i = 0; i < 7; ++i) key(tk::Key::Down);  // stops on the standard row
  key(tk::Key::Right);                             // wraps to column 0
  EXPECT_EQ(key(tk::Key::Enter), "#C00000");
  // Clicking the none button gives "none".
  frame(body);
  // The button is found by its label in the drawn shapes. A 10 by 10 box at the text's origin is
  // enough, as its centre, 5 points in, lies on the label.
  std::optional<tk::Rect> none;
  for (const auto& s : ctx.shapes()) {
    if (s.kind == tk::Shape::Kind::Text && s.text == "No Color")
      none = tk::Rect::from_size(s.points[0], {10, 10});
  }
  ASSERT_TRUE(none);
  std::optional<std::string> clicked;
  // Each event of the click gets a frame of its own, and the result is collected across them
  // because it may appear in any one.
  for (auto& e : tk::click_at(none->center())) {
    frame(body, {e});
    if (got) clicked = got;
  }
  EXPECT_EQ(clicked, "none");
}

TEST(Icons, NamesMatchWholeAndIgnoringCase) {
  EXPECT_EQ(icons::from_name("Line Chart"), 63);
  EXPECT_EQ(icons::from_name("VALIDATION"), 84);
  // Near misses: a trailing space is not trimmed, a hyphen does not stand for a space, and the
  // empty name matches nothing.
  for (const char* bad : {"line chart ", "line-chart", "calc", "", "lines"})
    EXPECT_FALSE(icons::from_name(bad)) << bad;
}

// Paints one icon into a fresh context with nothing else in it, so the number and order of the
// returned shapes belong to the icon alone.
std::vector<tk::Shape> icon_shapes(int icon, tk::Rect r) {
  tk::Context ctx;
  ctx.begin_frame({200, 200}, {});
  tk::Painter p(ctx, nullptr, {0, 0, 200, 200}, "icons");
  icons::paint(p, r, icon, tk::Color::rgb(0, 0, 0));
  ctx.end_frame();
  return ctx.shapes();
}

TEST(Icons, ScaleIntoTheCentredSquareWithClampedLineWidths) {
  // 40 × 20: the 20 × 20 square in the middle, unit 1.25; the close icon's lines start at (4, 4).
  auto s = icon_shapes(49, {0, 0, 40, 20});
  ASSERT_EQ(s.size(), 2u);
  // The unit is 20 / 16 = 1.25 and the square starts at (40 - 20) / 2 = 10, so the first point is
  // at x = 10 + 5 = 15 and y = 5.
  EXPECT_FLOAT_EQ(s[0].points[0].x, 10 + 4 * 1.25f);
  EXPECT_FLOAT_EQ(s[0].points[0].y, 4 * 1.25f);
  EXPECT_FLOAT_EQ(s[0].width, std::clamp(1.3f * 1.25f, 1.f, 2.f));
  // At 16 points lines keep their widths; at 64 they clamp to 2, outlines stay 1.
  EXPECT_FLOAT_EQ(icon_shapes(50, {0, 0, 16, 16})[0].width, 1.3f);
  // The unit is 4 here, so 1.3 would grow to 5.2 without the upper limit.
  EXPECT_FLOAT_EQ(icon_shapes(50, {0, 0, 64, 64})[0].width, 2.0f);
  for (const auto& shape : icon_shapes(44, {0, 0, 64, 64})) EXPECT_FLOAT_EQ(shape.width, 1.0f);
  EXPECT_TRUE(icon_shapes(121, {0, 0, 16, 16}).empty());
}

TEST(Icons, AliasesDrawTheSamePictures) {
  // Compares points, kind and fill, but not line widths or stroke colours. The sizes are compared
  // first so that `y[i]` stays within range.
  auto same = [](int a, int b) {
    auto x = icon_shapes(a, {0, 0, 32, 32}), y = icon_shapes(b, {0, 0, 32, 32});
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
      if (x[i].points != y[i].points || x[i].kind != y[i].kind || !(x[i].fill == y[i].fill))
        return false;
    }
    return true;
  };
  for (auto [a, b] :
       {std::pair{62, 61}, {73, 63}, {91, 102}, {41, 102}, {92, 55}, {97, 56}, {105, 55}}) {
    EXPECT_TRUE(same(a, b)) << a << " " << b;
  }
  // 12 differs from 11 only in the outline's width.
  auto a = icon_shapes(11, {0, 0, 16, 16}), b = icon_shapes(12, {0, 0, 16, 16});
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(a.back().points, b.back().points);
  EXPECT_NE(a.back().width, b.back().width);
  // Every icon number draws something.
  for (int i = 0; i < icons::kCount; ++i) EXPECT_FALSE(icon_shapes(i, {0, 0, 16, 16}).empty()) << i;
}

TEST(MessageBox, SitsOnScreenAndClosesWithOkOrEnter) {
  testing::Headless h;
  // Both rounds use the same application, so the second also shows that a message can be opened
  // again after one was closed.
  for (bool by_key : {false, true}) {
    h.app.message = std::make_pair(std::string(kAppTitle),
                                   std::string("`chart.set` is not available in this build"));
    h.settle();
    auto ok = h.text_rect("  OK  ");
    ASSERT_TRUE(ok);
    auto text = h.text_rect("`chart.set` is not available in this build");
    ASSERT_TRUE(text);
    // Centred on the 1280 x 800 window, the text above its button.
    EXPECT_GT(text->top, 200);
    EXPECT_LT(ok->bottom, 600);
    EXPECT_LT(text->bottom, ok->top);
    // The button belongs near the box's right side: 640 is the window's middle, and 640 + 190 - 30
    // = 800 allows centres from 740 to 860.
    EXPECT_NEAR(ok->center().x, 640 + 190 - 30, 60);
    if (by_key) {
      h.settle(tk::key_tap(tk::Key::Enter));
    } else {
      h.click(ok->center());
    }
    EXPECT_FALSE(h.app.message);
  }
}

}  // namespace
}  // namespace cellwright_ui
