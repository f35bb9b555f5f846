// Sparklines of fuzzed values, box sizes and group options (empty cells, axis ends, dates,
// direction): every primitive inside the box.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cellwright_chart/sparkline.h"
#include "prims_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 11) return 0;
  float wh[2];
  std::memcpy(wh, data, sizeof wh);
  const auto kind = static_cast<cellwright_model::features::SparklineKind>(data[8] % 3);
  const bool markers = data[9] & 1;
  const std::uint8_t flags = data[10];
  cellwright_chart::sparkline::Options options;
  options.empty = static_cast<cellwright_chart::sparkline::Options::Empty>((flags >> 1) % 3);
  options.right_to_left = flags & 8;
  options.x_axis = flags & 16;
  std::vector<std::optional<double>> values;
  for (std::size_t i = 11; i + 8 <= size; i += 8) {
    double v;
    std::memcpy(&v, data + i, sizeof v);
    const bool present = data[i] % 5 != 0;
    // Some values stand for the axis ends or for the dates instead of the data.
    if (flags & 32 && !options.axis_min) {
      options.axis_min = v;
    } else if (flags & 64 && !options.axis_max) {
      options.axis_max = v;
    } else if (flags & 128 && i % 16 == 11) {
      options.dates.push_back(present ? std::optional<double>(v) : std::nullopt);
    } else {
      values.push_back(present ? std::optional<double>(v) : std::nullopt);
    }
  }
  if (flags & 128) options.dates.resize(values.size());
  const auto prims = cellwright_chart::sparkline::render_sparkline(kind, values, {21, 96, 130, 255},
                                                                   markers, wh[0], wh[1], options);
  if (!prims.empty() && !cellwright_chart::tools::outside_box(prims, wh[0], wh[1]).empty())
    __builtin_trap();
  return 0;
}
