// Input: a chart document (the examples make good seeds: pass examples/ as
// a second corpus folder). Builds the chart-wide toolbar and the toolbar of
// every element the document draws, each alone, together with a second
// element of another type, and with odd attribute texts; every answer is a
// closed or present description or the pie's refusal. Every arrow of the
// document is also previewed as each arrow kind, over drawn bar lists with
// indices far outside the table, and the size key's parts are built
// whatever the chart type.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "plv_pptx_ui_model/menus/bar_toolbars.h"
#include "plv_pptx_ui_model/menus/toolbar.h"
#include "src-pptx-com-addin/ui-model/tools/toolbar_cases.h"

namespace {

void check_toolbar_description(const plv_pptx_ui_model::menus::toolbar::Description& d) {
  using plv_json::Value;
  if (const auto* refusal = std::get_if<plv_pptx_ui_model::menus::toolbar::Refusal>(&d)) {
    if (refusal->code != 3) __builtin_trap();
    return;
  }
  const Value& v = std::get<Value>(d);
  if (v.contains("closed")) {
    if (v.size() != 1) __builtin_trap();
    return;
  }
  if (v.size() != 2 || !v["modules"].is_array() || v["modules"].empty()) __builtin_trap();
  (void)plv_json::dump(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using plv_json::Value;
  namespace menus = plv_pptx_ui_model::menus;
  plv_json::Limits limits;
  limits.max_bytes = 1 << 16;
  limits.max_depth = 64;
  const Value doc = plv_json::parse_or(std::string_view(reinterpret_cast<const char*>(data), size),
                                       Value::object(), limits);
  menus::SceneFacts facts = toolbar_cases::facts_of(doc);
  const menus::Target none;
  const std::vector<Value> nothing;
  check_toolbar_description(menus::toolbar::toolbar({doc, none, nothing, facts}, false));
  // Value ranges and scales the layout may report, from the input's length.
  facts.value_range = std::vector<Value>{Value(-1e308), Value(size % 3 ? 1e308 : 0.0)};
  facts.category_scale = size % 2 ? "point" : "linear";
  const char* odd[] = {"", "-1", "+7", "99999999999999999999", " 3px", "NaN", "1e400", "0x10"};
  std::size_t n = 0;
  for (auto& c : toolbar_cases::cases_of(doc)) {
    check_toolbar_description(menus::toolbar::toolbar({doc, c.target, c.selection, facts}, false));
    std::vector<Value> two = c.selection;
    two.push_back(Value::object({{"type", "legend"}, {"key", "legend"}}));
    check_toolbar_description(menus::toolbar::toolbar({doc, c.target, two, facts}, false));
    for (auto& [key, value] : c.target.attrs) value = odd[n++ % std::size(odd)];
    c.target.attrs["data-tick-value"] = odd[n++ % std::size(odd)];
    c.target.ancestors.group_id = odd[n % 2 ? 0 : 1];
    check_toolbar_description(menus::toolbar::toolbar({doc, c.target, c.selection, facts}, false));
  }
  facts.bar_series_indexes =
      std::vector<Value>{Value(static_cast<double>(size)), Value(-1), Value(1e300), Value(0)};
  for (const char* collection : {"cagrs", "differenceArrows", "levelArrows"})
    for (const auto& id : toolbar_cases::keys_at(doc, {"annotations", collection})) {
      const Value& arrow = doc["annotations"][collection][id];
      for (const char* kind : {"cagr", "difference", "level"}) {
        const auto raw = menus::toolbar::arrow_raw_values({doc, none, nothing, facts}, arrow, kind);
        if (std::string_view(kind) == "cagr" && raw.absolute) __builtin_trap();
        const Value options =
            menus::toolbar::arrow_preview_options({doc, none, nothing, facts}, arrow, kind);
        if (options.size() != (std::string_view(kind) == "cagr" ? 4u : 15u)) __builtin_trap();
      }
    }
  for (const char* part : {"title", "circles", "labels", "legend"}) {
    menus::Target key;
    key.classes = {"contextMenu", "contextMenu-sizekey-part"};
    key.attrs["data-part"] = part;
    if (menus::bar_toolbars::size_key_modules({doc, key, nothing, facts}, key).empty())
      __builtin_trap();
  }
  return 0;
}
