// Menu items as the builders make them, and their JSON rows as the chart
// session shows them: ids "plvctx-{menu}-{n}", never a separator first, last
// or twice in a row, labels as plain text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plv_json/json.h"

namespace plv_pptx_ui_model::menus::native {

struct MenuItem {
  struct Item {
    std::string label;                     // may hold markup and character entities
    std::optional<std::string> icon_name;  // the action id; it also names the icon
    bool enabled = true;
    std::optional<bool> checked;  // present for a check item
  };
  struct Separator {};
  struct Heading {
    std::string text;
  };
  std::variant<Item, Separator, Heading> value;

  // An enabled plain item whose action id is its icon name.
  static MenuItem label(std::string label, std::string action_id);
  static MenuItem separator() { return {Separator{}}; }
  static MenuItem heading(std::string text) { return {Heading{std::move(text)}}; }

  const Item* item() const { return std::get_if<Item>(&value); }
  const Heading* heading_of() const { return std::get_if<Heading>(&value); }
  bool is_separator() const { return std::holds_alternative<Separator>(value); }
};

// One JSON object per row; headings become disabled items, separators are
// dropped where they would lead, trail or double.
std::vector<plv_json::Value> serialize_menu_items(const std::vector<MenuItem>& items,
                                                  std::uint32_t menu);

// A label without markup, with the five common entities decoded ("&amp;"
// last) and white space trimmed; a label without "<" and "&" is unchanged.
std::string to_plain_text(std::string_view label);

}  // namespace plv_pptx_ui_model::menus::native
