/*
 * Adds leader lines for labels that ended up away from their anchors. Both bar_leaders overloads
 * feed one template, which walks the labels, their placed states and their source items in step.
 * Settings from the document override the LeaderDefaults the caller passes in, and finished lines
 * are appended to the caller's list.
 */
#include "plv_pptx_engine/details/leaders.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/details/chart_leaders.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/paint/border.h"

namespace plv_pptx_engine::details {
namespace {

using document::member;
using document::number;
using document::text_is;
using plv_pptx_scene::Element;

}  // namespace

// Leaders of totals run to the anchor by default, except on waterfall, mekko and barMekko charts
// and on combos that draw a line series, where they stop at the mark's border.
LeaderDefaults LeaderDefaults::totals(const model::Chart& chart) {
  const plv_json::Value* type = document::member(chart.document, "chartType");
  const bool attach = !(chart.stacking == model::Stacking::Waterfall || has_combo_lines(chart) ||
                        text_is(type, "mekko") || text_is(type, "barMekko"));
  return {18, attach, "auto"};
}

// Area charts accept shorter leaders, 8 instead of 18, and route them horizontally first.
LeaderDefaults LeaderDefaults::data_labels(const model::Chart& chart) {
  if (chart.area) return {8, false, "horizontal-first"};
  return {18, false, "auto"};
}

// A combo whose series are all drawn as bars answers false.
bool has_combo_lines(const model::Chart& chart) {
  if (!chart.combo) return false;
  return std::find(chart.combo->is_line.begin(), chart.combo->is_line.end(), true) !=
         chart.combo->is_line.end();
}

namespace {

// What a leader takes from the label it leads from.
struct Of {
  // A reference, so the item it came from must outlive this struct.
  const std::string& id;
  std::optional<std::uint32_t> series;
  std::optional<std::uint32_t> category;
};

Of element_of(const Element& e) { return {e.id, e.series, e.category}; }
Of element_of(const WaitingTotals::Made& t) {
  return {
      t.id,
      t.series ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*t.series)) : std::nullopt,
      static_cast<std::uint32_t>(t.category)};
}

template <class Item>
void leaders_of(const seed::Laid& laid, bool totals, const LeaderDefaults& defaults,
                std::span<const label_placement::Label> labels,
                std::span<const label_placement::State> placed, std::span<const Item> items,
                std::vector<Element>& out) {
  const plv_json::Value* settings = document::path(
      &laid.chart.document.get(), {"annotations", totals ? "totals" : "dataLabels", "leadline"});
  if (chart::leaders_off(settings)) return;
  const bool always = text_is(member(settings, "mode"), "always");
  bool attach = defaults.attach;
  // When the setting is a text, it decides alone: one other than "anchor" turns attaching off even
  // where the default has it on.
  if (auto to = document::text(member(settings, "attachTo"))) attach = *to == "anchor";
  double min_length = defaults.min_length;
  if (auto v = number(member(settings, "minLength")); v && std::isfinite(*v)) min_length = *v;
  const std::string route(document::text(member(settings, "route")).value_or(defaults.route));
  const chart::LeaderLook look =
      chart::LeaderLook::of(settings ? *settings : document::null_value());

  // Entries are matched by index, so the three lists must share one order. The shortest sets the
  // count, which keeps k within all of them.
  const std::size_t n = std::min({labels.size(), placed.size(), items.size()});
  for (std::size_t k = 0; k < n; ++k) {
    const Of element = element_of(items[k]);
    const label_placement::Label& label = labels[k];
    const label_placement::Point p = placed[k].pos;
    const double ax = p.x - label.anchor.x;
    const double ay = p.y - label.anchor.y;
    // A label moved by (0.3, 0.4) lies exactly 0.5 away and gets no leader; one moved by (3, 4)
    // lies 5 away and goes on to the next checks.
    if (std::sqrt(ax * ax + ay * ay) <= 0.5 && !always) continue;
    // The mode "always" does not lift this check, because the border target needs a mark.
    if (!label.mark) continue;
    const plv_pptx_scene::Edges& m = *label.mark;
    const bool inside = m.left <= p.x && p.x <= m.right && m.top <= p.y && p.y <= m.bottom;
    // A label whose position is still within its mark, edges included, needs no line to show where
    // it belongs.
    if (inside && !always) continue;
    const label_placement::Point target = attach ? label.anchor : scatter::border_point(m, p);
    if (!chart::append_leader(out, look, "leadline-", element.id, p.x, p.y, label.w, label.h, route,
                              target.x, target.y, min_length, 12)) {
      continue;
    }
    // back() is the new leader just because a failed append has already moved on to the next
    // label.
    out.back().series = element.series;
    out.back().category = element.category;
  }
}

}  // namespace

void bar_leaders(const seed::Laid& laid, bool totals, const LeaderDefaults& defaults,
                 std::span<const label_placement::Label> labels,
                 std::span<const label_placement::State> placed, std::span<const Element> elements,
                 std::vector<Element>& out) {
  leaders_of(laid, totals, defaults, labels, placed, elements, out);
}

// The same pass for totals held as WaitingTotals::Made, whose series may be absent; the leader
// then carries no series either.
void bar_leaders(const seed::Laid& laid, bool totals, const LeaderDefaults& defaults,
                 std::span<const label_placement::Label> labels,
                 std::span<const label_placement::State> placed,
                 std::span<const WaitingTotals::Made> elements, std::vector<Element>& out) {
  leaders_of(laid, totals, defaults, labels, placed, elements, out);
}

}  // namespace plv_pptx_engine::details
