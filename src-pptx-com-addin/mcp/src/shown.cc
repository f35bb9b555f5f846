#include "plv_pptx_mac_mcp/shown.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "plv_pptx_engine/bar/values_secondary.h"
#include "plv_pptx_engine/chart/chart.h"
#include "plv_pptx_engine/dates/dates.h"
#include "plv_pptx_engine/details/label_text.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/model/check.h"
#include "plv_pptx_engine/scatter/frame.h"
#include "plv_pptx_engine/seed/lay_out.h"
#include "plv_pptx_mac_mcp/wire.h"

namespace plv_pptx_mac_mcp::shown {
namespace {

using plv_json::Value;
namespace engine = plv_pptx_engine;

constexpr std::array<const char*, 4> kSides{"left", "bottom", "right", "top"};

const Value* member(const Value* v, std::string_view key) {
  if (!v || !v->is_object()) return nullptr;
  auto it = v->find(key);
  return it == v->end() ? nullptr : &*it;
}

const Value* at(const Value* v, std::initializer_list<std::string_view> path) {
  for (auto key : path) v = member(v, key);
  return v;
}

const Value* at(const Value& v, std::initializer_list<std::string_view> path) {
  return at(&v, path);
}

std::string text_or(const Value* v, std::string fallback) {
  return v && v->is_string() ? v->get<std::string>() : fallback;
}

// Whether a member differs between the two documents (absent equals absent).
bool changed(const Value* before, const Value* after) {
  if (!before || !after) return before != after;
  return !plv_json::equal(*before, *after);
}

// The shortest text that reads back as the number: 5, 0.25, 124.
std::string number(double v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// "a", "a or b", "a, b or c".
std::string one_of(const std::vector<std::string>& items, const char* last_word) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += i + 1 == items.size() ? std::string(" ") + last_word + " " : ", ";
    out += items[i];
  }
  return out;
}

bool is_scatter(const Value& document) {
  const std::string type = text_or(member(&document, "chartType"), "");
  return type == "scatter" || type == "bubble";
}

// The axis of `before` that the axis on `side` of `after` was: the one of
// the same role, wherever it stood, since an axis moved to another side
// keeps its settings.
const Value* was(const Value& before, const Value& after, const char* side) {
  const Value* id = at(after, {"axes", side, "id"});
  if (!id) return at(before, {"axes", side});
  for (const char* s : kSides) {
    const Value* axis = at(before, {"axes", s});
    const Value* other = member(axis, "id");
    if (other && plv_json::equal(*other, *id)) return axis;
  }
  return nullptr;
}

const engine::document::Measurements& measurements() {
  // The text sizes the add-in lays a chart out with when it has no others.
  static const engine::document::Measurements m = engine::document::default_measurements();
  return m;
}

MeasurerMaker& maker() {
  static MeasurerMaker make;
  return make;
}

// The measurer of this thread, made once by the program's maker; none
// without one (the layout then estimates the widths).
engine::text::MeasureText* measurer() {
  thread_local std::unique_ptr<engine::text::MeasureText> one;
  thread_local bool made = false;
  if (!made && maker()) one = maker()();
  made = true;
  return one.get();
}

std::optional<engine::seed::Laid> lay_out(const Value& document) {
  if (!engine::model::bounds_problem(document).ok()) return std::nullopt;
  const auto& m = measurements();
  return engine::seed::lay_out(document, m.layout, true, &m.samples, m.metrics, measurer(),
                               engine::seed::default_options());
}

// --- tick intervals ---------------------------------------------------------

// The scale the layout drew on an axis, by the axis's role; nothing for an
// axis that draws no stepped scale (a category axis, an undrawn right axis).
std::optional<Scale> drawn_scale(const engine::seed::Laid& laid, const Value& axis) {
  const std::string id = text_or(member(&axis, "id"), "");
  if (id == "primaryRange")
    return Scale{laid.values.min, laid.values.max, laid.values.interval, {}};
  if (id == "secondaryRange") {
    if (auto v = engine::bar::secondary_values(laid.chart))
      return Scale{v->min, v->max, v->interval, {}};
  }
  if (id == "domain" && laid.solved.scatter_x) {
    // A scatter chart's x axis runs to the round ends around its ticks.
    const auto& x = *laid.solved.scatter_x;
    const auto ends = engine::scatter::x_scale(x);
    return Scale{ends.min, ends.max, x.interval, {}};
  }
  return std::nullopt;
}

bool same_step(double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(std::abs(a), 1.0); }

// The round intervals this axis keeps when asked for them: each is tried in
// a layout of its own, since the layout judges an interval by the plot it
// leaves, which the interval's own labels change.
std::vector<std::string> kept_intervals(const Value& document, const char* side,
                                        const Scale& drawn) {
  std::vector<std::string> kept;
  const double span = drawn.max - drawn.min;
  if (!(span > 0) || !std::isfinite(span)) return kept;
  const int top = static_cast<int>(std::floor(std::log10(span)));
  for (int e = top - 1; e <= top; ++e) {
    for (double m : {1.0, 2.0, 2.5, 4.0, 5.0, 8.0}) {
      // Divided rather than multiplied below 1, so that 4 tenths is 0.4.
      const double c = e >= 0 ? m * std::pow(10.0, e) : m / std::pow(10.0, -e);
      if (c > span || span / c > 10) continue;
      Value trial = document;
      trial["axes"][side]["labels"]["customTickInterval"] = c;
      auto laid = lay_out(trial);
      if (!laid) continue;
      auto scale = drawn_scale(*laid, trial["axes"][side]);
      if (scale && same_step(scale->interval, c)) kept.push_back(number(c));
    }
  }
  return kept;
}

std::optional<std::string> replaced_tick_interval(
    const Value& before, const Value& after,
    const std::function<const engine::seed::Laid*()>& laid_out) {
  for (const char* side : kSides) {
    const Value* axis = at(after, {"axes", side});
    const Value* asked = at(after, {"axes", side, "labels", "customTickInterval"});
    if (!asked || !asked->is_number() || !(plv_json::as_double(*asked) > 0)) continue;
    if (!changed(at(was(before, after, side), {"labels", "customTickInterval"}), asked)) continue;
    const engine::seed::Laid* laid = laid_out();
    if (!laid) return std::nullopt;
    auto scale = drawn_scale(*laid, *axis);
    const double step = plv_json::as_double(*asked);
    if (!scale || same_step(scale->interval, step)) continue;
    const std::vector<std::string> kept = kept_intervals(after, side, *scale);
    const double ticks = std::floor((scale->max - scale->min) / step);
    std::string why =
        "the " + text_or(member(axis, "id"), side) + " axis runs from " + number(scale->min) +
        " to " + number(scale->max) + ", where a tickInterval of " + number(step) +
        " would give it " + number(ticks) + (ticks == 1 ? " step" : " steps") +
        ", so the layout steps it by its own " + number(scale->interval) + " instead; give ";
    if (!kept.empty()) why += one_of(kept, "or") + ", or ";
    return why + "null to let the layout choose.";
  }
  return std::nullopt;
}

// --- date formats -----------------------------------------------------------

std::optional<std::string> undated_categories(const Value& before, const Value& after) {
  const bool horizontal = text_or(member(&after, "orientation"), "") == "horizontal";
  const char* domain_side = horizontal ? "left" : "bottom";
  for (const char* side : kSides) {
    const Value* settings = at(after, {"axes", side, "labels", "dateFormat"});
    const Value* on = member(settings, "treatAsDate");
    if (!on || !on->is_boolean() || !on->get<bool>()) continue;
    if (!changed(at(was(before, after, side), {"labels", "dateFormat"}), settings)) continue;
    // The categories are read as dates from the category side alone.
    if (side != std::string_view(domain_side) || is_scatter(after)) {
      std::string why = std::string("the ") + side +
                        " axis shows values, not categories, so a date format would not be drawn; ";
      return why + (is_scatter(after) ? "a scatter chart has no category axis."
                                      : std::string("give it to the ") + domain_side +
                                            " axis, which shows the categories.");
    }
    const Value* head = at(after, {"seriesData"});
    std::vector<Value> cells;
    if (head && head->is_array() && !head->empty() && (*head)[0].is_array())
      for (std::size_t i = 1; i < (*head)[0].size(); ++i) cells.push_back((*head)[0][i]);
    // As the chart model reads them: dates when at least half the filled
    // cells read as one.
    std::size_t filled = 0;
    std::size_t dated = 0;
    std::vector<std::string> shown_cells;
    for (const auto& cell : cells) {
      const std::string text = engine::dates::label_text(cell);
      if (text.find_first_not_of(" \t\r\n") == std::string::npos) continue;
      ++filled;
      shown_cells.push_back(wire::quoted(text));
      const auto d = engine::dates::detect(cell);
      if (d.confidence >= 0.5 && engine::dates::parse(cell, d)) ++dated;
    }
    if (filled > 0 && dated * 2 >= filled) continue;
    if (shown_cells.size() > 4) {
      const std::size_t more = shown_cells.size() - 3;
      shown_cells.resize(3);
      shown_cells.push_back(number(static_cast<double>(more)) + " more");
    }
    const std::string pattern = text_or(member(settings, "format"), "");
    return "the categories " + one_of(shown_cells, "and") +
           " read as no dates, so the date format " +
           wire::quoted(pattern.empty() ? "MMM D, YYYY" : pattern) +
           " would not be drawn; give the categories as dates (such as 2024-05-06, May 6, 2024 "
           "or the date serial 45418) with edit_chart first.";
  }
  return std::nullopt;
}

// --- size key and legend ----------------------------------------------------

std::optional<std::string> keyless_scatter(const Value& before, const Value& after) {
  if (!changed(member(&before, "sizeKey"), member(&after, "sizeKey"))) return std::nullopt;
  const auto chart = engine::model::load_chart(after);
  if (!chart || !chart->scatter) return std::nullopt;
  if (!chart->scatter->sized) {
    return std::string(
        "the points of this scatter chart are all one size, so it draws no size key; make it a "
        "bubble chart first (edit_chart with type bubble and a third series of sizes that "
        "differ).");
  }
  // A key that stays hidden shows none of its settings.
  auto shown_key = [](const Value& document) {
    const Value* v = at(document, {"sizeKey", "visible"});
    return v && v->is_boolean() && v->get<bool>();
  };
  if (!shown_key(before) && !shown_key(after)) {
    return std::string(
        "the size key is hidden, so its settings would not be drawn; show it with "
        "set_chart_furniture sizeKey.visible true.");
  }
  return std::nullopt;
}

bool shows_legend(const plv_pptx_scene::Scene& scene) {
  return std::any_of(scene.elements.begin(), scene.elements.end(),
                     [](const auto& e) { return e.visible && e.id.starts_with("legendText-"); });
}

// A legend asked for where the chart draws none: its lines are labelled at
// their ends, which name the series in its place, or no series has an entry.
std::optional<std::string> undrawn_legend(
    const Value& before, const Value& after,
    const std::function<const plv_pptx_scene::Scene*()>& scene_of) {
  const Value* visible = at(after, {"legend", "visible"});
  if (!changed(at(before, {"legend", "visible"}), visible) || !visible || !visible->is_boolean() ||
      !visible->get<bool>())
    return std::nullopt;
  const plv_pptx_scene::Scene* scene = scene_of();
  if (!scene || shows_legend(*scene)) return std::nullopt;
  const Value* direct = at(after, {"directLabels", "visible"});
  if (direct && direct->is_boolean() && direct->get<bool>()) {
    return std::string(
        "the chart labels its lines at their ends, which name its series in place of a legend, "
        "so the legend would not be drawn; set directLabels.visible false with apply_chart_ops "
        "set_property, then ask for the legend again.");
  }
  return std::string(
      "no series of this chart has a legend entry, so the legend would not be drawn.");
}

std::optional<std::string> unstyled_legend(
    const Value& before, const Value& after,
    const std::function<const plv_pptx_scene::Scene*()>& scene_of) {
  const Value* frame = at(after, {"legend", "frame"});
  if (changed(at(before, {"legend", "frame"}), frame) && frame && frame->is_object() &&
      (text_or(member(frame, "fill"), "") != "" || text_or(member(frame, "stroke"), "") != "")) {
    return std::string(
        "the legend draws no frame, so a frame around it would not be drawn; leave frame out, "
        "or give null.");
  }
  const Value* by_series = at(after, {"legend", "text", "colorBySeries"});
  if (changed(at(before, {"legend", "text", "colorBySeries"}), by_series) && by_series &&
      by_series->is_boolean() && by_series->get<bool>()) {
    return std::string(
        "the legend draws its texts in one colour, so colorBySeries would not be drawn; give "
        "that colour with apply_house_style legend.fontColor.");
  }
  // The rest of the legend's style is drawn, on a legend the chart shows.
  const bool styled =
      changed(at(before, {"legend", "text", "fontWeight"}),
              at(after, {"legend", "text", "fontWeight"})) ||
      changed(at(before, {"legend", "text", "fontStyle"}),
              at(after, {"legend", "text", "fontStyle"})) ||
      changed(at(before, {"legend", "entryGap"}), at(after, {"legend", "entryGap"})) ||
      changed(at(before, {"legend", "markerGap"}), at(after, {"legend", "markerGap"}));
  if (!styled) return std::nullopt;
  const plv_pptx_scene::Scene* scene = scene_of();
  if (!scene || shows_legend(*scene)) return std::nullopt;
  const Value* visible = at(after, {"legend", "visible"});
  if (!visible || !visible->is_boolean() || !visible->get<bool>()) {
    return std::string(
        "the legend is hidden, so its style would not be drawn; give legend true with it.");
  }
  return std::string(
      "the chart shows no legend (direct labels name its series, or no series has an entry), so "
      "its style would not be drawn.");
}

// --- data label parts -------------------------------------------------------

// Whether some cell whose label the chart draws as a bar, area or slice
// label holds a text of its own: a line's labels show its values alone.
bool has_cell_text(const engine::model::Chart& chart) {
  const engine::details::CellLabels cells(chart);
  for (std::size_t s = 0; s < chart.values.size(); ++s) {
    if (chart.combo && s < chart.combo->is_line.size() && chart.combo->is_line[s]) continue;
    for (std::size_t c = 0; c < chart.categories.size(); ++c) {
      const Value* text = member(&cells.at(c, s), "textLabel");
      if (text && text->is_string() &&
          text->get<std::string>().find_first_not_of(" \t\r\n") != std::string::npos)
        return true;
    }
  }
  return false;
}

// The label parts a chart draws: a scatter chart labels its points by their
// own content, a line shows its values alone, and every bar, area and slice
// label shows the value, its share of the category and the cell's text
// (a slice's text is its name).
std::optional<std::string> undrawn_label_part(const Value& before, const Value& after) {
  const Value* parts = at(after, {"annotations", "dataLabels", "labelParts"});
  if (!parts || !parts->is_array() ||
      !changed(at(before, {"annotations", "dataLabels", "labelParts"}), parts))
    return std::nullopt;
  const auto chart = engine::model::load_chart(after);
  if (!chart) return std::nullopt;
  const std::string type = text_or(member(&after, "chartType"), "this");
  if (chart->scatter) {
    return "a " + type +
           " chart labels its points by what labelContent names, so dataLabelParts would not be "
           "drawn; give labelContent (name, x, y or size) instead.";
  }
  const bool lines_only =
      chart->combo && std::all_of(chart->combo->is_line.begin(), chart->combo->is_line.end(),
                                  [](bool line) { return line; });
  for (const Value& part : *parts) {
    if (!part.is_string()) continue;
    const std::string name = part.get<std::string>();
    if (name != "percentage" && name != "text") continue;
    if (lines_only) {
      return "a " + type + " chart labels its points with their values alone, so the " + name +
             " part would not be drawn; give dataLabelParts [\"absolute\"], or make it a "
             "stackedBar chart first (edit_chart with type stackedBar), whose labels show " +
             (name == "percentage" ? "each value's share of its category." : "texts of their own.");
    }
    if (name == "text" && !chart->pie && !has_cell_text(*chart)) {
      return std::string(
          "no data label of this chart has a text of its own, so the text part would not be "
          "drawn; give the texts with dataLabelTexts in the same call.");
    }
  }
  return std::nullopt;
}

// --- annotations ------------------------------------------------------------

constexpr AnnotationFamily kFamilies[] = {{"cagrs", "cagr"},
                                          {"differenceArrows", "differenceArrow"},
                                          {"levelArrows", "levelArrow"},
                                          {"levelLines", "horizontalLine"},
                                          {"horizontalLevelLines", "horizontalLine"},
                                          {"shadedRegions", "shadedRegion"}};

// The annotation kinds a chart draws: an area or Mekko chart draws no
// arrows, nor does a scatter chart, whose points are no columns for an
// arrow to join; a line chart shows its changes by difference arrows rather
// than CAGRs, and a chart whose columns have widths of their own has no
// slots to shade.
std::vector<const char*> kinds_drawn(const engine::model::Chart& chart, const Value& document) {
  const bool arrows = !chart.area && !chart.mekko && !chart.scatter;
  const bool line = text_or(member(&document, "chartType"), "") == "line" && !chart.horizontal;
  std::vector<const char*> kinds;
  if (arrows && !line) kinds.push_back("cagr");
  if (arrows) kinds.insert(kinds.end(), {"differenceArrow", "levelArrow"});
  kinds.push_back("horizontalLine");
  if (!chart.mekko && !chart.mekko_widths) kinds.push_back("shadedRegion");
  return kinds;
}

std::optional<std::string> undrawn_annotation(
    const Value& before, const Value& after,
    const std::function<const plv_pptx_scene::Scene*()>& scene_of) {
  for (const auto& f : kFamilies) {
    const Value* family = at(after, {"annotations", f.family});
    if (!family || !family->is_object()) continue;
    for (const auto& item : family->items()) {
      if (!changed(at(before, {"annotations", f.family, item.key()}), &item.value())) continue;
      const plv_pptx_scene::Scene* scene = scene_of();
      if (!scene) return std::nullopt;
      if (annotation_look(*scene, f.family, item.key()).drawn) continue;
      const auto chart = engine::model::load_chart(after);
      if (chart) {
        const auto kinds = kinds_drawn(*chart, after);
        if (std::none_of(kinds.begin(), kinds.end(),
                         [&](const char* k) { return std::string_view(k) == f.kind; })) {
          std::vector<std::string> instead;
          for (const char* k : kinds) instead.push_back(std::string("a ") + k);
          return "a " + text_or(member(&after, "chartType"), "this") + " chart draws no " + f.kind +
                 "; add " + one_of(instead, "or") + " instead.";
        }
      }
      return "the chart would draw nothing for the " + std::string(f.kind) + " " +
             wire::quoted(item.key()) + " as given; check its categories, series and values.";
    }
  }
  return std::nullopt;
}

}  // namespace

std::span<const AnnotationFamily> annotation_families() { return kFamilies; }

AnnotationLook annotation_look(const plv_pptx_scene::Scene& scene, std::string_view family,
                               const std::string& id) {
  // The arrows' elements carry the annotation's id as their key; a level
  // line draws its line and its label under keys of their own, and a shaded
  // region its body and label under one, so those are found by those keys.
  std::array<const char*, 2> key_prefixes{};
  if (family == "levelLines") key_prefixes = {"hll-line-", "hll-label-"};
  if (family == "shadedRegions") key_prefixes = {"shaded-region-", nullptr};
  const std::string prefix = "annotation-" + id + "-";
  auto own_element = [&](const plv_pptx_scene::Element& e) {
    if (!key_prefixes[0]) return (e.key && *e.key == id) || e.id.starts_with(prefix);
    for (const char* p : key_prefixes)
      if (p && e.key && *e.key == p + id) return true;
    return false;
  };
  AnnotationLook look;
  for (const auto& e : scene.elements) {
    if (!e.visible || !own_element(e)) continue;
    look.drawn = true;
    const std::string text = e.text ? e.text->content : std::string();
    if (text.empty()) continue;
    if (!look.label.empty()) look.label += ' ';
    look.label += text;
  }
  return look;
}

void measure_with(MeasurerMaker make) { maker() = std::move(make); }

std::optional<plv_pptx_scene::Scene> drawn_scene(const Value& document) {
  auto drawn = engine::chart::layout_with(document, measurements(), measurer());
  if (auto* scene = std::get_if<plv_pptx_scene::Scene>(&drawn)) return std::move(*scene);
  return std::nullopt;
}

std::map<std::string, Scale, std::less<>> value_scales(const Value& document) {
  std::map<std::string, Scale, std::less<>> out;
  const auto laid = lay_out(document);
  if (!laid) return out;
  for (const char* side : kSides) {
    const Value* axis = at(document, {"axes", side});
    if (!axis) continue;
    if (auto scale = drawn_scale(*laid, *axis)) out.emplace(side, *scale);
  }
  if (out.empty()) return out;
  const auto scene = drawn_scene(document);
  for (const auto& e : scene ? scene->elements : std::vector<plv_pptx_scene::Element>{}) {
    if (e.kind != plv_pptx_scene::ElementKind::TickLabel || !e.visible || !e.side || !e.text)
      continue;
    const auto it = out.find(plv_pptx_scene::side_name(*e.side));
    if (it != out.end()) it->second.labels.push_back(e.text->content);
  }
  for (auto& [side, scale] : out) std::sort(scale.labels.begin(), scale.labels.end());
  return out;
}

std::vector<Cut> value_breaks(const Value& document) {
  std::vector<Cut> out;
  const auto laid = lay_out(document);
  if (!laid) return out;
  for (const auto& b : laid->values.breaks) out.push_back({b.start, b.end, b.gap});
  return out;
}

std::optional<std::string> unshown(std::string_view operation, const Value& before,
                                   const Value& after) {
  if (!after.is_object()) return std::nullopt;
  // Each look lays the chart out at most once, and only when it needs to.
  std::optional<std::optional<engine::seed::Laid>> laid;
  auto laid_out = [&]() -> const engine::seed::Laid* {
    if (!laid) laid = lay_out(after);
    return *laid ? &**laid : nullptr;
  };
  std::optional<engine::chart::LayoutResult> drawn;
  auto scene_of = [&]() -> const plv_pptx_scene::Scene* {
    if (!drawn) drawn = engine::chart::layout_with(after, measurements(), measurer());
    return std::get_if<plv_pptx_scene::Scene>(&*drawn);
  };
  // Only what the step was asked for is held to the drawing: a chart made
  // another type takes that type's own tick interval, which the layout may
  // step anew, and keeps the lines and regions the new type may leave out.
  if (operation == "configure_axes") {
    if (auto why = replaced_tick_interval(before, after, laid_out)) return why;
    return undated_categories(before, after);
  }
  if (operation == "set_chart_furniture" || operation == "format_numbers") {
    if (auto why = keyless_scatter(before, after)) return why;
    if (auto why = undrawn_label_part(before, after)) return why;
    if (auto why = unstyled_legend(before, after, scene_of)) return why;
    return undrawn_legend(before, after, scene_of);
  }
  if (operation == "manage_annotations") return undrawn_annotation(before, after, scene_of);
  // set_layout's legendArea shows the legend in the area it names.
  if (operation == "set_layout") return undrawn_legend(before, after, scene_of);
  return std::nullopt;
}

}  // namespace plv_pptx_mac_mcp::shown
