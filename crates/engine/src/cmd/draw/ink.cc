// Ink: strokes kept as shapes of kind Ink (points relative to the box in the text, the pen
// width in the red byte of the fill), and the small recogniser behind Ink to Shape.

#include <algorithm>
#include <charconv>
#include <cmath>

#include "cellwright_model/line_index.h"
#include "cmd/draw/draw.h"
#include "cmd/frame.h"
#include "cmd/insert/insert.h"

namespace cellwright_engine::cmd::draw {

using cellwright_model::features::Shape;
using cellwright_model::features::ShapeKind;
using cellwright_model::style::Color;

namespace {

// Used by stroke when neither the call nor the session names a colour. The same blue stands as a
// number in stroke, for a colour text that does not read, so the two change together.
constexpr std::string_view kDefaultInk = "#1F5FC9";

// An empty ink_tool means that no ink tool is on. With the pen on, a plain "pen" call clears it
// and a plain "eraser" call replaces it, while "on": false clears whichever tool is set, even
// another one.
void tool_switch(Session& session, const Json& params, std::string_view tool) {
  // An explicit "on" sets the tool; without one the call toggles it.
  const bool given = params.is_object() && params.contains("on") && params["on"].is_boolean();
  const bool now = given ? params["on"].get<bool>() : session.ink_tool != tool;
  session.ink_tool = now ? std::string(tool) : std::string();
}

// A width of 100 becomes 40 and 0.1 becomes 0.5, so the rounded width fits the single colour byte
// in which stroke keeps it.
float clamp_width(double w) { return static_cast<float>(std::clamp(w, 0.5, 40.0)); }

// One digit after the point, as "%.1f" writes it, without the cost of printf per point.
void append_one_decimal(std::string& out, double v) {
  char buf[64];
  // to_chars ignores the locale, so the decimal mark is a point and cannot be mixed up with the
  // comma between x and y. It writes no terminating zero, so the end comes from r.ptr.
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
  out.append(buf, r.ptr);
}

}  // namespace

// Colour and width are remembered even when the call turns the pen off, and later strokes that
// name none of their own take them. The colour text is kept unchecked here; stroke handles one
// that does not read.
Result pen(Session& session, const Json& params) {
  tool_switch(session, params, "pen");
  if (const Json* c = member(params, "color"); c && c->is_string())
    session.ink_color = c->get<std::string>();
  if (const Json* w = member(params, "width"); w && w->is_number())
    session.ink_width = clamp_width(w->get<double>());
  // JSON has no notation for infinity or NaN, so such a width is reported as null.
  const Json width = std::isfinite(session.ink_width) ? Json(session.ink_width) : Json();
  return Json{{"color", session.ink_color}, {"tool", session.ink_tool}, {"width", width}};
}

Result eraser(Session& session, const Json& params) {
  tool_switch(session, params, "eraser");
  return Json{{"tool", session.ink_tool}};
}

// Unlike the other two tools this one does not toggle: it leaves ink mode whatever was set, and
// ignores its parameters.
Result lasso(Session& session, const Json&) {
  session.ink_tool.clear();
  return Json();
}

// Turns points in sheet coordinates into one ink shape on the active sheet: the box around them is
// tied to the cell under its top left corner, and the points are kept relative to that corner.
Result stroke(Session& session, const Json& params) {
  std::vector<std::pair<double, double>> points;
  if (const Json* list = member(params, "points"); list && list->is_array()) {
    for (const auto& p : *list) {
      // The limit counts accepted points. A longer stroke is cut off there, not refused.
      if (points.size() >= kMaxStrokePoints) break;
      if (!p.is_array() || p.size() < 2 || !p[0].is_number() || !p[1].is_number()) continue;
      const double x = p[0].get<double>(), y = p[1].get<double>();
      if (!std::isfinite(x) || !std::isfinite(y)) continue;
      points.emplace_back(x, y);
    }
  }
  // Counted after the unreadable points have been left out, so three entries with two bad ones are
  // refused. It also guarantees that points[0] exists below.
  if (points.size() < 2)
    return bad("draw.stroke", std::string_view("a stroke needs at least two points"));
  std::string color(str_param(params, "color").value_or(""));
  if (!member(params, "color") || !member(params, "color")->is_string())
    color = session.ink_color.empty() ? std::string(kDefaultInk) : session.ink_color;
  // The call's own width comes first, then the pen's if it is above zero, then 2.
  double width = 2;
  if (auto w = f64_param(params, "width")) {
    width = *w;
  } else if (session.ink_width > 0) {
    width = session.ink_width;
  }
  width = clamp_width(width);

  double min_x = points[0].first, min_y = points[0].second, max_x = min_x, max_y = min_y;
  for (const auto& [x, y] : points) {
    min_x = std::min(min_x, x);
    min_y = std::min(min_y, y);
    max_x = std::max(max_x, x);
    max_y = std::max(max_y, y);
  }
  // The corner is held on the sheet but the points are not moved: x running from -5 to 20 gives a
  // box from 0 with width 20, and its first point is stored as -5.0.
  min_x = std::max(min_x, 0.0);
  min_y = std::max(min_y, 0.0);
  auto doc_r = active(session);
  if (auto* e = error_of(doc_r)) return *e;
  const Workbook& wb = *std::get<const DocState*>(doc_r)->workbook;
  const std::size_t si = wb.active_sheet;
  const auto* sheet = wb.sheet(si);
  if (sheet == nullptr) return EngineError::failed("no such sheet");
  const auto row =
      cellwright_model::sheet::line_at(sheet->rows, 1048576, min_y, sheet->default_row_height);
  const auto col =
      cellwright_model::sheet::line_at(sheet->cols, 16384, min_x, sheet->default_col_width);

  Shape ink;
  ink.id = wb.next_object_id();
  ink.kind = ShapeKind::Ink;
  ink.anchor.cell = cellwright_core::addr::CellRef(row, col);
  ink.anchor.dx = static_cast<float>(min_x - sheet->col_left(col));
  ink.anchor.dy = static_cast<float>(min_y - sheet->row_top(row));
  // A straight vertical or horizontal stroke has no extent one way, and one wholly left of or
  // above the sheet would come out negative, so each side is at least 1.
  ink.anchor.width = static_cast<float>(std::max(max_x - min_x, 1.0));
  ink.anchor.height = static_cast<float>(std::max(max_y - min_y, 1.0));
  ink.anchor.mode = cellwright_model::features::AnchorMode::Absolute;
  std::string text;
  text.reserve(points.size() * 12);
  for (const auto& [x, y] : points) {
    if (!text.empty()) text += ';';
    append_one_decimal(text, x - min_x);
    text += ',';
    append_one_decimal(text, y - min_y);
  }
  ink.text = std::move(text);
  // Only whole widths survive: 2.4 is kept as 2, giving the fill 0x020000. The least width, 0.5,
  // rounds up to 1, so the byte is not zero for a clamped width.
  const auto red = static_cast<std::uint32_t>(std::min(std::round(width), 255.0));
  ink.fill = Color::rgb(red << 16);
  ink.line = Color::from_hex(color).value_or(Color::rgb(0x1F5FC9));
  // Copied out because the lambda below moves the shape into the sheet's list.
  const std::uint32_t id = ink.id;
  return transact(session, [&](Ctx& ctx) -> Result {
    auto sh = ctx.sheet_mut(si);
    if (auto* e = error_of(sh)) return *e;
    std::get<Sheet*>(sh)->shapes.push_back(std::move(ink));
    return Json{{"shape", id}};
  });
}

// Reads back what stroke writes: "0.0,1.5;3.0,4.0" gives (0, 1.5) and (3, 4).
std::vector<std::pair<float, float>> stroke_points(std::string_view text) {
  std::vector<std::pair<float, float>> out;
  while (!text.empty()) {
    const auto semi = text.find(';');
    const std::string_view piece = text.substr(0, semi);
    text = semi == std::string_view::npos ? std::string_view() : text.substr(semi + 1);
    const auto comma = piece.find(',');
    if (comma == std::string_view::npos) continue;
    float x = 0, y = 0;
    const auto a = piece.substr(0, comma), b = piece.substr(comma + 1);
    const auto rx = std::from_chars(a.data(), a.data() + a.size(), x);
    const auto ry = std::from_chars(b.data(), b.data() + b.size(), y);
    // Both numbers must use up their whole text, so "1.5x,2" is dropped, and so is "1, 2", since
    // from_chars does not skip a leading space.
    if (rx.ec != std::errc() || rx.ptr != a.data() + a.size() || ry.ec != std::errc() ||
        ry.ptr != b.data() + b.size())
      continue;
    out.emplace_back(x, y);
  }
  return out;
}

ShapeKind recognise(std::span<const std::pair<float, float>> points, float width, float height) {
  const double w = std::max<double>(width, 1), h = std::max<double>(height, 1);
  const auto dist = [](double ax, double ay, double bx, double by) {
    return std::hypot(ax - bx, ay - by);
  };
  // Closed means that the ends lie nearer than a quarter of the longer side: under 25 in a box of
  // 100 × 40. No points at all count as open, hence a line.
  const bool closed =
      !points.empty() && dist(points.front().first, points.front().second, points.back().first,
                              points.back().second) < 0.25 * std::max(w, h);
  if (!closed) return ShapeKind::Line;
  // How near a point must come to a spot to touch it: 15% of the shorter side, so 6 for 100 × 40,
  // and never less than 1.2, so that flat boxes can still match.
  const double reach = 0.15 * std::max(std::min(w, h), 8.0);
  const auto hit = [&](double x, double y) {
    return std::any_of(points.begin(), points.end(),
                       [&](const auto& p) { return dist(p.first, p.second, x, y) < reach; });
  };
  const bool tl = hit(0, 0), tr = hit(w, 0), bl = hit(0, h), br = hit(w, h);
  const int corners = tl + tr + bl + br;
  // Three touched corners are enough, which allows for one cut short. This goes before the
  // triangle test, as a drawn rectangle also touches the top middle and both bottom corners.
  if (corners > 2) return ShapeKind::Rectangle;
  // Only a triangle with its tip at the top middle is known. Other closed strokes end as ellipses.
  if (hit(w / 2, 0) && bl && br) return ShapeKind::Triangle;
  return ShapeKind::Ellipse;
}

Result ink_to_shape(Session& session, const Json& params) {
  const auto id = u32_param(params, "id");
  auto doc_r = active(session);
  if (auto* e = error_of(doc_r)) return *e;
  const std::size_t si = std::get<const DocState*>(doc_r)->workbook->active_sheet;
  return transact(session, [&](Ctx& ctx) -> Result {
    auto sh = ctx.sheet_mut(si);
    if (auto* e = error_of(sh)) return *e;
    auto& shapes = std::get<Sheet*>(sh)->shapes;
    Shape* target = nullptr;
    if (id) {
      for (auto& s : shapes)
        if (s.id == *id) {
          // An id that belongs to another kind of shape leaves the target null and so gives the
          // error, without falling back to the last stroke.
          if (s.kind == ShapeKind::Ink) target = &s;
          break;
        }
    } else {
      // stroke appends to the list, so the search from the back finds the latest ink first.
      for (auto it = shapes.rbegin(); it != shapes.rend(); ++it)
        if (it->kind == ShapeKind::Ink) {
          target = &*it;
          break;
        }
    }
    if (target == nullptr)
      return bad("draw.inkToShape", std::string_view("no ink stroke to convert"));
    const auto points = stroke_points(target->text);
    const ShapeKind kind = recognise(points, target->anchor.width, target->anchor.height);
    target->kind = kind;
    // The fill of an ink shape holds the pen width, not a colour, so it has to be replaced once
    // the kind changes. The text goes too, as it holds coordinates, but only after the points were
    // read from it.
    target->fill = kind == ShapeKind::Line ? target->line : Color::automatic();
    target->text.clear();
    return Json{{"kind", insert::shape_kind_name(kind)}};
  });
}

}  // namespace cellwright_engine::cmd::draw
