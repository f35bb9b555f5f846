// One toolbar press on a selection of several elements of one kind (line or
// area series, pie slices, point markers, scatter points, waterfall
// connectors), fanned out into writes for every selected element.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui_model/commands.h"

namespace plv_pptx_ui_model::menus::multi {

// Not a multi-selection press: the caller handles it as for one element.
struct NotMulti {};
// Handled; `command` is empty when the press changes nothing.
struct Handled {
  std::optional<commands::Command> command;
};
using Outcome = std::variant<NotMulti, Handled>;

Outcome fan(const plv_json::Value& doc, const std::vector<std::string>& ids, std::uint64_t category_count,
            std::uint64_t series_count, std::string_view write_path, const plv_json::Value& value);

Outcome line_write(const plv_json::Value& doc, std::string_view kind, const std::vector<std::uint64_t>& series,
                   std::string_view write_path, const plv_json::Value& value);
std::optional<commands::Command> series_colours(const std::vector<std::uint64_t>& indices, std::string_view colour,
                                                std::vector<commands::Command> further);
std::optional<commands::Command> set_each(const std::vector<std::uint64_t>& indices, std::string_view kind,
                                          std::string_view property, const plv_json::Value& value);
using Field = std::pair<std::string, std::optional<plv_json::Value>>;
commands::Command pie_fields(const plv_json::Value& doc, const std::vector<std::uint64_t>& slices,
                             std::uint64_t total, const std::vector<Field>& fields);
void put_prop(plv_json::Value& object, const std::vector<std::string>& names, const std::string& property,
              const std::optional<plv_json::Value>& value);
std::optional<commands::Command> delete_prop(const plv_json::Value& doc, const std::string& path);
std::vector<commands::Command> clear_marker_props(const plv_json::Value& doc, const std::string& base,
                                                  bool one_series, std::uint64_t series, const std::string& property);

}  // namespace plv_pptx_ui_model::menus::multi
