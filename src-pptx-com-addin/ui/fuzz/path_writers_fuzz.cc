// "set" and "agentset" hand the validating writers a path, a value and a
// document from outside. Input: path, a newline, the value's JSON, a
// newline, the document's JSON. Each writer either refuses and leaves the
// document as it was, or stores what its range allows, never growing an
// array past the writers' index bound.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plv_json/json.h"
#include "plv_pptx_engine/chart/scene_paths.h"
#include "plv_pptx_ui/overlay/level.h"
#include "plv_pptx_ui/overlay/pie.h"
#include "plv_pptx_ui/overlay/scatter.h"
#include "plv_pptx_ui/overlay/spacing.h"
#include "plv_pptx_ui_model/path.h"

namespace {

using plv_json::Value;

double number_at(const Value& document, std::string_view path) {
  const Value* v = plv_pptx_engine::chart::get_path(document, path);
  if (!v || !v->is_number()) std::abort();
  return plv_json::as_double(*v);
}

template <typename Put>
void check(const Value& before, std::string_view path, const Value& value, Put put, double lo, double hi) {
  Value document = before;
  const auto err = put(document, path, value);
  if (!err.ok()) {
    if (plv_json::dump(document) != plv_json::dump(before)) std::abort();
    return;
  }
  if (hi > lo) {
    const double x = number_at(document, path);
    if (!(x >= lo && x <= hi)) std::abort();
  }
  if (const Value* explode = plv_pptx_engine::chart::get_path(document, "pie.explode");
      explode && explode->is_array() && explode->size() > plv_pptx_ui_model::path::kMaxIndex + 1) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto first = input.find('\n');
  if (first == std::string_view::npos) return 0;
  const auto second = input.find('\n', first + 1);
  if (second == std::string_view::npos) return 0;
  const std::string_view path = input.substr(0, first);
  plv_json::Limits limits;
  limits.max_depth = 64;
  auto value = plv_json::parse(input.substr(first + 1, second - first - 1), limits);
  auto document = plv_json::parse(input.substr(second + 1), limits);
  if (!std::holds_alternative<Value>(value) || !std::holds_alternative<Value>(document)) return 0;
  const Value& v = std::get<Value>(value);
  const Value& d = std::get<Value>(document);
  namespace ui = plv_pptx_ui;
  check(d, path, v, ui::overlay_pie::put_explode, 0, 1);
  check(d, path, v, ui::overlay_pie::put_label_override, 0, 0);
  check(d, path, v, ui::overlay_level::put_label_index, 0, 0);
  check(d, "scatter.diameter", v,
        [](Value& doc, std::string_view, const Value& x) { return ui::overlay_scatter::put_diameter(doc, x); }, 5, 100);
  const bool field = path.ends_with(".edge") || path.ends_with(".inner");
  check(d, path, v, [](Value& doc, std::string_view p, const Value& x) {
    return ui::overlay_spacing::put_spacing(doc, p, x);
  }, field && v.is_number() ? 0 : 1, field && v.is_number() ? 6 : 0);
  return 0;
}
