// The overlay's op drawing: the helper's "o" lines turned into drawing on a
// canvas. The bridge only draws; every decision came with the lines.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plvmac/canvas.h"

namespace plvmac {

// The "o" lines of an answer, in order. State lines that the answer applier
// reads from the whole answer are dropped; every other non-empty line goes,
// with a line feed, to `rest` when given.
std::vector<std::string> ops_of(const std::string& answer, std::string* rest = nullptr);

// Draws the ops in order; how many were of a known kind with enough fields.
long draw_ops(Canvas& canvas, const std::vector<std::string>& ops);

// Per kind: total milliseconds and number of ops drawn since the last take.
std::map<std::string, std::pair<double, long>> take_kind_ms();

// A colour text "r,g,b,a" (each 0 to 1); none for anything else.
std::optional<Colour> rgba(const std::string& text);

// The font of a text op: the interface font stands for "Segoe UI" and any
// family the system lacks.
Font op_font(const std::string& family, int weight, double size);

// Decoded images kept (by size and pixel text) before the cache is dropped whole.
inline constexpr std::size_t kImageCacheSize = 64;
std::size_t image_cache_size();

}  // namespace plvmac
