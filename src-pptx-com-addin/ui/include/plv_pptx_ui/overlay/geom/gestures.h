// What a click, a Command-click, a Shift-click or select-all inside a chart
// selects, given what is selected already: pure operations on selections.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plv_pptx_ui/overlay/geom/geom.h"

namespace plv_pptx_ui::overlay_geom {

// The selection a click on one element key means (always an Element).
Selection select(std::string_view key);
// What a click on a placed element selects.
Selection select_in(const Placed& element, const Selection* current, const std::vector<std::string>& value_sides,
                    const std::vector<Placed>& placed);
// The bool is the fresh flag: the result does not build on the current one.
std::pair<std::optional<Selection>, bool> toggle(const Selection* current, const Selection& clicked);
std::pair<Selection, bool> range(const Selection* anchor, const Selection& clicked, const std::vector<Placed>& placed,
                                 bool horizontal);
std::optional<Selection> legend_series_click(const Selection* current, const Selection& clicked, bool shift);
Selection expand(const Selection& selection, const std::vector<Placed>& placed);

// The block of candidates between a and c in drawing order.
std::optional<std::vector<const Placed*>> drawn_range(const std::vector<const Placed*>& candidates, const Placed& a,
                                                      const Placed& c, bool horizontal);

}  // namespace plv_pptx_ui::overlay_geom
