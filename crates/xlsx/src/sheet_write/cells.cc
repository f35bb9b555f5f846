// The "sheetData" element: rows, stored cells, the cells a dynamic-array formula spills into,
// table header cells and pictures placed in cells.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "../package/parallel.h"
#include "cellwright_xlsx/fmla.h"
#include "cellwright_xlsx/xml.h"
#include "internal.h"
#include "plv_base/number_text.h"

namespace cellwright_xlsx::sheet_write::detail {

using namespace cellwright_model;
using cellwright_core::value::CellError;
using cellwright_core::value::Value;

// The writer is named rather than private to this file: SheetData holds it.
namespace cells {

constexpr std::uint64_t kMaxSpillCells = 1000000;

// Whether a tree holds an implicit-intersection operator anywhere.
bool has_intersection(const cellwright_formula::ast::Expr& tree) {
  bool at = false;
  tree.walk([&](const cellwright_formula::ast::Expr& x) {
    at = at || (x.kind == cellwright_formula::ast::Kind::Unary &&
                x.unop.kind == cellwright_formula::ast::UnOpKind::At);
  });
  return at;
}

// What one cell holds beyond (or instead of) a stored cell.
struct Extra {
  const std::string* header = nullptr;
  const Value* spilled = nullptr;
  bool picture = false;
};

void append_col_letters(std::string& s, std::uint32_t col) {
  char buf[4];
  int n = 0;
  std::uint32_t c = col + 1;
  while (c > 0 && n < 4) {
    std::uint32_t rem = (c - 1) % 26;
    buf[n++] = static_cast<char>('A' + rem);
    c = (c - 1) / 26;
  }
  while (n > 0) s.push_back(buf[--n]);
}

void append_u64(std::string& s, std::uint64_t v) {
  char buf[24];
  int n = 0;
  do {
    buf[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  while (n > 0) s.push_back(buf[--n]);
}

void append_ref(std::string& s, std::uint32_t row, std::uint32_t col) {
  append_col_letters(s, col);
  append_u64(s, std::uint64_t{row} + 1);
}

using ExtraIt = std::map<CellRef, Extra>::const_iterator;

// One row of the sheet data: its line settings, its stored cells and its extras.
struct RowPlan {
  std::uint32_t row = 0;
  const features::LineInfo* info = nullptr;
  const store::Row* cells = nullptr;
  ExtraIt ex, ex_end;
};

// Calls `f(col, cell, extra)` for each cell of a row in column order, a stored cell and its
// extra together.
template <class F>
void for_each_cell(const RowPlan& p, F&& f) {
  std::uint32_t i = 0, n = p.cells ? p.cells->size() : 0;
  ExtraIt ex = p.ex;
  while (i < n || ex != p.ex_end) {
    if (i < n && (ex == p.ex_end || p.cells->col_at(i) <= ex->first.col)) {
      const std::uint32_t col = p.cells->col_at(i);
      const cell::Cell* c = &p.cells->cell_at(i);
      ++i;
      const Extra* e = nullptr;
      if (ex != p.ex_end && ex->first.col == col) e = &(ex++)->second;
      f(col, c, e);
    } else {
      const std::uint32_t col = ex->first.col;
      const Extra* e = &(ex++)->second;
      f(col, static_cast<const cell::Cell*>(nullptr), e);
    }
  }
}

bool has_cells(const RowPlan& p) { return (p.cells && !p.cells->empty()) || p.ex != p.ex_end; }

// What a cell is written with: its value after the file's replacements and its formula (none
// for a header cell, whose text replaces the cell).
struct Shown {
  const Value* value = nullptr;
  const cell::Formula* formula = nullptr;
  Value holder;
  Value replaced;

  Shown(const cell::Cell* c, const Extra* e) {
    if (e && e->header) {
      holder = Value::text(*e->header);
      value = &holder;
    } else if (c) {
      if (c->formula) formula = &*c->formula;
      if (e && e->spilled) {
        value = e->spilled;
      } else if (c->value.is_array()) {
        holder = c->value.scalar();
        value = &holder;
      } else {
        value = &c->value;
      }
    } else if (e && e->spilled) {
      value = e->spilled;
    } else {
      value = &holder;
    }
    if (value->is_error()) {
      auto code = value->as_error().code();
      if (code == CellError::Code::Spill || code == CellError::Code::Calc) {
        replaced = Value(CellError::Value);
        value = &replaced;
      } else if (code == CellError::Code::Circ) {
        replaced = Value::number(0.0);
        value = &replaced;
      }
    }
    if (value->is_array()) {
      replaced = value->scalar();
      value = &replaced;
    }
  }
  Shown(const Shown&) = delete;
  Shown& operator=(const Shown&) = delete;
};

// A worksheet's cells seen first in order, on one thread, for what depends on the order of
// the whole save (shared-string and picture positions, the used range), then written as
// runs of rows that may go to other threads: a run's text depends only on its own cells and
// the positions handed out for them, so the sheet data is the same on any number of threads.
class Writer {
 public:
  Writer(const workbook::Workbook& wb, std::size_t index, const sheet::Sheet& sh, write::Out& out,
         const write::ObjectWriters& objects, array_formula::NameCache& names,
         const std::map<CellRef, std::string>& headers)
      : wb_(wb),
        index_(index),
        sh_(sh),
        out_(out),
        objects_(objects),
        names_(names),
        style_count_(std::max<std::size_t>(wb.styles.size(), 1)) {
    collect_spills();
    for (const auto& [pos, text] : headers) extras_[pos].header = &text;
    for (const auto& [pos, v] : recorded_) extras_[pos].spilled = &v;
    for (const auto& [pos, pic] : sh_.cell_pictures)
      if (pic && pos.is_valid()) extras_[pos].picture = true;
    plan();
  }

  // The rows hold iterators into the extras: the writer stays where it was made.
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  const std::optional<RangeRef>& extent() const { return extent_; }

  void write(std::string& s, unsigned threads) {
    s += "<sheetData>";
    if (threads <= 1 || runs_.size() <= 1) {
      Run state;
      for (std::size_t k = 0; k < runs_.size(); ++k) write_run(k, state, s);
      merge(state);
    } else {
      std::vector<std::string> texts(runs_.size());
      std::vector<Run> states(package::workers_for(runs_.size(), threads));
      package::run_on_threads(runs_.size(), threads, [&](std::size_t k, std::size_t worker) {
        write_run(k, states[worker], texts[k]);
      });
      std::size_t total = 0;
      for (const auto& t : texts) total += t.size();
      s.reserve(s.size() + total + 2048);
      for (auto& t : texts) {
        s += t;
        std::string().swap(t);
      }
      for (const Run& state : states) merge(state);
    }
    s += "</sheetData>";
  }

 private:
  // Cells a run of rows holds at most, unless one row holds more: enough to be worth a
  // thread, few enough that a sheet gives every thread some.
  static constexpr std::size_t kRunCells = 16384;

  // One thread's state while it writes runs.
  struct Run {
    bool dynamic_arrays = false;
    bool full_calc = false;
    // Whether a tree (by address, alive in the workbook through the save) is spelled as
    // printed.
    std::unordered_map<const cellwright_formula::ast::Expr*, bool> plain_trees;
  };

  struct RunPlan {
    std::size_t first_row = 0;  // in rows_
    std::size_t end_row = 0;
    std::size_t first_index = 0;  // in indices_
  };

  void merge(const Run& state) {
    if (state.dynamic_arrays) out_.dynamic_arrays = true;
    if (state.full_calc) out_.full_calc = true;
  }

  // A formula read as a plain formula is written plain, so it never spills in the file.
  bool plain_in_file(CellRef at) const {
    const cell::Cell* c = sh_.cells.get(at.row, at.col);
    return c && c->formula && c->formula->file_form() == cell::FileForm::Plain;
  }

  void collect_spills() {
    for (const auto& [anchor, range] : sh_.spill_ranges) {
      if (range.cell_count() <= 1) continue;
      const cell::Cell* c = sh_.cells.get(anchor.row, anchor.col);
      if (c && c->formula && !c->formula->array() && !plain_in_file(anchor))
        anchors_[anchor] = range;
    }
    for (const auto& [anchor, range] : sh_.spill_ranges) {
      if (range.cell_count() <= 1 || plain_in_file(anchor)) continue;
      std::uint64_t width = std::uint64_t{range.end.col} - range.start.col + 1;
      for (std::uint32_t row = range.start.row; row <= range.end.row; ++row) {
        std::uint64_t first = (std::uint64_t{row} - range.start.row) * width;
        if (first >= kMaxSpillCells) break;
        auto it = sh_.spill_values.lower_bound(CellRef(row, range.start.col));
        for (;
             it != sh_.spill_values.end() && it->first.row == row && it->first.col <= range.end.col;
             ++it) {
          std::uint64_t pos = first + (it->first.col - range.start.col);
          if (pos >= kMaxSpillCells) break;
          if (it->first == anchor) continue;
          const cell::Cell* c = sh_.cells.get(it->first.row, it->first.col);
          if (c && (c->formula || !c->value.is_empty())) continue;
          recorded_.insert_or_assign(it->first, it->second);
        }
        if (row == cellwright_core::addr::kMaxRow) break;
      }
    }
  }

  // The rows in order, cut into runs; the used range; and the shared-string and picture
  // positions of the cells in the order they are written, as one save hands them out.
  void plan() {
    auto ex = extras_.cbegin();
    auto line = sh_.rows.begin();
    auto band = sh_.cells.bands().begin();
    auto bend = sh_.cells.bands().end();
    std::size_t ri = 0;
    auto next_stored = [&]() -> const store::Row* {
      while (band != bend) {
        const auto& rows = band->second->rows;
        while (ri < rows.size()) {
          if (!rows[ri].empty()) return &rows[ri];
          ++ri;
        }
        ++band;
        ri = 0;
      }
      return nullptr;
    };
    std::size_t run_cells = 0;
    runs_.push_back(RunPlan{});
    for (;;) {
      const store::Row* stored = next_stored();
      std::uint64_t row = UINT64_MAX;
      if (stored) row = stored->row();
      if (ex != extras_.cend()) row = std::min<std::uint64_t>(row, ex->first.row);
      while (line != sh_.rows.end() && line->first >= cellwright_core::addr::kRowCount) ++line;
      if (line != sh_.rows.end()) row = std::min<std::uint64_t>(row, line->first);
      if (row == UINT64_MAX) break;
      RowPlan p;
      p.row = static_cast<std::uint32_t>(row);
      if (line != sh_.rows.end() && line->first == p.row) p.info = &(line++)->second;
      p.cells = stored && stored->row() == p.row ? stored : nullptr;
      if (p.cells) ++ri;
      p.ex = ex;
      while (ex != extras_.cend() && ex->first.row == p.row) ++ex;
      p.ex_end = ex;
      for_each_cell(p, [&](std::uint32_t col, const cell::Cell* c, const Extra* e) {
        ++run_cells;
        see_cell(p.row, col, c, e);
      });
      rows_.push_back(p);
      if (run_cells >= kRunCells) {
        runs_.back().end_row = rows_.size();
        runs_.push_back(RunPlan{rows_.size(), rows_.size(), indices_.size()});
        run_cells = 0;
      }
    }
    runs_.back().end_row = rows_.size();
    if (runs_.back().first_row == runs_.back().end_row) runs_.pop_back();
  }

  void grow(std::uint32_t row, std::uint32_t col) {
    if (!extent_) {
      extent_ = RangeRef(CellRef(row, col), CellRef(row, col));
      return;
    }
    auto& e = *extent_;
    e.start.row = std::min(e.start.row, row);
    e.start.col = std::min(e.start.col, col);
    e.end.row = std::max(e.end.row, row);
    e.end.col = std::max(e.end.col, col);
  }

  const std::shared_ptr<const cellwright_model::cell::CellPicture>* picture_at(
      std::uint32_t r, std::uint32_t col) const {
    if (!objects_.pictures()) return nullptr;
    auto it = sh_.cell_pictures.find(CellRef(r, col));
    return it == sh_.cell_pictures.end() ? nullptr : &it->second;
  }

  void see_cell(std::uint32_t r, std::uint32_t col, const cell::Cell* c, const Extra* e) {
    grow(r, col);
    if (e && e->picture) {
      if (const auto* pic = picture_at(r, col)) indices_.push_back(out_.pictures.index(*pic));
      return;
    }
    // Most cells are formulas or plain numbers, which never take a shared string.
    if (!e && c && (c->formula || !(c->value.is_text() || c->value.is_array()))) return;
    const Shown shown(c, e);
    if (!shown.formula && shown.value->kind() == cellwright_core::value::Kind::Text)
      indices_.push_back(out_.sst.index(shown.value->as_text()));
  }

  std::uint32_t style(std::uint32_t id) const { return id < style_count_ ? id : 0; }

  void write_run(std::size_t k, Run& state, std::string& s) const {
    const RunPlan& run = runs_[k];
    std::size_t index = run.first_index;
    for (std::size_t i = run.first_row; i < run.end_row; ++i) write_row(rows_[i], index, state, s);
  }

  void write_row(const RowPlan& p, std::size_t& index, Run& state, std::string& s) const {
    const features::LineInfo* info = p.info;
    const bool cells = has_cells(p);
    if (!cells) {
      if (!info) return;
      if (!info->size && !info->style && !info->hidden && !info->collapsed && !info->custom &&
          info->outline == 0)
        return;
    }
    s += "<row r=\"";
    append_u64(s, std::uint64_t{p.row} + 1);
    s += '"';
    if (info) {
      if (info->style) {
        s += " s=\"";
        append_u64(s, style(*info->style));
        s += "\" customFormat=\"1\"";
      }
      if (info->size) {
        double h = std::max(static_cast<double>(*info->size), 0.0) * 0.75 * 100.0;
        s += " ht=\"" + plv_base::number_text::ooxml(std::round(h) / 100.0) + "\"";
        if (info->custom) s += " customHeight=\"1\"";
      }
      if (info->hidden) s += " hidden=\"1\"";
      if (info->outline > 0)
        s += " outlineLevel=\"" + std::to_string(std::min<unsigned>(info->outline, 7)) + "\"";
      if (info->collapsed) s += " collapsed=\"1\"";
    }
    if (!cells) {
      s += "/>";
      return;
    }
    s += '>';
    for_each_cell(p, [&](std::uint32_t col, const cell::Cell* c, const Extra* e) {
      write_cell(p.row, col, c, e, index, state, s);
    });
    s += "</row>";
  }

  void write_cell(std::uint32_t r, std::uint32_t col, const cell::Cell* c, const Extra* e,
                  std::size_t& index, Run& state, std::string& s) const {
    s += "<c r=\"";
    append_ref(s, r, col);
    s += '"';
    if (c && style(c->style) != 0) {
      s += " s=\"";
      append_u64(s, style(c->style));
      s += '"';
    }
    if (e && e->picture) {
      s += " t=\"e\"";
      if (picture_at(r, col)) s += " vm=\"" + std::to_string(indices_[index++]) + "\"";
      s += "><v>#VALUE!</v></c>";
      return;
    }
    const Shown shown(c, e);
    const Value* v = shown.value;
    const cell::Formula* f = shown.formula;
    if (!f) {
      switch (v->kind()) {
        case cellwright_core::value::Kind::Number:
          s += "><v>";
          s += plv_base::number_text::ooxml(v->as_number());
          s += "</v></c>";
          return;
        case cellwright_core::value::Kind::Text:
          s += " t=\"s\"><v>";
          append_u64(s, indices_[index++]);
          s += "</v></c>";
          return;
        case cellwright_core::value::Kind::Bool:
          s += v->as_bool() ? " t=\"b\"><v>1</v></c>" : " t=\"b\"><v>0</v></c>";
          return;
        case cellwright_core::value::Kind::Error:
          s += " t=\"e\"><v>" + std::string(v->as_error().as_str()) + "</v></c>";
          return;
        default:
          s += "/>";
          return;
      }
    }
    // The form a read formula had in its file holds; only a formula made here gets the
    // scan's guess (a plain formula guessed to be an array would compute something else).
    std::optional<RangeRef> array_ref;
    bool dynamic = false;
    cell::FileForm form = f->file_form();
    // A formula made here (or kept in the JSON workbook, which holds no file form) whose only
    // array feature is an "@" that the plain spelling intersects at the same places is the
    // plain formula Excel writes for it: spelled with _xlfn.SINGLE as a dynamic array it
    // would show #NAME? in LibreOffice and in Excel before dynamic arrays.
    // The tree of the formula's group tells whether it has an "@" at all, so the many that
    // have none expand no tree of their own here.
    if (form == cell::FileForm::None && !f->array() && !anchors_.count(CellRef(r, col))) {
      const cell::ExprHandle& group = f->shared_expr() ? f->shared_expr() : f->cached_expr();
      if (!group || has_intersection(*group)) {
        const auto tree = f->expr_arc();
        if (tree && has_intersection(*tree) &&
            !array_formula::spills_or_needs_array(wb_, names_, index_, r, col, *tree) &&
            array_formula::without_implicit_intersections(wb_, names_, index_, r, col, *tree))
          form = cell::FileForm::Plain;
      }
    }
    auto anchor = anchors_.find(CellRef(r, col));
    if (anchor != anchors_.end()) {
      array_ref = anchor->second;
      dynamic = true;
    } else if (f->array()) {
      array_ref = *f->array();
      // A dynamic array read with a block it could not compute here keeps that spill.
      dynamic = form == cell::FileForm::DynamicArray;
    } else if (form == cell::FileForm::DynamicArray ||
               (form == cell::FileForm::None &&
                array_formula::needs_array(wb_, names_, index_, r, col, *f))) {
      array_ref = RangeRef(CellRef(r, col), CellRef(r, col));
      dynamic = true;
    }
    if (dynamic) {
      s += " cm=\"1\"";
      state.dynamic_arrays = true;
    }
    switch (v->kind()) {
      case cellwright_core::value::Kind::Text:
        s += " t=\"str\"";
        break;
      case cellwright_core::value::Kind::Bool:
        s += " t=\"b\"";
        break;
      case cellwright_core::value::Kind::Error:
        s += " t=\"e\"";
        break;
      default:
        break;
    }
    s += '>';
    std::string body;
    // Most trees are spelled as printed and carry no "@": the formula's own text, printed once
    // for its group, is the file's text, with no tree expanded for the cell.
    const cell::ExprHandle& tree = f->shared_expr() ? f->shared_expr() : f->cached_expr();
    if (tree) {
      auto [it, fresh] = state.plain_trees.try_emplace(tree.get(), false);
      if (fresh) it->second = fmla::spelled_as_printed(*tree);
      if (it->second) body = f->text();
    }
    if (body.empty() && form == cell::FileForm::Plain && !array_ref) {
      // A plain formula intersects implicitly, so its "@"s go back to the file's plain spelling.
      if (const auto tree = f->expr_arc())
        if (auto bare =
                array_formula::without_implicit_intersections(wb_, names_, index_, r, col, *tree))
          body = fmla::expr_to_file(*bare);
    }
    if (body.empty()) body = fmla::to_file(*f);
    std::string text = xml::esc(body);
    if (array_ref)
      s += "<f t=\"array\" ref=\"" + array_ref->a1() + "\">" + text + "</f>";
    else
      s += "<f>" + text + "</f>";
    switch (v->kind()) {
      case cellwright_core::value::Kind::Number:
        s += "<v>" + plv_base::number_text::ooxml(v->as_number()) + "</v>";
        break;
      case cellwright_core::value::Kind::Text:
        s += "<v>" + xml::esc(xml::encode_xstring(v->as_text())) + "</v>";
        break;
      case cellwright_core::value::Kind::Bool:
        s += v->as_bool() ? "<v>1</v>" : "<v>0</v>";
        break;
      case cellwright_core::value::Kind::Error:
        s += "<v>" + std::string(v->as_error().as_str()) + "</v>";
        break;
      default:
        state.full_calc = true;
        break;
    }
    s += "</c>";
  }

  const workbook::Workbook& wb_;
  std::size_t index_;
  const sheet::Sheet& sh_;
  write::Out& out_;
  const write::ObjectWriters& objects_;
  array_formula::NameCache& names_;
  std::size_t style_count_;
  std::map<CellRef, RangeRef> anchors_;
  std::map<CellRef, Value> recorded_;
  std::map<CellRef, Extra> extras_;
  std::optional<RangeRef> extent_;
  std::vector<RowPlan> rows_;
  std::vector<RunPlan> runs_;
  // Shared-string positions of text cells and picture positions of picture cells, in the
  // order the cells are written.
  std::vector<std::uint32_t> indices_;
};

}  // namespace cells

struct SheetData::Impl {
  Impl(const workbook::Workbook& wb, std::size_t sheet_index, const sheet::Sheet& sheet,
       const std::map<CellRef, std::string>& headers, write::Out& out,
       const write::ObjectWriters& objects, array_formula::NameCache& names)
      : writer(wb, sheet_index, sheet, out, objects, names, headers) {}
  cells::Writer writer;
};

SheetData::SheetData(const workbook::Workbook& wb, std::size_t sheet_index,
                     const sheet::Sheet& sheet, const std::map<CellRef, std::string>& headers,
                     write::Out& out, const write::ObjectWriters& objects,
                     array_formula::NameCache& names)
    : impl_(std::make_unique<Impl>(wb, sheet_index, sheet, headers, out, objects, names)) {}

SheetData::~SheetData() = default;

const std::optional<RangeRef>& SheetData::extent() const { return impl_->writer.extent(); }

void SheetData::write(std::string& s, unsigned threads) { impl_->writer.write(s, threads); }

}  // namespace cellwright_xlsx::sheet_write::detail
