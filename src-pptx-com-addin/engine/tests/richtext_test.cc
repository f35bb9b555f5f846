/*
 * Checks the reduction of small HTML snippets to plain text, to separate lines and to a single
 * colour. Each test is a table of inputs and expected results, and a failure prints the input, so
 * the cases need no names.
 */
#include "plv_pptx_engine/text/richtext.h"

#include <gtest/gtest.h>

namespace plv_pptx_engine::seed {
namespace richtext_test {

// Tags are dropped before entities are decoded, which is why an escaped "&lt;b&gt;" survives as
// text. Entities are decoded once only: "&amp;lt;x" becomes "&lt;x" and not "<x". Unknown entities
// stay as written. Runs of white space, including no-break and ideographic spaces, shrink to one
// space and are trimmed at both ends.
TEST(PlainTextTest, TagsEntitiesAndWhiteSpace) {
  struct Case {
    const char* text;
    const char* want;
  };
  const Case cases[] = {
      {"a<b>b</b>c", "a b c"},  // every ">" that ends a tag leaves a space
      {"&lt;b&gt;", "<b>"},
      {"&amp;nbsp;", "&nbsp;"},
      {"&amp;lt;x", "&lt;x"},
      {"&nbsp;", ""},
      {"a > b", "a > b"},  // ">" outside a tag stays
      {"x &quot;y&quot; &#39;z&#39;", "x \"y\" 'z'"},
      {"&copy; &euro;", "&copy; &euro;"},
      {"&lt;i&gt;not a tag&lt;/i&gt;", "<i>not a tag</i>"},
      {"a<<b>c", "a c"},  // a second "<" inside a tag is dropped too
      {"keep <unclosed tag", "keep"},
      {"  a \t\n b\u00a0 c\u3000", "a b c"},
      {"a&nbsp;&nbsp;b", "a b"},
      {"", ""},
      {"<div></div>", ""},
      {"caf\u00e9 <span style=\"color:red\">cr\u00e8me</span>", "caf\u00e9 cr\u00e8me"},
  };
  for (const Case& c : cases) EXPECT_EQ(plain_text(c.text), c.want) << c.text;
}

// Opening and closing div tags both end a line, and lines left empty are dropped, so "x<br><br>y"
// gives two lines and not three. Other tags, even a paragraph, only leave a space. Tag names match
// in either case.
TEST(HtmlLinesTest, SplitsAtDivAndBreakTags) {
  struct Case {
    const char* text;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"<div>A</div><div>B</div>", {"A", "B"}},
      {"Revenue  by  region", {"Revenue by region"}},
      {"<div></div>", {}},
      {"   \n ", {}},
      {"", {}},
      {"one<br>two<BR/>three<Br />four", {"one", "two", "three", "four"}},
      {"lead<div>x</div>", {"lead", "x"}},
      {"<b>bold</b> <span>and</span><p>para</p>", {"bold and para"}},
      {"a<brand>b<divider>c", {"a", "b", "c"}},  // any name beginning with br or div
      {"<DIV class=\"t\">Up</DIV><div>&lt;low&gt;</div>", {"Up", "<low>"}},
      {"x<br><br>y", {"x", "y"}},
      {"<div>\u00e9t\u00e9</div>2024", {"\u00e9t\u00e9", "2024"}},
  };
  for (const Case& c : cases) EXPECT_EQ(html_lines(c.text), c.want) << c.text;
}

// The word "color" must stand alone as a name inside a tag, followed by ":" or "=", so "bgcolor",
// "_color" and "colorful" do not count. The result is lower-cased and loses its quotes. An empty
// value does not end the search: the "teal" case goes on to the next tag.
TEST(HtmlColourTest, FirstColourInsideATag) {
  struct Case {
    const char* text;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"<span style=\"color: #FF0000; font-weight:bold\">x</span>", "#ff0000"},
      {"<span style=\"COLOR:Red\">x</span>", "red"},
      {"<span style='color:blue'>x</span>", "blue"},
      {"<font color=#00AA00 face=\"Arial\">x</font>", "#00aa00"},
      {"<font color=green>x</font>", "green"},
      {"<font color = 'navy'>x</font>", "navy"},
      {"<font color=\"rgb(1, 2, 3)\">x</font>", "rgb(1, 2, 3)"},
      {"<span style=\"background-color:red\">x</span>", std::nullopt},
      {"<td bgcolor=red>x</td>", std::nullopt},
      {"the color is red", std::nullopt},
      {"<b>x</b> color: red", std::nullopt},  // after a closed tag
      {"color=red", std::nullopt},            // at the very start
      {"<font color=\"\" x><span style=\"color:teal\">y</span>", "teal"},
      {"<span style=\"background-color:red;color:#ABC\">x</span>", "#abc"},
      {"<span colorful>x</span>", std::nullopt},
      {"<span style=\"color:\">x</span>", std::nullopt},
      {"<a color", std::nullopt},
      {"<a color=", std::nullopt},
      {"<a color:  ", std::nullopt},
      {"<span style=\"_color:red\">x</span>", std::nullopt},
      {"<font color=\"unclosed", "unclosed"},
  };
  for (const Case& c : cases) EXPECT_EQ(html_colour(c.text), c.want) << c.text;
}

}  // namespace richtext_test
}  // namespace plv_pptx_engine::seed
