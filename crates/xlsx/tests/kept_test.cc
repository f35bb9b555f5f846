// Kept package content: reading what the model does not hold, rewriting relationship ids in
// kept XML, and writing kept parts, relationships and elements back.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cellwright_model/preserved.h"
#include "cellwright_xlsx/objects.h"
#include "cellwright_xlsx/passthrough/kept.h"
#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/write.h"
#include "test_package.h"

namespace kept_test {

using cellwright_model::preserved::Preserved;
using cellwright_model::preserved::PreservedPart;
using cellwright_model::preserved::PreservedRel;
using cellwright_model::preserved::PreservedSheet;
using cellwright_model::preserved::PreservedXml;
using cellwright_xlsx::package::Bytes;
using cellwright_xlsx::package::Package;
using namespace cellwright_xlsx::passthrough;
using test_package::has_warning;
using test_package::Parts;
using test_package::zip;

// Ends in a slash so that a kind can be appended: kRelNs + "image" is a full relationship type.
// kPkgRelNs has no slash because it is used whole, as the namespace of the Relationships element.
const std::string kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const std::string kPkgRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";

// A relationships part from (id, type URI, target, external).
struct R {
  // The field order matters, since the tests fill this by position. Three values leave external
  // false; a fourth value of true makes the target external.
  std::string id, type, target;
  bool external = false;
};
// Values are pasted in without escaping, so callers must pass text that can stand inside a
// double-quoted XML attribute. TargetMode is written for external targets and left out otherwise,
// which means internal.
std::string rels_xml(const std::vector<R>& rs) {
  std::string s = "<Relationships xmlns=\"" + kPkgRelNs + "\">";
  for (const R& r : rs)
    s += "<Relationship Id=\"" + r.id + "\" Type=\"" + r.type + "\" Target=\"" + r.target + "\"" +
         (r.external ? " TargetMode=\"External\"" : "") + "/>";
  return s + "</Relationships>";
}

// Override names are passed without their leading slash, which is added here. The two built-in
// defaults give every .rels and .xml part a type; a .png or .bin part has none unless the caller
// adds an override or an extra default.
std::string content_types(const std::vector<std::pair<std::string, std::string>>& overrides,
                          const std::string& extra_defaults = "") {
  std::string s =
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" "
      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>" +
      extra_defaults;
  for (const auto& [n, t] : overrides)
    s += "<Override PartName=\"/" + n + "\" ContentType=\"" + t + "\"/>";
  return s + "</Types>";
}

// The package borrows its bytes, so they live as long as the read.
struct Reader {
  // Members are initialised in the order they are declared, so bytes must stay first and kept
  // last. The package is opened on the member, not on the parameter b, which has been moved from
  // by then.
  explicit Reader(Bytes b)
      : bytes(std::move(b)), ctx(Package::open(bytes).value()), kept(KeptReader::create(ctx)) {}
  Bytes bytes;
  cellwright_xlsx::read::Ctx ctx;
  KeptReader kept;
};

// Takes the short kind and builds the full type from it, so "image" becomes kRelNs + "image". The
// closing false marks the target as inside the package.
PreservedRel internal(std::string id, std::string kind, std::string target) {
  return PreservedRel{std::move(id), kRelNs + kind, std::move(target), false};
}

// ---- relationship ids -------------------------------------------------------------------

TEST(KeptRelIds, MapRewritesOnlyRelationshipAttributes) {
  // rId3 is left out on purpose: a case below uses it as the id that has no replacement.
  const std::map<std::string, std::string> map{{"rId1", "rId7"}, {"rId2", "rId8"}};
  // Returning nullopt says that the id has no replacement, and map_rel_ids then gives no result
  // for the whole element instead of leaving the old id in place.
  auto remap = [&](std::string_view id) -> std::optional<std::string> {
    auto it = map.find(std::string(id));
    if (it == map.end()) return std::nullopt;
    return it->second;
  };
  struct Case {
    // An out of nullopt means that the input is refused; otherwise out is the exact text expected,
    // quotes and spacing included.
    std::string in;
    std::optional<std::string> out;
  };
  // The quotes are part of the string so that it can follow xmlns:r= directly. Unlike kRelNs it
  // has no trailing slash, because this is the namespace of the attribute and not the start of a
  // relationship type.
  const std::string ns = "\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
  // Strict Open XML uses a different namespace for the same attributes, and ids under it have to
  // be replaced too.
  const std::string strict = "\"http://purl.oclc.org/ooxml/officeDocument/relationships\"";
  // An attribute is chosen by its namespace, not by its value or local name: o:id="rId1" is bound
  // to urn:other and a plain id has no namespace, so both keep rId1. A replaced attribute is
  // written anew with double quotes, which is why r:embed='rId2' becomes r:embed="rId8" while the
  // text around it, &amp; included, is copied as it stands.
  const std::vector<Case> cases = {
      // The declaration is copied, the id replaced.
      {"<picture xmlns:r=" + ns + " r:id=\"rId1\"/>",
       "<picture xmlns:r=" + ns + " r:id=\"rId7\"/>"},
      // A prefix declared outside applies inside; other namespaces and unprefixed ids stay.
      {"<a xmlns:r=" + ns +
           " xmlns:o=\"urn:other\"><b o:id=\"rId1\" id=\"rId1\" r:embed='rId2'>t &amp; u</b></a>",
       "<a xmlns:r=" + ns +
           " xmlns:o=\"urn:other\"><b o:id=\"rId1\" id=\"rId1\" r:embed=\"rId8\">t &amp; "
           "u</b></a>"},
      {"<p xmlns:s=" + strict + " s:id=\"rId2\"/>", "<p xmlns:s=" + strict + " s:id=\"rId8\"/>"},
      // Comments, character data and processing instructions are copied unchanged.
      {"<a xmlns:r=" + ns + "><!-- c --><![CDATA[<x>]]><?pi d?><b r:id=\"rId1\"></b></a>",
       "<a xmlns:r=" + ns + "><!-- c --><![CDATA[<x>]]><?pi d?><b r:id=\"rId7\"></b></a>"},
      // An id the map lacks refuses the whole element; so does damaged XML.
      {"<picture xmlns:r=" + ns + " r:id=\"rId3\"/>", std::nullopt},
      {"<picture xmlns:r=" + ns + " r:id=\"rId1\">", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(map_rel_ids(c.in, remap), c.out) << c.in;
}

// A callback that returns the id it was given turns map_rel_ids into a way of listing the ids an
// element uses, with the text left unchanged.
TEST(KeptRelIds, CollectingKeepsTheTextAndListsIdsInOrder) {
  const std::string in =
      "<a xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
      "<b r:id=\"rId2\"/><c r:id=\"rId1\"/><d r:id=\"rId2\"/>text</a>";
  std::vector<std::string> ids;
  auto out = map_rel_ids(in, [&](std::string_view id) -> std::optional<std::string> {
    ids.emplace_back(id);
    return std::string(id);
  });
  EXPECT_EQ(out, in);
  // Ids arrive in document order and repeats are reported again, so rId2 is listed twice. A caller
  // that needs each id once has to remove the duplicates itself.
  EXPECT_EQ(ids, (std::vector<std::string>{"rId2", "rId1", "rId2"}));
}

// Nesting is accepted up to 256 open elements and refused from 257 on, which bounds the work that
// deeply nested input can cause.
TEST(KeptRelIds, DepthLimit) {
  // Writes n start tags followed by n end tags, so nest(2) is <e><e></e></e> and the depth equals
  // n.
  auto nest = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "<e>";
    for (int i = 0; i < n; ++i) s += "</e>";
    return s;
  };
  auto same = [](std::string_view id) -> std::optional<std::string> { return std::string(id); };
  EXPECT_TRUE(map_rel_ids(nest(256), same));
  EXPECT_FALSE(map_rel_ids(nest(257), same));
}

// rel_id_attr looks at a single start tag, where the declaration of the prefix may be out of
// sight, so a prefixed id counts whatever the prefix is: x:id matches. A plain id does not, and
// neither does xmlns:id, which declares a prefix. The value comes back as written, with a&amp;b
// still escaped.
TEST(KeptRelIds, RelIdAttr) {
  EXPECT_EQ(rel_id_attr("<pageSetup orientation=\"portrait\" r:id=\"rId4\"/>"), "rId4");
  EXPECT_EQ(rel_id_attr("<pageSetup id=\"rId4\"/>"), std::nullopt);
  EXPECT_EQ(rel_id_attr("<pageSetup xmlns:id=\"u\" x:id='a&amp;b'>"), "a&amp;b");
  EXPECT_EQ(rel_id_attr("<pageSetup/>"), std::nullopt);
}

// ---- reading ----------------------------------------------------------------------------

TEST(KeptRead, RelsPartNames) {
  // The empty name stands for the package itself. For a part, _rels/ goes in after the last slash
  // and .rels is appended; a part at the top level has no folder to put in front.
  EXPECT_EQ(rels_part_name(""), "_rels/.rels");
  EXPECT_EQ(rels_part_name("xl/workbook.xml"), "xl/_rels/workbook.xml.rels");
  EXPECT_EQ(rels_part_name("custom.xml"), "_rels/custom.xml.rels");
}

TEST(KeptRead, RelationshipCountLimit) {
  // Builds a package holding just the relationships part. raw_rels is asked about xl/p.xml and
  // reads its relationships although that part is not there.
  auto with = [](std::size_t n, bool extra_without_id) {
    std::vector<R> rs;
    for (std::size_t i = 0; i < n; ++i)
      rs.push_back({"r" + std::to_string(i), kRelNs + "image", "media/i.png"});
    std::string x = rels_xml(rs);
    // The closing tag </Relationships> is 16 characters long, so the extra element lands just
    // before it and the XML stays well formed.
    if (extra_without_id) x.insert(x.size() - 16, "<Relationship Target=\"a\"/>");
    return zip({{"xl/_rels/p.xml.rels", x}});
  };
  {
    Reader r(with(10000, false));
    auto got = raw_rels(r.ctx, "xl/p.xml");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->size(), 10000u);
    EXPECT_EQ(got->front().target, "xl/media/i.png");
  }
  for (bool without_id : {false, true}) {
    // Both rounds hold 10001 elements: first 10001 with ids, then 10000 with ids and one without.
    // The second shows that an element lacking an Id still counts towards the limit.
    Reader r(with(without_id ? 10000 : 10001, without_id));
    auto got = raw_rels(r.ctx, "xl/p.xml");
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), "xl/_rels/p.xml.rels: too many relationships");
  }
}

// A chain of custom XML parts item0 -> item1 -> ... -> item{n}.
Bytes chain(int n) {
  // chain(16) gives 17 parts, item0 to item16, joined by 16 relationships. The last item gets no
  // relationships part, which is where the walk ends.
  Parts p;
  // Stays empty: the items all end in .xml and take their type from the default in content_types.
  std::vector<std::pair<std::string, std::string>> ov;
  for (int i = 0; i <= n; ++i) {
    const std::string name = "customXml/item" + std::to_string(i) + ".xml";
    p.emplace_back(name, "<x/>");
    if (i < n)
      p.emplace_back(
          "customXml/_rels/item" + std::to_string(i) + ".xml.rels",
          rels_xml({{"rId1", kRelNs + "customXmlProps", "item" + std::to_string(i + 1) + ".xml"}}));
  }
  p.emplace_back("[Content_Types].xml", content_types(ov));
  return zip(p);
}

TEST(KeptRead, WalkDepth) {
  // The two sides of the depth limit: 16 steps below the root part are followed, a 17th is
  // refused.
  for (int n : {16, 17}) {
    Reader r(chain(n));
    Preserved holder;
    std::unordered_set<std::string> seen;
    // error_of turns the result into an optional message, so nullopt means that the walk
    // succeeded.
    auto why = plv_base::error_of(r.kept.keep_through(
        r.ctx, holder, {internal("rId9", "customXml", "customXml/item0.xml")}, seen));
    if (n == 16) {
      EXPECT_EQ(why, std::nullopt);
      EXPECT_EQ(holder.parts.size(), 17u);
      // Just the root relationship is added to holder.rels; the 16 links between the items do not
      // show up there.
      EXPECT_EQ(holder.rels.size(), 1u);
      EXPECT_EQ(seen.size(), 17u);
      // Each part kept is taken off an allowance that the KeptReader carries from one call to the
      // next: 17 parts leave kParts - 17.
      EXPECT_EQ(r.kept.parts_left(), cellwright_xlsx::passthrough::KeptReader::kParts - 17);
    } else {
      EXPECT_EQ(why, "its relationships are nested too deeply");
      // A refused walk adds nothing, although many parts were reached before the limit. Callers
      // can therefore go on using the same holder and seen set after a failure.
      EXPECT_TRUE(holder.parts.empty());
      EXPECT_TRUE(seen.empty());
    }
  }
}

TEST(KeptRead, WalkRefusals) {
  // Most parts here set up one outcome of the walk. The image is stored as XL/Media/Image1.PNG
  // while its default type is declared for png, so finding it and its type depends on ignoring
  // case.
  Parts p = {
      {"[Content_Types].xml",
       content_types({{"a/vba.bin", "application/vnd.ms-office.vbaProject"}},
                     "<Default Extension=\"png\" ContentType=\"image/png\"/>")},
      {"XL/Media/Image1.PNG", "png"},
      {"a/ext.xml", "<x/>"},
      {"a/_rels/ext.xml.rels",
       rels_xml({{"rId1", kRelNs + "hyperlink", "http://example.com/", true}})},
      {"a/ws.xml", "<x/>"},
      {"a/_rels/ws.xml.rels", rels_xml({{"rId1", kRelNs + "Worksheet", "sheet.xml"}})},
      {"a/vba.bin", "code"},
      {"a/noext", "?"},
      {"a/two.xml", "<x/>"},
      {"a/_rels/two.xml.rels", rels_xml({{"rId1", kRelNs + "image", "/XL/Media/Image1.PNG"}})},
  };
  // One reader serves all the cases; holder and seen are made afresh for each, so that no case
  // sees parts kept by an earlier one.
  Reader r(zip(p));
  struct Case {
    PreservedRel root;
    std::optional<std::string> why;
  };
  // The message quotes the kind as the file spells it, while the comparison ignores case:
  // Worksheet is refused just as worksheet is. The worksheet root is refused for its kind even
  // though its target is not in this package, so the kind is looked at before the part. a/vba.bin
  // is refused for its content type, since its relationship kind is a permitted one.
  const std::vector<Case> cases = {
      {PreservedRel{"x", kRelNs + "image", "http://example.com/a.png", true},
       "it points outside the file"},
      {internal("x", "worksheet", "xl/worksheets/sheet1.xml"), "it refers to worksheet"},
      {internal("x", "customXml", "a/ext.xml"), "it points outside the file"},
      {internal("x", "customXml", "a/ws.xml"), "it refers to Worksheet"},
      {internal("x", "customXml", "a/vba.bin"), "a/vba.bin can hold code"},
      {internal("x", "customXml", "a/noext"), "a/noext has no content type"},
      {internal("x", "customXml", "a/gone.xml"), "a/gone.xml is missing"},
      {internal("x", "image", "XL/Media/Image1.PNG"), std::nullopt},
  };
  for (const Case& c : cases) {
    Preserved holder;
    std::unordered_set<std::string> seen;
    EXPECT_EQ(plv_base::error_of(r.kept.keep_through(r.ctx, holder, {c.root}, seen)), c.why)
        << c.root.target;
    if (!c.why) {
      ASSERT_EQ(holder.parts.size(), 1u);
      EXPECT_EQ(holder.parts[0].content_type, "image/png");
    }
  }
  // Two roots reaching the same part keep it once; a refused relationship is allowed when
  // the caller lists its kind.
  Preserved holder;
  // Root a reaches the image through a/two.xml by the name /XL/Media/Image1.PNG, and root b names
  // it xl/media/image1.png. The two spellings count as one part.
  std::unordered_set<std::string> seen;
  EXPECT_EQ(plv_base::error_of(r.kept.keep_through(r.ctx, holder,
                                                   {internal("a", "customXml", "a/two.xml"),
                                                    internal("b", "image", "xl/media/image1.png")},
                                                   seen)),
            std::nullopt);
  EXPECT_EQ(holder.parts.size(), 2u);
  // Both roots are recorded even though the second added no new part, because each is a
  // relationship that has to be written back.
  EXPECT_EQ(holder.rels.size(), 2u);
  // With worksheet on the list of permitted kinds the walk passes the relationship that stopped it
  // above. It then fails one step later, on the target a/sheet.xml, which the package lacks.
  Preserved h2;
  EXPECT_EQ(plv_base::error_of(r.kept.keep_through(
                r.ctx, h2, {internal("x", "customXml", "a/ws.xml")}, seen, {"worksheet"})),
            "a/sheet.xml is missing");
}

// ---- claiming names ---------------------------------------------------------------------

TEST(KeptWrite, Claim) {
  // One counter runs through all these claims. chart1 takes 1; customXml/item1.xml keeps its name
  // and uses no number; Item1.xml clashes with it once case is ignored and takes 2 as a suffix;
  // the image takes 3 and noext takes 4.
  cellwright_xlsx::write::KeptOut k;
  EXPECT_EQ(k.claim("xl/charts/chart1.xml"), "xl/charts/kept1.xml");
  EXPECT_EQ(k.claim("customXml/item1.xml"), "customXml/item1.xml");
  EXPECT_EQ(k.claim("CUSTOMXML/Item1.xml"), "CUSTOMXML/Item1_2.xml");
  EXPECT_EQ(k.claim("xl/media/image1.png"), "xl/media/kept3.png");
  EXPECT_EQ(k.claim("noext"), "kept4");
  // A candidate already given out is passed over.
  k.used.insert("xl/kept5.bin");
  EXPECT_EQ(k.claim("xl/a.bin"), "xl/kept6.bin");
  cellwright_xlsx::write::KeptOut full;
  // At its largest value the counter stays put instead of wrapping round to 0, so both claims end
  // with the number 4294967295.
  full.counter = UINT32_MAX;
  EXPECT_EQ(full.claim("a.x"), "kept4294967295.x");
  EXPECT_EQ(full.claim("a.x"), "kept4294967295.x");
}

TEST(KeptWrite, SheetNamesInFormulas) {
  // Names come back as the sheet is called, not as the formula spells it: the outer quotes go and
  // a doubled apostrophe becomes one. A [1] prefix points to another workbook, so it yields no
  // name, and neither does an empty name before the exclamation mark. Inside quotes a # is an
  // ordinary character, so '#Totals' is a sheet while #REF! is an error value.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"Sheet1!$A$1:$A$5", {"Sheet1"}},
      {"'My Sheet'!$B$2", {"My Sheet"}},
      {"'It''s'!A1", {"It's"}},
      {"[1]Sheet1!$A$1", {}},
      {"SUM(A!B1,'C d'!E2)", {"A", "C d"}},
      {"!A1", {}},
      {"(Sheet2!A1 Sheet3!B2)", {"Sheet2", "Sheet3"}},
      // A series whose cells were all deleted reads #REF!, which names no sheet.
      {"#REF!", {}},
      {"(#REF!,Sheet2!A1)", {"Sheet2"}},
      {"'#Totals'!A1", {"#Totals"}},
  };
  for (const auto& [f, want] : cases) EXPECT_EQ(sheet_names_in(f), want) << f;
}

// ---- whole packages ---------------------------------------------------------------------

const std::string kCustomProps =
    "<Properties "
    "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\"/>";
// The chart sheet stands between the two worksheets, and neither the sheetIds nor the relationship
// ids follow the tab order, so a test can tell position from id. The extra fileVersion attribute,
// the feature without a name and the lower-case uri are there to be dropped or normalised by the
// reader.
const std::string kWorkbook =
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<fileVersion appName=\"xl\" lastEdited=\"7\" lowestEdited=\"7\" rupBuild=\"27328\" "
    "other=\"x\"/>"
    "<sheets><sheet name=\"A\" sheetId=\"4\" r:id=\"rId1\"/><sheet name=\"Chart1\" sheetId=\"9\" "
    "state=\"hidden\" r:id=\"rId3\"/><sheet name=\"B\" sheetId=\"5\" r:id=\"rId2\"/></sheets>"
    "<extLst><ext uri=\"{b58b0392-4f1f-4190-bb64-5df3571dce5f}\" "
    "xmlns:xcalcf=\"http://schemas.microsoft.com/office/spreadsheetml/2018/calcfeatures\">"
    "<xcalcf:calcFeatures><xcalcf:feature name=\"microsoft.com:RD\"/><xcalcf:feature/>"
    "<xcalcf:feature name=\"a&amp;b\"/></xcalcf:calcFeatures></ext></extLst></workbook>";
// The r prefix is declared on the worksheet element alone, so the picture cannot be cut out and
// kept without adding that declaration. Its two relationship ids lead to the image and the printer
// settings.
const std::string kSheetA =
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"
    "<pageSetup orientation=\"landscape\" r:id=\"rId2\"/><picture r:id=\"rId1\"/></worksheet>";

// The argument is pasted in front of !$A$1:$A$3 as it stands, so it must already be quoted or
// escaped if it needs to be. The default makes the chart refer to the second worksheet.
Parts full_package(const std::string& sheet_b_chart_ref = "B") {
  const std::string chart =
      "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart>"
      "<c:ser><c:val><c:numRef><c:f>" +
      sheet_b_chart_ref +
      "!$A$1:$A$3</c:f></c:numRef></c:val></c:ser>"
      "</c:chart></c:chartSpace>";
  // Content to be kept hangs at three levels: custom properties on the package, custom XML and the
  // chart sheet on the workbook, and the image and printer settings on sheet A. The chart sheet
  // leads to a drawing and that to a chart, a chain of three parts. The printer settings hold a
  // zero byte, so their length of 8 is given explicitly; without it the string would end after
  // dev.
  return {
      {"[Content_Types].xml",
       content_types(
           {{"xl/workbook.xml",
             "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"},
            {"xl/worksheets/sheet1.xml",
             "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"},
            {"xl/worksheets/sheet2.xml",
             "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"},
            {"docProps/custom.xml",
             "application/vnd.openxmlformats-officedocument.custom-properties+xml"},
            {"customXml/itemProps1.xml",
             "application/vnd.openxmlformats-officedocument.customXmlProperties+xml"},
            {"xl/printerSettings/printerSettings1.bin",
             "application/vnd.openxmlformats-officedocument.spreadsheetml.printerSettings"},
            {"xl/chartsheets/sheet1.xml",
             "application/vnd.openxmlformats-officedocument.spreadsheetml.chartsheet+xml"},
            {"xl/drawings/drawing1.xml",
             "application/vnd.openxmlformats-officedocument.drawing+xml"},
            {"xl/charts/chart1.xml",
             "application/vnd.openxmlformats-officedocument.drawingml.chart+xml"}},
           "<Default Extension=\"png\" ContentType=\"image/png\"/>")},
      {"_rels/.rels", rels_xml({{"rId1", kRelNs + "officeDocument", "xl/workbook.xml"},
                                {"rId2", kRelNs + "custom-properties", "docProps/custom.xml"}})},
      {"docProps/custom.xml", kCustomProps},
      {"xl/workbook.xml", kWorkbook},
      {"xl/_rels/workbook.xml.rels",
       rels_xml({{"rId1", kRelNs + "worksheet", "worksheets/sheet1.xml"},
                 {"rId2", kRelNs + "worksheet", "worksheets/sheet2.xml"},
                 {"rId3", kRelNs + "chartsheet", "chartsheets/sheet1.xml"},
                 {"rId4", kRelNs + "customXml", "../customXml/item1.xml"}})},
      {"customXml/item1.xml", "<b:Sources xmlns:b=\"urn:b\"/>"},
      {"customXml/_rels/item1.xml.rels",
       rels_xml({{"rId1", kRelNs + "customXmlProps", "itemProps1.xml"}})},
      {"customXml/itemProps1.xml", "<ds:datastoreItem xmlns:ds=\"urn:ds\"/>"},
      {"xl/worksheets/sheet1.xml", kSheetA},
      {"xl/worksheets/_rels/sheet1.xml.rels",
       rels_xml({{"rId1", kRelNs + "image", "../media/image1.png"},
                 {"rId2", kRelNs + "printerSettings", "../printerSettings/printerSettings1.bin"}})},
      {"xl/media/image1.png", "\x89PNG fake"},
      {"xl/printerSettings/printerSettings1.bin", std::string("dev\0mode", 8)},
      {"xl/worksheets/sheet2.xml", test_package::sheet_xml("<sheetData/>")},
      {"xl/chartsheets/sheet1.xml", "<chartsheet xmlns=\"urn:x\"/>"},
      {"xl/chartsheets/_rels/sheet1.xml.rels",
       rels_xml({{"rId1", kRelNs + "drawing", "../drawings/drawing1.xml"}})},
      {"xl/drawings/drawing1.xml", "<wsDr/>"},
      {"xl/drawings/_rels/drawing1.xml.rels",
       rels_xml({{"rId1", kRelNs + "chart", "../charts/chart1.xml"}})},
      {"xl/charts/chart1.xml", chart},
  };
}

std::map<std::string, std::string> unzip(const Bytes& b) {
  auto pkg = Package::open(b).value();
  std::map<std::string, std::string> out;
  for (const auto& n : pkg.names()) {
    // Reads at most 1 << 26 bytes, or 64 MiB, from each part, which is far above what these
    // packages hold.
    auto bytes = pkg.read_limited(n, 1 << 26).value();
    out[n] = std::string(bytes->begin(), bytes->end());
  }
  return out;
}

TEST(KeptPackage, ReadKeepsEverythingUnmodelled) {
  auto r = cellwright_xlsx::read::read_xlsx(zip(full_package()));
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_TRUE(r->warnings.empty()) << r->warnings.front();
  const auto& wb = r->workbook;
  ASSERT_TRUE(wb.kept);
  // The package has two relationships, but the one to the workbook belongs to the model, so the
  // custom properties are what remains.
  EXPECT_EQ(wb.kept->package_rels.size(), 1u);
  std::vector<std::string> names;
  for (const auto& p : wb.kept->parts) names.push_back(p.name);
  // The order is part of what is checked: package parts first, then custom XML, then the chart
  // sheet's chain, each part followed by what it leads to. The chart sheet comes after the custom
  // XML although its relationship is listed earlier. New names are claimed on writing, so this
  // order shows in the numbers they get.
  EXPECT_EQ(names,
            (std::vector<std::string>{"docProps/custom.xml", "customXml/item1.xml",
                                      "customXml/itemProps1.xml", "xl/chartsheets/sheet1.xml",
                                      "xl/drawings/drawing1.xml", "xl/charts/chart1.xml"}));
  ASSERT_EQ(wb.kept->sheets.size(), 1u);
  // Chart1 is recorded with position 1, counted from 0 over all tabs, which puts it back between A
  // and B on writing.
  EXPECT_EQ(wb.kept->sheets[0], (PreservedSheet{"Chart1", "rId3", 1, 1}));
  ASSERT_EQ(wb.kept->xml.size(), 2u);
  // The attribute other="x" is gone: fileVersion is rebuilt from the attributes the reader knows
  // instead of being copied.
  EXPECT_EQ(wb.kept->xml[0].xml,
            "<fileVersion appName=\"xl\" lastEdited=\"7\" lowestEdited=\"7\" rupBuild=\"27328\"/>");
  // The extension is rebuilt as well: the uri comes out in upper case, the feature without a name
  // is left out, and the ampersand in a&b is escaped again.
  EXPECT_EQ(wb.kept->xml[1].xml,
            "<ext uri=\"{B58B0392-4F1F-4190-BB64-5DF3571DCE5F}\" "
            "xmlns:xcalcf=\"http://schemas.microsoft.com/office/spreadsheetml/2018/calcfeatures\">"
            "<xcalcf:calcFeatures><xcalcf:feature name=\"microsoft.com:RD\"/>"
            "<xcalcf:feature name=\"a&amp;b\"/></xcalcf:calcFeatures></ext>");
  ASSERT_EQ(wb.sheets.size(), 2u);
  const auto& a = wb.sheets[0]->kept;
  ASSERT_TRUE(a);
  ASSERT_EQ(a->xml.size(), 2u);
  // For pageSetup the kept text is just the relationship id, not the element. The orientation is
  // not part of it, and the writer joins the two again.
  EXPECT_EQ(a->xml[0], (PreservedXml{"pageSetup", "rId2"}));
  // The picture declares the worksheet's prefixes so that it stands on its own.
  EXPECT_EQ(
      a->xml[1].xml,
      "<picture xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
      "r:id=\"rId1\"/>");
  EXPECT_EQ(a->parts.size(), 2u);
  // A sheet with nothing to keep has a null kept, so code that reads it must test the pointer
  // first.
  EXPECT_FALSE(wb.sheets[1]->kept);
}

TEST(KeptPackage, RoundTrip) {
  auto r = cellwright_xlsx::read::read_xlsx(zip(full_package()));
  ASSERT_TRUE(r);
  auto written = cellwright_xlsx::write::write_xlsx(r->workbook, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(written) << written.error().display();
  auto parts = unzip(*written);
  EXPECT_EQ(parts.at("docProps/custom.xml"), kCustomProps);
  EXPECT_EQ(parts.at("customXml/item1.xml"), "<b:Sources xmlns:b=\"urn:b\"/>");
  EXPECT_EQ(parts.at("xl/printerSettings/printerSettings1.bin"), std::string("dev\0mode", 8));
  // The image is the fourth part to need a new name, after the chart sheet, the drawing and the
  // chart, hence kept4. The custom XML and printer settings keep their names and use up no
  // numbers.
  EXPECT_EQ(parts.at("xl/media/kept4.png"), "\x89PNG fake");
  // Targets are written as absolute names with a leading slash, so they hold whatever folder the
  // source part ends up in.
  EXPECT_NE(parts.at("_rels/.rels").find("Target=\"/docProps/custom.xml\""), std::string::npos);
  EXPECT_NE(
      parts.at("[Content_Types].xml").find("PartName=\"/xl/printerSettings/printerSettings1.bin\""),
      std::string::npos);
  const std::string& wbx = parts.at("xl/workbook.xml");
  EXPECT_NE(wbx.find("<fileVersion appName=\"xl\""), std::string::npos);
  EXPECT_NE(wbx.find("<extLst><ext uri=\"{B58B0392-4F1F-4190-BB64-5DF3571DCE5F}\""),
            std::string::npos);
  // The chart sheet stands between A and B, sheetIds running on.
  EXPECT_NE(wbx.find("<sheet name=\"A\" sheetId=\"1\" r:id=\"rId"), std::string::npos);
  // The ids 4, 9 and 5 of the source file are replaced by 1, 2 and 3 in tab order, with the chart
  // sheet counted among them. The search text stops at rId because the number after it is up to
  // the writer.
  const auto chart_at =
      wbx.find("<sheet name=\"Chart1\" sheetId=\"2\" state=\"hidden\" r:id=\"rId");
  const auto b_at = wbx.find("<sheet name=\"B\" sheetId=\"3\"");
  EXPECT_NE(chart_at, std::string::npos);
  EXPECT_LT(wbx.find("name=\"A\""), chart_at);
  EXPECT_LT(chart_at, b_at);
  // Kept parts outside the names that keep themselves are renamed, their relationships with them.
  // Workbook-level parts claim their names before the sheets' parts.
  EXPECT_TRUE(parts.count("xl/chartsheets/kept1.xml"));
  EXPECT_NE(parts.at("xl/drawings/_rels/kept2.xml.rels").find("Target=\"/xl/charts/kept3.xml\""),
            std::string::npos);
  const std::string& s1 = parts.at("xl/worksheets/sheet1.xml");
  // The orientation and the kept relationship id meet again in one element, under an id that may
  // differ from the rId2 that was read.
  EXPECT_NE(s1.find("<pageSetup orientation=\"landscape\" r:id=\"rId"), std::string::npos);
  EXPECT_NE(s1.find("<picture xmlns:r="), std::string::npos);

  // Read again: the same content is kept, byte for byte.
  auto again = cellwright_xlsx::read::read_xlsx(*written);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->warnings.empty()) << again->warnings.front();
  const auto& k1 = *r->workbook.kept;
  const auto& k2 = *again->workbook.kept;
  ASSERT_EQ(k1.parts.size(), k2.parts.size());
  // Parts are paired by index and compared by content, since names such as chart1.xml have changed
  // to kept3.xml in between.
  for (std::size_t i = 0; i < k1.parts.size(); ++i)
    EXPECT_EQ(*k1.parts[i].data, *k2.parts[i].data) << i;
  // The first read already brought these elements into their final form, so a second pass has to
  // leave them exactly as they are.
  EXPECT_EQ(k1.xml, k2.xml);
  ASSERT_EQ(k2.sheets.size(), 1u);
  EXPECT_EQ(k2.sheets[0].name, "Chart1");
  EXPECT_EQ(k2.sheets[0].position, 1u);
  ASSERT_TRUE(again->workbook.sheets[0]->kept);
  EXPECT_EQ(again->workbook.sheets[0]->kept->parts.size(), 2u);
}

TEST(KeptPackage, ChartSheetDroppedWhenItsSheetIsGone) {
  // B is a sheet of this workbook, so the chart sheet stays. Gone names no sheet here, so it goes.
  // [1]Gone points to another workbook and asks for no sheet in this one, so it stays.
  for (const std::string ref : {"B", "Gone", "[1]Gone"}) {
    auto r = cellwright_xlsx::read::read_xlsx(zip(full_package(ref)));
    ASSERT_TRUE(r);
    auto parts =
        unzip(*cellwright_xlsx::write::write_xlsx(r->workbook, cellwright_xlsx::XlsxKind::Xlsx));
    const bool kept = ref != "Gone";
    EXPECT_EQ(parts.at("xl/workbook.xml").find("Chart1") != std::string::npos, kept) << ref;
    // Counts by folder because the parts are renamed on writing. The prefixes also match the _rels
    // folders below them, so a relationships part left behind would be noticed too.
    std::size_t chart_parts = 0;
    for (const auto& [n, _] : parts)
      if (n.starts_with("xl/charts/") || n.starts_with("xl/chartsheets/") ||
          n.starts_with("xl/drawings/"))
        ++chart_parts;
    EXPECT_EQ(chart_parts, kept ? 5u : 0u) << ref;  // three parts and two relationships parts
    // The custom XML reached from elsewhere is written either way.
    EXPECT_TRUE(parts.count("customXml/item1.xml"));
  }
  // A worksheet renamed to the chart sheet's name takes its place.
  auto r = cellwright_xlsx::read::read_xlsx(zip(full_package()));
  ASSERT_TRUE(r);
  // The sheet is copied, renamed and put back in the list, so the Sheet object that was read keeps
  // its name.
  auto copy = std::make_shared<cellwright_model::sheet::Sheet>(*r->workbook.sheets[1]);
  copy->name = "CHART1";
  r->workbook.sheets[1] = copy;
  auto parts =
      unzip(*cellwright_xlsx::write::write_xlsx(r->workbook, cellwright_xlsx::XlsxKind::Xlsx));
  // The search is case-sensitive and includes the quotes, so the worksheet's own name, CHART1,
  // cannot satisfy it.
  EXPECT_EQ(parts.at("xl/workbook.xml").find("\"Chart1\""), std::string::npos);
}

TEST(KeptPackage, WarningsForWhatCannotBeKept) {
  struct Case {
    std::string name;
    // Edits one fresh copy of the full package, so that the cases do not affect each other.
    std::function<void(Parts&)> change;
    std::vector<std::string> warnings;
  };
  // Overwrites the text of the part with this exact name. A name that is not in the package
  // changes nothing, so a misspelt one would leave the package intact.
  auto replace = [](Parts& p, const std::string& name, const std::string& text) {
    for (auto& [n, t] : p)
      if (n == name) t = text;
  };
  const std::vector<Case> cases = {
      {"external custom xml",
       [&](Parts& p) {
         replace(p, "customXml/_rels/item1.xml.rels",
                 rels_xml({{"rId1", kRelNs + "customXmlProps", "file:///x.xml", true}}));
       },
       {"customXml part customXml/item1.xml was dropped: it points outside the file"}},
      {"missing picture relationship",
       [&](Parts& p) {
         std::string s = kSheetA;
         // r:id="rId1" is 11 characters long, so exactly that attribute is exchanged. The sheet
         // has no relationship called rId9.
         s.replace(s.find("r:id=\"rId1\""), 11, "r:id=\"rId9\"");
         replace(p, "xl/worksheets/sheet1.xml", s);
       },
       {"sheet \"A\": picture were dropped: it refers to a missing relationship"}},
      {"damaged sheet",
       [&](Parts& p) {
         // The last 20 characters are the 12 of </worksheet> and the final 8 of the picture, so
         // the XML breaks off inside a tag after r:id=. The workbook must still be read, with a
         // warning for the sheet.
         replace(p, "xl/worksheets/sheet1.xml", kSheetA.substr(0, kSheetA.size() - 20));
       },
       {"sheet \"A\": controls and embedded objects could not be read and were dropped"}},
      {"printer settings without content type",
       [&](Parts& p) {
         // The .bin part loses its override and there is no default for its extension, so the
         // printer settings are left without a type. The image still has the png default, so it is
         // not reported.
         replace(p, "[Content_Types].xml",
                 content_types({{"docProps/custom.xml", "application/x"},
                                {"customXml/itemProps1.xml", "application/x"}},
                               "<Default Extension=\"png\" ContentType=\"image/png\"/>"));
       },
       {"sheet \"A\": printer settings were dropped: xl/printerSettings/printerSettings1.bin has "
        "no content type"}},
      {"no content types",
       [&](Parts& p) { replace(p, "[Content_Types].xml", "<Types"); },
       {"chart sheet \"Chart1\" was skipped and is not kept on save"}},
      {"strict",
       [&](Parts& p) {
         // The Strict type on the workbook relationship is enough for the reader to treat the file
         // as Strict, even though the other parts still use the usual namespaces.
         replace(
             p, "_rels/.rels",
             rels_xml(
                 {{"rId1", "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument",
                   "xl/workbook.xml"}}));
       },
       {"chart sheet \"Chart1\" was skipped and is not kept on save",
        "unmodelled content of a Strict Open XML workbook (custom XML, links, "
        "controls\xE2\x80\xA6) is not kept on "
        "save"}},
  };
  for (const Case& c : cases) {
    Parts p = full_package();
    c.change(p);
    auto r = cellwright_xlsx::read::read_xlsx(zip(p));
    ASSERT_TRUE(r) << c.name;
    for (const auto& w : c.warnings)
      EXPECT_TRUE(has_warning(r->warnings, w)) << c.name << ": " << w;
    // Counting the warnings about lost content catches any extra one that a case does not list.
    // Warnings with neither phrase are left out of the count.
    std::size_t ours = 0;
    for (const auto& w : r->warnings)
      if (w.find("dropped") != std::string::npos || w.find("kept on save") != std::string::npos)
        ++ours;
    EXPECT_EQ(ours, c.warnings.size()) << c.name;
  }
}

}  // namespace kept_test

namespace kept_test {

TEST(KeptPackage, ChartSheetFollowsARenameOfItsSheet) {
  struct Case {
    std::string ref;      // the chart's reference to sheet B, as the file has it
    std::string written;  // its formula after B is renamed, none when the chart sheet goes
  };
  // The second case shows that the match ignores case and existing quotes: 'b' is found as B, and
  // the new name is quoted because it contains a space. In the third the formula becomes
  // B!$A$1,(B!$A$1:$A$3, whose bracket is not closed.
  const std::vector<Case> cases = {
      {"B", "<c:f>'New B'!$A$1:$A$3</c:f>"},
      {"'b'", "<c:f>'New B'!$A$1:$A$3</c:f>"},
      // A formula that names B but does not parse cannot follow: the chart sheet is left out
      // and the save counts it.
      {"B!$A$1,(B", ""},
  };
  for (const Case& c : cases) {
    Parts p = full_package(c.ref);
    auto r = cellwright_xlsx::read::read_xlsx(zip(p));
    ASSERT_TRUE(r) << c.ref;
    ASSERT_TRUE(r->workbook.kept);
    auto& wb = r->workbook;
    auto renamed = std::make_shared<cellwright_model::sheet::Sheet>(*wb.sheets[1]);
    renamed->name = "New B";
    wb.sheets[1] = renamed;
    // The worksheet has its new name but the chart still says B, so for the moment the chart sheet
    // counts as left out. This shows that renaming the sheet alone is not enough: rename_sheet has
    // to be called on the kept content as well.
    EXPECT_EQ(cellwright_xlsx::write::left_out(wb).chart_sheets, 1u) << c.ref;
    // A null result means that nothing had to change, so the present kept content must stay in
    // place and not be overwritten with null.
    if (auto k = cellwright_xlsx::passthrough::rename_sheet(*wb.kept, "B", "New B")) wb.kept = k;
    // Once the formula follows the rename, the count drops to 0. For the formula that does not
    // parse it remains 1, which agrees with the chart sheet missing from the file written below.
    EXPECT_EQ(cellwright_xlsx::write::left_out(wb).chart_sheets, c.written.empty() ? 1u : 0u)
        << c.ref;
    auto parts = unzip(*cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx));
    EXPECT_EQ(parts.at("xl/workbook.xml").find("Chart1") != std::string::npos,
              !c.written.empty())
        << c.ref;
    if (!c.written.empty()) {
      std::string chart;
      // The chart is looked up by folder because its file name is chosen on writing; a
      // relationships part would match the folder too, so those are skipped.
      for (const auto& [n, t] : parts)
        if (n.starts_with("xl/charts/") && !n.ends_with(".rels")) chart = t;
      EXPECT_NE(chart.find(c.written), std::string::npos) << chart;
    }
  }
  // A rename of a sheet the charts do not name changes nothing.
  auto r = cellwright_xlsx::read::read_xlsx(zip(full_package()));
  ASSERT_TRUE(r);
  // A is a real sheet, but the chart refers to B, so there is nothing to rewrite and null is
  // returned instead of an unchanged copy.
  EXPECT_EQ(cellwright_xlsx::passthrough::rename_sheet(*r->workbook.kept, "A", "Z"), nullptr);
}

}  // namespace kept_test
