// Input: a line of selected ids separated by spaces, then a chart document.
// Runs the label, axis label, gridline and quick style writers on it, and
// the generic toolbar rows of the document read as a toolbar description.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plv_pptx_ui_model/menus/axis_label_style.h"
#include "plv_pptx_ui_model/menus/gridline_style.h"
#include "plv_pptx_ui_model/menus/label_style.h"
#include "plv_pptx_ui_model/menus/quick_style.h"
#include "plv_pptx_ui_model/menus/toolbar_actions.h"

namespace {

// Callback handed to `set_colour_writes`: answers a copy of the document whose whole "legend" is
// replaced by an object holding just the style's palette. A document that is no object comes back
// unchanged, so the answer is never empty.
std::optional<plv_json::Value> swap_palette(const plv_json::Value& doc,
                                            const plv_json::Value& style) {
  plv_json::Value out = doc;
  if (out.is_object()) out["legend"] = plv_json::Value::object({{"colors", style["palette"]}});
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using plv_json::Value;
  namespace menus = plv_pptx_ui_model::menus;
  std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::size_t nl = in.find('\n');
  // Without a newline there is no document part, so such input ends before any writer runs.
  if (nl == std::string_view::npos) return 0;
  std::vector<std::string> ids;
  // Each space ends one id, so doubled spaces give empty ids while a trailing one adds nothing: "a
  // b " yields "a", "" and "b". The last id has no space after it, and `substr(0, npos)` then
  // takes all that is left.
  for (std::string_view line = in.substr(0, nl); !line.empty();) {
    const std::size_t sp = line.find(' ');
    ids.emplace_back(line.substr(0, sp));
    line = sp == std::string_view::npos ? std::string_view() : line.substr(sp + 1);
  }
  plv_json::Limits limits;
  limits.max_bytes = 1 << 16;
  limits.max_depth = 64;
  const Value doc = plv_json::parse_or(in.substr(nl + 1), Value::object(), limits);

  // Counts as the scene gives them: small, from the selection's size.
  const std::uint64_t cats = ids.size() % 7;
  // The two remainders vary independently and either can be 0: eight ids give 1 category and 3
  // series, five ids give 5 and 0.
  const std::uint64_t series = ids.size() % 5;
  for (auto family :
       {menus::label_style::Family::DataLabels, menus::label_style::Family::TotalLabels})
    for (const char* key : {"fontWeight", "fontColor", "fontSize"})
      (void)menus::label_style::command(doc, family, key, Value("bold"), ids, cats, series);

  std::vector<std::pair<std::string, menus::axis_label_style::Tick>> ticks;
  // Ids that are no axis label keys are skipped here but stay in `ids`, so the writers below also
  // meet selections that mix ticks with other elements.
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (auto k = menus::axis_label_style::parse_key(ids[i])) ticks.push_back(std::move(*k));
  (void)menus::axis_label_style::command(doc, "fontColor", Value(" RED "), ids, ticks);
  (void)menus::axis_label_style::command(doc, "fontSize", Value(9), ids, ticks);

  (void)menus::gridline_style::command(doc, ids, ids,
                                       {{"width", Value(1)}, {"dashArray", Value("5,5")}});

  namespace qs = menus::quick_style;
  auto sizes = qs::step_text_size(doc, 1);
  (void)qs::command(doc, sizes);
  (void)qs::set_font_family(doc, "A\"B");
  (void)qs::dominant_value(doc, "fontFamily");
  const std::vector<qs::ColourSet> sets = {
      {"a", "A", plv_json::parse_or(R"({"palette":["f00","0f0"]})")}};
  (void)qs::matching_set(doc, sets);
  (void)qs::set_colour_writes(doc, sets[0].style, series, swap_palette);

  // The view keeps the address of `doc`, which therefore has to outlive it.
  menus::ToolbarInputsView view;
  view.document = &doc;
  (void)menus::toolbar_actions::rows(doc, view);
  (void)menus::toolbar_actions::line_limit_target(doc, doc);
  return 0;
}
