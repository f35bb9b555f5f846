// The simulated presentation: slides holding add-in charts (document, frame
// and the shape lines of their last write) and PowerPoint's selection. Chart
// writes are applied as the add-in's VBA applies them; the slide description
// is written as the VBA writes `shapes.txt`.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plv_base/result.h"
#include "plvmac_sim/render.h"
#include "plvmac_sim/shape.h"
#include "plvmac_sim/slide_items.h"

namespace plvmac_sim {

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
};

struct DeckChart {
  std::string id;
  // PowerPoint's id of the chart's shape group on its slide, and its place
  // in the slide's z-order (0 until the slide numbers it).
  long long shape_id = 0;
  long long z = 0;
  std::string document;
  double left = 0, top = 0, width = 0, height = 0;  // the frame, slide points
  std::vector<std::string> order;                   // shape names, back to front
  std::map<std::string, std::string> lines;         // name -> its "S" line
  // The element boxes of the last write that carried any ("G" lines): the
  // helper's own account of where each part is, in slide points.
  std::map<std::string, Box> geometry;
  // Its shapes, back to front.
  std::vector<Shape> shapes() const;
  // The top-left corner of its shapes in slide points (the frame's corner
  // when it has none).
  std::pair<double, double> top_left() const;
};

// What a press at a slide point lands on: an add-in chart (its id) or
// another shape of the slide (its shape id).
struct Hit {
  std::string chart;
  long long item = 0;
};

struct Slide {
  long long id = 256;
  std::vector<DeckChart> charts;
  // The slide's other shapes, its layout, speaker notes and whether the
  // slide show skips it.
  std::vector<Item> items;
  std::string layout = "Blank";
  std::string notes;
  bool hidden = false;
  // The slide's background ("" the master's), its transition to it and the
  // animations of its shapes, in their order.
  std::string background;
  double background_transparency = 0;
  struct Transition {
    std::string kind = "none";  // "none", "cut", "fade"
    double duration_ms = 0;
    bool on_click = true;
    double after_ms = -1;  // advance after this long; -1: never
  } transition;
  struct Animation {
    long long shape_id = 0;
    std::string effect, start = "onClick";
    double duration_ms = 500, delay_ms = 0;
  };
  std::vector<Animation> animations;
  // The next shape id and z-order place the slide gives out.
  long long next_shape = 2;
  long long next_z = 1;
  // Gives every chart without a shape id one, in the slide's order.
  void number_charts();
};

class Deck {
 public:
  Deck();
  double width = 960, height = 540;  // slide size in points
  std::vector<Slide> slides;
  std::size_t current = 0;
  // PowerPoint's own selection on the slide in view: add-in chart ids and
  // the shape ids of its other shapes (both empty: nothing selected).
  std::vector<std::string> selection;
  std::vector<long long> selected_shapes;

  // PowerPoint's selection loses what is no longer on the slide in view (a
  // shape deleted, grouped or taken back by an undo).
  void drop_gone_from_selection();

  Slide& slide() { return slides[current]; }
  const Slide& slide() const { return slides[current]; }
  DeckChart* chart(std::string_view id);

  // Applies one chart write (the text of `write.txt`); an error text when it
  // cannot be applied, and the deck is then unchanged.
  // A write of a chart already on a slide changes it there; a new chart
  // goes on the slide `slide_id` names (the current one when none does).
  plv_base::Status apply(std::string_view write, std::optional<long long> slide_id = std::nullopt);
  // Moves a chart of the current slide by (dx, dy) points, as PowerPoint
  // moves the group of its shapes: every shape, the frame and the helper's
  // part boxes go along. False when the slide has no such chart.
  bool move_chart(std::string_view id, double dx, double dy);
  // Takes a chart off the current slide; false when it holds no such chart.
  bool remove_chart(std::string_view id);
  // Puts a copy of a chart on the current slide, in front of everything,
  // shifted by (dx, dy), under the source's id when no slide holds it (a
  // chart cut), else the source's id with "-" and the first number no slide
  // uses yet; the copy's id.
  std::string paste_chart(const DeckChart& source, double dx, double dy);
  // The slide holding the chart, or none.
  Slide* slide_of(std::string_view chart_id);
  // A slide's shapes, charts and other shapes in z-order, back to front.
  static std::vector<Shape> shapes_of(const Slide& slide);
  // The same, each chart's shapes handed to `change` before they are added.
  static std::vector<Shape> shapes_of(
      const Slide& slide, const std::function<void(const DeckChart&, std::vector<Shape>&)>& change);
  // The front-most shape of the current slide that takes a press at a slide
  // point: a chart within the box around its shapes, a line near it, an oval
  // inside its outline, a group on one of its members and another shape
  // within its box; none on the bare slide.
  std::optional<Hit> shape_at(double x, double y) const;
  // The shapes the slide description lists, back to front: the current
  // slide's charts and its visible other shapes. A position in this list is
  // how the add-in names a shape of the slide.
  std::vector<Hit> listed() const;
  // The slide description (`shapes.txt`) of the current slide.
  std::string description() const;
  // The current slide's shapes, back to front (charts in slide order).
  std::vector<Shape> shapes() const;
  // The same while PowerPoint edits a chart's text in place: the chart's
  // shape `key` (its name up to any "#") is the editable copy, which shows
  // the text as typed so far.
  std::vector<Shape> shapes_editing(std::string_view chart_id, std::string_view key,
                                    const Shape& copy) const;
  Page page(double scale) const { return Page{0, 0, width, height, scale}; }

  // PowerPoint's undo manager. Every change joins the open undo step; one
  // is opened by the first change after the last step was closed, so
  // changes nobody closes a step between are taken back together. The
  // add-in's VBA macro "UndoStep" closes the step (`close_step`).
  void will_change();
  void close_step();
  // Edit > Undo and Edit > Redo: false when there is nothing to take back
  // or to make again.
  bool undo();
  bool redo();
  std::size_t undo_depth() const { return undo_.size(); }
  std::size_t redo_depth() const { return redo_.size(); }
  // Steps closed so far (an open step counts once it is closed).
  long steps_closed() const { return closed_; }
  // Counts every change, undo and redo: a presentation is saved while the
  // count stands where it stood when it was saved.
  long revision() const { return revision_; }
  // Another presentation takes the window: its undo steps are its own.
  void forget_steps();

 private:
  // What an undo step takes back: the slides. PowerPoint's selection is
  // the user's, not the document's.
  struct Snapshot {
    std::vector<Slide> slides;
    std::size_t current = 0;
  };
  Snapshot snapshot() const;
  void restore(Snapshot s);
  // Restores the last state of `from`, keeping the present one on `to`.
  bool step_back(std::vector<Snapshot>& from, std::vector<Snapshot>& to);
  std::vector<Snapshot> undo_, redo_;
  bool step_open_ = false;
  long closed_ = 0;
  long revision_ = 0;
};

// The largest write applied: a larger one is refused.
inline constexpr std::size_t kMaxWrite = 16 * 1024 * 1024;

}  // namespace plvmac_sim
