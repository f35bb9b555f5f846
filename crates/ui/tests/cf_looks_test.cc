// The grid keeps the conditional formats' looks from one frame to the next while the workbook
// it draws is the same. Each edit that can change a rule's outcome is made in a window that has
// drawn the sheet before (its looks kept) and in a fresh one that never drew the old state:
// both must then paint the same cells, and the edit must have changed what is painted.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "cellwright_engine/cf.h"
#include "headless.h"
#include "shape_record.h"

namespace cellwright_ui {
namespace cf_looks {

using nlohmann::json;
using testing::Headless;

std::string record(const tk::Context& ctx) {
  return testing::shape_record(ctx, [](const tk::Shape& s) { return s.layer == "central"; });
}

void run_ok(Headless& h, std::string_view name, const json& params) {
  auto r = h.app.session_run(name, params.dump());
  ASSERT_TRUE(std::holds_alternative<JsonText>(r)) << name << ": " << std::get<std::string>(r);
}

// Numbers under rules that read their own cell, a cell of another sheet, a defined name, their
// whole range (a colour scale, duplicates) and a formula's result.
void build(Headless& h) {
  run_ok(h, "home.insertSheet", {{"name", "Limits"}});
  run_ok(h, "cell.set", {{"cell", "A1"}, {"input", "4"}, {"sheet", 1}});
  run_ok(h, "formulas.defineName", {{"name", "Cap"}, {"refersTo", "=Limits!$A$1"}});
  // The insert made the new sheet the active one: back to the first.
  run_ok(h, "sheet.activate", {{"sheet", 0}});
  for (int r = 1; r <= 6; ++r) {
    const std::string n = std::to_string(r);
    run_ok(h, "cell.set", {{"cell", "A" + n}, {"input", n}});
    run_ok(h, "cell.set", {{"cell", "B" + n}, {"input", "=A" + n + "*2"}});
    run_ok(h, "cell.set", {{"cell", "C" + n}, {"input", std::to_string(r * 10)}});
    run_ok(h, "cell.set", {{"cell", "D" + n}, {"input", r % 3 == 0 ? "x" : "y" + n}});
  }
  run_ok(h, "home.conditionalFormat",
         {{"range", "A1:A6"}, {"rule", {{"type", "expression"}, {"formula", "=A1>Limits!$A$1"}}}});
  run_ok(h, "home.conditionalFormat",
         {{"range", "B1:B6"},
          {"rule", {{"type", "cellIs"}, {"operator", "greaterThan"}, {"value", "=Cap*2"}}}});
  run_ok(h, "home.conditionalFormat",
         {{"range", "C1:C6"}, {"rule", {{"type", "colorScale"}, {"colors", {"#FF0000", "#00FF00"}}}}});
  run_ok(h, "home.conditionalFormat", {{"range", "D1:D6"}, {"rule", {{"type", "duplicate"}}}});
}

struct Edit {
  const char* name;
  std::function<void(Headless&)> apply;
};

const Edit kEdits[] = {
    {"a value under an own-cell rule", [](Headless& h) { run_ok(h, "cell.set", {{"cell", "A2"}, {"input", "9"}}); }},
    {"the other sheet's cell a rule reads",
     [](Headless& h) { run_ok(h, "cell.set", {{"cell", "A1"}, {"input", "1"}, {"sheet", 1}}); }},
    {"the name a rule reads",
     [](Headless& h) { run_ok(h, "formulas.defineName", {{"name", "Cap"}, {"refersTo", "=5"}}); }},
    {"a value that moves the colour scale's ends",
     [](Headless& h) { run_ok(h, "cell.set", {{"cell", "C1"}, {"input", "1000"}}); }},
    {"a formula's inputs, through the recalculation",
     [](Headless& h) { run_ok(h, "cell.set", {{"cell", "A6"}, {"input", "0"}}); }},
    {"a duplicate made unique", [](Headless& h) { run_ok(h, "cell.set", {{"cell", "D3"}, {"input", "z"}}); }},
    {"a new rule", [](Headless& h) {
       run_ok(h, "home.conditionalFormat",
              {{"range", "E1:E6"}, {"rule", {{"type", "blanks"}, {"preset", "redBorder"}}}});
       run_ok(h, "home.conditionalFormat",
              {{"range", "C1:C6"},
               {"rule", {{"type", "cellIs"}, {"operator", "lessThan"}, {"value", 35}}}});
     }},
    {"rules cleared", [](Headless& h) { run_ok(h, "home.clearRules", {{"range", "A1:D6"}}); }},
    {"a row inserted above the rules", [](Headless& h) { run_ok(h, "home.insertRows", {{"rows", "1:1"}}); }},
    {"an edit undone", [](Headless& h) {
       run_ok(h, "cell.set", {{"cell", "A1"}, {"input", "100"}});
       h.settle();
       run_ok(h, "edit.undo", json::object());
       run_ok(h, "cell.set", {{"cell", "A3"}, {"input", "-5"}});
     }},
};

TEST(CfLooks, KeptLooksFollowEveryEditAsAFreshWindowDrawsIt) {
  for (const Edit& e : kEdits) {
    SCOPED_TRACE(e.name);
    Headless kept;
    build(kept);
    kept.settle();
    kept.settle();
    const std::string before = record(kept.ctx);
    e.apply(kept);
    kept.settle();
    kept.settle();

    Headless fresh;
    build(fresh);
    e.apply(fresh);
    fresh.settle();
    fresh.settle();

    const std::string after = record(kept.ctx);
    EXPECT_NE(after, before) << "the edit changed nothing painted";
    EXPECT_EQ(after, record(fresh.ctx));
  }
}

// Rules the evaluator must run (N is not among the functions the pass runs itself), more of
// them than a frame's work for the cells in view: a frame draws each cell with its format or,
// not worked out yet, grey as waiting, never plain; the frames after go on with the rest, and
// the picture settles with every cell in view in its own rule's colour. Every cell of A1:Z5000
// has one rule that holds (k = (row + 3 column) mod 250); the old budget of a pass was spent
// after some 800 cells, and the rest were drawn plain in every frame.
constexpr int kRules = 250;
tk::Color rule_colour(int k) {
  return tk::Color::rgb(0x20, static_cast<std::uint8_t>(k),
                        static_cast<std::uint8_t>(0x90 + k % 2));
}
const tk::Color kWaiting = tk::Color::rgb(0xD9, 0xD9, 0xD9);

// The rules of the two tests below, in the active sheet of the window's document.
void many_rules(Headless& h, std::uint16_t zoom = 100) {
  auto* doc = h.app.active_doc();
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc->workbook);
  auto* sh = wb->sheet_mut(0);
  sh->zoom = zoom;
  const auto colour = rule_colour;
  for (int k = 0; k < kRules; ++k) {
    cellwright_model::features::CondFormat f;
    f.ranges = {*cellwright_core::addr::RangeRef::parse("A1:Z5000")};
    f.priority = static_cast<std::uint32_t>(k);
    cellwright_model::style::Style look;
    look.fill.pattern = cellwright_model::style::PatternType::Solid;
    const tk::Color c = colour(k);
    look.fill.fg = cellwright_model::style::Color::rgb(std::uint32_t{c.r} << 16 |
                                                       std::uint32_t{c.g} << 8 | c.b);
    f.rule.kind = cellwright_model::features::cf_rule::Expression{
        "N(MOD(ROW()+COLUMN()*3,250))=" + std::to_string(k), look};
    sh->cond_formats.push_back(std::move(f));
  }
  doc->workbook = wb;
  doc->saved = wb;
}

TEST(CfLooks, CellsNotWorkedOutInAFrameWaitGreyAndGetTheirFormatsInTheNext) {
  Headless h;
  many_rules(h);
  const auto colour = rule_colour;
  const tk::Color waiting = kWaiting;
  struct Count {
    std::size_t waiting = 0, formatted = 0, wrong = 0;
  };
  // The cells' fills of the frame drawn last, each checked against its rule's colour by where
  // it stands (its centre's row and column).
  const auto count = [&] {
    Count n;
    const auto& geo = *h.app.grid.last_geo;
    for (const tk::Shape& s : h.ctx.shapes()) {
      if (s.layer != "central" || s.kind != tk::Shape::Kind::FillRect || s.points.size() < 2) continue;
      const tk::Vec2 mid{(s.points[0].x + s.points[1].x) / 2, (s.points[0].y + s.points[1].y) / 2};
      if (!geo.cells_rect().contains(mid)) continue;
      const auto [row, col] = geo.cell_at(mid.x, mid.y);
      if (row >= 5000 || col >= 26) continue;
      const tk::Color want = colour(static_cast<int>((row + 1 + (col + 1) * 3) % kRules));
      if (s.fill == waiting) {
        ++n.waiting;
      } else if (s.fill == want) {
        ++n.formatted;
      } else if (s.fill.r == 0x20 && (s.fill.b == 0x90 || s.fill.b == 0x91)) {
        ++n.wrong;
      }
    }
    return n;
  };
  h.frame();
  const Count first = count();
  EXPECT_GT(first.waiting, 0u) << "the first frame had the work for every cell";
  EXPECT_EQ(first.wrong, 0u);
  int frames = 1;
  for (; frames < 200 && h.app.grid.cf_looks.cache && h.app.grid.cf_looks.cache->pending() > 0; ++frames)
    h.frame();
  const Count last = count();
  EXPECT_EQ(last.waiting, 0u) << frames << " frames";
  EXPECT_EQ(last.wrong, 0u);
  // Every cell in view waited or had its format in the first frame, none was left plain.
  EXPECT_EQ(first.waiting + first.formatted, last.formatted);
  // Every cell of the range in view, by the grid's own geometry.
  const auto& geo = *h.app.grid.last_geo;
  std::size_t in_view = 0;
  for (std::uint32_t r = 0; r < 200; ++r)
    for (std::uint32_t c = 0; c < 26; ++c) {
      const tk::Rect cell = geo.cell_rect(*h.app.active_sheet(), r, c);
      in_view += geo.cells_rect().contains(cell.center());
    }
  EXPECT_GE(in_view, 300u);
  EXPECT_EQ(last.formatted, in_view);
  EXPECT_GT(frames, 2);
}

// The same rules seen zoomed out in the page layout view, where the pages in view hold more
// cells than one frame's work covers: the view goes on in the frames after, as the grid does,
// until no cell waits and each has its own rule's colour.
TEST(CfLooks, ThePageLayoutViewGoesOnWithCellsNotWorkedOutInAFrame) {
  Headless h;
  many_rules(h, 40);
  run_ok(h, "view.pageLayout", json::object());
  struct Count {
    std::size_t waiting = 0, formatted = 0;
  };
  const auto count = [&] {
    Count n;
    for (const tk::Shape& s : h.ctx.shapes()) {
      if (s.layer != "central" || s.kind != tk::Shape::Kind::FillRect) continue;
      if (s.fill == kWaiting) {
        ++n.waiting;
      } else if (s.fill.r == 0x20 && (s.fill.b == 0x90 || s.fill.b == 0x91) &&
                 s.fill == rule_colour(s.fill.g)) {
        ++n.formatted;
      }
    }
    return n;
  };
  h.frame();
  const Count first = count();
  EXPECT_GT(first.waiting, 0u) << "the first frame had the work for every cell";
  for (int frames = 1; frames < 400 && first.waiting > 0; ++frames) {
    if (count().waiting == 0) break;
    h.frame();
  }
  const Count last = count();
  EXPECT_EQ(last.waiting, 0u);
  EXPECT_EQ(last.formatted, first.waiting + first.formatted);
}

// Icon sets: an arrow set's lowest value points down in red, the middle one right in amber
// and the highest up in green, each in a 12-unit square 2 px in from the cell's left; a
// rating set draws its ring and a bar as tall as the icon's place in the set.
TEST(CfLooks, IconSetsDrawTheirShapesAndColoursAtTheCellsLeft) {
  Headless h;
  for (int r = 1; r <= 3; ++r) {
    const std::string n = std::to_string(r);
    run_ok(h, "cell.set", {{"cell", "A" + n}, {"input", std::to_string((r - 1) * 50)}});
    run_ok(h, "cell.set", {{"cell", "B" + n}, {"input", std::to_string((r - 1) * 50)}});
  }
  run_ok(h, "home.conditionalFormat",
         {{"range", "A1:A3"}, {"rule", {{"type", "iconSet"}, {"set", "3Arrows"}}}});
  run_ok(h, "home.conditionalFormat",
         {{"range", "B1:B3"}, {"rule", {{"type", "iconSet"}, {"set", "5Rating"}}}});
  h.settle();
  const auto& geo = *h.app.grid.last_geo;
  const auto* sheet = h.app.active_sheet();
  struct Want {
    std::uint32_t row;
    tk::Color colour;
    float apex_dx, apex_dy;  // the first point from the icon square's centre, in units of 6
  };
  const Want arrows[] = {{0, tk::Color::rgb(0xD1, 0x3B, 0x2F), -1, -0.1f},
                         {1, tk::Color::rgb(0xF2, 0xB8, 0x2E), -0.1f, -1},
                         {2, tk::Color::rgb(0x2E, 0x9E, 0x4F), 0, -1}};
  for (const Want& w : arrows) {
    const tk::Rect cell = geo.cell_rect(*sheet, w.row, 0);
    const float s = geo.scale;
    const float cx = cell.left + 2 + 6 * s, cy = (cell.top + cell.bottom) / 2;
    bool found = false;
    for (const tk::Shape& sh : h.ctx.shapes()) {
      if (sh.kind != tk::Shape::Kind::Polygon || !(sh.fill == w.colour) || sh.points.size() != 3) continue;
      if (std::abs(sh.points[0].x - (cx + w.apex_dx * 6 * s)) > 0.01f ||
          std::abs(sh.points[0].y - (cy + w.apex_dy * 6 * s)) > 0.01f)
        continue;
      found = true;
    }
    EXPECT_TRUE(found) << "arrow of row " << w.row + 1;
  }
  // The rating bars rise with the value: none at 0, half of 12s - 4 at 50, all of it at 100.
  for (std::uint32_t r = 0; r < 3; ++r) {
    const tk::Rect cell = geo.cell_rect(*sheet, r, 1);
    const float s = geo.scale;
    const float want = (12 * s - 4) * (r == 0 ? 0.0f : r == 1 ? 0.5f : 1.0f);
    int bars = 0;
    for (const tk::Shape& sh : h.ctx.shapes()) {
      if (sh.kind != tk::Shape::Kind::FillRect || !(sh.fill == tk::Color::rgb(0x2B, 0x7C, 0xD3))) continue;
      if (sh.points.size() < 2 || std::abs(sh.points[0].x - (cell.left + 4)) > 0.01f) continue;
      if (sh.points[0].y < cell.top || sh.points[1].y > cell.bottom) continue;
      EXPECT_NEAR(sh.points[1].y - sh.points[0].y, want, 0.01f) << "rating of row " << r + 1;
      ++bars;
    }
    EXPECT_EQ(bars, 1) << "rating of row " << r + 1;
  }
}

}  // namespace cf_looks
}  // namespace cellwright_ui
