// The toolbar model's controls and list rows as the panels kit draws them:
// a card control becomes a kit control with its picture, a list row a kit
// menu row. The model names its pictures; the kit holds them.
#pragma once

#include <optional>
#include <string_view>

#include "plv_pptx_ui/kit/controls.h"
#include "plv_pptx_ui/kit/icons.h"
#include "plv_pptx_ui/kit/menu.h"
#include "plv_pptx_ui/toolbar_model/card.h"
#include "plv_pptx_ui/toolbar_model/lists.h"

namespace plv_pptx_ui::toolbar_model {

// The kit's picture of an icon name the model gives ("bold", "side.left",
// "columnType.total", ...); none for a name the kit draws nothing for.
std::optional<kit::icons::Icon> kit_icon(std::string_view name);

// The picture and caption of a line-style preview; none when the kit cannot
// draw the option text it was made from.
std::optional<std::pair<kit::icons::Icon, std::string>> kit_preview(const LinePreview& preview);

// The kit control of a card control made from `button`; the button gives
// the segmented-control key that neighbouring segments share.
kit::controls::Spec kit_spec(const Spec& spec, const toolbar_actions::Button& button);

// A list row as a kit menu row: headings stay headings, a preview row shows
// its picture and caption, a row flagged for fonts draws in its own face.
kit::menu::Item kit_row(const ListRow& row);

}  // namespace plv_pptx_ui::toolbar_model
