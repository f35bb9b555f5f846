// The reader of JSON-with-comments files (OpenCode's opencode.jsonc, and the
// hand-edited JSON files of the other clients): JSON5 text turned into
// plain JSON and handed to plv_json's parser.
//
// Accepted beyond JSON: // and /* */ comments, trailing commas, strings in
// single quotes with JSON5's escapes and line continuations, keys without
// quotes (ECMAScript identifier names of ASCII letters, digits, "_" and "$"),
// hexadecimal integers, a leading "+" and a leading or trailing decimal
// point on numbers, and a byte-order mark. Infinity and NaN, which JSON5
// allows, are refused: a plain JSON file cannot hold them and the rewrite
// would lose them. Everything else malformed is refused with a message
// naming the line and column.
#pragma once

#include <cstddef>
#include <string_view>

#include "plv_json/json.h"

namespace plv_mcp_connect::json5 {

plv_json::ParseResult parse(std::string_view text, const plv_json::Limits& limits = {});

// Where the white space and comments that start at `at` end (the spaces
// JSON5 allows beyond JSON's, the byte-order mark among them). A block
// comment that is never closed is no space: the end is where it opens.
std::size_t space_end(std::string_view text, std::size_t at);

}  // namespace plv_mcp_connect::json5
