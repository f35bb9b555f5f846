// Every sample chart and every kind of part it has, as a new user tries them
// in the simulated PowerPoint with the real library and helper: the pointer
// moves onto the part and a left click selects it, its card holding a
// control to use; the right button then opens its menu, with a row to
// choose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui/menu_model/menu.h"
#include "plv_pptx_ui/platform.h"
#include "sim_run.h"

namespace walk_sim_test {

namespace fs = std::filesystem;
using plv_json::Value;
using sim_run::Box;
using sim_run::slurp;

// One part to try: its kind as a user names it, its element id and the
// slide point the pointer goes to.
struct Part {
  std::string kind, id;
  double x = 0, y = 0;
};

bool starts(const std::string& s, std::string_view p) { return s.rfind(p, 0) == 0; }
bool ends(const std::string& s, std::string_view p) {
  return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

// The kind of part an element is, as a user sees it, from its id; empty for
// elements that are not tried on their own (frames, leaders, tick marks).
std::string kind_of(const std::string& id) {
  if (starts(id, "segment-")) return "bar";
  if (starts(id, "totalLabel-")) return "total";
  if (starts(id, "dataLabel-") || starts(id, "seriesLabel-")) return "data label";
  if (starts(id, "axisLabel-")) return "axis label";
  if (starts(id, "axisLine-")) return "axis";
  if (starts(id, "axisTitle-")) return "axis title";
  if (id == "title" || id == "subtitle" || id == "footnote") return id;
  if (starts(id, "textBox-")) return "text box";
  if (starts(id, "legendText-")) return "legend";
  if (starts(id, "annotation-")) {
    if (id.find("-pill") != std::string::npos || id.find("-text") != std::string::npos)
      return "annotation label";
    if (ends(id, "-line")) return "annotation";
    return "";
  }
  if (starts(id, "shaded-region-") && ends(id, "-body")) return "annotation";
  if (starts(id, "line-")) return "line";
  if (starts(id, "point-") || starts(id, "linePoint-")) return "point";
  if (starts(id, "slice-")) return "slice";
  return "";
}

// Kinds drawn as parts of a shape of several (a series' bars, a line's
// points), which are tried where the helper says they are; the others need
// a shape of their own on the slide (a hidden label has none).
bool merged(const std::string& kind) {
  return kind == "bar" || kind == "line" || kind == "point" || kind == "slice" ||
         kind == "annotation";
}

bool inside(const Box& b, double x, double y) {
  return x >= b.x && x <= b.x + b.w && y >= b.y && y <= b.y + b.h;
}

// The parts to try on a chart: for each kind, the first drawn element whose
// point no other part drawn after it covers. A stroke's point is a quarter
// of the way along its first segment (from the chart's scene, placed by the
// element's box), the others' the middle of their box; the bars' gap is the middle
// between the first two categories' bars.
std::vector<Part> parts_of(const plv_pptx_scene::Scene& scene, const std::vector<std::string>& ids,
                           const std::map<std::string, Box>& at,
                           const std::vector<std::string>& shapes) {
  std::vector<std::string> drawn;
  for (const auto& id : ids) {
    const std::string kind = kind_of(id);
    if (kind.empty() || !at.count(id) || (at.at(id).w <= 0 && at.at(id).h <= 0)) continue;
    if (merged(kind) || std::find(shapes.begin(), shapes.end(), id) != shapes.end())
      drawn.push_back(id);
  }
  // A label over a part: drawn over a bar or a line always, over another
  // label when its shape stands in front.
  std::map<std::string, std::size_t> stacking;
  for (const auto& name : shapes) stacking.emplace(name, stacking.size());
  auto covered = [&](std::size_t i, double x, double y) {
    for (std::size_t j = 0; j < drawn.size(); ++j) {
      if (j == i || merged(kind_of(drawn[j])) || !inside(at.at(drawn[j]), x, y)) continue;
      if (merged(kind_of(drawn[i])) || stacking[drawn[j]] > stacking[drawn[i]]) return true;
    }
    return false;
  };
  std::map<std::string, const plv_pptx_scene::Element*> in_scene;
  for (const auto& e : scene.elements) in_scene[e.id] = &e;
  std::vector<Part> parts;
  std::map<std::string, bool> seen;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const std::string& id = drawn[i];
    const std::string kind = kind_of(id);
    if (seen[kind]) continue;
    const Box& b = at.at(id);
    double x = b.x + b.w / 2, y = b.y + b.h / 2;
    const auto e = in_scene.find(id);
    const bool stroked =
        kind == "line" || kind == "axis" || (kind == "annotation" && !starts(id, "shaded-region-"));
    if (stroked && e != in_scene.end() && e->second->path && e->second->path->size() >= 2) {
      // Scene points to slide points: the element's box gives the offset.
      const double dx = b.x - e->second->bounds.x, dy = b.y - e->second->bounds.y;
      const auto& p0 = (*e->second->path)[0];
      const auto& p1 = (*e->second->path)[1];
      // A quarter of the way: an arrow's label sits on its middle.
      x = dx + p0.x + (p1.x - p0.x) / 4;
      y = dy + p0.y + (p1.y - p0.y) / 4;
    } else if ((!stroked && (b.w < 2 || b.h < 2)) || covered(i, x, y)) {
      continue;
    }
    seen[kind] = true;
    parts.push_back(Part{kind, id, x, y});
  }
  // The gap between the first two categories' bars.
  std::optional<Box> left, right;
  for (const auto& id : drawn) {
    if (!starts(id, "segment-") || !in_scene.count(id) || !in_scene[id]->category) continue;
    const Box& b = at.at(id);
    const auto c = *in_scene[id]->category;
    if (c == 0 && (!left || b.x > left->x)) left = b;
    if (c == 1 && (!right || b.x < right->x)) right = b;
  }
  if (left && right && right->x > left->x + left->w + 4)
    parts.push_back(
        Part{"gap", "-", (left->x + left->w + right->x) / 2,
             std::max(left->y + left->h, right->y + right->h) - std::min(left->h, right->h) / 2});
  return parts;
}

// The "part" lines of a run: the parts' ids in the helper's order and their
// boxes.
std::pair<std::vector<std::string>, std::map<std::string, Box>> boxes_of(const std::string& out) {
  std::pair<std::vector<std::string>, std::map<std::string, Box>> got;
  for (const auto& l : sim_run::lines_of(out, "part c1 ")) {
    std::istringstream f(l.substr(8));
    std::string id;
    Box b;
    if (!(f >> id >> b.x >> b.y >> b.w >> b.h)) continue;
    got.first.push_back(id);
    got.second[id] = b;
  }
  return got;
}

// A member of a log record as its text: "key":"…" gives …, "ops":12 gives 12.
std::string member(const std::string& record, const std::string& name) {
  const std::string head = "\"" + name + "\":";
  const auto at = record.find(head);
  if (at == std::string::npos) return {};
  std::size_t from = at + head.size();
  if (from < record.size() && record[from] == '"') {
    const auto end = record.find('"', from + 1);
    return record.substr(from + 1, end - from - 1);
  }
  const auto end = record.find_first_of(",}", from);
  return record.substr(from, end - from);
}

// Whether the chart's menu for the element (none: the chart's own) has a row
// a user can choose.
bool has_enabled_row(const Value& document, const plv_pptx_scene::Scene& scene,
                     const std::optional<std::string>& key) {
  const auto menu =
      plv_pptx_ui::menu_model::menu_for_all_at(document, scene, key, {}, 0, std::nullopt);
  for (const auto& entry : menu.entries) {
    const Value* enabled = plv_json::find(entry.item, "enabled");
    const Value* header = plv_json::find(entry.item, "header");
    if (enabled && enabled->is_boolean() && enabled->get<bool>() &&
        !(header && header->is_boolean()))
      return true;
  }
  return false;
}

// Tries every kind of part of one chart in a run of the simulator of its
// own, counting the kinds it tried.
// `before`: what the user does to the chart before trying its parts.
// What the users at the desks found: the kinds of part tried and, for each
// sample and part, the element whose menu the right press opened.
struct Walked {
  std::map<std::string, int> kinds;
  std::map<std::string, std::string> keys;
};

void walk(const fs::path& chart, const sim_run::Home& home, Walked& walked,
          const std::string& before) {
  const std::string place = "place c1 100 80 " + chart.string() + "\n" +
                            "select-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n" + before;
  const std::string first = sim_run::run_attached(home.root, place + "parts c1\nshapes c1\n");
  const auto [ids, at] = boxes_of(first);
  ASSERT_FALSE(at.empty()) << chart << first;
  // The slide's shapes back to front, a name cut at its "#".
  std::vector<std::string> shapes;
  for (const auto& l : sim_run::lines_of(first, "shape c1 ")) {
    std::istringstream f(l.substr(9));
    std::string name;
    f >> name;
    shapes.push_back(name.substr(0, name.find('#')));
  }
  const Value document = plv_json::must_parse(slurp(chart));
  // The chart model is asked from one desk at a time.
  static std::mutex model;
  std::unique_lock lock(model);
  auto laid = plv_pptx_ui::platform::layout(document);
  ASSERT_TRUE(std::holds_alternative<plv_pptx_scene::Scene>(laid));
  const auto& scene = std::get<plv_pptx_scene::Scene>(laid);
  const auto parts = parts_of(scene, ids, at, shapes);
  ASSERT_FALSE(parts.empty());

  lock.unlock();

  std::string steps;
  for (const Part& p : parts) {
    const std::string xy = std::to_string(p.x) + " " + std::to_string(p.y);
    // Escape leaves the chart's own card; the pointer goes onto the part,
    // clicks it, and presses the right button there.
    steps += "key 53\nmove " + xy + "\ndown " + xy + "\nup " + xy + "\nwait 100\nmove " + xy +
             "\nright-down " + xy + "\nright-up " + xy +
             "\nwait-log 10000 \"ev\":\"popup\"\nkey 53\n";
  }
  std::error_code ec;
  fs::remove(home.folder / "events.jsonl", ec);
  const std::string out =
      sim_run::run_attached(home.root, place + "click c1 outside-left\n" + steps);
  const std::string log = slurp(home.folder / "events.jsonl");
  EXPECT_EQ(out.find("wait-log missing"), std::string::npos) << out;
  // The log's records in order: each right press, the card the click
  // before it left, the popup after it.
  std::vector<std::string> rights, cards, popups;
  std::string card;
  bool waiting = false;
  for (const auto& r : sim_run::lines_of(log, "")) {
    if (r.find("\"ev\":\"card\"") != std::string::npos) card = r;
    if (r.find("\"ev\":\"shared_right\"") != std::string::npos) {
      if (waiting) popups.emplace_back();
      rights.push_back(r);
      cards.push_back(card);
      waiting = true;
    }
    if (waiting && r.find("\"ev\":\"popup\",") != std::string::npos) {
      popups.push_back(r);
      waiting = false;
    }
  }
  if (waiting) popups.emplace_back();
  ASSERT_EQ(rights.size(), parts.size()) << chart << log;
  lock.lock();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Part& p = parts[i];
    ++walked.kinds[p.kind];
    const std::string what = chart.filename().string() + ": " + p.kind + " " + p.id;
    EXPECT_EQ(member(rights[i], "taken"), "1") << what << ": " << rights[i];
    EXPECT_EQ(member(rights[i], "menu"), "1") << what << ": " << rights[i];
    EXPECT_NE(member(popups[i], "ops"), "") << what << ": no menu drawn";
    EXPECT_NE(member(popups[i], "ops"), "0") << what << ": no menu drawn";
    const std::string key = member(rights[i], "key");
    walked.keys[chart.filename().string() + " " + p.id] = key;
    EXPECT_TRUE(has_enabled_row(document, scene,
                                key == "-" || key.empty() ? std::nullopt : std::optional(key)))
        << what << ": the menu of " << key << " has no row to choose";
    EXPECT_NE(member(cards[i], "live"), "") << what << ": " << cards[i] << " " << rights[i];
  }
}

// Every sample walked by users at desks of their own, each with a home, a
// PowerPoint and a helper of their own; `desk_name` keeps one walk's homes
// apart from another's.
Walked walk_all(const std::string& before, const std::string& desk_name) {
  const std::vector<fs::path> charts = sim_run::sample_charts();
  EXPECT_GE(charts.size(), 20u);
  // A run of the simulator mostly waits (the helper's start, the pointer's
  // pauses), so the walks go on side by side, three desks each.
  constexpr std::size_t kDesks = 3;
  std::vector<Walked> desk(kDesks);
  std::vector<std::thread> desks;
  for (std::size_t d = 0; d < kDesks; ++d)
    desks.emplace_back([&, d] {
      const sim_run::Home home("/tmp/plvw" + desk_name + std::to_string(d) + "-");
      for (std::size_t i = d; i < charts.size(); i += kDesks)
        walk(charts[i], home, desk[d], before);
    });
  for (auto& t : desks) t.join();
  Walked all;
  for (const auto& one : desk) {
    for (const auto& [kind, n] : one.kinds) all.kinds[kind] += n;
    all.keys.insert(one.keys.begin(), one.keys.end());
  }
  return all;
}

// What the user does to a placed chart before trying its parts again: drags
// it by its background 30 points right and 20 down (PowerPoint moves its
// shapes, the parts' places go along); zooms the slide to 80 % and scrolls it
// on a screen of twice the pixels; drags its bottom-right corner 60 points
// right and 40 down (the chart is laid out again at its new size).
struct After {
  const char* name;
  std::string steps;
  bool strokes;  // whether a stroke's point, taken from the first layout, still holds
};
const std::vector<After>& afters() {
  static const std::vector<After> all = {
      {"moved",
       "click c1 inside-top-right\n"
       "down 690 90\ndrag 700 95\ndrag 710 100\ndrag 720 110\nup 720 110\n"
       "wait-log 10000 \"ev\":\"commit\",\"what\":\"move\"\n",
       true},
      {"zoomed", "backing 2\nzoom 0.8\npan 25 -15\nwait 100\n", true},
      {"resized",
       "select-until 30000 c1 -- \"ev\":\"sel\",\"on\":1\ngrab corner_BottomRight 60 40\n"
       "wait-log 10000 \"ev\":\"commit\"\n",
       false},
  };
  return all;
}

// The walks of the charts as placed (first) and after each of afters(), all
// made once for the tests of this program, side by side.
const std::vector<Walked>& walks() {
  static const std::vector<Walked> once = [] {
    std::vector<Walked> out(1 + afters().size());
    std::vector<std::thread> users;
    users.emplace_back([&out] { out[0] = walk_all("", "p"); });
    for (std::size_t i = 0; i < afters().size(); ++i)
      users.emplace_back([&out, i] { out[i + 1] = walk_all(afters()[i].steps, std::to_string(i)); });
    for (auto& t : users) t.join();
    return out;
  }();
  return once;
}

TEST(WalkSim, EveryPartOfEverySampleHasAMenuAndALiveCard) {
  const auto& kinds_tried = walks()[0].kinds;
  // The samples between them have every kind of part but an axis title
  // (none shows one).
  for (const char* kind :
       {"bar", "total", "data label", "axis", "axis label", "title", "text box", "legend",
        "annotation", "annotation label", "gap", "line", "point", "slice"})
    EXPECT_GT(kinds_tried.count(kind) ? kinds_tried.at(kind) : 0, 0) << kind;
}

// The same after each of afters(): each part whose own menu opened where the
// chart was placed opens it again, pressed where it is drawn now. (A point
// taken from a part's box may lie on another part, such as a pie's middle;
// those are not compared. After a resize a stroke's point, taken from the
// chart's layout at its first size, is not either.)
TEST(WalkSim, EveryPartOfEverySampleOpensItsOwnMenuWhenMovedZoomedOrResized) {
  const Walked& placed = walks()[0];
  for (std::size_t i = 0; i < afters().size(); ++i) {
    const After& c = afters()[i];
    const Walked& now = walks()[i + 1];
    EXPECT_EQ(now.kinds, placed.kinds) << c.name;
    ASSERT_EQ(now.keys.size(), placed.keys.size()) << c.name;
    std::size_t compared = 0;
    for (const auto& [part, key] : placed.keys) {
      const std::string kind = kind_of(key);
      const bool stroked = kind == "line" || kind == "axis" ||
                           (kind == "annotation" && !starts(key, "shaded-region-"));
      if (!ends(part, " " + key) || (stroked && !c.strokes)) continue;
      ++compared;
      const auto it = now.keys.find(part);
      ASSERT_NE(it, now.keys.end()) << c.name << ": " << part;
      EXPECT_EQ(it->second, key) << c.name << ": " << part;
    }
    EXPECT_GT(compared, 60u) << c.name;
  }
}

}  // namespace walk_sim_test
