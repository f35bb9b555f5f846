// The page layout view's recorded shapes compared with kept records, at one and two pixels per
// point in both themes: pages with formatted, overflowing, wrapped and too-wide numbers, a
// header and footer and the selection, the same right to left, and a small zoom with many
// pages. A record is plain
// text, so a change shows up as a readable diff; CW_UPDATE_SHAPES=1 writes the records afresh.
// Then what a window keeps of cell texts between frames against a fresh window.

#include <gtest/gtest.h>

#include <functional>

#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/paper_view.h"
#include "headless.h"
#include "shape_record.h"

namespace cellwright_ui {
namespace paper_view_shapes {

using nlohmann::json;
using testing::Headless;
using cellwright_model::sheet::Sheet;
using cellwright_model::sheet::SheetViewMode;
using cellwright_core::value::Value;

std::string record(const tk::Context& ctx) {
  return testing::shape_record(ctx, [](const tk::Shape& s) { return s.layer == "central"; });
}

void run_ok(Headless& h, std::string_view name, const json& params) {
  auto r = h.app.session_run(name, params.dump());
  ASSERT_TRUE(std::holds_alternative<JsonText>(r)) << name << ": " << std::get<std::string>(r);
}

// Texts, numbers in several formats, a number too wide for its column, a wrapped text and a
// bold one, over a header and footer.
void cells(Headless& h) {
  run_ok(h, "cell.set", {{"cell", "A1"}, {"input", "Region"}});
  run_ok(h, "cell.set", {{"cell", "B2"}, {"input", "1234.5"}});
  run_ok(h, "cell.set", {{"cell", "C3"}, {"input", "A note that runs on into the empty cells"}});
  run_ok(h, "cell.set", {{"cell", "B6"}, {"input", "Wrapped text in a narrow cell"}});
  run_ok(h, "home.wrapText", {{"range", "B6"}});
  run_ok(h, "cell.set", {{"cell", "D4"}, {"input", "2024-03-05"}});
  run_ok(h, "cell.set", {{"cell", "E5"}, {"input", "12%"}});
  run_ok(h, "cell.set", {{"cell", "F2"}, {"input", "=1/3"}});
  run_ok(h, "cell.set", {{"cell", "F3"}, {"input", "123456789012345"}});
  run_ok(h, "home.columnWidth", {{"cols", "F:F"}, {"width", 30}});
  run_ok(h, "cell.set", {{"cell", "A8"}, {"input", "Total"}});
  run_ok(h, "home.bold", {{"range", "A8"}});
  run_ok(h, "cell.set", {{"cell", "B8"}, {"input", "=SUM(B2:B6)"}});
  run_ok(h, "home.numberFormat", {{"range", "B8"}, {"code", "#,##0.00"}});
  run_ok(h, "selection.set", {{"range", "B2:C3"}});
}

void page_layout(Headless& h, std::uint16_t zoom, bool rtl) {
  testing::edit_active_sheet(h.app, [&](Sheet& s) {
    s.view = SheetViewMode::PageLayout;
    s.zoom = zoom;
    s.right_to_left = rtl;
    s.print.header = "&LPlan&CQuarterly&RDraft";
    s.print.footer = "&RPage &P of &N";
  });
}

struct Scene {
  const char* name;
  std::function<void(Headless&)> build;
  // Checks that hold whatever the kept record says.
  std::function<void(const Headless&)> check;
};

const Scene kScenes[] = {
    {"page_layout",
     [](Headless& h) {
       cells(h);
       page_layout(h, 100, false);
     },
     [](const Headless& h) {
       EXPECT_TRUE(h.text_rect("Region", "central"));
       EXPECT_TRUE(h.text_rect("Quarterly", "central"));
       EXPECT_TRUE(h.text_rect("Page 1 of 1", "central"));
     }},
    {"page_layout_rtl",
     [](Headless& h) {
       cells(h);
       page_layout(h, 100, true);
     },
     [](const Headless& h) {
       // Mirrored as the grid mirrors a right-to-left sheet: column A right of column B, every
       // text readable (moved, not flipped: no text is drawn at an angle). The header is not
       // mirrored, as it prints: its left section left of its right one.
       const auto a = h.text_rect("Region", "central"), b = h.text_rect("1234.5", "central");
       const auto left = h.text_rect("Plan", "central"), right = h.text_rect("Draft", "central");
       ASSERT_TRUE(a && b && left && right);
       EXPECT_GT(a->left, b->right);
       EXPECT_LT(left->right, right->left);
       for (const auto& s : h.ctx.shapes()) {
         if (s.kind == tk::Shape::Kind::Text) {
           EXPECT_EQ(s.angle, 0);
         }
       }
     }},
    {"page_layout_small",
     [](Headless& h) {
       for (int r = 1; r <= 400; r += 7)
         for (const char* c : {"A", "D", "J", "P"})
           run_ok(h, "cell.set", {{"cell", c + std::to_string(r)}, {"input", std::to_string(r * 37.25)}});
       page_layout(h, 30, false);
     },
     [](const Headless& h) { EXPECT_GT(h.app.paper.visible.size(), 4u); }},
};

TEST(PageLayoutShapes, RecordsMatchTheKeptOnesAtBothScalesInBothThemes) {
  for (const Scene& scene : kScenes) {
    testing::in_each_look({900, 640}, scene.name, [&](Headless& h, const std::string& name) {
      scene.build(h);
      h.settle();
      h.settle();
      scene.check(h);
      testing::compare_with_kept_shapes(record(h.ctx), name);
    });
  }
}

void in_place(Headless& h, const std::function<void(Sheet&)>& edit) {
  edit(*h.app.active_doc()->workbook->sheets[h.app.active_doc()->workbook->active_sheet]);
}

// A window keeps what it worked out for each cell's text from frame to frame: after every
// change it must paint what a fresh window paints for the same workbook.
TEST(CellTexts, AWindowThatPaintedEarlierStatesPaintsAsAFreshOne) {
  using Step = std::function<void(Headless&)>;
  const std::vector<Step> steps = {
      [](Headless& h) { run_ok(h, "cell.set", {{"cell", "B2"}, {"input", "1234.5"}}); },
      [](Headless& h) { run_ok(h, "cell.set", {{"cell", "B2"}, {"input", "98765.4321"}}); },
      // In place, as an edit of a sheet that nothing else holds changes it: the same sheet
      // and the same revision, only the value differs.
      [](Headless& h) { in_place(h, [](Sheet& s) { s.set_value(1, 1, Value::number(-7.25)); }); },
      [](Headless& h) { run_ok(h, "home.numberFormat", {{"range", "B2"}, {"code", "0.00%"}}); },
      [](Headless& h) { in_place(h, [](Sheet& s) { s.set_value(1, 1, Value::number(0.5)); }); },
      [](Headless& h) { run_ok(h, "home.bold", {{"range", "B2"}}); },
      [](Headless& h) { run_ok(h, "home.columnWidth", {{"cols", "B:B"}, {"width", 40}}); },
      [](Headless& h) { testing::edit_active_sheet(h.app, [](Sheet& s) { s.zoom = 150; }); },
      [](Headless& h) { run_ok(h, "home.numberFormat", {{"range", "B2"}, {"code", "General"}}); },
      [](Headless& h) { run_ok(h, "cell.set", {{"cell", "B2"}, {"input", "words now"}}); },
      [](Headless& h) { in_place(h, [](Sheet& s) { s.set_value(1, 1, Value::text("other words")); }); },
      [](Headless& h) { run_ok(h, "home.insertSheet", json::object()); },
      [](Headless& h) { run_ok(h, "cell.set", {{"cell", "B2"}, {"input", "0.125"}}); },
  };
  for (const bool paged : {false, true}) {
    SCOPED_TRACE(paged ? "page layout view" : "normal view");
    // Only a sheet not yet in page layout view is replaced, so in-place edits stay in place.
    const auto view = [&](Headless& h) {
      if (paged && h.app.active_sheet()->view != SheetViewMode::PageLayout)
        testing::edit_active_sheet(h.app, [](Sheet& s) { s.view = SheetViewMode::PageLayout; });
    };
    // The fresh windows first: setting up a window's fonts makes every window forget what it
    // kept, and the kept window must carry what it kept from step to step.
    std::vector<std::string> want;
    for (std::size_t k = 0; k < steps.size(); ++k) {
      Headless fresh({700, 480});
      view(fresh);
      for (std::size_t i = 0; i <= k; ++i) {
        steps[i](fresh);
        view(fresh);
      }
      fresh.settle();
      want.push_back(record(fresh.ctx));
    }
    Headless kept({700, 480});
    view(kept);
    kept.settle();
    for (std::size_t k = 0; k < steps.size(); ++k) {
      SCOPED_TRACE("after step " + std::to_string(k + 1));
      steps[k](kept);
      view(kept);
      kept.settle();
      EXPECT_EQ(record(kept.ctx), want[k]);
    }
  }
}

}  // namespace paper_view_shapes
}  // namespace cellwright_ui
