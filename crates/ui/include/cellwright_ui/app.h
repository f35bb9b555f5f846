#pragma once
// The spreadsheet window's application state: the session, the host's services, the
// persisted interface preferences and everything of the interface that outlives a frame.
// One value per window, used on the user-interface thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "cellwright_engine/session.h"
#include "cellwright_ui/desktop_theme.h"
#include "cellwright_ui/i18n.h"
#include "cellwright_ui/paper_view.h"
#include "cellwright_ui/shell_parts.h"
#include "cellwright_ui/tk.h"
#include "plv_base/result.h"

namespace cellwright_ui {

// Wall-clock milliseconds since 1970-01-01 UTC with the fraction kept; 0 before 1970.
double now_ms();

// The persisted interface preferences ("ui.json").
struct UiState {
  bool dark = false;
  bool system_theme = false;
  std::string ribbon_tab = "Home";
  bool ribbon_collapsed = false;
  bool formula_bar_expanded = false;
  bool status_bar = true;
  bool animations = true;
  bool autocomplete = true;
  std::vector<std::string> recent;
  i18n::Language language;
  std::uint16_t interface_scale = 100;
  // Never stored: the ribbon control a key tip asked to open; the control clears it.
  std::optional<std::string> pending_dropdown;

  // The eleven keys in their fixed order, as compact JSON text.
  std::string to_json() const;
  friend bool operator==(const UiState&, const UiState&) = default;
};

inline constexpr std::size_t kMaxRecent = 20;
// "ui.json" files larger than this are not read.
inline constexpr std::size_t kMaxUiJsonBytes = 1 << 20;

// Reads a "ui.json" text: missing keys take the defaults, unknown keys are skipped; a key given
// twice, a wrong type or text that is no JSON object is an error saying where.
std::variant<UiState, std::string> read_ui_state(std::string_view text);

// The reader of "interfaceScale": any JSON value (as text) to a percentage in 75–200.
std::uint16_t lenient_interface_scale(std::string_view json_value);

// The display form of an error: the reason after the command it names, else the whole text.
std::string clean_error(std::string_view text);

// A notice under the ribbon.
struct Notice {
  std::string text;
  std::optional<std::pair<std::string, std::string>> action;  // (button label, dialog id)
  bool warning = false;
  friend bool operator==(const Notice&, const Notice&) = default;
};

// The host's optional services. Each is absent or a callable; every use checks presence first.
struct Services {
  DiscoverPrinters discover_printers;
  std::function<std::unique_ptr<PrintReceiver>(std::vector<std::uint8_t> pdf, PrintJob job)>
      submit_print_job;
  std::function<std::optional<std::string>()> pick_open_path;
  std::function<std::optional<std::string>(const std::string& suggested)> pick_save_path;
  std::function<std::optional<std::string>()> pick_picture_path;
  // What a host's blocking panel (open, save, picture) calls every few tens of milliseconds
  // while it waits for its answer; true closes the panel as if cancelled. The window fills it
  // in to keep answering its control channel (`control::serve_while_panel_open`), as no frame
  // runs until the panel is answered.
  std::shared_ptr<std::function<bool()>> while_panel_open;
  // Hands the slot to the host's picture dialog, which pushes the chosen (file name, bytes)
  // into it later, from any thread.
  std::function<void(std::shared_ptr<dialogs::PictureSlot> slot)> pick_picture_later;
  std::function<void(const std::string& url)> open_link;
  std::function<plv_base::Status(const std::string& html, const std::string& text)>
      set_clipboard_html;
  std::function<std::optional<std::string>()> clipboard_html;
  std::function<std::optional<std::string>()> clipboard_text;
  std::function<void(const std::string& name, std::vector<std::uint8_t> bytes)> save_bytes;
  std::function<void()> host_open;
  std::function<void()> host_save_as;
  std::function<void(std::vector<std::uint8_t> pdf)> host_print_pdf;
  // Files handed over by the host: (file name, bytes), filled by other threads.
  struct PendingOpens {
    std::mutex lock;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
  };
  std::shared_ptr<PendingOpens> pending_opens;
};

using JsonText = cellwright_engine::JsonText;
using RunResult = std::variant<JsonText, std::string>;

// The title of the window's message box and alerts.
inline constexpr std::string_view kAppTitle = "Cellwright";
// The text of a failed open that asks for the workbook's password.
inline constexpr std::string_view kPasswordAsked =
    "is password-protected. Enter its password to open it.";

class SheetApp {
 public:
  SheetApp(std::unique_ptr<cellwright_engine::Session> session, Services services);
  SheetApp(const SheetApp&) = delete;
  SheetApp& operator=(const SheetApp&) = delete;

  // ---- session and host
  std::unique_ptr<cellwright_engine::Session> session_ptr;
  cellwright_engine::Session& session() { return *session_ptr; }
  const cellwright_engine::Session& session() const { return *session_ptr; }
  Services services;
  bool datasheet = false;
  bool show_title_bar = true;
  bool backstage_allowed = true;
  std::function<std::optional<tk::Color>(std::uint32_t row, std::uint32_t col)> datasheet_shading;
  // The chart template's marks on a cell beyond its fill: the lines along a header row and a
  // header column, and up to two captions, each placed first or second, accented or not.
  struct DatasheetCaption {
    std::string text;
    bool second = false;
    bool accent = false;
  };
  struct DatasheetMarks {
    std::optional<tk::Color> row_line, col_line;
    std::vector<DatasheetCaption> captions;
  };
  std::function<DatasheetMarks(std::uint32_t row, std::uint32_t col)> datasheet_marks;
  std::optional<bool> datasheet_series_in_rows;
  bool datasheet_orientation_changed = false;
  std::optional<std::string> host_request;

  // ---- preferences
  UiState ui_state;

  // ---- edit state
  std::optional<editor::EditState> edit;
  std::optional<text_box::EditState> text_box_edit;
  std::optional<std::string> name_box_edit;
  std::optional<std::string> own_copy_text;
  std::optional<std::string> cut_text;

  // ---- dialogs, File view and messages
  std::optional<dialogs::Dialog> dialog;
  // The Solver search in flight, if any; commands that change cells wait until it has ended.
  std::shared_ptr<dialogs::SolverRun> solver_run;
  // Whether a text box had the keyboard focus when the last frame ended: the keys of the next
  // frame's input go to it.
  bool text_focus_last_frame = false;
  std::optional<backstage::Backstage> backstage;
  std::optional<std::pair<std::string, std::string>> message;
  std::optional<std::pair<std::string, double>> toast;
  std::optional<Notice> notice;
  std::optional<std::string> task_pane;
  std::optional<std::uint32_t> selected_object;
  // The cell a trace was run from, in its workbook and sheet, with its formula then: the
  // arrows stay on it (not on the active cell) until removed.
  struct TraceOrigin {
    std::uint64_t doc = 0;
    std::size_t sheet = 0;
    std::uint32_t row = 0, col = 0;
    std::string formula;
  };
  // One trace's arrows for the grid to draw: the command that traced them, its answer (JSON
  // text) and the cell traced from (none: the arrows follow the active cell), with the
  // document's revision they were last checked at.
  struct Trace {
    std::string command;
    std::string arrows;
    std::optional<TraceOrigin> origin;
    std::uint64_t revision = 0;
  };
  // Every trace since the last Remove Arrows, oldest first: the arrows add up.
  std::vector<Trace> traces;
  // Keeps a trace's answer with the cell it was traced from, beside the traces before it.
  void keep_trace(std::string_view command, std::string arrows_json);
  // After a change to the document, traces the kept cells again: an arrow whose formula no
  // longer refers to its cell goes (no arrow is added), and a trace left without any goes.
  void refresh_traces();
  // The cells Circle Invalid Data ringed, on the sheet it looked at, with the document's
  // revision they were last checked at. A ring stays until its cell holds what its rule allows
  // (or the command runs again); cells that turn invalid later get none until then.
  struct InvalidCircles {
    std::uint64_t doc = 0;
    std::size_t sheet = 0;
    std::uint64_t revision = 0;
    std::vector<cellwright_core::addr::CellRef> cells;
  };
  std::optional<InvalidCircles> invalid_circles;
  // Keeps the cells of a Circle Invalid Data answer (JSON text) for the grid to ring.
  void keep_invalid_circles(std::string_view answer_json);
  // After a change to the document, drops the rings of the cells that are valid now.
  void refresh_invalid_circles();
  // A link a command asked to open, waiting for the user's yes.
  std::optional<std::string> pending_link;
  // An export that would replace a file the save chooser never showed, waiting for the yes.
  std::optional<backstage::Overwrite> overwrite;

  // ---- printing
  printing::State print;
  std::optional<printing::Status> last_print_status;

  // ---- key tips and ribbon memory
  keytips::KeyTips key_tips;
  // Whether the platform reports the window maximised (none while it does not say); the title
  // bar's double click asks for the opposite.
  std::optional<bool> window_maximized;
  // Key tips read the input before the toolkit applies it, so they work from what the last
  // frame left: whether a text field had the focus or a pop-up was open, and the window's
  // focus (with `text_focus_last_frame`). The actions they answer are carried out by the next `ui`.
  bool popup_last_frame = false;
  bool focused_last_frame = true;
  std::vector<keytips::Action> keytip_actions;
  bool keytips_close_popups = false;
  bool keytips_allowed() const;
  std::string border_preset = "bottom";
  std::string fill_color = "#FFFF00";
  std::string font_color = "#C00000";

  // ---- control channel
  std::deque<std::vector<tk::Event>> injected_input;
  control::Shots shots;

  // ---- views
  struct ViewKey {
    std::uint64_t doc = 0;
    std::size_t sheet = 0;
    friend bool operator==(const ViewKey&, const ViewKey&) = default;
  };
  struct ViewKeyHash {
    std::size_t operator()(const ViewKey& k) const {
      return std::hash<std::uint64_t>()(k.doc) * 31 + std::hash<std::size_t>()(k.sheet);
    }
  };
  std::unordered_map<ViewKey, std::pair<float, float>, ViewKeyHash> views;
  grid::GridState grid;
  // The page layout view: its page grid, margin drag and header or footer edit.
  paper_view::State paper;
  bool scroll_to_active = false;
  bool selection_dragging = false;
  bool autosave = false;
  double last_autosave_ms = 0;
  std::optional<std::string> last_title;

  // ---- theme, fonts and timing
  desktop_theme::DesktopTheme desktop_theme;
  desktop_theme::Value desktop_dark = desktop_theme::Value::Unknown;
  bool effective_dark = false;
  bool fonts_set_up = false;
  bool fonts_ready = false;
  bool skip_frame = false;
  // Input that came before the first frame that draws, given to that frame.
  std::vector<tk::Event> held_input;
  std::optional<bool> fonts_for_japanese;
  std::vector<std::string> fonts_in_use;
  std::optional<std::uint64_t> fonts_scanned_doc;
  double created_at = 0;
  double frame_ms = 0;
  double grid_ms = 0;
  double fps = 0;
  double last_frame_at = 0;
  // The clock the window reads; the wall clock unless a test injects another.
  std::function<double()> clock = now_ms;
  double now() const { return clock(); }

  // ---- frame (drawing order and logic)
  void raw_input_hook(std::vector<tk::Event>& events);
  void logic(tk::Context& ctx);
  void ui(tk::Context& ctx);
  void open_backstage(std::string_view page);
  RunResult submit_print(const std::string& params_json);
  void print_now(const std::string& params_json);
  void poll_printing(tk::Context& ctx);

  // ---- routing
  void run_or_alert(std::string_view name, std::string params_json = "{}");
  RunResult run(std::string_view name, std::string params_json = "{}");
  RunResult run_command(std::string_view name, std::string params_json = "{}");
  void after_engine();
  void open_dialog(std::string_view id, std::string params_json = "{}");
  void alert(std::string_view error);
  // Asks the user before a link from a file opens; only web and mail links are offered.
  void open_link_checked(const std::string& url);
  // Runs on the session directly, without alerts and without `after_engine`.
  RunResult session_run(std::string_view name, std::string params_json = "{}");
  // Sees every command on its way to the session; an answer it gives replaces the session's
  // (a host or a test stands in for commands this way).
  std::function<std::optional<RunResult>(std::string_view name, const std::string& params)>
      on_session_command;

  // ---- editing, clipboard and files
  void begin_edit(std::optional<std::string> initial, bool caret);
  // Text boxes: whether that shape is being edited on the active sheet; begin, cancel and
  // commit (the error keeps the edit open).
  bool editing_text_box(std::uint32_t shape) const;
  bool begin_text_box_edit(std::uint32_t shape);
  void cancel_text_box_edit();
  plv_base::Status commit_text_box_edit();
  bool commit_edit(int dr, int dc, bool array, bool fill);
  void move_after_enter(int dr, int dc);
  // Whether the selection is one cell: a single one-cell range, or exactly one merged area,
  // which stands for one cell, so Enter and Tab leave it instead of stepping inside it.
  bool one_cell_selected() const;
  // A run of cells entered with Tab: the column it began in and the cell the last Tab moved
  // to. The Enter that ends the run goes to the row below at the run's first column.
  struct TabRun {
    std::uint32_t first_col = 0, row = 0, col = 0;
  };
  std::optional<TabRun> tab_run;
  std::string name_box_text() const;
  void copy_to_clipboard(tk::Context& ctx, std::string_view name);
  void paste_from_clipboard();
  void paste_external(const std::string& text);
  std::optional<std::string> system_clipboard_text();
  // Puts text copied out of the cell entry on the system clipboard as plain text. The
  // clipboard then holds neither the window's copied cells nor its last cut, so the grid's
  // next paste enters that text; the workbook's own clipboard of cells stays as it was.
  void copy_entry_text(tk::Context& ctx, const std::string& text);
  // The clipboard's text as the cell entry pastes it; none when it holds no text.
  std::optional<std::string> entry_paste_text();
  void open_path(const std::string& path);
  // The open document read from PATH (the same file by its canonical path), if any.
  std::optional<std::size_t> open_document_of(const std::string& path) const;
  // Brings the next (STEP 1) or the previous (-1) open, unhidden workbook forward.
  void cycle_window(int step);
  void after_open(const std::optional<std::string>& path, const JsonText& result);
  void show_open_warnings(const JsonText& result);
  void store_view_state();
  std::pair<float, float> view() const;
  std::pair<float, float>* view_mut();
  std::pair<float, float> saved_view() const;

  // ---- theme and fonts
  void watch_desktop_theme();
  void setup_context_for_language(tk::Context& ctx, bool dark, i18n::Language language);
  // Installs definitions built for `language` elsewhere (read on another thread while the
  // window came up) and the style, and counts them as the first frame's font set-up, so that
  // frame draws with them instead of reading the font files again.
  void adopt_fonts(tk::Context& ctx, tk::FontDefinitions defs, bool dark, i18n::Language language);
  std::vector<std::string> used_fonts() const;

  // ---- closing and quitting
  // A person's quit (the window's close box, Quit): each workbook with unsaved changes is
  // asked about on the Save Changes page first, and Cancel there ends the quit.
  void request_quit();
  // Whether the window may close now: nothing is left unsaved, the person answered for every
  // workbook, or the quit was one that does not ask (a signal, the control channel).
  bool may_close() const;
  bool quitting = false;
  bool quit_without_asking = false;

  // The document the Save Changes page of a quit is asking about.
  std::optional<std::uint64_t> quit_asking;
  bool quit_answered = false;

  // ---- the active document and sheet
  cellwright_engine::DocState* active_doc();
  const cellwright_engine::DocState* active_doc() const;
  const cellwright_model::sheet::Sheet* active_sheet() const;
  // Whether `selected_object` names a chart, picture, shape or slicer of the active sheet:
  // the selection is then that object, and the cells behind it are not the user's to act on.
  bool object_selected() const;
  // Whether the command or dialog acts on the selected cells (their values, formats, rows or
  // columns, or a note or table placed at them): with an object selected it does nothing,
  // whichever button, key tip or menu asked for it.
  static bool acts_on_selected_cells(std::string_view command, std::string_view params = "{}");
  static bool dialog_acts_on_selected_cells(std::string_view dialog,
                                            std::string_view params = "{}");

 private:
  void font_maintenance(tk::Context& ctx);
  void note_fonts_set_up(i18n::Language language);
  void resolve_theme(tk::Context& ctx);
  void open_handed_over_files();
  void draw_regions(tk::Context& ctx);
  void autosave_step(double t1);
  void quit_step(tk::Context& ctx);
  void update_title(tk::Context& ctx);
  // What a frame may change that the parts drawn before the change already showed.
  struct FrameStamp {
    std::uint64_t doc = 0, revision = 0;
    std::size_t sheet = 0, undo = 0, documents = 0;
    cellwright_engine::selection::Selection selection;
    std::pair<float, float> view;
    bool modified = false, editing = false, backstage = false, message = false, name_box = false;
    std::string dialog;
    friend bool operator==(const FrameStamp&, const FrameStamp&) = default;
  };
  FrameStamp frame_stamp() const;
};

}  // namespace cellwright_ui
