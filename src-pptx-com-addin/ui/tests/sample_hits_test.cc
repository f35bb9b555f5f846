// Which part of a sample chart answers a point, with every gridline shown
// and as the samples come: the part painted on top. The expected key of each
// point comes from the scene's painting order and the parts' shapes alone
// (the last placed element whose shape holds the point), never from the
// ranking of the hit test; the points are chosen where a gridline runs
// behind one bar, area, label or text box, and on gridlines in the open
// plot. With every label shown, a label painted over another part answers
// there too, and so does a text box laid over the plot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_engine/chart/scene_layers.h"
#include "plv_pptx_ui/overlay/geom/geom.h"
#include "plv_pptx_ui/overlay/geom/hit.h"
#include "plv_pptx_ui/platform.h"

namespace sample_hits_test {

namespace fs = std::filesystem;
namespace og = plv_pptx_ui::overlay_geom;
using plv_json::Value;
using plv_pptx_scene::ElementKind;

Value sample(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return plv_json::must_parse(text.str());
}

// The sample charts, in name order.
std::vector<fs::path> sample_files() {
  std::vector<fs::path> files;
  for (const auto& f : fs::directory_iterator(fs::path(PLV_SOURCE_DIR) / "examples"))
    if (f.path().extension() == ".json") files.push_back(f.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Every axis's gridlines shown, no per-tick override left to hide one.
Value all_gridlines(Value document) {
  for (const char* side : {"left", "right", "top", "bottom"}) {
    Value& axis = document["axes"][side];
    if (!axis.is_object()) continue;
    Value& g = axis["gridlines"];
    if (!g.is_object()) g = Value::object();
    g["visible"] = true;
    g.erase("overrides");
  }
  return document;
}

// A text box across the middle of the plot, where gridlines run behind it.
Value with_text_box(Value document) {
  Value box = plv_json::must_parse(
      R"({"id":"note","type":"text","visible":true,"x":0,"y":0,"leftXPercentage":0.3,
          "topYPercentage":0.45,"width":220,"fontFamily":"Arial","fontSize":14,
          "fontColor":"#000000","fontWeight":"normal","fontStyle":"normal",
          "textDecoration":"none","backgroundColor":"#ffffff","textAlign":"left",
          "positionRelativeTo":"drawableChartArea","shiftDirection":"shiftDown",
          "movable":true,"deletable":true,"text":"A note laid over the plot"})");
  if (!document["multilines"].is_array()) document["multilines"] = Value::array();
  document["multilines"].push_back(std::move(box));
  return document;
}

// The family of part a point lies in, for the table's rows.
std::string family(const og::Placed& p) {
  if (p.kind == ElementKind::Gridline) return "open plot";
  if (p.kind == ElementKind::Segment) return "bar";
  if (p.id.starts_with("area-")) return "area";
  if (p.id.starts_with("dataLabel") || p.id.starts_with("totalLabel-")) return "label";
  if (p.id.starts_with("textBox-")) return "text box";
  return "other";
}

struct Case {
  std::string chart, state;
  std::string where;  // the family of the part on top
  double x = 0, y = 0;
  std::string key;
};

// The key of the part painted on top at the point: the last element of the
// placed list (the scene's painting order) whose shape holds it; with the
// number of elements other than gridlines that hold it.
std::pair<std::string, int> on_top(const std::vector<og::Placed>& placed, double x, double y) {
  std::string key;
  int others = 0;
  for (const auto& e : placed) {
    if (e.id == "frame" || !og::shape_hit(e, x, y)) continue;
    key = e.id;
    others += e.kind != ElementKind::Gridline;
  }
  return {key, others};
}

// The last part other than the frame and the gridlines painted before
// `over` whose shape holds the point; null when none.
const og::Placed* painted_under(const std::vector<og::Placed>& placed, const og::Placed& over,
                                double x, double y) {
  const og::Placed* under = nullptr;
  for (const auto& e : placed) {
    if (&e == &over) break;
    if (e.id != "frame" && e.kind != ElementKind::Gridline && og::shape_hit(e, x, y)) under = &e;
  }
  return under;
}

// Points on each gridline: where it runs behind one part (the middle of the
// stretch the two share) and, along its length, where nothing covers it.
std::vector<Case> cases_of(const std::string& chart, const std::string& state,
                           const std::vector<og::Placed>& placed) {
  std::vector<Case> out;
  std::map<std::string, int> open_per_line;
  auto add = [&](double x, double y, const og::Placed* part) {
    const auto [key, others] = on_top(placed, x, y);
    if (key.empty()) return;
    if (part) {
      // Exactly the gridlines and this part hold the point.
      if (others != 1) return;
      out.push_back({chart, state, family(*part), x, y, key});
    } else if (others == 0) {
      out.push_back({chart, state, "open plot", x, y, key});
    }
  };
  for (const auto& g : placed) {
    if (g.kind != ElementKind::Gridline) continue;
    const auto& gb = g.bounds;
    const bool upright = std::fabs(gb.w) < std::fabs(gb.h);
    const double at = upright ? gb.x + gb.w / 2 : gb.y + gb.h / 2;
    const double from = upright ? gb.y : gb.x;
    const double to = from + (upright ? gb.h : gb.w);
    for (const auto& p : placed) {
      if (family(p) == "other" || family(p) == "open plot") continue;
      const auto& b = p.bounds;
      // The part must reach at least 3 past the gridline on both sides, so
      // the point is inside it, not on its edge.
      const double lo = upright ? b.x : b.y, hi = lo + (upright ? b.w : b.h);
      if (at < lo + 3 || at > hi - 3) continue;
      const double s0 = std::max(from, upright ? b.y : b.x) + 3;
      const double s1 = std::min(to, (upright ? b.y + b.h : b.x + b.w)) - 3;
      if (s1 <= s0) continue;
      if (p.hit_area) {
        // An area's outline is not its box: walk the shared stretch for the
        // first point inside the shape.
        for (int k = 1; k < 16; ++k) {
          const double s = s0 + (s1 - s0) * k / 16;
          const double x = upright ? at : s, y = upright ? s : at;
          if (!og::shape_hit(p, x, y)) continue;
          add(x, y, &p);
          break;
        }
      } else {
        const double s = (s0 + s1) / 2;
        add(upright ? at : s, upright ? s : at, &p);
      }
    }
    for (int k = 1; k < 8; ++k) {
      const double s = from + (to - from) * k / 8;
      add(upright ? at : s, upright ? s : at, nullptr);
    }
  }
  return out;
}

TEST(SampleHits, ThePartPaintedOnTopAnswersAndAGridlineOnlyWhereNothingCoversIt) {
  std::vector<Case> cases;
  std::map<std::string, std::vector<og::Placed>> charts;  // by chart and state
  const std::vector<fs::path> files = sample_files();
  ASSERT_GE(files.size(), 20u);
  for (const auto& file : files) {
    const std::string chart = file.stem().string();
    const Value plain = sample(file);
    const Value documents[] = {plain, all_gridlines(plain), with_text_box(all_gridlines(plain))};
    const char* states[] = {"as it comes", "all gridlines", "all gridlines and a text box"};
    for (std::size_t s = 0; s < std::size(states); ++s) {
      auto laid = plv_pptx_ui::platform::layout(documents[s]);
      ASSERT_TRUE(std::holds_alternative<plv_pptx_scene::Scene>(laid)) << chart << " " << states[s];
      auto placed = og::place(std::get<plv_pptx_scene::Scene>(laid), 0, 0);
      for (auto& c : cases_of(chart, states[s], placed)) cases.push_back(std::move(c));
      charts[chart + ", " + states[s]] = std::move(placed);
    }
  }
  // The table reaches every kind of part the hit test must not lose to a
  // gridline behind it.
  std::map<std::string, int> rows;
  for (const auto& c : cases) ++rows[c.where];
  for (const char* where : {"bar", "area", "label", "text box", "open plot"})
    EXPECT_GT(rows[where], 0) << "no point in a " << where << " over a gridline";

  std::map<std::string, int> wrong;
  for (const auto& c : cases) {
    const std::string row = c.chart + ", " + c.state;
    const og::Placed* hit = og::hit_test(charts.at(row), c.x, c.y);
    const std::string got = hit ? hit->id : "<none>";
    if (got == c.key) continue;
    if (++wrong[row + ", " + c.where] <= 2)
      ADD_FAILURE() << row << ", a point in a " << c.where << " at (" << c.x << ", " << c.y
                    << "): " << got << " answers, " << c.key << " is on top";
  }
  for (const auto& [row, n] : wrong) ADD_FAILURE() << row << ": " << n << " points answer wrong";
}

// Every series' data labels shown, as "Show data labels" leaves them.
Value all_labels(Value document) {
  Value& visible = document["annotations"]["dataLabels"]["visible"];
  if (visible.is_array())
    for (auto& v : visible) v = true;
  return document;
}

// With every sample's labels shown, the middle of each label that is painted
// over another part (a bar it sits in, a bubble it is written inside), with
// nothing painted over the label there, answers the label.
TEST(SampleHits, ALabelPaintedOverAnotherPartAnswersAtItsMiddle) {
  const std::vector<fs::path> files = sample_files();
  std::map<std::string, int> covered;  // by kind of part under the label
  for (const auto& file : files) {
    const std::string chart = file.stem().string();
    auto laid = plv_pptx_ui::platform::layout(all_labels(sample(file)));
    ASSERT_TRUE(std::holds_alternative<plv_pptx_scene::Scene>(laid)) << chart;
    const auto placed = og::place(std::get<plv_pptx_scene::Scene>(laid), 0, 0);
    for (const auto& label : placed) {
      if (!label.id.starts_with("dataLabel-") && !label.id.starts_with("totalLabel-")) continue;
      const double x = label.bounds.x + label.bounds.w / 2, y = label.bounds.y + label.bounds.h / 2;
      if (on_top(placed, x, y).first != label.id) continue;
      const og::Placed* under = painted_under(placed, label, x, y);
      if (!under) continue;
      ++covered[under->kind == ElementKind::Point ? "point" : family(*under)];
      const og::Placed* hit = og::hit_test(placed, x, y);
      EXPECT_EQ(hit ? hit->id : "<none>", label.id)
          << chart << ": the middle of " << label.id << " over " << under->id;
    }
  }
  // The samples reach labels inside bars and inside bubbles.
  EXPECT_GT(covered["bar"], 0);
  EXPECT_GT(covered["point"], 0);
}

// Totals and data labels drawn on a ground of their own (a rounded box
// behind the text): every point of a label's box answers the label, its
// corners included, also over the bar or area beneath it.
TEST(SampleHits, ALabelOnAGroundAnswersInTheCornersOfItsBox) {
  std::map<std::string, int> labels;  // by kind: "total", "data"
  for (const auto& file : sample_files()) {
    const std::string chart = file.stem().string();
    Value document = all_labels(sample(file));
    if (!document["annotations"]["totals"].is_object()) continue;
    document["annotations"]["totals"]["backgroundColor"] = "#FFE699";
    document["annotations"]["dataLabels"]["backgroundColor"] = "#FFE699";
    auto laid = plv_pptx_ui::platform::layout(document);
    ASSERT_TRUE(std::holds_alternative<plv_pptx_scene::Scene>(laid)) << chart;
    const auto& scene = std::get<plv_pptx_scene::Scene>(laid);
    std::set<std::string> grounded;
    for (const auto& e : scene.elements)
      if (e.visible && e.fill && e.corner_pt && *e.corner_pt > 0 &&
          (e.kind == ElementKind::Total || e.kind == ElementKind::DataLabel))
        grounded.insert(e.id);
    const auto placed = og::place(scene, 0, 0);
    for (const auto& label : placed) {
      if (!grounded.count(label.id)) continue;
      const auto& b = label.bounds;
      // A quarter point inside each corner.
      const double in = 0.25;
      const std::pair<double, double> corners[] = {{b.x + in, b.y + in},
                                                   {b.x + b.w - in, b.y + in},
                                                   {b.x + in, b.y + b.h - in},
                                                   {b.x + b.w - in, b.y + b.h - in}};
      // Only where nothing painted after the label reaches the point (by
      // the boxes alone, so that the hit test's own shapes decide nothing).
      const auto first_after = std::find_if(placed.begin(), placed.end(),
                                            [&](const og::Placed& e) { return &e == &label; }) + 1;
      const bool covered = std::any_of(std::begin(corners), std::end(corners), [&](const auto& c) {
        return std::any_of(first_after, placed.end(), [&](const og::Placed& e) {
          const auto& o = e.bounds;
          return e.id != "frame" && o.x - 2 <= c.first && c.first <= o.x + std::max(o.w, 2.0) + 2 &&
                 o.y - 2 <= c.second && c.second <= o.y + std::max(o.h, 2.0) + 2;
        });
      });
      if (covered) continue;
      ++labels[label.kind == ElementKind::Total ? "total" : "data"];
      for (const auto& [x, y] : corners) {
        const og::Placed* hit = og::hit_test(placed, x, y);
        EXPECT_EQ(hit ? hit->id : "<none>", label.id) << chart << " at (" << x << ", " << y << ")";
      }
    }
  }
  EXPECT_GT(labels["total"], 0);
  EXPECT_GT(labels["data"], 0);
}

// With every gridline shown and a text box laid over each sample's plot,
// points inside the box where another part is painted under it (a line, a
// label, a bar) answer the box.
TEST(SampleHits, ATextBoxPaintedOverAnotherPartAnswersInsideIt) {
  std::map<std::string, int> covered;  // by family of the part under the box
  std::map<std::string, int> wrong;    // by chart
  for (const auto& file : sample_files()) {
    const std::string chart = file.stem().string();
    auto laid = plv_pptx_ui::platform::layout(with_text_box(all_gridlines(sample(file))));
    ASSERT_TRUE(std::holds_alternative<plv_pptx_scene::Scene>(laid)) << chart;
    const auto placed = og::place(std::get<plv_pptx_scene::Scene>(laid), 0, 0);
    const auto it = std::find_if(placed.begin(), placed.end(),
                                 [](const og::Placed& e) { return e.id == "textBox-note"; });
    ASSERT_NE(it, placed.end()) << chart;
    const og::Placed* box = &*it;
    const auto& b = box->bounds;
    // Points 1 inside the box's edges, on a grid of 2.
    for (double y = b.y + 1; y < b.y + b.h - 1; y += 2) {
      for (double x = b.x + 1; x < b.x + b.w - 1; x += 2) {
        if (on_top(placed, x, y).first != box->id) continue;
        const og::Placed* under = painted_under(placed, *box, x, y);
        if (!under) continue;
        ++covered[family(*under)];
        const og::Placed* hit = og::hit_test(placed, x, y);
        const std::string got = hit ? hit->id : "<none>";
        if (got != box->id && ++wrong[chart] <= 2)
          ADD_FAILURE() << chart << ": at (" << x << ", " << y << ") inside the text box over "
                        << under->id << ", " << got << " answers";
      }
    }
  }
  // The box lies over lines, bars and areas among the samples.
  EXPECT_GT(covered["bar"], 0);
  EXPECT_GT(covered["area"], 0);
  EXPECT_GT(covered["other"], 0);
}

// The placed element a hit on `e` stands for: a label's backdrop or leader
// answers the label when it is placed.
std::string answered_by(const std::vector<og::Placed>& placed, const std::string& id) {
  for (const auto& [part, label] : {std::pair{"dataLabelBackground-", "dataLabel-"},
                                    std::pair{"directLabelLeader-", "directLabel-"}}) {
    if (!id.starts_with(part)) continue;
    const std::string key = label + id.substr(std::string_view(part).size());
    if (std::any_of(placed.begin(), placed.end(), [&](const og::Placed& e) { return e.id == key; }))
      return key;
  }
  return id;
}

// Each sample as it comes and with every label shown and a text box laid
// over the plot, pressed on a grid over the whole chart: the part that
// answers a point lies on the highest painting layer of the drawn parts whose
// shapes hold it (the scene's own layers, read from its elements), and is
// drawn (a hidden line marker answers only where its line is what is drawn on
// top). Within that layer the ranks pick; across layers, what is painted
// over answers.
TEST(SampleHits, ThePartAnsweringAPointIsOnTheTopmostLayerPaintedThere) {
  std::map<std::string, int> wrong;  // by chart, state and the pair of parts
  std::map<std::string, int> crossed;  // points where parts of two layers meet, by the upper kind
  long points = 0;
  for (const auto& file : sample_files()) {
    const std::string chart = file.stem().string();
    const Value plain = sample(file);
    const Value documents[] = {plain, with_text_box(all_labels(all_gridlines(plain)))};
    const char* states[] = {"as it comes", "every label and a text box"};
    for (std::size_t s = 0; s < std::size(states); ++s) {
      auto laid = plv_pptx_ui::platform::layout(documents[s]);
      ASSERT_TRUE(std::holds_alternative<plv_pptx_scene::Scene>(laid)) << chart;
      const auto& scene = std::get<plv_pptx_scene::Scene>(laid);
      std::map<std::string, std::pair<int, bool>> painted;  // id: layer, drawn
      for (const auto& e : scene.elements)
        painted[e.id] = {plv_pptx_engine::chart::layer(e), e.visible};
      const auto placed = og::place(scene, 0, 0);
      for (double y = 1; y < scene.height; y += 5) {
        for (double x = 1; x < scene.width; x += 5) {
          int top = -1;
          int layers = 0;
          std::vector<std::string> on_top_layer;
          std::string line_there;  // a drawn series line under the point
          // Where a part paints the point, the parts that only reach it (a
          // thin line's widened reach) are not what the user sees there.
          const bool paints_there = std::any_of(placed.begin(), placed.end(), [&](const auto& e) {
            return e.id != "frame" && painted.at(e.id).second && og::paints(e, x, y);
          });
          for (const auto& e : placed) {
            if (e.id == "frame" || !og::shape_hit(e, x, y)) continue;
            const auto [layer, drawn] = painted.at(e.id);
            if (paints_there && !og::paints(e, x, y)) continue;
            if (e.id.starts_with("line-") && drawn) line_there = e.id;
            if (!drawn) continue;
            if (layer > top) {
              layers += top >= 0;
              top = layer;
              on_top_layer.clear();
            }
            if (layer == top) on_top_layer.push_back(answered_by(placed, e.id));
          }
          const og::Placed* hit = og::hit_test(placed, x, y);
          ++points;
          if (!hit) {
            if (top >= 0)
              ADD_FAILURE() << chart << ", " << states[s] << ": nothing answers (" << x << ", "
                            << y << ") on " << on_top_layer.front();
            continue;
          }
          if (layers > 0) ++crossed[std::to_string(top)];
          const auto [layer, drawn] = painted.at(hit->id);
          bool fine = std::find(on_top_layer.begin(), on_top_layer.end(), hit->id) !=
                      on_top_layer.end();
          // A hidden marker stands for its series' line where that is on top.
          if (!drawn) fine = !line_there.empty() && painted.at(line_there).first == top;
          if (fine) continue;
          const std::string row = chart + ", " + states[s] + ": " + hit->id + " answers where " +
                                  (on_top_layer.empty() ? "<nothing>" : on_top_layer.back()) +
                                  " is painted on top";
          if (++wrong[row] == 1) ADD_FAILURE() << row << ", first at (" << x << ", " << y << ")";
        }
      }
    }
  }
  for (const auto& [row, n] : wrong) ADD_FAILURE() << row << " at " << n << " points";
  // The grid meets parts of two layers: plot content under axis lines and
  // tick labels, markers, labels, annotations, the legend and
  // text boxes.
  for (const int layer : {3, 4, 5, 7, 8, 9})
    EXPECT_GT(crossed[std::to_string(layer)], 0) << "no point where layer " << layer << " lies over another";
  EXPECT_GT(points, 100000);
}

}  // namespace sample_hits_test
