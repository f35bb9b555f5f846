// A bar-gap drag end to end through the helper's overlay session: a click
// on a bar shows its gap handles as "t" lines, a press on one and moves show
// the readout pill, the release writes the chart with the new padding; the
// same script through the program and over a real socket.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#include "plv_pptx_engine/chart/scene_paths.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/guard.h"
#include "plv_pptx_mac_helper/main_loop.h"
#include "plv_pptx_mac_helper/protocol.h"
#include "plv_pptx_mac_helper/push.h"
#include "plv_pptx_mac_helper/socket_server.h"
#include "plv_pptx_ui/overlay/geom/geom.h"

namespace overlay_drag_test {

namespace h = plv_pptx_mac_helper;
namespace fs = std::filesystem;

h::chart::Cx cx() { return h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr}; }

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::vector<std::string> kind(const std::string& text, std::string_view k) {
  std::vector<std::string> out;
  for (auto& l : lines_of(text)) {
    if (l.size() > k.size() && l.compare(0, k.size(), k) == 0 && l[k.size()] == '\t') out.push_back(l);
  }
  return out;
}

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::string f;
  std::istringstream in(line);
  while (std::getline(in, f, '\t')) out.push_back(f);
  return out;
}

struct Session {
  int next = 0;
  h::protocol::Helper helper{cx(), [this] { return "id-" + std::to_string(++next); }};
  std::string ask(const std::string& line) {
    auto answer = helper.handle(line);
    if (auto* e = std::get_if<h::protocol::Error>(&answer)) return "E\t" + e->code + "\t" + e->message + "\n";
    return std::get<std::string>(answer);
  }
};

// The script up to the click on a bar; the chart id stands as {I}.
std::vector<std::string> opening() {
  return {"new\t960\t540\tclusteredBar", "osc\t1\t256\t1\t180,101.25,600,337.5,{I}", "osel\t1\t{I}",
          "ov\t-\t-\t0\t0\t1\t960\t540\t1", "od\t400\t300\t0", "ou\t400\t300\t0"};
}

// Runs lines in process, with {I} standing for the chart made by "new".
std::string run(Session& s, const std::vector<std::string>& lines, std::string& id) {
  std::string all;
  for (std::string line : lines) {
    for (std::size_t at; (at = line.find("{I}")) != std::string::npos;) line.replace(at, 3, id);
    const std::string answer = s.ask(line);
    for (const auto& l : kind(answer, "I")) id = l.substr(2);
    all += answer;
  }
  return all;
}

// The whole script: the opening, then a press on the first gap handle the
// click showed, three moves to the right and the release.
std::vector<std::string> script(double hx, double hy) {
  auto lines = opening();
  const int x = static_cast<int>(std::lround(hx)), y = static_cast<int>(std::lround(hy));
  lines.push_back("od\t" + std::to_string(x) + "\t" + std::to_string(y) + "\t0");
  for (int d : {4, 8, 12}) lines.push_back("om\t" + std::to_string(x + d) + "\t" + std::to_string(y) + "\t0");
  lines.push_back("ou\t" + std::to_string(x + 12) + "\t" + std::to_string(y) + "\t0");
  return lines;
}

std::pair<double, double> first_gap_handle() {
  Session s;
  std::string id;
  const std::string out = run(s, opening(), id);
  for (const auto& t : kind(out, "t")) {
    const auto f = fields(t);
    if (f.size() == 4 && f[1] == "bar_gap") return {std::stod(f[2]), std::stod(f[3])};
  }
  ADD_FAILURE() << "no bar_gap target in\n" << out.substr(0, 2000);
  return {0, 0};
}

void check(const std::string& out) {
  EXPECT_TRUE(kind(out, "E").empty()) << kind(out, "E").front();
  const auto t = kind(out, "t");
  EXPECT_TRUE(std::any_of(t.begin(), t.end(), [](const std::string& l) { return l.starts_with("t\tbar_gap\t"); }));
  // The readout pill follows the drag.
  std::vector<std::string> readouts;
  for (const auto& o : kind(out, "o")) {
    const auto f = fields(o);
    if (f.size() >= 7 && f[1] == "pill" && f.back().starts_with("Gap ")) readouts.push_back(f.back());
  }
  EXPECT_FALSE(readouts.empty()) << out.substr(0, 3000);
  // The release writes the chart with its new padding.
  // The chart is written with its new padding: its committed document, as
  // the release answers it, against the one "new" made.
  const auto documents = kind(out, "D");
  ASSERT_GE(documents.size(), 2u);
  const auto padding = [](const std::string& line) {
    const plv_json::Value d = plv_json::must_parse(line.substr(2));
    const plv_json::Value* p = plv_pptx_engine::chart::get_path(d, "bar.padding");
    return p && p->is_number() ? plv_json::as_double(*p) : -1.0;
  };
  const double before = padding(documents.front()), after = padding(documents.back());
  EXPECT_NE(after, before);
  EXPECT_GE(after, 0);
  EXPECT_LE(after, 0.85);
  EXPECT_EQ(kind(out, "c").back(), "c\t0");  // capture let go at the release
}

TEST(OverlayDrag, BarGapInProcess) {
  const auto [hx, hy] = first_gap_handle();
  Session s;
  std::string id;
  const std::string before = run(s, opening(), id);
  const plv_json::Value* start = plv_pptx_engine::chart::get_path(s.helper.held(id)->document, "bar.padding");
  const double padding_before = start && start->is_number() ? plv_json::as_double(*start) : 0;
  const auto lines = script(hx, hy);
  const std::string press = run(s, {lines[6]}, id);
  EXPECT_EQ(kind(press, "c"), std::vector<std::string>{"c\t1"});
  const std::string moves = run(s, {lines[7], lines[8], lines[9]}, id);
  const std::string release = run(s, {lines[10]}, id);
  check(before + press + moves + release);
  const plv_json::Value* padding = plv_pptx_engine::chart::get_path(s.helper.held(id)->document, "bar.padding");
  ASSERT_TRUE(padding && padding->is_number());
  EXPECT_NE(plv_json::as_double(*padding), padding_before);
}

// The helper program's answers to a script given on its command line.
std::string through_the_program(const std::vector<std::string>& script) {
  int out[2];
  if (::pipe(out) != 0) return "<no pipe>";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    ::close(out[0]);
    std::vector<std::string> args{"--no-fonts", "--once"};
    for (auto& l : script) args.push_back(l);
    std::vector<char*> argv{const_cast<char*>(PLV_HELPER_EXE)};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(PLV_HELPER_EXE, argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buf[65536];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "<failed>";
  return text;
}

TEST(OverlayDrag, BarGapThroughTheProgram) {
  const auto [hx, hy] = first_gap_handle();
  const std::string text = through_the_program(script(hx, hy));
  ASSERT_NE(text, "<failed>");
  check(text);
}

TEST(OverlayDrag, BarGapOverARealSocket) {
  const auto [hx, hy] = first_gap_handle();
  const fs::path dir = fs::temp_directory_path() / ("plv-drag-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const std::string path = (dir / "helper.sock").string();
  auto bound = h::server::listen_at(path);
  ASSERT_TRUE(std::holds_alternative<int>(bound)) << std::get<std::string>(bound);
  const int listener = std::get<int>(bound);
  auto queue = std::make_shared<h::server::RequestQueue>();
  auto push = std::make_shared<h::Push>();
  h::server::start_accepting(listener, queue, 1 << 20, push);
  std::thread loop([&] {
    int next = 0;
    h::protocol::Helper helper(cx(), [&] { return "chart-" + std::to_string(++next); });
    h::guard::Guard guard;
    h::LoopConfig config;
    config.push = push;
    h::main_loop(guard, helper, *queue, config);
  });
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  auto ask = [&](const std::string& line) {
    const std::string s = line + "\n";
    for (std::size_t off = 0; off < s.size();) {
      const ssize_t n = ::send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
      if (n <= 0) return std::string("<send failed>");
      off += static_cast<std::size_t>(n);
    }
    std::string len;
    for (char c; ::recv(fd, &c, 1, 0) == 1 && c != '\n';) len += c;
    if (len.empty()) return std::string("<closed>");
    std::string body(std::stoul(len), '\0');
    for (std::size_t got = 0; got < body.size();) {
      const ssize_t n = ::recv(fd, body.data() + got, body.size() - got, 0);
      if (n <= 0) return std::string("<closed>");
      got += static_cast<std::size_t>(n);
    }
    return body;
  };
  std::string all, id;
  for (std::string line : script(hx, hy)) {
    for (std::size_t at; (at = line.find("{I}")) != std::string::npos;) line.replace(at, 3, id);
    const std::string answer = ask(line);
    for (const auto& l : kind(answer, "I")) id = l.substr(2);
    all += answer;
  }
  ::close(fd);
  queue->close();
  loop.join();
  ::shutdown(listener, SHUT_RDWR);
  ::close(listener);
  fs::remove_all(dir);
  check(all);
}

// Arrow keys on a legend gap: the click on the legend shows its gap
// handles, a press and release on one makes it the gap the arrows move, each
// arrow asks for timer 4 again, and when it fires the chart is written once
// with the new spacing.
TEST(OverlayDrag, ArrowKeysOnALegendGapWriteWhenTheTimerFires) {
  Session s;
  std::string id;
  std::vector<std::string> sent = opening();
  const auto run = [&](Session& session, const std::vector<std::string>& lines,
                       std::string& chart) {
    if (&session == &s && lines != opening()) sent.insert(sent.end(), lines.begin(), lines.end());
    return overlay_drag_test::run(session, lines, chart);
  };
  run(s, opening(), id);
  const auto* chart = s.helper.held(id);
  ASSERT_TRUE(chart);
  const auto placed = plv_pptx_ui::overlay_geom::place(chart->scene, 180, 101.25);
  const auto legend = std::find_if(placed.begin(), placed.end(),
                                   [](const auto& p) { return p.id.starts_with("legendText-"); });
  ASSERT_NE(legend, placed.end());
  const auto lx = std::to_string(static_cast<int>(legend->bounds.x + legend->bounds.w / 2));
  const auto ly = std::to_string(static_cast<int>(legend->bounds.y + legend->bounds.h / 2));
  const std::string clicked =
      run(s, {"od\t" + lx + "\t" + ly + "\t0", "ou\t" + lx + "\t" + ly + "\t0"}, id);
  std::vector<std::string> gap;
  for (const auto& t : kind(clicked, "t")) {
    if (gap.empty() && fields(t).size() == 4 && fields(t)[1] == "docked_spacing") gap = fields(t);
  }
  ASSERT_FALSE(gap.empty()) << clicked.substr(0, 2000);
  const auto gx = std::to_string(std::lround(std::stod(gap[2]))),
             gy = std::to_string(std::lround(std::stod(gap[3])));
  run(s, {"od\t" + gx + "\t" + gy + "\t0", "ou\t" + gx + "\t" + gy + "\t0"}, id);
  const plv_json::Value before = s.helper.held(id)->document;
  // The arrow that widens the gap depends on the legend's side.
  std::string key;
  for (const char* k : {"down", "up", "left", "right"}) {
    const std::string answer = run(s, {std::string("ok\t") + k + "\t0"}, id);
    if (kind(answer, "q") == std::vector<std::string>{"q\t4\t600"}) {
      key = k;
      break;
    }
  }
  ASSERT_FALSE(key.empty());
  const std::string again = run(s, {"ok\t" + key + "\t0"}, id);
  EXPECT_EQ(kind(again, "k"), std::vector<std::string>{"k\t1"});
  EXPECT_EQ(kind(again, "q"), std::vector<std::string>{"q\t4\t600"});
  EXPECT_TRUE(kind(again, "D").empty());  // nothing is written while the keys come
  EXPECT_EQ(s.helper.held(id)->document, before);
  const std::string fired = run(s, {"ot\t4"}, id);
  EXPECT_TRUE(kind(fired, "E").empty());
  ASSERT_EQ(kind(fired, "D").size(), 1u) << fired.substr(0, 2000);
  const plv_json::Value* spacing =
      plv_pptx_engine::chart::get_path(s.helper.held(id)->document, "legend.spacing");
  ASSERT_TRUE(spacing);
  const plv_json::Value* old = plv_pptx_engine::chart::get_path(before, "legend.spacing");
  EXPECT_TRUE(!old || *old != *spacing);
  // The drag is over: a second firing writes nothing more.
  EXPECT_TRUE(kind(run(s, {"ot\t4"}, id), "D").empty());

  // The same lines through the program: the keys ask for timer 4, which
  // stops once the drag is written, and the last chart written holds the
  // new spacing.
  const std::string text = through_the_program(sent);
  ASSERT_NE(text, "<failed>");
  EXPECT_TRUE(kind(text, "E").empty());
  const auto timers = kind(text, "q");
  EXPECT_GE(std::count(timers.begin(), timers.end(), "q\t4\t600"), 2);
  EXPECT_NE(std::find(timers.begin(), timers.end(), "q\t4\t-"), timers.end());
  const auto documents = kind(text, "D");
  ASSERT_FALSE(documents.empty());
  const plv_json::Value last = plv_json::must_parse(documents.back().substr(2));
  const plv_json::Value* written = plv_pptx_engine::chart::get_path(last, "legend.spacing");
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, *spacing);
}

}  // namespace overlay_drag_test
