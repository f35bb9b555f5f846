// Data-sheet mode without a window: the hosted window's frames on a toolkit context with an
// injected clock, the pipe thread's handling over real pipes, and the window control.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "cellwright_ui/app.h"
#include "cellwright_ui/fonts.h"
#include "cellwright_ui/theme.h"
#include "plotvane_data/pptx_host.h"
#include "plotvane_data/pptx_mac.h"
#include "plv_json/json.h"

namespace plotvane_data::pptx_host {
namespace {

namespace tk = cellwright_ui::tk;
using plv_json::must_parse;
using pptx_mac::Command;

// The helper's side of a link kept in memory: every line the data sheet writes.
struct Lines {
  std::mutex lock;
  std::vector<plv_json::Value> all;
  std::vector<plv_json::Value> take() {
    std::lock_guard g(lock);
    return std::exchange(all, {});
  }
  std::vector<plv_json::Value> of_type(std::string_view type) {
    std::vector<plv_json::Value> out;
    for (auto& m : take())
      if (m["type"] == plv_json::Value(type)) out.push_back(m);
    return out;
  }
};

struct Clocked {
  Lines lines;
  std::atomic<std::int64_t> ms{0};
  pptx_mac::Control control{[this](std::chrono::milliseconds d) { ms += d.count(); }};
  Host host;
  std::shared_ptr<pptx_mac::WindowLink> window =
      std::make_shared<pptx_mac::WindowLink>(tk::Repainter());

  Clocked() {
    host.link = std::make_shared<Link>(
        [this](std::string_view line) {
          auto v = plv_json::parse(line);
          std::lock_guard g(lines.lock);
          lines.all.push_back(std::get<plv_json::Value>(v));
          return true;
        },
        nullptr);
    host.control = &control;
    host.now = [this] { return Clock::time_point(std::chrono::milliseconds(ms.load())); };
    host.sleep = [this](std::chrono::milliseconds d) { ms += d.count(); };
    control.attach(window);
    (void)window->take();
  }
};

class HostedWindow : public ::testing::Test, public Clocked {
 protected:
  cellwright_ui::SheetApp app{std::make_unique<cellwright_engine::Session>(),
                              cellwright_ui::Services{}};
  tk::Context ctx;
  std::unique_ptr<Hosted> hosted;

  void SetUp() override {
    app.session().new_workbook();
    app.datasheet = true;
    app.show_title_bar = false;
    app.backstage_allowed = false;
    app.clock = [this] { return static_cast<double>(ms.load()); };
    ctx.set_clock([this] { return static_cast<double>(ms.load()); });
    hosted = std::make_unique<Hosted>(app, host);
  }
  void frame(std::vector<tk::Event> events = {}, bool close_pressed = false) {
    hosted->raw_input_hook(events);
    ctx.begin_frame({960, 600}, std::move(events));
    hosted->logic(ctx, close_pressed, true);
    hosted->ui(ctx);
    ctx.end_frame();
    hosted->presented();
    ms += 16;
  }
  void open(std::string_view chart_ref, std::string_view document) {
    host.shared->open = true;
    host.shared->pending.put(
        Open{std::string(chart_ref), must_parse(document), "", std::nullopt, host.now()});
    frame();
    frame();
  }
  void set(const char* cell, const char* input) {
    auto r = app.run("cell.set",
                     plv_json::dump(plv_json::Value::object({{"cell", cell}, {"input", input}})));
    ASSERT_TRUE(std::holds_alternative<cellwright_ui::JsonText>(r)) << std::get<std::string>(r);
  }
};

constexpr const char* kBar =
    R"({"chartType":"bar","isDataTransposed":false,"seriesData":[["","A","B"],["S1",1,2]]})";

TEST_F(HostedWindow, OpenedThenChangesAtMostEvery60ms) {
  open("c1", kBar);
  auto opened = lines.of_type("opened");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]["chartRef"], plv_json::Value("c1"));
  EXPECT_TRUE(opened[0]["ms"].is_number_float());
  EXPECT_EQ(host.shared->chart_ref.get(), "c1");

  set("B2", "5");
  frame();
  auto first = lines.of_type("changed");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0]["seq"], plv_json::Value(std::uint64_t{1}));
  EXPECT_EQ(plv_json::dump(first[0]["seriesData"]), R"([["","A","B"],["S1",5,2]])");
  EXPECT_FALSE(first[0].contains("transposed"));

  // Three more edits inside the interval: nothing yet, a delayed repaint asked for.
  set("C2", "7");
  frame();
  set("B2", "6");
  frame();
  EXPECT_TRUE(lines.of_type("changed").empty());
  EXPECT_TRUE(ctx.repaint_after().has_value());
  ms += 60;
  frame();
  auto second = lines.of_type("changed");
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0]["seq"], plv_json::Value(std::uint64_t{2}));
  EXPECT_EQ(plv_json::dump(second[0]["seriesData"]), R"([["","A","B"],["S1",6,7]])");
  EXPECT_EQ(proto::wire_text(*host.shared->cells.get()), R"([[null,"A","B"],["S1",6.0,7.0]])");
}

TEST_F(HostedWindow, ALockedCornerEditIsUndoneWithTheLayoutNotice) {
  open("c1", kBar);
  (void)lines.take();
  set("A1", "x");
  frame();
  ASSERT_TRUE(app.notice);
  EXPECT_EQ(app.notice->text, kLayoutNotice);
  EXPECT_TRUE(read_cells(app)[0][0].is_empty());
  // The undo moved the document on: the restored data goes out like any change.
  auto changed = lines.of_type("changed");
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(plv_json::dump(changed[0]["seriesData"]), R"([["","A","B"],["S1",1,2]])");
  EXPECT_EQ(host.shared->notice.get(), std::string(kLayoutNotice));
}

TEST_F(HostedWindow, ExcelLinkedDataIsReadOnlyAndOpensItsSource) {
  open("x1", R"({"chartType":"bar","origin":{"type":"excel"},"seriesData":[["","A"],["S",1]]})");
  ASSERT_TRUE(app.notice);
  EXPECT_EQ(app.notice->text, kExcelNotice);
  EXPECT_EQ(app.notice->action,
            std::make_pair(std::string("Open in Excel"), std::string("host:openSource")));
  (void)lines.take();
  set("B2", "9");
  frame();
  ms += 100;
  frame();
  EXPECT_TRUE(lines.of_type("changed").empty());
  EXPECT_EQ(read_cells(app)[1][1], plv_pptx_sheet_link::formulas::Cell::of_number(1));
  app.open_dialog("host:openSource");
  frame();
  auto source = lines.of_type("openSource");
  ASSERT_EQ(source.size(), 1u);
  EXPECT_EQ(source[0]["chartRef"], plv_json::Value("x1"));
}

TEST_F(HostedWindow, TurningTheDataSendsTheNewOrientation) {
  open("c1", kBar);
  ASSERT_EQ(app.datasheet_series_in_rows, true);
  (void)lines.take();
  app.datasheet_orientation_changed = true;
  frame();
  auto changed = lines.of_type("changed");
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0]["transposed"], plv_json::Value(true));
  EXPECT_EQ(plv_json::dump(changed[0]["seriesData"]), R"([["","S1"],["A",1],["B",2]])");
  EXPECT_EQ(app.datasheet_series_in_rows, false);
  // A scatter chart has no orientation to turn.
  open("s1", R"({"chartType":"scatter","seriesData":[["x","y"],[1,2]]})");
  EXPECT_FALSE(app.datasheet_series_in_rows);
}

TEST_F(HostedWindow, TheGridShowsTheTemplatesCornerCaptionsAndShading) {
  const auto text_at = [this](std::string_view text) -> std::optional<tk::Vec2> {
    for (const auto& s : ctx.shapes())
      if (s.kind == tk::Shape::Kind::Text && s.text == text) return s.points[0];
    return std::nullopt;
  };
  open("c1", kBar);
  frame();
  // Not turned: "X-labels" first (top right of the corner, accented), "Series" second, both
  // in capitals on their tags.
  auto labels = text_at("X-LABELS"), series = text_at("SERIES");
  ASSERT_TRUE(labels && series);
  EXPECT_LT(labels->y, series->y);
  EXPECT_GT(labels->x, series->x);
  // The corner's fill is shaded over the sheet, translucent.
  std::size_t translucent = 0;
  for (const auto& s : ctx.shapes())
    if (s.kind == tk::Shape::Kind::FillRect && s.fill.a == 89) ++translucent;
  EXPECT_GT(translucent, 0u);
  // Turned, the two captions swap places.
  app.datasheet_orientation_changed = true;
  frame();
  frame();
  labels = text_at("X-LABELS");
  series = text_at("SERIES");
  ASSERT_TRUE(labels && series);
  EXPECT_GT(labels->y, series->y);
  EXPECT_LT(labels->x, series->x);
}

// The program reads the font files on a thread while its window starts, installs them and
// prepares the first frame's atlases before that frame: the frame, with an open already waiting,
// draws the chart (a first frame that still set up fonts would draw nothing) without building an
// atlas of its own, answers "opened" once presented, and no frame reads the font files again.
TEST_F(HostedWindow, FontsAdoptedBeforeTheFirstFrameDrawTheChartInIt) {
  const auto language = app.ui_state.language;
  auto defs = std::async(std::launch::async, [language] {
    return cellwright_ui::theme::font_definitions_with(language, {});
  });
  const tk::FontDefinitions installed = defs.get();
  app.adopt_fonts(ctx, installed, false, language);
  const std::uint64_t builds = cellwright_ui::fonts::bound_changes();
  // The atlases prepared together are the ones the frame would have built one by one.
  ctx.prepare_fonts(first_frame_fonts());
  const std::size_t atlases = ctx.atlas_builds();
  EXPECT_EQ(atlases, first_frame_fonts().size());
  tk::Context lazy;
  lazy.set_fonts(installed);
  lazy.begin_frame({960, 600}, {});
  for (const tk::Font& f : first_frame_fonts()) {
    const std::string text = "Week 12 Series 7 1,234.25 \u00c5 \u2192";
    const tk::Vec2 a = ctx.text_size(text, f), b = lazy.text_size(text, f);
    EXPECT_EQ(a.x, b.x) << f.family << " " << f.size;
    EXPECT_EQ(a.y, b.y) << f.family << " " << f.size;
  }
  lazy.end_frame();
  EXPECT_EQ(ctx.atlas_builds(), atlases);
  host.shared->open = true;
  host.shared->pending.put(Open{"c1", must_parse(kBar), "", std::nullopt, host.now()});
  frame();
  const auto drawn = [this](std::string_view text) {
    return std::any_of(ctx.shapes().begin(), ctx.shapes().end(), [&](const tk::Shape& s) {
      return s.kind == tk::Shape::Kind::Text && s.text == text;
    });
  };
  EXPECT_TRUE(drawn("S1"));
  EXPECT_TRUE(drawn("X-LABELS"));
  // Every size the first frame drew with was prepared: none was rasterised in the frame.
  EXPECT_EQ(ctx.atlas_builds(), atlases);
  // Presented, that frame answers "opened": a second open need not wait for another frame.
  auto opened = lines.of_type("opened");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]["chartRef"], plv_json::Value("c1"));
  frame();
  frame();
  EXPECT_TRUE(lines.of_type("opened").empty());
  EXPECT_EQ(cellwright_ui::fonts::bound_changes(), builds);
}

TEST_F(HostedWindow, TheCloseKeyClosesAndNoDReachesTheSheet) {
  open("c1", kBar);
  (void)lines.take();
  set("B2", "3");
  std::vector<tk::Event> events = {tk::Event::key_down(tk::Key::D, {true, true, false, false}),
                                   tk::Event::typed("D"), tk::Event::typed("x")};
  hosted->raw_input_hook(events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].text, "x");
  ctx.begin_frame({960, 600}, std::move(events));
  hosted->logic(ctx, false, true);
  ctx.end_frame();
  auto all = lines.take();
  // The pending edit is flushed first, then the close.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]["type"], plv_json::Value("changed"));
  EXPECT_EQ(plv_json::dump(all[1]), R"({"chartRef":"c1","type":"closed","v":4,"why":"key"})");
  EXPECT_EQ(control.bring_to_front_calls(), 1u);
  EXPECT_FALSE(host.shared->open);
  EXPECT_TRUE(hosted->take_cancel_close());
}

TEST_F(HostedWindow, TheCloseButtonAndTheHelpersCloseGiveTheirReasons) {
  open("c1", kBar);
  (void)lines.take();
  frame({}, true);
  auto closed = lines.of_type("closed");
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0]["why"], plv_json::Value("user"));
  open("c2", kBar);
  (void)lines.take();
  host.shared->close_request.put("close");
  frame();
  closed = lines.of_type("closed");
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0]["why"], plv_json::Value("close"));
  EXPECT_EQ(control.bring_to_front_calls(), 0u);
}

TEST_F(HostedWindow, ASwitchFlushesThePendingEditsUnderTheFirstChart) {
  open("c1", kBar);
  set("B2", "5");
  frame();
  set("B2", "6");  // within 60 ms of the first send: waits
  host.shared->pending.put(Open{"c2", must_parse(kBar), "", std::nullopt, host.now()});
  frame();
  frame();
  std::vector<std::string> order;
  for (auto& m : lines.take()) {
    if (m["type"] == plv_json::Value("changed") || m["type"] == plv_json::Value("opened"))
      order.push_back(*m["type"].if_string() + " " + *m["chartRef"].if_string());
  }
  EXPECT_EQ(order,
            (std::vector<std::string>{"opened c1", "changed c1", "changed c1", "opened c2"}));
}

TEST_F(HostedWindow, StaleFormulasAreCountedAndTheCorrectedDataSent) {
  open("c1", R"({"chartType":"bar","isDataTransposed":false,"seriesData":[["","A"],["S1",1]],
     "sheetCells":{"version":1,"cells":{"B2":{"formula":"=1+1","value":7.0},"A2":{"formula":"=\"S1\"","value":"S1"}}}})");
  ASSERT_TRUE(app.notice);
  EXPECT_EQ(app.notice->text,
            "1 formula(s) were removed because the chart's data was changed elsewhere; the values "
            "were kept.");
  auto changed = lines.of_type("changed");
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0]["seq"], plv_json::Value(std::uint64_t{1}));
  // The matching formula is kept and goes back with its value as a float.
  EXPECT_EQ(plv_json::dump(changed[0]["sheet"]),
            R"({"cells":{"A2":{"formula":"=\"S1\"","value":"S1"}},"version":1})");
}

// A window started ahead draws a chart of its own once, 200 ms into its wait, and is back to
// its empty workbook the frame after; the helper hears nothing of it, and the window's title
// stays. A window whose first chart came before that never rehearses: the rehearsal would
// replace the chart.
TEST_F(HostedWindow, AWaitingWindowRehearsesOnceUnseenAndAnOpenedOneNever) {
  const auto used_rows = [&] { return read_cells(app).size(); };
  frame();
  ASSERT_TRUE(ctx.repaint_after().has_value());
  EXPECT_LE(*ctx.repaint_after(), 200);
  EXPECT_EQ(used_rows(), 1u);
  ms = 200;
  frame();
  EXPECT_GT(used_rows(), 100u) << "the rehearsal's chart is loaded for the frame";
  EXPECT_TRUE(app.datasheet_shading);
  frame();
  EXPECT_EQ(used_rows(), 1u);
  EXPECT_FALSE(app.datasheet_shading);
  EXPECT_EQ(app.session().documents.size(), 1u);
  EXPECT_TRUE(lines.take().empty());
  EXPECT_FALSE(host.shared->chart_ref.get());
  EXPECT_FALSE(host.shared->cells.get());
  for (const Command& c : window->take()) EXPECT_NE(c.kind, Command::Kind::Title);
  ms += 1000;
  frame();
  EXPECT_EQ(used_rows(), 1u) << "rehearsed once only";

  open("c1", kBar);
  ASSERT_EQ(lines.of_type("opened").size(), 1u);
  EXPECT_EQ(used_rows(), 2u);
  EXPECT_EQ(host.shared->chart_ref.get(), "c1");
}

TEST_F(HostedWindow, AChartOpenedAtOnceIsNeverReplacedByARehearsal) {
  open("c1", kBar);
  host.shared->open = false;
  for (int i = 0; i < 4; ++i) {
    ms += 300;
    frame();
  }
  EXPECT_EQ(read_cells(app).size(), 2u);
  EXPECT_EQ(host.shared->chart_ref.get(), "c1");
}

TEST_F(HostedWindow, FailuresAndAWindowShownWithoutAnOpen) {
  open("c1", kBar);
  control.show();
  host.shared->failure.put("slide locked");
  frame();
  ASSERT_TRUE(app.notice);
  EXPECT_EQ(app.notice->text, "This change did not reach the chart: slide locked");
  EXPECT_TRUE(app.notice->warning);
  host.shared->open = false;
  (void)lines.take();
  frame();
  auto errors = lines.of_type("error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]["message"], plv_json::Value("window: shown without an open; hidden again"));
  EXPECT_FALSE(control.is_visible());
  control.wait_retry_idle();
}

// ---- the pipe thread

struct PipeHost : ::testing::Test, Clocked {
  int fds[2] = {-1, -1};
  void SetUp() override { ASSERT_EQ(::pipe(fds), 0); }
  void TearDown() override {
    if (fds[0] >= 0) ::close(fds[0]);
    if (fds[1] >= 0) ::close(fds[1]);
  }
  void write_text(std::string_view s) {
    ASSERT_EQ(::write(fds[1], s.data(), s.size()), static_cast<ssize_t>(s.size()));
  }
  void run_to_end() {
    ::close(fds[1]);
    fds[1] = -1;
    read_pipe(fds[0], host);
  }
};

TEST_F(PipeHost, LinesAreReadWithTheirEndsAndALongLineIsSkipped) {
  write_text("one\r\ntwo\n" + std::string(100, 'x') + "\nthree");
  ::close(fds[1]);
  fds[1] = -1;
  LineReader r(fds[0], 50);
  std::string line;
  EXPECT_EQ(r.next(line), LineReader::Read::Line);
  EXPECT_EQ(line, "one");
  EXPECT_EQ(r.next(line), LineReader::Read::Line);
  EXPECT_EQ(line, "two");
  EXPECT_EQ(r.next(line), LineReader::Read::TooLong);
  EXPECT_EQ(r.next(line), LineReader::Read::Line);
  EXPECT_EQ(line, "three");
  EXPECT_EQ(r.next(line), LineReader::Read::End);
}

TEST_F(PipeHost, BadLinesAreAnsweredAndQuitEndsTheReading) {
  write_text(
      "  "
      "\n{\"v\":4}\n{\"v\":4,\"type\":\"query\",\"id\":9}\n{\"v\":4,\"type\":\"quit\"}\n{\"v\":4,"
      "\"type\":\"query\",\"id\":10}\n");
  run_to_end();
  auto all = lines.take();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(plv_json::dump(all[0]), R"({"message":"not a message: no type","type":"error","v":4})");
  EXPECT_EQ(
      plv_json::dump(all[1]),
      R"({"cells":null,"chartRef":null,"id":9,"notice":null,"type":"state","v":4,"visible":false})");
}

// The pipe thread starts before the window: the first line is read at once but waits at the
// gate, so nothing reaches the helper before "ready"; opening the gate returns only once that
// line was carried out (an open is then waiting for the first frame, a malformed line was
// answered), and it does not wait for a helper that has written nothing yet.
TEST_F(PipeHost, TheFirstLineWaitsAtTheStartGateAndIsCarriedOutBeforeItOpens) {
  constexpr const char* kOpen = R"({"v":4,"type":"open","chartRef":"c","place":[1,2,300,200]})";
  struct Case {
    std::string first;
    const char* error;      // the answer to the first line, if any
    const char* pending;    // the load waiting when the gate opened, if any
  };
  const Case cases[] = {
      {std::string(kOpen) + "\n", nullptr, "c"},
      {"{\"v\":4}\n" + std::string(kOpen) + "\n", "not a message: no type", nullptr},
      {"", nullptr, nullptr},
  };
  // The injected clock stands still: the watchdog never gives a waiting load up here.
  host.sleep = [](std::chrono::milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    TearDown();
    SetUp();
    (void)lines.take();
    host.shared->pending.reset();
    host.shared->open = false;
    if (!c.first.empty()) write_text(c.first);
    StartGate gate;
    std::thread reader([&] { read_pipe(fds[0], host, &gate); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(lines.take().empty());
    EXPECT_FALSE(host.shared->pending.has());
    gate.open();
    const auto all = lines.take();
    if (c.error) {
      ASSERT_GE(all.size(), 1u);
      EXPECT_EQ(all[0]["type"], plv_json::Value("error"));
      EXPECT_EQ(all[0]["message"], plv_json::Value(c.error));
    } else {
      EXPECT_TRUE(all.empty());
    }
    if (c.pending) {
      const auto p = host.shared->pending.get();
      ASSERT_TRUE(p);
      EXPECT_EQ(p->chart_ref, c.pending);
      EXPECT_TRUE(host.shared->open.load());
    }
    // Later lines are read and carried out as they come.
    write_text(R"({"v":4,"type":"query","id":7})" "\n");
    ::close(fds[1]);
    fds[1] = -1;
    reader.join();
    const auto states = lines.of_type("state");
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0]["id"], plv_json::Value(std::uint64_t{7}));
    control.wait_retry_idle();
  }
}

TEST_F(PipeHost, TextThatIsNotUtf8EndsTheReading) {
  write_text(
      "{\"v\":4,\"type\":\"query\",\"id\":1,\"x\":\"\xff\"}\n{\"v\":4,\"type\":\"query\",\"id\":2}"
      "\n");
  run_to_end();
  EXPECT_TRUE(lines.take().empty());
}

TEST_F(PipeHost, OpensShowPlaceAndReplaceTheWaitingLoad) {
  write_text(R"({"v":4,"type":"open","chartRef":"a","place":[10,20,400,90]})"
             "\n"
             R"({"v":4,"type":"open","chartRef":"b","place":[50,60,400,300]})"
             "\n");
  // Nobody takes the load: the watchdog reports it after 3 s of the injected clock. The
  // injected clock stands still until the second open has replaced the first, so a busy
  // machine cannot let the first load run out before the reader reaches the second line.
  host.sleep = [this](std::chrono::milliseconds d) {
    for (int i = 0; i < 5000; ++i) {
      auto p = host.shared->pending.get();
      if (!p || p->chart_ref == "b") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ms += d.count();
  };
  std::thread reader([&] { read_pipe(fds[0], host); });
  for (int i = 0; i < 500; ++i) {
    {
      std::lock_guard g(lines.lock);
      if (lines.all.size() >= 2) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::close(fds[1]);
  fds[1] = -1;
  reader.join();
  control.wait_retry_idle();
  auto cmds = window->take();
  // Placed while hidden (the first only), then shown and focused.
  ASSERT_GE(cmds.size(), 4u);
  EXPECT_EQ(cmds[0], Command::at(10, 20));
  EXPECT_EQ(cmds[1], Command::inner_size(400, 100));
  EXPECT_EQ(cmds[2], Command::visible(true));
  EXPECT_EQ(cmds[3], Command::of(Command::Kind::Focus));
  auto all = lines.take();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]["message"], plv_json::Value("window: open of b not loaded in 3 s; hidden"));
  EXPECT_EQ(plv_json::dump(all[1]),
            R"({"chartRef":null,"type":"closed","v":4,"why":"not-loaded"})");
  EXPECT_FALSE(host.shared->pending.has());
  EXPECT_GE(ms.load(), 3000);
}

TEST_F(PipeHost, CloseWhileShownWaitsHalfASecondForTheWindow) {
  control.show();
  host.shared->chart_ref.put("c");
  host.shared->open = true;
  write_text("{\"v\":4,\"type\":\"close\"}\n");
  const auto before = ms.load();
  run_to_end();
  auto all = lines.take();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(plv_json::dump(all[0]), R"({"chartRef":"c","type":"closed","v":4,"why":"close"})");
  EXPECT_GE(ms.load() - before, 500);
  EXPECT_FALSE(host.shared->close_request.has());
  EXPECT_FALSE(control.is_visible());
  control.wait_retry_idle();
}

TEST_F(PipeHost, ASwitchAfterCloseAndAFailureOfAnotherChart) {
  std::vector<std::string> warnings;
  host.log_warning = [&](std::string_view w) { warnings.emplace_back(w); };
  host.shared->chart_ref.put("now");
  write_text(R"({"v":4,"type":"switch","chartRef":"s"})"
             "\n"
             R"({"v":4,"type":"failed","chartRef":"old","seq":4,"message":"gone"})"
             "\n");
  run_to_end();
  auto all = lines.take();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]["message"],
            plv_json::Value("window: switch to s after the window closed; ignored"));
  EXPECT_EQ(plv_json::dump(all[1]),
            R"({"chartRef":"s","type":"closed","v":4,"why":"switch-after-close"})");
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "pptx host: change 4 of old failed after the window moved on: gone"}));
  EXPECT_FALSE(host.shared->failure.has());
}

// ---- window control

struct WindowControl : ::testing::Test, Clocked {};

TEST_F(WindowControl, FollowShowsAndHidesOnlyAShownWindow) {
  control.follow(true, proto::Place{1, 2, 300, 300});
  EXPECT_TRUE(window->take().empty());
  control.show();
  control.wait_retry_idle();
  (void)window->take();
  control.follow(false, std::nullopt);
  control.follow(false, std::nullopt);
  EXPECT_EQ(window->take(), (std::vector<Command>{Command::visible(false)}));
  control.follow(true, std::nullopt);
  EXPECT_EQ(window->take(), (std::vector<Command>{Command::visible(true)}));
  control.hide();
  EXPECT_FALSE(control.is_visible());
}

TEST_F(WindowControl, PlaceSubtractsTheTitleBar) {
  control.place({0, 0, 400, 90});
  EXPECT_EQ(window->take(),
            (std::vector<Command>{Command::at(0, 0), Command::inner_size(400, 100)}));
  window->set_facts({tk::Rect{0, 0, 400, 340}, tk::Rect{0, 40, 400, 340}, true});
  control.place({5, 6, 400, 400});
  EXPECT_EQ(window->take()[1], Command::inner_size(400, 360));
  window->set_facts({tk::Rect{0, 0, 400, 420}, tk::Rect{0, 120, 400, 420}, true});
  control.place({5, 6, 400, 400});
  EXPECT_EQ(window->take()[1], Command::inner_size(400, 372));
}

TEST_F(WindowControl, FocusIsAskedAgainUntilTheWindowHasIt) {
  window->set_facts({std::nullopt, std::nullopt, false});
  control.show();
  control.wait_retry_idle();
  auto cmds = window->take();
  const auto focus = std::count(cmds.begin(), cmds.end(), Command::of(Command::Kind::Focus));
  EXPECT_EQ(focus, 21);  // the show's own request and twenty retries
  EXPECT_TRUE(window->take_drop_widget_focus());
  window->set_facts({std::nullopt, std::nullopt, true});
  control.show();
  control.wait_retry_idle();
  cmds = window->take();
  EXPECT_EQ(std::count(cmds.begin(), cmds.end(), Command::of(Command::Kind::Focus)), 1);
}

TEST_F(WindowControl, KeepHiddenCoversTheFirstTwoFramesOnlyAndKeysAreTraced) {
  control.keep_hidden(false);
  control.keep_hidden(false);
  control.keep_hidden(false);
  EXPECT_EQ(window->take(),
            (std::vector<Command>{Command::visible(false), Command::visible(false)}));
  pptx_mac::Control other;
  auto w2 = std::make_shared<pptx_mac::WindowLink>(tk::Repainter());
  other.attach(w2);
  (void)w2->take();
  other.keep_hidden(true);
  other.keep_hidden(false);
  EXPECT_TRUE(w2->take().empty());
  EXPECT_FALSE(control.bring_to_front());

  std::string out;
  EXPECT_FALSE(control.trace_keys({}, true, &out));
  EXPECT_EQ(out, "sheet: focused yes\n");
  out.clear();
  EXPECT_TRUE(
      control.trace_keys({tk::Event::key_down(tk::Key::A), tk::Event::typed("a\"")}, true, &out));
  EXPECT_EQ(out, "sheet: 1 key press(es), text \"a\\\"\", focused yes\n");
}

}  // namespace
}  // namespace plotvane_data::pptx_host
