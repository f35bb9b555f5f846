// The request dispatcher: one call per request line, on the main thread.
// It owns the helper's request state (the held charts, the slide state, the
// pending resync) and answers every request word of its table; a word that
// is not in the table is refused.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "plv_base/result.h"
#include "plv_pptx_engine/document/measurements.h"
#include "plv_pptx_engine/text/measure.h"
#include "plv_pptx_ui/selection_rule.h"
#include "plv_pptx_ui/text_toolbar.h"

namespace plv_pptx_mac_helper {

// The helper's version as every peer sees it.
inline constexpr std::string_view kVersion = "1.9.23";
// The protocol number of the handshake.
inline constexpr int kProtocol = 1;

namespace chart {
// How often charts were laid out and planned: a request's cost is mostly
// these, so a tally kept across one request shows work done twice.
struct Tally {
  int layouts = 0;
  int plans = 0;
};

// What every chart session measures with: the recorded default measurements
// and the live measurer (none when the helper runs without fonts); and the
// tally the layouts and plans are counted in, when one is given.
struct Cx {
  plv_pptx_engine::document::Measurements defaults;
  plv_pptx_engine::text::MeasureText* measurer = nullptr;
  Tally* tally = nullptr;
};
struct Chart;
struct Ahead;
}  // namespace chart

namespace gridsheet {
struct Change;
}  // namespace gridsheet

namespace text_live {
struct State;
}  // namespace text_live

namespace overlay {
class Session;
class Shown;
}  // namespace overlay

namespace protocol {

struct Error {
  std::string code;  // "bad_request", "not_found", ...
  std::string message;
  friend bool operator==(const Error&, const Error&) = default;
};

using Handled = plv_base::Result<std::string, Error>;
// Done, or the error that stopped the step.
using Done = plv_base::Result<void, Error>;

// The fields of a request line: the pieces between TABs.
std::vector<std::string_view> fields(std::string_view line);

// The request words by which the dispatcher selects a handler.
const std::vector<std::string_view>& request_words();

// A refresh of the overlay that an automation operation left behind.
struct Resync {
  enum class Kind { Frame, Document };
  std::string chart_id;
  Kind kind = Kind::Frame;
  friend bool operator==(const Resync&, const Resync&) = default;
};

// One shape of the current slide as "osc" lists it.
struct Listed {
  double left = 0, top = 0, width = 0, height = 0;
  std::optional<std::string> id;
  std::optional<double> number;
  bool overlay = false;  // the seventh item is "o"
  std::vector<std::string> parts;
  friend bool operator==(const Listed&, const Listed&) = default;
};
// The shapes of an "osc" shape list; malformed tokens are skipped. At most
// `limit` tokens are read.
std::vector<Listed> listed_shapes(std::string_view list, std::size_t limit = 4096);

// One chart frame on the slide, for hit-testing and drawing the overlay.
struct Frame {
  std::string id;
  double left = 0, top = 0, width = 0, height = 0;
  friend bool operator==(const Frame&, const Frame&) = default;
};

// The record of the shown slide that the dispatcher and the overlay share.
struct Known {
  double slide_a = 0, slide_b = 0;
  std::optional<double> third;
  std::vector<Listed> listed;
  bool listing_arrived = false;
  std::vector<std::string> pending_entries;
  std::vector<std::string> pending_ids;  // charts created since the last listing
  std::vector<std::string> known_ids;    // numbered from 1 in order of first use
  std::vector<Frame> frames;
};

// The overlay session of the shown slide, as far as the dispatcher keeps it.
struct Shown {
  Known known;
  std::string current;                // the chart the toolbar and popups act on
  std::string last_view_document;     // document text of the last view refresh
  std::vector<std::size_t> selected;  // numbers into `known.known_ids`
  bool active = false;
  double active_ms = 0;
  int last_kind = -1;                               // the selection kind last followed
  plv_pptx_ui::selection_rule::Native last_native;  // as classified
  std::vector<std::string> last_ids;
  // The chart text edited in place, at most one: the element, the text
  // toolbar's writes of this edit (one per key, the last wins) and the style
  // the toolbar lights.
  struct TextEditing {
    std::string element;
    std::vector<plv_pptx_ui::text_toolbar::StyleWrite> writes;
    plv_pptx_ui::text_toolbar::EditStyle style;
    double font_size = 11;
    std::string text;  // as typed so far: the placeholder shows while empty
    // The text toolbar's buttons as the overlay last laid them out, pixels.
    struct Button {
      std::string name;
      float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    std::vector<Button> buttons;
  };
  std::optional<TextEditing> text_edit;
  std::string mode;  // "editing" while a text is edited in place
  // The overlay's interaction, made by the first "ov"; copies share it.
  std::shared_ptr<overlay::Shown> session;
  std::vector<std::string> selected_ids() const;
};

// The platform's high-contrast colours as the add-in reports them.
struct HighContrast {
  bool on = false;
  std::uint32_t colours[5] = {0, 0, 0, 0, 0};
  friend bool operator==(const HighContrast&, const HighContrast&) = default;
};

// The wall-clock time in milliseconds since 1970, 0 before it.
double now_ms();

class Helper {
 public:
  using IdSource = std::function<std::string()>;
  Helper(chart::Cx cx, IdSource ids);
  ~Helper();
  Helper(const Helper&) = delete;
  Helper& operator=(const Helper&) = delete;

  // The answer lines of one request, or its error.
  Handled handle(std::string_view line);
  // The pending resync, run before every request and once per loop pass.
  void settle();
  // The step right after an overlay event: the session's requests applied to
  // the held charts, the overlay brought in line, and the chart writes, paint
  // lines and card appended to `answer`.
  Done settle_overlay(overlay::Session& session, std::string& answer);
  // The one status line that sums up the overlay for the bridge; `session`
  // may be null (no interaction state: absent forms).
  void status(const overlay::Session* session, std::string& answer) const;

  const chart::Cx& cx() const { return cx_; }
  std::string new_id() { return (*ids_)(); }

  // The clock of the live text ticks, which wait for typing to pause; tests
  // set their own.
  using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;
  void set_steady_clock(SteadyClock clock) { steady_ = std::move(clock); }
  std::chrono::steady_clock::time_point steady_now() const {
    return steady_ ? steady_() : std::chrono::steady_clock::now();
  }

  // The add-in's folder: the "no-chart-pruning" flag lives there.
  void set_state_dir(std::filesystem::path dir) { state_dir_ = std::move(dir); }
  const std::filesystem::path& state_dir() const { return state_dir_; }

  // The platform's colours the add-in passes on; they last for the process.
  // (The stored settings, the conversion offer among them, are `settings`.)
  const HighContrast& high_contrast() const { return contrast_; }
  void set_high_contrast(const HighContrast& c) { contrast_ = c; }

  // What the overlay has selected on the shown slide, for an agent asking
  // for the selection (PowerPoint's own selection drops a chart the overlay
  // takes): {"chart_ref": the chart the overlay shows or null, "chart_refs":
  // the charts selected on the slide, "parts": the element keys selected in
  // the shown chart}. Null without an overlay session.
  plv_json::Value overlay_selection() const;
  // Whether the chart an operation's "chart_ref" names is held in a chart
  // session, so that reading its document needs nothing of PowerPoint.
  bool holds_chart(const plv_json::Value& arguments) const;

  // A "load" that lays its chart out anew, with what that layout needs: the
  // main loop has it done on a worker while other requests are answered.
  // None for a load of the chart as it is held (only text formats to learn)
  // and for lines whose fields the handler refuses anyway.
  struct LoadWork {
    std::string id;
    std::string text;  // the document text without its text-format records
    double left = 0;
    double top = 0;
  };
  std::optional<LoadWork> load_work(std::string_view line) const;
  // The chart (or the layout's failure text) made for that work elsewhere:
  // the next "load" of the same id, text and place takes it instead of
  // laying the chart out again, and it is dropped with that load.
  void give_loaded(LoadWork work, std::shared_ptr<std::variant<chart::Chart, std::string>> made);
  // A "new" whose fields the handler takes, prepared as the handler would:
  // the picker's choice and a fresh id are taken here, at once, so that
  // requests answered while its layout runs elsewhere see them taken. None
  // for other lines and for fields the handler refuses (nothing is taken).
  // The next "new" takes the prepared chart given back (the layout's result
  // or, with none, its document to lay out itself).
  struct NewWork {
    std::string id;
    plv_json::Value document;
    double width = 0;
    double height = 0;
  };
  std::optional<NewWork> new_work(std::string_view line);
  void give_new(NewWork work, std::shared_ptr<std::variant<chart::Chart, std::string>> made);
  // Drops a prepared "new" the request did not take (its feature was off).
  void drop_new();

  // A request that edits or redraws one chart (a value write, a label text,
  // a menu row, a toolbar press, a data-sheet edit, a redraw, the end of an
  // in-place text edit, the text formats a "learn" or a "load" of the chart
  // as held reports, an agent's
  // place, spacing reset or document write) on a held chart whose document,
  // or the line itself, is at least `min_bytes` long, with a copy of that
  // chart and of its same-scale partners as its handler reads them; or an
  // agent's operation that loads charts from the slide (listing, linking,
  // unlinking, creating, copying, reading them) and is that long, with a
  // copy of each held chart it names. The main loop has the copy tried on its
  // worker (`try_ahead`) while other clients are answered; the request
  // itself is then answered here, finding its layouts and plans made. None
  // for other lines. `command_chart` is the id alone, without the copy.
  struct CommandWork {
    std::string id;                       // empty for an operation on no one chart
    std::string line;                     // as the handler is given it
    std::shared_ptr<chart::Chart> chart;  // none when the chart is not held
    // The other charts the request may lay out with it: the chart's
    // same-scale partners on the shown slide, the charts an operation names
    // (none for a chart that is not held).
    std::vector<std::pair<std::string, std::shared_ptr<chart::Chart>>> others;
    // The shown slide as the handlers read it, without its overlay session.
    std::optional<Shown> shown;
    // Where "load" last placed the chart: a load of the chart as it is held
    // only learns its text formats.
    std::optional<std::pair<double, double>> loaded_at;
    // The chart's last written state came from in-place text editing.
    bool checkpoint = false;
    // The data sheet's edit a "gspoll" took for the chart.
    std::shared_ptr<const gridsheet::Change> sheet_change;
    HighContrast contrast;
    // The overlay shows the chart: the trial also builds its view as the
    // request leaves it, for the main thread's next showing of it.
    bool view_after = false;
    // The start of an in-place edit ("tb"): the trial only plans the shown
    // chart where it stands, as the edit's shortened texts are read from
    // that plan; the copy holds the scene and the place alone.
    bool plan_only = false;
    // A tick of in-place editing: the live state it starts from, and the
    // time it came.
    std::shared_ptr<const text_live::State> live;
    std::optional<std::chrono::steady_clock::time_point> now;
    // Every chart the trial holds: the requests naming one wait for it.
    std::vector<std::string> ids() const;
  };
  std::optional<std::string> command_chart(std::string_view line, std::size_t min_bytes) const;
  // A "gspoll": what it takes from the data sheet is taken here, at once,
  // and kept for the request; the work when that is an edit of a held chart
  // at least `min_bytes` long, else none (the request is answered as it is).
  std::optional<CommandWork> sheet_poll_work(std::size_t min_bytes);
  std::optional<CommandWork> command_work(std::string_view line, std::size_t min_bytes) const;
  // An "ov" that shows a held chart at least `min_bytes` long whose view is
  // not built yet: the chart's id, committed text and place, for its view
  // to be built ahead; none otherwise.
  std::optional<std::tuple<std::string, std::string, double, double>> view_work(
      std::string_view line, std::size_t min_bytes) const;
  // What the release of the drag under way on a large shown chart would lay
  // out, were the pointer let go where it stands: the corner resize's new
  // frames (with copies of the charts), or the place a move takes the shown
  // chart to, whose view is then built anew. `signature` names it exactly:
  // equal signatures are equal work.
  struct DragWork {
    struct Frame {
      std::string id;
      double left = 0, top = 0, width = 0, height = 0;
    };
    std::vector<Frame> frames;
    std::vector<std::pair<std::string, std::shared_ptr<chart::Chart>>> charts;
    // The shown chart, whose view the release builds: its id and, for a
    // move, its committed text and new place.
    std::string view_id;
    std::optional<std::tuple<std::string, double, double>> moved;
    std::string signature;
    std::vector<std::string> ids() const;
  };
  std::optional<DragWork> drag_work(std::size_t min_bytes) const;
  // The release's layouts, plans, shape blocks and the shown chart's view,
  // made on the copies; any thread.
  static std::shared_ptr<chart::Ahead> try_drag(DragWork work, const chart::Cx& cx);
  // Runs the work's request on a helper of its own that holds only the copy,
  // measuring with `cx`, and returns the layouts and plans it made. Touches
  // nothing of this or any other helper; any thread.
  static std::shared_ptr<chart::Ahead> try_ahead(CommandWork work, const chart::Cx& cx);

  // Read access for tests and diagnostics.
  const chart::Chart* held(std::string_view id) const;
  std::size_t held_count() const;
  std::optional<std::uint64_t> last_use(std::string_view id) const;
  const std::optional<Shown>& shown() const;
  std::optional<Shown>& shown_mut();
  const std::optional<Resync>& pending_resync() const;

  struct State;

 private:
  // The request table's routing; `handle` adds the common ending.
  Handled route(std::string_view line);
  chart::Cx cx_;
  std::shared_ptr<IdSource> ids_;
  std::filesystem::path state_dir_;
  HighContrast contrast_;
  SteadyClock steady_;
  std::unique_ptr<State> state_;
};

}  // namespace protocol
}  // namespace plv_pptx_mac_helper
