#pragma once
// The spreadsheet engine as one application window sees it: the open workbook documents,
// the preferences, the clipboard, the command journal and the requests that commands leave
// for the user interface. Every change to a document is a named command run by `execute`.
//
// Parameters and results cross this interface as JSON text; inside the engine they are JSON
// values. The session belongs to one thread.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "cellwright_calc/recalc.h"
#include "cellwright_engine/error.h"
#include "cellwright_engine/io/file_kind.h"
#include "cellwright_engine/prefs.h"
#include "cellwright_engine/selection.h"
#include "cellwright_model/workbook.h"
#include "plv_base/result.h"

namespace cellwright_engine {

namespace pivot {
class SummaryCache;
}

using cellwright_core::addr::RangeRef;
using selection::Selection;
using Snapshot = std::shared_ptr<const cellwright_model::workbook::Workbook>;

// A JSON value written out as compact text.
struct JsonText {
  std::string text;
  friend bool operator==(const JsonText&, const JsonText&) = default;
};

// What a command gives back: its JSON result or its error.
using Outcome = plv_base::Result<JsonText, EngineError>;
// What `run` gives back: the JSON result, or the error's display text.
using RunOutcome = std::variant<JsonText, std::string>;

struct UiRequest {
  enum class Kind { Dialog, Alert, Edit, OpenUrl };
  Kind kind = Kind::Alert;
  std::string text;                    // Dialog: its id; Alert and OpenUrl: the text
  std::optional<std::string> payload;  // Dialog: initial values (JSON text); Edit: initial text
};

struct Clipboard {
  std::string text;
  std::vector<RangeRef> pieces;
  Snapshot workbook;
  std::size_t sheet = 0;
  RangeRef range;
  RangeRef origin;
  std::uint64_t source_uid = 0;
  bool cut = false;
};

struct FormatPick {
  Snapshot workbook;
  std::size_t sheet = 0;
  RangeRef range;
  bool sticky = false;
};

struct HistoryEntry {
  std::string label;
  Snapshot workbook;
  Selection selection;
};

using io::FileKind;

// Process-wide document counter; the first document gets 1.
extern std::atomic<std::uint64_t> NEXT_UID;

// The threads a document's recalculation may use: the machine's cores, at
// most kMaxRecalcThreads, fewer when `limit` (the CELLWRIGHT_THREADS
// setting, for a machine shared with other work) is a smaller positive
// count. The threads of a pass share their range reads and indexes, so more
// threads cost little more CPU or memory than one; a pass still runs on one
// thread unless it has the work to share, and its results never depend on
// the count.
inline constexpr std::size_t kMaxRecalcThreads = 8;
std::size_t recalc_threads(const char* limit);
// The threads an xlsx save deflates and writes rows on: the machine's cores, at most
// kMaxSaveThreads (the work shares out evenly and each thread holds only a block at a
// time), fewer when `limit` is a smaller positive count, as for recalc_threads.
inline constexpr std::size_t kMaxSaveThreads = 8;
std::size_t save_threads(const char* limit);
// The threads an xlsx read scans, builds and parses rows on: the machine's cores, at most
// kMaxReadThreads (each thread holds only the rows of its stretch of the text, and on the
// mixed 100,000-row sheet eight read it in about two thirds of four's time), fewer when
// `limit` is a smaller positive count, as for recalc_threads.
inline constexpr std::size_t kMaxReadThreads = 8;
std::size_t read_threads(const char* limit);
// Sets up the process's heap for opening large workbooks: each heap of the allocator grows by
// kHeapGrowth beyond what a request needs, so that the read's threads, which take a few hundred
// megabytes between them on a large sheet, grow their heaps a few times rather than page by
// page (each growth takes the process's address-space lock, which every thread's page faults
// wait for). Untouched room costs address space, not memory. The program calls it once at
// start, before any document opens; calling it again changes nothing.
inline constexpr std::size_t kHeapGrowth = std::size_t{64} << 20;
void prepare_heap();

class DocState {
 public:
  DocState(cellwright_model::workbook::Workbook workbook, std::optional<std::filesystem::path> path,
           std::string title);

  cellwright_calc::recalc::Calc calc;
  Selection selection;
  std::vector<HistoryEntry> undo;  // newest last, at most kUndoLimit
  std::vector<HistoryEntry> redo;  // newest last
  std::string title;
  std::vector<Selection> sheet_selections;
  std::vector<std::pair<std::string, std::string>> unlocked_ranges;  // (sheet, range title)
  std::optional<std::filesystem::path> path;
  Snapshot workbook;
  Snapshot saved;
  std::uint64_t revision = 1;
  std::uint64_t uid = 0;
  std::optional<FileKind> file_kind;
  // The objects its file held that the read did not keep ("2 charts and 1 picture"): every
  // save says the saved file lacks them. Empty when nothing was lost.
  std::string lost_on_read;
  // The PivotTable field list's last reading of its source (made when first asked for).
  std::shared_ptr<pivot::SummaryCache> pivot_summary;

  bool modified() const { return workbook != saved; }
  std::string display_title() const;
  // Each entry (sheet index, row, column) is a sheet's top-left visible cell.
  void store_view(
      const std::vector<std::tuple<std::size_t, std::uint32_t, std::uint32_t>>& top_left);
  void wb_switch_sheet(std::size_t index);
};

inline constexpr std::size_t kUndoLimit = 100;
inline constexpr std::size_t kJournalLimit = 10000;
// The journal also drops its oldest entries while their parameters together pass this many
// bytes, so that a few huge commands (a whole file opened from base64, a million-cell paste)
// cannot hold the memory of thousands of small ones.
inline constexpr std::size_t kJournalByteLimit = std::size_t{64} << 20;

struct JournalEntry {
  std::string id;
  std::string params;  // compact JSON text of the recorded parameters
};

// One command as callers see it.
struct CommandInfo {
  std::string id;
  std::string label;
  std::vector<std::string> menu;
  std::optional<std::string> shortcut;
  std::string params;
  bool enabled = true;
  std::optional<std::string> disabled_reason;
  // The JSON object form with keys in sorted order.
  std::string json() const;
};

class Session {
 public:
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  std::vector<DocState> documents;
  std::size_t active = 0;
  Prefs prefs;
  std::vector<JournalEntry> journal;
  std::size_t journal_bytes = 0;
  std::optional<std::size_t> record_mark;
  // Scripts written or recorded in this session, by a hash of name and steps: a script that
  // came with a workbook runs only after the user has said yes to it.
  std::vector<std::uint64_t> own_scripts;
  std::vector<UiRequest> ui_requests;
  std::vector<std::size_t> hidden_windows;
  std::string ink_tool;
  std::string ink_color;
  float ink_width = 0;
  std::optional<Clipboard> clipboard;
  std::optional<FormatPick> format_pick;
  std::optional<std::string> last_find;  // JSON text
  // A fixed clock reading (milliseconds since 1970) instead of the system clock, for the year
  // of dates typed without one; set by tests.
  std::optional<double> clock_ms;
  bool show_ruler = true;
  bool show_comments = false;
  bool show_all_notes = false;
  Mode mode = Mode::Ready;
  // How many commands are running: a command that a handler runs inside another (AutoSum's
  // cell entry, a spelling change's replace) is part of the outer one, which alone is
  // journalled and recorded for undo.
  std::size_t command_depth = 0;

  std::size_t add_document(DocState doc);
  std::size_t new_workbook();
  void close_document(std::size_t index);
  DocState* active_doc();
  const DocState* active_doc() const;

  // Runs a command with parameters given as JSON text (empty text means null). Text that is
  // not JSON is a parameter error of the command.
  Outcome execute(std::string_view id, std::string_view params_json);
  RunOutcome run(std::string_view id, std::string_view params_json);
  std::vector<CommandInfo> commands() const;

  // Appends one journal line, keeping the entry and byte bounds.
  void journal_append(std::string id, std::string params_json);
};

}  // namespace cellwright_engine
