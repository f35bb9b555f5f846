// The bubble size key. Its circles have exactly the radius of a bubble of the
// same value, so a reader can compare them with the chart's bubbles.
#include "plv_pptx_engine/scatter/size_key.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/bar/stack.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/guides/guides.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/model/scatter.h"

namespace plv_pptx_engine::scatter {

namespace doc = plv_pptx_engine::document;

namespace {

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool ends_with(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

double font_px(const plv_json::Value& style) {
  const auto fs = doc::number(doc::at(style, "fontSize"));
  // The default is 11 pt, the same size that size_key puts in its base style.
  return fs ? *fs * 1.333 : 14.663;
}

double styled_width(const bar::Inputs& inputs, const plv_json::Value& style,
                    std::string_view text) {
  if (text.empty()) return 0;
  const auto family = doc::text(doc::at(style, "fontFamily"));
  const double w =
      inputs.text_w(text, family ? *family : std::string_view("Arial"), font_px(style));
  // Bold text is estimated as 6 percent wider than the measured regular text.
  return doc::text_is(doc::at(style, "fontWeight"), "bold") ? w * 1.06 : w;
}

// Needs a value above 0, as the logarithm of 0 would give a power of 0 and the callers divide by
// it.
double pow10_floor_log(double x) { return std::pow(10.0, std::floor(std::log10(x))); }

// Picks the candidate nearest to the leading part. A tie goes to the smaller one because the
// comparison is strict: 37.5 is as far from 25 as from 50 and becomes 25.
double nice(double x) {
  const double e = pow10_floor_log(x);
  const double f = x / e;
  const double candidates[] = {1, 2, 2.5, 5, 10};
  double best = candidates[0];
  for (double c : candidates) {
    if (std::fabs(f - c) < std::fabs(f - best)) best = c;
  }
  return e * best;
}

// Area follows the value, so a quarter of the value has half the radius: with a base radius of 20
// and a largest size of 100, the value 25 gives 20 * 1.5 * 0.5 = 15. Zero and non-finite values
// get a fixed small dot, and the rest never shrink below 1.5.
double key_radius(const model::Scatter& sc, double v) {
  if (v == 0 || !std::isfinite(v)) return 2.5;
  return std::fmax(sc.radius * 1.5 * std::sqrt(std::fabs(v) / sc.max_size), 1.5);
}

std::vector<double> sorted_unique(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

// The document's own values win once filtered to positive finite numbers, sorted and freed of
// duplicates. If nothing is left, up to three round values are derived from the largest size. An
// empty result means there is nothing to show.
std::vector<double> key_values(const plv_json::Value& key, const model::Scatter& sc, double px) {
  const plv_json::Value& given = doc::at(key, "values");
  if (given.is_array()) {
    std::vector<double> v;
    for (const plv_json::Value& e : given) {
      if (!e.is_number()) continue;
      const double x = e.get<double>();
      if (std::isfinite(x) && x > 0) v.push_back(x);
    }
    v = sorted_unique(std::move(v));
    if (!v.empty()) return v;
  }
  const double m = sc.max_size;
  if (!(m > 0) || !std::isfinite(m)) return {};
  const double p0 = pow10_floor_log(m);
  // Rounds the largest size down to its leading digit, so 340 becomes 300.
  const double t = p0 * std::floor(m / p0);
  double tc = t;
  // The largest derived circle may have a radius of at most twice the label font size, which keeps
  // the key from growing with the bubbles.
  const double d = px + px;
  if (d > 0) {
    double p = pow10_floor_log(t);
    if (p >= m * 1e-6) {
      double k = std::round(t / p);
      bool found = false;
      // Each step lowers k or p, and p must stay above m * 1e-6: at most
      // nine steps per decade of six decades.
      while (p >= m * 1e-6) {
        // Walks down through round numbers, for example 300, 200, 100, 90, 80, until a circle
        // fits. If none does, the starting value is used in spite of its size.
        const double v = p * k;
        if (key_radius(sc, v) <= d) {
          tc = v;
          found = true;
          break;
        }
        k = k - 1;
        if (!(k > 0)) {
          k = 9;
          p = p / 10;
        }
      }
      if (!found) tc = t;
    }
  }
  std::vector<double> v;
  // The smaller circles stand near an eighth and two fifths of the top value. For 300 these are
  // 37.5 and 120, which nice turns into 25 and 100.
  const double a = tc * 0.125;
  const double b = tc / 2.5;
  v.push_back(a > 0 ? nice(a) : 0);
  v.push_back(b > 0 ? nice(b) : 0);
  v.push_back(tc);
  std::vector<double> kept;
  for (double x : v) {
    if (x > 0) kept.push_back(x);
  }
  return sorted_unique(std::move(kept));
}

// Uses the key's own custom format, then the one of the data labels, then an empty one. The result
// is of type custom in each case, so other format types set on the key are passed over.
plv_json::Value label_format(const model::Chart& chart, const plv_json::Value& key) {
  const plv_json::Value& own = doc::at(key, "numberFormat");
  plv_json::Value custom = plv_json::Value::object();
  if (doc::text_is(doc::at(own, "type"), "custom") && doc::at(own, "customFormat").is_object()) {
    custom = doc::at(own, "customFormat");
  } else {
    const plv_json::Value& fallback =
        doc::at(chart.document, {"annotations", "dataLabels", "numberFormat", "customFormat"});
    if (fallback.is_object()) custom = fallback;
  }
  plv_json::Value f = plv_json::Value::object();
  f["type"] = "custom";
  f["customFormat"] = custom;
  return f;
}

// A title given as an empty string is returned as it is, and size_key then draws none. Without a
// title the fourth cell of the first data row is used, and "Size" if that gives no text.
std::string title_text(const model::Chart& chart, const plv_json::Value& key) {
  const auto t = doc::text(doc::at(key, "title"));
  if (t) return std::string(*t);
  std::string s;
  const plv_json::Value& rows = doc::at(chart.document, "seriesData");
  if (rows.is_array() && !rows.empty() && rows[0].is_array() && rows[0].size() > 3) {
    s = model::js_string(rows[0][3]);
  }
  return s.empty() ? std::string("Size") : s;
}

// Moves circles, labels and both ends of the leaders together. The title is not touched, so
// size_key sets it after shifting.
void shift(SizeKey& k, double dx, double dy) {
  for (auto& c : k.circles) {
    c[0] += dx;
    c[1] += dy;
  }
  for (auto& l : k.labels) {
    l.x += dx;
    l.y += dy;
  }
  for (auto& l : k.leaders) {
    l[0] += dx;
    l[1] += dy;
    l[2] += dx;
    l[3] += dy;
  }
}

}  // namespace

// A shallow merge: a key in the second object replaces the whole value of the first, nested
// objects included. If either one is not an object the base comes back unchanged.
plv_json::Value merged(const plv_json::Value& base, const plv_json::Value& over) {
  plv_json::Value out = base;
  if (base.is_object() && over.is_object()) {
    for (auto it = over.begin(); it != over.end(); ++it) out[it.key()] = it.value();
  }
  return out;
}

// A missing position means the top. Text shorter than three characters, or with none of the four
// prefixes, counts as free, so "topRight" and "topCenter" both give "top".
std::string key_side(const model::Chart& chart) {
  const auto pos = doc::text(doc::at(chart.document, {"sizeKey", "position"}));
  if (!pos) return "top";
  if (pos->size() < 3) return "free";
  if (starts_with(*pos, "top")) return "top";
  if (starts_with(*pos, "bottom")) return "bottom";
  if (starts_with(*pos, "left")) return "left";
  if (starts_with(*pos, "right")) return "right";
  return "free";
}

// Lays out the key around its own top left corner at 0, 0; size_key_origin finds where that corner
// goes on the canvas. Circles, labels and the title hold pixel coordinates, with y at the middle
// of each text line. The result is empty if the chart has no sized scatter data, the key is not
// switched on, or there are no values.
std::optional<SizeKey> size_key(const bar::Inputs& inputs) {
  const model::Chart& chart = inputs.chart;
  if (!chart.scatter) return std::nullopt;
  const plv_json::Value& key = doc::at(chart.document, "sizeKey");
  if (!doc::is_true(doc::at(key, "visible"))) return std::nullopt;
  const model::Scatter& sc = *chart.scatter;
  if (!sc.sized) return std::nullopt;

  plv_json::Value base = plv_json::Value::object();
  base["fontSize"] = 11;
  base["fontColor"] = "black";
  const auto legend_family = doc::text(doc::at(chart.document, {"legend", "text", "fontFamily"}));
  base["fontFamily"] = legend_family ? std::string(*legend_family) : std::string("Arial");
  // Styles build up in three layers: the defaults here, then the key's shared text style, then the
  // separate styles for labels and title. Later layers win key by key.
  const plv_json::Value text = merged(base, doc::at(key, "text"));
  SizeKey k;
  k.label_style = merged(text, doc::at(key, "labelText"));
  k.title_style = merged(text, doc::at(key, "titleText"));
  k.settings = key;
  const double px = font_px(k.label_style);
  const double tpx = font_px(k.title_style);

  const std::vector<double> values = key_values(key, sc, px);
  if (values.empty()) return std::nullopt;
  const plv_json::Value format = label_format(chart, key);
  std::vector<double> radii;
  std::vector<std::string> texts;
  std::vector<double> widths;
  double big_r = 0;
  double max_lw = 0;
  for (double v : values) {
    radii.push_back(key_radius(sc, v));
    texts.push_back(bar::format_number(format, v));
    widths.push_back(styled_width(inputs, k.label_style, texts.back()));
    big_r = std::fmax(big_r, radii.back());
    max_lw = std::fmax(max_lw, widths.back());
  }

  const double lh = px * 1.2;
  const double g = px * 0.4;
  const auto gap_ratio = doc::number(doc::at(key, "gap"));
  // The gap is a multiple of the label font size, 0.9 by default, and negative gaps count as 0.
  const double step = px * (gap_ratio ? std::fmax(*gap_ratio, 0.0) : 0.9);
  const double dd = 2 * big_r;
  const bool compact = doc::text_is(doc::at(key, "mode"), "compact");
  const bool vertical = !compact && doc::text_is(doc::at(key, "orientation"), "vertical");
  const bool below = doc::text_is(doc::at(key, "labelPosition"), "below");
  const std::size_t n = values.size();
  k.circles.resize(n);
  k.labels.resize(n);

  // Compact mode nests the circles so that they touch at the bottom, at y = dd. Each label stands
  // to the right, joined by a leader from the top of its circle.
  if (compact) {
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    // Going from the smallest circle up lets each label be pushed above the one before it. The
    // order is kept as indices so that circles and labels stay in the order of the values.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return radii[a] < radii[b]; });
    const double lx = g + dd;
    const double label_x = g * 0.5 + lx;
    double previous = std::numeric_limits<double>::infinity();
    double lowest = std::numeric_limits<double>::infinity();
    for (std::size_t i : order) {
      const double r = radii[i];
      k.circles[i] = {big_r, dd - r, r};
      const double top = dd - 2 * r;
      // A label sits level with its circle's top unless that is less than a line above the
      // previous label. With radii 18 and 20 and a line height of 18 the tops are 4 and 0, so the
      // labels go to 4 and -14 and the second leader slants.
      const double ly = std::fmin(top, previous - lh);
      k.leaders.push_back({big_r, top, lx, ly});
      k.labels[i] = {texts[i], label_x, ly, widths[i], false};
      previous = ly;
      lowest = std::fmin(lowest, ly);
    }
    // Moves everything down so that the highest label's upper half stays inside the key. In the
    // example above the shift is 9 + 14 = 23, which puts that label's centre at 9. If there is
    // already room, nothing moves.
    const double sh = std::fmax(lh * 0.5 - lowest, 0.0);
    for (auto& c : k.circles) c[1] += sh;
    for (auto& l : k.leaders) {
      l[1] += sh;
      l[3] += sh;
    }
    for (auto& l : k.labels) l.y += sh;
    k.width = (g * 0.5 + lx) + max_lw;
    k.height = (dd + sh) + 1;
  } else if (vertical) {
    // With labels below, circles and labels share one centre line, so the column is as wide as the
    // wider of the two. Otherwise the labels start in a common column to the right of the largest
    // circle.
    const double col = below ? std::fmax(dd, max_lw) : dd;
    const double cx = col * 0.5;
    double y = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double r = radii[i];
      double h = 0;
      if (below) {
        k.circles[i] = {cx, y + r, r};
        k.labels[i] = {texts[i], cx, (((lh * 0.5 + g) + y) + r) + r, widths[i], true};
        h = ((lh + g) + r) + r;
      } else {
        // A small circle still takes a full text line, so neighbouring labels cannot overlap.
        const double s = std::fmax(2 * r, lh);
        k.circles[i] = {cx, y + s * 0.5, r};
        k.labels[i] = {texts[i], (g + big_r) + big_r, y + s * 0.5, widths[i], false};
        h = s;
      }
      y = y + h;
      // Vertical rows are half a gap apart, and none follows the last row, so y ends as the exact
      // height.
      if (i + 1 < n) y = y + step * 0.5;
    }
    k.width = below ? col : (g + big_r) + big_r + max_lw;
    k.height = y;
  } else {
    const double row_h = std::fmax(dd, lh);
    double x = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double r = radii[i];
      double end = 0;
      if (below) {
        // With labels below, the circles stand on a common base line at dd and the labels share
        // one line under it. In the other case circles and labels are centred on the row.
        k.circles[i] = {x + 2 * r * 0.5, dd - r, r};
        k.labels[i] = {texts[i], x + r, (lh * 0.5 + g) + dd, widths[i], true};
        end = x + 2 * r;
      } else {
        k.circles[i] = {x + r, row_h * 0.5, r};
        k.labels[i] = {texts[i], ((x + g) + r) + r, row_h * 0.5, widths[i], false};
        end = k.labels[i].x + widths[i];
      }
      x = end;
      if (i + 1 < n) x = x + step;
    }
    k.width = x;
    k.height = below ? (lh + g) + dd : row_h;
  }

  if (!doc::is_false(doc::at(key, "titleVisible"))) {
    const std::string t = title_text(chart, key);
    if (!t.empty()) {
      const double tw = styled_width(inputs, k.title_style, t);
      const double th = tpx * 1.2;
      const plv_json::Value& pos = doc::at(key, "titlePosition");
      // The title stands beside a horizontal row and above the other layouts, unless the document
      // asks otherwise.
      bool beside = !(compact || vertical);
      if (doc::text_is(pos, "beside")) beside = true;
      if (doc::text_is(pos, "above")) beside = false;
      if (beside) {
        // The shift must use the height from before the title is counted. With a key 18 px high
        // and a title of 24, the content moves down 3 px, the height becomes 24 and the title is
        // centred at 12.
        shift(k, tw + step, std::fmax((th - k.height) * 0.5, 0.0));
        k.height = std::fmax(k.height, th);
        k.width = k.width + tw + step;
        k.title = KeyLabel{t, 0, k.height * 0.5, tw, false};
      } else {
        shift(k, 0, th + tpx * 0.3);
        k.height = k.height + th + tpx * 0.3;
        k.width = std::fmax(k.width, tw);
        k.title = KeyLabel{t, 0, th * 0.5, tw, false};
      }
    }
  }
  return k;
}

// Rebuilds the key to learn its size, then finds its top left corner on the canvas. A place in a
// row shared with other guides comes first, then the slot reserved in the side's stack, and for a
// free key a fraction of the plot. The result is usually clamped to the canvas at the end.
std::optional<KeyBox> size_key_origin(const bar::Inputs& inputs, const solver::Solved& solved) {
  const std::optional<SizeKey> key = size_key(inputs);
  if (!key) return std::nullopt;
  const model::Chart& chart = inputs.chart;
  const plv_pptx_scene::Rect& plot = solved.plot;
  const double w = key->width;
  const double h = key->height;
  const double cw = chart.canvas_width;
  const double ch = chart.canvas_height;
  const std::string side = key_side(chart);
  const auto pos_text = doc::text(doc::at(chart.document, {"sizeKey", "position"}));
  const std::string position = pos_text ? std::string(*pos_text) : std::string("topLeft");
  const double m = chart.canvas_edge();
  double x = 0;
  double y = 0;
  std::optional<guides::Placement> row;
  if (side != "free") row = guides::in_shared_row(inputs, solved, side, guides::Kind::SizeKey);
  if (!row) {
    if (side == "top" || side == "bottom") {
      if (ends_with(position, "Center")) {
        x = plot.x + plot.w * 0.5 - w * 0.5;
      } else if (ends_with(position, "Right")) {
        x = (plot.x + plot.w) - w;
      } else {
        x = m;
      }
      // Stack offsets count inwards from their own canvas edge. At the bottom, the slot's end is
      // therefore the key's upper edge, and subtracting it from the canvas height gives y.
      y = side == "top" ? solved.top.get("sizeKey").start : ch - solved.bottom.get("sizeKey").end;
    } else if (side == "left" || side == "right") {
      x = side == "left" ? solved.left.get("sizeKey").start : cw - solved.right.get("sizeKey").end;
      if (ends_with(position, "Top")) {
        y = plot.y;
      } else if (ends_with(position, "Center")) {
        y = plot.y + plot.h * 0.5 - h * 0.5;
      } else {
        y = (plot.y + plot.h) - h;
      }
    } else {
      const auto fx = doc::number(doc::at(chart.document, {"sizeKey", "x"}));
      const auto fy = doc::number(doc::at(chart.document, {"sizeKey", "y"}));
      // Free coordinates are fractions of the plot, so 0.5 puts the key's left edge, not its
      // centre, at the middle.
      x = plot.x + plot.w * fx.value_or(0);
      y = plot.y + plot.h * fy.value_or(0);
    }
  } else {
    const double offset = row->position;
    // In a shared row the group is aligned as a whole and the key's offset within it is added. For
    // a plot 400 px wide starting at 100, a centred group of 200 starts at 200, and an offset of
    // 60 puts the key at 260.
    const double len = row->guide.group_extent;
    const double o = row->guide.group_offset;
    const guides::Align align = row->guide.align;
    if (side == "left" || side == "right") {
      x = side == "left" ? offset : (cw - offset) - w;
      if (align == guides::Align::Start) {
        y = o + plot.y;
      } else if (align == guides::Align::Centre) {
        y = o + ((plot.y + plot.h * 0.5) - len * 0.5);
      } else {
        y = o + ((plot.y + plot.h) - len);
      }
    } else {
      y = side == "top" ? offset : (ch - offset) - h;
      if (align == guides::Align::Start) {
        x = o + m;
      } else if (align == guides::Align::Centre) {
        x = o + ((plot.x + plot.w * 0.5) - len * 0.5);
      } else {
        x = o + ((plot.x + plot.w) - len);
      }
    }
  }
  // Keeps the key inside the canvas margin, except for a position of exactly "free" that also
  // allows leaving the chart. The lower limit is applied last, so a key too large for the canvas
  // keeps its top left corner at the margin and overflows to the right or bottom.
  if (!(position == "free" && doc::is_true(doc::at(chart.document, {"sizeKey", "outsideChart"})))) {
    x = std::fmax(std::fmin(x, (cw - w) - m), m);
    y = std::fmax(std::fmin(y, (ch - h) - m), m);
  }
  return KeyBox{x, y, w, h};
}

}  // namespace plv_pptx_engine::scatter
