// The relay of PowerPoint operations end to end on real Unix sockets: an
// MCP-side client sends "op" lines, a second client plays the add-in's VBA
// on the push connection and answers through "vbadone".
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "plv_json/json.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/answer.h"
#include "plv_pptx_mac_helper/auth.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/main_loop.h"
#include "plv_pptx_mac_helper/ops.h"
#include "plv_pptx_mac_helper/protocol.h"
#include "plv_pptx_mac_helper/push.h"
#include "plv_pptx_mac_helper/socket_server.h"
#include "worker_gate.h"

namespace relay_test {

namespace h = plv_pptx_mac_helper;
using plv_json::Value;

class Client {
 public:
  explicit Client(const std::string& path) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    EXPECT_EQ(::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  }
  ~Client() { ::close(fd_); }
  void send(const std::string& line) {
    const std::string s = line + "\n";
    std::size_t off = 0;
    while (off < s.size()) {
      const ssize_t n = ::send(fd_, s.data() + off, s.size() - off, MSG_NOSIGNAL);
      if (n <= 0) return;
      off += static_cast<std::size_t>(n);
    }
  }
  // One frame within `ms`; none on timeout or at the end of the stream.
  std::optional<std::string> frame(int ms = 5000) {
    std::string len;
    char c;
    while (true) {
      if (!ready(ms) || ::recv(fd_, &c, 1, 0) != 1) return std::nullopt;
      if (c == '\n') break;
      len += c;
    }
    std::string body(std::stoul(len), '\0');
    std::size_t got = 0;
    while (got < body.size()) {
      if (!ready(ms)) return std::nullopt;
      const ssize_t n = ::recv(fd_, body.data() + got, body.size() - got, 0);
      if (n <= 0) return std::nullopt;
      got += static_cast<std::size_t>(n);
    }
    return body;
  }
  std::string ask(const std::string& line) {
    send(line);
    return frame().value_or("<none>");
  }
  bool ready(int ms) {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, ms) == 1;
  }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

class RelayTest : public ::testing::Test {
 protected:
  // `second_ms`: how long one second of the relay deadlines lasts. With
  // `worker`, long documents are laid out on the loop's worker, which waits
  // in `before_load` before each of them.
  void start(long second_ms = 1000, bool worker = false, std::function<void()> before_load = {}) {
    dir = std::filesystem::temp_directory_path() / ("plv-relay-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    path = (dir / "helper.sock").string();
    auto bound = h::server::listen_at(path);
    ASSERT_TRUE(std::holds_alternative<int>(bound));
    listener = std::get<int>(bound);
    queue = std::make_shared<h::server::RequestQueue>();
    push = std::make_shared<h::Push>();
    h::server::start_accepting(listener, queue, 1 << 22, push);
    loop = std::thread([this, second_ms, worker, before_load] {
      h::protocol::Helper helper(h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr},
                                 [this] { return "copy-" + std::to_string(ids++); });
      h::auth::set_phase(plv_pptx_ui::auth::SignedIn{});
      h::guard::Guard guard;
      h::LoopConfig config;
      config.push = push;
      config.folder = dir;
      config.second_ms = second_ms;
      config.poll_ms = 5;
      if (worker) {
        config.load_measurer = [] { return std::unique_ptr<plv_pptx_engine::text::MeasureText>(); };
        config.before_load = before_load;
      }
      h::main_loop(guard, helper, *queue, config);
    });
  }
  void TearDown() override {
    if (!queue) return;
    queue->close();
    loop.join();
    ::shutdown(listener, SHUT_RDWR);
    ::close(listener);
    std::filesystem::remove_all(dir);
  }
  // A client on the push connection, ready for pushes.
  std::unique_ptr<Client> vba(const char* listen = "listen") {
    auto c = std::make_unique<Client>(path);
    c->send(listen);
    // The listen line has no answer; a handshake shows it was taken.
    EXPECT_EQ(c->ask("hello").substr(0, 12), "ok\t1\t1.9.23\n");
    return c;
  }

  std::filesystem::path dir;
  std::string path;
  int listener = -1;
  std::shared_ptr<h::server::RequestQueue> queue;
  std::shared_ptr<h::Push> push;
  std::thread loop;
  int ids = 0;
};

std::string doc_text() { return plv_json::dump(plv_pptx_engine::document::default_document()); }

Value entry(const std::string& ref, long slide_id) {
  Value e = Value::object();
  e["chart_ref"] = ref;
  e["doc"] = doc_text();
  e["left"] = 10;
  e["top"] = 20;
  e["slide_id"] = slide_id;
  return e;
}

TEST_F(RelayTest, ListChartsGoesThroughTheVbaAndComesBackAsAListing) {
  start();
  auto addin = vba();
  Client mcp(path);
  mcp.send("op\tListCharts\t{}");
  EXPECT_EQ(addin->frame(), std::optional<std::string>("Q\tListCharts\n"));
  Value relay = Value::object();
  relay["op"] = "ListCharts";
  relay["charts"] = Value::array();
  relay["charts"].push_back(entry("pptcom:c1", 256));
  Value reply = Value::object();
  reply["chart_relay"] = relay;
  EXPECT_EQ(addin->ask("vbadone\t" + plv_json::dump(reply)), "ok\n");
  const std::string listing = mcp.frame().value_or("");
  EXPECT_EQ(listing.rfind("J\t{\"charts\":[{\"box\":null,\"chart_ref\":\"pptcom:c1\",\"chart_type\":\"stackedBar\"", 0), 0u)
      << listing;
  // A plain answer is passed on as the VBA wrote it.
  mcp.send("op\tInspectSlide\t{\"slide\":2}");
  EXPECT_EQ(addin->frame(), std::optional<std::string>("Q\tInspectSlide\nslide\t2\n"));
  addin->send("vbadone\t{\"ok\":true,  \"shapes\":[]}");
  EXPECT_EQ(mcp.frame(), std::optional<std::string>("J\t{\"ok\":true,  \"shapes\":[]}\n"));
  EXPECT_EQ(addin->frame(), std::optional<std::string>("ok\n"));
}

TEST_F(RelayTest, BusyNotListeningTimeoutAndPing) {
  start(10);
  Client mcp(path);
  EXPECT_EQ(mcp.ask("op\tListPresentations\t{}"), std::string(h::ops::kNotListening));
  EXPECT_EQ(mcp.ask("op\tPing"), h::ops::fail("powerpoint_unavailable",
                                              "the Plotvane add-in is not listening; open PowerPoint with the add-in"));
  // A chart edit without PowerPoint listening would reach no slide.
  EXPECT_EQ(mcp.ask("op\tSetChartDocument\t{}"), std::string(h::ops::kNotListening));
  EXPECT_EQ(mcp.ask("op\tCreateChart\t{\"document\":" + doc_text() + "}"), std::string(h::ops::kNotListening));
  EXPECT_EQ(mcp.ask("op\tObjectModel"), h::ops::fail("invalid_args", "path is required, from Application: "
                                                                    "ActivePresentation.Slides(1).Shapes(1).Rotation"));
  auto addin = vba();
  const std::string ping = mcp.ask("op\tPing\t{}");
  EXPECT_NE(ping.find("\"pid\":" + std::to_string(::getpid())), std::string::npos) << ping;
  mcp.send("op\tGetSelection\t{}");
  EXPECT_EQ(addin->frame(), std::optional<std::string>("Q\tGetSelection\n"));
  Client other(path);
  EXPECT_EQ(other.ask("op\tAddSlide\t{}"), std::string(h::ops::kBusy));
  EXPECT_EQ(other.ask("hello").substr(0, 12), "ok\t1\t1.9.23\n");
  EXPECT_NE(other.ask("op\tPing").find("\"ok\":true"), std::string::npos);
  // 20 "seconds" of 10 ms each.
  EXPECT_EQ(mcp.frame(2000), std::optional<std::string>(h::ops::timeout_answer(20)));
  mcp.send("op\tExcelLink\t{}");
  EXPECT_EQ(addin->frame(), std::optional<std::string>("Q\tExcelLink\n"));
  EXPECT_FALSE(mcp.frame(500));  // still waiting after 50 of the 75 "seconds"
  EXPECT_EQ(mcp.frame(2000), std::optional<std::string>(h::ops::timeout_answer(75)));
  // Only "op\tExcelLink\t" gets the long deadline.
  mcp.send("op\tExcelLink");
  EXPECT_TRUE(addin->frame());
  EXPECT_EQ(mcp.frame(2000), std::optional<std::string>(h::ops::timeout_answer(20)));
  // PowerPoint closes its channel: the next ping and operation say so at
  // once, rather than queueing a frame for nobody and timing out.
  addin.reset();
  std::string pong;
  for (int i = 0; i < 200 && pong.find("powerpoint_unavailable") == std::string::npos; ++i) {
    if (i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    pong = mcp.ask("op\tPing");
  }
  EXPECT_EQ(pong, h::ops::fail("powerpoint_unavailable",
                               "the Plotvane add-in is not listening; open PowerPoint with the add-in"));
  EXPECT_EQ(mcp.ask("op\tListCharts\t{}"), std::string(h::ops::kNotListening));
  EXPECT_EQ(mcp.ask("op\tSetChartProperties\t{}"), std::string(h::ops::kNotListening));
}

// While one client's operation holds PowerPoint, another client's read of
// a chart the helper holds is answered from its chart session; a read of a
// chart it does not hold, and everything else relayed, waits its turn.
TEST_F(RelayTest, AHeldChartIsReadWhilePowerPointRunsAnotherClientsOperation) {
  start();
  auto addin = vba();
  Client mcp(path), other(path);
  Value doc = plv_pptx_engine::document::default_document();
  doc["title"]["text"] = "Held";
  ASSERT_EQ(mcp.ask("load	a	10	20	" + plv_json::dump(doc)).rfind("V\t", 0), 0u);
  mcp.send("op\tInspectSlide\t{}");
  EXPECT_EQ(addin->frame(), std::optional<std::string>("Q\tInspectSlide\n"));

  const std::string read = other.ask("op\tGetChartDocument\t{\"chart_ref\":\"pptcom:a\"}");
  ASSERT_EQ(read.rfind("J\t", 0), 0u) << read;
  const Value got = plv_json::parse_or(read.substr(2, read.find('\n') - 2));
  EXPECT_EQ(got["ok"], Value(true)) << read;
  EXPECT_EQ(got["chart_ref"], Value("pptcom:a"));
  EXPECT_EQ(got["document"]["title"]["text"], Value("Held"));
  EXPECT_EQ(got["format"], Value("editable"));
  EXPECT_EQ(got["doc_bytes"], Value(static_cast<std::int64_t>(plv_json::dump(got["document"]).size())));
  // A slide entry the client sends along is not taken for PowerPoint's.
  Value forged = Value::object();
  forged["chart_ref"] = "pptcom:a";
  forged["charts"] = Value::array();
  Value e = entry("pptcom:a", 256);
  e["doc"] = "{\"chartType\":\"forged\"}";
  forged["charts"].push_back(e);
  const std::string again = other.ask("op\tGetChartDocument\t" + plv_json::dump(forged));
  EXPECT_NE(again.find("\"text\":\"Held\""), std::string::npos) << again;
  EXPECT_EQ(again.find("forged"), std::string::npos) << again;
  // Not held: only PowerPoint has it.
  EXPECT_EQ(other.ask("op\tGetChartDocument\t{\"chart_ref\":\"pptcom:b\"}"), std::string(h::ops::kBusy));
  EXPECT_EQ(other.ask("op\tListCharts\t{}"), std::string(h::ops::kBusy));
  EXPECT_EQ(other.ask("op\tSetChartDocument\t{\"chart_ref\":\"pptcom:a\"}"), std::string(h::ops::kBusy));
  // Nothing reached PowerPoint for them; the first operation finishes.
  EXPECT_FALSE(addin->frame(100));
  addin->send("vbadone\t{\"ok\":true,\"shapes\":[]}");
  EXPECT_EQ(mcp.frame(), std::optional<std::string>("J\t{\"ok\":true,\"shapes\":[]}\n"));
  EXPECT_EQ(addin->frame(), std::optional<std::string>("ok\n"));
  // With PowerPoint free the read goes to the slide again.
  other.send("op\tGetChartDocument\t{\"chart_ref\":\"pptcom:a\"}");
  EXPECT_EQ(addin->frame(), std::optional<std::string>("Q\tGetChartDocument\nchart_ref\tpptcom:a\n"));
  addin->send("vbadone\t{\"ok\":false,\"error\":{\"code\":\"gone\",\"message\":\"-\"}}");
  EXPECT_NE(other.frame().value_or("").find("\"gone\""), std::string::npos);
}

TEST_F(RelayTest, ChartEditAsksPermissionThenHandsItsWriteOver) {
  start();
  auto addin = vba();
  Client mcp(path);
  const std::string loaded = mcp.ask("load\ta\t10\t20\t" + doc_text());
  ASSERT_EQ(loaded.rfind("V\t", 0), 0u);
  Value args = Value::object();
  args["chart_ref"] = "pptcom:a";
  args["writes"] = Value::array();
  Value w = Value::object();
  w["path"] = "title.visible";
  w["value"] = true;
  args["writes"].push_back(w);
  mcp.send("op\tSetChartProperties\t" + plv_json::dump(args));
  EXPECT_EQ(addin->frame(), std::optional<std::string>("Q\tCheckEditable\nop\tSetChartProperties\nchart_ref\tpptcom:a\n"));
  EXPECT_EQ(addin->ask("vbadone\t{\"ok\":true,\"slide_id\":256,\"presentation\":\"Deck\",\"slide_docs\":[{\"chart_ref\":\"pptcom:a\"}]}"),
            "ok\n");
  EXPECT_EQ(addin->frame(), std::optional<std::string>("Q\tApplyCopies\npresentation\tDeck\nslides.0\t256\nedit\ttrue\n"));
  std::ifstream copies(dir / "copies.txt");
  std::stringstream text;
  text << copies.rdbuf();
  EXPECT_EQ(text.str().rfind("D\t", 0), 0u);
  EXPECT_NE(text.str().find("\nI\ta\n"), std::string::npos);
  EXPECT_EQ(text.str().find("J\t"), std::string::npos);
  EXPECT_FALSE(mcp.frame(100));  // waits for the copies
  EXPECT_EQ(addin->ask("vbadone\t{\"ok\":true}"), "ok\n");
  const std::string done = mcp.frame().value_or("");
  // One chart write gets the shape id the VBA reports (none here).
  EXPECT_EQ(done.rfind("J\t{\"chart_ref\":\"pptcom:a\",\"ok\":true,\"shape_id\":null,\"slide_id\":256,\"version\":\"", 0), 0u) << done;

  // A refusal from PowerPoint is the answer, as written.
  mcp.send("op\tSetChartDocument\t{\"chart_ref\":\"pptcom:a\"}");
  EXPECT_TRUE(addin->frame());
  addin->send("vbadone\t{\"ok\":false,\"error\":{\"code\":\"locked\"}}");
  EXPECT_EQ(mcp.frame(), std::optional<std::string>("J\t{\"ok\":false,\"error\":{\"code\":\"locked\"}}\n"));
  EXPECT_EQ(addin->frame(), std::optional<std::string>("ok\n"));
}

// The line chart sample with 1,000 categories: long enough for the worker.
std::string wide_doc_text() {
  Value doc = plv_pptx_engine::document::document_for("line").value_or(Value::object());
  Value rows = Value::array();
  Value head = Value::array();
  Value values = Value::array();
  head.push_back("");
  values.push_back("Users");
  for (int i = 0; i < 1000; ++i) {
    head.push_back("C" + std::to_string(i));
    values.push_back(10 + i % 7);
  }
  rows.push_back(head);
  rows.push_back(values);
  doc["seriesData"] = rows;
  return plv_json::dump(doc);
}

using worker_gate::Gate;

// An agent's edit of a large chart, checked with the add-in first: once the
// add-in's "vbadone" allows it, the chart is tried on the worker while other
// clients are answered, another agent's operation waits (the edit's copies
// take the relay first), and the copies handed over are the main thread's.
TEST_F(RelayTest, ALargeChartEditIsLaidOutOnTheWorkerOnceTheAddInAllowsIt) {
  // The load passes; the edit's trial waits until the hello is answered.
  Gate gate;
  gate.through = 1;
  start(1000, true, [&gate] { gate.pass(); });
  auto addin = vba();
  Client mcp(path);
  const std::string load = "load\ta\t10\t20\t" + wide_doc_text();
  const std::string loaded = mcp.ask(load);
  ASSERT_EQ(loaded.rfind("V\t", 0), 0u);
  Value args = Value::object();
  args["chart_ref"] = "pptcom:a";
  args["writes"] = Value::array();
  Value w = Value::object();
  w["path"] = "title.visible";
  w["value"] = true;
  args["writes"].push_back(w);
  const std::string line = "op\tSetChartProperties\t" + plv_json::dump(args);
  const std::string allowed =
      "{\"ok\":true,\"slide_id\":256,\"presentation\":\"Deck\",\"slide_docs\":[{\"chart_ref\":"
      "\"pptcom:a\"}]}";
  // What the main thread alone hands over.
  h::protocol::Helper ref(h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr},
                          [] { return std::string("ref"); });
  h::guard::Guard ref_guard;
  (void)h::answer(ref_guard, ref, load);
  const auto want = h::ops::slide_write(
      h::answer(ref_guard, ref, h::ops::with_vba(line, plv_json::parse_or(allowed))),
      plv_json::parse_or(allowed), false);
  ASSERT_TRUE(want.has_value());

  mcp.send(line);
  EXPECT_EQ(addin->frame(), std::optional<std::string>(
                                "Q\tCheckEditable\nop\tSetChartProperties\nchart_ref\tpptcom:a\n"));
  EXPECT_EQ(addin->ask("vbadone\t" + allowed), "ok\n");
  gate.wait_entered(2);
  Client other(path);
  EXPECT_EQ(other.ask("hello").substr(0, 12), "ok\t1\t1.9.23\n");
  // A ping is answered meanwhile; another operation waits.
  EXPECT_NE(other.ask("op\tPing").find("\"ok\":true"), std::string::npos);
  Client agent(path);
  agent.send("op\tListPresentations\t{}");
  gate.open();
  EXPECT_EQ(addin->frame(), std::optional<std::string>(want->frame));
  std::ifstream copies(dir / "copies.txt");
  std::stringstream text;
  text << copies.rdbuf();
  auto untimed = [](const std::string& t) {
    const auto at = t.find("\nT\t");
    return at == std::string::npos ? t : t.substr(0, at + 1) + t.substr(t.find('\n', at + 1) + 1);
  };
  EXPECT_EQ(untimed(text.str()), untimed(want->copies));
  EXPECT_EQ(agent.frame(), std::optional<std::string>(h::ops::kBusy));
  EXPECT_EQ(addin->ask("vbadone\t{\"ok\":true}"), "ok\n");
  const std::string done = mcp.frame().value_or("");
  EXPECT_EQ(done.rfind("J\t{\"chart_ref\":\"pptcom:a\",\"ok\":true,\"shape_id\":null,\"slide_id\":"
                       "256,\"version\":\"" +
                           ref.held("a")->committed_hash + "\"}",
                       0),
            0u)
      << done;
  EXPECT_EQ(gate.entered, 2);
}

// An agent's listing of a slide that shows a large chart: once the add-in
// has read the slide, the chart is loaded on the worker while others are
// answered, and the listing and the chart then held are the main thread's.
TEST_F(RelayTest, ALargeListingLoadsItsChartsOnTheWorker) {
  Gate gate;
  start(1000, true, [&gate] { gate.pass(); });
  auto addin = vba();
  Client mcp(path);
  Value relay = Value::object();
  relay["op"] = "ListCharts";
  relay["charts"] = Value::array();
  Value large = entry("pptcom:big", 256);
  large["doc"] = wide_doc_text();
  relay["charts"].push_back(large);
  relay["charts"].push_back(entry("pptcom:small", 256));
  Value reply = Value::object();
  reply["chart_relay"] = relay;
  const std::string version = h::chart::fnv1a64_hex(wide_doc_text());
  // What the main thread alone answers.
  h::protocol::Helper ref(h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr},
                          [] { return std::string("ref"); });
  h::guard::Guard ref_guard;
  const std::string want = h::answer(ref_guard, ref, "op\tListCharts\t" + plv_json::dump(relay));
  ASSERT_EQ(want.rfind("J\t{\"charts\":[", 0), 0u) << want.substr(0, 200);
  const std::string want_redraw = h::answer(ref_guard, ref, "redraw\tbig\t" + version);
  ASSERT_EQ(want_redraw.rfind("D\t", 0), 0u) << want_redraw.substr(0, 200);

  mcp.send("op\tListCharts\t{}");
  EXPECT_EQ(addin->frame(), std::optional<std::string>("Q\tListCharts\n"));
  EXPECT_EQ(addin->ask("vbadone\t" + plv_json::dump(reply)), "ok\n");
  gate.wait_entered(1);
  Client other(path);
  EXPECT_EQ(other.ask("hello").substr(0, 12), "ok\t1\t1.9.23\n");
  // The listed chart's own requests wait for it: answered before the
  // listing, this one would find no chart.
  Client editor(path);
  editor.send("redraw\tbig\t" + version);
  gate.open();
  auto untimed = [](std::string t) {
    for (auto at = t.find("\nT\t"); at != std::string::npos; at = t.find("\nT\t"))
      t.erase(at + 1, t.find('\n', at + 1) - at);
    return t;
  };
  EXPECT_EQ(untimed(mcp.frame().value_or("")), untimed(want));
  const std::string redrawn = untimed(editor.frame().value_or(""));
  EXPECT_TRUE(redrawn == untimed(want_redraw)) << redrawn.substr(0, 200);
  // The listing's trial, then the redraw's on the chart it loaded.
  EXPECT_EQ(gate.entered, 2);
}

TEST_F(RelayTest, CopyChartsFillsInTheShapeIds) {
  start();
  auto addin = vba();
  Client mcp(path);
  mcp.send("op\tCopyCharts\t{\"dx\":5,\"dy\":7}");
  EXPECT_EQ(addin->frame(), std::optional<std::string>("Q\tCopyCharts\ndx\t5\ndy\t7\n"));
  Value relay = Value::object();
  relay["op"] = "CopyCharts";
  relay["dx"] = 5;
  relay["dy"] = 7;
  relay["charts"] = Value::array();
  relay["charts"].push_back(entry("pptcom:a", 3));
  relay["charts"].push_back(entry("pptcom:b", 4));
  Value reply = Value::object();
  reply["chart_relay"] = relay;
  EXPECT_EQ(addin->ask("vbadone\t" + plv_json::dump(reply)), "ok\n");
  EXPECT_EQ(addin->frame(), std::optional<std::string>("Q\tApplyCopies\nslides.0\t3\nslides.1\t4\n"));
  addin->send("vbadone\t{\"ok\":true,\"shape_ids\":[101,102,103]}");
  const Value r = plv_json::parse_or(mcp.frame().value_or("J\tnull").substr(2));
  ASSERT_EQ(r["copies"].size(), 2u);
  EXPECT_EQ(r["copies"][0]["shape_id"].get<std::int64_t>(), 101);
  EXPECT_EQ(r["copies"][1]["shape_id"].get<std::int64_t>(), 102);
  EXPECT_EQ(r["copies"][1]["chart_ref"].get<std::string>(), "pptcom:copy-1");
}

TEST_F(RelayTest, AgentWritesAndWakeUpsArePushed) {
  start();
  Client mcp(path);
  ASSERT_EQ(mcp.ask("load\ta\t0\t0\t" + doc_text()).rfind("V\t", 0), 0u);
  EXPECT_EQ(mcp.ask("agentset\ta\ttitle.visible\ttrue"), "E\tno_powerpoint\tthe add-in is not listening\n");
  auto addin = vba();
  const std::string ok = mcp.ask("agentset\ta\ttitle.visible\tfalse");
  ASSERT_EQ(ok.rfind("ok\t", 0), 0u) << ok;
  const std::string write = addin->frame().value_or("");
  EXPECT_EQ(write.rfind("D\t", 0), 0u);
  EXPECT_NE(write.find("\nV\t" + ok.substr(3, ok.size() - 4) + "\n"), std::string::npos);
  // The data sheet's wake-up is the four bytes "2", line feed, "GS".
  EXPECT_TRUE(push->send("GS"));
  char buf[8] = {};
  ASSERT_TRUE(addin->ready(2000));
  EXPECT_EQ(::recv(addin->fd(), buf, 4, MSG_WAITALL), 4);
  EXPECT_EQ(std::string(buf, 4), "2\nGS");
}

TEST_F(RelayTest, TheNewestListenWinsAndOnlyItsProcessFinishes) {
  start();
  auto first = vba();
  auto second = vba();
  Client mcp(path);
  mcp.send("op\tGetSelection\t{}");
  EXPECT_EQ(second->frame(), std::optional<std::string>("Q\tGetSelection\n"));
  EXPECT_FALSE(first->frame(100));
  EXPECT_EQ(first->ask("hello").substr(0, 12), "ok\t1\t1.9.23\n");  // still serves requests

  // Another process of this user cannot answer for PowerPoint.
  int pipefd[2];
  ASSERT_EQ(::pipe(pipefd), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    Client intruder(path);
    const std::string a = intruder.ask("vbadone\t{\"ok\":true,\"forged\":1}");
    (void)!::write(pipefd[1], a.data(), a.size());
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  char buf[256] = {};
  const ssize_t n = ::read(pipefd[0], buf, sizeof buf);
  ::close(pipefd[0]);
  ::close(pipefd[1]);
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0),
            "E\tbad_request\tvbadone is taken only from the add-in's push connection\n");
  EXPECT_FALSE(mcp.frame(50));
  second->send("vbadone\t{\"ok\":true,\"real\":1}");
  EXPECT_EQ(mcp.frame(), std::optional<std::string>("J\t{\"ok\":true,\"real\":1}\n"));
}

// Runs `body` in a child process and returns what it wrote to its pipe
// once `go` (written by the parent at will) is done; `body` gets the pipe's
// write end and a read end on which the parent's "go" arrives.
struct Child {
  pid_t pid = -1;
  int out = -1, go = -1;
  template <class F>
  explicit Child(F body) {
    int o[2], g[2];
    if (::pipe(o) != 0 || ::pipe(g) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::close(o[0]);
      ::close(g[1]);
      body(o[1], g[0]);
      ::_exit(0);
    }
    ::close(o[1]);
    ::close(g[0]);
    out = o[0];
    go = g[1];
  }
  // The next message of the child (one write), within five seconds.
  std::string said() {
    pollfd p{out, POLLIN, 0};
    if (::poll(&p, 1, 5000) != 1) return "<silent>";
    char buf[512];
    const ssize_t n = ::read(out, buf, sizeof buf);
    return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
  }
  // Lets the child end and waits for it.
  void finish() {
    if (pid <= 0) return;
    // A child that never waits for "go" may have ended already; writing to
    // its closed pipe must fail with EPIPE, not end the test with SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
    (void)!::write(go, "g", 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(out);
    ::close(go);
    pid = -1;
  }
  ~Child() { finish(); }
};

void tell(int fd, const std::string& s) { (void)!::write(fd, s.data(), s.size()); }
void await(int fd) {
  char c;
  (void)!::read(fd, &c, 1);
}

TEST_F(RelayTest, OnlyTheAddInsProcessTakesThePushChannel) {
  start();
  push->set_owner(::getpid());  // this process plays PowerPoint
  auto addin = vba();
  Child intruder([this](int out, int) {
    Client c(path);
    c.send("listen");
    const std::string refusal = c.frame().value_or("<none>");
    tell(out, refusal + (c.frame(2000) ? "open" : "closed"));
  });
  EXPECT_EQ(intruder.said(), "E\tnot_allowed\tthe push channel belongs to the add-in\nclosed");
  intruder.finish();
  // PowerPoint's channel is still the one that gets the pushes.
  Client mcp(path);
  ASSERT_EQ(mcp.ask("load\ta\t0\t0\t" + doc_text()).rfind("V\t", 0), 0u);
  ASSERT_EQ(mcp.ask("agentset\ta\ttitle.visible\tfalse").rfind("ok\t", 0), 0u);
  EXPECT_EQ(addin->frame().value_or("").rfind("D\t", 0), 0u);
}

TEST_F(RelayTest, ALiveChannelIsNotTakenOverByAnotherProcess) {
  start();  // PowerPoint's process is not known: the first listener holds the channel
  Child first([this](int out, int go) {
    Client c(path);
    c.send("listen");
    tell(out, c.ask("hello").substr(0, 4));
    await(go);
  });
  ASSERT_EQ(first.said(), "ok\t1");
  {
    Client second(path);
    second.send("listen");
    EXPECT_EQ(second.frame(), std::optional<std::string>("E\tnot_allowed\tthe push channel belongs to the add-in\n"));
  }
  // Once the holder has gone, the channel is free again.
  first.finish();
  auto addin = vba();
  Client mcp(path);
  ASSERT_EQ(mcp.ask("load\ta\t0\t0\t" + doc_text()).rfind("V\t", 0), 0u);
  ASSERT_EQ(mcp.ask("agentset\ta\ttitle.visible\tfalse").rfind("ok\t", 0), 0u);
  EXPECT_EQ(addin->frame().value_or("").rfind("D\t", 0), 0u);
}

TEST_F(RelayTest, ALateResultDoesNotFinishTheNextOperation) {
  start(10);
  auto addin = vba("listen\tseq");
  Client mcp(path);
  mcp.send("op\tGetSelection\t{}");
  const std::string f1 = addin->frame().value_or("");
  ASSERT_EQ(f1.rfind("#", 0), 0u);
  const std::string seq1 = f1.substr(1, f1.find('\n') - 1);
  EXPECT_EQ(f1.substr(f1.find('\n') + 1), "Q\tGetSelection\n");
  EXPECT_EQ(mcp.frame(2000), std::optional<std::string>(h::ops::timeout_answer(20)));
  mcp.send("op\tGetSelection\t{}");
  const std::string f2 = addin->frame().value_or("");
  const std::string seq2 = f2.substr(1, f2.find('\n') - 1);
  ASSERT_NE(seq1, seq2);
  EXPECT_EQ(addin->ask("vbadone\t#" + seq1 + "\t{\"ok\":true,\"late\":1}"), "ok\n");
  EXPECT_FALSE(mcp.frame(20));
  EXPECT_EQ(addin->ask("vbadone\t#" + seq2 + "\t{\"ok\":true,\"n\":2}"), "ok\n");
  EXPECT_EQ(mcp.frame(), std::optional<std::string>("J\t{\"ok\":true,\"n\":2}\n"));
  // A flood of results with nothing pending is acknowledged and dropped.
  std::string flood;
  for (int i = 0; i < 2000; ++i) flood += "vbadone\t{\"ok\":true}\n";
  addin->send(flood.substr(0, flood.size() - 1));
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(addin->frame(), std::optional<std::string>("ok\n")) << i;
  EXPECT_EQ(mcp.ask("hello").substr(0, 12), "ok\t1\t1.9.23\n");
}

TEST_F(RelayTest, ThePendingOperationTimesOutAfterTwentyRealSeconds) {
  start(1000);
  auto addin = vba();
  Client mcp(path);
  mcp.send("op\tGetSelection\t{}");
  EXPECT_TRUE(addin->frame());
  EXPECT_FALSE(mcp.frame(19500));
  EXPECT_EQ(mcp.frame(2000), std::optional<std::string>(h::ops::timeout_answer(20)));
}

}  // namespace relay_test
