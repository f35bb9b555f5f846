#pragma once

#include <string_view>

#include "cellwright_numfmt/number_format.h"

namespace cellwright_numfmt::parse_cache {

// NumberFormat::parse through the calling thread's cache of at most 64
// parsed codes (compared exactly). Codes longer than 256 bytes, and calls
// made while the cache is busy further up the same thread or already gone at
// thread exit, parse without it.
NumberFormat get(std::string_view code);

}  // namespace cellwright_numfmt::parse_cache
