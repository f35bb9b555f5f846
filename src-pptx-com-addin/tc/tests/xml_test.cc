/*
 * Checks how the XML parser treats broken input, and how the lookups walk the tree it returns.
 * Most parsing tests are tables: `parsed` turns a string into a tree and `outline` flattens it
 * into one line to compare with the expected text. The remaining tests cover the two error
 * messages, character references, search order and very deep nesting.
 */
#include <gtest/gtest.h>

#include <string>

#include "plv_pptx_tc/xml.h"

namespace xml_test {

namespace x = plv_pptx_tc::xml;

// A failed parse is recorded and an empty element returned, so the rest of a table still runs.
x::Element parsed(const std::string& text) {
  auto r = x::parse(text);
  EXPECT_TRUE(r.ok()) << text << ": " << (r.ok() ? "" : r.error());
  return r.ok() ? std::move(r.value()) : x::Element{};
}

// A short outline of a tree: name, attributes, "(text)" and children in brackets.
std::string outline(const x::Element& e) {
  // An element's text is one string, printed before its children wherever it stood among them.
  // Every attribute prints with "=", even when its value is empty. This function recurses, so keep
  // it to small trees.
  std::string s = e.name;
  for (const auto& [k, v] : e.attrs) s += " " + k + "=" + v;
  if (!e.text.empty()) s += " (" + e.text + ")";
  if (!e.children.empty()) {
    s += " [";
    for (std::size_t i = 0; i < e.children.size(); ++i)
      s += (i ? ", " : "") + outline(e.children[i]);
    s += "]";
  }
  return s;
}

// A closing tag ends the innermost open element whatever its name, so `</b>` closes `a` and "y"
// goes to `r`. Elements still open at the end of input are accepted, and everything after the root
// is ignored. An unquoted attribute value ends the reading of attributes, which is why `z` is lost
// along with `y`. References are decoded once, so `&amp;lt;` gives `&lt;`.
TEST(XmlParse, TreesOfForgivingInput) {
  // The expected text for `&#0;` holds a real zero byte. It is added as a `char` because a string
  // literal would be cut short there on conversion.
  struct Case {
    std::string in, tree;
  } cases[] = {
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- c --><r a=\"1\"/>", "r a=1"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF<r/>", "r"},
      {"<r><a>x</b>y</r>", "r (y) [a (x)]"},
      {"<r>", "r"},
      {"<a/><b/>", "a"},
      {"<r>x &amp;lt; y</r>", "r (x &lt; y)"},
      {"<r>&#x41;&#65;&#X4a;</r>", "r (AAJ)"},
      {"<r>&#xD800;&nbsp;&;&#+66;&#-66;&#x110000;&#0;</r>",
       std::string("r (&#xD800;&nbsp;&;B&#-66;&#x110000;") + '\0' + ")"},
      {"<r>&quot;&apos;&gt;&#x+43;&#1234567890;</r>", "r (\"'>C&#1234567890;)"},
      {"<r><![CDATA[<x>&amp;]]></r>", "r (<x>&amp;)"},
      {"<r><![CDATA[open", "r (open)"},
      {"<a href=\"x>y\" b='1'>", "a href=x>y b=1"},
      {"<a b=\"it's\" c='say \"hi\"'/>", "a b=it's c=say \"hi\""},
      {"<a b c=\"1\"/>", "a b c=1"},
      {"<a x=\"1\" y=2 z=\"3\"/>", "a x=1"},
      {"<a b=\"1\" / ><c/></a>", "a b=1 [c]"},
      {"<a b=\"1\" / ><c/>", "a b=1 [c]"},
      {"<r> <a/>\n<b/> </r>", "r ( \n ) [a, b]"},
      {"<r><!-- never closed <a/></r>", "r"},
      {"<r><!DOCTYPE x>y</r>", "r (y)"},
      {"<r>a\xFF"
       "b</r>",
       "r (a\xEF\xBF\xBD"
       "b)"},
      {"<r>\xE2\x80\x83<a\xE2\x80\x83k='v'/></r>", "r (\xE2\x80\x83) [a k=v]"},
      {"<r a=\"&lt;&#x26;\"/>", "r a=<&"},
      {"<r></r></r></x><s/>", "r"},
      {"<>text</><r/>", "r"},
  };
  for (const auto& c : cases) EXPECT_EQ(outline(parsed(c.in)), c.tree) << c.in;
}

// Input fails only when it has no element at all or ends inside a tag. A missing closing tag is no
// error, so "<r>" parses while "<r" does not.
TEST(XmlParse, OnlyTwoFailures) {
  struct Case {
    std::string in, error;
  } cases[] = {
      {"", "no root element"},
      {"\xEF\xBB\xBF", "no root element"},
      {"just text", "no root element"},
      {"< >", "no root element"},
      {"<!-- c -->", "no root element"},
      {"<r", "an unterminated tag"},
      {"<r>text<", "an unterminated tag"},
      {"<a b=\"x>", "an unterminated tag"},
  };
  for (const auto& c : cases) {
    auto r = x::parse(c.in);
    ASSERT_FALSE(r.ok()) << c.in;
    EXPECT_EQ(r.error(), c.error) << c.in;
  }
}

TEST(XmlParse, ReferencesLongerThanNineBytesStayText) {
  EXPECT_EQ(x::unescape("&#x0010FFFF;"), "&#x0010FFFF;");  // ten bytes of name
  // "#x010FFFF" is exactly nine bytes, the longest name still decoded, and gives the highest
  // Unicode code point.
  EXPECT_EQ(x::unescape("&#x010FFFF;"), "\xF4\x8F\xBF\xBF");
  EXPECT_EQ(x::unescape("&#00000065;"), "A");
  // An unknown reference stays as text and must not stop the scan from reaching the real one after
  // it.
  EXPECT_EQ(x::unescape("a & b; &amp;"), "a & b; &");
  EXPECT_EQ(x::unescape("no references"), "no references");
}

TEST(XmlLookups, FirstMatchesInPreorder) {
  // The repeated `k` and the nested `a` and `b` make each lookup give a different answer. `child`
  // and `children_named` see direct children only, whereas `find` and `find_all` go through the
  // whole tree, parents before children. So `child("b")` gives "2" but `find("b")` gives "deep".
  const x::Element r = parsed(
      "<r k=\"1\" k=\"2\"><a n=\"1\"><b n=\"deep\"/></a><b n=\"2\"/><a n=\"3\"><a "
      "n=\"4\"/></a></r>");
  EXPECT_EQ(r.attr("k"), "1");
  EXPECT_FALSE(r.attr("K").has_value());
  ASSERT_NE(r.child("b"), nullptr);
  EXPECT_EQ(r.child("b")->attr("n"), "2");
  EXPECT_EQ(r.find("b")->attr("n"), "deep");
  EXPECT_EQ(r.find("r"), &r);
  EXPECT_EQ(r.find("zz"), nullptr);
  std::vector<const x::Element*> all;
  r.find_all("a", all);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]->attr("n"), "1");
  EXPECT_EQ(all[1]->attr("n"), "3");
  EXPECT_EQ(all[2]->attr("n"), "4");
  const auto named = r.children_named("a");
  ASSERT_EQ(named.size(), 2u);
  EXPECT_EQ(named[1]->attr("n"), "3");
}

TEST(XmlParse, DeepNestingNeitherRecursesNorFails) {
  // At this depth one call per level could exhaust the stack, in parsing, in searching or in
  // freeing the tree.
  constexpr int kDepth = 100000;
  std::string text;
  for (int i = 0; i < kDepth; ++i) text += "<d>";
  text += "<leaf/>";
  auto r = x::parse(text);
  ASSERT_TRUE(r.ok());
  const x::Element* leaf = r->find("leaf");
  ASSERT_NE(leaf, nullptr);
  std::vector<const x::Element*> all;
  r->find_all("d", all);
  // The count includes the root, itself a `d`, so `find_all` also tests the element it is called
  // on.
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kDepth));
  // Freeing the tree happens when `r` goes out of scope, as deep as it is.
}

}  // namespace xml_test
