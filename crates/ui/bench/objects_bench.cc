// The cost of what floats over the grid: a frame of a sheet with 500 objects and 200
// pictures, opening the filter drop-down of a column of 1,000,000 values (again, after an
// edit, first on a column never listed, and first after the pointer rested on its button)
// and a frame with it open, and one frame of dragging a selected chart.
// Each should stay under a frame at 60 Hz (16.7 ms), but for the full read of a column never
// listed, which only its first opening pays.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "cellwright_model/features.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/chartview.h"
#include "cellwright_ui/grid.h"

namespace {

using namespace cellwright_ui;
namespace f = cellwright_model::features;
using cellwright_model::sheet::Sheet;

struct Window {
  SheetApp app{std::make_unique<cellwright_engine::Session>(), {}};
  tk::Context ctx;
  double clock = 1'000'000;

  explicit Window(std::shared_ptr<Sheet> sheet) {
    app.session().new_workbook();
    auto* doc = app.active_doc();
    auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc->workbook);
    wb->sheets[0] = std::move(sheet);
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

f::Anchor at(std::uint32_t row, std::uint32_t col, float w, float h) {
  f::Anchor a;
  a.cell = {row, col};
  a.width = w;
  a.height = h;
  return a;
}

std::shared_ptr<Sheet> crowded_sheet() {
  auto s = std::make_shared<Sheet>("Sheet1");
  std::uint32_t id = 1;
  const f::ShapeKind kinds[] = {f::ShapeKind::Rectangle, f::ShapeKind::Ellipse,
                                f::ShapeKind::TextBox, f::ShapeKind::Arrow, f::ShapeKind::Ink};
  for (int i = 0; i < 300; ++i) {
    f::Shape sh;
    sh.id = id++;
    sh.kind = kinds[i % 5];
    sh.anchor = at(static_cast<std::uint32_t>(i % 30), static_cast<std::uint32_t>(i / 30), 60, 30);
    sh.text = sh.kind == f::ShapeKind::Ink ? "0,0;10,5;20,0;30,10;40,2;50,8" : "Label";
    sh.fill = cellwright_model::style::Color::rgb(0x4472C4);
    s->shapes.push_back(sh);
  }
  // Two hundred pictures, in forty distinct files: what a catalogue sheet looks like.
  std::vector<cellwright_model::features::PictureBytes> files;
  for (int i = 0; i < 40; ++i)
    files.emplace_back(tk::encode_png(
        64, 48, std::vector<std::uint8_t>(64u * 48 * 4, static_cast<std::uint8_t>(i * 5))));
  for (int i = 0; i < 200; ++i) {
    f::Image im;
    im.id = id++;
    im.anchor = at(static_cast<std::uint32_t>(i % 25), static_cast<std::uint32_t>(10 + i / 25), 50, 36);
    im.data = files[static_cast<std::size_t>(i) % files.size()];
    s->images.push_back(im);
  }
  return s;
}

void BM_FrameWith500ObjectsAnd200Pictures(benchmark::State& state) {
  Window w(crowded_sheet());
  for (auto _ : state) w.frame();
}
BENCHMARK(BM_FrameWith500ObjectsAnd200Pictures)->Unit(benchmark::kMillisecond);

std::shared_ptr<Sheet> million_values() {
  auto s = std::make_shared<Sheet>("Sheet1");
  s->set_value(0, 0, cellwright_core::value::Value::text("Code"));
  for (std::uint32_t r = 1; r <= 1'000'000; ++r)
    s->set_value(r, 0, cellwright_core::value::Value::text("Item " + std::to_string(r)));
  f::AutoFilter af;
  af.range = {{0, 0}, {1'000'000, 0}};
  s->autofilter = af;
  return s;
}

void BM_FilterMenuOpenOnAMillionValues(benchmark::State& state) {
  Window w(million_values());
  for (auto _ : state) {
    w.ctx.forget("filter_sel/0");
    w.app.grid.filter_menu = std::make_pair(0u, 0u);
    w.app.grid.filter_menu_at = {200, 120};
    w.frame();
  }
}
BENCHMARK(BM_FilterMenuOpenOnAMillionValues)->Unit(benchmark::kMillisecond);

// A new snapshot of the document, and the grid's lists forgotten (every column's, and any
// read still going on, waited for).
void never_listed(Window& w) {
  auto* doc = w.app.active_doc();
  doc->workbook = std::make_shared<const cellwright_model::workbook::Workbook>(*doc->workbook);
  w.app.grid.filter_index.reset();
  w.app.grid.filter_list.reset();
  w.app.grid.filter_kept.clear();
  w.app.grid.filter_openings.clear();
  w.ctx.forget("filter_sel/0");
}

// The same on a column never listed before (a new snapshot of the document, and the grid's
// lists forgotten): the list is read in full from the sheet, on a worker while the drop-down
// shows; timed until the frame that lists the values.
void BM_FilterMenuFirstOpenOnAMillionValues(benchmark::State& state) {
  Window w(million_values());
  for (auto _ : state) {
    state.PauseTiming();
    never_listed(w);
    w.app.grid.filter_menu = std::make_pair(0u, 0u);
    w.app.grid.filter_menu_at = {200, 120};
    state.ResumeTiming();
    w.frame();
    for (int i = 0; i < 2000 && !w.ctx.get<std::shared_ptr<grid::FilterEdit>>("filter_sel/0"); ++i)
      w.frame();
  }
}
BENCHMARK(BM_FilterMenuFirstOpenOnAMillionValues)->Unit(benchmark::kMillisecond);

// The first opening of a column never listed, after the pointer came to rest on its button:
// the list was read on a worker meanwhile (waited for outside the timing, as a person's reach
// for the button takes longer) and taken in, so the opening only shows it.
void BM_FilterMenuOpenAfterHoverOnAMillionValues(benchmark::State& state) {
  Window w(million_values());
  const tk::Rect button =
      grid::filter_button_rect(*w.app.grid.last_geo, *w.app.active_sheet(), 0, 0);
  const tk::Vec2 away{button.left - 100, button.bottom + 100};
  std::uint64_t adopted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    never_listed(w);
    w.app.grid.filter_menu.reset();
    w.frame({tk::Event::moved(away)});
    w.frame({tk::Event::moved(button.center())});
    w.frame();  // the pointer at rest
    if (!w.app.grid.filter_prep) {
      state.SkipWithError("nothing was read ahead");
      return;
    }
    w.app.grid.filter_prep->index.wait();
    w.frame({tk::Event::moved(button.center())});
    if (w.app.grid.filter_preps_adopted != ++adopted) {
      state.SkipWithError("the list read ahead was not taken in");
      return;
    }
    state.ResumeTiming();
    w.frame(tk::click_at(button.center()));
    for (int i = 0; i < 4 && !w.app.grid.filter_menu; ++i) w.frame();
    if (!w.app.grid.filter_menu || w.app.grid.filter_list == nullptr) {
      state.SkipWithError("the drop-down did not open");
      return;
    }
  }
}
// Each iteration waits some 0.15 s for the read ahead; a few dozen settle the median.
BENCHMARK(BM_FilterMenuOpenAfterHoverOnAMillionValues)->Unit(benchmark::kMillisecond)->Iterations(30);

// The first opening of a column never listed by a click that comes without a rest on the
// button: the button was drawn with the sheet, which started the column's read on a worker
// (waited for outside the timing, as a person's reach for the button takes longer), and the
// pointer arrives and presses in one frame. The aim is 50 ms.
void BM_FilterMenuOpenWithoutARestOnAMillionValues(benchmark::State& state) {
  Window w(million_values());
  const tk::Rect button =
      grid::filter_button_rect(*w.app.grid.last_geo, *w.app.active_sheet(), 0, 0);
  for (auto _ : state) {
    state.PauseTiming();
    never_listed(w);
    w.app.grid.filter_menu.reset();
    w.frame();  // the sheet drawn with its button
    if (!w.app.grid.filter_prep) {
      state.SkipWithError("drawing the button read nothing ahead");
      return;
    }
    w.app.grid.filter_prep->index.wait();
    state.ResumeTiming();
    std::vector<tk::Event> reach{tk::Event::moved(button.center())};
    for (auto& e : tk::click_at(button.center())) reach.push_back(e);
    w.frame(std::move(reach));
    for (int i = 0; i < 4 && !w.app.grid.filter_menu; ++i) w.frame();
    if (!w.app.grid.filter_menu || w.app.grid.filter_list == nullptr) {
      state.SkipWithError("the drop-down did not open");
      return;
    }
  }
}
BENCHMARK(BM_FilterMenuOpenWithoutARestOnAMillionValues)->Unit(benchmark::kMillisecond)->Iterations(30);

// Two columns of 1,000,000 distinct values under one filter, opened in turn as a person does:
// A never listed, then B never listed, back to A, and B again (argument: the opening timed,
// the ones before it made untimed first). Nothing is read ahead (as when the press comes at
// once). The time is from the press to the values listed; `drawn_ms` is the press's own frame,
// in which the drop-down shows (with its values when they are kept). Aims: drawn within 50 ms,
// listed within 300 ms, the frames meanwhile short.
void BM_FilterMenuOpensAcrossColumns(benchmark::State& state) {
  auto s = std::make_shared<Sheet>("Sheet1");
  s->set_value(0, 0, cellwright_core::value::Value::text("Code"));
  s->set_value(0, 1, cellwright_core::value::Value::text("Name"));
  for (std::uint32_t r = 1; r <= 1'000'000; ++r) {
    s->set_value(r, 0, cellwright_core::value::Value::text("Item " + std::to_string(r)));
    s->set_value(r, 1, cellwright_core::value::Value::text("N" + std::to_string(2'000'000 - r)));
  }
  f::AutoFilter af;
  af.range = {{0, 0}, {1'000'000, 1}};
  s->autofilter = af;
  Window w(s);
  const int timed = static_cast<int>(state.range(0));
  const std::uint32_t order[] = {0, 1, 0, 1};
  const auto key = [](std::uint32_t col) { return "filter_sel/" + std::to_string(col); };
  const auto listed = [&](std::uint32_t col) {
    return w.ctx.get<std::shared_ptr<grid::FilterEdit>>(key(col)) != nullptr;
  };
  // Opens the column's drop-down and draws frames until it lists its values; answers the
  // milliseconds of the press's frame and to the values.
  const auto open = [&](std::uint32_t col) -> std::pair<double, double> {
    w.ctx.forget(key(col));
    w.app.grid.filter_menu = std::make_pair(0u, col);
    w.app.grid.filter_menu_at = {200.0f + 64.0f * static_cast<float>(col), 120};
    const auto t0 = std::chrono::steady_clock::now();
    w.frame();
    const auto t1 = std::chrono::steady_clock::now();
    while (!listed(col) && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(20))
      w.frame();
    const auto t2 = std::chrono::steady_clock::now();
    w.app.grid.filter_menu.reset();
    w.frame();
    return {std::chrono::duration<double, std::milli>(t1 - t0).count(),
            std::chrono::duration<double, std::milli>(t2 - t0).count()};
  };
  std::vector<double> drawn;
  for (auto _ : state) {
    never_listed(w);
    // No read ahead: the columns count as read for this state.
    w.app.grid.filter_read_when_drawn = w.app.active_doc()->workbook;
    w.app.grid.filter_read_columns = {0, 1};
    for (int i = 0; i < timed; ++i) (void)open(order[i]);
    const auto [press, values] = open(order[timed]);
    if (!listed(order[timed]) && !w.app.grid.filter_list) state.SkipWithError("never listed");
    drawn.push_back(press);
    state.SetIterationTime(values / 1000.0);
  }
  std::sort(drawn.begin(), drawn.end());
  state.counters["drawn_ms"] = drawn.empty() ? 0.0 : drawn[drawn.size() / 2];
}
BENCHMARK(BM_FilterMenuOpensAcrossColumns)
    ->ArgName("open")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The opening that follows an edit of one cell of the column, made through the engine as the
// grid makes it (and a frame drawn after it, as one is before any click): the column was
// listed before the edit, so the list is brought up to date from the changed cell.
void BM_FilterMenuOpenAfterAnEditOnAMillionValues(benchmark::State& state) {
  Window w(million_values());
  const auto open = [&] {
    w.ctx.forget("filter_sel/0");
    w.app.grid.filter_menu = std::make_pair(0u, 0u);
    w.app.grid.filter_menu_at = {200, 120};
  };
  open();
  w.frame();
  std::uint32_t n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.ctx.forget("filter_sel/0");
    w.app.grid.filter_menu.reset();
    ++n;
    const std::uint32_t row = 1 + (n * 7919u) % 1'000'000u;
    const std::string text = "Edited " + std::to_string(n);
    (void)w.app.run_command("cell.set", "{\"cell\":\"A" + std::to_string(row + 1) +
                                            "\",\"input\":\"" + text + "\"}");
    const auto* sheet = w.app.active_sheet();
    if (sheet == nullptr || sheet->value(row, 0) != cellwright_core::value::Value::text(text)) {
      state.SkipWithError("the edit did not land");
      return;
    }
    w.frame();
    open();
    state.ResumeTiming();
    w.frame();
  }
}
BENCHMARK(BM_FilterMenuOpenAfterAnEditOnAMillionValues)->Unit(benchmark::kMillisecond);

void BM_FilterMenuFrameOnAMillionValues(benchmark::State& state) {
  Window w(million_values());
  w.app.grid.filter_menu = std::make_pair(0u, 0u);
  w.app.grid.filter_menu_at = {200, 120};
  w.frame();
  w.frame();
  for (auto _ : state) {
    w.frame();
    if (!w.app.grid.filter_menu) state.SkipWithError("the drop-down closed");
  }
}
BENCHMARK(BM_FilterMenuFrameOnAMillionValues)->Unit(benchmark::kMillisecond);

void BM_DragFrameOfASelectedChart(benchmark::State& state) {
  auto s = std::make_shared<Sheet>("Sheet1");
  for (std::uint32_t r = 0; r < 50; ++r)
    s->set_value(r, 0, cellwright_core::value::Value::number(r * 1.5));
  f::Chart ch;
  ch.id = 1;
  ch.anchor = at(2, 3, 420, 260);
  f::Series series;
  series.values = "Sheet1!$A$1:$A$50";
  ch.series.push_back(series);
  s->charts.push_back(ch);
  Window w(s);
  const tk::Rect r = chartview::anchor_rect(*w.app.grid.last_geo, *w.app.active_sheet(),
                                            w.app.active_sheet()->charts[0].anchor);
  tk::Vec2 p = r.center();
  w.frame({tk::Event::moved(p)});
  w.frame({tk::Event::press(p)});
  for (int i = 1; i <= 4; ++i) w.frame({tk::Event::moved({p.x + 4.0f * i, p.y + 4.0f * i})});
  if (w.app.grid.drag.mode != grid::GridDrag::Mode::Object) {
    state.SkipWithError("no object drag");
    return;
  }
  float dx = 1;
  for (auto _ : state) {
    p.x += dx;
    if (p.x > r.center().x + 200 || p.x < r.center().x - 200) dx = -dx;
    w.frame({tk::Event::moved(p)});
  }
}
BENCHMARK(BM_DragFrameOfASelectedChart)->Unit(benchmark::kMillisecond);

}  // namespace

