#pragma once
// Cell entry, set values, selection and the undo and redo commands.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "cellwright_formula/adjust.h"
#include "cmd/frame.h"
#include "plv_base/result.h"

namespace cellwright_engine::cmd::edit {

Result cell_set(Session& session, const Json& params);
Result range_set_values(Session& session, const Json& params);
Result selection_set(Session& session, const Json& params);
Result selection_move(Session& session, const Json& params);
Result selection_next(Session& session, const Json& params);
Result select_all(Session& session, const Json& params);
Result select_region(Session& session, const Json& params);
Result select_row(Session& session, const Json& params);
Result select_col(Session& session, const Json& params);
Result go_to(Session& session, const Json& params);
Result go_to_special(Session& session, const Json& params);

// Find and Replace, and their matcher. `wildcard` tells whether the whole of `text` matches
// `pattern`: `?` is any one character, `*` any run, `~` takes the next character literally;
// characters compare exactly, so callers that ignore case lower-case both first. Patterns come
// from parameters, so the time is linear in the text for each 64 characters of pattern,
// whatever the pattern holds.
Result find(Session& session, const Json& params);
Result replace(Session& session, const Json& params);
bool wildcard(std::string_view text, std::string_view pattern);
bool matches(std::string_view text, std::string_view pattern, bool match_case, bool whole_cell);

// A wildcard pattern read once, for matching many texts as `wildcard` does.
class Wildcard {
 public:
  explicit Wildcard(std::string_view pattern);
  bool matches(std::string_view text) const;

 private:
  // Characters between stars; `any` marks the "?" positions. The tables serve the scan of a
  // segment that floats between two stars.
  struct Segment {
    std::vector<char32_t> chars;
    std::vector<bool> any;
    std::size_t words = 0;
    std::vector<std::uint64_t> any_mask;
    std::unordered_map<char32_t, std::vector<std::uint64_t>> by_char;
    bool at(const std::vector<char32_t>& text, std::size_t from) const;
    std::optional<std::size_t> find(const std::vector<char32_t>& text, std::size_t from) const;
  };
  // The first is anchored at the start and, when there are two or more, the last at the end.
  std::vector<Segment> segments_;
  std::size_t min_length_ = 0;  // characters the text needs at least
};

// The test of Find and Replace set up once for a search: `matches` of each cell text.
class CellMatcher {
 public:
  CellMatcher(std::string_view pattern, bool match_case, bool whole_cell);
  bool matches(std::string_view text) const;

 private:
  std::string pattern_;  // lower-cased unless the case must match
  bool match_case_;
  bool whole_cell_;
  std::optional<Wildcard> wildcard_;
};
// Every occurrence of `what`, found without regard to case, replaced by `with`.
std::string replace_ci(std::string_view text, std::string_view what, std::string_view with);
// Every stretch of `text` that the wildcard `pattern` matches replaced by `with`: the leftmost
// stretch first and, from where it starts, the shortest one, so that "<*>" takes out each tag
// and " (*)" each bracketed remark; a pattern ending in "*" takes the rest of the text (",*"
// removes all after a comma). Then on after it. Case is ignored unless `match_case`; the text
// outside the stretches keeps its own. Time is the text times the pattern's length.
std::string wildcard_replace(std::string_view text, std::string_view pattern, std::string_view with,
                             bool match_case);
Result undo(Session& session, const Json& params);
Result redo(Session& session, const Json& params);
Result begin_edit(Session& session, const Json& params);

// The five Clear commands; `kind` is "all", "formats", "contents", "comments" or "hyperlinks".
Result clear(Session& session, const Json& params, std::string_view kind);

// A formula that names another workbook does not parse: the rewrite of its own references by
// `fn`, the references into the other workbook set aside and put back unchanged; none when
// nothing changes or the rest does not parse either.
std::optional<std::string> rewrite_around_books(
    std::string_view text,
    const std::function<cellwright_formula::ast::Expr(cellwright_formula::ast::Expr)>& fn);

// Applies one reference change to every cell formula, array range and defined name.
void rewrite_all_formulas(Workbook& workbook, std::string_view sheet_name,
                          const cellwright_formula::adjust::Change& change);

// Copy, cut and the engine clipboard.
Result copy(Session& session, const Json& params);
Result cut(Session& session, const Json& params);
Result copy_impl(Session& session, const Json& params, bool cut);
Result clear_clipboard(Session& session, const Json& params);
// Several areas that share their rows or their columns, slid together into one block of a
// private copy of the workbook (values only); nothing when they cannot be.
std::optional<std::pair<Workbook, RangeRef>> slide_together(const Workbook& workbook,
                                                            std::size_t sheet,
                                                            const std::vector<RangeRef>& areas);

// Paste and Paste Special.
Result paste(Session& session, const Json& params);
Result paste_special(Session& session, const Json& params);
// Pasted text as lines of fields (the reading side of the copied text form).
std::vector<std::vector<std::string>> split_paste_text(std::string_view text);

Result format_painter(Session& session, const Json& params);

// The fill commands. `fill_dir` serves the four directions: Down (1, 0), Right (0, 1),
// Up (-1, 0), Left (0, -1).
Result fill_dir(Session& session, const Json& params, int dr, int dc);
Result auto_fill(Session& session, const Json& params);
Result fill_series(Session& session, const Json& params);
Result range_fill(Session& session, const Json& params);
Result flash_fill(Session& session, const Json& params);

// The content typing `text` into the cell would give: a cell, or nothing (the position must
// hold nothing), or the refusal. Only the workbook's style table changes.
// `year` is the year of dates typed without one (the system clock's when absent).
plv_base::Result<std::optional<cellwright_model::cell::Cell>, EngineError> input_to_cell(
    std::string_view text, std::size_t sheet, std::uint32_t row, std::uint32_t col,
    Workbook& workbook, std::optional<std::int32_t> year = std::nullopt);
// Typing a plain number into a cell formatted as a percentage enters it as a percentage, as
// Excel's automatic percent entry does: 5 becomes 5% (0.05); a number below 1 in size is
// taken as the fraction it already is (0.5 stays 50%). `cell` is what `input_to_cell` gave
// for `text`; other cells and other typed forms stay as they are.
void typed_percent(std::string_view text, std::optional<cellwright_model::cell::Cell>& cell,
                   const Workbook& workbook);
// Whether typing `text` (into a cell not formatted as text) enters a formula.
bool is_formula_input(std::string_view text);
// The year of the session's clock.
std::int32_t typed_year(const Session& session);
std::string json_to_input(const Json& value);

// Takes the entries of a cell-keyed map (rows, then columns) that lie inside `area` out of it.
template <class Map>
Map take_inside(Map& map, const RangeRef& area) {
  Map taken;
  for (auto it = map.lower_bound(area.start); it != map.end() && it->first.row <= area.end.row;) {
    if (area.contains(it->first)) {
      taken.insert(map.extract(it++));
    } else {
      ++it;
    }
  }
  return taken;
}

// Whether a cell-keyed map has an entry inside `area`.
template <class Map>
bool holds_inside(const Map& map, const RangeRef& area) {
  for (auto it = map.lower_bound(area.start); it != map.end() && it->first.row <= area.end.row;
       ++it) {
    if (area.contains(it->first)) return true;
  }
  return false;
}

// Drops the entries of a cell-keyed map that lie inside `area`.
template <class Map>
void erase_inside(Map& map, const RangeRef& area) {
  (void)take_inside(map, area);
}

}  // namespace cellwright_engine::cmd::edit
