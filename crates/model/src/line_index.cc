/*
 * Converts between line numbers and distances for lines that share a default size, with a map
 * holding the exceptions. The free functions walk the map from its lowest key and carry a running
 * distance, so they rely on ascending keys. LineIndex does that walk once, keeps the start of each
 * listed line and then answers by binary search; it holds copies of the numbers, so a changed map
 * needs a new index. In line_start, line_at and LineIndex a hidden line takes no room, while
 * full_line_start and cell_bound_span count it at its full size.
 */
#include "cellwright_model/line_index.h"

#include <algorithm>
#include <cmath>

namespace cellwright_model::sheet {
namespace {

// Without the zero case, count - 1 would wrap to the largest 32-bit number.
std::uint32_t last_line(std::uint32_t count) { return count == 0 ? 0 : count - 1; }

// `from` plus the whole number of default sizes between `reached` and `offset`, limited to the
// last line. The quotient is limited before converting so that huge offsets stay defined.
std::uint32_t advance_by_defaults(std::uint64_t from, double reached, double offset, double def,
                                  std::uint32_t count) {
  const double steps = std::floor((offset - reached) / def);
  const double target = static_cast<double>(from) + (steps > 0 ? steps : 0.0);
  // An infinite offset and a count of 0 both end here, since neither gives a target below count.
  if (!(target < static_cast<double>(count))) return last_line(count);
  return static_cast<std::uint32_t>(target);
}

}  // namespace

CellBoundSpan cell_bound_span(const LineMap& lines, double def, std::uint32_t count,
                              std::uint32_t first, double offset, double size) {
  CellBoundSpan out;
  // Bounds the walk; an object whose end isn't reached within this many lines gets the default
  // span at the bottom.
  constexpr std::uint32_t kMaxLines = 100000;
  const std::uint32_t last = last_line(count);
  const double start = offset, end = offset + std::max(size, 0.0);
  double at = 0;  // where line k begins, counted from the beginning of line `first`
  bool have_from = false, shown_any = false;
  std::uint32_t k = std::min(first, last);
  for (std::uint32_t n = 0; n < kMaxLines; ++n, ++k) {
    const auto it = lines.find(k);
    const bool hidden = it != lines.end() && it->second.hidden;
    const double h =
        it != lines.end() && it->second.size ? std::max<double>(*it->second.size, 0) : def;
    const bool final = k == last;
    // A line the object covers, or the one line an object of no size stands on.
    const bool covered = start < end ? at < end && at + h > start
                                     : start >= at && (start < at + h || final);
    if (covered) (hidden ? out.touches_hidden : shown_any) = true;
    // The comparison is strict, so a start exactly on the border of two lines belongs to the later
    // one. The last line takes whatever lies beyond it, so an offset there can exceed the line's
    // size.
    if (!have_from && (start < at + h || final)) {
      out.from_line = k;
      out.from_offset = hidden ? 0 : start - at;
      have_from = true;
    }
    if (end < at + h || final) {
      out.to_line = k;
      out.to_offset = hidden ? 0 : end - at;
      out.to_full_offset = end - at;
      out.all_hidden = out.touches_hidden && !shown_any;
      return out;
    }
    at += h;
  }
  return CellBoundSpan{};
}

// Hidden wins over a stored size, so a line hidden at size 30 measures 0.
double effective_size(const features::LineInfo& info, double default_size) {
  if (info.hidden) return 0.0;
  if (info.size) return static_cast<double>(*info.size);
  return default_size;
}

double line_start(const LineMap& lines, std::uint32_t line, double def) {
  double sum = static_cast<double>(line) * def;
  for (auto it = lines.begin(); it != lines.end() && it->first < line; ++it) {
    sum += effective_size(it->second, def) - def;
  }
  return sum;
}

double full_line_start(const LineMap& lines, std::uint32_t line, double def) {
  double sum = static_cast<double>(line) * def;
  for (auto it = lines.begin(); it != lines.end() && it->first < line; ++it) {
    if (it->second.size) sum += std::max<double>(*it->second.size, 0) - def;
  }
  return sum;
}

// Alternates between a gap of default lines and the listed line after it, until the offset falls
// inside one of them.
std::uint32_t line_at(const LineMap& lines, std::uint32_t count, double offset, double def) {
  if (!(offset > 0.0)) return 0;  // NaN too
  double running = 0.0;
  std::uint64_t next = 0;
  for (const auto& [line, info] : lines) {
    const double gap_end = running + def * static_cast<double>(line - next);
    if (offset < gap_end) {
      if (!(def > 0.0)) return std::min<std::uint64_t>(last_line(count), next);
      return advance_by_defaults(next, running, offset, def, count);
    }
    running = gap_end + effective_size(info, def);
    // A hidden line leaves running at gap_end, so this test fails for it and the offset goes to a
    // later line.
    if (offset < running) return std::min(last_line(count), line);
    // Widened first, so that the largest line number plus one doesn't wrap to 0.
    next = static_cast<std::uint64_t>(line) + 1;
  }
  if (!(def > 0.0)) return static_cast<std::uint32_t>(std::min<std::uint64_t>(last_line(count), next));
  return advance_by_defaults(next, running, offset, def, count);
}

LineIndex::LineIndex(const LineMap& lines, std::uint32_t count, float default_size)
    : default_(static_cast<double>(default_size)), count_(count) {
  entries_.reserve(lines.size());
  double running = 0.0;
  std::uint64_t next = 0;
  for (const auto& [line, info] : lines) {
    // at() searches by start and start() by line, so the entries must ascend in both. Map order
    // gives the lines; sizes of zero or more give the starts.
    const double start = running + default_ * static_cast<double>(line - next);
    const double size = effective_size(info, default_);
    entries_.push_back(Entry{start, line, size});
    running = start + size;
    next = static_cast<std::uint64_t>(line) + 1;
  }
}

std::uint32_t LineIndex::at(double offset) const {
  if (!(offset > 0.0)) return 0;
  // Entries beginning at or before the offset.
  auto it = std::upper_bound(entries_.begin(), entries_.end(), offset,
                             [](double o, const Entry& e) { return o < e.start; });
  std::uint64_t line = 0;
  double reached = 0.0;
  if (it != entries_.begin()) {
    // When a hidden line and the listed line right after it share a start, this is the later of
    // the two, so the hidden one isn't picked.
    const Entry& e = *(it - 1);
    if (offset < e.start + e.size) return std::min(e.line, last_line(count_));
    line = static_cast<std::uint64_t>(e.line) + 1;
    reached = e.start + e.size;
  }
  if (!(default_ > 0.0)) return static_cast<std::uint32_t>(std::min<std::uint64_t>(line, last_line(count_)));
  return advance_by_defaults(line, reached, offset, default_, count_);
}

double LineIndex::start(std::uint32_t line) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), line,
                             [](const Entry& e, std::uint32_t l) { return e.line < l; });
  if (it != entries_.end() && it->line == line) return it->start;
  if (it != entries_.begin()) {
    const Entry& e = *(it - 1);
    return e.start + e.size + default_ * static_cast<double>(line - e.line - 1);
  }
  return default_ * static_cast<double>(line);
}

}  // namespace cellwright_model::sheet
