// The toolbar card's popups in the simulated PowerPoint with the real
// library and helper: a user opens a button's choice list, its colour
// swatch panel and a panel of controls with a list over it, moves in them
// with the pointer and the keys and picks; each pick is one chart write,
// and the custom colour comes from the system colour panel.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "plvmac_sim/render.h"
#include "sim_run.h"

namespace toolbar_popups_sim_test {

namespace fs = std::filesystem;
using sim_run::slurp;

class ToolbarPopupsSim : public ::testing::Test, protected sim_run::Home {
 protected:
  ToolbarPopupsSim() : Home("/tmp/plvq-") {}
  std::string run(const std::string& body) { return sim_run::run_attached(root, body); }
  std::string place() {
    const fs::path example = fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/stacked-bar-revenue.json");
    return "place c1 100 80 " + example.string() +
           "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\nclick c1 center\nwait 200\n";
  }
  std::string png(const char* name) { return "overlay-png " + (root / name).string() + "\n"; }
  std::optional<plvmac_sim::Image> picture(const char* name) {
    return plvmac_sim::read_png((root / name).string());
  }
};

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Pixels that differ between two pictures of the same size.
long differing(const plvmac_sim::Image& a, const plvmac_sim::Image& b) {
  long n = 0;
  for (int y = 0; y < a.height && y < b.height; ++y)
    for (int x = 0; x < a.width && x < b.width; ++x) n += a.at(x, y) != b.at(x, y);
  return n;
}

// Pixels of a picture close to one colour.
long near_colour(const plvmac_sim::Image& img, std::uint32_t rgb) {
  long n = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const std::uint32_t c = img.at(x, y);
      bool close = true;
      for (int shift = 0; shift < 24; shift += 8) {
        const int d = int((c >> shift) & 0xFF) - int((rgb >> shift) & 0xFF);
        close = close && d > -8 && d < 8;
      }
      n += close;
    }
  return n;
}

// The stroke style's list of line pictures: the arrow keys move its
// highlight, which repaints the popup, and Return writes the chosen style;
// Tab is no list key, so the list closes.
TEST_F(ToolbarPopupsSim, ChoiceListFollowsTheKeysAndWritesTheChosenOption) {
  const std::string out = run(
      place() + "click c1 segment-0-1\nwait 300\ntap card-fillAndStroke.strokeStyle\nwait 300\n" +
      png("list.png") + "cat targets.txt\nkey 125\nkey 125\nwait 200\n" + png("keys.png") +
      "key 36\nwait-log 10000 \"ev\":\"commit\",\"what\":\"popup\"\nwait 300\ncat write.txt\n" +
      "tap card-fillAndStroke.strokeStyle\nwait 300\nkey 48\nwait 200\ncat targets.txt\n");
  const std::string log = slurp(folder / "events.jsonl");
  ASSERT_EQ(out.find("wait-log missing"), std::string::npos) << out << log;
  EXPECT_NE(log.find("\"ev\":\"pop_open\",\"button\":\"fillAndStroke.strokeStyle\""),
            std::string::npos);
  EXPECT_GE(count_of(out, "cat targets.txt pop-list-"), 3u) << out;
  const auto list = picture("list.png"), keys = picture("keys.png");
  ASSERT_TRUE(list && keys);
  EXPECT_GT(differing(*list, *keys), 200) << "the highlight moved";
  EXPECT_EQ(count_of(log, "\"ev\":\"commit\",\"what\":\"popup\""), 1u) << log;
  // After Tab the last target map has no popup in it.
  const std::string last = out.substr(out.rfind("cat targets.txt zoom"));
  EXPECT_EQ(out.rfind("cat targets.txt popup "), out.find("cat targets.txt popup "))
      << "only the first map shows the list";
  EXPECT_EQ(last.find("pop-"), std::string::npos);
}

// The fill's swatch panel: down arrows reach "Custom Color...", Return
// opens the system colour panel at the bar's colour, the colour the user
// sets there is written, and the slide shows it.
TEST_F(ToolbarPopupsSim, SwatchPanelCustomColourComesFromTheColourPanel) {
  const fs::path slide = root / "slide.png";
  std::string keys;
  for (int i = 0; i < 6; ++i) keys += "key 125\n";
  const std::string out = run(
      place() + "click c1 segment-0-1\nwait 300\ntap card-fillAndStroke.fillColor\nwait 300\n" +
      png("swatch.png") + "cat targets.txt\n" + keys + "wait 200\n" + png("custom.png") +
      "colour-panel\nkey 36\nwait 300\ncolour-panel\ncolour-pick #C81E5A\n"
      "wait-log 10000 \"ev\":\"commit\",\"what\":\"custom_colour\"\nwait 300\ncolour-panel\npng " +
      slide.string() +
      "\n"
      // Closed unchanged, the colour panel writes nothing.
      "tap card-fillAndStroke.fillColor\nwait 300\n" +
      keys + "key 36\nwait 300\ncolour-close\nwait 300\n" +
      // The popup's own button only closes it; another card button closes
      // it and opens its own.
      "tap card-fillAndStroke.fillColor\nwait 300\ntap card-fillAndStroke.fillColor\nwait 300\n"
      "tap card-fillAndStroke.fillColor\nwait 300\ntap card-fillAndStroke.strokeStyle\nwait 300\n");
  const std::string log = slurp(folder / "events.jsonl");
  ASSERT_EQ(out.find("wait-log missing"), std::string::npos) << out << log;
  // Three sections: the chart's colours, the theme's six and the standard.
  EXPECT_NE(out.find("cat targets.txt pop-#156082"), std::string::npos) << out;
  EXPECT_NE(out.find("cat targets.txt pop-custom"), std::string::npos);
  const auto swatch = picture("swatch.png"), custom = picture("custom.png");
  ASSERT_TRUE(swatch && custom);
  EXPECT_GT(differing(*swatch, *custom), 200) << "the custom button lights up";
  EXPECT_NE(out.find("colour-panel closed 0"), std::string::npos) << out;
  EXPECT_NE(out.find("colour-panel open #"), std::string::npos) << out;
  EXPECT_NE(out.find("colour-panel closed 1"), std::string::npos) << out;
  EXPECT_NE(
      log.find("\"ev\":\"custom_colour\",\"button\":\"fillAndStroke.fillColor\",\"changed\":1"),
      std::string::npos)
      << log;
  EXPECT_NE(
      log.find("\"ev\":\"custom_colour\",\"button\":\"fillAndStroke.fillColor\",\"changed\":0"),
      std::string::npos)
      << log;
  EXPECT_EQ(count_of(log, "\"ev\":\"commit\",\"what\":\"custom_colour\""), 1u);
  EXPECT_EQ(count_of(log, "\"ev\":\"pop_open\",\"button\":\"fillAndStroke.fillColor\""), 4u)
      << "pressing the open popup's own button opened nothing";
  EXPECT_EQ(count_of(log, "\"ev\":\"pop_open\",\"button\":\"fillAndStroke.strokeStyle\""), 1u);
  const auto pic = plvmac_sim::read_png(slide.string());
  ASSERT_TRUE(pic);
  EXPECT_GT(near_colour(*pic, 0xC81E5A), 500) << "the bar is drawn in the picked colour";
}

// The chart's quick style panel: its font control opens the font list over
// the panel, a font picked there is written, and the panel comes back,
// rebuilt from the changed chart; Escape closes it.
TEST_F(ToolbarPopupsSim, ControlPanelWithAListOverIt) {
  const std::string out = run(
      place() + "click c1 plotArea\nwait 300\ntap card-generalChart.quickStyle\nwait 300\n" +
      png("panel.png") + "cat targets.txt\ntap pop-generalChart.quickStyle.fontFamily\nwait 300\n" +
      png("panel-list.png") + "cat targets.txt\ntap pop-list-Verdana\n" +
      "wait-log 10000 \"ev\":\"commit\",\"what\":\"popup\"\nwait 300\n" + png("after.png") +
      "cat targets.txt\nkey 53\nwait 200\ncat targets.txt\n");
  const std::string log = slurp(folder / "events.jsonl");
  ASSERT_EQ(out.find("wait-log missing"), std::string::npos) << out << log;
  EXPECT_NE(out.find("cat targets.txt pop-generalChart.quickStyle.sizeUp"), std::string::npos);
  // The list's rows join the panel's controls in the second map.
  std::istringstream maps(out);
  std::vector<std::size_t> lists;
  std::size_t rows = 0;
  for (std::string line; std::getline(maps, line);) {
    if (line.rfind("cat targets.txt zoom", 0) == 0) {
      lists.push_back(rows);
      rows = 0;
    }
    rows += line.rfind("cat targets.txt pop-list-", 0) == 0;
  }
  ASSERT_EQ(lists.size(), 4u) << out;
  EXPECT_EQ(lists[0], 0u);
  EXPECT_GE(lists[1], 5u);
  EXPECT_EQ(lists[2], 0u) << "the panel is back alone";
  EXPECT_EQ(count_of(out, "cat targets.txt popup "), 3u) << "Escape closed the panel";
  const auto panel = picture("panel.png"), over = picture("panel-list.png"),
             after = picture("after.png");
  ASSERT_TRUE(panel && over && after);
  EXPECT_GT(differing(*panel, *over), 2000) << "the list is drawn over the panel";
  EXPECT_GT(differing(*over, *after), 2000);
  EXPECT_NE(slurp(folder / "write.txt").find("Verdana"), std::string::npos);
}

// Typed texts: the number format list's first row asks for a format in the
// prompt panel, which is pressed and shows on the labels; a card button
// that takes a text opens the prompt at its current text, and Cancel
// presses nothing.
TEST_F(ToolbarPopupsSim, TypedTextsComeFromThePromptPanel) {
  const std::string out =
      run(place() +
          "test-export set\tannotations.dataLabels.visible\t[true,true,true]\n"
          "wait-log 10000 \"ev\":\"commit\",\"what\":\"set\"\n"
          "click c1 dataLabel-0-1\nwait 300\ntap card-numberFormat.format\nwait 300\n"
          "tap pop-list-Type_a_format\nwait 300\nprompt\nprompt-answer 0.0%\n"
          "wait-log 10000 \"ev\":\"commit\",\"what\":\"press\"\nwait 300\n"
          "click c1 dataLabel-0-1\nwait 300\ntap card-text.labelText\nwait 300\nprompt\n"
          "prompt-cancel\nwait 300\nprompt\n");
  const std::string log = slurp(folder / "events.jsonl");
  ASSERT_EQ(out.find("wait-log missing"), std::string::npos) << out << log;
  EXPECT_NE(out.find("prompt open 1 title=Number format\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\nprompt text=Linked: Data labels\n"), std::string::npos) << out;
  EXPECT_NE(slurp(folder / "write.txt").find("31.0%"), std::string::npos);
  // The label's own text button: a second prompt, cancelled.
  EXPECT_NE(out.find("prompt open 2 title="), std::string::npos) << out;
  EXPECT_EQ(count_of(log, "\"ev\":\"press\""), 1u) << log;
  EXPECT_EQ(out.find("prompt open", out.find("prompt-cancel")), std::string::npos)
      << "no prompt after Cancel";
}

}  // namespace toolbar_popups_sim_test

namespace toolbar_popups_sim_test {

// The entries of the last list a map of targets shows, by name.
std::vector<std::string> list_entries(const std::string& out) {
  std::vector<std::string> maps, entries;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("cat targets.txt zoom", 0) == 0) {
      maps = entries;
      entries.clear();
    }
    constexpr std::string_view kRow = "cat targets.txt pop-list-";
    if (line.rfind(kRow, 0) == 0) {
      const std::string rest = line.substr(kRow.size());
      entries.push_back(rest.substr(0, rest.find(' ')));
    }
  }
  return entries.empty() ? maps : entries;
}

// A person taps a card's value control and picks from what it opens: the
// title card's size value opens the list of sizes (not only its - and +),
// and a data label's number formats are each a format of their own, shown
// once, with "," only ever grouping thousands.
TEST_F(ToolbarPopupsSim, AValueOpensItsListAndEachEntryIsShownOnce) {
  struct Case {
    const char* chart;
    const char* part;
    const char* control;
    const char* pick;     // an entry of the list, by name
    const char* written;  // what the chart's write then holds
  } cases[] = {
      {"stacked-bar-revenue", "title", "wysiwyg.fontSize.value", "18", "\"fontSize\":18"},
      {"combo-labels", "dataLabel-0-1", "numberFormat.format", "340.0", "\"decimalPlaces\":1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.chart) + " " + c.part);
    std::error_code ec;
    fs::remove(folder / "write.txt", ec);
    const fs::path example = fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/" + c.chart + ".json");
    const std::string out =
        run("place c1 100 80 " + example.string() +
            "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\nclick c1 center\nwait 200\n"
            "click c1 " + c.part + "\nwait 300\ntap card-" + c.control + "\nwait 300\n"
            "cat targets.txt\ntap pop-list-" + c.pick +
            "\nwait-log 10000 \"ev\":\"commit\",\"what\":\"popup\"\n");
    const std::string log = slurp(folder / "events.jsonl");
    ASSERT_EQ(out.find("wait-log missing"), std::string::npos) << out << log;
    EXPECT_NE(out.find("tap card-" + std::string(c.control) + " swallow"), std::string::npos) << out;
    const std::vector<std::string> entries = list_entries(out);
    ASSERT_GE(entries.size(), 5u) << "the control opened no list\n" << out;
    std::set<std::string> once(entries.begin(), entries.end());
    EXPECT_EQ(once.size(), entries.size()) << "an entry is shown twice\n" << out;
    for (const std::string& e : entries) {
      const std::size_t comma = e.rfind(',');
      const bool decimal_comma = comma != std::string::npos && e.size() - comma - 1 < 3 &&
                                 comma + 1 < e.size() && std::isdigit(static_cast<unsigned char>(e[comma + 1]));
      EXPECT_FALSE(decimal_comma) << e;
    }
    EXPECT_NE(out.find("tap pop-list-" + std::string(c.pick) + " swallow"), std::string::npos) << out;
    EXPECT_NE(slurp(folder / "write.txt").find(c.written), std::string::npos)
        << slurp(folder / "write.txt").substr(0, 600);
  }
}

}  // namespace toolbar_popups_sim_test
