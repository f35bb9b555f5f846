// The requests that lay a held chart out again, recognised before they are
// answered, and their trial runs on copies: what the main loop's worker
// makes ahead so that the request, answered on the main thread, spends only
// what is left of it.
#include <array>

#include "plv_json/json.h"
#include "state.h"

namespace plv_pptx_mac_helper::protocol {
namespace {

// The request words whose handlers lay their chart (field 1) out again.
constexpr std::array<std::string_view, 10> kChartWords = {
    "set",   "agentset", "labeltext", "redraw",     "menuitem",
    "press", "pcol",     "sheetedit", "sheetpaste", "sheetop"};

// The automation operations that do; their chart is the arguments'
// "chart_ref". The others either touch no held chart's layout or make new
// charts with ids a trial run must not take.
constexpr std::array<std::string_view, 4> kOperations = {"PlaceChart", "ResetSpacing",
                                                         "SetChartDocument", "SetChartProperties"};

template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& list, std::string_view word) {
  for (auto w : list) {
    if (w == word) return true;
  }
  return false;
}

// The chart a request lays out again, or empty.
std::string edited_chart(std::string_view line) {
  const Request r(line);
  if (one_of(kChartWords, r.word())) return std::string(r.raw(1));
  if (r.word() != "op" || !one_of(kOperations, r.raw(1))) return {};
  plv_json::Limits limits;
  limits.max_depth = 128;
  const plv_json::Value args = plv_json::parse_or(r.rest(2), plv_json::Value(), limits);
  return ref_id(plv_json::find(args, "chart_ref"));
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

std::optional<std::string> Helper::command_chart(std::string_view line,
                                                 std::size_t min_bytes) const {
  std::string id = edited_chart(line);
  if (id.empty()) return std::nullopt;
  const auto it = state_->charts.find(id);
  const bool held = it != state_->charts.end();
  if (line.size() < min_bytes && !(held && it->second.committed.size() >= min_bytes))
    return std::nullopt;
  // A chart that is not held is laid out only by the operations that load it from the slide.
  if (!held && line.substr(0, 3) != "op\t") return std::nullopt;
  return id;
}

std::optional<Helper::CommandWork> Helper::command_work(std::string_view line,
                                                        std::size_t min_bytes) const {
  auto id = command_chart(line, min_bytes);
  if (!id) return std::nullopt;
  CommandWork work{*id, std::string(line), nullptr, contrast_, suggest_};
  if (auto it = state_->charts.find(*id); it != state_->charts.end())
    work.chart = trial_copy(it->second);
  return work;
}

std::shared_ptr<chart::Ahead> Helper::try_ahead(CommandWork work, const chart::Cx& cx) {
  auto ahead = std::make_shared<chart::Ahead>();
  ahead->recording = true;
  Helper trial(cx, [] { return std::string(); });
  trial.set_high_contrast(work.contrast);
  trial.set_suggest_conversion(work.suggest);
  if (work.chart) trial.state_->charts.emplace(work.id, std::move(*work.chart));
  {
    chart::AheadScope scope(ahead.get());
    (void)trial.route(work.line);
  }
  ahead->recording = false;
  return ahead;
}

}  // namespace plv_pptx_mac_helper::protocol
