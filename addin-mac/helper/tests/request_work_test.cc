// A request that changes or places one chart lays it out once and plans it
// once: the layouts and plans are counted in the context's tally while the
// helper answers, as the add-in asks, for every chart kind and every sample.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "plv_json/json.h"
#include "plv_pptx_engine/chart/chart.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/answer.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/coretext.h"
#include "plv_pptx_mac_helper/guard.h"
#include "plv_pptx_mac_helper/protocol.h"
#include "plv_pptx_mac_helper/ribbon.h"

namespace request_work_test {

namespace h = plv_pptx_mac_helper;
namespace fs = std::filesystem;

const fs::path kExamples =
    fs::path(PLV_SOURCE_DIR) /
    "examples";

// A helper whose every layout and plan is counted in `tally`, measuring
// with `measurer` when one is given.
struct Counted {
  explicit Counted(plv_pptx_engine::text::MeasureText* measurer = nullptr)
      : helper(h::chart::Cx{plv_pptx_engine::document::default_measurements(), measurer, &tally},
               [n = 0]() mutable { return "C" + std::to_string(++n); }) {}
  h::chart::Tally tally;
  h::guard::Guard guard;
  h::protocol::Helper helper;

  // The answer to one line and what it cost, the tally cleared first.
  std::string ask(const std::string& line) {
    tally = {};
    return h::answer(guard, helper, line);
  }
};

// The value of the first "{tag}\t" line of an answer.
std::string field(const std::string& answer, std::string_view tag) {
  const std::string key = std::string(tag) + "\t";
  std::size_t at = answer.rfind(key, 0) == 0 ? 0 : answer.find("\n" + key);
  if (at == std::string::npos) return {};
  if (at != 0) ++at;
  const auto end = answer.find('\n', at);
  return answer.substr(at + key.size(), end == std::string::npos ? end : end - at - key.size());
}

struct Cost {
  int layouts;
  int plans;
};

void expect_cost(const Counted& c, Cost want, const std::string& what) {
  EXPECT_EQ(c.tally.layouts, want.layouts) << what << ": layouts";
  EXPECT_EQ(c.tally.plans, want.plans) << what << ": plans";
}

TEST(RequestWork, NewThenSetOfEveryKindLaysOutAndPlansOnceEach) {
  int kinds = 0;
  for (const auto& t : h::ribbon::chart_types()) {
    const auto doc = plv_pptx_engine::document::document_for(t.key);
    if (!doc || !plv_pptx_engine::chart::drawable(*doc)) continue;
    ++kinds;
    const std::string kind(t.key);
    Counted c;
    const std::string made = c.ask("new\t720\t540\t" + kind);
    const std::string id = field(made, "I");
    ASSERT_FALSE(id.empty()) << kind << ": " << made.substr(0, 200);
    ASSERT_NE(made.find("\nM\t"), std::string::npos) << kind;
    expect_cost(c, {1, 1}, kind + " new");

    // A plain write and one that moves what sits outside the chart.
    std::string version = field(made, "V");
    for (const std::string& write :
         {std::string("canvas.width\t640"), std::string("legend.position\t\"bottom\"")}) {
      const std::string set = c.ask("set\t" + id + "\t" + version + "\t" + write);
      EXPECT_NE(set.find("\nM\tdiff"), std::string::npos) << kind << " set " << set.substr(0, 200);
      expect_cost(c, {1, 1}, kind + " set " + write);
      const std::string redrawn = c.ask("redraw\t" + id + "\t" + field(set, "V"));
      EXPECT_NE(redrawn.find("\nM\tfull"), std::string::npos) << kind;
      expect_cost(c, {0, 1}, kind + " redraw");
      version = field(redrawn, "V");
    }
  }
  EXPECT_EQ(kinds, 14);
}

std::string compact(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return plv_json::dump(plv_json::parse_or(s.str()));
}

TEST(RequestWork, LoadOfEverySampleLaysOutOncePlanningWhereTheChartStands) {
  int samples = 0;
  for (const auto& entry : fs::directory_iterator(kExamples)) {
    if (entry.path().extension() != ".json") continue;
    ++samples;
    const std::string name = entry.path().stem().string();
    const std::string doc = compact(entry.path());
    Counted c;
    // The plan at the origin places the chart; one whose shapes' corner is
    // its own corner stands there, and that plan is its lines' plan too.
    // Elsewhere its lines are planned once more, where it stands.
    const std::string at_origin = c.ask("load\tA\t0\t0\t" + doc);
    ASSERT_EQ(at_origin.rfind("V\t", 0), 0u) << name << ": " << at_origin.substr(0, 200);
    EXPECT_EQ(c.tally.layouts, 1) << name;
    EXPECT_LE(c.tally.plans, 2) << name;
    const std::string moved = c.ask("load\tB\t110\t220\t" + doc);
    expect_cost(c, {1, 2}, name + " load at 110, 220");
    // Held as loaded: nothing is laid out or planned again.
    (void)c.ask("load\tB\t110\t220\t" + doc);
    expect_cost(c, {0, 0}, name + " load again");
    // The write after a load diffs against the lines the load planned.
    const std::string set = c.ask("set\tB\t" + field(moved, "V") + "\tcanvas.width\t700");
    EXPECT_NE(set.find("\nM\tdiff"), std::string::npos) << name << ": " << set.substr(0, 200);
    expect_cost(c, {1, 1}, name + " set after load");
  }
  EXPECT_EQ(samples, 22);
}

TEST(RequestWork, FormatsLoadedWithAChartAreComparedWithTheLoadsOwnPlan) {
  // Titles are drawn only when they can be measured: the installed fonts
  // measure, their face index in a folder of this test's own.
  const auto dir = fs::temp_directory_path() / ("plv-request-work-" + std::to_string(::getpid()));
  ::setenv("PLV_CACHE_DIR", dir.c_str(), 1);
  h::coretext::CoreText fonts;
  ::unsetenv("PLV_CACHE_DIR");
  fs::remove_all(dir);
  plv_json::Value d = plv_pptx_engine::document::default_document();
  d["title"]["visible"] = plv_json::Value(true);
  d["title"]["text"] = plv_json::Value("Sales");
  const std::string doc = plv_json::dump(d);
  Counted c(&fonts);
  const std::string plain = c.ask("load\tP\t110\t220\t" + doc);
  ASSERT_EQ(plain.rfind("V\t", 0), 0u) << plain.substr(0, 200);
  // PowerPoint reports the title at another size: the load learns it, so
  // the changed document is laid out once more; its formats are compared
  // with the plan the load wrote its lines from, not with a third one.
  const std::string learnt =
      c.ask("load\tF\t110\t220\t" + doc + "\x1etitle\t0\tArial\t31\t0\t0\t0\t0");
  ASSERT_EQ(learnt.rfind("V\t", 0), 0u) << learnt.substr(0, 200);
  EXPECT_NE(field(learnt, "V"), field(plain, "V"));
  const auto* held = c.helper.held("F");
  ASSERT_NE(held, nullptr);
  EXPECT_NE(held->committed.find("31"), std::string::npos);
  expect_cost(c, {2, 2}, "load with the title's formats");
}

}  // namespace request_work_test
