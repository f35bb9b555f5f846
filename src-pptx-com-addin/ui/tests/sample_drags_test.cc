// Scripted pointer paths on the engine's layouts of the samples: each drag
// family yields its writes, its readout and a preview document that lays
// out again; region drags end in commands the command manager runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "plv_json/json.h"
#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/shaded_regions/geometry.h"
#include "plv_pptx_handles/dock.h"
#include "plv_pptx_ui/overlay/break.h"
#include "plv_pptx_ui/overlay/geom/geom.h"
#include "plv_pptx_ui/overlay/level.h"
#include "plv_pptx_ui/overlay/pie.h"
#include "plv_pptx_ui/overlay/region.h"
#include "plv_pptx_ui/overlay/scatter.h"
#include "plv_pptx_ui/overlay/spacing.h"
#include "plv_pptx_ui/platform.h"
#include "plv_pptx_ui/series_labels.h"
#include "plv_pptx_ui_model/commands.h"

namespace sample_drags_test {

using plv_json::Value;
namespace ui = plv_pptx_ui;
namespace sr = plv_pptx_engine::shaded_regions;

Value sample(const char* name) {
  // PLV_SOURCE_DIR is fixed at compile time. If the file can't be opened the text stays empty, and
  // must_parse is handed an empty string.
  std::ifstream in(std::filesystem::path(PLV_SOURCE_DIR) / "examples" / name);
  std::stringstream text;
  text << in.rdbuf();
  return plv_json::must_parse(text.str());
}

plv_pptx_engine::seed::Laid laid(const Value& document) {
  auto l = ui::platform::solved(document);
  EXPECT_TRUE(l.has_value());
  return std::move(*l);
}

std::vector<ui::overlay_geom::Placed> placed(const Value& document) {
  auto scene = ui::platform::layout(document);
  // Fatal assertions need a function that returns void, so this one only records the failure. On a
  // refusal the std::get below then throws.
  EXPECT_TRUE(std::holds_alternative<plv_pptx_scene::Scene>(scene));
  return ui::overlay_geom::place(std::get<plv_pptx_scene::Scene>(scene), 0, 0);
}

// Writes applied as a preview, each through the writer of its path family.
Value applied(Value document, const std::vector<std::pair<std::string, Value>>& writes) {
  // The writes go in order into the by-value copy, so the caller's document stays as it was and
  // can be compared with the result.
  for (const auto& [path, value] : writes) {
    std::optional<std::string> err;
    // The order of the tests matters only if a path fits more than one family. Whatever none of
    // the three predicates claims falls through to the general property command.
    if (ui::overlay_pie::is_explode_path(path)) {
      err = plv_base::error_of(ui::overlay_pie::put_explode(document, path, value));
    } else if (ui::overlay_spacing::is_spacing_path(path)) {
      err = plv_base::error_of(ui::overlay_spacing::put_spacing(document, path, value));
    } else if (ui::overlay_level::is_label_index_path(path)) {
      err = plv_base::error_of(ui::overlay_level::put_label_index(document, path, value));
    } else {
      plv_pptx_ui_model::commands::Host host;
      // This runs the command directly, without a CommandManager, and leaves err empty, so for
      // these paths only the layout check after the loop can fail.
      plv_pptx_ui_model::commands::Command::set_property(path, value).execute(document, host);
    }
    EXPECT_FALSE(err) << *err;
  }
  // Checked once after the last write, so a set of writes may pass through states that do not lay
  // out by themselves.
  EXPECT_TRUE(ui::platform::solved(document).has_value()) << "the preview lays out";
  return document;
}

Value ran(plv_pptx_ui_model::commands::Command command, Value document) {
  plv_pptx_ui_model::commands::CommandManager manager;
  plv_pptx_ui_model::commands::Host host;
  // The manager returns something that tests false when the command was accepted. It edits the
  // by-value document in place, and the caller's original stays available for comparison.
  EXPECT_FALSE(manager.execute(std::move(command), document, host))
      << "the settings policy allows it";
  return document;
}

TEST(SampleDrags, PieExplodeAndInnerRadius) {
  const Value doc = sample("pie-costs.json");
  const auto place = ui::overlay_pie::place(laid(doc), nullptr);
  // Guards the use of slice index 3 below, the last of the four.
  ASSERT_EQ(place.slices.size(), 4u);
  EXPECT_GT(place.outer, 0);
  const auto handles = ui::overlay_pie::handle_points(place, doc, 3);
  ASSERT_TRUE(handles);
  const auto& h = (*handles)[2];
  // Handle 2 of slice 3, pressed exactly on its point, so the move that follows is measured from
  // there without an offset.
  auto drag = ui::overlay_pie::PieDrag::make(2, 3, place, doc, h.x, h.y);
  ASSERT_TRUE(drag);
  // 10 pixels outward along the slice.
  drag->on_move(h.x + drag->dir_x * 10, h.y + drag->dir_y * 10);
  EXPECT_EQ(drag->readout(), "Explode 50%");
  const auto writes = drag->writes();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].first, "pie.explode.3");
  const Value after = applied(doc, writes);
  // A write to a single index leaves the whole array in the document. The three slices that were
  // not dragged get an explicit 0, and the 50% of the readout is stored as 0.5.
  EXPECT_EQ(plv_json::dump(after["pie"]["explode"]), "[0,0,0,0.5]");

  // Handle 0 is the inner radius. Its value is a share of the outer radius, so a pointer half of
  // place.outer away from the centre gives 0.5.
  auto inner = *ui::overlay_pie::PieDrag::make(0, 0, place, doc, place.cx, place.cy);
  inner.on_move(place.cx + inner.dir_x * place.outer * 0.5,
                place.cy + inner.dir_y * place.outer * 0.5);
  EXPECT_NEAR(inner.value, 0.5, 1e-9);
  applied(doc, inner.writes());
}

TEST(SampleDrags, LevelLineAndLabel) {
  const Value doc = sample("clustered-bar-annotated.json");
  const auto l = laid(doc);
  const auto setup = ui::overlay_level::setup(l);
  ASSERT_TRUE(setup);
  // The label drag below uses front(), which needs at least one position.
  ASSERT_FALSE(setup->label_positions.empty());
  // The flag chooses what is dragged: false moves the line and writes its value, true moves the
  // label and writes its position index.
  auto line = *ui::overlay_level::LevelDrag::make(doc, "L1", false, *setup);
  // The line is steered by the second coordinate, here the middle of the plot, while the label
  // below is steered by the first. The other coordinate is passed as 0.
  line.on_move(0, setup->plot_start + setup->plot_length / 2);
  const auto writes = line.writes();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].first, "annotations.levelLines.L1.value");
  applied(doc, writes);
  auto label = *ui::overlay_level::LevelDrag::make(doc, "L1", true, *setup);
  // A pointer exactly on the first label position must choose index 0.
  label.on_move(setup->label_positions.front(), 0);
  // Reading the writes does not use them up, so they can be fetched again for the next check.
  ASSERT_EQ(label.writes().size(), 1u);
  EXPECT_EQ(applied(doc, label.writes())["annotations"]["levelLines"]["L1"]["labelPositionIndex"],
            Value(0));
}

TEST(SampleDrags, AxisBreakMoves) {
  const Value doc = sample("clustered-bar-annotated.json");
  const auto l = laid(doc);
  const auto setup = ui::overlay_break::setup(l, placed(doc), 0, 0);
  ASSERT_TRUE(setup);
  EXPECT_EQ(setup->side, "left");
  // The drag below addresses break 0, the only one in this document.
  ASSERT_EQ(setup->doc_breaks.size(), 1u);
  EXPECT_EQ(setup->snaps.front(), 0);
  const auto marks = setup->opened_at(0);
  ASSERT_TRUE(marks);
  // Handle 2 of the opened break. The same index goes into make, and the press lies on the
  // handle's own point.
  const auto& mid = marks->handles[2];
  auto drag = ui::overlay_break::BreakDrag::make(2, 0, *setup, mid.x, mid.y);
  ASSERT_TRUE(drag);
  drag->on_move(mid.x, mid.y - 3);
  // Whatever the snapping makes of the 3 pixels, the lower end must not pass the upper one.
  EXPECT_LE(drag->lo, drag->hi);
  applied(doc, drag->writes());
}

TEST(SampleDrags, RegionEdgeBodyCopyAndRemove) {
  const Value doc = sample("clustered-bar-annotated.json");
  const auto axes = sr::RegionAxes::of(laid(doc));
  ASSERT_TRUE(axes);
  const auto region = *sr::ShadedRegion::from_json(doc["annotations"]["shadedRegions"]["r1"]);
  const auto lines = ui::overlay_region::edges(*axes, region);
  ASSERT_EQ(lines.size(), 2u);  // the two x edges
  // The hit box holds left, top, right and bottom. The press lies 4 pixels inside its left side
  // and halfway down.
  const double to_x = lines[1].hit[0] + 4, mid_y = (lines[1].hit[1] + lines[1].hit[3]) / 2;
  const double step = axes->slots->step;

  // The "to" edge one category to the right.
  auto edge = *ui::overlay_region::RegionDrag::make(doc, "r1", 1, *axes, to_x, mid_y);
  EXPECT_FALSE(edge.on_move(false, to_x + 1, mid_y));  // under 3 pixels: nothing
  // The distance counts from the press and not from the last move, so one full category step is
  // well past the threshold.
  EXPECT_TRUE(edge.on_move(false, to_x + step, mid_y));
  EXPECT_FALSE(edge.readout.empty());
  // finish changes nothing itself. It returns a command to run and the key of the element to
  // select afterwards.
  const auto moved = edge.finish(doc);
  ASSERT_TRUE(moved.command);
  EXPECT_EQ(moved.select, "shaded-region-r1");
  const Value after = ran(*moved.command, doc);
  EXPECT_NE(plv_json::dump(after["annotations"]["shadedRegions"]["r1"]),
            plv_json::dump(doc["annotations"]["shadedRegions"]["r1"]));

  // The body with the copy key held: a copy with its own id.
  auto body = *ui::overlay_region::RegionDrag::make(doc, "r1", 4, *axes, to_x - 5, mid_y,
                                                    [] { return int64_t{36}; });
  // The first argument is the state of the copy key. The drag takes on the new id during the move,
  // before finish is called.
  EXPECT_TRUE(body.on_move(true, to_x - 5 - step, mid_y));
  EXPECT_EQ(body.id, "r1-copy-10");
  EXPECT_TRUE(body.readout.starts_with("Copy: "));
  const auto copied = body.finish(doc);
  ASSERT_TRUE(copied.command);
  const Value two = ran(*copied.command, doc);
  EXPECT_TRUE(two["annotations"]["shadedRegions"].contains("r1-copy-10"));
  // The source region must survive the copy.
  EXPECT_TRUE(two["annotations"]["shadedRegions"].contains("r1"));
  // The preview holds the copy as well, although no command has run on this document.
  const Value shown = body.preview(doc);
  EXPECT_TRUE(shown["annotations"]["shadedRegions"].contains("r1-copy-10"));

  // The "to" edge dragged onto the "from" edge: no area, removed.
  auto squeeze = *ui::overlay_region::RegionDrag::make(doc, "r1", 1, *axes, to_x, mid_y);
  // The 4 pixels repeat the offset of the press within its hit box, so the edge itself lands on
  // the "from" edge and not beside it.
  squeeze.on_move(false, lines[0].hit[0] + 4, mid_y);
  const auto gone = squeeze.finish(doc);
  ASSERT_TRUE(gone.command);
  // The region is gone, so there is nothing left to select.
  EXPECT_FALSE(gone.select);
  EXPECT_FALSE(ran(*gone.command, doc)["annotations"]["shadedRegions"].contains("r1"));

  // A press without a real move: only the selection.
  auto still = *ui::overlay_region::RegionDrag::make(doc, "r1", 4, *axes, to_x, mid_y);
  // Two pixels stay under the threshold, so the press counts as a click on the region.
  still.on_move(false, to_x + 2, mid_y);
  const auto selected = still.finish(doc);
  EXPECT_FALSE(selected.command);
  EXPECT_EQ(selected.select, "shaded-region-r1");
}

// What the readout names while a region is dragged: the covered categories,
// the value edges, a level line by its label, and "Copy: " before a copy.
TEST(SampleDrags, RegionReadouts) {
  Value doc = sample("clustered-bar-annotated.json");
  // The label and the y range are added here so that the readouts have a line name and value edges
  // to show.
  doc["annotations"]["levelLines"]["L1"]["label"] = "Goal";
  doc["annotations"]["shadedRegions"]["r1"]["y"] = plv_json::must_parse(R"({"from":20,"to":60})");
  const auto axes = sr::RegionAxes::of(laid(doc));
  ASSERT_TRUE(axes && axes->slots);
  const auto clock = [] { return int64_t{36}; };

  // The body, copied and moved a little along the categories: the same span.
  auto probe = *ui::overlay_region::RegionDrag::make(doc, "r1", 4, *axes, 0, 0, clock);
  ASSERT_TRUE(probe.snaps);
  const auto& snaps = *probe.snaps;
  ASSERT_GE(snaps.size(), 4u);
  const double sx = snaps[2].px, sy = 100;
  auto body = *ui::overlay_region::RegionDrag::make(doc, "r1", 4, *axes, sx, sy, clock);
  // Four pixels are enough to start the drag but too few to reach another snap position, so the
  // copy covers the same categories and values as its source.
  EXPECT_TRUE(body.on_move(true, sx + 4, sy));
  EXPECT_EQ(body.readout, "Copy: R&D \u2013 Support, 20 \u2013 60");
  // Without the copy key: no prefix.
  auto plain = *ui::overlay_region::RegionDrag::make(doc, "r1", 4, *axes, sx, sy, clock);
  plain.on_move(false, sx + 4, sy);
  EXPECT_EQ(plain.readout, "R&D \u2013 Support, 20 \u2013 60");

  // The "to" edge pulled in to cover one category centre: that category.
  const auto lines = ui::overlay_region::edges(
      *axes, sr::ShadedRegion::from_json(doc["annotations"]["shadedRegions"]["r1"]).value());
  // The region now has y edges too, so the edge is looked up by its number and not by its place in
  // the list.
  const auto to_edge =
      std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.edge == 1; });
  ASSERT_NE(to_edge, lines.end());
  const double tx = to_edge->hit[0] + 2, ty = (to_edge->hit[1] + to_edge->hit[3]) / 2;
  auto narrow = *ui::overlay_region::RegionDrag::make(doc, "r1", 1, *axes, tx, ty, clock);
  EXPECT_TRUE(narrow.on_move(false, tx - axes->slots->step, ty));
  EXPECT_EQ(narrow.readout, "R&D");

  // The y "to" edge dragged onto the level line at 100: its label.
  const auto y_to =
      std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.edge == 3; });
  ASSERT_NE(y_to, lines.end());
  // A throwaway region whose "to" is 100. It serves only to turn that value into a pixel position
  // on the same axes.
  const auto at_line =
      sr::ShadedRegion::from_json(plv_json::must_parse(R"({"y":{"from":20,"to":100}})"));
  ASSERT_TRUE(at_line);
  const double line_y = sr::RegionAxes::edge_px(*axes, *at_line, sr::EdgeSelector::YTo).value();
  const double ex = (y_to->hit[0] + y_to->hit[2]) / 2, ey = y_to->hit[1] + 2;
  auto up = *ui::overlay_region::RegionDrag::make(doc, "r1", 3, *axes, ex, ey, clock);
  // The pointer goes to the line's exact height, so the edge snaps to the level line and not
  // merely to the number 100.
  EXPECT_TRUE(up.on_move(false, ex, line_y));
  EXPECT_EQ(up.readout, "Level line Goal");
  // The edge is stored as a reference to the line by its id, not as the value 100.
  EXPECT_EQ(plv_json::dump(sr::ShadedRegion::to_json(up.current)["y"]["to"]),
            R"({"levelLine":"L1"})");
}

TEST(SampleDrags, CopyIdsCountOnPastTakenOnes) {
  Value doc = sample("clustered-bar-annotated.json");
  const auto axes = *sr::RegionAxes::of(laid(doc));
  auto& all = doc["annotations"]["shadedRegions"];
  // The same number is returned by the clock below, so this string is the expected stem of every
  // id in the table.
  const std::string t = ui::overlay_region::base36(1700000000000);
  EXPECT_EQ(t, "loyw3v28");
  struct {
    std::vector<std::string> taken;
    std::string id;
  } cases[] = {{{}, "r1-copy-" + t},
               {{"r1-copy-" + t}, "r1-copy-" + t + "1"},
               {{"r1-copy-" + t, "r1-copy-" + t + "1"}, "r1-copy-" + t + "2"}};
  for (const auto& c : cases) {
    // Each case works on its own copy, so the ids taken in one do not leak into the next.
    Value d = doc;
    for (const auto& id : c.taken) d["annotations"]["shadedRegions"][id] = all["r1"];
    auto drag = *ui::overlay_region::RegionDrag::make(d, "r1", 4, axes, 0, 0,
                                                      [] { return int64_t{1700000000000}; });
    // The id is assigned once the move passes the threshold with the copy key held, so a move is
    // needed before it can be checked.
    drag.on_move(true, 50, 0);
    EXPECT_EQ(drag.id, c.id);
    EXPECT_EQ(drag.copy_of, "r1");
  }
  EXPECT_EQ(ui::overlay_region::base36(0), "0");
  // Negative numbers are treated as zero and get no sign.
  EXPECT_EQ(ui::overlay_region::base36(-5), "0");
}

TEST(SampleDrags, RegionNudgeSteps) {
  Value doc = sample("clustered-bar-annotated.json");
  // A region with only a y range, so an up arrow has values to move.
  doc["annotations"]["shadedRegions"]["v"] = plv_json::must_parse(R"({"y":{"from":40,"to":60}})");
  const auto axes = sr::RegionAxes::of(laid(doc));
  ASSERT_TRUE(axes);
  const double step =
      ui::overlay_region::nudge_step(axes->primary->scale.min, axes->primary->scale.max);
  // A range of 100 gives a step of 20, and the plain arrow moves by a fifth of it, 4.
  EXPECT_EQ(ui::overlay_region::nudge_step(0, 100), 20);
  // Key 38 is the up arrow, and the last argument asks for the small step.
  auto up = ui::overlay_region::nudge(doc, *axes, {"v"}, 38, false);
  ASSERT_TRUE(std::holds_alternative<plv_pptx_ui_model::commands::Command>(up));
  const Value after = ran(std::get<plv_pptx_ui_model::commands::Command>(std::move(up)), doc);
  EXPECT_GT(plv_json::as_double(after["annotations"]["shadedRegions"]["v"]["y"]["from"]), 40);
  // The bound follows from the step of this chart's own axis, so the check holds whatever range
  // the sample has. The 1e-9 absorbs rounding.
  EXPECT_LE(plv_json::as_double(after["annotations"]["shadedRegions"]["v"]["y"]["from"]),
            40 + step / 5 + 1e-9);
  // An unknown region id is reported as NotHandled, which lets a caller tell it from a nudge that
  // yields a command.
  EXPECT_TRUE(std::holds_alternative<ui::overlay_region::NotHandled>(
      ui::overlay_region::nudge(doc, *axes, {"zz"}, 38, false)));
  // The key of a region's body element is cut back to the key of the region itself.
  EXPECT_EQ(ui::overlay_region::engine_delete_key(doc, "shaded-region-v-body"), "shaded-region-v");
}

// On an axis from 0 to 100 the step is 20: an arrow moves a fifth of it,
// the large step all of it.
TEST(SampleDrags, RegionNudgeOnAHundredAxis) {
  Value doc = sample("clustered-bar-target.json");
  // Pinning both ends keeps the axis from being fitted to the data, so the step is exactly 20.
  doc["axes"]["left"]["labels"]["customMin"] = 0;
  doc["axes"]["left"]["labels"]["customMax"] = 100;
  doc["annotations"]["shadedRegions"] = plv_json::must_parse(R"({"v":{"y":{"from":40,"to":60}}})");
  const auto axes = sr::RegionAxes::of(laid(doc));
  ASSERT_TRUE(axes && axes->primary);
  // Values must run vertically here, or the up and down arrows would not change y as the table
  // expects.
  ASSERT_FALSE(axes->horizontal);
  // Taking the smaller and the larger of the two accepts a scale stored in either direction.
  ASSERT_EQ(std::min(axes->primary->scale.min, axes->primary->scale.max), 0);
  ASSERT_EQ(std::max(axes->primary->scale.min, axes->primary->scale.max), 100);
  struct {
    int key;
    bool large;
    double from, to;
  } cases[] = {{38, false, 44, 64}, {38, true, 60, 80}, {40, false, 36, 56}, {40, true, 20, 40}};
  for (const auto& c : cases) {
    auto nudged = ui::overlay_region::nudge(doc, *axes, {"v"}, c.key, c.large);
    ASSERT_TRUE(std::holds_alternative<plv_pptx_ui_model::commands::Command>(nudged))
        << c.key << " " << c.large;
    const Value after = ran(std::get<plv_pptx_ui_model::commands::Command>(std::move(nudged)), doc);
    const Value& y = after["annotations"]["shadedRegions"]["v"]["y"];
    EXPECT_NEAR(plv_json::as_double(y["from"]), c.from, 1e-9) << c.key << " " << c.large;
    EXPECT_NEAR(plv_json::as_double(y["to"]), c.to, 1e-9) << c.key << " " << c.large;
  }
}

TEST(SampleDrags, TitleGapAndLegendDock) {
  Value doc = sample("clustered-bar-annotated.json");
  const auto l = laid(doc);
  const auto setups = ui::overlay_spacing::spacing_setups(doc, l);
  const auto title =
      std::find_if(setups.begin(), setups.end(), [](const auto& s) { return s.id == "title"; });
  ASSERT_NE(title, setups.end());
  // The drag of the title's "edge" gap starts at (100, 0), so the move below is 40 pixels straight
  // down.
  ui::overlay_spacing::SpacingDrag gap(*title, "edge", doc, 100, 0);
  gap.on_move(100, 40);
  ASSERT_TRUE(gap.value);
  // Either ending is accepted, since which one appears depends on how much room the sample's
  // layout leaves.
  EXPECT_TRUE(gap.readout().ends_with(" px") || gap.readout().ends_with("max"));
  const Value after = applied(doc, gap.writes());
  EXPECT_TRUE(after["title"]["spacing"]["edge"].is_number());

  namespace dock = plv_pptx_handles::dock;
  const auto& plot = l.solved.plot;
  // After the canvas size come the free margins around the plot: left, right, top and bottom. The
  // right one is the canvas width less plot.x and plot.w.
  const dock::Frame frame{l.chart.canvas_width,
                          l.chart.canvas_height,
                          plot.x,
                          l.chart.canvas_width - plot.x - plot.w,
                          plot.y,
                          l.chart.canvas_height - plot.y - plot.h};
  const auto zones = dock::zones(frame.width, frame.height, plot.y, 100, 20);
  dock::DockDrag drag("legend", {0, 0, dock::kFree, true}, frame, plot.x + 10, plot.y + 10,
                      plot.x + 20, plot.y + 20);
  // Starts as ignored, so the check after the loop passes only if the last move really reported
  // kMoved.
  dock::Outcome last = dock::kIgnored;
  // The pointer stays on one spot near the bottom edge, halfway across, and only the outcome of
  // the last move counts.
  for (int i = 0; i < 6; ++i) last = drag.on_move(frame, zones, frame.width / 2, frame.height - 5);
  EXPECT_EQ(last, dock::kMoved);
  EXPECT_EQ(drag.current.slot, 1);  // the bottom centre
  std::vector<std::pair<std::string, Value>> writes;
  for (const auto& w : drag.on_up())
    writes.emplace_back(w.path, *plv_pptx_handles::json_of(w.value));
  // Docking takes four writes, and they are applied together as one preview.
  ASSERT_EQ(writes.size(), 4u);
  EXPECT_EQ(applied(doc, writes)["legend"]["position"], Value("bottomCenter"));
}

TEST(SampleDrags, ScatterSizeAndDirectLabels) {
  const Value scatter = sample("scatter-stores.json");
  ui::overlay_scatter::ScatterDrag size(scatter, 0, 0);
  size.on_move(20, 20);
  // Guards against a drag that moved but yields nothing to apply.
  ASSERT_EQ(size.writes().size(), 1u);
  applied(scatter, size.writes());

  const Value line = sample("line-direct-labels.json");
  const auto elements = placed(line);
  std::vector<std::string> keys;
  for (const auto& e : elements) {
    // series_of yields nothing for elements that are not series labels, which leaves the label ids
    // in drawing order.
    if (ui::series_labels::series_of(e.id)) keys.push_back(e.id);
  }
  ASSERT_EQ(keys.size(), 2u);
  const auto run = ui::series_labels::range(false, elements, keys[0], keys[1]);
  ASSERT_TRUE(run);
  // The range includes both ends, so the first and the last of two labels give two.
  EXPECT_EQ(run->size(), 2u);
  EXPECT_TRUE(ui::series_labels::chip_box(line, elements, {0, 0, 600, 338}));
  // An arrow key moves a label from where it is drawn now: the stored
  // offset (2, -6) one pixel further right.
  const auto l = laid(line);
  const auto scene = std::get<plv_pptx_scene::Scene>(ui::platform::layout(line));
  // One base position for each label. The nudge works with the same laid chart and scene.
  ASSERT_EQ(ui::series_labels::to_base(l, scene).size(), 2u);
  // Key 39 is the right arrow. The stored dx of 2 becomes 3, and the override is kept under the
  // series index as a string, "1".
  const auto right = ui::series_labels::nudge(l, scene, {1}, 39, false);
  ASSERT_TRUE(right);
  const Value nudged = ran(*right, line);
  EXPECT_EQ(nudged["directLabels"]["overrides"]["1"]["manualPlacement"]["dx"], Value(3.0));
  // Key 40 with the large step moves the label of series 0 down, and the bound is on the resulting
  // offset.
  const auto far = ui::series_labels::nudge(l, scene, {0}, 40, true);
  ASSERT_TRUE(far);
  EXPECT_GT(plv_json::as_double(
                ran(*far, line)["directLabels"]["overrides"]["0"]["manualPlacement"]["dy"]),
            9.9);
  // The chart has no series 7, so no command comes back.
  EXPECT_FALSE(ui::series_labels::nudge(l, scene, {7}, 39, false));
  const auto chip = ui::series_labels::chip_ops({0, 0, 13.5, 13.5}, true, 0, 1);
  ASSERT_EQ(chip.size(), 2u);
  // The box is 13.5 wide, so its centre is at 6.75. The second point of the second figure lies 4.5
  // to the right of it, at 11.25.
  EXPECT_EQ(std::get<plv_pptx_ui::paint::Stroke>(chip[1]).figures[1][1],
            (plv_pptx_ui::paint::Point{6.75f + 4.5f, 6.75f}));
  const auto reset = ui::series_labels::reset_positions(line);
  ASSERT_TRUE(reset);
  EXPECT_FALSE(ran(*reset, line)["directLabels"].contains("overrides") &&
               ran(*reset, line)["directLabels"]["overrides"].contains("1"));
}

}  // namespace sample_drags_test
