#pragma once
// What Paste and Paste Special share.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cellwright_engine/clip_html.h"
#include "cmd/edit/edit.h"

namespace cellwright_engine::cmd::edit {

// A paste visits at most this many cell positions, and a pasted text holds at most this
// many fields and bytes; beyond them it is refused with "range too large".
inline constexpr std::size_t kPastePositions = 5000000;
inline constexpr std::size_t kPasteTextBytes = std::size_t{32} << 20;

// The rows of the clipboard's range, as offsets from its first row, that a paste leaves out:
// those a filter hid when a list was copied (a cut, and a copy of several areas, leave none
// out, nor does a copy of hidden rows alone).
std::vector<std::uint32_t> rows_left_out(const Clipboard& clip);

// Paste Special, refusing work limits in the name of the command the user ran.
Result paste_special_as(Session& session, const Json& params, std::string_view id);

// The lines of fields of a pasted text; none when it holds more than `max_fields` fields.
std::optional<std::vector<std::vector<std::string>>> split_paste_text_bounded(
    std::string_view text, std::size_t max_fields);

// The number the HTML flavour recorded for a field that input interpretation kept as text.
void numeric_from_html(cellwright_model::cell::Cell& cell, std::string_view field,
                       const clip_html::HtmlCell* html, Workbook& workbook);

}  // namespace cellwright_engine::cmd::edit
