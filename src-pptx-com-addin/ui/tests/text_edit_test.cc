// Where editable chart texts live in the document, the toolbar's writes and
// their application (with inline colours removed), and the notice slot.
#include "plv_pptx_ui/text_edit.h"

#include <gtest/gtest.h>

#include "plv_pptx_ui/text_toolbar.h"

namespace text_edit_test {

namespace te = plv_pptx_ui::text_edit;
namespace tt = plv_pptx_ui::text_toolbar;
using plv_json::Value;
using Tag = te::Kind::Tag;

// Mixes usable entries with ones of the wrong shape: a subtitle and an axis title that are not
// objects, a numeric id, a repeated id and a bare string in the list. Lookups must pass over these
// without failing.
Value doc() {
  return plv_json::must_parse(R"({
    "title": {"text": "<b>Sales</b>", "fontSize": 18},
    "subtitle": "not an object",
    "axes": {"left": {"axisTitle": {"text": "Units"}}, "top": {"axisTitle": 3}},
    "multilines": [{"id": 7}, {"id": "a", "text": "first"}, {"id": "a", "text": "second"}, "loose"]
  })");
}

TEST(TextEdit, KindsAndTargets) {
  // Keys are matched with their case, an axis title needs one of the known sides, and a text box
  // needs a non-empty id after the dash.
  const std::pair<const char*, std::optional<te::Kind>> kinds[] = {
      {"title", te::Kind{Tag::Field, "title"}},
      {"footnote", te::Kind{Tag::Field, "footnote"}},
      {"axisTitle-left", te::Kind{Tag::AxisTitle, "left"}},
      {"axisTitle-bottom", te::Kind{Tag::AxisTitle, "bottom"}},
      {"axisTitle-middle", std::nullopt},
      {"textBox-a", te::Kind{Tag::TextBox, "a"}},
      {"textBox-", std::nullopt},
      {"Title", std::nullopt},
      {"legend", std::nullopt},
  };
  for (const auto& [key, want] : kinds) EXPECT_EQ(te::kind_of(key), want) << key;

  Value d = doc();
  EXPECT_EQ(te::stored_html(d, "title"), "<b>Sales</b>");
  EXPECT_EQ(te::stored_html(d, "axisTitle-left"), "Units");
  EXPECT_EQ(te::stored_html(d, "textBox-a"), "first");  // the first entry with the id
  EXPECT_EQ(te::stored_html(d, "subtitle"), std::nullopt);  // no object
  EXPECT_EQ(te::element_mut(d, "axisTitle-top"), nullptr);
  EXPECT_EQ(te::element_mut(d, "axisTitle-right"), nullptr);
  EXPECT_EQ(te::element_mut(d, "textBox-7"), nullptr);  // the id is no text
  EXPECT_EQ(te::element_mut(d, "legend"), nullptr);
  // The pointer leads into the document itself, so the write below shows up in d without being
  // stored back. It is null for texts that cannot be found, so callers must check it first.
  Value* title = te::element_mut(d, "title");
  ASSERT_NE(title, nullptr);
  (*title)["fontSize"] = Value(20);
  EXPECT_EQ(d["title"]["fontSize"], Value(20));
}

TEST(TextEdit, OneNoticeForSixSeconds) {
  // Times are passed in, so the six seconds can be checked without waiting.
  const auto t0 = te::Clock::time_point{} + std::chrono::hours(1);
  te::show_notice("title", "first", t0);
  EXPECT_EQ(te::notice_for("title", t0 + std::chrono::seconds(5)), "first");
  // A notice belongs to one key; asking for another key finds nothing.
  EXPECT_EQ(te::notice_for("subtitle", t0 + std::chrono::seconds(5)), std::nullopt);
  // There is a single slot: the second notice replaces the first even though that one has not
  // expired.
  te::show_notice("subtitle", "second", t0);
  EXPECT_EQ(te::notice_for("title", t0), std::nullopt);
  EXPECT_EQ(te::notice_for("subtitle", t0 + std::chrono::milliseconds(5999)), "second");
  // The limit is exclusive: 5999 ms still shows the notice, 6 s does not. This lookup also drops
  // it, which is why the next one, at an earlier time, finds nothing. The order of these checks
  // therefore matters.
  EXPECT_EQ(te::notice_for("subtitle", t0 + std::chrono::seconds(6)), std::nullopt);
  // Expired notices are gone for good.
  EXPECT_EQ(te::notice_for("subtitle", t0), std::nullopt);
}

TEST(TextToolbar, WritesOfTheButtons) {
  using K = tt::Button::Kind;
  // Bold and italic are both on here and both off in the plain style, so each toggle is tried in
  // both directions.
  const tt::EditStyle bold_italic{std::nullopt, 1, true, true};
  const tt::EditStyle plain{};
  struct Case {
    tt::Button button;
    const tt::EditStyle* style;
    double size;
    std::string_view key;
    Value value;
  } cases[] = {
      {{K::Bold}, &bold_italic, 12, "fontWeight", Value("normal")},
      {{K::Bold}, &plain, 12, "fontWeight", Value("bold")},
      {{K::Italic}, &bold_italic, 12, "fontStyle", Value("normal")},
      {{K::Italic}, &plain, 12, "fontStyle", Value("italic")},
      {{K::Smaller}, &plain, 6.5, "fontSize", Value(6.0)},
      {{K::Smaller}, &plain, 12, "fontSize", Value(11.0)},
      {{K::Larger}, &plain, 95.5, "fontSize", Value(96.0)},
      {{K::Larger}, &plain, 100, "fontSize", Value(96.0)},
      {{K::Colour, 0x595959}, &plain, 12, "fontColor", Value("#595959")},
      {{K::Colour, 0x0063FF}, &plain, 12, "fontColor", Value("#0063FF")},
      {{K::Align, 2}, &plain, 12, "textAlign", Value("center")},
      {{K::Align, 3}, &plain, 12, "textAlign", Value("right")},
      {{K::Align, 9}, &plain, 12, "textAlign", Value("left")},
  };
  // Toggles write the opposite of the current style. Sizes move by 1 and stay within 6 to 96: 6.5
  // goes to 6 and not 5.5, and Larger at 100 comes down to 96. Colours are padded to six digits,
  // so 0x0063FF keeps its leading zeros, and an unknown alignment such as 9 falls back to left.
  for (const auto& c : cases) {
    const auto w = tt::write_for(c.button, *c.style, c.size);
    EXPECT_EQ(w.key, c.key);
    EXPECT_EQ(w.value, c.value) << c.key;
  }
}

TEST(TextToolbar, ApplyStripsInlineColours) {
  // Just the colour goes, together with the space before it; tags, other attributes and other
  // style entries stay. Names are matched in any case, with or without quotes around the value.
  // The word "color" in running text is no attribute and must survive.
  const std::pair<const char*, const char*> cases[] = {
      {R"(<font color="red">Sales</font>)", "<font>Sales</font>"},
      {R"(<font  color='red' size="2">x</font>)", R"(<font size="2">x</font>)"},
      {R"(<span style="font-size:12px; color: red">x</span>)", R"(<span style="font-size:12px;">x</span>)"},
      {R"(<span style="color:red;font-weight:bold">x</span>)", R"(<span style="font-weight:bold">x</span>)"},
      {R"(<font color=red>x</font>)", "<font>x</font>"},
      {"The color of money", "The color of money"},
      {R"(<b>color</b> <i COLOR="#fff">y</i>)", "<b>color</b> <i>y</i>"},
      {R"(<font color="red>x)", R"(<font color="red>x)"},  // no closing quote: kept
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(tt::strip_colours(in), want) << in;

  Value d = doc();
  // The stored text gets an inline colour first, because stripping is tied to writing fontColor.
  d["title"]["text"] = Value(R"(<font color="red">Sales</font>)");
  ASSERT_EQ(plv_base::error_of(tt::apply(
                d, "title", {{"fontColor", Value("#C00000")}, {"fontWeight", Value("bold")}})),
            std::nullopt);
  // The emptied font tag is kept, as only its attribute is removed.
  EXPECT_EQ(d["title"]["text"], Value("<font>Sales</font>"));
  EXPECT_EQ(d["title"]["fontColor"], Value("#C00000"));
  EXPECT_EQ(d["title"]["fontWeight"], Value("bold"));
  // Other writes leave the text alone.
  ASSERT_EQ(plv_base::error_of(tt::apply(d, "axisTitle-left", {{"fontSize", Value(9)}})),
            std::nullopt);
  EXPECT_EQ(d["axes"]["left"]["axisTitle"]["text"], Value("Units"));
  // A key that is no editable text and an editable one that the document lacks give the same kind
  // of message, so callers cannot tell the two apart by it.
  EXPECT_EQ(plv_base::error_of(tt::apply(d, "legend", {{"fontSize", Value(9)}})),
            "the chart document has no legend");
  EXPECT_EQ(plv_base::error_of(tt::apply(d, "footnote", {{"fontSize", Value(9)}})),
            "the chart document has no footnote");
  // Without writes even an unknown key succeeds, since there is nothing to apply.
  EXPECT_EQ(plv_base::error_of(tt::apply(d, "legend", {})), std::nullopt);
}

}  // namespace text_edit_test
