// Input: a chart document. Resolves every number source through its links
// (which the document may make into circles) and asks every link status.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "plv_pptx_ui_model/menus/numfmt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using plv_json::Value;
  namespace numfmt = plv_pptx_ui_model::menus::numfmt;
  plv_json::Limits limits;
  limits.max_bytes = 1 << 16;
  limits.max_depth = 64;
  // Input that does not parse is resolved as an empty object, so the names are also tried without
  // any settings behind them.
  const Value doc = plv_json::parse_or(std::string_view(reinterpret_cast<const char*>(data), size),
                                       Value::object(), limits);
  const numfmt::Resolver resolver(doc);
  const char* names[] = {"dataLabels",    "totalLabels",       "primaryRangeAxis",
                         "sizeKey",       "dataLabelAbsolute", "dataLabelPercentage",
                         "arrowAbsolute", "arrowPercentage",   "levelLineLabel",
                         "other"};
  // Each of the ten names is resolved and then paired with all ten as target, itself included,
  // giving 100 link questions per document.
  for (const char* name : names) {
    const numfmt::Resolved r = resolver.resolve(nullptr, name);
    // Whatever the links do, the resolved format must be an object.
    if (!r.format.is_object()) __builtin_trap();
    (void)numfmt::format_data_label(r.format, 1234.5);
    for (const char* target : names) {
      const numfmt::LinkStatus s = resolver.link_status(name, target);
      // An available link has no message and an unavailable one must give its reason; either
      // mismatch traps.
      if (s.available != s.message.empty()) __builtin_trap();
    }
  }
  return 0;
}
