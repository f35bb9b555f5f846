/*
 * Reads the chart default sets out of the boot JSON, first as a list to pick from, then for the
 * style of one set. sets() gives each usable entry a name, a text id and a group, and set_style()
 * scans the same array again for such an id. Both must turn ids into text the same way, or a
 * listed set would not be found.
 */
#include "plv_json/json.h"
#include "plv_pptx_ui/picker.h"

namespace plv_pptx_ui::picker {
namespace {

using plv_json::Value;

std::optional<std::string> set_id(const Value& set) {
  const Value* id = set.is_object() ? plv_json::find(set, "id") : nullptr;
  if (!id) return std::nullopt;
  if (id->is_string()) return id->get<std::string>();
  // A numeric id becomes its JSON text, so 7 and "7" yield the same id.
  if (id->is_number()) return plv_json::dump(*id);
  return std::nullopt;
}

Group group_of(const Value& set) {
  const Value* place = plv_json::find(set, "place");
  // Any string here overrides "shared": place "team" with shared true still gives Personal.
  if (place && place->is_string()) {
    const std::string& p = place->get_ref<const std::string&>();
    if (p == "organization") return {Group::Kind::Organization, {}};
    if (p == "project") {
      const Value* name = plv_json::find_path(set, {"project", "name"});
      return {Group::Kind::Project,
              name && name->is_string() ? name->get<std::string>() : std::string("Project")};
    }
    return {Group::Kind::Personal, {}};
  }
  const Value* shared = plv_json::find(set, "shared");
  return {shared && shared->is_boolean() && shared->get<bool>() ? Group::Kind::Organization
                                                                : Group::Kind::Personal,
          {}};
}

}  // namespace

std::string Group::title() const {
  switch (kind) {
    case Kind::Personal:
      return "Personal";
    case Kind::Organization:
      return "Organization";
    case Kind::Project:
      return "Project: " + project;
  }
  return {};
}

std::vector<SetEntry> sets(const Value* boot) {
  std::vector<SetEntry> out;
  const Value* list = boot ? plv_json::find(*boot, "chartDefaultSets") : nullptr;
  if (list && list->is_array()) {
    for (const Value& set : *list) {
      auto id = set_id(set);
      // Non-object entries also stop here, so the lookups below see only objects.
      if (!id) continue;
      const Value* name = plv_json::find(set, "name");
      out.push_back({name && name->is_string() ? name->get<std::string>() : std::string("Untitled"),
                     id, group_of(set)});
    }
  }
  // Added last even when boot is null, so the result is never empty; this entry alone has no id.
  out.push_back({"Plain chart", std::nullopt, std::nullopt});
  return out;
}

std::optional<Value> set_style(const Value& boot, const std::string& id) {
  const Value* list = plv_json::find(boot, "chartDefaultSets");
  if (!list || !list->is_array()) return std::nullopt;
  for (const Value& set : *list) {
    const Value* sid = set.is_object() ? plv_json::find(set, "id") : nullptr;
    if (!sid) continue;
    const bool match = (sid->is_string() && sid->get_ref<const std::string&>() == id) ||
                       (sid->is_number() && plv_json::dump(*sid) == id);
    if (!match) continue;
    const Value* style = plv_json::find(set, "style");
    if (style && style->is_object()) return *style;
    // The first matching id decides: a later duplicate is not tried, even if it has a style
    // object.
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace plv_pptx_ui::picker
