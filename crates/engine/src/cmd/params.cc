/*
 * Reads command parameters from JSON and turns them into sheets, cells and ranges of the active
 * document. The plain readers treat an absent, null or wrongly typed value as none, but a wrong
 * type is also noted in the innermost ParamFaults scope of the thread, where param_fault can pick
 * it up. Address functions instead return an error at once when the text can't be used. Sheet and
 * range are resolved separately from the same text: target_sheet takes the part before the "!" and
 * target_ranges the part after it.
 */
#include "cmd/params.h"

#include <algorithm>
#include <limits>
#include "plv_base/ascii.h"

namespace cellwright_engine::cmd {

namespace {

std::optional<std::string_view> text_of(const Json& params, std::string_view key) {
  return str_param(params, key);
}

// The innermost scope of the command running on this thread.
thread_local ParamFaults* t_faults = nullptr;

// The value a reader works on: none when absent or null; a value of the wrong type is noted
// and read as none too.
template <class Pred>
const Json* typed(const Json& params, std::string_view key, std::string_view needs, Pred ok) {
  const Json* v = member(params, key);
  if (v == nullptr || v->is_null()) return nullptr;
  if (ok(*v)) return v;
  note_wrong_type(key, needs, *v);
  return nullptr;
}

}  // namespace

// Scopes form a stack through outer_, so a command run from within another collects its own
// faults. They must be destroyed in reverse order of creation and on the same thread, or t_faults
// is left pointing at the wrong scope.
ParamFaults::ParamFaults() : outer_(t_faults) { t_faults = this; }
ParamFaults::~ParamFaults() { t_faults = outer_; }

// Records only the first fault of a scope; later ones, and any noted while no scope is open, are
// dropped.
void note_wrong_type(std::string_view key, std::string_view needs, const Json& got) {
  if (t_faults == nullptr || t_faults->first_) return;
  std::string shown = dump(got);
  // Long values are shortened to 40 bytes in the message: a dump of 50 bytes keeps its first 37
  // and gains "...".
  if (shown.size() > 40) shown = shown.substr(0, 37) + "...";
  t_faults->first_ = "`" + std::string(key) + "` must be " + std::string(needs) + ", not " + shown;
}

// Sees the innermost scope only; a fault noted in an outer one is not reported here.
std::optional<std::string> param_fault() {
  if (t_faults == nullptr) return std::nullopt;
  return t_faults->first_;
}

// The pointer leads into `params` itself, so it is good only while that object lives and is
// unchanged. Parameters that aren't an object count as having no members.
const Json* member(const Json& params, std::string_view key) {
  if (!params.is_object()) return nullptr;
  auto it = params.find(std::string(key));
  return it == params.end() ? nullptr : &*it;
}

std::optional<bool> bool_param(const Json& params, std::string_view key) {
  const Json* v = typed(params, key, "true or false", [](const Json& j) { return j.is_boolean(); });
  if (v == nullptr) return std::nullopt;
  return v->get<bool>();
}

// Returns a view of the string inside `params`, not a copy, so it must not outlive it.
std::optional<std::string_view> str_param(const Json& params, std::string_view key) {
  const Json* v = typed(params, key, "a string", [](const Json& j) { return j.is_string(); });
  if (v == nullptr) return std::nullopt;
  return std::string_view(v->get_ref<const std::string&>());
}

std::optional<double> f64_param(const Json& params, std::string_view key) {
  const Json* v = typed(params, key, "a number", [](const Json& j) { return j.is_number(); });
  if (v == nullptr) return std::nullopt;
  return v->get<double>();
}

// Negative and fractional numbers, such as -1 or 2.5, are noted as faults and read as none.
std::optional<std::uint64_t> index_param(const Json& params, std::string_view key) {
  const Json* v = typed(params, key, "a whole number from 0",
                        [](const Json& j) { return j.is_number_unsigned(); });
  if (v == nullptr) return std::nullopt;
  return v->get<std::uint64_t>();
}

// Values too large are clamped, not cut: 5,000,000,000 becomes 4,294,967,295, where a bare cast
// would give 705,032,704 and point at an unrelated but plausible index.
std::optional<std::uint32_t> u32_param(const Json& params, std::string_view key) {
  const auto n = index_param(params, key);
  if (!n) return std::nullopt;
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(*n, std::numeric_limits<std::uint32_t>::max()));
}

// Splits at the last "!", so a sheet name may contain one itself. "'It''s'!B2" gives the name
// "It's" and the rest "B2". Without a "!" the name is absent, which differs from the empty name
// that "!B2" gives. The name is a copy, but the rest is a view into `text`.
SheetSplit split_sheet(std::string_view text) {
  const auto bang = text.rfind('!');
  if (bang == std::string_view::npos) return SheetSplit{std::nullopt, text};
  std::string_view name = text.substr(0, bang);
  while (!name.empty() && name.front() == '\'') name.remove_prefix(1);
  while (!name.empty() && name.back() == '\'') name.remove_suffix(1);
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    out.push_back(name[i]);
    // Within a quoted name a quote is written twice; skipping the second leaves one.
    if (name[i] == '\'' && i + 1 < name.size() && name[i + 1] == '\'') ++i;
  }
  return SheetSplit{std::move(out), text.substr(bang + 1)};
}

EngineError bad(std::string_view subject, std::string_view message) {
  return EngineError::bad_params(std::string(subject), std::string(message));
}
EngineError bad(std::string_view subject, std::string message) {
  return EngineError::bad_params(std::string(subject), std::move(message));
}

// Lists the existing names in the message so that the caller can correct the request.
EngineError no_sheet(const cellwright_model::workbook::Workbook& workbook, std::string_view subject,
                     std::string_view name) {
  std::string names;
  for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
    if (i > 0) names += ", ";
    names += workbook.sheets[i]->name;
  }
  return bad(subject, "no sheet named `" + std::string(name) + "`; the sheets are " + names);
}

Or<const DocState*> active(const Session& session) {
  const DocState* d = session.active_doc();
  if (d == nullptr) return EngineError::no_workbook();
  return d;
}

Or<std::optional<CellRef>> cell_param(const Session& session, const Json& params,
                                      std::string_view key) {
  const DocState* d = session.active_doc();
  if (d == nullptr) return EngineError::no_workbook();
  return cell_param_on(session, params, key, d->workbook->active_sheet);
}

// Parses a single cell for a command whose sheet is already settled. Absent or null gives an empty
// optional, not an error, and the caller picks the default. A wrong type is an error here at once
// instead of a noted fault.
Or<std::optional<CellRef>> cell_param_on(const Session& session, const Json& params,
                                         std::string_view key, std::size_t sheet) {
  const Json* v = member(params, key);
  if (v == nullptr || v->is_null()) return std::optional<CellRef>();
  if (!v->is_string()) {
    return bad("cell", "invalid cell reference `" + dump(*v) + "` for `" + std::string(key) + "`");
  }
  const std::string& text = v->get_ref<const std::string&>();
  auto split = split_sheet(text);
  auto parsed = cellwright_core::addr::parse_a1_prefix(split.rest);
  // The whole text must be one address: "B2:C3" leaves ":C3" over and is refused.
  if (!parsed || !parsed->rest.empty()) {
    return bad("cell", "invalid cell reference `" + text + "` for `" + std::string(key) + "`");
  }
  if (split.sheet) {
    const DocState* d = session.active_doc();
    if (d == nullptr) return EngineError::no_workbook();
    auto idx = d->workbook->sheet_index(*split.sheet);
    if (!idx || *idx != sheet) {
      return bad("cell", "`" + text + "` for `" + std::string(key) +
                             "` names a sheet other than the one this command works on");
    }
  }
  return std::optional<CellRef>(CellRef(parsed->row, parsed->col));
}

// Decides the sheet in a fixed order: "sheet" as index or name, then the prefix in "range", then
// the one in "cell", then the active sheet. An index or name that doesn't exist is an error and
// doesn't fall through to the next choice.
Or<std::size_t> target_sheet(const Session& session, const Json& params) {
  const DocState* d = session.active_doc();
  if (d == nullptr) return EngineError::no_workbook();
  const auto& wb = *d->workbook;
  if (const Json* s = member(params, "sheet")) {
    if (s->is_number_unsigned()) {
      const auto i = s->get<std::uint64_t>();
      if (i < wb.sheets.size()) return static_cast<std::size_t>(i);
      return bad("sheet", std::string_view("no such sheet"));
    }
    if (s->is_string()) {
      const auto& name = s->get_ref<const std::string&>();
      if (auto i = wb.sheet_index(name)) return *i;
      return no_sheet(wb, "sheet", name);
    }
    // A value of another type, such as -1 or true, is noted and the search goes on below; null
    // passes without a note.
    if (!s->is_null()) note_wrong_type("sheet", "a sheet name or a sheet index from 0", *s);
  }
  auto text = text_of(params, "range");
  // "cell" is consulted only when "range" gives no text. A range "A1" beside a cell "Data!B2"
  // therefore ends at the active sheet.
  if (!text) text = text_of(params, "cell");
  if (text) {
    auto split = split_sheet(*text);
    if (split.sheet) {
      if (auto i = wb.sheet_index(*split.sheet)) return *i;
      return no_sheet(wb, "range", *split.sheet);
    }
  }
  return wb.active_sheet;
}

// Gives the ranges of "range" or "cell", or else the current selection. The sheet prefix is
// dropped unchecked, so a caller must resolve it with target_sheet. "Data!A1:B2,D4" gives A1:B2
// and D4; one bad piece fails the whole list.
Or<std::vector<RangeRef>> target_ranges(const Session& session, const Json& params) {
  auto text = text_of(params, "range");
  if (!text) text = text_of(params, "cell");
  if (text) {
    std::string_view rest = split_sheet(*text).rest;
    std::vector<RangeRef> out;
    std::size_t start = 0;
    while (true) {
      const auto comma = rest.find(',', start);
      std::string_view piece = rest.substr(
          start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
      auto r = RangeRef::parse(piece);
      if (!r) return bad("range", "not a range: `" + std::string(piece) + "`");
      out.push_back(*r);
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    return out;
  }
  const DocState* d = session.active_doc();
  if (d == nullptr) return EngineError::no_workbook();
  return d->selection.ranges;
}

Or<RangeRef> target_range(const Session& session, const Json& params) {
  auto r = target_ranges(session, params);
  if (auto* e = std::get_if<EngineError>(&r)) return *e;
  const auto& list = std::get<std::vector<RangeRef>>(r);
  // An empty list yields a default RangeRef, because front() on it would be undefined.
  if (list.empty()) return RangeRef();
  return list.front();
}

// Cuts rows hidden by a filter out of the ranges, keeping the columns. Rows 2 to 10 with 4, 5 and
// 8 filtered give 2 to 3, 6 to 7 and 9 to 10. A range filtered out completely adds nothing, so the
// result can be empty.
std::vector<RangeRef> unfiltered(const cellwright_model::sheet::Sheet* sheet,
                                 const std::vector<RangeRef>& ranges) {
  if (sheet == nullptr || (!sheet->autofilter && sheet->tables.empty())) return ranges;
  std::vector<RangeRef> out;
  out.reserve(ranges.size());
  for (const RangeRef& r : ranges) {
    // Only rows with a hidden record can be filtered: the walk is over the records, not rows.
    std::uint64_t from = r.start.row;
    for (auto it = sheet->rows.lower_bound(r.start.row);
         it != sheet->rows.end() && it->first <= r.end.row; ++it) {
      // Rows that are hidden but not filtered stay in the result.
      if (!it->second.hidden || !sheet->is_row_filtered(it->first)) continue;
      if (it->first > from)
        out.emplace_back(CellRef(static_cast<std::uint32_t>(from), r.start.col),
                         CellRef(it->first - 1, r.end.col));
      // `from` is 64 bits wide so that stepping past the largest 32-bit row doesn't wrap to 0 and
      // bring back rows already handled.
      from = std::uint64_t{it->first} + 1;
    }
    if (from <= r.end.row)
      out.emplace_back(CellRef(static_cast<std::uint32_t>(from), r.start.col), r.end);
  }
  return out;
}

// Accepts several spellings of each mode by dropping spaces, hyphens, underscores and apostrophes
// and lowering the case: "Don't move or size" becomes "dontmoveorsize" and gives Absolute. "mode"
// wins over "anchorMode", even if its word is unknown. An unknown word gives the same empty result
// as no parameter and is not noted as a fault.
std::optional<AnchorMode> anchor_mode_param(const Json& params) {
  auto text = text_of(params, "mode");
  if (!text) text = text_of(params, "anchorMode");
  if (!text) return std::nullopt;
  std::string n;
  for (char c : *text) {
    if (c == ' ' || c == '-' || c == '_' || c == '\'') continue;
    n.push_back(plv_base::ascii::lower(c));
  }
  if (n == "twocell" || n == "moveandsize" || n == "moveandsizewithcells")
    return AnchorMode::MoveAndSize;
  if (n == "onecell" || n == "moveonly" || n == "movebutdontsize" ||
      n == "movebutdontsizewithcells") {
    return AnchorMode::MoveOnly;
  }
  if (n == "absolute" || n == "none" || n == "dontmoveorsize" || n == "dontmoveorsizewithcells") {
    return AnchorMode::Absolute;
  }
  return std::nullopt;
}

}  // namespace cellwright_engine::cmd
