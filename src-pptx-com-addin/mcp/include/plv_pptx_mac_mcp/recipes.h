// Chart recipes: the embedded index, matching a plain-words question against
// it, and the get_recipe tool.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "plv_pptx_mac_mcp/tools.h"

namespace plv_pptx_mac_mcp::hub_recipes {

using plv_json::Value;

// The recipes in index order; parsed once.
const std::vector<Value>& index();
std::vector<std::string> ids();

Value get_recipe_schema();

struct Refusal {
  std::string text;
};
std::variant<std::string, Refusal> get_recipe(const Value& arguments);
std::optional<std::string> best_match(std::string_view query);
std::string describe(const Value& recipe);
std::uint32_t score(const Value& recipe, std::string_view query);

std::vector<std::string> tokens(std::string_view text);
std::vector<std::string> words(std::string_view text);
std::string canonical(std::string run);
bool contains_phrase(const std::vector<std::string>& tokens, std::string_view phrase);
std::string limits(const Value& data, const char* min_key, const char* max_key);

}  // namespace plv_pptx_mac_mcp::hub_recipes

namespace plv_pptx_mac_mcp::recipes {

std::vector<tools::Spec> specs();
plv_json::Value property();
tools::ToolResult get_recipe(bridge::Addin& addin, const plv_json::Value& arguments);

}  // namespace plv_pptx_mac_mcp::recipes
