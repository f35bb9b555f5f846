/*
 * Turns small pieces of hand-written XML into style, palette, checkbox and theme records and
 * compares them with the expected values. The early tests parse a string with el, pass the tree to
 * one reader and look at the fields, with stress on fallbacks for missing, out-of-range or
 * unreadable input. The last two tests take the item-by-item route instead: one puts a styles part
 * into a workbook package and holds the result against the whole-tree read, the other drives
 * StylesReader by hand. For those the tree result or the recorded result is the reference, so a
 * change in one route shows up as a difference between the two.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "cellwright_xlsx/feature_bags.h"
#include "cellwright_xlsx/styles.h"
#include "cellwright_xlsx/theme.h"
#include "test_package.h"

namespace styles_theme_test {

using namespace cellwright_xlsx;
using cellwright_model::style::Color;
using namespace cellwright_model::style;

// Parses one element for a test. ASSERT macros need a function returning void, so a parse error is
// recorded with EXPECT and an empty element is returned; the test then goes on and may report
// further mismatches caused by that first failure.
xml::El el(std::string_view text) {
  auto r = xml::parse(text);
  EXPECT_TRUE(r.ok());
  return r ? *r : xml::El{};
}

// Each row pairs one colour element with the value read_color must give against the default
// palette. Whatever can't be resolved comes back as automatic rather than as an error.
TEST(Styles, Colors) {
  const auto& pal = styles::default_palette();
  ASSERT_EQ(pal.size(), 64u);
  // Tints are kept in thousandths: 0.5 is 500, 0.39997 is rounded to 400, and -2 is clamped to
  // -1000. Theme slots run from 0 to 11, so 12 is automatic, as is index 64, one past the
  // palette's last entry. An eight-digit rgb loses its leading alpha pair, and auto="1" wins over
  // an rgb on the same element.
  struct Case {
    const char* xml;
    Color want;
  } cases[] = {
      {"<c indexed=\"10\"/>", Color::rgb(0xFF0000)},
      {"<c indexed=\"64\"/>", Color::automatic()},
      {"<c theme=\"1\" tint=\"0.5\"/>", Color::theme(1, 500)},
      {"<c theme=\"12\"/>", Color::automatic()},
      {"<c theme=\"4\" tint=\"0.39997\"/>", Color::theme(4, 400)},
      {"<c theme=\"4\" tint=\"-2\"/>", Color::theme(4, -1000)},
      {"<c rgb=\"FF00B050\"/>", Color::rgb(0x00B050)},
      {"<c rgb=\"bad\"/>", Color::automatic()},
      {"<c auto=\"1\" rgb=\"FF0000\"/>", Color::automatic()},
      {"<c/>", Color::automatic()},
  };
  for (const Case& c : cases) EXPECT_EQ(styles::read_color(el(c.xml), pal), c.want) << c.xml;
  // The bound is the size of the palette passed in, not a fixed 64: index 5 in a list of three is
  // automatic.
  std::vector<std::uint32_t> short_pal = {1, 2, 3};
  EXPECT_EQ(styles::read_color(el("<c indexed=\"5\"/>"), short_pal), Color::automatic());
}

TEST(Styles, WholeStylesheet) {
  // Bad values are mixed with good ones on purpose, and the checks below depend on the positions:
  // cellXfs, fonts, fills and borders refer to one another by zero-based index, so an entry added
  // in the middle shifts what the later assertions see.
  auto root = el(R"(<styleSheet>
    <numFmts><numFmt numFmtId="164" formatCode="0.000"/><numFmt numFmtId="165"/></numFmts>
    <fonts><font><sz val="10"/><name val="Arial"/><color theme="1"/></font>
           <font><b val="maybe"/><i val="0"/><u/><sz val="500"/><color rgb="FFFF0000"/><vertAlign val="superscript"/></font>
           <font><name val="X"/></font></fonts>
    <fills><fill><patternFill patternType="none"/></fill><fill><patternFill><fgColor rgb="FFFF0000"/></patternFill></fill>
           <fill><patternFill patternType="darkGrid"><fgColor indexed="2"/><bgColor indexed="3"/></patternFill></fill>
           <fill><gradientFill><stop position="0"><color rgb="FF123456"/></stop></gradientFill></fill></fills>
    <borders><border/><border diagonalUp="1"><start style="thin"/><right style="bogus"><color rgb="FF000000"/></right><bottom style="double"><color indexed="4"/></bottom><diagonal style="hair"/></border></borders>
    <cellStyleXfs><xf fontId="1"/></cellStyleXfs>
    <cellXfs><xf fontId="0"/><xf fontId="99" fillId="99" numFmtId="164"/><xf fontId="1" fillId="2" borderId="1" numFmtId="5"/>
      <xf numFmtId="23" fillId="3"><alignment horizontal="centerContinuous" vertical="center" textRotation="135" indent="300" wrapText="1"/><protection locked="0" hidden="1"/></xf>
      <xf fillId="1"><alignment textRotation="200"/></xf></cellXfs>
    <cellStyles><cellStyle name="Normal" xfId="0"/><cellStyle name="Good" xfId="0"/><cellStyle name="Bad" xfId="5"/></cellStyles>
    <dxfs><dxf><font><b/><sz val="30"/><name val="Y"/></font><fill><patternFill><fgColor rgb="FFFF0000"/></patternFill></fill></dxf>
          <dxf><fill><patternFill patternType="solid"><bgColor rgb="FFFFC7CE"/></patternFill></fill><numFmt numFmtId="9"/></dxf></dxfs>
    </styleSheet>)");
  auto s = styles::read_styles(root, {});
  // The five entries of cellXfs. The one in cellStyleXfs isn't counted here; it serves the named
  // styles checked further down.
  ASSERT_EQ(s.xf_styles.size(), 5u);
  EXPECT_EQ(s.xf_styles[0].font.name, "Arial");
  EXPECT_EQ(s.xf_styles[0].font.size, 10.0f);
  // With a tint, theme 1 stays a theme colour, as the Colors test shows.
  EXPECT_TRUE(s.xf_styles[0].font.color.is_auto());  // theme 1 without tint
  const Style& x1 = s.xf_styles[1];
  EXPECT_EQ(x1.font.name, "Arial");  // fontId past the list: font 0
  EXPECT_EQ(x1.fill.pattern, PatternType::None);
  // Id 164 is found in the part's own numFmts list.
  EXPECT_EQ(x1.num_fmt.text(), "0.000");
  const Style& x2 = s.xf_styles[2];
  // A flag element counts as on unless its value clearly says off: val="maybe" leaves bold set,
  // while val="0" on the next element clears italic.
  EXPECT_TRUE(x2.font.bold);
  EXPECT_FALSE(x2.font.italic);
  // An underline element without a val means a single line.
  EXPECT_EQ(x2.font.underline, Underline::Single);
  // 500 is brought down to the upper limit of 409 instead of being dropped.
  EXPECT_EQ(x2.font.size, 409.0f);
  EXPECT_EQ(x2.font.vert, VertAlign::Superscript);
  EXPECT_EQ(x2.font.color, Color::rgb(0xFF0000));
  EXPECT_EQ(x2.fill.pattern, PatternType::DarkGrid);
  // Pattern colours given by index go through the default palette, since this stylesheet has no
  // colors section: 2 is red and 3 is green.
  EXPECT_EQ(x2.fill.fg, Color::rgb(0xFF0000));
  EXPECT_EQ(x2.fill.bg, Color::rgb(0x00FF00));
  // The border is written as start, the direction-neutral name, and lands in left.
  EXPECT_EQ(x2.borders.left.style, BorderStyle::Thin);
  // An unknown line style leaves the side without a border even though a colour is given for it.
  EXPECT_EQ(x2.borders.right.style, BorderStyle::None);
  EXPECT_EQ(x2.borders.bottom.color, Color::rgb(0x0000FF));
  // The file has one diagonal element, and the diagonalUp and diagonalDown flags say which way it
  // is drawn. With just the up flag set, the other diagonal stays empty.
  EXPECT_EQ(x2.borders.diag_up.style, BorderStyle::Hair);
  EXPECT_EQ(x2.borders.diag_down.style, BorderStyle::None);
  // Id 5 isn't listed in numFmts, so its text comes from the built-in formats.
  EXPECT_EQ(x2.num_fmt.text(), "\"$\"#,##0_);\\(\"$\"#,##0\\)");
  const Style& x3 = s.xf_styles[3];
  // Id 23 has neither an entry in the part nor a built-in text, and falls back to General.
  EXPECT_EQ(x3.num_fmt.text(), "General");
  // A gradient is reduced to a solid fill; here it takes the colour of the single stop.
  EXPECT_EQ(x3.fill.pattern, PatternType::Solid);
  EXPECT_EQ(x3.fill.fg, Color::rgb(0x123456));
  EXPECT_EQ(x3.align.h, HAlign::CenterAcross);
  EXPECT_EQ(x3.align.v, VAlign::Center);
  // Rotations above 90 in the file mean downward angles, counted as 90 minus the value: 90 - 135 =
  // -45.
  EXPECT_EQ(x3.align.rotation, -45);
  // An indent of 300 is capped at 250.
  EXPECT_EQ(x3.align.indent, 250);
  EXPECT_TRUE(x3.align.wrap);
  // locked="0" has to be read explicitly, because a cell is locked when nothing is said.
  EXPECT_FALSE(x3.protection.locked);
  EXPECT_TRUE(x3.protection.hidden);
  // 200 lies outside the 0 to 180 range of angles, so the text is left unrotated.
  EXPECT_EQ(s.xf_styles[4].align.rotation, 0);
  EXPECT_EQ(s.xf_styles[4].fill.pattern, PatternType::None);  // no patternType in a cell fill
  // Of three named styles one is kept. Normal is left out, and Bad points at xfId 5 while
  // cellStyleXfs has a single entry. Good takes its look from that entry, whose fontId 1 makes it
  // bold.
  ASSERT_EQ(s.cell_styles.size(), 1u);
  EXPECT_EQ(s.cell_styles[0].first, "Good");
  EXPECT_TRUE(s.cell_styles[0].second.font.bold);
  ASSERT_EQ(s.dxf_styles.size(), 2u);
  EXPECT_TRUE(s.dxf_styles[0].font.bold);
  // A differential format takes bold from its font but not the name or size: Y and 30 are ignored
  // and the defaults remain.
  EXPECT_EQ(s.dxf_styles[0].font.name, "Calibri");
  EXPECT_EQ(s.dxf_styles[0].font.size, 11.0f);
  // Unlike a cell fill, a differential fill with no patternType is solid, so the same patternFill
  // gives None in format 4 above and Solid here.
  EXPECT_EQ(s.dxf_styles[0].fill.pattern, PatternType::Solid);
  EXPECT_EQ(s.dxf_styles[0].fill.fg, Color::rgb(0xFF0000));
  // A solid differential fill carries its visible colour in bgColor, and the reader moves it to
  // fg, where cell fills keep theirs.
  EXPECT_EQ(s.dxf_styles[1].fill.fg, Color::rgb(0xFFC7CE));
  EXPECT_EQ(s.dxf_styles[1].num_fmt.text(), "0%");
  // The numFmt with id 165 has no formatCode and is skipped, which leaves id 164 alone.
  EXPECT_EQ(s.custom_formats.size(), 1u);
  EXPECT_EQ(s.palette, styles::default_palette());
}

TEST(Styles, EmptyAndPalette) {
  // A stylesheet without sections is valid input: no formats come out, yet the palette is still
  // filled with the default 64 colours.
  auto s = styles::read_styles(el("<styleSheet/>"), {});
  EXPECT_TRUE(s.xf_styles.empty());
  EXPECT_EQ(s.palette.size(), 64u);
  auto p = styles::read_styles(
      el("<styleSheet><colors><indexedColors><rgbColor rgb=\"FF010203\"/><rgbColor "
         "theme=\"2\"/></indexedColors></colors></styleSheet>"),
      {});
  // A palette in the part replaces the default as a whole and isn't padded, so two entries give a
  // size of two. The entry without an rgb is stored as 0 rather than skipped, which keeps later
  // colours at their own index.
  EXPECT_EQ(p.palette, (std::vector<std::uint32_t>{0x010203, 0}));
}

// A cell format is a checkbox through a chain of bags that name each other by position: the
// format's i picks an entry of the XFComplements list, that entry names an XFComplement bag, which
// names an XFControls bag, which names the Checkbox bag.
TEST(FeatureBags, CheckboxChain) {
  auto root = el(R"(<FeaturePropertyBags>
    <bag type="Checkbox"/>
    <bag type="XFControls"><bagId k="CellControl">0</bagId></bag>
    <bag type="XFComplement"><bagId k="XFControls">1</bagId></bag>
    <bag type="XFComplements" extRef="XFComplementsMapperExtRef"><a k="MappedFeaturePropertyBags"><bagId> 2 </bagId><bagId>2a</bagId><bagId>1</bagId></a></bag>
    </FeaturePropertyBags>)");
  auto flags = feature_bags::checkbox_complements(root);
  // One flag per bagId, in list order. " 2 " is trimmed and leads through bags 2, 1 and 0 to the
  // checkbox; "2a" is not a number; 1 is the XFControls bag, the wrong type for this step. Failed
  // entries stay in the list as false, since formats refer to it by index.
  EXPECT_EQ(flags, (std::vector<bool>{true, false, false}));
  // Builds a cell format whose extension names complement i. The uri is in lower case and the
  // element has a prefix; the stylesheet below uses upper case and no prefix, and both forms must
  // be recognised.
  auto xf = [&](int i) {
    return el(
        "<xf><extLst><ext uri=\"{c7286773-470a-42a8-94c5-96b5cb345126}\"><xfpb:xfComplement i=\"" +
        std::to_string(i) + "\"/></ext></extLst></xf>");
  };
  EXPECT_TRUE(feature_bags::xf_is_checkbox(xf(0), flags));
  EXPECT_FALSE(feature_bags::xf_is_checkbox(xf(1), flags));
  // Index 9 is past the three flags and simply means no checkbox.
  EXPECT_FALSE(feature_bags::xf_is_checkbox(xf(9), flags));
  // The variable may share its name with the namespace because lookup before :: considers
  // namespaces and types, not variables.
  auto styles =
      styles::read_styles(el("<styleSheet><cellXfs><xf/><xf><extLst><ext "
                             "uri=\"{C7286773-470A-42A8-94C5-96B5CB345126}\"><xfComplement "
                             "i=\"0\"/></ext></extLst></xf></cellXfs></styleSheet>"),
                          flags);
  // The flag reaches the style as the number format "checkbox", replacing the format the xf would
  // otherwise have.
  EXPECT_EQ(styles.xf_styles[1].num_fmt.text(), "checkbox");
  // The same chain with the first bag's type in lower case. Bag types are compared with case,
  // unlike the extension uri, so the entry is still listed but is false.
  auto lower = feature_bags::checkbox_complements(el(
      "<r><bag type=\"checkbox\"/><bag type=\"XFControls\"><bagId k=\"CellControl\">0</bagId></bag>"
      "<bag type=\"XFComplement\"><bagId k=\"XFControls\">1</bagId></bag>"
      "<bag type=\"XFComplements\"><a "
      "k=\"MappedFeaturePropertyBags\"><bagId>2</bagId></a></bag></r>"));
  EXPECT_EQ(lower, std::vector<bool>{false});
}

// The list comes from the file, so its length is bounded: 100001 ids produce 100000 flags, and the
// extra one is dropped without an error.
TEST(FeatureBags, CapsTheComplementList) {
  std::string s = "<r><bag type=\"XFComplements\"><a k=\"MappedFeaturePropertyBags\">";
  for (int i = 0; i < 100001; ++i) s += "<bagId>0</bagId>";
  s += "</a></bag></r>";
  EXPECT_EQ(feature_bags::checkbox_complements(el(s)).size(), 100000u);
}

TEST(Theme, ReadAndWrite) {
  auto t = theme::read_theme(
      el(R"(<a:theme xmlns:a="x" name="Office"><a:themeElements><a:clrScheme name="c">
      <a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1><a:lt1><a:sysClr val="window"/></a:lt1>
      <a:dk2><a:sysClr val="windowText" lastClr="1F1F1F"/></a:dk2><a:lt2><a:srgbClr val="zz0000"/></a:lt2>
      <a:accent1><a:srgbClr val="FF4472C4"/></a:accent1><a:accent2><a:schemeClr val="x"/></a:accent2>
      </a:clrScheme><a:fontScheme><a:majorFont><a:latin typeface="Aptos Display"/></a:majorFont><a:minorFont><a:latin typeface=""/></a:minorFont></a:fontScheme>
      </a:themeElements></a:theme>)"));
  EXPECT_EQ(t.name, "Office");
  // The colour array has light before dark in each pair, the reverse of the order in the XML: dk1
  // goes to slot 1, lt1 to 0, dk2 to 3 and lt2 to 2. The accents follow from slot 4.
  EXPECT_EQ(t.colors[1], 0x000000u);
  EXPECT_EQ(t.colors[0], 0xFFFFFFu);
  // For a system colour the recorded lastClr is used, not the colour its name suggests: windowText
  // gives 1F1F1F here.
  EXPECT_EQ(t.colors[3], 0x1F1F1Fu);
  EXPECT_EQ(t.colors[2], 0xE8E8E8u);  // unparsable: default kept
  EXPECT_EQ(t.colors[4], 0x4472C4u);
  // A schemeClr isn't resolved inside the scheme itself, so the second accent keeps its default.
  EXPECT_EQ(t.colors[5], 0xE97132u);
  EXPECT_EQ(t.major_font, "Aptos Display");
  // An empty typeface counts as not given.
  EXPECT_EQ(t.minor_font, "Calibri");

  cellwright_model::style::Theme empty;
  empty.name = "";
  std::string text = theme::write_theme(empty);
  // Searching backwards from position 0 can match nowhere but at the start, so a result of 0 means
  // the text begins with this prefix.
  EXPECT_EQ(
      text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<a:theme ", 0),
      0u);
  // An empty theme name is written as Wright, for the theme and for both schemes inside it. The
  // colours go out in file order, dk1 before lt1, undoing the swap made on reading.
  EXPECT_NE(
      text.find("name=\"Wright\"><a:themeElements><a:clrScheme name=\"Wright\"><a:dk1><a:srgbClr "
                "val=\"000000\"/></a:dk1><a:lt1><a:srgbClr val=\"FFFFFF\"/></a:lt1>"),
      std::string::npos);
  EXPECT_NE(text.find("<a:fontScheme name=\"Wright\">"), std::string::npos);
  // Reading what was written gives the theme back.
  t.name = "A&B";
  // The ampersand has to be escaped on writing and restored on reading for the names to match.
  auto again = theme::read_theme(el(theme::write_theme(t)));
  EXPECT_EQ(again, t);
}


// The styles part read as a package is, one item at a time, gives the records the whole tree
// gives, whatever the order of its sections: a palette after the colours that index it (the
// part's own order), formats before the fonts and number formats they name, an empty first
// section of a name before a full one, and lists of the same names inside an extension.
TEST(Styles, StreamedPartReadsAsTheTree) {
  // The third font has no name and the fourth cell format asks for font 7 of three, so the
  // fallbacks must agree between the two routes as well.
  const std::string kFonts =
      R"(<fonts><font><sz val="10"/><name val="A"/></font><font><b/><color indexed="8"/><name val="B"/></font>)"
      R"(<font><i/><color indexed="60"/></font></fonts>)";
  const std::string kFills =
      R"(<fills><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="solid"><fgColor indexed="9"/></patternFill></fill></fills>)";
  const std::string kBorders =
      R"(<borders><border/><border><left style="thin"><color indexed="10"/></left></border></borders>)";
  const std::string kXfs =
      R"(<cellXfs><xf fontId="0"/><xf fontId="1" fillId="1" numFmtId="164"/><xf fontId="2" borderId="1" numFmtId="10"/>)"
      R"(<xf fontId="7" numFmtId="165"><alignment horizontal="right" wrapText="1"/><protection locked="0"/></xf></cellXfs>)";
  const std::string kNumFmts =
      R"(<numFmts><numFmt numFmtId="164" formatCode="0.000"/><numFmt numFmtId="165" formatCode="#,##0 &quot;kg&quot;"/></numFmts>)";
  const std::string kDxfs =
      R"(<dxfs><dxf><font><b/><color indexed="8"/></font><numFmt numFmtId="164"/></dxf><dxf><fill><patternFill><bgColor indexed="10"/></patternFill></fill></dxf></dxfs>)";
  // Entry i holds i, 2i and 3i as its channels. At 63 the largest is 189, so no channel carries
  // into the next and each entry is distinct from the others.
  const std::string kColors =
      R"(<colors><indexedColors>)" + [] {
        std::string c;
        for (int i = 0; i < 64; ++i) {
          char buf[32];
          std::snprintf(buf, sizeof buf, "<rgbColor rgb=\"FF%06X\"/>", 0x010203 * i);
          c += buf;
        }
        return c;
      }() + "</indexedColors></colors>";
  const std::string kStyleXfs = R"(<cellStyleXfs><xf fontId="1"/></cellStyleXfs>)";
  const std::string kNamed = R"(<cellStyles><cellStyle name="Normal" xfId="0"/><cellStyle name="Mine" xfId="0"/></cellStyles>)";
  // The x14:dxfs list shares its local name with the main one; its italic format must not end up
  // among the differential formats.
  const std::string kExt =
      R"(<extLst><ext uri="{x}"><x14:dxfs count="1"><x14:dxf><font><i/></font></x14:dxf></x14:dxfs></ext></extLst>)";
  const struct {
    const char* what;
    std::string inner;
  } cases[] = {
      {"the part's own order, palette last",
       kNumFmts + kFonts + kFills + kBorders + kStyleXfs + kXfs + kNamed + kDxfs + kColors + kExt},
      {"palette first", kColors + kNumFmts + kFonts + kFills + kBorders + kXfs + kDxfs},
      {"formats before what they name",
       kXfs + kDxfs + kNamed + kStyleXfs + kBorders + kFills + kFonts + kNumFmts + kColors},
      {"no palette", kNumFmts + kFonts + kFills + kBorders + kXfs + kDxfs},
      {"an empty first section of a name",
       "<fonts/><colors/>" + kNumFmts + kFonts + kFills + kBorders + kXfs + kDxfs + kColors},
      {"number formats after the formats that name them",
       kFonts + kFills + kBorders + kXfs + kNumFmts + kDxfs},
      {"a second section of a name", kNumFmts + kFonts + kFills + kBorders + kXfs + kDxfs +
                                         kColors + "<cellXfs><xf fontId=\"2\"/></cellXfs>" +
                                         "<fonts><font><name val=\"Z\"/></font></fonts>"},
  };
  // Every list with the count writers give it (its formats are then interned as they are read,
  // or read again as records when they name what comes after them), with a count past the
  // formats the part holds, one short of them, and none.
  const auto counted = [](std::string inner, const std::string& n) {
    // Rewrites each plain opening tag to carry the count. The search resumes at the same position
    // and still ends, because the tag with its attribute no longer matches the plain one.
    // Self-closed sections and the x14 list are left as they are.
    for (const char* list : {"numFmts", "fonts", "fills", "borders", "cellXfs", "dxfs"}) {
      const std::string open = std::string("<") + list + ">";
      for (std::size_t at = inner.find(open); at != std::string::npos; at = inner.find(open, at))
        inner.replace(at, open.size(), std::string("<") + list + " count=\"" + n + "\">");
    }
    return inner;
  };
  // An empty count string leaves the lists uncounted. With the four formats of kXfs, "4" is exact,
  // "1000000" far too high and "3" one short.
  for (const auto& c : cases) {
    for (const char* count : {"", "4", "1000000", "3"}) {
      const std::string inner = *count ? counted(c.inner, count) : c.inner;
      const std::string what = std::string(c.what) + (*count ? ", counts of " : "") + count;
      const std::string part =
          "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
          "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">" +
          inner + "</styleSheet>";
      // The reference result, parsed from the same text as a single tree.
      const styles::StylesIn tree = styles::read_styles(el(part), {});
      ASSERT_FALSE(tree.xf_styles.empty()) << what;
      std::string cells;
      // One cell per format in row 1: A1 has s="0", B1 has s="1" and so on, so the column number
      // later leads back to the format.
      for (std::size_t i = 0; i < tree.xf_styles.size(); ++i)
        cells += "<c r=\"" + std::string(1, static_cast<char>('A' + i)) + "1\" s=\"" +
                 std::to_string(i) + "\"><v>1</v></c>";
      std::string rules;
      // One rule per differential format, each in its own block so that block i belongs to format
      // i. Priorities start at 1.
      for (std::size_t i = 0; i < tree.dxf_styles.size(); ++i)
        rules += "<conditionalFormatting sqref=\"B1\"><cfRule type=\"expression\" dxfId=\"" +
                 std::to_string(i) + "\" priority=\"" + std::to_string(i + 1) +
                 "\"><formula>TRUE</formula></cfRule></conditionalFormatting>";
      auto book = test_package::one_sheet("<row r=\"1\">" + cells + "</row>", rules);
      // The relationship makes the workbook part point at the stylesheet, and the extra entry
      // supplies the part itself; both are needed.
      book.wb_rels.emplace_back("styles", "styles.xml");
      book.extra.emplace_back("xl/styles.xml", part);
      // Owns the workbook; wb and sheet below are references into it.
      const auto read = book.read();
      const auto& wb = read.workbook;
      const auto& sheet = *wb.sheet(0);
      // The first format gives the workbook's default font only.
      EXPECT_EQ(wb.styles.get(0).font, tree.xf_styles[0].font) << what;
      for (std::size_t i = 1; i < tree.xf_styles.size(); ++i)
        EXPECT_EQ(wb.styles.get(sheet.style_id(0, static_cast<std::uint32_t>(i))),
                  tree.xf_styles[i])
            << what << ", format " << i;
      ASSERT_EQ(sheet.cond_formats.size(), tree.dxf_styles.size()) << what;
      for (std::size_t i = 0; i < tree.dxf_styles.size(); ++i) {
        // The kind is a variant, and get_if gives null when the rule was read as something other
        // than an expression.
        const auto* rule = std::get_if<cellwright_model::features::cf_rule::Expression>(
            &sheet.cond_formats[i].rule.kind);
        ASSERT_NE(rule, nullptr) << what;
        EXPECT_EQ(rule->style, tree.dxf_styles[i]) << what << ", differential format " << i;
      }
      // Cases without a cellStyles section must come out empty on both sides.
      EXPECT_EQ(wb.cell_styles, tree.cell_styles) << what;
    }
  }
  // The indexed colours of the part's own order come from its palette, not the default one.
  const styles::StylesIn own =
      styles::read_styles(el("<styleSheet>" + kFonts + kColors + "</styleSheet>"), {});
  ASSERT_EQ(own.palette.size(), 64u);
  // Entry 8 is 0x081018.
  EXPECT_EQ(own.palette[8], 0x010203u * 8);
}

// A list of cell formats that gives its count goes straight into the style table as it is
// read: the reader keeps no record of the formats, and the table holds the styles the records
// make. A list without its count, or one naming fonts the part gives only after it, is kept as
// records (the second read again).
TEST(Styles, CountedFormatsAreInternedAsRead) {
  // Plays the part of the streaming caller: hands over the items section by section, calls finish
  // once the last has been added, and then interns. recorded is set when the reader kept format
  // records or asks for a second read as records; in the latter case table and ids are returned
  // without anything interned.
  const auto read = [](const std::string& inner, bool* recorded) {
    const auto root = el("<styleSheet>" + inner + "</styleSheet>");
    // The reader keeps a reference to its checkbox flags, so they outlive it.
    const std::vector<bool> no_checkboxes;
    styles::StylesReader reader(no_checkboxes, std::nullopt, std::size_t{1} << 20);
    for (std::size_t i = 0; i < root.children.size(); ++i)
      for (const auto& item : root.children[i].children) reader.add(root.children[i], i, item);
    reader.finish(root);
    *recorded = reader.xf_count() > 0 || reader.needs_records();
    cellwright_model::style::StyleTable table;
    std::vector<cellwright_model::style::StyleId> ids;
    if (!reader.needs_records()) reader.intern_into(table, ids);
    return std::pair(table, ids);
  };
  const std::string fonts =
      R"(<fonts count="3"><font><name val="A"/></font><font><b/><name val="B"/></font><font><i/><name val="C"/></font></fonts>)";
  // Four more formats after the first, the third of them a repeat of the first, to show that equal
  // formats are merged.
  const std::string xfs =
      R"(<xf fontId="1"/><xf fontId="2"><alignment wrapText="1"/></xf><xf fontId="1"/><xf fontId="0" numFmtId="10"/>)";
  bool recorded = false;
  const auto [table, ids] =
      read(fonts + "<cellXfs count=\"5\"><xf fontId=\"0\"/>" + xfs + "</cellXfs>", &recorded);
  EXPECT_FALSE(recorded);
  // There is one id per format in file order, repeats included, so a cell's s value can be used
  // directly as the index.
  ASSERT_EQ(ids.size(), 5u);
  EXPECT_EQ(table.get(0).font.name, "A");
  EXPECT_EQ(table.get(ids[1]).font.name, "B");
  EXPECT_TRUE(table.get(ids[1]).font.bold);
  EXPECT_TRUE(table.get(ids[2]).align.wrap);
  EXPECT_EQ(ids[3], ids[1]);  // equal formats share one style
  EXPECT_EQ(table.get(ids[4]).num_fmt.text(), "0.00%");
  // Five formats make four styles: font A, font B, font C with wrapping, and font A with the
  // percent format.
  EXPECT_EQ(table.size(), 4u);
  // The records the uncounted list keeps make the same table.
  const auto [again, again_ids] =
      read(fonts + "<cellXfs><xf fontId=\"0\"/>" + xfs + "</cellXfs>", &recorded);
  EXPECT_TRUE(recorded);
  EXPECT_EQ(again, table);
  EXPECT_EQ(again_ids, ids);
  // The formats arrive before the fonts they name, so the count alone isn't enough to intern them
  // on the way. Just the flag is of interest here, and the returned table is ignored.
  read("<cellXfs count=\"5\"><xf fontId=\"0\"/>" + xfs + "</cellXfs>" + fonts, &recorded);
  EXPECT_TRUE(recorded);
}

}  // namespace styles_theme_test
