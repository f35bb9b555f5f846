#pragma once
// File keywords of fills and border lines, in the order of the model's enumerations after
// None; the styles reader and writer share them.

#include <string_view>

namespace cellwright_xlsx::styles::keywords {

inline constexpr std::string_view kPatterns[] = {
    "solid",           "mediumGray",    "darkGray",  "lightGray", "gray125",   "gray0625",
    "darkHorizontal",  "darkVertical",  "darkDown",  "darkUp",    "darkGrid",  "darkTrellis",
    "lightHorizontal", "lightVertical", "lightDown", "lightUp",   "lightGrid", "lightTrellis"};
inline constexpr std::string_view kBorderStyles[] = {
    "thin",        "medium",       "thick",   "dashed",        "dotted",     "double",
    "hair",        "mediumDashed", "dashDot", "mediumDashDot", "dashDotDot", "mediumDashDotDot",
    "slantDashDot"};

}  // namespace cellwright_xlsx::styles::keywords
