// The native data sheet's requests: "sheet" opens a chart's grid, "sheetedit",
// "sheetpaste" and "sheetop" edit it. Every edit that changes the chart's data is
// written to the slide like any chart write; the answer always ends with the sheet
// lines, so the add-in redraws the grid from what the helper holds.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "plv_json/json.h"
#include "plv_pptx_excel_link/link.h"
#include "plv_pptx_mac_helper/answer.h"
#include "plv_pptx_sheet_link/protocol.h"
#include "plv_pptx_sheet_link/sheet.h"
#include "state.h"

namespace plv_pptx_mac_helper::protocol {
namespace {

namespace edit = plv_pptx_datasheet::sheet::edit;
using plv_pptx_datasheet::sheet::Edit;

// The bridge cannot send tabs or line ends inside a field: U+001F stands for a tab and
// U+001E for a line end. A text that was cut at real tabs is joined with them again.
std::string sheet_text(const Request& r) {
  std::string text = r.rest(5, "\t");
  std::replace(text.begin(), text.end(), '\x1f', '\t');
  std::replace(text.begin(), text.end(), '\x1e', '\n');
  return text;
}

Handled open_sheet(Ctx& c, const Request& r) {
  PLV_TRY(id, r.text(1));
  PLV_TRY(version, r.text(2));
  PLV_TRY(chart, chart_at(c.state.charts, id, version));
  // The fourth field is optional; "." is passed on when the request ends before it.
  return chart->sheet_open(r.has(3) ? r.raw(3) : std::string_view("."));
}

// Serves three request words with one field layout. The edit is built before the chart is looked
// up, so an unknown operation is refused whether or not the chart is held. For "sheetop" the text
// field carries the operation's name.
Handled edit_sheet(Ctx& c, const Request& r) {
  PLV_TRY(row_number, r.number(3));
  PLV_TRY(col_number, r.number(4));
  // The conversion truncates and saturates: 2.9 becomes row 2, and -1 becomes row 0.
  const std::size_t row = static_cast<std::size_t>(to_u64(row_number));
  const std::size_t col = static_cast<std::size_t>(to_u64(col_number));
  std::string text = sheet_text(r);
  Edit e;
  if (r.word() == "sheetedit") {
    e = edit::Input{std::move(text), row, col};
  } else if (r.word() == "sheetpaste") {
    e = edit::Paste{std::move(text)};
  } else if (text == "clear") {
    e = edit::Clear{};
  } else if (text == "insrow") {
    e = edit::InsertRow{row};
  } else if (text == "delrow") {
    e = edit::DeleteRow{row};
  } else if (text == "inscol") {
    e = edit::InsertCol{col};
  } else if (text == "delcol") {
    e = edit::DeleteCol{col};
  } else {
    return Error{"bad_request", "no sheet operation " + shortened(text, 40)};
  }
  PLV_TRY(id, r.text(1));
  PLV_TRY(version, r.text(2));
  PLV_TRY(chart, chart_at(c.state.charts, id, version));
  // A copy, not a reference: sheet_apply changes the chart in place, and linked_write needs the
  // earlier document to see whether the axis bounds were edited.
  const plv_json::Value before = chart->document;
  auto applied = chart->sheet_apply(row, col, std::move(e), c.cx);
  // The result is either a refusal text or a flag telling whether the data changed. An edit
  // without effect writes nothing and answers "N" with the geometry.
  if (auto* refusal = std::get_if<std::string>(&applied)) return Error{"sheet", *refusal};
  std::string out;
  if (std::get<bool>(applied)) {
    linked_write(c.state.charts, std::string(id), before, on_slide(c.state.shown, id), false, c.cx,
                 out);
  } else {
    out = "N\n";
    chart->geometry(out);
  }
  // The write may have rebuilt the session map; find the chart again.
  auto it = c.state.charts.find(std::string(id));
  if (it != c.state.charts.end() && it->second.sheet)
    out += chart::Chart::sheet_lines(it->second.sheet->grid);
  return out;
}

namespace gs = plv_pptx_mac_helper::gridsheet;
using plv_json::Value;

constexpr std::string_view kFromExcel =
    "This chart's data comes from Excel. Change it there, then click Update.";

// The data sheet running now: a dead one is released (which sends "quit") and, with
// `start`, a new one started; the error text when none could be.
plv_base::Result<gs::Link*, std::string> running_sheet(Ctx& c) {
  // A reference to the state's own slot, so a started sheet is kept there. If finding or starting
  // the program fails, the slot stays empty and a later call tries again.
  auto& link = c.state.datasheet;
  if (link && !link->alive()) link.reset();
  if (!link) {
    PLV_TRY(exe, gs::exe_path());
    PLV_TRY(started, gs::start(exe));
    link = std::move(started);
  }
  // The state keeps ownership. The pointer is good only until the slot is reset or refilled, so
  // callers use it at once and do not store it.
  return link.get();
}

std::int32_t whole(double v) {
  // NaN has to be caught first, because clamp would let it through. Clamping comes before the cast
  // since converting an out-of-range double to an integer is undefined: -3.7 gives -3, and 1e12
  // gives 2147483647.
  if (std::isnan(v)) return 0;
  return static_cast<std::int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

Handled gsopen(Ctx& c, const Request& r) {
  PLV_TRY(id, r.text(1));
  PLV_TRY(version, r.text(2));
  PLV_TRY(chart, chart_at(c.state.charts, id, version));
  const bool linked = plv_pptx_excel_link::link::is_linked(chart->document);
  const Value* origin = plv_json::find(chart->document, "origin");
  const Value* type = origin ? plv_json::find(*origin, "type") : nullptr;
  std::fprintf(stderr, "gsopen %s linked %s origin %s\n", std::string(id).c_str(),
               linked ? "true" : "false", type ? plv_json::dump(*type).c_str() : "null");
  // A chart linked to Excel is answered with "L" before any data sheet is started.
  if (linked) return std::string("L\n");
  auto link = running_sheet(c);
  if (auto* e = std::get_if<std::string>(&link)) return Error{"sheet", *e};
  gs::Place box{};
  // Fields 3 to 6 fill the four numbers of the box in order.
  for (std::size_t i = 0; i < 4; ++i) {
    PLV_TRY(v, r.number(3 + i));
    box[i] = whole(v);
  }
  std::get<gs::Link*>(link)->open(chart->id.empty() ? std::string(id) : chart->id, chart->document,
                                  gs::open_place(box));
  return std::string("G\n");
}

// A refused edit is the data sheet's news, not the request's failure.
void refuse_edit(gs::Link& link, const std::string& ref, const std::string& why) {
  std::fprintf(stderr, "data sheet: the edit of %s is refused: %s\n", ref.c_str(), why.c_str());
  link.fail(why);
}

}  // namespace

Helper::State::Polled take_poll(gs::Link& link) {
  Helper::State::Polled polled;
  polled.open_source = link.take_open_source().has_value();
  // An edit is taken only when no source is to be opened. The answer to such a poll is just "L",
  // so an edit taken along with it would be lost.
  if (!polled.open_source) polled.taken = link.take();
  return polled;
}

namespace {

// Answers "L" when the sheet asks for its source, "X" when it has closed, "N" when there is
// nothing to write, and otherwise the write lines of the edit.
Handled gspoll(Ctx& c) {
  auto& link = c.state.datasheet;
  // Taken already when the request came, or taken now.
  std::optional<Helper::State::Polled> polled = std::move(c.state.polled);
  // Moving from an optional leaves it holding a moved-from value. Without the reset, the next poll
  // would take that for a fresh result.
  c.state.polled.reset();
  if (!polled) {
    if (!link) return Error{"sheet", "the data sheet is not open"};
    polled = take_poll(*link);
  }
  if (polled->open_source) return std::string("L\n");
  auto& taken = polled->taken;
  // Closing is looked at only when no change came with it, so an edit that arrives together with
  // the closing is still applied.
  if (!taken.change) return std::string(taken.closed ? "X\n" : "N\n");
  const gs::Change& change = *taken.change;
  // A trial of the edit has no data sheet to tell of a refusal.
  auto refuse = [&](const std::string& why) {
    if (link) refuse_edit(*link, change.chart_ref, why);
  };
  std::string out;
  auto it = c.state.charts.find(change.chart_ref);
  if (it == c.state.charts.end()) {
    refuse("chart " + change.chart_ref + " is not loaded");
  } else if (plv_pptx_excel_link::link::is_linked(it->second.document)) {
    refuse(std::string(kFromExcel));
    // The sheet's cells still show the refused edit, so it is handed the document the helper
    // holds.
    if (link) link->refresh(change.chart_ref, it->second.document);
  } else {
    const Value before = it->second.document;
    // The edit is applied to a copy and offered to the chart as a whole document. A rejection
    // leaves `out` empty, which becomes "N" below, while the reason goes to the sheet.
    if (auto s = it->second.replace_document(gs::apply(before, change), c.cx); !s.ok()) {
      refuse(s.error());
    } else {
      linked_write(c.state.charts, change.chart_ref, before,
                   on_slide(c.state.shown, change.chart_ref), false, c.cx, out);
    }
  }
  if (out.empty()) out = "N\n";
  return out;
}

// The message was split at spaces, so fields 1 onward are joined with them again. Without a data
// sheet the request has no effect and still answers "N".
Handled gsfail(Ctx& c, const Request& r) {
  if (c.state.datasheet) c.state.datasheet->fail(r.rest(1, " "));
  return std::string("N\n");
}

Value open_datasheet(Ctx& c, const Value& args) {
  const std::string id = ref_id(plv_json::find(args, "chart_ref"));
  const Value* charts = plv_json::find(args, "charts");
  // When the caller sends chart entries, the first one is loaded under `id` before the lookup, so
  // a chart the helper did not hold can be opened in the same call.
  if (charts && charts->is_array() && !charts->empty()) {
    if (auto s = load_from_slide(c.state.charts, c.cx, id, charts->at(0)); !s.ok())
      return error_result("document", s.error());
  }
  auto& link = c.state.datasheet;
  if (link && !link->alive()) link.reset();
  auto it = c.state.charts.find(id);
  // ref_id gives an empty id for anything that is not a chart reference, and that is answered like
  // a chart that is not held.
  if (id.empty() || it == c.state.charts.end()) return not_found();
  auto running = running_sheet(c);
  if (auto* e = std::get_if<std::string>(&running)) {
    std::fprintf(stderr, "data sheet: %s\n", e->c_str());
    // The caller gets a fixed message; the actual cause goes to the log only.
    return error_result("no_helper", "the data sheet did not start; see the helper's log");
  }
  const gs::Place place = gs::open_place(gs::harness_place());
  // `link` refers to the slot that running_sheet has just checked or filled, so it is not null
  // here.
  link->open(id, it->second.document, place);
  Value out = Value::object();
  out["ok"] = true;
  out["open"] = true;
  out["chart_ref"] = chart_ref(id);
  Value p = Value::array();
  for (std::int32_t v : place) p.push_back(static_cast<std::int64_t>(v));
  out["place"] = std::move(p);
  out["cells"] = plv_pptx_sheet_link::sheet::cells_to_json(
      plv_pptx_sheet_link::sheet::cells_of(it->second.document));
  return out;
}

Value close_datasheet(Ctx& c) {
  bool alive = false;
  if (auto& link = c.state.datasheet) {
    // `closed` reports whether the sheet was alive before the message went out, not that it has
    // finished. The link stays in its slot; running_sheet drops it once it is dead.
    alive = link->alive();
    link->send({plv_pptx_sheet_link::protocol::to_helper::Close{}});
  }
  Value out = Value::object();
  out["ok"] = true;
  out["closed"] = alive;
  return out;
}

Value datasheet_state(Ctx& c) {
  Value out = Value::object();
  out["ok"] = true;
  auto& link = c.state.datasheet;
  out["exists"] = static_cast<bool>(link);
  // Without a link the answer ends at `exists`. With one, `sheet` is null when the process is dead
  // or the query brings no state; the query is given two seconds.
  if (!link) return out;
  const bool alive = link->alive();
  out["alive"] = alive;
  std::optional<Value> state;
  if (alive) state = link->query(std::chrono::seconds(2));
  out["sheet"] = state ? std::move(*state) : Value(nullptr);
  return out;
}

}  // namespace

std::optional<Value> datasheet_operation(Ctx& c, std::string_view name, const Value& args) {
  if (name == "OpenDataSheet" || name == "OpenGridSheet") return open_datasheet(c, args);
  if (name == "CloseDataSheet" || name == "CloseGridSheet") return close_datasheet(c);
  if (name == "GetDataSheetState" || name == "GetGridSheetState") return datasheet_state(c);
  return std::nullopt;
}

void follow_selection(Ctx& c) {
  if (!c.state.datasheet || !c.state.shown) return;
  const auto ids = c.state.shown->selected_ids();
  // With no chart or several selected there is no single chart to follow, so the sheet stays on
  // the one it shows.
  if (ids.size() != 1) return;
  auto it = c.state.charts.find(ids.front());
  if (it != c.state.charts.end()) c.state.datasheet->follow(ids.front(), it->second.document);
}

Handled sheet_request(Ctx& c, const Request& r, bool& handled) {
  // Set before the dispatch so that a handler's error also counts as handled. It goes back to
  // false only for an unknown word, and the empty text returned then is no answer.
  handled = true;
  const std::string_view w = r.word();
  if (w == "sheet") return open_sheet(c, r);
  if (w == "sheetedit" || w == "sheetpaste" || w == "sheetop") return edit_sheet(c, r);
  if (w == "gsopen") return gsopen(c, r);
  if (w == "gspoll") return gspoll(c);
  if (w == "gsfail") return gsfail(c, r);
  handled = false;
  return std::string();
}

}  // namespace plv_pptx_mac_helper::protocol
