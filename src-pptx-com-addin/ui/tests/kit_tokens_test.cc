// The kit palette: the built-in colours, the palette derived from the
// system's five high-contrast colours, and which one `current` picks.
#include "plv_pptx_ui/kit/tokens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "kit_stand_ins.h"

namespace kit_tokens_test {

namespace tk = plv_pptx_ui::kit::tokens;
using plv_pptx_ui::paint::Rgba;

// Channels are given as bytes, but alpha is already a fraction. The tests compare exactly, so the
// division has to be done in float, as in 128 / 255.0f.
Rgba byte3(int r, int g, int b, float a = 1) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }

// Every colour field with its name, in declaration order.
std::vector<std::pair<const char*, Rgba tk::Palette::*>> fields() {
  using P = tk::Palette;
  // A colour added to the palette must be added here at its declared position, or the tests that
  // walk this list will miss it. The shadow flag is not a colour, so it is left out and checked
  // separately.
  return {{"card", &P::card},
          {"border", &P::border},
          {"label", &P::label},
          {"text", &P::text},
          {"control", &P::control},
          {"control_border", &P::control_border},
          {"hover", &P::hover},
          {"active", &P::active},
          {"active_hover", &P::active_hover},
          {"active_text", &P::active_text},
          {"disabled", &P::disabled},
          {"disabled_border", &P::disabled_border},
          {"disabled_text", &P::disabled_text},
          {"chevron", &P::chevron},
          {"step_glyph", &P::step_glyph},
          {"module_separator", &P::module_separator},
          {"group_separator", &P::group_separator},
          {"focus", &P::focus},
          {"selected", &P::selected},
          {"selected_text", &P::selected_text},
          {"item_line", &P::item_line},
          {"list_header", &P::list_header},
          {"list_header_text", &P::list_header_text},
          {"note", &P::note},
          {"thumb", &P::thumb},
          {"segment", &P::segment},
          {"segment_ink", &P::segment_ink},
          {"icon", &P::icon},
          {"ctx_text", &P::ctx_text},
          {"ctx_hover", &P::ctx_hover},
          {"ctx_bar", &P::ctx_bar},
          {"ctx_header", &P::ctx_header},
          {"ctx_header_text", &P::ctx_header_text},
          {"ctx_separator", &P::ctx_separator},
          {"ctx_ring", &P::ctx_ring}};
}

TEST(KitPalette, BuiltInColours) {
  const tk::Palette p = tk::Palette::light();
  EXPECT_TRUE(p.shadow);
  struct Case {
    Rgba tk::Palette::*field;
    Rgba want;
  } cases[] = {
      {&tk::Palette::card, byte3(255, 255, 255)},
      {&tk::Palette::border, byte3(0xD0, 0xD0, 0xD0)},
      {&tk::Palette::focus, byte3(0x4A, 0x90, 0xE2)},
      {&tk::Palette::segment_ink, byte3(0x1A, 0x73, 0xE8)},
      {&tk::Palette::thumb, byte3(0x6B, 0x72, 0x80, 0.45f)},
      {&tk::Palette::ctx_ring, byte3(0, 0, 0, 0.08f)},
      {&tk::Palette::ctx_bar, byte3(0x00, 0x66, 0xCC)},
      {&tk::Palette::disabled_text, byte3(0xBC, 0xBC, 0xBC)},
  };
  // The comparison is exact and includes alpha, which matters for the translucent thumb and
  // ctx_ring.
  for (const Case& c : cases) EXPECT_EQ(p.*c.field, c.want);
}

TEST(KitPalette, HighContrastTakesOnlyTheSystemColours) {
  // The fourth colour repeats the first, which is why the allowed list has four entries for five
  // inputs.
  const tk::Palette p =
      tk::Palette::high_contrast({0x000000, 0xFFFFFF, 0x0000FF, 0x000000, 0x808080});
  const tk::Palette light = tk::Palette::light();
  const Rgba allowed[] = {byte3(0, 0, 0), byte3(255, 255, 255), byte3(0, 0, 255),
                          byte3(128, 128, 128)};
  for (const auto& [name, field] : fields()) {
    const Rgba v = p.*field;
    // A field that the derivation forgets would show up here with its built-in value. The colours
    // passed in therefore have to differ from the built-in ones of the fields they end up in.
    EXPECT_NE(v, light.*field) << name << " kept its built-in colour";
    // Even the fields that are translucent in the built-in palette must come out opaque.
    EXPECT_EQ(v.a, 1.0f) << name;
    EXPECT_TRUE(std::find(std::begin(allowed), std::end(allowed), v) != std::end(allowed)) << name;
  }
}

TEST(KitPalette, CurrentFollowsThePlatformAtEveryCall) {
  // Both a null platform and one that reports no contrast colours lead to the built-in palette.
  EXPECT_EQ(tk::Palette::current(nullptr), tk::Palette::light());
  kit_stand_ins::ContrastPlatform platform;
  EXPECT_EQ(tk::Palette::current(&platform), tk::Palette::light());
  platform.contrast =
      plv_pptx_ui::platform::Contrast{0x111111, 0xEEEEEE, 0x2244CC, 0xFFFFFF, 0x777777};
  EXPECT_EQ(tk::Palette::current(&platform), tk::Palette::high_contrast(*platform.contrast));
  // Switching contrast off again must bring back the built-in palette, so a palette remembered
  // from the call before would fail. The shadow flag tells the two apart, being false under high
  // contrast.
  platform.contrast.reset();
  EXPECT_TRUE(tk::Palette::current(&platform).shadow);
}

TEST(KitPalette, DebugFormNamesEveryFieldInOrder) {
  std::ostringstream out;
  out << tk::Palette::light();
  const std::string text = out.str();
  std::size_t at = 0;
  for (const auto& [name, field] : fields()) {
    // Each search starts where the last name was found, which enforces the order. The leading
    // space keeps "text" from matching inside "active_text", and the ": (" keeps "control" from
    // matching "control_border".
    const std::size_t found = text.find(std::string(" ") + name + ": (", at);
    ASSERT_NE(found, std::string::npos) << name;
    at = found;
    // The shadow flag is printed between group_separator and focus. Moving the position up to it
    // makes the search for focus start after it.
    if (std::string_view(name) == "group_separator") {
      at = text.find("shadow: true", at);
      ASSERT_NE(at, std::string::npos);
    }
  }
}

TEST(KitPalette, LightHighContrastAndCurrent) {
  const auto light = tk::Palette::light();
  EXPECT_TRUE(light.shadow);
  EXPECT_FLOAT_EQ(light.thumb.a, 0.45f);
  EXPECT_FLOAT_EQ(light.ctx_ring.a, 0.08f);
  EXPECT_FLOAT_EQ(light.focus.r, 0x4A / 255.0f);
  EXPECT_EQ(tk::Palette::current(), light);  // no platform installed in this program

  // The system colours are packed with red in the highest of three bytes, so 0x0000FF is blue; a
  // Windows COLORREF has the opposite order. The first colour fills the card, the second draws
  // text and borders, the third marks hover and focus, and the fifth colours the note.
  const auto hc = tk::Palette::high_contrast({0x000000, 0xFFFFFF, 0x0000FF, 0x000000, 0x808080});
  EXPECT_EQ(hc.card, (Rgba{0, 0, 0, 1}));
  EXPECT_EQ(hc.text, (Rgba{1, 1, 1, 1}));
  EXPECT_EQ(hc.border, (Rgba{1, 1, 1, 1}));
  EXPECT_EQ(hc.ctx_ring, (Rgba{1, 1, 1, 1}));
  EXPECT_EQ(hc.hover, (Rgba{0, 0, 1, 1}));
  EXPECT_EQ(hc.focus, (Rgba{0, 0, 1, 1}));
  EXPECT_EQ(hc.note, (Rgba{128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}));
  EXPECT_FALSE(hc.shadow);
  // Whatever stands above the lower 24 bits is ignored: 0xAAFFFFFF gives the same opaque white as
  // 0xFFFFFF.
  EXPECT_EQ(tk::Palette::high_contrast({0xFF000000, 0xAAFFFFFF, 0x0000FF, 0, 0x808080}), hc);
  std::ostringstream debug;
  debug << hc;
  // ctx_ring is the last field, so finding it shows that the text runs to the end.
  EXPECT_NE(debug.str().find("ctx_ring"), std::string::npos);
  EXPECT_NE(debug.str().find("shadow: false"), std::string::npos);
}

}  // namespace kit_tokens_test
