#include "cellwright_model/line_index.h"

#include <algorithm>
#include <cmath>

namespace cellwright_model::sheet {
namespace {

std::uint32_t last_line(std::uint32_t count) { return count == 0 ? 0 : count - 1; }

// `from` plus the whole number of default sizes between `reached` and `offset`, limited to the
// last line. The quotient is limited before converting so that huge offsets stay defined.
std::uint32_t advance_by_defaults(std::uint64_t from, double reached, double offset, double def,
                                  std::uint32_t count) {
  const double steps = std::floor((offset - reached) / def);
  const double target = static_cast<double>(from) + (steps > 0 ? steps : 0.0);
  if (!(target < static_cast<double>(count))) return last_line(count);
  return static_cast<std::uint32_t>(target);
}

}  // namespace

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
    if (offset < running) return std::min(last_line(count), line);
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
