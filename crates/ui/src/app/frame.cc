// The frame: input injection, the per-frame logic and the drawing order.

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/json_util.h"
#include "cellwright_engine/io/files.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/datasheet.h"
#include "cellwright_ui/formula_bar.h"
#include "cellwright_ui/panes.h"
#include "cellwright_ui/pivot_pane.h"
#include "cellwright_ui/ribbon.h"
#include "cellwright_ui/ribbon/ds_ribbon.h"
#include "cellwright_ui/tabs.h"
#include "cellwright_ui/theme.h"
#include "cellwright_ui/widgets.h"

namespace cellwright_ui {

using json_util::Json;

namespace {

#ifdef __APPLE__
constexpr bool kIsMac = true;
#else
constexpr bool kIsMac = false;
#endif

// Scans the session's command list for an exact id. `ui` asks this before it runs a session
// command from a key tip, so a tip for a command this session does not have does nothing instead
// of raising an alert.
bool knows(const cellwright_engine::Session& s, std::string_view name) {
  for (const auto& c : s.commands()) {
    if (c.id == name) return true;
  }
  return false;
}
}  // namespace

// The `_last_frame` values are recorded at the end of `ui`, because `raw_input_hook` asks this
// before the new frame is drawn. An open popup keeps key tips from starting, but tips already
// shown carry on over it, since the popup may be a menu they opened themselves.
bool SheetApp::keytips_allowed() const {
  return fonts_ready && !backstage && !edit && !dialog && !message && !pending_link &&
         !name_box_edit &&
         !text_focus_last_frame && !grid.gesture_active && !grid.popup_open &&
         (key_tips.shown() || !popup_last_frame);
}

SheetApp::SheetApp(std::unique_ptr<cellwright_engine::Session> s, Services svc)
    : session_ptr(std::move(s)), services(std::move(svc)) {
  // A null session is replaced by a fresh one, so the rest of the class can use `session()`
  // without a check.
  if (!session_ptr) session_ptr = std::make_unique<cellwright_engine::Session>();
  created_at = now();
}

void SheetApp::raw_input_hook(std::vector<tk::Event>& events) {
  // The frames that set the fonts up draw nothing, so no part of the window would see their
  // input: a key or a press made as the window appears is held for the first frame that draws.
  // The channel's queued input stays queued meanwhile, behind it.
  if (!fonts_ready) {
    // Appended, so input held over several frames keeps the order in which it arrived.
    held_input.insert(held_input.end(), std::make_move_iterator(events.begin()),
                      std::make_move_iterator(events.end()));
    events.clear();
    return;
  }
  if (!held_input.empty()) {
    // Held events are older than this frame's, so they go in front; a release must not overtake
    // its press.
    events.insert(events.begin(), std::make_move_iterator(held_input.begin()),
                  std::make_move_iterator(held_input.end()));
    held_input.clear();
  }
  // One batch per drawn frame, after the real input: three queued batches take three frames, so a
  // press and a release queued apart are seen by different frames.
  if (!injected_input.empty()) {
    std::vector<tk::Event> batch = std::move(injected_input.front());
    injected_input.pop_front();
    events.insert(events.end(), std::make_move_iterator(batch.begin()),
                  std::make_move_iterator(batch.end()));
  }
  // Copied before `process` moves the level, to be compared with the new one below.
  const std::optional<std::string> before = key_tips.keytip_prefix;
  auto actions = key_tips.process(events, keytips_allowed(), focused_last_frame, kIsMac);
  // Added to the list rather than replacing it: `ui` runs the actions, and a frame it skips must
  // not lose those already waiting.
  keytip_actions.insert(keytip_actions.end(), std::make_move_iterator(actions.begin()),
                        std::make_move_iterator(actions.end()));
  // A menu opened at the level the user just left closes with it, unless a click is on its way
  // (the click decides what stays open).
  const bool pressed = std::any_of(events.begin(), events.end(), [](const tk::Event& e) {
    return e.kind == tk::Event::Kind::PointerButton && e.down;
  });
  // With no prefix before there was no level to leave. The flag is acted on in `ui` before the new
  // actions run, so it closes the old menu and not one that an action opens.
  if (before && key_tips.keytip_prefix != before && !pressed) keytips_close_popups = true;
  dialogs::take_paste_special_keys(*this, events, text_focus_last_frame);
}

void SheetApp::logic(tk::Context& ctx) {
  font_maintenance(ctx);
  resolve_theme(ctx);
  if (ctx.keyboard_zoom_enabled()) ctx.set_keyboard_zoom(false);
  // The scale is a percentage held to 75–200 and multiplied by the screen's density: 150 on a
  // screen of 2 pixels per point gives 1.5 * 2 = 3, and 300 counts as 200.
  const float z = static_cast<float>(std::clamp<int>(ui_state.interface_scale, 75, 200)) / 100.0f * ctx.pixels_per_point();
  // The tolerance keeps rounding in the stored factor from asking for a repaint on every frame.
  if (std::abs(ctx.zoom_factor() - z) > 0.001f) {
    ctx.set_zoom_factor(z);
    ctx.request_repaint();
  }
  // Filled once, on the first pass that finds it empty. The callback keeps `this` and a reference
  // to `ctx`, so both must outlive it.
  if (services.while_panel_open && !*services.while_panel_open) {
    *services.while_panel_open = [this, &ctx] {
      return control::serve_while_panel_open(*this, ctx);
    };
  }
  control::poll(*this, ctx);
  // Held input goes to the next frame, which must come without waiting for more input.
  if (!held_input.empty()) ctx.request_repaint();
  refresh_traces();
  refresh_invalid_circles();
  open_handed_over_files();
  // Comes after the channel and the handed-over files had their turn, so a blank workbook is made
  // when neither left one open.
  if (session().documents.empty()) session().new_workbook();
  quit_step(ctx);
}

// Sets flags alone; `quit_step` does the work on later passes of `logic`. A second request during
// a quit is ignored, so the workbook being asked about is not forgotten.
void SheetApp::request_quit() {
  if (quitting) return;
  quitting = true;
  quit_asking.reset();
}

// One modified workbook is enough to refuse, unless the host quits without asking or
// `quit_answered` says that `quit_step` has gone through them all.
bool SheetApp::may_close() const {
  if (quit_without_asking || quit_answered) return true;
  const auto& docs = session().documents;
  return std::none_of(docs.begin(), docs.end(), [](const auto& d) { return d.modified(); });
}

// Takes one step per pass and waits while a dialog or message is open. With workbooks A and B
// modified, the first pass asks about A; once that page closes and A is saved or gone, the next
// asks about B; the pass after that finds none and sends Close.
void SheetApp::quit_step(tk::Context& ctx) {
  if (!quitting || dialog || message) return;
  auto& docs = session().documents;
  if (quit_asking) {
    // The page about that workbook has closed: when it is still open with its changes, the
    // person chose Cancel (or the save did not happen), and the quit ends there.
    const auto asked = std::find_if(docs.begin(), docs.end(),
                                    [&](const auto& d) { return d.uid == *quit_asking; });
    quit_asking.reset();
    if (asked != docs.end() && asked->modified()) {
      quitting = false;
      return;
    }
  }
  const auto next = std::find_if(docs.begin(), docs.end(), [](const auto& d) { return d.modified(); });
  if (next != docs.end()) {
    session().active = static_cast<std::size_t>(next - docs.begin());
    // Remembered by uid and not by position, because closing a workbook shifts the positions of
    // those after it.
    quit_asking = next->uid;
    open_dialog("saveChanges", Json{{"title", next->display_title()}}.dump());
    ctx.request_repaint();
    return;
  }
  quitting = false;
  // Set before Close is sent, so that `may_close` agrees when the window asks.
  quit_answered = true;
  ctx.send_window_command({tk::WindowCommand::Kind::Close, {}});
}

void SheetApp::open_handed_over_files() {
  if (!services.pending_opens) return;
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
  {
    std::lock_guard lock(services.pending_opens->lock);
    // Swapping with an empty list takes every file at once and leaves the queue empty. The lock is
    // held just for that, so whoever hands files over does not wait while workbooks load.
    files.swap(services.pending_opens->files);
  }
  for (auto& [name, bytes] : files) {
    // The command's parameters are JSON text, which cannot carry raw bytes.
    const std::string b64 = cellwright_engine::io::base64_encode(bytes);
    const std::string params = Json{{"base64", b64}, {"name", name}}.dump();
    auto r = run("file.open", params);
    if (auto* err = std::get_if<std::string>(&r)) {
      if (err->find(kPasswordAsked) != std::string::npos) {
        backstage.reset();
        // The dialog gets the same parameters, file contents included, because the queue no longer
        // has them.
        open_dialog("openPassword", params);
      } else {
        message = std::make_pair(std::string(kAppTitle), clean_error(*err));
      }
    } else {
      backstage.reset();
      show_open_warnings(std::get<JsonText>(r));
    }
    after_engine();
  }
}

// A fixed choice of light or dark wins; otherwise the context's system theme counts, then the last
// value the desktop reported.
void SheetApp::resolve_theme(tk::Context& ctx) {
  const auto change = desktop_theme.take_change();
  // `Unknown` stands for no news here, so the earlier value is kept.
  if (change != desktop_theme::Value::Unknown) desktop_dark = change;
  std::optional<tk::Theme> system = ctx.system_theme();
  if (!system && desktop_dark != desktop_theme::Value::Unknown) {
    system = desktop_dark == desktop_theme::Value::Dark ? tk::Theme::Dark : tk::Theme::Light;
  }
  tk::ThemePreference wanted;
  if (!ui_state.system_theme) {
    wanted = ui_state.dark ? tk::ThemePreference::Dark : tk::ThemePreference::Light;
  } else if (system) {
    wanted = *system == tk::Theme::Dark ? tk::ThemePreference::Dark : tk::ThemePreference::Light;
  } else {
    // Neither source knows the desktop's theme, so the choice is left to the context.
    wanted = tk::ThemePreference::System;
  }
  if (wanted != ctx.theme_preference()) {
    ctx.set_theme_preference(wanted);
    ctx.request_repaint();
  }
  // Read back from the context, which also covers the case where it decided by itself.
  effective_dark = ctx.theme() == tk::Theme::Dark;
}

void SheetApp::ui(tk::Context& ctx) {
  poll_printing(ctx);
  // Key tip actions and the popup flag stay untouched on a skipped frame and are handled by the
  // next one that draws.
  if (!fonts_ready || skip_frame) {
    ctx.request_repaint();
    return;
  }
  const double t0 = now();
  // Taken before the key tip actions, so that what they change counts as a change in this frame.
  const FrameStamp at_start = frame_stamp();
  text_box::before_ui(*this, ctx);
  ctx.set_memory("cellwright.language", static_cast<std::uint8_t>(ui_state.language.index()));
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  if (!backstage_allowed) backstage.reset();
  if (std::exchange(keytips_close_popups, false)) ctx.close_all_popups();
  // The list is emptied before it is walked, so each action runs once.
  for (const auto& a : std::exchange(keytip_actions, {})) {
    using K = keytips::Action::Kind;
    switch (a.kind) {
      case K::SelectTab:
        run_or_alert("ui.ribbonTab", Json{{"tab", a.text}}.dump());
        // A collapsed ribbon would hide the tab just chosen.
        ui_state.ribbon_collapsed = false;
        break;
      case K::RunCommand:
        if (a.text == "edit.cut" || a.text == "edit.copy") {
          copy_to_clipboard(ctx, a.text);
        } else if (a.text == "edit.paste") {
          paste_from_clipboard();
        } else if (a.text == "insert.recommendedCharts") {
          ribbon::recommended_chart(*this);
        } else {
          run_or_alert(a.text, "{}");
        }
        break;
      case K::OpenDialog: open_dialog(a.text, "{}"); break;
      case K::RunSessionCommand:
        if (knows(session(), a.text)) run_or_alert(a.text, "{}");
        break;
      // Leaves just the name in the interface state; it is set before the ribbon is drawn below.
      case K::OpenControl: ui_state.pending_dropdown = a.text; break;
    }
  }
  if (show_title_bar) {
    ctx.panel({tk::PanelSide::Top, "title_bar", false, false, 0, 0, 1e9f, ribbon::kTitleBarHeight,
               tk::PanelFrame::none(tokens.bg)},
              [&](tk::Ui& ui) { ribbon::title_bar(*this, ui); });
  }
  if (backstage) {
    backstage::show(*this, ctx);
  } else {
    draw_regions(ctx);
  }
  dialogs::poll_solver(*this);
  // A search that a command started, not the Solver page, says that it runs, and Escape stops
  // it as it does on the page.
  if (solver_run && !(dialog && dialog->id == "solver")) {
    if (ctx.key_pressed(tk::Key::Escape)) dialogs::stop_solver(*this);
    // Set anew with the current time on every frame, so the toast does not run out while the
    // search goes on.
    toast = std::make_pair("Solver is running (" +
                               std::to_string(dialogs::solver_evaluations(*this).value_or(0)) +
                               " evaluations). Press Esc to stop it.",
                           now());
  }
  dialogs::show(*this, ctx);
  widgets::message_box(*this, ctx);
  widgets::link_prompt(*this, ctx);
  backstage::overwrite_prompt(*this, ctx);
  widgets::toast(*this, ctx);
  // These three feed the next frame's `raw_input_hook`, so they are read once everything has been
  // drawn.
  text_focus_last_frame = ctx.text_field_focused();
  popup_last_frame = ctx.any_popup_open();
  focused_last_frame = ctx.window_focused();
  control::issue_screenshots(*this, ctx);
  control::collect_screenshots(*this, ctx);
  const double t1 = now();
  frame_ms = t1 - t0;
  // A running average, nine parts old to one part new, with times in milliseconds: at 50 fps a gap
  // of 16 ms gives 45 + 6.25 = 51.25. The first frame has no gap, and a gap of zero would divide
  // by zero.
  if (last_frame_at > 0 && t1 - last_frame_at > 0) fps = fps * 0.9 + 100.0 / (t1 - last_frame_at);
  last_frame_at = t1;
  // Runs before the title is updated, so a save drops the "Edited" mark in the same frame.
  autosave_step(t1);
  update_title(ctx);
  // Parts drawn before a change in this frame (the grid painted before its pointer selects,
  // the ribbon before a command) show it only in the next frame, so the next one is asked for
  // now instead of at the host's idle wake.
  if (frame_stamp() != at_start) ctx.request_repaint();
  // Links the window's own panels show (credits, help) go to the desktop as they are.
  for (auto& url : ctx.take_opened_urls()) {
    if (services.open_link) services.open_link(url);
  }
}

// A cheap fingerprint of what the frame shows, compared at the start and end of `ui`. Dialogs
// count by id alone, so a change inside an open one does not alter it. Without an active workbook
// its fields keep their defaults.
SheetApp::FrameStamp SheetApp::frame_stamp() const {
  FrameStamp st;
  if (const auto* doc = active_doc()) {
    st.doc = doc->uid;
    st.revision = doc->revision;
    st.sheet = doc->workbook ? doc->workbook->active_sheet : 0;
    st.selection = doc->selection;
    st.undo = doc->undo.size();
    st.modified = doc->modified();
  }
  st.view = view();
  st.documents = session_ptr ? session_ptr->documents.size() : 0;
  st.editing = edit.has_value();
  st.dialog = dialog ? dialog->id : std::string();
  st.backstage = backstage.has_value();
  st.message = message.has_value();
  st.name_box = name_box_edit.has_value();
  return st;
}

void SheetApp::draw_regions(tk::Context& ctx) {
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  // One panel for both modes: the ribbon answers its own height (98 without the tab row, as
  // in data-sheet mode) and draws the compact row of data-sheet mode inside its card.
  tk::PanelFrame frame = tk::PanelFrame::none(tokens.bg);
  frame.margin_left = frame.margin_right = 10;
  frame.margin_bottom = 6;
  ctx.panel(
      {tk::PanelSide::Top, "ribbon", false, true, 0, 0, 1e9f, ribbon::panel_height(*this), frame},
      [&](tk::Ui& ui) { ribbon::show(*this, ui); });
  widgets::notice_bar(*this, ctx);
  if (session().prefs.formula_bar) {
    ctx.panel({tk::PanelSide::Top, "formula_bar", false, true, 0, 0, 1e9f,
               ui_state.formula_bar_expanded ? 72.0f : 30.0f, tk::PanelFrame::none(tokens.bg)},
              [&](tk::Ui& ui) { formula_bar::show(*this, ui); });
  }
  if (ui_state.status_bar) tabs::status_bar(*this, ctx);
  // Hidden when data-sheet mode is on and does not allow changing sheets.
  if (!(datasheet && !datasheet::allows("sheet.activate"))) tabs::sheet_tabs(*this, ctx);
  pivot_pane::show(*this, ctx);
  panes::show(*this, ctx);
  ctx.central_panel(tk::PanelFrame::none(tokens.sheet), [&](tk::Ui& ui) {
    const double g0 = now();
    grid::show(*this, ui);
    grid_ms = now() - g0;
  });
}

// At most one attempt every 2000 ms, and none during a cell or text box edit. The workbook must be
// modified and already have a path.
void SheetApp::autosave_step(double t1) {
  if (!autosave || edit || text_box_edit || t1 - last_autosave_ms <= 2000) return;
  auto* doc = active_doc();
  if (!doc || !doc->modified() || !doc->path) return;
  const std::string p = doc->path->string();
  // The length test comes first because `p.size() - 5` would wrap around for a shorter path. Other
  // formats and spellings such as ".XLSX" are not saved automatically.
  if (p.size() < 5 || p.compare(p.size() - 5, 5, ".xlsx") != 0) return;
  // Noted before the save, so a failing one is also tried again no sooner than two seconds later;
  // its error is not shown.
  last_autosave_ms = t1;
  store_view_state();
  (void)session_run("file.save", "{}");
}

void SheetApp::update_title(tk::Context& ctx) {
  const auto* doc = active_doc();
  if (!doc) return;
  std::string title = doc->display_title();
  const bool suffix = !(datasheet && !datasheet::allows("file.save"));
  if (doc->modified() && suffix) title += " — Edited";
  // The title goes to the window when it differs from the last one sent, not on every frame.
  if (last_title != title) {
    ctx.set_title(title);
    last_title = title;
  }
}

void SheetApp::open_backstage(std::string_view page) {
  if (!backstage_allowed) return;
  // An edit that cannot be committed keeps the backstage from opening, so the typed text is not
  // left behind it.
  if (!commit_edit(0, 0, false, false)) return;
  const auto p = backstage::parse_page(page).value_or(backstage::Page::Home);
  if (!backstage) {
    backstage = backstage::Backstage::make(p);
  } else {
    // An open backstage changes page and keeps the rest of its state.
    backstage->page = p;
  }
}

// Runs the print command, decodes the PDF from its answer, and gives it to the print worker when
// there is one, otherwise to the host. The result is an error text or JSON in which `pending` is
// true when the outcome will come later through `poll_printing`.
RunResult SheetApp::submit_print(const std::string& params_json) {
  // Checked before the command runs, so no PDF is made for a printer that is not ready.
  if (services.submit_print_job && !print.ready()) {
    return std::string("Select an available printer in File > Print before submitting.");
  }
  RunResult r = run_command("file.print", params_json);
  if (std::holds_alternative<std::string>(r)) return r;
  const Json v = json_util::parse_or_null(std::get<JsonText>(r).text);
  const auto b64 = json_util::text_at(v, "base64");
  if (!b64) return std::string("The print command did not produce a PDF.");
  auto bytes = cellwright_engine::io::base64_decode(*b64);
  if (!bytes) return std::string("Couldn't decode the generated PDF.");
  // Read now, because the bytes are moved away below.
  const std::size_t size = bytes->size();
  bool pending = false;
  if (services.submit_print_job) {
    PrintJob job{print.printer.value_or(""), print.copies, print.duplex, print.grayscale};
    auto receiver = services.submit_print_job(std::move(*bytes), std::move(job));
    if (!print.begin(std::move(receiver))) return std::string("A print job is already being submitted.");
    // Forgets the last reported status, so a second job that ends just like the first is still
    // announced.
    last_print_status.reset();
    pending = true;
  } else if (services.host_print_pdf) {
    services.host_print_pdf(std::move(*bytes));
  } else {
    return std::string("Printing is unavailable here; export a PDF instead.");
  }
  return JsonText{Json{{"bytes", size}, {"pending", pending}, {"printing", true}}.dump()};
}

void SheetApp::print_now(const std::string& params_json) {
  if (datasheet && !datasheet::allows("file.print")) return;
  auto r = submit_print(params_json);
  if (auto* e = std::get_if<std::string>(&r)) alert(*e);
}

void SheetApp::poll_printing(tk::Context& ctx) {
  // While `poll` returns true another frame is asked for in 100 ms, so the outcome shows up
  // without any input.
  if (print.poll()) ctx.request_repaint_after(100);
  const printing::Status& now_status = print.status;
  // Each status is reported once, though this runs on every frame; the kinds not handled below are
  // recorded silently.
  if (last_print_status && *last_print_status == now_status) return;
  last_print_status = now_status;
  using K = printing::Status::Kind;
  if (now_status.kind == K::Submitted) {
    toast = std::make_pair(printing::feedback(now_status, ui_state.language), now());
  } else if (now_status.kind == K::Failed || now_status.kind == K::WorkerStopped) {
    alert(printing::feedback(now_status, ui_state.language));
  }
}

}  // namespace cellwright_ui
