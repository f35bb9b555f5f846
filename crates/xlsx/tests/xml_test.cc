/*
 * Checks the XML layer of the spreadsheet library in both directions: text parsed into element
 * trees, and numbers and strings written back out. The parse tests cover whole input, input in
 * pieces and elements streamed to a callback, and they fix which damage is tolerated and which
 * ends the parse. The remaining tests cover numeric and boolean attributes, escaping and rich
 * text. Many are tables of input and expected result, where a failure names the input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "cellwright_xlsx/xml.h"
#include "plv_base/number_text.h"

namespace xml_test {

using namespace cellwright_xlsx::xml;

// A failed parse is recorded and an empty element is returned, so the calling test goes on to
// compare empty names instead of reading a result that holds an error.
El must_parse(std::string_view text) {
  auto r = parse(text);
  if (!r) ADD_FAILURE() << r.error().display();
  return r ? *r : El{};
}

TEST(XmlParse, LenientStructure) {
  // The end tag of the outer element also closes the inner one left open. End of input closes open
  // elements in the same way, and an end tag that matches nothing is ignored.
  El a = must_parse("<a><b></a>");
  EXPECT_EQ(a.name, "a");
  ASSERT_EQ(a.children.size(), 1u);
  EXPECT_EQ(a.children[0].name, "b");
  El b = must_parse("<a><b>");
  ASSERT_EQ(b.children.size(), 1u);
  EXPECT_EQ(b.children[0].name, "b");
  EXPECT_EQ(must_parse("</x><a/>").name, "a");
  // A second top-level element is dropped.
  El two = must_parse("<a/><b><c/></b>");
  EXPECT_EQ(two.name, "a");
  EXPECT_TRUE(two.children.empty());
}

TEST(XmlParse, NestingLimit) {
  std::string deep;
  // The limit counts elements that stay open. With 256 open, a self-closing leaf is still
  // accepted, but one more start tag is refused.
  for (int i = 0; i < 256; ++i) deep += "<e>";
  EXPECT_TRUE(parse(deep + "<leaf/>").ok());
  auto r = parse(deep + "<e>");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "XML nested too deeply");
  EXPECT_EQ(r.error().kind(), cellwright_xlsx::IoError::Kind::Xml);
}

TEST(XmlParse, References) {
  // References that name no character, such as an unknown entity, code 0 or a surrogate, stay in
  // the text as written. Line ends become a single line feed in plain text, while a CDATA section
  // keeps its bytes, carriage return included. Comments and processing instructions vanish without
  // splitting the text around them.
  struct Case {
    std::string in, text;
  } cases[] = {
      {"<t>AT&T</t>", "AT&T"},
      {"<t>&amp;</t>", "&"},
      {"<t>&#65;&#x42;</t>", "AB"},
      {"<t>&unknown;</t>", "&unknown;"},
      {"<t>&#0;&#xD800;</t>", "&#0;&#xD800;"},
      {"<t>&lt;&gt;&quot;&apos;</t>", "<>\"'"},
      {"<t>a\r\nb\rc</t>", "a\nb\nc"},
      {"<t><![CDATA[<x>&amp;\r\n]]>y</t>", "<x>&amp;\r\ny"},
      {"<t>a<!-- c -->b<?pi x?>c</t>", "abc"},
      {"<!DOCTYPE t [<!ENTITY x \"y\">]><t>z</t>", "z"},
  };
  for (const Case& c : cases) EXPECT_EQ(must_parse(c.in).text, c.text) << c.in;
}

TEST(XmlParse, AttributesAndNames) {
  El e = must_parse(
      "<x:c xmlns:x=\"urn:x\" r:id=\"rId1\" id=\"second\" v='a&#10;b c' w=\"a\nb\tc\"/>");
  EXPECT_EQ(e.name, "c");
  // Five attributes are written and four are kept. Names lose their prefixes, so r:id and id are
  // both looked up as id.
  ASSERT_EQ(e.attrs.size(), 4u);
  EXPECT_EQ(*e.attr("id"), "rId1");  // the first occurrence wins after prefixes go
  // A line feed written as a reference survives in an attribute value, while a raw line feed or
  // tab, as in w, becomes a space.
  EXPECT_EQ(*e.attr("v"), "a\nb c");
  EXPECT_EQ(*e.attr("w"), "a b c");
  // Malformed attributes are skipped, the rest read on.
  El m = must_parse("<a b c=d e=\"1\"/>");
  // An attribute without a value and one without quotes are both passed over, and the well-formed
  // one after them is still found.
  ASSERT_EQ(m.attrs.size(), 1u);
  EXPECT_EQ(*m.attr("e"), "1");
  // Bad bytes in attribute values become U+FFFD; model texts stay valid UTF-8.
  El bad = must_parse("<a v=\"x\xFFy\"/>");
  EXPECT_EQ(*bad.attr("v"), "x\xEF\xBF\xBDy");
}

TEST(XmlParse, Failures) {
  // Missing end tags are forgiven, but input that stops inside a tag, a quoted value or a comment
  // is not. A byte that is not UTF-8 is an error in element text, although in an attribute value
  // it is replaced.
  struct Case {
    std::string in, starts;
  } cases[] = {
      {"", "no root element"},
      {"just text", "no root element"},
      {"<a>\xFF</a>", "cannot decode input using UTF-8"},
      {"<a><b x=\"1", "unterminated attribute value"},
      {"<a><b", "unexpected end of input"},
      {"<a><!-- open", "unterminated comment"},
  };
  for (const Case& c : cases) {
    auto r = parse(c.in);
    ASSERT_FALSE(r.ok()) << c.in;
    // Only the start of the message is compared, since more detail may follow it.
    EXPECT_EQ(r.error().message().rfind(c.starts, 0), 0u) << r.error().message();
  }
}

TEST(XmlParse, StreamingHandsOutElements) {
  std::vector<std::string> seen;
  auto r = parse_streaming(
      std::span<const std::uint8_t>(
          reinterpret_cast<const std::uint8_t*>("<r><si><t>a</t></si><x/><si><t>b</t></si></r>"),
          46),
      {"si"}, [&](El& e) {
        // The callback gets each finished si element with its children, in document order.
        seen.push_back(rich_text(e));
        return cellwright_xlsx::ok_status();
      });
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
  // Elements handed to the callback are not kept in the tree, so x is the one child left. This is
  // what keeps a long list from building up in memory.
  ASSERT_EQ(r->children.size(), 1u);
  EXPECT_EQ(r->children[0].name, "x");
  // A callback error ends the parse unchanged.
  auto stop = parse_streaming(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("<r><si/><si/></r>"), 17),
      {"si"},
      [](El&) -> cellwright_xlsx::Status { return cellwright_xlsx::IoError::invalid("stop"); });
  ASSERT_FALSE(stop.ok());
  EXPECT_EQ(stop.error().message(), "stop");
}

TEST(XmlParse, Utf16) {
  std::string le;
  for (char c : std::string("<a>\xC3\xA9</a>")) (void)c;
  // The text holds one character of a single UTF-16 unit and one that needs a surrogate pair, so
  // both conversions to UTF-8 are covered.
  std::u16string text = u"<a>\u00e9\U0001F600</a>";
  std::vector<std::uint8_t> bytes;
  for (char16_t u : text) {
    // The low byte goes first and no byte order mark is written, so the parser has to recognise
    // the encoding from the bytes themselves.
    bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  auto r = parse(std::span<const std::uint8_t>(bytes));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->text, "\xC3\xA9\xF0\x9F\x98\x80");
  // Here the mark FE FF comes first and announces the high byte first.
  std::vector<std::uint8_t> be = {0xFE, 0xFF, 0, '<', 0, 'b', 0, '/', 0, '>'};
  auto rb = parse(std::span<const std::uint8_t>(be));
  ASSERT_TRUE(rb.ok());
  EXPECT_EQ(rb->name, "b");
  std::vector<std::uint8_t> bom8 = {0xEF, 0xBB, 0xBF, '<', 'c', '/', '>'};
  EXPECT_EQ(to_utf8(bom8), "<c/>");
  // After the little-endian mark comes a lone high surrogate. It becomes U+FFFD, and the x after
  // it is kept instead of being taken as the second half.
  std::vector<std::uint8_t> lone = {0xFF, 0xFE, 0x00, 0xD8, 'x', 0};
  EXPECT_EQ(to_utf8(lone), "\xEF\xBF\xBDx");
}

// A tree written out with every attribute, text and streamed element, for comparing parses.
std::string shape(const El& e) {
  // The brackets make empty values and white space visible in a failure message. An element's text
  // is printed in one run before its children, so the position of text between children does not
  // show.
  std::string out = "<" + e.name;
  for (const auto& [k, v] : e.attrs) out += " " + k + "=[" + v + "]";
  out += ">[" + e.text + "]";
  for (const El& c : e.children) out += shape(c);
  return out + "</>";
}

// Rows streamed before an error are part of the result too, so two parses are equal only if they
// handed out the same elements before failing.
std::string outcome_of(const cellwright_xlsx::Result<El>& r, const std::string& streamed) {
  return (r ? shape(*r) : "error: " + r.error().message()) + " | " + streamed;
}

// Read in pieces of every size, a document parses exactly as it does whole: the same tree,
// the same streamed elements, the same error at the same byte.
TEST(XmlParse, PiecesParseLikeTheWhole) {
  // The documents place something breakable at many offsets: references, CDATA, comments, a byte
  // order mark, multi-byte characters and several kinds of damage. Cutting them at every piece
  // size makes the cuts fall inside these.
  const std::string docs[] = {
      "<r a=\"1\" b='x&amp;y'><row n=\"1\"><c>t&lt;1</c></row>text &#233;\r\n<row/><x/></r>",
      "\xEF\xBB\xBF<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e \"v\">]><r><!-- c > --><row>"
      "<![CDATA[<not a tag>]]></row><row x=y z = \"w\"/></r>",
      "<r><row><c t=\"s\"><v>0</v></c></row><row><c/></row></r>trailing",
      "<r><row>\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80</row><stray/ ></b></r>",
      "<r><row x=\"unterminated></row></r>",
      "<r><row><!-- open comment",
      "<r><row>\xFF</row></r>",
      "<r><row><b",
      "<r><row></row><",
      // UTF-16 without a mark (a whole conversion), in many pieces.
      std::string("\xed\x00\x00\x00", 4),
      std::string("<\0r\0>\0x\0<\0/\0r\0>\0", 16),
  };
  for (const std::string& doc : docs) {
    std::string whole_rows;
    // The length comes from the string object, because the UTF-16 documents contain zero bytes
    // that would end a C string early.
    const auto bytes = std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(doc.data()), doc.size());
    auto whole = parse_streaming(bytes, {"row"}, [&](El& e) {
      whole_rows += shape(e);
      return cellwright_xlsx::ok_status();
    });
    const std::string want = outcome_of(whole, whole_rows);
    // A size of 1 splits every token and every multi-byte character; a size equal to the document
    // offers it in a single read if the buffer allows.
    for (std::size_t piece = 1; piece <= doc.size(); ++piece) {
      std::size_t at = 0;
      std::string rows;
      auto pieces = parse_streaming_from(
          [&](std::span<std::uint8_t> out) -> cellwright_xlsx::Result<std::size_t> {
            // A read gives at most one piece, never more than the parser's buffer holds or the
            // document has left. Once everything is delivered this comes to 0, which tells the
            // parser that the input has ended.
            const std::size_t n = std::min({piece, out.size(), doc.size() - at});
            std::copy_n(doc.data() + at, n, out.data());
            at += n;
            return n;
          },
          {"row"},
          [&](El& e) {
            rows += shape(e);
            return cellwright_xlsx::ok_status();
          });
      ASSERT_EQ(outcome_of(pieces, rows), want) << "piece " << piece << " of " << doc;
    }
  }
  // A failing reader ends the parse with its error.
  auto failed = parse_streaming_from(
      [](std::span<std::uint8_t>) -> cellwright_xlsx::Result<std::size_t> {
        return cellwright_xlsx::IoError::too_large("stop");
      },
      {"row"}, [](El&) { return cellwright_xlsx::ok_status(); });
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message(), "stop");
}

TEST(XmlAttr, Readers) {
  El e = must_parse(
      "<a t=\"TRUE\" o=\" 1 \" p=\"+7\" m=\"-0\" big=\"4294967296\" i=\"-12\" f=\" 2.5e3 \" "
      "inf=\"inf\" nan=\"NaN\" dot=\".\"/>");
  // White space around a value is accepted, but the upper-case spelling of true is not.
  EXPECT_EQ(e.attr_bool("t"), std::nullopt);
  EXPECT_EQ(e.attr_bool("o"), true);
  EXPECT_EQ(e.attr_u32("p"), 7u);
  // The unsigned reader refuses any minus sign, even on zero, while the signed reader takes the
  // same text as 0.
  EXPECT_EQ(e.attr_u32("m"), std::nullopt);
  // 4294967296 is 2^32, one more than 32 bits hold, and it gives no value instead of wrapping to
  // 0.
  EXPECT_EQ(e.attr_u32("big"), std::nullopt);
  EXPECT_EQ(e.attr_i64("i"), -12);
  EXPECT_EQ(e.attr_i64("m"), 0);
  EXPECT_EQ(e.attr_f64("f"), 2500.0);
  EXPECT_EQ(e.attr_f64("inf"), std::nullopt);
  EXPECT_EQ(e.attr_f64("nan"), std::nullopt);
  EXPECT_EQ(e.attr_f64("dot"), std::nullopt);
  EXPECT_EQ(e.attr_f64("absent"), std::nullopt);
  // A number too large for a double is no number, rather than infinity.
  EXPECT_EQ(parse_f64("1e999"), std::nullopt);
  // This is 2^63, one past the largest signed value. The negative number with the same digits is
  // the smallest one and still fits.
  EXPECT_EQ(parse_i64("9223372036854775808"), std::nullopt);
  EXPECT_EQ(parse_i64("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
}

// Numbers read as the nearest double to their text, however they are spelled: short bare
// decimals (most of a sheet's), ones of more digits than a double holds exactly, signs, white
// space and exponents alike; anything else is no number.
TEST(XmlAttr, NumbersReadAsTheNearestDouble) {
  struct Case {
    const char* text;
    std::optional<double> want;
  };
  // Digits up to 2^53 = 9007199254740992 are exact as a double, and one division by a power of ten
  // then rounds correctly. 97283408434009.27 has the digits 9728340843400927, which lie above that
  // and need another way. 9007199254740993 is halfway between two doubles and goes to the even
  // one, ending in 992.
  const Case cases[] = {
      {"0.3", 0.3},
      {"2869.51", 2869.51},
      {"-7577.1", -7577.1},
      {"+1.5", 1.5},
      {".5", 0.5},
      {"-.25", -0.25},
      {"5.", 5.0},
      {"0.000000000000001", 1e-15},
      {"123456789012345", 123456789012345.0},
      {"99999999999999.9", 99999999999999.9},
      // Sixteen digits and more: not exact as an integer, so not one division either.
      {"97283408434009.27", 97283408434009.27},
      {"930633599643091.9", 930633599643091.9},
      {"9007199254740993", 9007199254740992.0},
      {"12345678901234567890", 12345678901234567890.0},
      {" 2.5 ", 2.5},
      {"1e5", 1e5},
      {"-1.25E-7", -1.25e-7},
      {"", std::nullopt},
      {"-", std::nullopt},
      {".", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1-", std::nullopt},
      {"1,5", std::nullopt},
      {"0x10", std::nullopt},
      {"--1", std::nullopt},
  };
  // The comparison is exact, with no tolerance, so a result one step away from the nearest double
  // fails.
  for (const Case& c : cases) EXPECT_EQ(parse_f64(c.text), c.want) << c.text;
  // A negative zero keeps its sign.
  ASSERT_TRUE(parse_f64("-0").has_value());
  // Negative and positive zero compare equal, so the table could not tell them apart and the sign
  // bit is checked on its own.
  EXPECT_TRUE(std::signbit(*parse_f64("-0")));
  EXPECT_FALSE(std::signbit(*parse_f64("0.0")));
}

// Whole numbers: bare digits of any length that fits 64 bits, leading zeros, a plus sign and
// white space; no sign of minus, no overflow.
TEST(XmlAttr, WholeNumbersReadUpTo64Bits) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> want;
  };
  // Counting digits does not settle overflow. 18446744073709551615 is 2^64 - 1 and fits, while the
  // next number has as many digits and does not.
  const Case cases[] = {
      {"0", 0},
      {"007", 7},
      {"4294967296", 4294967296u},
      {"9999999999999999999", 9999999999999999999u},
      {"18446744073709551615", 18446744073709551615u},
      {"18446744073709551616", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {" 12 ", 12},
      {"+7", 7},
      {"", std::nullopt},
      {"1a", std::nullopt},
      {"-1", std::nullopt},
      {"1.0", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_u64(c.text), c.want) << c.text;
}

TEST(XmlWrite, Numbers) {
  // Whole numbers are written without a fraction, but 1e15 gets a trailing .0 and 1e16 turns to an
  // exponent with a capital E. Negative zero and NaN both come out as 0, since neither has a cell
  // value of its own.
  struct Case {
    double x;
    const char* text;
  } cases[] = {
      {0.1, "0.1"},   {123.0, "123"},       {1e15, "1000000000000000.0"},
      {1e16, "1E16"}, {0.000025, "2.5E-5"}, {-1.25e-7, "-1.25E-7"},
      {1e-5, "1E-5"}, {-0.0, "0"},          {std::nan(""), "0"},
      {1.5, "1.5"},   {-3, "-3"},
  };
  for (const Case& c : cases) EXPECT_EQ(plv_base::number_text::ooxml(c.x), c.text) << c.x;
}

TEST(XmlWrite, Escapes) {
  // Quotes and tabs pass unchanged in element text, and a control character that XML cannot carry
  // is dropped.
  EXPECT_EQ(esc("a<b>&\"'\t\x01"), "a&lt;b&gt;&amp;\"'\t");
  // Tab, line feed and carriage return are written as references, because raw ones would be read
  // back as spaces in an attribute value.
  EXPECT_EQ(esc_attr("\"a\"\t\n\r'"), "&quot;a&quot;&#9;&#10;&#13;'");
  EXPECT_EQ(esc("\xEF\xBF\xBE"), "");
  // A character XML cannot hold is written as _xHHHH_. Text that already looks like such an escape
  // gets its first underscore escaped as _x005F_, or reading would turn it into a character. _x12_
  // has too few digits to be mistaken for one and stays.
  struct Case {
    std::string text, encoded;
  } cases[] = {
      {"a\x07"
       "b",
       "a_x0007_b"},
      {"_x1234_", "_x005F_x1234_"},
      // XML carries U+007F to U+009F: raw, as Excel writes them.
      {"\x7F\xC2\x85\xC2\x9F", "\x7F\xC2\x85\xC2\x9F"},
      // A raw carriage return would be read back as a line feed.
      {"a\r\nb\rc", "a_x000D_\nb_x000D_c"},
      {"tab\tok", "tab\tok"},
      {"_x12_", "_x12_"},
  };
  // Each pair is checked in both directions, so whatever is encoded must decode to the same text.
  for (const Case& c : cases) {
    EXPECT_EQ(encode_xstring(c.text), c.encoded);
    EXPECT_EQ(decode_xstring(c.encoded), c.text);
  }
  // Decoding makes a single pass: _x005F_ gives an underscore, and the x0041_ after it is not
  // joined to it and decoded again.
  EXPECT_EQ(decode_xstring("_x005F_x0041_"), "_x0041_");
  // A surrogate code is not a character, so the escape stays as text.
  EXPECT_EQ(decode_xstring("_xD800_"), "_xD800_");
  // The preserve mark is written for a leading space and for a line feed, which readers might
  // otherwise trim; a tab between letters does not ask for it.
  EXPECT_EQ(t_el(" lead"), "<t xml:space=\"preserve\"> lead</t>");
  EXPECT_EQ(t_el("a\nb"), "<t xml:space=\"preserve\">a\nb</t>");
  EXPECT_EQ(t_el("a\tb"), "<t>a\tb</t>");
  EXPECT_EQ(t_el("x<y"), "<t>x&lt;y</t>");
}

TEST(XmlText, RichTextJoinsRunsAndDecodes) {
  El si = must_parse(
      "<si><r><rPr/><t>Hel</t></r><r><t>lo_x0021_</t></r><rPh><t>ignored</t></rPh></si>");
  // The runs are joined in order and the escape _x0021_ becomes an exclamation mark, while the
  // text under rPh, a reading aid, is left out.
  EXPECT_EQ(rich_text(si), "Hello!");
  EXPECT_EQ(local("x:c"), "c");
  // The name is cut after the last colon, not the first, and a name without one comes back whole.
  EXPECT_EQ(local("a:b:c"), "c");
  EXPECT_EQ(local("plain"), "plain");
}

}  // namespace xml_test
