// Sheet layouts onto PDF pages: the page loop and placement, the blocks of cells with their
// fills, gridlines and borders, the printed headings and the header and footer.
#include <algorithm>
#include <cmath>

#include "cellwright_core/cell_ref.h"
#include "cellwright_engine/tables.h"
#include "cellwright_model/pattern.h"
#include "cmd/print/render.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::cmd::print {

namespace {

using cellwright_core::addr::CellRef;
using cellwright_model::sheet::LineIndex;
using cellwright_model::style::BorderLine;
using cellwright_model::style::Borders;
using cellwright_model::style::BorderStyle;
using cellwright_pdf::Font;
using cellwright_pdf::Page;
using cellwright_pdf::PdfDoc;

constexpr PdfColor kGridColor = cellwright_pdf::rgb(0xB0, 0xB0, 0xB0);
constexpr PdfColor kHeadingFill = cellwright_pdf::rgb(0xF2, 0xF2, 0xF2);
constexpr PdfColor kHeadingStroke = cellwright_pdf::rgb(0xA0, 0xA0, 0xA0);
constexpr PdfColor kHeadingText = cellwright_pdf::rgb(0x40, 0x40, 0x40);
constexpr PdfColor kWhite = cellwright_pdf::rgb(255, 255, 255);

PdfColor pdf_rgb(const cellwright_model::style::Rgb8& c) {
  return cellwright_pdf::rgb(c.r, c.g, c.b);
}

cellwright_model::style::Rgb8 rgb8_of(PdfColor c) {
  return {static_cast<std::uint8_t>(c & 0xFF), static_cast<std::uint8_t>((c >> 8) & 0xFF),
          static_cast<std::uint8_t>((c >> 16) & 0xFF)};
}

std::vector<cellwright_pdf::Point> corners(const cellwright_model::style::PatternQuad& q) {
  return {{q.x[0], q.y[0]}, {q.x[1], q.y[1]}, {q.x[2], q.y[2]}, {q.x[3], q.y[3]}};
}

// The foreground of a hatched or dotted fill over its background, a pattern pixel as large as
// a sheet pixel on the page (0.75 pt at 100 per cent), laid from the page's corner so
// neighbours join up. A range too large for its marks keeps the background with the ink mixed.
void draw_pattern(Surface& page, const Look& look, const Rect& r, double k) {
  const auto pattern = look.style.fill.pattern;
  const auto marks = cellwright_model::style::pattern_marks(pattern, r.x, r.y, r.x + r.w, r.y + r.h,
                                                            std::max(k, 0.1));
  if (marks.empty()) {
    page.fill_rect(
        pdf_rgb(cellwright_model::style::mix(rgb8_of(*look.pattern_ink), rgb8_of(*look.fill),
                                             cellwright_model::style::pattern_coverage(pattern))),
        r.x, r.y, r.w, r.h);
    return;
  }
  page.save();
  page.clip_rect(r.x, r.y, r.w, r.h);
  for (const auto& q : marks) page.polygon(corners(q), *look.pattern_ink, std::nullopt);
  page.restore();
}

// A gradient fill in its bands, clipped to the cell.
void draw_gradient(Surface& page, const cellwright_model::style::Gradient& g,
                   const cellwright_model::style::Theme& theme, const Rect& r) {
  page.save();
  page.clip_rect(r.x, r.y, r.w, r.h);
  for (const auto& band :
       cellwright_model::style::gradient_bands(g, theme, r.x, r.y, r.x + r.w, r.y + r.h))
    page.polygon(corners(band.quad), pdf_rgb(band.color), std::nullopt);
  page.restore();
}

bool any_border(const cellwright_model::style::Borders& b) {
  for (const BorderLine* l : {&b.left, &b.right, &b.top, &b.bottom, &b.diag_down, &b.diag_up})
    if (l->style != BorderStyle::None) return true;
  return false;
}

double thin_width(double k) { return std::clamp(k, 0.25, 6.0); }
double medium_width(double k) { return std::clamp(2 * k, 0.25, 6.0); }
double thick_width(double k) { return std::clamp(3 * k, 0.25, 6.0); }
double double_width(double k) { return std::max(0.75 * k, 0.2); }

// How far a printed line of this style reaches to either side of the edge it stands on.
double border_half_width(BorderStyle style, double k) {
  switch (style) {
    case BorderStyle::None:
      return 0;
    case BorderStyle::Medium:
    case BorderStyle::MediumDashed:
    case BorderStyle::MediumDashDot:
    case BorderStyle::MediumDashDotDot:
    case BorderStyle::SlantDashDot:
      return medium_width(k) / 2;
    case BorderStyle::Thick:
      return thick_width(k) / 2;
    case BorderStyle::Double:
      return k + double_width(k) / 2;
    default:
      return thin_width(k) / 2;
  }
}

double grid_width(double scale) { return std::clamp(scale * 0.35, 0.1, 0.5); }

// Everything one sheet's pages share.
struct SheetPass {
  const Workbook& workbook;
  const Sheet& sheet;
  const SheetLayout& layout;
  LineIndex rows;
  LineIndex cols;
  std::optional<cf::CfCache> cache;
};

Block make_block(const SheetPass& s, Band rows, Band cols, double x, double y) {
  Block b;
  b.workbook = &s.workbook;
  b.sheet = &s.sheet;
  b.sheet_index = s.layout.sheet;
  b.row_index = &s.rows;
  b.col_index = &s.cols;
  b.first_row = rows.first;
  b.last_row = rows.second;
  b.first_col = cols.first;
  b.last_col = cols.second;
  b.scale = s.layout.scale;
  b.k = s.layout.scale * 0.75;
  b.xs.reserve(cols.second - cols.first + 2);
  b.xs.push_back(x);
  for (std::uint64_t c = cols.first; c <= cols.second; ++c)
    b.xs.push_back(b.xs.back() + b.k * s.sheet.col_width(static_cast<std::uint32_t>(c)));
  b.ys.reserve(rows.second - rows.first + 2);
  b.ys.push_back(y);
  for (std::uint64_t r = rows.first; r <= rows.second; ++r)
    b.ys.push_back(b.ys.back() + b.k * s.sheet.row_height(static_cast<std::uint32_t>(r)));
  return b;
}

void draw_headings(Surface& page, const Block& b, const SheetLayout& l, double x0, double y0,
                   bool letters, bool numbers) {
  const double k = b.k;
  const double size = std::max<double>(l.scale, 0.1) * 9;
  const double stroke = grid_width(l.scale);
  const Font font{0};
  const auto label = [&](const std::string& text, double cx, double baseline) {
    page.text_rotated(font, kHeadingText, text,
                      cx - cellwright_pdf::text_width(font, size, text) / 2, baseline, size, 0);
  };
  if (letters) {
    const double h = k * l.heading_height;
    for (std::uint32_t c = b.first_col; c <= b.last_col; ++c) {
      const double x = b.xs[c - b.first_col], w = b.xs[c - b.first_col + 1] - x;
      if (w <= 0) continue;
      page.fill_rect(kHeadingFill, x, y0, w, h);
      page.rect_stroke(kHeadingStroke, x, y0, w, h, stroke);
      label(cellwright_core::addr::col_to_letters(c), x + w / 2, y0 + h / 2 + 0.35 * size);
    }
  }
  if (numbers) {
    const double w = k * l.heading_width;
    for (std::uint32_t r = b.first_row; r <= b.last_row; ++r) {
      const double y = b.ys[r - b.first_row], h = b.ys[r - b.first_row + 1] - y;
      if (h <= 0) continue;
      page.fill_rect(kHeadingFill, x0, y, w, h);
      page.rect_stroke(kHeadingStroke, x0, y, w, h, stroke);
      label(std::to_string(std::uint64_t{r} + 1), x0 + w / 2, y + h / 2 + 0.35 * size);
    }
  }
}

bool is_checkbox(const Look& look) { return look.style.num_fmt.text() == "checkbox"; }

// A checkbox as the grid draws one: a square of 13.2 px, kept within the grid's 8 to 24
// screen pixels (0.75 points each on paper), centred in the cell; blue with a white check when
// checked, else white outlined in grey.
void draw_cell_checkbox(Surface& page, const Rect& cell, double k, bool checked) {
  const double side = std::clamp(13.2 * k, 8 * 0.75, 24 * 0.75);
  const double x = cell.x + (cell.w - side) / 2, y = cell.y + (cell.h - side) / 2;
  const PdfColor blue = cellwright_pdf::rgb(0x1A, 0x73, 0xE8);
  page.fill_rect(checked ? blue : kWhite, x, y, side, side);
  page.rect_stroke(checked ? blue : cellwright_pdf::rgb(0x6E, 0x6E, 0x6E), x, y, side, side, k);
  if (!checked) return;
  const double in = 1.5 * k, w = side - 2 * in;
  const auto at = [&](double fx, double fy) {
    return cellwright_pdf::Point{x + in + w * fx, y + in + w * fy};
  };
  page.polyline({at(0.2, 0.52), at(0.42, 0.74), at(0.8, 0.3)}, kWhite, {},
                std::max(1.5 * k, w * 0.12));
}

struct Considered {
  std::uint32_t row;
  std::uint32_t col;
  Look look;
  std::optional<RangeRef> merge;  // for the top-left cell of a merged range
};

void draw_block(Surface& page, SheetPass& s, const Block& b) {
  const Rect area = b.bounds();
  if (area.w <= 0 || area.h <= 0) return;
  const Sheet& sheet = s.sheet;
  const RangeRef range(CellRef(b.first_row, b.first_col), CellRef(b.last_row, b.last_col));
  std::vector<RangeRef> merged;
  for (const auto& m : sheet.merges)
    if (m.intersection(range)) merged.push_back(m);
  const auto in_merge = [&](std::uint32_t r, std::uint32_t c) {
    for (const auto& m : merged)
      if (m.contains(CellRef(r, c))) return true;
    return false;
  };
  const bool plain = sheet.cond_formats.empty();
  const auto worth = [&](std::uint32_t r, std::uint32_t c) {
    if (!plain) return true;
    const auto* v = sheet.value_ref(r, c);
    return (v && !v->is_empty()) || sheet.style_id(r, c) != 0 || sheet.table_at(r, c) != nullptr;
  };
  std::vector<CellRef> cells;
  if (range.cell_count() <= 60000) {
    for (std::uint32_t r = b.first_row; r <= b.last_row; ++r)
      for (std::uint32_t c = b.first_col; c <= b.last_col; ++c)
        if (!in_merge(r, c) && worth(r, c)) cells.emplace_back(r, c);
  } else {
    for (auto pc : sheet.cells.iter_range(range)) cells.push_back(pc.pos);
    for (auto it = sheet.cell_pictures.lower_bound(range.start); it != sheet.cell_pictures.end();
         ++it)
      if (range.contains(it->first)) cells.push_back(it->first);
    std::sort(cells.begin(), cells.end(), [](const CellRef& a, const CellRef& z) {
      return a.row != z.row ? a.row < z.row : a.col < z.col;
    });
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    std::erase_if(cells,
                  [&](const CellRef& c) { return in_merge(c.row, c.col) || !worth(c.row, c.col); });
  }
  cf::CfCache* cache = s.cache ? &*s.cache : nullptr;
  std::vector<Considered> looks;
  looks.reserve(cells.size() + merged.size());
  const auto consider = [&](std::uint32_t r, std::uint32_t c, std::optional<RangeRef> merge) {
    Look look = cell_look(s.workbook, s.layout.sheet, sheet, r, c, cache);
    const auto* v = sheet.value_ref(r, c);
    // An empty checkbox cell still prints its unchecked box.
    const bool keep = look.fill || look.has_cf || merge || (v && !v->is_empty()) ||
                      is_checkbox(look) || any_border(look.style.borders) ||
                      sheet.cell_pictures.count(CellRef(r, c));
    if (keep) looks.push_back(Considered{r, c, std::move(look), merge});
  };
  for (const auto& c : cells) consider(c.row, c.col, std::nullopt);
  for (const auto& m : merged) consider(m.start.row, m.start.col, m);
  // The texts of printed cells beside the block that run on over its empty cells, as a long
  // title runs on across the grid: the nearest value on each side of each row, its text
  // printed for the part that reaches the block.
  std::vector<Considered> incoming;
  const RangeRef& printed = s.layout.range;
  const auto beside = [&](std::uint32_t r, std::uint32_t c, const cellwright_model::cell::Cell& cell) {
    if (cell.value.is_empty()) return false;
    if (c >= printed.start.col && c <= printed.end.col && !cell.value.is_number() &&
        sheet.merge_at(r, c) == nullptr)
      incoming.push_back(Considered{r, c, cell_look(s.workbook, s.layout.sheet, sheet, r, c, cache),
                                    std::nullopt});
    return true;
  };
  for (std::uint32_t r = b.first_row; r <= b.last_row; ++r) {
    if (!(b.y(r + 1) > b.y(r))) continue;
    sheet.cells.for_each_row(r, r, [&](const auto& row) {
      for (std::uint32_t i = row.lower_bound(b.first_col); i > 0; --i)
        if (beside(r, row.col_at(i - 1), row.cell_at(i - 1))) break;
      for (std::uint32_t i = row.lower_bound(std::uint64_t{b.last_col} + 1); i < row.size(); ++i)
        if (beside(r, row.col_at(i), row.cell_at(i))) break;
    });
  }

  page.save();
  page.clip_rect(area.x, area.y, area.w, area.h);
  // Draft quality leaves the gridlines (and the sheet's objects) off the page.
  const bool grid = s.layout.settings.gridlines && !s.layout.settings.draft;
  const double gw = grid_width(s.layout.scale);
  if (grid) {
    for (const double x : b.xs)
      page.stroke_line_dashed(kGridColor, {}, x, area.y, x, area.y + area.h, gw);
    for (const double y : b.ys)
      page.stroke_line_dashed(kGridColor, {}, area.x, y, area.x + area.w, y, gw);
  }
  const auto rect_of = [&](const Considered& c) {
    if (c.merge) return b.rect(*c.merge);
    return b.rect(RangeRef::single(CellRef(c.row, c.col)));
  };
  const double k = b.k;
  for (const auto& c : looks) {
    const Rect r = rect_of(c);
    if (r.w <= 0 || r.h <= 0) continue;
    if (c.look.fill) {
      page.fill_rect(*c.look.fill, r.x, r.y, r.w, r.h);
      if (c.look.pattern_ink) draw_pattern(page, c.look, r, k);
      if (c.look.gradient) draw_gradient(page, *c.look.style.fill.gradient, s.workbook.theme, r);
      if (c.merge && grid) page.rect_stroke(kGridColor, r.x, r.y, r.w, r.h, gw);
    } else if (c.merge && grid) {
      page.fill_rect(kWhite, r.x, r.y, r.w, r.h);
      page.rect_stroke(kGridColor, r.x, r.y, r.w, r.h, gw);
    }
    if (c.look.data_bar) {
      const auto& bar = *c.look.data_bar;
      const double fraction = std::clamp<double>(bar.length, 0, 1);
      const double bx = r.x + 1.5 * k, by = r.y + 1.5 * k;
      const double bw = std::max((r.w - 3 * k) * fraction, 0.0), bh = std::max(r.h - 3 * k, 0.0);
      if (!bar.gradient) {
        page.fill_rect(pdf_rgb(bar.color), bx, by, bw, bh);
      } else if (bw > 0 && bh > 0) {
        // As the grid draws a gradient bar: eight bands fading to a quarter of the colour on
        // white at the bar's end, inside an outline of the colour.
        const auto pale = [](std::uint8_t v) { return (v + 3.0 * 255) / 4; };
        for (int i = 0; i < 8; ++i) {
          const double t = (i + 0.5) / 8;
          const auto ch = [&](std::uint8_t v) {
            return static_cast<std::uint8_t>(std::lround(v + (pale(v) - v) * t));
          };
          page.fill_rect(cellwright_pdf::rgb(ch(bar.color.r), ch(bar.color.g), ch(bar.color.b)),
                         bx + bw * i / 8, by, bw / 8, bh);
        }
        page.rect_stroke(pdf_rgb(bar.color), bx, by, bw, bh, 0.75 * k);
      }
    }
  }
  // A cell of a hidden row or column has no room on the page: its borders would stroke a line
  // where the grid shows none, and its icon or checkbox would stand over its neighbours.
  // A line along the block's own edge would be cut in half by the block's clip: it moves
  // inside by half its width, so the printed outline of a table is as heavy as its inner lines.
  const auto side = [&](const BorderLine& line, double x1, double y1, double x2, double y2) {
    const double h = border_half_width(line.style, k);
    const auto inward = [h](double v, double lo, double hi) {
      return std::abs(v - lo) < 0.001 ? v + h : std::abs(v - hi) < 0.001 ? v - h : v;
    };
    if (x1 == x2) {
      x1 = x2 = inward(x1, area.x, area.x + area.w);
    } else if (y1 == y2) {
      y1 = y2 = inward(y1, area.y, area.y + area.h);
    }
    draw_border(page, line, s.workbook, x1, y1, x2, y2, k);
  };
  const auto& wb = s.workbook;
  const auto edge = [&](std::uint32_t row, std::uint32_t col) {
    return cell_look(wb, s.layout.sheet, sheet, row, col, cache).style.borders;
  };
  // Of two lines on the edge two cells share only the one that wins is printed, as on the grid.
  const auto shown = [&](std::uint32_t row, std::uint32_t col, BorderLine Borders::*at,
                         const BorderLine& line) {
    return cellwright_model::style::side_shown(row, col, at, line, edge);
  };
  for (const auto& c : looks) {
    const Rect r = rect_of(c);
    if (r.w <= 0 || r.h <= 0) continue;
    const auto& borders = c.look.style.borders;
    if (!c.merge) {
      side(shown(c.row, c.col, &Borders::top, borders.top), r.x, r.y, r.x + r.w, r.y);
      side(shown(c.row, c.col, &Borders::bottom, borders.bottom), r.x, r.y + r.h, r.x + r.w,
           r.y + r.h);
      side(shown(c.row, c.col, &Borders::left, borders.left), r.x, r.y, r.x, r.y + r.h);
      side(shown(c.row, c.col, &Borders::right, borders.right), r.x + r.w, r.y, r.x + r.w,
           r.y + r.h);
    } else {
      // As the grid draws a merged range: each edge cell's own line along its piece of the
      // range's edge, for the cells of the range on this page.
      const RangeRef& m = *c.merge;
      for (std::uint32_t q = std::max(m.start.col, b.first_col);
           q <= std::min(m.end.col, b.last_col); ++q) {
        const double x0 = b.x(q), x1 = b.x(q + 1);
        if (!(x1 > x0)) continue;  // a hidden column
        side(shown(m.start.row, q, &Borders::top, edge(m.start.row, q).top), x0, r.y, x1, r.y);
        side(shown(m.end.row, q, &Borders::bottom, edge(m.end.row, q).bottom), x0, r.y + r.h, x1,
             r.y + r.h);
      }
      for (std::uint32_t q = std::max(m.start.row, b.first_row);
           q <= std::min(m.end.row, b.last_row); ++q) {
        const double y0 = b.y(q), y1 = b.y(q + 1);
        if (!(y1 > y0)) continue;  // a hidden row
        side(shown(q, m.start.col, &Borders::left, edge(q, m.start.col).left), r.x, y0, r.x, y1);
        side(shown(q, m.end.col, &Borders::right, edge(q, m.end.col).right), r.x + r.w, y0,
             r.x + r.w, y1);
      }
    }
    draw_border(page, borders.diag_down, wb, r.x, r.y, r.x + r.w, r.y + r.h, k);
    draw_border(page, borders.diag_up, wb, r.x, r.y + r.h, r.x + r.w, r.y, k);
  }
  for (const auto& c : looks) {
    const Rect r = rect_of(c);
    if (r.w <= 0 || r.h <= 0) continue;
    if (const auto pic = sheet.cell_pictures.find(CellRef(c.row, c.col));
        pic != sheet.cell_pictures.end()) {
      if (pic->second) draw_cell_picture(page, *pic->second, r, k);
      continue;
    }
    if (c.look.icon) draw_cell_icon(page, *c.look.icon, r, k);
    const auto* v = sheet.value_ref(c.row, c.col);
    const bool blank = v == nullptr || v->is_empty();
    if (is_checkbox(c.look) && (blank || v->is_bool())) {
      // The box stands for the value, as on the grid: no TRUE or FALSE is printed under it.
      draw_cell_checkbox(page, r, k, !blank && v->as_bool());
      continue;
    }
    if (c.look.icon) {
      // The text starts after the icon, as on the grid, so a number that no longer fits
      // shows "#" rather than printing over it.
      const Rect after{r.x + 15 * k, r.y, std::max(r.w - 15 * k, 0.0), r.h};
      print_cell_text(page, c.look, b, c.row, c.col, after, merged, c.merge.has_value());
      continue;
    }
    print_cell_text(page, c.look, b, c.row, c.col, r, merged, c.merge.has_value());
  }
  for (const auto& c : incoming) {
    // A hidden column shows none of its text.
    const Rect r = b.rect(RangeRef::single(CellRef(c.row, c.col)));
    if (r.w > 0) print_cell_text(page, c.look, b, c.row, c.col, r, merged, false);
  }
  page.restore();
}

void draw_header_footer(Surface& page, const SheetLayout& l, std::string_view header,
                        std::string_view footer, const HfContext& context) {
  for (const bool is_header : {true, false}) {
    const std::string_view text = is_header ? header : footer;
    if (text.empty()) continue;
    const auto sections = expand_header_footer(text, context);
    for (int pos = 0; pos < 3; ++pos) {
      const HfSection& sec = sections[pos];
      if (plv_base::utf8::trim_white_space(sec.text).empty()) continue;
      std::vector<std::string_view> lines;
      std::string_view rest = sec.text;
      while (lines.size() < 20) {
        const auto nl = rest.find('\n');
        lines.push_back(rest.substr(0, nl));
        if (nl == std::string_view::npos) break;
        rest.remove_prefix(nl + 1);
      }
      const double size = std::clamp<double>(sec.size.value_or(10.0f), 1, 72);
      const Font font = Font::of(Font::kHelvetica, sec.bold, sec.italic);
      const double n = static_cast<double>(lines.size());
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const double w = cellwright_pdf::text_width(font, size, lines[i]);
        const double x = pos == 0   ? l.margins[0]
                         : pos == 1 ? (l.page_width - w) / 2
                                    : l.page_width - l.margins[1] - w;
        const double y = is_header ? l.margins[4] + 0.8 * size + 1.2 * size * static_cast<double>(i)
                                   : l.page_height - l.margins[5] - 0.22 * size -
                                         1.2 * size * (n - 1 - static_cast<double>(i));
        page.text_rotated(font, 0, lines[i], x, y, size, 0);
      }
    }
  }
}

double run_size(const LineIndex& index, const std::vector<Band>& runs) {
  double sum = 0;
  for (const auto& r : runs) sum += index.start(r.second + 1) - index.start(r.first);
  return sum;
}

}  // namespace

PdfColor resolve_color(const cellwright_model::style::Color& color, const Workbook& workbook,
                       PdfColor fallback) {
  if (const auto c = color.resolve(workbook.theme)) return pdf_rgb(*c);
  return fallback;
}

PdfColor blend(std::uint32_t rgba) {
  const auto r = rgba >> 24 & 0xFF, g = rgba >> 16 & 0xFF, b = rgba >> 8 & 0xFF, a = rgba & 0xFF;
  const auto over = [a](std::uint32_t c) {
    return static_cast<std::uint8_t>((c * a + 255 * (255 - a) + 127) / 255);
  };
  return cellwright_pdf::rgb(over(r), over(g), over(b));
}

void draw_cell_icon(Surface& page, const cf::IconDrawing& icon, const Rect& cell, double k) {
  using Shape = cf::IconDrawing::Shape;
  const PdfColor col = pdf_rgb(icon.color);
  const double side = 12 * k, top = cell.y + cell.h / 2 - 6 * k;
  const double cx = cell.x + 2 * k + side / 2, cy = top + side / 2, h = 6 * k;
  using P = cellwright_pdf::Point;
  switch (icon.shape) {
    case Shape::ArrowUp:
      page.polygon({P{cx, cy - h}, P{cx + h, cy + 0.1 * h}, P{cx - h, cy + 0.1 * h}}, col, {});
      break;
    case Shape::ArrowDown:
      page.polygon({P{cx - h, cy - 0.1 * h}, P{cx + h, cy - 0.1 * h}, P{cx, cy + h}}, col, {});
      break;
    case Shape::ArrowRight:
      page.polygon({P{cx - 0.1 * h, cy - h}, P{cx + h, cy}, P{cx - 0.1 * h, cy + h}}, col, {});
      break;
    case Shape::Rating: {
      page.circle({}, cellwright_pdf::Stroke{cellwright_pdf::rgb(0xA0, 0xA0, 0xA0), static_cast<float>(k)},
                  cx, cy, h - 0.5 * k);
      const double bottom = top + side - 2 * k, height = icon.fraction * (side - 4 * k);
      page.fill_rect(cellwright_pdf::rgb(0x2B, 0x7C, 0xD3), cell.x + 4 * k, bottom - height,
                     side - 4 * k, height);
      break;
    }
    case Shape::Dot:
      page.circle(col, {}, cx, cy, h - 0.5 * k);
      break;
    case Shape::ArrowUpRight:
    case Shape::ArrowDownRight: {
      // An arrow head on a shaft turned half a right angle either way, as the grid draws it.
      const double turn = icon.shape == Shape::ArrowUpRight ? 0.7853981633974483 : 2.356194490192345;
      const double co = std::cos(turn), si = std::sin(turn);
      const auto at = [&](double x, double y) { return P{cx + x * co - y * si, cy + x * si + y * co}; };
      page.polygon({at(0, -h), at(0.65 * h, -0.05 * h), at(-0.65 * h, -0.05 * h)}, col, {});
      page.polygon({at(-0.25 * h, -0.1 * h), at(0.25 * h, -0.1 * h), at(0.25 * h, 0.9 * h),
                    at(-0.25 * h, 0.9 * h)},
                   col, {});
      break;
    }
    case Shape::Quarter: {
      const double radius = h - 0.5 * k;
      page.circle({}, cellwright_pdf::Stroke{col, static_cast<float>(k)}, cx, cy, radius - 0.5 * k);
      const int slices = static_cast<int>(std::lround(icon.fraction * 24));
      if (slices > 0) {
        std::vector<P> sector{P{cx, cy}};
        for (int i = 0; i <= slices; ++i) {
          const double a = i * 0.2617993877991494;
          sector.push_back(P{cx + radius * std::sin(a), cy - radius * std::cos(a)});
        }
        page.polygon(sector, col, {});
      }
      break;
    }
  }
}

std::vector<cellwright_pdf::Point> MirrorSurface::points(
    const std::vector<cellwright_pdf::Point>& in) const {
  std::vector<cellwright_pdf::Point> out = in;
  for (auto& p : out) p.x = px(p.x);
  return out;
}

void MirrorSurface::fill_rect(PdfColor color, double x, double y, double w, double h) {
  to_.fill_rect(color, left(x, w), y, w, h);
}

void MirrorSurface::rect_stroke(PdfColor color, double x, double y, double w, double h,
                                double line_width) {
  to_.rect_stroke(color, left(x, w), y, w, h, line_width);
}

void MirrorSurface::stroke_line_dashed(PdfColor color, const std::vector<double>& dash, double x1,
                                       double y1, double x2, double y2, double line_width) {
  to_.stroke_line_dashed(color, dash, px(x1), y1, px(x2), y2, line_width);
}

void MirrorSurface::polyline(const std::vector<cellwright_pdf::Point>& pts, PdfColor color,
                             const std::vector<double>& dash, double line_width) {
  to_.polyline(points(pts), color, dash, line_width);
}

void MirrorSurface::polygon(const std::vector<cellwright_pdf::Point>& pts,
                            std::optional<PdfColor> fill,
                            std::optional<cellwright_pdf::Stroke> stroke) {
  to_.polygon(points(pts), fill, stroke);
}

void MirrorSurface::circle(std::optional<PdfColor> fill,
                           std::optional<cellwright_pdf::Stroke> stroke, double cx, double cy,
                           double radius) {
  to_.circle(fill, stroke, px(cx), cy, radius);
}

void MirrorSurface::clip_rect(double x, double y, double w, double h) {
  to_.clip_rect(left(x, w), y, w, h);
}

void MirrorSurface::text_rotated(Font font, PdfColor color, std::string_view text, double x,
                                 double y, double size, double angle) {
  if (shift_) return to_.text_rotated(font, color, text, x + *shift_, y, size, angle);
  // The box the text covers (its baseline run and the glyphs' height over it, turned with
  // it) lands at its mirrored place, the text itself unturned.
  const double w = cellwright_pdf::text_width(font, size, text);
  const double a = std::isfinite(angle) ? angle : 0;
  const double co = std::cos(a), si = std::sin(a);
  double lo = x, hi = x;
  for (const auto& [along, up] : {std::pair{w, 0.0}, std::pair{0.0, 0.8 * size},
                                  std::pair{w, 0.8 * size}}) {
    const double cx = x + along * co + up * si;
    lo = std::min(lo, cx);
    hi = std::max(hi, cx);
  }
  to_.text_rotated(font, color, text, x + axis_ - (lo + hi), y, size, angle);
}

void MirrorSurface::image_rgba(std::string_view rgba, std::uint32_t pixel_width,
                               std::uint32_t pixel_height, double x, double y, double w, double h) {
  to_.image_rgba(rgba, pixel_width, pixel_height, left(x, w), y, w, h);
}

double Block::x(std::uint32_t col) const {
  if (col >= first_col && col - first_col < xs.size()) return xs[col - first_col];
  return xs.front() + k * (col_index->start(col) - col_index->start(first_col));
}

double Block::y(std::uint32_t row) const {
  if (row >= first_row && row - first_row < ys.size()) return ys[row - first_row];
  return ys.front() + k * (row_index->start(row) - row_index->start(first_row));
}

Rect Block::rect(const RangeRef& r) const {
  const double x0 = x(r.start.col), y0 = y(r.start.row);
  return Rect{x0, y0, x(r.end.col + 1) - x0, y(r.end.row + 1) - y0};
}

Look cell_look(const Workbook& wb, std::size_t sheet_index, const Sheet& sheet, std::uint32_t row,
               std::uint32_t col, cf::CfCache* cache) {
  Look l;
  if (const auto* t = sheet.table_at(row, col)) {
    l.style = tables::table_cell_style(wb, sheet_index, *t, row, col);
  } else {
    l.style = wb.styles.get(sheet.style_id(row, col));
  }
  std::optional<cf::CfLook> c;
  if (cache && !sheet.cond_formats.empty()) {
    c = cache->look(wb, sheet_index, row, col);
    // The cache bounds the rule work of one pass, so that painting a frame never stalls; a
    // print has no later frame to finish the cells it left pending, so it goes on with fresh
    // passes. Each pass takes a cell's rules further, and a cell has no more rules than the
    // sheet, which bounds the passes should one make no headway.
    for (std::size_t pass = 0; c && c->pending && pass <= sheet.cond_formats.size(); ++pass) {
      cache->begin_pass();
      c = cache->look(wb, sheet_index, row, col);
    }
  }
  auto& st = l.style;
  if (c) {
    l.has_cf = true;
    l.data_bar = c->data_bar;
    if (c->icon) l.icon = cf::icon_drawing(c->icon->first, c->icon->second);
    l.hide_value = c->hide_text;
    if (c->style) cf::lay_over(st, *c->style);
  }
  if (const auto f = cellwright_model::style::fill_look(st.fill, wb.theme)) {
    l.fill = pdf_rgb(f->ground);
    if (f->ink) l.pattern_ink = pdf_rgb(*f->ink);
    l.gradient = st.fill.gradient != nullptr;
  }
  if (c && c->fill) {
    l.fill = pdf_rgb(*c->fill);
    l.pattern_ink.reset();
    l.gradient = false;
  }
  l.font_color = pdf_rgb(cellwright_model::style::text_color(st.font.color, wb.theme));
  if (sheet.print.black_and_white) {
    // Printed in black and white, every cell stands on white with its text and borders black.
    l.fill.reset();
    l.font_color = cellwright_pdf::rgb(0, 0, 0);
    for (auto* line : {&st.borders.left, &st.borders.right, &st.borders.top, &st.borders.bottom,
                       &st.borders.diag_down, &st.borders.diag_up})
      line->color = cellwright_model::style::Color::rgb(0);
  }
  return l;
}

void draw_border(Surface& page, const BorderLine& border, const Workbook& workbook, double x1,
                 double y1, double x2, double y2, double k) {
  if (border.style == BorderStyle::None) return;
  const PdfColor color = resolve_color(border.color, workbook, 0);
  const double d = std::max(k, 0.2);
  const double thin = thin_width(k), medium = medium_width(k), thick = thick_width(k);
  const std::vector<double> dashed{4 * d, 2 * d}, dash_dot{4 * d, 1.5 * d, d, 1.5 * d},
      dash_dot_dot{4 * d, 1.5 * d, d, 1.5 * d, d, 1.5 * d};
  const auto line = [&](double w, const std::vector<double>& dash) {
    page.stroke_line_dashed(color, dash, x1, y1, x2, y2, w);
  };
  switch (border.style) {
    case BorderStyle::None:
      return;
    case BorderStyle::Thin:
      return line(thin, {});
    case BorderStyle::Medium:
      return line(medium, {});
    case BorderStyle::Thick:
      return line(thick, {});
    case BorderStyle::Dashed:
      return line(thin, dashed);
    case BorderStyle::Dotted:
      return line(thin, {d, d});
    case BorderStyle::Hair:
      return line(thin, {0.75 * d, 0.75 * d});
    case BorderStyle::MediumDashed:
      return line(medium, dashed);
    case BorderStyle::DashDot:
      return line(thin, dash_dot);
    case BorderStyle::MediumDashDot:
      return line(medium, dash_dot);
    case BorderStyle::DashDotDot:
      return line(thin, dash_dot_dot);
    case BorderStyle::MediumDashDotDot:
      return line(medium, dash_dot_dot);
    case BorderStyle::SlantDashDot:
      return line(medium, dash_dot);
    case BorderStyle::Double: {
      const double w = double_width(k);
      const bool horizontal = std::abs(y1 - y2) < 0.001;
      const double dx = horizontal ? 0 : k, dy = horizontal ? k : 0;
      page.stroke_line_dashed(color, {}, x1 - dx, y1 - dy, x2 - dx, y2 - dy, w);
      page.stroke_line_dashed(color, {}, x1 + dx, y1 + dy, x2 + dx, y2 + dy, w);
      return;
    }
  }
}

namespace {

SheetPass pass_for(const Workbook& workbook, const Sheet& sheet, const SheetLayout& l) {
  SheetPass s{
      workbook,
      sheet,
      l,
      LineIndex(sheet.rows, cellwright_core::addr::kMaxRow + 1, sheet.default_row_height),
      LineIndex(sheet.cols, cellwright_core::addr::kMaxCol + 1, sheet.default_col_width),
      std::nullopt};
  if (!sheet.cond_formats.empty()) s.cache.emplace();
  return s;
}

// Where a page stands in the job: whether it is its sheet's first, and its place among the
// job's pages (which picks the even pages' header, whatever number the page prints).
struct PageSlot {
  bool first_of_sheet = false;
  std::int64_t job_page = 0;
};

// The header and footer of a page of the sheet: the first page's, the even pages' or the
// common ones.
void draw_page_header_footer(Surface& page, const SheetLayout& l, PageSlot slot,
                             const HfContext& context) {
  const auto& ps = l.settings;
  const bool first = slot.first_of_sheet && ps.different_first;
  const bool even = !first && ps.different_odd_even && slot.job_page % 2 == 0;
  draw_header_footer(page, l,
                     first  ? ps.first_header
                     : even ? ps.even_header
                            : ps.header,
                     first  ? ps.first_footer
                     : even ? ps.even_footer
                            : ps.footer,
                     context);
}

// A page of the notes listed after the sheet's cells, with the sheet's header and footer.
void render_notes(Surface& page, const SheetLayout& l, const std::vector<std::string>& lines,
                  PageSlot slot, const HfContext& context) {
  const Font font = Font::of(Font::kHelvetica, false, false);
  for (std::size_t i = 0; i < lines.size(); ++i)
    page.text_rotated(font, cellwright_pdf::rgb(0, 0, 0), lines[i], l.margins[0],
                      l.margins[2] + kNoteLeading * static_cast<double>(i) + 0.8 * kNoteSize,
                      kNoteSize, 0);
  draw_page_header_footer(page, l, slot, context);
}

// Draws onto another surface in shades of grey: a sheet printed in black and white prints
// its charts, pictures, shapes, data bars and icons so, as its cells print in black on white.
class GreySurface final : public Surface {
 public:
  explicit GreySurface(Surface& to) : to_(to) {}
  static PdfColor grey(PdfColor c) {
    const std::uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    const auto y = static_cast<std::uint8_t>((299 * r + 587 * g + 114 * b + 500) / 1000);
    return cellwright_pdf::rgb(y, y, y);
  }
  void fill_rect(PdfColor color, double x, double y, double w, double h) override {
    to_.fill_rect(grey(color), x, y, w, h);
  }
  void rect_stroke(PdfColor color, double x, double y, double w, double h,
                   double line_width) override {
    to_.rect_stroke(grey(color), x, y, w, h, line_width);
  }
  void stroke_line_dashed(PdfColor color, const std::vector<double>& dash, double x1, double y1,
                          double x2, double y2, double line_width) override {
    to_.stroke_line_dashed(grey(color), dash, x1, y1, x2, y2, line_width);
  }
  void polyline(const std::vector<cellwright_pdf::Point>& points, PdfColor color,
                const std::vector<double>& dash, double line_width) override {
    to_.polyline(points, grey(color), dash, line_width);
  }
  void polygon(const std::vector<cellwright_pdf::Point>& points, std::optional<PdfColor> fill,
               std::optional<cellwright_pdf::Stroke> stroke) override {
    to_.polygon(points, greyed(fill), greyed(stroke));
  }
  void circle(std::optional<PdfColor> fill, std::optional<cellwright_pdf::Stroke> stroke,
              double cx, double cy, double radius) override {
    to_.circle(greyed(fill), greyed(stroke), cx, cy, radius);
  }
  void clip_rect(double x, double y, double w, double h) override { to_.clip_rect(x, y, w, h); }
  void text_rotated(Font font, PdfColor color, std::string_view text, double x, double y,
                    double size, double angle) override {
    to_.text_rotated(font, grey(color), text, x, y, size, angle);
  }
  void image_rgba(std::string_view rgba, std::uint32_t pixel_width, std::uint32_t pixel_height,
                  double x, double y, double w, double h) override {
    std::string pixels(rgba);
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
      const auto c = grey(cellwright_pdf::rgb(static_cast<std::uint8_t>(pixels[i]),
                                              static_cast<std::uint8_t>(pixels[i + 1]),
                                              static_cast<std::uint8_t>(pixels[i + 2])));
      pixels[i] = pixels[i + 1] = pixels[i + 2] = static_cast<char>(c & 0xFF);
    }
    to_.image_rgba(pixels, pixel_width, pixel_height, x, y, w, h);
  }
  void save() override { to_.save(); }
  void restore() override { to_.restore(); }

 private:
  static std::optional<PdfColor> greyed(std::optional<PdfColor> c) {
    if (c) c = grey(*c);
    return c;
  }
  static std::optional<cellwright_pdf::Stroke> greyed(std::optional<cellwright_pdf::Stroke> s) {
    if (s) s->color = grey(s->color);
    return s;
  }
  Surface& to_;
};

// One page of a sheet: its blocks of cells with their headings and objects, then its header
// and footer. `context` carries the number it prints.
void render_page(Surface& out, SheetPass& s, std::uint32_t ri, std::uint32_t ci, PageSlot slot,
                 const HfContext& context) {
  const SheetLayout& l = s.layout;
  GreySurface greyed(out);
  Surface& inked = l.settings.black_and_white ? static_cast<Surface&>(greyed) : out;
  // A right-to-left sheet prints as it is shown: column A at the right, the columns leftward,
  // its headings mirrored with it. Its header and footer are not: as in Excel, a left section
  // prints at the page's left margin whichever way the sheet runs.
  MirrorSurface mirrored(inked, l.page_width);
  MirrorSurface* mirror = s.sheet.right_to_left ? &mirrored : nullptr;
  Surface& page = mirror ? static_cast<Surface&>(mirrored) : inked;
  const auto row_runs = segments(l.title_rows, l.row_bands[ri]);
  const auto col_runs = segments(l.title_cols, l.col_bands[ci]);
  const double k = l.scale * 0.75;
  const double pw = std::max<double>(l.page_width - l.margins[0] - l.margins[1], 36);
  const double ph = std::max<double>(l.page_height - l.margins[2] - l.margins[3], 36);
  double x0 = l.margins[0], y0 = l.margins[2];
  if (l.settings.center_h)
    x0 += std::max((pw - k * (l.heading_width + run_size(s.cols, col_runs))) / 2, 0.0);
  if (l.settings.center_v)
    y0 += std::max((ph - k * (l.heading_height + run_size(s.rows, row_runs))) / 2, 0.0);
  double y = y0 + k * l.heading_height;
  for (std::size_t r = 0; r < row_runs.size(); ++r) {
    double x = x0 + k * l.heading_width;
    double next_y = y;
    for (std::size_t c = 0; c < col_runs.size(); ++c) {
      Block b = make_block(s, row_runs[r], col_runs[c], x, y);
      b.mirror = mirror;
      draw_block(page, s, b);
      if (l.settings.headings) draw_headings(page, b, l, x0, y0, r == 0, c == 0);
      if (r + 1 == row_runs.size() && c + 1 == col_runs.size() && !l.settings.draft) {
        draw_objects(page, b);
        if (l.settings.comments == cellwright_model::features::PrintComments::AsDisplayed)
          draw_shown_notes(page, b, Rect{l.margins[0], l.margins[2], pw, ph});
      }
      x = b.xs.back();
      next_y = b.ys.back();
    }
    y = next_y;
  }
  if (l.settings.headings) {
    page.fill_rect(kHeadingFill, x0, y0, k * l.heading_width, k * l.heading_height);
    page.rect_stroke(kHeadingStroke, x0, y0, k * l.heading_width, k * l.heading_height, 0.3);
  }
  draw_page_header_footer(inked, l, slot, context);
}

// One page of the job: a page of cells, or of notes when `notes` is given.
void render_any(Surface& page, SheetPass& s, std::uint32_t ri, std::uint32_t ci,
                const std::vector<std::string>* notes, PageSlot slot, const HfContext& context) {
  if (notes != nullptr) {
    render_notes(page, s.layout, *notes, slot, context);
  } else {
    render_page(page, s, ri, ci, slot, context);
  }
}

// Every page of the job in print order: its sheet's pass, bands (or the lines of a page of
// notes), whether it is the sheet's first and its context. `each` answers false to stop.
template <class Each>
void each_page(const Workbook& workbook, const std::vector<SheetLayout>& layouts,
               const RenderInput& input, Each&& each) {
  std::uint64_t total = 0;
  for (const auto& l : layouts) total += l.pages.size() + l.note_pages.size();
  const auto [date, time] = hf_date_time(workbook, input.unix_ms);
  std::int64_t p = 0;
  // The number &P prints: the job's page count, unless a sheet starts its pages at a number
  // of its own; the sheets after it count on from there.
  std::int64_t number = 0;
  for (const auto& l : layouts) {
    const Sheet* sheet = workbook.sheet(l.sheet);
    if (sheet == nullptr) continue;
    std::optional<SheetPass> s;
    bool first_of_sheet = !l.later_area;
    if (l.settings.first_page_number && !l.later_area) number = *l.settings.first_page_number - 1;
    for (const auto& [ri, ci] : l.pages) {
      if (ri >= l.row_bands.size() || ci >= l.col_bands.size()) continue;
      ++p;
      ++number;
      if (!s) s.emplace(pass_for(workbook, *sheet, l));
      const HfContext context{sheet->name, input.title, input.path, date, time, number, total};
      if (!each(*s, ri, ci, nullptr, PageSlot{first_of_sheet, p}, context)) return;
      first_of_sheet = false;
    }
    for (const auto& lines : l.note_pages) {
      ++p;
      ++number;
      if (!s) s.emplace(pass_for(workbook, *sheet, l));
      const HfContext context{sheet->name, input.title, input.path, date, time, number, total};
      if (!each(*s, 0, 0, &lines, PageSlot{first_of_sheet, p}, context)) return;
      first_of_sheet = false;
    }
  }
}

}  // namespace

bool draw_page(const Workbook& workbook, const std::vector<SheetLayout>& layouts,
               const RenderInput& input, std::size_t index, Surface& surface) {
  std::size_t at = 0;
  bool drawn = false;
  each_page(workbook, layouts, input,
            [&](SheetPass& s, std::uint32_t ri, std::uint32_t ci,
                const std::vector<std::string>* notes, PageSlot slot, const HfContext& context) {
              if (at++ != index) return true;
              render_any(surface, s, ri, ci, notes, slot, context);
              drawn = true;
              return false;
            });
  return drawn;
}

plv_base::Result<Rendered, std::string> render_pdf(const Workbook& workbook,
                                                   const std::vector<SheetLayout>& layouts,
                                                   const RenderInput& input) {
  PdfDoc doc;
  doc.info.title = workbook.props.title.empty() ? input.title : workbook.props.title;
  doc.info.author = workbook.props.author;
  std::size_t used = 0;
  bool over = false;
  each_page(workbook, layouts, input,
            [&](SheetPass& s, std::uint32_t ri, std::uint32_t ci,
                const std::vector<std::string>* notes, PageSlot slot, const HfContext& context) {
              const SheetLayout& l = s.layout;
              Page& page = doc.add_page(l.page_width, l.page_height);
              render_any(page, s, ri, ci, notes, slot, context);
              used += page.content().size();
              for (const auto& image : page.images())
                used += image.rgb.size() + (image.alpha ? image.alpha->size() : 0);
              over = used > input.budget;
              return !over;
            });
  if (over)
    return plv_base::fail("the print job needs more than " + std::to_string(input.budget >> 20) +
                          " MiB; print fewer pages, a smaller range or fit it to fewer pages");
  Rendered out;
  out.pages = std::max<std::size_t>(doc.pages.size(), 1);
  out.bytes = std::move(doc).finish();
  return out;
}

}  // namespace cellwright_engine::cmd::print
