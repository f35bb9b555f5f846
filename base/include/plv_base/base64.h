#pragma once
// Standard Base64 (RFC 4648's alphabet, "=" padding).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plv_base::base64 {

std::string encode(std::span<const std::uint8_t> bytes);
std::string encode(std::string_view bytes);

// Blanks, tabs, line feeds, form feeds, carriage returns and "=" are skipped
// wherever they stand; any other character outside the alphabet fails the
// whole decoding. Leftover bits that do not make a whole byte are dropped.
std::optional<std::vector<std::uint8_t>> decode(std::string_view text);

}  // namespace plv_base::base64
