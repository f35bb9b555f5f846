// Format sniffing, the OpenDocument mimetype test and binary-workbook recognition.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cellwright_xlsx/ods.h"
#include "cellwright_xlsx/sniff.h"
#include "cellwright_xlsx/xlsb.h"
#include "cfb_fixture.h"
#include "test_package.h"

namespace sniff_test {

using Bytes = std::vector<std::uint8_t>;
namespace xlsb = cellwright_xlsx::xlsb;

using test_package::bytes;

// Also the base for the near misses below, which add or remove one character.
const std::string kOdsType = "application/vnd.oasis.opendocument.spreadsheet";

// The namespace matters: the metadata reader refuses a Types root that lacks it.
std::string types(const std::string& body) {
  return "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">" + body +
         "</Types>";
}

// The wrapper is the same for any relationships part, so it also serves for the one belonging to
// xl/workbook.bin further down.
std::string root_rels(const std::string& body) {
  return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
         body + "</Relationships>";
}

// The extra text goes directly after the closing quote of Target, so it must begin with a space.
// Nothing is escaped.
std::string doc_rel(const std::string& id, const std::string& target,
                    const std::string& extra = "") {
  return "<Relationship Id=\"" + id +
         "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "officeDocument\" Target=\"" +
         target + "\"" + extra + "/>";
}

// Part names here start with a slash while relationship targets below do not, and the two must
// still be matched to each other.
const std::string kBinType =
    "<Override PartName=\"/xl/workbook.bin\" ContentType=\"application/vnd.ms-excel.main\"/>";

// Called without arguments this gives a package that is recognised as a binary workbook. Tests
// replace the content types or the relationships to see which changes stop that.
Bytes binary_workbook(const std::string& type_body = kBinType,
                      const std::string& rel_body = doc_rel("rId1", "xl/workbook.bin")) {
  return test_package::zip({{"[Content_Types].xml", types(type_body)},
                            {"_rels/.rels", root_rels(rel_body)},
                            {"xl/workbook.bin", "\x83\x01\x00"}});
}

// Signatures and byte order marks are tested ahead of the control byte count. The UTF-16 samples
// contain zero bytes, and the UTF-8 one has 2 control bytes in 5, yet all are text because of
// their marks.
TEST(Sniff, TextAndBinaryByTheFirstBytes) {
  struct Case {
    Bytes in;
    std::uint8_t want;
  };
  // Tab, line feed, vertical tab, form feed and carriage return do not count as control bytes, or
  // the sample with 6 of them in 12 bytes would fail. The compound signature needs all 8 bytes.
  // With 7 it is judged as text and fails, since 0x11 and 0x1A are 2 control bytes in 7. Four ZIP
  // bytes followed by junk still give the xlsx answer.
  std::vector<Case> cases = {
      {{}, cellwright_xlsx::kSniffUnknown},
      {bytes("a"), cellwright_xlsx::kSniffText},
      {Bytes{0}, cellwright_xlsx::kSniffUnknown},
      {Bytes{0xFF, 0xFE, 'A', 0, ',', 0}, cellwright_xlsx::kSniffText},
      {Bytes{0xFE, 0xFF, 0, 'A'}, cellwright_xlsx::kSniffText},
      {Bytes{0xEF, 0xBB, 0xBF, 0x01, 0x02}, cellwright_xlsx::kSniffText},
      {bytes("a,b\r\n\t1,2\f\v\n"), cellwright_xlsx::kSniffText},
      {Bytes{0x50, 0x4B}, cellwright_xlsx::kSniffText},  // too short for a signature
      {Bytes{0x50, 0x4B, 0x03, 0x04, 1, 2, 3, 4, 5}, cellwright_xlsx::kSniffXlsx},
      {Bytes{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 0, 0}, cellwright_xlsx::kSniffCompound},
      {Bytes{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A}, cellwright_xlsx::kSniffUnknown},
  };
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(cellwright_xlsx::sniff(cases[i].in), cases[i].want) << "case " << i;
}

TEST(Sniff, ControlBytesOneInTwentyAtMost) {
  // The limit lies between these counts: 204 times 20 is 4080, within 4096, while 205 times 20 is
  // 4100, beyond it.
  for (const auto& [bells, want] : {std::pair{204, cellwright_xlsx::kSniffText},
                                    std::pair{205, cellwright_xlsx::kSniffUnknown}}) {
    Bytes b(4096, 'x');
    // A step of 19 gives each bell its own position, and the last, 204 times 19 or 3876, still
    // fits in the buffer.
    for (int i = 0; i < bells; ++i) b[static_cast<std::size_t>(i) * 19] = 0x07;
    EXPECT_EQ(cellwright_xlsx::sniff(b), want) << bells;
  }
  // Only the first 4096 bytes are examined, so a zero at 5000 goes unnoticed and one at 4095, the
  // last byte looked at, does not. A single zero is enough to reject, although it is far below one
  // in twenty.
  Bytes late(6000, 'x');
  late[5000] = 0;
  EXPECT_EQ(cellwright_xlsx::sniff(late), cellwright_xlsx::kSniffText);
  late[4095] = 0;
  EXPECT_EQ(cellwright_xlsx::sniff(late), cellwright_xlsx::kSniffUnknown);
  Bytes high(100, 0xE9);  // bytes from 128 up are not control bytes
  // One such byte in 100 stays within the limit whether or not 127 is counted.
  high[0] = 127;
  EXPECT_EQ(cellwright_xlsx::sniff(high), cellwright_xlsx::kSniffText);
}

TEST(Sniff, ZipPackagesByTheirContent) {
  const Bytes ods = test_package::zip({{"mimetype", kOdsType}, {"content.xml", "<x/>"}});
  EXPECT_TRUE(cellwright_xlsx::ods::has_mimetype(ods));
  EXPECT_EQ(cellwright_xlsx::sniff(ods), cellwright_xlsx::kSniffOds);
  // The mimetype entry may sit anywhere in the archive.
  EXPECT_EQ(cellwright_xlsx::sniff(test_package::zip({{"content.xml", "<x/>"}, {"mimetype", kOdsType}})),
            cellwright_xlsx::kSniffOds);
  // The type must match exactly. A ZIP file with any of these falls back to the xlsx answer
  // instead of being rejected.
  for (const std::string& other : {kOdsType + "x", kOdsType.substr(1), std::string("application/vnd.oasis.opendocument.text")}) {
    const Bytes b = test_package::zip({{"mimetype", other}});
    EXPECT_FALSE(cellwright_xlsx::ods::has_mimetype(b)) << other;
    EXPECT_EQ(cellwright_xlsx::sniff(b), cellwright_xlsx::kSniffXlsx) << other;
  }
  EXPECT_EQ(cellwright_xlsx::sniff(binary_workbook()), cellwright_xlsx::kSniffXlsb);
  // Built like the binary workbook, with a document relationship and an override, but the content
  // type names the XML form.
  const Bytes xlsx = test_package::zip(
      {{"[Content_Types].xml",
        types("<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
              "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>")},
       {"_rels/.rels", root_rels(doc_rel("rId1", "xl/workbook.xml"))}});
  EXPECT_EQ(cellwright_xlsx::sniff(xlsx), cellwright_xlsx::kSniffXlsx);
}

TEST(XlsbRecognition, EachFailureGivesFalse) {
  EXPECT_TRUE(xlsb::is_xlsb(binary_workbook()));
  // The extension is in capitals while the part ends in ".bin", so defaults are matched without
  // regard to case. This is also a second accepted content type.
  const std::string macro_default =
      "<Default Extension=\"BIN\" "
      "ContentType=\"application/vnd.ms-excel.sheet.binary.macroEnabled.main\"/>";
  EXPECT_TRUE(xlsb::is_xlsb(binary_workbook(macro_default)));
  // An override of the part decides even when a default would match.
  EXPECT_FALSE(xlsb::is_xlsb(binary_workbook(
      macro_default + "<Override PartName=\"/XL/Workbook.bin\" ContentType=\"text/plain\"/>")));

  struct Case {
    const char* why;
    Bytes in;
  };
  // The first sample carries a ZIP signature, so opening the archive has to fail, not the
  // signature test. Two document relationships are refused even when both name the same part.
  const Case cases[] = {
      {"not a zip", bytes("PK\x03\x04 garbage")},
      {"second document relationship",
       binary_workbook(kBinType, doc_rel("rId1", "xl/workbook.bin") + doc_rel("rId2", "xl/workbook.bin"))},
      {"external target", binary_workbook(kBinType, doc_rel("rId1", "xl/workbook.bin", " TargetMode=\"External\""))},
      {"no document relationship", binary_workbook(kBinType, "")},
      {"duplicate id", binary_workbook(kBinType, doc_rel("rId1", "xl/workbook.bin") +
                                                     "<Relationship Id=\"rId1\" Type=\"x\" Target=\"y\"/>")},
      {"doctype", test_package::zip({{"[Content_Types].xml", "<!DOCTYPE Types [<!ENTITY a \"b\">]>" + types(kBinType)},
                                     {"_rels/.rels", root_rels(doc_rel("rId1", "xl/workbook.bin"))}})},
      {"no content types", test_package::zip({{"_rels/.rels", root_rels(doc_rel("rId1", "xl/workbook.bin"))}})},
      {"no relationships", test_package::zip({{"[Content_Types].xml", types(kBinType)}})},
  };
  for (const auto& c : cases) EXPECT_FALSE(xlsb::is_xlsb(c.in)) << c.why;
}

// Both the name and the namespace of the root must match what the caller passes in. Messages are
// compared in full, so rewording one breaks this test.
TEST(XlsbMetadata, StrictRootsAndMessages) {
  struct Case {
    std::string xml;
    std::string message;  // empty: accepted
  };
  const std::string ns = "http://schemas.openxmlformats.org/package/2006/content-types";
  std::string deep = "<Types xmlns=\"" + ns + "\">";
  // The tags are balanced, so the text is well formed and is refused for depth alone: 256 elements
  // inside the root make 257 levels.
  for (int i = 0; i < 256; ++i) deep += "<a>";
  for (int i = 0; i < 256; ++i) deep += "</a>";
  deep += "</Types>";
  const Case cases[] = {
      {"<Types xmlns=\"" + ns + "\"><Default Extension=\"bin\" x:y=\"1\" xmlns:x=\"u\"/></Types>", ""},
      {"<Other xmlns=\"" + ns + "\"/>", "XLSB: invalid package metadata root"},
      {"<Types/>", "XLSB: invalid package metadata root"},
      {"<!DOCTYPE Types><Types xmlns=\"" + ns + "\"/>", "XLSB: DOCTYPE in package metadata is unsupported"},
      {deep, "XLSB: package metadata is nested too deeply"},
      {"", "no element found"},
  };
  for (const auto& c : cases) {
    // On success the result lists the elements inside the root, not the root itself, which is why
    // one Default gives a size of 1.
    auto r = xlsb::metadata(bytes(c.xml), ns, "Types");
    if (c.message.empty()) {
      // The result must not be read after a failure, so this check ends the whole test, including
      // the cases still to come.
      ASSERT_TRUE(r.ok()) << r.error().message();
      ASSERT_EQ(r->size(), 1u);
      EXPECT_EQ((*r)[0].name, "Default");
      ASSERT_EQ((*r)[0].attrs.size(), 1u);  // the prefixed attribute is left out
      EXPECT_EQ((*r)[0].attr("Extension"), "bin");
    } else {
      ASSERT_FALSE(r.ok()) << c.xml.substr(0, 60);
      EXPECT_EQ(r.error().message(), c.message) << c.xml.substr(0, 60);
    }
  }
}

// Relationships of a part are found in a _rels folder beside it, under the part's name plus
// ".rels". An empty part name stands for the package root.
TEST(XlsbMetadata, RelationshipsResolveAndRefuse) {
  const auto pkg_bytes = test_package::zip(
      {{"xl/_rels/workbook.bin.rels",
        root_rels("<Relationship Id=\"rId1\" Type=\"http://purl.oclc.org/ooxml/officeDocument/"
                  "relationships/worksheet\" Target=\"worksheets/sheet1.bin\"/>"
                  "<Relationship Id=\"rId2\" Type=\"urn:other\" Target=\"http://x/\" "
                  "TargetMode=\"External\"/>"
                  "<Relationship Id=\"rId3\" Type=\"x\" Target=\"a\" TargetMode=\"external\"/>")},
       {"_rels/.rels", root_rels("<Relationship Type=\"x\" Target=\"y\"/>")}});
  auto pkg = cellwright_xlsx::package::Package::open(pkg_bytes);
  ASSERT_TRUE(pkg.ok());
  auto rels = xlsb::relationships(*pkg, "xl/workbook.bin");
  ASSERT_TRUE(rels.ok()) << rels.error().message();
  ASSERT_EQ(rels->size(), 3u);
  // A known type is reduced to its last segment, here from the purl.oclc.org form. An unknown one
  // is kept whole behind "unsupported:".
  EXPECT_EQ((*rels)[0].type, "worksheet");
  // An internal target is resolved against the folder of the source part, so
  // "worksheets/sheet1.bin" gains "xl/". An external target is left as written.
  EXPECT_EQ((*rels)[0].target, "xl/worksheets/sheet1.bin");
  EXPECT_EQ((*rels)[1].type, "unsupported:urn:other");
  EXPECT_TRUE((*rels)[1].external);
  EXPECT_EQ((*rels)[1].target, "http://x/");
  EXPECT_FALSE((*rels)[2].external);  // the mode is compared with its letter case
  // One relationship without an Id makes the entire call fail; it is not skipped.
  auto root = xlsb::relationships(*pkg, "");
  ASSERT_FALSE(root.ok());
  EXPECT_EQ(root.error().message(), "XLSB: relationship has no ID");
  // A part with no relationships file is an error that names the part, not an empty list.
  auto missing = xlsb::relationships(*pkg, "xl/worksheets/sheet1.bin");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message(), "XLSB: missing relationships for xl/worksheets/sheet1.bin");
}

TEST(Sniff, CompoundFilesByTheirStreams) {
  // On its own this package is reported as xlsb. Once encrypted, only the outer container can be
  // seen, so the answer changes.
  const Bytes pkg = binary_workbook();
  EXPECT_EQ(cellwright_xlsx::sniff(cfb_fixture::standard_encrypt(pkg, "pw")),
            cellwright_xlsx::kSniffEncrypted);
  // The stream is plain filler, so a compound file without an encryption stream gets this answer
  // even when its content is no real workbook.
  EXPECT_EQ(cellwright_xlsx::sniff(cfb_fixture::make_cfb({{"Workbook", Bytes(600, 7)}})),
            cellwright_xlsx::kSniffCompound);
  // Either stream name alone marks the file for decryption, which then tells what is missing.
  EXPECT_EQ(cellwright_xlsx::sniff(cfb_fixture::make_cfb({{"EncryptionInfo", Bytes(64, 1)}})),
            cellwright_xlsx::kSniffEncrypted);
}

}  // namespace sniff_test
