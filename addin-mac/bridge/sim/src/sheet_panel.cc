/*
 * Keeps a table panel that arrives as tab-separated text and paints it into an image with cairo.
 * show stores the frame, title, menu and callback and leaves the grid to set_lines, which can also
 * refill it later; act sends a line back through that callback. draw and cell_centre each lay the
 * grid out anew through lay_out_table, so the picture and the click points follow the same
 * geometry. Both give nothing until show has opened the panel with at least one cell, and nothing
 * again after act has passed on "close".
 */
#include "plvmac_sim/sheet_panel.h"

#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <variant>

#include "faces.h"
#include "plv_pptx_mac_helper/coretext.h"
#include "plv_pptx_ui/kit/controls.h"
#include "plv_pptx_ui/kit/tokens.h"

namespace plvmac_sim {
namespace {

namespace kit = plv_pptx_ui::kit::controls;
namespace paint = plv_pptx_ui::paint;

// Compared with rows times columns in set_lines; a product of exactly 100000 is still accepted.
constexpr long kMaxCells = 100000;

// The result holds at least one field, even for an empty string, so callers may read f[0]
// unchecked. Neighbouring separators give empty fields, and a separator at the end gives an empty
// last one.
std::vector<std::string> panel_fields(const std::string& s, char sep) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == sep)
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

std::string column_letters(std::size_t c) {
  std::string out;
  // Letters count from 1 with no zero digit, hence the c - 1 in both places. Column 27 becomes 28:
  // 27 % 26 gives B, 27 / 26 leaves 1, which gives A in front, so "AB"; column 25 is "Z" and
  // column 26 "AA".
  for (++c; c > 0; c = (c - 1) / 26) out.insert(out.begin(), static_cast<char>('A' + (c - 1) % 26));
  return out;
}

void colour(cairo_t* cr, const paint::Rgba& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void box_path(cairo_t* cr, const paint::Box& b) {
  cairo_rectangle(cr, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
}

void round_path(cairo_t* cr, const paint::Box& b, double r) {
  const double w = b.x1 - b.x0, h = b.y1 - b.y0;
  // The radius may not pass half the shorter side, or the corner arcs would overlap: a 40 by 10
  // box asked for radius 8 gets 5. A box without extent ends up as a plain rectangle.
  r = std::min({r, w / 2, h / 2});
  if (r <= 0) {
    box_path(cr, b);
    return;
  }
  // Without a new sub-path cairo would join the current point to the first arc. The straight sides
  // need no calls of their own, as cairo_arc draws a line from the end of one arc to the start of
  // the next.
  cairo_new_sub_path(cr);
  cairo_arc(cr, b.x1 - r, b.y0 + r, r, -M_PI / 2, 0);
  cairo_arc(cr, b.x1 - r, b.y1 - r, r, 0, M_PI / 2);
  cairo_arc(cr, b.x0 + r, b.y1 - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, b.x0 + r, b.y0 + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Uses up the current path. The fill goes first so that the inner half of the stroke lies over it,
// both calls preserve the path for the next step, and the path is cleared at the end so that
// nothing leaks into the next operation.
void fill_stroke(cairo_t* cr, const std::optional<paint::Rgba>& fill,
                 const std::optional<std::pair<paint::Rgba, float>>& stroke) {
  if (fill) {
    colour(cr, *fill);
    cairo_fill_preserve(cr);
  }
  if (stroke) {
    colour(cr, stroke->first);
    cairo_set_line_width(cr, stroke->second);
    cairo_stroke_preserve(cr);
  }
  cairo_new_path(cr);
}

// A text in the interface face, its box's top at y, centred on x or starting
// there; characters the face lacks in the font that has them.
void text(cairo_t* cr, const paint::Text& t, double spacing) {
  if (t.text.empty()) return;
  Faces& faces = Faces::shared();
  const bool bold = t.weight >= 600;
  cairo_font_face_t* face = faces.face("Helvetica", bold, false);
  if (!face) return;
  cairo_set_font_face(cr, face);
  cairo_set_font_size(cr, t.size);
  cairo_font_extents_t fe;
  // The extents depend on the face and size, so both must be set before this call.
  cairo_font_extents(cr, &fe);
  const auto laid = faces.line(t.text, "Helvetica", bold, false, t.size);
  double advance = 0;
  if (laid) {
    advance = laid->width;
  } else {
    cairo_text_extents_t te;
    cairo_text_extents(cr, t.text.c_str(), &te);
    advance = te.x_advance;
  }
  const double w = advance + spacing * static_cast<double>(t.text.size());
  const double x = t.centred ? t.x - w / 2 : t.x;
  // Centres the line's height in its box: with a box of 20, ascent 11 and descent 3 the top moves
  // down by 3, and the baseline lies 14 below t.y.
  const double top = t.y + (t.box_height - (fe.ascent + fe.descent)) / 2;
  colour(cr, t.colour);
  // The laid-out line is shown by the same object that measured it; cairo's own text call serves
  // only when there is no such line.
  if (laid) return faces.show(cr, *laid, x, top + fe.ascent, t.size);
  cairo_move_to(cr, x, top + fe.ascent);
  cairo_show_text(cr, t.text.c_str());
}

// Each branch builds a path and hands it to fill_stroke, or passes its text on to text(). An
// operation of another kind draws nothing.
void draw_op(cairo_t* cr, const paint::Op& op) {
  if (const auto* r = std::get_if<paint::Rect>(&op)) {
    box_path(cr, r->box);
    fill_stroke(cr, r->fill, std::pair{r->stroke, r->width});
  } else if (const auto* rr = std::get_if<paint::RoundRect>(&op)) {
    round_path(cr, rr->box, rr->radius);
    fill_stroke(cr, rr->fill, rr->stroke);
  } else if (const auto* b = std::get_if<paint::Boxes>(&op)) {
    // The boxes share one path, so a single fill and a single stroke cover them together.
    for (const auto& one : b->boxes) box_path(cr, one);
    fill_stroke(cr, b->fill, b->stroke);
  } else if (const auto* c = std::get_if<paint::Circle>(&op)) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, c->cx, c->cy, c->radius, 0, 2 * M_PI);
    fill_stroke(cr, c->fill, std::pair{c->stroke, c->width});
  } else if (const auto* p = std::get_if<paint::Polygon>(&op)) {
    for (std::size_t i = 0; i < p->points.size(); ++i)
      (i ? cairo_line_to : cairo_move_to)(cr, p->points[i].first, p->points[i].second);
    cairo_close_path(cr);
    fill_stroke(cr, p->fill, std::pair{p->stroke, p->width});
  } else if (const auto* s = std::get_if<paint::Stroke>(&op)) {
    for (const auto& f : s->figures) {
      for (std::size_t i = 0; i < f.size(); ++i)
        (i ? cairo_line_to : cairo_move_to)(cr, f[i].first, f[i].second);
      if (s->closed) cairo_close_path(cr);
    }
    fill_stroke(cr, std::nullopt, std::pair{s->colour, s->width});
  } else if (const auto* t = std::get_if<paint::Text>(&op)) {
    text(cr, *t, 0);
  } else if (const auto* st = std::get_if<paint::SpacedText>(&op)) {
    text(cr, st->text, st->spacing);
  } else if (const auto* ft = std::get_if<paint::FontText>(&op)) {
    text(cr, ft->text, 0);
  }
  // Pills, inward glows, upright texts and images are not among a table panel's parts.
}

}  // namespace

// Replaces whatever an earlier call showed. Null texts count as empty, and menu lines with fewer
// than two fields are dropped, which also removes the one empty line that an empty menu yields.
bool SheetPanel::show(const double frame[4], const char* title, const char* menu, const char* lines,
                      void (*event)(const char*)) {
  for (int i = 0; i < 4; ++i) frame_[i] = frame[i];
  title_ = title ? title : "";
  menu_.clear();
  for (const auto& line : panel_fields(menu ? menu : "", '\n')) {
    const auto f = panel_fields(line, '\t');
    if (f.size() >= 2) menu_.emplace_back(f[0], f[1]);
  }
  event_ = event;
  set_lines(lines);
  open_ = true;
  ++shows_;
  return true;
}

// Rebuilds the grid from nothing. A "Z" line gives rows and columns and must precede its "C"
// lines, since the size is 0 by 0 until then and cells outside it are dropped. A "C" line holds
// row, column, "1" for editable, and text: C, 0, 2, 1, Total puts an editable "Total" into the
// third cell of the first row.
void SheetPanel::set_lines(const char* lines) {
  cells_.clear();
  std::size_t rows = 0, cols = 0;
  for (const auto& line : panel_fields(lines ? lines : "", '\n')) {
    const auto f = panel_fields(line, '\t');
    if (f[0] == "Z" && f.size() >= 3) {
      rows = std::strtoul(f[1].c_str(), nullptr, 10);
      cols = std::strtoul(f[2].c_str(), nullptr, 10);
      // A table over the limit becomes an empty one, so its cells are dropped too and draw returns
      // nothing.
      if (static_cast<long>(rows * cols) > kMaxCells) rows = cols = 0;
      cells_.assign(rows, std::vector<Cell>(cols));
    } else if (f[0] == "C" && f.size() >= 5) {
      const std::size_t r = std::strtoul(f[1].c_str(), nullptr, 10);
      const std::size_t c = std::strtoul(f[2].c_str(), nullptr, 10);
      if (r < rows && c < cols) cells_[r][c] = Cell{f[4], f[3] == "1"};
    }
  }
}

bool SheetPanel::act(const std::string& line) {
  if (!open_ || !event_) return false;
  // The callback runs before the panel is marked closed, so it still finds it open while it
  // handles "close".
  event_(line.c_str());
  if (line == "close") open_ = false;
  return true;
}

namespace {

// The kit's table panel of the cells at `scale`; `rows` receives the groups it lays out,
// which painting needs beside the layout.
kit::Layout lay_out_table(const std::string& title,
                          const std::vector<std::vector<SheetPanel::Cell>>& cells, double scale,
                          std::vector<kit::Group>& rows) {
  // Needs at least one row and one column, as it reads cells[0] and each row's front; both callers
  // check this first. rows must come in empty, because groups are appended and the whole vector is
  // laid out.
  std::vector<kit::Column> columns;
  for (std::size_t c = 0; c < cells[0].size(); ++c) columns.push_back({column_letters(c), 1});
  for (const auto& row : cells) {
    kit::Group g;
    // A row that begins with a text field shows no label: the label only sizes the first
    // column, which must hold the field's insets as well as its text.
    g.label = row.front().text + "MMM";
    kit::Module m;
    for (const SheetPanel::Cell& cell : row) {
      kit::Spec spec;
      spec.label = cell.text;
      spec.kind = kit::TextField{cell.text};
      spec.enabled = cell.editable;
      m.specs.push_back(std::move(spec));
    }
    g.modules.push_back(std::move(m));
    rows.push_back(std::move(g));
  }
  const kit::Measure measure = [](std::string_view t, std::uint32_t weight, double size) {
    return plv_pptx_mac_helper::coretext::ui_text_width(t, static_cast<std::uint16_t>(weight),
                                                        size);
  };
  return kit::panel(title, columns, rows, measure, scale);
}

}  // namespace

std::optional<std::array<double, 2>> SheetPanel::cell_centre(std::size_t row,
                                                             std::size_t col) const {
  if (!open_ || cells_.empty() || row >= cells_.size() || col >= cells_[row].size())
    return std::nullopt;
  std::vector<kit::Group> rows;
  // Scale 1 keeps the boxes in the units of the frame.
  const kit::Layout layout = lay_out_table(title_, cells_, 1, rows);
  // One box per cell, row by row, in the order the rows' fields were given.
  const std::size_t at = row * cells_[0].size() + col;
  if (at >= layout.boxes.size()) return std::nullopt;
  const auto& b = layout.boxes[at];
  // Layout y runs down from the panel's top while the frame's y runs up from its bottom edge. With
  // frame 100, 200, 300, 150 and a box from (10, 20) to (50, 40) the centre is (130, 320).
  return std::array<double, 2>{frame_[0] + (b.x0 + b.x1) / 2,
                               frame_[1] + frame_[3] - (b.y0 + b.y1) / 2};
}

std::optional<Image> SheetPanel::draw(double scale) const {
  if (!open_ || cells_.empty() || cells_[0].empty()) return std::nullopt;
  std::vector<kit::Group> rows;
  const kit::Layout layout = lay_out_table(title_, cells_, scale, rows);
  const auto ops = kit::ops(rows, layout, plv_pptx_ui::kit::tokens::Palette::light(), std::nullopt,
                            std::nullopt, scale, 0, 0);
  // Rounded up so that a fraction of a pixel at the right or bottom edge is not cut off.
  const int w = static_cast<int>(std::ceil(layout.width));
  const int h = static_cast<int>(std::ceil(layout.height));
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return std::nullopt;
  Image img;
  img.width = w;
  img.height = h;
  img.px.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  // Cairo paints straight into img.px, four bytes a pixel, so the vector must not be resized while
  // the surface exists.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(img.px.data()), CAIRO_FORMAT_ARGB32, w, h, w * 4);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  for (const auto& op : ops) draw_op(cr, op);
  cairo_destroy(cr);
  // Flushing completes pending drawing in the pixels, and the surface is gone before the image is
  // returned.
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  return img;
}

}  // namespace plvmac_sim
