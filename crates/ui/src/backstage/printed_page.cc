// A page of the print job drawn on the screen by the very code that writes the PDF: the
// page's drawing operations land on a surface that turns them into the window's shapes,
// scaled into the preview's page rectangle. The shapes are kept and painted each frame, so
// the job is laid out and drawn once per change of what the preview shows.

#include <algorithm>
#include <cmath>

#include "app/json_util.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/backstage.h"
#include "cellwright_ui/theme.h"
#include "cmd/print/print.h"
#include "plv_base/utf8.h"

namespace cellwright_ui::backstage {

namespace {

namespace pdf = cellwright_pdf;

tk::Color screen_color(pdf::Color c) {
  return tk::Color::rgb(static_cast<std::uint8_t>(c & 0xFF), static_cast<std::uint8_t>(c >> 8 & 0xFF),
                        static_cast<std::uint8_t>(c >> 16 & 0xFF));
}

bool finite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

tk::Rect meet(tk::Rect a, tk::Rect b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

class ScreenSurface final : public pdf::Surface {
 public:
  ScreenSurface(tk::Context& ctx, tk::Rect page, double f, PrintedPage& out)
      : ctx_(ctx), page_(page), f_(f), out_(out), clips_{page} {}

  void fill_rect(pdf::Color color, double x, double y, double w, double h) override {
    if (!finite({x, y, w, h}) || !(w > 0) || !(h > 0)) return;
    const tk::Vec2 a = at(x, y), b = at(x + w, y + h);
    painter().fill_rect({a.x, a.y, b.x, b.y}, 0, screen_color(color));
  }

  void rect_stroke(pdf::Color color, double x, double y, double w, double h,
                   double line_width) override {
    if (!finite({x, y, w, h}) || !(w > 0) || !(h > 0)) return;
    // Centred on the rectangle's edge, as PDF strokes a path.
    painter().polyline({at(x, y), at(x + w, y), at(x + w, y + h), at(x, y + h)}, width(line_width),
                       screen_color(color), true);
  }

  void stroke_line_dashed(pdf::Color color, const std::vector<double>& dash, double x1, double y1,
                          double x2, double y2, double line_width) override {
    polyline({pdf::Point{x1, y1}, pdf::Point{x2, y2}}, color, dash, line_width);
  }

  void polyline(const std::vector<pdf::Point>& points, pdf::Color color,
                const std::vector<double>& dash, double line_width) override {
    if (points.size() < 2) return;
    for (const auto& p : points)
      if (!finite({p.x, p.y})) return;
    const float w = width(line_width);
    const tk::Color c = screen_color(color);
    double total = 0;
    for (const double d : dash) total += std::isfinite(d) && d > 0 ? d : 0;
    tk::Painter p = painter();
    if (dash.empty() || !(total > 0)) {
      std::vector<tk::Vec2> pts;
      pts.reserve(points.size());
      for (const auto& q : points) pts.push_back(at(q.x, q.y));
      p.polyline(pts, w, c);
      return;
    }
    // The dash pattern runs on along the whole line, from one segment into the next.
    std::size_t k = 0;
    double left = dash[0], drawn = 0;
    bool on = true;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      const pdf::Point a = points[i], b = points[i + 1];
      const double len = std::hypot(b.x - a.x, b.y - a.y);
      double t = 0;
      while (t < len && drawn < 1e6) {
        const double step = std::min(left, len - t);
        if (on && step > 0) {
          const double u0 = t / len, u1 = (t + step) / len;
          p.line(at(a.x + (b.x - a.x) * u0, a.y + (b.y - a.y) * u0),
                 at(a.x + (b.x - a.x) * u1, a.y + (b.y - a.y) * u1), w, c);
        }
        t += step;
        left -= step;
        drawn += 1;
        if (left <= 1e-9) {
          k = (k + 1) % dash.size();
          left = std::isfinite(dash[k]) && dash[k] > 0 ? dash[k] : 0;
          on = !on;
        }
      }
    }
  }

  void polygon(const std::vector<pdf::Point>& points, std::optional<pdf::Color> fill,
               std::optional<pdf::Stroke> stroke) override {
    if (points.size() < 3) return;
    std::vector<tk::Vec2> pts;
    pts.reserve(points.size());
    for (const auto& q : points) {
      if (!finite({q.x, q.y})) return;
      pts.push_back(at(q.x, q.y));
    }
    tk::Painter p = painter();
    if (fill) p.polygon(pts, screen_color(*fill));
    if (stroke) p.polyline(pts, width(stroke->width), screen_color(stroke->color), true);
  }

  void circle(std::optional<pdf::Color> fill, std::optional<pdf::Stroke> stroke, double cx,
              double cy, double radius) override {
    if (!finite({cx, cy, radius}) || !(radius > 0)) return;
    tk::Painter p = painter();
    const float r = static_cast<float>(radius * f_);
    if (fill) p.fill_circle(at(cx, cy), r, screen_color(*fill));
    if (stroke) p.stroke_circle(at(cx, cy), r, width(stroke->width), screen_color(stroke->color));
  }

  void clip_rect(double x, double y, double w, double h) override {
    if (!finite({x, y, w, h})) return;
    const tk::Vec2 a = at(x, y), b = at(x + std::max(w, 0.0), y + std::max(h, 0.0));
    clips_.back() = meet(clips_.back(), {a.x, a.y, b.x, b.y});
  }

  void text_rotated(pdf::Font font, pdf::Color color, std::string_view text, double x, double y,
                    double size, double angle) override {
    if (text.empty() || !finite({x, y, size, angle}) || !(size > 0)) return;
    if (font.index >= pdf::Font::kCount) font = pdf::Font{0};
    // The families named after the printed fonts hold faces of the same widths where the
    // machine has them (Helvetica's are Arial's), Calibri's face is the one the grid draws
    // Calibri with and the chart family the window's own. Each character is still placed
    // where the PDF places it, by the printed font's widths: at a preview's small sizes the
    // screen's glyph advances are whole pixels, and a line laid out by them would end short
    // of the printed one.
    const bool bold = font.index & 1, italic = font.index & 2;
    const std::uint8_t family = font.index / 4;
    const tk::Font f{family == pdf::Font::kCalibri ? theme::cell_family("Calibri", bold, italic)
                     : family == pdf::Font::kChart ? std::string(bold ? "ui-bold" : "ui")
                                                   : std::string(pdf::Font::base_name(font)),
                     static_cast<float>(std::clamp(size * f_, 1.0, 400.0))};
    const double ascent = ctx_.ascent(f);
    const double co = std::cos(angle), si = std::sin(angle);
    const auto turn = static_cast<float>(angle);
    const tk::Vec2 base = at(x, y);
    const tk::Color ink = screen_color(color);
    tk::Painter p = painter();
    PrintedText run{std::string(text), base.x, static_cast<float>(base.y - ascent), f.size, 0};
    double advance = 0;  // in points of the page along the baseline
    for (std::size_t pos = 0; pos < text.size();) {
      const std::size_t begin = pos;
      const auto b = static_cast<unsigned char>(text[pos]);
      const char32_t ch = b < 0x80 ? (++pos, char32_t{b}) : plv_base::utf8::decode(text, pos);
      const double w = pdf::Font::char_width(font, ch) * size / 1000;
      if (ch != U' ') {
        const double d = advance * f_;
        const tk::Vec2 min{static_cast<float>(base.x + d * co + ascent * si),
                           static_cast<float>(base.y + d * si - ascent * co)};
        const std::string_view glyph = text.substr(begin, pos - begin);
        if (turn == 0) {
          p.text(min, tk::Align::LeftTop, glyph, f, ink);
        } else {
          p.text_rotated(min, turn, glyph, f, ink);
        }
      }
      advance += w;
    }
    run.width = static_cast<float>(advance * f_);
    out_.texts.push_back(std::move(run));
  }

  void image_rgba(std::string_view rgba, std::uint32_t pixel_width, std::uint32_t pixel_height,
                  double x, double y, double w, double h) override {
    if (!finite({x, y, w, h}) || !(w > 0) || !(h > 0) || pixel_width == 0 || pixel_height == 0)
      return;
    // As the PDF page does: too many pixels draw nothing, too few bytes neither.
    if (std::uint64_t{pixel_width} * pixel_height > pdf::Page::kMaxImagePixels) return;
    if (rgba.size() / 4 / pixel_width < pixel_height) return;
    tk::Image image;
    image.width = static_cast<int>(pixel_width);
    image.height = static_cast<int>(pixel_height);
    image.rgba.assign(rgba.begin(), rgba.begin() + std::size_t{pixel_width} * pixel_height * 4);
    auto texture = ctx_.upload_texture(std::move(image), "printed picture");
    if (!texture) return;
    const tk::Vec2 a = at(x, y), b = at(x + w, y + h);
    painter().picture({a.x, a.y, b.x, b.y}, *texture);
    out_.textures.push_back(std::move(texture));
  }

  void save() override { clips_.push_back(clips_.back()); }
  void restore() override {
    if (clips_.size() > 1) clips_.pop_back();
  }

 private:
  tk::Vec2 at(double x, double y) const {
    return {static_cast<float>(page_.left + f_ * x), static_cast<float>(page_.top + f_ * y)};
  }
  // PDF's thinnest lines stay visible on the screen.
  float width(double w) const {
    return static_cast<float>(std::max(std::isfinite(w) ? w * f_ : 0.0, 0.5));
  }
  tk::Painter painter() { return tk::Painter::into(ctx_, &out_.shapes, clips_.back()); }

  tk::Context& ctx_;
  tk::Rect page_;
  double f_;
  PrintedPage& out_;
  std::vector<tk::Rect> clips_;
};

}  // namespace

bool draw_printed_page(SheetApp& app, tk::Context& ctx, std::string_view params, std::size_t index,
                       tk::Rect page, double page_width_pt, PrintedPage& out) {
  out.shapes.clear();
  out.textures.clear();
  out.texts.clear();
  out.rect = page;
  out.index = index;
  out.drawn = false;
  const auto p = json_util::parse_or_null(params);
  if (!(page_width_pt > 0) || !(page.width() > 0)) return false;
  out.scale = page.width() / page_width_pt;
  ScreenSurface surface(ctx, page, out.scale, out);
  auto r = cellwright_engine::cmd::print::draw_job_page(app.session(), p, "file.printPreview",
                                                        index, surface);
  out.drawn = std::holds_alternative<bool>(r) && std::get<bool>(r);
  if (!out.drawn) {
    out.shapes.clear();
    out.textures.clear();
    out.texts.clear();
  }
  return out.drawn;
}

}  // namespace cellwright_ui::backstage
