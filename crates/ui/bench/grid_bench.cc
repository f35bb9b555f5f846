// The cost of the grid: the geometry of a view over a million rows of their own heights, a
// frame scrolled by the wheel over such a sheet and over the performance work's sheets of
// 100,000 formulas, the first frame at a zoom the window has not shown before, and a keystroke
// in a formula whose references are coloured.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <numeric>

#include "cellwright_calc/recalc.h"
#include "cellwright_engine/cf.h"
#include "cf_books.h"
#include "perf_books.h"

#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/grid.h"

namespace {

using namespace cellwright_ui;

std::shared_ptr<cellwright_model::sheet::Sheet> tall_sheet() {
  auto s = std::make_shared<cellwright_model::sheet::Sheet>("Sheet1");
  for (std::uint32_t r = 0; r < 1'000'000; ++r) s->rows[r].size = 12 + static_cast<float>(r % 5);
  for (std::uint32_t r = 0; r < 2000; ++r)
    for (std::uint32_t c = 0; c < 8; ++c)
      s->set_value(r * 400, c, cellwright_core::value::Value::number(r * 8.0 + c));
  return s;
}

struct Window {
  SheetApp app{std::make_unique<cellwright_engine::Session>(), {}};
  tk::Context ctx;
  double clock = 1'000'000;

  explicit Window(std::shared_ptr<cellwright_model::sheet::Sheet> sheet) {
    app.session().new_workbook();
    auto* doc = app.active_doc();
    auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc->workbook);
    if (sheet) wb->sheets[0] = std::move(sheet);
    install(wb);
  }
  explicit Window(std::shared_ptr<cellwright_model::workbook::Workbook> wb) {
    app.session().new_workbook();
    install(std::move(wb));
  }
  void install(std::shared_ptr<cellwright_model::workbook::Workbook> wb) {
    auto* doc = app.active_doc();
    doc->workbook = wb;
    doc->saved = wb;
    app.clock = [this] { return clock; };
    ctx.set_clock([this] { return clock; });
    for (int i = 0; i < 10; ++i) frame();
  }
  void frame(std::vector<tk::Event> events = {}) {
    app.raw_input_hook(events);
    ctx.begin_frame({1280, 800}, std::move(events));
    app.logic(ctx);
    app.ui(ctx);
    ctx.end_frame();
    clock += 16;
  }
};

void BM_GridGeoOverAMillionRows(benchmark::State& state) {
  const auto s = tall_sheet();
  const auto lines = grid::Lines::of(*s);
  float y = 0;
  for (auto _ : state) {
    const auto g = grid::Geo::make(*s, {0, 0, 1200, 700}, 0, y, lines);
    benchmark::DoNotOptimize(g.row_at(g.cells_top + 300));
    y = y > 1.2e7f ? 0 : y + 997;
  }
}
BENCHMARK(BM_GridGeoOverAMillionRows);

void BM_GridScrollFrame(benchmark::State& state) {
  Window w(tall_sheet());
  const tk::Vec2 over{600, 400};
  w.frame({tk::Event::moved(over)});
  for (auto _ : state) w.frame({tk::Event::scroll({0, -3})});
}
BENCHMARK(BM_GridScrollFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The performance work's workbooks with every value computed, as a saved file opens: the
// chain of 100,000 formulas, and the mixed sheet of IF, VLOOKUP, SUMIFS and TEXT over 100,000
// rows (400,000 formulas, with texts and dates on screen).
std::shared_ptr<cellwright_model::workbook::Workbook> perf_book(int which) {
  namespace books = cellwright_calc::perf_books;
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(
      which == 0 ? books::chain_book() : books::mixed_book());
  cellwright_calc::recalc::Calc calc;
  calc.recalc_all(*wb);
  return wb;
}

// One frame of wheel scrolling, three lines at a time, down the sheet: the whole interface
// (logic and drawing, the time the window counts as its frame) and the grid's part of it.
void BM_ScrollFrameOfAHundredThousandFormulas(benchmark::State& state) {
  Window w(perf_book(static_cast<int>(state.range(0))));
  const tk::Vec2 over{600, 400};
  w.frame({tk::Event::moved(over)});
  // The window's own timings of the frame and the grid read this clock.
  w.app.clock = [] {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  std::vector<double> frame_ms, grid_ms;
  int steps = 0;
  for (auto _ : state) {
    // Back to the top before the view would reach the end of the rows.
    if (++steps == 2000) {
      steps = 0;
      if (auto* v = w.app.view_mut()) *v = {0, 0};
    }
    w.frame({tk::Event::scroll({0, -3})});
    frame_ms.push_back(w.app.frame_ms);
    grid_ms.push_back(w.app.grid_ms);
  }
  auto mean = [](const std::vector<double>& v) {
    return v.empty() ? 0.0 : std::accumulate(v.begin(), v.end(), 0.0) / v.size();
  };
  state.counters["interface_ms"] = mean(frame_ms);
  state.counters["grid_ms"] = mean(grid_ms);
}
BENCHMARK(BM_ScrollFrameOfAHundredThousandFormulas)
    ->ArgName("mixed")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// The first frame at a zoom the window has not drawn before: its cell and header fonts come
// in new sizes, whose glyphs are rasterised in that frame. Each round starts a new window (not
// timed) that has drawn the sheet at 100 %.
void BM_FirstFrameAtANewZoom(benchmark::State& state) {
  const auto wb = perf_book(1);
  const int levels[] = {110, 125, 150, 175, 90, 75, 200, 130};
  std::size_t i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<Window>(wb);
    const int percent = levels[i++ % std::size(levels)];
    (void)w->app.session_run("view.zoom", "{\"percent\":" + std::to_string(percent) + "}");
    state.ResumeTiming();
    w->frame();
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstFrameAtANewZoom)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_GridKeystrokeInAColouredFormula(benchmark::State& state) {
  Window w{std::shared_ptr<cellwright_model::sheet::Sheet>()};
  w.frame({tk::Event::typed("=SUM(A1:B2)+C3*Sheet1!D4+AVERAGE(E5:F6)+G7")});
  for (auto _ : state) {
    w.frame({tk::Event::typed("+")});
    w.frame({tk::Event::key_down(tk::Key::Backspace), tk::Event::key_up(tk::Key::Backspace)});
  }
  if (!w.app.edit) state.SkipWithError("no entry in progress");
}
BENCHMARK(BM_GridKeystrokeInAColouredFormula)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// A frame of a window over a sheet of 200 x 30 numbers under 5,000 or 50,000 conditional
// formats that cover the whole sheet. With `edited` (second argument 1) each frame is the
// first after a cell.set, so the rules' looks are worked out afresh for the new state;
// otherwise the frame is the second of an unchanged sheet, whose looks were kept from the
// first. The aim for both is a frame, 16.7 ms.
void BM_GridFrameOfWholeSheetRules(benchmark::State& state) {
  cellwright_model::workbook::Workbook base;
  auto* sh = base.sheet_mut(0);
  for (std::uint32_t c = 0; c < 30; ++c)
    for (std::uint32_t r = 0; r < 200; ++r)
      sh->set_value(r, c, cellwright_core::value::Value::number((r * 37 + c) % 1000));
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(
      cf_books::whole_sheet_rules(std::move(base), static_cast<int>(state.range(0)), false));
  Window w(wb);
  const bool edited = state.range(1) == 1;
  int edits = 0;
  for (auto _ : state) {
    if (edited) {
      // A real edit, as the control channel's cell.set makes it: a new workbook state with
      // one cell changed and the document's revision moved on. Only the frame is timed.
      state.PauseTiming();
      const std::string input = std::to_string(++edits % 1000);
      const auto done = w.app.run("cell.set", R"({"cell":"C3","input":")" + input + "\"}");
      if (std::holds_alternative<std::string>(done)) state.SkipWithError("the edit failed");
      state.ResumeTiming();
    }
    w.frame();
  }
}
BENCHMARK(BM_GridFrameOfWholeSheetRules)
    ->ArgNames({"rules", "edited"})
    ->Args({5000, 0})
    ->Args({50000, 0})
    ->Args({5000, 1})
    ->Args({50000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// 500 expression rules of the form MOD(ROW()*31+COLUMN()*7,500)=k over A1:Z5000, each with a
// fill of its own, so that every cell of the range has one format. Argument 0: a frame
// scrolled by one wheel notch (three rows new), down the range and back to the top; 1: a
// settled frame, nothing changed; 2: a frame at a part of the range not drawn before (a jump
// of 200 rows), every visible cell's rules worked out. The counter `waiting` is the cells a
// frame left without their looks (drawn as waiting and finished in the next frames). Aims:
// a scroll frame within 50 ms, a settled one within a frame (16.7 ms).
void BM_GridFrameOfFiveHundredExpressionRules(benchmark::State& state) {
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>();
  auto* sh = wb->sheet_mut(0);
  for (int k = 0; k < 500; ++k) {
    cellwright_model::features::CondFormat f;
    f.ranges = {*cellwright_core::addr::RangeRef::parse("A1:Z5000")};
    f.priority = static_cast<std::uint32_t>(k + 1);
    cellwright_model::style::Style look;
    look.fill.pattern = cellwright_model::style::PatternType::Solid;
    look.fill.fg = cellwright_model::style::Color::rgb(static_cast<std::uint32_t>(k * 0x010305));
    f.rule.kind = cellwright_model::features::cf_rule::Expression{
        "=MOD(ROW()*31+COLUMN()*7,500)=" + std::to_string(k), look};
    sh->cond_formats.push_back(std::move(f));
  }
  Window w(wb);
  const tk::Vec2 over{600, 400};
  w.frame({tk::Event::moved(over)});
  const int kind = static_cast<int>(state.range(0));
  std::uint64_t waiting = 0;
  int steps = 0;
  float jump = 0;
  for (auto _ : state) {
    if (kind == 0) {
      // Back to the top before the view would pass the end of the range.
      if (++steps == 1500) {
        steps = 0;
        if (auto* v = w.app.view_mut()) *v = {0, 0};
      }
      w.frame({tk::Event::scroll({0, -3})});
    } else if (kind == 1) {
      w.frame();
    } else {
      jump = jump > 90000 ? 0 : jump + 200 * 20;
      if (auto* v = w.app.view_mut()) v->second = jump;
      w.frame();
    }
    if (const auto& c = w.app.grid.cf_looks.cache) waiting += c->pending();
  }
  state.counters["waiting"] =
      benchmark::Counter(static_cast<double>(waiting), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GridFrameOfFiveHundredExpressionRules)
    ->ArgName("frame")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// A frame over a thousand sparklines of 50 values each, all on screen, every one drawn: after
// an edit (argument 1) every source is evaluated again, since the document's revision moved
// on; otherwise (0) the values kept for the revision serve.
void BM_GridFrameOfAThousandSparklines(benchmark::State& state) {
  auto s = std::make_shared<cellwright_model::sheet::Sheet>("Sheet1");
  s->zoom = 50;
  for (std::uint32_t r = 0; r < 1000; ++r)
    for (std::uint32_t c = 0; c < 50; ++c)
      s->set_value(2000 + r, c,
                   cellwright_core::value::Value::number((r * 31 + c * 17) % 23 - 8.0));
  const auto kinds = {cellwright_model::features::SparklineKind::Line,
                      cellwright_model::features::SparklineKind::Column,
                      cellwright_model::features::SparklineKind::WinLoss};
  for (std::uint32_t i = 0; i < 1000; ++i) {
    cellwright_model::features::Sparkline sp;
    sp.cell = {i / 20, i % 20};
    const std::string row = std::to_string(2001 + i);
    sp.source = "A" + row + ":AX" + row;
    sp.kind = *(kinds.begin() + i % 3);
    s->sparklines.push_back(sp);
  }
  Window w(s);
  const bool edited = state.range(0) == 1;
  for (auto _ : state) {
    if (edited) ++w.app.active_doc()->revision;
    w.frame();
  }
}
BENCHMARK(BM_GridFrameOfAThousandSparklines)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

}  // namespace
