// The painter's last layers: the handles of the selection, the drag readout
// and axis label, the spacing hint, the grips of the selected frames and of
// the inner plot, the series-label chip and the orientation toggle.
#include "paint_pass.h"
#include "plv_pptx_engine/series_labels/series_labels.h"
#include "plv_pptx_ui/overlay/inner_plot.h"
#include "plv_pptx_ui/overlay/model/state.h"
#include "toggles_internal.h"

namespace plv_pptx_ui::overlay_model::painter {

namespace {

namespace oh = overlay_handles;
namespace hk = oh::handle;
namespace grip = plv_pptx_engine::annotations::grip;

// The hot shade of each pair is the darker one, used while a handle is hovered or dragged; kBrown
// also colours the axis label's text.
constexpr Rgba kBrown = rgb(122, 41, 0), kBrownHot = rgb(90, 30, 0);
constexpr Rgba kGreen = rgb(40, 167, 69), kGreenHot = rgb(33, 136, 56);

paint::Box centred(paint::Point c, float w, float h) {
  return paint::Box{c.first - w / 2, c.second - h / 2, c.first + w / 2, c.second + h / 2};
}

// A bar glyph of w × h units u centred on c: white with a blue rim, or
// coloured over a soft shadow with two white direction chevrons.
void bar_glyph(Pass& p, paint::Point c, float w, float h, float u, std::optional<Rgba> colour, bool hot,
               bool break_edge) {
  const float k = p.k();
  const paint::Box bar = centred(c, w * u, h * u);
  if (!colour) {
    p.out.push_back(paint::RoundRect{bar, 4 * u, kWhite, std::pair{kBlue, 1.5f * k}});
  } else {
    const float radius = (break_edge ? 5 : 4) * u;
    const float drop = hot ? 1.5f * u : u;
    // The shadow is the bar grown by u on each side and moved down by drop. At rest the two cancel
    // at the top edge and 2 u shows below. When hot, u = 2 gives a drop of 3, so the top sits 1 px
    // under the bar's edge and 5 px shows below.
    const paint::Box shadow{bar.x0 - u, bar.y0 - u + drop, bar.x1 + u, bar.y1 + u + drop};
    p.out.push_back(paint::RoundRect{shadow, radius + u, Rgba{0, 0, 0, hot ? 0.1f : 0.07f}, std::nullopt});
    p.out.push_back(paint::RoundRect{bar, radius, *colour, std::nullopt});
    auto at = [&](float dx, float dy) { return paint::Point{c.first + dx * u, c.second + dy * u}; };
    std::vector<paint::Figure> chevrons;
    // The chevrons point along the bar's long side. A break edge is square, 15 by 15, so h > w
    // alone would give it the sideways pair; break_edge picks the up and down pair.
    if (h > w || break_edge) {
      chevrons = {{at(-1.5f, -3), at(0, -5), at(1.5f, -3)}, {at(-1.5f, 3), at(0, 5), at(1.5f, 3)}};
    } else {
      chevrons = {{at(-3, -1.5f), at(-5, 0), at(-3, 1.5f)}, {at(3, -1.5f), at(5, 0), at(3, 1.5f)}};
    }
    p.out.push_back(paint::Stroke{std::move(chevrons), false, kWhite, 1.25f * k, std::nullopt});
  }
  p.bounds.grow(bar, 5 * p.s);
}

void dot(Pass& p, paint::Point c, float r, Rgba fill, Rgba stroke) {
  p.out.push_back(paint::Circle{c.first, c.second, r, fill, stroke, 1.5f * p.k()});
  p.bounds.grow(paint::Box{c.first - r, c.second - r, c.first + r, c.second + r}, 2);
}

// The two-headed arrow of difference and growth-rate grips.
void double_arrow(Pass& p, paint::Point c, bool upright) {
  static constexpr std::array<std::pair<float, float>, 14> kShape{{{-0.5f, -6.5f},
                                                                   {0, -6.75f},
                                                                   {0.5f, -6.5f},
                                                                   {3.5f, -3},
                                                                   {1, -3},
                                                                   {1, 3},
                                                                   {3.5f, 3},
                                                                   {0.5f, 6.5f},
                                                                   {0, 6.75f},
                                                                   {-0.5f, 6.5f},
                                                                   {-3.5f, 3},
                                                                   {-1, 3},
                                                                   {-1, -3},
                                                                   {-3.5f, -3}}};
  const float k = p.k(), m = 1.3f * k;
  std::vector<paint::Point> points;
  paint::Box box{c.first, c.second, c.first, c.second};
  // kShape is an upright arrow around the origin, 13.5 units long before the factor m. A lying
  // arrow is the same outline turned a quarter: the tip (0, -6.75) lands at (6.75, 0).
  for (auto [x, y] : kShape) {
    const paint::Point q = upright ? paint::Point{c.first + x * m, c.second + y * m}
                                   : paint::Point{c.first - y * m, c.second + x * m};
    box = {std::min(box.x0, q.first), std::min(box.y0, q.second), std::max(box.x1, q.first), std::max(box.y1, q.second)};
    points.push_back(q);
  }
  p.out.push_back(paint::Polygon{std::move(points), kBlue, 1.2f * k, kWhite});
  p.bounds.grow(box, 1.2 * p.s + 2);
}

// Picks the glyph by the handle's variant type. The if constexpr chain has no final else, so a
// type without a branch still compiles and draws nothing; a new handle type that should be seen
// needs its branch here.
void handle_glyph(Pass& p, const oh::Handle& h, bool hot) {
  const float k = p.k();
  const auto [ax, ay] = oh::Handle::at(h);
  const paint::Point c = p.px(ax, ay);
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, hk::Spacing>) {
          const float u = 1.5f * k;
          const paint::Box b = v.vertical ? centred(c, 16 * u, 4 * u) : centred(c, 4 * u, 16 * u);
          p.out.push_back(paint::RoundRect{b, 2 * u, hot ? kBlue : kWhite, std::pair{kBlue, 1.5f * k}});
          p.bounds.grow(b, 2);
        } else if constexpr (std::is_same_v<T, hk::TickInterval>) {
          // The proportions steer the chevrons: 14 by 8 makes bar_glyph choose the left and right
          // pair, 8 by 14 the up and down one.
          bar_glyph(p, c, v.horizontal ? 14 : 8, v.horizontal ? 8 : 14, 1.25f * k, hot ? kBrownHot : kBrown, hot,
                    false);
        } else if constexpr (std::is_same_v<T, hk::Bound>) {
          bar_glyph(p, c, v.horizontal ? 14 : 8, v.horizontal ? 8 : 14, 1.25f * k, hot ? kGreenHot : kGreen, hot,
                    false);
        } else if constexpr (std::is_same_v<T, hk::BreakEdge>) {
          bar_glyph(p, c, 15, 15, 1.5f * k, hot ? kGreenHot : kGreen, hot, true);
        } else if constexpr (std::is_same_v<T, hk::TextBoxWidth>) {
          bar_glyph(p, c, static_cast<float>(v.grip_width), static_cast<float>(v.grip_height), 1.5f * k,
                    std::nullopt, hot, false);
        } else if constexpr (std::is_same_v<T, hk::Pie>) {
          if (v.kind == 2) {
            bar_glyph(p, c, 16, 16, 1.5f * k, std::nullopt, hot, false);
          } else {
            dot(p, c, 6 * k, kWhite, kBlue);
          }
        } else if constexpr (std::is_same_v<T, hk::Gap> || std::is_same_v<T, hk::ScatterSize>) {
          dot(p, c, 6 * k, kWhite, kBlue);
        } else if constexpr (std::is_same_v<T, hk::CornerRadius>) {
          dot(p, c, static_cast<float>(1.5 * p.s * v.geometry.reach), kBlue, kWhite);
        } else if constexpr (std::is_same_v<T, hk::AnnotationGrip>) {
          const auto& kind = v.kind;
          if (std::holds_alternative<grip::ArrowEnd>(kind) || std::holds_alternative<grip::LevelAnchor>(kind) ||
              std::holds_alternative<grip::LevelSpine>(kind)) {
            dot(p, c, 5 * k, kWhite, kBlue);
          } else {
            // DifferenceLabel and CagrBoth stand upright unless the handle is horizontal, and the
            // remaining kinds do the reverse. The inequality covers both: true and false gives
            // upright, true and true lying, false and true upright.
            const bool stands = std::holds_alternative<grip::DifferenceLabel>(kind) ||
                                std::holds_alternative<grip::CagrBoth>(kind);
            double_arrow(p, c, stands != v.horizontal);
          }
        }
        // Press-first handles and break bands draw nothing of their own.
      },
      h.value);
}

void handle_glyphs(const OverlayState& st, Pass& p, const std::vector<oh::Handle>& list) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    // hovered_handle is an index, so it only fits a list in the order it was found in. The drag's
    // handle is compared by value, which keeps its grip hot wherever the pointer goes, as long as
    // the list holds an equal handle.
    const bool hot = st.hovered_handle == i || (st.drag && st.drag->handle && *st.drag->handle == list[i]);
    handle_glyph(p, list[i], hot);
  }
}

void readout(OverlayState& st, Pass& p) {
  if (!st.drag) return;
  const auto text = st.handles->readout(st);
  if (!text) return;
  auto [w, h] = p.pill_size(*text, 60, 20);
  w = std::ceil(w), h = std::ceil(h);
  const float d = std::round(14 * p.k());
  const auto& clip = st.drag->clip;
  // Puts the box d past the pointer, or on its other side when it would come within 4 px of the
  // far edge. With d = 14, size 60 and a clip of 0 to 200, a pointer at 100 gives 114; one at 150
  // would end at 224, so the box starts at 76. The max with lo comes last, so a box larger than
  // the clip keeps its start inside.
  auto place = [d](float at, float size, float lo, float hi) {
    float start = at + d;
    if (start + size > hi - 4) start = at - size - d;
    return std::max(std::min(start, hi - size), lo);
  };
  const float x = place(static_cast<float>(st.drag->last_x), w, static_cast<float>(clip.left),
                        static_cast<float>(clip.right));
  const float y = place(static_cast<float>(st.drag->last_y), h, static_cast<float>(clip.top),
                        static_cast<float>(clip.bottom));
  p.pill(*text, x, y, w, h);
}

void axis_label(OverlayState& st, Pass& p) {
  if (!st.drag) return;
  const auto label = st.handles->axis_label(st);
  if (!label) return;
  const float k = p.k();
  const auto [ax, ay] = p.px(label->x, label->y);
  float W = 6.5f * k * static_cast<float>(label->text.size());
  if (auto w = p.host.text_width(label->text, 700, 11 * k)) W = *w;
  const float d = (label->tick ? 18 : 12) * k;
  float tx = 0, ty = 0;
  // Side 0 is right of the anchor, 1 left, 2 below, the rest above. The line is 14 k high, so 7 k
  // centres it on the anchor, and -29 k leaves a gap of 15 k under the text.
  switch (label->side) {
    case 0: tx = ax + d, ty = ay - 7 * k; break;
    case 1: tx = ax - d - W, ty = ay - 7 * k; break;
    case 2: tx = ax - W / 2, ty = ay + 18 * k; break;
    default: tx = ax - W / 2, ty = ay - 29 * k; break;
  }
  const paint::Box box{tx - 3 * k, ty - 1.5f * k, tx + W + 3 * k, ty + 14 * k + 1.5f * k};
  p.out.push_back(paint::RoundRect{box, 3 * k, Rgba{1, 1, 1, 0.82f}, std::nullopt});
  p.out.push_back(paint::Text{tx, ty, 14 * k, 11 * k, 700, kBrown, false, label->text});
  p.bounds.grow(box, 1);
}

// Works across paints: hint_key remembers the element the hint was shown for, and the hint stays
// until it is pressed or that element no longer owns the first spacing handle. Either way see_hint
// ends it, and the spacing_hint_seen test then keeps it off.
void spacing_hint(OverlayState& st, Pass& p, const std::vector<oh::Handle>& list) {
  // Reads and clears the press in one go, so one press is handled by one paint. It comes before
  // the early return below, so a press is consumed even during a drag.
  if (std::exchange(st.hint_pressed, false)) {
    st.hint_key.reset();
    st.see_hint(p.host);
    return;
  }
  if (st.spacing_hint_seen || st.drag) return;
  const hk::Spacing* first = nullptr;
  for (const auto& h : list) {
    if ((first = std::get_if<hk::Spacing>(&h.value))) break;
  }
  // This has to come before the !first return, because a selection without spacing handles also
  // counts as moving on. On the first paint hint_key is empty, so the test fails and the key is
  // set further down.
  if (st.hint_key && (!first || first->element != *st.hint_key)) {
    // The user has moved on from the hinted element without dragging it.
    st.hint_key.reset();
    st.see_hint(p.host);
    return;
  }
  if (!first) return;
  st.hint_key = first->element;
  constexpr std::string_view kHint = "Drag the blue bars to adjust spacing";
  const auto [w, h] = p.pill_size(kHint, 210, 20);
  const auto c = p.px(first->x, first->y);
  const float x = c.first - w / 2, y = c.second + 10 * p.k();
  p.pill(kHint, x, y, w, h);
  st.hint_box = paint::Box{x, y, x + w, y + h};
}

// The L-shaped or straight grips of one frame.
void grips(Pass& p, const overlay_inner_plot::Corners& rect, const std::vector<std::uint8_t>& corners,
           std::optional<std::uint8_t> active, Rgba colour, Rgba dark) {
  const float k = p.k();
  for (std::uint8_t g : corners) {
    const auto line = overlay_inner_plot::frame_handle(rect, g, 13 * p.s, 16 * p.s);
    paint::Figure f, shadow;
    for (const auto& [x, y] : line) {
      f.emplace_back(static_cast<float>(x), static_cast<float>(y));
      shadow.emplace_back(static_cast<float>(x), static_cast<float>(y) + k);
    }
    const bool hot = active == g;
    const float w = (hot ? 4 : 3) * k;
    // Three strokes from the bottom up: a faint shadow k lower, a white halo and the colour. The
    // halo is 3 k wider than the line, 1.5 k on each side, hot or not. f is copied into the halo
    // and moved only into the last stroke.
    p.out.push_back(paint::Stroke{{std::move(shadow)}, false, Rgba{0, 0, 0, 0.12f}, 3 * k + w, std::nullopt});
    p.out.push_back(paint::Stroke{{f}, false, kWhite, 3 * k + w, std::nullopt});
    p.out.push_back(paint::Stroke{{std::move(f)}, false, hot ? dark : colour, w, std::nullopt});
  }
}

void frame_grips(const OverlayState& st, Pass& p) {
  if (st.drag) return;
  constexpr Rgba kDarkBlue = rgb(0, 71, 184), kFrameGrey = rgb(117, 117, 117), kDarkGrey = rgb(66, 66, 66);
  const double margin = 4.5 * p.s + 2;
  // The grip being resized, else the one under the pointer.
  std::optional<std::pair<std::string, overlay_resize::Corner>> active = st.bracket_hover;
  if (st.resize) active = std::pair{st.resize->key, st.resize->corner};
  // The active grip is stored with its frame's key, so a corner lights up only on the frame it
  // belongs to, though other frames use the same corner codes.
  auto active_on = [&](const std::string& key) -> std::optional<std::uint8_t> {
    if (active && active->first == key) return static_cast<std::uint8_t>(active->second);
    return std::nullopt;
  };
  for (const auto& [rect, corners] : st.frames_px()) {
    // Entries 0 and 3 are read as two opposite corners to rebuild the frame, so a shorter list is
    // passed over and the first four entries must keep that order.
    if (corners.size() < 4) continue;
    const overlay_inner_plot::Corners r{corners[0].x, corners[0].y, corners[3].x, corners[3].y};
    std::vector<std::uint8_t> codes;
    for (const auto& c : corners) codes.push_back(static_cast<std::uint8_t>(c.corner));
    grips(p, r, codes, active_on(corners[0].key), kBlue, kDarkBlue);
    p.bounds.grow(paint::Box{static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2]),
                             static_cast<float>(r[3])},
                  margin);
  }
  if (auto grey = st.grey_frame()) {
    const auto& [rect, frame, corners] = *grey;
    const paint::Box b = p.view.rect(frame);
    std::vector<std::uint8_t> codes;
    for (auto c : corners) codes.push_back(static_cast<std::uint8_t>(c));
    grips(p, {b.x0, b.y0, b.x1, b.y1}, codes, active_on(p.view.chart.key), kFrameGrey, kDarkGrey);
    p.bounds.grow(b, margin);
  }
  if (const auto inner = st.inner_plot_px()) {
    const bool resizing = st.resize && st.resize->inner;
    const bool selected = st.plot_selected();
    const auto& i = inner->inner;
    const paint::Box b{static_cast<float>(i[0]), static_cast<float>(i[1]), static_cast<float>(i[2]),
                       static_cast<float>(i[3])};
    if (!resizing) {
      p.out.push_back(paint::RoundRect{b, 0, selected ? alpha(kBrightBlue, 0.1f) : alpha(kGrey, 0.08f),
                                       std::nullopt});
    }
    std::optional<std::uint8_t> hot;
    // A running resize decides the hot grip even if inner_grip names another. kNoGrip becomes an
    // empty optional, as grips would otherwise compare it as a corner code.
    if (resizing) {
      hot = static_cast<std::uint8_t>(st.resize->corner);
    } else if (st.inner_grip != overlay_inner_plot::kNoGrip) {
      hot = st.inner_grip;
    }
    const bool blue = resizing || selected;
    grips(p, {i[0], i[1], i[2], i[3]}, st.plot_handles(i), hot, blue ? kBlue : kFrameGrey,
          blue ? kDarkBlue : kDarkGrey);
    p.bounds.grow(b, margin);
  }
}

void series_chip(const OverlayState& st, Pass& p) {
  const auto chip = st.series_chip();
  if (!chip) return;
  const paint::Box b = p.view.rect(Frame{chip->x, chip->y, chip->width, chip->height});
  p.bounds.grow(b, 2);
  const bool horizontal = turned(p.view);
  const bool right = plv_pptx_engine::series_labels::side(p.view.chart.document) == "right";
  // On a turned chart the stored side "right" reads as below the bars, since its tip offers to
  // move the labels above. Angle and tip are chosen by the same two flags and must change
  // together.
  const double angle = horizontal ? (right ? -90 : 90) : (right ? 180 : 0);
  const series_labels::Rectangle px{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
  for (auto& op : series_labels::chip_ops(px, st.chip_hover, angle, p.s)) p.out.push_back(std::move(op));
  if (!st.chip_hover) return;
  const std::string_view text = horizontal ? (right ? "Move series labels above the bars"
                                                    : "Move series labels below the bars")
                                           : (right ? "Move series labels to the left" : "Move series labels to the right");
  const auto [w, h] = p.pill_size(text, 140, 20);
  p.pill(text, b.x1 + 4 * p.k(), (b.y0 + b.y1) / 2 - h / 2, w, h);
}

void orientation_toggle(const OverlayState& st, Pass& p) {
  const auto g = st.orient_geom();
  if (!g) return;
  const double z = g->scale;
  // The box reaches 5 units left of and below the centre, and 25 right of and above it. With z = 2
  // and a centre of (100, 200) it spans 90 to 150 across and 150 to 210 down.
  const paint::Box box{static_cast<float>(g->cx - 5 * z), static_cast<float>(g->cy - 25 * z),
                       static_cast<float>(g->cx + 25 * z), static_cast<float>(g->cy + 5 * z)};
  p.bounds.grow(box, 2);
  for (auto& op : orient_arrow::ops(*g, st.orient_hover, kBlue)) p.out.push_back(std::move(op));
  if (!st.orient_hover) return;
  const std::string_view text = g->turned ? "Switch to columns" : "Switch to bars";
  const auto [w, h] = p.pill_size(text, 110, 20);
  p.pill(text, box.x1 + 4 * p.k(), (box.y0 + box.y1) / 2 - h / 2, w, h);
}

}  // namespace

void handle_layers(OverlayState& st, Pass& p) {
  // One list serves both the glyphs and the hint. The calls run from the bottom layer to the top,
  // so pills and grips cover the handle glyphs, and st is not const because the hint changes its
  // state.
  const auto list = st.handle_list();
  handle_glyphs(st, p, list);
  readout(st, p);
  axis_label(st, p);
  spacing_hint(st, p, list);
  frame_grips(st, p);
  series_chip(st, p);
  orientation_toggle(st, p);
}

}  // namespace plv_pptx_ui::overlay_model::painter

namespace plv_pptx_ui::overlay_model {

void OverlayState::see_hint(OverlayHost& host) {
  // Both a press and moving on to another element lead here; the flag makes repeats return before
  // the host is told again.
  if (spacing_hint_seen) return;
  spacing_hint_seen = true;
  host.hint_seen();
}

}  // namespace plv_pptx_ui::overlay_model
