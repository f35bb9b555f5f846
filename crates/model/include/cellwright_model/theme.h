#pragma once
// The workbook theme: twelve colours in the theme-colour index order of spreadsheet files
// (light 1, dark 1, light 2, dark 2, accents 1 to 6, hyperlink, followed hyperlink) and fonts.

#include <array>
#include <cstdint>
#include <string>

namespace cellwright_model::style {

struct Theme {
  std::string name = "Wright";
  std::array<std::uint32_t, 12> colors = {0xFFFFFF, 0x000000, 0xE8E8E8, 0x0E2841,
                                          0x156082, 0xE97132, 0x196B24, 0x0F9ED5,
                                          0xA02B93, 0x4EA72E, 0x467886, 0x96607D};
  std::string major_font = "Calibri";
  std::string minor_font = "Calibri";

  static Theme default_theme() { return Theme(); }
  friend bool operator==(const Theme&, const Theme&) = default;
};

}  // namespace cellwright_model::style
