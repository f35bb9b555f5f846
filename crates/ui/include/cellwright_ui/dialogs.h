#pragma once
// The window's dialogs: one `Dialog` value per open dialog, built by the registry
// `Dialog::open` from an id and JSON parameters, drawn every frame by `show` (a generic form of
// fields with OK and Cancel, or a page of its own), and finished by running its OK command with
// the value map as parameters.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cellwright_ui {
class SheetApp;
}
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
