// Any document: the grid is rectangular and never empty, and its series data read back
// into a document of the same shape gives the same series data again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plv_json/json.h"
#include "plv_pptx_datasheet/grid.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plv_pptx_datasheet::grid;
  plv_json::Limits limits;
  limits.max_bytes = 1 << 16;
  limits.max_depth = 32;
  auto parsed =
      plv_json::parse(std::string_view(reinterpret_cast<const char*>(data), size), limits);
  auto* doc = std::get_if<plv_json::Value>(&parsed);
  if (!doc) return 0;
  const Grid g = Grid::from_document(*doc);
  if (g.rows.empty()) std::abort();
  for (const auto& r : g.rows)
    if (r.size() != g.rows[0].size() || r.empty()) std::abort();
  const plv_json::Value once = g.series_data();
  // The series data, put back into the document, is a fixed point of the round trip.
  plv_json::Value again_doc = doc->is_object() ? *doc : plv_json::Value::object();
  again_doc["seriesData"] = once;
  const plv_json::Value twice = Grid::from_document(again_doc).series_data();
  if (!plv_json::equal(once, twice)) std::abort();
  return 0;
}
