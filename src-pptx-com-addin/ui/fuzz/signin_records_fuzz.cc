// The records the sign-in and the boot settings read back from outside: the
// stored session, the boot-settings cache file, and the fetched templates and
// chart-default sets that the pickers list. None of them may fail on any
// text; what they accept must write back to what it read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plv_json/json.h"
#include "plv_pptx_ui/auth.h"
#include "plv_pptx_ui/boot_settings.h"
#include "plv_pptx_ui/picker.h"
#include "plv_pptx_ui/templates.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto s = plv_pptx_ui::auth::Session::from_json(text)) {
    if (plv_pptx_ui::auth::Session::from_json(s->to_json()) != s) std::abort();
  }
  if (auto c = plv_pptx_ui::boot_settings::Cached::from_json(text)) {
    auto again = plv_pptx_ui::boot_settings::Cached::from_json(c->to_json());
    if (!again || again->fetched_at != c->fetched_at) std::abort();
  }
  (void)plv_pptx_ui::auth::owed(text);
  (void)plv_pptx_ui::auth::allowed_backend(text);
  plv_json::Limits limits;
  limits.max_depth = 64;
  const plv_json::Value v = plv_json::parse_or(text, nullptr, limits);
  const auto list = plv_pptx_ui::templates::list(&v, {v});
  for (const auto& t : list) {
    (void)plv_pptx_ui::templates::brand(v, t, plv_pptx_ui::templates::DefaultSet{});
    (void)plv_pptx_ui::templates::brand(v, t, t.key);
  }
  for (const auto& set : plv_pptx_ui::picker::sets(&v)) {
    if (set.id) (void)plv_pptx_ui::picker::set_style(v, *set.id);
  }
  (void)plv_pptx_ui::boot_settings::org_palette(v);
  (void)plv_pptx_ui::boot_settings::first_set_style(v);
  return 0;
}
