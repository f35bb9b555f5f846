// The text of one cell on a printed page: which text, its font and colour, number fitting,
// wrapping, alignment, overflow into empty neighbours, rotation, underline and strikethrough.
#include <algorithm>
#include <cmath>
#include <array>
#include <numbers>
#include <vector>

#include "cellwright_engine/display.h"
#include "cellwright_model/color.h"
#include "cellwright_numfmt/decimal.h"
#include "cellwright_numfmt/number_format.h"
#include "cmd/print/render.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::cmd::print {

namespace {

using cellwright_model::style::HAlign;
using cellwright_model::style::Underline;
using cellwright_model::style::VAlign;
using cellwright_numfmt::SectionColour;
using cellwright_pdf::Font;
using cellwright_pdf::text_width;

constexpr std::size_t kMaxLines = 2000;

std::string repeat(char c, double count) {
  const double n = std::clamp(std::floor(count), 1.0, 255.0);
  return std::string(static_cast<std::size_t>(n), c);
}

PdfColor section_color(const SectionColour& c) {
  using K = SectionColour::Kind;
  switch (c.kind) {
    case K::Blue:
      return cellwright_pdf::rgb(0, 0, 255);
    case K::Cyan:
      return cellwright_pdf::rgb(0, 255, 255);
    case K::Green:
      return cellwright_pdf::rgb(0, 128, 0);
    case K::Magenta:
      return cellwright_pdf::rgb(255, 0, 255);
    case K::Red:
      return cellwright_pdf::rgb(255, 0, 0);
    case K::White:
      return cellwright_pdf::rgb(255, 255, 255);
    case K::Yellow:
      return cellwright_pdf::rgb(255, 255, 0);
    case K::Indexed: {
      const std::uint32_t v = cellwright_model::style::format_color_rgb(c.index);
      return cellwright_pdf::rgb(static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                                 static_cast<std::uint8_t>(v));
    }
    default:
      return 0;
  }
}

}  // namespace

std::vector<std::string> wrap_lines(std::string_view text, Font font, double size,
                                    double max_width) {
  std::vector<std::string> out;
  const auto width = [&](std::string_view s) { return text_width(font, size, s); };
  const auto emit = [&](std::string line) {
    out.push_back(std::move(line));
    return out.size() > kMaxLines;
  };
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = text.find('\n', start);
    const std::string_view para =
        text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    std::string line;
    bool have = false;
    std::size_t w0 = 0;
    while (true) {
      const std::size_t sp = para.find(' ', w0);
      const std::string_view word =
          para.substr(w0, sp == std::string_view::npos ? std::string_view::npos : sp - w0);
      if (!have) {
        line = std::string(word);
        have = true;
      } else {
        std::string candidate = line + " " + std::string(word);
        if (width(candidate) <= max_width) {
          line = std::move(candidate);
        } else {
          if (emit(std::move(line))) return out;
          line = std::string(word);
        }
      }
      // A line still too wide is broken by characters.
      while (width(line) > max_width && plv_base::utf8::char_count(line) >= 2) {
        std::size_t cut = 0;
        double w = 0;
        for (std::size_t pos = 0; pos < line.size();) {
          std::size_t next = pos;
          const char32_t c = plv_base::utf8::decode(line, next);
          const double cw = size * Font::char_width(font, c) / 1000.0;
          if (pos > 0 && w + cw > max_width) break;
          w += cw;
          pos = next;
          cut = pos;
        }
        if (emit(line.substr(0, cut))) return out;
        line.erase(0, cut);
      }
      if (sp == std::string_view::npos) break;
      w0 = sp + 1;
    }
    if (emit(std::move(line))) return out;
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

bool empty_for_overflow(const Sheet& sheet, std::uint32_t row, std::uint32_t col,
                        const std::vector<RangeRef>& merged) {
  const auto* v = sheet.value_ref(row, col);
  if (v && !v->is_empty()) return false;
  for (const auto& m : merged)
    if (m.contains(cellwright_core::addr::CellRef(row, col))) return false;
  return true;
}

void print_cell_text(Surface& page, const Look& look, const Block& block, std::uint32_t row,
                     std::uint32_t col, const Rect& cell, const std::vector<RangeRef>& merged,
                     bool merged_cell) {
  const Sheet& sheet = *block.sheet;
  const Workbook& wb = *block.workbook;
  const auto* vp = sheet.value_ref(row, col);
  if (vp == nullptr || vp->is_empty() || look.hide_value) return;
  const auto& value = *vp;
  if (value.is_number() && value.as_number() == 0 && !sheet.show_zeros) return;
  // The page setup may print errors as blanks, dashes or #N/A instead of as shown.
  using cellwright_model::features::PrintErrors;
  const PrintErrors errors =
      sheet.show_formulas || !value.is_error() ? PrintErrors::Displayed : sheet.print.errors;
  if (errors == PrintErrors::Blank) return;
  const auto& st = look.style;
  const Font font = Font::for_cell(st.font.name, st.font.bold, st.font.italic);
  // s sizes the lines; a superscript or subscript font prints its glyphs at gs, smaller, with
  // their baseline moved by `rise` (as the grid draws them).
  double s = block.scale * std::clamp<double>(st.font.size, 1, 409);
  const auto place = cellwright_model::style::placement_of(st.font.vert);
  const auto gs = [&s, place] { return s * place.scale; };
  const auto rise = [&s, place] { return s * place.rise; };
  const double k = block.k;
  const double indent = 9.0 * k * st.align.indent;
  const double room = std::max(cell.w - 4 * k - indent, 0.0);
  const double zero_w = std::max(gs() * Font::char_width(font, U'0') / 1000.0, 0.1);

  const int rotation = st.align.rotation;
  // A number prints whole on one line, level or turned, or as "#" when it does not fit, as on
  // the grid: wrapping is for texts, and broken over lines a number would read as two.
  const bool wrap = st.align.wrap && !(value.is_number() && !sheet.show_formulas);
  std::string text;
  std::optional<char32_t> fill_char;
  PdfColor color = look.font_color;
  const auto formatted = display::format(value, st.num_fmt.text(), wb);
  // A rule's font colour stands for the cell's own font colour, and a format's colour section
  // wins over either, on paper as the grid draws it on screen: a page must not print in another
  // colour than the cell shows.
  if (formatted.colour && !sheet.print.black_and_white) color = section_color(*formatted.colour);
  if (sheet.show_formulas) {
    text = display::cell_text(wb, sheet, row, col);
  } else if (errors != PrintErrors::Displayed) {
    text = errors == PrintErrors::Dash ? "--" : "#N/A";
  } else if (value.is_number() && cellwright_numfmt::shows_general_fit(st.num_fmt.text())) {
    // A number turned upright runs down the cell, and a stacked one stands a figure a line:
    // the cell's height is their room, as on the grid.
    double along = room;
    if (rotation == 90 || rotation == -90) {
      along = std::max(cell.h - 4 * k, 0.0);
    } else if (rotation == 255) {
      along = std::floor(std::max(cell.h - 4 * k, 0.0) / (1.2 * s)) * zero_w;
    }
    const double n = std::max(std::floor(along / zero_w), 1.0);
    const auto fit = cellwright_numfmt::decimal::format_general_fit(
        static_cast<std::uint32_t>(std::min(n, 11.0)), value.as_number());
    text = fit ? *fit : repeat('#', n);
  } else if (formatted.fill && formatted.fill_at <= formatted.text.size() && !wrap) {
    // A format's "*c" repeats c to fill the cell, as on the grid: an accounting format's
    // currency sign stands at the cell's left edge and its number at the right.
    text = formatted.text;
    fill_char = formatted.fill;
  } else {
    text = display::value_text_as(wb, value, st.num_fmt.text());
  }

  std::vector<std::string> lines;
  if (!wrap) {
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    lines.push_back(text);
  } else if (rotation == 0 || rotation == 255) {
    lines = wrap_lines(text, font, gs(), std::max(room, s));
  } else if (rotation == 90 || rotation == -90) {
    lines = wrap_lines(text, font, gs(), std::max(cell.h - 4 * k, s));
  } else {
    std::string first = text.substr(0, text.find('\n'));
    if (!first.empty() && first.back() == '\r') first.pop_back();
    lines.push_back(std::move(first));
  }
  double width = lines.empty() ? 0 : text_width(font, gs(), lines[0]);
  if (!wrap && st.align.shrink && !fill_char && width > room && width > 0) {
    s = std::max(s * room / width, 1.0 / place.scale);
    width = text_width(font, gs(), lines[0]);
  }
  const bool fill_align = st.align.h == HAlign::Fill && !wrap && rotation == 0;
  // A date or time its format cannot show fills the cell with "#" however wide it is, as on
  // the grid.
  const bool no_date = value.is_number() && !sheet.show_formulas &&
                       text.find_first_not_of('#') == std::string::npos &&
                       display::shows_no_date(value, st.num_fmt.text(), wb);
  // What the number takes across the cell: a turned line takes its turned box's width, a
  // stacked one its widest character, so that a number turned upright in a narrow column still
  // prints.
  double across = width;
  if (rotation == 255) {
    across = 0;
    for (const char32_t c : plv_base::utf8::decode_all(lines[0]))
      across = std::max(across, gs() * Font::char_width(font, c) / 1000.0);
  } else if (rotation != 0) {
    const double a = std::clamp(rotation, -90, 90) * std::numbers::pi / 180.0;
    across = std::abs(width * std::cos(a)) + std::abs(s * std::sin(a));
  }
  if (value.is_number() && !wrap && !sheet.show_formulas && (across > room + 0.01 || no_date) &&
      !fill_align) {
    lines[0] = repeat('#', room / std::max(gs() * Font::char_width(font, U'#') / 1000.0, 0.1));
    width = text_width(font, gs(), lines[0]);
  } else if (fill_char) {
    const std::string unit = plv_base::utf8::encode(*fill_char);
    const double unit_w = std::max(text_width(font, gs(), unit), 0.1);
    const double n = std::max(std::floor((room - width) / unit_w), 0.0);
    std::string filled;
    for (double i = 0; i < std::min(n, 2000.0); ++i) filled += unit;
    lines[0].insert(formatted.fill_at, filled);
    width = text_width(font, gs(), lines[0]);
  } else if (fill_align && width > 0) {
    // Fill alignment repeats the text as often as it fits in the cell, at least once, as the
    // grid shows it.
    const double copies = std::clamp(std::floor(room / width), 1.0, 2000.0);
    std::string repeated;
    for (double i = 0; i < copies && repeated.size() < 65536; ++i) repeated += lines[0];
    lines[0] = std::move(repeated);
    width = text_width(font, gs(), lines[0]);
  }

  // A right-to-left sheet prints mirrored, as the grid shows it; a left or right alignment is
  // swapped here so that the mirror puts the text on the side of the cell it names.
  HAlign set_align = st.align.h;
  if (sheet.right_to_left && set_align == HAlign::Left) {
    set_align = HAlign::Right;
  } else if (sheet.right_to_left && set_align == HAlign::Right) {
    set_align = HAlign::Left;
  }
  HAlign align = set_align;
  switch (align) {
    case HAlign::Fill:
    case HAlign::Justify:
      align = HAlign::Left;
      break;
    case HAlign::CenterAcross:
    case HAlign::Distributed:
      align = HAlign::Center;
      break;
    case HAlign::General:
      align = value.is_number() ? HAlign::Right
              : (value.kind() == cellwright_core::value::Kind::Bool || value.is_error())
                  ? HAlign::Center
                  : HAlign::Left;
      break;
    default:
      break;
  }
  const double line_h = 1.2 * s;
  const double n = static_cast<double>(std::max<std::size_t>(lines.size(), 1));
  double first_baseline;
  switch (st.align.v) {
    case VAlign::Top:
      first_baseline = cell.y + 2 * k + 0.8 * s;
      break;
    case VAlign::Bottom:
      first_baseline = cell.y + cell.h - 2 * k - 0.22 * s - line_h * (n - 1);
      break;
    default:
      first_baseline = cell.y + (cell.h - line_h * n) / 2 + line_h / 2 + 0.33 * s;
      break;
  }

  // Centre across: the empty neighbours styled the same widen the room.
  double extension = 0;
  if (st.align.h == HAlign::CenterAcross && !merged_cell && !wrap && rotation == 0) {
    double sum = 0;
    for (std::uint32_t c = col + 1; c <= cellwright_core::addr::kMaxCol && sum < 20000; ++c) {
      if (!empty_for_overflow(sheet, row, c, merged)) break;
      if (wb.styles.get(sheet.style_id(row, c)).align.h != HAlign::CenterAcross) break;
      sum += sheet.col_width(c);
    }
    extension = k * sum;
  }
  double left = cell.x, right = cell.x + cell.w + extension;
  const bool overflows = !value.is_number() && !merged_cell && !wrap && rotation != 90 &&
                         rotation != -90 && extension == 0 && !fill_align;
  if (overflows) {
    const double needed = indent + 4 * k + width;
    if (needed > cell.w) {
      const double excess = needed - cell.w;
      // The text is clipped to the block, so the walk ends at the block's edge: what lies
      // beyond could not print, and a row of hidden columns costs no more than the block.
      const auto spread_right = [&](double want) {
        double added = 0;
        for (std::uint32_t c = col + 1; c <= block.last_col && added < want; ++c) {
          if (!empty_for_overflow(sheet, row, c, merged)) break;
          added += k * sheet.col_width(c);
          if (added > 20000) break;
        }
        right += added;
      };
      const auto spread_left = [&](double want) {
        double added = 0;
        for (std::int64_t c = static_cast<std::int64_t>(col) - 1;
             c >= std::int64_t{block.first_col} && added < want; --c) {
          if (!empty_for_overflow(sheet, row, static_cast<std::uint32_t>(c), merged)) break;
          added += k * sheet.col_width(static_cast<std::uint32_t>(c));
          if (added > 20000) break;
        }
        left -= added;
      };
      if (align == HAlign::Right) {
        spread_left(excess);
      } else if (align == HAlign::Center) {
        spread_left(excess / 2);
        spread_right(excess / 2);
      } else {
        spread_right(excess);
      }
    }
  }

  const Rect area = block.bounds();
  // A cell beside the block is printed for the part of its text that runs into it; one whose
  // text stops short of the block has nothing on this page.
  if (std::min(right, area.x + area.w) <= std::max(left, area.x)) return;
  page.save();
  const double clip_l = std::max(left, area.x);
  const double clip_r = std::min(right, area.x + area.w);
  page.clip_rect(clip_l, cell.y, clip_r - clip_l, cell.h);
  // Of a line starting at x, lw wide, the characters that start less than 1000 points right
  // of the clip's edge: a text cut by its cell still reads whole from the file, while one of
  // thousands of characters prints no more of itself than could ever be near the page. A
  // mirrored page shows the end of a text there instead; it prints whole.
  constexpr double kBeyond = 1000;
  const auto within = [&](const std::string& line, double x, double lw) -> std::string_view {
    if (x + lw <= clip_r + kBeyond || block.mirror != nullptr) return line;
    double w = 0;
    std::size_t pos = 0;
    while (pos < line.size() && x + w < clip_r + kBeyond) {
      std::size_t next = pos;
      w += gs() * Font::char_width(font, plv_base::utf8::decode(line, next)) / 1000.0;
      pos = next;
    }
    return std::string_view(line).substr(0, pos);
  };
  if (rotation == 255) {
    std::string joined;
    for (const auto& l : lines) joined += l;
    const std::u32string chars = plv_base::utf8::decode_all(joined);
    double baseline = cell.y + 2 * k + 0.8 * s;
    for (std::size_t i = 0; i < chars.size() && i < 500; ++i, baseline += line_h) {
      if (baseline > cell.y + cell.h + line_h) break;
      const std::string ch = plv_base::utf8::encode(chars[i]);
      const double cw = gs() * Font::char_width(font, chars[i]) / 1000.0;
      page.text_rotated(font, color, ch, cell.x + (cell.w - cw) / 2, baseline - rise(), gs(), 0);
    }
  } else if (rotation != 0) {
    const double a = std::clamp(rotation, -90, 90) * std::numbers::pi / 180.0;
    const double ca = std::cos(a), sa = std::sin(a);
    // Where each line starts at the cell's bottom-left (rising text) or top-left (falling
    // text), and the box the turned lines cover there.
    std::vector<std::array<double, 2>> starts;
    double min_x = HUGE_VAL, max_x = -HUGE_VAL, min_y = HUGE_VAL, max_y = -HUGE_VAL;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const double shift =
          a > 0 ? line_h * static_cast<double>(i) : line_h * (n - 1 - static_cast<double>(i));
      const double x = (a > 0 ? cell.x + 2 * k + 0.8 * s * sa : cell.x + 2 * k) + shift;
      const double y = a > 0 ? cell.y + cell.h - 2 * k : cell.y + 2 * k + 0.8 * s;
      starts.push_back({x, y});
      const double lw = text_width(font, gs(), lines[i]);
      for (const double along : {0.0, lw}) {
        for (const double across : {-0.8 * s, 0.4 * s}) {
          const double px = x + along * ca + across * sa, py = y - along * sa + across * ca;
          min_x = std::min(min_x, px);
          max_x = std::max(max_x, px);
          min_y = std::min(min_y, py);
          max_y = std::max(max_y, py);
        }
      }
    }
    // The cell's alignment moves the turned text as a whole, as the grid places it: centred
    // or against the right edge across, and at the top or in the middle of a rising text.
    double dx = indent, dy = 0;
    switch (set_align) {
      case HAlign::Center:
      case HAlign::CenterAcross:
      case HAlign::Distributed:
        dx = cell.x + cell.w / 2 - (min_x + max_x) / 2;
        break;
      case HAlign::Right:
        dx = cell.x + cell.w - 2 * k - indent - max_x;
        break;
      default:
        break;
    }
    if (st.align.v == VAlign::Top && a > 0) {
      dy = cell.y + 2 * k - min_y;
    } else if (st.align.v != VAlign::Top && st.align.v != VAlign::Bottom) {
      dy = cell.y + cell.h / 2 - (min_y + max_y) / 2;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // The rise lifts the glyphs across their own line, whichever way it runs.
      page.text_rotated(font, color, lines[i], starts[i][0] + dx - rise() * sa,
                        starts[i][1] + dy - rise() * ca, gs(), -a);
    }
  } else {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const double baseline = first_baseline + line_h * static_cast<double>(i);
      if (baseline < cell.y - line_h || baseline - s > cell.y + cell.h) continue;
      const double lw = i == 0 ? width : text_width(font, gs(), lines[i]);
      const double x = align == HAlign::Right    ? cell.x + cell.w - 2 * k - indent - lw
                       : align == HAlign::Center ? cell.x + (cell.w + extension - lw) / 2
                                                 : cell.x + 2 * k + indent;
      const double glyphs = baseline - rise();
      page.text_rotated(font, color, within(lines[i], x, lw), x, glyphs, gs(), 0);
      const double stroke = std::max(0.06 * gs(), 0.2);
      const auto rule = [&](double y, double from, double to) {
        page.stroke_line_dashed(color, {}, from, y, to, y, stroke);
      };
      const Underline u = st.font.underline;
      if (u != Underline::None) {
        // An accounting underline stands lower, clear of the descenders, and under a number
        // runs the width of the cell, as a column of figures is ruled off.
        const bool accounting =
            u == Underline::SingleAccounting || u == Underline::DoubleAccounting;
        const double y0 = glyphs + (accounting ? 0.22 : 0.12) * gs();
        const bool across = accounting && value.is_number();
        const double from = across ? cell.x + 1.5 * k : x;
        const double to = across ? std::max(cell.x + cell.w - 1.5 * k, from) : x + lw;
        rule(y0, from, to);
        if (u == Underline::Double || u == Underline::DoubleAccounting)
          rule(y0 + 0.12 * gs(), from, to);
      }
      if (st.font.strike) rule(glyphs - 0.3 * gs(), x, x + lw);
    }
  }
  page.restore();
}

RangeRef with_text_overflow(const Workbook& wb, std::size_t sheet_index, const Sheet& sheet,
                            const RangeRef& range) {
  // At 100 %: text and columns scale alike, so the columns a text reaches hardly depend on
  // the print scale (only the 2 px margins do, which are taken at their widest here).
  constexpr double k = 0.75;
  RangeRef out = range;
  const double range_left = sheet.col_left(range.start.col);
  const double range_right = sheet.col_left(range.end.col) + sheet.col_width(range.end.col);
  sheet.cells.for_each_row(range.start.row, range.end.row, [&](const auto& r) {
    for (std::uint32_t i = r.lower_bound(range.start.col); i < r.size(); ++i) {
      const std::uint32_t col = r.col_at(i);
      if (col > range.end.col) break;
      const auto& value = r.cell_at(i).value;
      if (value.is_empty() || value.is_number()) continue;
      const std::uint32_t row = r.row();
      // Whatever its font, no character is wider than its size, so a text shorter than its
      // room to the range's edges cannot reach past them and is not measured.
      const double cell_left = sheet.col_left(col);
      const double cell_right = cell_left + sheet.col_width(col);
      const auto& base = wb.styles.get(r.cell_at(i).style);
      const double size = std::clamp<double>(base.font.size, 1, 409);
      const auto chars = static_cast<double>(value.is_text() ? value.as_text().size() : 8);
      const double longest = chars * size + 4 * k + 9 * k * base.align.indent;
      if (longest <= k * std::min(range_right - cell_left, cell_right - range_left)) continue;
      // Nor is one hemmed in by values on both sides, as in the columns of a full table.
      const auto open = [&](std::int64_t c) {
        return c >= 0 && c <= std::int64_t{cellwright_core::addr::kMaxCol} &&
               empty_for_overflow(sheet, row, static_cast<std::uint32_t>(c), sheet.merges);
      };
      if (!open(std::int64_t{col} - 1) && !open(std::int64_t{col} + 1)) continue;
      if (sheet.merge_at(row, col) != nullptr) continue;
      const Look look = cell_look(wb, sheet_index, sheet, row, col, nullptr);
      const auto& st = look.style;
      if (st.align.wrap || st.align.rotation != 0 || sheet.show_formulas) continue;
      bool right = false, left = false;
      switch (st.align.h) {
        case HAlign::General:
          right = !value.is_error() && value.kind() != cellwright_core::value::Kind::Bool;
          left = !right;
          break;
        case HAlign::Left:
        case HAlign::Justify:
          right = true;
          break;
        case HAlign::Right:
          left = true;
          break;
        case HAlign::Center:
        case HAlign::Distributed:
          left = right = true;
          break;
        default:
          break;
      }
      if (!left && !right) continue;
      const Font font = Font::for_cell(st.font.name, st.font.bold, st.font.italic);
      std::string text = display::value_text_as(wb, value, st.num_fmt.text());
      std::replace(text.begin(), text.end(), '\r', ' ');
      std::replace(text.begin(), text.end(), '\n', ' ');
      const double s = std::clamp<double>(st.font.size, 1, 409);
      const double excess =
          9 * k * st.align.indent + 4 * k + text_width(font, s, text) - k * sheet.col_width(col);
      if (excess <= 0) continue;
      const double want = left && right ? excess / 2 : excess;
      if (right) {
        double added = 0;
        for (std::uint32_t c = col + 1; c <= cellwright_core::addr::kMaxCol && added < want; ++c) {
          if (!empty_for_overflow(sheet, row, c, sheet.merges)) break;
          added += k * sheet.col_width(c);
          out.end.col = std::max(out.end.col, c);
          if (added > 20000) break;
        }
      }
      if (left) {
        double added = 0;
        for (std::int64_t c = std::int64_t{col} - 1; c >= 0 && added < want; --c) {
          const auto at = static_cast<std::uint32_t>(c);
          if (!empty_for_overflow(sheet, row, at, sheet.merges)) break;
          added += k * sheet.col_width(at);
          out.start.col = std::min(out.start.col, at);
          if (added > 20000) break;
        }
      }
    }
  });
  return out;
}

}  // namespace cellwright_engine::cmd::print
