/*
 * Recognises and applies writes to a pie's explode factors and label overrides, the paths that the
 * pie drags produce. Each put function checks path, value and the shape of the document before its
 * first change, so a refused write returns a message and leaves the document as it was. Missing
 * containers are created only after those checks.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "plv_pptx_ui/overlay/pie.h"
#include "plv_pptx_ui_model/path.h"

namespace plv_pptx_ui::overlay_pie {
namespace {

using plv_json::Value;

constexpr std::string_view kExplode = "pie.explode.";
constexpr std::string_view kOverrides = "pie.labels.overrides.";

// Decimal digits after at most one "+", fitting 64 bits.
std::optional<uint64_t> slice_index(std::string_view path, std::string_view prefix) {
  if (!path.starts_with(prefix)) return std::nullopt;
  return plv_pptx_ui_model::path::parse_index(path.substr(prefix.size()));
}

// The slices a chart document has: one per series row of "seriesData", 10
// when it has no such array.
uint64_t slice_count(const Value& document) {
  // The caller must have checked that the document is an object. The first row is not counted:
  // five rows give four slices. An empty array is handled apart because 0 - 1 would wrap to a huge
  // count.
  if (!document.contains("seriesData") || !document["seriesData"].is_array()) return 10;
  const auto rows = document["seriesData"].size();
  return rows == 0 ? 0 : rows - 1;
}

}  // namespace

bool is_explode_path(std::string_view path) { return slice_index(path, kExplode).has_value(); }
bool is_label_override_path(std::string_view path) { return slice_index(path, kOverrides).has_value(); }

plv_base::Status put_explode(Value& document, std::string_view path, const Value& value) {
  const auto index = slice_index(path, kExplode);
  const std::string refused = "not an explode factor: '" + std::string(path) + "'";
  if (!index) return refused;
  if (!value.is_number()) return std::string(path) + " takes a number from 0 to 1";
  const double x = plv_json::as_double(value);
  // Written as a negated range test so that NaN is refused too.
  if (!(x >= 0 && x <= 1)) return std::string(path) + " takes a number from 0 to 1";
  if (!document.is_object()) return "the document is not an object";
  if (document.contains("pie") && !document["pie"].is_object()) return "pie is not an object";
  const uint64_t slices = slice_count(document);
  const Value* existing = document.contains("pie") && document["pie"].contains("explode") ? &document["pie"]["explode"]
                                                                                         : nullptr;
  const uint64_t held = existing && existing->is_array() ? existing->size() : 0;
  // Padding up to an index from outside is bounded by the chart's slices
  // (and the writers' common index bound), so one request cannot make the
  // document hold billions of zeros.
  const uint64_t bound = std::min<uint64_t>(slices, plv_pptx_ui_model::path::kMaxIndex);
  // An entry the array already holds may be replaced even beyond the slice count. With four slices
  // and six entries, index 5 is accepted and 6 refused; with no array, index 3 is the last one
  // accepted.
  if (*index >= held && *index >= bound) return refused;
  Value& pie = document["pie"];
  // A missing list starts empty and is padded only as far as the index. A value that is not an
  // array is replaced by one zero per slice, and the old value is lost.
  if (!pie.contains("explode")) {
    pie["explode"] = Value::array();
  } else if (!pie["explode"].is_array()) {
    Value zeros = Value::array();
    for (uint64_t i = 0; i < std::min<uint64_t>(slices, plv_pptx_ui_model::path::kMaxIndex); ++i) zeros.push_back(0);
    pie["explode"] = std::move(zeros);
  }
  Value& explode = pie["explode"];
  while (explode.size() <= *index) explode.push_back(0);
  // The loop above has made the array longer than the index, so this stays in bounds.
  explode[static_cast<std::size_t>(*index)] = value;
  return {};
}

plv_base::Status put_label_override(Value& document, std::string_view path, const Value& value) {
  if (!slice_index(path, kOverrides)) return "not a pie label placement: '" + std::string(path) + "'";
  const bool ratios = value.is_object() && value.contains("dxRatio") && value["dxRatio"].is_number() &&
                      value.contains("dyRatio") && value["dyRatio"].is_number();
  // Null is accepted and stored under the key as null; the key itself is not erased.
  if (!value.is_null() && !ratios) return std::string(path) + " takes {dxRatio, dyRatio} or null";
  auto no_object = [&](std::string_view what) {
    return "no object for '" + std::string(what) + "' in path '" + std::string(path) + "'";
  };
  if (!document.is_object()) return no_object("pie");
  // A container that is present but not an object, null included, is refused and never
  // overwritten. The message names the key that could not be reached inside it.
  if (document.contains("pie") && !document["pie"].is_object()) return no_object("labels");
  const Value* labels = document.contains("pie") && document["pie"].contains("labels") ? &document["pie"]["labels"]
                                                                                       : nullptr;
  if (labels && !labels->is_object()) return no_object("overrides");
  if (labels && labels->contains("overrides") && !(*labels)["overrides"].is_object()) {
    return "pie.labels.overrides is not an object";
  }
  Value& overrides = document["pie"]["labels"]["overrides"];
  // Null here means the entry was just created, as a stored null was refused above.
  if (overrides.is_null()) overrides = Value::object();
  overrides[path.substr(kOverrides.size())] = value;
  return {};
}

}  // namespace plv_pptx_ui::overlay_pie
