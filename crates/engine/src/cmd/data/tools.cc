// Removing duplicate rows of a block, and splitting a column's texts into the columns right
// of it.
#include <algorithm>
#include <memory>
#include <unordered_map>

#include "cellwright_engine/display.h"
#include "cellwright_formula/adjust.h"
#include "cellwright_functions/criteria.h"
#include "cmd/data/sort.h"
#include "cmd/data/tools.h"
#include "cmd/edit/edit.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::cmd::data {

using cellwright_core::addr::kColCount;
using cellwright_core::addr::kRowCount;
using cellwright_core::value::Value;
using cellwright_model::cell::Cell;

namespace {

// The characters of a UTF-8 text as byte ranges.
std::vector<std::string_view> chars_of(std::string_view s) {
  // Each view points into `s`, so the text must outlive the result; callers keep it in a local or
  // in the request parameters while they use the pieces.
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    // The first byte is taken unchecked, so the loop moves on by at least one byte even if the
    // text starts with a stray continuation byte. For "aé" (three bytes) the ranges are 0..1 and
    // 1..3.
    std::size_t j = i + 1;
    while (j < s.size() && plv_base::utf8::is_continuation(s[j])) ++j;
    out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// Expects exactly one character as chars_of cuts it: a single byte is tested directly, a longer
// sequence must equal a table entry as a whole.
bool unicode_space(std::string_view ch) {
  if (ch.size() == 1) {
    const char c = ch[0];
    return c == ' ' || (c >= '\t' && c <= '\r');
  }
  static constexpr std::string_view kSpaces[] = {
      "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
      "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
      "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
      "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
  for (auto sp : kSpaces) {
    if (ch == sp) return true;
  }
  return false;
}

// Works on the half-open character range [s, e). Both loops stop when the ends meet, so a stretch
// of nothing but spaces gives an empty string. Spaces inside the text are kept.
std::string join_trimmed(const std::vector<std::string_view>& chars, std::size_t s, std::size_t e) {
  while (s < e && unicode_space(chars[s])) ++s;
  while (e > s && unicode_space(chars[e - 1])) --e;
  std::string out;
  for (std::size_t i = s; i < e; ++i) out += chars[i];
  return out;
}

}  // namespace

std::vector<std::string> split_delimited(std::string_view text,
                                         const std::vector<std::string>& delimiters,
                                         bool treat_consecutive, std::string_view qualifier) {
  // A text with n separating delimiters gives n + 1 pieces, so an empty text gives one empty
  // piece. With "," and a double quote as qualifier, a,"b,c",d gives a then b,c then d.
  std::vector<std::string> out;
  std::string piece;
  // `quoted` means the scan is inside a qualified part. `after` means a delimiter was the last
  // thing seen, with no character added since. It starts false, so a leading delimiter still
  // yields an empty first piece even when runs are merged: ",,a" gives "" and "a".
  bool quoted = false, after = false;
  const auto chars = chars_of(text);
  // Delimiters are compared with one whole character at a time, so a delimiter string of several
  // characters would match nothing. text_to_columns cuts each one down to its first character for
  // this reason.
  auto is_delim = [&](std::string_view ch) {
    for (const auto& d : delimiters) {
      if (d == ch) return true;
    }
    return false;
  };
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const std::string_view ch = chars[i];
    const bool q = !qualifier.empty() && ch == qualifier;
    if (quoted) {
      if (q) {
        // A doubled qualifier inside a qualified part stands for one literal qualifier: "a""b"
        // gives a"b. The second one is skipped, or it would end the part on the next round.
        if (i + 1 < chars.size() && chars[i + 1] == qualifier) {
          piece += ch;
          ++i;
        } else {
          quoted = false;
        }
        continue;
      }
      piece += ch;
      after = false;
      continue;
    }
    // A qualifier opens a qualified part in the middle of a piece too, so ab"c,d" is the one piece
    // abc,d. Without a closing qualifier the part runs to the end of the text, delimiters
    // included.
    if (q) {
      quoted = true;
      continue;
    }
    if (is_delim(ch)) {
      if (!(treat_consecutive && after)) {
        // A moved-from string holds an unspecified value, so it is cleared before the next piece
        // is built in it.
        out.push_back(std::move(piece));
        piece.clear();
      }
      after = true;
      continue;
    }
    piece += ch;
    after = false;
  }
  // The last piece has no delimiter after it and is added here, empty if the text ended in one:
  // "a," gives "a" and "".
  out.push_back(std::move(piece));
  return out;
}

namespace {

// The shown texts of a block's key cells as small numbers: equal numbers for texts equal
// apart from case.
class KeyIds {
 public:
  // Both arguments are held by reference and must outlive this object.
  KeyIds(const Workbook& workbook, const RowCells& cells) : wb_(workbook), cells_(cells) {}

  std::uint32_t id(std::uint32_t row, std::uint32_t col) {
    static const Value kEmpty;
    const Value* found = cells_.value(row, col);
    const Value& v = found != nullptr ? *found : kEmpty;
    const auto style = cells_.style(row, col);
    // The style belongs to the memo key because its number format shapes the shown text: the same
    // number under two formats can show as two texts and so get two ids.
    return memo_.get(style, v, [&] {
      const auto lower = cellwright_functions::criteria::lower_chars(
          display::value_text_as(wb_, v, wb_.styles.get(style).num_fmt.text()));
      // The size is read before the insertion, so a new text takes the next free number and a
      // known one keeps its own: "Apple", "pear", "APPLE" give 0, 1, 0.
      return ids_
          .try_emplace(std::u32string(lower.begin(), lower.end()),
                       static_cast<std::uint32_t>(ids_.size()))
          .first->second;
    });
  }

 private:
  const Workbook& wb_;
  const RowCells& cells_;
  ValueMemo<std::uint32_t> memo_;
  std::unordered_map<std::u32string, std::uint32_t> ids_;
};

// The lines of `ids` (`width` numbers each) that repeat an earlier line: an open-addressing
// set of line numbers, hashed on their numbers.
std::vector<bool> repeated_lines(const std::vector<std::uint32_t>& ids, std::size_t lines,
                                 std::size_t width) {
  std::vector<bool> repeated(lines, false);
  // A power of two lets `& (cap - 1)` stand in for a modulo. Being at least twice the line count,
  // the table always has a free slot, which is what ends the probing loop below. Ten lines need 20
  // slots and get 32.
  std::size_t cap = 16;
  while (cap < lines * 2) cap <<= 1;
  std::vector<std::uint32_t> slots(cap, 0);  // line + 1; 0 is free
  for (std::size_t i = 0; i < lines; ++i) {
    const std::uint32_t* line = ids.data() + i * width;
    std::uint64_t h = 0x84222325CBF29CE4ull;
    for (std::size_t k = 0; k < width; ++k) h = (h ^ line[k]) * 0x100000001B3ull;
    // Only the low bits choose the slot, so higher bits are folded into them first. The hash
    // merely picks where probing starts; equality is decided on the numbers themselves.
    h ^= h >> 29;
    for (std::size_t s = static_cast<std::size_t>(h) & (cap - 1);; s = (s + 1) & (cap - 1)) {
      // Reaching a free slot proves that no earlier line is equal, so this line is a first
      // occurrence and is stored for later ones to meet.
      if (slots[s] == 0) {
        slots[s] = static_cast<std::uint32_t>(i + 1);
        break;
      }
      const std::uint32_t* other = ids.data() + std::size_t{slots[s] - 1} * width;
      if (std::equal(line, line + width, other)) {
        repeated[i] = true;
        break;
      }
    }
  }
  return repeated;
}

}  // namespace

Result remove_duplicates(Session& session, const Json& params) {
  auto range_r = data_range(session, params);
  if (auto* e = std::get_if<EngineError>(&range_r)) return *e;
  RangeRef block = std::get<RangeRef>(range_r);
  DocState* doc = session.active_doc();
  const std::size_t si = doc->workbook->active_sheet;
  // The old state is still read after the sheet starts to change: rows move up over places whose
  // former contents may already be gone from the new sheet.
  const Snapshot before_wb = doc->workbook;
  const Sheet& before = *before_wb->sheet(si);
  if (auto used = before.used_range()) {
    // Clipping keeps a selection of whole columns from walking every row of the sheet. A block
    // that misses the used range stays as it is.
    if (auto i = block.intersection(*used)) block = *i;
  }
  const bool header =
      bool_param(params, "header").value_or(guess_header(*before_wb, before, block));
  std::vector<std::uint32_t> cols;
  if (const Json* list = member(params, "columns"); list != nullptr && list->is_array()) {
    for (const auto& e : *list) {
      if (auto c = col_param(&e, block.start.col); c && *c < kColCount) cols.push_back(*c);
    }
  } else {
    for (std::uint32_t c = block.start.col; c <= block.end.col; ++c) cols.push_back(c);
  }
  // Computed in 64 bits and compared before narrowing. A block that is only its header, say row 5
  // to row 5, gives first = 6 and ends here with nothing removed.
  const std::uint64_t first = std::uint64_t{block.start.row} + (header ? 1 : 0);
  if (first > block.end.row) return Json{{"removed", 0}, {"remaining", 0}};
  const std::uint32_t first_row = static_cast<std::uint32_t>(first);
  const RangeRef data({first_row, block.start.col}, {block.end.row, block.end.col});
  std::uint64_t removed = 0;
  const std::size_t total = std::size_t{block.end.row} - first_row + 1;
  Result r = transact(session, [&](Ctx& ctx) -> Result {
    const RowCells stored(before, first_row, block.end.row);
    KeyIds key_ids(*before_wb, stored);
    // One flat table, row after row: key column k of data row i sits at i * cols.size() + k, the
    // layout repeated_lines expects.
    std::vector<std::uint32_t> ids(total * cols.size());
    for (std::size_t i = 0; i < total; ++i) {
      const auto row_no = first_row + static_cast<std::uint32_t>(i);
      for (std::size_t k = 0; k < cols.size(); ++k)
        ids[i * cols.size() + k] = key_ids.id(row_no, cols[k]);
    }
    const std::vector<bool> repeated = repeated_lines(ids, total, cols.size());
    // Offsets from first_row in ascending order, so kept[k] >= k and rows only ever move up. If
    // the third of four rows repeats an earlier one, kept is {0, 1, 3} and one row is removed.
    std::vector<std::uint32_t> kept;
    for (std::size_t i = 0; i < total; ++i) {
      if (!repeated[i]) kept.push_back(static_cast<std::uint32_t>(i));
    }
    removed = total - kept.size();
    // Leaves before sheet_mut is called, so a block without duplicates is not touched.
    if (removed == 0) return Json();
    auto s = ctx.sheet_mut(si);
    if (auto* e = std::get_if<EngineError>(&s)) return *e;
    Sheet& sheet = *std::get<Sheet*>(s);
    std::vector<std::pair<CellRef, std::shared_ptr<const cellwright_model::cell::CellPicture>>>
        pictures;
    // Pictures are keyed by cell and do not travel with the cell store, so they are collected
    // under their new positions before the old entries are cleared.
    for (std::size_t k = 0; k < kept.size() && !before.cell_pictures.empty(); ++k) {
      for (std::uint32_t c = block.start.col; c <= block.end.col; ++c) {
        auto it = before.cell_pictures.find(CellRef(first_row + kept[k], c));
        if (it != before.cell_pictures.end())
          pictures.emplace_back(CellRef(first_row + static_cast<std::uint32_t>(k), c), it->second);
      }
    }
    // Rows whose cells all lie inside the block move as whole rows of the store; otherwise
    // the block's cells are taken out and put back row by row.
    const bool whole_rows =
        rows_within(before.cells, first_row, block.end.row, block.start.col, block.end.col);
    if (whole_rows) {
      sheet.cells.gather_rows(first_row, block.end.row, kept);
      for (auto it = sheet.cell_pictures.begin(); it != sheet.cell_pictures.end();) {
        it = data.contains(it->first) ? sheet.cell_pictures.erase(it) : std::next(it);
      }
    } else {
      sheet.take_cells(data);
    }
    // After gather_rows the cells are already in place and only formulas whose row moved need
    // rewriting. After take_cells the block is empty, so each kept cell must be set again.
    for (std::size_t k = 0; k < kept.size(); ++k) {
      const auto* src = stored.row(first_row + kept[k]);
      if (src == nullptr) continue;
      const std::uint32_t dst = first_row + static_cast<std::uint32_t>(k);
      // Relative references follow the row, as a sort moves them.
      const std::int64_t offset = std::int64_t{dst} - (first_row + kept[k]);
      const std::uint32_t lo = src->lower_bound(block.start.col);
      // The range lo..hi is half-open, hence the column after the last one as upper bound. Cells
      // outside the block's columns are left where they are.
      const std::uint32_t hi = src->lower_bound(std::uint64_t{block.end.col} + 1);
      for (std::uint32_t i = lo; i < hi; ++i) {
        const Cell& cell = src->cell_at(i);
        if (whole_rows && (!cell.formula || offset == 0)) continue;
        Cell moved = cell;
        // The offset is destination minus source row, so a formula going from row 9 to row 7
        // shifts by -2. Columns do not move.
        shift_formula(moved, offset, 0);
        sheet.cells.set(dst, src->col_at(i), std::move(moved));
      }
    }
    for (auto& [at, pic] : pictures) sheet.cell_pictures[at] = pic;
    // The whole data block is reported, since the rows at its bottom have been emptied as well.
    ctx.blocks.push_back(ChangedBlock{si, data});
    return Json();
  });
  if (auto* e = std::get_if<EngineError>(&r)) return *e;
  return Json{{"removed", removed}, {"remaining", total - removed}};
}

// All texts are read and split before anything is written. The destination defaults to the block's
// first cell, so writing usually overwrites the source.
Result text_to_columns(Session& session, const Json& params) {
  auto si_r = target_sheet(session, params);
  if (auto* e = std::get_if<EngineError>(&si_r)) return *e;
  const std::size_t si = std::get<std::size_t>(si_r);
  auto range_r = target_range(session, params);
  if (auto* e = std::get_if<EngineError>(&range_r)) return *e;
  const RangeRef block = std::get<RangeRef>(range_r);
  std::vector<std::string> delimiters;
  if (const Json* d = member(params, "delimiters"); d != nullptr && d->is_array()) {
    for (const auto& e : *d) {
      // Only the first character of each entry counts. Empty entries are dropped here because
      // front() needs at least one character.
      if (e.is_string() && !e.get_ref<const std::string&>().empty())
        delimiters.emplace_back(chars_of(e.get_ref<const std::string&>()).front());
    }
  } else {
    // Tab is the fallback only when no array is given; an empty array means no delimiter from the
    // list.
    delimiters.emplace_back("\t");
  }
  if (auto o = str_param(params, "other"); o && !o->empty())
    delimiters.emplace_back(chars_of(*o).front());
  // The numbers are used as cut positions counted in characters from the start of the text, not as
  // the width of each field.
  std::optional<std::vector<std::uint64_t>> widths;
  if (const Json* w = member(params, "fixedWidths"); w != nullptr && w->is_array()) {
    widths.emplace();
    for (const auto& e : *w) {
      if (e.is_number_unsigned()) widths->push_back(e.get<std::uint64_t>());
    }
  }
  const bool consecutive = bool_param(params, "treatConsecutive").value_or(false);
  std::string qualifier = "\"";
  if (auto q = str_param(params, "textQualifier"))
    qualifier = q->empty() ? std::string() : std::string(chars_of(*q).front());
  auto dest_r = cell_param_on(session, params, "destination", si);
  if (auto* e = std::get_if<EngineError>(&dest_r)) return *e;
  const CellRef dest = std::get<std::optional<CellRef>>(dest_r).value_or(block.start);
  const DocState* doc = session.active_doc();
  const Sheet* before = doc->workbook->sheet(si);
  if (before == nullptr) return EngineError::failed("no such sheet");

  std::vector<std::vector<std::string>> rows;
  for (std::uint32_t row = block.start.row; row <= block.end.row; ++row) {
    const std::string text = before->value(row, block.start.col).display();
    if (widths) {
      const auto chars = chars_of(text);
      const std::size_t len = chars.size();
      // For positions 3 and 7 a ten-character text is cut as 0..3, 3..7, 7..10. Positions at or
      // past the end are dropped, so a five-character text gives just 0..3 and 3..5.
      std::vector<std::size_t> bounds{0};
      for (auto w : *widths) {
        if (w < len) bounds.push_back(static_cast<std::size_t>(w));
      }
      bounds.push_back(len);
      std::vector<std::string> pieces;
      for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        // Positions may come in any order. A bound below the one before it gives an empty piece
        // instead of a reversed range.
        pieces.push_back(bounds[i + 1] < bounds[i] ? std::string()
                                                   : join_trimmed(chars, bounds[i], bounds[i + 1]));
      }
      rows.push_back(std::move(pieces));
    } else {
      rows.push_back(split_delimited(text, delimiters, consecutive, qualifier));
    }
  }
  // Pieces past the sheet's last column or row would be lost without a word.
  std::size_t widest = 0;
  for (const auto& p : rows) widest = std::max(widest, p.size());
  // Positions count from zero, so a sum equal to the limit still fits. The check comes before the
  // transaction, so a split that is too wide or too long changes nothing.
  if (std::uint64_t{dest.col} + widest > kColCount ||
      std::uint64_t{dest.row} + rows.size() > kRowCount) {
    return EngineError::failed("The split text doesn't fit on the sheet at this destination.");
  }
  const std::int32_t year = edit::typed_year(session);
  return transact(session, [&](Ctx& ctx) -> Result {
    for (std::size_t n = 0; n < rows.size(); ++n) {
      for (std::size_t p = 0; p < rows[n].size(); ++p) {
        const std::uint32_t row = dest.row + static_cast<std::uint32_t>(n);
        const std::uint32_t col = dest.col + static_cast<std::uint32_t>(p);
        const std::string& piece = rows[n][p];
        auto s = ctx.sheet_mut(si);
        if (auto* e = std::get_if<EngineError>(&s)) return *e;
        Sheet& sheet = *std::get<Sheet*>(s);
        ctx.changed.push_back(Changed{si, row, col});
        // An empty piece clears the cell but keeps its formatting. The style is read before the
        // removal, as `old` points into the cell store. Style 0 needs no cell to carry it.
        if (piece.empty()) {
          const Cell* old = sheet.cells.get(row, col);
          const auto style = old != nullptr ? old->style : 0;
          sheet.remove_cell(row, col);
          if (style != 0)
            sheet.cells.set(row, col, Cell(cellwright_core::value::Value(), {}, style));
          continue;
        }
        // A piece is entered as if typed into its cell, so "=1+2" and "-A1" both become
        // formulas and an apostrophe keeps a piece as text. A formula that cannot be entered
        // stays the text it was, as a pasted one does: the split may have overwritten the
        // only other copy of it.
        auto content = edit::input_to_cell(piece, si, row, col, ctx.workbook, year);
        if (std::holds_alternative<EngineError>(content)) {
          const auto style = sheet.style_id(row, col);
          sheet.set_cell(row, col, Cell(cellwright_core::value::Value::text(piece), {}, style));
          continue;
        }
        auto cell = std::get<std::optional<Cell>>(std::move(content));
        // The sheet is asked for again because the workbook was handed to input_to_cell in
        // between.
        auto again = ctx.sheet_mut(si);
        Sheet& target = *std::get<Sheet*>(again);
        if (cell) {
          target.set_cell(row, col, std::move(*cell));
        } else {
          target.remove_cell(row, col);
        }
      }
    }
    return Json();
  });
}

}  // namespace cellwright_engine::cmd::data
