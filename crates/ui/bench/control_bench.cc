// The text lookup that runs for every label of every frame, the interface snapshot, and a
// screenshot's encoding of a 1440 × 900 frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "cellwright_ui/app.h"
#include "cellwright_ui/control.h"
#include "cellwright_ui/i18n.h"

using cellwright_ui::i18n::Language;

static void BM_TrCatalogue(benchmark::State& state) {
  const Language de(Language::Code::De);
  const std::string_view keys[] = {
      "Paste", "Page Layout|Orientation", "Options|General", "Not a key at all",
      "Lock the sheet structure so sheets can't be added, moved, renamed or deleted."};
  std::size_t i = 0;
  // Each iteration looks up one key in rotation, so the reported time is an average over the five,
  // not the cost of a single text.
  for (auto _ : state) benchmark::DoNotOptimize(de.tr(keys[i++ % std::size(keys)]));
}
BENCHMARK(BM_TrCatalogue);

static void BM_TrJapaneseMiss(benchmark::State& state) {
  const Language ja(Language::Code::Ja);
  // The key never changes, so this isolates one lookup instead of averaging several.
  for (auto _ : state) benchmark::DoNotOptimize(ja.tr("Not a key at all, missed by every compare"));
}
BENCHMARK(BM_TrJapaneseMiss);

static void BM_Inspect(benchmark::State& state) {
  cellwright_ui::SheetApp app(std::make_unique<cellwright_engine::Session>(),
                              cellwright_ui::Services{});
  // Several open workbooks give the snapshot more than one document to cover. No frame is drawn on
  // the context beforehand.
  for (int i = 0; i < 4; ++i) app.session().new_workbook();
  cellwright_ui::tk::Context ctx;
  for (auto _ : state) benchmark::DoNotOptimize(cellwright_ui::control::inspect(app, ctx));
}
BENCHMARK(BM_Inspect)->Unit(benchmark::kMicrosecond);

static void BM_SaveImage(benchmark::State& state) {
  cellwright_ui::tk::Image img{1440, 900, std::vector<std::uint8_t>(1440 * 900 * 4)};
  // A window-like picture: flat panels with some text-like detail.
  for (std::size_t p = 0; p < img.rgba.size(); p += 4) {
    // p counts bytes and a pixel takes four, so pixel 1441 is x = 1, y = 1.
    const std::size_t x = (p / 4) % 1440, y = (p / 4) / 1440;
    // Rows 0 to 119 are a flat 240. Below them about 3 pixels in 97 are dark: at y = 120, x = 4
    // gives 388 % 97 = 0 and so 40, while x = 0 gives 69 and so 255.
    const std::uint8_t v = y < 120 ? 240 : ((x * 7 + y * 3) % 97 < 3 ? 40 : 255);
    img.rgba[p] = img.rgba[p + 1] = img.rgba[p + 2] = v;
    img.rgba[p + 3] = 255;
  }
  // The picture is filled before the loop, so only the encoding is timed.
  for (auto _ : state)
    benchmark::DoNotOptimize(cellwright_ui::control::save_image(img, std::nullopt));
}
BENCHMARK(BM_SaveImage)->Unit(benchmark::kMillisecond);

// Portuguese holds the largest table; its lookups run for every label of every frame too.
static void BM_TrPortuguese(benchmark::State& state) {
  // Built outside the loop, so its construction is not part of the time.
  const Language pt(Language::Code::Pt);
  const std::string_view keys[] = {
      "Fill",          "Format Cells|Fill", "Bold (⌘B)",
      "Freeze\nPanes", "Not a key at all",  "t-Test: Two-Sample Assuming Unequal Variances"};
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(pt.tr(keys[i++ % std::size(keys)]));
}
BENCHMARK(BM_TrPortuguese);
