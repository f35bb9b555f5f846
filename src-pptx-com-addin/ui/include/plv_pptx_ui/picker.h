// The natively drawn "New chart" window without a platform: its lists (the
// chart-default sets, the chart types, the templates), its state, layout,
// paint operations, hit tests, keys and clicks. Points at scale 1, origin at
// the window's top-left corner; only `ops` scales.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plv_json/value.h"
#include "plv_pptx_ui/kit/tokens.h"
#include "plv_pptx_ui/paint.h"
#include "plv_pptx_ui/templates.h"

namespace plv_pptx_ui::picker {

// Where a chart-default set or template comes from.
struct Group {
  enum class Kind { Personal, Organization, Project };
  Kind kind = Kind::Personal;
  std::string project;  // the project's name, for Project
  std::string title() const;
  friend bool operator==(const Group&, const Group&) = default;
};

struct SetEntry {
  std::string label;
  std::optional<std::string> id;  // none only for "Plain chart"
  std::optional<Group> group;     // none only for "Plain chart"
  friend bool operator==(const SetEntry&, const SetEntry&) = default;
};

// The chart-default sets of the boot settings, then "Plain chart".
std::vector<SetEntry> sets(const plv_json::Value* boot);
// The "style" object of the set of this id.
std::optional<plv_json::Value> set_style(const plv_json::Value& boot, const std::string& id);

// A chart kind as the "Chart types" tab lists it.
struct ChartType {
  std::string group;  // the heading
  std::string id;     // the document's chartType
  std::string label;  // the caption
  friend bool operator==(const ChartType&, const ChartType&) = default;
};

// The kinds the engine can draw, in the picker's order.
std::vector<ChartType> chart_types();

// One clickable thing of the window.
struct Item {
  enum class Kind { Set, Tab, ChartType, Template, PreviousPage, NextPage, Close };
  Kind kind = Kind::Close;
  std::size_t index = 0;  // Set, ChartType, Template: the index; Tab: 0 or 1
  friend bool operator==(const Item& a, const Item& b) {
    if (a.kind != b.kind) return false;
    const bool indexed = a.kind == Kind::Set || a.kind == Kind::Tab || a.kind == Kind::ChartType ||
                         a.kind == Kind::Template;
    return !indexed || a.index == b.index;
  }
};

struct Control {
  Item item;
  double left = 0, top = 0, right = 0, bottom = 0;
  std::string label;  // the accessible name
};

struct Action {
  enum class Kind { Nothing, Redraw, InsertType, InsertTemplate, Close };
  Kind kind = Kind::Nothing;
  std::optional<std::string> set;  // the chosen set's id (inserts)
  std::string target;              // the chart type id or the template key
  friend bool operator==(const Action&, const Action&) = default;
};

enum Key : int { kUp = 0, kDown = 1, kTab = 2, kShiftTab = 3, kActivate = 4, kEscape = 5 };

inline constexpr double kWidth = 640;
inline constexpr std::size_t kPerPage = 12;

struct Picker {
  std::vector<SetEntry> sets;
  std::vector<ChartType> types;
  std::vector<templates::Template> templates;
  std::optional<Item> hover, focus;
  std::size_t chosen = 0;
  std::size_t page = 0;
  std::uint8_t tab = 0;

  static Picker make(std::vector<SetEntry> sets, std::vector<ChartType> types,
                     std::vector<templates::Template> templates,
                     const std::optional<std::string>& remembered);
  double height() const;
  std::vector<Control> controls() const;
  std::optional<Item> hit(double x, double y) const;
  Action key(int k);
  Action click(const Item& item);
  std::optional<std::string> chosen_id() const;
  std::size_t pages() const;
  std::vector<paint::Op> ops(const kit::tokens::Palette& palette, float ox, float oy,
                             float scale) const;
};

}  // namespace plv_pptx_ui::picker
