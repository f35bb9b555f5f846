#pragma once
// The window's dialogs: one `Dialog` value per open dialog, built by the registry
// `Dialog::open` from an id and JSON parameters, drawn every frame by `show` (a generic form of
// fields with OK and Cancel, or a page of its own), and finished by running its OK command with
// the value map as parameters.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace cellwright_ui {
class SheetApp;
}
namespace cellwright_engine {
class Session;
struct JsonText;
}  // namespace cellwright_engine
namespace cellwright_ui::tk {
class Context;
class Ui;
struct Event;
}  // namespace cellwright_ui::tk

namespace cellwright_ui::dialogs {

// One JSON value kept behind a small interface, so the JSON library stays in the sources.
// Dialog pages reach the value itself through "dialogs/json_value.h".
class JsonValue {
 public:
  JsonValue();  // an empty object
  ~JsonValue();
  JsonValue(const JsonValue& other);
  JsonValue& operator=(const JsonValue& other);
  JsonValue(JsonValue&&) noexcept;
  JsonValue& operator=(JsonValue&&) noexcept;
  // Reads JSON text; text that is no JSON gives null.
  static JsonValue parse(std::string_view text);
  // Compact JSON text; objects list their keys in byte order.
  std::string dump() const;

  struct Impl;
  Impl& impl() { return *impl_; }
  const Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// A form field. Every kind but `Note` stores its value under `name` in the dialog's values.
struct Field {
  enum class Kind : std::uint8_t { Text, Password, Number, Choice, Check, Note };
  Kind kind = Kind::Text;
  std::string name;
  std::string label;
  std::vector<std::pair<std::string, std::string>> options;  // Choice: (stored value, label)
  std::string text;                                          // Note: its text

  static Field make_text(std::string name, std::string label);
  static Field make_password(std::string name, std::string label);
  static Field make_number(std::string name, std::string label);
  static Field make_choice(std::string name, std::string label,
                           std::vector<std::pair<std::string, std::string>> options);
  static Field make_check(std::string name, std::string label);
  static Field make_note(std::string text);
};

// Where the host's deferred picture picker delivers a chosen file: (file name, bytes). The
// picker may fill it from another thread; the page takes the last entry.
struct PictureSlot {
  std::mutex lock;
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> entries;
};

struct Dialog {
  // (document uid, active sheet index) when opened; only "insertPicture" records it.
  std::optional<std::pair<std::uint64_t, std::size_t>> origin;
  std::string id;
  std::string title;  // English; the window translates it
  std::vector<Field> fields;
  std::string tab;
  std::string search;
  std::optional<JsonValue> data;
  JsonValue values;  // always an object
  std::optional<std::string> command;
  std::size_t selected = 0;
  // The entry whose cell a page last selected on the sheet ("spelling"): the sheet follows an
  // entry once, when it comes up, not every frame.
  std::optional<std::size_t> followed;
  std::shared_ptr<PictureSlot> picked_picture;
  std::unique_ptr<Dialog> parent;
  bool show_password = false;

  Dialog() = default;
  Dialog(const Dialog& other);
  Dialog& operator=(const Dialog& other);
  Dialog(Dialog&&) noexcept = default;
  Dialog& operator=(Dialog&&) noexcept = default;

  // A generic form; `values_json` is copied when it is a JSON object, else the map is empty.
  static Dialog form(std::string id, std::string title, std::string command,
                     std::vector<Field> fields, std::string_view values_json);
  // A dialog drawn by its own page: no fields and no OK command.
  static Dialog custom(std::string id, std::string title, std::string_view values_json);
  // Stores a value (JSON text) under `name`. In "zoom", a "preset" string that reads as a
  // number also sets "percent" to that number.
  void set_value(std::string_view name, std::string_view value_json);
  // The value map as compact JSON text, keys in byte order.
  std::string values_json() const;

  // The registry: the dialog for `id`, seeded from the workbook and the selection; nothing for
  // an id it does not know and for the ids that open a task pane or run a command instead.
  static std::optional<Dialog> open(SheetApp& app, std::string_view id,
                                    std::string_view params_json);
};

// The ids of the registry, in table order: the form dialogs, then the pages of their own,
// then the ids that open a pane or run a command.
const std::vector<std::string_view>& registry_ids();

// The OK command's parameters as the window sends them: the value map with the per-id
// shaping (column lists, delimiters, the zoom percentage, pruned validation keys ...).
std::string ok_params(const Dialog& dialog);

// Takes Paste Special's letter keys (C, E, F, T, V without Ctrl or Command) out of a frame's
// input before anything sees them and applies them to the open dialog; nothing happens while a
// text box has the focus.
void take_paste_special_keys(SheetApp& app, std::vector<tk::Event>& events, bool text_focused);

// Draws and drives the open dialog for one frame.
void show(SheetApp& app, tk::Context& ctx);

// The generic form: every field of the dialog, edits written straight into its values.
void form_fields(tk::Ui& ui, Dialog& dialog);
// The OK and Cancel row: sets `ok` on OK or Enter, clears `open` on Cancel.
void ok_cancel(tk::Ui& ui, bool& ok, bool& open);

// Data Validation: the rule under the active cell as values (JSON object text), and the fields
// for a type and an operator.
std::string validation_defaults(SheetApp& app);
std::vector<Field> data_validation_fields(std::string_view type, std::string_view op);

// The pages of their own.
void sort(SheetApp& app, tk::Ui& ui, Dialog& dialog, bool& ok);
void command_search(SheetApp& app, tk::Ui& ui, Dialog& dialog, bool& ok);
void find_replace(SheetApp& app, tk::Ui& ui, Dialog& dialog, bool& ok);
void go_to(SheetApp& app, tk::Ui& ui, Dialog& dialog, bool& ok);
void format_cells(SheetApp& app, tk::Ui& ui, Dialog& dialog, bool& ok);
void insert_picture(SheetApp& app, tk::Ui& ui, Dialog& dialog, bool& ok, bool& open);
// Save Changes: Don't Save, Cancel and Save, each clearing `open`.
void save_changes(SheetApp& app, tk::Ui& ui, Dialog& dialog, bool& open);
void about(tk::Ui& ui, Dialog& dialog);
void agents(tk::Ui& ui);
void pick_list(SheetApp& app, tk::Ui& ui, bool& open);
void save_copy(SheetApp& app, tk::Ui& ui, Dialog& dialog, bool& ok, bool& open);
// The dialog's data as indented JSON ("statistics", "accessibility", "errorChecking",
// "evaluateFormula").
void result_view(tk::Ui& ui, const Dialog& dialog);
void goal_seek(SheetApp& app, tk::Ui& ui, Dialog& dialog, bool& done);
// The Solver Parameters page; while its model is being solved it offers Stop instead.
void solver(SheetApp& app, tk::Ui& ui, Dialog& dialog, bool& ok, bool& open);
void solver_results(SheetApp& app, tk::Ui& ui, Dialog& dialog, bool& open);
void analysis_toolpak(SheetApp& app, tk::Ui& ui, Dialog& dialog, bool& ok, bool& open);
void recommended_charts(SheetApp& app, tk::Ui& ui, Dialog& dialog, bool& ok, bool& open);
void select_data(SheetApp& app, tk::Ui& ui, Dialog& dialog, bool& ok, bool& open);
void spelling(SheetApp& app, tk::Ui& ui, Dialog& dialog, bool& open);
void name_manager(SheetApp& app, tk::Ui& ui, Dialog& dialog, bool& open);
void manage_rules(SheetApp& app, tk::Ui& ui);
void insert_function(SheetApp& app, tk::Ui& ui, Dialog& dialog, bool& ok);
void start_page(SheetApp& app, tk::Ui& ui, bool& open);
void macros(tk::Ui& ui, const Dialog& dialog);
// Asks before a script that came with the workbook runs; OK runs it.
void confirm_script(tk::Ui& ui, const Dialog& dialog, bool& ok, bool& open);
// What that page tells: the script's name, its number of steps and what running it means.
std::string confirm_script_text(const Dialog& dialog);
void journal(SheetApp& app, tk::Ui& ui);

// The A1 text of the selection's last range (the active cell when it holds none); empty
// without a document.
std::string selection_reference(const SheetApp& app);

// ---- what the pages show and send, for their callers and tests

// Pick From List: the distinct display texts above the active cell up to the first empty
// one, in byte order.
std::vector<std::string> pick_list_values(const SheetApp& app);
// Save a Copy: the command that writes the format.
std::string save_copy_command(std::string_view format);
// The result view's text: pretty JSON with two-space indents, "null" without data.
std::string result_text(const Dialog& dialog);
// Goal Seek's parameters: "to" read as typed, null when not finite, 0 when no number.
std::string goal_seek_params(const Dialog& dialog);
// Goal Seek's OK, as its button and the control channel's confirm press it: runs the search
// and tells its answer in a toast, or its refusal in the message box.
std::variant<cellwright_engine::JsonText, std::string> goal_seek_ok(SheetApp& app,
                                                                    const Dialog& dialog);
// Solver: a constraint line from the editor's boxes; none for a blank left side.
std::optional<std::string> constraint_item(std::string_view lhs, std::string_view op,
                                           std::string_view rhs);
// A Solver search on a thread of its own, so that the window keeps drawing and answering
// while it runs; the window finishes it on its own thread once it has ended.
struct SolverRun;
// Solve on the Solver Parameters page: starts the search and answers nothing while it runs,
// or answers at once when data.solver has nothing to search (or a host's stand-in answered).
std::optional<std::variant<cellwright_engine::JsonText, std::string>> start_solver(
    SheetApp& app, const Dialog& dialog, tk::Context& ctx);
// The same for data.solver's parameters as a command gives them (JSON object text): none when
// the search started, and the caller then says where its answer goes (`solver_answer_to`).
std::optional<std::variant<cellwright_engine::JsonText, std::string>> start_solver_run(
    SheetApp& app, const std::string& params_json, tk::Context& ctx);
// The same for data.solverReport's parameters: its reports are worked out on the Solver
// worker, as a search is (stopped alike, the reports then written from what was found).
std::optional<std::variant<cellwright_engine::JsonText, std::string>> start_solver_report(
    SheetApp& app, const std::string& params_json, tk::Context& ctx);
// Sends the answer of the search just started to `answer` instead of the Results page.
void solver_answer_to(
    SheetApp& app,
    std::function<void(const std::variant<cellwright_engine::JsonText, std::string>&)> answer);
// Asks a running search to end with the best point it holds.
void stop_solver(SheetApp& app);
// The evaluations the running search has made so far; none when no search runs.
std::optional<std::uint64_t> solver_evaluations(const SheetApp& app);
// Once the search has ended: its solution written as one undo step, and Solver Results
// opened with the answer (or the refusal shown).
void poll_solver(SheetApp& app);
// The Parameters page's answer, as Solve (at once or when the search ends) delivers it.
void solver_answered(SheetApp& app,
                     const std::variant<cellwright_engine::JsonText, std::string>& r);
// Solver Results: the reports request of the ticked boxes; none when nothing is asked.
std::optional<std::string> solver_report_params(const Dialog& dialog);
// Data Analysis: whether the id names one of the thirteen tools, a tool's starting value
// map (JSON object text) and its fields.
bool is_toolpak_tool(std::string_view id);
std::string toolpak_defaults(std::string_view selection, std::string_view tool);
std::vector<Field> toolpak_fields(std::string_view tool);

// Insert Chart: one chart type to pick.
struct ChartChoice {
  std::string type;
  std::string subtype;  // empty: the type's plain form
  std::string label;
};
// The choices of the dialog's tab: the catalogue on "All Charts", else the recommendations.
std::vector<ChartChoice> chart_choices(const Dialog& dialog);
// Picks entry `index`, storing its type and subtype; an index past the list changes nothing.
void select_chart(Dialog& dialog, std::size_t index);
// The icon (of `icons::paint`) drawn beside a chart type.
int chart_icon(std::string_view type);

// Select Data Source: what changed, as "chart.selectData" parameters; none when nothing did.
std::optional<std::string> select_data_params(const Dialog& dialog);

// Name Manager: one defined name as the list shows it (the value cut to 30 characters).
struct NameRow {
  std::string name;
  std::string value;
  std::string refers_to;
  std::string scope;
  std::string comment;
};
std::vector<NameRow> name_rows(SheetApp& app);

// The rules manager: the active sheet's rules in priority order, and the line of one.
struct RuleRow {
  std::string kind;
  std::vector<std::string> ranges;
};
std::vector<RuleRow> rule_rows(const SheetApp& app);
std::string rule_line(std::size_t index, const RuleRow& row);

// Insert Function: the functions that pass the query, at most 300, in the entry language.
struct FunctionRow {
  const std::string* name = nullptr;  // the canonical name in the function list
  std::string shown;
  std::string category;
};
std::vector<FunctionRow> function_rows(std::string_view query, bool spanish);

// Macros: the dimmed text after a script's name.
std::string macro_line_text(std::string_view item_json);
// The journal page's lines, newest first, at most 500, secrets masked.
std::vector<std::string> journal_lines(const cellwright_engine::Session& session);

// Search Commands' list for a query: (command id, label, " › " path), at most 40 entries.
struct CommandEntry {
  std::string id;
  std::string label;
  std::string path;
};
std::vector<CommandEntry> command_entries(const SheetApp& app, std::string_view query);

// Column width in pixels as the character count the Column Width dialog offers.
double width_in_chars(double px);

// The largest picture the deferred picker may hand over.
inline constexpr std::size_t kMaxPictureBytes = std::size_t{16} << 20;

}  // namespace cellwright_ui::dialogs
