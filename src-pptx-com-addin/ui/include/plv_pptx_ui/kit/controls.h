// The kit's controls: a caller describes buttons, dropdowns, steppers,
// segments, swatches and the like as plain data; the layouts measure and
// place them (a toolbar card, a list of labelled rows, a side or table panel)
// and `ops` paints a layout as overlay paint operations. No state, no input
// or output: texts are measured through the function the caller passes.
//
// Lengths are device pixels; every constant is points at scale 1 times the
// display's backing scale `s`, rounded half away from zero on its own.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "plv_pptx_ui/kit/icons.h"
#include "plv_pptx_ui/kit/tokens.h"
#include "plv_pptx_ui/paint.h"

namespace plv_pptx_ui::kit::controls {

// Left, top, right, bottom, relative to the layout's top-left corner.
struct Rect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A text's advance width in the kit's interface font: (text, weight, size in
// device pixels) → device pixels.
using Measure = std::function<double(std::string_view, std::uint32_t, double)>;

// The control kinds, in the order of `Kind`'s alternatives.
struct Button {
  std::string caption;
  friend bool operator==(const Button&, const Button&) = default;
};
struct Dropdown {
  std::string value;
  friend bool operator==(const Dropdown&, const Dropdown&) = default;
};
struct FontDropdown {
  std::string family;
  friend bool operator==(const FontDropdown&, const FontDropdown&) = default;
};
struct ColourDropdown {
  std::vector<paint::Rgba> swatches;
  std::string value;
  friend bool operator==(const ColourDropdown&, const ColourDropdown&) = default;
};
struct TextField {
  std::string text;
  friend bool operator==(const TextField&, const TextField&) = default;
};
struct ColourButton {
  paint::Rgba colour;
  friend bool operator==(const ColourButton&, const ColourButton&) = default;
};
struct StepDown {
  friend bool operator==(const StepDown&, const StepDown&) = default;
};
struct StepValue {
  std::string value;
  friend bool operator==(const StepValue&, const StepValue&) = default;
};
struct StepUp {
  friend bool operator==(const StepUp&, const StepUp&) = default;
};
struct IconToggle {
  icons::Icon icon;
  friend bool operator==(const IconToggle&, const IconToggle&) = default;
};
struct Segment {
  icons::Icon icon;
  friend bool operator==(const Segment&, const Segment&) = default;
};
struct ResetButton {
  friend bool operator==(const ResetButton&, const ResetButton&) = default;
};
struct ChartTypeDropdown {
  icons::Icon icon;
  std::string text;
  friend bool operator==(const ChartTypeDropdown&, const ChartTypeDropdown&) = default;
};
struct LineStyleDropdown {
  icons::Icon icon;
  std::string label;
  std::string value;
  friend bool operator==(const LineStyleDropdown&, const LineStyleDropdown&) = default;
};
struct Exponent {
  std::string text;
  friend bool operator==(const Exponent&, const Exponent&) = default;
};
struct Checkbox {
  friend bool operator==(const Checkbox&, const Checkbox&) = default;
};
struct IconsDropdown {
  bool chevron = false;
  std::vector<icons::Icon> icons;
  std::string label;
  friend bool operator==(const IconsDropdown&, const IconsDropdown&) = default;
};
struct Swatch {
  paint::Rgba colour;
  friend bool operator==(const Swatch&, const Swatch&) = default;
};
struct SwatchSlot {
  std::optional<paint::Rgba> colour;
  friend bool operator==(const SwatchSlot&, const SwatchSlot&) = default;
};
struct SizeStep {
  bool smaller = false;
  std::string text;
  friend bool operator==(const SizeStep&, const SizeStep&) = default;
};
// Built only with minimum ≤ maximum.
struct Slider {
  std::int64_t value = 0, minimum = 0, maximum = 0;
  friend bool operator==(const Slider&, const Slider&) = default;
};

using Kind = std::variant<Button, Dropdown, FontDropdown, ColourDropdown, TextField, ColourButton,
                          StepDown, StepValue, StepUp, IconToggle, Segment, ResetButton,
                          ChartTypeDropdown, LineStyleDropdown, Exponent, Checkbox, IconsDropdown,
                          Swatch, SwatchSlot, SizeStep, Slider>;

// One control. `label` is its accessible name; the kinds draw their payload.
struct Spec {
  std::string label;
  std::optional<std::string> group;  // a Segment's segmented-control key
  Kind kind;
  bool enabled = true;
  bool on = false;
  bool is_none = false;  // a Segment standing for "none"
};

struct Module {
  std::string label;
  std::vector<Spec> specs;
};

struct Group {
  std::string label;
  std::vector<Module> modules;
  std::optional<std::string> note;
};

// A free text a layout places. `colour` is used only with the built-in
// palette; otherwise `tone` picks text, label, chevron or disabled text.
struct TextItem {
  std::string text;
  Rect rect;
  double size = 0;      // points; painted times s
  double tracking = 0;  // letter spacing in points
  std::optional<paint::Rgba> colour;
  std::uint32_t weight = 400;
  bool centred = false;
  std::uint8_t tone = 0;
  friend bool operator==(const TextItem&, const TextItem&) = default;
};

struct Layout {
  std::vector<Rect> boxes;  // one per Spec, in reading order
  std::vector<std::pair<std::string, Rect>> labels;
  std::vector<std::pair<Rect, std::uint8_t>> rules;  // kind 0 between modules, else between groups
  std::vector<TextItem> texts;
  std::vector<std::pair<Rect, std::uint8_t>> bands;
  std::vector<Rect> fills;
  std::vector<Rect> rows;  // areas that light up under the pointer
  double width = 0, height = 0;
};

// n × s rounded half away from zero.
double R(double n, double s);

// The width of a control's box.
double width(const Spec& spec, const Measure& measure, double s);
// The space between two neighbouring controls of one module.
double gap(const Spec& a, const Spec& b, double s);

// The horizontal floating toolbar card.
Layout card(const std::vector<Group>& groups, const Measure& measure, double s);
// One labelled row per group.
Layout list(const std::vector<Group>& groups, const Measure& measure, double s);

// A table column: its heading and how many controls of a row it takes.
struct Column {
  std::string label;
  unsigned count = 1;
};
// A side panel (no columns: one titled section per group) or a table panel
// (one row per group, one column per setting).
Layout panel(const std::optional<std::string>& title, const std::vector<Column>& columns,
             const std::vector<Group>& rows, const Measure& measure, double s);
// The fixed table geometries: total width and column widths in points (none
// for a flexible column), by first column label and column count.
std::optional<std::pair<double, std::vector<std::optional<double>>>> table_widths(
    std::string_view first_label, std::size_t column_count);

// The paint operations of a laid-out set of controls at (ox, oy). `hover`
// and `focus` are control indices in reading order; indices past the last
// box are ignored.
std::vector<paint::Op> ops(const std::vector<Group>& groups, const Layout& layout,
                           const tokens::Palette& palette, std::optional<std::size_t> hover,
                           std::optional<std::size_t> focus, double s, double ox, double oy);
// Appends one small square per swatch from x, centred on centre_y, and
// returns the strip's width (0 for none).
double swatch_strip(std::vector<paint::Op>& out, const std::vector<paint::Rgba>& swatches,
                    const paint::Rgba& border_colour, double x, double centre_y, double s);

// The strip width swatch_strip paints for n swatches.
double strip_width(std::size_t n, double s);

// A text in upper case, as headings show it.
std::string upper(std::string_view text);

}  // namespace plv_pptx_ui::kit::controls
