// The dispatcher's private state and the helpers its handler files share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "plv_base/result.h"
#include "plv_json/json.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/gridsheet.h"
#include "plv_pptx_mac_helper/protocol.h"
#include "plv_pptx_tc/convert.h"

namespace plv_pptx_mac_helper::protocol {

using Charts = std::unordered_map<std::string, chart::Chart>;

// What a "gspoll" took from the data sheet when it came, kept for the
// request while the edit it took is tried on the main loop's worker.
struct PolledSheet {
  bool open_source = false;
  gridsheet::Link::Taken taken;
};

struct Helper::State {
  Charts charts;
  std::unordered_map<std::string, std::uint64_t> last_use;
  std::uint64_t counter = 0;
  // Where "load" last placed each chart (left, top as the add-in sent them).
  std::unordered_map<std::string, std::pair<double, double>> loaded_at;
  std::optional<Shown> shown;
  std::optional<Resync> resync;
  // The data sheet's window, when one was started.
  std::unique_ptr<gridsheet::Link> datasheet;
  // A load's chart laid out on the main loop's worker, for that load.
  struct Loaded {
    Helper::LoadWork work;
    std::shared_ptr<chart::Chart::Made> made;
  };
  std::optional<Loaded> loaded;
  // A "new" prepared by the main loop, with its layout when the worker made
  // one, for the "new" request that follows.
  struct Made {
    Helper::NewWork work;
    std::shared_ptr<chart::Chart::Made> made;
  };
  std::optional<Made> made_new;
  using Polled = PolledSheet;
  std::optional<Polled> polled;
  // The other add-in's chart the last "tcfind" read, for the "tcmap" after it.
  std::optional<plv_pptx_tc::Found> found;
};

// What a "gspoll" takes from the data sheet: the source it asks to open,
// else its next edit or its closing.
Helper::State::Polled take_poll(gridsheet::Link& link);

// The fields of one request with the readers every handler uses.
class Request {
 public:
  explicit Request(std::string_view line) : f_(fields(line)) {}
  std::string_view word() const { return f_.front(); }
  std::size_t size() const { return f_.size(); }
  bool has(std::size_t i) const { return i < f_.size(); }
  std::string_view raw(std::size_t i) const { return i < f_.size() ? f_[i] : std::string_view(); }
  Error missing(std::size_t i) const;
  plv_base::Result<std::string_view, Error> text(std::size_t i) const;
  plv_base::Result<double, Error> number(std::size_t i) const;
  // Fields i onward joined with `sep`; empty when there are none.
  std::string rest(std::size_t i, std::string_view sep = "\t") const;

 private:
  std::vector<std::string_view> f_;
};

// A field read as a finite number: trimmed, decimal or exponent notation.
// "inf", "NaN" and numbers past the double range are no numbers: a request
// number ends up in frames, shape lines and integer conversions, none of
// which has a meaning for them.
std::optional<double> parse_number(std::string_view field);
// Whole numbers from fields: truncated toward zero, saturating, NaN as 0.
std::uint8_t to_u8(double v);
std::uint64_t to_u64(double v);

struct Ctx {
  Helper& helper;
  Helper::State& state;
  const chart::Cx& cx;
};

// Held charts and the slide state.
plv_base::Result<chart::Chart*, Error> chart_at(Charts& charts, std::string_view id, std::string_view version);
std::optional<std::vector<std::string>> on_slide(const std::optional<Shown>& shown, std::string_view id);
void map_charts(Shown& shown, const Charts& charts);
std::vector<std::string> prune(Charts& charts, std::unordered_map<std::string, std::uint64_t>& last_use,
                               const std::vector<std::string>& keep, const std::filesystem::path& state_dir);
plv_base::Status load_from_slide(Charts& charts, const chart::Cx& cx, const std::string& id,
                                 const plv_json::Value& entry);
std::optional<std::vector<std::string>> load_slide_docs(Charts& charts, const chart::Cx& cx,
                                                        const plv_json::Value& docs);

// Same-scale linking.
struct Refused {
  std::string code;
  std::string message;
};
using Linked = std::variant<plv_json::Value, Refused>;
Linked link_scale(Charts& charts, const std::vector<std::string>& ids,
                  const std::optional<std::vector<std::string>>& scope, Helper& helper, const chart::Cx& cx,
                  std::string& out, bool automation);
plv_json::Value relink(Charts& charts, const std::string& link_id, const std::vector<std::string>& ids,
                       const chart::Cx& cx, std::string& out);
Linked unlink_scale(Charts& charts, const std::string& id, const std::optional<std::vector<std::string>>& scope,
                    const chart::Cx& cx, std::string& out);
void linked_write(Charts& charts, const std::string& id, const plv_json::Value& before,
                  const std::optional<std::vector<std::string>>& scope, bool full, const chart::Cx& cx,
                  std::string& out);
// Separator rule, then the chart's whole write.
void whole_write(chart::Chart& chart, bool full, const chart::Cx& cx, std::string& out);

// Applies (dotted path, value) writes to a copy of the document, then lays
// it out; the first failure is returned and nothing is applied.
plv_base::Status set_values(chart::Chart& chart,
                            const std::vector<std::pair<std::string, plv_json::Value>>& writes,
                            const chart::Cx& cx);

// The overlay's selected element keys on the chart (empty when the overlay
// shows another chart, selects nothing or only the plot area).
std::vector<std::string> shown_selection(const std::optional<Shown>& shown, std::string_view id);
// Same-scale rows of a context menu, and a picked row run when it is one
// of them (true: handled, `out` holds the answer).
std::vector<std::string> link_candidates(const Charts& charts, const std::optional<Shown>& shown,
                                         std::string_view id);
std::vector<plv_json::Value> scale_link_entries(const Charts& charts, const std::optional<Shown>& shown,
                                                std::string_view id, const std::optional<std::string>& element);
plv_base::Result<bool, Error> scale_link_item(Ctx& c, std::string_view id, std::string_view version, std::uint64_t index,
                                          std::string& out);

// A context-menu row run: a same-scale row through the linking, any other
// through the chart's menu command; the chart write or "N" and the geometry.
Handled run_menu_row(Ctx& c, std::string_view id, std::string_view version, std::uint64_t row);

// A toolbar button pressed with an option or a typed text, and a colour
// given to a colour button, as the card presses them: the chart write of
// the change with its same-scale partners, or "N" and the geometry.
Handled press_button(Ctx& c, std::string_view id, std::string_view version, std::string_view button,
                     std::optional<std::size_t> choice, const std::optional<std::string>& text);
Handled press_colour(Ctx& c, std::string_view id, std::string_view version, std::string_view button,
                     std::string_view colour);

// Request families.
Handled lifecycle_request(Ctx& c, const Request& r, bool& handled);
Handled chart_request(Ctx& c, const Request& r, bool& handled);
// The other add-in's charts: "tcfind", "tcmap", "tcbtn", "tcsuggest".
Handled convert_request(Ctx& c, const Request& r, bool& handled);
Handled menu_request(Ctx& c, const Request& r, bool& handled);
Handled overlay_request(Ctx& c, const Request& r, bool& handled);
// The overlay popups: "pc", "pl", "ph", "pk", "px", "pr", "pp", "pe".
Handled popup_request(Ctx& c, const Request& r, bool& handled);
Handled automation(Ctx& c, const Request& r);
// The native data sheet ("sheet", "sheetedit", "sheetpaste", "sheetop") and the data
// sheet's window ("gsopen", "gspoll", "gsfail").
Handled sheet_request(Ctx& c, const Request& r, bool& handled);
// The data sheet's operations of AI agents ("OpenDataSheet", "CloseDataSheet",
// "GetDataSheetState" and their "Grid" names); none for another name.
std::optional<plv_json::Value> datasheet_operation(Ctx& c, std::string_view name, const plv_json::Value& args);
// The five Excel link operations (ExcelLinkApply's write lines appended to `out`); none
// for another name.
std::optional<plv_json::Value> excel_operation(Ctx& c, std::string_view name, const plv_json::Value& args,
                                               std::string& out);
// "xlmark": the marker pill of a linked chart whose source changed.
Handled excel_marker(Ctx& c, const Request& r);
// After a request: keeps an open data-sheet window on the one selected chart.
void follow_selection(Ctx& c);
// The answer object of a refused operation, and the one of a chart that is not held.
plv_json::Value error_result(std::string_view code, std::string_view message);
plv_json::Value not_found();
// The sign-in state and the helper's own windows: "au", "ip", "wp".
Handled window_request(Ctx& c, const Request& r, bool& handled);
// In-place text editing: "tt", "tk", "te".
Handled text_request(Ctx& c, const Request& r, bool& handled);
// The add-in starts an in-place edit, and presses the overlay, only while no
// edit runs on its side: an edit still open here lost its end (its text
// disappeared before "te") and is dropped, its style writes with it.
void drop_stale_edit(Ctx& c);

std::string chart_ref(std::string_view id);
// The id of a "pptcom:" chart reference; empty for anything else.
std::string ref_id(const plv_json::Value* ref);

}  // namespace plv_pptx_mac_helper::protocol
