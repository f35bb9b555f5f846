/*
 * Computes the outer size of a label shape from its measured text lines, and spreads category
 * bands evenly over a length. sizes_of reduces annotation parts to the three measures pill needs;
 * pill pads the stacked lines and then widens the shape until the corners of every line fit inside
 * its outline. Neither step keeps any state.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "plv_pptx_engine/level_arrows/level_arrows.h"

namespace plv_pptx_engine::level_arrows {
namespace {

// Rounds to one decimal, halves up.
double r1(double x) { return std::floor(x * 10 + 0.5) / 10; }

}  // namespace

std::vector<PartSize> sizes_of(const std::vector<annotations::Part>& parts) {
  std::vector<PartSize> out;
  out.reserve(parts.size());
  for (const auto& p : parts) out.push_back(PartSize{p.pixel_size, p.width, p.height});
  return out;
}

std::pair<double, double> pill(const std::vector<PartSize>& parts, std::string_view shape) {
  const std::size_t n = parts.size();
  double W = 0;
  double S = 0;
  // Starts with one unit for each gap between lines. The walk down the lines further below
  // advances by height + 1 and must use the same gap.
  double T = n == 0 ? 0.0 : static_cast<double>(n - 1);
  for (const auto& p : parts) {
    W = std::max(W, p.width);
    S = std::max(S, p.size);
    T += p.height;
  }
  // Base measure for the padding, at least 10. At 10, g is 1.8 and q is 3, both from their lower
  // limits.
  const double K = n == 0 ? 10.0 : std::max({T / static_cast<double>(n), S, 10.0});
  double g = std::max(r1(K * 0.12), 1.8);
  double q = std::max(r1(K * 0.22), 3.0);
  auto by_n = [n](double three, double two, double one) {
    return n >= 3 ? three : (n == 2 ? two : one);
  };

  double H = 0;
  double Wd = 0;
  double L = 0;
  if (shape == "circle") {
    g += 0.35;
    H = T + 2 * by_n(g + 2.2, g + 1.3, g) + K * by_n(0.08, 0.05, 0.02);
    Wd = W + 2 * std::max(q + 0.4, 3.5);
    L = n < 2 ? 1.06 : 1.14;
  } else if (shape == "none") {
    q = std::max(q - 1, 2.0);
    H = T + 2 * (by_n(1.4, 0.8, 0) + std::max(g - 0.5, 2.0));
    Wd = W + 2 * q;
    // Without an outline there is nothing for the line corners to run into, so the reach step is
    // skipped.
    return {Wd, H};
  } else if (shape == "pill") {
    g += 0.2;
    q += 1;
    H = by_n(0.8, 0.4, 0) + T + 2 * by_n(g + 1.9, g + 1.1, g);
    Wd = W + 2 * q;
    L = 1.05;
  } else {
    H = T + 2 * (by_n(1.6, 0.9, 0) + g);
    Wd = W + 2 * q;
  }

  // How far each line reaches from the label centre.
  std::vector<std::pair<double, double>> reach;
  reach.reserve(n);
  double y = -T / 2;
  for (const auto& p : parts) {
    const double d = std::max(p.size * 0.2, 2.0);
    const double rx = p.width / 2 + d;
    const double ry = d + std::min(p.height / 2, p.size / 2) + std::abs(y + p.height / 2);
    reach.emplace_back(rx, ry);
    y += p.height + 1;
  }

  if (shape == "pill") {
    double R = H / 2;
    // R has to be final before the next loop, which measures against it.
    for (const auto& [rx, ry] : reach) R = std::max(R, ry + 0.5);
    double half = std::max(Wd / 2, R);
    for (const auto& [rx, ry] : reach) {
      // At height ry a round end has curved inwards by R - sqrt(R² - ry²). With R = 10 and ry = 6
      // that is 2, so a line reaching 20 needs a half width of 22.
      half = std::max(half, R + rx - std::sqrt(std::max(R * R - ry * ry, 0.0)));
    }
    return {std::max(2 * half, L * 2 * R), 2 * R};
  }
  if (shape == "circle") {
    double Ry = H / 2;
    // Keeps ry / Ry at or below 0.85, so the square root below stays well above zero.
    for (const auto& [rx, ry] : reach) Ry = std::max(Ry, ry / 0.85);
    double half = Wd / 2;
    for (const auto& [rx, ry] : reach) {
      const double t = ry / Ry;
      half = std::max(half, rx / std::sqrt(1 - t * t));
    }
    return {std::max(2 * half, L * 2 * Ry), 2 * Ry};
  }
  double width = Wd;
  double height = H;
  for (const auto& [rx, ry] : reach) {
    width = std::max(width, 2 * rx);
    height = std::max(height, 2 * ry);
  }
  return {width, height};
}

// Returns the start of each band and their common width, with equal space at both ends. Two bands
// over 0 to 100 with padding 0.5 have a step of 40, start at 20 and 60 and are 20 wide. The lower
// limit of 1 avoids a division by zero when the count and padding are both 0.
std::pair<std::vector<double>, double> padded_band(std::size_t count, double from, double to,
                                                   double padding) {
  const double c = static_cast<double>(count);
  const double step = (to - from) / std::max(c + padding, 1.0);
  const double first = from + ((to - from) - (c - padding) * step) / 2;
  std::vector<double> starts;
  starts.reserve(count);
  for (std::size_t i = 0; i < count; ++i) starts.push_back(first + static_cast<double>(i) * step);
  return {std::move(starts), (1 - padding) * step};
}

}  // namespace plv_pptx_engine::level_arrows
