// Small readings of the scene and the document that the menu targets, the
// selection and the scene facts share: finding an element, the series of an
// area part, the attributes a tick label carries, a mekko column's total,
// a formatted label read back as a number, a break's id, and an attribute
// or CSS property inside a label's markup.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_scene/scene.h"
#include "plv_pptx_ui_model/menus/context.h"

namespace plv_pptx_ui::menu_model {

// A number as every number attribute of the menu targets writes it: a whole
// number below 1e15 as an integer, others in the shortest digits without an
// exponent; "NaN", "inf", "-inf".
std::string number_text(double x);

// An element's text without line feeds; empty without text.
std::string text_of(const plv_pptx_scene::Element& element);

// "data-value-original", "data-axis-position" and "data-label-index" of a
// tick label.
plv_pptx_ui_model::menus::AttrMap label_attrs(const plv_json::Value& document,
                                              const plv_pptx_scene::Element& element);

// The element of an id: by the id itself, else the first part of a break
// named by its number ("axisBreak-3"), else a shaded region's body.
const plv_pptx_scene::Element* find_element(const plv_pptx_scene::Scene& scene, std::string_view id);

// The series of an area part: its own, else the number after the first "-"
// of its id ("areaLine-2-x" and "area-2" give 2), else 0.
std::uint32_t area_series(const plv_pptx_scene::Element& element);

// The first tick label of a side (elements without a side never match).
const plv_pptx_scene::Element* first_label(const std::vector<plv_pptx_scene::Element>& elements,
                                           std::string_view side);

// The sum of a column's numeric cells over the series rows, as number text;
// none without such a cell.
std::optional<std::string> column_total(const plv_json::Value& document, std::uint32_t column);

// A formatted label read back: prefix and postfix cut, thousands separators
// removed, trimmed, read as a plain decimal number.
std::optional<double> unformatted(std::string_view text, const plv_json::Value* number_format);
// Text trimmed of white space and read as a plain decimal number (optional
// sign, fraction, exponent; "inf", "infinity" and "nan" in any case).
std::optional<double> decimal_reading(std::string_view text);

// The id of the break an "axisBreak-{n}-..." element draws: member n of the
// breaks of the chart's primary value axis.
std::optional<std::string> break_id(const plv_json::Value& document, std::string_view id);

// The value of `name="..."` anywhere in the markup (unterminated: to the end).
std::optional<std::string_view> attr_in(std::string_view html, std::string_view name);
// The first non-empty value of a CSS property in the markup's style attributes.
std::optional<std::string_view> style_in(std::string_view html, std::string_view property);

}  // namespace plv_pptx_ui::menu_model
