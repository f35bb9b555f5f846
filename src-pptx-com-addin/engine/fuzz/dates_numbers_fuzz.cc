// Feeds arbitrary bytes to the date readers (as a category cell, as the JSON
// it may hold and as a date pattern) and to the number formats (the bytes as
// a number-format object).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/dates/dates.h"

using namespace plv_pptx_engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const plv_json::Value json = plv_json::parse_or(bytes);

  std::vector<plv_json::Value> cells = {plv_json::Value(std::string(bytes)), json};
  if (json.is_array()) cells.insert(cells.end(), json.begin(), json.end());
  for (const plv_json::Value& cell : cells) {
    const dates::Detection d = dates::detect(cell);
    if (auto date = dates::parse(cell, d)) {
      dates::format(*date, bytes.substr(0, 64));
      dates::format(*date, "DDDD, MMMM D, YYYY");
    }
  }
  dates::category_labels(cells, plv_json::Value{{"treatAsDate", true}, {"format", "YYYY-W[W]"}});

  // A number-format object; a huge decimalPlaces stays bounded.
  const double values[] = {0, -1234.5678, 1e21, 5e-324, 1.7976931348623157e308};
  for (double v : values) {
    bar::format_number(json, v);
    bar::format_number(bar::tick_format(json, 0.25), v);
  }
  return 0;
}
