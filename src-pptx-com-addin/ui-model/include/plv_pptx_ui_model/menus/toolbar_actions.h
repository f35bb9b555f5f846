// Toolbar rows and their buttons as the element toolbar describes them:
// each button has an action the user takes (a plain write, a choice among
// options, a typed text, a nested panel of rows, or none when disabled) and
// a display kind. What a press writes is the toolbar model's to decide.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "plv_json/json.h"

namespace plv_pptx_ui_model::menus::toolbar_actions {

struct Row;

struct Option {
  std::string label;
  plv_json::Value value;
};

struct Write {};
struct Choose {
  std::vector<Option> options;
  std::optional<std::size_t> chosen;
};
struct Input {
  std::string text;
};
// A panel holds rows of buttons, which may hold panels: its members are
// declared here and defined once `Row` is complete.
struct Panel {
  std::string text;
  std::vector<Row> rows;
  std::vector<std::optional<std::string>> notes;  // one per row

  Panel();
  Panel(const Panel&);
  Panel(Panel&&) noexcept;
  Panel& operator=(const Panel&);
  Panel& operator=(Panel&&) noexcept;
  ~Panel();
};
struct None {};
using Act = std::variant<Write, Choose, Input, Panel, None>;

// Display kinds: a number-format control carries its two format values;
// the default kind comes last.
struct NumberFormat {
  plv_json::Value first;
  plv_json::Value second;
};
struct Default {};
using How = std::variant<NumberFormat, Default>;

struct Button {
  std::string id;
  std::string label;
  std::optional<std::string> path;
  Act act = None{};
  How how = Default{};
  plv_json::Value value;
  bool checked = false;
};

struct Row {
  std::string label;
  std::vector<Button> buttons;
};

inline Panel::Panel() = default;
inline Panel::Panel(const Panel&) = default;
inline Panel::Panel(Panel&&) noexcept = default;
inline Panel& Panel::operator=(const Panel&) = default;
inline Panel& Panel::operator=(Panel&&) noexcept = default;
inline Panel::~Panel() = default;

}  // namespace plv_pptx_ui_model::menus::toolbar_actions
