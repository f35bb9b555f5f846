/*
 * Builds zip archives in memory, some with header bytes patched afterwards, and checks each layer
 * that reads them. The zip tests cover opening the directory, reading entries and the limits on
 * inflated size; the package tests cover part paths, relationships, slide order, shapes and theme
 * lookups on top of that. A package refers to the archive bytes without owning them, so Opened
 * keeps both together. Deck supplies a default presentation whose parts a test replaces before
 * calling zip.
 */
#include <gtest/gtest.h>

#include <memory>

#include "deck.h"
#include "fixtures.h"
#include "plv_pptx_tc/package.h"

namespace package_test {

namespace z = plv_pptx_tc::zip;
namespace p = plv_pptx_tc::package;
using tc_fixtures::zip_of;

// An empty result means the archive opened, which is how the table below marks its good cases.
std::string opened_error(const std::string& bytes) {
  auto r = z::Zip::open(bytes);
  return r.ok() ? "" : r.error();
}

TEST(ZipOpen, DirectoryDamageHasItsMessage) {
  const std::string good = zip_of({{"a.xml", "<a/>"}});
  std::string bad_signature = good;
  bad_signature[good.find("PK\x01\x02")] = 'X';
  std::string bad_offset = good;
  // Without a comment the end record is the last 22 bytes, and the directory's offset is the
  // 32-bit field 16 bytes into it. The new value lies far beyond the archive.
  tc_fixtures::put32(bad_offset, bad_offset.size() - 22 + 16, 0xFFFFFF00u);
  std::string cut_entry = good;
  tc_fixtures::put16(cut_entry, cut_entry.find("PK\x01\x02") + 28, 0xFFFF);  // a name past the end
  // The end record alone has its signature but 14 of its 22 bytes, so it counts as truncated and
  // not as missing. A comment of 65535 bytes is the longest its 16-bit length allows; the search
  // for the end record must then reach back 22 + 65535 = 65557 bytes.
  struct Case {
    std::string name, bytes, error;
  } cases[] = {
      {"empty", "", "not a zip file: no end of central directory"},
      {"text", "hello, this is not a zip file at all",
       "not a zip file: no end of central directory"},
      {"end record alone", std::string("PK\x05\x06", 4) + std::string(10, '\0'), "truncated zip"},
      {"header signature", bad_signature, "damaged zip central directory"},
      {"directory past the end", bad_offset, "damaged zip central directory"},
      {"header cut off", cut_entry, "truncated zip"},
      {"no entries", zip_of({}), ""},
      {"long comment", zip_of({{"a.xml", "<a/>"}}, std::string(65535, 'c')), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(opened_error(c.bytes), c.error) << c.name;
}

TEST(ZipRead, EntriesAndTheirFailures) {
  std::string bad_method = zip_of({{"m.bin", "data", false}});
  // Offset 10 of a directory header is the compression method. The local header is left alone, so
  // the expected message with 12 shows that the directory's value is the one used.
  tc_fixtures::put16(bad_method, bad_method.find("PK\x01\x02") + 10, 12);
  std::string bad_local = zip_of({{"l.bin", "data", false}});
  bad_local[0] = 'X';
  std::string truncated = zip_of({{"t.bin", "data", false}});
  // Offset 20 holds the compressed size; 1000 bytes would run past the end of this small archive.
  tc_fixtures::put32(truncated, truncated.find("PK\x01\x02") + 20, 1000);
  std::string garbage = zip_of({{"g.bin", "\xFF\xFF\xFF\xFF", false}});
  // Marks the stored bytes as deflated. The low bits of 0xFF announce a block type that deflate
  // reserves, so inflating fails at once.
  tc_fixtures::put16(garbage, garbage.find("PK\x01\x02") + 10, 8);
  // A missing entry is a success without data, so it has neither data nor error here, while a
  // damaged one is a failure. With a claimed size of 0 an entry may still inflate to 1026 bytes;
  // the last row, one byte longer, fails.
  struct Case {
    std::string name, bytes, entry;
    std::optional<std::string> data;
    std::string error;
  } cases[] = {
      {"stored", zip_of({{"ppt/a.xml", "stored", false}}), "ppt/a.xml", "stored", ""},
      {"deflated", zip_of({{"ppt/a.xml", std::string(5000, 'x')}}), "ppt/a.xml",
       std::string(5000, 'x'), ""},
      {"letter case", zip_of({{"PPT/Presentation.XML", "p", false}}), "ppt/presentation.xml", "p",
       ""},
      {"missing", zip_of({{"a", "p", false}}), "b", std::nullopt, ""},
      {"method", bad_method, "m.bin", std::nullopt,
       "m.bin: compression method 12 is not supported"},
      {"local header", bad_local, "l.bin", std::nullopt, "l.bin: damaged local header"},
      {"truncated", truncated, "t.bin", std::nullopt, "t.bin: truncated"},
      {"size claim 0", zip_of({{"z.bin", std::string(1026, 'a'), true, 0}}), "z.bin",
       std::string(1026, 'a'), ""},
      {"past the claim", zip_of({{"z.bin", std::string(1027, 'a'), true, 0}}), "z.bin",
       std::nullopt, "z.bin: does not inflate: more than 1026 bytes"},
  };
  for (const auto& c : cases) {
    auto zip = z::Zip::open(c.bytes);
    ASSERT_TRUE(zip.ok()) << c.name;
    auto r = zip->read(c.entry);
    if (!c.error.empty()) {
      ASSERT_FALSE(r.ok()) << c.name;
      EXPECT_EQ(r.error(), c.error) << c.name;
      continue;
    }
    ASSERT_TRUE(r.ok()) << c.name << ": " << r.error();
    EXPECT_EQ(r.value(), c.data) << c.name;
  }
  // Invalid deflate data names the decompressor's complaint.
  auto zip = z::Zip::open(garbage);
  ASSERT_TRUE(zip.ok());
  auto r = zip->read("g.bin");
  ASSERT_FALSE(r.ok());
  // The tail of the message comes from the decompressor, so just the start is compared: rfind with
  // position 0 is a prefix test.
  EXPECT_EQ(r.error().rfind("g.bin: does not inflate: ", 0), 0u) << r.error();
}

TEST(ZipRead, ABombStopsAtThePartCapWhateverItsClaim) {
  // 100 MiB of zeros deflate to about 100 KiB; the directory claims 4 GiB - 1.
  const std::string bomb =
      zip_of({{"bomb.xml", std::string(100u << 20, '\0'), true, 0xFFFFFFFFll}});
  auto zip = z::Zip::open(bomb);
  ASSERT_TRUE(zip.ok());
  auto r = zip->read("bomb.xml");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(),
            "bomb.xml: does not inflate: more than " + std::to_string(z::kMaxPartBytes) + " bytes");
}

TEST(ZipRead, AllPartsTogetherStayUnderTheDeckBudget) {
  // A part of 63 MiB, under the part cap, read again and again: the reads of
  // one deck together stop at 512 MiB.
  const std::string deck = zip_of({{"p", std::string(63u << 20, 'a')}});
  auto zip = z::Zip::open(deck);
  ASSERT_TRUE(zip.ok());
  // Eight reads use 8 * 63 = 504 MiB and leave 8 MiB of the budget, too little for a ninth.
  // Reading the same entry again counts in full, and the tally stays with the Zip between calls.
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(zip->read("p").ok()) << i;
  auto last = zip->read("p");
  ASSERT_FALSE(last.ok());
  EXPECT_EQ(last.error().rfind("p: does not inflate: more than ", 0), 0u) << last.error();
}

TEST(PackageResolve, PartPaths) {
  // The file name of base is dropped before target is applied, and a leading slash starts again at
  // the root. Empty and single-dot segments vanish. In the fifth row the first .. removes ppt and
  // the other two have nothing left to remove, so x remains.
  struct Case {
    std::string base, target, path;
  } cases[] = {
      {"ppt/slides/slide1.xml", "../media/image1.png", "ppt/media/image1.png"},
      {"ppt/slides/slide3.xml", "../charts/chart7.xml", "ppt/charts/chart7.xml"},
      {"ppt/slides/slide1.xml", "/ppt/x.xml", "ppt/x.xml"},
      {"ppt/slides/slide1.xml", "a//b/./c", "ppt/slides/a/b/c"},
      {"ppt/slide.xml", "../../../x", "x"},
      {"top.xml", "a.xml", "a.xml"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(p::resolve(c.base, c.target), c.path) << c.base << " " << c.target;
}

// The package borrows its bytes: the test keeps them beside it.
struct Opened {
  // Held on the heap so that the characters keep their address when an Opened is moved; a short
  // string held directly could take its characters along to a new address.
  std::unique_ptr<std::string> bytes;
  // Declared after bytes, so it is destroyed before the bytes it refers to.
  std::optional<p::Package> pkg;
  const p::Package* operator->() const { return &*pkg; }
};

Opened package_of(std::string bytes) {
  Opened o{std::make_unique<std::string>(std::move(bytes)), std::nullopt};
  // Opens the copy that o owns, not the parameter, whose contents have been moved away.
  auto zip = z::Zip::open(*o.bytes);
  EXPECT_TRUE(zip.ok());
  o.pkg.emplace(std::move(zip.value()));
  return o;
}

TEST(PackageSlides, ListedInOrderSkippingBrokenEntries) {
  tc_deck::Deck deck;
  // The second slide's relationship goes missing: the third moves up.
  deck.parts["ppt/_rels/presentation.xml.rels"] =
      tc_deck::rels_xml({{"rId10", "slide", "slides/slide1.xml", ""},
                         {"rId12", "slide", "/ppt/slides/slide3.xml", ""}});
  const Opened pkg = package_of(deck.zip({{}, {}, {}}));
  auto slides = pkg->slides();
  ASSERT_TRUE(slides.ok());
  // The absolute target of rId12 comes out without its leading slash, in the same form as the
  // relative one.
  EXPECT_EQ(slides.value(),
            (std::vector<std::string>{"ppt/slides/slide1.xml", "ppt/slides/slide3.xml"}));

  tc_deck::Deck empty;
  empty.parts["ppt/presentation.xml"] = "<p:presentation/>";
  // The package is a temporary that ends with this statement, so the result has to stand without
  // it.
  auto none = package_of(empty.zip({}))->slides();
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error(), "the presentation lists no slides");
  auto missing = package_of(zip_of({}))->slides();
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "the deck has no ppt/presentation.xml");
  auto broken = package_of(zip_of({{"ppt/presentation.xml", "<p:presentation"}}))->slides();
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error(), "ppt/presentation.xml: an unterminated tag");
}

TEST(PackageShapes, WhatEachShapeCarries) {
  tc_deck::Deck deck;
  deck.parts["ppt/tags/tag1.xml"] = tc_deck::tags_xml("TC-7");
  deck.parts["ppt/tags/tag2.xml"] =
      "<p:tagLst><p:tag name=\"THINKCELLSHAPEDONOTDELETE\"/><p:tag "
      "name=\"THINKCELLSHAPEDONOTDELETE\" val=\"late\"/></p:tagLst>";
  // Seven shapes are expected from this tree. Groups are not listed themselves but are searched,
  // and of an AlternateContent the Choice is taken and the Fallback skipped. The p:sp without
  // non-visual properties is left out.
  const std::string shapes =
      tc_deck::text_shape(2, "Title", "Sales &amp; more", "rId1") +
      "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"3\" name=\"Group\"/></p:nvGrpSpPr>"
      "<mc:AlternateContent><mc:Choice><p:grpSp>" +
      tc_deck::text_shape(4, "Inner", "in choice") + "</p:grpSp></mc:Choice><mc:Fallback>" +
      tc_deck::text_shape(5, "Fallback", "never") +
      "</mc:Fallback></mc:AlternateContent></p:grpSp>"
      "<p:pic><p:nvPicPr><p:cNvPr id=\"99999999999\" name=\"Picture\"/></p:nvPicPr></p:pic>"
      "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"7\" name=\"Chart "
      "7\"/><p:nvPr><p:custDataLst>"
      "<p:tags "
      "r:id=\"rId2\"/></p:custDataLst></p:nvPr></p:nvGraphicFramePr><a:graphic><a:graphicData>"
      "<c:chart r:id=\"rId3\"/></a:graphicData></a:graphic></p:graphicFrame>"
      "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"8\" "
      "name=\"Object\"/></p:nvGraphicFramePr><a:graphic>"
      "<a:graphicData><p:oleObj progId=\"TCLayout.ActiveDocument.1\" "
      "r:id=\"rId4\"/></a:graphicData></a:graphic></p:graphicFrame>"
      "<p:sp><p:spPr/></p:sp>"
      "<p:sp><p:nvSpPr><p:cNvPr id=\"9\" "
      "name=\"Two\"/></p:nvSpPr><p:txBody><a:p><a:r><a:t>a</a:t></a:r><a:r><a:t>b</a:t></a:r></"
      "a:p><a:p/><a:p><a:t>c</a:t></a:p></p:txBody></p:sp>"
      "<p:sp><p:nvSpPr><p:cNvPr id=\"10\" "
      "name=\"Empty\"/></p:nvSpPr><p:txBody><a:bodyPr/></p:txBody></p:sp>";
  const Opened pkg =
      package_of(deck.zip({{shapes,
                            {{"rId1", "tags", "../tags/tag1.xml", ""},
                             {"rId2", "tags", "../tags/tag2.xml", ""},
                             {"rId3", "chart", "../charts/chart3.xml", ""},
                             {"rId4", "oleObject", "../embeddings/oleObject1.bin", ""}}}}));
  auto r = pkg->shapes("ppt/slides/slide1.xml");
  ASSERT_TRUE(r.ok()) << r.error();
  const auto& s = r.value();
  ASSERT_EQ(s.size(), 7u);
  EXPECT_EQ(s[0].name, "Title");
  EXPECT_EQ(s[0].id, 2u);
  EXPECT_EQ(s[0].tag, "TC-7");
  EXPECT_EQ(s[0].text, "Sales & more");
  EXPECT_EQ(s[1].name, "Inner");
  EXPECT_EQ(s[2].name, "Picture");
  // The id 99999999999 does not fit in 32 bits and reads as 0, but the shape is still listed.
  EXPECT_EQ(s[2].id, 0u);
  EXPECT_FALSE(s[2].text || s[2].chart || s[2].ole || s[2].tag);
  EXPECT_EQ(s[3].chart, "ppt/charts/chart3.xml");
  EXPECT_FALSE(s[3].tag.has_value());  // the first matching tag has no value
  ASSERT_TRUE(s[4].ole.has_value());
  EXPECT_EQ(s[4].ole->first, "TCLayout.ActiveDocument.1");
  EXPECT_EQ(s[4].ole->second, "ppt/embeddings/oleObject1.bin");
  // Runs of a paragraph are joined directly and paragraphs by a newline, so the empty middle
  // paragraph yields two newlines in a row. The next shape has a text body without paragraphs,
  // giving an empty text, whereas the picture has no text at all.
  EXPECT_EQ(s[5].text, "ab\n\nc");
  EXPECT_EQ(s[6].text, "");

  // A slide without a shape tree is an error, not an empty list.
  auto no_tree = package_of(zip_of({{"ppt/slides/s.xml", "<p:sld><p:cSld/></p:sld>"}}))
                     ->shapes("ppt/slides/s.xml");
  ASSERT_FALSE(no_tree.ok());
  EXPECT_EQ(no_tree.error(), "ppt/slides/s.xml has no shape tree");
}

TEST(PackageRels, ExternalTargetsStayAsWritten) {
  const std::string bytes =
      zip_of({{"ppt/slides/_rels/slide1.xml.rels",
               tc_deck::rels_xml({{"rId1", "hyperlink", "https://example.com/a/../b", "External"},
                                  {"rId2", "image", "../media/image1.png", ""},
                                  {"rId2", "x", "ignored", ""}})},
              {"_rels/.rels",
               tc_deck::rels_xml({{"rId1", "officeDocument", "ppt/presentation.xml", ""}})}});
  const Opened pkg = package_of(bytes);
  EXPECT_EQ(pkg->rel_target("ppt/slides/slide1.xml", "rId1"), "https://example.com/a/../b");
  // Of two relationships with the same id the first wins; the later one, with the target ignored,
  // has no effect. Internal targets are resolved against the folder of the source part.
  EXPECT_EQ(pkg->rel_target("ppt/slides/slide1.xml", "rId2"), "ppt/media/image1.png");
  EXPECT_EQ(pkg->rel_of_kind("ppt/slides/slide1.xml", "image"), "ppt/media/image1.png");
  // An empty source name stands for the package itself, whose relationships are in _rels/.rels.
  EXPECT_EQ(pkg->rel_of_kind("", "officeDocument"), "ppt/presentation.xml");
  EXPECT_FALSE(pkg->rel_target("ppt/slides/slide2.xml", "rId1").has_value());
  EXPECT_TRUE(pkg->rels("nothing/here.xml").empty());
}

TEST(PackageTheme, ColoursAliasesAndMinorFont) {
  tc_deck::Deck deck;
  const Opened pkg = package_of(deck.zip({{}}));
  const auto colours = pkg->theme_colours("ppt/slides/slide1.xml");
  // The last four entries are aliases: bg1 and bg2 repeat lt1 and lt2, tx1 and tx2 repeat dk1 and
  // dk2.
  const std::map<std::string, std::string> expected{
      {"dk1", "#000000"},     {"lt1", "#FFFFFF"},     {"dk2", "#44546A"}, {"lt2", "#E7E6E6"},
      {"accent1", "#FF0000"}, {"accent2", "#ED7D31"}, {"bg1", "#FFFFFF"}, {"tx1", "#000000"},
      {"bg2", "#E7E6E6"},     {"tx2", "#44546A"}};
  EXPECT_EQ(colours, expected);
  EXPECT_EQ(pkg->minor_font("ppt/slides/slide1.xml"), "Calibri");

  // A master without a colour map gets the four usual aliases; its own map
  // can name others.
  tc_deck::Deck plain;
  plain.master = "<p:sldMaster/>";
  EXPECT_EQ(package_of(plain.zip({{}}))->theme_colours("ppt/slides/slide1.xml"), expected);
  tc_deck::Deck swapped;
  // This map swaps light and dark: bg1 now takes dk1, #000000. The alias hl names a colour the
  // theme lacks and is dropped, and bg2 is absent because the usual aliases do not fill gaps in a
  // map that exists.
  swapped.master = "<p:sldMaster><p:clrMap bg1=\"dk1\" tx1=\"lt1\" hl=\"nope\"/></p:sldMaster>";
  const auto dark = package_of(swapped.zip({{}}))->theme_colours("ppt/slides/slide1.xml");
  EXPECT_EQ(dark.at("bg1"), "#000000");
  EXPECT_EQ(dark.at("tx1"), "#FFFFFF");
  EXPECT_FALSE(dark.count("hl"));
  EXPECT_FALSE(dark.count("bg2"));

  // A slide without a layout has no theme.
  const Opened bare = package_of(zip_of({{"ppt/slides/slide1.xml", tc_deck::slide_xml("")}}));
  EXPECT_TRUE(bare->theme_colours("ppt/slides/slide1.xml").empty());
  EXPECT_FALSE(bare->minor_font("ppt/slides/slide1.xml").has_value());
}

}  // namespace package_test

namespace package_test {

// The size and the last name together show that a long flat list comes back in full and ends with
// the shape written last.
TEST(PackageShapes, TenThousandShapesAreListedAndSearched) {
  std::string shapes;
  for (int i = 0; i < 10000; ++i)
    shapes += tc_deck::text_shape(i + 2, "s" + std::to_string(i), "t");
  tc_deck::Deck deck;
  const std::string bytes = deck.zip({{shapes, {}}});
  const Opened pkg = package_of(bytes);
  auto r = pkg->shapes("ppt/slides/slide1.xml");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->size(), 10000u);
  EXPECT_EQ(r->back().name, "s9999");
}

}  // namespace package_test
