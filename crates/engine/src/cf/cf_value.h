#pragma once
// Conditional-format records as in-memory JSON values, for the data-sheet layout templates,
// which copy a template area's rules into such a value and read them back (not built yet).
// The shapes and required keys are those of the workbook file; messages carry no position.

#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "cellwright_core/json.h"
#include "cellwright_model/features.h"

namespace cellwright_engine::cf_value {

using cellwright_model::features::CondFormat;

// The record as an object whose keys stand in byte order (priority, ranges, rule,
// stop_if_true).
nlohmann::json to_value(const CondFormat& record);
// The record from an object or a four-element array, or the reading error.
std::variant<CondFormat, cellwright_core::json::Error> cond_format_from_value(
    const nlohmann::json& value);

}  // namespace cellwright_engine::cf_value
