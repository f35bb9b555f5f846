// The request dispatcher: its table, field readers, slide state requests and
// the automation operations answered from held charts.
#include <gtest/gtest.h>

#include "handled.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "plv_base/number_text.h"
#include "plv_json/json.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_engine/scale_link/scale_link.h"
#include "plv_pptx_mac_helper/auth.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/protocol.h"
#include "plv_pptx_scene/parts.h"

namespace dispatcher_test {

namespace h = plv_pptx_mac_helper;
using h::protocol::Error;
using h::protocol::Helper;
using plv_json::Value;

// The null second member leaves the helper without a text measurer. Charts are still laid out with
// the engine's default measurements, but a measure request is refused, as the request table test
// expects.
h::chart::Cx cx() {
  return h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr};
}

struct Fixture {
  // The sign-in is the process's; every case starts signed out.
  Fixture() { h::auth::set_phase(plv_pptx_ui::auth::SignedOut{}); }
  int next = 0;
  // Ids come out as id-0, id-1 and so on, which lets tests name new charts in advance. The lambda
  // reads the counter through this, so the fixture must stay where it was built.
  Helper helper{cx(), [this] { return "id-" + std::to_string(next++); }};
  std::string ok(std::string_view line) { return handled::ok(helper, line); }
  Error err(std::string_view line) { return handled::err(helper, line); }
  // The JSON of the last "J" line of an answer.
  Value j(std::string_view line) {
    const std::string a = ok(line);
    // Searches from the end because chart answers put their shape and version lines before the
    // JSON.
    const auto at = a.rfind("J\t");
    if (at == std::string::npos) {
      // Records the failure and returns null, so the calling test goes on to its own checks
      // instead of cutting the text at a position that does not exist.
      ADD_FAILURE() << "no J line in " << a.substr(0, 80);
      return Value();
    }
    return plv_json::parse_or(std::string_view(a).substr(at + 2, a.find('\n', at) - at - 2));
  }
  // Changes the phase for the whole process, not just for this helper. The next fixture's
  // constructor sets it back.
  void sign_in() { h::auth::set_phase(plv_pptx_ui::auth::SignedIn{}); }
};

// With no kind this is the engine's default document, a stacked bar chart. Any other kind must be
// one the engine knows, since the result is dereferenced without a check.
std::string doc_text(std::string_view kind = "") {
  Value d = kind.empty() ? plv_pptx_engine::document::default_document()
                         : *plv_pptx_engine::document::document_for(kind);
  return plv_json::dump(d);
}

// Operations report their failures inside an ordinary "J" answer, so these are read from the JSON
// and not through err(). A missing or oddly typed level gives an empty text, which then fails the
// comparison instead of throwing.
std::string error_code(const Value& result) {
  const Value* e = plv_json::find(result, "error");
  const Value* c = e ? plv_json::find(*e, "code") : nullptr;
  return c && c->is_string() ? c->get<std::string>() : std::string();
}

std::string error_message(const Value& result) {
  const Value* e = plv_json::find(result, "error");
  const Value* m = e ? plv_json::find(*e, "message") : nullptr;
  return m && m->is_string() ? m->get<std::string>() : std::string();
}

TEST(RequestTable, WordsAndFieldErrors) {
  // Counts the request words by their length. The counts add up to the 65 words expected below, so
  // adding or removing a request means changing both expectations.
  std::map<std::size_t, int> by_length;
  for (auto w : h::protocol::request_words()) ++by_length[w.size()];
  EXPECT_EQ(h::protocol::request_words().size(), 65u);
  EXPECT_EQ(by_length,
            (std::map<std::size_t, int>{
                {2, 29}, {3, 6}, {4, 4}, {5, 9}, {6, 7}, {7, 3}, {8, 3}, {9, 3}, {10, 1}}));

  Fixture f;
  // Fields are split at tabs and numbered from 1 after the request word, and words are matched
  // with their case. A bad number is reported before a missing chart: labeltext names chart a,
  // which is not loaded, yet the answer is about argument 3. All cases share one helper.
  const std::pair<const char*, Error> cases[] = {
      {"", {"bad_request", "unknown request "}},
      {"Menu", {"bad_request", "unknown request Menu"}},
      {"hellp", {"bad_request", "unknown request hellp"}},
      {"HELLO", {"bad_request", "unknown request HELLO"}},
      {"redraw", {"bad_request", "redraw needs argument 1"}},
      {"osc\t1", {"bad_request", "osc needs argument 2"}},
      {"osc\t1x\t2\t3", {"bad_request", "argument 1 of osc is not a number"}},
      {"load\ta\t1", {"bad_request", "load needs a document"}},
      {"load\ta\tx\t1\t{}", {"bad_request", "argument 2 of load is not a number"}},
      // Words for non-finite numbers, and numbers past the double range,
      // are not numbers: they would reach frames and shape lines.
      {"new\tnan\tinf\tpie", {"bad_request", "argument 1 of new is not a number"}},
      {"new\t960\tinf\tpie", {"bad_request", "argument 2 of new is not a number"}},
      {"new\t960\t-Infinity\tpie", {"bad_request", "argument 2 of new is not a number"}},
      {"new\t1e999\t540\tpie", {"bad_request", "argument 1 of new is not a number"}},
      {"osc\t1\tNaN\t3", {"bad_request", "argument 2 of osc is not a number"}},
      {"wrote", {"bad_request", "wrote needs argument 1"}},
      {"redraw\tnope\tv", {"stale", "chart nope is not loaded"}},
      {"new\t960\t540\tnoSuchKind", {"bad_request", "no chart type noSuchKind"}},
      {"measure\tArial\t12\t0\tx", {"measure", "no measurer (--no-fonts)"}},
      {"toolbar\ta\tb\tc", {"stale", "chart a is not loaded"}},
      {"labeltext\ta\tb\tx\t1\tt", {"bad_request", "argument 3 of labeltext is not a number"}},
      {"tcfind\t1\t2\t/etc/passwd",
       {"save_copy",
        "could not read the presentation to convert the chart: the add-in's folder is not known"}},
      {"tcfind\t1\t2", {"bad_request", "tcfind needs argument 3"}},
  };
  for (const auto& [line, want] : cases) EXPECT_EQ(f.err(line), want) << line;
  // Fields beyond those a request reads are ignored.
  EXPECT_EQ(f.ok("hello\textra\tfields"), "ok\t1\t1.9.23\n");
  // Spaces around a number and an exponent are accepted, so slide_b becomes 2. The third field may
  // fail to be a number: it is then left empty and the request still succeeds.
  EXPECT_EQ(f.ok("osc\t 1 \t2e0\tnot a number"), "N\n");
  ASSERT_TRUE(f.helper.shown());
  EXPECT_FALSE(f.helper.shown()->known.third.has_value());
  EXPECT_EQ(f.helper.shown()->known.slide_b, 2);
}

TEST(Switches, ContrastAndEnabled) {
  Fixture f;
  // Each colour is read as hexadecimal of either case, with fewer than six digits or a leading
  // plus allowed: "ff00" gives 0x00FF00.
  EXPECT_EQ(f.ok("contrast\t1\tFFFFFF\t+000000\tff00\t0\t1a2B3c"), "N\n");
  const h::protocol::HighContrast on{true, {0xFFFFFF, 0, 0xFF00, 0, 0x1A2B3C}};
  EXPECT_EQ(f.helper.high_contrast(), on);
  // The number in the message is the field's position with the on switch counted as 1, so the
  // third colour, "G0", is colour 4. A minus sign and a value beyond six digits are refused in the
  // same way below.
  EXPECT_EQ(f.err("contrast\t1\t1\t2\tG0\t4\t5"), (Error{"bad_request", "colour 4 is RRGGBB"}));
  EXPECT_EQ(f.err("contrast\t1\t1\t2\t3\t-4\t5"), (Error{"bad_request", "colour 5 is RRGGBB"}));
  EXPECT_EQ(f.err("contrast\t1\t1\t2\t3\t4\t123456789"),
            (Error{"bad_request", "colour 6 is RRGGBB"}));
  EXPECT_EQ(f.err("contrast\t1\t1"), (Error{"bad_request", "contrast needs argument 3"}));
  EXPECT_EQ(f.helper.high_contrast(), on);  // a failed colour keeps the record
  // Switching off needs no colours; they are required only after a 1.
  EXPECT_EQ(f.ok("contrast\t0"), "N\n");
  EXPECT_FALSE(f.helper.high_contrast().on);
  EXPECT_EQ(f.err("contrast"), (Error{"bad_request", "contrast needs argument 1"}));

  // The switches are stored: in a scratch state folder, never the user's.
  char scratch[] = "/tmp/plv-dispatch-state-XXXXXX";
  // mkdtemp writes the folder's real name over the X characters, which is why scratch is a
  // writable array and not a pointer to a literal.
  ASSERT_NE(::mkdtemp(scratch), nullptr);
  const char* had = std::getenv("PLV_STATE_DIR");
  // Copied before setenv, after which the pointer from getenv may be stale. An empty optional
  // records that the variable was not set, so the end of the test can unset it again.
  const std::optional<std::string> kept = had ? std::optional<std::string>(had) : std::nullopt;
  ::setenv("PLV_STATE_DIR", scratch, 1);
  EXPECT_EQ(f.ok("en\t1"), "N\t1\n");
  // As with the other switches, just "1" means on. The last value differs from a bare "en" by its
  // tab alone: the tab makes an empty field, which switches off, while "en" without it reports the
  // stored state.
  for (const char* off : {"en\t0", "en\ttrue", "en\t"}) {
    EXPECT_EQ(f.ok(off), "N\t0\n") << off;
    EXPECT_EQ(f.ok("en"), "N\t0\n");  // only reports
    f.ok("en\t1");
  }
  EXPECT_EQ(f.ok("en"), "N\t1\n");
  if (kept) {
    ::setenv("PLV_STATE_DIR", kept->c_str(), 1);
  } else {
    ::unsetenv("PLV_STATE_DIR");
  }
  std::filesystem::remove_all(scratch);
}

TEST(SlideState, LoadRelearnsOrRebuildsByPosition) {
  Fixture f;
  const std::string doc = doc_text();
  // The fields are the chart's id, its left and top on the slide and its document.
  const std::string first = f.ok("load\tc\t0\t20\t" + doc);
  EXPECT_EQ(first.rfind("V\t", 0), 0u);
  EXPECT_NE(first.find("\nG\t"), std::string::npos);
  // Kept as the reference for the loads below. A shift of 0.005 counts as the same place and
  // leaves this value alone, while a shift of 0.01 counts as a move and changes it.
  const double anchor = f.helper.held("c")->anchor_left;
  f.ok("load\tc\t0.005\t20\t" + doc);
  EXPECT_EQ(f.helper.held("c")->anchor_left, anchor);  // same place: only text formats
  f.ok("load\tc\t0.01\t20\t" + doc);
  EXPECT_NEAR(f.helper.held("c")->anchor_left, anchor + 0.01, 1e-9);  // moved: built again
  // The document is cut off after its first key, so parsing fails before anything could replace
  // the held chart.
  EXPECT_EQ(f.err("load\tc\t0\t0\t{\"chartType\":").code, "document");
  EXPECT_NEAR(f.helper.held("c")->anchor_left, anchor + 0.01,
              1e-9);  // a failed load keeps the chart
}

TEST(SlideState, PruningKeepsFortyAndHonoursTheFlag) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("plv-prune-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  Fixture f;
  f.helper.set_state_dir(dir);
  const std::string doc = doc_text();
  // Loads exactly as many charts as the helper keeps, c00 to c39 in order of age. Two digits keep
  // every id at three characters, well inside the buffer.
  for (int i = 0; i < 40; ++i) {
    char id[8];
    std::snprintf(id, sizeof id, "c%02d", i);
    f.ok(std::string("load\t") + id + "\t0\t0\t" + doc);
  }
  // c00 was listed once, so among the never listed c01 is the oldest.
  EXPECT_EQ(f.ok("osc\t1\t1\t-\t0,0,10,10,c00"), "N\n");
  EXPECT_EQ(f.ok("osc\t1\t2\t-"), "N\n");  // 40 candidates: none removed
  // The 41st chart goes over the limit, but loading does not prune; the osc requests below do.
  f.ok("load\tc40\t0\t0\t" + doc);
  { std::ofstream(dir / "no-chart-pruning") << ""; }
  // While the flag file exists nothing is removed, although 41 charts are held. The file is looked
  // for in the folder given to set_state_dir, and its being there is enough, as it is empty.
  EXPECT_EQ(f.ok("osc\t1\t3\t-"), "N\n");
  std::filesystem::remove(dir / "no-chart-pruning");
  // One chart over the limit costs one chart, and the F line tells the caller which id was
  // dropped.
  EXPECT_EQ(f.ok("osc\t1\t4\t-"), "N\nF\tc01\n");
  EXPECT_EQ(f.helper.held_count(), 40u);
  // The first osc listed c00, and that use is still on record: it is what spared c00, although it
  // was loaded before c01.
  EXPECT_EQ(f.helper.last_use("c00"), std::optional<std::uint64_t>(1));
  EXPECT_FALSE(f.helper.held("c01"));
  std::filesystem::remove_all(dir);
}

TEST(SlideState, ShapeListsSelectionAndWrites) {
  // Entries are split at spaces, their fields at commas and the last field at semicolons. "x,1"
  // and "1,2,3,y" are dropped because an entry needs four numbers first. In the last entry the
  // empty id and the "z" become absent values and the entry itself stays.
  const auto listed = h::protocol::listed_shapes("1,2,3,4,a,7,o,p;q  x,1 1,2,3,y 5,6,7,8,,z,-");
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0], (h::protocol::Listed{1, 2, 3, 4, "a", 7, true, {"p", "q"}}));
  EXPECT_EQ(listed[1], (h::protocol::Listed{5, 6, 7, 8, std::nullopt, std::nullopt, false, {}}));
  std::string many;
  for (int i = 0; i < 10000; ++i) many += "1,2,3,4,id" + std::to_string(i) + " ";
  EXPECT_EQ(h::protocol::listed_shapes(many).size(), 4096u);  // bounded

  Fixture f;
  // The kind is kept within 0 to 255: 300 is stored as 255 and, below, -3 as 0.
  EXPECT_EQ(f.ok("osel\t300"), "N\n");
  EXPECT_EQ(f.helper.shown()->last_kind, 255);
  EXPECT_EQ(f.ok("osel\t-3"), "N\n");
  EXPECT_EQ(f.helper.shown()->last_kind, 0);
  f.ok("load\ta\t0\t0\t" + doc_text());
  f.ok("load\tb\t0\t0\t" + doc_text());
  // Kind 3 with two charts reports a mixed selection. The same two charts under kind 1 give no
  // such line, as the requests after the osa mark show.
  EXPECT_EQ(f.ok("osel\t3\ta\tb"), "N\nx\tmixed_selection\t1\n");
  EXPECT_EQ(f.ok("osel\t1\ta"), "N\n");
  EXPECT_EQ(f.helper.shown()->selected_ids(), std::vector<std::string>{"a"});
  EXPECT_EQ(f.helper.shown()->current, "a");
  // Sets the mark that lets the next selection report be put down to the helper's own select-all
  // command.
  f.ok("osa");
  EXPECT_EQ(f.ok("osel\t1\ta\tb"), "N\nx\tselect_all_charts\t2\n");
  // The mark explains its first report only, and only within 1000 ms: later
  // reports are PowerPoint's own selection of charts.
  EXPECT_EQ(f.ok("osel\t1\ta\tb"), "N\n");
  f.ok("osa");
  // Moves the mark's time back instead of sleeping: at an age of 999 ms it still explains the
  // report, and at 1000 ms, set below, it no longer does.
  f.helper.shown_mut()->active_ms = h::protocol::now_ms() - 999;
  EXPECT_EQ(f.ok("osel\t1\ta\tb"), "N\nx\tselect_all_charts\t2\n");
  f.ok("osa");
  f.helper.shown_mut()->active_ms = h::protocol::now_ms() - 1000;
  EXPECT_EQ(f.ok("osel\t1\ta\tb"), "N\n");
  // The selection is recorded in both cases; the mark decides just whether the x line is added.
  EXPECT_EQ(f.helper.shown()->selected_ids(), (std::vector<std::string>{"a", "b"}));

  // "wrote 1" confirms what was written; anything else goes back to it.
  const std::string before = f.helper.held("a")->written;
  f.ok("wrote\t1");
  EXPECT_EQ(f.helper.held("a")->confirmed, before);
  // A set has to name the version the helper holds, so it is read afresh here.
  const std::string version = f.helper.held("a")->committed_hash;
  f.ok("set\ta\t" + version + "\ttitle.visible\ttrue");
  EXPECT_NE(f.helper.held("a")->written, before);
  // Only a field of "1" confirms. Without the confirmation sent earlier there would be no known
  // state for the written text to return to.
  f.ok("wrote\tyes");
  EXPECT_EQ(f.helper.held("a")->written, before);
}

// Documents that overflow to non-finite geometry, or that ask more than a
// layout may do, are refused through every way in; no shape line carries NaN.
TEST(ChartRequests, HostileDocumentsAreRefusedOnLoadNewAndSet) {
  Fixture f;
  // Each value is a finite double, so the document itself parses. The overflow comes when the
  // waterfall adds them up: the first two together pass the largest double and become infinite.
  Value wf = *plv_pptx_engine::document::document_for("waterfall");
  wf["seriesData"] = plv_json::must_parse(
      R"([["", "A", "B", "C"], ["s", 1.7976931348623157e308, 1.7976931348623157e308, -1e308]])");
  EXPECT_EQ(f.err("load\tw\t0\t0\t" + plv_json::dump(wf)),
            (Error{"document", "the chart's values are too large to draw"}));
  EXPECT_EQ(f.err("load\tw\t0\t0\t[1,2,3]"),
            (Error{"document", "the chart document is an array, not an object"}));
  // A chart made and then set to the same values keeps its last good state.
  const std::string made = f.ok("new\t960\t540\twaterfall");
  EXPECT_EQ(made.find("nan"), std::string::npos);
  // Cuts the new chart's id out of its "I" line: from behind the tab up to the next newline.
  const std::size_t at = made.find("I\t") + 2;
  const std::string id = made.substr(at, made.find('\n', at) - at);
  const std::string v = f.helper.held(id)->committed_hash;
  const Error set =
      f.err("set\t" + id + "\t" + v + "\tseriesData\t" + plv_json::dump(wf["seriesData"]));
  // The code is not compared, only printed when the message differs.
  EXPECT_EQ(set.message, "the chart's values are too large to draw") << set.code;
  // An unchanged hash shows that the refused set did not become the chart's committed state.
  EXPECT_EQ(f.helper.held(id)->committed_hash, v);
}

TEST(ChartRequests, RedrawGetSetAndAgentWrites) {
  Fixture f;
  f.ok("load\ta\t0\t0\t" + doc_text());
  const std::string v = f.helper.held("a")->committed_hash;
  // A request with another version than the held one is refused, and the message names the held
  // version so that the caller can see the difference.
  EXPECT_EQ(f.err("redraw\ta\tother").message, "version other, the helper holds " + v);
  EXPECT_NE(f.ok("redraw\ta\t" + v).find("\nM\tfull\n"), std::string::npos);
  EXPECT_EQ(f.ok("get\ta\t" + v + "\tchartType"), "J\t\"stackedBar\"\n");
  // A path the document does not have reads as null and is not an error.
  EXPECT_EQ(f.ok("get\ta\t" + v + "\tno.such"), "J\tnull\n");
  EXPECT_EQ(f.err("set\ta\t" + v + "\ttitle.visible\t[1,").message.rfind("value: ", 0), 0u);
  EXPECT_EQ(f.ok("set\ta\t" + v + "\ttitle.visible\ttrue").rfind("D\t", 0), 0u);
  // Agent writes need no sign-in of their own (the MCP operations that lead
  // to them are refused while signed out); the value is bounded JSON.
  EXPECT_EQ(f.err("agentset\tnope\ttitle.visible\tfalse"),
            (Error{"not_found", "chart nope is not open in PowerPoint"}));
  // The depth of the nesting is what is tested here: 100000 open brackets must be turned down with
  // an error and not exhaust the stack.
  EXPECT_EQ(f.err("agentset\ta\ttitle.visible\t" + std::string(100000, '[')).code, "bad_request");
  EXPECT_EQ(f.err("agentset\ta\ttitle.visible\t[1").message.rfind("value: ", 0), 0u);
  // An agent write names no version, unlike set. The v read at the start is out of date after the
  // set above, and this write still goes through.
  const std::string w = f.ok("agentset\ta\ttitle.visible\tfalse");
  EXPECT_EQ(w.rfind("D\t", 0), 0u);
  // The answer carries the version after the write, the one a following get or set must name.
  EXPECT_NE(w.find("\nV\t" + f.helper.held("a")->committed_hash + "\n"), std::string::npos);
}

TEST(Automation, FrameSignInAndNames) {
  Fixture f;
  // A frame without an operation name is refused as a bad request even while signed out, so the
  // fields are checked before the sign-in.
  EXPECT_EQ(f.err("op"), (Error{"bad_request", "op needs argument 1"}));
  // For xl the step's name is checked first as well, so a wrong one is a bad request and not a
  // sign-in answer.
  EXPECT_EQ(f.err("xl\tListCharts"),
            (Error{"bad_request", "xl ListCharts is not an Excel link step"}));
  const std::string signed_out =
      "J\t{\"error\":{\"code\":\"signed_out\",\"message\":\"sign in to Plotvane in PowerPoint "
      "first (the ribbon's "
      "Sign in)\"},\"ok\":false}\n";
  EXPECT_EQ(f.ok("op\tListCharts"), signed_out);
  // An op name is looked up after the sign-in check, so an unknown operation gets the same answer
  // as a known one here.
  EXPECT_EQ(f.ok("op\tNoSuchThing\t{}"), signed_out);
  EXPECT_EQ(f.ok("xl\tExcelWatch\t{}"), signed_out);
  f.sign_in();
  EXPECT_EQ(f.ok("op\tListCharts"), "J\t{\"charts\":[],\"ok\":true}\n");
  // Operation names are matched with their case, so this one is unknown although ListCharts
  // exists.
  EXPECT_EQ(f.ok("op\tlistcharts\t{}"),
            "J\t{\"error\":{\"code\":\"unknown_operation\",\"message\":\"listcharts is not on the "
            "Mac yet\"},\"ok\":false}\n");
  // The data sheet opens only a chart the helper holds.
  EXPECT_EQ(error_code(f.j("op\tOpenDataSheet\t{}")), "not_found");
  // Deep or broken JSON reads as null.
  EXPECT_EQ(f.ok("op\tListCharts\t" + std::string(5000, '[')), "J\t{\"charts\":[],\"ok\":true}\n");
  // Arguments split over tabs are joined again.
  EXPECT_EQ(f.ok("op\tListCharts\t{\"charts\":\t[]}"), "J\t{\"charts\":[],\"ok\":true}\n");
}

TEST(Automation, ListChartsDescribesEveryEntry) {
  Fixture f;
  f.sign_in();
  Value entries = Value::array();
  Value good = Value::object();
  good["chart_ref"] = "pptcom:g";
  // The document travels as a text inside the arguments, JSON within JSON, and not as a nested
  // object.
  good["doc"] = doc_text();
  good["slide_id"] = 256;
  entries.push_back(good);
  Value bad = Value::object();
  bad["chart_ref"] = "pptcom:b";
  // The canvas is a number where a document has an object. The entry must still be listed,
  // described from what can be read.
  bad["doc"] =
      "{\"chartType\":\"stackedBar\",\"seriesData\":[[\"\",\"a\"],[\"s\",1],[\"t\",2]],\"canvas\":"
      "5}";
  entries.push_back(bad);
  Value args = Value::object();
  args["charts"] = entries;
  const Value r = f.j("op\tListCharts\t" + plv_json::dump(args));
  ASSERT_EQ(r["charts"].size(), 2u);
  // Whatever the caller did not give, here the box, the shape id and the slide index, is answered
  // as null and not left out.
  EXPECT_EQ(plv_json::dump(r["charts"][0]),
            "{\"box\":null,\"chart_ref\":\"pptcom:g\",\"chart_type\":\"stackedBar\","
            "\"orientation\":\"vertical\","
            "\"series\":2,\"shape_id\":null,\"slide_id\":256,\"slide_index\":null}");
  // The rows of seriesData less the heading row: "s" and "t" make two.
  EXPECT_EQ(r["charts"][1]["series"].get<std::int64_t>(), 2);
  // Listing a chart with its document also loads it into the helper, under its reference without
  // the "pptcom:" prefix.
  EXPECT_TRUE(f.helper.held("g"));
}

TEST(Automation, CreateChartBoxes) {
  Fixture f;
  f.sign_in();
  const std::string doc = doc_text();
  // The extra text is pasted into the arguments behind the document, so it must be empty or begin
  // with a comma.
  auto create = [&](const std::string& extra) {
    return f.j("op\tCreateChart\t{\"document\":" + doc + extra + "}");
  };
  const std::string box_message =
      "give the whole box x, y, w, h in points (w and h above 0), or none";
  // The width of 0 makes the caller's own box invalid, and that is an error even with a good box
  // under "vba": the second is no fallback for a bad first.
  EXPECT_EQ(error_message(create(",\"x\":10,\"y\":10,\"w\":0,\"h\":100,\"vba\":{\"box\":{\"x\":1,"
                                 "\"y\":1,\"w\":50,\"h\":50}}")),
            box_message);
  // The upper limit on a side is 6000 points: 6001 is refused here and 6000 is accepted below.
  EXPECT_EQ(error_message(create(",\"x\":10,\"y\":10,\"w\":6001,\"h\":100")), box_message);
  EXPECT_EQ(f.helper.held_count(), 0u);
  Value r = create(",\"x\":10,\"y\":20,\"w\":6000,\"h\":100");
  EXPECT_TRUE(r["ok"].get<bool>());
  EXPECT_EQ(r["box"]["x"].get<double>(), 10);
  // Without a box or "vba": the engine's size, centred on a 960 × 540 slide.
  r = create("");
  ASSERT_TRUE(r["ok"].get<bool>());
  EXPECT_TRUE(r["slide_id"].is_null());
  EXPECT_TRUE(r["slide_index"].is_null());
  // Twice the left edge plus the width equals the slide's width exactly when both margins are the
  // same, so this checks the centring without knowing the engine's size.
  EXPECT_DOUBLE_EQ(r["box"]["x"].get<double>() * 2 + r["box"]["w"].get<double>(), 960);
  EXPECT_DOUBLE_EQ(r["box"]["y"].get<double>() * 2 + r["box"]["h"].get<double>(), 540);
  EXPECT_GT(r["shapes"].get<std::int64_t>(), 3);
  r = create(",\"vba\":{\"box\":{\"x\":5,\"y\":6,\"w\":300,\"h\":200},\"slide_id\":9,\"index\":2}");
  EXPECT_EQ(r["box"]["x"].get<double>(), 5);
  EXPECT_EQ(r["box"]["y"].get<double>(), 6);
  EXPECT_NEAR(r["box"]["w"].get<double>(), 300, 0.01);  // the canvas keeps two decimals
  EXPECT_NEAR(r["box"]["h"].get<double>(), 200, 0.01);
  EXPECT_EQ(r["slide_id"].get<std::int64_t>(), 9);
  // The document has to be an object here; the text "{}" counts as no document.
  EXPECT_EQ(error_message(f.j("op\tCreateChart\t{\"document\":\"{}\"}")), "document is required");
  // One chart for each of the three successful calls, and none for the refused ones.
  EXPECT_EQ(f.helper.held_count(), 3u);
}

TEST(Automation, CopyChartsInOrderAllOrNothing) {
  Fixture f;
  f.sign_in();
  auto entry = [](const std::string& ref, const std::string& doc) {
    Value e = Value::object();
    e["chart_ref"] = ref;
    e["doc"] = doc;
    e["left"] = 10;
    e["top"] = 20;
    return e;
  };
  Value args = Value::object();
  // The shift is added to each chart's own place: left 10 plus 5 gives 15 and top 20 plus 7 gives
  // 27, as the copies in the answer report.
  args["dx"] = 5;
  args["dy"] = 7;
  args["charts"] = Value::array();
  args["charts"].push_back(entry("pptcom:x", doc_text()));
  args["charts"].push_back(entry("pptcom:y", doc_text("line")));
  const std::string a = f.ok("op\tCopyCharts\t" + plv_json::dump(args));
  // A line with just "&" parts the answers of the two charts. The ids on either side of it show
  // that the copies are made in the order of the list.
  const auto sep = a.find("\n&\nD\t");
  ASSERT_NE(sep, std::string::npos);
  EXPECT_EQ(a.rfind("D\t", 0), 0u);
  EXPECT_LT(a.find("\nI\tid-0\n"), sep);
  EXPECT_GT(a.find("\nI\tid-1\n"), sep);
  const Value r = plv_json::parse_or(std::string_view(a).substr(a.rfind("J\t") + 2));
  EXPECT_EQ(plv_json::dump(r["copies"][0]),
            "{\"chart_ref\":\"pptcom:id-0\",\"from\":\"pptcom:x\",\"left\":15,\"top\":27}");
  EXPECT_EQ(plv_json::dump(r["by_pt"]), "[5,7]");
  EXPECT_EQ(f.helper.held_count(), 2u);

  // The first chart is still good and only the second document is cut off. The count below stays
  // at 2, so the first was not copied on its own.
  args["charts"][1] = entry("pptcom:y", "{\"chartType\":");
  const std::string refused = f.ok("op\tCopyCharts\t" + plv_json::dump(args));
  EXPECT_EQ(refused.rfind("J\t{\"error\":{\"code\":\"document\",\"message\":\"pptcom:y: ", 0), 0u)
      << refused;
  EXPECT_EQ(f.helper.held_count(), 2u);
  EXPECT_EQ(error_code(f.j("op\tCopyCharts\t{\"charts\":[]}")), "invalid_args");
}

TEST(Automation, GetChartDocumentFormats) {
  Fixture f;
  f.sign_in();
  // A null version leaves the key out of the entry altogether, which is not the same as sending an
  // empty one.
  auto get = [&](const Value* version, const std::string& doc = "{\"a\":\"\xC3\xA9\"}") {
    Value e = Value::object();
    e["doc"] = doc;
    if (version) e["version"] = *version;
    Value args = Value::object();
    args["chart_ref"] = "pptcom:k";
    args["charts"] = Value::array();
    args["charts"].push_back(e);
    return f.j("op\tGetChartDocument\t" + plv_json::dump(args));
  };
  // Spaces around the version are trimmed, so " 1 " is editable. "1.0" is not read as 1, and a
  // version sent as a number instead of a text is unreadable and reported as an empty text.
  const std::pair<Value, std::pair<const char*, const char*>> cases[] = {
      {Value(" 1 "), {"editable", "1"}}, {Value("2"), {"newer", "2"}},
      {Value("0"), {"unreadable", "0"}}, {Value("1.0"), {"unreadable", "1.0"}},
      {Value(1), {"unreadable", ""}},
  };
  for (const auto& [v, want] : cases) {
    const Value r = get(&v);
    EXPECT_EQ(r["format"].get<std::string>(), want.first) << plv_json::dump(v);
    EXPECT_EQ(r["format_version"].get<std::string>(), want.second) << plv_json::dump(v);
  }
  const Value r = get(nullptr);
  EXPECT_EQ(r["format"].get<std::string>(), "unreadable");
  // Counts bytes and not characters: the accented letter takes two of the ten.
  EXPECT_EQ(r["doc_bytes"].get<std::int64_t>(), 10);
  EXPECT_EQ(r["document"]["a"].get<std::string>(), "\xC3\xA9");
  EXPECT_EQ(error_code(get(nullptr, "")), "damaged_document");
}

// A chart's document comes with the parts its session drew, measured as the
// slide measures its texts, whether PowerPoint names the chart with its
// document or the helper answers from the session alone; a document the
// session could not draw comes without them.
TEST(Automation, GetChartDocumentCarriesTheDrawnParts) {
  Fixture f;
  f.sign_in();
  f.ok("load\th\t100\t50\t" + doc_text());
  const std::string drawn = plv_json::dump(plv_pptx_scene::parts_json(f.helper.held("h")->scene));
  ASSERT_NE(drawn, "[]");
  // With a document the chart is named the way PowerPoint does it. An empty text drops the whole
  // charts list, which leaves the helper its own session to answer from.
  auto get = [&](const std::string& doc) {
    Value args =
        plv_json::parse_or(R"({"chart_ref":"pptcom:h","charts":[{"chart_ref":"pptcom:h"}]})");
    if (!doc.empty())
      args["charts"][0]["doc"] = doc;
    else
      args.erase("charts");
    return f.j("op\tGetChartDocument\t" + plv_json::dump(args));
  };
  EXPECT_EQ(plv_json::dump(get(doc_text())["parts"]), drawn);
  EXPECT_EQ(plv_json::dump(get("")["parts"]), drawn);
  const Value line = get(doc_text("line"));
  // Asking with another document makes the session draw that one: the held scene now matches the
  // line chart and no longer the first drawing.
  EXPECT_EQ(plv_json::dump(line["parts"]),
            plv_json::dump(plv_pptx_scene::parts_json(f.helper.held("h")->scene)));
  EXPECT_NE(plv_json::dump(line["parts"]), drawn);
  EXPECT_EQ(plv_json::dump(get(R"({"chartType":"nothing"})")["parts"]), "null");
}

TEST(Automation, GetChartElementsFromTheSlideOrTheHeldChart) {
  Fixture f;
  f.sign_in();
  f.ok("load\th\t100\t50\t" + doc_text());
  const Value held =
      f.j("op\tGetChartElements\t{\"chart_ref\":\"pptcom:h\",\"charts\":[{\"chart_ref\":\"pptcom:"
          "h\"}]}");
  ASSERT_TRUE(held["ok"].get<bool>());
  // The origin is compared as text, so the numbers are written in the JavaScript form that the
  // JSON uses.
  EXPECT_EQ(plv_json::dump(held["origin"]),
            "[" + plv_base::number_text::js(f.helper.held("h")->anchor_left) + "," +
                plv_base::number_text::js(f.helper.held("h")->anchor_top) + "]");
  // Records that at least one segment was seen. Without it the checks inside the loop would pass
  // on an empty list.
  bool segment = false;
  for (std::size_t i = 0; i < held["elements"].size(); ++i) {
    const Value& e = held["elements"][i];
    if (e["kind"].get<std::string>() == "segment") {
      segment = true;
      EXPECT_TRUE(e["series"].is_number());
      // The chart was loaded with its left at 100, so the elements are placed in slide coordinates
      // and not relative to the chart.
      EXPECT_GE(e["left"].get<double>(), 100);
    }
  }
  EXPECT_TRUE(segment);
  // With a "doc" the answer comes from that document, placed where it says.
  const std::string other = plv_json::dump(plv_json::parse_or(doc_text("line")));
  Value args =
      plv_json::parse_or("{\"chart_ref\":\"pptcom:h\",\"charts\":[{\"left\":0,\"top\":0}]}");
  args["charts"][0]["doc"] = other;
  const Value fresh = f.j("op\tGetChartElements\t" + plv_json::dump(args));
  EXPECT_NE(plv_json::dump(fresh["elements"]), plv_json::dump(held["elements"]));
  // Unlike the request for a document, this one answers from the given text and leaves the held
  // chart as it was.
  EXPECT_EQ(f.helper.held("h")->document["chartType"].get<std::string>(), "stackedBar");
  EXPECT_EQ(error_code(f.j("op\tGetChartElements\t{\"chart_ref\":\"pptcom:\"}")), "not_found");
}

TEST(SameScale, CommonRangesAndGroups) {
  namespace sl = plv_pptx_engine::scale_link;
  // The common range takes the lowest minimum, the highest maximum and the largest interval, then
  // widens the ends to whole intervals: 140 at steps of 25 becomes 150. Below, -12 at steps of 10
  // becomes -20.
  auto common = sl::common({{0, 87, 20}, {0, 140, 25}});
  ASSERT_TRUE(common);
  EXPECT_EQ(std::make_tuple(common->min, common->max, common->interval),
            std::make_tuple(0.0, 150.0, 25.0));
  common = sl::common({{-12, 50, 10}, {0, 30, 5}});
  EXPECT_EQ(std::make_tuple(common->min, common->max, common->interval),
            std::make_tuple(-20.0, 50.0, 10.0));
  // An interval of 0 gives no steps to round to, so there is no common range.
  EXPECT_FALSE(sl::common({{0, 1, 0}}));

  Fixture f;
  f.sign_in();
  for (const char* id : {"a", "b", "c"}) f.ok(std::string("load\t") + id + "\t0\t0\t" + doc_text());
  f.ok("load\tp\t0\t0\t" + doc_text("pie"));
  // The scope lists the charts on the slide, which is where members left behind by a new link are
  // looked for.
  auto link = [&](const std::string& refs, const std::string& scope) {
    return f.ok("op\tSameScale\t{\"chart_refs\":[" + refs + "],\"slide_charts\":[" + scope + "]}");
  };
  const std::string scope = "\"pptcom:a\",\"pptcom:b\",\"pptcom:c\",\"pptcom:p\"";
  // A pie chart has no value axis to share, so one pie in the list refuses the whole link.
  EXPECT_NE(link("\"pptcom:a\",\"pptcom:p\"", scope).find("\"code\":\"not_linkable\""),
            std::string::npos);
  EXPECT_NE(link("\"pptcom:a\"", scope).find("\"code\":\"too_few_charts\""), std::string::npos);
  const std::string first = link("\"pptcom:a\",\"pptcom:b\"", scope);
  EXPECT_NE(first.find("\n&\nD\t"), std::string::npos);
  const auto group = plv_pptx_engine::scale_link::link_id(f.helper.held("a")->document);
  ASSERT_TRUE(group);
  // Both charts carry the same link id in their documents; that shared id is what makes them a
  // group.
  EXPECT_EQ(sl::link_id(f.helper.held("b")->document), group);
  // Linking a with c leaves b alone in the old group: b loses its link.
  const std::string second = link("\"pptcom:a\",\"pptcom:c\"", scope);
  const Value r = plv_json::parse_or(std::string_view(second).substr(second.rfind("J\t") + 2));
  ASSERT_EQ(r["left_links"].size(), 1u) << second.substr(second.rfind("J\t"));
  EXPECT_EQ(r["left_links"][0]["chart_ref"].get<std::string>(), "pptcom:b");
  EXPECT_FALSE(sl::link_id(f.helper.held("b")->document));
  // Chart a has moved from its old group to the one it now shares with c.
  EXPECT_EQ(sl::link_id(f.helper.held("c")->document), sl::link_id(f.helper.held("a")->document));
  // Unlinking one of two members unlinks both.
  const std::string unlinked =
      f.ok("op\tUnlinkScale\t{\"chart_ref\":\"pptcom:a\",\"vba\":{\"slide_docs\":[]}}");
  EXPECT_NE(unlinked.find("\"ok\":true"), std::string::npos)
      << unlinked.substr(unlinked.rfind("J\t"));
  // The request passes an empty slide_docs list, so chart a, which it names, is the one unlinked
  // here.
  EXPECT_FALSE(sl::link_id(f.helper.held("a")->document));
  EXPECT_TRUE(sl::link_id(f.helper.held("c")->document));  // outside the empty scope
}

}  // namespace dispatcher_test
