// The drop-down list a card control opens, and a colour picked on the
// platform's colour panel written the way the button's own options write
// colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui/paint.h"
#include "plv_pptx_ui/toolbar_model/kit_readings.h"
#include "plv_pptx_ui_model/menus/toolbar_actions.h"

namespace plv_pptx_ui::toolbar_model {

// One row of an option list: a heading that cannot be chosen, or an option
// with what the kit draws beside its label.
struct ListRow {
  bool heading = false;
  std::string label;
  std::optional<std::string> chart_type;  // the chart type whose icon it shows
  std::vector<paint::Rgba> swatches;
  std::optional<LinePreview> preview;
  std::uint8_t flag = 0;  // the caller's, copied onto option rows
};

// The rows, and per row the option it chooses (none for headings).
std::pair<std::vector<ListRow>, std::vector<std::optional<std::size_t>>> list_items(
    const plv_pptx_ui_model::menus::toolbar_actions::Options& options, bool with_chart_icons,
    std::uint8_t row_flag, bool dash_fallback);

// "wave|{width}" (true) or "slashPair|{width}" (false), the width a whole
// number up to 255; none for any other text.
std::optional<bool> wave_break(std::string_view value);

plv_json::Value in_form_of(const plv_pptx_ui_model::menus::toolbar_actions::Options& options,
                           std::string_view picked);

}  // namespace plv_pptx_ui::toolbar_model
