// Category charts of the other add-in (bar kinds, combination, waterfall,
// mekko, line and area) as chart documents. The think-cell record carries the
// values, labels, legend, axes and arrows; the native chart part beside it,
// when there is one, settles the chart type with the record's kind and
// supplies category texts, series colours, dashes and markers.
#include <algorithm>
#include <cmath>

#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_engine/document/measurements.h"
#include "plv_pptx_engine/seed/lay_out.h"
#include "plv_pptx_tc/map.h"

namespace plv_pptx_tc::map {

using plv_json::Value;
namespace cp = plv_pptx_tc::chart_part;
namespace sq = plv_pptx_tc::sequence;

namespace {

using Values = std::vector<std::optional<double>>;

bool ends_with(std::string_view s, std::string_view t) {
  return s.size() >= t.size() && s.substr(s.size() - t.size()) == t;
}
bool contains(std::string_view s, std::string_view t) {
  return s.find(t) != std::string_view::npos;
}

// Series may be shorter than the category list, so an index past the end reads as a missing value
// instead of being out of range.
std::optional<double> at(const Values& v, std::size_t i) {
  return i < v.size() ? v[i] : std::nullopt;
}

bool is(const cp::Group& g, cp::KindTag t) { return g.kind.tag == t; }
// The search leaves out the first letter because the grouping may be "stacked" or
// "percentStacked", which differ in the case of that letter.
bool stacked(const cp::Group& g) {
  return is(g, cp::KindTag::Bar) && g.grouping && contains(*g.grouping, "tacked");
}

// The chart part's series, groups in order, with their group.
struct PartSeries {
  // Both pointers borrow from the chart part, which must outlive them.
  const cp::Series* series;
  const cp::Group* group;
};

// State shared by the steps of sequence(). An output series index s addresses rows, order and,
// outside waterfalls, part_series. A waterfall leaves out series without usable values, so there
// position s in part_series may be another series. The references and the part pointer are
// borrowed from the caller, and part is null when there is no native chart.
struct Work {
  const sq::Sequence& rec;
  const cp::ChartPart* part;
  const MapContext& ctx;
  std::string type;
  std::vector<PartSeries> part_series;
  std::vector<std::size_t> order;  // output series → read series
  std::vector<std::pair<std::string, Values>> rows;
  std::vector<std::string> categories;
  bool build_down = false;
  bool stacked_combo = false;  // K
  Mapped out;

  const std::vector<cp::Group>& groups() const {
    static const std::vector<cp::Group> none;
    return part != nullptr ? part->groups : none;
  }
  const PartSeries* part_of(std::size_t s) const {
    return s < part_series.size() ? &part_series[s] : nullptr;
  }
  // Goes from an output index to the record's series through order. The result is null when the
  // rows came from the chart part and the record has no series at that position, so callers test
  // it.
  const sq::SeriesData* read_of(std::size_t s) const {
    return s < order.size() && order[s] < rec.series.size() ? &rec.series[order[s]] : nullptr;
  }
  bool line_series(std::size_t s) const {
    const PartSeries* p = part_of(s);
    return p != nullptr && is(*p->group, cp::KindTag::Line);
  }
  // The theme's tx1 entry is the fallback text colour. Without it no colour is passed on.
  std::optional<std::string> default_colour() const {
    auto it = ctx.theme.find("tx1");
    if (it == ctx.theme.end()) return std::nullopt;
    return it->second;
  }
  void note(std::string text) { out.notes.push_back(std::move(text)); }
};

// Missing values count as 0, so a column with no values at all sums to 0.
double column_sum(const sq::Sequence& r, std::size_t c) {
  double sum = 0;
  for (const auto& s : r.series)
    if (auto v = at(s.values, c)) sum += *v;
  return sum;
}

// The record's kind picks the family and the chart part's groups narrow it down. F is the first
// group, or null without a part. A combination that no case covers is returned as a failure, so
// the caller never starts on a document for it.
plv_base::Result<std::string, std::string> chart_type(const sq::Sequence& rec,
                                                      const cp::ChartPart* part) {
  static const std::vector<cp::Group> none;
  const auto& G = part != nullptr ? part->groups : none;
  const cp::Group* F = G.empty() ? nullptr : &G.front();
  // True for an empty group list as well. Kind 0 relies on this: without a chart part it becomes
  // "stackedBar". Kinds 1 and 13 check for an empty list before they trust the answer.
  auto all = [&](cp::KindTag t) {
    return std::all_of(G.begin(), G.end(), [&](const cp::Group& g) { return is(g, t); });
  };
  auto any = [&](cp::KindTag t) {
    return std::any_of(G.begin(), G.end(), [&](const cp::Group& g) { return is(g, t); });
  };
  // Tells whether the first group holds shares instead of absolute values. Either its grouping
  // says so, or each column with a nonzero sum adds up to 100 within 0.01.
  auto share = [&] {
    if (F == nullptr) return false;
    if (F->grouping == std::optional<std::string>("percentStacked")) return true;
    std::size_t longest = 0;
    for (const auto& s : F->series) longest = std::max(longest, s.values.size());
    bool nonzero = false;
    for (std::size_t p = 0; p < longest; ++p) {
      double sum = 0;
      for (const auto& s : F->series)
        if (auto v = at(s.values, p)) sum += *v;
      // A column summing to 0 says nothing either way and is skipped. If all columns are like
      // that, nonzero stays false and the chart is not taken for a share chart.
      if (sum == 0) continue;
      nonzero = true;
      if (std::fabs(sum - 100) >= 0.01) return false;
    }
    if (!nonzero) return false;
    // The record can overrule the guess from sums. If its own columns also add up to 100, the data
    // simply has that total and the chart stays absolute. Part columns of 40 + 60 beside record
    // columns of 20 + 30 do count as shares.
    if (!rec.categories.empty() && !rec.series.empty()) {
      bool hundred = true;
      for (std::size_t c = 0; c < rec.categories.size(); ++c)
        hundred = hundred && std::fabs(column_sum(rec, c) - 100) <= 0.01;
      if (hundred) return false;
    }
    return true;
  };
  // A combination needs at least one bar group and one line group, and a group of any other kind
  // rules it out.
  const bool mix = any(cp::KindTag::Bar) && any(cp::KindTag::Line) &&
                   std::all_of(G.begin(), G.end(), [](const cp::Group& g) {
                     return is(g, cp::KindTag::Bar) || is(g, cp::KindTag::Line);
                   });
  const bool clustered = F != nullptr && F->grouping == std::optional<std::string>("clustered");
  const std::string mixed = "this mix of chart kinds is not converted yet";
  if (!rec.kind)
    return plv_base::fail(std::string("the chart's kind is missing from its slide data"));
  switch (*rec.kind) {
    case 0:
      if (all(cp::KindTag::Bar)) return std::string(share() ? "stackedBar100" : "stackedBar");
      if (mix) return std::string("combo");
      return plv_base::fail(mixed);
    case 1:
      // The mix test comes first because the later tests want all groups to be of one kind. Bars
      // that are not "clustered" reach the failure at the end, and scatter groups are drawn as a
      // line chart, for which sequence() adds a note about the spacing.
      if (mix) return std::string("combo");
      if (G.empty())
        return plv_base::fail(
            std::string("this clustered or line chart has no chart part to tell which it is"));
      if (all(cp::KindTag::Line)) return std::string("line");
      if (all(cp::KindTag::Bar) && clustered) return std::string("clusteredBar");
      if (all(cp::KindTag::Scatter)) return std::string("line");
      return plv_base::fail(mixed);
    case 4:
      return std::string("waterfall");
    case 11:
      // Only an explicit percent of false gives "barMekko". A missing axis or a missing percent
      // setting means "mekko".
      return std::string(rec.primary_axis && rec.primary_axis->percent == std::optional<bool>(false)
                             ? "barMekko"
                             : "mekko");
    case 12:
      return std::string("barMekko");
    case 13:
      if (!G.empty() && all(cp::KindTag::Area))
        return std::string(share() ? "stackedArea100" : "stackedArea");
      return plv_base::fail(mixed);
    default:
      return plv_base::fail("this kind of chart (kind " + std::to_string(*rec.kind) +
                            ") is not converted yet");
  }
}

// The waterfall value rules: totals after the first column drop out, and a
// build-down chart (its first column the sum of the steps) turns its steps
// into drops.
Values waterfall_values(const Work& w, const sq::SeriesData& s) {
  Values out;
  for (std::size_t c = 0; c < s.values.size(); ++c) {
    const auto v = s.values[c];
    // equals may be shorter than the values, and columns past its end are ordinary steps.
    const bool flagged = c < w.rec.equals.size() && w.rec.equals[c];
    // With a build-down of 100, 30, 20, 50 and a closing total, where the first and last columns
    // are flagged, the result is 100, -30, -20, -50 and an empty cell. When it is not a
    // build-down, a flagged first column is emptied too.
    if (!flagged)
      out.push_back(v && w.build_down ? std::optional<double>(-*v) : v);
    else if (c >= 1)
      out.push_back(std::nullopt);
    else
      out.push_back(w.build_down ? v : std::nullopt);
  }
  return out;
}

// A missing value equals 0 here, since one source may leave out what the other writes as zero.
// Otherwise the tolerance is one millionth of the larger magnitude, but at least 0.000001: 2000000
// and 2000001 agree, 1 and 1.1 do not.
bool agree(std::optional<double> a, std::optional<double> b) {
  if (!a && !b) return true;
  if (!a) return *b == 0;
  if (!b) return *a == 0;
  return std::fabs(*a - *b) <= 0.000001 * std::max({std::fabs(*a), std::fabs(*b), 1.0});
}

// Pairs each part series with a record series whose values agree in every column the record has.
// One part series without a partner makes the whole match fail, so the caller never gets a partial
// order.
std::optional<std::vector<std::size_t>> value_match(const Work& w) {
  const auto& read = w.rec.series;
  std::size_t L = 0;
  for (const auto& s : read) L = std::max(L, s.values.size());
  std::vector<Values> compared;
  for (const auto& s : read) compared.push_back(s.values);
  // The chart part may hold shares where the record holds absolute values, so the record is scaled
  // first: 30 and 10 become 75 and 25. The sum is taken from read and not from compared, because
  // compared is being overwritten in the same loop.
  if (ends_with(w.type, "100")) {
    for (std::size_t c = 0; c < L; ++c) {
      double sum = 0;
      for (const auto& s : read)
        if (auto v = at(s.values, c)) sum += *v;
      for (auto& v : compared)
        if (c < v.size() && v[c]) v[c] = sum == 0 ? 0 : 100 * *v[c] / sum;
    }
  }
  std::vector<bool> taken(read.size(), false);
  std::vector<std::size_t> order;
  for (const auto& ps : w.part_series) {
    std::optional<std::size_t> hit;
    // The search runs from the last record series down. Series with identical values are thus
    // paired in reverse, the same direction as the reversed() fallback.
    for (std::size_t r = read.size(); r-- > 0;) {
      if (taken[r]) continue;
      bool ok = true;
      for (std::size_t c = 0; c < L && ok; ++c)
        ok = agree(at(compared[r], c), at(ps.series->values, c));
      if (ok) {
        hit = r;
        break;
      }
    }
    if (!hit) return std::nullopt;
    taken[*hit] = true;
    order.push_back(*hit);
  }
  return order;
}

// Gives n - 1 down to 0, so 3 yields 2, 1, 0.
std::vector<std::size_t> reversed(std::size_t n) {
  std::vector<std::size_t> out;
  for (std::size_t i = n; i-- > 0;) out.push_back(i);
  return out;
}

// Returns, for each output position, the index of the record's series to show there. The tests go
// from the most specific evidence to the weakest: kind of series, then names, then values, and at
// last plain reversal. Waterfalls and charts without part groups leave before any of that
// matching.
std::vector<std::size_t> series_order(const Work& w) {
  const auto& read = w.rec.series;
  const std::size_t n = read.size(), m = w.part_series.size();
  if (w.type == "waterfall") {
    std::vector<std::size_t> out;
    for (std::size_t r = 0; r < n; ++r) {
      // The waterfall keeps the record's order but drops series that have nothing left once the
      // totals are removed. This reads build_down, which therefore has to be settled first.
      const Values v = waterfall_values(w, read[r]);
      if (std::any_of(v.begin(), v.end(), [](const auto& x) { return x.has_value(); }))
        out.push_back(r);
    }
    return out;
  }
  if (w.groups().empty()) return reversed(n);
  // With equal counts, bars are matched to bars and lines to lines, using the record's as_line
  // flag.
  if ((w.type == "line" || w.type == "combo") && m == n) {
    std::vector<bool> taken(n, false);
    std::vector<std::size_t> out;
    for (const auto& ps : w.part_series) {
      const bool line = is(*ps.group, cp::KindTag::Line);
      std::optional<std::size_t> pick;
      for (std::size_t r = 0; r < n; ++r) {
        if (taken[r] || read[r].as_line != line) continue;
        // For a stacked bar group the pick keeps moving to the last free series, while other
        // groups stop at the first one. With bars 0, 1 and 2 free, a stacked group takes 2 first
        // and a clustered group takes 0.
        if (!pick || stacked(*ps.group)) pick = r;
        if (!stacked(*ps.group)) break;
      }
      if (!pick) {
        // One part series without a partner discards the partial result, so the size test below
        // fails and the name and value matching get their turn.
        out.clear();
        break;
      }
      taken[*pick] = true;
      out.push_back(*pick);
    }
    if (out.size() == m) return out;
  }
  // With unequal counts there is no pairing to find, so the record's own order is used.
  if (m != n) {
    std::vector<std::size_t> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = i;
    return out;
  }
  std::vector<std::size_t> named;
  for (const auto& ps : w.part_series) {
    if (ps.series->name.empty()) break;
    for (std::size_t r = 0; r < n; ++r) {
      if (read[r].name == ps.series->name) {
        named.push_back(r);
        break;
      }
    }
    // The address difference is the index of the current part series, so this stops at the first
    // name that was not found. The named list is accepted only if it is complete.
    if (named.size() != static_cast<std::size_t>(&ps - w.part_series.data()) + 1) break;
  }
  if (named.size() == m) {
    // Two part series with the same name both find the first record series of that name. Such a
    // repeat makes the names unusable, and the values decide instead.
    auto sorted = named;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) return named;
  }
  if (auto v = value_match(w)) return *v;
  return reversed(n);
}

// Settles categories, build_down, order and rows, in that order, and then writes seriesData. The
// later steps index into rows and order, so this has to succeed before they run. Charts with
// nothing to draw are turned away here with a message.
plv_base::Status data_table(Work& w) {
  const sq::Sequence& rec = w.rec;
  // The part's category texts win when the record has none or the counts agree. With different
  // counts the record's list is kept, because its values are indexed by its own columns.
  if (w.part != nullptr && !w.part->categories.empty() &&
      (rec.categories.empty() || rec.categories.size() == w.part->categories.size()))
    w.categories = w.part->categories;
  else
    w.categories = rec.categories;
  // A build-down starts with a flagged column equal to the sum of all unflagged ones: 100 followed
  // by 30, 20 and 50 passes, 100 followed by 30 and 20 does not. Later flagged columns are left
  // out of the sum, as they would count the steps twice.
  if (w.type == "waterfall" && !rec.equals.empty() && rec.equals[0]) {
    const double first = column_sum(rec, 0);
    double steps = 0;
    for (std::size_t c = 1; c < rec.categories.size(); ++c)
      if (c >= rec.equals.size() || !rec.equals[c]) steps += column_sum(rec, c);
    w.build_down = std::fabs(first - steps) <= 0.000001 * std::max(std::fabs(steps), 1.0);
  }
  w.order = series_order(w);
  const bool any_value =
      std::any_of(rec.series.begin(), rec.series.end(), [](const sq::SeriesData& s) {
        return std::any_of(s.values.begin(), s.values.end(),
                           [](const auto& v) { return v.has_value(); });
      });
  // The record's values take precedence and the part's are used only when the record has none.
  // Waterfall rows are then left empty, since the part's values do not go through
  // waterfall_values(), and the check for a nonzero value below ends the conversion.
  if (any_value) {
    for (std::size_t r : w.order) {
      const auto& s = rec.series[r];
      w.rows.emplace_back(s.name, w.type == "waterfall" ? waterfall_values(w, s) : s.values);
    }
  } else if (!w.part_series.empty()) {
    for (const auto& ps : w.part_series)
      w.rows.emplace_back(ps.series->name, w.type == "waterfall" ? Values{} : ps.series->values);
    if (w.type == "stackedBar100" && rec.series.empty())
      w.note("the values are shares; the absolute values were not in the file");
  } else {
    return std::string("the chart has no values in the file");
  }
  if (w.rows.empty() || w.categories.empty())
    return std::string("the chart has no series or no categories");
  // Missing values and zeros are treated alike: at least one nonzero value is required.
  const bool drawable = std::any_of(w.rows.begin(), w.rows.end(), [](const auto& row) {
    return std::any_of(row.second.begin(), row.second.end(),
                       [](const auto& v) { return v && *v != 0; });
  });
  if (!drawable) return std::string("every value of the chart is 0, so there is nothing to draw");
  Value table = Value::array();
  Value header = Value::array();
  header.push_back(Value(""));
  for (const auto& c : w.categories) header.push_back(Value(c));
  table.push_back(std::move(header));
  for (const auto& [name, values] : w.rows) {
    Value row = Value::array();
    row.push_back(Value(name));
    // Every row gets as many cells as there are categories. Extra values are cut off, and gaps
    // become empty text and not 0, which keeps a missing value distinct from a real zero.
    for (std::size_t c = 0; c < w.categories.size(); ++c) {
      const auto v = at(values, c);
      row.push_back(v ? Value(*v) : Value(""));
    }
    table.push_back(std::move(row));
  }
  w.out.document["seriesData"] = std::move(table);
  return {};
}

// Either source can make the chart horizontal: the record's flag or a first group whose bar_dir is
// "bar". This runs before labels_legend_axes() and trial_layout(), which read the orientation back
// from the document to find the value axis.
void orientation(Work& w) {
  Value& doc = w.out.document;
  const bool horizontal =
      w.rec.horizontal ||
      (!w.groups().empty() && w.groups().front().bar_dir == std::optional<std::string>("bar"));
  doc["orientation"] = Value(horizontal ? "horizontal" : "vertical");
  if (!horizontal) return;
  Value* axes = member(doc, "axes");
  if (axes == nullptr || !axes->is_object()) return;
  const Value* left_id = plv_json::find_path(*axes, {"left", "id"});
  // The sides are exchanged only while the value axis still sits on the left. A default document
  // that is arranged differently is left alone.
  if (left_id == nullptr || !left_id->is_string() || left_id->get<std::string>() != "primaryRange")
    return;
  static constexpr std::pair<std::string_view, std::string_view> kMoves[] = {
      {"left", "bottom"}, {"bottom", "left"}, {"right", "top"}, {"top", "right"}};
  std::vector<Value> moved;
  // All four moved axes are collected before any is written back, because each destination is also
  // a source: storing left into bottom first would lose the old bottom axis.
  for (const auto& [from, to] : kMoves) moved.push_back(move_axis(*axes, from, to));
  for (std::size_t i = 0; i < moved.size(); ++i) (*axes)[kMoves[i].second] = std::move(moved[i]);
}

// Outside waterfalls the part's series colour comes first, then the record's series fill, then a
// fill shared by the series' points. The result has one entry per row, so that legend.colors lines
// up with the series.
void series_colours(Work& w) {
  const bool waterfall = w.type == "waterfall";
  std::vector<std::optional<std::string>> colours;
  for (std::size_t s = 0; s < w.rows.size(); ++s) {
    std::optional<std::string> c;
    const PartSeries* ps = w.part_of(s);
    const sq::SeriesData* r = w.read_of(s);
    if (!waterfall && ps != nullptr && ps->series->colour) {
      c = ps->series->colour;
    } else if (r != nullptr) {
      const auto f = r->fill ? r->fill : uniform_point_fill(*r);
      if (f) c = resolve_fill(*f, w.ctx.theme);
    } else if (w.part == nullptr && !w.rec.scheme.empty() && s < w.order.size()) {
      c = resolve_fill(w.rec.scheme[w.order[s] % w.rec.scheme.size()], w.ctx.theme);
    }
    colours.push_back(c);
  }
  // The part's series are not matched to waterfall rows one by one, so the first colour found
  // among them fills all the gaps. This comes before the note below, which then reports only what
  // is still unknown.
  if (waterfall) {
    for (const auto& ps : w.part_series) {
      if (!ps.series->colour) continue;
      for (auto& c : colours)
        if (!c) c = ps.series->colour;
      break;
    }
  }
  if (std::any_of(colours.begin(), colours.end(), [](const auto& c) { return !c; }))
    w.note("some series colours were not in the file and use the default palette");
  const Value* palette = plv_json::find_path(w.out.document, {"legend", "colors"});
  const auto* list = palette != nullptr ? palette->if_array() : nullptr;
  Value out = Value::array();
  // Gaps are filled from the default palette, wrapping round: series 7 with 5 palette colours
  // takes entry 2. list belongs to the document, so it is read to the end before the new list
  // replaces it.
  for (std::size_t s = 0; s < colours.size(); ++s) {
    if (colours[s])
      out.push_back(Value(*colours[s]));
    else if (list != nullptr && !list->empty())
      out.push_back((*list)[s % list->size()]);
    else
      out.push_back(Value());
  }
  at_path(w.out.document, {"legend", "colors"}) = std::move(out);
}

void combo_settings(Work& w) {
  // Set before the type test on purpose of use elsewhere: shown_labels() and labels_legend_axes()
  // read it, and the latter does so for types other than "combo" too.
  w.stacked_combo = std::any_of(w.part_series.begin(), w.part_series.end(),
                                [](const PartSeries& p) { return stacked(*p.group); });
  if (w.type != "combo") return;
  Value& doc = w.out.document;
  Value types = Value::object();
  for (std::size_t i = 0; i < w.part_series.size(); ++i)
    types[std::to_string(i)] =
        Value(is(*w.part_series[i].group, cp::KindTag::Line) ? "line" : "bar");
  at_path(doc, {"combo", "seriesTypes"}) = std::move(types);
  at_path(doc, {"combo", "barLayout"}) = Value(w.stacked_combo ? "stacked" : "clustered");
  at_path(doc, {"combo", "baseChartType"}) = Value(w.stacked_combo ? "stackedBar" : "clusteredBar");
  for (const char* key : {"seriesStrokes", "seriesStrokeWidths", "seriesStrokeDashArrays"})
    at_path(doc, {"bar", key}) = Value::array();
}

// When a point index is listed more than once, the last entry counts. No entry gives no colour.
std::optional<std::string> last_point_colour(const cp::Series& s, std::size_t p) {
  std::optional<std::string> out;
  for (const auto& [idx, c] : s.point_colours)
    if (idx == p) out = c;
  return out;
}

void waterfall_settings(Work& w) {
  if (w.type != "waterfall") return;
  const sq::Sequence& rec = w.rec;
  Value columns = Value::object();
  // Starts at 1, so a flagged first column is never marked as a total. It keeps its place as the
  // starting bar and shows its segments when two or more series have a value there.
  for (std::size_t c = 1; c < rec.equals.size(); ++c)
    if (rec.equals[c]) columns[std::to_string(c)] = Value::object({{"isTotal", Value(true)}});
  std::size_t first_present = 0;
  for (const auto& s : rec.series)
    if (at(s.values, 0)) ++first_present;
  if (first_present >= 2) columns["0"] = Value::object({{"showSegments", Value(true)}});
  at_path(w.out.document, {"waterfall", "columns"}) = std::move(columns);
  w.note("drops shown without their minus sign");
  if (rec.has_totals) w.note("each step's sum label");
  if (rec.equals.empty()) return;
  std::optional<sq::Fill> fill;
  // The total colour comes from the first flagged column that offers a fill. Within a column,
  // series that have a value there are asked first, and a point's own fill beats the series fill.
  // Only then do point fills without a value count.
  for (std::size_t c = 0; c < rec.equals.size() && !fill; ++c) {
    if (!rec.equals[c]) continue;
    for (const auto& s : rec.series) {
      if (!at(s.values, c)) continue;
      const auto pf = c < s.point_fills.size() ? s.point_fills[c] : std::nullopt;
      if (pf || s.fill) {
        fill = pf ? pf : s.fill;
        break;
      }
    }
    if (fill) break;
    for (const auto& s : rec.series) {
      if (c < s.point_fills.size() && s.point_fills[c]) {
        fill = s.point_fills[c];
        break;
      }
    }
  }
  // The chart part is the second choice. It is also used when the record has a fill that
  // resolve_fill() cannot turn into a colour.
  std::optional<std::string> part_colour;
  for (std::size_t c = 0; c < rec.equals.size() && !part_colour; ++c) {
    if (!rec.equals[c]) continue;
    for (const auto& ps : w.part_series)
      if ((part_colour = last_point_colour(*ps.series, c))) break;
  }
  std::optional<std::string> colour = fill ? resolve_fill(*fill, w.ctx.theme) : std::nullopt;
  if (!colour) colour = part_colour;
  if (colour) at_path(w.out.document, {"waterfall", "totalBarColor"}) = Value(*colour);
}

void area_and_bar_colours(Work& w) {
  if (contains(w.type, "Area"))
    at_path(w.out.document, {"area", "fillOpacity"}) = Value(static_cast<std::int64_t>(1));
  if (!contains(w.type, "Bar") && w.type != "waterfall") return;
  for (std::size_t s = 0; s < w.rows.size(); ++s) {
    const sq::SeriesData* r = w.read_of(s);
    if (r == nullptr) continue;
    // Fills and values can differ in length, so the loop covers the longer of the two and each
    // access is checked.
    const std::size_t points = std::max(r->point_fills.size(), r->values.size());
    for (std::size_t p = 0; p < points; ++p) {
      std::optional<std::string> c;
      if (p < r->point_fills.size() && r->point_fills[p])
        c = resolve_fill(*r->point_fills[p], w.ctx.theme);
      // The part's point colours are only a fallback for the record's fills. Waterfalls skip them
      // because part_of(s) may be a different series there. A cell is touched only when a colour
      // was found.
      if (!c && w.type != "waterfall") {
        if (const PartSeries* ps = w.part_of(s)) c = last_point_colour(*ps->series, p);
      }
      if (c) bar_cell(w.out.document, w.type, s, p)["color"] = Value(*c);
    }
  }
}

// As with the colours, the last entry for a point counts. An empty result means that the point has
// no setting of its own, and shown_labels() then uses the setting of the series.
std::optional<bool> last_label(const cp::Series& s, std::size_t p) {
  std::optional<bool> out;
  for (const auto& [idx, shown] : s.point_labels)
    if (idx == p) out = shown;
  return out;
}

// The record can switch a label on but not off: where its flag is false or missing, the part's
// point setting decides, and after that the part's series setting.
std::vector<bool> shown_labels(const Work& w, std::size_t s) {
  std::vector<bool> shown(w.categories.size(), false);
  std::size_t not_line = 0, the_bar = 0;
  for (std::size_t i = 0; i < w.rows.size(); ++i)
    if (!w.line_series(i)) ++not_line, the_bar = i;
  // In an unstacked combination with exactly one bar series, the column total equals that bar, so
  // a total label counts as the label of the bar. the_bar is meaningful only when the count is 1.
  const bool totals_on_bar = w.type == "combo" && !w.stacked_combo && not_line == 1 && the_bar == s;
  const sq::SeriesData* r = w.read_of(s);
  const PartSeries* ps = w.part_of(s);
  for (std::size_t c = 0; c < shown.size(); ++c) {
    bool on = r != nullptr && c < r->point_labels.size() && r->point_labels[c];
    if (!on && w.type != "waterfall" && ps != nullptr)
      on = last_label(*ps->series, c).value_or(ps->series->labels_shown);
    if (!on && totals_on_bar) on = c < w.rec.total_labels.size() && w.rec.total_labels[c];
    shown[c] = on;
  }
  return shown;
}

// Labels are controlled at two levels: a flag for the series and overrides that hide single
// points. Shown labels of true, false, true give the flag true and one override at column 1.
void label_visibility(Work& w, std::vector<bool>& any_shown) {
  for (std::size_t s = 0; s < w.rows.size(); ++s) {
    const auto shown = shown_labels(w, s);
    const bool any = std::find(shown.begin(), shown.end(), true) != shown.end();
    // Pushed before the early continue so that any_shown has one entry per row. A series without
    // labels needs no overrides, as its flag already hides them.
    any_shown.push_back(any);
    if (!any) continue;
    const std::string ss = std::to_string(s);
    for (std::size_t c = 0; c < shown.size(); ++c) {
      if (shown[c]) continue;
      const std::string cc = std::to_string(c);
      Value& doc = w.out.document;
      if (w.type == "line" || (w.type == "combo" && w.line_series(s)))
        at_path(doc, {"line", "dataLabels", "overrides", ss, cc, "visible"}) = Value(false);
      else if (w.type == "waterfall")
        at_path(doc, {"waterfall", "overrides", cc, ss, "dataLabel", "visible"}) = Value(false);
      else if (contains(w.type, "Area"))
        at_path(doc, {"area", "dataLabels", "overrides", ss, cc, "visible"}) = Value(false);
      else
        at_path(bar_cell(doc, w.type, s, c), {"dataLabel", "visible"}) = Value(false);
    }
  }
}

// The result is a list of dash and gap lengths in turn. Names not listed, a plain "dash" among
// them, get "6,3".
std::string dash_of_name(std::string_view n) {
  if (n == "dot" || n == "sysDot") return "2,2";
  if (n == "lgDash") return "10,4";
  if (n == "dashDot" || n == "sysDashDot") return "6,3,2,3";
  if (n == "lgDashDot") return "10,4,2,4";
  if (n == "lgDashDotDot" || n == "sysDashDotDot") return "10,4,2,4,2,4";
  return "6,3";
}

// The same patterns for the record's numeric codes. Codes not listed are drawn like 4 and 10
// instead of failing.
std::string dash_of_code(std::int64_t d) {
  switch (d) {
    case 2:
    case 3:
    case 11:
      return "2,2";
    case 4:
    case 10:
      return "6,3";
    case 5:
    case 12:
      return "6,3,2,3";
    case 6:
      return "6,3,2,3,2,3";
    case 7:
      return "10,4";
    case 8:
      return "10,4,2,4";
    case 9:
      return "10,4,2,4,2,4";
    default:
      return "6,3";
  }
}

void line_styles(Work& w) {
  Value& doc = w.out.document;
  for (std::size_t s = 0; s < w.rows.size(); ++s) {
    // Handles all series of a line chart but only the line series of a combination. Bar series
    // must not get line overrides.
    if (!(w.type == "line" || (w.type == "combo" && w.line_series(s)))) continue;
    const sq::SeriesData* r = w.read_of(s);
    const PartSeries* ps = w.part_of(s);
    const std::string ss = std::to_string(s);
    Value& over = at_path(doc, {"line", "overrides", ss});
    if (r != nullptr && r->smooth) {
      over["curveType"] = Value("cardinal");
      over["curveParameter"] = Value(0.85);
    } else {
      over["curveType"] = Value("linear");
    }
    const auto label_colour =
        ps != nullptr && ps->series->label_colour ? ps->series->label_colour : w.default_colour();
    Value& series_labels = at_path(doc, {"line", "dataLabels", "series"});
    // The list is addressed by series index, so it is padded with empty objects up to s. In a
    // combination whose only line is series 2, entries 0 and 1 exist but stay empty.
    if (!series_labels.is_array()) series_labels = Value::array();
    while (series_labels.size() <= s) series_labels.push_back(Value::object());
    set_font(series_labels[s], w.ctx.font_family, w.ctx.font_size, label_colour);
    // Looked up again instead of reusing over, because the label writes in between may have added
    // members beside overrides.
    Value& over2 = at_path(doc, {"line", "overrides", ss});
    // The part's dash name wins over the record's code. Without either nothing is written and the
    // document's default stays.
    if (ps != nullptr && ps->series->dash)
      over2["strokeDashArray"] = Value(dash_of_name(*ps->series->dash));
    else if (r != nullptr && r->dash)
      over2["strokeDashArray"] = Value(dash_of_code(*r->dash));
    // For markers the record comes first and the part second, the reverse of the dashes. No marker
    // at all switches the points off explicitly. An unknown shape does the same and leaves a note.
    std::optional<std::string> shape = r != nullptr ? r->marker : std::nullopt;
    if (!shape && ps != nullptr) shape = ps->series->marker;
    if (!shape) {
      over2["drawPoints"] = Value(false);
    } else if (*shape == "circle" || *shape == "square" || *shape == "diamond" ||
               *shape == "triangle") {
      over2["drawPoints"] = Value(true);
      // The series styles are keyed by the series' decimal index, as the
      // engine reads them; a list there is not read at all.
      at_path(doc, {"line", "pointMarker", "series"})[ss] =
          Value::object({{"shape", Value(*shape)}, {"radius", Value(4.5)}});
    } else {
      over2["drawPoints"] = Value(false);
      w.note("line markers of a shape Plotvane does not draw");
    }
  }
}

// Needs the results of earlier steps: any_shown from label_visibility(), stacked_combo from
// combo_settings() and the orientation in the document. Called too early it would place the fonts
// and axis settings on the wrong side.
void labels_legend_axes(Work& w, const std::vector<bool>& any_shown) {
  Value& doc = w.out.document;
  const sq::Sequence& rec = w.rec;
  Value visible = Value::array();
  for (bool b : any_shown) visible.push_back(Value(b));
  at_path(doc, {"annotations", "dataLabels", "visible"}) = std::move(visible);
  const auto tx = w.default_colour();
  set_font(at_path(doc, {"annotations", "dataLabels"}), w.ctx.font_family, w.ctx.font_size,
           w.ctx.text_colour ? w.ctx.text_colour : tx);
  // Share charts and "mekko" label their segments in percent, so the record's label format has to
  // go under the percentage key. Under the plain key it would describe a number that is not shown.
  const bool Q = ends_with(w.type, "100") || w.type == "mekko";
  if (Q) {
    at_path(doc, {"annotations", "dataLabels", "labelParts"}) = Value::array({Value("percentage")});
    at_path(doc, {"annotations", "dataLabels", "displayType"}) = Value("percentage");
  }
  if (rec.label_format)
    at_path(doc, {"annotations", "dataLabels", Q ? "numberFormatPercentage" : "numberFormat"}) =
        number_format(*rec.label_format);
  // rfind with position 0 tests for the prefix only. S marks the types whose columns are piled up,
  // where totals make sense and where an upright chart reverses its legend.
  const bool S = w.type.rfind("stacked", 0) == 0 || w.type == "barMekko" || w.type == "mekko";
  at_path(doc, {"annotations", "totals", "visible"}) =
      Value(rec.has_totals && (S || w.stacked_combo));
  set_font(at_path(doc, {"annotations", "totals"}), w.ctx.font_family, w.ctx.font_size, tx);
  if (rec.total_format)
    at_path(doc, {"annotations", "totals", "numberFormat"}) = number_format(*rec.total_format);
  at_path(doc, {"legend", "visible"}) = Value(w.ctx.legend_element || rec.has_legend);
  const Value* o = member(doc, "orientation");
  const bool horizontal = o != nullptr && o->is_string() && o->get<std::string>() == "horizontal";
  if (S && !horizontal) at_path(doc, {"legend", "reverseOrder"}) = Value(true);
  // When the record has its own legend, its position and direction replace the defaults, and
  // reverseOrder is written even when false so that the default document cannot decide it.
  if (rec.has_legend) {
    at_path(doc, {"legend", "position"}) = Value(rec.legend_position ? *rec.legend_position
                                                 : horizontal        ? "topLeft"
                                                                     : "rightCenter");
    at_path(doc, {"legend", "orientation"}) = Value(rec.legend_in_row ? "horizontal" : "vertical");
    at_path(doc, {"legend", "reverseOrder"}) = Value(S && !horizontal);
    if (rec.legend_top) {
      at_path(doc, {"legend", "spacing"}) =
          Value::object({{"edge", Value(static_cast<std::int64_t>(0))},
                         {"inner", Value(static_cast<std::int64_t>(0))},
                         {"axis", Value("horizontal")}});
      at_path(doc, {"legend", "markerGap"}) = Value(0.2);
    }
  }
  set_font(at_path(doc, {"legend", "text"}), w.ctx.font_family, w.ctx.font_size, tx);

  const bool text_orientation = o != nullptr && o->is_string();
  const std::string category_side = text_orientation && horizontal ? "left" : "bottom";
  const std::string value_side = text_orientation && horizontal ? "bottom" : "left";
  set_font(at_path(doc, {"axes", category_side, "labels"}), w.ctx.font_family, w.ctx.font_size, tx);
  set_font(at_path(doc, {"axes", value_side, "labels"}), w.ctx.font_family, w.ctx.font_size, tx);
  at_path(doc, {"axes", value_side, "visible"}) = Value(rec.value_axis_line);
  // Without a primary axis in the record both value axes keep what the default document gives
  // them.
  if (!rec.primary_axis) return;
  const sq::ValueAxis& primary = *rec.primary_axis;
  // A secondary axis with the primary's id is the same axis and is ignored.
  const sq::ValueAxis* secondary =
      rec.secondary_axis && rec.secondary_axis->id != primary.id ? &*rec.secondary_axis : nullptr;
  std::vector<std::size_t> bound;
  if (secondary != nullptr) {
    for (std::size_t s = 0; s < w.rows.size(); ++s) {
      const sq::SeriesData* r = w.read_of(s);
      if (r != nullptr && r->axis == std::optional<std::uint64_t>(secondary->id))
        bound.push_back(s);
    }
  }
  // A second axis is drawn only for a combination in which some series, but not all, belong to it.
  // If every series were bound to it, the left axis would have none.
  if (w.type == "combo" && secondary != nullptr && !bound.empty() && bound.size() < w.rows.size()) {
    const sq::ValueAxis* left = &primary;
    const sq::ValueAxis* right = secondary;
    std::vector<std::size_t> others;
    for (std::size_t s = 0; s < w.rows.size(); ++s)
      if (std::find(bound.begin(), bound.end(), s) == bound.end()) others.push_back(s);
    const bool others_lines =
        std::all_of(others.begin(), others.end(), [&](std::size_t s) { return w.line_series(s); });
    if (!primary.line && secondary->line && others_lines) {
      std::swap(left, right);
      bound = others;
    }
    apply_axis(at_path(doc, {"axes", "left"}), *left, w.ctx, tx);
    apply_axis(at_path(doc, {"axes", "right"}), *right, w.ctx, tx);
    at_path(doc, {"axes", "right", "enabled"}) = Value(true);
    Value list = Value::array();
    for (std::size_t s : bound) list.push_back(Value(static_cast<std::int64_t>(s)));
    at_path(doc, {"axes", "right", "boundSeries"}) = std::move(list);
    // Breaks are kept on the left axis only. apply_axis() has run by now, so the list on the right
    // is emptied afterwards.
    if (!right->breaks.empty()) {
      at_path(doc, {"axes", "right", "breaks"}) = Value::array();
      w.note("the axis break on the right axis");
    }
  } else {
    apply_axis(at_path(doc, {"axes", value_side}), primary, w.ctx, tx);
    // A combination with a single axis switches the right one off and unbinds its series, so
    // nothing from the default document remains on it.
    if (w.type == "combo") {
      at_path(doc, {"axes", "right", "enabled"}) = Value(false);
      at_path(doc, {"axes", "right", "visible"}) = Value(false);
      at_path(doc, {"axes", "right", "boundSeries"}) = Value::array();
    }
  }
}

void arrows(Work& w) {
  Value& doc = w.out.document;
  // Arrows name series by their index in the record, while the document counts output series. A
  // series that order left out gives no result, as does an arrow end without a series.
  auto output_of = [&](const std::optional<std::size_t>& read) -> std::optional<std::size_t> {
    if (!read) return std::nullopt;
    for (std::size_t s = 0; s < w.order.size(); ++s)
      if (w.order[s] == *read) return s;
    return std::nullopt;
  };
  for (std::size_t i = 0; i < w.rec.arrows.size(); ++i) {
    const sq::Arrow& a = w.rec.arrows[i];
    bool percent = false;
    // Whether the arrow shows a percentage is read from the text of its label shape: a percent
    // sign anywhere in it is enough. Without a label or a text it is absolute.
    if (a.label_shape) {
      auto it = w.ctx.shape_texts.find(*a.label_shape);
      percent = it != w.ctx.shape_texts.end() && it->second.find('%') != std::string::npos;
    }
    const Value parts = Value::array({Value(percent ? "percentage" : "absolute")});
    if (!arrow_supported(w.type, a.level)) {
      const std::string text = std::string(a.level ? "level arrows" : "difference arrows") +
                               " (not supported on " + w.type + ")";
      // The same text is noted once, however many arrows are skipped.
      if (std::find(w.out.notes.begin(), w.out.notes.end(), text) == w.out.notes.end())
        w.note(text);
      continue;
    }
    const auto start = output_of(a.from.series), end = output_of(a.to.series);
    Value arrow = Value::object();
    arrow["labelParts"] = parts;
    arrow["labelShape"] = Value("circle");
    if (w.ctx.font_size) arrow["fontSize"] = Value(two_decimals(*w.ctx.font_size));
    // The id uses the arrow's index in the record, so ids stay unique but may have gaps: with
    // arrow 1 skipped, tc0 and tc2 remain.
    const std::string id = "tc" + std::to_string(i);
    if (!a.level) {
      arrow["start"] = Value(static_cast<std::int64_t>(a.from.category));
      arrow["end"] = Value(static_cast<std::int64_t>(a.to.category));
      // Difference arrows name both series or neither, since one end alone would leave the pair
      // incomplete. Level arrows below treat each end separately.
      if (start && end) {
        arrow["startSeries"] = Value(static_cast<std::int64_t>(*start));
        arrow["endSeries"] = Value(static_cast<std::int64_t>(*end));
      }
      at_path(doc, {"annotations", "differenceArrows", id}) = std::move(arrow);
    } else {
      auto point = [](std::size_t category, std::optional<std::size_t> series) {
        Value p = Value::object();
        p["columnIndex"] = Value(static_cast<std::int64_t>(category));
        if (series) p["seriesIndex"] = Value(static_cast<std::int64_t>(*series));
        return p;
      };
      arrow["anchorPoints"] =
          Value::array({point(a.from.category, start), point(a.to.category, end)});
      at_path(doc, {"annotations", "levelArrows", id}) = std::move(arrow);
    }
  }
}

// The tick interval is known only after a layout, so the finished document is laid out once just
// to choose the number format of the value axis. It runs after the steps that set data and axes.
// When no layout results, the format is left alone.
void trial_layout(Work& w) {
  Value& doc = w.out.document;
  const auto m = plv_pptx_engine::document::default_measurements();
  std::optional<plv_pptx_engine::seed::Laid> laid;
  try {
    laid = plv_pptx_engine::seed::lay_out(doc, m.layout, false, &m.samples, m.metrics, nullptr,
                                          plv_pptx_engine::seed::default_options());
  } catch (const std::exception&) {
    // The engine could not load the document: the format stays as it is.
    return;
  }
  if (!laid) return;
  const Value* o = member(doc, "orientation");
  const bool horizontal = o != nullptr && o->is_string() && o->get<std::string>() == "horizontal";
  Value& format = at_path(doc, {"axes", horizontal ? "bottom" : "left", "labels", "numberFormat"});
  format = plv_pptx_engine::bar::tick_format(std::move(format), laid->values.interval);
}

}  // namespace

// The order of the steps matters. chart_type() selects the default document, and data_table()
// fills rows and order, which nearly every later step indexes. The first failure ends the
// conversion and is returned with its message, while details that cannot be carried over become
// notes on a successful result.
Result sequence(const sq::Sequence& rec, const cp::ChartPart* part, const MapContext& context) {
  PLV_TRY(type, chart_type(rec, part));
  auto templ = plv_pptx_engine::document::document_for(type);
  if (!templ) return plv_base::fail(std::string("no default document for the chart type"));
  // The braces fill the members by position, so they must follow the order in which Work declares
  // them.
  Work w{
      rec, part, context, type, {}, {}, {}, {}, false, false, Mapped{std::move(*templ), {}, type}};
  // Flattens the groups into one list, in the order in which the part stores them. The pointers
  // stay valid because part outlives w.
  if (part != nullptr)
    for (const auto& g : part->groups)
      for (const auto& s : g.series) w.part_series.push_back({&s, &g});
  PLV_TRY(data_table(w));
  orientation(w);
  series_colours(w);
  combo_settings(w);
  waterfall_settings(w);
  area_and_bar_colours(w);
  for (const auto& n : rec.notes) w.note(n);
  if (type == "line" && !w.part_series.empty() &&
      std::all_of(w.part_series.begin(), w.part_series.end(),
                  [](const PartSeries& p) { return is(*p.group, cp::KindTag::Scatter); }))
    w.note("points spaced by their date or number (Plotvane spaces them evenly)");
  // The record's gap width comes first, then that of the part's first group.
  std::optional<double> gap = rec.gap_width;
  if (!gap && !w.groups().empty()) gap = w.groups().front().gap_width;
  if (gap) {
    // Turns a gap given in percent of the bar width into a share of bar plus gap, rounded to four
    // places: 50 gives 0.3333 and 150 gives 0.6.
    const double padding = static_cast<double>(std::llround(*gap / (*gap + 100) * 10000)) / 10000;
    at_path(w.out.document, {"bar", "padding"}) = Value(padding);
  }
  Value canvas = Value::object();
  canvas["width"] = Value(to_pixels(context.width));
  canvas["height"] = Value(to_pixels(context.height));
  w.out.document["canvas"] = std::move(canvas);
  std::vector<bool> any_shown;
  label_visibility(w, any_shown);
  line_styles(w);
  labels_legend_axes(w, any_shown);
  at_path(w.out.document, {"title", "visible"}) = Value(false);
  arrows(w);
  trial_layout(w);
  if (type == "mekko") at_path(w.out.document, {"mekko", "showTotals"}) = Value(rec.has_totals);
  if (type == "barMekko") {
    at_path(w.out.document, {"barMekko", "sort"}) = Value("dataOrder");
    std::vector<std::optional<double>> widths;
    for (std::size_t c = 0; c < w.categories.size(); ++c) {
      // A column's width is its positive extent if there is one, else its positive sum, else
      // empty. The list has one entry per category, in category order.
      const auto e = at(rec.extents, c);
      if (e && *e > 0) {
        widths.push_back(e);
        continue;
      }
      const double sum = column_sum(rec, c);
      widths.push_back(sum > 0 ? std::optional<double>(sum) : std::nullopt);
    }
    insert_width_row(w.out, widths);
  }
  // w.out is a member and not a local variable, so without the explicit move the whole document
  // would be copied.
  return std::move(w.out);
}

}  // namespace plv_pptx_tc::map
