/*
 * Works out which chart labels can be moved by hand, where the document stores each one's
 * placement, and how far each sits from its automatic place. label_path turns a drawn element's id
 * into a document path, and label_setup runs it over the placed elements. Trial layouts then show
 * which families of paths really move a label, and one more layout with zeroed offsets gives the
 * distances. Series labels skip the trials and take their distances from the series-label module.
 */
#include <algorithm>
#include <charconv>
#include <map>
#include <set>

#include "plv_pptx_ui/overlay/handles/handles.h"
#include "plv_pptx_ui/overlay/handles/paths.h"
#include "plv_pptx_ui/plan.h"
#include "plv_pptx_ui/series_labels.h"

namespace plv_pptx_ui::overlay_handles {

using plv_json::Value;

namespace {

// The whole string must be digits that fit 32 bits: "12" gives 12, while "", "12a", "-1" and
// "4294967296" give nullopt.
std::optional<std::uint32_t> u32(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::uint32_t n = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return n;
}

// Fills each "{}" from left to right. Once args runs out, a further "{}" is copied as it stands,
// and inserted text is not scanned again.
std::string fmt(std::string_view pattern, std::initializer_list<std::string> args) {
  std::string out;
  auto it = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '}' && it != args.end()) {
      out += *it++;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

// Whether series b is drawn as a line on a combination chart.
bool drawn_as_line(const plv_pptx_engine::seed::Laid* laid, std::uint32_t b) {
  // A null layout, a chart without combo data or an index past the end reads as false, which sends
  // label_path on to its bar path.
  return laid && laid->chart.combo && b < laid->chart.combo->is_line.size() && laid->chart.combo->is_line[b];
}

std::map<std::string, std::pair<double, double>, std::less<>> positions(const plv_pptx_scene::Scene& scene) {
  std::map<std::string, std::pair<double, double>, std::less<>> out;
  for (const auto& e : scene.elements) out.emplace(e.id, std::pair{e.bounds.x, e.bounds.y});
  return out;
}

const plv_pptx_scene::Element* element(const plv_pptx_scene::Scene& scene, std::string_view id) {
  for (const auto& e : scene.elements) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

// Cuts a path after its second segment: "bar.series.1.overrides.2" gives "bar.series". A path with
// fewer than two dots comes back whole.
std::string family_of(std::string_view path) {
  const auto first = path.find('.');
  if (first == std::string_view::npos) return std::string(path);
  const auto second = path.find('.', first + 1);
  return std::string(path.substr(0, second));
}

}  // namespace

// The indices change places for some charts: for "dataLabel-2-1" a mekko gives
// "mekko.overrides.2.1.dataLabel.manualPlacement", but a bar chart gives
// "bar.series.1.overrides.2.dataLabel.manualPlacement". Series labels are matched before the chart
// type is read, so pies and donuts still get a path for them.
std::optional<std::string> label_path(const Value& document, const plv_pptx_engine::seed::Laid* laid,
                                      std::string_view id) {
  if (auto n = series_labels::series_of(id)) return fmt("directLabels.overrides.{}.manualPlacement", {std::to_string(*n)});
  const Value* t = plv_json::find(document, "chartType");
  const std::string type = t && t->is_string() ? t->get_ref<const std::string&>() : std::string();
  if (type == "pie" || type == "donut") return std::nullopt;
  auto split = [](std::string_view rest) -> std::pair<std::string_view, std::optional<std::string_view>> {
    const auto dash = rest.find('-');
    if (dash == std::string_view::npos) return {rest, std::nullopt};
    return {rest.substr(0, dash), rest.substr(dash + 1)};
  };
  constexpr std::string_view kData = "dataLabel-", kTotal = "totalLabel-";
  if (id.substr(0, kData.size()) == kData) {
    const auto [first, second] = split(id.substr(kData.size()));
    const auto a = u32(first);
    if (!a || !second) return std::nullopt;
    const std::string A = std::to_string(*a);
    // Tested before u32, which would turn the word down as a non-number.
    if (*second == "total") {
      if (type == "waterfall") return fmt("waterfall.overrides.{}.total.dataLabel.manualPlacement", {A});
      return std::nullopt;
    }
    const auto b = u32(*second);
    if (!b) return std::nullopt;
    const std::string B = std::to_string(*b);
    if (type == "line" || (type == "combo" && drawn_as_line(laid, *b)))
      return fmt("line.dataLabels.overrides.{}.{}.manualPlacement", {B, A});
    if (type == "mekko" || type == "barMekko" || type == "waterfall")
      return fmt("{}.overrides.{}.{}.dataLabel.manualPlacement", {type, A, B});
    if (type == "bubble" || type == "scatter") return fmt("scatter.dataLabels.overrides.{}.manualPlacement", {A});
    if (type == "stackedArea" || type == "stackedArea100")
      return fmt("area.dataLabels.overrides.{}.{}.manualPlacement", {B, A});
    return fmt("bar.series.{}.overrides.{}.dataLabel.manualPlacement", {B, A});
  }
  if (id.substr(0, kTotal.size()) == kTotal) {
    if (type == "line" || type == "bubble" || type == "scatter") return std::nullopt;
    const auto [first, second] = split(id.substr(kTotal.size()));
    const auto a = u32(first);
    if (!a) return std::nullopt;
    if (!second) return fmt("annotations.totals.overrides.{}.manualPlacement", {std::to_string(*a)});
    const auto b = u32(*second);
    if (!b) return std::nullopt;
    return fmt("annotations.totals.overrides.{}.{}.manualPlacement", {std::to_string(*a), std::to_string(*b)});
  }
  return std::nullopt;
}

// The pointer refers into labels, so it holds until that vector changes; null means the label has
// no entry.
const LabelEntry* LabelSetup::path(std::string_view id) const {
  for (const auto& l : labels) {
    if (l.id == id) return &l;
  }
  return nullptr;
}

// Returns nullopt when there is neither a candidate nor a series entry. If candidates exist but
// none moves, the result is still a LabelSetup, holding the series entries or an empty list.
std::optional<LabelSetup> label_setup(const Value& document, const plv_pptx_engine::seed::Laid& laid,
                                      const std::vector<overlay_geom::Placed>& placed, const LayoutFn& layout) {
  std::vector<std::string_view> ids;
  for (const auto& p : placed) ids.push_back(p.id);
  const auto out = plan::left_out(ids);
  struct Candidate {
    std::string id, path;
  };
  std::vector<Candidate> candidates;
  for (const auto& p : placed) {
    if (out && plan::is_left_out(out->ids, p.id)) continue;
    // Series labels have a path too, but are gathered below from to_base; keeping them here would
    // list them twice.
    if (series_labels::series_of(p.id)) continue;
    if (auto path = label_path(document, &laid, p.id)) candidates.push_back({p.id, std::move(*path)});
  }
  // Series labels keep the offsets from their drawn to their automatic
  // places that the series-label module measures on the scene.
  std::vector<LabelEntry> series_entries;
  const bool has_series_labels =
      std::any_of(placed.begin(), placed.end(), [](const overlay_geom::Placed& p) { return series_labels::series_of(p.id); });
  std::optional<plv_pptx_scene::Scene> base;
  // Set even if the layout fails, so a document that cannot be laid out is not tried again for
  // each family.
  bool base_tried = false;
  if (has_series_labels) {
    base_tried = true;
    auto laid_out = layout(document);
    if (auto* s = std::get_if<plv_pptx_scene::Scene>(&laid_out)) {
      for (const auto& o : series_labels::to_base(laid, *s)) {
        const std::string n = std::to_string(o.series);
        series_entries.push_back(LabelEntry{"directLabel-" + n, "directLabels.overrides." + n + ".manualPlacement",
                                            o.dx * 0.75, o.dy * 0.75});
      }
      base = std::move(*s);
    }
  }
  const double plot_w = laid.solved.plot.w, plot_h = laid.solved.plot.h;
  if (candidates.empty()) {
    if (series_entries.empty()) return std::nullopt;
    return LabelSetup{std::move(series_entries), plot_w, plot_h};
  }
  // The first candidate's result stands for its whole family, which saves a layout per label. In a
  // waterfall, segment and total labels share "waterfall.overrides".
  std::map<std::string, bool> movable_family;
  for (const auto& c : candidates) {
    const std::string family = family_of(c.path);
    if (movable_family.count(family)) continue;
    if (!base_tried) {
      base_tried = true;
      auto laid_out = layout(document);
      if (auto* s = std::get_if<plv_pptx_scene::Scene>(&laid_out)) base = std::move(*s);
    }
    bool movable = false;
    // Null when the base layout failed or lacks this label; the family is then marked as not
    // movable without a probe.
    const plv_pptx_scene::Element* before = base ? element(*base, c.id) : nullptr;
    Value probe = document;
    // Writes a non-zero placement into a copy of the document. A label that keeps its exact
    // position after layout marks the family as one that does not react.
    if (before &&
        put_label_placement(probe, c.path, Value::object({{"dxRatio", 0.1}, {"dyRatio", 0.1}}))
            .ok()) {
      auto moved = layout(probe);
      if (auto* s = std::get_if<plv_pptx_scene::Scene>(&moved)) {
        if (const auto* after = element(*s, c.id))
          movable = after->bounds.x != before->bounds.x || after->bounds.y != before->bounds.y;
      }
    }
    movable_family[family] = movable;
  }
  std::vector<const Candidate*> movable;
  for (const auto& c : candidates) {
    if (movable_family[family_of(c.path)]) movable.push_back(&c);
  }
  std::vector<LabelEntry> entries;
  if (base && !movable.empty()) {
    Value reset = document;
    // All movable labels are zeroed in one copy, so a single layout yields their automatic
    // positions together.
    for (const auto* c : movable) (void)put_label_placement(reset, c->path, Value::object({{"dx", 0}, {"dy", 0}}));
    auto reset_out = layout(reset);
    if (auto* s = std::get_if<plv_pptx_scene::Scene>(&reset_out)) {
      const auto current = positions(*base);
      const auto automatic = positions(*s);
      for (const auto* c : movable) {
        auto cur = current.find(c->id);
        auto aut = automatic.find(c->id);
        if (cur == current.end() || aut == automatic.end()) continue;
        // Automatic minus drawn: a label drawn at x 50 whose automatic x is 42 gets -8, the shift
        // that takes it back.
        entries.push_back(LabelEntry{c->id, c->path, aut->second.first - cur->second.first,
                                     aut->second.second - cur->second.second});
      }
    }
  }
  for (auto& e : series_entries) entries.push_back(std::move(e));
  return LabelSetup{std::move(entries), plot_w, plot_h};
}

}  // namespace plv_pptx_ui::overlay_handles
