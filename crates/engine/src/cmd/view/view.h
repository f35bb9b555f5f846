#pragma once
// The view switches of the View tab and the single-purpose page-setup commands of the Page
// Layout tab.

#include <array>
#include <cstdint>
#include <string_view>

#include "cmd/table.h"

namespace cellwright_engine::cmd::view {

struct BuiltInTheme {
  std::string_view name;
  std::array<std::uint32_t, 12> colors;  // lt1, dk1, lt2, dk2, accent1..6, hlink, folHlink
};
extern const std::array<BuiltInTheme, 7> themes;

Result zoom(Session& session, const Json& params);
Result zoom100(Session& session, const Json& params);
Result zoom_to_selection(Session& session, const Json& params);
Result formula_bar(Session& session, const Json& params);

Result freeze_panes(Session& session, const Json& params);
Result freeze_top_row(Session& session, const Json& params);
Result freeze_first_column(Session& session, const Json& params);
Result unfreeze_panes(Session& session, const Json& params);

Result gridlines(Session& session, const Json& params);
Result headings(Session& session, const Json& params);
Result show_zeros(Session& session, const Json& params);
Result right_to_left(Session& session, const Json& params);
Result print_gridlines(Session& session, const Json& params);
Result print_headings(Session& session, const Json& params);

Result orientation(Session& session, const Json& params);
Result size(Session& session, const Json& params);
Result margins(Session& session, const Json& params);
Result print_area(Session& session, const Json& params);
Result print_titles(Session& session, const Json& params);
Result scale_to_fit(Session& session, const Json& params);
Result breaks(Session& session, const Json& params);
Result header_footer(Session& session, const Json& params);
Result theme(Session& session, const Json& params);

}  // namespace cellwright_engine::cmd::view

namespace cellwright_engine::cmd::extra {
// The sheet's view mode ("normal", "pageLayout", "pageBreakPreview"): a view setting, kept
// with the file, that neither marks the document changed nor takes an undo step.
Result set_view(Session& session, const Json& params, cellwright_model::sheet::SheetViewMode mode);
Result view_normal(Session& session, const Json& params);
Result view_page_layout(Session& session, const Json& params);
Result view_page_break_preview(Session& session, const Json& params);
}  // namespace cellwright_engine::cmd::extra
