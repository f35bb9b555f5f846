// The requests that lay a held chart out again, recognised before they are
// answered, and their trial runs on copies: what the main loop's worker
// makes ahead so that the request, answered on the main thread, spends only
// what is left of it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "plv_json/json.h"
#include "plv_pptx_engine/scale_link/scale_link.h"
#include "plv_pptx_mac_helper/chart_text.h"
#include "plv_pptx_mac_helper/overlay/shown.h"
#include "plv_pptx_mac_helper/text_live.h"
#include "state.h"

namespace plv_pptx_mac_helper::protocol {
namespace {

namespace sl = plv_pptx_engine::scale_link;

// The request words whose handlers lay their chart (field 1) out again.
constexpr std::array<std::string_view, 11> kChartWords = {
    "set",  "agentset",  "labeltext",  "redraw",  "menuitem", "press",
    "pcol", "sheetedit", "sheetpaste", "sheetop", "learn"};

// The automation operations that do; their chart is the arguments'
// "chart_ref". Creating a chart is not among them: its layout depends on
// the id it takes, which a trial run must not take.
constexpr std::array<std::string_view, 4> kOperations = {"PlaceChart", "ResetSpacing",
                                                         "SetChartDocument", "SetChartProperties"};

// The operations that load the slide's charts from the texts the add-in
// read (and, linking or unlinking, lay the charts they name out again):
// each chart comes back whole from the trial.
constexpr std::array<std::string_view, 5> kSlideOperations = {
    "ListCharts", "SameScale", "UnlinkScale", "CopyCharts", "GetChartDocument"};

// Of those, the ones that only load: they lay out no chart held with the
// text the add-in read, so their trial is worth it only for a chart that is
// not held so (a listing of a deck whose charts are all held would else be
// read, and answered, twice).
constexpr std::array<std::string_view, 2> kLoadingOperations = {"ListCharts", "GetChartDocument"};

template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& list, std::string_view word) {
  for (auto w : list) {
    if (w == word) return true;
  }
  return false;
}

plv_json::Value op_arguments(const Request& r) {
  plv_json::Limits limits;
  limits.max_depth = 128;
  return plv_json::parse_or(r.rest(2), plv_json::Value(), limits);
}

// Every chart an operation's arguments name, in the order they appear.
void named_charts(const plv_json::Value& v, std::vector<std::string>& out, int depth = 0) {
  if (depth > 8) return;
  if (v.is_string()) {
    std::string id = ref_id(&v);
    if (!id.empty() && std::find(out.begin(), out.end(), id) == out.end())
      out.push_back(std::move(id));
  } else if (v.is_array()) {
    for (std::size_t i = 0; i < v.size(); ++i) named_charts(v[i], out, depth + 1);
  } else if (v.is_object()) {
    for (const auto& [key, member] : v.items()) named_charts(member, out, depth + 1);
  }
}

// What a request lays out again: its chart (empty for an operation that
// names no one chart) and, for an operation on the slide's charts, every
// chart it names; none for other requests.
struct Edited {
  std::string id;
  bool slide = false;
  plv_json::Value args;
  bool shown = false;  // the chart is the one the overlay shows
};

std::optional<Edited> edited(std::string_view line, std::chrono::steady_clock::time_point now) {
  const Request r(line);
  if (one_of(kChartWords, r.word())) return Edited{std::string(r.raw(1)), false, {}};
  // A load of the chart as it is held, with text formats to learn.
  if (r.word() == "load") {
    if (line.find('\x1E') == std::string_view::npos) return std::nullopt;
    return Edited{std::string(r.raw(1)), false, {}};
  }
  // The end of an in-place text edit stores the text in the shown chart,
  // and a tick that lays it out again lays out the shown chart.
  if (r.word() == "te" || r.word() == "tb") return Edited{{}, false, {}, true};
  if (r.word() == "tt") {
    if (r.size() < 18) return std::nullopt;
    const std::string edit_key = std::string(r.raw(1)) + "\t" + std::string(r.raw(2));
    if (!text_live::lays_out(edit_key, r.raw(2), chart::from_vba(r.rest(18)), now))
      return std::nullopt;
    return Edited{{}, false, {}, true};
  }
  if (r.word() != "op") return std::nullopt;
  const bool slide = one_of(kSlideOperations, r.raw(1));
  if (!slide && !one_of(kOperations, r.raw(1))) return std::nullopt;
  plv_json::Value args = op_arguments(r);
  std::string id = ref_id(plv_json::find(args, "chart_ref"));
  if (!slide && id.empty()) return std::nullopt;
  return Edited{std::move(id), slide, std::move(args)};
}

// Whether a loading operation's chart entries ("charts": the slide's, each
// with its chart_ref and stored document text "doc") name a chart that is
// not held with that text.
bool loads_any(const Helper::State& state, const plv_json::Value& args) {
  const plv_json::Value* charts = plv_json::find(args, "charts");
  if (!charts || !charts->is_array()) return false;
  for (std::size_t i = 0; i < charts->size(); ++i) {
    const plv_json::Value& entry = (*charts)[i];
    const plv_json::Value* doc = plv_json::find(entry, "doc");
    if (!doc || !doc->is_string() || doc->get_ref<const std::string&>().empty()) continue;
    const auto it = state.charts.find(ref_id(plv_json::find(entry, "chart_ref")));
    if (it == state.charts.end() || it->second.written != doc->get_ref<const std::string&>())
      return true;
  }
  return false;
}

// A copy of what the handlers read of a chart, the shapes last written
// with it: the trial writes the answer's shape block as the chart itself
// would, so the main thread only copies it out.
std::shared_ptr<chart::Chart> trial_copy(const chart::Chart& c) {
  auto copy = std::make_shared<chart::Chart>();
  copy->id = c.id;
  copy->document = c.document;
  copy->scene = c.scene;
  copy->anchor_left = c.anchor_left;
  copy->anchor_top = c.anchor_top;
  copy->committed = c.committed;
  copy->committed_hash = c.committed_hash;
  copy->written = c.written;
  copy->confirmed = c.confirmed;
  // Shared, not copied: the chart's own write replaces its lines whole.
  copy->shape_lines = c.shape_lines;
  copy->shape_order = c.shape_order;
  copy->menu_items = c.menu_items;
  copy->menu_commands = c.menu_commands;
  copy->toolbar_state = c.toolbar_state;
  copy->card = c.card;
  copy->pressed_ms = c.pressed_ms;
  copy->sheet = c.sheet;
  return copy;
}

}  // namespace

std::vector<std::string> Helper::CommandWork::ids() const {
  std::vector<std::string> out;
  if (!id.empty()) out.push_back(id);
  for (const auto& [other, chart] : others) out.push_back(other);
  return out;
}

namespace {

// What `command_chart` finds, with the operation's arguments read once.
std::optional<Edited> trial_target(const Helper::State& state, std::string_view line,
                                   std::size_t min_bytes,
                                   std::chrono::steady_clock::time_point now) {
  auto e = edited(line, now);
  if (!e) return std::nullopt;
  if (e->shown) {
    if (!state.shown) return std::nullopt;
    e->id = state.shown->current;
  }
  if (e->slide) {
    if (one_of(kLoadingOperations, Request(line).raw(1)) && !loads_any(state, e->args))
      return std::nullopt;
    // The slide's chart texts make the line long; one named chart held long
    // is enough too.
    if (line.size() >= min_bytes) return e;
    std::vector<std::string> named;
    named_charts(e->args, named);
    for (const auto& id : named) {
      const auto it = state.charts.find(id);
      if (it != state.charts.end() && it->second.committed.size() >= min_bytes) return e;
    }
    return std::nullopt;
  }
  if (e->id.empty()) return std::nullopt;
  const auto it = state.charts.find(e->id);
  const bool held = it != state.charts.end();
  if (line.size() < min_bytes && !(held && it->second.committed.size() >= min_bytes))
    return std::nullopt;
  // A chart that is not held is laid out only by the operations that load it from the slide.
  if (!held && line.substr(0, 3) != "op\t") return std::nullopt;
  return e;
}

}  // namespace

std::optional<std::string> Helper::command_chart(std::string_view line,
                                                 std::size_t min_bytes) const {
  auto e = trial_target(*state_, line, min_bytes, steady_now());
  if (!e) return std::nullopt;
  return std::move(e->id);
}

std::optional<Helper::CommandWork> Helper::command_work(std::string_view line,
                                                        std::size_t min_bytes) const {
  auto e = trial_target(*state_, line, min_bytes, steady_now());
  if (!e) return std::nullopt;
  const std::string* id = &e->id;
  CommandWork work;
  work.id = *id;
  work.line = std::string(line);
  if (line.substr(0, 3) == "tb\t") {
    const auto it = state_->charts.find(*id);
    if (it == state_->charts.end()) return std::nullopt;
    work.plan_only = true;
    work.chart = std::make_shared<chart::Chart>();
    work.chart->id = it->second.id;
    work.chart->scene = it->second.scene;
    work.chart->anchor_left = it->second.anchor_left;
    work.chart->anchor_top = it->second.anchor_top;
    return work;
  }
  work.contrast = contrast_;
  std::vector<std::string> others;
  if (auto it = state_->charts.find(*id); it != state_->charts.end()) {
    work.chart = trial_copy(it->second);
    // A linked chart takes its partners on the slide along.
    const auto link = sl::link_id(it->second.document);
    const auto scope = link ? on_slide(state_->shown, *id) : std::nullopt;
    for (const auto& m : scope ? *scope : std::vector<std::string>()) {
      const auto mit = state_->charts.find(m);
      if (m != *id && mit != state_->charts.end() && sl::link_id(mit->second.document) == link)
        others.push_back(m);
    }
  }
  if (e->slide) named_charts(e->args, others);
  for (const auto& m : others) {
    const auto mit = state_->charts.find(m);
    const bool listed = std::any_of(work.others.begin(), work.others.end(),
                                    [&](const auto& o) { return o.first == m; });
    if (m == *id || listed) continue;
    // One not held is still named: the trial loads it, and its requests wait.
    work.others.emplace_back(m, mit == state_->charts.end() ? nullptr : trial_copy(mit->second));
  }
  if (state_->shown) {
    work.shown = *state_->shown;
    work.shown->session.reset();
  }
  if (auto at = state_->loaded_at.find(*id); at != state_->loaded_at.end())
    work.loaded_at = at->second;
  work.checkpoint = chart::has_checkpoint(*id);
  if (line.substr(0, 3) == "tt\t") {
    work.live = text_live::state();
    work.now = steady_now();
  }
  if (work.chart && state_->shown && state_->shown->session) {
    const auto& view = state_->shown->session->state().view;
    work.view_after = view && view->chart.key == *id;
  }
  return work;
}

std::optional<std::tuple<std::string, std::string, double, double>> Helper::view_work(
    std::string_view line, std::size_t min_bytes) const {
  const Request r(line);
  if (r.word() != "ov" || r.raw(1) == "-") return std::nullopt;
  const auto it = state_->charts.find(std::string(r.raw(1)));
  if (it == state_->charts.end() || it->second.committed.size() < min_bytes) return std::nullopt;
  const chart::Chart& c = it->second;
  if (state_->shown && state_->shown->session && state_->shown->session->views(c))
    return std::nullopt;
  if (overlay::view_offered(c.id, c.committed, c.anchor_left, c.anchor_top)) return std::nullopt;
  return std::tuple{c.id, c.committed, c.anchor_left, c.anchor_top};
}

std::optional<Helper::CommandWork> Helper::sheet_poll_work(std::size_t min_bytes) {
  auto& link = state_->datasheet;
  if (!link) return std::nullopt;
  state_->polled = take_poll(*link);
  const auto& change = state_->polled->taken.change;
  if (!change) return std::nullopt;
  const auto it = state_->charts.find(change->chart_ref);
  if (it == state_->charts.end() || it->second.committed.size() < min_bytes) return std::nullopt;
  // The edit is the chart's as a "sheetedit" would be: its copy, partners
  // and the shown slide go with it.
  auto work = command_work("sheetedit\t" + change->chart_ref, 0);
  if (!work) return std::nullopt;
  work->line = "gspoll";
  work->sheet_change = std::make_shared<const gridsheet::Change>(*change);
  return work;
}

std::vector<std::string> Helper::DragWork::ids() const {
  std::vector<std::string> out;
  for (const auto& [id, chart] : charts) out.push_back(id);
  if (!view_id.empty() && std::find(out.begin(), out.end(), view_id) == out.end())
    out.push_back(view_id);
  return out;
}

namespace {

// A double's exact bits as text: two predictions are the same work only
// when every number is the same to the last bit.
std::string exact(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%a", v);
  return buf;
}

bool moved_off(const plv_pptx_ui::overlay_model::Frame& a,
               const plv_pptx_ui::overlay_model::Frame& b) {
  return std::abs(a.x - b.x) > 0.25 || std::abs(a.y - b.y) > 0.25 || std::abs(a.w - b.w) > 0.25 ||
         std::abs(a.h - b.h) > 0.25;
}

}  // namespace

std::optional<Helper::DragWork> Helper::drag_work(std::size_t min_bytes) const {
  if (!state_->shown || !state_->shown->session) return std::nullopt;
  const auto& model = state_->shown->session->state();
  if (!model.view) return std::nullopt;
  const auto shown = state_->charts.find(model.view->chart.key);
  if (shown == state_->charts.end() || shown->second.committed.size() < min_bytes)
    return std::nullopt;
  DragWork work;
  work.view_id = shown->first;
  if (model.resize) {
    // An inner-plot resize settles its frame over further layouts at the
    // release: only the frame's own resize is foreseen.
    const auto& r = *model.resize;
    if (r.inner || !moved_off(r.current, r.start)) return std::nullopt;
    work.frames.push_back({r.key, r.current.x, r.current.y, r.current.w, r.current.h});
    for (const auto& o : r.others)
      work.frames.push_back({o.key, o.current.x, o.current.y, o.current.w, o.current.h});
    work.signature = "resize";
    for (const auto& f : work.frames) {
      const auto it = state_->charts.find(f.id);
      if (it == state_->charts.end()) return std::nullopt;
      work.charts.emplace_back(f.id, trial_copy(it->second));
      work.signature += "\t" + f.id + "\t" + it->second.committed_hash + "\t" + exact(f.left) +
                        "\t" + exact(f.top) + "\t" + exact(f.width) + "\t" + exact(f.height);
    }
    return work;
  }
  const auto* s = std::get_if<plv_pptx_ui::overlay_move::Started>(&model.move_state);
  if (!s || s->copy || !(std::abs(s->dx) >= 0.25 || std::abs(s->dy) >= 0.25)) return std::nullopt;
  const auto refs = s->chart_refs();
  if (std::find(refs.begin(), refs.end(), work.view_id) == refs.end()) return std::nullopt;
  // The settle moves the anchor by the offset: the same sums here.
  const double x = shown->second.anchor_left + s->dx;
  const double y = shown->second.anchor_top + s->dy;
  work.moved.emplace(shown->second.committed, x, y);
  work.signature = "move\t" + work.view_id + "\t" + shown->second.committed_hash + "\t" + exact(x) +
                   "\t" + exact(y);
  return work;
}

std::shared_ptr<chart::Ahead> Helper::try_drag(DragWork work, const chart::Cx& cx) {
  auto ahead = std::make_shared<chart::Ahead>();
  ahead->recording = true;
  {
    chart::AheadScope scope(ahead.get());
    for (const auto& f : work.frames) {
      auto it = std::find_if(work.charts.begin(), work.charts.end(),
                             [&](const auto& c) { return c.first == f.id; });
      if (it == work.charts.end() || !it->second) continue;
      chart::Chart& c = *it->second;
      if (!c.resize_to(f.left, f.top, f.width, f.height, cx).ok()) continue;
      std::string block;
      c.write_shapes(block, true, std::nullopt, cx);
    }
  }
  ahead->recording = false;
  if (work.moved) {
    auto& [text, x, y] = *work.moved;
    ahead->view = std::make_shared<overlay::ViewAhead>(
        overlay::build_view_ahead(work.view_id, std::move(text), x, y));
  } else {
    for (const auto& [id, c] : work.charts) {
      if (id != work.view_id || !c) continue;
      ahead->view = std::make_shared<overlay::ViewAhead>(
          overlay::build_view_ahead(c->id, c->committed, c->anchor_left, c->anchor_top));
      break;
    }
  }
  return ahead;
}

std::shared_ptr<chart::Ahead> Helper::try_ahead(CommandWork work, const chart::Cx& cx) {
  auto ahead = std::make_shared<chart::Ahead>();
  ahead->recording = true;
  if (work.plan_only) {
    if (work.chart) {
      chart::AheadScope scope(ahead.get());
      const chart::Chart& c = *work.chart;
      (void)chart::specs_for(c.scene, cx, c.anchor_left, c.anchor_top);
    }
    ahead->recording = false;
    return ahead;
  }
  // The chart as the main thread views it: a request that leaves it so needs no new view.
  std::optional<std::tuple<std::string, double, double>> before;
  if (work.chart)
    before.emplace(work.chart->committed_hash, work.chart->anchor_left, work.chart->anchor_top);
  Helper trial(cx, [] { return std::string(); });
  trial.set_high_contrast(work.contrast);
  if (work.chart) trial.state_->charts.emplace(work.id, std::move(*work.chart));
  for (auto& [id, chart] : work.others) {
    if (chart) trial.state_->charts.emplace(id, std::move(*chart));
  }
  trial.state_->shown = std::move(work.shown);
  if (work.loaded_at) trial.state_->loaded_at[work.id] = *work.loaded_at;
  if (work.sheet_change) {
    trial.state_->polled.emplace();
    trial.state_->polled->taken.change = *work.sheet_change;
  }
  // The marks of in-place editing are the thread's: the trial's mark is its
  // chart's, and gone with the trial.
  if (work.checkpoint) chart::mark_checkpoint(work.id);
  // So is the live state of an edit: a tick's trial starts from the main
  // thread's, at the time the tick came.
  if (work.live) text_live::adopt(work.live);
  if (work.now) trial.set_steady_clock([now = *work.now] { return now; });
  {
    chart::AheadScope scope(ahead.get());
    (void)trial.route(work.line);
  }
  if (work.live) text_live::adopt(nullptr);
  (void)chart::take_checkpoint(work.id);
  ahead->recording = false;
  if (work.view_after) {
    // Built outside the trial's scope: the view's own layouts are kept
    // whole with it, not one by one.
    const auto it = trial.state_->charts.find(work.id);
    const bool same = it != trial.state_->charts.end() && before &&
                      *before == std::tuple{it->second.committed_hash, it->second.anchor_left,
                                            it->second.anchor_top};
    if (it != trial.state_->charts.end() && !same) {
      const chart::Chart& c = it->second;
      ahead->view = std::make_shared<overlay::ViewAhead>(
          overlay::build_view_ahead(c.id, c.committed, c.anchor_left, c.anchor_top));
    }
  }
  return ahead;
}

}  // namespace plv_pptx_mac_helper::protocol
