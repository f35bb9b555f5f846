// JSON string text of the add-in side, for writers that lay out their own
// documents (the MCP server's wire form) but must escape strings exactly as
// plv_json::dump does.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plv_json {

// Appends `s` as a JSON string literal: quotes, backslashes and control
// characters escaped (\u00xx in lower case), every byte from 0x20 up as it
// is, so text that is not UTF-8 stays so (plv_json::dump repairs it first).
void append_quoted(std::string& out, std::string_view s);

// The same literal written at `out`, which has room for quoted_room(s.size())
// bytes; returns the end of what was written. For writers that gather their
// text in a buffer of their own.
constexpr std::size_t quoted_room(std::size_t size) { return 6 * size + 2; }
char* write_quoted(char* out, std::string_view s);

}  // namespace plv_json
