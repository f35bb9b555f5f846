// The overlay painter's first layers: the open chart's frame with its bands,
// cover and outline, the notice and same-scale pills, the other selected
// charts, corner-resize and move previews, and the hover veil.
#include <algorithm>
#include <cmath>

#include "paint_pass.h"
#include "plv_pptx_ui/overlay/blueprint.h"
#include "plv_pptx_ui/overlay/inner_plot.h"
#include "plv_pptx_ui/overlay/model/state.h"
#include "plv_pptx_ui/text_edit.h"

namespace plv_pptx_ui::overlay_model {

namespace {

using paint::Rgba;
using painter::alpha;
using painter::Bounds;
using painter::kBlue;
using painter::kBrightBlue;
using painter::kDark;
using painter::kGrey;
using painter::kGuidePink;

paint::Box box_of(const overlay_inner_plot::Corners& c) {
  return paint::Box{static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
                    static_cast<float>(c[3])};
}

overlay_inner_plot::Corners corners_of(const paint::Box& b) { return {b.x0, b.y0, b.x1, b.y1}; }

// The host's own measure wins; the caller's w and h are only used when the host returns no size
// for this text.
std::pair<float, float> pill_size(OverlayHost& host, std::string_view text, float s, float w, float h) {
  if (auto size = host.pill_size(text, s)) return *size;
  return {w, h};
}

// With empty bounds the dirty rectangle is left as Painted default-constructs it, so a step that
// adds an operation must also grow the bounds for its area to be reported.
Painted finish(std::vector<paint::Op> ops, const Bounds& b) {
  Painted p;
  p.ops = std::move(ops);
  if (!b.empty()) p.dirty = PixelRect{b.x0, b.y0, b.x1, b.y1};
  return p;
}

}  // namespace

// Each guide is turned into dash boxes in pixels through the view's origin and scale: with
// origin_x 100 and scale_x 2, a guide at x 30 lands at pixel 160. The mapping holds a reference to
// view, so it must not outlive this call.
std::vector<overlay_snap::Dash> guide_paint(const std::vector<overlay_snap::Guide>& guides, const View& view,
                                            float width) {
  const overlay_snap::Mapping mapping = [&view](double x, double y) {
    return std::pair<double, double>{view.origin_x + x * view.scale_x, view.origin_y + y * view.scale_y};
  };
  std::vector<overlay_snap::Dash> out;
  for (const auto& g : guides) {
    auto d = overlay_snap::dashes(g, mapping, width);
    out.insert(out.end(), d.begin(), d.end());
  }
  return out;
}

// Gives no result without a view. Otherwise it collects operations and dirty bounds side by side,
// and while a move runs it returns before the part and handle layers are reached.
std::optional<Painted> OverlayState::ops(OverlayHost& host) {
  // The hint's pill takes presses only as long as a paint has drawn it.
  hint_box.reset();
  if (!view) return std::nullopt;
  const View& v = *view;
  const double sd = v.display_scale();
  const float s = static_cast<float>(sd);
  std::vector<paint::Op> out;
  Bounds bounds;

  if (const auto frame = v.chart.frame()) {
    const paint::Box fr = v.rect(*frame);
    // Blue means the chart itself has the focus: text is being edited, or the chart is open with
    // no part selected. Selecting a part turns the frame colour back to grey.
    const bool blue = mode == "editing" || (v.opened && !part_selection);
    const float width = blue ? 2 * s : 1 * s;
    const Rgba colour = blue ? kBlue : kGrey;
    // The rectangle is pushed out by half the line width so that a stroke centred on it stays
    // outside the chart. With width 2, a left edge at 10 moves to 9 and the stroke covers 8 to 10.
    const paint::Box outline{fr.x0 - width / 2, fr.y0 - width / 2, fr.x1 + width / 2, fr.y1 + width / 2};
    bool banded = false;
    // Bands belong to a resting chart: any mode, drag, move or resize suppresses them. They then
    // need either the focus or a pointer over the chart's background.
    if (mode.empty() && !drag && !move_started() && !resize && ((v.opened && !part_selection) || background_hover)) {
      std::optional<overlay_inner_plot::Corners> inner;
      if (v.chart.paddings) {
        const auto& p = *v.chart.paddings;
        // Paddings run left, top, right, bottom. A frame at x 10 with width 200 and side paddings
        // 20 and 5 gives an inner box at x 30 with width 175.
        inner = corners_of(v.rect(Frame{frame->x + p[0], frame->y + p[1], frame->w - p[0] - p[2], frame->h - p[1] - p[3]}));
      }
      const bool focus = v.opened && !part_selection;
      const float a = inner ? (focus ? 0.10f : 0.08f) : (focus ? 0.06f : 0.05f);
      for (const auto& b : overlay_inner_plot::band(corners_of(fr), inner))
        out.push_back(paint::RoundRect{box_of(b), 0, alpha(focus ? kBrightBlue : kGrey, a), std::nullopt});
      bounds.grow(fr, 1);
      banded = true;
    }
    if (!blue && (!v.opened || empty_hover)) {
      // Fill alpha is 0 and there is no stroke, so nothing visible is added; the effect is that
      // the outline's area joins the dirty bounds.
      out.push_back(paint::RoundRect{outline, 0, Rgba{0, 0, 0, 0}, std::nullopt});
      bounds.grow(outline, width);
    }
    // The state starts at 2 on each paint that has a frame and drops to 0 only when the blue
    // outline below is really drawn; a banded chart therefore keeps 2.
    outline_state = 2;
    if (blue && !banded && (v.opened || !margin_hover)) {
      out.push_back(paint::Rect{outline, colour, width, std::nullopt});
      bounds.grow(outline, width);
      outline_state = 0;
    }
    // The host's notice comes before the text editor's, and a closed chart shows neither. The
    // label cap is tested last and replaces both, so a cap of 500 and 1200 reads "Showing 500 of
    // 1200 data labels".
    std::optional<std::string> notice = host.conversion_notice(v.chart.key);
    if (!notice) notice = text_edit::notice_for(v.chart.key);
    if (!v.opened) notice.reset();
    if (v.opened && v.chart.label_cap) {
      notice = "Showing " + std::to_string(v.chart.label_cap->first) + " of " +
               std::to_string(v.chart.label_cap->second) + " data labels: too many to draw them all";
    }
    if (notice) {
      const auto [w, h] = pill_size(host, *notice, s, 300, 20);
      // The pill sits in the outline's lower left corner, 6 scaled pixels in from both edges; h is
      // subtracted because y names its top.
      const float x = outline.x0 + 6 * s, y = outline.y1 - 6 * s - h;
      out.push_back(paint::Pill{x, y, kDark, s, *notice});
      bounds.grow(paint::Box{x, y, x + w, y + h}, 1);
    }
    if (const auto mark = link_mark(v)) {
      const auto [w, h] = pill_size(host, "Same scale", s, 70, 20);
      out.push_back(paint::Pill{mark->first, mark->second, kBlue, s, "Same scale"});
      bounds.grow(paint::Box{mark->first, mark->second, mark->first + w, mark->second + h}, 1);
    }
  }

  // The gestures excluded here draw their own previews further down or change the frames, so the
  // resting highlights of the other charts are left out meanwhile.
  if (!others.empty() && !resize && !drag && !move_started()) {
    for (const auto& o : others) {
      const paint::Box fr = v.rect(o.frame);
      // Kind 2 is filled as a whole. The others go through band, where only kind 1 with known
      // paddings has an inner box to leave open.
      if (o.kind == 2) {
        out.push_back(paint::RoundRect{fr, 0, alpha(kBrightBlue, 0.10f), std::nullopt});
      } else {
        std::optional<overlay_inner_plot::Corners> inner;
        if (o.kind == 1 && o.paddings) {
          const auto& p = *o.paddings;
          inner = corners_of(v.rect(
              Frame{o.frame.x + p[0], o.frame.y + p[1], o.frame.w - p[0] - p[2], o.frame.h - p[1] - p[3]}));
        }
        const float a = o.kind == 1 ? 0.10f : 0.06f;
        for (const auto& b : overlay_inner_plot::band(corners_of(fr), inner))
          out.push_back(paint::RoundRect{box_of(b), 0, alpha(kBrightBlue, a), std::nullopt});
      }
      bounds.grow(fr, 1);
    }
  }

  // One previewed chart: its blueprint under a blue frame.
  auto preview = [&](const std::string& key, const Frame& rect) {
    const paint::Box px = v.rect(rect);
    // The margin is as wide as the whole 2 * s stroke, so the half of it that lies outside px is
    // covered as well.
    bounds.grow(px, 2 * sd);
    std::vector<paint::Op> drawn;
    bool painted = false;
    if (blueprint) {
      for (const auto& c : blueprint->charts) {
        // A chart with the right key but no scene is passed over, and the search goes on; if none
        // is found, painted stays false and the plain blue fill is used.
        if (c.key != key || !c.scene) continue;
        overlay_blueprint::BlueprintView bv;
        bv.X = [&v](double x) { return static_cast<float>(v.origin_x + x * v.scale_x); };
        bv.Y = [&v](double y) { return static_cast<float>(v.origin_y + y * v.scale_y); };
        bv.base_x = rect.x;
        bv.base_y = rect.y;
        bv.target_w = rect.w;
        bv.target_h = rect.h;
        bv.s = sd;
        drawn = overlay_blueprint::ops(*c.scene, bv);
        painted = true;
        break;
      }
    }
    // A blueprint gets a mostly opaque white ground so its lines can be read; without one, a light
    // blue tint marks the target area.
    out.push_back(paint::Rect{px, kBlue, 2 * s, painted ? Rgba{1, 1, 1, 0.6f} : alpha(kBlue, 0.18f)});
    for (auto& op : drawn) out.push_back(std::move(op));
  };
  auto guides_layer = [&](const std::vector<overlay_snap::Guide>& guides) {
    if (guides.empty()) return;
    const auto dashes = guide_paint(guides, v, s);
    if (dashes.empty()) return;
    std::vector<paint::Box> boxes;
    // The union starts from the first dash, not from a zero box, which would stretch the dirty
    // area to the pixel origin. The empty check above makes index 0 valid.
    paint::Box all{dashes[0][0], dashes[0][1], dashes[0][2], dashes[0][3]};
    for (const auto& d : dashes) {
      boxes.push_back(paint::Box{d[0], d[1], d[2], d[3]});
      all = paint::Box{std::min(all.x0, d[0]), std::min(all.y0, d[1]), std::max(all.x1, d[2]), std::max(all.y1, d[3])};
    }
    out.push_back(paint::Boxes{std::move(boxes), kGuidePink, std::nullopt});
    bounds.grow(all, 2 * sd);
  };

  if (resize) {
    preview(resize->key, resize->current);
    for (const auto& o : resize->others) preview(o.key, o.current);
    guides_layer(resize->guides);
  }

  if (const auto* m = std::get_if<overlay_move::Started>(&move_state)) {
    guides_layer(m->guides);
    // The move keeps the start frame and one shared offset, so the size stays fixed and the other
    // charts keep their distance to this one.
    preview(m->key, Frame{m->start.x + m->dx, m->start.y + m->dy, m->start.w, m->start.h});
    for (const auto& [key, f] : m->others) preview(key, Frame{f.x + m->dx, f.y + m->dy, f.w, f.h});
    const auto keys = platform ? platform->drag_keys() : platform::kDefaultDragKeys;
    const platform::Mods mods = platform::modifiers(platform);
    // Modifiers are read again at paint time, so the plus badge follows the key while the pointer
    // rests; m->copy must be set too.
    const bool held = (keys.copy_with_primary && (mods & platform::kPrimary)) ||
                      (keys.copy_with_shift && (mods & platform::kShift)) ||
                      (keys.copy_with_alt && (mods & platform::kAlternate));
    if (m->copy && held) {
      const float x = static_cast<float>(m->last_x) + 14 * s, y = static_cast<float>(m->last_y) + 14 * s;
      const auto [w, h] = pill_size(host, "+", s, 20, 20);
      out.push_back(paint::Pill{x, y, kBlue, s, "+"});
      bounds.grow(paint::Box{x, y, x + w, y + h}, 1);
    }
    // Returning here keeps the hover veil, part layers and handles out of the picture while charts
    // are being moved.
    return finish(std::move(out), bounds);
  }

  if (hover_frame && !drag) {
    const paint::Box fr = v.rect(*hover_frame);
    out.push_back(paint::RoundRect{fr, 0, alpha(kGrey, 0.05f), std::nullopt});
    bounds.grow(fr, 1);
  }
  // From here on out is moved from and bounds is only a copy, so the final result has to be read
  // back from pass.
  painter::Pass pass{host, v, sd, std::move(out), bounds};
  painter::part_layers(*this, pass);
  painter::handle_layers(*this, pass);
  return finish(std::move(pass.out), pass.bounds);
}

}  // namespace plv_pptx_ui::overlay_model
