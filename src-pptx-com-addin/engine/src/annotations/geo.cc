/*
 * Answers where and how large things are in a laid-out chart, for placing arrow annotations. geo()
 * takes one layout and its inputs and fills a Geo with slot starts, widths and the bar width,
 * which the methods then turn into values, pixels, clearances and arrow positions. A Geo points
 * into the layout and inputs, so both must outlive it. Series order, line points and positions are
 * worked out on first use and kept, so later changes to the layout do not reach them. collect and
 * difference_offsets work on the arrows themselves, first picking the usable ones, then spreading
 * apart those that share an end.
 */
#include <algorithm>
#include <cmath>
#include <map>

#include "plv_pptx_engine/annotations/geo.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/bar/series_geometry.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/requests/arrows.h"
#include "plv_pptx_engine/requests/requests.h"

namespace plv_pptx_engine::annotations {
namespace {

namespace doc = plv_pptx_engine::document;

// A series value that exists: inside the row and not blank.
std::optional<double> cell(const model::Chart& chart, std::size_t series, std::size_t column) {
  if (series >= chart.values.size() || column >= chart.values[series].size()) return std::nullopt;
  if (series < chart.blanks.size() && column < chart.blanks[series].size() &&
      chart.blanks[series][column]) {
    return std::nullopt;
  }
  return chart.values[series][column];
}

// A series index when `v` is a JSON number written as a non-negative integer.
std::optional<std::size_t> integer_index(const plv_json::Value* v) {
  // A number stored as floating point, such as 2.0, gives nothing here, whereas Geo::ends
  // truncates it.
  if (v == nullptr) return std::nullopt;
  if (v->is_number_unsigned()) return v->get<std::size_t>();
  if (v->is_number_integer() && v->get<std::int64_t>() >= 0) {
    return static_cast<std::size_t>(v->get<std::int64_t>());
  }
  return std::nullopt;
}

}  // namespace

// Skips an arrow unless both ends name an existing category. The kept entries point into the
// chart's document, which must stay unchanged while they are in use.
std::vector<Keyed> collect(const model::Chart& chart, std::string_view collection) {
  std::vector<Keyed> out;
  const plv_json::Value* arrows = doc::path(&chart.document.get(), {"annotations", collection});
  if (arrows == nullptr || !arrows->is_object()) return out;
  const double count = static_cast<double>(chart.categories.size());
  for (auto it = arrows->begin(); it != arrows->end(); ++it) {
    const auto start = doc::number(doc::member(&it.value(), "start"));
    const auto end = doc::number(doc::member(&it.value(), "end"));
    // The negated comparisons also reject NaN. With 5 categories 4.9 becomes column 4, while 5 and
    // -0.5 are dropped.
    if (!start || !end || !(*start >= 0) || !(*end >= 0) || !(std::trunc(*start) < count) ||
        !(std::trunc(*end) < count)) {
      continue;
    }
    out.push_back(Keyed{it.key(), static_cast<std::size_t>(std::trunc(*start)),
                        static_cast<std::size_t>(std::trunc(*end)), &it.value()});
  }
  return out;
}

const model::Chart& Geo::chart() const { return layout->chart; }
bool Geo::horizontal() const { return layout->chart.horizontal; }

double Geo::pixel(double value) const {
  const plv_pptx_scene::Rect& plot = layout->solved.plot;
  if (horizontal()) return plot.x + layout->values.offset(value, plot.w);
  // Pixel y grows downwards, so the offset is taken up from the plot's bottom edge.
  return plot.y + plot.h - layout->values.offset(value, plot.h);
}

// Gives both series or neither, and only for a clustered chart; callers read an empty pair as "use
// the whole column".
std::pair<std::optional<std::size_t>, std::optional<std::size_t>> Geo::ends(
    const plv_json::Value& arrow) const {
  const model::Chart& c = chart();
  if (c.stacking != model::Stacking::Clustered) return {};
  const auto s = doc::number(doc::member(&arrow, "startSeries"));
  const auto e = doc::number(doc::member(&arrow, "endSeries"));
  const double count = static_cast<double>(c.values.size());
  auto ok = [count](std::optional<double> v) {
    // Truncation comes before the range test, so -0.4 counts as series 0. NaN fails both
    // comparisons.
    return v && std::trunc(*v) >= 0 && std::trunc(*v) < count;
  };
  if (!ok(s) || !ok(e)) return {};
  return {static_cast<std::size_t>(std::trunc(*s)), static_cast<std::size_t>(std::trunc(*e))};
}

// A series gives its own cell, with a blank as 0. Otherwise a waterfall gives the column's `end`,
// and other charts the net of both sums: 30 and -10 give 20.
double Geo::value_at(std::size_t column, std::optional<std::size_t> series) const {
  if (series) return cell(chart(), *series, column).value_or(0.0);
  if (waterfall) return column < waterfall->size() ? (*waterfall)[column].end : 0.0;
  const bar::Values& v = layout->values;
  const double pos = column < v.positive_sums.size() ? v.positive_sums[column] : 0.0;
  const double neg = column < v.negative_sums.size() ? v.negative_sums[column] : 0.0;
  return pos + neg;
}

double Geo::clear(std::size_t column, std::optional<std::size_t> series, double value) const {
  const model::Chart& c = chart();
  // In a vertical waterfall a negative value is still treated as positive when the clearance is
  // chosen.
  const bool negative = value < 0 && (c.stacking != model::Stacking::Waterfall || c.horizontal);
  const requests::Context context{*inputs, layout->values, frame->frame, switches};
  if (series) return requests::bar_clearance(context, column, *series, negative);
  if (!c.horizontal) return requests::arrow_clearance(c, column, negative);
  const double h = requests::h_clearance(context, column, negative);
  // For whole horizontal columns the sign carries the direction: a clearance of 6 stays 6 for a
  // negative value and becomes -6 otherwise.
  return negative ? h : -h;
}

// With two series, cells 4 and 7 give 4 when `smaller` is set and 7 when not. Without them
// `smaller` matters only in a waterfall, where it selects the column's `end` instead of the sum of
// its cells.
double Geo::between(std::size_t column,
                    const std::pair<std::optional<std::size_t>, std::optional<std::size_t>>& ends,
                    bool smaller) const {
  const model::Chart& c = chart();
  if (ends.first && ends.second) {
    const double a = cell(c, *ends.first, column).value_or(0.0);
    const double b = cell(c, *ends.second, column).value_or(0.0);
    return smaller ? std::min(a, b) : std::max(a, b);
  }
  if (waterfall && !smaller) {
    double sum = -0.0;
    for (std::size_t s = 0; s < c.values.size(); ++s) sum += cell(c, s, column).value_or(0.0);
    return sum;
  }
  return value_at(column, std::nullopt);
}

double Geo::top_between(
    std::size_t column,
    const std::pair<std::optional<std::size_t>, std::optional<std::size_t>>& ends) const {
  // A whole waterfall column uses the second bound of its drawn span, since the bar need not start
  // at zero and its cell sum says nothing about where it sits.
  if (waterfall && !(ends.first && ends.second)) {
    if (column >= waterfall->size()) return 0.0;
    return bar::waterfall_span((*waterfall)[column], column).second;
  }
  return between(column, ends, false);
}

// Splits the bar width evenly among the clustered series. With start 100, width 60 and three
// series, the second one is centred at 100 + 20 + 10 = 130. A series outside the cluster takes the
// first place, and without a series the slot's middle is used.
double Geo::centre_at(std::size_t column, std::optional<std::size_t> series) const {
  const double start = column < starts.size() ? starts[column] : 0.0;
  if (series) {
    const std::vector<std::size_t>& cluster = this->cluster();
    const auto at = std::find(cluster.begin(), cluster.end(), *series);
    const double k = at == cluster.end() ? 0.0 : static_cast<double>(at - cluster.begin());
    const double sub = bar_width / static_cast<double>(std::max<std::size_t>(cluster.size(), 1));
    return start + k * sub + sub / 2;
  }
  const double width = column < widths.size() ? widths[column] : 0.0;
  return start + width / 2;
}

// The frame's scale captures this Geo and its four stacks are pointers into the layout, so neither
// may move or go away while they are in use.
std::optional<arrow_geometry::Ctx> Geo::arrow_ctx(
    const std::vector<plv_pptx_scene::Rect>& obstacles) const {
  if (!switches.arrow_geometry) return std::nullopt;
  const model::Chart& c = chart();
  const solver::Solved& s = layout->solved;
  arrow_geometry::ArrowFrame f;
  f.positions = starts;
  // Widths are passed only when columns differ in width; otherwise band_width alone describes
  // them.
  if (c.mekko || c.mekko_widths) f.widths = widths;
  f.scale = [this](double v) { return pixel(v); };
  f.top = &s.top;
  f.bottom = &s.bottom;
  f.left = &s.left;
  f.right = &s.right;
  f.obstacles = obstacles;
  f.band_width = bar_width;
  return arrow_geometry::context(*inputs, layout->values, f, switches);
}

const std::vector<std::size_t>& Geo::cluster() const {
  if (!cluster_) cluster_ = clustered_series(chart());
  return *cluster_;
}

// line_index_ holds pointers into *line_points_, so the two are filled together and must be
// replaced together. For a series listed twice the first entry wins.
const bar::SeriesPoints& Geo::line_points() const {
  if (!line_points_) {
    const plv_pptx_scene::Rect& p = layout->solved.plot;
    line_points_ =
        bar::line_points(chart(), layout->values, plv_pptx_scene::Rect{p.x, p.y, p.w, p.h});
    line_index_.assign(chart().values.size(), nullptr);
    for (const auto& [series, points] : *line_points_) {
      if (series < line_index_.size() && line_index_[series] == nullptr) {
        line_index_[series] = &points;
      }
    }
  }
  return *line_points_;
}

const bar::LinePoint* Geo::line_point(std::size_t series, std::size_t category) const {
  // Called for its effect: it makes sure line_index_ is filled before it is read.
  line_points();
  if (series >= line_index_.size() || line_index_[series] == nullptr) return nullptr;
  const std::vector<bar::LinePoint>& points = *line_index_[series];
  auto it = std::lower_bound(points.begin(), points.end(), category,
                             [](const bar::LinePoint& p, std::size_t c) { return p.category < c; });
  // lower_bound stops at the first category not below the one asked for, so the match must be
  // checked: looking for 3 among 1, 2, 5 lands on 5.
  if (it != points.end() && it->category == category) return &*it;
  // Points out of category order: look them all up.
  for (const bar::LinePoint& p : points) {
    if (p.category == category) return &p;
  }
  return nullptr;
}

std::vector<double> Geo::positions() const {
  if (!positions_) positions_ = compute_positions();
  return *positions_;
}

std::vector<double> Geo::compute_positions() const {
  const model::Chart& c = chart();
  const solver::Solved& s = layout->solved;
  const bool h = c.horizontal;
  // The stacks at the two ends of the category axis: top and bottom for horizontal bars, left and
  // right for vertical ones.
  const bar::Stack& first = h ? s.top : s.left;
  const bar::Stack& last = h ? s.bottom : s.right;
  // The order of the choices matters. Variable widths come first, then point_snaps if it has a
  // result, and the evenly spaced spine positions are the last resort.
  if (c.mekko || c.mekko_widths) return variable_width_positions(c, starts, widths, first, last);
  const double from = h ? s.plot.y : s.plot.x;
  const double to = from + (h ? s.plot.h : s.plot.w);
  if (auto p = point_snaps(c, first, last, from, to)) return *p;
  return h ? spine_positions_h(c, starts, first, last, bar_width)
           : spine_positions(c, starts, first, last, bar_width);
}

// Gives nothing when the layout has no renders, because the last render serves as the frame.
std::optional<Geo> geo(const seed::Laid& laid, const bar::Inputs& inputs,
                       flags::Switches switches) {
  if (laid.solved.renders.empty()) return std::nullopt;
  const model::Chart& c = laid.chart;
  Geo g;
  g.layout = &laid;
  g.inputs = &inputs;
  g.frame = &laid.solved.renders.back();
  g.switches = switches;
  const plv_pptx_scene::Rect& plot = laid.solved.plot;
  const double from = c.horizontal ? plot.y : plot.x;
  const double length = c.horizontal ? plot.h : plot.w;
  for (const bar::Slot& slot : bar::slots(c, from, from + length)) {
    g.starts.push_back(slot.start);
    g.widths.push_back(slot.width);
  }
  if (c.mekko || c.mekko_widths) {
    // Uneven columns share the smallest positive width, so a zero-width column does not reduce it
    // to 0.
    double smallest = 0;
    for (double w : g.widths) {
      if (w > 0 && (smallest == 0 || w < smallest)) smallest = w;
    }
    g.bar_width = smallest;
  } else {
    // The part of an even slot left after padding: a length of 400, padding 0.25 and 4 categories
    // give 0.75 * 400 / 4 = 75.
    g.bar_width = (1 - c.bar_padding) * length /
                  static_cast<double>(std::max<std::size_t>(c.categories.size(), 1));
  }
  // Set only for a waterfall; the methods above test its presence to tell the chart kinds apart.
  if (c.stacking == model::Stacking::Waterfall) g.waterfall = bar::waterfall_columns(c);
  return g;
}

// Spreads arrow ends that meet at one column, or at one series of a column when clustered, so they
// do not lie on top of each other. Result i belongs to arrow i, and an arrow that shares no end
// gets zero offsets.
std::vector<arrow_geometry::Offsets> difference_offsets(const std::vector<Keyed>& arrows,
                                                        bool clustered, double width) {
  auto series_of = [](const plv_json::Value* arrow, std::string_view key) {
    return integer_index(doc::member(arrow, key)).value_or(0);
  };
  auto end_key = [&](const Keyed& a, bool start) {
    const std::size_t col = start ? a.start : a.end;
    if (!clustered) return std::to_string(col);
    return std::to_string(col) + ":" +
           std::to_string(series_of(a.arrow, start ? "startSeries" : "endSeries"));
  };
  auto other_key = [&](const Keyed& a, bool start) {
    // The entry's other end, always written with its series.
    const std::size_t col = start ? a.end : a.start;
    return std::to_string(col) + ":" +
           std::to_string(series_of(a.arrow, start ? "endSeries" : "startSeries"));
  };
  // One end of one arrow. An arrow has two, which can fall into different groups.
  struct Entry {
    std::size_t arrow = 0;
    bool start = false;
  };
  std::map<std::string, std::vector<Entry>> groups;
  for (std::size_t i = 0; i < arrows.size(); ++i) {
    groups[end_key(arrows[i], true)].push_back(Entry{i, true});
    groups[end_key(arrows[i], false)].push_back(Entry{i, false});
  }
  struct Spread {
    double shift = 0;
    double lift = 0;
    // Tells a real lift of 0, as the middle of three gets, from an end that was never spread.
    bool spread = false;
  };
  std::vector<Spread> start_of(arrows.size());
  std::vector<Spread> end_of(arrows.size());
  for (auto& [key, entries] : groups) {
    const std::size_t e = entries.size();
    if (e < 2) continue;
    // Orders the ends by where their arrows lead, then by arrow key, so the result does not depend
    // on input order when keys differ. The comparison is textual: "10:0" comes before "2:0".
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
      const std::string ka = other_key(arrows[a.arrow], a.start);
      const std::string kb = other_key(arrows[b.arrow], b.start);
      if (ka != kb) return ka < kb;
      return arrows[a.arrow].key < arrows[b.arrow].key;
    });
    const double m = static_cast<double>(e - 1);
    // Neighbours sit 8 pixels apart unless the group would then exceed 80% of the width. Three
    // ends need 16 pixels: at width 100 the step stays 8, at width 10 it shrinks to 4.
    const double s = (8 * m > 0.8 * width && width > 0) ? 0.8 * width / m : 8.0;
    for (std::size_t k = 0; k < e; ++k) {
      const double kd = static_cast<double>(k);
      // Both series are centred on zero, so three ends with a step of 8 get shifts -8, 0, 8 and
      // lifts -25, 0, 25.
      const Spread sp{-s * m / 2 + s * kd, 25 * kd - 25 * m / 2, true};
      (entries[k].start ? start_of : end_of)[entries[k].arrow] = sp;
    }
  }
  std::vector<arrow_geometry::Offsets> out;
  out.reserve(arrows.size());
  for (std::size_t i = 0; i < arrows.size(); ++i) {
    arrow_geometry::Offsets o;
    o.start_shift = start_of[i].shift;
    o.end_shift = end_of[i].shift;
    const auto offset = doc::number(doc::member(arrows[i].arrow, "horizontalYOffset"));
    // An arrow with its own non-zero offset is not lifted, though its ends still shift sideways.
    // Otherwise it has a single lift, and the start's group takes precedence over the end's.
    if (offset && *offset != 0) {
      o.lift = 0;
    } else if (start_of[i].spread) {
      o.lift = start_of[i].lift;
    } else if (end_of[i].spread) {
      o.lift = end_of[i].lift;
    }
    out.push_back(o);
  }
  return out;
}

}  // namespace plv_pptx_engine::annotations
