// Find and Replace, and the text matcher behind them: wildcards ? and * with the escape ~,
// match case and entire cell.
#include <algorithm>

#include "cellwright_core/text_util.h"
#include "cellwright_engine/display.h"
#include "cellwright_engine/fill.h"
#include "cmd/edit/edit.h"
#include "cmd/params.h"

namespace cellwright_engine::cmd::edit {

namespace {

// The escape is not looked at here: "a~*" counts as having a wildcard, and that is what sends it
// on to the wildcard code, where the ~ can be read.
bool has_wildcard(std::string_view pattern) {
  return pattern.find_first_of("*?") != std::string_view::npos;
}

// After a hit the scan goes on behind the matched text and does not look at the text just put in,
// so a replacement that contains `what` cannot be replaced again. Hits do not overlap: "aa" by "b"
// in "aaa" gives "ba".
std::string replace_all(std::string_view text, std::string_view what, std::string_view with) {
  // An empty `what` would be found at `at` each time without moving it forward, and the loop would
  // not end.
  if (what.empty()) return std::string(text);
  std::string out;
  std::size_t at = 0;
  while (true) {
    const std::size_t hit = text.find(what, at);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(at, hit - at));
    out.append(with);
    at = hit + what.size();
  }
  out.append(text.substr(at));
  return out;
}

// The parameters that find and replace read alike. An empty `what` stands for a missing one, and
// both commands refuse it before they search.
struct Options {
  std::string what;
  bool match_case = false;
  bool whole_cell = false;
  bool workbook = false;
};

Options read_options(const Json& params) {
  Options o;
  o.what = std::string(str_param(params, "what").value_or(""));
  o.match_case = bool_param(params, "matchCase").value_or(false);
  o.whole_cell = bool_param(params, "wholeCell").value_or(false);
  // Any value other than "workbook" means the active sheet.
  o.workbook = str_param(params, "within").value_or("sheet") == "workbook";
  return o;
}

// Indices come out in workbook order, which find relies on when it compares positions across
// sheets. An active sheet that does not exist gives an empty list, so callers may dereference the
// sheet of each index they get.
std::vector<std::size_t> searched_sheets(const Workbook& wb, bool workbook) {
  std::vector<std::size_t> out;
  if (workbook) {
    for (std::size_t i = 0; i < wb.sheets.size(); ++i) out.push_back(i);
  } else if (wb.sheet(wb.active_sheet) != nullptr) {
    out.push_back(wb.active_sheet);
  }
  return out;
}

// Both corners belong to the range, so the last row and the last column are searched too.
const RangeRef kWholeSheet(CellRef(0, 0),
                           CellRef(cellwright_core::addr::kMaxRow, cellwright_core::addr::kMaxCol));

// With "inSelection" and a selection of more than one cell, a search of the sheet looks in
// that selection only, as a person who selected a range before Find means; otherwise (one
// cell selected, or the whole workbook searched) the whole sheet.
std::optional<std::vector<RangeRef>> selected_ranges(const Json& params, const DocState& doc,
                                                     bool workbook) {
  // No value means "no limit", which is different from a list of ranges; each_searched branches on
  // exactly that.
  if (workbook || !bool_param(params, "inSelection").value_or(false)) return std::nullopt;
  const auto& ranges = doc.selection.ranges;
  // Several ranges limit the search even when each is a single cell; one single cell does not. An
  // empty list also ends here, so a list handed on has at least one range.
  if (ranges.empty() || (ranges.size() == 1 && ranges.front().cell_count() <= 1))
    return std::nullopt;
  return ranges;
}

// Each stored cell of SHEET in the search area once, in row order: the whole sheet, or the
// selected ranges (which may overlap).
template <class Visit>
void each_searched(const Sheet& sheet, const std::optional<std::vector<RangeRef>>& ranges,
                   Visit&& visit) {
  // The walk covers stored cells, so the size of the sheet itself does not set the cost.
  if (!ranges) {
    for (auto pc : sheet.cells.iter_range(kWholeSheet)) visit(pc);
    return;
  }
  const auto inside = [](const RangeRef& r, CellRef c) {
    return c.row >= r.start.row && c.row <= r.end.row && c.col >= r.start.col &&
           c.col <= r.end.col;
  };
  // One walk over the box around all ranges, with a test per cell, keeps row order across ranges
  // and visits a shared cell once. With A1:B2 and B2:C3 the box is A1:C3: B2 is visited once, and
  // C1, which lies in neither range, is skipped. Walking range by range would lose both
  // properties. Taking the front needs a list that is not empty, as selected_ranges ensures.
  RangeRef box = ranges->front();
  for (const RangeRef& r : *ranges) {
    box.start.row = std::min(box.start.row, r.start.row);
    box.start.col = std::min(box.start.col, r.start.col);
    box.end.row = std::max(box.end.row, r.end.row);
    box.end.col = std::max(box.end.col, r.end.col);
  }
  for (auto pc : sheet.cells.iter_range(box))
    if (std::any_of(ranges->begin(), ranges->end(),
                    [&](const RangeRef& r) { return inside(r, pc.pos); }))
      visit(pc);
}

}  // namespace

// The pattern is folded once here, and matches() folds each text with the same call, so the two
// sides compare like with like. With match case neither is touched.
CellMatcher::CellMatcher(std::string_view pattern, bool match_case, bool whole_cell)
    : pattern_(match_case ? std::string(pattern) : fill::apply_case(pattern, 2)),
      match_case_(match_case),
      whole_cell_(whole_cell) {
  // wildcard_ is set just for a pattern with * or ?, and its presence is how matches() chooses
  // between wildcard and plain comparison. Without entire cell "b?d" is built as "*b?d*", and so
  // matches "abcde".
  if (has_wildcard(pattern_)) {
    // Without entire cell the pattern may match anywhere inside the text.
    wildcard_.emplace(whole_cell ? pattern_ : "*" + pattern_ + "*");
  }
}

bool CellMatcher::matches(std::string_view text) const {
  // Declared outside the block because `text` is a view: once it points at the folded copy, that
  // copy must live until the comparison is done.
  std::string lowered;
  if (!match_case_) {
    lowered = fill::apply_case(text, 2);
    text = lowered;
  }
  if (wildcard_) return wildcard_->matches(text);
  return whole_cell_ ? text == pattern_ : text.find(pattern_) != std::string_view::npos;
}

// For a single test. A search over many cells should keep one CellMatcher, as find and replace do,
// so that the pattern is folded and the wildcard built once.
bool matches(std::string_view text, std::string_view pattern, bool match_case, bool whole_cell) {
  return CellMatcher(pattern, match_case, whole_cell).matches(text);
}

// Looks for hits in folded copies but cuts the pieces from the original, so the text between hits
// keeps its case: "Total and TOTAL" with "total" replaced by "Sum" gives "Sum and Sum".
std::string replace_ci(std::string_view text, std::string_view what, std::string_view with) {
  const std::string lt = fill::apply_case(text, 2);
  const std::string lw = fill::apply_case(what, 2);
  // Offsets found in the folded text are used to cut the original. If folding changed the length
  // they would not line up, so the replacement then falls back to exact case.
  if (lt.size() != text.size() || lw.empty()) return replace_all(text, what, with);
  std::string out;
  std::size_t at = 0;
  while (true) {
    const std::size_t hit = lt.find(lw, at);
    if (hit == std::string::npos) break;
    out.append(text.substr(at, hit - at));
    out.append(with);
    at = hit + lw.size();
  }
  out.append(text.substr(at));
  return out;
}

// Collects every match first, then either lists them all or moves to the one after the active
// cell. With "all" neither the selection nor the active sheet changes.
Result find(Session& session, const Json& params) {
  const Options o = read_options(params);
  if (o.what.empty()) return bad("edit.find", std::string_view("missing `what`"));
  const bool values = str_param(params, "lookIn").value_or("formulas") == "values";
  const bool by_columns = bool_param(params, "byColumns").value_or(false);
  const bool all = bool_param(params, "all").value_or(false);
  // Stored before the search runs, so the parameters are remembered even when nothing is found; a
  // call without `what` leaves the earlier ones in place.
  session.last_find = dump(params);
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Workbook& wb = *doc->workbook;

  struct Match {
    std::size_t sheet;
    CellRef cell;
    std::string text;
  };
  std::vector<Match> found;
  const CellMatcher matcher(o.what, o.match_case, o.whole_cell);
  const auto within = selected_ranges(params, *doc, o.workbook);
  for (const std::size_t si : searched_sheets(wb, o.workbook)) {
    const Sheet& sheet = *wb.sheet(si);
    // Marks where this sheet's matches begin, so that the sort by columns below reorders them
    // alone and the sheets stay in order.
    const std::size_t from = found.size();
    each_searched(sheet, within, [&](const auto& pc) {
      const auto [r, c] = pc.pos;
      // The formula's own text is searched when three things hold: the search is not by value, the
      // cell has a formula, and that formula is not hidden. In the other cases the displayed text
      // is used, so a search does not reveal a hidden formula.
      std::string text = (values || !pc.cell.formula || display::formula_hidden(wb, sheet, r, c))
                             ? display::cell_text(wb, sheet, r, c)
                             : pc.cell.input_text();
      if (matcher.matches(text)) found.push_back(Match{si, pc.pos, std::move(text)});
    });
    if (by_columns) {
      std::stable_sort(found.begin() + static_cast<std::ptrdiff_t>(from), found.end(),
                       [](const Match& a, const Match& b) {
                         return a.cell.col != b.cell.col ? a.cell.col < b.cell.col
                                                         : a.cell.row < b.cell.row;
                       });
    }
  }
  // No match is an error, not an empty list, with "all" as well.
  if (found.empty())
    return EngineError::failed("We couldn't find what you were looking for: " + o.what);
  if (all) {
    Json results = Json::array();
    for (const auto& m : found) {
      Json one = Json::object();
      one["sheet"] = wb.sheet(m.sheet)->name;
      one["cell"] = m.cell.a1();
      one["value"] = m.text;
      results.push_back(std::move(one));
    }
    Json out = Json::object();
    out["count"] = found.size();
    out["results"] = std::move(results);
    return out;
  }
  // Must order positions just as `found` is ordered: by sheet, then by row and column, or by
  // column and row when searching by columns. Otherwise the first key past the active cell would
  // not be the nearest match.
  auto key = [&](std::size_t sheet, CellRef c) {
    return std::tuple(sheet, by_columns ? c.col : c.row, by_columns ? c.row : c.col);
  };
  const auto here = key(wb.active_sheet, doc->selection.active);
  // The first match is the default, which gives the wrap-around when none lies after the active
  // cell. The comparison is strict, so the active cell is passed over: with matches in A2 and C5,
  // Find Next from B3 goes to C5, and from C5 back to A2.
  const Match* next = &found.front();
  for (const auto& m : found) {
    if (key(m.sheet, m.cell) > here) {
      next = &m;
      break;
    }
  }
  // The switch comes before the selection is written, so what is written below is what stands
  // afterwards.
  doc->wb_switch_sheet(next->sheet);
  if (within) {
    // The selection searched stays, so the next Find Next looks in it again.
    doc->selection.active = next->cell;
  } else {
    doc->selection = Selection::at(next->cell.row, next->cell.col);
  }
  Json out = Json::object();
  out["cell"] = next->cell.a1();
  out["sheet"] = next->sheet;
  out["value"] = next->text;
  out["count"] = found.size();
  return out;
}

// The text that replace rewrites in a cell, or none when the cell does not match. Replace looks
// in what the cell editor shows, as the formula bar does: a date as 3/5/2024, not its serial
// 45356, so that "2024" is found in it and the new text enters as the date the user sees; a
// number as typed (1234.5), not as its format shows it (1,234.50), which only find by value
// reads.
template <typename Stored>
std::optional<std::string> replaced_text(const Workbook& wb, const Sheet& sheet, const Stored& pc,
                                         const CellMatcher& matcher) {
  const std::uint32_t r = pc.pos.row;
  const std::uint32_t c = pc.pos.col;
  // The formula is tested before the value, so a formula with a numeric result is rewritten as a
  // formula and not as its result.
  std::string text = pc.cell.formula || !pc.cell.value.is_number()
                         ? sheet.input_text(r, c)
                         : display::edit_text(wb, sheet, r, c);
  if (!matcher.matches(text)) return std::nullopt;
  return text;
}

// Works through each sheet in two passes: the first reads cells and collects new texts, the second
// writes them. Writing during the first would change the cell store while it is being walked.
// Unlike find, "all" is on unless it is turned off.
Result replace(Session& session, const Json& params) {
  const Options o = read_options(params);
  if (o.what.empty()) return bad("edit.replace", std::string_view("missing `what`"));
  const std::string with(str_param(params, "with").value_or(""));
  const bool all = bool_param(params, "all").value_or(true);
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const CellRef active = doc->selection.active;
  // Read once, so that every date without a year entered by this command gets the same one.
  const std::int32_t year = typed_year(session);
  std::size_t replaced = 0;
  const CellMatcher matcher(o.what, o.match_case, o.whole_cell);
  const auto within = selected_ranges(params, *doc, o.workbook);
  Result r = cmd::transact(session, [&](Ctx& ctx) -> Result {
    const std::size_t active_sheet = ctx.workbook.active_sheet;
    for (const std::size_t si : searched_sheets(ctx.workbook, o.workbook)) {
      struct Hit {
        CellRef pos;
        std::string text;
      };
      std::vector<Hit> hits;
      const Sheet& sheet = *ctx.workbook.sheet(si);
      each_searched(sheet, within, [&](const auto& pc) {
        // Replacing one cell still goes through the common walk, but takes just the active cell of
        // the active sheet. If that cell does not match, the command succeeds with a count of 0.
        if (!all && (si != active_sheet || pc.pos != active)) return;
        auto found = replaced_text(ctx.workbook, sheet, pc, matcher);
        if (!found) return;
        // With entire cell the match covers the whole text, so the new text is `with` as it stands
        // and no stretches need to be looked for.
        std::string& text = *found;
        // A pattern with wildcards replaces the stretches it matches, as a plain one does
        // its occurrences.
        hits.push_back(Hit{pc.pos, o.whole_cell ? with
                                   : has_wildcard(o.what)
                                       ? wildcard_replace(text, o.what, with, o.match_case)
                                   : o.match_case ? replace_all(text, o.what, with)
                                                  : replace_ci(text, o.what, with)});
      });
      for (auto& h : hits) {
        // The new text is entered as if typed, so its type may change: taking "x" out of the text
        // "x12" leaves 12, which is stored as a number.
        auto content = input_to_cell(h.text, si, h.pos.row, h.pos.col, ctx.workbook, year);
        auto s = ctx.sheet_mut(si);
        if (auto* e = std::get_if<EngineError>(&s)) return *e;
        Sheet& out = *std::get<Sheet*>(s);
        if (std::holds_alternative<EngineError>(content)) {
          // Input the formula reader refuses stays as the text it now reads.
          out.set_cell(h.pos.row, h.pos.col,
                       cellwright_model::cell::Cell(cellwright_core::value::Value::text(h.text)));
        } else if (auto& cell = std::get<std::optional<cellwright_model::cell::Cell>>(content)) {
          out.set_cell(h.pos.row, h.pos.col, std::move(*cell));
        } else {
          // No cell comes back when the new text is empty and the cell has the default style;
          // nothing is left to store, so the cell goes. An emptied cell with a style of its own
          // takes the branch above and keeps it.
          out.remove_cell(h.pos.row, h.pos.col);
        }
        ctx.changed.push_back(Changed{si, h.pos.row, h.pos.col});
        // Counts cells, not occurrences: two hits inside one text add 1.
        ++replaced;
      }
    }
    return Json();
  });
  if (auto* e = std::get_if<EngineError>(&r)) return *e;
  Json out = Json::object();
  out["replaced"] = replaced;
  return out;
}

}  // namespace cellwright_engine::cmd::edit
