/*
 * Answers layout, text measurement, clock and modifier key requests through a Platform, or through
 * the engine's default measurements, a steady clock and no modifiers when the pointer is null.
 * Several calls come in pairs: one takes the pointer, the other passes on what the process-wide
 * cell holds. Answers that need measuring are computed in a callback given to measure() and
 * written into an optional of the caller, which stays empty if the callback did not run. The first
 * platform installed stays for the life of the process.
 */
#include "plv_pptx_ui/platform.h"

#include <chrono>
#include <cstdio>

#include "plv_pptx_engine/annotations/draw.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/chart/chart.h"
#include "plv_pptx_engine/scatter/size_key.h"
#include "plv_pptx_engine/seed/lay_out.h"
#include "plv_pptx_ui/overlay/handles/handles.h"
#include "plv_pptx_ui/overlay/pie.h"
#include "plv_pptx_ui/text_fit.h"

namespace plv_pptx_ui::platform {

namespace {

using plv_pptx_engine::document::Measurements;
using plv_pptx_engine::text::MeasureText;

// Runs `measuring` through the platform, or once with the recorded defaults
// when there is none; false when the platform did not run it.
bool measure(Platform* platform, const Measuring& measuring) {
  // Without a platform the callback gets a null measurer, so whatever it calls must manage with
  // the default metrics alone.
  if (!platform) {
    const Measurements defaults = plv_pptx_engine::document::default_measurements();
    measuring(defaults, nullptr);
    return true;
  }
  // Set inside the callback, so a with_measure that returns without calling back is told apart
  // from one that did. The captures are references to locals, so the callback has to finish before
  // with_measure returns.
  bool ran = false;
  platform->with_measure([&](const Measurements& m, MeasureText* measurer) {
    ran = true;
    measuring(m, measurer);
  });
  return ran;
}

}  // namespace

Platform::~Platform() = default;

double Platform::now_ms() const { return default_now_ms(); }

// Written by length, because a string_view need not end in a zero byte.
void Platform::warn(std::string_view message) const {
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fputc('\n', stderr);
}

Cell::~Cell() { delete installed_.load(); }

bool Cell::install(std::unique_ptr<Platform> platform) {
  if (!platform) return false;
  Platform* expected = nullptr;
  // Swaps only while the cell is still null, so of two racing installs one wins. The loser returns
  // with its unique_ptr still owning the platform, which is then destroyed.
  if (!installed_.compare_exchange_strong(expected, platform.get(), std::memory_order_acq_rel)) return false;
  // Given up only after the exchange succeeded; the cell's destructor is the owner from here on.
  platform.release();
  return true;
}

Cell& process_cell() {
  // Never destroyed: the platform is read until the process ends.
  static Cell* cell = new Cell();
  return *cell;
}

// The result is not passed on: a second platform is destroyed and the first stays in use.
void install(std::unique_ptr<Platform> platform) { process_cell().install(std::move(platform)); }

// Counts from the first call, which returns a value near 0, so only differences between two
// readings mean anything.
double default_now_ms() {
  static const auto start = std::chrono::steady_clock::now();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
  // Whole seconds and the rest are converted apart, each small enough to be exact as a double:
  // 2500000000 ns gives 2 + 0.5, then 2500 ms.
  return (static_cast<double>(ns / 1000000000) + static_cast<double>(ns % 1000000000) / 1e9) * 1000.0;
}

Laidout layout(Platform* platform, const plv_json::Value& document) {
  if (platform) return platform->layout(document);
  auto result = plv_pptx_engine::chart::layout(document, plv_pptx_engine::document::default_measurements());
  if (auto* failure = std::get_if<plv_pptx_engine::chart::Failure>(&result)) return failure->message;
  auto scene = std::get<plv_pptx_scene::Scene>(std::move(result));
  // Docking is done on this path only; a platform's own layout is returned as it comes.
  text_fit::dock_full_width(scene);
  return scene;
}
Laidout layout(const plv_json::Value& document) { return layout(process_cell().get(), document); }

std::optional<plv_pptx_engine::seed::Laid> solved(Platform* platform, const plv_json::Value& document) {
  if (platform) return platform->solved(document);
  const Measurements defaults = plv_pptx_engine::document::default_measurements();
  return plv_pptx_engine::seed::lay_out(document, defaults.layout, true, &defaults.samples, defaults.metrics,
                                        nullptr, plv_pptx_engine::seed::default_options());
}
std::optional<plv_pptx_engine::seed::Laid> solved(const plv_json::Value& document) {
  return solved(process_cell().get(), document);
}

double now_ms(const Platform* platform) { return platform ? platform->now_ms() : default_now_ms(); }
double now_ms() { return now_ms(process_cell().get()); }

// Keeps the low 24 bits and drops the top byte: 0x01000002 becomes 2.
Mods modifiers(const Platform* platform) { return platform ? platform->modifiers() & 0x00ffffffu : 0; }
Mods modifiers() { return modifiers(process_cell().get()); }

std::variant<double, std::string> text_w(Platform* platform, const plv_pptx_engine::seed::Laid& laid,
                                         std::string_view text, std::string_view family, double size) {
  std::optional<double> width;
  const bool ran = measure(platform, [&](const Measurements& m, MeasureText* measurer) {
    // Built inside the callback because it takes the address of the metrics and the measurer lent
    // to it.
    const plv_pptx_engine::bar::Inputs inputs(laid.chart, laid.measured, laid.spacing,
                                              laid.values.max, laid.values.min, &m.metrics,
                                              measurer);
    width = inputs.text_w(text, family, size);
  });
  // Both a callback that did not run and a missing width end in the same message.
  if (!ran || !width) return std::string(kClosureNotRun);
  return *width;
}
std::variant<double, std::string> text_w(const plv_pptx_engine::seed::Laid& laid, std::string_view text,
                                         std::string_view family, double size) {
  return text_w(process_cell().get(), laid, text, family, size);
}

std::optional<plv_pptx_engine::scatter::KeyBox> size_key_origin(Platform* platform,
                                                                const plv_pptx_engine::seed::Laid& laid) {
  std::optional<plv_pptx_engine::scatter::KeyBox> box;
  // The result of measure() is not needed: the box stays empty if nothing ran.
  measure(platform, [&](const Measurements& m, MeasureText* measurer) {
    const plv_pptx_engine::bar::Inputs inputs(laid.chart, laid.measured, laid.spacing,
                                              laid.values.max, laid.values.min, &m.metrics,
                                              measurer);
    box = plv_pptx_engine::scatter::size_key_origin(inputs, laid.solved);
  });
  return box;
}

std::optional<overlay_pie::PiePlace> pie_place(Platform* platform, const plv_pptx_engine::seed::Laid& laid) {
  // A chart without a pie is answered before the platform is asked to measure.
  if (!laid.chart.pie) return std::nullopt;
  std::optional<overlay_pie::PiePlace> place;
  measure(platform, [&](const Measurements&, MeasureText* measurer) { place = overlay_pie::place(laid, measurer); });
  return place;
}

std::optional<overlay_handles::AnnotationSetup> annotation_setup(Platform* platform,
                                                                 const plv_pptx_engine::seed::Laid& laid) {
  std::optional<overlay_handles::AnnotationSetup> setup;
  measure(platform, [&](const Measurements& m, MeasureText* measurer) {
    const plv_pptx_engine::bar::Inputs inputs(laid.chart, laid.measured, laid.spacing,
                                              laid.values.max, laid.values.min, &m.metrics,
                                              measurer);
    overlay_handles::AnnotationSetup s;
    for (auto& drawn : plv_pptx_engine::annotations::draw(laid, inputs)) {
      for (auto& grip : drawn.grips) s.grips.emplace_back(drawn.key, std::move(grip));
    }
    // Leaves the setup empty when no annotation has a grip, and spares working out the anchors.
    if (s.grips.empty()) return;
    s.anchors = plv_pptx_engine::annotations::anchors(laid, inputs);
    s.chart_width = laid.chart.canvas_width;
    s.chart_height = laid.chart.canvas_height;
    s.horizontal = laid.chart.horizontal;
    // Handed over last, so the caller gets a complete setup or none.
    setup = std::move(s);
  });
  return setup;
}

}  // namespace plv_pptx_ui::platform
