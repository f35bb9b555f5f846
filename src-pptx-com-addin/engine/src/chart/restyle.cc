/*
 * Turns the elements of a seed scene into their final look, in place: ids, fills, outlines,
 * rounded corners and title text. restyle picks a painter by element kind and puts label
 * backgrounds and leaders into a separate list for the caller. RestyleInputs carries pointers into
 * the document, plus paints and series outlines that are cached as elements pass through.
 * SeedSegments tells the label painter where a bar stands. When it is built from elements, that
 * has to happen before they are restyled, because total bars are found by their seed ids and
 * waterfall_segment replaces those.
 */
#include "plv_pptx_engine/chart/restyle.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "element_ids.h"
#include "entry_util.h"
#include "plv_pptx_engine/bar/colors_waterfall.h"
#include "plv_pptx_engine/bar/title_wrap.h"
#include "plv_pptx_engine/chart/scene_layers.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/paint/colour.h"
#include "plv_pptx_engine/paint/markers.h"
#include "plv_pptx_engine/paint/scene_paint.h"
#include "plv_pptx_engine/text/richtext.h"

namespace plv_pptx_engine::chart {
namespace {

using document::member;
using document::number;
using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;
using plv_pptx_scene::Side;

// A per-series list may be shorter than the number of series or missing altogether; null then lets
// the caller use its fallback.
const plv_json::Value* at_index(const plv_json::Value* array, std::size_t i) {
  if (array == nullptr || !array->is_array() || i >= array->size()) return nullptr;
  return &(*array)[i];
}

// The view points into the JSON value, so the document must stay alive and unchanged while it is
// used.
std::optional<std::string_view> text_of(const plv_json::Value* v) {
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return std::string_view(v->get_ref<const std::string&>());
}

std::optional<plv_pptx_scene::Paint> paint_of(const plv_json::Value* v) {
  const auto t = text_of(v);
  if (!t) return std::nullopt;
  return paint::paint(*t);
}

// Only the outermost segment of each stack direction gets rounded corners.
std::optional<std::pair<Side, double>> rounding(const model::Chart& chart, const Element& e,
                                                double r0, std::size_t c, std::size_t s) {
  // Written as a negated comparison so that NaN is refused along with zero and negative radii.
  if (!(r0 > 0)) return std::nullopt;
  if (s >= chart.values.size() || c >= chart.values[s].size()) return std::nullopt;
  const double v = chart.values[s][c];
  const bool percent = chart.stacking == model::Stacking::Percent;
  // Clustered bars do not stack, so each nonzero one can be rounded without looking for an
  // outermost segment.
  if (chart.stacking == model::Stacking::Clustered) {
    if (v == 0) return std::nullopt;
  } else {
    if (!std::isfinite(v) || v == 0) return std::nullopt;
    const std::size_t n = chart.values.size();
    const bool positive = v >= 0;
    std::optional<std::size_t> outer;
    // Finds the outermost nonzero segment with the same sign. For values 3, -2, 5, -1 in series 0
    // to 3, not reversed, a positive bar finds series 2 and a negative one series 3, so series 0
    // and 1 keep square corners.
    for (std::size_t k = 0; k < n; ++k) {
      // Stack order runs 0..n-1 (reversed when the chart reverses it); the
      // scan starts at its outer end.
      const std::size_t t = chart.reverse_series ? k : n - 1 - k;
      if (c >= chart.values[t].size()) continue;
      const double u = chart.values[t][c];
      if (!std::isfinite(u) || u == 0) continue;
      // Percent stacks take no account of sign, so the whole stack has one outer end.
      if (!percent && (u >= 0) != positive) continue;
      outer = t;
      break;
    }
    if (outer != s) return std::nullopt;
  }
  const double w2 = e.bounds.w / 2;
  const double h2 = e.bounds.h / 2;
  // std::min can pass over a NaN and return r0, so NaN sizes are refused before it.
  if (std::isnan(w2) || std::isnan(h2)) return std::nullopt;
  // Capping at half the shorter side keeps two corners from overlapping: a radius of 6 on a 40 by
  // 8 bar becomes 4.
  const double r = std::min({r0, w2, h2});
  if (!(r > 0)) return std::nullopt;
  Side side;
  if (percent) {
    side = chart.horizontal ? Side::Right : Side::Top;
  } else if (chart.horizontal) {
    side = v >= 0 ? Side::Right : Side::Left;
  } else {
    side = v >= 0 ? Side::Top : Side::Bottom;
  }
  return std::make_pair(side, r);
}

// Stroke, width and dash of a bar or mekko segment from its overrides `o`
// and the series' stroke settings. `mekko` keeps width and dash when the
// series stroke entry is not a text.
void stroke_segment(Element& e, const plv_json::Value* o, RestyleInputs& styling, std::size_t s,
                    bool mekko) {
  // Width in pixels: the segment's override first, then the series' entry, then 1.
  double width = 1;
  if (const auto w = number(member(o, "strokeWidth"))) {
    width = *w;
  } else if (const auto sw = number(at_index(styling.series_stroke_widths, s))) {
    width = *sw;
  }
  std::optional<std::string_view> colour = text_of(member(o, "stroke"));
  bool entry_not_text = false;
  if (!colour) {
    const plv_json::Value* entry = at_index(styling.series_strokes, s);
    // No entry at all means a white outline, while an entry that is present but not a text, such
    // as null, means no outline colour. The two cases must stay apart.
    if (entry == nullptr) {
      colour = "#ffffff";
    } else if (entry->is_string()) {
      colour = entry->get_ref<const std::string&>();
    } else {
      entry_not_text = true;
    }
  }
  std::optional<std::string_view> dash = text_of(member(o, "strokeDashArray"));
  if (!dash) dash = text_of(at_index(styling.series_dashes, s));
  // Outside mekko charts a non-text entry leaves the element's stroke, width and dash exactly as
  // they came in.
  if (entry_not_text) {
    if (mekko) {
      e.stroke.reset();
      e.stroke_width_pt = kPt * width;
      e.dash = paint::dash_in_widths(dash, width);
    }
    return;
  }
  const auto& p = styling.paint(*colour);
  // Leaves before the width is set. bar_segment relies on this to tell that a series has no
  // outline to apply.
  if (!p) return;
  e.stroke = *p;
  e.stroke_width_pt = kPt * width;
  e.dash = paint::dash_in_widths(dash, width);
}

void bar_segment(Element& e, const seed::Laid& laid, RestyleInputs& styling) {
  const model::Chart& chart = laid.chart;
  const plv_json::Value& doc = chart.document;
  // A missing category or series counts as 0, both in the new id and in the lookups.
  const std::size_t c = e.category.value_or(0);
  const std::size_t s = e.series.value_or(0);
  const Decimal category_text(c);
  const Decimal series_text(s);
  const std::string_view cs = category_text.view();
  const std::string_view ss = series_text.view();
  // The id puts the category before the series: category 13 of series 2 becomes "segment-13-2".
  // The 8 reserved is the length of "segment-".
  e.id.clear();
  e.id.reserve(8 + cs.size() + 1 + ss.size());
  e.id.append("segment-").append(cs).append(1, '-').append(ss);

  const bool bar_mekko = chart.mekko_widths.has_value();
  // Both mekko kinds key their overrides by category and then series, while plain bars look under
  // the series first. Mekko segments also leave here without rounded corners.
  if (chart.mekko || bar_mekko) {
    e.fill = styling.paint(laid.segment_colours.at(chart, c, s));
    const plv_json::Value* o =
        document::path(&doc, {bar_mekko ? "barMekko" : "mekko", "overrides", cs, ss});
    stroke_segment(e, o, styling, s, true);
    return;
  }
  e.rounded = rounding(chart, e, styling.corner_pt, c, s);
  // The segment's own colour, else the legend's when that one does not paint.
  const auto& own = styling.paint(laid.segment_colours.at(chart, c, s));
  if (own) {
    e.fill = own;
  } else {
    const auto legend = text_of(at_index(styling.legend_colours, s));
    e.fill = legend ? styling.paint(*legend) : std::nullopt;
  }
  const plv_json::Value* series = at_index(styling.bar_series, s);
  const plv_json::Value* o = member(member(series, "overrides"), cs);
  // A series index beyond the chart's values is styled directly as well, so it cannot make the
  // outline cache grow to its size.
  if (o != nullptr || s >= chart.values.size()) {
    stroke_segment(e, o, styling, s, false);
    return;
  }
  // Without overrides of its own the outline is the series': worked out on a
  // blank element once per series, then copied.
  if (s >= styling.series_outlines.size()) styling.series_outlines.resize(s + 1);
  // Two levels of empty: an empty outer value means not worked out yet, an empty inner one means
  // worked out with nothing to apply.
  std::optional<std::optional<RestyleInputs::SeriesStroke>>& kept = styling.series_outlines[s];
  if (!kept) {
    Element blank;
    stroke_segment(blank, nullptr, styling, s, false);
    // With `mekko` false, the width is set only if stroke_segment ran to its end, so it shows
    // whether there is an outline to keep.
    if (blank.stroke_width_pt) {
      kept.emplace(RestyleInputs::SeriesStroke{blank.stroke, *blank.stroke_width_pt, blank.dash});
    } else {
      kept.emplace(std::nullopt);
    }
  }
  if (const auto& outline = *kept) {
    e.stroke = outline->stroke;
    e.stroke_width_pt = outline->width_pt;
    e.dash = outline->dash;
  }
}

// An element without a series is the total of its category. The old id may be the only source of
// the category, so it must be read before the new id overwrites it.
void waterfall_segment(Element& e, const seed::Laid& laid) {
  const model::Chart& chart = laid.chart;
  const plv_json::Value& doc = chart.document;
  std::size_t c = 0;
  if (e.category) {
    c = *e.category;
  } else {
    const std::string_view id = e.id;
    // Takes the field between the first two colons: "seg:4:total" gives 4. An id without a colon,
    // or with a field that is not a number, leaves category 0.
    const std::size_t a = id.find(':');
    if (a != std::string_view::npos) {
      std::string_view field = id.substr(a + 1);
      field = field.substr(0, field.find(':'));
      c = entry::decimal_u32(field).value_or(0);
    }
  }
  const bool total = !e.series.has_value();
  const std::size_t s = e.series.value_or(0);
  const std::string second = total ? std::string("total") : std::to_string(s);
  const std::string cs = std::to_string(c);
  e.id = "segment-" + cs + "-" + second;
  e.category = static_cast<std::uint32_t>(c);
  e.fill = paint::paint(total ? bar::waterfall_total_colour(chart, c)
                              : bar::waterfall_series_colour(chart, c, s));

  const plv_json::Value* w = member(&doc, "waterfall");
  const plv_json::Value* o = document::path(w, {"overrides", cs, second});

  std::optional<std::string> colour;
  const plv_json::Value* os = member(o, "stroke");
  // A text override wins, and an absent or null one falls back to the series' entry. A value of
  // another type in either place leaves the colour unset, so no outline is drawn below.
  if (os != nullptr && os->is_string()) {
    colour = os->get<std::string>();
  } else if (os == nullptr || os->is_null()) {
    const plv_json::Value* strokes = member(w, "seriesStrokes");
    const auto entry = chart::waterfall_segment_override(
        total, s, strokes != nullptr ? *strokes : document::null_value());
    if (!entry) {
      colour = "#ffffff";
    } else if (entry->is_string()) {
      colour = entry->get<std::string>();
    }
  }

  // Follows the same fallback as the colour, with one difference: with no entry at all the width
  // is 0.5 px, but a value of the wrong type leaves it unset and the last line then uses 1 px.
  std::optional<double> width;
  const plv_json::Value* ow = member(o, "strokeWidth");
  if (ow != nullptr && ow->is_number()) {
    width = ow->get<double>();
  } else if (ow == nullptr || ow->is_null()) {
    const plv_json::Value* widths = member(w, "seriesStrokeWidths");
    const auto entry = chart::waterfall_segment_override(
        total, s, widths != nullptr ? *widths : document::null_value());
    if (!entry) {
      width = 0.5;
    } else if (entry->is_number()) {
      width = entry->get<double>();
    }
  }

  // The size along the value axis, in pixels. Bars of 2 px or less get no outline here: a height
  // of 1.5 pt is exactly 2 px and is left out.
  const double extent = (chart.horizontal ? e.bounds.w : e.bounds.h) / kPt;
  if (!(extent > 2) || !colour) return;
  const auto p = paint::paint(*colour);
  if (!p) return;
  e.stroke = *p;
  e.stroke_width_pt = width ? kPt * *width : kPt;
}

void total_label(Element& e, const RestyleInputs& styling) {
  const auto& backdrop = styling.total_backdrop;
  if (!backdrop) return;
  e.fill = backdrop->first;
  e.fill_opacity = kPt * backdrop->second;
  e.corner_pt = 1.5;
}

// Shared edges count as inside, so a label that just touches its bar's border gets no backdrop.
bool inside(const plv_pptx_scene::Rect& a, const plv_pptx_scene::Rect& b) {
  return a.x >= b.x && a.x + a.w <= b.x + b.w && a.y >= b.y && a.y + a.h <= b.y + b.h;
}

// A bar label's colour moves onto a backdrop of its own when the label stands
// outside its bar; a label far enough right of its bar gets a leader.
void data_label(Element& label, const seed::Laid& laid, const SeedSegments& seed,
                std::vector<Element>& out) {
  const model::Chart& chart = laid.chart;
  if (chart.pie) return;
  // The label loses its fill from here on, whether or not a backdrop takes it over. Pie labels
  // keep theirs because of the return above.
  std::optional<plv_pptx_scene::Paint> fill = std::move(label.fill);
  label.fill.reset();

  const plv_pptx_scene::Rect* segment = nullptr;
  std::string category_number;
  std::string suffix;
  bool by_series = false;
  // Labels with both keys look up a stacked segment. Otherwise an id such as "dataLabel-7-total"
  // leads to the total bar of category 7.
  if (label.series && label.category) {
    segment = seed.cell(*label.series, *label.category);
    category_number = std::to_string(*label.category);
    suffix = std::to_string(*label.series);
    by_series = true;
  } else {
    std::string_view id = label.id;
    constexpr std::string_view kPrefix = "dataLabel-";
    constexpr std::string_view kTotal = "-total";
    // Prefix and suffix could share a dash, as in "dataLabel-total"; without the size check the
    // length passed to substr would wrap below zero.
    if (id.starts_with(kPrefix) && id.ends_with(kTotal) &&
        id.size() > kPrefix.size() + kTotal.size()) {
      const auto n =
          entry::decimal_u32(id.substr(kPrefix.size(), id.size() - kPrefix.size() - kTotal.size()));
      if (n) {
        segment = seed.by_id(id_of("seg:", *n, ":total"));
        category_number = std::to_string(*n);
        suffix = "total";
      }
    }
  }
  // With no matching bar there is nothing to compare the label with, so it gets neither backdrop
  // nor leader.
  if (segment == nullptr) return;
  const plv_pptx_scene::Rect& bar_box = *segment;

  if (fill && !inside(label.bounds, bar_box)) {
    Element back;
    back.id = "dataLabelBackground-" + category_number + "-" + suffix;
    back.kind = ElementKind::Other;
    back.fill = std::move(fill);
    back.bounds = label.bounds;
    out.push_back(std::move(back));
  }

  // Labels on total bars can have a backdrop but no leader.
  if (!by_series) return;
  const plv_json::Value* lead =
      document::path(&chart.document.get(), {"annotations", "dataLabels", "leadline"});
  if (!document::is_true(member(lead, "enabled"))) return;
  const auto min_length = number(member(lead, "minLength"));
  // Compared in points; the default 13.5 is 18 px.
  const double m = min_length ? kPt * *min_length : 13.5;
  const double right = bar_box.x + bar_box.w;
  // The label's centre must lie right of the bar's right edge. A bar from 100 to 150 and a label
  // at 170, 30 wide, give a centre of 185 and a gap of 20, which is enough for a leader.
  if (!(right < label.bounds.x + label.bounds.w / 2)) return;
  const double gap = label.bounds.x - right;
  if (!(gap >= m)) return;
  Element leader;
  leader.id = "leadline-" + category_number + "-" + suffix;
  leader.kind = ElementKind::Other;
  leader.stroke = paint_of(member(lead, "color"));
  if (!leader.stroke) leader.stroke = paint::paint("#666666");
  const auto width = number(member(lead, "width"));
  leader.stroke_width_pt = width ? kPt * *width : 0.6375;
  // No path is set, so the line is described by its bounds alone: zero height at the bar's middle,
  // spanning the gap.
  leader.bounds = plv_pptx_scene::Rect{right, bar_box.y + bar_box.h / 2, gap, 0};
  out.push_back(std::move(leader));
}

// The element's id doubles as the key of its settings at the top level of the document. Lines from
// the rich text win; if there are none, the text already on the element is kept, which has to be
// copied out before e.text is replaced.
void title(Element& e, const seed::Laid& laid) {
  const plv_json::Value* d = member(&laid.chart.document.get(), e.id);
  std::string content;
  const auto rich = text_of(member(d, "text"));
  const std::vector<std::string> lines = seed::html_lines(rich.value_or(std::string_view{}));
  if (!lines.empty()) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) content += '\n';
      content += lines[i];
    }
  } else if (e.text) {
    content = e.text->content;
  }
  e.text = paint::text(std::move(content),
                       paint::html_style(d != nullptr ? *d : document::null_value()), "left");
  e.text->wrap_pt = kPt * bar::title_wrap_w(laid.chart, laid.measured);
}

}  // namespace

// Copies ids and bounds, so the elements may be changed freely afterwards.
SeedSegments::SeedSegments(const std::vector<Element>& seed) {
  for (const Element& e : seed) {
    if (e.kind == ElementKind::Segment) add(e);
  }
  sort_cells();
}

// Keeps only the address and leaves the work to the first lookup, so `made` must stay alive until
// then.
SeedSegments::SeedSegments(const bar::SegmentMap& made) : made_(&made) {}

void SeedSegments::add(const Element& e) {
  if (e.series && e.category) {
    cells_.emplace_back(cell_key(*e.series, *e.category), e.bounds);
  } else {
    // A repeated id keeps the bounds of its first segment.
    totals_.try_emplace(e.id, e.bounds);
  }
}

void SeedSegments::sort_cells() const {
  // Stable: of two segments of one cell, the first stays first.
  std::stable_sort(cells_.begin(), cells_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

// Runs inside const lookups and changes members there, so the first lookup must not overlap with
// another one. Clearing made_ makes every later call return at once.
void SeedSegments::build() const {
  if (made_ == nullptr) return;
  const bar::SegmentMap& made = *made_;
  made_ = nullptr;
  // The seed scene's segments, as it makes them: a total bar by its id
  // alone, every other one by its series and category.
  cells_.reserve(made.size());
  for (const auto& [at, box] : made) {
    const auto [category, series] = at;
    const plv_pptx_scene::Rect bounds{box.x * kPt, box.y * kPt, box.w * kPt, box.h * kPt};
    if (series == bar::kTotalSeries) {
      // Must match the id that data_label asks for, such as "seg:3:total".
      totals_.try_emplace(id_of("seg:", category, ":total"), bounds);
    } else {
      cells_.emplace_back(
          cell_key(static_cast<std::uint32_t>(series), static_cast<std::uint32_t>(category)),
          bounds);
    }
  }
  sort_cells();
}

// The binary search needs cells_ sorted by key. It lands on the first entry of a key, so for
// duplicates the earliest segment is returned.
const plv_pptx_scene::Rect* SeedSegments::cell(std::uint32_t series, std::uint32_t category) const {
  build();
  const std::uint64_t key = cell_key(series, category);
  const auto it =
      std::lower_bound(cells_.begin(), cells_.end(), key,
                       [](const auto& entry, std::uint64_t k) { return entry.first < k; });
  return it == cells_.end() || it->first != key ? nullptr : &it->second;
}

const plv_pptx_scene::Rect* SeedSegments::by_id(const std::string& id) const {
  build();
  const auto it = totals_.find(id);
  return it == totals_.end() ? nullptr : &it->second;
}

// The result points into `document`, which must outlive it. A missing corner radius becomes 0,
// which rounding takes as square corners.
RestyleInputs RestyleInputs::read(const plv_json::Value& document) {
  RestyleInputs in;
  const plv_json::Value* bar = member(&document, "bar");
  in.series_strokes = member(bar, "seriesStrokes");
  in.series_stroke_widths = member(bar, "seriesStrokeWidths");
  in.series_dashes = member(bar, "seriesStrokeDashArrays");
  in.bar_series = member(bar, "series");
  in.legend_colours = document::path(&document, {"legend", "colors"});
  in.corner_pt = number(member(bar, "cornerRadius")).value_or(0) * kPt;
  const plv_json::Value* totals = document::path(&document, {"annotations", "totals"});
  in.total_backdrop =
      paint::label_backdrop(text_of(member(totals, "backgroundColor")).value_or("transparent"));
  return in;
}

// Colours that do not paint are stored too, as an empty value, so each text is parsed only once.
const std::optional<plv_pptx_scene::Paint>& RestyleInputs::paint(std::string_view colour) {
  auto it = paints_.find(colour);
  if (it == paints_.end()) it = paints_.emplace(std::string(colour), paint::paint(colour)).first;
  return it->second;
}

// Changes `e` in place. Only data labels add to `before`, and kinds without a case pass through
// untouched.
void restyle(Element& e, const seed::Laid& laid, RestyleInputs& styling, const SeedSegments& seed,
             std::vector<Element>& before) {
  const model::Chart& chart = laid.chart;
  switch (e.kind) {
    case ElementKind::Segment:
      if (chart.stacking == model::Stacking::Waterfall) {
        waterfall_segment(e, laid);
      } else {
        bar_segment(e, laid, styling);
      }
      break;
    case ElementKind::Total:
      if (e.visible) total_label(e, styling);
      break;
    case ElementKind::DataLabel:
      // A data label that already has a corner radius is left as it is.
      if (e.visible && !e.corner_pt) data_label(e, laid, seed, before);
      break;
    case ElementKind::TickLabel:
      if (e.side == Side::Bottom && !chart.horizontal && !chart.scatter) {
        constexpr std::string_view kPrefix = "axisLabel-bottom-";
        const std::string_view id = e.id;
        // "axisLabel-bottom-12" gives category 12. For any other form of id the category is
        // cleared, even if one was set.
        e.category =
            id.starts_with(kPrefix) ? entry::decimal_u32(id.substr(kPrefix.size())) : std::nullopt;
      }
      break;
    case ElementKind::LegendItem:
      if (e.id.starts_with("legendMarker-")) e.visible = true;
      break;
    case ElementKind::Line:
      if (e.id.starts_with("legendLine-")) e.visible = true;
      break;
    case ElementKind::Title:
    case ElementKind::Subtitle:
    case ElementKind::Footnote:
      title(e, laid);
      break;
    default:
      break;
  }
}

}  // namespace plv_pptx_engine::chart
