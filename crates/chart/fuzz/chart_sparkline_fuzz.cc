// Sparklines of fuzzed values and box sizes: every primitive inside the box.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cellwright_chart/sparkline.h"
#include "prims_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 10) return 0;
  float wh[2];
  std::memcpy(wh, data, sizeof wh);
  const auto kind = static_cast<cellwright_model::features::SparklineKind>(data[8] % 3);
  const bool markers = data[9] & 1;
  std::vector<std::optional<double>> values;
  for (std::size_t i = 10; i + 8 <= size; i += 8) {
    double v;
    std::memcpy(&v, data + i, sizeof v);
    values.push_back(data[i] % 5 ? std::optional<double>(v) : std::nullopt);
  }
  const auto prims = cellwright_chart::sparkline::render_sparkline(kind, values, {21, 96, 130, 255},
                                                                   markers, wh[0], wh[1]);
  if (!prims.empty() && !cellwright_chart::tools::outside_box(prims, wh[0], wh[1]).empty())
    __builtin_trap();
  return 0;
}
