// Loads laid out on the main loop's worker: while one client's load runs,
// other requests are answered, the requests that name the loading chart wait
// for it in order, and every answer has the bytes the main thread alone
// would have written. A test hook holds each load, so what is answered
// "during" a load is known from the order of events, never from a clock.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/answer.h"
#include "plv_pptx_mac_helper/auth.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/coretext.h"
#include "plv_pptx_mac_helper/guard.h"
#include "plv_pptx_mac_helper/main_loop.h"
#include "plv_pptx_mac_helper/picker.h"
#include "plv_pptx_mac_helper/protocol.h"
#include "plv_pptx_mac_helper/socket_server.h"
#include "scoped_env.h"
#include "socket_client.h"
#include "worker_gate.h"

namespace load_worker_test {

namespace h = plv_pptx_mac_helper;
namespace fs = std::filesystem;

const fs::path kExamples =
    fs::path(PLV_SOURCE_DIR) /
    "examples";

// A sample document on one line, as the add-in sends it.
std::string sample(const std::string& name) {
  std::ifstream in(kExamples / name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return plv_json::dump(plv_json::parse_or(s.str()));
}

// The line chart sample with `n` categories: long enough for the program to
// lay it out on its worker.
std::string wide_sample(std::size_t n) {
  plv_json::Value doc = plv_json::parse_or(sample("line-users.json"));
  const plv_json::Value rows = doc["seriesData"];
  plv_json::Array wide_rows;
  plv_json::Array head{plv_json::Value("")};
  for (std::size_t i = 0; i < n; ++i) head.emplace_back("C" + std::to_string(i));
  wide_rows.emplace_back(std::move(head));
  for (std::size_t r = 1; r < rows.size(); ++r) {
    plv_json::Array row{rows[r][0]};
    for (std::size_t i = 0; i < n; ++i)
      row.emplace_back(rows[r][1 + i % (rows[r].size() - 1)].get<double>() + 1.0 * (i % 7));
    wide_rows.emplace_back(std::move(row));
  }
  doc["seriesData"] = plv_json::Value(std::move(wide_rows));
  return plv_json::dump(doc);
}

// The answer without its "T" line, the only one that differs between runs.
std::string untimed(const std::string& text) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    auto nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size() - 1;
    if (text.compare(start, 2, "T\t") != 0) out += text.substr(start, nl + 1 - start);
    start = nl + 1;
  }
  return out;
}

h::protocol::Helper make_helper() {
  return h::protocol::Helper(
      h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr},
      [] { return std::string("id"); });
}

// A helper whose layouts and plans on the main thread are counted in `tally`.
h::protocol::Helper make_tallied_helper(h::chart::Tally& tally) {
  return h::protocol::Helper(
      h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr, &tally},
      [] { return std::string("id"); });
}

using worker_gate::Gate;

// The main loop on a thread of its own, fed straight through its queue so
// that the order in which requests reach it is the order they are pushed.
class Loop {
 public:
  // Without `worker` every request is answered on the main thread alone.
  // With `fonts`, the worker measures with fonts of that index, as the
  // program's worker does.
  Loop(h::guard::Guard& guard, h::protocol::Helper& helper, Gate* gate,
       std::size_t worker_bytes = 0, bool worker = true,
       std::optional<h::coretext::FaceIndex> fonts = std::nullopt) {
    h::LoopConfig config;
    if (worker)
      config.load_measurer = [fonts]() -> std::unique_ptr<plv_pptx_engine::text::MeasureText> {
        if (!fonts) return nullptr;
        return std::make_unique<h::coretext::CoreText>(*fonts);
      };
    // By default every load goes to the worker, whatever its length.
    config.worker_bytes = worker_bytes;
    if (gate) config.before_load = [gate] { gate->pass(); };
    thread_ = std::thread(
        [&guard, &helper, this, config] { h::main_loop(guard, helper, queue_, config); });
  }
  ~Loop() { stop(); }
  std::shared_ptr<h::server::Reply> send(std::string line) {
    auto reply = std::make_shared<h::server::Reply>();
    EXPECT_TRUE(queue_.push(h::server::Request{std::move(line), reply, 0, {}}));
    return reply;
  }
  std::string ask(std::string line) { return send(std::move(line))->wait().value_or("<dropped>"); }
  // Ends the loop once every queued request is answered.
  void stop() {
    if (!thread_.joinable()) return;
    queue_.close();
    thread_.join();
  }

 private:
  h::server::RequestQueue queue_;
  std::thread thread_;
};

TEST(LoadWorker, OthersAreAnsweredWhileALoadRunsAndTheChartsRequestsWaitForIt) {
  const std::string load_x = "load\tX\t10\t20\t" + sample("line-users.json");
  const std::string load_y = "load\tY\t30\t40\t" + sample("pie-costs.json");
  h::guard::Guard ref_guard;
  auto ref = make_helper();
  const std::string want_x = untimed(h::answer(ref_guard, ref, load_x));
  const std::string want_y = untimed(h::answer(ref_guard, ref, load_y));
  ASSERT_EQ(want_x.rfind("V\t", 0), 0u) << want_x;

  Gate gate;
  h::guard::Guard guard;
  auto helper = make_helper();
  Loop loop(guard, helper, &gate);
  auto x = loop.send(load_x);
  gate.wait_entered(1);
  // Both name the chart being loaded: they wait behind it. The load of
  // another chart waits too (one load at a time).
  auto forget_x = loop.send("forget\tX");
  auto y = loop.send(load_y);
  // Queued after them and answered while the load is still held.
  EXPECT_EQ(untimed(loop.ask("hello")).rfind("ok\t", 0), 0u);
  EXPECT_EQ(untimed(loop.ask("forget\tsomething-else")), "ok\n");
  gate.open();
  EXPECT_EQ(untimed(x->wait().value_or("")), want_x);
  // Had "forget" gone ahead of the load, the chart would be held at the end.
  EXPECT_EQ(untimed(forget_x->wait().value_or("")), "ok\n");
  EXPECT_EQ(untimed(y->wait().value_or("")), want_y);
  loop.stop();
  EXPECT_EQ(helper.held("X"), nullptr);
  ASSERT_NE(helper.held("Y"), nullptr);
  EXPECT_EQ(helper.held("Y")->shape_lines, ref.held("Y")->shape_lines);
}

// Every kind of load answer, through the worker and on the main thread
// alone, in the same order on fresh helpers: byte for byte the same.
TEST(LoadWorker, AnswersAreTheMainThreadsOwn) {
  const std::string doc = sample("clustered-bar-headcount.json");
  const std::vector<std::string> lines = {
      "load\tA\t10\t20\t" + doc,
      // The same chart at the same place: only its text formats are learnt.
      "load\tA\t10\t20\t" + doc,
      // Moved: laid out again.
      "load\tA\t15\t20\t" + doc,
      "load\tB\t0\t0\t{\"chartType\": ",
      "load\tB\t0\t0\t{\"chartType\": \"no such kind\"}",
      "load\tB\tleft\t0\t" + doc,
      "load\tB\t0\t0",
      "load\t\t0\t0\t" + doc,
      "load\tC\t0\t0\t" + sample("donut-tickets.json") + "\r",
  };
  h::guard::Guard ref_guard;
  auto ref = make_helper();
  h::guard::Guard guard;
  auto helper = make_helper();
  Loop loop(guard, helper, nullptr);
  for (const auto& line : lines) {
    SCOPED_TRACE(line.substr(0, 40));
    const std::string want = untimed(h::answer(ref_guard, ref, line));
    EXPECT_EQ(untimed(loop.ask(line)), want);
  }
}

// The switch-off of a failing feature stays with the main thread: a load
// that fails inside the guard turns its feature off, and the next load is
// answered as off without reaching the worker.
TEST(LoadWorker, AFailingLoadSwitchesItsFeatureOff) {
  const fs::path panic =
      fs::temp_directory_path() / ("plv-load-panic-" + std::to_string(::getpid()));
  std::ofstream(panic) << "load";
  Gate gate;
  gate.open();
  h::guard::Guard guard;
  guard.arm_test_panic(panic.string());
  auto helper = make_helper();
  Loop loop(guard, helper, &gate);
  const std::string line = "load\tX\t10\t20\t" + sample("line-users.json");
  const std::string off =
      "E\tfeature_off\tPlotvane's overlay is off for this session after an internal error\n";
  EXPECT_EQ(loop.ask(line), off);
  EXPECT_EQ(loop.ask(line), off);
  EXPECT_EQ(untimed(loop.ask("hello")).rfind("ok\t", 0), 0u);
  loop.stop();
  // The first load reached the worker; the second never did.
  EXPECT_EQ(gate.entered, 1);
  EXPECT_EQ(helper.held("X"), nullptr);
  EXPECT_FALSE(fs::exists(panic));
}

// A short document is laid out on the main thread; a long one on the worker.
TEST(LoadWorker, OnlyLongDocumentsGoToTheWorker) {
  Gate gate;
  gate.open();
  h::guard::Guard guard;
  auto helper = make_helper();
  Loop loop(guard, helper, &gate, h::LoopConfig{}.worker_bytes);
  const std::string short_doc = sample("clustered-bar-headcount.json");
  const std::string long_doc = wide_sample(1000);
  ASSERT_LT(short_doc.size(), h::LoopConfig{}.worker_bytes);
  ASSERT_GE(long_doc.size(), h::LoopConfig{}.worker_bytes);
  EXPECT_EQ(loop.ask("load\tS\t0\t0\t" + short_doc).rfind("V\t", 0), 0u);
  loop.stop();
  EXPECT_EQ(gate.entered, 0);
  Loop again(guard, helper, &gate, h::LoopConfig{}.worker_bytes);
  EXPECT_EQ(again.ask("load\tL\t0\t0\t" + long_doc).rfind("V\t", 0), 0u);
  again.stop();
  EXPECT_EQ(gate.entered, 1);
}

// --- "new" on the worker ---

// Ids N1, N2, ... in the order they are taken: an answer shows which "new"
// took which id.
h::protocol::Helper make_counting_helper() {
  return h::protocol::Helper(
      h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr},
      [n = std::make_shared<int>(0)] { return "N" + std::to_string(++*n); });
}

// What a "new" is made from besides its line: a picker's document left for
// it, or nothing (the plain default chart or the set chosen last).
struct NewCase {
  std::optional<std::string> picked;  // a document, as text
  std::string line;
};

void pick(const NewCase& c) {
  if (c.picked) h::picker::choose(h::picker::Document{plv_json::parse_or(*c.picked)});
}

TEST(NewWorker, OthersAreAnsweredWhileALargeNewRunsAndTheNewChartsRequestsWaitForIt) {
  const std::string large = wide_sample(1000);
  const std::string second = "new\t720\t540\tpie";
  h::guard::Guard ref_guard;
  auto ref = make_counting_helper();
  h::picker::choose(h::picker::Document{plv_json::parse_or(large)});
  const std::string want_first = untimed(h::answer(ref_guard, ref, "new\t720\t540"));
  const std::string want_second = untimed(h::answer(ref_guard, ref, second));
  ASSERT_NE(want_first.find("N1"), std::string::npos) << want_first.substr(0, 200);
  ASSERT_NE(ref.held("N2"), nullptr);

  Gate gate;
  h::guard::Guard guard;
  auto helper = make_counting_helper();
  Loop loop(guard, helper, &gate, h::LoopConfig{}.worker_bytes);
  h::picker::choose(h::picker::Document{plv_json::parse_or(large)});
  auto first = loop.send("new\t720\t540");
  gate.wait_entered(1);
  // The picker's document was taken when the first "new" arrived: a "new"
  // behind it waits and, once let through, is made with the defaults and the
  // next id, as on the main thread alone.
  auto forget_first = loop.send("forget\tN1");
  auto next = loop.send(second);
  EXPECT_EQ(untimed(loop.ask("hello")).rfind("ok\t", 0), 0u);
  EXPECT_EQ(untimed(loop.ask("forget\tsomething-else")), "ok\n");
  EXPECT_EQ(helper.held("N2"), nullptr);
  gate.open();
  EXPECT_EQ(untimed(first->wait().value_or("")), want_first);
  EXPECT_EQ(untimed(forget_first->wait().value_or("")), "ok\n");
  EXPECT_EQ(untimed(next->wait().value_or("")), want_second);
  loop.stop();
  EXPECT_EQ(gate.entered, 1);
  EXPECT_EQ(helper.held("N1"), nullptr);
  ASSERT_NE(helper.held("N2"), nullptr);
  EXPECT_EQ(helper.held("N2")->shape_lines, ref.held("N2")->shape_lines);
}

// Every kind of "new" answer, through the worker and on the main thread
// alone, in the same order on fresh helpers: byte for byte the same, with
// the same ids and picker choices taken (a refused "new" takes them as the
// main thread does).
TEST(NewWorker, AnswersAreTheMainThreadsOwn) {
  const std::string large = wide_sample(1000);
  const std::vector<NewCase> cases = {
      {large, "new\t720\t540"},
      {std::nullopt, "new\t720\t540"},
      {std::nullopt, "new\t720\t540\tpie"},
      {sample("donut-tickets.json"), "new\t400\t300\tbar\r"},
      // Refused before anything is taken, so the choice stays for the next.
      {large, "new\t720\t540\tno-such-kind"},
      // Refused after the choice and an id are taken.
      {std::nullopt, "new\twide\t540"},
      {large, "new\t720"},
      {std::nullopt, "new"},
      {std::nullopt, "new\t720\t540"},
      {large, "new\t0\t0"},
  };
  h::guard::Guard ref_guard;
  auto ref = make_counting_helper();
  std::vector<std::string> want;
  for (const auto& c : cases) {
    pick(c);
    want.push_back(untimed(h::answer(ref_guard, ref, c.line)));
  }
  (void)h::picker::take_defaults();
  h::guard::Guard guard;
  auto helper = make_counting_helper();
  Loop loop(guard, helper, nullptr);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].line);
    pick(cases[i]);
    EXPECT_EQ(untimed(loop.ask(cases[i].line)), want[i]);
  }
  loop.stop();
  (void)h::picker::take_defaults();
  EXPECT_EQ(helper.held_count(), ref.held_count());
  for (int n = 1; n <= 12; ++n) {
    const std::string id = "N" + std::to_string(n);
    SCOPED_TRACE(id);
    ASSERT_EQ(helper.held(id) == nullptr, ref.held(id) == nullptr);
    if (helper.held(id)) {
      EXPECT_EQ(helper.held(id)->shape_lines, ref.held(id)->shape_lines);
    }
  }
}

// A large "new" that fails inside the guard turns its feature off: the next
// is answered as off without reaching the worker, and nothing it prepared is
// left for a later "new".
TEST(NewWorker, AFailingNewSwitchesItsFeatureOff) {
  const fs::path panic =
      fs::temp_directory_path() / ("plv-new-panic-" + std::to_string(::getpid()));
  std::ofstream(panic) << "new";
  Gate gate;
  gate.open();
  h::guard::Guard guard;
  guard.arm_test_panic(panic.string());
  auto helper = make_counting_helper();
  Loop loop(guard, helper, &gate);
  const std::string off =
      "E\tfeature_off\tPlotvane's overlay is off for this session after an internal error\n";
  h::picker::choose(h::picker::Document{plv_json::parse_or(wide_sample(1000))});
  EXPECT_EQ(loop.ask("new\t720\t540"), off);
  EXPECT_EQ(loop.ask("new\t720\t540"), off);
  EXPECT_EQ(untimed(loop.ask("hello")).rfind("ok\t", 0), 0u);
  loop.stop();
  EXPECT_EQ(gate.entered, 1);
  EXPECT_EQ(helper.held_count(), 0u);
  EXPECT_FALSE(fs::exists(panic));
}

// A "new" of a short document is made on the main thread; of a long one on
// the worker.
TEST(NewWorker, OnlyLongDocumentsGoToTheWorker) {
  Gate gate;
  gate.open();
  h::guard::Guard guard;
  auto helper = make_counting_helper();
  Loop loop(guard, helper, &gate, h::LoopConfig{}.worker_bytes);
  h::picker::choose(
      h::picker::Document{plv_json::parse_or(sample("clustered-bar-headcount.json"))});
  EXPECT_EQ(loop.ask("new\t720\t540").rfind("E\t", 0), std::string::npos);
  EXPECT_EQ(loop.ask("new\t720\t540\tpie").rfind("E\t", 0), std::string::npos);
  loop.stop();
  EXPECT_EQ(gate.entered, 0);
  Loop again(guard, helper, &gate, h::LoopConfig{}.worker_bytes);
  h::picker::choose(h::picker::Document{plv_json::parse_or(wide_sample(1000))});
  EXPECT_EQ(again.ask("new\t720\t540").rfind("E\t", 0), std::string::npos);
  again.stop();
  EXPECT_EQ(gate.entered, 1);
  EXPECT_EQ(helper.held_count(), 3u);
}

// --- Commands on a large chart ---

// The requests that edit a loaded chart, in order; "{V}" stands for the
// version the last chart write named, as the add-in sends it.
struct CommandCase {
  std::string line;
  // An edit that lays the chart out again without the add-in's part (the
  // operations relayed to it first lay out only once it answers).
  bool moved = true;
};

std::string chart_ref_args(const std::string& id,
                           plv_json::Value args = plv_json::Value::object()) {
  args["chart_ref"] = "pptcom:" + id;
  return plv_json::dump(args);
}

std::vector<CommandCase> command_cases() {
  plv_json::Value place = plv_json::Value::object();
  place["x"] = 40;
  place["y"] = 30;
  place["w"] = 600;
  place["h"] = 320;
  plv_json::Value write = plv_json::Value::object();
  write["path"] = "legend.visible";
  write["value"] = false;
  plv_json::Value props = plv_json::Value::object();
  props["writes"] = plv_json::Array{write};
  plv_json::Value whole = plv_json::Value::object();
  whole["document"] = plv_json::parse_or(wide_sample(1200));
  return {
      {"set\tX\t{V}\ttitle.fontSize\t14"},
      // Refused before any layout, and by the layout.
      {"set\tX\tstale\ttitle.fontSize\t15"},
      {"set\tX\t{V}\ttitle.fontSize\t{"},
      {"set\tX\t{V}\tcanvas.width\t\"wide\""},
      {"agentset\tX\tlegend.position\t\"bottom\""},
      {"labeltext\tX\t{V}\t3\t0\tPeak"},
      {"labeltext\tX\t{V}\tthree\t0\tPeak"},
      {"redraw\tX\t{V}"},
      {"menu\tX\t{V}\tframe", false},
      {"menuitem\tX\t{V}\t16"},
      {"menuitem\tX\t{V}\t-1"},
      {"sheet\tX\t{V}", false},
      {"sheetedit\tX\t{V}\t1\t2\t42"},
      {"sheetop\tX\t{V}\t1\t0\tinsrow"},
      {"op\tPlaceChart\t" + chart_ref_args("X", place), false},
      {"op\tResetSpacing\t" + chart_ref_args("X"), false},
      {"op\tSetChartProperties\t" + chart_ref_args("X", props)},
      {"op\tSetChartDocument\t" + chart_ref_args("X", whole)},
      // Text formats PowerPoint reports: learnt, and loaded with the chart as
      // it was last written ("{D}"), where they lay it out again; a format the
      // chart already has changes nothing.
      {"learn\tX\t{V}\t\x1Etitle\t0\tArial\t23\t-1\t0\t0\t0"},
      {"load\tX\t10\t20\t{D}\x1Etitle\t0\tArial\t19\t0\t-1\t0\t255"},
      {"load\tX\t10\t20\t{D}\x1Etitle\t0\tArial\t19\t0\t-1\t0\t255"},
      {"get\tX\t{V}\tlegend.visible", false},
      // Not held: refused as on the main thread.
      {"set\tnone\t{V}\ttitle.fontSize\t14", false},
      {"op\tPlaceChart\t" + chart_ref_args("none", place), false},
  };
}

// The version named by the answer's "V" line, or `last` without one.
std::string version_in(const std::string& answer, const std::string& last) {
  const auto at = answer.find("\nV\t");
  const std::size_t start = answer.rfind("V\t", 0) == 0 ? 2
                            : at == std::string::npos   ? std::string::npos
                                                        : at + 3;
  if (start == std::string::npos) return last;
  return answer.substr(start, answer.find('\n', start) - start);
}

std::string with_version(std::string line, const std::string& version,
                         const std::string& written = std::string()) {
  const auto at = line.find("{V}");
  if (at != std::string::npos) line.replace(at, 3, version);
  const auto doc = line.find("{D}");
  if (doc != std::string::npos) line.replace(doc, 3, written);
  return line;
}

// The document text the answer's last chart write wrote, or `last` without one.
std::string written_in(const std::string& answer, const std::string& last) {
  const auto at = answer.rfind("D\t", 0) == 0 ? 0 : answer.rfind("\nD\t");
  if (at == std::string::npos) return last;
  const std::size_t start = at == 0 ? 2 : at + 3;
  return answer.substr(start, answer.find('\n', start) - start);
}

// Agents' operations need a signed-in user; the state is the process's.
struct SignedIn {
  SignedIn() { h::auth::set_phase(plv_pptx_ui::auth::SignedIn{}); }
  ~SignedIn() { h::auth::set_phase(plv_pptx_ui::auth::SignedOut{}); }
};

const std::string kWideX = wide_sample(1000);
const std::string kLoadX = "load\tX\t10\t20\t" + kWideX;

// Each command's trial on a copy of its chart, then the command itself on
// the held chart with what the trial made: the answer is the main thread's
// alone, and the command took every layout and plan the trial made (none is
// made twice, none is left over).
TEST(CommandWorker, TrialsMakeWhatTheCommandNeeds) {
  SignedIn signed_in;
  h::guard::Guard ref_guard;
  auto ref = make_helper();
  h::guard::Guard guard;
  auto helper = make_helper();
  const plv_pptx_engine::document::Measurements defaults =
      plv_pptx_engine::document::default_measurements();
  const h::chart::Cx worker_cx{defaults, nullptr};
  std::string version = version_in(h::answer(ref_guard, ref, kLoadX), "");
  std::string written = kWideX;
  (void)h::answer(guard, helper, kLoadX);
  for (const auto& c : command_cases()) {
    const std::string line = with_version(c.line, version, written);
    SCOPED_TRACE(line.substr(0, 60));
    const std::string want = untimed(h::answer(ref_guard, ref, line));
    auto work = helper.command_work(line, 0);
    if (c.moved) {
      ASSERT_TRUE(work.has_value());
    }
    std::string got;
    if (work) {
      auto ahead = h::protocol::Helper::try_ahead(std::move(*work), worker_cx);
      ASSERT_NE(ahead, nullptr);
      const std::size_t made =
          ahead->laid.size() + ahead->planned.size() + ahead->framed.size() + ahead->wrote.size();
      {
        h::chart::AheadScope scope(ahead.get());
        got = untimed(h::answer(guard, helper, line));
      }
      // A chart write, or a new version of the chart, was laid out ahead.
      if (want.rfind("D\t", 0) == 0 || want.find("\nD\t") != std::string::npos ||
          version_in(want, version) != version) {
        EXPECT_GT(made, 0u);
      }
      EXPECT_TRUE(ahead->specified.empty());
      EXPECT_TRUE(ahead->loaded.empty());
      EXPECT_TRUE(ahead->ranged.empty());
      EXPECT_TRUE(ahead->laid.empty());
      EXPECT_TRUE(ahead->planned.empty());
      EXPECT_TRUE(ahead->framed.empty());
      EXPECT_TRUE(ahead->wrote.empty());
    } else {
      got = untimed(h::answer(guard, helper, line));
    }
    EXPECT_EQ(got, want);
    version = version_in(want, version);
    written = written_in(want, written);
  }
  ASSERT_NE(helper.held("X"), nullptr);
  EXPECT_EQ(helper.held("X")->shape_lines, ref.held("X")->shape_lines);
  EXPECT_EQ(helper.held("X")->committed, ref.held("X")->committed);
}

// Every sample kind: a value write's trial makes exactly the layout and
// plan the write then needs (a scene that compared unequal to itself, or a
// layout input the trial does not see, would leave them to the main thread).
TEST(CommandWorker, TrialsServeEverySample) {
  const plv_pptx_engine::document::Measurements defaults =
      plv_pptx_engine::document::default_measurements();
  const h::chart::Cx worker_cx{defaults, nullptr};
  for (const auto& entry : fs::directory_iterator(kExamples)) {
    if (entry.path().extension() != ".json") continue;
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    h::guard::Guard guard;
    auto helper = make_helper();
    const std::string version =
        version_in(h::answer(guard, helper, "load\tX\t10\t20\t" + sample(name)), "");
    ASSERT_FALSE(version.empty());
    const std::string line = "set\tX\t" + version + "\ttitle.fontSize\t17";
    auto work = helper.command_work(line, 0);
    ASSERT_TRUE(work.has_value());
    auto ahead = h::protocol::Helper::try_ahead(std::move(*work), worker_cx);
    EXPECT_EQ(ahead->laid.size(), 1u);
    EXPECT_EQ(ahead->planned.size(), 1u);
    // The answer's shape block too, taken whole.
    ASSERT_EQ(ahead->wrote.size(), 1u);
    const std::string block = ahead->wrote.front().text;
    h::chart::AheadScope scope(ahead.get());
    const std::string answer = h::answer(guard, helper, line);
    EXPECT_EQ(answer.rfind("D\t", 0), 0u);
    EXPECT_NE(answer.find(block), std::string::npos);
    EXPECT_TRUE(ahead->laid.empty());
    EXPECT_TRUE(ahead->planned.empty());
    EXPECT_TRUE(ahead->framed.empty());
    EXPECT_TRUE(ahead->wrote.empty());
  }
}

// The same commands through the main loop, every edit on the worker, and
// through a loop without one: byte for byte the same answers.
TEST(CommandWorker, AnswersAreTheMainThreadsOwn) {
  SignedIn signed_in;
  h::guard::Guard ref_guard;
  auto ref = make_helper();
  Loop alone(ref_guard, ref, nullptr, 0, false);
  Gate gate;
  gate.open();
  h::guard::Guard guard;
  auto helper = make_helper();
  Loop loop(guard, helper, &gate);
  std::string version = version_in(alone.ask(kLoadX), "");
  std::string written = kWideX;
  EXPECT_EQ(version_in(loop.ask(kLoadX), ""), version);
  int moved = 0;
  for (const auto& c : command_cases()) {
    const std::string line = with_version(c.line, version, written);
    SCOPED_TRACE(line.substr(0, 60));
    const std::string want = untimed(alone.ask(line));
    EXPECT_EQ(untimed(loop.ask(line)), want);
    version = version_in(want, version);
    written = written_in(want, written);
    moved += c.moved;
  }
  loop.stop();
  alone.stop();
  // The load and every edit went to the worker.
  EXPECT_EQ(gate.entered, 1 + moved);
  EXPECT_EQ(helper.held("X")->shape_lines, ref.held("X")->shape_lines);
}

// While one command on a large chart runs, another client's hello and a
// request on another chart are answered; a second command and a read of the
// same chart wait, in order, and see the first's result.
TEST(CommandWorker, OthersAreAnsweredWhileACommandRunsAndTheChartsRequestsWaitForIt) {
  h::guard::Guard ref_guard;
  auto ref = make_helper();
  const std::string version = version_in(h::answer(ref_guard, ref, kLoadX), "");
  const std::string first = "set\tX\t" + version + "\ttitle.fontSize\t18";
  const std::string want_first = untimed(h::answer(ref_guard, ref, first));
  // Named by the version the first makes: refused as stale unless it waits.
  const std::string second =
      "set\tX\t" + version_in(want_first, "") + "\tlegend.position\t\"bottom\"";
  const std::string want_second = untimed(h::answer(ref_guard, ref, second));
  // The second write starts from the first's document.
  const std::string first_document = want_first.substr(2, want_first.find('\n') - 2);
  ASSERT_NE(want_second.find("\nB\t" + first_document + "\n"), std::string::npos);
  const std::string read_now =
      with_version("get\tX\t{V}\ttitle.fontSize", version_in(want_second, ""));
  const std::string want_read = untimed(h::answer(ref_guard, ref, read_now));
  ASSERT_EQ(want_read, "J\t18\n");

  Gate gate;
  gate.through = 1;  // the load
  h::guard::Guard guard;
  auto helper = make_helper();
  Loop loop(guard, helper, &gate, h::LoopConfig{}.worker_bytes);
  EXPECT_EQ(version_in(loop.ask(kLoadX), ""), version);
  // A short chart: laid out on the main thread.
  const std::string small = version_in(loop.ask("load\tS\t0\t0\t" + sample("pie-costs.json")), "");
  auto a = loop.send(first);
  gate.wait_entered(2);
  auto b = loop.send(second);
  auto r = loop.send(read_now);
  EXPECT_EQ(untimed(loop.ask("hello")).rfind("ok\t", 0), 0u);
  EXPECT_EQ(untimed(loop.ask("set\tS\t" + small + "\ttitle.fontSize\t14")).rfind("D\t", 0), 0u);
  gate.open();
  EXPECT_EQ(untimed(a->wait().value_or("")), want_first);
  EXPECT_EQ(untimed(b->wait().value_or("")), want_second);
  EXPECT_EQ(untimed(r->wait().value_or("")), want_read);
  loop.stop();
  // The load and the two commands; the short chart's were done on the main thread.
  EXPECT_EQ(gate.entered, 3);
  EXPECT_EQ(helper.held("X")->shape_lines, ref.held("X")->shape_lines);
}

// A slide listing while a command runs waits for it too: with more charts
// held than are kept, the listing forgets the oldest not on the slide, the
// commanded chart among them, which must not happen before its command.
TEST(CommandWorker, ASlideListingWaitsForTheCommand) {
  const std::string load_a = "load\tA\t10\t20\t" + wide_sample(1000);
  std::vector<std::string> loads;
  for (int i = 0; i < 41; ++i)
    loads.push_back("load\tS" + std::to_string(i) + "\t0\t0\t" + sample("pie-costs.json"));
  const std::string listing = "osc\t1\t2\t0";
  h::guard::Guard ref_guard;
  auto ref = make_helper();
  const std::string version = version_in(h::answer(ref_guard, ref, load_a), "");
  for (const auto& l : loads) (void)h::answer(ref_guard, ref, l);
  const std::string set = "set\tA\t" + version + "\ttitle.fontSize\t18";
  const std::string want_set = untimed(h::answer(ref_guard, ref, set));
  const std::string want_listing = untimed(h::answer(ref_guard, ref, listing));
  ASSERT_EQ(want_set.rfind("D\t", 0), 0u);
  ASSERT_NE(want_listing.find("F\tA "), std::string::npos) << want_listing;

  Gate gate;
  gate.through = 1;  // the load of A
  h::guard::Guard guard;
  auto helper = make_helper();
  Loop loop(guard, helper, &gate, h::LoopConfig{}.worker_bytes);
  EXPECT_EQ(version_in(loop.ask(load_a), ""), version);
  for (const auto& l : loads) EXPECT_EQ(loop.ask(l).rfind("V\t", 0), 0u);
  auto edit = loop.send(set);
  gate.wait_entered(2);
  auto listed = loop.send(listing);
  EXPECT_EQ(untimed(loop.ask("hello")).rfind("ok\t", 0), 0u);
  gate.open();
  EXPECT_EQ(untimed(edit->wait().value_or("")), want_set);
  EXPECT_EQ(untimed(listed->wait().value_or("")), want_listing);
}

// Only commands on long documents go to the worker; a command whose
// handler faults switches its feature off on the main thread, and the next
// one is answered as off without a trial.
TEST(CommandWorker, OnlyLargeChartsGoToTheWorkerAndAFaultSwitchesTheFeatureOff) {
  const fs::path panic =
      fs::temp_directory_path() / ("plv-command-panic-" + std::to_string(::getpid()));
  Gate gate;
  gate.open();
  h::guard::Guard guard;
  guard.arm_test_panic(panic.string());
  auto helper = make_helper();
  Loop loop(guard, helper, &gate, h::LoopConfig{}.worker_bytes);
  const std::string small = version_in(loop.ask("load\tS\t0\t0\t" + sample("line-users.json")), "");
  const std::string large = version_in(loop.ask(kLoadX), "");
  EXPECT_EQ(gate.entered, 1);
  EXPECT_EQ(loop.ask("set\tS\t" + small + "\ttitle.fontSize\t14").rfind("D\t", 0), 0u);
  EXPECT_EQ(gate.entered, 1);
  std::ofstream(panic) << "set";
  const std::string off =
      "E\tfeature_off\tPlotvane's overlay is off for this session after an internal error\n";
  EXPECT_EQ(loop.ask("set\tX\t" + large + "\ttitle.fontSize\t14"), off);
  EXPECT_EQ(gate.entered, 2);
  EXPECT_EQ(loop.ask("set\tX\t" + large + "\ttitle.fontSize\t14"), off);
  EXPECT_EQ(untimed(loop.ask("hello")).rfind("ok\t", 0), 0u);
  loop.stop();
  EXPECT_EQ(gate.entered, 2);
  EXPECT_FALSE(fs::exists(panic));
}

// A request tried on the worker's side first (its trial on copies, with
// the worker's measurer), then answered with what the trial made: the
// answer, how much the trial made, and how much of it the answer left.
struct Served {
  std::string answer;
  std::size_t made = 0;
  std::size_t left = 0;
  std::size_t specs = 0;  // of `made`, plans made for their specs alone
  bool tried = false;
};

std::size_t entries(const h::chart::Ahead& a) {
  return a.laid.size() + a.planned.size() + a.framed.size() + a.wrote.size() + a.specified.size() +
         a.loaded.size() + a.ranged.size();
}

Served serve(h::guard::Guard& guard, h::protocol::Helper& helper, const std::string& line,
             const h::chart::Cx& worker_cx) {
  Served out;
  auto work = helper.command_work(line, 0);
  if (!work) {
    out.answer = untimed(h::answer(guard, helper, line));
    return out;
  }
  out.tried = true;
  auto ahead = h::protocol::Helper::try_ahead(std::move(*work), worker_cx);
  out.made = entries(*ahead);
  out.specs = ahead->specified.size();
  h::chart::AheadScope scope(ahead.get());
  out.answer = untimed(h::answer(guard, helper, line));
  out.left = entries(*ahead);
  return out;
}

// The text formats PowerPoint reports on a large chart ("learn", and a
// "load" of the chart as it is held): with fonts, where the title's drawn
// format is known, they lay the chart out again, on the worker; the answers
// are the main thread's own.
TEST(CommandWorker, TextFormatsAreLearntOnTheWorker) {
  h::coretext::CoreText main_fonts;
  h::coretext::CoreText ref_fonts(main_fonts.index());
  h::coretext::CoreText worker_fonts(main_fonts.index());
  const auto defaults = plv_pptx_engine::document::default_measurements();
  auto with = [&](h::coretext::CoreText& fonts) {
    return h::protocol::Helper(h::chart::Cx{defaults, &fonts}, [] { return std::string("id"); });
  };
  const std::string italic = "\x1Etitle\t0\tArial\t11\t0\t-1\t0\t0";
  const std::vector<std::string> lines = {
      "learn\tX\t{V}\t" + italic,
      // Reported again: nothing changes.
      "learn\tX\t{V}\t" + italic,
      "load\tX\t10\t20\t{D}\x1Etitle\t0\tGeorgia\t19\t-1\t0\t0\t255",
      // Loaded at another place: laid out anew, as a load.
      "load\tX\t11\t20\t{D}\x1Etitle\t0\tArial\t15\t0\t0\t0\t0",
      "learn\tX\t{V}\t\x1Etitle\t0\tArial\t12\t0\t0\t-1\t0",
  };
  // Trial by trial, against a helper alone.
  {
    h::guard::Guard ref_guard, guard;
    auto ref = with(ref_fonts);
    auto helper = with(main_fonts);
    const h::chart::Cx worker_cx{defaults, &worker_fonts};
    std::string version = version_in(h::answer(ref_guard, ref, kLoadX), "");
    std::string written = kWideX;
    (void)h::answer(guard, helper, kLoadX);
    int changed = 0;
    for (const auto& l : lines) {
      const std::string line = with_version(l, version, written);
      SCOPED_TRACE(line.substr(0, 30));
      const std::string want = untimed(h::answer(ref_guard, ref, line));
      const Served got = serve(guard, helper, line, worker_cx);
      EXPECT_EQ(got.answer, want);
      const bool learnt = version_in(want, version) != version;
      // A held load that moved is a load, which the loop lays out by other means.
      if (line.rfind("load\tX\t11\t", 0) != 0) {
        EXPECT_TRUE(got.tried);
        EXPECT_EQ(got.left, 0u);
        // The formats are compared with the drawn ones of a plan made ahead.
        EXPECT_GT(got.specs, 0u);
        if (learnt) {
          EXPECT_GT(got.made, got.specs);
        }
      }
      changed += learnt;
      version = version_in(want, version);
      written = written_in(want, written);
    }
    // The formats changed the chart at least three times: the case is real.
    EXPECT_GE(changed, 3);
    EXPECT_EQ(helper.held("X")->committed, ref.held("X")->committed);
  }
  // Through the loops, with and without the worker.
  h::guard::Guard ref_guard, guard;
  auto ref = with(ref_fonts);
  auto helper = with(main_fonts);
  Loop alone(ref_guard, ref, nullptr, 0, false);
  Gate gate;
  gate.open();
  Loop loop(guard, helper, &gate, 0, true, main_fonts.index());
  std::string version = version_in(alone.ask(kLoadX), "");
  std::string written = kWideX;
  EXPECT_EQ(version_in(loop.ask(kLoadX), ""), version);
  for (const auto& l : lines) {
    const std::string line = with_version(l, version, written);
    SCOPED_TRACE(line.substr(0, 30));
    const std::string want = untimed(alone.ask(line));
    EXPECT_EQ(untimed(loop.ask(line)), want);
    version = version_in(want, version);
    written = written_in(want, written);
  }
  loop.stop();
  alone.stop();
  // The first load and every line went to the worker.
  EXPECT_EQ(gate.entered, 1 + static_cast<int>(lines.size()));
  EXPECT_EQ(helper.held("X")->committed, ref.held("X")->committed);
  EXPECT_EQ(helper.held("X")->shape_lines, ref.held("X")->shape_lines);
}

// Loads the large chart X into both helpers and shows it alone on the
// slide, each answering alike: where the in-place edits below start.
void show_large_chart(Loop& loop, Loop& alone) {
  const std::string version = version_in(alone.ask(kLoadX), "");
  EXPECT_EQ(version_in(loop.ask(kLoadX), ""), version);
  for (const std::string& line : {std::string("osc\t1\t256\t1\t10,20,600,337.5,X"),
                                  "ov\tX\t" + version + "\t0\t0\t1\t960\t540\t1"}) {
    EXPECT_EQ(untimed(loop.ask(line)), untimed(alone.ask(line)));
  }
}

// The end of an in-place text edit on a large shown chart: tried on the
// worker, so that the request itself lays out and plans nothing on the main
// thread (the tally counts what the main thread made); answers as the main
// thread's alone. A checkpoint before the end makes it a whole write.
TEST(CommandWorker, TheEndOfATextEditIsLaidOutOnTheWorker) {
  h::chart::Tally tally;
  h::guard::Guard ref_guard, guard;
  auto ref = make_helper();
  auto helper = make_tallied_helper(tally);
  Loop alone(ref_guard, ref, nullptr, 0, false);
  Gate gate;
  gate.open();
  Loop loop(guard, helper, &gate);
  show_large_chart(loop, alone);
  struct Case {
    std::string line;
    bool writes;  // ends with a chart write, laid out on the worker
    bool full;    // the whole chart is written
  };
  const std::vector<Case> cases = {
      {"tk\ttitle\tRevenue", false, false},        {"te\ttitle\tRevenue", true, true},
      {"te\ttitle\tSales by region", true, false}, {"te\ttitle\tSales by region", false, false},
      {"te\ttextBox-none\tx", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const h::chart::Tally before = tally;
    const std::string want = untimed(alone.ask(c.line));
    const std::string got = untimed(loop.ask(c.line));
    EXPECT_TRUE(got == want) << got.substr(0, 120) << "\n" << want.substr(0, 120);
    EXPECT_EQ(want.rfind("D\t", 0) == 0, c.writes) << want.substr(0, 120);
    EXPECT_EQ(want.find("\nM\tfull\n") != std::string::npos, c.full);
    if (c.writes) {
      EXPECT_EQ(tally.layouts, before.layouts);
      EXPECT_EQ(tally.plans, before.plans);
    }
  }
  loop.stop();
  alone.stop();
  EXPECT_EQ(helper.held("X")->shape_lines, ref.held("X")->shape_lines);
  EXPECT_EQ(helper.held("X")->committed, ref.held("X")->committed);
}

// Typing a title in place on a large shown chart: the edit's start (which
// plans the chart), the tick that starts the edit and the one that finds
// the text settled (which lay it out) are each tried on the worker, and the
// main thread lays out and plans nothing for the ticks; the ticks between
// are answered at once. Both helpers run on one test clock, so the settle
// time passes when the test says so.
TEST(CommandWorker, TypingIsLaidOutOnTheWorker) {
  h::chart::Tally tally;
  h::guard::Guard ref_guard, guard;
  auto ref = make_helper();
  auto helper = make_tallied_helper(tally);
  auto clock = std::make_shared<std::atomic<std::int64_t>>(0);
  const auto at = [clock] {
    return std::chrono::steady_clock::time_point(std::chrono::milliseconds(clock->load()));
  };
  ref.set_steady_clock(at);
  helper.set_steady_clock(at);
  Loop alone(ref_guard, ref, nullptr, 0, false);
  Gate gate;
  gate.open();
  Loop loop(guard, helper, &gate);
  show_large_chart(loop, alone);
  // The edit's start reads the shortened texts from the chart's plan: it
  // is tried on the worker, which plans the chart where it stands.
  {
    const int entered = gate.entered;
    const std::string begin = "tb\t100\t28";
    EXPECT_EQ(untimed(loop.ask(begin)), untimed(alone.ask(begin)));
    EXPECT_EQ(gate.entered - entered, 1);
  }
  const std::string numbers = "10\t20.3\t614\t18\t200\t14\t0\t0\t0\t0\t0\t0\t1\t1\t1";
  const std::string wide =
      "Monthly active users in thousands, across every region and every product line, by month";
  struct Tick {
    std::string text;
    std::int64_t after_ms;  // the clock moves on this far first
    bool lays_out;
  };
  const std::vector<Tick> ticks = {
      {"Monthly", 0, true}, {wide, 20, false}, {wide, 200, true}, {wide, 10, false}};
  int tried = 0;
  for (const auto& t : ticks) {
    SCOPED_TRACE(t.text.substr(0, 12) + " +" + std::to_string(t.after_ms));
    *clock += t.after_ms;
    const std::string line = "tt\t7\ttitle\t" + numbers + "\t" + t.text;
    const h::chart::Tally before = tally;
    const int entered = gate.entered;
    const std::string want = untimed(alone.ask(line));
    EXPECT_EQ(untimed(loop.ask(line)), want);
    EXPECT_EQ(gate.entered - entered, t.lays_out ? 1 : 0);
    EXPECT_EQ(tally.layouts, before.layouts);
    EXPECT_EQ(tally.plans, before.plans);
    tried += t.lays_out;
  }
  EXPECT_EQ(tried, 2);
  loop.stop();
  alone.stop();
  EXPECT_EQ(helper.held("X")->committed, ref.held("X")->committed);
  EXPECT_EQ(helper.held("X")->written, ref.held("X")->written);
  EXPECT_EQ(helper.held("X")->shape_lines, ref.held("X")->shape_lines);
}

// An edit of a large chart in the data sheet's window (a scripted peer in
// the data sheet's place), through the main loop: the poll that takes it
// has it laid out on the worker while another client is greeted, and the
// chart then holds the edit.
TEST(CommandWorker, ADataSheetEditOfALargeChartIsLaidOutOnTheWorker) {
  SignedIn signed_in;
  const fs::path tmp = fs::temp_directory_path() / ("plv-poll-" + std::to_string(::getpid()));
  fs::remove_all(tmp);
  fs::create_directories(tmp);
  ::setenv("TMPDIR", tmp.c_str(), 1);
  ::setenv("PLV_DATASHEET_EXE", (fs::path(plv_test_data_dir) / "datasheet_peer.py").c_str(), 1);
  // This process is the PowerPoint served, so a stand-in PowerPoint of another test that
  // ends meanwhile does not have the data sheet told to quit.
  const scoped_env::Env powerpoint("PLV_EXIT_WITH", std::to_string(::getpid()));
  plv_json::Value doc = plv_json::parse_or(wide_sample(1000));
  plv_json::Value edited = doc["seriesData"];
  edited[1][5] = 99;
  doc["peerEdits"] = plv_json::Array{edited};
  Gate gate;
  gate.through = 1;  // the load
  {
    h::guard::Guard guard;
    auto helper = make_helper();
    Loop loop(guard, helper, &gate);
    const std::string v = version_in(loop.ask("load\tX\t10\t20\t" + plv_json::dump(doc)), "");
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(untimed(loop.ask("gsopen\tX\t" + v + "\t10\t20\t900\t600")), "G\n");
    // The state answer comes after the edit the peer sends on opening.
    EXPECT_NE(loop.ask("op\tGetDataSheetState\t{}").find("\"sheet\""), std::string::npos);
    auto poll = loop.send("gspoll");
    gate.wait_entered(2);
    EXPECT_EQ(untimed(loop.ask("hello")).rfind("ok\t", 0), 0u);
    gate.open();
    const std::string write = untimed(poll->wait().value_or(""));
    EXPECT_EQ(write.rfind("D\t", 0), 0u) << write.substr(0, 120);
    EXPECT_EQ(untimed(loop.ask("gspoll")), "N\n");
    loop.stop();
    EXPECT_EQ(gate.entered, 2);
    EXPECT_EQ(plv_json::dump(helper.held("X")->document["seriesData"]), plv_json::dump(edited));
  }
  ::unsetenv("PLV_DATASHEET_EXE");
  ::unsetenv("TMPDIR");
  fs::remove_all(tmp);
}

// A document that shares its value axis with the charts of link "L".
std::string linked_sample(std::size_t categories) {
  plv_json::Value doc = plv_json::parse_or(wide_sample(categories));
  plv_json::Value link = plv_json::Value::object();
  link["id"] = "L";
  link["range"]["min"] = 0;
  link["range"]["max"] = 300;
  link["range"]["interval"] = 50;
  doc["scaleLink"] = std::move(link);
  return plv_json::dump(doc);
}

// Two large charts that share a scale on the shown slide: a write on one
// lays its partner out again, and both are laid out, planned and written
// on the worker; an unlinking from an agent too.
TEST(CommandWorker, SameScalePartnersAreLaidOutOnTheWorker) {
  SignedIn signed_in;
  const std::vector<std::string> setup = {
      "load\tX\t10\t20\t" + linked_sample(1000),
      "load\tY\t10\t400\t" + linked_sample(1100),
      "osc\t1\t256\t1\t10,20,600,337.5,X 10,400,600,337.5,Y",
  };
  const std::string unlink =
      "op\tUnlinkScale\t{\"chart_ref\":\"pptcom:Y\",\"vba\":{\"slide_docs\":[{\"chart_ref\":"
      "\"pptcom:X\"},{\"chart_ref\":\"pptcom:Y\"}]}}";
  const std::vector<std::string> lines = {
      // Past the shared maximum: the partner takes the new range.
      "set\tX\t{V}\tseriesData.1.3\t900",
      "set\tX\t{V}\ttitle.fontSize\t15",
      "set\tX\t{V}\tseriesData.1.3\t20",
      unlink,
  };
  const auto defaults = plv_pptx_engine::document::default_measurements();
  const h::chart::Cx worker_cx{defaults, nullptr};
  h::guard::Guard ref_guard, guard;
  auto ref = make_helper();
  auto helper = make_helper();
  std::string version;
  for (const auto& l : setup) {
    version = version_in(h::answer(ref_guard, ref, l), version);
    (void)h::answer(guard, helper, l);
  }
  version = ref.held("X")->committed_hash;
  int partners = 0;
  for (const auto& l : lines) {
    const std::string line = with_version(l, version);
    SCOPED_TRACE(line.substr(0, 40));
    const std::string want = untimed(h::answer(ref_guard, ref, line));
    const Served got = serve(guard, helper, line, worker_cx);
    EXPECT_EQ(got.answer, want);
    EXPECT_TRUE(got.tried);
    EXPECT_GT(got.made, 0u);
    EXPECT_EQ(got.left, 0u);
    // Two chart writes in one answer: the partner's came from the worker too.
    partners += want.find("&\nD\t") != std::string::npos;
    version = ref.held("X")->committed_hash;
  }
  EXPECT_GE(partners, 2);
  for (const char* id : {"X", "Y"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(helper.held(id)->committed, ref.held(id)->committed);
    EXPECT_EQ(helper.held(id)->shape_lines, ref.held(id)->shape_lines);
  }
}

// An agent's operations on the slide's charts: the charts they load from the
// slide's texts come back whole from the trial; what depends on an id the
// operation takes (a new link, a copy) is made on the main thread. Every
// answer is the main thread's own.
TEST(CommandWorker, SlideChartsAreLoadedOnTheWorker) {
  SignedIn signed_in;
  const std::string z = wide_sample(1100);
  const std::string w = wide_sample(900);
  auto entry = [](const std::string& id, const std::string& doc, double left, double top) {
    plv_json::Value e = plv_json::Value::object();
    e["chart_ref"] = "pptcom:" + id;
    e["doc"] = doc;
    e["left"] = left;
    e["top"] = top;
    return e;
  };
  plv_json::Value listing = plv_json::Value::object();
  listing["charts"] = plv_json::Array{entry("Z", z, 5, 6), entry("W", w, 40, 300)};
  plv_json::Value read = plv_json::Value::object();
  read["chart_ref"] = "pptcom:V";
  read["charts"] = plv_json::Array{entry("V", w, 7, 8)};
  plv_json::Value link = plv_json::Value::object();
  link["chart_refs"] = plv_json::Array{plv_json::Value("pptcom:Z"), plv_json::Value("pptcom:X")};
  link["slide_docs"] = plv_json::Array{entry("X", kWideX, 10, 20)};
  plv_json::Value copy = plv_json::Value::object();
  copy["dx"] = 12;
  copy["charts"] = plv_json::Array{entry("Z", z, 5, 6)};
  struct Case {
    std::string line;
    bool whole;  // everything the operation makes comes from the trial
  };
  const std::vector<Case> cases = {
      {"op\tListCharts\t" + plv_json::dump(listing), true},
      {"op\tGetChartDocument\t" + plv_json::dump(read), true},
      {"op\tSameScale\t" + plv_json::dump(link), false},
      {"op\tCopyCharts\t" + plv_json::dump(copy), false},
  };
  const auto defaults = plv_pptx_engine::document::default_measurements();
  const h::chart::Cx worker_cx{defaults, nullptr};
  h::guard::Guard ref_guard, guard;
  auto ref = make_helper();
  auto helper = make_helper();
  (void)h::answer(ref_guard, ref, kLoadX);
  (void)h::answer(guard, helper, kLoadX);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 30));
    const std::string want = untimed(h::answer(ref_guard, ref, c.line));
    ASSERT_EQ(want.find("\"ok\":false"), std::string::npos) << want.substr(0, 300);
    const Served got = serve(guard, helper, c.line, worker_cx);
    EXPECT_EQ(got.answer, want);
    EXPECT_TRUE(got.tried);
    EXPECT_GT(got.made, 0u);
    if (c.whole) {
      EXPECT_EQ(got.left, 0u);
      // Read again, the charts are held as the slide has them: nothing is
      // loaded, so nothing is tried on the worker, and the answer is the same.
      const std::string again = untimed(h::answer(ref_guard, ref, c.line));
      const Served second = serve(guard, helper, c.line, worker_cx);
      EXPECT_EQ(second.answer, again);
      EXPECT_FALSE(second.tried);
    }
    // The slide's charts loaded whole: nothing of theirs is laid out again.
    EXPECT_LT(got.left, got.made);
  }
  EXPECT_EQ(helper.held_count(), ref.held_count());
  for (const char* id : {"X", "Z", "W", "V", "id"}) {
    SCOPED_TRACE(id);
    ASSERT_EQ(helper.held(id) == nullptr, ref.held(id) == nullptr);
    if (!helper.held(id)) continue;
    EXPECT_EQ(helper.held(id)->committed, ref.held(id)->committed);
    EXPECT_EQ(helper.held(id)->shape_lines, ref.held(id)->shape_lines);
  }
}

// --- The helper program over its real socket ---

using socket_client::connect_to;

bool send_line(int fd, const std::string& line) { return socket_client::send_all(fd, line + "\n"); }

// One framed answer; none when the helper stays silent for a minute.
std::optional<std::string> read_frame(int fd) { return socket_client::read_frame(fd, 60000); }

// --- The overlay's views and drags on the worker ---

// The pixel point of the handle the answer's "t" line names, or (-1, -1).
std::pair<int, int> handle_in(const std::string& answer, const std::string& name) {
  const auto at = answer.find("\nt\t" + name + "\t");
  if (at == std::string::npos) return {-1, -1};
  std::istringstream fields(answer.substr(at + 4 + name.size()));
  double x = -1, y = -1;
  fields >> x >> y;
  return {static_cast<int>(x), static_cast<int>(y)};
}

std::string pointer_line(const char* word, int x, int y, int flags) {
  return std::string(word) + "\t" + std::to_string(x) + "\t" + std::to_string(y) + "\t" +
         std::to_string(flags);
}

// The version a chart write of `id` names in the answer, or `last`.
std::string version_of(const std::string& answer, const std::string& id, const std::string& last) {
  const std::string named = "\nI\t" + id + "\nV\t";
  const auto at = answer.find(named);
  if (at == std::string::npos) return last;
  const std::size_t start = at + named.size();
  return answer.substr(start, answer.find('\n', start) - start);
}

std::string show_line(const std::string& id, const std::string& version) {
  return "ov\t" + id + "\t" + version + "\t0\t0\t1\t1200\t900";
}

// Two charts of each sample kind on the shown slide, every one "large":
// their showings, a corner resize of one and a move of the other by its
// body (let go past the last move), and a write on the shown chart,
// through the main loop with its worker and through one without. The
// moves' answers are not compared: the model thins its resize previews by
// how long its layouts take.
TEST(OverlayWorker, ShowingsDragsAndWritesAnswerAsTheMainThreadAlone) {
  for (const char* name : {"line-users.json", "clustered-bar-headcount.json", "pie-costs.json",
                           "scatter-stores.json"}) {
    SCOPED_TRACE(name);
    h::guard::Guard ref_guard, guard;
    auto ref = make_helper();
    auto helper = make_helper();
    Loop alone(ref_guard, ref, nullptr, 0, false);
    Gate gate;
    gate.open();
    Loop loop(guard, helper, &gate);
    const auto both = [&](const std::string& line) {
      const std::string want = untimed(alone.ask(line));
      EXPECT_EQ(untimed(loop.ask(line)), want) << line.substr(0, 40);
      return want;
    };
    const auto drag = [&](int x, int y, int dx, int dy) {
      both(pointer_line("od", x, y, 0));
      for (int step = 1; step <= 2; ++step) {
        const std::string move = pointer_line("om", x + step * dx, y + step * dy, 8);
        EXPECT_EQ(loop.ask(move).rfind("E\t", 0), std::string::npos);
        EXPECT_EQ(alone.ask(move).rfind("E\t", 0), std::string::npos);
      }
      // Let go past the last move: a move's release then differs from what
      // was tried after that move, which must not be taken.
      return both(pointer_line("ou", x + 3 * dx, y + 3 * dy, 0));
    };
    const std::string doc = sample(name);
    std::string vx = version_in(both("load\tX\t10\t20\t" + doc), "");
    std::string vy = version_in(both("load\tY\t10\t400\t" + doc), "");
    both("osc\t1\t256\t1\t10,20,600,337.5,X 10,400,600,337.5,Y");
    const auto [cx, cy] = handle_in(both(show_line("X", vx)), "corner_BottomRight");
    ASSERT_GT(cx, 0);
    const std::string resized = drag(cx, cy, 10, 10);
    // The resize wrote the chart whole, at its new size.
    EXPECT_NE(resized.find("\nI\tX\nV\t"), std::string::npos) << resized.substr(0, 200);
    EXPECT_NE(resized.find("\nM\tfull\n"), std::string::npos);
    vx = version_of(resized, "X", vx);
    const std::string other = both(show_line("Y", vy));
    const auto [lx, ly] = handle_in(other, "corner_TopLeft");
    const auto [rx, ry] = handle_in(other, "corner_BottomRight");
    ASSERT_GT(rx, lx);
    // The chart moves, or, pressed on a part with a handle (a bar), the
    // part's drag writes it.
    const std::string dragged = drag((lx + rx) / 2, ly + (ry - ly) / 3, -6, 8);
    const bool moved = dragged.find("F\tmove\tY\t") != std::string::npos;
    EXPECT_TRUE(moved || dragged.find("\nI\tY\nV\t") != std::string::npos)
        << dragged.substr(0, 200);
    vy = version_of(dragged, "Y", vy);
    const std::string written = both("set\tY\t" + vy + "\ttitle.fontSize\t18");
    vy = version_of(written, "Y", vy);
    EXPECT_NE(written.find("\nI\tY\nV\t"), std::string::npos) << written.substr(0, 200);
    both(show_line("Y", vy));
    both(show_line("X", vx));
    loop.stop();
    alone.stop();
    // The loads, three of the showings, each release tried ahead and the
    // write (with its view) went to the worker.
    EXPECT_GE(gate.entered, 8);
    for (const char* id : {"X", "Y"}) {
      EXPECT_EQ(helper.held(id)->committed, ref.held(id)->committed) << id;
      EXPECT_EQ(helper.held(id)->anchor_left, ref.held(id)->anchor_left) << id;
      EXPECT_EQ(helper.held(id)->anchor_top, ref.held(id)->anchor_top) << id;
      EXPECT_EQ(helper.held(id)->shape_lines, ref.held(id)->shape_lines) << id;
    }
  }
}

// While the worker tries a corner resize's release, the drag goes on and
// another client is greeted; the release waits for the trial (tried again
// for the last move) and takes its layout, plan and shape block: the main
// thread lays out and plans nothing for it.
TEST(OverlayWorker, ADragsReleaseTakesWhatWasTriedAhead) {
  h::chart::Tally tally;
  h::guard::Guard ref_guard, guard;
  auto ref = make_helper();
  auto helper = make_tallied_helper(tally);
  Loop alone(ref_guard, ref, nullptr, 0, false);
  Gate gate;
  gate.through = 2;  // the load and the showing's view
  Loop loop(guard, helper, &gate);
  const std::string version = version_in(alone.ask(kLoadX), "");
  EXPECT_EQ(version_in(loop.ask(kLoadX), ""), version);
  const std::string slide = "osc\t1\t256\t1\t10,20,600,337.5,X";
  EXPECT_EQ(untimed(loop.ask(slide)), untimed(alone.ask(slide)));
  const std::string shown = untimed(alone.ask(show_line("X", version)));
  EXPECT_EQ(untimed(loop.ask(show_line("X", version))), shown);
  const auto [x, y] = handle_in(shown, "corner_BottomRight");
  ASSERT_GT(x, 0);
  const std::vector<std::string> moves = {pointer_line("od", x, y, 0),
                                          pointer_line("om", x + 15, y + 5, 8),
                                          pointer_line("om", x + 30, y + 10, 8)};
  for (const auto& line : moves) (void)alone.ask(line);
  const std::string release = pointer_line("ou", x + 30, y + 10, 0);
  const std::string want = untimed(alone.ask(release));
  ASSERT_NE(want.find("\nM\tfull\n"), std::string::npos) << want.substr(0, 200);
  EXPECT_EQ(loop.ask(moves[0]).rfind("E\t", 0), std::string::npos);
  EXPECT_EQ(loop.ask(moves[1]).rfind("E\t", 0), std::string::npos);
  // The first move's release is being tried: the drag goes on meanwhile.
  gate.wait_entered(3);
  EXPECT_EQ(loop.ask(moves[2]).rfind("E\t", 0), std::string::npos);
  auto released = loop.send(release);
  EXPECT_EQ(untimed(loop.ask("hello")).rfind("ok\t", 0), 0u);
  const h::chart::Tally before = tally;
  gate.open();
  EXPECT_EQ(untimed(released->wait().value_or("")), want);
  EXPECT_EQ(tally.layouts, before.layouts);
  EXPECT_EQ(tally.plans, before.plans);
  loop.stop();
  alone.stop();
  // Tried again for where the drag ended.
  EXPECT_EQ(gate.entered, 4);
  EXPECT_EQ(helper.held("X")->shape_lines, ref.held("X")->shape_lines);
  EXPECT_EQ(helper.held("X")->committed, ref.held("X")->committed);
}

// What the program prints for one request with --once: its main thread's
// own answer, no worker involved.
std::string once(const std::string& exe, const std::vector<std::string>& requests) {
  int out[2];
  if (::pipe(out) != 0) return "<no pipe>";
  std::vector<const char*> argv = {exe.c_str(), "--no-fonts", "--once"};
  for (const auto& r : requests) argv.push_back(r.c_str());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    ::execv(exe.c_str(), const_cast<char* const*>(argv.data()));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  std::array<char, 65536> buf{};
  for (ssize_t n; (n = ::read(out[0], buf.data(), buf.size())) > 0;)
    text.append(buf.data(), static_cast<size_t>(n));
  ::close(out[0]);
  ::waitpid(pid, nullptr, 0);
  return text;
}

// The helper program on a socket of its own, its worker held before each
// layout at the test FIFO of its state folder until `release` writes to it.
class HeldProgram {
 public:
  HeldProgram()
      : dir_(fs::temp_directory_path() / ("plv-load-worker-" + std::to_string(::getpid()))),
        exe_(fs::absolute(PLV_HELPER_EXE).string()) {
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "state");
    hold_ = dir_ / "state" / "test-hold-load";
    EXPECT_EQ(::mkfifo(hold_.c_str(), 0600), 0);
    sock_ = (dir_ / "state" / "helper.sock").string();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setenv("PLV_CACHE_DIR", (dir_ / "cache").c_str(), 1);
      ::setenv("HOME", dir_.c_str(), 1);
      ::execl(exe_.c_str(), exe_.c_str(), "--no-fonts", sock_.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~HeldProgram() {
    for (int fd : fds_) ::close(fd);
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    fs::remove_all(dir_);
  }
  HeldProgram(const HeldProgram&) = delete;
  HeldProgram& operator=(const HeldProgram&) = delete;

  const std::string& exe() const { return exe_; }
  // A client once the program listens; -1 when it never does.
  int connect() {
    int fd = -1;
    for (int tries = 0; tries < 600 && fd < 0; ++tries) {
      fd = connect_to(sock_);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (fd >= 0) fds_.push_back(fd);
    return fd;
  }
  // Opening the FIFO for writing returns once the worker opened it for
  // reading: from then on the layout is known to be running and held.
  bool held() {
    release_ = ::open(hold_.c_str(), O_WRONLY | O_CLOEXEC);
    return release_ >= 0;
  }
  bool release() {
    const bool ok = ::write(release_, "x", 1) == 1;
    ::close(release_);
    return ok;
  }

 private:
  fs::path dir_;
  std::string exe_;
  fs::path hold_;
  std::string sock_;
  pid_t pid_ = -1;
  int release_ = -1;
  std::vector<int> fds_;
};

// Sends `line` on `client` and, while the program's worker holds its
// layout, greets on `greeter`; the line's answer once it is let go.
std::optional<std::string> answered_after_hello(HeldProgram& program, int client, int greeter,
                                                const std::string& line) {
  if (!send_line(client, line) || !program.held()) return std::nullopt;
  EXPECT_TRUE(send_line(greeter, "hello"));
  const auto hello = read_frame(greeter);
  EXPECT_TRUE(hello.has_value());
  if (hello) {
    EXPECT_EQ(hello->rfind("ok\t", 0), 0u) << *hello;
  }
  if (!program.release()) return std::nullopt;
  return read_frame(client);
}

TEST(LoadWorkerProgram, HelloIsAnsweredWhileAnotherClientsLoadIsHeld) {
  HeldProgram program;
  const std::string load = "load\tX\t10\t20\t" + wide_sample(1000);
  ASSERT_GE(load.size(), h::LoopConfig{}.worker_bytes);
  const int loader = program.connect();
  ASSERT_GE(loader, 0);
  const int greeter = program.connect();
  ASSERT_GE(greeter, 0);
  const auto loaded = answered_after_hello(program, loader, greeter, load);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(untimed(*loaded), untimed(once(program.exe(), {load})));
  EXPECT_EQ(loaded->rfind("V\t", 0), 0u);
}

// The program with two clients, the first holding the large line chart X,
// loaded through the worker's hold.
struct LoadedProgram {
  HeldProgram program;
  const std::string load = "load\tX\t10\t20\t" + wide_sample(1000);
  int client = program.connect();
  int greeter = program.connect();
  std::optional<std::string> loaded;
  std::string version;
  LoadedProgram() {
    if (client < 0 || greeter < 0 || !send_line(client, load) || !program.held() ||
        !program.release())
      return;
    loaded = read_frame(client);
    if (loaded && loaded->rfind("V\t", 0) == 0) {
      version = loaded->substr(2, loaded->find('\n') - 2);
    } else {
      loaded.reset();
    }
  }
};

// The same for a command on the large chart: a value write is tried on the
// worker while another client is greeted, and answered as the program's
// main thread alone answers it.
TEST(LoadWorkerProgram, HelloIsAnsweredWhileAnotherClientsCommandIsHeld) {
  LoadedProgram p;
  ASSERT_TRUE(p.loaded.has_value());
  const std::string set = "set\tX\t" + p.version + "\ttitle.fontSize\t16";
  const auto written = answered_after_hello(p.program, p.client, p.greeter, set);
  ASSERT_TRUE(written.has_value());
  // --once answers both on its main thread, the write after the load.
  const std::string alone = untimed(once(p.program.exe(), {p.load, set}));
  EXPECT_EQ(alone, untimed(*p.loaded) + untimed(*written));
}

// Showing a large chart builds the overlay's view of it on the worker: a
// greeting is answered meanwhile, and the showing is answered as the
// program's main thread alone answers it.
TEST(LoadWorkerProgram, HelloIsAnsweredWhileAnotherClientsShowingIsHeld) {
  LoadedProgram p;
  ASSERT_TRUE(p.loaded.has_value());
  const std::string slide = "osc\t1\t256\t1\t10,20,600,337.5,X";
  ASSERT_TRUE(send_line(p.client, slide));
  const auto placed = read_frame(p.client);
  ASSERT_TRUE(placed.has_value());
  const std::string show = "ov\tX\t" + p.version + "\t0\t0\t1\t1200\t900";
  const auto shown = answered_after_hello(p.program, p.client, p.greeter, show);
  ASSERT_TRUE(shown.has_value());
  EXPECT_NE(shown->find("\nt\tcorner_BottomRight\t"), std::string::npos);
  const std::string alone = untimed(once(p.program.exe(), {p.load, slide, show}));
  EXPECT_EQ(alone, untimed(*p.loaded) + untimed(*placed) + untimed(*shown));
}

// A line chart of 20,000 categories, the bound for lines, loads on the
// worker while another client is greeted; one more category is refused
// over the socket with the bound's own text, and the program goes on
// answering.
TEST(LoadWorkerProgram, ALineAtItsCategoryBoundLoadsAndOneMoreIsRefused) {
  HeldProgram program;
  const int loader = program.connect();
  ASSERT_GE(loader, 0);
  const int greeter = program.connect();
  ASSERT_GE(greeter, 0);
  const auto loaded =
      answered_after_hello(program, loader, greeter, "load\tX\t10\t20\t" + wide_sample(20000));
  ASSERT_TRUE(loaded.has_value());
  ASSERT_EQ(loaded->rfind("V\t", 0), 0u) << loaded->substr(0, 200);
  EXPECT_NE(loaded->find("\nG\taxisLabel-bottom-19999\t"), std::string::npos);

  ASSERT_TRUE(send_line(loader, "load\tY\t10\t20\t" + wide_sample(20001)));
  ASSERT_TRUE(program.held());
  ASSERT_TRUE(program.release());
  const auto refused = read_frame(loader);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(*refused, "E\tdocument\tthe chart has 20001 categories; at most 20000 can be drawn\n");
  ASSERT_TRUE(send_line(loader, "hello"));
  const auto hello = read_frame(loader);
  ASSERT_TRUE(hello.has_value());
  EXPECT_EQ(hello->rfind("ok\t", 0), 0u);
}

}  // namespace load_worker_test
