/*
 * Answers what a text value means to the toolbar, such as a colour, a stroke or a break, through a
 * table of functions that can be swapped. Each public reader asks kit_readings for the current
 * table: the one last given to use_kit_readings, or else the built-in one backed by the kit. That
 * table pointer is the one piece of shared state.
 */
#include "plv_pptx_ui/toolbar_model/kit_readings.h"

#include <atomic>

#include "plv_pptx_ui/kit/icons.h"
#include "plv_pptx_ui/kit/ribbon_icons.h"
#include "plv_pptx_ui/kit/swatches.h"
#include "plv_pptx_ui/toolbar_model/lists.h"

namespace plv_pptx_ui::toolbar_model {
namespace {

// The panels kit's own readings: the card model sees only whether a text is
// a colour or a line style, the kit draws the pictures.
bool drawn_chart_icon(std::string_view chart_type) {
  return kit::icons::chart_icon_svg(chart_type).has_value();
}
std::optional<LinePreview> kit_stroke(std::string_view value) {
  if (!kit::icons::stroke_preview(value)) return std::nullopt;
  return LinePreview{LinePreview::Form::Stroke, std::string(value)};
}
// Both the kit and wave_break have to accept the value, since the second decides between Wave and
// SlashPair.
std::optional<LinePreview> kit_break(std::string_view value) {
  if (!kit::icons::break_preview(value)) return std::nullopt;
  const auto wave = wave_break(value);
  if (!wave) return std::nullopt;
  return LinePreview{*wave ? LinePreview::Form::Wave : LinePreview::Form::SlashPair,
                     std::string(value)};
}
const KitReadings kInPlace{kit::swatches::normalize, kit::swatches::rgba, drawn_chart_icon,
                           kit_stroke, kit_break};
std::atomic<const KitReadings*> g_readings{nullptr};

}  // namespace

const KitReadings& kit_readings() {
  // The acquire pairs with the release in use_kit_readings, so a table filled in before it was
  // handed over is seen complete.
  const KitReadings* r = g_readings.load(std::memory_order_acquire);
  return r ? *r : kInPlace;
}

// Stores the pointer and copies nothing, so the table must outlive every reader that may still
// hold it. Null brings the built-in table back.
void use_kit_readings(const KitReadings* readings) {
  g_readings.store(readings, std::memory_order_release);
}

// An entry left null in a table answers "no" for that reading, with no fallback to the built-in
// one; the readers below follow the same rule.
std::optional<std::string> normalize(std::string_view colour) {
  const auto& r = kit_readings();
  return r.normalize ? r.normalize(colour) : std::nullopt;
}
std::optional<paint::Rgba> rgba(std::string_view colour) {
  const auto& r = kit_readings();
  return r.rgba ? r.rgba(colour) : std::nullopt;
}
bool has_chart_icon(std::string_view chart_type) {
  const auto& r = kit_readings();
  return r.has_chart_icon && r.has_chart_icon(chart_type);
}
std::optional<LinePreview> stroke_preview(std::string_view value) {
  const auto& r = kit_readings();
  return r.stroke_preview ? r.stroke_preview(value) : std::nullopt;
}
std::optional<LinePreview> break_preview(std::string_view value) {
  const auto& r = kit_readings();
  return r.break_preview ? r.break_preview(value) : std::nullopt;
}

}  // namespace plv_pptx_ui::toolbar_model
