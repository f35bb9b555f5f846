/*
 * Keeps the open documents and runs commands on them by id. Parameters come in as JSON text, are
 * checked and parsed, go to the command table, and the result leaves as JSON text or an error. A
 * document holds its workbook as a shared constant snapshot, so a change builds a copy and swaps
 * the pointer. The document counts as unchanged while `saved` and `workbook` are the same pointer,
 * which is why view changes must move both together.
 */
#include "cellwright_engine/session.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <nlohmann/json.hpp>
#include "cellwright_formula/model_syntax.h"

#include "cmd/table.h"

namespace cellwright_engine {

using cellwright_model::workbook::Workbook;

// Atomic, so documents built on different threads still get different numbers; the first one
// handed out is 1.
std::atomic<std::uint64_t> NEXT_UID{1};

namespace {

// The machine's cores up to `most`, fewer when `limit` is a smaller positive count.
std::size_t limited_cores(const char* limit, std::size_t most) {
  const unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency may give 0 when the count is not known; that is taken as one core.
  std::size_t n = std::clamp<std::size_t>(cores == 0 ? 1 : cores, 1, most);
  if (limit != nullptr && *limit != '\0') {
    std::size_t want = 0;
    const char* end = limit + std::strlen(limit);
    const auto [p, ec] = std::from_chars(limit, end, want);
    // The whole text must be a positive number. On 8 cores "4" gives 4 and "64" still gives 8,
    // while "0", "4x" or an overflowing number is ignored.
    if (ec == std::errc() && p == end && want >= 1) n = std::min(n, want);
  }
  return n;
}

}  // namespace

std::size_t recalc_threads(const char* limit) { return limited_cores(limit, kMaxRecalcThreads); }

std::size_t save_threads(const char* limit) { return limited_cores(limit, kMaxSaveThreads); }

std::size_t read_threads(const char* limit) { return limited_cores(limit, kMaxReadThreads); }

void prepare_heap() {
#if defined(__GLIBC__)
  // The static's initialiser runs once even when several threads call this together. M_TOP_PAD
  // makes the heap grow in larger steps, so it asks the system for memory less often.
  static const bool once = [] { return mallopt(M_TOP_PAD, static_cast<int>(kHeapGrowth)) == 1; }();
  (void)once;
#endif
}

DocState::DocState(Workbook wb, std::optional<std::filesystem::path> p, std::string t)
    : title(std::move(t)), path(std::move(p)) {
  cellwright_formula::install_model_syntax();
  calc.threads = recalc_threads(std::getenv("CELLWRIGHT_THREADS"));
  // Recalculation changes the workbook, so it must come before the move into the constant snapshot
  // below.
  calc.recalc_all(wb);
  const auto* sheet = wb.sheet(wb.active_sheet);
  if (sheet != nullptr && sheet->view_active) {
    selection = Selection::at(sheet->view_active->row, sheet->view_active->col);
  } else {
    selection = Selection::at(0, 0);
  }
  workbook = std::make_shared<const Workbook>(std::move(wb));
  // Sharing the pointer makes a new document start out as unchanged.
  saved = workbook;
  uid = NEXT_UID.fetch_add(1);
}

// The file name wins over the title: a path ending in "plan.xlsx" shows "plan.xlsx". A path
// without a file name falls back to the title.
std::string DocState::display_title() const {
  if (path && path->has_filename()) {
    // Bytes that are not UTF-8 are replaced, so the title is always valid text.
    return cmd::Json::parse(cmd::dump(cmd::Json(path->filename().string()))).get<std::string>();
  }
  return title;
}

// Writes scroll positions, given as sheet, row and column, and the selected cell into the
// workbook. The first pass only compares, so an unchanged view costs no copy; an index without a
// sheet is skipped.
void DocState::store_view(
    const std::vector<std::tuple<std::size_t, std::uint32_t, std::uint32_t>>& top_left) {
  const Workbook& wb = *workbook;
  bool differs = false;
  for (const auto& [s, r, c] : top_left) {
    const auto* sheet = wb.sheet(s);
    if (sheet == nullptr) continue;
    if (sheet->view_top_left != cellwright_core::addr::CellRef(r, c)) differs = true;
  }
  const auto* act = wb.sheet(wb.active_sheet);
  if (act != nullptr && act->view_active != selection.active) differs = true;
  if (!differs) return;
  // Must be read before the swap. Scrolling is not an edit, so an unchanged document stays
  // unchanged.
  const bool clean = saved == workbook;
  auto copy = std::make_shared<Workbook>(wb);
  for (const auto& [s, r, c] : top_left) {
    const auto* sheet = copy->sheet(s);
    if (sheet == nullptr || sheet->view_top_left == cellwright_core::addr::CellRef(r, c)) continue;
    copy->sheet_mut(s)->view_top_left = cellwright_core::addr::CellRef(r, c);
  }
  if (act != nullptr && act->view_active != selection.active)
    copy->sheet_mut(copy->active_sheet)->view_active = selection.active;
  // The swap comes last because `wb` and `act` point into the old snapshot, which may be freed
  // here.
  workbook = std::move(copy);
  if (clean) saved = workbook;
}

// Makes another sheet active, keeping a selection for each sheet. An index out of range or already
// active changes nothing.
void DocState::wb_switch_sheet(std::size_t index) {
  const Workbook& wb = *workbook;
  if (index >= wb.sheets.size() || index == wb.active_sheet) return;
  // Sheets without a remembered selection start at A1. The padding also makes the lookup of
  // `index` at the end valid.
  while (sheet_selections.size() < wb.sheets.size())
    sheet_selections.push_back(Selection::at(0, 0));
  if (wb.active_sheet < sheet_selections.size()) sheet_selections[wb.active_sheet] = selection;
  const bool clean = saved == workbook;
  auto copy = std::make_shared<Workbook>(wb);
  copy->active_sheet = index;
  workbook = std::move(copy);
  if (clean) saved = workbook;
  selection = sheet_selections[index];
}

// The added document becomes the active one, so a pointer taken from active_doc earlier no longer
// names it.
std::size_t Session::add_document(DocState doc) {
  documents.push_back(std::move(doc));
  active = documents.size() - 1;
  return active;
}

std::size_t Session::new_workbook() {
  std::size_t n = 1;
  // Finds the lowest free number, starting over after each clash because an earlier document may
  // hold the next one. With Book1 and Book3 open it gives 2; documents that have a path do not
  // count.
  for (bool again = true; again;) {
    again = false;
    for (const auto& d : documents) {
      if (!d.path && d.title == "Book" + std::to_string(n)) {
        ++n;
        again = true;
        break;
      }
    }
  }
  Workbook wb;
  const std::size_t k = std::min<std::size_t>(prefs.sheets_in_new_workbook, 255);
  // Starting at 1 counts the new workbook's own sheet: a preference of 3 adds two, while 0 and 1
  // add none.
  for (std::size_t i = 1; i < k; ++i) {
    wb.sheets.push_back(std::make_shared<cellwright_model::sheet::Sheet>(wb.next_sheet_name()));
  }
  return add_document(DocState(std::move(wb), std::nullopt, "Book" + std::to_string(n)));
}

void Session::close_document(std::size_t index) {
  if (index >= documents.size()) return;
  documents.erase(documents.begin() + static_cast<std::ptrdiff_t>(index));
  if (active >= documents.size()) active = documents.empty() ? 0 : documents.size() - 1;
}

// Gives null when no document is open.
DocState* Session::active_doc() { return active < documents.size() ? &documents[active] : nullptr; }
const DocState* Session::active_doc() const {
  return active < documents.size() ? &documents[active] : nullptr;
}

void Session::journal_append(std::string id, std::string params_json) {
  // At the entry limit the older half goes at once, so the cost of shifting the rest is not paid
  // on every append. Its bytes must be subtracted before the entries are erased.
  if (journal.size() >= kJournalLimit) {
    for (std::size_t i = 0; i < kJournalLimit / 2; ++i) journal_bytes -= journal[i].params.size();
    journal.erase(journal.begin(), journal.begin() + kJournalLimit / 2);
  }
  // Only parameters count towards the byte limit, not the ids.
  journal_bytes += params_json.size();
  journal.push_back(JournalEntry{std::move(id), std::move(params_json)});
  // Oldest entries go first; the newest one always stays, whole.
  std::size_t drop = 0;
  while (journal_bytes > kJournalByteLimit && drop + 1 < journal.size()) {
    journal_bytes -= journal[drop].params.size();
    ++drop;
  }
  if (drop > 0) journal.erase(journal.begin(), journal.begin() + static_cast<std::ptrdiff_t>(drop));
}

// The id is checked before the parameters, so an unknown command is reported as such even with
// broken JSON. Empty text is allowed and passes a null value on.
Outcome Session::execute(std::string_view id, std::string_view params_json) {
  if (cmd::find_command(id) == nullptr) return EngineError::unknown_command(std::string(id));
  cmd::Json params;
  if (!params_json.empty()) {
    if (auto why = cmd::json_text_problem(params_json); !why)
      return EngineError::bad_params(std::string(id), why.error());
    params = cmd::Json::parse(params_json, nullptr, false);
    if (params.is_discarded()) {
      return EngineError::bad_params(std::string(id), "parameters are not valid JSON");
    }
  }
  auto r = cmd::execute(*this, id, std::move(params));
  if (auto* e = std::get_if<EngineError>(&r)) return *e;
  return JsonText{cmd::dump(std::get<cmd::Json>(r))};
}

RunOutcome Session::run(std::string_view id, std::string_view params_json) {
  auto r = execute(id, params_json);
  if (auto* e = std::get_if<EngineError>(&r)) return e->text();
  return std::get<JsonText>(std::move(r));
}

// Each entry is computed from the session as it is now, so the list should be fetched again after
// a change.
std::vector<CommandInfo> Session::commands() const {
  std::vector<CommandInfo> out;
  const auto& table = cmd::specs();
  out.reserve(table.size());
  for (const auto& spec : table) out.push_back(spec.info(*this));
  return out;
}

}  // namespace cellwright_engine
