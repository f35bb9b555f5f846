#pragma once

// JSON forms of the shared spreadsheet types, as the native workbook format and
// every JSON exchange of cell values write them. Kept out of the type headers
// so that only JSON users pay for the JSON library.
//
// Writers return ordered JSON so that members come out in the documented
// order ({"t","v"}, {"rows","cols","data"}, {"row","col"}, {"start","end"}).
// Readers accept either JSON flavour and report bad input as a message.

#include <nlohmann/json.hpp>

#include <string>
#include <variant>

#include "cellwright_core/cell_error.h"
#include "cellwright_core/cell_ref.h"
#include "cellwright_core/date_system.h"
#include "cellwright_core/range_ref.h"
#include "cellwright_core/value.h"

namespace cellwright_core::json_forms {

// A read value or the reason the input was refused.
template <class T>
using Read = std::variant<T, std::string>;

// Arrays nested inside arrays deeper than this are refused.
inline constexpr int kMaxArrayDepth = 8;

nlohmann::ordered_json to_json(value::CellError e);  // "Div0"
// {"t":"Number","v":1.5}; a non-finite number (which JSON cannot hold) is
// written as the #NUM! error, what the spreadsheet shows for it.
nlohmann::ordered_json to_json(const value::Value& v);
nlohmann::ordered_json to_json(const value::Array& a);
nlohmann::ordered_json to_json(addr::CellRef c);
nlohmann::ordered_json to_json(const addr::RangeRef& r);
nlohmann::ordered_json to_json(date::DateSystem sys);

// CellError: the variant name as a string, or an object whose only key is the
// variant name; any other name is an unknown variant.
Read<value::CellError> cell_error_from_json(const nlohmann::json& j);
Read<value::CellError> cell_error_from_json(const nlohmann::ordered_json& j);
Read<value::Value> value_from_json(const nlohmann::json& j);
Read<value::Value> value_from_json(const nlohmann::ordered_json& j);
// rows * cols must equal the number of elements, and both be at least 1.
Read<value::Array> array_from_json(const nlohmann::json& j);
Read<value::Array> array_from_json(const nlohmann::ordered_json& j);
// Rows and columns must lie on the sheet.
Read<addr::CellRef> cell_ref_from_json(const nlohmann::json& j);
Read<addr::CellRef> cell_ref_from_json(const nlohmann::ordered_json& j);
Read<addr::RangeRef> range_ref_from_json(const nlohmann::json& j);
Read<addr::RangeRef> range_ref_from_json(const nlohmann::ordered_json& j);
Read<date::DateSystem> date_system_from_json(const nlohmann::json& j);
Read<date::DateSystem> date_system_from_json(const nlohmann::ordered_json& j);

}  // namespace cellwright_core::json_forms
