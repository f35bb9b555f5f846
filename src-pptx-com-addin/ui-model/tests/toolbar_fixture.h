// A toolbar request built by hand: a document, the target under the
// pointer, the selection and the scene facts, viewed as one context.
#pragma once

#include <string_view>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui_model/menus/context.h"

namespace toolbar_fixture {

inline plv_json::Value json(std::string_view text) { return plv_json::must_parse(text); }

inline std::vector<plv_json::Value> list(std::string_view text) {
  std::vector<plv_json::Value> out;
  for (const auto& v : json(text)) out.push_back(v);
  return out;
}

// The attributes of a JSON object of texts.
inline void set_attrs(plv_pptx_ui_model::menus::Target& target, std::string_view object) {
  const plv_json::Value attrs = json(object);
  for (const auto& [key, value] : attrs.items()) target.attrs[key] = value.get<std::string>();
}

struct Request {
  explicit Request(std::string_view doc) : document(json(doc)) {}
  plv_json::Value document;
  plv_pptx_ui_model::menus::Target target;
  std::vector<plv_json::Value> selection;
  plv_pptx_ui_model::menus::SceneFacts facts;

  plv_pptx_ui_model::menus::Context context() const { return {document, target, selection, facts}; }
};

}  // namespace toolbar_fixture
