#pragma once
// The styles part read into complete model styles: one per cell format and per differential
// format, the named cell styles, the indexed palette and the custom number formats.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cellwright_model/style.h"
#include "cellwright_xlsx/xml.h"

namespace cellwright_xlsx::styles {

using cellwright_model::style::Color;
using cellwright_model::style::Style;

struct StylesIn {
  std::vector<Style> xf_styles;
  std::vector<Style> dxf_styles;
  std::vector<std::uint32_t> palette;
  std::vector<std::pair<std::string, Style>> cell_styles;
  std::map<std::uint32_t, std::string> custom_formats;
};

// The 64 colours of the default indexed palette.
const std::vector<std::uint32_t>& default_palette();

StylesIn read_styles(const xml::El& root, const std::vector<bool>& checkbox_flags);
Color read_color(const xml::El& el, const std::vector<std::uint32_t>& palette);
cellwright_model::style::Font read_font(const xml::El& el,
                                        const std::vector<std::uint32_t>& palette);
cellwright_model::style::Fill read_fill(const xml::El& el,
                                        const std::vector<std::uint32_t>& palette,
                                        bool differential);
cellwright_model::style::Borders read_border(const xml::El& el,
                                             const std::vector<std::uint32_t>& palette);
cellwright_model::style::Alignment read_alignment(const xml::El& el);
cellwright_model::style::Protection read_protection(const xml::El& el);
std::string num_fmt_code(std::uint32_t id, const std::map<std::uint32_t, std::string>& custom);
bool bool_prop(const xml::El& parent, std::string_view name);

}  // namespace cellwright_xlsx::styles
