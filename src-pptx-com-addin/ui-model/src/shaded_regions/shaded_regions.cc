/*
 * Builds the commands that add, change or delete one shaded region, and leaves the document itself
 * untouched. Regions are properties named by id inside one object, so adding and updating first
 * look that object up to choose the command.
 */
#include "plv_pptx_ui_model/shaded_regions.h"

#include "plv_pptx_ui_model/path.h"

namespace plv_pptx_ui_model::shaded_regions {

using commands::Command;
using plv_json::Value;

namespace {

constexpr std::string_view kRegions = "annotations.shadedRegions";

std::string region_path(std::string_view id) {
  return std::string(kRegions) + "." + std::string(id);
}

}  // namespace

std::string key(std::string_view region_id) { return "shaded-region-" + std::string(region_id); }

// Starts with the region's own create command and returns it alone when the parent object already
// exists.
Command add(const Value& doc, std::string_view region_id, Value region) {
  Command create = Command::create_object_property(region_path(region_id), std::move(region));
  if (path::get(doc, kRegions)) return create;
  std::vector<Command> both;
  // The parent goes first, since the region is created inside it.
  both.push_back(Command::set_property(kRegions, Value::object()));
  both.push_back(std::move(create));
  return Command::composite(std::move(both));
}

// Gives no command when the parent is no object, the id is unknown or the stored region already
// equals the new one.
std::optional<Command> update(const Value& doc, std::string_view region_id, Value region) {
  const Value* regions = path::get(doc, kRegions);
  if (!regions || !regions->is_object()) return std::nullopt;
  auto it = regions->find(region_id);
  if (it == regions->end() || plv_json::equal(*it, region)) return std::nullopt;
  return Command::change_property(region_path(region_id), std::move(region));
}

std::optional<Command> remove(const Value& doc, std::string_view region_id) {
  return Command::remove(doc, {key(region_id)});
}

}  // namespace plv_pptx_ui_model::shaded_regions
