// Text formats read back from PowerPoint: the comparison with the drawn
// style, the chart's learning of them on "load" and "learn", and the notice
// for a format that covered only part of a text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "plv_json/json.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/coretext.h"
#include "plv_pptx_mac_helper/protocol.h"
#include "plv_pptx_mac_helper/text_format.h"
#include "plv_pptx_ui/text_edit.h"

namespace learn_test {

namespace h = plv_pptx_mac_helper;
namespace tf = plv_pptx_mac_helper::text_format;
using plv_json::Value;
using tf::Tri;

plv_pptx_ui::plan::TextStyle shown() {
  plv_pptx_ui::plan::TextStyle s;
  s.font = "Arial";
  s.size = 12;
  s.colour = 0x0000FF;  // red
  return s;
}

tf::Record record(std::optional<std::string> font, std::optional<double> size, Tri bold, Tri italic, Tri underline,
                  std::optional<std::uint32_t> colour) {
  tf::Record r;
  r.key = "title";
  r.font = std::move(font);
  r.size = size;
  r.bold = bold;
  r.italic = italic;
  r.underline = underline;
  r.colour = colour;
  return r;
}

std::string dump(const tf::Compared& c) {
  std::string out;
  for (const auto& w : c.writes) out += std::string(w.key) + "=" + plv_json::dump(w.value) + " ";
  for (const auto& m : c.mixed) out += "~" + m + " ";
  return out;
}

TEST(TextFormat, WritesCompareTheRecordWithTheDrawnStyle) {
  const auto F = Tri::False, T = Tri::True, M = Tri::Mixed;
  struct Case {
    tf::Record record;
    std::optional<double> own;
    std::string want;
  } cases[] = {
      {record("arial", 12, F, F, F, 0x0000FF), std::nullopt, ""},
      {record("Georgia", 12.3, F, F, F, 0x0000FF), std::nullopt, "fontFamily=\"Georgia\" "},  // 0.3 is no change
      {record("Arial", 18, F, F, F, 0x0000FF), std::nullopt, "fontSize=18 "},
      {record("Arial", 18, F, F, F, 0x0000FF), 24.0, "fontSize=36 "},  // scaled from the document's own size
      {record("Arial", 13, F, F, F, 0x0000FF), 7.0, "fontSize=7.58 "},
      {record("Arial", 12, T, T, T, 0x0000FF), std::nullopt,
       "fontWeight=\"bold\" fontStyle=\"italic\" textDecoration=\"underline\" "},
      {record("Arial", 12, F, F, F, 0x123456), std::nullopt, "fontColor=\"#563412\" "},
      {record(std::nullopt, std::nullopt, M, M, M, std::nullopt), std::nullopt,
       "~font ~size ~bold ~italic ~underline ~colour "},
  };
  for (const auto& c : cases) EXPECT_EQ(dump(tf::writes(shown(), c.record, c.own)), c.want) << c.want;

  auto bold = shown();
  bold.bold = true;
  EXPECT_EQ(dump(tf::writes(bold, record("Arial", 12, F, F, F, 0x0000FF), std::nullopt)), "fontWeight=\"normal\" ");
  auto unsized = shown();
  unsized.size = 0;
  EXPECT_EQ(dump(tf::writes(unsized, record("Arial", 30, F, F, F, 0x0000FF), std::nullopt)), "");
}

TEST(TextFormat, Keys) {
  const std::vector<std::string> fixed = {"title",           "subtitle",         "footnote",     "axisTitle-left",
                                          "axisTitle-right", "axisTitle-bottom", "axisTitle-top"};
  EXPECT_EQ(tf::keys(Value::object()), fixed);
  auto with_boxes = fixed;
  with_boxes.insert(with_boxes.end(), {"textBox-a", "textBox-b"});
  EXPECT_EQ(tf::keys(plv_json::must_parse(R"({"multilines":[{"id":"a"},{"id":3},"x",{"id":"b"}]})")), with_boxes);
}

// Chart titles are drawn only when they can be measured, so these charts
// are laid out with the live measurer; its face index goes to a temporary
// cache folder.
h::coretext::CoreText& measurer() {
  static h::coretext::CoreText* m = [] {
    const auto dir = std::filesystem::temp_directory_path() / ("plv-learn-" + std::to_string(::getpid()));
    ::setenv("PLV_CACHE_DIR", dir.c_str(), 1);
    auto* made = new h::coretext::CoreText();
    ::unsetenv("PLV_CACHE_DIR");
    std::filesystem::remove_all(dir);
    return made;
  }();
  return *m;
}

h::chart::Cx live() { return h::chart::Cx{plv_pptx_engine::document::default_measurements(), &measurer()}; }

struct Fixture {
  h::protocol::Helper helper{live(), [] { return std::string("id"); }};
  h::protocol::Handled handle(const std::string& line) { return helper.handle(line); }
};

std::string doc() {
  Value d = plv_pptx_engine::document::default_document();
  d["title"]["visible"] = Value(true);
  d["title"]["text"] = Value("Sales");
  return plv_json::dump(d);
}

const std::string kRs = "\x1e";

// The title's format as the chart draws it, from the plan.
plv_pptx_ui::plan::TextStyle title_style(const h::chart::Chart& chart) {
  const h::chart::Cx cx = live();
  for (const auto& s : h::chart::specs_for(chart.scene, cx, chart.anchor_left, chart.anchor_top)) {
    if (s.name == "title" && s.text) return *s.text;
  }
  ADD_FAILURE() << "no title shape";
  return {};
}

TEST(Learn, LoadAndLearnApplyFormatsFromTheSlide) {
  Fixture f;
  ASSERT_EQ(f.handle("load\tc\t0\t0\t" + doc()).index(), 0u);
  const auto drawn = title_style(*f.helper.held("c"));
  const std::string version = f.helper.held("c")->committed_hash;
  // The same format as drawn changes nothing: the answer is empty.
  auto line = [&](bool italic) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "title\t0\t%s\t%.17g\t%d\t%d\t%d\t%u", drawn.font.c_str(), drawn.size,
                  drawn.bold ? -1 : 0, italic ? -1 : 0, drawn.underline ? -1 : 0, drawn.colour);
    return kRs + buf;
  };
  auto r = f.handle("learn\tc\t" + version + "\t" + line(false));
  ASSERT_EQ(r.index(), 0u) << std::get<h::protocol::Error>(r).message;
  EXPECT_EQ(std::get<std::string>(r), "");
  EXPECT_EQ(f.helper.held("c")->committed_hash, version);

  // Italic set in PowerPoint becomes the title's font style.
  const std::string italic = line(true);
  r = f.handle("learn\tc\t" + version + "\t" + italic);
  ASSERT_EQ(r.index(), 0u) << std::get<h::protocol::Error>(r).message;
  const auto* chart = f.helper.held("c");
  EXPECT_EQ(std::get<std::string>(r), "V\t" + chart->committed_hash + "\nN\n");
  EXPECT_NE(chart->committed_hash, version);
  EXPECT_EQ(chart->document["title"]["fontStyle"], Value("italic"));
  EXPECT_TRUE(title_style(*chart).italic);

  // A stale version is refused.
  EXPECT_EQ(std::get<h::protocol::Error>(f.handle("learn\tc\t" + version + "\t" + italic)).code, "stale");
}

TEST(Learn, APartialFormatIsDroppedWithANotice) {
  Fixture f;
  // Bold mixed: PowerPoint reports it for part of the title only.
  const std::string mixed = "title\t0\tArial\t30\t1\t0\t0\t0";
  const auto r = f.handle("load\tc\t0\t0\t" + doc() + kRs + mixed);
  ASSERT_EQ(r.index(), 0u) << std::get<h::protocol::Error>(r).message;
  const auto* chart = f.helper.held("c");
  const Value before = plv_json::must_parse(doc());
  auto weight = [](const Value& d) {
    const Value* w = plv_json::find(d["title"], "fontWeight");
    return w ? plv_json::dump(*w) : std::string("absent");
  };
  EXPECT_EQ(weight(chart->document), weight(before));
  // The size that was reported whole is learned.
  EXPECT_TRUE(chart->document["title"].contains("fontSize"));
  EXPECT_EQ(plv_pptx_ui::text_edit::notice_for("title"), std::string(tf::kPartialNotice));

  // Reloading at the same place learns again; a record for a text that is
  // not in the chart's keys is ignored.
  const std::string hash = chart->committed_hash;
  const auto again = f.handle("load\tc\t0.005\t0\t" + doc() + kRs + "legend\t0\tArial\t40\t-1\t0\t0\t0");
  ASSERT_EQ(again.index(), 0u);
  EXPECT_EQ(f.helper.held("c")->committed_hash, hash);
}

}  // namespace learn_test
