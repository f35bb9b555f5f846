// In-place text editing and the text prompt in the simulated PowerPoint with
// the real library and helper: a double click on a chart text puts
// PowerPoint's own text in its place, the overlay rings it with the text
// toolbar (and its placeholder while it is empty), the typing reaches the
// helper and the final text lands on the slide.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "plv_json/json.h"
#include "plvmac_sim/render.h"
#include "sim_run.h"

namespace text_sim_test {

namespace fs = std::filesystem;
using sim_run::Box;
using sim_run::shape_lists;
using sim_run::slurp;

class TextSim : public ::testing::Test, protected sim_run::Home {
 protected:
  TextSim() : Home("/tmp/plvt-") {}
  std::string run(const std::string& body) { return sim_run::run_attached(root, body); }
  std::string place(const std::string& example) {
    return "place c1 100 80 " + fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/" + example).string() + "\n" +
           "select-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n";
  }
  void keep(const std::vector<fs::path>& pictures) {
    if (const char* to = std::getenv("PLV_SIM_KEEP")) {
      std::error_code ec;
      for (const auto& p : pictures)
        fs::copy_file(p, fs::path(to) / p.filename(), fs::copy_options::overwrite_existing, ec);
    }
  }
};

// The window shows the 960 x 540 slide centred in its 1200 x 800 view at
// zoom 1, so a slide point is an overlay pixel 120 right and 130 down.
constexpr double kSlideX = 120, kSlideY = 130;

// Pixels of the overlay's picture in a box of slide points that something
// was drawn on.
long drawn_in(const plvmac_sim::Image& img, double x0, double y0, double x1, double y1) {
  long n = 0;
  for (long y = long(y0 + kSlideY); y < long(y1 + kSlideY) && y < img.height; ++y)
    for (long x = long(x0 + kSlideX); x < long(x1 + kSlideX) && x < img.width; ++x)
      if (x >= 0 && y >= 0) n += (img.at(int(x), int(y)) >> 24) > 60;
  return n;
}

// Half-transparent mid-grey ink, as the placeholder is drawn (the ring is
// blue, the handles' rims near white).
long grey_in(const plvmac_sim::Image& img, const Box& b) {
  long n = 0;
  for (long y = long(b.y + kSlideY); y < long(b.y + b.h + kSlideY) && y < img.height; ++y)
    for (long x = long(b.x + kSlideX); x < long(b.x + b.w + kSlideX) && x < img.width; ++x) {
      const std::uint32_t c = img.at(int(x), int(y));
      const int a = int(c >> 24), r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF),
                bl = int(c & 0xFF);
      n += a > 40 && a < 230 && r > 60 && r < 200 && std::abs(r - g) < 12 && std::abs(g - bl) < 12;
    }
  return n;
}

// Pixels of the slide's picture inside a box that differ between two
// pictures of the same slide.
long changed_in(const plvmac_sim::Image& a, const plvmac_sim::Image& b, const Box& box) {
  long n = 0;
  for (long y = long(box.y); y < long(box.y + box.h) && y < a.height; ++y)
    for (long x = long(box.x); x < long(box.x + box.w) && x < a.width; ++x)
      n += a.at(int(x), int(y)) != b.at(int(x), int(y));
  return n;
}

// The lines of a script's output that begin with `head`.
std::vector<std::string> lines_of(const std::string& out, const std::string& head) {
  std::vector<std::string> found;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);)
    if (l.rfind(head, 0) == 0) found.push_back(l);
  return found;
}

// The centre of a text toolbar button as the library logged it at the
// edit's start ("Bold 235 189.3;..."), in slide points.
std::optional<std::pair<double, double>> button(const std::string& log, const std::string& name) {
  const auto at = log.find("\"buttons\":\"");
  if (at == std::string::npos) return std::nullopt;
  const auto b = log.find(name + " ", at);
  if (b == std::string::npos) return std::nullopt;
  std::istringstream f(log.substr(b + name.size() + 1));
  double x = 0, y = 0;
  if (!(f >> x >> y)) return std::nullopt;
  return std::pair{x - kSlideX, y - kSlideY};
}

// A user double-clicks the chart's title, empties it, types two lines and
// makes them bold with the text toolbar: the overlay shows the toolbar above
// the title and "Add a title" while it is empty, the chart is laid out
// around the typed lines once the typing pauses, and the slide ends with the
// new title.
TEST_F(TextSim, ATitleIsEditedInPlaceAndLandsOnTheSlide) {
  const fs::path before = root / "title-before.png", selected = root / "title-selected.png",
                 editing = root / "title-editing.png", empty = root / "title-empty.png",
                 after = root / "title-after.png";
  const std::string start = place("clustered-bar-headcount.json") + "shapes c1\n" + "png " +
                            before.string() + "\n" + "click c1 center\n" + "overlay-png " +
                            selected.string() + "\n" + "double-click c1 title\n" + "text-edit\n" +
                            "overlay-png " + editing.string() + "\n" + "wait-tick 10000\n" +
                            "type\n" + "wait-tick 10000\n" + "overlay-png " + empty.string() +
                            "\n" + "type Staff\n" + "wait-tick 10000\n";
  // The first run finds the toolbar's buttons; the second presses Bold.
  const std::string first =
      run(start + "end-text Staff\nwait-log 10000 \"ev\":\"text_edit_end\"\n");
  const std::string first_log = slurp(folder / "events.jsonl");
  ASSERT_EQ(first.find("missing"), std::string::npos) << first << first_log;
  const auto bold = button(first_log, "Bold");
  ASSERT_TRUE(bold) << first_log;
  const std::string at = std::to_string(bold->first) + " " + std::to_string(bold->second);
  fs::remove(folder / "events.jsonl");

  const std::string out = run(
      start + "down " + at + "\n" + "up " + at + "\n" + "text-edit\n" + "type Staff\\nby team\n" +
      "wait-log 10000 \"ev\":\"text_relayout\"\n" + "end-text Staff\\nby team\n" +
      "wait-log 10000 \"ev\":\"commit\",\"what\":\"text_edit\"\n" + "shapes c1\n" + "png " +
      after.string() + "\n" + "calls\n");
  const std::string log = slurp(folder / "events.jsonl");
  ASSERT_EQ(out.find("missing"), std::string::npos) << out << log;
  keep({before, selected, editing, empty, after});

  // The double click started the edit: PowerPoint's text holds the title.
  EXPECT_NE(out.find("double-click title swallow\n"), std::string::npos) << out;
  const auto edits = lines_of(out, "text-edit ");
  ASSERT_EQ(edits.size(), 2u) << out;
  EXPECT_NE(edits[0].find("title editing"), std::string::npos) << edits[0];
  EXPECT_NE(edits[0].find("text=Headcount by department"), std::string::npos) << edits[0];

  const auto lists = shape_lists(out, "c1");
  ASSERT_EQ(lists.size(), 2u) << out;
  const Box title = lists[0].at("title");
  const auto sel = plvmac_sim::read_png(selected.string());
  const auto ed = plvmac_sim::read_png(editing.string());
  const auto em = plvmac_sim::read_png(empty.string());
  ASSERT_TRUE(sel && ed && em);
  // The text toolbar (212 units wide, 30 high) stands above the title.
  const double bar_x0 = title.x, bar_x1 = title.x + 212, bar_y0 = title.y - 34,
               bar_y1 = title.y - 4;
  EXPECT_GT(drawn_in(*ed, bar_x0, bar_y0, bar_x1, bar_y1), 1500);
  // Not below it, and not while only a bar of the chart was selected (its
  // element toolbar stands elsewhere, wider than the text toolbar).
  EXPECT_LT(drawn_in(*ed, bar_x0, title.y + title.h + 4, bar_x1, title.y + title.h + 34), 400);
  EXPECT_LT(drawn_in(*sel, bar_x0, title.y + 2, bar_x1, title.y + title.h - 2), 100);
  // "Add a title" shows in the emptied title, and only then.
  EXPECT_GT(grey_in(*em, title), 40);
  EXPECT_LT(grey_in(*ed, title), 10);

  // The toolbar's Bold reached PowerPoint's text through tstyle.txt.
  EXPECT_NE(out.find("\ndown swallow\nup swallow\n"), std::string::npos) << out;
  EXPECT_NE(edits[1].find("bold=1"), std::string::npos) << edits[1];
  EXPECT_NE(log.find("\"ev\":\"text_bar\",\"style\":\"Bold -1\",\"r\":1"), std::string::npos)
      << log;
  const auto calls = lines_of(out, "calls ");
  ASSERT_EQ(calls.size(), 1u);
  for (const char* step : {" 9:0", " 9:1", " 9:2", " 9:3"})
    EXPECT_NE(calls[0].find(step), std::string::npos) << step << " in " << calls[0];

  // Two lines of bold text: the title grew, on the slide and in its picture.
  const Box now = lists[1].at("title");
  EXPECT_GT(now.h, title.h * 1.5) << now.h << " after " << title.h;
  const auto b = plvmac_sim::read_png(before.string());
  const auto a = plvmac_sim::read_png(after.string());
  ASSERT_TRUE(a && b);
  EXPECT_GT(changed_in(*b, *a, Box{now.x, now.y, now.w, now.h}), 100);
}

// A free text box grows while its text gets longer: the helper's fit goes
// to PowerPoint's text (tfit.txt, step 6), and the stored text wraps in the
// box's own width on the slide.
TEST_F(TextSim, ATextBoxGrowsWhileTypedAndKeepsItsText) {
  const std::string longer = "A much longer note about the shaded region that needs room";
  const std::string out =
      run(place("clustered-bar-annotated.json") + "shapes c1\n" + "click c1 outside-left\n" +
          "click c1 textBox-note\n" + "double-click c1 textBox-note\n" + "wait-tick 10000\n" +
          "type " + longer + "\n" + "wait-tick 10000\n" + "wait-tick 10000\n" + "text-edit\n" +
          "cat tfit.txt\n" + "end-text " + longer + "\n" +
          "wait-log 10000 \"ev\":\"commit\",\"what\":\"text_edit\"\n" + "shapes c1\n" + "calls\n");
  const std::string log = slurp(folder / "events.jsonl");
  ASSERT_EQ(out.find("missing"), std::string::npos) << out << log;
  const auto lists = shape_lists(out, "c1");
  ASSERT_EQ(lists.size(), 2u) << out;
  const Box box = lists[0].at("textBox-note");
  const auto edits = lines_of(out, "text-edit ");
  ASSERT_EQ(edits.size(), 1u) << out;
  std::istringstream f(edits[0]);
  std::string word, key, mode;
  double x = 0, y = 0, w = 0, h = 0;
  f >> word >> key >> mode >> x >> y >> w >> h;
  EXPECT_EQ(key, "textBox-note");
  EXPECT_GT(w, box.w + 50) << edits[0];
  // A left-aligned box grows to the right: its left edge stays.
  EXPECT_NEAR(x, box.x, 0.01);
  EXPECT_NE(out.find("cat tfit.txt -\t-\t"), std::string::npos) << out;
  EXPECT_NE(out.find(" 9:6"), std::string::npos) << out;
  // The stored text wraps in the box's width: more lines, same width.
  const Box stored = lists[1].at("textBox-note");
  EXPECT_NEAR(stored.w, box.w, 0.5);
  EXPECT_GT(stored.h, box.h * 2) << stored.h;
}

// The edited text disappears, or Escape ends the edit: the library ends the
// session at the next tick (Escape at once) without storing anything, and
// the overlay drops its toolbar.
TEST_F(TextSim, AGoneTextAndEscapeEndTheEdit) {
  const std::string out =
      run(place("clustered-bar-headcount.json") + "shapes c1\n" + "click c1 center\n" +
          "double-click c1 title\n" + "wait-tick 10000\n" + "text-gone\n" +
          "wait-log 10000 \"ev\":\"text_edit_gone\"\n" + "click c1 axisLabel-bottom-1\n" +
      "cat targets.txt\n" + "double-click c1 title\n" +
          "wait-tick 10000\n" + "end-text Headcount by department\n" + "key 53\n" +
          "wait-log 10000 \"ev\":\"text_edit_end\"\n" + "key 53\n" + "calls\n");
  const std::string log = slurp(folder / "events.jsonl");
  ASSERT_EQ(out.find("missing"), std::string::npos) << out << log;
  // Escape during the edit is PowerPoint's; it only cued the tick.
  EXPECT_NE(log.find("\"ev\":\"text_end_cue\",\"why\":\"escape\""), std::string::npos) << log;
  EXPECT_NE(log.find("\"ev\":\"text_edit_end\",\"key\":\"title\",\"changed\":0"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("\"what\":\"text_edit\""), std::string::npos) << "nothing was written";
  // Two double clicks started two sessions; the chart was never rewritten.
  const auto calls = lines_of(out, "calls ");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].find(" 1:"), std::string::npos) << calls[0];
  // After the gone text a click selects a part of the chart again.
  EXPECT_NE(out.find("cat targets.txt parts axisLabel-bottom-1\n"), std::string::npos) << out;
  // The gone text's edit gave way to the second double click's.
  EXPECT_NE(log.find("\"ev\":\"text_edit_gone\",\"key\":\"title\""), std::string::npos);
  std::size_t starts = 0;
  for (auto at = log.find("\"ev\":\"text_edit\",\"key\":\"title\""); at != std::string::npos;
       at = log.find("\"ev\":\"text_edit\",\"key\":\"title\"", at + 1))
    ++starts;
  EXPECT_EQ(starts, 2u) << log;
  std::size_t begun = 0;
  for (auto at = calls[0].find(" 9:1 "); at != std::string::npos; at = calls[0].find(" 9:1 ", at + 1))
    ++begun;
  EXPECT_EQ(begun, 2u) << calls[0];
}

// Saving while a title is edited: the text typed so far reaches the helper
// and, as the chart's document, the chart on the slide; a second save with
// nothing new sends nothing to PowerPoint, and the end writes the chart.
TEST_F(TextSim, ASaveWhileEditingKeepsTheTextTypedSoFar) {
  const std::string out =
      run(place("clustered-bar-headcount.json") + "click c1 center\n" + "double-click c1 title\n" +
          "wait-tick 10000\n" + "type Revenue 2025\n" + "wait-tick 10000\n" + "key 1 cmd\n" +
          "describe\n" + "cat shapes.txt\n" + "key 1 cmd\n" + "text-edit\n" +
          "end-text Revenue 2025\n" + "wait-log 10000 \"ev\":\"commit\",\"what\":\"text_edit\"\n" +
          "calls\n");
  const std::string log = slurp(folder / "events.jsonl");
  ASSERT_EQ(out.find("missing"), std::string::npos) << out << log;
  // The save key is PowerPoint's as well.
  EXPECT_EQ(out.find("key swallow"), std::string::npos) << out;
  EXPECT_NE(log.find("\"ev\":\"text_checkpoint\",\"why\":\"save key\",\"answer\":\"K\",\"r\":1"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("\"ev\":\"text_checkpoint\",\"why\":\"save key\",\"answer\":\"N\",\"r\":0"),
            std::string::npos)
      << log;
  // The slide's chart holds the typed title before the edit ends.
  bool kept = false;
  for (const auto& l : lines_of(out, "cat shapes.txt C\tc1\t"))
    kept = kept || l.find("Revenue 2025") != std::string::npos;
  EXPECT_TRUE(kept) << out;
  const auto edits = lines_of(out, "text-edit ");
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_NE(edits[0].find("checkpoints=1 "), std::string::npos) << edits[0];
  const auto calls = lines_of(out, "calls ");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NE(calls[0].find(" 9:4 9:5 9:4 "), std::string::npos) << calls[0];
}

// A double click on a data label asks for its text in the prompt panel and
// sends it to the helper as the label's own text; where PowerPoint cannot
// edit in place, a double click on the title asks for the title with its
// current text, and Cancel changes nothing.
TEST_F(TextSim, ADataLabelAndATitleAreAskedForInThePrompt) {
  const fs::path before = root / "prompt-before.png", labelled = root / "prompt-label.png",
                 titled = root / "prompt-title.png";
  const std::string out = run(
      place("combo-labels.json") + "shapes c1\n" + "png " + before.string() + "\n" +
      "click c1 center\n" + "double-click c1 dataLabel-0-1\n" + "prompt\n" +
      "cat popup-open.txt\n" + "prompt-answer Peak\n" +
      "wait-log 10000 \"ev\":\"commit\",\"what\":\"label\"\n" + "cat popup-open.txt\n" + "png " +
      labelled.string() + "\n" + "text-refuse on\n" + "double-click c1 title\n" + "prompt\n" +
      "prompt-cancel\n" + "prompt\n" + "cat popup-open.txt\n" + "double-click c1 title\n" +
      "prompt-answer Orders\n" + "wait-log 10000 \"ev\":\"commit\",\"what\":\"text_edit\"\n" +
      "png " + titled.string() + "\n" + "shapes c1\n");
  const std::string log = slurp(folder / "events.jsonl");
  ASSERT_EQ(out.find("missing"), std::string::npos) << out << log;
  keep({before, labelled, titled});
  const auto prompts = lines_of(out, "prompt ");
  // The label's prompt: title, message, no starting text, a 260-point
  // field in a panel 32 points wider, centred on the window (100, 60,
  // 1200 x 800) and standing on its middle.
  const std::vector<std::string> label_prompt = {"prompt open 1 title=Label text",
                                                 "prompt message=Leave empty for the value.",
                                                 "prompt text=",
                                                 "prompt panel 554 460 292 104",
                                                 "prompt label 16 68 260 18",
                                                 "prompt field 16 42 260 24",
                                                 "prompt ok 196 10 80 28",
                                                 "prompt cancel 108 10 84 28"};
  ASSERT_GE(prompts.size(), 17u) << out;
  EXPECT_EQ(std::vector<std::string>(prompts.begin(), prompts.begin() + 8), label_prompt);
  // The title's: its text from the document, no message, a 300-point field.
  const std::vector<std::string> title_prompt = {
      "prompt open 2 title=Title",
      "prompt message=",
      "prompt text=Orders by channel and conversion rate, labelled",
      "prompt panel 534 460 332 84",
      "prompt label 0 0 0 0",
      "prompt field 16 44 300 24",
      "prompt ok 236 10 80 28",
      "prompt cancel 148 10 84 28",
      "prompt closed 2"};
  EXPECT_EQ(std::vector<std::string>(prompts.begin() + 8, prompts.begin() + 17), title_prompt);
  // popup-open.txt holds the open prompt's title, and goes with the prompt.
  const auto open_file = lines_of(out, "cat popup-open.txt");
  EXPECT_EQ(open_file,
            (std::vector<std::string>{"cat popup-open.txt Label text", "cat popup-open.txt end",
                                      "cat popup-open.txt end", "cat popup-open.txt end"}));
  EXPECT_NE(out.find("prompt-cancel answered"), std::string::npos);

  // The label and the title changed on the slide.
  const auto lists = shape_lists(out, "c1");
  ASSERT_EQ(lists.size(), 2u) << out;
  const auto b = plvmac_sim::read_png(before.string());
  const auto l = plvmac_sim::read_png(labelled.string());
  const auto t = plvmac_sim::read_png(titled.string());
  ASSERT_TRUE(b && l && t);
  const Box label = lists[0].at("dataLabel-0-1");
  EXPECT_GT(changed_in(*b, *l, Box{label.x - 10, label.y - 12, label.w + 20, label.h + 24}), 30);
  const Box title = lists[1].at("title");
  EXPECT_EQ(changed_in(*b, *l, title), 0) << "the title waits for its own prompt";
  EXPECT_GT(changed_in(*l, *t, title), 100);
}

// A double click on a data label while an axis break is open: the chart is
// shown without the break, so the label stands lower than in the chart on
// the slide. The first press takes the label the user sees (and closes the
// break); the double click asks for the label's text, as a double click on
// a label does with no break open.
TEST_F(TextSim, ADoubleClickWhileABreakIsOpenIsForThePartSeen) {
  plv_json::Value doc = plv_json::parse_or(
      slurp(fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/clustered-bar-outlier.json")));
  ASSERT_TRUE(doc.is_object());
  auto& shown = doc["annotations"]["dataLabels"]["visible"];
  for (auto& one : shown) one = true;
  const fs::path broken = root / "outlier-labelled.json", whole = root / "outlier-whole.json";
  std::ofstream(broken) << plv_json::dump(doc);
  doc["axes"]["left"]["breaks"] = plv_json::Value::array();
  std::ofstream(whole) << plv_json::dump(doc);
  // Where the chart without its break, as the open break shows it, puts
  // Berlin's label.
  const auto unbroken = sim_run::shapes_of(
      run("place c1 100 80 " + whole.string() +
          "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\nshapes c1\n"),
      "c1");
  ASSERT_TRUE(unbroken.count("dataLabel-0-0"));
  const Box seen = unbroken.at("dataLabel-0-0");
  const std::string at = std::to_string(seen.x + seen.w / 2) + " " + std::to_string(seen.y + seen.h / 2);
  const std::string out =
      run("place c1 100 80 " + broken.string() +
          "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\nshapes c1\n"
          "click c1 center\nclick c1 axisBreak-0\n"
          "down " + at + " - 1\nup " + at + "\ndown " + at + " - 2\nup " + at +
          "\nwait 300\nprompt\nprompt-cancel\n"
          "key 53\nkey 53\nclick c1 center\ndouble-click c1 dataLabel-0-0\nwait 300\nprompt\n"
          "prompt-cancel\n");
  // The label of the chart on the slide stands elsewhere.
  const auto placed = sim_run::shapes_of(out, "c1");
  ASSERT_TRUE(placed.count("dataLabel-0-0")) << out;
  EXPECT_GT(std::fabs(placed.at("dataLabel-0-0").y - seen.y), 20) << out;
  const auto opened = lines_of(out, "prompt open ");
  EXPECT_EQ(opened, (std::vector<std::string>{"prompt open 1 title=Label text",
                                              "prompt open 2 title=Label text"}))
      << out;
}

}  // namespace text_sim_test
