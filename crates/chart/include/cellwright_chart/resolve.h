#pragma once
// Resolving a sheet chart's texts (values, names, categories, bubble sizes) against the live
// workbook into plain data. Pure: nothing is written, and the result depends only on the
// workbook, so a consumer may keep it while the document's revision stays the same.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cellwright_chart/data.h"
#include "cellwright_core/range_ref.h"
#include "cellwright_core/value.h"
#include "cellwright_model/features.h"
#include "cellwright_model/theme.h"
#include "cellwright_model/workbook.h"

namespace cellwright_chart::resolve {

using cellwright_core::value::Value;
using cellwright_model::workbook::Workbook;

inline constexpr std::size_t kMaxSeries = 255;
inline constexpr std::size_t kMaxValues = 100000;
inline constexpr std::size_t kMaxTrendlines = 16;

// `sheet` holds the chart; unqualified references are read there.
ChartData resolve(const Workbook& workbook, std::size_t sheet,
                  const cellwright_model::features::Chart& chart);

// A plain reference, optionally sheet-qualified: the sheet it names and its range.
std::optional<std::pair<std::size_t, cellwright_core::addr::RangeRef>> parse_ref(
    const Workbook& workbook, std::size_t sheet, std::string_view text);

// The values of a list text: a parenthesised, comma-separated list of parts (nested up to four
// deep), or one formula; at most 100,000 values.
std::vector<Value> eval_list_in(const Workbook& workbook, std::size_t sheet, std::string_view text,
                                int depth = 0);
std::vector<std::optional<double>> nums(const Workbook& workbook, std::size_t sheet,
                                        std::string_view text);

std::string value_text(const Value& value);
// Palette colour i: accent (i mod 6) with a tint that changes every six colours.
Rgba series_color(const cellwright_model::style::Theme& theme, std::size_t i);

// A number when the value is a finite number.
std::optional<double> number_of(const Value& value);

}  // namespace cellwright_chart::resolve
