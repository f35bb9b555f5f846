// Where the colour commands of the chart's menus and toolbars find the
// organisation's chart-default sets: two functions the helper hands over at
// start-up, kept in a cell that is set once for the life of the process.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "plv_json/value.h"
#include "plv_pptx_ui_model/menus/quick_style.h"

namespace plv_pptx_ui::set_colours {

struct Source {
  // The current organisation boot settings, none when there are none.
  std::function<std::optional<plv_json::Value>()> settings;
  // A chart document restyled with a chart-default set's style, none when
  // that failed.
  std::function<std::optional<plv_json::Value>(const plv_json::Value& document,
                                               const plv_json::Value& style)>
      restyle;
};

// Keeps the first source registered; later ones are ignored. ("register" is
// a keyword of the language.)
void register_source(Source source);
// The registered source, none before the registration.
const Source* source();

// The colour sets the toolbar offers: the chart-default sets of the
// registered source's boot settings that have a key and a colour style,
// personal ones first, then the organisation's, then the projects' (each
// keeping its order), labelled "{name} · {group}". Empty without a source.
std::vector<plv_pptx_ui_model::menus::quick_style::ColourSet> offered();
// The same for given boot settings.
std::vector<plv_pptx_ui_model::menus::quick_style::ColourSet> offered_from(
    const plv_json::Value& boot);

}  // namespace plv_pptx_ui::set_colours
