#pragma once
// The Home tab's formatting commands: one per-cell loop that derives each new style once per
// old style, and the commands that hand it their change (fonts, colours, alignment, number
// formats, Format Cells values, cell styles), plus borders, merges, sizes and hiding.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cellwright_model/style.h"
#include "cellwright_model/style_table.h"
#include "cellwright_model/theme.h"
#include "cmd/frame.h"
#include "cmd/params.h"

namespace cellwright_engine::cmd::format {

using cellwright_model::style::Change;
using cellwright_model::style::Color;
using cellwright_model::style::Style;

// Cell-by-cell formatting is refused above this many cells, counted over all rectangles of
// one command.
inline constexpr std::uint64_t kMaxRectCells = 4000000;
// Rows of a rectangle queued for automatic height only up to this many.
inline constexpr std::uint32_t kMaxMeasuredRows = 100000;
// Borders write every cell with no derivation cache: at most this many over all ranges.
inline constexpr std::uint64_t kMaxBorderCells = 2000000;
// A merge clears its other cells' contents through the stored cells, whatever its size.
inline constexpr std::string_view kProtectedSheet =
    "The cell or chart you're trying to change is on a protected sheet.";

// The style of the active cell of the active document.
Or<Style> active_style(const Session& session);

// Applies one change to every cell, row and column the ranges cover, deriving each new style
// once per distinct old style id. Records no changed cell, so nothing is recalculated.
Result restyle_ranges(Ctx& ctx, const std::vector<RangeRef>& ranges, std::size_t sheet,
                      const Change& change);

// The common preamble (target sheet, ranges, open workbook, protection) followed by the
// per-cell loop in one transaction; JSON null on success. `also`, when given, changes the
// workbook in the same transaction once the cells are done.
Result restyle(Session& session, const Json& params, const Change& change,
               const std::function<void(Workbook&)>& also = {});
// The protected-sheet refusal for formatting, when it applies to the target sheet.
Done format_protection(const Session& session, std::size_t sheet);

// Font group.
using StyleRead = bool (*)(const Style&);
using StyleWrite = void (*)(Style&, bool);
Result toggle(Session& session, const Json& params, StyleRead read, StyleWrite write);
Result underline(Session& session, const Json& params);
Result double_underline(Session& session, const Json& params);
Result font_name(Session& session, const Json& params);
Result font_size(Session& session, const Json& params);
Result step_font(Session& session, const Json& params, bool up);

// Colours.
std::optional<Color> color_param(const Json* value);
Result font_color(Session& session, const Json& params);
Result fill_color(Session& session, const Json& params);

// Alignment.
Result halign(Session& session, const Json& params, cellwright_model::style::HAlign a);
Result valign(Session& session, const Json& params, cellwright_model::style::VAlign v);
Result indent(Session& session, const Json& params, int step);
Result orientation(Session& session, const Json& params);

// Number formats.
std::string format_code_for(std::string_view name);
std::string adjust_decimals(std::string_view code, const cellwright_core::value::Value& value,
                            int step);
Result set_fmt(Session& session, const Json& params, std::string code);
Result number_format(Session& session, const Json& params);
Result decimals(Session& session, const Json& params, int step);

// Format Cells values.
Json merge_json(Json base, const Json& patch);
// The style with the patch merged into its JSON record, or the reader's message.
std::variant<Style, std::string> patched_style(const Style& style, const Json& patch);
Result format_cells(Session& session, const Json& params);

// Borders, merges.
Result borders(Session& session, const Json& params);
Result merge(Session& session, const Json& params, std::string_view mode);

// Row and column sizes and visibility.
Or<std::vector<std::pair<std::uint32_t, std::uint32_t>>> line_targets(const Session& session,
                                                                      const Json& params,
                                                                      bool rows);
Result row_height(Session& session, const Json& params);
Result col_width(Session& session, const Json& params);
Result default_width(Session& session, const Json& params);
Result autofit_cols(Session& session, const Json& params);
// A number typed into a column whose width was never set widens the column to show it when
// the column cannot: a date or formatted number its width would turn into "#", or a General
// number the width would have to show in the scientific form. Excel does the same on entry.
void widen_for_typed_number(const Workbook& workbook, Sheet& sheet, std::uint32_t row,
                            std::uint32_t col);
Result autofit_rows(Session& session, const Json& params);
Result hide(Session& session, const Json& params, bool rows, bool hide);

// Cell styles.
std::optional<Style> builtin_cell_style(std::string_view name,
                                        const cellwright_model::style::Theme& theme);
Result cell_style(Session& session, const Json& params);

}  // namespace cellwright_engine::cmd::format
