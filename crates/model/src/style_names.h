/*
 * Fixes the text of each style enumerator, its position in the array being the enumerator's
 * numeric value. Moving or inserting a name therefore changes both what a value is called and what
 * a name parses to.
 */
#pragma once

#include <array>
#include <string_view>

namespace cellwright_model::style {

// The names of the style enumerations, in enumerator order: the display names
// and the native JSON format share them.
inline constexpr std::array<std::string_view, 8> kHAlign = {
    "General", "Left", "Center", "Right", "Fill", "Justify", "CenterAcross", "Distributed"};
// "Center" is at 1 here but at 2 in kHAlign, so a position has a meaning only within its own
// table.
inline constexpr std::array<std::string_view, 5> kVAlign = {"Top", "Center", "Bottom", "Justify",
                                                            "Distributed"};
// Style::hash() leaves three bits for this value, which positions 0 to 4 fit.
inline constexpr std::array<std::string_view, 5> kUnderline = {
    "None", "Single", "Double", "SingleAccounting", "DoubleAccounting"};
inline constexpr std::array<std::string_view, 3> kVertAlign = {"Baseline", "Superscript",
                                                               "Subscript"};
// A style added here also needs a weight at the same position in kBorderWeight; past the end of
// that table shared_edge() counts it as 0, like "None".
inline constexpr std::array<std::string_view, 14> kBorderStyle = {"None",
                                                                  "Thin",
                                                                  "Medium",
                                                                  "Thick",
                                                                  "Dashed",
                                                                  "Dotted",
                                                                  "Double",
                                                                  "Hair",
                                                                  "MediumDashed",
                                                                  "DashDot",
                                                                  "MediumDashDot",
                                                                  "DashDotDot",
                                                                  "MediumDashDotDot",
                                                                  "SlantDashDot"};
// The stated size has to follow the list: one too small fails to compile, one too large leaves
// empty names at the end.
inline constexpr std::array<std::string_view, 19> kPattern = {
    "None",      "Solid",    "Gray50",         "Gray75",          "Gray25",
    "Gray125",   "Gray0625", "DarkHorizontal", "DarkVertical",    "DarkDown",
    "DarkUp",    "DarkGrid", "DarkTrellis",    "LightHorizontal", "LightVertical",
    "LightDown", "LightUp",  "LightGrid",      "LightTrellis"};

}  // namespace cellwright_model::style
