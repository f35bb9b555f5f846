// The style galleries in a headless window: the previews' layout as painted, the style names
// they send from Home and from Table Design, and previews that follow the workbook's theme.

#include <gtest/gtest.h>

#include <map>

#include "cellwright_engine/tables.h"
#include "cellwright_ui/ribbon.h"
#include "headless.h"

namespace cellwright_ui {
namespace {

using testing::Headless;
using testing::Recording;

constexpr tk::Color kWhite = tk::Color::rgb(255, 255, 255);

// The white base of every preview cell of this size, in painting order.
std::vector<tk::Rect> previews(const Headless& h, tk::Vec2 size) {
  std::vector<tk::Rect> out;
  for (const auto& s : h.ctx.shapes()) {
    if (s.kind != tk::Shape::Kind::FillRect || s.points.size() < 2) continue;
    const tk::Rect r{s.points[0].x, s.points[0].y, s.points[1].x, s.points[1].y};
    if (r.width() == size.x && r.height() == size.y) out.push_back(r);
  }
  return out;
}

// How many previews each row holds, top to bottom.
std::vector<int> row_lengths(const std::vector<tk::Rect>& cells) {
  std::map<float, int> rows;
  for (const tk::Rect& r : cells) ++rows[r.top];
  std::vector<int> out;
  for (const auto& [top, n] : rows) out.push_back(n);
  return out;
}

TEST(RibbonGalleries, TableGalleryRowsAndTheNameSentFromHome) {
  Recording h;
  h.click_text("as Table");  // Format as Table's second line
  const auto cells = previews(h, {54, 38});
  ASSERT_EQ(cells.size(), 60u);
  // Light: three rows of seven; Medium: four; Dark: seven and four.
  EXPECT_EQ(row_lengths(cells), (std::vector<int>{7, 7, 7, 7, 7, 7, 7, 7, 4}));
  for (const char* label : {"Light", "Medium", "Dark"}) EXPECT_TRUE(h.text_rect(label)) << label;
  // The eighth preview starts Light's second row.
  h.click(cells[7].center());
  ASSERT_EQ(h.raw.size(), 1u);
  EXPECT_EQ(h.raw[0].name, "home.formatAsTable");
  EXPECT_EQ(h.raw[0].params, R"({"style":"TableStyleLight8"})");
  EXPECT_FALSE(h.text_rect("Medium")) << "the choice closes the gallery";
}

TEST(RibbonGalleries, TableStylesFromTableDesignSendTheSameName) {
  Recording h;
  auto* doc = h.app.active_doc();
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc->workbook);
  auto sheet = std::make_shared<cellwright_model::sheet::Sheet>(*wb->sheets[0]);
  cellwright_model::features::Table t;
  t.id = 1;
  t.name = "Sales";
  t.range = cellwright_core::addr::RangeRef({0, 0}, {4, 2});
  sheet->tables.push_back(t);
  wb->sheets[0] = sheet;
  doc->workbook = wb;
  h.settle();
  h.click_text("Table Design");
  h.click_text("Styles");  // "Table\nStyles"
  const auto cells = previews(h, {54, 38});
  ASSERT_EQ(cells.size(), 60u);
  h.click(cells[21].center());  // the first of Medium
  ASSERT_EQ(h.raw.size(), 1u);
  EXPECT_EQ(h.raw[0].name, "table.style");
  EXPECT_EQ(h.raw[0].params, R"({"style":"TableStyleMedium1"})");
}

TEST(RibbonGalleries, TablePreviewFollowsTheTheme) {
  Headless h;
  h.click_text("as Table");
  const std::string name = "TableStyleMedium2";
  const auto look = cellwright_engine::tables::look(name);
  ASSERT_TRUE(look.header_fill);
  // The header band of Medium2's preview (the 22nd) in the fill its look resolves to.
  const auto header_fill = [&](const cellwright_model::style::Theme& theme) {
    const tk::Rect cell = previews(h, {54, 38}).at(22);
    std::optional<tk::Color> found;
    for (const auto& s : h.ctx.shapes()) {
      if (s.kind == tk::Shape::Kind::FillRect && s.points[0] == tk::Vec2{cell.left, cell.top} &&
          s.points[1].y - s.points[0].y < 38 && !(s.fill == kWhite))
        found = s.fill;
    }
    const auto rgb = look.header_fill->resolve(theme);
    EXPECT_TRUE(rgb);
    EXPECT_TRUE(found);
    if (found && rgb) {
      EXPECT_EQ(*found, tk::Color::rgb(rgb->r, rgb->g, rgb->b));
    }
    return found;
  };
  const auto before = header_fill(h.app.active_doc()->workbook->theme);
  {
    auto* doc = h.app.active_doc();
    auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc->workbook);
    for (auto& c : wb->theme.colors) c = 0x123456;
    doc->workbook = wb;
    ++doc->revision;
  }
  h.settle();
  const auto after = header_fill(h.app.active_doc()->workbook->theme);
  EXPECT_NE(before, after);
}

TEST(RibbonGalleries, CellStyleGalleryRowsPreviewsAndChoice) {
  Recording h;
  h.click_text("Styles");  // "Cell\nStyles"
  // Four, eight, six, twenty-four and five, six to a row: every preview has the grey outline,
  // whatever its fill.
  std::vector<tk::Rect> all;
  for (const auto& s : h.ctx.shapes()) {
    if (s.kind == tk::Shape::Kind::StrokeRect && s.points[1].x - s.points[0].x == 82 &&
        s.points[1].y - s.points[0].y == 24 && s.stroke == tk::Color::rgb(0xD2, 0xD2, 0xD2))
      all.push_back({s.points[0].x, s.points[0].y, s.points[1].x, s.points[1].y});
  }
  ASSERT_EQ(all.size(), 47u);
  EXPECT_EQ(row_lengths(all), (std::vector<int>{4, 6, 2, 6, 6, 6, 6, 6, 5}));
  // Title's large font is clamped to 15 points in its preview; Normal keeps its 11.
  std::map<std::string, float> sizes;
  for (const auto& s : h.ctx.shapes())
    if (s.kind == tk::Shape::Kind::Text) sizes[s.text] = s.font.size;
  EXPECT_EQ(sizes.at("Title"), 15);
  EXPECT_EQ(sizes.at("Normal"), 11);
  // The pointer comes to rest on the preview before the click, as a hand's would.
  h.settle({tk::Event::moved(h.text_rect("Heading 1")->center())});
  h.click_text("Heading 1");
  ASSERT_EQ(h.raw.size(), 1u);
  EXPECT_EQ(h.raw[0].name, "home.cellStyle");
  EXPECT_EQ(h.raw[0].params, R"({"name":"Heading 1"})");
}

}  // namespace
}  // namespace cellwright_ui
