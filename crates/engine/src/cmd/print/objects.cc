// The floating objects of a sheet over a page's band block: pictures and shapes, clipped to
// the block, so an object spanning two pages prints its part on each. Pictures in cells are
// drawn here too, for the block's content pass.
#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "cellwright_calc/one_off.h"
#include "cellwright_chart/render.h"
#include "cellwright_chart/resolve.h"
#include "cellwright_chart/sparkline.h"
#include "cmd/print/picture.h"
#include "cmd/print/render.h"

namespace cellwright_engine::cmd::print {

namespace {

using cellwright_model::features::Anchor;
using cellwright_model::features::ShapeKind;
using cellwright_model::features::ShapeTextAlign;
using cellwright_model::features::ShapeTextAnchor;
using cellwright_pdf::Font;
using cellwright_pdf::Point;

// A rectangle in unscaled sheet pixels from the sheet's origin, unlike Rect, which here holds
// places on the page. The drawing functions subtract the band's start and multiply by k to get
// from one to the other.
struct SheetRect {
  double x, y, w, h;
};

// Negative sizes become 0, which the overlap test in draw_objects then turns away.
SheetRect anchor_rect(const Block& b, const Anchor& a) {
  SheetRect r{b.col_index->start(a.cell.col) + a.dx, b.row_index->start(a.cell.row) + a.dy,
              std::max<double>(a.width, 0), std::max<double>(a.height, 0)};
  // Objects in the other anchor modes keep their stored size, whatever is hidden beneath them.
  if (a.mode != cellwright_model::features::AnchorMode::MoveAndSize) return r;
  // Over hidden rows or columns it prints as the grid shows it: smaller by what they take, and
  // not at all when it covers hidden ones only.
  const auto edges = [](const cellwright_model::sheet::LineIndex& index,
                        const cellwright_model::sheet::CellBoundSpan& span, double& at,
                        double& size) {
    if (!span.touches_hidden) return;
    // The size is the distance between the two recomputed ends. If the span starts 10 into a line
    // at 100 and ends 5 into a line at 180, the object runs from 110 for 75 pixels.
    at = index.start(span.from_line) + span.from_offset;
    size = std::max(index.start(span.to_line) + span.to_offset - at, 0.0);
  };
  const Sheet& sheet = *b.sheet;
  edges(*b.col_index,
        cellwright_model::sheet::cell_bound_span(sheet.cols, sheet.default_col_width,
                                                 b.col_index->count(), a.cell.col, a.dx, a.width),
        r.x, r.w);
  edges(*b.row_index,
        cellwright_model::sheet::cell_bound_span(sheet.rows, sheet.default_row_height,
                                                 b.row_index->count(), a.cell.row, a.dy, a.height),
        r.y, r.h);
  return r;
}

// Pixels for a printed length at 150 dots per inch, 1 to 4,000.
std::uint32_t target(double points) {
  // A side of 72 points gives 150 pixels, one of 10 points 20.83, rounded up to 21. The upper
  // limit is reached at 1,920 points. Limiting before the cast keeps the value within the
  // integer's range.
  return static_cast<std::uint32_t>(std::clamp(std::ceil(points / 72 * 150), 1.0, 4000.0));
}

void draw_picture(Surface& page, const Rgba& image, double x, double y, double w, double h) {
  page.image_rgba(image.pixels, image.width, image.height, x, y, w, h);
}

// X, Y, W and H are in page units. k turns sheet pixels into page units and is used for outlines
// and insets; scale is the print scale and is used for the font size, which is in points already.
// A fill or outline that is automatic or does not resolve stays empty.
void draw_shape(Surface& page, const Workbook& wb, const cellwright_model::features::Shape& shape,
                double X, double Y, double W, double H, double k, double scale) {
  std::optional<PdfColor> fill;
  if (!shape.fill.is_auto())
    if (const auto c = shape.fill.resolve(wb.theme)) fill = cellwright_pdf::rgb(c->r, c->g, c->b);
  std::optional<cellwright_pdf::Stroke> outline;
  if (!shape.format.no_line && !shape.line.is_auto())
    if (const auto c = shape.line.resolve(wb.theme))
      outline = cellwright_pdf::Stroke{cellwright_pdf::rgb(c->r, c->g, c->b),
                                       static_cast<float>(std::max(0.75 * k, 0.25))};
  switch (shape.kind) {
    case ShapeKind::Line:
    case ShapeKind::Arrow: {
      // A line has no interior, so without an outline it borrows the fill colour, and then 0. It
      // is therefore stroked even when the shape's format says no_line.
      const PdfColor color = outline ? outline->color : fill.value_or(0);
      page.stroke_line_dashed(color, {}, X, Y, X + W, Y + H, std::max(k, 0.3));
      if (shape.kind == ShapeKind::Arrow) {
        // The head is a triangle with its tip at the line's end and two corners 8 sheet pixels
        // back, 0.4 radians to either side. For a line pointing right (theta 0) they lie about
        // 7.4k behind the tip and 3.1k above and below it.
        const double theta = std::atan2(H, W);
        const auto back = [&](double phi) {
          return Point{X + W - 8 * k * std::cos(phi), Y + H - 8 * k * std::sin(phi)};
        };
        page.polygon({Point{X + W, Y + H}, back(theta + 0.4), back(theta - 0.4)}, color,
                     std::nullopt);
      }
      break;
    }
    case ShapeKind::Ellipse: {
      std::vector<Point> pts;
      // The curve is approximated by a polygon with a corner every 5 degrees.
      for (int i = 0; i < 72; ++i) {
        const double a = 2 * std::numbers::pi * i / 72;
        pts.push_back(Point{X + W / 2 + W / 2 * std::cos(a), Y + H / 2 + H / 2 * std::sin(a)});
      }
      page.polygon(pts, fill, outline);
      break;
    }
    case ShapeKind::Triangle:
      page.polygon({Point{X + W / 2, Y}, Point{X + W, Y + H}, Point{X, Y + H}}, fill, outline);
      break;
    // Kinds without a case of their own, text boxes, icons and ink among them, get their bounding
    // rectangle.
    default:
      page.polygon({Point{X, Y}, Point{X + W, Y}, Point{X + W, Y + H}, Point{X, Y + H}}, fill,
                   outline);
      break;
  }
  // Icons keep their icon name and ink its points in the text: neither prints as words.
  if (shape.text.empty() || shape.kind == ShapeKind::Icon || shape.kind == ShapeKind::Ink) return;
  const auto& f = shape.format;
  // In the face the grid draws it with: the shape's font as a cell's, Calibri's when it names
  // none (the sheet's body font, as in Excel).
  const Font font = Font::for_cell(f.font.value_or("Calibri"), f.bold, f.italic);
  const double s = scale * std::clamp<double>(f.font_size.value_or(11.0f), 1, 4000);
  const PdfColor color = f.text_color ? resolve_color(*f.text_color, wb, 0) : 0;
  // Leaves 2 pixels free on each side. The lower limit of one font size keeps the wrap width
  // positive in a very narrow shape.
  auto lines = wrap_lines(shape.text, font, s, std::max(W - 4 * k, s));
  // Must come before m is taken, as the middle and bottom positions are worked out from the lines
  // that are really drawn.
  if (lines.size() > 500) lines.resize(500);
  const double L = 1.2 * s, m = static_cast<double>(lines.size());
  const bool box = shape.kind == ShapeKind::TextBox;
  const ShapeTextAnchor v = f.anchor.value_or(box ? ShapeTextAnchor::Top : ShapeTextAnchor::Middle);
  const ShapeTextAlign h = f.align.value_or(box ? ShapeTextAlign::Left : ShapeTextAlign::Center);
  // In the middle case, a height of 100 with three lines of 12 starts the text 32 below Y. Text
  // taller than the shape gives a negative offset and runs out equally above and below.
  const double top = v == ShapeTextAnchor::Top      ? Y + 2 * k
                     : v == ShapeTextAnchor::Middle ? Y + (H - L * m) / 2
                                                    : Y + H - 2 * k - L * m;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const double w = cellwright_pdf::text_width(font, s, lines[i]);
    const double x = h == ShapeTextAlign::Left     ? X + 2 * k
                     : h == ShapeTextAlign::Center ? X + (W - w) / 2
                                                   : X + W - 2 * k - w;
    // The baseline lies 0.8 of the font size below the top of its line.
    page.text_rotated(font, color, lines[i], x, top + 0.8 * s + L * static_cast<double>(i), s, 0);
  }
}

constexpr std::size_t kMaxSparkValues = 10000;

// The sparklines whose cells lie in the band, each evaluated in its cell and drawn into it.
void draw_sparklines(Surface& page, const Block& band) {
  const Sheet& sheet = *band.sheet;
  // Created by the first sparkline that needs evaluating, so a band without any does not pay for
  // it.
  std::optional<cellwright_calc::recalc::OneOff> eval;
  // The values of each sparkline evaluated once, in its own cell: a group drawn on one axis
  // asks for those of all its members.
  std::map<std::size_t, std::vector<std::optional<double>>> kept;
  // Takes an index into the sheet's sparklines, not the band's, because a group's members may lie
  // outside the band and still be asked for.
  const auto evaluated = [&](std::size_t i) {
    if (const auto found = kept.find(i); found != kept.end()) return found->second;
    const auto& sp = sheet.sparklines[i];
    if (!eval) eval.emplace();
    const auto v =
        eval->evaluate(*band.workbook, band.sheet_index, sp.cell.row, sp.cell.col, sp.source);
    std::vector<std::optional<double>> values;
    if (v.is_array()) {
      const auto& data = v.as_array().data;
      // Every entry up to the limit takes a slot, even one without a number, so the later values
      // keep their positions.
      for (std::size_t k = 0; k < data.size() && k < kMaxSparkValues; ++k)
        values.push_back(cellwright_chart::resolve::number_of(data[k]));
    } else {
      values.push_back(cellwright_chart::resolve::number_of(v));
    }
    return kept.emplace(i, std::move(values)).first->second;
  };
  // Shared by all render calls of this band, so it must outlive the loop.
  cellwright_chart::sparkline::GroupExtents extents;
  for (std::size_t i = 0; i < sheet.sparklines.size(); ++i) {
    const auto& sp = sheet.sparklines[i];
    const auto cell = sp.cell;
    if (cell.row < band.first_row || cell.row > band.last_row || cell.col < band.first_col ||
        cell.col > band.last_col)
      continue;
    const auto rgb = sp.color.resolve(band.workbook->theme);
    const cellwright_chart::Rgba colour = rgb ? cellwright_chart::Rgba{rgb->r, rgb->g, rgb->b, 255}
                                              : cellwright_chart::Rgba::rgb(0x156082);
    const Rect r = band.rect(RangeRef::single(cell));
    const double k = band.k;
    // The cell's size is divided by k to render in sheet pixels, and draw_prims applies k again: a
    // cell 48 wide on the page at k 0.75 is rendered 64 pixels wide.
    draw_prims(page,
               cellwright_chart::sparkline::render_in_sheet(
                   *band.workbook, band.sheet_index, sheet, i, colour, static_cast<float>(r.w / k),
                   static_cast<float>(r.h / k), evaluated, &extents),
               r.x, r.y, k);
  }
}

}  // namespace

// Paints sparklines first, then pictures, shapes and charts, so where objects overlap, the later
// kind covers the earlier one. Within a kind, the order of the sheet's list decides.
void draw_objects(Surface& page, const Block& band) {
  const Sheet& sheet = *band.sheet;
  if (sheet.images.empty() && sheet.shapes.empty() && sheet.charts.empty() &&
      sheet.sparklines.empty())
    return;
  const Rect area = band.bounds();
  // The far edges are the starts of the line after the last one, so the band covers left up to,
  // but not including, right.
  const double left = band.col_index->start(band.first_col),
               right = band.col_index->start(band.last_col + 1);
  const double top = band.row_index->start(band.first_row),
               bottom = band.row_index->start(band.last_row + 1);
  const double k = band.k;
  // The comparisons are strict: with right at 640, an object starting at 640 is left to the next
  // band, and one without width or height is drawn on none.
  const auto overlaps = [&](const SheetRect& r) {
    return r.w > 0 && r.h > 0 && r.x < right && r.x + r.w > left && r.y < bottom && r.y + r.h > top;
  };
  page.save();
  page.clip_rect(area.x, area.y, area.w, area.h);
  draw_sparklines(page, band);
  for (const auto& image : sheet.images) {
    const SheetRect r = anchor_rect(band, image.anchor);
    // Tested before decoding, so pictures elsewhere on the sheet cost nothing here. One that
    // cannot be decoded is skipped and the rest still print.
    if (!overlaps(r)) continue;
    const auto decoded = decode_picture(image.data.get());
    if (!decoded) continue;
    // The target is the printed size of the whole picture, not of the part on this page, so the
    // pieces on neighbouring pages have the same resolution and meet.
    const Rgba fitted = fit_picture(*decoded, target(k * r.w), target(k * r.h), false);
    // A named local on purpose: it lives until the end of this pass and so spans the drawing call.
    // An unnamed temporary would be destroyed before anything is drawn.
    const MovedWhole moved(band.mirror, area.x + k * (r.x - left), k * r.w);
    // An object that begins before the band gets a place outside the area, and the clip cuts it.
    // With left at 640, r.x at 600 and k at 0.75, it starts 30 before area.x.
    draw_picture(page, fitted, area.x + k * (r.x - left), area.y + k * (r.y - top), k * r.w,
                 k * r.h);
  }
  for (const auto& shape : sheet.shapes) {
    const SheetRect r = anchor_rect(band, shape.anchor);
    if (!overlaps(r)) continue;
    const MovedWhole moved(band.mirror, area.x + k * (r.x - left), k * r.w);
    draw_shape(page, *band.workbook, shape, area.x + k * (r.x - left), area.y + k * (r.y - top),
               k * r.w, k * r.h, k, band.scale);
  }
  // Charts at their size in sheet pixels, measured in the face they print in.
  const PdfMeasure measure;
  for (const auto& chart : sheet.charts) {
    const SheetRect r = anchor_rect(band, chart.anchor);
    if (!overlaps(r)) continue;
    const auto data = cellwright_chart::resolve::resolve(*band.workbook, band.sheet_index, chart);
    const MovedWhole moved(band.mirror, area.x + k * (r.x - left), k * r.w);
    // The chart is laid out at its unscaled size and scaled only when drawn, so the print scale
    // does not change how its labels and axes are arranged.
    draw_prims(page,
               cellwright_chart::render::render(chart, data, measure, static_cast<float>(r.w),
                                                static_cast<float>(r.h)),
               area.x + k * (r.x - left), area.y + k * (r.y - top), k);
  }
  page.restore();
}

// Kept apart from draw_objects because the clip differs: notes are held to the printable rectangle
// instead of the band's block, so they can reach past the last column of cells.
void draw_shown_notes(Surface& page, const Block& band, const Rect& printable) {
  const Sheet& sheet = *band.sheet;
  const Rect area = band.bounds();
  const double left = band.col_index->start(band.first_col);
  const double top = band.row_index->start(band.first_row);
  const double k = band.k;
  // As the grid shows a pinned note: a box 240 pixels wide beside the cell's top-right
  // corner, its author in bold above its text, tied to the corner by a short line.
  constexpr double kWidth = 240, kPad = 4, kSize = 9, kGap = 10;
  // size is in points on the page, but leading is in sheet pixels, 1.2 * 9 / 0.75 = 14.4, because
  // py() multiplies it by k later. Mixing the two would scale the line spacing twice or not at
  // all.
  const double size = kSize * band.scale, leading = 1.2 * kSize / 0.75;
  const Font plain = Font::of(Font::kHelvetica, false, false);
  const Font bold = Font::of(Font::kHelvetica, true, false);
  bool clipped = false;
  for (const auto& [at, note] : sheet.comments) {
    if (!note.visible || note.threaded) continue;
    // A note prints whole on the page of its cell, over the cells beside it.
    if (at.row < band.first_row || at.row > band.last_row || at.col < band.first_col ||
        at.col > band.last_col)
      continue;
    // The note of a cell in a hidden row or column does not print.
    if (sheet.row_height(at.row) <= 0 || sheet.col_width(at.col) <= 0) continue;
    std::vector<std::pair<Font, std::string>> lines;
    if (!note.author.empty()) lines.emplace_back(bold, note.author + ":");
    for (auto& line : wrap_lines(note.text, plain, size, k * (kWidth - 2 * kPad)))
      lines.emplace_back(plain, std::move(line));
    // The start of the next column is the cell's right edge. The box height follows from the
    // lines, so they must be complete by now: three lines give 8 + 43.2 = 51.2 pixels.
    const double cx = band.col_index->start(at.col + 1), cy = band.row_index->start(at.row);
    const double x = cx + kGap, y = cy, h = 2 * kPad + leading * static_cast<double>(lines.size());
    // The first note that is drawn sets the clip for the rest, and the restore at the end depends
    // on the same flag, so save and restore stay paired on pages without notes.
    if (!clipped) {
      page.save();
      page.clip_rect(printable.x, printable.y, printable.w, printable.h);
      clipped = true;
    }
    const auto px = [&](double sx) { return area.x + k * (sx - left); };
    const auto py = [&](double sy) { return area.y + k * (sy - top); };
    // Runs from the cell's corner to the left side of the box, 6 pixels below its top.
    page.stroke_line_dashed(cellwright_pdf::rgb(0, 0, 0), {}, px(cx), py(cy), px(x), py(y + 6),
                            0.5 * band.scale);
    page.fill_rect(cellwright_pdf::rgb(0xFF, 0xFF, 0xE1), px(x), py(y), k * kWidth, k * h);
    page.rect_stroke(cellwright_pdf::rgb(0, 0, 0), px(x), py(y), k * kWidth, k * h,
                     0.5 * band.scale);
    for (std::size_t i = 0; i < lines.size(); ++i)
      page.text_rotated(lines[i].first, cellwright_pdf::rgb(0, 0, 0), lines[i].second, px(x + kPad),
                        py(y + kPad + leading * static_cast<double>(i)) + 0.85 * size, size, 0);
  }
  if (clipped) page.restore();
}

// The picture is centred in the cell with its proportions kept. Data of more than 16,777,216
// bytes, or data that cannot be decoded, leaves the cell without a picture.
void draw_cell_picture(Surface& page, const cellwright_model::cell::CellPicture& picture,
                       const Rect& cell, double k) {
  if (picture.data.size() > (16u << 20)) return;
  const double rx = cell.x + 2 * k, ry = cell.y + 2 * k, rw = cell.w - 4 * k, rh = cell.h - 4 * k;
  // Written as negated tests so that a NaN size is turned away together with cells too small for
  // the 2-pixel margins.
  if (!(rw > 0) || !(rh > 0)) return;
  const auto decoded = decode_picture(picture.data);
  if (!decoded) return;
  const Rgba fitted = fit_picture(*decoded, target(rw), target(rh), true);
  // The smaller ratio makes both sides fit. A 200 by 100 image in a space of 60 by 60 gets
  // min(0.3, 0.6) = 0.3, is drawn 60 by 30 and starts 15 below the top of that space.
  const double f = std::min(rw / fitted.width, rh / fitted.height);
  draw_picture(page, fitted, rx + (rw - f * fitted.width) / 2, ry + (rh - f * fitted.height) / 2,
               f * fitted.width, f * fitted.height);
}

}  // namespace cellwright_engine::cmd::print
