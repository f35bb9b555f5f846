/*
 * Loads a chart, gathers measured sizes and spacing, solves the layout, and solves again when the
 * direct label column turns out to need another width than the one reserved. The plot's size
 * depends on that column and the column's width depends on where the series end in the plot, which
 * is why one solve may not be enough. The public entry points differ in how they load the chart
 * and where the switches come from, and they all end in the same run. The result owns the chart,
 * the measurements, the spacing and the solved layout together.
 */
#include <cmath>
#include <string>

#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/measured.h"
#include "plv_pptx_engine/bar/neighbour_services.h"
#include "plv_pptx_engine/bar/sizes.h"
#include "plv_pptx_engine/bar/spacing.h"
#include "plv_pptx_engine/bar/text_width.h"
#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/model/series_labels_edge.h"
#include "plv_pptx_engine/seed/lay_out.h"
#include "plv_pptx_engine/solver/solver.h"
#include "plv_pptx_engine/text/metrics.h"

namespace plv_pptx_engine::seed {
namespace {

// A run settles the direct label column at most twice, so it solves at most
// three times.
constexpr int kMaxSettles = 2;

}  // namespace

solver::Options default_options() { return solver::Options{}; }

std::optional<Laid> lay_out(const plv_json::Value& document, const plv_json::Value& recorded_layout,
                            bool font_scaled, const std::vector<text::Sample>* samples,
                            const text::TextMetrics& metrics, text::MeasureText* measurer,
                            const solver::Options& options) {
  return lay_out(document, recorded_layout, font_scaled, samples, metrics, measurer, options,
                 flags::Switches::process());
}

namespace {

// An empty `loaded` is the one way to get no result; once the chart has loaded, the caller gets a
// layout.
std::optional<Laid> run(std::optional<model::Chart> loaded, const plv_json::Value& recorded_layout,
                        bool font_scaled, const std::vector<text::Sample>* samples,
                        const text::TextMetrics& metrics, text::MeasureText* measurer,
                        const solver::Options& options, const flags::Switches& switches) {
  if (!loaded) return std::nullopt;
  // The run's own objects live in the result, so the measuring context can
  // borrow them for the whole run and the caller gets them without copies.
  std::optional<Laid> laid(std::in_place);
  laid->chart = std::move(*loaded);
  // The order matters: the recorded layout creates the measurements, the samples then refine that
  // same object, and document_sizes below writes into it too and needs the spacing presets first.
  laid->measured = bar::measured(recorded_layout);
  if (samples != nullptr) bar::measured_sizes(*samples, laid->measured);
  laid->spacing = bar::spacing_presets(font_scaled);
  if (measurer != nullptr) {
    const bar::FamilyWidthFn width_of = [measurer](std::string_view text, std::string_view family,
                                                   double size) {
      // A string the measurer gives no width for falls back to the estimate of bar::text_width.
      if (const auto w = bar::measured_width(*measurer, text, family, size)) return *w;
      return bar::text_width(text, family, size);
    };
    bar::document_sizes(laid->chart, laid->spacing, width_of, laid->measured);
  }
  // These values only supply the maximum and minimum that Inputs is built with; the values handed
  // out are taken from the final solve.
  const bar::Values first = bar::values(laid->chart);
  const bar::Inputs inputs(laid->chart, laid->measured, laid->spacing, first.max, first.min,
                           &metrics, measurer);

  laid->solved = solver::solve(inputs, laid->chart, options, switches);
  // With a reserved column of 80 and a settled width of 95 the chart is solved again; if the next
  // settled width is 95.4, the loop stops. The result of the last permitted solve is kept without
  // another check.
  for (int settle = 0; settle < kMaxSettles; ++settle) {
    const plv_pptx_scene::Rect& p = laid->solved.plot;
    const std::optional<double> width = bar::settled_label_column(inputs, laid->solved, p);
    if (!width) break;
    const std::string side = series_labels::edge(laid->chart.document);
    const auto column = bar::direct_label_column(inputs, side);
    // A missing column counts as width 0, so a settled width above 1 then leads to another solve.
    const double col = column ? column->first : 0.0;
    // Within a pixel the solve stands; a NaN on either side forces a re-solve.
    if (std::fabs(*width - col) <= 1) break;
    // The width has to be stored in the chart before solving, because the chart is how it reaches
    // the next solve.
    laid->chart.series_label_column = *width;
    laid->solved = solver::solve(inputs, laid->chart, options, switches);
  }
  laid->values = laid->solved.values;
  return laid;
}

}  // namespace

std::optional<Laid> lay_out(const plv_json::Value& document, const plv_json::Value& recorded_layout,
                            bool font_scaled, const std::vector<text::Sample>* samples,
                            const text::TextMetrics& metrics, text::MeasureText* measurer,
                            const solver::Options& options, const flags::Switches& switches) {
  return run(model::load_chart(document), recorded_layout, font_scaled, samples, metrics, measurer,
             options, switches);
}

std::optional<Laid> lay_out_borrowing(const plv_json::Value& document,
                                      const plv_json::Value& recorded_layout, bool font_scaled,
                                      const std::vector<text::Sample>* samples,
                                      const text::TextMetrics& metrics, text::MeasureText* measurer,
                                      const solver::Options& options) {
  // This entry point takes no switches and uses those of the process.
  return run(model::load_chart_borrowing(document), recorded_layout, font_scaled, samples, metrics,
             measurer, options, flags::Switches::process());
}

}  // namespace plv_pptx_engine::seed
