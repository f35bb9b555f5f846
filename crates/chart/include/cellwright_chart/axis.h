#pragma once
// Value axes: readable bounds with a step of 1, 2 or 5 times a power of ten, their ticks,
// and the texts of ticks and data labels in the series' number format.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cellwright_numfmt/number_format.h"

namespace cellwright_chart::axis {

struct Scale {
  double min = 0, max = 1, step = 0.2;
  // min, min + step, … max: 2 to 51 values; the minimum alone for an invalid scale.
  std::vector<double> ticks() const;
  friend bool operator==(const Scale&, const Scale&) = default;
};

// At most about eight intervals; an all-positive range starts at zero unless its minimum is at
// least five sixths of its maximum (and mirrored below zero). `a` and `b` in either order.
Scale nice_scale(bool include_zero, double a, double b);

class Fmt {
 public:
  // Empty or "General" in any case is the General format.
  explicit Fmt(std::string_view code);
  // Axis labels pass the scale's step, which fixes the decimals of General; data labels none.
  std::string format(double value, std::optional<double> step = std::nullopt) const;
  bool general() const { return general_; }

 private:
  cellwright_numfmt::NumberFormat format_;
  bool general_ = true;
};

}  // namespace cellwright_chart::axis
