#include "plv_pptx_ui/toolbar_model/kit_readings.h"

#include <atomic>

#include "plv_pptx_ui/kit/ribbon_icons.h"

namespace plv_pptx_ui::toolbar_model {
namespace {

// The chart-type icons are drawn already; the other readings wait for the
// panels kit.
bool drawn_chart_icon(std::string_view chart_type) {
  return kit::icons::chart_icon_svg(chart_type).has_value();
}
const KitReadings kInPlace{nullptr, nullptr, drawn_chart_icon, nullptr, nullptr};
std::atomic<const KitReadings*> g_readings{nullptr};

}  // namespace

const KitReadings& kit_readings() {
  const KitReadings* r = g_readings.load(std::memory_order_acquire);
  return r ? *r : kInPlace;
}

void use_kit_readings(const KitReadings* readings) {
  g_readings.store(readings, std::memory_order_release);
}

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
