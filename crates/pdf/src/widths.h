#pragma once
// The widths of the printable ASCII characters of the four proportional standard
// fonts, as their published font metrics give them (generated into widths.cc).

#include <array>
#include <cstdint>

namespace cellwright_pdf::metrics {

extern const std::array<std::uint16_t, 95> kHelvetica;
extern const std::array<std::uint16_t, 95> kHelveticaBold;
extern const std::array<std::uint16_t, 95> kTimesRoman;
extern const std::array<std::uint16_t, 95> kTimesBold;

}  // namespace cellwright_pdf::metrics
