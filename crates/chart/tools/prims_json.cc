// Primitives as JSON and the box invariant.

#include "prims_json.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "cellwright_chart/render.h"
#include "cellwright_chart/resolve.h"
#include "cellwright_model/features_json.h"
#include "cellwright_model/sheet.h"
#include "plv_base/utf8.h"

namespace cellwright_chart::tools {

namespace {

using nlohmann::json;

// JSON has no NaN or infinity, so those become null. Widening to double before rounding keeps
// float noise out of the output: 0.1f is written as 0.1, not 0.10000000149.
json num(float v) {
  if (!std::isfinite(v)) return nullptr;
  return std::round(static_cast<double>(v) * 1000) / 1000;
}

// Two hex digits a channel with alpha last, so 255, 0, 0, 255 gives "#FF0000FF"; with the closing
// NUL that takes 10 of the 16 bytes.
json colour(Rgba c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", c.r, c.g, c.b, c.a);
  return buf;
}

// A missing stroke is written as null instead of dropping the key, so primitives of one kind all
// have the same keys.
json stroke(const std::optional<Stroke>& s) {
  if (!s) return nullptr;
  return {{"color", colour(s->color)}, {"width", num(s->width)}};
}

json points(const std::vector<Point>& pts) {
  // Starting from an explicit array makes an empty list print as [] and not null.
  json out = json::array();
  for (Point p : pts) out.push_back({num(p.x), num(p.y)});
  return out;
}

// One overload for each primitive type; std::visit picks among them at compile time, so a new type
// in the variant won't build until it has one. nlohmann::json sorts object keys, so the order
// written here doesn't affect golden files.
json to_json(const Prim::Rect& r) {
  return {{"kind", "rect"},
          {"x", num(r.x)},
          {"y", num(r.y)},
          {"w", num(r.w)},
          {"h", num(r.h)},
          {"radius", num(r.radius)},
          {"fill", r.fill ? colour(*r.fill) : json(nullptr)},
          {"stroke", stroke(r.stroke)}};
}
json to_json(const Prim::Line& l) {
  return {{"kind", "line"},
          {"points", points(l.points)},
          {"color", colour(l.color)},
          {"width", num(l.width)},
          {"dashed", l.dashed}};
}
json to_json(const Prim::Polygon& p) {
  return {{"kind", "polygon"},
          {"points", points(p.points)},
          {"fill", colour(p.fill)},
          {"stroke", stroke(p.stroke)}};
}
json to_json(const Prim::Arc& a) {
  return {{"kind", "arc"},
          {"cx", num(a.cx)},
          {"cy", num(a.cy)},
          {"r_outer", num(a.r_outer)},
          {"r_inner", num(a.r_inner)},
          {"start", num(a.start)},
          {"end", num(a.end)},
          {"fill", colour(a.fill)},
          {"stroke", stroke(a.stroke)}};
}
json to_json(const Prim::Circle& c) {
  return {{"kind", "circle"},
          {"cx", num(c.cx)},
          {"cy", num(c.cy)},
          {"r", num(c.r)},
          {"fill", c.fill ? colour(*c.fill) : json(nullptr)},
          {"stroke", stroke(c.stroke)}};
}
json to_json(const Prim::Text& t) {
  return {{"kind", "text"},
          {"text", t.text},
          {"x", num(t.x)},
          {"y", num(t.y)},
          {"size", num(t.size)},
          {"color", colour(t.color)},
          {"rotation", num(t.rotation)},
          {"bold", t.bold},
          {"h_align", t.h_align},
          {"v_align", t.v_align}};
}

// Both edges count as inside; NaN and infinities fail.
bool in(float v, float hi) { return std::isfinite(v) && v >= 0 && v <= hi; }

std::string kind_name(cellwright_model::features::ChartKind k) {
  return std::string(cellwright_model::features::name(k));
}

}  // namespace

std::string prims_json(const std::vector<Prim>& prims) {
  std::string out = "[\n";
  for (std::size_t i = 0; i < prims.size(); ++i) {
    // dump() without an indent keeps each primitive on one line, so a golden diff points at single
    // primitives.
    out += std::visit([](const auto& p) { return to_json(p); }, prims[i].v).dump();
    out += i + 1 < prims.size() ? ",\n" : "\n";
  }
  out += "]\n";
  return out;
}

// Stops at the first primitive that breaks a rule, so later ones go unreported until it is dealt
// with. Besides position, it rejects degenerate shapes, such as empty rectangles or texts.
std::string outside_box(const std::vector<Prim>& prims, float W, float H) {
  for (std::size_t i = 0; i < prims.size(); ++i) {
    const Prim& p = prims[i];
    bool ok = true;
    if (const auto* r = p.as<Prim::Rect>()) {
      // Far edges get a slack of 0.001 because x + w is rounded in float: with W = 100, a right
      // edge at 100.0005 passes and one at 100.01 fails. Near edges get none.
      ok = in(r->x, W) && in(r->y, H) && in(r->x + r->w, W + 1e-3f) && in(r->y + r->h, H + 1e-3f) &&
           r->w > 0 && r->h > 0;
    } else if (const auto* l = p.as<Prim::Line>()) {
      for (Point q : l->points) ok = ok && in(q.x, W) && in(q.y, H);
      ok = ok && l->points.size() >= 2;
    } else if (const auto* g = p.as<Prim::Polygon>()) {
      for (Point q : g->points) ok = ok && in(q.x, W) && in(q.y, H);
      ok = ok && g->points.size() >= 3;
    } else if (const auto* a = p.as<Prim::Arc>()) {
      // Tests the box of the whole circle, whatever slice start and end cover: a centre at x = 10
      // with an outer radius of 20 fails even if the slice points right. An inner radius of 0 is
      // allowed.
      ok = in(a->cx - a->r_outer, W) && in(a->cx + a->r_outer, W + 1e-3f) &&
           in(a->cy - a->r_outer, H) && in(a->cy + a->r_outer, H + 1e-3f) && a->r_outer > 0 &&
           a->r_inner >= 0 && a->r_inner <= a->r_outer;
    } else if (const auto* c = p.as<Prim::Circle>()) {
      ok = in(c->cx - c->r, W) && in(c->cx + c->r, W + 1e-3f) && in(c->cy - c->r, H) &&
           in(c->cy + c->r, H + 1e-3f) && c->r > 0;
    } else if (const auto* t = p.as<Prim::Text>()) {
      // Only the anchor point is tested, not the extent of the text, since no measurer is passed
      // in.
      ok = in(t->x, W) && in(t->y, H) && !t->text.empty() && t->size >= 1 && t->size <= 200;
    }
    if (!ok)
      return "primitive " + std::to_string(i) + ": " +
             std::visit([](const auto& q) { return to_json(q); }, p.v).dump();
  }
  return {};
}

// Counts characters, not bytes, so accented text isn't widened by its encoding. Three characters
// at size 10 measure 16.5, or 18 in bold.
float FixedMeasure::text_width(std::string_view text, bool bold, float size) const {
  return static_cast<float>(plv_base::utf8::char_count(text)) * size * (bold ? 0.6f : 0.55f);
}

std::vector<Rendered> render_book(const cellwright_model::workbook::Workbook& book,
                                  const Measure& measure) {
  std::vector<Rendered> out;
  for (std::size_t s = 0; s < book.sheets.size(); ++s) {
    for (const auto& chart : book.sheet(s)->charts) {
      Rendered r;
      // The sheet index comes first so that charts with the same id on different sheets get
      // different names.
      r.name = std::to_string(s) + "-" + std::to_string(chart.id) + "-" + kind_name(chart.kind);
      r.width = chart.anchor.width;
      r.height = chart.anchor.height;
      // The size drawn at is kept in the result, so the caller can check the primitives against
      // the same box.
      r.prims = render::render(chart, resolve::resolve(book, s, chart), measure, r.width, r.height);
      out.push_back(std::move(r));
    }
  }
  return out;
}

}  // namespace cellwright_chart::tools
