// The helper's platform for the overlay model: the Mac's answers to what the
// model asks of its host, with the three pieces of state the helper feeds it
// (the fonts switch, the last modifier bits, the last contrast colours).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "plv_pptx_ui/platform.h"

namespace plv_pptx_mac_helper::mac_platform {

// Off when the helper was started with "--no-fonts"; written before the
// platform is installed and only read afterwards.
extern std::atomic<bool> FONTS;

// The modifier field of the add-in's last pointer or key request, as the
// bridge sends it: 1 Command, 2 Shift, 4 Option, 8 a left drag. Per thread.
std::uint8_t mods();
// Stores a request's modifier field, limited to 0..255.
void store_mods(double field);

// The colours of the add-in's last "on" contrast line; none after an "off"
// line. Per thread.
const std::optional<plv_pptx_ui::platform::Contrast>& contrast();
void store_contrast(std::optional<plv_pptx_ui::platform::Contrast> colours);

// Whether this thread's measurer has been made (it is made on first need
// while the fonts are on).
bool measurer_made();

class Mac final : public plv_pptx_ui::platform::Platform {
 public:
  std::optional<plv_pptx_ui::platform::Contrast> high_contrast() const override;
  std::optional<plv_pptx_engine::seed::Laid> solved(const plv_json::Value& document) override;
  plv_pptx_ui::platform::Laidout layout(const plv_json::Value& document) override;
  plv_pptx_ui::platform::Threshold drag_threshold() const override { return {3, 3}; }
  void with_measure(const plv_pptx_ui::platform::Measuring& measuring) override;
  plv_pptx_ui::platform::UiFont ui_font() const override;
  plv_pptx_ui::platform::Mods modifiers() const override;
  plv_pptx_ui::platform::DragKeys drag_keys() const override { return {0, 0, 1, 1, 1, 0, 1, 0, 0}; }
};

}  // namespace plv_pptx_mac_helper::mac_platform
