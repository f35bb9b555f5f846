// Property writes from outside: the first line of the input is the path, the
// rest the JSON value. Any input must give a result without crashing, and a
// refusal must leave the document unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plv_json/json.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_engine/schema/schema.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const plv_json::Value kBase = *plv_pptx_engine::document::document_for("combo");
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t newline = input.find('\n');
  std::string_view path = input.substr(0, newline);
  std::string_view rest = newline == std::string_view::npos ? "" : input.substr(newline + 1);
  plv_json::Value value = plv_json::parse_or(rest, nullptr, {1u << 16, 64});
  plv_json::Value doc = kBase;
  if (!plv_pptx_engine::schema::put_path(doc, path, std::move(value)).ok()) {
    if (!plv_json::equal(doc, kBase)) std::abort();
  }
  return 0;
}
