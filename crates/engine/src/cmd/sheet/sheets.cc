// The sheet list: insert, delete, rename, move or copy, hide and unhide sheets, and move
// between them.
#include <algorithm>
#include <unordered_map>

#include "cellwright_engine/pivot.h"
#include "cellwright_formula/adjust.h"
#include "cellwright_formula/parser.h"
#include "cellwright_formula/printer.h"
#include "cellwright_formula/table_refs.h"
#include "cellwright_model/line_index.h"
#include "cellwright_xlsx/chart.h"
#include "cellwright_xlsx/passthrough/kept.h"
#include "cmd/edit/edit.h"
#include "cmd/format/format.h"
#include "cmd/params.h"
#include "cmd/sheet/sheet.h"
#include "plv_base/ascii.h"
#include "plv_base/number_text.h"

namespace cellwright_engine::cmd::sheet {

namespace ast = cellwright_formula::ast;
namespace adj = cellwright_formula::adjust;
using cellwright_model::sheet::Visibility;
using cellwright_model::workbook::DefinedName;

namespace {

// The charts and sparklines of `sheet` name sheet `old` as `name` from now on: their series
// texts, the PivotTable they show and the sparklines' ranges.
void charts_follow(Sheet& sheet, const std::string& old, const std::string& name) {
  const auto renamed = [&](ast::Expr e) { return adj::rename_sheet(std::move(e), old, name); };
  if (!sheet.sparklines.empty()) rewrite_sparkline_texts(sheet, renamed);
  for (auto& c : sheet.charts) {
    rewrite_series_texts(c, renamed);
    if (c.pivot) {
      if (auto link = cellwright_engine::pivot::parse_chart_link(*c.pivot);
          link && plv_base::ascii::iequal(link->first, old))
        c.pivot = cellwright_engine::pivot::chart_link(name, link->second);
    }
  }
}

// A value as an item of an array constant: numbers in full, texts quoted, an empty cell as
// #N/A, which a chart leaves out as it leaves out an empty cell.
void append_item(std::string& out, const cellwright_core::value::Value& v, bool text) {
  if (text || v.is_text()) {
    out += '"';
    for (char c : v.display()) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    out += '"';
  } else if (v.is_number()) {
    out += plv_base::number_text::shortest(v.as_number());
  } else if (v.is_bool() || v.is_error()) {
    out += v.display();
  } else {
    out += "#N/A";
  }
}

// A series text over cells of sheet `gone` that is about to be deleted: the values it draws
// as an array constant (its name as the literal text of its cells), so that the chart keeps
// drawing and saving what it showed, as Excel's keep their last values. The cells of hidden
// rows and columns stay out of the values, as the drawing leaves them out, but not out of the
// name. None when the text names other cells, or none or too many the sheet holds: more than
// a cache holds, which leaves the series naming the gone sheet, saved as cells lost.
std::optional<std::string> held_values(const Workbook& wb, std::size_t sheet, std::size_t gone,
                                       const std::string& text, bool name) {
  const auto cells = cellwright_xlsx::chart::data_cells(wb, sheet, text);
  if (!cells || cells->first != gone) return std::nullopt;
  const Sheet& from = *wb.sheet(gone);
  const auto& r = cells->second;
  if (r.cell_count() > cellwright_xlsx::chart::kMaxCachedCells) return std::nullopt;
  const auto shown = [&](const cellwright_model::sheet::LineMap& lines, std::uint32_t at,
                         double size) {
    const auto it = lines.find(at);
    return name || it == lines.end() ||
           cellwright_model::sheet::effective_size(it->second, size) > 0;
  };
  std::vector<cellwright_core::value::Value> values;
  for (std::uint32_t row = r.start.row; row <= r.end.row; ++row) {
    if (!shown(from.rows, row, from.default_row_height)) continue;
    for (std::uint32_t col = r.start.col; col <= r.end.col; ++col)
      if (shown(from.cols, col, from.default_col_width)) values.push_back(from.value(row, col));
  }
  std::string out;
  if (name) {
    for (const auto& v : values) {
      if (v.is_empty()) continue;
      if (!out.empty()) out += ' ';
      out += v.display();
    }
    return "\"" + out + "\"";
  }
  if (values.empty()) return std::nullopt;
  out = "{";
  const bool text_items = std::ranges::any_of(values, [](const auto& v) { return v.is_text(); });
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += ',';
    append_item(out, values[i], text_items);
  }
  return out + "}";
}

// The series of every other sheet's charts that draw cells of sheet `gone` hold those cells'
// values from now on.
void hold_series_of(Workbook& wb, std::size_t gone) {
  for (std::size_t i = 0; i < wb.sheets.size(); ++i) {
    if (i == gone || wb.sheet(i)->charts.empty()) continue;
    Sheet& s = *wb.sheet_mut(i);
    for (auto& c : s.charts)
      for (auto& ser : c.series) {
        const auto hold = [&](std::string& text, bool name) {
          if (auto held = held_values(wb, i, gone, text, name)) text = std::move(*held);
        };
        hold(ser.values, false);
        if (ser.categories) hold(*ser.categories, false);
        if (ser.name) hold(*ser.name, true);
        if (ser.bubble_sizes) hold(*ser.bubble_sizes, false);
      }
  }
}

constexpr std::string_view kStructure = "The workbook is protected and cannot be changed.";
constexpr std::string_view kOneVisible = "A workbook must contain at least one visible worksheet.";

std::size_t visible_count(const Workbook& wb) {
  return static_cast<std::size_t>(
      std::count_if(wb.sheets.begin(), wb.sheets.end(),
                    [](const auto& s) { return s->visibility == Visibility::Visible; }));
}

Or<std::pair<DocState*, std::size_t>> doc_and_sheet(Session& session, const Json& params) {
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  auto si = target_sheet(session, params);
  if (auto* e = error_of(si)) return *e;
  return std::make_pair(doc, std::get<std::size_t>(si));
}

// Every cell formula of every sheet through `fn`; cells are stored again only when the
// printed text changed.
void rewrite_cells(Workbook& wb, const std::function<ast::Expr(ast::Expr)>& fn) {
  using cellwright_model::cell::Formula;
  for (std::size_t i = 0; i < wb.sheets.size(); ++i) {
    const Sheet& view = *wb.sheet(i);
    std::vector<std::pair<CellRef, cellwright_model::cell::Cell>> updates;
    view.cells.for_each([&](CellRef at, const cellwright_model::cell::Cell& cell) {
      if (!cell.formula) return;
      auto tree = cell.formula->expr_arc();
      if (!tree) {
        if (auto text = edit::rewrite_around_books(cell.formula->text(), fn)) {
          auto copy = cell;
          copy.formula = cellwright_model::cell::FormulaRef::make(
              Formula::stored(*text, cell.formula->array())
                  .with_file_form(cell.formula->file_form()));
          updates.emplace_back(at, std::move(copy));
        }
        return;
      }
      auto next = std::make_shared<const ast::Expr>(fn(*tree));
      Formula f = cell.formula->rewritten(next);
      if (f.text() == cell.formula->text()) return;
      auto copy = cell;
      copy.formula = cellwright_model::cell::FormulaRef::make(std::move(f));
      updates.emplace_back(at, std::move(copy));
    });
    if (updates.empty()) continue;
    Sheet& s = *wb.sheet_mut(i);
    for (auto& [at, cell] : updates) s.cells.set(at.row, at.col, std::move(cell));
  }
}

// The Unicode scalar values of a UTF-8 text, as byte offsets of their starts.
std::vector<std::size_t> char_starts(std::string_view text) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) out.push_back(i);
  }
  return out;
}

std::string copy_name(const Workbook& wb, std::string_view base) {
  const auto starts = char_starts(base);
  for (std::uint64_t n = 2;; ++n) {
    const std::string suffix = " (" + std::to_string(n) + ")";
    const std::size_t keep = suffix.size() >= 31 ? 0 : 31 - suffix.size();
    std::string cut(keep < starts.size() ? base.substr(0, starts[keep]) : base);
    while (!cut.empty() && (cut.back() == ' ' || cut.back() == '\t' || cut.back() == '\n' ||
                            cut.back() == '\r' || cut.back() == '\f' || cut.back() == '\v'))
      cut.pop_back();
    std::string name = cut + suffix;
    if (!wb.sheet_index(name)) return name;
  }
}

Result activate_index(Session& session, std::size_t index) {
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  doc->wb_switch_sheet(index);
  return Json();
}

Result step_sheet(Session& session, int delta) {
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Workbook& wb = *doc->workbook;
  if (wb.sheets.empty()) return Json();
  const std::size_t last = wb.sheets.size() - 1;
  std::size_t i = std::min(wb.active_sheet, last);
  while (true) {
    const std::size_t next = delta > 0 ? std::min(i + 1, last) : (i == 0 ? 0 : i - 1);
    if (next == i) return Json();
    i = next;
    if (wb.sheet(i)->visibility == Visibility::Visible) return activate_index(session, i);
  }
}

}  // namespace

std::optional<ast::Expr> parse_formula(std::string_view text) {
  if (!text.empty() && text.front() == '=') text.remove_prefix(1);
  auto r = cellwright_formula::parser::parse_syntax(text, false);
  if (auto* e = std::get_if<ast::Expr>(&r)) return std::move(*e);
  return std::nullopt;
}

void rewrite_series_texts(cellwright_model::features::Chart& chart,
                          const std::function<ast::Expr(ast::Expr)>& fn) {
  auto redo = [&](std::string& text) {
    if (auto e = parse_formula(text)) text = cellwright_formula::printer::print(fn(std::move(*e)));
  };
  for (auto& ser : chart.series) {
    redo(ser.values);
    if (ser.categories) redo(*ser.categories);
    if (ser.name) redo(*ser.name);
    if (ser.bubble_sizes) redo(*ser.bubble_sizes);
  }
}

cellwright_model::features::Sparkline moved_sparkline(const cellwright_model::features::Sparkline& sp,
                                                      std::int64_t rows, std::int64_t cols) {
  auto out = sp;
  const std::int64_t r = std::int64_t{sp.cell.row} + rows, c = std::int64_t{sp.cell.col} + cols;
  out.cell = CellRef(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c));
  if (auto e = parse_formula(sp.source))
    out.source = cellwright_formula::printer::print(
        cellwright_formula::adjust::shift_relative(*e, rows, cols));
  return out;
}

void place_sparkline(Sheet& sheet, cellwright_model::features::Sparkline sp) {
  std::erase_if(sheet.sparklines, [&](const auto& there) { return there.cell == sp.cell; });
  sheet.sparklines.push_back(std::move(sp));
}

void rewrite_sparkline_texts(Sheet& sheet, const std::function<ast::Expr(ast::Expr)>& fn) {
  using cellwright_model::features::SparklineGroup;
  auto redo = [&](std::string& text) {
    if (auto e = parse_formula(text)) text = cellwright_formula::printer::print(fn(std::move(*e)));
  };
  // Each group as read, held while its sparklines move to the group that replaces it.
  std::unordered_map<const SparklineGroup*, std::pair<std::shared_ptr<const SparklineGroup>,
                                                      std::shared_ptr<const SparklineGroup>>>
      groups;
  for (auto& sp : sheet.sparklines) {
    redo(sp.source);
    if (!sp.group || sp.group->date_range.empty()) continue;
    auto [it, fresh] = groups.try_emplace(sp.group.get());
    if (fresh) {
      SparklineGroup g = *sp.group;
      redo(g.date_range);
      auto next = g == *sp.group ? sp.group : std::make_shared<const SparklineGroup>(std::move(g));
      it->second = {sp.group, std::move(next)};
    }
    sp.group = it->second.second;
  }
}

Result insert_sheet(Session& session, const Json& params) {
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Workbook& wb = *doc->workbook;
  if (wb.protected_structure) return EngineError::failed(std::string(kStructure));
  const std::string name =
      str_param(params, "name") ? std::string(*str_param(params, "name")) : wb.next_sheet_name();
  if (auto m = wb.check_sheet_name(name, std::nullopt); !m) return EngineError::failed(m.error());
  const std::size_t pos = std::min<std::uint64_t>(
      index_param(params, "before").value_or(std::uint64_t{wb.active_sheet} + 1), wb.sheets.size());
  Result r = commit(*doc, [&](Ctx& ctx) -> Result {
    auto& w = ctx.workbook;
    w.sheets.insert(w.sheets.begin() + static_cast<std::ptrdiff_t>(pos),
                    std::make_shared<Sheet>(name));
    for (auto& n : w.names) {
      if (n.scope && *n.scope >= pos) *n.scope += 1;
    }
    w.active_sheet = pos;
    ctx.selection = Selection::at(0, 0);
    return Json{{"index", pos}, {"name", name}};
  });
  if (std::holds_alternative<Json>(r)) {
    auto& sel = doc->sheet_selections;
    sel.insert(sel.begin() + static_cast<std::ptrdiff_t>(std::min(pos, sel.size())),
               Selection::at(0, 0));
  }
  return r;
}

Result delete_sheet(Session& session, const Json& params) {
  auto ds = doc_and_sheet(session, params);
  if (auto* e = error_of(ds)) return *e;
  DocState* doc = std::get<std::pair<DocState*, std::size_t>>(ds).first;
  const std::size_t si = std::get<std::pair<DocState*, std::size_t>>(ds).second;
  const Workbook& wb = *doc->workbook;
  if (wb.protected_structure) return EngineError::failed(std::string(kStructure));
  if (visible_count(wb) < 2) return EngineError::failed(std::string(kOneVisible));
  const std::string deleted = wb.sheet(si)->name;
  std::vector<std::string> names;
  for (const auto& s : wb.sheets) names.push_back(s->name);
  auto adjust = [&](ast::Expr e) { return adj::delete_sheet(std::move(e), deleted, names); };
  // The sheet's tables go with it, as the columns of a table deleted whole do.
  const auto gone_tables =
      gone_table_columns(*wb.sheet(si), 0, cellwright_core::addr::kMaxCol,
                         std::make_pair(std::uint32_t{0}, cellwright_core::addr::kMaxRow));
  Result r = commit(*doc, [&](Ctx& ctx) -> Result {
    auto& w = ctx.workbook;
    const std::size_t active = w.active_sheet;
    hold_series_of(w, si);
    // PivotCharts of the sheet's PivotTables, which go with it, keep the figures held above as
    // plain charts: a binding would name a table the workbook no longer has.
    std::vector<std::string> reports;
    for (const auto& pt : w.sheet(si)->pivots) reports.push_back(pt.name);
    for (const auto& report : reports)
      cellwright_engine::pivot::relink_charts(w, deleted, report, std::nullopt);
    w.sheets.erase(w.sheets.begin() + static_cast<std::ptrdiff_t>(si));
    rewrite_cells(w, adjust);
    // A sparkline drawing the deleted sheet's cells draws #REF! from now on, as a formula
    // naming them does: its range must not name a sheet the workbook no longer has.
    for (std::size_t i = 0; i < w.sheets.size(); ++i)
      if (!w.sheet(i)->sparklines.empty()) rewrite_sparkline_texts(*w.sheet_mut(i), adjust);
    std::erase_if(w.names, [&](const DefinedName& n) { return n.scope && *n.scope == si; });
    for (auto& n : w.names) {
      if (n.scope && *n.scope > si) *n.scope -= 1;
      if (auto t = adjust_text(n.formula, adjust)) n.formula = std::move(*t);
    }
    // Rule formulas, chart sources, pivot sources and link targets lose the sheet as cell
    // formulas do.
    rewrite_rule_texts(
        w, [&](const std::string& text, const std::string&) { return adjust_text(text, adjust); });
    refer_gone_columns(w, gone_tables);
    const std::size_t count = w.sheets.size();
    if (si < active || active >= count) {
      w.active_sheet = std::min(count - 1, active == 0 ? 0 : active - 1);
    }
    ctx.selection = Selection::at(0, 0);
    // The formulas of other sheets change only as their references to the deleted sheet turn
    // to #REF!, as deleting rows turns them: no edit of a protected sheet's cells, so the
    // protection comparison is left out. Only the structure protection stops a deletion.
    ctx.skip_protection = true;
    return Json();
  });
  if (std::holds_alternative<Json>(r) && si < doc->sheet_selections.size()) {
    doc->sheet_selections.erase(doc->sheet_selections.begin() + static_cast<std::ptrdiff_t>(si));
  }
  return r;
}

void refer_renamed_sheet(Workbook& w, const std::string& old, const std::string& name) {
  auto adjust = [&](ast::Expr e) { return adj::rename_sheet(std::move(e), old, name); };
  rewrite_cells(w, adjust);
  for (std::size_t i = 0; i < w.sheets.size(); ++i) {
    if (!w.sheet(i)->charts.empty() || !w.sheet(i)->sparklines.empty())
      charts_follow(*w.sheet_mut(i), old, name);
  }
  for (auto& n : w.names) {
    if (auto e = parse_formula(n.formula))
      n.formula = cellwright_formula::printer::print(adjust(std::move(*e)));
  }
  // Kept chart sheets follow the rename as formulas do.
  if (w.kept)
    if (auto kept = cellwright_xlsx::passthrough::rename_sheet(*w.kept, old, name)) w.kept = kept;
  rewrite_rule_texts(
      w, [&](const std::string& text, const std::string&) { return adjust_text(text, adjust); });
}

Result rename_sheet(Session& session, const Json& params) {
  auto ds = doc_and_sheet(session, params);
  if (auto* e = error_of(ds)) return *e;
  DocState* doc = std::get<std::pair<DocState*, std::size_t>>(ds).first;
  const std::size_t si = std::get<std::pair<DocState*, std::size_t>>(ds).second;
  auto given = str_param(params, "name");
  if (!given) return bad("sheet.rename", std::string_view("missing `name`"));
  const Workbook& wb = *doc->workbook;
  if (wb.protected_structure) return EngineError::failed(std::string(kStructure));
  const std::string name = std::string(plv_base::ascii::trim_c_space(*given));
  if (auto m = wb.check_sheet_name(name, si); !m) return EngineError::failed(m.error());
  return transact(session, [&](Ctx& ctx) -> Result {
    auto s = ctx.sheet_mut(si);
    if (auto* e = std::get_if<EngineError>(&s)) return *e;
    const std::string old = std::get<Sheet*>(s)->name;
    std::get<Sheet*>(s)->name = name;
    refer_renamed_sheet(ctx.workbook, old, name);
    ctx.full_recalc = true;
    // Formulas of a protected sheet that name this one follow its new name as they follow rows
    // inserted above them: no edit of that sheet's cells, so the protection comparison is left
    // out. Only the workbook's structure protection, checked above, stops a rename.
    ctx.skip_protection = true;
    return Json();
  });
}

Result move_sheet(Session& session, const Json& params) {
  auto ds = doc_and_sheet(session, params);
  if (auto* e = error_of(ds)) return *e;
  DocState* doc = std::get<std::pair<DocState*, std::size_t>>(ds).first;
  const std::size_t si = std::get<std::pair<DocState*, std::size_t>>(ds).second;
  const bool copy = bool_param(params, "copy").value_or(false);
  auto to_p = index_param(params, "to");
  if (!to_p) return bad("sheet.move", std::string_view("missing `to`"));
  if (doc->workbook->protected_structure) return EngineError::failed(std::string(kStructure));
  const std::uint64_t to = *to_p;
  return transact(session, [&](Ctx& ctx) -> Result {
    auto& w = ctx.workbook;
    const std::size_t count = w.sheets.size();
    if (si >= count) return bad("sheet.move", std::string_view("no such sheet"));
    if (!copy) {
      const std::size_t dest = static_cast<std::size_t>(std::min<std::uint64_t>(to, count - 1));
      auto moved = w.sheets[si];
      w.sheets.erase(w.sheets.begin() + static_cast<std::ptrdiff_t>(si));
      w.sheets.insert(w.sheets.begin() + static_cast<std::ptrdiff_t>(dest), std::move(moved));
      for (auto& n : w.names) {
        if (!n.scope) continue;
        std::size_t& s = *n.scope;
        if (s == si) {
          s = dest;
        } else if (si < s && s <= dest) {
          s -= 1;
        } else if (dest <= s && s < si) {
          s += 1;
        }
      }
      w.active_sheet = dest;
    } else {
      const std::size_t dest = static_cast<std::size_t>(std::min<std::uint64_t>(to, count));
      auto clone = std::make_shared<Sheet>(*w.sheet(si));
      clone->code_name.clear();
      const std::string source = clone->name;
      clone->name = copy_name(w, source);
      clone->tables.clear();
      clone->kept.reset();
      // A copied chart or sparkline shows the copy's data where it showed its own sheet's, as
      // a copied sheet-scoped name below follows the copy: copying a sheet to vary its figures
      // would otherwise leave its charts drawing the original's.
      charts_follow(*clone, source, clone->name);
      // So does a PivotTable drawing from the copied sheet, as Excel's does: the copy's report
      // would otherwise show, once refreshed, the original's figures beside the copy's.
      for (auto& pt : clone->pivots)
        if (auto t = adjust_text(pt.source, [&](ast::Expr e) {
              return adj::rename_sheet(std::move(e), source, clone->name);
            }))
          pt.source = std::move(*t);
      std::vector<DefinedName> added;
      for (const auto& n : w.names) {
        if (!n.scope || *n.scope != si) continue;
        DefinedName d = n;
        d.scope = dest;
        if (auto e = parse_formula(n.formula)) {
          d.formula = cellwright_formula::printer::print(
              adj::rename_sheet(std::move(*e), source, clone->name));
        }
        added.push_back(std::move(d));
      }
      for (auto& n : w.names) {
        if (n.scope && *n.scope >= dest) *n.scope += 1;
      }
      w.names.insert(w.names.end(), added.begin(), added.end());
      w.sheets.insert(w.sheets.begin() + static_cast<std::ptrdiff_t>(dest), std::move(clone));
      w.active_sheet = dest;
    }
    ctx.full_recalc = true;
    return Json();
  });
}

Result tab_color(Session& session, const Json& params) {
  auto ds = doc_and_sheet(session, params);
  if (auto* e = error_of(ds)) return *e;
  const std::size_t si = std::get<std::pair<DocState*, std::size_t>>(ds).second;
  const Json* value = params.is_object() && params.contains("color") ? &params["color"] : nullptr;
  auto color = format::color_param(value);
  if (color && color->is_auto()) color.reset();  // "none" and "auto" clear the colour
  return transact(session, [&](Ctx& ctx) -> Result {
    auto s = ctx.sheet_mut(si);
    if (auto* e = std::get_if<EngineError>(&s)) return *e;
    std::get<Sheet*>(s)->tab_color = color;
    return Json();
  });
}

Result hide_sheet(Session& session, const Json& params) {
  auto ds = doc_and_sheet(session, params);
  if (auto* e = error_of(ds)) return *e;
  DocState* doc = std::get<std::pair<DocState*, std::size_t>>(ds).first;
  const std::size_t si = std::get<std::pair<DocState*, std::size_t>>(ds).second;
  if (doc->workbook->protected_structure) return EngineError::failed(std::string(kStructure));
  if (visible_count(*doc->workbook) < 2) return EngineError::failed(std::string(kOneVisible));
  return transact(session, [&](Ctx& ctx) -> Result {
    auto s = ctx.sheet_mut(si);
    if (auto* e = std::get_if<EngineError>(&s)) return *e;
    std::get<Sheet*>(s)->visibility = Visibility::Hidden;
    auto& w = ctx.workbook;
    if (w.active_sheet == si) {
      std::size_t first = 0;
      for (std::size_t i = 0; i < w.sheets.size(); ++i) {
        if (w.sheet(i)->visibility == Visibility::Visible) {
          first = i;
          break;
        }
      }
      w.active_sheet = first;
    }
    return Json();
  });
}

Result unhide_sheet(Session& session, const Json& params) {
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  if (doc->workbook->protected_structure) return EngineError::failed(std::string(kStructure));
  if (params.is_object() && params.contains("sheet")) {
    auto si_r = target_sheet(session, params);
    if (auto* e = error_of(si_r)) return *e;
    const std::size_t si = std::get<std::size_t>(si_r);
    return transact(session, [&](Ctx& ctx) -> Result {
      auto s = ctx.sheet_mut(si);
      if (auto* e = std::get_if<EngineError>(&s)) return *e;
      std::get<Sheet*>(s)->visibility = Visibility::Visible;
      ctx.workbook.active_sheet = si;
      return Json();
    });
  }
  Json names = Json::array();
  for (const auto& s : doc->workbook->sheets) {
    if (s->visibility != Visibility::Visible) names.push_back(s->name);
  }
  if (names.empty()) return EngineError::failed("No sheets are hidden.");
  session.ui_requests.push_back(
      UiRequest{UiRequest::Kind::Dialog, "unhideSheet", dump(Json{{"sheets", names}})});
  return Json();
}

Result activate(Session& session, const Json& params) {
  auto ds = doc_and_sheet(session, params);
  if (auto* e = error_of(ds)) return *e;
  DocState* doc = std::get<std::pair<DocState*, std::size_t>>(ds).first;
  const std::size_t si = std::get<std::pair<DocState*, std::size_t>>(ds).second;
  doc->wb_switch_sheet(si);
  const Workbook& wb = *doc->workbook;
  const Sheet* s = wb.sheet(wb.active_sheet);
  return Json{{"sheet", wb.active_sheet}, {"name", s ? Json(s->name) : Json(nullptr)}};
}

Result next_sheet(Session& session, const Json&) { return step_sheet(session, 1); }
Result previous_sheet(Session& session, const Json&) { return step_sheet(session, -1); }

}  // namespace cellwright_engine::cmd::sheet
