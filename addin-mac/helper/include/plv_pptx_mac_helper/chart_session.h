// One chart session per chart the helper holds: the chart document, its
// current scene, where the scene lies on the slide, the texts that were
// committed, written to PowerPoint and confirmed, and the shapes last
// written. Every change of the document lays the chart out again, so the
// scene, the document and the committed text always agree.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "plv_base/result.h"
#include "plv_json/json.h"
#include "plv_pptx_datasheet/sheet.h"
#include "plv_pptx_mac_helper/chart_menus.h"
#include "plv_pptx_mac_helper/overlay/card.h"
#include "plv_pptx_mac_helper/protocol.h"
#include "plv_pptx_mac_helper/shape_line.h"
#include "plv_pptx_mac_helper/text_format.h"
#include "plv_pptx_scene/scene.h"
#include "plv_pptx_ui/legend_anchor.h"
#include "plv_pptx_ui/plan.h"
#include "plv_pptx_ui/text_toolbar.h"
#include "plv_pptx_ui_model/commands.h"

namespace plv_pptx_mac_helper::overlay {
struct ViewAhead;
}  // namespace plv_pptx_mac_helper::overlay

namespace plv_pptx_mac_helper::chart {

// 16 lower-case hex digits of the 64-bit FNV-1a hash of the bytes.
std::string fnv1a64_hex(std::string_view bytes);

// The scene of a document, laid out with the context (and its live
// measurer), docked texts widened to their dock width; or the engine's
// failure text.
std::variant<plv_pptx_scene::Scene, std::string> lay_out(
    const plv_json::Value& document, const Cx& cx,
    plv_pptx_engine::text::MeasureText* fallback = nullptr);

// The shape lines last written for a chart, by name. Copies share one map
// until one of them changes it: the copy of a large chart that a command's
// trial takes, and the record of the lines its write started from, cost
// nothing, and two records that share their map compare equal at once. Only
// the holder of the map's last share changes it in place, so a copy read on
// another thread never sees a change.
class ShapeLines {
 public:
  // Looked up by a plan's names as they stand in its text, without a copy.
  using Map = std::map<std::string, std::string, std::less<>>;
  ShapeLines() = default;
  explicit ShapeLines(Map map) : map_(std::make_shared<Map>(std::move(map))) {}

  const Map& map() const;
  Map::const_iterator begin() const { return map().begin(); }
  Map::const_iterator end() const { return map().end(); }
  Map::const_iterator find(std::string_view name) const { return map().find(name); }
  std::size_t count(std::string_view name) const { return map().count(name); }
  const std::string& at(const std::string& name) const { return map().at(name); }
  std::size_t size() const { return map_ ? map_->size() : 0; }
  bool empty() const { return size() == 0; }

  void clear() { map_.reset(); }
  // The map to change: this copy's own from here on.
  Map& edit();
  std::string& operator[](const std::string& name) { return edit()[name]; }
  void erase(const std::string& name) { edit().erase(name); }

  friend bool operator==(const ShapeLines& a, const ShapeLines& b) {
    return a.map_ == b.map_ || a.map() == b.map();
  }

 private:
  std::shared_ptr<Map> map_;
};

// The value range a laid-out chart has: minimum, maximum, interval.
struct Range {
  double min = 0;
  double max = 0;
  double interval = 0;
  friend bool operator==(const Range&, const Range&) = default;
};

// Layouts and plans made ahead of one request, by a trial run of it on
// copies of its chart (the main loop's worker does this while other clients
// are answered). While an `AheadScope` holds it on a thread, `lay_out`,
// `solved_frame` and `Chart::lines` either record what they make (a trial
// run) or take an entry whose input equals theirs instead of making it
// again (the request's own run, which makes whatever it does not find): the
// answer never depends on what was made ahead, only its cost does.
struct Ahead {
  struct Laid {
    plv_json::Value document;
    std::variant<plv_pptx_scene::Scene, std::string> result;
  };
  struct Framed {
    plv_json::Value document;
    std::optional<plv_pptx_ui::legend_anchor::Frame> frame;
  };
  struct Planned {
    plv_pptx_scene::Scene scene;
    double left = 0;
    double top = 0;
    std::vector<plv_pptx_ui::plan::ShapeSpec> specs;
    PlanLines lines;
    std::size_t serial = 0;  // the plan's number among the trial's plans
  };
  // A chart's shape answer ("D" to the last "G" line) and the record of
  // the slide's shapes it leaves, with everything the answer is made from:
  // the plan (its serial) and the chart's state before.
  struct Wrote {
    std::size_t planned = 0;
    std::string id, committed, committed_hash, written;
    bool full = false;
    std::optional<std::string> live;
    ShapeLines lines_before;
    std::vector<std::string> order_before;
    std::string text;
    ShapeLines lines_after;
    std::vector<std::string> order_after;
    std::vector<plv_pptx_ui::plan::ShapeSpec> specs_after;
  };
  // A plan's shape records alone, as learning text formats reads them.
  struct Specified {
    plv_pptx_scene::Scene scene;
    double left = 0;
    double top = 0;
    std::vector<plv_pptx_ui::plan::ShapeSpec> specs;
  };
  // A chart loaded whole from its stored text at a slide place, as the
  // operations that read the slide's charts load them (or the failure text).
  struct Loaded {
    std::string text;
    double left = 0;
    double top = 0;
    std::shared_ptr<std::variant<Chart, std::string>> made;
  };
  // The range a chart's document has without its same-scale link.
  struct Ranged {
    plv_json::Value document;
    std::optional<Range> range;
  };
  bool recording = false;
  std::vector<Laid> laid;
  std::vector<Ranged> ranged;
  std::vector<Specified> specified;
  std::vector<Loaded> loaded;
  std::vector<Framed> framed;
  std::vector<Planned> planned;
  std::vector<Wrote> wrote;
  std::size_t serials = 0;
  // The overlay's view of the shown chart as the trial left it, when the
  // request was one on the shown chart.
  std::shared_ptr<overlay::ViewAhead> view;
  // What the request's own run let go of (the records it took, the scenes
  // and documents it replaced), kept to be freed with the rest off the
  // main thread.
  std::vector<Wrote> spent_writes;
  std::vector<plv_pptx_scene::Scene> spent_scenes;
  std::vector<plv_json::Value> spent_documents;
};

// Makes `ahead` (null: none) the current thread's until the scope ends.
class AheadScope {
 public:
  explicit AheadScope(Ahead* ahead);
  ~AheadScope();
  AheadScope(const AheadScope&) = delete;
  AheadScope& operator=(const AheadScope&) = delete;

 private:
  Ahead* previous_;
};
// True while the current thread records a trial run: what it would tell
// the user (diagnostic lines) is left to the request's own run.
bool trying_ahead();

struct Chart {
  std::string id;
  plv_json::Value document;
  plv_pptx_scene::Scene scene;
  double anchor_left = 0;
  double anchor_top = 0;
  std::string committed;
  std::string committed_hash;
  std::string written;
  std::string confirmed;
  ShapeLines shape_lines;
  // The shape records the lines of shape_lines were written from, in the order of
  // their plan: the next write compares its shapes with these as values. A
  // line without its record here (one rewritten with unknown fields) is
  // compared as text.
  std::vector<plv_pptx_ui::plan::ShapeSpec> shape_specs;
  std::vector<std::string> shape_order;

  using Made = std::variant<Chart, std::string>;

  // A new chart centred on a slide of the given size.
  static Made make(plv_json::Value document, const Cx& cx, double slide_width, double slide_height);
  // A chart PowerPoint already shows: `text` is the document text as stored,
  // (left, top) the slide position of the chart's top-left shape. `placed`,
  // when given, receives the plan the shape lines were written from.
  static Made load(std::string_view text, const Cx& cx, double left, double top,
                   std::vector<plv_pptx_ui::plan::ShapeSpec>* placed = nullptr);
  // `load` without what was made ahead.
  static Made load_now(std::string_view text, const Cx& cx, double left, double top,
                       std::vector<plv_pptx_ui::plan::ShapeSpec>* placed);
  // A chart anchored at (left, top).
  static Made at(plv_json::Value document, const Cx& cx, double left, double top);
  // The common constructor around a scene that was already laid out.
  static Chart with(plv_json::Value document, plv_pptx_scene::Scene scene, double left, double top);
  // A copy moved by (dx, dy) points with a new id.
  static Made copy_as(const Chart& chart, std::string_view new_id, const Cx& cx, double dx,
                      double dy);

  // Recomputes the committed text and its hash from the document.
  void commit();
  // Lays the new document out; on success it becomes the session's.
  plv_base::Status replace_document(plv_json::Value document, const Cx& cx,
                                    plv_pptx_engine::text::MeasureText* fallback = nullptr);
  // Runs the command on a copy of the document through a fresh command
  // manager, which checks its writes first: the changed copy, or the
  // violations that refused it. Prints one "write:" line on standard error.
  using Executed =
      std::variant<plv_json::Value, std::vector<plv_pptx_ui_model::settings::Violation>>;
  Executed execute(plv_pptx_ui_model::commands::Command command) const;
  // `execute`, then the new document is laid out and kept; a refusal gives
  // "{path}: {message}" per violation, joined with "; ".
  plv_base::Status run_command(plv_pptx_ui_model::commands::Command command, const Cx& cx);
  // The rule of menu, toolbar and text commands: true when the document
  // changed (and was laid out and kept), false when the command left it
  // equal; a refusal gives the violations' debug text, a failed layout the
  // engine's text.
  std::variant<bool, std::string> apply_command(plv_pptx_ui_model::commands::Command command,
                                                const Cx& cx);
  // Sets the text of the data label of (category, series); the series index
  // all ones is the category's total label.
  std::variant<bool, std::string> label_text(std::uint64_t category, std::uint64_t series,
                                             std::string_view text, const Cx& cx);
  // Plain (dotted path, value) writes, then the outside-chart follow-up of
  // the legend and size key; the first failing write's text, and nothing of
  // the list is applied.
  plv_base::Status set_values(const std::vector<std::pair<std::string, plv_json::Value>>& writes,
                              const Cx& cx);
  plv_base::Status set_value(std::string_view path, plv_json::Value value, const Cx& cx);
  // Why writes that come from outside (a person's "set", an agent's
  // property writes) are refused before set_values runs: a value the
  // document may not hold at its path (plv_pptx_engine::model::write_problem),
  // but for the path families whose writers check their own values.
  plv_base::Status given_values_problem(
      const std::vector<std::pair<std::string, plv_json::Value>>& writes) const;
  // Rescales the canvas to a new frame (left, top, width, height in points).
  plv_base::Status resize_to(double left, double top, double width, double height, const Cx& cx);
  // Applies the text formats the user set in PowerPoint to the document;
  // `planned` is the chart's plan where it stands when the caller has it.
  std::variant<text_format::Learned, std::string> learn(
      const std::vector<text_format::Record>& records, const Cx& cx,
      const std::vector<plv_pptx_ui::plan::ShapeSpec>* planned = nullptr);
  // The id of the element under the slide point (x, y), none off every one.
  std::optional<std::string> hit(double x, double y) const;
  // The range the chart has without its same-scale link.
  std::optional<Range> own_range(const Cx& cx) const;
  // After a redraw request: the written text goes back to the confirmed one
  // and the next write is a full one.
  void reset_written_to_confirmed();

  // Appends a write block to `out`; `live` names the shape whose text is
  // being edited in place.
  void write_shapes(std::string& out, bool full, const std::optional<std::string>& live,
                    const Cx& cx);
  // The (name, shape line) pairs of the chart's plan at its anchor.
  PlanLines lines(const Cx& cx) const;
  // The plan at the anchor: its shape records, and the (name, shape line) pair of
  // each.
  struct Plan {
    std::vector<plv_pptx_ui::plan::ShapeSpec> specs;
    PlanLines lines;
  };
  // write_shapes without a trial's block: the block made here from the
  // chart's plan `made`.
  void write_shapes_now(std::string& out, bool full, const std::optional<std::string>& live,
                        Plan made);
  Plan plan(const Cx& cx) const;
  // Keeps the shape records the shape lines were just written from.
  void keep_specs(std::vector<plv_pptx_ui::plan::ShapeSpec> specs);
  // One "G" line per scene element, in scene order.
  void geometry(std::string& out) const;
  // The context menu and toolbar: the rows of the menu last shown, the
  // command of each (none when no menu is pending) and the toolbar built last.
  std::vector<plv_json::Value> menu_items;
  std::optional<std::vector<std::optional<plv_pptx_ui_model::commands::Command>>> menu_commands;
  std::optional<ToolbarState> toolbar_state;
  // The floating toolbar card last written for the chart.
  overlay::CardRecord card;
  // When the last toolbar press came (wall-clock ms; 0: none yet).
  double pressed_ms = 0;
  // The "Q" lines of the menu for the selection key and element ids.
  std::string menu(const std::optional<std::string>& key,
                   const std::vector<std::string>& element_ids, const plv_json::Value& extra);
  // Further rows without commands, their indexes after the stored ones.
  std::string menu_extend(const std::vector<plv_json::Value>& items);
  // Runs the command of a menu row: changed, unchanged or the error text.
  std::variant<bool, std::string> menu_item(std::size_t index, const Cx& cx);
  // The "R" and "B" lines of the selection's toolbar, which is kept.
  std::string toolbar(const std::optional<std::string>& key,
                      const std::vector<std::string>& extra_ids);
  bool toolbar_is(const std::optional<std::string>& key,
                  const std::vector<std::string>& extra_ids) const;
  void toolbar_set(const std::optional<std::string>& key, std::vector<toolbar_actions::Row> rows);
  const toolbar_actions::Button* toolbar_button(std::string_view id) const;
  std::variant<bool, std::string> press(std::string_view id, std::optional<std::size_t> choice,
                                        const std::optional<std::string>& text, const Cx& cx);
  std::variant<bool, std::string> press_colour(std::string_view id, std::string_view colour,
                                               const Cx& cx);
  std::variant<bool, std::string> run_button(const toolbar_actions::Button& button,
                                             std::optional<std::size_t> choice,
                                             const std::optional<std::string>& text, const Cx& cx);
  // The native data sheet the add-in draws for the chart; none until "sheet" opens it.
  std::optional<plv_pptx_datasheet::sheet::Sheet> sheet;
  // A fresh sheet of the document read in the locale's decimal separator (replacing
  // any open one), and its sheet lines.
  std::string sheet_open(std::string_view decimal_separator);
  // One edit at (row, column), which becomes the selection first: true when the chart's
  // data changed and the chart was laid out again, false when it did not change; the
  // error text when no sheet is open or the new data does not lay out (the sheet then
  // keeps the edited grid, the chart its document).
  std::variant<bool, std::string> sheet_apply(std::size_t row, std::size_t col,
                                              plv_pptx_datasheet::sheet::Edit edit, const Cx& cx);
  // "Z" with the grid's size, then one "C" line per cell: row, column, 1 when editable,
  // the shown text.
  static std::string sheet_lines(const plv_pptx_datasheet::grid::Grid& grid);
  // Marks fields of a recorded shape line as unknown ("?"), so the next
  // difference write reports them as changed.
  void rewrite(std::string_view name, const std::vector<std::size_t>& fields);

  // In-place text editing. The typed HTML and the text toolbar's pending
  // style writes are tried on a copy of the document: the document itself
  // changes only at the end of the edit or with a live re-layout.
  using StyleWrites = std::vector<plv_pptx_ui::text_toolbar::StyleWrite>;
  // "K\t{json}" when the typed state differs from what PowerPoint was last
  // given, which it then becomes; else "N".
  plv_base::Status checkpoint(std::string_view key, std::string_view html,
                              const StyleWrites& writes, std::string& out);
  // The full plain text and the caret map (one full-text caret per drawn
  // caret, UTF-16 units) when the shape named `key` shows its text cut or
  // broken otherwise than stored, so the edit starts from the whole text.
  struct Unclipped {
    std::string text;
    std::vector<std::size_t> carets;
  };
  std::optional<Unclipped> unclipped(std::string_view key, const Cx& cx);
  // The scene bounds the element `key` would get with the typed text; none
  // on any failure.
  std::optional<plv_pptx_scene::Rect> laid_box(std::string_view key, std::string_view html,
                                               const StyleWrites& writes, const Cx& cx) const;
  // Lays the chart out with the typed text when that moves or resizes the
  // element against `last_box` (more than 0.1), appending the live write;
  // else "N". `last_box` follows the new box.
  plv_base::Status relayout_editing(std::string_view key, std::string_view html,
                                    const StyleWrites& writes,
                                    std::optional<plv_pptx_scene::Rect>& last_box, const Cx& cx,
                                    std::string& out);
};

// The shape plan of a scene placed at (left, top) on the slide, with the
// plan passes run and the texts fitted by the live measurer when there is one.
std::vector<plv_pptx_ui::plan::ShapeSpec> specs_for(const plv_pptx_scene::Scene& scene,
                                                    const Cx& cx, double left, double top);

// The parts of a scene the slide shows (`plv_pptx_scene::parts_json`), less
// the data labels, with their backgrounds and leader lines, that the shape
// plan's label cap leaves off the slide where the scene still shows them:
// an agent reading the chart back is told of no label the slide lacks.
plv_json::Value drawn_parts(const plv_pptx_scene::Scene& scene);

// The solved frame of a document in chart pixels (canvas and plot margins),
// or none when the chart does not lay out.
std::optional<plv_pptx_ui::legend_anchor::Frame> solved_frame(const plv_json::Value& document,
                                                              const Cx& cx);

// Keeps the legend and size key that sit outside the chart at their slide
// place for a chart anchored at (left, top): their fractions are rewritten.
// None when nothing changed.
std::optional<plv_json::Value> anchored(const plv_json::Value& document, double left, double top,
                                        const Cx& cx);

// A document written over `before` from outside the overlay (property
// writes, an agent's whole document) made to draw what it says: a chart
// turned by its orientation alone gets its axes on the sides the new
// orientation draws them on, and a legend or size key outside the chart
// whose fractions were not written gets the fractions that put it at its
// place on the slide for a chart anchored at (left, top).
void settle_written(const plv_json::Value& before, plv_json::Value& after, double left, double top,
                    const Cx& cx);

// The main thread's set of chart ids whose last written state came from
// in-place text editing rather than from a write: `mark_checkpoint` adds an
// id, `take_checkpoint` removes it and tells whether it was there,
// `has_checkpoint` only tells.
void mark_checkpoint(std::string_view chart_id);
bool take_checkpoint(std::string_view chart_id);
bool has_checkpoint(std::string_view chart_id);

}  // namespace plv_pptx_mac_helper::chart
