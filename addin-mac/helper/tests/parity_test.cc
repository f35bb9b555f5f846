#include "plv_pptx_mac_helper/parity.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "plv_pptx_engine/document/measurements.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/cli.h"
#include "plv_pptx_mac_helper/coretext.h"

namespace parity_test {

namespace h = plv_pptx_mac_helper;
namespace fs = std::filesystem;
namespace text = plv_pptx_engine::text;

const fs::path kExamples =
    fs::path(PLV_SOURCE_DIR) /
    "examples";

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    auto at = s.find(sep, start);
    out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

// "fonts {} ms" with a whole number, then `rest`.
bool fonts_line_then(const std::string& text, const std::string& rest) {
  if (text.rfind("fonts ", 0) != 0) return false;
  const auto digits_end = text.find_first_not_of("0123456789", 6);
  if (digits_end == 6 || digits_end == std::string::npos) return false;
  return text.substr(digits_end) == " ms\n" + rest;
}

class PlanMode : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("plv-plan-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (const char* cache = std::getenv("PLV_CACHE_DIR")) cache_before = cache;
  }
  void TearDown() override {
    if (cache_before) {
      ::setenv("PLV_CACHE_DIR", cache_before->c_str(), 1);
    } else {
      ::unsetenv("PLV_CACHE_DIR");
    }
    fs::remove_all(dir);
  }

  fs::path write_doc(const std::string& rel, const std::string& content) {
    const auto p = dir / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }

  std::variant<std::size_t, std::string> run(std::vector<std::string> args,
                                             std::unique_ptr<text::MeasureText> m = nullptr) {
    err.str("");
    return h::parity::run(args, std::move(m), err);
  }

  fs::path dir;
  std::ostringstream err;
  std::optional<std::string> cache_before;
};

// Fixed answers, so log lines can be checked to the character.
class Fixed final : public text::MeasureText {
 public:
  text::MeasureResult measure(std::string_view t, const text::Font&) override {
    if (t == "fail") return text::Unmeasurable::failed("no \"glyphs\"");
    return text::TextBox{10.25, 19.99996, 1};
  }
  text::WrapResult wrap(std::string_view t, const text::Font& font, double) override {
    if (t == "fail") return text::Unmeasurable::missing_face(text::face_name(font));
    return text::Wrapped{{"one", "two\tthree"}, 30.5, 40, 2};
  }
  bool has_face(const text::Font& font) override { return font.family == "Arial"; }
};

TEST(PlanNames, ChartNameFromThePath) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"sales.chart.json", "sales"},
      {"q.json.json", "q"},
      {"dir/a.json", "a"},
      {"a.json.chart", "a.json"},
      {"dir/", "dir"},
      {"x/.", "x"},
      {"/", "chart"},
      {"..", "chart"},
      {"x/..", "chart"},
      {"", "chart"},
      {"bad\xFF.json", "chart"},
      {"plain", "plain"},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(h::parity::chart_name(path), name) << path;
}

TEST(PlanRecording, LogsEveryCallAndPassesTheResultThrough) {
  auto log = std::make_shared<std::string>();
  h::parity::Recording rec(std::make_unique<Fixed>(), log);
  const text::Font arial{"Arial", 12, false, true}, bold{"Futura", 10.5, true, false};
  EXPECT_EQ(std::get<text::TextBox>(rec.measure("a\tb\nc", arial)).width, 10.25);
  EXPECT_EQ(std::get<text::Unmeasurable>(rec.measure("fail", arial)).message, "no \"glyphs\"");
  EXPECT_EQ(std::get<text::Wrapped>(rec.wrap("one two", bold, 60.123456)).lines.size(), 2u);
  rec.wrap("fail", bold, 5);
  EXPECT_TRUE(rec.has_face(arial));
  EXPECT_FALSE(rec.has_face(bold));
  const std::string expected =
      "measure\tArial\t12\t0\t1\t\ta b\\nc\t10.2500\t20.0000\t1\n"
      "measure\tArial\t12\t0\t1\t\tfail\tFailed(\"no \\\"glyphs\\\"\")\n"
      "wrap\tFutura\t10.5\t1\t0\t60.1235\tone two\t30.5000\t40.0000\t2\tone\\ntwo three\n"
      "wrap\tFutura\t10.5\t1\t0\t5.0000\tfail\tMissingFace(\"Futura bold\")\n"
      "face\tArial\t12\t0\t1\t\t\t1\n"
      "face\tFutura\t10.5\t1\t0\t\t\t0\n";
  EXPECT_EQ(*log, expected);
}

TEST_F(PlanMode, ArgumentErrors) {
  EXPECT_EQ(std::get<std::string>(run({})),
            "usage: --plan <out-dir> <document>... [--at <left> <top>]");
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"o", "--at", "1"},
                                             {"o", "--at", "1", "x"},
                                             {"o", "doc.json", "--at"},
                                             {"o", "--at", "0x10", "2"},
                                             {"o", "--at", " 1", "2"},
                                             {"o", "--at", "1", "inf"},
                                             {"o", "--at", "1", std::string(65, '1')}}) {
    EXPECT_EQ(std::get<std::string>(run(args)), "--at needs a left and a top") << args.size();
  }
  // A folder that cannot be made: its path runs through a file.
  write_doc("file", "x");
  const auto blocked = (dir / "file" / "out").string();
  const auto message = std::get<std::string>(run({blocked}));
  EXPECT_EQ(message.rfind(blocked + ": ", 0), 0u) << message;
}

TEST_F(PlanMode, OnlyAFolderPlansNothing) {
  const auto out = dir / "a" / "b";
  EXPECT_EQ(std::get<std::size_t>(run({out.string()})), 0u);
  EXPECT_TRUE(fs::is_directory(out));
}

TEST_F(PlanMode, WritesSceneShapesAndTextForAnExample) {
  const auto example = kExamples / "stacked-bar-revenue.json";
  ASSERT_TRUE(fs::exists(example)) << example;
  const auto out = dir / "out";
  ASSERT_EQ(std::get<std::size_t>(run({out.string(), example.string()})), 1u) << err.str();
  const auto scene = read(out / "stacked-bar-revenue.scene.json");
  const auto shapes = read(out / "stacked-bar-revenue.shapes.tsv");
  EXPECT_EQ(read(out / "stacked-bar-revenue.text.tsv"), "\n");  // no measurer: nothing measured

  const h::chart::Cx cx{plv_pptx_engine::document::default_measurements(), nullptr};
  auto laid = h::chart::lay_out(plv_json::parse_or(read(example)), cx);
  ASSERT_TRUE(std::holds_alternative<plv_pptx_scene::Scene>(laid));
  const auto& expected_scene = std::get<plv_pptx_scene::Scene>(laid);
  EXPECT_EQ(scene, plv_pptx_scene::to_json(expected_scene) + "\n");
  EXPECT_NE(scene.find("\"chartId\": \"example-stacked-bar-revenue\""), std::string::npos);

  const auto lines = split(shapes, '\n');
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.back(), "");  // every line ends with a line feed
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    EXPECT_EQ(lines[i].rfind("S\t", 0), 0u) << lines[i];
    EXPECT_GE(split(lines[i], '\t').size(), 12u) << lines[i];
  }

  // Placed elsewhere: the same scene, every shape moved by the offset.
  const auto moved = dir / "moved";
  ASSERT_EQ(std::get<std::size_t>(
                run({moved.string(), "--at", "10", "5", example.string(), "--at", "72.5", "-20"})),
            1u);
  EXPECT_EQ(read(moved / "stacked-bar-revenue.scene.json"), scene);
  const auto moved_lines = split(read(moved / "stacked-bar-revenue.shapes.tsv"), '\n');
  ASSERT_EQ(moved_lines.size(), lines.size());
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const auto a = split(lines[i], '\t'), b = split(moved_lines[i], '\t');
    EXPECT_NEAR(std::stod(b[3]) - std::stod(a[3]), 72.5, 2e-4) << lines[i];
    EXPECT_NEAR(std::stod(b[4]) - std::stod(a[4]), -20, 2e-4) << lines[i];
  }
}

// The three files are made side by side but put in place in order: when
// one cannot be written, the run ends with its name and reason, the files
// before it are written and those after it keep what they held.
TEST_F(PlanMode, AFileThatCannotBeWrittenStopsTheFilesAfterIt) {
  const auto example = kExamples / "line-users.json";
  ASSERT_TRUE(fs::exists(example)) << example;
  const auto out = dir / "out";
  for (const std::string blocked : {"scene.json", "shapes.tsv", "text.tsv"}) {
    fs::remove_all(out);
    fs::create_directories(out / ("line-users." + blocked));
    for (const std::string other : {"scene.json", "shapes.tsv", "text.tsv"}) {
      if (other != blocked) std::ofstream(out / ("line-users." + other)) << "old";
    }
    const auto ended = run({out.string(), example.string()});
    ASSERT_TRUE(std::holds_alternative<std::string>(ended)) << blocked;
    EXPECT_EQ(std::get<std::string>(ended), "line-users." + blocked + ": " + std::strerror(EISDIR));
    bool before = true;
    for (const std::string other : {"scene.json", "shapes.tsv", "text.tsv"}) {
      if (other == blocked) {
        before = false;
        continue;
      }
      const std::string held = read(out / ("line-users." + other));
      if (before) {
        EXPECT_NE(held, "old") << blocked << " " << other;
      } else {
        EXPECT_EQ(held, "old") << blocked << " " << other;
      }
    }
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(out)) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2u) << blocked;  // no temporary left behind
  }
}

TEST_F(PlanMode, EveryExampleIsPlanned) {
  std::vector<std::string> args{(dir / "all").string()};
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator(kExamples)) {
    if (entry.path().extension() == ".json") {
      args.push_back(entry.path().string());
      ++count;
    }
  }
  ASSERT_GE(count, 14u);
  const auto planned = run(args);
  ASSERT_TRUE(std::holds_alternative<std::size_t>(planned)) << std::get<std::string>(planned);
  EXPECT_EQ(std::get<std::size_t>(planned), count) << err.str();
  for (std::size_t i = 1; i < args.size(); ++i) {
    const auto name = h::parity::chart_name(args[i]);
    for (const char* file : {".scene.json", ".shapes.tsv", ".text.tsv"})
      EXPECT_TRUE(fs::exists(dir / "all" / (name + file))) << name << file;
  }
}

TEST_F(PlanMode, BadDocumentsEndOrSkip) {
  const auto good = (kExamples / "line-users.json").string();
  auto undrawn = plv_json::parse_or(read(good));
  undrawn["chartType"] = "radar";
  const auto radar = write_doc("radar.json", plv_json::dump(undrawn));
  const auto out = dir / "out";
  // An undrawn chart type is reported and skipped; the count leaves it out.
  EXPECT_EQ(std::get<std::size_t>(run({out.string(), radar.string(), good})), 1u);
  EXPECT_EQ(err.str(), "radar: chart type \"radar\" is not drawn yet\n");
  EXPECT_FALSE(fs::exists(out / "radar.scene.json"));

  // A document that is not JSON ends plan mode; later documents are not planned.
  fs::remove_all(out);
  const auto broken = write_doc("broken.json", "{\"chartType\": ");
  const auto message = std::get<std::string>(
      run({out.string(), good, broken.string(), (kExamples / "pie-costs.json").string()}));
  EXPECT_EQ(message.rfind(broken.string() + ": ", 0), 0u) << message;
  EXPECT_TRUE(fs::exists(out / "line-users.shapes.tsv"));
  EXPECT_FALSE(fs::exists(out / "pie-costs.shapes.tsv"));
  const auto missing = (dir / "none.json").string();
  EXPECT_EQ(std::get<std::string>(run({out.string(), missing})),
            missing + ": No such file or directory");
}

TEST_F(PlanMode, LikeNamedDocumentsShareTheirFiles) {
  auto doc = plv_json::parse_or(read(kExamples / "line-users.json"));
  doc["id"] = "first";
  const auto a = write_doc("one/sales.chart.json", plv_json::dump(doc));
  doc["id"] = "second";
  const auto b = write_doc("two/sales.json", plv_json::dump(doc));
  const auto out = dir / "out";
  EXPECT_EQ(std::get<std::size_t>(run({out.string(), a.string(), b.string()})), 2u);
  const auto scene = read(out / "sales.scene.json");
  EXPECT_NE(scene.find("\"chartId\": \"second\""), std::string::npos);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(out)) ++files;
  EXPECT_EQ(files, 3u);  // no temporary files are left behind
}

TEST_F(PlanMode, WithFontsTheLogHoldsRealWidths) {
  ::setenv("PLV_CACHE_DIR", (dir / "cache").c_str(), 1);
  const auto out = dir / "out";
  const auto planned = run({out.string(), (kExamples / "combo-orders.json").string()},
                           std::make_unique<h::coretext::CoreText>());
  ASSERT_EQ(std::get<std::size_t>(planned), 1u) << err.str();
  const auto log = split(read(out / "combo-orders.text.tsv"), '\n');
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log.back(), "");
  h::coretext::CoreText check;
  std::size_t measured = 0;
  for (std::size_t i = 0; i + 1 < log.size(); ++i) {
    const auto f = split(log[i], '\t');
    ASSERT_GE(f.size(), 8u) << log[i];
    const text::Font font{f[1], std::stod(f[2]), f[3] == "1", f[4] == "1"};
    if (f[0] == "face") {
      EXPECT_EQ(f.size(), 8u) << log[i];
      continue;
    }
    if (f[0] != "measure" || f[6].find('\\') != std::string::npos ||
        f[6].find(' ') != std::string::npos)
      continue;
    ASSERT_EQ(f.size(), 10u) << log[i];
    auto box = check.measure(f[6], font);
    ASSERT_TRUE(std::holds_alternative<text::TextBox>(box)) << log[i];
    char width[64];
    std::snprintf(width, sizeof width, "%.4f", std::get<text::TextBox>(box).width);
    EXPECT_EQ(f[7], width) << log[i];
    ++measured;
  }
  EXPECT_GT(measured, 0u);
}

TEST_F(PlanMode, CommandLinePrintsTheCountOrTheError) {
  std::ostringstream out, errs;
  const auto example = (kExamples / "waterfall-bridge.json").string();
  EXPECT_EQ(h::run_main({"--plan", (dir / "cli").string(), "--no-fonts", example}, out, errs), 0);
  EXPECT_TRUE(fonts_line_then(errs.str(), "1 charts planned\n")) << errs.str();
  EXPECT_TRUE(fs::exists(dir / "cli" / "waterfall-bridge.scene.json"));
  EXPECT_EQ(out.str(), "");
  std::ostringstream errs2;
  EXPECT_EQ(h::run_main({"--no-fonts", "--plan"}, out, errs2), 2);
  EXPECT_TRUE(
      fonts_line_then(errs2.str(), "usage: --plan <out-dir> <document>... [--at <left> <top>]\n"))
      << errs2.str();
}

TEST_F(PlanMode, WarmUpLaysTheDefaultChartOutAndLeavesNoMarker) {
  std::ostringstream errs;
  h::warm_up(dir, errs);
  const auto line = errs.str();
  ASSERT_GT(line.size(), std::string("warm-up 0.0 ms\n").size() - 1);
  EXPECT_EQ(line.rfind("warm-up ", 0), 0u);
  const auto number = line.substr(8, line.size() - 8 - 4);
  EXPECT_EQ(line.substr(line.size() - 4), " ms\n");
  ASSERT_GE(number.size(), 3u) << line;
  EXPECT_EQ(number[number.size() - 2], '.') << line;  // one decimal
  EXPECT_EQ(number.find_first_not_of("0123456789."), std::string::npos) << line;
  EXPECT_FALSE(fs::exists(dir / ".warm"));
}

}  // namespace parity_test
