// The hosted data-sheet window: loads each chart the helper sends into a fresh workbook,
// applies its template, refuses edits the chart's layout or an Excel link forbids, and sends
// the user's edits back as "changed" at most every 60 ms.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cellwright_engine/session.h"
#include "cellwright_formula/model_syntax.h"
#include "cellwright_ui/app.h"
#include "plotvane_data/pptx_host.h"
#include "plv_json/json.h"
#include "plv_pptx_sheet_link/sheet.h"

namespace plotvane_data::pptx_host {

namespace {

namespace tk = cellwright_ui::tk;
namespace fm = plv_pptx_sheet_link::formulas;
namespace sl = plv_pptx_sheet_link::sheet;
using cellwright_model::workbook::Workbook;
using fm::Cell;

// More cells than a chart's data ever has; a sheet filled far beyond it (a value typed into
// the last row) is read only this far, so one stray cell cannot take the memory.
constexpr std::uint64_t kMaxReadCells = std::uint64_t{1} << 22;

// Numbers stay numbers, booleans become the texts TRUE and FALSE, and an empty text counts as an
// empty cell. Any other kind of value becomes empty too.
Cell chart_cell(const cellwright_core::value::Value& v) {
  if (v.is_number()) return Cell::of_number(v.as_number());
  if (v.is_text())
    return v.as_text().empty() ? Cell::empty() : Cell::of_text(std::string(v.as_text()));
  if (v.is_bool()) return Cell::of_text(v.as_bool() ? "TRUE" : "FALSE");
  return Cell::empty();
}

// Changes the active document's workbook in place of a command: template paint is the
// window's own look, not an edit of the user's.
template <class F>
void with_workbook(cellwright_ui::SheetApp& app, F&& change) {
  // The change is made on a copy that then replaces the shared workbook, so whoever holds the old
  // pointer keeps an unchanged one. The document's revision is not touched here, which keeps paint
  // from looking like an edit to send_changes. Without an active workbook the change is never
  // called, and callers must cope with that.
  auto* doc = app.active_doc();
  if (!doc || !doc->workbook) return;
  auto copy = std::make_shared<Workbook>(*doc->workbook);
  change(*copy);
  doc->workbook = std::move(copy);
}

std::string chart_type_of(const plv_json::Value& document) {
  const plv_json::Value* t = plv_json::find(document, "chartType");
  return t && t->is_string() ? *t->if_string() : std::string();
}

// A focus state that is not known counts as focused, so it never looks like a loss of focus.
bool on(const std::optional<bool>& b) { return b.value_or(true); }

// How long a window started ahead waits for an open before it rehearses one: an open written
// at once (a cold start) comes well within it.
constexpr double kRehearseAfterMs = 200;

// The chart a waiting window rehearses with: as many rows and series as a large chart has (the
// renderer's buffers grow with what the grid draws, and a first growth costs fresh pages), with
// texts and numbers with fractions.
plv_json::Value rehearsal_chart() {
  // Makes a header of an empty corner and 20 series names, then 200 rows of a category and 20
  // numbers, from 0.25 up to 199 * 20 + 19 + 0.25 = 3999.25.
  plv_json::Array rows;
  plv_json::Array header{plv_json::Value("")};
  for (int c = 0; c < 20; ++c) header.emplace_back("Series " + std::to_string(c + 1));
  rows.emplace_back(std::move(header));
  for (int r = 0; r < 200; ++r) {
    plv_json::Array row{plv_json::Value("Category " + std::to_string(r + 1))};
    for (int c = 0; c < 20; ++c) row.emplace_back(static_cast<double>(r * 20 + c) + 0.25);
    rows.emplace_back(std::move(row));
  }
  auto doc = plv_json::Value::object({{"chartType", "line"}, {"isDataTransposed", false}});
  doc["seriesData"] = plv_json::Value(std::move(rows));
  return doc;
}

}  // namespace

namespace {

// The sheet's range from A1 that `rows` covers.
cellwright_core::addr::RangeRef area_of(const fm::Rows& rows) {
  // The width is that of the first row, so the rows must be equally long. The end is inclusive:
  // 201 rows of 21 cells end at row 200, column 20. No rows give A1 alone.
  const auto cols = rows.empty() ? 1 : rows[0].size();
  return {{0, 0},
          {static_cast<std::uint32_t>(std::max<std::size_t>(rows.size(), 1) - 1),
           static_cast<std::uint32_t>(std::max<std::size_t>(cols, 1) - 1)}};
}

}  // namespace

// Reads the first sheet as a full grid from A1 to the end of its used range, however far from A1
// the used cells begin. The result always has at least one row and one cell, even without a
// document.
fm::Rows read_cells(const cellwright_ui::SheetApp& app) {
  const auto* doc = app.active_doc();
  const Workbook* wb = doc ? doc->workbook.get() : nullptr;
  const auto* sheet = wb && !wb->sheets.empty() ? wb->sheets[0].get() : nullptr;
  const auto used = sheet ? sheet->used_range() : std::nullopt;
  if (!used) return {{Cell::empty()}};
  const std::uint64_t cols = std::uint64_t{used->end.col} + 1;
  // The row limit depends on the width: 8 columns allow 4194304 / 8 = 524288 rows. At least one
  // row is read however wide the sheet is.
  const std::uint64_t rows = std::min<std::uint64_t>(
      std::uint64_t{used->end.row} + 1, std::max<std::uint64_t>(1, kMaxReadCells / cols));
  fm::Rows out(rows, std::vector<Cell>(std::min<std::uint64_t>(cols, kMaxReadCells)));
  // Only the stored cells, in row order: a lookup per grid position would cost a search each.
  for (const auto& pc : sheet->cells.iter_range(area_of(out)))
    out[pc.pos.row][pc.pos.col] = chart_cell(pc.cell.value);
  return out;
}

bool linked_to_excel(const plv_json::Value& document) {
  const plv_json::Value* t = plv_json::find_path(document, {"origin", "type"});
  return t && t->is_string() && *t->if_string() == "excel";
}

std::vector<tk::Font> first_frame_fonts() {
  return {{"ui", 13},     {"ui", 12.5},         {"ui", 12},
          {"ui", 11.5},   {"ui", 10.5},         {"ui", 6},
          {"cell", 11.5}, {"cell-bold", 11.5},  {"cell-italic", 10.5}};
}

// The start time comes from the host's clock, the same one ms_since_start reads. Both the pause
// between sends and the wait before the rehearsal are measured from it.
Hosted::Hosted(cellwright_ui::SheetApp& app, Host& host)
    : app_(app), host_(host), started_(host.now()) {}

// The pointer leads into showing_ and is good only until a load replaces the chart or a close
// drops it.
const pptx_template::ShadeFn* Hosted::shade() const {
  return showing_ ? &showing_->shade : nullptr;
}
std::uint64_t Hosted::seq() const { return showing_ ? showing_->seq : 0; }

// Names a state of the active document by its uid and revision. Comparing pairs is how the class
// notices edits. Zeros stand for no document, and are also stored as the sent pair to force a
// send.
std::pair<std::uint64_t, std::uint64_t> Hosted::active_pair() const {
  const auto* doc = app_.active_doc();
  return doc ? std::make_pair(doc->uid, doc->revision)
             : std::make_pair(std::uint64_t{0}, std::uint64_t{0});
}

double Hosted::ms_since_start() const {
  return std::chrono::duration<double, std::milli>(host_.now() - started_).count();
}

// Ctrl+Shift+D closes the window. It is taken out before the app sees the events, along with the
// text "d" or "D" it brings, which would otherwise be typed into the sheet. The close itself waits
// for logic, which takes the flag.
void Hosted::raw_input_hook(std::vector<tk::Event>& events) {
  const auto is_close_key = [](const tk::Event& e) {
    return e.kind == tk::Event::Kind::Key && e.down && e.key == tk::Key::D && e.mods.ctrl &&
           e.mods.shift && !e.mods.alt;
  };
  if (std::any_of(events.begin(), events.end(), is_close_key)) {
    std::erase_if(events, [&](const tk::Event& e) {
      return is_close_key(e) ||
             (e.kind == tk::Event::Kind::Text && (e.text == "d" || e.text == "D"));
    });
    close_key_ = true;
  }
  app_.raw_input_hook(events);
  // Kept as the app left them, for the key trace in logic.
  frame_events_ = events;
}

// The work of a frame before drawing. The order counts: a finished rehearsal is cleared first,
// then a waiting chart is loaded, then a close is handled, and last the app's own logic runs.
void Hosted::logic(tk::Context& ctx, bool close_pressed, std::optional<bool> focused) {
  Shared& shared = *host_.shared;
  // Has to come before the load below, since it replaces all documents with an empty workbook and
  // would wipe out a chart just loaded.
  if (rehearsal_ == Rehearsal::Drawn) end_rehearsal();
  if (host_.control->trace_keys(frame_events_, focused)) {
    const auto state = [](bool b) { return b ? "yes" : "no"; };
    std::string editor = "none";
    if (app_.edit)
      editor = "editing " + cellwright_core::addr::CellRef(app_.edit->row, app_.edit->col).a1() +
               " " + plv_json::dump(plv_json::Value(app_.edit->text));
    std::fprintf(stderr,
                 "sheet: focus %s, editor %s, text box %s, dialog %s, message %s, filter menu %s\n",
                 ctx.text_field_focused() ? "text field" : "none", editor.c_str(),
                 state(app_.text_box_edit.has_value()), state(app_.dialog.has_value()),
                 state(app_.message.has_value()), state(app_.grid.popup_open));
  }
  // The window may show only while a chart is open. Clearing idle_repaint_ lets ui ask for one
  // more idle frame.
  if (!shared.open.load() && host_.control->is_visible()) {
    host_.control->hide();
    idle_repaint_ = false;
    report(host_, "shown without an open; hidden again");
  }
  host_.control->keep_hidden(shared.open.load());
  if (auto open = shared.pending.take()) load(ctx, std::move(*open), true);
  // Looked at after the load, which clears the notice and would take this message with it.
  if (auto failure = shared.failure.take())
    app_.notice = cellwright_ui::Notice{"This change did not reach the chart: " + *failure,
                                        std::nullopt, true};

  const auto request = shared.close_request.take();
  const bool focused_now = on(focused);
  // An edit in progress is committed at the moment focus is lost, not in each unfocused frame, or
  // when close is pressed. This comes before the sends below, so the committed value goes out with
  // them.
  if (was_focused_ && !focused_now && app_.edit) {
    (void)app_.commit_edit(0, 0, false, false);
  } else if (close_pressed && app_.edit) {
    (void)app_.commit_edit(0, 0, false, false);
  }
  was_focused_ = focused_now;

  const bool key = std::exchange(close_key_, false);
  if (close_pressed || request || key) {
    cancel_close_ = true;
    // Flushed before showing_ is dropped, because send_changes has nothing to send without a shown
    // chart. The flush ignores the pause between sends, so the last edits are not left behind.
    send_changes(ctx, true);
    showing_.reset();
    app_.datasheet_shading = nullptr;
    app_.datasheet_marks = nullptr;
    // The reason is the request's own text if there is one, then "key", then "user".
    close(host_, request ? std::string_view(*request) : key ? "key" : "user");
    if (key) host_.control->bring_to_front();
  }
  send_changes(ctx, false);
  app_.logic(ctx);
  // The shared notice follows the app's in each frame, so a notice that goes away is cleared there
  // too.
  if (app_.notice) {
    shared.notice.put(app_.notice->text);
  } else {
    shared.notice.reset();
  }
}

// Replaces whatever is shown with the given chart. With publish false, as in a rehearsal, nothing
// of it reaches the shared state, the window title or the helper.
void Hosted::load(tk::Context& ctx, Open open, bool publish) {
  // A chart opened before the wait was over needs no rehearsal.
  if (publish) rehearsal_ = Rehearsal::Done;
  // Sends what is left of the previous chart while showing_ and the active document still belong
  // to it.
  send_changes(ctx, true);
  cellwright_formula::install_model_syntax();
  const fm::Rows rows = sl::cells_of(open.document);
  const fm::ToLoad formulas = fm::formulas_to_load(open.document, rows);

  Workbook wb;
  if (auto* sheet = wb.sheet_mut(0)) {
    using cellwright_core::value::Value;
    // Rows and columns past the sheet's size are dropped. Empty cells are not written, and
    // formulas follow the values, so a formula takes the place of the value in its cell.
    const std::size_t max_rows =
        std::min<std::size_t>(rows.size(), cellwright_core::addr::kRowCount);
    for (std::uint32_t r = 0; r < max_rows; ++r)
      for (std::uint32_t c = 0;
           c < std::min<std::size_t>(rows[r].size(), cellwright_core::addr::kColCount); ++c) {
        const Cell& cell = rows[r][c];
        if (cell.kind == Cell::Kind::Number) sheet->set_value(r, c, Value::number(cell.number));
        if (cell.kind == Cell::Kind::Text) sheet->set_value(r, c, Value::text(cell.text));
      }
    for (const auto& [r, c, text] : formulas.formulas)
      if (r < cellwright_core::addr::kRowCount && c < cellwright_core::addr::kColCount)
        sheet->set_cell(r, c,
                        cellwright_model::cell::Cell::with_formula(
                            cellwright_model::cell::Formula::create(text)));
  }
  auto& session = app_.session();
  const std::string title = open.title.empty() ? std::string("Chart data") : open.title;
  const std::size_t index =
      session.add_document(cellwright_engine::DocState(std::move(wb), std::nullopt, title));
  // The new document is the last one: close the others, the highest index first.
  for (std::size_t i = index; i-- > 0;) session.close_document(i);
  // With a new document at index 2, the loop closed 1 and then 0, which moved it to 0. It was
  // added before the others were closed, so the session is never without one.
  session.active = 0;

  // The cells are read back from the sheet and compared with what came in. A difference in the
  // series, or a formula that was dropped, means the chart does not match the sheet, so the sheet
  // is sent without waiting for an edit.
  const fm::Rows now = read_cells(app_);
  const bool edited =
      formulas.stale > 0 || !plv_json::equal(sl::series_data_of(open.document, now),
                                             sl::series_data_of(open.document, rows));
  if (publish) host_.shared->cells.put(sl::cells_to_json(now));
  app_.after_engine();

  app_.notice.reset();
  if (formulas.stale > 0)
    app_.notice = cellwright_ui::Notice{std::to_string(formulas.stale) +
                                            " formula(s) were removed because the chart's data was "
                                            "changed elsewhere; the values were kept.",
                                        std::nullopt, false};
  // Comes second on purpose of order: for a linked chart this notice replaces the one about
  // removed formulas.
  if (linked_to_excel(open.document))
    app_.notice = cellwright_ui::Notice{
        std::string(kExcelNotice),
        std::make_pair(std::string("Open in Excel"), std::string("host:openSource")), false};
  if (publish) host_.shared->chart_ref.put(open.chart_ref);
  dirty_ = false;
  // With no last send on record, the first edit of the new chart goes out without a pause.
  last_sent_ms_.reset();
  // Zeros match no loaded state, so the next send_changes sees something unsent. The current pair
  // marks the chart as already sent.
  const auto sent = edited ? std::make_pair(std::uint64_t{0}, std::uint64_t{0}) : active_pair();

  const std::string type = chart_type_of(open.document);
  bool transposed = true;
  if (plv_pptx_sheet_link::sheet_template::is_scatter(type)) {
    app_.datasheet_series_in_rows.reset();
  } else {
    const plv_json::Value* t = plv_json::find(open.document, "isDataTransposed");
    // Counts as transposed unless the document holds a plain false; a missing or non-boolean value
    // means true. The app's flag is the opposite: transposed data has its series in columns.
    transposed = !(t && t->is_boolean() && !t->get<bool>());
    app_.datasheet_series_in_rows = !transposed;
  }
  // Cleared so that setting the orientation above does not pass for the user turning the sheet.
  app_.datasheet_orientation_changed = false;

  std::optional<pptx_template::Template> tmpl;
  with_workbook(
      app_, [&](Workbook& w) { tmpl = pptx_template::Template::apply(w, type, transposed, now); });
  // Stays unset if there was no workbook to paint; a default template then keeps the code below
  // working.
  if (!tmpl) tmpl = pptx_template::Template{};
  pptx_template::ShadeFn shade = tmpl->shade();
  // Both callbacks hold their own copy of the shade function, so they do not depend on showing_ or
  // on the template that is moved into it below.
  app_.datasheet_shading = [shade](std::uint32_t r, std::uint32_t c) { return shade(r, c).fill; };
  app_.datasheet_marks = [shade](std::uint32_t r, std::uint32_t c) {
    pptx_template::Shade s = shade(r, c);
    cellwright_ui::SheetApp::DatasheetMarks m{s.row_line, s.col_line, {}};
    for (auto& caption : s.captions)
      m.captions.push_back({std::move(caption.text), caption.second, caption.accent});
    return m;
  };
  // Applied after the template, so the chart's own formatting is laid over the template's.
  with_workbook(app_, [&](Workbook& w) {
    pptx_template::load_formatting(w, fm::formatting_to_load(open.document, fm::Area::of(now)));
  });

  // The document is moved from here on, so everything that reads it comes earlier. The checked
  // pair is the current one, which keeps the load from being examined as an edit.
  showing_ = Showing{open.chart_ref, std::move(*tmpl), std::move(open.document), sent, 0,
                     active_pair(),  std::nullopt,     std::move(shade)};
  if (publish) {
    host_.control->send(pptx_mac::Command::title(title));
    // Remembered until presented reports how long the open took.
    opened_ = std::make_pair(open.chart_ref, open.at);
  }
  ctx.request_repaint();
}

// Tells the helper once per opened chart how many milliseconds passed since the open's own time
// stamp. Later frames find opened_ empty and return.
void Hosted::presented() {
  if (!opened_) return;
  const double ms =
      std::chrono::duration<double, std::milli>(host_.now() - opened_->second).count();
  host_.link->send({proto::to_addin::Opened{opened_->first, ms}});
  opened_.reset();
}

// Loads the made-up chart unpublished and draws it once, while no chart is open. The next logic
// call sees Drawn and clears it away.
void Hosted::rehearse(tk::Context& ctx) {
  rehearsal_ = Rehearsal::Drawn;
  load(ctx, Open{"", rehearsal_chart(), "", std::nullopt, host_.now()}, false);
  app_.ui(ctx);
}

void Hosted::end_rehearsal() {
  rehearsal_ = Rehearsal::Done;
  // Back to the empty workbook the window waits with.
  showing_.reset();
  app_.datasheet_shading = nullptr;
  app_.datasheet_marks = nullptr;
  app_.datasheet_series_in_rows.reset();
  app_.notice.reset();
  auto& session = app_.session();
  const std::size_t index = session.new_workbook();
  for (std::size_t i = index; i-- > 0;) session.close_document(i);
  session.active = 0;
  app_.after_engine();
}

// Checks new edits against the template, applies a turned orientation, passes on a request to open
// the source, and then sends the sheet if it differs from what was last sent. It runs several
// times a frame; the pairs in showing_ make repeated calls cheap.
void Hosted::send_changes(tk::Context& ctx, bool flush) {
  if (showing_ && active_pair() != showing_->checked) {
    const fm::Rows now = read_cells(app_);
    bool refused = false;
    with_workbook(app_, [&](Workbook& w) { refused = showing_->template_.after_edit(w, now); });
    if (refused) {
      app_.run_or_alert("edit.undo", "{}");
      app_.notice = cellwright_ui::Notice{std::string(kLayoutNotice), std::nullopt, false};
    }
    // Taken after the undo, which may itself change the revision, so the undone state is not
    // examined again as a new edit.
    showing_->checked = active_pair();
  }
  // The exchange clears the flag even when no chart is shown, so an old turn is not applied to a
  // later chart.
  if (std::exchange(app_.datasheet_orientation_changed, false) && app_.datasheet_series_in_rows &&
      showing_) {
    const bool t = *app_.datasheet_series_in_rows;  // series in rows now: turned, they are columns
    const fm::Rows now = read_cells(app_);
    with_workbook(app_, [&](Workbook& w) { showing_->template_.set_transposed(w, now, t); });
    showing_->document["isDataTransposed"] = t;
    showing_->transposed = t;
    // The turn happens through with_workbook and leaves the revision alone, so the sent pair is
    // zeroed to make the send below go ahead.
    showing_->sent = {0, 0};
    app_.datasheet_series_in_rows = !t;
  }
  if (auto request = std::exchange(app_.host_request, std::nullopt)) {
    if (*request == "openSource" && showing_)
      host_.link->send({proto::to_addin::OpenSource{showing_->chart_ref}});
  }
  if (!showing_) return;
  Showing& s = *showing_;
  if (linked_to_excel(s.document)) {
    // For a linked chart the sent pair marks the last accepted state; a match means nothing was
    // changed.
    if (active_pair() == s.sent) return;
    // The data is read-only here: undo whatever changed it and say why.
    app_.run_or_alert("edit.undo", "{}");
    app_.notice = cellwright_ui::Notice{
        std::string(kExcelNotice),
        std::make_pair(std::string("Open in Excel"), std::string("host:openSource")), false};
    // Both pairs take the state after the undo, or the next call would undo once more. The return
    // keeps linked charts from reaching the send below.
    s.sent = s.checked = active_pair();
    return;
  }
  if (active_pair() != s.sent) dirty_ = true;
  if (!dirty_) return;
  const double now_ms = ms_since_start();
  // Within the pause the change stays marked dirty and a repaint is asked for when the rest is
  // over: 40 ms after a send, with a pause of 60, that is in 20 ms. Edits made meanwhile go out
  // together. A flush, or a first send, does not wait.
  if (!flush && last_sent_ms_ && now_ms - *last_sent_ms_ < kMinIntervalMs) {
    ctx.request_repaint_after(kMinIntervalMs - (now_ms - *last_sent_ms_));
    return;
  }
  dirty_ = false;
  last_sent_ms_ = now_ms;
  s.sent = active_pair();
  // Starts at 0 with each load, so the first change of a chart carries 1.
  ++s.seq;

  const fm::Rows rows = read_cells(app_);
  plv_json::Value series = sl::series_data_of(s.document, rows);
  std::vector<fm::Formula> formula_cells;
  if (const auto* doc = app_.active_doc(); doc && doc->workbook && !doc->workbook->sheets.empty()) {
    const auto& sheet = *doc->workbook->sheets[0];
    // Formulas are sent apart from the series, each with its position, its text after an equals
    // sign, and its current value.
    for (const auto& pc : sheet.cells.iter_range(area_of(rows)))
      if (pc.cell.formula)
        formula_cells.push_back(
            {pc.pos.row, pc.pos.col, "=" + pc.cell.formula->text(), chart_cell(pc.cell.value)});
  }
  const fm::Formatting formatting =
      pptx_template::read_formatting(*app_.active_doc()->workbook, rows);
  host_.shared->cells.put(sl::cells_to_json(rows));
  // The orientation is left unset until the user turns the sheet, so a chart that was never turned
  // sends none.
  host_.link->send(
      {proto::to_addin::Changed{s.chart_ref, s.seq, std::move(series),
                                fm::field_with(formula_cells, formatting), s.transposed}});
}

void Hosted::ui(tk::Context& ctx) {
  // A chart that arrived after logic ran is waiting. Nothing is drawn, as the sheet would be the
  // old one; the next frame loads it.
  if (host_.shared->pending.has()) {
    ctx.request_repaint();
    return;
  }
  if (host_.shared->open.load()) {
    idle_repaint_ = false;
    app_.ui(ctx);
    // Drawing can edit the sheet too, so changes are looked for again here instead of a frame
    // later.
    send_changes(ctx, false);
    return;
  }
  if (rehearsal_ == Rehearsal::Due) {
    const double waited = ms_since_start();
    if (waited >= kRehearseAfterMs) {
      rehearse(ctx);
    } else {
      // Asks for a frame just when the wait ends: after 150 ms, one in another 50.
      ctx.request_repaint_after(kRehearseAfterMs - waited);
    }
    return;
  }
  // Asks for a single idle frame, not one after another; the flag is cleared when a chart opens or
  // the window is hidden again.
  if (!idle_repaint_) {
    idle_repaint_ = true;
    ctx.request_repaint_after(30);
  }
}

}  // namespace plotvane_data::pptx_host
