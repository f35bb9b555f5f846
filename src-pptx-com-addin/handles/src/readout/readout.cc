#include <cmath>
#include <cstdio>

#include "plv_pptx_handles/readout.h"

namespace plv_pptx_handles::readout {

std::string whole(double value) {
  // + 0.0 turns a negative zero into zero, which prints without a sign.
  const double n = std::floor(value + 0.5) + 0.0;
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.0f", n);
  return buffer;
}

std::string signed_whole(double value) {
  std::string out = whole(value);
  if (std::floor(value + 0.5) > 0) out.insert(out.begin(), '+');
  return out;
}

std::string size(std::string_view unit, double value) { return whole(value) + " " + std::string(unit); }

}  // namespace plv_pptx_handles::readout
