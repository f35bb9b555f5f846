// Chart templates: the account's template spaces and the product's default
// templates fetched from the account service, merged with the built-in
// starters into one list, and the styling a template is turned into a chart
// with.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "plv_json/value.h"
#include "plv_pptx_ui/auth.h"

namespace plv_pptx_ui::templates {

struct Template {
  std::string key;    // how the pickers name it; the first of equal keys wins
  std::string name;   // shown on the tile
  std::string group;  // the heading it is listed under
  plv_json::Value data;
};

struct Brand {
  std::vector<std::string> colours;
  std::string font;
  std::optional<plv_json::Value> style;
  bool series_only = false;
};

// The chart-default set a template is made with: the organisation's first
// set, no set, or the set of this id.
struct DefaultSet {};
struct PlainSet {};
using SetChoice = std::variant<DefaultSet, PlainSet, std::string>;

// The elements of the "data" array of a 200 answer to GET {path}.
std::optional<std::vector<plv_json::Value>> get(auth::Host& host, const std::string& token,
                                                const std::string& path);
// {"plotvane": [...], "spaces": [...]}, or none when the spaces did not come.
std::optional<plv_json::Value> fetch(auth::Host& host, const std::string& token);
std::vector<Template> list(const plv_json::Value* fetched,
                           const std::vector<plv_json::Value>& starters);
Brand brand(const plv_json::Value& boot, const Template& templ, const SetChoice& choice);

}  // namespace plv_pptx_ui::templates
