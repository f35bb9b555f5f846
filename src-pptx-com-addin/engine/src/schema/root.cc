#include <cstdio>
#include <cstdlib>
#include <variant>

#include "plv_pptx_engine/document/embedded.h"
#include "plv_pptx_engine/schema/schema.h"

namespace plv_pptx_engine::schema {

const plv_json::Value& root() {
  // A function-local static gives the once-only, thread-safe first parse.
  static const plv_json::Value kRoot = [] {
    auto parsed = plv_json::parse(document::chart_schema_json);
    if (auto* v = std::get_if<plv_json::Value>(&parsed); v != nullptr && v->is_object()) {
      return std::move(*v);
    }
    // The text is part of the program; failing here is a build defect.
    std::fputs("chart-schema.json is JSON\n", stderr);
    std::abort();
  }();
  return kRoot;
}

}  // namespace plv_pptx_engine::schema
