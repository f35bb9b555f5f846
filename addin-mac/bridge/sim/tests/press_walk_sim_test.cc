// Every button of the floating toolbar on every sample chart, pressed as a
// person presses it in the simulated PowerPoint with the real library and
// helper: the person clicks a part of each kind, presses each button of its
// card (and one option of each list the button opens), looks at the slide,
// takes the press back with Command-Z and brings it again with
// Command-Shift-Z. What the slide shows after each of these must be what it
// showed before, pixel for pixel; a press that leaves nothing to undo must
// leave the slide as it was; the chart the press saved, opened again on a
// slide of its own, must hold the same shapes at the same places; and the
// selection must stay on what the person selected.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "plvmac_sim/render.h"
#include "sim_run.h"

namespace press_walk_sim_test {

namespace fs = std::filesystem;
using sim_run::slurp;

bool starts(const std::string& s, std::string_view p) { return s.rfind(p, 0) == 0; }

// The kind of part an element is, from its id: an axis's own parts keep
// their side ("axisLabel-left"), the others drop their indices
// ("segment-0-1" is a "segment"); empty for elements a person does not
// click on their own (the frame, tick marks, legend swatches, the axes'
// hit bands).
std::string kind_of(const std::string& id) {
  if (id == "frame" || starts(id, "tickMark-") || starts(id, "legendIcon-") || starts(id, "axis:"))
    return "";
  if (starts(id, "axis")) {
    const auto dash = id.rfind('-');
    const bool indexed = dash != std::string::npos && dash + 1 < id.size() &&
                         std::all_of(id.begin() + long(dash) + 1, id.end(),
                                     [](char c) { return c >= '0' && c <= '9'; });
    return indexed ? id.substr(0, dash) : id;
  }
  for (std::size_t i = 0; i + 1 < id.size(); ++i)
    if (id[i] == '-' && id[i + 1] >= '0' && id[i + 1] <= '9') return id.substr(0, i);
  return id;
}

// One block of a "cat targets.txt": the overlay's targets by name, in order.
struct Targets {
  std::vector<std::pair<std::string, std::vector<double>>> entries;
  // The selected parts' keys; "-" for the chart itself, "plotArea" for its
  // plot area (neither a drawn part).
  std::set<std::string> selected;
  std::vector<std::string> names_from(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const auto& [name, box] : entries)
      if (starts(name, prefix)) out.push_back(name.substr(prefix.size()));
    return out;
  }
  bool has(const std::string& name) const {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const auto& e) { return e.first == name; });
  }
};

std::vector<Targets> targets_of(const std::string& out) {
  std::vector<Targets> blocks(1);
  for (const auto& l : sim_run::lines_of(out, "cat targets.txt ")) {
    const std::string rest = l.substr(16);
    if (rest == "end") {
      blocks.emplace_back();
      continue;
    }
    std::istringstream f(rest);
    std::string name;
    f >> name;
    if (name == "parts") {
      for (std::string key; f >> key;) blocks.back().selected.insert(key);
      continue;
    }
    std::vector<double> box;
    for (double v; f >> v;) box.push_back(v);
    blocks.back().entries.emplace_back(name, box);
  }
  blocks.pop_back();
  return blocks;
}

// What "undo-steps" printed each time: the steps there are to undo.
std::vector<long> undo_depths(const std::string& out) {
  std::vector<long> depths;
  for (const auto& l : sim_run::lines_of(out, "undo-steps "))
    depths.push_back(std::atol(l.c_str() + 11));
  return depths;
}

// The chart document of each "cat write.txt" of a run, in order (empty when
// the file held none).
std::vector<std::string> written_documents(const std::string& out) {
  std::vector<std::string> docs;
  std::string doc;
  for (const auto& l : sim_run::lines_of(out, "cat write.txt ")) {
    if (starts(l, "cat write.txt D\t")) doc = l.substr(16);
    if (l == "cat write.txt end") docs.push_back(std::exchange(doc, std::string()));
  }
  return docs;
}

bool same_pixels(const fs::path& a, const fs::path& b) {
  const auto x = plvmac_sim::read_png(a.string()), y = plvmac_sim::read_png(b.string());
  return x && y && x->width == y->width && x->height == y->height && x->px == y->px;
}

// Each chart's shapes in the order PowerPoint holds them, as printed by each
// "shapes" of a run (a name cut at its "#"), with their boxes measured from
// the chart's frame: what the chart looks like wherever it stands.
using Layout = std::vector<std::pair<std::string, std::array<double, 4>>>;
std::vector<std::pair<std::string, Layout>> layouts_of(const std::string& out) {
  std::vector<std::pair<std::string, Layout>> layouts;
  bool open = false;
  for (const auto& l : sim_run::lines_of(out, "shape")) {
    std::istringstream f(l);
    std::string word, chart, name;
    std::array<double, 4> box{};
    if (!(f >> word >> chart >> name)) continue;
    if (word == "shapes") {
      open = false;
      continue;
    }
    if (word != "shape" || !(f >> box[0] >> box[1] >> box[2] >> box[3])) continue;
    if (!open) layouts.emplace_back(chart, Layout{});
    open = true;
    layouts.back().second.emplace_back(name.substr(0, name.find('#')), box);
  }
  for (auto& [chart, layout] : layouts) {
    const auto frame = std::find_if(layout.begin(), layout.end(),
                                    [](const auto& s) { return s.first == "frame"; });
    if (frame == layout.end()) continue;
    const auto origin = frame->second;
    for (auto& [name, box] : layout) box[0] -= origin[0], box[1] -= origin[1];
  }
  return layouts;
}

// Whether two layouts hold the same shapes in the same order, each within a
// thousandth of a point of the other (the shape lines round places to the
// ten-thousandth, from wherever the chart stands).
bool same_layout(const Layout& a, const Layout& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].first != b[i].first) return false;
    for (std::size_t k = 0; k < 4; ++k)
      if (std::fabs(a[i].second[k] - b[i].second[k]) > 1e-3) return false;
  }
  return true;
}

// One press: the part clicked, the card's button, and the option chosen in
// the list it opens (empty for a button that acts at once).
struct Press {
  std::string part, button, option;
  std::string name() const { return part + " " + button + (option.empty() ? "" : " " + option); }
};

// The option a person picks from a list: the last one that is a choice of
// its own (the first is often what the chart already shows). A custom
// colour opens the system's colour panel and "Type a format..." a prompt:
// those are other tests' business.
std::string option_of(const std::vector<std::string>& entries) {
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (*it != "custom" && !starts(*it, "list-Type_a_format")) return *it;
  return {};
}

// The desks tally one at a time.
std::mutex& mutex() {
  static std::mutex m;
  return m;
}

struct Tally {
  long presses = 0, stepped = 0, reopened = 0;
  std::set<std::string> buttons;
};

// The person's own change in PowerPoint before each press: a step of its own
// on the undo stack, so that the Command-Z after a press that made no step
// takes back that one, not the chart's insertion.
constexpr const char* kOtherChange = "D\t{}\nI\tother\nM\tdiff\n";

void walk(const fs::path& chart, const sim_run::Home& home, Tally& tally) {
  const std::string name = chart.stem().string();
  const std::string place = "place c1 100 80 " + chart.string() +
                            "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n";
  // The parts of each kind the person clicks: the first drawn of each.
  const std::string first = sim_run::run_attached(home.root, place + "parts c1\n");
  std::vector<std::string> parts;
  std::set<std::string> kinds;
  for (const auto& l : sim_run::lines_of(first, "part c1 ")) {
    std::istringstream f(l.substr(8));
    std::string id;
    f >> id;
    const std::string kind = kind_of(id);
    if (!kind.empty() && kinds.insert(kind).second) parts.push_back(id);
  }
  ASSERT_FALSE(parts.empty()) << name << first;
  // Each part's card; parts that show the same card are pressed once.
  std::string steps;
  for (const auto& p : parts)
    steps += "key 53\nkey 53\nclick c1 " + p + "\nwait 80\ncat targets.txt\n";
  const auto cards = targets_of(sim_run::run_attached(home.root, place + steps));
  ASSERT_EQ(cards.size(), parts.size()) << name;
  std::vector<std::pair<std::string, std::vector<std::string>>> shown;
  std::set<std::vector<std::string>> seen;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    auto buttons = cards[i].names_from("card-");
    if (!buttons.empty() && seen.insert(buttons).second) shown.emplace_back(parts[i], buttons);
  }
  ASSERT_FALSE(shown.empty()) << name;
  // What each button opens: the entries of its list, when it opens one.
  const fs::path other = home.root / "other.txt";
  std::ofstream(other) << kOtherChange;
  const std::string other_change = "write " + other.string() + "\n";
  steps.clear();
  std::vector<Press> presses;
  for (const auto& [part, buttons] : shown)
    for (const auto& b : buttons) {
      steps += other_change + "key 53\nkey 53\nclick c1 " + part + "\nwait 60\ntap card-" + b +
               "\nwait 100\ncat targets.txt\nkey 53\nundo\nwait 60\n";
      presses.push_back(Press{part, b, {}});
    }
  const auto opened = targets_of(sim_run::run_attached(home.root, place + steps));
  ASSERT_EQ(opened.size(), presses.size()) << name;
  std::vector<Press> walked;
  for (std::size_t i = 0; i < presses.size(); ++i) {
    const auto entries = opened[i].names_from("pop-");
    if (entries.empty()) {
      walked.push_back(presses[i]);
    } else if (const std::string o = option_of(entries); !o.empty()) {
      walked.push_back(Press{presses[i].part, presses[i].button, o});
    }
  }
  // The presses, each with its pictures: before, after, undone and redone.
  const fs::path pics = home.root / ("pics-" + name);
  fs::create_directories(pics);
  auto pic = [&](std::size_t n, const char* what) {
    return pics / (std::to_string(n) + what + ".png");
  };
  steps.clear();
  for (std::size_t n = 0; n < walked.size(); ++n) {
    const Press& p = walked[n];
    steps += other_change + "key 53\nkey 53\nclick c1 " + p.part +
             "\nwait 60\ncat targets.txt\npng " + pic(n, "b").string() + "\nundo-steps\ntap card-" +
             p.button + "\nwait 100\n";
    if (!p.option.empty()) steps += "tap pop-" + p.option + "\nwait 100\n";
    steps += "png " + pic(n, "a").string() +
             "\ncat write.txt\ncat targets.txt\nshapes c1\nundo-steps\nundo\nwait 80\npng " +
             pic(n, "u").string() + "\nredo\nwait 80\npng " + pic(n, "r").string() +
             "\nundo\nwait 60\n";
  }
  const std::string out = sim_run::run_attached(home.root, place + steps);
  const auto seen_targets = targets_of(out);
  const auto depths = undo_depths(out);
  const auto docs = written_documents(out);
  ASSERT_EQ(seen_targets.size(), 2 * walked.size()) << name;
  ASSERT_EQ(depths.size(), 2 * walked.size()) << name;
  ASSERT_EQ(docs.size(), walked.size()) << name;

  const auto pressed = layouts_of(out);
  ASSERT_EQ(pressed.size(), walked.size()) << name;

  // The saved chart of each press that made a step, opened again on a slide
  // of its own: its shapes where the pressed chart's are.
  std::vector<std::size_t> stepped;
  std::string opening;
  for (std::size_t n = 0; n < walked.size(); ++n) {
    if (depths[2 * n + 1] == depths[2 * n] || docs[n].empty()) continue;
    stepped.push_back(n);
    const fs::path doc = pics / (std::to_string(n) + ".json");
    std::ofstream(doc) << docs[n];
    opening += "new-slide\nplace k" + std::to_string(n) + " 100 80 " + doc.string() + "\nshapes k" +
               std::to_string(n) + "\n";
  }
  const std::string reopened_out = sim_run::run_attached(home.root, opening);
  EXPECT_EQ(reopened_out.find("refused"), std::string::npos) << name << reopened_out;
  std::map<std::size_t, Layout> reopened;
  for (auto& [chart, layout] : layouts_of(reopened_out))
    reopened[std::stoul(chart.substr(1))] = std::move(layout);

  std::lock_guard lock(mutex());
  for (std::size_t n = 0; n < walked.size(); ++n) {
    const Press& p = walked[n];
    const std::string what = name + ": " + p.name();
    const bool step = depths[2 * n + 1] != depths[2 * n];
    ++tally.presses;
    tally.buttons.insert(p.button);
    if (!step) {
      // A press that leaves nothing to undo changed nothing on the slide.
      EXPECT_TRUE(same_pixels(pic(n, "b"), pic(n, "a")))
          << what << ": the slide changed, with no step to undo";
      continue;
    }
    ++tally.stepped;
    EXPECT_EQ(depths[2 * n + 1], depths[2 * n] + 1) << what << ": one press, one step";
    EXPECT_TRUE(same_pixels(pic(n, "b"), pic(n, "u"))) << what << ": the undo left another picture";
    EXPECT_TRUE(same_pixels(pic(n, "a"), pic(n, "r"))) << what << ": the redo left another picture";
    if (std::find(stepped.begin(), stepped.end(), n) != stepped.end()) {
      ++tally.reopened;
      EXPECT_TRUE(reopened.count(n) && same_layout(pressed[n].second, reopened[n]))
          << what << ": the saved chart opens looking otherwise";
    }
    // The selection stays on the parts the person selected while they are
    // still drawn (it may take in parts the press drew anew, as a region's
    // new border or an axis's new ticks).
    const Targets& before = seen_targets[2 * n];
    const Targets& after = seen_targets[2 * n + 1];
    const bool all_drawn =
        std::all_of(before.selected.begin(), before.selected.end(),
                    [&](const std::string& k) { return k == "-" || k == "plotArea" || after.has(k); });
    // (An axis moved to the other side gives its parts the names of that
    // side; ToolbarSim follows that selection.)
    if (all_drawn && !starts(p.button, "axisLine.axisPosition.")) {
      EXPECT_TRUE(std::includes(after.selected.begin(), after.selected.end(),
                                before.selected.begin(), before.selected.end()))
          << what << ": the selection moved to " << testing::PrintToString(after.selected);
    }
  }
}

// Every sample walked by people at desks of their own, each with a home, a
// PowerPoint and a helper of their own: every `shares`-th sample from the
// `share`-th.
Tally walk_share(std::size_t share, std::size_t shares) {
  const std::vector<fs::path> charts = sim_run::sample_charts();
  EXPECT_GE(charts.size(), 20u);
  std::vector<fs::path> mine;
  for (std::size_t i = share; i < charts.size(); i += shares) mine.push_back(charts[i]);
  // A run of the simulator mostly waits for the pointer's pauses, so three
  // desks walk side by side.
  constexpr std::size_t kDesks = 3;
  std::vector<Tally> desk(kDesks);
  std::vector<std::thread> desks;
  for (std::size_t d = 0; d < kDesks; ++d)
    desks.emplace_back([&, d] {
      const sim_run::Home home("/tmp/plvpw" + std::to_string(share) + std::to_string(d) + "-");
      for (std::size_t i = d; i < mine.size(); i += kDesks) walk(mine[i], home, desk[d]);
    });
  for (auto& t : desks) t.join();
  Tally all;
  for (const auto& t : desk) {
    all.presses += t.presses;
    all.stepped += t.stepped;
    all.reopened += t.reopened;
    all.buttons.insert(t.buttons.begin(), t.buttons.end());
  }
  return all;
}

void expect_walked(const Tally& t) {
  // Most presses change the chart; each of those was opened again.
  EXPECT_GT(t.presses, 150);
  EXPECT_GT(t.stepped * 3, t.presses * 2);
  EXPECT_EQ(t.reopened, t.stepped);
  for (const char* b : {"fillAndStroke.fillColor", "text.bold", "numberFormat.format",
                        "generalChart.chartType", "legend.reverseOrder", "axisLine.lineWidth"})
    EXPECT_TRUE(t.buttons.count(b)) << b;
}

// A third of the samples to a test, so each ends in a few minutes.
TEST(PressWalkSimA, EveryButtonOfTheFirstThirdOfTheSamplesUndoesRedoesAndSavesWhatItShows) {
  expect_walked(walk_share(0, 3));
}

TEST(PressWalkSimB, EveryButtonOfTheSecondThirdOfTheSamplesUndoesRedoesAndSavesWhatItShows) {
  expect_walked(walk_share(1, 3));
}

TEST(PressWalkSimC, EveryButtonOfTheLastThirdOfTheSamplesUndoesRedoesAndSavesWhatItShows) {
  expect_walked(walk_share(2, 3));
}

}  // namespace press_walk_sim_test
