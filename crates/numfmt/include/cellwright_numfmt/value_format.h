#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "cellwright_core/cell_error.h"
#include "cellwright_core/value.h"
#include "cellwright_numfmt/formatted.h"
#include "cellwright_numfmt/number_format.h"
#include "plv_base/result.h"

namespace cellwright_numfmt {

// A cell value shown through a format: empty cells, booleans and errors as
// their texts, numbers and texts through the format (an infinite or NaN
// number as "#NUM!"), an array through its first element.
Formatted format_value(const cellwright_core::value::Value& value, const NumberFormat& format,
                       bool date_system_1904);

// The TEXT worksheet function: the text of `value` through `format_code`, or
// the spreadsheet error it gives.
plv_base::Result<std::string, cellwright_core::value::CellError> text_function(
    const cellwright_core::value::Value& value, std::string_view format_code,
    bool date_system_1904);

}  // namespace cellwright_numfmt
