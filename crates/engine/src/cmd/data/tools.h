#pragma once
// Remove duplicates and text to columns.

#include <string>
#include <string_view>
#include <vector>

#include "cmd/frame.h"

namespace cellwright_engine::cmd::data {

// The pieces of one text split at the delimiter characters, with qualified (quoted) parts
// kept whole.
std::vector<std::string> split_delimited(std::string_view text, const std::vector<std::string>& delimiters,
                                         bool treat_consecutive, std::string_view qualifier);
Result remove_duplicates(Session& session, const Json& params);
Result text_to_columns(Session& session, const Json& params);

}  // namespace cellwright_engine::cmd::data
