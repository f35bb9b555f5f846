// Text forms shared with the add-in's VBA: the escaped form it reads and
// writes, and the cleaning that keeps a text inside one field of a line.
#pragma once

#include <string>
#include <string_view>

namespace plv_pptx_mac_helper::chart {

// Printable ASCII kept (backslash doubled), TAB as \t, line feed as \n,
// carriage return dropped, everything else as \u and four lower-case hex
// digits per UTF-16 unit.
std::string vba_text(std::string_view text);
// The same text appended to `out`, for writers of many lines.
void append_vba_text(std::string& out, std::string_view text);
// The inverse of vba_text; malformed escapes are kept as they are.
std::string from_vba(std::string_view text);
// TAB and U+001F become a space, a line feed the two characters \ and n.
std::string clean_utf8(std::string_view text);
// The same, appended to `out`.
void append_clean_utf8(std::string& out, std::string_view text);

}  // namespace plv_pptx_mac_helper::chart
