#pragma once

#include <compare>
#include <string>
#include <string_view>

#include "cellwright_core/value.h"

namespace cellwright_core::value {

// Total comparison of two values: numbers with 15-digit tolerance, texts
// ignoring case, blank as 0 / "" / FALSE, otherwise by kind rank
// (Number < Text < Bool < Error < Empty < Array).
std::weak_ordering compare(const Value& a, const Value& b);

// Number order with 15-significant-digit tolerance (0.1 + 0.2 equals 0.3);
// NaN compares equal to everything.
std::weak_ordering compare_numbers(double a, double b);

// Case-insensitive text order: code points after full Unicode lower-casing of
// each character, no locale rules.
std::weak_ordering compare_text(std::string_view a, std::string_view b);
// Keys for hashing under those orders: two finite numbers compare equal
// exactly when their number keys are equal, two texts exactly when their
// text keys are equal.
double number_key(double x);
std::u32string text_key(std::string_view s);

// The order of sorting and sorted lookups: blanks last, errors equal to each
// other, otherwise compare().
std::weak_ordering sort_compare(const Value& a, const Value& b);

}  // namespace cellwright_core::value
