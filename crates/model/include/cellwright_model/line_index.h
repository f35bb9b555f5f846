#pragma once
// Sizes, start offsets and hit tests of rows and columns. Offsets run from the top of the
// first row (left of the first column) in the unit of the sizes, without zoom.

#include <cstdint>
#include <map>
#include <vector>

#include "cellwright_model/features.h"

namespace cellwright_model::sheet {

// A sheet's row or column records, keyed by line number.
using LineMap = std::map<std::uint32_t, features::LineInfo>;

// 0 for a hidden line, else the record's size, else the default.
double effective_size(const features::LineInfo& info, double default_size);

// The offset at which `line` begins.
double line_start(const LineMap& lines, std::uint32_t line, double default_size);
// The same with every line shown: where an object that moves and sizes with its cells is laid
// out, so that it keeps its cells when lines under it are hidden and shown again.
double full_line_start(const LineMap& lines, std::uint32_t line, double default_size);

// The line found at `offset` with one walk over the records; same answers as LineIndex::at.
std::uint32_t line_at(const LineMap& lines, std::uint32_t count, double offset, double default_size);

// One axis of an object that moves and sizes with its cells, over lines some of which are
// hidden. The object is laid out as if every line showed, from `offset` into line `first` for
// `size` units; each edge then falls into its line at its offset there, or onto the start of
// a hidden line, which takes no room. So the object loses what the hidden lines it covers
// take, and keeps no size when it covers hidden lines only, as in Excel.
struct CellBoundSpan {
  std::uint32_t from_line = 0, to_line = 0;
  double from_offset = 0, to_offset = 0;  // into the line; 0 on a hidden line
  double to_full_offset = 0;              // the far edge's offset into `to_line`, shown or not
  bool touches_hidden = false;            // a line it covers is hidden
  bool all_hidden = false;                // every line it covers is hidden
};
// Lines past `count` are not walked, nor more than 100,000 of them: an object over more is
// taken as covering no hidden line.
CellBoundSpan cell_bound_span(const LineMap& lines, double default_size, std::uint32_t count,
                              std::uint32_t first, double offset, double size);

// A prefix list of the records, built once and queried by binary search.
class LineIndex {
 public:
  struct Entry {
    double start = 0;
    std::uint32_t line = 0;
    double size = 0;
  };

  LineIndex(const LineMap& lines, std::uint32_t count, float default_size);

  std::uint32_t at(double offset) const;
  double start(std::uint32_t line) const;

  const std::vector<Entry>& entries() const { return entries_; }
  double default_size() const { return default_; }
  std::uint32_t count() const { return count_; }

 private:
  std::vector<Entry> entries_;
  double default_ = 0;
  std::uint32_t count_ = 0;
};

}  // namespace cellwright_model::sheet
