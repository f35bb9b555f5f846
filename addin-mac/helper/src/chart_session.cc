#include "plv_pptx_mac_helper/chart_session.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <list>
#include <set>
#include <unordered_map>

#include "plv_base/hash.h"
#include "plv_base/number_text.h"
#include "plv_pptx_engine/chart/chart.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/scale_link/scale_link.h"
#include "plv_pptx_engine/seed/lay_out.h"
#include "plv_pptx_mac_helper/ascii_json.h"
#include "plv_pptx_mac_helper/shape_line.h"
#include "plv_pptx_scene/parts.h"
#include "plv_pptx_ui/legend_anchor.h"
#include "plv_pptx_ui/orientation.h"
#include "plv_pptx_ui/overlay/geom/geom.h"
#include "plv_pptx_ui/overlay/geom/hit.h"
#include "plv_pptx_ui/text_fit.h"

namespace plv_pptx_mac_helper::chart {
namespace {

namespace plan = plv_pptx_ui::plan;

std::vector<std::string_view> tab_fields(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const auto tab = s.find('\t', start);
    out.push_back(
        s.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return out;
}

void append_fixed3(std::string& out, double v) { plv_base::number_text::append_places(out, v, 3); }

std::string id_of(const plv_json::Value& document) {
  const auto* id = plv_json::find(document, "id");
  return id && id->is_string() ? id->get<std::string>() : std::string();
}

double number_or(const plv_json::Value* v, double fallback) {
  return v && v->is_number() ? plv_json::as_double(*v) : fallback;
}

// The layouts themselves, below.
std::optional<plv_pptx_ui::legend_anchor::Frame> solved_frame_now(const plv_json::Value& document,
                                                                  const Cx& cx);
std::variant<plv_pptx_scene::Scene, std::string> lay_out_now(
    const plv_json::Value& document, const Cx& cx, plv_pptx_engine::text::MeasureText* fallback);

thread_local Ahead* current_ahead = nullptr;

// The entry of `list` whose key equals `key`, taken out of the list; none
// when there is none (or no run takes from `list` on this thread).
template <typename Entry, typename Same>
std::optional<Entry> take_ahead(std::vector<Entry>& list, const Same& same) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (!same(*it)) continue;
    Entry found = std::move(*it);
    list.erase(it);
    return found;
  }
  return std::nullopt;
}

Ahead* taking() { return current_ahead && !current_ahead->recording ? current_ahead : nullptr; }
Ahead* recording() { return current_ahead && current_ahead->recording ? current_ahead : nullptr; }

}  // namespace

AheadScope::AheadScope(Ahead* ahead) : previous_(current_ahead) { current_ahead = ahead; }
AheadScope::~AheadScope() { current_ahead = previous_; }
bool trying_ahead() { return recording() != nullptr; }

std::optional<plv_pptx_ui::legend_anchor::Frame> solved_frame(const plv_json::Value& document,
                                                              const Cx& cx) {
  if (Ahead* a = taking()) {
    auto found =
        take_ahead(a->framed, [&](const Ahead::Framed& f) { return f.document == document; });
    if (found) return found->frame;
  }
  auto frame = solved_frame_now(document, cx);
  if (Ahead* a = recording()) a->framed.push_back(Ahead::Framed{document, frame});
  return frame;
}

namespace {
std::optional<plv_pptx_ui::legend_anchor::Frame> solved_frame_now(const plv_json::Value& document,
                                                                  const Cx& cx) {
  if (cx.tally) ++cx.tally->layouts;
  // Only the frame's numbers leave this call, so the run borrows the document.
  const auto laid = plv_pptx_engine::seed::lay_out_borrowing(
      document, cx.defaults.layout, true, &cx.defaults.samples, cx.defaults.metrics, cx.measurer,
      plv_pptx_engine::seed::default_options());
  if (!laid) return std::nullopt;
  const double w = laid->chart.canvas_width, h = laid->chart.canvas_height;
  const auto& plot = laid->solved.plot;
  return plv_pptx_ui::legend_anchor::Frame{
      w, h, plot.x, w - plot.x - plot.w, plot.y, h - plot.y - plot.h};
}

}  // namespace

std::string fnv1a64_hex(std::string_view bytes) {
  return plv_base::hash::hex64(plv_base::hash::fnv1a64(bytes));
}

std::variant<plv_pptx_scene::Scene, std::string> lay_out(
    const plv_json::Value& document, const Cx& cx, plv_pptx_engine::text::MeasureText* fallback) {
  // A fallback measurer is the caller's own: what it measures was not made ahead.
  const bool shared = cx.measurer || !fallback;
  if (Ahead* a = shared ? taking() : nullptr) {
    auto found = take_ahead(a->laid, [&](const Ahead::Laid& l) { return l.document == document; });
    if (found) return std::move(found->result);
  }
  auto made = lay_out_now(document, cx, fallback);
  if (Ahead* a = shared ? recording() : nullptr) a->laid.push_back(Ahead::Laid{document, made});
  return made;
}

namespace {
std::variant<plv_pptx_scene::Scene, std::string> lay_out_now(
    const plv_json::Value& document, const Cx& cx, plv_pptx_engine::text::MeasureText* fallback) {
  if (cx.tally) ++cx.tally->layouts;
  auto result = plv_pptx_engine::chart::layout_with(document, cx.defaults,
                                                    cx.measurer ? cx.measurer : fallback);
  if (auto* failure = std::get_if<plv_pptx_engine::chart::Failure>(&result))
    return failure->message;
  auto scene = std::get<plv_pptx_scene::Scene>(std::move(result));
  plv_pptx_ui::text_fit::dock_full_width(scene);
  return scene;
}

}  // namespace

namespace {

// `anchored` for the elements named in `keys` only.
std::optional<plv_json::Value> anchored_keys(const plv_json::Value& document, double left,
                                             double top, const Cx& cx,
                                             std::initializer_list<const char*> keys) {
  std::vector<std::pair<const char*, std::pair<double, double>>> outside;
  for (const char* key : keys) {
    if (auto place = plv_pptx_ui::legend_anchor::slide_place(document, key))
      outside.emplace_back(key, *place);
  }
  if (outside.empty()) return std::nullopt;
  const auto frame = solved_frame(document, cx);
  if (!frame) return std::nullopt;
  std::optional<plv_json::Value> changed;
  for (const auto& entry : outside) {
    const auto f = plv_pptx_ui::legend_anchor::fractions(*frame, entry.second.first,
                                                         entry.second.second, left, top);
    const auto& element = document[entry.first];
    const auto* x = plv_json::find(element, "x");
    const auto* y = plv_json::find(element, "y");
    const bool same = x && x->is_number() && y && y->is_number() &&
                      std::fabs(plv_json::as_double(*x) - f.first) <= 1e-9 &&
                      std::fabs(plv_json::as_double(*y) - f.second) <= 1e-9;
    if (same) continue;
    if (!changed) changed = document;
    (*changed)[entry.first]["x"] = f.first;
    (*changed)[entry.first]["y"] = f.second;
  }
  return changed;
}

bool same_member(const plv_json::Value& a, const plv_json::Value& b, const char* key,
                 const char* member) {
  const auto* ea = plv_json::find(a, key);
  const auto* eb = plv_json::find(b, key);
  const auto* ma = ea ? plv_json::find(*ea, member) : nullptr;
  const auto* mb = eb ? plv_json::find(*eb, member) : nullptr;
  if (!ma || !mb) return !ma && !mb;
  return *ma == *mb;
}

bool horizontal(const plv_json::Value& document) {
  const auto* o = plv_json::find(document, "orientation");
  return o && o->is_string() && o->get_ref<const std::string&>() == "horizontal";
}

}  // namespace

std::optional<plv_json::Value> anchored(const plv_json::Value& document, double left, double top,
                                        const Cx& cx) {
  return anchored_keys(document, left, top, cx, {"legend", "sizeKey"});
}

void settle_written(const plv_json::Value& before, plv_json::Value& after, double left, double top,
                    const Cx& cx) {
  // The engine takes the categories and the value scale from the axes
  // stored on the sides an orientation draws them on: a chart turned by its
  // orientation alone would draw its category axis's settings where the
  // values stand, and no value labels.
  if (horizontal(before) != horizontal(after)) plv_pptx_ui::orientation::ensure_axes_match(after);
  // An element outside the chart is drawn from its fractions of the plot:
  // given a new place on the slide, or a plot that moves inside the chart
  // (a turn, new margins), the fractions it had would draw it elsewhere, so
  // they follow its place. Fractions written with the place (a drag) are
  // kept.
  for (const char* key : {"legend", "sizeKey"}) {
    if (!plv_pptx_ui::legend_anchor::slide_place(after, key)) continue;
    if (!same_member(before, after, key, "x") || !same_member(before, after, key, "y")) continue;
    if (auto moved = anchored_keys(after, left, top, cx, {key})) after = std::move(*moved);
  }
}

namespace {

std::vector<plan::ShapeSpec> planned_at(const plv_pptx_scene::Scene& scene, const Cx& cx,
                                        double left, double top) {
  if (cx.tally) ++cx.tally->plans;
  // The passes that find nothing to do are not run: each would read all of
  // a long chart's shapes once more. Fitting the texts makes no data label
  // and no background, and leaves none widened that was not.
  plan::Found found;
  auto specs = plan::shapes(scene, left, top, found);
  if (found.capping()) plan::cap_labels(specs);
  if (cx.measurer) plv_pptx_ui::text_fit::fit(scene, specs, *cx.measurer);
  if (found.backgrounds) plan::fold_label_backgrounds(specs);
  if (found.bandable) plan::band_labels(specs);
  plan::series_freeforms(specs);
  return specs;
}

}  // namespace

plv_json::Value drawn_parts(const plv_pptx_scene::Scene& scene) {
  plv_json::Value parts = plv_pptx_scene::parts_json(scene);
  if (plan::scene_cap(scene)) return parts;
  // The plan caps the text shapes, which are the parts with a text.
  std::vector<std::string_view> texts;
  for (const auto& part : parts) {
    const plv_json::Value* text = plv_json::find(part, "text");
    const plv_json::Value* id = plv_json::find(part, "id");
    if (text && id && id->is_string()) texts.push_back(id->get_ref<const std::string&>());
  }
  const auto left_out = plan::left_out(texts);
  if (!left_out || left_out->ids.empty()) return parts;
  plv_json::Value kept = plv_json::Value::array();
  for (auto& part : parts) {
    const plv_json::Value* id = plv_json::find(part, "id");
    if (id && id->is_string() &&
        plan::is_left_out(left_out->ids, id->get_ref<const std::string&>()))
      continue;
    kept.push_back(std::move(part));
  }
  return kept;
}

namespace {

// A session around a scene already laid out, its committed text not yet
// written.
Chart held(plv_json::Value document, plv_pptx_scene::Scene scene, double left, double top) {
  Chart c;
  c.id = id_of(document);
  c.document = std::move(document);
  c.scene = std::move(scene);
  c.anchor_left = left;
  c.anchor_top = top;
  return c;
}

}  // namespace

// The merged segments are named in the chart's own coordinates wherever it
// stands, so a plan at (left, top) is made once, whatever (left, top) is.
std::vector<plan::ShapeSpec> specs_for(const plv_pptx_scene::Scene& scene, const Cx& cx,
                                       double left, double top) {
  if (Ahead* a = taking()) {
    auto found = take_ahead(a->specified, [&](const Ahead::Specified& p) {
      return p.left == left && p.top == top && p.scene == scene;
    });
    if (found) return std::move(found->specs);
  }
  auto specs = planned_at(scene, cx, left, top);
  if (Ahead* a = recording()) a->specified.push_back(Ahead::Specified{scene, left, top, specs});
  return specs;
}

Chart Chart::with(plv_json::Value document, plv_pptx_scene::Scene scene, double left, double top) {
  Chart c = held(std::move(document), std::move(scene), left, top);
  c.commit();
  return c;
}

Chart::Made Chart::make(plv_json::Value document, const Cx& cx, double slide_width,
                        double slide_height) {
  auto laid = lay_out(document, cx);
  if (auto* e = std::get_if<std::string>(&laid)) return *e;
  auto scene = std::get<plv_pptx_scene::Scene>(std::move(laid));
  const double left = (slide_width - scene.width) / 2;
  const double top = (slide_height - scene.height) / 2;
  if (auto moved = anchored(document, left, top, cx)) {
    auto again = lay_out(*moved, cx);
    if (auto* e = std::get_if<std::string>(&again)) return *e;
    document = std::move(*moved);
    scene = std::get<plv_pptx_scene::Scene>(std::move(again));
  }
  return with(std::move(document), std::move(scene), left, top);
}

Chart::Made Chart::load(std::string_view text, const Cx& cx, double left, double top,
                        std::vector<plan::ShapeSpec>* placed) {
  // A chart read from the slide is loaded whole ahead; a "load" request
  // that keeps its plan lays the chart out on the worker by other means.
  if (placed) return load_now(text, cx, left, top, placed);
  if (Ahead* a = taking()) {
    auto found = take_ahead(a->loaded, [&](const Ahead::Loaded& l) {
      return l.left == left && l.top == top && l.text == text;
    });
    if (found && found->made) return std::move(*found->made);
  }
  Ahead* const record = recording();
  if (!record) return load_now(text, cx, left, top, nullptr);
  Made made;
  {
    // What the load lays out and plans inside is kept whole, once.
    AheadScope quiet(nullptr);
    made = load_now(text, cx, left, top, nullptr);
  }
  record->loaded.push_back(
      Ahead::Loaded{std::string(text), left, top, std::make_shared<Made>(made)});
  return made;
}

Chart::Made Chart::load_now(std::string_view text, const Cx& cx, double left, double top,
                            std::vector<plan::ShapeSpec>* placed) {
  auto parsed = plv_json::parse(text);
  if (auto* e = std::get_if<plv_json::ParseError>(&parsed)) return "document: " + e->message;
  auto document = std::get<plv_json::Value>(std::move(parsed));
  auto laid = lay_out(document, cx);
  if (auto* e = std::get_if<std::string>(&laid)) return *e;
  auto scene = std::get<plv_pptx_scene::Scene>(std::move(laid));
  // The plan at the origin places the chart: its shapes' top-left corner
  // goes to (left, top). It is the plan of the lines too when that corner is
  // the chart's own; else the lines are planned where the chart stands.
  auto origin = planned_at(scene, cx, 0, 0);
  double min_x = 0, min_y = 0;
  bool have_x = false, have_y = false;
  for (const auto& s : origin) {
    if (!std::isnan(s.x) && (!have_x || s.x < min_x)) min_x = s.x, have_x = true;
    if (!std::isnan(s.y) && (!have_y || s.y < min_y)) min_y = s.y, have_y = true;
  }
  // The committed text is the document as stored, not written anew.
  Chart c = held(std::move(document), std::move(scene), left - min_x, top - min_y);
  c.committed = std::string(text);
  c.committed_hash = fnv1a64_hex(c.committed);
  auto specs = c.anchor_left == 0 && c.anchor_top == 0
                   ? std::move(origin)
                   : planned_at(c.scene, cx, c.anchor_left, c.anchor_top);
  c.shape_order.reserve(specs.size());
  ShapeLines::Map lines;
  for (const auto& s : specs) {
    c.shape_order.push_back(s.name);
    lines.insert_or_assign(s.name, shape_line(s));
  }
  c.shape_lines = ShapeLines(std::move(lines));
  if (placed) {
    c.keep_specs(specs);
    *placed = std::move(specs);
  } else {
    c.keep_specs(std::move(specs));
  }
  return c;
}

Chart::Made Chart::at(plv_json::Value document, const Cx& cx, double left, double top) {
  if (auto moved = anchored(document, left, top, cx)) document = std::move(*moved);
  auto laid = lay_out(document, cx);
  if (auto* e = std::get_if<std::string>(&laid)) return *e;
  return with(std::move(document), std::get<plv_pptx_scene::Scene>(std::move(laid)), left, top);
}

Chart::Made Chart::copy_as(const Chart& chart, std::string_view new_id, const Cx& cx, double dx,
                           double dy) {
  auto document =
      plv_pptx_ui::legend_anchor::shifted(chart.document, dx, dy).value_or(chart.document);
  if (!document.is_object()) document = plv_json::Value::object();
  document["id"] = std::string(new_id);
  auto laid = lay_out(document, cx);
  if (auto* e = std::get_if<std::string>(&laid)) return *e;
  return with(std::move(document), std::get<plv_pptx_scene::Scene>(std::move(laid)),
              chart.anchor_left + dx, chart.anchor_top + dy);
}

void Chart::commit() {
  committed = ascii_json(document);
  committed_hash = fnv1a64_hex(committed);
}

plv_base::Status Chart::replace_document(plv_json::Value new_document, const Cx& cx,
                                         plv_pptx_engine::text::MeasureText* fallback) {
  auto laid = lay_out(new_document, cx, fallback);
  if (auto* e = std::get_if<std::string>(&laid)) return *e;
  if (Ahead* a = taking()) {
    a->spent_scenes.push_back(std::move(scene));
    a->spent_documents.push_back(std::move(document));
  }
  scene = std::get<plv_pptx_scene::Scene>(std::move(laid));
  document = std::move(new_document);
  commit();
  return {};
}

plv_base::Status Chart::resize_to(double left, double top, double width, double height,
                                  const Cx& cx) {
  const auto* canvas = plv_json::find(document, "canvas");
  const double cw = number_or(canvas ? plv_json::find(*canvas, "width") : nullptr, 800);
  const double ch = number_or(canvas ? plv_json::find(*canvas, "height") : nullptr, 450);
  // Two decimals and never below 40 by 40, whatever the frame.
  const double new_w = std::max(std::round(cw * width / scene.width * 100), 4000.0) / 100;
  const double new_h = std::max(std::round(ch * height / scene.height * 100), 4000.0) / 100;
  plv_json::Value next = document.is_object() ? document : plv_json::Value::object();
  next["canvas"] = plv_json::Value::object();
  next["canvas"]["width"] = std::isfinite(new_w) ? new_w : 40.0;
  next["canvas"]["height"] = std::isfinite(new_h) ? new_h : 40.0;
  if (auto moved = anchored(next, left, top, cx)) next = std::move(*moved);
  auto laid = lay_out(next, cx);
  if (auto* e = std::get_if<std::string>(&laid)) return *e;
  scene = std::get<plv_pptx_scene::Scene>(std::move(laid));
  document = std::move(next);
  anchor_left = left;
  anchor_top = top;
  shape_lines.clear();
  shape_specs.clear();
  shape_order.clear();
  commit();
  return {};
}

std::optional<Range> Chart::own_range(const Cx& cx) const {
  // A linked chart's partners ask for it on every write: a layout of its own.
  if (Ahead* a = taking()) {
    auto found =
        take_ahead(a->ranged, [&](const Ahead::Ranged& r) { return r.document == document; });
    if (found) return found->range;
  }
  std::optional<Range> range;
  if (cx.tally) ++cx.tally->layouts;
  // Only the range's numbers leave this call, so the run borrows the document.
  const plv_json::Value unranged = plv_pptx_engine::scale_link::without_range(document);
  const auto laid = plv_pptx_engine::seed::lay_out_borrowing(
      unranged, cx.defaults.layout, true, &cx.defaults.samples, cx.defaults.metrics, cx.measurer,
      plv_pptx_engine::seed::default_options());
  if (laid) range = Range{laid->values.min, laid->values.max, laid->values.interval};
  if (Ahead* a = recording()) a->ranged.push_back(Ahead::Ranged{document, range});
  return range;
}

void Chart::reset_written_to_confirmed() {
  if (!confirmed.empty()) written = confirmed;
  shape_lines.clear();
  shape_specs.clear();
  shape_order.clear();
}

void Chart::keep_specs(std::vector<plan::ShapeSpec> specs) {
  shape_specs = std::move(specs);
  // A name planned twice has one line on the slide, the last one written:
  // such a plan's shapes are compared as text.
  if (shape_specs.size() != shape_lines.size()) shape_specs.clear();
}

PlanLines Chart::lines(const Cx& cx) const { return plan(cx).lines; }

Chart::Plan Chart::plan(const Cx& cx) const {
  if (Ahead* a = taking()) {
    auto found = take_ahead(a->planned, [&](const Ahead::Planned& p) {
      return p.left == anchor_left && p.top == anchor_top && p.scene == scene;
    });
    if (found) return Plan{std::move(found->specs), std::move(found->lines)};
  }
  Plan made;
  made.specs = planned_at(scene, cx, anchor_left, anchor_top);
  made.lines = plan_lines(made.specs);
  if (Ahead* a = recording())
    a->planned.push_back(
        Ahead::Planned{scene, anchor_left, anchor_top, made.specs, made.lines, ++a->serials});
  return made;
}

void Chart::write_shapes(std::string& out, bool full, const std::optional<std::string>& live,
                         const Cx& cx) {
  // A large chart's answer (megabytes of lines) is written by its trial on
  // the worker, from the plan the trial made: taken with that plan where
  // everything else it is made from is equal too.
  if (Ahead* a = taking()) {
    auto plan = take_ahead(a->planned, [&](const Ahead::Planned& p) {
      return p.left == anchor_left && p.top == anchor_top && p.scene == scene;
    });
    if (plan) {
      auto found = take_ahead(a->wrote, [&](const Ahead::Wrote& w) {
        return w.planned == plan->serial && w.full == full && w.live == live && w.id == id &&
               w.committed == committed && w.committed_hash == committed_hash &&
               w.written == written && w.order_before == shape_order &&
               w.lines_before == shape_lines;
      });
      if (found) {
        // Megabytes on a large chart: moved where the answer starts with it.
        if (out.empty()) {
          out = std::move(found->text);
        } else {
          out += found->text;
        }
        written = committed;
        std::swap(shape_order, found->order_after);
        std::swap(shape_lines, found->lines_after);
        std::swap(shape_specs, found->specs_after);
        keep_specs(std::move(shape_specs));
        a->spent_writes.push_back(std::move(*found));
        return;
      }
      write_shapes_now(out, full, live, Plan{std::move(plan->specs), std::move(plan->lines)});
      return;
    }
  }
  Ahead* const record = recording();
  const std::size_t start = out.size();
  std::optional<Ahead::Wrote> wrote;
  if (record) {
    wrote.emplace();
    wrote->id = id;
    wrote->committed = committed;
    wrote->committed_hash = committed_hash;
    wrote->written = written;
    wrote->full = full;
    wrote->live = live;
    wrote->lines_before = shape_lines;
    wrote->order_before = shape_order;
  }
  write_shapes_now(out, full, live, plan(cx));
  if (record) {
    // The plan `plan` has just recorded is the one this block comes from.
    wrote->planned = record->planned.back().serial;
    wrote->text = out.substr(start);
    wrote->lines_after = shape_lines;
    wrote->order_after = shape_order;
    wrote->specs_after = shape_specs;
    record->wrote.push_back(std::move(*wrote));
  }
}

void Chart::write_shapes_now(std::string& out, bool full, const std::optional<std::string>& live,
                             Plan made) {
  // The document goes out twice (what is written, what it replaces), and a
  // large chart's lines are long: each text is appended in place, without a
  // joined copy.
  auto put = [&out](std::string_view tag, const std::string& text) {
    out += tag;
    out += text;
    out += '\n';
  };
  put("D\t", committed);
  put("I\t", id);
  put("V\t", committed_hash);
  if (!written.empty()) put("B\t", written);
  written = committed;

  const PlanLines& planned = made.lines;
  if (full || shape_lines.empty()) {
    out += "M\tfull\n";
    out += planned.text();
  } else {
    out +=
        live ? std::string("M\tlive\n") : "M\tdiff\t" + std::to_string(shape_lines.size()) + "\n";
    std::set<std::string_view> planned_names;
    for (std::size_t k = 0; k < planned.size(); ++k) planned_names.insert(planned.name(k));
    // The record a kept shape was last written from: a plan mostly keeps the
    // order of the one before it, and the others are found by name.
    std::unordered_map<std::string_view, std::size_t> kept_at;
    auto kept_spec = [&](std::size_t k, std::string_view name) -> const plan::ShapeSpec* {
      if (k < shape_specs.size() && shape_specs[k].name == name) return &shape_specs[k];
      if (kept_at.empty()) {
        for (std::size_t i = 0; i < shape_specs.size(); ++i)
          kept_at.emplace(shape_specs[i].name, i);
      }
      const auto found = kept_at.find(name);
      return found == kept_at.end() ? nullptr : &shape_specs[found->second];
    };
    // shape_lines is a map, so its names come out in ascending byte order.
    for (const auto& [name, line] : shape_lines) {
      if (!planned_names.count(name)) out += "R\t" + name + "\n";
    }
    for (std::size_t k = 0; k < planned.size(); ++k) {
      const std::string_view name = planned.name(k);
      const std::string_view line = planned.line(k);
      auto old = shape_lines.find(name);
      if (old == shape_lines.end()) {
        out += 'A';
        out += line.substr(1);
        out += '\n';
        continue;
      }
      const bool edited = live && *live == name;
      // The shapes are compared as values where the old one's record is
      // known; its line as text where it is not (or where the kinds differ).
      std::optional<std::string> compared;
      if (const plan::ShapeSpec* spec = kept_spec(k, name))
        compared = changed_fields(*spec, made.specs[k], edited);
      std::string numbers;
      if (compared) {
        numbers = std::move(*compared);
      } else {
        if (old->second == line) continue;
        const auto before = tab_fields(old->second);
        const auto after = tab_fields(line);
        for (std::size_t i = 1; i < after.size(); ++i) {
          if (edited && (i < 3 || i > 6)) continue;
          if (i >= before.size() || before[i] != after[i]) {
            if (!numbers.empty()) numbers += ",";
            numbers += std::to_string(i);
          }
        }
      }
      if (!numbers.empty()) {
        out += "U\t";
        out += numbers;
        out += '\t';
        out += line.substr(std::min<std::size_t>(2, line.size()));
        out += '\n';
      }
    }
    if (!live) {
      for (std::size_t i = 0; i + 1 < planned.size(); ++i) {
        if (shape_lines.count(planned.name(i))) continue;
        out += "H\t";
        out += planned.name(i);
        out += '\t';
        out += planned.name(i + 1);
        out += '\n';
      }
      // The look of every kept shape, written from its record as its line
      // writes it.
      for (const auto& spec : made.specs) {
        if (!shape_lines.count(spec.name)) continue;
        out += "O\t";
        out += spec.name;
        append_look(out, spec);
        out += '\n';
      }
      // The moves start from the stacking the lines before them leave, as
      // the add-in applies a write's lines one after another: the kept
      // shapes in their order, each new shape added in front ("A"), then
      // each new shape put directly behind the shape after it ("H").
      std::list<std::string_view> stack;
      std::unordered_map<std::string_view, std::list<std::string_view>::iterator> at;
      for (const auto& name : shape_order)
        if (planned_names.count(name)) at[name] = stack.insert(stack.end(), name);
      std::vector<std::string> target;
      for (const auto& [name, line] : planned) {
        target.emplace_back(name);
        if (!shape_lines.count(name)) at[name] = stack.insert(stack.end(), name);
      }
      for (std::size_t i = 0; i + 1 < planned.size(); ++i) {
        if (shape_lines.count(planned.name(i))) continue;
        const auto moved = at.find(planned.name(i));
        const auto next = at.find(planned.name(i + 1));
        if (moved == at.end() || next == at.end()) continue;
        stack.splice(next->second, stack, moved->second);
      }
      std::vector<std::string> current(stack.begin(), stack.end());
      for (const auto& [name, z] : plan::z_moves_for_order(std::move(current), target)) {
        out += "ZO\t" + name + "\t" + (z == plan::Z::Back ? "1" : "0") + "\n";
      }
    }
  }

  // The plan is done with: its lines become the record of what the slide
  // holds, each copied once out of the plan's one text.
  shape_order.clear();
  shape_order.reserve(planned.size());
  ShapeLines::Map lines;
  for (const auto& [name, line] : planned) {
    shape_order.emplace_back(name);
    lines[shape_order.back()] = line;
  }
  shape_lines = ShapeLines(std::move(lines));
  keep_specs(std::move(made.specs));
  geometry(out);
}

void Chart::geometry(std::string& out) const {
  // About a line of 64 bytes an element: the answer grows once, not by
  // doubling through the thousands of elements of a large chart.
  out.reserve(out.size() + 64 * scene.elements.size());
  auto index = [&out](const std::optional<std::uint32_t>& i) {
    if (!i) {
      out += "-1";
      return;
    }
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, *i).ptr;
    out.append(digits, end);
  };
  for (const auto& e : scene.elements) {
    out += "G\t";
    out += e.id;
    out += '\t';
    out += plv_pptx_scene::kind_name(e.kind);
    out += '\t';
    index(e.series);
    out += '\t';
    index(e.category);
    for (double v : {e.bounds.x + anchor_left, e.bounds.y + anchor_top, e.bounds.w, e.bounds.h}) {
      out += '\t';
      append_fixed3(out, v);
    }
    out += '\n';
  }
}

const ShapeLines::Map& ShapeLines::map() const {
  static const Map none;
  return map_ ? *map_ : none;
}

ShapeLines::Map& ShapeLines::edit() {
  if (!map_) {
    map_ = std::make_shared<Map>();
  } else if (map_.use_count() > 1) {
    map_ = std::make_shared<Map>(*map_);
  } else {
    // The one share left is this copy's own. A holder on another thread
    // read the map before it let its share go; this fence orders those
    // reads before the changes made here.
    std::atomic_thread_fence(std::memory_order_acquire);
  }
  return *map_;
}

void Chart::rewrite(std::string_view name, const std::vector<std::size_t>& fields) {
  if (!shape_lines.count(name)) return;
  auto& lines = shape_lines.edit();
  auto it = lines.find(name);
  // Unknown fields have no value to compare: the line alone stands for the
  // shape now.
  std::erase_if(shape_specs, [&](const plan::ShapeSpec& s) { return s.name == it->first; });
  const auto parts = tab_fields(it->second);
  std::vector<std::string> f(parts.begin(), parts.end());
  for (auto i : fields)
    if (i < f.size()) f[i] = "?";
  std::string line;
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (i) line += "\t";
    line += f[i];
  }
  it->second = std::move(line);
}

namespace {
std::set<std::string, std::less<>>& checkpoints() {
  thread_local std::set<std::string, std::less<>> ids;
  return ids;
}
}  // namespace

void mark_checkpoint(std::string_view chart_id) { checkpoints().emplace(chart_id); }

bool has_checkpoint(std::string_view chart_id) { return checkpoints().count(chart_id) > 0; }

bool take_checkpoint(std::string_view chart_id) {
  auto& ids = checkpoints();
  auto it = ids.find(chart_id);
  if (it == ids.end()) return false;
  ids.erase(it);
  return true;
}

std::optional<std::string> Chart::hit(double x, double y) const {
  const auto placed = plv_pptx_ui::overlay_geom::place(scene, anchor_left, anchor_top);
  const auto* found = plv_pptx_ui::overlay_geom::hit_test(placed, x, y);
  if (!found) return std::nullopt;
  return found->id;
}

}  // namespace plv_pptx_mac_helper::chart
