// The recorded shapes of the sheet's objects and annotations compared with kept records, at
// one and two pixels per point in both themes: every shape kind, selection frames, a slicer,
// notes with their connectors, tracer arrows, the page break preview (with a page list given
// in place of the printer's), a right-to-left sheet with objects, and pictures in cells.
// CW_UPDATE_SHAPES=1 writes the records afresh.

#include <gtest/gtest.h>

#include "cellwright_model/features.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/grid.h"
#include "headless.h"
#include "shape_record.h"

namespace cellwright_ui {
namespace objects_shapes {

namespace f = cellwright_model::features;
using cellwright_model::sheet::Sheet;
using cellwright_model::style::Color;
using nlohmann::json;
using testing::Headless;

// Shapes on layers other than these two are left out of the record, so changes to them cannot make
// a scene differ.
std::string record(const tk::Context& ctx) {
  // The grid's own shapes, and the note and message boxes of the tooltip layer.
  return testing::shape_record(
      ctx, [](const tk::Shape& s) { return s.layer == "central" || s.layer == "tooltip"; });
}

// The fatal assertion needs a void function and returns from this helper alone: after a refused
// command the scene that called it carries on.
void run_ok(Headless& h, std::string_view name, const json& params) {
  auto r = h.app.session_run(name, params.dump());
  // The message is evaluated only on failure, when the result holds the error string; on success
  // std::get would throw.
  ASSERT_TRUE(std::holds_alternative<JsonText>(r)) << name << ": " << std::get<std::string>(r);
}

// Rows and columns count from zero, so at(0, 8, ...) starts in I1, 3 points in and 2 down from the
// cell's corner.
f::Anchor at(std::uint32_t row, std::uint32_t col, float w, float h) {
  f::Anchor a;
  a.cell = {row, col};
  a.dx = 3;
  a.dy = 2;
  a.width = w;
  a.height = h;
  return a;
}

// The same size gives the same bytes every time, which keeps the records stable. Each byte is
// seven times its index modulo 256 (index 36 gives 252, index 37 gives 3), so neighbouring pixels
// differ.
std::vector<std::uint8_t> png(int w, int h) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i * 7);
  return tk::encode_png(w, h, px);
}

// One of every shape kind in a row, a picture and a chart, with the text box selected.
void every_kind(Headless& h) {
  testing::edit_active_sheet(h.app, [](Sheet& s) {
    // Ids follow the order of the kinds, 1 to 9, which makes the text box 7, the id selected at
    // the end. Putting a kind before it changes what is selected.
    std::uint32_t id = 1;
    const f::ShapeKind kinds[] = {f::ShapeKind::Rectangle, f::ShapeKind::RoundedRectangle,
                                  f::ShapeKind::Ellipse,   f::ShapeKind::Triangle,
                                  f::ShapeKind::Line,      f::ShapeKind::Arrow,
                                  f::ShapeKind::TextBox,   f::ShapeKind::Icon,
                                  f::ShapeKind::Ink};
    // Four to a row, three rows: all inside the small window's cells.
    std::uint32_t i = 0;
    for (const auto k : kinds) {
      f::Shape sh;
      sh.id = id++;
      sh.kind = k;
      // Integer division picks the row and the remainder the column, both doubled to leave room:
      // the seventh shape (i = 6) lands at row 2, column 4, which is E3, and the ninth at A5.
      sh.anchor = at(i / 4 * 2, i % 4 * 2, 110, 34);
      ++i;
      sh.fill = Color::rgb(0x4472C4);
      sh.text = "Shape text";
      if (k == f::ShapeKind::TextBox) {
        sh.fill = Color::rgb(0xFFFFFF);
        sh.text = "A text box whose words wrap";
        sh.format.text_outline = std::make_pair(Color::rgb(0xFFC000), 1.0f);
      }
      if (k == f::ShapeKind::Icon) sh.text = "filter";
      // For ink the text holds the points, here four and so three segments, the line holds the
      // colour, and the fill's red byte holds the stroke width, 12.
      if (k == f::ShapeKind::Ink) {
        sh.text = "0,0;30,20;60,5;90,30";
        sh.fill = Color::rgb(12u << 16);
        sh.line = Color::rgb(0xC00000);
      }
      s.shapes.push_back(sh);
    }
    f::Image im;
    // Selection goes by id alone, whatever the kind of object, so pictures take ids clear of the
    // shapes' 1 to 9.
    im.id = 20;
    im.anchor = at(0, 8, 80, 50);
    im.data = png(8, 5);
    s.images.push_back(im);
    f::Image broken;
    broken.id = 21;
    broken.anchor = at(3, 8, 60, 30);
    // A bare GIF signature does not decode, so this picture is drawn as the grey placeholder.
    broken.data = std::vector<std::uint8_t>{'G', 'I', 'F', '8', '9', 'a'};
    s.images.push_back(broken);
  });
  h.app.selected_object = 7;
}

const struct Scene {
  const char* name;
  std::function<void(Headless&)> build;
} kScenes[] = {
    {"objects_kinds", every_kind},
    {"objects_selected_picture",
     [](Headless& h) {
       every_kind(h);
       // Has to follow every_kind, which ends by selecting the text box.
       h.app.selected_object = 20;
     }},
    {"objects_slicer",
     [](Headless& h) {
       run_ok(h, "cell.set", {{"cell", "A1"}, {"input", "Region"}});
       const char* regions[] = {"East", "North", "South", "West", "Centre"};
       // The values fill A2 to A6, the rows under the header in the table's range. The table must
       // exist before the slicer, which names its column by that header.
       for (int i = 0; i < 5; ++i)
         run_ok(h, "cell.set", {{"cell", "A" + std::to_string(i + 2)}, {"input", regions[i]}});
       run_ok(h, "insert.table", {{"range", "A1:A6"}});
       run_ok(h, "insert.slicer",
              {{"column", "Region"}, {"columns", 2}, {"at", "C2"}, {"width", 200}, {"height", 110}});
       h.settle();
       // The session hands out the id, so it is read back from the sheet; at(0) throws if no
       // slicer was inserted.
       const auto id = h.app.active_sheet()->slicers.at(0).id;
       run_ok(h, "slicer.toggle", {{"slicer", id}, {"value", "North"}, {"multi", false}});
       h.app.selected_object = id;
     }},
    {"objects_notes",
     [](Headless& h) {
       run_ok(h, "review.newNote", {{"cell", "B3"}, {"text", "A note shown always"}, {"author", "Ann"}});
       run_ok(h, "review.newNote", {{"cell", "D6"}, {"text", "Shown on hover"}, {"author", "Bo"}});
       h.app.session().show_all_notes = true;
       // Row 5, column 3 from zero is D6, the cell of the second note.
       h.app.grid.hover_cell = std::make_pair(5u, 3u);
     }},
    {"objects_trace_arrows",
     [](Headless& h) {
       run_ok(h, "cell.set", {{"cell", "A1"}, {"input", "2"}});
       run_ok(h, "cell.set", {{"cell", "B2"}, {"input", "3"}});
       run_ok(h, "cell.set", {{"cell", "C3"}, {"input", "4"}});
       run_ok(h, "cell.set", {{"cell", "E6"}, {"input", "=A1+SUM(B2:C3)"}});
       run_ok(h, "selection.set", {{"cell", "E6"}});
       // The arrows are given directly, not traced from the formula; G9 is no precedent of E6 and
       // is there for the entry form with "cell" and no sheet. B2:C3 gets an outline, the single
       // cells only arrows. Entries naming a sheet other than the active one are skipped.
       h.app.traces.push_back(
           {"formulas.tracePrecedents",
            R"([{"sheet":"Sheet1","range":"A1"},{"sheet":"Sheet1","range":"B2:C3"},{"cell":"G9"}])",
            std::nullopt, 0});
     }},
    {"objects_page_break_preview",
     [](Headless& h) {
       // Set before the view changes, because the pages are asked for once per document state. The
       // two ranges meet between columns C and D.
       h.answer = [](std::string_view name, const std::string&) -> std::optional<RunResult> {
         if (name == "file.printPreview")
           return RunResult(JsonText{R"({"pageList":[{"page":1,"range":"A1:C8"},{"page":2,"range":"D1:F8"}]})"});
         return std::nullopt;
       };
       testing::edit_active_sheet(h.app, [](Sheet& s) {
         s.view = cellwright_model::sheet::SheetViewMode::PageBreakPreview;
       });
     }},
    {"objects_rtl",
     [](Headless& h) {
       every_kind(h);
       // The anchors are those of objects_kinds, so only the sheet's direction sets the two scenes
       // apart.
       testing::edit_active_sheet(h.app, [](Sheet& s) { s.right_to_left = true; });
     }},
    {"objects_cell_pictures",
     [](Headless& h) {
       testing::edit_active_sheet(h.app, [](Sheet& s) {
         auto wide = std::make_shared<cellwright_model::cell::CellPicture>();
         wide->data = png(12, 4);
         auto tall = std::make_shared<cellwright_model::cell::CellPicture>();
         tall->data = png(3, 9);
         auto bad = std::make_shared<cellwright_model::cell::CellPicture>();
         // Three bytes that are no picture, for the placeholder in D4 beside the two that decode
         // in B2 and C3.
         bad->data = {1, 2, 3};
         s.cell_pictures[{1, 1}] = wide;
         s.cell_pictures[{2, 2}] = tall;
         s.cell_pictures[{3, 3}] = bad;
       });
     }},
};

// The name compared is the one handed to the callback for each look, not the scene's own, so each
// scale and theme has its own record.
TEST(ObjectsShapes, RecordsMatchTheKeptOnesAtBothScalesInBothThemes) {
  for (const Scene& scene : kScenes) {
    testing::in_each_look({640, 420}, scene.name, [&](Headless& h, const std::string& name) {
      scene.build(h);
      h.settle();
      h.settle();
      const std::string got = record(h.ctx);
      // Whatever the kept record says: pictures that decode are drawn as pictures.
      if (std::string_view(scene.name) == "objects_cell_pictures") {
        // Guards the moment when records are written afresh: if decoding failed then, placeholders
        // would be kept and match from then on.
        EXPECT_NE(got.find("picture "), std::string::npos);
      }
      testing::compare_with_kept_shapes(got, name);
    });
  }
}

}  // namespace objects_shapes
}  // namespace cellwright_ui
