#pragma once
// A small log sink: warnings with the module they come from. By default they go to standard
// error; a program or a test can take them instead.

#include <functional>
#include <string_view>

namespace cellwright_engine::log {

using Sink = std::function<void(std::string_view target, std::string_view message)>;

void warn(std::string_view target, std::string_view message);
// Installs a sink (an empty one restores standard error) and gives back the one before.
Sink set_sink(Sink sink);

}  // namespace cellwright_engine::log
