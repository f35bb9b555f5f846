// The helper's side of the natively drawn "New chart" window, and the chart
// defaults the next new chart is made with: the set chosen last (kept for
// the life of the process) and the choice a picker left for the insert that
// follows it.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "plv_base/result.h"
#include "plv_json/value.h"

namespace plv_pptx_mac_helper::picker {

// What the next new chart is made with.
struct Document {
  plv_json::Value document;  // a whole chart made from a template
};
struct Default {};  // the organisation's first chart-default set
struct Set {
  std::string id;
};
struct Plain {};  // no chart-default set
using Defaults = std::variant<Document, Default, Set, Plain>;

// The id of the chart-default set chosen last ("none" for a plain chart).
std::optional<std::string> remembered();
void remember(std::optional<std::string> id);
// Takes the pending choice out, or, with none pending, the one the
// remembered set gives.
Defaults take_defaults();
void choose(Defaults defaults);

// One request of the window: the fields after "ip"; the whole window's
// answer, or why the request was refused.
plv_base::Result<std::string, std::string> request(const std::vector<std::string>& fields);

}  // namespace plv_pptx_mac_helper::picker
