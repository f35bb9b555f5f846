// The context menu shown as the overlay's natively drawn popup: its rows
// with their icons, which menu item each row stands for, and the keyboard's
// moves through an open popup (wrapping, stepping and up or down a grid).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui/paint.h"

namespace plv_pptx_ui::popup_model {

// One row of the popup as the panels kit draws a menu row.
struct Row {
  enum class Kind : std::uint8_t { Item, Header, Separator };
  std::string label;
  std::optional<std::size_t> icon;  // position in `menu_icons()`
  bool enabled = false;
  Kind kind = Kind::Item;
  std::optional<bool> checked;  // check items only
  friend bool operator==(const Row&, const Row&) = default;
};

// One entry of the menu icon table: an action id and its 24 × 24 SVG in
// "currentColor".
struct MenuIcon {
  std::string_view name;
  std::string svg;
};
// The 103 menu icons, ascending by name.
const std::vector<MenuIcon>& menu_icons();
// The position of the icon of that name, none when there is none.
std::optional<std::size_t> icon_of(std::string_view name);

// The rows of the menu's serialised items, and per row the position of the
// item it shows. A separator directly before a heading gives no row.
std::pair<std::vector<Row>, std::vector<std::uint32_t>> rows(
    std::span<const plv_json::Value> items);

// The next enabled row `direction` away, wrapping around; none when no row
// is enabled.
std::optional<std::size_t> next(const std::vector<bool>& enabled,
                                std::optional<std::size_t> current, std::int64_t direction);

// `count` enabled rows on in `direction`, without wrapping; the current row
// when none lies that way.
std::optional<std::size_t> step(const std::vector<Row>& rows, std::optional<std::size_t> current,
                                std::int64_t direction, std::uint32_t count);

// Up or down a popup laid out as a grid: the nearest enabled box of the
// nearest row of boxes that way; none when there is none.
std::optional<std::size_t> vertical(const std::vector<paint::Box>& boxes,
                                    const std::vector<bool>& enabled, std::size_t current,
                                    bool down);

}  // namespace plv_pptx_ui::popup_model
