// The CPU's drawing of a frame, as a window drawing before its OpenGL context shows it: the
// shell over a sheet of 200 × 20 numbers with their headers, 960 × 600 points, drawn whole.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/app.h"
#include "tk/impl.h"
#include "tk/soft_raster.h"

namespace {

using namespace cellwright_ui;

// The app draws six frames untimed, then the loop rasterises the last one's draw data again and
// again. Only clearing the canvas and drawing into it are timed, not layout or the app's logic.
void BM_SoftRasterSheetFrame(benchmark::State& state) {
  SheetApp app{std::make_unique<cellwright_engine::Session>(), {}};
  tk::Context ctx;
  double clock = 1'000'000;
  app.session().new_workbook();
  auto* doc = app.active_doc();
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc->workbook);
  auto sheet = std::make_shared<cellwright_model::sheet::Sheet>("Sheet1");
  for (std::uint32_t c = 1; c <= 20; ++c)
    sheet->set_value(0, c, cellwright_core::value::Value::text("Series " + std::to_string(c)));
  // The 4,000 numbers are all different: row 1 runs from 21.25 to 40.25 and row 2 starts at 41.25.
  for (std::uint32_t r = 1; r <= 200; ++r) {
    sheet->set_value(r, 0, cellwright_core::value::Value::text("Week " + std::to_string(r)));
    for (std::uint32_t c = 1; c <= 20; ++c)
      sheet->set_value(r, c, cellwright_core::value::Value::number(r * 20.0 + c + 0.25));
  }
  wb->sheets[0] = sheet;
  doc->workbook = wb;
  doc->saved = wb;
  app.clock = [&] { return clock; };
  ctx.set_clock([&] { return clock; });
  for (int i = 0; i < 6; ++i) {
    ctx.begin_frame({960, 600}, {});
    app.logic(ctx);
    app.ui(ctx);
    ctx.end_frame();
    clock += 16;
  }
  // GetDrawData reads ImGui's current context, so this one must be selected first.
  ImGui::SetCurrentContext(ctx.impl().gui);
  std::map<ImTextureID, tk::soft::TextureView> views;
  // Each view points at pixels the atlas owns, filed under the texture ID that draw commands
  // carry.
  ctx.impl().each_atlas([&](ImFontAtlas& atlas) {
    tk::soft::TextureView v;
    unsigned char* px = nullptr;
    atlas.GetTexDataAsRGBA32(&px, &v.width, &v.height);
    v.rgba = px;
    views[atlas.TexID] = v;
  });
  // The draw data stays valid until ImGui's next frame starts, and the loop starts none.
  const ImDrawData* dd = ImGui::GetDrawData();
  tk::soft::Canvas canvas;
  for (auto _ : state) {
    // Without the reset, each pass would blend over the previous picture.
    canvas.reset(960, 600, ctx.clear_color());
    tk::soft::draw(
        *dd, [&](ImTextureID id) { return views[id]; }, canvas);
    benchmark::DoNotOptimize(canvas.pixels.data());
  }
  // Counts one frame's vertices, not a sum over iterations.
  state.counters["vertices"] = dd->TotalVtxCount;
}
BENCHMARK(BM_SoftRasterSheetFrame)->Unit(benchmark::kMillisecond);

}  // namespace
