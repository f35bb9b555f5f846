// Feeds arbitrary bytes to the text readers: as a recorded layout record and
// final layout (JSON), and as rich text, wrapped and measured.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "plv_pptx_engine/bar/measured.h"
#include "plv_pptx_engine/bar/text_width.h"
#include "plv_pptx_engine/text/metrics.h"
#include "plv_pptx_engine/text/powerpoint.h"
#include "plv_pptx_engine/text/richtext.h"
#include "plv_pptx_engine/text/sample.h"

using namespace plv_pptx_engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const plv_json::Value json = plv_json::parse_or(bytes);
  const auto samples = text::samples_from_record(json);
  const text::TextMetrics metrics = text::TextMetrics::from_samples(samples);
  for (const text::Sample& s : samples) metrics.size(s.text, s.family.value_or(""), 12);
  const bar::Measured m = bar::measured(json);
  m.bbox(bytes, 12);

  for (const std::string& line : seed::html_lines(bytes)) bar::text_width(line, "Arial", 12);
  seed::html_colour(bytes);

  // Character breaking measures growing prefixes, so keep the wrapped text short.
  const std::string_view short_text = bytes.substr(0, 256);
  text::powerpoint::wrap_lines(short_text, [](std::string_view s) -> text::powerpoint::FitResult {
    return bar::text_width(s, "Arial", 12) <= 40;
  });
  bar::wrap_lines(
      short_text, 3, [](std::string_view s) { return bar::text_width(s, "Inter", 9); }, 50);
  return 0;
}
