#pragma once
// Tab-separated text as spreadsheets and web pages put it on the clipboard: fields split
// at tabs, rows at line ends, and a field that opens with a double quote runs to the next
// lone one, so a cell may hold tabs, line ends and (doubled) quotes.

#include <string>
#include <string_view>
#include <vector>

namespace plv_pptx_datasheet::tsv {

// Never fails: the empty text is one row of one empty field, and one final line end is
// the end of the last row, not a row of its own.
std::vector<std::vector<std::string>> parse_tsv(std::string_view text);

}  // namespace plv_pptx_datasheet::tsv
