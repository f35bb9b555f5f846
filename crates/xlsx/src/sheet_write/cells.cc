// The "sheetData" element: rows, stored cells, the cells a dynamic-array formula spills into,
// table header cells and pictures placed in cells.

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "cellwright_xlsx/fmla.h"
#include "cellwright_xlsx/xml.h"
#include "internal.h"
#include "plv_base/number_text.h"

namespace cellwright_xlsx::sheet_write::detail {

using namespace cellwright_model;
using cellwright_core::value::CellError;
using cellwright_core::value::Value;

namespace {

constexpr std::uint64_t kMaxSpillCells = 1000000;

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

class Writer {
 public:
  Writer(const workbook::Workbook& wb, std::size_t index, const sheet::Sheet& sh, write::Out& out,
         const write::ObjectWriters& objects, array_formula::NameCache& names,
         std::optional<RangeRef>& extent)
      : wb_(wb), index_(index), sh_(sh), out_(out), objects_(objects), names_(names),
        extent_(extent), style_count_(std::max<std::size_t>(wb.styles.size(), 1)) {}

  std::string run(const std::map<CellRef, std::string>& headers) {
    collect_spills();
    std::map<CellRef, Extra> extras;
    for (const auto& [pos, text] : headers) extras[pos].header = &text;
    for (const auto& [pos, v] : recorded_) extras[pos].spilled = &v;
    for (const auto& [pos, pic] : sh_.cell_pictures)
      if (pic && pos.is_valid()) extras[pos].picture = true;

    s_.reserve(static_cast<std::size_t>(sh_.cells.len()) * 24 + 64);
    s_ += "<sheetData>";
    auto ex = extras.begin();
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
    for (;;) {
      const store::Row* stored = next_stored();
      std::uint64_t row = UINT64_MAX;
      if (stored) row = stored->row();
      if (ex != extras.end()) row = std::min<std::uint64_t>(row, ex->first.row);
      while (line != sh_.rows.end() && line->first >= cellwright_core::addr::kRowCount) ++line;
      if (line != sh_.rows.end()) row = std::min<std::uint64_t>(row, line->first);
      if (row == UINT64_MAX) break;
      auto r = static_cast<std::uint32_t>(row);
      const features::LineInfo* info = nullptr;
      if (line != sh_.rows.end() && line->first == r) info = &(line++)->second;
      const store::Row* cells = stored && stored->row() == r ? stored : nullptr;
      if (cells) ++ri;
      auto ex_end = ex;
      while (ex_end != extras.end() && ex_end->first.row == r) ++ex_end;
      write_row(r, info, cells, ex, ex_end);
      ex = ex_end;
    }
    s_ += "</sheetData>";
    return std::move(s_);
  }

 private:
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
        for (; it != sh_.spill_values.end() && it->first.row == row && it->first.col <= range.end.col;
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

  std::uint32_t style(std::uint32_t id) const { return id < style_count_ ? id : 0; }

  void write_row(std::uint32_t r, const features::LineInfo* info, const store::Row* cells,
                 std::map<CellRef, Extra>::const_iterator ex,
                 std::map<CellRef, Extra>::const_iterator ex_end) {
    bool has_cells = (cells && !cells->empty()) || ex != ex_end;
    if (!has_cells) {
      if (!info) return;
      if (!info->size && !info->style && !info->hidden && !info->collapsed && !info->custom &&
          info->outline == 0)
        return;
    }
    s_ += "<row r=\"";
    append_u64(s_, std::uint64_t{r} + 1);
    s_ += '"';
    if (info) {
      if (info->style) {
        s_ += " s=\"";
        append_u64(s_, style(*info->style));
        s_ += "\" customFormat=\"1\"";
      }
      if (info->size) {
        double h = std::max(static_cast<double>(*info->size), 0.0) * 0.75 * 100.0;
        s_ += " ht=\"" + plv_base::number_text::ooxml(std::round(h) / 100.0) + "\"";
        if (info->custom) s_ += " customHeight=\"1\"";
      }
      if (info->hidden) s_ += " hidden=\"1\"";
      if (info->outline > 0) s_ += " outlineLevel=\"" + std::to_string(std::min<unsigned>(info->outline, 7)) + "\"";
      if (info->collapsed) s_ += " collapsed=\"1\"";
    }
    if (!has_cells) {
      s_ += "/>";
      return;
    }
    s_ += '>';
    std::uint32_t i = 0, n = cells ? cells->size() : 0;
    while (i < n || ex != ex_end) {
      std::uint32_t col;
      const cell::Cell* c = nullptr;
      const Extra* e = nullptr;
      if (i < n && (ex == ex_end || cells->col_at(i) <= ex->first.col)) {
        col = cells->col_at(i);
        c = &cells->cell_at(i);
        ++i;
        if (ex != ex_end && ex->first.col == col) e = &(ex++)->second;
      } else {
        col = ex->first.col;
        e = &(ex++)->second;
      }
      write_cell(r, col, c, e);
    }
    s_ += "</row>";
  }

  void write_cell(std::uint32_t r, std::uint32_t col, const cell::Cell* c, const Extra* e) {
    grow(r, col);
    s_ += "<c r=\"";
    append_ref(s_, r, col);
    s_ += '"';
    if (c && style(c->style) != 0) {
      s_ += " s=\"";
      append_u64(s_, style(c->style));
      s_ += '"';
    }
    if (e && e->picture) {
      auto it = sh_.cell_pictures.find(CellRef(r, col));
      s_ += " t=\"e\"";
      if (objects_.pictures() && it != sh_.cell_pictures.end())
        s_ += " vm=\"" + std::to_string(out_.pictures.index(it->second)) + "\"";
      s_ += "><v>#VALUE!</v></c>";
      return;
    }
    const Value* v = nullptr;
    Value holder;
    const cell::Formula* f = nullptr;
    std::string header_text;
    if (e && e->header) {
      holder = Value::text(*e->header);
      v = &holder;
    } else if (c) {
      if (c->formula) f = &*c->formula;
      if (e && e->spilled) {
        v = e->spilled;
      } else if (c->value.is_array()) {
        holder = c->value.scalar();
        v = &holder;
      } else {
        v = &c->value;
      }
    } else if (e && e->spilled) {
      v = e->spilled;
    } else {
      holder = Value();
      v = &holder;
    }
    Value replaced;
    if (v->is_error()) {
      auto code = v->as_error().code();
      if (code == CellError::Code::Spill || code == CellError::Code::Calc) {
        replaced = Value(CellError::Value);
        v = &replaced;
      } else if (code == CellError::Code::Circ) {
        replaced = Value::number(0.0);
        v = &replaced;
      }
    }
    if (v->is_array()) {
      replaced = v->scalar();
      v = &replaced;
    }
    if (!f) {
      switch (v->kind()) {
        case cellwright_core::value::Kind::Number:
          s_ += "><v>";
          s_ += plv_base::number_text::ooxml(v->as_number());
          s_ += "</v></c>";
          return;
        case cellwright_core::value::Kind::Text:
          s_ += " t=\"s\"><v>";
          append_u64(s_, out_.sst.index(v->as_text()));
          s_ += "</v></c>";
          return;
        case cellwright_core::value::Kind::Bool:
          s_ += v->as_bool() ? " t=\"b\"><v>1</v></c>" : " t=\"b\"><v>0</v></c>";
          return;
        case cellwright_core::value::Kind::Error:
          s_ += " t=\"e\"><v>" + std::string(v->as_error().as_str()) + "</v></c>";
          return;
        default:
          s_ += "/>";
          return;
      }
    }
    // The form a read formula had in its file holds; only a formula made here gets the
    // scan's guess (a plain formula guessed to be an array would compute something else).
    std::optional<RangeRef> array_ref;
    bool dynamic = false;
    const cell::FileForm form = f->file_form();
    auto anchor = anchors_.find(CellRef(r, col));
    if (anchor != anchors_.end()) {
      array_ref = anchor->second;
      dynamic = true;
    } else if (f->array()) {
      array_ref = *f->array();
    } else if (form == cell::FileForm::DynamicArray ||
               (form == cell::FileForm::None &&
                array_formula::needs_array(wb_, names_, index_, r, col, *f))) {
      array_ref = RangeRef(CellRef(r, col), CellRef(r, col));
      dynamic = true;
    }
    if (dynamic) {
      s_ += " cm=\"1\"";
      out_.dynamic_arrays = true;
    }
    switch (v->kind()) {
      case cellwright_core::value::Kind::Text: s_ += " t=\"str\""; break;
      case cellwright_core::value::Kind::Bool: s_ += " t=\"b\""; break;
      case cellwright_core::value::Kind::Error: s_ += " t=\"e\""; break;
      default: break;
    }
    s_ += '>';
    std::string body;
    // Most trees are spelled as printed and carry no "@": the formula's own text, printed once
    // for its group, is the file's text, with no tree expanded for the cell.
    const cell::ExprHandle& tree = f->shared_expr() ? f->shared_expr() : f->cached_expr();
    if (tree) {
      auto [it, fresh] = plain_trees_.try_emplace(tree.get(), false);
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
      s_ += "<f t=\"array\" ref=\"" + array_ref->a1() + "\">" + text + "</f>";
    else
      s_ += "<f>" + text + "</f>";
    switch (v->kind()) {
      case cellwright_core::value::Kind::Number:
        s_ += "<v>" + plv_base::number_text::ooxml(v->as_number()) + "</v>";
        break;
      case cellwright_core::value::Kind::Text:
        s_ += "<v>" + xml::esc(xml::encode_xstring(v->as_text())) + "</v>";
        break;
      case cellwright_core::value::Kind::Bool:
        s_ += v->as_bool() ? "<v>1</v>" : "<v>0</v>";
        break;
      case cellwright_core::value::Kind::Error:
        s_ += "<v>" + std::string(v->as_error().as_str()) + "</v>";
        break;
      default:
        out_.full_calc = true;
        break;
    }
    s_ += "</c>";
  }

  const workbook::Workbook& wb_;
  std::size_t index_;
  const sheet::Sheet& sh_;
  write::Out& out_;
  const write::ObjectWriters& objects_;
  array_formula::NameCache& names_;
  std::optional<RangeRef>& extent_;
  std::size_t style_count_;
  std::map<CellRef, RangeRef> anchors_;
  std::map<CellRef, Value> recorded_;
  // Whether a tree (by address, alive in the workbook through the save) is spelled as printed.
  std::unordered_map<const cellwright_formula::ast::Expr*, bool> plain_trees_;
  std::string s_;
};

}  // namespace

std::string sheet_data(const workbook::Workbook& wb, std::size_t sheet_index,
                       const sheet::Sheet& sheet, const std::map<CellRef, std::string>& headers,
                       write::Out& out, const write::ObjectWriters& objects,
                       array_formula::NameCache& names, std::optional<RangeRef>& extent) {
  Writer w(wb, sheet_index, sheet, out, objects, names, extent);
  return w.run(headers);
}

}  // namespace cellwright_xlsx::sheet_write::detail
