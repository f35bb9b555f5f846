#pragma once
// Trend lines: least-squares fits of a series, their evaluation, and the equation, R² and
// legend texts a reader sees.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cellwright_chart/data.h"
#include "cellwright_model/features.h"

namespace cellwright_chart::trend {

using Kind = cellwright_model::features::TrendlineKind;

class TrendFit {
 public:
  std::optional<double> r2;
  std::vector<double> coefficients;  // in the transformed x, constant first
  std::vector<double> scaled;        // in u = (x′ − centre) / scale
  Kind::Type kind = Kind::Type::Linear;
  double centre = 0;
  double scale = 1;

  std::optional<double> eval(double x) const;
  std::string equation() const;
  std::string r_squared() const;
};

// No fit for moving averages, too few points or a degenerate system.
std::optional<TrendFit> fit_trendline(const TrendlineData& trendline,
                                      const std::vector<std::pair<double, double>>& points);
std::vector<std::pair<double, double>> moving_average(
    const std::vector<std::pair<double, double>>& points, std::uint32_t period);

std::string terms(const std::vector<std::pair<double, std::string>>& list);
std::string num_text(double v);
std::string trim_zeros(std::string_view t);
std::string auto_name(const Kind& kind, std::string_view series_name);

}  // namespace cellwright_chart::trend
