// The "New chart" window's model: rows and tiles where the layout puts them,
// focus and keys, pages, the drawn operations; and the kit palette.
#include <gtest/gtest.h>

#include <sstream>

#include "plv_json/json.h"
#include "plv_pptx_ui/kit/tokens.h"
#include "plv_pptx_ui/picker.h"

namespace picker_test {

namespace pk = plv_pptx_ui::picker;
namespace tk = plv_pptx_ui::kit::tokens;
namespace p = plv_pptx_ui::paint;
using plv_json::Value;
using Kind = pk::Item::Kind;

// Makes n organization sets with ids "s0", "s1" and so on. `pk::sets` puts the plain chart after
// them, so org_sets(4) gives five rows and index 4 is the plain one.
std::vector<pk::SetEntry> org_sets(int n) {
  std::string json = R"({"chartDefaultSets":[)";
  for (int i = 0; i < n; ++i)
    json += std::string(i ? "," : "") + R"({"id":"s)" + std::to_string(i) + R"(","name":"Set )" +
            std::to_string(i) + R"(","place":"organization"})";
  const Value boot = plv_json::must_parse(json + "]}");
  return pk::sets(&boot);
}

// The templates differ by id alone and share one name, so tests tell them apart by index.
std::vector<plv_pptx_ui::templates::Template> some_templates(int n, std::string name = "T") {
  std::vector<plv_pptx_ui::templates::Template> out;
  for (int i = 0; i < n; ++i)
    out.push_back({"recipe:" + std::to_string(i), name, "Starters", Value()});
  return out;
}

// The texts drawn, with their top y in points at scale 1.
std::vector<std::pair<std::string, float>> texts(const pk::Picker& picker) {
  std::vector<std::pair<std::string, float>> out;
  for (const auto& op : picker.ops(tk::Palette::light(), 0, 0, 1)) {
    if (auto* t = std::get_if<p::Text>(&op)) out.emplace_back(t->text, t->y);
  }
  return out;
}

// Returns a pointer into `list`, so the list must outlive it. Null means the picker offers no such
// control at the moment, which the paging test relies on.
const pk::Control* control(const std::vector<pk::Control>& list, pk::Item item) {
  for (const auto& c : list) {
    if (c.item == item) return &c;
  }
  return nullptr;
}

TEST(PickerLayout, SetRowsHeadingsAndGap) {
  // Without boot data the plain chart is the one row left, and it moves up to the first row's
  // place at 96.
  auto only_plain = pk::Picker::make(pk::sets(nullptr), {}, {}, std::nullopt);
  auto list = only_plain.controls();
  EXPECT_EQ(list[0].top, 96);
  EXPECT_EQ(list[0].label, "Chart defaults: Plain chart");
  for (const auto& [t, y] : texts(only_plain)) EXPECT_NE(y, 75) << t;  // no visible heading

  auto three = pk::Picker::make(org_sets(3), {}, {}, std::nullopt);
  list = three.controls();
  EXPECT_EQ(list[0].top, 96);
  EXPECT_EQ(list[1].top, 124);
  EXPECT_EQ(list[2].top, 152);
  // Rows follow each other every 28 points (96, 124, 152). The plain chart would come at 180, but
  // a gap of 24 sets it apart from the organization's sets, hence 204.
  EXPECT_EQ(list[3].top, 204);
  bool heading = false;
  for (const auto& [t, y] : texts(three)) heading |= t == "Organization" && y == 75;
  EXPECT_TRUE(heading);
}

TEST(PickerLayout, ChartTypeTilesAndHeight) {
  const auto types = pk::chart_types();
  // Stops the test here if the count differs, since the lookups below go up to index 13 and
  // dereference their result unchecked.
  ASSERT_EQ(types.size(), 14u);
  auto picker = pk::Picker::make(org_sets(1), types, {}, std::nullopt);
  const auto list = picker.controls();
  const auto* seventh = control(list, {Kind::ChartType, 6});
  ASSERT_TRUE(seventh);
  // Tiles stand in two columns. Index 6 is in the fourth row, 134 + 3 * 38 = 248, at the left
  // edge. Index 7 does not fill the place beside it but starts the next group under its own
  // heading.
  EXPECT_EQ(seventh->top, 248);
  EXPECT_EQ(seventh->left, 260);
  EXPECT_FALSE(control(list, {Kind::ChartType, 6})->label.empty());
  EXPECT_EQ(control(list, {Kind::ChartType, 7})->top, 310);
  EXPECT_EQ(control(list, {Kind::ChartType, 13})->bottom, 478);
  EXPECT_EQ(control(list, {Kind::ChartType, 13})->left, 444);
  EXPECT_EQ(control(list, {Kind::ChartType, 0})->label, "Insert Stacked Bar");
  bool line_heading = false;
  for (const auto& [t, y] : texts(picker)) line_heading |= t == "Line Charts" && y == 289;
  EXPECT_TRUE(line_heading);
  EXPECT_EQ(picker.height(), 550);
  // The height stays when the tab or page changes.
  picker.click({Kind::Tab, 1});
  EXPECT_EQ(picker.height(), 550);
}

TEST(PickerLayout, HitEdges) {
  auto picker = pk::Picker::make(org_sets(1), pk::chart_types(), {}, std::nullopt);
  EXPECT_EQ(picker.hit(260, 134), (pk::Item{Kind::ChartType, 0}));
  // A tile covers its left and top edges but not its right and bottom ones: 260 + 176 = 436 and
  // 134 + 30 = 164 already miss it.
  EXPECT_EQ(picker.hit(435.9, 163.9), (pk::Item{Kind::ChartType, 0}));
  EXPECT_EQ(picker.hit(436, 150), std::nullopt);
  EXPECT_EQ(picker.hit(300, 164), std::nullopt);
  EXPECT_EQ(picker.hit(20, 96), (pk::Item{Kind::Set, 0}));
  EXPECT_EQ(picker.hit(-1, -1), std::nullopt);
}

TEST(PickerPages, FooterAndFocusAfterPaging) {
  auto picker = pk::Picker::make(org_sets(1), pk::chart_types(), some_templates(13), std::nullopt);
  picker.click({Kind::Tab, 1});
  // A page holds 12 templates, so the thirteenth opens a second page.
  EXPECT_EQ(picker.pages(), 2u);
  auto list = picker.controls();
  EXPECT_FALSE(control(list, {Kind::PreviousPage}));
  ASSERT_TRUE(control(list, {Kind::NextPage}));
  EXPECT_EQ(picker.click({Kind::NextPage}).kind, pk::Action::Kind::Redraw);
  EXPECT_EQ(picker.page, 1u);
  // The controls are fetched again after paging because the earlier list describes page 0.
  list = picker.controls();
  EXPECT_TRUE(control(list, {Kind::PreviousPage}));
  EXPECT_FALSE(control(list, {Kind::NextPage}));
  EXPECT_TRUE(control(list, {Kind::Close}));
  // A template's index counts through all pages, so the first one on page 2 is 12, not 0.
  EXPECT_TRUE(control(list, {Kind::Template, 12}));
  bool page_text = false;
  for (const auto& [t, y] : texts(picker)) page_text |= t == "Page 2 of 2";
  EXPECT_TRUE(page_text);
  // Back on page 0 "Previous" is gone: the focus goes to the Templates tab.
  picker.focus = pk::Item{Kind::PreviousPage};
  EXPECT_EQ(picker.key(pk::kActivate).kind, pk::Action::Kind::Redraw);
  EXPECT_EQ(picker.page, 0u);
  EXPECT_EQ(picker.focus, (pk::Item{Kind::Tab, 1}));
  // Up and down stay within the page's templates.
  picker.focus = pk::Item{Kind::Template, 1};
  // Up moves by a row of two tiles and wraps within the page's 12: 1 - 2 + 12 = 11.
  picker.key(pk::kUp);
  EXPECT_EQ(picker.focus, (pk::Item{Kind::Template, 11}));

  auto empty = pk::Picker::make(org_sets(1), {}, {}, std::nullopt);
  empty.click({Kind::Tab, 1});
  bool none_yet = false;
  for (const auto& [t, y] : texts(empty)) none_yet |= t == "No templates yet." && y == 114;
  EXPECT_TRUE(none_yet);
}

TEST(PickerKeys, ArrowsTabsActivateEscape) {
  auto picker = pk::Picker::make(org_sets(4), pk::chart_types(), {}, std::string("s3"));
  EXPECT_EQ(picker.chosen, 3u);
  // No focus has been set yet, and Down already moves the chosen set.
  picker.key(pk::kDown);  // s3 -> Plain chart (index 4)
  picker.key(pk::kDown);  // wraps to the first
  EXPECT_EQ(picker.chosen, 0u);
  EXPECT_EQ(picker.chosen_id(), "s0");
  picker.focus = pk::Item{Kind::Set, 3};
  picker.key(pk::kDown);  // counted from the chosen set, not the focused row
  EXPECT_EQ(picker.chosen, 1u);
  EXPECT_EQ(picker.focus, (pk::Item{Kind::Set, 1}));
  // Down adds a row of two here as well: 12 + 2 = 14 wraps to 0 among the 14 chart types.
  picker.focus = pk::Item{Kind::ChartType, 12};
  picker.key(pk::kDown);
  EXPECT_EQ(picker.focus, (pk::Item{Kind::ChartType, 0}));
  picker.focus = pk::Item{Kind::Tab, 0};
  picker.key(pk::kDown);
  EXPECT_EQ(picker.focus, (pk::Item{Kind::Tab, 0}));

  picker.focus.reset();
  EXPECT_EQ(picker.key(pk::kActivate).kind, pk::Action::Kind::Nothing);
  // With no focus, Shift+Tab enters at the last control, Close. Tab from there wraps to the first
  // row, although set 1 is the chosen one.
  picker.key(pk::kShiftTab);
  EXPECT_EQ(picker.focus, (pk::Item{Kind::Close}));
  picker.key(pk::kTab);
  EXPECT_EQ(picker.focus, (pk::Item{Kind::Set, 0}));
  EXPECT_EQ(picker.key(pk::kEscape).kind, pk::Action::Kind::Close);

  picker.chosen = 1;
  EXPECT_EQ(picker.click({Kind::ChartType, 10}),
            (pk::Action{pk::Action::Kind::InsertType, "s1", "pie"}));
  // The plain chart has no id, so the insert action below carries nullopt in place of a set id.
  picker.click({Kind::Set, 4});
  EXPECT_EQ(picker.click({Kind::ChartType, 0}),
            (pk::Action{pk::Action::Kind::InsertType, std::nullopt, "stackedBar"}));
  // An index past the end of the types or sets is ignored rather than used to look anything up.
  EXPECT_EQ(picker.click({Kind::ChartType, 99}).kind, pk::Action::Kind::Nothing);
  EXPECT_EQ(picker.click({Kind::Set, 99}).kind, pk::Action::Kind::Nothing);
}

TEST(PickerPaint, ScaleCaptionsAndColours) {
  const std::string long_name(40, 'n');
  auto picker =
      pk::Picker::make(org_sets(3), pk::chart_types(), some_templates(2, long_name), std::nullopt);
  picker.click({Kind::Tab, 1});
  // Hover is put on a row other than the chosen first one, so both fills can be found in the same
  // drawing.
  picker.hover = pk::Item{Kind::Set, 1};
  const auto pal = tk::Palette::light();
  const auto ops = picker.ops(pal, 0, 0, 2);
  // The window's background must be the first operation, beneath the rest; `std::get` throws if
  // another kind comes first. At scale 2 its 640 by 550 points become 1280 by 1100, and radius and
  // stroke width double too.
  const auto& bg = std::get<p::RoundRect>(ops.front());
  EXPECT_EQ(bg.box.x1, 1280);
  EXPECT_EQ(bg.box.y1, 1100);
  EXPECT_EQ(bg.radius, 24);
  EXPECT_EQ(bg.stroke->second, 2);
  bool cut = false, hovered = false, chosen = false;
  for (const auto& op : ops) {
    // A caption of 40 letters is cut to 27 plus an ellipsis, written here as its three UTF-8
    // bytes.
    if (auto* t = std::get_if<p::Text>(&op))
      cut |= t->text == std::string(27, 'n') + "\xE2\x80\xA6" && t->centred;
    if (auto* r = std::get_if<p::RoundRect>(&op)) {
      hovered |= r->box.y0 == 248 && r->fill == pal.hover;    // second set row at 124
      chosen |= r->box.y0 == 192 && r->fill == pal.selected;  // first set row at 96
    }
  }
  EXPECT_TRUE(cut);
  EXPECT_TRUE(hovered);
  EXPECT_TRUE(chosen);
  // The cut affects the drawn caption alone: the control's label keeps the full name.
  EXPECT_EQ(control(picker.controls(), {Kind::Template, 0})->label, "Insert template " + long_name);
}

}  // namespace picker_test
