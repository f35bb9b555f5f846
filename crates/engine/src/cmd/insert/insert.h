#pragma once
// The insert family's handlers beside the charts: tables and their totals, conditional-format
// rules, shapes, pictures, object placement, hyperlinks, notes and comments, and symbols.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cellwright_model/features.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cmd/params.h"

namespace cellwright_engine::cmd::insert {

// ---- tables
// (sheet index, position in that sheet's table list).
using TablePos = std::pair<std::size_t, std::size_t>;
// The table named by "table", else the one holding the active cell.
Or<TablePos> find_table(const Session& session, const Json& params);
bool valid_table_name(std::string_view name);
// Every formula that names table `old` names it `name`; the table itself is renamed by the
// caller.
void refer_renamed_table(cellwright_model::workbook::Workbook& workbook, const std::string& old,
                         const std::string& name);
// The tables of a read file whose names Excel refuses (one that reads as a cell such as
// FY2023, or holds a space) or that a table before them already has take the names they are
// saved under, and the formulas naming them follow: renamed only in the saved file, they left
// its formulas naming tables it does not have.
void name_read_tables_as_saved(cellwright_model::workbook::Workbook& workbook);
// Writes the total row of the table at `pos` of the sheet (nothing without a total row).
void write_totals(cellwright_model::sheet::Sheet& sheet, std::size_t pos);

Result insert_table(Session& session, const Json& params);
Result table_flag(Session& session, const Json& params, std::string_view flag);
Result table_style(Session& session, const Json& params);
Result table_rename(Session& session, const Json& params);
Result table_convert(Session& session, const Json& params);
Result table_total_fn(Session& session, const Json& params);

// ---- conditional formats
Result add_cf(Session& session, const Json& params);
Result clear_cf(Session& session, const Json& params);
Result manage_cf(Session& session, const Json& params);

// ---- shapes, icons and text boxes
// The kind's name as files, listings and results write it ("Rectangle", "TextBox", ...).
std::string_view shape_kind_name(cellwright_model::features::ShapeKind kind);
Result insert_shape(Session& session, const Json& params);
Result insert_text_box(Session& session, const Json& params);
Result insert_icon(Session& session, const Json& params);
Result shape_set_text(Session& session, const Json& params);
// The most characters a shape's text holds, whichever command writes it.
inline constexpr std::size_t kMaxShapeText = 32767;
// Sizes and offsets of floating objects are held to this many pixels either way: a sheet is
// about 17 million pixels wide, and nothing larger can be drawn, printed or saved sensibly.
inline constexpr double kMaxObjectSide = 10000;
inline constexpr double kMaxObjectOffset = 10000;

// ---- pictures
Result insert_picture(Session& session, const Json& params);

// ---- object placement
// "moveAndSize", "moveOnly" or "absolute", as results and the selection pane name modes.
std::string_view anchor_mode_name(AnchorMode mode);
Result delete_object(Session& session, const Json& params);
Result move_object(Session& session, const Json& params);
Result set_anchor_mode(Session& session, const Json& params);

// ---- hyperlinks
bool links_outside(const cellwright_model::workbook::Workbook& workbook, std::size_t sheet,
                   std::string_view target);
Result insert_link(Session& session, const Json& params);
Result open_link(Session& session, const Json& params);

// ---- notes and comments
Result comment(Session& session, const Json& params, bool threaded);
Result reply_comment(Session& session, const Json& params);
Result resolve_comment(Session& session, const Json& params);
Result delete_comment(Session& session, const Json& params);
Result show_note(Session& session, const Json& params);

// ---- symbols
Result insert_symbol(Session& session, const Json& params);

}  // namespace cellwright_engine::cmd::insert
