#pragma once
// Fixed lookups between model values and their file spelling: built-in number formats,
// column widths, the prefixed names of newer functions and paper sizes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cellwright_xlsx::tables {

// The code of a built-in number format id, or none for an id not in the table.
std::optional<std::string_view> builtin_code(std::uint32_t id);
// The built-in id of a code; the four dollar formats (5 to 8) are never reported.
std::optional<std::uint32_t> builtin_id(std::string_view code);
double px_to_col_width(float pixels);
std::optional<std::string> file_function_name(std::string_view name);
std::optional<std::uint32_t> paper_id(std::string_view name);
// The code of a paper name in any spelling the page setup accepts: paper_id's names, then
// the name without case, spaces, hyphens and underscores, where US Letter, us-legal and 11x17
// name Letter, Legal and Tabloid. None for a paper the table does not hold.
std::optional<std::uint32_t> paper_code(std::string_view name);
// The paper name of a code in the table, or none.
std::optional<std::string_view> paper_name(std::uint32_t code);

}  // namespace cellwright_xlsx::tables
