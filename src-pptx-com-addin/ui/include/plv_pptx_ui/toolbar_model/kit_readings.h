// What the toolbar card's model asks of the panels kit: colour readings,
// the chart-type icons and the stroke and break previews. The kit draws
// those; the card model only needs to know whether a text is one. The
// readings in place are the kit's own; tests may put in stand-ins.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "plv_pptx_ui/paint.h"

namespace plv_pptx_ui::toolbar_model {

// A line-style picture of a list row or a card control: a stroke ("{width}|
// {dash array}"), an axis break ("wave|{width}", "slashPair|{width}") or one
// of the five dash patterns of a dash list.
struct LinePreview {
  enum class Form : unsigned char {
    Stroke,
    Wave,
    SlashPair,
    Solid,
    Dashed,
    Dotted,
    DashDot,
    LongDash
  };
  Form form = Form::Solid;
  std::string value;  // the option text it was made from
  friend bool operator==(const LinePreview&, const LinePreview&) = default;
};

struct KitReadings {
  // The colour as upper-case "#RRGGBB"; none for no colour or the empty text.
  std::optional<std::string> (*normalize)(std::string_view colour) = nullptr;
  // The colour as four floats from 0 to 1; none for no colour.
  std::optional<paint::Rgba> (*rgba)(std::string_view colour) = nullptr;
  // Whether the chart-type text has a chart-type icon.
  bool (*has_chart_icon)(std::string_view chart_type) = nullptr;
  // The stroke preview of an option text, none when it is no stroke style.
  std::optional<LinePreview> (*stroke_preview)(std::string_view value) = nullptr;
  // The break preview of "wave|{width}" or "slashPair|{width}", else none.
  std::optional<LinePreview> (*break_preview)(std::string_view value) = nullptr;
};

// The readings in use; a reading that is not set answers none (false).
const KitReadings& kit_readings();
// Replaces the readings (null: the ones in place), for tests and for the
// kit once it registers itself.
void use_kit_readings(const KitReadings* readings);

// The readings through their null checks.
std::optional<std::string> normalize(std::string_view colour);
std::optional<paint::Rgba> rgba(std::string_view colour);
bool has_chart_icon(std::string_view chart_type);
std::optional<LinePreview> stroke_preview(std::string_view value);
std::optional<LinePreview> break_preview(std::string_view value);

}  // namespace plv_pptx_ui::toolbar_model
