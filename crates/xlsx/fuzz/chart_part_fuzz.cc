// The input as the chart part a sheet's drawing points at.

#include "chart_package.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return chart_package::read_with("xl/charts/chart1.xml", data, size);
}
