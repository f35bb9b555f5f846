// Paste: the engine clipboard's block, or another program's text with its HTML flavour.
#include <algorithm>

#include "cmd/edit/paste.h"
#include "cmd/params.h"
#include "cmd/sheet/sheet.h"

namespace cellwright_engine::cmd::edit {

using cellwright_core::addr::CellRef;
using cellwright_core::addr::kMaxCol;
using cellwright_core::addr::kMaxRow;
using cellwright_core::value::Value;
using cellwright_model::cell::Cell;

namespace {

// Line ends at the end are ignored when pasted text is compared with the engine's own clipboard,
// as one may come back with a final line break more or less.
std::string_view without_line_ends(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

}  // namespace

// Tabs part fields and line breaks part rows, except inside quotes, where a doubled quote stands
// for one. The limit counts fields over the whole text; going past it gives no value, not a
// shortened table.
std::optional<std::vector<std::vector<std::string>>> split_paste_text_bounded(
    std::string_view text, std::size_t max_fields) {
  std::vector<std::vector<std::string>> lines;
  std::vector<std::string> line;
  std::string field;
  std::size_t fields = 0;
  // A quote opens a quoted field only as its first character, so 5" in the middle of a field stays
  // as typed.
  bool at_field_start = true;
  bool quoted = false;
  const auto end_field = [&]() {
    if (++fields > max_fields) return false;
    line.push_back(std::move(field));
    // A moved-from string has no defined content, so it is cleared before the next field is
    // gathered; the same goes for `line` below.
    field.clear();
    at_field_start = true;
    return true;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          field.push_back('"');
          ++i;
        } else {
          quoted = false;
        }
      } else {
        field.push_back(c);
      }
      continue;
    }
    // Dropped outside quotes, so both common line endings split alike; inside quotes it is kept.
    if (c == '\r') continue;
    if (c == '"' && at_field_start) {
      quoted = true;
      at_field_start = false;
      continue;
    }
    at_field_start = false;
    if (c == '\t') {
      if (!end_field()) return std::nullopt;
    } else if (c == '\n') {
      if (!end_field()) return std::nullopt;
      lines.push_back(std::move(line));
      line.clear();
    } else {
      field.push_back(c);
    }
  }
  // Takes the last row when the text does not end in a line break. One final line break adds no
  // empty row, and empty text gives no rows at all.
  if (!field.empty() || !line.empty()) {
    if (!end_field()) return std::nullopt;
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::vector<std::string>> split_paste_text(std::string_view text) {
  // Each field but the last uses up a character, so this limit cannot be passed and the result is
  // there to dereference.
  return *split_paste_text_bounded(text, SIZE_MAX);
}

// Another program's HTML may carry the number behind a text that was not recognised as one. It is
// used only for a cell that came out as text, has no formula and is not formatted as text.
void numeric_from_html(Cell& cell, std::string_view field, const clip_html::HtmlCell* html,
                       Workbook& workbook) {
  if (html == nullptr || !html->has_number) return;
  if (cell.formula || !cell.value.is_text()) return;
  const std::string& code = workbook.styles.get(cell.style).num_fmt.text();
  if (code == "@") return;
  // The two flavours must show the same content at this position; if they differ, the number may
  // belong to another cell.
  if (clip_html::normalized(html->text) != clip_html::normalized(field)) return;
  // Comparing with zero also catches a negative zero and stores a plain one.
  const double x = html->number == 0 ? 0.0 : html->number;
  cell.value = Value::number(x);
  if (code == "General") {
    if (auto fmt = clip_html::format_for(field, x)) {
      cell.style = workbook.styles.derive(cell.style, [&](auto& s) {
        s.num_fmt = cellwright_model::style::NumFmtCode(*fmt);
      });
    }
  }
}

// Without text, or with text equal to what the engine itself last put on the clipboard, the
// engine's own block is pasted through paste_special_as. Other text is split into fields, and each
// is entered as if typed.
Result paste(Session& session, const Json& params) {
  const auto text = str_param(params, "text");
  if (!text) {
    if (!session.clipboard) return EngineError::failed("Nothing to paste.");
  }
  if (!text || (session.clipboard && without_line_ends(*text) ==
                                         without_line_ends(session.clipboard->text))) {
    Json inner = Json::object();
    inner["what"] = "all";
    inner["at"] = params.is_object() && params.contains("at") ? params["at"] : Json();
    return paste_special_as(session, inner, "edit.paste");
  }

  auto sheet_r = target_sheet(session, params);
  if (auto* e = std::get_if<EngineError>(&sheet_r)) return *e;
  const std::size_t si = std::get<std::size_t>(sheet_r);
  auto at_r = cell_param_on(session, params, "at", si);
  if (auto* e = std::get_if<EngineError>(&at_r)) return *e;
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  // An explicit "at" wins, then the top left of the last selected range, then the active cell.
  CellRef anchor = doc->selection.active;
  if (!doc->selection.ranges.empty()) anchor = doc->selection.ranges.back().start;
  if (auto at = std::get<std::optional<CellRef>>(at_r)) anchor = *at;

  // The byte limit is tested before the text is split, so an oversized paste costs little.
  if (text->size() > kPasteTextBytes) return bad("edit.paste", std::string_view("range too large"));
  auto split = split_paste_text_bounded(*text, kPastePositions);
  if (!split) return bad("edit.paste", std::string_view("range too large"));
  const auto& lines = *split;
  // Rows may differ in length; the widest sets the width of the block.
  std::size_t widest = 0;
  for (const auto& l : lines) widest = std::max(widest, l.size());
  clip_html::Rows html;
  if (const auto h = str_param(params, "html"))
    html = clip_html::table_cells(*h, clip_html::Shape{lines.size(), widest});

  // The cells the text reaches, clamped to the sheet.
  std::optional<RangeRef> block;
  if (!lines.empty() && widest > 0) {
    const auto last_row = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::uint64_t{anchor.row} + lines.size() - 1, kMaxRow));
    const auto last_col = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::uint64_t{anchor.col} + widest - 1, kMaxCol));
    block = RangeRef(anchor, CellRef(last_row, last_col));
  }

  if (block)
    if (const auto* target = doc->workbook->sheet(si))
      if (auto refused = cmd::sheet::report_in_the_way(*target, *block, std::nullopt))
        return EngineError::failed(std::move(*refused));

  // One year for all fields, so dates without a year agree within the paste.
  const std::int32_t year = typed_year(session);
  Result r = cmd::transact(session, [&](Ctx& ctx) -> Result {
    auto s = ctx.sheet_mut(si);
    if (auto* e = std::get_if<EngineError>(&s)) return *e;
    // Text entered into a cell that a merged area covers would be kept but never shown, and
    // lost on save: such a paste is refused, as Cellwright's own paste is.
    const std::vector<RangeRef> landed_on =
        block ? merges_meeting(*std::get<Sheet*>(s), *block) : std::vector<RangeRef>();
    std::vector<CellRef> written;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // Counted in 64 bits so that a position past the sheet's edge is seen instead of wrapping.
      // Rows and columns beyond the edge are dropped, in step with the clamped block.
      const std::uint64_t row = std::uint64_t{anchor.row} + i;
      if (row > kMaxRow) break;
      for (std::size_t j = 0; j < lines[i].size(); ++j) {
        const std::uint64_t col = std::uint64_t{anchor.col} + j;
        if (col > kMaxCol) break;
        const auto rr = static_cast<std::uint32_t>(row), cc = static_cast<std::uint32_t>(col);
        const std::string& field = lines[i][j];
        auto content = input_to_cell(field, si, rr, cc, ctx.workbook, year);
        std::optional<Cell> cell;
        if (std::holds_alternative<EngineError>(content)) {
          // A field that cannot be entered (a broken formula) is kept as its text.
          cell = Cell(Value::text(field), {}, 0);
        } else {
          cell = std::get<std::optional<Cell>>(std::move(content));
        }
        Sheet& sh = *ctx.workbook.sheet_mut(si);
        if (cell) {
          // The HTML table may be smaller than the text's; a position it lacks gives null, and
          // numeric_from_html then leaves the cell alone.
          const clip_html::HtmlCell* h =
              i < html.size() && j < html[i].size() ? &html[i][j] : nullptr;
          numeric_from_html(*cell, field, h, ctx.workbook);
          sh.set_cell(rr, cc, std::move(*cell));
        } else {
          sh.remove_cell(rr, cc);
        }
        ctx.changed.push_back(Changed{si, rr, cc});
        // The positions matter only to the check on merged areas, so none are gathered when the
        // block meets no merged area.
        if (!landed_on.empty()) written.push_back(CellRef(rr, cc));
      }
    }
    // Runs after the loop because it needs both the cells written and their content. A refusal
    // leaves the transaction with an error, and the paste reports that instead of its size.
    if (auto refused = check_merged_covers(landed_on, *ctx.workbook.sheet(si), std::move(written));
        !refused.ok())
      return std::move(refused).error();
    if (block) {
      Selection sel;
      sel.ranges = {*block};
      sel.active = anchor;
      sel.anchor = anchor;
      ctx.selection = sel;
    }
    return Json();
  });
  if (auto* e = std::get_if<EngineError>(&r)) return *e;
  Json out = Json::object();
  // The size of the text's table, which can be more than was written when the sheet's edge cut the
  // block.
  out["rows"] = lines.size();
  out["cols"] = widest;
  return out;
}

}  // namespace cellwright_engine::cmd::edit
