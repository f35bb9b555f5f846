// Chart texts are HTML from documents anyone may have written: removing their
// inline colours never grows a text and never fails; spacing writes of any
// JSON value leave either an error or a spacing path that reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plv_pptx_ui/overlay/spacing.h"
#include "plv_pptx_ui/text_toolbar.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string stripped = plv_pptx_ui::text_toolbar::strip_colours(input);
  if (stripped.size() > input.size()) std::abort();
  if (plv_pptx_ui::text_toolbar::strip_colours(stripped).size() > stripped.size()) std::abort();

  plv_json::Limits limits;
  limits.max_depth = 64;
  auto parsed = plv_json::parse(input, limits);
  if (const auto* value = std::get_if<plv_json::Value>(&parsed)) {
    plv_json::Value document = plv_json::must_parse(R"({"title":{"text":"x"},"legend":{}})");
    for (const char* path : {"title.spacing.edge", "legend.spacing", "title.spacing"}) {
      (void)plv_pptx_ui::overlay_spacing::put_spacing(document, path, *value);
    }
    for (const auto& w : plv_pptx_ui::overlay_spacing::reset_writes(document)) {
      if (!plv_pptx_ui::overlay_spacing::is_spacing_path(w.first)) std::abort();
    }
    (void)plv_pptx_ui::overlay_spacing::legend_spacing_after_move(*value, "rightTop", "topLeft");
  }
  return 0;
}
