#include "plv_pptx_mac_helper/mac_platform.h"

#include <variant>

#include "plv_pptx_engine/seed/lay_out.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/coretext.h"

namespace plv_pptx_mac_helper::mac_platform {

std::atomic<bool> FONTS{true};

namespace {

using plv_pptx_engine::document::Measurements;
namespace ui = plv_pptx_ui::platform;

thread_local std::uint8_t t_mods = 0;
thread_local std::optional<ui::Contrast> t_contrast;
// A second measurer beside the dispatcher's: both read the same face index
// file, so making it costs a file read, not a scan of the font folders.
thread_local std::unique_ptr<coretext::CoreText> t_measurer;

plv_pptx_engine::text::MeasureText* measurer() {
  if (!FONTS.load(std::memory_order_acquire)) return nullptr;
  if (!t_measurer) t_measurer = std::make_unique<coretext::CoreText>();
  return t_measurer.get();
}

}  // namespace

std::uint8_t mods() { return t_mods; }

void store_mods(double field) {
  // NaN and negatives count as no modifier, anything past a byte as all bits.
  if (!(field > 0)) {
    t_mods = 0;
  } else if (field >= 255) {
    t_mods = 255;
  } else {
    t_mods = static_cast<std::uint8_t>(field);
  }
}

const std::optional<ui::Contrast>& contrast() { return t_contrast; }
void store_contrast(std::optional<ui::Contrast> colours) { t_contrast = colours; }

bool measurer_made() { return t_measurer != nullptr; }

std::optional<ui::Contrast> Mac::high_contrast() const { return t_contrast; }

std::optional<plv_pptx_engine::seed::Laid> Mac::solved(const plv_json::Value& document) {
  const Measurements defaults = plv_pptx_engine::document::default_measurements();
  return plv_pptx_engine::seed::lay_out(document, defaults.layout, true, &defaults.samples, defaults.metrics,
                                        measurer(), plv_pptx_engine::seed::default_options());
}

ui::Laidout Mac::layout(const plv_json::Value& document) {
  const chart::Cx cx{plv_pptx_engine::document::default_measurements(), measurer()};
  auto laid = chart::lay_out(document, cx, nullptr);
  if (auto* message = std::get_if<std::string>(&laid)) return std::move(*message);
  return std::get<plv_pptx_scene::Scene>(std::move(laid));
}

void Mac::with_measure(const ui::Measuring& measuring) {
  const Measurements defaults = plv_pptx_engine::document::default_measurements();
  measuring(defaults, measurer());
}

ui::UiFont Mac::ui_font() const {
#ifdef __APPLE__
  return {"Helvetica Neue", {"/System/Library/Fonts/HelveticaNeue.ttc"}};
#else
  // Off the Mac the interface face is the pinned DejaVu Sans, so the kit's
  // picture texts and the overlay's labels look the same on every machine.
  return {"DejaVu Sans",
          {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
           "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}};
#endif
}

ui::Mods Mac::modifiers() const {
  const std::uint8_t m = t_mods;
  return ((m & 1) ? ui::kPrimary : 0) | ((m & 2) ? ui::kShift : 0) | ((m & 4) ? ui::kAlternate : 0);
}

}  // namespace plv_pptx_mac_helper::mac_platform
