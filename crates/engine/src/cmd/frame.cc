#include "cmd/frame.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "cellwright_engine/display.h"
#include "cmd/hooks.h"
#include "cmd/params.h"
#include "plv_base/result.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::cmd {

using cellwright_model::cell::Cell;

plv_base::Result<Sheet*, EngineError> Ctx::sheet_mut(std::size_t index) {
  Sheet* s = workbook.sheet_mut(index);
  if (s == nullptr) return EngineError::failed("no such sheet");
  return s;
}

bool sheet_protected(const Sheet& sheet) { return sheet.protection.has_value(); }

namespace {

using Clock = std::chrono::steady_clock;

std::string elapsed(Clock::time_point start) {
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2fms", ms);
  return buf;
}

bool profiling() { return std::getenv("CELLWRIGHT_PROFILE") != nullptr; }

// Whether SUBTOTAL and AGGREGATE may read the sheet differently: a row was hidden or shown,
// or rows hidden before count as filtered now (or no longer). Their results hang on no cell,
// so a command that only hides or shows rows changes no cell the dependency graph follows.
bool same_hiding(const Sheet& a, const Sheet& b) {
  auto ia = a.rows.begin(), ib = b.rows.begin();
  const auto skip_shown = [](auto& it, const auto& end) {
    while (it != end && !it->second.hidden) ++it;
  };
  while (true) {
    skip_shown(ia, a.rows.end());
    skip_shown(ib, b.rows.end());
    if (ia == a.rows.end() || ib == b.rows.end()) {
      if (ia != a.rows.end() || ib != b.rows.end()) return false;
      break;
    }
    if (ia->first != ib->first) return false;
    ++ia;
    ++ib;
  }
  const auto filters = [](const Sheet& s) {
    // The rows each filter with criteria covers: its range and which edge rows it skips.
    std::vector<std::pair<cellwright_core::addr::RangeRef, int>> out;
    if (s.autofilter && !s.autofilter->criteria.empty()) out.emplace_back(s.autofilter->range, -1);
    for (const auto& t : s.tables) {
      if (!t.filter.empty())
        out.emplace_back(t.range, (t.header_row ? 2 : 0) + (t.totals_row ? 1 : 0));
    }
    return out;
  };
  return filters(a) == filters(b);
}

bool hiding_changed(const Workbook& before, const Workbook& after) {
  if (before.sheets.size() != after.sheets.size()) return true;
  for (std::size_t i = 0; i < after.sheets.size(); ++i) {
    // Sheets the command did not touch still share their copy.
    if (before.sheets[i] == after.sheets[i]) continue;
    if (!same_hiding(*before.sheets[i], *after.sheets[i])) return true;
  }
  return false;
}

bool locked(const Workbook& wb, const Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  return wb.styles.get(sheet.style_id(row, col)).protection.locked;
}

void sort_rows(std::vector<Changed>& rows) {
  const auto less = [](const Changed& a, const Changed& b) {
    return a.sheet != b.sheet ? a.sheet < b.sheet : a.row < b.row;
  };
  // A filled or pasted block lists its rows in order already.
  if (std::is_sorted(rows.begin(), rows.end(), less)) return;
  if (rows.size() <= 20) {
    for (std::size_t i = 1; i < rows.size(); ++i) {
      for (std::size_t j = i; j > 0 && less(rows[j], rows[j - 1]); --j)
        std::swap(rows[j], rows[j - 1]);
    }
  } else {
    std::sort(rows.begin(), rows.end(), less);
  }
}

// Whether a cell makes its row's automatic height differ from the default.
bool sizes_row(const Workbook& wb, const Cell& cell) {
  const auto& st = wb.styles.get(cell.style);
  // A turned style sizes its row once the cell holds something (`auto_row_height` asks).
  return st.font.size > 11.0f || st.align.wrap || st.align.rotation != 0 ||
         (cell.value.is_text() && cell.value.as_text().find('\n') != std::string_view::npos);
}

// auto_row_height for each distinct (sheet, row) of sorted `rows`. A row with no line
// information and no cell that sizes it keeps the default height and nothing of it changes:
// such rows are passed over in one walk of the sheet's lines and cells, with each style asked
// once, so that a filled column of plain cells costs no measuring of its rows. Measuring a
// row changes nothing another row is judged by, so the rows are judged first, stretches of
// them apart through `share`, and then measured in order.
void re_measure(Workbook& wb, const std::vector<Changed>& rows, const ShareOut& share) {
  std::vector<char> measure(rows.size(), 0);
  const auto judge = [&](std::size_t from, std::size_t to) {
    std::vector<signed char> style_sizes;  // by style id: -1 not asked yet, else 0 or 1
    for (std::size_t i = from; i < to;) {
      const std::size_t s = rows[i].sheet;
      const Sheet* sheet = wb.sheet(s);
      if (sheet == nullptr) {
        while (i < to && rows[i].sheet == s) ++i;
        continue;
      }
      auto line = sheet->rows.lower_bound(rows[i].row);
      const cellwright_model::store::Band* band = nullptr;
      std::uint32_t band_key = 0;
      for (; i < to && rows[i].sheet == s; ++i) {
        const std::uint32_t r = rows[i].row;
        if (i > 0 && rows[i - 1].sheet == s && rows[i - 1].row == r) continue;
        while (line != sheet->rows.end() && line->first < r) ++line;
        bool sized = line != sheet->rows.end() && line->first == r;
        if (!sized) {
          if (band == nullptr || cellwright_model::store::band_key(r) != band_key) {
            band_key = cellwright_model::store::band_key(r);
            band = sheet->cells.band(band_key);
          }
          const cellwright_model::store::Row* stored =
              band != nullptr ? band->find_row(r) : nullptr;
          for (std::uint32_t k = 0; stored != nullptr && k < stored->size() && !sized; ++k) {
            const Cell& cell = stored->cell_at(k);
            if (cell.value.is_text()) {
              sized = sizes_row(wb, cell);
              continue;
            }
            if (cell.style >= style_sizes.size())
              style_sizes.resize(std::size_t{cell.style} + 1, -1);
            if (style_sizes[cell.style] < 0) style_sizes[cell.style] = sizes_row(wb, cell) ? 1 : 0;
            sized = style_sizes[cell.style] != 0;
          }
        }
        measure[i] = sized ? 1 : 0;
      }
    }
  };
  constexpr std::size_t kRowsAtATime = 4096;
  const std::size_t parts = (rows.size() + kRowsAtATime - 1) / kRowsAtATime;
  if (share && parts > 1) {
    share(parts, [&](std::size_t k) {
      judge(k * kRowsAtATime, std::min(rows.size(), (k + 1) * kRowsAtATime));
    });
  } else {
    judge(0, rows.size());
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (measure[i] != 0) auto_row_height(wb, rows[i].sheet, rows[i].row);
  }
}

// Steps 5 to 13 of a transaction on the copy: checks, recalculation and row heights.
Done settle(Ctx& ctx, DocState& doc, const Workbook& before, Clock::time_point start,
            bool profile) {
  tables::sync_headers(ctx);
  if (!ctx.skip_protection) {
    PLV_TRY(check_protection(before, ctx.workbook, doc.unlocked_ranges));
  }
  if (!ctx.full_recalc) {
    PLV_TRY(check_arrays(before, ctx.workbook));
    if (hiding_changed(before, ctx.workbook)) ctx.full_recalc = true;
  }
  std::uint64_t changed_cells = ctx.changed.size();
  for (const auto& b : ctx.blocks) {
    changed_cells += (std::uint64_t{b.range.end.row} - b.range.start.row + 1) *
                     (std::uint64_t{b.range.end.col} - b.range.start.col + 1);
  }
  if (changed_cells <= kRowPassLimit) {
    ctx.rows.insert(ctx.rows.end(), ctx.changed.begin(), ctx.changed.end());
    for (const auto& b : ctx.blocks) {
      for (std::uint32_t r = b.range.start.row;; ++r) {
        ctx.rows.push_back(Changed{b.sheet, r, b.range.start.col});
        if (r == b.range.end.row) break;
      }
    }
  }
  if (profile) {
    std::fprintf(stderr, "commit: edit %s, %llu changed\n", elapsed(start).c_str(),
                 static_cast<unsigned long long>(changed_cells));
  }
  if (ctx.full_recalc) {
    doc.calc.recalc_all(ctx.workbook);
  } else {
    if (!ctx.changed.empty()) {
      std::vector<cellwright_calc::SheetCell> cells;
      cells.reserve(ctx.changed.size());
      for (const auto& c : ctx.changed) {
        cells.push_back(
            cellwright_calc::SheetCell{c.sheet, cellwright_core::addr::CellRef(c.row, c.col)});
      }
      doc.calc.cells_changed(ctx.workbook, cells);
    }
    if (!ctx.blocks.empty()) {
      std::vector<cellwright_calc::recalc::SheetBlock> blocks;
      for (const auto& b : ctx.blocks) blocks.push_back({b.sheet, b.range});
      doc.calc.blocks_changed(ctx.workbook, blocks);
    }
  }
  if (profile) std::fprintf(stderr, "commit: + recalc %s\n", elapsed(start).c_str());
  sort_rows(ctx.rows);
  re_measure(ctx.workbook, ctx.rows, ctx.share);
  if (profile) std::fprintf(stderr, "commit: + rows %s\n", elapsed(start).c_str());
  return {};
}

}  // namespace

Result transact(Session& session, const Body& body) {
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const bool profile = profiling();
  const auto start = Clock::now();
  Selection selection = doc->selection;
  Snapshot before = doc->workbook;
  Ctx ctx{Workbook(*before), {}, {}, selection, false, false, {}, {}};
  cellwright_calc::recalc::Calc& calc = doc->calc;
  ctx.share = [&calc](std::size_t count, const std::function<void(std::size_t)>& each) {
    calc.share_out(count, each);
  };
  Result r = body(ctx);
  if (std::holds_alternative<EngineError>(r)) return r;
  // A parameter of the wrong type refuses the command (see params.h): install nothing.
  if (auto fault = param_fault()) return EngineError::bad_params("parameters", *fault);
  // The body may have run commands that closed or replaced documents; find ours again.
  doc = session.active_doc();
  if (doc == nullptr || doc->workbook != before)
    return EngineError::failed("the workbook changed during the command");
  PLV_TRY(settle(ctx, *doc, *before, start, profile));
  doc->workbook = std::make_shared<const Workbook>(std::move(ctx.workbook));
  doc->selection = std::move(selection);
  return r;
}

Result commit(DocState& doc, const Body& body) {
  const bool profile = profiling();
  const auto start = Clock::now();
  Selection selection = doc.selection;
  Snapshot before = doc.workbook;
  Ctx ctx{Workbook(*before), {}, {}, selection, false, false, {}, {}};
  ctx.full_recalc = true;
  Result r = body(ctx);
  if (std::holds_alternative<EngineError>(r)) return r;
  ctx.full_recalc = true;
  PLV_TRY(settle(ctx, doc, *before, start, profile));
  doc.workbook = std::make_shared<const Workbook>(std::move(ctx.workbook));
  doc.selection = Selection::at(0, 0);
  return r;
}

plv_base::Status check_cell_editable(
    const Sheet& sheet, std::uint32_t row, std::uint32_t col,
    const std::vector<std::pair<std::string, std::string>>& unlocked) {
  const cellwright_model::features::EditRange* first_pw = nullptr;
  for (const auto& er : sheet.edit_ranges) {
    if (!er.contains(row, col)) continue;
    if (!er.password) return {};
    for (const auto& [s, t] : unlocked) {
      if (s == sheet.name && t == er.title) return {};
    }
    if (first_pw == nullptr) first_pw = &er;
  }
  if (first_pw != nullptr) {
    return "The range \"" + first_pw->title +
           "\" needs its password before it can be changed (Review \xE2\x80\xBA Allow Edit "
           "Ranges).";
  }
  return "The cell or chart you're trying to change is on a protected sheet.";
}

bool same_content(const Cell* a, const Cell* b) {
  const auto blank = [](const Cell* c) {
    return c == nullptr || (c->value.is_empty() && !c->formula);
  };
  if (a == nullptr && b == nullptr) return true;
  if (a == nullptr || b == nullptr) {
    const Cell* present = a != nullptr ? a : b;
    return blank(present);
  }
  if (a->formula && b->formula) {
    return a->formula->text() == b->formula->text() && a->formula->array() == b->formula->array();
  }
  if (a->formula || b->formula) return false;
  return a->value == b->value;
}

Done check_protection(const Workbook& before, const Workbook& after,
                      const std::vector<std::pair<std::string, std::string>>& unlocked) {
  for (const auto& old_sheet : before.sheets) {
    if (!sheet_protected(*old_sheet)) continue;
    auto idx = after.sheet_index(old_sheet->name);
    if (!idx) continue;
    const auto& new_sheet = after.sheets[*idx];
    if (new_sheet == old_sheet || !sheet_protected(*new_sheet)) continue;
    for (const auto& pos : new_sheet->cells.diff(old_sheet->cells)) {
      if (same_content(old_sheet->cells.get(pos.row, pos.col),
                       new_sheet->cells.get(pos.row, pos.col)))
        continue;
      if (!locked(before, *old_sheet, pos.row, pos.col)) continue;
      if (auto m = check_cell_editable(*old_sheet, pos.row, pos.col, unlocked); !m)
        return EngineError::failed(m.error());
    }
  }
  return {};
}

Done check_arrays(const Workbook& before, const Workbook& after) {
  for (const auto& old_sheet : before.sheets) {
    if (old_sheet->spill_values.empty()) continue;
    auto idx = after.sheet_index(old_sheet->name);
    if (!idx) continue;
    const auto& new_sheet = after.sheets[*idx];
    if (new_sheet == old_sheet) continue;
    for (const auto& pos : new_sheet->cells.diff(old_sheet->cells)) {
      const Cell* now = new_sheet->cells.get(pos.row, pos.col);
      if (now == nullptr || (now->value.is_empty() && !now->formula)) continue;
      if (old_sheet->spill_values.count(pos) == 0) continue;
      if (same_content(old_sheet->cells.get(pos.row, pos.col), now)) continue;
      for (const auto& [anchor, range] : old_sheet->spill_ranges) {
        if (anchor == pos) continue;
        const Cell* a = new_sheet->cells.get(anchor.row, anchor.col);
        if (a == nullptr || !a->formula || !a->formula->array()) continue;
        const auto& block = *a->formula->array();
        if (block.start == anchor && block.contains(pos))
          return EngineError::failed("You can't change part of an array.");
      }
    }
  }
  return {};
}

std::vector<RangeRef> merges_meeting(const Sheet& sheet, const RangeRef& block) {
  std::vector<RangeRef> out;
  for (const RangeRef& m : sheet.merges)
    if (m.start != m.end && m.intersection(block)) out.push_back(m);
  return out;
}

namespace {

// Refuses when `refused(position, area)` holds for one of the `written` positions inside a cell
// covered by one of the merged areas `before` that the sheet still has and that `kept` keeps.
template <class Kept, class Refused>
Done check_covered(const std::vector<RangeRef>& before, const Sheet& after,
                   std::vector<CellRef> written, Kept&& kept, Refused&& refused) {
  if (before.empty() || written.empty()) return {};
  const auto row_order = [](CellRef a, CellRef b) {
    return std::tie(a.row, a.col) < std::tie(b.row, b.col);
  };
  std::sort(written.begin(), written.end(), row_order);
  for (const RangeRef& m : before) {
    if (std::find(after.merges.begin(), after.merges.end(), m) == after.merges.end()) continue;
    if (!kept(m)) continue;
    // Only the written positions inside the area are looked at, so the cost follows the write.
    for (auto it = std::lower_bound(written.begin(), written.end(), m.start, row_order);
         it != written.end() && it->row <= m.end.row; ++it) {
      if (it->col < m.start.col || it->col > m.end.col || *it == m.start) continue;
      if (refused(*it, m)) return EngineError::failed("We can't do that to a merged cell.");
    }
  }
  return {};
}

}  // namespace

Done check_merged_covers(const std::vector<RangeRef>& before, const Sheet& after,
                         std::vector<CellRef> written) {
  return check_covered(
      before, after, std::move(written), [](const RangeRef&) { return true; },
      [&](CellRef at, const RangeRef&) {
        const auto* cell = after.cells.get(at.row, at.col);
        return cell != nullptr && (!cell->value.is_empty() || cell->formula);
      });
}

Done check_merged_formats(const std::vector<RangeRef>& before, const Sheet& after,
                          std::vector<CellRef> written, const std::vector<RangeRef>& carried) {
  return check_covered(
      before, after, std::move(written),
      [&](const RangeRef& m) { return std::find(carried.begin(), carried.end(), m) == carried.end(); },
      [&](CellRef at, const RangeRef& m) {
        return after.style_id(at.row, at.col) != after.style_id(m.start.row, m.start.col);
      });
}

namespace {

// The width wrapped text is measured at. A hidden column keeps the width it shows again when it
// is unhidden, and its text is measured at that width, as LibreOffice's optimal height does:
// measured at the hidden column's zero width, one wrapped word in it would stand a letter a
// line and raise its row to the cap, so a sheet with a hidden helper column would open with a
// header row half a screen high, and be saved so.
float wrap_width(const Sheet& sheet, std::uint32_t col) {
  auto it = sheet.cols.find(col);
  if (it == sheet.cols.end() || !it->second.hidden) return sheet.col_width(col);
  return it->second.size ? *it->second.size : sheet.default_col_width;
}

}  // namespace

void auto_row_height(Workbook& workbook, std::size_t sheet_index, std::uint32_t row) {
  const Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr) return;
  auto li = sheet->rows.find(row);
  if (li != sheet->rows.end() && li->second.custom) return;
  const float d = sheet->default_row_height;
  // A merged range's text is laid out across all its cells, not in the one it is stored in:
  // measured there it would raise its first row to hold the whole text at one column's width.
  // As in a column's best width, merged cells leave the row's height to the others.
  const auto merged = [&](std::uint32_t col) {
    if (sheet->merges.empty()) return false;
    const auto* m = sheet->merge_at(row, col);
    return m != nullptr && m->start != m->end;
  };
  bool needs = false;
  for (auto cc : sheet->cells.row(row, 0, cellwright_core::addr::kMaxCol)) {
    if (merged(cc.col)) continue;
    const auto& st = workbook.styles.get(cc.cell.style);
    const bool turned = st.align.rotation != 0 && (!cc.cell.value.is_empty() || cc.cell.formula);
    if (st.font.size > 11.0f || st.align.wrap || turned ||
        (cc.cell.value.is_text() && cc.cell.value.as_text().find('\n') != std::string_view::npos)) {
      needs = true;
      break;
    }
  }
  const auto blank = [](const cellwright_model::features::LineInfo& l) {
    return !l.size && !l.hidden && l.outline == 0 && !l.collapsed && !l.style && !l.custom;
  };
  if (!needs) {
    if (li == sheet->rows.end()) return;
    Sheet* s = workbook.sheet_mut(sheet_index);
    auto it = s->rows.find(row);
    it->second.size.reset();
    if (blank(it->second)) s->rows.erase(it);
    return;
  }
  float h = d;
  for (auto cc : sheet->cells.row(row, 0, cellwright_core::addr::kMaxCol)) {
    if (merged(cc.col)) continue;
    const auto& st = workbook.styles.get(cc.cell.style);
    const float f = st.font.size;
    const float one = std::max(std::round(f * 1.8f), d * f / 11.0f);
    float cell_h = 0;
    if (!cc.cell.value.is_empty() || cc.cell.formula) {
      const std::string text = display::cell_text(workbook, *sheet, row, cc.col);
      float lines = 0;
      // A number is drawn on one line however its cell wraps or turns, so only texts are
      // measured wrapped.
      const bool number_shown = sheet->value(row, cc.col).is_number() && !sheet->show_formulas;
      const std::int16_t turn = st.align.rotation;
      if (turn != 0) {
        // A turned text stands in the row as its turned box, and a stacked one a character a
        // line; its first line is what is turned (a wrapped one at a right angle wraps at the
        // row's height, which this measure gives it).
        const std::string_view first(text.data(), std::min(text.find('\n'), text.size()));
        const float line_h = f * 96.0f / 72.0f * 1.22f;
        float turned_h = 0;
        if (turn == 255) {
          turned_h = static_cast<float>(plv_base::utf8::char_count(first)) * line_h;
        } else {
          const float a = static_cast<float>(turn) * 3.14159265358979f / 180.0f;
          turned_h = format::approx_text_width(first, st.font.bold, f) * std::fabs(std::sin(a)) +
                     line_h * std::fabs(std::cos(a));
        }
        h = std::max(h, std::min(std::max(std::ceil(turned_h + 5.0f), one), kMaxAutoHeight));
        continue;
      }
      if (st.align.wrap && !number_shown) {
        const float a = std::max(std::max(wrap_width(*sheet, cc.col), 1.0f) - 6.0f, 1.0f);
        std::size_t startp = 0;
        while (true) {
          const auto nl = text.find('\n', startp);
          const std::string_view line(text.data() + startp,
                                      (nl == std::string::npos ? text.size() : nl) - startp);
          const float w = format::approx_text_width(line, st.font.bold, f);
          lines += std::max(1.0f, std::ceil(w / a));
          if (nl == std::string::npos) break;
          startp = nl + 1;
        }
        lines = std::max(1.0f, lines);
      } else {
        lines = static_cast<float>(std::count(text.begin(), text.end(), '\n') + 1);
      }
      cell_h = lines > 1 ? std::ceil(lines * (f * 96.0f / 72.0f * 1.22f) + 5.0f) : one;
    } else if (f > 11.0f) {
      cell_h = one;
    } else {
      continue;
    }
    h = std::max(h, std::min(cell_h, kMaxAutoHeight));
  }
  Sheet* s = workbook.sheet_mut(sheet_index);
  auto& info = s->rows[row];
  if (std::fabs(h - d) >= 0.5f) {
    info.size = h;
  } else {
    info.size.reset();
  }
  if (blank(info)) s->rows.erase(row);
}

bool is_secret_param(std::string_view key) {
  constexpr std::string_view kSuffix = "Password";
  return key == "password" ||
         (key.size() >= kSuffix.size() && key.substr(key.size() - kSuffix.size()) == kSuffix);
}

// The parameters as the journal keeps them: secrets left out, everything else moved over
// as it is (an import's text can be hundreds of megabytes).
Json journal_params(Json params) {
  if (params.is_object()) {
    for (auto it = params.begin(); it != params.end();) {
      if (is_secret_param(it.key())) {
        it = params.erase(it);
      } else {
        *it = journal_params(std::move(*it));
        ++it;
      }
    }
  } else if (params.is_array()) {
    for (auto& v : params) v = journal_params(std::move(v));
  }
  return params;
}

}  // namespace cellwright_engine::cmd
