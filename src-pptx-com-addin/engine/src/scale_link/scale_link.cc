/*
 * Lets several charts share one value scale by storing a group id and a range under `scaleLink` in
 * each chart's document. The documents hold all the state: set_link() and unlink() change them,
 * while the other functions read them or work on a copy. common() merges several ranges into one
 * that set_link() can store, and linked() hands a stored range back while it still covers the
 * chart's data. The direction functions and blocker() load the chart model to tell whether charts
 * can share a scale at all.
 */
#include "plv_pptx_engine/scale_link/scale_link.h"

#include <cmath>
#include <tuple>

#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine::scale_link {

namespace doc = plv_pptx_engine::document;

std::optional<std::string> link_id(const plv_json::Value& document) {
  auto id = doc::text(doc::at(document, {"scaleLink", "id"}));
  // An empty id counts as no link, the same as a missing one.
  if (!id || id->empty()) return std::nullopt;
  return std::string(*id);
}

std::optional<Range> stored_range(const plv_json::Value& document) {
  const plv_json::Value& range = doc::at(document, {"scaleLink", "range"});
  auto min = doc::number(doc::at(range, "min"));
  auto max = doc::number(doc::at(range, "max"));
  auto interval = doc::number(doc::at(range, "interval"));
  // The range is taken whole or not at all: three numbers, all finite, with min below max and a
  // positive interval. Callers never see a partly filled range.
  if (!min || !max || !interval) return std::nullopt;
  if (!std::isfinite(*min) || !std::isfinite(*max) || !(*min < *max)) return std::nullopt;
  if (!(*interval > 0) || !std::isfinite(*interval)) return std::nullopt;
  return Range{*min, *max, *interval};
}

std::optional<Range> linked(const model::Chart& chart) {
  auto stored = stored_range(chart.document);
  if (!stored) return std::nullopt;
  // Percent charts are tested against a fixed 0 to 100, the others against the bounds of their own
  // data. A stored 0 to 80 is thus refused for data that reaches 95.
  double lo = 0;
  double hi = 100;
  if (chart.stacking != model::Stacking::Percent) {
    std::tie(lo, hi) = bar::raw_bounds(chart);
  }
  // A stored range that no longer covers the data is ignored until the group
  // is linked again.
  if (stored->min <= lo && stored->max >= hi) return stored;
  return std::nullopt;
}

std::optional<Range> common(const std::vector<Range>& ranges) {
  if (ranges.empty()) return std::nullopt;
  double min = ranges[0].min;
  double max = ranges[0].max;
  double interval = ranges[0].interval;
  for (const Range& r : ranges) {
    // fmin and fmax pass over a NaN operand, so one bad bound does not spoil the group. Ranges of
    // 0 to 50 by 10 and -5 to 120 by 20 merge to -5, 120 and 20, and the ends are then snapped
    // with that widest interval.
    min = std::fmin(min, r.min);
    max = std::fmax(max, r.max);
    interval = std::fmax(interval, r.interval);
  }
  if (!(interval > 0)) return std::nullopt;
  return Range{bar::snap_down(min, interval), bar::snap_up(max, interval), interval};
}

// Replaces the whole `scaleLink` member, so anything else stored in it is lost. A document that is
// not an object stays untouched.
void set_link(plv_json::Value& document, std::string_view id, const Range& range) {
  if (!document.is_object()) return;
  plv_json::Value link = plv_json::Value::object();
  link["id"] = std::string(id);
  // `r` points into `link`, so the range has to be filled in before `link` is moved into the
  // document.
  plv_json::Value& r = link["range"];
  r["min"] = range.min;
  r["max"] = range.max;
  r["interval"] = range.interval;
  document["scaleLink"] = std::move(link);
}

void unlink(plv_json::Value& document) {
  if (document.is_object()) document.erase("scaleLink");
}

// The id stays in the copy, so the chart still belongs to its group but has no stored range to
// apply.
plv_json::Value without_range(const plv_json::Value& document) {
  plv_json::Value copy = document;
  if (copy.is_object()) {
    auto it = copy.find("scaleLink");
    if (it != copy.end() && it->is_object()) it->erase("range");
  }
  return copy;
}

namespace {

// The usual side for the orientation wins even if other sides are marked as well. With no side
// marked it is still returned, so the result is never empty here; primary_side() returns nothing
// only when the chart fails to load.
std::optional<std::string> primary_side_of(const model::Chart& chart) {
  const std::string preferred = chart.horizontal ? "bottom" : "left";
  auto is_primary = [&](std::string_view side) {
    return doc::text_is(doc::at(chart.document, {"axes", side, "id"}), "primaryRange");
  };
  if (is_primary(preferred)) return preferred;
  for (std::string_view side : {"left", "bottom", "top", "right"}) {
    if (is_primary(side)) return std::string(side);
  }
  return preferred;
}

bool has_no_value_axis(const model::Chart& chart) {
  return chart.pie || chart.scatter || chart.mekko || chart.mekko_widths;
}

}  // namespace

std::optional<std::string> primary_side(const plv_json::Value& document) {
  auto chart = model::load_chart(document);
  if (!chart) return std::nullopt;
  return primary_side_of(*chart);
}

// The side is taken from the new document and used for both, so the old bounds are read on that
// side even if the primary axis has moved. A key missing from both documents is no change, and a
// key present in just one is.
bool bounds_changed(const plv_json::Value& old_document, const plv_json::Value& new_document) {
  auto side = primary_side(new_document);
  if (!side) return false;
  for (std::string_view key :
       {"customMin", "customMax", "customTickInterval", "preferredTickInterval"}) {
    const plv_json::Value* a = doc::path(&old_document, {"axes", *side, "labels", key});
    const plv_json::Value* b = doc::path(&new_document, {"axes", *side, "labels", key});
    if (!a && !b) continue;
    if (!a || !b || !plv_json::equal(*a, *b)) return true;
  }
  return false;
}

Direction direction(const plv_json::Value& document) {
  auto chart = model::load_chart(document);
  if (!chart || has_no_value_axis(*chart) || chart->stacking == model::Stacking::Percent) {
    return Direction::None;
  }
  return chart->horizontal ? Direction::Horizontal : Direction::Vertical;
}

// References without a document are skipped, but one chart without a direction, or with a
// different one, vetoes the group. Two vertical charts and one unknown reference give Vertical,
// while a single found chart gives None.
Direction shared_direction(
    const std::vector<std::string>& references,
    const std::function<const plv_json::Value*(const std::string& reference)>& document_of) {
  std::optional<Direction> shared;
  std::size_t seen = 0;
  for (const std::string& ref : references) {
    const plv_json::Value* document = document_of(ref);
    if (!document) continue;
    Direction d = direction(*document);
    if (d == Direction::None || (shared && *shared != d)) return Direction::None;
    shared = d;
    ++seen;
  }
  // `shared` is set whenever `seen` is above zero, so the dereference is valid here.
  return seen >= 2 ? *shared : Direction::None;
}

Direction shared_direction(const std::vector<std::string>& references,
                           const std::vector<OpenChart>& open) {
  return shared_direction(references, [&](const std::string& ref) -> const plv_json::Value* {
    for (const OpenChart& chart : open) {
      // The pointer leads into `open`, which has to stay unchanged while the other overload uses
      // it. The first chart with a matching reference wins.
      if (chart.reference == ref) return &chart.document;
    }
    return nullptr;
  });
}

// An empty result means the chart may be linked. The tests match those in direction(), so a change
// to one belongs in the other too.
std::optional<std::string> blocker(const plv_json::Value& document) {
  auto chart = model::load_chart(document);
  if (!chart || has_no_value_axis(*chart)) {
    return std::string("Pie, scatter and Mekko charts have no value axis to share");
  }
  if (chart->stacking == model::Stacking::Percent) {
    return std::string("100% charts keep their 0 to 100% axis, so they can't share a scale");
  }
  return std::nullopt;
}

}  // namespace plv_pptx_engine::scale_link
