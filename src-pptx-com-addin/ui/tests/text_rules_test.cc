// Typed text stored as HTML, HTML read as plain text, placeholders, and the
// drawn text's relation to the stored one (carets, cut and rewrapped texts).
#include <gtest/gtest.h>

#include "plv_pptx_ui/text_edit.h"

namespace text_rules_test {

namespace te = plv_pptx_ui::text_edit;
using plv_json::Value;

TEST(TextRules, TypedTextAsHtml) {
  struct Case {
    const char* typed;
    const char* old;
    const char* want;
  } cases[] = {
      {"a\r\nb\n", "", "a<br>b"},
      {"a\rb\vc\n\r\n", "", "a<br>b<br>c"},
      {"x\ty \"q\" 'z'", "", "x y \"q\" 'z'"},
      {"A & B", "<b><font color=\"red\">Old</font></b>",
       "<b><font color=\"red\">A &amp; B</font></b>"},
      {"<i>", "<B>Old</x>", "<B>&lt;i&gt;</x>"},  // names are not compared
      {"x", "<b>Old</b> more", "x"},              // text after the closing tag
      {"x", "<div>Old</div>", "x"},               // a div is no wrapping
      {"x", "<b><i>Old</i>", "x"},                // two opening tags, one closing
      {"x", "<b>Old", "x"},
      {"x", "<b Old", "x"},  // no closing ">"
      {"x", "Old", "x"},
      {"", "<b>Old</b>", "<b></b>"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(te::html_of(c.typed, c.old), c.want) << c.typed << " over " << c.old;
}

TEST(TextRules, HtmlAsPlainTextAndPlaceholders) {
  EXPECT_EQ(te::plain_of("a<br>b<BR/>c"), "a\rb\rc");
  EXPECT_EQ(te::plain_of("<div>one</div><div>two &amp; three</div>"), "one\rtwo & three");
  EXPECT_EQ(te::plain_of("<br><br>"), "");
  EXPECT_TRUE(te::is_empty(""));
  EXPECT_TRUE(te::is_empty(" \t\r\n\xC2\xA0\xE3\x80\x80"));
  EXPECT_FALSE(te::is_empty(" a "));
  const std::pair<const char*, const char*> placeholders[] = {
      {"title", "Add a title"},       {"subtitle", "Add a subtitle"},
      {"footnote", "Add a footnote"}, {"axisTitle-left", "Add an axis title"},
      {"textBox-3", "Add text"},      {"Title", "Add text"},
  };
  for (const auto& [key, want] : placeholders) EXPECT_EQ(te::placeholder(key), want) << key;
}

TEST(TextRules, StoringTypedText) {
  Value doc = plv_json::must_parse(R"({
    "title": {"text": "<b>Old</b>", "visible": true},
    "subtitle": {"visible": true},
    "multilines": [{"id": "7", "text": "a"}, {"id": 7, "text": "number"}, {"id": "7", "text": "b"}, {"id": "8"}]
  })");
  EXPECT_TRUE(te::store(doc, "title", "  ").ok());
  EXPECT_EQ(doc["title"], plv_json::must_parse(R"({"text": "<b>Old</b>", "visible": false})"));
  EXPECT_TRUE(te::store(doc, "title", "New").ok());
  EXPECT_EQ(doc["title"]["text"], Value("<b>New</b>"));
  EXPECT_EQ(doc["title"]["visible"], Value(false));  // storing text does not show it
  EXPECT_TRUE(te::store(doc, "subtitle", "Sub").ok());
  EXPECT_EQ(doc["subtitle"]["text"], Value("Sub"));
  EXPECT_TRUE(te::store(doc, "textBox-7", "").ok());
  EXPECT_EQ(doc["multilines"],
            plv_json::must_parse(R"([{"id": 7, "text": "number"}, {"id": "8"}])"));
  EXPECT_TRUE(te::store(doc, "textBox-9", " ").ok());  // nothing removed is still done

  const Value before = doc;
  struct Failure {
    const char* key;
    const char* text;
    const char* message;
  } failures[] = {
      {"Title", "x", "Title is not text that can be edited"},
      {"textBox-", "x", "textBox- is not text that can be edited"},
      {"footnote", "x", "the chart document has no footnote"},
      {"footnote", " ", "the chart document has no footnote"},
      {"axisTitle-left", "x", "the chart document has no axisTitle-left"},
      {"textBox-9", "x", "the chart document has no textBox-9"},
  };
  for (const auto& f : failures)
    EXPECT_EQ(plv_base::error_of(te::store(doc, f.key, f.text)), f.message) << f.key;
  Value no_boxes = plv_json::must_parse(R"({"multilines": {"id": "7"}})");
  EXPECT_EQ(plv_base::error_of(te::store(no_boxes, "textBox-7", "")),
            "the chart has no text box 7");
  EXPECT_EQ(doc, before);
}

TEST(TextRules, CaretsInTheDrawnText) {
  struct Case {
    const char* drawn;
    const char* html;
    std::size_t caret;
    std::size_t want;
  } cases[] = {
      {"Hello world", "Hello world", 5, 5},
      {"Hello\nworld", "Hello world", 7, 7},  // a wrapped line: break for space
      {"Hello  world", "Hello world", 7, 6},  // extra space in the drawing
      {"Helloworld", "Hello world", 6, 7},    // space dropped in the drawing
      {"Long text th\xE2\x80\xA6", "Long text that runs on", 13, 22},  // past the ellipsis: the end
      {"Long text th\xE2\x80\xA6", "Long text that runs on", 4, 4},    // before it: walked
      {"abc", "xyz", 2, 0},
      {"abc", "abc", 99, 3},
      {"", "abc", 2, 0},
      {"\xF0\x9F\x98\x80 a", "\xF0\x9F\x98\x80 a", 3, 3},  // UTF-16 units: the emoji is two
  };
  for (const auto& c : cases)
    EXPECT_EQ(te::caret_in_full(c.drawn, c.html, c.caret), c.want) << c.drawn << " @" << c.caret;
}

TEST(TextRules, DrawnTextsThatDifferFromTheStoredOne) {
  struct Case {
    const char* drawn;
    const char* html;
    bool shows;
    bool redrawn;
  } cases[] = {
      {"Sales by region", "Sales by region", true, false},
      {"Sales by\nregion", "Sales by region", true, true},      // wrapping added a break
      {"Sales\nby region", "Sales<br>by region", true, false},  // LF where the plain text has CR
      {"Sales\r\nby region", "Sales<br>by region", true, false},
      {"Sales by re\xE2\x80\xA6", "Sales by region", false, true},  // cut
      {"Sales by re\xE2\x80\xA6 ", "Sales by region", false, true},
      {"Costs", "Sales", false, false},
      {"Sales by region\n", "Sales by region", true, false},  // a trailing break does not count
  };
  for (const auto& c : cases) {
    EXPECT_EQ(te::shows(c.drawn, c.html), c.shows) << c.drawn;
    EXPECT_EQ(te::redrawn(c.drawn, c.html), c.redrawn) << c.drawn;
  }
}

}  // namespace text_rules_test
