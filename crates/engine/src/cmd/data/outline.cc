// Grouping rows and columns into outline levels, hiding and showing their detail, and
// subtotals built from other commands.
#include "cmd/data/outline.h"

#include <algorithm>
#include <string>

#include "cmd/composite.h"
#include "cmd/data/sort.h"
#include "outline/outline.h"

namespace cellwright_engine::cmd::data {

using cellwright_core::addr::kColCount;
using cellwright_core::addr::kMaxCol;
using cellwright_core::addr::kMaxRow;
using cellwright_core::addr::kRowCount;
using cellwright_model::sheet::LineMap;

namespace {

// A missing key and text that does not parse both come back as nullopt, so outline_lines moves on
// to its next source instead of reporting an error.
std::optional<RangeRef> range_text(const Json& params, std::string_view key) {
  auto t = str_param(params, key);
  if (!t) return std::nullopt;
  return RangeRef::parse(*t);
}

// "n:n" for one line, one-based.
std::string lines_text(std::uint64_t n) { return std::to_string(n) + ":" + std::to_string(n); }

// A stored size of zero would keep the line invisible with the flag cleared, so that size is
// dropped as well; any other size is kept.
void show_line(cellwright_model::features::LineInfo& info) {
  info.hidden = false;
  if (info.size && *info.size == 0) info.size.reset();
}

// Runs an outline edit of the active sheet's line maps as one transaction with a full
// recalculation; an edit that changes no line leaves the document and its history alone.
Result outline_edit(Session& session,
                    const std::function<void(LineMap& rows, LineMap& cols)>& body) {
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const std::size_t si = doc->workbook->active_sheet;
  const Sheet& before = *doc->workbook->sheet(si);
  // The body edits copies of both maps. The comparison below can then tell whether anything
  // changed before a transaction is opened, and the copies are moved into the sheet only inside
  // it.
  LineMap rows = before.rows, cols = before.cols;
  body(rows, cols);
  if (rows == before.rows && cols == before.cols) return Json();
  Result r = transact(session, [&](Ctx& ctx) -> Result {
    auto s = ctx.sheet_mut(si);
    if (auto* e = std::get_if<EngineError>(&s)) return *e;
    std::get<Sheet*>(s)->rows = std::move(rows);
    std::get<Sheet*>(s)->cols = std::move(cols);
    ctx.full_recalc = true;
    return Json();
  });
  if (auto* e = std::get_if<EngineError>(&r)) return *e;
  return Json();
}

}  // namespace

// Callers check for an active document first, because the selection is read through `doc` without
// a test once neither "rows" nor "cols" gives a range.
OutlineLines outline_lines(const Session& session, const Json& params) {
  if (auto r = range_text(params, "rows")) return {r->start.row, r->end.row, false};
  if (auto c = range_text(params, "cols")) return {c->start.col, c->end.col, true};
  const DocState* doc = session.active_doc();
  RangeRef cur = RangeRef::single(doc->selection.active);
  if (!doc->selection.ranges.empty()) cur = doc->selection.ranges.back();
  const auto by = str_param(params, "by");
  bool columns = false;
  if (by == std::optional<std::string_view>("rows")) {
    columns = false;
  } else if (by == std::optional<std::string_view>("cols") ||
             by == std::optional<std::string_view>("columns")) {
    columns = true;
  } else {
    // With the whole sheet selected both tests are true, so the command works on rows.
    columns = cur.is_whole_cols() && !cur.is_whole_rows();
  }
  if (columns) return {cur.start.col, cur.end.col, true};
  return {cur.start.row, cur.end.row, false};
}

Result group(Session& session, const Json& params, bool raise) {
  if (session.active_doc() == nullptr) return EngineError::no_workbook();
  const OutlineLines ln = outline_lines(session, params);
  return outline_edit(session, [&](LineMap& rows, LineMap& cols) {
    if (ln.first > ln.last) return;
    LineMap& map = ln.columns ? cols : rows;
    // At most kRowCount lines are touched, however large the range given. The sum is 64-bit so
    // that a first line near the 32-bit limit does not wrap: first 4 and last 9 give end 9.
    const std::uint32_t end = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(ln.last, std::uint64_t{ln.first} + kRowCount - 1));
    // The exit test sits at the bottom because `end` may be the largest 32-bit value, where a test
    // of i <= end would never fail.
    for (std::uint32_t i = ln.first;; ++i) {
      auto& info = map[i];
      if (raise) {
        info.outline = static_cast<std::uint8_t>(std::min(info.outline + 1, 7));
      } else {
        // Level 0 stays 0 instead of wrapping to 255. A line that leaves its last group is shown,
        // since no group is left whose detail could be shown to bring it back.
        info.outline = static_cast<std::uint8_t>(info.outline == 0 ? 0 : info.outline - 1);
        if (info.outline == 0) info.hidden = false;
      }
      if (i == end) break;
    }
    if (!raise) {
      const auto gs = outline::groups(map);
      const bool ends =
          std::any_of(gs.begin(), gs.end(), [&](const auto& g) { return g.last == end; });
      if (!ends && end != 0xFFFFFFFFu) {
        if (auto it = map.find(end + 1); it != map.end()) it->second.collapsed = false;
      }
    }
  });
}

Result detail(Session& session, const Json& params, bool hide) {
  if (session.active_doc() == nullptr) return EngineError::no_workbook();
  const OutlineLines ln = outline_lines(session, params);
  // Without a level, groups of every level are candidates. The cap is applied before the narrowing
  // cast, as 257 would otherwise turn into level 1.
  std::optional<std::uint8_t> level;
  if (const Json* l = member(params, "level"); l != nullptr && l->is_number_unsigned())
    level = static_cast<std::uint8_t>(std::min<std::uint64_t>(l->get<std::uint64_t>(), 7));
  return outline_edit(session, [&](LineMap& rows, LineMap& cols) {
    LineMap& map = ln.columns ? cols : rows;
    const auto gs = outline::groups(map);
    auto pick = [&](auto&& wanted) {
      std::vector<outline::Group> c;
      for (const auto& g : gs) {
        if (wanted(g) && (!level || g.level == *level)) c.push_back(g);
      }
      std::uint8_t top = 0;
      for (const auto& g : c) top = std::max(top, g.level);
      std::erase_if(c, [&](const auto& g) { return g.level != top; });
      return c;
    };
    auto chosen =
        pick([&](const outline::Group& g) { return g.first <= ln.last && g.last >= ln.first; });
    if (chosen.empty()) {
      chosen = pick([&](const outline::Group& g) {
        const std::uint64_t summary = std::uint64_t{g.last} + 1;
        return summary >= ln.first && summary <= ln.last;
      });
    }
    for (const auto& g : chosen) {
      const std::uint64_t summary = std::uint64_t{g.last} + 1;
      if (hide) {
        for (auto it = map.lower_bound(g.first); it != map.end() && it->first <= g.last; ++it)
          it->second.hidden = true;
        // The index operator adds an entry when the summary line has none, because the collapsed
        // flag needs a place to be stored.
        if (summary <= 0xFFFFFFFFull) map[static_cast<std::uint32_t>(summary)].collapsed = true;
        continue;
      }
      std::vector<outline::Group> nested;
      for (const auto& h : gs) {
        if (h.level <= g.level || h.first < g.first || h.last > g.last || h.last == g.last)
          continue;
        // The sum cannot wrap: h.last is below g.last here.
        auto s = map.find(h.last + 1);
        if (s != map.end() && s->second.collapsed) nested.push_back(h);
      }
      for (auto it = map.lower_bound(g.first); it != map.end() && it->first <= g.last; ++it) {
        const bool inside = std::any_of(nested.begin(), nested.end(), [&](const auto& h) {
          return it->first >= h.first && it->first <= h.last;
        });
        if (inside) {
          it->second.hidden = true;
        } else {
          show_line(it->second);
        }
      }
      if (summary <= 0xFFFFFFFFull) {
        if (auto s = map.find(static_cast<std::uint32_t>(summary)); s != map.end())
          s->second.collapsed = false;
      }
    }
  });
}

Result show_levels(Session& session, const Json& params) {
  if (session.active_doc() == nullptr) return EngineError::no_workbook();
  // Levels go up to 7, so 8 shows every line and 1 hides all grouped lines. A 0 is read as 1, and
  // a value that is no unsigned number counts as not given.
  auto depth = [&](std::string_view key) -> std::optional<std::uint8_t> {
    const Json* v = member(params, key);
    if (v == nullptr || !v->is_number_unsigned()) return std::nullopt;
    return static_cast<std::uint8_t>(std::clamp<std::uint64_t>(v->get<std::uint64_t>(), 1, 8));
  };
  const auto depth_rows = depth("rows"), depth_cols = depth("cols");
  if (!depth_rows && !depth_cols)
    return bad(
        "data.showLevels",
        std::string_view(
            "give `rows` or `cols`: the outline level to show (1 = top-level summaries only)"));
  return outline_edit(session, [&](LineMap& rows, LineMap& cols) {
    for (const auto& [map, d] : {std::pair{&rows, depth_rows}, std::pair{&cols, depth_cols}}) {
      if (!d) continue;
      const auto gs = outline::groups(*map);
      for (auto& [i, info] : *map) {
        if (info.outline == 0) continue;
        // Depth 2 shows lines of level 1 and hides those of level 2 and deeper; ungrouped lines
        // were passed over above and keep their state.
        if (info.outline >= *d) {
          info.hidden = true;
        } else {
          show_line(info);
        }
      }
      // Flags are written after the walk over the map has ended, since indexing a summary line may
      // insert a new entry. A group ending on the last 32-bit line has no line after it and gets
      // no flag.
      for (const auto& g : gs) {
        if (g.last == 0xFFFFFFFFu) continue;
        (*map)[g.last + 1].collapsed = g.level >= *d;
      }
    }
  });
}

Result subtotal(Session& session, const Json& params) {
  auto range_r = data_range(session, params);
  if (auto* e = std::get_if<EngineError>(&range_r)) return *e;
  const RangeRef range = std::get<RangeRef>(range_r);
  const DocState* doc = session.active_doc();
  const Sheet& sheet = *doc->workbook->sheet(doc->workbook->active_sheet);
  // A missing or unreadable "groupBy" falls back to the first column of the range.
  const std::uint32_t by =
      col_param(member(params, "groupBy"), range.start.col).value_or(range.start.col);
  std::vector<std::uint32_t> columns;
  if (const Json* list = member(params, "columns"); list != nullptr && list->is_array()) {
    for (const auto& c : *list) {
      if (auto col = col_param(&c, range.start.col)) columns.push_back(*col);
    }
  } else {
    columns.push_back(range.end.col);
  }
  // A column past the sheet's last one names no cell: it is left out as an unreadable one is.
  std::erase_if(columns, [](std::uint32_t c) { return c >= kColCount; });
  if (by >= kColCount)
    return bad("data.subtotal", std::string_view("`groupBy` is outside the worksheet"));
  // These are the function numbers that SUBTOTAL takes as its first argument; an unknown name
  // leaves the sum in place.
  int fn = 9;
  std::string label = "Total";
  const std::string_view f = str_param(params, "function").value_or("sum");
  if (f == "average") fn = 1, label = "Average";
  if (f == "count") fn = 3, label = "Count";
  if (f == "max") fn = 4, label = "Max";
  if (f == "min") fn = 5, label = "Min";
  if (f == "product") fn = 6, label = "Product";

  // A run is a stretch of neighbouring rows with the same key text. Equal keys that are not
  // adjacent form separate runs, so the data has to be sorted by the key to get one subtotal for
  // each.
  struct Run {
    std::string key;
    std::uint32_t first, last;
  };
  std::vector<Run> runs;
  // The first row of the range is taken as the header. The second condition keeps a one-row range
  // out of the loop.
  for (std::uint32_t r = range.start.row + 1; r <= range.end.row && range.end.row > range.start.row;
       ++r) {
    std::string key = sheet.value(r, by).display();
    if (runs.empty() || key != runs.back().key) {
      runs.push_back(Run{std::move(key), r, r});
    } else {
      runs.back().last = r;
    }
    if (r == kMaxRow) break;
  }
  const std::uint64_t n = runs.size();

  Composite composite(session);
  // Each step is a full command, and the first one that fails makes `fail` restore the composite,
  // so no partly built subtotals remain.
  auto step = [&](std::string_view id, Json p) -> Done {
    Result r = execute(session, id, std::move(p));
    if (auto* e = std::get_if<EngineError>(&r)) return *e;
    return {};
  };
  auto cell = [](std::uint32_t row, std::uint32_t col) {
    return RangeRef::single({row, col}).a1();
  };
  auto fail = [&](EngineError e) -> Result {
    composite.restore();
    return e;
  };
  // Runs are handled from the bottom up, so each inserted row moves only rows already dealt with
  // and the stored indexes of the runs above stay right.
  for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
    // Indexes are zero-based but line texts are one-based. A run over rows 1 to 3 inserts "5:5",
    // which is index 4, puts its label and totals there, and groups "2:4".
    const std::uint32_t s = it->first, e = it->last;
    if (auto err = step("home.insertRows", Json{{"rows", lines_text(e + 2)}}); !err)
      return fail(std::move(err).error());
    // The label is entered as text: a key such as =A1 must not become a formula.
    if (auto err = step("cell.set",
                        Json{{"cell", cell(e + 1, by)}, {"input", "'" + it->key + " " + label}});
        !err)
      return fail(std::move(err).error());
    for (std::uint32_t c : columns) {
      const RangeRef over({s, c}, {e, c});
      if (auto err = step("cell.set", Json{{"cell", cell(e + 1, c)},
                                           {"input", "=SUBTOTAL(" + std::to_string(fn) + "," +
                                                         over.a1() + ")"}});
          !err)
        return fail(std::move(err).error());
    }
    const RangeRef bold({e + 1, range.start.col}, {e + 1, range.end.col});
    if (auto err = step("home.bold", Json{{"range", bold.a1()}, {"on", true}}); !err)
      return fail(std::move(err).error());
    if (auto err =
            step("data.group", Json{{"rows", std::to_string(s + 1) + ":" + std::to_string(e + 1)}});
        !err)
      return fail(std::move(err).error());
  }
  // Each run added one row, so the end of the block has moved down by n. A range ending at row 6
  // with two runs now ends at row 8, and the grand total goes to row 9, written as "10:10".
  const std::uint32_t grand = static_cast<std::uint32_t>(range.end.row + n + 1);
  if (auto err = step("home.insertRows", Json{{"rows", lines_text(grand + 1)}}); !err)
    return fail(std::move(err).error());
  if (auto err = step("cell.set", Json{{"cell", cell(grand, by)}, {"input", "'Grand " + label}});
      !err)
    return fail(std::move(err).error());
  for (std::uint32_t c : columns) {
    if (grand - 1 < range.start.row + 1) break;  // no data rows: nothing to total
    // The range takes in the subtotal rows too. SUBTOTAL leaves out cells that themselves hold
    // SUBTOTAL, so nothing is counted twice.
    const RangeRef over({range.start.row + 1, c}, {grand - 1, c});
    if (auto err = step("cell.set",
                        Json{{"cell", cell(grand, c)},
                             {"input", "=SUBTOTAL(" + std::to_string(fn) + "," + over.a1() + ")"}});
        !err)
      return fail(std::move(err).error());
  }
  composite.finish();
  return Json{{"groups", n}};
}

}  // namespace cellwright_engine::cmd::data
