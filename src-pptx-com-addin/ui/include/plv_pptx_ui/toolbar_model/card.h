// The element toolbar's rows as the floating card's controls: which control
// each button becomes, how neighbouring buttons cluster under a sub-heading,
// the colours and previews of a choice, the keyboard's walk over the
// controls and the text the accessibility layer reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "plv_pptx_ui/paint.h"
#include "plv_pptx_ui/toolbar_model/kit_readings.h"
#include "plv_pptx_ui_model/menus/toolbar_actions.h"

namespace plv_pptx_ui::toolbar_model {

namespace toolbar_actions = plv_pptx_ui_model::menus::toolbar_actions;

// The kinds of card control, each with what it draws. Icons are named
// ("bold", "position.left", "columnType.total", ...); the kit draws them.
namespace kind {
struct TextButton {
  std::string label;
};
struct Dropdown {
  std::string label;
};
struct FontFamily {
  std::string label;
};
struct ColourSets {
  std::string label;
  std::vector<paint::Rgba> swatches;
};
struct Edit {
  std::string label;
};
struct Colour {
  paint::Rgba colour;
};
struct Decrease {};
struct Increase {};
struct FontSize {
  std::string size;
};
struct Toggle {
  std::string icon;
};
struct Icon {
  std::string icon;
};
struct Reset {};
struct ChartType {
  std::string label;
  std::string chart_type;
};
struct LineStyle {
  std::string label;
  LinePreview preview;
};
struct Scale {
  std::string exponent;
};
struct Check {};
struct Menu {
  std::string label;
  std::vector<std::string> icons;
  bool flag = false;
};
struct Step {
  std::string caption;
};
struct Slider {
  std::size_t index = 0;
  std::size_t largest = 0;
};
}  // namespace kind

using Kind = std::variant<kind::TextButton, kind::Dropdown, kind::FontFamily, kind::ColourSets,
                          kind::Edit, kind::Colour, kind::Decrease, kind::Increase, kind::FontSize,
                          kind::Toggle, kind::Icon, kind::Reset, kind::ChartType, kind::LineStyle,
                          kind::Scale, kind::Check, kind::Menu, kind::Step, kind::Slider>;

struct Spec {
  std::optional<std::string> text;  // caption or tooltip, as the kind uses it
  std::optional<std::string> path;  // icon buttons only
  Kind kind;
  bool enabled = true;
  bool checked = false;
  bool none_marker = false;  // an icon button whose last id segment is "none"
};

struct Module {
  std::string title;
  std::vector<Spec> specs;
};

struct Group {
  std::string title;
  std::vector<Module> modules;
  std::optional<std::string> text;  // always none for toolbar cards
};

// The label with its trailing "▾" marks and then trailing white space cut.
std::string clean_label(std::string_view label);

Spec spec_of(const toolbar_actions::Button& button);

// One group per row; beside it (row, button) of every control in card order.
std::pair<std::vector<Group>, std::vector<std::pair<std::size_t, std::size_t>>> groups_of(
    const std::vector<toolbar_actions::Row>& rows);

// The sub-heading a button clusters under, none for most.
std::optional<std::string> sub_label(std::string_view id);

// A choice whose text options are all colours: its current colour, when
// the selected option is one.
struct ColourList {
  std::optional<std::string> current;  // "#RRGGBB"
};
std::optional<ColourList> colour_list(const toolbar_actions::Act& act);

// The "swatches" of an option value as opaque colours.
std::vector<paint::Rgba> option_swatches(const plv_json::Value& value);

// The dash picture of a dash-array text: "" solid, "5,5" dashed, "2,2"
// dotted, "10,5,2,5" dash-dot, "10,5" long dash; none for anything else.
std::optional<LinePreview> dash_preview(std::string_view dashes);

std::optional<LinePreview> line_style(std::string_view path,
                                      const toolbar_actions::Options& options,
                                      std::optional<std::size_t> selected);

// The next enabled position `step` away (wrapping), and whether one is.
std::pair<bool, std::size_t> next_enabled(const std::vector<bool>& enabled,
                                          std::optional<std::size_t> current, std::int64_t step);

std::string spoken(std::string_view group_label, const Spec& spec);

}  // namespace plv_pptx_ui::toolbar_model
