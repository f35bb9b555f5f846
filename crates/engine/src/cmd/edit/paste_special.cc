// Paste Special: the engine clipboard's block pasted by kind, with operations, skipped
// blanks, transposition, links and repeats, and cut cells moved with every formula following.
#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "cellwright_core/number_text.h"
#include "cellwright_formula/model_syntax.h"
#include "cellwright_formula/printer.h"
#include "cmd/data/validation.h"
#include "cmd/edit/edit.h"
#include "cmd/edit/paste.h"
#include "cmd/params.h"
#include "cmd/sheet/sheet.h"

namespace cellwright_engine::cmd::edit {

using cellwright_core::addr::CellRef;
using cellwright_core::addr::kMaxCol;
using cellwright_core::addr::kMaxRow;
using cellwright_core::value::CellError;
using cellwright_core::value::Value;
using cellwright_model::cell::Cell;
using cellwright_model::cell::CellPicture;
using cellwright_model::cell::Formula;
using cellwright_model::cell::FormulaRef;
using Picture = std::shared_ptr<const CellPicture>;

namespace {

enum class What {
  All,
  Formulas,
  Values,
  Formats,
  Comments,
  Validation,
  AllExceptBorders,
  ColumnWidths,
  FormulasAndNumberFormats,
  ValuesAndNumberFormats
};

std::optional<What> what_of(std::string_view s) {
  static const std::pair<std::string_view, What> kNames[] = {
      {"all", What::All},
      {"formulas", What::Formulas},
      {"values", What::Values},
      {"formats", What::Formats},
      {"comments", What::Comments},
      {"notes", What::Comments},
      {"validation", What::Validation},
      {"allExceptBorders", What::AllExceptBorders},
      {"columnWidths", What::ColumnWidths},
      {"formulasAndNumberFormats", What::FormulasAndNumberFormats},
      {"valuesAndNumberFormats", What::ValuesAndNumberFormats}};
  for (const auto& [name, w] : kNames) {
    if (name == s) return w;
  }
  return std::nullopt;
}

bool pastes_content(What w) {
  return w == What::All || w == What::Formulas || w == What::AllExceptBorders ||
         w == What::FormulasAndNumberFormats;
}
bool pastes_value(What w) { return w == What::Values || w == What::ValuesAndNumberFormats; }
bool rewrites_cell(What w) { return w != What::Comments && w != What::ColumnWidths; }
bool takes_operation(What w) {
  return w == What::All || w == What::Formulas || w == What::Values ||
         w == What::ValuesAndNumberFormats;
}
bool takes_validation(What w) {
  return w == What::All || w == What::Validation || w == What::AllExceptBorders;
}

template <class Map, class F>
void each_inside(const Map& map, const RangeRef& area, F&& f) {
  for (auto it = map.lower_bound(area.start); it != map.end() && it->first.row <= area.end.row;
       ++it) {
    if (area.contains(it->first)) f(it->first, it->second);
  }
}

// The entry at `pos`, or null.
template <class Map>
const typename Map::mapped_type* entry_at(const Map& map, CellRef pos) {
  auto it = map.find(pos);
  return it == map.end() ? nullptr : &it->second;
}

struct Visit {
  CellRef target;
  CellRef source;
};

// The rows of the range, as offsets from its first row, that a filter hides, in order.
std::vector<std::uint32_t> filtered_rows(const Sheet& sheet, const RangeRef& range) {
  std::vector<std::uint32_t> out;
  if (!sheet.autofilter && sheet.tables.empty()) return out;
  for (auto it = sheet.rows.lower_bound(range.start.row);
       it != sheet.rows.end() && it->first <= range.end.row; ++it)
    if (it->second.hidden && sheet.is_row_filtered(it->first))
      out.push_back(it->first - range.start.row);
  return out;
}

// A sparkline's data range text naming sheet `name` where it names none; a text that does not
// parse stays as it is.
std::string on_sheet(const std::string& source, const std::string& name) {
  auto e = sheet::parse_formula(source);
  return e ? cellwright_formula::printer::print(sheet::name_sheet(*e, name)) : source;
}

}  // namespace

std::vector<std::uint32_t> rows_left_out(const Clipboard& clip) {
  const Sheet* src = clip.workbook ? clip.workbook->sheet(clip.sheet) : nullptr;
  if (src == nullptr || clip.cut || !clip.pieces.empty()) return {};
  const RangeRef& range = clip.range;
  auto rows = filtered_rows(*src, range);
  // A range of hidden rows alone, reached by a name, is taken whole: it shows nothing to take.
  if (rows.size() == std::size_t{range.end.row} - range.start.row + 1) rows.clear();
  return rows;
}

Result paste_special_as(Session& session, const Json& params, std::string_view id) {
  cellwright_formula::install_model_syntax();
  if (!session.clipboard) return EngineError::failed("Nothing to paste.");
  const std::string what_name(str_param(params, "what").value_or("all"));
  const auto what_r = what_of(what_name);
  if (!what_r) return bad("edit.pasteSpecial", "unknown `what`: " + what_name);
  const What what = *what_r;
  const std::string op(str_param(params, "operation").value_or("none"));
  const bool skip_blanks = bool_param(params, "skipBlanks").value_or(false);
  const bool transpose = bool_param(params, "transpose").value_or(false);
  const bool link = bool_param(params, "link").value_or(false);
  const Clipboard clip = *session.clipboard;
  if (link && !clip.pieces.empty())
    return EngineError::failed("This action won't work on multiple selections.");
  auto sheet_r = target_sheet(session, params);
  if (auto* e = std::get_if<EngineError>(&sheet_r)) return *e;
  const std::size_t ts = std::get<std::size_t>(sheet_r);
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const RangeRef current = doc->selection.current();
  auto at_r = cell_param_on(session, params, "at", ts);
  if (auto* e = std::get_if<EngineError>(&at_r)) return *e;
  const auto at = std::get<std::optional<CellRef>>(at_r);
  const CellRef anchor = at.value_or(current.start);

  const bool same_doc = clip.source_uid == doc->uid;
  const bool move = same_doc && clip.cut && what == What::All;
  const Sheet* src = clip.workbook ? clip.workbook->sheet(clip.sheet) : nullptr;
  if (src == nullptr) return EngineError::failed("The copied sheet no longer exists.");
  const Workbook& snap = *clip.workbook;

  const RangeRef range = clip.range;
  // A copy of a filtered list holds the rows the filter showed when it was copied, one under
  // the other, as the user saw them; rows hidden by hand, and every row of a cut, go along.
  const std::vector<std::uint32_t> skipped = rows_left_out(clip);
  // A row inside the range, as an offset from its first row, to its place in the pasted block,
  // and back; none for a row the filter hid.
  const auto shown_at = [&](std::uint32_t r) -> std::optional<std::uint32_t> {
    const auto below = std::lower_bound(skipped.begin(), skipped.end(), r);
    if (below != skipped.end() && *below == r) return std::nullopt;
    return r - static_cast<std::uint32_t>(below - skipped.begin());
  };
  const auto source_row = [&](std::uint32_t k) {
    for (const std::uint32_t s : skipped) {
      if (s > k) break;
      ++k;
    }
    return k;
  };
  const std::uint32_t h =
      range.end.row - range.start.row + 1 - static_cast<std::uint32_t>(skipped.size());
  const std::uint32_t w = range.end.col - range.start.col + 1;
  const std::uint32_t R = transpose ? w : h;
  const std::uint32_t C = transpose ? h : w;
  std::uint64_t down = 1, across = 1;
  {
    const std::uint64_t ch = std::uint64_t{current.end.row} - current.start.row + 1;
    const std::uint64_t cw = std::uint64_t{current.end.col} - current.start.col + 1;
    if (ch % R == 0 && cw % C == 0 && current.start != current.end && !at &&
        !current.is_whole_cols() && !current.is_whole_rows() && ch * cw <= 4000000) {
      down = ch / R;
      across = cw / C;
    }
  }
  // The block can be far larger than its content (a whole sheet with two far-apart cells):
  // only positions holding something at the source or the target are visited.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> offsets;  // (r, c) inside the range
  {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> found;
    const auto note = [&](CellRef p) {
      if (const auto k = shown_at(p.row - range.start.row))
        found.emplace_back(*k, p.col - range.start.col);
    };
    for (auto pc : src->cells.iter_range(range)) note(pc.pos);
    each_inside(src->cell_pictures, range, [&](CellRef p, const auto&) { note(p); });
    if (what == What::All || what == What::Comments)
      each_inside(src->comments, range, [&](CellRef p, const auto&) { note(p); });
    if (what == What::All)
      each_inside(src->hyperlinks, range, [&](CellRef p, const auto&) { note(p); });
    if (pastes_value(what) || link)
      each_inside(src->spill_values, range, [&](CellRef p, const auto&) { note(p); });
    if (link && !skip_blanks) {
      // A link is written for every position of the block.
      if (std::uint64_t{h} * w > kPastePositions)
        return bad(id, std::string_view("range too large"));
      for (std::uint32_t r = 0; r < h; ++r)
        for (std::uint32_t c = 0; c < w; ++c) found.emplace_back(r, c);
    }
    if (takes_validation(what)) {
      for (const auto& v : src->validations) {
        for (const auto& vr : v.ranges) {
          auto part = vr.intersection(range);
          if (!part) continue;
          const std::uint64_t n = (std::uint64_t{part->end.row} - part->start.row + 1) *
                                  (std::uint64_t{part->end.col} - part->start.col + 1);
          if (found.size() + n > kPastePositions)
            return bad(id, std::string_view("range too large"));
          for (auto r = part->start.row; r <= part->end.row; ++r)
            for (auto c = part->start.col; c <= part->end.col; ++c) note(CellRef(r, c));
        }
      }
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    if (found.size() * down * across > kPastePositions)
      return bad(id, std::string_view("range too large"));
    offsets = std::move(found);
  }
  const bool same_sheet_link = same_doc && ts == clip.sheet;
  // A report's cells are its PivotTable's to lay out: a cut may take one away whole, but
  // neither carry off part of it nor write into one, which would leave figures beside the
  // wrong labels under a definition that still names them.
  if (pastes_content(what) || pastes_value(what) || link) {
    if (const Sheet* from = move ? doc->workbook->sheet(clip.sheet) : nullptr)
      if (auto refused = sheet::report_in_the_way(*from, range, range))
        return EngineError::failed(std::move(*refused));
    const auto reach = [&](std::uint32_t from, std::uint64_t n, std::uint32_t last) {
      return static_cast<std::uint32_t>(std::min<std::uint64_t>(from + n - 1, last));
    };
    const RangeRef block(anchor, CellRef(reach(anchor.row, std::uint64_t{R} * down, kMaxRow),
                                         reach(anchor.col, std::uint64_t{C} * across, kMaxCol)));
    const auto moving = move && ts == clip.sheet ? std::optional<RangeRef>(range) : std::nullopt;
    if (const Sheet* target = doc->workbook->sheet(ts))
      if (auto refused = sheet::report_in_the_way(*target, block, moving))
        return EngineError::failed(std::move(*refused));
  }

  Result r = cmd::transact(session, [&](Ctx& ctx) -> Result {
    Workbook& wb = ctx.workbook;
    if (ts >= wb.sheets.size()) return EngineError::failed("no such sheet");
    std::map<CellRef, Cell> taken;
    std::map<CellRef, Picture> taken_pictures;
    // A cell's note or thread and its link are the cell's own: moved, they leave with it, or
    // the source would keep a second copy of the note and the target a link's look without
    // the link.
    std::map<CellRef, cellwright_model::features::Comment> taken_comments;
    std::map<CellRef, cellwright_model::features::Hyperlink> taken_links;
    // A sparkline is drawn in its cell and leaves with it too, as Excel moves it: left behind,
    // it would draw the moved data beside cells that no longer hold it.
    std::vector<cellwright_model::features::Sparkline> taken_sparklines;
    if (move) {
      Sheet* from = wb.sheet_mut(clip.sheet);
      if (from == nullptr) return EngineError::failed("no such sheet");
      taken_pictures = take_inside(from->cell_pictures, range);
      for (auto& [pos, cell] : from->take_cells(range)) {
        ctx.changed.push_back(Changed{clip.sheet, pos.row, pos.col});
        taken.emplace(pos, std::move(cell));
      }
      taken_comments = take_inside(from->comments, range);
      taken_links = take_inside(from->hyperlinks, range);
      std::erase_if(from->sparklines, [&](auto& sp) {
        if (!range.contains(sp.cell)) return false;
        taken_sparklines.push_back(std::move(sp));
        return true;
      });
      // The validation goes with the cells: left behind too, the cut cells would keep
      // refusing entries, and a saved file would hold the rule twice.
      data::remove_validation_cells(from->validations, {range});
      // So do the merged areas inside the cut, which are made again where the cells land.
      std::erase_if(from->merges, [&](const RangeRef& m) { return range.contains_range(m); });
    }
    const auto target_of = [&](std::uint64_t i, std::uint64_t j, std::uint32_t r,
                               std::uint32_t c) -> std::optional<CellRef> {
      const std::uint64_t tr = anchor.row + i * R + (transpose ? c : r);
      const std::uint64_t tc = anchor.col + j * C + (transpose ? r : c);
      if (tr > kMaxRow || tc > kMaxCol) return std::nullopt;
      return CellRef(static_cast<std::uint32_t>(tr), static_cast<std::uint32_t>(tc));
    };
    std::vector<Visit> visits;
    visits.reserve(offsets.size() * down * across);
    for (std::uint64_t i = 0; i < down; ++i)
      for (std::uint64_t j = 0; j < across; ++j)
        for (const auto& [r, c] : offsets) {
          if (auto t = target_of(i, j, r, c))
            visits.push_back(
                Visit{*t, CellRef(range.start.row + source_row(r), range.start.col + c)});
        }
    if (move) {
      // What is moved is what the live sheet holds now, which may differ from the copy.
      const auto visit_taken = [&](const auto& list) {
        for (const auto& entry : list) {
          const CellRef pos = entry.first;
          if (auto t = target_of(0, 0, pos.row - range.start.row, pos.col - range.start.col))
            visits.push_back(Visit{*t, pos});
        }
      };
      visit_taken(taken);
      visit_taken(taken_pictures);
      visit_taken(taken_comments);
      visit_taken(taken_links);
    }
    const std::uint64_t block_rows = std::uint64_t{R} * down;
    const std::uint64_t block_cols = std::uint64_t{C} * across;
    const RangeRef block(anchor, CellRef(static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                             anchor.row + block_rows - 1, kMaxRow)),
                                         static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                             anchor.col + block_cols - 1, kMaxCol))));
    if (rewrites_cell(what) && !(skip_blanks && !link)) {
      // Targets that hold something change even where the source is blank.
      const Sheet& tsh = *wb.sheet(ts);
      const auto back = [&](CellRef t) {
        const std::uint32_t dr = t.row - anchor.row, dc = t.col - anchor.col;
        const std::uint32_t rr = dr % R, cc = dc % C;
        const std::uint32_t r = transpose ? cc : rr, c = transpose ? rr : cc;
        visits.push_back(Visit{t, CellRef(range.start.row + source_row(r), range.start.col + c)});
      };
      for (auto pc : tsh.cells.iter_range(block)) {
        back(pc.pos);
        if (visits.size() > 2 * kPastePositions)
          return bad(id, std::string_view("range too large"));
      }
      each_inside(tsh.cell_pictures, block, [&](CellRef p, const auto&) { back(p); });
      if (visits.size() > 2 * kPastePositions) return bad(id, std::string_view("range too large"));
    }
    // Row by row of the source within each repeat, as the block is read.
    std::sort(visits.begin(), visits.end(), [](const Visit& a, const Visit& b) {
      return std::tie(a.target.row, a.target.col) < std::tie(b.target.row, b.target.col);
    });
    visits.erase(std::unique(visits.begin(), visits.end(),
                             [](const Visit& a, const Visit& b) { return a.target == b.target; }),
                 visits.end());
    // Repeated into a selection over a filtered list, the block lands on the rows the list
    // shows; the rows the filter hides keep what they hold.
    if (down * across > 1) {
      const Sheet& tsh = *wb.sheet(ts);
      if (tsh.autofilter || !tsh.tables.empty())
        std::erase_if(visits, [&](const Visit& v) { return tsh.is_row_filtered(v.target.row); });
    }

    std::unordered_map<cellwright_model::style::StyleId, cellwright_model::style::StyleId> interned;
    const auto transfer = [&](cellwright_model::style::StyleId s) {
      if (same_doc) return s;
      auto it = interned.find(s);
      if (it != interned.end()) return it->second;
      const auto id2 = wb.styles.intern(snap.styles.get(s));
      interned.emplace(s, id2);
      return id2;
    };
    // Content pasted into a cell that a merged area covers would be kept but never shown: such
    // a paste is refused unless the area gives way to one carried from the source.
    const std::vector<RangeRef> landed_on = merges_meeting(*wb.sheet(ts), block);
    std::vector<CellRef> written, formatted;
    std::vector<RangeRef> carried;
    Sheet& out = *wb.sheet_mut(ts);
    if (takes_validation(what) && !skip_blanks)
      data::remove_validation_cells(out.validations, {block});
    const std::string src_name = src->name;

    for (const Visit& v : visits) {
      const CellRef s = v.source, t = v.target;
      const Cell* scell = nullptr;
      Picture spic;
      if (move) {
        if (auto it = taken.find(s); it != taken.end()) scell = &it->second;
        if (auto it = taken_pictures.find(s); it != taken_pictures.end()) spic = it->second;
      } else {
        scell = src->cells.get(s.row, s.col);
        if (auto it = src->cell_pictures.find(s); it != src->cell_pictures.end()) spic = it->second;
      }
      const Value svalue = src->value(s.row, s.col);
      if (skip_blanks && !spic && svalue.is_empty() && !(scell && scell->formula)) continue;
      const Cell* existing = out.cells.get(t.row, t.col);
      const Cell old = existing ? *existing : Cell();
      Picture tpic;
      if (auto it = out.cell_pictures.find(t); it != out.cell_pictures.end()) tpic = it->second;
      Cell nc = old;
      Picture pic = tpic;
      if (link) {
        std::string ref = CellRef(s.row, s.col).a1();
        if (!same_sheet_link) ref = cellwright_formula::printer::quote_sheet(src_name) + "!" + ref;
        nc.formula = FormulaRef::make(Formula::create(ref));
        nc.value = Value();
        pic.reset();
      } else {
        if (pastes_content(what)) {
          std::optional<Formula> adjusted;
          if (scell && scell->formula) {
            if (auto e = scell->formula->expr_arc()) {
              if (move) {
                auto x = ts == clip.sheet ? *e : sheet::name_sheet(*e, src_name);
                Formula f = Formula::from_expr(
                    std::make_shared<const cellwright_formula::ast::Expr>(std::move(x)));
                if (const auto& arr = scell->formula->array()) {
                  const std::int64_t dr = std::int64_t{t.row} - s.row;
                  const std::int64_t dc = std::int64_t{t.col} - s.col;
                  const std::int64_t r0 = arr->start.row + dr, r1 = arr->end.row + dr;
                  const std::int64_t c0 = arr->start.col + dc, c1 = arr->end.col + dc;
                  if (r0 >= 0 && c0 >= 0 && r1 <= kMaxRow && c1 <= kMaxCol)
                    f = f.with_array(RangeRef(
                        CellRef(static_cast<std::uint32_t>(r0), static_cast<std::uint32_t>(c0)),
                        CellRef(static_cast<std::uint32_t>(r1), static_cast<std::uint32_t>(c1))));
                }
                adjusted = std::move(f);
              } else {
                auto x = cellwright_formula::adjust::shift_relative(*e, std::int64_t{t.row} - s.row,
                                                                    std::int64_t{t.col} - s.col);
                adjusted = Formula::from_expr(
                    std::make_shared<const cellwright_formula::ast::Expr>(std::move(x)));
              }
            }
          }
          if (adjusted) {
            nc.formula = FormulaRef::make(std::move(*adjusted));
            nc.value = Value();
          } else {
            nc.formula = {};
            nc.value = scell ? scell->value : Value();
          }
          pic = spic;
        } else if (pastes_value(what)) {
          nc.formula = {};
          nc.value = svalue;
          pic = spic;
        }
        const cellwright_model::style::StyleId sstyle = scell ? scell->style : 0;
        if (what == What::All || what == What::Formats) {
          nc.style = transfer(sstyle);
        } else if (what == What::AllExceptBorders) {
          const auto borders = wb.styles.get(old.style).borders;
          nc.style = wb.styles.derive(transfer(sstyle), [&](auto& st) { st.borders = borders; });
        } else if (what == What::FormulasAndNumberFormats || what == What::ValuesAndNumberFormats) {
          const auto code = snap.styles.get(sstyle).num_fmt;
          nc.style = wb.styles.derive(old.style, [&](auto& st) { st.num_fmt = code; });
        }
        if (takes_operation(what) && op != "none" && !nc.formula) {
          const bool known = op == "add" || op == "subtract" || op == "multiply" || op == "divide";
          if (tpic || spic) {
            pic.reset();
            nc.value = Value::error(CellError::Value);
          } else if (known && old.value.is_empty() && nc.value.is_empty() && !old.formula) {
            // Blank onto blank stays blank rather than becoming a zero.
          } else if (known && old.formula && (nc.value.is_empty() || nc.value.is_number())) {
            const char sign = op == "add"        ? '+'
                              : op == "subtract" ? '-'
                              : op == "multiply" ? '*'
                                                 : '/';
            const double x = nc.value.is_number() ? nc.value.as_number() : 0.0;
            nc.formula =
                FormulaRef::make(Formula::create("=(" + old.formula->text() + ")" + sign +
                                                 cellwright_core::value::number_to_text(x)));
            nc.value = Value();
          } else {
            const Value& tv = old.value;
            const Value& pv = nc.value;
            const bool tv_ok = tv.is_empty() || tv.is_number() || tv.is_text();
            const bool pv_ok = pv.is_empty() || pv.is_number();
            auto a = tv.to_number_in(wb.date_system);
            auto b = pv.to_number_in(wb.date_system);
            if (known && tv_ok && pv_ok && a.ok() && b.ok()) {
              double res = 0;
              bool div0 = false;
              if (op == "add") res = *a + *b;
              if (op == "subtract") res = *a - *b;
              if (op == "multiply") res = *a * *b;
              if (op == "divide") {
                div0 = *b == 0;
                res = div0 ? 0 : *a / *b;
              }
              if (div0) {
                nc.value = Value::error(CellError::Div0);
              } else if (!std::isfinite(res)) {
                nc.value = Value::error(CellError::Num);
              } else {
                nc.value = Value::number(res == 0 ? 0.0 : res);
              }
            } else if ((tv.is_text() || tv.is_error()) && pv_ok) {
              nc.value = tv;
            }
          }
        }
      }
      if (takes_validation(what)) {
        const cellwright_model::features::Validation* sv = nullptr;
        for (const auto& val : src->validations) {
          for (const auto& vr : val.ranges) {
            if (vr.contains(s)) {
              sv = &val;
              break;
            }
          }
          if (sv) break;
        }
        if (skip_blanks) data::remove_validation_cells(out.validations, {RangeRef::single(t)});
        if (sv != nullptr && !sv->ranges.empty()) {
          auto copy = *sv;
          const CellRef from = sv->ranges.front().start;
          copy.ranges = {RangeRef::single(t)};
          // A copy checks against the cells at the same offset from its new place. A cell that
          // is cut and pasted keeps checking against the cells its rule named where it stood,
          // as a moved formula keeps naming its cells: the rule is written as it read there,
          // and the rewrite after the move follows the cells that went with it.
          const CellRef at = move ? s : t;
          copy.f1 = data::move_rule_formula(sv->f1, from.row, from.col, at.row, at.col);
          if (sv->f2)
            copy.f2 = data::move_rule_formula(*sv->f2, from.row, from.col, at.row, at.col);
          if (move && ts != clip.sheet) {
            sheet::name_sheet_in(copy.f1, src_name);
            if (copy.f2) sheet::name_sheet_in(*copy.f2, src_name);
          }
          out.validations.push_back(std::move(copy));
        }
      }
      if (what == What::All || what == What::Comments) {
        if (const auto* note = move ? entry_at(taken_comments, s) : entry_at(src->comments, s))
          out.comments.insert_or_assign(t, *note);
      }
      if (what == What::All) {
        if (const auto* hl = move ? entry_at(taken_links, s) : entry_at(src->hyperlinks, s))
          out.hyperlinks.insert_or_assign(t, *hl);
      }
      if (what == What::ColumnWidths) {
        if (auto it = src->cols.find(s.col); it != src->cols.end())
          out.cols.insert_or_assign(t.col, it->second);
      }
      if (rewrites_cell(what)) {
        if (!landed_on.empty()) (what == What::Formats ? formatted : written).push_back(t);
        out.set_cell(t.row, t.col, std::move(nc));
        if (pic) out.set_picture(t.row, t.col, pic);
      }
      ctx.changed.push_back(Changed{ts, t.row, t.col});
    }
    for (auto& sp : taken_sparklines) {
      const auto t = target_of(0, 0, sp.cell.row - range.start.row, sp.cell.col - range.start.col);
      // One that would land past the sheet's edge stays where it was, as its cell's content
      // does not go there either.
      if (!t) {
        wb.sheet_mut(clip.sheet)->sparklines.push_back(std::move(sp));
        continue;
      }
      sp.cell = *t;
      // On another sheet its data still lies on this one, as a moved formula's does; the
      // references into the moved cells then follow them below.
      if (ts != clip.sheet) sp.source = on_sheet(sp.source, src_name);
      // The one moved in takes the place of the one the cell had.
      sheet::place_sparkline(out, std::move(sp));
    }
    if (!move && !link && (what == What::All || what == What::AllExceptBorders)) {
      // A copied sparkline lands in each pasted copy of its cell, as Excel copies it, in the
      // source's group, its data moved as a copied formula's references are: pasted down a
      // column of rows, each draws its own row. Pasted onto another sheet its data still
      // lies on the copied one.
      const bool elsewhere = !same_doc || ts != clip.sheet;
      for (const auto& sp : src->sparklines) {
        if (!range.contains(sp.cell)) continue;
        const auto r = shown_at(sp.cell.row - range.start.row);
        if (!r) continue;
        auto from = sp;
        if (elsewhere) from.source = on_sheet(sp.source, src_name);
        for (std::uint64_t i = 0; i < down; ++i)
          for (std::uint64_t j = 0; j < across; ++j) {
            const auto t = target_of(i, j, *r, sp.cell.col - range.start.col);
            if (!t || (down * across > 1 && out.is_row_filtered(t->row))) continue;
            sheet::place_sparkline(out, sheet::moved_sparkline(
                                            from, std::int64_t{t->row} - sp.cell.row,
                                            std::int64_t{t->col} - sp.cell.col));
          }
      }
    }
    if (what == What::ColumnWidths) {
      // A column record is copied even for columns without any stored cell.
      for (std::uint64_t j = 0; j < across; ++j)
        for (std::uint32_t c = 0; c < w; ++c) {
          const std::uint32_t scol = range.start.col + c;
          auto it = src->cols.find(scol);
          if (it == src->cols.end()) continue;
          for (std::uint64_t i = 0; i < down; ++i)
            for (std::uint32_t r = 0; r < h; ++r) {
              if (auto t = target_of(i, j, r, c)) out.cols.insert_or_assign(t->col, it->second);
              if (!transpose) break;
            }
        }
    }
    if ((what == What::All || what == What::Formats) && !transpose) {
      const std::int64_t dr = std::int64_t{anchor.row} - range.start.row;
      const std::int64_t dc = std::int64_t{anchor.col} - range.start.col;
      for (const auto& m : src->merges) {
        if (!range.contains_range(m)) continue;
        // A merged area goes with its rows only when the filter showed all of them.
        const auto first = shown_at(m.start.row - range.start.row);
        const auto last = shown_at(m.end.row - range.start.row);
        if (!first || !last || *last - *first != m.end.row - m.start.row) continue;
        const std::int64_t gap = std::int64_t{m.start.row} - range.start.row - *first;
        const std::int64_t r1 = m.end.row + dr - gap, c1 = m.end.col + dc;
        if (r1 > kMaxRow || c1 > kMaxCol) continue;
        const RangeRef moved(
            CellRef(static_cast<std::uint32_t>(m.start.row + dr - gap),
                    static_cast<std::uint32_t>(m.start.col + dc)),
            CellRef(static_cast<std::uint32_t>(r1), static_cast<std::uint32_t>(c1)));
        std::erase_if(out.merges,
                      [&](const RangeRef& x) { return x.intersection(moved).has_value(); });
        out.merges.push_back(moved);
        carried.push_back(moved);
      }
    }
    if (auto refused = check_merged_covers(landed_on, out, std::move(written)); !refused.ok())
      return std::move(refused).error();
    if (auto refused = check_merged_formats(landed_on, out, std::move(formatted), carried);
        !refused.ok())
      return std::move(refused).error();
    if (move) {
      const auto change = ts == clip.sheet ? cellwright_formula::adjust::Change::move(range, anchor)
                                           : cellwright_formula::adjust::Change::move_to_sheet(
                                                 wb.sheets[ts]->name, range, anchor);
      // The cells' conditional formats, and the tables and reports they hold, go with them.
      if (auto refused = sheet::cut_features_follow(wb, clip.sheet, ts, change))
        return EngineError::failed(*refused);
      // Formulas, charts, sparklines and PivotTables drawing on the moved cells draw them where
      // they went, and so do the rule formulas and links that name them.
      sheet::rewrite(wb, src_name, change);
      ctx.full_recalc = true;
    }
    Selection sel;
    sel.ranges = {block};
    sel.active = anchor;
    sel.anchor = anchor;
    ctx.selection = sel;
    return Json();
  });
  if (auto* e = std::get_if<EngineError>(&r)) return *e;
  if (move) session.clipboard.reset();
  Json out = Json::object();
  out["pasted"] = session.active_doc()->selection.a1();
  return out;
}

Result paste_special(Session& session, const Json& params) {
  return paste_special_as(session, params, "edit.pasteSpecial");
}

}  // namespace cellwright_engine::cmd::edit
