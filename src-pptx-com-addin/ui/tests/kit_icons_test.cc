// Kit icons: sizes read from the pictures, the generated previews, the
// option texts that name them, the named table and the rasteriser's colours,
// byte order and cache.
#include "plv_pptx_ui/kit/icons.h"

#include <gtest/gtest.h>

#include <set>

#include "plv_pptx_ui/kit/ribbon_icons.h"

namespace kit_icons_test {

namespace ic = plv_pptx_ui::kit::icons;
using ic::Dash;
using ic::Icon;
using ic::IconKind;

TEST(KitIcons, SizesOfPictures) {
  // A width is the requested height times the aspect. The stroke preview is drawn 56 × 16, so its
  // aspect is 56 / 16 = 3.5 and a height of 20 gives 70.
  const Icon stroke = Icon::stroke(Dash::Solid, 10);
  EXPECT_DOUBLE_EQ(stroke.aspect(), 3.5);
  EXPECT_EQ(stroke.width_at(20), 70u);
  EXPECT_DOUBLE_EQ(ic::named("reset")->aspect(), 1);  // from its style
  EXPECT_DOUBLE_EQ(Icon::of(IconKind::Bold).native_height(), 14);
  EXPECT_DOUBLE_EQ(Icon::of(IconKind::Reset).native_height(), 24);
  EXPECT_DOUBLE_EQ(Icon::of(IconKind::OrientVertical).aspect(), 22.0 / 16);
  // 28 wide at height 16 means an aspect of 1.75. The 60 × 16 dash line, asked for at its own
  // height, gives back its own width.
  EXPECT_EQ(Icon::of(IconKind::ColumnStart).width_at(16), 28u);
  EXPECT_EQ(Icon::dash_line(Dash::Dotted).width_at(16), 60u);
  // The fallbacks are an aspect of 1 and a native height of 16. The first case shows that the
  // height of an inner rect is not taken for the picture's. A height of 0 cannot be divided by, so
  // the aspect falls back to 1 while the native height stays 0. In the last style case "height:
  // 8px" leaves the native height at 16.
  struct Case {
    const char* svg;
    double aspect, native;
  } cases[] = {
      {"<svg viewBox=\"0 0 10 10\"><rect height=\"3\"/></svg>", 1, 3},
      {"<svg width=\"20\" height=\"0\">", 1, 0},
      {"<svg width=\"30px\" height=\"10px\">", 3, 16},  // "px" is only dropped for the proportions
      {"<svg width=\"x\" height=\"10\" style=\"width: 40px; height:20px\">", 4,
       10},  // each size on its own
      {"<svg style=\"height: 8px\">", 1, 16},
      {"no tag at all", 1, 16},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ic::aspect_of(c.svg), c.aspect) << c.svg;
    EXPECT_DOUBLE_EQ(ic::native_height_of(c.svg), c.native) << c.svg;
  }
  // An index past the end of the named table gives an empty text instead of failing. With nothing
  // to read a size from, the aspect falls back to 1, so the width equals the height.
  EXPECT_EQ(Icon::named(500).svg(), "");
  EXPECT_EQ(Icon::named(500).width_at(10), 10u);
}

TEST(KitIcons, PreviewsOfOptionTexts) {
  struct Case {
    const char* spec;
    std::optional<Icon> icon;
    const char* caption;
  } strokes[] = {
      {"0|", Icon::of(IconKind::NoStroke), "No stroke"},
      {"1.5|5,5", Icon::stroke(Dash::Dashed, 15), "1.5px"},
      {"2|", Icon::stroke(Dash::Solid, 20), "2px"},
      {"0.25|10,5,2,5", Icon::stroke(Dash::DashDot, 3), "0.25px"},
      {"99999|10,5", Icon::stroke(Dash::LongDash, 65535), "99999px"},
      {"1|4,4", std::nullopt, ""},
      {"abc|", std::nullopt, ""},
      {"1.5", std::nullopt, ""},
      {"-1|", std::nullopt, ""},
      {"|", std::nullopt, ""},
  };
  // The icon holds the width in whole tenths of a pixel, while the caption repeats the number as
  // written: 0.25 is 2.5 tenths and becomes 3, yet reads "0.25px". 99999 would be 999990 tenths
  // and is capped at 65535. A dash pattern that is not known, a missing "|" or a negative width
  // gives no preview.
  for (const Case& c : strokes) {
    auto got = ic::stroke_preview(c.spec);
    // This must stop the test on a mismatch, because the block below dereferences c.icon after
    // checking only got.
    ASSERT_EQ(got.has_value(), c.icon.has_value()) << c.spec;
    if (got) {
      EXPECT_EQ(got->first, *c.icon) << c.spec;
      EXPECT_EQ(got->second, c.caption);
    }
  }
  // Gaps are whole numbers up to 255; 256 and a number too long for an integer are refused rather
  // than capped, unlike the stroke widths above. A leading plus sign is accepted and dropped from
  // the caption, but a plus sign alone is not a number.
  Case breaks[] = {
      {"wave|8", Icon::break_gap(8, true), "8px"},
      {"slashPair|+3", Icon::break_gap(3, false), "3px"},
      {"wave|255", Icon::break_gap(255, true), "255px"},
      {"wave|256", std::nullopt, ""},
      {"wave|", std::nullopt, ""},
      {"zigzag|4", std::nullopt, ""},
      {"wave|+", std::nullopt, ""},
      {"wave|-1", std::nullopt, ""},
      {"wave8", std::nullopt, ""},
      {"wave|99999999999999999999", std::nullopt, ""},
  };
  for (const Case& c : breaks) {
    auto got = ic::break_preview(c.spec);
    ASSERT_EQ(got.has_value(), c.icon.has_value()) << c.spec;
    if (got) {
      EXPECT_EQ(got->first, *c.icon) << c.spec;
      EXPECT_EQ(got->second, c.caption);
    }
  }
}

TEST(KitIcons, GeneratedPreviewTexts) {
  EXPECT_EQ(
      Icon::stroke(Dash::Dashed, 15).svg(),
      "<svg width=\"56\" height=\"16\" viewBox=\"0 0 56 16\" xmlns=\"http://www.w3.org/2000/svg\">"
      "<line x1=\"2\" y1=\"8\" x2=\"54\" y2=\"8\" stroke=\"currentColor\" stroke-width=\"1.5\" "
      "stroke-dasharray=\"5,5\" stroke-linecap=\"round\" "
      "shape-rendering=\"geometricPrecision\"/></svg>");
  // A solid line has no stroke-dasharray attribute at all. Unlike the stroke preview, which stays
  // 2 clear of both ends, this line runs the full width from 0 to 60.
  EXPECT_EQ(
      Icon::dash_line(Dash::Solid).svg(),
      "<svg width=\"60\" height=\"16\" viewBox=\"0 0 60 16\" xmlns=\"http://www.w3.org/2000/svg\">"
      "<line x1=\"0\" y1=\"8\" x2=\"60\" y2=\"8\" stroke=\"#666\" stroke-width=\"2\" "
      "stroke-linecap=\"round\"/></svg>");
  // The two slanted lines lie the gap apart around y = 9: with a gap of 6 their middles are at 9 −
  // 3 = 6 and 9 + 3 = 12, and each end is 1.8 off its middle, hence 7.8 and 4.2.
  EXPECT_EQ(
      ic::break_svg(false, 6),
      "<svg width=\"56\" height=\"18\" viewBox=\"0 0 56 18\" xmlns=\"http://www.w3.org/2000/svg\">"
      "<path d=\"M 2,7.8 L 54,4.2\" fill=\"none\" stroke=\"#333\" stroke-width=\"1.2\" "
      "stroke-linecap=\"round\"/>"
      "<path d=\"M 2,13.8 L 54,10.2\" fill=\"none\" stroke=\"#333\" stroke-width=\"1.2\" "
      "stroke-linecap=\"round\"/></svg>");
  const std::string wave = ic::break_svg(true, 8);
  // 13 full bumps along each of the two lines, the first one upwards.
  std::size_t bumps = 0;
  for (auto at = wave.find(" C "); at != std::string::npos; at = wave.find(" C ", at + 1)) ++bumps;
  // One bump is 4 wide, so the 52 from x = 2 to x = 54 hold 13 of them, and two lines make 26.
  EXPECT_EQ(bumps, 26u);
  EXPECT_NE(wave.find("d=\"M 2,5 C 4.2,3.2 3.8,3.2 6,5 C 8.2,6.8 7.8,6.8 10,5 C"),
            std::string::npos)
      << wave;
  // The second line ends at y = 13, the gap of 8 below the first line's 5. The closing quote in
  // the search text ties the point to the end of the path.
  EXPECT_NE(wave.find(" 54,13\""), std::string::npos);
}

TEST(KitIcons, ChartTypesAndNamedTable) {
  EXPECT_EQ(ic::chart_icon_of("donut"), ic::ChartIcon::Donut);
  EXPECT_EQ(ic::chart_icon_of("stackedArea100"), ic::ChartIcon::StackedArea100);
  // The lookup is case-sensitive, and an unknown or empty name gives no icon rather than a default
  // one.
  EXPECT_EQ(ic::chart_icon_of("Pie"), std::nullopt);
  EXPECT_EQ(ic::chart_icon_of(""), std::nullopt);

  const auto& table = ic::named_table();
  ASSERT_EQ(table.size(), 103u);
  std::set<std::string> names;
  // Strictly rising names rule out duplicates as well as disorder. An icon's index is its position
  // here, so inserting a name shifts the index of all names after it.
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (i > 0) {
      EXPECT_LT(table[i - 1].first, table[i].first);
    }
    names.insert(table[i].first);
    const std::string& svg = table[i].second;
    EXPECT_NE(svg.find("style=\"width: 24px; height: 24px; opacity: 1; \""), std::string::npos)
        << table[i].first;
    EXPECT_EQ(ic::named(table[i].first), Icon::named(static_cast<std::uint16_t>(i)));
  }
  EXPECT_EQ(ic::named("showTitles"), std::nullopt);
  EXPECT_NE(ic::named("showLegend")->svg().find("#00b300"), std::string::npos);
  EXPECT_NE(ic::named("hideLegend")->svg().find("#cc0000"), std::string::npos);
  EXPECT_NE(ic::named("showLevelArrowEye")->svg().find("#0066cc"), std::string::npos);
  EXPECT_NE(ic::named("pieChart")->svg().find("viewBox=\"0 0 160 120\""), std::string::npos);
}

// Every picture parses and draws something at its size.
TEST(KitIcons, EveryPictureDraws) {
  std::vector<Icon> all;
  // The loop relies on NoStroke being the last kind; a kind declared after it would go untested.
  for (int k = 0; k <= static_cast<int>(IconKind::NoStroke); ++k) {
    const auto kind = static_cast<IconKind>(k);
    // Charts and named pictures come below; a stroke of width 0 draws nothing.
    if (kind == IconKind::Chart || kind == IconKind::Named || kind == IconKind::Stroke) continue;
    all.push_back(Icon::of(kind));
  }
  // The 14 chart types and 103 named pictures are written out as numbers, so these bounds have to
  // grow with the lists they cover.
  for (int c = 0; c < 14; ++c) all.push_back(Icon::of_chart(static_cast<ic::ChartIcon>(c)));
  for (std::uint16_t i = 0; i < 103; ++i) all.push_back(Icon::named(i));
  all.push_back(Icon::break_gap(6, true));
  all.push_back(Icon::stroke(Dash::Dotted, 20));
  for (const Icon& icon : all) {
    auto pixels = ic::raster(icon, 20, {0.2f, 0.4f, 0.6f, 1});
    ASSERT_TRUE(pixels) << static_cast<int>(icon.kind) << " " << icon.index;
    // Rows are packed without padding, four bytes to a pixel. The width is widened to size_t
    // before it is multiplied.
    ASSERT_EQ(pixels->size(), std::size_t{icon.width_at(20)} * 20 * 4);
    bool inked = false;
    // Byte 3 of a pixel is its alpha, so a single non-zero one proves that something was drawn.
    for (std::size_t i = 3; i < pixels->size(); i += 4) inked |= (*pixels)[i] != 0;
    EXPECT_TRUE(inked) << static_cast<int>(icon.kind) << " " << icon.index;
  }
}

TEST(KitIcons, RasterColoursOrderAndCache) {
  const Icon ink = Icon::of(IconKind::ColumnSolid);  // one solid currentColor column
  auto opaque = ic::raster(ink, 16, {1, 0, 0, 1});
  ASSERT_TRUE(opaque);
  // A pixel inside the column: pure red in blue-green-red-alpha order.
  const std::size_t inside = (8u * 28 + 14) * 4;
  // The index is row 8, column 14 of a picture 28 wide: (8 × 28 + 14) × 4 = 952.
  EXPECT_EQ((*opaque)[inside + 0], 0);
  EXPECT_EQ((*opaque)[inside + 1], 0);
  EXPECT_EQ((*opaque)[inside + 2], 255);
  EXPECT_EQ((*opaque)[inside + 3], 255);

  auto half = ic::raster(ink, 16, {1, 0, 0, 0.5f});
  ASSERT_TRUE(half);
  ASSERT_EQ(half->size(), opaque->size());
  // The colour bytes shrink along with the alpha, which means the pixels are premultiplied: a
  // solid red of 255 at half opacity becomes 127.5, rounded to 128, in both the red and the alpha
  // byte.
  for (std::size_t i = 0; i < half->size(); ++i) {
    ASSERT_EQ((*half)[i], static_cast<std::uint8_t>(std::lround((*opaque)[i] * 0.5))) << i;
  }
  // Colours that round to the same bytes share one buffer; another colour
  // or height does not.
  EXPECT_EQ(ic::raster(ink, 16, {1.0004f, 0.001f, -3, 0.5f}).get(), half.get());
  // These compare addresses, not contents. Since half still holds its buffer, a new one cannot
  // turn up at the same address.
  EXPECT_NE(ic::raster(ink, 16, {0, 0, 1, 0.5f}).get(), half.get());
  EXPECT_NE(ic::raster(ink, 17, {1, 0, 0, 0.5f}).get(), half.get());

  // "#666" takes the colour, "#666666" keeps its grey.
  auto grey = ic::raster(Icon::of(IconKind::LinePlain), 16, {1, 0, 0, 1});
  auto reset = ic::raster(Icon::of(IconKind::Reset), 24, {1, 0, 0, 1});
  ASSERT_TRUE(grey && reset);
  // A pixel counts as red when its red byte exceeds its blue one by more than 40. Grey has equal
  // channels, so rounding at soft edges stays well under that margin.
  bool red_in_grey = false, red_in_reset = false;
  for (std::size_t i = 0; i + 3 < grey->size(); i += 4)
    red_in_grey |= (*grey)[i + 2] > (*grey)[i] + 40;
  for (std::size_t i = 0; i + 3 < reset->size(); i += 4)
    red_in_reset |= (*reset)[i + 2] > (*reset)[i] + 40;
  EXPECT_FALSE(red_in_grey);
  EXPECT_TRUE(red_in_reset);

  // A height of zero and an index without a picture both give a null pointer, not an empty buffer,
  // so callers have to check before reading.
  EXPECT_EQ(ic::raster(ink, 0, {1, 0, 0, 1}), nullptr);
  EXPECT_EQ(ic::raster(Icon::named(999), 16, {1, 0, 0, 1}), nullptr);
}

TEST(KitIcons, RasterCacheStaysWithinItsBound) {
  // Each 200-pixel-high stroke preview is 700 × 200 × 4 bytes; enough
  // distinct colours pass the bound several times over.
  const Icon big = Icon::stroke(Dash::Solid, 30);
  const std::size_t each = std::size_t{big.width_at(200)} * 200 * 4;
  // The low byte of i goes into red and the next into green, so the colours stay distinct past 256
  // rounds and no request is answered by an earlier buffer.
  for (int i = 0; i < 3 * static_cast<int>(ic::kRasterCacheBytes / each); ++i) {
    ASSERT_TRUE(ic::raster(
        big, 200, {static_cast<float>(i % 256) / 255, static_cast<float>(i / 256) / 255, 0, 1}));
    // Checked after every request, so that a cache which overshoots and shrinks later would fail
    // too.
    ASSERT_LE(ic::raster_cache_bytes(), ic::kRasterCacheBytes);
  }
  // A cache that stored nothing would also stay within the bound; this rules that out.
  EXPECT_GT(ic::raster_cache_bytes(), 0u);
}

}  // namespace kit_icons_test
