#pragma once
// Whether a typed or pasted text is a number, and which one. People write numbers with
// currency symbols and codes, percent signs, signs in front, behind or in parentheses,
// thousands separators of several kinds and magnitude words ("1.5k", "2 Mln"); anything
// else stays text. Whether "1.234" is one point two three four or twelve hundred and
// thirty-four is the culture's call: the sheet's for typed text, and for a pasted block
// one culture per column, voted by the block's own cells.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plv_pptx_datasheet::number {

enum class Culture : unsigned char { DecimalPoint, DecimalComma };

// "," (trimmed) is a decimal comma; anything else, the empty text included, a point.
Culture culture_from_decimal_separator(std::string_view text);

// What is left of a number text once signs, currency, percent and magnitude are gone:
// `core` holds only ASCII digits, "." and ",".
struct SplitNumber {
  std::string core;
  std::int32_t exponent = 0;  // 0, 3, 6, 9 or 12
  bool negative = false;
};
std::optional<SplitNumber> split_affixes(std::string_view text);

enum class SeparatorRole : unsigned char { Decimal, Group, Absent };
// (role of ".", role of ","), or nothing when the core cannot be a number.
std::optional<std::pair<SeparatorRole, SeparatorRole>> separator_roles(std::string_view core,
                                                                       Culture culture);

// The number the text stands for; nothing when it is not one (or not finite).
std::optional<double> parse_number_text(std::string_view text, Culture culture);

// One culture per column of a pasted block (as wide as its longest row).
std::vector<Culture> detect_column_cultures(const std::vector<std::vector<std::string>>& rows,
                                            Culture culture);

}  // namespace plv_pptx_datasheet::number
