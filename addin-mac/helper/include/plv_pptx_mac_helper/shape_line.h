// The "S" line of one planned shape, the form in which shapes travel to the
// add-in's VBA and into plan mode's shapes.tsv.
#pragma once

#include <optional>
#include <string>

#include "plv_pptx_ui/plan.h"

namespace plv_pptx_mac_helper::chart {

std::string shape_line(const plv_pptx_ui::plan::ShapeSpec& spec);
// The same line appended to `out`, for writers of a whole plan's lines.
void append_shape_line(std::string& out, const plv_pptx_ui::plan::ShapeSpec& spec);

// The numbers of the fields (counted from the name, 1) whose text differs
// between the shape lines of `before` and `after`, comma-separated and
// ascending; with `edited` (the shape's text is being edited in place) only
// the frame fields 3 to 6 count. Worked out from the specs' values, with
// each number's text compared only where the two numbers differ. None when
// the shapes are of different kinds or only one has its kind's extra
// fields: their lines are then compared as text.
std::optional<std::string> changed_fields(const plv_pptx_ui::plan::ShapeSpec& before,
                                          const plv_pptx_ui::plan::ShapeSpec& after, bool edited);

// The look of a shape as its line writes it (kind, fill, line colour, line
// width, transparency), each after a TAB.
void append_look(std::string& out, const plv_pptx_ui::plan::ShapeSpec& spec);

}  // namespace plv_pptx_mac_helper::chart
