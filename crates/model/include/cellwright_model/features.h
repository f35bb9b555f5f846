#pragma once
// Records of sheet features that the workbook model stores, copies and frees. The model reads
// only the fields declared here; the JSON workbook format owns their full shape and adds the
// remaining fields of each record as it grows.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "cellwright_core/range_ref.h"
#include "cellwright_model/color.h"
#include "cellwright_model/style.h"

namespace cellwright_model::features {

using cellwright_core::addr::RangeRef;

// One row or column that differs from the default.
struct LineInfo {
  std::optional<float> size;  // the line's own height or width
  bool hidden = false;
  std::uint8_t outline = 0;
  bool collapsed = false;
  std::optional<style::StyleId> style;  // style of the line's cells that are not stored
  bool custom = false;
  friend bool operator==(const LineInfo&, const LineInfo&) = default;
};

// A filter condition: an operator such as ">" or "contains" and its operand.
struct FilterCondition {
  std::string op;
  std::string operand;
  friend bool operator==(const FilterCondition&, const FilterCondition&) = default;
};

struct FilterCriterion {
  struct Values {
    std::vector<std::string> values;
    bool blanks = false;
    friend bool operator==(const Values&, const Values&) = default;
  };
  struct Custom {
    FilterCondition a;
    std::optional<FilterCondition> b;
    bool and_ = false;
    friend bool operator==(const Custom&, const Custom&) = default;
  };
  struct Top10 {
    bool bottom = false;
    bool percent = false;
    std::uint32_t count = 0;
    friend bool operator==(const Top10&, const Top10&) = default;
  };
  struct AboveAverage {
    bool above = true;
    friend bool operator==(const AboveAverage&, const AboveAverage&) = default;
  };
  struct FillColor {
    style::Color color;
    friend bool operator==(const FillColor&, const FillColor&) = default;
  };
  struct FontColor {
    style::Color color;
    friend bool operator==(const FontColor&, const FontColor&) = default;
  };
  struct Icon {
    std::string set;
    std::optional<std::uint32_t> id;
    friend bool operator==(const Icon&, const Icon&) = default;
  };
  std::variant<Values, Custom, Top10, AboveAverage, FillColor, FontColor, Icon> kind;
  friend bool operator==(const FilterCriterion&, const FilterCriterion&) = default;
};

// Criteria keyed by the column offset inside the filtered range (0 is its first column).
using Criteria = std::vector<std::pair<std::uint32_t, FilterCriterion>>;

struct AutoFilter {
  RangeRef range;  // the first row is the header row
  Criteria criteria;
  friend bool operator==(const AutoFilter&, const AutoFilter&) = default;
};

struct Table {
  std::uint32_t id = 0;
  std::string name;
  RangeRef range;  // header and totals rows included
  bool header_row = false;
  bool totals_row = false;
  bool filter_button = false;
  Criteria filter;  // empty when the table is not filtered
  std::vector<std::string> columns;  // column names, left to right
  // Position of the column of that name (ASCII case folded); none when absent.
  std::optional<std::size_t> column_index(std::string_view column) const;
  friend bool operator==(const Table&, const Table&) = default;
};

// Drawing objects: the model uses only their ids.
struct Chart {
  std::uint32_t id = 0;
  friend bool operator==(const Chart&, const Chart&) = default;
};
struct Image {
  std::uint32_t id = 0;
  friend bool operator==(const Image&, const Image&) = default;
};
struct Shape {
  std::uint32_t id = 0;
  friend bool operator==(const Shape&, const Shape&) = default;
};
struct Slicer {
  std::uint32_t id = 0;
  friend bool operator==(const Slicer&, const Slicer&) = default;
};

// Records the model only holds; their fields belong to the features that use them.
struct CondFormat {
  std::vector<RangeRef> ranges;
  friend bool operator==(const CondFormat&, const CondFormat&) = default;
};
struct Validation {
  std::vector<RangeRef> ranges;
  friend bool operator==(const Validation&, const Validation&) = default;
};
struct Comment {
  std::string author;
  std::string text;
  friend bool operator==(const Comment&, const Comment&) = default;
};
struct Hyperlink {
  std::string target;
  friend bool operator==(const Hyperlink&, const Hyperlink&) = default;
};
struct Sparkline {
  friend bool operator==(const Sparkline&, const Sparkline&) = default;
};
struct PivotTable {
  std::string name;
  friend bool operator==(const PivotTable&, const PivotTable&) = default;
};
struct SheetProtection {
  friend bool operator==(const SheetProtection&, const SheetProtection&) = default;
};
struct EditRange {
  std::string title;
  std::vector<RangeRef> ranges;
  friend bool operator==(const EditRange&, const EditRange&) = default;
};
// The default value is the page setup a new sheet starts with.
struct PrintSettings {
  friend bool operator==(const PrintSettings&, const PrintSettings&) = default;
};

}  // namespace cellwright_model::features
