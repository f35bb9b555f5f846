/*
 * Renders a range of cells as an HTML table for the clipboard, or gives no value when the result
 * would be too large. For a shown cell, range_html takes the display text, lets CellDir::of choose
 * a direction from it, has html_cell_css turn the style into CSS, and escapes the text. The pieces
 * gather in a ClipboardHtml buffer, which refuses text from the moment its limit would be passed.
 * CellDir and html_cell_css also serve the web page export in to_html.
 */
#include "cellwright_engine/io/clipboard_html.h"

#include "cellwright_engine/display.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::io {

namespace {

using cellwright_core::addr::RangeRef;

// Covers Hebrew, Arabic and the blocks between and after them, then their presentation forms:
// U+05D0 is in, a Latin letter is out.
bool right_to_left_script(char32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
         (c >= 0xFE70 && c <= 0xFEFF);
}

// Going byte by byte keeps UTF-8 intact, because the bytes of a multi-byte character are 0x80 or
// above and match no case here.
void escape_into(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\n': out += "<br>"; break;
      case '\r':
        out += "<br>";
        // CR LF is one line break, so the LF is stepped over; a lone CR or a lone LF still gives a
        // break of its own.
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        break;
      default: out.push_back(c);
    }
  }
}

bool hidden_row(const cellwright_model::sheet::Sheet& sheet, std::uint32_t row) {
  // A row with no entry of its own counts as shown.
  auto it = sheet.rows.find(row);
  return it != sheet.rows.end() && it->second.hidden;
}

}  // namespace

// Numbers are settled first and without looking at the text: they are pinned left to right in a
// right-to-left sheet and left unmarked elsewhere. Other cells are marked auto if the sheet runs
// right to left or if a single right-to-left character occurs in the text.
CellDir CellDir::of(const cellwright_model::sheet::Sheet& sheet, std::uint32_t row,
                    std::uint32_t col, std::string_view text) {
  if (sheet.value(row, col).is_number()) return CellDir{sheet.right_to_left ? LtrDir : NoDir};
  if (sheet.right_to_left) return CellDir{AutoDir};
  // The loop has no step of its own: decode moves i past the character it reads.
  for (std::size_t i = 0; i < text.size();) {
    if (right_to_left_script(plv_base::utf8::decode(text, i))) return CellDir{AutoDir};
  }
  return CellDir{NoDir};
}

// The leading space lets the result follow the closing quote of the style attribute directly; no
// direction gives an empty view.
std::string_view CellDir::attribute() const {
  switch (kind) {
    case AutoDir: return " dir=\"auto\"";
    case LtrDir: return " dir=\"ltr\"";
    case NoDir: break;
  }
  return {};
}

bool ClipboardHtml::append(std::string_view text) {
  // A failure lasts: later calls fail too, so range_html can ignore the result of its first
  // appends and still learn of it from a later one. Text that brings the size exactly to the limit
  // is accepted.
  if (failed_) return false;
  if (out_.size() + text.size() > kClipboardHtmlLimit) {
    failed_ = true;
    out_.clear();
    return false;
  }
  out_ += text;
  return true;
}

std::string html_cell_css(const cellwright_model::workbook::Workbook& workbook,
                          const cellwright_model::sheet::Sheet& sheet, std::uint32_t row,
                          std::uint32_t col, CellDir dir) {
  using cellwright_model::style::HAlign;
  const auto& style = workbook.styles.get(sheet.style_id(row, col));
  std::string css;
  if (style.font.bold) css += "font-weight:bold;";
  if (style.font.italic) css += "font-style:italic;";
  if (auto hex = style.font.color.hex(workbook.theme)) css += "color:" + *hex + ";";
  if (style.fill.pattern != cellwright_model::style::PatternType::None) {
    if (auto hex = style.fill.fg.hex(workbook.theme)) css += "background:" + *hex + ";";
  }
  switch (style.align.h) {
    case HAlign::Left: css += "text-align:left;"; break;
    case HAlign::Center: css += "text-align:center;"; break;
    case HAlign::Right: css += "text-align:right;"; break;
    // With no explicit side, numbers go right, or left in a right-to-left sheet. Text marked auto
    // gets no text-align, so the direction the browser finds decides its side.
    default:
      if (sheet.value(row, col).is_number()) {
        css += sheet.right_to_left ? "text-align:left;" : "text-align:right;";
      } else if (dir.kind != CellDir::AutoDir) {
        css += "text-align:left;";
      }
  }
  return css;
}

std::optional<std::string> range_html(const cellwright_model::workbook::Workbook& workbook,
                                      std::size_t sheet_index, const RangeRef& range,
                                      std::size_t text_length) {
  // The cheap bounds come before any cell is visited, so an oversized request costs no walk.
  if (text_length > kClipboardHtmlLimit) return std::nullopt;
  const RangeRef r = display::clipboard_range(range);
  const std::uint64_t cells = r.cell_count();
  if (cells > kClipboardHtmlCells) return std::nullopt;
  const auto* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr) return std::nullopt;
  ClipboardHtml out;
  out.append("<table");
  if (sheet->right_to_left) out.append(" dir=\"rtl\"");
  out.append(
      " style=\"border-collapse:collapse;font-family:Calibri,Carlito,Arial,sans-serif;"
      "font-size:11pt\">");
  std::string cell;
  // The end is tested after the body rather than in the loop head, so an end index at the top of
  // the 32-bit range could not wrap round and loop for ever.
  for (std::uint32_t row = r.start.row;; ++row) {
    if (!hidden_row(*sheet, row)) {
      out.append("<tr>");
      for (std::uint32_t col = r.start.col;; ++col) {
        std::string spans;
        bool skip = false;
        if (const RangeRef* m = sheet->merge_at(row, col)) {
          const auto clipped = m->intersection(r);
          // The clipped area is written once: at its first shown row and its first column.
          std::optional<std::uint32_t> first_shown;
          std::uint32_t shown = 0;
          if (clipped) {
            // Hidden rows write no tr, so the rowspan may count shown rows only. For a merge over
            // rows 2 to 5 clipped to 3 to 5 with row 3 hidden, first_shown is 4 and, at row 4,
            // shown is 2.
            for (std::uint32_t rr = clipped->start.row;; ++rr) {
              if (!hidden_row(*sheet, rr)) {
                if (!first_shown) first_shown = rr;
                if (rr >= row) ++shown;
              }
              if (rr == clipped->end.row) break;
            }
          }
          if (!clipped || first_shown != row || col != clipped->start.col) {
            skip = true;
          } else {
            spans = " rowspan=\"" + std::to_string(shown) + "\" colspan=\"" +
                    std::to_string(clipped->end.col - col + 1) + "\"";
          }
        }
        if (!skip) {
          const std::string text = display::cell_text(workbook, *sheet, row, col);
          const CellDir dir = CellDir::of(*sheet, row, col, text);
          cell.assign("<td style=\"border:1px solid #d4d4d4;padding:2px 4px;white-space:pre-wrap;");
          cell += html_cell_css(workbook, *sheet, row, col, dir);
          cell += '"';
          cell += dir.attribute();
          cell += spans;
          cell += '>';
          escape_into(cell, text);
          cell += "</td>";
          // A cell is built whole before it is appended, so the limit is checked once a cell and
          // no half cell is left in the buffer.
          if (!out.append(cell)) return std::nullopt;
        }
        if (col == r.end.col) break;
      }
      if (!out.append("</tr>")) return std::nullopt;
    }
    if (row == r.end.row) break;
  }
  if (!out.append("</table>")) return std::nullopt;
  return out.take();
}

}  // namespace cellwright_engine::io
